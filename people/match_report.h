#pragma once
// The record of one played match, kept inside its fixture: 420 bytes in the
// layout the save file stores (little-endian words at fixed offsets). It is
// all zero until the match is played; a non-zero attendance marks a played
// match. This file holds the record itself and the fields the fixtures read
// and write: the goal slots with their minutes, the score nibbles, the
// attendance, the extra-time and shoot-out flags and the 16 player lines of
// each side.
//
// Offsets used here (side 0 home, side 1 away):
//     4, 8  bits 0-13 / 14-27 side 0 goal scorers 1-4; bits 28-31 the score
//           nibble of side 0 (offset 4) and side 1 (offset 8)
//    12     bits 14-30 attendance (17 bits), bit 31 extra time played
//    20, 28 goal minute bytes of side 0 / side 1 (bits 0-6 minute, 7 flag)
//    56     side 1 goal scorer words 1-2, 3-4, 5-6, 7-8
//    72     side 0 goal scorer words 5-6, 7-8
//   136     bit 28: decided by a penalty shoot-out
//   164     side 0 lines, 292 side 1 lines: 16 lines of 8 bytes each; bits
//           0-13 player index, 30-31 shoot-out status (2 scored), bits 48-54
//           minutes played

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/object_ref.h"

namespace varnok {

class MatchReport {
public:
    static constexpr std::size_t kSize = 420;
    static constexpr std::int32_t kLinesPerSide = 16;
    static constexpr std::int32_t kGoalSlots = 8;
    static constexpr std::uint32_t kMaxAttendance = 0x1FFFF;
    // CountGoals kinds: goals with the flag clear, with it set, all goals.
    static constexpr std::int32_t kGoalPlain = 0;
    static constexpr std::int32_t kGoalFlagged = 4;
    static constexpr std::int32_t kGoalAll = 5;

    // Zero-fills the record.
    void Clear() { bytes_.fill(0); }
    // The sum of the 420 bytes, each unsigned.
    std::uint32_t Checksum() const;
    std::span<const std::uint8_t, kSize> Bytes() const { return bytes_; }
    // Copies the 420 bytes in (a saved record).
    void SetBytes(std::span<const std::uint8_t, kSize> bytes);

    // The 17-bit attendance; non-zero means the match was played.
    std::uint32_t Attendance() const;
    // Stores the low 17 bits.
    void SetAttendance(std::uint32_t attendance);
    bool ExtraTimePlayed() const;
    void SetExtraTimePlayed(bool on);
    bool ShootoutPlayed() const;
    void SetShootoutPlayed(bool on);
    // The side's 4-bit score nibble (0 for a side other than 0 and 1).
    std::int32_t ScoreNibble(std::int32_t side) const;
    void SetScoreNibble(std::int32_t side, std::int32_t goals);

    // Fills the side's first free goal slot (1..8; a slot is free while its
    // scorer index is 0); nothing when all are used or the side or scorer
    // is invalid.
    void AddGoal(std::int32_t side, std::uint32_t scorer, std::int32_t minute, bool flag);
    // The side's goals of a kind (kGoalPlain, kGoalFlagged, kGoalAll; any
    // other kind counts none) with a minute below `before` (-1: no limit)
    // and not below `from` (-1: no limit).
    std::int32_t CountGoals(std::int32_t side, std::int32_t kind, std::int32_t before, std::int32_t from) const;

    // Line `line` (0..15) of the side: its player reference {index, 3}
    // (empty for an empty line or bad arguments), minutes played, shoot-out
    // status.
    ObjectRef GetLinePlayer(std::int32_t side, std::int32_t line) const;
    std::int32_t LineMinutes(std::int32_t side, std::int32_t line) const;
    std::int32_t LineShootout(std::int32_t side, std::int32_t line) const;
    // Writes the line's player index, minutes and shoot-out status; nothing
    // for bad arguments.
    void SetLine(std::int32_t side, std::int32_t line, std::uint32_t player, std::int32_t minutes,
                 std::int32_t shootout);
    // The side's lines whose shoot-out status is 2 (scored).
    std::int32_t CountShootoutScorers(std::int32_t side) const;

private:
    std::uint32_t Word(std::size_t offset) const;
    void SetWord(std::size_t offset, std::uint32_t value);
    // The offset of the word holding goal slot `slot` (0..7) of the side and
    // whether the slot is its high half.
    static std::size_t GoalWord(std::int32_t side, std::int32_t slot, bool& high);
    static std::size_t LineOffset(std::int32_t side, std::int32_t line);
    std::uint32_t GoalScorer(std::int32_t side, std::int32_t slot) const;

    std::array<std::uint8_t, kSize> bytes_{};
};

}  // namespace varnok
