#pragma once
// Who has the ball in the watched match and where it is going: the holder,
// the player a pass is meant for, the player who takes over at the end of
// the step, the set-piece taker, the fouled and the fouling player, the side
// in possession and the ball's flight; with its own delay line for the
// display, the pitch-zone questions of the situation handlers and the
// restart spots.

#include <cstdint>

#include "match/live/history_ring.h"
#include "match/live/match_vector.h"

namespace varnok {

class LiveMatch;
class MatchPlayer;

struct BallStateRecord {
    static constexpr std::int32_t kNobody = 999;
    static constexpr std::uint8_t kBounceMask = 0x0Fu;
    static constexpr std::uint8_t kLoftedBit = 0x10u;

    MatchPlayer* holder = nullptr;
    MatchPlayer* passTarget = nullptr;
    MatchPlayer* receiver = nullptr;
    MatchPlayer* taker = nullptr;
    MatchPlayer* fouled = nullptr;
    MatchPlayer* fouling = nullptr;
    std::int32_t possessionSide = 0;
    MatchVector flightStart;
    MatchVector flightEnd;
    MatchVector restartPoint;
    float flightDuration = 0.0f;
    float arcPace = 0.0f;
    std::uint8_t flags = 0;

    // Nobody involved, side 999, vectors 0, duration and pace 1.0, bounce
    // count 1, not lofted.
    static BallStateRecord Cleared();
    std::int32_t BounceCount() const { return flags & kBounceMask; }
    bool Lofted() const { return (flags & kLoftedBit) != 0; }
};

using BallStateRing = HistoryRing<BallStateRecord>;

class MatchBallState {
public:
    MatchBallState();
    ~MatchBallState();
    MatchBallState(const MatchBallState&) = delete;
    MatchBallState& operator=(const MatchBallState&) = delete;

    // Owner null, in play, no overview point, history empty with capacity
    // 25, live record cleared (display positions and arc height kept).
    void Reset();
    // Reset and belong to the match; nothing for a null match.
    void Attach(LiveMatch* match);
    LiveMatch* Owner() const { return owner_; }
    // The history emptied and the live record cleared, for a new engine run
    // (owner, out-of-play code and overview point kept).
    void ResetHistory();

    // History view readers.
    MatchPlayer* GetHolder() const { return View().holder; }
    MatchPlayer* GetPassTarget() const { return View().passTarget; }
    MatchPlayer* GetReceiver() const { return View().receiver; }
    MatchPlayer* GetTaker() const { return View().taker; }
    MatchPlayer* GetFouledPlayer() const { return View().fouled; }
    MatchPlayer* GetFoulingPlayer() const { return View().fouling; }
    std::int32_t GetPossessionSide() const { return View().possessionSide; }
    const MatchVector& GetFlightStart() const { return View().flightStart; }
    const MatchVector& GetFlightEnd() const { return View().flightEnd; }
    const MatchVector& GetRestartPoint() const { return View().restartPoint; }
    float GetFlightDuration() const { return View().flightDuration; }
    bool IsLofted() const { return View().Lofted(); }
    float GetArcPace() const { return View().arcPace; }
    std::int32_t GetBounceCount() const { return View().BounceCount(); }

    // Live record writers.
    void SetFlightStart(const MatchVector& v) { live_.flightStart = v; }
    void SetFlightEnd(const MatchVector& v) { live_.flightEnd = v; }
    void SetRestartPoint(const MatchVector& v) { live_.restartPoint = v; }
    void SetFlightDuration(float t) { live_.flightDuration = t; }
    void SetArcPace(float p) { live_.arcPace = p; }
    void SetLofted(bool on);
    void SetBounceCount(std::int32_t n);
    void ResetFlightFlags();
    void SetHolder(MatchPlayer* p);
    void SetPassTarget(MatchPlayer* p);
    void SetReceiver(MatchPlayer* p);
    void SetTaker(MatchPlayer* p);
    void SetFouledPlayer(MatchPlayer* p) { live_.fouled = p; }
    void SetFoulingPlayer(MatchPlayer* p) { live_.fouling = p; }
    void SetPossessionSide(std::int32_t side) { live_.possessionSide = side; }
    void ClearPlayers();
    // Clears the taker of the record the history view reads (the live one
    // inside the engine, else the displayed one), so a shown goal is booked
    // once.
    void ClearViewedTaker();
    BallStateRecord& Live() { return live_; }
    const BallStateRecord& Live() const { return live_; }
    const BallStateRing& History() const { return history_; }

    // Zone tests on the flight end for a player's direction of play.
    bool IsInOwnHalf(const MatchPlayer* p) const;
    bool IsInAttackingHalf(const MatchPlayer* p) const;
    bool IsInOwnPenaltyArea(const MatchPlayer* p) const;
    bool IsInOpponentPenaltyArea(const MatchPlayer* p) const;
    bool IsNearOwnGoalLine(const MatchPlayer* p) const;
    bool IsInDefensiveThird(const MatchPlayer* p) const;
    bool IsInAttackingThird(const MatchPlayer* p) const;
    bool IsWide() const;

    // Restart spots.
    void PlaceAtCentreSpot();
    void PlaceForGoalKick();
    void PlaceForCorner();
    void SettleAtCurrentPosition();

    // At every situation change: the ball lies at its flight end and the
    // possession side follows the players involved.
    void BeginSituation();
    // Shirt slots of the `count` active starters of each side nearest the
    // flight end, -1 for an empty place; nothing for a count outside 1..11.
    void NearestPlayers(std::int32_t* home, std::int32_t* away, std::int32_t count, bool includeKeepers) const;

    void PushLive() { history_.Push(live_); }
    void PopHistory() { history_.Pop(); }

    // Display.
    const MatchVector& DisplayPosition() const { return displayPosition_; }
    void SetDisplayPosition(const MatchVector& v);
    MatchVector OverviewPosition() const;
    void SetOverviewPoint(float* point) { overviewPoint_ = point; }
    void UpdateOverviewPoint() const;

    std::int32_t OutOfPlay() const { return outOfPlay_; }
    void SetOutOfPlay(std::int32_t code) { outOfPlay_ = code; }
    float ArcHeight() const { return arcHeight_; }
    void SetArcHeight(float h) { arcHeight_ = h; }

private:
    const BallStateRecord& View() const { return HistoryView(history_, live_); }
    void PlaceAt(const MatchVector& spot);
    std::int32_t SideOf(const MatchPlayer* p) const;

    LiveMatch* owner_ = nullptr;
    MatchVector displayPosition_;
    MatchVector previousDisplayPosition_;
    float* overviewPoint_ = nullptr;
    std::int32_t outOfPlay_ = 0;
    float arcHeight_ = 0.0f;
    BallStateRing history_;
    BallStateRecord live_ = BallStateRecord::Cleared();
};

}  // namespace varnok
