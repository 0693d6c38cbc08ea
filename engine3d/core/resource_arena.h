#pragma once
// The resource arena: one fixed block of memory (its size given to
// `EngineInit`) for instanced rendering data, recycled least recently used
// first.
//
// An entry belongs to an owner, which keeps a pointer to it in a reference
// slot. When the arena needs room it evicts the least recently used entry:
// it calls the entry's destroy callback and clears the owner's slot, so the
// owner learns that its data is gone. Renderers call `ResourceArenaUseEntry`
// for every entry they draw with, and the raster "show" calls
// `ResourceArenaNextFrame` once per presented frame.
//
// The arena is the engine module 0x40B; it works between `EngineStart` and
// `EngineStop`.

#include <cstdint>

namespace varnok::engine {

struct ResourceLink {
    ResourceLink* next;
    ResourceLink* prev;
};

struct EngineResourceEntry;
// Called with the entry before it is released (evicted, freed or emptied).
using ResourceDestroyCallback = void (*)(EngineResourceEntry* entry);

struct EngineResourceEntry {
    ResourceLink link;   // list links; null when not in the arena
    std::uint32_t size;  // the caller's data size
    void* owner;
    EngineResourceEntry** slot;  // the owner's pointer to this entry, cleared when it goes
    ResourceDestroyCallback destroy;
};

// The caller's data follows the entry header.
inline void* ResourceEntryData(EngineResourceEntry* entry) {
    return reinterpret_cast<unsigned char*>(entry) + sizeof(EngineResourceEntry);
}

// An entry of `size` data bytes at the front of the current-frame list,
// stored into `*slot` too (slot may be null). When the arena is full the least
// recently used entries are evicted until it fits. Null (and `*slot` = null,
// error 12) when nothing is left to evict or there is no arena.
EngineResourceEntry* ResourceArenaAlloc(void* owner, EngineResourceEntry** slot, std::uint32_t size,
                                        ResourceDestroyCallback destroy);
// Destroy callback, slot cleared, memory released. Returns 1. An entry not in
// the arena (link.next null) is released with the memory functions.
std::int32_t ResourceArenaFreeEntry(EngineResourceEntry* entry);
// Moves the entry to the front of the current-frame list.
void ResourceArenaUseEntry(EngineResourceEntry* entry);
// Ends a frame: the current frame's entries become the most recent of the older list.
void ResourceArenaNextFrame();
// Releases every entry.
void ResourceArenaEmpty();

// The module (id 0x40B) and its data block in the engine instance.
inline constexpr std::int32_t kResourceArenaModuleId = 0x40B;
struct ArenaHeap;
struct ResourceArenaBlock {
    std::uint32_t arenaSize;
    std::uint32_t bytesInUse;        // data bytes of the live entries
    std::uint32_t evictedThisFrame;  // data bytes evicted from the current-frame list
    ArenaHeap* heap;                 // null with an arena of 0 bytes
    ResourceLink lists[2];           // sentinels of the two entry lists
    ResourceLink* currentFrame;      // one of `lists`
    ResourceLink* older;             // the other one
};
void* ResourceArenaModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* ResourceArenaModuleClose(void* instance, std::int32_t offset, std::int32_t size);
extern std::int32_t g_resourceArenaModuleOffset;
// The arena's block while the engine is started, else null.
ResourceArenaBlock* ResourceArenaGetBlock();

}  // namespace varnok::engine
