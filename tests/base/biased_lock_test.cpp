#include "base/biased_lock.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "base/block_heap.h"

using namespace varnok;

namespace {

// Takes the lock `times` times on the calling thread.
void Enter(BiasedLock& lock, std::uint32_t times) {
    for (std::uint32_t i = 0; i < times; ++i) {
        BiasedLockGuard hold(lock);
    }
}

// xorshift32, one stream per thread.
struct Stream {
    std::uint32_t state;
    std::uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

TEST(BiasedLock, AThreadAloneGetsTheBiasAndAnotherThreadTakesItAway) {
    if (!BiasedLock::BiasAvailable()) GTEST_SKIP() << "no asymmetric barrier: the lock is never biased";
    BiasedLock lock;
    Enter(lock, BiasedLock::kBiasAfter - 1);
    EXPECT_FALSE(lock.IsBiasedToThisThread());
    Enter(lock, 1);
    EXPECT_TRUE(lock.IsBiasedToThisThread());

    bool otherBiased = true;
    std::thread other([&] {
        Enter(lock, 1);
        otherBiased = lock.IsBiasedToThisThread();
    });
    other.join();
    EXPECT_FALSE(otherBiased);
    EXPECT_FALSE(lock.IsBiasedToThisThread());

    // The bias comes back to this thread once it is alone again.
    Enter(lock, BiasedLock::kBiasAfter);
    EXPECT_TRUE(lock.IsBiasedToThisThread());
}

// Threads take turns of random length, long enough that the bias moves from
// one to another many times while the others keep asking: every entry must
// still exclude every other. The guarded words are plain, so a missed
// exclusion shows as a lost increment or an overlap (and as a race to the
// thread sanitizer).
TEST(BiasedLock, EntriesStayExclusiveWhileTheBiasMoves) {
    BiasedLock lock;
    const std::uint64_t revokedBefore = BiasedLock::Revocations();
    constexpr int kThreads = 4;
    constexpr std::uint32_t kEntries = 60000;
    std::uint64_t count = 0;
    int inside = 0;
    std::atomic<int> overlaps{0};

    auto worker = [&](int id) {
        Stream stream{0x9E3779B9u * static_cast<std::uint32_t>(id + 1)};
        std::uint32_t done = 0;
        while (done < kEntries) {
            // Runs past the bias threshold, then short ones.
            const std::uint32_t run = 1 + stream.Next() % (2 * BiasedLock::kBiasAfter);
            for (std::uint32_t i = 0; i < run && done < kEntries; ++i, ++done) {
                BiasedLockGuard hold(lock);
                if (inside++ != 0) overlaps.fetch_add(1, std::memory_order_relaxed);
                ++count;
                --inside;
            }
            if (stream.Next() % 4 == 0) std::this_thread::yield();
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back(worker, i);
    for (auto& t : threads) t.join();

    BiasedLockGuard hold(lock);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(count, std::uint64_t{kThreads} * kEntries);
    // The bias did move: taken by one thread, taken away by another.
    if (BiasedLock::BiasAvailable()) {
        EXPECT_GT(BiasedLock::Revocations(), revokedBefore);
    }
}

// A thread's record outlives it: a record given back when its thread ends is
// handed to a later thread, which may then find a bias that names it.
TEST(BiasedLock, RecordsOfEndedThreadsServeLaterThreads) {
    BiasedLock lock;
    std::uint64_t count = 0;
    for (int round = 0; round < 8; ++round) {
        std::thread t([&] {
            for (std::uint32_t i = 0; i < 2 * BiasedLock::kBiasAfter; ++i) {
                BiasedLockGuard hold(lock);
                ++count;
            }
        });
        t.join();
    }
    Enter(lock, 1);
    BiasedLockGuard hold(lock);
    EXPECT_EQ(count, 16 * BiasedLock::kBiasAfter);
}

// Several threads share one block heap, each keeping blocks live across its
// turns; between turns every thread stops at a barrier and the heap's counts
// and totals are checked against what the threads hold: the number of used
// blocks exactly, and every byte of the arena on one list or the other.
TEST(BlockHeapThreads, CountsAndTotalsStayExactWhileTheBiasMoves) {
    BlockHeap heap;
    ASSERT_EQ(heap.Create(1 << 20, "Shared", 0), 1);
    const std::uint64_t revokedBefore = BiasedLock::Revocations();
    constexpr int kThreads = 4;
    constexpr int kRounds = 12;
    constexpr int kLive = 48;
    std::vector<int> failures(kThreads, 0);
    std::vector<int> liveCounts(kThreads, 0);
    std::atomic<int> arrived{0};
    std::atomic<int> round{0};
    std::vector<int> checkFailures;

    auto barrier = [&](int r) {
        // The last to arrive checks the heap, then lets the others go on.
        if (arrived.fetch_add(1) + 1 == kThreads) {
            int live = 0;
            for (int c : liveCounts) live += c;
            if (heap.Check() != 0 || heap.CountUsedBlocks() != live ||
                heap.TotalUsed() + heap.TotalFree() != heap.ArenaSize() - 20) {
                checkFailures.push_back(r);
            }
            arrived.store(0);
            round.store(r + 1);
        } else {
            while (round.load() <= r) std::this_thread::yield();
        }
    };

    auto worker = [&](int id) {
        Stream stream{0x85EBCA6Bu * static_cast<std::uint32_t>(id + 1)};
        std::array<std::pair<std::byte*, std::int32_t>, kLive> live{};
        const auto mark = static_cast<std::byte>(0x20 + id);
        for (int r = 0; r < kRounds; ++r) {
            // Odd rounds: one thread at a time works long enough to take the
            // bias; even rounds: all at once.
            const bool alone = r % 2 == 1;
            const int steps = alone ? 3000 : 1500;
            if (alone) {
                while (round.load() != r || (arrived.load() % kThreads) != id) std::this_thread::yield();
            }
            for (int step = 0; step < steps; ++step) {
                auto& slot = live[stream.Next() % kLive];
                if (slot.first) {
                    for (std::int32_t k = 0; k < slot.second; ++k) failures[id] += slot.first[k] != mark;
                    failures[id] += heap.Free(slot.first) != 1;
                    slot = {};
                    --liveCounts[id];
                } else {
                    const auto size = static_cast<std::int32_t>(1 + stream.Next() % 200);
                    auto* p = static_cast<std::byte*>(heap.Alloc(size, 1, nullptr));
                    if (!p) {
                        ++failures[id];
                        continue;
                    }
                    std::memset(p, static_cast<int>(mark), static_cast<std::size_t>(size));
                    slot = {p, size};
                    ++liveCounts[id];
                }
            }
            barrier(r);
        }
        for (auto& slot : live) {
            if (slot.first) failures[id] += heap.Free(slot.first) != 1;
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back(worker, i);
    for (auto& t : threads) t.join();

    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(failures[i], 0) << "thread " << i;
    EXPECT_TRUE(checkFailures.empty()) << "first failing round " << checkFailures.front();
    EXPECT_EQ(heap.Check(), 0);
    EXPECT_EQ(heap.CountUsedBlocks(), 0);
    EXPECT_EQ(heap.CountFreeBlocks(), 1);
    EXPECT_EQ(heap.TotalFree(), heap.ArenaSize() - 20);
    // Each turn alone took the bias from the thread before.
    if (BiasedLock::BiasAvailable()) {
        EXPECT_GE(BiasedLock::Revocations() - revokedBefore, 5u);
    }
}

}  // namespace
