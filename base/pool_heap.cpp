/*
 * Hands out memory from one block cut into elements of equal size. An array of flag words runs
 * beside the elements: the first word of an allocation holds its length in elements, and the words
 * after it are marked as its tail, so Free needs only the pointer. Alloc searches onward from a
 * rover that remembers where to look next, and Free moves the rover back to the element it
 * released. Fresh elements get the fill byte only when first handed out. The private search and
 * fill helpers take no lock and rely on their caller holding it.
 */
#include "base/pool_heap.h"

#include <cstring>
#include <new>

namespace varnok {
namespace {

// Works in 64 bits so that an element size close to 2^32 rounds up without wrapping to 0 and is
// then caught by the arena limit. A size of 10 becomes 12.
constexpr std::uint64_t RoundUp4(std::uint64_t v) {
    return (v + 3) & ~std::uint64_t{3};
}

std::uintptr_t Address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

std::byte* AlignUp(std::byte* p, std::size_t alignment) {
    const std::uintptr_t rest = Address(p) % alignment;
    return rest == 0 ? p : p + (alignment - rest);
}

bool CountAccepted(std::uint32_t count) {
    return count != 0 && count <= PoolHeap::kMaxCount;
}

}  // namespace

PoolHeap::PoolHeap() : BlockHeap(true) {}

PoolHeap::~PoolHeap() {
    PoolHeap::Release();
}

// Expects rawData_ to be set and the size already checked against the arena limit. perElement_
// must always be built from the same elementSize_ that Alloc multiplies by, or Free would work out
// wrong indices.
void PoolHeap::LayOut(std::uint32_t count, std::uint64_t roundedSize, std::uint32_t elementSize) {
    givenElementSize_ = elementSize;
    elementSize_ = static_cast<std::uint32_t>(roundedSize);
    perElement_ = ExactDivisor(elementSize_);
    count_ = count;
    dataStart_ = AlignUp(rawData_.get(), kDataAlignment);
    dataEnd_ = dataStart_ + std::uint64_t{count} * roundedSize;
    filled_ = 0;
    rover_ = 0;
}

// filled_ is a high-water mark: elements below it have had their fill and are not filled again
// when reused. With 12-byte elements, going from 3 to 5 writes bytes 36 to 59.
void PoolHeap::FillUpTo(std::uint32_t end) const {
    if (end <= filled_) return;
    std::memset(dataStart_ + std::uint64_t{filled_} * elementSize_, kFillByte,
                static_cast<std::size_t>(std::uint64_t{end - filled_} * elementSize_));
    filled_ = end;
}

std::byte* PoolHeap::DataStart() const {
    BiasedLockGuard guard(lock_);
    // The caller gets access to the whole block, so the rest is filled now; a later Alloc then
    // finds nothing left to fill and does not overwrite what the caller put there.
    FillUpTo(count_);
    return dataStart_;
}

std::int32_t PoolHeap::Create(std::uint32_t elementSize, std::uint32_t count, const char* name,
                              std::int32_t value) {
    // Comes before the argument checks, so a refused call still gives up the previous pool.
    Release();
    if (!CountAccepted(count) || elementSize == 0) return 0;
    const std::uint64_t rounded = RoundUp4(elementSize);
    const std::uint64_t elements = std::uint64_t{count} + 1;  // one spare element
    // A pool of 100 elements of 10 bytes becomes 101 elements of 12, or 1212 bytes. The alignment
    // reserve is added only to the allocation and is not part of the arena size.
    const std::uint64_t bytes = rounded * elements;
    if (bytes > kMaxArenaSize) return 0;
    SetValue(value);
    SetRequested(count);

    BiasedLockGuard guard(lock_);
    SetName(name);
    rawData_.reset(new (std::nothrow) std::byte[bytes + kDataAlignment]);
    flags_.reset(new (std::nothrow) std::uint32_t[elements]());
    if (!rawData_ || !flags_) {
        rawData_.reset();
        flags_.reset();
        return 0;
    }
    SetArenaSize(static_cast<std::uint32_t>(bytes));
    LayOut(static_cast<std::uint32_t>(elements), rounded, elementSize);
    overMemory_ = 0;
    SetCreated(true);
    return 1;
}

// Takes ownership of memory in any case: when a check or the flag allocation fails, the block is
// freed with the parameter. Unlike Create it adds no spare element, and the given block must also
// have room for aligning the data start.
std::int32_t PoolHeap::CreateOver(std::unique_ptr<std::byte[]> memory, std::size_t memorySize,
                                  std::uint32_t elementSize, std::uint32_t count, const char* name,
                                  std::int32_t value) {
    Release();
    if (!memory || !CountAccepted(count) || elementSize == 0) return 0;
    const std::uint64_t rounded = RoundUp4(elementSize);
    const std::uint64_t bytes = rounded * count + kDataAlignment;
    if (bytes > kMaxArenaSize || memorySize < bytes) return 0;
    SetValue(value);
    SetRequested(count);

    BiasedLockGuard guard(lock_);
    SetName(name);
    flags_.reset(new (std::nothrow) std::uint32_t[count]());
    if (!flags_) return 0;
    rawData_ = std::move(memory);
    SetArenaSize(static_cast<std::uint32_t>(bytes));
    LayOut(count, rounded, elementSize);
    overMemory_ = 1;
    SetCreated(true);
    return 1;
}

void PoolHeap::Release() {
    BlockHeap::Release();
    BiasedLockGuard guard(lock_);
    rawData_.reset();
    flags_.reset();
    dataStart_ = nullptr;
    dataEnd_ = nullptr;
    // Zero here marks the pool as empty, and Alloc, AllocElements, Free and Reset return at once
    // on it.
    count_ = 0;
    elementSize_ = 0;
    perElement_ = ExactDivisor();
    overMemory_ = 0;
    rover_ = 0;
    givenElementSize_ = 0;
    filled_ = 0;
}

void PoolHeap::Reset() {
    BiasedLockGuard guard(lock_);
    if (count_ == 0) return;
    // Drops every allocation but keeps the memory, so pointers handed out earlier must no longer
    // be used. With filled_ back at 0, elements are filled afresh when next handed out.
    std::memset(flags_.get(), 0, sizeof(std::uint32_t) * count_);
    filled_ = 0;
    rover_ = 0;
}

std::int32_t PoolHeap::Contains(const void* address) const {
    if (!dataStart_) return 0;
    const std::uintptr_t a = Address(address);
    return a >= Address(dataStart_) && a < Address(dataEnd_) ? 1 : 0;
}

std::int64_t PoolHeap::FirstUsedIn(std::uint32_t i, std::uint32_t n) const {
    for (std::uint32_t k = i; k < i + n; ++k) {
        if (flags_[k] & kInUse) return k;
    }
    return -1;
}

// Looks for n free elements in a row whose first lies in [from, to); the run itself may reach past
// to. With 8 elements, only element 2 used and n = 3, the try at 0 meets element 2, the search
// jumps to 3, and 3 to 5 are free.
std::int32_t PoolHeap::SearchRange(std::uint32_t from, std::uint32_t to, std::uint32_t n) {
    std::uint32_t i = from;
    while (i < to) {
        if (flags_[i] & kInUse) {
            ++i;
            continue;
        }
        if (n == 1) return static_cast<std::int32_t>(i);
        // A run starting here would pass the end of the pool, and so would one from any later
        // start.
        if (std::uint64_t{i} + n - 1 >= count_) return -1;
        const std::int64_t used = FirstUsedIn(i, n);
        if (used < 0) return static_cast<std::int32_t>(i);
        i = static_cast<std::uint32_t>(used) + 1;
    }
    return -1;
}

// Searches from the rover to the end, then from 0 up to the rover. The rover may equal count_
// after the last element was given out; the first search is then empty. Only a failed search for a
// single element proves the pool full, since a longer run can fail while single elements are still
// free.
std::int32_t PoolHeap::FindRun(std::uint32_t n) {
    if (rover_ < 0) return -1;
    const auto start = static_cast<std::uint32_t>(rover_);
    std::int32_t found = SearchRange(start, count_, n);
    if (found < 0) found = SearchRange(0, start, n);
    if (found >= 0) {
        rover_ = found + static_cast<std::int32_t>(n);
    } else if (n == 1) {
        // Every element was looked at: the pool is full until something is freed.
        rover_ = -1;
    }
    return found;
}

void* PoolHeap::Alloc(std::int32_t size, std::int32_t /*alignment*/, const char* /*tag*/) {
    if (size < 0) return nullptr;
    BiasedLockGuard guard(lock_);
    if (count_ == 0) return nullptr;
    // Callers nearly always ask for one element, which needs no division.
    std::uint32_t n = 1;
    if (static_cast<std::uint32_t>(size) > elementSize_) {
        // Rounds up to whole elements: 30 bytes in 12-byte elements give 41 / 12 = 3. A size of 0
        // does not come here and still takes one element.
        const std::uint64_t wanted = (std::uint64_t(size) + elementSize_ - 1) / elementSize_;
        if (wanted > count_) return nullptr;
        n = static_cast<std::uint32_t>(wanted);
    }
    // The next-fit search starts at the rover, which after a free is the
    // element just freed: when that element is free the search would stop
    // there at once.
    std::int32_t index = rover_;
    if (n == 1 && index >= 0 && static_cast<std::uint32_t>(index) < count_ && (flags_[index] & kInUse) == 0) {
        rover_ = index + 1;
    } else {
        index = FindRun(n);
        if (index < 0) return nullptr;
    }

    std::uint32_t& head = flags_[index];
    // The length sits above the lowest bit, where Free and Check read it back with a shift by one;
    // a run of 3 stores 6 plus the flag bits.
    head = (head & kKeepBit) | (n << 1) | kInUse;
    for (std::uint32_t k = 1; k < n; ++k) flags_[index + k] = kRunTail;
    if (static_cast<std::uint32_t>(index) + n > filled_) FillUpTo(static_cast<std::uint32_t>(index) + n);
    return dataStart_ + std::uint64_t(index) * elementSize_;
}

std::uint32_t PoolHeap::AllocElements(void** out, std::uint32_t count) {
    if (!out) return 0;
    BiasedLockGuard guard(lock_);
    if (count_ == 0) return 0;
    std::uint32_t given = 0;
    for (; given < count; ++given) {
        const std::int32_t index = FindRun(1);
        // A full pool ends the loop early: the return value tells how many entries of out were
        // written, and the rest are left untouched.
        if (index < 0) break;
        std::uint32_t& head = flags_[index];
        head = (head & kKeepBit) | (1u << 1) | kInUse;
        // Filled one element at a time, as single allocations fill them: the
        // element's lines are then in the cache when the caller writes them.
        const auto next = static_cast<std::uint32_t>(index) + 1;
        if (next > filled_) FillUpTo(next);
        out[given] = dataStart_ + std::uint64_t(index) * elementSize_;
    }
    return given;
}

void* PoolHeap::Realloc(void* /*pointer*/, std::int32_t /*size*/) {
    return nullptr;
}

std::int32_t PoolHeap::Free(void* pointer) {
    if (!pointer) return 0;
    BiasedLockGuard guard(lock_);
    if (count_ == 0) return 0;
    const std::uintptr_t a = Address(pointer);
    if (a < Address(dataStart_) || a >= Address(dataEnd_)) return 0;
    // The pool's bytes fit 32 bits (kMaxArenaSize), so the index comes from
    // one exact multiplication and the remainder from the index.
    const auto offset = static_cast<std::uint32_t>(a - Address(dataStart_));
    const std::uint32_t index = perElement_.Quotient(offset);
    // Only the exact start of an element is accepted. With 12-byte elements offset 36 is element
    // 3, while offset 40 leaves 4 over and is refused.
    if (offset - index * elementSize_ != 0) return 0;
    const std::uint32_t head = flags_[index];
    // Refuses an element that is already free and one inside a run, so a run is released only as a
    // whole, through its first element.
    if ((head & kInUse) == 0 || head == kRunTail) return 0;
    const std::uint32_t length = (head >> 1) & kRunLengthMask;
    // Keeps a damaged length from clearing words past the end of the flag array.
    if (length == 0 || std::uint64_t{index} + length > count_) return 0;
    if (length == 1)
        flags_[index] = 0;
    else
        std::memset(&flags_[index], 0, sizeof(std::uint32_t) * length);
    // Makes the next single allocation reuse this element, and also ends the state in which a
    // rover of -1 stands for a full pool.
    rover_ = static_cast<std::int32_t>(index);
    return 1;
}

// Walks from run to run and counts flag words that break the layout. After a bad first word it
// moves on by one element, as the length cannot be relied on; a sound first word lets it check the
// tail words and skip the whole run.
std::int32_t PoolHeap::Check() const {
    BiasedLockGuard guard(lock_);
    std::int32_t bad = 0;
    std::uint32_t i = 0;
    while (i < count_) {
        const std::uint32_t f = flags_[i];
        if (f == 0) {
            ++i;
            continue;
        }
        const std::uint32_t length = (f >> 1) & kRunLengthMask;
        if (f == kRunTail || (f & kInUse) == 0 || length == 0 || std::uint64_t{i} + length > count_) {
            ++bad;
            ++i;
            continue;
        }
        for (std::uint32_t k = 1; k < length; ++k) {
            if (flags_[i + k] != kRunTail) ++bad;
        }
        i += length;
    }
    return bad;
}

std::uint32_t PoolHeap::CountInUse() const {
    std::uint32_t used = 0;
    // Adds the masked bit itself, so the total is right only while kInUse has the value 1.
    for (std::uint32_t i = 0; i < count_; ++i) used += flags_[i] & kInUse;
    return used;
}

std::int32_t PoolHeap::CountFreeBlocks() const {
    BiasedLockGuard guard(lock_);
    return static_cast<std::int32_t>(count_ - CountInUse());
}

std::int32_t PoolHeap::CountUsedBlocks() const {
    BiasedLockGuard guard(lock_);
    return static_cast<std::int32_t>(CountInUse());
}

std::int32_t PoolHeap::LargestFree() const {
    BiasedLockGuard guard(lock_);
    // Answers the size of one element when anything is free, even if free neighbours could serve a
    // longer run.
    return CountInUse() < count_ ? static_cast<std::int32_t>(elementSize_) : 0;
}

std::int32_t PoolHeap::TotalFree() const {
    BiasedLockGuard guard(lock_);
    return static_cast<std::int32_t>((count_ - CountInUse()) * elementSize_);
}

std::int32_t PoolHeap::TotalUsed() const {
    BiasedLockGuard guard(lock_);
    return static_cast<std::int32_t>(CountInUse() * elementSize_);
}

void PoolHeap::GetInfo(HeapInfo& info) const {
    BlockHeap::GetInfo(info);
    // Changes only the caller's copy; the heap's own name stays empty.
    if (info.name[0] == '\0') std::strncpy(info.name, "Not Defined", sizeof info.name - 1);
}

void PoolHeap::TakeSnapshot() {
    SetStamp(SnapshotSource());
}

std::uint32_t PoolHeap::FlagWord(std::uint32_t index) const {
    BiasedLockGuard guard(lock_);
    // An index past the end gives 0, the same answer as for a free element.
    return index < count_ ? flags_[index] : 0;
}

std::int32_t PoolHeap::Rover() const {
    BiasedLockGuard guard(lock_);
    return rover_;
}

}  // namespace varnok
