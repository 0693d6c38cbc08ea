// The squad list's game side: exchanging two players of the user's squad
// in his current tactic (and, during a live match of his club, under the
// match's substitution rules), the tag restrictions, and the faded rows of
// the live player list.
#include <cstdint>
#include <utility>

#include "frontend/front_end.h"
#include "frontend/team_tactics_fields.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "people/club.h"
#include "people/kit_colours.h"
#include "people/player.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "ui/elements/sheet_hooks.h"
#include "world/object_resolve.h"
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

// Two match players of the side exchange their records; starters then
// take back their own shirt slots.
void ExchangeMatchPlayers(MatchSide& side, ObjectRef a, ObjectRef b, bool keepSlots) {
    MatchPlayer* pa = side.FindPlayer(a);
    MatchPlayer* pb = side.FindPlayer(b);
    if (!pa || !pb || pa == pb) return;
    const std::uint8_t slotA = pa->shirtSlot;
    const std::uint8_t slotB = pb->shirtSlot;
    const MatchPlayer saved(*pa);
    pa->CopyTo(*pb, *pa);
    pb->CopyTo(saved, *pb);
    if (keepSlots) {
        pa->shirtSlot = slotA;
        pb->shirtSlot = slotB;
    }
}

enum class SquadRole { kNone, kStarter, kBench };

SquadRole RoleOf(const Tactic& tactic, ObjectRef player) {
    if (tactic.FindStarter(player) >= 0) return SquadRole::kStarter;
    if (tactic.FindSubstitute(player) >= 0) return SquadRole::kBench;
    return SquadRole::kNone;
}

bool Exchange(ObjectRef lo, ObjectRef hi, std::int32_t loRow, std::int32_t /*hiRow*/) {
    UserManager* user = CurrentUserManager();
    Tactic* tactic = user ? user->PreferredTactic() : nullptr;
    if (!tactic) return true;  // no tactic to follow: only the rows change
    const SquadRole a = RoleOf(*tactic, lo);
    const SquadRole b = RoleOf(*tactic, hi);
    MatchSide* side = UserSide();
    if (side) {
        if (Substituted(*side, lo) || Substituted(*side, hi)) return false;
        const bool bench = a == SquadRole::kBench || b == SquadRole::kBench;
        if (bench && (SentOff(*side, lo) || SentOff(*side, hi))) return false;
        if (bench && side->CountSubstitutions() >= kSubstitutionLimit) return false;
        if (loRow == 0 && SentOff(*side, hi)) return false;
        // Before the kick-off the side takes the changed tactic at once: a
        // player from outside the sixteen who cannot play the match (injured,
        // suspended for its competition) is not let in, or the kick-off
        // would refuse the line-up and the match could never start.
        const bool entering = (a == SquadRole::kStarter || a == SquadRole::kBench) && b == SquadRole::kNone;
        if (entering && !MatchUnderWay() && !side->CanField(hi)) return false;
    }
    // The entries the searches found, whatever rows the players stand on.
    const std::int32_t loStarter = tactic->FindStarter(lo);
    const std::int32_t hiStarter = tactic->FindStarter(hi);
    const std::int32_t loBench = tactic->FindSubstitute(lo);
    const std::int32_t hiBench = tactic->FindSubstitute(hi);
    auto& slots = tactic->slots;
    auto& subs = tactic->substitutes;
    if (a == SquadRole::kStarter && b == SquadRole::kStarter) {
        std::swap(slots[static_cast<std::size_t>(loStarter)].player,
                  slots[static_cast<std::size_t>(hiStarter)].player);
        if (side) ExchangeMatchPlayers(*side, lo, hi, true);
    } else if (a == SquadRole::kStarter && b == SquadRole::kBench) {
        slots[static_cast<std::size_t>(loStarter)].player = hi;
        subs[static_cast<std::size_t>(hiBench)] = lo;
        if (side && MatchUnderWay() && side->Substitute(loStarter, hiBench, true) == 1)
            CurrentLiveMatch()->SetStatusBits(LiveMatch::kLineUpChanged);
    } else if (a == SquadRole::kStarter) {
        slots[static_cast<std::size_t>(loStarter)].player = hi;
    } else if (a == SquadRole::kBench && b == SquadRole::kBench) {
        std::swap(subs[static_cast<std::size_t>(loBench)], subs[static_cast<std::size_t>(hiBench)]);
        if (side) ExchangeMatchPlayers(*side, lo, hi, false);
    } else if (a == SquadRole::kBench && b == SquadRole::kNone) {
        subs[static_cast<std::size_t>(loBench)] = hi;
    }
    // Before the kick-off the side follows the changed tactic.
    if (side && !MatchUnderWay()) side->Setup(side->Owner());
    // The tactics pitch shows the new starters' shirts on its next frame.
    if (a == SquadRole::kStarter) FormationRebuildRequest = 1;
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

ui::Colour4 KitColour(std::int32_t id, bool contrast) {
    std::uint8_t a = 255, r = 255, g = 255, b = 255;
    if (contrast)
        KitContrastColourRgba(id, &a, &r, &g, &b);
    else
        KitColourRgba(id, &a, &r, &g, &b);
    return ui::Colour4{r, g, b, a};
}

// The drag picture's player: only a player whose club exists.
bool DescribeDragged(ObjectRef ref, ui::DragPlayer& info) {
    const Player* player = refs::ToPlayer(ref);
    const Club* club = player ? refs::ToClub(player->GetClubRef()) : nullptr;
    if (!club) return false;
    info.kit = KitColour(club->GetKitColour(KitField::kFirst0), false);
    info.contrast = KitColour(club->GetKitColour(KitField::kSecond0), true);
    player->GetPosition().GroupColour(&info.position.a, &info.position.r, &info.position.g, &info.position.b);
    info.number = player->GetSquadNumber();
    char name[64] = {};
    player->GetShortName(name, sizeof name);
    info.shortName = name;
    return true;
}

}  // namespace

void InstallSquadListHooks() {
    ui::SheetGameHooks hooks = ui::GetSheetGameHooks();
    hooks.ExchangeSquadPlayers = Exchange;
    hooks.CanTagSquadRow = CanTag;
    hooks.IsFadedMatchRow = Faded;
    hooks.SubstitutionsUsedUp = UsedUp;
    hooks.DescribeDraggedPlayer = DescribeDragged;
    ui::SetSheetGameHooks(hooks);
}

}  // namespace varnok::frontend
