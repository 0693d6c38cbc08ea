#pragma once
// Free lists: fixed-size entries handed out from blocks of many entries.
//
// Every engine object kind allocates its objects from one free list so that
// creating an object costs no heap call. A block holds a {next, prev} header,
// a usage bitmap (bit 0x80 >> (k % 8) of byte k / 8 marks entry k, most
// significant bit first) and then the entries, aligned. Entries never move.
//
// Allocate and free entries with `FreeListAlloc` / `FreeListFree`: they go
// through the engine instance's free-list functions, which are either the
// block allocator below or, when `EngineInit` got flags bit 0, plain calls
// of the memory functions.

#include <cstdint>

namespace varnok::engine {

struct FreeListLink {
    FreeListLink* next;
    FreeListLink* prev;
};

struct EngineFreeList {
    std::uint32_t entrySize;  // requested size rounded up to the alignment
    std::uint32_t entriesPerBlock;
    std::uint32_t bitmapBytes;  // (entriesPerBlock + 7) / 8
    std::uint32_t alignment;
    FreeListLink blocks;      // circular list of blocks (sentinel)
    std::uint32_t flags;      // kFreeListCallerSpace | kFreeListReleaseEmpty
    FreeListLink globalLink;  // link in the engine's list of all free lists
};

inline constexpr std::uint32_t kFreeListCallerSpace = 1;   // the record is the caller's, never freed
inline constexpr std::uint32_t kFreeListReleaseEmpty = 2;  // a block is released once it is empty

// Alignment 0 takes this one: the alignment of a pointer, so entries holding
// pointers are always aligned.
inline constexpr std::uint32_t kFreeListDefaultAlignment = alignof(void*);

// The engine instance's two free-list slots.
struct EngineFreeListFunctions {
    void* (*entryAlloc)(EngineFreeList* list, std::uint32_t hint);
    void (*entryFree)(EngineFreeList* list, void* entry);
};

// Creates a free list of `entrySize`-byte entries, `entriesPerBlock` per block,
// with `blocksToPreallocate` blocks made now (only while the preallocation
// switch is on). `recordSpace` (or null) is caller storage for the record,
// which then outlives the list. Null on failure (nothing is left allocated).
EngineFreeList* FreeListCreatePreallocated(std::uint32_t entrySize, std::uint32_t entriesPerBlock,
                                           std::uint32_t alignment, std::uint32_t blocksToPreallocate,
                                           EngineFreeList* recordSpace, std::uint32_t hint);
// The same with one block preallocated and an engine-allocated record.
EngineFreeList* FreeListCreate(std::uint32_t entrySize, std::uint32_t entriesPerBlock,
                               std::uint32_t alignment, std::uint32_t hint);
// Frees every block (live entries included) and the record. Returns 1.
std::int32_t FreeListDestroy(EngineFreeList* list);

// One entry (uninitialised) or null; and its release. Through the instance.
void* FreeListAlloc(EngineFreeList* list, std::uint32_t hint);
void FreeListFree(EngineFreeList* list, void* entry);

// The block allocator behind the instance slots when block free lists are on.
void* FreeListEntryAlloc(EngineFreeList* list, std::uint32_t hint);
// Ignores an address that lies in no block of the list.
void FreeListEntryFree(EngineFreeList* list, void* entry);

// Releases the list's empty blocks. Returns released blocks x entry size.
std::int32_t FreeListPurge(EngineFreeList* list);
// Purges every registered free list; returns the sum of the positive results.
std::int32_t FreeListPurgeAll();

// Calls callback(entry, data) for every entry in use, block by block in list
// order; the callback may free the entry it is given. Returns the list, or
// null when a large bitmap's temporary copy cannot be allocated.
using FreeListCallback = void (*)(void* entry, void* data);
EngineFreeList* FreeListForEachUsed(EngineFreeList* list, FreeListCallback callback, void* data);

// The preallocation switch (set by `EngineInit`).
void FreeListSetPreallocation(bool on);

// Used by the memory layer: empties the list of free lists and makes the free
// list of free-list records; destroys all of them.
std::int32_t FreeListLayerOpen();
void FreeListLayerClose();

}  // namespace varnok::engine
