/*
 * Tests BlockHeap, which serves aligned blocks out of one arena, both through its public calls and
 * by reading the words stored around a block's data. The fixture creates a new 64 KiB heap for
 * each test, and its table-driven tests call Reset before each row. Freeing everything and then
 * calling ExpectPristine is the recurring proof that neighbouring free blocks were merged back
 * into one. The last test lets several threads work on one heap and checks it after they have
 * joined.
 */
#include "base/block_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace varnok;

namespace {

// Each block costs 16 header bytes and a 4-byte footer. The arena keeps back the same amount once
// more at its end.
constexpr std::int32_t kOverhead = 20;

std::uintptr_t Addr(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// Copying with memcpy reads a word out of raw arena bytes without breaking the aliasing rules.
std::uint32_t ReadWord(const void* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void WriteWord(void* p, std::uint32_t v) {
    std::memcpy(p, &v, sizeof v);
}

// Header words of the block whose data starts at `data`.
std::byte* HeaderOf(void* data) {
    // The header holds four words: a back link at offset 0, the free list link at 4, the block
    // size at 8 and the used flag at 12. The data follows directly.
    return static_cast<std::byte*>(data) - 16;
}
std::uint32_t BlockSizeOf(void* data) {
    return ReadWord(HeaderOf(data) + 8);
}
// The stored size covers header, data and footer, so the footer is the block's last word. For a
// 4-byte request the size is 24 and the footer begins at offset 20.
std::byte* FooterOf(void* data) {
    return HeaderOf(data) + BlockSizeOf(data) - 4;
}

class BlockHeapTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running on a heap that was not created.
    void SetUp() override { ASSERT_EQ(heap.Create(64 * 1024, "Test Heap", 5), 1); }
    // Every byte free again: one block covering the arena minus its last 20 bytes.
    void ExpectPristine() {
        EXPECT_EQ(heap.Check(), 0);
        EXPECT_EQ(heap.CountUsedBlocks(), 0);
        EXPECT_EQ(heap.CountFreeBlocks(), 1);
        EXPECT_EQ(heap.TotalFree(), heap.ArenaSize() - kOverhead);
    }
    BlockHeap heap;
};

TEST(BlockHeap, SmallCreateGetsMinimumArenaWithAlignedFirstBlock) {
    BlockHeap heap;
    ASSERT_EQ(heap.Create(100, "A name much longer than thirty-one characters", 42), 1);
    // The 100 bytes asked for are raised to at least 1024, while GetInfo below still reports the
    // 100.
    EXPECT_GE(heap.ArenaSize(), 1024);
    // It is the first block's data, 16 bytes into the arena, that lands on a 64-byte boundary, not
    // the arena start.
    EXPECT_EQ((Addr(heap.ArenaStart()) + 16) % 64, 0u);
    EXPECT_EQ(heap.TotalFree(), heap.ArenaSize() - kOverhead);
    // Overhead is subtracted twice: once for the arena's reserved end and once for the header and
    // footer of the block that would be handed out.
    EXPECT_EQ(heap.LargestFree(), heap.ArenaSize() - 2 * kOverhead);
    EXPECT_EQ(heap.CountFreeBlocks(), 1);
    EXPECT_EQ(std::strlen(heap.Name()), 31u);

    HeapInfo info;
    heap.GetInfo(info);
    EXPECT_STREQ(info.name, "A name much longer than thirty-");
    EXPECT_EQ(info.size, 100u);
    EXPECT_EQ(heap.Value(), 42);

    void* p = heap.Alloc(8, 1, "TAG");
    EXPECT_EQ(Addr(p) % 64, 0u);
    EXPECT_EQ(heap.Contains(p), 1);
    EXPECT_EQ(heap.Contains(heap.ArenaEnd()), 0);
    EXPECT_EQ(heap.Contains(heap.ArenaStart() - 1), 0);

    // A released heap still answers calls: it contains nothing, has an empty name, allocates
    // nothing and reports no errors.
    heap.Release();
    EXPECT_FALSE(heap.IsCreated());
    EXPECT_EQ(heap.Contains(p), 0);
    EXPECT_STREQ(heap.Name(), "");
    EXPECT_EQ(heap.Alloc(8, 1, nullptr), nullptr);
    EXPECT_EQ(heap.Check(), 0);
}

TEST(BlockHeap, ArenaLimitsAreRefusedNotWrapped) {
    BlockHeap heap;
    // Adding even a small overhead to this size would wrap around in 32 bits and ask for a tiny
    // arena.
    EXPECT_EQ(heap.Create(0xFFFFFFFFu, "Huge", 0), 0);
    EXPECT_FALSE(heap.IsCreated());
    ASSERT_EQ(heap.Create(2048, "Small", 0), 1);
    EXPECT_EQ(heap.Alloc(-1, 1, nullptr), nullptr);
    // Size and alignment are both at the largest signed value, so their plain sum would overflow.
    EXPECT_EQ(heap.Alloc(0x7FFFFFFF, 0x7FFFFFFF, nullptr), nullptr);
    EXPECT_EQ(heap.Alloc(heap.ArenaSize(), 1, nullptr), nullptr);
    // The largest free block can be taken whole, and then nothing is left.
    void* all = heap.Alloc(heap.LargestFree(), 1, nullptr);
    ASSERT_NE(all, nullptr);
    // Even a request for 0 bytes needs a 20-byte block, so it fails once no free block is left.
    EXPECT_EQ(heap.Alloc(0, 1, nullptr), nullptr);
    EXPECT_EQ(heap.CountFreeBlocks(), 0);
    EXPECT_EQ(heap.Free(all), 1);
    EXPECT_EQ(heap.CountFreeBlocks(), 1);
}

// The arena's first block has no predecessor to absorb an alignment pad; the
// pad becomes a small free block in front of it instead.
TEST(BlockHeap, FirstBlockHonoursAlignmentAboveSixtyFour) {
    std::vector<std::unique_ptr<BlockHeap>> heaps;
    BlockHeap* heap = nullptr;
    // Where an arena lies is up to the system, so heaps are created until the first data address
    // of one is not a multiple of 256. The rejected heaps stay alive, which keeps their addresses
    // from being handed out again.
    while (!heap && heaps.size() < 64) {
        heaps.push_back(std::make_unique<BlockHeap>());
        ASSERT_EQ(heaps.back()->Create(4096, "Aligned", 0), 1);
        if ((Addr(heaps.back()->ArenaStart()) + 16) % 256 != 0) heap = heaps.back().get();
    }
    ASSERT_NE(heap, nullptr) << "every arena happened to be 256-aligned";
    void* p = heap->Alloc(100, 256, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Addr(p) % 256, 0u);
    // One free block is the pad in front of p and the other the rest behind it. Freeing p must
    // join all three.
    EXPECT_EQ(heap->CountFreeBlocks(), 2);
    EXPECT_EQ(heap->Check(), 0);
    EXPECT_EQ(heap->Free(p), 1);
    EXPECT_EQ(heap->CountFreeBlocks(), 1);
    EXPECT_EQ(heap->TotalFree(), heap->ArenaSize() - kOverhead);
}

TEST_F(BlockHeapTest, FirstAllocationSplitsTheArena) {
    void* p = heap.Alloc(4, 1, "TAG");
    EXPECT_EQ(p, heap.ArenaStart() + 16);
    // 16 header bytes, 4 data bytes and a 4-byte footer.
    EXPECT_EQ(BlockSizeOf(p), 24u);
    EXPECT_EQ(ReadWord(FooterOf(p)), 24u);
    EXPECT_EQ(heap.TotalFree(), heap.ArenaSize() - kOverhead - 24);
    EXPECT_EQ(heap.TotalUsed(), 24);
    EXPECT_EQ(heap.CountFreeBlocks(), 1);
    EXPECT_EQ(heap.Check(), 0);
    heap.Free(p);
    ExpectPristine();
}

// Freed blocks go to the front of the free list, and Alloc takes the first one that is large
// enough. The most recently freed block is therefore reused first, whatever its address.
TEST_F(BlockHeapTest, FirstFitFollowsFreeListOrder) {
    void* a = heap.Alloc(100, 1, nullptr);
    void* b = heap.Alloc(100, 1, nullptr);
    void* c = heap.Alloc(100, 1, nullptr);
    void* d = heap.Alloc(100, 1, nullptr);
    ASSERT_TRUE(a && b && c && d);
    heap.Free(a);
    heap.Free(c);  // the free list is now c, a, the rest of the arena
    // A 100-byte block occupies 120 bytes, so the data of the block after d starts 120 bytes
    // further on.
    EXPECT_EQ(heap.Alloc(200, 1, nullptr), static_cast<std::byte*>(d) + 120);  // too big for c and a
    EXPECT_EQ(heap.Alloc(100, 1, nullptr), c);
    EXPECT_EQ(heap.Alloc(100, 1, nullptr), a);
    EXPECT_EQ(heap.Check(), 0);
}

// A free block of 100 data bytes sits between two used blocks; a request takes
// it whole when the rest could not hold a block with data, else splits it.
TEST_F(BlockHeapTest, SplitOnlyWhenTheRestHoldsData) {
    struct Case {
        std::int32_t request;
        std::uint32_t takenSize;
        std::int32_t freeBlocksAfter;
    };
    // The hole is 120 bytes including overhead. A request for 76 takes 96 and leaves 24, enough
    // for a block with 4 data bytes, so it is split. A request for 80 takes 100 and leaves 20,
    // which is overhead alone, so the whole hole is handed out.
    const Case cases[] = {
        {100, 120, 1},  // exact fit
        {97, 120, 1},   // rounds to 100
        {96, 120, 1},   // 4 bytes left: whole
        {80, 120, 1},   // 20 bytes left: whole
        {76, 96, 2},    // 24 bytes left: split
        {0, 20, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        heap.Reset();
        void* hole = heap.Alloc(100, 1, nullptr);
        // The guard separates the hole from the free rest of the arena; without it the two would
        // merge on Free.
        void* guard = heap.Alloc(4, 1, nullptr);
        heap.Free(hole);
        ASSERT_EQ(heap.CountFreeBlocks(), 2);
        const std::int32_t freeBefore = heap.TotalFree();

        void* p = heap.Alloc(c.request, 1, nullptr);
        EXPECT_EQ(p, hole);
        EXPECT_EQ(BlockSizeOf(p), c.takenSize);
        EXPECT_EQ(heap.CountFreeBlocks(), c.freeBlocksAfter);
        // TotalFree counts whole blocks with their overhead, so an unsplit hole costs 120 bytes
        // even for a request of 80.
        EXPECT_EQ(heap.TotalFree(), freeBefore - static_cast<std::int32_t>(c.takenSize));
        EXPECT_EQ(heap.Check(), 0);
        heap.Free(p);
        heap.Free(guard);
        ExpectPristine();
    }
}

TEST_F(BlockHeapTest, FreeingNeighboursInAnyOrderCoalesces) {
    const std::array<std::array<int, 3>, 6> orders = {{
        {0, 1, 2},
        {0, 2, 1},
        {1, 0, 2},
        {1, 2, 0},
        {2, 0, 1},
        {2, 1, 0},
    }};
    for (const auto& order : orders) {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        heap.Reset();
        std::array<void*, 3> blocks{};
        for (auto& b : blocks) b = heap.Alloc(100, 1, nullptr);
        void* guard = heap.Alloc(100, 1, nullptr);
        for (int i : order) {
            EXPECT_EQ(heap.Free(blocks[i]), 1);
            EXPECT_EQ(heap.Check(), 0);
        }
        // The three merged blocks are one, the rest of the arena behind the guard is the other.
        EXPECT_EQ(heap.CountFreeBlocks(), 2);
        EXPECT_EQ(BlockSizeOf(blocks[0]), 3u * 120);
        EXPECT_EQ(ReadWord(FooterOf(blocks[0])), 3u * 120);
        // Merging turns the inner headers and footers into usable space: 3 * 120 - 20 gives 340
        // data bytes, where three separate blocks offered 300.
        EXPECT_EQ(heap.Alloc(3 * 120 - kOverhead, 1, nullptr), blocks[0]);
        heap.Free(blocks[0]);
        heap.Free(guard);
        ExpectPristine();
    }
}

// A freed block that merges into the free block before it leaves the merged
// block first on the free list, whether that block was first already (the
// common case of blocks freed in turn, which keeps it where it is) or further
// down (taken off and pushed to the front): the next request that fits gets it.
TEST_F(BlockHeapTest, ABlockMergedIntoTheOneBeforeIsFirstOnTheFreeList) {
    struct Case {
        const char* name;
        std::vector<int> frees;  // of five neighbouring 100-byte blocks, in order
        std::int32_t freeBlocks;
    };
    // In {0, 3, 1}, freeing 3 puts it ahead of 0 on the list; freeing 1 then merges into 0, which
    // has to move back to the front. Block 3 stays separate because 2 is in use, so with the rest
    // of the arena there are three free blocks.
    const Case cases[] = {
        {"the block before already first", {0, 1}, 2},
        {"the block after first, taken off", {0, 2, 1}, 2},
        {"the block before further down", {0, 3, 1}, 3},
        {"merged both ways, further down", {0, 4, 2, 1}, 3},
        {"freed in turn", {0, 1, 2, 3}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heap.Reset();
        std::array<void*, 5> blocks{};
        for (auto& b : blocks) b = heap.Alloc(100, 1, nullptr);
        void* guard = heap.Alloc(100, 1, nullptr);
        for (int i : c.frees) ASSERT_EQ(heap.Free(blocks[static_cast<std::size_t>(i)]), 1);
        EXPECT_EQ(heap.Check(), 0);
        EXPECT_EQ(heap.CountFreeBlocks(), c.freeBlocks);
        // Where block 3 or 4 is free as well, it could also serve this request, so getting
        // blocks[0] proves the order of the list.
        EXPECT_EQ(heap.Alloc(100, 1, nullptr), blocks[0]);
        heap.Free(blocks[0]);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            // Blocks named in the row are free already, and block 0 was released just above. Only
            // the others are still in use.
            if (std::find(c.frees.begin(), c.frees.end(), static_cast<int>(i)) == c.frees.end())
                heap.Free(blocks[i]);
        }
        heap.Free(guard);
        ExpectPristine();
    }
}

// Aligned requests mixed with plain ones: every address honours its alignment,
// no block overlaps another, and freeing everything restores one free block.
TEST_F(BlockHeapTest, AlignedAllocationsHonourAlignmentAndRecombine) {
    // 48, 3 and 6 are not powers of two, so a bit mask is not enough to round addresses. Data must
    // also stay on a multiple of 4, which makes alignment 3 mean multiples of 12 in effect.
    for (std::int32_t alignment : {4, 8, 16, 48, 64, 128, 256, 3, 6}) {
        SCOPED_TRACE(alignment);
        heap.Reset();
        std::vector<std::pair<std::byte*, std::int32_t>> blocks;
        for (std::int32_t i = 0; i < 24; ++i) {
            const std::int32_t size = 1 + (i * 37) % 150;
            const std::int32_t align = i % 3 == 1 ? 1 : alignment;
            auto* p = static_cast<std::byte*>(heap.Alloc(size, align, "ALIGN"));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(Addr(p) % static_cast<std::uintptr_t>(align), 0u);
            EXPECT_EQ(Addr(p) % 4, 0u);
            // Each block is filled with its own number, so an overlap shows up below as a foreign
            // byte.
            std::memset(p, i + 1, static_cast<std::size_t>(size));
            blocks.emplace_back(p, size);
        }
        EXPECT_EQ(heap.Check(), 0);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const auto [p, size] = blocks[i];
            for (std::int32_t k = 0; k < size; ++k) ASSERT_EQ(p[k], std::byte(i + 1)) << "block " << i;
        }
        // Free odd blocks first, then even ones, to exercise both merge directions.
        for (std::size_t i = 1; i < blocks.size(); i += 2) EXPECT_EQ(heap.Free(blocks[i].first), 1);
        for (std::size_t i = 0; i < blocks.size(); i += 2) EXPECT_EQ(heap.Free(blocks[i].first), 1);
        ExpectPristine();
    }
}

TEST_F(BlockHeapTest, ReallocKeepsSameSizeAndMovesContentsOtherwise) {
    for (std::int32_t size : {4, 10, 13, 100}) {
        SCOPED_TRACE(size);
        void* p = heap.Alloc(size, 1, nullptr);
        // Asking for the size a block was allocated with returns it unmoved, even for 10 and 13,
        // which are not multiples of 4.
        EXPECT_EQ(heap.Realloc(p, size), p);
        heap.Free(p);
    }
    auto* p = static_cast<std::byte*>(heap.Alloc(10, 1, nullptr));
    std::memcpy(p, "abcdefghij", 10);
    auto* q = static_cast<std::byte*>(heap.Realloc(p, 300));
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    EXPECT_EQ(std::memcmp(q, "abcdefghij", 10), 0);
    // A count of one shows that the old block was released after its contents were copied.
    EXPECT_EQ(heap.CountUsedBlocks(), 1);

    // A failed resize keeps the old block.
    EXPECT_EQ(heap.Realloc(q, heap.ArenaSize()), nullptr);
    EXPECT_EQ(std::memcmp(q, "abcdefghij", 10), 0);
    EXPECT_EQ(heap.Realloc(q, -4), nullptr);

    // Shrinking moves the block too, and only the 4 bytes that fit are carried over.
    auto* small = static_cast<std::byte*>(heap.Realloc(q, 4));
    EXPECT_NE(small, q);
    EXPECT_EQ(std::memcmp(small, "abcd", 4), 0);
    heap.Free(small);

    // Given a null pointer, Realloc behaves like a plain allocation.
    void* fresh = heap.Realloc(nullptr, 16);
    ASSERT_NE(fresh, nullptr);
    heap.Free(fresh);
    ExpectPristine();
}

TEST_F(BlockHeapTest, FreeRefusesPointersThatAreNotLiveBlocks) {
    auto* a = static_cast<std::byte*>(heap.Alloc(64, 1, nullptr));
    void* b = heap.Alloc(64, 1, nullptr);
    // For a + 8 the supposed size and flag words fall on the first 8 data bytes. Zeroing them
    // makes sure that they cannot pass for the header of a live block.
    std::memset(a, 0, 64);
    int outside = 0;
    EXPECT_EQ(heap.Free(nullptr), 0);
    EXPECT_EQ(heap.Free(&outside), 0);
    EXPECT_EQ(heap.Free(a + 8), 0);
    EXPECT_EQ(heap.Free(a), 1);
    EXPECT_EQ(heap.Free(a), 0);  // second release of the same block
    EXPECT_EQ(heap.Check(), 0);
    EXPECT_EQ(heap.CountUsedBlocks(), 1);
    // A freed block cannot be resized either; its old contents no longer count.
    EXPECT_EQ(heap.Realloc(a, 8), nullptr);
    heap.Free(b);
    ExpectPristine();
}

TEST_F(BlockHeapTest, CheckFindsCorruptedHeadersAndFooters) {
    struct Corruption {
        const char* what;
        std::byte* (*where)(void* used, void* freed);
        std::uint32_t value;
    };
    // The lambdas capture nothing, which lets them be stored as plain function pointers. Each one
    // picks the single word to be damaged.
    const Corruption cases[] = {
        {"used footer", [](void* u, void*) { return FooterOf(u); }, 0x12345678},
        {"used size", [](void* u, void*) { return HeaderOf(u) + 8; }, 0x40},
        {"used flag cleared", [](void* u, void*) { return HeaderOf(u) + 12; }, 0},
        {"free flag set", [](void*, void* f) { return HeaderOf(f) + 12; }, 1},
        {"free footer", [](void*, void* f) { return FooterOf(f); }, 0},
        {"free link outside", [](void*, void* f) { return HeaderOf(f) + 4; }, 0x7FFFFFF0},
        {"used back link", [](void* u, void*) { return HeaderOf(u); }, 0},
    };
    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.what);
        heap.Reset();
        heap.Alloc(40, 1, nullptr);
        // The block to be freed lies between two used ones, so it stays a separate free block with
        // a header and footer of its own.
        void* freed = heap.Alloc(40, 1, nullptr);
        void* used = heap.Alloc(40, 1, nullptr);
        heap.Alloc(40, 1, nullptr);
        heap.Free(freed);
        ASSERT_EQ(heap.Check(), 0);

        std::byte* word = c.where(used, freed);
        const std::uint32_t saved = ReadWord(word);
        WriteWord(word, c.value);
        // One damaged word may fail several checks, so the exact count is left open.
        EXPECT_GE(heap.Check(), 1);
        WriteWord(word, saved);
        // With the word restored the count must return to 0, which shows that Check itself changed
        // nothing in the heap.
        EXPECT_EQ(heap.Check(), 0);
    }
}

TEST_F(BlockHeapTest, SnapshotCountsFreeBlocksSince) {
    void* a = heap.Alloc(10, 1, nullptr);
    heap.Alloc(10, 1, nullptr);
    void* c = heap.Alloc(10, 1, nullptr);
    heap.Alloc(10, 1, nullptr);
    heap.TakeSnapshot();
    EXPECT_EQ(heap.UsedAtSnapshot(), 4);
    EXPECT_EQ(heap.FreeAtSnapshot(), 1);
    heap.Free(a);
    heap.Free(c);
    // a and c are not neighbours and each has a used block behind it, so they stay separate: the
    // free count goes from 1 to 3, a difference of 2.
    EXPECT_EQ(heap.FreeBlocksSinceSnapshot(), 2);
}

// Several threads allocate, fill, verify and free blocks of one heap at once.
TEST(BlockHeapThreads, ConcurrentAllocationsNeverOverlap) {
    BlockHeap heap;
    ASSERT_EQ(heap.Create(1 << 20, "Shared", 0), 1);
    constexpr int kThreads = 4;
    constexpr int kSteps = 20000;
    constexpr int kLive = 32;
    // Each thread writes only its own counter, and the main thread reads them after the joins, so
    // they need no lock.
    std::vector<int> failures(kThreads, 0);

    auto worker = [&](int id) {
        // The xorshift steps below turn 0 into 0 for ever, so the state must not start at zero.
        // Using id + 1 gives each of the four threads a different nonzero start.
        std::uint32_t state = 0x9E3779B9u * static_cast<std::uint32_t>(id + 1);
        auto next = [&state] {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return state;
        };
        std::array<std::pair<std::byte*, std::int32_t>, kLive> live{};
        const auto mark = static_cast<std::byte>(0x10 + id);
        for (int step = 0; step < kSteps; ++step) {
            auto& slot = live[next() % kLive];
            if (slot.first) {
                // A byte without this thread's mark means that another thread was given
                // overlapping memory or wrote into this block.
                for (std::int32_t k = 0; k < slot.second; ++k) failures[id] += slot.first[k] != mark;
                failures[id] += heap.Free(slot.first) != 1;
                slot = {};
            } else {
                const auto size = static_cast<std::int32_t>(1 + next() % 300);
                // Alignment 1 is listed twice, so about half of the requests are plain ones.
                const std::int32_t align = std::array<std::int32_t, 4>{1, 1, 16, 64}[next() % 4];
                auto* p = static_cast<std::byte*>(heap.Alloc(size, align, nullptr));
                if (!p || Addr(p) % static_cast<std::uintptr_t>(align) != 0) {
                    ++failures[id];
                    continue;
                }
                std::memset(p, static_cast<int>(mark), static_cast<std::size_t>(size));
                slot = {p, size};
            }
        }
        // Blocks still held at the end are released, since the checks after the joins expect one
        // free block covering the arena.
        for (auto& slot : live) {
            if (slot.first) failures[id] += heap.Free(slot.first) != 1;
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back(worker, i);
    for (auto& t : threads) t.join();

    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(failures[i], 0) << "thread " << i;
    EXPECT_EQ(heap.Check(), 0);
    EXPECT_EQ(heap.CountUsedBlocks(), 0);
    EXPECT_EQ(heap.CountFreeBlocks(), 1);
    EXPECT_EQ(heap.TotalFree(), heap.ArenaSize() - kOverhead);
}

}  // namespace
