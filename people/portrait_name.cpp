/*
 * Turns a reference and a mood value into a text key without storing anything. PortraitName
 * settles the country and the number of variants by the reference's type, then draws the variant
 * from a generator seeded with PortraitSeed, so equal inputs in the same world give the same key.
 * The small helpers each turn one value into one part of that key and have an answer for values
 * they don't list.
 */
#include "people/portrait_name.h"

#include <cstdio>

#include "base/random.h"
#include "people/club.h"
#include "people/name_pools.h"
#include "people/person.h"
#include "world/game_world.h"
#include "world/main_countries.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

constexpr std::int32_t kChairmanVariants = 11;
constexpr std::int32_t kPersonVariants = 23;

const char* PrefixOf(std::uint8_t type) {
    switch (type) {
        case ObjectType::kScout:
            return "SC";
        case ObjectType::kCoach:
        case ObjectType::kPhysio:
            return "Co";
        case ObjectType::kChairman:
            return "CH";
        case ObjectType::kCommercialManager:
            return "CM";
        case ObjectType::kPublic:
            return "JO";
        default:
            return "";
    }
}

const char* GroupOf(std::int32_t country) {
    constexpr const char* kGroups[] = {"_NE", "_SE", "_AF", "_HC"};
    // The mask keeps the index inside the four entries, whatever group number comes back.
    return kGroups[PortraitCountryGroup(country) & 3];
}

const char* MoodOf(std::int32_t mood) {
    switch (PortraitMoodBand(mood)) {
        case 1:
            return "VeryHappy";
        case 2:
            return "Pleased";
        case 4:
            return "Sad";
        case 5:
            return "Angry";
        default:
            return "Normal";
    }
}

std::uint32_t WorldSeed() {
    const GameWorld* world = CurrentWorld();
    return world ? world->WorldSeed() : 0u;
}

}  // namespace

std::uint32_t PortraitSeed(ObjectRef ref) {
    if (ref.IsNull()) return 0;
    const std::uint32_t base = WorldSeed();
    if (ref.type == ObjectType::kChairman) {
        // A chairman's reference carries his club's index, so swapping the type leads to the club.
        const Club* club = refs::ToClub(ObjectRef(ref.index, ObjectType::kClub));
        const GameWorld* world = CurrentWorld();
        if (!club || !world) return 0;
        const std::uint32_t firstName = world->Names().RandomFirstName(club->ChairmanSeed(), club->m_country);
        return base + firstName + static_cast<std::uint32_t>(club->ChairmanWealth()) + 401865u;
    }
    if (ref.type == ObjectType::kPublic) return base + 57493u;
    const Person* person = refs::ToPerson(ref);
    if (!person) return 0;
    // The type goes into the top byte and the index below it: type 2 with index 5 gives
    // 0x02000005, so equal indexes of different kinds start apart.
    return base + ((static_cast<std::uint32_t>(ref.type) << 24) + ref.index) + person->GetFirstNameId() +
           person->GetSurnameId() + 5367u;
}

std::int32_t PortraitName(char* buffer, std::size_t size, ObjectRef ref, std::int32_t mood) {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    std::int32_t country = 0;
    std::int32_t variants = kPersonVariants;
    if (ref.type == ObjectType::kChairman) {
        const Club* club = ref.index == 0 ? nullptr : refs::ToClub(ObjectRef(ref.index, ObjectType::kClub));
        if (!club) return 0;
        country = club->m_country.index;
        variants = kChairmanVariants;
    } else if (ref.type == ObjectType::kPublic) {
        country = kPublicCountry;
    } else {
        const Person* person = ref.IsNull() ? nullptr : refs::ToPerson(ref);
        if (!person) return 0;
        country = person->GetCountryRef().index;
    }
    MinStdRandom generator(PortraitSeed(ref));
    // The remainder runs from 0 to variants - 1, so 1 is added: with 23 variants a draw of 45
    // leaves 22 and gives variant 23.
    const std::int32_t variant =
        static_cast<std::int32_t>(generator.Next() % static_cast<std::uint32_t>(variants)) + 1;
    // At least two digits are written, so variant 7 appears as 07. A short buffer cuts the name,
    // but the variant is still returned.
    std::snprintf(buffer, size, "%s%s%2.2d_%s", PrefixOf(ref.type), GroupOf(country), variant, MoodOf(mood));
    return variant;
}

}  // namespace varnok
