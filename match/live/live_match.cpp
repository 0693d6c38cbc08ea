/*
 * Holds the state of the watched match and the controls around its engine: set-up, kick-off,
 * pausing, display modes, clock texts and the user's tactic. SetupFixture comes before KickOff,
 * because it clears the previous match and ties the sides and the ball to this one. Questions
 * about phase and situation go through the history view, while clock_ and live_ are the engine's
 * own, so the two can stand at different steps. The tactic copied at kick-off is later either put
 * back or dropped.
 */
#include "match/live/live_match.h"

#include <algorithm>

#include "competitions/fixture.h"
#include "inbox/inbox_message.h"
#include "inbox/message_definition.h"
#include "inbox/message_manager.h"
#include "inbox/message_parameters.h"
#include "people/club.h"
#include "people/player.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

namespace {
// Does not own the match: the constructor sets it and the destructor clears it.
LiveMatch* g_liveMatch = nullptr;
}  // namespace

LiveMatch* CurrentLiveMatch() {
    return g_liveMatch;
}

LiveMatch::LiveMatch() {
    history_.Clear(1);
    live_ = PhaseRecord{};
    ClearEvents();
    announcement_ = MatchAnnouncement{};
    g_liveMatch = this;
    Reset();
    // Reset leaves the handler table alone, so installing it once serves every match this object
    // plays.
    InstallSituationHandlers();
}

LiveMatch::~LiveMatch() {
    Reset();
    // A match constructed later has taken over the pointer, and must not lose it when this one
    // goes.
    if (g_liveMatch == this) g_liveMatch = nullptr;
    formations_.Clear();
    userTactic_.Reset();
    announcement_.text.Clear();
    history_.Clear(1);
    pitch_.ClearControlGrid();
}

void LiveMatch::ClearEvents() {
    events_.fill(MatchEvent{});
    eventCount_ = 0;
}

// Shared by the constructor, the destructor and SetupFixture, so it must work both on a fresh
// object and on one with a match behind it.
void LiveMatch::Reset() {
    fixture_ = nullptr;
    writtenBack_ = false;
    home_.Reset();
    away_.Reset();
    clock_ = 0.0f;
    screenMode_ = savedScreenMode_ = kScreenNotStarted;
    halfFlag_ = endsFlag_ = 0;
    // Bit 7 and bits 9-15 stay; bits 1-6 and 8 clear; bit 0 set.
    status_ = static_cast<std::uint16_t>((status_ & 0xFE80u) | kStatisticsChanged);
    restartSide_ = 1;
    addedTime_.fill(0.0f);
    savedStep_ = -1.0f;
    step_ = 256.0f;
    displayMode_ = kDisplayFullMatch;
    userTacticNumber_ = 0;
    userTacticByte_ = 0;
    userTactic_.Reset();
    ClearEvents();
    clockText_.Clear();
    attendanceText_.Clear();
    // The screen's row texts are dropped too: they have to be registered again after every Reset,
    // including the one inside SetupFixture.
    scoreLines_.fill(ScoreLineTexts{});
    refreshCount_ = 0;
    // An announcement the screen never showed belongs to the match that
    // made it: left waiting, it would hold back every remark of the next.
    announcement_.isNew = 0;
    // The control grid is rebuilt when the clock passes the time it was
    // built at: one left from an earlier match would serve the next match
    // until its clock passed the earlier one's end.
    pitch_.ClearControlGrid();
    ResetEngine();
}

// The delay line, the live record and the histories of players and ball go together; clearing only
// some would mix steps of two matches in the displayed view.
void LiveMatch::ResetEngine() {
    history_.Clear(PhaseRing::kFullCapacity);
    highlightEnd_ = 0.0f;
    live_ = PhaseRecord{};
    home_.ClearPlayerHistories();
    away_.ClearPlayerHistories();
    ball_.ResetHistory();
}

// Needs two clubs, a current user who is a manager with a club, a venue and a gate category of 1
// to 3; 0 or 4 is refused. Whether the user's club plays in the fixture is not asked here.
bool LiveMatch::CanWatch(const Fixture* fixture) {
    if (!fixture || fixture->HomeId() == 0 || fixture->AwayId() == 0) return false;
    const UserTable* users = CurrentUsers();
    if (!users || !users->CurrentUser()) return false;
    if (users->GetCurrentUserRef().type != UserManager::kRefType) return false;
    if (users->GetCurrentClubRef().type != ObjectType::kClub) return false;
    if (fixture->GetVenue().IsNull()) return false;
    const std::uint32_t gate = fixture->GateCategory();
    return gate >= 1 && gate <= 3;
}

bool LiveMatch::SetupFixture(Fixture* fixture) {
    // Runs before the check, so a refused fixture still wipes the earlier match and leaves
    // fixture_ null.
    Reset();
    if (!fixture || !CanWatch(fixture)) return false;
    fixture_ = fixture;
    screenMode_ = kScreenNotStarted;
    // Has to follow Reset, which replaces the whole live record.
    live_.phase = kPhaseBeforeKickOff;
    halfFlag_ = endsFlag_ = 0;
    home_.Setup(this);
    away_.Setup(this);
    ball_.Attach(this);
    clock_ = 0.0f;
    live_.stepStart = 0.0f;
    live_.stepDuration = 0.0f;
    step_ = 256.0f;
    displayMode_ = kDisplayFullMatch;
    return true;
}

std::int32_t LiveMatch::KickOff(float step) {
    for (const MatchSide* side : {&home_, &away_}) {
        // Both sides are asked before anything changes, so after a refusal KickOff can simply be
        // called again. Home 1 and away 3 answers 3.
        const std::int32_t answer = side->CheckAvailability();
        if (answer != 1) return answer;
    }
    SaveUserTactic();
    eventCount_ = 0;
    screenMode_ = kScreenPlaying;
    Prefill();
    home_.ScorersText();
    away_.ScorersText();
    // Set last: Prefill and the scorers' texts still run under the former step.
    step_ = step;
    return 1;
}

void LiveMatch::AddPause(float ticks) {
    clock_ += ticks;
    // The step start moves with the clock, so the pause does not count as time already spent in
    // the step: from clock 1000, 250 ticks put both at 1250.
    live_.stepStart = clock_;
}

void LiveMatch::SetMode(std::int32_t mode) {
    // Saves the mode only on the way into a pause. Playing (8) to wanted (9) saves 8; going on to
    // paused (10), or asking again while paused, keeps that 8. Otherwise Resume would return to
    // the pause itself.
    if (mode == kScreenPauseWanted && screenMode_ != kScreenPauseWanted && screenMode_ != kScreenPaused) {
        savedScreenMode_ = screenMode_;
    }
    screenMode_ = mode;
}

void LiveMatch::Resume() {
    SetMode(savedScreenMode_);
    // Reset keeps this bit, so it is cleared here once the pause is over.
    status_ = static_cast<std::uint16_t>(status_ & ~kLineUpChanged);
    // The user may have changed his line-up during the pause: his side
    // takes its set-piece roles again.
    if (MatchSide* user = GetUserSide()) user->AssignSetPieceRoles();
    RefreshTexts();
    ball_.UpdateOverviewPoint();
    home_.ScorersText();
    away_.ScorersText();
}

bool LiveMatch::IsPausableMoment() const {
    const std::int32_t phase = CurrentPlayState();
    if (phase == kPhaseBeforeKickOff || phase == kPhaseHalfTime) return true;
    // Answered before the situation is looked at, since the first kick-off's line-up and pass
    // would otherwise count as a pausable kick-off sequence.
    if (phase == kPhaseFirstHalfKickOffWait || phase == kPhaseFirstHalfKickOff) return false;
    // A kick-off, goal kick, throw-in or corner, a free kick being set up,
    // or a penalty.
    const std::int32_t s = CurrentSituation();
    return IsKickOffSequence(s) || IsGoalKickSequence(s) || IsThrowInSequence(s) || IsCornerSequence(s) ||
           IsFreeKickPreparation(s) || IsPenaltySequence(s);
}

void LiveMatch::SetDisplayMode(std::int32_t mode) {
    if (mode == displayMode_) return;
    displayMode_ = mode;
    // The slowdown belongs to the full display, so leaving that mode ends one under way.
    if (mode != kDisplayFullMatch) {
        status_ = static_cast<std::uint16_t>(status_ & ~kHighlightSlowdown);
        highlightEnd_ = 0.0f;
    }
}

// Shot outcomes are drawn from the global random numbers, so asking twice about the same situation
// can give two answers and uses up two draws. Callers should keep the answer.
bool LiveMatch::IsHighlight(std::int32_t s) const {
    const bool penaltyOrShootout = IsPenaltySequence(s) || IsShootoutSequence(s);
    const bool shotOutcome = IsSituationIn(s, kSituationShotSaved, kSituationShotOffTargetB);
    const bool stoppage = s == kSituationGoalScoredPause || s == kSituationSentOffPlayerLeaves ||
                          s == kSituationInjuredPlayerLeaves || s == kSituationExtraTimeBreak;
    switch (displayMode_) {
        case kDisplayKeyEvents:
            if (stoppage || penaltyOrShootout) return true;
            // One shot in five on average; the draw is made only for a shot outcome.
            return shotOutcome && NextGlobalRandom() % 5 == 0;
        case kDisplayExtended:
            if (stoppage || s == kSituationDirectFreeKickShot || s == kSituationBookingPause ||
                penaltyOrShootout)
                return true;
            // Three in four: a draw of 10 shows the shot, 12 does not.
            return shotOutcome && NextGlobalRandom() % 4 != 0;
        case kDisplayFullMatch:
            return true;
        default:
            return false;
    }
}

std::int32_t LiveMatch::GetMinute() const {
    // 25 ticks a second and 60 seconds a minute: 67500 ticks give 45, and part minutes are cut
    // off.
    return std::min(static_cast<std::int32_t>(clock_ / 25.0f / 60.0f), 120);
}

std::int32_t LiveMatch::EventMinute() const {
    // At clock 0 this is minute 1. At 69000 it is 47, held at 45 until the displayed phase has
    // passed the half-time whistle.
    const std::int32_t minute = 1 + static_cast<std::int32_t>(clock_ / kTicksPerMinute);
    const std::int32_t phase = CurrentPlayState();
    // The chain relies on the phase codes rising in match order; a new phase has to be numbered
    // within its half.
    const std::int32_t cap = phase <= kPhaseHalfTimeWhistle        ? 45
                             : phase <= kPhaseFullTimeWhistle      ? 90
                             : phase <= kPhaseExtraHalfTimeWhistle ? 105
                                                                   : 120;
    return std::min(minute, cap);
}

void LiveMatch::FormatClock(const TextTarget& target, std::int32_t form) const {
    if (!target.IsSet()) return;
    const std::int32_t phase = CurrentPlayState();
    float t = clock_;
    // The clock text stays at zero until the opening kick-off pass is displayed, even if clock_
    // has moved on.
    if (CurrentSituation() < kSituationKickOffPass && phase <= kPhaseFirstHalfKickOff) {
        t = 0.0f;
    } else if (phase == kPhaseHalfTimeWhistle || phase == kPhaseHalfTime) {
        // In a break the text stands at the end of the period, whatever clock_ reads: 3000 ticks
        // of added time give 70500, or 47:00.
        t = kHalfTime + addedTime_[0];
    } else if (phase == kPhaseFullTimeWhistle || phase == kPhaseMatchOver ||
               phase >= kPhaseUnusedBeforeShootout) {
        t = (status_ & kExtraTimePlayed) ? kExtraFullTime + addedTime_[3] : kFullTime + addedTime_[1];
    } else if (phase == kPhaseExtraHalfTimeWhistle || phase == kPhaseExtraHalfTime) {
        t = kExtraHalfTime + addedTime_[2];
    }
    const std::int32_t s = static_cast<std::int32_t>(t / 25.0f);
    std::int32_t minutes = s / 60;
    std::int32_t seconds = s % 60;
    // A tick is four hundredths: 1510 ticks are 60 seconds and 10 ticks, written 1:00.40 in form
    // 3.
    std::int32_t hundredths = (static_cast<std::int32_t>(t) % 25) * 4;
    if (minutes > 120) {
        minutes = 120;
        seconds = 0;
        hundredths = 0;
    }
    if (form == 2) {
        target.Write("%d:%02d", minutes, seconds);
    } else if (form == 3) {
        target.Write("%d:%02d.%02d", minutes, seconds, hundredths);
    } else {
        target.Write("%d", minutes);
    }
}

void LiveMatch::RefreshTexts() {
    FormatClock(clockText_, 2);
    if (attendanceText_.IsSet() && fixture_) {
        const std::uint32_t a = fixture_->Attendance();
        // 45007 becomes 45,007. An attendance of 0 leaves the text as it was.
        if (a != 0) attendanceText_.Write("%u,%03u", a / 1000u, a % 1000u);
    }
    // The other results change slowly: every 31st refresh is enough.
    if (++refreshCount_ > 30) {
        refreshCount_ = 0;
        for (std::int32_t row = 0; row < kScoreLines; ++row) {
            const ScoreLineTexts& line = scoreLines_[static_cast<std::size_t>(row)];
            if (line.IsSet())
                ScoresElsewhereRow(row, line.homeName, line.homeGoals, line.awayName, line.awayGoals);
        }
    }
}

void LiveMatch::RecordAttendance() {
    if (!fixture_) return;
    // Computed before the refresh, which reads the attendance back from the fixture.
    fixture_->ComputeAttendance();
    RefreshTexts();
    home_.ScorersText();
    away_.ScorersText();
}

bool LiveMatch::IsRunning() const {
    const std::int32_t phase = CurrentPlayState();
    // Half time and the finished match count as running too.
    return phase != kPhaseNone && phase != kPhaseBeforeKickOff && phase != kPhaseUnusedAfterShootout;
}

MatchSide* LiveMatch::GetUserSide() {
    const UserTable* users = CurrentUsers();
    if (!fixture_ || !users || !users->CurrentUser()) return nullptr;
    const ObjectRef club = users->GetCurrentClubRef();
    if (club.IsNull()) return nullptr;
    if (home_.GetClubRef() == club) return &home_;
    if (away_.GetClubRef() == club) return &away_;
    return nullptr;
}

MatchSide* LiveMatch::GetUserOpponentSide() {
    MatchSide* user = GetUserSide();
    if (!user) return nullptr;
    return user == &home_ ? &away_ : &home_;
}

MatchSide* LiveMatch::SideOfClub(ObjectRef club) {
    if (home_.GetClubRef() == club) return &home_;
    if (away_.GetClubRef() == club) return &away_;
    return nullptr;
}

// Goes by the player's club, so someone whose club is neither of the two sides gives null without
// a search.
MatchPlayer* LiveMatch::FindMatchPlayer(ObjectRef ref) {
    const Player* player = refs::ToPlayerUnchecked(ref);
    if (!player) return nullptr;
    MatchSide* side = SideOfClub(player->GetClubRef());
    return side ? side->FindPlayer(ref) : nullptr;
}

void LiveMatch::SaveUserTactic() {
    UserManager* user = CurrentUserManager();
    if (!user) return;
    // The number and type say which tactic was preferred; its contents are copied separately,
    // because the user can edit that tactic during the match.
    userTacticNumber_ = user->preferredTactic.index;
    userTacticByte_ = user->preferredTactic.type;
    if (const Tactic* tactic = user->tactics.GetTactic(userTacticNumber_)) userTactic_.CopyFrom(*tactic);
}

// Needs a SaveUserTactic before it and works once per save: the copy is forgotten at the end, and
// another call would make number 0, type 0 the preferred tactic.
void LiveMatch::RestoreUserTactic() {
    UserManager* user = CurrentUserManager();
    if (!user) return;
    user->SetPreferredTactic(ObjectRef(userTacticNumber_, userTacticByte_));
    if (Tactic* tactic = user->tactics.GetTactic(userTacticNumber_)) tactic->CopyFrom(userTactic_);
    userTacticNumber_ = 0;
    userTacticByte_ = 0;
    userTactic_.Reset();
}

void LiveMatch::StoreUserTactic() {
    if (!CurrentUserManager()) return;
    userTacticNumber_ = 0;
    userTacticByte_ = 0;
    userTactic_.Reset();
}

// Subject and object are stored at once, but the text and isNew change only when a definition is
// found and a message created; until then an earlier text stays.
void LiveMatch::Announce(ObjectRef subject, ObjectRef object, std::int32_t messageId) {
    announcement_.subject = subject;
    announcement_.object = object;
    GameWorld* world = CurrentWorld();
    if (!world) return;
    MessageParameters& params = CurrentMessageParameters();
    // The parameters are shared, so values left by another message are cleared before the object
    // goes in.
    params.Reset();
    if (object.type == ObjectType::kPlayer) params.Ref(ParamRef::R0) = object;
    if (object.type == ObjectType::kClub) params.Ref(ParamRef::R3) = object;
    const MessageDefinition* chosen = world->Informer().RunSelector(messageId, {}, params);
    if (!chosen) return;
    std::unique_ptr<InboxMessage> temporary = InboxMessage::Create(chosen->Class());
    if (!temporary) return;
    // BuildTexts works on this message, so its definition is set first.
    temporary->definition = chosen;
    temporary->BuildTexts(params);
    announcement_.text = temporary->subjectText;
    // Raised last, once the new text is in place.
    announcement_.isNew = 1;
}

}  // namespace varnok
