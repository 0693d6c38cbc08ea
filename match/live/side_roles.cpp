// The side's set-piece takers and kick orders: who takes corners, free kicks
// and penalties, taken from the club's role holders and the user's penalty
// list, else chosen by skill; and the order in which players line up for an
// attacking set piece or a penalty shoot-out.

#include <array>

#include "match/live/live_match.h"
#include "match/live/match_side.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_attributes.h"
#include "people/player_ratings.h"
#include "people/playing_position.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/user_table.h"

namespace varnok {

namespace {

std::int32_t A(const Player& p, std::int32_t k) {
    return EffectiveAttribute(p, k);
}

// The current user's penalty list; null without a current user.
const std::array<ObjectRef, UserManager::kPenaltyTakers>* UserPenaltyList() {
    GameWorld* world = CurrentWorld();
    const UserManager* user = world ? world->Users().CurrentUser() : nullptr;
    return user ? &user->penaltyOrder : nullptr;
}

}  // namespace

std::int32_t MatchSide::ChooseSetPieceTaker(std::int32_t role) {
    if (role < Club::kRoleCaptain || role > Club::kRolePenaltyTaker) return -1;
    // The captain's number chooses a penalty taker too.
    const bool penalty = role == Club::kRoleCaptain || role == Club::kRolePenaltyTaker;
    const std::int32_t first = penalty ? 0 : 1;
    std::int32_t best = -1;
    std::int32_t bestScore = 0;
    for (std::int32_t slot = first; slot < kStarters; ++slot) {
        const MatchPlayer& mp = Player(slot);
        const varnok::Player* p = mp.IsActive() ? mp.GetWorldPlayer() : nullptr;
        if (!p) continue;
        std::int32_t score = 0;
        switch (role) {
            case Club::kRoleCornerTaker1:
            case Club::kRoleCornerTaker2:
                score = A(*p, kAttributeCrossing) + A(*p, kAttributePassing);
                break;
            case Club::kRoleWideFreeKick1:
            case Club::kRoleDirectFreeKick:
            case Club::kRoleWideFreeKick2:
                score = A(*p, kAttributeFinishing) + A(*p, kAttributePassing);
                break;
            case Club::kRoleOwnHalfFreeKick:
                if (!mp.IsDefender()) continue;
                score = A(*p, kAttributePassing);
                break;
            default:
                score = A(*p, kAttributeFinishing) + A(*p, kAttributeShotPower);
                break;
        }
        // A later player must score strictly more: ties keep the lower slot.
        if (best == -1 || score > bestScore) {
            best = slot;
            bestScore = score;
        }
    }
    if (best == -1) return -1;
    const auto chosen = static_cast<std::int8_t>(best);
    switch (role) {
        case Club::kRoleCornerTaker1:
            cornerTakers_[0] = chosen;
            break;
        case Club::kRoleCornerTaker2:
            cornerTakers_[1] = chosen;
            break;
        case Club::kRoleWideFreeKick1:
            roles_[kWideFreeKick1] = chosen;
            break;
        case Club::kRoleDirectFreeKick:
            roles_[kDirectFreeKick] = chosen;
            break;
        case Club::kRoleWideFreeKick2:
            roles_[kWideFreeKick2] = chosen;
            break;
        case Club::kRoleOwnHalfFreeKick:
            roles_[kOwnHalfFreeKick] = chosen;
            break;
        default:
            roles_[kPenaltyTaker] = chosen;
            break;
    }
    return best;
}

void MatchSide::AssignSetPieceRoles() {
    const Club* club = GetClub();
    if (!club) return;
    // Club role -> the side's slot it fills.
    struct Holder {
        std::int32_t clubRole;
        std::int8_t* slot;
    };
    const std::array<Holder, 7> holders{{{Club::kRoleCornerTaker1, &cornerTakers_[0]},
                                         {Club::kRoleCornerTaker2, &cornerTakers_[1]},
                                         {Club::kRoleOwnHalfFreeKick, &roles_[kOwnHalfFreeKick]},
                                         {Club::kRoleWideFreeKick1, &roles_[kWideFreeKick1]},
                                         {Club::kRoleWideFreeKick2, &roles_[kWideFreeKick2]},
                                         {Club::kRoleDirectFreeKick, &roles_[kDirectFreeKick]},
                                         {Club::kRoleCaptain, &roles_[kCaptain]}}};
    std::array<ObjectRef, 7> holderRefs{};
    for (std::size_t h = 0; h < holders.size(); ++h) holderRefs[h] = club->GetRoleHolder(holders[h].clubRole);
    // The corner takers keep what they had until a holder or a default
    // choice replaces them.
    for (std::int32_t r :
         {kWideFreeKick1, kWideFreeKick2, kDirectFreeKick, kOwnHalfFreeKick, kPenaltyTaker, kCaptain}) {
        roles_[static_cast<std::size_t>(r)] = -1;
    }
    for (std::int32_t slot = 0; slot < kStarters; ++slot) {
        const ObjectRef ref = Player(slot).player;
        if (ref.IsNull()) continue;
        for (std::size_t h = 0; h < holders.size(); ++h) {
            if (ref == holderRefs[h]) *holders[h].slot = static_cast<std::int8_t>(slot);
        }
    }
    // The penalty taker: the first of the user's list who starts, else the
    // best kicker.
    if (IsHumanClub()) {
        if (const auto* list = UserPenaltyList()) {
            for (const ObjectRef& listed : *list) {
                if (listed.IsNull()) continue;
                for (std::int32_t slot = 0; slot < kStarters && roles_[kPenaltyTaker] == -1; ++slot) {
                    if (Player(slot).player == listed) roles_[kPenaltyTaker] = static_cast<std::int8_t>(slot);
                }
                if (roles_[kPenaltyTaker] != -1) break;
            }
        }
    }
    if (roles_[kPenaltyTaker] == -1) ChooseSetPieceTaker(Club::kRolePenaltyTaker);
    if (cornerTakers_[0] == -1) ChooseSetPieceTaker(Club::kRoleCornerTaker1);
    if (cornerTakers_[1] == -1) ChooseSetPieceTaker(Club::kRoleCornerTaker2);
    if (roles_[kDirectFreeKick] == -1) ChooseSetPieceTaker(Club::kRoleDirectFreeKick);
    if (roles_[kOwnHalfFreeKick] == -1) ChooseSetPieceTaker(Club::kRoleOwnHalfFreeKick);
    if (roles_[kWideFreeKick1] == -1) ChooseSetPieceTaker(Club::kRoleWideFreeKick1);
    if (roles_[kWideFreeKick2] == -1) ChooseSetPieceTaker(Club::kRoleWideFreeKick2);
    // Without a captain among the starters the captain slot stays empty
    // (nothing in the match reads it); the penalty taker chosen above,
    // possibly from the user's own list, is kept.
}

void MatchSide::ReplaceSetPieceTakers(std::int32_t shirtSlot) {
    const auto s = static_cast<std::int8_t>(shirtSlot);
    if (cornerTakers_[0] == s) ChooseSetPieceTaker(1);
    if (cornerTakers_[1] == s) ChooseSetPieceTaker(2);
    if (roles_[kWideFreeKick1] == s) ChooseSetPieceTaker(3);
    if (roles_[kDirectFreeKick] == s) ChooseSetPieceTaker(4);
    if (roles_[kWideFreeKick2] == s) ChooseSetPieceTaker(5);
    if (roles_[kOwnHalfFreeKick] == s) ChooseSetPieceTaker(6);
    if (roles_[kPenaltyTaker] == s) ChooseSetPieceTaker(7);
}

namespace {

// Inserts the slot before the first entry with a strictly lower score, so
// equal scores keep the order they came in.
void InsertByScore(MatchSide::KickOrder& order, std::array<std::int32_t, MatchSide::kStarters>& scores,
                   std::int32_t& used, std::int32_t slot, std::int32_t score) {
    std::int32_t at = 0;
    while (at < used && scores[static_cast<std::size_t>(at)] >= score) ++at;
    for (std::int32_t i = used; i > at; --i) {
        order[static_cast<std::size_t>(i)] = order[static_cast<std::size_t>(i - 1)];
        scores[static_cast<std::size_t>(i)] = scores[static_cast<std::size_t>(i - 1)];
    }
    order[static_cast<std::size_t>(at)] = static_cast<std::int8_t>(slot);
    scores[static_cast<std::size_t>(at)] = score;
    ++used;
}

}  // namespace

void MatchSide::BuildKickOrder(std::int32_t mode) {
    kickOrder_.fill(-1);
    kickOrderMode_ = mode;
    std::array<std::int32_t, kStarters> scores{};
    std::int32_t used = 0;
    if (mode == kAttackingOrder) {
        for (std::int32_t slot = 0; slot < kStarters; ++slot) {
            const MatchPlayer& mp = Player(slot);
            const varnok::Player* p = mp.IsActive() ? mp.GetWorldPlayer() : nullptr;
            if (!p) continue;
            InsertByScore(kickOrder_, scores, used, slot,
                          A(*p, kAttributeHeading) + (mp.IsForward() ? 50 : 0));
        }
        return;
    }
    if (mode != kPenaltyOrder || !GetClub()) return;
    const auto* list = UserPenaltyList();
    if (!list) return;
    if (IsHumanClub()) {
        std::array<bool, kStarters> taken{};
        for (const ObjectRef& listed : *list) {
            if (listed.IsNull()) continue;
            for (std::int32_t slot = 0; slot < kStarters; ++slot) {
                if (taken[static_cast<std::size_t>(slot)] || Player(slot).player != listed) continue;
                if (!Player(slot).IsActive()) break;
                taken[static_cast<std::size_t>(slot)] = true;
                kickOrder_[static_cast<std::size_t>(used++)] = static_cast<std::int8_t>(slot);
                break;
            }
        }
        for (std::int32_t slot = kStarters - 1; slot >= 0; --slot) {
            if (taken[static_cast<std::size_t>(slot)] || !Player(slot).IsActive()) continue;
            kickOrder_[static_cast<std::size_t>(used++)] = static_cast<std::int8_t>(slot);
        }
        return;
    }
    for (std::int32_t slot = 1; slot < kStarters; ++slot) {
        MatchPlayer& mp = Player(slot);
        if (!mp.IsActive()) continue;
        InsertByScore(kickOrder_, scores, used, slot, mp.SkillFor(MatchPlayer::kSkillShot));
    }
    // A computer side's goalkeeper always takes the eleventh kick.
    kickOrder_[kStarters - 1] = 0;
}

const MatchSide::KickOrder& MatchSide::GetKickOrder(std::int32_t mode) {
    if (mode != kickOrderMode_) BuildKickOrder(mode);
    return kickOrder_;
}

std::int32_t MatchSide::CountKickOrder() const {
    std::int32_t n = 0;
    for (std::int8_t e : kickOrder_) {
        if (e != -1) ++n;
    }
    return n;
}

}  // namespace varnok
