/*
 * Keeps the ball's live record and works out from it the side in possession, the pitch zone the
 * ball is heading for and the restart spots. Setters and placements write `live_`, while the zone
 * tests, the nearest-player search and the goal-kick and corner spots read through the getters,
 * which choose between the history and `live_`, so a value just written isn't necessarily the one
 * read back. Attach has to come before the player setters, because sides are told apart by
 * comparing with the owner's home side.
 */
#include "match/live/match_ball_state.h"

#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "match/live/pitch_constants.h"

namespace varnok {

BallStateRecord BallStateRecord::Cleared() {
    BallStateRecord r;
    r.possessionSide = kNobody;
    r.flightDuration = 1.0f;
    r.arcPace = 1.0f;
    r.flags = 1;
    return r;
}

MatchBallState::MatchBallState() {
    Reset();
}

// Reset leaves the display positions and the live record's replacement to its own rules, so the
// two display vectors are zeroed separately here.
MatchBallState::~MatchBallState() {
    Reset();
    live_.flightStart = live_.flightEnd = live_.restartPoint = MatchVector();
    displayPosition_ = previousDisplayPosition_ = MatchVector();
}

void MatchBallState::Reset() {
    owner_ = nullptr;
    outOfPlay_ = 0;
    overviewPoint_ = nullptr;
    history_.Clear(BallStateRing::kFullCapacity);
    live_ = BallStateRecord::Cleared();
}

void MatchBallState::Attach(LiveMatch* match) {
    // A null match returns before Reset, so an existing attachment and its history survive.
    if (!match) return;
    Reset();
    owner_ = match;
}

void MatchBallState::ResetHistory() {
    history_.Clear(BallStateRing::kFullCapacity);
    live_ = BallStateRecord::Cleared();
}

void MatchBallState::SetLofted(bool on) {
    live_.flags = static_cast<std::uint8_t>(on ? (live_.flags | BallStateRecord::kLoftedBit)
                                               : (live_.flags & ~BallStateRecord::kLoftedBit));
}

void MatchBallState::StoreBounceCount(std::int32_t n) {
    // The lofted bit shares this byte and has to be kept. A count above 15 wraps: 17 & 0x0F stores
    // 1.
    live_.flags = static_cast<std::uint8_t>((live_.flags & ~BallStateRecord::kBounceMask) |
                                            (static_cast<std::uint32_t>(n) & BallStateRecord::kBounceMask));
}

void MatchBallState::ResetFlightFlags() {
    StoreBounceCount(1);
    SetLofted(false);
    arcHeight_ = 0.0f;
    live_.arcPace = 1.2f;
}

// Anything but the owner's home side answers 1, and so does a missing owner. With an owner set,
// `p` must not be null.
std::int32_t MatchBallState::SideOf(const MatchPlayer* p) const {
    return owner_ && p->side == &owner_->Home() ? 0 : 1;
}

void MatchBallState::SetHolder(MatchPlayer* p) {
    live_.holder = p;
    // Clearing the holder keeps the last possession side, so a ball in flight still belongs to a
    // team.
    if (p) live_.possessionSide = SideOf(p);
}

void MatchBallState::SetPassTarget(MatchPlayer* p) {
    live_.passTarget = p;
    if (p) live_.possessionSide = SideOf(p);
}

void MatchBallState::SetReceiver(MatchPlayer* p) {
    live_.receiver = p;
    if (p) live_.possessionSide = SideOf(p);
}

void MatchBallState::SetTaker(MatchPlayer* p) {
    live_.taker = p;
    if (p) live_.possessionSide = SideOf(p);
}

void MatchBallState::ClearPlayers() {
    live_.holder = live_.passTarget = live_.receiver = nullptr;
    live_.taker = live_.fouled = live_.fouling = nullptr;
}

void MatchBallState::ClearViewedTaker() {
    if (IsSimulating()) {
        live_.taker = nullptr;
    } else {
        history_.Displayed().taker = nullptr;
    }
}

namespace {

// 1 when the player's side attacks toward z = 17000, 0 toward z = 0, -1
// without an owner or player.
std::int32_t Up(const LiveMatch* owner, const MatchPlayer* p) {
    if (!owner || !p) return -1;
    return p->GetSideDirection() == 1 ? 1 : 0;
}

}  // namespace

bool MatchBallState::IsInOwnHalf(const MatchPlayer* p) const {
    const std::int32_t up = Up(owner_, p);
    if (up < 0) return false;
    const float z = GetFlightEnd().z;
    // The centre line counts as part of the low-z half for both teams, which keeps this test and
    // IsInAttackingHalf exact opposites for a valid player.
    return up ? z <= pitch::kCentreZ : z > pitch::kCentreZ;
}

bool MatchBallState::IsInAttackingHalf(const MatchPlayer* p) const {
    const std::int32_t up = Up(owner_, p);
    if (up < 0) return false;
    const float z = GetFlightEnd().z;
    return up ? z > pitch::kCentreZ : z <= pitch::kCentreZ;
}

bool MatchBallState::IsInOwnPenaltyArea(const MatchPlayer* p) const {
    if (Up(owner_, p) < 0) return false;
    return owner_->Pitch().IsInOwnPenaltyArea(GetFlightEnd(), p);
}

bool MatchBallState::IsInOpponentPenaltyArea(const MatchPlayer* p) const {
    if (Up(owner_, p) < 0) return false;
    return owner_->Pitch().IsInAttackingPenaltyArea(GetFlightEnd(), p);
}

bool MatchBallState::IsNearOwnGoalLine(const MatchPlayer* p) const {
    const std::int32_t up = Up(owner_, p);
    if (up < 0) return false;
    const float z = GetFlightEnd().z;
    return up ? z <= pitch::kNearAreaFront : z >= pitch::kFarAreaFront;
}

bool MatchBallState::IsInDefensiveThird(const MatchPlayer* p) const {
    const std::int32_t up = Up(owner_, p);
    if (up < 0) return false;
    const float z = GetFlightEnd().z;
    return up ? z <= pitch::kThird : z >= pitch::kTwoThirds;
}

bool MatchBallState::IsInAttackingThird(const MatchPlayer* p) const {
    const std::int32_t up = Up(owner_, p);
    if (up < 0) return false;
    const float z = GetFlightEnd().z;
    return up ? z >= pitch::kTwoThirds : z <= pitch::kThird;
}

bool MatchBallState::IsWide() const {
    if (!owner_) return false;
    const float x = GetFlightEnd().x;
    return x < pitch::kAreaLeft || x > pitch::kAreaRight;
}

void MatchBallState::PlaceAt(const MatchVector& spot) {
    SetDisplayPosition(spot);
    // Equal start and end points leave the ball no distance to travel, and the restart point moves
    // along with them.
    live_.flightStart = live_.flightEnd = live_.restartPoint = spot;
}

void MatchBallState::PlaceAtCentreSpot() {
    if (!owner_) return;
    PlaceAt(MatchVector(pitch::kCentreX, 0.0f, pitch::kCentreZ));
    live_.flightDuration = 1.0f;
}

void MatchBallState::PlaceForGoalKick() {
    if (!owner_) return;
    const MatchVector end = GetFlightEnd();
    MatchVector spot;
    // A ball exactly on a centre line counts as the low side here, whereas PlaceForCorner's strict
    // comparisons put it on the high side.
    owner_->Pitch().GoalKickSpot(end.x <= pitch::kCentreX, end.z <= pitch::kCentreZ, &spot);
    PlaceAt(spot);
}

void MatchBallState::PlaceForCorner() {
    if (!owner_) return;
    const MatchVector from = GetRestartPoint();
    MatchVector spot;
    owner_->Pitch().CornerSpot(from.x < pitch::kCentreX, from.z < pitch::kCentreZ, &spot);
    PlaceAt(spot);
}

void MatchBallState::SettleAtCurrentPosition() {
    if (!owner_) return;
    MatchVector spot = GetRestartPoint();
    // The restart point may carry a height, so it is dropped to the ground before the ball is
    // placed.
    spot.y = 0.0f;
    PlaceAt(spot);
}

void MatchBallState::BeginSituation() {
    live_.flightDuration = 1.0f;
    live_.flightStart = live_.flightEnd;
    // The order is a priority, since each player found overwrites the side before him: with a home
    // holder and an away receiver, possession ends as 1. If all four are null, the side stays as
    // it was.
    for (MatchPlayer* p : {live_.holder, live_.passTarget, live_.taker, live_.receiver}) {
        if (p) live_.possessionSide = SideOf(p);
    }
    StoreBounceCount(1);
    SetLofted(false);
    arcHeight_ = 0.0f;
    live_.arcPace = 1.2f;
}

void MatchBallState::NearestPlayers(std::int32_t* home, std::int32_t* away, std::int32_t count,
                                    bool includeKeepers) const {
    // The local tables hold 11 places, so a larger count would read past them. On this early
    // return the output arrays are left untouched.
    if (!owner_ || count < 1 || count > 11) return;
    const MatchVector end = GetFlightEnd();
    const MatchSide* sides[2] = {&owner_->Home(), &owner_->Away()};
    std::int32_t* outputs[2] = {home, away};
    for (std::int32_t s = 0; s < 2; ++s) {
        std::int32_t slots[11];
        float distances[11];
        for (std::int32_t i = 0; i < 11; ++i) {
            slots[i] = -1;
            // The filler exceeds real pitch distances, so the first players found take the empty
            // places.
            distances[i] = 1.0e11f;
        }
        for (std::int32_t slot = includeKeepers ? 0 : 1; slot < MatchSide::kStarters; ++slot) {
            const MatchPlayer& p = sides[s]->Player(slot);
            if (!p.IsActive()) continue;
            // Distance is measured from where the player is heading, not from where he stands, and
            // ignores height.
            const float d = p.GetDestination().Subtract(end).GroundLength();
            std::int32_t at = 0;
            while (at < 11 && !(distances[at] > d)) ++at;
            if (at == 11) continue;
            // Insertion keeps the table sorted, and ties leave the lower slot first. With 300 and
            // 500 stored, a distance of 400 gets `at` = 1: 500 moves to place 2 and 400 takes its
            // place.
            for (std::int32_t k = 10; k > at; --k) {
                slots[k] = slots[k - 1];
                distances[k] = distances[k - 1];
            }
            slots[at] = slot;
            distances[at] = d;
        }
        // A caller interested in one side can pass null for the other.
        if (!outputs[s]) continue;
        for (std::int32_t i = 0; i < count; ++i) outputs[s][i] = slots[i];
    }
}

void MatchBallState::SetDisplayPosition(const MatchVector& v) {
    // The old position must be saved before it is overwritten.
    previousDisplayPosition_ = displayPosition_;
    displayPosition_ = v;
}

MatchVector MatchBallState::OverviewPosition() const {
    if (!owner_) return MatchVector();
    return owner_->Pitch().OverviewPoint(displayPosition_);
}

void MatchBallState::UpdateOverviewPoint() const {
    // The target is a borrowed array that needs room for three floats and must outlive its
    // registration here. Without an owner it receives a default vector.
    if (!overviewPoint_) return;
    const MatchVector p = OverviewPosition();
    overviewPoint_[0] = p.x;
    overviewPoint_[1] = p.y;
    overviewPoint_[2] = p.z;
}

}  // namespace varnok
