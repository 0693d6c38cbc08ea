#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/random.h"
#include "competitions/competition_definition_table.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "inbox/message_post_recorder.h"
#include "people/staff.h"
#include "tests/competitions/fixture_world.h"

namespace varnok::test {
namespace {

// The global state whose next `draws` values are each divisible (or not) by
// their modulus as asked. The steps are worked out here with plain 64-bit
// arithmetic, apart from the generator under test.
std::uint32_t StateGiving(const std::vector<std::pair<std::uint32_t, bool>>& draws) {
    for (std::uint64_t s = 1;; ++s) {
        std::uint64_t state = s;
        bool ok = true;
        for (const auto& [modulus, hit] : draws) {
            state = state * 16807u % 2147483647u;
            if ((state % modulus == 0) != hit) {
                ok = false;
                break;
            }
        }
        if (ok) return static_cast<std::uint32_t>(s);
    }
}

class LeagueRuns : public FixtureWorld {
protected:
    void SetUp() override {
        FixtureWorld::SetUp();
        league_ = AddCompetition(1, ObjectRef(1, 21));
        league_->SetRules1(Competition::FixturesMadeField::Set(league_->Rules1(), 1));
        world_.Definitions().GetItem(1)->SetMainCompetition(league_->GetRef());
        for (std::uint16_t i = 1; i <= 40; ++i) ClubAt(i).m_ref = ClubRef(i);
        for (std::uint32_t d = 1; d <= 31; ++d) days_.push_back(Day(league_, PackedDate::Make(2002, 3, d)));
    }

    // Club 1's league results in fixture order: 'W', 'D' or 'L' played,
    // 'F' a played friendly win, 'U' an unplayed fixture.
    void Play(const std::string& results) {
        for (std::size_t i = 0; i < results.size(); ++i) {
            const char r = results[i];
            Fixture* f = Fixtures().AddFixture(ObjectRef(), days_[i], league_, ClubRef(1),
                                               ClubRef(static_cast<std::uint16_t>(2 + i)), 0);
            ASSERT_NE(f, nullptr);
            if (r == 'U') continue;
            f->SetFriendly(r == 'F');
            const ScriptedQuickMatch::Score score = r == 'L'   ? ScriptedQuickMatch::Score{0, 1}
                                                    : r == 'D' ? ScriptedQuickMatch::Score{1, 1}
                                                               : ScriptedQuickMatch::Score{2, 0};
            ScriptedQuickMatch::Write(*f, score);
            f->Report().SetAttendance(1000);
            if (r == 'L') lastLoss_ = f;
            if (r == 'W') lastWin_ = f;
            if (r == 'D') lastDraw_ = f;
        }
    }

    Competition* league_ = nullptr;
    std::vector<const DayEntry*> days_;
    const Fixture* lastWin_ = nullptr;
    const Fixture* lastDraw_ = nullptr;
    const Fixture* lastLoss_ = nullptr;
};

struct RunCase {
    const char* results;
    std::vector<std::pair<std::uint32_t, bool>> draws;        // chances drawn: modulus, hit
    std::vector<std::pair<std::int32_t, std::int32_t>> news;  // id, run named
};

const RunCase kRunCases[] = {
    {"WWWW", {}, {}},
    {"WWWWW", {{10, true}}, {{2215, 5}}},
    {"WWWWW", {{10, false}}, {}},
    // A win run ended by a loss: the run of five is named once.
    {"WWWWWL", {{10, true}}, {{2217, 5}}},
    {"WWWWWLL", {}, {}},
    // A draw after a win keeps the run published and ends it.
    {"WWWWWD", {{10, true}}, {{2217, 5}}},
    {"DDDDDDDDDDDD", {{12, true}}, {{2211, 12}}},
    {"DDDDDDDDDDDDL", {{12, true}}, {{2213, 12}}},
    // Twelve wins: the win news goes out alone; when it misses, the
    // unbeaten news has its chance.
    {"WWWWWWWWWWWW", {{10, true}}, {{2215, 12}}},
    {"WWWWWWWWWWWW", {{10, false}, {12, true}}, {{2211, 12}}},
    // Friendlies and unplayed fixtures are not part of a run.
    {"WWWWFU", {}, {}},
    {"WWFWWUW", {{10, true}}, {{2215, 5}}},
};

// Names the case in test listings (the default prints its bytes).
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.results;
}

class LeagueRunCases : public LeagueRuns, public ::testing::WithParamInterface<RunCase> {};

// Club 1's results, the chances the report draws, and the run news it posts
// with the run and the fixture named in each.
TEST_P(LeagueRunCases, RunsAndTheirEndsPostTheirNewsWithTheirChances) {
    const RunCase& c = GetParam();
    Play(c.results);
    const std::uint32_t state = StateGiving(c.draws);
    SetGlobalRandomState(state);
    MessagePostRecorder posts;
    EXPECT_EQ(ClubAt(1).ReportLeagueRuns(), 0);
    // Exactly the draws of the case were made.
    std::uint32_t expected = state;
    for (std::size_t i = 0; i < c.draws.size(); ++i) expected = MinStdStep(expected);
    EXPECT_EQ(GlobalRandomState(), expected);
    ASSERT_EQ(posts.Posts().size(), c.news.size());
    for (std::size_t i = 0; i < c.news.size(); ++i) {
        const RecordedPost& p = posts.Posts()[i];
        EXPECT_EQ(p.id, c.news[i].first);
        EXPECT_TRUE(p.subject.Equals(ObjectRef(0, 61)));
        ASSERT_GE(p.args.size(), 2u);
        EXPECT_EQ(p.args[1].AsInt(), c.news[i].second);
        const void* fixture = p.args[0].AsPointer();
        switch (p.id) {
            case 2215:
                EXPECT_EQ(fixture, lastWin_);
                break;
            case 2211:
                EXPECT_EQ(fixture, lastDraw_ ? lastDraw_ : lastWin_);
                break;
            default:
                EXPECT_EQ(fixture, lastLoss_);
                break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Results, LeagueRunCases, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                             return "case" + std::to_string(info.index) + "_" + info.param.results;
                         });

TEST_F(LeagueRuns, APlayedLeagueFixtureReportsTheRunsAndAFriendlyIsArrangedOnAFreeDay) {
    ScriptedQuickMatch match;
    match.computeAttendance = false;
    MessagePostRecorder posts;
    SetGlobalRandomState(StateGiving({{10, true}}));
    Play("WWWW");
    Fixture* fifth = Fixtures().AddFixture(ObjectRef(), days_[4], league_, ClubRef(1), ClubRef(9), 0);
    ASSERT_NE(fifth, nullptr);
    match.scores[fifth->Id()] = {2, 0};
    ASSERT_EQ(fifth->Play(), 1);
    EXPECT_EQ(posts.Count(2215), 1);

    // A friendly: away at club 30 on a free day of the league.
    EXPECT_TRUE(ClubAt(1).ArrangeFriendly(days_[20], ClubRef(30), false));
    RefList friendlies;
    FixtureFilter filter;
    filter.out = &friendlies;
    filter.club = ClubRef(1);
    filter.friendly = 2;
    ASSERT_EQ(Fixtures().ListFixtures(filter), 1);
    const Fixture* friendly = Fixtures().GetFixture(*friendlies.At(0));
    ASSERT_NE(friendly, nullptr);
    EXPECT_TRUE(friendly->IsFriendly());
    EXPECT_EQ(friendly->HomeRef(), ClubRef(30));
    EXPECT_FALSE(ClubAt(1).ArrangeFriendly(nullptr, ClubRef(30), true));
    // Without a running league competition there is nothing to arrange in.
    ClubAt(2).m_league = ObjectRef(2, 21);
    EXPECT_FALSE(ClubAt(2).ArrangeFriendly(days_[21], ClubRef(31), true));
}

// The user manages club 1.
class UserAtClubOne : public StaffServices {
public:
    UserAtClubOne() { SetStaffServices(this); }
    ~UserAtClubOne() override { SetStaffServices(nullptr); }
    ObjectRef CurrentUserClub() const override { return ObjectRef(1, 15); }
};

// The user's coach arranges friendlies on the league's free days against
// clubs drawn from running league tables: at most 10 at a time, never more
// than the free days left; with no running competition anywhere the search
// gives up instead of drawing for ever.
TEST_F(LeagueRuns, ACoachArrangesAtMostTenFriendliesOnTheFreeDaysLeft) {
    UserAtClubOne user;
    // Before the free days of April.
    SetToday(PackedDate::Make(2006, 3, 1));
    world_.Definitions().GetItem(1)->SetActive(true);
    for (std::uint32_t d = 1; d <= 12; ++d) Day(league_, PackedDate::Make(2002, 4, d), DayEntry::kFree);
    for (std::uint16_t c = 1; c <= 8; ++c) ASSERT_TRUE(league_->Table().AddClub(ClubRef(c)));
    SetGlobalRandomState(777);
    const auto friendlies = [&] {
        RefList list;
        FixtureFilter filter;
        filter.out = &list;
        filter.club = ClubRef(1);
        filter.friendly = 2;
        return Fixtures().ListFixtures(filter);
    };
    Coach coach;
    EXPECT_EQ(coach.ArrangeFriendlyMatches(12), 10);
    EXPECT_EQ(friendlies(), 10);
    // Two free days are left.
    EXPECT_EQ(coach.ArrangeFriendlyMatches(5), 2);
    EXPECT_EQ(friendlies(), 12);
    EXPECT_EQ(coach.ArrangeFriendlyMatches(5), 0);

    // No definition has a running competition: nothing, and no endless draw.
    for (std::uint32_t d = 1; d <= 5; ++d) Day(league_, PackedDate::Make(2002, 5, d), DayEntry::kFree);
    league_->SetRules1(Competition::FixturesMadeField::Set(league_->Rules1(), 0));
    EXPECT_EQ(coach.ArrangeFriendlyMatches(5), 0);
    EXPECT_EQ(friendlies(), 12);
}

}  // namespace
}  // namespace varnok::test
