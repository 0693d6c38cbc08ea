// What the player rules read of a club's league and its matches: the
// definition's flag byte (bit 0 marks a running league) and the early
// retirement it decides for an old, unused, low-rated player, and a
// striker's news from his club's played fixtures.

#include <gtest/gtest.h>

#include <vector>

#include "base/random.h"
#include "base/time_units.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "inbox/message_post_recorder.h"
#include "people/player.h"
#include "people/player_actions.h"
#include "people/player_career.h"
#include "people/player_database.h"
#include "people/player_services.h"
#include "people/player_stats.h"
#include "tests/competitions/fixture_world.h"
#include "tests/people/people_world.h"

namespace varnok::test {
namespace {

using PlayerLeagueTest = FixtureWorld;

TEST_F(PlayerLeagueTest, TheDefinitionFlagByteComesFromTheDefinitionTable) {
    PlayerServices& services = GetPlayerServices();
    CompetitionDefinition* league = world_.Definitions().Find(1);
    ASSERT_NE(league, nullptr);
    std::uint8_t flags = 0xFF;
    league->SetActive(false);
    ASSERT_TRUE(services.GetDefinitionFlagByte(ObjectRef(1, 21), &flags));
    EXPECT_EQ(flags & 1u, 0u);
    league->SetActive(true);
    ASSERT_TRUE(services.GetDefinitionFlagByte(ObjectRef(1, 21), &flags));
    EXPECT_EQ(flags & 1u, 1u);
    // The cup of slot 40 is found by its own type; no definition 60, and a
    // club reference is no definition.
    EXPECT_TRUE(services.GetDefinitionFlagByte(ObjectRef(40, 38), &flags));
    flags = 0x5A;
    EXPECT_FALSE(services.GetDefinitionFlagByte(ObjectRef(60, 21), &flags));
    EXPECT_FALSE(services.GetDefinitionFlagByte(ObjectRef(1, 15), &flags));
    EXPECT_EQ(flags, 0x5A);
}

// A 33-year-old rated 30 who has not played this season retires early only
// when his club's league is not running.
TEST_F(PlayerLeagueTest, AnOldUnusedPlayerRetiresEarlyOnlyOutsideARunningLeague) {
    CompetitionDefinition* league = world_.Definitions().Find(1);
    ASSERT_NE(league, nullptr);
    Player p;
    p.Person::SetRef(ObjectRef(9, 3));
    p.SetActive(1);
    p.SetPositionCode(11);
    p.SetBaseAbility(50);
    p.SetStoredAttribute(Player::kAttributePotential, 30);
    p.Person::SetBirthDate(CurrentGameMinutes() - 33u * kMinutesPerYear - 30u * 1440u);
    p.Person::SetClub(ClubRef(3));
    ClubAt(3).m_league = ObjectRef(1, 21);
    league->SetActive(true);
    EXPECT_FALSE(ShouldRetireEarly(p));
    league->SetActive(false);
    EXPECT_TRUE(ShouldRetireEarly(p));
}

// Striker 101 of club 1 plays in every home match of club 1 (the scripted
// match puts players 100 and 101 on the home side and lets 100 score the
// first goal, 101 the second); club 1's away matches have players 200 and
// 201. Fixtures are on consecutive Saturdays of 2002's template, oldest
// first.
class StrikerNewsTest : public FixtureWorld {
protected:
    void SetUp() override {
        FixtureWorld::SetUp();
        savedRandom_ = GlobalRandomState();
        league_ = AddCompetition(1, ObjectRef(1, 21));
        ASSERT_EQ(world_.Players().Create(), 0);
        Player& striker = AddTestPlayer(world_, 101, 6, 60);
        striker.Person::SetClub(ClubRef(1));
        ClubAt(1).m_ref = ClubRef(1);
        ClubAt(1).m_second_kit_word = Club::HumanManaged::Set(ClubAt(1).m_second_kit_word, 1);
    }
    void TearDown() override {
        SetGlobalRandomState(savedRandom_);
        FixtureWorld::TearDown();
    }
    Player& Striker() { return *world_.Players().GetItem(101); }
    // The n-th Saturday of 2002 from 5 January.
    static PackedDate Saturday(std::int32_t n) {
        PackedDate date;
        date.SetFromMinutes(PackedDate::Make(2002, 1, 5).ToMinutes() +
                            static_cast<std::uint32_t>(n) * 7u * 1440u);
        return date;
    }
    // Club 1's next match: at home (with him) scoring `goals`, or away
    // (without him).
    void Played(bool home, std::int32_t goals = 1) {
        const DayEntry* entry = Day(league_, Saturday(matches_));
        Fixture* f = Fixtures().AddFixture(ObjectRef(), entry, league_, ClubRef(home ? 1 : 2),
                                           ClubRef(home ? 2 : 1), 0);
        ASSERT_NE(f, nullptr);
        ScriptedQuickMatch::Score score;
        score.home = goals;
        ScriptedQuickMatch::Write(*f, score);
        f->ComputeAttendance();
        ASSERT_TRUE(f->IsPlayed());
        ++matches_;
    }
    // His league bucket: games and goals.
    void LeagueFigures(std::int32_t games, std::int32_t goals) {
        StatsBucket& bucket = Striker().Stats().Bucket(StatsKind::kLeague);
        bucket.words[0] = StatsBucket::Appearances::Set(0, static_cast<std::uint32_t>(games));
        bucket.words[1] = StatsBucket::Goals::Set(0, static_cast<std::uint32_t>(goals));
    }

    Competition* league_ = nullptr;
    std::int32_t matches_ = 0;
    MessagePostRecorder posts;
    std::uint32_t savedRandom_ = 0;
};

// Global generator states: from 13 the draws are 218,491 (c = 11) and
// 1,524,694,590 (0 mod 10 and mod 5); from 29 they are 487,403 (c = 13),
// 1,749,331,280 (0 mod 10) and 1,959,695,530 (0 mod 5).
constexpr std::uint32_t kStateThirteen = 13;
constexpr std::uint32_t kStateTwentyNine = 29;

// Ten matches in a row without a goal at a human club bring 2230 from {0,
// 34} with him and the drawn figure; nine do not.
TEST_F(StrikerNewsTest, TenMatchesWithoutAGoalWorryThePublic) {
    Played(false);  // a match he was not in
    for (std::int32_t i = 0; i < 9; ++i) Played(true);
    SetGlobalRandomState(kStateThirteen);
    StrikerNews(Striker());
    EXPECT_EQ(posts.Count(2230), 0);
    Played(true);
    SetGlobalRandomState(kStateThirteen);
    StrikerNews(Striker());
    ASSERT_EQ(posts.Count(2230), 1);
    const RecordedPost& post = *posts.Last(2230);
    EXPECT_EQ(post.subject, ObjectRef(0, 34));
    EXPECT_EQ(post.args.at(0).AsRef(), ObjectRef(101, 3));
    EXPECT_EQ(post.args.at(1).AsInt(), 11);
    // Not at a human club: nothing.
    ClubAt(1).m_second_kit_word = Club::HumanManaged::Set(ClubAt(1).m_second_kit_word, 0);
    SetGlobalRandomState(kStateThirteen);
    StrikerNews(Striker());
    EXPECT_EQ(posts.Count(2230), 1);
}

// The walk from the newest match stops at a match he was not in (five home
// matches after an away match, with six more before it, are a run of five)
// and at a goal of his, which leaves no drought at all (ten goalless
// matches after the one he scored in).
TEST_F(StrikerNewsTest, TheRunStopsAtAMatchHeMissedOrAtHisGoal) {
    for (std::int32_t i = 0; i < 6; ++i) Played(true);
    Played(false);
    for (std::int32_t i = 0; i < 5; ++i) Played(true);
    SetGlobalRandomState(kStateThirteen);
    StrikerNews(Striker());
    EXPECT_EQ(posts.Count(2230), 0);
    Played(true, 2);  // he scores the second goal
    for (std::int32_t i = 0; i < 10; ++i) Played(true);
    SetGlobalRandomState(kStateThirteen);
    StrikerNews(Striker());
    EXPECT_EQ(posts.Count(2230), 0);
}

// News 2233 of a scoring rate of 0.75 a game or more over more than ten
// league games, on a 1-in-10 draw; 8 in 12 is not enough, nor 9 in 10.
TEST_F(StrikerNewsTest, AStrongScoringRateMakesTheNews) {
    struct Case {
        std::int32_t games;
        std::int32_t goals;
        bool news;
    };
    for (const Case& c : {Case{12, 9, true}, Case{12, 8, false}, Case{10, 9, false}, Case{11, 11, true}}) {
        LeagueFigures(c.games, c.goals);
        posts.Clear();
        SetGlobalRandomState(kStateTwentyNine);
        StrikerNews(Striker());
        ASSERT_EQ(posts.Count(2233), c.news ? 1 : 0) << c.goals << " in " << c.games;
        if (!c.news) continue;
        const RecordedPost& post = *posts.Last(2233);
        EXPECT_EQ(post.subject, ObjectRef(0, 61));
        EXPECT_EQ(post.args.at(0).AsRef(), ObjectRef(101, 3));
        EXPECT_EQ(post.args.at(1).AsInt(), c.goals);
        EXPECT_EQ(post.args.at(2).AsInt(), c.games);
    }
    // A defender makes no striker news and takes no draw.
    Striker().SetPositionCode(1);
    SetGlobalRandomState(kStateTwentyNine);
    StrikerNews(Striker());
    EXPECT_EQ(GlobalRandomState(), kStateTwentyNine);
}

// A played match runs the news of every player who took part: his drought
// reaches the public after the tenth goalless match.
TEST_F(StrikerNewsTest, APlayedFixtureRunsThePlayersNews) {
    ScriptedQuickMatch match;
    SetGlobalRandomState(4711);
    std::int32_t attempts = 0;
    for (std::int32_t i = 0; i < 40 && posts.Count(2230) == 0; ++i) {
        const DayEntry* entry = Day(league_, Saturday(i));
        Fixture* f = Fixtures().AddFixture(ObjectRef(), entry, league_, ClubRef(1), ClubRef(2), 0);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->Play(), 1);
        ++attempts;
    }
    EXPECT_GE(attempts, 10);
    EXPECT_EQ(posts.Count(2230), 1);
}

}  // namespace
}  // namespace varnok::test
