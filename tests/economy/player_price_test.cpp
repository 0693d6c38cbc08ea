/*
 * Checks the chain that prices a player: table factors give his value, the value gives the asking
 * price, and the bid price lies between the two. The tables are read directly at their edges, then
 * through players that differ from a standard one in a few fields. Value and asking price are
 * rounded and depend on the installed world. The bid may also draw from the global generator, so
 * its test sets that state before each call.
 */
#include "economy/player_price.h"

#include <gtest/gtest.h>

#include "base/random.h"
#include "fake_transfer_world.h"

namespace varnok::test {
namespace {

TEST(ValueFactors, TablesAtTheirEdges) {
    struct Case {
        std::int32_t mix;
        float factor;
    };
    // The ability-mix table: 0.015 up to 64, then one entry per mix to 100.
    for (const Case& c : {Case{0, 0.015f}, Case{64, 0.015f}, Case{65, 0.016f}, Case{74, 0.04f},
                          Case{84, 0.12f}, Case{89, 0.225f}, Case{100, 0.40f}, Case{110, 0.40f}}) {
        // A mix above 100 reads the last entry and one below 65 the first, so no mix falls outside
        // the table.
        EXPECT_FLOAT_EQ(AbilityMixFactor(c.mix), c.factor) << c.mix;
    }
    EXPECT_FLOAT_EQ(ValueAgeFactor(25), 1.0f);
    EXPECT_FLOAT_EQ(ValueAgeFactor(30), 0.8f);
    EXPECT_FLOAT_EQ(ValueAgeFactor(34), 0.1f);
    EXPECT_FLOAT_EQ(ValueAgeFactor(40), 0.05f);
    // Playing time reaches the next factor at the bound itself, at 15 and 75.
    EXPECT_FLOAT_EQ(PlayingTimeFactor(14), 0.65f);
    EXPECT_FLOAT_EQ(PlayingTimeFactor(15), 0.70f);
    EXPECT_FLOAT_EQ(PlayingTimeFactor(74), 0.95f);
    EXPECT_FLOAT_EQ(PlayingTimeFactor(75), 1.0f);
    // Average ratings change one past the bound instead: 500 still belongs to the lower step and
    // 501 starts the next, as with 975 and 976.
    EXPECT_FLOAT_EQ(AverageRatingFactor(500), 0.35f);
    EXPECT_FLOAT_EQ(AverageRatingFactor(501), 0.4f);
    EXPECT_FLOAT_EQ(AverageRatingFactor(650), 0.7f);
    EXPECT_FLOAT_EQ(AverageRatingFactor(975), 1.7f);
    EXPECT_FLOAT_EQ(AverageRatingFactor(976), 1.75f);
}

// A standard player with one change and his value after rounding. The factors apply to the
// unrounded 5,675,733: at 40 % playing time, 5,700,000 x 0.8 = 4,560,000 would round to 4,600,000
// instead of the expected 4,500,000.
struct ValueCase {
    const char* name;
    void (*change)(FakeTransferWorld&);
    std::uint32_t value;
};

// Expected values worked out by hand from the tables (comments give the sum).
const ValueCase kValueCases[] = {
    {"standard", [](FakeTransferWorld&) {}, 5700000},
    // Rating 99, raw ability 127: mix (297 + 254) / 5 = 110 is read as 100:
    // 100^4 x 0.40 x 1.2 (attacker) x 1.0 (age 29) = 48,000,000.
    {"mix_above_table",
     [](FakeTransferWorld& w) {
         A(w).currentRating = 99;
         A(w).rawAbility = 127;
         A(w).group = 3;
         A(w).age = 29;
         A(w).declineAge = 35;
     },
     48000000},
    // A goalkeeper of 30 counts as 28: 80^4 x 0.07 x 0.75 = 2,150,400.
    {"goalkeeper_two_years_younger",
     [](FakeTransferWorld& w) {
         A(w).group = 4;
         A(w).age = 30;
         A(w).declineAge = 30;
         // A goalkeeper's raw ability is left out of the mix. With it the mix would be (240 + 20)
         // / 5 = 52, at a factor of 0.015, but the sum uses the 80 of his rating alone.
         A(w).rawAbility = 10;
     },
     2200000},
    // A defender of 30: 80^4 x 0.07 x 0.8 x 0.8 = 1,835,008.
    {"defender_of_thirty",
     [](FakeTransferWorld& w) {
         // An outfield player gets no two years off: at 30 the age factor is 0.8, in addition to
         // the 0.8 for a defender.
         A(w).group = 1;
         A(w).age = 30;
         A(w).declineAge = 30;
     },
     1800000},
    // 30^4 x 0.015 x 0.8 x 0.05 = 486 -> 500, raised to the floor.
    {"floor_of_1000",
     [](FakeTransferWorld& w) {
         A(w).group = 1;
         A(w).age = 35;
         A(w).currentRating = 30;
         A(w).rawAbility = 30;
     },
     1000},
    {"nine_matches_no_rating_factor",
     [](FakeTransferWorld& w) {
         // The rating of 400 would cut the value sharply, but it is ignored below ten matches; the
         // next case has the tenth.
         A(w).matchCount = 9;
         A(w).averageRating = 400;
     },
     5700000},
    // 5,675,733 x 0.7 = 3,973,013.
    {"ten_matches_rated_650",
     [](FakeTransferWorld& w) {
         A(w).matchCount = 10;
         A(w).averageRating = 650;
     },
     4000000},
    // 5,675,733 x 0.8 = 4,540,586.
    {"forty_percent_playing_time", [](FakeTransferWorld& w) { A(w).playingTimePercent = 40; }, 4500000},
    // 5,675,733 x 0.6 = 3,405,440.
    {"third_level_club", [](FakeTransferWorld& w) { w.C(kSellerClub).level = 3; }, 3400000},
};

TEST(PlayerValue, TableOfPlayers) {
    for (const ValueCase& c : kValueCases) {
        // A new world for each player, changed before it is installed, keeps the cases independent
        // of one another.
        FakeTransferWorld world;
        AddStandardPlayer(world);
        c.change(world);
        FakeTransferWorldInstalled installed(world);
        EXPECT_EQ(PlayerValue(kPlayerA, kBuyerClub, false, false), c.value) << c.name;
    }
}

TEST(PlayerValue, SetPriceAndClublessPlayer) {
    FakeTransferWorld world;
    AddStandardPlayer(world);
    A(world).setPrice = 1234567;
    FakeTransferWorldInstalled installed(world);
    // The last argument lets a set price replace the computed value, and it comes back exactly,
    // without rounding. With false the set price is ignored.
    EXPECT_EQ(PlayerValue(kPlayerA, ObjectRef(), false, true), 1234567u);
    EXPECT_EQ(PlayerValue(kPlayerA, ObjectRef(), false, false), 5700000u);
    A(world).club = ObjectRef();
    EXPECT_EQ(PlayerValue(kPlayerA, ObjectRef(), false, false), 0u);
    // The third argument asks for a value even when he has no club; without it a clubless player
    // is worth 0.
    EXPECT_EQ(PlayerValue(kPlayerA, ObjectRef(), true, false), 5700000u);
    // A reference that yields no player is worth 0 even with that argument set.
    EXPECT_EQ(PlayerValue(ObjectRef(8, 3), ObjectRef(), true, false), 0u);
}

// A change to the standard player and the price then asked of kBuyerClub. Listed players skip the
// pair's factor as well as the premium: 5,700,000 x 1.11 would already be 6,300,000.
struct AskingCase {
    const char* name;
    void (*change)(FakeTransferWorld&);
    std::uint32_t price;
};

// Base 5,700,000; premium class 0 below 10,000,000 is x 1.25 and the pair's
// random factor is 1.11 (see kSeedForFactor111): 7,908,750.
const AskingCase kAskingCases[] = {
    {"premium_and_factor", [](FakeTransferWorld&) {}, 7900000},
    // x 1.15 x 1.11 = 7,276,050.
    {"premium_class_1", [](FakeTransferWorld& w) { A(w).premiumClass = 1; }, 7300000},
    {"premium_class_2_factor_only", [](FakeTransferWorld& w) { A(w).premiumClass = 2; }, 6300000},
    {"listed_no_premium", [](FakeTransferWorld& w) { A(w).transferStatus = 16; }, 5700000},
    {"listed_64_no_premium", [](FakeTransferWorld& w) { A(w).transferStatus = 64; }, 5700000},
    // 7,908,750 x 0.5 = 3,954,375.
    {"five_months_left", [](FakeTransferWorld& w) { A(w).monthsLeft = 5; }, 4000000},
    {"contract_ends_within_a_month", [](FakeTransferWorld& w) { A(w).monthsLeft = 0; }, 0},
    {"free_agent", [](FakeTransferWorld& w) { A(w).freeAgent = true; }, 0},
    {"no_club", [](FakeTransferWorld& w) { A(w).club = ObjectRef(); }, 0},
    // Option B at a selling club, rated 80: x 0.3 = 2,372,625.
    {"option_b_selling_club",
     [](FakeTransferWorld& w) {
         A(w).optionB = true;
         // Option B lowers the price only together with this class; the next case has the option
         // alone and stays at 7,900,000.
         w.C(kSellerClub).salesClass = 2;
     },
     2400000},
    {"option_b_other_club", [](FakeTransferWorld& w) { A(w).optionB = true; }, 7900000},
};

TEST(PlayerAskingPrice, TableOfPlayers) {
    for (const AskingCase& c : kAskingCases) {
        FakeTransferWorld world;
        AddStandardPlayer(world);
        c.change(world);
        FakeTransferWorldInstalled installed(world);
        EXPECT_EQ(PlayerAskingPrice(kPlayerA, kBuyerClub, false), c.price) << c.name;
    }
}

TEST(PlayerAskingPrice, SameBuyerSameFactorAndSetPriceUnchanged) {
    FakeTransferWorld world;
    AddStandardPlayer(world);
    FakeTransferWorldInstalled installed(world);
    // The factor belongs to the pair of player and buyer and is not drawn anew, so asking twice
    // gives the same price.
    EXPECT_EQ(PlayerAskingPrice(kPlayerA, kBuyerClub, false), PlayerAskingPrice(kPlayerA, kBuyerClub, false));
    A(world).setPrice = 3333333;
    // A set price is asked as it stands, with no premium, factor or rounding.
    EXPECT_EQ(PlayerAskingPrice(kPlayerA, kBuyerClub, true), 3333333u);
    // An asking price is never raised to the value's floor of 1000.
    A(world).setPrice = 10;
    EXPECT_EQ(PlayerAskingPrice(kPlayerA, kBuyerClub, true), 10u);
}

TEST(PlayerBidPrice, ValuePlusTenthsOfTheGap) {
    FakeTransferWorld world;
    AddStandardPlayer(world);
    FakeTransferWorldInstalled installed(world);
    // State 6 gives 100842, and 100842 % 11 = 5: value 5,700,000 plus five
    // tenths of the gap to 7,900,000.
    SetGlobalRandomState(6);
    // The gap is 2,200,000, so five tenths add 1,100,000. The remainder by 11 runs from 0 to 10,
    // which keeps the bid between the value and the asking price, both included.
    EXPECT_EQ(PlayerBidPrice(kPlayerA, kBuyerClub), 6800000u);
    // State 1 gives 16807 % 11 = 10: the whole asking price.
    SetGlobalRandomState(1);
    EXPECT_EQ(PlayerBidPrice(kPlayerA, kBuyerClub), 7900000u);
    // An asking price below the value is the bid, with no draw.
    A(world).monthsLeft = 5;
    SetGlobalRandomState(1);
    EXPECT_EQ(PlayerBidPrice(kPlayerA, kBuyerClub), 4000000u);
    // A draw would have left 16807 here.
    EXPECT_EQ(GlobalRandomState(), 1u);
}

}  // namespace
}  // namespace varnok::test
