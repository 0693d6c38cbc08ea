#pragma once
// Drives the world without a window, as the game does: a new game from a data
// folder (read through its archive "library\wad.r2" when it has one, loose
// files first as the game does) and a seed, an optional load, a number of days advanced through the
// core worker one step at a time, an optional save, and a checksum of the
// world: a 64-bit FNV-1a hash of the logical stream a save would write. The
// same data and seed give the same checksum on every run; the soak,
// determinism and benchmark runs use it.
//
// While it runs, the debug output hook writes to standard error and to the
// log file the options name (WorldLog). A new game that writes any line there
// reported a problem (a stage that failed, a file that could not be read):
// the run then stops with the problem's text unless the options say to go on.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/lib/list_report.h"
#include "tools/lib/live_match_figures.h"
#include "world/save_image.h"

namespace varnok {

class GameWorld;

// Posts one request the screens post (a request word code) and lets the core
// worker serve it; false when it could not be posted or was not served.
using WorldRequestServer = std::function<bool(std::int32_t code)>;
// What the runner does after each day it advanced, as the screens would do
// between two days (the watched matches of the day, say): an empty answer
// goes on, any other text stops the run with kRunDayHookFailed. The user's
// fixtures of the day that the hook leaves unplayed are played afterwards
// as the match page's skip plays them (tools/lib/user_match_day.h).
using WorldDayHook = std::function<std::string(GameWorld& world, const WorldRequestServer& serve)>;

// A save file written during the run, after the given day (counted from 1)
// and its matches.
struct WorldRunSave {
    std::int32_t afterDay = 0;
    std::string path;
};

struct WorldRunOptions {
    // The data folder: the base of every game path. Required.
    std::string dataDir;
    // The new game's seed (0: the game's default seed).
    std::uint32_t seed = 0;
    // Days to advance after the new game (and the load).
    std::int32_t days = 0;
    // A save file to load right after the new game; empty: none.
    std::string loadPath;
    // A save file to write after the days; empty: none.
    std::string savePath;
    // Save files written on the way, each after its day; each one's
    // attribute generator state goes to the result's savedAttributeStates,
    // in the order the files were written.
    std::vector<WorldRunSave> savesOnTheWay;
    // Chunks every save of the run leaves out, as a game of an earlier
    // version that had none of them wrote its files: the pairs that write
    // them are not run for it. For checking that such files still load.
    std::vector<std::string> saveWithout;
    // Go on after a new game that reported a problem.
    bool keepGoing = false;
    // The log file (a host path, emptied first); empty: standard error only.
    std::string logPath;
    // Write the world's summary (WorldReport) into the result after the run.
    bool report = false;
    // The human user after the new game: -1 none; 0 a user without a job;
    // N the manager of club N (a club the world does not have fails the run).
    std::int32_t userClub = -1;
    // The user watches each of his club's matches on its day (the match
    // page's skip); false: he never does, and each is left to the day's
    // passing, which plays it unwatched.
    bool userWatches = true;
    // A list request posted after the run (code 0: none); its rows go to
    // the result's listText.
    ListRunOptions list;
    // After the run: the quick match's home and away balance measured over
    // this many rounds of every league's pairings (QuickBalance); 0 none.
    // It plays on the world after its checksum and report are taken.
    std::int32_t quickBalanceRounds = 0;
    // Called after every day advanced, before the save; none when empty.
    WorldDayHook afterDay;
    // Days (counted from 1) after which the world is also taken as a run
    // of that many days would end with it (after the day's matches and
    // saves): one run of a seed serves the checks of several days.
    std::vector<std::int32_t> viewDays;
    // The attribute generator's state when the days begin (after the new
    // game and the load). The generator lives for a program run and is not
    // saved, so a loaded game draws other fitness values than the run that
    // saved it; carrying the saving run's state over (its result's
    // attributeRandomState) continues that program run. Empty: as a program
    // start leaves it.
    std::optional<std::uint32_t> attributeRandomState;
};

// The world as the end of a run of `day` days would take it (its logical
// stream and where its chunks begin, its checksum and clock, and its report
// when the run asks for one), taken on the way by a longer run.
struct WorldRunView {
    std::int32_t day = 0;
    std::uint64_t checksum = 0;
    std::uint32_t minutes = 0;
    std::vector<std::uint8_t> stream;
    std::vector<SaveChunkMark> chunks;
    std::string report;
};

struct WorldRunResult {
    // 0 on success; otherwise the failing step's code (the new game's, the
    // save image's or the tick's), with `error` saying what failed.
    std::int32_t code = 0;
    std::string error;
    std::uint64_t checksum = 0;
    std::int32_t daysRun = 0;
    // The clock's minute count at the end.
    std::uint32_t minutes = 0;
    // The lines the run wrote to its log, in order.
    std::vector<std::string> logLines;
    // The logical stream the checksum hashes, and where its chunks begin.
    std::vector<std::uint8_t> stream;
    std::vector<SaveChunkMark> chunks;
    // The attribute generator's state after the days.
    std::uint32_t attributeRandomState = 0;
    // Its state at each save on the way.
    std::vector<std::uint32_t> savedAttributeStates;
    // The views on the way, in the order of their days.
    std::vector<WorldRunView> views;
    // The world's summary after the run, when the options asked for it.
    std::string report;
    // The rows of the list request the options asked for.
    std::string listText;
    // The quick match's balance, when the options asked for it.
    std::string quickBalanceText;
    // The user's fixtures the runner played as live matches (those the day
    // hook played are not among them).
    LiveMatchFigures liveMatches;
    // True when the data folder held the game's archive ("library\wad.r2"
    // and "library\wad.r2f") and the world read through it.
    bool usedArchive = false;
};

// The code of a run stopped by a new game that reported a problem.
inline constexpr std::int32_t kRunNewGameProblem = 4;
// The code of a run whose user could not be given the club asked for.
inline constexpr std::int32_t kRunNoSuchClub = 5;
// The code of a run stopped by its day hook.
inline constexpr std::int32_t kRunDayHookFailed = 6;
// The code of a run stopped by a match of the user's that stalled or was
// not written back.
inline constexpr std::int32_t kRunUserMatchFailed = 7;

// Runs the world as described above. The base folder of game paths is the
// data folder meanwhile and is restored afterwards; relative save and load
// paths are taken from the current folder.
WorldRunResult RunWorld(const WorldRunOptions& options);

// The checksum as 16 lower-case hex digits.
std::string FormatChecksum(std::uint64_t checksum);

// FNV-1a, 64 bits, over bytes.
std::uint64_t Fnv1a64(const std::uint8_t* data, std::size_t size);

// A user's path made absolute from the current folder, so that it does not
// move into the data folder with the base of game paths; the path as given
// when it cannot be made absolute.
std::string AbsolutePath(const std::string& path);

}  // namespace varnok
