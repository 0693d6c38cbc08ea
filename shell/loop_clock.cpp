/*
 * Supplies the steady clock and the frame pacing: each Wait moves the due time on by one frame,
 * reads the clock once, and then sleeps, returns at once or restarts the schedule.
 */
#include "shell/loop_clock.h"

#include <chrono>
#include <thread>

namespace varnok::shell {

namespace {

class SteadyClock final : public LoopClock {
public:
    std::int32_t TickCount() override {
        using namespace std::chrono;
        const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        // The low 32 bits, as a tick count that wraps.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
    }
    void Sleep(std::int32_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

}  // namespace

LoopPacer::LoopPacer(LoopClock& clock, std::int32_t frameMs)
    : clock_(clock), frameMs_(frameMs), due_(clock.TickCount()) {}

void LoopPacer::Wait() {
    // Tick counts wrap: differences are taken as signed 32-bit words.
    due_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(due_) + static_cast<std::uint32_t>(frameMs_));
    const std::int32_t now = clock_.TickCount();
    const std::int32_t left =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(due_) - static_cast<std::uint32_t>(now));
    if (left > 0) {
        clock_.Sleep(left);
    } else if (left < -frameMs_) {
        // With 20 ms frames, a pass 15 ms late keeps the schedule, so the next wait is shorter;
        // one 50 ms late has left = -50, and the following pass falls due 20 ms from now.
        due_ = now;
    }
}

LoopClock& SteadyLoopClock() {
    static SteadyClock clock;
    return clock;
}

}  // namespace varnok::shell
