/*
 * Checks the minimal-standard generator in its three forms: the pure step and skip functions, the
 * private MinStdRandom object and the one global state. Known values anchor single steps, and the
 * other forms are then compared with plain stepping. The global state is shared between tests, so
 * those that change it use a fixture that resets it.
 */
#include "base/random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace varnok {
namespace {

// Leaves the global generator as a new game finds it.
class GlobalRandomTest : public ::testing::Test {
protected:
    void TearDown() override { SetGlobalRandomState(kInitialGlobalRandomState); }
};

TEST(MinStdRandomTest, StepIsExactOverTheWholeRange) {
    // The published check value of the minimal-standard generator: seed 1,
    // 10,000 steps.
    MinStdRandom r(1);
    std::uint32_t value = 0;
    for (int i = 0; i < 10000; ++i) value = r.Next();
    // A state of modulus - 1 acts as -1, so one step gives -16807, that is modulus - 16807. From
    // 54321 the product 912973047 is already below the modulus and needs no reduction.
    EXPECT_EQ(value, 1043618065u);
    // The largest state would overflow a 32-bit product.
    EXPECT_EQ(MinStdStep(kMinStdModulus - 1), kMinStdModulus - 16807u);
    EXPECT_EQ(MinStdStep(54321), 912973047u);
}

TEST(MinStdRandomTest, SkipLandsWhereSteppingOneByOneDoes) {
    // The published check value again, in one skip.
    EXPECT_EQ(MinStdSkip(1, 10000), 1043618065u);
    struct Case {
        std::uint32_t state;
        std::uint64_t steps;
    };
    // Covers zero steps, the largest state and long skips, since a skip must equal that many
    // single steps for whatever count it is given.
    const Case cases[] = {{54321, 0}, {54321, 1},      {54321, 2},          {kMinStdModulus - 1, 3},
                          {7, 15226}, {123456789, 64}, {2000000000u, 45677}};
    for (const Case& c : cases) {
        MinStdRandom stepped(c.state);
        for (std::uint64_t i = 0; i < c.steps; ++i) stepped.Next();
        EXPECT_EQ(MinStdSkip(c.state, c.steps), stepped.State()) << c.state << " " << c.steps;
    }
}

TEST(MinStdRandomTest, SeedingClearsTheTopBitAndAvoidsStuckStates) {
    struct Case {
        std::uint32_t seed, state;
    };
    // After the top bit is cleared, 0 and the modulus 0x7FFFFFFF would both step to 0 for good, so
    // they become 1. 0x80000005 becomes 5, and 0x7FFFFFFE is the largest seed kept as it is.
    const Case cases[] = {{0, 1},           {12345, 12345},   {0x80000005u, 5},          {0x80000000u, 1},
                          {0x7FFFFFFFu, 1}, {0xFFFFFFFFu, 1}, {0x7FFFFFFEu, 0x7FFFFFFEu}};
    for (const Case& c : cases) {
        MinStdRandom r(c.seed);
        EXPECT_EQ(r.State(), c.state) << c.seed;
        EXPECT_NE(r.Next(), 0u) << c.seed;
    }
    EXPECT_EQ(MinStdRandom().State(), 1u);
}

TEST_F(GlobalRandomTest, StartsAt54321AndStepsLikeAPrivateGenerator) {
    SetGlobalRandomState(kInitialGlobalRandomState);
    EXPECT_EQ(NextGlobalRandom(), 912973047u);
    EXPECT_EQ(GlobalRandomState(), 912973047u);
    // This state is below the modulus, so seeding keeps it unchanged and the twin continues from
    // the same point.
    MinStdRandom twin(912973047u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(NextGlobalRandom(), twin.Next());
}

TEST_F(GlobalRandomTest, SkippingDrawsLeavesTheStateTheDrawsWould) {
    SetGlobalRandomState(kInitialGlobalRandomState);
    SkipGlobalRandom(0);
    EXPECT_EQ(GlobalRandomState(), kInitialGlobalRandomState);
    SkipGlobalRandom(1);
    EXPECT_EQ(GlobalRandomState(), 912973047u);
    // The twin starts after the one draw already skipped, so both sides are 3001 steps from the
    // initial state.
    MinStdRandom twin(912973047u);
    for (int i = 0; i < 3000; ++i) twin.Next();
    SkipGlobalRandom(3000);
    EXPECT_EQ(GlobalRandomState(), twin.State());
}

TEST_F(GlobalRandomTest, SettingAStuckStateGivesAWorkingGenerator) {
    const std::uint32_t stuck[] = {0u, kMinStdModulus, 2u * kMinStdModulus};
    for (std::uint32_t state : stuck) {
        SetGlobalRandomState(state);
        EXPECT_EQ(GlobalRandomState(), 1u) << state;
        EXPECT_EQ(NextGlobalRandom(), 16807u) << state;
    }
    // A state above the modulus gives the same sequence as its remainder.
    SetGlobalRandomState(kMinStdModulus + 5u);
    MinStdRandom twin(5);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(NextGlobalRandom(), twin.Next());
}

}  // namespace
}  // namespace varnok
