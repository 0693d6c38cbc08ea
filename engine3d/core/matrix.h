#pragma once
// Matrices: 4 x 3 affine transforms with flags that let products with the
// identity be copies and inverses of orthonormal matrices be transposes.
//
// Points are row vectors: p' = p.x * right + p.y * up + p.z * at + position,
// and a product A x B applies A first, then B. Each row is 16 bytes so it can
// be loaded as four floats; the fourth word of the first row holds the flags,
// the other fourth words carry nothing.
//
// Combine operations: 0 replace, 1 pre-concatenate (the new transform is
// applied first), 2 post-concatenate (applied last).

#include <cstdint>

#include "engine3d/core/vector.h"

namespace varnok::engine {

struct EngineMatrix {
    EngineVector right;
    std::uint32_t flags;
    EngineVector up;
    std::uint32_t pad1;
    EngineVector at;
    std::uint32_t pad2;
    EngineVector position;
    std::uint32_t pad3;
};
static_assert(sizeof(EngineMatrix) == 64, "a matrix is four rows of 16 bytes");

inline constexpr std::uint32_t kMatrixUnitAxes = 0x00001;
inline constexpr std::uint32_t kMatrixOrthogonal = 0x00002;
inline constexpr std::uint32_t kMatrixOrthonormal = 0x00003;
inline constexpr std::uint32_t kMatrixIdentity = 0x20000;
inline constexpr std::uint32_t kMatrixFlagsAll = 0x20003;

inline constexpr std::int32_t kCombineReplace = 0;
inline constexpr std::int32_t kCombinePreConcat = 1;
inline constexpr std::int32_t kCombinePostConcat = 2;

// Tolerances of `MatrixOptimise`: unit length, orthogonality, identity.
struct MatrixTolerances {
    float unitLength;
    float orthogonality;
    float identity;
};

// (destination, a, b): destination = a x b, elements only (flags are the caller's).
using MatrixMultiplyRoutine = void (*)(EngineMatrix* destination, const EngineMatrix* a,
                                       const EngineMatrix* b);

// The identity matrix with flags 0x20003.
EngineMatrix MatrixIdentity();

// A new identity matrix from the matrix free list; null (error 0x80000013)
// when none can be had or the module is closed.
EngineMatrix* MatrixCreate();
// Returns the matrix to the free list. Returns 1.
std::int32_t MatrixDestroy(EngineMatrix* matrix);

// Clears the identity and orthonormal flags after a change of elements.
EngineMatrix* MatrixMarkModified(EngineMatrix* matrix);

// destination = a x b. The destination may be one of the operands.
EngineMatrix* MatrixMultiply(EngineMatrix* destination, const EngineMatrix* a, const EngineMatrix* b);
// Combines `transform` into `matrix`; null (error 0x80000003, matrix
// unchanged) for an unknown combine operation. Same for the four below.
EngineMatrix* MatrixTransform(EngineMatrix* matrix, const EngineMatrix* transform, std::int32_t combine);
EngineMatrix* MatrixRotateAboutAxis(EngineMatrix* matrix, const EngineVector* axis, float degrees,
                                    std::int32_t combine);
// `unitAxis` must have unit length; `oneMinusCos` = 1 - cos(angle).
EngineMatrix* MatrixRotateCosSin(EngineMatrix* matrix, const EngineVector* unitAxis, float oneMinusCos,
                                 float sine, std::int32_t combine);
EngineMatrix* MatrixScale(EngineMatrix* matrix, const EngineVector* scale, std::int32_t combine);
EngineMatrix* MatrixTranslate(EngineMatrix* matrix, const EngineVector* translation, std::int32_t combine);

// destination = inverse of source. An identity-flagged source is copied; an
// orthonormal-flagged one is inverted as its transpose (trusting the flags);
// otherwise the general inverse, where a singular matrix yields its
// adjugate unscaled. The destination may be the source.
EngineMatrix* MatrixInvert(EngineMatrix* destination, const EngineMatrix* source);
// Makes the axes unit length and mutually orthogonal, keeping the axis that
// is already closest to orthogonal to the others. The destination may be the source.
EngineMatrix* MatrixOrthonormalise(EngineMatrix* destination, const EngineMatrix* source);
// Recomputes the flags from the elements within `tolerances` (the module's
// when null).
EngineMatrix* MatrixOptimise(EngineMatrix* matrix, const MatrixTolerances* tolerances);
// right . (up x at)
float MatrixDeterminant(const EngineMatrix* matrix);
// Installs a multiply routine (null: the default). Returns 1 (0 while the module is closed).
std::int32_t MatrixSetMultiplyRoutine(MatrixMultiplyRoutine routine);

// The portable multiply routine.
void MatrixMultiplyDefault(EngineMatrix* destination, const EngineMatrix* a, const EngineMatrix* b);

// The matrix module (id 0x402) and its block in the engine instance.
inline constexpr std::int32_t kMatrixModuleId = 0x402;
struct EngineFreeList;
struct MatrixModuleBlock {
    EngineFreeList* freeList;
    std::uint32_t identityMask;  // 0x20000: identity flags are honoured by short cuts
    MatrixMultiplyRoutine multiply;
    MatrixTolerances tolerances;  // 0.01 each
};
void* MatrixModuleOpen(void* instance, std::int32_t offset, std::int32_t size);
void* MatrixModuleClose(void* instance, std::int32_t offset, std::int32_t size);
extern std::int32_t g_matrixModuleOffset;

}  // namespace varnok::engine
