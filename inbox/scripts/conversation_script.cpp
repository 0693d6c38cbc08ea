/*
 * Turns the bytes of a script file into linked nodes and texts that can be read by index.
 * DecodeConversationScript checks the header offsets first, then every string, then each node as
 * ScriptNode::Decode unpacks it, and last fills the child lists from the parent indices. Each
 * stage relies on the one before it, and the result is handed over only after all have passed.
 * Decode itself checks no index, and Text leans on the string checks made at load, so both belong
 * behind that one entry point.
 */
#include "inbox/scripts/conversation_script.h"

#include <algorithm>
#include <cstring>

#include "base/byte_io.h"
#include "base/packed_field.h"

namespace varnok {

namespace {

constexpr std::size_t kHeaderSize = 24;
constexpr std::uint32_t kNodeTableAt = 12;
// Effect values are stored plus 100.
constexpr std::int32_t kEffectBias = 100;

// The reset comes first so that a record used before keeps nothing of its old content. Key 0 marks
// an absent record and ends there, leaving it reset.
void SetRecord(TimerEntry& entry, std::uint32_t key, std::int32_t value) {
    entry.Reset();
    if (key == 0) return;
    entry.Set(static_cast<std::int32_t>(key), value);
}

// Looks at the whole array, not just up to the first zero. Index 0 means an empty slot, so node 0
// can never be counted as a child or an alternative.
template <std::size_t N>
std::int32_t CountNonZero(const std::array<std::uint16_t, N>& slots) {
    return static_cast<std::int32_t>(
        std::count_if(slots.begin(), slots.end(), [](std::uint16_t v) { return v != 0; }));
}

template <std::size_t N>
std::int32_t CountActive(const std::array<TimerEntry, N>& records) {
    return static_cast<std::int32_t>(
        std::count_if(records.begin(), records.end(), [](const TimerEntry& e) { return e.IsActive(); }));
}

}  // namespace

// Reads the fields strictly in file order, so moving a read shifts all that follow. The number in
// each w name is the byte offset of that word: 20 values of 16 bits take 40 bytes, text, parent
// and link bring it to 46, and w64 ends at 68.
void ScriptNode::Decode(std::span<const std::uint8_t> record) {
    ByteReader in(record);
    for (std::uint16_t& alt : alternatives) alt = in.u16();
    // The file holds the five first values in a row and then the five second values, not five
    // pairs, hence two loops.
    for (auto& pair : attachments) pair[0] = in.u16();
    for (auto& pair : attachments) pair[1] = in.u16();
    text = in.u16();
    parent = in.u16();
    link = in.u16();
    const std::uint32_t w46 = in.u16();
    const std::uint32_t w48 = in.u32();
    const std::uint32_t w52 = in.u32();
    const std::uint32_t w56 = in.u32();
    const std::uint32_t w60 = in.u32();
    const std::uint32_t w64 = in.u32();

    // The template arguments are the first bit and the width. Here 9, 6 and 1 bits fill the 16-bit
    // word, so an action index from the file can be at most 511 and an answer key at most 63.
    action = static_cast<std::uint16_t>(PackedField<0, 9>::Get(w46));
    answerKey = static_cast<std::uint8_t>(PackedField<9, 6>::Get(w46));
    deferred = static_cast<std::uint8_t>(PackedField<15, 1>::Get(w46));

    type = static_cast<std::uint8_t>(PackedField<0, 3>::Get(w48));
    valueA = static_cast<std::uint8_t>(PackedField<3, 5>::Get(w48));
    valueB = static_cast<std::uint8_t>(PackedField<8, 5>::Get(w48));
    spareFlag = PackedField<13, 1>::Get(w48) != 0;
    resultCode = static_cast<std::uint8_t>(PackedField<14, 8>::Get(w48));
    entryId = static_cast<std::uint16_t>(PackedField<0, 9>::Get(w52));
    hidden = PackedField<18, 1>::Get(w64) != 0;

    // Taking off the bias lets an unsigned 8-bit field carry negative effects: a stored 90 means
    // -10, and the range is -100 to 155.
    const auto effect = [](std::uint32_t stored) { return static_cast<std::int32_t>(stored) - kEffectBias; };
    // A record's key and value mostly sit in different words, as here with the key in w48 and the
    // value in w52. Keys have 10 bits; requirement values have 7 bits and no bias, so they run
    // from 0 to 127.
    SetRecord(requirements[0], PackedField<22, 10>::Get(w48),
              static_cast<std::int32_t>(PackedField<9, 7>::Get(w52)));
    SetRecord(requirements[1], PackedField<10, 10>::Get(w60),
              static_cast<std::int32_t>(PackedField<8, 7>::Get(w56)));
    SetRecord(requirements[2], PackedField<20, 10>::Get(w60),
              static_cast<std::int32_t>(PackedField<15, 7>::Get(w56)));
    SetRecord(effects[0], PackedField<16, 10>::Get(w52), effect(PackedField<0, 8>::Get(w56)));
    SetRecord(effects[1], PackedField<0, 10>::Get(w64), effect(PackedField<22, 8>::Get(w56)));
    SetRecord(effects[2], PackedField<0, 10>::Get(w60), effect(PackedField<10, 8>::Get(w64)));
}

std::int32_t ScriptNode::ChildCount() const {
    return CountNonZero(children);
}
std::int32_t ScriptNode::VariantCount() const {
    return CountNonZero(alternatives);
}
std::int32_t ScriptNode::RequirementCount() const {
    return CountActive(requirements);
}
std::int32_t ScriptNode::EffectCount() const {
    return CountActive(effects);
}

// The returned view points into the script's own bytes, so it must not outlive the script or a new
// decode into it.
std::string_view ConversationScript::Text(std::uint32_t i) const {
    if (i >= stringCount) return {};
    ByteReader in(data);
    in.seek(stringTable + i * 4);
    const std::uint32_t start = stringArea + in.u32();
    const char* begin = reinterpret_cast<const char*>(data.data()) + start;
    // This subtraction cannot wrap for a decoded script, since loading refuses a string that
    // starts at or past the end of the file.
    const std::size_t room = data.size() - start;
    return std::string_view(begin, ::strnlen(begin, room));
}

ScriptLoad DecodeConversationScript(std::vector<std::uint8_t> file, ConversationScript& out) {
    out = ConversationScript{};
    if (file.size() < kHeaderSize) return ScriptLoad::kTooShort;
    ByteReader in(file);
    in.seek(kNodeTableAt);
    const std::uint32_t nodeTable = in.u32();
    const std::uint32_t stringArea = in.u32();
    const std::uint32_t stringTable = in.u32();
    const std::uint64_t size = file.size();
    // The order node table, string area, file end is enforced so that the subtraction for the node
    // count cannot go below zero. The string table may lie anywhere after the header; at the very
    // end of the file it holds no strings, and any node then fails the text check.
    if (nodeTable < kHeaderSize || nodeTable > stringArea || stringArea > size || stringTable > size ||
        stringTable < kHeaderSize) {
        return ScriptLoad::kBadOffsets;
    }
    // A rest shorter than one record is ignored: a node table at 24 and a string area at 200 leave
    // 176 bytes, which is 2 nodes and 40 bytes over.
    const std::uint32_t count =
        static_cast<std::uint32_t>((stringArea - nodeTable) / ScriptNode::kRecordSize);
    // The string offset table runs to the end of the file, or to the node
    // table or string area when one of those follows it.
    std::uint64_t tableEnd = size;
    if (nodeTable > stringTable) tableEnd = std::min<std::uint64_t>(tableEnd, nodeTable);
    if (stringArea > stringTable) tableEnd = std::min<std::uint64_t>(tableEnd, stringArea);
    // With the table at 500 and the string area at 600 this gives 25 entries.
    const std::uint32_t stringCount = static_cast<std::uint32_t>((tableEnd - stringTable) / 4);
    // Every string must start inside the file and end before it does.
    for (std::uint32_t i = 0; i < stringCount; ++i) {
        in.seek(stringTable + i * 4);
        // Added in 64 bits, because a large entry could wrap a 32-bit sum back into the file and
        // pass the test below.
        const std::uint64_t start = static_cast<std::uint64_t>(stringArea) + in.u32();
        if (start >= size) return ScriptLoad::kBadStringTable;
        const std::uint8_t* begin = file.data() + start;
        const std::uint8_t* end = file.data() + size;
        if (std::find(begin, end, std::uint8_t{0}) == end) {
            return ScriptLoad::kBadStringTable;
        }
    }
    std::vector<ScriptNode> nodes(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        ScriptNode& node = nodes[i];
        node.Decode(std::span<const std::uint8_t>(file).subspan(nodeTable + i * ScriptNode::kRecordSize,
                                                                ScriptNode::kRecordSize));
        node.index = static_cast<std::uint16_t>(i);
        // Index 0 passes as the mark for none. Checking here is what lets the child loop below use
        // node.parent as an index directly.
        if (node.parent >= count || node.link >= count) return ScriptLoad::kBadNodeIndex;
        for (std::uint16_t alt : node.alternatives) {
            if (alt >= count) return ScriptLoad::kBadNodeIndex;
        }
        if (node.text >= stringCount) return ScriptLoad::kBadTextIndex;
    }
    // Children in file order; alternative texts are never children, and a
    // parent keeps its first 20.
    for (std::uint32_t i = 0; i < count; ++i) {
        const ScriptNode& node = nodes[i];
        // Parent 0 means no parent, so such nodes are not listed as children of node 0.
        if (node.parent == 0 || node.type == ScriptNode::kAlternative) continue;
        auto& slots = nodes[node.parent].children;
        auto free = std::find(slots.begin(), slots.end(), std::uint16_t{0});
        if (free != slots.end()) *free = static_cast<std::uint16_t>(i);
    }
    out.nodes = std::move(nodes);
    out.data = std::move(file);
    out.stringArea = stringArea;
    out.stringTable = stringTable;
    out.stringCount = stringCount;
    return ScriptLoad::kOk;
}

// The switch has no default, which lets a compiler warn when a new result lacks its text; the last
// return covers values outside the enum.
const char* ScriptLoadText(ScriptLoad result) {
    switch (result) {
        case ScriptLoad::kOk:
            return "ok";
        case ScriptLoad::kTooShort:
            return "shorter than the header";
        case ScriptLoad::kBadOffsets:
            return "offsets outside the file";
        case ScriptLoad::kBadStringTable:
            return "a string outside the file or without its end";
        case ScriptLoad::kBadNodeIndex:
            return "a node names a node that does not exist";
        case ScriptLoad::kBadTextIndex:
            return "a node names a text that does not exist";
    }
    return "unknown";
}

}  // namespace varnok
