// Allocation speed of the block heap and the pool heap against the C library's
// malloc/free, on one thread and on two threads sharing one heap. Each
// iteration takes a small batch of blocks and gives them back.
//
// The "VsMalloc" benchmarks put the ratio in one benchmark: every thread
// runs a round of batches on the heap, then, after all threads have, the same
// round through malloc/free, and counts its own processor time for each;
// "x_malloc" is the heap's time over malloc's (averaged over the threads),
// so both sides see the same machine load and the same number of threads.

#include <benchmark/benchmark.h>
#include <time.h>

#include <array>
#include <barrier>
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

// Processor time of the calling thread, in seconds.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One barrier per thread count the benchmarks use, so the threads of a run
// start each round together.
std::barrier<>& RoundBarrier(int threads) {
    static std::barrier<> one(1);
    static std::barrier<> two(2);
    return threads == 2 ? two : one;
}

constexpr int kRoundBatches = 256;

template <typename HeapBatch, typename MallocBatch>
void CompareWithMalloc(benchmark::State& state, HeapBatch heapBatch, MallocBatch mallocBatch) {
    std::barrier<>& barrier = RoundBarrier(state.threads());
    double heapSeconds = 0;
    double mallocSeconds = 0;
    for (auto _ : state) {
        barrier.arrive_and_wait();
        double t0 = ThreadSeconds();
        for (int i = 0; i < kRoundBatches; ++i) heapBatch();
        heapSeconds += ThreadSeconds() - t0;
        barrier.arrive_and_wait();
        t0 = ThreadSeconds();
        for (int i = 0; i < kRoundBatches; ++i) mallocBatch();
        mallocSeconds += ThreadSeconds() - t0;
    }
    state.SetItemsProcessed(state.iterations() * kRoundBatches * kBatch);
    state.counters["heap_ns_per_batch"] =
        benchmark::Counter(heapSeconds * 1e9 / (static_cast<double>(state.iterations()) * kRoundBatches),
                           benchmark::Counter::kAvgThreads);
    if (mallocSeconds > 0)
        state.counters["x_malloc"] =
            benchmark::Counter(heapSeconds / mallocSeconds, benchmark::Counter::kAvgThreads);
}

void BM_BlockHeapVsMalloc(benchmark::State& state) {
    varnok::BlockHeap& heap = SharedBlockHeap();
    std::array<void*, kBatch> blocks{};
    CompareWithMalloc(
        state,
        [&] {
            for (int i = 0; i < kBatch; ++i) blocks[i] = heap.Alloc(kSizes[i], 1, "BENCH");
            benchmark::DoNotOptimize(blocks.data());
            for (void* p : blocks) heap.Free(p);
        },
        [&] {
            for (int i = 0; i < kBatch; ++i) blocks[i] = std::malloc(static_cast<std::size_t>(kSizes[i]));
            benchmark::DoNotOptimize(blocks.data());
            for (void* p : blocks) std::free(p);
        });
}

void BM_PoolHeapVsMalloc(benchmark::State& state) {
    varnok::PoolHeap& pool = SharedPoolHeap();
    std::array<void*, kBatch> blocks{};
    CompareWithMalloc(
        state,
        [&] {
            for (auto& p : blocks) p = pool.Alloc(kElementSize, 1, nullptr);
            benchmark::DoNotOptimize(blocks.data());
            for (void* p : blocks) pool.Free(p);
        },
        [&] {
            for (auto& p : blocks) p = std::malloc(kElementSize);
            benchmark::DoNotOptimize(blocks.data());
            for (void* p : blocks) std::free(p);
        });
}

}  // namespace

BENCHMARK(BM_BlockHeapVsMalloc)->Threads(1)->Threads(2);
BENCHMARK(BM_PoolHeapVsMalloc)->Threads(1)->Threads(2);
BENCHMARK(BM_BlockHeapAllocFree)->Threads(1)->Threads(2);
BENCHMARK(BM_MallocFreeMixed)->Threads(1)->Threads(2);
BENCHMARK(BM_PoolHeapAllocFree)->Threads(1)->Threads(2);
BENCHMARK(BM_MallocFreeFixed)->Threads(1)->Threads(2);
