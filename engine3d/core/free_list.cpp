/*
 * Manages blocks of equal-sized entries and the records that describe them. Creation fills in a
 * record, may add blocks and then links the record into a global ring, which the purge and
 * shutdown passes walk. Allocation scans the block bitmaps for a clear bit and adds a block when
 * there is none; freeing finds the block by address, clears the bit and may return the block to
 * the heap. Records themselves normally come from another free list, so FreeListLayerOpen sets
 * that one up first and FreeListLayerClose tears it down last. Nothing here takes a lock around
 * the shared state.
 */
#include "engine3d/core/free_list.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"

namespace varnok::engine {

namespace {

// Every free list the engine knows of (the records' globalLink).
FreeListLink g_allLists{&g_allLists, &g_allLists};
// The free list the records of other free lists come from.
EngineFreeList g_recordListSpace{};
// Null until FreeListLayerOpen has finished and again at the end of the close; while it is null,
// new records come straight from EngineMalloc.
EngineFreeList* g_recordList = nullptr;
bool g_preallocate = true;

constexpr std::uint32_t kRecordsPerBlock = 16;

// A link pointing at itself means an empty ring for a head and "not in a list" for a member.
void LinkInit(FreeListLink* link) {
    link->next = link->prev = link;
}

void LinkInsertFront(FreeListLink* head, FreeListLink* link) {
    link->next = head->next;
    link->prev = head;
    head->next->prev = link;
    head->next = link;
}

void LinkRemove(FreeListLink* link) {
    link->prev->next = link->next;
    link->next->prev = link->prev;
    // Leaves the link self-linked, so removing it a second time changes nothing.
    // FreeListLayerClose relies on this for the record list, which was already unlinked at open.
    LinkInit(link);
}

EngineFreeList* ListOfGlobalLink(FreeListLink* link) {
    return reinterpret_cast<EngineFreeList*>(reinterpret_cast<unsigned char*>(link) -
                                             offsetof(EngineFreeList, globalLink));
}

// Division rather than masking, so the alignment need not be a power of two, only nonzero. With
// alignment 8, 13 becomes 20 / 8 * 8 = 16.
std::size_t RoundUp(std::size_t value, std::size_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// The extra alignment - 1 bytes cover the worst padding between bitmap and entries, since the heap
// address is not known yet. With a 16-byte link, 20 entries of 24 bytes and alignment 8 this is 16
// + 3 + 7 + 480 = 506.
std::size_t BlockBytes(const EngineFreeList* list) {
    return sizeof(FreeListLink) + list->bitmapBytes + (list->alignment - 1) +
           static_cast<std::size_t>(list->entriesPerBlock) * list->entrySize;
}

unsigned char* BlockBitmap(FreeListLink* block) {
    return reinterpret_cast<unsigned char*>(block) + sizeof(FreeListLink);
}

// Rounds the absolute address, not an offset, so the padding can differ from block to block.
// Continuing the 506-byte example, a block at 0x1000 has its bitmap at 0x1010 to 0x1012 and its
// entries from 0x1018.
unsigned char* BlockEntries(const EngineFreeList* list, FreeListLink* block) {
    const auto bitmapEnd = reinterpret_cast<std::uintptr_t>(BlockBitmap(block)) + list->bitmapBytes;
    return reinterpret_cast<unsigned char*>(RoundUp(bitmapEnd, list->alignment));
}

void* EntryAt(const EngineFreeList* list, FreeListLink* block, std::uint32_t index) {
    return BlockEntries(list, block) + static_cast<std::size_t>(index) * list->entrySize;
}

// A new block with an empty bitmap at the front of the list, or null.
FreeListLink* AddBlock(EngineFreeList* list, std::uint32_t hint) {
    auto* block = static_cast<FreeListLink*>(EngineMalloc(BlockBytes(list), hint));
    if (!block) {
        return nullptr;
    }
    // Only the bitmap is cleared; the entries keep whatever the heap returned.
    std::memset(BlockBitmap(block), 0, list->bitmapBytes);
    LinkInsertFront(&list->blocks, block);
    return block;
}

void FreeBlocks(EngineFreeList* list) {
    FreeListLink* block = list->blocks.next;
    while (block != &list->blocks) {
        // Read before the free, because the link lives inside the block being released.
        FreeListLink* next = block->next;
        EngineFree(block);
        block = next;
    }
    LinkInit(&list->blocks);
}

void ReleaseRecord(EngineFreeList* list) {
    if (list->flags & kFreeListCallerSpace) {
        return;
    }
    // A record goes back through the record list while that exists. The second test keeps the
    // record list from being asked to free its own record.
    if (g_recordList && g_recordList != list) {
        FreeListFree(g_recordList, list);
    } else {
        EngineFree(list);
    }
}

// The first free entry of a block (never past its entries), or -1.
std::int64_t FirstFreeEntry(const EngineFreeList* list, FreeListLink* block) {
    const unsigned char* bitmap = BlockBitmap(block);
    for (std::uint32_t byte = 0; byte < list->bitmapBytes; ++byte) {
        if (bitmap[byte] == 0xFF) {
            continue;
        }
        for (std::uint32_t bit = 0; bit < 8; ++bit) {
            const std::uint32_t index = byte * 8 + bit;
            // The last bitmap byte can have spare bits that are never set. With 20 entries there
            // are 3 bytes, and index 20 stops the search here instead of being taken for a free
            // entry.
            if (index >= list->entriesPerBlock) {
                return -1;
            }
            if ((bitmap[byte] & (0x80u >> bit)) == 0) {
                return index;
            }
        }
    }
    return -1;
}

void MarkUsed(FreeListLink* block, std::uint32_t index) {
    // Entry 10 is byte 1 with mask 0x80 >> 2 = 0x20.
    BlockBitmap(block)[index / 8] |= static_cast<unsigned char>(0x80u >> (index % 8));
}

bool BlockEmpty(const EngineFreeList* list, FreeListLink* block) {
    const unsigned char* bitmap = BlockBitmap(block);
    for (std::uint32_t byte = 0; byte < list->bitmapBytes; ++byte) {
        if (bitmap[byte] != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

EngineFreeList* FreeListCreatePreallocated(std::uint32_t entrySize, std::uint32_t entriesPerBlock,
                                           std::uint32_t alignment, std::uint32_t blocksToPreallocate,
                                           EngineFreeList* recordSpace, std::uint32_t hint) {
    if (entrySize == 0 || entriesPerBlock == 0) {
        EngineRaiseError(kEngineCorePluginId, kErrInvalidArgument);
        return nullptr;
    }
    if (alignment == 0) {
        alignment = kFreeListDefaultAlignment;
    }
    EngineFreeList* list = recordSpace;
    std::uint32_t flags = kFreeListCallerSpace | kFreeListReleaseEmpty;
    if (!list) {
        flags = kFreeListReleaseEmpty;
        // Goes through the instance's free-list functions once the record list exists, so the
        // engine instance must be there by then. Only bits 16 to 23 of the hint are passed on in
        // that case.
        list = static_cast<EngineFreeList*>(g_recordList ? FreeListAlloc(g_recordList, hint & 0xFF0000u)
                                                         : EngineMalloc(sizeof(EngineFreeList), hint));
        if (!list) {
            EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, sizeof(EngineFreeList));
            return nullptr;
        }
    }
    // Rounding the size keeps every entry aligned, not just the first of a block.
    list->entrySize = static_cast<std::uint32_t>(RoundUp(entrySize, alignment));
    list->entriesPerBlock = entriesPerBlock;
    list->bitmapBytes = (entriesPerBlock + 7) / 8;
    list->alignment = alignment;
    list->flags = flags;
    LinkInit(&list->blocks);
    LinkInit(&list->globalLink);

    if (g_preallocate) {
        for (std::uint32_t i = 0; i < blocksToPreallocate; ++i) {
            if (!AddBlock(list, hint)) {
                EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, BlockBytes(list));
                // The record is not in the global ring yet, so undoing the creation needs no
                // unlinking. ReleaseRecord must come last because FreeBlocks still reads the
                // record.
                FreeBlocks(list);
                ReleaseRecord(list);
                return nullptr;
            }
        }
    }
    LinkInsertFront(&g_allLists, &list->globalLink);
    return list;
}

EngineFreeList* FreeListCreate(std::uint32_t entrySize, std::uint32_t entriesPerBlock,
                               std::uint32_t alignment, std::uint32_t hint) {
    return FreeListCreatePreallocated(entrySize, entriesPerBlock, alignment, 1, nullptr, hint);
}

std::int32_t FreeListDestroy(EngineFreeList* list) {
    if (!list) {
        return 1;
    }
    // Unlinked while the record is still valid; afterwards neither FreeListPurgeAll nor
    // FreeListLayerClose can reach it.
    LinkRemove(&list->globalLink);
    FreeBlocks(list);
    ReleaseRecord(list);
    return 1;
}

void* FreeListAlloc(EngineFreeList* list, std::uint32_t hint) {
    const auto& f = GetEngineInstance()->freeListFunctions;
    // An unset slot or a null list gives null, the same result as a failed allocation, so callers
    // have one case to check.
    return (f.entryAlloc && list) ? f.entryAlloc(list, hint) : nullptr;
}

void FreeListFree(EngineFreeList* list, void* entry) {
    const auto& f = GetEngineInstance()->freeListFunctions;
    if (f.entryFree && list && entry) {
        f.entryFree(list, entry);
    }
}

// First fit, starting at the front block. The cost grows with the number of full blocks ahead of
// the first free entry.
void* FreeListEntryAlloc(EngineFreeList* list, std::uint32_t hint) {
    for (FreeListLink* block = list->blocks.next; block != &list->blocks; block = block->next) {
        const std::int64_t index = FirstFreeEntry(list, block);
        if (index >= 0) {
            MarkUsed(block, static_cast<std::uint32_t>(index));
            return EntryAt(list, block, static_cast<std::uint32_t>(index));
        }
    }
    FreeListLink* block = AddBlock(list, hint);
    if (!block) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, BlockBytes(list));
        return nullptr;
    }
    // The new bitmap is all clear and creation refuses zero entries per block, so entry 0 exists
    // and is free. The block sits at the front, so the next call looks there first.
    MarkUsed(block, 0);
    return EntryAt(list, block, 0);
}

void FreeListEntryFree(EngineFreeList* list, void* entry) {
    const auto address = reinterpret_cast<std::uintptr_t>(entry);
    const std::size_t areaBytes = static_cast<std::size_t>(list->entriesPerBlock) * list->entrySize;
    for (FreeListLink* block = list->blocks.next; block != &list->blocks; block = block->next) {
        // Recomputed for each block, as the padding depends on the block's address.
        const auto start = reinterpret_cast<std::uintptr_t>(BlockEntries(list, block));
        if (address < start || address >= start + areaBytes) {
            continue;
        }
        if ((address - start) % list->entrySize != 0) {
            return;  // inside an entry, not at its start: not an entry address
        }
        // With 24-byte entries, an address 240 bytes past the start is entry 10, so mask 0x20 is
        // cleared in byte 1.
        const auto index = static_cast<std::uint32_t>((address - start) / list->entrySize);
        BlockBitmap(block)[index / 8] &= static_cast<unsigned char>(~(0x80u >> (index % 8)));
        // A preallocated block that has never been used stays, since this test runs only after a
        // free. Once its last entry is freed the block goes, and the next allocation may need the
        // heap again.
        if ((list->flags & kFreeListReleaseEmpty) && BlockEmpty(list, block)) {
            LinkRemove(block);
            EngineFree(block);
        }
        return;
    }
}

std::int32_t FreeListPurge(EngineFreeList* list) {
    // Detach the chain and walk it once: empty blocks go, the others return to
    // the front of the list one by one (which reverses their order).
    FreeListLink* block = list->blocks.next;
    // Resets only the head. The detached blocks keep their links, and the last one still points at
    // the head, which is what ends the loop below.
    LinkInit(&list->blocks);
    std::int32_t released = 0;
    while (block != &list->blocks) {
        FreeListLink* next = block->next;
        if (BlockEmpty(list, block)) {
            EngineFree(block);
            ++released;
        } else {
            LinkInsertFront(&list->blocks, block);
        }
        block = next;
    }
    // Scaled by the size of one entry, not of a block: 3 released blocks of 24-byte entries give
    // 72, however many entries each held.
    return released * static_cast<std::int32_t>(list->entrySize);
}

std::int32_t FreeListPurgeAll() {
    std::int32_t total = 0;
    // The record list is not in this ring, so its blocks are not purged here. Purging changes
    // block rings only, which keeps this walk valid.
    for (FreeListLink* link = g_allLists.next; link != &g_allLists; link = link->next) {
        const std::int32_t released = FreeListPurge(ListOfGlobalLink(link));
        if (released > 0) {
            total += released;
        }
    }
    return total;
}

EngineFreeList* FreeListForEachUsed(EngineFreeList* list, FreeListCallback callback, void* data) {
    if (list->blocks.next == &list->blocks) {
        return list;
    }
    // The bitmap is copied before the callbacks run, because a callback may
    // free its entry (and so release the block). Small bitmaps use the stack.
    unsigned char local[64];
    unsigned char* copy = local;
    // 64 bytes cover up to 512 entries per block; beyond that the copy needs the heap.
    if (list->bitmapBytes > sizeof(local)) {
        copy = static_cast<unsigned char*>(EngineMalloc(list->bitmapBytes, kHintTemporaryBitmap));
        if (!copy) {
            return nullptr;
        }
    }
    FreeListLink* block = list->blocks.next;
    while (block != &list->blocks) {
        std::memcpy(copy, BlockBitmap(block), list->bitmapBytes);
        // The next block and the entry base are taken before any callback, as the current block
        // may be gone afterwards. This covers freeing the entry passed in, but not a callback that
        // empties the following block.
        FreeListLink* next = block->next;
        unsigned char* entries = BlockEntries(list, block);
        for (std::uint32_t index = 0; index < list->entriesPerBlock; ++index) {
            if (copy[index / 8] & (0x80u >> (index % 8))) {
                callback(entries + static_cast<std::size_t>(index) * list->entrySize, data);
            }
        }
        block = next;
    }
    if (copy != local) {
        EngineFree(copy);
    }
    return list;
}

void FreeListSetPreallocation(bool on) {
    // Read only while a list is being created, so existing lists keep their blocks.
    g_preallocate = on;
}

std::int32_t FreeListLayerOpen() {
    LinkInit(&g_allLists);
    g_recordList = nullptr;
    // Caller storage and zero preallocated blocks mean that this creation makes no heap call and
    // does not need the record list it is building.
    EngineFreeList* records =
        FreeListCreatePreallocated(sizeof(EngineFreeList), kRecordsPerBlock, alignof(EngineFreeList), 0,
                                   &g_recordListSpace, kHintEngine);
    if (!records) {
        return 0;
    }
    // Taken out of the ring so that the loop in FreeListLayerClose cannot destroy it while other
    // lists still have their records in it.
    LinkRemove(&records->globalLink);
    g_recordList = records;
    return 1;
}

void FreeListLayerClose() {
    // Each destroy unlinks the front list, so the loop ends once the ring is empty.
    while (g_allLists.next != &g_allLists) {
        FreeListDestroy(ListOfGlobalLink(g_allLists.next));
    }
    if (g_recordList) {
        EngineFreeList* records = g_recordList;
        g_recordList = nullptr;
        FreeListDestroy(records);
    }
}

}  // namespace varnok::engine
