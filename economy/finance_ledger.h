#pragma once
// The books of a club run by a human user. Every movement of money between
// two parties goes through PostClubTransaction: when one side is a user's
// club, the amount is booked in that user's ledger under one of 57
// categories, which fold into 23 buckets (0-10 income, 11-22 expenses) kept
// for this month, last month, this season and last season; the club's cash
// follows the books once a month. Clubs nobody manages keep no books: only
// transfer fees (categories 4, 5 and 6) and category 23 change their cash,
// at once.
//
// One ledger lives in each user manager; it books from AttachToClub (the
// user takes a club) until DetachFromClub (he leaves it). The money is in
// whole pounds; every sum that could pass the 32-bit range is worked out in
// 64 bits and held at the end of the range (NarrowMoney).

#include <cstddef>
#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

class GameClock;

// A summer booking of the ground (kept here, run by the user's finance events).
struct BookingSlot {
    // 1..4; 0 free.
    std::int32_t kind = 0;
    // Game minutes; 0 = free slot.
    std::int32_t date = 0;
    std::int32_t fee = 0;
    std::int32_t extra = 0;
    // Bit 0 accepted, bit 1 July rather than June, bit 2 small and bit 3
    // large damage.
    std::uint8_t flags = 0;
};

class FinanceLedger {
public:
    static constexpr std::size_t kBuckets = 23;
    // Buckets 0..10 are income, 11..22 expenses.
    static constexpr std::size_t kIncomeBuckets = 11;
    static constexpr std::int32_t kCategories = 57;
    // A category that books nothing.
    static constexpr std::int32_t kNoBucket = -1;
    enum Period : std::size_t { kThisMonth, kLastMonth, kThisSeason, kLastSeason, kPeriods };

    static constexpr std::size_t kPriceLevels = 4;
    static constexpr std::int32_t kDefaultPriceLevel = 3;
    static constexpr std::size_t kBookingSlots = 2;

    // Flag word bits.
    static constexpr std::uint32_t kFlagOutOfDate = 1u << 12;
    static constexpr std::uint32_t kRelegationMask = 3u << 13;
    static constexpr std::uint32_t kFlagSeason = 1u << 15;
    static constexpr std::uint32_t kLowHalf = 0xFFFFu;

    // Categories with a rule of their own.
    static constexpr std::int32_t kFeeReceived = 4;
    static constexpr std::int32_t kFeePaid = 5;
    static constexpr std::int32_t kFeeUnbooked = 6;
    static constexpr std::int32_t kCashOnly = 23;
    static constexpr std::int32_t kSponsorBonus = 31;

    // An idle ledger: no club, no bookings, every figure 0, the price levels 3.
    FinanceLedger();
    virtual ~FinanceLedger() = default;

    // Every bucket and total 0, the low half of the flag word, the season-start
    // cash and the further word cleared, the price levels 3, no club, no
    // bookings, no star signing, no sponsor bonus.
    void Reset();
    // Starts the books of a club: its cash as balance, season balance and
    // season-start cash, a fresh sponsor contract, and the opening estimates
    // (global draws). 0; 4, with nothing changed, when the reference is not a
    // club or names no club.
    std::int32_t AttachToClub(ObjectRef club);
    // Ends the books: the club's sponsor contracts are removed, its cash
    // becomes the balance, and the club, buckets and totals are cleared.
    void DetachFromClub();
    // When the totals are out of date, recomputes them and answers the new
    // balance; otherwise answers `value`.
    std::int32_t Recalculate(std::int32_t value);
    // The season end of the club's league (`league` is the ended
    // competition's definition): this season's figures move to last
    // season's, the season balance becomes the season-start cash, and the
    // current user's season flags are set. Any other competition changes
    // nothing. Answers the season balance.
    std::int32_t EndSeason(ObjectRef league);
    // The month end: the club's cash becomes the season balance; this month's
    // figures move to last month's.
    void EndMonth();
    // The ledger's daily part: the club's own money events (ClubEvents),
    // totals brought up to date, and the month end on a new-month step.
    // Nothing while no club is attached. Always 0.
    std::int32_t DailyUpdate(const GameClock& clock);

    // The club's money events (finance_events.cpp). On a new day: the
    // ticket sale 15 days before its league starts, the per-player charge
    // on day 15, the stadium charge on day 9 and the match deal; on a new
    // month a booking offer by the commercial manager's chance; then every
    // booking whose date has passed is settled.
    void ClubEvents(const GameClock& clock);
    // Posts the club's ticket count x its ticket price at the current level
    // (category 19) and records the level as the last sale's. The amount.
    std::int32_t TicketSale();
    // The monthly per-player charge: 4, 3, 2 or 1 (divisions 1-4) x squad
    // players x 100, less 5, 15 or 30 % for a medical centre of level 1-3;
    // 0 outside the four divisions.
    std::int32_t PlayerCharge() const;
    // The chance in percent of a commercial deal before a match with the
    // opponent: 20 - 2 x its league position, moved by the commercial
    // manager's ability band, never below 0; 0 without a league or a
    // commercial manager.
    std::int32_t MatchDealChance(ObjectRef opponent) const;
    // A top-division club may sell a deal for tomorrow's league match.
    void MatchDeal(const GameClock& clock);
    // Draws a summer booking of the ground into a free slot (message 964);
    // false when no slot is free, the user's club events are off, or it is
    // June or July.
    bool OfferBooking(const GameClock& clock);
    // Pays an accepted booking (category 41), draws its damage (message 985
    // and category 42) and frees the slot; an unaccepted one keeps its slot.
    void SettleBooking(std::size_t slot);
    // The new season's step of the relegation state: out of the top league
    // 1 becomes 2 and 2 becomes 0; in it a position below 17 makes it 1.
    void AdvanceRelegationState();
    // Clears the star signing when it is `ref` (the player left the club).
    void ForgetReference(ObjectRef ref);
    // Books a transaction this ledger was found for (PostClubTransaction's
    // third step), then recalculates.
    void Book(ObjectRef payee, ObjectRef payer, std::int32_t amount, std::int32_t category);

    // Wrapping sum of every bucket, the twelve totals, the price levels, the
    // club and star-signing references (index + type << 24), the last
    // sponsor bonus, every field of both booking slots and the flag word's
    // fields (two ticket percentages in bits 0-5 and 6-11, bit 12, the
    // relegation state, bit 15).
    std::uint32_t Checksum() const;

    // The bucket a category books into (kNoBucket for 6, 21, 23 and anything
    // outside 0..56); categories 4 and 5 book only for the ledger's own club.
    static std::int32_t BucketOfCategory(std::int32_t category);

    std::int32_t IncomeOf(Period period) const;
    std::int32_t ExpensesOf(Period period) const;

    std::int32_t buckets[kPeriods][kBuckets] = {};
    std::int32_t balance = 0;
    std::int32_t lastMonthBalance = 0;
    std::int32_t seasonBalance = 0;
    std::int32_t lastSeasonBalance = 0;
    std::int32_t monthIncome = 0;
    std::int32_t lastMonthIncome = 0;
    std::int32_t seasonIncome = 0;
    std::int32_t lastSeasonIncome = 0;
    std::int32_t monthExpenses = 0;
    std::int32_t lastMonthExpenses = 0;
    std::int32_t seasonExpenses = 0;
    std::int32_t lastSeasonExpenses = 0;
    std::int32_t seasonStartCash = 0;
    // The current ticket-price level (0-6), the level of the last ticket
    // sale, and two more kept and saved.
    std::int32_t priceLevels[kPriceLevels] = {};
    std::int32_t further = 0;
    ObjectRef club;
    BookingSlot bookings[kBookingSlots];
    // A new signing among the club's three best players.
    ObjectRef starSigning;
    // The amount of the last category-31 posting.
    std::int32_t lastSponsorBonus = 0;
    std::uint32_t flags = 0;

private:
    void AddToBucket(std::int32_t bucket, std::int32_t amount);
    void ClearFigures();
    // The current period's buckets and totals become the previous period's;
    // the current ones start again from 0.
    void RollOver(Period current, Period previous, std::int32_t& income, std::int32_t& lastIncome,
                  std::int32_t& expenses, std::int32_t& lastExpenses);
    void FillOpeningEstimates(std::int32_t month);
};

// Moves `amount` of a category (0..56) from payer to payee: booked in the
// ledger of a user managing the payer's club, else the payee's; between two
// clubs without a ledger only categories 4, 5, 6 and 23 change cash.
void PostClubTransaction(ObjectRef payee, ObjectRef payer, std::int32_t amount, std::int32_t category);

// A base ticket price at a price level 0..6 (+60 %, +30 %, +10 %, 0, -10 %,
// -30 %, -50 %), kept to 16 bits; the price itself for another level.
std::int32_t AdjustedTicketPrice(std::int32_t price, std::int32_t level);
// A club's ticket count for the new season from this season's `count`:
// raised or lowered by its league position and by the change of price level
// (previous - current; one global draw when they differ), held to 80 % of
// its stadium and of its level-scaled fan base. 0 for a club without a
// division.
std::int32_t SeasonTicketCount(ObjectRef club, std::int32_t previous, std::int32_t current,
                               std::int32_t count);
// Stores the club's new season-ticket count (levels 3 and 3, or its user's
// ledger's), and for a user's club moves the relegation state on. 0; 1 for
// a reference naming no club, 4 for a club without the set-up flag.
std::int32_t UpdateSeasonTickets(ObjectRef club);

}  // namespace varnok
