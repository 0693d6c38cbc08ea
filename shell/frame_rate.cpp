#include "shell/frame_rate.h"

#include "shell/loop_clock.h"
#include "ui/runtime/scene_clock.h"

namespace varnok::shell {

namespace {

// Milliseconds from `from` to `to` on a tick count that wraps: the
// difference taken as a signed 32-bit word.
std::int32_t Elapsed(std::int32_t from, std::int32_t to) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
}

}  // namespace

FrameRateMeter::FrameRateMeter() : rate_(ui::cUI_SceneClock::kTargetRate) {}

void FrameRateMeter::Start(LoopClock& clock) {
    windowStart_ = clock.TickCount();
    lastTick_ = windowStart_;
    frames_ = 0;
}

void FrameRateMeter::Pass(bool active, LoopClock& clock, ui::cUI_SceneClock* sceneClock) {
    if (!active) {
        if (sceneClock) sceneClock->statusBits |= kClockInactiveBit;
        clock.Sleep(kInactiveSleepMs);
        resumeCountdown_ = 1;
        if (sceneClock) sceneClock->frameRate = rate_;
        return;
    }
    if (resumeCountdown_ != 0) {
        // The pass after the pause would count the pause: start a new window.
        if (sceneClock) sceneClock->frameRate = rate_;
        --resumeCountdown_;
        lastTick_ = windowStart_ = clock.TickCount();
        frames_ = 0;
        return;
    }
    ++frames_;
    const std::int32_t now = clock.TickCount();
    lastTick_ = now;
    if (Elapsed(windowStart_, now) > kRateWindowMs) {
        rate_ = static_cast<float>(frames_) * 10.0f;
        if (sceneClock) sceneClock->frameRate = rate_;
        frames_ = 0;
        windowStart_ = now;
    }
}

}  // namespace varnok::shell
