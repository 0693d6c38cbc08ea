// The money fields of context 4: the lines and totals of the current user's
// books, shown for a human-managed club, and the club's transfer totals of
// the last 365 days.
#include <cstdint>

#include "economy/finance_ledger.h"
#include "economy/money_formatter.h"
#include "frontend/club_fields.h"
#include "people/club.h"
#include "people/user_manager.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

using ui::cUI_FieldRequest;

namespace {

// Each handler here answers one field request: it resolves the club behind the input reference,
// then writes a number and its text into the request. The book fields all go through LedgerField,
// which takes the figure from the current user's ledger by way of a small lambda, while the
// transfer fields read counters straight from the club. A handler returns 0 only when no club is
// found, and 1 otherwise. RegisterClubMoneyFields at the end binds the handlers to their field
// numbers.
constexpr std::int32_t kContext = 4;
using Period = FinanceLedger::Period;

// Ledger fields: "-" for a computer club; for a human club the current
// user's figure with every digit.
template <typename Amount>
std::int32_t LedgerField(cUI_FieldRequest& r, Amount amount) {
    const Club* club = refs::GetClub(r.inputRef);
    // Leaves before the request is touched, so its text and value stay as they came in.
    if (!club) return 0;
    // The defaults come first, so a computer club, a missing user and a missing formatter all end
    // as "-" with value 0 and still return 1.
    r.SetText("-");
    r.value = 0;
    const UserManager* user = CurrentUserManager();
    const MoneyFormatter* money = GetMoneyFormatter();
    if (club->IsHumanManaged() && user && money) {
        // The lambda runs only after the checks above, so it can read the ledger without testing
        // for a user.
        r.value = amount(user->ledger);
        r.SetText(money->Format(r.value, 1));
    }
    return 1;
}

// One line of buckets in one period; a second bucket (-1 none) adds to the
// first, and a line of buckets 1..3 sums the three.
template <Period kPeriod, std::int32_t kFirst, std::int32_t kLast>
std::int32_t LineField(cUI_FieldRequest* r) {
    // Period and buckets are template arguments, so the lambda captures nothing and each
    // combination becomes a function of its own that can be registered.
    return LedgerField(*r, [](const FinanceLedger& ledger) {
        // The sum runs in 64 bits and is narrowed once at the end. The range includes kLast: <1,
        // 3> adds buckets 1, 2 and 3, and <5, 5> reads bucket 5 alone. A kLast below kFirst would
        // skip the loop and give 0, so a single bucket is written as the same number twice.
        std::int64_t sum = 0;
        for (std::int32_t b = kFirst; b <= kLast; ++b) sum += ledger.buckets[kPeriod][b];
        return static_cast<std::int32_t>(sum);
    });
}

// Income line 8: buckets 10 and 4.
template <Period kPeriod>
std::int32_t LineTenAndFour(cUI_FieldRequest* r) {
    return LedgerField(*r, [](const FinanceLedger& ledger) {
        // Buckets 10 and 4 are not neighbours, so the range of LineField cannot express this line.
        // Widening the first operand makes the addition 64-bit.
        return static_cast<std::int32_t>(static_cast<std::int64_t>(ledger.buckets[kPeriod][10]) +
                                         ledger.buckets[kPeriod][4]);
    });
}

std::int32_t Balance(cUI_FieldRequest* r) {
    return LedgerField(*r, [](const FinanceLedger& l) { return l.balance; });
}
std::int32_t MonthIncome(cUI_FieldRequest* r) {
    return LedgerField(*r, [](const FinanceLedger& l) { return l.monthIncome; });
}
std::int32_t LastMonthIncome(cUI_FieldRequest* r) {
    return LedgerField(*r, [](const FinanceLedger& l) { return l.lastMonthIncome; });
}
std::int32_t MonthExpenses(cUI_FieldRequest* r) {
    return LedgerField(*r, [](const FinanceLedger& l) { return l.monthExpenses; });
}
std::int32_t LastMonthExpenses(cUI_FieldRequest* r) {
    return LedgerField(*r, [](const FinanceLedger& l) { return l.lastMonthExpenses; });
}
std::int32_t MonthResult(cUI_FieldRequest* r) {
    // Expenses count as a positive amount: income 500 and expenses 800 give -300.
    return LedgerField(*r, [](const FinanceLedger& l) { return l.monthIncome - l.monthExpenses; });
}
std::int32_t SeasonIncome(cUI_FieldRequest* r) {
    return LedgerField(*r, [](const FinanceLedger& l) { return l.seasonIncome; });
}
std::int32_t SeasonExpenses(cUI_FieldRequest* r) {
    return LedgerField(*r, [](const FinanceLedger& l) { return l.seasonExpenses; });
}
std::int32_t SeasonResult(cUI_FieldRequest* r) {
    // Taken from the same two totals that SeasonIncome and SeasonExpenses show, so the three
    // fields agree.
    return LedgerField(*r, [](const FinanceLedger& l) { return l.seasonIncome - l.seasonExpenses; });
}

constexpr Period M0 = FinanceLedger::kThisMonth;
constexpr Period M1 = FinanceLedger::kLastMonth;
constexpr Period S0 = FinanceLedger::kThisSeason;
constexpr Period S1 = FinanceLedger::kLastSeason;

// The four periods of one line, registered from the first field on.
template <std::int32_t kFirst, std::int32_t kLast>
void RegisterLine(ui::cUI_DataRegistry& registry, const std::int32_t (&fields)[4]) {
    // The order of the numbers decides the period: this month, last month, this season, last
    // season. A list shorter than four still compiles and is filled up with 0, which would
    // register field 0.
    registry.RegisterField(kContext, fields[0], LineField<M0, kFirst, kLast>, 0);
    registry.RegisterField(kContext, fields[1], LineField<M1, kFirst, kLast>, 0);
    registry.RegisterField(kContext, fields[2], LineField<S0, kFirst, kLast>, 0);
    registry.RegisterField(kContext, fields[3], LineField<S1, kFirst, kLast>, 0);
}

// Transfer totals: the club's counts and fees of the last 365 days.
const Club* TotalsClub(const cUI_FieldRequest& r) {
    return refs::GetClub(r.inputRef);
}

std::int32_t PlayersBought(cUI_FieldRequest* r) {
    const Club* club = TotalsClub(*r);
    if (!club) return 0;
    r->value = club->m_players_bought;
    r->Format("%d", r->value);
    return 1;
}

std::int32_t PlayersSold(cUI_FieldRequest* r) {
    const Club* club = TotalsClub(*r);
    if (!club) return 0;
    r->value = club->m_players_sold;
    r->Format("%d", r->value);
    return 1;
}

std::int32_t BoughtAndSold(cUI_FieldRequest* r) {
    const Club* club = TotalsClub(*r);
    if (!club) return 0;
    // The value is the sum while the text keeps the counts apart: 3 bought and 2 sold give value 5
    // and "3 / 2".
    r->value = club->m_players_bought + club->m_players_sold;
    r->Format("%d / %d", club->m_players_bought, club->m_players_sold);
    return 1;
}

void SetIncomeColour(cUI_FieldRequest& r) {
    // Replaces all four channels, alpha included.
    r.colour = {255, 198, 0, 255};
}
void SetSpentColour(cUI_FieldRequest& r) {
    // Lowers green and blue only, so red and alpha keep what the request brought: white 255, 255,
    // 255 turns into 255, 128, 128.
    r.colour[1] = 128;
    r.colour[2] = 128;
}

void WriteAbbreviated(cUI_FieldRequest& r, std::int32_t amount) {
    // Set even without a formatter, when the text stays as it was, because the callers choose the
    // colour from this value afterwards.
    r.value = amount;
    if (const MoneyFormatter* money = GetMoneyFormatter()) r.SetText(money->Format(amount, 0));
}

std::int32_t MoneyReceived(cUI_FieldRequest* r) {
    const Club* club = TotalsClub(*r);
    if (!club) return 0;
    WriteAbbreviated(*r, static_cast<std::int32_t>(club->m_sales_fees));
    // Must follow WriteAbbreviated, which sets the value tested here. A total of 0 keeps the
    // incoming colour.
    if (r->value > 0) SetIncomeColour(*r);
    return 1;
}

std::int32_t MoneySpent(cUI_FieldRequest* r) {
    const Club* club = TotalsClub(*r);
    if (!club) return 0;
    WriteAbbreviated(*r, static_cast<std::int32_t>(club->m_purchase_fees));
    if (r->value > 0) SetSpentColour(*r);
    return 1;
}

std::int32_t TransferBalance(cUI_FieldRequest* r) {
    const Club* club = TotalsClub(*r);
    if (!club) return 0;
    // Both fees are narrowed as in MoneyReceived and MoneySpent, then subtracted in 64 bits and
    // clamped, so an extreme difference stops at the 32-bit limit instead of wrapping. Sales of
    // 300 and purchases of 500 give -200.
    const std::int64_t difference = static_cast<std::int64_t>(static_cast<std::int32_t>(club->m_sales_fees)) -
                                    static_cast<std::int32_t>(club->m_purchase_fees);
    WriteAbbreviated(*r,
                     static_cast<std::int32_t>(std::clamp<std::int64_t>(difference, INT32_MIN, INT32_MAX)));
    // The sign picks the colour, and an even balance keeps the incoming one.
    if (r->value < 0) SetSpentColour(*r);
    if (r->value > 0) SetIncomeColour(*r);
    return 1;
}

}  // namespace

void RegisterClubMoneyFields(ui::cUI_DataRegistry& registry) {
    registry.RegisterField(kContext, 217, Balance, 0);
    registry.RegisterField(kContext, 56, MonthIncome, 0);
    registry.RegisterField(kContext, 55, LastMonthIncome, 0);
    registry.RegisterField(kContext, 58, MonthExpenses, 0);
    registry.RegisterField(kContext, 57, LastMonthExpenses, 0);
    registry.RegisterField(kContext, 59, MonthResult, 0);
    registry.RegisterField(kContext, 659, SeasonIncome, 0);
    registry.RegisterField(kContext, 660, SeasonExpenses, 0);
    registry.RegisterField(kContext, 60, SeasonResult, 0);
    RegisterLine<0, 0>(registry, {115, 116, 117, 118});
    // The one line that spans several buckets; bucket 4 is left out here because LineTenAndFour
    // adds it to bucket 10.
    RegisterLine<1, 3>(registry, {119, 120, 121, 122});
    RegisterLine<5, 5>(registry, {123, 124, 125, 126});
    RegisterLine<6, 6>(registry, {127, 128, 129, 130});
    RegisterLine<7, 7>(registry, {131, 132, 133, 134});
    RegisterLine<8, 8>(registry, {135, 136, 137, 138});
    RegisterLine<9, 9>(registry, {139, 140, 141, 142});
    registry.RegisterField(kContext, 143, LineTenAndFour<M0>, 0);
    registry.RegisterField(kContext, 144, LineTenAndFour<M1>, 0);
    registry.RegisterField(kContext, 145, LineTenAndFour<S0>, 0);
    // The run breaks off at 145 because 146 is the club strength field in this same context.
    registry.RegisterField(kContext, 166, LineTenAndFour<S1>, 0);
    RegisterLine<11, 11>(registry, {167, 168, 169, 170});
    RegisterLine<12, 12>(registry, {171, 172, 173, 174});
    RegisterLine<13, 13>(registry, {175, 176, 177, 178});
    RegisterLine<14, 14>(registry, {179, 180, 181, 182});
    RegisterLine<15, 15>(registry, {183, 184, 185, 186});
    RegisterLine<16, 16>(registry, {187, 188, 189, 190});
    RegisterLine<17, 17>(registry, {191, 192, 193, 194});
    RegisterLine<18, 18>(registry, {195, 196, 197, 198});
    RegisterLine<19, 19>(registry, {199, 200, 201, 202});
    RegisterLine<20, 20>(registry, {203, 204, 205, 206});
    RegisterLine<21, 21>(registry, {207, 208, 209, 210});
    RegisterLine<22, 22>(registry, {211, 212, 213, 214});
    registry.RegisterField(kContext, 605, PlayersBought, 0);
    registry.RegisterField(kContext, 606, PlayersSold, 0);
    registry.RegisterField(kContext, 607, BoughtAndSold, 0);
    registry.RegisterField(kContext, 608, MoneyReceived, 0);
    registry.RegisterField(kContext, 609, MoneySpent, 0);
    registry.RegisterField(kContext, 610, TransferBalance, 0);
}

}  // namespace varnok::frontend
