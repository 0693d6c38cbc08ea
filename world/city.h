#pragma once
// Cities: the world table "Cities" of up to 673 slots, loaded at a new game
// from "ASSETS\WORLD\CITIES.BIN" and never saved. Clubs and stadiums name
// their city.

#include <cstddef>
#include <cstdint>

#include "base/object_ref.h"
#include "base/world_table.h"
#include "world/world_data_file.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class WadArchive;

// One 8-byte record of CITIES.BIN:
//   0 3 bytes packed value (the low 24 bits of the u32 at offset 0)
//   3 u8  country index
//   4 u16 name id
//   6 u16 bits 0-9 city index (0: the record is skipped); bits 10-15 not read
struct CityFileRecord {
    static constexpr std::size_t kSize = 8;

    std::uint32_t packedValue = 0;  // 24 bits
    std::uint8_t countryIndex = 0;
    std::uint16_t nameId = 0;
    std::uint16_t index = 0;  // 10 bits

    // Reads one record; false (the reader failed) when fewer than 8 bytes remain.
    bool Read(ByteReader& in);
    // Writes the 8 bytes; the packed value and the index are cut to their widths.
    void Write(ByteWriter& out) const;
};

class City {
public:
    static constexpr std::uint8_t kType = ObjectType::kCity;

    City() = default;
    City(const City&) = delete;
    City& operator=(const City&) = delete;

    // Fills the city from its file record: own reference {index, 17}, the
    // country index, the name id, the packed value and both flags. 1, or 0
    // (nothing changed) for a null record or city index 0.
    std::int32_t FromFileRecord(const CityFileRecord* record);
    // The name from the world string table of the current world; "" (never
    // null) when there is no world, no table or no such text.
    const char* GetName() const;

    ObjectRef ref;
    std::uint16_t nameId = 0;
    std::uint32_t packedValue = 0;
    // Index of the city's country (type 18).
    std::int32_t countryIndex = 0;
    std::uint8_t loaded = 0;
    // Set with loaded; naming a city through a reference requires it.
    std::uint8_t named = 0;
};

class CityTable : public WorldTable<City> {};

// Loads the cities from "ASSETS\WORLD\CITIES.BIN" (kCitiesFileLayout) read
// through `archive` (loose files only when null): creates the table ("Cities", 673) and fills one city per
// record with a non-zero index. 0; 21 when the file is missing; 4 when the
// file is malformed (shorter than its header and record count say), the
// table cannot be created or a record is refused (an index that is out of
// range or given twice).
std::int32_t LoadCitiesBin(CityTable& table, WadArchive* archive);
// The same from the file's bytes.
std::int32_t LoadCitiesFromMemory(CityTable& table, const std::uint8_t* data, std::size_t size);

}  // namespace varnok
