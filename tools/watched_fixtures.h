#pragma once
// The user's fixtures played as watched matches in the world runner: the
// user's match day as the runner plays it (tools/lib/user_match_day.h), frame
// by frame at the chosen speed, with a CSV trace line and a picture per frame
// as asked and a report of each match (score, scorers, cards, substitutions,
// shots, corners, fouls, possession, frames, steps, the table rows after it).
// A fixture that cannot be watched is played by the quick match, and the
// report says why.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/lib/live_match_figures.h"
#include "tools/lib/user_match_day.h"
#include "tools/lib/world_runner.h"
#include "tools/match_frames.h"

namespace varnok {

class Fixture;
class GameWorld;
class LiveMatch;

struct WatchSettings {
    static constexpr std::int64_t kDefaultMaxFrames = UserMatchSettings::kDefaultMaxFrames;

    // The frame step is 2^speed ticks (0..3).
    std::int32_t speed = 3;
    // Frames a match may take before it counts as stalled.
    std::int64_t maxFrames = kDefaultMaxFrames;
    // The CSV trace's host path; empty: none.
    std::string tracePath;
    // The host folder of the frame pictures (made when missing); empty: none.
    std::string framesFolder;
    // A picture of frames 1, 1 + every, 1 + 2 every, ... (a picture takes
    // about 12 ms to draw and write)
    std::int64_t every = 100;
};

struct WatchedGoal {
    std::string scorer;
    std::int32_t minute = 0;
};

struct WatchedCard {
    std::string player;
    std::int32_t minute = 0;
    bool red = false;
};

struct WatchedSubstitution {
    std::int32_t minute = 0;
    std::string incoming;
    std::string outgoing;
};

struct WatchedSide {
    std::string club;
    std::int32_t goals = 0;
    std::vector<WatchedGoal> scorers;
    std::vector<WatchedCard> cards;
    std::vector<WatchedSubstitution> substitutions;
    std::int32_t shots = 0;
    std::int32_t shotsOnTarget = 0;
    std::int32_t corners = 0;
    std::int32_t fouls = 0;
    std::int32_t possession = 0;
    std::int32_t shootoutGoals = 0;
    // The club's row of the competition's table after the match; empty
    // when the competition keeps no row for it.
    std::string tableRow;
};

struct WatchedMatch {
    std::int32_t number = 0;
    std::string date;
    std::string competition;
    // False: played by the quick match for the reason in `note`.
    bool watched = true;
    std::string note;
    WatchedSide sides[2];
    bool extraTime = false;
    bool shootout = false;
    FramesPlayed frames;
};

class WatchedFixtures {
public:
    explicit WatchedFixtures(WatchSettings settings);

    // Opens the trace and makes the pictures' folder; the reason when one
    // cannot be written.
    std::string Start();
    // The runner's day hook: watches the user's unplayed fixtures of the
    // day; the reason when the run must stop.
    std::string AfterDay(GameWorld& world, const WorldRequestServer& serve);
    // Closes the trace; the reason when writing it failed.
    std::string Finish();

    const std::vector<WatchedMatch>& Matches() const { return matches_; }
    const LiveMatchFigures& Figures() const { return figures_; }
    float FrameStep() const;
    // The report's lines: "watched matches: N (...)", "watched figures:
    // ..." (LiveFiguresText), "watched per match: ..." (SurveyText) and
    // each match's.
    std::string Report() const;

private:
    std::string Watch(GameWorld& world, Fixture& fixture);
    // The frame's trace line and picture.
    void Record(const LiveMatch& match, std::int64_t frame);

    WatchSettings settings_;
    MatchTrace trace_;
    // Made with the first picture: a run without pictures holds none.
    std::optional<PitchPicture> picture_;
    std::vector<WatchedMatch> matches_;
    // The watched matches' results, offsides, passes and shots together,
    // and every offside decision of their displayed steps.
    LiveMatchFigures figures_;
    // The first picture that could not be written.
    std::string pictureError_;
};

}  // namespace varnok
