/*
 * Converts conversation scripts between a line-based text form, one node per line, and a packed
 * binary file. Compiling runs in stages: each line is parsed into a range-checked TextNode,
 * references between nodes are checked once the whole list is known, then the header, fixed-size
 * records, strings and offset table are written in that order. Dumping decodes a binary file
 * through DecodeConversationScript and prints the nodes in the same syntax, leaving out values
 * that equal the parser's defaults. The ranges accepted while parsing match the bit widths used
 * while encoding, so a change to one side must be made on the other.
 */
#include "tools/lib/script_text.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "base/byte_io.h"
#include "base/packed_field.h"
#include "inbox/scripts/conversation_script.h"

namespace varnok {

namespace {

// Twelve magic bytes plus three 32-bit offsets; CompileScriptText must write exactly this many
// bytes before the first record, because the node table offset is set to it.
constexpr std::uint32_t kHeaderSize = 24;
// Added to an effect's second number before storage so that negative values fit an unsigned 8-bit
// field: -100 is stored as 0, 0 as 100 and 155 as 255.
constexpr std::int32_t kEffectBias = 100;

// Two numbers written as "a:b" in the text; used for requirements, effects and attachments, each
// with its own limits.
struct Pair {
    std::int32_t a = 0;
    std::int32_t b = 0;
};

// A node as written in the text.
struct TextNode {
    // The default 0 is "statement", so a line without a type key compiles as one.
    std::int32_t type = 0;
    // Parent, link and alternatives are node numbers in the same script. Zero is both the default
    // and the number of the first node, and the binary form does not tell the two apart.
    std::int32_t parent = 0;
    std::int32_t link = 0;
    std::int32_t entry = 0;
    std::int32_t action = 0;
    std::int32_t key = 0;
    std::int32_t result = 0;
    bool deferred = false;
    bool hidden = false;
    std::int32_t spareA = 0;
    std::int32_t spareB = 0;
    std::int32_t spareFlag = 0;
    // The parser caps these lists at 3 requirements, 3 effects, 10 alternatives and 5 attachments,
    // the slots a record has. Order matters, since position in the list picks the slot.
    std::vector<Pair> requirements;
    // The second number is held as written, without the bias; EncodeNode adds it.
    std::vector<Pair> effects;
    std::vector<std::int32_t> alternatives;
    std::vector<Pair> attachments;
    std::string text;
};

// Links a type's word in the text to its stored number, and serves both directions: parsing looks
// up by name, dumping by number.
struct TypeName {
    const char* name;
    std::int32_t type;
};
// Numbers missing here, such as 2, are still accepted and dumped as plain decimals, so a script
// that uses them survives a round trip.
constexpr std::array kTypeNames{TypeName{"statement", 0}, TypeName{"continuation", 1},
                                TypeName{"alternative", 3}, TypeName{"action", 6}, TypeName{"end", 7}};

// Accepts a decimal number only if the whole string is used up and the value lies in lo..hi; `out`
// keeps its old value on failure. Eleven characters are enough for "-2147483648", the longest
// 32-bit value.
bool ParseInt(std::string_view s, std::int32_t lo, std::int32_t hi, std::int32_t& out) {
    if (s.empty() || s.size() > 11) return false;
    // strtol needs a terminating zero, which a string_view into the middle of a line does not
    // have.
    std::string copy(s);
    char* end = nullptr;
    const long v = std::strtol(copy.c_str(), &end, 10);
    if (!end || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

// Splits at the first colon, so "12:-5" gives a=12 and b=-5. A second colon lands in the right
// half and makes ParseInt fail. If only the right half is bad, `out.a` has already been changed.
bool ParsePair(std::string_view s, std::int32_t loA, std::int32_t hiA, std::int32_t loB, std::int32_t hiB,
               Pair& out) {
    const std::size_t colon = s.find(':');
    if (colon == std::string_view::npos) return false;
    return ParseInt(s.substr(0, colon), loA, hiA, out.a) && ParseInt(s.substr(colon + 1), loB, hiB, out.b);
}

// Keeps empty parts: "4,,7" gives three parts and an empty string gives one. ParseInt refuses
// empty parts, so a stray comma is reported as a bad value and not skipped.
std::vector<std::string_view> SplitComma(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The test is <= so that a trailing comma still yields its empty last part: for "4," the start
    // reaches 2, equal to the size, and one more part is added.
    while (start <= s.size()) {
        const std::size_t comma = s.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? s.size() : comma;
        parts.push_back(s.substr(start, end - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return parts;
}

// Parses one "node" line; false with the reason.
bool ParseNodeLine(std::string_view line, std::int32_t expected, TextNode& node, std::string& why) {
    // Read position in the line, shared by the two lambdas and the quoted-text loop below.
    std::size_t at = 0;
    const auto skipSpace = [&] {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    };
    // Stops at a quote as well as at blanks, so text="Hi there" yields the word text= and leaves
    // `at` on the opening quote for the text branch.
    const auto word = [&]() {
        skipSpace();
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '"') ++at;
        return line.substr(start, at - start);
    };
    if (word() != "node") {
        why = "a line must start with 'node'";
        return false;
    }
    std::int32_t number = -1;
    // The number carries no information of its own; it must equal the count of nodes parsed so
    // far. This catches lines that were moved or deleted without renumbering, which would shift
    // every reference.
    if (!ParseInt(word(), 0, 65535, number) || number != expected) {
        why = "nodes are numbered 0, 1, 2, ... in order; expected " + std::to_string(expected);
        return false;
    }
    bool haveText = false;
    while (true) {
        skipSpace();
        if (at >= line.size()) break;
        // Keys may come in any order. A repeated single-value key overwrites the earlier value,
        // while repeated req, eff, alt and attach keys add to their lists.
        std::string_view item = word();
        std::string_view key = item;
        std::string_view value;
        const std::size_t eq = item.find('=');
        if (eq != std::string_view::npos) {
            key = item.substr(0, eq);
            value = item.substr(eq + 1);
        }
        bool ok = true;
        if (key == "text") {
            if (!value.empty() || at >= line.size() || line[at] != '"') {
                why = "text must be a quoted string";
                return false;
            }
            ++at;
            std::string text;
            bool closed = false;
            while (at < line.size()) {
                char c = line[at++];
                // A backslash makes the next character literal, whatever it is, which is how
                // quotes and backslashes get into text. A backslash at the very end of the line
                // has nothing to escape, and the line is then refused as unterminated.
                if (c == '\\' && at < line.size()) {
                    text += line[at++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    text += c;
                }
            }
            if (!closed) {
                why = "unterminated text";
                return false;
            }
            node.text = std::move(text);
            haveText = true;
        } else if (key == "type") {
            ok = false;
            for (const TypeName& t : kTypeNames) {
                if (value == t.name) {
                    node.type = t.type;
                    ok = true;
                }
            }
            // Not a known name, so try a number; 7 is the largest value the 3-bit type field
            // holds.
            if (!ok) ok = ParseInt(value, 0, 7, node.type);
        } else if (key == "parent") {
            ok = ParseInt(value, 0, 65535, node.parent);
        } else if (key == "link") {
            ok = ParseInt(value, 0, 65535, node.link);
        } else if (key == "entry") {
            ok = ParseInt(value, 0, 511, node.entry);
        } else if (key == "action") {
            ok = ParseInt(value, 0, 511, node.action);
        } else if (key == "key") {
            ok = ParseInt(value, 0, 63, node.key);
        } else if (key == "result") {
            ok = ParseInt(value, 0, 255, node.result);
        } else if (key == "deferred" && eq == std::string_view::npos) {
            // Flags are matched only without an equals sign; "deferred=1" falls through to the
            // unknown key error.
            node.deferred = true;
        } else if (key == "hidden" && eq == std::string_view::npos) {
            node.hidden = true;
        } else if (key == "spare") {
            // All three parts are required. For "3:0:1" the colons are at 1 and 3, giving
            // spareA=3, spareB=0 and spareFlag=1.
            const std::size_t c1 = value.find(':');
            const std::size_t c2 = c1 == std::string_view::npos ? c1 : value.find(':', c1 + 1);
            ok = c2 != std::string_view::npos && ParseInt(value.substr(0, c1), 0, 31, node.spareA) &&
                 ParseInt(value.substr(c1 + 1, c2 - c1 - 1), 0, 31, node.spareB) &&
                 ParseInt(value.substr(c2 + 1), 0, 1, node.spareFlag);
        } else if (key == "req") {
            Pair p;
            // The size is tested before the push, so a fourth requirement fails. The limits 1023
            // and 127 are the largest values of the 10-bit and 7-bit fields in EncodeNode.
            ok = node.requirements.size() < 3 && ParsePair(value, 0, 1023, 0, 127, p);
            node.requirements.push_back(p);
        } else if (key == "eff") {
            Pair p;
            // The allowed range is -100 to 155, which becomes 0 to 255 once the bias is added.
            ok = node.effects.size() < 3 && ParsePair(value, 0, 1023, -kEffectBias, 255 - kEffectBias, p);
            node.effects.push_back(p);
        } else if (key == "alt") {
            for (std::string_view part : SplitComma(value)) {
                std::int32_t v = 0;
                // `ok` stays false after the first bad part, so a later good part cannot hide the
                // error. The extra pushes do no harm, as the caller drops the node on failure.
                ok = ok && node.alternatives.size() < 10 && ParseInt(part, 0, 65535, v);
                node.alternatives.push_back(v);
            }
        } else if (key == "attach") {
            for (std::string_view part : SplitComma(value)) {
                Pair p;
                ok = ok && node.attachments.size() < 5 && ParsePair(part, 0, 65535, 0, 65535, p);
                node.attachments.push_back(p);
            }
        } else {
            why = "unknown key '" + std::string(key) + "'";
            return false;
        }
        if (!ok) {
            why = "bad value for '" + std::string(key) + "'";
            return false;
        }
    }
    (void)haveText;
    return true;
}

// Writes one fixed-size record: 48 bytes of 16-bit values, then five 32-bit words, 68 bytes in
// all. The w names give each word's byte offset in the record. The order and bit positions are the
// file format, and the total must equal ScriptNode::kRecordSize, from which the string area offset
// is computed.
void EncodeNode(const TextNode& n, std::uint16_t textIndex, ByteWriter& out) {
    for (std::size_t i = 0; i < 10; ++i) {
        out.u16(static_cast<std::uint16_t>(i < n.alternatives.size() ? n.alternatives[i] : 0));
    }
    // Attachments are stored as two parallel arrays, all five first numbers and then all five
    // second numbers, not as adjacent pairs.
    for (std::size_t i = 0; i < 5; ++i)
        out.u16(static_cast<std::uint16_t>(i < n.attachments.size() ? n.attachments[i].a : 0));
    for (std::size_t i = 0; i < 5; ++i)
        out.u16(static_cast<std::uint16_t>(i < n.attachments.size() ? n.attachments[i].b : 0));
    out.u16(textIndex);
    out.u16(static_cast<std::uint16_t>(n.parent));
    out.u16(static_cast<std::uint16_t>(n.link));
    std::uint32_t w46 = 0;
    w46 = PackedField<0, 9>::Set(w46, static_cast<std::uint32_t>(n.action));
    w46 = PackedField<9, 6>::Set(w46, static_cast<std::uint32_t>(n.key));
    w46 = PackedField<15, 1>::Set(w46, n.deferred ? 1u : 0u);
    out.u16(static_cast<std::uint16_t>(w46));

    // Missing list entries read as 0:0, so every slot is written whatever the list length.
    const auto req = [&](std::size_t i) { return i < n.requirements.size() ? n.requirements[i] : Pair{}; };
    const auto eff = [&](std::size_t i) { return i < n.effects.size() ? n.effects[i] : Pair{}; };
    // An absent effect therefore stores 100 in its value field, not 0, because the bias is applied
    // to the default 0 too.
    const auto stored = [](std::int32_t v) { return static_cast<std::uint32_t>(v + kEffectBias); };

    std::uint32_t w48 = 0;
    w48 = PackedField<0, 3>::Set(w48, static_cast<std::uint32_t>(n.type));
    w48 = PackedField<3, 5>::Set(w48, static_cast<std::uint32_t>(n.spareA));
    w48 = PackedField<8, 5>::Set(w48, static_cast<std::uint32_t>(n.spareB));
    w48 = PackedField<13, 1>::Set(w48, static_cast<std::uint32_t>(n.spareFlag));
    w48 = PackedField<14, 8>::Set(w48, static_cast<std::uint32_t>(n.result));
    w48 = PackedField<22, 10>::Set(w48, static_cast<std::uint32_t>(req(0).a));
    std::uint32_t w52 = 0;
    w52 = PackedField<0, 9>::Set(w52, static_cast<std::uint32_t>(n.entry));
    w52 = PackedField<9, 7>::Set(w52, static_cast<std::uint32_t>(req(0).b));
    w52 = PackedField<16, 10>::Set(w52, static_cast<std::uint32_t>(eff(0).a));
    // The second and third requirements and effects are scattered over the last three words, with
    // keys and values apart. Keep each shift as it is; the fields do not follow list order.
    std::uint32_t w56 = 0;
    w56 = PackedField<0, 8>::Set(w56, stored(eff(0).b));
    w56 = PackedField<8, 7>::Set(w56, static_cast<std::uint32_t>(req(1).b));
    w56 = PackedField<15, 7>::Set(w56, static_cast<std::uint32_t>(req(2).b));
    w56 = PackedField<22, 8>::Set(w56, stored(eff(1).b));
    std::uint32_t w60 = 0;
    w60 = PackedField<0, 10>::Set(w60, static_cast<std::uint32_t>(eff(2).a));
    w60 = PackedField<10, 10>::Set(w60, static_cast<std::uint32_t>(req(1).a));
    w60 = PackedField<20, 10>::Set(w60, static_cast<std::uint32_t>(req(2).a));
    std::uint32_t w64 = 0;
    w64 = PackedField<0, 10>::Set(w64, static_cast<std::uint32_t>(eff(1).a));
    w64 = PackedField<10, 8>::Set(w64, stored(eff(2).b));
    w64 = PackedField<18, 1>::Set(w64, n.hidden ? 1u : 0u);
    out.u32(w48);
    out.u32(w52);
    out.u32(w56);
    out.u32(w60);
    out.u32(w64);
}

// Escapes just the quote and the backslash, the inverse of the unescaping in ParseNodeLine: say
// "hi" becomes "say \"hi\"".
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

// Falls back to the decimal number for a type without a name, which the parser accepts as well.
std::string TypeText(std::int32_t type) {
    for (const TypeName& t : kTypeNames) {
        if (t.type == type) return t.name;
    }
    return std::to_string(type);
}

}  // namespace

// Returns false with `error` set on the first problem. `out` is emptied at the start and filled
// only at the end, so a failed compile leaves it empty.
bool CompileScriptText(std::string_view text, std::vector<std::uint8_t>& out, std::string& error) {
    out.clear();
    std::vector<TextNode> nodes;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in an editor.
        ++lineNumber;
        // Accepts Windows line endings; a leftover carriage return would stick to the last word
        // and spoil its value.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t first = line.find_first_not_of(" \t");
        // A '#' starts a comment only as the first non-blank character of a line.
        if (first == std::string_view::npos || line[first] == '#') continue;
        TextNode node;
        std::string why;
        if (!ParseNodeLine(line.substr(first), static_cast<std::int32_t>(nodes.size()), node, why)) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        }
        nodes.push_back(std::move(node));
    }
    if (nodes.empty()) {
        error = "no nodes";
        return false;
    }
    // References are checked after all lines are parsed, because a node may name one that comes
    // later.
    const auto count = static_cast<std::int32_t>(nodes.size());
    for (std::int32_t i = 0; i < count; ++i) {
        const TextNode& n = nodes[static_cast<std::size_t>(i)];
        // Zero passes every test, since at least one node exists. A nonzero node that names itself
        // as parent is refused with the same message.
        bool ok = n.parent < count && n.link < count && (n.parent == 0 || n.parent != i);
        for (std::int32_t alt : n.alternatives) ok = ok && alt < count;
        if (!ok) {
            error = "node " + std::to_string(i) + " names a node that does not exist";
            return false;
        }
    }
    ByteWriter file;
    const std::uint32_t nodeTable = kHeaderSize;
    // The string area starts right after the records, and the offset table right after the strings
    // with no padding between them.
    const std::uint32_t stringArea = nodeTable + static_cast<std::uint32_t>(count) * ScriptNode::kRecordSize;
    // One string per node, in node order.
    std::vector<std::uint32_t> offsets;
    std::string strings;
    for (const TextNode& n : nodes) {
        // Offsets count from the start of the string area, not of the file. Texts "Hi" and "Yes"
        // get offsets 0 and 3 and take 7 bytes with their terminators. An empty text still takes
        // one byte, and equal texts are not shared, so string index and node index stay the same.
        offsets.push_back(static_cast<std::uint32_t>(strings.size()));
        strings += n.text;
        strings += '\0';
    }
    const std::uint32_t stringTable = stringArea + static_cast<std::uint32_t>(strings.size());
    // Must stay 12 bytes long, padding included; with the three offsets that follow it fills
    // kHeaderSize.
    const char kMagic[12] = {'V', 'N', 'K', 'S', 'C', 'R', 'I', 'P', 'T', '1', 0, 0};
    for (char c : kMagic) file.u8(static_cast<std::uint8_t>(c));
    file.u32(nodeTable);
    file.u32(stringArea);
    file.u32(stringTable);
    // The node's own index is passed as its text index, which relies on one string per node in
    // node order.
    for (std::int32_t i = 0; i < count; ++i)
        EncodeNode(nodes[static_cast<std::size_t>(i)], static_cast<std::uint16_t>(i), file);
    for (char c : strings) file.u8(static_cast<std::uint8_t>(c));
    for (std::uint32_t offset : offsets) file.u32(offset);
    out = file.take();
    return true;
}

// Leaves `out` untouched when decoding fails; it is cleared only after the file has loaded.
bool DumpScriptText(std::span<const std::uint8_t> file, std::string& out, std::string& error) {
    ConversationScript script;
    const ScriptLoad result =
        DecodeConversationScript(std::vector<std::uint8_t>(file.begin(), file.end()), script);
    if (result != ScriptLoad::kOk) {
        error = ScriptLoadText(result);
        return false;
    }
    out.clear();
    for (const ScriptNode& n : script.nodes) {
        out += "node " + std::to_string(n.index) + " type=" + TypeText(n.type);
        // Zero values are left out from here on, since the parser starts every field at zero and
        // compiling the line again gives the same value.
        if (n.parent) out += " parent=" + std::to_string(n.parent);
        if (n.link) out += " link=" + std::to_string(n.link);
        if (n.entryId) out += " entry=" + std::to_string(n.entryId);
        if (n.action) out += " action=" + std::to_string(n.action);
        if (n.answerKey) out += " key=" + std::to_string(n.answerKey);
        if (n.resultCode) out += " result=" + std::to_string(n.resultCode);
        if (n.deferred) out += " deferred";
        if (n.hidden) out += " hidden";
        // The three spare values share one key, so all of them are written as soon as one is
        // nonzero.
        if (n.valueA || n.valueB || n.spareFlag) {
            out += " spare=" + std::to_string(n.valueA) + ":" + std::to_string(n.valueB) + ":" +
                   std::to_string(n.spareFlag ? 1 : 0);
        }
        // Records up to the last present one; an absent one in front is 0:0.
        const auto records = [&](const char* name, const std::array<TimerEntry, ScriptNode::kRecords>& list) {
            // One past the last active entry. Inactive entries before it must be printed too, or
            // the later ones would move to an earlier slot when the text is compiled.
            std::size_t last = 0;
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (list[i].IsActive()) last = i + 1;
            }
            for (std::size_t i = 0; i < last; ++i) {
                out += std::string(" ") + name + "=" + std::to_string(list[i].key) + ":" +
                       std::to_string(list[i].value);
            }
        };
        records("req", n.requirements);
        records("eff", n.effects);
        // Trailing zeros are dropped but inner ones kept: slots 0, 5, 0 print as alt=0,5, which
        // puts 5 back in the second slot. Compiling fills the rest with zeros again.
        std::size_t alts = 0;
        for (std::size_t i = 0; i < n.alternatives.size(); ++i) {
            if (n.alternatives[i]) alts = i + 1;
        }
        for (std::size_t i = 0; i < alts; ++i)
            out += (i == 0 ? " alt=" : ",") + std::to_string(n.alternatives[i]);
        std::size_t pairs = 0;
        for (std::size_t i = 0; i < n.attachments.size(); ++i) {
            // A pair counts as present when either half is nonzero, so 0:7 is kept.
            if (n.attachments[i][0] || n.attachments[i][1]) pairs = i + 1;
        }
        for (std::size_t i = 0; i < pairs; ++i) {
            out += (i == 0 ? " attach=" : ",") + std::to_string(n.attachments[i][0]) + ":" +
                   std::to_string(n.attachments[i][1]);
        }
        // Written for every node, even when the text is empty, and last on the line.
        out += " text=";
        AppendQuoted(out, script.Text(n.text));
        out += '\n';
    }
    return true;
}

}  // namespace varnok
