/*
 * Books what a match adds to a player's own counters and to the clause counters of his contract.
 * Goals go to the contract found by FindClauseContract and then to his season totals. A rated
 * appearance touches the player alone; the contract's appearance clause has its own function. Both
 * ways of changing the domestic appearance count end in the same check for the more-than-14 flag.
 */
#include "match/match_credits.h"

#include "economy/contract_list.h"
#include "economy/player_contract.h"
#include "people/player.h"
#include "world/game_world.h"

namespace varnok {

namespace {

constexpr std::int32_t kAppearancesForFlag = 14;

// A stored domestic appearance count above 14 sets the more-than-14 flag;
// nothing here clears it.
void MarkOverFourteenAppearances(Player& player) {
    if (player.GetDomesticAppearances() > kAppearancesForFlag) player.SetOverFourteenAppearances(1);
}

}  // namespace

PlayerContract* FindClauseContract(GameWorld* world, const Player& player) {
    if (player.GetContractFlags() == 0 || !world) return nullptr;
    Contract* contract = world->Contracts().FindPlayerContract(player.GetRef());
    // The list answers the base type, so this test of the kind is what makes the downcast below
    // valid.
    if (!contract || contract->GetKind() != kPlayerContractKind) return nullptr;
    return static_cast<PlayerContract*>(contract);
}

void SetDomesticAppearances(Player& player, std::int32_t count) {
    player.SetDomesticAppearances(count);
    // The check reads the stored count back, so 130, which wraps to 2 in 7 bits, does not set the
    // flag.
    MarkOverFourteenAppearances(player);
}

void CreditRatedAppearance(Player& player, std::int32_t points, bool european) {
    if (european) {
        player.AddEuropeanAppearances(1);
        player.AddEuropeanRatingSum(points);
        return;
    }
    player.AddWeekRatingSum(points);
    player.AddWeekMatchCount(1);
    player.AddMonthDomesticRatingSum(points);
    player.AddSeasonDomesticRatingSum(points);
    // The month's rated-match count (5 bits) and the appearance count (7
    // bits) each wrap within their width.
    player.AddMonthDomesticMatches(1);
    player.AddDomesticAppearances(1);
    MarkOverFourteenAppearances(player);
}

void AddGoalClauseCount(PlayerContract& contract, std::int32_t n) {
    if (contract.GetFlags() & PlayerContract::kClause2Set) contract.AddClause2Count(n);
}

std::uint32_t AddAppearanceClauseCount(PlayerContract& contract, std::int32_t n) {
    if (!(contract.GetFlags() & PlayerContract::kClause1Set)) return 0;
    const std::uint32_t before = contract.GetCounterWord();
    contract.AddClause1Count(n);
    return before;
}

void CreditMatchGoals(GameWorld* world, Player& player, std::int32_t goals, bool european) {
    if (PlayerContract* contract = FindClauseContract(world, player)) {
        // The contract counts goals from both kinds of match; the European split applies to the
        // player's own totals.
        contract->AddGoals(goals);
        AddGoalClauseCount(*contract, goals);
    }
    if (european) {
        player.AddEuropeanGoals(goals);
    } else {
        player.AddDomesticGoals(goals);
    }
}

}  // namespace varnok
