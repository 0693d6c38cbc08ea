/*
 * Turns the records of the cities file into entries of the city table. The shared world-file
 * loader hands each record to FillCity, which unpacks it through CityFileRecord and copies it with
 * FromFileRecord; the two public loaders differ only in where the bytes come from.
 */
#include "world/city.h"

#include <span>

#include "base/byte_io.h"
#include "world/current_world.h"
#include "world/game_world.h"

namespace varnok {

bool CityFileRecord::Read(ByteReader& in) {
    if (!in.has(kSize)) {
        in.fail();
        return false;
    }
    // One word carries two fields: 0x12000345 gives country 0x12 (18) and packed value 0x345.
    std::uint32_t first = in.u32();
    packedValue = first & 0xFFFFFFu;
    countryIndex = static_cast<std::uint8_t>(first >> 24);
    nameId = in.u16();
    index = static_cast<std::uint16_t>(in.u16() & 0x3FFu);
    return in.ok();
}

void CityFileRecord::Write(ByteWriter& out) const {
    out.u32((packedValue & 0xFFFFFFu) | (static_cast<std::uint32_t>(countryIndex) << 24));
    out.u16(nameId);
    out.u16(static_cast<std::uint16_t>(index & 0x3FFu));
}

// The index is checked before any field is set, so a refused record leaves the city unchanged.
std::int32_t City::FromFileRecord(const CityFileRecord* record) {
    if (!record || record->index == 0) return 0;
    ref = ObjectRef(record->index, kType);
    countryIndex = record->countryIndex;
    nameId = record->nameId;
    packedValue = record->packedValue & 0xFFFFFFu;
    loaded = 1;
    named = 1;
    return 1;
}

const char* City::GetName() const {
    return WorldText(nameId);
}

namespace {

std::int32_t FillCity(City& city, std::int32_t /*slot*/, ByteReader& in) {
    CityFileRecord record;
    if (!record.Read(in)) return kTableFailed;
    return city.FromFileRecord(&record) == 1 ? kTableOk : kTableFailed;
}

}  // namespace

std::int32_t LoadCitiesBin(CityTable& table, WadArchive* archive) {
    return LoadWorldTableFile(table, kCitiesFileLayout, kCitiesFileLayout.path, archive, FillCity);
}

std::int32_t LoadCitiesFromMemory(CityTable& table, const std::uint8_t* data, std::size_t size) {
    // Null data counts as an empty file, whatever size is passed.
    return LoadWorldTable(table, kCitiesFileLayout, std::span<const std::uint8_t>(data, data ? size : 0),
                          FillCity);
}

}  // namespace varnok
