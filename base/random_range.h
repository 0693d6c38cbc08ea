#pragma once
// Uniform draws from a range on the minimal-standard generator (defined in
// base/random.cpp, beside the generators).

#include <cstdint>

namespace varnok {

class MinStdRandom;

// One generator step r gives u = ((r >> 12) + 1) / 524288 in (0, 1] (single
// precision); the result is lo + trunc(u x (hi - lo)) with lo and hi the
// smaller and larger bound (compared unsigned), so hi itself can come out.
// With a null generator the global generator (NextGlobalRandom) is stepped.
std::int32_t MinStdRandomInRange(MinStdRandom* generator, std::int32_t a, std::int32_t b);
// The same on the global generator.
std::int32_t MinStdRandomInRange(std::int32_t a, std::int32_t b);
// The range value for an already drawn step r (no generator is stepped).
std::int32_t RangeFromDraw(std::uint32_t r, std::int32_t a, std::int32_t b);

}  // namespace varnok
