/*
 * Compile-time numbers name the inbox messages, and the arrays further down gather some of them
 * into lists that can be looped over. The constants are grouped by subject and not by value, so a
 * free number has to be looked for across the whole table. A value here is also a key elsewhere:
 * inbox/message_handler_pairs.cpp writes its row ids as plain literals, so changing a number here
 * means changing its row there by hand. Declaring a constant does not put it in an array; that is
 * a separate step.
 */
#pragma once
// Every inbox message id the simulation posts, in one table. Code that posts
// a message names its id from here, so the table is the whole list of ids the
// message files must define.

#include <array>
#include <cstdint>

namespace varnok::msgid {

// Players' careers, contracts and injuries.
inline constexpr std::int32_t kInjuryRecurrence = 61;
// The physio's report on an injured player of the user's club, by the
// length of the lay-off: days, weeks, months (three variants each).
inline constexpr std::int32_t kMedicalReportDays = 849;
// With three variants each, days take 849 to 851, weeks 852 to 854 and months 855 to 857. The
// ranges touch, so a fourth text for days or weeks would land on the first id of the next length.
inline constexpr std::int32_t kMedicalReportWeeks = 852;
inline constexpr std::int32_t kMedicalReportMonths = 855;
inline constexpr std::int32_t kRetirementNews = 69;
inline constexpr std::int32_t kRenewalNews = 218;
inline constexpr std::int32_t kLongLayOffNews = 230;
inline constexpr std::int32_t kCareerOver = 770;
inline constexpr std::int32_t kRecovered = 861;
inline constexpr std::int32_t kLongLayOff = 1048;
inline constexpr std::int32_t kIllnessNews = 2271;
// Distances between neighbouring ids are not uniform: 2271 to 2274 is three, 2274 to 2276 is two.
// An id must be taken by its name and not worked out from the one before it.
inline constexpr std::int32_t kIllnessHumanClub = 2274;
inline constexpr std::int32_t kIllnessOver = 2276;
// Bookings and dismissals.
inline constexpr std::int32_t kDismissalNews = 93;
// 93 and 94 are direct neighbours, so no number is free between the dismissal news and this one.
inline constexpr std::int32_t kCautionBanNews = 94;
inline constexpr std::int32_t kCautionBanCoach = 927;
// The case of a single match has its own constant further down, kDomesticDismissalOneMatch at 932,
// and 933 already belongs to kPlayerReadyForMatch. Nothing can be added directly behind this
// message.
inline constexpr std::int32_t kDomesticDismissalCoach = 930;
inline constexpr std::int32_t kEuropeanDismissalCoach = 1804;
// The one message of this group with a row in the pair table: its first answer opens script 1 and
// its second slot is null.
inline constexpr std::int32_t kRepeatOffender = 2227;
// The message manager's own.
inline constexpr std::int32_t kChristmas = 2202;
// The user's staff: dismissal notices and the chairman's advice to replace
// a person who was better than the team.
inline constexpr std::int32_t kScoutDismissed = 1778;
// The notices for staff other than the scout run in steps of two from 572 to 582, but not in the
// order declared here: the goalkeeping coach has 576, before the fitness coach at 578 and the
// youth coach at 580. The scout's 1778 lies far outside the run, so a staff index cannot be turned
// into an id by arithmetic.
inline constexpr std::int32_t kCommercialManagerDismissed = 572;
inline constexpr std::int32_t kPhysioDismissed = 582;
inline constexpr std::int32_t kFirstTeamCoachDismissed = 574;
inline constexpr std::int32_t kFitnessCoachDismissed = 578;
inline constexpr std::int32_t kYouthCoachDismissed = 580;
inline constexpr std::int32_t kGoalkeepingCoachDismissed = 576;
// From here the ids do rise by three in the order declared. The fitness coach is fifth, so 721 + 4
// * 3 gives 733. The dismissal notices above list the same roles in the same order but lack this
// regular step.
inline constexpr std::int32_t kReplaceScout = 721;
inline constexpr std::int32_t kReplaceCommercialManager = 724;
inline constexpr std::int32_t kReplacePhysio = 727;
inline constexpr std::int32_t kReplaceFirstTeamCoach = 730;
inline constexpr std::int32_t kReplaceFitnessCoach = 733;
inline constexpr std::int32_t kReplaceYouthCoach = 736;
inline constexpr std::int32_t kReplaceGoalkeepingCoach = 739;
// The user's facility requests: accepted and refused.
inline constexpr std::int32_t kClubShopQuote = 1000;
// The refusals 1003, 1009 and 1015 have no row in the pair table and so take no answer, while the
// quotes 1000, 1006 and 1012 do.
inline constexpr std::int32_t kClubShopRefused = 1003;
// The three quotes share FacilityYes and FacilityNo. The row does not say which facility is meant,
// so those functions have to learn it from somewhere other than the pair.
inline constexpr std::int32_t kMedicalCentreQuote = 1006;
inline constexpr std::int32_t kMedicalCentreRefused = 1009;
inline constexpr std::int32_t kTrainingCentreQuote = 1012;
inline constexpr std::int32_t kTrainingCentreRefused = 1015;
// The coach's question on pre-season friendlies; the chairman's requests;
// the board's answers to an appeal.
inline constexpr std::int32_t kFriendliesQuestion = 479;
// The letters A, B and C stand for no numeric order or step: the ids are 54, 1096 and 1099, and
// their first answers open the scripts 54, 62 and 51. That 54 opens script 54 is a coincidence of
// numbers and not a rule.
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
// The first answer opens script 48, just as for kPlayerContractTalks. The two messages differ in
// the second answer, which runs StatusReleased here and is null there.
inline constexpr std::int32_t kPlayerFuture = 4;
inline constexpr std::int32_t kPlayerUnsettled = 29;
// The first answer runs StatusListedPlayingTime. StatusTransferRequest belongs to
// kPlayerTimeToMoveOn at 324, so look the function up by id in the pair table and do not infer it
// from the constant's name.
inline constexpr std::int32_t kPlayerTransferRequest = 289;
inline constexpr std::int32_t kPlayerAsksToBeListed = 319;
inline constexpr std::int32_t kPlayerTimeToMoveOn = 324;
inline constexpr std::int32_t kPlayerAgentCalls = 329;
// This message and kListedPlayerStaysPut at 339 both run StatusNone for the first answer and have
// a null second slot. A change to that function reaches both.
inline constexpr std::int32_t kPlayerAsksAboutStatus = 334;
inline constexpr std::int32_t kListedPlayerStaysPut = 339;
inline constexpr std::int32_t kPlayerLoanRequest = 347;
// Both answers are kNothing, so the user is offered a choice that changes nothing.
// kSpecialistTreatment and kGroundBookingOffered are set up the same way.
inline constexpr std::int32_t kLoanListedPlayerDressingRoom = 353;
inline constexpr std::int32_t kPlayerHappyToPlay = 1772;
inline constexpr std::int32_t kPlayerWantsToTalk = 1775;
// The second answer dismisses a coach and passes kCoachDismissalNotice1, 586, as the notice; the
// first opens script 67.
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
// The second answer passes kCoachDismissalNotice2, 588, to the coach dismissal.
inline constexpr std::int32_t kStaffContractEnding = 443;

// Board, chairman and club (standing reactions).
inline constexpr std::int32_t kBoardRequest = 13;
// The second answer uses the coach dismissal with kCoachDismissalNotice4, 592. The function
// DismissScoutWithTalk is wired to kScoutContractEnds at 392 instead.
inline constexpr std::int32_t kScoutRequest = 16;
// The second answer runs LeaveJob, as it does for kBoardMeeting at 1222. The first answers differ:
// script 60 here, script 2 there.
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
// The four numbered board messages are not evenly spaced: 1234, 1236, 1239, 1242. Counting in
// threes from the first would give 1237 for the second, which is not its id.
inline constexpr std::int32_t kBoardMessage1 = 1234;
inline constexpr std::int32_t kBoardMessage2 = 1236;
inline constexpr std::int32_t kBoardMessage3 = 1239;
inline constexpr std::int32_t kBoardMessage4 = 1242;
inline constexpr std::int32_t kSupportersUnrest = 1280;
inline constexpr std::int32_t kFormerPlayersVisit = 1283;
// Although declared among the standing reactions, this id is listed in kScriptAnswersPosted and
// not in kStandingReactions. The headings sort the constants; the arrays decide which list a loop
// sees.
inline constexpr std::int32_t kNewChairman = 1286;
inline constexpr std::int32_t kTransferRumours = 2070;
inline constexpr std::int32_t kClubNewSponsor = 2073;
inline constexpr std::int32_t kClubNewTrainingGround = 2076;
inline constexpr std::int32_t kCoachingDrills = 476;
inline constexpr std::int32_t kCoachingStaffMeeting = 440;
inline constexpr std::int32_t kCoachingRoutine = 452;
// The second answer dismisses a coach with kCoachDismissalNotice3, 590.
inline constexpr std::int32_t kFitnessCoachLeaves = 455;
// Three contract messages end in a dismissal with a talk, each through a function of its own: 392
// for the scout, 404 for the physio and 458 for the commercial manager.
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
// The first slot is null and the second runs BidCollapsed. Code that takes a null first slot to
// mean a message without answers would miss this one and kDealLeaving at 775.
inline constexpr std::int32_t kMedicalFailed = 314;
inline constexpr std::int32_t kNoBidsForPlayer = 489;
inline constexpr std::int32_t kBidReceived = 495;
inline constexpr std::int32_t kNegotiations = 516;
// The first answer runs BidToMedical, the second BidOff. BidOff is also the second answer of 489,
// 516 and 2297, so a change to it touches four messages.
inline constexpr std::int32_t kBidAccepted = 521;
inline constexpr std::int32_t kPlayerOnFormerClub = 524;
// CompleteBid and RefuseBidWithNotice answer this message and also 611, 616 and 621. The four must
// keep the same pair if bids are to be settled alike whichever wording was posted.
inline constexpr std::int32_t kBidMade = 527;
inline constexpr std::int32_t kBidMadeForPlayerForSale = 611;
inline constexpr std::int32_t kOfferMadeForPlayer = 616;
inline constexpr std::int32_t kBidMadeForListedPlayer = 621;
inline constexpr std::int32_t kPlayerNotInterested = 532;
inline constexpr std::int32_t kNewsBid = 626;
inline constexpr std::int32_t kClubWantsPlayer = 750;
inline constexpr std::int32_t kPlayerImpressed = 755;
inline constexpr std::int32_t kPlayerInTheNews = 772;
inline constexpr std::int32_t kDealLeaving = 775;
// This message has a single number to itself: 781 is kNoPhysioDealOnHold, 782 is kMedicalPostponed
// and 783 is kNoFirstTeamCoach.
inline constexpr std::int32_t kNoPhysioForMedical = 780;
inline constexpr std::int32_t kDealCollapsed = 786;
inline constexpr std::int32_t kClubInterest = 789;
inline constexpr std::int32_t kPlayerWatched = 809;
inline constexpr std::int32_t kMedicalPassed = 914;
inline constexpr std::int32_t kPlayerLinked = 922;
inline constexpr std::int32_t kPlayerReadyForMatch = 933;
inline constexpr std::int32_t kDealOffInjured = 1077;
inline constexpr std::int32_t kOfferAccepted = 1079;
// The first answer runs FreeMoveAgreed and not BidToMedical, which 521 uses; the second answer,
// BidOff, is the same for both.
inline constexpr std::int32_t kOurBidAccepted = 2297;
inline constexpr std::int32_t kTransferAgreed = 2300;
inline constexpr std::int32_t kTransferTalks = 2303;
inline constexpr std::int32_t kNotForSaleMovedRecently = 2312;
inline constexpr std::int32_t kOfferMade = 2372;
inline constexpr std::int32_t kDealDone = 2375;
// Neither this id nor kDaysToDecideLater has a row in the pair table, so they take no answers
// themselves. The functions DaysToDecide and DaysToDecideLater are the two answers of 2230,
// kGoalDrought.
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
// LoanEnded is the second answer here but the first answer of kInjuredLoanPlayer at 552, where the
// second is LoanCollapsed. The slot alone does not tell whether an answer carries a loan on or
// ends it.
inline constexpr std::int32_t kLoanDeal = 537;
inline constexpr std::int32_t kNotForSale = 546;
inline constexpr std::int32_t kFitForLoan = 549;
inline constexpr std::int32_t kInjuredLoanPlayer = 552;
// The first answer runs LoanMoves and the second EndLoanWithNews. This is a different ending from
// the LoanEnded used by 537 and 552.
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
// The talks and the four coach notices share one run in steps of two: 584 here, 586 to 592 for the
// notices, 594 for the physio. The scout's talk at 1780 stands outside it.
inline constexpr std::int32_t kCommercialManagerTalk = 584;
inline constexpr std::int32_t kPhysioTalk = 594;

// Facilities and money.
inline constexpr std::int32_t kClubShopImproved = 709;
inline constexpr std::int32_t kMedicalCentreImproved = 712;
inline constexpr std::int32_t kMedicalEquipment = 988;
inline constexpr std::int32_t kTrainingFacilities = 991;
// This message and 953 run MedicalRequestYes and MedicalRequestNo. The quote for the medical
// centre, 1006, goes through FacilityYes and FacilityNo instead, so the two stages of the subject
// are answered by different code.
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
inline constexpr std::int32_t kNewsTransferRequest = 153;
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
// The European set steps by two (2205, 2207, 2209), while the domestic one steps by three (1177,
// 1180, 1183). An offset that picks the right case in one set is wrong in the other.
inline constexpr std::int32_t kNoEuropeanTeamOfSeason = 2205;
inline constexpr std::int32_t kInEuropeanTeamOfSeason = 2207;
inline constexpr std::int32_t kSeveralInEuropeanTeamOfSeason = 2209;

// Further ids the selector tables install, posted by the conversation
// scripts, the world's news and the watched match.

// Jobs, the user's career and the chairman.
inline constexpr std::int32_t kYouthCoachVacancy = 10;
// Both answers open script 61, so the choice made in the inbox does not decide which script runs.
// kChairmanPrivateMatter at 283 does the same with script 50.
inline constexpr std::int32_t kUserContractEnding = 19;
inline constexpr std::int32_t kJobApproach = 42;
inline constexpr std::int32_t kApplicationTurnedDown = 45;
// The second answer runs ApplicationClosedBySecondRef, unlike 42, 51 and 280, which run
// ApplicationClosed. Giving this message the common function would change how it is closed.
inline constexpr std::int32_t kApproachForUser = 48;
inline constexpr std::int32_t kJobOffer = 280;
inline constexpr std::int32_t kChairmanPrivateMatter = 283;
inline constexpr std::int32_t kManagerLeavesClub = 63;
inline constexpr std::int32_t kManagerOnLeaguePosition = 66;

// The world's news: results, tables, awards and managers.
inline constexpr std::int32_t kNewsSigningOnContract = 72;
inline constexpr std::int32_t kNewsCupFinalWon = 77;
inline constexpr std::int32_t kNewsChampionsWithMatchesLeft = 80;
inline constexpr std::int32_t kNewsChampions = 82;
inline constexpr std::int32_t kNewsRelegation = 85;
inline constexpr std::int32_t kNewsSeasonOver = 88;
inline constexpr std::int32_t kNewsLowerLeagueChampions = 89;
inline constexpr std::int32_t kNewsClubInForm = 90;
inline constexpr std::int32_t kNewsClubInFormAgain = 91;
inline constexpr std::int32_t kNewsTopOfLeague = 95;
inline constexpr std::int32_t kNewsPlayerOfMonthNextOpponent = 101;
inline constexpr std::int32_t kNewsYoungPlayerOfMonth = 103;
inline constexpr std::int32_t kNewsManagerOfMonth = 105;
inline constexpr std::int32_t kNewsPlayerOfSeason = 107;
inline constexpr std::int32_t kNewsYoungPlayerOfSeason = 109;
inline constexpr std::int32_t kNewsStrongestSides = 142;
inline constexpr std::int32_t kNewsWeakestSides = 145;
inline constexpr std::int32_t kNewsRichestSides = 148;
inline constexpr std::int32_t kNewsUnsettledPlayingTime = 156;
inline constexpr std::int32_t kNewsListedPlayingTime = 159;
inline constexpr std::int32_t kBoardWarning = 201;
inline constexpr std::int32_t kBoardMoney = 203;
inline constexpr std::int32_t kNewsBookings = 205;
inline constexpr std::int32_t kNewsSendingOff = 207;
inline constexpr std::int32_t kNewsManagerWantsPlayerToStay = 212;
inline constexpr std::int32_t kNewsManagerPleasedWithProgress = 215;
inline constexpr std::int32_t kNewsStadiumWorkBegins = 224;
inline constexpr std::int32_t kNewsNewStadiumOpens = 226;
inline constexpr std::int32_t kNewsRivalry = 233;
inline constexpr std::int32_t kNewsLeadersWillNotLetUp = 235;
inline constexpr std::int32_t kNewsManagerOfSeason = 248;
inline constexpr std::int32_t kNewsTopScorer = 252;
inline constexpr std::int32_t kNewsDelistedByClub = 256;
inline constexpr std::int32_t kNewsDelistedAfterRequest = 258;
inline constexpr std::int32_t kNewsDelistedPlayingTime = 260;
inline constexpr std::int32_t kNewsDealDoneOnContract = 262;
inline constexpr std::int32_t kNewsManagerSigning = 270;
inline constexpr std::int32_t kNewsManagerDelightedWithSigning = 272;
inline constexpr std::int32_t kNewsPlayerRetires = 350;
inline constexpr std::int32_t kNewsLookingForwardToMatch = 407;
// The coach reports on a player and on a goalkeeper use the same pair: CoachReportRemembered
// first, CoachReport second. Both answers run a function, so neither can be treated as a plain
// dismissal of the message.
inline constexpr std::int32_t kCoachReportPlayer = 1154;
inline constexpr std::int32_t kCoachReportGoalkeeper = 1159;
inline constexpr std::int32_t kNewsCupDraw = 1601;
inline constexpr std::int32_t kNewsNamedInCupSquad = 1801;
// The European cups' round reports, the domestic cups' (2008, 2017) in form.
inline constexpr std::int32_t kNewsEuropeanFirstStillIn = 1972;
// The six reports from 1972 to 2017 are nine apart, alternating between clubs still in and
// semi-finals: the first European cup has 1972 and 1981, the second 1990 and 1999, the domestic
// cup 2008 and 2017.
inline constexpr std::int32_t kNewsEuropeanFirstSemiFinals = 1981;
inline constexpr std::int32_t kNewsEuropeanSecondStillIn = 1990;
inline constexpr std::int32_t kNewsEuropeanSecondSemiFinals = 1999;
inline constexpr std::int32_t kNewsStillInCup = 2008;
inline constexpr std::int32_t kNewsCupSemiFinals = 2017;
inline constexpr std::int32_t kNewsFinalDrawn = 2044;
inline constexpr std::int32_t kNewsTitleMeeting = 2053;
inline constexpr std::int32_t kNewsClubInFinancialTrouble = 2079;
inline constexpr std::int32_t kNewsClubFined = 2082;
inline constexpr std::int32_t kNewsClubStadiumPlans = 2088;
inline constexpr std::int32_t kNewsUnbeatenRun = 2211;
inline constexpr std::int32_t kNewsUnbeatenRunEnded = 2213;
inline constexpr std::int32_t kNewsWinningRun = 2215;
inline constexpr std::int32_t kNewsWinningRunEnded = 2217;
inline constexpr std::int32_t kGoalDrought = 2230;
inline constexpr std::int32_t kNewsPlayerRival = 2239;
inline constexpr std::int32_t kNewsFineAttacker = 2241;
inline constexpr std::int32_t kNewsFineMidfielder = 2243;
inline constexpr std::int32_t kNewsFineWideMidfielder = 2245;
inline constexpr std::int32_t kNewsFineDefender = 2247;
inline constexpr std::int32_t kNewsFineGoalkeeper = 2249;

// Players and the squad.
inline constexpr std::int32_t kPlayerAsksAboutRole = 7;
inline constexpr std::int32_t kStaffAsksAboutRole = 446;
inline constexpr std::int32_t kPlayerOfferedAround = 292;
// The first answer runs AskingPriceNinetyPercent, which no other row uses; the second slot is
// null.
inline constexpr std::int32_t kNoLoanOffer = 295;
inline constexpr std::int32_t kPlayerTransferNews = 344;
inline constexpr std::int32_t kNotEnoughGames = 356;
inline constexpr std::int32_t kClubEnquiry = 361;
inline constexpr std::int32_t kNewsPlayerContent = 364;
inline constexpr std::int32_t kListedStarWantsToTalk = 367;
inline constexpr std::int32_t kPlayerWantsToKnowWhereHeStands = 513;
inline constexpr std::int32_t kPlayerWorstDiscipline = 758;
inline constexpr std::int32_t kClubWorstDiscipline = 761;
inline constexpr std::int32_t kShirtSalesOfPlayer = 936;
inline constexpr std::int32_t kSquadBigEnough = 1132;
inline constexpr std::int32_t kExpiringContracts = 1135;
inline constexpr std::int32_t kYouthIntake = 1138;
inline constexpr std::int32_t kPlayerThanksLeague = 2184;
inline constexpr std::int32_t kPlayerThanksTrophy = 2187;
inline constexpr std::int32_t kPlayerSeasonWord = 2196;

// Scouts, coaches and the rest of the staff.
inline constexpr std::int32_t kScoutReportRequest = 372;
// The first answer sets off ScoutSearchCountry, whereas 372 uses ScoutWatchPlayer and 380
// ScoutWatchClub. The second answer of the three is ClearScout.
inline constexpr std::int32_t kScoutingCountry = 377;
inline constexpr std::int32_t kScoutWatchingClub = 380;
inline constexpr std::int32_t kScoutingNote = 428;
inline constexpr std::int32_t kScoutNothingYet = 1129;
inline constexpr std::int32_t kScoutFoundPlayers = 1141;
inline constexpr std::int32_t kScoutClubReport = 1144;
// Unlike the other scout results at 1129, 1141 and 1144, this one has no ClearScout as its second
// answer; the slot is null. Its first answer runs ScoutTargetPlayer.
inline constexpr std::int32_t kScoutPlayerReport = 1149;
inline constexpr std::int32_t kPhysioAvailable = 398;
inline constexpr std::int32_t kGoalkeepingCoachAvailable = 437;
inline constexpr std::int32_t kCoachAvailable = 449;
inline constexpr std::int32_t kCoachAsksAboutSetUp = 434;
inline constexpr std::int32_t kCoachAsksAboutSquad = 470;
inline constexpr std::int32_t kCommercialManagerVacancy = 467;
inline constexpr std::int32_t kFirstTeamCoachVacancy = 473;
inline constexpr std::int32_t kSpecialistTreatment = 956;
// The first answer runs DismissSubject and the second slot is null, so the dismissal hangs on the
// first answer here, while the contract messages put it on the second.
inline constexpr std::int32_t kStaffDepartureNotice = 2321;
inline constexpr std::int32_t kStaffComingWeeks = 2378;
inline constexpr std::int32_t kStaffVacancy = 2380;

// Transfers and other clubs.
inline constexpr std::int32_t kClubInterestedInPlayers = 425;
// This message and kPlayerWantsToKnowWhereHeStands at 513 share both answers: script 13 and
// BidOffWithTalkFlags.
inline constexpr std::int32_t kTransferListingExpired = 482;
inline constexpr std::int32_t kListingAdvice = 1084;
inline constexpr std::int32_t kNewsFreeMove = 1797;
inline constexpr std::int32_t kCoachingOfferForPlayer = 1799;
inline constexpr std::int32_t kTransferWindowClosing = 902;
inline constexpr std::int32_t kTransferWindowLastWeek = 905;
inline constexpr std::int32_t kTransferWindowClosed = 908;
inline constexpr std::int32_t kTransferWindowOpen = 911;

// The board, supporters and the press.
inline constexpr std::int32_t kMediaOutcry = 413;
inline constexpr std::int32_t kTooManyTransferListed = 419;
inline constexpr std::int32_t kTooManyListed = 422;
inline constexpr std::int32_t kBoardTopOfLeague = 641;
inline constexpr std::int32_t kBoardLastSeasonStrong = 659;
inline constexpr std::int32_t kBoardLastSeasonPleased = 665;
inline constexpr std::int32_t kBoardOnLeagueTable = 697;
inline constexpr std::int32_t kBoardOnClubPlace = 718;
inline constexpr std::int32_t kBoardDisappointedByResult = 939;
inline constexpr std::int32_t kStrongerOpponent = 959;
inline constexpr std::int32_t kLocalPaperFeature = 2085;
// The expectations climb by three from kSeasonExpectations at 1102. The last,
// kSeasonExpectationsStayUp, is eight steps on: 1102 + 8 * 3 = 1126. The next step, 1129, is
// already kScoutNothingYet, so the run cannot be extended at its end.
inline constexpr std::int32_t kSeasonExpectationsTitleChallenge = 1105;
inline constexpr std::int32_t kSeasonExpectationsNearTop = 1108;
inline constexpr std::int32_t kSeasonExpectationsTopHalf = 1111;
inline constexpr std::int32_t kSeasonExpectationsSteady = 1114;
inline constexpr std::int32_t kSeasonExpectationsMidTable = 1117;
inline constexpr std::int32_t kSeasonExpectationsPromotion = 1120;
inline constexpr std::int32_t kSeasonExpectationsAvoidTrouble = 1123;
inline constexpr std::int32_t kSeasonExpectationsStayUp = 1126;
inline constexpr std::int32_t kClubNewsInterest1 = 1747;
inline constexpr std::int32_t kClubNewsInterest2 = 1750;
inline constexpr std::int32_t kClubNewsInterest3 = 1753;
inline constexpr std::int32_t kClubNewsInterest4 = 1756;
inline constexpr std::int32_t kClubNewsInterest5 = 1759;
inline constexpr std::int32_t kClubNewsInterest6 = 1762;

// Answers to the user's talks about a player's form and the team (the
// conversation scripts' records 71 to 74) and the lists they choose by kind.
inline constexpr std::int32_t kFormTalkFirst = 2104;
inline constexpr std::int32_t kFormTalkSecond = 2106;
inline constexpr std::int32_t kTeamTalkFirst = 2108;
inline constexpr std::int32_t kTeamTalkSecond = 2110;
// The four replies start eight apart, at 2112, 2120, 2128 and 2136, and 2144 belongs to a press
// message. Each range therefore holds at most eight ids before it meets the next message.
inline constexpr std::int32_t kReplyTeamMiddlingOpinion = 2112;
inline constexpr std::int32_t kReplyTeamHighOpinion = 2120;
inline constexpr std::int32_t kReplyFormLowOpinion = 2128;
inline constexpr std::int32_t kReplyFormHighOpinion = 2136;

// Match days, the stadium and money.
inline constexpr std::int32_t kNextMatchAtStadium = 638;
inline constexpr std::int32_t kMatchEve = 715;
inline constexpr std::int32_t kMatchDay = 2263;
inline constexpr std::int32_t kMatchDaySponsorship = 767;
inline constexpr std::int32_t kSponsorNewDeal = 875;
inline constexpr std::int32_t kLeagueChampions = 878;
// The sponsor's bonuses form one run in steps of three, 887 to 899, but the constants are split:
// Europe at 893 and the cup at 896 are declared with the competitions above.
inline constexpr std::int32_t kSponsorBonusLeague = 887;
inline constexpr std::int32_t kSponsorBonusLeagueRun = 890;
inline constexpr std::int32_t kSponsorBonusSeason = 899;
inline constexpr std::int32_t kTelevisionRenewal = 919;
inline constexpr std::int32_t kFacilitiesNeedAttention = 944;
inline constexpr std::int32_t kGroundBookingOffered = 964;
inline constexpr std::int32_t kStadiumCompleted = 703;
// StadiumYes and StadiumNo answer this message, 1042 and 1045. The ids declared between them, from
// 1021 to 1039, have no row and only inform the user.
inline constexpr std::int32_t kStadiumPlans = 1018;
inline constexpr std::int32_t kStadiumNotSupported = 1021;
inline constexpr std::int32_t kStadiumWorksOnPlan = 1024;
inline constexpr std::int32_t kStadiumWorksProblems = 1027;
inline constexpr std::int32_t kStadiumWorksTakingShape = 1030;
inline constexpr std::int32_t kStadiumWorksNearlyDone = 1033;
inline constexpr std::int32_t kAttendance = 1036;
inline constexpr std::int32_t kClubValuation = 1039;
inline constexpr std::int32_t kPlanningPermission = 1042;
inline constexpr std::int32_t kStadiumWorksDelayed = 1045;

// The watched match: the physio's, the coach's and the players' remarks.
inline constexpr std::int32_t kMatchPlayerHurt = 1664;
inline constexpr std::int32_t kMatchPlayerBadlyHurt = 1669;
inline constexpr std::int32_t kMatchPlayerGoodGame = 1672;
inline constexpr std::int32_t kMatchStarOneGoal = 1674;
inline constexpr std::int32_t kMatchStarTwoGoals = 1676;
inline constexpr std::int32_t kMatchStarThreeGoals = 1678;
// For the star player the states run winning, level, losing (1680, 1682, 1684). For the poor
// player they run the other way: losing 1686, level 1690, winning 1694. An index for the score
// must not be shared between the two sets.
inline constexpr std::int32_t kMatchStarWinning = 1680;
inline constexpr std::int32_t kMatchStarLevel = 1682;
inline constexpr std::int32_t kMatchStarLosing = 1684;
inline constexpr std::int32_t kMatchPoorLosing = 1686;
inline constexpr std::int32_t kMatchPoorLevel = 1690;
inline constexpr std::int32_t kMatchPoorWinning = 1694;
inline constexpr std::int32_t kMatchWorkingHard1 = 1698;
inline constexpr std::int32_t kMatchWorkingHard2 = 1701;
inline constexpr std::int32_t kMatchWorkingHard3 = 1704;
// The coach's remarks follow yet another order: losing, level against a stronger side, winning,
// level, all square, three apart from 1707 to 1719.
inline constexpr std::int32_t kMatchCoachLosing = 1707;
inline constexpr std::int32_t kMatchCoachLevelStronger = 1710;
inline constexpr std::int32_t kMatchCoachWinning = 1713;
inline constexpr std::int32_t kMatchCoachLevel = 1716;
inline constexpr std::int32_t kMatchCoachAllSquare = 1719;
inline constexpr std::int32_t kMatchStarGoesOff = 1722;
inline constexpr std::int32_t kMatchTwoGoalScorerGoesOff = 1725;
inline constexpr std::int32_t kMatchEarlyChange = 1728;
inline constexpr std::int32_t kMatchPoorPlayerGoesOff = 1731;
inline constexpr std::int32_t kMatchPlayerTiring = 1736;
// The four notices reach the answer code as template arguments of DismissCoachWithNotice, so they
// must stay compile-time constants. Their numbering does not follow the messages that use them:
// notice 1 goes with 1766, notice 2 with 443, notice 3 with 455 and notice 4 with 16.
inline constexpr std::int32_t kCoachDismissalNotice1 = 586;
inline constexpr std::int32_t kCoachDismissalNotice2 = 588;
inline constexpr std::int32_t kCoachDismissalNotice3 = 590;
inline constexpr std::int32_t kCoachDismissalNotice4 = 592;

// The variants a selector chooses by the player's transfer status, the
// user club's position, a kind or a length of time.
inline constexpr std::int32_t kNotForSalePlayingTime = 540;
// The base message kNotForSale has the highest number of its set, 546, with the variants below it
// at 540 and 543. Adding a positive offset to the base would leave the set.
inline constexpr std::int32_t kNotForSaleOnRequest = 543;
// The variants follow kNewsBid at 626 in steps of three: 629, 632, 635. The next step, 638, is
// kNextMatchAtStadium, so a selector must not run past the third variant.
inline constexpr std::int32_t kNewsBidOnRequest = 629;
inline constexpr std::int32_t kNewsBidPlayingTime = 632;
inline constexpr std::int32_t kNewsBidListedByClub = 635;
// The base kClubInterest is 789 and its variants are 794, 799 and 804. Another step of five leads
// to 809, kPlayerWatched, which is a different message.
inline constexpr std::int32_t kClubInterestListedByClub = 794;
inline constexpr std::int32_t kClubInterestForSale = 799;
inline constexpr std::int32_t kClubInterestUnsettled = 804;
inline constexpr std::int32_t kPlayerWatchedListedByClub = 814;
// The variants of kPlayerWatched are ordered listed by club, playing time, on request. Those of
// kClubInterest are ordered listed by club, for sale, unsettled, so the second and third offsets
// mean different cases in the two sets.
inline constexpr std::int32_t kPlayerWatchedPlayingTime = 819;
inline constexpr std::int32_t kPlayerWatchedOnRequest = 824;
inline constexpr std::int32_t kInterestInListedPlayer = 1248;
inline constexpr std::int32_t kInterestInPlayingTimePlayer = 1252;
inline constexpr std::int32_t kInterestInRequestPlayer = 1256;
inline constexpr std::int32_t kLoanInterest = 1260;
inline constexpr std::int32_t kBoardLeagueFinishOutsideTop = 644;
inline constexpr std::int32_t kBoardLastSeasonHopesBetter = 662;
inline constexpr std::int32_t kBoardLastSeasonExpectsImprovement = 668;
inline constexpr std::int32_t kBoardOnCompetition = 674;
inline constexpr std::int32_t kBoardOnLeagueTableLow = 700;
inline constexpr std::int32_t kInjuryReportWeeks = 834;
inline constexpr std::int32_t kInjuryReportMonths = 839;
// The kind in the name does not rise with the id: kind 3 has 1271, kind 4 has 1274 and kind 2 has
// 1277. Computing the id from the kind would swap the texts, so a selector has to name them.
inline constexpr std::int32_t kClubMessageKind3 = 1271;
inline constexpr std::int32_t kClubMessageKind4 = 1274;
inline constexpr std::int32_t kClubMessageKind2 = 1277;
inline constexpr std::int32_t kSuspensionNextMatch = 1807;
inline constexpr std::int32_t kNewsFreeSigning = 2278;
// Both free signing messages have a top-player form four above them: 2278 goes with 2282, and 2284
// with 2288.
inline constexpr std::int32_t kNewsFreeSigningFromAbroad = 2284;
inline constexpr std::int32_t kFreeTransferRefused = 2294;

// The variants the selectors list one by one: a message's other texts, the
// variant kept for a case the code tells apart, and the league reports.
inline constexpr std::int32_t kChairmansPrivateMeeting = 1219;
// The poor player's losing remarks start at 1686, so this last one is the fourth id of that
// message. 1690 is the first for a level score.
inline constexpr std::int32_t kMatchPoorLosingLastVariant = 1689;
inline constexpr std::int32_t kNoPhysioDealOnHold = 781;
inline constexpr std::int32_t kMedicalPostponed = 782;
inline constexpr std::int32_t kPlayerInTheNewsWithoutClub = 774;
inline constexpr std::int32_t kNewsManagerPromisesFuture = 160;
inline constexpr std::int32_t kBoardGroundWorkGoingWell = 1245;
inline constexpr std::int32_t kNewsPlayerUnsettled = 1793;
inline constexpr std::int32_t kNewsPlayerUnsettledWithoutClub = 1794;
inline constexpr std::int32_t kCupWinnersBoardThanks = 680;
inline constexpr std::int32_t kChampionsOfEuropeGreatestNight = 686;
inline constexpr std::int32_t kDomesticDismissalOneMatch = 932;
inline constexpr std::int32_t kPlayerHappyAtClub = 926;
// This id sits directly behind kNewsUnbeatenRunEnded at 2213, and 2215 already starts the winning
// runs. The version for the user's club is thus a neighbour of the general one and not a separate
// block.
inline constexpr std::int32_t kNewsUnbeatenRunEndedForUser = 2214;
inline constexpr std::int32_t kNewsPlayerOfMonth = 102;
inline constexpr std::int32_t kNewsChampionsOneMatchLeft = 81;
inline constexpr std::int32_t kNewsClubUnbeaten = 141;
inline constexpr std::int32_t kNewsClubWithoutWin = 140;
inline constexpr std::int32_t kNewsNextFixtureDate = 114;
inline constexpr std::int32_t kNewsSigningForNextGame = 73;
inline constexpr std::int32_t kNewsPlayerMoved = 74;
inline constexpr std::int32_t kNewsManagerBringsPlayer = 131;
inline constexpr std::int32_t kNewsStarSigningForNextMatch = 134;
inline constexpr std::int32_t kNewsStarSigning = 135;
inline constexpr std::int32_t kNewsSigningFromAbroad = 136;
inline constexpr std::int32_t kNewsStarSigningFromAbroad = 138;
inline constexpr std::int32_t kNewsManagerSigningFromAbroad = 266;
inline constexpr std::int32_t kNewsStarLeavesForAbroadDeal = 268;
// The draws of this cup run 1644 for the groups, then 1646, 1648, 1650 and 1652 for the rounds 6,
// 14, 15 and 16. This one is declared apart from the others, which stand at the end of the
// constants.
inline constexpr std::int32_t kEuropeanFirstRound15Draw = 1650;
// The six league reports start 27 apart, from 1810 to 1810 + 5 * 27 = 1945. One more step gives
// 1972, where the European cup reports begin, so an offset into the last report must stay below
// 27.
inline constexpr std::int32_t kLeagueReportClimbing = 1810;
inline constexpr std::int32_t kLeagueReportBeyondExpectations = 1837;
inline constexpr std::int32_t kLeagueReportManagerLiftsClub = 1864;
inline constexpr std::int32_t kLeagueReportBetterThanDeserved = 1891;
inline constexpr std::int32_t kLeagueReportTitleHunt = 1918;
inline constexpr std::int32_t kLeagueReportAwayFromBottom = 1945;
// By number the order is listed 2306, wanting games 2308, asking to leave 2310; the declarations
// put the last two the other way round. 2312 then belongs to kNotForSaleMovedRecently.
inline constexpr std::int32_t kBidForListedPlayer = 2306;
inline constexpr std::int32_t kBidForPlayerAskingToLeave = 2310;
inline constexpr std::int32_t kBidForPlayerWantingGames = 2308;
inline constexpr std::int32_t kClubAskedAboutListedPlayer = 1057;
inline constexpr std::int32_t kClubAskedAboutPlayerAskingToLeave = 1059;
inline constexpr std::int32_t kClubAskedAboutPlayerWantingGames = 1063;
inline constexpr std::int32_t kClubAskedAboutLoanListedPlayer = 1061;
// The ids for the user's own player are not a fixed distance from the general ones. Listed and
// asking to leave are ten higher (1057 to 1067, 1059 to 1069), but wanting games is eight higher
// (1063 to 1071) and loan listed twelve (1061 to 1073).
inline constexpr std::int32_t kClubAskedAboutOwnListedPlayer = 1067;
inline constexpr std::int32_t kClubAskedAboutOwnPlayerAskingToLeave = 1069;
inline constexpr std::int32_t kClubAskedAboutOwnPlayerWantingGames = 1071;
inline constexpr std::int32_t kClubAskedAboutOwnLoanListedPlayer = 1073;
inline constexpr std::int32_t kNewsPlayerListed = 1785;
inline constexpr std::int32_t kNewsPlayerAvailable = 1787;
inline constexpr std::int32_t kNewsPlayerUnsettledPlayingTime = 1789;
inline constexpr std::int32_t kNewsPlayerForSale = 1791;
inline constexpr std::int32_t kNewsPlayerWillNotSignContract = 1795;
inline constexpr std::int32_t kNewsContractOffered = 2346;
inline constexpr std::int32_t kOfferTurnedDownByPlayer = 2344;
inline constexpr std::int32_t kWeAreStrongerSide = 962;
inline constexpr std::int32_t kNewsLoanRestOfSeason = 242;
// Weeks and months alternate in this block: 119 and 120, 122 and 123, 125 and 126. Moving on by
// one from a weeks text thus reaches its months counterpart, and moving on by three reaches the
// next weeks text.
inline constexpr std::int32_t kNewsInjuryWeeksOut = 119;
inline constexpr std::int32_t kNewsInjuryBlowWeeks = 122;
inline constexpr std::int32_t kNewsLongInjuryMonths = 120;
inline constexpr std::int32_t kNewsLongInjuryBadNews = 123;
inline constexpr std::int32_t kInjuryRecurrenceWeeks = 125;
inline constexpr std::int32_t kInjuryRecurrenceConfirmedWeeks = 128;
inline constexpr std::int32_t kInjuryRecurrenceMonths = 126;
inline constexpr std::int32_t kInjuryRecurrenceWithoutPlayer = 129;
inline constexpr std::int32_t kNewsTopFreeSigning = 2282;
inline constexpr std::int32_t kNewsTopFreeSigningFromAbroad = 2288;
// The group draw of the second cup is at 2367, far from its rounds at 1628 to 1640. The first cup
// keeps its group draw, 1644, right before its rounds.
inline constexpr std::int32_t kEuropeanSecondGroupDraw = 2367;
// The id does not follow from the round number: rounds 7, 8 and 14 have 1632, 1634 and 1636, so a
// gap of six rounds costs the same two ids as a gap of one. Callers need to choose by round and
// not by formula.
inline constexpr std::int32_t kEuropeanSecondRound5Draw = 1628;
inline constexpr std::int32_t kEuropeanSecondRound7Draw = 1632;
inline constexpr std::int32_t kEuropeanSecondRound8Draw = 1634;
inline constexpr std::int32_t kEuropeanSecondRound14Draw = 1636;
inline constexpr std::int32_t kEuropeanSecondRound15Draw = 1638;
inline constexpr std::int32_t kEuropeanSecondRound16Draw = 1640;
inline constexpr std::int32_t kEuropeanFirstGroupDraw = 1644;
inline constexpr std::int32_t kEuropeanFirstRound6Draw = 1646;
inline constexpr std::int32_t kEuropeanFirstRound14Draw = 1648;
inline constexpr std::int32_t kEuropeanFirstRound16Draw = 1652;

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

// The ids here come from the first groups of constants and share no entry with kStandingReactions,
// so a check that is to cover both must walk both arrays. Element type and length are deduced from
// the list, which means that an entry of another integer type would not compile. The constants it
// names have to be declared above it.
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
    kManagerLeavesClub,
    kManagerOnLeaguePosition,
    kNewsStrongestSides,
    kNewsWeakestSides,
    kNewsRichestSides,
    kNewsTransferRequest,
    kNewsDelistedByClub,
    kNewsDelistedAfterRequest,
    kNewsDelistedPlayingTime,
    kUserLeftClub,
    kPlayerTransferNews,
    kBigClub,
    kBidReceived,
    kBidAccepted,
    kPlayerOnFormerClub,
    kNewsLoanAgreed,
    kCommercialManagerTalk,
    kCoachDismissalNotice1,
    kCoachDismissalNotice2,
    kCoachDismissalNotice3,
    kCoachDismissalNotice4,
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
    kNewsFreeMove,
    kChairmanFunds,
    kTalkAboutPlayer,
    kFormTalkFirst,
    kFormTalkSecond,
    kTeamTalkFirst,
    kTeamTalkSecond,
    kReplyTeamMiddlingOpinion,
    kReplyTeamHighOpinion,
    kReplyFormLowOpinion,
    kReplyFormHighOpinion,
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
// Weeks and months have their own constants for the injury report, kInjuryReportWeeks at 834 and
// kInjuryReportMonths at 839, five and ten above this id. They are not listed in
// kWatchedMatchPosted.
inline constexpr std::int32_t kMatchInjuryReport = 829;
inline constexpr std::array kWatchedMatchPosted{kMatchInjuryNews, kMatchInjuryReport};
// The twenty entries are ids of messages and not of their variants: kMatchPoorLosing stands for
// its message, and kMatchPoorLosingLastVariant is not listed beside it. The injury news and report
// are kept in the other array, so a loop over one does not see the texts of the other.
inline constexpr std::array kWatchedMatchAnnounced{
    kMatchPlayerHurt,           kMatchPlayerBadlyHurt, kMatchStarOneGoal,       kMatchStarTwoGoals,
    kMatchStarThreeGoals,       kMatchStarWinning,     kMatchStarLevel,         kMatchStarLosing,
    kMatchPoorLosing,           kMatchPoorLevel,       kMatchPoorWinning,       kMatchCoachLosing,
    kMatchCoachLevelStronger,   kMatchCoachWinning,    kMatchCoachLevel,        kMatchStarGoesOff,
    kMatchTwoGoalScorerGoesOff, kMatchEarlyChange,     kMatchPoorPlayerGoesOff, kMatchPlayerTiring};

}  // namespace varnok::msgid
