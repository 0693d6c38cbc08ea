// The squad list's game side: exchanging two players of the user's squad
// in his current tactic (and, during a live match of his club, under the
// match's substitution rules), the tag restrictions, and the faded rows of
// the live player list.
#include <cstdint>
#include <utility>

#include "frontend/front_end.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "ui/elements/sheet_hooks.h"
#include "world/user_table.h"

namespace varnok::frontend {

namespace {

// Three substitutions are all a side may make.
constexpr std::int32_t kSubstitutionLimit = 3;
constexpr std::int32_t kFirstBenchRow = 11;

// The user's side of a live match of his club, or null.
MatchSide* UserSide() {
    LiveMatch* match = CurrentLiveMatch();
    return match ? match->GetUserSide() : nullptr;
}

bool MatchUnderWay() {
    const LiveMatch* match = CurrentLiveMatch();
    return match && match->CurrentPlayState() >= 2;
}

// Already substituted: the player went off (or came on) in this match.
bool Substituted(MatchSide& side, ObjectRef player) {
    if (side.IsSubstituteUsed(player)) return true;
    const MatchPlayer* p = side.FindPlayer(player);
    return p && p->FindSubstitution(nullptr, nullptr) == 1;
}

bool SentOff(MatchSide& side, ObjectRef player) {
    const MatchPlayer* p = side.FindPlayer(player);
    return p && p->IsSentOff() != 0;
}

enum class Role { kNone, kStarter, kBench };

Role RoleOf(const Tactic& tactic, ObjectRef player) {
    if (tactic.FindStarter(player) >= 0) return Role::kStarter;
    if (tactic.FindSubstitute(player) >= 0) return Role::kBench;
    return Role::kNone;
}

bool Exchange(ObjectRef lo, ObjectRef hi, std::int32_t loRow, std::int32_t /*hiRow*/) {
    UserManager* user = CurrentUserManager();
    Tactic* tactic = user ? user->PreferredTactic() : nullptr;
    if (!tactic) return true;  // no tactic to follow: only the rows change
    const Role a = RoleOf(*tactic, lo);
    const Role b = RoleOf(*tactic, hi);
    MatchSide* side = UserSide();
    if (side) {
        if (Substituted(*side, lo) || Substituted(*side, hi)) return false;
        const bool bench = a == Role::kBench || b == Role::kBench;
        if (bench && (SentOff(*side, lo) || SentOff(*side, hi))) return false;
        if (bench && side->CountSubstitutions() >= kSubstitutionLimit) return false;
        if (loRow == 0 && SentOff(*side, hi)) return false;
    }
    // The entries the searches found, whatever rows the players stand on.
    const std::int32_t loStarter = tactic->FindStarter(lo);
    const std::int32_t hiStarter = tactic->FindStarter(hi);
    const std::int32_t loBench = tactic->FindSubstitute(lo);
    const std::int32_t hiBench = tactic->FindSubstitute(hi);
    auto& slots = tactic->slots;
    auto& subs = tactic->substitutes;
    if (a == Role::kStarter && b == Role::kStarter) {
        std::swap(slots[static_cast<std::size_t>(loStarter)].player,
                  slots[static_cast<std::size_t>(hiStarter)].player);
    } else if (a == Role::kStarter && b == Role::kBench) {
        slots[static_cast<std::size_t>(loStarter)].player = hi;
        subs[static_cast<std::size_t>(hiBench)] = lo;
        if (side && MatchUnderWay()) side->Substitute(loStarter, hiBench, true);
    } else if (a == Role::kStarter) {
        slots[static_cast<std::size_t>(loStarter)].player = hi;
    } else if (a == Role::kBench && b == Role::kBench) {
        std::swap(subs[static_cast<std::size_t>(loBench)], subs[static_cast<std::size_t>(hiBench)]);
    } else if (a == Role::kBench && b == Role::kNone) {
        subs[static_cast<std::size_t>(loBench)] = hi;
    }
    return true;
}

bool CanTag(ObjectRef player, std::int32_t row) {
    MatchSide* side = UserSide();
    if (!side) return true;
    if (side->CountSubstitutions() > 2 && row >= kFirstBenchRow) return false;
    return !Substituted(*side, player);
}

bool Faded(ObjectRef player, std::int32_t row) {
    MatchSide* side = UserSide();
    if (!side || !MatchUnderWay()) return false;
    if (side->FindPlayer(player) && Substituted(*side, player)) return true;
    return row >= kFirstBenchRow && side->CountSubstitutions() >= kSubstitutionLimit;
}

bool UsedUp() {
    MatchSide* side = UserSide();
    return side && side->CountSubstitutions() > 2;
}

}  // namespace

void InstallSquadListHooks() {
    ui::SheetGameHooks hooks = ui::GetSheetGameHooks();
    hooks.ExchangeSquadPlayers = Exchange;
    hooks.CanTagSquadRow = CanTag;
    hooks.IsFadedMatchRow = Faded;
    hooks.SubstitutionsUsedUp = UsedUp;
    ui::SetSheetGameHooks(hooks);
}

}  // namespace varnok::frontend
