// The engine of the watched match: the per-frame update, the engine step,
// the match phases and the delay line's prefill.

#include <algorithm>

#include "base/random.h"
#include "competitions/fixture.h"
#include "match/live/live_match.h"
#include "match/live/shoot_out_handlers.h"

namespace varnok {

namespace {

bool IsOneOf(std::int32_t value, std::initializer_list<std::int32_t> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

}  // namespace

float LiveMatch::DisplayedStepEnd() const {
    const PhaseRecord& r = View();
    return r.stepStart + r.stepDuration;
}

// Moves the displayed match on by one frame. Most of the work is gated twice: a frame that stays
// inside the displayed step only animates, and a history that is not yet full neither animates,
// books nor pops. When the displayed step runs out, its events are booked, the oldest records are
// popped, one new step is simulated and pushed, and the clock moves to the step now on display.
void LiveMatch::Update(float frameStep) {
    float f = frameStep;
    if (CurrentPlayState() == kEndPhase) {
        status_ = static_cast<std::uint16_t>(status_ | kDisplayEnded);
        PushSnapshot();
        return;
    }
    // A wanted pause waits for a pausable moment and the match plays on until then. Once paused,
    // the test below stops each frame before the clock moves.
    if (screenMode_ == kScreenPauseWanted && IsPausableMoment()) {
        screenMode_ = kScreenPaused;
        return;
    }
    if (screenMode_ == kScreenPaused || f <= 0.0f) return;
    const bool full = history_.count >= history_.capacity;
    // Takes the frame step by reference and may replace it, so it has to run before the clock is
    // advanced.
    if (full) HighlightLookAhead(f);
    step_ = f;
    clock_ += f;
    // Limits a long frame to just past the step's end, so one call never runs more than one engine
    // step. With a step ending at 1000, a clock at 990 and a frame of 60, the clock becomes 1001
    // instead of 1050, and the strict comparison further down still sees the step as over.
    if (DisplayedStepEnd() < clock_) clock_ = DisplayedStepEnd() + 1.0f;
    RefreshTexts();
    if (status_ & kStatisticsChanged) {
        home_.UpdateStatisticsPanel();
        away_.UpdateStatisticsPanel();
        status_ = static_cast<std::uint16_t>(status_ & ~kStatisticsChanged);
    }
    if (full) {
        // The display runs each starter on the pitch along his displayed
        // move, before this frame's engine step (if any) moves the display on.
        for (MatchSide* side : {&home_, &away_}) {
            for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) {
                if (side->Player(i).IsOnPitch()) side->Player(i).AnimateDisplay();
            }
        }
        ball_.UpdateDisplayPosition(true);
    }
    if (!(DisplayedStepEnd() < clock_)) return;
    // While the history fills, nothing is shown yet: every step is booked
    // once, when it is displayed later.
    if (full) ApplyDisplayedEvents();
    SetSimulating(true);
    // Bounce and loft start afresh for each step; UpdateBallFlight sets the bounce count to 1
    // again if a lofted ball crosses the line.
    ball_.SetBounceCount(0);
    ball_.SetLofted(false);
    // Phase, ball and both sides are popped together here and pushed together below. Leaving one
    // out would show players, ball and situation from different steps.
    if (full) {
        history_.Pop();
        ball_.PopHistory();
        home_.PopHistories();
        away_.PopHistories();
    }
    SimulateStep();
    // Comes before the push because it may rewrite the start and length of the step as well as its
    // phase, and the pushed record has to carry the result.
    AdvanceClockPhase();
    history_.Push(live_);
    home_.PushHistories();
    away_.PushHistories();
    ball_.PushLive();
    SetSimulating(false);
    // The engine has been using clock_ for its own time, which runs ahead. It goes back to the
    // display's time here, at the start of the step now shown.
    clock_ = history_.Displayed().stepStart;
    if (full) ApplyDisplayedShotEvents();
}

// Slows the display to a step of 1 before a highlight and gives the caller's step back afterwards.
// Needs a full history, since it reads every slot up to the capacity.
void LiveMatch::HighlightLookAhead(float& f) {
    bool found = false;
    float end = 0.0f;
    // The highest slot holds the oldest step and slot 0 the newest, so the scan goes forward in
    // time. It stops at the first step ending more than 500 after the clock: at clock 1000, a step
    // ending at 1501 is not looked at.
    for (std::int32_t slot = PhaseRing::kFullCapacity - 1; slot >= 0; --slot) {
        const PhaseRecord& r = history_.slots[static_cast<std::size_t>(slot)];
        end = r.stepStart + r.stepDuration;
        if (end - clock_ > 500.0f) break;
        if (IsHighlight(r.situation)) {
            found = true;
            break;
        }
    }
    // Starts the slowdown once. While the flag is set, another highlight in the window does not
    // move highlightEnd_; it can start its own slowdown after the flag has been cleared.
    if (found && !(status_ & kHighlightSlowdown)) {
        // A positive savedStep_ means a step is already being kept. Without this test the slowed
        // step of 1 could replace the speed that has to be restored.
        if (!(savedStep_ > 0.0f)) savedStep_ = f;
        // The slow speed lasts 75 beyond the end of the highlight's step: a step ending at 1400
        // keeps it until the clock reaches 1475.
        highlightEnd_ = end + 75.0f;
        f = 1.0f;
        status_ = static_cast<std::uint16_t>(status_ | kHighlightSlowdown);
    } else if (displayMode_ == kDisplayFullMatch) {
        status_ = static_cast<std::uint16_t>(status_ & ~kHighlightSlowdown);
    } else if (clock_ < highlightEnd_) {
        if (!(savedStep_ > 0.0f)) savedStep_ = f;
        f = 1.0f;
    } else {
        if (savedStep_ > 0.0f) {
            f = savedStep_;
            // A value that is not positive marks the store as empty, so the next slowdown saves a
            // new step.
            savedStep_ = -1.0f;
        }
        status_ = static_cast<std::uint16_t>(status_ & ~kHighlightSlowdown);
    }
}

// Fills the delay line before anything is shown. Each Update pushes one record, without booking or
// popping. The screen must not be paused here: Update would return without pushing and the loop
// would not end.
void LiveMatch::Prefill() {
    SetSimulating(true);
    AdvancePhase();
    while (history_.count < PhaseRing::kFullCapacity) {
        Update(1.0f);
        // Puts the clock at the end of the displayed step, so that the 1.0 of the next Update
        // carries it past that end and triggers an engine step.
        clock_ = DisplayedStepEnd();
    }
    SetSimulating(false);
    clock_ = 0.0f;
}

// Pushes the newest phase record again without simulating, used once the match has reached its end
// phase. Sides and ball are pushed with it so that the histories stay in line.
void LiveMatch::PushSnapshot() {
    live_ = history_.slots[0];
    history_.Push(live_);
    home_.PushHistories();
    away_.PushHistories();
    ball_.PushLive();
}

// Computes one step on the live records. It starts where the previous step ended, settles who
// receives a pass in flight, prepares both sides and the ball, and then lets the phase decide
// whether a situation is forced, chosen, taken from the shoot-out or left as it is.
void LiveMatch::SimulateStep() {
    for (MatchSide* side : {&home_, &away_}) {
        for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) side->Player(i).SetDone(false);
    }
    clock_ = live_.stepStart + live_.stepDuration;
    // The old length has to be added to the clock before it is cleared; the situation played in
    // this step sets the new one.
    live_.stepDuration = 0.0f;
    live_.stepStart = clock_;
    live_.previousSituation = live_.situation;
    BallStateRecord& ball = ball_.Live();
    if (MatchPlayer* target = ball.passTarget) {
        // The target gets the ball only if he was sent to the point where the flight ended.
        // Otherwise the ball is loose and has no holder. The target is dropped either way, so a
        // pass is settled once.
        if (ball.flightEnd.Equals(target->GetDestination())) {
            ball_.SetHolder(target);
        } else {
            ball.holder = nullptr;
        }
        ball.passTarget = nullptr;
    }
    home_.BeginStep();
    away_.BeginStep();
    ball_.BeginSituation();
    home_.UpdatePlayerRecords();
    away_.UpdatePlayerRecords();
    home_.ApplyFatigue();
    away_.ApplyFatigue();
    const std::int32_t phase = live_.phase;
    if (IsKickOffWaitPhase(phase)) {
        // A period starts with the ball on the centre spot: an exit from the
        // last moments of the period before (the breaks skip the ball's
        // flight) must not become a restart after this kick-off.
        ball_.SetOutOfPlay(0);
        ForceSituation(kSituationKickOffLineUp);
    } else if (phase == kPhaseHalfTimeWhistle || phase == kPhaseFullTimeWhistle) {
        ForceSituation(kSituationWalkToTunnel);
    } else if (phase == kPhaseExtraTimeSetUp || phase == kPhaseExtraHalfTimeWhistle) {
        ForceSituation(kSituationExtraTimeBreak);
    } else if (IsDecisionPhase(phase)) {
        DecideSituation();
        RunPlayers();
    } else if (phase == kPhaseShootout) {
        StepShootout();
    } else {
        RunPlayers();
    }
}

bool LiveMatch::IsDecisionPhase(std::int32_t phase) {
    return IsOneOf(
        phase, {kPhaseFirstHalfKickOff, kPhaseFirstHalf, kPhaseFirstHalfAddedTime, kPhaseSecondHalfKickOff,
                kPhaseSecondHalf, kPhaseSecondHalfAddedTime, kPhaseExtraFirstHalf, kPhaseExtraFirstAddedTime,
                kPhaseExtraSecondHalf, kPhaseExtraSecondAddedTime});
}

// Players are run only when the situation changes. A second step in the same forced situation
// returns at once, so nobody is sent on the same walk again.
void LiveMatch::ForceSituation(std::int32_t situation) {
    if (live_.situation == situation) return;
    live_.situation = situation;
    RunPlayers();
}

// Moves the shoot-out on by one situation per step. Line-up and kick set-up must be numbered no
// higher than the approach, because they advance by adding 1; a higher number would fall into the
// last branch and end the match.
void LiveMatch::StepShootout() {
    std::int32_t s = live_.situation;
    if (s == kSituationWalkToTunnel) {
        RunPlayers();
        return;
    }
    if (!IsShootoutSequence(s)) {
        s = kSituationShootoutLineUp;
    } else if (s <= kSituationShootoutApproach) {
        ++s;
    } else if (s == kSituationShootoutKick) {
        if (IsShootoutDecided()) {
            s = kSituationShootoutFinish;
        } else {
            // The taker's latest kick, one of the first five or of sudden
            // death; a turn without a taker scored nothing.
            const MatchPlayer* taker = ball_.Live().taker;
            // Kicks are indexed from 0, so the latest one is the count minus 1: after a third
            // kick, index 2 is read. Only a scored kick gets the return situation; a miss goes
            // straight to the next set-up.
            const bool scored = taker && taker->side &&
                                ShootoutKickScored(*taker->side, ShootoutKicksTaken(*taker->side) - 1);
            s = scored ? kSituationShootoutScoredReturn : kSituationShootoutKickSetup;
        }
    } else if (s == kSituationShootoutScoredReturn) {
        s = kSituationShootoutKickSetup;
    } else {
        // Sets the phase directly instead of through AdvancePhase. AdvanceClockPhase has no way
        // out of this phase, so the match stays over.
        live_.phase = kPhaseMatchOver;
        s = kSituationWalkToTunnel;
    }
    live_.situation = s;
    RunPlayers();
}

// The side to restart follows from the new half flag. Going from 0 to 1 gives restartSide_ 0, and
// RunPlayers then starts with the home side when nobody holds the ball; the next change gives 1,
// the away side.
void LiveMatch::ChangeEnds() {
    halfFlag_ = halfFlag_ == 0 ? 1 : 0;
    endsFlag_ = endsFlag_ == 0 ? 1 : 0;
    restartSide_ = halfFlag_ == 0 ? 1 : 0;
}

// Runs right after SimulateStep and ends the phase when the engine's clock has reached its end.
// Phase and end are read first because AdvancePhase overwrites both.
void LiveMatch::AdvanceClockPhase() {
    const std::int32_t phase = live_.phase;
    const float end = live_.phaseEnd;
    // Sets the clock to the nominal start of a period, dropping the added time that was played.
    // The step length of 50 equals the length AdvancePhase gives the kick-off phases.
    auto restartAt = [this](float at) {
        clock_ = at;
        live_.stepStart = at;
        live_.stepDuration = 50.0f;
        pitch_.SetControlGridTime(0.0f);
    };
    // The break ends: ends change, and both sides take the new period's
    // home cells.
    auto afterBreak = [this](float at) {
        ChangeEnds();
        live_.stepDuration = 0.0f;
        clock_ = at;
        live_.stepStart = at;
        home_.PrepareNewPeriod();
        away_.PrepareNewPeriod();
        // The clock has just gone back by the added time. An old highlight end would still lie
        // ahead of it and could keep the display slow into the new period.
        highlightEnd_ = 0.0f;
    };
    switch (phase) {
        case kPhaseFirstHalfKickOffWait:
        case kPhaseSecondHalfKickOffWait:
        case kPhaseExtraFirstKickOffWait:
        case kPhaseExtraSecondKickOffWait:
            if (clock_ >= end) {
                restartAt(phase == kPhaseFirstHalfKickOffWait    ? 0.0f
                          : phase == kPhaseSecondHalfKickOffWait ? kHalfTime
                          : phase == kPhaseExtraFirstKickOffWait ? kFullTime
                                                                 : kExtraHalfTime);
                AdvancePhase();
            }
            break;
        case kPhaseHalfTimeWhistle:
        case kPhaseExtraHalfTimeWhistle:
            if (clock_ >= end) {
                const bool firstBreak = phase == kPhaseHalfTimeWhistle;
                screenMode_ = firstBreak ? kScreenHalfTime : kScreenExtraHalfTime;
                live_.stepStart = firstBreak ? kHalfTime : kExtraHalfTime;
                live_.stepDuration = 50.0f;
                AdvancePhase();
            }
            break;
        case kPhaseHalfTime:
            // The whistle left a step starting at kHalfTime with length 50, so the next engine
            // step has its clock at kHalfTime plus 50, beyond the end, and the break is over after
            // that one step.
            if (clock_ > end) {
                RecordAttendance();
                afterBreak(kHalfTime);
                screenMode_ = kScreenPlaying;
                AdvancePhase();
            }
            break;
        case kPhaseBreakBeforeExtraTime:
            // There is no clock test, so this break ends in the first step that reaches it.
            afterBreak(kFullTime);
            screenMode_ = kScreenExtraTime;
            AdvancePhase();
            break;
        case kPhaseExtraHalfTime:
            if (clock_ > end) {
                afterBreak(kExtraHalfTime);
                screenMode_ = kScreenPlaying;
                AdvancePhase();
            }
            break;
        case kPhaseShootout:
            // The kicks take as long as they need; only a walk to the tunnel lets this phase end
            // by the clock.
            if (live_.situation == kSituationWalkToTunnel && clock_ >= end) AdvancePhase();
            break;
        case kPhaseMatchOver:
        case kPhaseUnusedBeforeShootout:
            break;
        default:
            // Steps are not cut at a phase's end. The phase changes after the first step whose
            // clock is at or beyond it.
            if (phase >= kPhaseFirstHalfKickOff && phase <= kPhaseExtraSecondAddedTime && clock_ >= end)
                AdvancePhase();
            break;
    }
}

// Chooses the next phase and sets when it ends. Phases follow each other by number, except that
// the score decides after the second half's and extra time's added time, and the shoot-out leads
// to the end of the match.
std::int32_t LiveMatch::AdvancePhase() {
    const std::int32_t phase = live_.phase;
    std::int32_t next = phase;
    if (phase == kPhaseSecondHalfAddedTime || phase == kPhaseExtraSecondAddedTime) {
        const std::int32_t home = home_.CountGoals(-1, -1);
        const std::int32_t away = away_.CountGoals(-1, -1);
        const bool afterExtraTime = phase == kPhaseExtraSecondAddedTime;
        // Extra time is asked about first and only after normal time; penalties are considered
        // when it is not due. Without a fixture the match goes to the full-time whistle.
        if (!afterExtraTime && fixture_ && fixture_->NeedsExtraTime(home, away)) {
            status_ = static_cast<std::uint16_t>(status_ | kExtraTimePlayed);
            next = kPhaseBreakBeforeExtraTime;
        } else if (fixture_ && fixture_->NeedsPenalties(home, away, afterExtraTime)) {
            status_ = static_cast<std::uint16_t>(status_ | kShootoutPlayed);
            next = kPhaseShootout;
        } else {
            next = kPhaseFullTimeWhistle;
        }
    } else if (phase == kPhaseShootout) {
        next = kPhaseMatchOver;
    } else if (phase < kPhaseUnusedAfterShootout) {
        next = phase + 1;
    }
    live_.phase = next;
    // Draws a period's added time once and keeps it, with 0 standing for not drawn yet. Base 1500
    // and range 4500 give 1500 to 5999; base 0 and range 1500 give 0 to 1499.
    auto drawAdded = [this](std::size_t period, std::uint32_t base, std::uint32_t range) {
        if (addedTime_[period] == 0.0f) {
            addedTime_[period] = static_cast<float>(base + NextGlobalRandom() % range);
        }
        return addedTime_[period];
    };
    switch (next) {
        case kPhaseBeforeKickOff:
            live_.phaseEnd = 0.0f;
            break;
        case kPhaseFirstHalfKickOff:
            live_.phaseEnd = 50.0f;
            break;
        case kPhaseFirstHalf:
            live_.phaseEnd = kHalfTime;
            break;
        case kPhaseFirstHalfAddedTime:
            live_.phaseEnd = kHalfTime + drawAdded(0, 1500, 4500);
            break;
        case kPhaseHalfTimeWhistle:
            // The end is the present clock and the step has no length, so the whistle phase is
            // over after the next engine step.
            live_.phaseEnd = clock_;
            live_.stepDuration = 0.0f;
            break;
        case kPhaseHalfTime:
            live_.phaseEnd = kHalfTime;
            break;
        case kPhaseSecondHalfKickOff:
            live_.phaseEnd = kHalfTime + 50.0f;
            break;
        case kPhaseSecondHalf:
            live_.phaseEnd = kFullTime;
            break;
        case kPhaseSecondHalfAddedTime:
            live_.phaseEnd = kFullTime + drawAdded(1, 1500, 4500);
            break;
        case kPhaseBreakBeforeExtraTime:
            live_.stepDuration = 0.0f;
            break;
        case kPhaseExtraFirstKickOff:
            live_.phaseEnd = kFullTime + 50.0f;
            break;
        case kPhaseExtraFirstHalf:
            live_.phaseEnd = kExtraHalfTime;
            break;
        case kPhaseExtraFirstAddedTime:
            live_.phaseEnd = kExtraHalfTime + drawAdded(2, 0, 1500);
            break;
        case kPhaseExtraHalfTime:
            live_.phaseEnd = 0.0f;
            break;
        case kPhaseExtraSecondKickOff:
            live_.phaseEnd = kExtraHalfTime + 50.0f;
            break;
        case kPhaseExtraSecondHalf:
            live_.phaseEnd = kExtraFullTime;
            break;
        case kPhaseExtraSecondAddedTime:
            live_.phaseEnd = kExtraFullTime + drawAdded(3, 0, 1500);
            break;
        case kPhaseShootout:
            live_.phaseEnd = 0.0f;
            live_.stepDuration = 0.0f;
            break;
        case kPhaseFirstHalfKickOffWait:
        case kPhaseSecondHalfKickOffWait:
        case kPhaseFullTimeWhistle:
        case kPhaseExtraTimeSetUp:
        case kPhaseExtraFirstKickOffWait:
        case kPhaseExtraHalfTimeWhistle:
        case kPhaseExtraSecondKickOffWait:
        case kPhaseUnusedBeforeShootout:
            // These phases have no length of their own: the clock already stands at their end when
            // they begin.
            live_.phaseEnd = clock_;
            break;
        default:
            break;
    }
    return CurrentPlayState();
}

// The holder acts first, then his side, then the other one, so the others can react to what he did
// with the ball. Without a holder the side due to restart goes first. EndStep comes last, after
// UpdateBallFlight may have shortened the moves.
void LiveMatch::RunPlayers() {
    ball_.ResetFlightFlags();
    MatchPlayer* holder = ball_.Live().holder;
    if (holder) holder->Update();
    MatchSide* first = holder && holder->side ? holder->side : (restartSide_ == 1 ? &away_ : &home_);
    MatchSide* second = first == &home_ ? &away_ : &home_;
    first->RunPlayers();
    second->RunPlayers();
    // The receiver becomes the holder and the field is cleared, so he is not given the ball again
    // in the next step.
    if (MatchPlayer* receiver = ball_.Live().receiver) {
        ball_.SetHolder(receiver);
        ball_.Live().receiver = nullptr;
    }
    UpdateBallFlight();
    first->EndStep();
    second->EndStep();
}

// Cuts the ball's flight where it leaves the pitch and shortens the whole step to match. The
// phases listed first skip this and keep the out-of-play code they had.
void LiveMatch::UpdateBallFlight() {
    if (IsOneOf(live_.phase, {kPhaseFirstHalfKickOffWait, kPhaseHalfTimeWhistle, kPhaseHalfTime,
                              kPhaseSecondHalfKickOffWait, kPhaseFullTimeWhistle, kPhaseShootout}))
        return;
    BallStateRecord& ball = ball_.Live();
    MatchVector crossing;
    const std::int32_t code = pitch_.ClassifyBallPath(ball.flightStart, ball.flightEnd, &crossing);
    // The flight is cut only when the ball was not already out; the code is stored at the end in
    // either case.
    if (ball_.OutOfPlay() == 0 && code != 0) {
        float a = ball.flightEnd.Subtract(ball.flightStart).GroundLength();
        if (a == 0.0f) a = 1.0f;
        // Share of the flight played before the line. A flight of 40 that crosses after 10 gives
        // 0.25, so a duration of 80 becomes 20 and the players cover a quarter of their moves. A
        // flight without ground length divides by 1 instead of 0.
        const float r = crossing.Subtract(ball.flightStart).GroundLength() / a;
        ball.flightDuration = std::max(1.0f, ball.flightDuration * r);
        live_.stepDuration = ball.flightDuration;
        ball.flightEnd = crossing;
        if (ball.Lofted()) {
            ball.arcPace = r;
            ball_.SetBounceCount(1);
        }
        home_.ScaleMoves(r);
        away_.ScaleMoves(r);
    }
    ball_.SetOutOfPlay(code);
}

bool LiveMatch::IsShootoutDecided() const {
    const std::int32_t t = ShootoutFirstKicks(home_);
    const std::int32_t g = ShootoutFirstGoals(home_);
    const std::int32_t u = ShootoutFirstKicks(away_);
    const std::int32_t h = ShootoutFirstGoals(away_);
    if (t > 4) return u > 4 && (g != h || IsSuddenDeathDecided(home_, away_));
    if (u > 4) return false;
    // The trailing side cannot catch up once the gap exceeds its remaining kicks: home 0 goals
    // after 3 kicks against 3 away goals gives 3 > 2, and it is over. A gap equal to the remaining
    // kicks plays on.
    if (g < h) return h - g > 5 - t;
    if (g > h) return g - h > 5 - u;
    return false;
}

}  // namespace varnok
