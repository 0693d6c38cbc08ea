// The money a running league brings the user's club: the television deal's
// season payment on 20 July by the league's country, and a medical centre's request from a club of
// another competition of the country. Leagues 1 and 2 of country 29 run.

#include <gtest/gtest.h>

#include <set>

#include "base/random.h"
#include "economy/finance_ledger.h"
#include "economy/offer.h"
#include "economy/tv_contract.h"
#include "people/club.h"
#include "tests/competitions/fixture_world.h"
#include "tests/economy/test_user.h"
#include "world/country.h"
#include "world/game_clock.h"

namespace varnok::test {
namespace {

// The ledger bucket of categories 25 (season payment) and 26 (merit).
constexpr std::int32_t kTelevisionBucket = 1;

class LeagueMoneyTest : public FixtureWorld {
protected:
    void SetUp() override {
        FixtureWorld::SetUp();
        Competition* first = AddCompetition(1, ObjectRef(1, 21));
        Competition* second = AddCompetition(2, ObjectRef(2, 21));
        world_.Definitions().Find(1)->SetMainCompetition(first->GetRef());
        world_.Definitions().Find(2)->SetMainCompetition(second->GetRef());
        // Club 1 third in league 1 behind clubs 2 and 3; clubs 5-8 in league 2.
        for (std::uint16_t i : {2, 3, 1, 4}) first->Table().AddClub(ClubRef(i));
        for (std::uint16_t i = 5; i <= 8; ++i) second->Table().AddClub(ClubRef(i));
        for (std::uint16_t i = 1; i <= 8; ++i) {
            ClubAt(i).m_ref = ClubRef(i);
            ClubAt(i).m_league = ObjectRef(i <= 4 ? 1 : 2, 21);
        }
        if (world_.Countries().SlotCount() <= 29) {
            ASSERT_EQ(world_.Countries().Create("Countries", 64), 0);
        }
        ASSERT_EQ(world_.Countries().AddAt(29), 29);
        world_.Countries().GetItem(29)->ref = ObjectRef(29, 18);
        world_.Countries().GetItem(29)->flags |= Country::kFlagLoaded;
        ClubAt(1).SetLevel(1);
        ClubAt(1).m_country = ObjectRef(29, 18);
        user_.Manage(ClubRef(1));
    }
    TestUser user_;
    TestUserInstalled installed_{user_};
};

TEST_F(LeagueMoneyTest, TheSeasonPaymentOnTwentiethJulyByTheLeaguesCountry) {
    TvContract::CreateForNewGame();
    TvContract& deal = *world_.TvDeal();
    deal.active = 1;
    SetToday(PackedDate::Make(2007, 7, 20));
    world_.Clock().SetFlags(GameClock::kNewDay);
    deal.DoPeriodicAction(0);
    // Country 29 gets the full division-1 payment.
    EXPECT_EQ(user_.Booked(kTelevisionBucket), 6000000);
    // Without a loaded country nothing is paid.
    user_.ledger.buckets[FinanceLedger::kThisMonth][kTelevisionBucket] = 0;
    world_.Countries().GetItem(29)->flags &= ~Country::kFlagLoaded;
    deal.DoPeriodicAction(0);
    EXPECT_EQ(user_.Booked(kTelevisionBucket), 0);
}

// Club 1's centre is asked by a club of league 2 (the competitions after
// the first), for (15,000..20,000) x the number of players (1..4), or the
// base amount for none.
TEST_F(LeagueMoneyTest, AMedicalRequestComesFromAClubOfTheCountrysOtherCompetition) {
    Club& own = ClubAt(1);
    own.CreateFacilities();
    auto* centre = static_cast<FacMedOffer*>(own.GetMedicalCentre());
    ASSERT_NE(centre, nullptr);
    SetGlobalRandomState(4711);
    std::set<std::uint16_t> asking;
    for (std::int32_t i = 0; i < 60; ++i) {
        centre->MakeRequest();
        ASSERT_FALSE(centre->requestingClub.IsNull());
        EXPECT_EQ(centre->requestingClub.type, 15);
        asking.insert(centre->requestingClub.index);
        const std::int32_t players = centre->players;
        EXPECT_LE(players, 4);
        const std::int32_t base = players == 0 ? centre->fee : centre->fee / players;
        EXPECT_EQ(base % 1000, 0);
        EXPECT_GE(base, 15000);
        EXPECT_LE(base, 20000);
    }
    EXPECT_EQ(asking, (std::set<std::uint16_t>{5, 6, 7, 8}));
}

}  // namespace
}  // namespace varnok::test
