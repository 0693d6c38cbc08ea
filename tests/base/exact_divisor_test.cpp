#include "base/exact_divisor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/random.h"

using namespace varnok;

namespace {

// The multiplication gives the quotient plain division gives: at the values
// where rounding would show (0, around each multiple of the divisor, the top
// of the 32-bit range) and at seeded random values, for divisors from the
// smallest to the largest, odd, even and powers of two, and element sizes.
TEST(ExactDivisor, QuotientsAreThoseOfPlainDivision) {
    const std::uint32_t divisors[] = {2,           3,           4,           5,          7,     12,
                                      64,          260,         1000,        65536,      65537, 0x7FFFFFFFu,
                                      0x80000000u, 0x80000001u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    MinStdRandom random(20261216);
    for (const std::uint32_t d : divisors) {
        SCOPED_TRACE(d);
        const ExactDivisor divisor(d);
        std::vector<std::uint32_t> values = {0, 1, d - 1, d, d + 1, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
        const std::uint32_t top = 0xFFFFFFFFu / d;
        for (const std::uint32_t q : {1u, 2u, 3u, top / 2, top - 1, top}) {
            const std::uint64_t m = std::uint64_t{q} * d;
            if (m > 0xFFFFFFFFu) continue;
            for (const std::uint64_t v : {m - 1, m, m + 1}) {
                if (v <= 0xFFFFFFFFu) values.push_back(static_cast<std::uint32_t>(v));
            }
        }
        for (int i = 0; i < 2000; ++i) values.push_back(random.Next() << 1 ^ random.Next());
        for (const std::uint32_t n : values) ASSERT_EQ(divisor.Quotient(n), n / d) << n;
    }
}

TEST(ExactDivisor, NoDivisorGivesQuotientsOfZero) {
    for (const std::uint32_t d : {0u, 1u}) {
        const ExactDivisor divisor(d);
        EXPECT_EQ(divisor.Quotient(0), 0u);
        EXPECT_EQ(divisor.Quotient(12345), 0u);
        EXPECT_EQ(divisor.Quotient(0xFFFFFFFFu), 0u);
    }
    EXPECT_EQ(ExactDivisor().Quotient(77), 0u);
}

}  // namespace
