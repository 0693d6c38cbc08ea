// Whole unscripted watched matches in the code-built world: the real
// situation decision and handler table from kick-off to the end, frame by
// frame, with pinned seeds.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include "base/random.h"
#include "competitions/fixture.h"
#include "tests/match/live_match_world.h"

namespace varnok {
namespace {

constexpr std::int32_t kMaxFrames = 400000;

struct Figures {
    std::int32_t frames = -1;
    std::int32_t goals[2] = {0, 0};
    std::int32_t shots[2] = {0, 0};
    std::int32_t passes[2] = {0, 0};
    std::int32_t offsides[2] = {0, 0};
    std::int32_t events = 0;
    // The event list: each entry's player index and word.
    std::vector<std::pair<std::uint16_t, std::uint32_t>> eventList;
    std::uint32_t state = 0;
    std::int32_t lastSituation = 0;
};

Figures PlayUnscripted(std::uint32_t seed, Fixture& (test::LiveMatchWorld::*which)(), float step) {
    test::LiveMatchWorld w;
    LiveMatch& m = w.Match();
    Figures f;
    w.LoadSampleFormations();
    SetGlobalRandomState(seed);
    if (!m.SetupFixture(&((w.*which)()))) return f;
    m.SetDisplayMode(1);
    if (m.KickOff(step) != 1) return f;
    f.frames = w.RunUntilPhase(13, step, kMaxFrames);
    f.lastSituation = m.CurrentSituation();
    const MatchSide* sides[2] = {&m.Home(), &m.Away()};
    for (std::int32_t s = 0; s < 2; ++s) {
        f.goals[s] = sides[s]->CountGoals(-1, -1);
        f.shots[s] = sides[s]->CountShots();
        f.offsides[s] = sides[s]->CountReceiverMarks();
        for (std::int32_t i = 0; i < MatchSide::kPlayers; ++i)
            f.passes[s] +=
                static_cast<std::int32_t>(MatchPlayer::PassesPlayed::Get(sides[s]->Player(i).countersA));
    }
    f.events = m.EventCount();
    for (std::int32_t i = 0; i < m.EventCount(); ++i)
        f.eventList.emplace_back(m.Event(i).player, m.Event(i).word);
    f.state = GlobalRandomState();
    return f;
}

// A whole match needs about 9,500 frames of 16 ticks; the bound is well
// above that and far below a stalled match's count.
TEST(OpenPlayMatch, AnUnscriptedLeagueMatchRunsFromKickOffToTheEnd) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        const Figures f = PlayUnscripted(seed, &test::LiveMatchWorld::LeagueFixture, 16.0f);
        EXPECT_GT(f.frames, 0) << seed;
        EXPECT_LT(f.frames, 20000) << seed;
        EXPECT_EQ(f.lastSituation, 4) << seed;  // the walk off at full time
        EXPECT_GT(f.passes[0] + f.passes[1], 0) << seed;
    }
}

TEST(OpenPlayMatch, TheSameSeedAndFrameStepPlayTheSameMatchAndAnotherSeedAnother) {
    const Figures a = PlayUnscripted(7u, &test::LiveMatchWorld::LeagueFixture, 16.0f);
    const Figures b = PlayUnscripted(7u, &test::LiveMatchWorld::LeagueFixture, 16.0f);
    const Figures c = PlayUnscripted(8u, &test::LiveMatchWorld::LeagueFixture, 16.0f);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.state, b.state);
    EXPECT_EQ(a.events, b.events);
    EXPECT_EQ(a.eventList, b.eventList);
    EXPECT_EQ(a.passes[0], b.passes[0]);
    EXPECT_EQ(a.passes[1], b.passes[1]);
    // Another seed plays another match (the states alone would differ
    // with no draw at all).
    EXPECT_NE(a.eventList, c.eventList);
}

// A few whole matches between them show every kind of incident the match
// page lists: goals, bookings, corners, saved shots and shots off target in
// the event list, with the minute of each in order; offsides in the sides'
// counters (the list keeps no offside).
TEST(OpenPlayMatch, WholeMatchesListGoalsCardsCornersAndShotsAndCountOffsides) {
    std::set<std::int32_t> codes;
    std::int32_t offsides = 0;
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        const Figures f = PlayUnscripted(seed, &test::LiveMatchWorld::LeagueFixture, 16.0f);
        ASSERT_EQ(f.lastSituation, 4) << seed;
        std::int32_t minute = 0;
        for (const auto& [player, word] : f.eventList) {
            const std::int32_t code = static_cast<std::int32_t>(MatchEvent::CodeField::Get(word));
            const std::int32_t at = static_cast<std::int32_t>(MatchEvent::MinuteField::Get(word));
            EXPECT_TRUE(LiveMatch::IsRecordedEvent(code)) << code;
            EXPECT_GE(at, minute) << seed;
            minute = at;
            codes.insert(code);
        }
        offsides += f.offsides[0] + f.offsides[1];
    }
    for (std::int32_t code : {3, 18, 55, 56, 57, 64}) EXPECT_EQ(codes.count(code), 1u) << code;
    EXPECT_GT(offsides, 0);
}

// The figures of twenty seeded matches, printed for the record (goals,
// shots, passes played and offsides per side).
TEST(OpenPlayMatch, TwentySeededMatchesAllEnd) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        const Figures f = PlayUnscripted(seed * 7919u, &test::LiveMatchWorld::LeagueFixture, 16.0f);
        std::printf("seed %u frames %d goals %d-%d shots %d-%d passes %d-%d offsides %d-%d events %d\n",
                    seed * 7919u, f.frames, f.goals[0], f.goals[1], f.shots[0], f.shots[1], f.passes[0],
                    f.passes[1], f.offsides[0], f.offsides[1], f.events);
        EXPECT_GT(f.frames, 0) << seed;
    }
}

}  // namespace
}  // namespace varnok
