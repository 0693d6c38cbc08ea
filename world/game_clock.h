#pragma once
// The world calendar. It counts game time in minutes since 1 January 1800
// 00:00, keeps the current date, and on every advance raises flag bits that
// tell the daily updates whether this step began a new day, week, month or
// year. It also keeps the season dates (transfer windows, the spring cut-off,
// Christmas Eve) and writes dates and durations as text in the game language.
//
// The saved form is one 72-byte record (Write / Read).

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/packed_date.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class StringTable;

// Where calendar texts come from: the language string table and the current
// language code (1 English, 2 French, ...). With no table every text is empty
// (this is the state before a world exists).
struct CalendarTexts {
    const StringTable* strings = nullptr;
    std::int32_t language = 1;
};

class GameClock {
public:
    // Flag bits. The step bits are raised by Advance and cleared by the next
    // Advance; the hold and step-done bits are cleared by the core worker
    // after each tick.
    static constexpr std::uint32_t kNewDay = 0x002;
    static constexpr std::uint32_t kNewWeek = 0x004;
    static constexpr std::uint32_t kNewMonth = 0x008;
    static constexpr std::uint32_t kNewYear = 0x010;
    static constexpr std::uint32_t kHoldNewDay = 0x020;
    static constexpr std::uint32_t kHoldNewWeek = 0x040;
    static constexpr std::uint32_t kHoldNewMonth = 0x080;
    static constexpr std::uint32_t kHoldNewYear = 0x100;
    static constexpr std::uint32_t kHoldListSorted = 0x200;
    static constexpr std::uint32_t kHoldListUnhandled = 0x400;
    static constexpr std::uint32_t kStepDone = 0x800;
    // Every bit the worker clears after a tick.
    static constexpr std::uint32_t kWorkerClearedBits = kHoldNewDay | kHoldNewWeek | kHoldNewMonth |
                                                        kHoldNewYear | kHoldListSorted | kHoldListUnhandled |
                                                        kStepDone;
    static constexpr std::uint32_t kStepBits = kNewDay | kNewWeek | kNewMonth | kNewYear;
    static constexpr std::uint32_t kLowFlagBits = 0xFFF;

    static constexpr std::size_t kRecordSize = 72;
    static constexpr std::int32_t kFriday = 5;
    static constexpr std::int32_t kThursday = 4;

    // Date styles of FormatDate; any other value writes as kLongWithTime.
    enum DateStyle : std::int32_t {
        kNumeric = 0,               // 25/06/2006
        kLongDay = 1,               // Sunday 25th June
        kTimeOnly = 2,              // 14:05
        kNumericWithTime = 3,       // 25/06/2006 14:05
        kLongWithTime = 4,          // Sunday 25th June 14:05
        kShortWithTime = 5,         // Sun 25th Jun 14:05
        kShortYearTime = 6,         // Sun 25th Jun 2006 14:05
        kLongWithYear = 7,          // Sunday 25th June 2006
        kMonthYear = 8,             // June 2006
        kShortWithYear = 9,         // Sun 25th Jun 2006
        kShortDay = 10,             // Sun 25th Jun
        kMonthOnly = 11,            // June
        kMonthDayYear = 12,         // Jun 25, 06
        kWeekdayMonthDayYear = 13,  // Sun Jun 25, 06
        kDashed = 14,               // 25-06-2006
        kDotted = 15,               // Sun. 25.Jun.2006
        kDottedWithTime = 16,       // Sun.25.Jun.2006 (14:05)
        kMonthDaySuffix = 17,       // Jun 25th
        kDayMonthYear = 18,         // 25 Jun 2006
        kNumericShortYear = 19,     // 25/06/06 (year - 2000)
    };

    // Everything zero.
    GameClock() = default;

    // One step forward by `minutes`: clears the step bits, moves the minute
    // count, and raises the month, week (on a Friday more than a day after the
    // week began), day and year bits with their hold bits. On 1 June the
    // season dates are recomputed. Always 1.
    std::int32_t Advance(std::uint32_t minutes);

    // Previous = current, current = count. Always 1.
    std::int32_t SetMinutes(std::uint32_t count);
    // Current and previous counts to 0; the other fields stay (a world reset).
    void ClearMinutes();
    // The new-game start: start and current count from the date (previous
    // becomes the old current count), the date itself, the day, month and
    // year seen, and the season dates.
    void StartNewGame(PackedDate start);

    std::uint32_t GetMinutes() const { return current_; }
    std::uint32_t GetPreviousMinutes() const { return previous_; }
    std::uint32_t GetStartMinutes() const { return start_; }
    // Copies the current date into out and returns out.
    PackedDate& GetDate(PackedDate& out) const;
    PackedDate Date() const { return date_; }
    // 1 when count is not 0 and previous <= count <= current, else 0.
    std::int32_t InLastStep(std::uint32_t count) const;

    // The target minute the front end asks the worker to reach; 0 = none.
    std::uint32_t GetTarget() const { return target_; }
    void SetTarget(std::uint32_t minutes) { target_ = minutes; }
    void ClearTarget() { target_ = 0; }

    std::uint32_t Flags() const { return flags_; }
    bool HasFlag(std::uint32_t bits) const { return (flags_ & bits) != 0; }
    void SetFlags(std::uint32_t bits) { flags_ |= bits; }
    void ClearFlags(std::uint32_t bits) { flags_ &= ~bits; }
    bool IsNewDay() const { return HasFlag(kNewDay); }
    bool IsNewWeek() const { return HasFlag(kNewWeek); }
    bool IsNewMonth() const { return HasFlag(kNewMonth); }
    bool IsNewYear() const { return HasFlag(kNewYear); }

    // Recomputes every season date from the current date.
    void ComputeSeasonDates();
    // Season dates, as minute counts.
    // The second Sunday of April of next year, 00:00.
    std::uint32_t AprilDate() const { return aprilSunday_; }
    // The last Thursday on or before 31 March of next year, 00:00: the end of
    // the single window of the lower leagues.
    std::uint32_t LowerLeagueWindowEnd() const { return marchThursday_; }
    // 1 and 31 January of next year, 00:00.
    std::uint32_t WinterWindowOpen() const { return winterOpen_; }
    std::uint32_t WinterWindowClose() const { return winterClose_; }
    // 1 June and 31 August of this year, at the clock's time of day.
    std::uint32_t SummerWindowOpen() const { return summerOpen_; }
    std::uint32_t SummerWindowClose() const { return summerClose_; }
    // 24 December of this year, at the clock's time of day.
    std::uint32_t ChristmasEve() const { return christmasEve_; }

    // The weekday (0 Sunday .. 6 Saturday) of a minute count.
    static std::int32_t WeekdayOfMinutes(std::uint32_t minutes);

    // A date as text in one of the styles above. The date is `date` when
    // given, else the date of `minutes`; the weekday is always that of
    // `minutes`.
    static std::string FormatDate(std::int32_t style, std::uint32_t minutes, const PackedDate* date,
                                  const CalendarTexts& texts);
    // The same into a buffer of `size` bytes (cut to fit, always terminated
    // when size > 0). Always 1.
    static std::int32_t FormatDate(char* buffer, std::size_t size, std::int32_t style, std::uint32_t minutes,
                                   const PackedDate* date, const CalendarTexts& texts);
    // A duration as "<n> <unit>": days below 14 days, weeks below 8 weeks,
    // months (4 weeks) below 12 months, else years (12 of those months).
    static std::string FormatDuration(std::uint32_t minutes, const CalendarTexts& texts);
    static std::int32_t FormatDuration(std::uint32_t minutes, char* buffer, std::size_t size,
                                       const CalendarTexts& texts);
    // Long month name for 1..12 and long weekday name for 0..6; null outside
    // those ranges or when the table has no such text.
    static const char* MonthName(std::int32_t month, const CalendarTexts& texts);
    static const char* WeekdayName(std::int32_t weekday, const CalendarTexts& texts);

    // The 72-byte saved record.
    void Write(ByteWriter& out) const;
    // Reads a 72-byte record; on a short record, or one whose date is not a
    // day of the calendar, nothing changes and false is answered.
    bool Read(ByteReader& in);

private:
    // A date of the current one with day, month and year replaced, in minutes;
    // the time of day is kept or set to 00:00.
    std::uint32_t SeasonDate(std::int32_t year, std::int32_t month, std::int32_t day, bool keepTime) const;

    std::uint32_t flags_ = 0;
    std::uint32_t start_ = 0;
    std::uint32_t target_ = 0;
    std::uint32_t current_ = 0;
    std::uint32_t previous_ = 0;
    std::int32_t daySeen_ = 0;
    std::uint32_t weekStart_ = 0;
    std::int32_t monthSeen_ = 0;
    std::int32_t yearSeen_ = 0;
    PackedDate date_;
    std::uint32_t aprilSunday_ = 0;
    std::uint32_t marchThursday_ = 0;
    std::uint32_t winterOpen_ = 0;
    std::uint32_t winterClose_ = 0;
    std::uint32_t summerOpen_ = 0;
    std::uint32_t summerClose_ = 0;
    std::uint32_t christmasEve_ = 0;
};

}  // namespace varnok
