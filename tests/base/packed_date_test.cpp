/*
 * Checks packed dates, which hold day, month, year, hour and minute in one 32-bit value, and their
 * conversion to and from minutes since 1 January 1800. The conversions need a calendar table that
 * BuildCalendar sets up and that all dates share, so the fixture builds it for 1800-2399 before
 * each test and again afterwards. Expected values come from separate civil-date arithmetic, so an
 * error in the table cannot hide in the expectation. The tests also cover weekdays, week numbers,
 * day steps, comparison and moves between years.
 */
#include "base/packed_date.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace varnok {
namespace {

// Days from 1 January 1970 of a Gregorian civil date, computed independently
// of the calendar table (era arithmetic), to check the table against.
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // Years are counted from March here, so that a leap day is the last day of its year and shifts
    // no later month.
    y -= m <= 2;
    // Rounds down for negative years too, where plain division would round towards zero.
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    // The fraction 153 / 5 spreads the 31 and 30 day months from March on: March starts at day 0,
    // January at (153 * 10 + 2) / 5 = 306.
    std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 moves day 0 to 1 January 1970. For that date
    // era is 4, doe is 135080, and 584388 + 135080 - 719468 gives 0.
    return era * 146097 + doe - 719468;
}

std::uint32_t ReferenceMinutes(int y, int m, int d, int hour = 0, int minute = 0) {
    return static_cast<std::uint32_t>((DaysFromCivil(y, m, d) - DaysFromCivil(1800, 1, 1)) * 1440 +
                                      hour * 60 + minute);
}

class PackedDateTest : public ::testing::Test {
protected:
    // Some tests change the shared table or its ready flag, so each one starts from a known
    // calendar.
    void SetUp() override { ASSERT_EQ(BuildCalendar(1800, 600), 1); }
    void TearDown() override { BuildCalendar(1800, 600); }
};

void ExpectDate(PackedDate d, int y, int m, int day, int hour, int minute) {
    EXPECT_EQ(d.Year(), y);
    EXPECT_EQ(d.Month(), m);
    EXPECT_EQ(d.Day(), day);
    EXPECT_EQ(d.Hour(), hour);
    EXPECT_EQ(d.Minute(), minute);
}

TEST_F(PackedDateTest, FieldLayoutMatchesStoredValues) {
    // 25 + (6 << 5) + (2006 << 9) = 25 + 192 + 1027072 = 1027289; the time of day is zero and adds
    // nothing.
    EXPECT_EQ(PackedDate::Make(2006, 6, 25).Value(), 1027289u);
    PackedDate d = PackedDate::Make(2399, 12, 31, 23, 59);
    EXPECT_EQ(d.Value(), 31u | (12u << 5) | (2399u << 9) | (23u << 21) | (59u << 26));
    ExpectDate(d, 2399, 12, 31, 23, 59);
}

TEST_F(PackedDateTest, BuildCalendarRejectsBadCountsAndKeepsTheTable) {
    EXPECT_EQ(BuildCalendar(1800, 0), 0);
    EXPECT_EQ(BuildCalendar(1800, 1001), 0);
    EXPECT_EQ(BuildCalendar(4000, 200), 0);  // years past the 12-bit field
    EXPECT_TRUE(IsCalendarReady());
    // 600 years with 145 leap days are 219145 days, or 315568800 minutes, and the last one is
    // numbered one less. An unchanged value shows that the refused calls left the table alone.
    EXPECT_EQ(CalendarMaxMinute(), 315568799u);
}

// Every day of 1800-2399 against an independent civil-date computation: the
// leap rules (1800, 1900, 2100 common; 2000 leap), month lengths, the round
// trip and the weekday.
TEST_F(PackedDateTest, EveryDayOfTheCalendarConvertsBothWays) {
    // Leap years of the calendar's range, known from the civil calendar.
    const std::pair<int, bool> kLeap[] = {{1800, false}, {1804, true},  {1896, true}, {1900, false},
                                          {1999, false}, {2000, true},  {2004, true}, {2100, false},
                                          {2200, false}, {2300, false}, {2396, true}, {2399, false}};
    for (const auto& [year, leap] : kLeap) EXPECT_EQ(IsLeapYear(year), leap) << year;
    // 150 years divisible by 4 in 1800-2399, less 1800, 1900, 2100, 2200 and 2300.
    int leapYears = 0;
    for (int y = 1800; y <= 2399; ++y) leapYears += IsLeapYear(y) ? 1 : 0;
    EXPECT_EQ(leapYears, 145);
    for (int y = 1800; y <= 2399; ++y) {
        for (int m = 1; m <= 12; ++m) {
            // The length of a month is the distance between its first day and that of the next
            // month; December looks to January of the following year.
            int days = static_cast<int>(DaysFromCivil(m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1, 1) -
                                        DaysFromCivil(y, m, 1));
            ASSERT_EQ(DaysInMonth(m, y), days) << y << "-" << m;
            for (int d = 1; d <= days; ++d) {
                // A time other than midnight shows that the hour and minute survive the round trip
                // along with the day.
                std::uint32_t expected = ReferenceMinutes(y, m, d, 13, 7);
                PackedDate date = PackedDate::Make(y, m, d, 13, 7);
                ASSERT_EQ(date.ToMinutes(), expected) << y << "-" << m << "-" << d;
                PackedDate back;
                back.SetFromMinutes(expected);
                ASSERT_EQ(back.Value(), date.Value()) << y << "-" << m << "-" << d;
                // Sunday is 0 and Thursday 4. Before 1970 the remainder can be as low as -6, so 4
                // + 7 = 11 is added to keep the sum positive. For 1 January 1800, day -62091, this
                // is (-1 + 11) % 7 = 3, a Wednesday.
                std::int64_t weekday = (DaysFromCivil(y, m, d) % 7 + 11) % 7;  // 1970-01-01 was a Thursday
                ASSERT_EQ(date.DayOfWeek(), weekday) << y << "-" << m << "-" << d;
                ASSERT_EQ(date.DayOfYear(), DaysFromCivil(y, m, d) - DaysFromCivil(y, 1, 1));
            }
        }
    }
}

TEST_F(PackedDateTest, MinuteBoundariesAndOutOfRange) {
    struct Case {
        std::uint32_t minutes;
        int y, m, d, hour, minute;
    };
    // The values sit on either side of the hour, day, year and leap day limits. 525600 is 365 *
    // 1440, so 1800 has to count as a common year.
    const Case cases[] = {
        {0, 1800, 1, 1, 0, 0},
        {59, 1800, 1, 1, 0, 59},
        {1439, 1800, 1, 1, 23, 59},
        {525600, 1801, 1, 1, 0, 0},
        {ReferenceMinutes(2000, 2, 29, 12, 30), 2000, 2, 29, 12, 30},
        {ReferenceMinutes(2000, 3, 1), 2000, 3, 1, 0, 0},
        {ReferenceMinutes(2000, 12, 31, 23, 59), 2000, 12, 31, 23, 59},
        {ReferenceMinutes(2399, 1, 1), 2399, 1, 1, 0, 0},
        {315568799, 2399, 12, 31, 23, 59},
    };
    for (const Case& c : cases) {
        PackedDate d;
        EXPECT_EQ(d.SetFromMinutes(c.minutes), 0);
        ExpectDate(d, c.y, c.m, c.d, c.hour, c.minute);
        EXPECT_EQ(d.ToMinutes(), c.minutes);
    }

    PackedDate kept = PackedDate::Make(2006, 6, 25, 10, 0);
    // The first minute past the end of the calendar; a count that is out of range leaves the date
    // as it was.
    kept.SetFromMinutes(315568800);
    kept.SetFromMinutes(0xFFFFFFFFu);
    EXPECT_EQ(kept.Value(), PackedDate::Make(2006, 6, 25, 10, 0).Value());

    // Years just outside the calendar, the zero date, and month or day fields out of range. Day 0
    // of January 1800 would fall a day before minute 0, which an unsigned count cannot express.
    const PackedDate invalid[] = {
        PackedDate::Make(1799, 12, 31), PackedDate::Make(2400, 1, 1),  PackedDate(),
        PackedDate::Make(2000, 0, 1),   PackedDate::Make(2000, 13, 1), PackedDate::Make(1800, 1, 0)};
    for (PackedDate d : invalid) {
        EXPECT_EQ(d.ToMinutes(), kInvalidMinutes) << d.Value();
        // 0 is also the result for 1 January, so DayOfYear and WeekOfYear cannot tell an invalid
        // date from a valid one; ToMinutes can.
        EXPECT_EQ(d.DayOfYear(), 0) << d.Value();
        EXPECT_EQ(d.WeekOfYear(), 0) << d.Value();
    }
}

TEST_F(PackedDateTest, LeapDayStepsAroundFebruary) {
    struct Case {
        int year, extraMinutes;
    };
    // From 28 February to 1 March is one day of 1440 minutes in a common year and two days in a
    // leap year.
    const Case cases[] = {{1800, 1440}, {1900, 1440}, {2000, 2880}, {2004, 2880},
                          {2100, 1440}, {2396, 2880}, {2399, 1440}};
    for (const Case& c : cases) {
        EXPECT_EQ(PackedDate::Make(c.year, 3, 1).ToMinutes() - PackedDate::Make(c.year, 2, 28).ToMinutes(),
                  static_cast<std::uint32_t>(c.extraMinutes))
            << c.year;
    }
}

TEST_F(PackedDateTest, WithoutCalendarConversionsChangeNothing) {
    ClearCalendarReady();
    EXPECT_FALSE(IsCalendarReady());
    PackedDate d = PackedDate::Make(2006, 6, 25, 8, 15);
    d.SetFromMinutes(0);
    EXPECT_EQ(d.Value(), PackedDate::Make(2006, 6, 25, 8, 15).Value());
    EXPECT_EQ(d.ToMinutes(), kInvalidMinutes);
    EXPECT_EQ(d.DayOfYear(), 0);
    EXPECT_EQ(d.WeekOfYear(), 0);
    EXPECT_EQ(d.MoveToYear(2007), kInvalidMinutes);
    EXPECT_EQ(d.Value(), PackedDate::Make(2006, 6, 25, 8, 15).Value());
    ASSERT_EQ(BuildCalendar(1800, 600), 1);
    // The date itself kept its value while the calendar was off, so it converts again as soon as
    // the table is rebuilt.
    EXPECT_EQ(d.ToMinutes(), ReferenceMinutes(2006, 6, 25, 8, 15));
}

TEST_F(PackedDateTest, WeekOfYearFoldsTheLastDaysIntoWeek51) {
    struct Case {
        int y, m, d, week;
    };
    // Weeks run from 1 January whatever its weekday: the day of the year, counted from 0, divided
    // by 7. 30 December 2000 is day 364, which would give week 52 and is held at 51; 23 December
    // 2001 is day 356 and gives 50.
    const Case cases[] = {{2000, 1, 1, 0},    {2000, 1, 7, 0},    {2000, 1, 8, 1},    {2000, 12, 29, 51},
                          {2000, 12, 30, 51}, {2000, 12, 31, 51}, {2001, 12, 31, 51}, {2001, 12, 23, 50}};
    for (const Case& c : cases)
        EXPECT_EQ(PackedDate::Make(c.y, c.m, c.d).WeekOfYear(), c.week) << c.y << "-" << c.m << "-" << c.d;
}

TEST_F(PackedDateTest, WeekdayFormula) {
    EXPECT_EQ(DayOfWeekOf(1800, 1, 1), 3);
    EXPECT_EQ(DayOfWeekOf(2006, 6, 25), 0);
    EXPECT_EQ(DayOfWeekOf(2000, 2, 29), 2);
    // A bad month gives 0, the same value as Sunday. It is not carried into the next year, since 1
    // January 2001 was a Monday.
    EXPECT_EQ(DayOfWeekOf(2000, 13, 1), 0);
    // Year 0 counts as a common year here, although 400 divides it.
    EXPECT_EQ(DaysInMonth(2, 0), 28);
    EXPECT_EQ(DaysInMonth(0, 2000), 0);
    EXPECT_EQ(PackedDate::Make(0, 2, 1).DaysInThisMonth(), 28);
    EXPECT_EQ(PackedDate::Make(2000, 2, 1).DaysInThisMonth(), 29);
}

TEST_F(PackedDateTest, NextAndPreviousDayRollOverAndKeepTheTime) {
    struct Case {
        int y, m, d, ny, nm, nd;
    };
    const Case cases[] = {{2000, 2, 28, 2000, 2, 29}, {2000, 2, 29, 2000, 3, 1},  {1900, 2, 28, 1900, 3, 1},
                          {2100, 2, 28, 2100, 3, 1},  {2005, 12, 31, 2006, 1, 1}, {2004, 2, 29, 2004, 3, 1},
                          {2006, 4, 30, 2006, 5, 1},  {2006, 6, 24, 2006, 6, 25}};
    for (const Case& c : cases) {
        PackedDate d = PackedDate::Make(c.y, c.m, c.d, 17, 45);
        d.NextDay();
        ExpectDate(d, c.ny, c.nm, c.nd, 17, 45);
        // Each case is also walked backwards, so the same table covers both directions.
        d.PreviousDay();
        ExpectDate(d, c.y, c.m, c.d, 17, 45);
    }
    // The zero date has no neighbours, and both steps leave it alone.
    PackedDate none;
    none.NextDay();
    none.PreviousDay();
    EXPECT_EQ(none.Value(), 0u);
}

TEST_F(PackedDateTest, CompareOrdersFieldByFieldNotByRawValue) {
    PackedDate a = PackedDate::Make(2001, 1, 1, 0, 0);
    // The minute and hour take the highest bits, so 23:59 in 2000 outweighs the later year when
    // the raw values are compared.
    PackedDate b = PackedDate::Make(2000, 12, 31, 23, 59);  // larger raw value
    ASSERT_GT(b.Value(), a.Value());
    // The sign is the reverse of strcmp's: -1 means that the first date is the later one, 1 that
    // it is the earlier one.
    EXPECT_EQ(PackedDate::Compare(a, b), -1);
    EXPECT_TRUE(a.IsAfter(b));
    EXPECT_TRUE(b.IsBefore(a));
    PackedDate c = PackedDate::Make(2000, 12, 31, 23, 58);
    EXPECT_EQ(PackedDate::Compare(c, b), 1);
    EXPECT_TRUE(b.IsSame(PackedDate::Make(2000, 12, 31, 23, 59)));
    EXPECT_TRUE(b.Equals(PackedDate::Make(2000, 12, 31, 23, 59)));
    EXPECT_FALSE(b.IsSame(c));
    // Copying a date onto itself has to be harmless.
    c.CopyFrom(c);
    c.CopyFrom(b);
    EXPECT_TRUE(c.Equals(b));
    c.ClearTime();
    ExpectDate(c, 2000, 12, 31, 0, 0);
}

TEST_F(PackedDateTest, MoveToYearKeepsTheWeekday) {
    PackedDate d = PackedDate::Make(2006, 6, 25);
    // 25 June 2006 is a Sunday, but in 2007 that day is a Monday, so the date goes back one day to
    // stay a Sunday. In 2005 it is a Saturday and the date goes forward to the 26th.
    EXPECT_EQ(d.MoveToYear(2007), ReferenceMinutes(2007, 6, 24));
    ExpectDate(d, 2007, 6, 24, 0, 0);
    d = PackedDate::Make(2006, 6, 25);
    d.MoveToYear(2005);
    ExpectDate(d, 2005, 6, 26, 0, 0);

    // The same year: week 0 moves a year on, week 51 a year back, others stay.
    d = PackedDate::Make(2006, 1, 3, 15, 0);
    d.MoveToYear(2006);
    EXPECT_EQ(d.Year(), 2007);
    EXPECT_EQ(d.DayOfWeek(), DayOfWeekOf(2006, 1, 3));
    EXPECT_EQ(d.Hour(), 15);
    // 30 December 2006 is day 363 counted from 0, and 363 / 7 = 51, so the move goes back to 2005.
    d = PackedDate::Make(2006, 12, 30);
    d.MoveToYear(2006);
    EXPECT_EQ(d.Year(), 2005);
    d = PackedDate::Make(2006, 6, 25);
    EXPECT_EQ(d.MoveToYear(2006), ReferenceMinutes(2006, 6, 25));
    ExpectDate(d, 2006, 6, 25, 0, 0);

    // Any pair of years, across leap years and centuries.
    const int years[] = {1801, 1899, 1900, 1999, 2000, 2004, 2099, 2100, 2398};
    // None of these lies in week 0 or 51, so the pairs with equal years stay in the target year as
    // well.
    const PackedDate sources[] = {PackedDate::Make(1900, 3, 1), PackedDate::Make(2000, 2, 29),
                                  PackedDate::Make(2004, 8, 15), PackedDate::Make(2100, 5, 31)};
    for (PackedDate source : sources) {
        for (int target : years) {
            PackedDate moved = source;
            std::uint32_t n = moved.MoveToYear(target);
            ASSERT_NE(n, kInvalidMinutes);
            EXPECT_EQ(moved.ToMinutes(), n);
            EXPECT_EQ(moved.DayOfWeek(), source.DayOfWeek()) << source.Year() << " -> " << target;
            EXPECT_EQ(moved.Year(), target);
            // Keeping the weekday costs a shift of some days, but never more than a week.
            EXPECT_LE(std::abs(moved.DayOfYear() - source.DayOfYear()), 7);
        }
    }
}

TEST_F(PackedDateTest, MoveToYearOutsideTheCalendarLeavesTheDate) {
    struct Case {
        PackedDate date;
        int target;
    };
    // The first two targets lie outside the calendar. The next two ask for the date's own year: 2
    // January is in week 0 and would move on to 2400, 31 December is in week 51 and would move
    // back to 1799. In the last case the source date has no place in the calendar.
    const Case cases[] = {{PackedDate::Make(2006, 6, 25), 2400},
                          {PackedDate::Make(2006, 6, 25), 1799},
                          {PackedDate::Make(2399, 1, 2), 2399},
                          {PackedDate::Make(1800, 12, 31), 1800},
                          {PackedDate::Make(2400, 1, 1), 2000}};
    for (const Case& c : cases) {
        PackedDate d = c.date;
        EXPECT_EQ(d.MoveToYear(c.target), kInvalidMinutes) << c.date.Year() << " -> " << c.target;
        EXPECT_EQ(d.Value(), c.date.Value());
    }
}

}  // namespace
}  // namespace varnok
