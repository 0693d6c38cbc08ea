/*
 * Converts between minute counts and packed calendar dates, and steps or moves such dates.
 * BuildCalendar fills a table with the first minute of each year; conversions look up the year
 * there, then the month in one of two constant month tables. The table and its counts are shared
 * by all dates and mean something only while the ready flag is set, so a calendar has to be built
 * before any conversion. Stepping by a day and comparing work on the fields alone and need no
 * table.
 */
#include "base/packed_date.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace varnok {

namespace {

// One entry of the calendar table per year; a terminator {0, -1} follows the
// last year.
struct CalendarYear {
    std::uint8_t isLeap = 0;
    std::int32_t minutesAtYearStart = 0;
};

// Minutes from 1 January to the first of each month, and the month's days.
struct MonthEntry {
    std::int32_t minutesToStart;
    std::int32_t days;
};

// Keeps the table's minute counts inside 32 signed bits: even 1000 leap years would come to only
// 527,040,000 minutes.
constexpr std::int32_t kMaxYearCount = 1000;
// The packed year field has 12 bits.
constexpr std::uint32_t kYearLimit = 4096;

constexpr std::int32_t kCommonMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A year's month table from its months' lengths: each month's first minute
// is the minutes of the months before it; a terminator {-1, 0} follows.
constexpr std::array<MonthEntry, 13> MonthTable(std::int32_t februaryDays) {
    std::array<MonthEntry, 13> table{};
    std::int32_t daysBefore = 0;
    for (std::size_t m = 0; m < 12; ++m) {
        const std::int32_t days = m == 1 ? februaryDays : kCommonMonthDays[m];
        table[m] = {daysBefore * static_cast<std::int32_t>(kMinutesPerDay), days};
        daysBefore += days;
    }
    table[12] = {-1, 0};
    return table;
}
constexpr std::array<MonthEntry, 13> kCommonMonths = MonthTable(28);
constexpr std::array<MonthEntry, 13> kLeapMonths = MonthTable(29);
static_assert(kCommonMonths[2].minutesToStart == 59 * static_cast<std::int32_t>(kMinutesPerDay) &&
                  kLeapMonths[11].minutesToStart == 335 * static_cast<std::int32_t>(kMinutesPerDay),
              "1 March of a common year is day 59, 1 December of a leap year day 335");

// The table is written only by BuildCalendar at start-up and read-only after.
std::vector<CalendarYear> g_years;  // yearCount entries plus the terminator
std::uint32_t g_firstYear = 1800;
std::uint32_t g_yearCount = 0;
std::uint32_t g_maxMinute = 0;
std::atomic<bool> g_ready{false};

const MonthEntry* MonthsOf(std::uint32_t yearIndex) {
    return g_years[yearIndex].isLeap ? kLeapMonths.data() : kCommonMonths.data();
}

// Table index of the year holding a minute count (which must be <= maxMinute).
// Every year has at least 525,600 minutes, so the estimate is never too low.
std::uint32_t YearIndexOf(std::uint32_t minutes) {
    // Dividing by the length of a common year ignores leap days, so the estimate can be too high
    // and is walked down. With 600 years from 1800, minute 315,568,799 gives 600, which is past
    // the table, and one step down gives 599, the year 2399.
    std::uint32_t y = minutes / kMinutesPerYear;
    while (y > 0 && (y >= g_yearCount || minutes < static_cast<std::uint32_t>(g_years[y].minutesAtYearStart)))
        --y;
    return y;
}

// Table index of a year, or -1 when the table does not hold it.
std::int64_t YearIndexOfYear(std::int64_t year) {
    std::int64_t index = year - static_cast<std::int64_t>(g_firstYear);
    return (index >= 0 && index < static_cast<std::int64_t>(g_yearCount)) ? index : -1;
}

}  // namespace

std::int32_t BuildCalendar(std::uint32_t firstYear, std::uint32_t yearCount) {
    if (yearCount == 0 || yearCount > static_cast<std::uint32_t>(kMaxYearCount)) return 0;
    // The first test keeps the subtraction from wrapping below zero. The last year must still fit
    // the packed field: from 4000, 96 years end at 4095 and are accepted, 97 are refused.
    if (firstYear >= kYearLimit || yearCount > kYearLimit - firstYear) return 0;

    // Filled apart from the live table, so that a failed allocation leaves the old calendar in
    // use.
    std::vector<CalendarYear> years;
    try {
        years.resize(yearCount + 1);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    std::int64_t minutes = 0;
    for (std::uint32_t i = 0; i < yearCount; ++i) {
        bool leap = IsLeapYear(static_cast<std::int32_t>(firstYear + i));
        years[i].isLeap = leap ? 1 : 0;
        years[i].minutesAtYearStart = static_cast<std::int32_t>(minutes);
        minutes += leap ? kMinutesPerLeapYear : kMinutesPerYear;
    }
    years[yearCount] = CalendarYear{0, -1};

    g_years = std::move(years);
    g_firstYear = firstYear;
    g_yearCount = yearCount;
    // After the loop minutes is the first minute past the last year, hence one less.
    g_maxMinute = static_cast<std::uint32_t>(minutes - 1);
    // Stored last: a thread that reads the value stored here also sees the table and counts
    // written before it.
    g_ready.store(true);
    return 1;
}

void ClearCalendarReady() {
    g_ready.store(false);
}

bool IsCalendarReady() {
    return g_ready.load();
}

std::uint32_t CalendarMaxMinute() {
    return IsCalendarReady() ? g_maxMinute : 0;
}

bool IsLeapYear(std::int32_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

std::int32_t DaysInMonth(std::int32_t month, std::int32_t year) {
    if (month < 1 || month > 12) return 0;
    // Year 0 would pass the leap test, being divisible by 400, so it is excluded by name.
    if (month == 2 && year != 0 && IsLeapYear(year)) return 29;
    return kCommonMonthDays[month - 1];
}

std::int32_t DayOfWeekOf(std::int32_t year, std::int32_t month, std::int32_t day) {
    static constexpr std::int32_t kMonthOffset[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12) return 0;
    // January and February count with the year before, which puts the leap day at the end of the
    // counted year. For 25 June 2006 the sum is 2006 + 501 - 20 + 5 + 3 + 25 = 2520, which divides
    // by 7 without rest: a Sunday.
    std::int32_t y = month < 3 ? year - 1 : year;
    std::int32_t r = (y + y / 4 - y / 100 + y / 400 + kMonthOffset[month - 1] + day) % 7;
    return r < 0 ? r + 7 : r;
}

std::int32_t PackedDate::SetFromMinutes(std::uint32_t minutes) {
    if (!IsCalendarReady() || minutes > g_maxMinute) return 0;
    std::uint32_t y = YearIndexOf(minutes);
    std::int32_t r =
        static_cast<std::int32_t>(minutes - static_cast<std::uint32_t>(g_years[y].minutesAtYearStart));

    const MonthEntry* months = MonthsOf(y);
    // The bound stops at December, because the terminator's -1 would pass as a month start that is
    // not above r. Minute 84,960 of 1800 is day 59: February starts at 44,640 and March at exactly
    // 84,960, so m ends at 2 and r at 0, which is 1 March, 00:00.
    std::uint32_t m = 0;
    while (m + 1 < 12 && months[m + 1].minutesToStart <= r) ++m;
    r -= months[m].minutesToStart;

    SetYear(g_firstYear + y);
    SetMonth(m + 1);
    SetDay(static_cast<std::uint32_t>(r) / kMinutesPerDay + 1);
    SetHour((static_cast<std::uint32_t>(r) % kMinutesPerDay) / 60);
    SetMinute(static_cast<std::uint32_t>(r) % 60);
    return 0;
}

std::uint32_t PackedDate::ToMinutes() const {
    if (!IsCalendarReady()) return kInvalidMinutes;
    std::int64_t y = YearIndexOfYear(Year());
    std::int32_t month = Month();
    if (y < 0 || month < 1 || month > 12) return kInvalidMinutes;
    const MonthEntry* months = MonthsOf(static_cast<std::uint32_t>(y));
    std::int64_t minutes = static_cast<std::int64_t>(g_years[y].minutesAtYearStart) +
                           months[month - 1].minutesToStart +
                           static_cast<std::int64_t>(Day() - 1) * kMinutesPerDay + Hour() * 60 + Minute();
    // Day 0 of January 1800 would lie before the calendar.
    return minutes < 0 ? kInvalidMinutes : static_cast<std::uint32_t>(minutes);
}

std::int32_t PackedDate::DayOfYear() const {
    std::uint32_t minutes = ToMinutes();
    if (minutes == kInvalidMinutes) return 0;
    std::int64_t offset =
        static_cast<std::int64_t>(minutes) - g_years[YearIndexOfYear(Year())].minutesAtYearStart;
    // Day 0 of January lies a day before its own year and gives a negative offset, which is
    // answered as 0.
    return offset < 0 ? 0 : static_cast<std::int32_t>(offset / kMinutesPerDay);
}

std::int32_t PackedDate::WeekOfYear() const {
    std::int32_t week = DayOfYear() / 7;
    return week > 51 ? 51 : week;
}

void PackedDate::ClearTime() {
    SetHour(0);
    SetMinute(0);
}

void PackedDate::NextDay() {
    if (value_ == 0) return;
    // Worked out in plain integers and stored only at the end: 31 + 1 does not fit the five-bit
    // day field and would be cut to 0 before the month-end test.
    std::int32_t day = Day() + 1;
    std::int32_t month = Month();
    std::int32_t year = Year();
    if (day > DaysInMonth(month, year)) {
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    SetDay(static_cast<std::uint32_t>(day));
    SetMonth(static_cast<std::uint32_t>(month));
    SetYear(static_cast<std::uint32_t>(year));
}

void PackedDate::PreviousDay() {
    if (value_ == 0) return;
    std::int32_t day = Day();
    std::int32_t month = Month();
    std::int32_t year = Year();
    if (day > 1) {
        --day;
    } else {
        if (--month < 1) {
            month = 12;
            --year;
        }
        // Needs the month and year already stepped back: from 1 March 2024 the month is now 2, and
        // the day becomes 29.
        day = DaysInMonth(month, year);
    }
    SetDay(static_cast<std::uint32_t>(day));
    SetMonth(static_cast<std::uint32_t>(month));
    SetYear(static_cast<std::uint32_t>(year));
}

std::uint32_t PackedDate::MoveToYear(std::int32_t targetYear) {
    std::uint32_t c = ToMinutes();
    if (c == kInvalidMinutes) return kInvalidMinutes;

    std::int32_t year = Year();
    std::int32_t dir = targetYear < year ? -1 : 1;
    std::int64_t delta = static_cast<std::int64_t>(targetYear) - year;
    if (delta == 0) {
        std::int32_t week = WeekOfYear();
        if (week == 0) {
            dir = 1;
            delta = 1;
        } else if (week == 51) {
            dir = -1;
            delta = -1;
        }
    }

    std::int64_t y = YearIndexOf(c);
    std::int64_t target = y + delta;
    if (target < 0 || target >= static_cast<std::int64_t>(g_yearCount)) return kInvalidMinutes;
    std::int64_t s = g_years[y].minutesAtYearStart;
    std::int64_t t = g_years[target].minutesAtYearStart;
    // Keeps the distance from the start of the year; the weekday is put right below.
    std::int64_t n = static_cast<std::int64_t>(c) - s + t;

    // Each 365-day year shifts the weekday by one, each leap day crossed by one more.
    std::int64_t span = dir > 0 ? t - s : s - t;
    // What remains after whole 365-day years is the leap days crossed, since the table's 1000
    // years at most hold fewer than 365 of them. From 25 June 2006 to 2009 the span is 1096 days,
    // so leapDays is 1 and shift is 3 + 1 = 4. The move is then 1092 days, or 156 weeks, to 21
    // June 2009.
    std::int64_t leapDays = (span % kMinutesPerYear) / kMinutesPerDay;
    std::int64_t shift = (std::llabs(delta) + leapDays) % 7;
    n += (dir > 0 ? -shift : shift) * kMinutesPerDay;

    // Checked here because SetFromMinutes returns 0 whether or not it changed the date.
    if (n < 0 || n > static_cast<std::int64_t>(g_maxMinute)) return kInvalidMinutes;
    SetFromMinutes(static_cast<std::uint32_t>(n));
    return static_cast<std::uint32_t>(n);
}

std::int32_t PackedDate::Compare(PackedDate a, PackedDate b) {
    // The fields are compared one by one because the raw value does not sort by time: the minute
    // sits in its highest bits and the year in the middle.
    const std::int32_t fieldsA[5] = {a.Year(), a.Month(), a.Day(), a.Hour(), a.Minute()};
    const std::int32_t fieldsB[5] = {b.Year(), b.Month(), b.Day(), b.Hour(), b.Minute()};
    for (int i = 0; i < 5; ++i) {
        if (fieldsA[i] > fieldsB[i]) return -1;
        if (fieldsA[i] < fieldsB[i]) return 1;
    }
    return 0;
}

}  // namespace varnok
