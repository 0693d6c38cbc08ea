/*
 * Checks a transfer bid record from its raw fields through to the player contract made from it:
 * reset values, the 80-byte saved form, the payment-term steps, the fee split, affordability and
 * the chance draw. Random results are made repeatable by setting the generator state just before
 * the call that draws from it. Where clubs, players, budgets or the contract list matter, a test
 * fills a fake world and installs it before calling the code. The expected numbers are worked by
 * hand, so a change in rounding, step order or byte offset shows up here.
 */
#include "economy/transfer_record.h"

#include <gtest/gtest.h>

#include "base/byte_io.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "economy/contract_list.h"
#include "economy/player_contract.h"
#include "fake_transfer_world.h"

namespace varnok::test {
namespace {

TEST(TransferRecord, HeadResetStoresADrawOfFourAsZero) {
    FakeTransferWorld world;
    // Declared after the world and so destroyed before it, while the world it was given still
    // exists. Keep this order in new tests.
    FakeTransferWorldInstalled installed(world);
    TransferRecord record = TransferRecord::Empty();
    // Starting with all bits set proves that the reset clears the old flags and does not merely
    // add the draw to them.
    record.SetHeadFlags(0xFF);
    // State 127773 steps to 2147480811, whose unit value is 1: the range
    // draw MinStdRandomInRange(1, 4) gives 4.
    SetGlobalRandomState(127773);
    // The draw is stored from bit 4 upwards in a field too narrow for 4: a draw of 1 gives 0x10,
    // while 4 would need 0x40, which is dropped and leaves 0.
    record.ResetHead();
    EXPECT_EQ(record.GetHeadFlags(), 0);
    // State 1 steps to 16807: the draw gives 1.
    SetGlobalRandomState(1);
    record.ResetHead();
    EXPECT_EQ(record.GetHeadFlags(), 0x10);
    // The body's turns left come from the same kind of draw.
    SetGlobalRandomState(127773);
    record.ClearBody();
    // Unlike the head bits, the turns left have room for the full range, so the same draw of 4 is
    // kept as 4.
    EXPECT_EQ(record.GetTurnsLeft(), 4);
    EXPECT_EQ(record.GetState(), 1u);
    EXPECT_EQ(record.GetUpfrontPercent(), 100);
    EXPECT_EQ(record.GetOwnRef(), ObjectRef(0, 37));
}

TEST(TransferRecord, SaveRecordLayout) {
    FakeTransferWorld world;
    FakeTransferWorldInstalled installed(world);
    TransferRecord record = TransferRecord::Empty();
    record.SetSeller(ObjectRef(0x0203, 15));
    record.SetBuyer(ObjectRef(5, 15));
    record.SetContractYears(3);
    record.SetHeadFlags(0xA5);
    record.SetOwnRef(ObjectRef(0x1234, 37));
    record.SetFee(2000000);
    record.SetPaymentTerms(60, 4);
    record.SetAppearanceTarget(20);
    record.SetAppearancePercent(10);
    record.SetSellOnPercent(15);
    record.SetTurnsLeft(2);
    record.SetRecordFlags(0xC1);
    // Two calls are needed: the second moves state 1 into the previous state, which byte 60 then
    // shows beside the 9 in byte 56.
    record.SetState(1);
    record.SetState(9);
    ByteWriter out;
    record.SaveToSaveRecord(out);
    const std::vector<std::uint8_t>& b = out.data();
    ASSERT_EQ(b.size(), 80u);
    // Numbers are saved low byte first, so index 0x0203 becomes 03 02, with the reference's type,
    // 15, in the byte after it.
    EXPECT_EQ(b[8], 0x03);
    EXPECT_EQ(b[9], 0x02);
    EXPECT_EQ(b[10], 15);
    EXPECT_EQ(b[28], 3);
    EXPECT_EQ(b[36], 0xA5);
    EXPECT_EQ(b[40], 0x34);
    EXPECT_EQ(b[41], 0x12);
    EXPECT_EQ(b[42], 37);
    // 2,000,000 = 0x1E8480.
    EXPECT_EQ(b[44], 0x80);
    EXPECT_EQ(b[45], 0x84);
    EXPECT_EQ(b[46], 0x1E);
    EXPECT_EQ(b[56], 9);  // state
    EXPECT_EQ(b[60], 1);  // previous state
    EXPECT_EQ(b[64], 20);
    EXPECT_EQ(b[65], 10);
    EXPECT_EQ(b[68], 15);
    EXPECT_EQ(b[69], 60);
    EXPECT_EQ(b[70], 4);
    EXPECT_EQ(b[71], 2);
    EXPECT_EQ(b[72], 0x41);  // bit 7 is not saved
    // Tag 987 = 0x3DB.
    EXPECT_EQ(b[76], 0xDB);
    EXPECT_EQ(b[77], 0x03);
    EXPECT_EQ(b[78], 0);
    EXPECT_EQ(b[79], 0);
    // Bytes that carry no value here must be written as zero, so that equal records give equal
    // bytes.
    for (std::size_t zero : {3u, 7u, 11u, 37u, 38u, 39u, 43u, 73u, 74u, 75u}) EXPECT_EQ(b[zero], 0) << zero;

    // Loading keeps record flag bit 7 of the record loaded into.
    TransferRecord back = TransferRecord::Empty();
    // Bit 7 belongs to the record in memory: the saved 0x41 joins the 0x80 already here to give
    // 0xC1. A load that simply overwrote the flags would give 0x41.
    back.SetRecordFlags(0x80);
    ByteReader in(b.data(), b.size());
    ASSERT_TRUE(back.LoadFromSaveRecord(in));
    EXPECT_EQ(back.GetRecordFlags(), 0xC1);
    // Saving the loaded record again compares all 80 bytes, which also covers fields whose offsets
    // are not checked one by one above.
    ByteWriter again;
    back.SaveToSaveRecord(again);
    EXPECT_EQ(again.data(), b);
}

TEST(TransferRecord, MalformedSaveRecordsAreRefused) {
    TransferRecord record = TransferRecord::Empty();
    record.SetOwnRef(ObjectRef(3, 37));
    ByteWriter out;
    record.SaveToSaveRecord(out);
    // One byte at a time is changed, and a value of 0 means that the byte stays as it was. The
    // size is how much of the buffer the reader may see.
    struct Case {
        const char* name;
        std::size_t at;
        std::uint8_t value;
        std::size_t size;
    };
    // 0xDA turns tag 987 into 986, type 36 is one below the 37 that an own reference must have,
    // and 79 bytes is one short of a full record.
    for (const Case& c : {Case{"wrong_tag", 76, 0xDA, 80}, Case{"own_ref_not_a_transfer", 42, 36, 80},
                          Case{"truncated_record", 0, 0, 79}}) {
        std::vector<std::uint8_t> bytes = out.data();
        bytes[c.at] = c.value ? c.value : bytes[c.at];
        TransferRecord target = TransferRecord::Empty();
        // The fee serves as a marker: 12,345 is stored as 12,000, and a refused load must leave it
        // there.
        target.SetFee(12345);
        ByteReader in(bytes.data(), c.size);
        EXPECT_FALSE(target.LoadFromSaveRecord(in)) << c.name;
        EXPECT_EQ(target.GetFee(), 12000u) << c.name;
    }
}

// The payment-term steps, each from the state the previous one left.
TEST(TransferRecord, StepOperationsKeepHalfUpFront) {
    FakeTransferWorld world;
    AddStandardPlayer(world);
    FakeTransferWorldInstalled installed(world);
    TransferRecord r = TransferRecord::Empty();
    // The goal steps depend on the player's group, so a player must be set before they can
    // succeed.
    r.SetPlayer(kPlayerA);
    // With 100 % up front nothing is left to spread, so the 6 months asked for become 0.
    r.SetPaymentTerms(100, 6);
    EXPECT_EQ(r.GetInstalmentMonths(), 0);

    struct Step {
        const char* name;
        std::int32_t (TransferRecord::*op)();
        std::int32_t answer;
        int upfront, months, appTarget, appPercent, goalTarget, goalPercent;
    };
    // Up front, appearance and goal percents plus the part paid in instalments make 100, and the
    // months are 0 exactly when that part is 0. After the fifth row 50 + 20 + 20 leaves 10 for one
    // month. Raising a clause takes 10 from the upfront part, which may not fall below 50. Raising
    // the upfront part uses up the instalments first and then the goal percent. Lowering a target
    // to 0 hands its whole percent back, as in the step from 80 to 100.
    const Step steps[] = {
        {"lower_upfront", &TransferRecord::LowerUpfront, 1, 90, 1, 0, 0, 0, 0},
        {"raise_app_target", &TransferRecord::RaiseAppearanceTarget, 1, 80, 1, 10, 10, 0, 0},
        {"raise_app_percent", &TransferRecord::RaiseAppearancePercent, 1, 70, 1, 10, 20, 0, 0},
        {"raise_goal_target", &TransferRecord::RaiseGoalTarget, 1, 60, 1, 10, 20, 10, 10},
        {"raise_goal_percent", &TransferRecord::RaiseGoalPercent, 1, 50, 1, 10, 20, 10, 20},
        {"app_percent_at_50_upfront", &TransferRecord::RaiseAppearancePercent, 0, 50, 1, 10, 20, 10, 20},
        {"add_month", &TransferRecord::AddInstalmentMonth, 1, 50, 2, 10, 20, 10, 20},
        {"raise_upfront_uses_instalments", &TransferRecord::RaiseUpfront, 1, 60, 0, 10, 20, 10, 20},
        {"raise_upfront_gives_back_goal", &TransferRecord::RaiseUpfront, 1, 70, 0, 10, 20, 10, 10},
        {"lower_goal_target_to_zero", &TransferRecord::LowerGoalTarget, 1, 80, 0, 10, 20, 0, 0},
        {"lower_app_target_at_10", &TransferRecord::LowerAppearanceTarget, 1, 100, 0, 0, 0, 0, 0},
        {"add_month_takes_from_upfront", &TransferRecord::AddInstalmentMonth, 1, 90, 1, 0, 0, 0, 0},
        {"remove_last_month", &TransferRecord::RemoveInstalmentMonth, 1, 100, 0, 0, 0, 0, 0},
        {"raise_upfront_at_100", &TransferRecord::RaiseUpfront, 0, 100, 0, 0, 0, 0, 0},
    };
    for (const Step& s : steps) {
        // The answer is 1 when the step changed the terms and 0 when it was refused, in which case
        // the row repeats the values before it.
        EXPECT_EQ((r.*s.op)(), s.answer) << s.name;
        EXPECT_EQ(r.GetUpfrontPercent(), s.upfront) << s.name;
        EXPECT_EQ(r.GetInstalmentMonths(), s.months) << s.name;
        EXPECT_EQ(r.GetAppearanceTarget(), s.appTarget) << s.name;
        EXPECT_EQ(r.GetAppearancePercent(), s.appPercent) << s.name;
        EXPECT_EQ(r.GetGoalTarget(), s.goalTarget) << s.name;
        EXPECT_EQ(r.GetGoalPercent(), s.goalPercent) << s.name;
    }
    // Only the first month takes 10 from the upfront part; later ones spread the same 10 % more
    // thinly. The thirteenth call meets the limit of 12.
    for (int i = 0; i < 13; ++i) r.AddInstalmentMonth();
    EXPECT_EQ(r.GetInstalmentMonths(), 12);
    EXPECT_EQ(r.GetUpfrontPercent(), 90);
    r.SetPaymentTerms(50, 12);
    EXPECT_EQ(r.AddInstalmentMonth(), 0);
    EXPECT_EQ(r.GetInstalmentMonths(), 12);
    for (int i = 0; i < 8; ++i) r.RaiseSellOnPercent();
    EXPECT_EQ(r.GetSellOnPercent(), 30);
}

TEST(TransferRecord, GoalkeeperAndDefenderHaveNoGoalClause) {
    FakeTransferWorld world;
    AddStandardPlayer(world);
    FakeTransferWorldInstalled installed(world);
    for (std::int32_t group : {1, 4}) {
        A(world).group = group;
        TransferRecord r = TransferRecord::Empty();
        r.SetPlayer(kPlayerA);
        // At 100 % up front there is plenty to take a clause from, so a refusal here can only come
        // from the player's group.
        r.SetPaymentTerms(100, 0);
        EXPECT_EQ(r.RaiseGoalTarget(), 0);
        EXPECT_EQ(r.RaiseGoalPercent(), 0);
        EXPECT_EQ(r.GetGoalTarget(), 0);
        EXPECT_EQ(r.GetUpfrontPercent(), 100);
    }
}

TEST(TransferRecord, FeeAndWageSteps) {
    TransferRecord r = TransferRecord::Empty();
    r.SetFee(1234567);
    // Setting a fee rounds it down to a coarse step, here 100,000, and raising it adds one such
    // step.
    EXPECT_EQ(r.GetFee(), 1200000u);
    r.RaiseFee();
    EXPECT_EQ(r.GetFee(), 1300000u);
    r.SetFee(0);
    EXPECT_EQ(r.GetFee(), 0u);
    r.SetWage(5600);
    // The wage goes to the nearest thousand, so 5,600 rises to 6,000 where the fee's rounding
    // would have cut it.
    EXPECT_EQ(r.GetWage(), 6000u);
    r.RaiseWage();
    EXPECT_EQ(r.GetWage(), 7000u);
}

TEST(TransferRecord, PaymentBreakdownOfLargeFees) {
    TransferRecord r = TransferRecord::Empty();
    // In the breakdown the upfront percent applies to what remains after the clauses, not to the
    // whole fee: 48, 32, 10 and 10 million add up to 100 million.
    r.SetPaymentTerms(60, 4);
    r.SetAppearancePercent(10);
    r.SetGoalPercent(10);
    r.SetFee(100000000);
    TransferRecord::PaymentBreakdown p = r.GetPaymentBreakdown();
    // Clause-free part 80,000,000: 48,000,000 up front and four of 8,000,000.
    EXPECT_EQ(p.upfront, 48000000u);
    EXPECT_EQ(p.monthly, 8000000u);
    EXPECT_EQ(p.appearance, 10000000u);
    EXPECT_EQ(p.goal, 10000000u);
    // 50 % of 1,000,000,000 is 500,000,000 (a 32-bit product would wrap).
    r.SetPaymentTerms(50, 0);
    r.SetAppearancePercent(50);
    r.SetGoalPercent(0);
    r.SetFee(1000000000);
    p = r.GetPaymentBreakdown();
    EXPECT_EQ(p.appearance, 500000000u);
    // 50 x 500,000,000 in single precision is 24,999,999,488.
    EXPECT_EQ(p.upfront, 249999994u);
    // With no instalment months the monthly sum is 0 and no division takes place.
    EXPECT_EQ(p.monthly, 0u);
}

TEST(TransferRecord, BuyerCanAffordFromItsBudget) {
    FakeTransferWorld world;
    AddStandardPlayer(world);
    world.C(kBuyerClub).transferBudget = 2000000;
    FakeTransferWorldInstalled installed(world);
    TransferRecord r = TransferRecord::Empty();
    r.SetBuyer(kBuyerClub);
    r.SetFee(1900000);
    // Fee and signing fee count together, and spending the budget exactly is allowed: 1,900,000 +
    // 100,000 passes, and one more fails.
    r.SetSigningFee(100000);
    EXPECT_TRUE(r.BuyerCanAfford());
    r.SetSigningFee(100001);
    EXPECT_FALSE(r.BuyerCanAfford());
    // A human club spends the current user's budget, and none without a user.
    world.AddClub(kUserClub, 1, 50).humanManaged = true;
    r.SetBuyer(kUserClub);
    EXPECT_FALSE(r.BuyerCanAfford());
    world.userClub = kUserClub;
    world.userBudget = 5000000;
    EXPECT_TRUE(r.BuyerCanAfford());
}

TEST(TransferRecord, ContractMadeFromAnAgreedBid) {
    FakeTransferWorld world;
    AddStandardPlayer(world);
    ContractList contracts;
    world.contracts = &contracts;
    world.now = 1000;
    FakeTransferWorldInstalled installed(world);
    TransferRecord r = TransferRecord::Empty();
    r.SetPlayer(kPlayerA);
    r.SetBuyer(kBuyerClub);
    r.SetFee(1000000);
    r.SetPaymentTerms(60, 4);
    r.SetAppearanceTarget(20);
    r.SetAppearancePercent(10);
    r.SetSellOnPercent(15);
    r.SetWage(5000);
    r.SetGoalBonus(700);
    r.SetContractYears(3);
    r.SetOptionA(true);
    r.SetOptionB(true);
    // State 1 steps to 16807: 16807 % 30 + 1 = 8 June.
    SetGlobalRandomState(1);
    // The day of the end date is drawn from the global generator during this call, so the state
    // must be set immediately before it.
    PlayerContract* c = MakePlayerContract(r);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(contracts.Count(), 1);
    EXPECT_EQ(c->holder, kPlayerA);
    EXPECT_EQ(c->club, kBuyerClub);
    EXPECT_EQ(c->end, PackedDate::Make(2010, 6, 8).ToMinutes());
    // 30 % in four instalments: 30 x 10,000 / 4.
    EXPECT_EQ(c->GetInstalment(), 75000);
    EXPECT_EQ(c->GetInstalmentsLeft(), 4);
    EXPECT_EQ(c->GetSellOnPercent(), 15);
    // The sell-on percent also marks the clause due at his next move.
    EXPECT_EQ(c->GetFlags(), PlayerContract::kGoalBonusSet | PlayerContract::kInstalmentsRunning |
                                 PlayerContract::kFeeSet | PlayerContract::kClause1Set |
                                 PlayerContract::kSellOnDue);
    // Only these two bits of the word are compared, since it holds other data as well. Option B is
    // not looked for here but in the signing passed to the world.
    EXPECT_EQ(c->GetCounterWord() & 0xC00u, 0x400u);  // option A, not C
    ASSERT_EQ(world.signings.size(), 1u);
    EXPECT_EQ(world.signings[0].end, c->end);
    EXPECT_TRUE(world.signings[0].optionB);
    EXPECT_EQ(world.signings[0].wage, 5000);
    EXPECT_EQ(world.signings[0].state, 1);
    // A second contract between the same club and player is refused.
    EXPECT_EQ(MakePlayerContract(r), nullptr);
    EXPECT_EQ(world.signings.size(), 1u);
}

TEST(TransferRandom, ChanceFromTheListGenerator) {
    FakeTransferWorld world;
    TransferList list;
    world.list = &list;
    FakeTransferWorldInstalled installed(world);
    // Seeded with 7: 117649 >> 12 = 28, (28 + 1) / 524288 x 100 = 0.0055.
    SeedTransferRandom(kPlayerA);
    EXPECT_TRUE(TransferRandomChance(1));
    EXPECT_EQ(list.Random().State(), 117649u);
    // Index 0 is seeded as 1, because a multiplicative generator started at 0 would stay there for
    // good.
    SeedTransferRandom(ObjectRef(0, 3));
    EXPECT_EQ(list.Random().State(), 1u);
    // The added 1 keeps the roll above zero, so a chance of 0 fails even on the lowest draw. Here
    // 16807 >> 12 = 4 gives 5 / 524288 x 100, about 0.001.
    EXPECT_FALSE(TransferRandomChance(0));
}

}  // namespace
}  // namespace varnok::test
