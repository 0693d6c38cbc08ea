// bench-world: the readable sources of a larger world for the benchmarks,
// made from the sample world's sources in data/ (never part of the game's
// data; sample-data then turns them into game files).
//
//   bench-world --scale K <data source folder> <output source folder>
//   bench-world --largest [--players-per-club P] [--match-days D]
//               <data source folder> <output source folder>
//
// With --scale the output folder gets a copy of the sources in which
//   world/clubs.txt            holds every club K times: the copies take
//                              the club indices the sample leaves free, in
//                              ascending order (copy 1 of every club, then
//                              copy 2 ...), each of the same country,
//                              league, city and stadium as its club, named
//                              "<name> <j+1>";
//   competitions/system.txt    gives each running league (team_amount 10)
//                              10 * K clubs: its first-year clubs and their
//                              copies, and the table places 5..10 of its
//                              outputs into running leagues moved to the
//                              end of the longer table (the last place
//                              still goes down, the places after the top
//                              four still stay); its routes into cups keep
//                              their places.
// The calendar is the sample's: each league club plays the same 18 matches
// a season, so a world K times the sample has K times the fixtures.
// A scale the club indices (1..1062) or a league's 255 places cannot take
// is refused.
//
// With --largest the sample world keeps its own clubs and competitions and
// gets the world the tables hold at most, sized for sample-data's
// --players-per-club P (default 18):
//   clubs         as many as the club table (1062) and the player table's
//                 14226 database players at P a club both hold, counting
//                 the sample's own clubs. A club's team sheet tops its
//                 squad up to 16 fit players from the table's 1,000 slots
//                 for generated players, which every club shares: with 14
//                 a club they are full at the new game, with 16 by
//                 November, with 18 a season's injuries leave them far
//                 from full;
//   leagues       one new league definition for every league id (1..21)
//                 the sample leaves free but the split league's (6, whose
//                 schedule is for twelve clubs), in the countries of the
//                 sample's leagues in turn, each at the level below that
//                 country's lowest (definitions.txt, data folder
//                 "WORLD\BENCH<id>");
//                 the new clubs shared among them in even numbers as
//                 equally as the clubs allow, each club a copy of a league
//                 club of the league's country (its city, stadium, kits and
//                 figures) named "<name> <n>";
//   calendars     each new league plays each pair twice over D match days
//                 (default 18, at most 18, every second Saturday of the
//                 season) and every club stays in its league at the
//                 season's end;
//   managers      one computer manager for every new club, at the manager
//                 indices the sample leaves free, named from the name lists.
// D sets the season's fixtures: the new leagues play (new clubs / 2) * D
// of them besides the sample's, which the fixture table's 7,499 ids must
// hold (at the defaults 361 * 18 = 6,498 and the sample's 755); a world
// that passes them is one the new game refuses.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "competitions/competition.h"
#include "people/player_database.h"
#include "platform/file_limit.h"
#include "tools/sample_data_source.h"
#include "tools/tool_file_io.h"
#include "world/club_table.h"
#include "world/manager_table.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kMaxClubIndex = 1062;
constexpr std::int32_t kMaxTeamAmount = 255;
constexpr std::int32_t kSampleLeagueClubs = 10;
// Output places up to this one (the top four into the cup) keep their
// number; later ones move to the end of the longer table.
constexpr std::int32_t kFixedPlaces = 4;

const char kHelp[] =
    "usage: bench-world --scale K <data source folder> <output source folder>\n"
    "  copies the sample sources with every club K times and the running\n"
    "  leagues K times longer (a benchmark world, not game data)\n"
    "usage: bench-world --largest [--players-per-club P] [--match-days D]\n"
    "                   <data source folder> <output source folder>\n"
    "  adds to the sample sources the clubs, leagues and managers the game's\n"
    "  tables hold at most, at P players a club (sample-data's\n"
    "  --players-per-club; default 18), each new league on D match days\n"
    "  (2..18, default 18)\n";

int Fail(const std::string& text) {
    std::fprintf(stderr, "bench-world: %s\n", text.c_str());
    return 1;
}

bool ReadLines(const fs::path& path, std::vector<std::string>& lines) {
    std::vector<std::uint8_t> bytes;
    if (!varnok::tools::ReadFile(path.string(), bytes)) return false;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return true;
}

bool WriteLines(const fs::path& path, const std::vector<std::string>& lines) {
    std::vector<std::uint8_t> bytes;
    for (const std::string& line : lines) {
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.push_back('\n');
    }
    return varnok::tools::WriteFile(path.string(), bytes);
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool ToNumber(std::string_view text, std::int32_t& out) {
    text = Trim(text);
    const auto [at, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && at == text.data() + text.size();
}

bool IsData(const std::string& line) {
    const std::string_view text = Trim(line);
    return !text.empty() && text.front() != '#';
}

// The index of each copy of each club: copies[j - 1] maps a sample club's
// index to the index of its copy j.
using CopyIndices = std::vector<std::map<std::int32_t, std::int32_t>>;

// Every club line K times, the copies at the indices the sample leaves free.
bool ScaleClubs(std::vector<std::string>& lines, std::int32_t scale, CopyIndices& copyIndex,
                std::string& error) {
    std::vector<std::int32_t> sample;
    std::set<std::int32_t> used;
    for (const std::string& line : lines) {
        if (!IsData(line)) continue;
        std::int32_t index = 0;
        if (!ToNumber(std::string_view(line).substr(0, line.find('|')), index)) {
            error = "clubs.txt: a club line without an index: " + line;
            return false;
        }
        sample.push_back(index);
        used.insert(index);
    }
    if (sample.empty()) {
        error = "clubs.txt holds no club";
        return false;
    }
    copyIndex.assign(static_cast<std::size_t>(scale - 1), {});
    std::int32_t next = 1;
    for (std::int32_t j = 1; j < scale; ++j) {
        for (const std::int32_t index : sample) {
            while (used.count(next) != 0) ++next;
            if (next > kMaxClubIndex) {
                error = "scale " + std::to_string(scale) + " passes the club indices 1.." +
                        std::to_string(kMaxClubIndex);
                return false;
            }
            used.insert(next);
            copyIndex[static_cast<std::size_t>(j - 1)][index] = next;
        }
    }
    std::vector<std::string> copies;
    for (std::int32_t j = 1; j < scale; ++j) {
        for (const std::string& line : lines) {
            if (!IsData(line)) continue;
            const std::size_t bar = line.find('|');
            const std::size_t nameBar = line.rfind('|');
            std::int32_t index = 0;
            ToNumber(std::string_view(line).substr(0, bar), index);
            const std::string name(Trim(std::string_view(line).substr(nameBar + 1)));
            copies.push_back(std::to_string(copyIndex[static_cast<std::size_t>(j - 1)][index]) + " " +
                             line.substr(bar, nameBar + 1 - bar) + " " + name + " " + std::to_string(j + 1));
        }
    }
    lines.insert(lines.end(), copies.begin(), copies.end());
    return true;
}

// The number after "<key> = " on the line, and where it stands.
bool FindValue(const std::string& line, std::string_view key, std::size_t& at, std::size_t& length,
               std::int32_t& value) {
    const std::string pattern = std::string(key) + " = ";
    const std::size_t found = line.find(pattern);
    if (found == std::string::npos) return false;
    at = found + pattern.size();
    length = 0;
    while (at + length < line.size() && (std::isdigit(static_cast<unsigned char>(line[at + length])) != 0))
        ++length;
    return length > 0 && ToNumber(std::string_view(line).substr(at, length), value);
}

void SetValue(std::string& line, std::string_view key, std::int32_t value) {
    std::size_t at = 0;
    std::size_t length = 0;
    std::int32_t old = 0;
    if (FindValue(line, key, at, length, old)) line.replace(at, length, std::to_string(value));
}

// Whether the line opens a node of the competition system (a block at the
// system's first level).
bool OpensNode(const std::string& line) {
    return line.size() > 6 && line.compare(0, 4, "    ") == 0 && line[4] != ' ' && line[4] != '#' &&
           Trim(line).back() == '{';
}

// The typed ids of the running leagues (team_amount 10) of the system.
std::set<std::int32_t> LeagueIds(const std::vector<std::string>& lines) {
    std::set<std::int32_t> leagues;
    std::int32_t id = 0;
    for (const std::string& line : lines) {
        std::size_t at = 0;
        std::size_t length = 0;
        std::int32_t value = 0;
        if (OpensNode(line)) id = 0;
        if (id == 0 && FindValue(line, "int id", at, length, value)) id = value;
        if (FindValue(line, "int team_amount", at, length, value) && value == kSampleLeagueClubs)
            leagues.insert(id);
    }
    return leagues;
}

bool ScaleSystem(std::vector<std::string>& lines, std::int32_t scale, const CopyIndices& copyIndex,
                 std::string& error) {
    const std::int32_t clubs = kSampleLeagueClubs * scale;
    if (clubs > kMaxTeamAmount) {
        error = "scale " + std::to_string(scale) + " passes a league's " + std::to_string(kMaxTeamAmount) +
                " places";
        return false;
    }
    const std::set<std::int32_t> leagues = LeagueIds(lines);
    std::vector<std::string> out;
    bool league = false;
    std::vector<std::pair<std::string, std::int32_t>> firstYear;
    // The lines of an output block of a league, held until its plug names
    // the target.
    std::vector<std::string> output;
    for (std::string line : lines) {
        std::size_t at = 0;
        std::size_t length = 0;
        std::int32_t value = 0;
        if (OpensNode(line)) league = false;
        if (FindValue(line, "int team_amount", at, length, value) && value == kSampleLeagueClubs) {
            league = true;
            SetValue(line, "int team_amount", clubs);
        } else if (league && FindValue(line, "int FYCCount", at, length, value)) {
            SetValue(line, "int FYCCount", value * scale);
        } else if (const std::size_t club = line.find("int Club_");
                   league && club != std::string::npos && line.find(" = ", club) != std::string::npos &&
                   ToNumber(std::string_view(line).substr(line.find(" = ", club) + 3), value)) {
            firstYear.emplace_back(line.substr(0, club), value);
        } else if (league && !firstYear.empty()) {
            // The first-year list ends: the copies follow the sample's clubs.
            const std::int32_t count = static_cast<std::int32_t>(firstYear.size());
            for (std::int32_t j = 1; j < scale; ++j) {
                for (std::int32_t i = 0; i < count; ++i) {
                    const auto& [indent, sampleClub] = firstYear[static_cast<std::size_t>(i)];
                    const auto& copies = copyIndex[static_cast<std::size_t>(j - 1)];
                    const auto found = copies.find(sampleClub);
                    if (found == copies.end()) {
                        error = "system.txt: first-year club " + std::to_string(sampleClub) + " is no club";
                        return false;
                    }
                    out.push_back(indent + "int Club_" + std::to_string(j * count + i) + " = " +
                                  std::to_string(found->second));
                }
            }
            firstYear.clear();
        }
        if (league && (FindValue(line, "int t_pos", at, length, value) || !output.empty())) {
            output.push_back(line);
            if (!FindValue(line, "int con_id", at, length, value)) continue;
            // Only the routes into running leagues move their places.
            if (leagues.count(value) != 0) {
                for (std::string& held : output) {
                    for (const char* key : {"int t_pos", "int t_to"}) {
                        if (FindValue(held, key, at, length, value) && value > kFixedPlaces)
                            SetValue(held, key, value + clubs - kSampleLeagueClubs);
                    }
                }
            }
            out.insert(out.end(), output.begin(), output.end());
            output.clear();
            continue;
        }
        out.push_back(line);
    }
    lines = std::move(out);
    return true;
}

// ---- The largest world ----

// Definition ids 1..21 are leagues; the others are cups.
constexpr std::int32_t kLastLeagueId = 21;
// A league's first-year list holds at most this many clubs.
constexpr std::int32_t kMaxFirstYearClubs = 127;
constexpr std::int32_t kMaxLeagueLevel = 7;
constexpr std::int32_t kDefaultPlayersPerClub = 18;
// A club fields an eleven.
constexpr std::int32_t kMinPlayersPerClub = 11;
constexpr std::int32_t kDefaultMatchDays = 18;
constexpr std::int32_t kCompetitionType = 1 << 24;
// The new leagues' days, as slots of the two-year calendar template: the
// draw on Saturday 27 July, the start on 10 August, match days on every
// second Saturday from 17 August to 10 May (the first D of them), the
// rescheduling day on 15 February and the end on 24 May.
constexpr std::int32_t kDrawSlot = 207;
constexpr std::int32_t kStartSlot = 221;
constexpr std::int32_t kMatchDaySlots[] = {228, 242, 256, 270, 284, 298, 312, 326, 340,
                                           369, 383, 397, 425, 439, 453, 467, 481, 495};
constexpr std::int32_t kReschedulingSlot = 411;
constexpr std::int32_t kEndSlot = 509;
constexpr std::int32_t kMaxMatchDays = static_cast<std::int32_t>(std::size(kMatchDaySlots));

const std::vector<std::string_view> kClubColumns{"index", "country",    "league",     "city", "stadium",
                                                 "money", "supporters", "attendance", "home", "home trim",
                                                 "away",  "away trim",  "scheme",     "name"};
const std::vector<std::string_view> kManagerColumns{"index",   "club", "country", "tactic",
                                                    "ability", "born", "first",   "surname"};
const std::vector<std::string_view> kDefinitionColumns{
    "id",     "kind",   "country",      "level",  "priority",     "up",      "down",
    "rounds", "link1",  "link2",        "folder", "start",        "end",     "name",
    "short",  "french", "french short", "german", "german short", "italian", "italian short"};
const std::vector<std::string_view> kNameColumns{"name"};

struct LargestOptions {
    std::int32_t playersPerClub = kDefaultPlayersPerClub;
    std::int32_t matchDays = kDefaultMatchDays;
};

// A source table of the output folder: its lines as read, and its rows.
struct SourceTable {
    fs::path path;
    std::vector<std::string> lines;
    std::vector<varnok::sampledata::SourceRow> rows;
};

bool ReadTable(const fs::path& folder, const char* relative, const std::vector<std::string_view>& columns,
               SourceTable& table, std::string& error) {
    table.path = folder / relative;
    if (!ReadLines(table.path, table.lines)) {
        error = "cannot read " + table.path.string();
        return false;
    }
    std::string text;
    for (const std::string& line : table.lines) text += line + '\n';
    if (!varnok::sampledata::ParseSourceRows(text, columns, table.rows, error)) {
        error = std::string(relative) + ": " + error;
        return false;
    }
    return true;
}

// Field `column` of the row as a number, or false with an error naming the
// table and line.
bool RowNumber(const SourceTable& table, const varnok::sampledata::SourceRow& row, std::size_t column,
               std::int32_t& out, std::string& error) {
    if (ToNumber(row.fields.at(column), out)) return true;
    error = table.path.filename().string() + ": line " + std::to_string(row.line) + ": '" +
            row.fields.at(column) + "' is not a number";
    return false;
}

std::string JoinFields(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) line += (i == 0 ? "" : " | ") + fields[i];
    return line;
}

// The lowest indices in 1..last that `used` does not hold, `count` of them;
// false when there are fewer.
bool FreeIndices(const std::set<std::int32_t>& used, std::int32_t last, std::int32_t count,
                 std::vector<std::int32_t>& out) {
    for (std::int32_t i = 1; i <= last && static_cast<std::int32_t>(out.size()) < count; ++i) {
        if (used.count(i) == 0) out.push_back(i);
    }
    return static_cast<std::int32_t>(out.size()) == count;
}

struct NewLeague {
    std::int32_t id = 0;
    std::int32_t node = 0;
    std::int32_t country = 0;
    std::int32_t level = 0;
    std::vector<std::int32_t> clubs;
};

// The competition system's node for a new league: its definition's clubs,
// each pair twice on the match days, everyone staying at the season's end.
void AppendLeagueNode(std::vector<std::string>& out, const NewLeague& league, std::int32_t matchDays) {
    const std::string n = std::to_string(league.clubs.size());
    const std::string self = std::to_string(kCompetitionType + league.node);
    out.push_back("    # Benchmark league (definition " + std::to_string(league.id) + "): " + n +
                  " clubs on " + std::to_string(matchDays) + " match days; every club stays");
    out.push_back("    bench_league_" + std::to_string(league.id) + " {");
    out.push_back("        object { int id = " + self + " }");
    out.push_back("        \"comp rules\" {");
    out.push_back("            string att_mod = \"1.0\"");
    out.push_back("            int team_amount = " + n);
    out.push_back("            int access_id = " + std::to_string(league.id));
    out.push_back("            int round_type = 1");
    out.push_back("            int points_win = 3");
    out.push_back("            int points_draw = 1");
    out.push_back("            int play_amount = 2");
    out.push_back("            int can_play_at_home = 1");
    out.push_back("        }");
    out.push_back("        \"match rules\" {");
    for (const char* rule :
         {"int bench_subs = 5", "int max_subs = 3", "int extra_time = 0", "int penalties = 0",
          "int away_goals = 0", "int num_pen_takers = 5", "int replay_allowed = 0"})
        out.push_back(std::string("            ") + rule);
    out.push_back("        }");
    out.push_back("        \"[FYClubs]\" {");
    out.push_back("            int FYCCount = " + n);
    for (std::size_t i = 0; i < league.clubs.size(); ++i)
        out.push_back("            int Club_" + std::to_string(i) + " = " + std::to_string(league.clubs[i]));
    out.push_back("        }");
    out.push_back("        outputs {");
    out.push_back("            int output_amount = 1");
    out.push_back("            out_1 {");
    out.push_back("                int command = 0  int t_pos = 1  int t_to = " + n);
    out.push_back("                plug { int con_id = " + self + "  int index = 0 }");
    out.push_back("            }");
    out.push_back("        }");
    std::vector<std::pair<std::int32_t, std::int32_t>> days{
        {kDrawSlot, 1}, {kStartSlot, 256}, {kReschedulingSlot, 8}, {kEndSlot, 128}};
    for (std::int32_t d = 0; d < matchDays; ++d) days.emplace_back(kMatchDaySlots[d], 2);
    std::sort(days.begin(), days.end());
    out.push_back("        calendar {");
    for (std::size_t d = 0; d < days.size(); ++d) {
        out.push_back("            day_" + std::to_string(d) +
                      " { int day_index = " + std::to_string(days[d].first) +
                      "  int day_type = " + std::to_string(days[d].second) + " }");
    }
    out.push_back("        }");
    out.push_back("    }");
}

// The competition ids (the low part of a typed id of type 1) the system uses.
std::set<std::int32_t> CompetitionNodeIds(const std::vector<std::string>& lines) {
    std::set<std::int32_t> ids;
    for (const std::string& line : lines) {
        std::size_t at = 0;
        std::size_t length = 0;
        std::int32_t value = 0;
        if (line.find("object {") != std::string::npos && FindValue(line, "int id", at, length, value) &&
            (value >> 24) == 1)
            ids.insert(value & 0xFFFF);
    }
    return ids;
}

bool MakeLargest(const fs::path& output, const LargestOptions& options, std::string& error) {
    SourceTable clubs, managers, definitions, firstNames, surnames;
    if (!ReadTable(output, "world/clubs.txt", kClubColumns, clubs, error) ||
        !ReadTable(output, "world/managers.txt", kManagerColumns, managers, error) ||
        !ReadTable(output, "competitions/definitions.txt", kDefinitionColumns, definitions, error) ||
        !ReadTable(output, "names/first_names.txt", kNameColumns, firstNames, error) ||
        !ReadTable(output, "names/surnames.txt", kNameColumns, surnames, error))
        return false;
    std::vector<std::string> system;
    const fs::path systemPath = output / "competitions" / "system.txt";
    if (!ReadLines(systemPath, system)) {
        error = "cannot read " + systemPath.string();
        return false;
    }
    if (firstNames.rows.empty() || surnames.rows.empty()) {
        error = "the name lists are empty";
        return false;
    }

    // The sample's clubs, and its league clubs by country: the templates.
    std::set<std::int32_t> usedClubs;
    std::map<std::int32_t, std::vector<const varnok::sampledata::SourceRow*>> templates;
    for (const auto& row : clubs.rows) {
        std::int32_t index = 0, country = 0, league = 0;
        if (!RowNumber(clubs, row, 0, index, error) || !RowNumber(clubs, row, 1, country, error) ||
            !RowNumber(clubs, row, 2, league, error))
            return false;
        usedClubs.insert(index);
        if (league != 0) templates[country].push_back(&row);
    }
    // The free league ids, and the countries of the sample's leagues with
    // their lowest level.
    std::set<std::int32_t> usedIds;
    std::vector<std::int32_t> countries;
    std::map<std::int32_t, std::int32_t> lowestLevel;
    for (const auto& row : definitions.rows) {
        std::int32_t id = 0, country = 0, level = 0;
        if (!RowNumber(definitions, row, 0, id, error) || !RowNumber(definitions, row, 2, country, error) ||
            !RowNumber(definitions, row, 3, level, error))
            return false;
        usedIds.insert(id);
        if (row.fields[1] != "league") continue;
        if (templates.count(country) == 0) continue;
        if (lowestLevel.count(country) == 0) countries.push_back(country);
        lowestLevel[country] = std::max(lowestLevel[country], level);
    }
    if (countries.empty()) {
        error = "no league of the sample has clubs of its own country to copy";
        return false;
    }
    std::vector<NewLeague> leagues;
    for (std::int32_t id = 1; id <= kLastLeagueId; ++id) {
        // The split league plays twelve clubs only: a larger league there
        // would get no fixtures.
        if (usedIds.count(id) != 0 || id == varnok::LeagueCompetition::kSplitDefinition) continue;
        NewLeague league;
        league.id = id;
        league.country = countries[leagues.size() % countries.size()];
        league.level = ++lowestLevel[league.country];
        if (league.level > kMaxLeagueLevel) {
            error = "country " + std::to_string(league.country) + " has no league level left";
            return false;
        }
        leagues.push_back(league);
    }
    if (leagues.empty()) {
        error = "the sample leaves no league id free";
        return false;
    }

    // The world's size: the club table, or the player table at P a club.
    const std::int32_t total = std::min(varnok::ClubTable::kCapacity,
                                        varnok::PlayerDatabase::kDatabaseSlots / options.playersPerClub);
    const std::int32_t sampleClubs = static_cast<std::int32_t>(clubs.rows.size());
    const std::int32_t count = static_cast<std::int32_t>(leagues.size());
    // Even sizes as equal as the clubs allow: an odd league leaves a club
    // without a match every match day.
    const std::int32_t pairs = (total - sampleClubs) / 2;
    if (pairs < count) {
        error = "the tables leave " + std::to_string(std::max(0, total - sampleClubs)) + " clubs for " +
                std::to_string(count) + " leagues";
        return false;
    }
    std::vector<std::int32_t> clubIndices;
    if (!FreeIndices(usedClubs, varnok::ClubTable::kCapacity, pairs * 2, clubIndices)) {
        error = "the club table has no room for " + std::to_string(pairs * 2) + " more clubs";
        return false;
    }
    std::vector<std::string> newClubs;
    std::map<const varnok::sampledata::SourceRow*, std::int32_t> copies;
    std::size_t next = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        NewLeague& league = leagues[static_cast<std::size_t>(i)];
        const std::int32_t size = 2 * (pairs / count + (i < pairs % count ? 1 : 0));
        if (size > kMaxFirstYearClubs) {
            error = "a league of " + std::to_string(size) + " clubs passes the first-year list's " +
                    std::to_string(kMaxFirstYearClubs);
            return false;
        }
        const auto& pool = templates[league.country];
        for (std::int32_t k = 0; k < size; ++k) {
            const varnok::sampledata::SourceRow* from = pool[static_cast<std::size_t>(k) % pool.size()];
            const std::int32_t index = clubIndices[next++];
            std::vector<std::string> fields = from->fields;
            fields[0] = std::to_string(index);
            fields[2] = std::to_string(league.id);
            auto [copy, fresh] = copies.emplace(from, 2);
            if (!fresh) ++copy->second;
            fields[13] = from->fields[13] + " " + std::to_string(copy->second);
            newClubs.push_back(JoinFields(fields));
            league.clubs.push_back(index);
        }
    }

    // A manager for every new club.
    std::set<std::int32_t> usedManagers;
    for (const auto& row : managers.rows) {
        std::int32_t index = 0;
        if (!RowNumber(managers, row, 0, index, error)) return false;
        usedManagers.insert(index);
    }
    std::vector<std::int32_t> managerIndices;
    if (!FreeIndices(usedManagers, varnok::ManagerTable::kCapacity,
                     static_cast<std::int32_t>(clubIndices.size()), managerIndices)) {
        error = "the manager table has no room for " + std::to_string(clubIndices.size()) + " more managers";
        return false;
    }
    std::vector<std::string> newManagers;
    std::size_t m = 0;
    for (const NewLeague& league : leagues) {
        for (const std::int32_t club : league.clubs) {
            const std::size_t first = m % firstNames.rows.size();
            const std::size_t surname = (m / firstNames.rows.size() + m) % surnames.rows.size();
            char born[16];
            std::snprintf(born, sizeof born, "%04d-%02d-%02d", 1946 + static_cast<int>(m % 25),
                          1 + static_cast<int>(m % 12), 1 + static_cast<int>(m % 28));
            newManagers.push_back(JoinFields(
                {std::to_string(managerIndices[m]), std::to_string(club), std::to_string(league.country),
                 std::to_string(1 + m % 25), std::to_string(30 + m * 7 % 61), born,
                 firstNames.rows[first].fields[0], surnames.rows[surname].fields[0]}));
            ++m;
        }
    }

    // The definitions and the system's nodes.
    std::vector<std::string> newDefinitions;
    std::set<std::int32_t> nodes = CompetitionNodeIds(system);
    std::int32_t node = nodes.empty() ? 1 : *nodes.rbegin() + 1;
    std::vector<std::string> newNodes;
    for (NewLeague& league : leagues) {
        league.node = node++;
        const std::string id = std::to_string(league.id);
        const std::string name = "Benchmark League " + id;
        newDefinitions.push_back(JoinFields({id,
                                             "league",
                                             std::to_string(league.country),
                                             std::to_string(league.level),
                                             "70",
                                             "0",
                                             "0",
                                             "0",
                                             "0",
                                             "0",
                                             "WORLD\\BENCH" + id,
                                             "2006-08-12",
                                             "2007-05-26",
                                             name,
                                             "League " + id,
                                             "",
                                             "",
                                             "",
                                             "",
                                             "",
                                             ""}));
        AppendLeagueNode(newNodes, league, options.matchDays);
    }
    // The nodes go before the brace that closes the system.
    auto close = std::find_if(system.rbegin(), system.rend(),
                              [](const std::string& line) { return Trim(line) == "}"; });
    if (close == system.rend()) {
        error = "system.txt: the competition system's closing brace is missing";
        return false;
    }
    system.insert(close.base() - 1, newNodes.begin(), newNodes.end());

    clubs.lines.insert(clubs.lines.end(), newClubs.begin(), newClubs.end());
    managers.lines.insert(managers.lines.end(), newManagers.begin(), newManagers.end());
    definitions.lines.insert(definitions.lines.end(), newDefinitions.begin(), newDefinitions.end());
    for (const SourceTable* table : {&clubs, &managers, &definitions}) {
        if (!WriteLines(table->path, table->lines)) {
            error = "cannot write " + table->path.string();
            return false;
        }
    }
    if (!WriteLines(systemPath, system)) {
        error = "cannot write " + systemPath.string();
        return false;
    }
    return true;
}

// The output folder made anew as a copy of the source folder.
bool CopySources(const fs::path& source, const fs::path& output, std::string& error) {
    std::error_code ec;
    fs::remove_all(output, ec);
    fs::create_directories(output, ec);
    fs::copy(source, output, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (!ec) return true;
    error = "cannot copy " + source.string() + " to " + output.string() + ": " + ec.message();
    return false;
}

int RunScale(std::int32_t scale, const fs::path& source, const fs::path& output) {
    std::string error;
    if (!CopySources(source, output, error)) return Fail(error);
    std::vector<std::string> clubs;
    std::vector<std::string> system;
    const fs::path clubsPath = output / "world" / "clubs.txt";
    const fs::path systemPath = output / "competitions" / "system.txt";
    if (!ReadLines(clubsPath, clubs)) return Fail("cannot read " + clubsPath.string());
    if (!ReadLines(systemPath, system)) return Fail("cannot read " + systemPath.string());
    CopyIndices copyIndex;
    if (!ScaleClubs(clubs, scale, copyIndex, error) || !ScaleSystem(system, scale, copyIndex, error))
        return Fail(error);
    if (!WriteLines(clubsPath, clubs)) return Fail("cannot write " + clubsPath.string());
    if (!WriteLines(systemPath, system)) return Fail("cannot write " + systemPath.string());
    return 0;
}

int Usage() {
    std::fputs(kHelp, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "--scale") == 0) {
        std::int32_t scale = 0;
        if (!ToNumber(argv[2], scale) || scale < 1) return Usage();
        return RunScale(scale, argv[3], argv[4]);
    }
    if (argc < 4 || std::strcmp(argv[1], "--largest") != 0) return Usage();
    LargestOptions options;
    int at = 2;
    for (; at + 2 < argc; at += 2) {
        std::int32_t value = 0;
        if (!ToNumber(argv[at + 1], value)) return Usage();
        if (std::strcmp(argv[at], "--players-per-club") == 0) {
            if (value < kMinPlayersPerClub || value > varnok::PlayerDatabase::kDatabaseSlots) {
                return Fail("players per club must lie in " + std::to_string(kMinPlayersPerClub) + ".." +
                            std::to_string(varnok::PlayerDatabase::kDatabaseSlots));
            }
            options.playersPerClub = value;
        } else if (std::strcmp(argv[at], "--match-days") == 0) {
            if (value < 2 || value > kMaxMatchDays)
                return Fail("match days must lie in 2.." + std::to_string(kMaxMatchDays));
            options.matchDays = value;
        } else {
            return Usage();
        }
    }
    if (at + 2 != argc) return Usage();
    std::string error;
    if (!CopySources(argv[at], argv[at + 1], error) || !MakeLargest(argv[at + 1], options, error))
        return Fail(error);
    return 0;
}
