#pragma once
// The modules of the engine core, registered by `EngineInit` in this order.

#include <cstdint>
#include <span>

#include "engine3d/core/engine.h"

namespace varnok::engine {

std::span<const EngineModule> CoreModules();

// Colours (id 0x40D): no data, only counts its opens.
inline constexpr std::int32_t kColourModuleId = 0x40D;
extern std::int32_t g_colourModuleOffset;
std::int32_t ColourModuleOpenCount();

// Chunk groups (id 0x412): a free list of 33-byte chunk-group entries.
inline constexpr std::int32_t kChunkGroupModuleId = 0x412;
inline constexpr std::uint32_t kChunkGroupEntryBytes = 33;
struct ChunkGroupModuleBlock {
    EngineFreeList* freeList;
};
extern std::int32_t g_chunkGroupModuleOffset;

}  // namespace varnok::engine
