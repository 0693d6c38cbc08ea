/*
 * Checks the pool heap, which cuts one arena into elements of equal size and serves a request with
 * a run of neighbouring elements. One flag word per element records the state: 0 for free, a count
 * with the low bit set at the head of a run, and all bits set for the rest of it. A rover marks
 * where the next search begins and is -1 once a search has found the pool full. The tests follow
 * elements through allocation, release, reuse and reset, compare batches with single allocations,
 * and end with several threads sharing a pool.
 */
#include "base/pool_heap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace varnok;

namespace {

// Addresses as integers allow alignment checks, and distances in pools whose arenas are separate.
std::uintptr_t Addr(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// The end is exclusive, and an empty range counts as filled.
bool AllBytesAre(const std::byte* from, const std::byte* to, std::byte value) {
    for (const std::byte* p = from; p < to; ++p) {
        if (*p != value) return false;
    }
    return true;
}

TEST(PoolHeap, CreateGivesCountPlusOneFilledElementsThenRunsOut) {
    PoolHeap pool;
    ASSERT_EQ(pool.Create(72, 100, "cUI_Event", 20), 1);
    EXPECT_TRUE(pool.IsPool());
    // Create adds one spare element to the 100 asked for, while Requested keeps the original
    // number.
    EXPECT_EQ(pool.ElementCount(), 101u);
    EXPECT_EQ(pool.ElementSize(), 72u);
    EXPECT_EQ(pool.Requested(), 100u);
    EXPECT_EQ(pool.Value(), 20);
    EXPECT_EQ(Addr(pool.DataStart()) % 64, 0u);
    EXPECT_EQ(pool.DataEnd() - pool.DataStart(), 101 * 72);
    EXPECT_TRUE(AllBytesAre(pool.DataStart(), pool.DataEnd(), std::byte{0xFE}));

    for (std::int64_t i = 0; i < 101; ++i) {
        void* p = pool.Alloc(72, 1, "TAG");
        // A fresh pool hands out its elements in address order, with no gaps or headers between
        // them.
        ASSERT_EQ(p, pool.DataStart() + i * 72) << i;
    }
    EXPECT_EQ(pool.Alloc(72, 1, nullptr), nullptr);
    EXPECT_EQ(pool.Rover(), -1);
    EXPECT_EQ(pool.CountUsedBlocks(), 101);
    EXPECT_EQ(pool.LargestFree(), 0);

    EXPECT_EQ(pool.Free(pool.DataStart() + 7 * 72), 1);
    // The full pool had its rover at -1; freeing one element is enough to make that very element
    // available again.
    EXPECT_EQ(pool.Alloc(72, 1, nullptr), pool.DataStart() + 7 * 72);
    EXPECT_EQ(pool.Alloc(72, 1, nullptr), nullptr);
    EXPECT_EQ(pool.Check(), 0);
}

TEST(PoolHeap, RequestsTakeEnoughRoundedElements) {
    struct Case {
        std::uint32_t given;
        std::uint32_t rounded;
        std::int32_t request;
        std::uint32_t elements;
    };
    // Element sizes are rounded up first (30 to 32, 1 to 4), and a request is then divided by the
    // rounded size, rounding up: 32 bytes fit one element, 33 need two. A request for 0 bytes
    // still takes one element.
    const Case cases[] = {
        {30, 32, 30, 1}, {30, 32, 32, 1}, {30, 32, 33, 2},  {30, 32, 64, 2},
        {30, 32, 65, 3}, {1, 4, 0, 1},    {72, 72, 144, 2}, {3 * sizeof(void*), 3 * sizeof(void*), 24, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.given << " / " << c.request);
        PoolHeap pool;
        ASSERT_EQ(pool.Create(c.given, 8, "Rounding", 0), 1);
        EXPECT_EQ(pool.ElementSize(), c.rounded);
        EXPECT_EQ(pool.GivenElementSize(), c.given);
        void* p = pool.Alloc(c.request, 1, nullptr);
        ASSERT_EQ(p, pool.DataStart());
        // The head of a run holds its length shifted left by one, with bit 0 as the mark for used:
        // two elements give (2 << 1) | 1 = 5.
        EXPECT_EQ(pool.FlagWord(0), (c.elements << 1) | 1u);
        for (std::uint32_t k = 1; k < c.elements; ++k) EXPECT_EQ(pool.FlagWord(k), 0xFFFFFFFFu);
        // The element after the run has to stay free, or the request took more than it needed.
        EXPECT_EQ(pool.FlagWord(c.elements), 0u);
        EXPECT_EQ(pool.CountUsedBlocks(), static_cast<std::int32_t>(c.elements));
        EXPECT_EQ(pool.Alloc(1, 1, nullptr), pool.DataStart() + c.elements * c.rounded);
    }
}

TEST(PoolHeap, RunsAreFreedWholeAndBadPointersAreRefused) {
    PoolHeap pool;
    ASSERT_EQ(pool.Create(16, 9, "Runs", 0), 1);
    auto* run = static_cast<std::byte*>(pool.Alloc(48, 1, nullptr));
    ASSERT_EQ(run, pool.DataStart());
    // 48 bytes are three elements of 16, and (3 << 1) | 1 = 7.
    EXPECT_EQ(pool.FlagWord(0), 7u);
    int outside = 0;
    EXPECT_EQ(pool.Free(nullptr), 0);
    EXPECT_EQ(pool.Free(&outside), 0);
    // Only the head of a run knows its length, so a pointer to a later element cannot free it. The
    // count below shows that the refused calls changed nothing.
    EXPECT_EQ(pool.Free(run + 16), 0);  // inside the run
    EXPECT_EQ(pool.Free(run + 4), 0);   // not on an element boundary
    EXPECT_EQ(pool.CountUsedBlocks(), 3);

    EXPECT_EQ(pool.Free(run), 1);
    // The words of the later elements are cleared together with the head, otherwise those elements
    // would stay lost to the pool.
    for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(pool.FlagWord(k), 0u);
    EXPECT_EQ(pool.Free(run), 0);  // already free
    EXPECT_EQ(pool.CountUsedBlocks(), 0);
    EXPECT_EQ(pool.Check(), 0);
    EXPECT_EQ(pool.Realloc(run, 16), nullptr);
}

TEST(PoolHeap, SearchWrapsFromTheRoverToTheStart) {
    PoolHeap pool;
    ASSERT_EQ(pool.Create(8, 4, "Rover", 0), 1);  // five elements
    std::array<void*, 5> e{};
    for (auto& p : e) p = pool.Alloc(8, 1, nullptr);
    pool.Free(e[1]);
    pool.Free(e[3]);
    // After these calls the rover stands at the element freed last, so the next search starts at 3
    // and not at the lower hole.
    EXPECT_EQ(pool.Rover(), 3);
    EXPECT_EQ(pool.Alloc(8, 1, nullptr), e[3]);
    EXPECT_EQ(pool.Alloc(8, 1, nullptr), e[1]);  // found by the second pass
    EXPECT_EQ(pool.Alloc(8, 1, nullptr), nullptr);
}

TEST(PoolHeap, FailedRunLeavesSingleElementsAvailable) {
    PoolHeap pool;
    ASSERT_EQ(pool.Create(8, 4, "Gaps", 0), 1);
    std::array<void*, 5> e{};
    for (auto& p : e) p = pool.Alloc(8, 1, nullptr);
    pool.Free(e[1]);
    pool.Free(e[3]);
    EXPECT_EQ(pool.Alloc(16, 1, nullptr), nullptr);  // no two free elements in a row
    // The failed search for two elements must not set the rover to -1, since that marks a full
    // pool and two single elements are still free.
    EXPECT_EQ(pool.Rover(), 3);
    EXPECT_NE(pool.Alloc(8, 1, nullptr), nullptr);
    EXPECT_NE(pool.Alloc(8, 1, nullptr), nullptr);
    EXPECT_EQ(pool.Alloc(8, 1, nullptr), nullptr);
    // Now a search for a single element has failed, so nothing is free and the rover says so.
    EXPECT_EQ(pool.Rover(), -1);
}

TEST(PoolHeap, CreationLimits) {
    struct Case {
        std::uint32_t elementSize;
        std::uint32_t count;
        std::int32_t result;
    };
    // 1000000 is the largest count accepted. The case of 4096 bytes an element comes to about 4.1
    // billion bytes, which still fits an unsigned 32-bit number, so it has to be refused by a size
    // limit and not by a wrapped product.
    const Case cases[] = {
        {4, 0, 0},          {4, 1000000, 1}, {4, 1000001, 0}, {0, 10, 0},  // no element size
        {4096, 1000000, 0},                                                // more bytes than a heap may hold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elementSize << " x " << c.count);
        PoolHeap pool;
        // A pool made beforehand shows what a failed Create leaves behind: the earlier pool is
        // gone too, and the object is not created, with no elements to give.
        ASSERT_EQ(pool.Create(8, 2, "Earlier", 0), 1);
        EXPECT_EQ(pool.Create(c.elementSize, c.count, "Limits", 0), c.result);
        EXPECT_EQ(pool.IsCreated(), c.result == 1);
        if (c.result == 0) {
            EXPECT_EQ(pool.ElementCount(), 0u);
            EXPECT_EQ(pool.Alloc(4, 1, nullptr), nullptr);
        }
    }
}

TEST(PoolHeap, CreateOverUsesTheGivenMemoryWithoutSpare) {
    constexpr std::uint32_t kCount = 10;
    constexpr std::uint32_t kSize = 20;
    // The 64 extra bytes leave room to move the first element up to a 64-byte boundary; a buffer
    // one byte shorter is refused.
    constexpr std::size_t kBytes = kCount * kSize + 64;

    PoolHeap refused;
    EXPECT_EQ(
        refused.CreateOver(std::make_unique<std::byte[]>(kBytes - 1), kBytes - 1, kSize, kCount, "Over", 0),
        0);
    EXPECT_FALSE(refused.IsCreated());

    PoolHeap pool;
    auto memory = std::make_unique<std::byte[]>(kBytes);
    // Ownership of the buffer passes to the pool in the next call, so its address is kept here for
    // the bounds checks.
    std::byte* raw = memory.get();
    ASSERT_EQ(pool.CreateOver(std::move(memory), kBytes, kSize, kCount, "Over", 3), 1);
    EXPECT_TRUE(pool.IsOverMemory());
    // Memory given from outside holds exactly the count asked for, without the spare element that
    // Create adds.
    EXPECT_EQ(pool.ElementCount(), kCount);
    EXPECT_GE(pool.DataStart(), raw);
    EXPECT_LE(pool.DataEnd(), raw + kBytes);
    EXPECT_EQ(Addr(pool.DataStart()) % 64, 0u);
    EXPECT_EQ(pool.Contains(pool.DataEnd()), 0);

    std::vector<void*> taken;
    while (void* p = pool.Alloc(kSize, 1, nullptr)) {
        // Overwriting every element means that the fill bytes found after Reset must have been
        // written anew.
        std::memset(p, 0, kSize);
        taken.push_back(p);
    }
    EXPECT_EQ(taken.size(), kCount);

    pool.Reset();
    EXPECT_EQ(pool.CountUsedBlocks(), 0);
    EXPECT_TRUE(AllBytesAre(pool.DataStart(), pool.DataEnd(), std::byte{0xFE}));
    EXPECT_EQ(pool.Alloc(kSize, 1, nullptr), pool.DataStart());
}

// Every element reads 0xFE in every byte when it is first handed out,
// looked at only through the pointers Alloc gives (never the whole arena):
// single elements, a run, and elements handed out again after a reset. An
// element freed and handed out again keeps what was written to it.
TEST(PoolHeap, ElementsHandedOutReadTheFillByteUntilWritten) {
    PoolHeap pool;
    ASSERT_EQ(pool.Create(30, 9, "fill", 0), 1);  // 10 elements of 32 bytes
    auto filled = [](const void* p, std::size_t bytes) {
        const auto* b = static_cast<const std::byte*>(p);
        return AllBytesAre(b, b + bytes, std::byte{0xFE});
    };
    void* first = pool.Alloc(30, 1, nullptr);
    void* second = pool.Alloc(30, 1, nullptr);
    void* run = pool.Alloc(3 * 32, 1, nullptr);  // elements 2 to 4
    ASSERT_TRUE(first && second && run);
    EXPECT_TRUE(filled(first, 32));
    EXPECT_TRUE(filled(second, 32));
    EXPECT_TRUE(filled(run, 3 * 32));
    std::memset(first, 0x11, 32);
    std::memset(second, 0x22, 32);

    ASSERT_EQ(pool.Free(second), 1);
    void* again = pool.Alloc(30, 1, nullptr);
    ASSERT_EQ(again, second);
    // Byte 31 lies beyond the 30 bytes asked for but inside the rounded element. It keeps its
    // value because neither Free nor Alloc fills the element again.
    EXPECT_EQ(static_cast<const std::uint8_t*>(again)[31], 0x22);
    void* later = pool.Alloc(30, 1, nullptr);  // element 5, never handed out before
    EXPECT_TRUE(filled(later, 32));

    pool.Reset();
    void* afterReset = pool.Alloc(30, 1, nullptr);
    ASSERT_EQ(afterReset, first);
    EXPECT_TRUE(filled(afterReset, 32));
    void* secondAfterReset = pool.Alloc(30, 1, nullptr);
    // This element last held 0x22, so reading the fill byte proves that Reset refills used memory.
    EXPECT_TRUE(filled(secondAfterReset, 32));
}

// A batch of elements taken under one hold of the lock is what as many
// single allocations give: the same elements in the same order, the same flag
// words, rover and counts, and the never-handed-out bytes read 0xFE. Each
// case prepares two pools alike (elements taken, some freed), then one takes
// a batch and the other as many single elements.
TEST(PoolHeap, ABatchOfElementsIsWhatSingleAllocationsGive) {
    // The field given is the smaller of wanted and the number of free elements. With 7 of 10 taken
    // and one freed, 4 are free, so a batch of 6 gets 4.
    struct Case {
        const char* name;
        std::uint32_t taken;               // elements taken one by one first
        std::vector<std::uint32_t> freed;  // then freed, in this order
        std::uint32_t wanted;
        std::uint32_t given;
    } cases[] = {
        {"fresh_pool", 0, {}, 5, 5},
        {"holes_behind_the_rover", 6, {1, 3}, 4, 4},
        {"rover_wraps_to_the_start", 9, {8, 0, 2}, 3, 3},
        {"fewer_than_asked_when_full", 7, {4}, 6, 4},
        {"full_pool_gives_none", 10, {}, 3, 0},
        {"nothing_asked", 2, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PoolHeap batch;
        PoolHeap single;
        ASSERT_EQ(batch.Create(30, 9, "batch", 0), 1);  // 10 elements of 32 bytes
        ASSERT_EQ(single.Create(30, 9, "single", 0), 1);
        for (PoolHeap* pool : {&batch, &single}) {
            std::vector<void*> e;
            for (std::uint32_t i = 0; i < c.taken; ++i) e.push_back(pool->Alloc(30, 1, nullptr));
            for (std::uint32_t i : c.freed) ASSERT_EQ(pool->Free(e[i]), 1);
        }
        // The extra entry keeps data() pointing at real storage when nothing is wanted.
        std::vector<void*> fromBatch(c.wanted + 1, nullptr);
        EXPECT_EQ(batch.AllocElements(fromBatch.data(), c.wanted), c.given);
        // A short batch fills the front of the array and leaves the remaining entries null.
        for (std::uint32_t i = c.given; i < c.wanted; ++i) EXPECT_EQ(fromBatch[i], nullptr);
        for (std::uint32_t i = 0; i < c.wanted; ++i) {
            void* p = single.Alloc(30, 1, nullptr);
            if (i >= c.given) {
                EXPECT_EQ(p, nullptr);
                continue;
            }
            ASSERT_NE(p, nullptr);
            // The pools have different arenas, so elements are compared by their distance from the
            // end of their own arena. The unsigned differences wrap alike on both sides, which
            // leaves the comparison exact.
            EXPECT_EQ(Addr(fromBatch[i]) - Addr(batch.DataEnd()), Addr(p) - Addr(single.DataEnd())) << i;
            EXPECT_TRUE(AllBytesAre(static_cast<std::byte*>(fromBatch[i]),
                                    static_cast<std::byte*>(fromBatch[i]) + 32, std::byte{0xFE}));
        }
        EXPECT_EQ(batch.Rover(), single.Rover());
        EXPECT_EQ(batch.CountUsedBlocks(), single.CountUsedBlocks());
        // Equal flag words show that a batch marks separate single elements and not one long run,
        // so each can be freed on its own.
        for (std::uint32_t i = 0; i < 10; ++i) EXPECT_EQ(batch.FlagWord(i), single.FlagWord(i)) << i;
        EXPECT_EQ(batch.Check(), 0);
    }
}

TEST(PoolHeap, InfoAndStatistics) {
    PoolHeap pool;
    ASSERT_EQ(pool.Create(24, 3, "", 0), 1);
    HeapInfo info;
    pool.GetInfo(info);
    EXPECT_STREQ(info.name, "Not Defined");
    // The size reported for a pool is the element count asked for, 3, not bytes and not the 4
    // elements that exist.
    EXPECT_EQ(info.size, 3u);

    void* a = pool.Alloc(24, 1, nullptr);
    pool.Alloc(48, 1, nullptr);
    // Blocks are counted in elements, not allocations: one plus a run of two makes 3 of the 4, or
    // 72 bytes of 24 each.
    EXPECT_EQ(pool.CountUsedBlocks(), 3);
    EXPECT_EQ(pool.CountFreeBlocks(), 1);
    EXPECT_EQ(pool.TotalUsed(), 72);
    EXPECT_EQ(pool.TotalFree(), 24);
    EXPECT_EQ(pool.LargestFree(), 24);
    // The snapshot is set to the one element now free; after the next call two are free, and the
    // difference is 1.
    pool.SetFreeAtSnapshot(1);
    pool.Free(a);
    EXPECT_EQ(pool.FreeBlocksSinceSnapshot(), 1);
    EXPECT_EQ(pool.Contains(a), 1);

    pool.Release();
    EXPECT_EQ(pool.Contains(a), 0);
    EXPECT_EQ(pool.Alloc(24, 1, nullptr), nullptr);
    // A pool never takes a block heap's arena.
    EXPECT_EQ(static_cast<BlockHeap&>(pool).Create(4096, "Block", 0), 0);
}

TEST(PoolHeapThreads, ConcurrentSingleElementsStayPrivate) {
    // Each item names its owner and its own address, so an element handed to two threads at once
    // shows up as a mismatch before it is freed.
    struct Item {
        std::int32_t owner;
        std::int32_t serial;
        void* self;
    };
    constexpr int kThreads = 4;
    constexpr int kSteps = 20000;
    constexpr int kLive = 16;
    PoolHeap pool;
    // Each thread holds at most kLive elements, so the pool cannot run out and a null result
    // counts as a failure.
    ASSERT_EQ(pool.Create(sizeof(Item), kThreads * kLive, "Items", 0), 1);
    // One counter per thread, written only by that thread and read after the joins, so the
    // counters need no lock.
    std::vector<int> failures(kThreads, 0);

    auto worker = [&](int id) {
        std::array<Item*, kLive> live{};
        for (int step = 0; step < kSteps; ++step) {
            // 7 and 16 share no factor, so any 16 steps in a row visit every slot once, and each
            // visit to a slot turns it from empty to held or back.
            Item*& slot = live[(step * 7 + id) % kLive];
            if (slot) {
                failures[id] += slot->owner != id || slot->self != slot;
                failures[id] += pool.Free(slot) != 1;
                slot = nullptr;
            } else {
                slot = static_cast<Item*>(pool.Alloc(sizeof(Item), 1, nullptr));
                if (!slot || Addr(slot) % alignof(Item) != 0) {
                    ++failures[id];
                    slot = nullptr;
                    continue;
                }
                *slot = Item{id, step, slot};
            }
        }
        // 20000 steps visit each slot 1250 times, an even number, so the slots end up empty here.
        // This loop returns what is still held after a failed allocation or with other constants.
        for (Item* item : live) {
            if (item) failures[id] += pool.Free(item) != 1;
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back(worker, i);
    // All threads must have ended before the failure counters and the pool's final state are read.
    for (auto& t : threads) t.join();

    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(failures[i], 0) << "thread " << i;
    EXPECT_EQ(pool.CountUsedBlocks(), 0);
    EXPECT_EQ(pool.Check(), 0);
}

}  // namespace
