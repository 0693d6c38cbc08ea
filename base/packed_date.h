#pragma once
// Game dates and the calendar table.
//
// Game time is counted in minutes since 1 January 1800, 00:00. `PackedDate` is
// the 32-bit date-and-time value the world stores: day in bits 0-4, month in
// bits 5-8, year (the year itself) in bits 9-20, hour in bits 21-25 and minute
// in bits 26-31. The calendar table, built once at start-up for the years 1800
// to 2399, converts between minute counts and packed dates quickly. It is
// read-only once built, so both threads may convert.

#include <cstdint>

#include "base/packed_field.h"
#include "base/time_units.h"

namespace varnok {

// What ToMinutes answers for a date outside the calendar table.
inline constexpr std::uint32_t kInvalidMinutes = 0x0FFFFFFFu;

// Builds the calendar table for yearCount years from firstYear (the game uses
// 1800 and 600), replacing any previous table, and sets the calendar-ready
// flag. Returns 1, or 0 (nothing changed) when yearCount is 0 or above 1000.
std::int32_t BuildCalendar(std::uint32_t firstYear, std::uint32_t yearCount);
// Clears the calendar-ready flag: conversions then act as without a table.
void ClearCalendarReady();
bool IsCalendarReady();
// The last minute count the table converts (315,568,799 for 1800-2399).
std::uint32_t CalendarMaxMinute();

// Gregorian leap year: divisible by 4, and not by 100 unless by 400.
bool IsLeapYear(std::int32_t year);
// Days in a month (1-12); February has 29 only when year is non-zero and leap.
// 0 for a month outside 1-12.
std::int32_t DaysInMonth(std::int32_t month, std::int32_t year);
// 0 (Sunday) to 6 (Saturday); 0 for a month outside 1-12.
std::int32_t DayOfWeekOf(std::int32_t year, std::int32_t month, std::int32_t day);

class PackedDate {
public:
    using DayField = PackedField<0, 5>;
    using MonthField = PackedField<5, 4>;
    using YearField = PackedField<9, 12>;
    using HourField = PackedField<21, 5>;
    using MinuteField = PackedField<26, 6>;

    constexpr PackedDate() = default;
    constexpr explicit PackedDate(std::uint32_t value) : value_(value) {}
    static constexpr PackedDate Make(std::uint32_t year, std::uint32_t month, std::uint32_t day,
                                     std::uint32_t hour = 0, std::uint32_t minute = 0) {
        PackedDate d;
        d.SetYear(year);
        d.SetMonth(month);
        d.SetDay(day);
        d.SetHour(hour);
        d.SetMinute(minute);
        return d;
    }

    constexpr std::uint32_t Value() const { return value_; }
    constexpr void SetValue(std::uint32_t value) { value_ = value; }

    constexpr std::int32_t Day() const { return static_cast<std::int32_t>(DayField::Get(value_)); }
    constexpr std::int32_t Month() const { return static_cast<std::int32_t>(MonthField::Get(value_)); }
    constexpr std::int32_t Year() const { return static_cast<std::int32_t>(YearField::Get(value_)); }
    constexpr std::int32_t Hour() const { return static_cast<std::int32_t>(HourField::Get(value_)); }
    constexpr std::int32_t Minute() const { return static_cast<std::int32_t>(MinuteField::Get(value_)); }
    // Setters keep the low bits of the value that fit the field.
    constexpr void SetDay(std::uint32_t v) { value_ = DayField::Set(value_, v); }
    constexpr void SetMonth(std::uint32_t v) { value_ = MonthField::Set(value_, v); }
    constexpr void SetYear(std::uint32_t v) { value_ = YearField::Set(value_, v); }
    constexpr void SetHour(std::uint32_t v) { value_ = HourField::Set(value_, v); }
    constexpr void SetMinute(std::uint32_t v) { value_ = MinuteField::Set(value_, v); }

    // Sets every field from a minute count. Returns 0. Leaves the date unchanged
    // when the calendar is not ready or minutes lies beyond the table.
    std::int32_t SetFromMinutes(std::uint32_t minutes);
    // Minutes since 1 January 1800 00:00; kInvalidMinutes when the year lies
    // outside the table, the month outside 1-12, or the calendar is not ready.
    std::uint32_t ToMinutes() const;
    // 0-based day within the year; 0 when the date cannot be converted.
    std::int32_t DayOfYear() const;
    // DayOfYear / 7, with days 364 and 365 in week 51; 0 when out of range.
    std::int32_t WeekOfYear() const;
    std::int32_t DayOfWeek() const { return DayOfWeekOf(Year(), Month(), Day()); }
    std::int32_t DaysInThisMonth() const { return DaysInMonth(Month(), Year()); }

    // Hour and minute set to 0.
    void ClearTime();
    // One day on / back, rolling over month and year; the time stays. The
    // null date (value 0) means "no date" and is left alone.
    void NextDay();
    void PreviousDay();
    // Moves the date by whole weeks into targetYear so that the weekday stays
    // (same year: week 0 moves a year on, week 51 a year back) and answers the
    // new minute count. When the source or target year lies outside the table,
    // or the result would, the date stays unchanged and kInvalidMinutes is
    // answered.
    std::uint32_t MoveToYear(std::int32_t targetYear);

    // -1 when a is later than b, 1 when a is earlier, 0 when equal (year, month,
    // day, hour, minute compared in turn).
    static std::int32_t Compare(PackedDate a, PackedDate b);
    bool IsSame(PackedDate other) const { return Compare(*this, other) == 0; }
    bool Equals(PackedDate other) const { return value_ == other.value_; }
    // This date is later / earlier than other.
    bool IsAfter(PackedDate other) const { return Compare(*this, other) == -1; }
    bool IsBefore(PackedDate other) const { return Compare(*this, other) == 1; }
    PackedDate& CopyFrom(const PackedDate& other) {
        if (&other != this) value_ = other.value_;
        return *this;
    }

private:
    std::uint32_t value_ = 0;
};

// The year a new game starts in: its first season is kFirstGameYear/next
// year, and the season byte of an honour counts years from it.
inline constexpr std::int32_t kFirstGameYear = 2006;
// A new game's first day: 25 June of the first year.
inline constexpr PackedDate kNewGameStart =
    PackedDate::Make(static_cast<std::uint32_t>(kFirstGameYear), 6, 25);

}  // namespace varnok
