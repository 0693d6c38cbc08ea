/*
 * Follows UI messages through a five-element scene, from posting to the end of the events they
 * start. A posted message waits in the scene's queue until Dispatch finds its receivers and starts
 * the event that has its code; the message then stays queued until those events end and release
 * it. Send skips the queue and delivers at once. A receiver is either one element's id word or a
 * scope, and scopes such as children or parents are worked out from the sender.
 */
#include "ui/runtime/ui_message.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/support/ui_session.h"
#include "ui/elements/menu_callbacks.h"
#include "ui/elements/poly.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/trigger_codes.h"

namespace varnok::ui {
namespace {

constexpr std::int32_t kCode = 200;

std::uint32_t Word(std::uint32_t id) {
    return MakeIdWord(kKindPoly, id);
}

// Scene: X(1) { C1(2) { G1(4) }, C2(3) }, Y(5). Every element has an event
// with code 200 and no actions, so a started event ends on its second step.
class MessageTest : public test::UISession {
protected:
    void SetUp() override {
        UISession::SetUp();
        x_ = Add(1, nullptr);
        c1_ = Add(2, x_);
        c2_ = Add(3, x_);
        g1_ = Add(4, c1_);
        y_ = Add(5, nullptr);
        // Y and C2 lie in different branches, so a message to grouping 4 cannot be delivered by
        // following the tree from the sender.
        y_->grouping = 4;
        c2_->grouping = 4;
        // Dispatch delivers nothing unless the scene is in live mode.
        scene_.mode = cUI_Scene::kModeLive;
        System().SetCurrentScene(&scene_);
    }
    void TearDown() override {
        System().SetCurrentScene(nullptr);
        // The elements own engine objects: they go before the engine stops.
        scene_.Clear();
        UISession::TearDown();
    }
    // The parent has to exist already, which fixes the order of the calls in SetUp. A null parent
    // puts the element at the top level of the scene.
    cUI_Poly* Add(std::uint32_t id, cUI_Element* parent) {
        auto* e = new cUI_Poly();
        e->SetIdWord(Word(id));
        e->scene = &scene_;
        e->SetShown(true);
        auto* event = new cUI_Event();
        event->triggerCode = kCode;
        e->EnsureEventSystem().AddEvent(event, e);
        if (parent) {
            parent->AttachChild(e, &scene_);
        } else {
            scene_.Elements().Append(e);
        }
        return e;
    }
    // The result of Find is dereferenced unchecked, so the element must have an event with this
    // code.
    static cUI_Event& EventOf(cUI_Element* e, std::int32_t code = kCode) {
        return *e->EventSystem()->Find(code);
    }
    // A set of ids lets a test compare who was reached without depending on delivery order.
    std::set<std::uint32_t> Running() {
        std::set<std::uint32_t> ids;
        for (cUI_Element* e :
             {static_cast<cUI_Element*>(x_), static_cast<cUI_Element*>(c1_), static_cast<cUI_Element*>(c2_),
              static_cast<cUI_Element*>(g1_), static_cast<cUI_Element*>(y_)}) {
            if (EventOf(e).IsRunning()) ids.insert(IdWordId(e->IdWord()));
        }
        return ids;
    }

    cUI_Scene scene_;
    cUI_Poly* x_ = nullptr;
    cUI_Poly* c1_ = nullptr;
    cUI_Poly* c2_ = nullptr;
    cUI_Poly* g1_ = nullptr;
    cUI_Poly* y_ = nullptr;
};

TEST_F(MessageTest, PostedOnCreateStartsEveryEventAndStaysQueuedUntilTheyEnd) {
    // Only X and Y get the create code. The other three keep 200, so the message to everyone finds
    // two matching events.
    for (cUI_Element* e : {static_cast<cUI_Element*>(x_), static_cast<cUI_Element*>(y_)})
        EventOf(e).triggerCode = 101;
    ASSERT_EQ(PostUIMessage(scene_.Messages(), kTriggerCreate, kUserSender, kAllReceiver, 0, 0, 0, 0, -1), 1);
    EXPECT_FALSE(EventOf(x_, 101).IsRunning());  // nothing before the render
    ASSERT_EQ(scene_.Messages().Dispatch(), 1);
    EXPECT_TRUE(EventOf(x_, 101).IsRunning());
    EXPECT_TRUE(EventOf(y_, 101).IsRunning());
    ASSERT_EQ(scene_.Messages().Messages().Count(), 1);
    // The count is the number of started events still to end, here those of X and Y; the message
    // leaves the queue when it reaches zero.
    EXPECT_EQ(scene_.Messages().Messages().First()->item->count, 2);
    scene_.StepTo(1.0f);  // first step: both events still run
    EXPECT_EQ(scene_.Messages().Messages().Count(), 1);
    scene_.StepTo(2.0f);  // second step: both end and withdraw the message
    EXPECT_FALSE(EventOf(x_, 101).IsRunning());
    EXPECT_TRUE(scene_.Messages().Messages().IsEmpty());
}

struct ScopeCase {
    const char* name;
    std::uint32_t receiver;
    std::uint32_t sender;
    std::set<std::uint32_t> reached;  // ids
};

TEST_F(MessageTest, SentMessagesReachTheirScope) {
    // Codes 303 to 306 are relative to the sender, so the sender column matters as much as the
    // receiver. Grouping and focus scopes carry their number above the low byte, as in (4u << 8).
    // Sending to all also reaches the sender itself, here Y.
    const std::vector<ScopeCase> cases = {
        {"all", kAllReceiver, Word(5), {1, 2, 3, 4, 5}},
        {"immediate children of X", 303, Word(1), {2, 3}},
        {"all children of X (304)", 304, Word(1), {2, 3, 4}},
        {"parent of G1", 305, Word(4), {2}},
        {"all parents of G1", 306, Word(4), {1, 2}},
        {"grouping 4", (4u << 8) | kScopeGrouping, Word(1), {3, 5}},
        {"one element by id", Word(3), Word(1), {3}},
        {"missing reference element", 304, Word(9), {}},
        {"focused element", (1u << 8) | kScopeFocused, Word(1), {3}},
    };
    // C2, the only focusable element, holds the focus of the scene's list.
    c2_->SetFocusable(true);
    scene_.FocusList().Collect(scene_.Elements());
    ASSERT_EQ(scene_.FocusList().Focused(), c2_);
    // Sent messages step a started event once at once: give the events room.
    for (cUI_Element* e : scene_.TreeOrder()) EventOf(e).timeline.SetEndTime(10);
    for (const ScopeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Events left running or part way through by the previous case would spoil both the set of
        // running ids and the check for time 1.0, so each case starts stopped and rewound.
        StopAllEvents(scene_.Elements());
        SetAllEventTimes(scene_.Elements(), 0);
        scene_.Messages().Send(kCode, c.sender, c.receiver, 0, 0, 7, 8, 9);
        EXPECT_EQ(Running(), c.reached);
        for (std::uint32_t id : c.reached) {
            cUI_Element* e = scene_.FindElementById(Word(id));
            // The event keeps the sender and the three parameters of the message that started it,
            // here 7, 8 and 9.
            EXPECT_EQ(EventOf(e).starter, c.sender);
            EXPECT_EQ(EventOf(e).parameters[0], 7);
            EXPECT_EQ(EventOf(e).parameters[2], 9);
            EXPECT_FLOAT_EQ(EventOf(e).timeline.current, 1.0f);  // the restart step
        }
    }
}

TEST_F(MessageTest, AddressesAnswersFromTheReceiversSide) {
    // This message is never posted. Changing its sender or receiver between checks is enough to
    // change the answer for a given element.
    cUI_Message m;
    m.code = kCode;
    m.receiver = 304;  // all children of X
    m.sender = Word(1);
    EXPECT_TRUE(m.Addresses(Word(4)));
    EXPECT_FALSE(m.Addresses(Word(5)));
    m.receiver = 306;  // all parents of G1
    m.sender = Word(4);
    EXPECT_TRUE(m.Addresses(Word(1)));
    EXPECT_FALSE(m.Addresses(Word(3)));
    m.sender = Word(42);  // missing element
    EXPECT_FALSE(m.Addresses(Word(1)));
    m.receiver = (1u << 8) | kScopeFocused;
    m.sender = Word(1);
    EXPECT_FALSE(m.Addresses(Word(3)));  // nothing holds the focus yet
    c2_->SetFocusable(true);
    scene_.FocusList().Collect(scene_.Elements());
    EXPECT_TRUE(m.Addresses(Word(3)));
    EXPECT_FALSE(m.Addresses(Word(2)));
}

// A direction posted to a text element is turned into a new address: the text becomes the sender
// and the direction the receiver, so 303 now means the children of the text. No element with id 6
// is in the scene, so the rewrite goes by the kind in the id word alone.
TEST_F(MessageTest, TextElementWithDirectionForwardsToItsChildren) {
    const std::uint32_t text = MakeIdWord(kKindText, 6);
    ASSERT_EQ(PostUIMessage(scene_.Messages(), kCode, Word(1), text, 303, 0, 1, 2, 3), 1);
    ASSERT_EQ(scene_.Messages().Messages().Count(), 1);
    const cUI_Message& m = *scene_.Messages().Messages().First()->item;
    EXPECT_EQ(m.sender, text);
    EXPECT_EQ(m.receiver, 303u);
    EXPECT_EQ(m.direction, 0u);
    // A poly element does not forward: the message keeps its direction.
    ASSERT_EQ(PostUIMessage(scene_.Messages(), kCode, Word(1), Word(2), 303, 0, 1, 2, 3), 1);
    // New messages go to the head of the queue, so First gives the second post although the first
    // is still queued.
    EXPECT_EQ(scene_.Messages().Messages().First()->item->direction, 303u);
}

TEST_F(MessageTest, ZeroLowByteInReceiverOrSenderIsRefused) {
    // Neither 0x100 nor 0x200 is zero as a whole, so the check must look at the low byte alone. A
    // refused post answers 0 and queues nothing.
    EXPECT_EQ(PostUIMessage(scene_.Messages(), kCode, Word(1), 0x100, 0, 0, 0, 0, -1), 0);
    EXPECT_EQ(PostUIMessage(scene_.Messages(), kCode, 0x200, Word(1), 0, 0, 0, 0, -1), 0);
    EXPECT_TRUE(scene_.Messages().Messages().IsEmpty());
}

TEST_F(MessageTest, OneEndingEventReleasesTwoQueuedMessages) {
    PostUIMessage(scene_.Messages(), kCode, Word(1), 303, 0, 0, 0, 0, -1);  // X's children
    PostUIMessage(scene_.Messages(), kCode, Word(5), Word(2), 0, 0, 0, 0, -1);
    // The flag and the count are set by hand, as if each message had started one event and was
    // waiting for its end.
    for (auto* n = scene_.Messages().Messages().First(); n; n = n->next) {
        n->item->flags |= cUI_Message::kDone;
        n->item->count = 1;
    }
    // Both messages address C1, one as a child of X and one by id. Its single ending must take
    // both counts from 1 to 0, so the search may not stop at the first match and must survive
    // removing messages as it goes.
    scene_.Messages().Release(kCode, Word(2));
    EXPECT_TRUE(scene_.Messages().Messages().IsEmpty());
}

TEST_F(MessageTest, DirectMessageToARunningEventIsDroppedAndTheEventGoesOn) {
    EventOf(c1_).SetActive(true, 0);
    EventOf(c1_).timeline.SetTime(5.0f);
    // Even with the restart flag the running event is neither rewound nor stepped: its time is
    // still exactly 5 after Dispatch.
    PostUIMessage(scene_.Messages(), kCode, Word(1), Word(2), 0, cUI_Message::kRestart, 0, 0, -1);
    scene_.Messages().Dispatch();
    EXPECT_TRUE(scene_.Messages().Messages().IsEmpty());
    EXPECT_TRUE(EventOf(c1_).IsRunning());
    EXPECT_EQ(EventOf(c1_).timeline.current, 5.0f);
}

// Id 77 has no element, and C1 has no event for code 201. A message kept in either case would wait
// for an end that never comes.
TEST_F(MessageTest, DirectMessageToAMissingElementOrEventIsDropped) {
    PostUIMessage(scene_.Messages(), kCode, Word(1), Word(77), 0, 0, 0, 0, -1);
    PostUIMessage(scene_.Messages(), kCode + 1, Word(1), Word(2), 0, 0, 0, 0, -1);
    scene_.Messages().Dispatch();
    EXPECT_TRUE(scene_.Messages().Messages().IsEmpty());
}

// The disabled event counts as reached, so the message stays queued with a count of 1 although
// nothing was started.
TEST_F(MessageTest, DisabledEventIsCountedButNotStarted) {
    EventOf(c1_).flags |= cUI_Event::kDisabled;
    PostUIMessage(scene_.Messages(), kCode, Word(1), Word(2), 0, 0, 0, 0, -1);
    scene_.Messages().Dispatch();
    ASSERT_EQ(scene_.Messages().Messages().Count(), 1);
    EXPECT_EQ(scene_.Messages().Messages().First()->item->count, 1);
    EXPECT_FALSE(EventOf(c1_).IsRunning());
}

// Outside live mode the message is kept rather than dropped, so it is still in the queue after
// Dispatch.
TEST_F(MessageTest, NothingIsDeliveredOutsideLiveMode) {
    scene_.mode = 0;
    PostUIMessage(scene_.Messages(), kCode, Word(1), Word(2), 0, 0, 0, 0, -1);
    EXPECT_EQ(scene_.Messages().Dispatch(), 0);
    EXPECT_FALSE(EventOf(c1_).IsRunning());
    EXPECT_EQ(scene_.Messages().Messages().Count(), 1);
}

// C1 is already running, so delivery to X's children fails for it while C2 still starts. The
// message leaves the queue at once instead of waiting for C2 to end.
TEST_F(MessageTest, ScopeMessageReachingARunningEventFailsButStartsTheOthers) {
    EventOf(c1_).SetActive(true, 0);
    PostUIMessage(scene_.Messages(), kCode, Word(1), 303, 0, 0, 0, 0, -1);
    scene_.Messages().Dispatch();
    EXPECT_TRUE(EventOf(c2_).IsRunning());
    EXPECT_TRUE(scene_.Messages().Messages().IsEmpty());
}

// The callback is a plain function with no state of its own, so the reasons go to a global that
// each test clears first.
std::vector<std::int32_t> g_reasons;
std::int32_t RecordReason(cUI_Element*, std::int32_t reason) {
    g_reasons.push_back(reason);
    return 1;
}

// An element with a named callback hears about the messages it receives,
// after a first call with code 0.
TEST_F(MessageTest, ADeliveredMessageReachesTheElementsNamedCallback) {
    // A static local registers the callback once per process, so repeating the test does not add
    // the same name again.
    static const bool registered =
        cUI_MenuCallbackTable::Instance().Register(RecordReason, "Message Probe") >= 0;
    ASSERT_TRUE(registered);
    g_reasons.clear();
    c1_->SetCallbackName("Message Probe");
    PostUIMessage(scene_.Messages(), kCode, Word(1), Word(2), 0, 0, 0, 0, -1);
    scene_.Messages().Dispatch();
    // C1 has no event for code 201, yet its callback still hears of the message: the callback does
    // not depend on an event being found.
    PostUIMessage(scene_.Messages(), kCode + 1, Word(1), Word(2), 0, 0, 0, 0, -1);
    scene_.Messages().Dispatch();
    EXPECT_EQ(g_reasons, (std::vector<std::int32_t>{0, kCode, kCode + 1}));
    // Three calls were recorded but the counter stands at 1, so calls made for messages do not
    // each raise it.
    EXPECT_EQ(c1_->callbackCalls, 1);
}

// The first drawn frame binds the element's callback (code 0) even while
// the scene is not yet running; later frames give code 1 only while it runs.
TEST_F(MessageTest, TheFirstDrawnFrameBindsAndLaterLiveFramesGiveCodeOne) {
    static const bool registered =
        cUI_MenuCallbackTable::Instance().Register(RecordReason, "Frame Probe") >= 0;
    ASSERT_TRUE(registered);
    g_reasons.clear();
    c1_->SetCallbackName("Frame Probe");
    c1_->CallCallbackPerFrame(false);
    // This second frame outside the running scene reaches the callback with nothing, since binding
    // happens only once.
    c1_->CallCallbackPerFrame(false);
    c1_->CallCallbackPerFrame(true);
    c1_->CallCallbackPerFrame(true);
    EXPECT_EQ(g_reasons, (std::vector<std::int32_t>{0, 1, 1}));
    // The counter rises on all four frames, including the second one, which recorded no reason.
    EXPECT_EQ(c1_->callbackCalls, 4);
}

}  // namespace
}  // namespace varnok::ui
