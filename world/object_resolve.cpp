#include "world/object_resolve.h"

#include <cstdio>

#include "base/object_types.h"
#include "people/club.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/staff.h"
#include "people/tactic.h"
#include "world/city.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/stadium.h"
#include "world/user_table.h"

namespace varnok::refs {

namespace {

// The current world when the reference is non-empty and of `type`, else null.
GameWorld* WorldFor(ObjectRef ref, std::uint8_t type) {
    GameWorld* world = CurrentWorld();
    return (world && ref.index != 0 && ref.type == type) ? world : nullptr;
}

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

Player* ToPlayerUnchecked(ObjectRef ref) {
    GameWorld* world = CurrentWorld();
    if (!world || ref.index == 0 || ref.type == 0) return nullptr;
    return world->Players().GetItem(ref.index);
}

UserManager* ToUser(ObjectRef ref) {
    GameWorld* world = WorldFor(ref, ObjectType::kUserManager);
    return world ? world->Users().GetItem(ref.index) : nullptr;
}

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
        case ObjectType::kPublic:
            return ToCountry(ObjectRef(kPublicCountryIndex, ObjectType::kCountry));
        default:
            if (Person* person = ResolvePerson(ref)) return ToCountry(person->GetCountryRef());
            return nullptr;
    }
}

City* GetCity(ObjectRef ref) {
    if (ref.IsNull()) return nullptr;
    switch (ref.type) {
        case ObjectType::kCity:
            return ToCity(ref);
        default:
            return nullptr;
    }
}

Stadium* GetStadium(ObjectRef ref) {
    if (ref.IsNull()) return nullptr;
    switch (ref.type) {
        case ObjectType::kStadium:
            return ToStadium(ref);
        default:
            return nullptr;
    }
}

std::int32_t GetRating(ObjectRef ref) {
    if (ref.IsNull()) return -1;
    if (ref.type == ObjectType::kPlayer) {
        const Player* player = ToPlayer(ref);
        return player ? player->CurrentRating() : -1;
    }
    if (IsPersonType(ref.type)) {
        const Person* person = ResolvePerson(ref);
        return person ? (person->GetAbility() & 0xFF) : -1;
    }
    if (ref.type == ObjectType::kClub) {
        const Club* club = ToClub(ref);
        return club ? (club->TeamStrength() & 0xFF) : -1;
    }
    return -1;
}

const char* GetTypeName(ObjectRef ref) {
    return ObjectTypeName(ref.type, LanguageStrings());
}

void GetName(ObjectRef ref, char* buffer, std::size_t size) {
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
    Copy(GetTypeName(ref), buffer, size);
}

}  // namespace varnok::refs
