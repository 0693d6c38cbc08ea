/*
 * Checks how the game clock moves, names and stores time. A test starts a clock at a known date,
 * moves it with Advance and reads back the flags, minute counts and season dates, while the
 * formatting tests pass a minute count and a language table to static functions. Expected minutes
 * come from PackedDate, not from the clock, so the shared calendar has to be built first. The last
 * test carries a clock through its saved record and back.
 */
#include "world/game_clock.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/packed_date.h"
#include "base/string_table.h"

namespace varnok {
namespace {

// A language table in memory: every number up to 926 has a text ("#n" unless
// given below), so a wrong number shows up in the output.
std::unique_ptr<StringTable> MakeLanguageTable() {
    // The ids do not run straight on: Sunday is 7, after Saturday's 6, and the short May sits at
    // 926 between April's 30 and June's 31. Adding a month number to one base id would show "Jun"
    // for May.
    std::map<std::int32_t, std::string> texts = {
        {7, "Sunday"},    {1, "Monday"},   {2, "Tuesday"},    {3, "Wednesday"}, {4, "Thursday"},
        {5, "Friday"},    {6, "Saturday"}, {26, "Sun"},       {20, "Mon"},      {21, "Tue"},
        {22, "Wed"},      {23, "Thu"},     {24, "Fri"},       {25, "Sat"},      {8, "January"},
        {9, "February"},  {10, "March"},   {11, "April"},     {12, "May"},      {13, "June"},
        {14, "July"},     {15, "August"},  {16, "September"}, {17, "October"},  {18, "November"},
        {19, "December"}, {27, "Jan"},     {28, "Feb"},       {29, "Mar"},      {30, "Apr"},
        {926, "May"},     {31, "Jun"},     {32, "Jul"},       {33, "Aug"},      {34, "Sep"},
        {35, "Oct"},      {36, "Nov"},     {37, "Dec"},       {80, "st"},       {40, "nd"},
        {38, "rd"},       {39, "th"},      {253, "days"},     {254, "weeks"},   {255, "months"},
        {326, "years"},
    };
    ByteWriter sin, sof;
    for (std::int32_t id = 0; id <= 926; ++id) {
        auto it = texts.find(id);
        // The offset is taken before the text is appended, so entry n holds where text n begins
        // and entry 0 holds 0. Swapping the two lines would shift the lookups by one text.
        sof.u32(static_cast<std::uint32_t>(sin.size()));
        sin.cString(it != texts.end() ? it->second : "#" + std::to_string(id));
    }
    auto table = std::make_unique<StringTable>();
    table->LoadFromMemory(sin.data(), sof.data());
    return table;
}

class GameClockTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildCalendar(1800, 600); }
    void SetUp() override {
        strings_ = MakeLanguageTable();
        english_ = CalendarTexts{strings_.get(), 1};
    }

    static std::uint32_t Minutes(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h = 0,
                                 std::int32_t mi = 0) {
        return PackedDate::Make(y, mo, d, h, mi).ToMinutes();
    }

    std::unique_ptr<StringTable> strings_;
    CalendarTexts english_;
};

constexpr std::uint32_t kDay = GameClock::kNewDay;
constexpr std::uint32_t kWeek = GameClock::kNewWeek;
constexpr std::uint32_t kMonth = GameClock::kNewMonth;
constexpr std::uint32_t kYear = GameClock::kNewYear;

// A run gets a fresh clock, but the steps within it add up. The third run goes from 22 June 10:00
// to Friday 23 June 10:00, 11:00, 21:00, Saturday 21:00, Friday 30 June 21:00 and at last Friday 7
// July 23:00, where the day, week and month bits rise together.
TEST_F(GameClockTest, AdvanceRaisesStepFlagsAtTheirBoundaries) {
    struct Step {
        std::uint32_t minutes;
        std::uint32_t expected;  // step bits after the advance
        const char* what;
    };
    struct Run {
        PackedDate start;
        std::vector<Step> steps;
    };
    // In these runs the new week bit rises when a step first lands on a Friday. The last run
    // starts on a Friday and steps to Saturday, so it sees no new week.
    const Run runs[] = {
        // 31 December 2006 is a Sunday.
        {PackedDate::Make(2006, 12, 31, 23, 0),
         {{60, kDay | kMonth | kYear, "midnight into the new year"},
          {1440, kDay, "2 January"},
          {30, 0, "same day"}}},
        {PackedDate::Make(2006, 12, 31, 23, 0),
         {{1440, kDay | kMonth | kYear, "a day from 23:00 on 31 Dec"}}},
        // 22 June 2006 is a Thursday.
        {PackedDate::Make(2006, 6, 22, 10, 0),
         {{1440, kDay | kWeek, "first Friday"},
          {60, 0, "later that Friday"},
          {600, 0, "still that Friday"},
          {1440, kDay, "Saturday"},
          {6 * 1440, kDay | kWeek, "the next Friday"},
          {7 * 1440 + 120, kDay | kMonth | kWeek, "Friday 7 July"}}},
        // 30 June 2006 is a Friday: the first step lands on a Saturday.
        {PackedDate::Make(2006, 6, 30, 12, 0), {{1440, kDay | kMonth, "1 July"}, {1440, kDay, "2 July"}}},
    };
    for (const Run& run : runs) {
        GameClock clock;
        clock.StartNewGame(run.start);
        for (const Step& step : run.steps) {
            EXPECT_EQ(clock.Advance(step.minutes), 1);
            EXPECT_EQ(clock.Flags() & GameClock::kStepBits, step.expected) << step.what;
            // Every step bit comes with its hold bit, and the hold bits stay.
            EXPECT_EQ((clock.Flags() >> 4) & step.expected, step.expected) << step.what;
        }
    }
}

TEST_F(GameClockTest, HoldBitsOutliveTheStepAndMinutesTrackTheStep) {
    GameClock clock;
    clock.StartNewGame(PackedDate::Make(2006, 12, 31, 23, 0));
    EXPECT_EQ(clock.GetMinutes(), Minutes(2006, 12, 31, 23));
    EXPECT_EQ(clock.GetStartMinutes(), clock.GetMinutes());
    clock.Advance(60);
    clock.Advance(10);
    EXPECT_EQ(clock.Flags() & GameClock::kStepBits, 0u);
    // No week bit is held: the clock went from a Sunday to a Monday and met no Friday.
    EXPECT_EQ(clock.Flags(), GameClock::kHoldNewDay | GameClock::kHoldNewMonth | GameClock::kHoldNewYear);
    clock.ClearFlags(GameClock::kWorkerClearedBits);
    EXPECT_EQ(clock.Flags(), 0u);

    PackedDate date;
    EXPECT_EQ(clock.GetDate(date).Value(), PackedDate::Make(2007, 1, 1, 0, 10).Value());
    EXPECT_EQ(clock.GetPreviousMinutes(), Minutes(2007, 1, 1, 0, 0));
    // The last step ran from 00:00 to 00:10 and both ends belong to it; one minute later, 00:11,
    // is already outside.
    EXPECT_EQ(clock.InLastStep(Minutes(2007, 1, 1, 0, 0)), 1);
    EXPECT_EQ(clock.InLastStep(Minutes(2007, 1, 1, 0, 10)), 1);
    EXPECT_EQ(clock.InLastStep(Minutes(2007, 1, 1, 0, 11)), 0);
    EXPECT_EQ(clock.InLastStep(Minutes(2006, 12, 31, 23, 59)), 0);
    EXPECT_EQ(clock.InLastStep(0), 0);

    clock.ClearMinutes();
    // Zero does not count as a time inside a step, even now that the clock itself stands at zero.
    EXPECT_EQ(clock.InLastStep(0), 0);
    EXPECT_EQ(clock.GetMinutes(), 0u);
    EXPECT_EQ(clock.SetMinutes(500), 1);
    EXPECT_EQ(clock.GetPreviousMinutes(), 0u);
    EXPECT_EQ(clock.InLastStep(1), 1);
}

TEST_F(GameClockTest, SeasonDates) {
    struct Case {
        PackedDate start;
        std::uint32_t april, march, winterOpen, winterClose, summerOpen, summerClose, christmas;
    };
    // The April date is the second Sunday of the month and the March date the last Thursday, both
    // in the year after the start: 8 April and 29 March 2007 for a start in June 2006. Dates in
    // that next year fall at midnight, while those in the start year keep the start's time of day,
    // 10:30 in the first case. Even a start on 1 January 2008 gets the winter window of January
    // 2009.
    const Case cases[] = {
        {PackedDate::Make(2006, 6, 25, 10, 30), Minutes(2007, 4, 8), Minutes(2007, 3, 29),
         Minutes(2007, 1, 1), Minutes(2007, 1, 31), Minutes(2006, 6, 1, 10, 30), Minutes(2006, 8, 31, 10, 30),
         Minutes(2006, 12, 24, 10, 30)},
        // 31 March 2011 is itself a Thursday; 1 April 2011 a Friday.
        {PackedDate::Make(2010, 3, 10), Minutes(2011, 4, 10), Minutes(2011, 3, 31), Minutes(2011, 1, 1),
         Minutes(2011, 1, 31), Minutes(2010, 6, 1), Minutes(2010, 8, 31), Minutes(2010, 12, 24)},
        // 1 April 2009 is a Wednesday; 31 March 2009 a Tuesday.
        {PackedDate::Make(2008, 1, 1, 8, 0), Minutes(2009, 4, 12), Minutes(2009, 3, 26), Minutes(2009, 1, 1),
         Minutes(2009, 1, 31), Minutes(2008, 6, 1, 8), Minutes(2008, 8, 31, 8), Minutes(2008, 12, 24, 8)},
    };
    for (const Case& c : cases) {
        GameClock clock;
        clock.StartNewGame(c.start);
        SCOPED_TRACE(c.start.Year());
        EXPECT_EQ(clock.AprilDate(), c.april);
        EXPECT_EQ(clock.LowerLeagueWindowEnd(), c.march);
        EXPECT_EQ(clock.WinterWindowOpen(), c.winterOpen);
        EXPECT_EQ(clock.WinterWindowClose(), c.winterClose);
        EXPECT_EQ(clock.SummerWindowOpen(), c.summerOpen);
        EXPECT_EQ(clock.SummerWindowClose(), c.summerClose);
        EXPECT_EQ(clock.ChristmasEve(), c.christmas);
    }
}

TEST_F(GameClockTest, FirstOfJuneRecomputesTheSeasonDates) {
    GameClock clock;
    clock.StartNewGame(PackedDate::Make(2006, 5, 31, 12, 0));
    EXPECT_EQ(clock.SummerWindowOpen(), Minutes(2006, 6, 1, 12));
    clock.Advance(720);  // 1 June 00:00: recomputed with that time of day
    EXPECT_EQ(clock.SummerWindowOpen(), Minutes(2006, 6, 1, 0));
    // 365 days lead from 1 June 2006 to 1 June 2007, as no 29 February lies between. Landing on
    // the date is enough, even in one step of a year, and the winter window moves on to January
    // 2008.
    clock.Advance(365 * 1440);  // 1 June 2007
    EXPECT_EQ(clock.WinterWindowOpen(), Minutes(2008, 1, 1));
    EXPECT_EQ(clock.AprilDate(), Minutes(2008, 4, 13));
}

TEST_F(GameClockTest, FormatDateEveryStyle) {
    const std::uint32_t when = Minutes(2006, 6, 25, 14, 5);  // a Sunday
    // Styles 20 and -1 lie outside the range 0 to 19 and give the same text as style 4.
    const std::pair<std::int32_t, const char*> styles[] = {
        {0, "25/06/2006"},
        {1, "Sunday 25th June"},
        {2, "14:05"},
        {3, "25/06/2006 14:05"},
        {4, "Sunday 25th June 14:05"},
        {5, "Sun 25th Jun 14:05"},
        {6, "Sun 25th Jun 2006 14:05"},
        {7, "Sunday 25th June 2006"},
        {8, "June 2006"},
        {9, "Sun 25th Jun 2006"},
        {10, "Sun 25th Jun"},
        {11, "June"},
        {12, "Jun 25, 06"},
        {13, "Sun Jun 25, 06"},
        {14, "25-06-2006"},
        {15, "Sun. 25.Jun.2006"},
        {16, "Sun.25.Jun.2006 (14:05)"},
        {17, "Jun 25th"},
        {18, "25 Jun 2006"},
        {19, "25/06/06"},
        {20, "Sunday 25th June 14:05"},
        {-1, "Sunday 25th June 14:05"},
    };
    for (const auto& [style, expected] : styles) {
        EXPECT_EQ(GameClock::FormatDate(style, when, nullptr, english_), expected) << "style " << style;
    }
    char small[8];
    // Eight bytes hold seven characters and the terminator, so the text is cut after the space,
    // and the call still returns 1.
    EXPECT_EQ(GameClock::FormatDate(small, sizeof(small), 1, when, nullptr, english_), 1);
    EXPECT_STREQ(small, "Sunday ");
}

TEST_F(GameClockTest, FormatDateSuffixesMonthsAndWeekdaySource) {
    // 11, 12 and 13 take "th" although they end in 1, 2 and 3; 21, 22, 23 and 31 follow their last
    // digit.
    const std::pair<std::int32_t, const char*> days[] = {
        {1, "Jan 1st"},   {2, "Jan 2nd"},   {3, "Jan 3rd"},   {4, "Jan 4th"},
        {11, "Jan 11th"}, {12, "Jan 12th"}, {13, "Jan 13th"}, {21, "Jan 21st"},
        {22, "Jan 22nd"}, {23, "Jan 23rd"}, {30, "Jan 30th"}, {31, "Jan 31st"},
    };
    for (const auto& [day, expected] : days) {
        EXPECT_EQ(GameClock::FormatDate(17, Minutes(2007, 1, day), nullptr, english_), expected);
    }
    // May has its own short-name text.
    EXPECT_EQ(GameClock::FormatDate(10, Minutes(2007, 5, 4), nullptr, english_), "Fri 4th May");

    // A given date is used, but the weekday is that of the minute count.
    PackedDate date = PackedDate::Make(2006, 6, 25, 9, 0);
    EXPECT_EQ(GameClock::FormatDate(1, Minutes(2006, 6, 26), &date, english_), "Monday 25th June");

    // Language 2 writes no suffix; without a table every text is empty.
    CalendarTexts french{strings_.get(), 2};
    EXPECT_EQ(GameClock::FormatDate(1, Minutes(2006, 6, 25), nullptr, french), "Sunday 25 June");
    // The separators are written even when the names beside them are empty, which leaves the day
    // number with a space on both sides.
    EXPECT_EQ(GameClock::FormatDate(1, Minutes(2006, 6, 25), nullptr, CalendarTexts{}), " 25 ");
    EXPECT_EQ(GameClock::FormatDate(0, Minutes(2006, 6, 25), nullptr, CalendarTexts{}), "25/06/2006");
}

TEST_F(GameClockTest, FormatDurationPicksTheUnit) {
    // Units change at 14 days, 56 days and 48 weeks, and the division drops the remainder. A month
    // counts as 4 weeks and a year as 48: 47 weeks give 47 / 4 = 11 months, and the largest count
    // is 2982616 days or 426088 weeks, and 426088 / 48 = 8876 years. The plural word is used even
    // for 1.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "0 days"},
        {13 * 1440, "13 days"},
        {14 * 1440 - 1, "13 days"},
        {20160, "2 weeks"},
        {55 * 1440, "7 weeks"},
        {56 * 1440, "2 months"},
        {47 * 7 * 1440, "11 months"},
        {48 * 7 * 1440, "1 years"},
        {0xFFFFFFFFu, "8876 years"},
    };
    for (const auto& [minutes, expected] : cases) {
        EXPECT_EQ(GameClock::FormatDuration(minutes, english_), expected) << minutes;
    }
    char buffer[32];
    EXPECT_EQ(GameClock::FormatDuration(20160, buffer, sizeof(buffer), english_), 1);
    EXPECT_STREQ(buffer, "2 weeks");
}

// Months count from 1 and weekdays from 0 with Sunday first; a number outside 1 to 12 or 0 to 6
// gives null.
TEST_F(GameClockTest, MonthAndWeekdayNames) {
    EXPECT_STREQ(GameClock::MonthName(1, english_), "January");
    EXPECT_STREQ(GameClock::MonthName(12, english_), "December");
    EXPECT_EQ(GameClock::MonthName(0, english_), nullptr);
    EXPECT_EQ(GameClock::MonthName(13, english_), nullptr);
    EXPECT_STREQ(GameClock::WeekdayName(0, english_), "Sunday");
    EXPECT_STREQ(GameClock::WeekdayName(6, english_), "Saturday");
    EXPECT_EQ(GameClock::WeekdayName(7, english_), nullptr);
    EXPECT_EQ(GameClock::WeekdayName(-1, english_), nullptr);
    // Without a table a name is null, unlike in FormatDate, which puts an empty text in its place.
    EXPECT_EQ(GameClock::WeekdayName(0, CalendarTexts{}), nullptr);
    // 1 January 1800 was a Wednesday.
    EXPECT_EQ(GameClock::WeekdayOfMinutes(0), 3);
    EXPECT_EQ(GameClock::WeekdayOfMinutes(Minutes(2006, 6, 23, 23, 59)), 5);
}

TEST_F(GameClockTest, SavedRecordRoundTripsAndRefusesShortData) {
    GameClock clock;
    clock.StartNewGame(PackedDate::Make(2006, 6, 22, 10, 0));
    clock.Advance(1440);
    clock.SetTarget(clock.GetMinutes() + 1440);
    ByteWriter out;
    clock.Write(out);
    ASSERT_EQ(out.size(), GameClock::kRecordSize);
    ByteReader fields(out.data());
    fields.seek(12);
    EXPECT_EQ(fields.u32(), clock.GetMinutes());
    fields.seek(36);
    EXPECT_EQ(fields.u32(), clock.Date().Value());
    fields.seek(48);
    EXPECT_EQ(fields.u32(), clock.WinterWindowOpen());
    fields.seek(68);
    EXPECT_EQ(fields.u32(), 0u);

    std::vector<std::uint8_t> bytes = out.data();
    bytes[68] = 0xAA;  // the reserved word is ignored
    GameClock loaded;
    ByteReader in(bytes);
    ASSERT_TRUE(loaded.Read(in));
    ByteWriter again;
    loaded.Write(again);
    // Equal bytes cover the fields that have no check of their own here. They also show that the
    // reserved word is written as zero again, since the 0xAA went only into the copy that was
    // read.
    EXPECT_EQ(again.data(), out.data());
    // The week start came along: the same Friday gives no second new week.
    loaded.Advance(60);
    EXPECT_FALSE(loaded.IsNewWeek());

    GameClock untouched;
    untouched.StartNewGame(PackedDate::Make(2001, 2, 3));
    // The reserved word spans bytes 68 to 71, so a length of 71 cuts it by one byte. Read then
    // fails and leaves the clock's minutes as they were.
    ByteReader shortIn{std::span<const std::uint8_t>(bytes).first(71)};
    EXPECT_FALSE(untouched.Read(shortIn));
    EXPECT_EQ(untouched.GetMinutes(), Minutes(2001, 2, 3));
}

}  // namespace
}  // namespace varnok
