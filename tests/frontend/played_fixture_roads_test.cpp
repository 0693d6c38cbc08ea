// A played fixture is never played again, by any road, through the sample
// flow chart headless (the real project, questions, scenes, world and core
// worker). On a match day the pre-match page is opened (the inbox's NEXT
// MATCH or home's MATCH) and left for home; the day passed (NEXT DAY or FAST
// FWD) plays the match unwatched. The pre-match page opened again the next
// day (home's MATCH leads back to the page kept open) shows the day's match
// or says there is none; PLAY on the played fixture is refused. The fixture
// keeps the result the day gave it, and the league table counts the match
// once for both clubs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_table.h"
#include "competitions/competition_table_row.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "frontend/match_day.h"
#include "frontend/pre_match_page.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "people/player_ratings.h"
#include "tests/frontend/sample_flow_fixture.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {
namespace {

// Days passed at most on the way to a match day of the kind wanted.
constexpr int kDaysToTheMatch = 150;

enum class Kind { kLeague, kCup, kFriendly };

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::kLeague:
            return "a league match";
        case Kind::kCup:
            return "a cup tie";
        case Kind::kFriendly:
            return "a friendly";
    }
    return "?";
}

bool OfKind(const Fixture& fixture, Kind kind) {
    switch (kind) {
        case Kind::kLeague:
            return !fixture.IsFriendly() && fixture.IsLeagueMatch();
        case Kind::kCup:
            return !fixture.IsFriendly() && fixture.IsCupMatch();
        case Kind::kFriendly:
            return fixture.IsFriendly();
    }
    return false;
}

// The games a club's league table row counts (-1 without a row).
std::int32_t GamesInItsLeague(ObjectRef club) {
    const CompetitionDefinition* league = refs::GetClubCompetition(club);
    const Competition* competition = league ? league->GetCompetition() : nullptr;
    const CompetitionTableRow* row = competition ? competition->GetCurrentTable().GetClubRow(club) : nullptr;
    return row ? static_cast<std::int32_t>(row->GamesPlayed()) : -1;
}

// The club's league fixtures that have a result, read from the fixtures.
std::int32_t PlayedInItsLeague(ObjectRef club) {
    const CompetitionDefinition* league = refs::GetClubCompetition(club);
    RefList played;
    played.Allocate(FixtureSystem::kIdCount);
    FixtureFilter filter;
    filter.out = &played;
    filter.club = club;
    filter.playedOnly = 1;
    CurrentFixtureSystem()->ListFixtures(filter);
    std::int32_t count = 0;
    for (const ObjectRef& ref : played) {
        const Fixture* f = CurrentFixtureSystem()->GetFixture(ref);
        if (f && league && !f->IsFriendly() && f->GetDefinitionRef() == league->GetRef()) ++count;
    }
    return count;
}

// The league table counts each played league match of both clubs once.
void ExpectTheTableCountsEachMatchOnce(const Fixture& fixture) {
    for (const ObjectRef club : {fixture.HomeRef(), fixture.AwayRef()}) {
        const Club* c = refs::ToClub(club);
        EXPECT_EQ(GamesInItsLeague(club), PlayedInItsLeague(club)) << (c ? c->GetName() : "?") << ": P";
    }
}

std::string Score(const Fixture& fixture) {
    return std::to_string(fixture.Report().CountGoals(0, MatchReport::kGoalAll, -1, -1)) + "-" +
           std::to_string(fixture.Report().CountGoals(1, MatchReport::kGoalAll, -1, -1));
}

struct Road {
    const char* name;
    Kind kind;
    // The pre-match page opened from the inbox's NEXT MATCH (else home's MATCH).
    bool fromInbox;
    // After the match day: FAST FWD to the eve of the club's next match and
    // NEXT DAY to it (else the next day) before home's MATCH.
    bool fastForward;
    // The quick start's scene-clock time (its world).
    float start;
};

class PlayedFixtureRoadsTest : public SampleFlowFixture {
protected:
    void Home() {
        if (Screen() == "resultsmenu.mnu") Click("Continue");
        if (Screen() != "homemenu.mnu") Click("NavHome");
        ASSERT_EQ(Screen(), "homemenu.mnu");
    }
    void QuickStartAt(float time) {
        if (Screen() != "mainmenu.mnu") {
            Home();
            QuitToTitle();
        }
        System().Clock().time = time;
        SetAttributeRandomState(kProgramStartAttributeState);
        Click("QuickStart");
        ASSERT_EQ(Screen(), "homemenu.mnu");
    }
    // Next days from home until the user's match of today is of the kind
    // wanted (the days of other matches pass them unwatched); its fixture.
    Fixture* ToAMatchDayOf(Kind kind) {
        for (int day = 0; day < kDaysToTheMatch; ++day) {
            Fixture* today = UserMatchToday();
            if (today && OfKind(*today, kind)) return today;
            Home();
            if (HasFatalFailure()) return nullptr;
            Click("NavNextDay");
        }
        return nullptr;
    }
    // The pre-match page as the road opens it.
    void OpenThePreMatchPage(bool fromInbox) {
        Home();
        if (fromInbox) {
            Click("NavInbox");
            ASSERT_EQ(Screen(), "inboxmenu.mnu");
            ShowFrames(2);
            Press("NextMatch");
        } else {
            Click("NavMatch");
        }
        ASSERT_EQ(Screen(), "prematchmenu.mnu");
        ShowFrames(2);
    }
    // FAST FWD from home until the eve of the club's next match (a message
    // may stop it early), then NEXT DAY: its match day. False when FAST FWD
    // runs nowhere.
    bool ToTheNextMatchDay() {
        const ObjectRef club = CurrentUsers()->GetCurrentClubRef();
        for (int run = 0; run < 10; ++run) {
            const Fixture* next = CurrentFixtureSystem()->FindClubNextMatch(club);
            if (!next) return false;
            const std::uint32_t day = next->KickOffMinutes() / kMinutesPerDay;
            const std::uint32_t today = CurrentWorld()->Clock().GetMinutes() / kMinutesPerDay;
            Home();
            if (today + 1 == day) {
                Click("NavNextDay");
                return true;
            }
            FastForward();
            if (CurrentWorld()->Clock().GetMinutes() / kMinutesPerDay == today) return false;
        }
        return false;
    }
};

// The road the replay was seen on and its neighbours: FAST FWD pressed on the
// match day stays on it (the match is today), and the match is played as
// NEXT DAY passes the day; home's MATCH then leads back to the page kept
// open, the next day or, after FAST FWD, on the club's next match day.
TEST_F(PlayedFixtureRoadsTest, APlayedFixtureIsNeverPlayedAgainByAnyRoad) {
    const Road roads[] = {
        {"inbox's NEXT MATCH, HOME, NEXT DAY, the next day home's MATCH", Kind::kLeague, true, false, 21.0f},
        {"home's MATCH, HOME, FAST FWD, NEXT DAY, FAST FWD to the next match day, home's MATCH",
         Kind::kLeague, false, true, 21.0f},
        {"a cup tie: home's MATCH, HOME, NEXT DAY, the next day home's MATCH", Kind::kCup, false, false,
         21.0f},
        {"a friendly: inbox's NEXT MATCH, HOME, NEXT DAY, FAST FWD to the next match day, home's MATCH",
         Kind::kFriendly, true, true, 7.0f},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        QuickStartAt(road.start);
        if (road.kind == Kind::kFriendly) LetTheCoachArrangeFriendlies();
        ASSERT_FALSE(HasFatalFailure());
        Fixture* fixture = ToAMatchDayOf(road.kind);
        ASSERT_NE(fixture, nullptr) << "no match day of " << KindName(road.kind) << " in " << kDaysToTheMatch
                                    << " days";
        const ObjectRef fixtureRef = fixture->GetRef();
        const std::uint32_t matchDay = fixture->KickOffMinutes() / kMinutesPerDay;
        const std::int32_t homeBefore = GamesInItsLeague(fixture->HomeRef());
        OpenThePreMatchPage(road.fromInbox);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(Active()->context, fixtureRef);
        EXPECT_EQ(Text("HomeClubName"), fixture->GetHomeClub()->GetName());
        Click("NavHome");
        if (road.fastForward) {
            FastForward();
            Home();
            EXPECT_EQ(CurrentWorld()->Clock().GetMinutes() / kMinutesPerDay, matchDay)
                << "FAST FWD ran on from the match day";
        }
        Home();
        Click("NavNextDay");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GT(CurrentWorld()->Clock().GetMinutes() / kMinutesPerDay, matchDay) << "the day did not pass";
        ASSERT_TRUE(fixture->IsPlayed()) << "the match day passed without its match";
        const std::string played = Score(*fixture);
        // A league match counts once for both clubs; any other none.
        EXPECT_EQ(GamesInItsLeague(fixture->HomeRef()), homeBefore + (road.kind == Kind::kLeague ? 1 : 0));
        ExpectTheTableCountsEachMatchOnce(*fixture);
        if (road.fastForward) {
            ASSERT_TRUE(ToTheNextMatchDay()) << "no next match day reached";
        }

        // Home's MATCH leads back to the page kept open: it shows the day's
        // match, or that there is none, never the played one.
        Home();
        Click("NavMatch");
        ASSERT_EQ(Screen(), "prematchmenu.mnu");
        ShowFrames(2);
        const Fixture* today = UserMatchToday();
        if (road.fastForward) {
            EXPECT_NE(today, nullptr) << "not on a match day";
        }
        EXPECT_NE(Active()->context, fixtureRef) << "the page kept the played fixture";
        EXPECT_NE(PreMatch.fixture, fixtureRef);
        if (today) {
            EXPECT_EQ(Active()->context, today->GetRef());
            EXPECT_EQ(Text("HomeClubName"), today->GetHomeClub()->GetName());
            EXPECT_EQ(Text("AwayClubName"), today->GetAwayClub()->GetName());
            EXPECT_TRUE(Offered("NavPlay"));
        } else {
            EXPECT_TRUE(Active()->context.IsNull());
            EXPECT_FALSE(Offered("NavPlay")) << "PLAY offered on a day without a match";
            EXPECT_TRUE(Element("NoMatchNotice") && Element("NoMatchNotice")->IsShown());
        }
        // PLAY on the played fixture (a page that still held it) is refused:
        // the chart comes back to the pre-match page, no match is set up.
        Active()->context = fixtureRef;
        Click("NavPlay");
        EXPECT_EQ(Screen(), "prematchmenu.mnu");
        ShowFrames(2);
        const LiveMatch* live = CurrentLiveMatch();
        EXPECT_TRUE(!live || live->GetFixture() != fixture) << "the played fixture was set up again";
        EXPECT_NE(Active()->context, fixtureRef);
        // The inbox offers no way to it either: its match-day message went
        // with the day.
        const std::int32_t slot = CurrentWorld()->Informer().FindBySubjectType(ObjectType::kFixture);
        if (slot >= 0) {
            EXPECT_NE(CurrentWorld()->Informer().GetMessage(slot)->subject, fixtureRef);
        }
        // The result stands, and the table counts the match once.
        EXPECT_EQ(Score(*fixture), played);
        ExpectTheTableCountsEachMatchOnce(*fixture);
    }
}

}  // namespace
}  // namespace varnok::frontend
