#pragma once
// The pitch of the watched match: its fixed geometry, the coarse and fine
// grids, the zone of each coarse cell, the restart spots, the control grid
// that tells which player of each side reaches which fine cell, and the
// pitch rules (where the ball left the pitch, the offside line, players in
// the line of a shot).

#include <array>
#include <cstdint>

#include "base/object_ref.h"
#include "match/live/match_vector.h"

namespace varnok {

class MatchPlayer;
class MatchSide;

struct ControlCell {
    std::int16_t possessing = -1;
    std::int16_t other = -1;
    std::uint8_t possessingSlot = 255;
    std::uint8_t otherSlot = 255;
};

class MatchBall {
public:
    static constexpr std::int32_t kGridCells = 33 * 51;

    MatchBall();
    void InitGeometry();
    void ClearControlGrid();

    // Cells and points.
    PitchCell CoarseCellOf(float x, float z) const;
    PitchCell FineCellOf(float x, float z) const;
    void FineCellCentre(const PitchCell& cell, float* x, float* z) const;
    // Coarse cell size for both kinds; the outputs are untouched for a cell
    // out of its grid.
    void CellCentre(const PitchCell& cell, float* x, float* z) const;
    // The zone code of a coarse cell; 0 for a cell outside the 11 x 17 grid.
    std::int32_t ZoneOfCell(std::int32_t column, std::int32_t row) const;
    std::int32_t PitchThird(const MatchVector& p) const;
    void ClampToPitch(MatchVector* p, bool half, bool restrict) const;
    void MoveAlong(MatchVector* p, bool towardHighZ, float distance) const;
    void MoveAgainst(MatchVector* p, bool towardHighZ, float distance) const;
    // Moves the point by (r mod trunc(n x 1000)) + extra in x and z, in a
    // random diagonal direction (global generator).
    void ScatterPoint(MatchVector* p, float n, std::int32_t extra) const;
    MatchVector OverviewPoint(const MatchVector& p) const;

    // Goals and restart spots.
    void OwnGoalPosts(const MatchSide* side, MatchVector* left, MatchVector* right) const;
    void AttackedGoalPosts(const MatchSide* side, MatchVector* left, MatchVector* right) const;
    MatchVector OwnGoalCentre(const MatchSide* side) const;
    void GoalKickSpot(bool left, bool nearEnd, MatchVector* out) const;
    void CornerSpot(bool left, bool nearEnd, MatchVector* out) const;
    void PenaltySpot(bool nearEnd, MatchVector* out) const;
    void PointOutsidePost(bool left, bool nearEnd, MatchVector* out, float d) const;
    void PointOutsidePostMirrored(bool left, bool nearEnd, MatchVector* out, float d) const;
    void RandomPointOnAreaLine(bool inner, bool nearEnd, MatchVector* out) const;
    bool IsInOwnPenaltyArea(const MatchVector& p, const MatchPlayer* player) const;
    bool IsInAttackingPenaltyArea(const MatchVector& p, const MatchPlayer* player) const;

    // Control grid.
    void BuildControlGrid(std::int32_t kind);
    std::int32_t ControlValue(const PitchCell& cell, std::int32_t kind);
    std::int32_t CoveringSlot(const PitchCell& cell);
    std::int32_t CoveringDefenderSlot(const PitchCell& cell);
    MatchPlayer* FindDefenderOnPath(const MatchVector& from, const MatchVector& to);
    const ControlCell& GridCell(std::int32_t column, std::int32_t row) const {
        return grid_[static_cast<std::size_t>(column * 51 + row)];
    }
    float ControlGridTime() const { return gridTime_; }
    void SetControlGridTime(float t) { gridTime_ = t; }

    // Match rules.
    // 0 in play, 1 over a touch line, 2 over a goal line, 3 into a goal.
    std::int32_t ClassifyBallPath(const MatchVector& start, const MatchVector& end, MatchVector* crossing);
    float OffsideLine(const MatchSide* side) const;
    MatchPlayer* FindOffsidePlayer(const MatchSide* side) const;
    std::int32_t CountShotBlockers(const MatchVector& from, const MatchVector& to) const;

    // The geometry, as InitGeometry sets it.
    float width = 0.0f;
    float length = 0.0f;
    std::uint8_t coarseColumns = 0;
    std::uint8_t coarseRows = 0;
    float cellWidth = 0.0f;
    float cellLength = 0.0f;
    float centreX = 0.0f;
    float centreZ = 0.0f;
    float goalCentreX = 0.0f;
    float penaltySpotDistance = 0.0f;
    float goalKickSpread = 0.0f;
    float goalHalfWidth = 0.0f;
    float goalAreaHalfWidth = 0.0f;
    float penaltyAreaHalfWidth = 0.0f;
    float penaltyAreaDepth = 0.0f;
    float goalAreaDepth = 0.0f;
    std::array<float, 3> spare{};

private:
    bool IsStale() const;
    void RefreshGrid();
    ControlCell& Cell(std::int32_t column, std::int32_t row) {
        return grid_[static_cast<std::size_t>(column * 51 + row)];
    }

    std::array<ControlCell, kGridCells> grid_{};
    float gridTime_ = 0.0f;
};

// The cell of a formation slot: slot 0 the coarse cell (5, 0), slots 1..10
// the cells of the tactic's formation record, mirrored on request; nothing
// for a null output, a slot outside 0..10, a tactic numbered 26 or more or
// (outfield slots) a tactic without a record.
void GetFormationSlotPosition(ObjectRef tactic, std::int32_t slot, bool mirror, PitchCell* out);

}  // namespace varnok
