// The pipeline scratch heap: chunks of 32-byte-headed blocks, an index of
// the free ones, merging on free.
#include "engine3d/core/pipeline_heap.h"

#include <cstring>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"

namespace varnok::engine {

// The 32-byte start header of a chunk.
struct PipelineHeapChunk {
    PipelineHeapChunk* next;  // chained chunks after the main one
    void* raw;                // what the memory functions gave
    std::size_t size;         // usable bytes from this header on
    std::size_t reserved;
};

// The 32-byte header before every block; the end header of a chunk is a
// block of size 0 that is never free.
struct PipelineHeapBlock {
    PipelineHeapBlock* previous;
    PipelineHeapBlock* next;
    std::size_t size;           // bytes after the header
    std::ptrdiff_t indexEntry;  // position in the free-block index, -1 in use
};

static_assert(sizeof(PipelineHeapChunk) <= kPipelineHeapHeaderBytes, "the chunk header fits 32 bytes");
static_assert(sizeof(PipelineHeapBlock) <= kPipelineHeapHeaderBytes, "the block header fits 32 bytes");

namespace {

constexpr std::size_t kHeader = kPipelineHeapHeaderBytes;
constexpr std::size_t kChunkAlignment = 128;
constexpr std::size_t kChunkSlack = 139;
constexpr std::ptrdiff_t kInUse = -1;

std::size_t RoundUp32(std::size_t n) {
    return (n + 31) & ~static_cast<std::size_t>(31);
}

std::uint8_t* Bytes(void* p) {
    return static_cast<std::uint8_t*>(p);
}

PipelineHeapBlock* FirstBlock(PipelineHeapChunk* chunk) {
    return reinterpret_cast<PipelineHeapBlock*>(Bytes(chunk) + kHeader);
}

void* DataOf(PipelineHeapBlock* block) {
    return Bytes(block) + kHeader;
}

void UpdateFirstFree(PipelineScratchHeap* heap) {
    heap->firstFree = heap->indexCount > 0 ? heap->index[0].block : nullptr;
}

bool AddIndexEntry(PipelineScratchHeap* heap, PipelineHeapBlock* block) {
    if (heap->indexCount == heap->indexCapacity) {
        const std::uint32_t capacity = heap->indexCapacity + kPipelineHeapIndexGrowth;
        void* grown =
            EngineRealloc(heap->index, capacity * sizeof(PipelineHeapIndexEntry), kHintPipelineWorking);
        if (!grown) {
            EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, capacity * sizeof(PipelineHeapIndexEntry));
            return false;
        }
        heap->index = static_cast<PipelineHeapIndexEntry*>(grown);
        heap->indexCapacity = capacity;
    }
    block->indexEntry = heap->indexCount;
    heap->index[heap->indexCount++] = PipelineHeapIndexEntry{block->size, block};
    UpdateFirstFree(heap);
    return true;
}

// The entry disappears; the index's last entry takes its place.
void RemoveIndexEntry(PipelineScratchHeap* heap, PipelineHeapBlock* block) {
    const std::ptrdiff_t at = block->indexEntry;
    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(heap->indexCount) - 1;
    if (at != last) {
        heap->index[at] = heap->index[last];
        heap->index[at].block->indexEntry = at;
    }
    --heap->indexCount;
    block->indexEntry = kInUse;
    UpdateFirstFree(heap);
}

// Lays a chunk out as one free block between its two headers.
bool BuildChunk(PipelineScratchHeap* heap, PipelineHeapChunk* chunk) {
    PipelineHeapBlock* block = FirstBlock(chunk);
    auto* end = reinterpret_cast<PipelineHeapBlock*>(Bytes(chunk) + chunk->size - kHeader);
    block->previous = nullptr;
    block->next = end;
    block->size = chunk->size - 3 * kHeader;
    end->previous = block;
    end->next = nullptr;
    end->size = 0;
    end->indexEntry = kInUse;
    return AddIndexEntry(heap, block);
}

PipelineHeapChunk* NewChunk(std::size_t size) {
    void* raw = EngineMalloc(size + kChunkSlack, kHintPipelineHeapBlock);
    if (!raw) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, size + kChunkSlack);
        return nullptr;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned =
        (address + kChunkAlignment - 1) & ~static_cast<std::uintptr_t>(kChunkAlignment - 1);
    auto* chunk = reinterpret_cast<PipelineHeapChunk*>(Bytes(raw) + (aligned - address));
    *chunk = PipelineHeapChunk{nullptr, raw, size, 0};
    return chunk;
}

// Takes `need` bytes from the free block at index position `at`.
void* TakeBlock(PipelineScratchHeap* heap, std::uint32_t at, std::size_t need) {
    PipelineHeapBlock* block = heap->index[at].block;
    if (block->size >= need + 2 * kHeader) {
        // Split: the tail stays free in the same index entry.
        auto* rest = reinterpret_cast<PipelineHeapBlock*>(Bytes(DataOf(block)) + need);
        rest->previous = block;
        rest->next = block->next;
        rest->size = block->size - need - kHeader;
        rest->indexEntry = at;
        block->next->previous = rest;
        block->next = rest;
        block->size = need;
        block->indexEntry = kInUse;
        heap->index[at] = PipelineHeapIndexEntry{rest->size, rest};
        UpdateFirstFree(heap);
    } else {
        RemoveIndexEntry(heap, block);
    }
    heap->needsReset = 1;
    return DataOf(block);
}

}  // namespace

PipelineScratchHeap* PipelineHeapCreate(std::size_t size) {
    std::size_t blockSize = RoundUp32(size);
    if (blockSize < kPipelineHeapMinBlockSize) blockSize = kPipelineHeapMinBlockSize;
    auto* heap =
        static_cast<PipelineScratchHeap*>(EngineMalloc(sizeof(PipelineScratchHeap), kHintPipelineFreeList));
    if (!heap) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, sizeof(PipelineScratchHeap));
        return nullptr;
    }
    *heap = PipelineScratchHeap{blockSize, nullptr, nullptr, nullptr, 0, 0, 0};
    heap->firstChunk = NewChunk(blockSize);
    if (!heap->firstChunk || !BuildChunk(heap, heap->firstChunk)) {
        PipelineHeapDestroy(heap);
        return nullptr;
    }
    return heap;
}

void PipelineHeapDestroy(PipelineScratchHeap* heap) {
    if (!heap) return;
    EngineFree(heap->index);
    PipelineHeapChunk* chunk = heap->firstChunk;
    while (chunk) {
        PipelineHeapChunk* next = chunk->next;
        EngineFree(chunk->raw);
        chunk = next;
    }
    EngineFree(heap);
}

void* PipelineHeapAlloc(PipelineScratchHeap* heap, std::size_t bytes) {
    if (!heap) return nullptr;
    const std::size_t need = RoundUp32(bytes == 0 ? 1 : bytes);
    for (std::uint32_t i = 0; i < heap->indexCount; ++i) {
        if (heap->index[i].size >= need) return TakeBlock(heap, i, need);
    }
    // Nothing fits: a chunk of its own (at least the heap's block size) after the main one.
    std::size_t size = need + 3 * kHeader;
    if (size < heap->blockSize) size = heap->blockSize;
    PipelineHeapChunk* chunk = NewChunk(size);
    if (!chunk) return nullptr;
    chunk->next = heap->firstChunk->next;
    heap->firstChunk->next = chunk;
    if (!BuildChunk(heap, chunk)) return nullptr;  // the chunk stays chained and is freed with the heap
    return TakeBlock(heap, heap->indexCount - 1, need);
}

void PipelineHeapFree(PipelineScratchHeap* heap, void* data) {
    if (!heap || !data) return;
    auto* block = reinterpret_cast<PipelineHeapBlock*>(Bytes(data) - kHeader);
    if (block->indexEntry != kInUse) return;  // already free
    PipelineHeapBlock* next = block->next;
    if (next->indexEntry != kInUse) {
        // Swallow the following free block.
        RemoveIndexEntry(heap, next);
        block->size += kHeader + next->size;
        block->next = next->next;
        block->next->previous = block;
    }
    PipelineHeapBlock* previous = block->previous;
    if (previous && previous->indexEntry != kInUse) {
        previous->size += kHeader + block->size;
        previous->next = block->next;
        previous->next->previous = previous;
        heap->index[previous->indexEntry].size = previous->size;
        return;
    }
    AddIndexEntry(heap, block);
}

void PipelineHeapReset(PipelineScratchHeap* heap) {
    if (!heap) return;
    heap->indexCount = 0;
    for (PipelineHeapChunk* chunk = heap->firstChunk->next; chunk; chunk = chunk->next) {
        BuildChunk(heap, chunk);
    }
    BuildChunk(heap, heap->firstChunk);
    heap->needsReset = 0;
}

PipelineHeapStats PipelineHeapGetStats(const PipelineScratchHeap* heap) {
    PipelineHeapStats stats{};
    if (!heap) return stats;
    for (std::uint32_t i = 0; i < heap->indexCount; ++i) {
        ++stats.freeBlocks;
        stats.freeBytes += heap->index[i].size;
        if (heap->index[i].size > stats.largestFree) stats.largestFree = heap->index[i].size;
    }
    for (const PipelineHeapChunk* chunk = heap->firstChunk; chunk; chunk = chunk->next) ++stats.chunks;
    return stats;
}

}  // namespace varnok::engine
