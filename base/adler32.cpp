#include "base/adler32.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varnok {

namespace {

// The largest prime below 2^16.
constexpr std::uint32_t kModulus = 65521;
// The most bytes after which s2, starting below the modulus, still fits 32
// bits: 255 n (n + 1) / 2 + (n + 1) (kModulus - 1) < 2^32. A multiple of 16.
constexpr std::size_t kMostBytesBeforeReduction = 5552;
constexpr std::size_t kLane = 16;
static_assert(kMostBytesBeforeReduction % kLane == 0);

// One byte at a time, for the tail and where there is no SSE2.
void AddBytes(std::uint32_t& s1, std::uint32_t& s2, const std::uint8_t* data, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        s1 += data[i];
        s2 += s1;
    }
}

#if defined(__SSE2__)
// Adds the first `length` bytes (a multiple of 16, at most
// kMostBytesBeforeReduction) to the unreduced sums. For a run of 16 bytes
// x0..x15, s1 grows by their sum and s2 by 16 s1 + 16 x0 + 15 x1 + ... + x15.
void AddRuns(std::uint32_t& s1, std::uint32_t& s2, const std::uint8_t* data, std::size_t length) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i firstWeights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i lastWeights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    __m128i byteSums = zero;      // s1's growth so far, in lanes 0 and 2
    __m128i earlierSums = zero;   // byteSums before each run, summed
    __m128i weightedSums = zero;  // the runs' weighted sums, in 4 lanes
    for (std::size_t at = 0; at < length; at += kLane) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        earlierSums = _mm_add_epi32(earlierSums, byteSums);
        byteSums = _mm_add_epi32(byteSums, _mm_sad_epu8(bytes, zero));
        const __m128i first = _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), firstWeights);
        const __m128i last = _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), lastWeights);
        weightedSums = _mm_add_epi32(weightedSums, _mm_add_epi32(first, last));
    }
    alignas(16) std::uint32_t lanes[3][4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes[0]), byteSums);
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes[1]), earlierSums);
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes[2]), weightedSums);
    auto total = [](const std::uint32_t(&v)[4]) { return std::uint64_t{v[0]} + v[1] + v[2] + v[3]; };
    // Each run adds the s1 it starts with 16 times; the s1 before the first
    // run is in every one of them.
    const std::uint64_t growth2 = std::uint64_t{s1} * length + kLane * total(lanes[1]) + total(lanes[2]);
    s2 = static_cast<std::uint32_t>((s2 + growth2) % kModulus);
    s1 = static_cast<std::uint32_t>((s1 + total(lanes[0])) % kModulus);
}
#endif

}  // namespace

std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t length) {
    // Sums at or past the modulus (no checksum has them) are reduced first,
    // so the bound above holds.
    std::uint32_t s1 = (adler & 0xFFFFu) % kModulus;
    std::uint32_t s2 = (adler >> 16) % kModulus;
    while (length > 0) {
        std::size_t piece = length < kMostBytesBeforeReduction ? length : kMostBytesBeforeReduction;
#if defined(__SSE2__)
        const std::size_t runs = piece - piece % kLane;
        if (runs > 0) {
            AddRuns(s1, s2, data, runs);
            data += runs;
            length -= runs;
            piece -= runs;
        }
#endif
        AddBytes(s1, s2, data, piece);
        s1 %= kModulus;
        s2 %= kModulus;
        data += piece;
        length -= piece;
    }
    return (s2 << 16) | s1;
}

}  // namespace varnok
