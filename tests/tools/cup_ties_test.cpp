// Two-legged cup ties on the sample world, run by the world runner: every
// second leg played is read from the world after its day. A tie level on
// aggregate that the competition's away-goals rule decides (rule 1 without
// extra time, rule 2) goes to the club with more away goals, with no
// shoot-out; and a club that lost a tie never plays on in that cup.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "competitions/competition.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "competitions/fixture_system.h"
#include "tests/support/sample_data.h"
#include "tools/lib/world_runner.h"
#include "world/game_world.h"

using namespace varnok;

namespace {

constexpr std::int32_t kSeasonDays = 365;

struct TieFindings {
    // Level ties the away-goals rule decided, and those that went wrong.
    std::int32_t decidedOnAwayGoals = 0;
    std::vector<std::string> wrong;
    // Clubs out of a cup: (definition, club) -> the minute of the lost tie.
    std::map<std::uint64_t, std::uint32_t> knockedOut;
    std::set<std::uint64_t> seen;
};

// A club in a cup (the fixture's definition) as one key.
std::uint64_t CupClub(const Fixture& f, ObjectRef club) {
    const ObjectRef cup = f.GetDefinitionRef();
    return (static_cast<std::uint64_t>(cup.index) << 32) | (static_cast<std::uint64_t>(cup.type) << 24) |
           (static_cast<std::uint64_t>(club.index) << 8) | club.type;
}

template <typename Fn>
void ForEachFixture(const GameWorld& world, Fn&& fn) {
    const FixtureSystem* fixtures = world.Competitions().GetFixtureSystem();
    for (const FixtureSystem::DayNode* day = fixtures->FirstDay(); day; day = day->next) {
        for (const FixtureList::Node* node = day->item->First(); node; node = node->next) fn(*node->item);
    }
}

std::string Name(const Fixture& f) {
    return "fixture " + std::to_string(f.Id()) + " at minute " + std::to_string(f.KickOffMinutes());
}

// Reads the day's world: each newly played second leg, and every fixture of
// a club already knocked out of that cup.
void ReadTies(const GameWorld& world, TieFindings& found) {
    ForEachFixture(world, [&](const Fixture& f) {
        const Competition* c = f.GetCompetition();
        if (!c) return;
        const auto out = [&](ObjectRef club) {
            auto lost = found.knockedOut.find(CupClub(f, club));
            if (lost != found.knockedOut.end() && f.KickOffMinutes() > lost->second &&
                f.KickOffMinutes() - lost->second < kSeasonDays * 1440u) {
                found.wrong.push_back(Name(f) + ": club " + std::to_string(club.index) +
                                      " plays on after losing its tie");
            }
        };
        out(f.HomeRef());
        out(f.AwayRef());
        if (!f.IsPlayed() || !f.IsMultiLegTie() || f.Leg() != 1) return;
        const std::uint64_t key = (static_cast<std::uint64_t>(f.KickOffMinutes()) << 16) | f.Id();
        if (!found.seen.insert(key).second) return;
        const Fixture* first = f.FindOtherLeg();
        if (!first) return;
        // The first leg of the same tie: the same two clubs, before it.
        if (first->Leg() != 0 || !first->HasClub(f.HomeRef()) || !first->HasClub(f.AwayRef()) ||
            first->KickOffMinutes() > f.KickOffMinutes()) {
            found.wrong.push_back(Name(f) + ": its first leg is " + Name(*first) + ", of another tie");
        }
        const ObjectRef winner = f.GetWinner();
        ASSERT_FALSE(winner.IsNull()) << Name(f);
        const ObjectRef loser = winner == f.HomeRef() ? f.AwayRef() : f.HomeRef();
        found.knockedOut[CupClub(f, loser)] = f.KickOffMinutes();

        // The home club's aggregate and away goals (his goals in the first leg).
        const std::int32_t homeAway = first->Goals(Fixture::kAway);
        const std::int32_t awayAway = f.Goals(Fixture::kAway);
        const std::int32_t homeTotal = f.Goals(Fixture::kHome) + homeAway;
        const std::int32_t awayTotal = awayAway + first->Goals(Fixture::kHome);
        const std::uint32_t rule = c->AwayGoals();
        const bool ruleDecides = rule == 2 || (rule == 1 && !f.Report().ExtraTimePlayed());
        if (homeTotal != awayTotal || !ruleDecides || homeAway == awayAway) return;
        ++found.decidedOnAwayGoals;
        const ObjectRef expected = homeAway > awayAway ? f.HomeRef() : f.AwayRef();
        if (winner != expected || f.Report().ShootoutPlayed()) {
            found.wrong.push_back(Name(f) + " of competition " + std::to_string(c->GetRef().index) +
                                  ": rule " + std::to_string(rule) + ", away goals " +
                                  std::to_string(homeAway) + "-" + std::to_string(awayAway) +
                                  (f.Report().ShootoutPlayed() ? ", a shoot-out" : "") + ", winner club " +
                                  std::to_string(winner.index));
        }
    });
}

TieFindings RunSeasons(const std::vector<std::uint32_t>& seeds) {
    TieFindings found;
    for (const std::uint32_t seed : seeds) {
        found.knockedOut.clear();
        found.seen.clear();
        WorldRunOptions options;
        options.dataDir = test::SampleDataFolder();
        options.seed = seed;
        options.days = kSeasonDays;
        options.afterDay = [&found](GameWorld& world, const WorldRequestServer&) {
            ReadTies(world, found);
            return std::string();
        };
        const WorldRunResult result = RunWorld(options);
        EXPECT_EQ(result.code, 0) << "seed " << seed << ": " << result.error;
    }
    return found;
}

// A tie of seed 30 is level on aggregate after ninety minutes; the club
// with more away goals goes through. (Seeds 1 to 12 were run, seed 2
// holding such a tie, until the transfer market read the players' contracts
// and the managers' ability, which moved every later draw: none of their
// ties is then level with unequal away goals. Seed 28 held it until the
// sample squads were made league-like.)
TEST(CupTiesTest, AwayGoalsDecideBeforeAShootoutAndLosersGoOut) {
    const TieFindings found = RunSeasons({21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32});
    EXPECT_GT(found.decidedOnAwayGoals, 0);
    EXPECT_TRUE(found.wrong.empty()) << found.wrong.front();
}

// A tie won on away goals leaves both clubs level on every key of the round's
// standings; the round's table must still hand on the winner. In seeds 48,
// 59 and 70 (3 of the 13 seasons of seeds 1-300 where it happened) the loser
// of such a tie took the upper place and was drawn into the next round,
// until the transfer market read the players' contracts and the managers'
// ability, which moved every later draw; seeds 40, 43, 49 and 57 then held
// ties won on away goals, and since the sample squads were made league-like
// seeds 42, 51, 53 and 58 hold them.
TEST(CupTiesTest, ATieWonOnAwayGoalsHandsOnItsWinner) {
    const TieFindings found = RunSeasons({42, 51, 53, 58});
    EXPECT_GT(found.decidedOnAwayGoals, 0);
    EXPECT_TRUE(found.wrong.empty()) << found.wrong.front();
}

}  // namespace
