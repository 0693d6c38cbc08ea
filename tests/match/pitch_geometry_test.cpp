// The pitch of the watched match: cells, zones, restart spots, the vector
// and intersection routines, the pitch-line rules and the control grid.

#include <gtest/gtest.h>

#include <cmath>

#include "base/random.h"
#include "match/live/formation_data.h"
#include "match/live/match_ball.h"
#include "match/live/match_vector.h"
#include "match/live/pitch_constants.h"
#include "tests/match/live_match_world.h"

namespace varnok {
namespace {

// The pitch runs 11000 units along x and 17000 along z, so the 11 by 17 coarse grid has square
// cells of 1000 units. The values are compared exactly because other tests here rebuild expected
// positions from the same single-precision literals; a changed digit would move those spots too.
TEST(PitchGeometry, TheConstantsAreThePitchUnitsInSinglePrecision) {
    MatchBall ball;
    EXPECT_EQ(ball.width, 11000.0f);
    EXPECT_EQ(ball.length, 17000.0f);
    EXPECT_EQ(ball.goalHalfWidth, 666.67f);
    EXPECT_EQ(ball.goalAreaHalfWidth, 1666.67f);
    EXPECT_EQ(ball.penaltyAreaHalfWidth, 3666.67f);
    EXPECT_EQ(ball.goalKickSpread, 166.67f);
    EXPECT_EQ(ball.coarseColumns, 11);
    EXPECT_EQ(ball.coarseRows, 17);
    EXPECT_EQ(ball.ControlGridTime(), 0.0f);
    // A new grid is uncovered everywhere.
    EXPECT_EQ(ball.GridCell(32, 50).possessing, -1);
    // The two members mark an uncovered cell differently, -1 in one and 255 in the other, so a
    // check for emptiness must use the right value for the member it reads.
    EXPECT_EQ(ball.GridCell(0, 0).otherSlot, 255);
}

// The fine grid has columns 0 to 32 and rows 0 to 50, about 333.33 units a cell. The far edge
// needs the clamp: 11000 / 333.33 gives 33, one past the last column, and becomes 32.
TEST(PitchGeometry, FineCellsClampToTheGridAndCoarseCellsDoNot) {
    struct Case {
        float x, z;
        std::int16_t column, row;
    };
    const MatchBall ball;
    for (const Case& c : {Case{11000, 17000, 32, 50}, Case{-5, -5, 0, 0}, Case{5500, 8500, 16, 25},
                          Case{333.4f, 333.4f, 1, 1}, Case{20000, -1, 32, 0}}) {
        const PitchCell cell = ball.FineCellOf(c.x, c.z);
        EXPECT_EQ(cell, (PitchCell{c.column, c.row, 1})) << c.x << "," << c.z;
    }
    // Coarse cells truncate toward zero instead of rounding down: -999 gives row 0 and -1500 gives
    // column -1. Column 11 lies past the last one, 10, so callers must be ready for a cell off the
    // grid.
    EXPECT_EQ(ball.CoarseCellOf(11500, -999), (PitchCell{11, 0, 0}));
    EXPECT_EQ(ball.CoarseCellOf(-1500, 16999), (PitchCell{-1, 16, 0}));
}

// The range check follows the cell's own kind, since column 32 is accepted for a fine cell while
// 11 is refused for a coarse one. The size does not: fine cell (32, 50) comes out at 32500, 50500,
// far beyond the pitch.
TEST(PitchGeometry, CellCentresUseTheCoarseSizeAndSkipCellsOutOfRange) {
    const MatchBall ball;
    struct Case {
        PitchCell cell;
        bool written;
        float x, z;
    };
    for (const Case& c : {Case{{0, 0, 0}, true, 500, 500}, Case{{10, 16, 0}, true, 10500, 16500},
                          Case{{11, 0, 0}, false, 0, 0}, Case{{-1, 3, 0}, false, 0, 0},
                          Case{{32, 50, 1}, true, 32500, 50500}, Case{{33, 0, 1}, false, 0, 0}}) {
        // The -7 shows whether the outputs were touched. A refused cell leaves them as they were,
        // so a caller must set them beforehand.
        float x = -7, z = -7;
        ball.CellCentre(c.cell, &x, &z);
        EXPECT_EQ(x, c.written ? c.x : -7.0f) << c.cell.column << "," << c.cell.row;
        EXPECT_EQ(z, c.written ? c.z : -7.0f);
    }
    float x = 0, z = 0;
    // This routine does use the fine size: half of 11000 / 33 is 11000 / 66, about 166.67, and
    // 17000 / 102 is the same distance along z.
    ball.FineCellCentre(PitchCell{0, 0, 1}, &x, &z);
    EXPECT_FLOAT_EQ(x, 11000.0f / 66.0f);
    EXPECT_FLOAT_EQ(z, 17000.0f / 102.0f);
}

// Rows of the zone table: the corners, the centre circle, a penalty spot;
// a cell off the grid (a fine cell's column, a negative row) has zone 0.
TEST(PitchGeometry, ZoneOfACellReadsTheTableAndIs0OffTheGrid) {
    const MatchBall ball;
    struct Case {
        std::int32_t column, row, zone;
    };
    // The lookup takes only a column and a row, with no mark of the grid they come from. Fine cell
    // (32, 50) gives 0 merely because it lies outside 11 by 17; a fine cell with small indices
    // would be read as a coarse one.
    for (const Case& c :
         {Case{0, 0, 1}, Case{10, 16, 15}, Case{5, 8, 18}, Case{9, 8, 17}, Case{5, 12, 6}, Case{3, 10, 14},
          Case{8, 6, 11}, Case{0, 9, 16}, Case{11, 0, 0}, Case{0, 17, 0}, Case{-1, 5, 0}, Case{32, 50, 0}}) {
        EXPECT_EQ(ball.ZoneOfCell(c.column, c.row), c.zone) << c.column << "," << c.row;
    }
}

TEST(PitchGeometry, ThirdsClampsAndMoves) {
    const MatchBall ball;
    // A third is 17000 / 3, about 5666.667, so these two depths fall on either side of the first
    // boundary.
    EXPECT_EQ(ball.PitchThird(MatchVector(0, 0, 5666.66f)), 0);
    EXPECT_EQ(ball.PitchThird(MatchVector(0, 0, 5666.67f)), 1);
    EXPECT_EQ(ball.PitchThird(MatchVector(0, 0, 11333.4f)), 2);
    struct Case {
        bool half, restrict;
        float z;
    };
    // With restrict set, z is held to one half: half true caps 30000 at 8500, while half false
    // lets it reach 17000. The height is left alone.
    for (const Case& c : {Case{false, false, 17000}, Case{true, true, 8500}, Case{false, true, 17000}}) {
        MatchVector p(-3, 9, 30000);
        ball.ClampToPitch(&p, c.half, c.restrict);
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.y, 9.0f);
        EXPECT_EQ(p.z, c.z);
    }
    // The same flags from below: for half false the halfway line is the lower limit, so 100 rises
    // to 8500.
    MatchVector low(12000, 0, 100);
    ball.ClampToPitch(&low, false, true);
    EXPECT_EQ(low.x, 11000.0f);
    EXPECT_EQ(low.z, 8500.0f);
    MatchVector p(0, 0, 1000);
    ball.MoveAlong(&p, true, 250);
    EXPECT_EQ(p.z, 1250.0f);
    ball.MoveAgainst(&p, true, 1000);
    EXPECT_EQ(p.z, 250.0f);
    const MatchVector overview = ball.OverviewPoint(MatchVector(11000, 0, 8500));
    EXPECT_FLOAT_EQ(overview.x, 377.0f);
    EXPECT_FLOAT_EQ(overview.y, 423.0f);
    EXPECT_FLOAT_EQ(overview.z, -0.1f);
}

// The spots at the two ends mirror each other about the halfway line: the penalty spot is 2000
// from z 0 or, at 15000, 2000 from z 17000. The random spots use up one draw each, so the order of
// those calls fixes the expected numbers.
TEST(PitchGeometry, RestartSpots) {
    const MatchBall ball;
    MatchVector out;
    ball.CornerSpot(true, false, &out);
    EXPECT_TRUE(out.Equals(MatchVector(0, 0, 17000)));
    ball.PenaltySpot(true, &out);
    EXPECT_TRUE(out.Equals(MatchVector(5500, 0, 2000)));
    ball.PenaltySpot(false, &out);
    EXPECT_TRUE(out.Equals(MatchVector(5500, 0, 15000)));
    out = MatchVector(1, 2, 3);
    ball.PointOutsidePost(true, true, &out, 100);
    EXPECT_TRUE(out.Equals(MatchVector(5500 - 666.67f - 100, 0, 0)));
    // The point is refilled so that its old height of 2 can be told from a written 0. The mirrored
    // routine is expected to keep that height, where the plain one is expected to set it to 0.
    out = MatchVector(1, 2, 3);
    ball.PointOutsidePostMirrored(true, false, &out, 100);
    EXPECT_TRUE(out.Equals(MatchVector(5500 + 666.67f + 100, 2, 17000)));
    SetGlobalRandomState(1);
    // The draws after state 1: 16807, 282475249, ...
    ball.GoalKickSpot(true, true, &out);
    // 16807 mod 166 is 41, so x is 3833.33 + 41 = 3874.33. The divisor is the goal kick spread of
    // 166.67, truncated.
    EXPECT_EQ(out.x, (5500.0f - 1666.67f) + static_cast<float>(16807 % 166));
    EXPECT_EQ(out.z, 1000.0f);
    ball.GoalKickSpot(false, false, &out);
    // On the other side the offset is subtracted, which again moves the spot toward the middle:
    // 282475249 mod 166 is 21, giving 7166.67 - 21 = 7145.67.
    EXPECT_EQ(out.x, (5500.0f + 1666.67f) - static_cast<float>(282475249 % 166));
    EXPECT_EQ(out.z, 16000.0f);
    // The third draw from state 1 is 1622650073; 6666 is the area's half
    // width plus depth, truncated.
    ball.RandomPointOnAreaLine(false, false, &out);
    EXPECT_EQ(out.x, 5500.0f - 3666.67f + static_cast<float>(1622650073 % 6666));
    EXPECT_EQ(out.z, 14000.0f);
    // The random state is global, so it is put back for whatever runs next in the process. The
    // checks above are EXPECTs, which carry on after a failure; a failed ASSERT would return
    // before this line.
    SetGlobalRandomState(kInitialGlobalRandomState);
}

// The first draws after state 1 are 16807, 282475249, 1622650073: quadrant
// 16807 mod 4 = 3 (both subtracted), then 282475249 mod 100 + 50 = 99 and
// 1622650073 mod 100 + 50 = 123.
TEST(PitchGeometry, ScatterMovesAPointInARandomDiagonalAndNothingForAZeroRange) {
    const MatchBall ball;
    SetGlobalRandomState(1);
    MatchVector p(5000, 0, 5000);
    ball.ScatterPoint(&p, 0.1f, 50);
    EXPECT_EQ(p.x, 5000.0f - 99.0f);
    EXPECT_EQ(p.z, 5000.0f - 123.0f);
    const std::uint32_t state = GlobalRandomState();
    // The range 0.1 gave a modulus of 100, so on that scale 0.0004 is 0.4 and truncates to zero.
    // No draw may be taken then, or every later draw in the sequence would shift.
    ball.ScatterPoint(&p, 0.0004f, 50);
    EXPECT_EQ(GlobalRandomState(), state);
    SetGlobalRandomState(kInitialGlobalRandomState);
}

TEST(MatchVectors, ArithmeticLengthsAndTheMatrix) {
    const MatchVector a(3, 4, 12);
    EXPECT_EQ(a.Length(), 13.0f);
    // The ground length leaves out the height y: 3 * 3 + 12 * 12 = 153.
    EXPECT_EQ(a.GroundLength(), std::sqrt(153.0f));
    EXPECT_TRUE(a.Add(MatchVector(1, 1, 1)).Equals(MatchVector(4, 5, 13)));
    EXPECT_TRUE(a.Subtract(a).Equals(MatchVector()));
    EXPECT_TRUE(a.Divide(2).Equals(MatchVector(1.5f, 2, 6)));
    const float m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The nine values are read row by row: the first row gives 1 - 3 = -2. Reading by columns
    // would give 1 - 7 = -6.
    EXPECT_TRUE(MatrixTimesVector(m, MatchVector(1, 0, -1)).Equals(MatchVector(-2, -2, -2)));
    const float box[4] = {10, 0, 0, 10};  // z max, z min, x min, x max
    // The box is widened by one unit on each side checked here, with the margin itself included: x
    // 11 and z -1 are inside, 11.01 is not.
    EXPECT_TRUE(BoxContains(box, MatchVector(11, 0, -1)));
    EXPECT_FALSE(BoxContains(box, MatchVector(11.5f, 0, 5)));
    EXPECT_FALSE(BoxContains(box, MatchVector(5, 0, 11.01f)));
}

// The result is 1 for a hit, -1 for an origin inside the sphere and 0 for a miss. A sphere behind
// the origin also counts as a hit, with the crossing nearer the origin: from x 20 the surface is
// met at 12 and 8, so t is -8, not -12. Callers that look only ahead must test the sign of t.
TEST(MatchVectors, RayAgainstSphere) {
    struct Case {
        const char* name;
        MatchVector origin, direction;
        float radius;
        std::int32_t result;
        float t;
    };
    const MatchVector centre(10, 0, 0);
    for (const Case& c : {
             Case{"ahead", {0, 0, 0}, {1, 0, 0}, 2, 1, 8},
             Case{"behind", {20, 0, 0}, {1, 0, 0}, 2, 1, -8},
             Case{"inside", {10, 0, 0}, {1, 0, 0}, 2, -1, -2},
             Case{"miss", {0, 0, 5}, {1, 0, 0}, 2, 0, 0},
             Case{"zero direction", {0, 0, 0}, {0, 0, 0}, 2, 0, 0},
             Case{"grazing", {0, 0, 2}, {1, 0, 0}, 2, 1, 10},
         }) {
        // The 99 shows that t is written even on a miss, where it becomes 0.
        float t = 99;
        EXPECT_EQ(RayHitsSphere(c.origin, c.direction, centre, c.radius, &t), c.result) << c.name;
        EXPECT_FLOAT_EQ(t, c.t) << c.name;
    }
}

// Only x and z matter, and vertical means equal x, where a slope would divide by zero. Two
// vertical segments count as not meeting even when they overlap, as here from z 2 to 5. In the
// last case the lines cross at (2.5, 2.5), beyond the ends of both segments.
TEST(MatchVectors, SegmentIntersections) {
    struct Case {
        const char* name;
        MatchVector a1, a2, b1, b2;
        std::int32_t result;
        float x, z;
    };
    for (const Case& c : {
             Case{"crossing", {0, 0, 0}, {10, 0, 10}, {0, 0, 10}, {10, 0, 0}, 1, 5, 5},
             Case{"first vertical", {5, 0, -10}, {5, 0, 10}, {0, 0, 0}, {10, 0, 0}, 1, 5, 0},
             Case{"second vertical", {0, 0, 0}, {10, 0, 10}, {3, 0, -10}, {3, 0, 10}, 1, 3, 3},
             Case{"both vertical", {1, 0, 0}, {1, 0, 5}, {1, 0, 2}, {1, 0, 9}, 0, 0, 0},
             Case{"parallel", {0, 0, 0}, {10, 0, 10}, {0, 0, 1}, {10, 0, 11}, 0, 0, 0},
             Case{"apart", {0, 0, 0}, {1, 0, 1}, {5, 0, 0}, {6, 0, -1}, 0, 0, 0},
         }) {
        MatchVector p(-1, -1, -1);
        EXPECT_EQ(SegmentsIntersect(c.a1, c.a2, c.b1, c.b2, &p), c.result) << c.name;
        if (c.result == 1) {
            EXPECT_FLOAT_EQ(p.x, c.x) << c.name;
            EXPECT_FLOAT_EQ(p.z, c.z) << c.name;
        }
    }
}

// Mirroring turns the cell about the middle of its own grid on both axes: column 10 - 5 and row 16
// - 0 for the first cell. A cell off the grid comes back unchanged, so a -1 marker survives.
TEST(PitchCells, MirrorAndTheRectangleWalk) {
    EXPECT_EQ((PitchCell{5, 0, 0}).Mirrored(true), (PitchCell{5, 16, 0}));
    EXPECT_EQ((PitchCell{0, 0, 1}).Mirrored(true), (PitchCell{32, 50, 1}));
    EXPECT_EQ((PitchCell{11, 0, 0}).Mirrored(true), (PitchCell{11, 0, 0}));
    EXPECT_EQ((PitchCell{-1, -1, 0}).Mirrored(true), (PitchCell{-1, -1, 0}));
    EXPECT_EQ((PitchCell{3, 4, 0}).Mirrored(false), (PitchCell{3, 4, 0}));
    // From (1, 3) to (2, 2): (1,3) (2,3) (1,2) (2,2), then the end.
    const PitchCell first{1, 3, 1};
    const PitchCell last{2, 2, 1};
    std::vector<PitchCell> walk;
    // A previous cell of -1 starts the walk and a returned column of -1 ends it. Columns run
    // upward within a row, while rows here run down from 3 to 2.
    for (PitchCell c = PitchCell::NextInRect(first, last, PitchCell{-1, -1, 1}); c.column != -1;
         c = PitchCell::NextInRect(first, last, c)) {
        walk.push_back(c);
        // Stops the test if the end marker never comes, instead of looping forever.
        ASSERT_LT(walk.size(), 10u);
    }
    EXPECT_EQ(walk, (std::vector<PitchCell>{{1, 3, 1}, {2, 3, 1}, {1, 2, 1}, {2, 2, 1}}));
}

// The asked size is held to 1 to 31 and an even size drops by one, so that the mask has a centre
// cell. The size returned is the one in use, and callers should go by that.
TEST(InfluenceMask, SizesAreOddAndCornersAreCut) {
    struct Case {
        std::int32_t asked, used;
    };
    for (const Case& c : {Case{0, 1}, Case{-4, 1}, Case{6, 5}, Case{33, 31}, Case{32, 31}, Case{31, 31}}) {
        EXPECT_EQ(BuildInfluenceMask(c.asked), c.used) << c.asked;
    }
    ASSERT_EQ(BuildInfluenceMask(5), 5);
    const std::int32_t expected[5] = {3, 5, 5, 5, 3};
    // The mask is centred on (16, 16), so size 5 fills rows 14 to 18, and row 13 must stay empty.
    // The first and last rows lose both end cells.
    for (std::int32_t r = 0; r < 5; ++r) {
        std::int32_t n = 0;
        for (std::int32_t col = 0; col < 33; ++col) n += InfluenceMaskAt(14 + r, col);
        EXPECT_EQ(n, expected[r]) << r;
    }
    EXPECT_EQ(InfluenceMaskAt(13, 16), 0);
    // Each build replaces the shared mask that InfluenceMaskAt reads, so a mask must be read
    // before the next size is built.
    ASSERT_EQ(BuildInfluenceMask(1), 1);
    EXPECT_EQ(InfluenceMaskAt(16, 16), 1);
    EXPECT_EQ(InfluenceMaskAt(16, 17), 0);
}

}  // namespace
}  // namespace varnok
