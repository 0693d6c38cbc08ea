#pragma once
// The save chunk registry: every (load, save) pair of the world, in the fixed
// order in which a save writes its chunks and a load rebuilds the world.
// Loaders rely on that order (each finds the chunk it expects next), so a
// pair is only ever inserted at its own position, never appended out of
// place. A new game registers the pairs with the world's save image right
// after the world reset, because a reset empties the image's registry.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "world/save_image.h"

namespace varnok {

// Positions of the fixed order run from 1 to this.
inline constexpr std::int32_t kSaveChunkPositions = 33;
// The most chunks one pair writes.
inline constexpr std::size_t kMaxChunksPerPair = 6;

// A chunk function's answer when there is no current world to save or load.
inline constexpr std::int32_t kSaveNoWorld = 4;

struct SaveChunkPair {
    // Place in the fixed order, 1 .. kSaveChunkPositions.
    std::int32_t position;
    // The chunks the pair's save writes, in order; unused entries are null.
    std::array<const char*, kMaxChunksPerPair> chunks;
    SaveChunkFunction load;
    SaveChunkFunction save;
};

// The pairs of the subsystems this world has, in registry order.
std::span<const SaveChunkPair> SaveChunkPairs();

// Registers every pair with the image, in order. 0, or 4 when the image
// refuses one (it is full); the pairs before it stay registered.
std::int32_t RegisterWorldSaveChunks(SaveImage& image);

}  // namespace varnok
