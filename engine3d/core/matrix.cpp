/*
 * Builds, combines, inverts and tidies affine matrices, using the flag bits in each matrix to
 * choose cheaper paths. An identity flag turns a product into a copy, and orthonormal flags turn
 * an inverse into a transpose, so code that changes elements must also clear the flags it can no
 * longer vouch for. Real products go through a replaceable routine held in the module's block,
 * together with the free list and default tolerances. While the module is closed the arithmetic
 * still works from constant settings, but matrices can't be allocated and the routine can't be
 * replaced.
 */
#include "engine3d/core/matrix.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"

namespace varnok::engine {

// Block() finds the module's data through this offset, while open and close use the one passed to
// them, so both must name the same place.
std::int32_t g_matrixModuleOffset = -1;

namespace {

// Raised only after a successful open and lowered by close; Block() gives out the block only while
// it is positive.
std::int32_t g_matrixModuleOpenCount = 0;

// The matrix free list's record lives here, outside the engine's memory.
EngineFreeList g_matrixFreeListSpace;

constexpr std::uint32_t kMatricesPerBlock = 256;
// Keeps the 16-byte rows on 16-byte boundaries, as aligned four-float loads need.
constexpr std::uint32_t kMatrixAlignment = 16;
// Compared with sums of squared errors, so 0.01 corresponds to a combined error of about 0.1.
constexpr float kDefaultTolerance = 0.01f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr const char* kInvalidCombine = "Invalid combination type";

// What the matrix operations use while the module is closed: the settings
// the module starts with.
const MatrixModuleBlock kClosedSettings{
    nullptr, kMatrixIdentity, MatrixMultiplyDefault,
    MatrixTolerances{kDefaultTolerance, kDefaultTolerance, kDefaultTolerance}};

// Null while the module is closed. Callers that change or allocate from the block must test for
// it; callers that only read go through Settings().
MatrixModuleBlock* Block() {
    if (g_matrixModuleOpenCount <= 0) {
        return nullptr;
    }
    return static_cast<MatrixModuleBlock*>(EngineModuleBlock(g_matrixModuleOffset));
}

const MatrixModuleBlock& Settings() {
    const MatrixModuleBlock* block = Block();
    return block ? *block : kClosedSettings;
}

// The flag counts only if the module's mask also has the bit, so clearing the mask makes matrices
// go through the full arithmetic.
bool TreatedAsIdentity(const EngineMatrix& m) {
    return (Settings().identityMask & m.flags & kMatrixIdentity) != 0;
}

float Dot(const EngineVector& a, const EngineVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

EngineVector Cross(const EngineVector& a, const EngineVector& b) {
    return EngineVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

EngineVector Scaled(const EngineVector& v, float s) {
    return EngineVector{v.x * s, v.y * s, v.z * s};
}

// The length is only as exact as ApproxInvSqrt, so results are near unit length rather than
// exactly so.
EngineVector NormalisedApprox(const EngineVector& v) {
    return Scaled(v, ApproxInvSqrt(Dot(v, v)));
}

float Square(float x) {
    return x * x;
}

// a x b into a temporary through the installed routine, then the flags.
EngineMatrix Product(const EngineMatrix& a, const EngineMatrix& b, std::uint32_t flags) {
    EngineMatrix result = MatrixIdentity();
    // Writing to a local lets callers assign the result over an operand, even if the installed
    // routine writes its output while still reading its inputs. The flags are set afterwards
    // because the routine handles elements only.
    Settings().multiply(&result, &a, &b);
    result.flags = flags;
    return result;
}

// m combined with t (combine 1: t x m, combine 2: m x t) honouring identity flags.
EngineMatrix Concatenate(const EngineMatrix& m, const EngineMatrix& t, std::int32_t combine,
                         std::uint32_t flags) {
    // A short cut returns the other operand with its own flags; the flags argument applies only to
    // a computed product.
    if (TreatedAsIdentity(t)) {
        return m;
    }
    if (TreatedAsIdentity(m)) {
        return t;
    }
    return combine == kCombinePreConcat ? Product(t, m, flags) : Product(m, t, flags);
}

// Callers run this before touching the matrix, which is how an unknown operation leaves it
// unchanged.
bool ValidCombine(std::int32_t combine) {
    if (combine == kCombineReplace || combine == kCombinePreConcat || combine == kCombinePostConcat) {
        return true;
    }
    EngineRaiseError(kEngineCorePluginId, kErrInvalidCombine, kInvalidCombine);
    return false;
}

}  // namespace

EngineMatrix MatrixIdentity() {
    EngineMatrix m{};
    m.right = EngineVector{1.0f, 0.0f, 0.0f};
    m.up = EngineVector{0.0f, 1.0f, 0.0f};
    m.at = EngineVector{0.0f, 0.0f, 1.0f};
    m.position = EngineVector{0.0f, 0.0f, 0.0f};
    m.flags = kMatrixFlagsAll;
    return m;
}

// Rows of a are transformed by b's axes, and only the position row also gains b's position. With
// a's position (1, 2, 3) and b scaling by 2 with position (10, 0, 0), the result is (12, 4, 6).
void MatrixMultiplyDefault(EngineMatrix* destination, const EngineMatrix* a, const EngineMatrix* b) {
    const auto row = [b](const EngineVector& v) {
        return EngineVector{v.x * b->right.x + v.y * b->up.x + v.z * b->at.x,
                            v.x * b->right.y + v.y * b->up.y + v.z * b->at.y,
                            v.x * b->right.z + v.y * b->up.z + v.z * b->at.z};
    };
    const EngineVector right = row(a->right);
    const EngineVector up = row(a->up);
    const EngineVector at = row(a->at);
    const EngineVector moved = row(a->position);
    // Nothing is stored until all four rows are computed, so the destination may be a or b.
    destination->right = right;
    destination->up = up;
    destination->at = at;
    destination->position =
        EngineVector{moved.x + b->position.x, moved.y + b->position.y, moved.z + b->position.z};
}

// A closed module and an exhausted free list both end in the same out-of-memory error.
EngineMatrix* MatrixCreate() {
    MatrixModuleBlock* block = Block();
    void* entry = block ? FreeListAlloc(block->freeList, kHintMatrix) : nullptr;
    if (!entry) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, sizeof(EngineMatrix));
        return nullptr;
    }
    auto* matrix = static_cast<EngineMatrix*>(entry);
    *matrix = MatrixIdentity();
    return matrix;
}

// With a null matrix or a closed module nothing is freed, and the result is still 1.
std::int32_t MatrixDestroy(EngineMatrix* matrix) {
    MatrixModuleBlock* block = Block();
    if (block && matrix) {
        FreeListFree(block->freeList, matrix);
    }
    return 1;
}

// Needed after writing elements directly: a stale identity flag would make MatrixMultiply ignore
// this matrix, and stale orthonormal flags would make MatrixInvert merely transpose it.
EngineMatrix* MatrixMarkModified(EngineMatrix* matrix) {
    matrix->flags &= ~kMatrixFlagsAll;
    return matrix;
}

// A computed product keeps only the flags both operands have, since one skewed or scaled operand
// is enough to spoil the result.
EngineMatrix* MatrixMultiply(EngineMatrix* destination, const EngineMatrix* a, const EngineMatrix* b) {
    if (TreatedAsIdentity(*a)) {
        *destination = *b;
    } else if (TreatedAsIdentity(*b)) {
        *destination = *a;
    } else {
        *destination = Product(*a, *b, a->flags & b->flags);
    }
    return destination;
}

EngineMatrix* MatrixTransform(EngineMatrix* matrix, const EngineMatrix* transform, std::int32_t combine) {
    if (!ValidCombine(combine)) {
        return nullptr;
    }
    if (combine == kCombineReplace) {
        *matrix = *transform;
    } else {
        *matrix = Concatenate(*matrix, *transform, combine, matrix->flags & transform->flags);
    }
    return matrix;
}

// Builds the rotation from the axis and angle terms, then combines it. For axis (0, 0, 1) and 90
// degrees, oneMinusCos and sine are both 1, giving right (0, 1, 0), up (-1, 0, 0) and at (0, 0,
// 1). An axis that isn't unit length would make the orthonormal flags set here untrue.
EngineMatrix* MatrixRotateCosSin(EngineMatrix* matrix, const EngineVector* unitAxis, float oneMinusCos,
                                 float sine, std::int32_t combine) {
    if (!ValidCombine(combine)) {
        return nullptr;
    }
    const float x = unitAxis->x;
    const float y = unitAxis->y;
    const float z = unitAxis->z;
    const float c = oneMinusCos;
    const float s = sine;
    EngineMatrix rotation{};
    rotation.right = EngineVector{1.0f - c * (1.0f - x * x), c * x * y + s * z, c * x * z - s * y};
    rotation.up = EngineVector{c * x * y - s * z, 1.0f - c * (1.0f - y * y), c * y * z + s * x};
    rotation.at = EngineVector{c * x * z + s * y, c * y * z - s * x, 1.0f - c * (1.0f - z * z)};
    rotation.position = EngineVector{0.0f, 0.0f, 0.0f};
    rotation.flags = kMatrixOrthonormal;
    // Combining with an identity gives the rotation itself, so this case skips the multiply.
    if (combine == kCombineReplace || TreatedAsIdentity(*matrix)) {
        *matrix = rotation;
    } else if (combine == kCombinePreConcat) {
        *matrix = Product(rotation, *matrix, matrix->flags & kMatrixOrthonormal);
    } else {
        *matrix = Product(*matrix, rotation, matrix->flags & kMatrixOrthonormal);
    }
    return matrix;
}

// The axis may have any non-zero length, as it is normalised here. The combine value is checked in
// MatrixRotateCosSin, before the matrix is written.
EngineMatrix* MatrixRotateAboutAxis(EngineMatrix* matrix, const EngineVector* axis, float degrees,
                                    std::int32_t combine) {
    const EngineVector unit = NormalisedApprox(*axis);
    const float radians = degrees * kDegreesToRadians;
    const float cosine = static_cast<float>(std::cos(static_cast<double>(radians)));
    const float sine = static_cast<float>(std::sin(static_cast<double>(radians)));
    return MatrixRotateCosSin(matrix, &unit, 1.0f - cosine, sine, combine);
}

EngineMatrix* MatrixScale(EngineMatrix* matrix, const EngineVector* scale, std::int32_t combine) {
    if (!ValidCombine(combine)) {
        return nullptr;
    }
    // Copied first because the scale may point at one of the matrix's own rows.
    const EngineVector s = *scale;
    if (combine == kCombineReplace) {
        matrix->right = EngineVector{s.x, 0.0f, 0.0f};
        matrix->up = EngineVector{0.0f, s.y, 0.0f};
        matrix->at = EngineVector{0.0f, 0.0f, s.z};
        matrix->position = EngineVector{0.0f, 0.0f, 0.0f};
    } else if (combine == kCombinePreConcat) {
        // Scaling applied first stretches the axes and leaves the position alone. The
        // post-concatenate branch scales components of all four rows, so with x scale 2 a position
        // of (5, 0, 0) stays at 5 here but becomes 10 there.
        matrix->right = Scaled(matrix->right, s.x);
        matrix->up = Scaled(matrix->up, s.y);
        matrix->at = Scaled(matrix->at, s.z);
    } else {
        for (EngineVector* row : {&matrix->right, &matrix->up, &matrix->at, &matrix->position}) {
            *row = EngineVector{row->x * s.x, row->y * s.y, row->z * s.z};
        }
    }
    // Cleared for any scale, even (1, 1, 1); MatrixOptimise can restore the flags.
    matrix->flags &= ~kMatrixFlagsAll;
    return matrix;
}

EngineMatrix* MatrixTranslate(EngineMatrix* matrix, const EngineVector* translation, std::int32_t combine) {
    if (!ValidCombine(combine)) {
        return nullptr;
    }
    // Copied because the translation may be the matrix's own position, which the code below
    // overwrites.
    const EngineVector t = *translation;
    if (combine == kCombineReplace) {
        *matrix = MatrixIdentity();
        matrix->position = t;
    } else if (combine == kCombinePreConcat) {
        // Applied first, the offset passes through the matrix's axes. With right (2, 0, 0),
        // position (1, 0, 0) and t (3, 0, 0), x becomes 1 + 3 * 2 = 7, while post-concatenation
        // gives 1 + 3 = 4.
        const EngineVector& r = matrix->right;
        const EngineVector& u = matrix->up;
        const EngineVector& a = matrix->at;
        matrix->position.x += t.x * r.x + t.y * u.x + t.z * a.x;
        matrix->position.y += t.x * r.y + t.y * u.y + t.z * a.y;
        matrix->position.z += t.x * r.z + t.y * u.z + t.z * a.z;
    } else {
        matrix->position =
            EngineVector{matrix->position.x + t.x, matrix->position.y + t.y, matrix->position.z + t.z};
    }
    // Moving the position leaves the axes as they were, so the unit and orthogonal flags stay
    // valid.
    matrix->flags &= ~kMatrixIdentity;
    return matrix;
}

// The signed volume spanned by the axes; position plays no part. Axes scaled by 2, 3 and 4 give
// 24, and a mirrored matrix gives a negative value.
float MatrixDeterminant(const EngineMatrix* matrix) {
    return Dot(matrix->right, Cross(matrix->up, matrix->at));
}

EngineMatrix* MatrixInvert(EngineMatrix* destination, const EngineMatrix* source) {
    // Works from a copy so that the destination may be the source.
    const EngineMatrix s = *source;
    if (TreatedAsIdentity(s)) {
        *destination = s;
        return destination;
    }
    EngineMatrix d{};
    // Both the unit and orthogonal bits are required, since a transpose is the inverse only when
    // both hold.
    if ((s.flags & kMatrixOrthonormal) == kMatrixOrthonormal) {
        d.right = EngineVector{s.right.x, s.up.x, s.at.x};
        d.up = EngineVector{s.right.y, s.up.y, s.at.y};
        d.at = EngineVector{s.right.z, s.up.z, s.at.z};
        const EngineVector& p = s.position;
        // The inverse must undo the offset after rotating it back. With right (0, 1, 0), up (-1,
        // 0, 0) and position (5, 0, 0), this gives (0, 5, 0).
        d.position = EngineVector{-Dot(p, s.right), -Dot(p, s.up), -Dot(p, s.at)};
        d.flags = kMatrixOrthonormal;
        *destination = d;
        return destination;
    }
    // The columns of the inverse are up x at, at x right and right x up over
    // the determinant. A singular matrix (determinant zero, of either sign)
    // keeps the adjugate unscaled rather than dividing by zero.
    const EngineVector c0 = Cross(s.up, s.at);
    const EngineVector c1 = Cross(s.at, s.right);
    const EngineVector c2 = Cross(s.right, s.up);
    const float determinant = Dot(s.right, c0);
    // Only an exact zero is treated as singular. For axes scaled by 2, 4 and 5 the determinant is
    // 40 and c0.x is 20, so the first element becomes 0.5.
    const float scale = determinant == 0.0f ? 1.0f : 1.0f / determinant;
    d.right = EngineVector{c0.x * scale, c1.x * scale, c2.x * scale};
    d.up = EngineVector{c0.y * scale, c1.y * scale, c2.y * scale};
    d.at = EngineVector{c0.z * scale, c1.z * scale, c2.z * scale};
    const EngineVector& p = s.position;
    d.position = EngineVector{-(p.x * d.right.x + p.y * d.up.x + p.z * d.at.x),
                              -(p.x * d.right.y + p.y * d.up.y + p.z * d.at.y),
                              -(p.x * d.right.z + p.y * d.up.z + p.z * d.at.z)};
    // The inverse of a general matrix claims nothing about its axes, so later operations take the
    // full path.
    d.flags = 0;
    *destination = d;
    return destination;
}

// Keeps one axis, rebuilds another from a cross product and straightens the remaining one against
// both. It works on local copies, which lets the destination be the source.
EngineMatrix* MatrixOrthonormalise(EngineMatrix* destination, const EngineMatrix* source) {
    EngineVector axes[3] = {NormalisedApprox(source->right), NormalisedApprox(source->up),
                            NormalisedApprox(source->at)};
    enum { kRight = 0, kUp = 1, kAt = 2 };
    int keep = kRight;
    const auto isZero = [](const EngineVector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; };
    // The choice puts a zero axis last in the cyclic order, where it is rebuilt from the other
    // two: a zero right axis keeps up, then right = up x at.
    if (isZero(axes[kRight])) {
        keep = kUp;
    } else if (isZero(axes[kUp])) {
        keep = kAt;
    } else if (isZero(axes[kAt])) {
        keep = kRight;
    } else {
        // The smallest value marks the pair closest to perpendicular, and the kept axis begins
        // that pair in cyclic order. With d1 = 0.1, d2 = 0.5 and d3 = 0.3, up is kept, at is
        // straightened and right is rebuilt.
        const float d1 = std::fabs(Dot(axes[kAt], axes[kUp]));
        const float d2 = std::fabs(Dot(axes[kAt], axes[kRight]));
        const float d3 = std::fabs(Dot(axes[kUp], axes[kRight]));
        if (d1 < d2) {
            keep = d1 < d3 ? kUp : kRight;
        } else {
            keep = d3 > d2 ? kAt : kRight;
        }
    }
    // Cyclic order (right, up, at) starting at the kept axis.
    EngineVector& k = axes[keep];
    EngineVector& l = axes[(keep + 1) % 3];
    EngineVector& m = axes[(keep + 2) % 3];
    // The cross product in cyclic order makes the result right-handed, so a mirrored input has
    // this axis reversed. The next line then removes from l its part along k.
    m = NormalisedApprox(Cross(k, l));
    l = NormalisedApprox(Cross(m, k));
    const std::uint32_t flags = (source->flags & ~kMatrixIdentity) | kMatrixOrthonormal;
    destination->right = axes[kRight];
    destination->up = axes[kUp];
    destination->at = axes[kAt];
    destination->position = source->position;
    destination->flags = flags;
    return destination;
}

// Measures the axes and rebuilds the three flag bits from scratch, leaving other bits alone. An
// element that is not a number fails the comparisons it enters, so the flags depending on it stay
// clear.
EngineMatrix* MatrixOptimise(EngineMatrix* matrix, const MatrixTolerances* tolerances) {
    const MatrixTolerances& limits = tolerances ? *tolerances : Settings().tolerances;
    const EngineMatrix& m = *matrix;
    // Sums the squared errors of the squared lengths. A single axis of length 1.05 gives (1.1025 -
    // 1) squared, about 0.0105, which just misses the default limit of 0.01.
    const float unitError = Square(Dot(m.right, m.right) - 1.0f) + Square(Dot(m.up, m.up) - 1.0f) +
                            Square(Dot(m.at, m.at) - 1.0f);
    const float orthogonalError =
        Square(Dot(m.at, m.right)) + Square(Dot(m.at, m.up)) + Square(Dot(m.right, m.up));
    std::uint32_t flags = matrix->flags & ~kMatrixFlagsAll;
    if (unitError <= limits.unitLength) {
        flags |= kMatrixUnitAxes;
    }
    if (orthogonalError <= limits.orthogonality) {
        flags |= kMatrixOrthogonal;
    }
    // Identity is tested only after both other properties hold, so the identity flag is never set
    // here without them.
    if ((flags & kMatrixOrthonormal) == kMatrixOrthonormal) {
        const float identityError = Square(m.right.x - 1.0f) + Square(m.right.y) + Square(m.right.z) +
                                    Square(m.up.x) + Square(m.up.y - 1.0f) + Square(m.up.z) + Square(m.at.x) +
                                    Square(m.at.y) + Square(m.at.z - 1.0f) + Square(m.position.x) +
                                    Square(m.position.y) + Square(m.position.z);
        // Later products treat a flagged matrix as an exact identity. At the default limit, an
        // offset of 0.05 on one axis adds only 0.0025, so it can be flagged and its offset then
        // dropped.
        if (identityError <= limits.identity) {
            flags |= kMatrixIdentity;
        }
    }
    matrix->flags = flags;
    return matrix;
}

// Affects each product that isn't answered by an identity short cut. The routine need not set
// flags, as Product does that afterwards.
std::int32_t MatrixSetMultiplyRoutine(MatrixMultiplyRoutine routine) {
    MatrixModuleBlock* block = Block();
    if (!block) {
        return 0;
    }
    block->multiply = routine ? routine : MatrixMultiplyDefault;
    return 1;
}

void* MatrixModuleOpen(void* instance, std::int32_t offset, std::int32_t /*size*/) {
    auto* block = static_cast<MatrixModuleBlock*>(PluginData(instance, offset));
    block->freeList = FreeListCreatePreallocated(sizeof(EngineMatrix), kMatricesPerBlock, kMatrixAlignment, 1,
                                                 &g_matrixFreeListSpace, kHintMatrixFreeList);
    // Returning before the count is raised keeps Block() null, so matrix operations stay on the
    // closed settings.
    if (!block->freeList) {
        return nullptr;
    }
    block->identityMask = kMatrixIdentity;
    block->multiply = MatrixMultiplyDefault;
    block->tolerances = MatrixTolerances{kDefaultTolerance, kDefaultTolerance, kDefaultTolerance};
    ++g_matrixModuleOpenCount;
    return instance;
}

void* MatrixModuleClose(void* instance, std::int32_t offset, std::int32_t /*size*/) {
    auto* block = static_cast<MatrixModuleBlock*>(PluginData(instance, offset));
    if (block->freeList) {
        FreeListDestroy(block->freeList);
        block->freeList = nullptr;
    }
    // Once the count drops to zero, Settings() falls back to the constants, and any installed
    // multiply routine is no longer used.
    --g_matrixModuleOpenCount;
    return instance;
}

}  // namespace varnok::engine
