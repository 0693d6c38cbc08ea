#pragma once
// The frame-rate measurement of the main loop's idle passes. Passes are
// counted over windows of just over 100 ms; at the end of a window the rate
// is count x 10 and goes to the UI scene clock. While the application is
// inactive every pass marks the clock inactive (status bit 0x2), sleeps
// 100 ms and gives the clock the last rate; the first active pass after that
// only starts a new window.

#include <cstdint>

namespace varnok::ui {
class cUI_SceneClock;
}

namespace varnok::shell {

class LoopClock;

inline constexpr std::uint32_t kClockInactiveBit = 0x2;
inline constexpr std::int32_t kInactiveSleepMs = 100;
inline constexpr std::int32_t kRateWindowMs = 100;

class FrameRateMeter {
public:
    FrameRateMeter();

    // Starts the first window now.
    void Start(LoopClock& clock);
    // One idle pass; `sceneClock` (may be null) receives the rate.
    void Pass(bool active, LoopClock& clock, ui::cUI_SceneClock* sceneClock);

    // The last measured rate (the clock's nominal rate before the first window ends).
    float Rate() const { return rate_; }
    std::int32_t FrameCount() const { return frames_; }
    std::int32_t WindowStart() const { return windowStart_; }

private:
    float rate_;
    std::int32_t frames_ = 0;
    std::int32_t windowStart_ = 0;
    std::int32_t lastTick_ = 0;
    std::int32_t resumeCountdown_ = 0;
};

}  // namespace varnok::shell
