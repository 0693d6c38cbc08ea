/*
 * Holds the state of one message definition and passes an answer on to its handler. Fill packs the
 * delay and class into the kind word and the flag setters edit single bits. The two call methods
 * record in the owner which answer is running before they enter the handler. Templates are
 * borrowed pointers, so clearing them frees no text.
 */
#include "inbox/message_definition.h"

#include "inbox/message_manager.h"

namespace varnok {

MessageDefinition::~MessageDefinition() {
    id_ = 0;
    bodyTemplate_ = nullptr;
    subjectTemplate_ = nullptr;
    firstHandler_ = nullptr;
    secondHandler_ = nullptr;
}

std::int32_t MessageDefinition::Refresh() {
    return Reset();
}

std::int32_t MessageDefinition::Reset() {
    id_ = 0;
    bodyTemplate_ = nullptr;
    subjectTemplate_ = nullptr;
    firstHandler_ = nullptr;
    secondHandler_ = nullptr;
    return 0;
}

void MessageDefinition::Fill(std::int32_t id, std::int32_t delay, std::int32_t messageClass,
                             std::uint16_t bodyNumber, std::uint16_t subjectNumber, const char* bodyTemplate,
                             const char* subjectTemplate) {
    id_ = id;
    // Delay 2 and class 3 give 0x2000 | 0x18000 = 0x1A000. The masks keep a large value out of the
    // neighbouring field, so delay 9 is stored as 1.
    kindWord_ = ((static_cast<std::uint32_t>(delay) & kDelayMask) << kDelayShift) |
                ((static_cast<std::uint32_t>(messageClass) & kClassMask) << kClassShift);
    bodyTextNumber_ = bodyNumber;
    subjectTextNumber_ = subjectNumber;
    bodyTemplate_ = bodyTemplate;
    subjectTemplate_ = subjectTemplate;
}

void MessageDefinition::SetFlags(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                                 std::uint32_t e, std::uint32_t f, std::uint32_t g, std::uint32_t h,
                                 std::uint32_t i) {
    const std::uint32_t values[] = {a, b, c, d, e, f, g, h, i};
    for (std::int32_t flag = 0; flag < 9; ++flag) SetFlag(flag, (values[flag] & 1u) != 0);
}

void MessageDefinition::SetFlag(std::int32_t flag, bool on) {
    // This check also keeps the shift below defined, which a negative flag would not be.
    if (flag < 0 || flag >= kFlagCount) return;
    const std::uint32_t bit = 1u << flag;
    flags_ = on ? (flags_ | bit) : (flags_ & ~bit);
}

void MessageDefinition::ClearTemplates() {
    bodyTemplate_ = nullptr;
    subjectTemplate_ = nullptr;
}

std::int32_t MessageDefinition::CallFirstHandler(InboxMessage* message) const {
    if (!message || !firstHandler_) return 1;
    // Without an owner only the flag is skipped; the handler still runs.
    if (owner_) owner_->SetSecondAnswerFlag(false);
    return firstHandler_(message);
}

std::int32_t MessageDefinition::CallSecondHandler(InboxMessage* message) const {
    if (!message || !secondHandler_) return 1;
    if (owner_) owner_->SetSecondAnswerFlag(true);
    return secondHandler_(message);
}

}  // namespace varnok
