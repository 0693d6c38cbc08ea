/*
 * Checks how BitArray hands out ids: ClaimFirstClear sets the lowest clear bit and returns its
 * index, or 0 when none is left. Bit 0 is set by Allocate, which frees the value 0 to mean
 * failure.
 */
#include "base/bit_array.h"

#include <gtest/gtest.h>

namespace varnok {
namespace {

TEST(BitArrayTest, HandsOutIdsFromOneUntilTheStorageIsFull) {
    BitArray ids;
    ASSERT_EQ(ids.Allocate(64), 1);  // 64 / 32 + 1 = 3 words
    EXPECT_TRUE(ids.TestBit(0));
    EXPECT_EQ(ids.Words().size(), 3u);
    // Three words hold 96 bits; without bit 0 that leaves ids 1 to 95.
    for (std::uint32_t expected = 1; expected <= 95; ++expected) ASSERT_EQ(ids.ClaimFirstClear(), expected);
    EXPECT_EQ(ids.ClaimFirstClear(), 0u);

    ids.ClearBit(40);
    EXPECT_FALSE(ids.TestBit(40));
    EXPECT_EQ(ids.ClaimFirstClear(), 40u);
    EXPECT_EQ(ids.ClaimFirstClear(), 0u);
}

TEST(BitArrayTest, ChecksumAndOutOfRangeBits) {
    BitArray ids;
    EXPECT_EQ(ids.Checksum(), 0u);
    EXPECT_EQ(ids.ClaimFirstClear(), 0u);
    ASSERT_EQ(ids.Allocate(100), 1);  // four words: ids 1..127
    ids.SetBit(127);
    ids.SetBit(33);
    // The bit count 100, plus the words: 1 for bit 0, 2 for bit 33, 0x80000000 for bit 127.
    EXPECT_EQ(ids.Checksum(), 100u + 1u + 0x80000000u + 2u);

    // A bit beyond the storage neither writes nor reads anything.
    ids.SetBit(128);
    ids.SetBit(0xFFFFFFFFu);
    ids.ClearBit(1000);
    EXPECT_FALSE(ids.TestBit(128));
    EXPECT_EQ(ids.Checksum(), 100u + 1u + 0x80000000u + 2u);

    // Reallocating starts afresh.
    ASSERT_EQ(ids.Allocate(10), 1);
    EXPECT_EQ(ids.Checksum(), 10u + 1u);
    EXPECT_EQ(ids.ClaimFirstClear(), 1u);
    ids.Free();
    EXPECT_EQ(ids.BitCount(), 0u);
    EXPECT_EQ(ids.Checksum(), 0u);
    EXPECT_FALSE(ids.TestBit(1));
}

}  // namespace
}  // namespace varnok
