#pragma once
// Resolution of object references through the current world's tables: the
// object a reference names, and the objects related to it (its country,
// city, stadium) and its display name.
//
// Resolution never allocates and never fails loudly: whatever cannot be
// resolved (an empty reference, another type, an index outside its table, a
// free slot, no current world) gives null. Types whose tables the world does
// not hold give null as well.

#include <cstddef>
#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

class City;
class Agent;
class CompetitionDefinition;
class Fixture;
class Offer;
class Club;
class Coach;
class CommercialManager;
class Physio;
class Scout;
class Country;
class Manager;
class Person;
class Player;
class Stadium;
class Tactic;
class UserManager;

namespace refs {

// Exact lookups: null unless the reference is non-empty, has the named type
// and its slot is occupied.
Stadium* ToStadium(ObjectRef ref);                      // type 16
City* ToCity(ObjectRef ref);                            // type 17
Country* ToCountry(ObjectRef ref);                      // type 18
Player* ToPlayer(ObjectRef ref);                        // type 3, the player table only
Club* ToClub(ObjectRef ref);                            // type 15
Manager* ToManager(ObjectRef ref);                      // type 4, the computer managers
UserManager* ToUser(ObjectRef ref);                     // type 23, the users table
Scout* ToScout(ObjectRef ref);                          // type 6
Coach* ToCoach(ObjectRef ref);                          // type 7
Physio* ToPhysio(ObjectRef ref);                        // type 8
Agent* ToAgent(ObjectRef ref);                          // type 9
CommercialManager* ToCommercialManager(ObjectRef ref);  // type 26
// The tactic of the reference's number in the world's tactic set (type 22,
// numbers 1..27).
Tactic* ToTactic(ObjectRef ref);
// The player of the reference's index whatever its non-zero type.
Player* ToPlayerUnchecked(ObjectRef ref);
// The Person part of the person a reference of a person type names (a
// player for type 3); null for every other type and for an empty reference.
Person* ResolvePerson(ObjectRef ref);
Person* ToPerson(ObjectRef ref);

// A fixture (14), found by the fixture system.
Fixture* ToFixture(ObjectRef ref);
// The competition definition of a reference of type 21 or 38.
CompetitionDefinition* ToCompetition(ObjectRef ref);
// The offer-list record whose own reference this is (types 29 to 33, 60).
Offer* ToOfferRecord(ObjectRef ref);

// The reference's club: a club itself (15), the club of the same index (13,
// a club's chairman), a person's club, the club whose index a stadium holds
// (16), the club of a facility record (33, 30, 60); null otherwise.
Club* GetClub(ObjectRef ref);
// The reference itself for a club, else the own reference of GetClub's club;
// empty without one.
ObjectRef GetClubRef(ObjectRef ref);
// The reference's country: a country itself (18), a person's country (a
// person type), the country whose index a city holds (17), the country of
// a fixture's competition (14) or of a competition (21, 38), a club's (15),
// the chairman's club's (13), country 29 for the public (34); else the
// country of GetClub's club.
Country* GetCountry(ObjectRef ref);
// The reference's city: a city itself (17); else the city of GetClub's club.
City* GetCity(ObjectRef ref);
// The reference's stadium: a stadium itself (16); else the stadium of
// GetClub's club.
Stadium* GetStadium(ObjectRef ref);
// The reference's manager: a manager itself (4, 23); else the manager on
// the roster of GetClub's club.
Manager* GetManager(ObjectRef ref);
// A physio itself (8), else the physio of GetClub's club; the commercial
// manager likewise (26).
Physio* GetPhysio(ObjectRef ref);
CommercialManager* GetCommercialManager(ObjectRef ref);
// A tactic itself (22); else the tactic GetClub's club plays: its user
// manager's own preferred tactic, its computer manager's preferred tactic
// in the world's set, or without a manager the club's own tactic.
Tactic* GetTactic(ObjectRef ref);
// An offer record itself (29 to 33, 60); else, for the current user's club
// only, its club shop; null otherwise.
Offer* GetOfferRecord(ObjectRef ref);
// A league (21) itself; else the league of GetClub's club.
CompetitionDefinition* GetClubCompetition(ObjectRef ref);
// A fixture's competition (14), a competition itself (21, 38); else as
// GetClubCompetition.
CompetitionDefinition* GetCompetition(ObjectRef ref);

// The reference's rating: a player's current rating (3), a person's ability
// (other person types, 0..255), a club's team strength (15, its low byte);
// -1 for every other type and whatever does not resolve.
std::int32_t GetRating(ObjectRef ref);

// The type's name: " " for type 0, a coach's role name for a coach of the
// table, else the current world's language text of the type's descriptor;
// null when there is no such text.
const char* GetTypeName(ObjectRef ref);

// Copies the reference's display name into buffer (cut to `size` bytes with
// its terminator; nothing for a null buffer or size 0): a player's short name
// when he exists and is active, a club's name when it was set up from its
// club file, a stadium's name when
// it exists and is valid, a city's when it exists and may be named, a
// country's when it exists and was loaded; otherwise the type name (empty
// when there is no text).
void GetName(ObjectRef ref, char* buffer, std::size_t size);

}  // namespace refs
}  // namespace varnok
