// bench-world --largest, run as the benchmark build runs it: the sample's
// sources grown to what the game's tables hold, turned into game files by
// sample-data and formation-data, then a new game on them.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "base/dyn_array.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/match_report.h"
#include "people/player_database.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/tool_run.h"
#include "tools/lib/world_runner.h"
#include "world/club_table.h"
#include "world/game_world.h"

namespace varnok::test {
namespace {

// Makes the world of `args` (bench-world's options after --largest) at
// `players` a club in dir/world; the tools' failure text, or empty.
std::string MakeLargestWorld(const TempDir& dir, const std::string& args, int players) {
    const std::string perClub = " --players-per-club " + std::to_string(players);
    const ToolRun grown =
        RunTool(dir, "bench-world", "--largest" + perClub + " " + args + " '" + SourceDataFolder() + "' src");
    if (grown.exitCode != 0) return "bench-world: " + grown.err;
    const ToolRun built = RunTool(dir, "sample-data", perClub + " src world");
    if (built.exitCode != 0) return "sample-data: " + built.err;
    const ToolRun formations = RunTool(dir, "formation-data", "world");
    if (formations.exitCode != 0) return "formation-data: " + formations.err;
    return "";
}

// League ids 1..21: bench-world adds a league at each id the sample leaves
// free, but the split league's (6).
constexpr std::int32_t kLastLeague = 21;
constexpr std::int32_t kSampleLeagues[] = {1, 3, 10, 13, 16, 19};

bool IsSampleLeague(std::int32_t id) {
    return std::find(std::begin(kSampleLeagues), std::end(kSampleLeagues), id) != std::end(kSampleLeagues);
}

struct LargestFigures {
    std::int32_t clubs = 0;
    std::int32_t databasePlayers = 0;
    std::int32_t clubsWithoutManager = 0;
    std::int32_t runningLeagues = 0;
    // Played fixtures of the new leagues, and their sides that named fewer
    // than sixteen players (an eleven and five substitutes).
    std::int32_t newLeagueFixtures = 0;
    std::int32_t sidesShort = 0;
};

LargestFigures Measure(GameWorld& world) {
    LargestFigures figures;
    figures.clubs = world.Clubs().UsedCount();
    figures.databasePlayers = world.Players().UsedCount() - world.Players().GeneratedCount();
    world.Clubs().ForEach([&](Club& club) {
        const ClubRoster* roster = club.GetRoster();
        if (!roster || roster->GetManager().IsNull()) ++figures.clubsWithoutManager;
        return 0;
    });
    for (std::int32_t id = 1; id <= kLastLeague; ++id) {
        const CompetitionDefinition* definition = world.Definitions().Find(id);
        if (!definition || !definition->IsActive() || definition->MainCompetition().IsNull()) continue;
        ++figures.runningLeagues;
        if (IsSampleLeague(id)) continue;
        RefList played;
        FixtureFilter filter;
        filter.out = &played;
        filter.competition = definition->GetRef();
        filter.playedOnly = 1;
        world.Competitions().GetFixtureSystem()->ListFixtures(filter);
        for (const ObjectRef& ref : played) {
            const Fixture* fixture = world.Competitions().GetFixtureSystem()->GetFixture(ref);
            if (!fixture) continue;
            ++figures.newLeagueFixtures;
            for (std::int32_t side = 0; side < 2; ++side) {
                std::int32_t lines = 0;
                for (std::int32_t line = 0; line < MatchReport::kLinesPerSide; ++line)
                    lines += fixture->Report().GetLinePlayer(side, line).IsNull() ? 0 : 1;
                if (lines < MatchReport::kLinesPerSide) ++figures.sidesShort;
            }
        }
    }
    return figures;
}

// 14,226 database players at 18 a club hold 790 clubs: the sample's 68 and
// 722 in the fourteen league ids the sample leaves free. Every club has a
// manager; on the new leagues' first match day (Saturday 19 August, day 56)
// every one of their 361 pairs plays, each side with its eleven and five
// substitutes, and the team sheets' top-ups to sixteen fit players never
// fill the 999 generated players' slots. (At 14 a club those slots are full
// at the new game and 620 of the 948 sides play short of sixteen.)
TEST(BenchWorldLargest, FillsThePlayerTableWithEveryLeagueClubAbleToFieldASide) {
    TempDir dir;
    ASSERT_EQ(MakeLargestWorld(dir, "", 18), "");
    WorldRunOptions options;
    options.dataDir = (dir.path() / "world").string();
    options.seed = 777;
    options.days = 56;
    LargestFigures figures;
    std::int32_t mostGenerated = 0;
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) {
        mostGenerated = std::max(mostGenerated, world.Players().GeneratedCount());
        figures = Measure(world);
        return std::string();
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    EXPECT_EQ(figures.clubs, 790);
    EXPECT_EQ(figures.databasePlayers, 790 * 18);
    EXPECT_EQ(figures.clubsWithoutManager, 0);
    EXPECT_EQ(figures.runningLeagues, 20);
    EXPECT_EQ(figures.newLeagueFixtures, 361);
    EXPECT_EQ(figures.sidesShort, 0);
    EXPECT_LT(mostGenerated, PlayerDatabase::kMaxGenerated);
}

// At 16 a club and 18 match days the new leagues' 410 pairs want 7,380
// fixtures besides the sample's 755: the new game says so and is refused.
TEST(BenchWorldLargest, AWorldOverTheFixtureTableIsRefusedByTheNewGame) {
    TempDir dir;
    ASSERT_EQ(MakeLargestWorld(dir, "--match-days 18", 16), "");
    WorldRunOptions options;
    options.dataDir = (dir.path() / "world").string();
    options.seed = 777;
    const WorldRunResult result = RunWorld(options);
    EXPECT_NE(result.code, 0);
    EXPECT_NE(result.error.find("the season needs 8135 fixtures, more than the 7499 the fixture table holds"),
              std::string::npos)
        << result.error;
    EXPECT_NE(result.error.find("(Benchmark League "), std::string::npos) << result.error;
}

struct RefusedOptions {
    const char* name;
    std::string args;
    std::string error;
};

class BenchWorldRefuses : public ::testing::TestWithParam<RefusedOptions> {};

TEST_P(BenchWorldRefuses, SizesTheTablesCannotTake) {
    TempDir dir;
    const ToolRun run =
        RunTool(dir, "bench-world", "--largest " + GetParam().args + " '" + SourceDataFolder() + "' src");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(GetParam().error), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Options, BenchWorldRefuses,
    ::testing::Values(RefusedOptions{"more_match_days_than_the_calendar", "--match-days 19",
                                     "match days must lie in 2..18"},
                      RefusedOptions{"fewer_players_than_an_eleven", "--players-per-club 10",
                                     "players per club must lie in 11..14226"},
                      // 14,226 / 1,000 gives 14 clubs, fewer than the sample's own.
                      RefusedOptions{"no_clubs_left_for_the_leagues", "--players-per-club 1000",
                                     "the tables leave 0 clubs for 14 leagues"}),
    [](const ::testing::TestParamInfo<RefusedOptions>& info) { return info.param.name; });

}  // namespace
}  // namespace varnok::test
