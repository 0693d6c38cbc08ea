/*
 * Maps one generator step onto a range of integers. Both overloads end in the same pure mapping,
 * so a given step and pair of bounds yield one result whichever generator supplied it.
 */
#include "base/random_range.h"

#include "base/random.h"

namespace varnok {

std::int32_t RangeFromDraw(std::uint32_t r, std::int32_t a, std::int32_t b) {
    std::uint32_t ua = static_cast<std::uint32_t>(a);
    std::uint32_t ub = static_cast<std::uint32_t>(b);
    std::uint32_t lo = ua < ub ? ua : ub;
    std::uint32_t hi = ua < ub ? ub : ua;
    // With r below 2^31, r >> 12 is at most 524287 and u at most 1. For r = 2^30 and bounds 10 and
    // 20, scaled is about 5.00002 and the result 15.
    float u = static_cast<float>((r >> 12) + 1u) / 524288.0f;
    float span = static_cast<float>(hi - lo);
    float scaled = u * span;
    // A span near 2^32 rounds up in single precision; hi is the largest result.
    std::uint32_t offset = scaled >= 4294967296.0f ? hi - lo : static_cast<std::uint32_t>(scaled);
    return static_cast<std::int32_t>(lo + offset);
}

std::int32_t MinStdRandomInRange(MinStdRandom* generator, std::int32_t a, std::int32_t b) {
    std::uint32_t r = generator ? generator->Next() : NextGlobalRandom();
    return RangeFromDraw(r, a, b);
}

std::int32_t MinStdRandomInRange(std::int32_t a, std::int32_t b) {
    return MinStdRandomInRange(nullptr, a, b);
}

}  // namespace varnok
