/*
 * Loads competition files built in memory into a CompetitionSystem and checks the result:
 * connected nodes, definition references, calendar dates, log and checksum. The tests build bytes
 * with CobBuilder, whose arguments are the record count and the highest node id, and hand them to
 * LoadFromBytes with a logging switch and a day; one test goes through Load and a file on disk
 * instead. Each test has its own system, but the base folder, the environment and the random state
 * belong to the whole process, so the tests that change the first two reset them at their end.
 */
#include "competitions/competition_system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/packed_date.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_services.h"
#include "platform/path.h"
#include "tests/competitions/cob_builder.h"
#include "tests/competitions/definition_builder.h"
#include "tests/support/temp_dir.h"

namespace varnok::test {
namespace {

// GoogleTest makes a new fixture object for each test, so no competitions carry over from one test
// to the next.
class CompetitionSystemTest : public ::testing::Test {
protected:
    // SetUpTestSuite runs before the first fixture object exists, so the base system is already
    // started when the CompetitionSystem member is constructed.
    static void SetUpTestSuite() { Base().Start(); }
    CompetitionSystem system;
};

// Gives the source ids in stored order with repeats kept, so a test can check both the order and
// how often one competition feeds the node.
std::vector<std::uint16_t> InputSources(const CompetitionNode& node) {
    std::vector<std::uint16_t> ids;
    for (const NodeEntry& e : node.GetInputs()) ids.push_back(e.nodeId);
    return ids;
}

TEST_F(CompetitionSystemTest, InputsArriveInReverseOrderAndLinksVanish) {
    // Competitions 3 and 5 each send one output to 9; 5 also reaches 9
    // through link 7 with question 12.
    CobBuilder file(5, 9);
    // An output lists first position, last position, plug, command and target id; a sixth value of
    // 4 marks the target as a link. So {3, 4, 3, 1, 7, 4} means positions 3 to 4, plug 3, command
    // 1, to link 7.
    file.Add(CobCompetition{.id = 3, .outputs = {{1, 2, 1, 0, 9}}})
        .Add(CobCompetition{.id = 5, .outputs = {{1, 1, 2, 0, 9}, {3, 4, 3, 1, 7, 4}}})
        .Add(CobLink{.id = 7, .qIndex = 12, .outputs = {{0, 0, 0, 0, 9}}})
        .Add(CobCompetition{.id = 9, .kind = 5, .roundType = 14, .teamAmount = 8, .accessId = 40})
        .Add(CobCompetition{.id = 2, .kind = 17, .roundType = 17, .accessId = 0});
    ASSERT_EQ(system.LoadFromBytes(file.Bytes(), 0, TestToday()), CompetitionSystem::kLoadOk);
    // Five records are read but four nodes stay: link 7 is removed once its connection has been
    // passed on, and only its question number survives, in the entry it produced.
    EXPECT_EQ(system.UsedCount(), 4);
    EXPECT_EQ(system.GetItem(7), nullptr);
    Competition* nine = system.GetCompetition(9);
    ASSERT_NE(nine, nullptr);
    // Front first: the last connected (5's second output, through the link)
    // leads.
    EXPECT_EQ(InputSources(*nine), (std::vector<std::uint16_t>{5, 5, 3}));
    EXPECT_TRUE(nine->GetInputList().empty()) << "the gathered list became the input array";
    // The entry that came through the link keeps 5's positions and command and takes the link's
    // qIndex, 12, as its question. The direct entry behind it has question 0.
    EXPECT_EQ(nine->GetInputs()[0].Question(), 12u);
    EXPECT_EQ(nine->GetInputs()[0].FirstPosition(), 3u);
    EXPECT_EQ(nine->GetInputs()[0].LastPosition(), 4u);
    EXPECT_EQ(nine->GetInputs()[0].Command(), 1u);
    EXPECT_EQ(nine->GetInputs()[1].Question(), 0u);
    EXPECT_EQ(nine->GetInputs()[2].Plug(), 1u);
    // The search goes by plug, not by place in the array: plug 2 belongs to 5's direct output,
    // which sits at place 1. A plug that no entry has gives null.
    EXPECT_EQ(nine->FindInputByIndex(2), &nine->GetInputs()[1]);
    EXPECT_EQ(nine->FindInputByIndex(6), nullptr);
    // Competition 3 only sends. Its output now sits with 9, so nothing is left in its own array.
    EXPECT_EQ(system.GetCompetition(3)->GetInputCount(), 0);
    // Kinds by kind word.
    EXPECT_NE(dynamic_cast<LeagueCompetition*>(system.GetCompetition(3)), nullptr);
    // Kind 5 makes a cup and kind 17 a pool; competition 3 leaves the kind at the builder's
    // default and becomes a league.
    EXPECT_NE(dynamic_cast<CupCompetition*>(nine), nullptr);
    EXPECT_NE(dynamic_cast<PoolCompetition*>(system.GetCompetition(2)), nullptr);
}

TEST_F(CompetitionSystemTest, LinkToLinkBreaksThatCompetitionsRemainingOutputs) {
    CobBuilder file(5, 6);
    // The outputs of 1 start at positions 1, 1 and 2. The last goes straight to 2 and would arrive
    // if the chained links cost only their own output, so the absence of position 2 is what shows
    // the stop.
    file.Add(CobCompetition{.id = 1, .outputs = {{1, 1, 0, 0, 2}, {1, 1, 0, 0, 4, 4}, {2, 2, 0, 0, 2}}})
        .Add(CobCompetition{.id = 2})
        .Add(CobCompetition{.id = 3, .outputs = {{5, 5, 0, 0, 2}}})
        .Add(CobLink{.id = 4, .qIndex = 1, .outputs = {{0, 0, 0, 0, 6, 4}}})
        .Add(CobLink{.id = 6, .qIndex = 2, .outputs = {{0, 0, 0, 0, 2}}});
    ASSERT_EQ(system.LoadFromBytes(file.Bytes(), 0, TestToday()), CompetitionSystem::kLoadOk);
    // 1's first output arrived; the one through link 4 (whose first output is
    // another link) stopped 1's connecting; 3 still connected.
    const Competition* two = system.GetCompetition(2);
    ASSERT_NE(two, nullptr);
    std::vector<std::uint32_t> positions;
    for (const NodeEntry& e : two->GetInputs()) positions.push_back(e.FirstPosition());
    // Position 5 comes from competition 3, which connected after 1 and therefore stands in front.
    EXPECT_EQ(positions, (std::vector<std::uint32_t>{5, 1}));
    EXPECT_EQ(system.UsedCount(), 3);
}

TEST_F(CompetitionSystemTest, FileRulesAndDefinitionReference) {
    CobBuilder file(4, 4);
    file.Add(CobCompetition{.id = 1,
                            .roundType = 1,
                            .teamAmount = 20,
                            .accessId = 7,
                            .playAmount = 2,
                            .clubs = {4, 5, 6},
                            .reserved1 = 11,
                            .reserved2 = 22})
        .Add(CobCompetition{.id = 2, .kind = 3, .roundType = 3, .accessId = 9})
        .Add(CobCompetition{.id = 3, .kind = 5, .roundType = 8, .accessId = 31})
        .Add(CobCompetition{.id = 4, .kind = 5, .roundType = 8, .accessId = 90});
    ASSERT_EQ(system.LoadFromBytes(file.Bytes(), 0, TestToday()), CompetitionSystem::kLoadOk);
    const Competition* league = system.GetCompetition(1);
    EXPECT_EQ(league->TeamAmount(), 20u);
    EXPECT_EQ(league->PointsWin(), 3u);
    EXPECT_EQ(league->PointsDraw(), 1u);
    EXPECT_EQ(league->PlayAmount(), 2u);
    // The record above sets no bench, substitute or penalty taker numbers, so these figures come
    // from defaults.
    EXPECT_EQ(Competition::BenchSubsField::Get(league->Rules1()), 5u);
    EXPECT_EQ(Competition::MaxSubsField::Get(league->Rules2()), 3u);
    EXPECT_EQ(Competition::NumPenTakersField::Get(league->Rules2()), 5u);
    EXPECT_EQ(league->Definition(), ObjectRef(7, 21));
    EXPECT_EQ(league->FileWord(0), 11u);
    EXPECT_EQ(league->FileWord(1), 22u);
    EXPECT_FLOAT_EQ(league->AttMod(), 1.0f);
    ASSERT_NE(league->Table().FirstYearClubs(), nullptr);
    EXPECT_EQ(league->Table().FirstYearClubs()->Count(), 3);
    // Play amount times the pairings of 20 teams: 2 x (19 x 20 / 2) = 380. The team amount counts
    // here, not the three first-year clubs.
    EXPECT_EQ(league->CountTotalMatches(), 2 * 19 * 10);
    // Stage round types take type 21 in the file form; 31 and 32 are always 38.
    EXPECT_EQ(system.GetCompetition(2)->Definition(), ObjectRef(9, 21));
    EXPECT_EQ(system.GetCompetition(3)->Definition(), ObjectRef(31, 38));
    // Access id 90 gives the empty reference, and the load still succeeds, so a competition
    // without a definition is allowed.
    EXPECT_EQ(system.GetCompetition(4)->Definition(), ObjectRef());
}

// Every malformed file stops with an error and leaves the system empty.
TEST_F(CompetitionSystemTest, MalformedFilesFailAndLeaveTheSystemEmpty) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // The expected return value: 23 when the bytes do not start with the right magic, which
        // includes no bytes at all, and 4 for the other faults listed below.
        std::int32_t code;
    };
    // Puts one record behind a header. The defaults count one record and allow ids up to 4, which
    // fits a plain record, so each case breaks only what it changes.
    auto one = [](const CobCompetition& c, std::int32_t count = 1, std::int32_t highest = 4) {
        CobBuilder b(count, highest);
        b.Add(c);
        return b.Bytes();
    };
    std::vector<std::uint8_t> truncated = one(CobCompetition{.id = 1, .clubs = {1, 2}, .days = {{5, 1}}});
    // Cuts into the end of the record, so the loader has already read its earlier parts when the
    // bytes run out and has to drop them again.
    truncated.resize(truncated.size() - 3);
    std::vector<std::uint8_t> duplicate;
    {
        CobBuilder b(2, 4);
        b.Add(CobCompetition{.id = 2}).Add(CobCompetition{.id = 2});
        duplicate = b.Bytes();
    }
    std::vector<std::uint8_t> countPastRecords = one(CobCompetition{.id = 1}, 3, 4);
    std::vector<std::uint8_t> hugeOutputs = one(CobCompetition{.id = 1});
    // The header takes 12 bytes, so 12 + 36 is offset 36 of the first record. The count is
    // little-endian: 0xFF low and 0x7F high make 0x7FFF.
    hugeOutputs[12 + 36] = 0xFF;  // output count 0x7FFF with no outputs behind it
    hugeOutputs[12 + 37] = 0x7F;
    std::vector<std::uint8_t> negativeClubs = one(CobCompetition{.id = 1});
    // Read as a signed byte, 0x80 is -128.
    negativeClubs[12 + 38] = 0x80;
    std::vector<std::uint8_t> hugeDays = one(CobCompetition{.id = 1});
    // A record without days ends in its 32-bit day count, so the last byte of the file is the
    // highest byte of that count.
    hugeDays[hugeDays.size() - 1] = 0x40;  // day count 0x40000000
    const std::vector<Case> cases{
        {"wrong_magic", {'C', 'M', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0}, 23},
        {"empty_file", {}, 23},
        {"header_cut_short", {'C', 'M', 'P', 0, 1, 0}, 4},
        {"negative_count", CobBuilder(-1, 4).Bytes(), 4},
        {"highest_id_past_16_bits", CobBuilder(0, 70000).Bytes(), 4},
        {"more_records_than_ids", CobBuilder(5, 2).Bytes(), 4},
        {"node_id_zero", one(CobCompetition{.id = 0}), 4},
        {"node_id_above_highest", one(CobCompetition{.id = 5}), 4},
        {"node_id_used_twice", duplicate, 4},
        {"unknown_type_number", one(CobCompetition{.id = 1, .typeNumber = 2}), 4},
        {"record_cut_short", truncated, 4},
        {"fewer_records_than_counted", countPastRecords, 4},
        {"output_count_past_file", hugeOutputs, 4},
        {"negative_first_year_count", negativeClubs, 4},
        {"day_count_past_file", hugeDays, 4},
        {"day_index_negative", one(CobCompetition{.id = 1, .days = {{-1, 1}}}), 4},
        {"day_index_past_template", one(CobCompetition{.id = 1, .days = {{732, 1}}}), 4},
    };
    // The cases share one system, so each load also follows the failed one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(system.LoadFromBytes(c.bytes, 0, TestToday()), c.code);
        EXPECT_EQ(system.UsedCount(), 0);
        EXPECT_EQ(system.SlotCount(), 0);
        EXPECT_EQ(system.Calendar().EntryCount(), 0);
        // The calendar has to be back in its state before Init, not merely without entries.
        EXPECT_FALSE(system.Calendar().IsInitialised());
    }
}

TEST_F(CompetitionSystemTest, EmptyFileGivesEmptySystemWhoseTickOnlyRunsFixtures) {
    ASSERT_EQ(system.LoadFromBytes(CobBuilder(0, 0).Bytes(), 0, TestToday()), 0);
    // The fixture system comes with the loaded file, empty.
    ASSERT_NE(system.GetFixtureSystem(), nullptr);
    EXPECT_EQ(system.GetFixtureSystem()->CountFixtures(), 0);
    EXPECT_EQ(system.GetFixtureSystem()->Flags(), 0u);
    EXPECT_EQ(system.DailyTick(TestToday()), 0);
    // Clearing the system gives it a fresh, empty fixture system.
    system.Clear();
    ASSERT_NE(system.GetFixtureSystem(), nullptr);
    EXPECT_EQ(system.GetFixtureSystem()->CountFixtures(), 0);
}

TEST_F(CompetitionSystemTest, MissingFileAndMissingName) {
    TempDir dir;
    // Path lookup now starts in an empty directory, so the named file is missing until the test
    // writes it.
    platform::SetBaseFolder(dir.path().string());
    EXPECT_EQ(system.Load(nullptr, 0), 4);
    EXPECT_EQ(system.Load("", 0), 4);
    // A name that leads to no file gives 13, apart from the 4 for having no name at all.
    EXPECT_EQ(system.Load("varnok.cob", 0), 13);
    EXPECT_EQ(system.UsedCount(), 0);
    CobBuilder file(1, 1);
    file.Add(CobCompetition{.id = 1});
    const std::vector<std::uint8_t> bytes = file.Bytes();
    // Load is given the bare name and finds the file under ASSETS/WORLD in the base folder.
    dir.write("ASSETS/WORLD/varnok.cob", std::string(bytes.begin(), bytes.end()));
    // The same name was looked up and missed above. Dropping the cached paths makes the next Load
    // look on disk again.
    platform::InvalidatePathCache();
    EXPECT_EQ(system.Load("varnok.cob", 0), 0);
    EXPECT_EQ(system.UsedCount(), 1);
    // The base folder outlives the fixture, so it must not go on naming a temporary directory that
    // is about to go away.
    platform::SetBaseFolder("");
}

TEST_F(CompetitionSystemTest, LogWritesNamesAsPlainTextAndOnlyWhenLogging) {
    TempDir dir;
    // UserDataFolder follows this variable, so it has to be set before logPath is formed; the log
    // then lands in the temporary directory and not in the user's own folder.
    setenv("XDG_DATA_HOME", dir.path().string().c_str(), 1);
    const std::string logPath = platform::UserDataFolder() + "/Complog.txt";
    // Logging off: nothing is written, the file is not made.
    CobBuilder quiet(1, 1);
    quiet.Add(CobCompetition{.id = 1});
    ASSERT_EQ(system.LoadFromBytes(quiet.Bytes(), 0, TestToday()), 0);
    system.Log("nothing\n");
    EXPECT_FALSE(platform::FileExists(logPath));

    // The second argument switches logging on. The same bytes now also produce warnings about the
    // missing days.
    system.LoadFromBytes(quiet.Bytes(), 1, TestToday());
    // Percent signs must come through as text. Used as a printf format, %s, %d and %n would each
    // fetch an argument that was not given, and %n would write through it.
    EXPECT_EQ(system.Log("100%s %d %n done\n"), 0);
    std::FILE* file = std::fopen(logPath.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // At most 255 bytes are read, and the last search below looks for text at the end of the log.
    // Longer or additional warnings would need a larger buffer.
    char buffer[256] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof(buffer) - 1, file);
    std::fclose(file);
    // The warnings of competition 1 (no draw, start or end day), then the
    // text exactly as given.
    const std::string text(buffer, n);
    EXPECT_NE(text.find("****** WARNING ******** Competition ["), std::string::npos);
    EXPECT_NE(text.find("] - [1] - Does not have DRAW Day\n"), std::string::npos);
    EXPECT_NE(text.find("] - [1] - Does not have END Day\n"), std::string::npos);
    EXPECT_NE(text.find("100%s %d %n done\n"), std::string::npos);
    unsetenv("XDG_DATA_HOME");
}

TEST_F(CompetitionSystemTest, CalendarDatesAndSeasonDatesAfterLoading) {
    // A league from Saturday 3 August 2002 (slot 214) to Saturday 24 May 2003
    // (slot 509), and a cup wholly in 2003 (slots 495-503).
    CobBuilder file(2, 2);
    // Type 0x100 marks the start day and 0x80 the end day. The type 1 entry in slot 200 is earlier
    // but does not move the start: the first calendar day is slot 214, day 215 of 2002, 3 August.
    file.Add(CobCompetition{.id = 1, .days = {{200, 1}, {214, 0x100}, {221, 2}, {509, 0x80}}})
        .Add(CobCompetition{.id = 2,
                            .kind = 5,
                            .roundType = 16,
                            .accessId = 40,
                            .days = {{495, 0x101}, {502, 2}, {503, 0x80}}});
    ASSERT_EQ(system.LoadFromBytes(file.Bytes(), 0, TestToday()), 0);
    const Competition* league = system.GetCompetition(1);
    EXPECT_EQ(league->FirstCalendarDay().Value(), PackedDate::Make(2002, 8, 3).Value());
    EXPECT_EQ(league->LastCalendarDay().Value(), PackedDate::Make(2003, 5, 24).Value());
    EXPECT_FALSE(league->IsOneYearSeason());
    EXPECT_TRUE(league->HasCalendar());
    // Moved by whole weeks (208 of them) into 2006 and 2007: Saturdays 29 July
    // 2006 and 19 May 2007.
    EXPECT_EQ(league->SeasonStart().Value(), PackedDate::Make(2006, 7, 29).Value());
    // 208 weeks are 1456 days, five short of the 1461 in four years with a leap day, so 24 May
    // 2003 becomes 19 May 2007 and stays a Saturday.
    EXPECT_EQ(league->SeasonEnd().Value(), PackedDate::Make(2007, 5, 19).Value());
    // Type 0x101 joins 0x100 and 1 in one entry, so a single day can be both. Slots from 366 on
    // lie in 2003, which puts the cup's start and end in the same year.
    const Competition* cup = system.GetCompetition(2);
    EXPECT_TRUE(cup->IsOneYearSeason());
    EXPECT_EQ(cup->SeasonStart().Year(), 2007);
    // Every entry took its slot's date: slot 509 is 24 May 2003 (slots 365
    // and 366 share 1 January 2003).
    const DaySlot* slot = system.Calendar().Slot(509);
    ASSERT_EQ(slot->Entries().size(), 1u);
    PackedDate date;
    // Entries hold their date in minutes, so it is turned into a PackedDate before comparing. Slot
    // 509 is 509 - 366 = 143 days after 1 January 2003.
    date.SetFromMinutes(slot->Entries()[0].date);
    EXPECT_EQ(date.Value(), PackedDate::Make(2003, 5, 24).Value());
}

TEST_F(CompetitionSystemTest, ChecksumAndChunkRecordsMatchAfterKickstart) {
    // Both definitions take part, so that the first tables are built.
    CompetitionDefinitionTable definitions;
    // The table is not passed to the system, which reaches it by itself. It must therefore be
    // filled before LoadFromBytes, where the competitions are counted against their definitions.
    ASSERT_EQ(definitions.LoadDefinitionsFromBytes(BuildDefinitionFile({{.id = 1}, {.id = 40, .cup = true}})),
              0);
    definitions.Find(1)->SetActive(true);
    definitions.Find(40)->SetActive(true);
    CobBuilder file(2, 3);
    file.Add(CobCompetition{.id = 1, .clubs = {7, 8, 9, 10}, .days = {{200, 1}, {214, 0x100}, {509, 0x80}}})
        .Add(CobCompetition{
            .id = 3, .kind = 5, .roundType = 14, .teamAmount = 2, .accessId = 40, .clubs = {7, 9}});
    ASSERT_EQ(system.LoadFromBytes(file.Bytes(), 0, TestToday()), 0);
    // Fixes the global random state, so that draws made during the kickstart repeat from run to
    // run.
    SetGlobalRandomState(54321);
    EXPECT_EQ(system.KickstartTables(), 0);
    const Competition* league = system.GetCompetition(1);
    EXPECT_EQ(league->Table().RowCount(), 4);
    // Last year's table is built as well, with the same four first-year clubs as this year's.
    EXPECT_EQ(league->LastYearTable().RowCount(), 4);
    EXPECT_STREQ(league->LastYearTable().Name(), "Comp Table");
    EXPECT_EQ(system.GetCompetition(3)->Table().RowCount(), 2);

    std::uint32_t sum = 0;
    // Id 2 is a gap below the highest id, so only 1 and 3 enter the sum.
    for (std::int32_t i : {1, 3}) sum += system.GetCompetition(i)->Checksum();
    EXPECT_EQ(system.Checksum(), sum);
    // The file reader counted each definition's competitions and made the
    // league its definition's main competition.
    EXPECT_EQ(definitions.Find(1)->CompetitionCount(), 1);
    EXPECT_EQ(definitions.Find(40)->CompetitionCount(), 1);
    EXPECT_EQ(definitions.Find(1)->GetCompetition(), league);
    // The cup counts towards definition 40 but, unlike the league, does not become its main
    // competition.
    EXPECT_EQ(definitions.Find(40)->GetCompetition(), nullptr);
    EXPECT_EQ(system.FindByDefinitionId(1), league);
}

}  // namespace
}  // namespace varnok::test
