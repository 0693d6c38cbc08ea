/*
 * Carries UI messages to the events and callbacks of scene elements. PostUIMessage queues a
 * message and Dispatch later hands it to Deliver, while Send passes an undirected message to the
 * scene's tree at once. A receiver word names either one element or a scope relative to the
 * sender, which Matches and Addresses resolve. Each event started through StartEvent adds one to
 * the message's count; a delivered message stays queued until Release has brought that count back
 * to 0, and a failed one is removed straight away.
 */
#include "ui/runtime/ui_message.h"

#include "ui/elements/element.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/trigger_codes.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

cUI_Scene* CurrentScene() {
    cUI_System* system = cUI_System::Instance();
    return system ? system->CurrentScene() : nullptr;
}

// Receivers of these kinds pass a message with a direction word on, as a
// message from themselves to the direction's scope.
bool ForwardsMessages(std::uint32_t receiver) {
    switch (IdWordKind(receiver)) {
        case kKindObject:
        case kKindMenu:
        case kKindTexture:
        case kKindText:
        case kKindBackground:
            return true;
        default:
            return false;
    }
}

bool IsForwarded(std::uint32_t receiver, std::uint32_t direction) {
    return IsValidElementKey(direction) && IsValidElementKey(receiver) && ForwardsMessages(receiver);
}

// Starts the event for a message; false when the event is already running
// (the message has then failed).
bool StartEvent(cUI_Message& message, cUI_Event& event) {
    if (event.IsRunning()) {
        message.flags |= cUI_Message::kFailed;
        return false;
    }
    event.SetActive(true, message.sender);
    // The three values reach only events that ask for parameters; other events keep what their
    // parameters held.
    if (event.flags & cUI_Event::kTakesParameters) {
        event.parameters[0] = message.valueA;
        event.parameters[1] = message.valueB;
        event.parameters[2] = message.valueC;
    }
    // One count per started event, which Release takes back one at a time. A message that starts
    // two events needs two releases.
    ++message.count;
    return true;
}

}  // namespace

bool IsValidElementKey(std::uint32_t word) {
    return IsValidElementRef(word);
}

// The source comes first and the destination second. Count and flags are copied too, so the copy
// of a delivered message counts as delivered.
void cUI_Message::CopyFrom(const cUI_Message& source, cUI_Message& destination) {
    if (&source == &destination) return;
    destination.code = source.code;
    destination.receiver = source.receiver;
    destination.sender = source.sender;
    destination.count = source.count;
    destination.flags = source.flags;
    destination.valueB = source.valueB;
    destination.valueA = source.valueA;
    destination.valueC = source.valueC;
    destination.direction = source.direction;
}

void cUI_Message::Reset() {
    receiver = 0;
    sender = 0;
    count = 0;
    flags = 0;
    valueB = 0;
    valueA = 0;
    // The third value rests at -1, unlike the other two. The code is not reset, so a reused
    // message keeps its old one until it is set again.
    valueC = -1;
    direction = 0;
}

bool cUI_Message::IsScope() const {
    switch (IdWordKind(receiver)) {
        case kScopeAll:
        case kScopeChildren:
        case kScopeDescendants:
        case kScopeParent:
        case kScopeAncestors:
        case kScopeFocused:
        case kScopeGrouping:
            return true;
        default:
            return false;
    }
}

// Scopes are read from the sender's side: kScopeChildren means the sender's children, so the test
// asks whether this element's parent is the sender.
bool cUI_Message::Matches(const cUI_Element& element) const {
    if (element.IdWord() == receiver) return true;
    switch (IdWordKind(receiver)) {
        case kScopeAll:
            return true;
        case kScopeChildren:
            return element.GetParent() && element.GetParent()->IdWord() == sender;
        case kScopeDescendants:
            return element.HasAncestorId(sender);
        case kScopeParent:
            // The element is the parent if the sender is found among its child nodes. The cast is
            // there because the element is const here while the lookup is called on a non-const
            // one.
            return const_cast<cUI_Element&>(element).FindChildNodeById(sender) != nullptr;
        case kScopeAncestors: {
            // The sender has to be looked up by id, in the element's own scene if it has one, else
            // in the current scene.
            cUI_Scene* scene = element.scene ? element.scene : CurrentScene();
            cUI_Element* from = scene ? scene->FindElementById(sender) : nullptr;
            return from && from->HasAncestorId(element.IdWord());
        }
        case kScopeFocused: {
            cUI_Scene* scene = CurrentScene();
            return scene && scene->FocusList().Focused() == &element;
        }
        case kScopeGrouping:
            // The low byte holds the scope kind and the bits above it the grouping number:
            // grouping 5 arrives as 5 x 256 plus the kind, and the shift gives 5 back.
            return static_cast<std::int32_t>(element.grouping) == static_cast<std::int32_t>(receiver >> 8);
        default:
            return false;
    }
}

// Puts the same question as Matches for a bare id word, so elements must first be found in the
// current scene. An id or sender that is no longer there gives false, and the answer follows the
// tree and focus at the time of the call.
bool cUI_Message::Addresses(std::uint32_t idWord) const {
    if (idWord == receiver) return true;
    cUI_Scene* scene = CurrentScene();
    const std::uint32_t scope = IdWordKind(receiver);
    // Tested before the scene, so a message to all can still be matched when there is no current
    // scene.
    if (scope == kScopeAll) return true;
    if (!scene) return false;
    switch (scope) {
        case kScopeChildren: {
            cUI_Element* e = scene->FindElementById(idWord);
            return e && e->GetParent() && e->GetParent()->IdWord() == sender;
        }
        case kScopeDescendants: {
            cUI_Element* e = scene->FindElementById(idWord);
            return e && e->HasAncestorId(sender);
        }
        case kScopeParent: {
            cUI_Element* from = scene->FindElementById(sender);
            return from && from->GetParent() && from->GetParent()->IdWord() == idWord;
        }
        case kScopeAncestors: {
            cUI_Element* from = scene->FindElementById(sender);
            return from && from->HasAncestorId(idWord);
        }
        case kScopeFocused: {
            const cUI_Element* focused = scene->FocusList().Focused();
            return focused && focused->IdWord() == idWord;
        }
        case kScopeGrouping: {
            cUI_Element* e = scene->FindElementById(idWord);
            return e && static_cast<std::int32_t>(e->grouping) == static_cast<std::int32_t>(receiver >> 8);
        }
        default:
            return false;
    }
}

std::int32_t PostUIMessage(cUI_MessageQueue& queue, std::int32_t code, std::uint32_t sender,
                           std::uint32_t receiver, std::uint32_t direction, std::uint32_t flags,
                           std::int32_t a, std::int32_t b, std::int32_t c) {
    if (IdWordKind(receiver) == 0 || IdWordKind(sender) == 0) return 0;
    if (IsForwarded(receiver, direction)) {
        // The receiver becomes the sender and the direction becomes the receiver. A message from A
        // to menu M with direction "children" is thus queued as one from M to M's children.
        return PostUIMessage(queue, code, receiver, direction, 0, flags, a, b, c);
    }
    auto* message = new cUI_Message();
    message->code = code;
    message->receiver = receiver;
    message->sender = sender;
    message->flags = flags;
    message->valueA = a;
    message->valueB = b;
    message->valueC = c;
    message->direction = direction;
    // The list takes the message at its front, so Dispatch meets the newest first. One posted
    // during a Dispatch lands ahead of the current node and waits for the next pass.
    queue.Messages().Prepend(message);
    return 1;
}

std::int32_t cUI_MessageQueue::Send(std::int32_t code, std::uint32_t sender, std::uint32_t receiver,
                                    std::uint32_t direction, std::uint32_t flags, std::int32_t a,
                                    std::int32_t b, std::int32_t c) {
    if (IsForwarded(receiver, direction)) {
        // A directed message is queued even though Send was called, so it arrives with a later
        // Dispatch.
        PostUIMessage(*this, code, sender, receiver, direction, flags, a, b, c);
        return 1;
    }
    if (!scene_) return 1;
    // This message lives only for the call and never enters the queue, so Release cannot find it.
    // The return value of 1 does not tell whether anything heard it.
    cUI_Message message;
    message.code = code;
    message.receiver = receiver;
    message.sender = sender;
    message.flags = flags;
    message.valueA = a;
    message.valueB = b;
    message.valueC = c;
    message.direction = direction;
    scene_->SendToTree(message, scene_->Elements(), true);
    return 1;
}

std::int32_t cUI_MessageQueue::Dispatch() {
    // Outside a live current scene nothing is delivered or deleted; queued messages wait.
    if (!HasCurrentScene() || !scene_ || scene_->mode != cUI_Scene::kModeLive) return 0;
    PtrListNode<cUI_Message>* n = messages_.First();
    while (n) {
        // Saved first, because the node may be deleted below.
        PtrListNode<cUI_Message>* next = n->next;
        cUI_Message& m = *n->item;
        if ((m.flags & cUI_Message::kDone) == 0) {
            Deliver(m);
            if (m.flags & cUI_Message::kFailed) messages_.DeleteNode(n);
        } else if (m.count <= 0) {
            messages_.DeleteNode(n);
        }
        n = next;
    }
    return 1;
}

namespace {

// The scene's listening menu hears what goes to every other element (not
// while the hub tree menu or a context menu is open over it): its event of
// the message's code restarts unless it is running or disabled.
void TellListeningMenu(cUI_Scene* scene, const cUI_Message& message, const cUI_Element* receiver) {
    if (!scene || Input().contextMenu || Input().hubTreeMenu) return;
    cUI_Element* listener = scene->ListeningMenu();
    // When the menu is itself the receiver it is skipped, since it gets the message by the normal
    // path.
    if (!listener || listener == receiver || !listener->EventSystem()) return;
    cUI_Event* heard = listener->EventSystem()->Find(message.code);
    if (heard && !heard->IsRunning() && (heard->flags & cUI_Event::kDisabled) == 0) {
        heard->timeline.SetTime(0);
        // The message's count is left alone here, so the menu's event needs no Release and does
        // not keep the message queued.
        heard->SetActive(true, message.sender);
    }
}

// The accept release of a page's element (a click on it, Enter on it): the
// page's callback (the scene's first top-level element with a named
// callback) hears it too, so that a page whose elements carry no callback
// of their own (the training palette, the staff rows) can act on the choice.
void TellPageCallback(cUI_Scene& scene, const cUI_Message& message, const cUI_Element* receiver) {
    if (message.code != kTriggerAcceptReleased || !receiver || (receiver->scene && receiver->scene != &scene))
        return;
    for (ElementNode* n = scene.Elements().First(); n; n = n->next) {
        cUI_Element* page = n->item;
        // The search ends at the first element with a callback, even when that is the receiver,
        // which is then not called a second time.
        if (!page->GetCallback()) continue;
        if (page != receiver) page->CallCallbackMessage(message.code);
        return;
    }
}

}  // namespace

void cUI_MessageQueue::Deliver(cUI_Message& message) {
    cUI_Scene& scene = *scene_;
    // A focused-scope message names no element, so the input state supplies the one that the page
    // callback is told about.
    if (message.IsScope() && (message.receiver & 0xFFu) == kScopeFocused && message.count <= 0)
        TellPageCallback(scene, message, Input().focused);
    if (!message.IsScope() && IsValidElementKey(message.receiver)) {
        cUI_Element* element = scene.FindElementById(message.receiver);
        cUI_Event* event = nullptr;
        // A message posted to one element is heard as one sent to it is.
        if (element) TellListeningMenu(&scene, message, element);
        if (element) TellPageCallback(scene, message, element);
        if (element) {
            // The callback runs before the event is looked up, and it runs even if the element has
            // no event for this code.
            element->CallCallbackMessage(message.code);
            if (element->EventSystem()) event = element->EventSystem()->Find(message.code);
        }
        if (!event) {
            // With no event to wait for, the failed flag makes Dispatch drop the message at once.
            message.flags |= cUI_Message::kDone | cUI_Message::kFailed;
            return;
        }
        if (!StartEvent(message, *event)) return;
        message.flags |= cUI_Message::kDone;
        if (message.flags & cUI_Message::kRestart) event->timeline.SetTime(0);
        return;
    }
    // Scopes, and words that are no valid element key, go through the whole tree. The message is
    // then done even if no element took it.
    if (message.count <= 0) {
        scene.SendToTree(message, scene.Elements(), false);
        message.flags |= cUI_Message::kDone;
    }
}

std::int32_t cUI_MessageQueue::Release(std::int32_t code, std::uint32_t idWord) {
    PtrListNode<cUI_Message>* n = messages_.First();
    while (n) {
        PtrListNode<cUI_Message>* next = n->next;
        cUI_Message& m = *n->item;
        // Code and address decide; the sender of the release is not compared. A message still
        // waiting for delivery has count 0, so a match takes it to -1 and removes it undelivered.
        if (m.code == code && m.Addresses(idWord)) {
            --m.count;
            if (m.count <= 0) messages_.DeleteNode(n);
        }
        n = next;
    }
    return 1;
}

// Delivers to one element in the order listening menu, callback, event. A running event marks the
// whole message as failed, even if it started events on other elements before.
void DeliverToElement(cUI_Message& message, cUI_Element& element, bool restart) {
    TellListeningMenu(element.scene, message, &element);
    element.CallCallbackMessage(message.code);
    cUI_Event* event = element.EventSystem() ? element.EventSystem()->Find(message.code) : nullptr;
    if (!event) return;
    if (!StartEvent(message, *event)) return;
    // Deliver rewinds a restarted timeline to 0; here it is stepped once at the system clock's
    // time instead, or at 0 without a system. Disabled events are not stepped.
    if (restart && (event->flags & cUI_Event::kDisabled) == 0) {
        cUI_System* system = cUI_System::Instance();
        event->timeline.Step(system ? system->Clock().time : 0.0f, 1.0f);
    }
}

}  // namespace varnok::ui
