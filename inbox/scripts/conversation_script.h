#pragma once
// A conversation script file: a header of three offsets, a table of 68-byte
// node records, a string area and a table of string offsets. Decoding checks
// every offset and every index a node names against the file, so a damaged
// script is refused whole instead of being read out of bounds.
//
// Header (little-endian): bytes 0-11 free for the writer, then u32 offset of
// the node table, u32 offset of the string area, u32 offset of the string
// offset table. Node count = (string area - node table) / 68. String i
// starts at string area + entry i and ends at its zero byte.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "inbox/scripts/timer_table.h"

namespace varnok {

// One node, as the player uses it.
struct ScriptNode {
    static constexpr std::size_t kRecordSize = 68;
    static constexpr std::int32_t kMaxChildren = 20;
    static constexpr std::int32_t kMaxVariants = 10;
    static constexpr std::int32_t kRecords = 3;
    static constexpr std::int32_t kAttachments = 5;

    // Node types with their own handling; 0, 2, 4 and 5 are plain statements
    // or answers.
    static constexpr std::uint8_t kContinuation = 1;
    static constexpr std::uint8_t kAlternative = 3;
    static constexpr std::uint8_t kAction = 6;
    static constexpr std::uint8_t kEnd = 7;

    std::uint16_t index = 0;
    std::uint16_t parent = 0;
    std::array<std::uint16_t, kMaxChildren> children{};
    std::uint8_t type = 0;
    std::uint16_t link = 0;
    bool hidden = false;
    // Carried from the file and not used.
    std::uint8_t valueA = 0;
    std::uint8_t valueB = 0;
    bool spareFlag = false;
    std::uint16_t entryId = 0;
    std::uint8_t resultCode = 0;
    std::array<TimerEntry, kRecords> requirements{};
    std::array<TimerEntry, kRecords> effects{};
    std::array<std::uint16_t, kMaxVariants> alternatives{};
    std::uint16_t action = 0;
    std::uint8_t answerKey = 0;
    std::uint8_t deferred = 0;
    std::array<std::array<std::int32_t, 2>, kAttachments> attachments{};
    std::uint16_t text = 0;

    // Decodes one 68-byte record (the caller gives exactly 68 bytes).
    void Decode(std::span<const std::uint8_t> record);

    std::int32_t ChildCount() const;
    std::int32_t VariantCount() const;
    // Active requirement and effect records. Loops visit the first n records
    // only, so a later record behind an absent first one is skipped.
    std::int32_t RequirementCount() const;
    std::int32_t EffectCount() const;
};

// A decoded, checked script.
struct ConversationScript {
    std::vector<ScriptNode> nodes;
    // The file's bytes; texts point into them.
    std::vector<std::uint8_t> data;
    std::uint32_t stringArea = 0;
    std::uint32_t stringTable = 0;
    std::uint32_t stringCount = 0;

    // Text i (empty for an index without a string).
    std::string_view Text(std::uint32_t i) const;
};

// Result of decoding.
enum class ScriptLoad : std::int32_t {
    kOk = 0,
    kTooShort,        // smaller than the 24-byte header
    kBadOffsets,      // offsets outside the file, or the node table after the string area
    kBadStringTable,  // a string offset outside the area, or a string without its end
    kBadNodeIndex,    // a parent, link or alternative naming no node
    kBadTextIndex,    // a node's text naming no string
};

// Decodes and checks the file; on failure `out` is left empty.
ScriptLoad DecodeConversationScript(std::vector<std::uint8_t> file, ConversationScript& out);

// The most bytes a script file can hold: its nodes and texts are numbered
// with 16 bits, so after the 24-byte header come at most 65536 node records,
// 65536 string offsets and 65536 texts of at most 4096 bytes (NUL included).
inline constexpr std::size_t kMaxConversationScriptBytes =
    24 + std::size_t{65536} * (ScriptNode::kRecordSize + 4 + 4096);
const char* ScriptLoadText(ScriptLoad result);

}  // namespace varnok
