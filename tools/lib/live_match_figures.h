#pragma once
// What the live matches of a run came to: their results counted as the
// season's figures count a played fixture, and both sides' offsides and
// passes. With the season's figures they split a season's results into the
// quick matches' and the live ones'. Step by step they also count every
// offside decision (a side's offside statistic is raised for only some of
// them once it has three), with the play it followed and how deep it lay.

#include <array>
#include <cstdint>
#include <string>

#include "competitions/season_figures.h"

namespace varnok {

class LiveMatch;

struct LiveMatchFigures {
    // The plays an offside decision follows, in this order.
    enum Play { kPass, kLongBall, kThroughBall, kCross, kFreeKick, kPlays };
    // How far the offside spot lies from the goal line the offender attacks:
    // within the penalty area's depth (3,000), within the attacking third
    // (5,667), farther.
    enum Depth { kInBox, kInThird, kFarther, kDepths };

    SeasonResults results;
    // The sides' offside statistic (a side's counter stops being raised
    // every time once it has three).
    std::int64_t offsides = 0;
    std::int64_t passesPlayed = 0;
    std::int64_t passesCompleted = 0;
    std::int64_t shots = 0;
    std::int64_t shotsOnTarget = 0;
    // Every offside decision of the displayed steps.
    std::int64_t offsideCalls = 0;
    std::array<std::int64_t, kPlays> callsAfter{};
    std::array<std::int64_t, kDepths> callsAt{};

    // Both sides' offsides, passes and shots of a finished match, read
    // before it is left (leaving resets the sides).
    void AddPlay(const LiveMatch& match);
    // The step the display has just reached; call once for each displayed
    // step (a frame whose clock is the displayed step's start shows a new
    // one). An offside decision is the step that turned a pass, long ball,
    // through ball, cross or free kick into the offside free kick (29).
    void AddStep(const LiveMatch& match);
};

// The season's results less the live matches' (counts below 0 clamp to 0).
SeasonResults QuickResults(const SeasonResults& season, const SeasonResults& live);

// "<n> matches, <g.gg> goals per match, home <h>%, draws <d>%, away <a>%".
std::string ResultsText(const SeasonResults& results);

// ResultsText of the live results, then ", offsides <o.oo> per match,
// passes completed <p>%".
std::string LiveFiguresText(const LiveMatchFigures& figures);

// Per live match: "goals <g.gg>, shots <s.ss> (on target <t.tt>), offside
// calls <c.cc> (after a pass .., a long ball .., a through ball .., a cross
// .., a free kick ..; in the box .., in the attacking third .., farther ..),
// offsides counted <o.oo>, passes played <p.pp> (completed <q>%)".
std::string SurveyText(const LiveMatchFigures& figures);

}  // namespace varnok
