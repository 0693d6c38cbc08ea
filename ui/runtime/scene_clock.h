#pragma once
// cUI_SceneClock: the UI's time base, counted in steps. In real-time mode the
// per-frame step is scaled by the measured frame time so that the time
// advances by the target rate (50 steps per second) whatever the frame rate.
// Each tick steps the current scene's events to the new time.

#include <cstdint>

namespace varnok::ui {

class cUI_SceneClock;

using ClockStartHook = void (*)(float speed);
using ClockStopHook = void (*)(cUI_SceneClock* clock);
using ClockMillisecondSource = std::int32_t (*)();

class cUI_SceneClock {
public:
    static constexpr float kEndTime = 1620000.0f;
    static constexpr float kTargetRate = 50.0f;

    cUI_SceneClock() { Reset(); }
    ~cUI_SceneClock();
    cUI_SceneClock(const cUI_SceneClock&) = delete;
    cUI_SceneClock& operator=(const cUI_SceneClock&) = delete;

    // Every field back to its default; the three hooks stay.
    void Reset();
    void SetHooks(ClockStartHook start, ClockStopHook stop, ClockMillisecondSource source) {
        startHook_ = start;
        stopHook_ = stop;
        source_ = source;
    }

    // Reads the source into both ticks, resets the frame measurement and
    // sets the speed of the mode (0 and 12 stop, 1 play, 2 backwards, 3/4
    // fast x4, 5/6 slow x0.5, 7/8 double, 9/10 quarter; 11 and above 12
    // keep the speed); stores the mode.
    void SetMode(std::int32_t mode);
    // Runs the stop hook for 0 and the start hook when the speed leaves 0.
    void SetSpeed(float speed);
    // The new last tick (the current tick + 50), or 0 without a source.
    std::int32_t Restart();
    // Advances the time by the (scaled) speed and steps the current scene to
    // it. Writes 1 into *ran when given; returns the mode.
    std::int32_t Tick(std::int32_t* ran = nullptr);
    // Steps the current scene to t; ignored for t < 0 or t beyond the end time.
    void GotoTime(float t);

    float time = 0;
    float previousTime = 0;
    float endTime = kEndTime;
    float frameRecord = 0;
    float frameRate = kTargetRate;
    std::int32_t realTime = 1;
    float targetRate = kTargetRate;
    std::uint32_t statusBits = 0;

    std::int32_t Mode() const { return mode_; }
    float Speed() const { return speed_; }
    float Scale() const { return scale_; }
    bool Wrapped() const { return wrapped_ != 0; }

private:
    std::int32_t mode_ = 0;
    float speed_ = 0;
    float scale_ = 1.0f;
    std::int32_t wrapped_ = 0;
    std::int32_t lastTick_ = 0;
    std::int32_t currentTick_ = 0;
    ClockStartHook startHook_ = nullptr;
    ClockStopHook stopHook_ = nullptr;
    ClockMillisecondSource source_ = nullptr;
};

}  // namespace varnok::ui
