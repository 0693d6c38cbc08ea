// The user club's shirt sponsorship on a small world with a test user.

#include "economy/sponsor_contract.h"

#include <gtest/gtest.h>

#include "base/byte_io.h"
#include "economy/contract_list.h"
#include "tests/economy/club_money_world.h"

namespace varnok::test {
namespace {

// Bucket 4 (sponsorship) of the ledger: categories 29 and 30.
constexpr std::int32_t kSponsorBucket = 4;

class SponsorContractTest : public ClubMoneyTest {
protected:
    // Returns the first sponsorship in the world's contract list, or null if there is none. The
    // kind is compared before the cast, because the list holds contracts through their base type.
    SponsorContract* Sponsor() {
        for (const ContractList::Node* node = W().Contracts().First(); node; node = node->next) {
            if (node->item->GetKind() == kSponsorContractKind)
                return static_cast<SponsorContract*>(node->item);
        }
        return nullptr;
    }
    // Moves in whole days and stops at the first moment not before the target; if that is already
    // reached, nothing happens.
    void RunTo(std::uint32_t minutes) {
        while (Now() < minutes) NextDay();
    }
};

TEST_F(SponsorContractTest, AClubTakenInMarchIsRenewedOnFiveJulyAndPaidTheNextDay) {
    SetDate(2007, 3, 10);
    Club& club = AddUserClub(1);
    club.m_strength_override = 60;
    SponsorContract::CreateForClub(club.m_ref);
    SponsorContract* sponsor = Sponsor();
    ASSERT_NE(sponsor, nullptr);
    EXPECT_EQ(sponsor->end, Minutes(2007, 7, 5));
    EXPECT_GE(sponsor->years, 2);
    EXPECT_LE(sponsor->years, 4);
    EXPECT_EQ(sponsor->firstPaymentDue, 0);
    // Stops one day short, to show that the contract made in March pays nothing before its
    // renewal.
    RunTo(Minutes(2007, 7, 4));
    EXPECT_EQ(user.ledger.buckets[FinanceLedger::kThisSeason][kSponsorBucket], 0);
    EXPECT_EQ(posts.Count(SponsorContract::kNewDealMessage), 0);
    NextDay();  // 5 July: new terms and the chairman's message
    ASSERT_EQ(posts.Count(SponsorContract::kNewDealMessage), 1);
    EXPECT_EQ(posts.Last(SponsorContract::kNewDealMessage)->subject, ObjectRef(1, 13));
    EXPECT_EQ(sponsor->firstPaymentDue, 1);
    EXPECT_EQ(sponsor->start, Minutes(2007, 7, 5));
    // The club has no league: the deal ends on 30 July, `years` on.
    EXPECT_EQ(sponsor->end, Minutes(2007 + sponsor->years, 7, 30));
    // Read only now, because the renewal has set new terms on the same contract object. The total
    // covers the whole deal, so one year's share is paid at a time.
    const std::int32_t instalment = sponsor->total / sponsor->years;
    NextDay();  // 6 July: the first instalment
    EXPECT_EQ(user.ledger.buckets[FinanceLedger::kThisSeason][kSponsorBucket], instalment);
    // A further month brings no second instalment.
    Days(30);
    EXPECT_EQ(user.ledger.buckets[FinanceLedger::kThisSeason][kSponsorBucket], instalment);
}

TEST_F(SponsorContractTest, InJulyTheContractWaitsOneToFourDaysWithoutTerms) {
    SetDate(2007, 7, 20);
    Club& club = AddUserClub(1);
    SponsorContract::CreateForClub(club.m_ref);
    SponsorContract* sponsor = Sponsor();
    ASSERT_NE(sponsor, nullptr);
    // A day has 1,440 minutes. The wait is random, so only its bounds are checked.
    EXPECT_GE(sponsor->end, Now() + 1440u);
    EXPECT_LE(sponsor->end, Now() + 4u * 1440u);
    EXPECT_EQ(sponsor->years, 0);
    // Five days outlast the longest wait of four, so the new deal must have been announced by
    // then.
    Days(5);
    EXPECT_EQ(posts.Count(SponsorContract::kNewDealMessage), 1);
}

TEST_F(SponsorContractTest, AClubNobodyManagesKeepsItsEndedContract) {
    SetDate(2007, 3, 10);
    Club& club = AddClub(2);
    SponsorContract::CreateForClub(club.m_ref);
    SponsorContract* sponsor = Sponsor();
    ASSERT_NE(sponsor, nullptr);
    // Taken before the end date passes, so that an equal checksum afterwards shows the contract
    // was left as it was.
    const std::uint32_t checksum = sponsor->Checksum();
    RunTo(Minutes(2007, 7, 10));
    EXPECT_EQ(Sponsor(), sponsor);
    EXPECT_EQ(sponsor->Checksum(), checksum);
    EXPECT_EQ(posts.Count(SponsorContract::kNewDealMessage), 0);
}

TEST_F(SponsorContractTest, YearlyAmountForAWeakClub) {
    Club& club = AddClub(1);
    club.m_strength_override = 30;
    // s lies in 27..33: 50,000 + up to 5 x 10,000, or 100,000 + up to 100,000.
    for (int i = 0; i < 200; ++i) {
        const std::int32_t amount = SponsorYearlyAmount(club.m_ref);
        EXPECT_GE(amount, 50000);
        EXPECT_LE(amount, 200000);
    }
}

TEST_F(SponsorContractTest, RecordRoundTrips) {
    SponsorContract a;
    a.sponsorNumber = 33;
    a.total = 3000000;
    a.years = 3;
    a.firstPaymentDue = 1;
    a.holder = ObjectRef(1, 15);
    ByteWriter out;
    a.SaveRecord(out);
    ASSERT_EQ(out.size(), 56u);
    SponsorContract b;
    ByteReader in(out.data());
    ASSERT_TRUE(b.LoadRecord(in));
    EXPECT_EQ(b.Checksum(), a.Checksum());
    // Checked directly as well, so that the result does not rest on the checksum alone.
    EXPECT_EQ(b.total, 3000000);
}

}  // namespace
}  // namespace varnok::test
