// Reading and writing plug-in data as the sub-chunks of an object's extension
// chunk: a chunk of type 3 whose data is one chunk per plug-in, typed by the
// plug-in id.
#include <cstdint>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/plugin_registry.h"
#include "engine3d/core/stream.h"

namespace varnok::engine {

namespace {

// Searches the list from its first entry, so if two entries share an id the earlier one is used.
// Null means no plug-in with that id is registered, which the reader treats as data to step over
// and not as an error.
EnginePluginEntry* FindEntry(const EnginePluginRegistry* registry, std::uint32_t pluginId) {
    for (EnginePluginEntry* entry = registry->firstEntry; entry; entry = entry->next) {
        if (static_cast<std::uint32_t>(entry->pluginId) == pluginId) {
            return entry;
        }
    }
    return nullptr;
}

// An entry takes part in writing only when it has both routines. The size pass and the write pass
// both ask here, so a plug-in with a size routine but no writer is left out of the total as well
// as out of the data.
bool Writes(const EnginePluginEntry* entry) {
    return entry->streamSize && entry->streamWrite;
}

// Finds the extension chunk; false (error recorded) when there is none or its
// version is not readable.
bool FindExtensionChunk(EngineStream* stream, std::uint32_t* length) {
    std::uint32_t version = 0;
    if (!StreamFindChunk(stream, kChunkExtension, length, &version)) {
        return false;
    }
    if (!IsReadableLibraryVersion(version)) {
        EngineRaiseError(kEngineCorePluginId, kErrUnsupportedVersion);
        return false;
    }
    return true;
}

// The next sub-chunk's header; false when it cannot be read or claims more
// bytes than the extension chunk has left.
bool ReadSubChunkHeader(EngineStream* stream, std::uint32_t remaining, std::uint32_t* id,
                        std::uint32_t* length) {
    // Tested before anything is read, so a remainder too short for a header is an error and no
    // bytes beyond the extension chunk are taken for one. It also keeps the subtraction in the
    // length test below from wrapping around.
    if (remaining < kChunkHeaderBytes) {
        EngineRaiseError(kEngineCorePluginId, kErrRead);
        return false;
    }
    if (!StreamReadChunkHeader(stream, id, length, nullptr, nullptr)) {
        return false;
    }
    // A length of exactly what is left after the header is allowed and brings the caller's count
    // to 0. Anything larger would make the caller's unsigned count wrap. The INT32_MAX limit is
    // needed because streamRead takes the length as a signed 32-bit value.
    if (*length > remaining - kChunkHeaderBytes || *length > static_cast<std::uint32_t>(INT32_MAX)) {
        EngineRaiseError(kEngineCorePluginId, kErrRead);
        return false;
    }
    return true;
}

}  // namespace

// Works in two passes: the sub-chunks in stream order, then the registry's entries in list order.
// Null is returned at the first failure, and what earlier plug-ins have already put into the
// object is not undone, so the caller has to discard the object.
EnginePluginRegistry* PluginRegistryReadExtensions(EnginePluginRegistry* registry, EngineStream* stream,
                                                   void* object) {
    std::uint32_t remaining = 0;
    if (!FindExtensionChunk(stream, &remaining)) {
        return nullptr;
    }
    while (remaining != 0) {
        std::uint32_t id = 0;
        std::uint32_t length = 0;
        if (!ReadSubChunkHeader(stream, remaining, &id, &length)) {
            return nullptr;
        }
        const EnginePluginEntry* entry = FindEntry(registry, id);
        // Data of an unknown plug-in, or of one without a read routine, is passed over by its
        // length, so it does not stop the object from loading.
        if (entry && entry->streamRead) {
            if (!entry->streamRead(stream, static_cast<std::int32_t>(length), object, entry->offset,
                                   entry->dataSize)) {
                return nullptr;
            }
        } else if (!StreamSkip(stream, length)) {
            return nullptr;
        }
        // The declared length is subtracted, not what the plug-in consumed. A streamRead routine
        // must therefore leave the stream exactly at the end of its data, or the next header is
        // read from the wrong place.
        remaining -= length + kChunkHeaderBytes;
    }
    // Runs once all sub-chunks are in, and also for plug-ins that had no data in the stream or
    // when the extension chunk was empty.
    for (const EnginePluginEntry* entry = registry->firstEntry; entry; entry = entry->next) {
        if (entry->always && !entry->always(object, entry->offset, entry->dataSize)) {
            return nullptr;
        }
    }
    return registry;
}

// Makes the same walk as the read but calls no plug-in. The headers are still checked, so a
// malformed sub-chunk fails here too. The registry serves only as the success value.
EnginePluginRegistry* PluginRegistrySkipExtensions(EnginePluginRegistry* registry, EngineStream* stream) {
    std::uint32_t remaining = 0;
    if (!FindExtensionChunk(stream, &remaining)) {
        return nullptr;
    }
    while (remaining != 0) {
        std::uint32_t id = 0;
        std::uint32_t length = 0;
        if (!ReadSubChunkHeader(stream, remaining, &id, &length) || !StreamSkip(stream, length)) {
            return nullptr;
        }
        remaining -= length + kChunkHeaderBytes;
    }
    return registry;
}

// Sums the data and header of each sub-chunk, without the extension chunk's own header. Plug-in
// sizes of 8, 0 and 20 give 28 plus two headers, since a size of 0 or less gets no sub-chunk.
std::int32_t PluginRegistryGetExtensionsSize(const EnginePluginRegistry* registry, const void* object) {
    std::int32_t total = 0;
    for (const EnginePluginEntry* entry = registry->firstEntry; entry; entry = entry->next) {
        if (Writes(entry)) {
            const std::int32_t size = entry->streamSize(object, entry->offset, entry->dataSize);
            if (size > 0) {
                total += size + static_cast<std::int32_t>(kChunkHeaderBytes);
            }
        }
    }
    return total;
}

// The extension chunk is written even when its total is 0, because the read and skip functions
// fail when they find none.
EnginePluginRegistry* PluginRegistryWriteExtensions(EnginePluginRegistry* registry, EngineStream* stream,
                                                    const void* object) {
    const auto total = static_cast<std::uint32_t>(PluginRegistryGetExtensionsSize(registry, object));
    if (!StreamWriteChunkHeader(stream, kChunkExtension, total, kLibraryVersion, kLibraryBuild)) {
        return nullptr;
    }
    for (const EnginePluginEntry* entry = registry->firstEntry; entry; entry = entry->next) {
        if (!Writes(entry)) {
            continue;
        }
        // Asked a second time, after the total has gone out in the chunk header. The routine must
        // give the same answer both times, or the sub-chunks no longer add up to the written
        // length.
        const std::int32_t size = entry->streamSize(object, entry->offset, entry->dataSize);
        if (size <= 0) {
            continue;
        }
        // The size is already in the header when streamWrite runs, so the routine has to write
        // exactly that many bytes.
        if (!StreamWriteChunkHeader(stream, static_cast<std::uint32_t>(entry->pluginId),
                                    static_cast<std::uint32_t>(size), kLibraryVersion, kLibraryBuild) ||
            !entry->streamWrite(stream, size, object, entry->offset, entry->dataSize)) {
            return nullptr;
        }
    }
    return registry;
}

}  // namespace varnok::engine
