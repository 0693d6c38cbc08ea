// The user's stadium project on a small world with a test user: the level
// figures, the board's answer, the start of works and its risk, building
// with delays, completion, the opening and the valuation, and the
// "USERSTAD" record.

#include "economy/user_stadium.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/byte_io.h"
#include "base/object_types.h"
#include "base/random.h"
#include "base/time_units.h"
#include "people/user_flags.h"
#include "tests/economy/club_money_world.h"
#include "world/game_clock.h"
#include "world/stadium.h"

namespace varnok::test {
namespace {

// The project belongs to the world, so tests reach it through Project() and move it on in two
// ways: RunProjectDay updates the project alone at an unchanged time, while the base's NextDay
// lets the game go on to another day.
class UserStadiumTest : public ClubMoneyTest {
protected:
    // The user's club plays at the small world's stadium 5 (30,000 seats,
    // nearest to level 3's 34,125).
    Club& UserClubAtTheGround() {
        Club& club = AddUserClub(1);
        club.m_stadium = ObjectRef(5, Stadium::kType);
        // The project keeps its own reference to the ground, so the club's stadium has to be set
        // first. Attach also works out currentLevel: 30,000 seats are 4,125 away from level 3 but
        // 12,500 from level 2.
        Project().Attach(club.m_stadium);
        return club;
    }
    UserStadium& Project() { return W().GetUserStadium(); }
    // The project waiting in `state` for now.
    void Waiting(std::uint8_t state, std::uint8_t target) {
        UserStadium& p = Project();
        p.state = state;
        p.targetLevel = target;
        p.active = true;
        // Due at once. With a later date the update leaves the project waiting, as the planning
        // test shows for the design.
        p.nextDate = Now();
    }
    // The project's update on a new-day step, the clock standing still.
    void RunProjectDay() {
        // Because the time does not move, a test can work out the expected nextDate from Now()
        // after the step and compare it exactly.
        W().Clock().SetFlags(GameClock::kNewDay);
        Project().DailyUpdate(W().Clock());
    }
};

// Level 3 shows the mark-up: 27,000,000 x 1.1 = 29,700,000, and 44 weeks x 1.1 = 48.4, cut to 48.
// Levels 7 and 8 have seats but neither cost nor weeks, and a level outside 1 to 8 gives 0 for all
// three figures instead of failing.
TEST_F(UserStadiumTest, LevelFiguresQuotedToTheUser) {
    struct Row {
        std::int32_t level, seats, cost, weeks;
    };
    // The level table; cost and weeks are 110 % of the table's (weeks truncated).
    const Row rows[] = {
        {1, 8750, 7700000, 13},
        {2, 17500, 15400000, 26},
        {3, 34125, 29700000, 48},
        {4, 53750, 50600000, 70},
        {5, 86000, 95700000, 99},
        {6, 107500, 110000000, 125},
        {7, 67650, 0, 0},
        {8, 45000, 0, 0},
        {0, 0, 0, 0},
        {9, 0, 0, 0},
        {-1, 0, 0, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(StadiumLevelCapacity(r.level), r.seats) << r.level;
        EXPECT_EQ(StadiumLevelCost(r.level), r.cost) << r.level;
        EXPECT_EQ(StadiumLevelWeeks(r.level), r.weeks) << r.level;
    }
}

TEST_F(UserStadiumTest, AttachTakesTheGroundsSizeClassAndANamelessGroundClearsIt) {
    UserClubAtTheGround();
    EXPECT_EQ(Project().currentLevel, 3);
    EXPECT_EQ(Project().stadium, ObjectRef(5, Stadium::kType));
    // The ground is attached only once, before the loop. The first reference therefore shows that
    // an attached ground is cleared, the other two that an empty project stays empty.
    for (ObjectRef none : {ObjectRef(0, ObjectType::kStadium), ObjectRef(900, ObjectType::kStadium),
                           ObjectRef(2, ObjectType::kStadium)}) {
        Project().Attach(none);
        EXPECT_EQ(Project().currentLevel, 0) << none.index;
        EXPECT_TRUE(Project().stadium.IsNull()) << none.index;
    }
}

// StartProject only files the request; the answer comes with a later day's update. A refusal
// (1021) names the club and ends the project, while consent (1018) leaves it active until the
// user's reply arrives through FirstAnswer.
TEST_F(UserStadiumTest, TheBoardAnswersByTheClubsDemand) {
    struct Case {
        const char* name;
        bool nearlyFull;
        std::int32_t message;
        bool activeAfter;
    };
    // The board asks the user whether his crowds nearly fill the level-3
    // capacity figure (34,125); the 90 % rule itself is the user's.
    const Case cases[] = {
        {"crowds_below_ninety_percent", false, 1021, false},
        {"crowds_nearly_fill_it", true, 1018, true},
    };
    Club& club = UserClubAtTheGround();
    for (const Case& c : cases) {
        posts.Clear();
        user.nearlyFull = c.nearlyFull;
        // Back to 0, so that the 34,125 checked below must come from this turn's question to the
        // user.
        user.askedCapacity = 0;
        EXPECT_EQ(Project().StartProject(3), 1);
        EXPECT_EQ(Project().state, UserStadium::kAwaitingBoard);
        EXPECT_EQ(Project().capacity, 34125);
        RunProjectDay();
        EXPECT_EQ(posts.Count(1018) + posts.Count(1021), 0) << c.name << ": not before the next day";
        NextDay();
        ASSERT_EQ(posts.Count(c.message), 1) << c.name;
        EXPECT_EQ(posts.Last(c.message)->subject, ObjectRef(1, ObjectType::kChairman)) << c.name;
        if (c.message == 1021) {
            EXPECT_EQ(posts.Last(1021)->args.at(0).AsRef(), club.m_ref) << c.name;
        }
        // Idle does not mean finished: after consent the state is idle too, and only the active
        // flag tells a project waiting for the user from one that was refused.
        EXPECT_EQ(Project().state, UserStadium::kIdle) << c.name;
        EXPECT_EQ(Project().active, c.activeAfter) << c.name;
        EXPECT_EQ(user.askedCapacity, 34125) << c.name;
        // Waiting for the user's answer, nothing more happens.
        NextDay();
        EXPECT_EQ(posts.Count(c.message), 1) << c.name;
        Project().ClearProject();
    }
}

// FirstAnswer carries the project on and SecondAnswer ends it, each by the id of the message being
// answered; an unknown id such as 999 changes nothing.
TEST_F(UserStadiumTest, TheUsersAnswersMoveTheProjectOnOrEndIt) {
    UserClubAtTheGround();
    const std::uint32_t now = Now();
    Waiting(UserStadium::kIdle, 3);
    Project().FirstAnswer(1018);
    EXPECT_EQ(Project().state, UserStadium::kPlanning);
    // 7 to 14 days of planning.
    EXPECT_GE(Project().nextDate, now + 7 * 1440);
    EXPECT_LE(Project().nextDate, now + 14 * 1440);
    // The id decides, not the state: the project is still planning here, yet 1042 takes it to
    // kWorksStarting. 1042 and 1045 report a step that was called off, and the first answer leads
    // to the state in which that step is drawn.
    Project().FirstAnswer(1042);
    EXPECT_EQ(Project().state, UserStadium::kWorksStarting);
    // 43,200 minutes are 30 days of 1,440 minutes.
    EXPECT_EQ(Project().nextDate, now + 43200);
    Project().FirstAnswer(1045);
    EXPECT_EQ(Project().state, UserStadium::kAwaitingStart);
    Project().FirstAnswer(999);
    EXPECT_EQ(Project().state, UserStadium::kAwaitingStart);
    Project().SecondAnswer(999);
    EXPECT_TRUE(Project().active);
    for (std::int32_t id : {1018, 1042, 1045}) {
        Waiting(UserStadium::kPlanning, 5);
        Project().SecondAnswer(id);
        EXPECT_FALSE(Project().active) << id;
        EXPECT_EQ(Project().state, UserStadium::kIdle) << id;
        EXPECT_EQ(Project().targetLevel, 0) << id;
        // Ending a project clears the target but keeps the level that Attach found, since the
        // ground itself has not changed.
        EXPECT_EQ(Project().currentLevel, 3) << id;
    }
}

TEST_F(UserStadiumTest, PlanningAndDesignLeadToTheStartOfWorks) {
    UserClubAtTheGround();
    Waiting(UserStadium::kPlanning, 2);
    RunProjectDay();
    EXPECT_EQ(posts.Count(1024), 1);
    EXPECT_EQ(Project().state, UserStadium::kDesign);
    // Nine designs, 0 to 8; LoadRecords refuses a record with a higher number.
    EXPECT_GE(Project().design, 0);
    EXPECT_LE(Project().design, 8);
    EXPECT_EQ(Project().nextDate, Now() + 2 * kMinutesPerWeek);
    // The clock has not moved, so the design's end is still two weeks away and this update must do
    // nothing. Setting nextDate back to Now() then takes the place of the wait.
    RunProjectDay();
    EXPECT_EQ(posts.Count(1027), 0) << "the design takes two weeks";
    Project().nextDate = Now();
    RunProjectDay();
    EXPECT_EQ(posts.Count(1027), 1);
    EXPECT_EQ(Project().state, UserStadium::kAwaitingStart);
    EXPECT_EQ(Project().nextDate, Now() + 43200);
}

// Whether the works start is drawn: a risk value is drawn with probability
// 1 - 0.7 x 0.8 x 0.9 = 0.496, it lies in 100..124 (the 90 % band) with
// probability 25 / 125, and then fails with 9 in 100: 0.893 % of the
// attempts are cancelled with 1045, the rest start with 1030.
TEST_F(UserStadiumTest, TheStartOfWorksIsCancelledOnlyByAHighRisk) {
    UserClubAtTheGround();
    // A fixed seed repeats the same draws in each run, so the count checked against the bounds
    // does not vary from run to run.
    SetGlobalRandomState(20061);
    constexpr std::int32_t kTrials = 20000;
    std::int32_t cancelled = 0;
    for (std::int32_t i = 0; i < kTrials; ++i) {
        posts.Clear();
        Waiting(UserStadium::kAwaitingStart, 3);
        // Starts at 3, so the 1 found after the update must have been set by it, whether the works
        // start or are cancelled.
        Project().contractor = 3;
        RunProjectDay();
        EXPECT_EQ(Project().contractor, 1);
        if (posts.Count(1045) == 1) {
            ++cancelled;
            EXPECT_FALSE(Project().active);
            EXPECT_EQ(posts.Count(1030), 0);
        } else {
            ASSERT_EQ(posts.Count(1030), 1);
            EXPECT_TRUE(Project().risk == 0 || Project().risk < 125);
            EXPECT_EQ(Project().state, UserStadium::kWorksStarting);
            // 44,640 minutes are 31 days, one more than the wait after the design.
            EXPECT_EQ(Project().nextDate, Now() + 44640);
        }
    }
    // 178.6 expected; about four standard deviations either side.
    EXPECT_GT(cancelled, 125);
    EXPECT_LT(cancelled, 235);
}

// Building starts with 1033 and the news 224 unless one in five starts is
// called off (1042); the price is (20..40) x b / 100, b the level's cost
// moved by the contractor's and the design's percentages.
TEST_F(UserStadiumTest, BuildingStartsWithItsNewsAndADrawnPrice) {
    Club& club = UserClubAtTheGround();
    SetGlobalRandomState(777);
    // Level 3 (27,000,000), contractor 0 (+5 %), design 3 (-10 %): b = 25,650,000.
    constexpr std::int32_t kStep = 256500;
    constexpr std::int32_t kTrials = 500;
    std::int32_t calledOff = 0;
    for (std::int32_t i = 0; i < kTrials; ++i) {
        posts.Clear();
        // The trial before left the project either building or cancelled, so each one is put back
        // into the starting state, due now.
        Waiting(UserStadium::kWorksStarting, 3);
        Project().contractor = 0;
        Project().design = 3;
        RunProjectDay();
        if (posts.Count(1042) == 1) {
            ++calledOff;
            EXPECT_FALSE(Project().active);
            EXPECT_EQ(posts.Count(1033), 0);
            continue;
        }
        ASSERT_EQ(posts.Count(1033), 1);
        EXPECT_EQ(posts.Last(1033)->args.at(0).AsRef(), club.m_ref);
        ASSERT_EQ(posts.Count(224), 1);
        EXPECT_EQ(Project().state, UserStadium::kBuilding);
        // The building time is the table's bare 44 weeks, not the 48 quoted to the user by
        // StadiumLevelWeeks.
        EXPECT_EQ(Project().nextDate, Now() + 44 * kMinutesPerWeek);
        // kStep is one percent of b, and the drawn percentage is whole, so the price divides
        // without remainder: from 20 x 256,500 = 5,130,000 to 40 x 256,500 = 10,260,000.
        EXPECT_EQ(Project().price % kStep, 0) << Project().price;
        EXPECT_GE(Project().price, 20 * kStep);
        EXPECT_LE(Project().price, 40 * kStep);
    }
    // 100 expected.
    EXPECT_GT(calledOff, 65);
    // The standard deviation is about 9, the root of 500 x 0.2 x 0.8, so the bounds lie roughly
    // four of them from the expected count.
    EXPECT_LT(calledOff, 140);
}

TEST_F(UserStadiumTest, DelaysPushTheEndAndTheCompletionDateCountsThem) {
    UserClubAtTheGround();
    SetGlobalRandomState(4242);
    Waiting(UserStadium::kBuilding, 6);
    const std::uint32_t start = Now();
    Project().startDate = start;
    // 114 weeks is level 6's bare building time. All 3,000 updates run at the same instant, so the
    // end is never reached and only delays can move this date.
    Project().nextDate = start + 114 * kMinutesPerWeek;
    std::uint32_t expected = Project().nextDate;
    std::int32_t delays = 0;
    for (std::int32_t day = 0; day < 3000; ++day) {
        // The posts are not cleared in this loop; a new delay shows as a higher count than before
        // the update.
        const std::int32_t before = posts.Count(1036);
        RunProjectDay();
        if (posts.Count(1036) == before) continue;
        ++delays;
        const std::int32_t weeks = posts.Last(1036)->args.at(0).AsInt();
        EXPECT_GE(weeks, 1);
        EXPECT_LE(weeks, 6);
        // delayWeeks holds the latest delay only, while nextDate gathers them all, which is why
        // the expected end is summed up separately here.
        EXPECT_EQ(Project().delayWeeks, weeks);
        EXPECT_EQ(Project().delayReason, 306);
        expected += static_cast<std::uint32_t>(weeks) * kMinutesPerWeek;
    }
    EXPECT_EQ(Project().nextDate, expected);
    // 2 in 100 days: 60 expected.
    EXPECT_GT(delays, 35);
    EXPECT_LT(delays, 90);
    EXPECT_EQ(Project().state, UserStadium::kBuilding) << "the clock stood still";
    // Completion: start + (114 + the last delay's weeks + 12) weeks.
    Project().delayWeeks = 3;
    // The result is built from startDate and the one stored delay, 114 + 3 + 12 = 129 weeks. It
    // does not follow nextDate, which all the drawn delays have pushed on by now.
    EXPECT_EQ(Project().GetCompletionDate(), start + 129 * kMinutesPerWeek);
}

TEST_F(UserStadiumTest, CompletionOpensOnTheFirstOfJulyOrTheNextDay) {
    struct Case {
        const char* name;
        std::int32_t month, day;
        std::int32_t openYear, openMonth, openDay;
    };
    // Finished before July, the ground opens on 1 July of the same year; finished in July, on the
    // next day, even when that falls in August; finished after July, on 1 July of the following
    // year.
    const Case cases[] = {
        {"completed_in_march", 3, 10, 2007, 7, 1},
        {"completed_in_july", 7, 15, 2007, 7, 16},
        {"completed_on_the_last_of_july", 7, 31, 2007, 8, 1},
        {"completed_in_august", 8, 20, 2008, 7, 1},
    };
    Club& club = UserClubAtTheGround();
    for (const Case& c : cases) {
        posts.Clear();
        // The user and his flags outlive a turn, so they are emptied here; the exact comparison
        // below then shows that this completion set both flags and no others.
        user.userFlags = 0;
        SetDate(2007, c.month, c.day);
        // Seeded anew for each case, so that all of them start from the same draws. A delay drawn
        // on this day would push the end back instead of completing the building.
        SetGlobalRandomState(31);
        Waiting(UserStadium::kBuilding, 4);
        // Both this figure and the ground's own 30,000 lie below the valuation's limit of 50,000.
        // The ground takes on level 4's 53,750 seats only on the opening day.
        Project().capacity = 34125;
        Project().contractor = 2;
        RunProjectDay();
        ASSERT_EQ(posts.Count(1036), 0) << c.name << ": the pinned seed draws no delay";
        ASSERT_EQ(posts.Count(703), 1) << c.name;
        EXPECT_EQ(posts.Last(703)->args.at(0).AsInt(), 4) << c.name;
        EXPECT_EQ(user.userFlags, kUserFlagStadiumCompleted | kUserFlagClubJoined) << c.name;
        // The valuation hangs on this flag and not on the date: nextDate already names the
        // opening, which still lies ahead when 1039 is posted by the next update.
        EXPECT_TRUE(Project().valuationDue) << c.name;
        EXPECT_EQ(Project().state, UserStadium::kAwaitingOpening) << c.name;
        EXPECT_EQ(Project().nextDate, Minutes(c.openYear, c.openMonth, c.openDay)) << c.name;
        // The next day the chairman values the club: capacity below 50,000
        // gives 12,000,000 moved by one of the ten percentages.
        RunProjectDay();
        ASSERT_EQ(posts.Count(1039), 1) << c.name;
        const std::int32_t value = posts.Last(1039)->args.at(0).AsInt();
        bool listed = false;
        for (std::int32_t percent : {5, 0, 10, -5, -10, 20, 15, 2, -2, -15}) {
            // 120,000 is one percent of 12,000,000, so the values run from 10,200,000 at -15 % to
            // 14,400,000 at +20 %.
            listed = listed || value == 12000000 + 120000 * percent;
        }
        EXPECT_TRUE(listed) << c.name << ": " << value;
        EXPECT_FALSE(Project().valuationDue) << c.name;
        // The opening day: the ground grows to level 4.
        Project().nextDate = Now();
        RunProjectDay();
        EXPECT_EQ(posts.Count(226), 1) << c.name;
        EXPECT_EQ(posts.Last(226)->subject, ObjectRef(0, ObjectType::kGeneralNews)) << c.name;
        EXPECT_EQ(W().Stadiums().GetItem(5)->GetCapacity(), 53750) << c.name;
        EXPECT_EQ(Project().currentLevel, 4) << c.name;
        EXPECT_EQ(Project().completedContractor, 2) << c.name;
        EXPECT_FALSE(Project().active) << c.name;
        EXPECT_EQ(Project().state, UserStadium::kIdle) << c.name;
        // The ground lives in the world and keeps its new size. Without the old 30,000 seats the
        // next turn would begin with a level-4 ground; attaching again brings currentLevel back to
        // 3.
        W().Stadiums().GetItem(5)->SetCapacity(30000);
        Project().Attach(club.m_stadium);
    }
}

TEST_F(UserStadiumTest, NothingRunsWithoutAUserOrAGround) {
    UserClubAtTheGround();
    Waiting(UserStadium::kPlanning, 2);
    // The planning state is due and would otherwise post 1024 and go on to the design, so the
    // missing ground alone holds it back.
    Project().stadium = ObjectRef();
    RunProjectDay();
    EXPECT_EQ(Project().state, UserStadium::kPlanning);
    EXPECT_TRUE(posts.Posts().empty());
}

// SavedProject fills the world's own project and leaves it filled, so a test can copy it as the
// original before it resets and loads.
class UserStadiumRecordTest : public UserStadiumTest {
protected:
    std::vector<std::uint8_t> SavedProject() {
        UserClubAtTheGround();
        UserStadium& p = Project();
        p.state = UserStadium::kBuilding;
        p.targetLevel = 5;
        p.valuationDue = true;
        p.active = true;
        p.risk = 117;
        p.completedContractor = 2;
        p.contractor = 3;
        p.delayReason = 306;
        p.delayWeeks = 4;
        p.capacity = 34125;
        p.nextDate = 110000000;
        p.design = 8;
        p.price = 12345678;
        // No test acts on this value; it is filled so that a save or load that dropped it would
        // show.
        p.spare = 0xDEADBEEF;
        p.startDate = 109000000;
        ByteWriter out;
        p.WriteRecord(out);
        return out.take();
    }
    // Compared field by field, so a failure names the field that differs. A field added to the
    // project has to be added here and in SavedProject, or its loss goes unnoticed.
    static void ExpectSameProject(const UserStadium& a, const UserStadium& b) {
        EXPECT_EQ(a.state, b.state);
        EXPECT_EQ(a.currentLevel, b.currentLevel);
        EXPECT_EQ(a.targetLevel, b.targetLevel);
        EXPECT_EQ(a.valuationDue, b.valuationDue);
        EXPECT_EQ(a.active, b.active);
        EXPECT_EQ(a.risk, b.risk);
        EXPECT_EQ(a.completedContractor, b.completedContractor);
        EXPECT_EQ(a.contractor, b.contractor);
        EXPECT_EQ(a.delayReason, b.delayReason);
        EXPECT_EQ(a.delayWeeks, b.delayWeeks);
        EXPECT_EQ(a.stadium, b.stadium);
        EXPECT_EQ(a.capacity, b.capacity);
        EXPECT_EQ(a.nextDate, b.nextDate);
        EXPECT_EQ(a.design, b.design);
        EXPECT_EQ(a.price, b.price);
        EXPECT_EQ(a.spare, b.spare);
        EXPECT_EQ(a.startDate, b.startDate);
    }
};

TEST_F(UserStadiumRecordTest, TheRecordRoundTripsAtItsOffsets) {
    const std::vector<std::uint8_t> bytes = SavedProject();
    ASSERT_EQ(bytes.size(), 76u);
    EXPECT_EQ(bytes[0], 5);  // the stadium's own record first
    // A reference is stored as its index followed by its type, 16 for a stadium; the same pair
    // appears again at 44 and 46.
    EXPECT_EQ(bytes[2], 16);
    EXPECT_EQ(bytes[28], 223);
    EXPECT_EQ(bytes[32], 99);  // state
    EXPECT_EQ(bytes[44], 5);   // stadium index
    EXPECT_EQ(bytes[46], 16);
    EXPECT_EQ(bytes[72], 0xE8);  // 1000
    EXPECT_EQ(bytes[73], 0x03);
    ByteReader first(bytes.data(), bytes.size());
    // Read into a project of its own to compare against the world's.
    const UserStadium original = Project();
    // Emptied first, so that what is compared afterwards must have come from the record and not
    // from SavedProject.
    Project().Reset();
    EXPECT_EQ(Project().LoadRecords(1, first), 0);
    ExpectSameProject(Project(), original);
    ByteWriter again;
    Project().WriteRecord(again);
    // Writing the loaded project again also covers bytes of the record that the field comparison
    // does not look at.
    EXPECT_EQ(again.take(), bytes);
}

// A wrong count, a cut record or a number out of range gives 20. A reference that names no stadium
// gives 0, so the caller sees no failure, yet the record is not applied. Either way the project
// must stay as it was.
TEST_F(UserStadiumRecordTest, FaultyRecordsFailOrLeaveTheProjectUnchanged) {
    const std::vector<std::uint8_t> bytes = SavedProject();
    struct Case {
        const char* name;
        std::uint32_t count;
        std::size_t keep;
        std::size_t offset;
        std::uint8_t value;
        std::int32_t result;
    };
    // Byte 0 already holds 5, so the first three cases alter no data and fail by count or length
    // alone. In the contractor case byte 38 holds bits 16 to 23 of the word at 36: 0x80 sets bit
    // 23, worth 4 in a field that begins at bit 21.
    const Case cases[] = {
        {"two_records", 2, 152, 0, 5, 20},
        {"no_record", 0, 0, 0, 5, 20},
        {"truncated_record", 1, 75, 0, 5, 20},
        {"contractor_above_three", 1, 76, 38, 0x80, 20},  // bits 21-25 = 4
        {"design_above_eight", 1, 76, 56, 9, 20},
        {"first_reference_not_a_stadium", 1, 76, 2, 15, 0},
        {"stadium_index_naming_no_stadium", 1, 76, 44, 99, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> data = bytes;
        // Two copies of the record one after the other, so that two_records has its full 152
        // bytes; the last resize then cuts the data to the case's length.
        data.resize(2 * bytes.size());
        std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(bytes.size()));
        data[c.offset] = c.value;
        data.resize(c.keep);
        Project().Reset();
        Project().Attach(ObjectRef(5, ObjectType::kStadium));
        // A price of 1 differs from the record's 12,345,678, so a partly applied record would
        // show, and with the attached ground also a load that empties the project when it fails.
        Project().price = 1;
        const UserStadium before = Project();
        ByteReader in(data.data(), data.size());
        EXPECT_EQ(Project().LoadRecords(c.count, in), c.result) << c.name;
        ExpectSameProject(Project(), before);
    }
}

}  // namespace
}  // namespace varnok::test
