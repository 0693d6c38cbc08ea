// sample-data: builds the files of the small fictional sample world from the
// readable sources in data/, in the formats and folder layout the game reads.
//
//   sample-data [--players-per-club N] <data source folder> <output folder>
//
// Sources (see the comment at the top of each file for its columns):
//   world/countries.txt   -> ASSETS/WORLD/COUNTRIES.BIN
//   world/cities.txt      -> ASSETS/WORLD/CITIES.BIN
//   world/stadiums.txt    -> ASSETS/WORLD/STADIUMS.BIN
//   competitions/definitions.txt -> ASSETS/WORLD/competitions.bin (the
//                            leagues and cups, their names and data folders)
//   world/clubs.txt       -> <folder>/CLUBS.BIN of each definition's data
//                            folder, holding the clubs of that league;
//                            ASSETS/WORLD/CLUBS.BIN the clubs of no definition
//   world/tactics.txt     -> ASSETS/WORLD/TACTICS.BIN (the 25 tactics)
//   world/managers.txt    -> ASSETS/WORLD/MANAGERS.BIN (the computer managers;
//                            a club's manager is also named in its CLUBS.BIN record)
//   world/clubs.txt, names/first_names.txt, names/surnames.txt
//                         -> <folder>/PLAYERS.BIN beside each CLUBS.BIN
//                            (squads drawn from a fixed seed for the clubs,
//                            named from the lists, filed with their clubs)
//   (built in)            -> KV_DEF.CHR, the character map of the sample
//                            languages' Latin-1 texts
//   strings/world.txt     -> ASSETS/WORLD/STRING.SIN and .SOF (its fixed texts,
//                            then every name of the world sources)
//   strings/<language>.txt -> <language>/P_STRING.SIN and .SOF for english
//                            (required), french, german, italian, spanish,
//                            russian and dutch
//   messages/<language>.txt -> <language>/MESSAGES.BIN, .SOF and .SIN for
//                            english (required) and any other language
//   competitions/system.txt -> ASSETS/WORLD/varnok.cob (the competition system)
//   ui/data_names.txt     -> ASSETS/WORLD/N_CONT.BIN, .SIN, .SOF and
//                            ASSETS/WORLD/N_FIELD.BIN, .SIN, .SOF (the
//                            data-field name tables)
//
// Each output file has one writer function below; the world string table is
// written last because the other writers number their names in it.

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file_util.h"
#include "base/packed_date.h"
#include "base/r2_tree.h"
#include "competitions/competition_definition.h"
#include "inbox/message_files.h"
#include "people/club_records.h"
#include "people/kit_colours.h"
#include "people/manager.h"
#include "people/tactic.h"
#include "platform/file_limit.h"
#include "platform/path.h"
#include "tools/lib/competition_file_writer.h"
#include "tools/lib/message_source.h"
#include "tools/lib/r2_text.h"
#include "tools/lib/script_text.h"
#include "tools/lib/string_table_text.h"
#include "tools/sample_data_charmap.h"
#include "tools/sample_data_source.h"
#include "tools/sample_players.h"
#include "tools/ui_data_build.h"
#include "world/city.h"
#include "world/country.h"
#include "world/stadium.h"
#include "world/world_data_file.h"

using namespace varnok;
using namespace varnok::sampledata;

namespace {

const char kHelp[] =
    "usage: sample-data [--players-per-club N] <data source folder> <output folder>\n"
    "Builds the sample world's files (world databases, string tables and\n"
    "message files) from the readable sources of <data source folder> into\n"
    "<output folder>.\n"
    "  --players-per-club N  every club gets exactly N players (5..500)\n"
    "                        instead of 22 to 25\n";

// Language folders in language-code order (1 English .. 7 Dutch).
const char* const kLanguages[] = {"english", "french", "german", "italian", "spanish", "russian", "dutch"};

class SampleData {
public:
    SampleData(std::string sourceDir, std::string outDir)
        : sourceDir_(std::move(sourceDir)), outDir_(std::move(outDir)) {}

    // Reads a source file below the source folder; false (with a message)
    // when it cannot be read.
    bool ReadSource(const std::string& relative, std::string& text) const {
        std::string path = sourceDir_ + "/" + relative;
        FileUtil files;
        if (!files.FileExists(path.c_str())) return Fail(relative, "missing");
        std::int32_t length = 0;
        std::unique_ptr<std::uint8_t[]> data(files.LoadWholeFile(path.c_str(), length));
        if (!data) {
            if (length != 0) return Fail(relative, "cannot be read");
            text.clear();
            return true;
        }
        text.assign(reinterpret_cast<const char*>(data.get()), static_cast<std::size_t>(length));
        return true;
    }

    bool HasSource(const std::string& relative) const {
        return platform::FileExists(sourceDir_ + "/" + relative);
    }

    // Writes an output file below the output folder, creating its folders.
    bool WriteOutput(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
        std::string path = outDir_ + "/" + relative;
        std::string folder = path.substr(0, path.find_last_of('/'));
        if (!platform::CreateFolders(folder)) return Fail(relative, "cannot create its folder");
        std::FILE* file = platform::OpenFile(path, "wb");
        if (!file) return Fail(relative, "cannot be written");
        bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        ok = std::fclose(file) == 0 && ok;
        return ok ? true : Fail(relative, "writing failed");
    }

    // Reports an error about a file and answers false.
    bool Fail(const std::string& file, const std::string& what) const {
        std::fprintf(stderr, "sample-data: %s: %s\n", file.c_str(), what.c_str());
        return false;
    }

    // The world string table's fixed texts; names are numbered after them.
    bool LoadWorldStringSource() {
        const std::string file = "strings/world.txt";
        std::string source, error;
        if (!ReadSource(file, source)) return false;
        if (!ParseStringTableText(source, worldTexts_, error)) return Fail(file, error);
        if (worldTexts_.empty()) worldTexts_.emplace_back();  // text 0 stays "no name"
        return true;
    }

    // The world string id of a name, adding the name once; false when the
    // table would pass the 16-bit ids of the records.
    bool WorldNameId(const std::string& name, std::uint16_t& id, const std::string& file) {
        auto found = nameIds_.find(name);
        if (found != nameIds_.end()) {
            id = found->second;
            return true;
        }
        if (worldTexts_.size() > 0xFFFF) return Fail(file, "more names than 16-bit text ids can number");
        id = static_cast<std::uint16_t>(worldTexts_.size());
        worldTexts_.push_back(name);
        nameIds_.emplace(name, id);
        return true;
    }

    const std::vector<std::string>& WorldTexts() const { return worldTexts_; }

    std::set<std::int64_t> countries;
    std::set<std::int64_t> cities;
    // The manager each club names (club index -> manager index).
    std::map<std::int64_t, std::int64_t> clubManagers;
    // Definition id -> its data folder below ASSETS (with '\\').
    std::map<std::int64_t, std::string> definitionFolders;
    // Club index -> its league definition id (0 none).
    std::map<std::int64_t, std::int64_t> clubLeagues;

private:
    std::string sourceDir_;
    std::string outDir_;
    std::vector<std::string> worldTexts_;
    std::map<std::string, std::uint16_t> nameIds_;
};

// Parses a source table; false (with a message) on a malformed line.
bool ReadRows(SampleData& data, const std::string& file, const std::vector<std::string_view>& columns,
              std::vector<SourceRow>& rows) {
    std::string source, error;
    if (!data.ReadSource(file, source)) return false;
    if (!ParseSourceRows(source, columns, rows, error)) return data.Fail(file, error);
    return true;
}

// Index column: within [1, max] and not given twice.
bool ReadIndex(SampleData& data, const std::string& file, const std::vector<std::string_view>& columns,
               const SourceRow& row, std::int64_t max, std::set<std::int64_t>& seen, std::int64_t& index) {
    std::string error;
    if (!ParseSourceNumber(row, columns, 0, 1, max, index, error)) return data.Fail(file, error);
    if (!seen.insert(index).second) {
        return data.Fail(
            file, "line " + std::to_string(row.line) + ": index " + std::to_string(index) + " given twice");
    }
    return true;
}

// Files one record per club or player into the data folder of the
// definition its club plays in (sample_definitions below).
bool WriteByDefinitionFolder(SampleData& data, const std::string& fileName,
                             const std::vector<std::vector<std::uint8_t>>& records,
                             const std::vector<std::int64_t>& leagues);

bool WriteCountries(SampleData& data) {
    const std::string file = "world/countries.txt";
    const std::vector<std::string_view> columns{"index",   "name", "nationality", "french", "german",
                                                "italian", "a",    "b",           "c"};
    std::vector<SourceRow> rows;
    if (!ReadRows(data, file, columns, rows)) return false;

    std::vector<CountryFileRecord> records;
    for (const SourceRow& row : rows) {
        std::int64_t index = 0, a = 0, b = 0, c = 0;
        std::string name, nationality, names[3], error;
        if (!ReadIndex(data, file, columns, row, kCountriesFileLayout.capacity, data.countries, index))
            return false;
        bool ok = ParseSourceName(row, columns, 1, false, name, error) &&
                  ParseSourceName(row, columns, 2, false, nationality, error) &&
                  ParseSourceName(row, columns, 3, true, names[0], error) &&
                  ParseSourceName(row, columns, 4, true, names[1], error) &&
                  ParseSourceName(row, columns, 5, true, names[2], error) &&
                  ParseSourceNumber(row, columns, 6, 0, 31, a, error) &&
                  ParseSourceNumber(row, columns, 7, 0, 127, b, error) &&
                  ParseSourceNumber(row, columns, 8, 0, 0xFFFF, c, error);
        if (!ok) return data.Fail(file, error);

        CountryFileRecord record;
        record.index = static_cast<std::uint8_t>(index);
        record.valueA = static_cast<std::uint8_t>(a);
        record.valueB = static_cast<std::uint8_t>(b);
        record.valueC = static_cast<std::uint16_t>(c);
        std::uint16_t* languageIds[3] = {&record.nameId2, &record.nameId3, &record.nameId4};
        if (!data.WorldNameId(name, record.nameId, file) ||
            !data.WorldNameId(nationality, record.nationalityId, file)) {
            return false;
        }
        for (int i = 0; i < 3; ++i) {
            if (!data.WorldNameId(names[i].empty() ? name : names[i], *languageIds[i], file)) return false;
        }
        records.push_back(record);
    }
    return data.WriteOutput("ASSETS/WORLD/COUNTRIES.BIN", BuildWorldFile(records));
}

bool WriteCities(SampleData& data) {
    const std::string file = "world/cities.txt";
    const std::vector<std::string_view> columns{"index", "country", "name", "packed"};
    std::vector<SourceRow> rows;
    if (!ReadRows(data, file, columns, rows)) return false;

    std::vector<CityFileRecord> records;
    for (const SourceRow& row : rows) {
        std::int64_t index = 0, country = 0, packed = 0;
        std::string name, error;
        if (!ReadIndex(data, file, columns, row, kCitiesFileLayout.capacity, data.cities, index))
            return false;
        bool ok = ParseSourceNumber(row, columns, 1, 1, 255, country, error) &&
                  ParseSourceName(row, columns, 2, false, name, error) &&
                  ParseSourceNumber(row, columns, 3, 0, 0xFFFFFF, packed, error);
        if (!ok) return data.Fail(file, error);
        if (!data.countries.count(country)) {
            return data.Fail(file,
                             "line " + std::to_string(row.line) + ": no country " + std::to_string(country));
        }

        CityFileRecord record;
        record.index = static_cast<std::uint16_t>(index);
        record.countryIndex = static_cast<std::uint8_t>(country);
        record.packedValue = static_cast<std::uint32_t>(packed);
        if (!data.WorldNameId(name, record.nameId, file)) return false;
        records.push_back(record);
    }
    return data.WriteOutput("ASSETS/WORLD/CITIES.BIN", BuildWorldFile(records));
}

bool WriteStadiums(SampleData& data, std::set<std::int64_t>& seen) {
    const std::string file = "world/stadiums.txt";
    const std::vector<std::string_view> columns{"index", "city", "capacity", "club", "name"};
    std::vector<SourceRow> rows;
    if (!ReadRows(data, file, columns, rows)) return false;

    std::vector<StadiumFileRecord> records;
    for (const SourceRow& row : rows) {
        std::int64_t index = 0, city = 0, capacity = 0, club = 0;
        std::string name, error;
        if (!ReadIndex(data, file, columns, row, kStadiumsFileLayout.capacity, seen, index)) return false;
        bool ok = ParseSourceNumber(row, columns, 1, 0, 0x3FF, city, error) &&
                  ParseSourceNumber(row, columns, 2, 0, StadiumFileRecord::kMaxCapacity, capacity, error) &&
                  ParseSourceNumber(row, columns, 3, 0, kClubsFileLayout.capacity, club, error) &&
                  ParseSourceName(row, columns, 4, false, name, error);
        if (!ok) return data.Fail(file, error);
        if (city != 0 && !data.cities.count(city)) {
            return data.Fail(file, "line " + std::to_string(row.line) + ": no city " + std::to_string(city));
        }

        StadiumFileRecord record;
        record.index = static_cast<std::uint16_t>(index);
        record.cityIndex = static_cast<std::uint16_t>(city);
        record.capacity = static_cast<std::uint32_t>(capacity);
        record.clubIndex = static_cast<std::uint16_t>(club);
        if (!data.WorldNameId(name, record.nameId, file)) return false;
        records.push_back(record);
    }
    return data.WriteOutput("ASSETS/WORLD/STADIUMS.BIN", BuildWorldFile(records));
}

// "yyyy-mm-dd" as minutes since 1 January 1800; false for another form or a
// date outside the calendar.
bool ParseSourceDate(const std::string& text, std::uint32_t& minutes) {
    unsigned year = 0, month = 0, day = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4u-%2u-%2u%c", &year, &month, &day, &tail) != 3) return false;
    if (month < 1 || month > 12 || day < 1 ||
        day > static_cast<unsigned>(
                  DaysInMonth(static_cast<std::int32_t>(month), static_cast<std::int32_t>(year))))
        return false;
    if (!IsCalendarReady()) BuildCalendar(1800, 600);
    minutes = PackedDate::Make(year, month, day).ToMinutes();
    return minutes != kInvalidMinutes;
}

// The date in a source row's column, as ParseSourceDate reads it.
bool ParseSourceDate(const SourceRow& row, const std::vector<std::string_view>& columns, std::size_t column,
                     std::uint32_t& minutes, std::string& error) {
    const std::string& text = row.fields.at(column);
    if (!ParseSourceDate(text, minutes)) {
        error = "line " + std::to_string(row.line) + ", field '" + std::string(columns[column]) + "': '" +
                text + "' is not a date YYYY-MM-DD";
        return false;
    }
    return true;
}

bool WriteManagers(SampleData& data) {
    const std::string file = "world/managers.txt";
    const std::vector<std::string_view> columns{"index",   "club", "country", "tactic",
                                                "ability", "born", "first",   "surname"};
    std::vector<SourceRow> rows;
    if (!ReadRows(data, file, columns, rows)) return false;
    std::set<std::int64_t> seen;
    std::vector<ManagerFileRecord> records;
    for (const SourceRow& row : rows) {
        std::int64_t index = 0, club = 0, country = 0, tactic = 0, ability = 0;
        std::uint32_t born = 0;
        std::string first, surname, error;
        if (!ReadIndex(data, file, columns, row, kManagersFileLayout.capacity, seen, index)) return false;
        bool ok = ParseSourceNumber(row, columns, 1, 0, kClubsFileLayout.capacity, club, error) &&
                  ParseSourceNumber(row, columns, 2, 1, 255, country, error) &&
                  ParseSourceNumber(row, columns, 3, 0, kTacticCount, tactic, error) &&
                  ParseSourceNumber(row, columns, 4, 0, 127, ability, error) &&
                  ParseSourceDate(row, columns, 5, born, error) &&
                  ParseSourceName(row, columns, 6, false, first, error) &&
                  ParseSourceName(row, columns, 7, false, surname, error);
        if (!ok) return data.Fail(file, error);
        const std::string line = "line " + std::to_string(row.line) + ": ";
        if (!data.countries.count(country))
            return data.Fail(file, line + "no country " + std::to_string(country));
        if (club != 0 && !data.clubManagers.emplace(club, index).second) {
            return data.Fail(file, line + "club " + std::to_string(club) + " already has a manager");
        }
        ManagerFileRecord record;
        record.index = static_cast<std::uint16_t>(index);
        record.country = static_cast<std::uint8_t>(country);
        record.tactic = static_cast<std::uint8_t>(tactic);
        record.ability = static_cast<std::uint8_t>(ability);
        record.birthDate = born;
        if (!data.WorldNameId(first, record.firstNameId, file) ||
            !data.WorldNameId(surname, record.surnameId, file))
            return false;
        records.push_back(record);
    }
    return data.WriteOutput("ASSETS/WORLD/MANAGERS.BIN", BuildWorldFile(records));
}

// A name list (names/*.txt): one name a line, each numbered in the world
// string table.
bool ReadNameList(SampleData& data, const std::string& file, std::vector<SampleName>& names) {
    const std::vector<std::string_view> columns{"name"};
    std::vector<SourceRow> rows;
    if (!ReadRows(data, file, columns, rows)) return false;
    for (const SourceRow& row : rows) {
        SampleName name;
        std::string error;
        if (!ParseSourceName(row, columns, 0, false, name.text, error)) return data.Fail(file, error);
        if (!data.WorldNameId(name.text, name.id, file)) return false;
        names.push_back(std::move(name));
    }
    if (names.empty()) return data.Fail(file, "no names");
    return true;
}

// The columns of world/clubs.txt.
const std::vector<std::string_view> kClubColumns{"index", "country",    "league",     "city", "stadium",
                                                 "money", "supporters", "attendance", "home", "home trim",
                                                 "away",  "away trim",  "scheme",     "name"};

bool ReadClubs(SampleData& data, std::vector<SampleClub>& clubs) {
    const std::string file = "world/clubs.txt";
    const std::vector<std::string_view>& columns = kClubColumns;
    std::vector<SourceRow> rows;
    if (!ReadRows(data, file, columns, rows)) return false;
    std::set<std::int64_t> seen;
    for (const SourceRow& row : rows) {
        std::int64_t index = 0, country = 0;
        std::string name, error;
        if (!ReadIndex(data, file, columns, row, kClubsFileLayout.capacity, seen, index)) return false;
        bool ok = ParseSourceNumber(row, columns, 1, 1, 255, country, error) &&
                  ParseSourceName(row, columns, 13, false, name, error);
        if (!ok) return data.Fail(file, error);
        if (!data.countries.count(country)) {
            return data.Fail(file,
                             "line " + std::to_string(row.line) + ": no country " + std::to_string(country));
        }
        clubs.push_back({static_cast<std::uint16_t>(index), static_cast<std::uint8_t>(country)});
    }
    if (clubs.empty()) return data.Fail(file, "no clubs");
    return true;
}

// A kit colour name of the club table: it must be one the game knows, or
// the club would silently wear black.
bool ReadKitColour(SampleData& data, const std::string& file, const SourceRow& row,
                   const std::vector<std::string_view>& columns, std::size_t column, std::uint16_t& id) {
    std::string name, error;
    if (!ParseSourceName(row, columns, column, false, name, error)) return data.Fail(file, error);
    if (KitColourFromName(name.c_str()) == 0) {
        return data.Fail(file, "line " + std::to_string(row.line) + ", field '" +
                                   std::string(columns[column]) + "': '" + name + "' is not a kit colour");
    }
    return data.WorldNameId(name, id, file);
}

bool WriteClubs(SampleData& data, const std::set<std::int64_t>& stadiums) {
    const std::string file = "world/clubs.txt";
    const std::vector<std::string_view>& columns = kClubColumns;
    std::vector<SourceRow> rows;
    if (!ReadRows(data, file, columns, rows)) return false;
    std::set<std::int64_t> seen;
    std::vector<ClubFileRecord> records;
    for (const SourceRow& row : rows) {
        std::int64_t index = 0, country = 0, league = 0, city = 0, stadium = 0, money = 0, supporters = 0,
                     attendance = 0;
        std::string scheme, name, error;
        if (!ReadIndex(data, file, columns, row, kClubsFileLayout.capacity, seen, index)) return false;
        bool ok = ParseSourceNumber(row, columns, 1, 1, 127, country, error) &&
                  ParseSourceNumber(row, columns, 2, 0, 63, league, error) &&
                  ParseSourceNumber(row, columns, 3, 0, 0x3FF, city, error) &&
                  ParseSourceNumber(row, columns, 4, 0, 0x3FF, stadium, error) &&
                  ParseSourceNumber(row, columns, 5, 0, 0x3FFFFFF, money, error) &&
                  ParseSourceNumber(row, columns, 6, 0, 0x3FFFF, supporters, error) &&
                  ParseSourceNumber(row, columns, 7, 0, 0x1FFFF, attendance, error) &&
                  ParseSourceName(row, columns, 12, false, scheme, error) &&
                  ParseSourceName(row, columns, 13, false, name, error);
        if (!ok) return data.Fail(file, error);
        const std::string line = "line " + std::to_string(row.line) + ": ";
        if (!data.countries.count(country))
            return data.Fail(file, line + "no country " + std::to_string(country));
        if (city != 0 && !data.cities.count(city))
            return data.Fail(file, line + "no city " + std::to_string(city));
        if (stadium != 0 && !stadiums.count(stadium)) {
            return data.Fail(file, line + "no stadium " + std::to_string(stadium));
        }

        ClubFileRecord record;
        record.moneyWord = static_cast<std::uint32_t>(money) | (static_cast<std::uint32_t>(league) << 26);
        record.supportersWord = static_cast<std::uint32_t>(supporters);
        record.attendanceWord = 1u | (static_cast<std::uint32_t>(attendance) << 5);
        record.cityWord = static_cast<std::uint16_t>(city);
        record.placeWord =
            static_cast<std::uint32_t>(stadium) | (static_cast<std::uint32_t>(country) << 10) | (1u << 17);
        std::uint16_t nameId = 0, colours[4] = {};
        for (std::size_t c = 0; c < 4; ++c) {
            if (!ReadKitColour(data, file, row, columns, 8 + c, colours[c])) return false;
        }
        if (!data.WorldNameId(name, nameId, file) || !data.WorldNameId(scheme, record.schemeNameId, file)) {
            return false;
        }
        record.secondNameId = nameId;
        record.indexWord = static_cast<std::uint32_t>(index) | (static_cast<std::uint32_t>(nameId) << 11);
        if (auto manager = data.clubManagers.find(index); manager != data.clubManagers.end()) {
            record.managerWord = static_cast<std::uint32_t>(manager->second & 0xFFF) << 17;
        }
        // Colour 0 is a kit's primary, colour 3 its secondary; the others
        // repeat the primary.
        record.firstKit.fill(colours[0]);
        record.firstKit[3] = colours[1];
        record.secondKit.fill(colours[2]);
        record.secondKit[3] = colours[3];
        record.extraColours = {colours[0], colours[2]};
        records.push_back(record);
    }
    if (records.empty()) return data.Fail(file, "no clubs");
    std::vector<std::vector<std::uint8_t>> encoded;
    std::vector<std::int64_t> leagues;
    for (const ClubFileRecord& record : records) {
        ByteWriter out;
        record.Write(out);
        encoded.push_back(out.take());
        const std::int64_t index = record.indexWord & 0x7FFu;
        leagues.push_back(record.moneyWord >> 26);
        data.clubLeagues[index] = leagues.back();
    }
    return WriteByDefinitionFolder(data, "CLUBS.BIN", encoded, leagues);
}

// Eleven numbers of a tactics line.
bool ReadSlots(const SourceRow& row, std::size_t column, std::array<std::int64_t, kTacticSlots>& out,
               std::string& error) {
    const std::string& text = row.fields.at(column);
    std::size_t at = 0;
    for (std::int32_t i = 0; i < kTacticSlots; ++i) {
        while (at < text.size() && text[at] == ' ') ++at;
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::int64_t value = -1;
        auto [ptr, ec] = std::from_chars(text.data() + at, text.data() + end, value);
        if (at >= end || ec != std::errc() || ptr != text.data() + end || value < 0 || value > 255) {
            error = "line " + std::to_string(row.line) + ": eleven numbers 0..255 are needed";
            return false;
        }
        out[static_cast<std::size_t>(i)] = value;
        at = end;
    }
    while (at < text.size() && text[at] == ' ') ++at;
    if (at != text.size()) {
        error = "line " + std::to_string(row.line) + ": more than eleven numbers";
        return false;
    }
    return true;
}

bool WriteTactics(SampleData& data) {
    const std::string file = "world/tactics.txt";
    const std::vector<std::string_view> columns{"number", "name", "positions", "a", "b", "c"};
    std::vector<SourceRow> rows;
    if (!ReadRows(data, file, columns, rows)) return false;
    std::set<std::int64_t> seen;
    std::vector<TacticFileRecord> records;
    for (const SourceRow& row : rows) {
        std::int64_t number = 0;
        std::string name, error;
        if (!ReadIndex(data, file, columns, row, kTacticCount, seen, number)) return false;
        std::array<std::int64_t, kTacticSlots> positions{}, a{}, b{}, c{};
        if (!ParseSourceName(row, columns, 1, false, name, error) || !ReadSlots(row, 2, positions, error) ||
            !ReadSlots(row, 3, a, error) || !ReadSlots(row, 4, b, error) || !ReadSlots(row, 5, c, error)) {
            return data.Fail(file, error);
        }
        Tactic tactic;
        tactic.ref = ObjectRef(static_cast<std::uint16_t>(number), ObjectType::kTactic);
        if (!data.WorldNameId(name, tactic.nameId, file)) return false;
        for (std::size_t s = 0; s < static_cast<std::size_t>(kTacticSlots); ++s) {
            tactic.slots[s].position = static_cast<std::uint8_t>(positions[s]);
            tactic.slots[s].settingA = static_cast<std::uint8_t>(a[s]);
            tactic.slots[s].settingB = static_cast<std::uint8_t>(b[s]);
            tactic.slots[s].settingC = static_cast<std::uint8_t>(c[s]);
        }
        // Every value must survive its field of the record.
        const TacticFileRecord record = tactic.ToFileRecord();
        Tactic back;
        back.LoadFromFileRecord(&record);
        for (std::size_t s = 0; s < static_cast<std::size_t>(kTacticSlots); ++s) {
            const TacticSlot& want = tactic.slots[s];
            const TacticSlot& got = back.slots[s];
            if (want.position != got.position || want.settingA != got.settingA ||
                want.settingB != got.settingB || want.settingC != got.settingC) {
                return data.Fail(file, "line " + std::to_string(row.line) + ": a value of slot " +
                                           std::to_string(s) + " does not fit its field");
            }
        }
        records.push_back(record);
    }
    if (seen.size() != static_cast<std::size_t>(kTacticCount)) {
        return data.Fail(file, "all " + std::to_string(kTacticCount) + " tactics are needed");
    }
    return data.WriteOutput("ASSETS/WORLD/TACTICS.BIN", BuildWorldFile(records));
}

bool WriteCharMap(SampleData& data) {
    return data.WriteOutput("KV_DEF.CHR", BuildSampleCharMap());
}

bool WritePlayers(SampleData& data, const SamplePlayerOptions& options) {
    std::vector<SampleClub> clubs;
    std::vector<SampleName> firstNames, surnames;
    if (!ReadClubs(data, clubs) || !ReadNameList(data, "names/first_names.txt", firstNames) ||
        !ReadNameList(data, "names/surnames.txt", surnames)) {
        return false;
    }
    std::vector<std::uint8_t> countries;
    for (std::int64_t country : data.countries) countries.push_back(static_cast<std::uint8_t>(country));
    if (!IsCalendarReady()) BuildCalendar(1800, 600);
    std::vector<PlayerFileRecord> players;
    std::string error;
    if (!BuildSamplePlayers(clubs, countries, firstNames, surnames, options, players, error)) {
        return data.Fail("world/clubs.txt", error);
    }
    std::vector<std::vector<std::uint8_t>> encoded;
    std::vector<std::int64_t> leagues;
    for (const PlayerFileRecord& record : players) {
        ByteWriter out;
        record.Write(out);
        encoded.push_back(out.take());
        auto league = data.clubLeagues.find(record.ClubIndex());
        leagues.push_back(league == data.clubLeagues.end() ? 0 : league->second);
    }
    return WriteByDefinitionFolder(data, "PLAYERS.BIN", encoded, leagues);
}

// Writes a string table's .SIN and the .SOF beside it.
bool WriteStringTable(SampleData& data, const std::string& sinRelative,
                      const std::vector<std::string>& texts) {
    StringTableImage image = BuildStringTableImage(texts);
    std::string sofRelative = sinRelative.substr(0, sinRelative.size() - 3) + "SOF";
    return data.WriteOutput(sinRelative, image.sin) && data.WriteOutput(sofRelative, image.sof);
}

bool WriteWorldStrings(SampleData& data) {
    return WriteStringTable(data, "ASSETS/WORLD/STRING.SIN", data.WorldTexts());
}

std::string UpperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool WriteLanguageStrings(SampleData& data) {
    for (const char* language : kLanguages) {
        const std::string file = std::string("strings/") + language + ".txt";
        const bool required = std::strcmp(language, "english") == 0;
        if (!required && !data.HasSource(file)) continue;
        std::string source, error;
        std::vector<std::string> texts;
        if (!data.ReadSource(file, source)) return false;
        if (!ParseStringTableText(source, texts, error)) return data.Fail(file, error);
        // The language folder beside the data (the default settings'), and
        // the one under ASSETS that the flow chart's new-game questions name.
        for (const std::string& folder : {std::string(language), "ASSETS/" + UpperCase(language)}) {
            if (!WriteStringTable(data, folder + "/P_STRING.SIN", texts)) return false;
        }
    }
    return true;
}

bool WriteMessages(SampleData& data) {
    for (const char* language : kLanguages) {
        const std::string file = std::string("messages/") + language + ".txt";
        const bool required = std::strcmp(language, "english") == 0;
        if (!required && !data.HasSource(file)) continue;
        std::string source, error;
        std::vector<MessageSourceEntry> entries;
        MessageFilesImage image;
        if (!data.ReadSource(file, source)) return false;
        if (!ParseMessageSource(source, entries, error) || !BuildMessageFiles(entries, image, error)) {
            return data.Fail(file, error);
        }
        for (const std::string& folder :
             {std::string(language) + "/", "ASSETS/" + UpperCase(language) + "/"}) {
            if (!data.WriteOutput(folder + kMessagesBinFile, image.bin) ||
                !data.WriteOutput(folder + kMessagesSofFile, image.sof) ||
                !data.WriteOutput(folder + kMessagesSinFile, image.sin)) {
                return false;
            }
        }
    }
    return true;
}

// The sample conversation scripts: data/scripts/english/script_NNN.txt
// becomes EngScr/<NNN + 1, eight digits>.esc.
constexpr std::array kSampleScripts{7, 11, 12, 15, 34, 40, 42, 48, 53};

bool WriteScripts(SampleData& data) {
    for (const int n : kSampleScripts) {
        char source[64];
        char target[64];
        std::snprintf(source, sizeof(source), "scripts/english/script_%03d.txt", n);
        std::snprintf(target, sizeof(target), "EngScr/%08d.esc", n + 1);
        std::string text, error;
        std::vector<std::uint8_t> image;
        if (!data.ReadSource(source, text)) return false;
        if (!CompileScriptText(text, image, error)) return data.Fail(source, error);
        if (!data.WriteOutput(target, image)) return false;
    }
    return true;
}

// The characters' questions of the manager's standing.
bool WriteStanding(SampleData& data) {
    const std::string file = "world/standing.txt";
    std::string source, error;
    if (!data.ReadSource(file, source)) return false;
    R2Tree tree;
    tree.Init(0, 0, 0);
    std::vector<std::uint8_t> companion;
    std::vector<std::uint8_t> image;
    if (!R2TextToTree(source, tree, companion, error)) return data.Fail(file, error);
    if (!tree.SaveToImage(image)) return data.Fail(file, "the document does not fit");
    return data.WriteOutput("ASSETS/WORLD/standing.r2", image);
}

// The leagues, cups and their calendar days.
bool WriteCompetitionSystem(SampleData& data) {
    const std::string file = "competitions/system.txt";
    std::string source, error;
    std::vector<std::uint8_t> image;
    if (!data.ReadSource(file, source)) return false;
    if (!CompileCompetitionSystemText(source, image, error)) return data.Fail(file, error);
    return data.WriteOutput("ASSETS/WORLD/varnok.cob", image);
}

// The context and field names of the data-binding registry.
bool WriteDataNames(SampleData& data) {
    const std::string file = "ui/data_names.txt";
    std::string source, summary, error;
    if (!data.ReadSource(file, source)) return false;
    tools::DataNameImages images;
    if (!tools::BuildDataNames(source, images, summary, error)) return data.Fail(file, error);
    return data.WriteOutput("ASSETS/WORLD/N_CONT.BIN", images.contexts) &&
           data.WriteOutput("ASSETS/WORLD/N_CONT.SIN", images.contextSin) &&
           data.WriteOutput("ASSETS/WORLD/N_CONT.SOF", images.contextSof) &&
           data.WriteOutput("ASSETS/WORLD/N_FIELD.BIN", images.fields) &&
           data.WriteOutput("ASSETS/WORLD/N_FIELD.SIN", images.fieldSin) &&
           data.WriteOutput("ASSETS/WORLD/N_FIELD.SOF", images.fieldSof);
}

// ---- Competition definitions and the data folders of their clubs ----

// A data folder below ASSETS: names of letters, digits and '_' joined by
// '\', so that no folder reaches outside the data set.
bool IsDataFolderName(const std::string& folder) {
    if (folder.empty() || folder.front() == '\\' || folder.back() == '\\') return false;
    char previous = '\\';
    for (char c : folder) {
        const bool word =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!word && c != '\\') return false;
        if (c == '\\' && previous == '\\') return false;
        previous = c;
    }
    return true;
}

const std::vector<std::string_view> kDefinitionColumns{
    "id",     "kind",   "country",      "level",  "priority",     "up",      "down",
    "rounds", "link1",  "link2",        "folder", "start",        "end",     "name",
    "short",  "french", "french short", "german", "german short", "italian", "italian short"};

bool WriteDefinitions(SampleData& data) {
    const std::string file = "competitions/definitions.txt";
    const std::vector<std::string_view>& columns = kDefinitionColumns;
    std::vector<SourceRow> rows;
    if (!ReadRows(data, file, columns, rows)) return false;
    std::set<std::int64_t> seen;
    std::vector<CompetitionDefinitionRecord> records;
    for (const SourceRow& row : rows) {
        using R = CompetitionDefinitionRecord;
        const std::string line = "line " + std::to_string(row.line) + ": ";
        std::int64_t id = 0, country = 0, level = 0, priority = 0, up = 0, down = 0, rounds = 0, link1 = 0,
                     link2 = 0;
        std::string kind, folder, start, end, error;
        std::array<std::string, 8> names;
        if (!ReadIndex(data, file, columns, row, CompetitionDefinition::kMaxId, seen, id)) return false;
        bool ok = ParseSourceName(row, columns, 1, false, kind, error) &&
                  ParseSourceNumber(row, columns, 2, 0, 127, country, error) &&
                  ParseSourceNumber(row, columns, 3, 0, 7, level, error) &&
                  ParseSourceNumber(row, columns, 4, 0, 127, priority, error) &&
                  ParseSourceNumber(row, columns, 5, 0, 7, up, error) &&
                  ParseSourceNumber(row, columns, 6, 0, 7, down, error) &&
                  ParseSourceNumber(row, columns, 7, 0, 15, rounds, error) &&
                  ParseSourceNumber(row, columns, 8, 0, CompetitionDefinition::kMaxId, link1, error) &&
                  ParseSourceNumber(row, columns, 9, 0, CompetitionDefinition::kMaxId, link2, error) &&
                  ParseSourceName(row, columns, 10, false, folder, error) &&
                  ParseSourceName(row, columns, 11, false, start, error) &&
                  ParseSourceName(row, columns, 12, false, end, error);
        for (std::size_t n = 0; ok && n < names.size(); ++n) {
            ok = ParseSourceName(row, columns, 13 + n, n >= 2, names[n], error);
        }
        if (!ok) return data.Fail(file, error);
        if (kind != "league" && kind != "cup")
            return data.Fail(file, line + "kind '" + kind + "' is not league or cup");
        const bool european =
            id == CompetitionDefinition::kEuropeanFirst || id == CompetitionDefinition::kEuropeanSecond;
        if (!european && !data.countries.count(country)) {
            return data.Fail(file, line + "no country " + std::to_string(country));
        }
        if (!IsDataFolderName(folder))
            return data.Fail(file, line + "'" + folder + "' is not a data folder name");
        R record;
        if (!ParseSourceDate(start, record.displayedStart) || !ParseSourceDate(end, record.displayedEnd)) {
            return data.Fail(file, line + "the season dates must be yyyy-mm-dd");
        }
        record.kindWord = kind == "cup" ? R::kCupKind : 0u;
        record.idWord = R::IdField::Set(0, static_cast<std::uint32_t>(id)) |
                        R::CountryField::Set(0, static_cast<std::uint32_t>(country)) |
                        R::FirstLinkField::Set(0, static_cast<std::uint32_t>(link1)) |
                        R::SecondLinkField::Set(0, static_cast<std::uint32_t>(link2)) |
                        R::RoundCountField::Set(0, static_cast<std::uint32_t>(rounds));
        record.rulesWord = R::PriorityField::Set(0, static_cast<std::uint32_t>(priority)) |
                           R::LevelField::Set(0, static_cast<std::uint32_t>(level)) |
                           R::PromotionField::Set(0, static_cast<std::uint32_t>(up)) |
                           R::RelegationField::Set(0, static_cast<std::uint32_t>(down));
        // Pairs: English, French, German, Italian (the file's four slots).
        for (std::size_t pair = 0; pair < 4; ++pair) {
            const std::string& name = names[2 * pair].empty() ? names[0] : names[2 * pair];
            const std::string& shortName = names[2 * pair + 1].empty() ? names[1] : names[2 * pair + 1];
            std::uint16_t nameId = 0, shortId = 0;
            if (!data.WorldNameId(name, nameId, file) || !data.WorldNameId(shortName, shortId, file))
                return false;
            record.nameIds[pair] = static_cast<std::int16_t>(nameId);
            record.shortNameIds[pair] = static_cast<std::int16_t>(shortId);
        }
        std::uint16_t folderId = 0;
        if (!data.WorldNameId(folder, folderId, file)) return false;
        if (folderId > 0x7FFF)
            return data.Fail(file, line + "the folder's text id passes the 15-bit ids of the file");
        record.dataDirectoryId = static_cast<std::int16_t>(folderId);
        for (const std::int16_t nameId : record.nameIds) {
            if (nameId < 0)
                return data.Fail(file, line + "a name's text id passes the 15-bit ids of the file");
        }
        data.definitionFolders[id] = folder;
        records.push_back(record);
    }
    if (records.empty()) return data.Fail(file, "no definitions");
    return data.WriteOutput("ASSETS/WORLD/competitions.bin", BuildWorldFile(records));
}

// The output path of a file in a data folder below ASSETS.
std::string DataFolderPath(const std::string& folder, const std::string& fileName) {
    std::string path = "ASSETS/" + folder + "/" + fileName;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool WriteByDefinitionFolder(SampleData& data, const std::string& fileName,
                             const std::vector<std::vector<std::uint8_t>>& records,
                             const std::vector<std::int64_t>& leagues) {
    // Every definition's folder gets the file, empty when no club plays in
    // it; the world folder takes the rest.
    std::map<std::string, std::vector<std::size_t>> byFolder;
    byFolder["WORLD"];
    for (const auto& [id, folder] : data.definitionFolders) byFolder[folder];
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto folder = data.definitionFolders.find(leagues[i]);
        byFolder[folder == data.definitionFolders.end() ? std::string("WORLD") : folder->second].push_back(i);
    }
    for (const auto& [folder, members] : byFolder) {
        ByteWriter out;
        WriteWorldFileHeader(out, static_cast<std::uint32_t>(members.size()));
        for (std::size_t i : members) out.bytes(records[i].data(), records[i].size());
        if (!data.WriteOutput(DataFolderPath(folder, fileName), out.take())) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    SamplePlayerOptions players;
    int first = 1;
    if (argc >= 3 && std::strcmp(argv[1], "--players-per-club") == 0) {
        const char* text = argv[2];
        const char* end = text + std::strlen(text);
        std::int32_t n = 0;
        auto [at, ec] = std::from_chars(text, end, n);
        if (ec != std::errc() || at != end || n < SamplePlayerOptions::kMinPerClub ||
            n > SamplePlayerOptions::kMaxPerClub) {
            std::fprintf(stderr, "sample-data: --players-per-club: '%s' is not a number of %d..%d\n", text,
                         SamplePlayerOptions::kMinPerClub, SamplePlayerOptions::kMaxPerClub);
            return 2;
        }
        players.playersPerClub = n;
        first = 3;
    }
    if (argc - first != 2) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    SampleData data(argv[first], argv[first + 1]);
    // The databases first: they number their names in the world string table.
    std::set<std::int64_t> stadiums;
    bool ok = data.LoadWorldStringSource() && WriteCountries(data) && WriteCities(data) &&
              WriteStadiums(data, stadiums) && WriteManagers(data) && WriteTactics(data) &&
              WriteDefinitions(data) && WriteClubs(data, stadiums) && WritePlayers(data, players) &&
              WriteWorldStrings(data) && WriteLanguageStrings(data) && WriteMessages(data) &&
              WriteCharMap(data) && WriteCompetitionSystem(data) && WriteDataNames(data) &&
              WriteScripts(data) && WriteStanding(data);
    return ok ? 0 : 1;
}
