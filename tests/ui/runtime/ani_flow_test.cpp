// Control and flow actions in live menu scenes: clock jumps and stops,
// messages, showing and hiding, and the moves through a test flow chart.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "base/core_flags.h"
#include "platform/path.h"
#include "tests/support/flow_project.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_menu_session.h"
#include "tests/support/ui_session.h"
#include "ui/elements/poly.h"
#include "ui/elements/text.h"
#include "ui/runtime/ani_kinds.h"
#include "ui/runtime/event.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_loader.h"
#include "ui/runtime/sound_manager.h"
#include "ui/runtime/trigger_codes.h"

namespace varnok::ui {
namespace {

using test::FlowNodeSpec;
using test::FlowOutput;

// Steps hand-built events one pass at a time and checks what control and flow actions do to
// clocks, running events, messages, shown flags and open menus. The first fixture works in a live
// menu scene: this helper attaches actions to an element's event, and the test calls Step on the
// timeline. The second writes menu files and a flow project to a temporary folder, starts the
// flow, and then fetches the event from the loaded menu. There the menu files have to exist before
// the flow starts, and the clock is put on the action's start before the pass. The answer and ask
// counter of the test question are globals, reset in SetUp.
cUI_Event& AddEvent(cUI_Element& element, std::int32_t code, std::vector<cUI_Ani*> actions, bool running) {
    auto* event = new cUI_Event();
    event->triggerCode = code;
    for (cUI_Ani* a : actions) event->timeline.AddAction(a);
    // The end time comes from the actions' windows, so it is computed after the last one is added
    // and before the event can run.
    event->timeline.ComputeEndTime();
    EXPECT_EQ(element.EnsureEventSystem().AddEvent(event, &element), 1);
    if (running) event->SetActive(true, 0);
    return *event;
}

// Returns the pointer with its concrete type, so a caller can set the window inline and still fill
// in the action's own data afterwards.
template <typename T>
T* Timed(T* action, std::int16_t start, std::int16_t end) {
    action->SetTimes(start, end);
    return action;
}

// ---- in one live menu scene ----

class ControlActionTest : public test::UIMenuSession {
protected:
    cUI_Poly* Poly(std::uint32_t id, cUI_Element* parent = nullptr) {
        return AddPanel(id, 0, 0, 20, 20, parent);
    }
};

// Runs the same two actions in a live and a non-live scene. Live, the goto at clock 6 sends the
// clock back to 0 and the pass adds 1; otherwise the event runs past its end and stops, which also
// leaves the loop early.
TEST_F(ControlActionTest, TimeGotoLoopsTheEventOnlyInALiveScene) {
    for (const bool live : {true, false}) {
        SCOPED_TRACE(live);
        Scene().mode = live ? cUI_Scene::kModeLive : 0;
        // Both rounds share one scene, so the second poly needs an id of its own.
        cUI_Poly* p = Poly(live ? 1 : 2);
        auto* move = Timed(new cUI_Ani_Move(), 0, 5);
        move->data.dest = Float3{5, 0, 0};
        auto* loop = Timed(new cUI_Ani_Time_Goto(), 6, 7);
        cUI_Event& event = AddEvent(*p, kTriggerCreate, {move, loop}, true);
        // The first cycle ends after 7 passes back at 1, every later one after 6.
        for (int i = 0; i < 31 && event.IsRunning(); ++i) event.timeline.Step(0, 1);
        // The 31 passes are 7 for the first cycle plus 4 times 6, so the live event is checked
        // just after a jump. The x of 5 after several cycles also shows that repeated moves do not
        // add up.
        EXPECT_EQ(event.IsRunning(), live);
        EXPECT_FLOAT_EQ(p->GetPosition().x, 5.0f);
        if (live) {
            EXPECT_FLOAT_EQ(event.timeline.current, 1.0f);
        }
    }
}

// Covers both outcomes of a stop: with a valid receiver the action's own event goes on, whether or
// not the receiver has the named event; without one, its own event ends.
TEST_F(ControlActionTest, TimeStopStopsAReceiversEventOrEndsItsOwn) {
    cUI_Poly* receiver = Poly(2);
    cUI_Event& target = AddEvent(*receiver, kTriggerUser1, {Timed(new cUI_Ani_Set_Pos(), 0, 50)}, true);
    // A clock other than 0 makes the reset checked at the end visible.
    target.timeline.SetTime(12);
    PostUIMessage(Scene().Messages(), 401, MakeIdWord(kKindPoly, 1), MakeIdWord(kKindPoly, 2), 0, 0, 0, 0,
                  -1);
    Scene().Messages().Messages().First()->item->count = 1;
    struct Case {
        const char* name;
        std::uint32_t receiver;
        // The code of the event to stop: 401 is the target's event, 402 one that it does not have.
        std::int16_t message;
        std::int32_t result;
        bool ownRunning;
    };
    const Case cases[] = {
        {"valid receiver without that event", MakeIdWord(kKindPoly, 2), 402, kAniContinue, true},
        {"valid receiver", MakeIdWord(kKindPoly, 2), 401, kAniContinue, true},
        {"no receiver", 0, 401, kAniEnd, false},
        {"receiver of no kind", MakeIdWord(95, 2), 401, kAniEnd, false},
    };
    // Ids from 10 upwards keep the acting polys apart from the receiver, poly 2, and each case
    // gets a fresh one.
    std::uint32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cUI_Poly* self = Poly(id++);
        auto* stop = Timed(new cUI_Ani_Time_Stop(), 0, 20);
        stop->data.receiver = c.receiver;
        stop->data.message = c.message;
        cUI_Event& own = AddEvent(*self, kTriggerCreate, {stop}, true);
        EXPECT_EQ(own.timeline.Step(0, 1), c.result);
        EXPECT_EQ(own.IsRunning(), c.ownRunning);
        if (c.ownRunning) {
            // The action moves the clock to its end, 20, and the pass then adds 1.
            EXPECT_FLOAT_EQ(own.timeline.current, 21.0f);
        }
    }
    // Checked after the loop because the second case is the one that stops the target; its clock
    // went from 12 back to 0.
    EXPECT_FALSE(target.IsRunning());
    EXPECT_FLOAT_EQ(target.timeline.current, 0.0f);
    EXPECT_TRUE(Scene().Messages().Messages().IsEmpty());  // the message that started it withdrawn
}

// The sender, child and grandchild form a chain, while the fourth poly lies outside it. Each has
// an idle event for message 402, so the events that start show whom the message reached.
TEST_F(ControlActionTest, SendMessageReachesItsScopeAndMessageZeroDoesNothing) {
    cUI_Poly* sender = Poly(1);
    cUI_Poly* child = Poly(2, sender);
    cUI_Poly* grandChild = Poly(3, child);
    cUI_Poly* other = Poly(4);
    for (cUI_Poly* p : {sender, child, grandChild, other})
        AddEvent(*p, kTriggerUser2, {Timed(new cUI_Ani_Set_Pos(), 0, 50)}, false);
    // The flags come in the order sender, child, grandchild, other, which is the order of the
    // reached lists below.
    auto started = [&]() {
        std::vector<bool> r;
        for (cUI_Poly* p : {sender, child, grandChild, other})
            r.push_back(p->EventSystem()->Find(kTriggerUser2)->IsRunning());
        return r;
    };
    struct Case {
        const char* name;
        std::uint32_t receiver;
        std::uint32_t dir;
        std::vector<bool> reached;
    };
    const Case cases[] = {
        {"immediate children of the sender", MakeIdWord(kScopeChildren, 1), 0, {false, true, false, false}},
        {"all children of the sender", MakeIdWord(kScopeDescendants, 1), 0, {false, true, true, false}},
        {"every element", kAllReceiver, 0, {true, true, true, true}},
        {"one element", MakeIdWord(kKindPoly, 4), 0, {false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Events started by the previous case would count as reached in this one.
        StopAllEvents(Scene().Elements());
        auto* send = Timed(new cUI_Ani_Log_Send(), 0, 9);
        send->data.receiver = c.receiver;
        // The code takes the low ten bits, the immediate flag is bit 10, and the direction starts
        // at bit 11.
        send->data.bits = 402u | (1u << 10) | (c.dir << 11);  // imm: delivered at once
        sender->EnsureEventSystem();
        cUI_Event& own = AddEvent(*sender, kTriggerCreate, {send}, true);
        own.timeline.Step(0, 1);
        EXPECT_EQ(started(), c.reached);
        // The clock jumps to the action's end, 9, plus 1 for the pass.
        EXPECT_FLOAT_EQ(own.timeline.current, 10.0f);
        // Clearing removes the sending event but also the sender's 402 event, so that one is put
        // back for the next case.
        sender->EventSystem()->Clear();
        AddEvent(*sender, kTriggerUser2, {Timed(new cUI_Ani_Set_Pos(), 0, 50)}, false);
    }
    // Posted: queued with the sender, the receiver and the scope word.
    Scene().Messages().Clear();
    auto* post = Timed(new cUI_Ani_Log_Send(), 0, 9);
    post->data.receiver = MakeIdWord(kKindPoly, 4);
    // Besides the message, the action carries a clock value for the receiver's event.
    post->data.time = 7;
    // Bit 10 is left at 0, so this message goes into the queue instead of being delivered at once.
    post->data.bits = 402u | (48u << 11);
    // Starting from 0, a later clock of 7 can only come from the action's time.
    other->EventSystem()->Find(kTriggerUser2)->timeline.SetTime(0);
    AddEvent(*sender, kTriggerCreate, {post}, true).timeline.Step(0, 1);
    ASSERT_EQ(Scene().Messages().Messages().Count(), 1);
    const cUI_Message& m = *Scene().Messages().Messages().First()->item;
    EXPECT_EQ(m.code, 402);
    EXPECT_EQ(m.sender, MakeIdWord(kKindPoly, 1));
    EXPECT_EQ(m.receiver, MakeIdWord(kKindPoly, 4));
    // The queued direction is the action's 48, or 0x30, with 0x100 set as well.
    EXPECT_EQ(m.direction, 0x130u);
    // The message is still waiting in the queue here, so the receiver's clock is set by the send
    // itself and not by the delivery.
    EXPECT_FLOAT_EQ(other->EventSystem()->Find(kTriggerUser2)->timeline.current, 7.0f);  // s_time
    // Message 0: nothing sent, the clock left alone.
    Scene().Messages().Clear();
    sender->EventSystem()->Clear();
    auto* none = Timed(new cUI_Ani_Log_Send(), 0, 9);
    // The bits stay unset, so the code is 0. The widest receiver is chosen so that anything sent
    // would show up.
    none->data.receiver = kAllReceiver;
    cUI_Event& idle = AddEvent(*sender, kTriggerCreate, {none}, true);
    idle.timeline.Step(0, 1);
    EXPECT_TRUE(Scene().Messages().Messages().IsEmpty());
    // A clock of 1 is the plain step of the pass; a send would have jumped to 10.
    EXPECT_FLOAT_EQ(idle.timeline.current, 1.0f);
}

TEST_F(ControlActionTest, ExtSetTimeSetsOrStopsTheReceiversEvents) {
    cUI_Poly* actor = Poly(1);
    cUI_Poly* target = Poly(2);
    cUI_Event& theirs = AddEvent(*target, kTriggerUser3, {Timed(new cUI_Ani_Set_Pos(), 0, 50)}, true);
    cUI_Event& mine = AddEvent(*actor, kTriggerUser3, {Timed(new cUI_Ani_Set_Pos(), 0, 50)}, true);
    // Gives the actor a fresh 403 event and a second event with the set-time action, then runs one
    // pass of the latter. Clearing drops the actor's earlier events, so the last check looks its
    // event up again instead of using the reference taken above.
    auto run = [&](std::uint32_t receiver, std::int16_t grouping, std::int16_t time) {
        actor->EventSystem()->Clear();
        AddEvent(*actor, kTriggerUser3, {Timed(new cUI_Ani_Set_Pos(), 0, 50)}, true);
        auto* set = Timed(new ANI_ExtSetTime(), 0, 4);
        set->data.receiver = receiver;
        set->data.grouping = grouping;
        set->data.time = time;
        set->data.bits = 403u;
        AddEvent(*actor, kTriggerCreate, {set}, true).timeline.Step(0, 1);
    };
    (void)mine;
    // A time of 0 or more moves the receiver's clock and leaves its event running.
    run(MakeIdWord(kKindPoly, 2), -1, 25);
    EXPECT_FLOAT_EQ(theirs.timeline.current, 25.0f);
    EXPECT_TRUE(theirs.IsRunning());
    // Read from a file without "rec_time": -1, which stops the event and
    // withdraws the messages that started it.
    PostUIMessage(Scene().Messages(), 403, MakeIdWord(kKindPoly, 1), MakeIdWord(kKindPoly, 2), 0, 0, 0, 0,
                  -1);
    Scene().Messages().Messages().First()->item->count = 1;
    run(MakeIdWord(kKindPoly, 2), -1, -1);
    EXPECT_FALSE(theirs.IsRunning());
    EXPECT_FLOAT_EQ(theirs.timeline.current, 0.0f);
    EXPECT_TRUE(Scene().Messages().Messages().IsEmpty());
    // Receiver 0 with grouping 0: the own element.
    run(0, 0, 9);
    EXPECT_FLOAT_EQ(actor->EventSystem()->Find(kTriggerUser3)->timeline.current, 9.0f);
}

// Three events on the same poly, under different trigger codes so they can exist side by side,
// compare hiding another element, hiding the own element by its id, and showing the own element
// without a receiver.
TEST_F(ControlActionTest, ActivateHidingItsOwnElementEndsItsEvent) {
    cUI_Poly* self = Poly(1);
    cUI_Poly* other = Poly(2);
    // The state keeps its default, which hides the receiver.
    auto* hideOther = Timed(new ANI_Activate(), 0, 5);
    hideOther->data.receiver = MakeIdWord(kKindPoly, 2);
    cUI_Event& a = AddEvent(*self, kTriggerCreate, {hideOther}, true);
    EXPECT_EQ(a.timeline.Step(0, 1), kAniContinue);
    EXPECT_FALSE(other->FlagA(flag_a::kShown));
    EXPECT_TRUE(a.IsRunning());
    auto* hideSelf = Timed(new ANI_Activate(), 0, 5);
    hideSelf->data.receiver = MakeIdWord(kKindPoly, 1);
    cUI_Event& b = AddEvent(*self, kTriggerDestroy, {hideSelf}, true);
    // Same action as before, but the receiver is now the event's own element, so the pass returns
    // the end code and the event stops.
    EXPECT_EQ(b.timeline.Step(0, 1), kAniEnd);
    EXPECT_FALSE(self->FlagA(flag_a::kShown));
    EXPECT_FALSE(b.IsRunning());
    // No receiver: the own element, and the event goes on.
    auto* show = Timed(new ANI_Activate(), 0, 5);
    // The poly was hidden by the step before, so the shown flag checked below has to come from
    // this state.
    show->data.state = 1;
    cUI_Event& c = AddEvent(*self, kTriggerPrime, {show}, true);
    EXPECT_EQ(c.timeline.Step(0, 1), kAniContinue);
    EXPECT_TRUE(self->FlagA(flag_a::kShown));
    EXPECT_TRUE(c.IsRunning());
}

TEST_F(ControlActionTest, EventLogLinesNameTheActionsThatTargetAnElement) {
    // The hook is a lambda without captures, so it can reach this list only because the list is
    // static. Static data also outlives the test, hence the clear when the test is repeated in one
    // process.
    static std::vector<std::pair<std::string, std::uint32_t>> lines;
    lines.clear();
    g_event_log_hook = [](const char* line, std::uint32_t word) { lines.emplace_back(line, word); };
    cUI_Poly* self = Poly(3);
    auto* stop = Timed(new cUI_Ani_Time_Stop(), 4, 6);
    stop->data.receiver = MakeIdWord(kKindText, 7);
    stop->data.message = 401;
    auto* activate = new ANI_Activate();
    activate->data.receiver = MakeIdWord(kKindText, 7);
    // Has no receiver and so must not be logged: two of the three actions match.
    auto* other = new ANI_Activate();
    AddEvent(*self, kTriggerUser10, {stop, activate, other}, false);
    std::int32_t logged = 0;
    for (auto* n = self->EventSystem()->Find(kTriggerUser10)->timeline.Actions().First(); n; n = n->next)
        logged += n->item->LogIfTargets(MakeIdWord(kKindText, 7));
    // Unhooked before the checks, so that an assertion that leaves the test early does not leave
    // the hook in place for later tests.
    g_event_log_hook = nullptr;
    EXPECT_EQ(logged, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].first,
              "Event [On User 10] -- Item: [Poly][Not Defined][3] - Ani: STOP - Time[4] - Message [401]");
    EXPECT_EQ(lines[1].first, "Event [On User 10] -- Item: [Poly][Not Defined][3] - Ani: Activate - Time[0]");
    // The word passed along is that of the element that owns the event, poly 3, and not that of
    // the targeted text element.
    EXPECT_EQ(lines[0].second, 0x59000003u);
}

// ---- on a flow chart ----

std::int32_t g_answer = 0;
std::int32_t g_asked = 0;
// The callback behind question 5. A test chooses the reply through g_answer beforehand and reads
// from g_asked how often the node asked.
std::int32_t Answer(std::int32_t*, cFR_If*) {
    ++g_asked;
    return g_answer;
}

// A test writes its menus, calls Start with the nodes of the chart, fetches the event with
// Start410 and runs the action with PassAt2. Menus that are flagged to close stay in the open list
// until the next menu update.
class FlowActionTest : public test::UISession {
protected:
    void SetUp() override {
        UISession::SetUp();
        // The base folder is global, so the old one is kept and restored in TearDown. While the
        // test runs, the project and menu files are found in the temporary folder.
        previous_ = platform::BaseFolder();
        platform::SetBaseFolder(dir_.path().string());
        g_answer = 0;
        g_asked = 0;
    }
    void TearDown() override {
        // The flow is reset while the base folder and the UI session it was started in are still
        // in place.
        Flow().Reset();
        platform::SetBaseFolder(previous_);
        UISession::TearDown();
    }
    // A menu file whose poly 1 has an event 410 holding `action` and an
    // event 538 that appends "x" to text element 5.
    void WriteMenu(const char* name, cUI_Ani* action) {
        // This scene only serves to write the file. The menu later loads its own actions from it,
        // so tests reach them through Start410 and not through the pointer they passed in.
        cUI_Scene scene;
        auto* p = new cUI_Poly();
        p->SetIdWord(MakeIdWord(kKindPoly, 1));
        AddEvent(*p, kTriggerUser10, {action}, false);
        auto* append = new cUI_Ani_Text_Set();
        append->data.item = MakeIdWord(kKindText, 5);
        // Each run of the event adds another x, so the length of the text counts the runs.
        append->data.text = "x";
        AddEvent(*p, kTriggerReEntry, {append}, false);
        scene.Elements().Append(p);
        auto* text = new cUI_Text();
        text->SetIdWord(MakeIdWord(kKindText, 5));
        scene.Elements().Append(text);
        const std::vector<std::uint8_t> bytes = WriteSceneImage(scene);
        dir_.write(std::string("menus/") + name, std::string(bytes.begin(), bytes.end()));
    }
    // The window starts at clock 2, the point PassAt2 goes to, and out is the number of the menu
    // node's output to follow.
    cUI_Ani_Exit* Exit(std::int32_t out) {
        auto* exit = Timed(new cUI_Ani_Exit(), 2, 3);
        exit->data.outIndex = out;
        return exit;
    }
    void Start(const std::vector<FlowNodeSpec>& nodes) {
        const std::vector<std::uint8_t> image = test::R2TextImage(test::FlowProjectText(nodes));
        dir_.write("ASSETS/WORLD/varnok.prj", std::string(image.begin(), image.end()));
        ASSERT_EQ(Flow().Start("varnok.prj"), 1);
        Flow().Questions().Init(48);
        // Registered before the first menu update, so that an if node with q_index 5 finds its
        // callback.
        Flow().Questions().Set(5, Answer);
        Menus().Update();
    }
    // The active menu's event 410, started; its scene current.
    cUI_Event& Start410(cFR_Menu* menu) {
        // The menu's scene is made current before its event starts, because the pass is run by
        // hand and not by the menu system.
        System().SetCurrentScene(menu->Scene());
        cUI_Event* event = menu->Scene()->FindEvent(MakeIdWord(kKindPoly, 1), kTriggerUser10);
        EXPECT_NE(event, nullptr);
        event->SetActive(true, 0);
        return *event;
    }
    // One pass of the event's timeline at clock 2, where the exit acts.
    std::int32_t PassAt2(cUI_Event& event) {
        event.timeline.SetTime(2);
        return event.timeline.Step(0, 1);
    }
    cFR_Menu* Active() { return static_cast<cFR_Menu*>(Menus().GetActiveMenu()); }
    // Lists inactive menus too, in the order they were opened.
    std::vector<std::uint16_t> OpenIds() {
        std::vector<std::uint16_t> ids;
        for (auto* n = Menus().OpenNodes().First(); n; n = n->next) ids.push_back(n->item->Id());
        return ids;
    }
    cFR_FlowSystem& Flow() { return System().Flow(); }
    cUI_MenuManager& Menus() { return Flow().Menus(); }

    test::TempDir dir_;
    std::string previous_;
};

// The chart names a .mnu file while the tests write only the .mnb image, so the menu is loaded
// from the binary form.
const std::string kMain = "string menu_filename = \"main.mnu\"";
const std::string kOther = "string menu_filename = \"other.mnu\"";

TEST_F(FlowActionTest, ExitLeavesThroughAnOutputToAMenu) {
    WriteMenu("main.mnb", Exit(2));
    WriteMenu("other.mnb", new cUI_Ani_Log_NOP());
    Start({{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 10)}},
           {kFlowMenu, 10, kMain, {FlowOutput(2, kFlowMenu, 11)}},
           {kFlowMenu, 11, kOther, {}}});
    cFR_Menu* main = Active();
    ASSERT_EQ(main->Id(), 10);
    // Set on the old menu to see that it is handed on: the new menu has to report index 4.
    main->context = ObjectRef(4, 13);
    cUI_Event& event = Start410(main);
    EXPECT_EQ(PassAt2(event), kAniContinue);
    EXPECT_FALSE(event.IsRunning());
    EXPECT_EQ(OpenIds(), (std::vector<std::uint16_t>{10, 11}));
    EXPECT_FALSE(main->IsActive());  // kept (ret) but no longer active
    EXPECT_EQ(Active()->Id(), 11);
    EXPECT_EQ(Active()->context.index, 4);
}

// While the answer is pending, the exit has to leave both the menu list and its own event as they
// are, and ask once per pass.
TEST_F(FlowActionTest, ExitThroughAnIfNodeRetriesWhileTheQuestionIsPending) {
    WriteMenu("main.mnb", Exit(2));
    WriteMenu("other.mnb", new cUI_Ani_Log_NOP());
    Start(
        {{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 10)}},
         {kFlowMenu, 10, kMain, {FlowOutput(2, kFlowIf, 20)}},
         {kFlowIf, 20, "int q_index = 5", {FlowOutput(0, kFlowMenu, 10, 0), FlowOutput(1, kFlowMenu, 11, 1)}},
         {kFlowMenu, 11, kOther, {}}});
    cUI_Event& event = Start410(Active());
    event.timeline.SetTime(2);
    g_answer = kAnswerPending;
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(event.timeline.Step(0, 1), kAniContinue);
        // The clock went back to the action's start: it asks again next pass.
        EXPECT_FLOAT_EQ(event.timeline.current, 3.0f);
        // The step left the clock at 3, which is the start, 2, plus 1. Setting it back makes the
        // next pass begin exactly at the action's start.
        event.timeline.SetTime(2);
        EXPECT_EQ(OpenIds(), std::vector<std::uint16_t>{10});
        EXPECT_TRUE(event.IsRunning());
    }
    EXPECT_EQ(g_asked, 2);
    // Answer 1 selects the if node's output 1, which leads to menu 11; answer 0 would lead back to
    // menu 10.
    g_answer = 1;
    event.timeline.Step(0, 1);
    EXPECT_EQ(OpenIds(), (std::vector<std::uint16_t>{10, 11}));
    EXPECT_FALSE(event.IsRunning());
}

TEST_F(FlowActionTest, ExitToItsOwnMenuGivesReEntryOnce) {
    WriteMenu("main.mnb", Exit(3));
    Start({{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 10)}},
           {kFlowMenu, 10, kMain, {FlowOutput(3, kFlowMenu, 10)}}});
    cFR_Menu* main = Active();
    cUI_Event& event = Start410(main);
    // Drops what opening the menu queued, so the single message counted below comes from the exit.
    main->Scene()->Messages().Clear();
    PassAt2(event);
    EXPECT_EQ(OpenIds(), std::vector<std::uint16_t>{10});
    EXPECT_TRUE(main->IsActive());
    ASSERT_EQ(main->Scene()->Messages().Messages().Count(), 1);
    EXPECT_EQ(main->Scene()->Messages().Messages().First()->item->code, 538);
    // The file gives text 5 no text, so a null here would mean that the re-entry event did not
    // run.
    const auto* text = main->Scene()->FindElementById(MakeIdWord(kKindText, 5));
    ASSERT_NE(text->GetText(), nullptr);
    EXPECT_STREQ(text->GetText(), "x");  // the 538 event ran once
    EXPECT_FALSE(event.IsRunning());
}

TEST_F(FlowActionTest, ExitFromAPurgeableMenuClosesTheStreams) {
    WriteMenu("main.mnb", Exit(2));
    WriteMenu("other.mnb", new cUI_Ani_Log_NOP());
    Start({{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 10)}},
           {kFlowMenu, 10, kMain, {FlowOutput(2, kFlowMenu, 11)}, "int canpurge = 1"},
           {kFlowMenu, 11, kOther, {}}});
    cUI_Event& event = Start410(Active());
    // A stream opens only while the started flag is set, so the flag is raised just for this call.
    GetCoreFlags().m_system_flags |= kSystemFlagUiStarted;
    System().SoundManager().OpenStream("theme", 1, 255);
    GetCoreFlags().m_system_flags &= ~kSystemFlagUiStarted;
    ASSERT_NE(System().SoundManager().Streams(), nullptr);
    PassAt2(event);
    EXPECT_EQ(System().SoundManager().Streams(), nullptr);
    EXPECT_EQ(Active()->Id(), 11);
}

TEST_F(FlowActionTest, ExitFromADialogWithoutThatOutputClosesTheDialog) {
    WriteMenu("main.mnb", new cUI_Ani_Log_NOP());
    WriteMenu("other.mnb", Exit(7));
    Start(
        {{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 11)}}, {kFlowMenu, 11, kOther, {}, "int dialog = 1"}});
    cFR_Menu* dialog = Active();
    ASSERT_TRUE(dialog->IsDialog());
    cUI_Event& event = Start410(dialog);
    EXPECT_EQ(PassAt2(event), kAniContinue);
    // The dialog is only flagged to close, as no menu update runs after the pass.
    EXPECT_TRUE(dialog->GetExit());
    EXPECT_FALSE(event.IsRunning());
}

// Menu 12 has no outputs, so an ordinary exit and the dedicated exception exit must do the same:
// hide the menu and set the variable that raised it back to 0.
TEST_F(FlowActionTest, ExitAndExitExceptionLowerTheExceptionMenuTheyShow) {
    for (const bool byExit : {true, false}) {
        SCOPED_TRACE(byExit);
        WriteMenu("main.mnb", new cUI_Ani_Log_NOP());
        // The two branches have different pointer types; the cast to the base gives the
        // conditional a common one.
        WriteMenu("busy.mnb",
                  byExit ? static_cast<cUI_Ani*>(Exit(5)) : Timed(new cUI_Ani_Exit_Exception(), 2, 3));
        Start({{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 10)}},
               {kFlowMenu, 10, kMain, {}},
               {kFlowException, 30, "string title = \"GamePause\"", {FlowOutput(0, kFlowMenu, 12)}},
               {kFlowMenu, 12, "string menu_filename = \"busy.mnu\"", {}}});
        std::atomic<std::int32_t> paused{0};
        std::int32_t shadow = 0;
        ASSERT_EQ(Menus().BindExceptionVariables("GamePause", &paused, &shadow, 1, 1, 0), 1);
        cFR_Menu* pause = Menus().FindExceptionMenu(12, kFlowMenu);
        ASSERT_NE(pause, nullptr);
        // A raised variable makes the following Render show the exception menu.
        paused.store(1);
        System().SetCurrentScene(Active()->Scene());
        Menus().Render(nullptr);
        ASSERT_TRUE(pause->IsActive());
        pause->Scene()->mode = cUI_Scene::kModeLive;
        cUI_Event& event = Start410(pause);
        EXPECT_EQ(PassAt2(event), kAniContinue);
        EXPECT_FALSE(pause->IsActive());
        EXPECT_EQ(paused.load(), 0);
        // The flow was bound to the two local variables, so it is reset before they go out of
        // scope. The next round also starts from an empty flow.
        Flow().Reset();
    }
}

TEST_F(FlowActionTest, NavBackReturnsToThePreviousMenuWithReEntry) {
    WriteMenu("main.mnb", Exit(2));
    WriteMenu("other.mnb", Timed(new cUI_Ani_Nav_Back(), 2, 3));
    Start({{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 10)}},
           {kFlowMenu, 10, kMain, {FlowOutput(2, kFlowMenu, 11)}},
           {kFlowMenu, 11, kOther, {}, "int dialog = 1"}});
    cFR_Menu* main = Active();
    PassAt2(Start410(main));
    Menus().Update();
    cFR_Menu* dialog = Active();
    ASSERT_EQ(dialog->Id(), 11);
    // Unlike an ordinary menu, a dialog leaves the menu beneath it active.
    ASSERT_TRUE(main->IsActive());
    cUI_Event& back = Start410(dialog);
    EXPECT_EQ(PassAt2(back), kAniContinue);
    EXPECT_TRUE(dialog->GetExit());
    EXPECT_FALSE(dialog->GetRet());
    EXPECT_TRUE(main->IsActive());
    // "On Re-Entry" was sent at once: the main menu's event ran.
    EXPECT_TRUE(main->Scene()->FindEvent(MakeIdWord(kKindPoly, 1), kTriggerReEntry)->IsRunning());
    // The update removes the dialog that was flagged above.
    Menus().Update();
    EXPECT_EQ(OpenIds(), std::vector<std::uint16_t>{10});
    // With one active menu open there is nowhere to go back to: the clock jumps.
    WriteMenu("main.mnb", Timed(new cUI_Ani_Nav_Back(), 2, 8));
    // Drops the menus already loaded, so that Start reads the rewritten main.mnb.
    Flow().Reset();
    Start({{kFlowStart, 1, "", {FlowOutput(0, kFlowMenu, 10)}}, {kFlowMenu, 10, kMain, {}}});
    cUI_Event& alone = Start410(Active());
    PassAt2(alone);
    // The action's end, 8, plus 1 for the pass.
    EXPECT_FLOAT_EQ(alone.timeline.current, 9.0f);
    EXPECT_EQ(OpenIds(), std::vector<std::uint16_t>{10});
}

}  // namespace
}  // namespace varnok::ui
