#pragma once
// The list-request codes: what a screen asks the request processor to list
// (RequestProcessor::Post). Each code names the list its builder fills.
// Codes 20, 70, 81, 83, 86 and 98 have no builder: the request is only
// marked done.

#include <cstdint>

namespace varnok {

enum ListRequestCode : std::int32_t {
    kListLeagueTable = 1,
    kListClubDiscipline = 2,
    kListClubTransferBalance = 3,
    kListAttendances = 4,
    kListTopScorers = 5,
    kListFormTable = 6,
    // The award slots: monthly or season, of each award.
    kListMonthlyPlayerAwards = 7,
    kListSeasonPlayerAwards = 8,
    kListMonthlyYoungPlayerAwards = 9,
    kListSeasonYoungPlayerAwards = 10,
    kListMonthlyManagerAwards = 11,
    kListSeasonManagerAwards = 12,
    kListSeasonTopScorerAwards = 13,
    kListCountryCompetitions = 14,
    kListCountryCups = 15,
    kListEuropeanDefinitions = 16,
    kListBestElevenOfWeek = 17,
    kListBestElevenOfSeason = 18,
    kListRegularPlayerRatings = 19,
    kListPlayerDiscipline = 21,
    kListSquad = 22,
    kListForeignPlayers = 23,
    kListShortlist = 24,
    kListScoutedPlayers = 25,
    kListNationalSquad = 26,
    kListManagerRanking = 27,
    kListAllManagers = 28,
    kListTransfers = 29,
    kListClubStaff = 30,
    kListClubStaffToo = 31,
    kListClubOfficials = 32,
    kListFixtures = 33,
    kListCountriesForLanguage = 34,
    kListActiveCountries = 35,
    kListActiveCountriesAndEurope = 36,
    kListCompetitionClubs = 37,
    kListOtherClubs = 38,
    kListFriendlyOpponents = 39,
    // Rows of kind 57 (a value).
    kListValues0To3 = 40,
    kListValues1To4 = 41,
    kListTacticEleven = 42,
    kListTacticSubstitutes = 43,
    kListReserves = 44,
    kListLiveEleven = 45,
    kListFormationTactics = 46,
    kListTacticVariants = 47,
    // The user's club's holder of one team role (Club::kRole...): the
    // captain, the two corner takers, the direct free-kick taker and the two
    // wide free-kick takers.
    kListCaptain = 48,
    kListCornerTaker1 = 49,
    kListCornerTaker2 = 50,
    kListDirectFreeKickTaker = 51,
    kListWideFreeKickTaker1 = 52,
    kListWideFreeKickTaker2 = 53,
    kListPenaltyTakers = 54,
    // Rows of kind 0 (a number).
    kListNumbers0To3 = 55,
    kListNumbers0To1 = 56,
    kListNumbers1To14 = 57,
    // Rows of kind 58 (a menu code): fixed sets of menu codes.
    kListMenuCodes1To7 = 58,
    kListMenuCodes39And42 = 59,
    kListMainCountryMenuCodes = 60,
    kListMenuCodes8To12 = 61,
    kListMenuCodes13To16 = 62,
    kListMenuCodes32To38 = 63,
    kListMenuCodes24To31 = 64,
    kListMenuCodes43To47 = 65,
    kListMenuCodes55To62 = 66,
    kListMenuCodes48To54 = 67,
    kListMenuCodes63To68 = 68,
    kListClubsWithoutManager = 69,
    kListClubShopLevels = 71,
    kListMedicalCentreLevels = 72,
    kListTrainingCentreLevels = 73,
    kListSeasonWeeks = 74,
    kListCupRounds = 75,
    kListCompetitionWeeks = 76,
    kListEuropeanStages = 77,
    kListNumbers0To1Too = 78,
    kListNumbers0To3Too = 79,
    kListNumbers0To2 = 80,
    kListNumbers1To18 = 82,
    kListNumbers1To7 = 84,
    kListTrainingDay = 85,
    kListHomeCountry = 87,
    kListUserNumbers0To5 = 88,
    kListFreeDays = 89,
    kListTopScorer = 90,
    kListKeyPlayer = 91,
    kListHonours = 92,
    kListLeagueCountryCups = 93,
    kListNextFixture = 94,
    kListRecordPurchase = 95,
    kListRecordSale = 96,
    kListEmpty = 97,
    kListEmails = 99,
    kListClassOneEmails = 100,
};

// Codes 1..100 that have a builder.
inline constexpr std::int32_t kListRequestCodesWithBuilder = 94;

}  // namespace varnok
