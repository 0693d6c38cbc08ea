#pragma once
// The user's match day in the world runner, as the screens play it: after the
// day the runner advanced, each unplayed fixture of the user's club that day
// is taken as the match-day message is opened (request 6 plays the other
// fixtures of its competition that day), then LiveMatch::SetupFixture,
// KickOff(256), one Update per frame until the displayed phase is the end, and
// what the match page does when the user leaves a finished match: EndMatch,
// the managers' fixture-played, the table's AddResult, StoreUserTactic and
// Reset. Without a display this is the match page's skip: the live match is
// played to its end. The watched run (tools/watched_fixtures.h) adds the
// trace, the pictures and the report through the hooks.
//
// When a side cannot field its team at the kick-off the user's preferred
// tactic is filled again from his fit players (as picking the team again
// does) and the match is set up once more; a fixture that still cannot be
// played live is played by the quick match, as the day loop plays every other
// fixture. A match whose display has not ended after the frame bound has
// stalled: the run stops with the match, its clock, phase and situation named.

#include <cstdint>
#include <functional>
#include <string>

#include "tools/lib/world_runner.h"

namespace varnok {

class Fixture;
class GameWorld;
class LiveMatch;

// What the frames of a kicked-off match came to.
struct FramesPlayed {
    std::int64_t frames = 0;
    // Engine steps: the 25 that filled the delay line at the kick-off and
    // every one computed during the frames.
    std::int64_t steps = 0;
    // The displayed phase reached the end of the match.
    bool ended = false;
};

// Runs Update(frameStep) frames on a match after its KickOff until the
// displayed phase is the end or `maxFrames` frames have passed; `onFrame`
// (when set) is called after each frame with its number from 1.
FramesPlayed PlayFrames(LiveMatch& match, float frameStep, std::int64_t maxFrames,
                        const std::function<void(std::int64_t frame)>& onFrame = {});

struct UserMatchSettings {
    static constexpr std::int64_t kDefaultMaxFrames = 1000000;
    // Ticks of the match clock a frame advances (the fastest display speed).
    float frameStep = 8.0f;
    // Frames a match may take before it counts as stalled.
    std::int64_t maxFrames = kDefaultMaxFrames;
    // Called after each frame; none when empty.
    std::function<void(const LiveMatch& match, std::int64_t frame)> onFrame;
    // Called with the finished match before it is written back.
    std::function<void(const LiveMatch& match)> beforeLeaving;
};

// How one of the user's fixtures was played.
struct UserMatchPlayed {
    // False: played by the quick match for the reason in `note`.
    bool live = true;
    std::string note;
    FramesPlayed frames;
};

// Plays one fixture of the user's club as described above; the reason when
// the run must stop (a stalled match, a match not written back), else empty.
std::string PlayUserFixture(GameWorld& world, Fixture& fixture, const UserMatchSettings& settings,
                            UserMatchPlayed& played);

// The user's match day: each unplayed fixture of his club today, after
// request 6, is given to `play`; the first reason to stop, else empty.
std::string PlayUserMatchDay(GameWorld& world, const WorldRequestServer& serve,
                             const std::function<std::string(Fixture& fixture)>& play);

}  // namespace varnok
