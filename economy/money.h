#pragma once
// Money is a count of whole pounds held in 32 bits. Sums and products of
// large amounts are worked out in 64 bits and then narrowed back with these:
// a result that does not fit is held at the nearest end of the 32-bit range
// instead of wrapping round to a figure of the other sign.

#include <cstdint>
#include <limits>

namespace varnok {

constexpr std::int32_t NarrowMoney(std::int64_t amount) {
    if (amount > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (amount < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(amount);
}

constexpr std::uint32_t NarrowUnsignedMoney(std::uint64_t amount) {
    if (amount > std::numeric_limits<std::uint32_t>::max()) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(amount);
}

}  // namespace varnok
