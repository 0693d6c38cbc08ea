// varnok-world: runs the game world without a window. It starts a new game
// from a data folder and a seed, optionally loads a save, advances a number
// of days through the core worker exactly as the game does, optionally saves,
// and prints one line, "world checksum: <hex>", a hash of everything a save
// would write. The same data and seed give the same checksum on every run.
// Every line the world logs goes to standard error and to the log file
// "varnok-world.log" in the user folder; a new game that reports a problem
// stops the run unless --keep-going is given.
//
//   varnok-world [--data DIR] [--seed N] [--days N] [--load FILE] [--save FILE] [--keep-going] [--report]
//                [--quick-balance ROUNDS]
//   varnok-world [--data DIR] [--seed N] [--user-club N] --seasons N --check
//                [--user-club N] [--watch [--watch-speed S] [--max-frames N] [--match-trace FILE]
//                                         [--match-frames DIR [--every N]]]
//
// The user's fixtures are played as live matches to their end, as the match
// page's skip plays them (tools/lib/user_match_day.h). With --watch they are
// watched frame by frame (tools/watched_fixtures.h); the trace and the
// pictures are written by tools/match_frames.h.
//
// The data folder is read through its archive (library\wad.r2 and
// library\wad.r2f) when it has one, loose files first.

#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_limit.h"
#include "platform/path.h"
#include "tools/lib/list_report.h"
#include "tools/lib/season_soak.h"
#include "tools/lib/world_runner.h"
#include "tools/watched_fixtures.h"
#include "world/world_log.h"

using namespace varnok;

namespace {

const char kHelp[] =
    "usage: varnok-world [--data DIR] [--seed N] [--days N] [--load FILE] [--save FILE]\n"
    "                    [--user-club N] [--keep-going] [--report]\n"
    "                    [--watch [--watch-speed S] [--max-frames N] [--match-trace FILE]\n"
    "                             [--match-frames DIR [--every N]]]\n"
    "                    [--list CODE [--subject TYPE:INDEX] [--sort COLUMN] [--capacity N]]\n"
    "                    [--quick-balance ROUNDS]\n"
    "       varnok-world [--data DIR] [--seed N] [--user-club N] --seasons N --check\n"
    "  --data DIR   the game data folder (default: $VARNOK_DATA, else the sample\n"
    "               data set beside the build's tools folder, <exe dir>/../sample)\n"
    "  --seed N     the new game's seed, 0 .. 4294967295 (default 0: the game's own)\n"
    "  --days N     days to advance (default 0)\n"
    "  --load FILE  load this save file after the new game\n"
    "  --save FILE  write a save file after the days\n"
    "  --user-club N  after the new game the human user takes club N's job\n"
    "               (0: he starts without a job); a club the world lacks is an error.\n"
    "               His club's fixtures are played as live matches to their end,\n"
    "               as the match page's skip plays them, after the other matches\n"
    "               of his competition that day\n"
    "  --keep-going run on after a new game that reported a problem\n"
    "  --report     after the checksum, print a summary of the world: the date,\n"
    "               the number of countries, cities, stadiums, clubs, players,\n"
    "               staff and managers, the clubs' money and the contracts,\n"
    "               the clubs' decisions (squad statuses, listed players, bids,\n"
    "               clubs without a manager) and each league with its clubs\n"
    "  --list CODE  after the run, post list request CODE (1..100) as a screen\n"
    "               does and print its rows with the names they stand for\n"
    "  --subject TYPE:INDEX  the request's subject (e.g. 21:1 a league, 15:5 a club)\n"
    "  --sort COLUMN  afterwards sort the rows again by this column (request 2)\n"
    "  --capacity N the rows the request provides, 1..2500 (default 20)\n"
    "  --quick-balance ROUNDS  after the run, every club of a league meets every\n"
    "               other club of its league at home and away, ROUNDS times\n"
    "               (1..100), in quick matches from a pinned generator state;\n"
    "               prints home, draw and away shares and goals, and the first\n"
    "               projections' pitch control, shots, chances and defences, for\n"
    "               the world's sides and then for equal sides (every player\n"
    "               given his position group's average attributes)\n"
    "  --watch      the user's fixtures are played as watched matches, frame by\n"
    "               frame without a window, as the match screen plays them (the\n"
    "               same matches, with the trace, pictures and report); needs\n"
    "               --user-club N or a --load of a game with a user. With --report\n"
    "               each watched match is listed (score, scorers, cards,\n"
    "               substitutions, shots, corners, fouls, possession, frames, steps)\n"
    "  --watch-speed S  a frame is 2^S ticks of the match clock, 0..3 (default 3:\n"
    "               8 ticks, the fastest; with the highlights the match slows to\n"
    "               1 tick a frame, a league match takes about 33,000 frames)\n"
    "  --max-frames N  a watched match not ended after N frames has stalled and\n"
    "               stops the run, 1..100000000 (default 1000000)\n"
    "  --match-trace FILE  write a CSV line per frame: match, frame, displayed clock\n"
    "               (ticks and m:ss.hh), phase, situation, the ball's display x, y, z\n"
    "               and x, z of the 22 players (home 1..11, away 1..11)\n"
    "  --match-frames DIR  write top-down PNG pictures of the pitch into DIR (made\n"
    "               when missing): matchMMM_frameFFFFFF.png\n"
    "  --every N    a picture of frames 1, 1+N, 1+2N, ... (1..1000000, default 100:\n"
    "               about 330 pictures of 376 x 564 pixels a match)\n"
    "  --seasons N --check  run N seasons (1..100), each saved at its end and\n"
    "               continued from that save in a fresh world, checking the\n"
    "               world's invariants after every day and at every season's\n"
    "               start; the first broken one stops the run, naming it, the day\n"
    "               and the objects. Prints one line per season (the results of\n"
    "               all matches, then of the quick and of the user's live ones\n"
    "               apart, with the live ones' offsides and pass completion),\n"
    "               then the checksum\n"
    "Prints \"world checksum: <hex>\" on success; on failure prints the reason to\n"
    "standard error and exits with status 1. What the world logs (a new game's\n"
    "problems, a refused load's checksum group) goes to standard error and to\n"
    "varnok-world.log in the user folder ($XDG_DATA_HOME/varnok, else\n"
    "~/.local/share/varnok).\n";

// A whole decimal number in 0 .. max; false for anything else.
bool ParseNumber(const char* text, unsigned long long max, unsigned long long& out) {
    // A digit is required first because strtoull itself skips leading blanks and takes a sign:
    // "-1" would come back as a huge value instead of an error. The same test refuses the empty
    // string, whose terminator sorts below '0'.
    if (!text || *text < '0' || *text > '9') return false;
    // strtoull reports overflow only through errno and does not reset it on success, so an old
    // error would make a good number fail the test below.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // The end pointer must stand on the terminator, so "12x" is refused with 'x' left over. An
    // overflow is caught by errno and anything else too large by max. On failure out keeps its old
    // value, and a caller that gets true may cast to the narrower type whose limit it passed.
    if (errno != 0 || *end != '\0' || value > max) return false;
    out = value;
    return true;
}

// The environment variable wins when it is set to something; an empty value counts as not set. The
// fallback is built from the program's data root, so it does not depend on the current directory.
std::string DefaultDataFolder() {
    const char* env = std::getenv("VARNOK_DATA");
    if (env && *env) return env;
    return platform::DataRoot() + "/../sample";
}

// Status 2 marks a wrong command line, apart from status 1 for a run that failed. The callers in
// main return this value directly, so nothing has been run or written when it appears.
int Usage(const char* problem) {
    std::fprintf(stderr, "varnok-world: %s\n%s", problem, kHelp);
    return 2;
}

// The season soak (--seasons N --check): its saves go to a fresh folder
// under the system's temporary folder, removed afterwards.
int RunSoak(const WorldRunOptions& world, std::int32_t seasons) {
    std::error_code error;
    // mkdtemp needs a writable name that ends in six X's and replaces them in place, so afterwards
    // this string is the real folder name that is used and removed below. If the temporary folder
    // cannot be found, the error test comes first and mkdtemp is not called, which would otherwise
    // make a folder from a bare relative name.
    std::string pattern = (std::filesystem::temp_directory_path(error) / "varnok-soak-XXXXXX").string();
    if (error || !mkdtemp(pattern.data())) {
        std::fprintf(stderr, "varnok-world: no temporary folder for the season saves\n");
        return 1;
    }
    // Only the settings that a season run accepts are carried over. main refuses days, load, save,
    // report, list, quick balance and watching before it calls here, so none of them is dropped
    // silently.
    SeasonSoakOptions options;
    options.dataDir = world.dataDir;
    options.seed = world.seed;
    options.seasons = seasons;
    options.userClub = world.userClub;
    options.workDir = pattern;
    options.logPath = world.logPath;
    options.keepGoing = world.keepGoing;
    // The steady clock does not jump when the system time is changed, so the rate stays meaningful
    // on a long run. The time covers the seasons alone, not the removal of the saves.
    const auto started = std::chrono::steady_clock::now();
    const SeasonSoakResult result = RunSeasons(options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The folder goes before the result is looked at, so a failed run leaves no saves behind
    // either. This overload reports through the error code instead of throwing, and a failed
    // removal does not change the outcome.
    std::filesystem::remove_all(pattern, error);
    // The season lines are printed before the result code is tested, so a run that breaks in a
    // later season still shows the lines it gathered up to then.
    for (const std::string& line : result.seasonLines) std::printf("%s\n", line.c_str());
    if (result.code != 0) {
        std::fprintf(stderr, "varnok-world: %s (code %d)\n", result.error.c_str(), result.code);
        return 1;
    }
    // The test avoids a division by zero when the clock shows no time passed. With 730 days in 2
    // seconds the line reads "days: 730, 365 days per second".
    std::printf("days: %d, %.0f days per second\n", result.daysRun,
                seconds > 0 ? result.daysRun / seconds : 0.0);
    std::printf("world checksum: %s\n", FormatChecksum(result.checksum).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // This comes before the options are read, and so before the log, a save, a trace or a picture
    // can be written.
    varnok::platform::IgnoreFileSizeSignal();
    WorldRunOptions options;
    WatchSettings watch;
    bool watching = false;
    bool everyGiven = false;
    bool check = false;
    std::int32_t seasons = 0;
    // Options are handled from left to right. Those without a value end their turn with continue;
    // the others fall through to the shared code that takes the next argument. An error or --help
    // returns at once, so whichever stands first on the line decides.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == "--keep-going") {
            options.keepGoing = true;
            continue;
        }
        if (arg == "--report") {
            options.report = true;
            continue;
        }
        if (arg == "--check") {
            check = true;
            continue;
        }
        if (arg == "--watch") {
            watching = true;
            continue;
        }
        // The value is fetched before the option's name is checked, so an unknown option at the
        // very end is reported as missing its value, not as unknown. The next argument is taken as
        // it stands, even when it begins with dashes: "--save --report" names a save file
        // "--report" and asks for no report.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) return Usage(("missing value after " + std::string(arg)).c_str());
        // Steps over the value so that the loop does not read it as an option of its own.
        ++i;
        unsigned long long number = 0;
        if (arg == "--data") {
            options.dataDir = value;
        } else if (arg == "--load") {
            options.loadPath = value;
        } else if (arg == "--save") {
            options.savePath = value;
        } else if (arg == "--seed") {
            if (!ParseNumber(value, std::numeric_limits<std::uint32_t>::max(), number)) {
                return Usage("--seed takes a number from 0 to 4294967295");
            }
            options.seed = static_cast<std::uint32_t>(number);
        } else if (arg == "--user-club") {
            if (!ParseNumber(value, 65535, number))
                return Usage("--user-club takes a club number from 0 to 65535");
            options.userClub = static_cast<std::int32_t>(number);
        } else if (arg == "--list") {
            // Zero is refused because a code of 0 stands for "no list" in the checks and the
            // output further down. The quick balance rounds and the seasons use 0 in the same way.
            if (!ParseNumber(value, 100, number) || number < 1)
                return Usage("--list takes a code from 1 to 100");
            options.list.code = static_cast<std::int32_t>(number);
        } else if (arg == "--subject") {
            if (!ParseListSubject(value, options.list.subject)) {
                return Usage("--subject takes TYPE:INDEX, a type 0..255 and an index 0..65535");
            }
        } else if (arg == "--sort") {
            if (!ParseNumber(value, 255, number)) return Usage("--sort takes a column from 0 to 255");
            options.list.sortColumn = static_cast<std::int32_t>(number);
        } else if (arg == "--capacity") {
            if (!ParseNumber(value, 2500, number) || number < 1) return Usage("--capacity takes 1 to 2500");
            options.list.capacity = static_cast<std::int32_t>(number);
        } else if (arg == "--watch-speed") {
            // The limit keeps the frame step, 1 shifted left by this value, at 1, 2, 4 or 8 ticks.
            if (!ParseNumber(value, 3, number)) return Usage("--watch-speed takes 0 to 3");
            watch.speed = static_cast<std::int32_t>(number);
        } else if (arg == "--max-frames") {
            if (!ParseNumber(value, 100000000, number) || number < 1) {
                return Usage("--max-frames takes 1 to 100000000");
            }
            watch.maxFrames = static_cast<std::int64_t>(number);
        } else if (arg == "--match-trace") {
            // An empty name has to be refused here, since an empty path means "no trace" in the
            // later checks and the option would be ignored without a word. The pictures folder
            // below follows the same rule.
            if (!*value) return Usage("--match-trace takes a file name");
            // The path is made absolute while the options are read, so it names the same file
            // whatever happens to the current directory during the run.
            watch.tracePath = AbsolutePath(value);
        } else if (arg == "--match-frames") {
            if (!*value) return Usage("--match-frames takes a folder name");
            watch.framesFolder = AbsolutePath(value);
        } else if (arg == "--every") {
            if (!ParseNumber(value, 1000000, number) || number < 1)
                return Usage("--every takes 1 to 1000000");
            watch.every = static_cast<std::int64_t>(number);
            // The interval has a default, so its value cannot tell whether the option was given.
            // The flag keeps that fact, also when the user types the default number.
            everyGiven = true;
        } else if (arg == "--quick-balance") {
            if (!ParseNumber(value, 100, number) || number < 1)
                return Usage("--quick-balance takes 1 to 100");
            options.quickBalanceRounds = static_cast<std::int32_t>(number);
        } else if (arg == "--seasons") {
            if (!ParseNumber(value, 100, number) || number < 1) return Usage("--seasons takes 1 to 100");
            seasons = static_cast<std::int32_t>(number);
        } else if (arg == "--days") {
            if (!ParseNumber(value, std::numeric_limits<std::int32_t>::max(), number)) {
                return Usage("--days takes a number of 0 or more");
            }
            options.days = static_cast<std::int32_t>(number);
        } else {
            return Usage(("unknown option " + std::string(arg)).c_str());
        }
    }
    // Checks that involve several options wait until the loop has ended, because the options may
    // come in any order.
    if (!watching && (!watch.tracePath.empty() || !watch.framesFolder.empty())) {
        return Usage("--match-trace and --match-frames need --watch");
    }
    if (everyGiven && watch.framesFolder.empty()) return Usage("--every needs --match-frames DIR");
    // Club 0 is a valid choice, a user without a job, but it gives no club whose fixtures could be
    // watched, hence the test for 0 or less. With a save to load the check passes, as only the
    // loaded game can show whether it has a user.
    if (watching && options.userClub <= 0 && options.loadPath.empty()) {
        return Usage("--watch needs --user-club N (a club) or a --load of a game with a user");
    }
    // The environment is consulted only when no folder was given; an empty --data value counts as
    // none.
    if (options.dataDir.empty()) options.dataDir = DefaultDataFolder();
    // Set before the two kinds of run part, so a season run and a plain run log to the same file.
    options.logPath = platform::UserDataFolder() + "/" + WorldLog::kRunnerLogName;
    // Both sides are truth values, so this refuses either option without the other. For example
    // "--seasons 5" alone compares false with true. Zero seasons cannot be typed, so 0 safely
    // means the option is absent.
    if (check != (seasons != 0)) return Usage("--seasons N and --check go together");
    if (check) {
        // The tests look at the resulting values, not at what was typed, so "--days 0" passes here
        // because it asks for nothing.
        if (watching || options.days != 0 || options.report || !options.loadPath.empty() ||
            !options.savePath.empty() || options.list.code != 0 || options.quickBalanceRounds != 0) {
            return Usage("--seasons N --check takes only --data, --seed, --user-club and --keep-going");
        }
        return RunSoak(options, seasons);
    }

    // The object is built in every plain run but opens nothing until Start. It is declared outside
    // the block below because the callback holds a reference to it and is used by RunWorld later.
    WatchedFixtures watched(watch);
    if (watching) {
        // The outputs are opened before the world is made, so a bad path ends the program at once
        // and not after many days of play.
        const std::string problem = watched.Start();
        if (!problem.empty()) {
            std::fprintf(stderr, "varnok-world: %s\n", problem.c_str());
            return 1;
        }
        options.afterDay = [&watched](GameWorld& world, const WorldRequestServer& serve) {
            return watched.AfterDay(world, serve);
        };
    }
    const WorldRunResult result = RunWorld(options);
    // Finish comes before the run's result is tested, so the trace is closed also when the run
    // failed. If both went wrong, only the run's own error is printed, since it is usually the
    // cause and is tested first.
    const std::string written = watching ? watched.Finish() : std::string();
    if (result.code != 0) {
        std::fprintf(stderr, "varnok-world: %s (code %d)\n", result.error.c_str(), result.code);
        return 1;
    }
    // A run that went well still fails as a whole when its trace or pictures could not be written,
    // and then no checksum is printed.
    if (!written.empty()) {
        std::fprintf(stderr, "varnok-world: %s\n", written.c_str());
        return 1;
    }
    // Reached only when both failures are ruled out, so the presence of this line marks success
    // for a script. The longer texts follow it in a fixed order on standard output, while errors
    // go to standard error.
    std::printf("world checksum: %s\n", FormatChecksum(result.checksum).c_str());
    if (options.report) std::fputs(result.report.c_str(), stdout);
    if (options.report && watching) std::fputs(watched.Report().c_str(), stdout);
    if (options.list.code != 0) std::fputs(result.listText.c_str(), stdout);
    // No test is needed here: an empty text prints nothing.
    std::fputs(result.quickBalanceText.c_str(), stdout);
    return 0;
}
