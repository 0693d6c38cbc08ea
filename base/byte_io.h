#pragma once
// Little-endian, bounds-checked reading and writing of file and save records.
//
// Every record of a file or save image is read and written field by field
// through these two classes: never memcpy a C++ struct. A read past the end
// fails: the reader returns zero for that field, reads nothing more and stays
// failed (`ok()` is false), so a loader can read a whole record and check once.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnok {

template <std::size_t N>
class RecordReader;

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

    // The fixed-width reads are inline: record loaders call them per field.
    std::uint8_t u8() {
        if (!has(1)) return Failed<std::uint8_t>();
        return data_[pos_++];
    }
    std::uint16_t u16() {
        if (!has(2)) return Failed<std::uint16_t>();
        const std::uint8_t* p = data_ + pos_;
        pos_ += 2;
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    std::uint32_t u32() {
        if (!has(4)) return Failed<std::uint32_t>();
        const std::uint8_t* p = data_ + pos_;
        pos_ += 4;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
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
    // The next N bytes as a record read through one bounds check, then skips
    // them; a failed record (and a failed reader) when fewer remain.
    template <std::size_t N>
    RecordReader<N> Record() {
        const std::span<const std::uint8_t> bytes = view(N);
        return RecordReader<N>(bytes.size() == N ? bytes.data() : nullptr);
    }
    // Marks the reader failed (for a loader that finds a bad value).
    void fail() { ok_ = false; }

private:
    const std::uint8_t* take(std::size_t count);
    template <typename T>
    T Failed() {
        ok_ = false;
        return 0;
    }

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Reads one record of N bytes whose bounds a ByteReader checked once (see
// ByteReader::Record). Each read is checked only against N, a constant, so for
// straight-line record code the compiler folds the checks away. A read past N
// returns zero and marks the record failed, as ByteReader does.
template <std::size_t N>
class RecordReader {
public:
    explicit RecordReader(const std::uint8_t* bytes) : p_(bytes), ok_(bytes != nullptr) {}

    bool ok() const { return ok_; }
    std::size_t position() const { return pos_; }

    std::uint8_t u8() {
        if (!Has(1)) return 0;
        return p_[pos_++];
    }
    std::uint16_t u16() {
        if (!Has(2)) return 0;
        const std::uint8_t* p = p_ + pos_;
        pos_ += 2;
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    std::uint32_t u32() {
        if (!Has(4)) return 0;
        const std::uint8_t* p = p_ + pos_;
        pos_ += 4;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    void skip(std::size_t count) {
        if (Has(count)) pos_ += count;
    }
    // Fills a whole array of 32-bit words through one check.
    template <std::size_t K>
    void Words(std::uint32_t (&words)[K]) {
        if (!Has(4 * K)) {
            for (std::uint32_t& w : words) w = 0;
            return;
        }
        const std::uint8_t* p = p_ + pos_;
        pos_ += 4 * K;
        if constexpr (std::endian::native == std::endian::little) {
            // The stored words are this machine's own: one block copy. (Built
            // a byte at a time, each word would be read again after every
            // store, since the bytes may share memory with the words.)
            std::memcpy(words, p, 4 * K);
        } else {
            for (std::size_t i = 0; i < K; ++i, p += 4)
                words[i] = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                           (static_cast<std::uint32_t>(p[2]) << 16) |
                           (static_cast<std::uint32_t>(p[3]) << 24);
        }
    }
    // The same record from its start when nothing has been read from it, else
    // a failed record. A function handed a record by value reads through this
    // copy: the copy's position is a known 0, so the compiler folds each
    // field's bounds check to a constant, which it cannot do for a position
    // that came in with the argument.
    RecordReader Unread() const { return RecordReader(ok_ && pos_ == 0 ? p_ : nullptr); }
    // The next M bytes as a record of their own, then skips them; a failed
    // record (null bytes) when fewer remain.
    template <std::size_t M>
    RecordReader<M> Record() {
        if (!Has(M)) return RecordReader<M>(nullptr);
        const std::uint8_t* p = p_ + pos_;
        pos_ += M;
        return RecordReader<M>(p);
    }

private:
    bool Has(std::size_t count) {
        if (ok_ && count <= N - pos_) return true;
        ok_ = false;
        return false;
    }

    const std::uint8_t* p_;
    std::size_t pos_ = 0;
    bool ok_;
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
