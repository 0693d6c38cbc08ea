#pragma once
// Palette quantisation: a 16- or 256-colour palette for one or several
// images, built by splitting boxes of a sparse colour histogram along the
// axis that lowers the weighted colour variance most.
//
// The histogram is a tree with six levels below the root, one level per bit
// of each channel's top six bits (R, G, B and A together, 16 children per
// node); only visited cells exist. Channels enter the metric scaled: R by
// 0.5093697 / 255, G by 1 / 255, B by 0.1942078 / 255, A by 1 / 255.

#include <cstdint>

#include "engine3d/core/image.h"

namespace varnok::engine {

struct EngineFreeList;

struct QuantiserStats {
    float weight;
    float sum[4];  // weighted R, G, B, A in metric units
    float variance;
    std::uint8_t index;
};

struct QuantiserNode {
    QuantiserStats stats;
    QuantiserNode* child[16];
};

// A box of the 64 x 64 x 64 x 64 grid: [low, high) per axis R, G, B, A.
struct QuantiserBox {
    std::int32_t low[4];
    std::int32_t high[4];
};

// The working record (kept by the caller).
struct ImageQuantiser {
    QuantiserBox boxes[256];
    float boxVariance[256];
    QuantiserStats boxStats[256];
    QuantiserNode* root;
    EngineFreeList* nodes;
    std::uint32_t spread[64];  // bit j of a 6-bit value at bit 4 x (5 - j)
};

// 1, or 0 when the node free list or the root cannot be had.
std::int32_t QuantiserCreate(ImageQuantiser* quantiser);
// Adds every pixel of a 4-, 8- or 32-bit image (palettised ones through their palette).
void QuantiserAddImage(ImageQuantiser* quantiser, const EngineImage* image, float weight);
// Fills `entries` 4-byte RGBA entries (1..256) and labels every histogram
// leaf with its entry. Returns the number of leaves when they fit, else `entries`.
std::int32_t QuantiserMakePalette(ImageQuantiser* quantiser, std::uint8_t* palette, std::int32_t entries);
// One palette index per byte for every pixel of the image; a colour that was
// never added maps to index 0.
void QuantiserMapImage(std::uint8_t* pixels, std::int32_t stride, ImageQuantiser* quantiser,
                       const EngineImage* image);
void QuantiserDestroy(ImageQuantiser* quantiser);

// Gives `count` images one palette of 2^depth entries (depth 4 or 8). When
// they already share the first image's palette it is copied out and nothing
// changes; otherwise each image is replaced by a new palettised image whose
// palette points at `palette` (not owned), and the old one is destroyed
// unless it is `keep`. 1, or 0 when an image cannot be made.
std::int32_t ImageQuantiseShared(std::uint8_t* palette, EngineImage* keep, EngineImage** images,
                                 std::int32_t count, std::int32_t depth);

}  // namespace varnok::engine
