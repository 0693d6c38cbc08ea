// The sample world's competition forms, run by the world runner: Division
// Two's play-offs (three one-match stages of round types 2, 3 and 4) send
// their final's winner up with the league's champion; in Castelvera's league
// of twelve each pair meets three times over 33 match days; and the
// Albrenn cup's quarter-finals, drawn onto a league match day, move to the
// cup's rescheduling day.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "competitions/competition.h"
#include "competitions/competition_calendar.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/competition_table_row.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "competitions/fixture_system.h"
#include "inbox/message_post_recorder.h"
#include "people/club.h"
#include "tests/support/sample_data.h"
#include "tools/lib/world_runner.h"
#include "world/club_table.h"
#include "world/game_world.h"

using namespace varnok;

namespace {

// Node ids of the sample's competition system file.
constexpr std::uint16_t kDivisionOne = 1;
constexpr std::uint16_t kDivisionTwo = 2;
constexpr std::uint16_t kCupQuarterFinals = 3;
constexpr std::uint16_t kPlayOffFirst = 91;
constexpr std::uint16_t kPlayOffSecond = 92;
constexpr std::uint16_t kPlayOffFinal = 93;
constexpr std::uint16_t kLandesliga = 8;
constexpr std::uint16_t kPremiereLigue = 73;
constexpr std::uint16_t kSeriePrima = 74;
constexpr std::uint16_t kCastelveraLeague = 94;
constexpr std::uint16_t kChampionsGroups[] = {41, 42};
constexpr std::uint16_t kShieldQuarterFinals = 45;
constexpr std::uint16_t kCastelveraCup = 71;
constexpr std::uint16_t kEuropeanRounds[] = {41, 42, 43, 44, 45, 46, 47};

bool IsDay(const GameWorld& world, std::int32_t day, std::int32_t month, std::int32_t year) {
    const PackedDate date = world.Clock().Date();
    return date.Day() == day && date.Month() == month && date.Year() == year;
}

std::vector<const Fixture*> FixturesOf(const GameWorld& world, std::uint16_t node) {
    std::vector<const Fixture*> out;
    const FixtureSystem* fixtures = world.Competitions().GetFixtureSystem();
    for (const FixtureSystem::DayNode* day = fixtures->FirstDay(); day; day = day->next) {
        for (const FixtureList::Node* f = day->item->First(); f; f = f->next) {
            if (!f->item->IsFriendly() && f->item->CompetitionIndex() == node) out.push_back(f->item);
        }
    }
    return out;
}

std::set<std::uint32_t> ClubsOf(const CompetitionTable& table) {
    std::set<std::uint32_t> clubs;
    for (std::int32_t slot = 1; slot < table.SlotCount(); ++slot) {
        if (const CompetitionTableRow* row = table.RowAt(slot)) clubs.insert(row->ClubId());
    }
    return clubs;
}

std::uint32_t ClubAt(const CompetitionTable& table, std::int32_t position) {
    const CompetitionTableRow* row = table.RowAt(position);
    return row ? row->ClubId() : 0;
}

std::string DateOf(const Fixture& f) {
    const PackedDate d = f.GetDateTime();
    return std::to_string(d.Day()) + "-" + std::to_string(d.Month()) + "-" + std::to_string(d.Year());
}

std::uint64_t Pair(std::uint32_t a, std::uint32_t b) {
    return (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
}

// What the first season showed, read on 15 June 2007 (the play-offs over,
// the yearly reset still to come) and on 25 July 2007 (the new season drawn).
struct SeasonFindings {
    std::vector<std::string> faults;
    std::int32_t movedTies = 0;
    // Division Two's final positions 1 to 5, and each play-off stage's clubs
    // and winner.
    std::uint32_t divisionTwo[6] = {};
    std::set<std::uint32_t> stageClubs[3];
    std::uint32_t stageWinner[3] = {};
    std::set<std::uint32_t> divisionOneNext, divisionTwoNext;
    bool sawEnd = false, sawNext = false;
};

void CheckCastelveraLeague(const GameWorld& world, SeasonFindings& out) {
    const Competition* league = world.Competitions().GetCompetition(kCastelveraLeague);
    if (!league) {
        out.faults.push_back("no Castelvera league");
        return;
    }
    // The final table: twelve clubs of 33 matches each, in one group.
    const CompetitionTable& table = league->LastYearTable();
    std::set<std::uint32_t> clubs;
    for (std::int32_t position = 1; position <= 12; ++position) {
        const CompetitionTableRow* row = table.RowAt(position);
        if (!row) {
            out.faults.push_back("Castelvera final table has no position " + std::to_string(position));
            return;
        }
        clubs.insert(row->ClubId());
        if (row->Won() + row->Drawn() + row->Lost() != 33)
            out.faults.push_back("club " + std::to_string(row->ClubId()) + " played " +
                                 std::to_string(row->Won() + row->Drawn() + row->Lost()));
    }
    // By match day: 33 days, every club once a day, each pair three times
    // with home and away changing from one meeting to the next.
    std::map<std::uint32_t, std::vector<const Fixture*>> byDay;
    for (const Fixture* f : FixturesOf(world, kCastelveraLeague)) byDay[f->KickOffMinutes()].push_back(f);
    if (byDay.size() != 33)
        out.faults.push_back("Castelvera league on " + std::to_string(byDay.size()) + " days");
    std::map<std::uint64_t, std::vector<std::uint32_t>> hosts;
    for (const auto& [minutes, fixtures] : byDay) {
        if (fixtures.size() != 6)
            out.faults.push_back(DateOf(*fixtures.front()) + ": " + std::to_string(fixtures.size()) +
                                 " matches");
        for (const Fixture* f : fixtures) hosts[Pair(f->HomeId(), f->AwayId())].push_back(f->HomeId());
    }
    for (const std::uint32_t a : clubs) {
        for (const std::uint32_t b : clubs) {
            if (a >= b) continue;
            const std::vector<std::uint32_t>& at = hosts[Pair(a, b)];
            if (at.size() != 3 || at[0] == at[1] || at[1] == at[2])
                out.faults.push_back("clubs " + std::to_string(a) + " and " + std::to_string(b) + " met " +
                                     std::to_string(at.size()) + " times, not at each ground in turn");
        }
    }
}

void CheckMovedTies(const GameWorld& world, SeasonFindings& out) {
    // Every tie asked for Saturday 16 September 2006, when all eight clubs
    // play their league; the cup gives way and plays on its rescheduling day,
    // Wednesday 20 September.
    std::set<std::uint32_t> leagueThatDay;
    for (const std::uint16_t node : {kDivisionOne, kDivisionTwo}) {
        for (const Fixture* f : FixturesOf(world, node)) {
            if (DateOf(*f) == "16-9-2006") leagueThatDay.insert({f->HomeId(), f->AwayId()});
        }
    }
    for (const Fixture* tie : FixturesOf(world, kCupQuarterFinals)) {
        const DayEntry* entry = tie->GetDayEntry();
        if (DateOf(*tie) != "20-9-2006" || !entry || entry->dayIndex != 267 || !tie->IsPlayed()) {
            out.faults.push_back("tie " + std::to_string(tie->Id()) + " on " + DateOf(*tie));
            continue;
        }
        if (leagueThatDay.count(tie->HomeId()) && leagueThatDay.count(tie->AwayId())) ++out.movedTies;
    }
}

void ReadPlayOffs(const GameWorld& world, SeasonFindings& out) {
    const CompetitionSystem& system = world.Competitions();
    for (std::int32_t p = 1; p <= 5; ++p)
        out.divisionTwo[p] = ClubAt(system.GetCompetition(kDivisionTwo)->LastYearTable(), p);
    const std::uint16_t stages[3] = {kPlayOffFirst, kPlayOffSecond, kPlayOffFinal};
    for (std::int32_t s = 0; s < 3; ++s) {
        const std::vector<const Fixture*> fixtures = FixturesOf(world, stages[s]);
        if (fixtures.size() != 1 || !fixtures[0]->IsPlayed()) {
            out.faults.push_back("play-off stage " + std::to_string(stages[s]) + " has " +
                                 std::to_string(fixtures.size()) + " fixtures");
            continue;
        }
        if (system.GetCompetition(stages[s])->RoundType() != static_cast<std::uint32_t>(s + 2))
            out.faults.push_back("play-off stage " + std::to_string(stages[s]) + " round type");
        out.stageClubs[s] = {fixtures[0]->HomeId(), fixtures[0]->AwayId()};
        out.stageWinner[s] = fixtures[0]->GetWinner().index;
    }
}

}  // namespace

TEST(CompetitionFormsWorldTest, PlayOffsCastelveraLeagueAndMovedTiesOverASeason) {
    SeasonFindings found;
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = 4;
    options.days = 395;
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) -> std::string {
        if (IsDay(world, 15, 6, 2007)) {
            found.sawEnd = true;
            CheckCastelveraLeague(world, found);
            CheckMovedTies(world, found);
            ReadPlayOffs(world, found);
        } else if (IsDay(world, 25, 7, 2007)) {
            found.sawNext = true;
            found.divisionOneNext = ClubsOf(world.Competitions().GetCompetition(kDivisionOne)->Table());
            found.divisionTwoNext = ClubsOf(world.Competitions().GetCompetition(kDivisionTwo)->Table());
        }
        return {};
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    ASSERT_TRUE(found.sawEnd && found.sawNext);
    EXPECT_TRUE(found.faults.empty())
        << found.faults.size() << " faults, the first: " << found.faults.front();
    EXPECT_EQ(found.movedTies, 4);

    // The ladder: fourth v fifth, its winner v third, that winner v second.
    const std::uint32_t* d2 = found.divisionTwo;
    EXPECT_EQ(found.stageClubs[0], (std::set<std::uint32_t>{d2[4], d2[5]}));
    EXPECT_EQ(found.stageClubs[1], (std::set<std::uint32_t>{d2[3], found.stageWinner[0]}));
    EXPECT_EQ(found.stageClubs[2], (std::set<std::uint32_t>{d2[2], found.stageWinner[1]}));
    // The champion and the final's winner go up; every play-off loser stays.
    EXPECT_TRUE(found.divisionOneNext.count(d2[1]));
    EXPECT_TRUE(found.divisionOneNext.count(found.stageWinner[2]));
    EXPECT_EQ(found.divisionOneNext.size(), 10u);
    EXPECT_EQ(found.divisionTwoNext.size(), 10u);
    for (std::int32_t s = 0; s < 3; ++s) {
        for (const std::uint32_t club : found.stageClubs[s]) {
            if (club == found.stageWinner[s]) continue;
            EXPECT_TRUE(found.divisionTwoNext.count(club)) << "loser " << club << " of stage " << s;
        }
    }
}

// Club 20's user, on seed 1, ends the first season second in Division Two and
// so enters the play-offs at their final (round type 4): message 718 reaches
// his club, once.
TEST(CompetitionFormsWorldTest, AUserClubDrawnIntoThePlayOffFinalGetsMessage718) {
    MessagePostRecorder posts;
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = 1;
    options.userClub = 20;
    options.days = 355;
    std::uint32_t second = 0;
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) -> std::string {
        if (IsDay(world, 15, 6, 2007))
            second = ClubAt(world.Competitions().GetCompetition(kDivisionTwo)->LastYearTable(), 2);
        return {};
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    ASSERT_EQ(second, 20u);
    EXPECT_EQ(posts.Count(718), 1);
    const RecordedPost* post = posts.Last(718);
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->subject.index, 20);
    EXPECT_EQ(post->subject.type, 13);
}

// On seed 2 Division Two stands on 25 August 2007, the cup's draw day,
// with a club of the Continental Shield among its top four (the
// tables are read on the day the quarter-finals are drawn). The link
// turns that club away from the cup's quarter-finals, and Division Two's
// next clubs fill its place: the quarter-finals hold eight, Division Two's
// four being the first four of its table that play no European competition,
// and their ties are made.
TEST(CompetitionFormsWorldTest, ShieldClubInDivisionTwoTopFourLeavesItsCupPlaceToTheNextClub) {
    std::set<std::uint32_t> european, quarterFinals, expected, fromDivisionTwo;
    bool drawn = false, fixturesMade = false;
    std::int32_t turnedAway = 0;
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = 2;
    options.days = 436;
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) -> std::string {
        const CompetitionSystem& system = world.Competitions();
        const Competition* cup = system.GetCompetition(kCupQuarterFinals);
        const PackedDate date = world.Clock().Date();
        if (drawn || date.Year() != 2007 || date.Month() < 7 || cup->Table().RowCount() == 0) return {};
        for (const std::uint16_t node : kEuropeanRounds) {
            const std::set<std::uint32_t> clubs = ClubsOf(system.GetCompetition(node)->Table());
            european.insert(clubs.begin(), clubs.end());
        }
        quarterFinals = ClubsOf(cup->Table());
        fixturesMade = cup->FixturesMade();
        const CompetitionTable& divisionTwo = system.GetCompetition(kDivisionTwo)->Table();
        const std::set<std::uint32_t> secondLevel = ClubsOf(divisionTwo);
        std::set_intersection(quarterFinals.begin(), quarterFinals.end(), secondLevel.begin(),
                              secondLevel.end(), std::inserter(fromDivisionTwo, fromDivisionTwo.end()));
        for (std::int32_t position = 1; position <= 10 && expected.size() < 4; ++position) {
            const std::uint32_t club = ClubAt(divisionTwo, position);
            if (!european.count(club)) {
                expected.insert(club);
            } else if (position <= 4) {
                ++turnedAway;
            }
        }
        drawn = true;
        return {};
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    ASSERT_TRUE(drawn);
    ASSERT_GT(turnedAway, 0) << "no top-four club of Division Two is in Europe on this seed any more";
    EXPECT_EQ(quarterFinals.size(), 8u);
    EXPECT_TRUE(fixturesMade);
    EXPECT_EQ(fromDivisionTwo, expected);
}

// The continental cups of the second season draw from the first season's
// final tables: the Champions Cup's groups the champions and runners-up of
// Division One, the Landesliga, the Premiere Ligue and the Serie Prima; the
// Shield the third and fourth of Division One, the third of the other
// three, Division Two's first two (Norvale's clubs) and Castelvera's
// champion. Clubs of every main country go to Europe, each from its
// league's places.
TEST(CompetitionFormsWorldTest, TheContinentalCupsTakeEveryMainCountrysClubsFromItsPlaces) {
    using Place = std::pair<std::uint16_t, std::int32_t>;  // league node, last season's place
    std::set<Place> champions, shield;
    std::set<std::uint16_t> countries;
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = 777;
    options.days = 470;
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) -> std::string {
        if (!IsDay(world, 1, 10, 2007)) return {};
        const CompetitionSystem& system = world.Competitions();
        const auto placesOf = [&](std::uint16_t node, std::set<Place>& out) {
            const CompetitionTable& table = system.GetCompetition(node)->Table();
            for (std::int32_t row = 1; row <= table.RowCount(); ++row) {
                const ObjectRef club = table.GetClubAt(row);
                for (const std::uint16_t league : {kDivisionOne, kDivisionTwo, kLandesliga, kPremiereLigue,
                                                   kSeriePrima, kCastelveraLeague}) {
                    const std::int32_t place =
                        system.GetCompetition(league)->LastYearTable().GetClubRowIndex(club);
                    if (place > 0) out.insert({league, place});
                }
                if (const Club* found = world.Clubs().GetItem(club.index))
                    countries.insert(found->m_country.index);
            }
        };
        for (const std::uint16_t group : kChampionsGroups) placesOf(group, champions);
        placesOf(kShieldQuarterFinals, shield);
        return {};
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    EXPECT_EQ(champions, (std::set<Place>{{kDivisionOne, 1},
                                          {kDivisionOne, 2},
                                          {kLandesliga, 1},
                                          {kLandesliga, 2},
                                          {kPremiereLigue, 1},
                                          {kPremiereLigue, 2},
                                          {kSeriePrima, 1},
                                          {kSeriePrima, 2}}));
    EXPECT_EQ(shield, (std::set<Place>{{kDivisionOne, 3},
                                       {kDivisionOne, 4},
                                       {kLandesliga, 3},
                                       {kPremiereLigue, 3},
                                       {kSeriePrima, 3},
                                       {kDivisionTwo, 1},
                                       {kDivisionTwo, 2},
                                       {kCastelveraLeague, 1}}));
    EXPECT_EQ(countries, (std::set<std::uint16_t>{29, 34, 36, 45, 76, 82}));
}

// Castelvera's cup, linked to its league, draws its semi-finals from the
// league's table on the draw day as the other national cups draw from
// theirs: from the second season on (the first plays its first-year clubs)
// the league's top four then, whichever of its twelve clubs they are; its
// four first-year clubs drew themselves again every season.
TEST(CompetitionFormsWorldTest, CastelveraCupDrawsTheLeaguesTopFourNotAFixedFour) {
    std::set<std::uint32_t> cupClubs, topFour;
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = 4;
    options.days = 580;
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) -> std::string {
        const CompetitionSystem& system = world.Competitions();
        const CompetitionTable& cup = system.GetCompetition(kCastelveraCup)->Table();
        const PackedDate date = world.Clock().Date();
        const bool secondSeason = date.Year() > 2007 || (date.Year() == 2007 && date.Month() > 6);
        if (!secondSeason || !cupClubs.empty() || cup.RowCount() == 0) return {};
        cupClubs = ClubsOf(cup);
        const CompetitionTable& league = system.GetCompetition(kCastelveraLeague)->Table();
        for (std::int32_t position = 1; position <= 4; ++position) topFour.insert(ClubAt(league, position));
        return {};
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    EXPECT_EQ(cupClubs.size(), 4u);
    EXPECT_EQ(cupClubs, topFour);
    EXPECT_NE(cupClubs, (std::set<std::uint32_t>{21, 22, 23, 24}));
}
