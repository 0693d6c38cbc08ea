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
// The user's daily turn: the board's patience has run out.
inline constexpr std::int32_t kBoardOutOfPatience = 277;
// What the standing's reactions post (inbox/standing/standing_reactions.cpp).
inline constexpr std::array kStandingReactions{
    1,    4,    13,   16,   25,   29,   33,   39,   151,  319,  324,  329,  334,  339,  353,  389,  392,
    401,  404,  440,  443,  452,  455,  458,  461,  476,  967,  970,  973,  976,  979,  982,  994,
    1087, 1192, 1207, 1210, 1213, 1216, 1225, 1228, 1231, 1234, 1236, 1239, 1242, 1280, 1283, 1289,
    1294, 1299, 1302, 1305, 1766, 1772, 1775, 1782, 2070, 2073, 2076, 2144, 2146, 2148, 2150, 2154,
    2156, 2158,
};

inline constexpr std::array kPosted{
    kInjuryRecurrence, kRetirementNews,  kRenewalNews,        kLongLayOffNews,
    kCareerOver,       kRecovered,       kLongLayOff,         kIllnessNews,
    kIllnessHumanClub, kIllnessOver,     kDismissalNews,      kCautionBanNews,
    kCautionBanCoach,  kDomesticDismissalCoach, kEuropeanDismissalCoach, kRepeatOffender,
    kChristmas,        kBoardOutOfPatience,
};

}  // namespace varnok::msgid
