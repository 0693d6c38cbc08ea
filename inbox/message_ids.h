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
// Standing reactions, transfers, loans, staff, facilities, the user's
// career and the season's events: what the posting code names below.

// Players and the squad (standing reactions).
inline constexpr std::int32_t kPlayerContractTalks = 1;
inline constexpr std::int32_t kPlayerFuture = 4;
inline constexpr std::int32_t kPlayerUnsettled = 29;
inline constexpr std::int32_t kPlayerTransferRequest = 289;
inline constexpr std::int32_t kPlayerAsksToBeListed = 319;
inline constexpr std::int32_t kPlayerTimeToMoveOn = 324;
inline constexpr std::int32_t kPlayerAgentCalls = 329;
inline constexpr std::int32_t kPlayerAsksAboutStatus = 334;
inline constexpr std::int32_t kListedPlayerStaysPut = 339;
inline constexpr std::int32_t kPlayerLoanRequest = 347;
inline constexpr std::int32_t kLoanListedPlayerDressingRoom = 353;
inline constexpr std::int32_t kPlayerHappyToPlay = 1772;
inline constexpr std::int32_t kPlayerWantsToTalk = 1775;
inline constexpr std::int32_t kSquadRequest = 1766;
inline constexpr std::int32_t kNewsPlayerUnhappy = 151;
inline constexpr std::int32_t kPressPlayerAsksToSeeManager = 2144;
inline constexpr std::int32_t kNewsPlayerWantsPlace = 2146;
inline constexpr std::int32_t kPressPlayerWantsSupporters = 2148;
inline constexpr std::int32_t kNewsPlayerHappyAtClub = 2150;
inline constexpr std::int32_t kClubNewsKit = 2154;
inline constexpr std::int32_t kClubNewsAfterPressStory = 2156;
inline constexpr std::int32_t kClubNewsAfterLeagueStory = 2158;
inline constexpr std::int32_t kCoachTrainingPlan = 1052;
inline constexpr std::int32_t kPhysioTreatment = 997;
inline constexpr std::int32_t kStaffContractEnding = 443;

// Board, chairman and club (standing reactions).
inline constexpr std::int32_t kBoardRequest = 13;
inline constexpr std::int32_t kScoutRequest = 16;
inline constexpr std::int32_t kBoardGroundNews = 22;
inline constexpr std::int32_t kChairmansOffice = 25;
inline constexpr std::int32_t kSupportersClubDinner = 33;
inline constexpr std::int32_t kBoardReview = 39;
inline constexpr std::int32_t kBoardMeeting = 1222;
inline constexpr std::int32_t kLeagueChanges = 1192;
inline constexpr std::int32_t kClubNewsQuiet1 = 1207;
inline constexpr std::int32_t kClubNewsQuiet2 = 1210;
inline constexpr std::int32_t kClubNewsQuiet3 = 1213;
inline constexpr std::int32_t kClubNewsQuiet4 = 1216;
inline constexpr std::int32_t kBoardOnClubAndStadium1 = 1225;
inline constexpr std::int32_t kBoardOnClubAndStadium2 = 1228;
inline constexpr std::int32_t kClubCommunityAward = 1231;
inline constexpr std::int32_t kBoardMessage1 = 1234;
inline constexpr std::int32_t kBoardMessage2 = 1236;
inline constexpr std::int32_t kBoardMessage3 = 1239;
inline constexpr std::int32_t kBoardMessage4 = 1242;
inline constexpr std::int32_t kSupportersUnrest = 1280;
inline constexpr std::int32_t kFormerPlayersVisit = 1283;
inline constexpr std::int32_t kNewChairman = 1286;
inline constexpr std::int32_t kTransferRumours = 2070;
inline constexpr std::int32_t kClubNewSponsor = 2073;
inline constexpr std::int32_t kClubNewTrainingGround = 2076;
inline constexpr std::int32_t kCoachingDrills = 476;
inline constexpr std::int32_t kCoachingStaffMeeting = 440;
inline constexpr std::int32_t kCoachingRoutine = 452;
inline constexpr std::int32_t kFitnessCoachLeaves = 455;
inline constexpr std::int32_t kCommercialManagerContract = 458;
inline constexpr std::int32_t kCommercialReport = 461;
inline constexpr std::int32_t kScoutingRound = 389;
inline constexpr std::int32_t kScoutContractEnds = 392;
inline constexpr std::int32_t kMedicalReport = 401;
inline constexpr std::int32_t kPhysioContractEnds = 404;
inline constexpr std::int32_t kGroundMaintenance = 967;
inline constexpr std::int32_t kCateringSales = 970;
inline constexpr std::int32_t kSponsorsPleased = 973;
inline constexpr std::int32_t kMerchandiseSales = 976;
inline constexpr std::int32_t kAdvertisingOffer = 979;
inline constexpr std::int32_t kTicketDemand = 982;
inline constexpr std::int32_t kTrainingScheduleOffer = 994;
inline constexpr std::int32_t kFansForum = 1087;
inline constexpr std::int32_t kSupportersViewsMedical = 1289;
inline constexpr std::int32_t kSupportersViewsTraining = 1294;
inline constexpr std::int32_t kSupportersBehindTeam1 = 1299;
inline constexpr std::int32_t kSupportersBehindTeam2 = 1302;
inline constexpr std::int32_t kSupportersBehindTeamShop = 1305;
inline constexpr std::int32_t kClubHistorians = 1782;

// Transfers.
inline constexpr std::int32_t kCannotAffordFee = 36;
inline constexpr std::int32_t kNewsSigningCompleted = 162;
inline constexpr std::int32_t kMedicalFailed = 314;
inline constexpr std::int32_t kNoBidsForPlayer = 489;
inline constexpr std::int32_t kBidReceived = 495;
inline constexpr std::int32_t kNegotiations = 516;
inline constexpr std::int32_t kBidAccepted = 521;
inline constexpr std::int32_t kPlayerOnFormerClub = 524;
inline constexpr std::int32_t kBidMade = 527;
inline constexpr std::int32_t kPlayerNotInterested = 532;
inline constexpr std::int32_t kNewsBid = 626;
inline constexpr std::int32_t kClubWantsPlayer = 750;
inline constexpr std::int32_t kPlayerImpressed = 755;
inline constexpr std::int32_t kPlayerInTheNews = 772;
inline constexpr std::int32_t kDealLeaving = 775;
inline constexpr std::int32_t kNoPhysioForMedical = 780;
inline constexpr std::int32_t kDealCollapsed = 786;
inline constexpr std::int32_t kClubInterest = 789;
inline constexpr std::int32_t kPlayerWatched = 809;
inline constexpr std::int32_t kMedicalPassed = 914;
inline constexpr std::int32_t kPlayerLinked = 922;
inline constexpr std::int32_t kPlayerReadyForMatch = 933;
inline constexpr std::int32_t kDealOffInjured = 1077;
inline constexpr std::int32_t kOfferAccepted = 1079;
inline constexpr std::int32_t kOurBidAccepted = 2297;
inline constexpr std::int32_t kTransferAgreed = 2300;
inline constexpr std::int32_t kTransferTalks = 2303;
inline constexpr std::int32_t kNotForSaleMovedRecently = 2312;
inline constexpr std::int32_t kOfferMade = 2372;
inline constexpr std::int32_t kDealDone = 2375;
inline constexpr std::int32_t kDaysToDecide = 2331;
inline constexpr std::int32_t kDaysToDecideLater = 2333;

// Loans.
inline constexpr std::int32_t kNewsLoanJoined = 240;
inline constexpr std::int32_t kLoanOffer = 486;
inline constexpr std::int32_t kLoanAgreed = 492;
inline constexpr std::int32_t kPlayerAlreadyOnLoan = 498;
inline constexpr std::int32_t kNoLoanFunds = 504;
inline constexpr std::int32_t kNoRoomForLoan = 507;
inline constexpr std::int32_t kTooManyLoans = 510;
inline constexpr std::int32_t kLoanDeal = 537;
inline constexpr std::int32_t kNotForSale = 546;
inline constexpr std::int32_t kFitForLoan = 549;
inline constexpr std::int32_t kInjuredLoanPlayer = 552;
inline constexpr std::int32_t kCompleteLoan = 555;
inline constexpr std::int32_t kNewsLoanAgreed = 569;
inline constexpr std::int32_t kClubAskedAboutPlayer = 1055;
inline constexpr std::int32_t kClubAskedAboutOwnPlayer = 1065;
inline constexpr std::int32_t kLoanPlayerInjured = 1075;
inline constexpr std::int32_t kLoanRefused = 2315;

// Staff.
inline constexpr std::int32_t kScoutContract = 383;
inline constexpr std::int32_t kScoutAvailable = 386;
inline constexpr std::int32_t kPhysioContract = 395;
inline constexpr std::int32_t kCoachContract = 464;
inline constexpr std::int32_t kNoFirstTeamCoach = 783;
inline constexpr std::int32_t kNoCommercialManager = 866;
inline constexpr std::int32_t kScoutTalk = 1780;
inline constexpr std::int32_t kCommercialManagerTalk = 584;
inline constexpr std::int32_t kPhysioTalk = 594;

// Facilities and money.
inline constexpr std::int32_t kClubShopImproved = 709;
inline constexpr std::int32_t kMedicalCentreImproved = 712;
inline constexpr std::int32_t kMedicalEquipment = 988;
inline constexpr std::int32_t kTrainingFacilities = 991;
inline constexpr std::int32_t kMedicalCentreRequest = 950;
inline constexpr std::int32_t kMedicalCentreRequestMany = 953;
inline constexpr std::int32_t kPlayerWatchedByClubs = 1090;
inline constexpr std::int32_t kShirtSales = 1093;
inline constexpr std::int32_t kChairmanFunds = 2091;
inline constexpr std::int32_t kAwayTicketsSoldOut = 2221;
inline constexpr std::int32_t kPlayingAtStadium = 2224;

// User's career and club.
inline constexpr std::int32_t kInterview = 51;
inline constexpr std::int32_t kUserLeftClub = 274;
inline constexpr std::int32_t kBigClub = 431;
inline constexpr std::int32_t kClubPlans = 1264;
inline constexpr std::int32_t kClubBalance = 1769;
inline constexpr std::int32_t kCannotAffordRelease = 869;
inline constexpr std::int32_t kReleaseLeavesSquadShort = 872;
inline constexpr std::int32_t kSeasonExpectations = 1102;
inline constexpr std::int32_t kPreviewManagerReady = 111;
inline constexpr std::int32_t kPreviewNextOpponent = 113;
inline constexpr std::int32_t kPreviewHardGame = 115;
inline constexpr std::int32_t kPreviewWantsPoints = 117;
inline constexpr std::int32_t kNewsPlayerPraised = 153;
inline constexpr std::int32_t kTalkAboutPlayer = 2096;
inline constexpr std::int32_t kTalkAboutPlayerSituation = 2251;
inline constexpr std::int32_t kTrainingStruggling = 2259;
inline constexpr std::int32_t kTrainingDoingWell = 2261;

// Competitions and season.
inline constexpr std::int32_t kReachedFinal = 671;
inline constexpr std::int32_t kCupWinners = 677;
inline constexpr std::int32_t kChampionsOfEurope = 683;
inline constexpr std::int32_t kChairmanOnLeague = 742;
inline constexpr std::int32_t kChairmanSeesManagerOnLeague = 747;
inline constexpr std::int32_t kCompetitionWon = 881;
inline constexpr std::int32_t kCompetitionOurs = 884;
inline constexpr std::int32_t kSponsorBonusEurope = 893;
inline constexpr std::int32_t kSponsorBonusCup = 896;
inline constexpr std::int32_t kPlayerThanksCup = 2190;
inline constexpr std::int32_t kPlayerThanksEurope = 2193;
inline constexpr std::int32_t kNoTeamOfSeason = 1177;
inline constexpr std::int32_t kInTeamOfSeason = 1180;
inline constexpr std::int32_t kSeveralInTeamOfSeason = 1183;
inline constexpr std::int32_t kNoEuropeanTeamOfSeason = 2205;
inline constexpr std::int32_t kInEuropeanTeamOfSeason = 2207;
inline constexpr std::int32_t kSeveralInEuropeanTeamOfSeason = 2209;

// What the standing's reactions post (inbox/standing/standing_reactions.cpp).
inline constexpr std::array kStandingReactions{
    kPlayerContractTalks,
    kPlayerFuture,
    kBoardRequest,
    kScoutRequest,
    kChairmansOffice,
    kPlayerUnsettled,
    kSupportersClubDinner,
    kBoardReview,
    kNewsPlayerUnhappy,
    kPlayerAsksToBeListed,
    kPlayerTimeToMoveOn,
    kPlayerAgentCalls,
    kPlayerAsksAboutStatus,
    kListedPlayerStaysPut,
    kLoanListedPlayerDressingRoom,
    kScoutingRound,
    kScoutContractEnds,
    kMedicalReport,
    kPhysioContractEnds,
    kCoachingStaffMeeting,
    kStaffContractEnding,
    kCoachingRoutine,
    kFitnessCoachLeaves,
    kCommercialManagerContract,
    kCommercialReport,
    kCoachingDrills,
    kGroundMaintenance,
    kCateringSales,
    kSponsorsPleased,
    kMerchandiseSales,
    kAdvertisingOffer,
    kTicketDemand,
    kTrainingScheduleOffer,
    kFansForum,
    kLeagueChanges,
    kClubNewsQuiet1,
    kClubNewsQuiet2,
    kClubNewsQuiet3,
    kClubNewsQuiet4,
    kBoardOnClubAndStadium1,
    kBoardOnClubAndStadium2,
    kClubCommunityAward,
    kBoardMessage1,
    kBoardMessage2,
    kBoardMessage3,
    kBoardMessage4,
    kSupportersUnrest,
    kFormerPlayersVisit,
    kSupportersViewsMedical,
    kSupportersViewsTraining,
    kSupportersBehindTeam1,
    kSupportersBehindTeam2,
    kSupportersBehindTeamShop,
    kSquadRequest,
    kPlayerHappyToPlay,
    kPlayerWantsToTalk,
    kClubHistorians,
    kTransferRumours,
    kClubNewSponsor,
    kClubNewTrainingGround,
    kPressPlayerAsksToSeeManager,
    kNewsPlayerWantsPlace,
    kPressPlayerWantsSupporters,
    kNewsPlayerHappyAtClub,
    kClubNewsKit,
    kClubNewsAfterPressStory,
    kClubNewsAfterLeagueStory,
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
    kInterview,
    63,
    66,
    142,
    145,
    148,
    kNewsPlayerPraised,
    256,
    258,
    260,
    kUserLeftClub,
    344,
    kBigClub,
    kBidReceived,
    kBidAccepted,
    kPlayerOnFormerClub,
    kNewsLoanAgreed,
    kCommercialManagerTalk,
    586,
    588,
    590,
    592,
    kPhysioTalk,
    kNewsBid,
    kDealLeaving,
    kDealCollapsed,
    kCannotAffordRelease,
    kReleaseLeavesSquadShort,
    kClubPlans,
    kNewChairman,
    kClubBalance,
    kScoutTalk,
    1797,
    kChairmanFunds,
    kTalkAboutPlayer,
    2104,
    2106,
    2108,
    2110,
    2112,
    2120,
    2128,
    2136,
    kTalkAboutPlayerSituation,
    kTransferAgreed,
    kDaysToDecide,
    kDaysToDecideLater,
    kDealDone,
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
