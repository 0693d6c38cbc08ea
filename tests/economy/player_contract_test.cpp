/*
 * Drives a player's contract through Update with hand-made clock steps and checks the payments
 * that the fake world records. Update acts only on a new day; months bring instalments and weeks
 * bring wages, while clauses are paid once their counts pass a threshold. Its result tells the
 * caller whether to keep the contract, act on it or remove it. The remaining tests cover the
 * factory, the saved record and the renewal of terms through ApplyTerms.
 */
#include "economy/player_contract.h"

#include <gtest/gtest.h>

#include "base/byte_io.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "economy/contract_chunks.h"
#include "economy/transfer_record.h"
#include "fake_transfer_world.h"
#include "world/game_clock.h"

namespace varnok::test {
namespace {

// Builds a clock that carries nothing but step flags, so a test chooses which periods begin
// without advancing a real date.
GameClock Step(std::uint32_t flags) {
    GameClock clock;
    clock.SetFlags(flags);
    return clock;
}

const GameClock kNewDay = Step(GameClock::kNewDay);
// The week and month steps include the day flag as well, because Update ignores a clock without
// it.
const GameClock kNewWeek = Step(GameClock::kNewDay | GameClock::kNewWeek);
const GameClock kNewMonth = Step(GameClock::kNewDay | GameClock::kNewMonth);

class PlayerContractTest : public ::testing::Test {
protected:
    PlayerContractTest() : installed_(world) {
        AddStandardPlayer(world);
        A(world).contractState = 1;
        world.AddClub(kUserClub, 1, 50).humanManaged = true;
        world.userClub = kUserClub;
        contract.holder = kPlayerA;
        // The contract names the user's club, while the player's own club in the world stays
        // kSellerClub. The wage check below depends on that difference.
        contract.club = kUserClub;
    }

    FakeTransferWorld world;
    FakeTransferWorldInstalled installed_;
    PlayerContract contract;
};

TEST_F(PlayerContractTest, KindIsRegisteredWithItsChunkSize) {
    std::unique_ptr<Contract> made = MakeContract(kPlayerContractKind);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<PlayerContract*>(made.get()), nullptr);
    // The index 5 is the number that SaveRecordRoundTrip finds in the record's kind word.
    EXPECT_EQ(made->GetRecordSize(), kContractChunks[5].recordSize);
    EXPECT_STREQ(kContractChunks[5].name, "CONTRANS");
}

TEST_F(PlayerContractTest, InstalmentsDivideTheFeeFirst) {
    contract.SetFee(1000050);
    contract.SetInstalments(50, 4);
    // 50 x (1,000,050 / 100 = 10,000) / 4.
    EXPECT_EQ(contract.GetInstalment(), 125000);
    EXPECT_NE(contract.GetFlags() & PlayerContract::kInstalmentsRunning, 0);
    // Zero months must not reach the division: the instalment becomes 0 and the running flag is
    // cleared.
    contract.SetInstalments(50, 0);
    EXPECT_EQ(contract.GetInstalment(), 0);
    EXPECT_EQ(contract.GetFlags() & PlayerContract::kInstalmentsRunning, 0);
}

TEST_F(PlayerContractTest, ComputerClubPaysTheUserItsInstalmentsThenEnds) {
    // With a computer club as the contract's club, the user's club is the one that receives the
    // money. Each month brings 100 x (300,000 / 100) / 3 = 100,000.
    contract.club = kBuyerClub;
    A(world).contractState = 2;
    contract.SetFee(300000);
    contract.SetInstalments(100, 3);
    for (int month = 0; month < 3; ++month) EXPECT_EQ(contract.Update(kNewMonth), Contract::kRunning);
    ASSERT_EQ(world.payments.size(), 3u);
    for (const Payment& p : world.payments) {
        EXPECT_EQ(p.payee, kUserClub);
        EXPECT_EQ(p.payer, kBuyerClub);
        EXPECT_EQ(p.amount, 100000);
        EXPECT_EQ(p.category, PlayerContract::kFeeReceivedCategory);
    }
    // The fourth month pays nothing and still reports kRunning, with the instalment flag now
    // clear. Removal is reported only by the following update, so a caller must not expect it
    // together with the last payment.
    EXPECT_EQ(contract.Update(kNewMonth), Contract::kRunning);
    EXPECT_EQ(contract.GetFlags() & PlayerContract::kInstalmentsRunning, 0);
    EXPECT_EQ(world.payments.size(), 3u);
    EXPECT_EQ(contract.Update(kNewDay), Contract::kRemove);
}

TEST_F(PlayerContractTest, ClausePaysOnceAfterPassingItsThreshold) {
    contract.SetFee(1000000);
    contract.SetClause1(10, 20);
    // Twenty appearances only equal the threshold; the clause pays when the count exceeds it, on
    // the 21st. The share is 10 % of 1,000,000.
    for (int i = 0; i < 20; ++i) contract.AddAppearance();
    contract.Update(kNewDay);
    EXPECT_TRUE(world.payments.empty());
    contract.AddAppearance();
    contract.Update(kNewDay);
    // The 22nd comes after the payment has cleared the clause, so it is neither counted nor paid.
    contract.AddAppearance();
    contract.Update(kNewDay);
    ASSERT_EQ(world.payments.size(), 1u);
    EXPECT_EQ(world.payments[0].amount, 100000);
    // The user's own club pays the share away.
    EXPECT_EQ(world.payments[0].payee, ObjectRef());
    EXPECT_EQ(world.payments[0].payer, kUserClub);
    EXPECT_EQ(world.payments[0].category, PlayerContract::kFeePaidCategory);
    EXPECT_EQ(contract.GetFlags() & PlayerContract::kClause1Set, 0);
    // Appearances count only while the clause is set.
    EXPECT_EQ(contract.GetClause1Count(), 0);
}

TEST_F(PlayerContractTest, ClauseShareOfALargeFeeIn64Bits) {
    contract.SetFee(2000000000);
    // 50 x 2,000,000,000 is 100,000,000,000, too large for 32 bits, although the share itself
    // fits. A count of 11 is just past the threshold of 10.
    contract.SetClause2(50, 10);
    contract.AddClause2Count(11);
    contract.Update(kNewDay);
    ASSERT_EQ(world.payments.size(), 1u);
    EXPECT_EQ(world.payments[0].amount, 1000000000);
}

TEST_F(PlayerContractTest, BonusesSigningFeeAndWage) {
    contract.AddGoals(3);
    contract.Update(kNewDay);
    EXPECT_TRUE(world.payments.empty());
    // Goals scored without a bonus rate are kept, not dropped, so the rate set next pays for these
    // three.
    EXPECT_EQ(contract.GetGoalCount(), 3);

    contract.SetGoalBonus(2000);
    contract.SetCleanSheetBonus(500);
    contract.AddCleanSheet();
    contract.AddCleanSheet();
    contract.SetSigningFee(40000);
    contract.SetWage(6000);
    // The week that settles the one-off amounts reports kActionDue; the next one, with just the
    // wage to pay, reports kRunning.
    EXPECT_EQ(contract.Update(kNewWeek), Contract::kActionDue);
    ASSERT_EQ(world.payments.size(), 4u);
    // Listed as payee, payer, amount and category, in the order paid: 3 goals x 2,000, 2 clean
    // sheets x 500, the signing-on fee, then the wage. The wage is charged to the player's club in
    // the world, not to the contract's club.
    const Payment expected[] = {{kPlayerA, kUserClub, 6000, 1},
                                {kPlayerA, kUserClub, 1000, 2},
                                {kPlayerA, kUserClub, 40000, 3},
                                {kPlayerA, kSellerClub, 6000, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(world.payments[i].payee, expected[i].payee) << i;
        EXPECT_EQ(world.payments[i].payer, expected[i].payer) << i;
        EXPECT_EQ(world.payments[i].amount, expected[i].amount) << i;
        EXPECT_EQ(world.payments[i].category, expected[i].category) << i;
    }
    // The counts must return to 0, or the next week would pay the same bonuses again.
    EXPECT_EQ(contract.GetGoalCount(), 0);
    EXPECT_EQ(contract.GetCleanSheetCount(), 0);
    // Only the wage again on the next week; nothing on a plain day.
    EXPECT_EQ(contract.Update(kNewDay), Contract::kRunning);
    EXPECT_EQ(contract.Update(kNewWeek), Contract::kRunning);
    EXPECT_EQ(world.payments.size(), 5u);
    // Not a new day: nothing at all.
    contract.AddGoals(1);
    EXPECT_EQ(contract.Update(GameClock()), Contract::kRunning);
    EXPECT_EQ(world.payments.size(), 5u);
}

TEST_F(PlayerContractTest, EndedContractIsRemoved) {
    contract.SetWage(6000);
    contract.SetEnded(true);
    // A new week would normally pay the wage, so the ended flag has to be tested before any
    // payment.
    EXPECT_EQ(contract.Update(kNewWeek), Contract::kRemove);
    EXPECT_TRUE(world.payments.empty());
}

TEST_F(PlayerContractTest, SaveRecordRoundTrip) {
    contract.start = 11;
    contract.end = 22;
    contract.SetFee(1500000);
    contract.SetInstalments(40, 6);
    contract.SetClause1(20, 30);
    contract.SetClause2(10, 20);
    contract.SetSellOnPercent(25);
    contract.SetOptionFlags(false, true);
    contract.SetWage(7000);
    contract.AddGoals(5);
    ByteWriter out;
    contract.SaveRecord(out);
    ASSERT_EQ(out.size(), 80u);
    // The low byte of the kind comes first, which is why changing this one byte below is enough to
    // make another kind.
    EXPECT_EQ(out.data()[0], 5);  // kind word
    EXPECT_EQ(out.data()[40], contract.GetFlags());
    EXPECT_EQ(out.data()[41], 1);  // wage flag
    EXPECT_EQ(out.data()[42], 0);
    PlayerContract back;
    ByteReader in(out.data().data(), out.size());
    ASSERT_TRUE(back.LoadRecord(in));
    EXPECT_EQ(back.Checksum(), contract.Checksum());
    // 40 x (1,500,000 / 100) / 6.
    EXPECT_EQ(back.GetInstalment(), 100000);
    EXPECT_EQ(back.GetGoalCount(), 5);
    EXPECT_EQ(back.GetSellOnPercent(), 25);
    // A record of another kind is refused.
    std::vector<std::uint8_t> other = out.data();
    other[0] = 6;
    ByteReader wrong(other.data(), other.size());
    EXPECT_FALSE(PlayerContract().LoadRecord(wrong));
}

TEST_F(PlayerContractTest, RenewalTermsEndInJune) {
    TransferRecord terms = TransferRecord::Empty();
    terms.SetWage(9000);
    terms.SetGoalBonus(300);
    terms.SetContractYears(3);
    terms.SetOptionB(true);
    terms.SetOptionA(true);
    contract.AddGoals(2);
    world.now = 5555;
    // State 2 steps to 33614: 33614 % 30 + 1 = 15 June.
    SetGlobalRandomState(2);
    EXPECT_EQ(contract.ApplyTerms(terms), 5555u);
    EXPECT_EQ(contract.end, PackedDate::Make(2010, 6, 15).ToMinutes());
    // Goals counted under the old terms are not carried into the new ones.
    EXPECT_EQ(contract.GetGoalCount(), 0);
    EXPECT_EQ(contract.GetWage(), 9000);
    ASSERT_EQ(world.signings.size(), 1u);
    EXPECT_EQ(world.signings[0].wage, 9000);
    EXPECT_TRUE(world.signings[0].optionB);
    EXPECT_EQ(world.signings[0].state, -1);
}

}  // namespace
}  // namespace varnok::test
