/*
 * Keeps a managed club's accounts by summing postings into period buckets and deriving totals and
 * balances from them. PostClubTransaction picks a ledger and calls Book, which adds to the month
 * and season buckets and has Recalculate refresh the totals; without a ledger, a few categories
 * change club cash directly. Bookings leave the ledger's own club's cash alone until the month
 * closes, so the balance is that cash plus the month's result. DailyUpdate runs the money events,
 * refreshes the totals and then closes the month; the order matters because a rollover moves the
 * totals as they stand.
 */
#include "economy/finance_ledger.h"

#include <array>

#include "base/random.h"
#include "economy/contract_list.h"
#include "economy/finance_world.h"
#include "economy/money.h"
#include "people/user_flags.h"
#include "world/game_clock.h"
#include "world/game_world.h"

namespace varnok {

namespace {

constexpr std::int32_t kNone = FinanceLedger::kNoBucket;

// The bucket of each category 0..56.
constexpr std::array<std::int32_t, FinanceLedger::kCategories> kCategoryBuckets{
    17, 18,    18, 11,    9,  20, kNone, 16, 16, 16,  // 0-9
    16, 15,    14, 10,    10, 19, 19,    12, 7,  7,   // 10-19
    5,  kNone, 5,  kNone, 6,  1,  1,     16, 0,  4,   // 20-29
    4,  4,     13, 6,     13, 19, 8,     10, 21, 22,  // 30-39
    10, 10,    22, 22,    10, 0,  0,     2,  10, 10,  // 40-49
    22, 22,    10, 22,    10, 22, 16,                 // 50-56
};

// Bucket numbers of the opening estimates.
constexpr std::int32_t kEstimateGate = 5;
constexpr std::int32_t kEstimateSponsor = 4;
constexpr std::int32_t kEstimateShop = 6;
constexpr std::int32_t kEstimateOtherIncome = 10;
constexpr std::int32_t kEstimateWages = 17;
constexpr std::int32_t kEstimateSquadCharge = 12;
constexpr std::int32_t kEstimateStadium = 13;
constexpr std::int32_t kEstimateStaff = 16;
constexpr std::int32_t kEstimateMedical = 21;
constexpr std::int32_t kEstimateOtherCosts = 22;

// r(n): the next global draw modulo n.
std::int64_t Draw(std::uint32_t n) {
    // The result lies in 0..n-1, and n must not be 0. Each call uses up one value of the shared
    // sequence, so adding or reordering calls changes later draws.
    return NextGlobalRandom() % n;
}

std::int64_t SumOf(const std::int32_t* values, std::size_t count) {
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += values[i];
    return sum;
}

std::int32_t ClubCash(ObjectRef club) {
    std::int32_t cash = 0;
    GetFinanceWorld().GetClubCash(club, &cash);
    return cash;
}

// Adds a signed amount to a club's cash at once.
void ChangeClubCash(ObjectRef club, std::int64_t change) {
    std::int32_t cash = 0;
    if (!GetFinanceWorld().GetClubCash(club, &cash)) return;
    // The sum is formed in 64 bits and then held in range, so cash near the limit does not wrap.
    GetFinanceWorld().SetClubCash(club, NarrowMoney(cash + change));
}

std::uint32_t RefSum(ObjectRef ref) {
    return ref.index + (static_cast<std::uint32_t>(ref.type) << 24);
}

}  // namespace

// The member initialisers leave the price levels at 0; Reset brings them to the default of 3.
FinanceLedger::FinanceLedger() {
    Reset();
}

void FinanceLedger::ClearFigures() {
    for (auto& period : buckets) {
        for (std::int32_t& bucket : period) bucket = 0;
    }
    balance = lastMonthBalance = seasonBalance = lastSeasonBalance = 0;
    monthIncome = lastMonthIncome = seasonIncome = lastSeasonIncome = 0;
    monthExpenses = lastMonthExpenses = seasonExpenses = lastSeasonExpenses = 0;
}

void FinanceLedger::Reset() {
    ClearFigures();
    flags &= ~kLowHalf;
    seasonStartCash = 0;
    further = 0;
    for (std::int32_t& level : priceLevels) level = kDefaultPriceLevel;
    club = ObjectRef();
    for (BookingSlot& slot : bookings) slot = BookingSlot{};
    starSigning = ObjectRef();
    lastSponsorBonus = 0;
}

std::int32_t FinanceLedger::BucketOfCategory(std::int32_t category) {
    if (category < 0 || category >= kCategories) return kNoBucket;
    return kCategoryBuckets[static_cast<std::size_t>(category)];
}

std::int32_t FinanceLedger::IncomeOf(Period period) const {
    return NarrowMoney(SumOf(buckets[period], kIncomeBuckets));
}

std::int32_t FinanceLedger::ExpensesOf(Period period) const {
    return NarrowMoney(SumOf(buckets[period] + kIncomeBuckets, kBuckets - kIncomeBuckets));
}

void FinanceLedger::AddToBucket(std::int32_t bucket, std::int32_t amount) {
    // kNoBucket is -1 and stops here, so a category without a bucket changes no figure and does
    // not mark the totals out of date.
    if (bucket < 0 || bucket >= static_cast<std::int32_t>(kBuckets)) return;
    for (Period period : {kThisMonth, kThisSeason}) {
        std::int32_t& figure = buckets[period][static_cast<std::size_t>(bucket)];
        figure = NarrowMoney(static_cast<std::int64_t>(figure) + amount);
    }
    flags |= kFlagOutOfDate;
}

std::int32_t FinanceLedger::AttachToClub(ObjectRef newClub) {
    ClubFinanceFacts facts;
    if (!newClub.IsClub() || !GetFinanceWorld().GetClubFinanceFacts(newClub, &facts)) return 4;
    club = newClub;
    ClearFigures();
    balance = seasonBalance = seasonStartCash = facts.cash;
    for (std::int32_t& level : priceLevels) level = kDefaultPriceLevel;
    // Unlike Reset, this clears the high half too. With kFlagOutOfDate off, the balances just set
    // stand until the first booking.
    flags = 0;
    further = 0;
    starSigning = ObjectRef();
    lastSponsorBonus = 0;
    GetFinanceWorld().GiveSponsorContract(club);
    for (BookingSlot& slot : bookings) slot = BookingSlot{};
    const GameWorld* world = CurrentWorld();
    FillOpeningEstimates(world ? world->Clock().Date().Month() : 0);
    return 0;
}

void FinanceLedger::FillOpeningEstimates(std::int32_t month) {
    ClubFinanceFacts facts;
    GetFinanceWorld().GetClubFinanceFacts(club, &facts);
    const std::int64_t capacity = facts.stadiumCapacity;
    std::int64_t estimate[kBuckets] = {};

    // The added 5 and 1 keep the divisors above 0. For a capacity of 20,000, months 7 and 8 give
    // 200,000 / 5..15, so 13,333 to 40,000; other months give 1,000,000 / 1..10, so 100,000 to
    // 1,000,000.
    estimate[kEstimateGate] =
        (month == 7 || month == 8) ? capacity * 10 / (Draw(11) + 5) : capacity * 50 / (Draw(10) + 1);
    if (facts.division == 1)
        estimate[kEstimateSponsor] = (Draw(301) + 100) * 1000;
    else if (facts.division == 2)
        estimate[kEstimateSponsor] = (Draw(201) + 50) * 1000;
    else
        estimate[kEstimateSponsor] = (Draw(51) + 50) * 1000;
    static constexpr std::int64_t kShopBase[] = {0, 50000, 100000, 250000};
    // Level 0 still makes a draw and gives 0 to 49,000. A level outside 0..3 makes none, which
    // shifts the draws after it.
    if (facts.shopLevel >= 0 && facts.shopLevel <= 3) {
        estimate[kEstimateShop] = Draw(50) * 1000 + kShopBase[facts.shopLevel];
    }
    if (facts.division == 1)
        estimate[kEstimateOtherIncome] = (Draw(101) + 100) * 100;
    else if (facts.division == 2)
        estimate[kEstimateOtherIncome] = (Draw(50) + 50) * 100;
    else
        estimate[kEstimateOtherIncome] = Draw(51) * 100;
    estimate[kEstimateWages] = 4 * facts.squadWeeklyWages;
    estimate[kEstimateSquadCharge] = 500 * static_cast<std::int64_t>(facts.squadPlayers);
    estimate[kEstimateStadium] = 5 * capacity;
    if (facts.division == 1)
        estimate[kEstimateStaff] = (Draw(101) + 100) * 1000;
    else if (facts.division == 2)
        estimate[kEstimateStaff] = (Draw(50) + 50) * 1000;
    else
        estimate[kEstimateStaff] = Draw(51) * 1000;
    static constexpr std::int64_t kMedicalFee[] = {0, 8000, 25000, 48000};
    if (facts.medicalLevel >= 1 && facts.medicalLevel <= 3)
        estimate[kEstimateMedical] = kMedicalFee[facts.medicalLevel];
    if (facts.division == 1)
        estimate[kEstimateOtherCosts] = (Draw(101) + 100) * 100;
    else if (facts.division == 2)
        estimate[kEstimateOtherCosts] = (Draw(50) + 50) * 100;
    else
        estimate[kEstimateOtherCosts] = Draw(51) * 100;

    std::int64_t income = 0;
    std::int64_t expenses = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) {
        // Each figure is narrowed before it is added, so the totals are built from the stored
        // buckets. This month's buckets get no estimate and stay 0.
        const std::int32_t figure = NarrowMoney(estimate[b]);
        buckets[kLastMonth][b] = figure;
        buckets[kThisSeason][b] = figure;
        (b < kIncomeBuckets ? income : expenses) += figure;
    }
    lastMonthIncome = seasonIncome = NarrowMoney(income);
    lastMonthExpenses = seasonExpenses = NarrowMoney(expenses);
    lastMonthBalance = balance;
}

// The contract search and the cash write both need the club reference, and the balance must reach
// the club before ClearFigures zeroes it, so the clearing comes last.
void FinanceLedger::DetachFromClub() {
    if (GameWorld* world = CurrentWorld()) {
        world->Contracts().RemoveBetween(club, ObjectRef(club.index, ObjectType::kFinanceRecord));
    }
    GetFinanceWorld().SetClubCash(club, balance);
    club = ObjectRef();
    ClearFigures();
}

std::int32_t FinanceLedger::Recalculate(std::int32_t value) {
    if ((flags & kFlagOutOfDate) == 0) return value;
    monthIncome = IncomeOf(kThisMonth);
    seasonIncome = IncomeOf(kThisSeason);
    monthExpenses = ExpensesOf(kThisMonth);
    seasonExpenses = ExpensesOf(kThisSeason);
    // The month's result is added to the club's stored cash, not to the old balance, so repeated
    // runs do not count a booking twice. Cash of 1,000,000 with 50,000 income and 20,000 expenses
    // gives 1,030,000.
    balance = NarrowMoney(static_cast<std::int64_t>(ClubCash(club)) + monthIncome - monthExpenses);
    seasonBalance = NarrowMoney(static_cast<std::int64_t>(seasonStartCash) + seasonIncome - seasonExpenses);
    flags &= ~kFlagOutOfDate;
    return balance;
}

// Moves the totals as stored, without summing the buckets again, so they must be up to date before
// the call. The two periods must differ, or the figures would be lost. Balances are left to the
// caller.
void FinanceLedger::RollOver(Period current, Period previous, std::int32_t& income, std::int32_t& lastIncome,
                             std::int32_t& expenses, std::int32_t& lastExpenses) {
    for (std::size_t b = 0; b < kBuckets; ++b) {
        buckets[previous][b] = buckets[current][b];
        buckets[current][b] = 0;
    }
    lastIncome = income;
    lastExpenses = expenses;
    income = 0;
    expenses = 0;
}

std::int32_t FinanceLedger::EndSeason(ObjectRef league) {
    ClubFinanceFacts facts;
    // The null test keeps a club without a league from matching an empty reference.
    if (!club.IsClub() || !GetFinanceWorld().GetClubFinanceFacts(club, &facts) || league.IsNull() ||
        !(league == facts.league)) {
        return seasonBalance;
    }
    RollOver(kThisSeason, kLastSeason, seasonIncome, lastSeasonIncome, seasonExpenses, lastSeasonExpenses);
    lastSeasonBalance = seasonBalance;
    // The season buckets are now 0, so later recalculations need this sum as their base to carry
    // the finished season's result forward.
    seasonStartCash = seasonBalance;
    flags &= ~kFlagSeason;
    GetFinanceWorld().ChangeCurrentUserFlags(kUserFlagsSeasonEndSet, kUserFlagsSeasonEndCleared);
    return seasonBalance;
}

void FinanceLedger::EndMonth() {
    // Writing the cash and zeroing the month belong together: Recalculate adds the month's figures
    // to the club's cash, so figures left in place would be counted twice.
    GetFinanceWorld().SetClubCash(club, seasonBalance);
    RollOver(kThisMonth, kLastMonth, monthIncome, lastMonthIncome, monthExpenses, lastMonthExpenses);
    lastMonthBalance = balance;
}

std::int32_t FinanceLedger::DailyUpdate(const GameClock& clock) {
    if (!club.IsClub()) return 0;
    ClubEvents(clock);
    Recalculate(balance);
    if (clock.IsNewMonth()) EndMonth();
    return 0;
}

void FinanceLedger::ForgetReference(ObjectRef ref) {
    if (starSigning == ref) starSigning = ObjectRef();
}

// A fee touches one side per call: category 4 concerns the payee, category 5 the payer. If that
// side is the ledger's club, the amount goes into a bucket; otherwise the other club's cash
// changes at once. When the user's club A pays B 100, category 5 books a cost of 100 for A and
// category 4 raises B's cash by 100.
void FinanceLedger::Book(ObjectRef payee, ObjectRef payer, std::int32_t amount, std::int32_t category) {
    switch (category) {
        case kFeeReceived:
            if (club == payee)
                AddToBucket(BucketOfCategory(category), amount);
            else
                ChangeClubCash(payee, amount);
            break;
        case kFeePaid:
            if (club == payer)
                AddToBucket(BucketOfCategory(category), amount);
            else
                ChangeClubCash(payer, -static_cast<std::int64_t>(amount));
            break;
        case kSponsorBonus:
            AddToBucket(BucketOfCategory(category), amount);
            lastSponsorBonus = amount;
            break;
        // Categories 6 and 23 also land here and have no bucket, so they change nothing; they move
        // cash only when no ledger is found.
        default:
            AddToBucket(BucketOfCategory(category), amount);
            break;
    }
    Recalculate(balance);
}

// Casting to unsigned makes overflow wrap in a defined way. seasonStartCash, further and the flag
// bits above 15 do not enter the sum, so a difference in them does not show.
std::uint32_t FinanceLedger::Checksum() const {
    std::uint32_t sum = 0;
    for (const auto& period : buckets) {
        for (std::int32_t bucket : period) sum += static_cast<std::uint32_t>(bucket);
    }
    for (std::int32_t total : {balance, lastMonthBalance, seasonBalance, lastSeasonBalance, monthIncome,
                               lastMonthIncome, seasonIncome, lastSeasonIncome, monthExpenses,
                               lastMonthExpenses, seasonExpenses, lastSeasonExpenses}) {
        sum += static_cast<std::uint32_t>(total);
    }
    for (std::int32_t level : priceLevels) sum += static_cast<std::uint32_t>(level);
    sum += RefSum(club) + RefSum(starSigning);
    sum += static_cast<std::uint32_t>(lastSponsorBonus);
    for (const BookingSlot& slot : bookings) {
        sum += static_cast<std::uint32_t>(slot.kind) + static_cast<std::uint32_t>(slot.date) +
               static_cast<std::uint32_t>(slot.fee) + static_cast<std::uint32_t>(slot.extra) + slot.flags;
    }
    // Each field is shifted down to its own value before it is added, so a set bit 12 counts as 1
    // and not 4096.
    sum += (flags & 0x3Fu) + ((flags >> 6) & 0x3Fu) + ((flags >> 12) & 1u) + ((flags >> 13) & 3u) +
           ((flags >> 15) & 1u);
    return sum;
}

void PostClubTransaction(ObjectRef payee, ObjectRef payer, std::int32_t amount, std::int32_t category) {
    FinanceWorld& world = GetFinanceWorld();
    // The payer's ledger wins when both clubs have one; the payee's is looked up only if none was
    // found for the payer.
    FinanceLedger* ledger = payer.type == ObjectType::kClub ? world.FindUserLedger(payer) : nullptr;
    if (!ledger && payee.type == ObjectType::kClub) ledger = world.FindUserLedger(payee);
    if (ledger) {
        ledger->Book(payee, payer, amount, category);
        return;
    }
    switch (category) {
        case FinanceLedger::kFeeReceived:
        case FinanceLedger::kCashOnly:
            ChangeClubCash(payee, amount);
            break;
        case FinanceLedger::kFeePaid:
        case FinanceLedger::kFeeUnbooked:
            ChangeClubCash(payer, -static_cast<std::int64_t>(amount));
            break;
        default:
            break;
    }
}

}  // namespace varnok
