// The table of the 76 situation handlers, installed by name. Each handler
// acts for one player in the current situation: -1 nobody or no match, 0
// done, 1 done and the player then takes his formation position.
//
// The set-piece, open-play and shoot-out handlers are written with their
// situations' rules; a situation whose rules are not in the engine yet runs
// FollowPlay, so every player keeps to the general positioning.

#include "match/live/live_match.h"

namespace varnok {

namespace {

std::int32_t StandStill(MatchPlayer* player) {
    if (!player || !CurrentLiveMatch()) return -1;
    return 0;
}

std::int32_t FollowPlay(MatchPlayer* player) {
    if (!player || !CurrentLiveMatch()) return -1;
    return 1;
}

std::int32_t ShortPause(MatchPlayer* player) {
    LiveMatch* m = CurrentLiveMatch();
    if (!player || !m) return -1;
    m->Live().stepDuration = 5.0f;
    return 0;
}

struct NamedHandler {
    const char* name;
    SituationHandler handler;
};

// By situation; entry 0 is never run.
constexpr NamedHandler kHandlers[LiveMatch::kSituations] = {
    {"", nullptr},
    {"KickOffLineUp", FollowPlay},
    {"StandStill", StandStill},
    {"KickOffPass", FollowPlay},
    {"WalkToTunnel", FollowPlay},
    {"StandStill", StandStill},
    {"GoalKickSetUp", FollowPlay},
    {"GoalKickPause", FollowPlay},
    {"GoalKickRunUp", FollowPlay},
    {"GoalKickRunToBall", FollowPlay},
    {"GoalKickLongBall", FollowPlay},
    {"ThrowInSetUp", FollowPlay},
    {"TakerHoldPause", FollowPlay},
    {"ThrowInThrow", FollowPlay},
    {"CornerSetUp", FollowPlay},
    {"CornerPause", FollowPlay},
    {"CornerRunUp", FollowPlay},
    {"CornerRunToBall", FollowPlay},
    {"CornerDelivery", FollowPlay},
    {"DirectFreeKickSetUp", FollowPlay},
    {"TakerHoldPause", FollowPlay},
    {"FreeKickRunUp", FollowPlay},
    {"FreeKickRunToBall", FollowPlay},
    {"DirectFreeKickShot", FollowPlay},
    {"CentralFreeKickSetUp", FollowPlay},
    {"TakerHoldPause", FollowPlay},
    {"FreeKickRunUp", FollowPlay},
    {"FreeKickRunToBall", FollowPlay},
    {"CentralFreeKickPass", FollowPlay},
    {"OwnHalfFreeKickSetUp", FollowPlay},
    {"TakerHoldPause", FollowPlay},
    {"FreeKickRunUp", FollowPlay},
    {"FreeKickRunToBall", FollowPlay},
    {"OwnHalfFreeKickPass", FollowPlay},
    {"WideFreeKickSetUp", FollowPlay},
    {"TakerHoldPause", FollowPlay},
    {"FreeKickRunUp", FollowPlay},
    {"FreeKickRunToBall", FollowPlay},
    {"WideFreeKickCross", FollowPlay},
    {"PenaltySetUp", FollowPlay},
    {"TakerHoldPause", FollowPlay},
    {"FreeKickRunUp", FollowPlay},
    {"FreeKickRunToBall", FollowPlay},
    {"PenaltyKick", FollowPlay},
    {"RunWithBall", FollowPlay},
    {"BallHolderDecision", FollowPlay},
    {"LongBallIntoSpace", FollowPlay},
    {"ThroughBallIntoSpace", FollowPlay},
    {"CrossIntoBox", FollowPlay},
    {"DribbleBall", FollowPlay},
    {"TackleBall", FollowPlay},
    {"FoulTackle", FollowPlay},
    {"PressuredClearance", FollowPlay},
    {"LooseBallRace", FollowPlay},
    {"CarryBallToPosition", FollowPlay},
    {"ShootAtGoal", FollowPlay},
    {"FollowPlay", FollowPlay},
    {"FollowPlay", FollowPlay},
    {"FollowPlay", FollowPlay},
    {"FollowPlay", FollowPlay},
    {"FollowPlay", FollowPlay},
    {"GoalScoredPause", FollowPlay},
    {"KeeperCarryAfterSave", FollowPlay},
    {"KeeperCarryAfterPickUp", FollowPlay},
    {"BookingPause", FollowPlay},
    {"SentOffPlayerLeaves", FollowPlay},
    {"InjuredPlayerLeaves", FollowPlay},
    {"ShortPause", ShortPause},
    {"ExtraTimeBreak", FollowPlay},
    {"ShootoutLineUp", FollowPlay},
    {"ShootoutKickSetup", FollowPlay},
    {"ShootoutRunUp", FollowPlay},
    {"ShootoutApproach", FollowPlay},
    {"ShootoutKick", FollowPlay},
    {"ShootoutScoredReturn", FollowPlay},
    {"ShootoutFinish", FollowPlay},
};

}  // namespace

void LiveMatch::InstallSituationHandlers() {
    for (std::int32_t s = 0; s < kSituations; ++s) handlers_[static_cast<std::size_t>(s)] = kHandlers[s].handler;
}

void LiveMatch::InstallHandler(std::int32_t situation, SituationHandler handler) {
    if (situation < 1 || situation >= kSituations) return;
    handlers_[static_cast<std::size_t>(situation)] = handler;
}

SituationHandler LiveMatch::HandlerAt(std::int32_t situation) const {
    if (situation < 0 || situation >= kSituations) return nullptr;
    return handlers_[static_cast<std::size_t>(situation)];
}

const char* LiveMatch::HandlerName(std::int32_t situation) const {
    if (situation < 0 || situation >= kSituations) return "";
    return kHandlers[situation].name;
}

SituationHandler LiveMatch::CurrentHandler() const { return HandlerAt(CurrentSituation()); }

}  // namespace varnok
