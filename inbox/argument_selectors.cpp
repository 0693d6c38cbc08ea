// The selectors that take their data from the post's arguments: each
// argument is copied into a slot of the message parameters (references
// checked for their type), then one definition is picked at random from a
// fixed list. A few use an integer argument to choose the list instead.

#include "inbox/message_ids.h"
#include "inbox/message_selectors.h"

namespace varnok {

namespace {

constexpr ArgRule Player(std::uint8_t refusal) {
    return ArgRule::Ref(ParamRef::R0, ObjectType::kPlayer, refusal);
}
constexpr ArgRule Club(std::uint8_t refusal) {
    return ArgRule::Ref(ParamRef::R3, ObjectType::kClub, refusal);
}
constexpr ArgRule Manager(std::uint8_t refusal) {
    return ArgRule::Ref(ParamRef::R8, ObjectType::kComputerManager, refusal, ObjectType::kUserManager);
}
constexpr ArgRule Staff(std::uint8_t type) {
    return ArgRule::Ref(ParamRef::R13, type, 1);
}

// Every id of the group gets the same arguments and a run of `length`
// definitions from the id.
void Group(SelectorTable& table, std::initializer_list<ArgRule> args, std::int32_t length,
           std::initializer_list<std::int16_t> ids) {
    for (std::int16_t id : ids)
        table.Set(id, &StoreAndPick, SelectorRow::Make(args, VariantList::Run(id, length)));
}

// The medical centre improved (712): its new level chooses the text; level 2
// gives 713, level 3 gives 714, any other 712.
std::int32_t SelectMedicalCentreLevel(SelectorCall& call, const SelectorRow&) {
    const std::int32_t level = call.args.NextInt();
    const std::int16_t id = level == 2 ? 713 : level == 3 ? 714 : 712;
    return PickVariant(call, VariantList::Of({id}));
}

// The club shop improved (709): its new level, then the club; level 2 gives
// 710, level 3 gives 711, any other 709.
std::int32_t SelectClubShopLevel(SelectorCall& call, const SelectorRow& row) {
    const std::int32_t level = call.args.NextInt();
    const std::int32_t refused = StoreArguments(call, row);
    if (refused != 0) return refused;
    const std::int16_t id = level == 2 ? 710 : level == 3 ? 711 : 709;
    return PickVariant(call, VariantList::Of({id}));
}

// 2112, 2120, 2128, 2136: kind 1..4 picks from the pair id + 2 (kind - 1)
// and the one after it; any other kind chooses nothing.
std::int32_t SelectPairByKind(SelectorCall& call, const SelectorRow&) {
    const std::int32_t kind = call.args.NextInt();
    if (kind < 1 || kind > 4) return 0;
    return PickVariant(call, VariantList::Run(call.id + 2 * (kind - 1), 2));
}

// 780: a player, then a reference stored unchecked; with a club as the
// second argument any of 780..782, otherwise 780 or 782.
std::int32_t SelectNoPhysioForMedical(SelectorCall& call, const SelectorRow& row) {
    const std::int32_t refused = StoreArguments(call, row);
    if (refused != 0) return refused;
    const bool club = call.params.Ref(ParamRef::R3).IsClub();
    return PickVariant(call, club ? VariantList::Of({msgid::kNoPhysioForMedical, msgid::kNoPhysioDealOnHold,
                                                     msgid::kMedicalPostponed})
                                  : VariantList::Of({msgid::kNoPhysioForMedical, msgid::kMedicalPostponed}));
}

}  // namespace

void InstallArgumentSelectors(SelectorTable& table) {
    // A player.
    Group(table, {Player(1)}, 3,
          {msgid::kPlayerOfferedAround, msgid::kNoLoanOffer, msgid::kBidReceived, msgid::kTooManyLoans,
           msgid::kPlayerWantsToKnowWhereHeStands, msgid::kFitForLoan, msgid::kInjuredLoanPlayer,
           msgid::kCannotAffordRelease, msgid::kReleaseLeavesSquadShort, msgid::kShirtSalesOfPlayer,
           msgid::kNotForSaleMovedRecently, msgid::kLoanRefused});
    Group(table, {Player(3)}, 3, {msgid::kScoutingNote, msgid::kLongLayOff, msgid::kPlayerWatchedByClubs});
    Group(table, {Player(1)}, 5, {msgid::kRecovered, msgid::kMedicalPassed});
    Group(table, {Player(1)}, 2, {msgid::kCareerOver});
    Group(table, {Player(3)}, 2, {msgid::kIllnessOver});
    // A player and a club.
    Group(table, {Player(1), Club(1)}, 3,
          {msgid::kCannotAffordFee, msgid::kLoanOffer, msgid::kLoanAgreed, msgid::kPlayerAlreadyOnLoan,
           msgid::kNoLoanFunds, msgid::kNoRoomForLoan, msgid::kDealCollapsed});
    Group(table, {Player(1), Club(1)}, 5, {msgid::kMedicalFailed});
    Group(table, {Player(1), Club(1)}, 2, {msgid::kLoanPlayerInjured});
    // A club.
    Group(table, {Club(1)}, 3,
          {msgid::kApproachForUser, msgid::kScoutWatchingClub, msgid::kScoutAvailable,
           msgid::kPhysioAvailable, msgid::kClubInterestedInPlayers, msgid::kGoalkeepingCoachAvailable,
           msgid::kCoachAvailable, msgid::kLoanDeal, msgid::kMatchEve, msgid::kListingAdvice});
    Group(table, {Club(4)}, 3,
          {msgid::kInterview, msgid::kJobOffer, msgid::kNewChairman, msgid::kClubNewSponsor,
           msgid::kClubNewTrainingGround, msgid::kNewsClubInFinancialTrouble, msgid::kNewsClubFined,
           msgid::kNewsClubStadiumPlans});
    Group(table, {Club(1)}, 5, {msgid::kCompleteLoan, msgid::kBoardDisappointedByResult});
    Group(table, {Club(4)}, 5, {msgid::kOfferAccepted, msgid::kScoutClubReport});
    Group(table, {Club(1)}, 2, {msgid::kCoachingOfferForPlayer});
    Group(table, {Club(4)}, 2, {msgid::kNewsFreeMove});
    Group(table, {Club(4), ArgRule::Int(ParamInt::I80)}, 3, {msgid::kAwayTicketsSoldOut});
    Group(table, {Club(1), Player(3)}, 2, {msgid::kDealOffInjured});
    // A club, its manager and one of its staff.
    Group(table, {Club(1), Manager(1), Staff(ObjectType::kCoach)}, 2,
          {msgid::kFirstTeamCoachDismissed, msgid::kGoalkeepingCoachDismissed, msgid::kFitnessCoachDismissed,
           msgid::kYouthCoachDismissed});
    Group(table, {Club(1), Manager(1), Staff(ObjectType::kPhysio)}, 2, {msgid::kPhysioDismissed});
    Group(table, {Club(1), Manager(1), Staff(ObjectType::kScout)}, 2, {msgid::kScoutDismissed});
    Group(table, {Club(1), Manager(1), Staff(ObjectType::kCommercialManager)}, 2,
          {msgid::kCommercialManagerDismissed});
    // A manager and a club.
    Group(table, {Manager(1), Club(1)}, 3, {msgid::kManagerLeavesClub});
    Group(table, {Manager(5), Club(4)}, 2, {msgid::kUserLeftClub});
    // A member of staff.
    Group(table, {Staff(ObjectType::kCoach)}, 3,
          {msgid::kReplaceFirstTeamCoach, msgid::kReplaceFitnessCoach, msgid::kReplaceYouthCoach,
           msgid::kReplaceGoalkeepingCoach, msgid::kCoachTrainingPlan});
    Group(table, {Staff(ObjectType::kPhysio)}, 3, {msgid::kReplacePhysio});
    Group(table, {Staff(ObjectType::kScout)}, 3, {msgid::kReplaceScout});
    Group(table, {Staff(ObjectType::kCommercialManager)}, 3, {msgid::kReplaceCommercialManager});
    Group(table, {ArgRule::AnyRef(ParamRef::R13)}, 5, {msgid::kStaffDepartureNotice});
    // A country or a competition.
    Group(table, {ArgRule::Ref(ParamRef::R12, ObjectType::kCountry, 1)}, 3,
          {msgid::kScoutingCountry, msgid::kScoutNothingYet, msgid::kScoutFoundPlayers});
    Group(table, {ArgRule::Ref(ParamRef::R9, ObjectType::kLeagueDefinition, 1)}, 3,
          {msgid::kClubWorstDiscipline, msgid::kSquadBigEnough, msgid::kNoTeamOfSeason});
    Group(table, {ArgRule::Ref(ParamRef::R9, ObjectType::kLeagueDefinition, 9)}, 3,
          {msgid::kPlayerThanksLeague, msgid::kPlayerSeasonWord});
    Group(table, {ArgRule::AnyRef(ParamRef::R9)}, 3,
          {msgid::kSeasonExpectations, msgid::kSeasonExpectationsTitleChallenge,
           msgid::kSeasonExpectationsNearTop, msgid::kSeasonExpectationsTopHalf,
           msgid::kSeasonExpectationsSteady, msgid::kSeasonExpectationsMidTable,
           msgid::kSeasonExpectationsPromotion, msgid::kSeasonExpectationsAvoidTrouble,
           msgid::kSeasonExpectationsStayUp});
    Group(table, {ArgRule::Ref(ParamRef::R11, ObjectType::kCupDefinition, 7)}, 3,
          {msgid::kPlayerThanksTrophy});
    // A number.
    Group(table, {ArgRule::Int(ParamInt::I100)}, 3, {msgid::kClubValuation});
    Group(table, {ArgRule::Int(ParamInt::I100)}, 5, {msgid::kChairmanFunds});
    Group(table, {ArgRule::Int(ParamInt::I80)}, 3, {msgid::kAttendance});

    // Lists chosen by an argument.
    table.Set(msgid::kMedicalCentreImproved, &SelectMedicalCentreLevel);
    table.Set(msgid::kClubShopImproved, &SelectClubShopLevel, SelectorRow::Make({Club(1)}, VariantList()));
    for (std::int16_t id : {msgid::kReplyTeamMiddlingOpinion, msgid::kReplyTeamHighOpinion,
                            msgid::kReplyFormLowOpinion, msgid::kReplyFormHighOpinion})
        table.Set(id, &SelectPairByKind);
    table.Set(msgid::kNoPhysioForMedical, &SelectNoPhysioForMedical,
              SelectorRow::Make({Player(1), ArgRule::AnyRef(ParamRef::R3)}, VariantList()));
}

}  // namespace varnok
