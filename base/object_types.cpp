/*
 * Answers what a type code is called and whether it stands for a person, from a table indexed by
 * the code and built at compile time. GetObjectTypeInfo is the bounds-checked way in, used by both
 * the person test and the name lookup. The table holds only text ids; the words come from the
 * StringTable the caller passes.
 */
#include "base/object_types.h"

#include <array>

#include "base/string_table.h"

namespace varnok {

namespace {

struct NamedType {
    std::uint8_t code;
    std::uint32_t nameId;
};

// Codes with a name of their own; every other code is named by text 306.
constexpr NamedType kNamedTypes[] = {
    {1, 405},  {2, 404},  {3, 319},  {4, 320},  {5, 406},  {6, 322},  {7, 407},  {8, 323},  {9, 324},
    {10, 408}, {11, 409}, {12, 410}, {13, 321}, {14, 411}, {15, 904}, {16, 236}, {17, 412}, {18, 413},
    {19, 893}, {20, 414}, {21, 415}, {22, 144}, {23, 416}, {24, 417}, {25, 418}, {26, 325}, {27, 250},
    {29, 422}, {30, 423}, {31, 424}, {32, 425}, {33, 426}, {34, 251}, {35, 430}, {36, 431}, {37, 432},
    {41, 433}, {42, 434}, {43, 435}, {44, 436}, {61, 795},
};

constexpr std::uint8_t kPersonTypes[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 23, 26};

// The default fill must come first, since the two later passes overwrite parts of it: code 3 ends
// with text 319 and the person flag, while code 28, in neither list, keeps the default text and no
// flag.
constexpr std::array<ObjectTypeInfo, kObjectTypeCount> BuildTable() {
    std::array<ObjectTypeInfo, kObjectTypeCount> table{};
    for (std::int32_t code = 0; code < kObjectTypeCount; ++code) {
        table[code] = ObjectTypeInfo{static_cast<std::uint8_t>(code), kUnnamedTypeTextId, 0};
    }
    for (const NamedType& named : kNamedTypes) table[named.code].nameId = named.nameId;
    for (std::uint8_t code : kPersonTypes) table[code].flags |= ObjectTypeInfo::kPerson;
    return table;
}

constexpr std::array<ObjectTypeInfo, kObjectTypeCount> kTypeTable = BuildTable();

// What a code beyond the table reads as.
constexpr ObjectTypeInfo kUnknownType{0xFF, kUnnamedTypeTextId, 0};

}  // namespace

const ObjectTypeInfo& GetObjectTypeInfo(std::uint8_t type) {
    return type < kObjectTypeCount ? kTypeTable[type] : kUnknownType;
}

const ObjectTypeInfo* ObjectTypeTable() {
    return kTypeTable.data();
}

bool IsPersonType(std::uint8_t type) {
    return (GetObjectTypeInfo(type).flags & ObjectTypeInfo::kPerson) != 0;
}

const char* ObjectTypeName(std::uint8_t type, const StringTable* strings) {
    // Tested before `strings`, so type 0 gets its name even without a table.
    if (type == ObjectType::kNone) return " ";
    if (!strings) return nullptr;
    return strings->GetString(static_cast<std::int32_t>(GetObjectTypeInfo(type).nameId));
}

}  // namespace varnok
