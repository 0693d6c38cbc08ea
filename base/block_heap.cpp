#include "base/block_heap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <numeric>

namespace varnok {
namespace {

constexpr std::uint64_t RoundUp4(std::uint64_t v) {
    return (v + 3) & ~std::uint64_t{3};
}

// Smallest free block worth keeping: a header, a footer and one word of data.
constexpr std::uint32_t kMinFreeBlock = BlockHeap::kBlockOverhead + 4;

std::uintptr_t Address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

}  // namespace

BlockHeap::BlockHeap() : BlockHeap(false) {}

BlockHeap::BlockHeap(bool isPool) : isPool_(isPool ? 1 : 0) {
    Release();
}

BlockHeap::~BlockHeap() {
    BlockHeap::Release();
}

std::uint32_t BlockHeap::Word(std::uint32_t offset) const {
    std::uint32_t v;
    std::memcpy(&v, arenaStart_ + offset, sizeof v);
    return v;
}

void BlockHeap::SetWord(std::uint32_t offset, std::uint32_t value) {
    std::memcpy(arenaStart_ + offset, &value, sizeof value);
}

void BlockHeap::SetSize(std::uint32_t b, std::uint32_t size) {
    SetWord(b + 8, size);
    SetWord(b + size - kFooterSize, size);
}

void BlockHeap::SetName(const char* name) {
    std::memset(name_, 0, sizeof name_);
    if (name) std::strncpy(name_, name, kNameLength);
}

void BlockHeap::ClearCommonFields() {
    std::memset(name_, 0, sizeof name_);
    arenaSize_ = 0;
    created_ = 0;
    snapshotSource_ = 0;
    userWord0_ = 0;
    userWord1_ = 0;
    value_ = 0;
    requested_ = 0;
    stamp_ = 0;
    snapshotWord_ = 0;
    usedAtSnapshot_ = 0;
    freeAtSnapshot_ = 0;
}

std::int32_t BlockHeap::Create(std::uint32_t size, const char* name, std::int32_t value) {
    if (isPool_) return 0;
    Release();
    value_ = value;
    requested_ = size;
    size = std::max(size, kMinArenaSize);
    if (size > kMaxArenaSize) return 0;

    {
        BiasedLockGuard guard(lock_);
        SetName(name);
        snapshotSource_ = 0;
        const auto allocation = static_cast<std::uint32_t>(RoundUp4(std::uint64_t{size} + 64));
        raw_.reset(new (std::nothrow) std::byte[allocation]);
        if (!raw_) return 0;
        // Place the arena so that the first block's data is 64-byte aligned.
        const std::uintptr_t misalign = (Address(raw_.get()) + kHeaderSize) % 64;
        const auto pad = static_cast<std::uint32_t>(misalign == 0 ? 0 : 64 - misalign);
        arenaStart_ = raw_.get() + pad;
        arenaSize_ = allocation - pad;
        InitArena();
    }
    created_ = 1;
    return 1;
}

void BlockHeap::InitArena() {
    freeHead_ = 0;
    usedHead_ = kNoBlock;
    SetPrev(0, kNoBlock);
    SetNext(0, kNoBlock);
    SetFlags(0, 0);
    SetSize(0, BlockLimit());
}

void BlockHeap::Release() {
    BiasedLockGuard guard(lock_);
    raw_.reset();
    arenaStart_ = nullptr;
    freeHead_ = kNoBlock;
    usedHead_ = kNoBlock;
    ClearCommonFields();
}

void BlockHeap::Reset() {
    BiasedLockGuard guard(lock_);
    if (arenaStart_) InitArena();
    snapshotSource_ = 0;
}

std::int32_t BlockHeap::Contains(const void* address) const {
    if (!arenaStart_) return 0;
    const std::uintptr_t a = Address(address);
    return a >= Address(arenaStart_) && a < Address(arenaStart_) + arenaSize_ ? 1 : 0;
}

// The block and list steps of one operation. The arena's words are written
// through byte pointers, which the compiler must assume may change the heap's
// own fields; working from a copy of the base and the list heads in locals
// keeps it from reading them again after every store. Every step is inlined
// into Alloc and Free: each runs once or twice an operation, and a call
// costs about as much as its work.
struct BlockHeap::Arena {
    std::byte* base;
    std::uint32_t limit;      // end of the space covered by blocks
    std::uint32_t arenaSize;  // bounds a list walk
    std::uint32_t freeHead;
    std::uint32_t usedHead;

    [[gnu::always_inline]] std::uint32_t Word(std::uint32_t offset) const {
        std::uint32_t v;
        std::memcpy(&v, base + offset, sizeof v);
        return v;
    }
    [[gnu::always_inline]] void SetWord(std::uint32_t offset, std::uint32_t value) {
        std::memcpy(base + offset, &value, sizeof value);
    }
    std::uint32_t Prev(std::uint32_t b) const { return Word(b); }
    std::uint32_t Next(std::uint32_t b) const { return Word(b + 4); }
    std::uint32_t Size(std::uint32_t b) const { return Word(b + 8); }
    std::uint32_t Flags(std::uint32_t b) const { return Word(b + 12); }
    void SetPrev(std::uint32_t b, std::uint32_t v) { SetWord(b, v); }
    void SetNext(std::uint32_t b, std::uint32_t v) { SetWord(b + 4, v); }
    void SetFlags(std::uint32_t b, std::uint32_t v) { SetWord(b + 12, v); }
    // Writes the size word and the matching footer.
    void SetSize(std::uint32_t b, std::uint32_t size) {
        SetWord(b + 8, size);
        SetWord(b + size - kFooterSize, size);
    }

    [[gnu::always_inline]] void UnlinkFree(std::uint32_t b) {
        const std::uint32_t prev = Prev(b);
        const std::uint32_t next = Next(b);
        if (prev != kNoBlock)
            SetNext(prev, next);
        else
            freeHead = next;
        if (next != kNoBlock) SetPrev(next, prev);
    }

    [[gnu::always_inline]] void UnlinkUsed(std::uint32_t b) {
        const std::uint32_t prev = Prev(b);
        const std::uint32_t next = Next(b);
        if (prev != kNoBlock)
            SetNext(prev, next);
        else
            usedHead = next;
        if (next != kNoBlock) SetPrev(next, prev);
    }

    [[gnu::always_inline]] void PushFree(std::uint32_t b) {
        SetPrev(b, kNoBlock);
        SetNext(b, freeHead);
        if (freeHead != kNoBlock) SetPrev(freeHead, b);
        freeHead = b;
    }

    [[gnu::always_inline]] void PushUsed(std::uint32_t b) {
        SetPrev(b, kNoBlock);
        SetNext(b, usedHead);
        if (usedHead != kNoBlock) SetPrev(usedHead, b);
        usedHead = b;
    }

    // Replaces `from` by `to` in the free list (same neighbours).
    [[gnu::always_inline]] void ReplaceInFreeList(std::uint32_t from, std::uint32_t to) {
        const std::uint32_t prev = Prev(from);
        const std::uint32_t next = Next(from);
        SetPrev(to, prev);
        SetNext(to, next);
        if (prev != kNoBlock)
            SetNext(prev, to);
        else
            freeHead = to;
        if (next != kNoBlock) SetPrev(next, to);
    }

    // Bytes the data of block b must move forward to reach `alignment`.
    [[gnu::always_inline]] std::uint32_t AlignPad(std::uint32_t b, std::uint32_t alignment) const {
        if (alignment <= 1) return 0;
        const std::uintptr_t rest = (Address(base) + b + kHeaderSize) % alignment;
        return rest == 0 ? 0 : static_cast<std::uint32_t>(alignment - rest);
    }

    // First-fit search without alignment: the first block whose data holds n
    // bytes; kNoBlock when none does.
    [[gnu::always_inline]] std::uint32_t FirstFit(std::uint32_t n) const {
        const std::uint32_t maxSteps = arenaSize / kBlockOverhead + 1;
        std::uint32_t steps = 0;
        for (std::uint32_t b = freeHead; b != kNoBlock && steps < maxSteps; b = Next(b), ++steps) {
            if (Size(b) - kBlockOverhead >= n) return b;
        }
        return kNoBlock;
    }

    // First-fit search at an alignment above 1: the block to serve n data
    // bytes and the distance its header will move; kNoBlock when nothing fits.
    [[gnu::always_inline]] std::uint32_t FindFit(std::uint32_t n, std::uint32_t alignment, std::uint32_t& pad,
                                                 std::uint32_t& shift) const {
        const std::uint32_t maxSteps = arenaSize / kBlockOverhead + 1;
        std::uint32_t steps = 0;
        for (std::uint32_t b = freeHead; b != kNoBlock && steps < maxSteps; b = Next(b), ++steps) {
            pad = AlignPad(b, alignment);
            shift = pad;
            // The first block has no predecessor to absorb the pad, so the bytes in
            // front of it become a free block of their own, which must be big enough
            // to hold a header and a footer.
            if (b == 0 && pad > 0) {
                while (shift < kMinFreeBlock) shift += alignment;
            }
            const std::uint64_t need = std::uint64_t{n} - pad + shift;
            if (Size(b) - kBlockOverhead >= need) return b;
        }
        return kNoBlock;
    }

    // Moves the header of free block b forward by `shift` bytes and returns the
    // new offset; the bytes left behind join the physically preceding block, or
    // become a free block of their own in front of the arena's first block.
    [[gnu::always_inline]] std::uint32_t ShiftFreeBlock(std::uint32_t b, std::uint32_t shift) {
        const std::uint32_t prev = Prev(b);
        const std::uint32_t next = Next(b);
        const std::uint32_t flags = Flags(b);
        const std::uint32_t size = Size(b);
        const std::uint32_t moved = b + shift;

        if (b == 0) {
            // The lead bytes keep b's place on the free list; the moved block follows it.
            SetFlags(0, flags & ~kUsedFlag);
            SetSize(0, shift);
            SetNext(0, moved);
            SetPrev(moved, 0);
            SetNext(moved, next);
            SetFlags(moved, flags);
            SetSize(moved, size - shift);
            if (next != kNoBlock) SetPrev(next, moved);
            return moved;
        }

        const std::uint32_t before = b - Word(b - kFooterSize);
        SetPrev(moved, prev);
        SetNext(moved, next);
        SetFlags(moved, flags);
        SetSize(moved, size - shift);
        SetSize(before, Size(before) + shift);
        if (prev != kNoBlock)
            SetNext(prev, moved);
        else
            freeHead = moved;
        if (next != kNoBlock) SetPrev(next, moved);
        return moved;
    }

    // Takes n data bytes from free block b (splitting off the rest) and moves
    // it to the used list.
    [[gnu::always_inline]] void TakeBlock(std::uint32_t b, std::uint32_t n) {
        const std::uint32_t size = Size(b);
        const std::uint32_t rest = size - n - kBlockOverhead;
        if (rest > kBlockOverhead) {
            // Split: the tail stays on the free list in b's place.
            const std::uint32_t tail = b + n + kBlockOverhead;
            SetFlags(tail, Flags(b) & ~kUsedFlag);
            SetSize(tail, rest);
            ReplaceInFreeList(b, tail);
            SetSize(b, n + kBlockOverhead);
        } else {
            UnlinkFree(b);
        }
        PushUsed(b);
        SetFlags(b, Flags(b) | kUsedFlag);
    }

    // True when b could be a block: inside the block space, sane size, matching footer.
    [[gnu::always_inline]] bool BlockLooksSound(std::uint32_t b) const {
        if (b % 4 != 0 || b > limit || limit - b < kBlockOverhead) return false;
        const std::uint32_t size = Size(b);
        if (size < kBlockOverhead || size % 4 != 0 || size > limit - b) return false;
        return Word(b + size - kFooterSize) == size;
    }

    // Offset of the live used block whose data starts at `pointer`, or kNoBlock.
    [[gnu::always_inline]] std::uint32_t LiveBlockOf(const void* pointer) const {
        if (!base) return kNoBlock;
        const std::uintptr_t a = Address(pointer);
        const std::uintptr_t first = Address(base) + kHeaderSize;
        if (a < first || a - first >= limit) return kNoBlock;
        const auto b = static_cast<std::uint32_t>(a - first);
        if (!BlockLooksSound(b) || (Flags(b) & kUsedFlag) == 0) return kNoBlock;
        return b;
    }
};

BlockHeap::Arena BlockHeap::View() const {
    return Arena{arenaStart_, BlockLimit(), arenaSize_, freeHead_, usedHead_};
}

bool BlockHeap::BlockLooksSound(std::uint32_t b) const {
    return View().BlockLooksSound(b);
}

void* BlockHeap::Alloc(std::int32_t size, std::int32_t alignment, const char* /*tag*/) {
    if (size < 0) return nullptr;
    if (alignment > 1) return AllocAligned(size, alignment);
    const std::uint64_t n = RoundUp4(std::uint64_t(size));

    BiasedLockGuard guard(lock_);
    Arena arena = View();
    if (!arena.base || n > arena.limit) return nullptr;
    const std::uint32_t b = arena.FirstFit(static_cast<std::uint32_t>(n));
    if (b == kNoBlock) return nullptr;
    arena.TakeBlock(b, static_cast<std::uint32_t>(n));
    freeHead_ = arena.freeHead;
    usedHead_ = arena.usedHead;
    return arena.base + b + kHeaderSize;
}

void* BlockHeap::AllocAligned(std::int32_t size, std::int32_t alignment) {
    // Blocks stay multiples of 4 bytes, so alignment works in steps of 4 too: an
    // address aligned to lcm(alignment, 4) is aligned to alignment.
    const auto align = static_cast<std::uint32_t>(std::lcm(std::uint64_t(alignment), std::uint64_t{4}));
    std::uint64_t n = RoundUp4(std::uint64_t(size) + align);

    BiasedLockGuard guard(lock_);
    Arena arena = View();
    if (!arena.base || n > arena.limit) return nullptr;
    std::uint32_t pad = 0;
    std::uint32_t shift = 0;
    std::uint32_t b = arena.FindFit(static_cast<std::uint32_t>(n), align, pad, shift);
    if (b == kNoBlock) return nullptr;
    if (shift > 0) b = arena.ShiftFreeBlock(b, shift);
    n -= pad;
    arena.TakeBlock(b, static_cast<std::uint32_t>(n));
    freeHead_ = arena.freeHead;
    usedHead_ = arena.usedHead;
    return arena.base + b + kHeaderSize;
}

std::int32_t BlockHeap::Free(void* pointer) {
    if (!pointer) return 0;
    BiasedLockGuard guard(lock_);
    Arena arena = View();
    std::uint32_t b = arena.LiveBlockOf(pointer);
    if (b == kNoBlock) return 0;
    arena.UnlinkUsed(b);
    arena.SetFlags(b, arena.Flags(b) & ~kUsedFlag);

    std::uint32_t size = arena.Size(b);
    const std::uint32_t next = b + size;
    if (next < arena.limit && (arena.Flags(next) & kUsedFlag) == 0) {
        arena.UnlinkFree(next);
        size += arena.Size(next);
        arena.SetSize(b, size);
    }
    const std::uint32_t beforeSize = b > 0 ? arena.Word(b - kFooterSize) : 0;
    if (beforeSize >= kBlockOverhead && beforeSize <= b) {
        const std::uint32_t before = b - beforeSize;
        if ((arena.Flags(before) & kUsedFlag) == 0) {
            arena.SetSize(before, arena.Size(before) + size);
            if (before == arena.freeHead) {
                // Already first on the free list, where taking it off and
                // pushing it again would leave it (blocks freed in turn).
                freeHead_ = arena.freeHead;
                usedHead_ = arena.usedHead;
                return 1;
            }
            arena.UnlinkFree(before);
            b = before;
        }
    }
    arena.PushFree(b);
    freeHead_ = arena.freeHead;
    usedHead_ = arena.usedHead;
    return 1;
}

void* BlockHeap::Realloc(void* pointer, std::int32_t size) {
    if (!pointer) return Alloc(size, 1, "Realloc");
    if (size < 0) return nullptr;
    std::uint32_t capacity = 0;
    {
        BiasedLockGuard guard(lock_);
        const Arena arena = View();
        const std::uint32_t b = arena.LiveBlockOf(pointer);
        if (b == kNoBlock) return nullptr;
        capacity = arena.Size(b) - kBlockOverhead;
    }
    const std::uint64_t need = RoundUp4(static_cast<std::uint64_t>(size));
    if (need <= capacity && capacity - need <= kBlockOverhead) return pointer;

    void* fresh = Alloc(size, 1, nullptr);
    if (!fresh) return nullptr;
    std::memcpy(fresh, pointer, std::min<std::uint64_t>(static_cast<std::uint64_t>(size), capacity));
    Free(pointer);
    return fresh;
}

std::int32_t BlockHeap::CheckList(std::uint32_t head, bool used) const {
    std::int32_t bad = 0;
    std::uint32_t prev = kNoBlock;
    std::uint32_t steps = 0;
    for (std::uint32_t b = head; b != kNoBlock; b = Next(b)) {
        // A link outside the block space or a cycle ends the walk.
        if (++steps > MaxListSteps() || b % 4 != 0 || b > BlockLimit() || BlockLimit() - b < kBlockOverhead) {
            return bad + 1;
        }
        const bool flaggedUsed = (Flags(b) & kUsedFlag) != 0;
        if (!BlockLooksSound(b) || flaggedUsed != used || Prev(b) != prev) ++bad;
        prev = b;
    }
    return bad;
}

std::int32_t BlockHeap::Check() const {
    BiasedLockGuard guard(lock_);
    if (!arenaStart_) return 0;
    return CheckList(freeHead_, false) + CheckList(usedHead_, true);
}

std::int32_t BlockHeap::CountList(std::uint32_t head) const {
    std::int32_t count = 0;
    std::uint32_t steps = 0;
    for (std::uint32_t b = head; b != kNoBlock && steps < MaxListSteps(); b = Next(b), ++steps) ++count;
    return count;
}

std::int32_t BlockHeap::CountFreeBlocks() const {
    BiasedLockGuard guard(lock_);
    return arenaStart_ ? CountList(freeHead_) : 0;
}

std::int32_t BlockHeap::CountUsedBlocks() const {
    BiasedLockGuard guard(lock_);
    return arenaStart_ ? CountList(usedHead_) : 0;
}

std::int32_t BlockHeap::LargestFree() const {
    BiasedLockGuard guard(lock_);
    if (!arenaStart_) return 0;
    std::uint32_t largest = 0;
    std::uint32_t steps = 0;
    for (std::uint32_t b = freeHead_; b != kNoBlock && steps < MaxListSteps(); b = Next(b), ++steps) {
        largest = std::max(largest, Size(b) - kBlockOverhead);
    }
    return static_cast<std::int32_t>(largest);
}

std::int32_t BlockHeap::TotalFree() const {
    BiasedLockGuard guard(lock_);
    if (!arenaStart_) return 0;
    std::uint64_t total = 0;
    std::uint32_t steps = 0;
    for (std::uint32_t b = freeHead_; b != kNoBlock && steps < MaxListSteps(); b = Next(b), ++steps) {
        total += Size(b);
    }
    return static_cast<std::int32_t>(std::min<std::uint64_t>(total, kMaxArenaSize));
}

std::int32_t BlockHeap::TotalUsed() const {
    BiasedLockGuard guard(lock_);
    if (!arenaStart_) return 0;
    std::uint64_t total = 0;
    std::uint32_t steps = 0;
    for (std::uint32_t b = usedHead_; b != kNoBlock && steps < MaxListSteps(); b = Next(b), ++steps) {
        total += Size(b);
    }
    return static_cast<std::int32_t>(std::min<std::uint64_t>(total, kMaxArenaSize));
}

void BlockHeap::GetInfo(HeapInfo& info) const {
    std::memset(&info, 0, sizeof info);
    std::memcpy(info.name, name_, sizeof name_);
    info.size = requested_;
}

void BlockHeap::TakeSnapshot() {
    stamp_ = snapshotSource_;
    usedAtSnapshot_ = CountUsedBlocks();
    freeAtSnapshot_ = CountFreeBlocks();
}

std::int32_t BlockHeap::FreeBlocksSinceSnapshot() const {
    return CountFreeBlocks() - freeAtSnapshot_;
}

}  // namespace varnok
