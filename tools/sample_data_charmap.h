#pragma once
// The sample world's character map "KV_DEF.CHR": the game's 8-bit texts are
// Latin-1, so character index i stands for code point i (0..255), with
// upper- and lower-case tables over the ASCII and Latin-1 letters, and a
// few extra codes (the typographic forms the texts may hold) folded onto
// the index of the byte that shows them.
//
// File layout (little-endian): i32 version 2, i32 character count, i32 extra
// count, i32 a word nothing reads, 256 zero bytes, the count u16 codes, the
// extra entries {u16 code, u8 index, u8 0}, then the upper-case and the
// lower-case table (count bytes each).

#include <cstdint>
#include <vector>

#include "base/byte_io.h"

namespace varnok::sampledata {

inline std::uint8_t Latin1Upper(std::uint32_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<std::uint8_t>(c - 32);
    return static_cast<std::uint8_t>(c);
}

inline std::uint8_t Latin1Lower(std::uint32_t c) {
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<std::uint8_t>(c + 32);
    return static_cast<std::uint8_t>(c);
}

inline std::vector<std::uint8_t> BuildSampleCharMap() {
    constexpr std::int32_t kCount = 256;
    struct Extra {
        std::uint16_t code;
        std::uint8_t index;
    };
    // Typographic quotes, dashes, the euro sign and the OE ligatures.
    constexpr Extra kExtras[] = {{0x2018, '\''}, {0x2019, '\''}, {0x201C, '"'}, {0x201D, '"'}, {0x2013, '-'},
                                 {0x2014, '-'},  {0x20AC, 'E'},  {0x0152, 'O'}, {0x0153, 'o'}};
    ByteWriter out;
    out.i32(2);
    out.i32(kCount);
    out.i32(static_cast<std::int32_t>(sizeof(kExtras) / sizeof(kExtras[0])));
    out.i32(0);
    out.zeros(256);
    for (std::int32_t i = 0; i < kCount; ++i) out.u16(static_cast<std::uint16_t>(i));
    for (const Extra& e : kExtras) {
        out.u16(e.code);
        out.u8(e.index);
        out.u8(0);
    }
    for (std::int32_t i = 0; i < kCount; ++i) out.u8(Latin1Upper(static_cast<std::uint32_t>(i)));
    for (std::int32_t i = 0; i < kCount; ++i) out.u8(Latin1Lower(static_cast<std::uint32_t>(i)));
    return out.take();
}

}  // namespace varnok::sampledata
