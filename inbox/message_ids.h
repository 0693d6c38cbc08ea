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
// The user's staff: dismissal notices and the chairman's advice to replace
// a person who was better than the team.
inline constexpr std::int32_t kScoutDismissed = 1778;
inline constexpr std::int32_t kCommercialManagerDismissed = 572;
inline constexpr std::int32_t kPhysioDismissed = 582;
inline constexpr std::int32_t kFirstTeamCoachDismissed = 574;
inline constexpr std::int32_t kFitnessCoachDismissed = 578;
inline constexpr std::int32_t kYouthCoachDismissed = 580;
inline constexpr std::int32_t kGoalkeepingCoachDismissed = 576;
inline constexpr std::int32_t kReplaceScout = 721;
inline constexpr std::int32_t kReplaceCommercialManager = 724;
inline constexpr std::int32_t kReplacePhysio = 727;
inline constexpr std::int32_t kReplaceFirstTeamCoach = 730;
inline constexpr std::int32_t kReplaceFitnessCoach = 733;
inline constexpr std::int32_t kReplaceYouthCoach = 736;
inline constexpr std::int32_t kReplaceGoalkeepingCoach = 739;
// The user's facility requests: accepted and refused.
inline constexpr std::int32_t kClubShopQuote = 1000;
inline constexpr std::int32_t kClubShopRefused = 1003;
inline constexpr std::int32_t kMedicalCentreQuote = 1006;
inline constexpr std::int32_t kMedicalCentreRefused = 1009;
inline constexpr std::int32_t kTrainingCentreQuote = 1012;
inline constexpr std::int32_t kTrainingCentreRefused = 1015;
// The coach's question on pre-season friendlies; the chairman's requests;
// the board's answers to an appeal.
inline constexpr std::int32_t kFriendliesQuestion = 479;
inline constexpr std::int32_t kChairmanRequestA = 54;
inline constexpr std::int32_t kChairmanRequestB = 1096;
inline constexpr std::int32_t kChairmanRequestC = 1099;
inline constexpr std::int32_t kAppealHeard = 2264;
inline constexpr std::int32_t kAppealNotNeeded = 2266;
inline constexpr std::int32_t kAppealBacked = 2268;
// The board's complaint about the user's staff dismissals.
inline constexpr std::int32_t kDismissalComplaint = 764;
// The user's daily turn: the board's patience has run out.
inline constexpr std::int32_t kBoardOutOfPatience = 277;
// What the standing's reactions post (inbox/standing/standing_reactions.cpp).
inline constexpr std::array kStandingReactions{
    1,    4,    13,   16,   25,   29,   33,   39,   151,  319,  324,  329,  334,  339,  353,  389,  392,
    401,  404,  440,  443,  452,  455,  458,  461,  476,  967,  970,  973,  976,  979,  982,  994,  1087,
    1192, 1207, 1210, 1213, 1216, 1225, 1228, 1231, 1234, 1236, 1239, 1242, 1280, 1283, 1289, 1294, 1299,
    1302, 1305, 1766, 1772, 1775, 1782, 2070, 2073, 2076, 2144, 2146, 2148, 2150, 2154, 2156, 2158,
};

inline constexpr std::array kPosted{
    kInjuryRecurrence,
    kRetirementNews,
    kRenewalNews,
    kLongLayOffNews,
    kCareerOver,
    kRecovered,
    kLongLayOff,
    kIllnessNews,
    kIllnessHumanClub,
    kIllnessOver,
    kDismissalNews,
    kCautionBanNews,
    kCautionBanCoach,
    kDomesticDismissalCoach,
    kEuropeanDismissalCoach,
    kRepeatOffender,
    kChristmas,
    kBoardOutOfPatience,
    kScoutDismissed,
    kCommercialManagerDismissed,
    kPhysioDismissed,
    kFirstTeamCoachDismissed,
    kFitnessCoachDismissed,
    kYouthCoachDismissed,
    kGoalkeepingCoachDismissed,
    kReplaceScout,
    kReplaceCommercialManager,
    kReplacePhysio,
    kReplaceFirstTeamCoach,
    kReplaceFitnessCoach,
    kReplaceYouthCoach,
    kReplaceGoalkeepingCoach,
    kClubShopQuote,
    kClubShopRefused,
    kMedicalCentreQuote,
    kMedicalCentreRefused,
    kTrainingCentreQuote,
    kTrainingCentreRefused,
    kFriendliesQuestion,
    kChairmanRequestA,
    kChairmanRequestB,
    kChairmanRequestC,
    kAppealHeard,
    kAppealNotNeeded,
    kAppealBacked,
    kDismissalComplaint,
};

// What the conversation scripts' actions and the answers to messages post
// (inbox/scripts/actions_*.cpp, inbox/message_responses.cpp and
// economy/staff_message_responses.cpp, with the moves they make: a user
// leaving or taking a club, a new chairman), for the check that every
// language has their texts.
inline constexpr std::array kScriptAnswersPosted{
    51,   63,   66,   142,  145,  148,  153,  256,  258,  260,  274,  344,  431,  495,  521,  524,
    569,  584,  586,  588,  590,  592,  594,  626,  775,  786,  869,  872,  1264, 1286, 1769, 1780,
    1797, 2091, 2096, 2104, 2106, 2108, 2110, 2112, 2120, 2128, 2136, 2251, 2300, 2331, 2333, 2375,
};

// The watched match: the news of an injury of the match, the physio's
// report to the user, and the texts the match screen announces (the
// physio's, the coach's and those of a player going off or tiring).
inline constexpr std::int32_t kMatchInjuryNews = 59;
inline constexpr std::int32_t kMatchInjuryReport = 829;
inline constexpr std::array kWatchedMatchPosted{kMatchInjuryNews, kMatchInjuryReport};
inline constexpr std::array kWatchedMatchAnnounced{1664, 1669, 1674, 1676, 1678, 1680, 1682,
                                                   1684, 1686, 1690, 1694, 1707, 1710, 1713,
                                                   1716, 1722, 1725, 1728, 1731, 1736};

}  // namespace varnok::msgid
