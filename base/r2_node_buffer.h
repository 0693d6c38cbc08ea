#pragma once
// The node run of an r2 document and its writer.
//
// Nodes follow each other without gaps; the first is the root block's begin
// node. Node layout (little-endian):
//   0  i32 size: 16 for a value, 12 for a block end, and for a block begin the
//          bytes from the begin node to the byte after its end node
//   4  i32 name id in the name pool
//   8  u16 flags: bits 0-2 kind (1 value, 2 block begin, 3 block end), bits 3-5
//          value type (0 string, 1 bool, 3 int, 4 float, 5 file; 6 on blocks)
//  10  u16 unused
//  12  value nodes only: the string's id in the value pool, the bool byte, the
//          i32, the f32, or a file value's offset in the companion data file
//
// The writer keeps a document well formed: values go into an open block, a
// block ends only under its own name, and a document has a single root block.

#include <cstdint>
#include <span>
#include <vector>

namespace varnok {

class R2Tree;

namespace r2 {
inline constexpr std::int32_t kValueNodeBytes = 16;
inline constexpr std::int32_t kBlockNodeBytes = 12;
inline constexpr std::int32_t kKindValue = 1;
inline constexpr std::int32_t kKindBegin = 2;
inline constexpr std::int32_t kKindEnd = 3;
inline constexpr std::int32_t kTypeString = 0;
inline constexpr std::int32_t kTypeBool = 1;
inline constexpr std::int32_t kTypeInt = 3;
inline constexpr std::int32_t kTypeFloat = 4;
inline constexpr std::int32_t kTypeFile = 5;
inline constexpr std::int32_t kTypeBlock = 6;
inline constexpr std::uint16_t Flags(std::int32_t kind, std::int32_t type) {
    return static_cast<std::uint16_t>(kind | (type << 3));
}
}  // namespace r2

class R2NodeBuffer {
public:
    explicit R2NodeBuffer(R2Tree& tree) : tree_(tree) {}
    R2NodeBuffer(const R2NodeBuffer&) = delete;
    R2NodeBuffer& operator=(const R2NodeBuffer&) = delete;

    // Replaces the buffer by a zero-filled one of `capacity` bytes, empty.
    void Recreate(std::int32_t capacity);
    // Zero-fills the buffer, sets used to 0 and forgets the open blocks.
    void Reset();

    // Writers: each appends one value node to the innermost open block and
    // returns 1, or 0 when nothing was written: a null or empty name (or
    // text), a value equal to its default (AddString: ignoring case, when a
    // default is given; AddBool: the low bytes), no open block, a full pool,
    // or fewer than 17 free bytes in the node buffer.
    std::int32_t AddString(const char* name, const char* text, const char* defaultText);
    std::int32_t AddInt(const char* name, std::int32_t value, std::int32_t defaultValue);
    std::int32_t AddFloat(const char* name, float value, float defaultValue);
    std::int32_t AddBool(const char* name, std::uint8_t value, std::uint8_t defaultValue);
    // A file value: `offset` addresses its bytes in the companion data file.
    std::int32_t AddFile(const char* name, std::uint32_t offset);

    std::int32_t Capacity() const { return capacity_; }
    std::int32_t Used() const { return used_; }
    std::span<const std::uint8_t> Bytes() const { return {buffer_.data(), static_cast<std::size_t>(used_)}; }
    // Number of blocks begun and not yet ended.
    std::int32_t OpenBlockCount() const { return static_cast<std::int32_t>(openBlocks_.size()); }

    // Field access. HasNode: the node's first 12 bytes lie in the used area;
    // the getters answer 0 for offsets that fail it (ValueAt: 16 bytes).
    bool HasNode(std::int32_t offset) const { return offset >= 0 && offset <= used_ - r2::kBlockNodeBytes; }
    std::int32_t SizeAt(std::int32_t offset) const;
    std::int32_t NameIdAt(std::int32_t offset) const;
    std::int32_t KindAt(std::int32_t offset) const { return FlagsAt(offset) & 7; }
    std::int32_t TypeAt(std::int32_t offset) const { return (FlagsAt(offset) >> 3) & 7; }
    std::uint32_t ValueAt(std::int32_t offset) const;

private:
    friend class R2Tree;

    std::uint16_t FlagsAt(std::int32_t offset) const;
    std::int32_t WriteValue(const char* name, std::int32_t type, std::uint32_t payload);
    void WriteNode(std::int32_t size, std::int32_t nameId, std::uint16_t flags);
    std::int32_t Begin(const char* name);
    std::int32_t End(const char* name);
    // Replaces the contents by a checked node run that fits the capacity.
    void Adopt(std::span<const std::uint8_t> image);
    void CopyFrom(const R2NodeBuffer& other);

    R2Tree& tree_;
    std::int32_t capacity_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::int32_t used_ = 0;
    // Offsets of the begin nodes of the open blocks, innermost last.
    std::vector<std::int32_t> openBlocks_;
};

}  // namespace varnok
