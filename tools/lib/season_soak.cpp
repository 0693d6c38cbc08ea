/*
 * Plays a chain of seasons, proves that each one's save loads back unchanged, and boils each
 * season down to one text line. RunSeasons drives it: RunWorld plays up to the next season's
 * start, and the hook it calls after each day checks the world and, on the last day, fills local
 * variables with the figures that can only be read while that world is alive. After the run come
 * the reload, the size limit and the growth check, in that order, and the first failure returns at
 * once. Two things pass from one season to the next, the save's path and the attribute generator's
 * state, while the accumulated day count fixes the next run's length.
 */
#include "tools/lib/season_soak.h"

#include <malloc.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "base/packed_date.h"
#include "base/sanitizers.h"
#include "base/time_units.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/fixture_system.h"
#include "economy/loan.h"
#include "economy/transfer_list.h"
#include "inbox/message_manager.h"
#include "people/player_database.h"
#include "tools/lib/live_match_figures.h"
#include "tools/lib/world_check.h"
#include "world/club_table.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/manager_table.h"
#include "world/staff_tables.h"

#if defined(VARNOK_ANY_SANITIZER)
// The sanitizer runtime's allocator figure (its header ships with clang
// only; the runtimes of both compilers export the function).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define VARNOK_SANITIZER_HEAP 1
#endif

namespace varnok {

namespace {

// The yearly reset clears the seasons on 20 June; two days later every
// competition stands at its new season's start.
constexpr unsigned kSeasonStartMonth = 6;
constexpr unsigned kSeasonStartDay = 22;

// Turns the new game's date into a day count, so that DaysToNextSeason can add days and take
// differences across months and leap years.
std::chrono::sys_days RunnerStart() {
    using namespace std::chrono;
    return sys_days{year{kNewGameStart.Year()} / month{static_cast<unsigned>(kNewGameStart.Month())} /
                    day{static_cast<unsigned>(kNewGameStart.Day())}};
}

// The prefix of the report's lines on the season just finished.
constexpr const char* kLastSeason = "last season ";

// Compares month and day only, so it holds once in every year of the chain, whatever year the
// clock shows.
bool IsSeasonEnd(const GameWorld& world) {
    const PackedDate date = world.Clock().Date();
    return date.Month() == static_cast<std::int32_t>(kSeasonEndMonth) &&
           date.Day() == static_cast<std::int32_t>(kSeasonEndDay);
}

// Uses the same two constants as DaysToNextSeason, so the day tested here and the day a run aims
// at move together when they are changed.
bool IsSeasonStart(const GameWorld& world) {
    const PackedDate date = world.Clock().Date();
    return date.Month() == static_cast<std::int32_t>(kSeasonStartMonth) &&
           date.Day() == static_cast<std::int32_t>(kSeasonStartDay);
}

// The report's lines whose name is one of `names`, as "name value" joined
// by ", " (the report's "name: value" lines).
std::string PickLines(const std::string& report, std::initializer_list<std::string_view> names,
                      const char* prefix = "") {
    // The picked lines come out in the report's order, not in the order of the names given.
    std::string out;
    for (std::size_t at = 0; at < report.size();) {
        std::size_t end = report.find('\n', at);
        if (end == std::string::npos) end = report.size();
        const std::string_view line(report.data() + at, end - at);
        at = end + 1;
        const std::string_view wanted(prefix);
        // An empty prefix matches every line. A line shorter than the prefix is no problem,
        // because substr cuts to what is there and the comparison then fails.
        if (line.substr(0, wanted.size()) != wanted) continue;
        const std::string_view rest = line.substr(wanted.size());
        for (const std::string_view name : names) {
            // The colon right after the name makes the match exact: "players" takes "players: 900"
            // but not "players retired: 12". At least one character must follow the colon.
            if (rest.size() > name.size() + 1 && rest.substr(0, name.size()) == name &&
                rest[name.size()] == ':') {
                // Only the colon is dropped and the blank after it stays as the separator, so
                // "draws: 95" becomes "draws 95".
                out +=
                    (out.empty() ? "" : ", ") + std::string(name) + std::string(rest.substr(name.size() + 1));
            }
        }
    }
    return out;
}

// The champions of the finished season: every final table's first place.
std::string Champions(const std::string& report) {
    std::string out;
    for (std::size_t at = 0; (at = report.find("final table: ", at)) != std::string::npos;) {
        // On a last line without a line feed, end is npos: substr then takes all that is left, and
        // the next find, starting at npos, ends the loop.
        const std::size_t end = report.find('\n', at);
        const std::string line = report.substr(at, end - at);
        at = end;
        // A table without a first place adds nothing. If no table has one, the result is "none".
        const std::size_t place = line.find(" 1. ");
        if (place == std::string::npos) continue;
        // "<club> <played> <won> <drawn> <lost> <for>-<against> <points>": the
        // club's name is what precedes the last six fields.
        std::string rest = line.substr(place + 4);
        // Cutting from the right keeps club names that contain blanks: "Old Town 38 25 8 5 70-30
        // 83" loses 83, 70-30, 5, 8, 25 and 38, which leaves "Old Town".
        for (int field = 0; field < 6; ++field) rest = rest.substr(0, rest.rfind(' '));
        out += (out.empty() ? "" : ", ") + rest;
    }
    return out.empty() ? "none" : out;
}

// The bytes the process's allocator has handed out and not taken back. A
// sanitized build allocates through the sanitizer's own allocator, which
// the C library's figures never see (they read 0): ask that allocator.
std::uint64_t HeapBytes() {
#ifdef VARNOK_SANITIZER_HEAP
    return static_cast<std::uint64_t>(__sanitizer_get_current_allocated_bytes());
#else
    // Blocks the C library maps directly are counted in hblkhd and not in uordblks, so both are
    // needed or large buffers would go unseen. The fields of mallinfo2 are size_t, where the older
    // mallinfo has int fields that wrap on a big heap.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::uint64_t>(info.uordblks) + static_cast<std::uint64_t>(info.hblkhd);
#endif
}

// The moves completed in the last `days` days and their fees. The history
// keeps a move a year before its entry may be taken again, so the entries in
// use are no season's count.
std::pair<std::uint64_t, std::uint64_t> SeasonMoves(const GameWorld& world, std::int32_t days) {
    const TransferList& transfers = world.Transfers();
    const std::uint32_t now = world.Clock().GetMinutes();
    // Widened before the multiplication, so a long run of days cannot overflow 32 bits.
    const std::uint64_t span = static_cast<std::uint64_t>(days) * kMinutesPerDay;
    std::uint64_t moves = 0, fees = 0;
    for (std::int32_t i = 0; i < TransferList::kHistoryEntries; ++i) {
        const TransferHistoryEntry& move = transfers.HistoryEntry(i);
        // The test for a time after now must come before the subtraction, which is unsigned and
        // would wrap to a huge age. A move exactly as old as the span still counts.
        if (!move.InUse() || move.time > now || now - move.time > span) continue;
        ++moves;
        fees += move.fee;
    }
    return {moves, fees};
}

// Joins the figures from index `from` to the end; GrowthRun passes the index of the figure its run
// of seasons starts from.
std::string JoinFigures(const std::vector<std::uint64_t>& figures, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < figures.size(); ++i)
        out += (out.empty() ? "" : ", ") + std::to_string(figures[i]);
    return out;
}

}  // namespace

std::uint64_t WorldOccupancy(const GameWorld& world, std::string* detail) {
    // A world without a fixture system counts 0 fixtures instead of failing.
    const FixtureSystem* fixtures = world.Competitions().GetFixtureSystem();
    const std::pair<const char*, std::int64_t> tables[] = {
        {"players", world.Players().UsedCount()},
        {"clubs", world.Clubs().UsedCount()},
        {"managers", world.Managers().UsedCount()},
        {"staff", world.Coaches().UsedCount() + world.Scouts().UsedCount() + world.Physios().UsedCount() +
                      world.CommercialManagers().UsedCount()},
        {"fixtures", fixtures ? fixtures->CountFixtures() : 0},
        {"transfers", world.Transfers().CountUsed()},
        {"transfer history", world.Transfers().CountHistory()},
        {"loans", world.Loans().CountUsed()},
        {"messages", world.Informer().MessageCount()},
    };
    std::uint64_t total = 0;
    for (const auto& [name, count] : tables) {
        total += static_cast<std::uint64_t>(count);
        // Appends to whatever the caller's string already holds, so a caller that reuses the
        // string has to clear it first, as the day hook does.
        if (detail) *detail += (detail->empty() ? "" : " ") + std::string(name) + " " + std::to_string(count);
    }
    return total;
}

std::string GrowthRun(const std::vector<std::uint64_t>& figures) {
    const std::size_t n = figures.size();
    // Five rises need six figures, so a soak of five seasons or fewer can never be stopped for
    // growth.
    if (n < static_cast<std::size_t>(kGrowthSeasons) + 1) return {};
    // Index of the figure before the first rise: with 8 figures it is 2, and the loop compares
    // figures 3 to 7 each with the one before it.
    const std::size_t from = n - static_cast<std::size_t>(kGrowthSeasons) - 1;
    for (std::size_t i = from + 1; i < n; ++i) {
        const double before = static_cast<double>(figures[i - 1]);
        // One season without enough growth clears the whole run: after 1000, a figure of 1005 ends
        // it and 1020 keeps it going. The share applies to the previous figure, not to the first
        // of the run.
        if (static_cast<double>(figures[i]) <= before * (1.0 + kGrowthShare)) return {};
    }
    return JoinFigures(figures, from);
}

// The result is at least 1, so a run always has a last day on which the figures are taken. From 1
// July 2001 it is 356, the days to 22 June 2002.
std::int32_t DaysToNextSeason(std::int32_t daysBefore) {
    using namespace std::chrono;
    const sys_days from = RunnerStart() + days{daysBefore};
    const year_month_day ymd{from};
    sys_days next = sys_days{ymd.year() / month{kSeasonStartMonth} / day{kSeasonStartDay}};
    // Equality counts as past: a run that starts on 22 June itself must go on to the next year's,
    // 365 or 366 days, and not stop after 0 days.
    if (next <= from)
        next = sys_days{(ymd.year() + years{1}) / month{kSeasonStartMonth} / day{kSeasonStartDay}};
    return static_cast<std::int32_t>((next - from).count());
}

SeasonSoakResult RunSeasons(const SeasonSoakOptions& options) {
    SeasonSoakResult result;
    std::string previousSave;
    // Holds no value for the first season; from then on it is the state in which the previous
    // season's run left the generator.
    std::optional<std::uint32_t> attributeState;
    for (std::int32_t season = 1; season <= options.seasons; ++season) {
        const std::string save = options.workDir + "/season" + std::to_string(season) + ".sav";
        WorldRunOptions run;
        run.dataDir = options.dataDir;
        run.seed = options.seed;
        run.userClub = options.userClub;
        run.userWatches = options.userWatches;
        run.loadPath = previousSave;
        run.savePath = save;
        run.keepGoing = options.keepGoing;
        run.logPath = options.logPath;
        // Measured from the days really played so far, so daysRun has to be brought up to date
        // before the next pass.
        run.days = DaysToNextSeason(result.daysRun);
        run.attributeRandomState = attributeState;
        run.report = true;
        // The finished season's results as the world keeps them after the
        // yearly reset, read on the run's last day.
        SeasonResults lastSeason;
        // The hook writes these through references. They are declared inside the loop, so each
        // season starts from zero and no figure carries over from the one before.
        std::int32_t day = 0;
        std::uint64_t heap = 0;
        std::uint64_t occupancy = 0;
        std::string tables;
        std::pair<std::uint64_t, std::uint64_t> moves;
        std::int64_t turnedAway = 0;
        run.afterDay = [&](GameWorld& world, const WorldRequestServer&) -> std::string {
            // Copied after every day, so what remains when the run ends is the last day's copy.
            lastSeason = world.Definitions().LastSeason().results;
            if (options.beforeCheck) options.beforeCheck(world);
            // The season checks run only when the daily check found nothing, so the message kept
            // is that of the first broken invariant.
            std::string broken = CheckWorldDay(world);
            if (broken.empty() && IsSeasonEnd(world)) broken = CheckSeasonEnd(world);
            if (broken.empty() && IsSeasonStart(world)) broken = CheckSeasonStart(world);
            // The counter must rise on every call, whatever the checks found, because its match
            // with run.days is the only sign of the last day.
            if (++day == run.days) {
                // Runs before the heap is read, so that whatever it allocates and keeps is part of
                // this season's figure.
                if (options.atSeasonEnd) options.atSeasonEnd(world);
                heap = HeapBytes();
                tables.clear();
                occupancy = WorldOccupancy(world, &tables);
                moves = SeasonMoves(world, run.days);
                turnedAway = world.Transfers().TurnedAway();
            }
            // An empty string lets the run go on; any other text stops it and ends up in the
            // error.
            return broken.empty() ? std::string() : "invariant broken: " + broken;
        };
        const WorldRunResult played = RunWorld(run);
        // An early return keeps the lines and figures of the seasons already finished, and the
        // checksum and stream are still those of the last good run.
        if (played.code != 0) {
            result.code = played.code;
            result.error = "season " + std::to_string(season) + ": " + played.error;
            return result;
        }
        result.daysRun += played.daysRun;
        result.checksum = played.checksum;
        result.stream = played.stream;
        result.chunks = played.chunks;
        attributeState = played.attributeRandomState;

        // The season's save loads back, in a fresh world, to the same stream.
        WorldRunOptions reload;
        // Only the settings needed to load are given. The day hook is not set, so the figures
        // captured above remain those of the played season.
        reload.dataDir = options.dataDir;
        reload.seed = options.seed;
        reload.userClub = options.userClub;
        reload.loadPath = save;
        reload.keepGoing = options.keepGoing;
        reload.logPath = options.logPath;
        const WorldRunResult loaded = RunWorld(reload);
        if (loaded.code != 0) {
            result.code = loaded.code;
            result.error = "season " + std::to_string(season) + ": its save does not load: " + loaded.error;
            return result;
        }
        // The whole streams are compared, not just their checksums, so a difference in a single
        // byte fails the season.
        if (loaded.stream != played.stream) {
            result.code = kSoakSaveMismatch;
            result.error = "season " + std::to_string(season) + ": a load of its save writes another stream";
            return result;
        }
        // A stream of exactly the limit passes. A larger one shares its code with the mismatch
        // above, and only the message tells them apart.
        if (played.stream.size() > options.maxSaveBytes) {
            result.code = kSoakSaveMismatch;
            result.error = "season " + std::to_string(season) + ": the save stream holds " +
                           std::to_string(played.stream.size()) + " bytes";
            return result;
        }
        // Set only once the save has proved to load back, so the next season never starts from one
        // that failed.
        previousSave = save;

        // A leak or a table that fills shows as a figure that keeps growing.
        result.heapBytes.push_back(heap);
        result.occupancy.push_back(occupancy);
        result.saveBytes.push_back(played.stream.size());
        // Checked in the order heap, tables, save, and only the first that grew is named. The
        // figures are already stored by then, so a failing season has its figures in the result
        // but no season line.
        for (const auto& [name, figures] :
             {std::pair<const char*, const std::vector<std::uint64_t>*>{"heap bytes", &result.heapBytes},
              {"table occupancy", &result.occupancy},
              {"save bytes", &result.saveBytes}}) {
            const std::string grew = GrowthRun(*figures);
            if (grew.empty()) continue;
            result.code = kSoakGrowth;
            result.error = "season " + std::to_string(season) + ": " + name + " grew in each of the last " +
                           std::to_string(kGrowthSeasons) + " seasons: " + grew;
            return result;
        }

        const std::string& report = played.report;
        std::string line = "season " + std::to_string(season) + ": champions " + Champions(report);
        // The prefix keeps these to the season before the reset; the later call without a prefix
        // takes the lines on the world as it stands now.
        const std::string european = PickLines(report, {"european winner"}, kLastSeason);
        line += "; " + (european.empty() ? std::string("european winner none") : european);
        const std::string cups = PickLines(report, {"cup winner"}, kLastSeason);
        // Cups are left out when the report names none, whereas a missing European winner is
        // spelled out as "none".
        if (!cups.empty()) line += "; " + cups;
        line += "; " + PickLines(report,
                                 {"matches played", "goals per match", "home wins", "draws", "away wins",
                                  "extra time", "shoot-outs"},
                                 kLastSeason);
        // The user's live matches apart from the quick ones the day loop played.
        line += "; quick: " + ResultsText(QuickResults(lastSeason, played.liveMatches.results));
        line += "; watched: " + LiveFiguresText(played.liveMatches);
        line += "; " + PickLines(report, {"completed moves", "players", "players retired", "club money",
                                          "clubs without a manager", "managers sacked / appointed"});
        line += "; transfers this season " + std::to_string(moves.first) + ", fees " +
                std::to_string(moves.second) + ", bids turned away by a full table " +
                std::to_string(turnedAway);
        line += "; heap " + std::to_string(heap) + " bytes; occupancy " + std::to_string(occupancy) + " (" +
                tables + ")";
        line += "; save " + std::to_string(played.stream.size()) + " bytes";
        result.seasonLines.push_back(std::move(line));
    }
    return result;
}

}  // namespace varnok
