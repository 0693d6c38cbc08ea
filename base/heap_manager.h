#pragma once
// The heap manager: 120 numbered slots of named heaps (block heaps and pool
// heaps), a built-in heap object that never gets an arena, and a table of
// per-name size overrides. A slot index is a heap's handle; the heap's own id
// is the slot index + 1.
//
// The manager owns every heap in its slots. It has no lock of its own: heaps
// are created and destroyed on one thread (start-up and shutdown), while each
// heap guards its own allocations, so any thread may allocate from them.

#include <array>
#include <cstdint>
#include <memory>

#include "base/block_heap.h"
#include "base/pool_heap.h"

namespace varnok {

class HeapManager {
public:
    static constexpr std::int32_t kSlotCount = 120;
    // Length of the separator lines written around each heap by ReportAll.
    static constexpr std::size_t kReportBarLength = 103;

    HeapManager();
    ~HeapManager();
    HeapManager(const HeapManager&) = delete;
    HeapManager& operator=(const HeapManager&) = delete;

    // Creates a block heap in the lowest free slot and returns the slot index,
    // or -1 when every slot is taken or the heap cannot be created (the slot
    // then stays free). A size override for the name replaces `size`.
    std::int32_t CreateBlockHeap(std::uint32_t size, const char* name, std::int32_t value);
    // The same for a pool of `count` elements of `elementSize` bytes (pass the
    // sizeof of the element type). A size override for the name raises `count`
    // to the override when it is larger.
    std::int32_t CreatePoolHeap(std::uint32_t elementSize, std::uint32_t count, const char* name,
                                std::int32_t value);

    // Heap in a slot; null for a free slot or an index outside 0..119.
    BlockHeap* Heap(std::int32_t index) const;
    // Pool heap in a slot; null when the slot is free or holds a block heap.
    PoolHeap* Pool(std::int32_t index) const;
    BlockHeap& BuiltIn() { return builtIn_; }

    // Releases and deletes a heap of the slots (freeing its slot) and returns 1;
    // the built-in heap is released but stays in place (also 1); any other
    // pointer returns 0 and changes nothing.
    std::int32_t DestroyHeap(BlockHeap* heap);
    // Deletes every heap in the slots, releases the built-in heap and empties
    // the size-override table.
    void DestroyAll();
    // Runs Check on every heap in slot order, then on the built-in heap; returns
    // the total number of inconsistencies found.
    std::int32_t CheckAll() const;
    // Writes through DebugOutputHook, for every occupied slot in index order,
    // four lines: a bar of 103 '>', ">>>>", ">>>>" and the bar again.
    void ReportAll() const;

    // Sets the size override for heaps created under `name` (at most 31
    // characters are compared). Returns 1, or 0 for an empty name or when the
    // table's 120 entries are taken by other names.
    std::int32_t SetSizeOverride(const char* name, std::uint32_t size);
    bool SizeTableLoaded() const { return sizeTableLoaded_ != 0; }

private:
    std::int32_t FirstFreeSlot() const;
    // Override size for a name, 0 when none applies.
    std::uint32_t SizeOverride(const char* name) const;
    // Puts a created heap into `slot` and numbers it.
    std::int32_t Install(std::int32_t slot, std::unique_ptr<BlockHeap> heap);

    std::array<std::unique_ptr<BlockHeap>, kSlotCount> slots_;
    BlockHeap builtIn_;
    std::array<HeapInfo, kSlotCount> sizeTable_{};
    std::int32_t sizeTableLoaded_ = 0;
};

}  // namespace varnok
