#pragma once
// UI messages: each asks its receivers to start their event of a trigger
// code. The receiver is one element (its id word) or a scope word (low byte
// a scope code, upper 24 bits its parameter). A message is either sent
// (delivered at once to the scene's tree) or posted (queued in the scene's
// queue and delivered by the next live dispatch). A delivered message stays
// queued until every event it started has ended and withdrawn it.

#include <cstdint>

#include "base/ptr_list.h"

namespace varnok::ui {

class cUI_Element;
class cUI_Scene;

// Scope codes of receiver words.
inline constexpr std::uint32_t kScopeAll = 1;
inline constexpr std::uint32_t kScopeChildren = 47;
inline constexpr std::uint32_t kScopeDescendants = 48;
inline constexpr std::uint32_t kScopeParent = 49;
inline constexpr std::uint32_t kScopeAncestors = 50;
inline constexpr std::uint32_t kScopeFocused = 56;
inline constexpr std::uint32_t kScopeGrouping = 59;

// The words the flow uses when it enters a scene: sender "User" 1, receiver
// every element.
inline constexpr std::uint32_t kUserSender = 307;
inline constexpr std::uint32_t kAllReceiver = 257;

// Low byte 1..94 and the word above 255.
bool IsValidElementKey(std::uint32_t word);

class cUI_Message {
public:
    static constexpr std::uint32_t kDone = 1u << 0;
    static constexpr std::uint32_t kFailed = 1u << 1;
    static constexpr std::uint32_t kRestart = 1u << 2;

    cUI_Message() = default;
    virtual ~cUI_Message() = default;
    cUI_Message(const cUI_Message&) = delete;
    cUI_Message& operator=(const cUI_Message&) = delete;

    static void CopyFrom(const cUI_Message& source, cUI_Message& destination);
    // Every field 0 except value C (-1); the code is kept.
    void Reset();

    // Receiver's low byte is one of the scope codes.
    bool IsScope() const;
    // Whether the message reaches this element (seen from the element).
    bool Matches(const cUI_Element& element) const;
    // Whether the message reaches the element with that id word, elements
    // looked up in the current scene; false when one is missing.
    bool Addresses(std::uint32_t idWord) const;

    std::int32_t code = 0;
    std::uint32_t receiver = 0;
    std::uint32_t sender = 0;
    std::int32_t count = 0;
    std::uint32_t flags = 0;
    std::int32_t valueB = 0;
    std::int32_t valueA = 0;
    std::int32_t valueC = -1;
    std::uint32_t direction = 0;
};

class cUI_MessageQueue {
public:
    cUI_MessageQueue() = default;
    virtual ~cUI_MessageQueue() { Clear(); }
    cUI_MessageQueue(const cUI_MessageQueue&) = delete;
    cUI_MessageQueue& operator=(const cUI_MessageQueue&) = delete;

    // Deletes every message.
    virtual void Clear() { messages_.Clear(); }

    // Delivers at once to the scene's tree; a message that would be
    // forwarded is posted instead. 1.
    std::int32_t Send(std::int32_t code, std::uint32_t sender, std::uint32_t receiver,
                      std::uint32_t direction, std::uint32_t flags, std::int32_t a, std::int32_t b,
                      std::int32_t c);
    // Delivers the queued messages when the UI has a current scene and this
    // queue's scene is live; 0 otherwise.
    std::int32_t Dispatch();
    // Each queued message of that code that addresses the element loses one
    // count and is deleted when none is left. 1.
    std::int32_t Release(std::int32_t code, std::uint32_t idWord);

    void SetScene(cUI_Scene* scene) { scene_ = scene; }
    cUI_Scene* Scene() const { return scene_; }
    // Newest first.
    const PtrList<cUI_Message>& Messages() const { return messages_; }
    PtrList<cUI_Message>& Messages() { return messages_; }

private:
    void Deliver(cUI_Message& message);

    PtrList<cUI_Message> messages_;
    cUI_Scene* scene_ = nullptr;
};

// Queues a message (newest first); forwards one addressed to an object, menu,
// texture, text or background element that carries a direction word. 0 (and
// nothing queued) when the receiver's or the sender's low byte is 0.
std::int32_t PostUIMessage(cUI_MessageQueue& queue, std::int32_t code, std::uint32_t sender,
                           std::uint32_t receiver, std::uint32_t direction, std::uint32_t flags,
                           std::int32_t a, std::int32_t b, std::int32_t c);

// Starts the element's event of the message's code (see the source for the
// running, disabled and restart cases).
void DeliverToElement(cUI_Message& message, cUI_Element& element, bool restart);

}  // namespace varnok::ui
