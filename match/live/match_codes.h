#pragma once
// The watched match's phases (the stages from the kick-off to the end, the
// first field of a phase record) and situations (what the players do in one
// engine step, the index of the situation handler table), by name. The
// values are the numbers the phase records, the event codes and the saved
// match state carry, so they never change.

#include <cstdint>

namespace varnok {

enum MatchPhase : std::int32_t {
    kPhaseNone = 0,
    kPhaseBeforeKickOff = 1,
    kPhaseFirstHalfKickOffWait = 2,
    kPhaseFirstHalfKickOff = 3,
    kPhaseFirstHalf = 4,
    kPhaseFirstHalfAddedTime = 5,
    kPhaseHalfTimeWhistle = 6,
    kPhaseHalfTime = 7,
    kPhaseSecondHalfKickOffWait = 8,
    kPhaseSecondHalfKickOff = 9,
    kPhaseSecondHalf = 10,
    kPhaseSecondHalfAddedTime = 11,
    kPhaseFullTimeWhistle = 12,
    kPhaseMatchOver = 13,
    kPhaseBreakBeforeExtraTime = 14,
    kPhaseExtraTimeSetUp = 15,
    kPhaseExtraFirstKickOffWait = 16,
    kPhaseExtraFirstKickOff = 17,
    kPhaseExtraFirstHalf = 18,
    kPhaseExtraFirstAddedTime = 19,
    kPhaseExtraHalfTimeWhistle = 20,
    kPhaseExtraHalfTime = 21,
    kPhaseExtraSecondKickOffWait = 22,
    kPhaseExtraSecondKickOff = 23,
    kPhaseExtraSecondHalf = 24,
    kPhaseExtraSecondAddedTime = 25,
    // Never entered: it follows extra time only in the successor rule.
    kPhaseUnusedBeforeShootout = 26,
    kPhaseShootout = 27,
    // Never entered; the phase rules leave it (and any later number) as it is.
    kPhaseUnusedAfterShootout = 28,
};

// The phases in which play stands still: a kick-off wait, a whistle, the
// break before extra time's set-up, the match's end and the shoot-out. The
// match page reopens no menu in them.
constexpr bool IsStoppagePhase(std::int32_t phase) {
    switch (phase) {
        case kPhaseFirstHalfKickOffWait:
        case kPhaseHalfTimeWhistle:
        case kPhaseSecondHalfKickOffWait:
        case kPhaseFullTimeWhistle:
        case kPhaseMatchOver:
        case kPhaseExtraTimeSetUp:
        case kPhaseExtraFirstKickOffWait:
        case kPhaseExtraHalfTimeWhistle:
        case kPhaseExtraSecondKickOffWait:
        case kPhaseUnusedBeforeShootout:
        case kPhaseShootout:
        case kPhaseUnusedAfterShootout:
            return true;
        default:
            return false;
    }
}

// The phases that wait for a period's kick-off (the players line up).
constexpr bool IsKickOffWaitPhase(std::int32_t phase) {
    return phase == kPhaseFirstHalfKickOffWait || phase == kPhaseSecondHalfKickOffWait ||
           phase == kPhaseExtraFirstKickOffWait || phase == kPhaseExtraSecondKickOffWait;
}

// Each restart sequence runs from its set-up one situation on per step; the
// five free kicks share the shape set-up, taker's pause, run-up, run to the
// ball and the kick. 5, 59, 60 and 67 are never entered.
enum Situation : std::int32_t {
    kSituationNone = 0,
    kSituationKickOffLineUp = 1,
    kSituationKickOffStandStill = 2,
    kSituationKickOffPass = 3,
    kSituationWalkToTunnel = 4,
    kSituationStandStill = 5,
    kSituationGoalKickSetUp = 6,
    kSituationGoalKickPause = 7,
    kSituationGoalKickRunUp = 8,
    kSituationGoalKickRunToBall = 9,
    kSituationGoalKickLongBall = 10,
    kSituationThrowInSetUp = 11,
    kSituationThrowInHoldPause = 12,
    kSituationThrowInThrow = 13,
    kSituationCornerSetUp = 14,
    kSituationCornerPause = 15,
    kSituationCornerRunUp = 16,
    kSituationCornerRunToBall = 17,
    kSituationCornerDelivery = 18,
    kSituationDirectFreeKickSetUp = 19,
    kSituationDirectFreeKickHoldPause = 20,
    kSituationDirectFreeKickRunUp = 21,
    kSituationDirectFreeKickRunToBall = 22,
    kSituationDirectFreeKickShot = 23,
    kSituationCentralFreeKickSetUp = 24,
    kSituationCentralFreeKickHoldPause = 25,
    kSituationCentralFreeKickRunUp = 26,
    kSituationCentralFreeKickRunToBall = 27,
    kSituationCentralFreeKickPass = 28,
    kSituationOwnHalfFreeKickSetUp = 29,
    kSituationOwnHalfFreeKickHoldPause = 30,
    kSituationOwnHalfFreeKickRunUp = 31,
    kSituationOwnHalfFreeKickRunToBall = 32,
    kSituationOwnHalfFreeKickPass = 33,
    kSituationWideFreeKickSetUp = 34,
    kSituationWideFreeKickHoldPause = 35,
    kSituationWideFreeKickRunUp = 36,
    kSituationWideFreeKickRunToBall = 37,
    kSituationWideFreeKickCross = 38,
    kSituationPenaltySetUp = 39,
    kSituationPenaltyHoldPause = 40,
    kSituationPenaltyRunUp = 41,
    kSituationPenaltyRunToBall = 42,
    kSituationPenaltyKick = 43,
    kSituationRunWithBall = 44,
    kSituationBallHolderDecision = 45,
    kSituationLongBallIntoSpace = 46,
    kSituationThroughBallIntoSpace = 47,
    kSituationCrossIntoBox = 48,
    kSituationDribbleBall = 49,
    kSituationTackleBall = 50,
    kSituationFoulTackle = 51,
    kSituationPressuredClearance = 52,
    kSituationLooseBallRace = 53,
    kSituationCarryBallToPosition = 54,
    kSituationShootAtGoal = 55,
    kSituationShotSaved = 56,
    kSituationShotWide = 57,
    kSituationShotOver = 58,
    kSituationShotOffTargetA = 59,
    kSituationShotOffTargetB = 60,
    kSituationGoalScoredPause = 61,
    kSituationKeeperCarryAfterSave = 62,
    kSituationKeeperCarryAfterPickUp = 63,
    kSituationBookingPause = 64,
    kSituationSentOffPlayerLeaves = 65,
    kSituationInjuredPlayerLeaves = 66,
    kSituationShortPause = 67,
    kSituationExtraTimeBreak = 68,
    kSituationShootoutLineUp = 69,
    kSituationShootoutKickSetup = 70,
    kSituationShootoutRunUp = 71,
    kSituationShootoutApproach = 72,
    kSituationShootoutKick = 73,
    kSituationShootoutScoredReturn = 74,
    kSituationShootoutFinish = 75,
};

// The codes of the match's event list: each is the situation whose display
// records it (a goal is the shot's code, 55), or the booking, sending-off,
// injury and substitution that the sides record.
enum MatchEventCode : std::int32_t {
    kMatchEventKickOff = kSituationKickOffPass,
    kMatchEventStandStill = kSituationStandStill,
    kMatchEventCorner = kSituationCornerDelivery,
    kMatchEventPenaltyKick = kSituationPenaltyKick,
    kMatchEventFoul = kSituationFoulTackle,
    kMatchEventGoal = kSituationShootAtGoal,
    kMatchEventShotSaved = kSituationShotSaved,
    kMatchEventShotMissed = kSituationShotWide,
    kMatchEventBooking = kSituationBookingPause,
    kMatchEventSendingOff = kSituationSentOffPlayerLeaves,
    kMatchEventInjury = kSituationInjuredPlayerLeaves,
    kMatchEventSubstitution = kSituationShortPause,
};

// Whether a situation lies in the inclusive run first..last.
constexpr bool IsSituationIn(std::int32_t s, Situation first, Situation last) {
    return s >= first && s <= last;
}

}  // namespace varnok
