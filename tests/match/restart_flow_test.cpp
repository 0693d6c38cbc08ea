// Restarts in whole unscripted watched matches: every restart sequence that
// play enters runs through its situations in order, one situation per engine
// step, until the ball is played (or the period ends under it). The matches
// are the harness's league fixture with the sample formation data, the real
// situation decision and handler table, frames of 16 ticks and pinned seeds
// chosen so that every kind of restart occurs at least once.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "base/random.h"
#include "competitions/fixture.h"
#include "match/live/match_codes.h"
#include "tests/match/live_match_world.h"

namespace varnok {
namespace {

constexpr std::int32_t kMaxFrames = 400000;

struct Step {
    std::int32_t phase = 0;
    std::int32_t situation = 0;
    std::int32_t restartSide = 0;
};

bool SameRecord(const PhaseRecord& a, const PhaseRecord& b) {
    return a.phase == b.phase && a.situation == b.situation && a.previousSituation == b.previousSituation &&
           a.stepStart == b.stepStart && a.stepDuration == b.stepDuration && a.phaseEnd == b.phaseEnd;
}

bool SameRing(const PhaseRing& a, const PhaseRing& b) {
    for (std::size_t i = 0; i < a.slots.size(); ++i) {
        if (!SameRecord(a.slots[i], b.slots[i])) return false;
    }
    return true;
}

// Every step of the match in order, read from the match's step history:
// the steps computed while the history fills at kick-off, then each step
// an update pushes. A step of a phase without a decision that keeps the
// situation (the kick-off line-up held while the wait runs out) is merged
// with the step before it.
std::vector<Step> PlaySteps(std::uint32_t seed) {
    test::LiveMatchWorld w;
    LiveMatch& m = w.Match();
    std::vector<Step> steps;
    w.LoadSampleFormations();
    SetGlobalRandomState(seed);
    if (!m.SetupFixture(&w.LeagueFixture())) return steps;
    m.SetDisplayMode(1);
    if (m.KickOff(16.0f) != 1) return steps;
    auto add = [&](const PhaseRecord& r) {
        if (!steps.empty() && steps.back().situation == r.situation &&
            !LiveMatch::IsDecisionPhase(steps.back().phase)) {
            steps.back().phase = r.phase;
            return;
        }
        steps.push_back({r.phase, r.situation, m.RestartSide()});
    };
    const PhaseRing& ring = m.History();
    for (std::int32_t i = ring.count - 1; i >= 0; --i) add(ring.slots[static_cast<std::size_t>(i)]);
    PhaseRing seen = ring;
    for (std::int32_t frame = 0; frame < kMaxFrames && m.CurrentPlayState() != kPhaseMatchOver; ++frame) {
        m.Update(16.0f);
        if (SameRing(ring, seen)) continue;
        add(ring.slots[0]);
        seen = ring;
    }
    return steps;
}

// The restart sequences by their first situation.
struct Sequence {
    const char* name;
    std::vector<std::int32_t> situations;
};

const std::vector<Sequence>& Sequences() {
    static const std::vector<Sequence> kSequences = {
        {"kick-off", {1, 2, 3}},
        {"goal kick", {6, 7, 8, 9, 10}},
        {"throw-in", {11, 12, 13}},
        {"corner", {14, 15, 16, 17, 18}},
        {"direct free kick", {19, 20, 21, 22, 23}},
        {"central free kick", {24, 25, 26, 27, 28}},
        {"own-half free kick", {29, 30, 31, 32, 33}},
        {"wide free kick", {34, 35, 36, 37, 38}},
        {"penalty", {39, 40, 41, 42, 43}},
    };
    return kSequences;
}

const Sequence* SequenceStartingAt(std::int32_t situation) {
    for (const Sequence& s : Sequences()) {
        if (s.situations.front() == situation) return &s;
    }
    return nullptr;
}

std::string Around(const std::vector<Step>& steps, std::size_t at) {
    std::ostringstream out;
    const std::size_t from = at >= 3 ? at - 3 : 0;
    for (std::size_t i = from; i < steps.size() && i < at + 8; ++i) {
        out << (i == at ? "[" : "") << steps[i].situation << (i == at ? "] " : " ");
    }
    return out.str();
}

// What the seeds showed: the complete runs of each sequence, and the kinds
// of entry the test wants to see at least once.
struct Tally {
    std::array<std::int32_t, 9> complete{};
    std::int32_t kickOffsAfterGoals = 0;
    std::int32_t offsideRestarts = 0;
    std::int32_t homePenalties = 0;
    std::int32_t awayPenalties = 0;
};

// Checks every sequence entered in one match; answers false at the first
// sequence that leaves its order.
bool CheckSequences(std::uint32_t seed, const std::vector<Step>& steps, Tally* tally) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::int32_t s = steps[i].situation;
        const Sequence* seq = SequenceStartingAt(s);
        if (!seq || (i > 0 && steps[i - 1].situation == s)) continue;
        const std::size_t length = seq->situations.size();
        std::size_t k = 1;
        for (; k < length && i + k < steps.size(); ++k) {
            const Step& next = steps[i + k];
            // The whistle for the end of a period stops the sequence.
            if (next.situation == kSituationWalkToTunnel || next.situation == kSituationExtraTimeBreak) break;
            const std::int32_t want = seq->situations[k];
            // The penalty kick's step ends in the situation the kick chose:
            // saved, wide or over.
            const bool kicked =
                want == 43 && (next.situation == kSituationShotSaved ||
                               next.situation == kSituationShotWide || next.situation == kSituationShotOver);
            if (next.situation != want && !kicked) {
                ADD_FAILURE() << "seed " << seed << ": " << seq->name << " at step " << i << " went to "
                              << next.situation << " instead of " << want << ": " << Around(steps, i + k);
                return false;
            }
        }
        if (k < length) continue;
        const std::size_t kind = static_cast<std::size_t>(seq - Sequences().data());
        ++tally->complete[kind];
        const std::int32_t before = i > 0 ? steps[i - 1].situation : 0;
        if (s == 1 && before == 61) ++tally->kickOffsAfterGoals;
        if (s == 29 && (before == 23 || before == 28 || before == 33 || before == 38 ||
                        (before >= 45 && before <= 48))) {
            ++tally->offsideRestarts;
        }
        if (s == 39) ++(steps[i].restartSide == 1 ? tally->awayPenalties : tally->homePenalties);
        i += length - 1;
    }
    return true;
}

// Seed 65 has goals, a direct, a central and a wide free kick and two
// penalties for the away side, 81 goals, a wide free kick and a home
// penalty; both have goal kicks, throw-ins, corners, own-half free kicks and
// offsides.
TEST(RestartFlow, EveryRestartSequenceMovesOneSituationPerStepInUnscriptedMatches) {
    Tally tally;
    for (std::uint32_t seed : {65u, 81u}) {
        const std::vector<Step> steps = PlaySteps(seed);
        ASSERT_FALSE(steps.empty()) << seed;
        EXPECT_EQ(steps.back().situation, kSituationWalkToTunnel) << seed;  // the match ran to the walk off
        EXPECT_TRUE(CheckSequences(seed, steps, &tally));
    }
    for (std::size_t kind = 0; kind < Sequences().size(); ++kind) {
        EXPECT_GE(tally.complete[kind], 1) << Sequences()[kind].name;
    }
    EXPECT_GE(tally.kickOffsAfterGoals, 1);
    EXPECT_GE(tally.offsideRestarts, 1);
    EXPECT_GE(tally.homePenalties, 1);
    EXPECT_GE(tally.awayPenalties, 1);
}

// In these seeds the ball goes out of play (a miskick, a clearance) just as a
// half ends: in 35 and 156 over a touch line and in 246 over a goal line as
// the first half ends, in 258 over a goal line at full time. The break must
// not carry that exit over into the next period, whose kick-off runs as
// every other does.
TEST(RestartFlow, ABallOutAsAHalfEndsDoesNotFollowTheNextKickOff) {
    Tally tally;
    for (std::uint32_t seed : {35u, 156u, 246u, 258u}) {
        const std::vector<Step> steps = PlaySteps(seed);
        ASSERT_FALSE(steps.empty()) << seed;
        EXPECT_TRUE(CheckSequences(seed, steps, &tally));
    }
}

}  // namespace
}  // namespace varnok
