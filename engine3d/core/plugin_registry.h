#pragma once
// Plug-in registries: extension data carried by every object of a kind.
//
// Each extensible object kind (the engine instance, frames, cameras, rasters,
// textures ...) has one static `EnginePluginRegistry`. A plug-in registers a
// data size and an id and receives an offset; every object of the kind is
// allocated with the registry's full `size`, and the plug-in keeps its data at
// that offset inside each object. The registry runs the plug-ins'
// constructors, destructors and copy callbacks as objects are created,
// destroyed and cloned, and reads and writes their data as sub-chunks of the
// object's extension chunk (type 3) in engine streams.
//
// Object sizes and offsets are bytes of this build: the base size of a
// registry is `sizeof` of the object's fixed part, and each plug-in's block
// starts at an offset aligned for pointers (kPluginDataAlignment).

#include <cstdint>

namespace varnok::engine {

struct EngineStream;

using PluginConstructor = void* (*)(void* object, std::int32_t offset, std::int32_t size);
using PluginDestructor = void* (*)(void* object, std::int32_t offset, std::int32_t size);
using PluginCopy = void* (*)(void* destination, const void* source, std::int32_t offset, std::int32_t size);
using PluginStreamRead = EngineStream* (*)(EngineStream* stream, std::int32_t length, void* object,
                                           std::int32_t offset, std::int32_t size);
using PluginStreamWrite = EngineStream* (*)(EngineStream* stream, std::int32_t length, const void* object,
                                            std::int32_t offset, std::int32_t size);
// Bytes the plug-in writes for this object; 0 or less for none.
using PluginStreamSize = std::int32_t (*)(const void* object, std::int32_t offset, std::int32_t size);
// Runs after an object's extension chunk was read; 0 fails the read.
using PluginAlways = std::int32_t (*)(void* object, std::int32_t offset, std::int32_t size);
// Applies a right-to-render; 0 for failure.
using PluginRights = std::int32_t (*)(void* object, std::int32_t offset, std::int32_t size,
                                      std::uint32_t extraData);

struct EnginePluginEntry;

struct EnginePluginRegistry {
    std::int32_t size;         // full object size: base size plus every plug-in's block
    std::int32_t baseSize;     // size of the object without plug-ins
    std::int32_t maximumSize;  // 0 for no limit
    std::int32_t reserved;
    EnginePluginEntry* firstEntry;
    EnginePluginEntry* lastEntry;
};

// The static initial value of a registry for objects of `objectSize` bytes.
constexpr EnginePluginRegistry MakePluginRegistry(std::int32_t objectSize, std::int32_t maximumSize = 0) {
    return EnginePluginRegistry{objectSize, objectSize, maximumSize, 0, nullptr, nullptr};
}

struct EnginePluginEntry {
    std::int32_t offset;    // where the plug-in's data lies in each object
    std::int32_t dataSize;  // as registered
    std::int32_t pluginId;
    PluginStreamRead streamRead;
    PluginStreamWrite streamWrite;
    PluginStreamSize streamSize;
    PluginAlways always;
    PluginRights rights;
    PluginConstructor constructor;
    PluginDestructor destructor;
    PluginCopy copy;
    std::int32_t reserved;
    EnginePluginEntry* next;  // registration order
    EnginePluginEntry* prev;
    EnginePluginRegistry* registry;
};

// Plug-in blocks start at multiples of this, so data holding pointers is aligned.
inline constexpr std::int32_t kPluginDataAlignment = alignof(void*);

// The default constructor, destructor and copy callbacks: they return their
// first argument (the engine's pass-through).
void* PluginPassThroughConstruct(void* object, std::int32_t offset, std::int32_t size);
void* PluginPassThroughDestruct(void* object, std::int32_t offset, std::int32_t size);
void* PluginPassThroughCopy(void* destination, const void* source, std::int32_t offset, std::int32_t size);

std::int32_t PluginLayerOpen();
// Returns every registry with plug-ins to its base size and frees the entries. Returns 1.
std::int32_t PluginLayerClose();

// Registers a plug-in; returns the offset of its block, or -1. Refused while
// an engine is open (error kErrPluginRegistration). A duplicate id records
// kErrPluginRegistration and returns the existing offset. Null callbacks take
// the pass-through defaults.
std::int32_t PluginRegistryAdd(EnginePluginRegistry* registry, std::int32_t dataSize, std::int32_t pluginId,
                               PluginConstructor constructor, PluginDestructor destructor, PluginCopy copy);
// Sets the stream callbacks of a registered plug-in; its offset or -1.
std::int32_t PluginRegistryAddStream(EnginePluginRegistry* registry, std::int32_t pluginId,
                                     PluginStreamRead read, PluginStreamWrite write, PluginStreamSize size);
// Sets the always and rights callbacks of a registered plug-in; its offset or -1.
std::int32_t PluginRegistryAddCallbacks(EnginePluginRegistry* registry, std::int32_t pluginId,
                                        PluginAlways always, PluginRights rights);

// Constructors in registration order; when one fails, the ones before it are
// destroyed (nearest first) and the result is null.
EnginePluginRegistry* PluginRegistryConstructExtensions(EnginePluginRegistry* registry, void* object);
// Destructors from the last registered to the first.
EnginePluginRegistry* PluginRegistryDestructExtensions(EnginePluginRegistry* registry, void* object);
// Copy callbacks in registration order.
EnginePluginRegistry* PluginRegistryCopyExtensions(EnginePluginRegistry* registry, void* destination,
                                                   const void* source);

// Reads the next extension chunk into the object's plug-in data; unknown ids
// are skipped. Null on a read error or a failing read or always callback.
EnginePluginRegistry* PluginRegistryReadExtensions(EnginePluginRegistry* registry, EngineStream* stream,
                                                   void* object);
// Reads past the next extension chunk.
EnginePluginRegistry* PluginRegistrySkipExtensions(EnginePluginRegistry* registry, EngineStream* stream);
// Bytes of the extension chunk's content (sub-chunk headers included, its own
// header excluded): what the plug-ins with a size and a write callback write.
std::int32_t PluginRegistryGetExtensionsSize(const EnginePluginRegistry* registry, const void* object);
// Writes the extension chunk (an empty one when no plug-in has data).
EnginePluginRegistry* PluginRegistryWriteExtensions(EnginePluginRegistry* registry, EngineStream* stream,
                                                    const void* object);
// The registry when the plug-in's rights callback accepts; null otherwise.
EnginePluginRegistry* PluginRegistryApplyRenderRight(EnginePluginRegistry* registry, std::int32_t pluginId,
                                                     void* object, std::uint32_t extraData);

// The plug-in's block inside an object.
inline void* PluginData(void* object, std::int32_t offset) {
    return static_cast<unsigned char*>(object) + offset;
}

}  // namespace varnok::engine
