// Splines: fitting through the points, both path types, closed loops, the
// fitting matrices against an inverse by elimination, the closed weights,
// and parameters outside 0..1 that must never read outside the control points.

#include "engine3d/world/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "tests/engine3d/core/engine_test_support.h"

namespace varnok::engine {
namespace {

using testing::CountingMemory;
using testing::EngineSession;
using testing::TakeError;

// Runs each test on a started engine with the spline plugin attached between initialisation and
// Start. A failed ASSERT leaves SetUp at once, so no later step runs on top of a failed one.
class SplineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session_.initialised());
        ASSERT_EQ(AttachSplinePlugin(), 1);
        ASSERT_TRUE(session_.Start());
        // Empties the pending error, so a test that reads the error afterwards sees what its own
        // call raised.
        TakeError();
    }
    // The point at t, which must exist.
    EngineVector At(const Spline* spline, float t, std::int32_t pathType = kSplinePathSmooth) {
        // Zeroed so that p has a defined value even if the evaluation fails before writing it. The
        // check below is an EXPECT because ASSERT can't be used in a function that returns a
        // value.
        EngineVector p{};
        // Success is reported by returning the output pointer itself; the null last argument asks
        // for no tangent.
        EXPECT_EQ(EvaluateSplinePoint(spline, pathType, t, &p, nullptr), &p);
        return p;
    }
    EngineSession session_;
};

// Compares each component on its own against an absolute tolerance, so the straight distance
// between two accepted points can be a little above it.
void ExpectNear(const EngineVector& a, const EngineVector& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

const std::vector<EngineVector> kFour = {{0, 0, 0}, {1, 2, 0}, {3, 1, -1}, {4, 5, 2}};

TEST_F(SplineTest, OpenSplineOfFourPointsPassesThroughThem) {
    Spline* spline = CreateSpline(4, kSplineOpen, kFour.data());
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->objectType, 12);
    // An open spline holds n + 2 control points, here 4 + 2; a closed one holds n + 3.
    EXPECT_EQ(spline->controlPointCount, 6);
    // On an open spline point i of n sits at t = i / (n - 1), so the four points fall at thirds
    // and the last one at exactly 1.
    const float ts[] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    for (int i = 0; i < 4; ++i) ExpectNear(At(spline, ts[i]), kFour[i]);
    EXPECT_EQ(DestroySpline(spline), 1);
}

TEST_F(SplineTest, OpenSplineOfTenPointsPassesThroughThemAndLongerOnesStayClose) {
    std::vector<EngineVector> points;
    // (i * 7) % 5 runs 0, 2, 4, 1, 3 and repeats, a zigzag that a poor fit would visibly cut
    // across.
    for (int i = 0; i < 14; ++i)
        points.push_back({static_cast<float>(i), static_cast<float>((i * 7) % 5), 0});
    Spline* ten = CreateSpline(10, kSplineOpen, points.data());
    ASSERT_NE(ten, nullptr);
    for (int i = 0; i < 10; ++i) ExpectNear(At(ten, static_cast<float>(i) / 9.0f), points[i], 2e-4f);
    DestroySpline(ten);
    // Beyond ten points each control point uses the ten around it: close, not exact.
    Spline* fourteen = CreateSpline(14, kSplineOpen, points.data());
    ASSERT_NE(fourteen, nullptr);
    for (int i = 0; i < 14; ++i) ExpectNear(At(fourteen, static_cast<float>(i) / 13.0f), points[i], 0.01f);
    DestroySpline(fourteen);
}

TEST_F(SplineTest, TooFewPointsOrAnUnknownTypeAreRefused) {
    struct Case {
        std::int32_t n;
        std::int32_t type;
        std::int32_t pluginId;
        std::int32_t code;
    };
    // Each row gives the input and the error it must raise. The bad counts report plugin id 0,
    // while the unknown type 3 reports the spline plugin's own id; that row has a valid count of
    // 4, so the type alone causes the refusal.
    const Case cases[] = {
        {3, kSplineOpen, 0, static_cast<std::int32_t>(0x80000016u)},
        {0, kSplineOpen, 0, static_cast<std::int32_t>(0x80000016u)},
        {-5, kSplineOpen, 0, static_cast<std::int32_t>(0x80000016u)},
        // A closed spline of fewer than 3 points has no fitting weights.
        {2, kSplineClosed, 0, static_cast<std::int32_t>(0x80000016u)},
        {-1, kSplineClosed, 0, static_cast<std::int32_t>(0x80000016u)},
        {4, 3, kSplinePluginId, kSplineErrUnsupported},
    };
    for (const Case& c : cases) {
        // Counted before the call and compared after it: a refused spline must leave no allocation
        // behind.
        const std::size_t live = CountingMemory::live.size();
        EXPECT_EQ(CreateSpline(c.n, c.type, kFour.data()), nullptr) << c.n << " points, type " << c.type;
        const EngineError error = TakeError();
        EXPECT_EQ(error.pluginId, c.pluginId);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(CountingMemory::live.size(), live);
    }
}

TEST_F(SplineTest, SoftEndsEaseTheParameter) {
    Spline* spline = CreateSpline(4, kSplineOpen, kFour.data());
    ASSERT_NE(spline, nullptr);
    // The expected values fit 2t² in the first half and 1 - 2(1 - t)² in the second: 0.25 becomes
    // 2 x 0.0625 = 0.125, 0.75 becomes 1 - 0.125 = 0.875, and 0.5 stays where it is.
    ExpectNear(At(spline, 0.5f, kSplinePathSoftEnds), At(spline, 0.5f), 1e-6f);
    ExpectNear(At(spline, 0.25f, kSplinePathSoftEnds), At(spline, 0.125f), 1e-6f);
    ExpectNear(At(spline, 0.75f, kSplinePathSoftEnds), At(spline, 0.875f), 1e-6f);
    EngineVector p{};
    // An unknown path type gives null and an error instead of falling back to one of the known
    // paths.
    EXPECT_EQ(EvaluateSplinePoint(spline, 12, 0.5f, &p, nullptr), nullptr);
    EXPECT_EQ(TakeError().code, kSplineErrUnsupported);
    DestroySpline(spline);
}

TEST_F(SplineTest, ClosedSplineLoopsThroughItsPoints) {
    const std::vector<EngineVector> five = {{0, 0, 0}, {2, 0, 1}, {3, 2, 0}, {1, 3, -1}, {-1, 1, 0}};
    // Each n uses the first n of the five points. Three is the smallest closed count that is
    // accepted; two is refused in the test above.
    for (std::int32_t n : {3, 4, 5}) {
        Spline* spline = CreateSpline(n, kSplineClosed, five.data());
        ASSERT_NE(spline, nullptr) << n;
        EXPECT_EQ(spline->controlPointCount, n + 3);
        ExpectNear(At(spline, 0.0f), At(spline, 1.0f), 1e-6f);
        // Point i of a closed spline sits at i / n, not i / (n - 1), because the stretch from the
        // last point back to the first needs its own share of t. With n = 4 the points are at 0,
        // 0.25, 0.5 and 0.75, and t = 1 is the first point again.
        for (int i = 0; i < n; ++i) ExpectNear(At(spline, static_cast<float>(i) / n), five[i]);
        DestroySpline(spline);
    }
}

// 6 x the inverse of the m x m band matrix, by Gauss-Jordan elimination.
std::vector<double> InverseByElimination(int m) {
    std::vector<double> a(m * m, 0.0), inv(m * m, 0.0);
    for (int i = 0; i < m; ++i) {
        a[i * m + i] = 4.0;
        if (i > 0) a[i * m + i - 1] = 1.0;
        if (i < m - 1) a[i * m + i + 1] = 1.0;
        inv[i * m + i] = 1.0;
    }
    // The first and last rows have a single neighbour, which counts double: for m = 4 the rows are
    // 4 2 0 0, 1 4 1 0, 0 1 4 1 and 0 0 2 4.
    a[0 * m + 1] = 2.0;
    a[(m - 1) * m + m - 2] = 2.0;
    for (int col = 0; col < m; ++col) {
        // Picks the row with the largest entry in this column, looking only from the diagonal down
        // because the rows above are already reduced.
        int pivot = col;
        for (int r = col + 1; r < m; ++r) {
            if (std::fabs(a[r * m + col]) > std::fabs(a[pivot * m + col])) pivot = r;
        }
        // Both matrices get the same row swap, or inv would stop matching a. When the pivot is
        // already in place the swap changes nothing.
        for (int k = 0; k < m; ++k) {
            std::swap(a[col * m + k], a[pivot * m + k]);
            std::swap(inv[col * m + k], inv[pivot * m + k]);
        }
        // Copied first, because the loop overwrites the diagonal entry at k = col and the later
        // entries would then be divided by 1.
        const double d = a[col * m + col];
        for (int k = 0; k < m; ++k) {
            a[col * m + k] /= d;
            inv[col * m + k] /= d;
        }
        for (int r = 0; r < m; ++r) {
            if (r == col) continue;
            // Copied for the same reason: the loop turns this entry into 0 on its way along the
            // row.
            const double f = a[r * m + col];
            for (int k = 0; k < m; ++k) {
                a[r * m + k] -= f * a[col * m + k];
                inv[r * m + k] -= f * inv[col * m + k];
            }
        }
    }
    for (double& v : inv) v *= 6.0;
    return inv;
}

TEST_F(SplineTest, FittingMatricesAreSixTimesTheBandInverse) {
    for (int m = 4; m <= 10; ++m) {
        const float* matrix = SplineFittingMatrix(m);
        ASSERT_NE(matrix, nullptr) << m;
        const std::vector<double> expected = InverseByElimination(m);
        for (int k = 0; k < m * m; ++k)
            EXPECT_NEAR(matrix[k], expected[k], 1e-6) << "m " << m << " entry " << k;
    }
    const float* m4 = SplineFittingMatrix(4);
    // The first two rows, stored row by row, in fifteenths. Row 0 times column 0 of the band
    // matrix gives (26 x 4 - 14 x 1) / 15 = 6, and times column 1 gives (26 x 2 - 14 x 4 + 4) / 15
    // = 0.
    const float firstRows[8] = {26, -14, 4, -1, -7, 28, -8, 2};
    for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(m4[k], firstRows[k] / 15.0f);
    // Sizes 4 to 10 have a matrix; the sizes just outside that range give null.
    EXPECT_EQ(SplineFittingMatrix(3), nullptr);
    EXPECT_EQ(SplineFittingMatrix(11), nullptr);
}

TEST_F(SplineTest, ClosedWeightsOfATenPointWindow) {
    // One unit point among zeros: the control points are the weights.
    std::vector<EngineVector> points(10, EngineVector{0, 0, 0});
    points[0] = {1, 0, 0};
    Spline* spline = CreateSpline(10, kSplineClosed, points.data());
    ASSERT_NE(spline, nullptr);
    // The weights are symmetric round the loop and sum to 209 / 209 = 1. They undo the 1-4-1 band:
    // 4 x 362 - 97 - 97 = 1254, which is 6 x 209.
    const float expected[10] = {362, -97, 26, -7, 2, -1, 2, -7, 26, -97};
    const EngineVector* control = SplineControlPoints(spline);
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(control[i + 1].x, expected[i] / 209.0f) << i;
    // The ends repeat the loop: C[0] = C[n], C[n + 1] = C[1], C[n + 2] = C[2].
    EXPECT_FLOAT_EQ(control[0].x, control[10].x);
    EXPECT_FLOAT_EQ(control[11].x, control[1].x);
    EXPECT_FLOAT_EQ(control[12].x, control[2].x);
    DestroySpline(spline);
}

TEST_F(SplineTest, ParametersOutsideTheCurveStayOnIt) {
    const std::vector<EngineVector> five = {{0, 0, 0}, {2, 0, 1}, {3, 2, 0}, {1, 3, -1}, {-1, 1, 0}};
    Spline* closed = CreateSpline(5, kSplineClosed, five.data());
    Spline* open = CreateSpline(4, kSplineOpen, kFour.data());
    ASSERT_NE(closed, nullptr);
    ASSERT_NE(open, nullptr);
    // A closed t wraps by its whole part (1.7 and 2.7 are 0.7, not -0.3).
    ExpectNear(At(closed, 1.7f), At(closed, 0.7f));
    ExpectNear(At(closed, 2.7f), At(closed, 0.7f));
    ExpectNear(At(closed, 1.2f), At(closed, 0.2f));
    // A negative t is expected to lose its sign, not to wrap: -0.4 matches 0.4, where wrapping
    // would give 0.6.
    ExpectNear(At(closed, -0.4f), At(closed, 0.4f));
    // An open t above 1 holds at the last point.
    ExpectNear(At(open, 1.5f), kFour[3]);
    ExpectNear(At(open, 1000.0f), kFour[3]);
    // NaN and infinity go to the first point, even on the open spline, where a large finite t such
    // as 1000 holds at the last.
    ExpectNear(At(open, std::nanf("")), kFour[0]);
    ExpectNear(At(open, INFINITY), kFour[0]);
    ExpectNear(At(closed, -INFINITY), five[0]);
    DestroySpline(closed);
    DestroySpline(open);
}

TEST_F(SplineTest, TangentsAreUnitAndAStillCurveGivesUp) {
    const std::vector<EngineVector> line = {{0, 1, 2}, {1, 1, 2}, {2, 1, 2}, {3, 1, 2}};
    Spline* spline = CreateSpline(4, kSplineOpen, line.data());
    ASSERT_NE(spline, nullptr);
    EngineVector p{}, tangent{};
    // 0.4 lies between 1/3 and 2/3, the parameters of points 1 and 2, so x must fall strictly
    // between 1 and 2 while y and z keep the line's constant values.
    ASSERT_NE(EvaluateSplinePoint(spline, kSplinePathSmooth, 0.4f, &p, &tangent), nullptr);
    EXPECT_GT(p.x, 1.0f);
    EXPECT_LT(p.x, 2.0f);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
    EXPECT_FLOAT_EQ(p.z, 2.0f);
    ExpectNear(tangent, {1, 0, 0});
    DestroySpline(spline);

    const std::vector<EngineVector> still(4, EngineVector{0, 0, 0});
    spline = CreateSpline(4, kSplineOpen, still.data());
    ASSERT_NE(EvaluateSplinePoint(spline, kSplinePathSmooth, 0.5f, &p, &tangent), nullptr);
    ExpectNear(p, {0, 0, 0});
    // With no direction to normalise the call still succeeds and writes (0, 1, 0). The variable
    // held (1, 0, 0) from the line above, so a skipped write would show.
    ExpectNear(tangent, {0, 1, 0});
    DestroySpline(spline);
}

TEST_F(SplineTest, DestroyFreesEverythingAndTheTablesGoAtTheLastClose) {
    const std::size_t before = CountingMemory::live.size();
    Spline* spline = CreateSpline(4, kSplineOpen, kFour.data());
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(CountingMemory::live.size(), before + 2);  // the spline and its copy of the points
    EXPECT_EQ(spline->points[2].x, 3.0f);
    // A block hung on the spline is freed together with it: after the destroy the live count has
    // to be back at its starting value, not one above.
    spline->owned = EngineMalloc(16, 0);
    DestroySpline(spline);
    EXPECT_EQ(CountingMemory::live.size(), before);
    EXPECT_EQ(SplinePluginOpenCount(), 1);
    // The engine is stopped before it is closed. After the close the plugin's tables are gone, so
    // both the matrix lookup and the creation of a spline must give null.
    EngineStop();
    EngineClose();
    EXPECT_EQ(SplinePluginOpenCount(), 0);
    EXPECT_EQ(SplineFittingMatrix(4), nullptr);
    EXPECT_EQ(CreateSpline(4, kSplineOpen, kFour.data()), nullptr);
}

}  // namespace
}  // namespace varnok::engine
