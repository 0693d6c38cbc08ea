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
#include "match/live/formation_data.h"
#include "match/live/history_ring.h"
#include "match/live/match_ball.h"
#include "match/live/match_ball_state.h"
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

struct MatchEvent {
    std::int32_t code = 0;
    std::int32_t minute = 0;
    ObjectRef subject;
    ObjectRef object;
};

struct MatchAnnouncement {
    ObjectRef subject;
    ObjectRef object;
    BaseString text;
    std::uint8_t isNew = 0;
};

// Where the engine takes the situation of an open-play step from. The live
// match asks the hook when one is installed; without one the situation
// stays as it is.
using SituationDecision = void (*)(class LiveMatch& match);

class LiveMatch {
public:
    static constexpr float kTicksPerMinute = 1500.0f;
    static constexpr float kHalfTime = 67500.0f;
    static constexpr float kFullTime = 135000.0f;
    static constexpr float kExtraHalfTime = 157500.0f;
    static constexpr float kExtraFullTime = 180000.0f;
    static constexpr std::int32_t kSituations = 76;
    static constexpr std::int32_t kEvents = 100;

    // Screen modes.
    static constexpr std::int32_t kScreenNotStarted = 1;
    static constexpr std::int32_t kScreenHalfTime = 2;
    static constexpr std::int32_t kScreenExtraTime = 4;
    static constexpr std::int32_t kScreenExtraHalfTime = 5;
    static constexpr std::int32_t kScreenPlaying = 8;
    static constexpr std::int32_t kScreenPauseWanted = 9;
    static constexpr std::int32_t kScreenPaused = 10;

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
    std::int32_t GetMinute() const;
    std::int32_t EventMinute() const;
    // The displayed match time into the target (form 1 minutes, 2 m:ss,
    // 3 m:ss.hh; other forms as 1), cut to its capacity.
    void FormatClock(const TextTarget& target, std::int32_t form) const;
    void RefreshTexts();
    void RecordAttendance();
    bool IsRunning() const;
    void SetClockText(TextTarget target) { clockText_ = target; }
    void SetAttendanceText(TextTarget target) { attendanceText_ = target; }

    // Sides and players.
    MatchSide& Home() { return home_; }
    MatchSide& Away() { return away_; }
    const MatchSide& Home() const { return home_; }
    const MatchSide& Away() const { return away_; }
    MatchSide* GetUserSide();
    MatchSide* GetUserOpponentSide();
    MatchSide* SideOfClub(ObjectRef club);
    MatchPlayer* FindMatchPlayer(ObjectRef player);

    // Tactics.
    void SaveUserTactic();
    void RestoreUserTactic();

    // The announcement of an inbox message's subject text, posted nowhere.
    void Announce(ObjectRef subject, ObjectRef object, std::int32_t messageId);
    const MatchAnnouncement& Announcement() const { return announcement_; }
    MatchAnnouncement& Announcement() { return announcement_; }

    // The result written back into the fixture and the world
    // (result_write_back.cpp): 1 after writing a finished match back; 0,
    // with nothing changed, before match phase 13, without a fixture, or
    // when this match was written back already (until Reset).
    std::int32_t EndMatch();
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
    bool IsShootoutDecided() const;
    bool IsKickOffSequence() const;
    bool IsGoalKickSequence() const;
    bool IsThrowInSequence() const;
    bool IsCornerSequence() const;
    bool IsFreeKickPreparation() const;
    bool IsPenaltySequence() const;
    bool IsShootoutSequence() const;
    void SetDecisionHook(SituationDecision hook) { decide_ = hook; }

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
    float HighlightEnd() const { return highlightEnd_; }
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
    // Appends an event (code, the event minute, the two references); false
    // when all 100 entries are used.
    bool RecordEvent(std::int32_t code, ObjectRef subject, ObjectRef object);
    std::uint16_t UserTacticNumber() const { return userTacticNumber_; }
    const Tactic& UserTacticCopy() const { return userTactic_; }

private:
    const PhaseRecord& View() const { return HistoryView(history_, live_); }
    // The end of the displayed step through the history view.
    float DisplayedStepEnd() const;
    void ChangeEnds();
    void ForceSituation(std::int32_t situation);
    void HighlightLookAhead(float& frameStep);
    void StepShootout();
    void ClearEvents();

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
    std::int32_t displayMode_ = 4;
    std::uint16_t status_ = kStatisticsChanged;
    PhaseRing history_;
    PhaseRecord live_;
    float highlightEnd_ = 0.0f;
    TextTarget clockText_;
    TextTarget attendanceText_;
    std::array<MatchEvent, kEvents> events_{};
    std::int32_t eventCount_ = 0;
    MatchAnnouncement announcement_;
    std::uint16_t userTacticNumber_ = 0;
    std::uint8_t userTacticByte_ = 0;
    Tactic userTactic_;
    FormationData formations_;
    SituationDecision decide_ = nullptr;
    bool writtenBack_ = false;
};

// The live match that exists (the world's); null when none does.
LiveMatch* CurrentLiveMatch();

}  // namespace varnok
