// The selectors that read no arguments and store no parameters: each picks
// one definition out of a fixed list at random. Whatever their texts say
// comes from the message's subject, or from parameters the caller stored
// itself (the live match does so for 1686, 1716, 1731 and 1736).

#include "inbox/message_ids.h"
#include "inbox/message_selectors.h"

namespace varnok {

namespace {

// Ids whose list is the id and the two after it.
constexpr std::int16_t kRunsOfThree[] = {
    msgid::kPlayerContractTalks,
    msgid::kPlayerFuture,
    msgid::kYouthCoachVacancy,
    msgid::kBoardRequest,
    msgid::kScoutRequest,
    msgid::kUserContractEnding,
    msgid::kPlayerUnsettled,
    msgid::kSupportersClubDinner,
    msgid::kBoardReview,
    msgid::kJobApproach,
    msgid::kApplicationTurnedDown,
    msgid::kChairmanRequestA,
    msgid::kBoardOutOfPatience,
    msgid::kChairmanPrivateMatter,
    msgid::kPlayerTransferRequest,
    msgid::kPlayerLoanRequest,
    msgid::kLoanListedPlayerDressingRoom,
    msgid::kClubEnquiry,
    msgid::kNewsPlayerContent,
    msgid::kScoutContract,
    msgid::kScoutingRound,
    msgid::kScoutContractEnds,
    msgid::kPhysioContract,
    msgid::kMedicalReport,
    msgid::kPhysioContractEnds,
    msgid::kMediaOutcry,
    msgid::kTooManyTransferListed,
    msgid::kTooManyListed,
    msgid::kCoachAsksAboutSetUp,
    msgid::kCoachingStaffMeeting,
    msgid::kStaffContractEnding,
    msgid::kCoachingRoutine,
    msgid::kFitnessCoachLeaves,
    msgid::kCommercialManagerContract,
    msgid::kCommercialReport,
    msgid::kCoachContract,
    msgid::kCommercialManagerVacancy,
    msgid::kCoachAsksAboutSquad,
    msgid::kFirstTeamCoachVacancy,
    msgid::kCoachingDrills,
    msgid::kFriendliesQuestion,
    msgid::kBidAccepted,
    msgid::kDismissalComplaint,
    msgid::kNoFirstTeamCoach,
    msgid::kNoCommercialManager,
    msgid::kTransferWindowClosing,
    msgid::kTransferWindowLastWeek,
    msgid::kTransferWindowClosed,
    msgid::kTransferWindowOpen,
    msgid::kFacilitiesNeedAttention,
    msgid::kSpecialistTreatment,
    msgid::kGroundMaintenance,
    msgid::kCateringSales,
    msgid::kSponsorsPleased,
    msgid::kMerchandiseSales,
    msgid::kAdvertisingOffer,
    msgid::kTicketDemand,
    msgid::kMedicalEquipment,
    msgid::kTrainingFacilities,
    msgid::kTrainingScheduleOffer,
    msgid::kClubShopQuote,
    msgid::kClubShopRefused,
    msgid::kMedicalCentreQuote,
    msgid::kMedicalCentreRefused,
    msgid::kTrainingCentreQuote,
    msgid::kTrainingCentreRefused,
    msgid::kStadiumPlans,
    msgid::kStadiumWorksOnPlan,
    msgid::kStadiumWorksProblems,
    msgid::kStadiumWorksTakingShape,
    msgid::kStadiumWorksNearlyDone,
    msgid::kPlanningPermission,
    msgid::kStadiumWorksDelayed,
    msgid::kFansForum,
    msgid::kChairmanRequestB,
    msgid::kChairmanRequestC,
    msgid::kExpiringContracts,
    msgid::kYouthIntake,
    msgid::kClubNewsQuiet1,
    msgid::kClubNewsQuiet2,
    msgid::kClubNewsQuiet3,
    msgid::kClubNewsQuiet4,
    msgid::kBoardMeeting,
    msgid::kClubCommunityAward,
    msgid::kFormerPlayersVisit,
    msgid::kSupportersBehindTeam1,
    msgid::kSupportersBehindTeam2,
    msgid::kSupportersBehindTeamShop,
    msgid::kMatchPlayerBadlyHurt,
    msgid::kMatchWorkingHard1,
    msgid::kMatchWorkingHard2,
    msgid::kMatchWorkingHard3,
    msgid::kMatchCoachLosing,
    msgid::kMatchCoachLevelStronger,
    msgid::kMatchCoachWinning,
    msgid::kMatchCoachLevel,
    msgid::kMatchCoachAllSquare,
    msgid::kMatchStarGoesOff,
    msgid::kMatchTwoGoalScorerGoesOff,
    msgid::kMatchEarlyChange,
    msgid::kClubNewsInterest1,
    msgid::kClubNewsInterest2,
    msgid::kClubNewsInterest3,
    msgid::kClubNewsInterest4,
    msgid::kClubNewsInterest5,
    msgid::kClubNewsInterest6,
    msgid::kSquadRequest,
    msgid::kPlayerHappyToPlay,
    msgid::kPlayerWantsToTalk,
    msgid::kClubHistorians,
    msgid::kTransferRumours,
    msgid::kLocalPaperFeature,
    msgid::kPlayerThanksCup,
    msgid::kPlayerThanksEurope,
    msgid::kOurBidAccepted,
};
// The id and the four after it.
constexpr std::int16_t kRunsOfFive[] = {
    msgid::kPlayerAsksToBeListed,  msgid::kPlayerTimeToMoveOn,     msgid::kPlayerAgentCalls,
    msgid::kPlayerAsksAboutStatus, msgid::kListedPlayerStaysPut,   msgid::kNotEnoughGames,
    msgid::kListedStarWantsToTalk, msgid::kSupportersViewsMedical, msgid::kSupportersViewsTraining,
    msgid::kMatchPlayerHurt,       msgid::kMatchPoorPlayerGoesOff, msgid::kMatchPlayerTiring};
// The id and the three after it.
constexpr std::int16_t kRunsOfFour[] = {msgid::kMatchPoorLevel, msgid::kMatchPoorWinning};
// The id and the one after it.
constexpr std::int16_t kRunsOfTwo[] = {msgid::kMatchPlayerGoodGame,
                                       msgid::kMatchStarOneGoal,
                                       msgid::kMatchStarTwoGoals,
                                       msgid::kMatchStarThreeGoals,
                                       msgid::kMatchStarWinning,
                                       msgid::kMatchStarLevel,
                                       msgid::kMatchStarLosing,
                                       msgid::kClubNewsKit,
                                       msgid::kClubNewsAfterPressStory,
                                       msgid::kClubNewsAfterLeagueStory,
                                       msgid::kNoEuropeanTeamOfSeason,
                                       msgid::kTrainingDoingWell,
                                       msgid::kAppealHeard,
                                       msgid::kAppealNotNeeded,
                                       msgid::kAppealBacked,
                                       msgid::kStaffComingWeeks,
                                       msgid::kStaffVacancy};

// A selector whose candidates can't be derived from its own id and a length. Keeping the two apart
// lets a row be installed under one id while it picks among others: kStaffAsksAboutRole is given
// the run of three that starts at kPlayerAsksAboutRole, so both ids draw on the same three
// definitions and a change to that run affects both.
struct FixedList {
    // The key the row is installed under in the selector table. It isn't added to the candidates,
    // so a row that should be able to pick its own id has to name it in the list, as the
    // kChairmansOffice row does with its first entry.
    std::int16_t id;
    // The complete set of candidates. Run covers consecutive ids, while Of takes just the ids
    // written out: kChairmansOffice gets six candidates from two runs of three with separate
    // starting ids, and kMatchPoorLosing gets two, with no id between them taking part.
    VariantList list;
};

// Lists that are not a plain run from the id.
constexpr FixedList kOtherLists[] = {
    {msgid::kPlayerAsksAboutRole, VariantList::Run(msgid::kPlayerAsksAboutRole, 3)},
    {msgid::kStaffAsksAboutRole, VariantList::Run(msgid::kPlayerAsksAboutRole, 3)},
    {msgid::kChairmansOffice,
     VariantList::Of({msgid::kChairmansOffice, msgid::kChairmansOffice + 1, msgid::kChairmansOffice + 2,
                      msgid::kChairmansPrivateMeeting, msgid::kChairmansPrivateMeeting + 1,
                      msgid::kChairmansPrivateMeeting + 2})},
    {msgid::kMatchPoorLosing, VariantList::Of({msgid::kMatchPoorLosing, msgid::kMatchPoorLosingLastVariant})},
    {msgid::kTrainingStruggling, VariantList::Of({msgid::kTrainingStruggling, msgid::kTrainingStruggling})},
};

// Gives each id in the array its own table entry, with a run of `length` definitions that counts
// the id itself: for id 100 and length 3 the candidates are 100, 101 and 102. Only 100 becomes a
// key here; the ids after it get an entry only if the array names them too. The array is taken by
// reference so that its size is deduced, and adding an id to the array is enough to have it
// installed.
template <std::size_t N>
void InstallRuns(SelectorTable& table, const std::int16_t (&ids)[N], std::int32_t length) {
    // The entries share StoreAndPick and differ only in their rows. The empty braces are the row's
    // parameter part, which leaves the function nothing to store before it picks.
    for (std::int16_t id : ids)
        table.Set(id, &StoreAndPick, SelectorRow::Make({}, VariantList::Run(id, length)));
}

}  // namespace

// Adds the selectors of all the lists above to the caller's table. An id belongs in just one of
// those lists, because each appearance leads to another Set under the same key. The message files
// aren't consulted here, so ids and run lengths have to agree with the definitions numbered there.
void InstallFixedSelectors(SelectorTable& table) {
    // The length is tied to its array only by this call. A message that gains or loses a variant
    // has to move to the array of the new length, or to kOtherLists if its ids are no longer
    // consecutive.
    InstallRuns(table, kRunsOfThree, 3);
    // With length 5 the last candidate is the id plus 4, so kMatchPlayerHurt picks from
    // kMatchPlayerHurt to kMatchPlayerHurt + 4.
    InstallRuns(table, kRunsOfFive, 5);
    InstallRuns(table, kRunsOfFour, 4);
    InstallRuns(table, kRunsOfTwo, 2);
    // These rows bring finished lists, so no length is passed and the key plays no part in
    // building the candidates.
    for (const FixedList& row : kOtherLists)
        table.Set(row.id, &StoreAndPick, SelectorRow::Make({}, row.list));
}

}  // namespace varnok
