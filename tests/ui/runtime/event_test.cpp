/*
 * Exercises events and their timelines, from a single step up to a running scene. An element's
 * event system holds events by trigger code, and each event has a timeline whose step runs the
 * actions its time window reaches, acts on their result codes and then moves the time on.
 * TestAction forces any result or time jump, MoveAlongTheClock makes an element's x show the time
 * of the last run, and AddRunningEvent attaches and starts an event. Later tests drive events
 * through scenes and the scene clock, clone them with their element, and pass them through the
 * text and binary forms.
 */
#include "ui/runtime/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "tests/support/ui_session.h"
#include "tools/lib/r2_text.h"
#include "ui/elements/poly.h"
#include "ui/runtime/ani_kinds.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/trigger_codes.h"

namespace varnok::ui {
namespace {

// A probe for the timeline's handling of every result code and of clock
// jumps (break, code 4, is returned by no kind of action): it records the
// clock values it runs with and answers a set result, and may move its
// timeline's time when it runs. Elsewhere the tests use the real kinds.
class TestAction : public cUI_Ani {
public:
    TestAction(std::int16_t start, std::int16_t end, std::int32_t answer = kAniContinue) : answer_(answer) {
        SetTimes(start, end);
        SetKind(13, 9);
    }
    // The copy gets the times, the answer and the base state, while runs, posts and jumpTo start
    // from their defaults.
    cUI_Ani* Clone() const override {
        auto* copy = new TestAction(GetStart(), GetEnd(), answer_);
        CopyBase(*this, *copy);
        return copy;
    }
    std::int32_t Update(float now, float) override {
        runs.push_back(now);
        // The time is moved during the pass, after the run is logged, so runs holds the time
        // before the jump. It happens on every run while jumpTo is set.
        if (jumpTo >= 0) owner->SetTime(jumpTo);
        return answer_;
    }
    std::int32_t PostUpdate(float) override {
        // Counts the calls made after an update, which lets a test see that a break leaves this
        // stage out.
        ++posts;
        return 1;
    }
    std::vector<float> runs;
    int posts = 0;
    // A negative value means no jump, which leaves 0 usable as a target.
    float jumpTo = -1;

private:
    std::int32_t answer_;
};

class EventTest : public test::UISession {
protected:
    // A running event of the element, with the given actions.
    cUI_Event& AddRunningEvent(cUI_Element& element, std::int32_t code, std::vector<cUI_Ani*> actions) {
        // The event is given its code before it is added, since the event system refuses a code it
        // already holds. The timeline keeps the action pointers it is handed, so a test can go on
        // reading its probes through them.
        auto* event = new cUI_Event();
        event->triggerCode = code;
        for (cUI_Ani* a : actions) event->timeline.AddAction(a);
        // The end time depends on the actions, so it is computed once all of them are in.
        event->timeline.ComputeEndTime();
        // An EXPECT is used because an ASSERT returns without a value, which a function returning
        // a reference cannot do.
        EXPECT_EQ(element.EnsureEventSystem().AddEvent(event, &element), 1);
        event->SetActive(true, 0);
        return *event;
    }
};

// A move from x 0 to 10 over [0, 10] puts the element at the clock value
// of each run.
cUI_Ani_Move* MoveAlongTheClock(std::int16_t end) {
    auto* move = new cUI_Ani_Move();
    move->SetTimes(0, end);
    // The distance equals the length of the window, so x grows by one per unit of time: with an
    // end of 100, a run at time 2 gives x = 2.
    move->data.dest = Float3{static_cast<float>(end), 0, 0};
    return move;
}

TEST_F(EventTest, ActionRunsElevenTimesThenTheEventStops) {
    cUI_Poly element;
    // A run at time 0 puts x at 0, so starting from -1 makes even the first run visible.
    element.SetPosition({-1, 0, 0});
    cUI_Event& event = AddRunningEvent(element, 101, {MoveAlongTheClock(10)});
    std::vector<float> runs;
    // Eleven runs come from a window of length 10 because a step looks at the span from the
    // previous time to the current one. On the eleventh step that span is [9, 10], which still
    // touches [0, 10) and lets the move reach its destination.
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(event.timeline.Step(0, 1), kAniContinue);
        runs.push_back(element.GetPosition().x);
    }
    EXPECT_EQ(runs, (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(event.IsRunning());
    EXPECT_FLOAT_EQ(event.timeline.current, 11.0f);
    // Moved off the path again, so that a twelfth run would show as a changed x.
    element.SetPosition({-1, 0, 0});
    event.timeline.Step(0, 1);  // window [10, 11] no longer reaches [0, 10)
    EXPECT_FLOAT_EQ(element.GetPosition().x, -1.0f);
    EXPECT_FALSE(event.IsRunning());
    // Running past the end both stops the event and rewinds it to 0, ready for another start.
    EXPECT_FLOAT_EQ(event.timeline.current, 0.0f);
}

TEST_F(EventTest, EventWithoutActionsStopsOnItsSecondStep) {
    cUI_Poly element;
    cUI_Event& event = AddRunningEvent(element, 101, {});
    // Even with nothing to run, the first step goes through in full and moves the time from 0 to
    // 1. The second step finds the event finished.
    event.timeline.Step(0, 1);
    EXPECT_TRUE(event.IsRunning());
    EXPECT_FLOAT_EQ(event.timeline.current, 1.0f);
    event.timeline.Step(0, 1);
    EXPECT_FALSE(event.IsRunning());
}

TEST_F(EventTest, TimeNeverGoesBelowZero) {
    cUI_Poly element;
    cUI_Event& event = AddRunningEvent(element, 101, {MoveAlongTheClock(10)});
    event.timeline.SetTime(0.5f);
    // A step of -1 from 0.5 would give -0.5, which is held at 0, while the previous time keeps the
    // 0.5 it started from.
    event.timeline.Step(0, -1);
    EXPECT_FLOAT_EQ(event.timeline.current, 0.0f);
    EXPECT_FLOAT_EQ(event.timeline.previous, 0.5f);
}

TEST_F(EventTest, ActionResults) {
    struct Case {
        const char* what;
        std::int32_t answer;
        bool live;
        bool running;
        float current;  // after the pass
    };
    // The action's window is [0, 5); it moves the time from 2 to 4 when it
    // runs. A pass that goes on advances the time by the step.
    const Case cases[] = {
        {"continue", kAniContinue, false, true, 5},
        {"hold", kAniHold, false, true, 4},
        {"rewind_end", kAniRewindEnd, false, false, 2},
        {"end", kAniEnd, false, false, 4},
        {"break_outside_live_goes_on", kAniBreak, false, true, 5},
        {"break_live_returns", kAniBreak, true, true, 4},
        {"rewind_end_live", kAniRewindEnd, true, false, 2},
        {"hold_live", kAniHold, true, true, 4},
    };
    for (const Case& c : cases) {
        cUI_Scene scene;
        scene.mode = c.live ? cUI_Scene::kModeLive : 0;
        System().SetCurrentScene(&scene);
        cUI_Poly element;
        auto* action = new TestAction(0, 5, c.answer);
        action->jumpTo = 4;
        cUI_Event& event = AddRunningEvent(element, 101, {action});
        event.timeline.SetTime(2);
        // Step hands back the action's own answer in every row, even where the event has stopped.
        EXPECT_EQ(event.timeline.Step(0, 1), c.answer) << c.what;
        EXPECT_EQ(event.IsRunning(), c.running) << c.what;
        EXPECT_FLOAT_EQ(event.timeline.current, c.current) << c.what;
        // The scene is destroyed at the end of this round, so the system must let go of its
        // pointer first.
        System().SetCurrentScene(nullptr);
    }
}

TEST_F(EventTest, BreakSkipsTheRestOfThePassAndHaltsTheSystem) {
    cUI_Poly element;
    auto* breaker = new TestAction(0, 5, kAniBreak);
    auto* after = new TestAction(0, 5);
    AddRunningEvent(element, 101, {breaker, after});
    auto* other = new TestAction(0, 5);
    AddRunningEvent(element, 102, {other});
    cUI_Event_Sys& events = *element.EventSystem();
    // The break reaches past its own event: the second action of the same timeline, the stage
    // after the updates and the second event are all left out.
    EXPECT_EQ(events.Run(0, 1, true), kAniBreak);
    EXPECT_TRUE(after->runs.empty());
    EXPECT_EQ(breaker->posts, 0);
    EXPECT_TRUE(other->runs.empty());
    EXPECT_EQ(events.Run(1, 1, false), kAniBreak);  // halted for the rest of the scene step
    EXPECT_EQ(breaker->runs.size(), 1u);
    // Passing true marks the start of a new scene step and lifts the halt, so the breaker runs a
    // second time. With false, as above, the halt stays in force.
    events.Run(1, 1, true);
    EXPECT_EQ(breaker->runs.size(), 2u);
}

TEST_F(EventTest, LaterWindowIsSkippedAfterAnActionMovesTheTimeBack) {
    cUI_Poly element;
    auto* back = new TestAction(3, 4);
    // Both actions start at 3 and would run in this pass. The first sets the time back to 0, and
    // the second is tested against the changed window, not the one the pass began with.
    back->jumpTo = 0;
    auto* later = new TestAction(3, 9);
    cUI_Event& event = AddRunningEvent(element, 101, {back, later});
    event.timeline.SetTime(3);
    event.timeline.Step(0, 1);
    EXPECT_EQ(back->runs, (std::vector<float>{3}));
    EXPECT_TRUE(later->runs.empty());  // the window became [0, 0]
}

TEST_F(EventTest, FindByCode) {
    cUI_Poly element;
    // 999 is the highest code shown to be found. An event with code 1000 is accepted by AddEvent,
    // but Find does not return it.
    for (std::int32_t code : {101, 999, 1000}) {
        auto* event = new cUI_Event();
        event->triggerCode = code;
        ASSERT_EQ(element.EnsureEventSystem().AddEvent(event, &element), 1);
    }
    cUI_Event_Sys& events = *element.EventSystem();
    EXPECT_NE(events.Find(999), nullptr);
    EXPECT_EQ(events.Find(1000), nullptr);
    EXPECT_EQ(events.Find(0), nullptr);
    auto* repeat = new cUI_Event();
    repeat->triggerCode = 999;
    EXPECT_EQ(events.AddEvent(repeat, &element), 0);
    // A refused event is not taken over by the event system, so the caller still has to delete it.
    delete repeat;
}

TEST_F(EventTest, DisabledEventCannotBeStartedOrStopped) {
    cUI_Event event;
    event.flags |= cUI_Event::kDisabled;
    // The request is dropped as a whole: the event does not run, and the starter 5 is not recorded
    // either.
    event.SetActive(true, 5);
    EXPECT_FALSE(event.IsRunning());
    EXPECT_EQ(event.starter, 0u);
}

TEST_F(EventTest, TriggerNames) {
    struct Case {
        std::int32_t code;
        const char* name;
    };
    // The user triggers are numbered from 400, so 410 is user 10 and 420 is user 20. Code 421,
    // just past them, has no name.
    const Case cases[] = {{101, "On Create"},      {103, "On Prime"},
                          {301, "On Focus"},       {310, "On Mouse Rbutton Released"},
                          {410, "On User 10"},     {420, "On User 20"},
                          {509, "Accept Pressed"}, {510, "Accept Released"},
                          {536, "End Released"},   {537, "On Data Commit"},
                          {538, "On Re-Entry"},    {421, "unchanged"},
                          {999, "unchanged"},      {0, "unchanged"}};
    for (const Case& c : cases) {
        // For a code without a name the buffer is left as it was, so the text placed here comes
        // back.
        char out[64] = "unchanged";
        EXPECT_STREQ(GetTriggerName(c.code, out, sizeof out), c.name) << c.code;
    }
}

TEST_F(EventTest, CopiedElementHasItsOwnEvents) {
    cUI_Poly source;
    source.SetIdWord(MakeIdWord(kKindPoly, 1));
    auto* action = new cUI_Ani_Set_Pos();
    action->SetTimes(0, 7);
    action->data.value = Float3{3, 4, 5};
    cUI_Event& event = AddRunningEvent(source, 301, {action});
    // A time other than 0 shows that the clone takes over the state of a running event as well as
    // its definition.
    event.timeline.SetTime(2);
    std::unique_ptr<cUI_Element> copy(source.Clone());
    ASSERT_NE(copy->EventSystem(), nullptr);
    cUI_Event* copied = copy->EventSystem()->Find(kTriggerFocus);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, &event);
    // The links back to the element and, further down, to the timeline must lead to the copies. If
    // they kept the old targets, the clone's actions would act on the source element.
    EXPECT_EQ(copied->element, copy.get());
    EXPECT_TRUE(copied->IsRunning());
    EXPECT_FLOAT_EQ(copied->timeline.current, 2.0f);
    EXPECT_EQ(copied->timeline.GetEndTime(), 7);
    ASSERT_EQ(copied->timeline.Actions().Count(), 1);
    EXPECT_EQ(copied->timeline.Actions().First()->item->owner, &copied->timeline);
    const auto* copiedAction = dynamic_cast<const cUI_Ani_Set_Pos*>(copied->timeline.Actions().First()->item);
    ASSERT_NE(copiedAction, nullptr);
    EXPECT_NE(copiedAction, action);
    EXPECT_EQ(copiedAction->data.value, (Float3{3, 4, 5}));
    // Reset empties the clone's event system but leaves it in place, so it can still be asked for
    // its count.
    copy->Reset();
    EXPECT_EQ(copy->EventSystem()->Count(), 0);
}

TEST_F(EventTest, TriggerOnTreePrimesWithoutStarting) {
    cUI_Scene scene;
    auto* element = new cUI_Poly();
    element->SetIdWord(MakeIdWord(kKindPoly, 1));
    scene.Elements().Append(element);
    cUI_Event& event = AddRunningEvent(*element, 101, {MoveAlongTheClock(5)});
    // Stopped and set to time 3, so the trigger has to rewind it before the single run at 0
    // checked below.
    event.SetActive(false, 0);
    event.timeline.SetTime(3);
    element->SetPosition({-1, 0, 0});
    TriggerEventOnTree(scene.Elements(), kTriggerCreate, false, false);
    EXPECT_FLOAT_EQ(element->GetPosition().x, 0.0f);  // one run, at 0
    EXPECT_FALSE(event.IsRunning());
    EXPECT_FLOAT_EQ(event.timeline.current, 1.0f);
    scene.SetEventTimeOnTree(-1, 101);
    EXPECT_FLOAT_EQ(event.timeline.current, 0.0f);
    SetAllEventTimes(scene.Elements(), 4);
    // Setting a time moves the start of the window as well, so the next step does not sweep over
    // the span that was jumped.
    EXPECT_FLOAT_EQ(event.timeline.previous, 4.0f);
}

TEST_F(EventTest, SceneStepRunsTheEventsOfShownElementsThroughTheTable) {
    cUI_Scene scene;
    auto* parent = new cUI_Poly();
    parent->SetIdWord(MakeIdWord(kKindPoly, 1));
    scene.Elements().Append(parent);
    auto* child = new cUI_Poly();
    child->SetIdWord(MakeIdWord(kKindPoly, 2));
    parent->AttachChild(child, &scene);
    cUI_Event& event = AddRunningEvent(*child, 101, {MoveAlongTheClock(100)});
    // The scene steps through its tables, so they are built after the child and its event are in
    // place.
    scene.BuildTables();
    System().SetCurrentScene(&scene);
    scene.StepTo(3);
    EXPECT_FLOAT_EQ(child->GetPosition().x, 2.0f);  // runs at 0, 1 and 2
    EXPECT_FLOAT_EQ(event.timeline.current, 3.0f);
    // Hiding the parent is enough to hold back the child's event. It has not been stopped, only
    // left out of the steps, so its time stays at 3.
    parent->SetShown(false);
    scene.StepTo(5);
    EXPECT_FLOAT_EQ(event.timeline.current, 3.0f);
    // Stopped while hidden, so that showing the parent again does not resume the event.
    StopAllEvents(scene.Elements());
    parent->SetShown(true);
    scene.StepTo(6);
    EXPECT_FLOAT_EQ(event.timeline.current, 3.0f);
    System().SetCurrentScene(nullptr);
}

TEST_F(EventTest, TimelineFollowsAWrappedClock) {
    cUI_Scene scene;
    auto* element = new cUI_Poly();
    element->SetIdWord(MakeIdWord(kKindPoly, 1));
    scene.Elements().Append(element);
    cUI_Event& event = AddRunningEvent(*element, 101, {MoveAlongTheClock(10)});
    // The window is [6, 7], one unit wide. A timeline that ignored the wrap would move on to [7,
    // 8], instead of the [0, 1] expected below.
    event.timeline.current = 7;
    event.timeline.previous = 6;
    System().SetCurrentScene(&scene);
    System().Clock().realTime = 0;
    System().Clock().SetMode(1);
    // Placed at the last time of the clock, so that a single tick makes it wrap.
    System().Clock().time = cUI_SceneClock::kEndTime;
    System().Clock().Tick();  // wraps: the scene steps from 0 to 1
    // At the wrapped step the timeline moved to the clock's 0 keeping its
    // window width, then advanced by the step.
    EXPECT_FLOAT_EQ(event.timeline.previous, 0.0f);
    EXPECT_FLOAT_EQ(event.timeline.current, 1.0f);
    System().SetCurrentScene(nullptr);
}

TEST_F(EventTest, TextFormRoundTrip) {
    cUI_Poly element;
    auto* jump = new cUI_Ani_Time_Goto();
    jump->SetTimes(2, 8);
    jump->data.time = 1;
    AddRunningEvent(element, 301, {jump});
    // A second event without actions checks that an empty one is written and read too; it accounts
    // for the count of 2 below.
    AddRunningEvent(element, 101, {});
    R2Tree tree;
    tree.Init(65536, 65536, 65536);
    tree.BeginBlock("object_1");
    element.EventSystem()->WriteText(tree);
    tree.EndBlock("object_1");
    std::string text;
    std::string error;
    ASSERT_TRUE(R2TreeToText(tree, {}, text, error)) << error;
    EXPECT_NE(text.find("int e_type = 301"), std::string::npos) << text;
    EXPECT_NE(text.find("int ani_amount = 1"), std::string::npos) << text;
    EXPECT_NE(text.find("int t_start = 2"), std::string::npos) << text;
    EXPECT_NE(text.find("int event_type = 13"), std::string::npos) << text;
    EXPECT_NE(text.find("int time = 1"), std::string::npos) << text;

    R2Block root;
    root.SetToRoot(tree);
    R2Block evSys;
    root.FindBlock(2, evSys, "[ev_sys]");
    ASSERT_TRUE(evSys.found);
    cUI_Event_Sys read(&element);
    ASSERT_TRUE(read.ReadText(evSys, false));
    EXPECT_EQ(read.Count(), 2);
    EXPECT_NE(read.Find(kTriggerCreate), nullptr);
    ASSERT_NE(read.Find(kTriggerFocus), nullptr);
    ASSERT_EQ(read.Find(kTriggerFocus)->timeline.Actions().Count(), 1);
    const auto* readJump =
        dynamic_cast<const cUI_Ani_Time_Goto*>(read.Find(kTriggerFocus)->timeline.Actions().First()->item);
    ASSERT_NE(readJump, nullptr);
    EXPECT_EQ(readJump->data.time, 1);
    EXPECT_EQ(readJump->GetEnd(), 8);
    // The test does not compute an end time on the events it read, so 8, the end of the single
    // action, must come from the reading.
    EXPECT_EQ(read.Find(kTriggerFocus)->timeline.GetEndTime(), 8);
}

TEST_F(EventTest, BinaryFormOfEventsWithoutActions) {
    cUI_Poly element;
    AddRunningEvent(element, 538, {});
    AddRunningEvent(element, -3, {});
    ByteWriter out;
    element.EventSystem()->WriteBinary(out);
    // An event without actions takes four bytes, a 16-bit code and a 16-bit action count, so two
    // of them make 8.
    ASSERT_EQ(out.size(), 8u);
    ByteReader in(out.data().data(), out.size());
    cUI_Event_Sys read(&element);
    ASSERT_TRUE(read.ReadBinary(in, 2));
    EXPECT_NE(read.Find(kTriggerReEntry), nullptr);
    // The negative code comes back with its sign, and is checked through the list because Find is
    // meant for lookups by trigger code.
    EXPECT_EQ(read.Events().Last()->item->triggerCode, -3);
    // Six bytes hold the first event and half of the second, so the reading must fail instead of
    // going past the end.
    ByteReader shortIn(out.data().data(), 6);
    cUI_Event_Sys cut(&element);
    EXPECT_FALSE(cut.ReadBinary(shortIn, 2));
}

// An event whose action this program cannot read ends the reading there:
// the events before it stay, nothing after it is read.
TEST_F(EventTest, AnUnreadableActionStopsTheEventsCleanly) {
    cUI_Poly element;
    ByteWriter out;
    out.i16(101);
    out.u16(0);
    out.i16(538);
    out.u16(1);  // one action of kind 21, which names no kind
    out.i16(0);
    out.i16(5);
    // The kind number sits above the low four bits of this word.
    out.u32(21u << 4);
    // This event is well formed by itself, but the reader cannot tell where it begins, since an
    // unknown kind gives no length for the action before it.
    out.i16(301);
    out.u16(0);
    ByteReader in(out.data().data(), out.size());
    cUI_Event_Sys read(&element);
    EXPECT_FALSE(read.ReadBinary(in, 3));
    // The event with the unreadable action is dropped along with everything after it, which leaves
    // just the first.
    EXPECT_EQ(read.Count(), 1);
    EXPECT_NE(read.Find(kTriggerCreate), nullptr);
    EXPECT_EQ(read.Find(kTriggerReEntry), nullptr);
    EXPECT_EQ(read.Find(kTriggerFocus), nullptr);
}

}  // namespace
}  // namespace varnok::ui
