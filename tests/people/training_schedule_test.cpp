// The user manager's training grid: cells and categories, the coach's plan,
// the weekly review of the balance figures, the trained value, the image
// and the checksum.

#include "people/training_schedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/byte_io.h"
#include "base/random.h"
#include "economy/offer.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player_database.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "tests/people/people_world.h"
#include "world/club_table.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok::test {
namespace {

// The minimal-standard step worked out here, independently of the game's
// generator: 16807 x state mod (2^31 - 1).
std::uint32_t Step(std::uint32_t state) {
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(state) * 16807u) % 2147483647u);
}

// A schedule image built byte by byte: sessions, owner, figures, flags.
std::vector<std::uint8_t> Image(const std::vector<std::int32_t>& sessions, ObjectRef owner,
                                const std::vector<float>& figures, std::uint8_t flags) {
    ByteWriter out;
    for (std::size_t i = 0; i < 42; ++i) out.i32(i < sessions.size() ? sessions[i] : 0);
    out.u16(owner.index);
    out.u8(owner.type);
    out.u8(0);
    for (std::size_t i = 0; i < 5; ++i) out.f32(i < figures.size() ? figures[i] : 0.0f);
    out.u8(flags);
    out.zeros(3);
    return out.take();
}

TrainingSchedule FromImage(const std::vector<std::uint8_t>& bytes) {
    TrainingSchedule s;
    ByteReader in(bytes);
    EXPECT_TRUE(s.ReadImage(in));
    return s;
}

std::int32_t CountSessions(const TrainingSchedule& s) {
    std::int32_t n = 0;
    for (std::int32_t d = 0; d < 7; ++d) {
        for (std::int32_t slot = 0; slot < 6; ++slot) n += s.GetSession(d, slot) != 0 ? 1 : 0;
    }
    return n;
}

TEST(TrainingSchedule, ANewScheduleIsEmptyWithTheCoachPlanning) {
    TrainingSchedule s;
    EXPECT_EQ(CountSessions(s), 0);
    for (std::int32_t i = 0; i < 5; ++i) EXPECT_EQ(s.Figure(i), 0.0f);
    EXPECT_TRUE(s.GetOwner().IsNull());
    EXPECT_EQ(s.Flags(), 1);
    EXPECT_TRUE(s.CoachPlans());
}

TEST(TrainingSchedule, CellsOutsideTheGridReadZeroAndAreNotWritten) {
    TrainingSchedule s;
    s.SetSession(1, 0, 5);
    s.SetSession(6, 5, 9);
    struct Case {
        std::int32_t day, slot, kind;
    };
    // Day and slot are taken as signed bytes: 257 is day 1, 255 is -1.
    const Case cases[] = {{1, 0, 5},  {6, 5, 9},   {7, 0, 0},   {-1, 0, 0}, {0, 6, 0},
                          {0, -1, 0}, {257, 0, 5}, {255, 0, 0}, {6, 261, 9}};
    for (const Case& c : cases) {
        EXPECT_EQ(s.GetSession(c.day, c.slot), c.kind) << c.day << "," << c.slot;
    }
    s.SetSession(7, 0, 3);
    s.SetSession(-1, 2, 3);
    s.SetSession(2, 6, 3);
    s.SetSession(257, 0, 3);
    EXPECT_EQ(CountSessions(s), 2);
}

TEST(TrainingSchedule, SessionCategories) {
    const std::int32_t expected[] = {5, 0, 3, 3, 1, 1, 1, 2, 2, 2, 4, 4, 4, 5, 5};
    const std::int32_t kinds[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1000};
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        EXPECT_EQ(TrainingSchedule::SessionCategory(kinds[i]), expected[i]) << kinds[i];
    }
}

TEST(TrainingSchedule, RandomSessionKindByGroup) {
    // Step(1) = 16807 (odd, 16807 mod 3 = 1); Step(2) = 33614 (even, mod 3 = 2).
    struct Case {
        std::uint32_t seed;
        std::int32_t group, kind;
    };
    const Case cases[] = {{1, 1, 4}, {1, 2, 7}, {1, 4, 10}, {1, 3, 2},  {1, 0, 0},
                          {1, 5, 0}, {2, 1, 5}, {2, 2, 8},  {2, 4, 11}, {2, 3, 1}};
    for (const Case& c : cases) {
        SetGlobalRandomState(1000);
        MinStdRandom local(c.seed);
        EXPECT_EQ(TrainingSchedule::RandomSessionKind(c.group, &local), c.kind) << c.seed << " " << c.group;
        // The global generator advances once even when the local one decides.
        EXPECT_EQ(GlobalRandomState(), Step(1000));
    }
    // Without a local generator the global draw decides.
    SetGlobalRandomState(1);
    EXPECT_EQ(TrainingSchedule::RandomSessionKind(1, nullptr), 4);
    SetGlobalRandomState(2);
    EXPECT_EQ(TrainingSchedule::RandomSessionKind(3, nullptr), 1);
}

class CoachPlan : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(W().Clubs().CreateTable(), 0);
        ASSERT_EQ(W().Players().Create(), 0);
        ASSERT_EQ(W().Coaches().Create("Coaches", 20), 0);
        club_ = &AddTestClub(W(), 5);
        SetGlobalRandomState(777);
    }
    GameWorld& W() { return world_.World(); }
    Coach& AddCoach(std::uint16_t index, std::int32_t role, std::int32_t ability) {
        EXPECT_EQ(W().Coaches().AddAt(index), index);
        Coach& c = *W().Coaches().GetItem(index);
        c.SetRef(ObjectRef(index, ObjectType::kCoach));
        c.role = role;
        c.SetAbility(ability);
        club_->GetRoster()->AddMember(c.GetRef());
        return c;
    }

    PeopleWorld world_{{}, {}};
    Club* club_ = nullptr;
};

TEST_F(CoachPlan, TheCoachsAbilityDecidesHowManySessionsHePlans) {
    // The plan's generator starts from (7 << 24 | coach) + (15 << 24 | 5);
    // its first draw is even for coach 3 and odd for coach 4 (worked out with
    // the step above), which picks the lower or the upper count of the band.
    struct Case {
        std::uint16_t coach;
        std::int32_t role, ability, sessions;
    };
    const Case cases[] = {
        {3, 0, 10, 20},
        {4, 0, 10, 34},
        {3, 0, 19, 20},
        {3, 0, 20, 22},
        {4, 0, 30, 32},
        {3, 0, 50, 24},
        {4, 0, 50, 30},
        {3, 0, 70, 26},
        {4, 0, 79, 28},
        {3, 0, 80, 27},
        {3, 0, 90, 27},
        {4, 0, 90, 27},
        {4, 0, 100, 27},
        // Any other role plans as if his ability were half: 90 -> 45.
        {3, 1, 90, 24},
        {4, 1, 90, 30},
        {3, 2, 90, 24},
        {4, 3, 90, 30},
        {3, 1, 127, 26},
    };
    Coach& three = AddCoach(3, 0, 0);
    Coach& four = AddCoach(4, 0, 0);
    for (const Case& c : cases) {
        Coach& coach = c.coach == 3 ? three : four;
        coach.role = c.role;
        coach.SetAbility(c.ability);
        TrainingSchedule s;
        s.SetSession(0, 0, 11);  // cleared by the plan
        s.PlanBy(&coach);
        EXPECT_EQ(CountSessions(s), c.sessions) << c.coach << " role " << c.role << " ability " << c.ability;
        for (std::int32_t slot = 0; slot < 6; ++slot) EXPECT_EQ(s.GetSession(0, slot), 0);
    }
}

TEST_F(CoachPlan, TwentySevenSessionsAtAbilityNinetySpreadOverTheFourKindsOfWork) {
    Coach& coach = AddCoach(3, Coach::kFirstTeam, 90);
    TrainingSchedule s;
    SetGlobalRandomState(1);
    s.PlanBy(&coach);
    ASSERT_EQ(CountSessions(s), 27);
    // Sessions 27..1 take the groups m mod 4 + 1: tactical work (category 1)
    // for the six multiples of 4, seven each of the other three.
    std::int32_t categories[6] = {};
    for (std::int32_t d = 0; d < 7; ++d) {
        for (std::int32_t slot = 0; slot < 6; ++slot) {
            ++categories[TrainingSchedule::SessionCategory(s.GetSession(d, slot))];
        }
    }
    EXPECT_EQ(categories[0], 15);
    EXPECT_EQ(categories[1], 6);
    EXPECT_EQ(categories[2], 7);
    EXPECT_EQ(categories[3], 7);
    EXPECT_EQ(categories[4], 7);
    EXPECT_EQ(categories[5], 0);
    // One global draw per session, whatever the local generator decided.
    std::uint32_t state = 1;
    for (int i = 0; i < 27; ++i) state = Step(state);
    EXPECT_EQ(GlobalRandomState(), state);

    // The plan is the coach's own: another global state gives the same grid.
    TrainingSchedule again;
    SetGlobalRandomState(99);
    again.PlanBy(&coach);
    for (std::int32_t d = 0; d < 7; ++d) {
        for (std::int32_t slot = 0; slot < 6; ++slot)
            EXPECT_EQ(again.GetSession(d, slot), s.GetSession(d, slot));
    }

    // A balanced plan gains 0.03 in every category at the week's review.
    s.WeeklyReview();
    for (std::int32_t c = 1; c <= 4; ++c) EXPECT_FLOAT_EQ(s.Figure(c), 0.03f) << c;
    EXPECT_EQ(s.Figure(0), 0.0f);
}

TEST_F(CoachPlan, WithoutAUserManagerWithAClubNothingIsPlanned) {
    AddCoach(3, Coach::kFirstTeam, 90);
    TrainingSchedule s;
    s.SetSession(2, 3, 7);
    s.AutoFill();  // no owner
    EXPECT_EQ(s.GetSession(2, 3), 7);
    EXPECT_EQ(CountSessions(s), 1);
    s.SetOwner(ObjectRef(5, ObjectType::kClub));  // not a user manager
    EXPECT_EQ(s.GetCoach(), nullptr);
    s.AutoFill();
    EXPECT_EQ(CountSessions(s), 1);
    s.PlanBy(nullptr);
    EXPECT_EQ(CountSessions(s), 1);
}

// A schedule owned by user 1, who manages club 5 unless a test says not.
class OwnedSchedule : public CoachPlan {
protected:
    void SetUp() override {
        CoachPlan::SetUp();
        ASSERT_EQ(W().Users().Create(UserTable::kLoadedCapacity), 0);
        ASSERT_EQ(W().Users().CreateUser(1), 1);
        user_ = W().Users().GetItem(1);
        user_->SetRef(ObjectRef(1, UserManager::kRefType));
        user_->Person::SetClub(club_->m_ref);
        schedule_.SetOwner(user_->GetRef());
    }
    UserManager* user_ = nullptr;
    TrainingSchedule schedule_;
};

TEST_F(OwnedSchedule, TheFirstTeamCoachPlansElseTheBestCoach) {
    EXPECT_EQ(schedule_.GetCoach(), nullptr);
    schedule_.SetSession(3, 3, 7);
    schedule_.AutoFill();  // no coach at the club
    EXPECT_EQ(CountSessions(schedule_), 1);

    Coach& youth = AddCoach(3, Coach::kYouth, 90);
    Coach& keeper = AddCoach(6, Coach::kGoalkeeping, 60);
    EXPECT_EQ(schedule_.GetCoach(), &youth);
    schedule_.AutoFill();
    // Youth coach 3 at club 5 plans as ability 45 with an even first draw.
    EXPECT_EQ(CountSessions(schedule_), 24);

    Coach& first = AddCoach(4, Coach::kFirstTeam, 30);
    EXPECT_EQ(schedule_.GetCoach(), &first);
    schedule_.AutoFill();
    EXPECT_EQ(CountSessions(schedule_), 32);  // coach 4: odd draw, band 20..39
    (void)keeper;
}

TEST_F(OwnedSchedule, AUserWithoutAClubKeepsHisGrid) {
    AddCoach(4, Coach::kFirstTeam, 90);
    user_->Person::SetClub(ObjectRef());
    schedule_.SetSession(2, 2, 5);
    EXPECT_EQ(schedule_.GetCoach(), nullptr);
    schedule_.AutoFill();
    schedule_.HandOverToCoach();
    EXPECT_EQ(schedule_.GetSession(2, 2), 5);
    EXPECT_EQ(CountSessions(schedule_), 1);
}

TEST_F(OwnedSchedule, SwitchingTheCoachOnLetsHimPlanAtOnce) {
    AddCoach(4, Coach::kFirstTeam, 90);
    ASSERT_TRUE(schedule_.CoachPlans());
    schedule_.ToggleCoachPlanning();  // off: the grid stays
    EXPECT_FALSE(schedule_.CoachPlans());
    EXPECT_EQ(CountSessions(schedule_), 0);
    schedule_.ToggleCoachPlanning();  // on: planned
    EXPECT_TRUE(schedule_.CoachPlans());
    EXPECT_EQ(CountSessions(schedule_), 27);

    TrainingSchedule other;
    other.SetOwner(user_->GetRef());
    other.ToggleCoachPlanning();
    other.HandOverToCoach();
    EXPECT_TRUE(other.CoachPlans());
    EXPECT_EQ(CountSessions(other), 27);
}

TEST_F(OwnedSchedule, TheTrainingCentreScalesTheTrainedValue) {
    // Figures 1 and 4 at 1.0: attribute 7 gives f = 4 + 2 = 6.
    TrainingSchedule s = FromImage(Image({}, user_->GetRef(), {0.0f, 1.0f, 0.0f, 0.0f, 1.0f}, 1));
    EXPECT_EQ(s.TrainedValue(7, 10), 16);  // no training centre
    club_->CreateFacilities();
    Offer* centre = club_->GetTrainingCentre();
    ASSERT_NE(centre, nullptr);
    struct Case {
        std::int32_t level, value;
    };
    // 6 x 0.9 = 5.4 -> 5; 6; 6 x 1.1 = 6.6 -> trunc(7.1) = 7.
    const Case cases[] = {{1, 15}, {2, 16}, {3, 17}, {0, 16}};
    for (const Case& c : cases) {
        centre->level = c.level;
        EXPECT_EQ(s.TrainedValue(7, 10), c.value) << c.level;
    }
}

TEST(TrainingSchedule, WeeklyReviewMovesEachCategoryByItsCount) {
    struct Case {
        std::int32_t count;
        float change;
    };
    // The review's table, row by row, at both ends of each band.
    const Case cases[] = {{0, -0.1f},   {1, -0.1f},   {2, -0.03f}, {5, -0.03f}, {6, 0.03f},
                          {7, 0.03f},   {8, 0.05f},   {15, 0.05f}, {16, 0.1f},  {20, 0.1f},
                          {21, -0.05f}, {25, -0.05f}, {26, -0.1f}, {42, -0.1f}};
    for (const Case& c : cases) {
        TrainingSchedule s;
        for (std::int32_t i = 0; i < c.count; ++i) s.SetSession(i / 6, i % 6, 3 + i % 3);  // category 1
        EXPECT_EQ(s.WeeklyReview(), 0);
        EXPECT_FLOAT_EQ(s.Figure(1), c.change) << c.count;
        // The other categories are empty: -0.1 each; figure 0 never moves.
        EXPECT_FLOAT_EQ(s.Figure(2), -0.1f);
        EXPECT_FLOAT_EQ(s.Figure(3), -0.1f);
        EXPECT_FLOAT_EQ(s.Figure(4), -0.1f);
        EXPECT_EQ(s.Figure(0), 0.0f);
    }
}

TEST(TrainingSchedule, SevenSessionsGainEachWeekUntilTheFigureReachesOne) {
    TrainingSchedule s;
    for (std::int32_t i = 0; i < 7; ++i) s.SetSession(1 + i / 6, i % 6, 9);  // category 4
    for (int week = 0; week < 33; ++week) s.WeeklyReview();
    // 33 x 0.03 = 0.99: not there yet.
    EXPECT_GT(s.Figure(4), 0.98f);
    EXPECT_LT(s.Figure(4), 1.0f);
    s.WeeklyReview();
    EXPECT_EQ(s.Figure(4), 1.0f);
    s.WeeklyReview();
    EXPECT_EQ(s.Figure(4), 1.0f);
    // The empty categories sink to -1 and stay there.
    for (int week = 0; week < 20; ++week) s.WeeklyReview();
    EXPECT_EQ(s.Figure(1), -1.0f);
    EXPECT_EQ(s.Figure(0), 0.0f);
}

TEST(TrainingSchedule, WeeklyReviewKeepsOnlyTheCoachFlag) {
    struct Case {
        std::uint8_t before, after;
    };
    const Case cases[] = {{0x7F, 0x01}, {0x7E, 0x00}, {0x01, 0x01}, {0x00, 0x00}};
    for (const Case& c : cases) {
        TrainingSchedule s = FromImage(Image({}, {}, {}, c.before));
        ASSERT_EQ(s.Flags(), c.before);
        s.WeeklyReview();
        EXPECT_EQ(s.Flags(), c.after);
    }
}

TEST(TrainingSchedule, TrainedValueByAttributeAndFigures) {
    // Figures 1..4: 0.5, -0.25, 1.0, -1.0. f = 4 outside 7..26, else 4 x the
    // figure of the attribute's category; then + 2 x figure 1; the answer is
    // base + trunc(f + 0.5), truncated toward zero.
    const TrainingSchedule s = FromImage(Image({}, {}, {0.0f, 0.5f, -0.25f, 1.0f, -1.0f}, 1));
    struct Case {
        std::int32_t k, base, value;
    };
    const Case cases[] = {
        {0, 10, 15},                                             // 4 + 1 = 5
        {6, 10, 15},  {27, 10, 15}, {-3, 10, 15}, {10, 50, 55},  // 4 x 1.0 + 1
        {13, 50, 55}, {14, 50, 55}, {16, 50, 55}, {22, 50, 50},  // 4 x -0.25 + 1 = 0 -> trunc(0.5) = 0
        {23, 50, 50}, {24, 50, 50}, {7, 50, 48},                 // 4 x -1 + 1 = -3 -> trunc(-2.5) = -2
        {15, 50, 48}, {26, 50, 48}, {21, 0, -2},
    };
    for (const Case& c : cases) EXPECT_EQ(s.TrainedValue(c.k, c.base), c.value) << c.k;
}

TEST(TrainingSchedule, ImageLayoutAndRoundTrip) {
    TrainingSchedule s;
    s.SetSession(0, 1, 2);
    s.SetSession(6, 5, 11);
    s.SetOwner(ObjectRef(3, ObjectType::kUserManager));
    ByteWriter out;
    s.WriteImage(out);
    const std::vector<std::uint8_t> bytes = out.take();
    ASSERT_EQ(bytes.size(), TrainingSchedule::kImageSize);
    EXPECT_EQ(bytes[4], 2);     // day 0 slot 1
    EXPECT_EQ(bytes[164], 11);  // day 6 slot 5
    EXPECT_EQ(bytes[168], 3);
    EXPECT_EQ(bytes[169], 0);
    EXPECT_EQ(bytes[170], 23);
    EXPECT_EQ(bytes[192], 1);

    const std::vector<std::uint8_t> image =
        Image({0, 2, 0, 0, 0, 0, 4}, ObjectRef(2, 23), {0.0f, 0.25f, -0.5f, 1.0f, -1.0f}, 0x55);
    TrainingSchedule t = FromImage(image);
    EXPECT_EQ(t.GetSession(0, 1), 2);
    EXPECT_EQ(t.GetSession(1, 0), 4);
    EXPECT_EQ(t.GetOwner(), ObjectRef(2, 23));
    EXPECT_EQ(t.Figure(1), 0.25f);
    EXPECT_EQ(t.Figure(4), -1.0f);
    EXPECT_EQ(t.Flags(), 0x55);
    ByteWriter again;
    t.WriteImage(again);
    EXPECT_EQ(again.data(), image);
}

TEST(TrainingSchedule, FlagBitSevenIsNotStored) {
    TrainingSchedule t = FromImage(Image({}, {}, {}, 0xFF));
    EXPECT_EQ(t.Flags(), 0x7F);
}

TEST(TrainingSchedule, BadImagesAreRefusedAndChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> truncated = Image({1}, {}, {}, 1);
    truncated.pop_back();
    const Case cases[] = {
        {"truncated_image", truncated},
        {"figure_not_a_number", Image({1}, {}, {0.0f, nan}, 1)},
        {"figure_infinite", Image({1}, {}, {0.0f, 0.0f, inf}, 1)},
        {"figure_above_one", Image({1}, {}, {0.0f, 0.0f, 0.0f, 1.5f}, 1)},
        {"figure_below_minus_one", Image({1}, {}, {-1.01f}, 1)},
    };
    for (const Case& c : cases) {
        TrainingSchedule s;
        s.SetSession(3, 3, 8);
        ByteReader in(c.bytes);
        EXPECT_FALSE(s.ReadImage(in)) << c.name;
        EXPECT_FALSE(in.ok()) << c.name;
        EXPECT_EQ(s.GetSession(3, 3), 8) << c.name;
        EXPECT_EQ(s.GetSession(0, 0), 0) << c.name;
    }
}

TEST(TrainingSchedule, Checksum) {
    // Sessions 3 + 11, figures 0.99 -> 0, -1 -> -1, 1 -> 1, owner
    // 23 << 24 | 2 = 385875970, flags 0x05 -> two bits: 385875986.
    const TrainingSchedule s = FromImage(
        Image({0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 11}, ObjectRef(2, 23), {0.99f, -1.0f, 1.0f, -0.5f}, 0x05));
    EXPECT_EQ(s.Checksum(), 385875986);
    EXPECT_EQ(TrainingSchedule().Checksum(), 1);
}

}  // namespace
}  // namespace varnok::test
