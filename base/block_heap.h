#pragma once
// A named heap over one contiguous arena: first-fit allocation with boundary
// tags, a free list and a used list, optional alignment and coalescing of
// neighbouring free blocks on release. Every operation that reads or changes
// the lists holds the heap's lock, so several threads may share a heap (a spin
// lock biased to a thread that uses the heap alone: base/biased_lock.h).
//
// Arena block layout (all words 32-bit, little-endian on our targets):
//   +0  prev   offset of the previous block on the block's list, kNoBlock at the head
//   +4  next   offset of the next block on that list, kNoBlock at the end
//   +8  size   whole block size in bytes, header and footer included
//   +12 flags  bit 0 in use; bit 1 is carried along when a header moves
//   +16 data   (the address handed to callers)
//   size-4     footer: a copy of size
// Links are offsets from the arena start rather than pointers, so a block costs
// the same 20 bytes of overhead on every build. The arena is laid out so that
// the first block's data is 64-byte aligned; its last 20 bytes belong to no block.
//
// `BlockHeap` is also the base class of `PoolHeap`: both kinds share the common
// fields (name, lock, id, user and snapshot words) and this virtual interface,
// and the heap manager keeps either kind in its slots.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/biased_lock.h"

namespace varnok {

// Description of a heap: its name and its requested size (a block heap's arena
// size, or a pool's element count).
struct HeapInfo {
    char name[32];
    std::uint32_t size;
};
static_assert(sizeof(HeapInfo) == 36, "HeapInfo is a 36-byte record");

class BlockHeap {
public:
    static constexpr std::uint32_t kHeaderSize = 16;
    static constexpr std::uint32_t kFooterSize = 4;
    static constexpr std::uint32_t kBlockOverhead = kHeaderSize + kFooterSize;
    static constexpr std::uint32_t kMinArenaSize = 1024;
    // Largest arena a heap accepts: sizes and offsets are 32-bit words and the
    // statistics are signed.
    static constexpr std::uint32_t kMaxArenaSize = 0x7FFFFF00u;
    static constexpr std::uint32_t kNoBlock = 0xFFFFFFFFu;
    static constexpr std::uint32_t kUsedFlag = 1u;
    static constexpr std::size_t kNameLength = 31;

    BlockHeap();
    virtual ~BlockHeap();
    BlockHeap(const BlockHeap&) = delete;
    BlockHeap& operator=(const BlockHeap&) = delete;

    // Gives the heap a fresh arena of at least `size` bytes (1,024 at least),
    // releasing an earlier one. Returns 1, or 0 when the arena cannot be
    // allocated, the size is above kMaxArenaSize, or this object is a pool.
    std::int32_t Create(std::uint32_t size, const char* name, std::int32_t value);

    // Drops the arena and clears the name and all words except the id; the heap
    // may be created again.
    virtual void Release();
    // Makes the whole arena one free block again; every earlier allocation
    // becomes invalid.
    virtual void Reset();
    // 1 when the address lies inside the heap's memory, else 0.
    virtual std::int32_t Contains(const void* address) const;
    // `size` bytes at an address that is a multiple of `alignment` (values of 0
    // and 1 mean no alignment). Null when no free block fits or size is
    // negative. The tag is accepted for the callers' benefit and not stored.
    virtual void* Alloc(std::int32_t size, std::int32_t alignment, const char* tag);
    // Resizes a block: null behaves as Alloc(size, 1); a block that already
    // has room for `size` (within one block's overhead) comes back unchanged;
    // otherwise the contents move to a new block. Null on failure, the old block
    // then stays valid.
    virtual void* Realloc(void* pointer, std::int32_t size);
    // Returns a block to the free list, merging it with free neighbours.
    // Returns 1, or 0 (and changes nothing) for null or for a pointer that is
    // not a live block of this heap.
    virtual std::int32_t Free(void* pointer);
    // Number of inconsistent blocks found on the two lists (bad links, sizes
    // outside the arena, footer not equal to size, wrong used bit); 0 for a
    // sound heap.
    virtual std::int32_t Check() const;
    virtual std::int32_t CountFreeBlocks() const;
    virtual std::int32_t CountUsedBlocks() const;
    // Largest data size on the free list (0 when it is empty).
    virtual std::int32_t LargestFree() const;
    // Sum of the free blocks' sizes, overhead included.
    virtual std::int32_t TotalFree() const;
    // Sum of the used blocks' sizes, overhead included.
    virtual std::int32_t TotalUsed() const;
    // Fills `info` with the name and the requested size.
    virtual void GetInfo(HeapInfo& info) const;
    // Copies the snapshot source into the stamp and records the list lengths.
    virtual void TakeSnapshot();
    std::int32_t FreeBlocksSinceSnapshot() const;

    const char* Name() const { return name_; }
    bool IsCreated() const { return created_ != 0; }
    bool IsPool() const { return isPool_ != 0; }
    std::int32_t Value() const { return value_; }
    std::uint32_t Requested() const { return requested_; }
    // Heap number: slot index + 1 in the heap manager, 0 outside it.
    std::int32_t Id() const { return id_; }
    void SetId(std::int32_t id) { id_ = id; }

    void SetStamp(std::int32_t v) { stamp_ = v; }
    std::int32_t UsedAtSnapshot() const { return usedAtSnapshot_; }
    std::int32_t FreeAtSnapshot() const { return freeAtSnapshot_; }
    void SetFreeAtSnapshot(std::int32_t v) { freeAtSnapshot_ = v; }

    // The arena: the first block header, one past the last byte, and the size.
    std::byte* ArenaStart() const { return arenaStart_; }
    std::byte* ArenaEnd() const { return arenaStart_ ? arenaStart_ + arenaSize_ : nullptr; }
    std::int32_t ArenaSize() const { return static_cast<std::int32_t>(arenaSize_); }

protected:
    // Constructor for derived kinds: isPool marks a pool heap.
    explicit BlockHeap(bool isPool);

    // Copies at most kNameLength characters; null gives an empty name.
    void SetName(const char* name);
    // Clears the fields shared by every heap kind (not the id or the kind).
    void ClearCommonFields();
    void SetCreated(bool created) { created_ = created ? 1 : 0; }
    void SetValue(std::int32_t v) { value_ = v; }
    void SetRequested(std::uint32_t v) { requested_ = v; }
    void SetArenaSize(std::uint32_t v) { arenaSize_ = v; }
    std::int32_t SnapshotSource() const { return snapshotSource_; }

    mutable BiasedLock lock_;

private:
    // Word access inside the arena (offsets from the arena start).
    std::uint32_t Word(std::uint32_t offset) const;
    void SetWord(std::uint32_t offset, std::uint32_t value);
    std::uint32_t Prev(std::uint32_t b) const { return Word(b); }
    std::uint32_t Next(std::uint32_t b) const { return Word(b + 4); }
    std::uint32_t Size(std::uint32_t b) const { return Word(b + 8); }
    std::uint32_t Flags(std::uint32_t b) const { return Word(b + 12); }
    void SetPrev(std::uint32_t b, std::uint32_t v) { SetWord(b, v); }
    void SetNext(std::uint32_t b, std::uint32_t v) { SetWord(b + 4, v); }
    void SetFlags(std::uint32_t b, std::uint32_t v) { SetWord(b + 12, v); }
    // Writes the size word and the matching footer.
    void SetSize(std::uint32_t b, std::uint32_t size);
    // End of the space covered by blocks (the arena minus its last 20 bytes).
    std::uint32_t BlockLimit() const { return arenaSize_ - kBlockOverhead; }

    void InitArena();
    // Alloc at an alignment above 1 (kept out of the common path's way).
    [[gnu::noinline]] void* AllocAligned(std::int32_t size, std::int32_t alignment);
    // The arena's base and list heads as locals for one operation, with the
    // block and list steps (defined in block_heap.cpp).
    struct Arena;
    Arena View() const;
    // True when b could be a block: inside the block space, sane size, matching footer.
    bool BlockLooksSound(std::uint32_t b) const;
    std::int32_t CheckList(std::uint32_t head, bool used) const;
    std::int32_t CountList(std::uint32_t head) const;
    std::uint32_t MaxListSteps() const { return arenaSize_ / kBlockOverhead + 1; }

    char name_[kNameLength + 1] = {};
    std::unique_ptr<std::byte[]> raw_;
    std::byte* arenaStart_ = nullptr;
    std::uint32_t arenaSize_ = 0;
    std::uint32_t freeHead_ = kNoBlock;
    std::uint32_t usedHead_ = kNoBlock;
    std::int32_t created_ = 0;
    std::int32_t snapshotSource_ = 0;
    std::int32_t userWord0_ = 0;
    std::int32_t userWord1_ = 0;
    std::int32_t isPool_ = 0;
    std::int32_t value_ = 0;
    std::uint32_t requested_ = 0;
    std::int32_t id_ = 0;
    std::int32_t stamp_ = 0;
    std::int32_t snapshotWord_ = 0;
    std::int32_t usedAtSnapshot_ = 0;
    std::int32_t freeAtSnapshot_ = 0;
};

}  // namespace varnok
