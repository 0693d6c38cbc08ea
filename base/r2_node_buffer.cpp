/*
 * Builds and reads a node run kept as plain bytes, with names and strings stored as ids into the
 * pools of the owning tree. The Add methods drop values equal to their default and pass the rest
 * to WriteValue, which appends through WriteNode. Begin puts a block's offset on openBlocks_, and
 * End takes it off and stores the block's final size. Values are accepted only between those two
 * calls.
 */
#include "base/r2_node_buffer.h"

#include <algorithm>
#include <bit>

#include "base/r2_bytes.h"
#include "base/r2_tree.h"

namespace varnok {

// The buffer holds the used area only and grows as nodes are written: a
// part made with a large capacity costs nothing until it is filled, and
// every byte of it is written before it is read.
void R2NodeBuffer::Recreate(std::int32_t capacity) {
    // A negative capacity becomes 0, which makes every later room check fail and keeps the
    // unsigned cast in Adopt correct.
    capacity_ = std::max<std::int32_t>(capacity, 0);
    buffer_.clear();
    used_ = 0;
    openBlocks_.clear();
}

void R2NodeBuffer::Reset() {
    buffer_.clear();
    used_ = 0;
    openBlocks_.clear();
}

std::int32_t R2NodeBuffer::SizeAt(std::int32_t offset) const {
    return HasNode(offset) ? r2bytes::LoadI32(buffer_.data() + offset) : 0;
}

std::int32_t R2NodeBuffer::NameIdAt(std::int32_t offset) const {
    // The failure answer is -1 because 0 is a real id, that of the pool's first entry.
    return HasNode(offset) ? r2bytes::LoadI32(buffer_.data() + offset + 4) : -1;
}

std::uint16_t R2NodeBuffer::FlagsAt(std::int32_t offset) const {
    // A failed read gives kind 0, which no node has, but also type 0, which means string; the kind
    // is what tells the two apart.
    return HasNode(offset) ? r2bytes::LoadU16(buffer_.data() + offset + 8) : 0;
}

std::uint32_t R2NodeBuffer::ValueAt(std::int32_t offset) const {
    // The kind is not looked at: on a begin node, offset 12 is already the size field of the node
    // that follows, so callers need to know they are on a value.
    if (offset < 0 || offset > used_ - r2::kValueNodeBytes) return 0;
    return r2bytes::LoadU32(buffer_.data() + offset + 12);
}

std::int32_t R2NodeBuffer::AddString(const char* name, const char* text, const char* defaultText) {
    if (name == nullptr || name[0] == '\0' || text == nullptr || text[0] == '\0') return 0;
    if (defaultText != nullptr && R2EqualsNoCase(text, defaultText)) return 0;
    // WriteValue tests this as well, but by then the text would already have taken room in the
    // value pool.
    if (openBlocks_.empty()) return 0;
    const std::int32_t valueId = tree_.Values().Add(text);
    if (valueId < 0) return 0;
    return WriteValue(name, r2::kTypeString, static_cast<std::uint32_t>(valueId));
}

std::int32_t R2NodeBuffer::AddInt(const char* name, std::int32_t value, std::int32_t defaultValue) {
    if (value == defaultValue) return 0;
    return WriteValue(name, r2::kTypeInt, static_cast<std::uint32_t>(value));
}

std::int32_t R2NodeBuffer::AddFloat(const char* name, float value, float defaultValue) {
    // The comparison is exact: -0.0 counts as equal to 0.0 and is left out, while a NaN equals
    // nothing and is written. The payload keeps the float's bits, so 1.0 is stored as 0x3F800000.
    if (value == defaultValue) return 0;
    return WriteValue(name, r2::kTypeFloat, std::bit_cast<std::uint32_t>(value));
}

std::int32_t R2NodeBuffer::AddBool(const char* name, std::uint8_t value, std::uint8_t defaultValue) {
    if (value == defaultValue) return 0;
    return WriteValue(name, r2::kTypeBool, value);
}

std::int32_t R2NodeBuffer::AddFile(const char* name, std::uint32_t offset) {
    return WriteValue(name, r2::kTypeFile, offset);
}

std::int32_t R2NodeBuffer::WriteValue(const char* name, std::int32_t type, std::uint32_t payload) {
    if (name == nullptr || name[0] == '\0' || openBlocks_.empty()) return 0;
    const std::int32_t nameId = tree_.Names().Add(name);
    if (nameId < 0) return 0;
    if (used_ + r2::kValueNodeBytes >= capacity_) return 0;
    const std::int32_t at = used_;
    WriteNode(r2::kValueNodeBytes, nameId, r2::Flags(r2::kKindValue, type));
    // The address is taken afresh from buffer_ because the resize in WriteNode may have moved the
    // bytes.
    r2bytes::StoreU32(buffer_.data() + at + 12, payload);
    used_ = at + r2::kValueNodeBytes;
    // The open block's size counts its values as they come; EndBlock sets
    // the final size.
    std::uint8_t* begin = buffer_.data() + openBlocks_.back();
    // Only the innermost block grows here: 12 after Begin, 28 after one value. An outer block
    // takes in its nested blocks when End computes its size.
    r2bytes::StoreU32(begin, r2bytes::LoadU32(begin) + r2::kValueNodeBytes);
    return 1;
}

// Writes at used_ but leaves used_ alone; each caller moves it on once the node is in place.
void R2NodeBuffer::WriteNode(std::int32_t size, std::int32_t nameId, std::uint16_t flags) {
    // Callers have checked the node fits the capacity.
    buffer_.resize(static_cast<std::size_t>(used_ + size));
    std::uint8_t* node = buffer_.data() + used_;
    r2bytes::StoreU32(node, static_cast<std::uint32_t>(size));
    r2bytes::StoreU32(node + 4, static_cast<std::uint32_t>(nameId));
    r2bytes::StoreU16(node + 8, flags);
    r2bytes::StoreU16(node + 10, 0);
}

std::int32_t R2NodeBuffer::Begin(const char* name) {
    // A document holds one root block: once it is closed nothing more is added.
    if (openBlocks_.empty() && used_ > 0) return 0;
    const std::int32_t nameId = tree_.Names().Add(name);
    if (nameId < 0) return 0;
    if (used_ + r2::kBlockNodeBytes >= capacity_) return 0;
    const std::int32_t at = used_;
    WriteNode(r2::kBlockNodeBytes, nameId, r2::Flags(r2::kKindBegin, r2::kTypeBlock));
    used_ = at + r2::kBlockNodeBytes;
    openBlocks_.push_back(at);
    return 1;
}

std::int32_t R2NodeBuffer::End(const char* name) {
    if (openBlocks_.empty() || name == nullptr) return 0;
    const std::int32_t begin = openBlocks_.back();
    const std::int32_t nameId = NameIdAt(begin);
    // The end node must carry its block's name: readers stop a block's walk there.
    if (tree_.Names().Find(name) != nameId) return 0;
    // Unlike the other writers, an end node may fill the buffer to its last byte: 28 used bytes
    // and a capacity of 40 are enough.
    if (used_ + r2::kBlockNodeBytes > capacity_) return 0;
    WriteNode(r2::kBlockNodeBytes, nameId, r2::Flags(r2::kKindEnd, r2::kTypeBlock));
    used_ += r2::kBlockNodeBytes;
    // The size includes both the begin and the end node, so a root with one value gets 12 + 16 +
    // 12 = 40, the form CheckNodes expects.
    r2bytes::StoreU32(buffer_.data() + begin, static_cast<std::uint32_t>(used_ - begin));
    openBlocks_.pop_back();
    return 1;
}

void R2NodeBuffer::Adopt(std::span<const std::uint8_t> image) {
    // This also empties openBlocks_, so an adopted document counts as closed and Begin adds
    // nothing to it while it has nodes.
    Reset();
    const std::size_t n = std::min(image.size(), static_cast<std::size_t>(capacity_));
    buffer_.assign(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n));
    used_ = static_cast<std::int32_t>(n);
}

// tree_ still refers to this buffer's own tree, so the pools must be copied along with the nodes
// or the ids would point at the wrong texts.
void R2NodeBuffer::CopyFrom(const R2NodeBuffer& other) {
    capacity_ = other.capacity_;
    buffer_ = other.buffer_;
    used_ = other.used_;
    openBlocks_ = other.openBlocks_;
}

}  // namespace varnok
