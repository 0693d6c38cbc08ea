/*
 * Converts readings of a millisecond source into movement along a timeline and drives the current
 * scene along it. SetMode and SetSpeed choose the speed; Tick measures the interval since the
 * previous tick, scales the speed by it, bounds the result and passes it to the scene's StepTo. In
 * Tick, `time` is the starting point of the step and is written only on a wrap.
 */
#include "ui/runtime/scene_clock.h"

#include "ui/runtime/data_registry.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

void StepCurrentScene(float t) {
    cUI_System* system = cUI_System::Instance();
    if (system && system->CurrentScene()) system->CurrentScene()->StepTo(t);
}

}  // namespace

cUI_SceneClock::~cUI_SceneClock() {
    Reset();
    startHook_ = nullptr;
    stopHook_ = nullptr;
}

void cUI_SceneClock::Reset() {
    time = 0;
    previousTime = 0;
    endTime = kEndTime;
    mode_ = 0;
    speed_ = 0;
    frameRecord = 0;
    scale_ = 1.0f;
    statusBits = 0;
    wrapped_ = 0;
    lastTick_ = 0;
    currentTick_ = 0;
    frameRate = kTargetRate;
    realTime = 1;
    targetRate = kTargetRate;
}

void cUI_SceneClock::SetMode(std::int32_t mode) {
    // Both ticks get the same reading, so the interval before the mode change does not count in
    // the next frame's measurement.
    const std::int32_t now = source_ ? source_() : 0;
    lastTick_ = now;
    currentTick_ = now;
    frameRecord = 0;
    frameRate = kTargetRate;
    scale_ = 1.0f;
    static constexpr float kSpeeds[] = {0, 1, -1, 4, -4, 0.5f, -0.5f, 2, -2, 0.25f, -0.25f};
    if (mode >= 0 && mode <= 10)
        SetSpeed(kSpeeds[mode]);
    else if (mode == 12)
        SetSpeed(0);
    mode_ = mode;
}

void cUI_SceneClock::SetSpeed(float speed) {
    if (speed == 0) {
        if (stopHook_) stopHook_(this);
    } else if (speed_ == 0) {
        // A change from 1 to 4 runs no hook. The hook runs before speed_ is stored, so Speed()
        // still answers 0 inside it.
        if (startHook_) startHook_(speed);
    }
    speed_ = speed;
}

std::int32_t cUI_SceneClock::Restart() {
    if (!source_) return 0;
    currentTick_ = source_();
    lastTick_ = currentTick_ + 50;
    frameRate = kTargetRate;
    scale_ = 1.0f;
    return lastTick_;
}

std::int32_t cUI_SceneClock::Tick(std::int32_t* ran) {
    float a = time + speed_;
    float b = speed_;
    if (source_) currentTick_ = source_();
    if (realTime && targetRate > 0) {
        // At the default target rate a 40 ms frame gives a rate of 25 and a scale of 50 / 25 = 2,
        // so speed 1 moves by 2; a 20 ms frame moves by 1.
        const float frame = static_cast<float>(currentTick_ - lastTick_);
        lastTick_ = currentTick_;
        frameRate = 1000.0f / frame;
        scale_ = targetRate / frameRate;
        a = scale_ * speed_ + time;
        frameRecord = frame;
    } else {
        scale_ = 1.0f;
    }
    // Each UI update starts a fresh data-field refresh budget.
    if (cUI_DataRegistry* registry = cUI_DataRegistry::Instance()) registry->ResetFrameBudget();
    if (a < 0) {
        a = 0;
        b = time;
    }
    // A frame time of 0 gives an infinite rate and a scale of 0; a step that
    // is not a number moves nothing.
    if (!(a == a)) a = time;
    wrapped_ = 0;
    // Past the end the scene is stepped to 1, and Wrapped() stays true until the next tick.
    if (a > endTime) {
        time = 0;
        previousTime = 0;
        a = 1.0f;
        wrapped_ = 1;
    }
    StepCurrentScene(a);
    frameRecord += b;
    if (ran) *ran = 1;
    return mode_;
}

void cUI_SceneClock::GotoTime(float t) {
    if (t < 0 || t > endTime) return;
    StepCurrentScene(t);
}

}  // namespace varnok::ui
