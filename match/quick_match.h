#pragma once
// The quick match: plays every fixture that nobody watches. It keeps two
// quick match states: the committed one (A), where everything final lives,
// and the working one (B) that each projection of the rest of the match
// writes. A match is played window by window: project the rest of the match
// into B, commit B up to the next key event (a sending-off or an injury
// foul) into A, project again from there; when no key event is left the
// rest is committed and the fixture's rules decide on extra time and a
// penalty shoot-out. After the last window the post-match steps carry A
// into the players, their contracts, the clubs and the fixture's record.
//
// The world owns one quick match; it plays one fixture at a time and is not
// re-entrant. Every random number is a step of the world's global
// generator, so the order of the steps decides the result.

#include <cstdint>

#include "match/quick_match_entry.h"
#include "match/quick_projection.h"
#include "match/quick_side.h"

namespace varnok {

class Fixture;
class GameWorld;
class Player;
class PlayerContract;

class QuickMatch : public QuickMatchEngine {
public:
    // Outcome codes of DecideOutcome.
    static constexpr std::int32_t kMatchOver = 7;
    static constexpr std::int32_t kExtraTimeDue = 8;
    static constexpr std::int32_t kPenaltiesDue = 9;
    static constexpr std::int32_t kReplayDue = 10;
    static constexpr std::int32_t kGoOn = 11;
    // A player must have played this long for a clean-sheet credit.
    static constexpr std::int32_t kCleanSheetMinutes = 70;
    // Shoot-out rounds before the tie rule.
    static constexpr std::int32_t kShootOutRounds = 5;

    explicit QuickMatch(GameWorld* world);
    ~QuickMatch() override;
    QuickMatch(const QuickMatch&) = delete;
    QuickMatch& operator=(const QuickMatch&) = delete;

    // Prepares the fixture: kSetupOk, or kSetupNotPlayable when a club is
    // missing or a team sheet has fewer than eleven existing, active
    // starters.
    std::int32_t Setup(Fixture& fixture) override;
    // Plays the fixture prepared by Setup to its end and writes everything
    // back; the quick match is idle afterwards. Nothing for a fixture other
    // than the prepared one.
    void Play(Fixture& fixture) override;

    // 11 while normal time is not over; else one global draw and 8, 9, 10
    // or 7 from the fixture's rules.
    std::int32_t DecideOutcome();
    // 90, or 120 once A's normal time is over.
    std::int32_t MatchLength() const { return a_.MatchLength(); }

    // Five rounds of kicks (fewer with fewer takers), ended early once the
    // lead exceeds the rounds left, then the tie rule in the home side's
    // favour. Writes the shoot-out goals and the takers' marks into A.
    void PenaltyShootOut();

    // The post-match steps, in the order Play calls them.
    void CreditCleanSheetClauses();
    void CreditGoals();
    void CreditDiscipline();
    // A's attendance (0, nothing stored, when a club is missing).
    std::int32_t SetAttendance();
    void AddSeasonStatistics();
    void RatePlayers();

    // The post-match steps in their order, the record written and the
    // clubs told; the quick match is idle afterwards.
    void WriteBack();

    // The committed and the working state.
    QuickSide& Committed() { return a_; }
    QuickSide& Working() { return b_; }
    QuickProjection& Projection() { return projection_; }
    Fixture* CurrentFixture() const { return fixture_; }
    // Stores the fixture without preparing anything (for the post-match
    // steps run on a state built by hand).
    void SetFixture(Fixture* fixture) { fixture_ = fixture; }

private:
    // One window loop of Play: project, commit up to the next key event,
    // decide the phase. The last pass ends the loop.
    void PlayWindows();
    // The player's contract when one of his clause flags is set; null.
    PlayerContract* ClauseContract(const Player& player) const;

    GameWorld* world_ = nullptr;
    Fixture* fixture_ = nullptr;
    QuickSide a_;
    QuickSide b_;
    QuickProjection projection_;
    std::int32_t windows_ = 0;
    std::int32_t matches_ = 0;
};

}  // namespace varnok
