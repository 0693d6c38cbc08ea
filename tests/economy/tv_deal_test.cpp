// The television deal on a small world with a test user: a deal past its
// end renews itself and tells the user (919); the parachute payment after a
// relegation is paid on 20 July in both seasons of the relegation state.

#include <gtest/gtest.h>

#include "base/packed_date.h"
#include "base/random.h"
#include "economy/finance_ledger.h"
#include "economy/tv_contract.h"
#include "tests/economy/club_money_world.h"

namespace varnok::test {
namespace {

// The ledger bucket of category 25 (season and parachute payments).
constexpr std::int32_t kTelevisionBucket = 1;

class TvDealTest : public ClubMoneyTest {
protected:
    TvContract& Deal() {
        if (!W().TvDeal()) TvContract::CreateForNewGame();
        return *W().TvDeal();
    }
};

TEST_F(TvDealTest, ADealPastItsEndRenewsWithMoreMoneyAndTellsTheUser) {
    AddUserClub(1);
    TvContract& deal = Deal();
    deal.active = 1;
    deal.end = Now() - 1;
    SetGlobalRandomState(808);
    NextDay();
    ASSERT_EQ(posts.Count(919), 1);
    const RecordedPost& post = *posts.Last(919);
    EXPECT_EQ(post.subject, ObjectRef(1, 13));
    const std::int32_t payment = post.args.at(0).AsInt();
    const std::int32_t years = post.args.at(1).AsInt();
    // Two to four years; the division-1 season payment of 6,000,000 raised
    // by 5 to 10 %.
    EXPECT_GE(years, 2);
    EXPECT_LE(years, 4);
    EXPECT_EQ(payment, deal.seasonPayment[0]);
    EXPECT_GE(payment, 6300000);
    EXPECT_LE(payment, 6600000);
    EXPECT_EQ(payment % 60000, 0);
    PackedDate end;
    end.SetFromMinutes(deal.end);
    EXPECT_EQ(end.Year(), 2006 + years);
    EXPECT_EQ(deal.start, Now());
    // Renewed, it waits for its new end.
    NextDay();
    EXPECT_EQ(posts.Count(919), 1);
}

TEST_F(TvDealTest, NoRenewalMessageWithAccountReports) {
    AddUserClub(1);
    TvContract& deal = Deal();
    deal.active = 1;
    deal.end = Now() - 1;
    GetContractSwitches().accountReports = 1;
    NextDay();
    EXPECT_EQ(posts.Count(919), 0);
    EXPECT_GT(deal.end, Now());
}

// Half the division-1 season payment (6,000,000 / 2) on 20 July, in the
// season after the relegation (state 1) and the one after that (state 2);
// none without a relegation. The club's league pays no season money here:
// it has no league country.
TEST_F(TvDealTest, TheParachuteIsPaidTwiceAfterARelegation) {
    AddUserClub(1, 1000000, 2);
    TvContract& deal = Deal();
    deal.active = 1;
    struct Case {
        std::uint32_t state;
        std::int32_t paid;
    };
    std::int32_t year = 2007;
    for (const Case& c : {Case{1, 3000000}, Case{2, 3000000}, Case{0, 0}}) {
        SetDate(year, 7, 19);
        deal.end = Minutes(year + 2, 1, 1);
        user.ledger.flags = (user.ledger.flags & ~FinanceLedger::kRelegationMask) | (c.state << 13);
        user.ledger.buckets[FinanceLedger::kThisMonth][kTelevisionBucket] = 0;
        NextDay();
        EXPECT_EQ(user.Booked(kTelevisionBucket), c.paid) << "state " << c.state;
        NextDay();
        EXPECT_EQ(user.Booked(kTelevisionBucket), c.paid) << "state " << c.state << ": once";
        ++year;
    }
}

}  // namespace
}  // namespace varnok::test
