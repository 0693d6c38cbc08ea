#pragma once
// Money text and money arithmetic. Every amount in the game is a count of
// whole pounds; the formatter shows it in the player's currency (pounds, or
// euros converted at display time), in full or abbreviated, and converts
// amounts between weekly, monthly and yearly figures. RoundMoney and
// RoundMoneyUp round wages and fees to the steps offers are made in.
//
// The formatter lives in the world's settings header, right behind the game
// language, which decides where the currency sign goes (after the number in
// French, before it elsewhere). A new game publishes it as the process-wide
// formatter (GetMoneyFormatter).
//
// Texts are single bytes of the Windows-1252 code page (pound sign 163, euro
// sign 128).

#include <cstddef>
#include <cstdint>

namespace varnok {

class MoneyFormatter {
public:
    static constexpr std::int32_t kPounds = 1;
    static constexpr std::int32_t kEuros = 2;
    static constexpr std::int32_t kWeekly = 0;
    static constexpr std::int32_t kMonthly = 1;
    static constexpr std::int32_t kYearly = 2;
    static constexpr unsigned char kPoundSign = 163;
    static constexpr unsigned char kEuroSign = 128;
    // The shared text buffer of Format and FormatAmount.
    static constexpr std::size_t kTextSize = 256;
    // Language strings: the word after abbreviated millions, and the letters
    // after short thousands and millions.
    static constexpr std::int32_t kMillionsWordString = 437;
    static constexpr std::int32_t kThousandsLetterString = 864;
    static constexpr std::int32_t kMillionsLetterString = 865;
    // The language that writes the currency sign after the number.
    static constexpr std::int32_t kSignAfterLanguage = 2;

    MoneyFormatter() { SetDefaults(); }

    // Pounds, weekly, euro rate 1.5 and the four tuning values.
    void SetDefaults();
    // 1 pounds, 2 euros; any other value changes nothing.
    void SetCurrency(std::int32_t currency);
    // Language 1 gives pounds, languages 2 to 7 euros; others change nothing.
    void SetCurrencyForLanguage(std::int32_t language);

    // The text of an amount of pounds in the display currency: full = 1
    // every digit with separators, 0 abbreviated. The text lives in one
    // buffer shared by Format and FormatAmount and stays valid until the next
    // call of either.
    const char* Format(std::int32_t amount, std::int32_t full) const;
    // The same for an amount already in the display currency.
    const char* FormatAmount(std::int32_t amount, std::int32_t full) const;
    // Compact text (no sign character) into the caller's buffer of `size`
    // bytes, cut to fit; converts to euros first like Format.
    void FormatShort(std::int32_t amount, char* buffer, std::size_t size) const;

    // Direction 1 with currency 2: pounds to euros; direction 2: euros to
    // pounds; otherwise the amount unchanged. Single precision, truncated
    // toward zero; a result beyond 32 bits is held at the end of the range.
    std::int32_t ConvertCurrency(std::int32_t direction, std::int32_t currency, std::int32_t amount) const;
    // ConvertMoneyPeriod from `from` to the display period.
    std::uint32_t ConvertToDisplayPeriod(std::int32_t from, std::uint32_t amount) const;

    std::int32_t Currency() const { return currency_; }
    std::int32_t DisplayPeriod() const { return displayPeriod_; }
    void SetDisplayPeriod(std::int32_t period) { displayPeriod_ = period; }
    float EuroRate() const { return euroRate_; }

private:
    const char* FormatWide(std::int64_t amount, std::int32_t full) const;
    // The amount in the display currency (64 bits: a large amount in euros
    // passes the 32-bit range).
    std::int64_t ToDisplayCurrency(std::int32_t amount) const;
    unsigned char CurrencySign() const;

    // Kept with the formatter and set by SetDefaults; it reads none of them.
    float tuning_[4] = {};
    float euroRate_ = 0.0f;
    std::int32_t currency_ = kPounds;
    std::int32_t displayPeriod_ = kWeekly;
};

// An unsigned amount from one period to another: from weekly x 4 (monthly)
// or x 52 (yearly); from monthly / 4 (weekly) or x 12; from yearly / 52 or
// / 12. Divisions truncate; any other pair of periods gives 0. A product
// beyond 32 bits is held at 4294967295.
std::uint32_t ConvertMoneyPeriod(std::int32_t from, std::int32_t to, std::uint32_t amount);

// Wages (scale 0) and fees (any other scale) rounded to their steps: the
// nearest multiple of the step (halves up), and one step above that. An
// amount of 0 counts as 250 (wages) or 500 (fees).
std::uint32_t RoundMoney(std::uint32_t amount, std::int32_t scale);
std::uint32_t RoundMoneyUp(std::uint32_t amount, std::int32_t scale);

// The process-wide formatter a new game publishes (the world's own); null
// before the first new game.
MoneyFormatter* GetMoneyFormatter();
void PublishMoneyFormatter(MoneyFormatter* formatter);

}  // namespace varnok
