/*
 * Checks how a player's personal terms are scored, how much satisfaction he demands, and how his
 * asking terms are built from the two. Years, wage, bonuses and signing-on fee are scored apart
 * first, then as the sum that ScorePersonalTerms returns and also stores in the record. The demand
 * comes from ComputeRequiredSatisfaction, and MakeAskingTerms settles on the lowest wage step
 * whose sum reaches it. Scoring reads the player and the clubs from the installed fake world, so a
 * test sets up the world first and scores afterwards.
 */
#include <gtest/gtest.h>

#include "economy/transfer_record.h"
#include "fake_transfer_world.h"

namespace varnok::test {
namespace {

class PersonalTermsTest : public ::testing::Test {
protected:
    PersonalTermsTest() : installed_(world) {
        AddStandardPlayer(world);
        // MakeAskingTerms draws from this list's generator; the last test reads its state back.
        world.list = &list;
        terms.SetPlayer(kPlayerA);
        terms.SetBuyer(kBuyerClub);
    }

    // Declared before installed_, whose constructor takes it: members are built in this order and
    // destroyed in reverse, so the world outlives its installation.
    FakeTransferWorld world;
    FakeTransferWorldInstalled installed_;
    TransferList list;
    TransferRecord terms = TransferRecord::Empty();
};

TEST_F(PersonalTermsTest, YearsByAgeIncludingAgesOutsideTheTable) {
    struct Case {
        std::int32_t age;
        std::uint16_t years;
        std::int32_t score;
    };
    // Ages beyond the table take its nearest end: 14 scores -15 for one year just as 16 does, and
    // 40 scores 9 just as 36 does.
    for (const Case& c :
         {Case{25, 3, 10}, Case{25, 1, -80}, Case{25, 9, -80}, Case{29, 6, 9}, Case{36, 1, 9}, Case{40, 1, 9},
          Case{16, 1, -15}, Case{14, 1, -15}, Case{14, 4, 5}, Case{17, 4, 0}, Case{25, 0, -80}}) {
        A(world).age = c.age;
        terms.SetContractYears(c.years);
        EXPECT_EQ(terms.ScoreYears(nullptr), c.score) << c.age << "/" << c.years;
    }
    // Against a demand: fewer years -100, the same 10, more 0.
    TransferRecord demand = TransferRecord::Empty();
    demand.SetContractYears(3);
    // The age of 0 in these cases is not read; the player keeps the 25 left by the last case
    // above.
    for (const Case& c : {Case{0, 2, -100}, Case{0, 3, 10}, Case{0, 4, 0}}) {
        terms.SetContractYears(c.years);
        EXPECT_EQ(terms.ScoreYears(&demand), c.score) << c.years;
    }
}

TEST_F(PersonalTermsTest, PreferredYearsIsTheFirstLengthScoringTen) {
    struct Case {
        std::int32_t age, years;
    };
    // Agrees with the scores above: at 25 three years score 10, while at 14 four years score only
    // 5, so three are preferred.
    for (const Case& c : {Case{14, 3}, Case{19, 4}, Case{20, 5}, Case{25, 3}, Case{29, 4}, Case{33, 2},
                          Case{36, 2}, Case{45, 2}}) {
        A(world).age = c.age;
        EXPECT_EQ(terms.PreferredYears(), c.years) << c.age;
    }
}

TEST_F(PersonalTermsTest, WageAndBonusScores) {
    // Wage level 1000: a wage of 1,250 is 100 eightieths of it.
    terms.SetWage(1250);
    EXPECT_EQ(terms.ScoreWage(nullptr), 100);
    // Against a demanded 1,000: 1,250 / 12.
    TransferRecord demand = TransferRecord::Empty();
    demand.SetWage(1000);
    // The demand's eightieth is cut to a whole number, 1,000 / 80 = 12, and 1,250 / 12 = 104.17 to
    // 104. Without a demand the divisor stays 12.5, which is why the same wage gave 100.
    EXPECT_EQ(terms.ScoreWage(&demand), 104);

    struct Case {
        std::int32_t group;
        std::uint32_t goalBonus, cleanSheetBonus;
        std::int32_t goal, cleanSheet;
    };
    // The caps depend on the position: a defender (1) stops at 10 for goals and 4 for clean
    // sheets, an attacker (3) at 40 for goals. A goalkeeper (4) gets nothing for goals and at most
    // 5 for clean sheets, and a midfielder's (2) clean-sheet bonus of 300 earns nothing.
    for (const Case& c :
         {Case{1, 260, 80, 5, 2}, Case{1, 5000, 5000, 10, 4}, Case{2, 300, 300, 15, 0},
          Case{3, 600, 0, 20, 0}, Case{3, 9000, 0, 40, 0}, Case{4, 9000, 90, 0, 3}, Case{4, 0, 9000, 0, 5}}) {
        A(world).group = c.group;
        terms.SetGoalBonus(c.goalBonus);
        terms.SetCleanSheetBonus(c.cleanSheetBonus);
        EXPECT_EQ(terms.ScoreGoalBonus(), c.goal) << c.group << "/" << c.goalBonus;
        EXPECT_EQ(terms.ScoreCleanSheetBonus(), c.cleanSheet) << c.group << "/" << c.cleanSheetBonus;
    }
}

TEST_F(PersonalTermsTest, SigningFeeScore) {
    // Base: 2 % of his value of 5,700,000 = 114,000.
    struct Case {
        std::uint32_t fee;
        std::int32_t score;
    };
    // Whole multiples of the base count, up to 10: 113,999 is one short of the first point,
    // 570,000 / 114,000 = 5, and 5,000,000 would give 43 without the cap.
    for (const Case& c : {Case{0, 0}, Case{113999, 0}, Case{570000, 5}, Case{5000000, 10}}) {
        terms.SetSigningFee(c.fee);
        EXPECT_EQ(terms.ScoreSigningFee(), c.score) << c.fee;
    }
    terms.SetSigningFee(0);
    // With this flag set, a fee of 0 scores as much as five times the base.
    terms.SetHeadFlags(TransferRecord::kHeadSigningFeeSatisfies);
    EXPECT_EQ(terms.ScoreSigningFee(), 5);
    // A cheap player's base is at least 250.
    A(world).setPrice = 1000;
    // Cleared so that the flag's 5 cannot hide the quotient: 2 % of 1,000 is 20, raised to 250,
    // and 750 / 250 = 3.
    terms.SetHeadFlags(0);
    terms.SetSigningFee(750);
    EXPECT_EQ(terms.ScoreSigningFee(), 3);
}

TEST_F(PersonalTermsTest, SatisfactionSumsTheScoresAndOptions) {
    terms.SetWage(1250);
    terms.SetContractYears(3);
    terms.SetSigningFee(570000);
    // Options A and C are worth 1 each, option B 5.
    terms.SetOptionA(true);
    terms.SetOptionB(true);
    terms.SetOptionC(true);
    // 100 + 10 + 0 + 0 + 5 + 1 + 1 + 5.
    EXPECT_EQ(terms.ScorePersonalTerms(nullptr), 122);
    EXPECT_EQ(terms.GetSatisfaction(), 122);
}

TEST_F(PersonalTermsTest, RequiredSatisfaction) {
    struct Case {
        const char* name;
        void (*change)(FakeTransferWorld&, TransferRecord&);
        bool compare;
        std::int32_t required;
    };
    // The start is 100, and the strength gap between his club and the buyer is added with its
    // sign: 70 - 60 gives 110, 50 - 60 gives 90. Comparing his own rating adds 200 more for the 20
    // points between 80 and 60.
    const Case cases[] = {
        // His club is 10 stronger than the buyer.
        {"club_gap", [](FakeTransferWorld&, TransferRecord&) {}, false, 110},
        // Rating 80 against the buyer's 60.
        {"compare_strength", [](FakeTransferWorld&, TransferRecord&) {}, true, 310},
        {"free_agent", [](FakeTransferWorld& w, TransferRecord&) { A(w).freeAgent = true; }, false, 150},
        {"premium_demand",
         [](FakeTransferWorld&, TransferRecord& t) { t.SetHeadFlags(TransferRecord::kHeadPremiumDemand); },
         false, 150},
        {"listed_capped", [](FakeTransferWorld& w, TransferRecord&) { A(w).transferStatus = 16; }, false,
         100},
        {"request_no_gap", [](FakeTransferWorld& w, TransferRecord&) { A(w).transferStatus = 32; }, false,
         100},
        {"weaker_club", [](FakeTransferWorld& w, TransferRecord&) { w.C(kSellerClub).teamStrength = 50; },
         false, 90},
        {"not_a_player", [](FakeTransferWorld&, TransferRecord& t) { t.SetPlayer(ObjectRef()); }, true, 100},
    };
    for (const Case& c : cases) {
        // Each case gets its own world and record, so that one change cannot leak into the next.
        // The change comes after the installation and must still be seen, so the installation has
        // to refer to w itself.
        FakeTransferWorld w;
        AddStandardPlayer(w);
        FakeTransferWorldInstalled own(w);
        TransferRecord t = TransferRecord::Empty();
        t.SetPlayer(kPlayerA);
        t.SetBuyer(kBuyerClub);
        c.change(w, t);
        EXPECT_EQ(t.ComputeRequiredSatisfaction(c.compare), c.required) << c.name;
        EXPECT_EQ(t.GetRequiredSatisfaction(), c.required) << c.name;
    }
}

TEST_F(PersonalTermsTest, AskingTermsAreTheLeastThatSatisfy) {
    A(world).age = 20;
    terms.MakeAskingTerms();
    EXPECT_EQ(terms.GetContractYears(), 5);
    // A midfielder asks the first goal bonus scoring above 0: the first step
    // up from 0 is 500, which already scores the cap of 20.
    EXPECT_EQ(terms.GetCleanSheetBonus(), 0u);
    EXPECT_EQ(terms.GetGoalBonus(), 500u);
    EXPECT_EQ(terms.ScoreGoalBonus(), 20);
    // Signing-on fee: the first wage step at which it scores 5 (570,000).
    EXPECT_EQ(terms.ScoreSigningFee(), 5);
    // Seeded with his index 7 the chance draw is 0.0055 %: option A is his.
    EXPECT_TRUE(terms.GetOptionA());
    EXPECT_FALSE(terms.GetOptionC());
    // The buyer (60) is weaker than his rating (80).
    EXPECT_TRUE(terms.GetOptionB());
    // This is the club gap alone, 100 + 10; with the rating compared as well it would be 310.
    EXPECT_EQ(terms.GetRequiredSatisfaction(), 110);
    // Years 10, goal bonus 20, signing-on fee 5, options A 1 and B 5: 41;
    // 750 / 12.5 = 60 falls short of 110, 1000 / 12.5 = 80 does not.
    const std::int32_t wage = static_cast<std::int32_t>(terms.GetWage());
    EXPECT_EQ(wage, 1000);
    EXPECT_EQ(terms.ScorePersonalTerms(nullptr), 121);
    // One wage step less would not do.
    TransferRecord less = terms;
    less.SetWage(static_cast<std::uint32_t>(wage - 250));
    // 41 from the other terms + 60 = 101, so 1,000 is the lowest wage step that satisfies him.
    EXPECT_LT(less.ScorePersonalTerms(nullptr), 110);
    // Exactly one draw was made: 7 x 16807 = 117649.
    EXPECT_EQ(list.Random().State(), 117649u);
}

}  // namespace
}  // namespace varnok::test
