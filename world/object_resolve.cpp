/*
 * Turns a typed reference (a type and an index) into a pointer to the object it names in the
 * current world, then follows links from that object to related ones. The exact lookups check the
 * type and index before they touch a table. The functions that look for a related object first
 * accept a reference that already names the wanted kind, and otherwise mostly go through the
 * reference's club and read the link stored there. Every step can give null, so each result is
 * tested before the next link is read. Nothing is cached here: each call asks again for the
 * current world, fixture system or user table it needs.
 */
#include "world/object_resolve.h"

#include <cstdio>

#include "base/object_types.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/offer.h"
#include "economy/offer_list.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/staff.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "world/agent_table.h"
#include "world/city.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/main_countries.h"
#include "world/manager_table.h"
#include "world/stadium.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok::refs {

namespace {

// The current world when the reference is non-empty and of `type`, else null.
GameWorld* WorldFor(ObjectRef ref, std::uint8_t type) {
    // Index 0 means an empty reference. The type test matters because tables are indexed
    // separately: without it, club 12 passed to a player lookup would come back as player 12.
    GameWorld* world = CurrentWorld();
    return (world && ref.index != 0 && ref.type == type) ? world : nullptr;
}

// The "%s" format keeps a percent sign inside a name as plain text. snprintf cuts to size - 1
// characters and always terminates, so "London" in a buffer of 5 becomes "Lond". A null text
// leaves an empty string.
void Copy(const char* text, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return;
    std::snprintf(buffer, size, "%s", text ? text : "");
}

}  // namespace

Stadium* ToStadium(ObjectRef ref) {
    GameWorld* world = WorldFor(ref, ObjectType::kStadium);
    return world ? world->Stadiums().GetItem(ref.index) : nullptr;
}

City* ToCity(ObjectRef ref) {
    GameWorld* world = WorldFor(ref, ObjectType::kCity);
    return world ? world->Cities().GetItem(ref.index) : nullptr;
}

Country* ToCountry(ObjectRef ref) {
    GameWorld* world = WorldFor(ref, ObjectType::kCountry);
    return world ? world->Countries().GetItem(ref.index) : nullptr;
}

Player* ToPlayer(ObjectRef ref) {
    GameWorld* world = WorldFor(ref, ObjectType::kPlayer);
    return world ? world->Players().GetItem(ref.index) : nullptr;
}

Club* ToClub(ObjectRef ref) {
    GameWorld* world = WorldFor(ref, ObjectType::kClub);
    return world ? world->Clubs().GetItem(ref.index) : nullptr;
}

// Covers the computer managers' table only. A user manager's reference fails the type test and
// gives null, so callers that may hold either kind must choose between this and ToUser.
Manager* ToManager(ObjectRef ref) {
    GameWorld* world = WorldFor(ref, ObjectType::kComputerManager);
    return world ? world->Managers().GetItem(ref.index) : nullptr;
}

Scout* ToScout(ObjectRef ref) {
    GameWorld* world = WorldFor(ref, ObjectType::kScout);
    return world ? world->Scouts().GetItem(ref.index) : nullptr;
}

Coach* ToCoach(ObjectRef ref) {
    GameWorld* world = WorldFor(ref, ObjectType::kCoach);
    return world ? world->Coaches().GetItem(ref.index) : nullptr;
}

Physio* ToPhysio(ObjectRef ref) {
    GameWorld* world = WorldFor(ref, ObjectType::kPhysio);
    return world ? world->Physios().GetItem(ref.index) : nullptr;
}

Agent* ToAgent(ObjectRef ref) {
    GameWorld* world = WorldFor(ref, ObjectType::kAgent);
    return world ? world->Agents().GetItem(ref.index) : nullptr;
}

CommercialManager* ToCommercialManager(ObjectRef ref) {
    GameWorld* world = WorldFor(ref, ObjectType::kCommercialManager);
    return world ? world->CommercialManagers().GetItem(ref.index) : nullptr;
}

Tactic* ToTactic(ObjectRef ref) {
    GameWorld* world = WorldFor(ref, ObjectType::kTactic);
    return world ? world->Tactics().GetTactic(ref.index) : nullptr;
}

// Skips WorldFor because the type is deliberately not compared: a reference with index 12 and any
// non-zero type gives player 12. The caller must already know that the index belongs to the player
// table.
Player* ToPlayerUnchecked(ObjectRef ref) {
    GameWorld* world = CurrentWorld();
    if (!world || ref.index == 0 || ref.type == 0) return nullptr;
    return world->Players().GetItem(ref.index);
}

UserManager* ToUser(ObjectRef ref) {
    GameWorld* world = WorldFor(ref, ObjectType::kUserManager);
    return world ? world->Users().GetItem(ref.index) : nullptr;
}

// Each lookup returns its own class, converted here to the common Person base; a null stays null.
// GetClub, GetCountry and GetRating ask IsPersonType first and then rely on this switch, so a
// person type without a case here resolves to null in all of them.
Person* ResolvePerson(ObjectRef ref) {
    switch (ref.type) {
        case ObjectType::kUserManager:
            return ToUser(ref);
        case ObjectType::kPlayer:
            return ToPlayer(ref);
        case ObjectType::kComputerManager:
            return ToManager(ref);
        case ObjectType::kScout:
            return ToScout(ref);
        case ObjectType::kCoach:
            return ToCoach(ref);
        case ObjectType::kPhysio:
            return ToPhysio(ref);
        case ObjectType::kAgent:
            return ToAgent(ref);
        case ObjectType::kCommercialManager:
            return ToCommercialManager(ref);
        default:
            return nullptr;
    }
}

Person* ToPerson(ObjectRef ref) {
    return ref.IsNull() ? nullptr : ResolvePerson(ref);
}

// Fixtures come from the fixture system and not from a world table, so WorldFor is not used and
// its index and type tests are repeated here.
Fixture* ToFixture(ObjectRef ref) {
    const FixtureSystem* fixtures = CurrentFixtureSystem();
    if (!fixtures || ref.index == 0 || ref.type != ObjectType::kFixture) return nullptr;
    return fixtures->GetFixture(ref);
}

CompetitionDefinition* ToCompetition(ObjectRef ref) {
    if (ref.index == 0 ||
        (ref.type != ObjectType::kLeagueDefinition && ref.type != ObjectType::kCupDefinition)) {
        return nullptr;
    }
    // The whole reference is passed on, not just the index, because leagues and cups share this
    // lookup.
    return FindDefinition(ref);
}

Offer* ToOfferRecord(ObjectRef ref) {
    GameWorld* world = CurrentWorld();
    if (!world || ref.index == 0) return nullptr;
    switch (ref.type) {
        case ObjectType::kOffer:
        case ObjectType::kClubShop:
        case ObjectType::kLoanOffer:
        case ObjectType::kTransferOffer:
        case ObjectType::kMedicalCentre:
        case ObjectType::kTrainingCentre:
            // Several record types live in one list, so the search key is the full reference. The
            // type part is what separates club shop 12 from medical centre 12.
            return world->Offers().Find(ref);
        default:
            return nullptr;
    }
}

// Calls only exact lookups and never another related-object function, so the functions built on it
// cannot loop back into themselves.
Club* GetClub(ObjectRef ref) {
    if (ref.IsNull()) return nullptr;
    switch (ref.type) {
        case ObjectType::kClub:
            return ToClub(ref);
        case ObjectType::kChairman:
            // A chairman has no table of his own here; his index is his club's index. Chairman 12
            // is retagged as club 12 so that ToClub accepts it.
            return ToClub(ObjectRef(ref.index, ObjectType::kClub));
        case ObjectType::kStadium: {
            // The stadium stores a bare club index, so a club reference is built from it. An index
            // of 0 makes an empty reference and ends as null.
            const Stadium* stadium = ToStadium(ref);
            return stadium ? ToClub(ObjectRef(static_cast<std::uint16_t>(stadium->GetClubIndex()),
                                              ObjectType::kClub))
                           : nullptr;
        }
        // Only the facility records lead to a club. Plain, loan and transfer offers reach the
        // default branch and give null, although ToOfferRecord can find them.
        case ObjectType::kMedicalCentre:
        case ObjectType::kClubShop:
        case ObjectType::kTrainingCentre: {
            const Offer* offer = ToOfferRecord(ref);
            return offer ? ToClub(offer->club) : nullptr;
        }
        default:
            if (IsPersonType(ref.type)) {
                const Person* person = ResolvePerson(ref);
                return person ? ToClub(person->GetClubRef()) : nullptr;
            }
            return nullptr;
    }
}

ObjectRef GetClubRef(ObjectRef ref) {
    if (ref.IsNull()) return ObjectRef();
    // A club reference is handed back without a lookup, so a non-empty answer does not prove that
    // the club exists. Callers that need the object must still resolve it.
    if (ref.type == ObjectType::kClub) return ref;
    const Club* club = GetClub(ref);
    return club ? club->m_ref : ObjectRef();
}

Country* GetCountry(ObjectRef ref) {
    if (ref.IsNull()) return nullptr;
    switch (ref.type) {
        case ObjectType::kCountry:
            return ToCountry(ref);
        case ObjectType::kCity: {
            City* city = ToCity(ref);
            if (!city) return nullptr;
            return ToCountry(ObjectRef(static_cast<std::uint16_t>(city->countryIndex), ObjectType::kCountry));
        }
        case ObjectType::kFixture: {
            const Fixture* fixture = ToFixture(ref);
            const CompetitionDefinition* definition = fixture ? fixture->GetDefinition() : nullptr;
            return definition ? ToCountry(definition->Country()) : nullptr;
        }
        case ObjectType::kLeagueDefinition:
        case ObjectType::kCupDefinition: {
            const CompetitionDefinition* definition = ToCompetition(ref);
            return definition ? ToCountry(definition->Country()) : nullptr;
        }
        case ObjectType::kPublic:
            return ToCountry(ObjectRef(kPublicCountry, ObjectType::kCountry));
        default:
            if (IsPersonType(ref.type)) {
                // A person's own country is used, not his club's: a player of country 5 at a club
                // in country 9 gives country 5. If his country does not resolve, the answer is
                // null, with no fallback to the club.
                const Person* person = ResolvePerson(ref);
                return person ? ToCountry(person->GetCountryRef()) : nullptr;
            }
            // Reached by clubs, chairmen, stadiums and facility records, which have no case of
            // their own above.
            if (const Club* club = GetClub(ref)) return ToCountry(club->m_country);
            return nullptr;
    }
}

City* GetCity(ObjectRef ref) {
    if (ref.IsNull()) return nullptr;
    if (ref.type == ObjectType::kCity) return ToCity(ref);
    const Club* club = GetClub(ref);
    return club ? ToCity(club->m_city) : nullptr;
}

Stadium* GetStadium(ObjectRef ref) {
    if (ref.IsNull()) return nullptr;
    // Answered before GetClub is asked, so a stadium without a club still resolves.
    if (ref.type == ObjectType::kStadium) return ToStadium(ref);
    const Club* club = GetClub(ref);
    return club ? ToStadium(club->m_stadium) : nullptr;
}

Manager* GetManager(ObjectRef ref) {
    if (ref.IsNull()) return nullptr;
    if (ref.type == ObjectType::kComputerManager) return ToManager(ref);
    // A UserManager converts to Manager, which lets one return type serve both tables.
    if (ref.type == ObjectType::kUserManager) return ToUser(ref);
    const Club* club = GetClub(ref);
    const ClubRoster* roster = club ? club->GetRoster() : nullptr;
    if (!roster) return nullptr;
    // The roster holds a reference, not a pointer, and it may name either kind of manager. An
    // empty one fails the type test in ToManager and gives null.
    const ObjectRef manager = roster->GetManager();
    if (manager.type == ObjectType::kUserManager) return ToUser(manager);
    return ToManager(manager);
}

Physio* GetPhysio(ObjectRef ref) {
    if (ref.IsNull()) return nullptr;
    if (ref.type == ObjectType::kPhysio) return ToPhysio(ref);
    const Club* club = GetClub(ref);
    const ClubRoster* roster = club ? club->GetRoster() : nullptr;
    return roster ? roster->GetPhysio() : nullptr;
}

CommercialManager* GetCommercialManager(ObjectRef ref) {
    if (ref.IsNull()) return nullptr;
    if (ref.type == ObjectType::kCommercialManager) return ToCommercialManager(ref);
    const Club* club = GetClub(ref);
    const ClubRoster* roster = club ? club->GetRoster() : nullptr;
    return roster ? roster->GetCommercialManager() : nullptr;
}

Tactic* GetTactic(ObjectRef ref) {
    if (ref.IsNull()) return nullptr;
    if (ref.type == ObjectType::kTactic) return ToTactic(ref);
    const Club* club = GetClub(ref);
    if (!club) return nullptr;
    const ClubRoster* roster = club->GetRoster();
    const ObjectRef manager = roster ? roster->GetManager() : ObjectRef();
    if (manager.type == ObjectType::kUserManager) {
        // If the user manager does not resolve, control leaves the branch and reaches the club's
        // own tactic at the end.
        if (UserManager* user = ToUser(manager)) return user->PreferredTactic();
    } else if (manager.type == ObjectType::kComputerManager) {
        if (const Manager* computer = ToManager(manager)) {
            // Only the index of the stored preference is used, and the type is set to kTactic so
            // that ToTactic accepts it. Once the computer manager resolves, this result is final:
            // an index of 0 gives null and the club's tactic is not tried.
            return ToTactic(ObjectRef(computer->preferredTactic.index, ObjectType::kTactic));
        }
    }
    return ToTactic(club->m_tactic);
}

Offer* GetOfferRecord(ObjectRef ref) {
    if (ref.IsNull()) return nullptr;
    if (Offer* offer = ToOfferRecord(ref)) return offer;
    const Club* club = GetClub(ref);
    const UserTable* users = CurrentUsers();
    // The shop fallback applies only when the club is the one the current user runs; every other
    // club gives null.
    if (!club || !users || !users->GetCurrentClubRef().Equals(club->m_ref)) {
        return nullptr;
    }
    // A club shop record carries its club's index, so for club 12 the record looked up is club
    // shop 12.
    return ToOfferRecord(ObjectRef(club->m_ref.index, ObjectType::kClubShop));
}

CompetitionDefinition* GetClubCompetition(ObjectRef ref) {
    if (ref.IsNull()) return nullptr;
    if (ref.type == ObjectType::kLeagueDefinition) return ToCompetition(ref);
    const Club* club = GetClub(ref);
    // The club's league reference is followed only when it really names a league; any other type
    // there, or an empty one, gives null.
    if (!club || club->m_league.type != ObjectType::kLeagueDefinition) return nullptr;
    return ToCompetition(club->m_league);
}

CompetitionDefinition* GetCompetition(ObjectRef ref) {
    if (ref.IsNull()) return nullptr;
    if (ref.type == ObjectType::kFixture) {
        const Fixture* fixture = ToFixture(ref);
        return fixture ? fixture->GetDefinition() : nullptr;
    }
    // Cups must be taken here, because GetClubCompetition accepts leagues only and would find no
    // club for a cup.
    if (ref.type == ObjectType::kCupDefinition) return ToCompetition(ref);
    return GetClubCompetition(ref);
}

std::int32_t GetRating(ObjectRef ref) {
    if (ref.IsNull()) return -1;
    if (ref.type == ObjectType::kPlayer) {
        const Player* player = ToPlayer(ref);
        return player ? player->CurrentRating() : -1;
    }
    if (IsPersonType(ref.type)) {
        const Person* person = ResolvePerson(ref);
        // The mask keeps the low byte, so the result lies in 0..255 and cannot be mistaken for the
        // -1 that means no rating. A value of -56 would come out as 200.
        return person ? (person->GetAbility() & 0xFF) : -1;
    }
    if (ref.type == ObjectType::kClub) {
        const Club* club = ToClub(ref);
        return club ? (club->TeamStrength() & 0xFF) : -1;
    }
    return -1;
}

const char* GetTypeName(ObjectRef ref) {
    if (ref.type == ObjectType::kCoach) {
        // A coach who does not resolve falls through to the general name of the coach type.
        if (const Coach* coach = ToCoach(ref)) return coach->RoleName();
    }
    return ObjectTypeName(ref.type, LanguageStrings());
}

// Each case either writes a proper name and returns, or breaks out to the last line, which writes
// the type name. An object that exists but is inactive or not set up is therefore still shown as
// its type.
void GetName(ObjectRef ref, char* buffer, std::size_t size) {
    // Needed here as well as in Copy, because the person branches hand the buffer straight to the
    // object's own method.
    if (!buffer || size == 0) return;
    switch (ref.type) {
        case ObjectType::kPlayer:
            if (Player* player = ToPlayer(ref); player && player->IsActive()) {
                return player->GetShortName(buffer, size);
            }
            break;
        case ObjectType::kComputerManager:
            if (Manager* manager = ToManager(ref); manager && manager->IsActive()) {
                return manager->GetFullName(buffer, size);
            }
            break;
        case ObjectType::kScout:
        case ObjectType::kCoach:
        case ObjectType::kPhysio:
        case ObjectType::kAgent:
        case ObjectType::kCommercialManager:
        case ObjectType::kUserManager:
            if (Person* person = ResolvePerson(ref); person && person->IsActive()) {
                return person->GetFullName(buffer, size);
            }
            break;
        case ObjectType::kClub:
            if (Club* club = ToClub(ref); club && club->IsSetUp()) return Copy(club->GetName(), buffer, size);
            break;
        case ObjectType::kStadium:
            if (Stadium* stadium = ToStadium(ref); stadium && stadium->valid) {
                return Copy(stadium->GetName(), buffer, size);
            }
            break;
        case ObjectType::kCity:
            if (City* city = ToCity(ref); city && city->named) return Copy(city->GetName(), buffer, size);
            break;
        case ObjectType::kCountry:
            if (Country* country = ToCountry(ref); country && (country->flags & Country::kFlagLoaded)) {
                return Copy(country->GetName(), buffer, size);
            }
            break;
        default:
            break;
    }
    // GetTypeName may give null; Copy turns that into an empty string, so a usable buffer always
    // ends up terminated on this path.
    Copy(GetTypeName(ref), buffer, size);
}

}  // namespace varnok::refs
