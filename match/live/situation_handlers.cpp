// The table of the 76 situation handlers, installed by name. Each handler
// acts for one player in the current situation: -1 nobody or no match, 0
// done, 1 done and the player then takes his formation position.
//
// The kick-off, break and restart handlers live with their families; a
// situation whose rules are not in the engine yet runs FollowPlay, so every
// player keeps to the general positioning.

#include "match/live/live_match.h"
#include "match/live/open_play_handlers.h"
#include "match/live/restart_handlers.h"
#include "match/live/shoot_out_handlers.h"

namespace varnok {

namespace {

// Returning 0 keeps the player where he is; with 1 he would walk to his formation position. It
// serves both the pause before the kick-off pass and the entry after WalkToTunnel.
std::int32_t StandStill(MatchPlayer* player) {
    if (!player || !CurrentLiveMatch()) return -1;
    return 0;
}

// Changes nothing itself. The 1 alone hands the player over to the general positioning.
std::int32_t FollowPlay(MatchPlayer* player) {
    if (!player || !CurrentLiveMatch()) return -1;
    return 1;
}

std::int32_t ShortPause(MatchPlayer* player) {
    LiveMatch* m = CurrentLiveMatch();
    if (!player || !m) return -1;
    // Each player's call writes the same length, so the order in which the players are handled
    // does not matter.
    m->Live().stepDuration = 5.0f;
    return 0;
}

struct NamedHandler {
    // Names need not be unique: TakerHoldPause or FreeKickRunUp stand for the same step in several
    // restarts, so a name alone does not tell the situation.
    const char* name;
    SituationHandler handler;
};

// By situation; entry 0 is never run.
constexpr NamedHandler kHandlers[LiveMatch::kSituations] = {
    {"", nullptr},
    {"KickOffLineUp", KickOffLineUp},
    {"StandStill", StandStill},
    {"KickOffPass", KickOffPass},
    {"WalkToTunnel", WalkToTunnel},
    {"StandStill", StandStill},
    {"GoalKickSetUp", GoalKickSetUp},
    {"GoalKickPause", GoalKickPause},
    {"GoalKickRunUp", GoalKickRunUp},
    {"GoalKickRunToBall", GoalKickRunToBall},
    {"GoalKickLongBall", GoalKickLongBall},
    {"ThrowInSetUp", ThrowInSetUp},
    {"TakerHoldPause", TakerHoldPause},
    {"ThrowInThrow", ThrowInThrow},
    {"CornerSetUp", CornerSetUp},
    {"CornerPause", CornerPause},
    {"CornerRunUp", CornerRunUp},
    {"CornerRunToBall", CornerRunToBall},
    {"CornerDelivery", CornerDelivery},
    {"DirectFreeKickSetUp", DirectFreeKickSetUp},
    {"TakerHoldPause", TakerHoldPause},
    {"FreeKickRunUp", FreeKickRunUp},
    {"FreeKickRunToBall", FreeKickRunToBall},
    {"DirectFreeKickShot", DirectFreeKickShot},
    {"CentralFreeKickSetUp", CentralFreeKickSetUp},
    {"TakerHoldPause", TakerHoldPause},
    {"FreeKickRunUp", FreeKickRunUp},
    {"FreeKickRunToBall", FreeKickRunToBall},
    {"CentralFreeKickPass", CentralFreeKickPass},
    {"OwnHalfFreeKickSetUp", OwnHalfFreeKickSetUp},
    {"TakerHoldPause", TakerHoldPause},
    {"FreeKickRunUp", FreeKickRunUp},
    {"FreeKickRunToBall", FreeKickRunToBall},
    {"OwnHalfFreeKickPass", OwnHalfFreeKickPass},
    {"WideFreeKickSetUp", WideFreeKickSetUp},
    {"TakerHoldPause", TakerHoldPause},
    {"FreeKickRunUp", FreeKickRunUp},
    {"FreeKickRunToBall", FreeKickRunToBall},
    {"WideFreeKickCross", WideFreeKickCross},
    {"PenaltySetUp", PenaltySetUp},
    {"TakerHoldPause", TakerHoldPause},
    {"FreeKickRunUp", FreeKickRunUp},
    {"FreeKickRunToBall", FreeKickRunToBall},
    {"PenaltyKick", PenaltyKick},
    {"RunWithBall", RunWithBall},
    {"BallHolderDecision", BallHolderDecision},
    {"LongBallIntoSpace", LongBallIntoSpace},
    {"ThroughBallIntoSpace", ThroughBallIntoSpace},
    {"CrossIntoBox", CrossIntoBox},
    {"DribbleBall", DribbleBall},
    {"TackleBall", TackleBall},
    {"FoulTackle", FoulTackle},
    {"PressuredClearance", PressuredClearance},
    {"LooseBallRace", LooseBallRace},
    {"CarryBallToPosition", CarryBallToPosition},
    {"ShootAtGoal", ShootAtGoal},
    {"FollowPlay", FollowPlay},
    {"FollowPlay", FollowPlay},
    {"FollowPlay", FollowPlay},
    {"FollowPlay", FollowPlay},
    {"FollowPlay", FollowPlay},
    {"GoalScoredPause", GoalScoredPause},
    {"KeeperCarryAfterSave", KeeperCarryAfterSave},
    {"KeeperCarryAfterPickUp", KeeperCarryAfterPickUp},
    {"BookingPause", BookingPause},
    {"SentOffPlayerLeaves", SentOffPlayerLeaves},
    {"InjuredPlayerLeaves", InjuredPlayerLeaves},
    {"ShortPause", ShortPause},
    {"ExtraTimeBreak", ExtraTimeBreak},
    {"ShootoutLineUp", ShootoutLineUp},
    {"ShootoutKickSetup", ShootoutKickSetup},
    {"ShootoutRunUp", ShootoutRunUp},
    {"ShootoutApproach", ShootoutApproach},
    {"ShootoutKick", ShootoutKick},
    {"ShootoutScoredReturn", ShootoutScoredReturn},
    {"ShootoutFinish", ShootoutFinish},
};

}  // namespace

// Copies the table by index, so a row's place is its situation number. Row 17, CornerRunToBall,
// must be followed by row 18, CornerDelivery, because DecideSituation adds one to move on. A row
// left out shifts all later ones and leaves a null handler at the end without a compile error; one
// too many does not compile. Running this again also undoes every handler set through
// InstallHandler.
void LiveMatch::InstallSituationHandlers() {
    for (std::int32_t s = 0; s < kSituations; ++s)
        handlers_[static_cast<std::size_t>(s)] = kHandlers[s].handler;
}

// Replaces one handler after the table was installed. Situation 0 is refused, so its entry stays
// null, and a number out of range is ignored without a sign to the caller. A null handler is
// stored as given.
void LiveMatch::InstallHandler(std::int32_t situation, SituationHandler handler) {
    if (situation < 1 || situation >= kSituations) return;
    handlers_[static_cast<std::size_t>(situation)] = handler;
}

// Null comes back for a number out of range, for situation 0 and for an entry that was set to
// null, so callers must test before they call. Situation 0 is allowed here although InstallHandler
// refuses it.
SituationHandler LiveMatch::HandlerAt(std::int32_t situation) const {
    if (situation < 0 || situation >= kSituations) return nullptr;
    return handlers_[static_cast<std::size_t>(situation)];
}

// Reads the fixed table and not handlers_, so after InstallHandler the name is still that of the
// handler it replaced.
const char* LiveMatch::HandlerName(std::int32_t situation) const {
    if (situation < 0 || situation >= kSituations) return "";
    return kHandlers[situation].name;
}

// Looked up anew on each call, so it follows a change of situation at once. The null cases of
// HandlerAt apply here too.
SituationHandler LiveMatch::CurrentHandler() const {
    return HandlerAt(CurrentSituation());
}

}  // namespace varnok
