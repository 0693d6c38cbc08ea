// bench-world: the readable sources of a larger world for the benchmarks,
// made from the sample world's sources in data/ (never part of the game's
// data; sample-data then turns them into game files).
//
//   bench-world --scale K <data source folder> <output source folder>
//
// The output folder gets a copy of the sources in which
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

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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
    "  leagues K times longer (a benchmark world, not game data)\n";

int Fail(const std::string& text) {
    std::fprintf(stderr, "bench-world: %s\n", text.c_str());
    return 1;
}

bool ReadLines(const fs::path& path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return true;
}

bool WriteLines(const fs::path& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << '\n';
    return static_cast<bool>(out);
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

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    std::int32_t scale = 0;
    if (argc != 5 || std::strcmp(argv[1], "--scale") != 0 || !ToNumber(argv[2], scale) || scale < 1) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    const fs::path source = argv[3];
    const fs::path output = argv[4];
    std::error_code ec;
    fs::remove_all(output, ec);
    fs::create_directories(output, ec);
    fs::copy(source, output, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) return Fail("cannot copy " + source.string() + " to " + output.string() + ": " + ec.message());

    std::vector<std::string> clubs;
    std::vector<std::string> system;
    const fs::path clubsPath = output / "world" / "clubs.txt";
    const fs::path systemPath = output / "competitions" / "system.txt";
    if (!ReadLines(clubsPath, clubs)) return Fail("cannot read " + clubsPath.string());
    if (!ReadLines(systemPath, system)) return Fail("cannot read " + systemPath.string());
    std::string error;
    CopyIndices copyIndex;
    if (!ScaleClubs(clubs, scale, copyIndex, error) || !ScaleSystem(system, scale, copyIndex, error))
        return Fail(error);
    if (!WriteLines(clubsPath, clubs)) return Fail("cannot write " + clubsPath.string());
    if (!WriteLines(systemPath, system)) return Fail("cannot write " + systemPath.string());
    return 0;
}
