// Request 1 (rebuild the current result list) with a player subject over a
// generated player database: every player passes the empty search, and the
// list is sorted by market value, as the transfer search screen asks.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/player_bench_world.h"
#include "world/game_world.h"
#include "world/result_list.h"

namespace {

using namespace varnok;
using varnok::bench::PlayerBench;

void BM_RebuildPlayerListByValue(benchmark::State& state) {
    PlayerBench bench(static_cast<std::int32_t>(state.range(0)));
    if (!bench.Error().empty() || bench.LoadFile() != 0) return state.SkipWithError("set-up failed");
    GameWorld& world = bench.World();
    world.MakeCurrent();
    std::vector<ResultRow> rows(static_cast<std::size_t>(bench.Count()));
    ListRequest request;
    request.rows = rows.data();
    request.capacity = static_cast<std::int32_t>(rows.size());
    request.subject = ObjectRef(0, ObjectType::kPlayer);
    for (auto _ : state) {
        world.Lists().Attach(&request);
        world.Lists().Rebuild();
        benchmark::DoNotOptimize(rows.data());
    }
    if (request.count <= 0) return state.SkipWithError("no player listed");
    state.counters["rows"] = request.count;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * request.count);
}

// About 14,000 players: the whole database range of the player table.
BENCHMARK(BM_RebuildPlayerListByValue)->Arg(1998)->Arg(14220)->Unit(benchmark::kMillisecond);

}  // namespace
