#pragma once
// Vectors: table square roots, normalisation, and transforming points and
// direction vectors by a matrix through routines chosen for the processor.
//
// Square roots come from two 4,096-entry tables indexed by the lowest
// exponent bit and the top 11 mantissa bits of the argument, so a result has
// the precision of 11 mantissa bits. The tables live in the vector module
// (id 0x401) of the started engine; the module also holds the installed
// transform routines.

#include <cstdint>

namespace varnok::engine {

struct EngineVector {
    float x;
    float y;
    float z;
};

// Maximum corner first, then the minimum corner.
struct EngineBoundingBox {
    EngineVector maximum;
    EngineVector minimum;
};

// A centre and a radius.
struct EngineSphere {
    float x, y, z;
    float radius;
};

struct EngineMatrix;

// The four transform routine kinds. Points get the matrix's position added;
// vectors ignore it. A count of 0 transforms nothing. Output may be the input.
using TransformPointRoutine = EngineVector* (*)(EngineVector* out, const EngineVector* in,
                                                const EngineMatrix* matrix);
using TransformPointsRoutine = EngineVector* (*)(EngineVector* out, const EngineVector* in,
                                                 std::int32_t count, const EngineMatrix* matrix);

struct TransformRoutines {
    TransformPointRoutine point;
    TransformPointsRoutine points;
    TransformPointRoutine vector;
    TransformPointsRoutine vectors;
};

// Approximate square root and inverse square root (0 for an argument whose
// bits are all zero, and 0 while the vector module is closed).
float ApproxSqrt(float x);
float ApproxInvSqrt(float x);

// |v| through the square-root table.
float VectorLength(const EngineVector* v);

// destination = source / |source|; returns the former length. A zero vector
// records error 25 and gives the zero vector and 0.
float VectorNormalise(EngineVector* destination, const EngineVector* source);
// The same without an error; returns the inverse of the former length.
float VectorNormaliseFast(EngineVector* destination, const EngineVector* source);

// Call the installed routine; each returns `out`.
EngineVector* TransformPointByMatrix(EngineVector* out, const EngineVector* in, const EngineMatrix* matrix);
EngineVector* TransformPointsByMatrix(EngineVector* out, const EngineVector* in, std::int32_t count,
                                      const EngineMatrix* matrix);
EngineVector* TransformVectorByMatrix(EngineVector* out, const EngineVector* in, const EngineMatrix* matrix);
EngineVector* TransformVectorsByMatrix(EngineVector* out, const EngineVector* in, std::int32_t count,
                                       const EngineMatrix* matrix);

// Installs transform routines; a null slot restores the default for that slot.
// Returns 1 (0 while the vector module is closed).
std::int32_t VectorSetTransformRoutines(TransformPointRoutine point, TransformPointsRoutine points,
                                        TransformPointRoutine vector, TransformPointsRoutine vectors);
// The routines in use: the installed ones while the module is open, else the defaults.
TransformRoutines VectorGetTransformRoutines();

// The box around `count` points. Null (box untouched) when count < 1.
EngineBoundingBox* BoundingBoxFromPoints(EngineBoundingBox* box, const EngineVector* points,
                                         std::int32_t count);

// The vector module (id 0x401) and its block in the engine instance.
inline constexpr std::int32_t kVectorModuleId = 0x401;
inline constexpr std::int32_t kSqrtTableEntries = 4096;
struct VectorModuleBlock {
    std::uint32_t* sqrtTable;
    std::uint32_t* invSqrtTable;
    TransformRoutines routines;
};
// Builds the tables (error 0x80000013 when they cannot be allocated; the
// open fails) and installs the default routines.
void* VectorModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* VectorModuleClose(void* instance, std::int32_t offset, std::int32_t size);
extern std::int32_t g_vectorModuleOffset;

// Fills the two tables (4,096 words each) as the module does at open.
void BuildSqrtTables(std::uint32_t* sqrtTable, std::uint32_t* invSqrtTable);
// The table lookups themselves, for callers holding the tables.
float TableSqrt(const std::uint32_t* sqrtTable, float x);
float TableInvSqrt(const std::uint32_t* invSqrtTable, float x);

}  // namespace varnok::engine
