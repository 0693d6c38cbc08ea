#pragma once
// The way in to the quick (unwatched) match simulation for a fixture: Setup
// prepares both teams (4 means the fixture cannot be played), Play runs the
// whole match and fills the fixture's match record, attendance included.
// A fixture plays itself through its world's quick match (QuickMatch); an
// engine installed here takes its place, so that the competition tests can
// play scripted scores.

#include <cstdint>

namespace varnok {

class Fixture;

class QuickMatchEngine {
public:
    static constexpr std::int32_t kSetupOk = 0;
    static constexpr std::int32_t kSetupNotPlayable = 4;

    virtual ~QuickMatchEngine() = default;
    // kSetupOk, or kSetupNotPlayable when the fixture cannot be played.
    virtual std::int32_t Setup(Fixture& fixture) = 0;
    // Plays the fixture set up last and writes its match record.
    virtual void Play(Fixture& fixture) = 0;
};

// The installed engine (not owned), or null: the world's quick match plays.
QuickMatchEngine* CurrentQuickMatchEngine();
// Installs `engine` (null removes it) and answers the one it replaces.
QuickMatchEngine* SetQuickMatchEngine(QuickMatchEngine* engine);

}  // namespace varnok
