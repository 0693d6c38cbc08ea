#pragma once
// A 256-character map file whose case tables pair the ASCII letters and,
// with `accented`, also 0xC9 / 0xE9, which the plain ASCII rules leave alone.

#include <cstdint>
#include <vector>

#include "base/byte_io.h"

namespace varnok::test {

inline std::vector<std::uint8_t> CaseMapFile(bool accented) {
    auto upper = [&](int i) { return i >= 'a' && i <= 'z' ? i - 32 : accented && i == 0xE9 ? 0xC9 : i; };
    auto lower = [&](int i) { return i >= 'A' && i <= 'Z' ? i + 32 : accented && i == 0xC9 ? 0xE9 : i; };
    ByteWriter w;
    w.i32(2);
    w.i32(256);
    w.i32(0);
    w.i32(0);
    w.zeros(256);
    for (int i = 0; i < 256; ++i) w.u16(static_cast<std::uint16_t>(i));
    for (int i = 0; i < 256; ++i) w.u8(static_cast<std::uint8_t>(upper(i)));
    for (int i = 0; i < 256; ++i) w.u8(static_cast<std::uint8_t>(lower(i)));
    return w.data();
}

}  // namespace varnok::test
