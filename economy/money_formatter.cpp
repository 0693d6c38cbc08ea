/*
 * Turns whole amounts of money into display text, converts them between pounds and euros and
 * between pay periods, and rounds wages and fees to coarse steps. Format converts from pounds
 * first and FormatAmount does not; both end in FormatWide, which picks a layout by size, currency
 * and language and writes it to one shared buffer. FormatShort writes a compact form to the
 * caller's buffer instead. The conversions and rounding work in wider types and narrow the result
 * at the end, so a figure too large is held at the limit. Other code reaches the formatter through
 * a published pointer.
 */
#include "economy/money_formatter.h"

#include <array>
#include <cstdio>

#include "base/string_table.h"
#include "economy/money.h"
#include "world/current_world.h"
#include "world/game_world.h"

namespace varnok {

namespace {

// Each FormatWide call overwrites this text, so a caller that needs two amounts at once must copy
// the first before asking for the second.
char g_text[MoneyFormatter::kTextSize];
// Null until PublishMoneyFormatter is called. The pointer is only stored, never deleted here, so
// the formatter must outlive its publication.
MoneyFormatter* g_published = nullptr;

constexpr std::int64_t kThousand = 1000;
constexpr std::int64_t kMillion = 1000000;
constexpr std::int64_t kBillion = 1000000000;

std::int32_t CurrentLanguage() {
    const GameWorld* world = CurrentWorld();
    // Without a world, language 1 is assumed, so text can be formatted before a game exists.
    return world ? world->Language() : 1;
}

// One rounding row: amounts above the threshold round in steps of `step`.
struct RoundingStep {
    std::uint32_t threshold;
    std::uint32_t step;
};

// Rows must run from the highest threshold down, because StepFor takes the first match. The
// closing row with threshold 0 catches every other amount above zero.
constexpr std::array kWageSteps{
    RoundingStep{1000000, 25000}, RoundingStep{500000, 10000}, RoundingStep{100000, 1000},
    RoundingStep{75000, 5000},    RoundingStep{50000, 2500},   RoundingStep{5000, 1000},
    RoundingStep{0, 250},
};

constexpr std::array kFeeSteps{
    RoundingStep{20000000, 500000}, RoundingStep{10000000, 250000}, RoundingStep{1000000, 100000},
    RoundingStep{500000, 25000},    RoundingStep{100000, 10000},    RoundingStep{20000, 5000},
    RoundingStep{10000, 1000},      RoundingStep{0, 500},
};

// The step of the first row whose threshold lies strictly below the amount.
template <std::size_t N>
std::uint32_t StepFor(const std::array<RoundingStep, N>& rows, std::uint32_t amount) {
    for (const RoundingStep& row : rows) {
        // The comparison is strict: a wage of exactly 5,000 still uses the 250 step, while 5,001
        // uses 1,000.
        if (row.threshold < amount) return row.step;
    }
    return rows.back().step;
}

// The nearest multiple of the scale's step (halves up), as a 64-bit count of
// steps, with the step.
std::uint64_t RoundedSteps(std::uint32_t& amount, std::int32_t scale, std::uint32_t& step) {
    // Zero is replaced by the smallest step of its scale, so RoundMoney gives 250 for a zero wage
    // and 500 for a zero fee.
    if (amount == 0) amount = scale == 0 ? 250u : 500u;
    step = scale == 0 ? StepFor(kWageSteps, amount) : StepFor(kFeeSteps, amount);
    // Adding half a step before the division rounds halves up: a fee of 22,500 has step 5,000, and
    // 25,000 / 5,000 is 5 steps, or 25,000. The 64-bit sum cannot wrap near the top of the 32-bit
    // range.
    return (static_cast<std::uint64_t>(amount) + step / 2) / step;
}

}  // namespace

void MoneyFormatter::SetDefaults() {
    tuning_[0] = 10.0f;
    tuning_[1] = 3.0f;
    tuning_[2] = 3000.0f;
    tuning_[3] = 260.0f;
    // Euros for one pound: pounds are multiplied by it to get euros and euros divided by it to get
    // pounds.
    euroRate_ = 1.5f;
    currency_ = kPounds;
    displayPeriod_ = kWeekly;
}

void MoneyFormatter::SetCurrency(std::int32_t currency) {
    // Any other value is ignored and the present currency stays.
    if (currency == kPounds || currency == kEuros) currency_ = currency;
}

void MoneyFormatter::SetCurrencyForLanguage(std::int32_t language) {
    // Languages outside 1 to 7 leave the currency unchanged.
    if (language == 1) {
        currency_ = kPounds;
    } else if (language >= 2 && language <= 7) {
        currency_ = kEuros;
    }
}

unsigned char MoneyFormatter::CurrencySign() const {
    return currency_ == kEuros ? kEuroSign : kPoundSign;
}

std::int64_t MoneyFormatter::ToDisplayCurrency(std::int32_t amount) const {
    if (currency_ != kEuros) return amount;
    // The result is 64-bit because the largest 32-bit amount times 1.5 no longer fits in 32 bits.
    // The float product is good to about seven digits and its fraction is dropped: 101 pounds at
    // 1.5 show as 151 euros.
    const float euros = static_cast<float>(amount) * euroRate_;
    return static_cast<std::int64_t>(euros);
}

const char* MoneyFormatter::Format(std::int32_t amount, std::int32_t full) const {
    return FormatWide(ToDisplayCurrency(amount), full);
}

const char* MoneyFormatter::FormatAmount(std::int32_t amount, std::int32_t full) const {
    // The amount must already be in the display currency, since only the sign is added here and no
    // rate is applied.
    return FormatWide(amount, full);
}

const char* MoneyFormatter::FormatWide(std::int64_t amount, std::int32_t full) const {
    // The first character is a minus or a space, so positive and negative amounts take the same
    // width.
    const int s = amount < 0 ? '-' : ' ';
    // Negated in 64 bits, where even the lowest 32-bit amount has a positive counterpart.
    const std::int64_t m = amount < 0 ? -amount : amount;
    const int c = CurrencySign();
    const int p = currency_ == kPounds ? ',' : '.';
    const bool after = CurrentLanguage() == kSignAfterLanguage;
    // The groups of three digits: 1,234,567,890 gives b = 1, m3 = 234, k3 = 567 and u3 = 890. The
    // undivided counts below (millions, thousands, units) are each printed only for amounts under
    // the next size up, where they fit an int.
    const int b = static_cast<int>(m / kBillion);
    const int m3 = static_cast<int>((m % kBillion) / kMillion);
    const int k3 = static_cast<int>((m % kMillion) / kThousand);
    const int u3 = static_cast<int>(m % kThousand);
    const int millions = static_cast<int>(m / kMillion);
    const int thousands = static_cast<int>(m / kThousand);
    const int units = static_cast<int>(m);
    const bool wholeMillions = m % kMillion == 0;
    const bool tenthsOfMillions = m % (kMillion / 10) == 0;
    // Tenths and hundredths are cut, not rounded: 1,259,999 shows as 1.25 million.
    const int tenths = static_cast<int>((m % kMillion) / (kMillion / 10));
    const int hundredths = static_cast<int>((m % kMillion) / (kMillion / 100));
    char* t = g_text;
    const std::size_t n = sizeof(g_text);

    // Only amounts from a million up are shortened, and only when full is 0; smaller ones are
    // written out in digits either way.
    if (m >= kMillion && full == 0) {
        const char* word = LanguageText(kMillionsWordString);
        if (m >= kBillion) {
            // Billions keep the whole-millions layout; a fraction of a
            // million follows as in the smaller amounts.
            if (wholeMillions) {
                // The billions are padded to three places and the millions zero-filled, so
                // 1,050,000,000 reads as 1,050 million with two spaces before the 1.
                if (after)
                    std::snprintf(t, n, "%c%3d%c%03d M de %c", s, b, p, m3, c);
                else
                    std::snprintf(t, n, "%c%c%3d%c%03d %s", s, c, b, p, m3, word);
            } else if (tenthsOfMillions) {
                if (after)
                    std::snprintf(t, n, "%c%3d%c%03d.%1d M de %c", s, b, p, m3, tenths, c);
                else
                    std::snprintf(t, n, "%c%c%3d%c%03d.%1d %s", s, c, b, p, m3, tenths, word);
            } else {
                if (after)
                    std::snprintf(t, n, "%c%3d%c%03d.%02d M de %c", s, b, p, m3, hundredths, c);
                else
                    std::snprintf(t, n, "%c%c%3d%c%03d.%02d %s", s, c, b, p, m3, hundredths, word);
            }
        } else if (wholeMillions) {
            if (after)
                std::snprintf(t, n, "%c%d M de %c", s, millions, c);
            else
                std::snprintf(t, n, "%c%c%d %s", s, c, millions, word);
        } else if (tenthsOfMillions) {
            if (after)
                std::snprintf(t, n, "%c%d.%1d M de %c", s, millions, tenths, c);
            else
                std::snprintf(t, n, "%c%c%d.%1d %s", s, c, millions, tenths, word);
        } else {
            // The two-digit field keeps a leading zero: 2,050,000 must read 2.05, not 2.5. An even
            // tenth such as 2,500,000 took the branch above and reads 2.5.
            if (after)
                std::snprintf(t, n, "%c%d.%02d M de %c", s, millions, hundredths, c);
            else
                std::snprintf(t, n, "%c%c%d.%02d %s", s, c, millions, hundredths, word);
        }
        return g_text;
    }

    // Groups after the first are zero-filled to three digits; without that, 1,050,007 would read
    // 1,50,7.
    if (m >= kBillion) {
        if (after)
            std::snprintf(t, n, "%c%d%c%03d%c%03d%c%03d%c", s, b, p, m3, p, k3, p, u3, c);
        else
            std::snprintf(t, n, "%c%c%d%c%03d%c%03d%c%03d", s, c, b, p, m3, p, k3, p, u3);
    } else if (m >= kMillion) {
        if (after)
            std::snprintf(t, n, "%c%d%c%03d%c%03d%c", s, millions, p, k3, p, u3, c);
        else
            std::snprintf(t, n, "%c%c%d%c%03d%c%03d", s, c, millions, p, k3, p, u3);
    } else if (m >= kThousand) {
        if (after)
            std::snprintf(t, n, "%c%d%c%03d%c", s, thousands, p, u3, c);
        else
            std::snprintf(t, n, "%c%c%d%c%03d", s, c, thousands, p, u3);
    } else if (m >= 100 && full != 0) {
        // The number has exactly three digits here, so the width of 3 adds no padding and the text
        // matches the branch below.
        if (after)
            std::snprintf(t, n, "%c%3d%c", s, units, c);
        else
            std::snprintf(t, n, "%c%c%3d", s, c, units);
    } else {
        if (after)
            std::snprintf(t, n, "%c%d%c", s, units, c);
        else
            std::snprintf(t, n, "%c%c%d", s, c, units);
    }
    return g_text;
}

void MoneyFormatter::FormatShort(std::int32_t amount, char* buffer, std::size_t size) const {
    // With no buffer or no room nothing is written; otherwise snprintf cuts the text to size and
    // still ends it with a zero.
    if (!buffer || size == 0) return;
    const std::int64_t a = ToDisplayCurrency(amount);
    const int c = CurrencySign();
    if (a >= kMillion) {
        const int suffix = static_cast<unsigned char>(LanguageText(kMillionsLetterString)[0]);
        if (a % kMillion == 0) {
            std::snprintf(buffer, size, "%c%d%c", c, static_cast<int>(a / kMillion), suffix);
        } else {
            const float value = static_cast<float>(static_cast<double>(a) / 1000000.0);
            // One decimal, rounded, unlike the cut digits of FormatWide: 1,270,000 gives 1.3 here
            // and 1.27 there.
            std::snprintf(buffer, size, "%c%.01f%c", c, static_cast<double>(value), suffix);
        }
    } else if (a >= kThousand) {
        const int suffix = static_cast<unsigned char>(LanguageText(kThousandsLetterString)[0]);
        if (a % kThousand == 0) {
            std::snprintf(buffer, size, "%c%d%c", c, static_cast<int>(a / kThousand), suffix);
        } else {
            const float value = static_cast<float>(static_cast<double>(a) / 1000.0);
            std::snprintf(buffer, size, "%c%.01f%c", c, static_cast<double>(value), suffix);
        }
    } else {
        std::snprintf(buffer, size, "%c%lld", c, static_cast<long long>(a));
    }
}

std::int32_t MoneyFormatter::ConvertCurrency(std::int32_t direction, std::int32_t currency,
                                             std::int32_t amount) const {
    // The currency argument decides here, not the formatter's own setting. At a rate of 1.5,
    // 2,000,000,000 pounds would be 3,000,000,000 euros, so the answer is held at 2,147,483,647.
    if (direction == 1 && currency == kEuros) {
        return NarrowMoney(static_cast<std::int64_t>(static_cast<float>(amount) * euroRate_));
    }
    if (direction == 2) return NarrowMoney(static_cast<std::int64_t>(static_cast<float>(amount) / euroRate_));
    return amount;
}

std::uint32_t MoneyFormatter::ConvertToDisplayPeriod(std::int32_t from, std::uint32_t amount) const {
    return ConvertMoneyPeriod(from, displayPeriod_, amount);
}

std::uint32_t ConvertMoneyPeriod(std::int32_t from, std::int32_t to, std::uint32_t amount) {
    if (from < MoneyFormatter::kWeekly || from > MoneyFormatter::kYearly) return 0;
    if (to < MoneyFormatter::kWeekly || to > MoneyFormatter::kYearly) return 0;
    const std::uint64_t a = amount;
    // Both periods passed the range checks above, so each pair has its own case label. The factors
    // do not chain: 100 a week is 400 a month and from there 4,800 a year, but 5,200 a year
    // directly, so convert in one step from the original figure. Divisions drop the rest.
    switch (from * 3 + to) {
        case MoneyFormatter::kWeekly * 3 + MoneyFormatter::kWeekly:
        case MoneyFormatter::kMonthly * 3 + MoneyFormatter::kMonthly:
        case MoneyFormatter::kYearly * 3 + MoneyFormatter::kYearly:
            return amount;
        case MoneyFormatter::kWeekly * 3 + MoneyFormatter::kMonthly:
            return NarrowUnsignedMoney(a * 4);
        case MoneyFormatter::kWeekly * 3 + MoneyFormatter::kYearly:
            return NarrowUnsignedMoney(a * 52);
        case MoneyFormatter::kMonthly * 3 + MoneyFormatter::kWeekly:
            return amount / 4;
        case MoneyFormatter::kMonthly * 3 + MoneyFormatter::kYearly:
            return NarrowUnsignedMoney(a * 12);
        case MoneyFormatter::kYearly * 3 + MoneyFormatter::kWeekly:
            return amount / 52;
        case MoneyFormatter::kYearly * 3 + MoneyFormatter::kMonthly:
            return amount / 12;
        default:
            return 0;
    }
}

std::uint32_t RoundMoney(std::uint32_t amount, std::int32_t scale) {
    std::uint32_t step = 0;
    const std::uint64_t steps = RoundedSteps(amount, scale, step);
    // Rounding can pass the 32-bit limit: a fee of 4,294,967,295 rounds to 4,295,000,000 and is
    // held at the maximum.
    return NarrowUnsignedMoney(steps * step);
}

std::uint32_t RoundMoneyUp(std::uint32_t amount, std::int32_t scale) {
    std::uint32_t step = 0;
    const std::uint64_t steps = RoundedSteps(amount, scale, step);
    // One step beyond the nearest multiple, so an exact multiple rises too: a wage of 6,000 gives
    // 7,000, and 6,600, whose nearest is 7,000, gives 8,000.
    return NarrowUnsignedMoney((steps + 1) * step);
}

MoneyFormatter* GetMoneyFormatter() {
    return g_published;
}

void PublishMoneyFormatter(MoneyFormatter* formatter) {
    g_published = formatter;
}

}  // namespace varnok
