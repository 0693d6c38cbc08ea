#pragma once
// One message definition: the body and subject templates of a message text
// variant, its delivery delay and class, ten posting flags and the pair of
// response handlers that run when the user gives the first or the second
// answer to a message posted with this id.
//
// Definitions are created by the message manager's loader, one per id, and
// live in its definition table. Their templates point into the manager's
// loaded texts.

#include <cstdint>

namespace varnok {

class InboxMessage;
class MessageManager;

// A response handler: takes the answered message, answers a status the
// callers ignore (0 done, 1 nothing to act on, ...).
using MessageHandler = std::int32_t (*)(InboxMessage* message);

class MessageDefinition {
public:
    // Fields of the kind word.
    static constexpr std::uint32_t kDelayShift = 12;
    static constexpr std::uint32_t kDelayMask = 0x7u;
    static constexpr std::uint32_t kClassShift = 15;
    static constexpr std::uint32_t kClassMask = 0x3u;
    // The posting flags (bits 0-9 of the flags word).
    static constexpr std::int32_t kFlagCount = 10;
    static constexpr std::uint32_t kFlagBits = 0x3FFu;
    // Flag 9: the meeting kind of a class-3 message.
    static constexpr std::int32_t kMeetingFlag = 9;

    // Id, templates and handlers empty; the text numbers, kind word and flags
    // are filled by the loader.
    MessageDefinition() = default;
    virtual ~MessageDefinition();
    MessageDefinition(const MessageDefinition&) = delete;
    MessageDefinition& operator=(const MessageDefinition&) = delete;

    // Calls Reset; answers 0.
    virtual std::int32_t Refresh();
    // Clears the id, both templates and both handlers; the text numbers, the
    // kind word and the flags stay. Answers 0.
    virtual std::int32_t Reset();

    std::int32_t Id() const { return id_; }
    std::uint16_t BodyTextNumber() const { return bodyTextNumber_; }
    std::uint16_t SubjectTextNumber() const { return subjectTextNumber_; }
    // The templates; null when none is set (the texts were released).
    const char* BodyTemplate() const { return bodyTemplate_; }
    const char* SubjectTemplate() const { return subjectTemplate_; }
    std::uint32_t KindWord() const { return kindWord_; }
    // Delivery delay in days (0..7).
    std::int32_t Delay() const { return static_cast<std::int32_t>((kindWord_ >> kDelayShift) & kDelayMask); }
    // Sets the delivery delay (its low three bits): some selectors draw a
    // new one for the variant they pick, and it stays on the definition.
    void SetDelay(std::int32_t days) {
        kindWord_ = (kindWord_ & ~(kDelayMask << kDelayShift)) |
                    ((static_cast<std::uint32_t>(days) & kDelayMask) << kDelayShift);
    }
    // Message class (0..3).
    std::int32_t Class() const { return static_cast<std::int32_t>((kindWord_ >> kClassShift) & kClassMask); }
    std::uint32_t Flags() const { return flags_; }
    bool HasFlag(std::int32_t flag) const { return flag >= 0 && flag < 32 && ((flags_ >> flag) & 1u) != 0; }

    // Fills what the loader gives a definition.
    void Fill(std::int32_t id, std::int32_t delay, std::int32_t messageClass, std::uint16_t bodyNumber,
              std::uint16_t subjectNumber, const char* bodyTemplate, const char* subjectTemplate);
    // Flags 0..8 become bit 0 of a..i; the flags above keep their values.
    void SetFlags(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t e,
                  std::uint32_t f, std::uint32_t g, std::uint32_t h, std::uint32_t i);
    // Sets or clears one flag (0..9).
    void SetFlag(std::int32_t flag, bool on);
    // Forgets both templates (the texts they point into are being freed).
    void ClearTemplates();

    // The manager whose table holds the definition (its answer flag is set
    // by the calls below); null for a definition made outside a manager.
    MessageManager* Owner() const { return owner_; }
    void SetOwner(MessageManager* owner) { owner_ = owner; }

    void SetFirstHandler(MessageHandler handler) { firstHandler_ = handler; }
    void SetSecondHandler(MessageHandler handler) { secondHandler_ = handler; }
    MessageHandler FirstHandler() const { return firstHandler_; }
    MessageHandler SecondHandler() const { return secondHandler_; }

    // 1 (nothing changes) for a null message or no first handler; otherwise
    // clears the owner's second-answer flag and answers the handler's result.
    std::int32_t CallFirstHandler(InboxMessage* message) const;
    // 1 (nothing changes) for a null message or no second handler; otherwise
    // sets the owner's second-answer flag and answers the handler's result.
    std::int32_t CallSecondHandler(InboxMessage* message) const;

private:
    std::uint16_t bodyTextNumber_ = 0;
    std::uint16_t subjectTextNumber_ = 0;
    std::uint32_t kindWord_ = 0;
    std::int32_t id_ = 0;
    const char* bodyTemplate_ = nullptr;
    const char* subjectTemplate_ = nullptr;
    std::uint32_t flags_ = 0;
    MessageHandler firstHandler_ = nullptr;
    MessageHandler secondHandler_ = nullptr;
    MessageManager* owner_ = nullptr;
};

}  // namespace varnok
