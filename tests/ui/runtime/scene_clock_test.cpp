/*
 * Drives the scene clock and checks the time it reaches and the event steps the scene runs on the
 * way. A tick moves the time by speed times scale, and the scene covers that distance in steps of
 * at most one unit, which RecordingPoly notes down. With real time on, the scale comes from the
 * gap between two millisecond readings, faked here through g_ms; with it off, the scale stays 1.
 * The fixture makes its scene the current one so that ticks reach the recorded element.
 */
#include "ui/runtime/scene_clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/ui_session.h"
#include "ui/elements/poly.h"
#include "ui/runtime/scene.h"

namespace varnok::ui {
namespace {

// One RunEvents call: the time the step starts at, its signed length, and whether it is the first
// step of the move.
struct Step {
    float t, dt;
    bool first;
    bool operator==(const Step&) const = default;
};

// Records the steps the scene runs its events with.
class RecordingPoly : public cUI_Poly {
public:
    void RunEvents(float t, float dt, bool first) override {
        steps.push_back({t, dt, first});
        // The base class still runs, so the element behaves like an ordinary poly.
        cUI_Poly::RunEvents(t, dt, first);
    }
    std::vector<Step> steps;
};

// Tests move this by hand, which makes frame times exact and independent of the machine.
std::int32_t g_ms = 0;
std::int32_t Milliseconds() {
    return g_ms;
}
int g_starts = 0;
int g_stops = 0;
void OnStart(float) {
    ++g_starts;
}
void OnStop(cUI_SceneClock*) {
    ++g_stops;
}

class SceneClockTest : public test::UISession {
protected:
    void SetUp() override {
        test::UISession::SetUp();
        // The element goes with scene_.Clear in TearDown, so there is no delete here and element_
        // must not be used after that.
        element_ = new RecordingPoly();
        element_->SetIdWord(MakeIdWord(kKindPoly, 1));
        scene_.Elements().Append(element_);
        System().SetCurrentScene(&scene_);
        g_ms = 0;
        g_starts = g_stops = 0;
        Clock().SetHooks(OnStart, OnStop, Milliseconds);
    }
    void TearDown() override {
        System().SetCurrentScene(nullptr);
        // The element owns engine objects: it goes before the engine stops.
        scene_.Clear();
        test::UISession::TearDown();
    }
    cUI_SceneClock& Clock() { return System().Clock(); }

    cUI_Scene scene_;
    RecordingPoly* element_ = nullptr;
};

TEST_F(SceneClockTest, StepToRunsUnitStepsThenTheFraction) {
    scene_.StepTo(2.5f);
    EXPECT_EQ(element_->steps, (std::vector<Step>{{0, 1, true}, {1, 1, false}, {2, 0.5f, false}}));
    EXPECT_FLOAT_EQ(Clock().time, 2.5f);
    // previousTime is where the last step began, not where the move began: the final half step ran
    // from 2 to 2.5.
    EXPECT_FLOAT_EQ(Clock().previousTime, 2.0f);
    element_->steps.clear();
    // Writing time directly runs no events. StepTo then goes back from 3 to 1 in steps of -1.
    Clock().time = 3;
    scene_.StepTo(1);
    EXPECT_EQ(element_->steps, (std::vector<Step>{{3, -1, true}, {2, -1, false}}));
    element_->steps.clear();
    scene_.StepTo(1);  // already there
    EXPECT_TRUE(element_->steps.empty());
}

TEST_F(SceneClockTest, HiddenTopLevelElementRunsNoEvents) {
    element_->SetShown(false);
    scene_.StepTo(3);
    EXPECT_TRUE(element_->steps.empty());
    // Hiding the element stops its events but not the clock.
    EXPECT_FLOAT_EQ(Clock().time, 3.0f);
}

TEST_F(SceneClockTest, ModeSpeeds) {
    struct Case {
        std::int32_t mode;
        float speed;
    };
    // Modes 1 to 10 come in pairs, forward then backward at the same rate. 11 and 13 repeat the
    // speed of 10, while 0 and 12 stand still.
    const Case cases[] = {{1, 1},  {2, -1},    {3, 4},       {4, -4},      {5, 0.5f},    {6, -0.5f}, {7, 2},
                          {8, -2}, {9, 0.25f}, {10, -0.25f}, {11, -0.25f}, {13, -0.25f}, {12, 0},    {0, 0}};
    for (const Case& c : cases) {
        Clock().SetMode(c.mode);
        EXPECT_FLOAT_EQ(Clock().Speed(), c.speed) << c.mode;
        EXPECT_EQ(Clock().Mode(), c.mode);
    }
}

TEST_F(SceneClockTest, FixedStepModeAddsTheSpeed) {
    Clock().realTime = 0;
    Clock().SetMode(3);
    std::int32_t ran = 0;
    EXPECT_EQ(Clock().Tick(&ran), 3);
    EXPECT_EQ(ran, 1);
    EXPECT_FLOAT_EQ(Clock().time, 4.0f);
    Clock().Tick();
    EXPECT_FLOAT_EQ(Clock().time, 8.0f);
    EXPECT_FLOAT_EQ(Clock().Scale(), 1.0f);
}

TEST_F(SceneClockTest, EveryTickStartsAFreshRefreshBudget) {
    cUI_DataRegistry& registry = System().DataRegistry();
    // A budget holds 25 units; the 26th is refused until a tick clears it.
    for (int i = 0; i < 25; ++i) ASSERT_EQ(registry.ConsumeBudget(1), 1);
    ASSERT_EQ(registry.ConsumeBudget(1), 0);
    Clock().Tick();
    EXPECT_EQ(registry.BudgetUsed(), 0);
    EXPECT_EQ(registry.ConsumeBudget(1), 1);
}

TEST_F(SceneClockTest, RealTimeScalesTheStepByTheFrameTime) {
    struct Case {
        std::int32_t frameMs;
        float rate, scale, time;
    };
    // 20 ms is 50 frames a second: one step; 40 ms is 25: two steps.
    const Case cases[] = {{20, 50, 1, 1}, {40, 25, 2, 3}, {10, 100, 0.5f, 3.5f}};
    Clock().SetMode(1);
    for (const Case& c : cases) {
        g_ms += c.frameMs;
        Clock().Tick();
        EXPECT_FLOAT_EQ(Clock().frameRate, c.rate) << c.frameMs;
        EXPECT_FLOAT_EQ(Clock().Scale(), c.scale) << c.frameMs;
        // The scale is 50 divided by the frame rate and the time adds up over the rows: 1, then 1
        // + 2 = 3, then 3 + 0.5 = 3.5.
        EXPECT_FLOAT_EQ(Clock().time, c.time) << c.frameMs;
    }
}

TEST_F(SceneClockTest, ZeroMillisecondTickAddsNoTime) {
    Clock().SetMode(1);
    Clock().Tick();
    // Both readings are 0, and a gap of 0 ms gives a scale of 0.
    EXPECT_FLOAT_EQ(Clock().Scale(), 0.0f);
    EXPECT_FLOAT_EQ(Clock().time, 0.0f);
}

TEST_F(SceneClockTest, EarlyTickAfterRestartNeverGoesBelowZero) {
    Clock().SetMode(1);
    g_ms = 1000;
    // Restart sets the last tick 50 ms ahead of the present reading: 1000 + 50.
    EXPECT_EQ(Clock().Restart(), 1050);
    g_ms = 1010;  // 40 ms before the restarted last tick
    Clock().Tick();
    EXPECT_LT(Clock().Scale(), 0.0f);
    // The gap of -40 ms makes the step negative, and the time is held at 0.
    EXPECT_FLOAT_EQ(Clock().time, 0.0f);
}

TEST_F(SceneClockTest, RestartWithoutSourceAnswersZero) {
    Clock().SetHooks(nullptr, nullptr, nullptr);
    EXPECT_EQ(Clock().Restart(), 0);
}

TEST_F(SceneClockTest, WrapsPastTheEndTime) {
    Clock().realTime = 0;
    Clock().SetMode(7);  // two steps a tick
    Clock().time = cUI_SceneClock::kEndTime - 1;
    Clock().Tick();
    EXPECT_TRUE(Clock().Wrapped());
    EXPECT_FLOAT_EQ(Clock().time, 1.0f);
    // Two steps from one before the end overshoot it by 1. The scene starts again at 0 and runs
    // only that overshoot; the last unit before the end runs no events.
    EXPECT_EQ(element_->steps, (std::vector<Step>{{0, 1, true}}));
    Clock().Tick();
    EXPECT_FALSE(Clock().Wrapped());
    EXPECT_FLOAT_EQ(Clock().time, 3.0f);
}

TEST_F(SceneClockTest, GotoTimeOutsideTheRangeChangesNothing) {
    Clock().GotoTime(-1);
    Clock().GotoTime(cUI_SceneClock::kEndTime + 1);
    EXPECT_TRUE(element_->steps.empty());
    Clock().GotoTime(2);
    EXPECT_FLOAT_EQ(Clock().time, 2.0f);
    // GotoTime does not jump: it runs the events of both unit steps up to 2.
    EXPECT_EQ(element_->steps.size(), 2u);
}

TEST_F(SceneClockTest, SpeedHooks) {
    Clock().SetSpeed(0);
    Clock().SetSpeed(0);
    // The stop hook runs on each call with speed 0, even a repeated one. The start hook runs only
    // when the speed leaves 0, so going from 1 to 2 adds nothing.
    EXPECT_EQ(g_stops, 2);
    Clock().SetSpeed(1);
    Clock().SetSpeed(2);
    EXPECT_EQ(g_starts, 1);
}

TEST_F(SceneClockTest, ResetKeepsTheHooks) {
    Clock().SetMode(3);
    Clock().time = 99;
    Clock().Reset();
    EXPECT_FLOAT_EQ(Clock().time, 0.0f);
    EXPECT_FLOAT_EQ(Clock().Speed(), 0.0f);
    EXPECT_FLOAT_EQ(Clock().endTime, cUI_SceneClock::kEndTime);
    g_ms = 77;
    // 77 + 50 shows that the time source survived; without it Restart would answer 0.
    EXPECT_EQ(Clock().Restart(), 127);
}

}  // namespace
}  // namespace varnok::ui
