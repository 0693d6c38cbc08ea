// The fixture schedules: cup pairings, the round robin, the five-club
// single round and the twelve-club league with its split, checked on the
// fixtures the fixture system holds afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "competitions/competition_definition_table.h"
#include "competitions/season_fixtures.h"
#include "tests/competitions/fixture_world.h"

namespace varnok::test {
namespace {

// One scheduled fixture: the 0-based match day it was given, home, away, leg.
struct Scheduled {
    std::int32_t day = 0;
    std::uint32_t home = 0;
    std::uint32_t away = 0;
    std::uint32_t leg = 0;
    bool operator==(const Scheduled&) const = default;
    bool operator<(const Scheduled& o) const {
        return std::tie(day, home, away, leg) < std::tie(o.day, o.home, o.away, o.leg);
    }
};

class FixtureScheduleTest : public FixtureWorld {
protected:
    void SetUp() override {
        FixtureWorld::SetUp();
        ASSERT_EQ(world_.Definitions().LoadDefinitionsFromBytes(BuildDefinitionFile({
                      {.id = 1, .priority = 20},
                      {.id = 6, .country = 82},
                      {.id = 40, .cup = true, .priority = 30},
                  })),
                  0);
    }

    // A competition of that kind with `days` match days on the Saturdays
    // from 5 January 2002, team_amount `clubs` and clubs 1..clubs in slots
    // 1..clubs of its table.
    template <typename Kind>
    Kind* Make(std::int32_t slot, ObjectRef definition, std::uint32_t roundType, std::uint32_t plays,
               std::int32_t days, std::int32_t clubs, std::uint32_t teamAmount = 0) {
        auto* c = static_cast<Kind*>(AddCompetition<Kind>(slot, definition, roundType, plays));
        c->SetRules1(Competition::TeamAmountField::Set(
            c->Rules1(), teamAmount ? teamAmount : static_cast<std::uint32_t>(clubs)));
        c->Table().Create("Comp Table", std::max(clubs, 1));
        for (std::int32_t i = 1; i <= clubs; ++i) c->Table().AddClub(ClubRef(static_cast<std::uint16_t>(i)));
        PackedDate date = PackedDate::Make(2002, 1, 5);
        for (std::int32_t d = 0; d < days; ++d) {
            matchDays_[SlotOf(date)] = d;
            Day(c, date);
            for (int k = 0; k < 7; ++k) date.NextDay();
        }
        return c;
    }

    std::vector<Scheduled> Schedule() {
        std::vector<Scheduled> out;
        for (FixtureSystem::DayNode* day = Fixtures().FirstDay(); day; day = day->next) {
            for (FixtureList::Node* node = day->item->First(); node; node = node->next) {
                const Fixture* f = node->item;
                out.push_back(
                    {matchDays_.at(f->GetDayEntry()->dayIndex), f->HomeId(), f->AwayId(), f->Leg()});
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    std::map<std::int32_t, std::int32_t> matchDays_;
};

// Every club plays at most once a day; each unordered pair meets `meetings`
// times; over `cycles` cycles each pair has had each club at home
// cycles / 2 times (exactly, for an even count).
void ExpectRoundRobin(const std::vector<Scheduled>& s, std::int32_t n, std::int32_t cycles) {
    std::map<std::int32_t, std::set<std::uint32_t>> playing;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::int32_t> homeAway;
    for (const Scheduled& f : s) {
        EXPECT_TRUE(playing[f.day].insert(f.home).second) << "day " << f.day << " club " << f.home;
        EXPECT_TRUE(playing[f.day].insert(f.away).second) << "day " << f.day << " club " << f.away;
        ++homeAway[{f.home, f.away}];
    }
    for (std::uint32_t a = 1; a <= static_cast<std::uint32_t>(n); ++a) {
        for (std::uint32_t b = a + 1; b <= static_cast<std::uint32_t>(n); ++b) {
            const std::int32_t ab = homeAway[std::make_pair(a, b)];
            const std::int32_t ba = homeAway[std::make_pair(b, a)];
            EXPECT_EQ(ab + ba, cycles) << a << " v " << b;
            if (cycles % 2 == 0) {
                EXPECT_EQ(ab, cycles / 2) << a << " v " << b;
            }
        }
    }
}

TEST_F(FixtureScheduleTest, FourClubsTwiceFollowTheCircleMethodLiterally) {
    auto* c = Make<LeagueCompetition>(1, ObjectRef(1, 21), 1, 2, 6, 4);
    EXPECT_EQ(c->GenerateFixtures(), 1);
    EXPECT_TRUE(c->FixturesMade());
    // Worked by hand from the circle method: rounds 0-2, then the second
    // cycle with home and away exchanged.
    std::vector<Scheduled> expected = {
        {0, 4, 1, 0}, {0, 3, 2, 0}, {1, 1, 3, 0}, {1, 4, 2, 0}, {2, 2, 1, 0}, {2, 4, 3, 0},
        {3, 1, 4, 1}, {3, 2, 3, 1}, {4, 3, 1, 1}, {4, 2, 4, 1}, {5, 1, 2, 1}, {5, 3, 4, 1},
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Schedule(), expected);
}

struct RoundRobinCase {
    const char* name;
    std::int32_t clubs;
    std::uint32_t cycles;
    std::int32_t days;
    std::size_t fixtures;
};

class RoundRobinTable : public FixtureScheduleTest, public ::testing::WithParamInterface<RoundRobinCase> {};

TEST_P(RoundRobinTable, EveryPairMeetsOnceACycleAndNoClubTwiceADay) {
    const RoundRobinCase& t = GetParam();
    auto* c = Make<LeagueCompetition>(1, ObjectRef(1, 21), 1, t.cycles, t.days, t.clubs);
    EXPECT_EQ(SeasonFixtureCount(*c), static_cast<std::int32_t>(t.fixtures));
    EXPECT_EQ(c->GenerateFixtures(), 1);
    const std::vector<Scheduled> s = Schedule();
    EXPECT_EQ(s.size(), t.fixtures);
    ExpectRoundRobin(s, t.clubs, static_cast<std::int32_t>(t.cycles));
    for (const Scheduled& f : s) EXPECT_EQ(f.leg, static_cast<std::uint32_t>(f.day / (t.days / t.cycles)));
}

INSTANTIATE_TEST_SUITE_P(Leagues, RoundRobinTable,
                         ::testing::Values(
                             // 2(n - 1) match days for a double round robin: 19 rounds of 10, twice.
                             RoundRobinCase{"twenty_twice_on_38_days", 20, 2, 38, 380},
                             // An odd league: 9 pairings a round, one club resting.
                             RoundRobinCase{"nineteen_once_on_19_days", 19, 1, 19, 171},
                             RoundRobinCase{"six_four_times_on_20_days", 6, 4, 20, 60},
                             RoundRobinCase{"two_twice_on_2_days", 2, 2, 2, 2}),
                         [](const ::testing::TestParamInfo<RoundRobinCase>& info) {
                             return info.param.name;
                         });

TEST_F(FixtureScheduleTest, InAnOddLeagueEachClubRestsOnce) {
    auto* c = Make<LeagueCompetition>(1, ObjectRef(1, 21), 1, 1, 19, 19);
    ASSERT_EQ(c->GenerateFixtures(), 1);
    std::map<std::uint32_t, std::int32_t> played;
    for (const Scheduled& f : Schedule()) {
        ++played[f.home];
        ++played[f.away];
    }
    for (std::uint32_t club = 1; club <= 19; ++club) EXPECT_EQ(played[club], 18) << club;
}

TEST_F(FixtureScheduleTest, FiveClubsOnceTakeTheFixedTable) {
    auto* c = Make<LeagueCompetition>(1, ObjectRef(1, 21), 1, 1, 5, 5);
    EXPECT_EQ(SeasonFixtureCount(*c), 10);
    EXPECT_EQ(c->GenerateFixtures(), 1);
    std::vector<Scheduled> expected = {
        {0, 1, 2, 0}, {0, 3, 4, 0}, {1, 1, 3, 0}, {1, 2, 5, 0}, {2, 1, 4, 0},
        {2, 3, 5, 0}, {3, 1, 5, 0}, {3, 2, 4, 0}, {4, 2, 3, 0}, {4, 4, 5, 0},
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Schedule(), expected);
    // Six match days: the fixed table does not apply and nothing is made.
    auto* other = static_cast<LeagueCompetition*>(Make<LeagueCompetition>(2, ObjectRef(1, 21), 1, 1, 6, 5));
    EXPECT_EQ(other->FiveClubSchedule(), 0);
    EXPECT_EQ(SeasonFixtureCount(*other), 0);
}

TEST_F(FixtureScheduleTest, TheSplitLeagueMeetsThreeTimesThenWithinItsHalves) {
    auto* c = Make<LeagueCompetition>(1, ObjectRef(6, 21), 1, 1, 38, 12);
    // Both phases: 33 days of 6 fixtures, then 5 days of 3 in each half.
    EXPECT_EQ(SeasonFixtureCount(*c), 228);
    ASSERT_EQ(c->GenerateFixtures(), 1);
    std::vector<Scheduled> first = Schedule();
    ASSERT_EQ(first.size(), 33u * 6u);
    EXPECT_EQ(first.back().day, 32);
    ExpectRoundRobin(first, 12, 3);

    // The table on the split day: club k has 100 - k points.
    for (std::uint32_t k = 1; k <= 12; ++k)
        c->Table().GetClubRow(ClubRef(static_cast<std::uint16_t>(k)))->SetPoints(100 - k);
    DayEntry split;
    EXPECT_EQ(c->OnSplitDay(split), 1);
    std::vector<Scheduled> second;
    for (const Scheduled& f : Schedule()) {
        if (f.day >= 33) {
            second.push_back(f);
        }
    }
    ASSERT_EQ(second.size(), 30u);
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::int32_t> meetings;
    for (const Scheduled& f : second) {
        EXPECT_EQ(f.home <= 6, f.away <= 6) << f.home << " v " << f.away;
        ++meetings[{std::min(f.home, f.away), std::max(f.home, f.away)}];
    }
    EXPECT_EQ(meetings.size(), 30u);
    // Round 0 of the top half: the second-numbered club is at home; of the
    // bottom half the first.
    EXPECT_NE(std::find(second.begin(), second.end(), Scheduled{33, 2, 1, 0}), second.end());
    EXPECT_NE(std::find(second.begin(), second.end(), Scheduled{33, 7, 8, 0}), second.end());
    EXPECT_EQ(c->Table().RowAt(1)->Group(), CompetitionTableRow::kGroupUpper);
}

TEST_F(FixtureScheduleTest, ASplitLeagueWithoutTwelveClubsGetsNothing) {
    auto* c = Make<LeagueCompetition>(1, ObjectRef(6, 21), 1, 1, 38, 11);
    EXPECT_EQ(c->GenerateFixtures(), 0);
    EXPECT_EQ(Fixtures().CountFixtures(), 0);
    EXPECT_FALSE(c->FixturesMade());
}

TEST_F(FixtureScheduleTest, ATwoLeggedCupRoundReversesItsPairs) {
    auto* c = Make<CupCompetition>(1, ObjectRef(40, 38), 14, 2, 2, 16);
    EXPECT_EQ(c->GenerateFixtures(), 1);
    const std::vector<Scheduled> s = Schedule();
    ASSERT_EQ(s.size(), 16u);
    std::set<std::pair<std::uint32_t, std::uint32_t>> firstLeg, secondLeg;
    std::set<std::uint32_t> seen;
    for (const Scheduled& f : s) {
        EXPECT_EQ(f.leg, static_cast<std::uint32_t>(f.day));
        (f.day == 0 ? firstLeg : secondLeg).insert({f.home, f.away});
        if (f.day == 0) {
            seen.insert(f.home);
            seen.insert(f.away);
        }
    }
    EXPECT_EQ(seen.size(), 16u);
    for (const auto& [home, away] : firstLeg)
        EXPECT_TRUE(secondLeg.count({away, home})) << home << " v " << away;
}

struct CupCase {
    const char* name;
    std::int32_t clubs;
    std::uint32_t teamAmount;
    std::uint32_t plays;
    std::int32_t result;
    std::size_t fixtures;
    // What the schedule makes once the table holds team_amount clubs.
    std::int32_t seasonCount;
};

class CupTable : public FixtureScheduleTest, public ::testing::WithParamInterface<CupCase> {};

TEST_P(CupTable, CupPairingsByClubCountAndLegs) {
    const CupCase& t = GetParam();
    auto* c = Make<CupCompetition>(1, ObjectRef(40, 38), 14, t.plays, 1, t.clubs, t.teamAmount);
    EXPECT_EQ(SeasonFixtureCount(*c), t.seasonCount);
    EXPECT_EQ(c->GenerateFixtures(), t.result);
    EXPECT_EQ(static_cast<std::size_t>(Fixtures().CountFixtures()), t.fixtures);
    EXPECT_EQ(c->FixturesMade(), t.result == 1);
}

INSTANTIATE_TEST_SUITE_P(Cups, CupTable,
                         ::testing::Values(CupCase{"eight_clubs_one_leg", 8, 8, 1, 1, 4, 4},
                                           // The fifth club has no opponent and gets no fixture.
                                           CupCase{"odd_club_goes_without", 5, 5, 1, 1, 2, 2},
                                           // An incomplete draw gets no fixtures.
                                           CupCase{"fewer_clubs_than_team_amount", 7, 8, 1, 0, 0, 4},
                                           // Played no times: nothing to divide the days by.
                                           CupCase{"play_amount_zero", 8, 8, 0, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<CupCase>& info) { return info.param.name; });

TEST_F(FixtureScheduleTest, LeaguesWithoutDaysClubsOrCyclesGetNothing) {
    auto* noDays = Make<LeagueCompetition>(1, ObjectRef(1, 21), 1, 2, 0, 4);
    EXPECT_EQ(noDays->GenerateFixtures(), 0);
    auto* noClubs = Make<LeagueCompetition>(2, ObjectRef(1, 21), 1, 2, 6, 0);
    EXPECT_EQ(noClubs->GenerateFixtures(), 0);
    auto* noCycles = Make<LeagueCompetition>(3, ObjectRef(1, 21), 1, 0, 6, 4);
    EXPECT_EQ(noCycles->GenerateFixtures(), 0);
    EXPECT_EQ(Fixtures().CountFixtures(), 0);
}

// Two leagues of 250 clubs twice round on 38 match days need 4,750
// fixtures each: the second passes the 7,499 fixture ids and is named.
TEST_F(FixtureScheduleTest, ASeasonOverTheFixtureTableNamesTheCompetitionThatPassesIt) {
    world_.Definitions().Find(1)->SetActive(true);
    Make<LeagueCompetition>(1, ObjectRef(1, 21), 1, 2, 38, 2, 250);
    std::string problem;
    EXPECT_TRUE(SeasonFixturesFit(world_.Competitions(), &problem));
    EXPECT_EQ(problem, "");
    Make<LeagueCompetition>(2, ObjectRef(1, 21), 1, 2, 38, 2, 250);
    EXPECT_FALSE(SeasonFixturesFit(world_.Competitions(), &problem));
    EXPECT_NE(problem.find("the season needs 9500 fixtures, more than the 7499 the fixture table holds: the "
                           "4750 of competition 2"),
              std::string::npos)
        << problem;
    // A competition whose definition does not take part makes none.
    world_.Definitions().Find(1)->SetActive(false);
    EXPECT_TRUE(SeasonFixturesFit(world_.Competitions(), &problem));
}

TEST_F(FixtureScheduleTest, APoolMakesNoFixturesAndClearsTheFlag) {
    auto* c = Make<PoolCompetition>(1, ObjectRef(), 17, 1, 4, 4);
    c->SetFixturesMade(true);
    EXPECT_EQ(c->GenerateFixtures(), 1);
    EXPECT_FALSE(c->FixturesMade());
    EXPECT_EQ(Fixtures().CountFixtures(), 0);
}

}  // namespace
}  // namespace varnok::test
