#include "tools/lib/live_match_figures.h"

#include <algorithm>

#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"

namespace varnok {

namespace {

// part / whole with two decimals, "0.00" for no whole.
std::string Hundredths(std::int64_t part, std::int64_t whole) {
    const std::int64_t value = whole <= 0 ? 0 : (part * 100 + whole / 2) / whole;
    const std::string cents = std::to_string(value % 100);
    return std::to_string(value / 100) + "." + (cents.size() < 2 ? "0" : "") + cents;
}

// part / whole as a percentage with one decimal.
std::string Percent(std::int64_t part, std::int64_t whole) {
    const std::int64_t tenths = whole <= 0 ? 0 : (part * 1000 + whole / 2) / whole;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

}  // namespace

void LiveMatchFigures::AddPlay(const LiveMatch& match) {
    for (const MatchSide* side : {&match.Home(), &match.Away()}) {
        offsides += side->CountReceiverMarks();
        for (std::int32_t i = 0; i < MatchSide::kPlayers; ++i) {
            const std::uint32_t counters = side->Player(i).countersA;
            passesPlayed += MatchPlayer::PassesPlayed::Get(counters);
            passesCompleted += MatchPlayer::PassesCompleted::Get(counters);
        }
    }
}

SeasonResults QuickResults(const SeasonResults& season, const SeasonResults& live) {
    auto less = [](std::int64_t a, std::int64_t b) { return std::max<std::int64_t>(a - b, 0); };
    SeasonResults quick;
    quick.matches = less(season.matches, live.matches);
    quick.goals = less(season.goals, live.goals);
    quick.homeWins = less(season.homeWins, live.homeWins);
    quick.draws = less(season.draws, live.draws);
    quick.awayWins = less(season.awayWins, live.awayWins);
    quick.extraTime = less(season.extraTime, live.extraTime);
    quick.shootouts = less(season.shootouts, live.shootouts);
    return quick;
}

std::string ResultsText(const SeasonResults& r) {
    return std::to_string(r.matches) + " matches, " + Hundredths(r.goals, r.matches) +
           " goals per match, home " + Percent(r.homeWins, r.matches) + ", draws " +
           Percent(r.draws, r.matches) + ", away " + Percent(r.awayWins, r.matches);
}

std::string LiveFiguresText(const LiveMatchFigures& figures) {
    return ResultsText(figures.results) + ", offsides " +
           Hundredths(figures.offsides, figures.results.matches) + " per match, passes completed " +
           Percent(figures.passesCompleted, figures.passesPlayed);
}

}  // namespace varnok
