// Condition, the running rating and the coach's remarks of a watched match,
// on the code-built world (the user manages the home side).

#include <gtest/gtest.h>

#include <string>

#include "base/random.h"
#include "match/live/match_codes.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/player_ratings.h"
#include "people/staff.h"
#include "tests/match/live_match_world.h"
#include "tests/match/watched_match_support.h"
#include "world/staff_tables.h"

namespace varnok {
namespace {

constexpr std::int32_t kStamina = 23;

class MatchConditionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture()));
        SetSimulating(true);
        M().Live().phase = kPhaseSecondHalfKickOff;
    }
    void TearDown() override { SetSimulating(false); }
    LiveMatch& M() { return w_.Match(); }
    MatchSide& Home() { return M().Home(); }
    MatchSide& Away() { return M().Away(); }
    Player& P(MatchSide& side, std::int32_t record) {
        return *w_.World().Players().GetItem(side.Player(record).player.index);
    }
    // Stored attributes at an age factor of 255 are their effective values.
    void Condition(MatchSide& side, std::int32_t record, std::int32_t condition, std::int32_t stamina) {
        Player& p = P(side, record);
        p.SetAgeFactor(255);
        SetFitness(p, condition);
        p.SetStoredAttribute(kStamina, stamina);
    }
    std::int32_t ConditionOf(MatchSide& side, std::int32_t record) {
        return GetAttribute5Raw(P(side, record));
    }
    void AddCoach() {
        ASSERT_EQ(w_.World().Coaches().Create("Coaches", 4), 0);
        ASSERT_EQ(w_.World().Coaches().AddAt(1), 1);
        Coach& c = *w_.World().Coaches().GetItem(1);
        c.SetRef(ObjectRef(1, ObjectType::kCoach));
        c.role = 0;
        c.SetAbility(60);
        ASSERT_GE(w_.HomeClub().GetRoster()->AddMember(c.GetRef()), 0);
    }
    void AtMinute(std::int32_t minute) { M().SetClock(static_cast<float>(minute) * 1500.0f); }

    test::LiveMatchWorld w_;
};

// A goalkeeper tires only at the moments of n = 10 (every 13,500 ticks,
// for 10 ticks); a stamina of 60 gives an outfield player n = 36 (every
// 3,750 ticks, for 36). Between those moments nothing is drawn.
TEST_F(MatchConditionTest, FatigueFallsOnlyAtItsMomentsAndNeverBelow50) {
    struct Case {
        std::int32_t record;
        float clock;
        bool moment;
    };
    for (const Case& c :
         {Case{0, 13509.0f, true}, Case{0, 13510.0f, false}, Case{0, 27000.0f, true}, Case{0, 3750.0f, false},
          Case{3, 3785.0f, true}, Case{3, 3786.0f, false}, Case{3, 0.0f, false}}) {
        Condition(Home(), c.record, 80, 60);
        M().SetClock(c.clock);
        std::int32_t drops = 0;
        for (std::int32_t i = 0; i < 40; ++i) {
            const std::uint32_t state = GlobalRandomState();
            const std::int32_t before = ConditionOf(Home(), c.record);
            Home().Player(c.record).ApplyFatigue();
            if (!c.moment) {
                EXPECT_EQ(GlobalRandomState(), state) << c.clock;
            }
            drops += before - ConditionOf(Home(), c.record);
        }
        if (c.moment) {
            EXPECT_GT(drops, 5) << c.clock;
            EXPECT_LT(drops, 35) << c.clock;
        } else {
            EXPECT_EQ(drops, 0) << c.clock;
        }
    }
    Condition(Home(), 3, 51, 60);
    M().SetClock(3785.0f);
    for (std::int32_t i = 0; i < 40; ++i) Home().Player(3).ApplyFatigue();
    EXPECT_EQ(ConditionOf(Home(), 3), 50);
    const std::uint32_t state = GlobalRandomState();
    Home().Player(3).ApplyFatigue();
    EXPECT_EQ(GlobalRandomState(), state) << "no draw at the floor";
}

TEST_F(MatchConditionTest, HalfTimeRecoversALittleAndOnlyAtHalfTime) {
    struct Case {
        std::int32_t phase;
        std::int32_t condition;
        std::int32_t stamina;
        std::int32_t after;
    };
    for (const Case& c : {Case{7, 93, 60, 95}, Case{7, 97, 60, 97}, Case{7, 70, 60, 82}, Case{7, 70, 4, 70},
                          Case{14, 70, 60, 70}, Case{21, 70, 60, 70}}) {
        Condition(Home(), 2, c.condition, c.stamina);
        M().Live().phase = c.phase;
        Home().RecoverAtBreak();
        EXPECT_EQ(ConditionOf(Home(), 2), c.after) << c.phase << " " << c.condition;
    }
}

// The rating counts the goals of the minutes the player was on the pitch:
// a defender who came on at 60 is rated on a clean sheet after a goal
// against at 30; the one who went off carries that goal.
TEST_F(MatchConditionTest, TheRatingCountsTheGoalsWhileThePlayerWasOn) {
    AtMinute(30);
    ASSERT_TRUE(Away().AddGoal(&Away().Player(9), 0));
    AtMinute(60);
    ASSERT_EQ(Home().Substitute(1, 1, false), 1);
    // Bench record 12 is the defender (position 7); he now plays in slot 1.
    ASSERT_EQ(P(Home(), 1).GetPosition().Code(), 7);
    // 6 + 0.75 for no goal against = 6.75 -> 7; with the goal 6 - 0.4 -> 6.
    EXPECT_EQ(Home().Player(1).CurrentRating(), 70);
    EXPECT_EQ(Home().Player(12).CurrentRating(), 60);
    AtMinute(75);
    ASSERT_TRUE(Away().AddGoal(&Away().Player(9), 0));
    EXPECT_EQ(Home().Player(1).CurrentRating(), 60);
    EXPECT_EQ(Home().Player(12).CurrentRating(), 60);
}

TEST_F(MatchConditionTest, RemarkMinutesAreFixedForTheReferenceAndDayAndDrawNothing) {
    const std::uint32_t state = GlobalRandomState();
    const std::int32_t minute = Home().Player(2).RemarkMinute();
    EXPECT_GE(minute, 55);
    EXPECT_LE(minute, 89);
    MatchPlayer copy(Home().Player(2));
    EXPECT_EQ(copy.RemarkMinute(), minute);
    EXPECT_GE(Home().RemarkMinute(), 55);
    EXPECT_LE(Home().RemarkMinute(), 89);
    EXPECT_EQ(GlobalRandomState(), state);
}

// Each player hears at most one remark; a player who came on hears none;
// the remark waits for its minute and for the screen to show the last one.
TEST_F(MatchConditionTest, TheCoachRemarksOnceAboutAPlayerAndNeverAboutASubstitute) {
    test::LoadSampleMessages(w_);
    AddCoach();
    MatchPlayer& back = Home().Player(1);
    back.countersB = MatchPlayer::TacklesWon::Set(0, 10);
    const std::int32_t minute = back.RemarkMinute();
    AtMinute(minute - 1);
    back.PostCoachRemark();
    EXPECT_EQ(M().Announcement().isNew, 0) << "before his minute";
    AtMinute(minute);
    M().Announcement().isNew = 1;
    back.PostCoachRemark();
    EXPECT_EQ(MatchPlayer::RemarkMade::Get(back.countersB), 0u) << "the last announcement is still showing";
    M().Announcement().isNew = 0;
    back.PostCoachRemark();
    const std::string surname = P(Home(), 1).GetSurname();
    EXPECT_EQ(test::AnnouncedText(M()), surname + " is playing brilliantly. We can still win this.");
    EXPECT_EQ(M().Announcement().subject, ObjectRef(1, ObjectType::kCoach));
    EXPECT_EQ(M().Announcement().object, back.player);
    M().Announcement() = MatchAnnouncement{};
    back.PostCoachRemark();
    EXPECT_EQ(M().Announcement().isNew, 0) << "once a match";
    // A substitute: never.
    ASSERT_EQ(Home().Substitute(2, 0, false), 1);
    MatchPlayer& sub = Home().Player(2);
    sub.countersB = MatchPlayer::TacklesWon::Set(0, 10);
    AtMinute(89);
    sub.PostCoachRemark();
    EXPECT_EQ(M().Announcement().isNew, 0);
}

TEST_F(MatchConditionTest, ATiredPlayerSaysSoHimself) {
    test::LoadSampleMessages(w_);
    AddCoach();
    Condition(Home(), 4, 60, 50);
    AtMinute(89);
    Home().Player(4).PostCoachRemark();
    EXPECT_EQ(test::AnnouncedText(M()), "I am tiring, boss. I may need to come off.");
    EXPECT_EQ(M().Announcement().subject, Home().Player(4).player);
    EXPECT_TRUE(M().Announcement().object.IsNull());
}

// The score remark: once a match, not while a stronger side leads.
TEST_F(MatchConditionTest, TheCoachRemarksOnceOnTheScore) {
    test::LoadSampleMessages(w_);
    AddCoach();
    AtMinute(89);
    Home().PostManagerRemark();
    const std::string level = test::AnnouncedText(M());
    EXPECT_TRUE(level == "It is level. Stay tight at the back." ||
                level == "It is level, but we are the better side. The goal will come.")
        << level;
    EXPECT_NE(Home().SetPieceWord() & MatchSide::kScoreRemarkMade, 0u);
    M().Announcement() = MatchAnnouncement{};
    Home().PostManagerRemark();
    EXPECT_EQ(M().Announcement().isNew, 0);
    Away().PostManagerRemark();
    EXPECT_EQ(M().Announcement().isNew, 0) << "the computer's side has no remarks";
}

// A remark the screen never showed (the match left before it) must not hold
// back the remarks of the next match the live match plays.
TEST_F(MatchConditionTest, ARemarkLeftUnshownByOneMatchDoesNotSilenceTheNext) {
    test::LoadSampleMessages(w_);
    AddCoach();
    AtMinute(89);
    Home().PostManagerRemark();
    ASSERT_EQ(M().Announcement().isNew, 1);
    SetSimulating(false);
    M().Reset();
    ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture()));
    SetSimulating(true);
    M().Live().phase = kPhaseSecondHalfKickOff;
    AtMinute(89);
    Home().PostManagerRemark();
    EXPECT_EQ(M().Announcement().isNew, 1);
    EXPECT_NE(Home().SetPieceWord() & MatchSide::kScoreRemarkMade, 0u);
}

}  // namespace
}  // namespace varnok
