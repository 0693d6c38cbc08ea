// The money a running league brings the user's club: the television deal's
// season payment on 20 July by the league's country, and a medical centre's request from a club of
// another competition of the country. Leagues 1 and 2 of country 29 run.

#include <gtest/gtest.h>

#include <set>

#include "base/random.h"
#include "competitions/competition_definition_table.h"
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
        if (world_.Countries().SlotCount() <= 90) {
            ASSERT_EQ(world_.Countries().Create("Countries", 100), 0);
        }
        for (std::uint16_t c : {29, 45, 82, 36, 34, 76, 50}) {
            ASSERT_EQ(world_.Countries().AddAt(c), c);
            world_.Countries().GetItem(c)->ref = ObjectRef(c, 18);
            world_.Countries().GetItem(c)->flags |= Country::kFlagLoaded;
        }
        first_ = first;
        second_ = second;
        ClubAt(1).SetLevel(1);
        ClubAt(1).m_country = ObjectRef(29, 18);
        user_.Manage(ClubRef(1));
    }
    // League 1 becomes a league of the country (league 2 stays in 29).
    void MoveLeagueOneTo(std::uint32_t country) {
        ASSERT_EQ(world_.Definitions().LoadDefinitionsFromBytes(BuildDefinitionFile({
                      {.id = 1, .country = country, .priority = 20},
                      {.id = 2, .priority = 60},
                  })),
                  0);
        world_.Definitions().Find(1)->SetMainCompetition(first_->GetRef());
        world_.Definitions().Find(2)->SetMainCompetition(second_->GetRef());
    }
    // League 1 has made its fixtures: it is the clubs' running league.
    void RunLeagueOne() { first_->SetRules1(Competition::FixturesMadeField::Set(first_->Rules1(), 1)); }
    // The television deal, active, with the clock on that day's new-day step
    // (and new-month step on a first of the month).
    TvContract& DealOn(std::uint32_t year, std::uint32_t month, std::uint32_t day) {
        if (!world_.TvDeal()) TvContract::CreateForNewGame();
        TvContract& deal = *world_.TvDeal();
        deal.active = 1;
        deal.end = PackedDate::Make(2010, 6, 30).ToMinutes();
        SetToday(PackedDate::Make(year, month, day));
        world_.Clock().ClearFlags(GameClock::kStepBits);
        world_.Clock().SetFlags(GameClock::kNewDay | (day == 1 ? GameClock::kNewMonth : 0u));
        user_.ledger.buckets[FinanceLedger::kThisMonth][kTelevisionBucket] = 0;
        return deal;
    }

    Competition* first_ = nullptr;
    Competition* second_ = nullptr;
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

// The season payment of each division by the league's country: divisions 1
// and 2 scaled by the country (all of it in 29 and 45, nine tenths in 82,
// eight in 36, seven in 34 and 76), divisions 3 and below unscaled, and
// nothing in a country outside the six. Defaults 6,000,000 / 650,000 /
// 300,000 / 200,000.
TEST_F(LeagueMoneyTest, TheSeasonPaymentOnTwentiethJulyByCountryAndDivision) {
    struct Case {
        std::uint32_t country;
        std::uint32_t division;
        std::int32_t paid;
    };
    const Case cases[] = {
        {29, 1, 6000000}, {45, 1, 6000000}, {82, 1, 5400000}, {36, 1, 4800000}, {34, 1, 4200000},
        {76, 1, 4200000}, {50, 1, 0},       {29, 2, 650000},  {82, 2, 585000},  {36, 2, 520000},
        {76, 2, 455000},  {50, 2, 0},       {82, 3, 300000},  {34, 3, 300000},  {50, 3, 0},
        {45, 4, 200000},  {36, 7, 200000},
    };
    for (const Case& c : cases) {
        MoveLeagueOneTo(c.country);
        ClubAt(1).SetLevel(c.division);
        TvContract& deal = DealOn(2007, 7, 20);
        deal.DoPeriodicAction(0);
        EXPECT_EQ(user_.Booked(kTelevisionBucket), c.paid)
            << "country " << c.country << " division " << c.division;
    }
}

// The merit payment at each month start outside July and August: (merit
// base / 10) - merit step x (position - 1), both scaled by the country. Club
// 1 is third in league 1: 390,000 - 2 x 15,000 = 360,000 in country 29.
TEST_F(LeagueMoneyTest, ThirdPlaceEarnsThreeHundredSixtyThousandAtEachMonthStartFromSeptemberToJune) {
    struct Month {
        std::uint32_t year;
        std::uint32_t month;
        std::int32_t paid;
    };
    const Month months[] = {
        {2006, 8, 0},       {2006, 9, 360000}, {2006, 10, 360000}, {2006, 11, 360000},
        {2006, 12, 360000}, {2007, 1, 360000}, {2007, 2, 360000},  {2007, 3, 360000},
        {2007, 4, 360000},  {2007, 5, 360000}, {2007, 6, 360000},  {2007, 7, 0},
    };
    RunLeagueOne();
    for (const Month& m : months) {
        TvContract& deal = DealOn(m.year, m.month, 1);
        EXPECT_EQ(deal.Update(world_.Clock()), Contract::kActionDue) << m.month;
        deal.DoPeriodicAction(0);
        EXPECT_EQ(user_.Booked(kTelevisionBucket), m.paid) << m.year << "-" << m.month;
    }
    // The middle of a month pays nothing.
    TvContract& deal = DealOn(2006, 9, 2);
    EXPECT_EQ(deal.Update(world_.Clock()), Contract::kRunning);
    deal.DoPeriodicAction(0);
    EXPECT_EQ(user_.Booked(kTelevisionBucket), 0);
}

// Merit by place and country: the top pays the whole base / 10, each place
// below one step less; in country 82 both are nine tenths (351,000 and
// 13,500), in a country outside the six three tenths; division 2 of 29 has
// 50,000 and 1,000. A club with no place in its league's table has no
// position and earns no merit (it would otherwise earn more than the top).
TEST_F(LeagueMoneyTest, MeritFollowsThePlaceTheDivisionAndTheCountry) {
    struct Case {
        std::uint16_t club;
        std::uint32_t country;
        std::uint32_t division;
        std::int32_t paid;
    };
    const Case cases[] = {
        {2, 29, 1, 390000}, {3, 29, 1, 375000}, {1, 29, 1, 360000}, {4, 29, 1, 345000},
        {2, 82, 1, 351000}, {1, 82, 1, 324000}, {1, 50, 1, 108000}, {1, 29, 2, 48000},
        {1, 29, 3, 14200},  {1, 29, 5, 9300},   {9, 29, 1, 0},
    };
    RunLeagueOne();
    for (const Case& c : cases) {
        MoveLeagueOneTo(c.country);
        ClubAt(c.club).m_ref = ClubRef(c.club);
        ClubAt(c.club).m_league = ObjectRef(1, 21);
        ClubAt(c.club).SetLevel(c.division);
        user_.Manage(ClubRef(c.club));
        TvContract& deal = DealOn(2006, 10, 1);
        deal.DoPeriodicAction(0);
        EXPECT_EQ(user_.Booked(kTelevisionBucket), c.paid) << "club " << c.club << " country " << c.country;
    }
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
