#include "match/challenge_table.h"

#include <gtest/gtest.h>

#include <map>

#include "base/random.h"

namespace varnok {
namespace {

TEST(ChallengeTable, EdgesAndClamping) {
    struct Case {
        int index;
        int entry;
    };
    const Case cases[] = {
        {0, 10},   {71, 10},  {72, 11},  {74, 11},   {75, 12}, {186, 49},   {188, 49},
        {189, 50}, {199, 50}, {200, 50}, {5000, 50}, {-1, 10}, {-5000, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChallengeTable(c.index), c.entry) << "index " << c.index;
    }
}

// The table described as runs: 72 tens, then every value 11..49 exactly three
// times in rising order, then eleven fifties.
TEST(ChallengeTable, RunsOfTheWholeTable) {
    std::map<int, int> runs;
    int previous = 0;
    for (int i = 0; i < kChallengeTableSize; ++i) {
        const int entry = ChallengeTable(i);
        EXPECT_GE(entry, previous) << "index " << i;
        previous = entry;
        ++runs[entry];
    }
    EXPECT_EQ(runs[10], 72);
    for (int v = 11; v <= 49; ++v) EXPECT_EQ(runs[v], 3) << "value " << v;
    EXPECT_EQ(runs[50], 11);
    EXPECT_EQ(runs.size(), 41u);
}

TEST(ChallengeTable, IndexOfTwoValuesIsClamped) {
    EXPECT_EQ(ChallengeIndex(70, 70), 100);
    EXPECT_EQ(ChallengeIndex(90, 40), 150);
    EXPECT_EQ(ChallengeIndex(10, 200), 0);
    EXPECT_EQ(ChallengeIndex(300, 0), 199);
    EXPECT_EQ(ChallengeIndex(INT32_MAX, INT32_MIN), 199);
    EXPECT_EQ(ChallengeIndex(INT32_MIN, INT32_MAX), 0);
}

TEST(RandomDraws, UnitRangeEndsAndOneStepEach) {
    // 1407677000 is the inverse of 16807 modulo 2^31 - 1: its step is 1, the
    // smallest state, giving 1 / 524288.
    SetGlobalRandomState(1407677000u);
    EXPECT_EQ(RandomUnit(), 1.0f / 524288.0f);
    EXPECT_EQ(GlobalRandomState(), 1u);
    // 739806647 steps to 2^31 - 2, the largest state: exactly 1.
    SetGlobalRandomState(739806647u);
    EXPECT_EQ(RandomUnit(), 1.0f);
    EXPECT_EQ(GlobalRandomState(), 2147483646u);

    // From 12345 the steps are 207482415, 1790989824, 2035175616.
    SetGlobalRandomState(12345u);
    EXPECT_EQ(RandomModulo(7), 0u);
    EXPECT_EQ(GlobalRandomState(), 207482415u);
    EXPECT_FALSE(RandomOddBit());
    EXPECT_EQ(GlobalRandomState(), 1790989824u);
    EXPECT_FLOAT_EQ(RandomUnit(), 0.9477043151855469f);
    EXPECT_EQ(GlobalRandomState(), 2035175616u);
    SetGlobalRandomState(kInitialGlobalRandomState);
}

}  // namespace
}  // namespace varnok
