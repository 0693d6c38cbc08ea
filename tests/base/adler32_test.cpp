/*
 * Compares Adler32 with zlib's adler32 over the same bytes, first in one call for each pairing of
 * length and start offset, then split into two calls where the first result becomes the start
 * value of the second. Random bytes come from fixed seeds, so a failure repeats on the next run.
 */
#include "base/adler32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "base/random.h"

namespace varnok {
namespace {

// zlib's own checksum is the oracle.
std::uint32_t ZlibAdler(const std::uint8_t* data, std::size_t length) {
    // The inner call with Z_NULL returns zlib's initial value, 1, and the outer call continues
    // from it.
    return static_cast<std::uint32_t>(adler32(adler32(0L, Z_NULL, 0), data, static_cast<uInt>(length)));
}

TEST(Adler32Test, AgreesWithZlibOnEveryLengthAroundTheRunsAndReductions) {
    // All bytes 0xFF give the largest sums, so a reduction made too late
    // overflows there first; noise and zeros cover the rest.
    MinStdRandom random(77);
    // The longest length is 3 * 5552 + 47 and the largest offset 15, so reads end at 3 * 5552 +
    // 62, within the 64 spare bytes.
    std::vector<std::uint8_t> noise(3 * 5552 + 64);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random.Next() >> 9);
    const std::vector<std::uint8_t> full(noise.size(), 0xFF);
    const std::vector<std::uint8_t> zeros(noise.size(), 0);
    const std::size_t lengths[] = {0,    1,    15,   16,   17,   31,   32,    33,    255,
                                   5535, 5551, 5552, 5553, 5567, 5568, 11104, 11105, 3 * 5552 + 47};
    const std::vector<std::uint8_t>* const fillings[] = {&full, &noise, &zeros};
    for (const std::vector<std::uint8_t>* bytes : fillings) {
        for (std::size_t offset = 0; offset < 16; offset += 5) {  // unaligned starts
            for (std::size_t length : lengths) {
                SCOPED_TRACE(testing::Message() << "length " << length << " offset " << offset);
                const std::uint8_t* data = bytes->data() + offset;
                EXPECT_EQ(Adler32(kAdler32Start, data, length), ZlibAdler(data, length));
            }
        }
    }
}

TEST(Adler32Test, ContinuesAcrossPiecesAsOverTheWhole) {
    std::vector<std::uint8_t> bytes(40000, 0xFF);
    MinStdRandom random(5);
    // Two of three bytes stay 0xFF, so the sums remain large without the data being uniform.
    for (std::size_t i = 0; i < bytes.size(); i += 3) bytes[i] = static_cast<std::uint8_t>(random.Next());
    const std::uint32_t whole = ZlibAdler(bytes.data(), bytes.size());
    for (std::size_t cut : {std::size_t{1}, std::size_t{17}, std::size_t{5552}, std::size_t{39999}}) {
        SCOPED_TRACE(cut);
        const std::uint32_t first = Adler32(kAdler32Start, bytes.data(), cut);
        EXPECT_EQ(Adler32(first, bytes.data() + cut, bytes.size() - cut), whole);
    }
}

}  // namespace
}  // namespace varnok
