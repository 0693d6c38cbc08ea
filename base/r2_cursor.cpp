/*
 * Reads an r2 document through byte offsets into its run of nodes, so moving a cursor means adding
 * a node's size to its offset. A block's size spans everything from its begin node to its end
 * node, which lets a walk over direct children step across nested blocks without entering them. A
 * reader starts at the root, descends with FindBlock, looks up keys with FindValue and passes the
 * resulting node to a typed getter. The found flag set by a search decides whether that getter
 * answers the stored value or the default. FindValue also remembers its last hit, and code that
 * moves a block cursor has to drop that memory.
 */
#include "base/r2_cursor.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

#include "base/r2_tree.h"

namespace varnok {
namespace {

const char* NameAt(const R2Tree& tree, std::int32_t offset) {
    return tree.Names().GetText(tree.Nodes().NameIdAt(offset));
}

// NameEquals against a node, with the name's hash computed once by the caller.
bool NameMatches(const R2Tree& tree, std::int32_t offset, const char* name, std::int32_t hash) {
    // The hash is compared before the text, so most nodes with other names are rejected without a
    // string comparison.
    if (name == nullptr || !tree.Nodes().HasNode(offset)) return false;
    const std::int32_t id = tree.Nodes().NameIdAt(offset);
    const char* text = tree.Names().GetText(id);
    return text != nullptr && tree.Names().GetHash(id) == hash && R2EqualsNoCase(text, name);
}

// The number `name` holds between `prefix` and `suffix` (both ignoring case)
// when it is written as "%d" writes a number from 0, else -1.
std::int64_t NumberIn(const char* name, const char* prefix, const char* suffix) {
    if (name == nullptr) return -1;
    const std::size_t p = std::strlen(prefix);
    const std::size_t length = std::strlen(name);
    // At least one character must follow the prefix, so a name equal to the prefix alone has no
    // number.
    if (length <= p) return -1;
    const std::string_view text(name, length);
    if (!R2EqualsNoCase(std::string(text.substr(0, p)).c_str(), prefix)) return -1;
    std::size_t digits = 0;
    while (p + digits < length && name[p + digits] >= '0' && name[p + digits] <= '9') ++digits;
    // No leading zero, and no more digits than the largest int32 has.
    if (digits == 0 || digits > 10 || (digits > 1 && name[p] == '0')) return -1;
    // The suffix must match the whole rest of the name. With prefix "item" and an empty suffix,
    // "item12" gives 12, while "item12b" and "item012" give -1.
    if (!R2EqualsNoCase(name + p + digits, suffix)) return -1;
    // Ten digits can exceed int32, so the sum is 64-bit: "4294967299" stays above any int32 limit
    // of the caller instead of wrapping to 3.
    std::int64_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) value = value * 10 + (name[p + i] - '0');
    return value;
}

// Keeps the first entry of each number, in number order.
template <typename Entry>
void FirstOfEachNumber(std::vector<Entry>& entries) {
    // The sort must be stable: entries arrive in document order, and unique keeps the first of
    // each group of neighbours. Numbers 3, 1, 3 become 1, 3, 3, and the 3 that stood first in the
    // document survives.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.number < b.number; });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const Entry& a, const Entry& b) { return a.number == b.number; }),
                  entries.end());
}

// Capacity must be at least 1, since capacity - 1 would wrap at zero. A capacity of 4 cuts
// "abcdef" to "abc" plus the terminator. memmove permits the text to overlap the destination.
void CopyCut(char* destination, std::size_t capacity, const char* text) {
    const std::size_t n = std::min(std::strlen(text), capacity - 1);
    std::memmove(destination, text, n);
    destination[n] = '\0';
}

}  // namespace

bool R2Node::HasNode() const {
    return tree != nullptr && tree->Nodes().HasNode(node);
}

void R2Node::Clear() {
    node = kNoNode;
    atEnd = 0;
    found = 0;
}

bool R2Node::NameEquals(const char* name) const {
    return tree != nullptr && NameMatches(*tree, node, name, R2Hash(name));
}

// The answer is never null, so it can be printed directly; a node whose name has no text gives an
// empty string.
const char* R2Node::GetName() const {
    if (tree == nullptr) return "No System";
    if (!HasNode()) return "No Data";
    const char* text = NameAt(*tree, node);
    return text != nullptr ? text : "";
}

std::int32_t R2Node::ValueType() const {
    return HasNode() ? tree->Nodes().TypeAt(node) : -1;
}

// The return value and `out` can differ: without a node, or with a node of another type, the call
// returns 0 while `out` holds the default. They agree when the node was not found or holds an int.
std::int32_t R2Node::GetInt(std::int32_t* out, std::int32_t defaultValue) const {
    if (out != nullptr) *out = defaultValue;
    if (!HasNode()) return 0;
    if (found == 0) return defaultValue;
    const R2NodeBuffer& nodes = tree->Nodes();
    if (nodes.KindAt(node) != r2::kKindValue || nodes.TypeAt(node) != r2::kTypeInt) return 0;
    const std::int32_t value = static_cast<std::int32_t>(nodes.ValueAt(node));
    if (out != nullptr) *out = value;
    return value;
}

std::uint8_t R2Node::GetBool(std::uint8_t* out, std::uint8_t defaultValue) const {
    if (out != nullptr) *out = defaultValue;
    if (!HasNode()) return 0;
    if (found == 0) return defaultValue;
    const R2NodeBuffer& nodes = tree->Nodes();
    if (nodes.KindAt(node) != r2::kKindValue || nodes.TypeAt(node) != r2::kTypeBool) return 0;
    // Only the low byte counts, and it is not reduced to 0 or 1: a stored 2 is returned as 2, and
    // 0x100 as 0.
    const std::uint8_t value = static_cast<std::uint8_t>(nodes.ValueAt(node) & 0xFFu);
    if (out != nullptr) *out = value;
    return value;
}

float R2Node::GetFloat(float* out, float defaultValue) const {
    if (out != nullptr) *out = defaultValue;
    if (!HasNode()) return 0.0f;
    if (found == 0) return defaultValue;
    const R2NodeBuffer& nodes = tree->Nodes();
    if (nodes.KindAt(node) != r2::kKindValue || nodes.TypeAt(node) != r2::kTypeFloat) return 0.0f;
    // The stored word holds the float's bit pattern, so it is reinterpreted, not converted:
    // 0x3F800000 gives 1.0, where a numeric cast would give 1065353216.0.
    const float value = std::bit_cast<float>(nodes.ValueAt(node));
    if (out != nullptr) *out = value;
    return value;
}

char* R2Node::GetString(char* destination, std::size_t capacity, const char* defaultText) const {
    if (destination == nullptr || defaultText == nullptr || capacity == 0) return nullptr;
    CopyCut(destination, capacity, defaultText);
    if (!HasNode()) return nullptr;
    const R2NodeBuffer& nodes = tree->Nodes();
    // A missing value or one of another type is no failure here: the default already copied stays
    // and destination is returned, unlike the numeric getters, which return 0 for another type.
    if (found != 0 && nodes.KindAt(node) == r2::kKindValue && nodes.TypeAt(node) == r2::kTypeString) {
        const char* text = tree->Values().GetText(static_cast<std::int32_t>(nodes.ValueAt(node)));
        if (text != nullptr) CopyCut(destination, capacity, text);
    }
    return destination;
}

const char* R2Node::GetStringInto(BaseString& out, const char* defaultText) const {
    out.SetText(defaultText);
    if (!HasNode()) return nullptr;
    const R2NodeBuffer& nodes = tree->Nodes();
    if (found != 0 && nodes.KindAt(node) == r2::kKindValue && nodes.TypeAt(node) == r2::kTypeString) {
        const char* text = tree->Values().GetText(static_cast<std::int32_t>(nodes.ValueAt(node)));
        if (text != nullptr) out.SetText(text);
    }
    return out.GetText();
}

std::int32_t R2Node::ReadFileData(void* buffer, std::int32_t size) const {
    if (buffer == nullptr || size < 0 || !HasNode() || found == 0) return -1;
    const R2NodeBuffer& nodes = tree->Nodes();
    if (nodes.KindAt(node) != r2::kKindValue || nodes.TypeAt(node) != r2::kTypeFile) return -1;
    std::FILE* file = tree->DataFile();
    if (file == nullptr) return -1;
    // For a file value the node's word is a position from the start of the data file. Seeking
    // before each read makes the result independent of earlier reads, but nothing else may move
    // the stream between the seek and the read.
    if (std::fseek(file, static_cast<long>(nodes.ValueAt(node)), SEEK_SET) != 0) return -1;
    return static_cast<std::int32_t>(std::fread(buffer, 1, static_cast<std::size_t>(size), file));
}

const char* R2Node::GetFile(void* buffer, std::int32_t size) const {
    if (buffer == nullptr) return nullptr;
    // The zeroed head is limited to the size given, so a 2-byte buffer has 2 bytes cleared and a
    // negative size clears none.
    const std::size_t head = static_cast<std::size_t>(std::clamp<std::int32_t>(size, 0, 4));
    std::memset(buffer, 0, head);
    // A short read has already overwritten the head, so it is cleared again. If 100 bytes are
    // asked for and 60 remain, the buffer still reads as an empty text.
    if (ReadFileData(buffer, size) != size) std::memset(buffer, 0, head);
    return static_cast<const char*>(buffer);
}

void R2Block::Clear() {
    R2Node::Clear();
    endReached = 0;
    cache.Clear();
    lastFound = kNoNode;
}

// The root block begins at offset 0. atEnd and endReached keep their values here; Clear is what
// resets them.
void R2Block::SetToRoot(const R2Tree& document) {
    tree = &document;
    node = document.IsEmpty() ? kNoNode : 0;
    found = document.IsEmpty() ? 0 : 1;
    cache.tree = &document;
    cache.Clear();
    lastFound = kNoNode;
}

std::int32_t R2Block::EndNode() const {
    if (!HasNode() || tree->Nodes().KindAt(node) != r2::kKindBegin) return kNoNode;
    const std::int32_t size = tree->Nodes().SizeAt(node);
    // The smallest valid block is a begin node directly followed by its end node. Comparing the
    // size with the bytes left after `node` rejects a block that would run past the used part,
    // without forming a sum that could overflow.
    if (size < 2 * r2::kBlockNodeBytes || size > tree->Nodes().Used() - node) return kNoNode;
    return node + size - r2::kBlockNodeBytes;
}

void R2Block::MoveOutTo(R2Block& out, std::int32_t offset) const {
    // A block cursor that moves must not keep the last value found in the
    // block it was on, or FindValue's fast path would answer from there.
    out.node = offset;
    out.cache.Clear();
    out.lastFound = kNoNode;
}

// The atEnd and endReached flags of `out` are only ever raised here, so a cursor used for a new
// walk needs Clear first. A mode other than 1 or 2 leaves the position of `out` alone when both
// document and node exist.
void R2Block::FindBlock(std::int32_t mode, R2Block& out, const char* name) {
    // `out` may be this cursor: take what is needed of this one first.
    const R2Tree* document = tree;
    const std::int32_t from = node;
    const bool hasNode = HasNode();
    const std::int32_t end = EndNode();
    out.tree = document;
    out.cache.tree = document;
    out.found = 0;
    lastFound = kNoNode;
    if (document == nullptr || document->IsEmpty()) {
        MoveOutTo(out, kNoNode);
        out.endReached = 1;
        out.atEnd = 1;
        return;
    }
    const R2NodeBuffer& nodes = document->Nodes();
    if (!hasNode) {
        // A cursor without a node starts at the root when no name is given, whatever the mode; a
        // named search from it finds nothing.
        MoveOutTo(out, name == nullptr ? 0 : kNoNode);
        out.found = name == nullptr ? 1 : 0;
        return;
    }
    if (mode == 1) {
        MoveOutTo(out, from);
        out.found = 1;
        // Once atEnd is set, further steps stay on the same node and still report found 1, so a
        // loop must test atEnd as well.
        if (out.atEnd != 0) return;
        const std::int32_t size = nodes.SizeAt(from);
        if (size < r2::kBlockNodeBytes || size >= nodes.Used() - from) {
            out.atEnd = 1;
            return;
        }
        // Adding the whole size lands behind this node and its contents: a block at 40 of size 60
        // leads to 100.
        const std::int32_t next = from + size;
        MoveOutTo(out, next);
        if (nodes.KindAt(next) == r2::kKindEnd) {
            out.endReached = 1;
            out.found = 0;
        } else if (name == nullptr || out.NameEquals(name)) {
            out.found = 1;
        } else {
            out.found = 0;
            out.endReached = 1;
            out.atEnd = 1;
        }
        return;
    }
    if (mode != 2) return;
    // Without a valid end node the loop is skipped and the search ends as not found.
    std::int32_t pos = end == kNoNode ? end : from + r2::kBlockNodeBytes;
    while (end != kNoNode && pos < end) {
        const std::int32_t kind = nodes.KindAt(pos);
        if (kind == r2::kKindBegin && (name == nullptr || R2EqualsNoCase(NameAt(*document, pos), name))) {
            MoveOutTo(out, pos);
            out.found = 1;
            return;
        }
        const std::int32_t size = nodes.SizeAt(pos);
        if (kind == r2::kKindEnd || size < r2::kBlockNodeBytes) break;
        pos += size;
    }
    MoveOutTo(out, kNoNode);
    out.found = 0;
    out.endReached = 1;
}

std::int32_t R2Block::FindValue(const char* name, R2Node& out) {
    if (tree == nullptr || tree->IsEmpty()) return 0;
    const R2Tree& document = *tree;
    const R2NodeBuffer& nodes = document.Nodes();
    const std::int32_t end = EndNode();
    const std::int32_t hash = R2Hash(name);
    // Both search paths finish here, which keeps `out`, cache and lastFound on the same node.
    auto hit = [&](std::int32_t at) {
        out.tree = &document;
        out.node = at;
        out.found = 1;
        cache.tree = &document;
        cache.node = at;
        cache.found = 1;
        lastFound = at;
        return 1;
    };
    // With keys A, B, C, asking for C after B needs one comparison. Asking for A instead fails on
    // C and falls through to the full walk from the first child.
    if (end != kNoNode && lastFound > node && lastFound < end) {
        const std::int32_t next = lastFound + nodes.SizeAt(lastFound);
        if (next > lastFound && next <= end && NameMatches(document, next, name, hash)) return hit(next);
    }
    std::int32_t pos = end == kNoNode ? end : node + r2::kBlockNodeBytes;
    while (end != kNoNode && pos <= end) {
        if (NameMatches(document, pos, name, hash)) return hit(pos);
        // The end node is tested by name too, then the walk stops, as what follows lies outside
        // this block. The minimum size guarantees that each step moves forward.
        const std::int32_t size = nodes.SizeAt(pos);
        if (pos == end || size < r2::kBlockNodeBytes) break;
        pos += size;
    }
    out.tree = &document;
    // On a miss `out` rests on the end node with found 0, so the numeric getters see a node and
    // return the caller's default; with no node they would return 0.
    out.node = end;
    out.found = 0;
    lastFound = kNoNode;
    return 0;
}

std::vector<R2NumberedBlock> R2Block::NumberedBlocks(const char* prefix, std::int32_t first,
                                                     std::int32_t last) const {
    std::vector<R2NumberedBlock> blocks;
    const std::int32_t end = EndNode();
    if (prefix == nullptr || end == kNoNode || first < 0 || last < first) return blocks;
    const R2NodeBuffer& nodes = tree->Nodes();
    for (std::int32_t pos = node + r2::kBlockNodeBytes; pos < end;) {
        const std::int32_t kind = nodes.KindAt(pos);
        const std::int32_t size = nodes.SizeAt(pos);
        if (kind == r2::kKindEnd || size < r2::kBlockNodeBytes) break;
        if (kind == r2::kKindBegin) {
            const std::int64_t number = NumberIn(NameAt(*tree, pos), prefix, "");
            // NumberIn's -1 fails this test because first is at least 0, and a number beyond int32
            // fails against last, so the cast below loses nothing.
            if (number >= first && number <= last) {
                R2NumberedBlock entry;
                entry.number = static_cast<std::int32_t>(number);
                entry.block.tree = tree;
                entry.block.cache.tree = tree;
                entry.block.node = pos;
                entry.block.found = 1;
                blocks.push_back(entry);
            }
        }
        pos += size;
    }
    FirstOfEachNumber(blocks);
    return blocks;
}

std::vector<R2NumberedNode> R2Block::NumberedValues(const char* prefix, const char* suffix,
                                                    std::int32_t first, std::int32_t last) const {
    std::vector<R2NumberedNode> values;
    const std::int32_t end = EndNode();
    if (prefix == nullptr || suffix == nullptr || end == kNoNode || first < 0 || last < first) return values;
    const R2NodeBuffer& nodes = tree->Nodes();
    // Unlike the walk in NumberedBlocks, this one includes the end node, because FindValue can
    // answer it.
    for (std::int32_t pos = node + r2::kBlockNodeBytes; pos <= end;) {
        const std::int64_t number = NumberIn(NameAt(*tree, pos), prefix, suffix);
        if (number >= first && number <= last) {
            // FindValue compares the name's hash as well: keep its answer.
            const std::string name = prefix + std::to_string(number) + suffix;
            if (NameMatches(*tree, pos, name.c_str(), R2Hash(name.c_str()))) {
                R2NumberedNode entry;
                entry.number = static_cast<std::int32_t>(number);
                entry.node.tree = tree;
                entry.node.node = pos;
                entry.node.found = 1;
                values.push_back(entry);
            }
        }
        const std::int32_t size = nodes.SizeAt(pos);
        if (pos == end || size < r2::kBlockNodeBytes) break;
        pos += size;
    }
    FirstOfEachNumber(values);
    return values;
}

}  // namespace varnok
