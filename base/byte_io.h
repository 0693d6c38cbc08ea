#pragma once
// Little-endian, bounds-checked reading and writing of file and save records.
//
// Every record of a file or save image is read and written field by field
// through these two classes: never memcpy a C++ struct. A read past the end
// fails: the reader returns zero for that field, reads nothing more and stays
// failed (`ok()` is false), so a loader can read a whole record and check once.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnok {

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> bytes) : data_(bytes.data()), size_(bytes.size()) {}
    ByteReader(const void* data, std::size_t size)
        : data_(static_cast<const std::uint8_t*>(data)), size_(data ? size : 0) {}

    bool ok() const { return ok_; }
    std::size_t size() const { return size_; }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return ok_ ? size_ - pos_ : 0; }
    // True when `count` more bytes can be read.
    bool has(std::size_t count) const { return ok_ && count <= size_ - pos_; }

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::uint64_t u64();
    std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    float f32();
    double f64();

    // Copies `count` bytes into `out`; on failure `out` is zero-filled.
    bool bytes(void* out, std::size_t count);
    // A fixed-width text field: `width` bytes, the text ends at the first NUL.
    std::string fixedString(std::size_t width);
    // A NUL-terminated text; fails when no NUL comes before the end.
    std::string cString();
    // Moves forward; fails (and stays put) when that passes the end.
    bool skip(std::size_t count);
    // Moves to an absolute offset; fails when it lies past the end.
    bool seek(std::size_t offset);
    // A view of the next `count` bytes, then skips them; empty on failure.
    std::span<const std::uint8_t> view(std::size_t count);
    // Marks the reader failed (for a loader that finds a bad value).
    void fail() { ok_ = false; }

private:
    const std::uint8_t* take(std::size_t count);

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

class ByteWriter {
public:
    ByteWriter() = default;

    void u8(std::uint8_t v) { buf_.push_back(v); }
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void u64(std::uint64_t v);
    void i8(std::int8_t v) { u8(static_cast<std::uint8_t>(v)); }
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
    void f32(float v);
    void f64(double v);
    void bytes(const void* data, std::size_t count);
    void bytes(std::span<const std::uint8_t> b) { bytes(b.data(), b.size()); }
    // Writes `count` zero bytes.
    void zeros(std::size_t count) { buf_.insert(buf_.end(), count, 0); }
    // A fixed-width text field: the text cut to width - 1 bytes, then NUL padding.
    void fixedString(std::string_view text, std::size_t width);
    // The text and its NUL terminator.
    void cString(std::string_view text);
    // Overwrites an already written little-endian u16/u32 at `offset` (for
    // sizes and counts known only at the end). Does nothing out of range.
    void patchU16(std::size_t offset, std::uint16_t v);
    void patchU32(std::size_t offset, std::uint32_t v);

    std::size_t size() const { return buf_.size(); }
    const std::vector<std::uint8_t>& data() const { return buf_; }
    std::vector<std::uint8_t> take() { return std::move(buf_); }
    void clear() { buf_.clear(); }

private:
    std::vector<std::uint8_t> buf_;
};

}  // namespace varnok
