/*
 * Checks competition definitions from the file to the saved game: loading and decoding records,
 * the values derived from them, award lists and checksums, the yearly update, the start of a new
 * game, and the save chunk. The early tests use a lone definition or table without a world. The
 * later ones write a small world to a temporary folder, start a game from it, mark countries as
 * active and then call Init, which picks the definitions that take part. The save tests build on
 * that started world.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "tests/competitions/definition_builder.h"
#include "tests/support/save_slot.h"
#include "tests/world/small_world.h"
#include "world/country.h"
#include "world/save_chunks.h"

namespace varnok::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// --- Loading "competitions.bin" ------------------------------------------------

TEST(CompetitionDefinitionFile, FaultsFailWith4AndGoodFilesLoad) {
    // Serves both as the good file and, with its last byte removed, as the file whose last record
    // is cut short.
    const Bytes two = BuildDefinitionFile({{.id = 1}, {.id = 40, .cup = true}});
    Bytes cut = two;
    cut.pop_back();
    // held is the number of definitions stored, which can be lower than the number of records
    // read. Ids 0, 99 and 68 load with result 0 but hold one, as the table has 69 slots and 68 is
    // the highest id that fits. A failed load holds none, even when the records before the fault
    // were whole.
    struct Case {
        const char* name;
        Bytes file;
        std::int32_t result;
        std::int32_t held;
    } cases[] = {
        {"good_file", two, 0, 2},
        {"empty_file", BuildDefinitionFile({}), 0, 0},
        {"shorter_than_header", Bytes(15, 0), 4, 0},
        // The header counts three records; the file holds two.
        {"count_beyond_file", BuildDefinitionFile({{.id = 1}, {.id = 2}}, 3), 4, 0},
        {"last_record_cut", cut, 4, 0},
        {"huge_count", BuildDefinitionFile({{.id = 1}}, 0xFFFFFFFFll), 4, 0},
        // Ids without a slot, and a repeated id, are not stored.
        {"id_0_and_id_99", BuildDefinitionFile({{.id = 0}, {.id = 99}, {.id = 68}}), 0, 1},
        {"repeated_id", BuildDefinitionFile({{.id = 7, .level = 1}, {.id = 7, .level = 3}}), 0, 1},
    };
    // A new table for each case keeps definitions from an earlier file out of the count. An empty
    // file still counts as loaded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompetitionDefinitionTable table;
        EXPECT_EQ(table.LoadDefinitionsFromBytes(c.file), c.result);
        EXPECT_EQ(table.UsedCount(), c.held);
        EXPECT_EQ(table.IsLoaded(), c.result == 0);
    }
    // The count of 1 above cannot tell which of the two records with id 7 was kept. Their levels
    // can: 1 comes from the first record and 3 from the second.
    CompetitionDefinitionTable table;
    ASSERT_EQ(
        table.LoadDefinitionsFromBytes(BuildDefinitionFile({{.id = 7, .level = 1}, {.id = 7, .level = 3}})),
        0);
    EXPECT_EQ(table.Find(7)->LeagueLevel(), 1);  // the first record with an id stays
    EXPECT_STREQ(table.Name(), "Comp Sys");
    EXPECT_EQ(table.SlotCount(), 69);
}

TEST(CompetitionDefinitionFile, AMissingFileFailsWith4) {
    CompetitionDefinitionTable table;
    const TempDir dir;
    // The base folder is shared by the whole process, so it is put back for the tests that follow.
    // The path cache is dropped after both changes, or paths found under the previous folder could
    // still be used.
    const std::string saved = platform::BaseFolder();
    platform::SetBaseFolder(dir.path().string());
    platform::InvalidatePathCache();
    EXPECT_EQ(table.LoadDefinitions(nullptr), 4);
    platform::SetBaseFolder(saved);
    platform::InvalidatePathCache();
}

TEST(CompetitionDefinitionRecord, ReadsEveryFieldOfTheRecord) {
    // The small fields have different values, so a getter that reads its neighbour's bits returns
    // a wrong number instead of passing by chance.
    DefinitionFields fields{.id = 13,
                            .country = 36,
                            .firstLink = 14,
                            .secondLink = 64,
                            .rounds = 7,
                            .priority = 99,
                            .fileValue = 5,
                            .level = 2,
                            .promotion = 3,
                            .relegation = 4,
                            .directory = 300,
                            .name = 500,
                            .displayedStart = 0x80000000u | 1000u,
                            .displayedEnd = 0xFFFFFFFFu};
    CompetitionDefinition d;
    const CompetitionDefinitionRecord record = MakeDefinitionRecord(fields);
    ASSERT_EQ(d.LoadFromRecord(&record), 0);
    EXPECT_EQ(d.GetRef(), ObjectRef(13, 21));
    EXPECT_EQ(d.Country(), ObjectRef(36, 18));
    EXPECT_EQ(d.FirstLink(), ObjectRef(14, 21));
    EXPECT_EQ(d.SecondLink(), ObjectRef(64, 21));
    EXPECT_EQ(d.RoundCount(), 7);
    EXPECT_EQ(d.Priority(), 99);
    EXPECT_EQ(d.FileValue(), 5);
    EXPECT_EQ(d.LeagueLevel(), 2);
    EXPECT_EQ(d.PromotionPlaces(), 3);
    EXPECT_EQ(d.RelegationPlaces(), 4);
    EXPECT_EQ(d.DataDirectoryId(), 300);
    // The top bit of both displayed dates is not part of the value: 0x80000000 | 1000 reads as
    // 1000, and 0xFFFFFFFF as 0x7FFFFFFF.
    EXPECT_EQ(d.DisplayedSeasonStart(), 1000);
    EXPECT_EQ(d.DisplayedSeasonEnd(), 0x7FFFFFFF);
    EXPECT_TRUE(d.IsLeague());
    EXPECT_FALSE(d.IsEuropean());
    // The four name pairs: default, 2, 3, then 4 also for 6 and 7.
    const std::int32_t names[][2] = {{1, 500}, {2, 502}, {3, 504}, {4, 506}, {5, 500},
                                     {6, 506}, {7, 506}, {0, 500}, {9, 500}};
    // Each pair is a name id followed by its short name id, so language 3 gives 504 and 505.
    // Languages without a pair of their own, such as 0, 5 and 9, get the default 500 and 501.
    for (const auto& n : names) {
        EXPECT_EQ(d.NameIdForLanguage(n[0]), n[1]) << n[0];
        EXPECT_EQ(d.ShortNameIdForLanguage(n[0]), n[1] + 1) << n[0];
    }
    EXPECT_EQ(d.LoadFromRecord(nullptr), 4);
    // The record writes back the bytes it was read from.
    ByteWriter out;
    record.Write(out);
    ASSERT_EQ(out.size(), CompetitionDefinitionRecord::kSize);
    ByteReader in(out.data());
    CompetitionDefinitionRecord back;
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back.idWord, record.idWord);
    EXPECT_EQ(back.rulesWord, record.rulesWord);
    EXPECT_EQ(back.nameIds, record.nameIds);
}

// The main league flag does not follow the level: ids 19 and 20 have it with levels 5 and 0, while
// ids 5 and 21 lack it with levels 2 and 3. The league trophy model does follow the level, and
// levels 0 and 5 both give tr_div4. For cups the id decides: 40 is the domestic cup, 30 and 64 are
// trophies, and 32 is European.
TEST(CompetitionDefinitionRecord, IdClassesTypesAndTrophyModels) {
    struct Case {
        DefinitionFields fields;
        std::uint8_t type;
        bool european;
        std::int32_t statsKind;
        bool cup, trophy, mainLeague;
        const char* model;
    } cases[] = {
        {{.id = 1, .level = 1}, 21, false, 1, false, false, true, "tr_div1"},
        {{.id = 5, .level = 2}, 21, false, 1, false, false, false, "tr_div2"},
        {{.id = 21, .level = 3}, 21, false, 1, false, false, false, "tr_div3"},
        {{.id = 20, .level = 0}, 21, false, 1, false, false, true, "tr_div4"},
        {{.id = 19, .level = 5}, 21, false, 1, false, false, true, "tr_div4"},
        // Kind bits 3 are not a cup: only 2 is.
        {{.id = 40, .kindBits = 3}, 21, false, 2, false, false, false, "tr_div1"},
        {{.id = 40, .cup = true}, 38, false, 2, true, false, false, "tr_domc"},
        {{.id = 64, .cup = true}, 38, false, 3, false, true, false, "tr_domt"},
        {{.id = 30, .cup = true}, 38, false, 3, false, true, false, "tr_domt"},
        // The European ids take the flag, no country and cup-type links even
        // with country bits and a league kind.
        {{.id = 31, .country = 29, .firstLink = 3}, 21, true, 4, false, false, false, "tr_eurol"},
        {{.id = 32, .cup = true, .country = 29}, 38, true, 5, false, false, false, "tr_euroc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.id);
        CompetitionDefinition d;
        const CompetitionDefinitionRecord record = MakeDefinitionRecord(c.fields);
        ASSERT_EQ(d.LoadFromRecord(&record), 0);
        EXPECT_EQ(d.GetRef().type, c.type);
        EXPECT_EQ(d.IsEuropean(), c.european);
        EXPECT_EQ(d.GetStatsKind(), c.statsKind);
        EXPECT_EQ(d.IsDomesticCup(), c.cup);
        EXPECT_EQ(d.IsDomesticTrophy(), c.trophy);
        EXPECT_EQ(d.IsMainLeague(), c.mainLeague);
        EXPECT_STREQ(d.GetTrophyModelName(), c.model);
        if (c.european) {
            EXPECT_EQ(d.Country(), ObjectRef());
            EXPECT_EQ(d.FirstLink().type, 38);
        }
    }
}

TEST(CompetitionDefinition, RoundTypesOfCupRounds) {
    // Round count 2: both rounds lie in the last three (15, 16); count 7:
    // rounds 1-4 give 5-8, rounds 5-7 the last three.
    const std::int32_t cases[][3] = {{2, 1, 15}, {2, 2, 16}, {7, 1, 5}, {7, 4, 8}, {7, 5, 14},
                                     {7, 6, 15}, {7, 7, 16}, {0, 1, 0}, {3, 1, 14}};
    // Each row is round count, round and expected type. One of the last three rounds gives 16 -
    // (count - round), so round 5 of 7 gives 14. An earlier round gives round + 4, so round 4 of 7
    // gives 8. A count of 0 gives 0.
    for (const auto& c : cases) {
        CompetitionDefinition d;
        const CompetitionDefinitionRecord record =
            MakeDefinitionRecord({.id = 40, .cup = true, .rounds = static_cast<std::uint32_t>(c[0])});
        d.LoadFromRecord(&record);
        EXPECT_EQ(d.RoundTypeForRound(c[1]), c[2]) << c[0] << " rounds, round " << c[1];
    }
}

TEST(CompetitionDefinition, StagesProgressAndStart) {
    CompetitionDefinition d;
    EXPECT_STREQ(d.GetRoundName(0), "-");
    d.SetStage(17);
    EXPECT_EQ(d.Stage(), 17);
    EXPECT_EQ(d.LastStage(), 0);  // a pool is never the last stage
    d.SetStage(14);
    // Going back to stage 0 must not wipe the last stage, which is still 14 afterwards.
    d.SetStage(0);
    EXPECT_EQ(d.Stage(), 0);
    EXPECT_EQ(d.LastStage(), 14);
    // Season progress: unsigned differences, outside 0..1 gives 0.
    d.SetSeasonStart(1000);
    d.SetSeasonEnd(3000);
    // (1500 - 1000) / (3000 - 1000) is 0.25. Day 999 gives 999 - 1000, which wraps to 0xFFFFFFFF
    // and so lands far above 1, and day 3001 gives 2001 / 2000, just above 1. Both therefore read
    // as 0.
    EXPECT_FLOAT_EQ(d.SeasonProgressAt(1500), 0.25f);
    EXPECT_FLOAT_EQ(d.SeasonProgressAt(3000), 1.0f);
    EXPECT_FLOAT_EQ(d.SeasonProgressAt(999), 0.0f);  // before the start: a huge numerator
    EXPECT_FLOAT_EQ(d.SeasonProgressAt(3001), 0.0f);
    d.SetSeasonEnded(true);
    // The ended flag set just above must not survive into the new season. It is checked only after
    // DailyTick, so the test covers both calls together and does not say which of them clears it.
    d.OnStart(nullptr);
    EXPECT_TRUE(d.IsSeasonRunning());
    EXPECT_FALSE(d.IsTitleDecided());
    d.DailyTick();
    EXPECT_FALSE(d.IsSeasonEnded());
}

TEST(CompetitionDefinition, AwardListsByKindAndPeriod) {
    CompetitionDefinition d;
    // Absent lists give nothing, but clearing a known kind still answers 1.
    EXPECT_EQ(d.GetAwardEntry(4, 2, 0), nullptr);
    EXPECT_EQ(d.ClearAwards(4, 1), 1);
    d.CreateAwardLists();
    // A list exists only for certain pairs of kind and period. Kind 4 has 12 entries for period 1
    // and 25 for period 2, kind 8 has a list for period 2 but none for period 1, and kind 7 has
    // none. Indexes outside a list, -1 included, give null.
    const struct {
        std::int32_t kind, period, index;
        bool exists;
    } cases[] = {{4, 1, 0, true},   {4, 1, 11, true}, {4, 1, 12, false}, {4, 2, 24, true},
                 {4, 2, 25, false}, {5, 1, 3, true},  {6, 2, 0, true},   {8, 2, 24, true},
                 {8, 1, 0, false},  {7, 2, 0, false}, {4, 3, 0, false},  {4, 1, -1, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(d.GetAwardEntry(c.kind, c.period, c.index) != nullptr, c.exists)
            << c.kind << "/" << c.period << "/" << c.index;
    }
    // The answer tells whether the kind and period are known, not whether anything was removed: 8
    // with period 2 has nothing recorded yet and still gives 1.
    EXPECT_EQ(d.ClearAwards(7, 2), 0);
    EXPECT_EQ(d.ClearAwards(8, 2), 1);
    // Without a world there is no month and no person to look up: the
    // person and value are written; a full list ignores further awards.
    for (std::int32_t i = 0; i < 13; ++i) EXPECT_EQ(d.RecordAward(4, 1, ObjectRef(100 + i, 3), i), 1);
    // The list has 12 entries, so the awards for i = 0 to 11 fill it and the last entry holds
    // person 111. The thirteenth, person 112, is dropped although RecordAward still answered 1.
    EXPECT_EQ(d.GetAwardEntry(4, 1, 11)->person, ObjectRef(111, 3));
    EXPECT_EQ(d.GetAwardEntry(4, 1, 11)->value, 11);
    d.RecordAward(5, 1, ObjectRef(), 9);  // an empty person is not recorded
    EXPECT_EQ(d.GetAwardEntry(5, 1, 0)->person, ObjectRef());
    EXPECT_EQ(d.ClearAwards(4, 1), 1);
    EXPECT_EQ(d.GetAwardEntry(4, 1, 0)->person, ObjectRef());
}

TEST(CompetitionDefinitionTable, ClubClassByIndex) {
    // The reference type counts as well as the index: 943 is class 1 with type 15 but class 0 with
    // type 3. Index 0 is class 0 as well.
    const struct {
        ObjectRef club;
        std::int32_t cls;
    } cases[] = {{{1, 15}, 2}, {{297, 15}, 2}, {{943, 15}, 1}, {{2, 15}, 1},
                 {{4, 15}, 0}, {{943, 3}, 0},  {{0, 15}, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CompetitionDefinitionTable::ClubClass(c.club), c.cls) << c.club.index;
}

// The checksum (sums written out by hand from the rules): a definition
// without award lists covers only its own fields.
TEST(CompetitionDefinitionTable, ChecksumWithoutAndWithAwardLists) {
    CompetitionDefinition d;
    d.SetRef(ObjectRef(5, 21));
    d.SetActive(true);
    d.SetSeasonStart(100);
    d.SetSeasonEnd(200);
    // The sum is unsigned and wraps, so -1 adds 0xFFFFFFFF and cancels the 1 of the active flag.
    // What remains is (21 << 24) + 305.
    d.SetEndedCount(-1);
    // (21 << 24) + 5 + active 1 + ended -1 + 200 + 100
    EXPECT_EQ(d.Checksum(), (21u << 24) + 5u + 1u - 1u + 200u + 100u);
    // The new lists are empty and must add nothing, so the single entry filled next accounts for
    // the whole difference from the first sum.
    d.CreateAwardLists();
    *d.GetAwardEntry(4, 2, 3) = AwardEntry{ObjectRef(9, 3), 0xFFFF, 2, ObjectRef(4, 15), 7};
    // + person (3 << 24) + 9, first name -1 (signed), surname 2, club (15 << 24) + 4, value 7
    EXPECT_EQ(d.Checksum(), (21u << 24) + 5u + 300u + (3u << 24) + 9u - 1u + 2u + (15u << 24) + 4u + 7u);
}

// --- The day: 20 June and the daily tick ------------------------------------------

TEST(CompetitionDefinitionTable, YearlyUpdateRunsOn20JuneOnly) {
    CompetitionDefinitionTable table;
    ASSERT_EQ(table.LoadDefinitionsFromBytes(BuildDefinitionFile({{.id = 1}})), 0);
    CompetitionDefinition* d = table.Find(1);
    d->CreateAwardLists();
    // The days on either side of the 20th and the 20th of another month must do nothing. The last
    // date is one minute before midnight, so the time of day must not matter.
    const PackedDate days[] = {PackedDate::Make(2007, 6, 19), PackedDate::Make(2007, 6, 21),
                               PackedDate::Make(2007, 7, 20), PackedDate::Make(2007, 6, 20, 23, 59)};
    for (const PackedDate& day : days) {
        // Both entries are filled again for each date, so every pass starts from the same state
        // whatever the tick before it cleared.
        d->GetAwardEntry(4, 1, 0)->person = ObjectRef(1, 3);
        d->GetAwardEntry(8, 2, 0)->person = ObjectRef(2, 3);
        EXPECT_EQ(table.DailyTick(day), 0);
        const bool june20 = day.Day() == 20 && day.Month() == 6;
        EXPECT_EQ(d->GetAwardEntry(4, 1, 0)->person.IsNull(), june20) << day.Day() << "/" << day.Month();
        EXPECT_FALSE(d->GetAwardEntry(8, 2, 0)->person.IsNull());  // history lists stay
    }
}

// --- The new game's start ------------------------------------------------------

class DefinitionStartTest : public WorldFolderTest {
protected:
    // These are the text ids that the definitions name as their directory. They must match the
    // places where WriteWorld's three texts land in worldTexts, so a text added ahead of them, or
    // a change in their order, would point definitions at the wrong folder.
    static constexpr std::int16_t kFolderOne = 11, kFolderTwo = 12, kFolderEurope = 13;
    // Writes the whole world folder with the given definitions and leaves out the files named in
    // omit, whose paths are relative to the temporary folder. It can be called again in one test:
    // files left out by an earlier call are written again unless they are still in omit.
    void WriteWorld(const std::vector<DefinitionFields>& entries, const std::vector<std::string>& omit = {}) {
        SmallWorld small;
        small.worldTexts.push_back("WORLD\\ONE");
        small.worldTexts.push_back("WORLD\\TWO");
        small.worldTexts.push_back("WORLD\\EUROPE");
        small.definitions = BuildDefinitionFile(entries);
        small.WriteTo(dir_);
        // Clubs and players get the same file with no records in it, since the start only needs
        // these files to be present and readable.
        const Bytes empty = BuildWorldFile(std::vector<CountryFileRecord>{});
        for (const char* folder : {"ONE", "TWO", "EUROPE"}) {
            for (const char* file : {"CLUBS.BIN", "PLAYERS.BIN"}) {
                const std::string path = std::string("ASSETS/WORLD/") + folder + "/" + file;
                bool wanted = true;
                for (const std::string& o : omit) wanted = wanted && o != path;
                if (wanted) dir_.write(path, std::string(empty.begin(), empty.end()));
            }
        }
        // Skipping the write is not enough. The world's own CLUBS.BIN and PLAYERS.BIN are not
        // written by the loop above, and a folder file may be left from an earlier call. Removing
        // a path that does not exist is not an error here.
        for (const std::string& o : omit) std::filesystem::remove(dir_.path() / o);
        // Files have appeared and vanished, so lookups remembered from before can no longer be
        // relied on.
        platform::InvalidatePathCache();
    }
    // The order matters to the failure test, which needs definition 2 to come before 31 and 32.
    // The last two have country 0, so they take part without any country being active.
    const std::vector<DefinitionFields> kDefinitions{
        {.id = 1, .country = 3, .directory = kFolderOne},
        {.id = 2, .country = 7, .directory = kFolderTwo},
        {.id = 31, .country = 0, .directory = kFolderEurope},
        {.id = 32, .cup = true, .country = 0, .directory = kFolderEurope},
    };
};

TEST_F(DefinitionStartTest, ChosenCountriesAndTheEuropeanDefinitionsTakePart) {
    WriteWorld(kDefinitions);
    const struct {
        const char* name;
        std::vector<std::uint16_t> countries;
        std::vector<std::int32_t> active;
    } cases[] = {
        {"no_country", {}, {31, 32}},
        {"country_3", {3}, {1, 31, 32}},
        {"both", {3, 7}, {1, 2, 31, 32}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameWorld world;
        ASSERT_EQ(world.NewGame(PackedDate::Make(2006, 6, 25), 1, nullptr, nullptr, nullptr, nullptr, 0), 0);
        // The flags must be set after NewGame and before Init, because Init chooses the league
        // definitions by their country's active flag.
        for (std::uint16_t country : c.countries)
            world.Countries().GetItem(country)->flags |= Country::kFlagActive;
        ASSERT_EQ(world.Definitions().Init(nullptr), 0);
        std::vector<std::int32_t> active;
        for (std::int32_t id : {1, 2, 31, 32}) {
            const CompetitionDefinition* d = world.Definitions().Find(id);
            if (d->IsActive()) active.push_back(id);
            // Award lists are created only for the definitions that take part, so the two answers
            // must agree for all four ids.
            EXPECT_EQ(d->HasAwardLists(), d->IsActive()) << id;
        }
        EXPECT_EQ(active, c.active);
    }
}

TEST_F(DefinitionStartTest, AFailingFolderStopsTheStart) {
    // A fault in a definition's folder gives 4, and one in the world's own files gives 23. In the
    // second case definition 31 already has its award lists, so the definitions were set up before
    // the failure was met.
    const struct {
        const char* name;
        std::vector<std::string> omit;
        std::int32_t result;
        bool europeActive;
    } cases[] = {
        // Definition 2's folder has no clubs: 4, and 31 and 32 after it are not activated.
        {"missing_league_clubs", {"ASSETS/WORLD/TWO/CLUBS.BIN"}, 4, false},
        {"missing_league_players", {"ASSETS/WORLD/TWO/PLAYERS.BIN"}, 4, false},
        {"missing_world_clubs", {"ASSETS/WORLD/CLUBS.BIN"}, 23, true},
        {"missing_world_players", {"ASSETS/WORLD/PLAYERS.BIN"}, 23, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This also restores the file that the previous case left out, so that exactly one file is
        // missing each time.
        WriteWorld(kDefinitions, c.omit);
        GameWorld world;
        ASSERT_EQ(world.NewGame(PackedDate::Make(2006, 6, 25), 1, nullptr, nullptr, nullptr, nullptr, 0), 0);
        world.Countries().GetItem(3)->flags |= Country::kFlagActive;
        world.Countries().GetItem(7)->flags |= Country::kFlagActive;
        EXPECT_EQ(world.Definitions().Init(nullptr), c.result);
        EXPECT_EQ(world.Definitions().Find(31)->HasAwardLists(), c.europeActive);
        // The kick-start reports the failure.
        log().clear();
        WriteWorld(kDefinitions, c.omit);
        // A second world is needed because Init has already run on the first one and changed its
        // definitions.
        GameWorld again;
        ASSERT_EQ(again.NewGame(PackedDate::Make(2006, 6, 25), 1, nullptr, nullptr, nullptr, nullptr, 0), 0);
        again.Countries().GetItem(7)->flags |= Country::kFlagActive;
        again.Countries().GetItem(3)->flags |= Country::kFlagActive;
        // The failure is looked for in the log, which was cleared above so that a line from the
        // first Init cannot satisfy the check.
        again.KickstartCompetitions(0);
        EXPECT_TRUE(
            Logged({"PnP Initialise PNP Competitions", "Problem", "result " + std::to_string(c.result)}));
    }
}

// --- The "PNP_CS" chunk ------------------------------------------------------------

class PnpChunkTest : public DefinitionStartTest {
protected:
    void SetUp() override {
        DefinitionStartTest::SetUp();
        WriteWorld(kDefinitions);
        ASSERT_EQ(world_.NewGame(PackedDate::Make(2006, 6, 25), 1, nullptr, nullptr, nullptr, nullptr, 0), 0);
        // Only country 3 is active, so definitions 1, 31 and 32 take part and definition 2 stays
        // inactive. The save tests use 1 and 2 as their active and inactive examples.
        world_.Countries().GetItem(3)->flags |= Country::kFlagActive;
        ASSERT_EQ(world_.Definitions().Init(nullptr), 0);
        ASSERT_EQ(RegisterWorldSaveChunks(image_), 0);
    }
    std::int32_t Save() { return slot_.Save(image_); }
    std::int32_t Load() { return slot_.Load(image_); }
    GameWorld world_;
    SaveImage image_;
    // Base class members are constructed first, so dir_ already exists when the slot takes its
    // path.
    SaveSlot slot_{dir_.path()};
};

TEST_F(PnpChunkTest, SaveAndLoadRestoreSeasonStateAndAwards) {
    CompetitionDefinition* one = world_.Definitions().Find(1);
    one->SetStage(14);
    // Setting 14 and then 17 leaves the stage and the last stage with different values, so a
    // mix-up of the two in the saved record would show.
    one->SetStage(17);
    one->SetSeasonStart(1234);
    one->SetEndedCount(2);
    one->OnStart(nullptr);
    *one->GetAwardEntry(6, 2, 24) = AwardEntry{ObjectRef(8, 4), 3, 4, ObjectRef(2, 15), -5};
    const std::uint32_t sum = world_.Definitions().Checksum();
    ASSERT_EQ(Save(), 0);

    // The state is changed after the save, so the values checked at the end can only have come
    // from the load.
    one->SetStage(0);
    one->SetSeasonStart(0);
    one->GetAwardEntry(6, 2, 24)->value = 0;
    world_.Countries().GetItem(3)->flags &= ~Country::kFlagActive;
    // If these changes left the checksum as it was, the equality after the load would prove
    // nothing.
    ASSERT_NE(world_.Definitions().Checksum(), sum);
    // Each load in these tests runs with the busy word set to loading, and it goes back to idle
    // before the results are checked.
    world_.SetBusyWord(GameWorld::kBusyLoading);
    ASSERT_EQ(Load(), 0);
    world_.SetBusyWord(GameWorld::kBusyIdle);
    EXPECT_EQ(world_.Definitions().Checksum(), sum);
    // The pointer was taken before the load and is still used here, which relies on the load
    // filling the existing definitions in place.
    EXPECT_EQ(one->Stage(), 17);
    EXPECT_EQ(one->LastStage(), 14);
    EXPECT_EQ(one->SeasonStart(), 1234);
    EXPECT_TRUE(one->IsSeasonRunning());
    EXPECT_EQ(one->GetAwardEntry(6, 2, 24)->value, -5);
    EXPECT_EQ(one->GetAwardEntry(6, 2, 24)->club, ObjectRef(2, 15));
    // The active definition gives its country its active flag back.
    EXPECT_NE(world_.Countries().GetItem(3)->flags & Country::kFlagActive, 0u);
    // An inactive definition loads without award lists.
    EXPECT_FALSE(world_.Definitions().Find(2)->IsActive());
    EXPECT_EQ(world_.Definitions().Find(2)->GetAwardEntry(4, 2, 0), nullptr);
}

TEST_F(PnpChunkTest, ACountUnlikeTheDefinitionsHeldFailsWith4AndChangesNothing) {
    ASSERT_EQ(Save(), 0);
    // The same save read into a world whose file has one more definition.
    CompetitionDefinitionTable& table = world_.Definitions();
    // The save holds four definitions. The table is emptied and filled with five, so the two
    // counts differ.
    table.Clear();
    std::vector<DefinitionFields> more = kDefinitions;
    more.push_back({.id = 9, .country = 3});
    ASSERT_EQ(table.LoadDefinitionsFromBytes(BuildDefinitionFile(more)), 0);
    // 77 is not in the save, so it shows whether the load touched this definition.
    table.Find(1)->SetSeasonStart(77);
    const std::uint32_t before = table.Checksum();
    world_.SetBusyWord(GameWorld::kBusyLoading);
    EXPECT_EQ(Load(), 4);
    world_.SetBusyWord(GameWorld::kBusyIdle);
    // An unchanged checksum means the count is compared before any record is applied.
    EXPECT_EQ(table.Checksum(), before);
    EXPECT_EQ(table.Find(1)->SeasonStart(), 77);
}

TEST_F(PnpChunkTest, ABadRecordMarkerFailsWith19AfterTheRecordsBeforeIt) {
    CompetitionDefinitionTable& table = world_.Definitions();
    table.Find(1)->SetSeasonStart(500);
    table.Find(2)->SetSeasonStart(600);
    ASSERT_EQ(Save(), 0);
    // An offset of 0 means the chunk was not found. Each record takes 2612 bytes with its marker
    // in the last four, so the second marker starts 2612 + 2608 = 5220 bytes after this offset.
    const std::uint64_t records = SaveSlot::RecordOffset(image_, "PNP_CS");
    ASSERT_NE(records, 0u);
    // The second record's marker is damaged.
    slot_.Patch(records + 2612 + 2608, {0, 0, 0, 0});
    // A fatal failure inside a helper such as Patch only leaves that helper, so the test has to
    // stop itself here.
    ASSERT_FALSE(HasFatalFailure());

    // Both values differ from the saved 500 and 600, so each definition shows whether its record
    // was applied.
    table.Find(1)->SetSeasonStart(1);
    table.Find(2)->SetSeasonStart(2);
    world_.SetBusyWord(GameWorld::kBusyLoading);
    EXPECT_EQ(Load(), 19);
    world_.SetBusyWord(GameWorld::kBusyIdle);
    EXPECT_EQ(table.Find(1)->SeasonStart(), 500);  // read before the bad record
    // The marker comes last in the record, yet none of the start date before it was taken over, so
    // the marker is checked before the record is applied. The load stops there and does not undo
    // definition 1.
    EXPECT_EQ(table.Find(2)->SeasonStart(), 2);
}

}  // namespace
}  // namespace varnok::test
