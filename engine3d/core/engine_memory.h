#pragma once
// Engine memory: the four replaceable memory functions and the layers on top.
//
// Every allocation of the 3D engine goes through the memory functions held in
// the engine instance (installed by `EngineInit`, the C library's allocator
// when none are given). On top of them sit free lists of fixed-size entries
// (free_list.h), growable arrays (grow_array.h) and the resource arena for
// instanced rendering data (resource_arena.h); this header brings all of them.
//
// Every allocation carries an advisory hint (bits 0-15 the kind of data,
// bits 16-23 the expected lifetime, bit 24 memory that is resized). The
// default functions ignore it.

#include <cstddef>
#include <cstdint>

namespace varnok::engine {

struct EngineMemoryFunctions {
    void* (*allocate)(std::size_t size, std::uint32_t hint);
    void (*free)(void* pointer);
    void* (*resize)(void* pointer, std::size_t newSize, std::uint32_t hint);
    void* (*allocateZeroed)(std::size_t count, std::size_t size, std::uint32_t hint);
};

// Lifetime bits of a hint (bits 16-23) and the resize bit.
inline constexpr std::uint32_t kHintTemporary = 0x10000;       // inside one call
inline constexpr std::uint32_t kHintObjectLifetime = 0x30000;  // lives with its object
inline constexpr std::uint32_t kHintEngineLifetime = 0x40000;  // lives with the engine or its module
inline constexpr std::uint32_t kHintResized = 0x1000000;       // memory that is resized

// The hints the core uses.
inline constexpr std::uint32_t kHintEngine = 0x40000;  // instance, registry arrays, plug-in entries
inline constexpr std::uint32_t kHintMatrixFreeList = 0x4000D;
inline constexpr std::uint32_t kHintMatrix = 0x3000D;
inline constexpr std::uint32_t kHintStreamFreeList = 0x40404;
inline constexpr std::uint32_t kHintStream = 0x30404;  // stream record and memory buffer
inline constexpr std::uint32_t kHintStreamGrowth = 0x1030404;
inline constexpr std::uint32_t kHintVectorTables = 0x40401;
inline constexpr std::uint32_t kHintGrowArray = 0x30000;
inline constexpr std::uint32_t kHintArenaHeap = 0x4000B;
inline constexpr std::uint32_t kHintPipelineFreeList = 0x40409;
inline constexpr std::uint32_t kHintPipeline = 0x30409;
inline constexpr std::uint32_t kHintPipelineWorking = 0x1030409;
inline constexpr std::uint32_t kHintPipelineHeapBlock = 0x1040409;
inline constexpr std::uint32_t kHintChunkGroupFreeList = 0x40412;
inline constexpr std::uint32_t kHintTemporaryBitmap = 0x10000;
inline constexpr std::uint32_t kHintString = 0x30002;

// The C library's allocator with the hint ignored: what `EngineInit` installs
// when it is given no memory functions.
const EngineMemoryFunctions& DefaultMemoryFunctions();

// Opens the memory layer: empties the list of free lists, creates the free
// list of free-list records and installs `functions` (or the defaults when
// null) into the engine instance. Returns 1, or 0 when `functions` lacks a slot.
std::int32_t MemoryLayerOpen(const EngineMemoryFunctions* functions);
// Destroys every free list still registered, then the free list of records.
void MemoryLayerClose();

// Calls through the current engine instance's memory functions. Before
// `EngineInit` (no functions installed) allocations answer null and frees do
// nothing. None of them records an error: callers raise kErrOutOfMemory.
void* EngineMalloc(std::size_t size, std::uint32_t hint);
void EngineFree(void* pointer);
void* EngineRealloc(void* pointer, std::size_t newSize, std::uint32_t hint);
void* EngineCalloc(std::size_t count, std::size_t size, std::uint32_t hint);

}  // namespace varnok::engine

#include "engine3d/core/free_list.h"
#include "engine3d/core/grow_array.h"
#include "engine3d/core/resource_arena.h"
