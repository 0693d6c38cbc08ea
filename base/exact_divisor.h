#pragma once
// Division of 32-bit values by one fixed divisor through a multiplication:
// with c = ceil(2^64 / d), the quotient n / d is the top 64 bits of the
// 128-bit product c x n, exactly, for every 32-bit n and every divisor
// 2 <= d < 2^32. (c x n / 2^64 exceeds n / d by less than n / 2^64 < 2^-32,
// and n / d falls short of the next whole number by at least 1 / d > 2^-32.)
// A pool divides every freed address's offset by its element size; a
// multiplication takes a few cycles where a division takes tens.

#include <cstdint>

namespace varnok {

class ExactDivisor {
public:
    ExactDivisor() = default;
    // A divisor of 2 or more; 0 and 1 give a divisor whose quotients are 0.
    explicit ExactDivisor(std::uint32_t d) : c_(d >= 2 ? ~std::uint64_t{0} / d + 1 : 0) {}

    // n / d.
    std::uint32_t Quotient(std::uint32_t n) const {
        __extension__ using Wide = unsigned __int128;
        return static_cast<std::uint32_t>((static_cast<Wide>(c_) * n) >> 64);
    }

private:
    std::uint64_t c_ = 0;
};

}  // namespace varnok
