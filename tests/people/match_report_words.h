#pragma once
// Reading a match report's stored bytes back as the record layout gives them.

#include <cstddef>
#include <cstdint>

#include "people/match_report.h"

namespace varnok::test {

// The little-endian 32-bit word at a byte offset of the report's record.
inline std::uint32_t WordAt(const MatchReport& r, std::size_t offset) {
    const auto b = r.Bytes();
    return static_cast<std::uint32_t>(b[offset]) | (static_cast<std::uint32_t>(b[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(b[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(b[offset + 3]) << 24);
}

}  // namespace varnok::test
