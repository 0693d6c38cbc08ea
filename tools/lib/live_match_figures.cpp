/*
 * Adds up statistics of live matches and puts them into words. AddStep looks at one moment of a
 * match and sorts an offside call by the play before it and by its place, while AddPlay adds the
 * counters kept by the sides and players. The text functions turn these sums into averages over
 * `results.matches`, which neither of the two advances. QuickResults separates the other matches
 * of a season from the live ones.
 */
#include "tools/lib/live_match_figures.h"

#include <algorithm>

#include "match/live/history_ring.h"
#include "match/live/live_match.h"
#include "match/live/match_ball_state.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "match/live/pitch_constants.h"

namespace varnok {

namespace {

// part / whole with two decimals, "0.00" for no whole.
std::string Hundredths(std::int64_t part, std::int64_t whole) {
    // Adding half of `whole` rounds to the nearest hundredth: 8 goals in 3 matches give 801 / 3 =
    // 267, printed as "2.67". A remainder below 10 gets a leading zero, so 205 reads "2.05".
    const std::int64_t value = whole <= 0 ? 0 : (part * 100 + whole / 2) / whole;
    const std::string cents = std::to_string(value % 100);
    return std::to_string(value / 100) + "." + (cents.size() < 2 ? "0" : "") + cents;
}

// part / whole as a percentage with one decimal.
std::string Percent(std::int64_t part, std::int64_t whole) {
    // Works in tenths of a percent, rounded the same way: 2 of 3 gives 2001 / 3 = 667, printed as
    // "66.7%".
    const std::int64_t tenths = whole <= 0 ? 0 : (part * 1000 + whole / 2) / whole;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

}  // namespace

// The counters are read and not reset here, so a second call on the same totals would count them
// twice.
void LiveMatchFigures::AddPlay(const LiveMatch& match) {
    for (const MatchSide* side : {&match.Home(), &match.Away()}) {
        offsides += side->CountReceiverMarks();
        shots += side->CountShots();
        shotsOnTarget += side->CountShotsOnTarget();
        for (std::int32_t i = 0; i < MatchSide::kPlayers; ++i) {
            const std::uint32_t counters = side->Player(i).countersA;
            passesPlayed += MatchPlayer::PassesPlayed::Get(counters);
            passesCompleted += MatchPlayer::PassesCompleted::Get(counters);
        }
    }
}

// Each call that sees the set-up situation after one of the listed plays counts an offside, so the
// totals rely on that situation being seen once per free kick.
void LiveMatchFigures::AddStep(const LiveMatch& match) {
    const PhaseRecord& shown = HistoryView(match.History(), match.Live());
    // The own-half free kick follows an offside only from these plays;
    // after a foul it follows the foul's own situations.
    if (shown.situation != kSituationOwnHalfFreeKickSetUp) return;
    Play play;
    switch (shown.previousSituation) {
        case kSituationBallHolderDecision:
            play = kPass;
            break;
        case kSituationLongBallIntoSpace:
            play = kLongBall;
            break;
        case kSituationThroughBallIntoSpace:
            play = kThroughBall;
            break;
        case kSituationCrossIntoBox:
            play = kCross;
            break;
        case kSituationDirectFreeKickShot:
        case kSituationCentralFreeKickPass:
        case kSituationOwnHalfFreeKickPass:
        case kSituationWideFreeKickCross:
            play = kFreeKick;
            break;
        default:
            return;
    }
    // Reached only when the play is known, so `offsideCalls` stays equal to the sum of
    // `callsAfter` and to the sum of `callsAt`.
    ++offsideCalls;
    ++callsAfter[play];
    // The offender stands in the half he attacks, so the nearer goal line
    // is his.
    const float z = match.Ball().GetRestartPoint().z;
    // The distance to the nearer goal line: a z of 10 and a z of kLength - 10 both give 10.
    const float depth = std::min(z, pitch::kLength - z);
    // The box is tested first, so kInThird takes only points at least kPenaltyAreaDepth from the
    // line.
    ++callsAt[depth < pitch::kPenaltyAreaDepth ? kInBox
              : depth < pitch::kLength / 3.0f  ? kInThird
                                               : kFarther];
}

// Expects `live` to be a part of `season`: 380 matches with 10 of them live leave 370. A
// difference below zero becomes 0.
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

// Offsides are averaged over matches, but completed passes are a share of the passes played. With
// no matches or no passes the figures read 0.00 and 0.0%.
std::string LiveFiguresText(const LiveMatchFigures& figures) {
    return ResultsText(figures.results) + ", offsides " +
           Hundredths(figures.offsides, figures.results.matches) + " per match, passes completed " +
           Percent(figures.passesCompleted, figures.passesPlayed);
}

// Each figure is rounded by itself, so the parts in brackets may differ from their total by a few
// hundredths. "Offsides counted" comes from the receiver marks and not from the calls AddStep
// recognises, so the two can differ.
std::string SurveyText(const LiveMatchFigures& f) {
    const std::int64_t n = f.results.matches;
    auto per = [n](std::int64_t v) { return Hundredths(v, n); };
    return "goals " + per(f.results.goals) + ", shots " + per(f.shots) + " (on target " +
           per(f.shotsOnTarget) + "), offside calls " + per(f.offsideCalls) + " (after a pass " +
           per(f.callsAfter[LiveMatchFigures::kPass]) + ", a long ball " +
           per(f.callsAfter[LiveMatchFigures::kLongBall]) + ", a through ball " +
           per(f.callsAfter[LiveMatchFigures::kThroughBall]) + ", a cross " +
           per(f.callsAfter[LiveMatchFigures::kCross]) + ", a free kick " +
           per(f.callsAfter[LiveMatchFigures::kFreeKick]) + "; in the box " +
           per(f.callsAt[LiveMatchFigures::kInBox]) + ", in the attacking third " +
           per(f.callsAt[LiveMatchFigures::kInThird]) + ", farther " +
           per(f.callsAt[LiveMatchFigures::kFarther]) + "), offsides counted " + per(f.offsides) +
           ", passes played " + per(f.passesPlayed) + " (completed " +
           Percent(f.passesCompleted, f.passesPlayed) + ")";
}

}  // namespace varnok
