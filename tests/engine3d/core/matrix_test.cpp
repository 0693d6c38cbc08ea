/*
 * Checks the engine's maths: table-based square roots, vector normalising, matrix building,
 * combining and inverting, and the interchangeable point and vector transform routines. Most tests
 * run on a fixture that starts the engine, because the maths modules work only while it is open,
 * and they read failures back through the engine's error record. Matrices are judged mainly by
 * what they do to a point, using the default transform routines as the reference. Comparisons are
 * either within a tolerance or bit for bit, and the choice is part of what each test demands. A
 * matrix's flags and its elements are checked separately, since several operations act on the
 * flags alone.
 */
#include "engine3d/core/matrix.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/processor_maths.h"
#include "engine3d/core/transform_routines.h"
#include "engine3d/core/vector.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace varnok::engine {
namespace {

// A started engine on the null driver: the maths modules are open.
class MathsTest : public ::testing::Test {
protected:
    // The order is fixed: initialise, check that both maths modules were given an offset, open
    // with a window, then start. The last read empties the error record, so a test that expects
    // kErrNone is not upset by something recorded during start-up.
    void SetUp() override {
        ASSERT_NE(EngineInit(nullptr, 0, 0x10000), 0);
        ASSERT_GE(g_vectorModuleOffset, 0);
        ASSERT_GE(g_matrixModuleOffset, 0);
        ASSERT_NE(EngineOpen(&window_), 0);
        ASSERT_NE(EngineStart(), 0);
        EngineError discard;
        ErrorGet(&discard);
    }
    // Undoes SetUp in reverse order: stop, close, shut down.
    void TearDown() override {
        EngineStop();
        EngineClose();
        EngineShutdown();
    }
    // Reading the record also clears it, so each call reports only what happened since the
    // previous one. The tests rely on this when they expect kErrNone straight after an expected
    // failure.
    static EngineError TakeError() {
        EngineError e{};
        ErrorGet(&e);
        return e;
    }

    // Holds its own address, which gives a non-null window handle without creating a window.
    void* window_ = &window_;
};

// Value-initialises first, so padding words are zero and not left indeterminate.
EngineMatrix MakeMatrix(EngineVector r, EngineVector u, EngineVector a, EngineVector p, std::uint32_t flags) {
    EngineMatrix m{};
    m.right = r;
    m.up = u;
    m.at = a;
    m.position = p;
    m.flags = flags;
    return m;
}

// Uses the default routines directly, not the installed ones, so a matrix test does not depend on
// which family the processor selects.
EngineVector Apply(const EngineMatrix& m, EngineVector p) {
    EngineVector out;
    DefaultTransformRoutines().point(&out, &p, &m);
    return out;
}

// A tolerance of 0.0f asks for equal values, though it still accepts 0.0 against -0.0.
void ExpectNear(EngineVector actual, EngineVector expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Stricter than ==: 0.0 and -0.0 differ here, while two NaNs with the same pattern match.
bool SameBits(EngineVector a, EngineVector b) {
    return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
           std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
           std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
}

// Leaves out flags and padding, so tests that care about the flags compare them on their own.
bool SameElements(const EngineMatrix& a, const EngineMatrix& b) {
    return SameBits(a.right, b.right) && SameBits(a.up, b.up) && SameBits(a.at, b.at) &&
           SameBits(a.position, b.position);
}

// A skewed, scaled, translated matrix with no flags.
const EngineMatrix kSkewed =
    MakeMatrix({2.0f, 0.5f, 0.0f}, {0.25f, 3.0f, 1.0f}, {0.0f, -1.0f, 1.5f}, {4.0f, -2.0f, 7.0f}, 0);

// The inverse root of 0 is defined as 0, not infinity. The loop multiplies by 1.37 to visit about
// 95 values over thirteen decades, so mantissas and both odd and even exponents get covered.
TEST_F(MathsTest, SqrtTablesHitExactPointsAndKeepElevenBitsElsewhere) {
    EXPECT_EQ(ApproxSqrt(4.0f), 2.0f);
    EXPECT_EQ(ApproxInvSqrt(4.0f), 0.5f);
    EXPECT_EQ(ApproxSqrt(1.0f), 1.0f);
    EXPECT_EQ(ApproxSqrt(0.0f), 0.0f);
    EXPECT_EQ(ApproxInvSqrt(0.0f), 0.0f);
    for (float x = 1.0e-6f; x < 1.0e7f; x *= 1.37f) {
        const double root = std::sqrt(static_cast<double>(x));
        // Dividing by the true root turns the check into a relative error, at most 1/2048 or
        // 2^-11, whatever the size of x.
        EXPECT_NEAR(ApproxSqrt(x) / root, 1.0, 1.0 / 2048) << x;
        EXPECT_NEAR(ApproxInvSqrt(x) * root, 1.0, 1.0 / 2048) << x;
    }
}

TEST_F(MathsTest, NormaliseReportsZeroVectors) {
    EngineVector v{3.0f, 0.0f, 4.0f};
    EngineVector n{};
    // A 3-4-5 triangle: the length is 5 and the unit vector is 3/5, 0, 4/5. The tolerance scales
    // with the length because the root is approximate.
    EXPECT_NEAR(VectorNormalise(&n, &v), 5.0f, 5.0f / 2048);
    ExpectNear(n, {0.6f, 0.0f, 0.8f}, 1e-3f);
    EXPECT_EQ(TakeError().code, kErrNone);

    const EngineVector zero{0.0f, 0.0f, 0.0f};
    // Filled with nines so that the zeros expected below prove the output was written and not just
    // left alone.
    n = EngineVector{9.0f, 9.0f, 9.0f};
    EXPECT_EQ(VectorNormalise(&n, &zero), 0.0f);
    EXPECT_TRUE(SameBits(n, zero));
    const EngineError e = TakeError();
    EXPECT_EQ(e.pluginId, kEngineCorePluginId);
    EXPECT_EQ(e.code, kCoreErrZeroVector);

    // The fast form answers the inverse length and records nothing.
    EXPECT_NEAR(VectorNormaliseFast(&n, &v), 0.2f, 0.2f / 2048);
    EXPECT_EQ(VectorNormaliseFast(&n, &zero), 0.0f);
    EXPECT_EQ(TakeError().code, kErrNone);
    EXPECT_NEAR(VectorLength(&v), 5.0f, 5.0f / 2048);
}

TEST_F(MathsTest, CreatedMatricesAreFlaggedIdentity) {
    EngineMatrix* m = MatrixCreate();
    ASSERT_NE(m, nullptr);
    // Flags and elements must agree from the start, because multiply and invert trust the flags
    // without looking at the elements.
    EXPECT_EQ(m->flags, kMatrixFlagsAll);
    EXPECT_TRUE(SameElements(*m, MatrixIdentity()));
    EXPECT_EQ(MatrixDestroy(m), 1);
}

TEST_F(MathsTest, MultiplyTakesIdentityShortCutsOnFlagsAlone) {
    // Flagged identity but not identity elements: the flag wins.
    EngineMatrix fakeIdentity = kSkewed;
    fakeIdentity.flags = kMatrixFlagsAll;
    // A quarter turn that takes x to y, followed by a move of (1, 2, 3).
    EngineMatrix other = MakeMatrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 3}, kMatrixOrthonormal);
    EngineMatrix d{};
    MatrixMultiply(&d, &fakeIdentity, &other);
    EXPECT_TRUE(SameElements(d, other));
    EXPECT_EQ(d.flags, other.flags);
    // The same shortcut with the flagged operand second; the skewed elements must again have no
    // effect.
    MatrixMultiply(&d, &other, &fakeIdentity);
    EXPECT_TRUE(SameElements(d, other));
}

TEST_F(MathsTest, MultiplyAppliesFirstOperandFirst) {
    const EngineMatrix a = kSkewed;
    EngineMatrix b = MakeMatrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 3}, kMatrixOrthonormal);
    EngineMatrix ab{};
    MatrixMultiply(&ab, &a, &b);
    const EngineVector p{0.5f, -1.5f, 2.0f};
    // Traced by hand: a takes p to (4.625, -8.25, 8.5), and b then takes that to (9.25, 6.625,
    // 11.5). Multiplying in the other order would give a different point.
    ExpectNear(Apply(ab, p), Apply(b, Apply(a, p)), 1e-5f);
    // A product keeps only the properties both operands claim. Here a has no flags, so the result
    // has none.
    EXPECT_EQ(ab.flags, a.flags & b.flags);
    // The destination may be an operand.
    MatrixMultiply(&b, &a, &b);
    EXPECT_TRUE(SameElements(b, ab));
}

// Each case follows the point (1, 1, 1). Scaling then shifting gives 2 + 1 = 3 in x, while
// shifting then scaling gives (1 + 1) * 2 = 4, so x alone shows which operation came first. The
// values are exact in floating point, hence the zero tolerance.
TEST_F(MathsTest, CombineOperationsOrderTransforms) {
    const EngineVector shift{1.0f, 0.0f, 0.0f};
    const EngineVector twice{2.0f, 2.0f, 2.0f};
    const EngineVector p{1.0f, 1.0f, 1.0f};

    EngineMatrix m{};
    MatrixScale(&m, &twice, kCombineReplace);
    // A scale drops every flag, even though its axes are still at right angles; only
    // MatrixOptimise works that out from the elements.
    EXPECT_EQ(m.flags & kMatrixFlagsAll, 0u);
    MatrixTranslate(&m, &shift, kCombinePostConcat);  // scale, then shift
    ExpectNear(Apply(m, p), {3.0f, 2.0f, 2.0f}, 0.0f);

    MatrixScale(&m, &twice, kCombineReplace);
    MatrixTranslate(&m, &shift, kCombinePreConcat);  // shift, then scale
    ExpectNear(Apply(m, p), {4.0f, 2.0f, 2.0f}, 0.0f);

    MatrixTranslate(&m, &shift, kCombineReplace);
    // A pure translation has unit axes at right angles but is not an identity, so just the
    // orthonormal flags remain.
    EXPECT_EQ(m.flags & kMatrixFlagsAll, kMatrixOrthonormal);
    MatrixScale(&m, &twice, kCombinePostConcat);  // shift, then scale (position too)
    ExpectNear(Apply(m, p), {4.0f, 2.0f, 2.0f}, 0.0f);
    EXPECT_EQ(m.flags & kMatrixFlagsAll, 0u);

    MatrixTranslate(&m, &shift, kCombineReplace);
    // Pre-concatenation scales the axes but leaves the position at 1, so x becomes 2 + 1 = 3.
    MatrixScale(&m, &twice, kCombinePreConcat);  // scale, then shift
    ExpectNear(Apply(m, p), {3.0f, 2.0f, 2.0f}, 0.0f);

    // MatrixTransform: pre puts the transform first, post last.
    EngineMatrix scale{};
    MatrixScale(&scale, &twice, kCombineReplace);
    MatrixTranslate(&m, &shift, kCombineReplace);
    MatrixTransform(&m, &scale, kCombinePreConcat);
    ExpectNear(Apply(m, p), {3.0f, 2.0f, 2.0f}, 0.0f);
    MatrixTranslate(&m, &shift, kCombineReplace);
    MatrixTransform(&m, &scale, kCombinePostConcat);
    ExpectNear(Apply(m, p), {4.0f, 2.0f, 2.0f}, 0.0f);
}

// Runs four operations through one signature so that they share the same checks. The vector (1, 2,
// 3) is a valid scale, shift and axis, which leaves the combine value as the only reason to fail.
TEST_F(MathsTest, UnknownCombineFailsAndLeavesTheMatrix) {
    const EngineVector v{1.0f, 2.0f, 3.0f};
    const EngineMatrix t = kSkewed;
    using Op = EngineMatrix* (*)(EngineMatrix*, const EngineVector*, const EngineMatrix*, std::int32_t);
    // The lambdas capture nothing, so they convert to plain function pointers; each ignores the
    // argument its operation does not need.
    const Op ops[] = {
        [](EngineMatrix* m, const EngineVector* s, const EngineMatrix*, std::int32_t c) {
            return MatrixScale(m, s, c);
        },
        [](EngineMatrix* m, const EngineVector* s, const EngineMatrix*, std::int32_t c) {
            return MatrixTranslate(m, s, c);
        },
        [](EngineMatrix* m, const EngineVector* s, const EngineMatrix*, std::int32_t c) {
            return MatrixRotateAboutAxis(m, s, 30.0f, c);
        },
        [](EngineMatrix* m, const EngineVector*, const EngineMatrix* x, std::int32_t c) {
            return MatrixTransform(m, x, c);
        },
    };
    for (const Op op : ops) {
        for (const std::int32_t combine : {3, -1}) {
            EngineMatrix m = kSkewed;
            EXPECT_EQ(op(&m, &v, &t, combine), nullptr);
            // The combine value has to be rejected before the matrix is written, or a failed call
            // would leave it half changed.
            EXPECT_TRUE(SameElements(m, kSkewed));
            const EngineError e = TakeError();
            EXPECT_EQ(e.code, kErrInvalidCombine);
        }
    }
}

// The axis has length 2, so the routine has to normalise it; otherwise the result would be no pure
// rotation. Angles are in degrees, and a positive quarter turn about z takes x to y.
TEST_F(MathsTest, RotationAboutAnUnnormalisedAxis) {
    EngineMatrix m = MatrixIdentity();
    const EngineVector axis{0.0f, 0.0f, 2.0f};
    ASSERT_EQ(MatrixRotateAboutAxis(&m, &axis, 90.0f, kCombineReplace), &m);
    EXPECT_EQ(m.flags, kMatrixOrthonormal);
    ExpectNear(Apply(m, {1.0f, 0.0f, 0.0f}), {0.0f, 1.0f, 0.0f}, 1e-3f);

    // Pre-concatenating onto a translation rotates before moving.
    const EngineVector shift{5.0f, 0.0f, 0.0f};
    MatrixTranslate(&m, &shift, kCombineReplace);
    MatrixRotateAboutAxis(&m, &axis, 90.0f, kCombinePreConcat);
    // Rotating first takes (1, 0, 0) to (0, 1, 0), and the shift then adds 5 in x.
    ExpectNear(Apply(m, {1.0f, 0.0f, 0.0f}), {5.0f, 1.0f, 0.0f}, 1e-3f);
    EXPECT_EQ(m.flags, kMatrixOrthonormal);
    MatrixTranslate(&m, &shift, kCombineReplace);
    MatrixRotateAboutAxis(&m, &axis, 90.0f, kCombinePostConcat);
    // Moving first gives (6, 0, 0), and the quarter turn then carries it to (0, 6, 0). The
    // position turns along with the axes.
    ExpectNear(Apply(m, {1.0f, 0.0f, 0.0f}), {0.0f, 6.0f, 0.0f}, 1e-3f);
}

// Three paths are chosen by the flags: identity copies, orthonormal transposes, and anything else
// goes through the full inverse. Matrices whose flags do not fit their elements show which path
// ran.
TEST_F(MathsTest, InvertUsesFlagsThenTheGeneralInverse) {
    // General inverse: m x inverse(m) is the identity.
    EngineMatrix inverse{};
    MatrixInvert(&inverse, &kSkewed);
    EXPECT_EQ(inverse.flags, 0u);
    const EngineVector p{1.5f, -3.0f, 0.25f};
    ExpectNear(Apply(inverse, Apply(kSkewed, p)), p, 1e-4f);

    // Flagged orthonormal but skewed: the transpose form, not the true inverse.
    EngineMatrix trusted = kSkewed;
    trusted.flags = kMatrixOrthonormal;
    // Source and destination are the same matrix, so the routine must not read an element it has
    // already overwritten.
    MatrixInvert(&trusted, &trusted);
    EXPECT_EQ(trusted.flags, kMatrixOrthonormal);
    EXPECT_TRUE(SameBits(trusted.right, {2.0f, 0.25f, 0.0f}));
    EXPECT_TRUE(SameBits(trusted.up, {0.5f, 3.0f, -1.0f}));
    EXPECT_TRUE(SameBits(trusted.at, {0.0f, 1.0f, 1.5f}));
    const EngineVector q = kSkewed.position;
    // The new position is the old one dotted with the old axes and negated: -(4 * 2 + -2 * 0.5 + 7
    // * 0) = -7 in x.
    EXPECT_EQ(trusted.position.x, -(q.x * 2.0f + q.y * 0.5f + q.z * 0.0f));

    // Flagged identity: a copy.
    EngineMatrix fake = kSkewed;
    fake.flags = kMatrixFlagsAll;
    MatrixInvert(&inverse, &fake);
    EXPECT_TRUE(SameElements(inverse, fake));
}

// A singular matrix has no inverse, yet the call must still give usable numbers: the adjugate,
// left undivided. In the first matrix up is twice right, in the second right is zero (with a
// negative zero in x), and in the third all three axes are zero.
TEST_F(MathsTest, SingularMatricesInvertToTheirFiniteAdjugate) {
    // Zero determinant of either sign: no division, finite elements.
    const EngineMatrix singulars[] = {
        MakeMatrix({1, 2, 3}, {2, 4, 6}, {0, 1, 1}, {1, 1, 1}, 0),
        MakeMatrix({-0.0f, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 0),
        MakeMatrix({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {3, 4, 5}, 0),
    };
    for (const EngineMatrix& s : singulars) {
        EXPECT_EQ(MatrixDeterminant(&s), 0.0f);
        EngineMatrix inverse{};
        MatrixInvert(&inverse, &s);
        for (const EngineVector* row : {&inverse.right, &inverse.up, &inverse.at, &inverse.position}) {
            EXPECT_TRUE(std::isfinite(row->x) && std::isfinite(row->y) && std::isfinite(row->z));
        }
    }
    // The adjugate's first column is up x at.
    EngineMatrix inverse{};
    MatrixInvert(&inverse, &singulars[0]);
    // Up (2, 4, 6) crossed with at (0, 1, 1) begins with 4 - 6 = -2 and 0 - 2 = -2. The cross
    // product lies down the x elements of the rows, not along one row.
    EXPECT_EQ(inverse.right.x, 4.0f * 1 - 6.0f * 1);
    EXPECT_EQ(inverse.up.x, 6.0f * 0 - 2.0f * 1);
}

TEST_F(MathsTest, OrthonormaliseKeepsTheRightAxis) {
    // Right axis zero: up is kept, right and at are rebuilt.
    EngineMatrix m = MakeMatrix({0, 0, 0}, {0, 2, 0}, {0.3f, 0.2f, 1}, {7, 8, 9}, kMatrixIdentity);
    EngineMatrix d{};
    // The source is wrongly flagged as identity, yet its axes are still rebuilt, so this routine
    // does not take the flag shortcut.
    MatrixOrthonormalise(&d, &m);
    ExpectNear(d.up, {0, 1, 0}, 1e-3f);
    // Right comes from up x at: (0, 1, 0) x (0.3, 0.2, 1) = (1, 0, -0.3), divided by its length
    // sqrt(1.09).
    ExpectNear(d.right, {1.0f / std::sqrt(1.09f), 0, -0.3f / std::sqrt(1.09f)}, 2e-3f);
    EXPECT_EQ(d.flags, kMatrixOrthonormal);
    EXPECT_TRUE(SameBits(d.position, m.position));

    // A general skewed matrix comes out orthonormal and right-handed.
    MatrixOrthonormalise(&d, &kSkewed);
    // Recomputes the flags from the elements, so the next check tests the numbers and not the flag
    // that MatrixOrthonormalise set by itself.
    MatrixOptimise(&d, nullptr);
    EXPECT_EQ(d.flags & kMatrixOrthonormal, kMatrixOrthonormal);
    // A determinant near +1 means right-handed; a mirrored set of unit axes would give -1.
    EXPECT_NEAR(MatrixDeterminant(&d), 1.0f, 5e-3f);
}

TEST_F(MathsTest, OptimiseRecomputesFlagsWithinTolerances) {
    struct Case {
        EngineMatrix m;
        std::uint32_t flags;
    };
    // The input flags are wrong on purpose, so a result that merely kept them would fail. A
    // position of 0.05 still counts as identity but 0.2 does not. A right axis of length 2 leaves
    // the axes orthogonal but not unit. In the last case both lengths are 1 (0.36 + 0.64), but
    // right and up have a dot product of 0.6.
    const Case cases[] = {
        {MakeMatrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.05f, 0, 0}, 0), kMatrixFlagsAll},
        {MakeMatrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.2f, 0, 0}, kMatrixIdentity), kMatrixOrthonormal},
        {MakeMatrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}, 0), kMatrixOrthonormal},
        {MakeMatrix({2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, kMatrixFlagsAll), kMatrixOrthogonal},
        {MakeMatrix({1, 0, 0}, {0.6f, 0.8f, 0}, {0, 0, 1}, {0, 0, 0}, 0), kMatrixUnitAxes},
    };
    // Each case is copied because MatrixOptimise writes the flags in place and the table is const.
    for (Case c : cases) {
        MatrixOptimise(&c.m, nullptr);
        EXPECT_EQ(c.m.flags, c.flags);
    }
    // Caller tolerances replace the module's.
    const MatrixTolerances loose{1000.0f, 1000.0f, 1.0f};
    EngineMatrix m = kSkewed;
    MatrixOptimise(&m, &loose);
    // With limits this wide even the skewed matrix passes as orthonormal, though not as identity.
    EXPECT_EQ(m.flags, kMatrixOrthonormal);
}

// Each bound is found per axis, so the corners need not be input points: the maximum takes x from
// the third point, y from the second and z from the first. With no points there is no box, and the
// call returns null.
TEST_F(MathsTest, BoundingBoxOfPoints) {
    const EngineVector points[] = {{1, -2, 3}, {-4, 5, 0}, {2, 2, -7}};
    EngineBoundingBox box{};
    ASSERT_EQ(BoundingBoxFromPoints(&box, points, 3), &box);
    EXPECT_TRUE(SameBits(box.maximum, {2, 5, 3}));
    EXPECT_TRUE(SameBits(box.minimum, {-4, -2, -7}));
    EXPECT_EQ(BoundingBoxFromPoints(&box, points, 0), nullptr);
}

// ---- transform routine families -------------------------------------------

struct Lcg {
    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::uint32_t state = 12345;
    // The unsigned state wraps by design. Dropping the low 8 bits leaves a non-negative 24-bit
    // number, which the remainder maps to -10000..10000 and the division to about -10.03..10.03,
    // mostly values with no exact float form.
    float next() {
        state = state * 1103515245u + 12345u;
        return static_cast<float>(static_cast<std::int32_t>(state >> 8) % 20001 - 10000) / 997.0f;
    }
    // Braces guarantee left-to-right evaluation, so x, y and z get their draws in a fixed order.
    EngineVector vector() { return EngineVector{next(), next(), next()}; }
};

// Exact bits are demanded, not closeness, so results do not depend on the processor's family.
// Nothing here needs a running engine, hence no fixture.
TEST(TransformRoutines, EveryFamilyGivesTheSameBits) {
    const TransformRoutines families[] = {DefaultTransformRoutines(), SseTransformRoutinesA(),
                                          SseTransformRoutinesB()};
    Lcg random;
    // 37 is 4 * 9 + 1, so a routine working in pairs or fours must also handle a left-over point.
    constexpr int kPoints = 37;
    // An unaligned matrix whose flag word is a NaN pattern must not matter.
    alignas(16) unsigned char storage[sizeof(EngineMatrix) + 4];
    for (int round = 0; round < 20; ++round) {
        EngineMatrix m =
            MakeMatrix(random.vector(), random.vector(), random.vector(), random.vector(), 0x7FC00001u);
        // All ones is also a NaN when read as a float, so padding that leaked into a sum would
        // show in the result.
        m.pad1 = 0xFFFFFFFFu;
        // Even rounds place the matrix on a 16-byte boundary and odd rounds 4 bytes past one,
        // which is why the buffer has 4 spare bytes.
        EngineMatrix* placed = reinterpret_cast<EngineMatrix*>(storage + (round % 2) * 4);
        std::memcpy(static_cast<void*>(placed), &m, sizeof m);
        std::vector<EngineVector> in(kPoints);
        for (EngineVector& v : in) {
            v = random.vector();
        }
        std::vector<std::vector<EngineVector>> points;
        std::vector<std::vector<EngineVector>> vectors;
        for (const TransformRoutines& family : families) {
            std::vector<EngineVector> p(kPoints);
            std::vector<EngineVector> v(kPoints);
            family.points(p.data(), in.data(), kPoints, placed);
            family.vectors(v.data(), in.data(), kPoints, placed);
            // One-at-a-time and in-place forms agree with the array forms.
            EngineVector single = in[5];
            // Input and output are the same vector, so the routine must read all three components
            // before storing the first.
            family.point(&single, &single, placed);
            EXPECT_TRUE(SameBits(single, p[5]));
            single = in[6];
            family.vector(&single, &single, placed);
            EXPECT_TRUE(SameBits(single, v[6]));
            points.push_back(p);
            vectors.push_back(v);
        }
        // Family 0, the default, is the reference, so comparison starts at 1.
        for (std::size_t f = 1; f < points.size(); ++f) {
            for (int i = 0; i < kPoints; ++i) {
                EXPECT_TRUE(SameBits(points[f][i], points[0][i])) << "family " << f << " point " << i;
                EXPECT_TRUE(SameBits(vectors[f][i], vectors[0][i])) << "family " << f << " vector " << i;
            }
        }
    }
    // The point form adds the position, the vector form ignores it.
    const EngineMatrix shift = MakeMatrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 6, 7}, 0);
    const EngineVector one{1, 1, 1};
    for (const TransformRoutines& family : families) {
        EngineVector out{};
        family.point(&out, &one, &shift);
        EXPECT_TRUE(SameBits(out, {6, 7, 8}));
        family.vector(&out, &one, &shift);
        EXPECT_TRUE(SameBits(out, one));
        // A count of 0 writes nothing.
        EngineVector untouched{-1, -1, -1};
        family.points(&untouched, &one, 0, &shift);
        family.vectors(&untouched, &one, 0, &shift);
        EXPECT_TRUE(SameBits(untouched, {-1, -1, -1}));
    }
}

// The third feature decides whether an SSE family is used at all. Adding the fourth selects B, but
// adding the fifth as well goes back to A. A build without the SSE routines gets the default for
// every row.
TEST(TransformRoutines, FamilyFollowsProcessorFeatures) {
    struct Case {
        ProcessorFeatures features;
        TransformFamily family;
    };
    const bool sse = HaveSseTransformRoutines();
    const Case cases[] = {
        {{true, true, false, false, false}, TransformFamily::kDefault},
        {{true, true, true, false, false}, sse ? TransformFamily::kSseA : TransformFamily::kDefault},
        {{true, true, true, true, true}, sse ? TransformFamily::kSseA : TransformFamily::kDefault},
        {{true, true, true, true, false}, sse ? TransformFamily::kSseB : TransformFamily::kDefault},
        {{false, false, false, false, false}, TransformFamily::kDefault},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseTransformFamily(c.features), c.family);
    }
}

// Installs whatever suits the machine running the test, so expectations are computed from the
// features read and not fixed in advance.
TEST_F(MathsTest, ProcessorRoutinesInstallAndMatchTheDefaults) {
    const ProcessorFeatures features = ReadProcessorFeatures();
#if defined(__x86_64__)
    EXPECT_TRUE(features.cpuid);
    EXPECT_TRUE(features.sse && features.sse2);  // every x86-64 processor has both
#endif
    const TransformFamily family = InstallProcessorMathRoutines(features);
    EXPECT_EQ(family, ChooseTransformFamily(features));
    const TransformRoutines installed = VectorGetTransformRoutines();
    if (family == TransformFamily::kSseB) {
        EXPECT_EQ(installed.points, SseTransformRoutinesB().points);
    }
    const EngineVector in[2] = {{1.25f, -2.5f, 3.0f}, {0.1f, 0.2f, 0.3f}};
    EngineVector out[2];
    EngineVector expected[2];
    // Goes through the installed routines, while the next call goes straight to the defaults; the
    // results must match to the bit.
    TransformPointsByMatrix(out, in, 2, &kSkewed);
    DefaultTransformRoutines().points(expected, in, 2, &kSkewed);
    EXPECT_TRUE(SameBits(out[0], expected[0]) && SameBits(out[1], expected[1]));

    // Null slots restore the defaults.
    ASSERT_EQ(VectorSetTransformRoutines(nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(VectorGetTransformRoutines().point, DefaultTransformRoutines().point);
}

#if defined(__x86_64__) || defined(__i386__)
// The control register belongs to the thread, so the mode must be put back. The checks in between
// are EXPECT and not ASSERT, so a failure still reaches the restoring call.
TEST(FloatingPointMode, EnteringSetsFlushToZeroAndLeavingRestores) {
    const std::uint32_t before = _mm_getcsr();
    ProcessorFeatures features{};
    features.sse = true;
    const FloatingPointState saved = EnterEngineFloatingPointMode(features);
    EXPECT_TRUE(saved.valid);
    EXPECT_NE(_mm_getcsr() & 0x8000u, 0u);
    // Volatile keeps the product from being folded at compile time, where the processor mode would
    // not apply. The first halving gives 1.0e-38, already below the smallest normal float of about
    // 1.18e-38.
    volatile float tiny = 2.0e-38f;
    volatile float half = 0.5f;
    EXPECT_EQ(tiny * half * half * half, 0.0f);  // denormal results flush to zero
    LeaveEngineFloatingPointMode(saved);
    EXPECT_EQ(_mm_getcsr(), before);
}
#endif

}  // namespace
}  // namespace varnok::engine
