#pragma once
// The pipeline scratch heap: memory for the data a pipeline's nodes make
// while it runs (cluster instances), given back after the run.
//
// The heap is a chain of chunks. Each chunk has a 32-byte start header, then
// blocks (each behind a 32-byte header: previous, next, size, index entry),
// then a 32-byte end header. Free blocks are listed in an index of
// {size, block} pairs; a freed block merges with free neighbours. A request
// that fits no free block chains a new chunk; a reset rebuilds every chunk
// as one free block.

#include <cstddef>
#include <cstdint>

namespace varnok::engine {

struct PipelineHeapBlock;
struct PipelineHeapChunk;

struct PipelineHeapIndexEntry {
    std::size_t size;
    PipelineHeapBlock* block;
};

struct PipelineScratchHeap {
    std::size_t blockSize;
    PipelineHeapChunk* firstChunk;
    PipelineHeapBlock* firstFree;
    PipelineHeapIndexEntry* index;
    std::uint32_t indexCapacity;
    std::uint32_t indexCount;
    std::int32_t needsReset;
};

inline constexpr std::size_t kPipelineHeapHeaderBytes = 32;
inline constexpr std::size_t kPipelineHeapMinBlockSize = 1024;
inline constexpr std::uint32_t kPipelineHeapIndexGrowth = 32;

// A heap whose chunks hold `size` bytes (rounded up to 32, at least 1,024).
// Null when out of memory (error 0x80000013, nothing left allocated).
PipelineScratchHeap* PipelineHeapCreate(std::size_t size);
void PipelineHeapDestroy(PipelineScratchHeap* heap);
// `bytes` (rounded up to 32), aligned to 32 bytes; null when out of memory.
void* PipelineHeapAlloc(PipelineScratchHeap* heap, std::size_t bytes);
// Null is ignored.
void PipelineHeapFree(PipelineScratchHeap* heap, void* data);
void PipelineHeapReset(PipelineScratchHeap* heap);

// Totals for tests and diagnostics: free blocks, their bytes, the largest
// one and the number of chunks.
struct PipelineHeapStats {
    std::uint32_t freeBlocks;
    std::size_t freeBytes;
    std::size_t largestFree;
    std::uint32_t chunks;
};
PipelineHeapStats PipelineHeapGetStats(const PipelineScratchHeap* heap);

}  // namespace varnok::engine
