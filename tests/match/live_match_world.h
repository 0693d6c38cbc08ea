#pragma once
// A world for the watched match, built in code: two clubs of 16 players
// (home players 1..16, away 101..116, each squad's first a goalkeeper), a
// 20,000-seat stadium both clubs play in, a user managing the home club, a
// league and a cup competition (the cup plays extra time and penalties), and
// one fixture of each between the two clubs. The world's live match runs a
// fixture frame by frame without a window, with its real situation decision
// and handler table; a test may script the open-play steps instead (see
// SetScript).

#include <cstdint>
#include <functional>
#include <memory>

#include "competitions/fixture.h"
#include "match/live/live_match.h"
#include "tests/people/people_world.h"

namespace varnok {
class Club;
class Competition;
class UserManager;
}  // namespace varnok

namespace varnok::test {

class LiveMatchWorld {
public:
    static constexpr std::uint16_t kHomeClub = 1;
    static constexpr std::uint16_t kAwayClub = 2;
    static constexpr std::uint16_t kStadium = 1;
    static constexpr std::int32_t kLeagueSlot = 1;
    static constexpr std::int32_t kCupSlot = 2;
    static constexpr std::int32_t kSquad = 16;
    static constexpr std::uint16_t kHomeFirstPlayer = 1;
    static constexpr std::uint16_t kAwayFirstPlayer = 101;
    // The sending-off word the scorer lines use.
    static constexpr const char* kSentOff = "sent off";

    LiveMatchWorld();
    ~LiveMatchWorld();
    LiveMatchWorld(const LiveMatchWorld&) = delete;
    LiveMatchWorld& operator=(const LiveMatchWorld&) = delete;

    GameWorld& World() { return people_.World(); }
    LiveMatch& Match() { return *match_; }
    Fixture& LeagueFixture() { return league_; }
    Fixture& CupFixture() { return cup_; }
    Club& HomeClub();
    Club& AwayClub();
    UserManager& User();

    // A scripted step: with a script set, every situation's handler is the
    // harness's, which runs the script once in each step of a phase with a
    // situation decision (for the first player to act, after the decision;
    // the live record is the one being computed) and gives every player the
    // default move. A null script puts the real handler table back.
    using Script = std::function<void(LiveMatch&)>;
    void SetScript(Script script);
    // The plainest script: every open-play step lasts `ticks`, in the
    // situation the decision chose.
    static Script TimedSteps(float ticks = 250.0f);
    // Placing for a step computed by hand: a starter's live position and
    // destination; every starter 1,000 apart across the pitch (x from 500),
    // the home side at z = homeZ and the away side at awayZ; the ball's
    // flight start, end and restart point.
    static void Place(MatchPlayer& player, const MatchVector& at);
    void LineUp(float homeZ, float awayZ);
    void PlaceBall(const MatchVector& at);

    // The formation data a real world loads from its archive: the 25 sample
    // formation records in the archive's order and the sample position
    // table. Without it no side has a back line or a midfield (every
    // outfield player counts as a forward) and no defender can be chosen to
    // take the own-half and central free kicks. Call before SetupFixture,
    // which assigns the set-piece takers.
    void LoadSampleFormations();

    // Frames of Update(step) until the displayed phase is `phase`; -1 when
    // `maxFrames` pass first.
    std::int32_t RunUntilPhase(std::int32_t phase, float step, std::int32_t maxFrames);
    // What the match page does when the user leaves a finished match: the
    // write-back (its answer is returned), then for a fixture that is not a
    // friendly the home and the away manager learn the result and the table
    // takes it, then the user's tactic is restored and the match reset.
    std::int32_t LeaveFinishedMatch();

private:
    static std::int32_t ScriptedHandler(MatchPlayer* player);

    PeopleWorld people_;
    LiveMatch* match_ = nullptr;
    Competition* leagueCompetition_ = nullptr;
    Competition* cupCompetition_ = nullptr;
    Fixture league_;
    Fixture cup_;
    Script script_;
};

}  // namespace varnok::test
