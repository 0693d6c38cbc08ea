// The money a user's club earns and spends outside its contracts, run by
// its ledger every day: the yearly ticket sale three weeks before the league
// starts, the monthly per-player and stadium charges, a commercial deal
// before league matches, and summer bookings of the ground with a risk of
// damage. Also the clubs' season-ticket counts for the new season.

#include <cstdint>

#include "base/club_chairman.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/finance_ledger.h"
#include "economy/finance_world.h"
#include "economy/money.h"
#include "economy/offer.h"
#include "inbox/message_ids.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/person.h"
#include "people/staff.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/stadium.h"

namespace varnok {

namespace {

// The ticket sale runs on the day that lies 14 to 15 days before the league
// starts.
constexpr std::uint32_t kSaleWindowStart = 15u * kMinutesPerDay;
// The start of the window is included and its end is not, so it is exactly one day wide and a
// check made once a day falls into it once.
constexpr std::uint32_t kSaleWindowEnd = kMinutesPerFortnight;

// Categories.
constexpr std::int32_t kTicketSaleCategory = 19;
constexpr std::int32_t kPlayerChargeCategory = 17;
constexpr std::int32_t kStadiumChargeCategory = 32;
constexpr std::int32_t kMatchDealCategory = 40;
constexpr std::int32_t kBookingFeeCategory = 41;
constexpr std::int32_t kBookingDamageCategory = 42;

// Counterparts.
constexpr ObjectRef kTicketBuyers{3, ObjectType::kStadium};
constexpr ObjectRef kLeagueBody{2, ObjectType::kReferee};
constexpr ObjectRef kGroundAuthority{1, ObjectType::kStadium};

// Messages.
constexpr std::int32_t kMatchDealMessage = msgid::kMatchDaySponsorship;
constexpr std::int32_t kBookingOffered = msgid::kGroundBookingOffered;
constexpr std::int32_t kBookingDamaged = 985;

// Indexed by division, in hundreds per player. Entry 0 is a filler, as PlayerCharge turns away
// divisions outside 1 to 4.
constexpr std::int32_t kPlayerChargeFactor[5] = {0, 4, 3, 2, 1};
// Percent taken off the player charge, indexed by the medical centre's level, which therefore has
// to lie within 0 to 3.
constexpr std::int32_t kMedicalReduction[4] = {0, 5, 15, 30};
// Percent chance of a booking offer each month, indexed by the commercial manager's ability band;
// callers admit bands 1 to 6 only.
constexpr std::int32_t kBookingChance[7] = {0, 0, 5, 15, 25, 50, 75};
// Percentage points added to the match deal chance, by the same band; band 4 is neutral.
constexpr std::int32_t kDealBandAdjustment[7] = {0, -6, -4, -2, 0, 2, 4};
// Tenths of the base price added at each price level: level 0 is 60 percent dearer, level 3
// neutral and level 6 half price. A lower level thus means a higher price, which SeasonTicketCount
// relies on.
constexpr std::int32_t kTicketAdjustment[7] = {6, 3, 1, 0, -1, -3, -5};

constexpr std::uint8_t kBookingAccepted = 0x1;
// Clear means June. A second booking reads this bit of the first to pick the other month.
constexpr std::uint8_t kBookingInJuly = 0x2;
constexpr std::uint8_t kSmallDamage = 0x4;
constexpr std::uint8_t kLargeDamage = 0x8;

// Answers 0 to n - 1; n must not be 0. Each call advances the global generator, so adding,
// dropping or reordering draws changes the random results that follow.
std::int64_t Draw(std::uint32_t n) {
    return NextGlobalRandom() % n;
}

std::int32_t Division(const Club& club) {
    return static_cast<std::int32_t>(club.LevelValue());
}

const CommercialManager* CommercialManagerOf(const Club& club) {
    return club.GetRoster() ? club.GetRoster()->GetCommercialManager() : nullptr;
}

std::int32_t StadiumCapacity(const Club& club) {
    const Stadium* stadium = refs::ToStadium(club.m_stadium);
    return stadium ? stadium->GetCapacity() : 0;
}

// The club's place in the current table of its running league; 0 when it
// has none.
std::int32_t LeaguePosition(const Club& club, std::int32_t* teams) {
    // Callers must treat 0 as no place, not as a rank. The team count is filled in even when the
    // club itself has no row in the table.
    const Competition* league = club.RunningLeague();
    if (teams) *teams = 0;
    if (!league) return 0;
    const CompetitionTable& table = league->GetCurrentTable();
    if (teams) *teams = table.RowCount();
    const std::int32_t row = table.GetClubRowIndex(club.m_ref);
    return row > 0 ? row : 0;
}

}  // namespace

std::int32_t AdjustedTicketPrice(std::int32_t price, std::int32_t level) {
    if (level < 0 || level > 6) return static_cast<std::uint16_t>(price);
    // The adjustment is truncated toward zero: a price of 20 becomes 26 at level 1 and 14 at level
    // 5, while 15 at level 2 gains 1 and becomes 16. The result is cut to 16 bits.
    return static_cast<std::uint16_t>(price + price * kTicketAdjustment[level] / 10);
}

std::int32_t FinanceLedger::TicketSale() {
    const Club* found = refs::ToClub(club);
    if (!found) return 0;
    // Despite its name, m_crowd_capacity holds the season-ticket count that UpdateSeasonTickets
    // stores. 10000 tickets at an adjusted price of 26 bring in 260000.
    const std::int64_t amount = static_cast<std::int64_t>(found->m_crowd_capacity) *
                                AdjustedTicketPrice(found->m_ticket_price, priceLevels[0]);
    const std::int32_t money = NarrowMoney(amount);
    // The club stands first in PostClubTransaction when it earns and second when it pays, as in
    // the other calls here.
    PostClubTransaction(club, kTicketBuyers, money, kTicketSaleCategory);
    // Remembers the level the tickets were sold at, so that UpdateSeasonTickets can compare it
    // with the level set by then.
    priceLevels[1] = priceLevels[0];
    return money;
}

std::int32_t FinanceLedger::PlayerCharge() const {
    const Club* found = refs::ToClub(club);
    if (!found) return 0;
    const std::int32_t division = Division(*found);
    if (division < 1 || division > 4) return 0;
    const std::int64_t players = found->GetRoster() ? found->GetRoster()->ListSquadPlayers(nullptr) : 0;
    std::int64_t charge = kPlayerChargeFactor[division] * players * 100;
    const Offer* centre = found->GetMedicalCentre();
    // In division 1, 25 players cost 4 * 25 * 100 = 10000; a level 2 centre takes off 15 percent,
    // which leaves 8500.
    charge -= charge * kMedicalReduction[centre ? centre->ValidLevel() : 0] / 100;
    return NarrowMoney(charge);
}

std::int32_t FinanceLedger::MatchDealChance(ObjectRef opponent) const {
    const Club* other = refs::ToClub(opponent);
    const Club* own = refs::ToClub(club);
    const CommercialManager* commercial = own ? CommercialManagerOf(*own) : nullptr;
    if (!other || other->m_league.index == 0 || !commercial) return 0;
    const std::int32_t band = commercial->GetAbilityBand();
    // The better the opponent's place, the likelier the deal. A third-placed opponent gives 20 - 6
    // = 14 percent, and a manager of band 6 raises it to 18. From tenth place down the base is 0
    // or less, so only a band above 4 can lift it, and a negative result counts as 0.
    std::int32_t chance = 20 - 2 * LeaguePosition(*other, nullptr);
    if (band >= 1 && band <= 6) chance += kDealBandAdjustment[band];
    return chance < 0 ? 0 : chance;
}

void FinanceLedger::MatchDeal(const GameClock& clock) {
    const Club* own = refs::ToClub(club);
    GameWorld* world = CurrentWorld();
    if (!own || !world || Division(*own) != 1 || own->m_league.type != ObjectType::kLeagueDefinition) return;
    const CompetitionDefinition* league = world->Definitions().GetItem(own->m_league.index);
    const FixtureSystem* fixtures = world->Competitions().GetFixtureSystem();
    if (!league || (league->Flags1() & 1u) == 0 || !fixtures) return;
    // The deal is struck the day before the match, so it depends on this being called once a day;
    // a second call that day could pay again.
    const Fixture* fixture = fixtures->FindTomorrowsFixture(club, league->GetRef());
    if (!fixture || fixture->IsFriendly()) return;
    const ObjectRef opponent = fixture->HomeRef() == club ? fixture->AwayRef() : fixture->HomeRef();
    const std::int32_t chance = MatchDealChance(opponent);
    const CommercialManager* commercial = CommercialManagerOf(*own);
    // The draw is made before the manager is checked, so it uses up a random number even when the
    // chance is 0.
    if (Draw(100) >= chance || !commercial) return;
    PackedDate today;
    today.SetFromMinutes(clock.GetMinutes());
    // The sum grows by 10000 a year: 150000 in the first game year, 170000 in the third.
    const std::int32_t amount =
        NarrowMoney(150000 + (static_cast<std::int64_t>(today.Year()) - kFirstGameYear) * 10000);
    PostClubTransaction(club, ObjectRef(), amount, kMatchDealCategory);
    PostWorldMessage(commercial->GetRef(), kMatchDealMessage, {opponent, club, amount});
}

bool FinanceLedger::OfferBooking(const GameClock& clock) {
    // A date of 0 marks a free slot. With both taken there is no offer.
    BookingSlot* slot =
        bookings[0].date == 0 ? &bookings[0] : (bookings[1].date == 0 ? &bookings[1] : nullptr);
    FinanceWorld& users = GetFinanceWorld();
    if (!slot || (!users.CurrentUserRef().IsNull() && !users.UserClubFlag())) return false;
    PackedDate today;
    today.SetFromMinutes(clock.GetMinutes());
    if (today.Month() == 6 || today.Month() == 7) return false;
    const Club* found = refs::ToClub(club);
    const auto kind = static_cast<std::int32_t>(Draw(4) + 1);
    // Offers made from August on are for next summer, those from January to May for the same year;
    // June and July have already returned.
    const auto year = static_cast<std::uint32_t>(today.Year() + (today.Month() >= 6 ? 1 : 0));
    // The day falls between the 5th and the 24th, so it exists in either month.
    const auto day = static_cast<std::uint32_t>(Draw(20) + 5);
    bool july = false;
    // With the first slot taken, the new booking goes to the month the first does not use;
    // otherwise the month is an even draw.
    if (bookings[0].date != 0) {
        july = (bookings[0].flags & kBookingInJuly) == 0;
    } else {
        july = Draw(2) == 1;
    }
    const std::uint32_t date = PackedDate::Make(year, july ? 7 : 6, day, 12, 0).ToMinutes();
    // The base fee runs from 4000 to 5000 in steps of 100, and the division scales it: 400000 to
    // 500000 in division 1, 80000 to 100000 in division 4, 40000 to 50000 in any other case.
    std::int64_t fee = (Draw(11) + 40) * 100;
    switch (found ? Division(*found) : 0) {
        case 1:
            fee *= 100;
            break;
        case 2:
            fee *= 75;
            break;
        case 3:
            fee *= 50;
            break;
        case 4:
            fee *= 20;
            break;
        default:
            fee *= 10;
            break;
    }
    slot->kind = kind;
    slot->date = static_cast<std::int32_t>(date);
    slot->fee = NarrowMoney(fee);
    // Overwrites all flags, so a new offer starts out not accepted, and SettleBooking pays nothing
    // for it until that bit is set.
    slot->flags = july ? kBookingInJuly : 0;
    PostWorldMessage(ChairmanOf(club), kBookingOffered, {slot->fee, club});
    return true;
}

void FinanceLedger::SettleBooking(std::size_t index) {
    if (index >= kBookingSlots) return;
    BookingSlot& slot = bookings[index];
    if ((slot.flags & kBookingAccepted) == 0) return;
    PostClubTransaction(club, ObjectRef(), slot.fee, kBookingFeeCategory);
    // One draw decides the damage: 0 to 9 is large, costing 50000 to 500000; 10 to 34 is small,
    // costing 10000 to 100000; the remaining 65 percent do none. Costs come in steps of 1000.
    const std::int64_t r = Draw(100);
    std::int32_t cost = 0;
    if (r <= 9) {
        cost = static_cast<std::int32_t>(Draw(451) * 1000 + 50000);
        slot.flags |= kLargeDamage;
    } else if (r <= 34) {
        cost = static_cast<std::int32_t>(Draw(91) * 1000 + 10000);
        slot.flags |= kSmallDamage;
    }
    if (cost != 0) {
        // 985 is in none of the selector lists, so it never reaches the
        // inbox; the cost is charged all the same.
        PostWorldMessage(ChairmanOf(club), kBookingDamaged, {cost});
        PostClubTransaction(ObjectRef(), club, cost, kBookingDamageCategory);
    }
    // Resetting the date to 0 frees the slot for OfferBooking. It has to come last, since slot
    // refers to the ledger's own entry and the fee is read from it above.
    slot = BookingSlot{};
}

// Runs the club's dated events. The sale, the charges and the match deal depend on the new-day
// signal and the booking offer on the new-month signal, while due bookings are looked for on every
// call.
void FinanceLedger::ClubEvents(const GameClock& clock) {
    const Club* found = refs::ToClub(club);
    if (!found) return;
    const std::uint32_t now = clock.GetMinutes();
    if (clock.IsNewDay()) {
        GameWorld* world = CurrentWorld();
        const CompetitionDefinition* league = world && found->m_league.index != 0
                                                  ? world->Definitions().GetItem(found->m_league.index)
                                                  : nullptr;
        if (league) {
            const auto start = static_cast<std::uint32_t>(league->SeasonStart());
            // The times are unsigned, so the first test keeps the subtractions from wrapping for a
            // start less than 15 days into the count. A start at minute 144000 gives a sale from
            // 122400 up to, but not including, 123840.
            if (start >= kSaleWindowStart && now >= start - kSaleWindowStart &&
                now < start - kSaleWindowEnd) {
                TicketSale();
                flags |= kFlagOutOfDate;
            }
        }
        PackedDate today;
        today.SetFromMinutes(now);
        if (today.Day() == 15) PostClubTransaction(kLeagueBody, club, PlayerCharge(), kPlayerChargeCategory);
        if (today.Day() == 9) {
            // The division comes first, so only full blocks of 5000 places are charged: 32000
            // places cost 6 * 25000 = 150000, and a ground below 5000 costs nothing.
            const std::int64_t charge = static_cast<std::int64_t>(StadiumCapacity(*found) / 5000) * 25000;
            PostClubTransaction(kGroundAuthority, club, NarrowMoney(charge), kStadiumChargeCategory);
        }
        MatchDeal(clock);
    }
    if (clock.IsNewMonth()) {
        if (const CommercialManager* commercial = CommercialManagerOf(*found)) {
            const std::int32_t band = commercial->GetAbilityBand();
            // The chance is drawn before the band is checked, so a club with a commercial manager
            // uses up one number each month.
            const std::int64_t r = Draw(100);
            if (band >= 1 && band <= 6 && r < kBookingChance[band]) OfferBooking(clock);
        }
    }
    // Bookings are dated at noon and must lie strictly in the past, so one is settled at the first
    // call after 12:00 on its day.
    for (std::size_t i = 0; i < kBookingSlots; ++i) {
        const BookingSlot& slot = bookings[i];
        if (slot.date != 0 && static_cast<std::uint32_t>(slot.date) < now) SettleBooking(i);
    }
}

// Works out the new season's ticket count in three steps: the club's place in the table scales the
// old count, a change of price level moves it by a random percentage, and the ground and the fan
// base cap it.
std::int32_t SeasonTicketCount(ObjectRef clubRef, std::int32_t previous, std::int32_t current,
                               std::int32_t count) {
    const Club* club = refs::ToClub(clubRef);
    if (!club || club->LevelValue() == 0) return 0;
    std::int64_t tickets = count;
    std::int32_t teams = 0;
    std::int32_t position = LeaguePosition(*club, &teams);
    if (teams > 0) {
        if (position < 1) position = 1;
        if (position > teams) position = teams;
        // The place as a percentage of the table, rounded down: third of 20 gives 15 and still
        // falls in the top group, while 18th gives 90 and keeps 65 percent of the tickets.
        const std::int32_t share = position * 100 / teams;
        if (share <= 15) {
            // Small counts grow fastest: up to 5000 doubles, up to 10000 gains half, and anything
            // above gains 15 percent. So 8000 tickets become 12000.
            tickets = tickets * (count <= 5000 ? 200 : (count > 10000 ? 115 : 150)) / 100;
        } else if (share <= 34) {
            tickets = tickets * 110 / 100;
        } else if (share <= 50) {
            tickets = tickets * 105 / 100;
        } else if (share <= 67) {
            tickets = tickets * 90 / 100;
        } else if (share <= 88) {
            tickets = tickets * 85 / 100;
        } else {
            tickets = tickets * 65 / 100;
        }
    }
    // Positive when the level has dropped, which means a dearer ticket and lost sales; negative
    // when it has become cheaper. An unchanged level draws no random number.
    const std::int32_t step = previous - current;
    if (step != 0) {
        const std::int64_t r = NextGlobalRandom();
        // Losses are 0 to 10 percent for one level, 11 to 30 for two and 31 to 50 for three or
        // more. Gains are 5 to 20, 21 to 35 and 36 to 50 percent.
        if (step == 1) {
            tickets -= tickets * (r % 11) / 100;
        } else if (step == 2) {
            tickets -= tickets * (r % 20 + 11) / 100;
        } else if (step >= 3) {
            tickets -= tickets * (r % 20 + 31) / 100;
        } else if (step == -1) {
            tickets += tickets * (r % 16 + 5) / 100;
        } else if (step == -2) {
            tickets += tickets * (r % 15 + 21) / 100;
        } else {
            tickets += tickets * (r % 15 + 36) / 100;
        }
    }
    // Both caps are 80 percent, so 40000 places allow at most 32000 season tickets, and a club
    // without a stadium ends up with 0.
    const std::int64_t seatCap = static_cast<std::int64_t>(StadiumCapacity(*club)) * 80 / 100;
    const std::int64_t fanCap = static_cast<std::int64_t>(club->ScaledFanBase()) * 80 / 100;
    if (tickets > seatCap) tickets = seatCap;
    if (tickets > fanCap) tickets = fanCap;
    return tickets < 0 ? 0 : NarrowMoney(tickets);
}

std::int32_t UpdateSeasonTickets(ObjectRef clubRef) {
    Club* club = refs::ToClub(clubRef);
    if (!club) return 1;
    if (Club::SetUp::Get(club->m_first_kit_word) == 0) return 4;
    FinanceLedger* ledger = GetFinanceWorld().FindUserLedger(clubRef);
    // A club without a user ledger gets the same default for both levels, so no price effect
    // applies to it.
    const std::int32_t previous = ledger ? ledger->priceLevels[1] : FinanceLedger::kDefaultPriceLevel;
    const std::int32_t current = ledger ? ledger->priceLevels[0] : FinanceLedger::kDefaultPriceLevel;
    club->m_crowd_capacity = static_cast<std::uint32_t>(
        SeasonTicketCount(clubRef, previous, current, static_cast<std::int32_t>(club->m_crowd_capacity)));
    // Each call moves the relegation state on by a step, so running this twice in a season would
    // also age that state twice.
    if (ledger) ledger->AdvanceRelegationState();
    return 0;
}

void FinanceLedger::AdvanceRelegationState() {
    const Club* found = refs::ToClub(club);
    if (!found) return;
    // The state sits in the flags from bit 13 up. A place below 17th in the league with index 1
    // sets it to 1; the next call that finds the club in another league, or in none, makes it 2,
    // and one more makes it 0. A place of 17th or better in league 1 leaves it as it is.
    std::uint32_t state = (flags & kRelegationMask) >> 13;
    const GameWorld* world = CurrentWorld();
    const CompetitionDefinition* league =
        world && found->m_league.index != 0 ? world->Definitions().GetItem(found->m_league.index) : nullptr;
    if (!league || league->GetRef().index != 1) {
        if (state == 1) {
            state = 2;
        } else if (state == 2) {
            state = 0;
        }
    } else if (LeaguePosition(*found, nullptr) > 17) {
        state = 1;
    }
    // Replaces only the state's bits; the other ledger flags keep their values.
    flags = (flags & ~kRelegationMask) | (state << 13);
}

}  // namespace varnok
