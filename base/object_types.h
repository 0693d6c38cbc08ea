#pragma once
// The type codes of object references and the per-type descriptor table:
// for every code 0..64 the language-table text that names the type and
// whether the type is a person.

#include <cstdint>

namespace varnok {

class StringTable;

// Type codes with a meaning in the world. Other subsystems use further codes
// in their own lists; those have no resolver of the world.
namespace ObjectType {
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kPlayer = 3;
inline constexpr std::uint8_t kComputerManager = 4;
inline constexpr std::uint8_t kScout = 6;
inline constexpr std::uint8_t kCoach = 7;
inline constexpr std::uint8_t kPhysio = 8;
inline constexpr std::uint8_t kAgent = 9;
// A club's chairman: resolves as the club of the same index.
inline constexpr std::uint8_t kChairman = 13;
inline constexpr std::uint8_t kFixture = 14;
inline constexpr std::uint8_t kClub = 15;
inline constexpr std::uint8_t kStadium = 16;
inline constexpr std::uint8_t kCity = 17;
inline constexpr std::uint8_t kCountry = 18;
// A league or cup definition.
inline constexpr std::uint8_t kCompetition = 21;
inline constexpr std::uint8_t kTactic = 22;
inline constexpr std::uint8_t kUserManager = 23;
inline constexpr std::uint8_t kCommercialManager = 26;
// Records of the offer list; 30, 33 and 60 are the facility offers.
inline constexpr std::uint8_t kOffer29 = 29;
inline constexpr std::uint8_t kOffer30 = 30;
inline constexpr std::uint8_t kOffer31 = 31;
inline constexpr std::uint8_t kOffer32 = 32;
inline constexpr std::uint8_t kOffer33 = 33;
// The public as the sender of a message (no object).
inline constexpr std::uint8_t kPublic = 34;
// A competition definition of the second kind.
inline constexpr std::uint8_t kCompetition2 = 38;
inline constexpr std::uint8_t kOffer60 = 60;
}  // namespace ObjectType

// The country a kPublic reference belongs to.
inline constexpr std::uint16_t kPublicCountryIndex = 29;

struct ObjectTypeInfo {
    // Flag bit 0: the type is a person.
    static constexpr std::uint32_t kPerson = 0x1;

    std::uint8_t code;
    // Language-table text naming the type.
    std::uint32_t nameId;
    std::uint32_t flags;
};

inline constexpr std::int32_t kObjectTypeCount = 65;
// The text of every code without a name of its own.
inline constexpr std::uint32_t kUnnamedTypeTextId = 306;

// The descriptor of a type code. Codes beyond the table (65 and up, which only
// damaged data carries) get the descriptor of an unnamed, non-person type.
const ObjectTypeInfo& GetObjectTypeInfo(std::uint8_t type);
// The whole table, kObjectTypeCount entries in code order.
const ObjectTypeInfo* ObjectTypeTable();
// True for the person types (2-11, 23 and 26).
bool IsPersonType(std::uint8_t type);
// The type's name from a language table: " " for type 0, else the table's
// text for the descriptor's id; null when there is no table or no such text.
const char* ObjectTypeName(std::uint8_t type, const StringTable* strings);

}  // namespace varnok
