/*
 * Checks two free helpers, float rounding and the byte sum of a C string, against known results.
 */
#include "base/small_utils.h"

#include <gtest/gtest.h>

namespace varnok {
namespace {

TEST(SmallUtilsTest, RoundFloatRoundsHalvesDownAndTruncatesNegatives) {
    struct Case {
        float x, expected;
    };
    const Case cases[] = {
        {2.5f, 2.0f},      {2.51f, 3.0f},  {2.49f, 2.0f},  {3.0f, 3.0f},   {0.0f, 0.0f},
        {0.75f, 1.0f},     {-2.7f, -2.0f}, {-2.5f, -2.0f}, {-0.9f, -0.0f}, {16777215.0f, 16777215.0f},
        {3.0e38f, 3.0e38f}};
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so the -0.9 row accepts either zero.
    for (const Case& c : cases) EXPECT_EQ(RoundFloat(c.x), c.expected) << c.x;
}

TEST(SmallUtilsTest, ByteSumTakesBytesAsUnsigned) {
    EXPECT_EQ(ByteSum("AB"), 65 + 66);
    // Read as signed chars, these bytes would add up to -129 instead of 383.
    EXPECT_EQ(ByteSum("\xFF\x80"), 255 + 128);
    EXPECT_EQ(ByteSum(""), 0);
    EXPECT_EQ(ByteSum(nullptr), 0);
}

}  // namespace
}  // namespace varnok
