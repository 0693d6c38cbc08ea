#pragma once
// The main loop's time: the millisecond tick count it measures the frame rate
// with and the sleep it takes while the application is inactive. The game
// uses the steady clock; tests hand the loop a clock they step themselves.

#include <cstdint>

namespace varnok::shell {

class LoopClock {
public:
    virtual ~LoopClock() = default;
    // Milliseconds since some fixed start; wraps around like a 32-bit word.
    virtual std::int32_t TickCount() = 0;
    virtual void Sleep(std::int32_t milliseconds) = 0;
};

// The steady clock and a real sleep (one object for the whole program).
LoopClock& SteadyLoopClock();

// The main loop's frame: one idle pass (a step and a draw) every
// 1000 / cUI_SceneClock::kTargetRate milliseconds.
inline constexpr std::int32_t kLoopFrameMs = 20;

// Paces a loop at one pass per `frameMs`: Wait sleeps until the next pass
// is due, each due one frame after the last. A loop that fell more than a
// frame behind (a slow frame, a pause) starts again from now instead of
// running passes back to back to catch up.
class LoopPacer {
public:
    LoopPacer(LoopClock& clock, std::int32_t frameMs);
    void Wait();

private:
    LoopClock& clock_;
    std::int32_t frameMs_;
    std::int32_t due_;
};

}  // namespace varnok::shell
