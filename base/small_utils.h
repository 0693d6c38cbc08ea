#pragma once
// Small numeric helpers shared across the game.

#include <cstdint>

namespace varnok {

// Sum of a NUL-terminated text's bytes taken as unsigned values; 0 for null.
std::int32_t ByteSum(const char* text);

// Rounds by truncating toward zero and adding 1 only when the dropped part is
// more than 0.5: halves round down (2.5 -> 2.0) and negative values are simply
// truncated (-2.7 -> -2.0). Single precision throughout.
float RoundFloat(float x);

}  // namespace varnok
