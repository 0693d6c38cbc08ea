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

// The reference's country: a country itself (18), a person's country (a
// person type), the country whose index a city holds (17), country 29 for
// the public (34); null otherwise.
Country* GetCountry(ObjectRef ref);
// The reference's city: a city itself (17); null otherwise.
City* GetCity(ObjectRef ref);
// The reference's stadium: a stadium itself (16); null otherwise.
Stadium* GetStadium(ObjectRef ref);

// The reference's rating: a player's current rating (3), a person's ability
// (other person types, 0..255), a club's team strength (15, its low byte);
// -1 for every other type and whatever does not resolve.
std::int32_t GetRating(ObjectRef ref);

// The type's name: " " for type 0, else the current world's language text of
// the type's descriptor; null when there is no such text.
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
