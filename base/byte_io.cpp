/*
 * Decodes and encodes little-endian fields by shifting bytes, so the stored order does not depend
 * on the host's. Counted reads go through take, which checks bounds before moving the position;
 * cString and seek make their own checks. A failed read clears ok_, and later reads then fail too.
 * Floating-point values travel as bit patterns through the integer methods. The writer appends to
 * one growing buffer, so a patch can only touch bytes already written.
 */
#include "base/byte_io.h"

#include <bit>
#include <cstring>

namespace varnok {

const std::uint8_t* ByteReader::take(std::size_t count) {
    if (!has(count)) {
        ok_ = false;
        return nullptr;
    }
    // A zero-length take succeeds even on an empty reader, so it must not
    // look like the null of a failure.
    static const std::uint8_t kEmpty = 0;
    if (count == 0) return data_ ? data_ + pos_ : &kEmpty;
    const std::uint8_t* p = data_ + pos_;
    pos_ += count;
    return p;
}

std::uint64_t ByteReader::u64() {
    // Separate statements fix the read order: the low half is stored first.
    std::uint64_t lo = u32();
    std::uint64_t hi = u32();
    // When only the low half could be read, it is dropped rather than returned as a partial value.
    return ok_ ? (lo | (hi << 32)) : 0;
}

float ByteReader::f32() {
    return std::bit_cast<float>(u32());
}

double ByteReader::f64() {
    return std::bit_cast<double>(u64());
}

bool ByteReader::bytes(void* out, std::size_t count) {
    const std::uint8_t* p = take(count);
    if (!p) {
        if (out && count) std::memset(out, 0, count);
        return false;
    }
    if (count) std::memcpy(out, p, count);
    return true;
}

std::string ByteReader::fixedString(std::size_t width) {
    const std::uint8_t* p = take(width);
    if (!p) return {};
    std::size_t len = 0;
    while (len < width && p[len] != 0) ++len;
    // With no NUL in the field, len equals width and the whole field is the text.
    return std::string(reinterpret_cast<const char*>(p), len);
}

std::string ByteReader::cString() {
    // Stopping at the end here also keeps memchr away from an empty reader's null data.
    if (!ok_ || pos_ == size_) {
        ok_ = false;
        return {};
    }
    const std::uint8_t* start = data_ + pos_;
    const void* nul = std::memchr(start, 0, size_ - pos_);
    if (!nul) {
        ok_ = false;
        return {};
    }
    std::size_t len = static_cast<const std::uint8_t*>(nul) - start;
    pos_ += len + 1;
    return std::string(reinterpret_cast<const char*>(start), len);
}

bool ByteReader::skip(std::size_t count) {
    return take(count) != nullptr;
}

bool ByteReader::seek(std::size_t offset) {
    // An offset equal to size_ is accepted and leaves nothing to read; a failed reader cannot be
    // revived by seeking.
    if (!ok_ || offset > size_) {
        ok_ = false;
        return false;
    }
    pos_ = offset;
    return true;
}

std::span<const std::uint8_t> ByteReader::view(std::size_t count) {
    const std::uint8_t* p = take(count);
    return p ? std::span<const std::uint8_t>(p, count) : std::span<const std::uint8_t>();
}

void ByteWriter::u16(std::uint16_t v) {
    buf_.push_back(static_cast<std::uint8_t>(v));
    buf_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) buf_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ByteWriter::u64(std::uint64_t v) {
    u32(static_cast<std::uint32_t>(v));
    u32(static_cast<std::uint32_t>(v >> 32));
}

void ByteWriter::f32(float v) {
    u32(std::bit_cast<std::uint32_t>(v));
}

void ByteWriter::f64(double v) {
    u64(std::bit_cast<std::uint64_t>(v));
}

void ByteWriter::bytes(const void* data, std::size_t count) {
    if (!count) return;
    const auto* p = static_cast<const std::uint8_t*>(data);
    buf_.insert(buf_.end(), p, p + count);
}

void ByteWriter::fixedString(std::string_view text, std::size_t width) {
    if (width == 0) return;
    // At least one NUL always follows: with width 8, a 10-byte text keeps 7 bytes and gets 1 zero.
    std::size_t len = text.size() < width - 1 ? text.size() : width - 1;
    bytes(text.data(), len);
    zeros(width - len);
}

void ByteWriter::cString(std::string_view text) {
    bytes(text.data(), text.size());
    u8(0);
}

void ByteWriter::patchU16(std::size_t offset, std::uint16_t v) {
    // The second test catches wraparound: an offset of SIZE_MAX - 1 plus 2 gives 0, which passes
    // the first.
    if (offset + 2 > buf_.size() || offset + 2 < offset) return;
    buf_[offset] = static_cast<std::uint8_t>(v);
    buf_[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

void ByteWriter::patchU32(std::size_t offset, std::uint32_t v) {
    if (offset + 4 > buf_.size() || offset + 4 < offset) return;
    for (int i = 0; i < 4; ++i) buf_[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace varnok
