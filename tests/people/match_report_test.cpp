#include "people/match_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/people/match_report_words.h"

namespace varnok::test {
namespace {

// Fields land at their stored offsets (literal words from the record layout).
TEST(MatchReport, FieldsLieAtTheirOffsets) {
    MatchReport r;
    r.SetAttendance(0x1FFFF);
    EXPECT_EQ(WordAt(r, 12), 0x7FFFC000u);
    r.SetExtraTimePlayed(true);
    EXPECT_EQ(WordAt(r, 12), 0xFFFFC000u);
    // 17 bits: 131,072 keeps only its low bits.
    r.SetAttendance(131072 + 5);
    EXPECT_EQ(r.Attendance(), 5u);
    EXPECT_TRUE(r.ExtraTimePlayed());
    r.SetShootoutPlayed(true);
    EXPECT_EQ(WordAt(r, 136), 0x10000000u);
    r.SetScoreNibble(1, 9);
    EXPECT_EQ(WordAt(r, 8), 0x90000000u);
    r.AddGoal(0, 0x3FFF, 45, true);
    r.AddGoal(0, 7, 50, false);
    EXPECT_EQ(WordAt(r, 4), (7u << 14) | 0x3FFFu);
    EXPECT_EQ(r.Bytes()[20], 45 | 0x80);
    EXPECT_EQ(r.Bytes()[21], 50);
    r.SetLine(1, 15, 321, 90, 2);
    EXPECT_EQ(WordAt(r, 292 + 15 * 8), (2u << 30) | 321u);
    EXPECT_EQ(WordAt(r, 292 + 15 * 8 + 4), 90u << 16);
    EXPECT_EQ(r.GetLinePlayer(1, 15), ObjectRef(321, 3));
    EXPECT_EQ(r.GetLinePlayer(1, 16), ObjectRef());
    EXPECT_EQ(r.GetLinePlayer(2, 0), ObjectRef());
    EXPECT_EQ(r.CountShootoutScorers(1), 1);
    r.Clear();
    EXPECT_EQ(r.Checksum(), 0u);
}

TEST(MatchReport, GoalsFillEightSlotsPerSideAndCountByKindAndWindow) {
    MatchReport r;
    for (std::int32_t g = 0; g < 9; ++g)
        r.AddGoal(1, 100 + static_cast<std::uint32_t>(g), 10 * g, g % 2 != 0);
    r.SetScoreNibble(1, 9);
    // The ninth goal is not recorded; the score nibble still says 9.
    EXPECT_EQ(r.CountGoals(1, MatchReport::kGoalAll, -1, -1), 8);
    EXPECT_EQ(r.ScoreNibble(1), 9);
    EXPECT_EQ(r.CountGoals(1, MatchReport::kGoalFlagged, -1, -1), 4);
    EXPECT_EQ(r.CountGoals(1, MatchReport::kGoalPlain, -1, -1), 4);
    EXPECT_EQ(r.CountGoals(1, 3, -1, -1), 0);
    // Minutes 0, 10 .. 70: before 30 -> 0, 10, 20; from 30 -> 30 .. 70.
    EXPECT_EQ(r.CountGoals(1, MatchReport::kGoalAll, 30, -1), 3);
    EXPECT_EQ(r.CountGoals(1, MatchReport::kGoalAll, -1, 30), 5);
    EXPECT_EQ(r.CountGoals(0, MatchReport::kGoalAll, -1, -1), 0);
    // A scorer index of 0 is no goal.
    r.AddGoal(0, 0, 5, false);
    EXPECT_EQ(r.CountGoals(0, MatchReport::kGoalAll, -1, -1), 0);
    // The checksum is the byte sum: an attendance of 1 is bit 14 of the
    // word at 12, byte 13 = 0x40; a score nibble of 15 is byte 7 = 0xF0.
    MatchReport small;
    small.SetAttendance(1);
    EXPECT_EQ(small.Checksum(), 64u);
    small.SetScoreNibble(0, 15);
    EXPECT_EQ(small.Checksum(), 64u + 240u);
}

}  // namespace
}  // namespace varnok::test
