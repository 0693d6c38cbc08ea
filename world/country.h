#pragma once
// Countries: the world table "Countries" of up to 144 countries, loaded at a
// new game from "ASSETS\WORLD\COUNTRIES.BIN" and never saved (a load rebuilds
// it through the new game). Countries give nationalities to persons and clubs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/dyn_array.h"
#include "base/object_ref.h"
#include "base/world_table.h"
#include "people/team_sheet.h"
#include "world/game_clock.h"
#include "world/main_countries.h"
#include "world/world_data_file.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class StringTable;
class WadArchive;

// One 20-byte record of COUNTRIES.BIN:
//   0 u16 name id (default; also used for languages 1, 5, 6 and 7)
//   2 u16 nationality id
//   4 u16 not read (written as 0)
//   6 u16 value C
//   8 u16 name id, language 2
//  10 u16 name id, language 3
//  12 u16 name id, language 4
//  14 u8  country index (0: the record is skipped)
//  15 u8  bits 0-6 value B
//  16 u32 bits 0-4 value A
struct CountryFileRecord {
    static constexpr std::size_t kSize = 20;

    std::uint16_t nameId = 0;
    std::uint16_t nationalityId = 0;
    std::uint16_t valueC = 0;
    std::uint16_t nameId2 = 0;
    std::uint16_t nameId3 = 0;
    std::uint16_t nameId4 = 0;
    std::uint8_t index = 0;
    std::uint8_t valueB = 0;  // 7 bits
    std::uint8_t valueA = 0;  // 5 bits

    // Reads one record; false (the reader failed) when fewer than 20 bytes remain.
    bool Read(ByteReader& in);
    // Writes the 20 bytes; values A and B are cut to their widths.
    void Write(ByteWriter& out) const;
};

class Country {
public:
    static constexpr std::uint8_t kType = ObjectType::kCountry;
    // Flag bits.
    static constexpr std::uint32_t kFlagActive = 0x1;       // its competitions are played
    static constexpr std::uint32_t kFlagLoaded = 0x2;       // filled from the file
    static constexpr std::uint32_t kFlagModeOnePass = 0x4;  // visited by mode-1 daily passes

    Country() = default;
    Country(const Country&) = delete;
    Country& operator=(const Country&) = delete;

    // Fills the country from its file record: own reference {index, 18}, the
    // name ids (the default one also for languages 6 and 7), the nationality
    // id, values A, B and C, and the loaded and mode-1 flags. 1, or 0 (nothing
    // changed) for a null record or index 0.
    std::int32_t FromFileRecord(const CountryFileRecord* record);
    // Clears every field and flag.
    void Reset();

    // The world string id of the name for a language: languages 2, 3, 4, 6
    // and 7 have their own id, every other language the default one.
    std::uint16_t NameIdForLanguage(std::int32_t language) const;
    // The name in the game language from the world string table of the
    // current world; "" (never null) when there is no world, no table or no
    // such text (an id the file gave past the table).
    const char* GetName() const;
    // The nationality text (the same in every language); "" as GetName.
    const char* GetNationality() const;

    ObjectRef ref;
    std::uint16_t nameId = 0;
    std::uint16_t nameId2 = 0;
    std::uint16_t nameId3 = 0;
    std::uint16_t nameId4 = 0;
    std::uint16_t nameId7 = 0;
    std::uint16_t nameId6 = 0;
    std::uint16_t nationalityId = 0;
    std::int32_t valueA = 0;
    std::int32_t valueB = 0;
    std::int32_t valueC = 0;
    // Players of this nationality.
    std::int32_t playerCount = 0;
    std::uint32_t flags = 0;
    // The national squad of a country that fields a national team; null
    // for every other country.
    std::unique_ptr<NationalSquad> squad;
};

// A flag's place in the flags texture: kind 3 and a rectangle in texture
// units of a 256 x 256 texture of 10 columns of 25 x 15 pixel flags.
struct FlagTexCoords {
    std::int32_t kind = 0;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

class CountryTable : public WorldTable<Country> {
public:
    // Every active country (flag bit 0) in index order, at most 20; the count.
    std::int32_t ListActiveCountries(RefList& list) const;
    // The same with the given country first when it is a main country and active.
    std::int32_t ListActiveUserCountryFirst(RefList& list, ObjectRef userCountry) const;
    // Every country in presentation order: the language's head of countries
    // (those that exist), then the rest by nationality text; the count.
    std::int32_t ListForLanguage(RefList& list, std::int32_t language) const;
    // Recounts every country's players from the world's player database.
    void CountPlayers();
    // The countries' daily update: on a step with the new-month bit, each
    // country with a national squad selects it and picks its eleven; in
    // mode 1 only countries with flag bit 2. Always 0.
    std::int32_t DailyUpdate(const GameClock& clock, std::int32_t mode);
};

// Fills the list with the six main countries (type 18); the count.
std::int32_t ListMainCountries(RefList& list);
bool IsMainCountry(std::int32_t index);
// True for the home nations (kHomeNations).
bool IsHomeNation(std::int32_t index);
// The flag rectangle of a country index (index 0 counts as 1).
FlagTexCoords GetFlagTexCoords(std::int32_t index);
// The league whose leading club gives a main country's transfer-window
// months (MainCountryFigures::windowLeague); 0 for any other country.
std::int32_t WindowLeagueDefinition(std::int32_t index);

// Sort orders over country indices: a missing country first; by nationality
// text (byte-wise, the shorter prefix first), or by players (most first).
std::int32_t CompareCountriesByName(std::int32_t a, std::int32_t b);
std::int32_t CompareCountriesByPlayers(std::int32_t a, std::int32_t b);

// Loads the countries from "ASSETS\WORLD\COUNTRIES.BIN" (kCountriesFileLayout)
// read through `archive` (loose files only when null): creates the table ("Countries", 144) and fills one
// country per record with a non-zero index. 0; 13 when the file is missing;
// 4 when the file is malformed (shorter than its header and record count
// say), the table cannot be created or a record is refused (an index that is
// out of range or given twice). A failed load leaves the countries read so far.
std::int32_t LoadCountries(CountryTable& table, WadArchive* archive);
// The same from the file's bytes.
std::int32_t LoadCountriesFromMemory(CountryTable& table, const std::uint8_t* data, std::size_t size);

}  // namespace varnok
