#pragma once
// The Adler-32 checksum that ends every zlib stream: two sums modulo 65521,
// s1 of the bytes (starting at 1) and s2 of the running s1 after each byte,
// s2 in the high half. The same value as zlib's adler32(), computed 16 bytes
// at a time where the processor has SSE2.

#include <cstddef>
#include <cstdint>

namespace varnok {

// The checksum of no bytes.
inline constexpr std::uint32_t kAdler32Start = 1;

// Continues `adler` over `length` bytes at `data` (null only with length 0).
std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t length);

}  // namespace varnok
