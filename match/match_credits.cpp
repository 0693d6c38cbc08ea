#include "match/match_credits.h"

#include "economy/player_contract.h"
#include "people/player.h"

namespace varnok {

namespace {
constexpr std::int32_t kAppearancesForFlag = 14;
}  // namespace

void SetDomesticAppearances(Player& player, std::int32_t count) {
    player.SetDomesticAppearances(count);
    if (player.GetDomesticAppearances() > kAppearancesForFlag) player.SetOverFourteenAppearances(1);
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

}  // namespace varnok
