#pragma once
// The crowd of a match: how many home and away supporters come, worked out
// from the supporters of both clubs, the ground, the kind of match, the
// league positions and strengths, rivalries and, at a club a human manages,
// his ticket prices and promotions. ComputeAttendanceFigures works on plain
// figures so that a fixture, its estimate and the ticket news can all ask
// it; Club::ComputeAttendance (club_attendance.cpp) fills the figures from
// the world, posts the sold-out news and books the gate receipts.

#include <array>
#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

// Match kinds.
inline constexpr std::int32_t kAttendanceLeague = 0;
inline constexpr std::int32_t kAttendanceOther = 5;

// One club of the match as the crowd sees it.
struct AttendanceSide {
    ObjectRef ref;
    // Supporters scaled by level (Club::ScaledFanBase).
    std::uint32_t scaledFans = 0;
    // The share of the crowd held back at league matches (m_crowd_capacity).
    std::uint32_t crowdCapacity = 0;
    std::int32_t level = 0;
    // League position in percent (Club::LeaguePositionPercent).
    std::int32_t positionPercent = 100;
    std::int32_t teamStrength = 0;
    // It plays in league definition 22.
    bool inLeague22 = false;
    std::array<ObjectRef, 4> rivals{};
    // A human user manages the club (club flag), and its manager is the
    // human's (reference type 23).
    bool humanManaged = false;
    bool humanManager = false;
    ObjectRef bestPlayer;
    // Ability band 1..6 of its commercial manager; 0 without one.
    std::int32_t commercialBand = 0;
};

// A human club's ticket settings; a computer club keeps the defaults.
struct TicketSettings {
    // Price level 0..6 (3 the normal price).
    std::int32_t level = 3;
    // The percentage of the ticket kind.
    std::int32_t percent = 0;
    ObjectRef promotedPlayer;
    // 1 or 2; 0 none.
    std::int32_t promotion = 0;
};

struct AttendanceFigures {
    std::uint32_t home = 0;
    std::uint32_t away = 0;
    // The away allocation and the home room of the ground.
    std::uint32_t awayAllocation = 0;
    std::uint32_t homeRoom = 0;
    // The league share held back (0 except at league matches).
    std::uint32_t crowd = 0;
    bool awaySoldOut = false;
    bool homeSoldOut = false;
    std::uint32_t Total() const { return home + away; }
};

// The crowd of a match of club t against v: match kind 0 league, 1-2
// domestic cup, 3-4 European, 5 other; `capacity` the ground's seats,
// `neutral` a ground other than t's own. Draws from the global generator
// (match kind 5, promotions). A match kind outside 0..5 gives no crowd.
// Percentages that would take a figure below 0 leave it at 0.
AttendanceFigures ComputeAttendanceFigures(const AttendanceSide& t, const AttendanceSide& v,
                                           const TicketSettings& tickets, std::int32_t matchKind,
                                           float factor, std::uint32_t capacity, bool neutral);

// The gate receipt per spectator by level: 25, 20, 15, 10 for levels 1-4;
// any other level pays the level-4 fee.
std::int32_t LevelFee(std::int32_t level);

}  // namespace varnok
