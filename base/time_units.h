#pragma once
// The units of game time. The clock, every date and every duration count
// minutes; these are the only spans written as numbers.

#include <cstdint>

namespace varnok {

inline constexpr std::uint32_t kMinutesPerHour = 60u;
inline constexpr std::uint32_t kMinutesPerDay = 24u * kMinutesPerHour;
inline constexpr std::uint32_t kMinutesPerWeek = 7u * kMinutesPerDay;
inline constexpr std::uint32_t kMinutesPerFortnight = 14u * kMinutesPerDay;
// The month of contracts, wages and ages: always 30 days.
inline constexpr std::uint32_t kMinutesPerMonth = 30u * kMinutesPerDay;
// A common year and a leap year of the calendar; ages and contract years
// count common years.
inline constexpr std::uint32_t kMinutesPerYear = 365u * kMinutesPerDay;
inline constexpr std::uint32_t kMinutesPerLeapYear = 366u * kMinutesPerDay;
// Fifty-two weeks (364 days): a whole number of weeks, so a span of it ends
// on the weekday it began. The user's holiday without a club, each step of
// "run forever" and the count of a manager's years at his club use it in
// place of the calendar year.
inline constexpr std::uint32_t kMinutesPer52Weeks = 52u * kMinutesPerWeek;

}  // namespace varnok
