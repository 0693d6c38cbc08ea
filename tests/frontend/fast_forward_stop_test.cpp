// FAST FWD through the sample flow chart, headless (the real project,
// questions, scenes, world and core worker), for a user whose club plays in
// a European cup: every fast-forward stops on the eve of the club's next
// match in whatever competition it is, the match home names as NEXT MATCH,
// and no match of the club is played on the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/dyn_array.h"
#include "base/time_units.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "frontend/core_step.h"
#include "inbox/inbox_message.h"
#include "people/club.h"
#include "people/user_manager.h"
#include "tests/frontend/sample_flow_fixture.h"
#include "tests/support/sample_flow_session.h"
#include "ui/elements/element.h"
#include "world/club_table.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {
namespace {

// Quick starts tried (scene-clock times 1, 2, ...) for a world whose club 1
// plays in a European cup (the European draws fall in August).
constexpr int kStartsTried = 40;
// Fast-forwards tried before one reaches the eve of a European match.
constexpr int kStopsTried = 30;
// Quick starts whose pre-season is played through (7 and 13 among them,
// whose clubs play friendlies in July).
constexpr int kPreSeasonStarts = 13;
// Home's word for FAST FWD refused because the club's next match is
// tomorrow.
constexpr std::int32_t kMatchTomorrowWord = 976;

class FastForwardStopTest : public SampleFlowFixture {
protected:
    // Home's FAST FWD, until the fast-forward screen has left.
    void FastForward() {
        SampleFlowFixture::FastForward([] {}, 5000);
    }
    const Fixture* NextMatch() const {
        return CurrentWorld()->Competitions().GetFixtureSystem()->FindClubNextMatch(club_);
    }
    // How many matches of the club have been played.
    std::int32_t MatchesPlayed() const {
        RefList played;
        FixtureFilter filter;
        filter.out = &played;
        filter.club = club_;
        filter.playedOnly = 1;
        return CurrentWorld()->Competitions().GetFixtureSystem()->ListFixtures(filter);
    }
    std::uint32_t Today() const { return CurrentWorld()->Clock().GetMinutes() / kMinutesPerDay; }
    // Home's NEXT MATCH line as drawn now.
    std::string NextMatchShown() {
        ShowFrames(2);
        const ui::cUI_Element* line = Element("HomeNextMatch");
        return line && line->GetText() ? line->GetText() : "";
    }

    // Whether the European cups have drawn their clubs: some club of the
    // world plays in one.
    bool EuropeanCupsDrawn() const {
        const GameWorld& world = *CurrentWorld();
        for (std::int32_t i = 1; i < world.Clubs().SlotCount(); ++i) {
            const Club* club = world.Clubs().GetItem(i);
            if (club && world.Definitions().IsClubInEuropeanCompetition(club->m_ref)) return true;
        }
        return false;
    }
    bool StopsToAEuropeanEve();
    bool PressesOnEachPreSeasonEve();

    ObjectRef club_;
};

// From the new game to the club's first league match: FAST FWD stops on the
// eve of each pre-season match (the coach's friendlies), and FAST FWD
// pressed on that eve runs nowhere (home says the match is tomorrow), so no
// match is played without the person. True when the club met such an eve.
bool FastForwardStopTest::PressesOnEachPreSeasonEve() {
    bool metAnEve = false;
    for (int stop = 0; stop < kStopsTried; ++stop) {
        Home();
        const Fixture* next = NextMatch();
        if (!next) {
            // Before the coach has arranged any match: on to the next stop.
            const std::uint32_t from = Today();
            FastForward();
            if (Today() == from) return metAnEve;
            continue;
        }
        const ObjectRef nextRef = next->GetRef();
        const bool friendly = next->IsFriendly();

        const std::uint32_t matchDay = next->KickOffMinutes() / kMinutesPerDay;
        SCOPED_TRACE("stop " + std::to_string(stop) + (friendly ? ", a friendly" : ", a competition match"));
        for (int run = 0; run < kStopsTried && Today() + 1 < matchDay; ++run) {
            const std::uint32_t from = Today();
            FastForward();
            if (Today() == from) break;
            Home();
        }
        if (Today() + 1 != matchDay) {
            ADD_FAILURE() << "fast-forward did not stop on the eve of the club's next match";
            return metAnEve;
        }
        // The eve: FAST FWD pressed again moves no day on.
        const std::int32_t before = MatchesPlayed();
        FastForward();
        Home();
        EXPECT_EQ(Today() + 1, matchDay) << "fast-forward pressed on the eve ran on";
        EXPECT_EQ(MatchesPlayed(), before) << "a match of the club was played during the fast-forward";
        const Fixture* still = NextMatch();
        EXPECT_TRUE(still && still->GetRef() == nextRef) << "the eve's match is no longer the next";
        ShowFrames(2);
        const ui::cUI_Element* notice = Element("HomeNotice");
        EXPECT_EQ(std::string(notice && notice->GetText() ? notice->GetText() : ""),
                  LanguageText(kMatchTomorrowWord));
        if (HasFailure()) return metAnEve;
        metAnEve = metAnEve || friendly;
        // The pre-season ends with the club's first competition match.
        if (!friendly) return metAnEve;
        for (int day = 0; day < 3 && NextMatch() && NextMatch()->GetRef() == nextRef; ++day) {
            Home();
            Click("NavNextDay");
        }
    }
    return metAnEve;
}

// Fast-forwards from the new game on, each stop checked, until one stops on
// the eve of a European match (true), or the European cups have started
// drawn their clubs without the club (false).
bool FastForwardStopTest::StopsToAEuropeanEve() {
    for (int stop = 0; stop < kStopsTried; ++stop) {
        Home();
        if (EuropeanCupsDrawn() && !CurrentWorld()->Definitions().IsClubInEuropeanCompetition(club_))
            return false;
        const Fixture* next = NextMatch();
        if (!next) {
            // Before the season's fixtures are made: to the season's start.
            const std::uint32_t from = Today();
            FastForward();
            if (Today() == from) return false;
            continue;
        }
        const ObjectRef nextRef = next->GetRef();
        const std::uint32_t matchDay = next->KickOffMinutes() / kMinutesPerDay;
        if (matchDay > Today() + 1) {
            SCOPED_TRACE("stop " + std::to_string(stop));
            const std::int32_t before = MatchesPlayed();
            // A message that stops fast-forward early (the person reads it
            // and goes on) leaves a later fast-forward to reach the eve.
            for (int run = 0; run < kStopsTried && Today() + 1 < matchDay; ++run) {
                const std::uint32_t from = Today();
                FastForward();
                EXPECT_GT(Today(), from) << "fast-forward did not start";
                if (Today() == from) return false;
                Home();
            }
            EXPECT_EQ(Today() + 1, matchDay)
                << "fast-forward did not stop on the eve of the club's next match";
            EXPECT_EQ(MatchesPlayed(), before) << "a match of the club was played during the fast-forward";
            const Fixture* shown = NextMatch();
            if (!shown) {
                ADD_FAILURE() << "no next match on its eve";
                return false;
            }
            EXPECT_EQ(shown->GetRef(), nextRef);
            // Home names that match: its opponent and its competition.
            const std::string line = NextMatchShown();
            const Club* opponent = refs::ToClub(shown->GetOpponent(club_));
            EXPECT_TRUE(opponent && line.find(opponent->GetName()) != std::string::npos) << line;
            const CompetitionDefinition* competition = refs::ToCompetition(shown->GetDefinitionRef());
            if (competition && competition->GetName()) {
                EXPECT_NE(line.find(competition->GetName()), std::string::npos) << line;
            }
            if (HasFailure()) return false;
            if (shown->IsEuropeanMatch()) return true;
        }
        // On past the match: its day's message, then the day that plays it
        // unwatched.
        for (int day = 0; day < 3 && NextMatch() && NextMatch()->GetRef() == nextRef; ++day) {
            Home();
            Click("NavNextDay");
        }
    }
    return false;
}

// Quick starts (each at its own scene-clock time, so with its own world)
// until one's club plays in a European cup; its fast-forwards from the new
// game on stop on the eve of each of its matches, up to a European one.
TEST_F(FastForwardStopTest, EveryStopIsTheEveOfTheClubsNextMatchEuropeanOnesIncluded) {
    bool europeanEve = false;
    for (int start = 1; start <= kStartsTried && !europeanEve && !HasFailure(); ++start) {
        if (Screen() != "mainmenu.mnu") {
            Home();
            QuitToTitle();
        }
        QuickStartAt(static_cast<float>(start));
        club_ = CurrentUsers()->GetCurrentClubRef();
        europeanEve = StopsToAEuropeanEve();
    }
    EXPECT_TRUE(europeanEve) << "no quick start's club reached the eve of a European match";
}

// Quick starts whose clubs play friendlies before their league starts (the
// coach arranges them in July): on each friendly's eve, and on the first
// league match's, FAST FWD stays on that day.
TEST_F(FastForwardStopTest, OnAPreSeasonEveFastForwardStaysOnTheEve) {
    std::int32_t clubsWithAnEve = 0;
    for (int start = 1; start <= kPreSeasonStarts && !HasFailure(); ++start) {
        if (Screen() != "mainmenu.mnu") {
            Home();
            QuitToTitle();
        }
        SCOPED_TRACE("quick start " + std::to_string(start));
        QuickStartAt(static_cast<float>(start));
        club_ = CurrentUsers()->GetCurrentClubRef();
        LetTheCoachArrangeFriendlies();
        if (HasFatalFailure()) return;
        clubsWithAnEve += PressesOnEachPreSeasonEve() ? 1 : 0;
    }
    EXPECT_GE(clubsWithAnEve, 2) << "too few quick starts met a friendly's eve";
}

}  // namespace
}  // namespace varnok::frontend
