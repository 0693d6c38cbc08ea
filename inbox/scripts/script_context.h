#pragma once
// What the script actions work on, looked up the same way by every family:
// the message the user answered (the manager's current message), the deal
// its second reference names, the player's partner and user. Every lookup
// answers null when the thing is missing, so an action can refuse at once
// instead of reaching into a record that is not there.

#include <cstdint>
#include <vector>

#include "base/club_chairman.h"
#include "base/object_ref.h"

namespace varnok {

class Club;
class Coach;
class GameWorld;
class InboxMessage;
class Loan;
class Person;
class Player;
class ScriptPlayer;
class TransferRecord;
class UserManager;

namespace script {

GameWorld* World();
std::uint32_t Now();
// The message the user answered; null when none.
InboxMessage* CurrentMessage();
// The current message's second reference; empty without a message.
ObjectRef CurrentSecondRef();
// The transfer record / loan in use that the reference names; null for
// another reference or a record or loan no longer in use.
TransferRecord* LiveBid(ObjectRef ref);
Loan* LiveLoan(ObjectRef ref);
// The transfer record / loan the current message's second reference names.
TransferRecord* CurrentBid();
Loan* CurrentLoan();
// Moves the bid / loan to `state`, due at once (its deadline 0).
void DueNow(TransferRecord& bid, std::uint32_t state);
void DueNow(Loan& loan, std::uint32_t state);

UserManager* User(const ScriptPlayer& player);
// The user's club reference when it names a club; empty otherwise.
ObjectRef UserClubRef(const ScriptPlayer& player);
Club* UserClub(const ScriptPlayer& player);
// The partner's player / club (by its index in those tables, as the
// reference's type says); null otherwise.
Player* PartnerPlayer(const ScriptPlayer& player);
Club* PartnerClub(const ScriptPlayer& player);
Person* PartnerPerson(const ScriptPlayer& player);

// Packed reference: type x 2^24 + index.
std::uint32_t Packed(ObjectRef ref);
// One minimal-standard step of a seed kept to 31 bits (0 taken as 1).
std::uint32_t SeededStep(std::uint32_t seed);

}  // namespace script
}  // namespace varnok
