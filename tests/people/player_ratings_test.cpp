#include "people/player_ratings.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "base/random.h"
#include "base/time_units.h"
#include "people/player.h"
#include "tests/people/fake_player_services.h"
#include "world/game_world.h"

namespace varnok {
namespace {

constexpr std::uint32_t kNow = 100u * kMinutesPerYear;

// A draw whose unit value is k / 524288.
constexpr std::uint32_t DrawForUnit(std::uint32_t k) {
    return (k - 1u) << 12;
}

class PlayerRatingsTest : public ::testing::Test {
protected:
    void SetUp() override { world_.Clock().SetMinutes(kNow); }
    void TearDown() override { SetGlobalRandomState(kInitialGlobalRandomState); }

    // A player of the given age factor and stored attributes (index, value).
    void Make(std::int32_t ageFactor,
              std::initializer_list<std::pair<std::int32_t, std::int32_t>> stored = {}) {
        p_.SetAgeFactor(ageFactor);
        for (auto [index, value] : stored) p_.SetStoredAttribute(index, value);
    }
    void SetAge(std::uint32_t years) { p_.SetBirthDate(kNow - years * kMinutesPerYear - 60u); }

    GameWorld world_;
    Player p_;
};

TEST_F(PlayerRatingsTest, EffectiveAttributeScalesByAgeFactorAndClamps) {
    struct Case {
        std::int32_t ageFactor, value, expected;
    } cases[] = {
        {255, 0, 1},   {255, 127, 99},        {255, 50, 50},
        {255, -7, 1},  {128, 50, 25},  // 50 x 0.50196 = 25.098, + 0.5 truncates to 25
        {147, 85, 49},                 // exactly 49.0 + 0.5
        {0, 99, 1},    {255, 2000000000, 99},
    };
    for (const Case& c : cases) {
        Make(c.ageFactor);
        EXPECT_EQ(EffectiveAttribute(p_, c.value, 12), c.expected) << c.ageFactor << "/" << c.value;
        // The index does not change the result.
        EXPECT_EQ(EffectiveAttribute(p_, c.value, 26), c.expected);
    }
}

TEST_F(PlayerRatingsTest, AttributeFromEffectiveIsTheSinglePrecisionCeiling) {
    struct Case {
        std::int32_t ageFactor, value, expected;
    } cases[] = {
        {255, 1, 1},
        {255, 50, 50},
        {255, 99, 99},
        // value / f lands on a whole number that single precision puts just
        // below it: the ceiling step raises it back (double precision would
        // step past it, to 86 and 52).
        {147, 49, 85},
        {155, 31, 51},
        {128, 99, 99},  // 197.2 capped
        {1, 99, 99},    // a quotient far above the cap
        {0, 40, 99},    // no stored value reaches it: the top
    };
    for (const Case& c : cases) {
        Make(c.ageFactor);
        EXPECT_EQ(AttributeFromEffective(p_, c.value), c.expected) << c.ageFactor << "/" << c.value;
    }
    // Round trip: below the cap the stored value shows the asked value or the
    // next one, never less.
    for (std::int32_t af = 1; af <= 255; ++af) {
        Make(af);
        for (std::int32_t v = 1; v <= 99; ++v) {
            std::int32_t stored = AttributeFromEffective(p_, v);
            if (stored == 99) continue;
            std::int32_t shown = EffectiveAttribute(p_, stored, 7);
            ASSERT_TRUE(shown == v || shown == v + 1)
                << af << "/" << v << " -> " << stored << " shows " << shown;
        }
    }
}

// The noise of a fresh attribute: a generator at 581841329 draws 1514171712
// (bit 16 clear: minus) and 1002746634, whose unit value is
// ((1002746634 >> 12) + 1) / 524288 = 0.46694183.
TEST(PlayerRatingsNoise, SignedUnitOfAPinnedGenerator) {
    MinStdRandom generator(581841329u);
    EXPECT_FLOAT_EQ(MinStdRandomSignedUnit(&generator), -0.46694183f);
    EXPECT_EQ(generator.State(), 1002746634u);
}

TEST_F(PlayerRatingsTest, AttributeFromEffectiveOfNothingDrawsFromBothGenerators) {
    for (std::int32_t base : {0, 100}) {
        Make(255, {{Player::kAttributeBaseAbility, base}});
        SetGlobalRandomState(1000);
        std::uint32_t attributeState = AttributeRandomState();
        std::int32_t value = AttributeFromEffective(p_, 0);

        std::uint32_t sign = MinStdStep(attributeState);
        std::uint32_t magnitude = MinStdStep(sign);
        EXPECT_EQ(AttributeRandomState(), magnitude);
        EXPECT_EQ(GlobalRandomState(), MinStdStep(1000));
        if (base == 0) {
            // 0 + noise of -3..3 is always under the floor 5 + r mod 10 (r = 16807000).
            EXPECT_EQ(value, 5);
        } else {
            EXPECT_GE(value, 17);
            EXPECT_LE(value, 23);
        }
    }
    Make(200, {{Player::kAttributeBaseAbility, 50}});
    std::int32_t fresh = AttributeFromEffective(p_, -4);
    EXPECT_GE(fresh, 7);
    EXPECT_LE(fresh, 14);
}

TEST_F(PlayerRatingsTest, FitnessIsClampedAndZeroDrawsAFreshOne) {
    struct Case {
        std::int32_t value, stored;
    } cases[] = {{150, 100}, {100, 100}, {50, 50}, {1, 1}};
    for (const Case& c : cases) {
        SetFitness(p_, c.value);
        EXPECT_EQ(p_.GetStoredAttribute(Player::kAttributeFitness), c.stored) << c.value;
    }
    SetGlobalRandomState(777);
    for (std::int32_t value : {0, -5}) {
        std::uint32_t before = AttributeRandomState();
        SetFitness(p_, value);
        EXPECT_EQ(AttributeRandomState(), MinStdStep(before));
        EXPECT_EQ(p_.GetStoredAttribute(Player::kAttributeFitness), FitnessFromDraw(MinStdStep(before)));
    }
    EXPECT_EQ(GlobalRandomState(), 777u);
    EXPECT_EQ(FitnessFromDraw(0), 60);
    EXPECT_EQ(FitnessFromDraw(kMinStdModulus - 1), 95);
    EXPECT_EQ(FitnessFromDraw(DrawForUnit(262144)), 77);  // u = 0.5: 60 + 17

    struct Raw {
        std::int32_t stored, raw;
    } raws[] = {{0, 1}, {1, 1}, {55, 55}, {100, 100}, {127, 100}};
    for (const Raw& r : raws) {
        p_.SetStoredAttribute(Player::kAttributeFitness, r.stored);
        EXPECT_EQ(GetAttribute5Raw(p_), r.raw) << r.stored;
    }
}

TEST_F(PlayerRatingsTest, PotentialIsStoredOrDrawnFromTheBase) {
    Make(255, {{Player::kAttributeBaseAbility, 60}});
    SetPotential(p_, 75);
    EXPECT_EQ(p_.GetPotential(), 75);
    SetPotential(p_, 130);  // seven bits
    EXPECT_EQ(p_.GetPotential(), 2);

    std::uint32_t before = AttributeRandomState();
    SetPotential(p_, 0);
    EXPECT_EQ(AttributeRandomState(), MinStdStep(before));
    EXPECT_EQ(p_.GetPotential(), PotentialFromDraw(MinStdStep(before), 60));
    EXPECT_GE(p_.GetPotential(), 60);
    EXPECT_LE(p_.GetPotential(), 66);

    EXPECT_EQ(PotentialFromDraw(kMinStdModulus - 1, 100), 100);  // 110 capped
    EXPECT_EQ(PotentialFromDraw(kMinStdModulus - 1, 50), 55);
    EXPECT_EQ(PotentialFromDraw(0, 80), 80);
    EXPECT_EQ(PotentialFromDraw(DrawForUnit(262144), 90), 94);  // u = 0.5: 4.5 truncated
}

TEST_F(PlayerRatingsTest, RescaleAttributesUsesTheSinglePrecisionRatio) {
    auto fill = [&](std::int32_t base, std::int32_t potential, std::int32_t value) {
        Make(255, {{Player::kAttributeBaseAbility, base}, {Player::kAttributePotential, potential}});
        for (std::int32_t i = Player::kAttributeFitness; i <= Player::kLastAttribute; ++i) {
            if (i != Player::kAttributePotential) p_.SetStoredAttribute(i, value);
        }
    };
    struct Case {
        std::int32_t base, potential, value, expected;
    } cases[] = {
        {30, 35, 54, 62},   // 54 x 35 / 30 is 63 exactly; the float ratio falls short
        {33, 36, 55, 60},   // exactly 60; double precision would give 59
        {30, 99, 99, 127},  // 326.7 stays at the field's top instead of wrapping
        {60, 30, 41, 20},
    };
    for (const Case& c : cases) {
        fill(c.base, c.potential, c.value);
        RescaleAttributes(p_);
        EXPECT_EQ(p_.GetBaseAbility(), c.base);
        EXPECT_EQ(p_.GetPotential(), c.potential);
        for (std::int32_t i : {5, 7, 8, 15, 26}) {
            EXPECT_EQ(p_.GetStoredAttribute(i), c.expected)
                << c.base << "/" << c.potential << " attribute " << i;
        }
    }
    for (auto [base, potential] : {std::pair{70, 70}, std::pair{0, 80}}) {
        fill(base, potential, 44);
        RescaleAttributes(p_);
        EXPECT_EQ(p_.GetStoredAttribute(7), 44) << base << "/" << potential;
        EXPECT_EQ(p_.GetStoredAttribute(Player::kAttributeFitness), 44);
    }
}

TEST_F(PlayerRatingsTest, AverageRatingIsPerAppearanceInHundredths) {
    p_.SetSeasonDomesticRatingSum(1300);
    p_.SetEuropeanRatingSum(651);
    p_.SetDomesticAppearances(2);
    p_.SetEuropeanAppearances(1);
    EXPECT_EQ(AverageRating(p_), 650);
    p_.SetDomesticAppearances(0);
    p_.SetEuropeanAppearances(0);
    EXPECT_EQ(AverageRating(p_), 0);  // points but no appearances
    p_.SetDomesticAppearances(3);
    p_.SetSeasonDomesticRatingSum(0);
    p_.SetEuropeanRatingSum(0);
    EXPECT_EQ(AverageRating(p_), 0);
}

TEST_F(PlayerRatingsTest, PlayingTimeCountsTheRecordedMatches) {
    for (int i = 0; i < 9; ++i) RecordRecentMatch(p_, false);
    EXPECT_EQ(p_.GetRecentMatchCount(), 9u);
    EXPECT_EQ(PlayingTimePercent(p_), 100);  // too few recorded to judge
    RecordRecentMatch(p_, true);
    EXPECT_EQ(p_.GetRecentMatchBits() & 0x3FFu, 1u);
    EXPECT_EQ(PlayingTimePercent(p_), 10);
    for (int i = 0; i < 3; ++i) RecordRecentMatch(p_, true);
    EXPECT_EQ(PlayingTimePercent(p_), 30);  // 4 of 13
    // The count stops at 20; older bits beyond it no longer count.
    for (int i = 0; i < 20; ++i) RecordRecentMatch(p_, i < 5);
    EXPECT_EQ(p_.GetRecentMatchCount(), 20u);
    EXPECT_EQ(PlayingTimePercent(p_), 25);
}

TEST_F(PlayerRatingsTest, ConfidenceAsksTheQuestionsOfTheClubsManager) {
    test::FakePlayerServices services;
    const ObjectRef club(7, 15);
    p_.SetClub(club);
    services.AddClub(club);
    services.opinions = {{0, 20.0f}, {3, 40.0f}, {4, 60.0f}, {1, 79.0f}, {2, 10.0f}, {8, 10.0f}, {5, 10.0f}};
    EXPECT_EQ(GetConfidence(p_), 50);  // (80 + 60 + 40 + 21) / 4 = 50.25
    services.humanClubs[test::FakePlayerServices::Key(club)] = true;
    EXPECT_EQ(GetConfidence(p_), 92);  // (90 + 90 + 90 + 100) / 4 = 92.5
    services.opinions = {{2, 150.0f}, {8, 150.0f}, {5, 150.0f}, {9, 150.0f}};
    EXPECT_EQ(GetConfidence(p_), 0);  // a negative sum counts as 0
    // 100 - 0.000001 rounds to 100 in single precision: 400 / 4 = 100, where
    // double precision would give 99.
    services.opinions = {{2, 0.000001f}};
    EXPECT_EQ(GetConfidence(p_), 100);
    // Without a resolvable club the computer club's questions apply.
    p_.SetClub(ObjectRef(9, 15));
    services.opinions = {{0, 100.0f}, {1, 100.0f}, {3, 100.0f}, {4, 100.0f}};
    EXPECT_EQ(GetConfidence(p_), 0);
}

TEST_F(PlayerRatingsTest, FitnessRecoveryDependsOnFitnessGamesAndAge) {
    // Seed 127818 draws r with r mod 5 = 4, mod 6 = 5, mod 7 = 6, mod 8 = 7;
    // seed 120 draws r = 0 modulo all of them.
    struct Case {
        std::uint32_t seed;
        std::int32_t fitness, appearances;
        std::uint32_t age;
        std::int32_t expected;
    } cases[] = {
        {127818, 10, 0, 25, 14},   // below 20: mod 5
        {127818, 0, 0, 25, 5},     // 1 (clamped) + 4
        {127818, 25, 0, 25, 29},   // below 30: mod 5
        {127818, 45, 16, 25, 48},  // mod 6, minus 2 games
        {127818, 70, 0, 31, 75},   // mod 7, 6 - 20 %
        {127818, 90, 0, 33, 95},   // 6 - 30 %
        {127818, 97, 0, 36, 100},  // mod 8: 7 - 50 % = 4, stored at most 100
        {120, 50, 0, 25, 51},      // no gain still gains 1
        {127818, 50, 63, 35, 51},  // 5 - 7 games, halved toward zero: 1
    };
    for (const Case& c : cases) {
        p_.SetStoredAttribute(Player::kAttributeFitness, c.fitness);
        p_.SetDomesticAppearances(c.appearances);
        SetAge(c.age);
        SetGlobalRandomState(c.seed);
        RecoverFitness(p_);
        EXPECT_EQ(p_.GetStoredAttribute(Player::kAttributeFitness), c.expected)
            << c.fitness << " age " << c.age;
        EXPECT_EQ(GlobalRandomState(), MinStdStep(c.seed));
    }
}

TEST_F(PlayerRatingsTest, MoraleDriftsTwiceWithinOneToHundred) {
    // Seed 3 draws two r with r mod 3 = 0 (down), seed 2 two with 2 (up).
    struct Case {
        std::uint32_t seed;
        std::int32_t morale, expected;
    } cases[] = {{3, 50, 48}, {2, 50, 52}, {3, 1, 1}, {3, 2, 1}, {2, 100, 100}, {2, 99, 100}};
    for (const Case& c : cases) {
        p_.SetMorale(c.morale);
        SetGlobalRandomState(c.seed);
        DriftMorale(p_);
        EXPECT_EQ(p_.GetMorale(), c.expected) << c.seed << "/" << c.morale;
        EXPECT_EQ(GlobalRandomState(), MinStdStep(MinStdStep(c.seed)));
    }
}

TEST(MinStdRandomSignedUnitTest, SignFromTheFirstStepMagnitudeFromTheSecond) {
    // Seed 4's first step has bit 16 set, seed 1's has not.
    for (std::uint32_t seed : {4u, 1u}) {
        MinStdRandom local(seed);
        SetGlobalRandomState(99);
        float u = MinStdRandomSignedUnit(&local);
        std::uint32_t second = MinStdStep(MinStdStep(seed));
        EXPECT_EQ(local.State(), second);
        EXPECT_EQ(u, seed == 4 ? UnitFromDraw(second) : -UnitFromDraw(second));
        EXPECT_EQ(GlobalRandomState(), 99u);  // a local generator leaves the global one alone
    }
    SetGlobalRandomState(4);
    EXPECT_GT(MinStdRandomSignedUnit(nullptr), 0.0f);
    EXPECT_EQ(GlobalRandomState(), MinStdStep(MinStdStep(4)));
    SetGlobalRandomState(kInitialGlobalRandomState);

    EXPECT_EQ(UnitFromDraw(0), 1.0f / 524288.0f);  // never 0
    EXPECT_EQ(UnitFromDraw(kMinStdModulus - 1), 1.0f);
}

}  // namespace
}  // namespace varnok
