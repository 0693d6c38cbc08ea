/*
 * Hands out entries of varying size from one fixed block of memory and makes room by evicting the
 * least recently used. A first-fit heap divides the memory, while two circular lists keep the live
 * entries in order of use. Allocating or using an entry puts it at the front of the current-frame
 * list; at the end of a frame that list becomes the older one, and eviction takes from the back of
 * the older list first. Releasing a linked entry runs its callback, clears the owner's slot,
 * unlinks it and frees its heap block.
 */
#include "engine3d/core/resource_arena.h"

#include <cstddef>
#include <cstdint>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"

namespace varnok::engine {

std::int32_t g_resourceArenaModuleOffset = -1;

// The arena heap: a first-fit heap with 32-byte granularity inside the arena
// memory. Blocks lie in address order; each has a 32-byte header.
struct ArenaBlock {
    // Lets HeapFree find the heap from a data pointer alone.
    ArenaHeap* heap;
    // The neighbours in memory, free or in use. They touch without gaps, which is why HeapFree can
    // merge them without a search.
    ArenaBlock* next;
    ArenaBlock* prev;
    // Bytes after the header, a multiple of 32.
    std::uint32_t dataSize;
    std::uint32_t inUse;
};

struct ArenaHeap {
    ArenaBlock* first;
    // Null while every block is in use.
    ArenaBlock* firstFree;  // no free block lies before it
};

namespace {

constexpr std::uintptr_t kGranule = 32;
constexpr std::uint32_t kBlockHeader = 32;
static_assert(sizeof(ArenaBlock) <= kBlockHeader, "arena block header must fit its 32 bytes");
// Leftovers are multiples of 32, so a split needs at least 96 spare bytes, and the new free block
// has 64 or more after its header.
constexpr std::uint32_t kSplitSlack = 64;

std::int32_t g_arenaOpenCount = 0;

// Rounds up to a multiple: 33 with granule 32 gives 64, and 32 stays 32.
std::uintptr_t RoundUp(std::uintptr_t value, std::uintptr_t granule) {
    return (value + granule - 1) / granule * granule;
}

unsigned char* BlockData(ArenaBlock* block) {
    return reinterpret_cast<unsigned char*>(block) + kBlockHeader;
}

// Lays out a heap over [memory, memory + size); null when fewer than 32
// bytes would be usable.
ArenaHeap* HeapSetUp(void* memory, std::uint32_t size) {
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t end = start + size;
    // The heap record takes the front of the memory and the first block starts at the next
    // multiple of 32. With an aligned start, a 16-byte heap record and 1024 bytes, the block
    // header lies at 32 and its data at 64, leaving 960 bytes.
    const std::uintptr_t firstBlock = RoundUp(start + sizeof(ArenaHeap), kGranule);
    // The first test keeps the unsigned subtraction in the second from wrapping.
    if (firstBlock + kBlockHeader > end || end - (firstBlock + kBlockHeader) < kGranule) {
        return nullptr;
    }
    auto* heap = static_cast<ArenaHeap*>(memory);
    auto* block = reinterpret_cast<ArenaBlock*>(firstBlock);
    block->heap = heap;
    block->next = nullptr;
    block->prev = nullptr;
    block->dataSize = static_cast<std::uint32_t>((end - (firstBlock + kBlockHeader)) / kGranule * kGranule);
    block->inUse = 0;
    heap->first = block;
    heap->firstFree = block;
    return heap;
}

// Absorbs `next` (free, directly after `block`) into `block`.
void HeapMergeNext(ArenaHeap* heap, ArenaBlock* block) {
    ArenaBlock* next = block->next;
    // The absorbed header turns into data as well: 64 bytes merged with a neighbour of 128 give 64
    // + 32 + 128 = 224.
    block->dataSize += kBlockHeader + next->dataSize;
    block->next = next->next;
    if (next->next) {
        next->next->prev = block;
    }
    // Otherwise firstFree would point at a header that is now inside another block's data.
    if (heap->firstFree == next) {
        heap->firstFree = block;
    }
}

// Takes the first free block that is large enough, starting at firstFree since nothing before it
// is free. The caller limits the byte count so that rounding up still fits 32 bits.
void* HeapAllocate(ArenaHeap* heap, std::uint32_t bytes) {
    const auto wanted = static_cast<std::uint32_t>(RoundUp(bytes, kGranule));
    ArenaBlock* block = heap->firstFree;
    while (block && (block->inUse || block->dataSize < wanted)) {
        block = block->next;
    }
    if (!block) {
        return nullptr;
    }
    // Splits off the tail if enough is left. From a block of 256, a request for 96 leaves 160,
    // which becomes a free block of 128 after its header; a request for 192 leaves 64, and the
    // whole block is handed out.
    if (block->dataSize - wanted > kSplitSlack) {
        auto* rest = reinterpret_cast<ArenaBlock*>(BlockData(block) + wanted);
        rest->heap = heap;
        rest->prev = block;
        rest->next = block->next;
        rest->dataSize = block->dataSize - wanted - kBlockHeader;
        rest->inUse = 0;
        if (block->next) {
            block->next->prev = rest;
        }
        block->next = rest;
        block->dataSize = wanted;
        if (rest->next && !rest->next->inUse) {
            HeapMergeNext(heap, rest);
        }
    }
    block->inUse = 1;
    // Only taking the first free block can make firstFree stale. The search goes forward from
    // here, and after a split it stops at once at the new tail.
    if (heap->firstFree == block) {
        ArenaBlock* candidate = block->next;
        while (candidate && candidate->inUse) {
            candidate = candidate->next;
        }
        heap->firstFree = candidate;
    }
    return BlockData(block);
}

void HeapFree(void* data) {
    auto* block = reinterpret_cast<ArenaBlock*>(static_cast<unsigned char*>(data) - kBlockHeader);
    ArenaHeap* heap = block->heap;
    block->inUse = 0;
    // Blocks are linked in address order, so comparing addresses tells which comes first.
    if (!heap->firstFree || block < heap->firstFree) {
        heap->firstFree = block;
    }
    // The previous block is joined first and then stands for both, so the second merge can unite
    // three. Free blocks of 64 and 32 around a freed 96 become 64 + 32 + 96 = 192, then 192 + 32 +
    // 32 = 256. No two free blocks stay side by side.
    if (block->prev && !block->prev->inUse) {
        block = block->prev;
        HeapMergeNext(heap, block);
    }
    if (block->next && !block->next->inUse) {
        HeapMergeNext(heap, block);
    }
}

// An empty list is a sentinel linked to itself, so inserting and unlinking need no null checks.
void ListInit(ResourceLink* head) {
    head->next = head->prev = head;
}
bool ListEmpty(const ResourceLink* head) {
    return head->next == head;
}

void ListInsertFront(ResourceLink* head, ResourceLink* link) {
    link->next = head->next;
    link->prev = head;
    head->next->prev = link;
    head->next = link;
}

void ListUnlink(ResourceLink* link) {
    link->prev->next = link->next;
    link->next->prev = link->prev;
    // A null next is the mark of an entry outside the arena, which ResourceArenaFreeEntry and
    // ResourceArenaUseEntry test.
    link->next = link->prev = nullptr;
}

EngineResourceEntry* EntryOfLink(ResourceLink* link) {
    // Valid only while link is the first member of EngineResourceEntry.
    return reinterpret_cast<EngineResourceEntry*>(link);
}

// Destroy callback and owner's slot: what every release of an entry does first.
void NotifyOwner(EngineResourceEntry* entry) {
    if (entry->destroy) {
        entry->destroy(entry);
    }
    if (entry->slot) {
        *entry->slot = nullptr;
    }
}

// The heap block goes last because the entry lives in it. A destroy callback must not free its own
// entry: it is still linked at that point and would be released all over again.
void ReleaseLinked(ResourceArenaBlock* arena, EngineResourceEntry* entry) {
    NotifyOwner(entry);
    ListUnlink(&entry->link);
    arena->bytesInUse -= entry->size;
    HeapFree(entry);
}

// Evicts the least recently used entry; false when there is none.
bool EvictOne(ResourceArenaBlock* arena) {
    // New entries go in at the front, so the sentinel's prev is the least recently used. Entries
    // of the current frame are given up only when the older list is empty, and their bytes are
    // counted.
    if (!ListEmpty(arena->older)) {
        ReleaseLinked(arena, EntryOfLink(arena->older->prev));
        return true;
    }
    if (!ListEmpty(arena->currentFrame)) {
        EngineResourceEntry* victim = EntryOfLink(arena->currentFrame->prev);
        arena->evictedThisFrame += victim->size;
        ReleaseLinked(arena, victim);
        return true;
    }
    return false;
}

void ReleaseList(ResourceArenaBlock* arena, ResourceLink* head) {
    while (!ListEmpty(head)) {
        ReleaseLinked(arena, EntryOfLink(head->next));
    }
}

}  // namespace

ResourceArenaBlock* ResourceArenaGetBlock() {
    if (g_arenaOpenCount <= 0) {
        return nullptr;
    }
    return static_cast<ResourceArenaBlock*>(EngineModuleBlock(g_resourceArenaModuleOffset));
}

EngineResourceEntry* ResourceArenaAlloc(void* owner, EngineResourceEntry** slot, std::uint32_t size,
                                        ResourceDestroyCallback destroy) {
    ResourceArenaBlock* arena = ResourceArenaGetBlock();
    void* memory = nullptr;
    // The limit leaves room for the entry header and for rounding up to 32 without passing 32
    // bits.
    if (arena && arena->heap && size <= UINT32_MAX - sizeof(EngineResourceEntry) - kGranule) {
        const auto bytes = static_cast<std::uint32_t>(size + sizeof(EngineResourceEntry));
        // Evicts one entry per failed try, since its block may merge with free neighbours into a
        // large enough one. A request larger than the whole heap therefore evicts every entry
        // before it fails.
        while (!(memory = HeapAllocate(arena->heap, bytes))) {
            if (!EvictOne(arena)) {
                break;
            }
        }
    }
    if (!memory) {
        if (slot) {
            *slot = nullptr;
        }
        EngineRaiseError(kEngineCorePluginId, kCoreErrArenaFull, size);
        return nullptr;
    }
    auto* entry = static_cast<EngineResourceEntry*>(memory);
    // The arena cannot be null here, because memory was obtained through it.
    ListInsertFront(arena->currentFrame, &entry->link);
    entry->size = size;
    entry->owner = owner;
    entry->slot = slot;
    entry->destroy = destroy;
    // Counts the caller's size without header or rounding, the same amount ReleaseLinked takes off
    // again.
    arena->bytesInUse += size;
    if (slot) {
        *slot = entry;
    }
    return entry;
}

std::int32_t ResourceArenaFreeEntry(EngineResourceEntry* entry) {
    if (!entry) {
        return 1;
    }
    // Links in a circular list are never null, so this entry was allocated on its own and is in
    // neither a list nor bytesInUse.
    if (!entry->link.next) {
        NotifyOwner(entry);
        EngineFree(entry);
        return 1;
    }
    ResourceArenaBlock* arena = ResourceArenaGetBlock();
    if (arena) {
        ReleaseLinked(arena, entry);
    }
    return 1;
}

void ResourceArenaUseEntry(EngineResourceEntry* entry) {
    ResourceArenaBlock* arena = ResourceArenaGetBlock();
    if (!arena || !entry || !entry->link.next) {
        return;
    }
    // Works from either list, so an older entry drawn again moves out of reach of the first
    // evictions.
    ListUnlink(&entry->link);
    ListInsertFront(arena->currentFrame, &entry->link);
}

void ResourceArenaNextFrame() {
    ResourceArenaBlock* arena = ResourceArenaGetBlock();
    if (!arena) {
        return;
    }
    ResourceLink* current = arena->currentFrame;
    ResourceLink* older = arena->older;
    if (!ListEmpty(older)) {
        // Splice the older entries after the current frame's entries.
        ResourceLink* first = older->next;
        // Joins whole lists in constant time and keeps the order of use: current A, B and older C,
        // D become A, B, C, D.
        ResourceLink* last = older->prev;
        first->prev = current->prev;
        current->prev->next = first;
        last->next = current;
        current->prev = last;
        // The old sentinel still points at the moved entries and must be emptied, as it becomes
        // the new current-frame list below.
        ListInit(older);
    }
    arena->older = current;
    arena->currentFrame = older;
    arena->evictedThisFrame = 0;
}

void ResourceArenaEmpty() {
    ResourceArenaBlock* arena = ResourceArenaGetBlock();
    if (!arena) {
        return;
    }
    ReleaseList(arena, arena->currentFrame);
    ReleaseList(arena, arena->older);
    arena->bytesInUse = 0;
}

void* ResourceArenaModuleOpen(void* instance, std::int32_t offset, std::int32_t /*size*/) {
    auto* arena = static_cast<ResourceArenaBlock*>(PluginData(instance, offset));
    arena->arenaSize = static_cast<EngineInstance*>(instance)->resourceArenaSize;
    arena->bytesInUse = 0;
    arena->evictedThisFrame = 0;
    arena->heap = nullptr;
    // The lists are set up even for an arena of 0 bytes, so emptying it works; allocation then
    // fails on the null heap.
    ListInit(&arena->lists[0]);
    ListInit(&arena->lists[1]);
    arena->currentFrame = &arena->lists[0];
    arena->older = &arena->lists[1];
    if (arena->arenaSize != 0) {
        void* memory = EngineMalloc(arena->arenaSize, kHintArenaHeap);
        if (!memory) {
            EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, arena->arenaSize);
            return nullptr;
        }
        arena->heap = HeapSetUp(memory, arena->arenaSize);
        if (!arena->heap) {
            EngineRaiseError(kEngineCorePluginId, kCoreErrArenaFull, arena->arenaSize);
            EngineFree(memory);
            return nullptr;
        }
    }
    ++g_arenaOpenCount;
    return instance;
}

void* ResourceArenaModuleClose(void* instance, std::int32_t offset, std::int32_t /*size*/) {
    // Has to come first, while the module still counts as open and the heap exists, so that owners
    // get their callbacks and cleared slots.
    ResourceArenaEmpty();
    auto* arena = static_cast<ResourceArenaBlock*>(PluginData(instance, offset));
    // The heap record lies at the very start of the arena memory, so this pointer is the one
    // EngineMalloc returned.
    EngineFree(arena->heap);
    arena->heap = nullptr;
    --g_arenaOpenCount;
    return instance;
}

}  // namespace varnok::engine
