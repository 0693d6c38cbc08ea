// Allocation speed of the block heap and the pool heap against the C library's
// malloc/free, on one thread and on two threads sharing one heap. Each
// iteration takes a small batch of blocks and gives them back.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "base/block_heap.h"
#include "base/pool_heap.h"

namespace {

constexpr int kBatch = 8;
constexpr std::array<std::int32_t, kBatch> kSizes = {24, 200, 48, 16, 96, 256, 40, 128};
constexpr std::int32_t kElementSize = 64;

// One heap of each kind, created on first use (thread-safe static
// initialisation) and shared by every thread of a run.
varnok::BlockHeap& SharedBlockHeap() {
    static varnok::BlockHeap heap;
    static const bool created = heap.Create(8u << 20, "Bench Block Heap", 0) == 1;
    (void)created;
    return heap;
}

varnok::PoolHeap& SharedPoolHeap() {
    static varnok::PoolHeap pool;
    static const bool created = pool.Create(kElementSize, 4096, "Bench Pool Heap", 0) == 1;
    (void)created;
    return pool;
}

void BM_BlockHeapAllocFree(benchmark::State& state) {
    varnok::BlockHeap& heap = SharedBlockHeap();
    std::array<void*, kBatch> blocks{};
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) blocks[i] = heap.Alloc(kSizes[i], 1, "BENCH");
        benchmark::DoNotOptimize(blocks.data());
        for (void* p : blocks) heap.Free(p);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_MallocFreeMixed(benchmark::State& state) {
    std::array<void*, kBatch> blocks{};
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) blocks[i] = std::malloc(static_cast<std::size_t>(kSizes[i]));
        benchmark::DoNotOptimize(blocks.data());
        for (void* p : blocks) std::free(p);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_PoolHeapAllocFree(benchmark::State& state) {
    varnok::PoolHeap& pool = SharedPoolHeap();
    std::array<void*, kBatch> blocks{};
    for (auto _ : state) {
        for (auto& p : blocks) p = pool.Alloc(kElementSize, 1, nullptr);
        benchmark::DoNotOptimize(blocks.data());
        for (void* p : blocks) pool.Free(p);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_MallocFreeFixed(benchmark::State& state) {
    std::array<void*, kBatch> blocks{};
    for (auto _ : state) {
        for (auto& p : blocks) p = std::malloc(kElementSize);
        benchmark::DoNotOptimize(blocks.data());
        for (void* p : blocks) std::free(p);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

}  // namespace

BENCHMARK(BM_BlockHeapAllocFree)->Threads(1)->Threads(2);
BENCHMARK(BM_MallocFreeMixed)->Threads(1)->Threads(2);
BENCHMARK(BM_PoolHeapAllocFree)->Threads(1)->Threads(2);
BENCHMARK(BM_MallocFreeFixed)->Threads(1)->Threads(2);
