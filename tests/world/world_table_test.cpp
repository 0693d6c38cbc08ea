/*
 * Exercises a slot table that owns its items, then the loaders that fill such a table from binary
 * world data files. The table tests run on a counting item type, so leaks and early deletes show
 * up as a wrong live count. The file tests build byte images in memory, pass them to a loader with
 * a callback that turns each record into an item value, and check what was placed and which result
 * code came back. The live counter and the global random state are shared across tests, so tables
 * are locals that die with their test, and the one test that sets the random state puts it back.
 */
#include "base/world_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/byte_io.h"
#include "base/random.h"
#include "tests/support/temp_dir.h"
#include "world/game_clock.h"
#include "world/world_data_file.h"

namespace varnok {
namespace {

// An item that counts how many of its kind are alive, so tests can see that
// the table deletes what it owns.
struct Thing {
    // Tests compare this with absolute numbers, such as 1 after a single successful add, so an
    // item left alive by one test would break the counts of a later one.
    static inline int live = 0;
    Thing() { ++live; }
    ~Thing() { --live; }
    std::int32_t value = 0;
};

using ThingTable = WorldTable<Thing>;

// A table whose items cannot be made.
class NoMemoryTable : public ThingTable {
protected:
    // AddAt gets its item through this hook; on null it answers kNoIndex and the slot stays
    // uncounted.
    Thing* NewItem() override { return nullptr; }
};

// Fills slots 1..n of a created table, item value = slot.
void Fill(ThingTable& table, std::int32_t n) {
    // The ASSERT inside returns from Fill only, not from the calling test. Slots 1..n must be free
    // beforehand, since a taken slot refuses the add.
    for (std::int32_t i = 1; i <= n; ++i) {
        ASSERT_EQ(table.AddAt(i), i);
        table.GetItem(i)->value = i;
    }
}

// A filter keeps an item on any non-zero answer; the bool converts to 1 or 0.
std::int32_t IsEven(void*, Thing* t) {
    return t->value % 2 == 0;
}
std::int32_t Always(void*, Thing*) {
    return 1;
}

TEST(WorldTable, CreateSetsSlotsNameAndFlag) {
    ThingTable table;
    EXPECT_EQ(table.GetItem(1), nullptr);  // never created
    EXPECT_EQ(table.AddAt(1), kNoIndex);
    // Capacity 10 gives 11 slots, because slot 0 is counted but never handed out. The name is cut
    // to its first 15 characters.
    ASSERT_EQ(table.Create("A name far longer than fifteen", 10), kTableOk);
    EXPECT_STREQ(table.Name(), "A name far long");
    EXPECT_EQ(table.SlotCount(), 11);
    EXPECT_TRUE(table.IsCreated());
    EXPECT_EQ(table.UsedCount(), 0);

    // A refused Create does not keep the earlier table: the 11 slots from the call above are gone
    // and the table counts as not created.
    EXPECT_EQ(table.Create("Bad", -1), kTableFailed);
    EXPECT_FALSE(table.IsCreated());
    EXPECT_EQ(table.Create("Too big", WorldTableBase::kMaxCapacity + 1), kTableFailed);
    EXPECT_EQ(table.SlotCount(), 0);
}

TEST(WorldTable, AddAtRefusesSlotZeroOutOfRangeAndTaken) {
    ThingTable table;
    ASSERT_EQ(table.Create("Things", 5), kTableOk);
    ASSERT_EQ(table.AddAt(3), 3);
    // With capacity 5 the usable slots are 1 to 5, so 6 is the first index past the end; 3 is in
    // range but already taken.
    for (std::int32_t index : {0, -1, 6, 7, 3, kNoIndex}) {
        EXPECT_EQ(table.AddAt(index), kNoIndex) << index;
    }
    EXPECT_EQ(table.UsedCount(), 1);
    // The six refused adds left no item behind, so only the one in slot 3 is alive.
    EXPECT_EQ(Thing::live, 1);
    EXPECT_EQ(table.AddAt(5), 5);  // the last slot
    EXPECT_EQ(table.GetItem(0), nullptr);
    EXPECT_EQ(table.GetItem(6), nullptr);
    EXPECT_NE(table.GetItem(5), nullptr);

    NoMemoryTable broken;
    ASSERT_EQ(broken.Create("Broken", 3), kTableOk);
    EXPECT_EQ(broken.AddAt(1), kNoIndex);
    EXPECT_EQ(broken.UsedCount(), 0);
}

TEST(WorldTable, ForEachVisitsInOrderAndStopsAtFirstNonZero) {
    ThingTable table;
    ASSERT_EQ(table.Create("Things", 10), kTableOk);
    // Items are added out of order on purpose, to show that the walk follows slot numbers and not
    // the order of adding.
    for (std::int32_t i : {9, 2, 5, 7}) table.GetItem(table.AddAt(i))->value = i;

    std::vector<std::int32_t> seen;
    EXPECT_EQ(table.ForEach([&](Thing& t) {
        seen.push_back(t.value);
        return 0;
    }),
              kTableOk);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{2, 5, 7, 9}));

    seen.clear();
    EXPECT_EQ(table.ForEach([&](Thing& t) {
        seen.push_back(t.value);
        return t.value == 5 ? -7 : 0;  // any non-zero value stops the walk with 4
    }),
              kTableFailed);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{2, 5}));
    // A null callback is accepted and answers success, even though four slots are occupied.
    EXPECT_EQ(table.ForEach(nullptr, nullptr), kTableOk);
}

TEST(WorldTable, CollectIndicesCountsSizesAndFills) {
    ThingTable table;
    ASSERT_EQ(table.Create("Things", 12), kTableOk);
    Fill(table, 10);

    // With a filter the count stops at the limit; without one it does not.
    EXPECT_EQ(table.CollectIndices(nullptr, nullptr, Always, 3), 3);
    EXPECT_EQ(table.CollectIndices(nullptr, nullptr, nullptr, 3), 10);
    // A limit of 0 means no limit: all five even values among 1..10 are counted.
    EXPECT_EQ(table.CollectIndices(nullptr, nullptr, IsEven, 0), 5);

    IndexList empty;  // sized for the limit, then filled in slot order
    EXPECT_EQ(table.CollectIndices(nullptr, &empty, Always, 3), 3);
    EXPECT_EQ(empty.Capacity(), 3);
    EXPECT_EQ(std::vector<std::int32_t>(empty.begin(), empty.end()), (std::vector<std::int32_t>{1, 2, 3}));

    IndexList evens;
    EXPECT_EQ(table.CollectIndices(nullptr, &evens, IsEven, 0), 5);
    EXPECT_EQ(std::vector<std::int32_t>(evens.begin(), evens.end()),
              (std::vector<std::int32_t>{2, 4, 6, 8, 10}));

    // A list that already has room: the limit no longer applies; a full list
    // answers its length.
    IndexList partly;
    ASSERT_TRUE(partly.ResizeInts(4));
    partly.Add(99);
    // Capacity 4 with 99 already inside leaves three places, which take 2, 4 and 6; 8 and 10 find
    // no room. The answer 4 is the list's length, including the 99, not the number of matches.
    EXPECT_EQ(table.CollectIndices(nullptr, &partly, IsEven, 1), 4);
    EXPECT_EQ(std::vector<std::int32_t>(partly.begin(), partly.end()),
              (std::vector<std::int32_t>{99, 2, 4, 6}));

    IndexList roomy;
    ASSERT_TRUE(roomy.ResizeInts(20));
    // Five matches do not fill 20 places, so the answer is the number found and not the capacity.
    EXPECT_EQ(table.CollectIndices(nullptr, &roomy, IsEven, 0), 5);

    IndexList none;
    EXPECT_EQ(table.CollectIndices(
                  nullptr, &none, [](void*, Thing*) { return 0; }, 0),
              0);
}

TEST(WorldTable, NewIndexListsAreOwnedUntilReleasedOrCleared) {
    ThingTable table;
    ASSERT_EQ(table.Create("Things", 10), kTableOk);
    Fill(table, 6);

    IndexList* evens = table.NewIndexList(nullptr, IsEven, 2);
    ASSERT_NE(evens, nullptr);
    EXPECT_EQ(std::vector<std::int32_t>(evens->begin(), evens->end()), (std::vector<std::int32_t>{2, 4}));
    // No value exceeds 50, so the answer is null rather than an empty list, and nothing is added
    // to the issued lists: the count below is 2, not 3.
    EXPECT_EQ(table.NewIndexList(
                  nullptr, [](void*, Thing* t) { return t->value > 50 ? 1 : 0; }, 0),
              nullptr);
    IndexList* all = table.NewIndexList(nullptr, nullptr, 0);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->Count(), 6);
    EXPECT_EQ(table.IssuedListCount(), 2);

    // A list the table did not issue is refused with 0, which matters here because this one lives
    // on the stack.
    IndexList foreign;
    EXPECT_EQ(table.ReleaseIndexList(&foreign), 0);
    EXPECT_EQ(table.ReleaseIndexList(evens), 1);
    EXPECT_EQ(table.IssuedListCount(), 1);
    // This also drops the list still issued, so the pointer in all must not be used from here on.
    table.DeleteAll();
    EXPECT_EQ(table.IssuedListCount(), 0);
    EXPECT_EQ(table.UsedCount(), 0);
    EXPECT_TRUE(table.IsCreated());  // the slots stay
    EXPECT_EQ(table.AddAt(4), 4);
}

TEST(WorldTable, ClearDeletesItemsAndResetsState) {
    {
        // The inner scope makes the destructor run before the last live count is checked.
        ThingTable table;
        ASSERT_EQ(table.Create("Things", 8), kTableOk);
        Fill(table, 8);
        table.SetFlags(WorldTableBase::kFlagBit0 | 0x100);
        table.SetSpareWord(77);
        auto extra = std::make_unique<IndexList>();
        extra->ResizeInts(3);
        // Ownership of the extra list moves to the table, which is why Clear has to reset it.
        table.SetExtraList(std::move(extra));
        ASSERT_NE(table.NewIndexList(nullptr, nullptr, 0), nullptr);
        EXPECT_EQ(Thing::live, 8);

        table.Clear();
        EXPECT_EQ(Thing::live, 0);
        EXPECT_STREQ(table.Name(), "");
        EXPECT_EQ(table.Flags(), 0x100u);  // only bits 0 and 1 are Clear's
        EXPECT_EQ(table.SpareWord(), 0u);
        EXPECT_EQ(table.ExtraList(), nullptr);
        EXPECT_EQ(table.IssuedListCount(), 0);
        EXPECT_EQ(table.SlotCount(), 0);
        EXPECT_EQ(table.GetItem(1), nullptr);

        // A cleared table can be created again. The two items added now are left for the
        // destructor.
        ASSERT_EQ(table.Create("Again", 4), kTableOk);
        Fill(table, 2);
    }
    EXPECT_EQ(Thing::live, 0);  // the destructor deletes what is left
}

TEST(WorldTable, RandomItemDrawsOccupiedSlotsOnTheChosenGenerator) {
    ThingTable table;
    ASSERT_EQ(table.Create("Things", 50), kTableOk);
    EXPECT_EQ(table.GetRandomItem(), nullptr);

    table.AddAt(37);
    MinStdRandom gen(99);
    // Only one of the 50 slots is occupied, so whatever number is drawn, the result must be the
    // item in slot 37.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(table.GetRandomItem(&gen), table.GetItem(37));

    // Same seed, same draws; the global generator is used when none is given.
    Fill(table, 20);
    // Both generators start from the same state and draw in turn, so the picks must match at each
    // step. There are 21 candidates: slots 1 to 20 and 37.
    MinStdRandom a(12345);
    SetGlobalRandomState(12345);
    for (int i = 0; i < 20; ++i) {
        Thing* fromOwn = table.GetRandomItem(&a);
        Thing* fromGlobal = table.GetRandomItem();
        ASSERT_NE(fromOwn, nullptr);
        EXPECT_EQ(fromOwn, fromGlobal);
    }
    // Equal end states show that both paths consumed the same number of draws, not merely that
    // they picked the same items.
    EXPECT_EQ(GlobalRandomState(), a.State());
    // The state is process-wide, so it is restored to keep later tests independent of this one.
    SetGlobalRandomState(kInitialGlobalRandomState);
}

TEST(WorldTable, DailyUpdateRunsOnlyOnNewDays) {
    BuildCalendar(1800, 600);
    ThingTable table;
    ASSERT_EQ(table.Create("Things", 4), kTableOk);
    Fill(table, 4);
    GameClock clock;
    clock.StartNewGame(PackedDate::Make(2006, 6, 25, 10, 0));
    // Adds one to each visited item and stops the walk once a value passes 100.
    auto bump = [](Thing* t, void*) -> std::int32_t { return ++t->value > 100 ? 1 : 0; };

    // 10:00 becomes 11:00 on the same date, so the update is skipped yet answers success; item 1
    // keeps the value 1 that Fill gave it.
    clock.Advance(60);  // same day
    EXPECT_EQ(table.DailyUpdate(clock, bump, nullptr), kTableOk);
    EXPECT_EQ(table.GetItem(1)->value, 1);

    clock.Advance(1440);
    std::int32_t mode = 0;
    EXPECT_EQ(table.DailyUpdate(clock, bump, &mode), kTableOk);
    EXPECT_EQ(table.GetItem(1)->value, 2);

    // The clock has not moved since the last call, so the new day still counts and the update runs
    // again. Item 3 goes from 100 to 101 and ends the walk; item 4 keeps the 5 it got in the
    // previous run.
    table.GetItem(3)->value = 100;
    EXPECT_EQ(table.DailyUpdate(clock, bump, &mode), kTableFailed);
    EXPECT_EQ(table.GetItem(4)->value, 5);  // the walk stopped at slot 3

    // A table that was never created answers success even on a new day, as there is nothing to
    // walk.
    ThingTable never;
    mode = 1;
    EXPECT_EQ(never.DailyUpdate(clock, bump, &mode), kTableOk);
}

TEST(MinStdRandomInRange, BoundsInEitherOrderGiveTheSameRange) {
    // Equal seeds keep the two generators in step, so any difference in x could come only from the
    // order of the bounds.
    MinStdRandom a(777), b(777);
    bool sawLow = false;
    for (int i = 0; i < 2000; ++i) {
        std::int32_t x = MinStdRandomInRange(&a, 10, 3);
        EXPECT_EQ(x, MinStdRandomInRange(&b, 3, 10));
        ASSERT_GE(x, 3);
        ASSERT_LE(x, 10);
        sawLow |= x == 3;
    }
    EXPECT_TRUE(sawLow);
    // Only the largest draws give u = 1 and so the upper bound itself.
    EXPECT_EQ(RangeFromDraw(0x7FFFFFFEu, 1, 9), 9);
    EXPECT_EQ(RangeFromDraw(1u, 1, 9), 1);
    // As an unsigned bound, -1 is 0xFFFFFFFF, the top of the range; converted back to signed it
    // reads -1 again.
    EXPECT_EQ(RangeFromDraw(0x7FFFFFFEu, 0, -1), -1);  // unsigned bounds: 0 .. 0xFFFFFFFF
}

// ---- World data files ------------------------------------------------------

// A world data file: 16-byte header with the stated count at offset 8, then
// the given records.
std::vector<std::uint8_t> MakeFile(std::uint32_t statedCount,
                                   const std::vector<std::vector<std::uint8_t>>& records) {
    // The stated count is written as given and never checked against the records, so tests can
    // build headers that disagree with their contents.
    ByteWriter w;
    w.u32(0xDEADBEEF);
    w.u32(0xDEADBEEF);
    w.u32(statedCount);
    w.u32(0xDEADBEEF);
    for (const auto& r : records) w.bytes(r.data(), r.size());
    return w.take();
}

// An 8-byte city-layout record: a u16 payload at 0, the index word at 6
// (low 10 bits are the index; the high bits are other data).
std::vector<std::uint8_t> CityRecord(std::uint16_t payload, std::uint16_t indexWord) {
    // The fields take 2 + 4 + 2 bytes, which puts the index word at offset 6.
    ByteWriter w;
    w.u16(payload);
    w.u32(0);
    w.u16(indexWord);
    return w.take();
}

std::int32_t ReadPayload(Thing& t, std::int32_t index, ByteReader& record) {
    // Payload and index stay readable side by side: payload 7 at index 5 gives 7005. This works
    // because the city indices used here stay below 1000.
    t.value = record.u16() * 1000 + index;
    return 0;
}

TEST(WorldDataFile, RecordsArePlacedByTheirOwnIndex) {
    ThingTable table;
    auto file =
        MakeFile(4, {CityRecord(7, 5), CityRecord(8, 0), CityRecord(9, 0xFC00 | 2), CityRecord(3, 673)});
    // The table is not created beforehand; the load creates it with the layout's name and size.
    // Its 674 slots make 673 the highest index, which the last record uses.
    EXPECT_EQ(LoadWorldTable(table, kCitiesFileLayout, file, ReadPayload), kTableOk);
    EXPECT_STREQ(table.Name(), "Cities");
    EXPECT_EQ(table.SlotCount(), 674);
    EXPECT_EQ(table.UsedCount(), 3);  // the record with index 0 is skipped
    EXPECT_EQ(table.GetItem(5)->value, 7005);
    EXPECT_EQ(table.GetItem(2)->value, 9002);  // only the low 10 bits index
    EXPECT_EQ(table.GetItem(673)->value, 3673);
}

TEST(WorldDataFile, HostileCountsAndIndicesFailWithFour) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        std::int32_t placedBeforeFailure;  // -1: the header is refused, table untouched
    };
    auto tooShort = MakeFile(0, {});
    tooShort.resize(12);
    // In the overflow case, 0xFFFFFFFF records of 8 bytes plus the 16-byte header come to just 8
    // in 32-bit arithmetic, less than the real 24 bytes, so a wrapped size check would let the
    // file through. Index 674 is the first one past the table. In the last two cases the second
    // record fails, so the third is never placed.
    const Case cases[] = {
        {"count_beyond_file", MakeFile(3, {CityRecord(1, 1), CityRecord(2, 2)}), -1},
        {"count_overflows", MakeFile(0xFFFFFFFFu, {CityRecord(1, 1)}), -1},
        {"count_with_partial_record",
         [] {
             auto f = MakeFile(2, {CityRecord(1, 1), CityRecord(2, 2)});
             f.pop_back();
             return f;
         }(),
         -1},
        {"header_truncated", tooShort, -1},
        {"index_beyond_table", MakeFile(3, {CityRecord(1, 1), CityRecord(2, 674), CityRecord(3, 3)}), 1},
        {"index_repeated", MakeFile(3, {CityRecord(1, 4), CityRecord(2, 4), CityRecord(3, 3)}), 1},
    };
    for (const Case& c : cases) {
        ThingTable table;
        // The old table shows when the failure happened: a refused header leaves its name and 3
        // slots alone, while a bad record is met only after the table was created anew, so the old
        // item no longer counts.
        ASSERT_EQ(table.Create("Before", 2), kTableOk);
        table.AddAt(1);
        EXPECT_EQ(LoadWorldTable(table, kCitiesFileLayout, c.file, ReadPayload), kTableFailed) << c.name;
        if (c.placedBeforeFailure < 0) {
            EXPECT_STREQ(table.Name(), "Before") << c.name;
            EXPECT_EQ(table.SlotCount(), 3) << c.name;
        } else {
            EXPECT_EQ(table.UsedCount(), c.placedBeforeFailure) << c.name;
        }
    }
}

TEST(WorldDataFile, FillFailuresAndOverreadsRefuseTheRecord) {
    auto file = MakeFile(2, {CityRecord(1, 1), CityRecord(2, 2)});
    ThingTable table;
    auto refuseSecond = [](Thing&, std::int32_t index, ByteReader&) -> std::int32_t { return index == 2; };
    EXPECT_EQ(LoadWorldTable(table, kCitiesFileLayout, file, refuseSecond), kTableFailed);
    EXPECT_EQ(table.UsedCount(), 2);  // the item was placed, then refused; the table keeps it

    auto overread = [](Thing& t, std::int32_t, ByteReader& record) -> std::int32_t {
        // Skipping 8 bytes uses up the record. The next byte in the file belongs to the second
        // record and is 2, but the reader ends at the record and yields 0. The load fails although
        // the callback answers 0, so overreads are detected apart from its result.
        record.skip(8);
        t.value = static_cast<std::int32_t>(record.u8());  // one byte past the record
        return 0;
    };
    ThingTable other;
    EXPECT_EQ(LoadWorldTable(other, kCitiesFileLayout, file, overread), kTableFailed);
    EXPECT_EQ(other.GetItem(1)->value, 0);
}

TEST(WorldDataFile, SkipTakenSlotsKeepsTheFirstDefinition) {
    ThingTable table;
    ASSERT_EQ(table.Create("Clubs", 10), kTableOk);
    auto first = MakeFile(1, {CityRecord(1, 4)});
    auto second = MakeFile(2, {CityRecord(2, 4), CityRecord(3, 5)});
    WorldFileOptions skip;
    skip.skipTakenSlots = true;
    // LoadWorldFileRecords adds to the existing table instead of creating it, so two files can be
    // merged. Slot 4 keeps 1004 from the first file; the second would have made it 2004.
    EXPECT_EQ(LoadWorldFileRecords(table, kCitiesFileLayout, first, ReadPayload, skip), kTableOk);
    EXPECT_EQ(LoadWorldFileRecords(table, kCitiesFileLayout, second, ReadPayload, skip), kTableOk);
    EXPECT_EQ(table.GetItem(4)->value, 1004);
    EXPECT_EQ(table.GetItem(5)->value, 3005);
    // An index beyond the table still fails even when taken slots are skipped.
    auto beyond = MakeFile(1, {CityRecord(1, 11)});
    EXPECT_EQ(LoadWorldFileRecords(table, kCitiesFileLayout, beyond, ReadPayload, skip), kTableFailed);
}

TEST(WorldDataFile, IndexFieldOfEveryLayout) {
    struct Case {
        const WorldFileLayout* layout;
        std::uint32_t offset;
        std::uint32_t raw;
        std::uint32_t expected;
    };
    // The offsets are spelled out here so that the layouts are checked against independent
    // numbers. The raw values set bits above the index field, which must be masked off: 0x12345ABC
    // gives 0xABC.
    const Case cases[] = {
        {&kCountriesFileLayout, 14, 0xAB, 0xAB},       {&kCitiesFileLayout, 6, 0xFFFF, 0x3FF},
        {&kStadiumsFileLayout, 8, 0xFFFFF7FFu, 0x3FF}, {&kManagersFileLayout, 8, 0x12345ABCu, 0xABC},
        {&kClubsFileLayout, 20, 0xFFFFF801u, 0x001},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> record(c.layout->recordSize, 0);
        // Writes the raw value lowest byte first, limited to the width of the layout's index
        // field.
        for (std::uint32_t b = 0; b < c.layout->indexBytes; ++b)
            record[c.offset + b] = (c.raw >> (8 * b)) & 0xFF;
        EXPECT_EQ(ReadRecordIndex(*c.layout, record), c.expected) << c.layout->tableName;
        // A record too short for its index field has no index.
        EXPECT_EQ(ReadRecordIndex(*c.layout, std::span(record).first(c.offset)), 0u) << c.layout->tableName;
    }
}

TEST(WorldDataFile, LoadsFromDiskOrAnswersTheMissingFileCode) {
    Base().Start();
    test::TempDir dir;
    auto bytes = MakeFile(1, {CityRecord(6, 9)});
    auto path = dir.write("CITIES.BIN", std::string(bytes.begin(), bytes.end())).string();

    ThingTable table;
    EXPECT_EQ(LoadWorldTableFile(table, kCitiesFileLayout, path.c_str(), nullptr, ReadPayload), kTableOk);
    EXPECT_EQ(table.GetItem(9)->value, 6009);

    std::string missing = (dir.path() / "NOPE.BIN").string();
    // The missing-file code depends on the layout: 21 for cities, 13 for countries.
    EXPECT_EQ(LoadWorldTableFile(table, kCitiesFileLayout, missing.c_str(), nullptr, ReadPayload), 21);
    EXPECT_EQ(LoadWorldTableFile(table, kCountriesFileLayout, missing.c_str(), nullptr, ReadPayload), 13);
    EXPECT_EQ(table.GetItem(9)->value, 6009);  // a missing file changes nothing

    auto empty = dir.write("EMPTY.BIN", "").string();
    // Starts with two bytes so the check below proves that a failed read empties the output. An
    // empty file counts as a failure.
    std::vector<std::uint8_t> out{1, 2};
    EXPECT_FALSE(ReadWorldFile(empty.c_str(), nullptr, 1024, out));
    EXPECT_TRUE(out.empty());

    // A file longer than its table's records can take (one per index of the
    // index field) is refused unread: a sparse gigabyte costs nothing.
    const std::filesystem::path huge = dir.path() / "HUGE.BIN";
    dir.write("HUGE.BIN", std::string(bytes.begin(), bytes.end()));
    std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);
    EXPECT_EQ(LoadWorldTableFile(table, kCitiesFileLayout, huge.c_str(), nullptr, ReadPayload), 21);
    dir.write("HUGE.BIN", std::string(bytes.begin(), bytes.end()));
    // One byte over the limit is refused and exactly the limit is accepted. Growing the file pads
    // it with zeros, which do no harm because the header still states one record.
    std::filesystem::resize_file(huge, MaxWorldFileBytes(kCitiesFileLayout) + 1);
    EXPECT_EQ(LoadWorldTableFile(table, kCitiesFileLayout, huge.c_str(), nullptr, ReadPayload), 21);
    std::filesystem::resize_file(huge, MaxWorldFileBytes(kCitiesFileLayout));
    EXPECT_EQ(LoadWorldTableFile(table, kCitiesFileLayout, huge.c_str(), nullptr, ReadPayload), kTableOk);
    Base().Stop();
}

}  // namespace
}  // namespace varnok
