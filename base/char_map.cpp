#include "base/char_map.h"

#include <cstdio>
#include <utility>

#include "base/byte_io.h"
#include "platform/file_read.h"
#include "platform/path.h"

namespace varnok {

namespace {

// The header is 272 bytes: version, N, M, a kept word, then 256 unused bytes.
constexpr std::size_t kHeaderSize = 272;
constexpr std::size_t kExtraEntrySize = 4;
constexpr std::int32_t kMaxCharacters = 256;

// An extra entry folds a 16-bit code onto an index, and the first entry of a
// code is the one a lookup finds: a map never needs more extra entries than
// there are codes.
constexpr std::size_t kMaxExtraEntries = 65536;
// The longest map: header, codes, extra entries and both case tables.
constexpr std::size_t kMaxFileBytes =
    kHeaderSize + std::size_t{kMaxCharacters} * 4 + kMaxExtraEntries * kExtraEntrySize;

}  // namespace

std::int32_t CharMap::Load(const char* path) {
    if (path == nullptr) return 0;
    std::FILE* file = platform::OpenFile(path, "rb");
    if (file == nullptr) return 0;
    std::vector<std::uint8_t> bytes;
    // Bytes past the longest map are never read (a link to an endless device
    // or a huge file stops here).
    const bool whole = platform::ReadBounded(file, kMaxFileBytes, bytes);
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) return 0;
    if (!whole)
        platform::ReportRefusedFile(platform::ResolvePath(path), "longer than a character map can be");
    return whole ? LoadFromBytes(bytes.data(), bytes.size()) : 0;
}

std::int32_t CharMap::LoadFromBytes(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    std::int32_t version = in.i32();
    std::int32_t count = in.i32();
    std::int32_t extraCount = in.i32();
    std::int32_t headerWord = in.i32();
    // A character index is one byte of a text: a map of more than 256 codes
    // would answer indexes no text can hold.
    if (!in.seek(kHeaderSize) || count < 0 || count > kMaxCharacters || extraCount < 0 ||
        static_cast<std::size_t>(extraCount) > kMaxExtraEntries)
        return 0;

    // Check both counts against what the file holds before allocating anything.
    bool hasCaseTables = version > 1;
    std::size_t n = static_cast<std::size_t>(count);
    std::size_t m = static_cast<std::size_t>(extraCount);
    std::size_t needed = n * 2 + m * kExtraEntrySize + (hasCaseTables ? n * 2 : 0);
    if (needed > in.remaining()) return 0;

    std::vector<std::uint16_t> codes(n);
    for (auto& code : codes) code = in.u16();

    std::vector<Extra> extras(m);
    for (auto& extra : extras) {
        extra.code = in.u16();
        extra.index = in.u8();
        in.u8();  // unused
    }

    std::vector<std::uint8_t> upper(n);
    std::vector<std::uint8_t> lower(n);
    if (hasCaseTables) {
        in.bytes(upper.data(), n);
        in.bytes(lower.data(), n);
    } else {
        for (std::size_t i = 0; i < n; ++i) upper[i] = lower[i] = static_cast<std::uint8_t>(i);
    }
    if (!in.ok()) return 0;

    codes_ = std::move(codes);
    extras_ = std::move(extras);
    headerWord_ = headerWord;
    upperTable_ = std::move(upper);
    lowerTable_ = std::move(lower);
    loaded_ = true;
    return 1;
}

void CharMap::Clear() {
    codes_.clear();
    codes_.shrink_to_fit();
    extras_.clear();
    extras_.shrink_to_fit();
    upperTable_.clear();
    upperTable_.shrink_to_fit();
    lowerTable_.clear();
    lowerTable_.shrink_to_fit();
    headerWord_ = 0;
    loaded_ = false;
}

std::int32_t CharMap::IndexOf(std::int32_t code) const {
    auto wanted = static_cast<std::uint16_t>(code & 0xFFFF);
    for (std::size_t i = 0; i < codes_.size(); ++i) {
        if (codes_[i] == wanted) return static_cast<std::int32_t>(i);
    }
    for (const Extra& extra : extras_) {
        if (extra.code == wanted) return extra.index;
    }
    return kUnknownIndex;
}

std::int32_t CharMap::IndexOfByte(std::int32_t value) const {
    return IndexOf(value & ~0xFF00);
}

std::uint8_t CharMap::Translate(const std::vector<std::uint8_t>& table, std::uint8_t byte) {
    return byte < table.size() ? table[byte] : byte;
}

std::uint8_t CharMap::UpperOf(std::uint8_t byte) const {
    return Translate(upperTable_, byte);
}

std::uint8_t CharMap::LowerOf(std::uint8_t byte) const {
    return Translate(lowerTable_, byte);
}

void CharMap::ToUpper(char* text) const {
    if (text == nullptr) return;
    for (char* p = text; *p != '\0'; ++p) *p = static_cast<char>(UpperOf(static_cast<std::uint8_t>(*p)));
}

void CharMap::ToLower(char* text) const {
    if (text == nullptr) return;
    for (char* p = text; *p != '\0'; ++p) *p = static_cast<char>(LowerOf(static_cast<std::uint8_t>(*p)));
}

}  // namespace varnok
