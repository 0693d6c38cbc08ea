// Whole watched matches in the code-built world, frame by frame: every
// phase to the end, added times, ends, attendance, extra time for a level
// cup tie, the pause rules, highlights, and the generator state a pinned
// seed ends in.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "base/random.h"
#include "competitions/fixture.h"
#include "match/live/match_codes.h"
#include "tests/match/live_match_world.h"

namespace varnok {
namespace {

constexpr std::int32_t kMaxFrames = 20000;

class LiveMatchRun : public ::testing::Test {
protected:
    LiveMatch& M() { return w_.Match(); }
    // Kicks the fixture off in the display mode and plays frames of `step`
    // until the display shows the end (or phase `until`), noting what it saw.
    void Play(Fixture& fixture, std::int32_t displayMode, float step, std::int32_t until = 13) {
        ASSERT_TRUE(M().SetupFixture(&fixture));
        M().SetDisplayMode(displayMode);
        ASSERT_EQ(M().KickOff(step), 1);
        for (std::int32_t frame = 0; frame < kMaxFrames && M().CurrentPlayState() != until; ++frame) {
            phases.insert(M().CurrentPlayState());
            screens.insert(M().ScreenMode());
            if (M().Live().phase <= kPhaseHalfTime && fixture.Attendance() != 0) {
                attendanceBeforeSecondHalf = true;
                ADD_FAILURE() << "attendance " << fixture.Attendance() << " in live phase "
                              << M().Live().phase << " frame " << frame;
            }
            if (M().Step() == 1.0f) ++slowFrames;
            M().Update(step);
        }
        ASSERT_EQ(M().CurrentPlayState(), until);
    }

    test::LiveMatchWorld w_;
    std::set<std::int32_t> phases;
    std::set<std::int32_t> screens;
    bool attendanceBeforeSecondHalf = false;
    std::int32_t slowFrames = 0;
};

TEST_F(LiveMatchRun, ALeagueMatchPassesEveryPhaseToTheEnd) {
    w_.SetScript(test::LiveMatchWorld::TimedSteps());
    Play(w_.LeagueFixture(), 1, 256.0f);
    EXPECT_EQ(phases, (std::set<std::int32_t>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(screens, (std::set<std::int32_t>{2, 8}));
    for (std::int32_t period : {0, 1}) {
        EXPECT_GE(M().AddedTime(period), 1500.0f);
        EXPECT_LE(M().AddedTime(period), 5999.0f);
    }
    EXPECT_EQ(M().AddedTime(2), 0.0f);
    // One change of ends: the home side now attacks toward z = 0 and kicks
    // the next period off.
    EXPECT_EQ(M().HalfFlag(), 1);
    EXPECT_EQ(M().EndsFlag(), 1);
    EXPECT_EQ(M().RestartSide(), 0);
    EXPECT_EQ(M().Home().GetDirection(), 0);
    EXPECT_EQ(M().Away().GetDirection(), 1);
    // The attendance comes with the end of half-time, so the fixture counts
    // as played from the second half on.
    EXPECT_FALSE(attendanceBeforeSecondHalf);
    EXPECT_GT(w_.LeagueFixture().Attendance(), 0u);
    EXPECT_EQ(M().Status() & LiveMatch::kExtraTimePlayed, 0);
    // The update that first shows the end marks it; further updates repeat
    // the last record.
    M().Update(256.0f);
    EXPECT_NE(M().Status() & LiveMatch::kDisplayEnded, 0);
    EXPECT_EQ(M().CurrentPlayState(), kPhaseMatchOver);
    // Until the front end leaves it, a finished match still counts as running.
    EXPECT_TRUE(M().IsRunning());
    // The full-time clock shows 90 minutes and the second half's added time
    // (one to four minutes).
    char text[16] = {};
    M().FormatClock(TextTarget{text, sizeof(text)}, 1);
    EXPECT_GE(std::stoi(text), 91);
    EXPECT_LE(std::stoi(text), 93);
}

TEST_F(LiveMatchRun, ALevelCupTieGoesIntoExtraTimeAndThenToPenalties) {
    w_.SetScript(test::LiveMatchWorld::TimedSteps());
    Play(w_.CupFixture(), 1, 256.0f, 27);
    // Phase 12 (the full-time whistle) is passed over for extra time.
    EXPECT_EQ(phases.count(12), 0u);
    EXPECT_NE(M().Status() & LiveMatch::kExtraTimePlayed, 0);
    EXPECT_NE(M().Status() & LiveMatch::kShootoutPlayed, 0);
    for (std::int32_t p = 3; p <= 25; ++p) {
        if (p == 12 || p == 13) continue;
        EXPECT_EQ(phases.count(p), 1u) << "phase " << p;
    }
    EXPECT_EQ(screens, (std::set<std::int32_t>{2, 4, 5, 8}));
    for (std::int32_t period : {2, 3}) {
        EXPECT_GE(M().AddedTime(period), 0.0f);
        EXPECT_LE(M().AddedTime(period), 1499.0f);
    }
    // Three changes of ends: half-time, before extra time, extra-time
    // half-time.
    EXPECT_EQ(M().HalfFlag(), 1);
    EXPECT_EQ(M().EndsFlag(), 1);
    EXPECT_EQ(M().RestartSide(), 0);
}

TEST_F(LiveMatchRun, AGoalInExtraTimeEndsTheCupTieWithoutPenalties) {
    w_.SetScript([](LiveMatch& m) {
        if (m.Live().phase == kPhaseExtraFirstHalf && m.Home().CountGoals(-1, -1) == 0)
            m.Home().AddGoal(&m.Home().Player(9), 0);
        m.Live().situation = kSituationLooseBallRace;
        m.Live().stepDuration = 250.0f;
    });
    Play(w_.CupFixture(), 1, 256.0f);
    EXPECT_NE(M().Status() & LiveMatch::kExtraTimePlayed, 0);
    EXPECT_EQ(M().Status() & LiveMatch::kShootoutPlayed, 0);
    EXPECT_EQ(phases.count(27), 0u);
    EXPECT_EQ(phases.count(24), 1u);
    EXPECT_EQ(M().Home().CountGoals(-1, -1), 1);
    // The goal was scored in the first half of extra time (minutes 91-105).
    EXPECT_GE(MatchSide::EntryMinute::Get(M().Home().GoalEntry(0)), 90u);
    EXPECT_LE(MatchSide::EntryMinute::Get(M().Home().GoalEntry(0)), 105u);
}

// A throw-in is a restart: a pause asked for during open play waits for
// the displayed throw-in, and a paused match computes nothing.
TEST_F(LiveMatchRun, APauseWaitsForAPausableMoment) {
    std::int32_t step = 0;
    w_.SetScript([&step](LiveMatch& m) {
        ++step;
        m.Live().situation = step == 80 ? 11 : 53;
        m.Live().stepDuration = 250.0f;
    });
    ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture()));
    ASSERT_EQ(M().KickOff(64.0f), 1);
    ASSERT_GE(w_.RunUntilPhase(4, 64.0f, 1000), 0);
    M().SetMode(9);
    std::int32_t frames = 0;
    std::vector<std::int32_t> seen;
    while (M().ScreenMode() == 9 && frames < 5000) {
        seen.push_back(M().CurrentSituation());
        M().Update(64.0f);
        ++frames;
    }
    ASSERT_EQ(M().ScreenMode(), 10);
    // Every update ran on while open play was shown; the one that paused
    // found the throw-in shown.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 11);
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) EXPECT_EQ(seen[i], 53) << i;
    EXPECT_EQ(M().CurrentSituation(), kSituationThrowInSetUp);
    const float clock = M().Clock();
    const PhaseRecord newest = M().History().slots[0];
    for (std::int32_t i = 0; i < 10; ++i) M().Update(64.0f);
    EXPECT_EQ(M().Clock(), clock);
    EXPECT_EQ(M().History().slots[0].stepStart, newest.stepStart);
    M().Resume();
    EXPECT_EQ(M().ScreenMode(), 8);
    M().Update(64.0f);
    EXPECT_GT(M().Clock(), clock);
}

struct HighlightCase {
    const char* name;
    std::int32_t displayMode;
    std::int32_t situation;
    bool slowed;
};

class Highlights : public LiveMatchRun, public ::testing::WithParamInterface<HighlightCase> {};

// One step of the scripted situation in the first half; frames of 8 ticks.
TEST_P(Highlights, AHighlightIsShownAtOneTickAFrame) {
    const HighlightCase& c = GetParam();
    std::int32_t step = 0;
    const std::int32_t situation = c.situation;
    w_.SetScript([&step, situation](LiveMatch& m) {
        ++step;
        m.Live().situation = step == 60 ? situation : 53;
        m.Live().stepDuration = 250.0f;
    });
    ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture()));
    M().SetDisplayMode(c.displayMode);
    ASSERT_EQ(M().KickOff(8.0f), 1);
    std::int32_t slow = 0;
    bool restored = false;
    for (std::int32_t frame = 0; frame < 6000 && M().CurrentPlayState() < kPhaseFirstHalfAddedTime; ++frame) {
        M().Update(8.0f);
        if (M().Step() == 1.0f) {
            ++slow;
            EXPECT_EQ(M().SavedStep(), 8.0f);
        } else if (slow > 0) {
            restored = true;
            EXPECT_EQ(M().SavedStep(), -1.0f);
        }
    }
    EXPECT_EQ(slow > 0, c.slowed) << c.name;
    EXPECT_EQ(restored, c.slowed) << c.name;
    if (c.slowed) {
        // From 500 ticks before the step until 75 after its end (250 long),
        // at one tick a frame.
        EXPECT_GE(slow, 400) << c.name;
        EXPECT_LE(slow, 830) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Highlights,
                         ::testing::Values(HighlightCase{"goal in highlights", 2, 61, true},
                                           HighlightCase{"booking in highlights", 2, 64, false},
                                           HighlightCase{"booking in extended", 3, 64, true},
                                           HighlightCase{"free-kick shot in extended", 3, 23, true},
                                           HighlightCase{"free-kick shot in highlights", 2, 23, false},
                                           HighlightCase{"goal in statistics only", 1, 61, false}),
                         [](const ::testing::TestParamInfo<HighlightCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (ch == ' ' || ch == '-') ch = '_';
                             }
                             return name;
                         });

// A shot is saved every 20th step (one in five shown in highlights, three
// in four in extended: a draw of the shared generator each time asked).
// Separation of the players draws too: each side's nearest player chases
// the loose ball and the two meet there. The states are pinned from a run of this test;
// the same seed, mode and frame step reproduce them.
std::uint32_t RunPinned(test::LiveMatchWorld& w, std::int32_t displayMode, float frameStep) {
    std::int32_t step = 0;
    w.SetScript([&step](LiveMatch& m) {
        ++step;
        m.Live().situation = step % 20 == 0 ? 56 : 53;
        m.Live().stepDuration = 250.0f;
    });
    LiveMatch& m = w.Match();
    w.LeagueFixture().Report().Clear();
    EXPECT_TRUE(m.SetupFixture(&w.LeagueFixture()));
    m.SetDisplayMode(displayMode);
    SetGlobalRandomState(20061);
    EXPECT_EQ(m.KickOff(frameStep), 1);
    for (std::int32_t frame = 0; frame < 200000 && m.CurrentPlayState() != kPhaseMatchOver; ++frame)
        m.Update(frameStep);
    EXPECT_EQ(m.CurrentPlayState(), kPhaseMatchOver);
    return GlobalRandomState();
}

TEST_F(LiveMatchRun, APinnedSeedEndsInAKnownGeneratorState) {
    const std::uint32_t highlights = RunPinned(w_, 2, 16.0f);
    const std::uint32_t again = RunPinned(w_, 2, 16.0f);
    EXPECT_EQ(highlights, again);
    EXPECT_EQ(highlights, 1086122426u);
    EXPECT_EQ(RunPinned(w_, 3, 16.0f), 904707171u);
    EXPECT_EQ(RunPinned(w_, 2, 64.0f), 1010163027u);
}

}  // namespace
}  // namespace varnok
