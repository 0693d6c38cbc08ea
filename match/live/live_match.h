#pragma once
// The one fixture the user watches, played by the real-time engine: two
// sides, the pitch, the ball, a match clock of 25 ticks a second, the match
// phases from kick-off to the end, and the delay line that lets the screen
// show the match 25 steps behind the engine. The world owns it; the match
// routines reach it through CurrentLiveMatch().

#include <array>
#include <cstdint>

#include "base/base_string.h"
#include "base/object_ref.h"
#include "base/packed_field.h"
#include "match/live/formation_data.h"
#include "match/live/history_ring.h"
#include "match/live/latest_scores.h"
#include "match/live/match_ball.h"
#include "match/live/match_ball_state.h"
#include "match/live/match_codes.h"
#include "match/live/match_side.h"
#include "match/live/text_target.h"
#include "people/tactic.h"

namespace varnok {

class Fixture;
class MatchPlayer;

// A situation handler: -1 nobody or no match to act on, 0 done, 1 done and
// the player then takes his formation position.
using SituationHandler = std::int32_t (*)(MatchPlayer* player);

struct PhaseRecord {
    std::int32_t phase = 0;
    std::int32_t situation = 0;
    std::int32_t previousSituation = 0;
    float stepStart = 0.0f;
    float stepDuration = 0.0f;
    float phaseEnd = 0.0f;
};

using PhaseRing = HistoryRing<PhaseRecord>;

// One entry of the match's event list: the player concerned (his index, 0
// for none), a value the recorder gives, and a word with the minute, the
// event code and whether the player is of the away side's club.
struct MatchEvent {
    using MinuteField = PackedField<0, 7>;
    using CodeField = PackedField<7, 7>;
    using AwayField = PackedField<14, 1>;

    std::uint16_t player = 0;
    std::uint16_t extra = 0;
    std::uint32_t word = 0;

    std::int32_t Minute() const { return static_cast<std::int32_t>(MinuteField::Get(word)); }
    std::int32_t Code() const { return static_cast<std::int32_t>(CodeField::Get(word)); }
    bool IsAway() const { return AwayField::Get(word) != 0; }
};

struct MatchAnnouncement {
    ObjectRef subject;
    ObjectRef object;
    BaseString text;
    std::uint8_t isNew = 0;
};

class LiveMatch {
public:
    static constexpr float kTicksPerMinute = 1500.0f;
    static constexpr float kHalfTime = 67500.0f;
    static constexpr float kFullTime = 135000.0f;
    static constexpr float kExtraHalfTime = 157500.0f;
    static constexpr float kExtraFullTime = 180000.0f;
    static constexpr std::int32_t kSituations = 76;
    static constexpr std::int32_t kEvents = 100;

    // Screen modes: what the match page shows.
    enum Screen : std::int32_t {
        kScreenNotStarted = 1,
        kScreenHalfTime = 2,
        kScreenExtraTime = 4,
        kScreenExtraHalfTime = 5,
        kScreenPlaying = 8,
        kScreenPauseWanted = 9,
        kScreenPaused = 10,
    };

    // Display modes: how much of the match is shown at normal speed (the
    // rest runs at the chosen speed).
    enum Display : std::int32_t {
        // No highlight.
        kDisplayStatsOnly = 1,
        // Stoppages, penalties and some shots.
        kDisplayKeyEvents = 2,
        // Also direct free kicks, bookings and most shots.
        kDisplayExtended = 3,
        // Everything.
        kDisplayFullMatch = 4,
    };

    // Status bits.
    static constexpr std::uint16_t kStatisticsChanged = 1u << 0;
    static constexpr std::uint16_t kExtraTimePlayed = 1u << 1;
    static constexpr std::uint16_t kShootoutPlayed = 1u << 2;
    static constexpr std::uint16_t kDisplayEnded = 1u << 6;
    static constexpr std::uint16_t kLineUpChanged = 1u << 7;
    static constexpr std::uint16_t kHighlightSlowdown = 1u << 8;

    LiveMatch();
    ~LiveMatch();
    LiveMatch(const LiveMatch&) = delete;
    LiveMatch& operator=(const LiveMatch&) = delete;

    void Reset();
    void ResetEngine();

    // Setting up and starting.
    static bool CanWatch(const Fixture* fixture);
    bool SetupFixture(Fixture* fixture);
    // 1, or the first side's line-up answer that is not 1 (home first).
    std::int32_t KickOff(float step);
    // The step every kick-off of a watched match is given.
    static constexpr float kKickOffStep = 256.0f;

    // Per frame.
    void Update(float frameStep);
    void AddPause(float ticks);

    // Pause and modes.
    void SetMode(std::int32_t mode);
    void Resume();
    bool IsPausableMoment() const;
    void SetDisplayMode(std::int32_t mode);
    bool IsHighlight(std::int32_t situation) const;

    // Clock and texts.
    // The clock's whole minutes (0 at the kick-off), at most 120.
    std::int32_t GetMinute() const;
    // The minute a match event is stamped with, and its goal or booking
    // entry: the minute under way (1 in the first), held at 45, 90, 105 or
    // 120 through the added time of its half.
    std::int32_t EventMinute() const;
    // The displayed match time into the target (form 1 minutes, 2 m:ss,
    // 3 m:ss.hh; other forms as 1), cut to its capacity.
    void FormatClock(const TextTarget& target, std::int32_t form) const;
    void RefreshTexts();
    void RecordAttendance();
    bool IsRunning() const;
    void SetClockText(TextTarget target) { clockText_ = target; }
    void SetAttendanceText(TextTarget target) { attendanceText_ = target; }
    // Score line `row` (0..10; others are ignored): refreshed with that row
    // of the day's other results on every 31st text refresh.
    static constexpr std::int32_t kScoreLines = 11;
    void SetScoreLineTexts(std::int32_t row, const ScoreLineTexts& texts) {
        if (row >= 0 && row < kScoreLines) scoreLines_[static_cast<std::size_t>(row)] = texts;
    }

    // Sides and players.
    MatchSide& Home() { return home_; }
    MatchSide& Away() { return away_; }
    const MatchSide& Home() const { return home_; }
    const MatchSide& Away() const { return away_; }
    MatchSide* GetUserSide();
    MatchSide* GetUserOpponentSide();
    MatchSide* SideOfClub(ObjectRef club);
    MatchPlayer* FindMatchPlayer(ObjectRef player);

    // Tactics. SaveUserTactic keeps a copy of the user's chosen tactic at
    // kick-off; RestoreUserTactic puts that copy back (a match left
    // unfinished); StoreUserTactic keeps what the user made of his tactic
    // during the match (his tactic set holds it, the tactics page writes
    // there) and forgets the copy.
    void SaveUserTactic();
    void RestoreUserTactic();
    void StoreUserTactic();

    // The announcement of an inbox message's subject text, posted nowhere.
    void Announce(ObjectRef subject, ObjectRef object, std::int32_t messageId);
    const MatchAnnouncement& Announcement() const { return announcement_; }
    MatchAnnouncement& Announcement() { return announcement_; }

    // The result written back into the fixture and the world
    // (result_write_back.cpp): 1 after writing a finished match back; 0,
    // with nothing changed, before the match is over, without a fixture, or
    // when this match was written back already (until Reset).
    std::int32_t EndMatch();
    // Leaves a finished match as the match page does: EndMatch; when it
    // wrote the match back and the fixture is no friendly, the managers
    // learn it was played and the result goes into the table; then the
    // tactic the user played at full time is kept and the match reset.
    // EndMatch's answer.
    std::int32_t LeaveFinishedMatch();
    bool IsWrittenBack() const { return writtenBack_; }
    void CreditCleanSheetClauses();
    void CreditGoals();
    void RatePlayers();
    void CreditDiscipline();

    // The engine (match_loop.cpp).
    void SimulateStep();
    void AdvanceClockPhase();
    std::int32_t AdvancePhase();
    void RunPlayers();
    void UpdateBallFlight();
    void InstallSituationHandlers();
    SituationHandler CurrentHandler() const;
    SituationHandler HandlerAt(std::int32_t situation) const;
    const char* HandlerName(std::int32_t situation) const;
    std::int32_t CurrentPlayState() const { return View().phase; }
    std::int32_t CurrentSituation() const { return View().situation; }
    float CurrentStepDuration() const { return View().stepDuration; }
    float CurrentStepStart() const { return View().stepStart; }
    bool IsShootoutDecided() const;
    // The categories of a situation that other rules test (of the displayed
    // one, CurrentSituation, or of the live step's): kick-off, goal kick,
    // throw-in, corner, a free kick being set up, penalty and shoot-out.
    static constexpr bool IsKickOffSequence(std::int32_t s) {
        return IsSituationIn(s, kSituationKickOffLineUp, kSituationKickOffPass);
    }
    static constexpr bool IsGoalKickSequence(std::int32_t s) {
        return IsSituationIn(s, kSituationGoalKickSetUp, kSituationGoalKickLongBall);
    }
    static constexpr bool IsThrowInSequence(std::int32_t s) {
        return IsSituationIn(s, kSituationThrowInSetUp, kSituationThrowInThrow);
    }
    static constexpr bool IsCornerSequence(std::int32_t s) {
        return IsSituationIn(s, kSituationCornerSetUp, kSituationCornerDelivery);
    }
    static constexpr bool IsFreeKickPreparation(std::int32_t s) {
        return s == kSituationDirectFreeKickSetUp || s == kSituationDirectFreeKickHoldPause ||
               s == kSituationCentralFreeKickSetUp || s == kSituationCentralFreeKickHoldPause ||
               s == kSituationOwnHalfFreeKickSetUp || s == kSituationOwnHalfFreeKickHoldPause ||
               s == kSituationWideFreeKickSetUp || s == kSituationWideFreeKickHoldPause;
    }
    static constexpr bool IsPenaltySequence(std::int32_t s) {
        return IsSituationIn(s, kSituationPenaltySetUp, kSituationPenaltyKick);
    }
    static constexpr bool IsShootoutSequence(std::int32_t s) {
        return IsSituationIn(s, kSituationShootoutLineUp, kSituationShootoutFinish);
    }
    // Puts a handler in the table for one situation (1..75); nothing for
    // another index.
    void InstallHandler(std::int32_t situation, SituationHandler handler);

    // The situation decision of an open-play step (situation_decision.cpp):
    // the live situation for the coming step, and in some cases ball-state
    // fields, the restart side and the marks of players who act no more.
    void DecideSituation();
    // Whether the ball holder shoots.
    bool DecideShot();
    // After a foul: the restart situation, and the ball on the penalty spot
    // for a penalty.
    void DecideFoulRestart();
    // The holder's action by his side's style, given the distance to his
    // nearest opponent.
    void ChooseActionStyle1(float nearestDistance);
    void ChooseActionStyle2(float nearestDistance);
    void ChooseActionStyle3(float nearestDistance);

    // The events of the displayed step (match_events.cpp): counters, goals,
    // bookings, injuries and the event list are booked when the screen
    // shows a step, not when the engine computes it.
    void ApplyDisplayedEvents();
    void ApplyDisplayedShotEvents();
    static bool IsRecordedEvent(std::int32_t code);
    // The phases of play whose steps begin with the situation decision.
    static bool IsDecisionPhase(std::int32_t phase);
    // The phase of a finished match.
    static constexpr std::int32_t kEndPhase = kPhaseMatchOver;

    // The delay line.
    void Prefill();
    void PushSnapshot();

    // State for the handlers, the screen and the tests.
    Fixture* GetFixture() const { return fixture_; }
    MatchBall& Pitch() { return pitch_; }
    MatchBallState& Ball() { return ball_; }
    const MatchBall& Pitch() const { return pitch_; }
    const MatchBallState& Ball() const { return ball_; }
    FormationData& Formations() { return formations_; }
    const FormationData& Formations() const { return formations_; }
    PhaseRecord& Live() { return live_; }
    const PhaseRecord& Live() const { return live_; }
    const PhaseRing& History() const { return history_; }
    float Clock() const { return clock_; }
    void SetClock(float c) { clock_ = c; }
    float Step() const { return step_; }
    float SavedStep() const { return savedStep_; }
    float AddedTime(std::int32_t period) const { return addedTime_[static_cast<std::size_t>(period)]; }
    std::int32_t ScreenMode() const { return screenMode_; }
    std::int32_t SavedScreenMode() const { return savedScreenMode_; }
    std::int32_t DisplayMode() const { return displayMode_; }
    std::uint16_t Status() const { return status_; }
    void SetStatusBits(std::uint16_t bits) { status_ = static_cast<std::uint16_t>(status_ | bits); }
    std::int32_t HalfFlag() const { return halfFlag_; }
    std::int32_t EndsFlag() const { return endsFlag_; }
    std::int32_t RestartSide() const { return restartSide_; }
    void SetRestartSide(std::int32_t side) { restartSide_ = side; }
    std::int32_t EventCount() const { return eventCount_; }
    const MatchEvent& Event(std::int32_t i) const { return events_[static_cast<std::size_t>(i)]; }
    // The event list's entry `i`, or null outside 0..99.
    const MatchEvent* GetEvent(std::int32_t i) const {
        return i >= 0 && i < kEvents ? &events_[static_cast<std::size_t>(i)] : nullptr;
    }
    // Bit 0 of the flag word to bit 0 of `on`, the other bits kept.
    void SetRunFlag(std::int32_t on) {
        status_ = static_cast<std::uint16_t>((status_ & ~1u) | (static_cast<std::uint32_t>(on) & 1u));
    }
    // Appends an event of a code the list keeps, for the player (his index;
    // the away flag when he is of the away side's club) at the event minute;
    // false for another code or when all 100 entries are used (later events
    // are dropped).
    bool RecordEvent(std::int32_t code, ObjectRef player);
    std::uint16_t UserTacticNumber() const { return userTacticNumber_; }

private:
    const PhaseRecord& View() const { return HistoryView(history_, live_); }
    // The end of the displayed step through the history view.
    float DisplayedStepEnd() const;
    void ChangeEnds();
    void ForceSituation(std::int32_t situation);
    void HighlightLookAhead(float& frameStep);
    void StepShootout();
    void ClearEvents();
    void DecideLooseBall();
    void DecideHolderAction();
    // The card roll after a foul (true when the restart follows) and the
    // injury roll after a card (true when an injury was decided).
    bool DecideCardAfterFoul();
    bool DecideInjuryAfterCard();
    // The cross and no-one-near tests every style begins with; true when
    // they chose. k is the draw the table reads.
    bool ChooseActionOpening(float nearestDistance, std::uint32_t* k);
    void ChooseAction(std::int32_t style, float nearestDistance);
    void ApplyInjury(MatchPlayer* injured, MatchPlayer* fouler);

    Fixture* fixture_ = nullptr;
    MatchSide home_;
    MatchSide away_;
    MatchBall pitch_;
    MatchBallState ball_;
    std::int32_t screenMode_ = kScreenNotStarted;
    std::int32_t savedScreenMode_ = kScreenNotStarted;
    std::int32_t halfFlag_ = 0;
    std::int32_t endsFlag_ = 0;
    std::int32_t restartSide_ = 1;
    float clock_ = 0.0f;
    std::array<float, 4> addedTime_{};
    float step_ = 256.0f;
    float savedStep_ = -1.0f;
    std::array<SituationHandler, kSituations> handlers_{};
    std::int32_t displayMode_ = kDisplayFullMatch;
    std::uint16_t status_ = kStatisticsChanged;
    PhaseRing history_;
    PhaseRecord live_;
    float highlightEnd_ = 0.0f;
    TextTarget clockText_;
    TextTarget attendanceText_;
    std::array<ScoreLineTexts, kScoreLines> scoreLines_{};
    std::uint8_t refreshCount_ = 0;
    std::array<MatchEvent, kEvents> events_{};
    std::int32_t eventCount_ = 0;
    MatchAnnouncement announcement_;
    std::uint16_t userTacticNumber_ = 0;
    std::uint8_t userTacticByte_ = 0;
    Tactic userTactic_;
    FormationData formations_;
    bool writtenBack_ = false;
};

// The live match that exists (the world's); null when none does.
LiveMatch* CurrentLiveMatch();

}  // namespace varnok
