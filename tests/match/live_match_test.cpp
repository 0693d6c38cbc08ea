// The watched match in the code-built world: setting up, kicking off, the
// delay line, the clock, the phases to the end, pauses and highlights, and
// what a pinned seed reproduces.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/random.h"
#include "competitions/fixture.h"
#include "inbox/message_manager.h"
#include "inbox/message_parameters.h"
#include "match/live/match_codes.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/user_manager.h"
#include "tests/match/live_match_world.h"
#include "tests/support/message_source_inbox.h"
#include "world/user_table.h"

namespace varnok {
namespace {

class LiveMatchTest : public ::testing::Test {
protected:
    LiveMatch& M() { return w_.Match(); }
    Player& P(std::uint16_t index) { return *w_.World().Players().GetItem(index); }
    void Injure(std::uint16_t index) {
        Injury& injury = P(index).GetInjury();
        injury.kind = 3;
        injury.start = w_.World().Clock().GetMinutes();
        injury.duration = 100000;
    }
    std::string Clock(std::int32_t form) {
        char buffer[32] = {};
        M().FormatClock(TextTarget{buffer, sizeof(buffer)}, form);
        return buffer;
    }

    test::LiveMatchWorld w_;
};

TEST_F(LiveMatchTest, SetUpRefusesWhatCannotBeWatchedAndLeavesTheMatchEmpty) {
    struct Case {
        const char* name;
        std::uint32_t gate;
        bool noVenue;
        bool noUser;
        bool ok;
    };
    for (const Case& c : {Case{"gate 1", 1, false, false, true}, Case{"gate 3", 3, false, false, true},
                          Case{"gate 0", 0, false, false, false}, Case{"gate 4", 4, false, false, false},
                          Case{"gate 7", 7, false, false, false}, Case{"no venue", 2, true, false, false},
                          Case{"no user", 2, false, true, false}}) {
        Fixture& f = w_.LeagueFixture();
        f.SetGateCategory(c.gate);
        w_.HomeClub().m_stadium = c.noVenue ? ObjectRef() : ObjectRef(1, 16);
        UserManager* user = w_.World().Users().CurrentUser();
        if (c.noUser) w_.World().Users().SetCurrentUser(nullptr);
        EXPECT_EQ(M().SetupFixture(&f), c.ok) << c.name;
        EXPECT_EQ(M().GetFixture() != nullptr, c.ok) << c.name;
        EXPECT_EQ(M().Live().phase, c.ok ? 1 : 0) << c.name;
        w_.World().Users().SetCurrentUser(user);
        w_.HomeClub().m_stadium = ObjectRef(1, 16);
    }
    EXPECT_FALSE(M().SetupFixture(nullptr));
}

TEST_F(LiveMatchTest, TheUsersSideTakesHisTacticAndShapeAndTheComputerSidePicksItsLineUp) {
    w_.User().teamInstructions.levels = {0.25f, 0.5f, 0.75f, 1.0f};
    ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture()));
    const MatchSide& home = M().Home();
    const MatchSide& away = M().Away();
    EXPECT_EQ(home.Shape().levels[3], 1.0f);
    EXPECT_EQ(away.Shape().levels[0], 0.5f);
    EXPECT_EQ(away.Shape().marking, 2);
    std::set<std::uint16_t> homePlayers;
    std::set<std::uint16_t> awayPlayers;
    for (std::int32_t i = 0; i < 11; ++i) {
        EXPECT_EQ(home.Player(i).shirtSlot, i);
        EXPECT_EQ(home.Player(i).player.type, 3);
        homePlayers.insert(home.Player(i).player.index);
        awayPlayers.insert(away.Player(i).player.index);
    }
    EXPECT_EQ(homePlayers.size(), 11u);
    EXPECT_LE(*homePlayers.rbegin(), 16);  // the starters of the user's tactic
    EXPECT_EQ(awayPlayers.size(), 11u);
    EXPECT_GE(*awayPlayers.begin(), 101);
    // The goalkeepers have the home cell (5, 0), mirrored for the side that
    // attacks toward z = 0.
    EXPECT_EQ(home.Player(0).homeCell, (PitchCell{5, 0, 0}));
    EXPECT_EQ(away.Player(0).homeCell, (PitchCell{5, 16, 0}));
    EXPECT_FLOAT_EQ(away.Player(0).GetDisplayPosition().z, 16500.0f);
    // A bench player keeps shirt slot 0 and gets no home cell.
    EXPECT_EQ(home.Player(11).shirtSlot, 0);
    EXPECT_EQ(home.Player(11).homeCell, (PitchCell{-1, -1, 0}));
    EXPECT_EQ(M().GetUserSide(), &M().Home());
    EXPECT_EQ(M().GetUserOpponentSide(), &M().Away());
    EXPECT_EQ(M().SideOfClub(ObjectRef(2, 15)), &M().Away());
    // Player 105 is the away squad's natural left back (code 3): slot 4.
    EXPECT_EQ(M().FindMatchPlayer(ObjectRef(105, 3)), &M().Away().Player(4));
    EXPECT_EQ(M().FindMatchPlayer(ObjectRef(900, 3)), nullptr);
}

TEST_F(LiveMatchTest, AMatchBetweenTwoOtherClubsHasNoUserSide) {
    ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture()));
    w_.User().SetClub(ObjectRef());
    EXPECT_EQ(M().GetUserSide(), nullptr);
    EXPECT_EQ(M().GetUserOpponentSide(), nullptr);
}

TEST_F(LiveMatchTest, KickOffAnswersTheFirstLineUpCodeThatIsNot1) {
    // The player hurt after the line-ups were taken: an away starter, a
    // home substitute among the first five, nobody.
    struct Case {
        const char* name;
        bool home;
        std::int32_t entry;
        std::int32_t answer;
    };
    for (const Case& c : {Case{"away starter", false, 4, 0}, Case{"home substitute", true, 11, -1},
                          Case{"fit", true, -1, 1}}) {
        ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture())) << c.name;
        const MatchSide& side = c.home ? M().Home() : M().Away();
        const std::uint16_t injured = c.entry < 0 ? 0 : side.Player(c.entry).player.index;
        if (injured != 0) Injure(injured);
        EXPECT_EQ(M().KickOff(256.0f), c.answer) << c.name;
        EXPECT_EQ(M().ScreenMode(), c.answer == 1 ? 8 : 1) << c.name;
        EXPECT_EQ(M().History().count, c.answer == 1 ? 25 : 0) << c.name;
        if (injured != 0) P(injured).GetInjury().kind = 0;
    }
}

TEST_F(LiveMatchTest, ThePrefillLeaves25RecordsShowingTheFirstKickOffStep) {
    ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture()));
    ASSERT_EQ(M().KickOff(256.0f), 1);
    EXPECT_FALSE(IsSimulating());
    EXPECT_EQ(M().Clock(), 0.0f);
    EXPECT_EQ(M().Step(), 256.0f);
    ASSERT_EQ(M().History().count, 25);
    // The first step is the kick-off wait: the players walk out from the
    // touch line at the halfway line, and the wait lasts the longest walk
    // (the phase end is set to it). The next step starts the kick-off phase
    // at 0 with its 50 ticks.
    const PhaseRecord& shown = M().History().slots[24];
    EXPECT_EQ(shown.phase, kPhaseFirstHalfKickOffWait);
    EXPECT_EQ(shown.situation, kSituationKickOffLineUp);
    EXPECT_EQ(shown.stepStart, 0.0f);
    EXPECT_GT(shown.stepDuration, 50.0f);
    EXPECT_EQ(shown.phaseEnd, shown.stepDuration);
    const PhaseRecord& next = M().History().slots[23];
    EXPECT_EQ(next.phase, kPhaseFirstHalfKickOff);
    EXPECT_EQ(next.situation, kSituationKickOffLineUp);
    EXPECT_EQ(next.stepStart, 0.0f);
    EXPECT_EQ(next.stepDuration, 50.0f);
    EXPECT_EQ(M().CurrentPlayState(), kPhaseFirstHalfKickOffWait);
    EXPECT_EQ(M().CurrentSituation(), kSituationKickOffLineUp);
    EXPECT_EQ(M().CurrentStepDuration(), shown.stepDuration);
    EXPECT_EQ(M().CurrentHandler(), M().HandlerAt(kSituationKickOffLineUp));
    EXPECT_EQ(M().Away().Player(3).track.count, 25);
    EXPECT_EQ(M().Ball().History().count, 25);
    // Every player ran the kick-off step: the done mark is set.
    EXPECT_TRUE(M().Home().Player(4).IsDone());
}

TEST_F(LiveMatchTest, AnUpdateComputesAtMostOneStep) {
    ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture()));
    M().SetDisplayMode(1);
    ASSERT_EQ(M().KickOff(256.0f), 1);
    const PhaseRecord newest = M().History().slots[0];
    M().Update(5000.0f);  // far past the displayed step's end
    EXPECT_EQ(M().History().count, 25);
    const PhaseRecord& pushed = M().History().slots[0];
    EXPECT_EQ(pushed.stepStart, newest.stepStart + newest.stepDuration);
    EXPECT_EQ(M().History().slots[1].stepStart, newest.stepStart);
    // The display moved on by one record.
    EXPECT_EQ(M().Clock(), M().History().Displayed().stepStart);
    const float clock = M().Clock();
    M().Update(0.0f);
    EXPECT_EQ(M().Clock(), clock);
}

TEST_F(LiveMatchTest, MinutesAndEventMinutes) {
    struct Case {
        float clock;
        std::int32_t minute;
    };
    for (const Case& c : {Case{1499, 0}, Case{1500, 1}, Case{200000, 120}}) {
        M().SetClock(c.clock);
        EXPECT_EQ(M().GetMinute(), c.minute) << c.clock;
    }
    struct EventCase {
        std::int32_t phase;
        float clock;
        std::int32_t minute;
    };
    for (const EventCase& c :
         {EventCase{0, 0, 1}, EventCase{5, 70000, 45}, EventCase{11, 140000, 90}, EventCase{19, 160000, 105},
          EventCase{27, 190000, 120}, EventCase{9, 70000, 47}}) {
        M().Live().phase = c.phase;
        M().SetClock(c.clock);
        SetSimulating(true);
        EXPECT_EQ(M().EventMinute(), c.minute) << c.phase;
        SetSimulating(false);
    }
}

TEST_F(LiveMatchTest, ClockTexts) {
    SetSimulating(true);
    M().Live().phase = kPhaseFirstHalf;
    M().Live().situation = kSituationLooseBallRace;
    M().SetClock(1524.0f);
    EXPECT_EQ(Clock(3), "1:00.96");
    EXPECT_EQ(Clock(2), "1:00");
    EXPECT_EQ(Clock(1), "1");
    EXPECT_EQ(Clock(0), "1");
    EXPECT_EQ(Clock(5), "1");
    EXPECT_EQ(Clock(4), "1");
    // Before the first kick-off is taken the clock shows 0.
    M().Live().phase = kPhaseFirstHalfKickOff;
    M().Live().situation = kSituationKickOffStandStill;
    EXPECT_EQ(Clock(2), "0:00");
    // Clocks beyond 120 minutes stop there.
    M().Live().phase = kPhaseExtraSecondAddedTime;
    M().Live().situation = kSituationLooseBallRace;
    M().SetClock(190000.0f);
    EXPECT_EQ(Clock(3), "120:00.00");
    SetSimulating(false);
    // A null or zero-capacity target is left alone.
    char untouched[4] = {'x', 'y', 'z', 0};
    M().FormatClock(TextTarget{untouched, 0}, 2);
    M().FormatClock(TextTarget{}, 2);
    EXPECT_STREQ(untouched, "xyz");
    // A buffer smaller than the text takes what fits, terminated.
    char small[3] = {};
    SetSimulating(true);
    M().Live().phase = kPhaseFirstHalf;
    M().SetClock(1524.0f);
    M().FormatClock(TextTarget{small, sizeof(small)}, 3);
    SetSimulating(false);
    EXPECT_STREQ(small, "1:");
}

TEST_F(LiveMatchTest, PauseModes) {
    M().SetMode(8);
    M().SetMode(9);
    M().SetMode(9);
    EXPECT_EQ(M().SavedScreenMode(), 8);
    M().SetMode(10);
    M().SetMode(9);
    EXPECT_EQ(M().SavedScreenMode(), 8);
    M().Resume();
    EXPECT_EQ(M().ScreenMode(), 8);
}

TEST_F(LiveMatchTest, PausableMoments) {
    struct Case {
        std::int32_t phase, situation;
        bool pausable;
    };
    SetSimulating(true);
    for (const Case& c : {Case{1, 53, true}, Case{7, 53, true}, Case{2, 1, false}, Case{3, 1, false},
                          Case{4, 1, true}, Case{4, 4, false}, Case{4, 10, true}, Case{4, 13, true},
                          Case{4, 18, true}, Case{4, 21, false}, Case{4, 35, true}, Case{4, 36, false},
                          Case{10, 43, true}, Case{10, 44, false}, Case{10, 53, false}}) {
        M().Live().phase = c.phase;
        M().Live().situation = c.situation;
        EXPECT_EQ(M().IsPausableMoment(), c.pausable) << c.phase << "/" << c.situation;
    }
    SetSimulating(false);
}

TEST_F(LiveMatchTest, ShootoutDecision) {
    struct Case {
        std::uint32_t homeKicks, homeScored, awayKicks, awayScored;
        bool decided;
    };
    // Scored marks are bits of kicks 1-5.
    for (const Case& c :
         {Case{3, 0b111, 3, 0, true}, Case{4, 0b111, 4, 0b11, false}, Case{5, 0b1111, 5, 0b1111, false},
          Case{5, 0b11111, 4, 0, false}, Case{5, 0b11111, 5, 0b1111, true}, Case{2, 0, 2, 0b11, false},
          Case{3, 0, 3, 0b111, true}}) {
        for (std::int32_t s = 0; s < 2; ++s) {
            MatchSide& side = s == 0 ? M().Home() : M().Away();
            std::uint32_t word = MatchSide::ShootoutKicks::Set(MatchSide::kInitialSetPieceWord,
                                                               s == 0 ? c.homeKicks : c.awayKicks);
            side.SetSetPieceWord(MatchSide::ShootoutScored::Set(word, s == 0 ? c.homeScored : c.awayScored));
        }
        EXPECT_EQ(M().IsShootoutDecided(), c.decided) << c.homeKicks << "/" << c.awayKicks;
    }
}

TEST_F(LiveMatchTest, The76HandlersAreInstalledByName) {
    EXPECT_EQ(M().HandlerAt(kSituationNone), nullptr);
    EXPECT_EQ(M().HandlerAt(76), nullptr);
    std::set<std::string> names;
    for (std::int32_t s = 1; s < LiveMatch::kSituations; ++s) {
        EXPECT_NE(M().HandlerAt(s), nullptr) << s;
        EXPECT_STRNE(M().HandlerName(s), "") << s;
        names.insert(M().HandlerName(s));
    }
    EXPECT_EQ(std::string(M().HandlerName(kSituationKickOffLineUp)), "KickOffLineUp");
    EXPECT_EQ(std::string(M().HandlerName(kSituationPenaltyKick)), "PenaltyKick");
    EXPECT_EQ(std::string(M().HandlerName(kSituationShootoutFinish)), "ShootoutFinish");
    // Names repeat where the table repeats a handler (StandStill, the
    // hold pause, the run-up, FollowPlay).
    EXPECT_EQ(names.size(), 57u);
    // The three general handlers answer for a player and refuse without one.
    MatchPlayer player;
    EXPECT_EQ(M().HandlerAt(kSituationKickOffStandStill)(&player), 0);
    EXPECT_EQ(M().HandlerAt(kSituationShotSaved)(&player), 1);
    EXPECT_EQ(M().HandlerAt(kSituationShortPause)(&player), 0);
    EXPECT_EQ(M().Live().stepDuration, 5.0f);
    EXPECT_EQ(M().HandlerAt(kSituationShotSaved)(nullptr), -1);
}

TEST_F(LiveMatchTest, InMatchTacticChangesAreUndone) {
    UserManager& user = w_.User();
    ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture()));
    ASSERT_EQ(M().KickOff(256.0f), 1);
    Tactic* tactic = user.tactics.GetTactic(1);
    const ObjectRef starter = tactic->slots[3].player;
    tactic->slots[3].player = ObjectRef(14, 3);
    tactic->slots[3].settingA = 9;
    M().RestoreUserTactic();
    EXPECT_EQ(user.tactics.GetTactic(1)->slots[3].player, starter);
    EXPECT_EQ(user.tactics.GetTactic(1)->slots[3].settingA, 0);
    EXPECT_EQ(M().UserTacticNumber(), 0);
}

// The announcement takes the subject text of a message whose selector runs;
// the references are kept whatever happens.
TEST_F(LiveMatchTest, AnAnnouncementWithoutASelectorKeepsTheReferencesAndNoText) {
    M().Announce(ObjectRef(1, 15), ObjectRef(4, 3), 1686);
    EXPECT_EQ(M().Announcement().subject, ObjectRef(1, 15));
    EXPECT_EQ(M().Announcement().object, ObjectRef(4, 3));
    EXPECT_EQ(M().Announcement().isNew, 0);
}

}  // namespace
}  // namespace varnok

namespace varnok {
namespace {

// With the message texts loaded, the announcement of a goal remark (1686,
// whose selector needs a player) takes the definition's subject text with
// the player as parameter; the block is emptied first.
TEST(LiveMatchAnnounce, TheAnnouncementTakesTheSubjectTextOfTheChosenDefinition) {
    test::LiveMatchWorld w;
    test::LoadMessageSource(w.World().Informer(), "1686-1689 | 0 | 1 | 0 | Goal by %ps | What a goal!\n");
    ASSERT_FALSE(HasFatalFailure());
    w.World().Informer().InstallHandlers();
    CurrentMessageParameters().Ref(ParamRef::R5) = ObjectRef(7, 15);
    w.Match().Announce(ObjectRef(1, 15), ObjectRef(4, 3), 1686);
    const std::string surname = w.World().Players().GetItem(4)->GetSurname();
    EXPECT_EQ(
        std::string(w.Match().Announcement().text.GetText() ? w.Match().Announcement().text.GetText() : ""),
        "Goal by " + surname);
    EXPECT_EQ(w.Match().Announcement().isNew, 1);
    EXPECT_EQ(CurrentMessageParameters().Ref(ParamRef::R5), ObjectRef());
    EXPECT_EQ(CurrentMessageParameters().Ref(ParamRef::R0), ObjectRef(4, 3));
}

}  // namespace
}  // namespace varnok

namespace varnok {
namespace {

// The screen's clock and attendance buffers are refreshed with every text
// refresh; an attendance of 0 (not yet known) leaves its buffer alone.
TEST(LiveMatchTexts, TheClockAndAttendanceTextsGoIntoTheRegisteredBuffers) {
    test::LiveMatchWorld w;
    LiveMatch& m = w.Match();
    ASSERT_TRUE(m.SetupFixture(&w.LeagueFixture()));
    char clock[8] = {};
    char attendance[16] = "-";
    m.SetClockText(TextTarget{clock, sizeof(clock)});
    m.SetAttendanceText(TextTarget{attendance, sizeof(attendance)});
    SetSimulating(true);
    m.Live().phase = kPhaseSecondHalf;
    m.Live().situation = kSituationLooseBallRace;
    m.SetClock(100000.0f);
    m.RefreshTexts();
    SetSimulating(false);
    EXPECT_STREQ(clock, "66:40");
    EXPECT_STREQ(attendance, "-");
    w.LeagueFixture().Report().SetAttendance(12045);
    m.RefreshTexts();
    EXPECT_STREQ(attendance, "12,045");
    // A reset forgets the buffers.
    m.Reset();
    w.LeagueFixture().Report().SetAttendance(999);
    m.RefreshTexts();
    EXPECT_STREQ(attendance, "12,045");
}

}  // namespace
}  // namespace varnok
