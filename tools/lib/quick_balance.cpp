/*
 * Plays complete home-and-away rounds within each league and sums what the two sides achieve,
 * first with the world's players and then with attributes levelled by position group.
 * MeasureQuickBalance lists the leagues once and restarts the random generator from the same seed
 * before each set. PlayRounds projects every pairing through Project and then plays it as a
 * separate fixture, adding both to one QuickBalanceFigures. The figures stay plain sums until
 * SetText divides them, results by matches and projection sums by projections. EqualiseSides
 * overwrites player attributes, so it has to run after the first set.
 */
#include "tools/lib/quick_balance.h"

#include <array>
#include <cstdio>
#include <map>
#include <vector>

#include "base/random.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/fixture.h"
#include "match/quick_constants.h"
#include "match/quick_figures.h"
#include "match/quick_match.h"
#include "match/quick_side.h"
#include "people/club.h"
#include "people/injury.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/playing_position.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

using E = QuickSheetEntry;
using B = QuickSideBlock;

constexpr std::int32_t kStoredAttributes = 28;

// One league's competition index and the club indexes that PlayRounds pairs with each other.
struct League {
    std::uint16_t competition = 0;
    std::vector<std::uint16_t> clubs;
};

// Every league that has a competition, with its clubs in table order.
std::vector<League> Leagues(GameWorld& world) {
    // Keyed by league index, so the leagues come out in a fixed order. That order decides which
    // fixture draws which random numbers, so it has to be the same for both sets.
    std::map<std::uint16_t, League> byLeague;
    for (std::int32_t i = 1; i < world.Clubs().SlotCount(); ++i) {
        const Club* club = world.Clubs().GetItem(i);
        const CompetitionDefinition* definition = club ? FindDefinition(club->m_league) : nullptr;
        // Clubs without a definition, outside a league or in a league with no competition are left
        // out, since a fixture needs a competition index.
        if (!definition || !definition->IsLeague() || !definition->GetCompetition()) continue;
        League& league = byLeague[club->m_league.index];
        league.competition = definition->GetCompetition()->GetRef().index;
        league.clubs.push_back(club->m_ref.index);
    }
    std::vector<League> leagues;
    for (auto& [index, league] : byLeague) leagues.push_back(league);
    return leagues;
}

// Overwrites each player's injury with a default one. PlayRounds calls this before every pairing,
// so injuries from earlier fixtures do not thin out later squads.
void HealEveryone(GameWorld& world) {
    world.Players().ForEach([](Player& p) {
        p.GetInjury() = Injury{};
        return 0;
    });
}

// One projection of the prepared fixture: the pitch balance, the totals and
// the defences the chances meet.
void Project(QuickMatch& quick, QuickBalanceFigures& f) {
    // Simulate first: the balance, side blocks and sheets read below are the working state this
    // call fills.
    quick.Projection().SimulateMinute();
    const QuickSide& b = quick.Working();
    ++f.projections;
    for (std::int32_t side = 0; side < 2; ++side) {
        for (std::int32_t third = 0; third < 3; ++third)
            f.control[side][third] += b.balance.Control(side, third);
        const B& block = side == 0 ? b.record.homeBlock : b.record.awayBlock;
        f.shots[side] += B::Shots::Get(block.word0);
        // A zero minute marks an unused goal slot, and penalties are left out because they do not
        // arise from open play.
        for (const B::Goal& goal : block.goals)
            f.openPlayGoals[side] += goal.minute != 0 && !goal.penalty ? 1 : 0;
        const QuickTeamSheet* sheet = b.GetSheet(side);
        float keeper = 0.0f;
        float defenders = 0.0f;
        std::int32_t count = 0;
        // A side without a sheet skips the loop and adds zeros, yet the projection still counts
        // towards the mean.
        for (std::int32_t i = 0; sheet && i < QuickTeamSheet::kStarters; ++i) {
            const QuickSheetEntry& entry = sheet->Starter(i);
            const Player* player = refs::ToPlayer(entry.PlayerRef());
            if (!player) continue;
            // The keeper supplies his own value and skips the rest, so his shots do not enter the
            // side's chances.
            if (entry.position == kGoalkeeperCode) {
                keeper = QuickKeeperValue(*player);
                continue;
            }
            // Shots on target less dead shots. Both are converted to double before subtracting, so
            // the difference cannot wrap as an unsigned one would.
            f.chances[side] += static_cast<double>(E::ShotsOnTarget::Get(entry.w2)) -
                               static_cast<double>(E::DeadShots::Get(entry.w3));
            if (PositionGroup(entry.position) == kGroupDefender) {
                defenders += QuickDefenderValue(*player);
                ++count;
            }
        }
        // A sheet without defenders gives 0 instead of a division by zero.
        const float average = count == 0 ? 0.0f : defenders / static_cast<float>(count);
        f.keeperValue[side] += keeper;
        f.defenderValue[side] += average;
        f.defenceRating[side] +=
            side == 0 ? quick::kHomeDefenceWeight * average + quick::kHomeKeeperWeight * keeper
                      : quick::kAwayDefenceWeight * average + quick::kAwayKeeperWeight * keeper;
    }
    // The share of play belongs to the pitch, not to a side, so it is added once per projection.
    for (std::int32_t third = 0; third < 3; ++third) f.share[third] += b.balance.Share(third);
}

// Each ordered pair of different clubs meets once per round: a league of 20 clubs gives 20 * 19 =
// 380 fixtures. Leagues, clubs and rounds are walked in a fixed order, which lets a seed repeat
// the same sequence.
QuickBalanceFigures PlayRounds(GameWorld& world, const std::vector<League>& leagues, std::int32_t rounds) {
    QuickBalanceFigures f;
    QuickMatch& quick = world.GetQuickMatch();
    for (std::int32_t round = 0; round < rounds; ++round) {
        for (const League& league : leagues) {
            for (std::uint16_t home : league.clubs) {
                for (std::uint16_t away : league.clubs) {
                    if (home == away) continue;
                    HealEveryone(world);
                    Fixture projected;
                    projected.SetCompetitionIndex(league.competition);
                    projected.SetHomeId(home);
                    projected.SetAwayId(away);
                    // A refused setup skips the projection but the fixture is still played, so
                    // `projections` and `matches` can differ and each needs its own divisor.
                    if (quick.Setup(projected) == QuickMatch::kSetupOk) Project(quick, f);
                    // A fresh fixture for the played match keeps it apart from the one handed to
                    // the projection.
                    Fixture fixture;
                    fixture.SetCompetitionIndex(league.competition);
                    fixture.SetHomeId(home);
                    fixture.SetAwayId(away);
                    // Any other result means no finished match to count, so neither goals nor
                    // outcome are added.
                    if (fixture.Play() != 1) continue;
                    const std::int32_t h = fixture.Goals(Fixture::kHome);
                    const std::int32_t a = fixture.Goals(Fixture::kAway);
                    ++f.matches;
                    f.goals[0] += h;
                    f.goals[1] += a;
                    f.homeWins += h > a ? 1 : 0;
                    f.draws += h == a ? 1 : 0;
                    f.awayWins += h < a ? 1 : 0;
                }
            }
        }
    }
    return f;
}

// Every player given the average stored attributes of the players of his
// own position group.
void EqualiseSides(GameWorld& world) {
    std::array<std::array<std::int64_t, kStoredAttributes>, kGroupGoalkeeper + 1> sums{};
    std::array<std::int64_t, kGroupGoalkeeper + 1> counts{};
    world.Players().ForEach([&](Player& p) {
        const auto group = static_cast<std::size_t>(p.GetPosition().Group());
        // A negative group becomes a huge size_t in the cast, so this one test rejects groups on
        // both sides of the array. Such players keep their attributes.
        if (group >= counts.size()) return 0;
        ++counts[group];
        for (std::int32_t k = 0; k < kStoredAttributes; ++k) {
            sums[group][static_cast<std::size_t>(k)] += p.GetStoredAttribute(k);
        }
        return 0;
    });
    // A second pass is needed because the averages are known only once every player has been
    // summed.
    world.Players().ForEach([&](Player& p) {
        const auto group = static_cast<std::size_t>(p.GetPosition().Group());
        if (group >= counts.size() || counts[group] == 0) return 0;
        for (std::int32_t k = 0; k < kStoredAttributes; ++k) {
            const std::int64_t sum = sums[group][static_cast<std::size_t>(k)];
            // Adding half the count rounds to the nearest whole number: a sum of 151 over 2
            // players gives (151 + 1) / 2 = 76, where plain division would give 75.
            p.SetStoredAttribute(k, static_cast<std::int32_t>((sum + counts[group] / 2) / counts[group]));
        }
        return 0;
    });
}

// Takes up to six doubles; those the format does not mention are ignored. Formats must use
// floating-point conversions only, and text beyond 159 characters is cut off.
std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0, double e = 0,
                   double g = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c, d, e, g);
    return text;
}

std::string SetText(const char* name, const QuickBalanceFigures& f) {
    // With nothing played or projected the divisor becomes 1, so the report shows zeros instead of
    // dividing by zero.
    const double m = f.matches > 0 ? static_cast<double>(f.matches) : 1.0;
    const double n = f.projections > 0 ? static_cast<double>(f.projections) : 1.0;
    // Share of the matches in percent: 171 home wins in 380 matches give 45.0.
    auto pct = [m](std::int64_t v) { return 100.0 * static_cast<double>(v) / m; };
    std::string out =
        std::string("quick balance, ") + name + ": " + std::to_string(f.matches) + " matches, " +
        Format("goals per match %.2f (home %.2f, away %.2f), ",
               static_cast<double>(f.goals[0] + f.goals[1]) / m, static_cast<double>(f.goals[0]) / m,
               static_cast<double>(f.goals[1]) / m) +
        Format("home %.1f%%, draws %.1f%%, away %.1f%%\n", pct(f.homeWins), pct(f.draws), pct(f.awayWins));
    out += "  first projections: control of the thirds home " +
           Format("%.2f/%.2f/%.2f, away %.2f/%.2f/%.2f", f.control[0][0] / n, f.control[0][1] / n,
                  f.control[0][2] / n, f.control[1][0] / n, f.control[1][1] / n, f.control[1][2] / n) +
           Format("; play in the thirds %.2f/%.2f/%.2f", f.share[0] / n, f.share[1] / n, f.share[2] / n) +
           Format("; shots home %.2f, away %.2f", f.shots[0] / n, f.shots[1] / n) +
           Format("; chances home %.2f, away %.2f", f.chances[0] / n, f.chances[1] / n) +
           Format("; open-play goals home %.3f, away %.3f", f.openPlayGoals[0] / n, f.openPlayGoals[1] / n) +
           Format("; keeper value home %.2f, away %.2f", f.keeperValue[0] / n, f.keeperValue[1] / n) +
           Format("; defender value home %.2f, away %.2f", f.defenderValue[0] / n, f.defenderValue[1] / n) +
           Format("; defence rating home %.2f, away %.2f\n", f.defenceRating[0] / n, f.defenceRating[1] / n);
    return out;
}

}  // namespace

QuickBalance MeasureQuickBalance(GameWorld& world, std::int32_t rounds, std::uint32_t seed) {
    const std::vector<League> leagues = Leagues(world);
    QuickBalance balance;
    SetGlobalRandomState(seed);
    balance.sample = PlayRounds(world, leagues, rounds);
    EqualiseSides(world);
    // Back to the same starting state, so the second set does not depend on how many random
    // numbers the first one drew.
    SetGlobalRandomState(seed);
    balance.equal = PlayRounds(world, leagues, rounds);
    return balance;
}

std::string QuickBalanceText(const QuickBalance& balance) {
    return SetText("sample sides", balance.sample) + SetText("equal sides", balance.equal);
}

}  // namespace varnok
