// The latest scores rows: the other fixtures of the user's league on the
// day of the watched match, with the goals up to the live minute, cut to
// the texts' capacity, and the live match refreshing its registered rows.

#include "match/live/latest_scores.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/string_table.h"
#include "competitions/competition_system.h"
#include "competitions/fixture_system.h"
#include "people/club.h"
#include "tests/match/live_match_world.h"
#include "tests/people/people_world.h"
#include "tools/lib/string_table_text.h"
#include "world/club_table.h"

namespace varnok {
namespace {

constexpr std::uint16_t kLastClub = 30;
constexpr std::uint16_t kHumanClub = 25;
// The world text of club n's name.
constexpr std::uint16_t kNameText = 100;

// Four texts of 16 bytes, "x" until written.
struct Row {
    char homeName[16] = "x";
    char homeGoals[16] = "x";
    char awayName[16] = "x";
    char awayGoals[16] = "x";

    ScoreLineTexts Targets() {
        return {{homeName, sizeof homeName},
                {homeGoals, sizeof homeGoals},
                {awayName, sizeof awayName},
                {awayGoals, sizeof awayGoals}};
    }
    void Fill(std::int32_t row) {
        const ScoreLineTexts t = Targets();
        ScoresElsewhereRow(row, t.homeName, t.homeGoals, t.awayName, t.awayGoals);
    }
    std::string Line() const {
        return std::string(homeName) + "|" + homeGoals + "|" + awayName + "|" + awayGoals;
    }
};

// The harness world on 25 June 2006 with clubs 3..30 named "Town n" in the
// user's league and, that day: eleven league fixtures of other clubs, the
// user's own (1 v 2, id 5), a human-managed club's (25 v 26), a cup fixture
// (27 v 28); the next day a league fixture (29 v 30).
class LatestScoresTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> texts(kNameText + kLastClub + 1);
        texts[1] = "Kestrow";
        for (std::uint16_t c = 1; c <= kLastClub; ++c) texts[kNameText + c] = "Town " + std::to_string(c);
        const StringTableImage image = BuildStringTableImage(texts);
        StringTable& strings = *W().GetWorldStrings();
        strings.Release();
        ASSERT_EQ(strings.LoadFromMemory(image.sin, image.sof), 1);

        for (std::uint16_t c = 1; c <= kLastClub; ++c) {
            Club& club = c <= 2 ? *W().Clubs().GetItem(c) : test::AddTestClub(W(), c);
            club.m_name = static_cast<std::uint16_t>(kNameText + c);
            club.m_league = ObjectRef(1, 21);
        }
        Club& human = *W().Clubs().GetItem(kHumanClub);
        human.m_second_kit_word = Club::HumanManaged::Set(human.m_second_kit_word, 1);

        Competition* league = W().Competitions().GetCompetition(test::LiveMatchWorld::kLeagueSlot);
        Competition* cup = W().Competitions().GetCompetition(test::LiveMatchWorld::kCupSlot);
        ASSERT_NE(league, nullptr);
        ASSERT_NE(cup, nullptr);
        // Ids in the order the rows list them; the user's fixture among them.
        const std::uint16_t pairs[11][2] = {{3, 4},   {5, 6},   {7, 8},   {9, 10},  {11, 12}, {13, 14},
                                            {15, 16}, {17, 18}, {19, 20}, {21, 22}, {23, 24}};
        std::uint32_t id = 1;
        for (const auto& pair : pairs) {
            if (id == 5) Add(id++, kToday, league, 1, 2);
            Add(id++, kToday, league, pair[0], pair[1]);
        }
        Add(id++, kToday, league, kHumanClub, 26);
        Add(id++, kToday, cup, 27, 28);
        Add(id++, PackedDate::Make(2006, 6, 26, 15), league, 29, 30);
        W().Clock().SetMinutes(PackedDate::Make(2006, 6, 25, 14, 30).ToMinutes());

        // The first fixture's goals: home 12' and 38', away 39'.
        MatchReport& report = W().Competitions().GetFixtureSystem()->GetFixture(ObjectRef(1, 14))->Report();
        report.AddGoal(0, 301, 12, false);
        report.AddGoal(0, 302, 38, false);
        report.AddGoal(1, 401, 39, false);
        // Minute 38 of the watched match.
        M().SetClock(37.0f * 1500.0f);
    }

    static constexpr PackedDate kToday = PackedDate::Make(2006, 6, 25, 15);

    void Add(std::uint32_t id, PackedDate at, Competition* competition, std::uint16_t home,
             std::uint16_t away) {
        FixtureSystem& fixtures = *W().Competitions().GetFixtureSystem();
        PackedDate day = at;
        day.SetHour(0);
        day.SetMinute(0);
        FixtureSystem::DayNode* node = fixtures.GetOrCreateDay(day);
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->item->Add(id, at, competition, ObjectRef(home, 15), ObjectRef(away, 15), 0), nullptr);
    }

    GameWorld& W() { return w_.World(); }
    LiveMatch& M() { return w_.Match(); }

    test::LiveMatchWorld w_;
};

TEST_F(LatestScoresTest, RowsShowTheOtherLeagueFixturesOfTheDay) {
    const std::string expected[12] = {"Town 3|2|Town 4|0", "Town 5|0|Town 6|0", "Town 7|0|Town 8|0",
                                      "Town 9|0|Town 10|0", "Town 11|0|Town 12|0", "Town 13|0|Town 14|0",
                                      "Town 15|0|Town 16|0", "Town 17|0|Town 18|0", "Town 19|0|Town 20|0",
                                      "Town 21|0|Town 22|0", "Town 23|0|Town 24|0",
                                      // Nothing left for row 11: blanks.
                                      " | | | "};
    for (std::int32_t row = 0; row < 12; ++row) {
        Row r;
        r.Fill(row);
        EXPECT_EQ(r.Line(), expected[row]) << row;
    }
    Row negative;
    negative.Fill(-1);
    EXPECT_EQ(negative.Line(), " | | | ");
}

TEST_F(LatestScoresTest, AGoalCountsFromItsMinuteOn) {
    struct Case {
        std::int32_t minute;
        const char* line;
    };
    const Case cases[] = {{1, "Town 3|0|Town 4|0"},  {12, "Town 3|1|Town 4|0"}, {37, "Town 3|1|Town 4|0"},
                          {38, "Town 3|2|Town 4|0"}, {39, "Town 3|2|Town 4|1"}, {45, "Town 3|2|Town 4|1"}};
    for (const Case& c : cases) {
        M().SetClock(static_cast<float>(c.minute - 1) * 1500.0f);
        Row r;
        r.Fill(0);
        EXPECT_EQ(r.Line(), c.line) << c.minute;
    }
}

TEST_F(LatestScoresTest, WithoutAUserLeagueTheRowsStayBlank) {
    Club& user = *W().Clubs().GetItem(test::LiveMatchWorld::kHomeClub);
    user.m_league = ObjectRef();
    Row r;
    r.Fill(0);
    EXPECT_EQ(r.Line(), " | | | ");
    // A missing text: nothing at all is written.
    user.m_league = ObjectRef(1, 21);
    Row partial;
    ScoreLineTexts t = partial.Targets();
    ScoresElsewhereRow(0, t.homeName, TextTarget{}, t.awayName, t.awayGoals);
    EXPECT_EQ(partial.Line(), "x|x|x|x");
}

TEST_F(LatestScoresTest, TextsAreCutToTheirCapacity) {
    char homeName[5] = "....";
    char homeGoals[2] = ".";
    char awayName[1] = {'.'};
    char awayGoals[8] = ".......";
    ScoresElsewhereRow(0, {homeName, sizeof homeName}, {homeGoals, sizeof homeGoals},
                       {awayName, sizeof awayName}, {awayGoals, sizeof awayGoals});
    EXPECT_STREQ(homeName, "Town");
    EXPECT_STREQ(homeGoals, "2");
    EXPECT_STREQ(awayName, "");
    EXPECT_STREQ(awayGoals, "0");
}

TEST_F(LatestScoresTest, TheLiveMatchRefreshesItsRowsEvery31stTime) {
    Row first;
    Row last;
    Row beyond;
    M().SetScoreLineTexts(0, first.Targets());
    M().SetScoreLineTexts(10, last.Targets());
    M().SetScoreLineTexts(11, beyond.Targets());  // no such line: ignored
    for (std::int32_t i = 0; i < 30; ++i) M().RefreshTexts();
    EXPECT_EQ(first.Line(), "x|x|x|x");
    M().RefreshTexts();
    EXPECT_EQ(first.Line(), "Town 3|2|Town 4|0");
    EXPECT_EQ(last.Line(), "Town 23|0|Town 24|0");
    EXPECT_EQ(beyond.Line(), "x|x|x|x");
    // A reset forgets the lines.
    M().Reset();
    Row again;
    M().SetScoreLineTexts(1, again.Targets());
    first = Row();
    for (std::int32_t i = 0; i < 31; ++i) M().RefreshTexts();
    EXPECT_EQ(first.Line(), "x|x|x|x");
    EXPECT_EQ(again.Line(), "Town 5|0|Town 6|0");
}

}  // namespace
}  // namespace varnok
