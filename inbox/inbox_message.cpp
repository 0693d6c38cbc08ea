/*
 * Builds a message's texts from its definition's templates and converts messages to and from their
 * fixed-size save records. A message keeps two links to definitions: `id`, the number it was
 * posted under, and `definition`, the one chosen for its texts. BuildTexts expands the chosen
 * one's templates, SaveRecord and LoadRecord carry the finished texts and both numbers, and the
 * record's Read and Write pack them into words.
 */
#include "inbox/inbox_message.h"

#include <array>

#include "base/byte_io.h"
#include "base/packed_field.h"
#include "inbox/message_definition.h"
#include "inbox/message_manager.h"
#include "inbox/message_tokens.h"

namespace varnok {

namespace {

using RefIndex = PackedField<0, 16>;
using RefType = PackedField<24, 8>;
using SavedDelay = PackedField<0, 8>;
using SavedPostedId = PackedField<8, 13>;
using SavedDefinitionId = PackedField<0, 13>;

}  // namespace

// The index takes the low 16 bits and the type the top 8, with bits 16 to 23 left zero: index 5
// and type 2 give 0x02000005.
std::uint32_t InboxMessageRecord::PackRef(ObjectRef ref) {
    return RefType::Set(RefIndex::Set(0, ref.index), ref.type);
}

ObjectRef InboxMessageRecord::UnpackRef(std::uint32_t word) {
    return ObjectRef(static_cast<std::uint16_t>(RefIndex::Get(word)),
                     static_cast<std::uint8_t>(RefType::Get(word)));
}

bool InboxMessageRecord::Read(ByteReader& in) {
    // Checked up front, so a short record fails the reader before any field has changed.
    if (!in.has(kSize)) {
        in.fail();
        return false;
    }
    subject = UnpackRef(in.u32());
    body = in.fixedString(kBodySize);
    subjectText = in.fixedString(kSubjectSize);
    secondRef = UnpackRef(in.u32());
    const std::uint32_t word = in.u32();
    delay = static_cast<std::uint8_t>(SavedDelay::Get(word));
    postedId = static_cast<std::int32_t>(SavedPostedId::Get(word));
    // Unlike the posted id, this 13-bit number is read as signed: a stored 8191 comes back as -1,
    // while a posted id of 8191 stays 8191.
    definitionId = SavedDefinitionId::GetSigned(in.u32());
    return in.ok();
}

void InboxMessageRecord::Write(ByteWriter& out) const {
    out.u32(PackRef(subject));
    out.fixedString(body, kBodySize);
    out.fixedString(subjectText, kSubjectSize);
    out.u32(PackRef(secondRef));
    // The delay fills the low 8 bits and the posted id the 13 above: delay 3 and id 100 give 100 *
    // 256 + 3 = 25603.
    out.u32(SavedPostedId::Set(SavedDelay::Set(0, delay), static_cast<std::uint32_t>(postedId)));
    out.u32(SavedDefinitionId::Set(0, static_cast<std::uint32_t>(definitionId)));
}

InboxMessage::~InboxMessage() {
    Clear();
}

// Leaves manager_ alone.
void InboxMessage::Clear() {
    subject = ObjectRef();
    delay = 0;
    body.Clear();
    subjectText.Clear();
    definition = nullptr;
    id = 0;
    secondRef = ObjectRef();
}

void InboxMessage::Reset() {
    Clear();
}

// A class number outside 0 to 3 gives null.
std::unique_ptr<InboxMessage> InboxMessage::Create(std::int32_t messageClass) {
    switch (messageClass) {
        case 0:
            return std::make_unique<InboxMessageClass0>();
        case 1:
            return std::make_unique<InboxMessageClass1>();
        case 2:
            return std::make_unique<InboxMessageClass2>();
        case 3:
            return std::make_unique<InboxMessageClass3>();
        default:
            return nullptr;
    }
}

// Looks up the posted id, which can be a different definition from the chosen one in `definition`.
const MessageDefinition* InboxMessage::GetDefinition() const {
    return manager_ ? manager_->GetDefinition(id) : nullptr;
}

void InboxMessage::BuildTexts(const MessageParameters& params) {
    body.Clear();
    subjectText.Clear();
    std::array<char, kMessageExpansionSize> buffer{};
    ExpandMessageTokens(buffer.data(), buffer.size(), definition ? definition->BodyTemplate() : nullptr,
                        params);
    // Upper-case the first letter; bytes above 127 are letters of the game's
    // own character set and stay as they are.
    const auto first = static_cast<unsigned char>(buffer[0]);
    if (first >= 'a' && first <= 'z') buffer[0] = static_cast<char>(first - 'a' + 'A');
    body.SetText(buffer.data());

    // Wiped so that nothing of the body is left behind a shorter subject.
    buffer.fill('\0');
    ExpandMessageTokens(buffer.data(), buffer.size(), definition ? definition->SubjectTemplate() : nullptr,
                        params);
    subjectText.SetText(buffer.data());
}

void InboxMessage::SaveRecord(InboxMessageRecord& record) const {
    record.subject = subject;
    // A std::string can't be assigned from a null pointer, so a missing text is saved as an empty
    // one.
    record.body = body.GetText() ? body.GetText() : "";
    record.subjectText = subjectText.GetText() ? subjectText.GetText() : "";
    record.secondRef = secondRef;
    record.delay = delay;
    record.postedId = id;
    record.definitionId = definition ? definition->Id() : 0;
}

// The texts are restored as they were saved, not expanded again, so the parameters needn't be in
// the record. The caller supplies the definition because the record has only its number.
void InboxMessage::LoadRecord(const InboxMessageRecord& record, const MessageDefinition* chosen) {
    id = record.postedId;
    delay = record.delay;
    secondRef = record.secondRef;
    subject = record.subject;
    definition = chosen;
    body.SetText(record.body.c_str());
    subjectText.SetText(record.subjectText.c_str());
}

}  // namespace varnok
