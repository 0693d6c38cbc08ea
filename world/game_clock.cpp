/*
 * Moves a minute count forward, derives the calendar date from it and marks what began in that
 * step. Advance compares the new date with the day, month, year and week start last seen, raises
 * bits in flags_ and moves those marks on. The season dates are built from date_, so date_ has to
 * be set before they are computed. The formatting functions are static: they touch no clock state
 * and take their words from the table passed in. The saved record is written and read field by
 * field in one shared order.
 */
#include "world/game_clock.h"

#include <cstdarg>
#include <cstdio>

#include "base/byte_io.h"
#include "base/string_table.h"
#include "base/time_units.h"

namespace varnok {

namespace {

// Language-table text numbers of the calendar.
constexpr std::int32_t kLongWeekdayIds[7] = {7, 1, 2, 3, 4, 5, 6};
// Index 0 is Sunday, whose id ends the run: Sunday is 26, Monday 20.
constexpr std::int32_t kShortWeekdayIds[7] = {26, 20, 21, 22, 23, 24, 25};
constexpr std::int32_t kLongMonthIds[12] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
// May (index 4) has an id far from its neighbours, so a month's id must be looked up here and
// cannot be computed from the month number.
constexpr std::int32_t kShortMonthIds[12] = {27, 28, 29, 30, 926, 31, 32, 33, 34, 35, 36, 37};
constexpr std::int32_t kSuffixFirstId = 80;   // 1st, 21st, 31st
constexpr std::int32_t kSuffixSecondId = 40;  // 2nd, 22nd
constexpr std::int32_t kSuffixThirdId = 38;   // 3rd, 23rd
constexpr std::int32_t kSuffixOtherId = 39;   // every other day
constexpr std::int32_t kDaysUnitId = 253;
constexpr std::int32_t kWeeksUnitId = 254;
constexpr std::int32_t kMonthsUnitId = 255;
constexpr std::int32_t kYearsUnitId = 326;
// The language whose dates carry no ordinal suffix.
constexpr std::int32_t kNoSuffixLanguage = 2;

// A text of the table, or null.
const char* Text(const CalendarTexts& texts, std::int32_t id) {
    return texts.strings ? texts.strings->GetString(id) : nullptr;
}

// A text of the table, or "" where there is none.
const char* TextOrEmpty(const CalendarTexts& texts, std::int32_t id) {
    // These texts are handed to %s, where a null pointer would be undefined behaviour.
    const char* text = Text(texts, id);
    return text ? text : "";
}

// The range test comes before ids[i] is read; count must be the length of the array behind ids.
const char* FromIds(const CalendarTexts& texts, const std::int32_t* ids, std::int32_t count, std::int32_t i) {
    return (i >= 0 && i < count) ? TextOrEmpty(texts, ids[i]) : "";
}

const char* LongWeekday(const CalendarTexts& texts, std::int32_t weekday) {
    return FromIds(texts, kLongWeekdayIds, 7, weekday);
}
const char* ShortWeekday(const CalendarTexts& texts, std::int32_t weekday) {
    return FromIds(texts, kShortWeekdayIds, 7, weekday);
}
// Months count from 1 but the ids from 0, so month 6 reads index 5, and month 0 becomes -1 and
// gives "".
const char* LongMonth(const CalendarTexts& texts, std::int32_t month) {
    return FromIds(texts, kLongMonthIds, 12, month - 1);
}
const char* ShortMonth(const CalendarTexts& texts, std::int32_t month) {
    return FromIds(texts, kShortMonthIds, 12, month - 1);
}

// The days 11, 12 and 13 are not listed, so they take the common suffix although they end in 1, 2
// and 3.
const char* DaySuffix(const CalendarTexts& texts, std::int32_t day) {
    if (!texts.strings || texts.language == kNoSuffixLanguage) return "";
    switch (day) {
        case 1:
        case 21:
        case 31:
            return TextOrEmpty(texts, kSuffixFirstId);
        case 2:
        case 22:
            return TextOrEmpty(texts, kSuffixSecondId);
        case 3:
        case 23:
            return TextOrEmpty(texts, kSuffixThirdId);
        default:
            return TextOrEmpty(texts, kSuffixOtherId);
    }
}

// Formats into a stack buffer first and goes to the heap only for a text that does not fit. The
// attribute lets the compiler check the arguments against the format.
__attribute__((format(printf, 1, 2))) std::string Print(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // A negative length is a formatting error and gives an empty text.
    if (length < 0) return std::string();
    // vsnprintf answers the full length without the terminator even when it had to cut, so 255
    // characters still fit in the buffer and 256 do not.
    if (static_cast<std::size_t>(length) < sizeof(buffer))
        return std::string(buffer, static_cast<std::size_t>(length));
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    // The first pass has used up the argument list, so it must be started again before the second.
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    // Drops the extra character that only made room for the terminator.
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// A text too long is cut and still terminated: "June" with size 4 becomes "Jun". A null buffer or
// size 0 writes nothing, and the answer is still 1.
std::int32_t CopyOut(const std::string& text, char* buffer, std::size_t size) {
    if (buffer && size > 0) std::snprintf(buffer, size, "%s", text.c_str());
    return 1;
}

}  // namespace

std::int32_t GameClock::Advance(std::uint32_t minutes) {
    // Only the step bits go; the hold bits stay up over further steps until ClearFlags removes
    // them.
    flags_ &= ~kStepBits;
    previous_ = current_;
    current_ += minutes;
    date_.SetFromMinutes(current_);

    // A new month is a higher number than the one last seen, or January after December. A plain
    // "greater than" would miss the turn of the year.
    std::int32_t month = date_.Month();
    if (month > monthSeen_ || (monthSeen_ == 12 && month == 1)) {
        monthSeen_ = month;
        flags_ |= kNewMonth | kHoldNewMonth;
    }
    // The date stays on Friday for several steps, so the distance from weekStart_ keeps the later
    // ones quiet: after a week begun on Friday 00:10, a step to 09:00 the same day is less than a
    // day on.
    if (current_ - weekStart_ > kMinutesPerDay && date_.DayOfWeek() == kFriday) {
        flags_ |= kNewWeek | kHoldNewWeek;
        weekStart_ = current_;
    }
    if (date_.Day() != daySeen_) {
        daySeen_ = date_.Day();
        flags_ |= kNewDay | kHoldNewDay;
    }
    if (date_.Year() != yearSeen_) {
        yearSeen_ = date_.Year();
        flags_ |= kNewYear | kHoldNewYear;
    }
    // Runs on each step that lands on 1 June, so the dates that keep the time of day follow the
    // latest of those steps.
    if (date_.Day() == 1 && month == 6) ComputeSeasonDates();
    return 1;
}

// Moves the counts only: date_, the flags and the seen marks stay as they were until Advance or
// StartNewGame sets them.
std::int32_t GameClock::SetMinutes(std::uint32_t count) {
    previous_ = current_;
    current_ = count;
    return 1;
}

// With both counts at 0, InLastStep answers 0 for whatever count it is asked about.
void GameClock::ClearMinutes() {
    current_ = 0;
    previous_ = 0;
}

void GameClock::StartNewGame(PackedDate start) {
    start_ = start.ToMinutes();
    SetMinutes(start_);
    date_ = start;
    // Marking the starting day, month and year as seen keeps the first step from reporting them as
    // new.
    daySeen_ = start.Day();
    monthSeen_ = start.Month();
    yearSeen_ = start.Year();
    ComputeSeasonDates();
}

PackedDate& GameClock::GetDate(PackedDate& out) const {
    out = date_;
    return out;
}

// Both ends belong to the step, so after steps 100 to 110 and 110 to 120, the count 110 is
// answered with 1 each time. Count 0 stands for "no date" and never matches.
std::int32_t GameClock::InLastStep(std::uint32_t count) const {
    return (count != 0 && previous_ <= count && count <= current_) ? 1 : 0;
}

// Works on a copy, so date_ is not changed. With keepTime the hour and minute of date_ carry over
// into the result.
std::uint32_t GameClock::SeasonDate(std::int32_t year, std::int32_t month, std::int32_t day,
                                    bool keepTime) const {
    PackedDate d = date_;
    d.SetYear(static_cast<std::uint32_t>(year));
    d.SetMonth(static_cast<std::uint32_t>(month));
    d.SetDay(static_cast<std::uint32_t>(day));
    if (!keepTime) d.ClearTime();
    return d.ToMinutes();
}

// The years are relative to date_ at the time of the call. Computed on 1 June 2006, the spring and
// winter dates fall in 2007 and stay put when the year turns, since Advance recomputes them only
// on the next 1 June.
void GameClock::ComputeSeasonDates() {
    std::int32_t year = date_.Year();
    std::int32_t next = year + 1;

    // Walks back from 31 March and ends by the 25th, as seven days in a row hold one Thursday. In
    // 2007 the 31st is a Saturday, so it stops at the 29th.
    std::int32_t thursday = 31;
    while (DayOfWeekOf(next, 3, thursday) != kThursday) --thursday;
    marchThursday_ = SeasonDate(next, 3, thursday, false);

    christmasEve_ = SeasonDate(year, 12, 24, true);

    std::int32_t aprilFirst = DayOfWeekOf(next, 4, 1);
    // The weekday of 1 April gives the second Sunday: in 2006 it is a Saturday (6), so 15 - 6 = 9
    // April. If the 1st is itself a Sunday (0), as in 2007, the formula would give the third,
    // hence the fixed 8.
    aprilSunday_ = SeasonDate(next, 4, aprilFirst != 0 ? 15 - aprilFirst : 8, false);

    winterOpen_ = SeasonDate(next, 1, 1, false);
    winterClose_ = SeasonDate(next, 1, 31, false);
    summerOpen_ = SeasonDate(year, 6, 1, true);
    summerClose_ = SeasonDate(year, 8, 31, true);
}

std::int32_t GameClock::WeekdayOfMinutes(std::uint32_t minutes) {
    // Day 0, 1 January 1800, was a Wednesday, hence the 3. Day 4 gives (4 + 3) % 7 = 0, a Sunday.
    return static_cast<std::int32_t>((minutes / kMinutesPerDay + 3u) % 7u);
}

std::string GameClock::FormatDate(std::int32_t style, std::uint32_t minutes, const PackedDate* date,
                                  const CalendarTexts& texts) {
    PackedDate when;
    if (date) {
        when = *date;
    } else {
        when.SetFromMinutes(minutes);
    }
    // Taken from minutes even when a date is given, so a caller passing both must make them agree
    // or the weekday will not fit the day printed.
    const std::int32_t weekday = WeekdayOfMinutes(minutes);
    const std::int32_t day = when.Day();
    const std::int32_t month = when.Month();
    const std::int32_t year = when.Year();
    const std::int32_t hour = when.Hour();
    const std::int32_t minute = when.Minute();
    const char* suffix = DaySuffix(texts, day);

    switch (style) {
        case kNumeric:
            // The 02 is a minimum width, so a year such as 2006 is printed in full.
            return Print("%02d/%02d/%02d", day, month, year);
        case kLongDay:
            return Print("%s %d%s %s", LongWeekday(texts, weekday), day, suffix, LongMonth(texts, month));
        case kTimeOnly:
            return Print("%02d:%02d", hour, minute);
        case kNumericWithTime:
            return Print("%02d/%02d/%02d %02d:%02d", day, month, year, hour, minute);
        case kShortWithTime:
            return Print("%s %d%s %s %02d:%02d", ShortWeekday(texts, weekday), day, suffix,
                         ShortMonth(texts, month), hour, minute);
        case kShortYearTime:
            return Print("%s %d%s %s %d %02d:%02d", ShortWeekday(texts, weekday), day, suffix,
                         ShortMonth(texts, month), year, hour, minute);
        case kLongWithYear:
            return Print("%s %d%s %s %d", LongWeekday(texts, weekday), day, suffix, LongMonth(texts, month),
                         year);
        case kMonthYear:
            return Print("%s %d", LongMonth(texts, month), year);
        case kShortWithYear:
            return Print("%s %d%s %s %d", ShortWeekday(texts, weekday), day, suffix, ShortMonth(texts, month),
                         year);
        case kShortDay:
            return Print("%s %d%s %s", ShortWeekday(texts, weekday), day, suffix, ShortMonth(texts, month));
        case kMonthOnly:
            return Print("%s", LongMonth(texts, month));
        case kMonthDayYear:
            return Print("%s %d, %02d", ShortMonth(texts, month), day, year % 100);
        case kWeekdayMonthDayYear:
            return Print("%s %s %d, %02d", ShortWeekday(texts, weekday), ShortMonth(texts, month), day,
                         year % 100);
        case kDashed:
            return Print("%02d-%02d-%4d", day, month, year);
        case kDotted:
            return Print("%s. %02d.%s.%02d", ShortWeekday(texts, weekday), day, ShortMonth(texts, month),
                         year);
        case kDottedWithTime:
            return Print("%s.%02d.%s.%02d (%02d:%02d)", ShortWeekday(texts, weekday), day,
                         ShortMonth(texts, month), year, hour, minute);
        case kMonthDaySuffix:
            return Print("%s %d%s", ShortMonth(texts, month), day, suffix);
        case kDayMonthYear:
            return Print("%02d %s %02d", day, ShortMonth(texts, month), year);
        case kNumericShortYear:
            // Subtracts instead of taking the remainder as the year % 100 styles do: 2006 gives 06
            // in both, but 2106 gives 106 here.
            return Print("%02d/%02d/%02d", day, month, year - 2000);
        case kLongWithTime:
        default:
            return Print("%s %d%s %s %02d:%02d", LongWeekday(texts, weekday), day, suffix,
                         LongMonth(texts, month), hour, minute);
    }
}

std::int32_t GameClock::FormatDate(char* buffer, std::size_t size, std::int32_t style, std::uint32_t minutes,
                                   const PackedDate* date, const CalendarTexts& texts) {
    return CopyOut(FormatDate(style, minutes, date, texts), buffer, size);
}

// Each unit is a whole division of the one before, with the rest dropped. 13 days stay days and 14
// become 2 weeks; 55 days are 7 weeks and 56 are 8, which shows as 2 months; 48 weeks make 12
// months, shown as 1 year. Less than a day gives 0 days.
std::string GameClock::FormatDuration(std::uint32_t minutes, const CalendarTexts& texts) {
    std::uint32_t days = minutes / kMinutesPerDay;
    if (days < 14u) return Print("%d %s", static_cast<std::int32_t>(days), TextOrEmpty(texts, kDaysUnitId));
    std::uint32_t weeks = days / 7u;
    if (weeks < 8u) return Print("%d %s", static_cast<std::int32_t>(weeks), TextOrEmpty(texts, kWeeksUnitId));
    std::uint32_t months = weeks / 4u;
    if (months < 12u)
        return Print("%d %s", static_cast<std::int32_t>(months), TextOrEmpty(texts, kMonthsUnitId));
    return Print("%d %s", static_cast<std::int32_t>(months / 12u), TextOrEmpty(texts, kYearsUnitId));
}

std::int32_t GameClock::FormatDuration(std::uint32_t minutes, char* buffer, std::size_t size,
                                       const CalendarTexts& texts) {
    return CopyOut(FormatDuration(minutes, texts), buffer, size);
}

// Uses Text, not TextOrEmpty, so a caller has to handle null before printing the name.
const char* GameClock::MonthName(std::int32_t month, const CalendarTexts& texts) {
    return (month >= 1 && month <= 12) ? Text(texts, kLongMonthIds[month - 1]) : nullptr;
}

const char* GameClock::WeekdayName(std::int32_t weekday, const CalendarTexts& texts) {
    return (weekday >= 0 && weekday <= 6) ? Text(texts, kLongWeekdayIds[weekday]) : nullptr;
}

// Eighteen fields of 4 bytes make up the 72 of kRecordSize. Read takes them in this same order, so
// a change here must be matched there and in the size.
void GameClock::Write(ByteWriter& out) const {
    out.u32(flags_);
    out.u32(start_);
    out.u32(target_);
    out.u32(current_);
    out.u32(previous_);
    out.i32(daySeen_);
    out.u32(weekStart_);
    out.i32(monthSeen_);
    out.i32(yearSeen_);
    out.u32(date_.Value());
    out.u32(aprilSunday_);
    out.u32(marchThursday_);
    out.u32(winterOpen_);
    out.u32(winterClose_);
    out.u32(summerOpen_);
    out.u32(summerClose_);
    out.u32(christmasEve_);
    // Fills the last 4 bytes of the record; Read skips them.
    out.u32(0);  // reserved
}

// A short record also marks the reader as failed, before a single field is taken.
bool GameClock::Read(ByteReader& in) {
    if (!in.has(kRecordSize)) {
        in.fail();
        return false;
    }
    // Filled on the side and copied over at the end, so a rejected record leaves this clock as it
    // was.
    GameClock loaded;
    loaded.flags_ = in.u32();
    loaded.start_ = in.u32();
    loaded.target_ = in.u32();
    loaded.current_ = in.u32();
    loaded.previous_ = in.u32();
    loaded.daySeen_ = in.i32();
    loaded.weekStart_ = in.u32();
    loaded.monthSeen_ = in.i32();
    loaded.yearSeen_ = in.i32();
    loaded.date_.SetValue(in.u32());
    loaded.aprilSunday_ = in.u32();
    loaded.marchThursday_ = in.u32();
    loaded.winterOpen_ = in.u32();
    loaded.winterClose_ = in.u32();
    loaded.summerOpen_ = in.u32();
    loaded.summerClose_ = in.u32();
    loaded.christmasEve_ = in.u32();
    in.u32();  // reserved
    if (!in.ok()) return false;
    // The day the whole world counts from must be a day of the calendar:
    // months and days are divided by and indexed with.
    const PackedDate& d = loaded.date_;
    // The upper limit depends on the month, so 30 February is refused as well as day 0. This
    // refusal does not call fail() on the reader; the answer false is what reports it.
    if (d.Day() < 1 || d.Day() > d.DaysInThisMonth()) return false;
    *this = loaded;
    return true;
}

}  // namespace varnok
