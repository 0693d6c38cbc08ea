#pragma once
// The record of one played match, kept inside its fixture: 420 bytes in the
// layout the save file stores (little-endian words at fixed offsets). It is
// all zero until the match is played; a non-zero attendance marks a played
// match. This file holds the record itself and the fields the fixtures read
// and write: the goal slots with their minutes, the score nibbles, the
// attendance, the extra-time and shoot-out flags and the 16 player lines of
// each side.
//
// Layout (side 0 home, side 1 away; a player index is 14 bits, 0 = empty;
// a minute byte holds the minute in bits 0-6 and a flag or colour in bit 7):
//     0-2   side 0 substitution minute bytes 1-3; 3 side 1 substitution 3
//     4, 8  bits 0-13 / 14-27 side 0 goal scorers 1-4; bits 28-31 the score
//           nibble of side 0 (offset 4) and side 1 (offset 8)
//    12     bits 0-13 side 1 substitution 3 player on, 14-30 attendance
//           (17 bits), bit 31 extra time played
//    16     bits 0-13 side 1 substitution 3 player off, 14-21 / 22-29 side 1
//           substitution 1 / 2 minute bytes
//    20, 28 goal minute bytes of side 0 / side 1
//    36     side 0 booking minute bytes 1-10 (bit 7: sent off)
//    46     side 1 booking minute bytes 9-10; 48 bookings 1-8
//    56     side 1 goal scorer words 1-2, 3-4, 5-6, 7-8
//    72     side 0 goal scorer words 5-6, 7-8
//    80     side 0 booking player words (two per word), 100 side 1
//   120     side 0 substitution words 1-3 (bits 0-13 off, 14-27 on)
//   132     side 1 substitution words 1-2; bit 28 of 136: decided by a
//           penalty shoot-out
//   140     side 0 in-match injuries, 152 side 1: three entries of u16
//           player, u8 kind, u8 minute
//   164     side 0 lines, 292 side 1 lines: 16 MatchLines of 8 bytes each

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/object_ref.h"

namespace varnok {

class QuickSide;
class StatsKeyLibrary;

// One player's line of a side (8 bytes stored):
//   bits 0-13 player index, 14-24 figure-set index in the statistics key
//   library, 25-29 match figure 6, 30-31 shoot-out status (0 took none,
//   2 scored, 1 or 3 missed); byte 4 selection byte (signed); byte 5 bits
//   0-7 match figure 7 (the quick simulation uses seven bits, the watched
//   match the passes played modulo 256); bits 48-54 minutes played; 55-61
//   success percentage.
struct MatchLine {
    std::uint32_t player = 0;
    std::uint32_t statsKey = 0;
    std::int32_t figure6 = 0;
    std::int32_t shootout = 0;
    std::int8_t selection = 0;
    std::int32_t figure7 = 0;
    std::int32_t minutes = 0;
    std::int32_t success = 0;

    // {index, 3}, or an empty reference for an empty line.
    ObjectRef GetPlayer() const;
};

// A goal, booking or injury read back: the player index in the low 16 bits,
// the minute in bits 16-22 and the flag or colour in bit 23.
struct MatchInjury {
    std::uint16_t player = 0;
    std::uint8_t kind = 0;
    std::uint8_t minute = 0;
};

// The input of the match rating: both sides' goals over the window the
// player was on the pitch and his figures from the line and the library.
struct RatingInput {
    ObjectRef player;
    std::int32_t side = 0;
    std::int32_t goals0 = 0;
    std::int32_t goals1 = 0;
    std::int32_t figure4 = 0;
    std::int32_t success = 0;
    std::int32_t figure6 = 0;
    std::int32_t ownGoals = 0;
    std::int32_t figure2 = 0;
    std::int32_t figure3 = 0;
    std::int32_t figure1Less2 = 0;
    std::int32_t cameOn = -1;
    std::int32_t wentOff = -1;

    // Every field zero, both minutes -1.
    void Clear() { *this = RatingInput{}; }
};

// The mark 4..10 of a rating input by the player's position code; 0 when
// the reference is empty, not a player, not an active player of the current
// world, or his position code is 0, 10 or above 18.
std::int32_t ComputeMatchRating(const RatingInput& input);
// The same from a position code, the player already checked.
std::int32_t MatchRatingForPosition(std::int32_t positionCode, const RatingInput& input);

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
    // The record of a match the quick simulation played, from its committed
    // state: both sides (FillSide), the attendance, the score nibbles and
    // the extra-time and shoot-out flags. The statistics keys must have been
    // assigned first (StatsKeyLibrary::AssignStatsKeys).
    void BuildFromMatch(QuickSide& match);
    // One side's goals, injuries, substitutions, bookings and lines. The
    // side's lineup list is reordered so that a substitute takes the line
    // of the player he replaced; a booking that finds no free slot is
    // erased from the player's entry as well.
    void FillSide(QuickSide& match, std::int32_t side);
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
    std::int32_t CountGoals(std::int32_t side, std::int32_t kind, std::int32_t before,
                            std::int32_t from) const;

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

    static constexpr std::int32_t kBookingSlots = 10;
    static constexpr std::int32_t kSubstitutionSlots = 3;
    static constexpr std::int32_t kInjurySlots = 3;
    static constexpr std::int32_t kCaution = 0;
    static constexpr std::int32_t kSendingOff = 1;

    // Fills the side's first free booking slot: 1, or 0 when all 10 are
    // used (the caller then erases the booking from its own record) or the
    // side or player is invalid.
    std::int32_t AddBooking(std::int32_t side, std::uint32_t player, std::int32_t minute,
                            std::int32_t colour);
    // Fills the side's first free substitution slot (a slot is free while
    // its player who went off is 0); nothing when all 3 are used.
    void AddSubstitution(std::int32_t side, std::uint32_t cameOn, std::uint32_t wentOff, std::int32_t minute);
    // Injury entry `slot` (0..2) of the side; nothing for bad arguments.
    void SetMatchInjury(std::int32_t side, std::int32_t slot, const MatchInjury& injury);
    MatchInjury GetMatchInjury(std::int32_t side, std::int32_t slot) const;
    // Writes and reads a whole line; nothing / an empty line for bad arguments.
    void WriteLine(std::int32_t side, std::int32_t line, const MatchLine& value);
    MatchLine ReadLine(std::int32_t side, std::int32_t line) const;
    // The side's 16 lines (all empty for a bad side).
    std::array<MatchLine, kLinesPerSide> SideLines(std::int32_t side) const;

    // The minute of the side's latest goal, -1 when it has none.
    std::int32_t LatestGoalMinute(std::int32_t side) const;
    // The side's bookings of the colour.
    std::int32_t CountCards(std::int32_t side, std::int32_t colour) const;
    // In slot order, the scorer {index, 3} (and minute, when `minutes` is
    // not null) of every goal of the kind with a minute below `before` (-1:
    // no limit); `refs` and `minutes` take up to 8 entries. The count.
    std::int32_t ListGoals(std::int32_t side, ObjectRef* refs, std::int32_t* minutes, std::int32_t kind,
                           std::int32_t before) const;
    // Goal n (0..7) or booking n (0..9) packed as described at MatchInjury:
    // 1 when the slot holds a player, else 0 (out untouched).
    std::int32_t GetGoal(std::int32_t side, std::int32_t n, std::uint32_t& out) const;
    std::int32_t GetBooking(std::int32_t side, std::int32_t n, std::uint32_t& out) const;
    // Substitution slot n (0..2): the players who came on and went off and
    // the minute byte; 1 when the slot is used.
    std::int32_t GetSubstitution(std::int32_t side, std::int32_t n, std::uint32_t& cameOn,
                                 std::uint32_t& wentOff, std::int32_t& minute) const;

    // His line (side 0 searched first): true and the line's side and
    // number, false when no line holds his index.
    bool FindLine(ObjectRef player, std::int32_t& side, std::int32_t& line) const;
    // 0 or 1 for the side whose lines hold him (1 when neither does); -1
    // when the reference is not an active player of the current world.
    std::int32_t SideOfPlayer(ObjectRef player) const;
    // His in-match injury (side 0 first): true and the entry, else false.
    bool FindMatchInjury(ObjectRef player, MatchInjury& out) const;
    // Sums over the side's lines (types 0-5), its goals (7), score nibble (8)
    // and latest goal minute (9); 0 for other types. `library` resolves the
    // figure sets (type 3, 4, 5); without it those sums are 0.
    std::int32_t SideTotal(std::int32_t side, std::int32_t type, std::int32_t argument,
                           const StatsKeyLibrary* library) const;
    // One figure of a player by code (0..25); 0 when he is not an active
    // player of the current world or has no line.
    std::int32_t PlayerField(ObjectRef player, std::int32_t code, const StatsKeyLibrary* library) const;
    // The player's rating over the minutes he was on the pitch; 0 unless he
    // has a line.
    float RatePlayer(std::int32_t side, ObjectRef player, const StatsKeyLibrary* library) const;

private:
    std::uint32_t Word(std::size_t offset) const;
    void SetWord(std::size_t offset, std::uint32_t value);
    // The offset of the word holding goal slot `slot` (0..7) of the side and
    // whether the slot is its high half.
    static std::size_t GoalWord(std::int32_t side, std::int32_t slot, bool& high);
    static std::size_t LineOffset(std::int32_t side, std::int32_t line);
    std::uint32_t GoalScorer(std::int32_t side, std::int32_t slot) const;
    std::uint32_t BookingPlayer(std::int32_t side, std::int32_t slot) const;
    std::uint8_t BookingMinuteByte(std::int32_t side, std::int32_t slot) const;
    std::size_t BookingMinuteOffset(std::int32_t side, std::int32_t slot) const;
    // Field code 2: how many of the side's 8 scorer slots hold the index.
    std::int32_t GoalsOf(std::int32_t side, std::uint32_t index) const;
    // The minute he went off (code 8) and who came on for him (code 23).
    std::int32_t WentOffMinute(std::int32_t side, std::uint32_t index) const;
    std::uint32_t ReplacementOf(std::int32_t side, std::uint32_t index) const;
    // The minute of his first booking of the colour, 0 when none; and the count.
    std::int32_t FirstBookingMinute(std::int32_t side, std::uint32_t index, std::int32_t colour) const;
    std::int32_t BookingCount(std::int32_t side, std::uint32_t index, std::int32_t colour) const;

    std::array<std::uint8_t, kSize> bytes_{};
};

}  // namespace varnok
