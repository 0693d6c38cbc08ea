#include "base/r2_string_pool.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/r2_bytes.h"

namespace varnok {
namespace {

constexpr std::int32_t kHashModulus = 937908721;

char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::int32_t R2Hash(const char* text) {
    if (text == nullptr || text[0] == '\0') return 0;
    std::int32_t h = static_cast<std::int8_t>(text[0]);
    for (const char* p = text + 1; *p != '\0'; ++p) {
        std::uint32_t shifted = static_cast<std::uint32_t>(h) << 7;
        std::uint32_t sum =
            shifted + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(*p)));
        h = static_cast<std::int32_t>(sum) % kHashModulus;
    }
    return h;
}

bool R2EqualsNoCase(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (FoldCase(*a) != FoldCase(*b)) return false;
    }
    return *a == *b;
}

// The buffer holds the used area only and grows as entries are added: a
// pool made with a large capacity costs nothing until it is filled, and
// every byte of it is written before it is read.
void R2StringPool::Recreate(std::int32_t capacity) {
    capacity_ = std::max<std::int32_t>(capacity, 0);
    buffer_.clear();
    used_ = 0;
}

void R2StringPool::Reset() {
    buffer_.clear();
    used_ = 0;
}

std::int32_t R2StringPool::Find(const char* text) const {
    if (text == nullptr || text[0] == '\0' || used_ == 0) return -1;
    const std::int32_t hash = R2Hash(text);
    std::int32_t offset = 0;
    // Entries of a pool are checked when it is loaded and built by Add, so
    // every size is at least 12; the guard only keeps a damaged pool finite.
    while (offset + kEntryHeaderBytes <= used_) {
        const std::uint8_t* entry = buffer_.data() + offset;
        const std::int32_t size = r2bytes::LoadU16(entry + 4);
        if (size < 12) break;
        if (r2bytes::LoadI32(entry) == hash &&
            std::strcmp(reinterpret_cast<const char*>(entry + kEntryHeaderBytes), text) == 0) {
            return offset;
        }
        offset += size;
    }
    return -1;
}

std::int32_t R2StringPool::Add(const char* text) {
    if (text == nullptr || text[0] == '\0') return -1;
    const std::int32_t existing = Find(text);
    if (existing >= 0) return existing;
    const std::size_t length = std::strlen(text);
    if (length + 12 > static_cast<std::size_t>(kMaxEntryBytes)) return -1;
    const std::int32_t size = EntrySize(length);
    if (size > capacity_ - used_) return -1;
    // A text taken from this pool itself (the tail of an entry) is copied
    // before the buffer grows and may move.
    const std::uint8_t* at = reinterpret_cast<const std::uint8_t*>(text);
    std::string own;
    if (!buffer_.empty() && at >= buffer_.data() && at < buffer_.data() + buffer_.size()) {
        own.assign(text, length);
        text = own.c_str();
    }
    // The new bytes come zeroed: the padding after the text stays zero.
    buffer_.resize(static_cast<std::size_t>(used_ + size));
    std::uint8_t* entry = buffer_.data() + used_;
    r2bytes::StoreU32(entry, static_cast<std::uint32_t>(R2Hash(text)));
    r2bytes::StoreU16(entry + 4, static_cast<std::uint16_t>(size));
    std::memcpy(entry + kEntryHeaderBytes, text, length);
    const std::int32_t id = used_;
    used_ += size;
    return id;
}

const char* R2StringPool::GetText(std::int32_t id) const {
    // Every entry of a checked pool ends in a zero byte, so a text read from
    // anywhere inside the used area stops before its end.
    if (id < 0 || id + kEntryHeaderBytes >= used_) return nullptr;
    return reinterpret_cast<const char*>(buffer_.data() + id + kEntryHeaderBytes);
}

std::int32_t R2StringPool::GetHash(std::int32_t id) const {
    if (id < 0 || id + 4 > used_) return 0;
    return r2bytes::LoadI32(buffer_.data() + id);
}

void R2StringPool::Adopt(std::span<const std::uint8_t> image) {
    Reset();
    const std::size_t n = std::min(image.size(), static_cast<std::size_t>(capacity_));
    buffer_.assign(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n));
    used_ = static_cast<std::int32_t>(n);
}

}  // namespace varnok
