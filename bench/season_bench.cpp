// A season of the world: a new game on a data set, then 365 days through
// the world runner, every fixture played by the quick match.
//
// The core worker's thread does the work, so the days are timed in the
// processor time of the whole process, from the end of the first day to the
// end of the last (364 days; the new game and the first day's set-up stay
// out). The time column is that processor time; the counters:
//   days_per_cpu_s      simulated days per processor second
//   fixtures_per_cpu_s  fixtures played per processor second
//   cpu_us_per_club_day processor microseconds per club and day: flat when
//                       a season's cost grows with the world, not faster
//   clubs, fixtures     the world's clubs and the fixtures the days played
//
// BM_Season/1 runs on the sample data set (68 clubs, five running leagues
// of ten and one of twelve, the national cups and the European
// competitions), BM_Season/K on
// the benchmark world of K times the sample (tools/bench_world.cpp: every
// club K times, each running league K times longer on the same 18 match
// days; the cups keep their size). The player table takes eight times the
// sample's squads, not nine; BM_Season/5 (340 clubs) is the size the goals
// for a season's cost name. BM_Season/largest runs on the largest world the
// game's tables hold (bench-world --largest: the sample and fourteen more
// leagues, 790 clubs at 18 players a club, 7,253 fixtures a season).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "competitions/fixture_system.h"
#include "tools/lib/world_runner.h"
#include "world/club_table.h"
#include "world/game_world.h"

namespace {

constexpr std::int32_t kSeasonDays = 365;

double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string SeasonData(std::int64_t size) {
    if (size == 1) {
        if (const char* env = std::getenv("VARNOK_SAMPLE_DATA"); env && *env) return env;
        return VARNOK_SAMPLE_DATA_DIR;
    }
    return std::string(VARNOK_BENCH_WORLDS_DIR) + "/x" + std::to_string(size);
}

std::string LargestWorld() {
    return std::string(VARNOK_BENCH_WORLDS_DIR) + "/largest";
}

struct SeasonFigures {
    double seconds = 0;
    std::int64_t fixtures = 0;
    std::int32_t clubs = 0;
    std::int32_t days = 0;
};

// The fixtures of the world's current day that have been played.
std::int64_t PlayedToday(varnok::GameWorld& world) {
    varnok::PackedDate today;
    world.Clock().GetDate(today);
    const varnok::FixtureSystem* fixtures = world.Competitions().GetFixtureSystem();
    const varnok::FixtureList* day = fixtures ? fixtures->GetDayList(today) : nullptr;
    std::int64_t played = 0;
    for (const varnok::FixtureList::Node* node = day ? day->First() : nullptr; node; node = node->next)
        played += node->item->IsPlayed() ? 1 : 0;
    return played;
}

void RunSeasons(benchmark::State& state, const std::string& data) {
    SeasonFigures total;
    for (auto _ : state) {
        SeasonFigures run;
        double start = 0;
        varnok::WorldRunOptions options;
        options.dataDir = data;
        options.seed = 777;
        options.days = kSeasonDays;
        options.afterDay = [&](varnok::GameWorld& world, const varnok::WorldRequestServer&) {
            if (run.days++ == 0) {
                start = ProcessSeconds();
                run.clubs = world.Clubs().UsedCount();
            } else {
                run.fixtures += PlayedToday(world);
                run.seconds = ProcessSeconds() - start;
            }
            return std::string();
        };
        const varnok::WorldRunResult result = varnok::RunWorld(options);
        if (result.code != 0) return state.SkipWithError(result.error.c_str());
        state.SetIterationTime(run.seconds);
        total.seconds += run.seconds;
        total.fixtures += run.fixtures;
        total.clubs = run.clubs;
        total.days += run.days - 1;
    }
    if (total.seconds <= 0 || total.clubs == 0) return;
    state.counters["days_per_cpu_s"] = total.days / total.seconds;
    state.counters["fixtures_per_cpu_s"] = static_cast<double>(total.fixtures) / total.seconds;
    state.counters["cpu_us_per_club_day"] =
        total.seconds * 1e6 / (static_cast<double>(total.clubs) * total.days);
    state.counters["clubs"] = total.clubs;
    state.counters["fixtures"] =
        static_cast<double>(total.fixtures) / static_cast<double>(state.iterations());
}
void BM_Season(benchmark::State& state) {
    RunSeasons(state, SeasonData(state.range(0)));
}
BENCHMARK(BM_Season)->Arg(1)->Arg(2)->Arg(4)->Arg(5)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);

const auto* const kLargestSeason =
    benchmark::RegisterBenchmark("BM_Season/largest", [](benchmark::State& state) {
        RunSeasons(state, LargestWorld());
    }) -> UseManualTime() -> Unit(benchmark::kMillisecond);

}  // namespace
