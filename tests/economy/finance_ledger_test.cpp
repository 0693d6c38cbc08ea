/*
 * Checks how a user-run club's ledger books money, closes its periods and is stored as bytes. Most
 * tests install FakeFinanceWorld as the finance view, attach a ledger to the user's club and post
 * transactions. A party with a registered ledger has its side booked there, while a club without
 * one has its cash changed at once. Posted amounts collect in month and season buckets until a
 * month end or season end moves them on. The image and checksum tests need no world: they use a
 * ledger whose fields hold known, distinct numbers. The last test runs without the fake, on the
 * clubs of a real GameWorld.
 */
#include "economy/finance_ledger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "base/byte_io.h"
#include "base/random.h"
#include "economy/contract_list.h"
#include "economy/finance_ledger_image.h"
#include "economy/finance_world.h"
#include "people/club.h"
#include "tests/economy/test_contracts.h"
#include "world/club_table.h"
#include "world/game_world.h"

using namespace varnok;

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// References are an index and a type. Type 15 is a club and type 3 a player.
const ObjectRef kUserClub(1, 15);
const ObjectRef kOtherClub(2, 15);
const ObjectRef kPlayer(7, 3);
// The null reference stands for a missing party, so that only one side of a transaction is
// affected.
const ObjectRef kNoParty;

// Clubs with cash and figures, and the ledgers of the users who run some.
class FakeFinanceWorld : public FinanceWorld {
public:
    // Returning null is what makes a club computer-run here. The map is keyed by index alone, so
    // the IsClub check keeps player 1 from being taken for club 1.
    FinanceLedger* FindUserLedger(ObjectRef club) const override {
        auto found = ledgers.find(club.index);
        return club.IsClub() && found != ledgers.end() ? found->second : nullptr;
    }
    // When the club is unknown, the result is false and *cash keeps its old value.
    bool GetClubCash(ObjectRef club, std::int32_t* cash) const override {
        auto found = clubs.find(club.index);
        if (!club.IsClub() || found == clubs.end()) return false;
        *cash = found->second.cash;
        return true;
    }
    // An unknown club is ignored. Using the map's [] here would quietly create one.
    void SetClubCash(ObjectRef club, std::int32_t cash) override {
        auto found = clubs.find(club.index);
        if (club.IsClub() && found != clubs.end()) found->second.cash = cash;
    }
    bool GetClubFinanceFacts(ObjectRef club, ClubFinanceFacts* facts) const override {
        auto found = clubs.find(club.index);
        if (!club.IsClub() || found == clubs.end()) return false;
        *facts = found->second;
        return true;
    }
    // Only the call is recorded and no contract is made. A test that needs a sponsor contract must
    // add it itself.
    void GiveSponsorContract(ObjectRef club) override { sponsored.push_back(club); }
    // Bits pile up over all calls, so a test sees what was ever set or cleared, not the order of
    // the calls.
    void ChangeCurrentUserFlags(std::uint32_t set, std::uint32_t clear) override {
        flagsSet |= set;
        flagsCleared |= clear;
    }

    std::map<std::uint16_t, ClubFinanceFacts> clubs;
    // The pointers are not owned. The fixture's ledger is registered here by AttachUser.
    std::map<std::uint16_t, FinanceLedger*> ledgers;
    std::vector<ObjectRef> sponsored;
    std::uint32_t flagsSet = 0;
    std::uint32_t flagsCleared = 0;
};

// Holds a user club with full figures, a computer club with cash only, and one ledger that starts
// unattached. A test calls AttachUser before posting for the user's club; otherwise that club
// counts as computer-run.
class FinanceLedgerTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SetFinanceWorld(&clubs_);
        // The date matters: attaching in June uses the normal gate estimate, and attaching in July
        // the summer one.
        world_.Clock().StartNewGame(PackedDate::Make(2006, 6, 25));
        ClubFinanceFacts user;
        user.cash = 2000000;
        user.division = 1;
        user.stadiumCapacity = 30000;
        user.shopLevel = 2;
        user.medicalLevel = 1;
        user.squadPlayers = 25;
        user.squadWeeklyWages = 150000;
        // EndSeason compares against this league, so the season test has to pass the same
        // reference.
        user.league = ObjectRef(3, 21);
        clubs_.clubs[kUserClub.index] = user;
        ClubFinanceFacts other;
        other.cash = 5000000;
        clubs_.clubs[kOtherClub.index] = other;
    }
    // The fake dies with the fixture, so the previous view must be put back. The built-in view
    // test at the end relies on this too.
    void TearDown() override { SetFinanceWorld(previous_); }

    // The user's ledger attached to his club, with the estimates of
    // AttachFillsTheOpeningEstimates.
    void AttachUser() {
        // The opening estimates are partly random. Fixing the state gives each test the same
        // season totals to start from: income 571,800 and expenses 924,100.
        SetGlobalRandomState(12345);
        ASSERT_EQ(ledger_.AttachToClub(kUserClub), 0);
        // From here on FindUserLedger finds the ledger, so postings for the user's club are booked
        // and no longer change its cash directly.
        clubs_.ledgers[kUserClub.index] = &ledger_;
    }
    // Uses the map's [], so asking for a club that was never added creates it with default
    // figures.
    std::int32_t Cash(ObjectRef club) { return clubs_.clubs[club.index].cash; }

    GameWorld world_;
    FakeFinanceWorld clubs_;
    FinanceWorld* previous_ = nullptr;
    FinanceLedger ledger_;
};

TEST(FinanceLedgerBuckets, EveryCategoryFoldsIntoItsBucket) {
    // Bucket by bucket, the categories it collects.
    const std::vector<std::vector<std::int32_t>> byBucket{
        {28, 45, 46},
        {25, 26},
        {47},
        {},
        {29, 30, 31},
        {20, 22},
        {24, 33},
        {18, 19},
        {36},
        {4},
        {13, 14, 37, 40, 41, 44, 48, 49, 52, 54},
        {3},
        {17},
        {32, 34},
        {12},
        {11},
        {7, 8, 9, 10, 27, 56},
        {0},
        {1, 2},
        {15, 16, 35},
        {5},
        {38},
        {39, 42, 43, 50, 51, 53, 55},
    };
    // Categories that are not in the table keep kNoBucket, so the loop also proves that nothing
    // else is booked. Bucket 3 collects no category.
    std::vector<std::int32_t> expected(FinanceLedger::kCategories, FinanceLedger::kNoBucket);
    for (std::size_t bucket = 0; bucket < byBucket.size(); ++bucket) {
        for (std::int32_t category : byBucket[bucket])
            expected[static_cast<std::size_t>(category)] = static_cast<std::int32_t>(bucket);
    }
    for (std::int32_t category = 0; category < FinanceLedger::kCategories; ++category) {
        EXPECT_EQ(FinanceLedger::BucketOfCategory(category), expected[static_cast<std::size_t>(category)])
            << category;
    }
    // Categories 6, 21 and 23 are gaps among the numbers in the table. A negative or far too large
    // number must get the same answer instead of an index outside the mapping.
    for (std::int32_t category : {6, 21, 23, 57, -1, 1000}) {
        EXPECT_EQ(FinanceLedger::BucketOfCategory(category), FinanceLedger::kNoBucket) << category;
    }
}

TEST_F(FinanceLedgerTest, AFreshLedgerIsIdle) {
    EXPECT_EQ(ledger_.club, ObjectRef());
    for (std::int32_t level : ledger_.priceLevels) EXPECT_EQ(level, 3);
    // Four levels of 3 give 12, so the other fields in the sum add nothing.
    EXPECT_EQ(ledger_.Checksum(), 12u);  // the four price levels
}

TEST_F(FinanceLedgerTest, AttachFillsTheOpeningEstimates) {
    SetGlobalRandomState(12345);
    ASSERT_EQ(ledger_.AttachToClub(kUserClub), 0);
    EXPECT_EQ(ledger_.club, kUserClub);
    EXPECT_EQ(clubs_.sponsored, std::vector<ObjectRef>{kUserClub});
    EXPECT_EQ(ledger_.balance, 2000000);
    // The season balance is still the plain cash, although the season buckets already hold
    // estimates. They enter it once an amount is booked, as the month-end test works out.
    EXPECT_EQ(ledger_.seasonBalance, 2000000);
    EXPECT_EQ(ledger_.seasonStartCash, 2000000);
    EXPECT_EQ(ledger_.lastMonthBalance, 2000000);
    // The estimates table on the draws from state 12345 (r(10), r(301),
    // r(50), r(101) three times), for a top-division club with 30,000 seats,
    // a level-2 shop, a level-1 medical centre and 25 players earning
    // 150,000 a week between them.
    const std::map<std::size_t, std::int32_t> estimates{
        {5, 250000}, {4, 192000},  {6, 116000},  {10, 13800}, {17, 600000},
        {12, 12500}, {13, 150000}, {16, 141000}, {21, 8000},  {22, 12600},
    };
    // Estimates go to last month and this season alike, while the current month starts empty.
    // Buckets not in the table must be 0.
    for (std::size_t b = 0; b < FinanceLedger::kBuckets; ++b) {
        const auto found = estimates.find(b);
        const std::int32_t value = found == estimates.end() ? 0 : found->second;
        EXPECT_EQ(ledger_.buckets[FinanceLedger::kLastMonth][b], value) << b;
        EXPECT_EQ(ledger_.buckets[FinanceLedger::kThisSeason][b], value) << b;
        EXPECT_EQ(ledger_.buckets[FinanceLedger::kThisMonth][b], 0) << b;
    }
    // Buckets 4, 5, 6 and 10 are income: 192,000 + 250,000 + 116,000 + 13,800. The other six are
    // expenses, the largest being four weeks of wages, 600,000.
    EXPECT_EQ(ledger_.lastMonthIncome, 571800);
    EXPECT_EQ(ledger_.seasonIncome, 571800);
    EXPECT_EQ(ledger_.lastMonthExpenses, 924100);
    EXPECT_EQ(ledger_.seasonExpenses, 924100);
    // One draw more or less would shift each random result that follows in a game, so the number
    // of draws is part of the behaviour.
    EXPECT_EQ(GlobalRandomState(), 109854999u);  // exactly six draws
}

TEST_F(FinanceLedgerTest, InJulyTheGateEstimateIsTheSummerOne) {
    world_.Clock().StartNewGame(PackedDate::Make(2006, 7, 10));
    SetGlobalRandomState(12345);
    ASSERT_EQ(ledger_.AttachToClub(kUserClub), 0);
    // 30,000 x 10 / (r(11) + 5) with the first draw from state 12345
    EXPECT_EQ(ledger_.buckets[FinanceLedger::kLastMonth][5], 23076);
}

TEST_F(FinanceLedgerTest, AttachRefusesWhatIsNotAClub) {
    // A marker value: a refused attachment must leave the ledger as it was, not reset it first.
    ledger_.lastSponsorBonus = 77;
    // Four kinds of refusal: a player, the null reference, club index 0, and a club the finance
    // view does not know.
    for (ObjectRef ref : {kPlayer, ObjectRef(), ObjectRef(0, 15), ObjectRef(9, 15)}) {
        EXPECT_EQ(ledger_.AttachToClub(ref), 4);
        EXPECT_EQ(ledger_.club, ObjectRef());
        EXPECT_EQ(ledger_.lastSponsorBonus, 77);
    }
    EXPECT_TRUE(clubs_.sponsored.empty());
}

TEST_F(FinanceLedgerTest, TransactionsBetweenComputerClubs) {
    struct Case {
        std::int32_t category;
        std::int32_t amount;
        std::int32_t payeeCash, payerCash;
    };
    // Payee: the other club (5,000,000); payer: a third club (1,000,000).
    const Case cases[] = {
        {4, 300, 5000300, 1000000},  {5, 300, 5000000, 999700},  {6, 300, 5000000, 999700},
        {23, 300, 5000300, 1000000}, {0, 300, 5000000, 1000000}, {22, 300, 5000000, 1000000},
        {57, 300, 5000000, 1000000},
    };
    const ObjectRef third(3, 15);
    for (const Case& c : cases) {
        // Cash is set back for each case, so each row shows the effect of one posting alone.
        clubs_.clubs[kOtherClub.index].cash = 5000000;
        clubs_.clubs[third.index].cash = 1000000;
        // Between computer clubs a category moves one side at most: 4 and 23 credit the payee, 5
        // and 6 charge the payer, and the rest do nothing. A full transfer therefore needs both 4
        // and 5.
        PostClubTransaction(kOtherClub, third, c.amount, c.category);
        EXPECT_EQ(Cash(kOtherClub), c.payeeCash) << c.category;
        EXPECT_EQ(Cash(third), c.payerCash) << c.category;
    }
    // A wage between a computer club and its player changes nothing at all.
    PostClubTransaction(kPlayer, kOtherClub, 5000, 0);
    EXPECT_EQ(Cash(kOtherClub), 5000000);
}

TEST_F(FinanceLedgerTest, ATransferFeeIsBookedOnTheUsersSideAndPaidAtOnceOnTheOther) {
    AttachUser();
    // The transfer posts category 4 and 5 with the same parties.
    PostClubTransaction(kUserClub, kOtherClub, 1000000, 4);
    // With the user as payee, category 4 books his income and category 5 takes the cash from the
    // computer club. Neither posting does both.
    PostClubTransaction(kUserClub, kOtherClub, 1000000, 5);
    EXPECT_EQ(ledger_.buckets[FinanceLedger::kThisMonth][9], 1000000);
    // Bucket 9 has no opening estimate, so its season figure equals the month's.
    EXPECT_EQ(ledger_.buckets[FinanceLedger::kThisSeason][9], 1000000 + 0);
    EXPECT_EQ(ledger_.buckets[FinanceLedger::kThisMonth][20], 0);
    EXPECT_EQ(Cash(kOtherClub), 4000000);
    EXPECT_EQ(Cash(kUserClub), 2000000);  // only at the month end
    EXPECT_EQ(ledger_.monthIncome, 1000000);
    // The balance is the opening cash plus the month's income less its expenses: 2,000,000 +
    // 1,000,000. The purchase below brings it to 2,750,000.
    EXPECT_EQ(ledger_.balance, 3000000);

    // The user buying: his side books bucket 20, the seller's cash grows.
    PostClubTransaction(kOtherClub, kUserClub, 250000, 4);
    PostClubTransaction(kOtherClub, kUserClub, 250000, 5);
    EXPECT_EQ(ledger_.buckets[FinanceLedger::kThisMonth][20], 250000);
    // The seller had 4,000,000 left after the first deal and gets 250,000 through category 4.
    // Category 5 books the user's expense.
    EXPECT_EQ(Cash(kOtherClub), 4250000);
    EXPECT_EQ(ledger_.balance, 2750000);
}

TEST_F(FinanceLedgerTest, CategorySixStillRecalculatesButBooksNothing) {
    AttachUser();
    // The checksum stands for the buckets and balances together, so one comparison shows that none
    // of them moved.
    const std::uint32_t before = ledger_.Checksum();
    PostClubTransaction(kUserClub, kOtherClub, 5000, 6);
    EXPECT_EQ(ledger_.Checksum(), before);
    // Category 6 charges a computer club that pays another one, but here the payee is the user's
    // club and the payer's cash stays untouched.
    EXPECT_EQ(Cash(kOtherClub), 5000000);
    EXPECT_EQ(ledger_.flags & FinanceLedger::kFlagOutOfDate, 0u);
}

TEST_F(FinanceLedgerTest, SponsorBonusIsRemembered) {
    AttachUser();
    PostClubTransaction(kUserClub, ObjectRef(2, 28), 4000, 31);
    // This month's bucket holds the bonus alone, because the opening estimate for bucket 4 went to
    // last month and the season.
    EXPECT_EQ(ledger_.buckets[FinanceLedger::kThisMonth][4], 4000);
    EXPECT_EQ(ledger_.lastSponsorBonus, 4000);
}

TEST_F(FinanceLedgerTest, ALargeFeeIsHeldAtTheTopOfTheRange) {
    AttachUser();
    PostClubTransaction(kUserClub, kOtherClub, 2000000000, 4);
    PostClubTransaction(kUserClub, kOtherClub, 2000000000, 4);
    // 4,000,000,000 does not fit 32 bits: it would wrap to -294,967,296.
    EXPECT_EQ(ledger_.buckets[FinanceLedger::kThisMonth][9], kMax);
    EXPECT_EQ(ledger_.monthIncome, kMax);
    // The balance is held as well: 2,000,000 of cash on top of an income already at the limit
    // would overflow again.
    EXPECT_EQ(ledger_.balance, kMax);
    // A computer club paying them cannot go round to a fortune either.
    EXPECT_EQ(Cash(kOtherClub), 5000000);  // category 4 books on the user's side only
    // Without a payee, category 6 charges the payer. The first posting leaves -1,995,000,000, and
    // the second would reach -3,995,000,000, so the cash is held at the lowest value.
    PostClubTransaction(kNoParty, kOtherClub, 2000000000, 6);
    PostClubTransaction(kNoParty, kOtherClub, 2000000000, 6);
    EXPECT_EQ(Cash(kOtherClub), std::numeric_limits<std::int32_t>::min());
}

TEST_F(FinanceLedgerTest, MonthEndSetsTheCashAndMovesTheMonth) {
    AttachUser();
    PostClubTransaction(kUserClub, kNoParty, 40000, 22);  // gate receipts, bucket 5
    PostClubTransaction(kPlayer, kUserClub, 10000, 0);    // wages, bucket 17
    // Season figures include the opening estimates: 2,000,000 + (571,800 +
    // 40,000) - (924,100 + 10,000).
    const std::int32_t seasonBalance = 1677700;
    EXPECT_EQ(ledger_.seasonBalance, seasonBalance);

    // A copy of the clock, so the flags set here leave the world's own clock alone.
    GameClock clock = world_.Clock();
    clock.SetFlags(GameClock::kNewMonth);
    ledger_.DailyUpdate(clock);
    // The month end replaces the club's cash with the season balance. It is not the month's
    // balance of 2,030,000, because the opening estimates count in the season figures.
    EXPECT_EQ(Cash(kUserClub), seasonBalance);
    // The closing month replaces the old figures, so the 250,000 estimate is gone and not added
    // to.
    EXPECT_EQ(ledger_.buckets[FinanceLedger::kLastMonth][5], 40000);
    EXPECT_EQ(ledger_.buckets[FinanceLedger::kLastMonth][17], 10000);
    EXPECT_EQ(ledger_.buckets[FinanceLedger::kThisMonth][5], 0);
    EXPECT_EQ(ledger_.lastMonthIncome, 40000);
    EXPECT_EQ(ledger_.lastMonthExpenses, 10000);
    EXPECT_EQ(ledger_.monthIncome, 0);
    // 2,000,000 + 40,000 - 10,000.
    EXPECT_EQ(ledger_.lastMonthBalance, 2030000);

    // A day that is not a month start moves nothing.
    clock.ClearFlags(GameClock::kNewMonth);
    ledger_.DailyUpdate(clock);
    EXPECT_EQ(ledger_.buckets[FinanceLedger::kLastMonth][5], 40000);
}

TEST_F(FinanceLedgerTest, SeasonEndOnlyForTheClubsLeague) {
    AttachUser();
    PostClubTransaction(kUserClub, kNoParty, 40000, 22);
    ledger_.flags |= FinanceLedger::kFlagSeason;
    const std::uint32_t before = ledger_.Checksum();
    const std::int32_t balance = ledger_.seasonBalance;
    // The reference has the league type but another index, so the call must only report the season
    // balance.
    EXPECT_EQ(ledger_.EndSeason(ObjectRef(9, 21)), balance);  // a cup
    EXPECT_EQ(ledger_.Checksum(), before);
    EXPECT_EQ(clubs_.flagsSet, 0u);

    // Taken before the real season end, which sets the running income to 0.
    const std::int32_t seasonIncome = ledger_.seasonIncome;
    EXPECT_EQ(ledger_.EndSeason(ObjectRef(3, 21)), balance);
    EXPECT_EQ(ledger_.buckets[FinanceLedger::kLastSeason][5], 290000);  // the estimate and the gate
    for (std::size_t b = 0; b < FinanceLedger::kBuckets; ++b)
        EXPECT_EQ(ledger_.buckets[FinanceLedger::kThisSeason][b], 0);
    EXPECT_EQ(ledger_.lastSeasonIncome, seasonIncome);
    EXPECT_EQ(ledger_.seasonIncome, 0);
    // The final balance becomes the starting cash of the new season and is also kept as last
    // season's balance.
    EXPECT_EQ(ledger_.seasonStartCash, balance);
    EXPECT_EQ(ledger_.lastSeasonBalance, balance);
    EXPECT_EQ(ledger_.flags & FinanceLedger::kFlagSeason, 0u);
    EXPECT_EQ(clubs_.flagsSet, 0x4400000u);
    EXPECT_EQ(clubs_.flagsCleared, 0x2100000u);
}

TEST_F(FinanceLedgerTest, DetachRemovesTheSponsorContractsAndLeavesTheBalanceAsCash) {
    AttachUser();
    // The fake view makes no contracts, so one sponsor contract for each club is added by hand.
    // Only the user's may go.
    auto sponsor = varnok::test::NewContract(kUserClub, ObjectRef(1, 28), kSponsorContractKind);
    ASSERT_EQ(world_.Contracts().Add(std::move(sponsor)), 1);
    auto other = varnok::test::NewContract(kOtherClub, ObjectRef(2, 28), kSponsorContractKind);
    ASSERT_EQ(world_.Contracts().Add(std::move(other)), 1);
    PostClubTransaction(kUserClub, kNoParty, 40000, 22);
    ledger_.DetachFromClub();
    // The cash left behind is the current balance, 2,000,000 + 40,000, and not the season balance,
    // which would be 1,687,700 with the estimates.
    EXPECT_EQ(Cash(kUserClub), 2040000);
    EXPECT_EQ(ledger_.club, ObjectRef());
    EXPECT_EQ(ledger_.balance, 0);
    EXPECT_EQ(world_.Contracts().Count(), 1);
    EXPECT_EQ(world_.Contracts().First()->item->holder, kOtherClub);
}

TEST_F(FinanceLedgerTest, ForgetReferenceClearsOnlyThatStarSigning) {
    ledger_.starSigning = kPlayer;
    // Same type but another index: the whole reference must match before the star signing is
    // cleared.
    ledger_.ForgetReference(ObjectRef(8, 3));
    EXPECT_EQ(ledger_.starSigning, kPlayer);
    ledger_.ForgetReference(kPlayer);
    EXPECT_EQ(ledger_.starSigning, ObjectRef());
}

// A ledger with a different value in every field.
FinanceLedger FilledLedger() {
    FinanceLedger ledger;
    std::int32_t v = 1;
    // Four periods of 23 buckets take the values 1 to 92, so a swapped or shifted bucket shows up
    // as a wrong number.
    for (auto& period : ledger.buckets) {
        for (std::int32_t& bucket : period) bucket = v++;
    }
    // The order matters: the image test expects these values in the same sequence, and the
    // checksum test expects the season-start cash to be last, so that leaving it out drops 105.
    for (std::int32_t* field :
         {&ledger.balance, &ledger.lastMonthBalance, &ledger.seasonBalance, &ledger.lastSeasonBalance,
          &ledger.monthIncome, &ledger.lastMonthIncome, &ledger.seasonIncome, &ledger.lastSeasonIncome,
          &ledger.monthExpenses, &ledger.lastMonthExpenses, &ledger.seasonExpenses,
          &ledger.lastSeasonExpenses, &ledger.seasonStartCash}) {
        *field = v++;  // 93 .. 105
    }
    for (std::int32_t& level : ledger.priceLevels) level = v++;  // 106 .. 109
    ledger.further = v++;                                        // 110
    ledger.club = ObjectRef(0x0102, 15);
    ledger.bookings[0] = BookingSlot{1, 2000, 3000, 4000, 0x05};
    ledger.bookings[1] = BookingSlot{4, 5000, 6000, 7000, 0x0A};
    ledger.starSigning = ObjectRef(0x0304, 3);
    ledger.lastSponsorBonus = -2;
    // The high half is a filler that must not reach the image. The low half packs the fields into
    // 0x8000 + 0x4000 + 0x1000 + 0x140 + 0x9 = 0xD149.
    ledger.flags = 0xABCD0000u | (1u << 15) | (2u << 13) | (1u << 12) | (5u << 6) | 9u;
    return ledger;
}

TEST(FinanceLedgerImage, FieldsSitAtTheirOffsets) {
    const FinanceLedger ledger = FilledLedger();
    ByteWriter out;
    WriteLedgerImage(ledger, out);
    ASSERT_EQ(out.size(), kLedgerImageSize);
    ByteReader at(out.data().data(), out.size());
    // Seeks before each read, so the checks do not depend on their order or on the position left
    // by the one before.
    auto i32At = [&](std::size_t offset) {
        at.seek(offset);
        return at.i32();
    };
    EXPECT_EQ(i32At(0), 0);
    EXPECT_EQ(i32At(4), 1);      // this month, bucket 0
    // One period takes 23 x 4 = 92 bytes, so the four start at 4, 96, 188 and 280, and the totals
    // follow at 372.
    EXPECT_EQ(i32At(96), 24);    // last month, bucket 0
    EXPECT_EQ(i32At(188), 47);   // this season, bucket 0
    EXPECT_EQ(i32At(280), 70);   // last season, bucket 0
    EXPECT_EQ(i32At(368), 92);   // last season, bucket 22
    EXPECT_EQ(i32At(372), 93);   // balance
    EXPECT_EQ(i32At(388), 97);   // month income
    EXPECT_EQ(i32At(404), 101);  // month expenses
    EXPECT_EQ(i32At(420), 105);  // season-start cash
    EXPECT_EQ(i32At(424), 106);  // first price level
    EXPECT_EQ(i32At(440), 110);  // further word
    // In the image a reference has its type from bit 16 upwards. The checksum below uses bit 24
    // instead, so the two forms are not interchangeable.
    EXPECT_EQ(i32At(444), 0x000F0102);
    EXPECT_EQ(i32At(448), 1);
    EXPECT_EQ(i32At(452), 2000);
    EXPECT_EQ(i32At(460), 4000);
    EXPECT_EQ(i32At(464), 0x05);
    // A booking takes 20 bytes, which puts the second slot at 448 + 20.
    EXPECT_EQ(i32At(468), 4);
    EXPECT_EQ(i32At(484), 0x0A);
    EXPECT_EQ(i32At(488), 0x00030304);
    EXPECT_EQ(i32At(492), -2);
    EXPECT_EQ(i32At(496), 0xD149);  // the flag word's low half only
}

TEST(FinanceLedgerImage, RoundTripKeepsTheChecksumAndTheFlagsHighHalf) {
    const FinanceLedger ledger = FilledLedger();
    ByteWriter out;
    WriteLedgerImage(ledger, out);
    FinanceLedger back;
    // Reading must replace only the low half of the flag word, so the high half is given a value
    // of its own to survive.
    back.flags = 0x12340000u;
    ByteReader in(out.data().data(), out.size());
    ASSERT_TRUE(ReadLedgerImage(back, in));
    EXPECT_EQ(in.position(), kLedgerImageSize);
    // The flag words of the two ledgers differ in their high halves, so equal checksums also show
    // that this half is not counted.
    EXPECT_EQ(back.Checksum(), ledger.Checksum());
    EXPECT_EQ(back.flags, 0x1234D149u);
    EXPECT_EQ(back.bookings[1].fee, 6000);
    EXPECT_EQ(back.starSigning, ledger.starSigning);
    ByteWriter again;
    WriteLedgerImage(back, again);
    // Writing the ledger again must give the same bytes, which also covers fields outside the
    // checksum, such as the season-start cash.
    EXPECT_EQ(again.data(), out.data());

    // A short image changes nothing.
    FinanceLedger untouched;
    // One byte short is enough for a refusal, and the reader must notice before it changes a
    // field. The checksum is compared with that of a new ledger.
    ByteReader shortIn(out.data().data(), kLedgerImageSize - 1);
    EXPECT_FALSE(ReadLedgerImage(untouched, shortIn));
    EXPECT_EQ(untouched.Checksum(), FinanceLedger().Checksum());
}

TEST(FinanceLedgerChecksum, SumsEveryFieldItCovers) {
    // Buckets 1..92 sum to 4,278; totals 93..104 to 1,182; levels 106..109 to
    // 430; club 0x0102 + (15 << 24); star 0x0304 + (3 << 24); bonus -2;
    // bookings 1+2000+3000+4000+5 and 4+5000+6000+7000+10; flag fields
    // 9 + 5 + 1 + 2 + 1. Season-start cash and the further word are left out.
    const std::uint32_t expected =
        4278u + 1182u + 430u + (0x0102u + (15u << 24)) + (0x0304u + (3u << 24)) - 2u + 9006u + 18014u + 18u;
    // The sum is unsigned and wraps, so the bonus of -2 simply takes 2 away. Flag fields count
    // with their own values, shifted down, and not by their place in the word.
    EXPECT_EQ(FilledLedger().Checksum(), expected);
}

}  // namespace

namespace varnok {
namespace {

// Without an installed view, transactions between two computer clubs move
// the cash of the current world's clubs.
TEST(FinanceWorldBuiltIn, TransferFeeBetweenComputerClubsMovesTheWorldsClubCash) {
    // No view is installed here, so the postings have to find their clubs in this world's table.
    // The table must exist before clubs are added to it.
    GameWorld world;
    ASSERT_EQ(world.Clubs().CreateTable(), 0);
    for (std::int32_t i : {2, 3}) ASSERT_EQ(world.Clubs().AddAt(i), i);
    world.Clubs().GetItem(2)->m_money = 5000000;
    world.Clubs().GetItem(3)->m_money = 1000000;
    PostClubTransaction(ObjectRef(2, 15), ObjectRef(3, 15), 300, 4);
    PostClubTransaction(ObjectRef(2, 15), ObjectRef(3, 15), 300, 5);
    EXPECT_EQ(world.Clubs().GetItem(2)->m_money, 5000300);
    EXPECT_EQ(world.Clubs().GetItem(3)->m_money, 999700);
    // A starting value of -1 shows that a failed lookup leaves the caller's variable alone.
    std::int32_t cash = -1;
    EXPECT_FALSE(GetFinanceWorld().GetClubCash(ObjectRef(7, 15), &cash));
    EXPECT_EQ(cash, -1);
}

}  // namespace
}  // namespace varnok
