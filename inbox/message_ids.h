#pragma once
// Every inbox message id the simulation posts, in one table. Code that posts
// a message names its id from here, so the table is the whole list of ids the
// message files must define.

#include <array>
#include <cstdint>

namespace varnok::msgid {

// Players' careers, contracts and injuries.
inline constexpr std::int32_t kInjuryRecurrence = 61;
inline constexpr std::int32_t kRetirementNews = 69;
inline constexpr std::int32_t kRenewalNews = 218;
inline constexpr std::int32_t kLongLayOffNews = 230;
inline constexpr std::int32_t kCareerOver = 770;
inline constexpr std::int32_t kRecovered = 861;
inline constexpr std::int32_t kLongLayOff = 1048;
inline constexpr std::int32_t kIllnessNews = 2271;
inline constexpr std::int32_t kIllnessHumanClub = 2274;
inline constexpr std::int32_t kIllnessOver = 2276;
// Bookings and dismissals.
inline constexpr std::int32_t kDismissalNews = 93;
inline constexpr std::int32_t kCautionBanNews = 94;
inline constexpr std::int32_t kCautionBanCoach = 927;
inline constexpr std::int32_t kDomesticDismissalCoach = 930;
inline constexpr std::int32_t kEuropeanDismissalCoach = 1804;
inline constexpr std::int32_t kRepeatOffender = 2227;
// The message manager's own.
inline constexpr std::int32_t kChristmas = 2202;

inline constexpr std::array kPosted{
    kInjuryRecurrence, kRetirementNews,  kRenewalNews,        kLongLayOffNews,
    kCareerOver,       kRecovered,       kLongLayOff,         kIllnessNews,
    kIllnessHumanClub, kIllnessOver,     kDismissalNews,      kCautionBanNews,
    kCautionBanCoach,  kDomesticDismissalCoach, kEuropeanDismissalCoach, kRepeatOffender,
    kChristmas,
};

}  // namespace varnok::msgid
