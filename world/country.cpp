#include "world/country.h"

#include <span>

#include "base/byte_io.h"
#include "base/string_table.h"
#include "world/game_world.h"
#include "world/world_data_file.h"

namespace varnok {

bool CountryFileRecord::Read(ByteReader& in) {
    if (!in.has(kSize)) {
        in.fail();
        return false;
    }
    nameId = in.u16();
    nationalityId = in.u16();
    in.skip(2);
    valueC = in.u16();
    nameId2 = in.u16();
    nameId3 = in.u16();
    nameId4 = in.u16();
    index = in.u8();
    valueB = static_cast<std::uint8_t>(in.u8() & 0x7Fu);
    valueA = static_cast<std::uint8_t>(in.u32() & 0x1Fu);
    return in.ok();
}

void CountryFileRecord::Write(ByteWriter& out) const {
    out.u16(nameId);
    out.u16(nationalityId);
    out.u16(0);
    out.u16(valueC);
    out.u16(nameId2);
    out.u16(nameId3);
    out.u16(nameId4);
    out.u8(index);
    out.u8(static_cast<std::uint8_t>(valueB & 0x7Fu));
    out.u32(valueA & 0x1Fu);
}

std::int32_t Country::FromFileRecord(const CountryFileRecord* record) {
    if (!record || record->index == 0) return 0;
    ref = ObjectRef(record->index, kType);
    nameId = record->nameId;
    nameId2 = record->nameId2;
    nameId3 = record->nameId3;
    nameId4 = record->nameId4;
    nameId6 = record->nameId;
    nameId7 = record->nameId;
    nationalityId = record->nationalityId;
    valueA = record->valueA & 0x1F;
    valueB = record->valueB & 0x7F;
    valueC = record->valueC;
    flags |= kFlagLoaded | kFlagModeOnePass;
    return 1;
}

void Country::Reset() {
    ref = ObjectRef();
    nameId = nameId2 = nameId3 = nameId4 = nameId7 = nameId6 = 0;
    nationalityId = 0;
    valueA = valueB = valueC = 0;
    playerCount = 0;
    flags &= ~(kFlagActive | kFlagLoaded | kFlagModeOnePass);
    squad.reset();
}

std::uint16_t Country::NameIdForLanguage(std::int32_t language) const {
    switch (language) {
        case 2:
            return nameId2;
        case 3:
            return nameId3;
        case 4:
            return nameId4;
        case 6:
            return nameId6;
        case 7:
            return nameId7;
        default:
            return nameId;
    }
}

const char* Country::GetName() const {
    const GameWorld* world = CurrentWorld();
    const StringTable* strings = WorldStrings();
    if (!world || !strings) return nullptr;
    return strings->GetString(NameIdForLanguage(world->Language()));
}

const char* Country::GetNationality() const {
    const StringTable* strings = WorldStrings();
    return strings ? strings->GetString(nationalityId) : nullptr;
}

namespace {

std::int32_t FillCountry(Country& country, std::int32_t /*slot*/, ByteReader& in) {
    CountryFileRecord record;
    if (!record.Read(in)) return kTableFailed;
    return country.FromFileRecord(&record) == 1 ? kTableOk : kTableFailed;
}

}  // namespace

std::int32_t LoadCountries(CountryTable& table, WadArchive* archive) {
    return LoadWorldTableFile(table, kCountriesFileLayout, kCountriesFileLayout.path, archive, FillCountry);
}

std::int32_t LoadCountriesFromMemory(CountryTable& table, const std::uint8_t* data, std::size_t size) {
    return LoadWorldTable(table, kCountriesFileLayout, std::span<const std::uint8_t>(data, data ? size : 0),
                          FillCountry);
}

}  // namespace varnok
