/*
 * Exercises the engine's memory layer through its public calls and the fields of its records: free
 * lists, grow arrays and the resource arena. An EngineSession installs counting allocation hooks
 * and takes the engine down again in its destructor, so comparing the hook counters before and
 * after a step shows what that step acquired or released. Those counters are static and are reset
 * by each new session, which is why sessions follow one another and never overlap. The arena tests
 * add Owner objects, whose slots the arena fills and clears while a destroy callback logs their
 * names in the order the entries go.
 */
#include "engine3d/core/engine_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine_test_support.h"

namespace varnok::engine {
namespace {

using testing::CountingMemory;
using testing::EngineSession;
using testing::TakeError;

// ---- Memory functions -------------------------------------------------------

TEST(EngineMemory, EveryAllocationGoesThroughTheHooksAndIsReturned) {
    for (std::uint32_t flags : {0u, kEngineFlagDirectEntries}) {
        {
            // The inner scope ends the session before the live set is examined, so blocks that the
            // engine gives back only while shutting down are not counted as left over.
            EngineSession session(flags);
            ASSERT_TRUE(session.Start());
            EngineFreeList* list = FreeListCreate(40, 8, 0, kHintEngine);
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < 20; ++i) {
                ASSERT_NE(FreeListAlloc(list, kHintEngine), nullptr);
            }
            EngineGrowArray* array = GrowArrayCreate(12, kHintEngine);
            // Asks for more than the starting capacity of 20, so the resize hook is exercised
            // along with the allocate and free hooks.
            ASSERT_NE(GrowArrayNewEntries(array, 50, kHintEngine), nullptr);
            GrowArrayDestroy(array);
            FreeListDestroy(list);
            EXPECT_GT(CountingMemory::allocations, 0) << flags;
        }
        // The free-list entries of the block mode go with their list; in the
        // direct mode every entry is its own block and must have been freed
        // by its owner, so only that mode may leave the 20 entries.
        const std::size_t expectedLive = flags == 0 ? 0 : 20;
        EXPECT_EQ(CountingMemory::live.size(), expectedLive) << flags;
        // Walks a copy because CountingMemory::Free erases from the live set, which would
        // invalidate the iterator of a loop over the set itself. The leftovers must go before the
        // next pass, whose session clears the set and would lose track of them.
        for (void* p : std::set<void*>(CountingMemory::live)) {
            CountingMemory::Free(p);
        }
    }
}

TEST(EngineMemory, NullHooksMeanTheLibraryAllocator) {
    // Initialises directly instead of through EngineSession, which would install the counting
    // hooks. The matching EngineShutdown at the end is therefore this test's own job.
    ASSERT_TRUE(EngineInit(nullptr, 0, 0));
    const EngineMemoryFunctions& installed = GetEngineInstance()->memoryFunctions;
    EXPECT_EQ(installed.allocate, DefaultMemoryFunctions().allocate);
    EXPECT_EQ(installed.allocateZeroed, DefaultMemoryFunctions().allocateZeroed);
    auto* zeroed = static_cast<unsigned char*>(EngineCalloc(4, 8, kHintEngine));
    ASSERT_NE(zeroed, nullptr);
    // Four items of eight bytes make the 32 bytes checked here.
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(zeroed[i], 0);
    }
    EngineFree(zeroed);
    EXPECT_TRUE(EngineShutdown());
}

// ---- Free lists -------------------------------------------------------------

TEST(EngineFreeListTest, NineEntriesPerBlockUseTwoBitmapBytesAndNoTenthEntry) {
    EngineSession session;
    ASSERT_TRUE(session.initialised());
    // Nine entries need nine bitmap bits, one more than a byte holds, hence two bytes. The 10-byte
    // size is rounded up to the alignment of 4, giving 12.
    EngineFreeList* list = FreeListCreate(10, 9, 4, kHintEngine);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->bitmapBytes, 2u);
    EXPECT_EQ(list->entrySize, 12u);

    const int blocksBefore = CountingMemory::allocations;
    std::vector<unsigned char*> entries;
    for (int i = 0; i < 9; ++i) {
        entries.push_back(static_cast<unsigned char*>(FreeListAlloc(list, kHintEngine)));
        ASSERT_NE(entries.back(), nullptr);
        // Stamps all ten requested bytes with the entry's index. If slots were closer together
        // than ten bytes, stamping the next entry would overwrite byte 9 of this one, which is
        // read back at the end.
        std::memset(entries.back(), i, 10);
    }
    EXPECT_EQ(CountingMemory::allocations, blocksBefore);  // the preallocated block holds nine
    for (int i = 1; i < 9; ++i) {
        EXPECT_EQ(entries[i] - entries[i - 1], 12);  // one block, in order, never overlapping
    }
    // The second bitmap byte has seven bits to spare. Taking one of them for a tenth entry would
    // hand out memory past the block, so a new block is required and the address has to lie
    // outside the first nine.
    auto* tenth = static_cast<unsigned char*>(FreeListAlloc(list, kHintEngine));
    ASSERT_NE(tenth, nullptr);
    EXPECT_EQ(CountingMemory::allocations, blocksBefore + 1);
    EXPECT_TRUE(tenth < entries.front() || tenth > entries.back());
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(entries[i][9], i);
    }
    FreeListDestroy(list);
}

TEST(EngineFreeListTest, EmptyBlockIsReleasedAtOnceAndFreedSlotsAreReused) {
    EngineSession session;
    ASSERT_TRUE(session.initialised());
    EngineFreeList* list = FreeListCreate(16, 4, 0, kHintEngine);
    void* a = FreeListAlloc(list, kHintEngine);
    void* b = FreeListAlloc(list, kHintEngine);
    FreeListFree(list, a);
    EXPECT_EQ(FreeListAlloc(list, kHintEngine), a);  // first clear bit again
    // Leaves b as the only entry in use, so that freeing it below empties the block.
    FreeListFree(list, a);

    const std::size_t liveBefore = CountingMemory::live.size();
    FreeListFree(list, b);  // the block's last entry
    EXPECT_EQ(CountingMemory::live.size(), liveBefore - 1);
    const int allocationsBefore = CountingMemory::allocations;
    // With its only block gone, the list has to fetch a new one, which shows as exactly one more
    // allocation.
    EXPECT_NE(FreeListAlloc(list, kHintEngine), nullptr);
    EXPECT_EQ(CountingMemory::allocations, allocationsBefore + 1);

    // A stack variable's address lies in none of the list's blocks. The free must leave the list
    // intact, since the list is still destroyed afterwards.
    int foreign = 0;
    FreeListFree(list, &foreign);  // no block holds it: ignored
    FreeListDestroy(list);
}

TEST(EngineFreeListTest, EntriesAreAlignedForPointers) {
    EngineSession session;
    ASSERT_TRUE(session.initialised());
    // With 8-byte pointers the requested size is 9, so the entry size has to be rounded up, to 16
    // for example. Twelve entries at five per block spread over three blocks, which checks the
    // alignment of later blocks as well as of the first.
    EngineFreeList* list = FreeListCreate(sizeof(void*) + 1, 5, 0, kHintEngine);
    EXPECT_EQ(list->entrySize % alignof(void*), 0u);
    for (int i = 0; i < 12; ++i) {
        auto address = reinterpret_cast<std::uintptr_t>(FreeListAlloc(list, kHintEngine));
        EXPECT_EQ(address % alignof(void*), 0u);
    }
    // A 64-byte alignment is more than malloc promises, so the list must align the entries inside
    // its blocks itself. Three entries fit a block, so the fourth checks a second block.
    EngineFreeList* wide = FreeListCreate(24, 3, 64, kHintEngine);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(FreeListAlloc(wide, kHintEngine)) % 64, 0u);
    }
    FreeListDestroy(wide);
    FreeListDestroy(list);
}

// State handed to VisitEntry through the untyped data pointer. The list is needed only when
// freeEach is set, because the callback receives just the entry.
struct VisitLog {
    EngineFreeList* list;
    std::vector<void*> seen;
    bool freeEach;
};

void VisitEntry(void* entry, void* data) {
    auto* log = static_cast<VisitLog*>(data);
    log->seen.push_back(entry);
    // Freeing inside the callback can empty and release the very block being walked, so the walk
    // must not depend on that block once the callback returns.
    if (log->freeEach) {
        FreeListFree(log->list, entry);
    }
}

TEST(EngineFreeListTest, ForEachUsedVisitsEveryEntryOnceEvenWhenFreeingThem) {
    EngineSession session;
    ASSERT_TRUE(session.initialised());
    EngineFreeList* list = FreeListCreate(8, 4, 0, kHintEngine);
    std::vector<void*> used;
    // Eleven entries at four per block fill blocks of 4, 4 and 3. Freeing numbers 1 and 6 leaves
    // holes in the first two without emptying either, and nine entries remain.
    for (int i = 0; i < 11; ++i) {
        used.push_back(FreeListAlloc(list, kHintEngine));
    }
    FreeListFree(list, used[1]);
    FreeListFree(list, used[6]);
    std::set<void*> expected(used.begin(), used.end());
    expected.erase(used[1]);
    expected.erase(used[6]);

    VisitLog look{list, {}, false};
    ASSERT_EQ(FreeListForEachUsed(list, VisitEntry, &look), list);
    // Comparing sets alone would hide an entry visited twice, so the length of the log is checked
    // too.
    EXPECT_EQ(look.seen.size(), expected.size());
    EXPECT_EQ(std::set<void*>(look.seen.begin(), look.seen.end()), expected);

    const std::size_t liveBefore = CountingMemory::live.size();
    VisitLog drain{list, {}, true};
    ASSERT_EQ(FreeListForEachUsed(list, VisitEntry, &drain), list);
    EXPECT_EQ(std::set<void*>(drain.seen.begin(), drain.seen.end()), expected);
    EXPECT_EQ(drain.seen.size(), expected.size());
    EXPECT_EQ(CountingMemory::live.size(), liveBefore - 3);  // all three blocks emptied and released
    FreeListDestroy(list);
}

TEST(EngineFreeListTest, PurgeReleasesEmptyBlocksAndRecordsComeBack) {
    EngineSession session;
    ASSERT_TRUE(session.initialised());
    EngineFreeList space{};
    EngineFreeList* list = FreeListCreatePreallocated(20, 4, 4, 3, &space, kHintEngine);
    ASSERT_EQ(list, &space);
    EXPECT_EQ(list->flags, kFreeListCallerSpace | kFreeListReleaseEmpty);
    // One entry in use pins its block, leaving two of the three preallocated blocks empty.
    void* kept = FreeListAlloc(list, kHintEngine);
    ASSERT_NE(kept, nullptr);
    // The expected result counts one entry size for each released block: two blocks of 20-byte
    // entries give 40. Nothing is left for the purge of all lists that follows, hence its 0.
    EXPECT_EQ(FreeListPurge(list), 2 * 20);
    EXPECT_EQ(FreeListPurgeAll(), 0);
    EngineFreeList* other = FreeListCreatePreallocated(8, 2, 0, 2, nullptr, kHintEngine);
    EXPECT_EQ(other->flags, kFreeListReleaseEmpty);
    // Both blocks of the second list are empty, giving 2 * 8 = 16. The first list adds nothing
    // because its remaining block still holds an entry.
    EXPECT_EQ(FreeListPurgeAll(), 2 * 8);
    FreeListDestroy(other);
    FreeListDestroy(list);
}

TEST(EngineFreeListTest, DirectModeAllocatesEachEntryAndPreallocatesNothing) {
    EngineSession session(kEngineFlagDirectEntries);
    ASSERT_TRUE(session.initialised());
    const int before = CountingMemory::allocations;
    // Four blocks of sixteen entries are requested, but without blocks there is nothing to
    // prepare.
    EngineFreeList* list = FreeListCreatePreallocated(32, 16, 0, 4, nullptr, kHintEngine);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(CountingMemory::allocations, before + 1);  // the record only
    void* entry = FreeListAlloc(list, kHintEngine);
    EXPECT_EQ(CountingMemory::allocations, before + 2);
    // The entry's address is itself a block known to the hooks, which shows that it was not carved
    // out of a larger one.
    EXPECT_TRUE(CountingMemory::live.count(entry));
    FreeListFree(list, entry);
    EXPECT_FALSE(CountingMemory::live.count(entry));
    FreeListDestroy(list);
}

TEST(EngineFreeListTest, FailedPreallocationLeavesNothing) {
    EngineSession session;
    ASSERT_TRUE(session.initialised());
    const std::size_t liveBefore = CountingMemory::live.size();
    // Three blocks are wanted, so the third allocation, the list's second block, is the one that
    // fails and everything before it has to be undone.
    CountingMemory::failAfter = 2;  // the record's block and one list block, then failure
    EXPECT_EQ(FreeListCreatePreallocated(16, 4, 0, 3, nullptr, kHintEngine), nullptr);
    // Allocation must work again before the zero-size and zero-count calls below. Otherwise their
    // null results would say nothing about the argument checks.
    CountingMemory::failAfter = -1;
    // The list's block and its record are gone, and with the record the
    // block of free-list records it had emptied.
    EXPECT_EQ(CountingMemory::live.size(), liveBefore);
    EXPECT_EQ(FreeListCreate(0, 4, 0, kHintEngine), nullptr);
    EXPECT_EQ(FreeListCreate(4, 0, 0, kHintEngine), nullptr);
}

// ---- Grow arrays ------------------------------------------------------------

TEST(EngineGrowArrayTest, GrowsByAQuarterAndWhenEntriesExactlyFill) {
    EngineSession session;
    ASSERT_TRUE(session.Start());
    EngineGrowArray* array = GrowArrayCreate(sizeof(std::int32_t), kHintEngine);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->capacity, 20);
    EXPECT_EQ(GrowArrayFirstEntry(array), nullptr);
    for (std::int32_t i = 0; i < 20; ++i) {
        *static_cast<std::int32_t*>(GrowArrayNewEntry(array, kHintEngine)) = i;
    }
    EXPECT_EQ(array->capacity, 20);
    *static_cast<std::int32_t*>(GrowArrayNewEntry(array, kHintEngine)) = 20;
    // A single new entry grows the array only when it is full: 20 plus a quarter, 5, gives 25. The
    // entries written earlier must survive the move.
    EXPECT_EQ(array->capacity, 25);
    for (std::int32_t i = 0; i <= 20; ++i) {
        EXPECT_EQ(*static_cast<std::int32_t*>(GrowArrayGetEntry(array, i)), i);
    }

    // 21 + 4 == 25: exactly full still grows, to 25 + 6 + 4.
    auto* four = static_cast<std::int32_t*>(GrowArrayNewEntries(array, 4, kHintEngine));
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(array->capacity, 35);
    EXPECT_EQ(GrowArrayCount(array), 25);
    EXPECT_EQ(four, GrowArrayGetEntry(array, 21));

    GrowArrayEmpty(array);
    EXPECT_EQ(GrowArrayCount(array), 0);
    EXPECT_EQ(array->capacity, 35);
    EXPECT_EQ(GrowArrayDestroy(array), 1);
}

TEST(EngineGrowArrayTest, FailedGrowthLeavesTheArrayAndRecordsOutOfMemory) {
    EngineSession session;
    ASSERT_TRUE(session.Start());
    EngineGrowArray* array = GrowArrayCreate(8, kHintEngine);
    // Nineteen stays below the capacity of 20. One more through GrowArrayNewEntries would exactly
    // fill the array, which already calls for growth, so that request reaches the failing resize.
    ASSERT_NE(GrowArrayNewEntries(array, 19, kHintEngine), nullptr);
    void* entriesBefore = array->entries;
    CountingMemory::failResize = true;
    EXPECT_EQ(GrowArrayNewEntries(array, 1, kHintEngine), nullptr);
    EXPECT_EQ(array->count, 19);
    EXPECT_EQ(array->capacity, 20);
    // The old entries must stay in place when a resize fails, so the array remains usable and can
    // still be destroyed.
    EXPECT_EQ(array->entries, entriesBefore);
    EXPECT_EQ(TakeError().code, kErrOutOfMemory);
    CountingMemory::failResize = false;
    GrowArrayDestroy(array);

    CountingMemory::failAfter = 1;  // the record, not its entries
    const std::size_t liveBefore = CountingMemory::live.size();
    EXPECT_EQ(GrowArrayCreate(8, kHintEngine), nullptr);
    CountingMemory::failAfter = -1;
    EXPECT_EQ(CountingMemory::live.size(), liveBefore);
    EXPECT_EQ(TakeError().code, kErrOutOfMemory);
}

TEST(EngineGrowArrayTest, DetachHandsOverTheEntries) {
    EngineSession session;
    ASSERT_TRUE(session.initialised());
    EngineGrowArray* array = GrowArrayCreate(4, kHintEngine);
    *static_cast<std::int32_t*>(GrowArrayNewEntry(array, kHintEngine)) = 77;
    // Detaching passes the entries to the caller, who frees them with EngineFree. The array's
    // record is given up in the same call, so no GrowArrayDestroy follows.
    auto* entries = static_cast<std::int32_t*>(GrowArrayDetachEntries(array));
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries[0], 77);
    EngineFree(entries);

    const std::size_t liveBefore = CountingMemory::live.size();
    // With no entries there is nothing to hand over. The call returns null and must release both
    // the record and the unused storage, leaving the live count where it was.
    EXPECT_EQ(GrowArrayDetachEntries(GrowArrayCreate(4, kHintEngine)), nullptr);
    EXPECT_EQ(CountingMemory::live.size(), liveBefore);
}

// ---- Resource arena ---------------------------------------------------------

struct Owner {
    std::string name;
    // The arena gets this slot's address, writes the new entry into it and sets it back to null
    // when the entry is released, so an Owner must stay at a fixed address while it holds an
    // entry.
    EngineResourceEntry* entry = nullptr;
};

std::vector<std::string> g_destroyed;

// Takes entry->owner to be an Owner, so it may be passed only for allocations whose owner argument
// is one.
void RecordDestroy(EngineResourceEntry* entry) {
    auto* owner = static_cast<Owner*>(entry->owner);
    // The owner's slot is cleared only after the callback.
    EXPECT_EQ(owner->entry, entry);
    g_destroyed.push_back(owner->name);
}

class ResourceArenaTest : public ::testing::Test {
protected:
    // Room for exactly four entries of kData bytes.
    static constexpr std::uint32_t kData = 200;
    // Adding 31 before dividing rounds up to a multiple of 32: a sum of 250 becomes 281 / 32 = 8,
    // or 256, and the leading 32 makes 288. This and the 64 in kArena must match the space the
    // arena itself takes, or four entries would no longer fill it exactly.
    static constexpr std::uint32_t kBlock = 32 + (kData + sizeof(EngineResourceEntry) + 31) / 32 * 32;
    static constexpr std::uint32_t kArena = 64 + 4 * kBlock;

    void SetUp() override {
        // Closing the previous test's engine runs the callback for entries it still held, after
        // that test's body had ended, so old names may be waiting here.
        g_destroyed.clear();
        session_ = std::make_unique<EngineSession>(0, kArena);
        ASSERT_TRUE(session_->Start());
    }

    EngineResourceEntry* Alloc(Owner& owner) {
        return ResourceArenaAlloc(&owner, &owner.entry, kData, RecordDestroy);
    }

    // The owners outlive the engine: closing it releases their entries.
    Owner a{"a"}, b{"b"}, c{"c"}, d{"d"}, e{"e"}, f{"f"}, big{"big"}, huge{"huge"};
    // Members are destroyed in reverse order of declaration, so keeping this one last is what
    // closes the engine while the owners still exist.
    std::unique_ptr<EngineSession> session_;
};

TEST_F(ResourceArenaTest, FullArenaEvictsTheLeastRecentlyUsed) {
    ASSERT_NE(Alloc(a), nullptr);
    ASSERT_NE(Alloc(b), nullptr);
    ResourceArenaNextFrame();
    ASSERT_NE(Alloc(c), nullptr);
    ASSERT_NE(Alloc(d), nullptr);
    // Only the requested data bytes are counted, 4 * 200 = 800, without the entry headers or
    // padding.
    EXPECT_EQ(ResourceArenaGetBlock()->bytesInUse, 4 * kData);
    EXPECT_TRUE(g_destroyed.empty());
    // Using a moves it behind d, so the order of eviction becomes b, c, d, a.
    ResourceArenaUseEntry(a.entry);  // a is used this frame: b is now the oldest
    ResourceArenaNextFrame();

    EngineResourceEntry* entry = Alloc(e);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(e.entry, entry);
    EXPECT_EQ(g_destroyed, std::vector<std::string>{"b"});
    EXPECT_EQ(b.entry, nullptr);

    ASSERT_NE(Alloc(f), nullptr);
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(c.entry, nullptr);
    EXPECT_NE(a.entry, nullptr);
    EXPECT_NE(d.entry, nullptr);
    // b and c were last used in earlier frames, and evicting such entries does not add to this
    // counter.
    EXPECT_EQ(ResourceArenaGetBlock()->evictedThisFrame, 0u);
}

TEST_F(ResourceArenaTest, CurrentFrameIsEvictedLastAndCounted) {
    for (Owner* o : {&a, &b, &c, &d}) {
        ASSERT_NE(Alloc(*o), nullptr);
    }
    // All four entries belong to the current frame. Using a again makes b the oldest, and evicting
    // b costs 200 bytes of data this frame still counted on.
    ResourceArenaUseEntry(a.entry);
    ASSERT_NE(Alloc(e), nullptr);
    EXPECT_EQ(g_destroyed, std::vector<std::string>{"b"});
    EXPECT_EQ(ResourceArenaGetBlock()->evictedThisFrame, kData);
    ResourceArenaNextFrame();
    EXPECT_EQ(ResourceArenaGetBlock()->evictedThisFrame, 0u);
}

TEST_F(ResourceArenaTest, FreedNeighboursMergeForALargerEntry) {
    for (Owner* o : {&a, &b, &c, &d}) {
        ASSERT_NE(Alloc(*o), nullptr);
    }
    ResourceArenaFreeEntry(b.entry);
    ResourceArenaFreeEntry(c.entry);
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(b.entry, nullptr);
    // By the fixture's formula this size needs 32 + kBlock + (kBlock - 32) bytes, exactly two
    // blocks. It fits only if the spaces of b and c have become one.
    const std::uint32_t twoBlocks = kBlock + kData;
    ASSERT_NE(ResourceArenaAlloc(&big, &big.entry, twoBlocks, RecordDestroy), nullptr);
    EXPECT_EQ(g_destroyed.size(), 2u);  // fitted without evicting
    EXPECT_NE(a.entry, nullptr);
    EXPECT_NE(d.entry, nullptr);
    std::memset(ResourceEntryData(big.entry), 0x5A, twoBlocks);
    EXPECT_EQ(ResourceArenaGetBlock()->bytesInUse, 2 * kData + twoBlocks);
}

TEST_F(ResourceArenaTest, EmptyReleasesEverythingAndTooLargeFails) {
    ASSERT_NE(Alloc(a), nullptr);
    ASSERT_NE(Alloc(b), nullptr);
    ResourceArenaEmpty();
    EXPECT_EQ(g_destroyed.size(), 2u);
    EXPECT_EQ(a.entry, nullptr);
    EXPECT_EQ(ResourceArenaGetBlock()->bytesInUse, 0u);

    ASSERT_NE(Alloc(a), nullptr);
    // Starts the slot with a non-null value that is never dereferenced, so finding null afterwards
    // proves that the failed call cleared it.
    huge.entry = reinterpret_cast<EngineResourceEntry*>(&huge);
    // Data as large as the whole arena can never fit, because the arena needs part of its space
    // for bookkeeping.
    EXPECT_EQ(ResourceArenaAlloc(&huge, &huge.entry, kArena, RecordDestroy), nullptr);
    EXPECT_EQ(huge.entry, nullptr);
    EXPECT_EQ(a.entry, nullptr);  // everything was evicted trying
    EXPECT_EQ(TakeError().code, kCoreErrArenaFull);
    ASSERT_NE(Alloc(b), nullptr);  // and the heap is whole again
}

TEST(ResourceArenaSizes, ZeroBytesFailEveryAllocation) {
    // A size of zero is accepted by the start, and the shortage shows only when something is
    // allocated.
    EngineSession session(0, 0);
    ASSERT_TRUE(session.Start());
    Owner a{"a"};
    a.entry = reinterpret_cast<EngineResourceEntry*>(&a);
    EXPECT_EQ(ResourceArenaAlloc(&a, &a.entry, 1, nullptr), nullptr);
    EXPECT_EQ(a.entry, nullptr);
    EngineError error = TakeError();
    EXPECT_EQ(error.pluginId, kEngineCorePluginId);
    EXPECT_EQ(error.code, kCoreErrArenaFull);
}

TEST(ResourceArenaSizes, TooSmallArenaFailsTheStart) {
    EngineSession session(0, 64);
    // Opens and starts in separate steps so that the failure can be pinned on the start, with the
    // engine left opened and able to close normally.
    ASSERT_TRUE(session.Open());
    EXPECT_FALSE(EngineStart());
    EXPECT_EQ(GetEngineInstance()->status, kEngineOpened);
    EXPECT_EQ(ResourceArenaGetBlock(), nullptr);
}

TEST(ResourceArenaSizes, ClosingFreesLiveEntriesThroughTheirOwners) {
    g_destroyed.clear();
    // Declared outside the session's scope because closing the engine calls back into the owner
    // and clears its slot.
    Owner a{"a"};
    {
        EngineSession session(0, 4096);
        ASSERT_TRUE(session.Start());
        ASSERT_NE(ResourceArenaAlloc(&a, &a.entry, 100, RecordDestroy), nullptr);
    }
    EXPECT_EQ(g_destroyed, std::vector<std::string>{"a"});
    EXPECT_EQ(a.entry, nullptr);
    EXPECT_TRUE(CountingMemory::live.empty());
}

}  // namespace
}  // namespace varnok::engine
