/*
 * Lookups that lead from the current world to the record a script action works on. One path goes
 * from the world through its current message to that message's second reference and on to a bid or
 * loan in use; the other starts at the player and goes to its user, club or partner. A step that
 * finds nothing hands null or an empty reference to the next, which passes it on.
 */
#include "inbox/scripts/script_context.h"

#include "base/object_types.h"
#include "base/random.h"
#include "economy/loan.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "economy/transfer_world.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "inbox/scripts/script_player.h"
#include "people/club.h"
#include "people/person.h"
#include "people/player.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok::script {

GameWorld* World() {
    return CurrentWorld();
}

std::uint32_t Now() {
    return CurrentGameMinutes();
}

InboxMessage* CurrentMessage() {
    GameWorld* world = World();
    if (!world) return nullptr;
    return world->Informer().GetMessage(world->Informer().CurrentMessage());
}

ObjectRef CurrentSecondRef() {
    const InboxMessage* message = CurrentMessage();
    return message ? message->secondRef : ObjectRef();
}

// Type and index are checked before the search, since the reference may come from a message about
// something else. CurrentBid relies on this to pass in the second reference of whatever message is
// current.
TransferRecord* LiveBid(ObjectRef ref) {
    GameWorld* world = World();
    if (!world || ref.type != ObjectType::kTransferRecord || ref.index == 0) return nullptr;
    TransferRecord* record = world->Transfers().FindById(ref);
    return record && record->InUse() ? record : nullptr;
}

Loan* LiveLoan(ObjectRef ref) {
    GameWorld* world = World();
    if (!world || ref.type != Loan::kRefType || ref.index == 0) return nullptr;
    Loan* loan = world->Loans().FindById(ref);
    return loan && loan->InUse() ? loan : nullptr;
}

TransferRecord* CurrentBid() {
    return LiveBid(CurrentSecondRef());
}
Loan* CurrentLoan() {
    return LiveLoan(CurrentSecondRef());
}

void DueNow(TransferRecord& bid, std::uint32_t state) {
    bid.SetState(state);
    bid.SetDeadline(0);
}

void DueNow(Loan& loan, std::uint32_t state) {
    loan.SetState(state);
    loan.SetDeadline(0);
}

UserManager* User(const ScriptPlayer& player) {
    return player.GetUserManager();
}

ObjectRef UserClubRef(const ScriptPlayer& player) {
    const UserManager* user = User(player);
    if (!user) return ObjectRef();
    const ObjectRef club = user->GetClubRef();
    return club.type == ObjectType::kClub && club.index != 0 ? club : ObjectRef();
}

Club* UserClub(const ScriptPlayer& player) {
    const ObjectRef club = UserClubRef(player);
    return club.IsNull() ? nullptr : refs::ToClub(club);
}

Player* PartnerPlayer(const ScriptPlayer& player) {
    const ObjectRef partner = player.Partner();
    return partner.type == ObjectType::kPlayer ? refs::ToPlayer(partner) : nullptr;
}

Club* PartnerClub(const ScriptPlayer& player) {
    const ObjectRef partner = player.Partner();
    if (partner.index == 0) return nullptr;
    // A chairman's index is his club's.
    if (partner.type != ObjectType::kClub && partner.type != ObjectType::kChairman) {
        return nullptr;
    }
    return refs::ToClub(ObjectRef(partner.index, ObjectType::kClub));
}

Person* PartnerPerson(const ScriptPlayer& player) {
    return refs::ToPerson(player.Partner());
}

std::uint32_t Packed(ObjectRef ref) {
    // Type 13 with index 5 gives 13 x 16777216 + 5 = 218103813.
    return (static_cast<std::uint32_t>(ref.type) << 24) + ref.index;
}

std::uint32_t SeededStep(std::uint32_t seed) {
    // The mask drops the top bit, so 0x80000005 and 5 give the same step. 0x80000000 becomes 0,
    // and 0 is replaced by 1 because a multiplicative generator would stay at 0 for good.
    seed &= 0x7FFFFFFFu;
    MinStdRandom random(seed == 0 ? 1u : seed);
    return random.Next();
}

}  // namespace varnok::script
