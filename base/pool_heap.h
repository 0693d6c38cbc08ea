#pragma once
// A pool of fixed-size elements: one flag word per element and a next-fit
// search position (the rover). The UI keeps one pool per object class. Element
// addresses are computed (data start + index x element size), never stored.
//
// Flag word of an element: bit 0 in use; bits 1-30 on the first element of a
// run hold the run length (1 for a single element); bit 31 is left as it was.
// The other elements of a longer run hold 0xFFFFFFFF; a free element holds 0.
//
// Every operation, the counters included, holds the heap's lock, so
// several threads may share a pool.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/block_heap.h"
#include "base/exact_divisor.h"

namespace varnok {

class PoolHeap : public BlockHeap {
public:
    static constexpr std::uint32_t kMaxCount = 1000000;
    static constexpr std::uint32_t kInUse = 1u;
    static constexpr std::uint32_t kKeepBit = 0x80000000u;
    static constexpr std::uint32_t kRunTail = 0xFFFFFFFFu;
    static constexpr std::uint32_t kRunLengthMask = 0x3FFFFFFFu;
    static constexpr std::uint8_t kFillByte = 0xFE;
    static constexpr std::size_t kDataAlignment = 64;

    PoolHeap();
    ~PoolHeap() override;

    // A pool of count + 1 elements (one spare) of elementSize bytes rounded up
    // to a multiple of 4, the first on a 64-byte boundary, every byte reading
    // 0xFE.
    // Returns 1, or 0 when count is 0 or above kMaxCount, elementSize is 0, the
    // pool would exceed kMaxArenaSize bytes, or memory runs out.
    std::int32_t Create(std::uint32_t elementSize, std::uint32_t count, const char* name, std::int32_t value);
    // The same over memory the caller hands over (no spare element): memorySize
    // must be at least count x rounded element size + 64. The pool owns the
    // memory in every case and frees it on release (or at once on failure).
    std::int32_t CreateOver(std::unique_ptr<std::byte[]> memory, std::size_t memorySize,
                            std::uint32_t elementSize, std::uint32_t count, const char* name,
                            std::int32_t value);

    void Release() override;
    void Reset() override;
    std::int32_t Contains(const void* address) const override;
    // The first element of a free run long enough for `size` bytes (at least one
    // element); alignment and tag are ignored. Null when no such run exists; a
    // failed single-element search marks the pool full until the next Free.
    void* Alloc(std::int32_t size, std::int32_t alignment, const char* tag) override;
    // Up to `count` single elements under one hold of the lock, each the one
    // a call of Alloc for one element would give at that point, stored in
    // `out` in that order. Answers how many were given (fewer once the pool
    // is full).
    std::uint32_t AllocElements(void** out, std::uint32_t count);
    // Pools do not resize elements: always null.
    void* Realloc(void* pointer, std::int32_t size) override;
    // Frees the run that starts at `pointer`. Returns 1, or 0 (changing nothing)
    // for a pointer that is not the start of a live run of this pool.
    std::int32_t Free(void* pointer) override;
    // Number of inconsistent flag words (stray run tails, runs past the end).
    std::int32_t Check() const override;
    std::int32_t CountFreeBlocks() const override;
    std::int32_t CountUsedBlocks() const override;
    // The element size while an element is free, else 0.
    std::int32_t LargestFree() const override;
    std::int32_t TotalFree() const override;
    std::int32_t TotalUsed() const override;
    // Name ("Not Defined" when empty) and the requested element count.
    void GetInfo(HeapInfo& info) const override;
    // A pool's snapshot only records the stamp.
    void TakeSnapshot() override;

    std::uint32_t ElementCount() const { return count_; }
    std::uint32_t ElementSize() const { return elementSize_; }
    std::uint32_t GivenElementSize() const { return givenElementSize_; }
    // The raw elements, every never-handed-out byte reading 0xFE (the fill
    // still owed is finished first).
    std::byte* DataStart() const;
    std::byte* DataEnd() const { return dataEnd_; }
    bool IsOverMemory() const { return overMemory_ != 0; }
    // Flag word of element `index` (0 for an index outside the pool).
    std::uint32_t FlagWord(std::uint32_t index) const;
    // Index where the next search starts; -1 while the pool is full.
    std::int32_t Rover() const;

private:
    // Lays out count elements over rawData_ (already allocated); lock held.
    void LayOut(std::uint32_t count, std::uint64_t roundedSize, std::uint32_t elementSize);
    // Index of the first used element in [i, i + n), or -1 when all are free.
    std::int64_t FirstUsedIn(std::uint32_t i, std::uint32_t n) const;
    // Next-fit search for n free elements in a row; lock held.
    std::int32_t FindRun(std::uint32_t n);
    // Searches [from, to) for a run; -1 when none (or a run would pass the end).
    std::int32_t SearchRange(std::uint32_t from, std::uint32_t to, std::uint32_t n);
    std::uint32_t CountInUse() const;
    // Fills elements [filled_, end) with 0xFE and moves filled_ to end; lock
    // held.
    void FillUpTo(std::uint32_t end) const;

    std::unique_ptr<std::uint32_t[]> flags_;
    std::byte* dataStart_ = nullptr;
    std::unique_ptr<std::byte[]> rawData_;
    std::byte* dataEnd_ = nullptr;
    std::uint32_t count_ = 0;
    std::uint32_t elementSize_ = 0;
    // elementSize_ as a divisor (Free finds an element's index by it).
    ExactDivisor perElement_;
    std::int32_t overMemory_ = 0;
    std::int32_t rover_ = 0;
    std::uint32_t givenElementSize_ = 0;
    // Elements from this one on are still owed their 0xFE fill. The fill is
    // done as elements are first handed out (their bytes are about to be
    // written and are in the cache then), or whole when the raw elements are
    // asked for; nothing reads an element's bytes otherwise.
    mutable std::uint32_t filled_ = 0;
};

}  // namespace varnok
