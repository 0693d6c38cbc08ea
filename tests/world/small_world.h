#pragma once
// A small world's database and string files, built in code and written into a
// temporary folder that becomes the base folder of game paths. Tests change
// the records (or drop and cut files) to show one fault each.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/output_hooks.h"
#include "people/manager.h"
#include "platform/path.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/string_table_text.h"
#include "world/city.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/new_game.h"
#include "world/stadium.h"
#include "world/world_data_file.h"

namespace varnok::test {

struct SmallWorld {
    // World string ids used below.
    static constexpr std::uint16_t kNorland = 1, kNorlandish = 2, kNorlandeFr = 3, kNorlandDe = 4,
                                   kNorlandIt = 5, kSouthmark = 6, kSouthmarkish = 7, kAshby = 8, kWeller = 9,
                                   kAshbyPark = 10;

    std::vector<std::string> worldTexts{"",           "Norland",   "Norlandish", "Norlande",
                                        "Norlandien", "Norlandia", "Southmark",  "Southmarkish",
                                        "Ashby",      "Weller",    "Ashby Park"};
    std::vector<std::string> englishTexts{"",         "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                          "Saturday", "Sunday", "January", "February",  "March"};
    std::vector<std::string> frenchTexts{"",       "lundi",    "mardi",   "mercredi", "jeudi", "vendredi",
                                         "samedi", "dimanche", "janvier", "fevrier",  "mars"};
    std::vector<CountryFileRecord> countries{
        {kNorland, kNorlandish, 1200, kNorlandeFr, kNorlandDe, kNorlandIt, 3, 40, 9},
        {kSouthmark, kSouthmarkish, 300, kSouthmark, kSouthmark, kSouthmark, 7, 2, 4},
    };
    std::vector<CityFileRecord> cities{
        {0x123456, 3, kAshby, 1},
        {77, 7, kWeller, 2},
    };
    std::vector<StadiumFileRecord> stadiums{
        {30000, kAshbyPark, 0, 5, 1},
    };
    // Two computer managers without a club (tactic 0 reads as 1).
    std::vector<ManagerFileRecord> managers{
        {52000000, 0, kAshby, 3, kWeller, 1, 40},
        {53000000, 7, kWeller, 9, kAshby, 7, 65},
    };
    // A definitions file without definitions, and a world folder without
    // clubs or players of its own.
    std::vector<std::uint8_t> definitions = BuildWorldFile(std::vector<CountryFileRecord>{});
    std::vector<std::uint8_t> worldClubs = BuildWorldFile(std::vector<CountryFileRecord>{});
    std::vector<std::uint8_t> worldPlayers = BuildWorldFile(std::vector<CountryFileRecord>{});
    // A competition system file without competitions: magic, count 0, highest id 0.
    std::vector<std::uint8_t> competitionSystem{'C', 'M', 'P', 0, 0, 0, 0, 0, 0, 0, 0, 0};

    // Writes every file into `dir` (skipping those named in `omit`).
    void WriteTo(const TempDir& dir, const std::vector<std::string>& omit = {}) const {
        auto wanted = [&](const std::string& name) {
            for (const std::string& o : omit) {
                if (o == name) return false;
            }
            return true;
        };
        auto put = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
            if (wanted(name)) dir.write(name, std::string(bytes.begin(), bytes.end()));
        };
        auto putTable = [&](const std::string& sin, const std::vector<std::string>& texts) {
            StringTableImage image = BuildStringTableImage(texts);
            put(sin + ".SIN", image.sin);
            put(sin + ".SOF", image.sof);
        };
        putTable("ASSETS/WORLD/STRING", worldTexts);
        putTable("english/P_STRING", englishTexts);
        putTable("french/P_STRING", frenchTexts);
        put("ASSETS/WORLD/COUNTRIES.BIN", BuildWorldFile(countries));
        put("ASSETS/WORLD/CITIES.BIN", BuildWorldFile(cities));
        put("ASSETS/WORLD/STADIUMS.BIN", BuildWorldFile(stadiums));
        put("ASSETS/WORLD/MANAGERS.BIN", BuildWorldFile(managers));
        put("ASSETS/WORLD/varnok.cob", competitionSystem);
        put("ASSETS/WORLD/competitions.bin", definitions);
        put("ASSETS/WORLD/CLUBS.BIN", worldClubs);
        put("ASSETS/WORLD/PLAYERS.BIN", worldPlayers);
        platform::InvalidatePathCache();
    }
};

// Makes a folder the base of game paths for the test's lifetime, and records
// the progress texts and debug-log lines of new games meanwhile.
class WorldFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Base().Start();
        savedBase_ = platform::BaseFolder();
        platform::SetBaseFolder(dir_.path().string());
        platform::InvalidatePathCache();
        progress().clear();
        log().clear();
        NewGameProgressHook = &RecordProgress;
        DebugOutputHook = &RecordLog;
    }
    void TearDown() override {
        NewGameProgressHook = &SilentProgress;
        DebugOutputHook = &NoOutput;
        platform::SetBaseFolder(savedBase_);
        platform::InvalidatePathCache();
    }

    static std::vector<std::string>& progress() {
        static std::vector<std::string> texts;
        return texts;
    }
    static std::vector<std::string>& log() {
        static std::vector<std::string> lines;
        return lines;
    }
    // True when a log line holds every one of the words.
    static bool Logged(const std::vector<std::string>& words) {
        for (const std::string& line : log()) {
            bool all = true;
            for (const std::string& w : words) all = all && line.find(w) != std::string::npos;
            if (all) return true;
        }
        return false;
    }

    // Runs a new game of the small world (its files written on first use)
    // in `world`, which is then started.
    void StartSmallGame(GameWorld& world, PackedDate start, std::uint32_t seed = 5) {
        if (!smallWorldWritten_) SmallWorld().WriteTo(dir_);
        smallWorldWritten_ = true;
        ASSERT_EQ(world.NewGame(start, seed, nullptr, nullptr, nullptr, nullptr, 0), 0);
        ASSERT_EQ(world.GameStarted(), 1);
    }

    TempDir dir_;

private:
    bool smallWorldWritten_ = false;
    static std::int32_t RecordProgress(const char* text) {
        progress().emplace_back(text);
        return 1;
    }
    static void RecordLog(const char* text) { log().emplace_back(text); }

    std::string savedBase_;
};

}  // namespace varnok::test
