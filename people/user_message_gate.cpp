// The message gate: before a screen offers an action that would post a
// message to the user (send a scout, approach a coach, a loan or transfer
// enquiry, a facility request, an appeal to the board), and before some
// notices of the competitions, the user's manager says whether that message
// may be posted now. It only reads the world.

#include <initializer_list>
#include <iterator>

#include "base/object_types.h"
#include "economy/loan.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "inbox/message_manager.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/staff.h"
#include "people/transfer_status.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

constexpr std::uint32_t kWindowClosed = 1;

// The answers of a rule: blocked, allowed, or on to the generic check.
enum class Rule { kBlocked, kAllowed, kGeneric };

// Never answers kAllowed: a rule that does not block only hands the message on to the inbox check
// at the end of IsMessageBlocked.
Rule Blocked(bool blocked) {
    return blocked ? Rule::kBlocked : Rule::kGeneric;
}

bool HasCoachOfRole(const ClubRoster* roster, std::int32_t role) {
    // A club without a roster has no such coach, so the rules built on this do not block for it.
    return roster && roster->GetCoachOfRole(role) != nullptr;
}

bool ScoutIsBusy(ObjectRef ref) {
    const Scout* scout = refs::ToScout(ref);
    // A reference that resolves to no scout counts as not busy.
    return scout && scout->state != Scout::kIdle;
}

bool AnyScoutIdle(const ClubRoster* roster) {
    // Without a roster no scout can be idle, so message 372 is blocked, whereas the coach rules
    // let a missing roster pass.
    if (!roster) return false;
    for (const ObjectRef& member : roster->Members()) {
        if (member.type != ObjectType::kScout) continue;
        const Scout* scout = refs::ToScout(member);
        if (scout && scout->state == Scout::kIdle) return true;
    }
    return false;
}

// Whether a player's club (his parent club's window) is closed for business.
bool ClubWindowClosed(ObjectRef clubRef) {
    // A reference that is no club, or does not resolve, counts as not closed. LoanEnquiry
    // therefore tests the owner with IsClub before it asks.
    const Club* club = clubRef.IsClub() ? refs::ToClub(clubRef) : nullptr;
    return club && club->TransferWindowState(false) == static_cast<std::int32_t>(kWindowClosed);
}

// Answers blocked or allowed, never generic, so the caller returns at once and the inbox is not
// searched for an earlier message.
Rule LoanEnquiry(const GameWorld& world, const Club& club, ObjectRef subject) {
    const LoanTable& loans = world.Loans();
    for (std::int32_t i = 0; i < LoanTable::kLoans; ++i) {
        const Loan& loan = loans.Slot(i);
        // One loan of this player to this club that has not ended is enough to block. Loans of the
        // same player to other clubs do not matter here.
        if (loan.Active() && loan.GetBorrower() == club.m_ref && loan.GetPlayer() == subject &&
            loan.GetState() != Loan::kEnded) {
            return Rule::kBlocked;
        }
    }
    // The user's own window is tested before the subject's type, so a closed window blocks
    // whatever the subject is.
    if (club.TransferWindowState(false) == static_cast<std::int32_t>(kWindowClosed)) return Rule::kBlocked;
    if (subject.type != ObjectType::kPlayer) return Rule::kAllowed;
    const Player* player = refs::ToPlayer(subject);
    if (!player) return Rule::kAllowed;
    const ObjectRef owner = player->StoredClubRef();
    // The player needs a club to be borrowed from, that club's window must not be closed, and his
    // contract must not be ending.
    if (!owner.IsClub() || ClubWindowClosed(owner) ||
        (player->GetTransferStatus() & kStatusContractEnding) != 0) {
        return Rule::kBlocked;
    }
    return Rule::kAllowed;
}

// Like LoanEnquiry it settles the answer itself, but it asks no transfer window. The flag is true
// for message 2291 only; 516 passes it as false.
Rule TransferEnquiry(const GameWorld& world, const Club& club, ObjectRef subject, bool freeTransfer) {
    const TransferList& transfers = world.Transfers();
    for (std::int32_t i = 0; i < TransferList::kRecords; ++i) {
        const TransferRecord& record = transfers.Slot(i);
        // The negotiation at the player's personal terms is the one asking:
        // it does not block its own message.
        if (record.InUse() && record.GetBuyer() == club.m_ref && record.GetPlayer().index == subject.index &&
            record.GetState() != TransferRecord::kClosed &&
            record.GetState() != TransferRecord::kPersonalTerms) {
            return Rule::kBlocked;
        }
    }
    if (subject.type != ObjectType::kPlayer) return Rule::kAllowed;
    // For message 516 the running negotiations are the only obstacle. The free transfer goes on to
    // require a contract that is ending and no loan marker.
    if (!freeTransfer) return Rule::kAllowed;
    const Player* player = refs::ToPlayer(subject);
    if (!player) return Rule::kAllowed;
    if ((player->GetTransferStatus() & kStatusContractEnding) == 0) return Rule::kBlocked;
    if (player->GetLoanMarker() != 0) return Rule::kBlocked;
    return Rule::kAllowed;
}

// Whether the inbox holds a message of the id about the subject (as subject
// or as second reference).
bool Pending(const MessageManager& informer, std::int32_t id, ObjectRef subject) {
    // The search answers with a number above 0 when it finds a message, so 0 or less means none.
    return informer.FindByIdAndSubject(id, subject) > 0 || informer.FindByIdAndSecondRef(id, subject) > 0;
}

// Gives the pointer something valid to start from. Its count is 0, so the entry is never looked
// up.
constexpr std::int32_t kNoRelated[] = {0};
constexpr std::int32_t kRelated344[] = {1797, 1785, 1787, 1789, 1791, 1793, 1795};
constexpr std::int32_t kRelated1000[] = {1003};
constexpr std::int32_t kRelated1006[] = {1009};
constexpr std::int32_t kRelated1012[] = {1015};
constexpr std::int32_t kRelated2268[] = {2264, 2266};

}  // namespace

// Answers 1 when the message may not be posted and 0 when it may. The general obstacles come
// first, then the rule of the id, then the inbox search. An id without a case of its own goes
// through the first and last steps alone.
std::int32_t UserManager::IsMessageBlocked(ObjectRef subject, std::int32_t id,
                                           std::int32_t /*unused*/) const {
    GameWorld* world = CurrentWorld();
    const ObjectRef clubRef = GetClubRef();
    const Club* club = clubRef.IsClub() ? refs::ToClub(clubRef) : nullptr;
    if (!world || !club) return 1;
    const MessageManager& informer = world->Informer();
    // A full inbox blocks every message, whatever its id.
    if (informer.FindFreeSlot() < 1) return 1;
    if (subject.index != 0 && subject.type == ObjectType::kPlayer) {
        // Youth candidates are numbered from this base upwards and are refused before the player
        // is looked up. Players on loan and generated ones are refused just below.
        if (subject.index >= kYouthCandidateBase) return 1;
        const Player* player = refs::ToPlayer(subject);
        if (player && (player->IsOnLoan() || player->IsGenerated())) return 1;
    }

    const ClubRoster* roster = club->GetRoster();
    const std::int32_t* related = kNoRelated;
    std::size_t relatedCount = 0;
    // The array is taken by reference so that std::size still sees its length, 7 for kRelated344.
    // The arrays have static storage, so the stored pointer stays valid after the call.
    auto relate = [&](const auto& ids) {
        related = ids;
        relatedCount = std::size(ids);
    };
    Rule rule = Rule::kGeneric;
    switch (id) {
        case 10:
            // Blocks only when the subject is a coach and the post is filled. The other staff
            // cases follow the same pattern: a subject of another type goes on to the inbox check.
            rule = Blocked(subject.type == ObjectType::kCoach && HasCoachOfRole(roster, Coach::kYouth));
            break;
        case 54:
            rule = Blocked(!clubRef.IsClub());
            break;
        case 344:
            relate(kRelated344);
            break;
        case 372:
            rule = Blocked(!AnyScoutIdle(roster));
            break;
        case 377:
        case 380:
            rule = Blocked(subject.type == ObjectType::kScout && ScoutIsBusy(subject));
            break;
        case 386:
            rule = Blocked(subject.type == ObjectType::kScout && roster &&
                           roster->CountMembers(ObjectType::kScout) >= kMaxScouts);
            break;
        case 398:
            rule = Blocked(subject.type == ObjectType::kPhysio && roster && roster->GetPhysio() != nullptr);
            break;
        case 437:
            rule = Blocked(subject.type == ObjectType::kCoach && HasCoachOfRole(roster, Coach::kGoalkeeping));
            break;
        case 449:
            rule = Blocked(subject.type == ObjectType::kCoach && HasCoachOfRole(roster, Coach::kFitness));
            break;
        case 467:
            rule = Blocked(subject.type == ObjectType::kCommercialManager && roster &&
                           roster->GetCommercialManager() != nullptr);
            break;
        case 473:
            rule = Blocked(subject.type == ObjectType::kCoach && HasCoachOfRole(roster, Coach::kFirstTeam));
            break;
        case 486:
            // Returns straight away, so an enquiry about the same player already in the inbox does
            // not block this one.
            return LoanEnquiry(*world, *club, subject) == Rule::kBlocked ? 1 : 0;
        case 516:
        case 2291:
            return TransferEnquiry(*world, *club, subject, id == 2291) == Rule::kBlocked ? 1 : 0;
        case 1000:
            relate(kRelated1000);
            break;
        case 1006:
            relate(kRelated1006);
            break;
        case 1012:
            relate(kRelated1012);
            break;
        case 2268:
            // Blocked once the board has been appealed to. Until then, a pending 2264 or 2266
            // about the same subject blocks it too.
            rule = Blocked((userFlags & kUserFlagBoardAppealed) != 0);
            relate(kRelated2268);
            break;
        default:
            break;
    }
    if (rule != Rule::kGeneric) return rule == Rule::kBlocked ? 1 : 0;
    if (Pending(informer, id, subject)) return 1;
    for (std::size_t r = 0; r < relatedCount; ++r) {
        // Related messages are matched by subject alone, while the message's own id is also
        // matched by second reference. For id 1000, Pending looks for 1000 and this loop for 1003.
        if (informer.FindByIdAndSubject(related[r], subject) > 0) return 1;
    }
    return 0;
}

}  // namespace varnok
