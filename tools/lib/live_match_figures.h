#pragma once
// What the live matches of a run came to: their results counted as the
// season's figures count a played fixture, and both sides' offsides and
// passes. With the season's figures they split a season's results into the
// quick matches' and the live ones'.

#include <cstdint>
#include <string>

#include "competitions/season_figures.h"

namespace varnok {

class LiveMatch;

struct LiveMatchFigures {
    SeasonResults results;
    std::int64_t offsides = 0;
    std::int64_t passesPlayed = 0;
    std::int64_t passesCompleted = 0;

    // Both sides' offsides and passes of a finished match, read before it
    // is left (leaving resets the sides).
    void AddPlay(const LiveMatch& match);
};

// The season's results less the live matches' (counts below 0 clamp to 0).
SeasonResults QuickResults(const SeasonResults& season, const SeasonResults& live);

// "<n> matches, <g.gg> goals per match, home <h>%, draws <d>%, away <a>%".
std::string ResultsText(const SeasonResults& results);

// ResultsText of the live results, then ", offsides <o.oo> per match,
// passes completed <p>%".
std::string LiveFiguresText(const LiveMatchFigures& figures);

}  // namespace varnok
