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
    // A kicked lofted ball's bounces (flag not 0), drawn once: 1..3 when its
    // pass target's destination lies within 100 of the flight end, else 3..6;
    // 1 whatever was drawn in situation 58. Flag 0 makes the count 0 with no
    // draw. Answers the count.
    std::int32_t SetBounceCount(std::int32_t flag);
    // The count written as it stands (low four bits), no draw.
    void StoreBounceCount(std::int32_t n);
    void ResetFlightFlags();
    // A kick's end point moved by up to scale x 1000 (a cell) in x and in z,
    // truncated: the quadrant drawn first, then the x and the z offset. A
    // range of 0 gives an offset of 0 without a draw. Nothing without a live
    // match.
    void ScatterTarget(float scale);

    // The ball's place at the match clock: at the carrier's feet while the
    // holder runs, dribbles or carries it (situations 44, 49, 54, 62, 63),
    // else along its flight with a profile that speeds up over the first
    // tenth of the step, cruises to 7 tenths and slows to the end, reaching
    // the flight end exactly at the step's end; a lofted ball's height
    // added. With `store` it becomes the display position (and the overview
    // point follows unless the ball is carried). (0, 0, 0) and nothing
    // stored without a live match.
    MatchVector UpdateDisplayPosition(bool store);
    // A lofted ball's height at the clock, written into the point's y and
    // answered: arcs as many as the bounce count, the first peaking at a
    // sixth of the flight's ground length, each later one in proportion to
    // its length; 0 (the point unchanged) for a ground ball, at the step's
    // start, or without a live match; 0 once past the last arc.
    float BallHeight(MatchVector* point);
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
    void NearestPlayers(std::int32_t* home, std::int32_t* away, std::int32_t count,
                        bool includeKeepers) const;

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
