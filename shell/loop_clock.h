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

}  // namespace varnok::shell
