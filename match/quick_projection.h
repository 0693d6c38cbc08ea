#pragma once
// The projection of a quick match: the rest of the match simulated at once
// into the working state, from the committed state's phase. It fixes each
// side's totals, shares them out to the players and writes the timed events
// that the window commits then carry into the committed state.
//
// Every draw is one step of the world's global generator, taken in the
// order the steps give; all arithmetic is single precision.

#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

class Fixture;
class QuickSide;
class QuickTeamSheet;
struct QuickSheetEntry;

class QuickProjection {
public:
    // The committed state (its phase sets the match length) and the working
    // state the projection writes.
    QuickProjection(QuickSide& committed, QuickSide& working) : committed_(committed), working_(working) {}

    // A player reference (type 3) of an existing, active, uninjured player
    // whose entry in the working state is neither substituted nor off.
    bool IsInPlay(ObjectRef player) const;

    // Each in-play starter but the keeper: one uniform draw U, then tackles
    // by group from U and C = (a26 + a25 + a24) / 300; added to the side.
    void DistributeTackles(std::int32_t side);
    // 1.0 plus the in-play outfielders' 0.6 a18 + 0.2 a10 + 0.2 a8, over
    // their count and 100; 1.0 when there is none.
    float TeamPassingQuality(std::int32_t side) const;
    // Both sides' pass totals around 225 (two uniform draws, home first),
    // moved by the difference of their passing quality.
    void ComputePassTotals();
    // The side's passes shared out by third and position group, neighbours
    // in a group settling a signed share between them.
    void DistributePasses(std::int32_t side);
    // Each in-play starter's pass completion (one draw each) and the side's
    // average over the players who passed.
    void ComputePassCompletion(std::int32_t side);

    // One side's fouls, bookings and sendings-off for the rest of the match,
    // the fouls given to players, injury fouls with their victims and the
    // timed sending-off and injury events. Nothing unless both clubs are set
    // up and can field a team for the competition.
    void SimulateDiscipline(std::int32_t side);
    // A player of the other side's starters 2..11 in play whom the fouler's
    // line and side may foul (one draw among them); empty, with no draw,
    // when there is none.
    ObjectRef PickFoulVictim(const QuickSheetEntry& fouler, const QuickSheetEntry (&opponents)[11]) const;
    // The minutes a sent-off home starter is given in the working state (one
    // draw each); no commit carries them.
    void DrawSentOffMinutes();
    // Corners of both sides from their control of the far third (one signed
    // draw each, home first), 0..15.
    void ComputeCorners();
    // Penalties awarded from the fouls in each side's own third (at most 3
    // a side, 4 in all), then taken at once by the other side's designated
    // taker (else its best finisher in play); a scored kick is a goal slot
    // with its minute. A side with no taker in play takes none.
    void SimulatePenalties();
    // True when the taker beats the keeper of `keeperSide` (two signed
    // draws); false, with no draw, without an active keeper and taker.
    bool PenaltyKickScores(std::int32_t keeperSide, ObjectRef taker);
    // Both sides' shots from the balance of play, at most 38 each.
    void ComputeShotTotals();
    // The side's shots given to its outfield starters by position, with
    // shots on target, dead shots and secondary shots.
    void DistributeShots(std::int32_t side);
    // Every shot on target that is not dead becomes a goal or a save against
    // the other side's defence rating.
    void ResolveChances();
    // The share of chances a finishing edge x converts: 0.1..0.5 from the
    // challenge table, x held within -0.99..0.99.
    static float ChanceConversion(float x);
    // 1 when the home side may not score in this fixture, 2 the away side,
    // else 0: in a domestic cup, the only club of a top-flight league.
    std::int32_t BarredSide() const;
    // The same for any fixture (the watched match passes its own): 0 for
    // a null fixture or one without a competition definition.
    static std::int32_t BarredSide(const Fixture* fixture);
    // The rule itself: a cup-type fixture outside the European cups bars the
    // side whose club alone plays in a top-flight league.
    static std::int32_t BarredSideRule(bool domesticCup, bool homeTopFlight, bool awayTopFlight);
    // One projection of the rest of the match into the working state, its
    // steps (and so its draws) in this order: the balance of play, tackles,
    // discipline, pass totals, passes, pass completion, corners, penalties,
    // shot totals, shots, the chances resolved, the sent-off minutes; each
    // step of two sides takes the home side first. Nothing without both
    // team sheets.
    void SimulateMinute();

    // The length of the match being projected (the committed state's).
    std::int32_t MatchLength() const;

    QuickSide& Committed() { return committed_; }
    QuickSide& Working() { return working_; }

private:
    QuickTeamSheet* Sheet(std::int32_t side) const;
    // Both clubs set up and able to field a team for the competition.
    bool DisciplineApplies() const;
    // trunc(ratio x match length) of an event, the ratio pushed later by a
    // draw when it is below 0.8.
    std::int32_t EventMinute(float ratio) const;
    void InjuryFoul(std::int32_t side, const QuickSheetEntry& fouler, const QuickSheetEntry (&opponents)[11],
                    std::int32_t foulsLeft, std::int32_t totalFouls);
    void SendOff(std::int32_t side, QuickSheetEntry& entry, std::int32_t minute);
    void GiveCards(std::int32_t side, std::int32_t cards, std::int32_t& sendingsOff, std::int32_t totalFouls);
    void GiveSendingsOff(std::int32_t side, std::int32_t& sendingsOff, std::int32_t totalFouls);
    void TakePenalties(std::int32_t side, std::int32_t barred);
    // The side's chances against the other side's defence rating; saves go
    // to the other side's keeper slot (none without one).
    void ResolveSideChances(std::int32_t side, float defence, QuickSheetEntry* keeper, std::int32_t barred);

    QuickSide& committed_;
    QuickSide& working_;
};

}  // namespace varnok
