#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/byte_io.h"
#include "people/match_report.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/stats_key_library.h"
#include "tests/people/match_report_words.h"
#include "tests/people/people_world.h"

namespace varnok::test {
namespace {

TEST(StatsKeyLibrary, ANewKeyGoesToTheEndAndIsFoundAgain) {
    StatsKeyLibrary lib;
    lib.Reset();
    // Fill 32..39 with keys that do not match (1,2,3,4,5).
    for (std::int32_t i = 0; i < 8; ++i) EXPECT_EQ(lib.FindOrAdd(0, 0, 0, 0, i), 32 + i);
    ASSERT_EQ(lib.Count(), 40);
    EXPECT_EQ(lib.FindOrAdd(1, 2, 3, 4, 5), 40);
    EXPECT_EQ(lib.FindOrAdd(1, 2, 3, 4, 5), 40);
    EXPECT_EQ(lib.Count(), 41);
    // The stored entry: 1 | 2 << 4 | 3 << 8 | 4 << 13 | 5 << 18.
    EXPECT_EQ(lib.Entry(40), 0x148321u);
    EXPECT_EQ(lib.Figure(40, 3), 3);
    EXPECT_EQ(lib.Figure(40, 6), 0);
}

TEST(StatsKeyLibrary, WideFiguresNeverMatchAStoredEntry) {
    StatsKeyLibrary lib;
    lib.Reset();
    // Figure 1 of 16 is stored as 0; its search key never equals that entry.
    EXPECT_EQ(lib.FindOrAdd(16, 0, 0, 0, 0), 32);
    EXPECT_EQ(lib.Entry(32), 0u);
    EXPECT_EQ(lib.FindOrAdd(16, 0, 0, 0, 0), 33);
    EXPECT_EQ(lib.FindOrAdd(0, 16, 0, 0, 0), 34);
    EXPECT_EQ(lib.FindOrAdd(0, 16, 0, 0, 0), 35);
}

TEST(StatsKeyLibrary, AFullLibraryAnswersTheNearestKeyAtOrAbove) {
    StatsKeyLibrary lib;
    lib.Reset();
    // Entry i (32..1999) gets figures 3, 4, 5 spelling i, so its key is i,
    // plus figure 1 = 1 (2^18) from entry 1000 on.
    for (std::int32_t i = 32; i < StatsKeyLibrary::kCapacity; ++i) {
        const std::int32_t f1 = i >= 1000 ? 1 : 0;
        EXPECT_EQ(lib.FindOrAdd(f1, 0, i / 512, (i / 16) % 32, i % 16), i);
    }
    ASSERT_EQ(lib.Count(), 2000);
    // Search key 3 x 2^14 lies above every key below 1000 and below 2^18 +
    // 1000, the smallest key above it.
    EXPECT_EQ(lib.FindOrAdd(0, 3, 0, 0, 0), 1000);
    // Above every stored key: 32.
    EXPECT_EQ(lib.FindOrAdd(15, 15, 31, 31, 15), 32);
    EXPECT_EQ(lib.Count(), 2000);
}

TEST(StatsKeyLibrary, SetCountKeepsWithinTheTable) {
    StatsKeyLibrary lib;
    lib.Reset();
    EXPECT_FALSE(lib.SetCount(31));
    EXPECT_FALSE(lib.SetCount(2001));
    EXPECT_TRUE(lib.SetCount(2000));
    EXPECT_EQ(lib.Count(), 2000);
}

TEST(MatchReport, BookingsSubstitutionsAndInjuriesLieAtTheirOffsets) {
    MatchReport r;
    // Side 0 bookings fill words 80.. and minute bytes 36..
    EXPECT_EQ(r.AddBooking(0, 11, 10, 0), 1);
    EXPECT_EQ(r.AddBooking(0, 12, 20, 1), 1);
    EXPECT_EQ(WordAt(r, 80), (12u << 14) | 11u);
    EXPECT_EQ(r.Bytes()[36], 10);
    EXPECT_EQ(r.Bytes()[37], 20 | 0x80);
    // Side 1: slots 1-8 use minute bytes 48..55, slots 9 and 10 bytes 46, 47.
    for (std::uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(r.AddBooking(1, 100 + i, static_cast<std::int32_t>(i + 1), 0), 1);
    EXPECT_EQ(r.AddBooking(1, 200, 90, 1), 0);
    EXPECT_EQ(r.Bytes()[48], 1);
    EXPECT_EQ(r.Bytes()[55], 8);
    EXPECT_EQ(r.Bytes()[46], 9);
    EXPECT_EQ(r.Bytes()[47], 10);
    EXPECT_EQ(WordAt(r, 116), (109u << 14) | 108u);
    EXPECT_EQ(r.CountCards(1, 0), 10);
    EXPECT_EQ(r.CountCards(1, 1), 0);
    EXPECT_EQ(r.CountCards(0, 1), 1);
    std::uint32_t packed = 0;
    ASSERT_EQ(r.GetBooking(0, 1, packed), 1);
    EXPECT_EQ(packed, 12u | (20u << 16) | (1u << 23));
    EXPECT_EQ(r.GetBooking(0, 2, packed), 0);

    // Substitutions of side 0: words 120.., minute bytes 0..2.
    r.AddSubstitution(0, 21, 22, 60);
    EXPECT_EQ(WordAt(r, 120), 22u | (21u << 14));
    EXPECT_EQ(r.Bytes()[0], 60);
    // Side 1: words 132 and 136 (whose bit 28 is the shoot-out flag, kept),
    // minutes in bits 14-21 and 22-29 of 16; the third slot split over 12,
    // 16 and byte 3, beside the attendance.
    r.SetShootoutPlayed(true);
    r.SetAttendance(1000);
    r.AddSubstitution(1, 31, 32, 46);
    r.AddSubstitution(1, 33, 34, 70);
    r.AddSubstitution(1, 35, 36, 80);
    r.AddSubstitution(1, 37, 38, 85);  // dropped
    EXPECT_EQ(WordAt(r, 132), 32u | (31u << 14));
    EXPECT_EQ(WordAt(r, 136), 34u | (33u << 14) | (1u << 28));
    EXPECT_EQ(WordAt(r, 16), 36u | (46u << 14) | (70u << 22));
    EXPECT_EQ(WordAt(r, 12), 35u | (1000u << 14));
    EXPECT_EQ(r.Bytes()[3], 80);
    EXPECT_TRUE(r.ShootoutPlayed());
    EXPECT_EQ(r.Attendance(), 1000u);
    std::uint32_t on = 0, off = 0;
    std::int32_t minute = 0;
    ASSERT_EQ(r.GetSubstitution(1, 2, on, off, minute), 1);
    EXPECT_EQ(on, 35u);
    EXPECT_EQ(off, 36u);
    EXPECT_EQ(minute, 80);

    r.SetMatchInjury(1, 2, MatchInjury{0x1234, 7, 33});
    EXPECT_EQ(WordAt(r, 160), 0x1234u | (7u << 16) | (33u << 24));

    // A full line, every field at its bits.
    r.WriteLine(0, 1, MatchLine{0x3FFF, 0x7FF, 31, 2, -3, 127, 90, 100});
    EXPECT_EQ(WordAt(r, 172), 0xFFFFFFFFu & ~(1u << 30));
    EXPECT_EQ(WordAt(r, 176), 0xFDu | (127u << 8) | (90u << 16) | (100u << 23));
    const MatchLine back = r.ReadLine(0, 1);
    EXPECT_EQ(back.selection, -3);
    EXPECT_EQ(back.success, 100);
    EXPECT_EQ(back.statsKey, 0x7FFu);
    EXPECT_EQ(back.GetPlayer(), ObjectRef(0x3FFF, 3));
}

TEST(MatchReport, GoalReadersListLatestAndPack) {
    MatchReport r;
    EXPECT_EQ(r.LatestGoalMinute(0), -1);
    r.AddGoal(0, 5, 12, false);
    r.AddGoal(0, 6, 80, true);
    r.AddGoal(0, 5, 44, false);
    EXPECT_EQ(r.LatestGoalMinute(0), 80);
    EXPECT_EQ(r.LatestGoalMinute(1), -1);
    ObjectRef refs[8];
    std::int32_t minutes[8] = {};
    EXPECT_EQ(r.ListGoals(0, refs, minutes, MatchReport::kGoalAll, 50), 2);
    EXPECT_EQ(refs[1], ObjectRef(5, 3));
    EXPECT_EQ(minutes[1], 44);
    EXPECT_EQ(r.ListGoals(0, refs, nullptr, MatchReport::kGoalFlagged, -1), 1);
    EXPECT_EQ(refs[0], ObjectRef(6, 3));
    std::uint32_t packed = 0;
    ASSERT_EQ(r.GetGoal(0, 1, packed), 1);
    EXPECT_EQ(packed, 6u | (80u << 16) | (1u << 23));
    EXPECT_EQ(r.GetGoal(0, 3, packed), 0);
    // Both bounds: the goals while he was on, from 12 up to before 80.
    EXPECT_EQ(r.CountGoals(0, MatchReport::kGoalAll, 80, 12), 2);
}

// The rating rows worked by hand from the rating table.
TEST(MatchRating, RowsByPosition) {
    struct Case {
        std::int32_t code;
        RatingInput in;
        std::int32_t mark;
    };
    auto input = [](std::int32_t s, std::int32_t g, std::int32_t p, std::int32_t f6, std::int32_t own,
                    std::int32_t f2, std::int32_t f3, std::int32_t f12, std::int32_t f4) {
        RatingInput in;
        in.side = 0;
        in.goals0 = s;
        in.goals1 = g;
        in.success = p;
        in.figure6 = f6;
        in.ownGoals = own;
        in.figure2 = f2;
        in.figure3 = f3;
        in.figure1Less2 = f12;
        in.figure4 = f4;
        return in;
    };
    const Case cases[] = {
        // Goalkeeper, clean sheet, no goals, figure 4 = 5: 6 + 1 + 1 = 8.
        {5, input(0, 0, 0, 0, 0, 0, 0, 0, 5), 8},
        // Goalkeeper, 3 against: 6 - 1.2 = 4.8 -> 5.
        {5, input(0, 3, 0, 0, 0, 0, 0, 0, 0), 5},
        // Defender: 6 + 0.4 + 0.4 (80% * 0.5) + 0.75 = 7.55 -> 8.
        {3, input(1, 0, 80, 0, 0, 0, 0, 0, 0), 8},
        // Midfielder: 6 + 0.6 + 0.5 + 0.4 + 0.5 + 0.3 - 0.3 = 8.0 -> 8.
        {11, input(2, 1, 50, 2, 1, 1, 0, 0, 0), 8},
        // Attacker: 6 - 0.6 (goals against) - 0.1 (f3) - 0.2 (f1 - f2) = 5.1 -> 5.
        {6, input(0, 3, 0, 0, 0, 0, 1, 1, 0), 5},
        // Anything below 4 gives 4, above 10 gives 10.
        {15, input(0, 15, 0, 0, 0, 0, 15, 15, 0), 4},
        {1, input(15, 0, 100, 31, 8, 15, 0, 0, 0), 10},
        // Codes 0, 10 and 19 rate nothing.
        {0, input(1, 0, 0, 0, 0, 0, 0, 0, 0), 0},
        {10, input(1, 0, 0, 0, 0, 0, 0, 0, 0), 0},
        {19, input(1, 0, 0, 0, 0, 0, 0, 0, 0), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchRatingForPosition(c.code, c.in), c.mark) << "code " << c.code;
}

class ReportWorld : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(world_.World().Players().Create(), 0); }
    PeopleWorld world_{{}, {}};
    Player& AddPlayer(std::uint16_t index, std::uint8_t position) {
        EXPECT_EQ(world_.World().Players().AddAt(index), index);
        Player& p = *world_.World().Players().GetItem(index);
        p.Person::SetRef(ObjectRef(index, ObjectType::kPlayer));
        p.SetPositionCode(position);
        p.SetActive(1);
        return p;
    }
};

TEST_F(ReportWorld, PlayerFieldsAndTheSubstitutesWindow) {
    StatsKeyLibrary& lib = world_.World().StatsKeys();
    AddPlayer(10, 5);   // goalkeeper, side 0
    AddPlayer(11, 9);   // midfielder, goes off at 60
    AddPlayer(12, 11);  // came on for 11 at 60
    AddPlayer(13, 10);  // code 10: no rating
    AddPlayer(20, 6);   // away attacker
    MatchReport r;
    const std::int32_t keeperKey = lib.FindOrAdd(0, 0, 0, 5, 0);
    const std::int32_t midKey = lib.FindOrAdd(3, 1, 2, 0, 4);
    r.WriteLine(0, 0, MatchLine{10, static_cast<std::uint32_t>(keeperKey), 0, 0, 1, 0, 90, 0});
    r.WriteLine(0, 1, MatchLine{11, static_cast<std::uint32_t>(midKey), 3, 2, 2, 7, 60, 55});
    r.WriteLine(0, 2, MatchLine{12, 32, 0, 0, 12, 0, 30, 0});
    r.WriteLine(0, 3, MatchLine{13, 32, 0, 0, 3, 0, 90, 0});
    r.WriteLine(1, 0, MatchLine{20, 32, 0, 0, 9, 0, 90, 0});
    r.AddSubstitution(0, 12, 11, 60);
    r.AddGoal(1, 20, 30, false);  // before the substitute came on
    r.AddBooking(0, 11, 40, 0);
    r.AddBooking(0, 11, 50, 0);
    r.AddBooking(0, 11, 55, 1);
    r.SetMatchInjury(0, 0, MatchInjury{13, 2, 77});

    const ObjectRef p11(11, 3), p12(12, 3), p13(13, 3);
    EXPECT_EQ(r.PlayerField(p11, 0, &lib), 7);
    EXPECT_EQ(r.PlayerField(p11, 1, &lib), 55);
    EXPECT_EQ(r.PlayerField(p11, 5, &lib), 60);
    EXPECT_EQ(r.PlayerField(p11, 6, &lib), 55);
    EXPECT_EQ(r.PlayerField(p11, 7, &lib), 40);
    EXPECT_EQ(r.PlayerField(p11, 8, &lib), 60);
    EXPECT_EQ(r.PlayerField(p11, 9, &lib), 3);
    EXPECT_EQ(r.PlayerField(p11, 10, &lib), 1);
    EXPECT_EQ(r.PlayerField(p11, 12, &lib), 3);
    EXPECT_EQ(r.PlayerField(p11, 15, &lib), 2);
    EXPECT_EQ(r.PlayerField(p11, 16, &lib), 4);
    EXPECT_EQ(r.PlayerField(p11, 17, &lib), 2);
    EXPECT_EQ(r.PlayerField(p11, 18, &lib), 1);
    EXPECT_EQ(r.PlayerField(p11, 21, &lib), 1);
    EXPECT_EQ(r.PlayerField(p11, 22, &lib), 1);
    EXPECT_EQ(r.PlayerField(p11, 23, &lib), 12);
    EXPECT_EQ(r.PlayerField(p11, 24, &lib), 2);
    EXPECT_EQ(r.PlayerField(p11, 4, &lib), 0);
    EXPECT_EQ(r.PlayerField(p13, 3, &lib), 77);
    EXPECT_EQ(r.PlayerField(ObjectRef(99, 3), 5, &lib), 0);
    EXPECT_EQ(r.SideOfPlayer(ObjectRef(20, 3)), 1);
    EXPECT_EQ(r.SideOfPlayer(p11), 0);
    EXPECT_EQ(r.SideOfPlayer(ObjectRef(99, 3)), -1);

    // Keeper: the away goal counts against him: 6 + 1 (figure 4) - 0.4 = 6.6 -> 7.
    EXPECT_EQ(r.PlayerField(ObjectRef(10, 3), 25, &lib), 7);
    // The substitute came on at 60, after the goal: a clean sheet in his
    // window, 6 + 0.5 = 6.5 -> 7 for a midfielder (code 11).
    EXPECT_FLOAT_EQ(r.RatePlayer(0, p12, &lib), 7.0f);
    // Code 10 has no rating; field 25 then answers 4.
    EXPECT_FLOAT_EQ(r.RatePlayer(0, p13, &lib), 0.0f);
    EXPECT_EQ(r.PlayerField(p13, 25, &lib), 4);

    // Side totals: figure 7, success, figure 6, figures 1 and 2, 3 and 5.
    EXPECT_EQ(r.SideTotal(0, 0, 0, &lib), 7);
    EXPECT_EQ(r.SideTotal(0, 1, 0, &lib), 55);
    EXPECT_EQ(r.SideTotal(0, 2, 0, &lib), 3);
    EXPECT_EQ(r.SideTotal(0, 3, 0, &lib), 3);
    EXPECT_EQ(r.SideTotal(0, 3, 1, &lib), 1);
    EXPECT_EQ(r.SideTotal(0, 3, 2, &lib), 0);
    EXPECT_EQ(r.SideTotal(0, 4, 0, &lib), 2);
    EXPECT_EQ(r.SideTotal(0, 5, 0, &lib), 4);
    EXPECT_EQ(r.SideTotal(1, 7, MatchReport::kGoalAll, &lib), 1);
    EXPECT_EQ(r.SideTotal(1, 9, 0, &lib), 30);
    EXPECT_EQ(r.SideTotal(1, 6, 0, &lib), 0);
}

}  // namespace
}  // namespace varnok::test
