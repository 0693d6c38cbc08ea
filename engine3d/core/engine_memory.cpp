/*
 * Routes engine memory requests through four function pointers held in the engine instance.
 * MemoryLayerOpen copies a caller's set, or the C library wrappers, into the instance and then
 * opens the free-list layer. EngineMalloc, EngineFree, EngineRealloc and EngineCalloc look their
 * pointer up again on every call, so they follow whatever set the current instance holds.
 */
#include "engine3d/core/engine_memory.h"

#include <cstdlib>

#include "engine3d/core/engine.h"

namespace varnok::engine {

namespace {

void* LibraryAllocate(std::size_t size, std::uint32_t /*hint*/) {
    return std::malloc(size);
}
void LibraryFree(void* pointer) {
    std::free(pointer);
}
void* LibraryResize(void* pointer, std::size_t newSize, std::uint32_t /*hint*/) {
    return std::realloc(pointer, newSize);
}
void* LibraryAllocateZeroed(std::size_t count, std::size_t size, std::uint32_t /*hint*/) {
    return std::calloc(count, size);
}

const EngineMemoryFunctions kLibraryFunctions{LibraryAllocate, LibraryFree, LibraryResize,
                                              LibraryAllocateZeroed};

const EngineMemoryFunctions& Functions() {
    return GetEngineInstance()->memoryFunctions;
}

}  // namespace

const EngineMemoryFunctions& DefaultMemoryFunctions() {
    return kLibraryFunctions;
}

std::int32_t MemoryLayerOpen(const EngineMemoryFunctions* functions) {
    const EngineMemoryFunctions& chosen = functions ? *functions : kLibraryFunctions;
    // A set with a missing slot is refused before the assignment below, so the instance keeps the
    // functions it had.
    if (!chosen.allocate || !chosen.free || !chosen.resize || !chosen.allocateZeroed) {
        return 0;
    }
    GetEngineInstance()->memoryFunctions = chosen;
    return FreeListLayerOpen();
}

void MemoryLayerClose() {
    FreeListLayerClose();
}

void* EngineMalloc(std::size_t size, std::uint32_t hint) {
    const auto& f = Functions();
    return f.allocate ? f.allocate(size, hint) : nullptr;
}

void EngineFree(void* pointer) {
    const auto& f = Functions();
    // Null pointers stop here, so a replacement free function does not have to accept them from
    // this path.
    if (f.free && pointer) {
        f.free(pointer);
    }
}

void* EngineRealloc(void* pointer, std::size_t newSize, std::uint32_t hint) {
    const auto& f = Functions();
    return f.resize ? f.resize(pointer, newSize, hint) : nullptr;
}

void* EngineCalloc(std::size_t count, std::size_t size, std::uint32_t hint) {
    const auto& f = Functions();
    return f.allocateZeroed ? f.allocateZeroed(count, size, hint) : nullptr;
}

}  // namespace varnok::engine
