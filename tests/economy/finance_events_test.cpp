// The user club's own money events on a small world with a test user: the
// ticket sale, the per-player and stadium charges, summer bookings with
// their damage, the match deal's chance and the season-ticket count.

#include <gtest/gtest.h>

#include <limits>

#include "base/random.h"
#include "economy/finance_ledger.h"
#include "economy/offer.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/staff.h"
#include "tests/economy/club_money_world.h"
#include "world/game_clock.h"
#include "world/object_resolve.h"
#include "world/stadium.h"
#include "world/staff_tables.h"

namespace varnok::test {
namespace {

// Ledger buckets of the categories the events post.
constexpr std::int32_t kTicketBucket = 7;          // category 19
// The season-long figures play no part in this file. Each bucket is checked after a single booking
// or is cleared first, so an expected value is one charge and not a running sum.
constexpr std::int32_t kPlayerChargeBucket = 12;   // category 17
constexpr std::int32_t kStadiumChargeBucket = 13;  // category 32
constexpr std::int32_t kOtherIncomeBucket = 10;    // categories 40 and 41
constexpr std::int32_t kDamageBucket = 22;         // category 42

// Each test starts by calling UserClub, because the fixture itself creates no club. Helpers then
// add only what the tested event reads: a squad, a commercial manager or a stadium capacity.
class FinanceEventsTest : public ClubMoneyTest {
protected:
    // Stadium 5 is fixed here because tests that set a capacity reach it through
    // Stadiums().GetItem(5) and not through the club. Changing one index without the other would
    // leave those capacities on the wrong stadium.
    Club& UserClub(std::uint32_t level = 1) {
        Club& club = AddUserClub(1, 1000000, level);
        club.m_stadium = ObjectRef(5, Stadium::kType);
        return club;
    }
    FinanceLedger& Ledger() { return user.ledger; }
    // Players take the slots from 100 upwards, so this is meant for one call per test. A failed
    // ASSERT leaves only this helper: the test goes on with a smaller squad and its charge checks
    // then fail as well.
    void AddSquad(Club& club, std::int32_t players) {
        for (std::int32_t i = 0; i < players; ++i) {
            const auto index = static_cast<std::uint16_t>(100 + i);
            ASSERT_EQ(W().Players().AddAt(index), index);
            Player& p = *W().Players().GetItem(index);
            // The reference has to be set before AddMember, which is handed p.GetRef(). The
            // qualified name picks the Person version of the call.
            p.Person::SetRef(ObjectRef(index, ObjectType::kPlayer));
            p.SetPositionCode(10);
            p.SetActive(1);
            club.GetRoster()->AddMember(p.GetRef());
        }
    }
    // An unemployed commercial manager joins the club; his ability band.
    std::int32_t EmployCommercialManager(Club& club, std::int32_t ability) {
        // Searches for the first filled slot whose person has no club, starting at slot 1. The
        // returned band is read back after the ability is set, so callers need not know how
        // abilities map to bands.
        auto& table = W().CommercialManagers();
        for (std::int32_t i = 1; i < table.SlotCount(); ++i) {
            auto* person = table.GetItem(i);
            if (!person || person->GetClubRef().IsClub()) continue;
            person->SetAbility(ability);
            club.GetRoster()->AddMember(person->GetRef());
            return person->GetAbilityBand();
        }
        // ADD_FAILURE does not stop the test. The 0 returned with it lies below the lowest band,
        // so the caller's range check ends the test.
        ADD_FAILURE() << "no free commercial manager";
        return 0;
    }
    // The ledger's events on a new-day (and, when asked, new-month) step.
    void RunEvents(bool newMonth = false) {
        // The new-month flag is taken down again after such a step, so it cannot leak into a later
        // one. The new-day flag is left up.
        W().Clock().SetFlags(GameClock::kNewDay | (newMonth ? GameClock::kNewMonth : 0));
        Ledger().ClubEvents(W().Clock());
        if (!newMonth) return;
        W().Clock().ClearFlags(GameClock::kNewMonth);
    }
};

// Slot 0 of the price levels sets the price, and the sale copies that level to slot 1. At level 1
// the price is 20 plus 30 %, or 26, so 10,000 tickets bring 260,000; at level 5 it is 14, which
// gives 140,000.
TEST_F(FinanceEventsTest, TicketSaleAtTheCurrentPriceLevel) {
    struct Case {
        std::int32_t level;
        std::int32_t amount;
    };
    // 10,000 tickets at base price 20: level 0 adds 60 % (32), level 6 takes
    // 50 % off (10), level 3 keeps 20.
    const Case cases[] = {{0, 320000}, {6, 100000}, {3, 200000}, {1, 260000}, {5, 140000}};
    Club& club = UserClub();
    club.m_crowd_capacity = 10000;
    club.m_ticket_price = 20;
    for (const Case& c : cases) {
        // A sale adds to its bucket, so without this reset Booked would return the total of the
        // cases so far.
        Ledger().buckets[FinanceLedger::kThisMonth][kTicketBucket] = 0;
        Ledger().priceLevels[0] = c.level;
        // Starting from 3 lets the last check of the loop see the copy for each case except level
        // 3 itself.
        Ledger().priceLevels[1] = 3;
        EXPECT_EQ(Ledger().TicketSale(), c.amount) << c.level;
        EXPECT_EQ(user.Booked(kTicketBucket), c.amount) << c.level;
        EXPECT_EQ(Ledger().priceLevels[1], c.level);
    }
}

// At level 3 the price stays as it is, so the product is 200,000 x 65,535 = 13,107,000,000, far
// above the 2,147,483,647 that fits.
TEST_F(FinanceEventsTest, TicketProductBeyondThirtyTwoBitsIsHeldAtTheEnd) {
    Club& club = UserClub();
    club.m_crowd_capacity = 200000;
    club.m_ticket_price = 65535;
    Ledger().priceLevels[0] = 3;
    EXPECT_EQ(Ledger().TicketSale(), std::numeric_limits<std::int32_t>::max());
}

TEST_F(FinanceEventsTest, PlayerChargeOnDayFifteenAndStadiumChargeOnDayNine) {
    Club& club = UserClub(2);
    AddSquad(club, 25);
    club.CreateFacilities();
    club.GetMedicalCentre()->level = 2;
    W().Stadiums().GetItem(5)->SetCapacity(42000);
    // 3 x 25 x 100 = 7,500 less 15 %.
    EXPECT_EQ(Ledger().PlayerCharge(), 6375);
    // The direct call above only works out the charge. Had it booked as well, the bucket would
    // hold 12,750 after this day's events.
    SetDate(2006, 9, 15);
    RunEvents();
    EXPECT_EQ(user.Booked(kPlayerChargeBucket), 6375);
    EXPECT_EQ(user.Booked(kStadiumChargeBucket), 0);
    SetDate(2006, 10, 9);
    // Capacity counts in whole blocks of 5,000 seats: 42,000 gives 8, and the other 2,000 seats
    // cost nothing. The month changes without a new-month step, so September's player charge is
    // still in its bucket.
    RunEvents();
    // (42,000 / 5,000) x 25,000.
    EXPECT_EQ(user.Booked(kStadiumChargeBucket), 200000);
    EXPECT_EQ(user.Booked(kPlayerChargeBucket), 6375);
    SetDate(2006, 10, 10);
    RunEvents();
    EXPECT_EQ(user.Booked(kStadiumChargeBucket), 200000);
}

TEST_F(FinanceEventsTest, PlayerChargeByDivisionAndMedicalLevel) {
    struct Case {
        std::uint32_t division;
        std::int32_t medical;
        std::int32_t charge;
    };
    // 10 players: factor 4, 3, 2, 1 by division, none in division 5; the
    // medical centre takes 5, 15 or 30 % off, nothing outside levels 1-3.
    const Case cases[] = {{1, 0, 4000}, {1, 1, 3800}, {1, 3, 2800}, {2, 7, 3000},
                          {3, 2, 1700}, {4, 1, 950},  {5, 1, 0}};
    Club& club = UserClub();
    AddSquad(club, 10);
    club.CreateFacilities();
    for (const Case& c : cases) {
        // Division and medical level are changed on the same club, so the charge must be worked
        // out afresh on each call. Division 3 with level 2: 10 x 100 x 2 = 2,000, less 15 % is
        // 1,700.
        club.SetLevel(c.division);
        club.GetMedicalCentre()->level = c.medical;
        EXPECT_EQ(Ledger().PlayerCharge(), c.charge) << c.division << " " << c.medical;
    }
}

TEST_F(FinanceEventsTest, BookingsTakeJuneAndJulyOfNextSummer) {
    Club& club = UserClub(2);
    SetDate(2006, 8, 20);
    SetGlobalRandomState(99);
    ASSERT_TRUE(Ledger().OfferBooking(W().Clock()));
    ASSERT_TRUE(Ledger().OfferBooking(W().Clock()));
    EXPECT_FALSE(Ledger().OfferBooking(W().Clock())) << "both slots are held";
    // Two messages after three attempts: the refused offer sends none.
    ASSERT_EQ(posts.Count(964), 2);
    EXPECT_EQ(posts.Last(964)->subject, ObjectRef(1, 13));
    EXPECT_EQ(posts.Last(964)->args.at(1).AsRef(), club.m_ref);
    std::int32_t months[2] = {};
    for (std::size_t i = 0; i < 2; ++i) {
        const BookingSlot& slot = Ledger().bookings[i];
        PackedDate date;
        // The slot keeps its date as signed minutes, while PackedDate takes them unsigned, hence
        // the cast.
        date.SetFromMinutes(static_cast<std::uint32_t>(slot.date));
        EXPECT_EQ(date.Year(), 2007);
        EXPECT_GE(date.Day(), 5);
        EXPECT_LE(date.Day(), 24);
        EXPECT_EQ(date.Hour(), 12);
        months[i] = date.Month();
        // Bit 0x2 marks the July booking and bit 0x1 an accepted one. Which slot gets which month
        // is left to the draw, so the months are only checked together, by their sum 6 + 7.
        EXPECT_EQ((slot.flags & 0x2) != 0, date.Month() == 7);
        EXPECT_EQ(slot.flags & 0x1, 0) << "not accepted yet";
        EXPECT_GE(slot.kind, 1);
        EXPECT_LE(slot.kind, 4);
        // (40..50) x 100 x 75 in division 2.
        EXPECT_EQ(slot.fee % 7500, 0);
        // The lowest fee is 40 x 7,500 = 300,000 and the highest 50 x 7,500 = 375,000.
        EXPECT_GE(slot.fee, 300000);
        EXPECT_LE(slot.fee, 375000);
    }
    EXPECT_EQ(months[0] + months[1], 13) << "one in June, one in July";
}

TEST_F(FinanceEventsTest, NoBookingInSummerOrWithTheClubEventsOff) {
    UserClub();
    SetDate(2006, 6, 10);
    EXPECT_FALSE(Ledger().OfferBooking(W().Clock()));
    SetDate(2006, 7, 10);
    EXPECT_FALSE(Ledger().OfferBooking(W().Clock()));
    // May allows an offer, so only the cleared club flag can cause the next refusal. The same date
    // succeeds once the flag is set again.
    SetDate(2006, 5, 10);
    user.clubFlag = false;
    EXPECT_FALSE(Ledger().OfferBooking(W().Clock()));
    user.clubFlag = true;
    EXPECT_TRUE(Ledger().OfferBooking(W().Clock()));
    PackedDate date;
    date.SetFromMinutes(static_cast<std::uint32_t>(Ledger().bookings[0].date));
    EXPECT_EQ(date.Year(), 2006) << "offered in May: this summer";
    EXPECT_TRUE(posts.Count(964) == 1);
}

TEST_F(FinanceEventsTest, AnUnacceptedBookingKeepsItsSlotAndAnAcceptedOneIsPaid) {
    UserClub();
    // The booked day, 10 June, is already past on the 20th. With flag bit 0x1 clear the slot must
    // still be neither paid nor freed.
    Ledger().bookings[0] = BookingSlot{2, static_cast<std::int32_t>(Minutes(2007, 6, 10)), 300000, 0, 0};
    SetDate(2007, 6, 20);
    RunEvents();
    EXPECT_EQ(Ledger().bookings[0].date, static_cast<std::int32_t>(Minutes(2007, 6, 10)));
    EXPECT_EQ(user.Booked(kOtherIncomeBucket), 0);

    // Accepted: paid on the next update, damage drawn, the slot freed.
    SetGlobalRandomState(5);
    std::int32_t none = 0, aboveHundredThousand = 0, belowFiftyThousand = 0;
    // Each round refills the slot, clears both buckets and drops old messages, so only the random
    // state carries over. The seed is fixed, which makes the counts repeatable.
    for (std::int32_t i = 0; i < 400; ++i) {
        Ledger().buckets[FinanceLedger::kThisMonth][kOtherIncomeBucket] = 0;
        Ledger().buckets[FinanceLedger::kThisMonth][kDamageBucket] = 0;
        posts.Clear();
        Ledger().bookings[0] = BookingSlot{2, static_cast<std::int32_t>(Minutes(2007, 6, 10)), 300000, 0, 1};
        RunEvents();
        EXPECT_EQ(user.Booked(kOtherIncomeBucket), 300000);
        // Date 0 marks a free slot.
        EXPECT_EQ(Ledger().bookings[0].date, 0);
        const std::int32_t cost = user.Booked(kDamageBucket);
        if (cost == 0) {
            ++none;
            EXPECT_EQ(posts.Count(985), 0);
            continue;
        }
        // This has to be an ASSERT, since the next line dereferences the last message.
        ASSERT_EQ(posts.Count(985), 1);
        EXPECT_EQ(posts.Last(985)->args.at(0).AsInt(), cost);
        EXPECT_EQ(cost % 1000, 0);
        EXPECT_GE(cost, 10000);
        EXPECT_LE(cost, 500000);
        // Small damage runs from 10,000 to 100,000 and large damage from 50,000 to 500,000. Above
        // 100,000 it can only be large and below 50,000 only small, so these two counts tell the
        // kinds apart.
        if (cost > 100000) ++aboveHundredThousand;
        if (cost < 50000) ++belowFiftyThousand;
    }
    // No damage 65 % (260 expected); large damage 10 %, above 100,000 in
    // 400 of its 451 values (35.5 expected); small damage 25 %, below 50,000
    // in 40 of its 91 values (44 expected).
    EXPECT_GT(none, 225);
    // The limits leave 35 either side of the expected 260, where the usual spread of such a count
    // is about 10.
    EXPECT_LT(none, 295);
    EXPECT_GT(aboveHundredThousand, 17);
    EXPECT_LT(aboveHundredThousand, 57);
    EXPECT_GT(belowFiftyThousand, 22);
    EXPECT_LT(belowFiftyThousand, 68);
}

TEST_F(FinanceEventsTest, MatchDealChanceByTheCommercialManagersBand) {
    Club& club = UserClub();
    Club& other = AddClub(2);
    other.m_league = ObjectRef(3, 21);
    EXPECT_EQ(Ledger().MatchDealChance(other.m_ref), 0) << "no commercial manager";
    const std::int32_t band = EmployCommercialManager(club, 60);
    // The opponent has no running league table: position 0, chance 20 moved
    // by the band: 1 -6, 2 -4, 3 -2, 4 0, 5 +2, 6 +4.
    const std::int32_t adjustment[7] = {0, -6, -4, -2, 0, 2, 4};
    // The band indexes the table above, whose entry 0 is only a filler. These checks keep the
    // index in range and stop the test if no manager was found.
    ASSERT_GE(band, 1);
    ASSERT_LE(band, 6);
    EXPECT_EQ(Ledger().MatchDealChance(other.m_ref), 20 + adjustment[band]);
    other.m_league = ObjectRef();
    EXPECT_EQ(Ledger().MatchDealChance(other.m_ref), 0) << "an opponent without a league";
    EXPECT_EQ(Ledger().MatchDealChance(ObjectRef(3, 3)), 0) << "not a club";
}

TEST_F(FinanceEventsTest, SeasonTicketsFollowThePriceChangeAndTheCaps) {
    Club& club = UserClub(1);
    // Both caps are set far out of the way here: 80 % of 1,000,000 supporters and of 100,000 seats
    // are 800,000 and 80,000, so only the price change moves the 10,000.
    club.m_supporters = 1000000;
    W().Stadiums().GetItem(5)->SetCapacity(100000);
    SetGlobalRandomState(17);
    for (std::int32_t i = 0; i < 200; ++i) {
        // Two levels dearer: 11-30 % fewer.
        const std::int32_t dearer = SeasonTicketCount(club.m_ref, 3, 1, 10000);
        EXPECT_GE(dearer, 7000);
        EXPECT_LE(dearer, 8900);
        // One level cheaper: 5-20 % more.
        const std::int32_t cheaper = SeasonTicketCount(club.m_ref, 3, 4, 10000);
        EXPECT_GE(cheaper, 10500);
        EXPECT_LE(cheaper, 12000);
    }
    const std::uint32_t state = GlobalRandomState();
    EXPECT_EQ(SeasonTicketCount(club.m_ref, 3, 3, 10000), 10000);
    EXPECT_EQ(GlobalRandomState(), state) << "no draw without a price change";
    // 80 % of 50,000 seats, and 80 % of the fan base.
    W().Stadiums().GetItem(5)->SetCapacity(50000);
    // Equal levels leave the 60,000 unchanged before the caps, and the lower cap wins. Here that
    // is the seats; with 30,000 supporters it is the fan base, 24,000 against 40,000.
    EXPECT_EQ(SeasonTicketCount(club.m_ref, 3, 3, 60000), 40000);
    club.m_supporters = 30000;
    EXPECT_EQ(SeasonTicketCount(club.m_ref, 3, 3, 60000), 24000);
    club.SetLevel(0);
    EXPECT_EQ(SeasonTicketCount(club.m_ref, 3, 3, 60000), 0) << "no division";
    EXPECT_EQ(UpdateSeasonTickets(ObjectRef(9, 3)), 1);
}

TEST_F(FinanceEventsTest, RelegationStateMovesOnOutsideTheTopLeague) {
    Club& club = UserClub();
    club.m_league = ObjectRef(4, 21);
    struct Case {
        std::uint32_t before, after;
    };
    for (const Case& c : {Case{1, 2}, Case{2, 0}, Case{0, 0}}) {
        // Only the relegation bits, which start at bit 13, are replaced, so the other flags keep
        // their values. The state runs from 1 to 2 to 0 and then stays at 0.
        Ledger().flags = (Ledger().flags & ~FinanceLedger::kRelegationMask) | (c.before << 13);
        Ledger().AdvanceRelegationState();
        EXPECT_EQ((Ledger().flags & FinanceLedger::kRelegationMask) >> 13, c.after) << c.before;
    }
}

}  // namespace
}  // namespace varnok::test
