// The player table's file loader and save chunks over a generated player
// database of sample squads: loading PLAYERS.BIN into an empty table, saving
// the "BOT_AM", "PL_AM" and "PLAYER" chunks to a save file and loading them
// back. The counter "per1000" is the time per 1,000 players.
//
// The table takes at most 14,226 database players (its generated slots come
// on top), so the largest case fills exactly that range.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/packed_date.h"
#include "bench/player_bench_world.h"
#include "people/player_database.h"
#include "people/player_services.h"
#include "platform/path.h"
#include "tools/sample_players.h"
#include "world/game_world.h"
#include "world/save_image.h"
#include "world/world_data_file.h"

namespace {

using namespace varnok;
using varnok::bench::PlayerBench;

void SetPerThousand(benchmark::State& state, std::int32_t players) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * players);
    state.counters["per1000"] = benchmark::Counter(static_cast<double>(state.iterations()) * players / 1000.0,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LoadPlayersFile(benchmark::State& state) {
    PlayerBench bench(static_cast<std::int32_t>(state.range(0)));
    if (!bench.Error().empty()) return state.SkipWithError(bench.Error().c_str());
    for (auto _ : state) {
        state.PauseTiming();
        bench.Players().DeleteAll();
        state.ResumeTiming();
        if (bench.LoadFile() != 0) return state.SkipWithError("load failed");
    }
    if (bench.Players().UsedCount() != bench.Count()) return state.SkipWithError("players missing");
    SetPerThousand(state, bench.Count());
}

void BM_SavePlayerChunks(benchmark::State& state) {
    PlayerBench bench(static_cast<std::int32_t>(state.range(0)));
    if (!bench.Error().empty() || bench.LoadFile() != 0) return state.SkipWithError("set-up failed");
    for (auto _ : state) {
        if (bench.Save() != 0) return state.SkipWithError("save failed");
    }
    SetPerThousand(state, bench.Count());
}

void BM_LoadPlayerChunks(benchmark::State& state) {
    PlayerBench bench(static_cast<std::int32_t>(state.range(0)));
    if (!bench.Error().empty() || bench.LoadFile() != 0 || bench.Save() != 0) {
        return state.SkipWithError("set-up failed");
    }
    for (auto _ : state) {
        if (bench.Load() != 0) return state.SkipWithError("load failed");
    }
    if (bench.Players().UsedCount() != bench.Count()) return state.SkipWithError("players missing");
    SetPerThousand(state, bench.Count());
}

// 1,998 players, and the whole database range (14,220 of 14,226 slots).
BENCHMARK(BM_LoadPlayersFile)->Arg(1998)->Arg(14220)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePlayerChunks)->Arg(1998)->Arg(14220)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPlayerChunks)->Arg(1998)->Arg(14220)->Unit(benchmark::kMillisecond);

}  // namespace
