// The fixture schedules of the competition kinds: the cup pairing, the
// league round robin (circle method), the fixed five-club single round and
// the twelve-club league that splits into halves for its last five rounds.
// Every fixture goes to the fixture system on the n-th match day of the
// competition's calendar; the fixture system places it on that day of the
// current season and moves clashing fixtures.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_system.h"
#include "competitions/fixture_system.h"
#include "competitions/season_fixtures.h"

namespace varnok {

namespace {

using Pair = std::pair<std::uint8_t, std::uint8_t>;

// The twelve-club table: 11 rounds of 6 pairs (1-based club numbers).
constexpr std::array<std::array<Pair, 6>, 11> kTwelveClubRounds = {{
    {{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}}},
    {{{1, 3}, {2, 4}, {5, 7}, {6, 8}, {9, 11}, {10, 12}}},
    {{{1, 4}, {2, 3}, {5, 8}, {6, 7}, {9, 12}, {10, 11}}},
    {{{1, 5}, {2, 6}, {3, 12}, {4, 11}, {7, 10}, {8, 9}}},
    {{{1, 6}, {2, 7}, {3, 11}, {4, 10}, {5, 9}, {8, 12}}},
    {{{1, 7}, {2, 8}, {3, 10}, {4, 9}, {5, 11}, {6, 12}}},
    {{{1, 8}, {2, 9}, {3, 7}, {4, 12}, {5, 10}, {6, 11}}},
    {{{1, 9}, {2, 12}, {3, 8}, {4, 5}, {6, 10}, {7, 11}}},
    {{{1, 10}, {2, 11}, {5, 12}, {4, 8}, {3, 6}, {7, 9}}},
    {{{1, 11}, {2, 5}, {8, 10}, {7, 12}, {3, 9}, {4, 6}}},
    {{{1, 12}, {2, 10}, {4, 7}, {3, 5}, {6, 9}, {8, 11}}},
}};

// One half after the split: 5 rounds of 3 pairs.
constexpr std::array<std::array<Pair, 3>, 5> kSixClubRounds = {{
    {{{1, 2}, {3, 4}, {5, 6}}},
    {{{1, 3}, {2, 5}, {4, 6}}},
    {{{1, 4}, {2, 6}, {3, 5}}},
    {{{1, 5}, {2, 4}, {3, 6}}},
    {{{1, 6}, {2, 3}, {4, 5}}},
}};

// Five clubs: five match days of two pairs, the first number at home.
constexpr std::array<std::array<Pair, 2>, 5> kFiveClubDays = {{
    {{{1, 2}, {3, 4}}},
    {{{1, 3}, {2, 5}}},
    {{{1, 4}, {3, 5}}},
    {{{1, 5}, {2, 4}}},
    {{{2, 3}, {4, 5}}},
}};

constexpr std::int32_t kSplitFirstPhaseDays = 33;
constexpr std::int32_t kTableRandomOrder = 7;

const CompetitionCalendar* Calendar() {
    const CompetitionSystem* system = CurrentCompetitionSystem();
    return system ? &system->Calendar() : nullptr;
}

std::int32_t CountMatchDays(const Competition& c, bool secondToo) {
    const CompetitionCalendar* calendar = Calendar();
    if (!calendar) return 0;
    return calendar->CountDays(c, nullptr, DayEntry::kMatch, secondToo ? DayEntry::kMatchSecond : 0);
}

// Hands one fixture to the fixture system on match day n; a missing day or
// fixture system makes nothing.
void AddOnMatchDay(Competition& c, std::int32_t n, ObjectRef home, ObjectRef away, std::uint32_t leg) {
    const CompetitionCalendar* calendar = Calendar();
    FixtureSystem* fixtures = CurrentFixtureSystem();
    if (!calendar || !fixtures) return;
    const DayEntry* day = calendar->NthMatchDay(c, n);
    if (!day) return;
    fixtures->AddFixture(ObjectRef(), day, &c, home, away, leg);
}

std::vector<ObjectRef> ClubList(const Competition& c) {
    RefList clubs;
    c.Table().ListClubs(clubs);
    return std::vector<ObjectRef>(clubs.begin(), clubs.end());
}

}  // namespace

std::int32_t CupCompetition::GenerateFixtures() {
    const std::int32_t days = CountMatchDays(*this, false);
    if (Table().RowCount() > 0) Table().Sort(kTableRandomOrder);
    const std::vector<ObjectRef> clubs = ClubList(*this);
    if (static_cast<std::int32_t>(clubs.size()) != static_cast<std::int32_t>(TeamAmount())) return 0;
    const std::int32_t legs = static_cast<std::int32_t>(PlayAmount());
    // A round played no times has no match days to share out.
    if (legs == 0) return 0;
    const std::int32_t perLeg = days / legs;
    const std::size_t count = clubs.size();
    for (std::int32_t leg = 0; leg < legs; ++leg) {
        for (std::int32_t day = leg * perLeg; day < (leg + 1) * perLeg; ++day) {
            // With an odd number of clubs the last one has no opponent and
            // gets no fixture.
            for (std::size_t k = 0; k + 1 < count; k += 2) {
                const bool evenLeg = leg % 2 == 0;
                const ObjectRef home = evenLeg ? clubs[k + 1] : clubs[k];
                const ObjectRef away = evenLeg ? clubs[k] : clubs[k + 1];
                AddOnMatchDay(*this, day, home, away, static_cast<std::uint32_t>(leg));
            }
        }
    }
    SetFixturesMade(true);
    return 1;
}

std::int32_t LeagueCompetition::GenerateFixtures() {
    const std::int32_t days = CountMatchDays(*this, true);
    if (days == 0) return 0;
    const std::vector<ObjectRef> clubs = ClubList(*this);
    const std::int32_t n = static_cast<std::int32_t>(clubs.size());
    if (n == 0) return 0;
    const CompetitionDefinition* definition = GetDefinition();
    if (definition && definition->Id() == kSplitDefinition) return SplitFirstPhase();
    const std::int32_t cycles = static_cast<std::int32_t>(PlayAmount());
    if (n == 5 && cycles == 1) return FiveClubSchedule();
    // No cycle, or fewer match days than cycles: nothing to play.
    if (cycles == 0 || days / cycles == 0) return 0;
    const std::int32_t perCycle = days / cycles;

    std::vector<std::int32_t> order(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    // The first cycle's pairings, repeated by the later cycles; it grows
    // with the league.
    std::vector<std::pair<ObjectRef, ObjectRef>> pairings;
    for (std::int32_t round = 0; round < perCycle; ++round) {
        for (std::int32_t k = 0; k < n / 2; ++k) {
            const ObjectRef a = clubs[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
            const ObjectRef b = clubs[static_cast<std::size_t>(order[static_cast<std::size_t>(n - 1 - k)])];
            const ObjectRef home = round % 2 == 0 ? b : a;
            const ObjectRef away = round % 2 == 0 ? a : b;
            AddOnMatchDay(*this, round, home, away, 0);
            pairings.emplace_back(home, away);
        }
        // Circle method: the first club stays and the last moves to the
        // second place. With an odd number of clubs every club turns, so
        // that each rests once (in the middle) and meets every other once;
        // a fixed first club would never rest and meet one club twice.
        const std::int32_t last = order.back();
        order.pop_back();
        order.insert(order.begin() + (n % 2 == 0 ? 1 : 0), last);
    }
    const std::size_t perDay = pairings.size() / static_cast<std::size_t>(perCycle);
    for (std::int32_t cycle = 1; cycle < cycles; ++cycle) {
        std::size_t next = 0;
        for (std::int32_t day = cycle * perCycle; day < cycle * perCycle + perCycle; ++day) {
            for (std::size_t i = 0; i < perDay && next < pairings.size(); ++i, ++next) {
                const auto& [home, away] = pairings[next];
                if (cycle % 2 == 1)
                    AddOnMatchDay(*this, day, away, home, static_cast<std::uint32_t>(cycle));
                else
                    AddOnMatchDay(*this, day, home, away, static_cast<std::uint32_t>(cycle));
            }
        }
    }
    SetFixturesMade(true);
    return 1;
}

std::int32_t LeagueCompetition::FiveClubSchedule() {
    const std::vector<ObjectRef> clubs = ClubList(*this);
    if (CountMatchDays(*this, true) != 5 || clubs.size() != 5) return 0;
    for (std::size_t d = 0; d < kFiveClubDays.size(); ++d) {
        for (const auto& [x, y] : kFiveClubDays[d]) {
            AddOnMatchDay(*this, static_cast<std::int32_t>(d), clubs[x - 1u], clubs[y - 1u], 0);
        }
    }
    SetFixturesMade(true);
    return 1;
}

std::int32_t LeagueCompetition::SplitFirstPhase() {
    Table().ClearGroups();
    Table().Sort(kTableRandomOrder);
    const std::vector<ObjectRef> clubs = ClubList(*this);
    if (clubs.size() != 12) return 0;
    for (const std::int32_t pass : {0, 11, 22}) {
        const bool secondAtHomeOnEven = pass != 11;
        for (std::size_t d = 0; d < kTwelveClubRounds.size(); ++d) {
            const bool even = d % 2 == 0;
            for (const auto& [x, y] : kTwelveClubRounds[d]) {
                const ObjectRef first = clubs[x - 1u];
                const ObjectRef second = clubs[y - 1u];
                const bool secondHome = even == secondAtHomeOnEven;
                AddOnMatchDay(*this, pass + static_cast<std::int32_t>(d), secondHome ? second : first,
                              secondHome ? first : second, 0);
            }
        }
    }
    SetFixturesMade(true);
    return 1;
}

std::int32_t LeagueCompetition::SplitSecondPhase() {
    Table().SplitIntoHalves();
    const std::vector<ObjectRef> clubs = ClubList(*this);
    if (clubs.size() != 12) return 0;
    for (const std::size_t half : {std::size_t{0}, std::size_t{6}}) {
        for (std::size_t d = 0; d < kSixClubRounds.size(); ++d) {
            const bool odd = d % 2 == 1;
            for (const auto& [x, y] : kSixClubRounds[d]) {
                const ObjectRef first = clubs[half + x - 1u];
                const ObjectRef second = clubs[half + y - 1u];
                // The top half has the first club at home on odd rounds, the
                // bottom half the second.
                const bool firstHome = half == 0 ? odd : !odd;
                AddOnMatchDay(*this, kSplitFirstPhaseDays + static_cast<std::int32_t>(d),
                              firstHome ? first : second, firstHome ? second : first, 0);
            }
        }
    }
    SetFixturesMade(true);
    return 1;
}

std::int32_t PoolCompetition::GenerateFixtures() {
    SetFixturesMade(false);
    return 1;
}

namespace {

std::int32_t CupFixtureCount(const CupCompetition& c) {
    const std::int32_t legs = static_cast<std::int32_t>(c.PlayAmount());
    if (legs == 0) return 0;
    const std::int32_t perLeg = CountMatchDays(c, false) / legs;
    return static_cast<std::int32_t>(c.TeamAmount()) / 2 * perLeg * legs;
}

std::int32_t LeagueFixtureCount(const LeagueCompetition& c) {
    const std::int32_t days = CountMatchDays(c, true);
    const std::int32_t n = static_cast<std::int32_t>(c.TeamAmount());
    if (days == 0 || n == 0) return 0;
    const CompetitionDefinition* definition = c.GetDefinition();
    if (definition && definition->Id() == LeagueCompetition::kSplitDefinition) {
        if (n != 12) return 0;
        return static_cast<std::int32_t>(3 * kTwelveClubRounds.size() * kTwelveClubRounds[0].size() +
                                         2 * kSixClubRounds.size() * kSixClubRounds[0].size());
    }
    const std::int32_t cycles = static_cast<std::int32_t>(c.PlayAmount());
    if (n == 5 && cycles == 1) {
        return days == 5 ? static_cast<std::int32_t>(kFiveClubDays.size() * kFiveClubDays[0].size()) : 0;
    }
    if (cycles == 0 || days / cycles == 0) return 0;
    return n / 2 * (days / cycles) * cycles;
}

}  // namespace

std::int32_t SeasonFixtureCount(const Competition& competition) {
    if (const auto* league = dynamic_cast<const LeagueCompetition*>(&competition))
        return LeagueFixtureCount(*league);
    if (const auto* cup = dynamic_cast<const CupCompetition*>(&competition)) return CupFixtureCount(*cup);
    return 0;
}

bool SeasonFixturesFit(const CompetitionSystem& system, std::string* problem) {
    // Fixture id 0 is no fixture's.
    constexpr std::int32_t kRoom = FixtureSystem::kIdCount - 1;
    std::int64_t total = 0;
    const Competition* passing = nullptr;
    std::int32_t passingCount = 0;
    for (std::int32_t i = 1; i < system.SlotCount(); ++i) {
        const Competition* competition = system.GetCompetition(i);
        if (!competition || !competition->IsActive()) continue;
        const std::int32_t count = SeasonFixtureCount(*competition);
        total += count;
        if (!passing && total > kRoom) {
            passing = competition;
            passingCount = count;
        }
    }
    if (!passing) return true;
    if (problem) {
        const char* name = passing->GetName();
        *problem = "the season needs " + std::to_string(total) + " fixtures, more than the " +
                   std::to_string(kRoom) + " the fixture table holds: the " + std::to_string(passingCount) +
                   " of competition " + std::to_string(passing->GetRef().index) + " (" +
                   (name && *name ? name : "no name") + ") pass the limit";
    }
    return false;
}

}  // namespace varnok
