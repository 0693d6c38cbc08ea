/*
 * Converts pitch points to grid cells and restart spots, and answers rule questions from where the
 * players and the ball are. The constructor copies the pitch constants into public members, which
 * the conversions then read. Player reach is cached in a fine control grid stamped with the match
 * clock: ControlValue and FindDefenderOnPath rebuild it once the clock has moved on, while
 * CoveringSlot and CoveringDefenderSlot build one side only when their cell has no slot yet. A
 * side whose direction is 1 defends the z = 0 end, and the goal, area and offside code all rest on
 * that convention.
 */
#include "match/live/match_ball.h"

#include <algorithm>
#include <cmath>

#include "base/random.h"
#include "match/live/formation_data.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "match/live/pitch_constants.h"
#include "people/tactic.h"

namespace varnok {

namespace {

// Zone codes by coarse column (0..10) and row (0..16).
constexpr std::uint8_t kZones[11][17] = {
    {1, 1, 1, 1, 1, 2, 2, 2, 16, 16, 12, 12, 12, 12, 15, 15, 15},
    {1, 1, 1, 1, 1, 2, 2, 2, 16, 16, 12, 12, 15, 15, 15, 15, 15},
    {1, 1, 1, 1, 1, 2, 11, 11, 18, 18, 12, 12, 15, 15, 15, 15, 15},
    {7, 7, 7, 7, 8, 8, 11, 11, 18, 18, 14, 15, 6, 6, 6, 6, 6},
    {7, 7, 7, 7, 8, 8, 11, 11, 18, 18, 14, 15, 6, 6, 6, 6, 6},
    {7, 7, 7, 7, 8, 8, 11, 11, 18, 18, 14, 15, 6, 6, 6, 6, 6},
    {7, 7, 7, 7, 8, 8, 11, 11, 18, 18, 14, 15, 6, 6, 6, 6, 6},
    {7, 7, 7, 7, 8, 8, 11, 11, 18, 18, 14, 15, 6, 6, 6, 6, 6},
    {3, 3, 3, 3, 3, 4, 11, 11, 18, 18, 13, 13, 15, 15, 15, 15, 15},
    {3, 3, 3, 3, 3, 4, 4, 4, 17, 17, 13, 13, 15, 15, 15, 15, 15},
    {3, 3, 3, 3, 3, 4, 4, 4, 17, 17, 13, 13, 13, 13, 15, 15, 15},
};

// Gives 0 to m - 1 and advances the global generator, so adding, dropping or reordering calls
// changes every later draw. m must not be 0, because it is the divisor.
std::int32_t DrawMod(std::int32_t m) {
    return static_cast<std::int32_t>(NextGlobalRandom() % static_cast<std::uint32_t>(m));
}

// The goal line a side defends: 0 when it attacks toward high z.
float DefendedLine(const MatchSide* side) {
    // A null side is treated like one that defends the far line.
    return side && side->GetDirection() == 1 ? 0.0f : pitch::kLength;
}

// Edges count as inside. Only the front line bounds z, so a point behind the goal line but between
// the side edges is also in the area.
bool InArea(const MatchVector& p, bool nearEnd) {
    if (p.x < pitch::kAreaLeft || p.x > pitch::kAreaRight) return false;
    return nearEnd ? p.z <= pitch::kNearAreaFront : p.z >= pitch::kFarAreaFront;
}

// When the home side does not have the ball the away side is taken, so this and DefendingSide
// always name two different sides, even if neither has it.
MatchSide* PossessingSide(LiveMatch& m) {
    return m.Home().HasBall() ? &m.Home() : &m.Away();
}
MatchSide* DefendingSide(LiveMatch& m) {
    return m.Home().HasBall() ? &m.Away() : &m.Home();
}

}  // namespace

MatchBall::MatchBall() {
    ClearControlGrid();
    InitGeometry();
}

void MatchBall::InitGeometry() {
    width = pitch::kWidth;
    length = pitch::kLength;
    coarseColumns = pitch::kCoarseColumns;
    coarseRows = pitch::kCoarseRows;
    cellWidth = pitch::kCellWidth;
    cellLength = pitch::kCellLength;
    centreX = pitch::kCentreX;
    centreZ = pitch::kCentreZ;
    goalCentreX = pitch::kGoalCentreX;
    penaltySpotDistance = pitch::kPenaltySpotDistance;
    goalKickSpread = pitch::kGoalKickSpread;
    goalHalfWidth = pitch::kGoalHalfWidth;
    goalAreaHalfWidth = pitch::kGoalAreaHalfWidth;
    penaltyAreaHalfWidth = pitch::kPenaltyAreaHalfWidth;
    penaltyAreaDepth = pitch::kPenaltyAreaDepth;
    goalAreaDepth = pitch::kGoalAreaDepth;
    spare = {pitch::kSpareA, pitch::kSpareB, pitch::kSpareC};
}

// Zeroing the stamp makes the grid stale for any clock above 0, so the next ControlValue call
// rebuilds it.
void MatchBall::ClearControlGrid() {
    grid_.fill(ControlCell{});
    gridTime_ = 0.0f;
}

// Not clamped, unlike FineCellOf: a point off the pitch can give a cell outside the grid. The
// casts cut toward zero, so a point less than one cell below 0 still lands in cell 0.
PitchCell MatchBall::CoarseCellOf(float x, float z) const {
    PitchCell cell;
    cell.column = static_cast<std::int16_t>(static_cast<std::int32_t>(x / cellWidth));
    cell.row = static_cast<std::int16_t>(static_cast<std::int32_t>(z / cellLength));
    cell.fine = 0;
    return cell;
}

// Points off the pitch go to the nearest border cell, so the result can index the control grid
// directly. For example x equal to width would be column 33 and is held at 32.
PitchCell MatchBall::FineCellOf(float x, float z) const {
    const std::int32_t column = static_cast<std::int32_t>(x / (width / 33.0f));
    const std::int32_t row = static_cast<std::int32_t>(z / (length / 51.0f));
    return PitchCell{static_cast<std::int16_t>(std::clamp(column, 0, 32)),
                     static_cast<std::int16_t>(std::clamp(row, 0, 50)), 1};
}

// Does no range check, so the cell must be valid. Column 16 gives 16.5 / 33 of the width, the
// middle of the pitch.
void MatchBall::FineCellCentre(const PitchCell& cell, float* x, float* z) const {
    const float w = width / 33.0f;
    const float l = length / 51.0f;
    if (x) *x = static_cast<float>(cell.column) * w + w / 2.0f;
    if (z) *z = static_cast<float>(cell.row) * l + l / 2.0f;
}

void MatchBall::CellCentre(const PitchCell& cell, float* x, float* z) const {
    if (cell.column < 0 || cell.row < 0) return;
    if (cell.fine != 0 ? !cell.IsValidFine() : !cell.IsValidCoarse()) return;
    if (x) *x = static_cast<float>(cell.column) * cellWidth + cellWidth / 2.0f;
    if (z) *z = static_cast<float>(cell.row) * cellLength + cellLength / 2.0f;
}

std::int32_t MatchBall::ZoneOfCell(std::int32_t column, std::int32_t row) const {
    if (column < 0 || column > 10 || row < 0 || row > 16) return 0;
    return kZones[column][row];
}

// Counts from z = 0 whichever way a side plays; a point exactly on a dividing line belongs to the
// higher third.
std::int32_t MatchBall::PitchThird(const MatchVector& p) const {
    if (p.z < length / 3.0f) return 0;
    if (p.z < 2.0f * length / 3.0f) return 1;
    return 2;
}

// half matters only when restrict is set: true then keeps z in the lower half, false in the upper
// half. x is held to the full width in every case.
void MatchBall::ClampToPitch(MatchVector* p, bool half, bool restrict) const {
    if (!p) return;
    p->x = std::clamp(p->x, 0.0f, width);
    if (!restrict) {
        p->z = std::clamp(p->z, 0.0f, length);
    } else if (half) {
        p->z = std::clamp(p->z, 0.0f, length / 2.0f);
    } else {
        p->z = std::clamp(p->z, length / 2.0f, length);
    }
}

void MatchBall::MoveAlong(MatchVector* p, bool towardHighZ, float distance) const {
    if (p) p->z = towardHighZ ? p->z + distance : p->z - distance;
}

void MatchBall::MoveAgainst(MatchVector* p, bool towardHighZ, float distance) const {
    MoveAlong(p, !towardHighZ, distance);
}

void MatchBall::ScatterPoint(MatchVector* p, float n, std::int32_t extra) const {
    if (!p) return;
    const std::int32_t o = static_cast<std::int32_t>(n * cellWidth);
    const std::int32_t q = static_cast<std::int32_t>(n * cellLength);
    // Keeps zero away from DrawMod's divisor. Nothing is drawn on this path, so a tiny n leaves
    // both the point and the generator as they were.
    if (o == 0 || q == 0) return;
    // Bit-like choice of signs: 0 keeps both offsets positive, 1 negates x, 2 negates z, 3 negates
    // both. Each offset runs from extra to extra + o - 1 (or q - 1), and the result may leave the
    // pitch because nothing is clamped.
    const std::int32_t quadrant = DrawMod(4);
    const float dx = static_cast<float>(DrawMod(o) + extra);
    const float dz = static_cast<float>(DrawMod(q) + extra);
    p->x += (quadrant == 1 || quadrant == 3) ? -dx : dx;
    p->z += (quadrant == 2 || quadrant == 3) ? -dz : dz;
}

// Swaps the axes so that the pitch lies lengthwise: z from 0 to length maps to 189..565 in the
// first coordinate, x from 0 to width to 180..423 in the second.
MatchVector MatchBall::OverviewPoint(const MatchVector& p) const {
    return {p.z / length * 376.0f + 189.0f, p.x / width * 243.0f + 180.0f, -0.1f};
}

// Left is the post with the lower x at both ends of the pitch, not left as seen by the side.
void MatchBall::OwnGoalPosts(const MatchSide* side, MatchVector* left, MatchVector* right) const {
    const float line = DefendedLine(side);
    if (left) *left = MatchVector(goalCentreX - goalHalfWidth, 0.0f, line);
    if (right) *right = MatchVector(goalCentreX + goalHalfWidth, 0.0f, line);
}

void MatchBall::AttackedGoalPosts(const MatchSide* side, MatchVector* left, MatchVector* right) const {
    // Mirrors the defended line: 0 becomes the full length and the full length becomes 0.
    const float line = pitch::kLength - DefendedLine(side);
    if (left) *left = MatchVector(goalCentreX - goalHalfWidth, 0.0f, line);
    if (right) *right = MatchVector(goalCentreX + goalHalfWidth, 0.0f, line);
}

MatchVector MatchBall::OwnGoalCentre(const MatchSide* side) const {
    return MatchVector(goalCentreX, 0.0f, DefendedLine(side));
}

void MatchBall::GoalKickSpot(bool left, bool nearEnd, MatchVector* out) const {
    if (!out) return;
    // A whole number from 0 to 165 that shifts the spot from the side edge of the goal area toward
    // the goal centre; the spot stays on the front line of that area.
    const float jitter = static_cast<float>(DrawMod(166));
    out->x = left ? (goalCentreX - goalAreaHalfWidth) + jitter : (goalCentreX + goalAreaHalfWidth) - jitter;
    out->y = 0.0f;
    out->z = nearEnd ? goalAreaDepth : length - goalAreaDepth;
}

void MatchBall::CornerSpot(bool left, bool nearEnd, MatchVector* out) const {
    if (!out) return;
    *out = MatchVector(left ? 0.0f : width, 0.0f, nearEnd ? 0.0f : length);
}

void MatchBall::PenaltySpot(bool nearEnd, MatchVector* out) const {
    if (!out) return;
    *out = MatchVector(goalCentreX, 0.0f, nearEnd ? penaltySpotDistance : length - penaltySpotDistance);
}

// d is measured outward from the post along the goal line, so a larger d is farther from the goal
// on either side. Left again means lower x at both ends.
void MatchBall::PointOutsidePost(bool left, bool nearEnd, MatchVector* out, float d) const {
    if (!out) return;
    out->x = left ? goalCentreX - goalHalfWidth - d : goalCentreX + goalHalfWidth + d;
    if (nearEnd) {
        out->y = 0.0f;
        out->z = 0.0f;
    } else {
        out->z = length;
    }
}

void MatchBall::PointOutsidePostMirrored(bool left, bool nearEnd, MatchVector* out, float d) const {
    PointOutsidePost(!left, nearEnd, out, d);
}

// inner changes only where the x range begins, at the goal area's left edge instead of the penalty
// area's; z is the penalty area's front line either way. The draw adds 0 up to one less than the
// truncated sum of half width and depth.
void MatchBall::RandomPointOnAreaLine(bool inner, bool nearEnd, MatchVector* out) const {
    if (!out) return;
    const float d =
        static_cast<float>(DrawMod(static_cast<std::int32_t>(penaltyAreaHalfWidth + penaltyAreaDepth)));
    out->x = goalCentreX - (inner ? goalAreaHalfWidth : penaltyAreaHalfWidth) + d;
    out->y = 0.0f;
    out->z = nearEnd ? penaltyAreaDepth : length - penaltyAreaDepth;
}

bool MatchBall::IsInOwnPenaltyArea(const MatchVector& p, const MatchPlayer* player) const {
    if (!player) return false;
    return InArea(p, player->GetSideDirection() == 1);
}

bool MatchBall::IsInAttackingPenaltyArea(const MatchVector& p, const MatchPlayer* player) const {
    if (!player) return false;
    return InArea(p, player->GetSideDirection() != 1);
}

// Marks the fine cells each starter on the pitch can reach, kind 2 for the side with the ball and
// kind 1 for the other. Values add to what the grid already holds, which is why RefreshGrid
// empties it first.
void MatchBall::BuildControlGrid(std::int32_t kind) {
    LiveMatch* m = CurrentLiveMatch();
    if (!m || (kind != 1 && kind != 2)) return;
    MatchSide* side = kind == 2 ? PossessingSide(*m) : DefendingSide(*m);
    for (std::int32_t slot = 0; slot < MatchSide::kStarters; ++slot) {
        MatchPlayer& p = side->Player(slot);
        if (!p.IsOnPitch()) continue;
        // InfluenceMaskAt is given no player, so the mask has to be built for this player before
        // its cells are read below.
        const std::int32_t size = BuildInfluenceMask(p.CellsPerStep());
        const std::int32_t h = size / 2;
        // The mask is centred on where the player is heading, not on where he stands.
        const MatchVector& dest = p.GetDestination();
        const PitchCell c = FineCellOf(dest.x, dest.z);
        // The window is cut at the grid edge. With size 5 and centre column 1, h is 2 and the
        // columns run 0..3 instead of -1..3.
        for (std::int32_t col = std::max(c.column - h, 0); col <= std::min(c.column - h + size - 1, 32);
             ++col) {
            for (std::int32_t row = std::max(c.row - h, 0); row <= std::min(c.row - h + size - 1, 50);
                 ++row) {
                // Entry (16, 16) of the mask is the player's own cell, and the row offset comes
                // first.
                if (InfluenceMaskAt(16 + row - c.row, 16 + col - c.column) == 0) continue;
                ControlCell& cell = Cell(col, row);
                std::int16_t& value = kind == 2 ? cell.possessing : cell.other;
                // -1 means that nobody reaches the cell. It must become 0 before adding, so that
                // one player gives 10 and two give 20, rather than 9 and 19.
                if (value == -1) value = 0;
                // The value counts all the players who reach the cell, but the slot below is
                // overwritten by each, so the highest slot of the pass remains.
                value = static_cast<std::int16_t>(value + 10);
                (kind == 2 ? cell.possessingSlot : cell.otherSlot) = static_cast<std::uint8_t>(slot);
            }
        }
    }
}

// Strictly later only, so repeated queries at the same clock share one grid. Without a live match
// the grid is never stale.
bool MatchBall::IsStale() const {
    const LiveMatch* m = CurrentLiveMatch();
    return m && m->Clock() > gridTime_;
}

void MatchBall::RefreshGrid() {
    grid_.fill(ControlCell{});
    BuildControlGrid(1);
    BuildControlGrid(2);
    if (const LiveMatch* m = CurrentLiveMatch()) gridTime_ = m->Clock();
}

// Kind 1 gives the defending side's value negated, or 1 if it does not reach the cell; kind 2 the
// possessing side's, or -1; kind 3 the difference. One possessing player against two defenders
// gives -10, 10 and -20 becoming 10 - 20. Reached values are multiples of 10, so 1 and -1 cannot
// be mistaken for them.
std::int32_t MatchBall::ControlValue(const PitchCell& cell, std::int32_t kind) {
    // Comes before the cell check, so even a call with an invalid cell brings the grid up to date.
    if (IsStale()) RefreshGrid();
    if (!cell.IsValidFine() || kind == 0) return 0;
    const ControlCell& c = Cell(cell.column, cell.row);
    switch (kind) {
        case 1:
            return c.other == -1 ? 1 : -c.other;
        case 2:
            return c.possessing;
        case 3:
            if (c.possessing == -1 && c.other == -1) return -1;
            return (c.possessing == -1 ? 0 : c.possessing) - (c.other == -1 ? 0 : c.other);
        default:
            return 0;
    }
}

// Does not look at the clock: a slot already stored is returned as it stands. A caller that needs
// the present moment should call ControlValue first. -1 means an invalid cell or one that nobody
// reaches.
std::int32_t MatchBall::CoveringSlot(const PitchCell& cell) {
    if (!cell.IsValidFine()) return -1;
    if (Cell(cell.column, cell.row).possessingSlot == 255) BuildControlGrid(2);
    const std::uint8_t slot = Cell(cell.column, cell.row).possessingSlot;
    return slot == 255 ? -1 : slot;
}

std::int32_t MatchBall::CoveringDefenderSlot(const PitchCell& cell) {
    if (!cell.IsValidFine()) return -1;
    if (Cell(cell.column, cell.row).otherSlot == 255) BuildControlGrid(1);
    const std::uint8_t slot = Cell(cell.column, cell.row).otherSlot;
    return slot == 255 ? -1 : slot;
}

// Walks the fine cells in the rectangle spanned by the two ends and returns the defender recorded
// in the first one that lies near the path and is reached. Scan order decides, with no comparison
// of distance from the start.
MatchPlayer* MatchBall::FindDefenderOnPath(const MatchVector& from, const MatchVector& to) {
    LiveMatch* m = CurrentLiveMatch();
    if (!m) return nullptr;
    const PitchCell a = FineCellOf(from.x, from.z);
    const PitchCell b = FineCellOf(to.x, to.z);
    const PitchCell first{std::min(a.column, b.column), std::max(a.row, b.row), 1};
    const PitchCell last{std::max(a.column, b.column), std::min(a.row, b.row), 1};
    const MatchVector direction = to.Subtract(from);
    for (PitchCell cell = PitchCell::NextInRect(first, last, PitchCell{-1, -1, 1}); cell.column != -1;
         cell = PitchCell::NextInRect(first, last, cell)) {
        MatchVector centre;
        FineCellCentre(cell, &centre.x, &centre.z);
        // A cell counts as on the path if the ray passes within 1.2 fine cell widths of its
        // centre.
        if (RayHitsSphere(from, direction, centre, 1.2f * width / 33.0f, nullptr) == 0) continue;
        if (IsStale()) RefreshGrid();
        const std::int16_t other = Cell(cell.column, cell.row).other;
        // Drops cells no defender reaches. A reached cell has its slot stored with its value, so
        // the lookup below never triggers another build.
        if (other <= 0 || other == 1) continue;
        const std::int32_t slot = CoveringDefenderSlot(cell);
        if (slot == -1) continue;
        MatchPlayer& defender = DefendingSide(*m)->Player(slot);
        if (defender.IsOnPitch()) return &defender;
    }
    return nullptr;
}

std::int32_t MatchBall::ClassifyBallPath(const MatchVector& start, const MatchVector& end,
                                         MatchVector* crossing) {
    // Only the end point decides this, and the lines themselves are still in play.
    if (end.x >= 0.0f && end.x <= width && end.z >= 0.0f && end.z <= length) return 0;
    const MatchVector c00(0.0f, 0.0f, 0.0f);
    const MatchVector c01(0.0f, 0.0f, length);
    const MatchVector c11(width, 0.0f, length);
    const MatchVector c10(width, 0.0f, 0.0f);
    LiveMatch* m = CurrentLiveMatch();
    MatchVector point;
    // Touch lines are tested first, so a path that meets both a touch line and a goal line counts
    // as over the touch line.
    if (SegmentsIntersect(start, end, c00, c01, &point) || SegmentsIntersect(start, end, c10, c11, &point)) {
        if (m) m->Ball().SetRestartPoint(point);
        if (crossing) *crossing = point;
        return 1;
    }
    if (SegmentsIntersect(start, end, c01, c11, &point) || SegmentsIntersect(start, end, c00, c10, &point)) {
        const std::int32_t situation = m ? m->CurrentSituation() : 0;
        const bool shotOff = situation == kSituationPressuredClearance ||
                             IsSituationIn(situation, kSituationShotWide, kSituationShotOffTargetB);
        const bool lofted = m && m->Ball().IsLofted();
        // A goal needs a crossing strictly between the posts, a ball that is not lofted and a
        // situation not already marked as a miss. The restart point is left alone here, while a
        // crossing that fails the test sets it and returns 2.
        if (point.x > goalCentreX - goalHalfWidth && point.x < goalCentreX + goalHalfWidth && !lofted &&
            !shotOff) {
            if (crossing) *crossing = point;
            return 3;
        }
        if (m) m->Ball().SetRestartPoint(point);
        if (crossing) *crossing = point;
        return 2;
    }
    // Reached when no line was crossed, as when the path starts off the pitch. The end point alone
    // picks the code, and neither crossing nor the restart point is written.
    return (end.z < 0.0f || end.z > length) ? 2 : 1;
}

// Returns the z of the second opponent counted from their own goal line, the keeper included. For
// opponents defending z = 0 at 500, 9000 and 12000, the line is 9000.
float MatchBall::OffsideLine(const MatchSide* side) const {
    const MatchSide* opponents = side ? side->GetOpponentSide() : nullptr;
    if (!opponents) return 0.0f;
    const bool defendsLow = opponents->GetDirection() == 1;
    // Start values that any player on the pitch replaces. With fewer than two opponents on the
    // pitch one is returned, and FindOffsidePlayer then finds everyone in the opponents' half
    // beyond the line.
    float first = defendsLow ? 99999.0f : -1.0f;
    float second = first;
    for (std::int32_t slot = 0; slot < MatchSide::kStarters; ++slot) {
        const MatchPlayer& p = opponents->Player(slot);
        if (!p.IsOnPitch()) continue;
        const float z = p.GetPosition().z;
        if (defendsLow ? z < first : z > first) {
            second = first;
            first = z;
        } else if (defendsLow ? z < second : z > second) {
            second = z;
        }
    }
    return second;
}

MatchPlayer* MatchBall::FindOffsidePlayer(const MatchSide* side) const {
    const LiveMatch* m = CurrentLiveMatch();
    if (!m || !side) return nullptr;
    // A simulation reads the flight from the first history slot instead of the live ball.
    const BallStateRecord& flight = IsSimulating() ? m->Ball().History().slots[0] : m->Ball().Live();
    const bool up = side->GetDirection() == 1;
    // A flight that is level or goes backward for this side cannot give offside.
    if (up ? !(flight.flightStart.z < flight.flightEnd.z) : !(flight.flightStart.z > flight.flightEnd.z)) {
        return nullptr;
    }
    const float line = OffsideLine(side);
    for (std::int32_t slot = 0; slot < MatchSide::kStarters; ++slot) {
        MatchPlayer& p = const_cast<MatchSide*>(side)->Player(slot);
        if (!p.IsOnPitch()) continue;
        const float z = p.live.position.z;
        // Both tests are strict: a player level with the line or on the halfway line is onside.
        const bool beyond = up ? (z > pitch::kCentreZ && z > line) : (z < pitch::kCentreZ && z < line);
        if (!beyond) continue;
        // Only a player within 3000 units of the flight's end, measured on the ground, is
        // reported, and the lowest such slot wins.
        if (p.live.position.Subtract(flight.flightEnd).GroundLength() < 3000.0f) return &p;
    }
    return nullptr;
}

std::int32_t MatchBall::CountShotBlockers(const MatchVector& from, const MatchVector& to) const {
    const LiveMatch* m = CurrentLiveMatch();
    if (!m) return 0;
    const MatchVector d = to.Subtract(from);
    const float r = cellWidth / 5.0f;
    std::int32_t count = 0;
    bool keeper = false;
    for (std::int32_t slot = 0; slot < MatchSide::kStarters; ++slot) {
        for (const MatchSide* side : {&m->Home(), &m->Away()}) {
            const MatchPlayer& p = side->Player(slot);
            if (!p.IsOnPitch()) continue;
            const MatchVector& dest = p.GetDestination();
            // A player heading for exactly the target point is left out of the count.
            if (dest.Equals(to)) continue;
            if (RayHitsSphere(dest, d, from, r, nullptr) != 1) continue;
            ++count;
            if (slot == 0) keeper = true;
        }
    }
    // Slot 0 is not counted with the others: alone it gives -1, which keeps it apart from 0 for
    // nobody, and with two outfield players the total of 3 becomes 2.
    if (count == 1 && keeper) return -1;
    if (count > 1 && keeper) return count - 1;
    return count;
}

// The output is written only at the end, so every early return leaves the caller's cell as it was.
// Slot 0 needs no live match, but it is mirrored like the rest.
void GetFormationSlotPosition(ObjectRef tactic, std::int32_t slot, bool mirror, PitchCell* out) {
    if (!out || slot < 0 || slot > 10 || tactic.index >= 26) return;
    PitchCell cell;
    if (slot == 0) {
        cell = PitchCell{5, 0, 0};
    } else {
        const LiveMatch* m = CurrentLiveMatch();
        const FormationRecord* record = m ? m->Formations().RecordOfTactic(tactic) : nullptr;
        if (!record) return;
        // The record holds outfield cells only, so slot 1 is at index 0.
        cell = record->cells[static_cast<std::size_t>(slot - 1)];
    }
    *out = cell.Mirrored(mirror);
}

}  // namespace varnok
