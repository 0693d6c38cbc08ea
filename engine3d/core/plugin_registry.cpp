/*
 * Lays out plug-in data behind the fixed part of engine objects and runs the plug-ins' callbacks
 * on it. PluginLayerOpen must come first, since it creates the free list that supplies the
 * entries; registration then appends an entry to the registry's chain and grows the registry's
 * size, and later calls walk that chain for each object. Closing the layer has to find every
 * registry that was changed. It does so by walking the entry list or, when that list cannot be
 * walked, through a separate array of registries.
 */
#include "engine3d/core/plugin_registry.h"

#include <cstdint>
#include <cstring>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"

namespace varnok::engine {

namespace {

constexpr std::uint32_t kEntriesPerBlock = 64;

EngineFreeList g_entryListSpace{};
// Null while the layer is closed, which PluginRegistryAdd and PluginLayerClose both test.
EngineFreeList* g_entryList = nullptr;
// Every registry that received a plug-in, kept only when free lists allocate
// each entry directly (the entry free list cannot be walked then).
EnginePluginRegistry** g_registries = nullptr;
std::int32_t g_registryCount = 0;

// Registration and close both branch on this, so the installed allocator must not change between
// them; otherwise close would look for the registries in the wrong place.
bool BlockFreeLists() {
    return GetEngineInstance()->freeListFunctions.entryAlloc == &FreeListEntryAlloc;
}

// With 8-byte pointers 13 becomes 16, while 0 and 16 stay as they are. The 64-bit type lets sizes
// near INT32_MAX round up without overflow.
std::int64_t RoundUpToPluginAlignment(std::int64_t value) {
    return (value + kPluginDataAlignment - 1) / kPluginDataAlignment * kPluginDataAlignment;
}

// Unlinks the entries without freeing them, so the caller must have dealt with them or be about
// to.
void ResetRegistry(EnginePluginRegistry* registry) {
    registry->size = registry->baseSize;
    registry->firstEntry = nullptr;
    registry->lastEntry = nullptr;
}

// Remembers the registry for the close of the layer; false when out of memory.
bool RememberRegistry(EnginePluginRegistry* registry) {
    // A registry takes many plug-ins but is listed once.
    for (std::int32_t i = 0; i < g_registryCount; ++i) {
        if (g_registries[i] == registry) {
            return true;
        }
    }
    // The new array is filled before the old one is freed, so a failed allocation leaves the
    // existing list intact.
    auto* grown = static_cast<EnginePluginRegistry**>(EngineMalloc(
        sizeof(EnginePluginRegistry*) * static_cast<std::size_t>(g_registryCount + 1), kHintEngine));
    if (!grown) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, sizeof(EnginePluginRegistry*));
        return false;
    }
    if (g_registryCount > 0) {
        std::memcpy(grown, g_registries,
                    sizeof(EnginePluginRegistry*) * static_cast<std::size_t>(g_registryCount));
    }
    EngineFree(g_registries);
    g_registries = grown;
    g_registries[g_registryCount++] = registry;
    return true;
}

EnginePluginEntry* FindEntry(const EnginePluginRegistry* registry, std::int32_t pluginId) {
    for (EnginePluginEntry* entry = registry->firstEntry; entry; entry = entry->next) {
        if (entry->pluginId == pluginId) {
            return entry;
        }
    }
    return nullptr;
}

// Entries themselves go with the entry free list, destroyed right after.
void ResetRegistryOfEntry(void* item, void* /*data*/) {
    // Runs once per entry, but several entries share a registry. The first one clears firstEntry
    // and the rest then skip the reset. The entries are still allocated at this point, so reading
    // their registry pointer is valid.
    auto* entry = static_cast<EnginePluginEntry*>(item);
    if (entry->registry && entry->registry->firstEntry) {
        ResetRegistry(entry->registry);
    }
}

}  // namespace

// The constructor's result is tested for null, so returning the object reports success.
void* PluginPassThroughConstruct(void* object, std::int32_t /*offset*/, std::int32_t /*size*/) {
    return object;
}
void* PluginPassThroughDestruct(void* object, std::int32_t /*offset*/, std::int32_t /*size*/) {
    return object;
}
void* PluginPassThroughCopy(void* destination, const void* /*source*/, std::int32_t /*offset*/,
                            std::int32_t /*size*/) {
    return destination;
}

std::int32_t PluginLayerOpen() {
    g_registries = nullptr;
    g_registryCount = 0;
    g_entryList = FreeListCreatePreallocated(sizeof(EnginePluginEntry), kEntriesPerBlock,
                                             alignof(EnginePluginEntry), 1, &g_entryListSpace, kHintEngine);
    return g_entryList ? 1 : 0;
}

// Closing a layer that is not open succeeds and does nothing.
std::int32_t PluginLayerClose() {
    if (!g_entryList) {
        return 1;
    }
    if (BlockFreeLists()) {
        FreeListForEachUsed(g_entryList, ResetRegistryOfEntry, nullptr);
    } else {
        for (std::int32_t i = 0; i < g_registryCount; ++i) {
            EnginePluginEntry* entry = g_registries[i]->firstEntry;
            while (entry) {
                // The link is read before the entry goes back to the free list.
                EnginePluginEntry* next = entry->next;
                FreeListFree(g_entryList, entry);
                entry = next;
            }
            // Must follow the loop above, because it clears the chain head the loop starts from.
            ResetRegistry(g_registries[i]);
        }
        EngineFree(g_registries);
        g_registries = nullptr;
        g_registryCount = 0;
    }
    FreeListDestroy(g_entryList);
    g_entryList = nullptr;
    return 1;
}

// The registry's size and chain change only after all checks and the entry allocation have
// succeeded, so a refused call leaves the layout as it was.
std::int32_t PluginRegistryAdd(EnginePluginRegistry* registry, std::int32_t dataSize, std::int32_t pluginId,
                               PluginConstructor constructor, PluginDestructor destructor, PluginCopy copy) {
    if (!g_entryList) {
        return -1;
    }
    // Objects made while an engine is open were sized without the new block, so the layout may not
    // grow then.
    if (EngineGetOpenCount() > 0) {
        EngineRaiseError(kEngineCorePluginId, kErrPluginRegistration);
        return -1;
    }
    if (!registry || dataSize < 0) {
        EngineRaiseError(kEngineCorePluginId, kErrInvalidArgument);
        return -1;
    }
    // Done before an entry is linked, so that close can find every changed registry. If a later
    // step fails, the registry stays listed, and close simply resets it.
    if (!BlockFreeLists() && !RememberRegistry(registry)) {
        return -1;
    }
    // The first registration wins: the new size and callbacks are ignored.
    if (const EnginePluginEntry* existing = FindEntry(registry, pluginId)) {
        EngineRaiseError(kEngineCorePluginId, kErrPluginRegistration);
        return existing->offset;
    }
    // With 8-byte alignment, a registry size of 100 and 10 bytes of data give offset 104 and new
    // size 120. Zero bytes of data also give offset 104, and the next plug-in then gets the same
    // offset.
    const std::int64_t offset = RoundUpToPluginAlignment(registry->size);
    const std::int64_t newSize = offset + RoundUpToPluginAlignment(dataSize);
    // No error is recorded here. The check also makes the later casts to 32 bits valid, since
    // offset never exceeds newSize.
    if (newSize > INT32_MAX || (registry->maximumSize != 0 && registry->maximumSize < newSize)) {
        return -1;
    }
    auto* entry = static_cast<EnginePluginEntry*>(FreeListAlloc(g_entryList, kHintEngine));
    if (!entry) {
        return -1;
    }
    entry->offset = static_cast<std::int32_t>(offset);
    // The callbacks get the size as requested, not the rounded size of the block.
    entry->dataSize = dataSize;
    entry->pluginId = pluginId;
    entry->streamRead = nullptr;
    entry->streamWrite = nullptr;
    entry->streamSize = nullptr;
    entry->always = nullptr;
    entry->rights = nullptr;
    // Filling in defaults lets the construct, destruct and copy loops call these pointers without
    // a null test.
    entry->constructor = constructor ? constructor : PluginPassThroughConstruct;
    entry->destructor = destructor ? destructor : PluginPassThroughDestruct;
    entry->copy = copy ? copy : PluginPassThroughCopy;
    entry->reserved = 0;
    entry->next = nullptr;
    entry->prev = registry->lastEntry;
    entry->registry = registry;
    if (registry->lastEntry) {
        registry->lastEntry->next = entry;
    } else {
        registry->firstEntry = entry;
    }
    registry->lastEntry = entry;
    registry->size = static_cast<std::int32_t>(newSize);
    return entry->offset;
}

std::int32_t PluginRegistryAddStream(EnginePluginRegistry* registry, std::int32_t pluginId,
                                     PluginStreamRead read, PluginStreamWrite write, PluginStreamSize size) {
    // A null registry or an unknown id gives -1 without recording an error. All three callbacks
    // are overwritten, so passing null removes one set earlier.
    EnginePluginEntry* entry = registry ? FindEntry(registry, pluginId) : nullptr;
    if (!entry) {
        return -1;
    }
    entry->streamRead = read;
    entry->streamWrite = write;
    entry->streamSize = size;
    return entry->offset;
}

std::int32_t PluginRegistryAddCallbacks(EnginePluginRegistry* registry, std::int32_t pluginId,
                                        PluginAlways always, PluginRights rights) {
    EnginePluginEntry* entry = registry ? FindEntry(registry, pluginId) : nullptr;
    if (!entry) {
        return -1;
    }
    entry->always = always;
    entry->rights = rights;
    return entry->offset;
}

EnginePluginRegistry* PluginRegistryConstructExtensions(EnginePluginRegistry* registry, void* object) {
    for (EnginePluginEntry* entry = registry->firstEntry; entry; entry = entry->next) {
        // A constructor that fails must undo its own work: the rollback starts at the entry before
        // it and never calls its destructor.
        if (!entry->constructor(object, entry->offset, entry->dataSize)) {
            for (EnginePluginEntry* done = entry->prev; done; done = done->prev) {
                done->destructor(object, done->offset, done->dataSize);
            }
            return nullptr;
        }
    }
    return registry;
}

EnginePluginRegistry* PluginRegistryDestructExtensions(EnginePluginRegistry* registry, void* object) {
    // Reverse order lets a plug-in still use the data of those registered before it while it is
    // torn down.
    for (EnginePluginEntry* entry = registry->lastEntry; entry; entry = entry->prev) {
        entry->destructor(object, entry->offset, entry->dataSize);
    }
    return registry;
}

EnginePluginRegistry* PluginRegistryCopyExtensions(EnginePluginRegistry* registry, void* destination,
                                                   const void* source) {
    for (EnginePluginEntry* entry = registry->firstEntry; entry; entry = entry->next) {
        // The result is ignored, so a copy callback cannot stop the ones after it.
        entry->copy(destination, source, entry->offset, entry->dataSize);
    }
    return registry;
}

EnginePluginRegistry* PluginRegistryApplyRenderRight(EnginePluginRegistry* registry, std::int32_t pluginId,
                                                     void* object, std::uint32_t extraData) {
    const EnginePluginEntry* entry = FindEntry(registry, pluginId);
    // An unknown id and a plug-in without a rights callback look the same to the caller as a
    // refusal.
    if (!entry || !entry->rights) {
        return nullptr;
    }
    return entry->rights(object, entry->offset, entry->dataSize, extraData) ? registry : nullptr;
}

}  // namespace varnok::engine
