#pragma once
// The few lookups from the world that the deriving message selectors share:
// the club of a person, the league, stadium and country of a club, who
// manages a club (a computer manager, or the user at a human-run club), the
// current user and his club, and the parties of a transfer or a loan. Each
// answers an empty reference when it finds nothing; none of them draws a
// random number or changes the world.

#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

class Fixture;
class Loan;
class TransferRecord;

namespace derive {

// A computer manager or a user (types 4 and 23), non-empty.
bool IsManagerRef(ObjectRef ref);

// The club a person (player, staff, computer or user manager) is at; a
// player on loan answers his loan club.
ObjectRef ClubOf(ObjectRef person);
// A club's league (type 21), stadium (16) and country (18) as its record
// names them.
ObjectRef LeagueOf(ObjectRef club);
ObjectRef StadiumOf(ObjectRef club);
ObjectRef CountryOf(ObjectRef club);
// The manager on the club's roster (type 4 or 23).
ObjectRef ManagerOf(ObjectRef club);
// True for a club the human user runs.
bool IsHumanClub(ObjectRef club);
// The current user at a human-run club, else ManagerOf.
ObjectRef ManagerOrUserOf(ObjectRef club);
// The manager of the club a staff member works for; the current user when
// that club is the user's own.
ObjectRef StaffManagerOf(ObjectRef staff);

// The world's transfer record and loan with this own reference; null when
// there is none.
TransferRecord* FindTransfer(ObjectRef ownRef);
Loan* FindLoan(ObjectRef ownRef);
// The transfer record of this player with this club buying; null when none.
TransferRecord* FindTransferOf(ObjectRef player, ObjectRef buyer);

// The running competition of the club's league (type 63); empty when none
// runs.
ObjectRef LeagueCompetitionOf(ObjectRef club);
// The club's next and previous fixtures in its league competition; null
// when it has none (or no league competition runs).
Fixture* NextLeagueFixture(ObjectRef club);
Fixture* PreviousLeagueFixture(ObjectRef club);

}  // namespace derive
}  // namespace varnok
