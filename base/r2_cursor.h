#pragma once
// Cursors on an r2 document: R2Node on one node, R2Block on a block.
//
// A cursor owns nothing: it holds the tree and a node's byte offset (kNoNode
// for none). Cursors become meaningless when their tree is reset, reloaded or
// destroyed; even then every access stays inside the tree's used node bytes.
//
// A typical reader: R2Block::SetToRoot, R2Block::FindValue for each key and
// the matching typed getter, and R2Block::FindBlock mode 2 to descend.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/base_string.h"

namespace varnok {

class R2Tree;
struct R2NumberedBlock;
struct R2NumberedNode;

class R2Node {
public:
    static constexpr std::int32_t kNoNode = -1;

    R2Node() = default;
    virtual ~R2Node() = default;
    R2Node(const R2Node&) = default;
    R2Node& operator=(const R2Node&) = default;

    // Node none, atEnd 0, found 0 (the tree is kept).
    virtual void Clear();

    // True when the node's name has the hash of `name` and equals it ignoring
    // case; false for a null name or without tree or node.
    bool NameEquals(const char* name) const;
    // "No System" without a tree, "No Data" without a node, else the node's name.
    const char* GetName() const;

    // Typed getters. Each writes the default to its out parameter first.
    // GetInt / GetBool / GetFloat return 0 without tree or node, the default
    // when the node was not found, 0 for a node of another type, else the
    // value (also written to `out`; `out` may be null).
    std::int32_t GetInt(std::int32_t* out, std::int32_t defaultValue) const;
    std::uint8_t GetBool(std::uint8_t* out, std::uint8_t defaultValue) const;
    float GetFloat(float* out, float defaultValue) const;
    // Copies the default, then a found string value, into `destination` of
    // `capacity` bytes (cut to fit, always terminated). Returns destination;
    // null for a null destination or default, a zero capacity, or without tree
    // or node (the destination then holds the default).
    char* GetString(char* destination, std::size_t capacity, const char* defaultText) const;
    // The same into a string; its text, or null without tree or node.
    const char* GetStringInto(BaseString& out, const char* defaultText) const;
    // Reads `size` bytes of a found file value from the tree's open data file
    // into `buffer`. Returns buffer; on any failure (no tree, node, found
    // flag, file type or data file, or fewer bytes than asked) the buffer
    // starts with 4 zero bytes, an empty text.
    const char* GetFile(void* buffer, std::int32_t size) const;
    // The same read, returning the number of bytes read (-1 when the node is
    // not a found file value or no data file is open), so a caller can tell
    // a short data file from good data.
    std::int32_t ReadFileData(void* buffer, std::int32_t size) const;

    // The value type of the node (see r2_node_buffer.h); -1 without a node.
    std::int32_t ValueType() const;

    const R2Tree* tree = nullptr;
    std::int32_t node = kNoNode;
    std::int32_t atEnd = 0;
    std::int32_t found = 0;

protected:
    bool HasNode() const;
};

class R2Block : public R2Node {
public:
    R2Block() = default;
    R2Block(const R2Block&) = default;
    R2Block& operator=(const R2Block&) = default;

    void Clear() override;

    // Points the cursor at the tree's root block (found 1). With an empty
    // document the cursor has no node.
    void SetToRoot(const R2Tree& document);

    // Searches from this block into `out` (which may be this cursor).
    // Mode 2: the first child block whose name equals `name` ignoring case (any
    // child block for a null name); when there is none, out has no node, found
    // 0 and endReached 1. Mode 1: the node right after this one: found 1 when
    // it is not a block end and `name` is null or its name; reaching the
    // parent's end node gives found 0 and endReached 1; a name that does not
    // match also sets atEnd; stepping past the root's end sets atEnd.
    // An empty document sets out's endReached and atEnd and finds nothing.
    void FindBlock(std::int32_t mode, R2Block& out, const char* name);

    // Finds the first direct child of this block (a value, a block begin, or
    // this block's own end node) whose name equals `name` exactly; child blocks
    // are skipped whole. Tries the node after the last one found first, so
    // keys read in stored order cost one comparison each. 1 when found; 0
    // otherwise, leaving `out` not found (on an empty document untouched).
    std::int32_t FindValue(const char* name, R2Node& out);

    // The direct child blocks named `prefix` and a number from `first` to
    // `last` as "%d" writes it (matched ignoring case, as mode 2 matches):
    // the first block of each number, in number order. The same blocks as a
    // mode-2 search for each number of the range, in one walk of this block,
    // so a count read from a file costs no more than the blocks it holds.
    std::vector<R2NumberedBlock> NumberedBlocks(const char* prefix, std::int32_t first,
                                                std::int32_t last) const;
    // The same for the direct children FindValue would answer for the names
    // `prefix`, the number and `suffix` (values, block begins and this
    // block's end node), in one walk.
    std::vector<R2NumberedNode> NumberedValues(const char* prefix, const char* suffix, std::int32_t first,
                                               std::int32_t last) const;

    std::int32_t endReached = 0;
    // The last value found by FindValue and its offset.
    R2Node cache;
    std::int32_t lastFound = kNoNode;

private:
    // Offset of this block's end node, or kNoNode when this is not a block begin.
    std::int32_t EndNode() const;
    void MoveOutTo(R2Block& out, std::int32_t offset) const;
};

struct R2NumberedBlock {
    std::int32_t number = 0;
    R2Block block;
};

struct R2NumberedNode {
    std::int32_t number = 0;
    R2Node node;
};

}  // namespace varnok
