#pragma once
// One posted inbox message: the entity it is about, its delivery delay, the
// id it was posted with, its two expanded texts, the definition of the text
// variant that was chosen and a second reference the poster may add.
//
// Four message classes exist, one per definition class (class 3 messages
// are meetings); they carry nothing of their own. A message lives in one
// slot of its manager's inbox; it is saved as a 496-byte record of the
// "INFORMER" chunk.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/base_string.h"
#include "base/object_ref.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class MessageDefinition;
class MessageManager;
struct MessageParameters;

// The 496-byte saved form of a message (all integers little-endian):
//     0  u32 subject: bits 0-15 index, 16-23 zero, 24-31 type
//     4  350 bytes body text, NUL-terminated (at most 349 characters)
//   354  130 bytes subject text, NUL-terminated (at most 129 characters)
//   484  u32 second reference, packed as the subject
//   488  u32 bits 0-7 delay, bits 8-20 posted id
//   492  u32 bits 0-12 id of the chosen definition (signed 13-bit)
struct InboxMessageRecord {
    static constexpr std::size_t kSize = 496;
    static constexpr std::size_t kBodySize = 350;
    static constexpr std::size_t kSubjectSize = 130;

    ObjectRef subject;
    std::string body;
    std::string subjectText;
    ObjectRef secondRef;
    std::uint8_t delay = 0;
    std::int32_t postedId = 0;
    std::int32_t definitionId = 0;

    // A reference packed into a record word, and back.
    static std::uint32_t PackRef(ObjectRef ref);
    static ObjectRef UnpackRef(std::uint32_t word);

    // Reads 496 bytes; false (the reader failed) when fewer remain.
    bool Read(ByteReader& in);
    // Writes 496 bytes; texts longer than their fields are cut and always
    // terminated, the ids cut to 13 bits.
    void Write(ByteWriter& out) const;
};

class InboxMessage {
public:
    // Empty texts and references, delay 0, no definition, id 0.
    InboxMessage() = default;
    // Clears the fields and frees both texts.
    virtual ~InboxMessage();
    InboxMessage(const InboxMessage&) = delete;
    InboxMessage& operator=(const InboxMessage&) = delete;

    // Clears subject, delay, both texts, definition, id and second reference.
    virtual void Reset();
    // The definition class (0..3) this object was made for.
    virtual std::int32_t MessageClass() const = 0;

    // A new message object of the class; null for a class outside 0..3.
    static std::unique_ptr<InboxMessage> Create(std::int32_t messageClass);

    // The definition of the posted id (it holds the response handlers);
    // null without a manager or when the id has none.
    const MessageDefinition* GetDefinition() const;

    // Expands the chosen definition's templates with the parameters: the
    // body with its first character upper-cased (ASCII letters only), the
    // subject text as it expands.
    void BuildTexts(const MessageParameters& params);

    // The saved form, and the message from a saved form whose definition
    // has been looked up.
    void SaveRecord(InboxMessageRecord& record) const;
    void LoadRecord(const InboxMessageRecord& record, const MessageDefinition* definition);

    // True when delivered (delay 0): listed, counted and shown.
    bool IsDelivered() const { return delay == 0; }

    ObjectRef subject;
    // Days until delivery; 0 = delivered.
    std::uint8_t delay = 0;
    // The message id it was posted with.
    std::int32_t id = 0;
    BaseString body;
    BaseString subjectText;
    // The chosen text variant.
    const MessageDefinition* definition = nullptr;
    // Empty after posting; the poster may set it (a transfer record, a loan, ...).
    ObjectRef secondRef;

    // The manager whose inbox holds the message, and the serial number it
    // gave the message when placing it (unique within that manager, so a
    // message deleted and replaced in the same slot is told apart).
    MessageManager* Manager() const { return manager_; }
    std::uint32_t Serial() const { return serial_; }
    void SetPlacement(MessageManager* manager, std::uint32_t serial) {
        manager_ = manager;
        serial_ = serial;
    }

private:
    void Clear();

    MessageManager* manager_ = nullptr;
    std::uint32_t serial_ = 0;
};

// The four classes; their Reset does nothing.
class InboxMessageClass0 final : public InboxMessage {
public:
    void Reset() override {}
    std::int32_t MessageClass() const override { return 0; }
};
class InboxMessageClass1 final : public InboxMessage {
public:
    void Reset() override {}
    std::int32_t MessageClass() const override { return 1; }
};
class InboxMessageClass2 final : public InboxMessage {
public:
    void Reset() override {}
    std::int32_t MessageClass() const override { return 2; }
};
// Meetings.
class InboxMessageClass3 final : public InboxMessage {
public:
    void Reset() override {}
    std::int32_t MessageClass() const override { return 3; }
};

}  // namespace varnok
