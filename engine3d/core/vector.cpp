/*
 * Provides fast approximate square roots, vector lengths and normalisation, matrix transforms and
 * bounding boxes. The root tables and the installed transform routines live in a module block
 * inside the engine instance, filled by VectorModuleOpen and released by VectorModuleClose. Other
 * functions reach it through Block(), which gives null while the open count is zero; roots then
 * come out as 0 and transforms use the portable routines. Lengths and normalisation feed a squared
 * length into the table lookups, and the transform functions forward to whichever routine is
 * installed.
 */
#include "engine3d/core/vector.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/transform_routines.h"

namespace varnok::engine {

// Position of the module's block in the engine instance, with -1 as the value before one is
// assigned. Block() uses it only while the open count is positive.
std::int32_t g_vectorModuleOffset = -1;

namespace {

std::int32_t g_vectorModuleOpenCount = 0;

constexpr std::uint32_t kTableBytes = kSqrtTableEntries * sizeof(std::uint32_t);
// Selects bits 22 to 29, where the eight exponent bits land after a shift right by one. Halving
// the exponent this way is the exponent part of a square root.
constexpr std::uint32_t kExponentField = 0x3FC00000;
// Half of the 4096 step between table entries, so an argument goes to the nearest entry instead of
// the one below.
constexpr std::uint32_t kRoundingBias = 2048;

VectorModuleBlock* Block() {
    if (g_vectorModuleOpenCount <= 0) {
        return nullptr;
    }
    return static_cast<VectorModuleBlock*>(EngineModuleBlock(g_vectorModuleOffset));
}

// Keeps bits 12 to 23: the lowest exponent bit and the top 11 mantissa bits. 1.0 (0x3F800000)
// gives index 2048 and 2.0 (0x40000000) gives index 0.
std::uint32_t TableIndex(std::uint32_t bits) {
    return ((bits + kRoundingBias) >> 12) & 0xFFFu;
}

float SquaredLength(const EngineVector& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

}  // namespace

void BuildSqrtTables(std::uint32_t* sqrtTable, std::uint32_t* invSqrtTable) {
    // Walks from 1.0 up to just below 4.0 in steps of 4096 bit patterns. That spans two exponents,
    // one odd and one even, so every index is written exactly once, the upper half of the table
    // first.
    std::uint32_t bits = std::bit_cast<std::uint32_t>(1.0f);
    for (std::int32_t step = 0; step < kSqrtTableEntries; ++step, bits += 4096) {
        // Root and reciprocal are computed in long double and rounded to float only once, at the
        // end.
        const long double v = static_cast<long double>(std::bit_cast<float>(bits));
        const long double root = std::sqrt(v);
        const std::uint32_t rootBits = std::bit_cast<std::uint32_t>(static_cast<float>(root));
        const std::uint32_t invBits = std::bit_cast<std::uint32_t>(static_cast<float>(1.0L / root));
        const std::uint32_t index = TableIndex(bits);
        // [1, 2) has an odd exponent, [2, 4) an even one; the offsets take out
        // the exponent half that the lookup adds back.
        if (step < kSqrtTableEntries / 2) {
            sqrtTable[index] = rootBits - 0x1FC00000u;
            invSqrtTable[index] = invBits - 0x20000000u;
        } else {
            sqrtTable[index] = rootBits - 0x20000000u;
            invSqrtTable[index] = invBits - 0x1FC00000u;
        }
    }
}

float TableSqrt(const std::uint32_t* sqrtTable, float x) {
    const std::uint32_t u = std::bit_cast<std::uint32_t>(x);
    if (u == 0 || sqrtTable == nullptr) {
        return 0.0f;
    }
    // For 4.0 (0x40800000) the index is 2048, whose entry is 0x1FC00000, and the halved exponent
    // is 0x20400000; the sum 0x40000000 is 2.0. The bias must be in both terms: just below 2.0 it
    // carries into the exponent, and index and exponent have to move together. The mask drops the
    // sign bit.
    const std::uint32_t result = sqrtTable[TableIndex(u)] + (((u + kRoundingBias) >> 1) & kExponentField);
    return std::bit_cast<float>(result);
}

float TableInvSqrt(const std::uint32_t* invSqrtTable, float x) {
    const std::uint32_t u = std::bit_cast<std::uint32_t>(x);
    if (u == 0 || invSqrtTable == nullptr) {
        return 0.0f;
    }
    // Inverting the bits negates the exponent before it is halved. For 4.0 the entry 0x1F800000
    // plus 0x1F800000 gives 0x3F000000, which is 0.5.
    const std::uint32_t result = invSqrtTable[TableIndex(u)] + ((~(u + kRoundingBias) >> 1) & kExponentField);
    return std::bit_cast<float>(result);
}

float ApproxSqrt(float x) {
    const VectorModuleBlock* block = Block();
    return block ? TableSqrt(block->sqrtTable, x) : 0.0f;
}

float ApproxInvSqrt(float x) {
    const VectorModuleBlock* block = Block();
    return block ? TableInvSqrt(block->invSqrtTable, x) : 0.0f;
}

float VectorLength(const EngineVector* v) {
    return ApproxSqrt(SquaredLength(*v));
}

float VectorNormalise(EngineVector* destination, const EngineVector* source) {
    const float squared = SquaredLength(*source);
    const float length = ApproxSqrt(squared);
    // The scaled vector is built completely before it is stored, so destination may be the source.
    const float inverse = ApproxInvSqrt(squared);
    *destination = EngineVector{source->x * inverse, source->y * inverse, source->z * inverse};
    // The length is also 0 when the squares underflow to zero or the module is closed, and those
    // cases take the same error path.
    if (length <= 0.0f) {
        EngineRaiseError(kEngineCorePluginId, kCoreErrZeroVector);
        *destination = EngineVector{0.0f, 0.0f, 0.0f};
    }
    return length;
}

float VectorNormaliseFast(EngineVector* destination, const EngineVector* source) {
    // A squared length of zero gives an inverse of 0, so the destination becomes the zero vector
    // and 0 is returned.
    const float inverse = ApproxInvSqrt(SquaredLength(*source));
    *destination = EngineVector{source->x * inverse, source->y * inverse, source->z * inverse};
    return inverse;
}

TransformRoutines VectorGetTransformRoutines() {
    const VectorModuleBlock* block = Block();
    return block ? block->routines : DefaultTransformRoutines();
}

EngineVector* TransformPointByMatrix(EngineVector* out, const EngineVector* in, const EngineMatrix* matrix) {
    // The routine's own return value is ignored, so an installed routine only has to fill out.
    VectorGetTransformRoutines().point(out, in, matrix);
    return out;
}

EngineVector* TransformPointsByMatrix(EngineVector* out, const EngineVector* in, std::int32_t count,
                                      const EngineMatrix* matrix) {
    VectorGetTransformRoutines().points(out, in, count, matrix);
    return out;
}

EngineVector* TransformVectorByMatrix(EngineVector* out, const EngineVector* in, const EngineMatrix* matrix) {
    VectorGetTransformRoutines().vector(out, in, matrix);
    return out;
}

EngineVector* TransformVectorsByMatrix(EngineVector* out, const EngineVector* in, std::int32_t count,
                                       const EngineMatrix* matrix) {
    VectorGetTransformRoutines().vectors(out, in, count, matrix);
    return out;
}

std::int32_t VectorSetTransformRoutines(TransformPointRoutine point, TransformPointsRoutine points,
                                        TransformPointRoutine vector, TransformPointsRoutine vectors) {
    VectorModuleBlock* block = Block();
    if (!block) {
        return 0;
    }
    // Null slots go back to the defaults, not to what was installed before: passing only a point
    // routine resets the other three.
    const TransformRoutines defaults = DefaultTransformRoutines();
    block->routines =
        TransformRoutines{point ? point : defaults.point, points ? points : defaults.points,
                          vector ? vector : defaults.vector, vectors ? vectors : defaults.vectors};
    return 1;
}

EngineBoundingBox* BoundingBoxFromPoints(EngineBoundingBox* box, const EngineVector* points,
                                         std::int32_t count) {
    if (count < 1) {
        return nullptr;
    }
    // Starting both corners at the first point avoids made-up limits. Points (1, 5, 0) and (3, 2,
    // 0) give minimum (1, 2, 0) and maximum (3, 5, 0).
    box->maximum = points[0];
    box->minimum = points[0];
    for (std::int32_t i = 1; i < count; ++i) {
        const EngineVector& p = points[i];
        box->minimum = EngineVector{p.x < box->minimum.x ? p.x : box->minimum.x,
                                    p.y < box->minimum.y ? p.y : box->minimum.y,
                                    p.z < box->minimum.z ? p.z : box->minimum.z};
        box->maximum = EngineVector{p.x > box->maximum.x ? p.x : box->maximum.x,
                                    p.y > box->maximum.y ? p.y : box->maximum.y,
                                    p.z > box->maximum.z ? p.z : box->maximum.z};
    }
    return box;
}

void* VectorModuleOpen(void* instance, std::int32_t offset, std::int32_t /*size*/) {
    auto* block = static_cast<VectorModuleBlock*>(PluginData(instance, offset));
    block->sqrtTable = static_cast<std::uint32_t*>(EngineMalloc(kTableBytes, kHintVectorTables));
    block->invSqrtTable = static_cast<std::uint32_t*>(EngineMalloc(kTableBytes, kHintVectorTables));
    // If either allocation fails both pointers are cleared and the open count stays as it was.
    if (!block->sqrtTable || !block->invSqrtTable) {
        EngineFree(block->sqrtTable);
        EngineFree(block->invSqrtTable);
        block->sqrtTable = nullptr;
        block->invSqrtTable = nullptr;
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, kTableBytes);
        return nullptr;
    }
    BuildSqrtTables(block->sqrtTable, block->invSqrtTable);
    block->routines = DefaultTransformRoutines();
    // Counted only once tables and routines are in place, because a positive count is what lets
    // Block() hand the block out.
    ++g_vectorModuleOpenCount;
    return instance;
}

void* VectorModuleClose(void* instance, std::int32_t offset, std::int32_t /*size*/) {
    auto* block = static_cast<VectorModuleBlock*>(PluginData(instance, offset));
    EngineFree(block->sqrtTable);
    EngineFree(block->invSqrtTable);
    block->sqrtTable = nullptr;
    block->invSqrtTable = nullptr;
    --g_vectorModuleOpenCount;
    return instance;
}

}  // namespace varnok::engine
