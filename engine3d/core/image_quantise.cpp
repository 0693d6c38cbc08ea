// Palette quantisation by variance-guided box splitting over a sparse
// four-channel histogram tree.
#include "engine3d/core/image_quantise.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"

namespace varnok::engine {

namespace {

// Reduces the colours of one or more images to a palette of up to 256 entries. Pixels are gathered
// into a tree of colour cells whose leaves keep weights, channel sums and squares. Making the
// palette turns these into variances, splits the colour grid into boxes and writes a palette index
// into each leaf; mapping an image walks the same tree to read that index. The calls must
// therefore run in the order create, add, make palette once, map, destroy. ImageQuantiseShared
// runs this sequence for a set of images.
constexpr std::uint32_t kHintNode = 0x30411;
constexpr std::uint32_t kNodesPerBlock = 1024;
constexpr int kLevels = 6;
// Turns a channel byte into metric units: red 255 becomes 0.5093697 and blue 255 becomes
// 0.1942078, so a step in blue adds less variance than the same step in green. kUnscale holds the
// reciprocals that bring a mean back to 0..1.
constexpr float kScale[4] = {0.5093697f / 255.0f, 1.0f / 255.0f, 0.1942078f / 255.0f, 1.0f / 255.0f};
constexpr float kUnscale[4] = {1.9632107f, 1.0f, 5.1491227f, 1.0f};

// Zeroing matters: a null child pointer is how the tree walks recognise a cell that was not
// visited.
QuantiserNode* NewNode(ImageQuantiser* q) {
    auto* node = static_cast<QuantiserNode*>(FreeListAlloc(q->nodes, kHintNode));
    if (node) {
        std::memset(static_cast<void*>(node), 0, sizeof(QuantiserNode));
    }
    return node;
}

bool IsLeaf(const QuantiserNode* node) {
    for (const QuantiserNode* c : node->child) {
        if (c) return false;
    }
    return true;
}

// Compares the two mean colours. Both weights must be non-zero, which the callers test first.
float DistanceSquared(const QuantiserStats& a, const QuantiserStats& b) {
    float d = 0;
    for (int c = 0; c < 4; ++c) {
        const float m = a.sum[c] / a.weight - b.sum[c] / b.weight;
        d += m * m;
    }
    return d;
}

// a := a merged with b.
void Merge(QuantiserStats* a, const QuantiserStats& b) {
    // The variance field is a weighted sum of squared distances from the mean, not divided by the
    // weight. Joining two sets adds a term for the gap between their means: weights 1 and 1 with
    // means 0 and 1 in one channel add 1 / (1 + 1) = 0.5. This must be computed before weight and
    // sum change.
    float variance = a->variance + b.variance;
    if (a->weight > 0 && b.weight > 0) {
        variance += DistanceSquared(*a, b) / (1.0f / a->weight + 1.0f / b.weight);
    }
    a->weight += b.weight;
    for (int c = 0; c < 4; ++c) a->sum[c] += b.sum[c];
    a->variance = variance;
}

// The key of a colour: nibble k holds bit (5 - k) of R, G, B, A (R highest).
std::uint32_t KeyOf(const ImageQuantiser* q, const std::uint8_t* rgba) {
    // Opaque red (255, 0, 0, 255) has all six kept bits of R and A set, so each nibble is 1001 and
    // the key is 0x999999.
    return q->spread[rgba[0] >> 2] << 3 | q->spread[rgba[1] >> 2] << 2 | q->spread[rgba[2] >> 2] << 1 |
           q->spread[rgba[3] >> 2];
}

// Visits every pixel of an image as RGBA bytes.
template <typename Visit>
void ForEachColour(const EngineImage* image, Visit visit) {
    if (!image->pixels) return;
    const bool palettised = image->depth == 4 || image->depth == 8;
    if (!(palettised ? image->palette != nullptr : image->depth == 32)) return;
    for (std::int32_t y = 0; y < image->height; ++y) {
        const std::uint8_t* row = image->pixels + static_cast<std::size_t>(y) * image->stride;
        for (std::int32_t x = 0; x < image->width; ++x) {
            if (palettised) {
                // A 4-bit image also uses a whole byte per pixel; the mask keeps the index within
                // its 16 entries.
                const std::uint8_t index = image->depth == 4 ? (row[x] & 0x0F) : row[x];
                visit(x, y, image->palette + 4 * index);
            } else {
                visit(x, y, row + 4 * x);
            }
        }
    }
}

// Finishes the tree bottom-up: leaf variances and absolute sums, inner merges.
void Finish(QuantiserNode* node, int depth, const std::int32_t prefix[4]) {
    if (depth == kLevels) {
        QuantiserStats& s = node->stats;
        float squares = 0;
        for (int c = 0; c < 4; ++c) squares += s.sum[c] * s.sum[c];
        // Until here variance holds the weighted squares of the low-bit remainders. Subtracting
        // the squared sum over the weight leaves the spread about the mean; rounding can push that
        // slightly below zero, hence the clamp.
        s.variance = s.weight > 0 ? s.variance - squares / s.weight : 0;
        if (s.variance < 0) s.variance = 0;
        // Adds the cell's position to the remainders: red 203 is cell 50 with remainder 3, so 50
        // << 2 = 200 is added per unit of weight. It must follow the variance step, which needs
        // plain remainders, and a second Finish would add it again.
        for (int c = 0; c < 4; ++c) s.sum[c] += s.weight * static_cast<float>(prefix[c] << 2) * kScale[c];
        return;
    }
    node->stats = QuantiserStats{};
    for (int k = 0; k < 16; ++k) {
        if (QuantiserNode* child = node->child[k]) {
            std::int32_t p[4];
            // Each level appends one bit per channel: child 9 (1001) appends 1 to R and A, and 0
            // to G and B.
            for (int c = 0; c < 4; ++c) p[c] = prefix[c] << 1 | ((k >> (3 - c)) & 1);
            Finish(child, depth + 1, p);
            Merge(&node->stats, child->stats);
        }
    }
}

// Calls visit(leaf, coordinates) for each leaf in tree order.
template <typename Visit>
void ForEachLeaf(QuantiserNode* node, int depth, const std::int32_t prefix[4], Visit& visit) {
    if (depth == kLevels) {
        visit(node, prefix);
        return;
    }
    for (int k = 0; k < 16; ++k) {
        if (QuantiserNode* child = node->child[k]) {
            std::int32_t p[4];
            for (int c = 0; c < 4; ++c) p[c] = prefix[c] << 1 | ((k >> (3 - c)) & 1);
            ForEachLeaf(child, depth + 1, p, visit);
        }
    }
}

// The merged statistics of every leaf inside the box, whole subtrees at once.
void BoxStats(const QuantiserNode* node, int depth, const std::int32_t prefix[4], const QuantiserBox& box,
              QuantiserStats* out) {
    // A node spans 1 << shift cells per axis. At depth 1 the shift is 5, so prefix 1 covers [32,
    // 64).
    const int shift = kLevels - depth;
    bool inside = true;
    for (int c = 0; c < 4; ++c) {
        const std::int32_t low = prefix[c] << shift;
        const std::int32_t high = (prefix[c] + 1) << shift;
        if (high <= box.low[c] || low >= box.high[c]) return;
        inside = inside && low >= box.low[c] && high <= box.high[c];
    }
    // Relies on Finish having filled the inner nodes. A leaf spans a single cell, so it is either
    // outside or inside and the recursion below starts only from inner nodes.
    if (inside) {
        Merge(out, node->stats);
        return;
    }
    for (int k = 0; k < 16; ++k) {
        if (const QuantiserNode* child = node->child[k]) {
            std::int32_t p[4];
            for (int c = 0; c < 4; ++c) p[c] = prefix[c] << 1 | ((k >> (3 - c)) & 1);
            BoxStats(child, depth + 1, p, box, out);
        }
    }
}

QuantiserStats StatsOf(const ImageQuantiser* q, const QuantiserBox& box) {
    QuantiserStats stats{};
    const std::int32_t origin[4] = {0, 0, 0, 0};
    BoxStats(q->root, 0, origin, box, &stats);
    return stats;
}

void SetEntry(std::uint8_t* entry, const QuantiserStats& s) {
    for (int c = 0; c < 4; ++c) {
        const float mean = s.weight > 0 ? s.sum[c] / s.weight : 0.0f;
        // Truncating after 255.99 maps 1.0 to 255 and returns a byte-valued mean unchanged: 128
        // becomes about 128.5, cut to 128.
        const auto value = static_cast<std::int32_t>(mean * kUnscale[c] * 255.99f);
        entry[c] = static_cast<std::uint8_t>(value > 255 ? 255 : (value < 0 ? 0 : value));
    }
}

// A candidate split: cost is the summed variance of both halves, and at is the first coordinate of
// the upper half, or -1 when no cut lowered the cost.
struct Cut {
    float cost;
    std::int32_t at;
};

// The best cut of the box along one axis by bisection.
Cut BestCut(const ImageQuantiser* q, const QuantiserBox& box, const QuantiserStats& whole, float variance,
            int axis) {
    Cut best{variance, -1};
    std::int32_t low = box.low[axis];
    std::int32_t high = box.high[axis];
    while (high - low > 1) {
        // Each probe halves the range, so a side of 64 needs six tree walks instead of 63. The
        // result is the best of the probed positions, not of all positions.
        const std::int32_t m = (low + high) / 2;
        QuantiserBox lowerBox = box;
        lowerBox.high[axis] = m;
        const QuantiserStats lower = StatsOf(q, lowerBox);
        // Subtracting the lower half from the whole saves a second tree walk. The variance field
        // still holds the whole box's value and is not used.
        QuantiserStats upper = whole;
        upper.weight -= lower.weight;
        for (int c = 0; c < 4; ++c) upper.sum[c] -= lower.sum[c];
        // An empty side has no mean to compare, and cutting there would separate nothing, so the
        // range closes in on the colours.
        if (lower.weight <= 0) {
            low = m;
            continue;
        }
        if (upper.weight <= 0) {
            high = m;
            continue;
        }
        // Merge solved for one part: the whole is lower plus upper plus the gap term, so the upper
        // variance is what remains.
        const float upperVariance =
            variance - lower.variance -
            DistanceSquared(lower, upper) / (1.0f / lower.weight + 1.0f / upper.weight);
        const float cost = lower.variance + upperVariance;
        if (cost < best.cost) {
            best = Cut{cost, m};
        }
        if (upperVariance > lower.variance) {
            low = m;
        } else {
            high = m;
        }
    }
    return best;
}

}  // namespace

std::int32_t QuantiserCreate(ImageQuantiser* q) {
    // Puts the top bit in the lowest nibble: 32 gives 0x1 and 1 gives 0x100000. KeyOf can then
    // interleave four channels with shifts alone.
    for (std::uint32_t v = 0; v < 64; ++v) {
        std::uint32_t word = 0;
        for (int j = 0; j < 6; ++j) {
            if (v & (1u << j)) word |= 1u << (4 * (5 - j));
        }
        q->spread[v] = word;
    }
    q->nodes = FreeListCreate(sizeof(QuantiserNode), kNodesPerBlock, 0, kHintNode);
    q->root = q->nodes ? NewNode(q) : nullptr;
    // Failure leaves both pointers null, so QuantiserDestroy would have nothing to release.
    if (!q->root) {
        if (q->nodes) FreeListDestroy(q->nodes);
        q->nodes = nullptr;
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, sizeof(QuantiserNode));
        return 0;
    }
    return 1;
}

void QuantiserAddImage(ImageQuantiser* q, const EngineImage* image, float weight) {
    ForEachColour(image, [&](std::int32_t, std::int32_t, const std::uint8_t* rgba) {
        const std::uint32_t key = KeyOf(q, rgba);
        QuantiserNode* node = q->root;
        for (int level = 0; level < kLevels && node; ++level) {
            // The lowest nibble, with the top bit of each channel, is used first, so nodes near
            // the root cover wide colour ranges. The reference hooks a new node straight into its
            // parent.
            QuantiserNode*& next = node->child[(key >> (4 * level)) & 15];
            if (!next) next = NewNode(q);
            node = next;
        }
        if (!node) return;  // out of nodes: the colour is left out
        float squares = 0;
        for (int c = 0; c < 4; ++c) {
            // The path already fixes the top six bits, so only the low two are summed; Finish adds
            // the rest.
            const float residue = static_cast<float>(rgba[c] & 3) * kScale[c];
            node->stats.sum[c] += weight * residue;
            squares += residue * residue;
        }
        node->stats.weight += weight;
        node->stats.variance += weight * squares;
    });
}

std::int32_t QuantiserMakePalette(ImageQuantiser* q, std::uint8_t* palette, std::int32_t entries) {
    const std::int32_t origin[4] = {0, 0, 0, 0};
    Finish(q->root, 0, origin);
    std::memset(palette, 0, 4u * static_cast<std::uint32_t>(entries));
    std::int32_t leaves = 0;
    auto count = [&](QuantiserNode*, const std::int32_t*) { ++leaves; };
    ForEachLeaf(q->root, 0, origin, count);
    if (IsLeaf(q->root)) leaves = 0;
    // Each occupied cell gets its own entry here. Colours that differ only in the low two bits of
    // a channel share a cell and receive its mean.
    if (leaves <= entries) {
        std::int32_t next = 0;
        auto label = [&](QuantiserNode* leaf, const std::int32_t*) {
            leaf->stats.index = static_cast<std::uint8_t>(next);
            SetEntry(palette + 4 * next++, leaf->stats);
        };
        ForEachLeaf(q->root, 0, origin, label);
        return leaves;
    }

    std::int32_t boxes = 1;
    q->boxes[0] = QuantiserBox{{0, 0, 0, 0}, {64, 64, 64, 64}};
    q->boxStats[0] = StatsOf(q, q->boxes[0]);
    // Kept apart from boxStats so that a box can be retired with 0 while its statistics remain for
    // SetEntry.
    q->boxVariance[0] = q->boxStats[0].variance;
    while (boxes < entries) {
        std::int32_t pick = -1;
        for (std::int32_t i = 0; i < boxes; ++i) {
            if (q->boxVariance[i] > 0 && (pick < 0 || q->boxVariance[i] > q->boxVariance[pick])) pick = i;
        }
        if (pick < 0) break;
        Cut best{0, -1};
        int bestAxis = -1;
        for (int axis = 0; axis < 4; ++axis) {
            const Cut cut = BestCut(q, q->boxes[pick], q->boxStats[pick], q->boxVariance[pick], axis);
            if (bestAxis < 0 || cut.cost < best.cost) {
                best = cut;
                bestAxis = axis;
            }
        }
        // Colours lying in one cell can still have variance from their low bits, yet no cut
        // divides them. Zeroing the variance keeps the loop from picking that box for ever.
        if (best.at < 0 || !(q->boxVariance[pick] > best.cost)) {
            q->boxVariance[pick] = 0;
            continue;
        }
        QuantiserBox& old = q->boxes[pick];
        // The copy must come before the upper bound moves. A red cut at 32 turns [0, 64) into [0,
        // 32) in the old slot and [32, 64) in the new one.
        q->boxes[boxes] = old;
        q->boxes[boxes].low[bestAxis] = best.at;
        old.high[bestAxis] = best.at;
        for (std::int32_t i : {pick, boxes}) {
            q->boxStats[i] = StatsOf(q, q->boxes[i]);
            q->boxVariance[i] = q->boxStats[i].variance;
        }
        ++boxes;
    }
    // The boxes began as the whole grid and were only split, so they cover it without overlap and
    // each leaf takes exactly one index. Entries beyond the last box stay zero.
    for (std::int32_t i = 0; i < boxes; ++i) {
        const QuantiserBox& box = q->boxes[i];
        auto label = [&](QuantiserNode* leaf, const std::int32_t* at) {
            for (int c = 0; c < 4; ++c) {
                if (at[c] < box.low[c] || at[c] >= box.high[c]) return;
            }
            leaf->stats.index = static_cast<std::uint8_t>(i);
        };
        ForEachLeaf(q->root, 0, origin, label);
        SetEntry(palette + 4 * i, q->boxStats[i]);
    }
    return entries;
}

// Reads the labels left by QuantiserMakePalette, so it must run after it and before
// QuantiserDestroy.
void QuantiserMapImage(std::uint8_t* pixels, std::int32_t stride, ImageQuantiser* q,
                       const EngineImage* image) {
    ForEachColour(image, [&](std::int32_t x, std::int32_t y, const std::uint8_t* rgba) {
        const std::uint32_t key = KeyOf(q, rgba);
        const QuantiserNode* node = q->root;
        for (int level = 0; level < kLevels && node; ++level) {
            node = node->child[(key >> (4 * level)) & 15];
        }
        pixels[static_cast<std::size_t>(y) * stride + x] = node ? node->stats.index : 0;
    });
}

void QuantiserDestroy(ImageQuantiser* q) {
    if (q->nodes) FreeListDestroy(q->nodes);
    q->nodes = nullptr;
    q->root = nullptr;
}

std::int32_t ImageQuantiseShared(std::uint8_t* palette, EngineImage* keep, EngineImage** images,
                                 std::int32_t count, std::int32_t depth) {
    if (count < 1 || (depth != 4 && depth != 8)) {
        return 0;
    }
    const std::uint32_t entryBytes = 4u << depth;
    const EngineImage* first = images[0];
    bool shared = first->palette != nullptr && (first->depth == 4 || first->depth == 8);
    for (std::int32_t i = 1; shared && i < count; ++i) {
        shared =
            images[i]->palette && (images[i]->depth == 4 || images[i]->depth == 8) &&
            std::memcmp(images[i]->palette, first->palette, std::min(entryBytes, 4u << first->depth)) == 0;
    }
    if (shared) {
        std::memcpy(palette, first->palette, 4u << first->depth);
        return 1;
    }
    // This record takes over 16 KB of stack, mostly boxes and their statistics.
    ImageQuantiser q;
    if (!QuantiserCreate(&q)) {
        return 0;
    }
    // All images go in before the palette is made, since it has to serve them all. With equal
    // weight per pixel, a larger image counts for more.
    for (std::int32_t i = 0; i < count; ++i) QuantiserAddImage(&q, images[i], 1.0f);
    QuantiserMakePalette(&q, palette, 1 << depth);
    std::int32_t result = 1;
    for (std::int32_t i = 0; i < count; ++i) {
        EngineImage* old = images[i];
        EngineImage* made = ImageCreate(old->width, old->height, depth);
        // A failure stops part way: earlier images have already been replaced, while this one and
        // later ones are untouched.
        if (!made || !ImageAllocatePixelBuffer(made)) {
            if (made) ImageDestroy(made);
            result = 0;
            break;
        }
        QuantiserMapImage(made->pixels, made->stride, &q, old);
        // The caller must keep palette alive as long as the images made here use it.
        made->palette = palette;  // shared, not owned (the pixel buffer still is)
        images[i] = made;
        if (old != keep) ImageDestroy(old);
    }
    QuantiserDestroy(&q);
    return result;
}

}  // namespace varnok::engine
