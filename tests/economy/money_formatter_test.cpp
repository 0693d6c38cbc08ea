/*
 * Checks how amounts held in pounds become text, and how they are converted between currencies and
 * pay periods and rounded to steps. The first group runs on a small world written to a folder with
 * its own English and French words, because the texts depend on the language of the running game.
 * Those tests reach the formatter through the world's settings, where a new game also selects the
 * currency, so a test that wants another currency sets it after the start. The later tests need no
 * world and use a formatter of their own or the free functions. Most are tables of input and
 * expected result.
 */
#include "economy/money_formatter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "tests/world/small_world.h"
#include "world/game_world.h"

using namespace varnok;

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// A small world whose language tables carry the money strings: the word after
// millions and two words whose first letters follow short amounts.
class MoneyFormatterTest : public varnok::test::WorldFolderTest {
protected:
    // The folder must be complete before NewGame, which loads the texts from it. The tables are
    // resized to 866 entries so that 865, the highest index used here, exists in both languages.
    void SetUp() override {
        WorldFolderTest::SetUp();
        for (auto* texts : {&small_.englishTexts, &small_.frenchTexts}) texts->resize(866);
        small_.englishTexts[437] = "million";
        small_.englishTexts[864] = "Thousand";
        small_.englishTexts[865] = "Million";
        small_.frenchTexts[437] = "millions";
        small_.frenchTexts[864] = "Kilo";
        small_.frenchTexts[865] = "Mega";
        small_.WriteTo(dir_);
        world_ = std::make_unique<GameWorld>();
        ASSERT_EQ(world_->NewGame(PackedDate::Make(2006, 6, 25), 7, nullptr, nullptr, nullptr, nullptr, 0),
                  0);
    }
    void TearDown() override {
        // Destroyed before the base fixture tears down, the reverse of the order in SetUp.
        world_.reset();
        WorldFolderTest::TearDown();
    }
    // A new game in `language` with the default folders.
    void StartIn(std::int32_t language) {
        // A copy, so that NewGame is not handed a pointer to the very settings it is about to
        // replace. Everything but the language stays as it was.
        WorldSettings settings = world_->Settings();
        settings.language = language;
        ASSERT_EQ(world_->NewGame(PackedDate::Make(2006, 6, 25), 7, nullptr, nullptr, &settings, nullptr, 0),
                  0);
    }
    // Fetched anew on each call, and valid only while world_ exists.
    MoneyFormatter& Money() { return world_->Settings().money; }

    varnok::test::SmallWorld small_;
    std::unique_ptr<GameWorld> world_;
};

// A full value of 1 asks for all digits; 0 allows millions to be shortened to a number and a word.
struct FormatCase {
    std::int32_t amount;
    std::int32_t full;
    const char* text;
};

// Pound sign \xA3, euro sign \x80 (Windows-1252).
TEST_F(MoneyFormatterTest, PoundsInEnglishFullAndAbbreviated) {
    // The literals are split after the currency sign because a hex escape takes in every hex digit
    // that follows: written in one piece, \xA3 and 0 would be read as a single character code. The
    // first character of the text is a space or a minus sign. In the short form 2,510,000 is 2
    // millions and 51 hundredths, a closing zero is dropped (2.5, not 2.50), and from 1,000
    // million on two more spaces come before the number.
    const FormatCase cases[] = {
        {0, 1,
         " \xA3"
         "0"},
        {5, 1,
         " \xA3"
         "5"},
        {99, 1,
         " \xA3"
         "99"},
        {999, 1,
         " \xA3"
         "999"},
        {-1234, 1,
         "-\xA3"
         "1,234"},
        {1000, 1,
         " \xA3"
         "1,000"},
        {1005, 1,
         " \xA3"
         "1,005"},
        {1234567, 1,
         " \xA3"
         "1,234,567"},
        {1000000000, 1,
         " \xA3"
         "1,000,000,000"},
        {kMax, 1,
         " \xA3"
         "2,147,483,647"},
        // The most negative amount has no 32-bit absolute value.
        {kMin, 1,
         "-\xA3"
         "2,147,483,648"},
        {999, 0,
         " \xA3"
         "999"},
        {45000, 0,
         " \xA3"
         "45,000"},
        {999999, 0,
         " \xA3"
         "999,999"},
        {2500000, 0,
         " \xA3"
         "2.5 million"},
        {2510000, 0,
         " \xA3"
         "2.51 million"},
        {3000000, 0,
         " \xA3"
         "3 million"},
        // Hundredths of a million are cut, not rounded.
        {1239999, 0,
         " \xA3"
         "1.23 million"},
        {-2500000, 0,
         "-\xA3"
         "2.5 million"},
        {2000000000, 0,
         " \xA3"
         "  2,000 million"},
        {1234500000, 0,
         " \xA3"
         "  1,234.5 million"},
        {1234560000, 0,
         " \xA3"
         "  1,234.56 million"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_STREQ(Money().Format(c.amount, c.full), c.text) << c.amount << " full " << c.full;
    }
}

TEST_F(MoneyFormatterTest, EurosConvertAndUseThePointSeparator) {
    // Changes the currency only. The game stays English, which is why the word below is still
    // "million" and the sign still stands in front.
    Money().SetCurrency(MoneyFormatter::kEuros);
    const FormatCase cases[] = {
        {1000, 1,
         " \x80"
         "1.500"},
        {-1000, 1,
         "-\x80"
         "1.500"},
        {1, 1,
         " \x80"
         "1"},
        // 2,000,000,000 pounds are 3,000,000,000 euros: past 32 bits.
        {2000000000, 1,
         " \x80"
         "3.000.000.000"},
        {2000000, 0,
         " \x80"
         "3 million"},
    };
    // Format converts first, at 1.5 euros to the pound, and cuts what is left over: 1 pound is 1.5
    // euros and shows as 1. The conversion inside Format has to be wider than 32 bits, while
    // ConvertCurrency holds the same amount at the top of the range.
    for (const FormatCase& c : cases) EXPECT_STREQ(Money().Format(c.amount, c.full), c.text) << c.amount;
    // FormatAmount takes the amount as already converted.
    EXPECT_STREQ(Money().FormatAmount(1000, 1),
                 " \x80"
                 "1.000");
}

TEST_F(MoneyFormatterTest, FrenchPutsTheSignAfterTheNumber) {
    StartIn(2);
    ASSERT_EQ(Money().Currency(), MoneyFormatter::kEuros);
    // The choice of the short form and its hundredths follow the converted amount: 1,010,000
    // pounds are 1,515,000 euros, cut to 1.51. The shortened text uses a fixed "M de" and not the
    // word for millions stored in SetUp.
    const FormatCase cases[] = {
        {1000, 1, " 1.500\x80"},
        {50, 1, " 75\x80"},
        {200, 1, " 300\x80"},
        {1000000, 1, " 1.500.000\x80"},
        {2000000, 0, " 3 M de \x80"},
        {1000000, 0, " 1.5 M de \x80"},
        {1010000, 0, " 1.51 M de \x80"},
        {1000000000, 0, "   1.500 M de \x80"},
        {700000000, 1, " 1.050.000.000\x80"},
    };
    for (const FormatCase& c : cases) EXPECT_STREQ(Money().Format(c.amount, c.full), c.text) << c.amount;
    // Pounds in French: comma separator only with pounds, sign still after.
    Money().SetCurrency(MoneyFormatter::kPounds);
    // The separator follows the currency and the place of the sign follows the language, so this
    // mix of the two shows each rule by itself.
    EXPECT_STREQ(Money().Format(1234, 1), " 1,234\xA3");
}

TEST_F(MoneyFormatterTest, ShortFormsTakeTheFirstLetterOfTheirWords) {
    struct Case {
        std::int32_t amount;
        const char* text;
    };
    // T and M are the first letters of entries 864 and 865. Only positive amounts are shortened:
    // -5,000 is written out, with the minus after the currency sign and no separator. That also
    // spares the most negative amount from having its sign removed.
    const Case cases[] = {
        {1500,
         "\xA3"
         "1.5T"},
        {5000,
         "\xA3"
         "5T"},
        {-5000,
         "\xA3"
         "-5000"},
        {999,
         "\xA3"
         "999"},
        {2000000,
         "\xA3"
         "2M"},
        {2500000,
         "\xA3"
         "2.5M"},
        {kMin,
         "\xA3"
         "-2147483648"},
    };
    char buffer[32];
    for (const Case& c : cases) {
        Money().FormatShort(c.amount, buffer, sizeof(buffer));
        EXPECT_STREQ(buffer, c.text) << c.amount;
    }
    // The caller's buffer bounds the text.
    char small[4];
    // Four bytes hold the sign, two characters and the closing zero, so the five characters of the
    // full text are cut after the point.
    Money().FormatShort(1500, small, sizeof(small));
    EXPECT_STREQ(small,
                 "\xA3"
                 "1.");
    // Euros convert first.
    Money().SetCurrency(MoneyFormatter::kEuros);
    // 1,000 pounds become 1,500 euros before the size is judged; unconverted they would give 1T.
    Money().FormatShort(1000, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer,
                 "\x80"
                 "1.5T");
}

TEST_F(MoneyFormatterTest, NewGameSelectsTheCurrencyOfItsLanguageAndPublishesTheFormatter) {
    EXPECT_EQ(Money().Currency(), MoneyFormatter::kPounds);
    // The global pointer leads into the settings of the living world, so it must become null when
    // that world is destroyed, as the last check shows.
    EXPECT_EQ(GetMoneyFormatter(), &world_->Settings().money);
    StartIn(4);
    EXPECT_EQ(Money().Currency(), MoneyFormatter::kEuros);
    StartIn(1);
    EXPECT_EQ(Money().Currency(), MoneyFormatter::kPounds);
    world_.reset();
    EXPECT_EQ(GetMoneyFormatter(), nullptr);
}

TEST(MoneyFormatter, CurrencyForLanguage) {
    struct Case {
        std::int32_t language;
        std::int32_t before;
        std::int32_t after;
    };
    // Language 1 selects pounds, and 2, 5 and 7 select euros. For 0, 8 and -1 the currency stays
    // as it was; they start from different currencies so that a forced choice of either one would
    // be noticed.
    const Case cases[] = {{1, 2, 1}, {2, 1, 2}, {5, 1, 2}, {7, 1, 2}, {0, 2, 2}, {8, 1, 1}, {-1, 2, 2}};
    for (const Case& c : cases) {
        MoneyFormatter money;
        money.SetCurrency(c.before);
        money.SetCurrencyForLanguage(c.language);
        EXPECT_EQ(money.Currency(), c.after) << c.language;
    }
    MoneyFormatter money;
    // A number that stands for no currency ends in pounds, which is also the default.
    money.SetCurrency(3);
    EXPECT_EQ(money.Currency(), MoneyFormatter::kPounds);
}

TEST(MoneyFormatter, ConvertCurrency) {
    MoneyFormatter money;
    EXPECT_EQ(money.ConvertCurrency(1, 2, 1000), 1500);
    EXPECT_EQ(money.ConvertCurrency(1, 1, 1000), 1000);
    EXPECT_EQ(money.ConvertCurrency(2, 1, 1500), 1000);
    EXPECT_EQ(money.ConvertCurrency(2, 2, 1001), 667);
    // An unknown source currency returns the amount unchanged.
    EXPECT_EQ(money.ConvertCurrency(3, 2, 7), 7);
    // -3 x 1.5 = -4.5, cut towards zero and not down to -5.
    EXPECT_EQ(money.ConvertCurrency(1, 2, -3), -4);
    // 3,000,000,000 euros do not fit: held at the top of the range.
    EXPECT_EQ(money.ConvertCurrency(1, 2, 2000000000), kMax);
    // The lower end is held in the same way: the product lies far below the range.
    EXPECT_EQ(money.ConvertCurrency(1, 2, kMin), kMin);
}

TEST(MoneyFormatter, ConvertMoneyPeriod) {
    struct Case {
        std::int32_t from, to;
        std::uint32_t amount, result;
    };
    // One unit of period 1 counts as 4 weeks, and 12 of them make a year, but a year counts as 52
    // weeks. Going through period 1 therefore gives another result than the direct way: 10 a week
    // is 40, then 480 a year, against 520. Divisions are cut, so 10 / 4 gives 2, and an unknown
    // period on either side gives 0.
    const Case cases[] = {
        {1, 0, 10, 2},
        {2, 0, 520, 10},
        {3, 0, 99, 0},
        {0, 1, 10, 40},
        {0, 2, 10, 520},
        {1, 2, 10, 120},
        {2, 1, 120, 10},
        {0, 0, 7, 7},
        {1, 1, 7, 7},
        {2, 2, 7, 7},
        {0, 3, 5, 0},
        {-1, 0, 5, 0},
        {0, -1, 5, 0},
        // 100,000,000 x 52 passes 32 bits (it would wrap to 905,032,704).
        {0, 2, 100000000, 4294967295u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConvertMoneyPeriod(c.from, c.to, c.amount), c.result) << c.from << "->" << c.to;
    }
    MoneyFormatter money;
    money.SetDisplayPeriod(MoneyFormatter::kYearly);
    EXPECT_EQ(money.ConvertToDisplayPeriod(MoneyFormatter::kWeekly, 100), 5200u);
}

TEST(MoneyFormatter, RoundingSteps) {
    struct Case {
        std::uint32_t amount;
        std::int32_t scale;
        std::uint32_t nearest, above;
    };
    // The step depends on the size of the amount and on the scale. With a step of 250, 1,130 is
    // 4.52 steps and goes to 5, or 1,250, while 1,124 is 4.496 steps and goes to 4, or 1,000. A
    // half goes up, as 100,500 shows. The last column is the rounded value plus one step, not the
    // next step above the amount, so 1,130 gives 1,500. Zero is raised to one step before that.
    const Case cases[] = {
        {0, 0, 250, 500},
        {0, 1, 500, 1000},
        {1130, 0, 1250, 1500},
        {1124, 0, 1000, 1250},
        {5000, 0, 5000, 5250},
        {5001, 0, 5000, 6000},
        {75000, 0, 75000, 77500},
        {100000, 0, 100000, 105000},  // on a threshold: the next row down
        {100001, 0, 100000, 101000},
        {100500, 0, 101000, 102000},
        {1000001, 0, 1000000, 1025000},
        {12600000, 1, 12500000, 12750000},
        {10000, 1, 10000, 10500},
        {10001, 1, 10000, 11000},
        {20000000, 1, 20000000, 20250000},
        {20000001, 1, 20000000, 20500000},
        // A fee near the top of the range: the rounded value passes 32 bits
        // and is held at the top instead of wrapping.
        {4294967295u, 1, 4294967295u, 4294967295u},
        {4294000000u, 1, 4294000000u, 4294500000u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundMoney(c.amount, c.scale), c.nearest) << c.amount << " scale " << c.scale;
        EXPECT_EQ(RoundMoneyUp(c.amount, c.scale), c.above) << c.amount << " scale " << c.scale;
    }
}

TEST(MoneyFormatter, DefaultsAndReset) {
    MoneyFormatter money;
    EXPECT_EQ(money.Currency(), MoneyFormatter::kPounds);
    EXPECT_EQ(money.DisplayPeriod(), MoneyFormatter::kWeekly);
    EXPECT_FLOAT_EQ(money.EuroRate(), 1.5f);
    money.SetCurrency(2);
    money.SetDisplayPeriod(2);
    WorldSettings settings;
    // The changed formatter is copied in first; with default settings Reset would have nothing to
    // undo and the checks would pass anyway.
    settings.money = money;
    settings.Reset();
    EXPECT_EQ(settings.money.Currency(), MoneyFormatter::kPounds);
    EXPECT_EQ(settings.money.DisplayPeriod(), MoneyFormatter::kWeekly);
}

}  // namespace
