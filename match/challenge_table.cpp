/*
 * Maps a pair of values to a threshold through ChallengeIndex and then ChallengeTable, which reads
 * an array built at compile time. The three random helpers share the global generator and advance
 * it once per call.
 */
#include "match/challenge_table.h"

#include <array>

#include "base/random.h"

namespace varnok {

namespace {

constexpr std::array<std::int8_t, kChallengeTableSize> BuildTable() {
    std::array<std::int8_t, kChallengeTableSize> table{};
    for (int i = 0; i < kChallengeTableSize; ++i) {
        int entry = 10;
        if (i >= 189) {
            entry = 50;
        } else if (i >= 72) {
            // Equal values land on index 100: 10 + 31 / 3 = 20. Without the branch above, index
            // 199 would reach 53.
            entry = 10 + (i - 69) / 3;
        }
        table[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(entry);
    }
    return table;
}

constexpr std::array<std::int8_t, kChallengeTableSize> kTable = BuildTable();

}  // namespace

std::int8_t ChallengeTable(int index) {
    if (index < 0) index = 0;
    if (index >= kChallengeTableSize) index = kChallengeTableSize - 1;
    return kTable[static_cast<std::size_t>(index)];
}

int ChallengeIndex(int a, int b) {
    // Differences of 32-bit values are taken in 64 bits so that no pair of
    // inputs overflows before the clamp.
    const std::int64_t index = static_cast<std::int64_t>(a) - b + kChallengeEqualIndex;
    if (index < 0) return 0;
    if (index >= kChallengeTableSize) return kChallengeTableSize - 1;
    return static_cast<int>(index);
}

float RandomUnit() {
    const std::uint32_t r = NextGlobalRandom();
    return (static_cast<float>(r >> 12) + 1.0f) / 524288.0f;
}

std::uint32_t RandomModulo(std::uint32_t n) {
    // The step is taken before n is tested, so a zero n still advances the generator and later
    // draws keep their place.
    const std::uint32_t r = NextGlobalRandom();
    return n == 0 ? 0 : r % n;
}

bool RandomOddBit() {
    return (NextGlobalRandom() & 1u) != 0;
}

}  // namespace varnok
