// The display motion of a player: the screen shows the engine's straight
// move of a step as a run that speeds up, cruises and slows down so that
// the player stands on the move's end when his run time is over; once
// arrived he shuffles around his spot instead of freezing. The player's
// panel on the match screen is refreshed with it.

#include <algorithm>
#include <cmath>

#include "base/random.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "people/player.h"
#include "people/player_ratings.h"

namespace varnok {

namespace {

// The whole ticks of the clock for the seed; a clock outside the int range
// (never reached by a match) counts as 0.
std::uint32_t WholeTicks(float clock) {
    if (!(clock > -2.0e9f && clock < 2.0e9f)) return 0;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(clock));
}

// v / s, or zero when s is 0: a run phase of no length has no speed change.
MatchVector DivideOrZero(const MatchVector& v, float s) {
    return s != 0.0f ? v.Divide(s) : MatchVector();
}

// The motion values of a new segment, set up on the first frame of the
// displayed step.
void BeginSegment(MatchPlayer& p, const DisplayFrame& f) {
    p.newSegment = 1;
    const MatchVector v = f.to.Subtract(f.from);
    const float dist = v.GroundLength();
    // The player's own generator: the same player on the same frame always
    // shuffles the same way, and the world's generator is not touched.
    const std::uint32_t identity = (static_cast<std::uint32_t>(p.player.type) << 24) + p.player.index;
    MinStdRandom random(identity + WholeTicks(f.clock));

    // Without a run speed the run takes the whole step.
    const float runTime = f.speed > 0.0f ? dist / f.speed : f.stepDuration;
    const float d = std::min(f.stepDuration, runTime);
    const float a = std::trunc(d * 0.25f + 0.5f);
    const float b = std::trunc(d * 0.75f + 0.5f);
    const float h = d - ((d - b) + a) / 2.0f;
    const MatchVector cruise = DivideOrZero(v, h);
    const MatchVector start = cruise.Scaled(0.9f);
    const MatchVector end = cruise.Scaled(0.9f);
    p.segmentTime = runTime;
    p.accelerationEnd = a;
    p.decelerationStart = b;
    p.cruiseVelocity = cruise;
    p.startVelocity = start;
    p.endVelocity = end;
    p.acceleration = DivideOrZero(cruise.Subtract(start), a);
    p.deceleration = DivideOrZero(cruise.Subtract(end), d - b);

    MatchVector heading = v.Scaled(dist > 0.0f ? 250.0f / dist : 1.0f);
    heading.Normalize();
    if (heading.x == 0.0f) heading.x = static_cast<float>(random.Next() % 5u) / 10.0f + 0.1f;
    if (heading.z == 0.0f) heading.z = static_cast<float>(random.Next() % 5u) / 10.0f + 0.1f;
    heading.x *= 10.0f;
    heading.z *= 7.0f;
    p.heading = heading;
}

// The arrived player: on a frame of exactly one tick he shuffles around the
// end of his move (the goalkeeper and a free-kick taker keep still), and the
// next step's move starts where he stands; on any other frame he stands on
// the end.
void Shuffle(MatchPlayer& p, const DisplayFrame& f) {
    if (f.frameStep != 1.0f) {
        p.displayPosition = f.to;
        return;
    }
    if (f.standStill) {
        p.heading = MatchVector();
    } else if (p.newSegment != 0) {
        p.newSegment = 0;
    } else {
        MatchVector back = f.to.Subtract(p.displayPosition);
        back.Normalize();
        p.heading.AddInPlace(back);
    }
    const float m = p.heading.Length();
    if (m > f.speed) p.heading.ScaleInPlace(f.speed > 0.0f ? f.speed / m : 0.0f);
    p.displayPosition.AddInPlace(p.heading);
    if (p.track.count >= 2)
        p.track.slots[static_cast<std::size_t>(p.track.count - 2)].position = p.displayPosition;
}

}  // namespace

void MatchPlayer::AnimateDisplay() {
    LiveMatch* m = CurrentLiveMatch();
    if (!m) return;
    DisplayFrame f;
    f.stepStart = m->CurrentStepStart();
    f.stepDuration = m->CurrentStepDuration();
    f.clock = m->Clock();
    f.frameStep = m->Step();
    f.from = GetPosition();
    f.to = GetDestination();
    f.speed = RunSpeed();
    f.standStill = IsGoalkeeper() || (HasBall() && m->IsFreeKickPreparation(m->CurrentSituation()));
    AnimateDisplay(f);
    FillInfoPanel();
}

void MatchPlayer::AnimateDisplay(const DisplayFrame& f) {
    if (f.frameStep > 0.0f) previousDisplayPosition = displayPosition;
    // The first frame into the step sets the segment up: the frame whose
    // clock moved past the step's start. A frame of more than one tick (any
    // match speed but the slowest) jumps over the step's first tick; keeping
    // the previous segment's values then ran this step's move with another
    // move's speeds, and a kick-off walk from the touch line was shown as
    // players standing on their spots for the whole walk.
    if (f.clock > f.stepStart && f.clock - f.frameStep <= f.stepStart) BeginSegment(*this, f);

    const float d = std::min(f.stepDuration, segmentTime);
    const float t = f.clock - f.stepStart;
    const float a = accelerationEnd;
    const float b = decelerationStart;
    if (t <= 0.0f) {
        displayPosition = f.from;
    } else if (t < a) {
        displayPosition = f.from.Add(startVelocity.Scaled(t / 2.0f)).Add(acceleration.Scaled(t * t / 2.0f));
    } else if (t <= b) {
        displayPosition = f.from.Add(cruiseVelocity.Scaled(a / 2.0f)).Add(cruiseVelocity.Scaled(t - a));
    } else if (const float r = d - t; r > 0.0f) {
        displayPosition = f.to.Subtract(endVelocity.Scaled(r / 2.0f).Add(deceleration.Scaled(r * r / 2.0f)));
    } else {
        Shuffle(*this, f);
    }
}

void MatchPlayer::FillInfoPanel() {
    if (!infoPanel) return;
    const Player* p = GetWorldPlayer();
    if (!p) return;
    const PitchCell cell = GetDisplayCell();
    infoPanel->column = cell.column;
    infoPanel->row = cell.row;
    infoPanel->fine = cell.fine;
    for (const TextTarget& text : infoTexts) {
        if (!text.IsSet()) return;
    }
    p->GetShortName(infoTexts[0].data, infoTexts[0].capacity);
    infoTexts[1].Write("%d", GetAttribute5Raw(*p));
    infoTexts[2].Write("%d", (CurrentRating() + 5) / 10);
    infoTexts[3].Write("%u", TacklesWon::Get(countersB));
    infoTexts[4].Write("%u", FoulsCommitted::Get(countersA));
    infoTexts[5].Write("%u", PassesPlayed::Get(countersA));
    infoTexts[6].Write("%u", Shots::Get(countersB));
    infoTexts[7].Write("%d", CountGoals());
}

}  // namespace varnok
