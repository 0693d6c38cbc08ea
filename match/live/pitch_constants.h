#pragma once
// The pitch in match units: x across (0..11000), z along (0..17000), y the
// height. Every match routine takes its distances from here, in single
// precision, so the thirds, areas and posts agree wherever they are tested.

namespace varnok::pitch {

inline constexpr float kWidth = 11000.0f;
inline constexpr float kLength = 17000.0f;
inline constexpr int kCoarseColumns = 11;
inline constexpr int kCoarseRows = 17;
inline constexpr int kFineColumns = 33;
inline constexpr int kFineRows = 51;
inline constexpr float kCellWidth = 1000.0f;
inline constexpr float kCellLength = 1000.0f;
inline constexpr float kCentreX = 5500.0f;
inline constexpr float kCentreZ = 8500.0f;
inline constexpr float kGoalCentreX = 5500.0f;
inline constexpr float kPenaltySpotDistance = 2000.0f;
inline constexpr float kGoalKickSpread = 166.67f;
inline constexpr float kGoalHalfWidth = 666.67f;
inline constexpr float kGoalAreaHalfWidth = 1666.67f;
// The centre circle's radius: the distance the side without the ball keeps
// from it at every restart. The same 1,666.67 as the goal area's half-width;
// the handlers also measure by it how far a keeper reaches off his line, how
// far a player or a long ball is moved on, and the near band of a shot.
inline constexpr float kCentreCircleRadius = kGoalAreaHalfWidth;
// Aim points at a goal lie this far beyond its line, moved across it from
// the middle in steps of an eighth of the goal's half-width.
inline constexpr float kAimBeyondLine = 100.0f;
inline constexpr float kGoalAimStep = kGoalHalfWidth / 8.0f;
inline constexpr float kPenaltyAreaHalfWidth = 3666.67f;
inline constexpr float kPenaltyAreaDepth = 3000.0f;
inline constexpr float kGoalAreaDepth = 1000.0f;
inline constexpr float kSpareA = 500.0f;
inline constexpr float kSpareB = 500.0f;
inline constexpr float kSpareC = 444.44f;
// The fine grid's cell: 11000 / 33 by 17000 / 51.
inline constexpr float kFineCellWidth = kWidth / 33.0f;
inline constexpr float kFineCellLength = kLength / 51.0f;
// A third of the pitch length and two thirds of it.
inline constexpr float kThird = kLength / 3.0f;
inline constexpr float kTwoThirds = 2.0f * kLength / 3.0f;
// The penalty areas' x range and their fronts.
inline constexpr float kAreaLeft = kCentreX - kPenaltyAreaHalfWidth;
inline constexpr float kAreaRight = kCentreX + kPenaltyAreaHalfWidth;
inline constexpr float kNearAreaFront = kPenaltyAreaDepth;
inline constexpr float kFarAreaFront = kLength - kPenaltyAreaDepth;

}  // namespace varnok::pitch
