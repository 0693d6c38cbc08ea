/*
 * Checks the calendar that a competition system fills while it loads a file: which slot a day
 * lands in, the order of entries within a slot, the listing of days by definition, and the block
 * written back out. Most tests build a file with CobBuilder, load it through the fixture's system
 * and then read the calendar that system owns.
 */
#include "competitions/competition_calendar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/byte_io.h"
#include "competitions/competition_system.h"
#include "platform/path.h"
#include "tests/competitions/cob_builder.h"
#include "tests/support/temp_dir.h"

namespace varnok::test {
namespace {

class CompetitionCalendarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Base().Start(); }
    CompetitionSystem system;
};

TEST_F(CompetitionCalendarTest, InitNumbersTheSlotsAndFreeResetsTheDates) {
    CompetitionCalendar& calendar = system.Calendar();
    EXPECT_EQ(calendar.Slot(0), nullptr);
    calendar.Init();
    EXPECT_EQ(calendar.Slot(0)->Index(), 0);
    EXPECT_EQ(calendar.Slot(731)->Index(), 731);
    // There are 733 slots, but the last one carries index 0 instead of its own number.
    EXPECT_EQ(calendar.Slot(732)->Index(), 0);
    EXPECT_EQ(calendar.Slot(733), nullptr);
    EXPECT_EQ(calendar.BaseDate().Value(), PackedDate::Make(2002, 1, 1).Value());
    calendar.Free();
    EXPECT_FALSE(calendar.IsInitialised());
    EXPECT_EQ(calendar.BaseDate().Value(), PackedDate::Make(2002, 1, 1).Value());
    EXPECT_EQ(calendar.SecondDate().Value(), PackedDate().Value());
}

TEST_F(CompetitionCalendarTest, FileEntriesKeepExtraAndLaterEntriesComeFirst) {
    CobBuilder file(1, 1);
    // Two days share index 10, so slot 10 holds both, and the second one, type 0x2, is expected at
    // position 0.
    file.Add(CobCompetition{.id = 1, .days = {{10, 0x1, 0}, {10, 0x2, 77}, {20, 0x180, 0}}});
    ASSERT_EQ(system.LoadFromBytes(file.Bytes(), 0, TestToday()), 0);
    const DaySlot* slot = system.Calendar().Slot(10);
    ASSERT_EQ(slot->Entries().size(), 2u);
    EXPECT_EQ(slot->Entries()[0].dayType, 0x2u);
    EXPECT_EQ(slot->Entries()[0].extra, 77u);
    EXPECT_EQ(slot->Entries()[0].owner, ObjectRef(1, '?'));
    EXPECT_EQ(slot->FindEntry(ObjectRef(1, '?')), &slot->Entries()[0]);
    EXPECT_EQ(slot->FindEntry(ObjectRef(1, '@')), nullptr);
}

TEST_F(CompetitionCalendarTest, TwoDrawDaysAreLoggedAndBothKept) {
    TempDir dir;
    // The data folder must be redirected before the load, because the load writes the log that is
    // read back below.
    setenv("XDG_DATA_HOME", dir.path().string().c_str(), 1);
    CobBuilder file(1, 1);
    // Days 10 and 30 both have bit 0x1 set and day 40 does not, which makes two draw days.
    file.Add(CobCompetition{.id = 1, .days = {{10, 0x101}, {30, 0x1}, {40, 0x80}}});
    ASSERT_EQ(system.LoadFromBytes(file.Bytes(), 1, TestToday()), 0);
    EXPECT_EQ(system.Calendar().EntryCount(), 3);
    std::FILE* log = std::fopen((platform::UserDataFolder() + "/Complog.txt").c_str(), "rb");
    ASSERT_NE(log, nullptr);
    char buffer[512] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof(buffer) - 1, log);
    std::fclose(log);
    // Without a definition the name is the world's text 0 (no world: empty).
    EXPECT_EQ(std::string(buffer, n),
              "****** WARNING ******** Competition [] - [1] - Has More than 1 Drawday\n");
    unsetenv("XDG_DATA_HOME");
}

TEST_F(CompetitionCalendarTest, ListDefinitionDaysStopsAt500) {
    std::vector<CobDay> days;
    // Days 0 to 599 all match 0x20, so a list cut at 500 entries ends with day 499.
    for (std::int32_t i = 0; i < 600; ++i) days.push_back({i, 0x20});
    days.push_back({700, 0x2});
    CobBuilder file(2, 2);
    file.Add(CobCompetition{.id = 1, .accessId = 3, .days = days})
        .Add(CobCompetition{.id = 2, .accessId = 4, .days = {{5, 0x20}}});
    ASSERT_EQ(system.LoadFromBytes(file.Bytes(), 0, TestToday()), 0);
    std::vector<const DayEntry*> listed;
    // The definition's index is matched with accessId, 3 here, and not with the competition's id.
    // Its type counts too: 4 with type 38 finds nothing below.
    EXPECT_EQ(system.Calendar().ListDefinitionDays(system, ObjectRef(3, 21), 0x20, listed), 500);
    EXPECT_EQ(listed.back()->dayIndex, 499);
    EXPECT_EQ(system.Calendar().ListDefinitionDays(system, ObjectRef(4, 21), 0x20, listed), 1);
    EXPECT_EQ(system.Calendar().ListDefinitionDays(system, ObjectRef(4, 38), 0x20, listed), 0);
}

TEST_F(CompetitionCalendarTest, WrittenBlockReadsBackIntoTheSameSlotOrder) {
    CobBuilder file(1, 1);
    file.Add(CobCompetition{.id = 1, .days = {{3, 0x1}, {3, 0x2}, {3, 0x8}, {9, 0x80}}});
    ASSERT_EQ(system.LoadFromBytes(file.Bytes(), 0, TestToday()), 0);
    const Competition* c = system.GetCompetition(1);
    ByteWriter out;
    system.Calendar().WriteFileBlock(*c, out);
    ByteReader in(out.data());
    EXPECT_EQ(in.u32(), 4u);
    std::vector<std::uint32_t> types;
    for (int i = 0; i < 4; ++i) {
        // Each written day is 40 bytes: 12 before the type, 4 for the type and 24 after it.
        in.skip(12);
        types.push_back(in.u32());
        in.skip(24);
    }
    // Slot 3 lists 0x8, 0x2, 0x1 (the latest first); written back to front.
    EXPECT_EQ(types, (std::vector<std::uint32_t>{0x1, 0x2, 0x8, 0x80}));
}

}  // namespace
}  // namespace varnok::test
