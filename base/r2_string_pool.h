#pragma once
// One of the two interned-string pools of an r2 document (names, string values).
//
// The pool is a byte image of entries laid end to end; an entry's id is its
// byte offset. Entry layout: i32 hash of the text, u16 entry size, u16 unused,
// then the text, NUL-terminated and zero-padded so that the entry size is
// (length + 12) rounded down to a multiple of 4.

#include <cstdint>
#include <span>
#include <vector>

namespace varnok {

// Hash of a text as the pools store it: the bytes taken as signed 8-bit values,
// h = first byte, then h = ((h << 7) + c) mod 937,908,721 for every following
// byte, in wrapping 32-bit arithmetic with a truncating (possibly negative)
// remainder. 0 for null or an empty text.
std::int32_t R2Hash(const char* text);

// Case-insensitive equality of two NUL-terminated texts (only A-Z/a-z fold).
bool R2EqualsNoCase(const char* a, const char* b);

class R2StringPool {
public:
    static constexpr std::int32_t kEntryHeaderBytes = 8;
    static constexpr std::int32_t kMaxEntryBytes = 0xFFFF;

    R2StringPool() = default;

    // Replaces the buffer by a zero-filled one of `capacity` bytes; used = 0.
    void Recreate(std::int32_t capacity);
    // Zero-fills the buffer and sets used to 0.
    void Reset();

    // Id of the entry holding exactly this text, or -1 (also for null or empty
    // text and an empty pool).
    std::int32_t Find(const char* text) const;
    // Id of the text, appending a new entry when it is absent. -1 for null or
    // empty text, a text too long for an entry, or when the entry does not fit.
    std::int32_t Add(const char* text);
    // The entry's text; null when the id does not lie inside the used area.
    const char* GetText(std::int32_t id) const;
    // The entry's stored hash; 0 for an id outside the used area.
    std::int32_t GetHash(std::int32_t id) const;

    std::int32_t Capacity() const { return capacity_; }
    std::int32_t Used() const { return used_; }
    // The used bytes, as they are stored in a document image.
    std::span<const std::uint8_t> Bytes() const { return {buffer_.data(), static_cast<std::size_t>(used_)}; }

    // Replaces the contents by a checked pool image that fits the capacity.
    void Adopt(std::span<const std::uint8_t> image);

    // Entry size for a text of `length` bytes.
    static std::int32_t EntrySize(std::size_t length) {
        return static_cast<std::int32_t>((length + 12) & ~static_cast<std::size_t>(3));
    }

private:
    std::int32_t capacity_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::int32_t used_ = 0;
};

}  // namespace varnok
