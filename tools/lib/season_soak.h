#pragma once
// The season soak: a new game run season by season, each season ending with
// a save that the next season loads in a fresh world (a new game, then the
// load), carrying the attribute generator over, so the chained run plays the
// unbroken run's seasons. After every day the world's invariants are checked
// (world_check.h), on the eve of the yearly reset the season-end ones, at
// every season's start the season-start ones; after every
// season the save is loaded once more in a fresh world and written again,
// and the two streams must be equal. The first broken invariant stops the
// run, naming it, the day and the objects.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/lib/world_runner.h"
#include "world/save_image.h"

namespace varnok {

struct SeasonSoakOptions {
    std::string dataDir;
    std::uint32_t seed = 0;
    std::int32_t seasons = 1;
    // As WorldRunOptions::userClub: -1 no user, N the manager of club N.
    std::int32_t userClub = -1;
    // As WorldRunOptions::userWatches.
    bool userWatches = true;
    // Where the season saves go (a folder that exists). Required.
    std::string workDir;
    std::string logPath;
    bool keepGoing = false;
    // Called after each day, before the checks (tests break the world here);
    // none when empty.
    std::function<void(GameWorld& world)> beforeCheck;
    // Largest accepted save stream: what a load takes.
    std::size_t maxSaveBytes = SaveImage::kMaxStreamBytes;
    // Called at each season's end with the world still alive, before its
    // figures are taken (tests make it leak here); none when empty.
    std::function<void(GameWorld& world)> atSeasonEnd;
};

struct SeasonSoakResult {
    // 0 when every season ran and held; else the failing run's code, with
    // `error` naming the broken invariant or the failed step.
    std::int32_t code = 0;
    std::string error;
    // One line per season finished.
    std::vector<std::string> seasonLines;
    // Each finished season's figures at its end: the bytes the process holds
    // on its heap (the world alive), the records the world's tables hold,
    // and the save stream's size.
    std::vector<std::uint64_t> heapBytes;
    std::vector<std::uint64_t> occupancy;
    std::vector<std::uint64_t> saveBytes;
    // The world checksum at the end of the last season.
    std::uint64_t checksum = 0;
    std::int32_t daysRun = 0;
    // The logical stream the checksum hashes, and where its chunks begin.
    std::vector<std::uint8_t> stream;
    std::vector<SaveChunkMark> chunks;
};

// The code of a soak stopped because a saved season did not load back to
// the same stream, or its save grew past the limit.
inline constexpr std::int32_t kSoakSaveMismatch = 8;
// The code of a soak stopped because the heap, the tables' occupancy or the
// save grew in every one of kGrowthSeasons seasons running, each time by
// more than kGrowthShare of its value: a leak, or a table that fills.
inline constexpr std::int32_t kSoakGrowth = 9;
inline constexpr std::int32_t kGrowthSeasons = 5;
inline constexpr double kGrowthShare = 0.01;

SeasonSoakResult RunSeasons(const SeasonSoakOptions& options);

// Days from the runner's start date (plus `daysBefore`) to the day after
// the next yearly reset, the first day of the next season: a season's run.
std::int32_t DaysToNextSeason(std::int32_t daysBefore);

// The records the world's tables hold: players, clubs, managers, staff,
// fixtures, transfer records and history, loans and inbox messages; and the
// same as "name count" words for the season line.
std::uint64_t WorldOccupancy(const GameWorld& world, std::string* detail = nullptr);

// Empty when the figures (one per season, in order) did not grow in each of
// the last kGrowthSeasons seasons by more than kGrowthShare; else the
// figures of that run of seasons.
std::string GrowthRun(const std::vector<std::uint64_t>& figures);

}  // namespace varnok
