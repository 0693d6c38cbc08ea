#pragma once
// The rounded figures of the quick match projection, each defined once in
// single precision. The boundaries the projection compares against (a
// booking spread below 0.35, a sending-off above 0.9, a chance index from
// 100 x 0.89) hold exactly as written only when every step uses these same
// float values.

#include <cstdint>

namespace varnok::quick {

// Discipline: fouls, bookings, sendings-off and injury fouls.
inline constexpr std::int32_t kBaseFouls = 12;
inline constexpr float kFoulsPerAggression = 6.0f;
inline constexpr float kAggressionHigh = 0.75f;
inline constexpr float kAggressionMiddle = 0.5f;
inline constexpr float kAggressionLow = 0.25f;
// The booking spread Y = 2 U: below the first figure none, above the
// second the full 2.
inline constexpr float kBookingSpreadNone = 0.35f;
inline constexpr float kBookingSpreadFull = 1.65f;
inline constexpr std::int32_t kMaxBookings = 5;
// One, two and three sendings-off above these draws.
inline constexpr float kOneSendingOff = 0.9f;
inline constexpr float kTwoSendingsOff = 0.985f;
inline constexpr float kThreeSendingsOff = 0.99f;
// A player's foul chance from q = a26 / 100, by band.
inline constexpr float kCalmBelow = 0.3f;
inline constexpr float kSteadyBelow = 0.5f;
inline constexpr float kCalmFoulShare = 0.6f;
inline constexpr float kSteadyFoulShare = 0.55f;
inline constexpr float kHotFoulShare = 0.5f;
// One foul in this many injures (r mod n == 0).
inline constexpr std::uint32_t kInjuryFoulOneIn = 100;
inline constexpr std::int32_t kMaxInjuryEvents = 3;
// An event's place in the match: a ratio below the first figure is pushed
// later by up to the second.
inline constexpr float kLateRatio = 0.8f;
inline constexpr float kLateSpread = 0.2f;
// A sent-off home starter's minutes in the working state: at least this.
inline constexpr std::int32_t kSentOffMinutesFloor = 3;

// Corners.
inline constexpr float kMaxCorners = 15.0f;

// Penalties.
inline constexpr float kPenaltyAwardChance = 0.05f;
inline constexpr std::int32_t kMaxPenaltiesPerSide = 3;
inline constexpr std::int32_t kMaxPenaltiesInAll = 4;
inline constexpr float kPenaltySpread = 0.2f;
// Goal slots a projection writes.
inline constexpr std::int32_t kProjectedGoalSlots = 8;

// Shot totals: the leading side's multiplier by the lead d.
inline constexpr float kShotMultiplier = 3.0f;
inline constexpr float kLeadBand1 = 0.5f;
inline constexpr float kLeadBand2 = 1.0f;
inline constexpr float kLeadBand3 = 1.5f;
inline constexpr float kLeadBand4 = 2.5f;
inline constexpr float kLeadMultiplier1 = 3.375f;
inline constexpr float kLeadMultiplier2 = 3.75f;
inline constexpr float kLeadMultiplier3 = 4.0f;
inline constexpr float kLeadMultiplier4 = 4.125f;
inline constexpr std::int32_t kMaxShots = 38;
inline constexpr std::int32_t kMaxSharedShots = 30;
inline constexpr std::int32_t kMaxPlayerShots = 30;
inline constexpr float kDeadShotChance = 0.05f;
inline constexpr std::uint32_t kMaxSecondaryShots = 6;
inline constexpr float kSecondPassOnTarget = 0.5f;
inline constexpr float kSecondPassDead = 0.6f;

// Defence ratings: the defenders' and the keeper's weights.
inline constexpr float kHomeDefenceWeight = 0.75f;
inline constexpr float kHomeKeeperWeight = 0.25f;
inline constexpr float kAwayDefenceWeight = 0.3f;
inline constexpr float kAwayKeeperWeight = 0.7f;
// The chance conversion's difference is held within this.
inline constexpr float kConversionClamp = 0.99f;

}  // namespace varnok::quick
