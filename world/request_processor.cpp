/*
 * Answers list requests: a request names a numeric code and perhaps a subject, and its
 * caller-owned row array is filled with object references. Post stores one request at a time and
 * hands it to the world; Dispatch later finds the builder for the code in a compile-time table,
 * runs it, sorts the rows for some codes and marks the request done. Builders empty the list with
 * Begin and add rows with Append, which stops at the capacity, so a full array cuts a list short.
 * The statistics rankings share one member buffer, rankingRows_, which some of their rows refer to
 * by position.
 */
#include "world/request_processor.h"

#include <array>
#include <span>
#include <vector>

#include "base/stable_sort.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "competitions/table_orders.h"
#include "economy/offer.h"
#include "economy/transfer_list.h"
#include "inbox/message_manager.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "people/player_search.h"
#include "people/playing_position.h"
#include "people/staff.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "people/user_manager.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/main_countries.h"
#include "world/manager_table.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// Game minute of 25 June 2006 00:00 plus 366 days: the season ranking of
// code 18 exists from then on.
constexpr std::uint32_t kSeasonRankingFrom = 108604800u + 366u * kMinutesPerDay;

// The six main countries as menu codes 18..23.
constexpr std::array<std::int32_t, 6> kMenuCountries{country::kAlbrenn,  country::kHestria,
                                                     country::kVallonde, country::kTavoria,
                                                     country::kNorvale,  country::kCastelvera};

// The award kind and period of codes 7-13.
struct AwardList {
    // Passed to GetAwardEntry together with the period. In the table below, period 1 goes with the
    // monthly codes and period 2 with the season codes.
    std::int32_t kind;
    std::int32_t period;
    // How many award entries ListAwards probes, counted from 0. Empty entries are skipped, so this
    // is an upper bound on the rows and not their number.
    std::int32_t slots;
    // Type given to the rows of this list. The row index is only a slot number, so the type is
    // what tells one award list from another.
    std::uint8_t rowKind;
};
constexpr std::array<AwardList, 7> kAwardLists{{
    {4, 1, 12, 45},
    {4, 2, 25, 46},
    {5, 1, 12, 47},
    {5, 2, 25, 48},
    {6, 1, 12, 49},
    {6, 2, 25, 50},
    {8, 2, 25, 51},
}};

// The fixed lists: two European definitions, and sets of menu codes.
constexpr ObjectRef kEuropeanDefinitions[] = {{31, ObjectType::kCupDefinition},
                                              {32, ObjectType::kCupDefinition}};
// Array order is row order in these lists, and the range in a name gives only its ends: code 2 is
// absent here.
constexpr ObjectRef kMenuCodes1To7[] = {{1, kRowMenuCode}, {3, kRowMenuCode}, {4, kRowMenuCode},
                                        {5, kRowMenuCode}, {6, kRowMenuCode}, {7, kRowMenuCode}};
constexpr ObjectRef kMenuCodes39And42[] = {{39, kRowMenuCode}, {42, kRowMenuCode}};
constexpr ObjectRef kMenuCodes8To12[] = {
    {8, kRowMenuCode}, {9, kRowMenuCode}, {10, kRowMenuCode}, {11, kRowMenuCode}, {12, kRowMenuCode}};
constexpr ObjectRef kMenuCodes13To16[] = {
    {13, kRowMenuCode}, {14, kRowMenuCode}, {15, kRowMenuCode}, {16, kRowMenuCode}};
// Code 36 comes last on purpose of the row order, after 37 and 38; sorting the array by number
// would move the rows, since Dispatch does not sort this list.
constexpr ObjectRef kMenuCodes32To38[] = {{32, kRowMenuCode}, {33, kRowMenuCode}, {34, kRowMenuCode},
                                          {35, kRowMenuCode}, {37, kRowMenuCode}, {38, kRowMenuCode},
                                          {36, kRowMenuCode}};
constexpr ObjectRef kMenuCodes24To31[] = {{24, kRowMenuCode}, {25, kRowMenuCode}, {26, kRowMenuCode},
                                          {27, kRowMenuCode}, {28, kRowMenuCode}, {29, kRowMenuCode},
                                          {30, kRowMenuCode}, {31, kRowMenuCode}};
constexpr ObjectRef kMenuCodes43To47[] = {
    {43, kRowMenuCode}, {44, kRowMenuCode}, {45, kRowMenuCode}, {46, kRowMenuCode}, {47, kRowMenuCode}};
// The rows come out as 55, 61, 56, 59, 58, 60, 62, 57. Code that maps a row back to its entry must
// read the code in the row and not add the row number to 55.
constexpr ObjectRef kMenuCodes55To62[] = {{55, kRowMenuCode}, {61, kRowMenuCode}, {56, kRowMenuCode},
                                          {59, kRowMenuCode}, {58, kRowMenuCode}, {60, kRowMenuCode},
                                          {62, kRowMenuCode}, {57, kRowMenuCode}};
constexpr ObjectRef kMenuCodes48To54[] = {{48, kRowMenuCode}, {54, kRowMenuCode}, {53, kRowMenuCode},
                                          {52, kRowMenuCode}, {51, kRowMenuCode}, {50, kRowMenuCode},
                                          {49, kRowMenuCode}};
// 66 stands before 65, so here too the row number does not give the menu code.
constexpr ObjectRef kMenuCodes63To68[] = {{63, kRowMenuCode}, {64, kRowMenuCode}, {66, kRowMenuCode},
                                          {65, kRowMenuCode}, {67, kRowMenuCode}, {68, kRowMenuCode}};

// The result can be null, and the builders that use it test for that and leave their list empty.
UserManager* CurrentUserOf(GameWorld& world) {
    return world.Users().CurrentUser();
}

// Null when the user has no club at present. Builders about the user's own club then return an
// empty list, while ListHomeCountry falls back to the user's country.
Club* UserClubOf(GameWorld& world) {
    return world.Users().GetCurrentClub();
}

}  // namespace

// Takes a request only when the world is idle and no other request is posted, because there is a
// single request_ and code_ pair: a second request would overwrite the first before Dispatch reads
// it. Returns 1 when accepted and 0 otherwise, and a refused request is not marked done. The
// pointer is kept until Dispatch runs, so the request and its row array must outlive this call.
std::int32_t RequestProcessor::Post(ListRequest* request, std::int32_t code) {
    if (!request || world_.BusyWord() != GameWorld::kBusyIdle || world_.RequestWord() != kRequestNone)
        return 0;
    // The pair is stored before the world is told, so that request and code are in place whenever
    // the posted work reaches Dispatch. If the world does not accept, Reset runs and the caller
    // gets 0.
    SetPending(request, code);
    if (world_.PostRequest(kRequestProcessList) == 1) return 1;
    Reset();
    return 0;
}

bool RequestProcessor::HasBuilder(std::int32_t code) {
    return BuilderOf(code) != nullptr;
}

// Gives the column by which Dispatch sorts a finished list. 0 means no sort, which keeps the order
// the builder made; the league table, the rankings and the fixtures rely on that, as their
// builders already deliver ordered rows.
std::int32_t RequestProcessor::SortColumnOf(std::int32_t code) {
    switch (code) {
        case kListClubTransferBalance:
        case kListTransfers:
            return kColumnTransferBalance;
        case kListSquad:
        case kListForeignPlayers:
        case kListShortlist:
        case kListScoutedPlayers:
            return kColumnMarketValue;
        case kListAllManagers:
            return kColumnAbility;
        case kListCompetitionClubs:
        case kListOtherClubs:
        case kListFriendlyOpponents:
            return kColumnClubName;
        default:
            return 0;
    }
}

// Runs the stored request to its end and returns 1 in every case, also when nothing is stored. A
// code without a builder leaves rows and count as the caller set them, yet the request is still
// marked done, so a caller that waits for it does not wait for ever.
std::int32_t RequestProcessor::Dispatch() {
    ListRequest* request = request_;
    if (!request) return 1;
    if (const Builder build = BuilderOf(code_)) build(*this, *request, code_);
    // Sorting comes after the builder because it works on the filled rows. For a code without a
    // column the request's own sortColumn is left alone.
    if (const std::int32_t column = SortColumnOf(code_)) {
        request->sortColumn = column;
        world_.Lists().SetRequest(request);
        world_.Lists().Sort();
    }
    // Set last, after filling and sorting, so that a set flag means the rows have their final
    // content and order.
    request->done = 1;
    return 1;
}

// Empties the list and tells whether rows can be stored at all. With a capacity below 1 or no row
// array it returns false and leaves count unchanged, and the builder must stop there. Rows of an
// earlier use are not wiped; only count says which are valid.
bool RequestProcessor::Begin(ListRequest& request) {
    if (request.capacity < 1 || !request.rows) return false;
    request.count = 0;
    return true;
}

// Adds one reference at position count, or returns false when the array is full. With capacity 3
// the calls at count 0, 1 and 2 succeed and the fourth is refused without a write. Null references
// are not filtered, so a builder that wants no empty rows has to test first. Only the primary
// reference is written; the secondary one keeps whatever the row held.
bool RequestProcessor::Append(ListRequest& request, ObjectRef ref) {
    if (request.count < 0 || request.count >= request.capacity) return false;
    request.rows[request.count].primary = ref;
    ++request.count;
    return true;
}

// Lists first to last, both included: 0 and 3 give four rows. A last below first gives an empty
// list. As it calls Begin itself, it discards rows added earlier, so a builder may hand over to it
// only before adding its own.
void RequestProcessor::ListNumbers(ListRequest& request, std::int32_t first, std::int32_t last,
                                   std::uint8_t kind) {
    if (!Begin(request)) return;
    for (std::int32_t n = first; n <= last; ++n) {
        if (!Append(request, ObjectRef(static_cast<std::uint16_t>(n), kind))) break;
    }
}

// Copies a constant list in array order. The span refers to arrays with static lifetime, so
// nothing has to be kept alive by the caller.
void RequestProcessor::ListFixed(ListRequest& request, std::span<const ObjectRef> refs) {
    if (!Begin(request)) return;
    // The fixed lists stop at the capacity like every other list.
    for (const ObjectRef& ref : refs) {
        if (!Append(request, ref)) break;
    }
}

// Resolves a subject as a league definition, or returns null for another type, for index 0 and for
// an index at or past the slot count. Builders use the null result to try another reading of the
// subject, so a wrong type is an ordinary case and not an error.
const CompetitionDefinition* RequestProcessor::DefinitionSubject(ObjectRef subject) const {
    if (subject.type != ObjectType::kLeagueDefinition || subject.index == 0 ||
        subject.index >= world_.Definitions().SlotCount()) {
        return nullptr;
    }
    return world_.Definitions().Find(subject);
}

// The counterpart of DefinitionSubject for a single competition. Index 0 counts as no competition;
// other indices are left to GetCompetition, whose result may be null.
Competition* RequestProcessor::CompetitionSubject(ObjectRef subject) const {
    if (subject.type != ObjectType::kCompetitionNode || subject.index == 0) return nullptr;
    return world_.Competitions().GetCompetition(subject.index);
}

// Maps a request code to the function that fills its list, or to null. HasBuilder and Dispatch
// both go through here, so they agree on which codes are served.
RequestProcessor::Builder RequestProcessor::BuilderOf(std::int32_t code) {
    using Self = RequestProcessor;
    using Code = std::int32_t;
    // One row of the table. Each lambda captures nothing, and those whose builder serves several
    // codes pass the code on so that the builder can tell them apart.
    struct CodeBuilder {
        ListRequestCode code;
        Builder build;
    };
    // The array size is a constant of its own, so a new code needs an entry here and a higher
    // kListRequestCodesWithBuilder. Too many entries do not compile; with too few, the unfilled
    // tail has code 0 and the ascending check below fails.
    static constexpr std::array<CodeBuilder, kListRequestCodesWithBuilder> kBuilders{{
        {kListLeagueTable, [](Self& p, ListRequest& r, Code) { p.ListLeagueTable(r); }},
        {kListClubDiscipline, [](Self& p, ListRequest& r, Code c) { p.ListRanking(r, c); }},
        {kListClubTransferBalance, [](Self& p, ListRequest& r, Code) { p.ListClubTransferBalance(r); }},
        {kListAttendances, [](Self& p, ListRequest& r, Code c) { p.ListRanking(r, c); }},
        {kListTopScorers, [](Self& p, ListRequest& r, Code c) { p.ListRanking(r, c); }},
        {kListFormTable, [](Self& p, ListRequest& r, Code) { p.ListFormTable(r); }},
        {kListMonthlyPlayerAwards, [](Self& p, ListRequest& r, Code c) { p.ListAwards(r, c); }},
        {kListSeasonPlayerAwards, [](Self& p, ListRequest& r, Code c) { p.ListAwards(r, c); }},
        {kListMonthlyYoungPlayerAwards, [](Self& p, ListRequest& r, Code c) { p.ListAwards(r, c); }},
        {kListSeasonYoungPlayerAwards, [](Self& p, ListRequest& r, Code c) { p.ListAwards(r, c); }},
        {kListMonthlyManagerAwards, [](Self& p, ListRequest& r, Code c) { p.ListAwards(r, c); }},
        {kListSeasonManagerAwards, [](Self& p, ListRequest& r, Code c) { p.ListAwards(r, c); }},
        {kListSeasonTopScorerAwards, [](Self& p, ListRequest& r, Code c) { p.ListAwards(r, c); }},
        {kListCountryCompetitions, [](Self& p, ListRequest& r, Code) { p.ListCountryCompetitions(r, true); }},
        {kListCountryCups, [](Self& p, ListRequest& r, Code) { p.ListCountryCups(r); }},
        {kListEuropeanDefinitions, [](Self& p, ListRequest& r, Code) { p.ListFixed(r, kEuropeanDefinitions); }},
        {kListBestElevenOfWeek, [](Self& p, ListRequest& r, Code c) { p.ListRanking(r, c); }},
        {kListBestElevenOfSeason, [](Self& p, ListRequest& r, Code c) { p.ListRanking(r, c); }},
        {kListRegularPlayerRatings, [](Self& p, ListRequest& r, Code c) { p.ListRanking(r, c); }},
        {kListPlayerDiscipline, [](Self& p, ListRequest& r, Code c) { p.ListRanking(r, c); }},
        {kListSquad, [](Self& p, ListRequest& r, Code c) { p.ListClubPlayers(r, c); }},
        {kListForeignPlayers, [](Self& p, ListRequest& r, Code c) { p.ListClubPlayers(r, c); }},
        {kListShortlist, [](Self& p, ListRequest& r, Code c) { p.ListUserPlayers(r, c); }},
        {kListScoutedPlayers, [](Self& p, ListRequest& r, Code c) { p.ListUserPlayers(r, c); }},
        {kListNationalSquad, [](Self& p, ListRequest& r, Code) { p.ListNationalSquad(r); }},
        {kListManagerRanking, [](Self& p, ListRequest& r, Code c) { p.ListRanking(r, c); }},
        {kListAllManagers, [](Self& p, ListRequest& r, Code) { p.ListAllManagers(r); }},
        {kListTransfers, [](Self& p, ListRequest& r, Code) { p.ListTransfers(r); }},
        {kListClubStaff, [](Self& p, ListRequest& r, Code c) { p.ListClubPlayers(r, c); }},
        {kListClubStaffToo, [](Self& p, ListRequest& r, Code c) { p.ListClubPlayers(r, c); }},
        {kListClubOfficials, [](Self& p, ListRequest& r, Code) { p.ListClubOfficials(r); }},
        {kListFixtures, [](Self& p, ListRequest& r, Code) { p.ListFixtures(r); }},
        {kListCountriesForLanguage, [](Self& p, ListRequest& r, Code c) { p.ListCountries(r, c); }},
        {kListActiveCountries, [](Self& p, ListRequest& r, Code c) { p.ListCountries(r, c); }},
        {kListActiveCountriesAndEurope, [](Self& p, ListRequest& r, Code c) { p.ListCountries(r, c); }},
        {kListCompetitionClubs, [](Self& p, ListRequest& r, Code) { p.ListCompetitionClubs(r); }},
        {kListOtherClubs, [](Self& p, ListRequest& r, Code) { p.ListOtherClubs(r, false); }},
        {kListFriendlyOpponents, [](Self& p, ListRequest& r, Code) { p.ListOtherClubs(r, true); }},
        {kListValues0To3, [](Self& p, ListRequest& r, Code) { p.ListNumbers(r, 0, 3, kRowValue); }},
        {kListValues1To4, [](Self& p, ListRequest& r, Code) { p.ListNumbers(r, 1, 4, kRowValue); }},
        {kListTacticEleven, [](Self& p, ListRequest& r, Code c) { p.ListTactic(r, c); }},
        {kListTacticSubstitutes, [](Self& p, ListRequest& r, Code c) { p.ListTactic(r, c); }},
        {kListReserves, [](Self& p, ListRequest& r, Code c) { p.ListTactic(r, c); }},
        {kListLiveEleven, [](Self& p, ListRequest& r, Code) { p.ListLiveEleven(r); }},
        {kListFormationTactics, [](Self& p, ListRequest& r, Code c) { p.ListTactic(r, c); }},
        {kListTacticVariants, [](Self& p, ListRequest& r, Code) { p.ListTacticVariants(r); }},
        {kListCaptain, [](Self& p, ListRequest& r, Code c) { p.ListRoleHolder(r, c); }},
        {kListCornerTaker1, [](Self& p, ListRequest& r, Code c) { p.ListRoleHolder(r, c); }},
        {kListCornerTaker2, [](Self& p, ListRequest& r, Code c) { p.ListRoleHolder(r, c); }},
        {kListDirectFreeKickTaker, [](Self& p, ListRequest& r, Code c) { p.ListRoleHolder(r, c); }},
        {kListWideFreeKickTaker1, [](Self& p, ListRequest& r, Code c) { p.ListRoleHolder(r, c); }},
        {kListWideFreeKickTaker2, [](Self& p, ListRequest& r, Code c) { p.ListRoleHolder(r, c); }},
        {kListPenaltyTakers, [](Self& p, ListRequest& r, Code) { p.ListPenaltyTakers(r); }},
        {kListNumbers0To3, [](Self& p, ListRequest& r, Code) { p.ListNumbers(r, 0, 3, kRowNumber); }},
        {kListNumbers0To1, [](Self& p, ListRequest& r, Code) { p.ListNumbers(r, 0, 1, kRowNumber); }},
        {kListNumbers1To14, [](Self& p, ListRequest& r, Code) { p.ListNumbers(r, 1, 14, kRowNumber); }},
        {kListMenuCodes1To7, [](Self& p, ListRequest& r, Code) { p.ListFixed(r, kMenuCodes1To7); }},
        {kListMenuCodes39And42, [](Self& p, ListRequest& r, Code) { p.ListFixed(r, kMenuCodes39And42); }},
        {kListMainCountryMenuCodes, [](Self& p, ListRequest& r, Code) { p.ListMainCountryCodes(r); }},
        {kListMenuCodes8To12, [](Self& p, ListRequest& r, Code) { p.ListFixed(r, kMenuCodes8To12); }},
        {kListMenuCodes13To16, [](Self& p, ListRequest& r, Code) { p.ListFixed(r, kMenuCodes13To16); }},
        {kListMenuCodes32To38, [](Self& p, ListRequest& r, Code) { p.ListFixed(r, kMenuCodes32To38); }},
        {kListMenuCodes24To31, [](Self& p, ListRequest& r, Code) { p.ListFixed(r, kMenuCodes24To31); }},
        {kListMenuCodes43To47, [](Self& p, ListRequest& r, Code) { p.ListFixed(r, kMenuCodes43To47); }},
        {kListMenuCodes55To62, [](Self& p, ListRequest& r, Code) { p.ListFixed(r, kMenuCodes55To62); }},
        {kListMenuCodes48To54, [](Self& p, ListRequest& r, Code) { p.ListFixed(r, kMenuCodes48To54); }},
        {kListMenuCodes63To68, [](Self& p, ListRequest& r, Code) { p.ListFixed(r, kMenuCodes63To68); }},
        {kListClubsWithoutManager, [](Self& p, ListRequest& r, Code) { p.ListClubsWithoutManager(r); }},
        {kListClubShopLevels, [](Self& p, ListRequest& r, Code c) { p.ListFacilityLevels(r, c); }},
        {kListMedicalCentreLevels, [](Self& p, ListRequest& r, Code c) { p.ListFacilityLevels(r, c); }},
        {kListTrainingCentreLevels, [](Self& p, ListRequest& r, Code c) { p.ListFacilityLevels(r, c); }},
        {kListSeasonWeeks, [](Self& p, ListRequest& r, Code) { p.ListSeasonWeeks(r); }},
        {kListCupRounds, [](Self& p, ListRequest& r, Code) { p.ListCupRounds(r); }},
        {kListCompetitionWeeks, [](Self& p, ListRequest& r, Code) { p.ListCompetitionWeeks(r); }},
        {kListEuropeanStages, [](Self& p, ListRequest& r, Code) { p.ListEuropeanStages(r); }},
        {kListNumbers0To1Too, [](Self& p, ListRequest& r, Code) { p.ListNumbers(r, 0, 1, kRowNumber); }},
        {kListNumbers0To3Too, [](Self& p, ListRequest& r, Code) { p.ListNumbers(r, 0, 3, kRowNumber); }},
        {kListNumbers0To2, [](Self& p, ListRequest& r, Code) { p.ListNumbers(r, 0, 2, kRowNumber); }},
        {kListNumbers1To18, [](Self& p, ListRequest& r, Code) { p.ListNumbers(r, 1, 18, kRowNumber); }},
        {kListNumbers1To7, [](Self& p, ListRequest& r, Code) { p.ListNumbers(r, 1, 7, kRowNumber); }},
        {kListTrainingDay, [](Self& p, ListRequest& r, Code) { p.ListTrainingDay(r); }},
        {kListHomeCountry, [](Self& p, ListRequest& r, Code) { p.ListHomeCountry(r); }},
        {kListUserNumbers0To5, [](Self& p, ListRequest& r, Code) { if (CurrentUserOf(p.world_)) p.ListNumbers(r, 0, 5, kRowNumber); }},
        {kListFreeDays, [](Self& p, ListRequest& r, Code) { p.ListFreeDays(r); }},
        {kListTopScorer, [](Self& p, ListRequest& r, Code) { p.ListTopScorer(r); }},
        {kListKeyPlayer, [](Self& p, ListRequest& r, Code) { p.ListKeyPlayer(r); }},
        {kListHonours, [](Self& p, ListRequest& r, Code) { p.ListHonours(r); }},
        {kListLeagueCountryCups, [](Self& p, ListRequest& r, Code) { p.ListLeagueCountryCups(r); }},
        {kListNextFixture, [](Self& p, ListRequest& r, Code) { p.ListNextFixture(r); }},
        {kListRecordPurchase, [](Self& p, ListRequest& r, Code) { p.ListRecordTransferPlayer(r, true); }},
        {kListRecordSale, [](Self& p, ListRequest& r, Code) { p.ListRecordTransferPlayer(r, false); }},
        {kListEmpty, [](Self& p, ListRequest& r, Code) { p.Begin(r); }},
        {kListEmails, [](Self& p, ListRequest& r, Code) { p.ListEmails(r, false); }},
        {kListClassOneEmails, [](Self& p, ListRequest& r, Code) { p.ListEmails(r, true); }},
    }};
    // Each code has one builder: the table lists each code once, in order.
    static_assert([] {
        // Strictly ascending codes rule out duplicates, which would otherwise overwrite each other
        // silently in kByCode. The range test keeps each code inside that array.
        for (std::size_t i = 0; i < kBuilders.size(); ++i) {
            if (kBuilders[i].code < kFirstRequestCode || kBuilders[i].code > kLastRequestCode) return false;
            if (i > 0 && kBuilders[i - 1].code >= kBuilders[i].code) return false;
        }
        return true;
    }());
    // Spreads the sorted entries over an array indexed by code, so that a lookup is one access.
    // The array is value-initialised, so a code with no entry holds null; the extra element in its
    // size makes kLastRequestCode itself a valid index.
    static constexpr auto kByCode = [] {
        std::array<Builder, kLastRequestCode + 1> byCode{};
        for (const CodeBuilder& entry : kBuilders) byCode[static_cast<std::size_t>(entry.code)] = entry.build;
        return byCode;
    }();
    // The range test has to come before the cast: a negative code would turn into a huge unsigned
    // index.
    if (code < kFirstRequestCode || code > kLastRequestCode) return nullptr;
    return kByCode[static_cast<std::size_t>(code)];
}

// Code 1: the clubs of the subject competition's table in table order;
// before any points are won, in the order of their name string ids.
void RequestProcessor::ListLeagueTable(ListRequest& request) {
    if (!Begin(request)) return;
    Competition* competition = nullptr;
    // The subject may be a league definition, which leads to the competition it currently has, or
    // a competition node, which is used directly. If neither resolves, the list stays empty.
    if (const CompetitionDefinition* definition = DefinitionSubject(request.subject)) {
        competition = definition->GetCompetition();
    } else {
        competition = CompetitionSubject(request.subject);
    }
    if (!competition) return;
    CompetitionTable table;
    // Works on a copy, because the name sort below would otherwise reorder the competition's own
    // table.
    competition->GetCurrentTable().CopyTo(table, 1);
    if (table.RowCount() > 0) {
        // Only the first row is examined: rows count from 1, and in a table ordered by points a
        // leader with 0 points means that nobody has any.
        const CompetitionTableRow* first = table.RowAt(1);
        if (first && first->Points() == 0) table.SortRows(&CompareTableRowsByClubName);
    }
    // Table rows count from 1 and stay below the capacity.
    for (std::int32_t row = 1; row <= table.RowCount() && row < request.capacity; ++row) {
        const CompetitionTableRow* entry = table.RowAt(row);
        if (!entry) continue;
        // The row stores its club as a packed id, which has to be turned into a reference. A row
        // without a club gives a null reference and is left out.
        const ObjectRef club = ClubRefFromPackedId(entry->ClubId());
        if (!club.IsNull()) Append(request, club);
    }
}

// Lists the clubs in the order of a form table built on demand. Unlike the league table it accepts
// only a definition as subject, and it needs that definition to have a current competition, whose
// rules supply one of the build parameters.
void RequestProcessor::ListFormTable(ListRequest& request) {
    if (!Begin(request)) return;
    const CompetitionDefinition* definition = DefinitionSubject(request.subject);
    const Competition* competition = definition ? definition->GetCompetition() : nullptr;
    if (!competition) return;
    const std::int32_t id = definition->Id();
    // Takes the 8-bit field at bits 10 to 17 of the rules word. A word of 0x1400, for example,
    // gives 0x1400 >> 10 = 5.
    const std::int32_t figure = static_cast<std::int32_t>((competition->Rules1() >> 10) & 0xFFu);
    // The call takes an array of definition ids and its length, so a single id goes in by address
    // with a count of 1. The result may be null.
    const CompetitionTable* form = world_.Definitions().BuildFormTable(&id, 1, figure);
    if (!form) return;
    for (std::int32_t row = 1; row <= form->RowCount() && row < request.capacity; ++row) {
        const ObjectRef club = form->GetClubAt(row);
        if (!club.IsNull()) Append(request, club);
    }
}

// Lists which award slots of a definition are filled. The rows hold slot numbers and not persons,
// so whoever reads them has to go back to the definition with kind, period and slot.
void RequestProcessor::ListAwards(ListRequest& request, std::int32_t code) {
    if (!Begin(request)) return;
    const CompetitionDefinition* definition = DefinitionSubject(request.subject);
    if (!definition) return;
    // The seven award codes follow each other, so the distance from the first one is the index.
    // Code 9 gives index 2, that is kind 5, period 1, 12 slots and row type 47.
    const AwardList& list = kAwardLists[static_cast<std::size_t>(code - kListMonthlyPlayerAwards)];
    for (std::int32_t i = 0; i < list.slots && i < request.capacity; ++i) {
        const AwardEntry* entry = definition->GetAwardEntry(list.kind, list.period, i);
        // Empty slots are skipped but the numbers are kept: with only slots 0 and 2 filled, the
        // list has two rows with the indices 0 and 2. Renumbering them would point the second row
        // at the wrong entry.
        if (entry && !entry->person.IsNull())
            Append(request, ObjectRef(static_cast<std::uint16_t>(i), list.rowKind));
    }
}

// Codes 2, 4, 5, 17, 18, 19, 21, 27: the statistics rankings.
void RequestProcessor::ListRanking(ListRequest& request, std::int32_t code) {
    if (!Begin(request)) return;
    const CompetitionDefinition* definition = DefinitionSubject(request.subject);
    Competition* competition = nullptr;
    // The best elevens accept only a definition as subject. The other rankings may also start from
    // a competition; its definition is then used, and the competition itself is remembered for the
    // narrower rankings below.
    if (!definition && code != kListBestElevenOfWeek && code != kListBestElevenOfSeason) {
        competition = CompetitionSubject(request.subject);
        if (competition) definition = competition->GetDefinition();
    }
    if (!definition) return;
    // The most entries asked of the ranking: 50 for scorers and player ratings, 10 for player
    // discipline, 11 for a best eleven and 30 for the rest. The request's capacity can cut the
    // list further.
    std::int32_t room = 30;
    switch (code) {
        case kListTopScorers:
        case kListRegularPlayerRatings:
            room = 50;
            break;
        case kListPlayerDiscipline:
            room = 10;
            break;
        case kListBestElevenOfWeek:
        case kListBestElevenOfSeason:
            room = 11;
            break;
        default:
            break;
    }
    // The buffer is a member shared by all rankings, so the previous result is dropped before it
    // is sized anew. If sizing fails, the list stays empty.
    rankingRows_.Release();
    if (!rankingRows_.ResizeRows(room)) return;
    const std::int32_t id = definition->Id();
    // A league-round competition is ranked over that instance alone.
    const bool overCompetition =
        competition && competition->RoundType() == 1 &&
        (code == kListTopScorers || code == kListRegularPlayerRatings || code == kListManagerRanking);
    // Null when the subject was a definition. It is used only where overCompetition holds, which
    // implies a competition.
    const ObjectRef competitionRef = competition ? competition->GetRef() : ObjectRef();
    CompetitionDefinitionTable& table = world_.Definitions();
    // Each code has its own ranking call, and all of them write to rankingRows_. The ones that
    // depend on overCompetition take the competition's reference in place of the definition id;
    // the remaining codes rank by definition even when the subject was a competition.
    switch (code) {
        case kListClubDiscipline:
            table.ListClubDiscipline(&id, 1, &rankingRows_);
            break;
        case kListAttendances:
            table.ListAttendances(&id, 1, &rankingRows_);
            break;
        case kListPlayerDiscipline:
            table.ListPlayerDiscipline(&id, 1, &rankingRows_);
            break;
        case kListTopScorers:
            if (overCompetition)
                table.ListCompetitionTopScorers(competitionRef, &rankingRows_, kPeriodSeason);
            else
                table.ListTopScorers(&id, 1, &rankingRows_, kPeriodSeason);
            break;
        case kListRegularPlayerRatings:
            if (overCompetition)
                table.ListCompetitionRegularPlayerRatings(competitionRef, &rankingRows_, kPeriodSeason);
            else
                table.ListRegularPlayerRatings(&id, 1, &rankingRows_, kPeriodSeason);
            break;
        case kListManagerRanking:
            if (overCompetition)
                table.ListCompetitionManagerScores(competitionRef, &rankingRows_, kPeriodSeason);
            else
                table.ListManagerScores(&id, 1, &rankingRows_, kPeriodSeason);
            break;
        case kListBestElevenOfWeek:
            table.ListBestEleven(&id, 1, &rankingRows_, kPeriodWeek);
            break;
        case kListBestElevenOfSeason:
            // Before that minute the ranking call is skipped for the season eleven, while the
            // weekly eleven is not tied to any date.
            if (world_.Clock().GetMinutes() >= kSeasonRankingFrom) {
                table.ListBestEleven(&id, 1, &rankingRows_, kPeriodSeason);
            }
            break;
        default:
            break;
    }
    const std::int32_t entries = rankingRows_.Count();
    // Turns buffer entries into rows, in ranking order. Skipped references leave no gap, so for
    // the filtered codes a row number can be lower than the rank position.
    for (std::int32_t i = 0; i < entries && i < request.capacity; ++i) {
        const ObjectRef ref = rankingRows_.Data()[i].ref;
        // The discipline, attendance and rating rows carry the position i in rankingRows_, as
        // their figures are more than a reference can hold. Such rows match the buffer only until
        // the next ListRanking call refills it. The other codes store the ranked object itself and
        // do not depend on the buffer.
        switch (code) {
            case kListClubDiscipline:
                Append(request, ObjectRef(static_cast<std::uint16_t>(i), kRowClubDiscipline));
                break;
            case kListAttendances:
                Append(request, ObjectRef(static_cast<std::uint16_t>(i), kRowAttendance));
                break;
            case kListRegularPlayerRatings:
                Append(request, ObjectRef(static_cast<std::uint16_t>(i), kRowRegularPlayerRating));
                break;
            case kListTopScorers:
            case kListPlayerDiscipline:
                Append(request, ref);
                break;
            // Managers and users both have a place in this ranking; entries of another type, null
            // ones included, are dropped.
            case kListManagerRanking:
                if (ref.IsManagerOrUser()) Append(request, ref);
                break;
            default:  // the best elevens
                if (ref.IsPlayer()) Append(request, ref);
                break;
        }
    }
}

// Code 14: the running competitions of a country (or of a menu code for a
// main country), or the league-round competitions of a cup definition.
void RequestProcessor::ListCountryCompetitions(ListRequest& request, bool clear) {
    if (clear && !Begin(request)) return;
    if (!clear && (request.capacity < 1 || !request.rows)) return;
    ObjectRef subject = request.subject;
    if (subject.type == kRowMenuCode) {
        // Only the codes 18 to 23 stand for a country. Subtracting 18 gives the position in
        // kMenuCountries, so code 20 leads to entry 2, kVallonde. The test also keeps the index
        // inside that array of six.
        if (subject.index < 18 || subject.index > 23) return;
        subject =
            ObjectRef(static_cast<std::uint16_t>(kMenuCountries[subject.index - 18u]), ObjectType::kCountry);
    }
    RefList found;
    if (!found.Allocate(150)) return;
    // A cup definition shares its index with a league definition, and the competition system
    // expects the latter type, so the reference is rebuilt with the same index and the other type.
    if (subject.type == ObjectType::kCupDefinition) {
        world_.Competitions().ListByDefinitionAndRoundType(
            1, ObjectRef(subject.index, ObjectType::kLeagueDefinition), &found);
    } else if (subject.type == ObjectType::kCountry && subject.index != 0) {
        const CompetitionSystem& system = world_.Competitions();
        // Slot 0 is not a competition. Free slots, competitions without a definition, other
        // countries and inactive competitions are passed over, and the scan ends early once the
        // collecting list takes no more.
        for (std::int32_t i = 1; i < system.SlotCount(); ++i) {
            const Competition* competition = system.GetCompetition(i);
            const CompetitionDefinition* definition = competition ? competition->GetDefinition() : nullptr;
            if (!definition || !(definition->Country() == subject) || !competition->IsActive()) continue;
            if (!found.Add(competition->GetRef())) break;
        }
    } else {
        return;
    }
    for (const ObjectRef& ref : found) {
        if (!Append(request, ref)) break;
    }
}

// Lists the cups of the subject country. The collected references are given the cup definition
// type with their index unchanged, so that a row can serve as subject of a request that expects a
// cup, such as ListCupRounds.
void RequestProcessor::ListCountryCups(ListRequest& request) {
    if (!Begin(request)) return;
    if (request.subject.type != ObjectType::kCountry || request.subject.index == 0) return;
    RefList cups;
    if (!cups.Allocate(64)) return;
    world_.Definitions().ListCountryCups(cups, request.subject);
    for (const ObjectRef& ref : cups) {
        if (!Append(request, ObjectRef(ref.index, ObjectType::kCupDefinition))) break;
    }
}

void RequestProcessor::ListClubTransferBalance(ListRequest& request) {
    if (!Begin(request)) return;
    ClubTable& clubs = world_.Clubs();
    // The transfer figures are recounted before the rows are built, because Dispatch afterwards
    // sorts this list by transfer balance and should compare current values.
    clubs.RecountTransfers();
    // A null subject means every club. Any other subject is compared with the club's league, so a
    // reference that is not a league matches no club there.
    const bool all = request.subject.index == 0 && request.subject.type == 0;
    for (std::int32_t i = 1; i < clubs.SlotCount(); ++i) {
        const Club* club = clubs.GetItem(i);
        if (!club || !(all || club->m_league == request.subject)) continue;
        if (!Append(request, ObjectRef(static_cast<std::uint16_t>(i), ObjectType::kClub))) break;
    }
}

// Accepts a definition or a single competition. For a definition the clubs come from the
// competition system, for a competition from its current table. With neither, the collecting list
// stays empty and so does the result.
void RequestProcessor::ListCompetitionClubs(ListRequest& request) {
    if (!Begin(request)) return;
    RefList clubs;
    if (!clubs.Allocate(500)) return;
    if (DefinitionSubject(request.subject)) {
        world_.Competitions().ListClubsOfDefinition(request.subject, &clubs);
    } else if (Competition* competition = CompetitionSubject(request.subject)) {
        competition->GetCurrentTable().ListClubs(clubs);
    }
    for (std::int32_t i = 0; i < clubs.Count() && i < request.capacity; ++i) Append(request, clubs.Data()[i]);
}

// Codes 38 and 39: the clubs of a definition but the user's; 39 also leaves
// out the clubs his club already has a friendly against.
void RequestProcessor::ListOtherClubs(ListRequest& request, bool friendlies) {
    if (!Begin(request)) return;
    if (!DefinitionSubject(request.subject)) return;
    const ObjectRef userClub = world_.Users().GetCurrentClubRef();
    // Without a club of his own the user has no friendlies to compare, so the friendly list is
    // empty. The plain list does not need the club and goes on.
    if (friendlies && !userClub.IsClub()) return;
    RefList clubs;
    if (!clubs.Allocate(500)) return;
    world_.Competitions().ListClubsOfDefinition(request.subject, &clubs);
    const FixtureSystem* fixtures = world_.Competitions().GetFixtureSystem();
    for (std::int32_t i = 0; i < clubs.Count() && i < request.capacity; ++i) {
        const ObjectRef club = clubs.Data()[i];
        if (club == userClub) continue;
        // The friendly test needs the fixture system. If there is none, the test is dropped and
        // the list has the same clubs as the one for code 38.
        if (friendlies && fixtures) {
            RefList played;
            // The friendlies of the user's club are gathered anew for each candidate, and one
            // shared fixture is enough to leave the candidate out. If the small list cannot be
            // allocated, the candidate is skipped.
            if (!played.Allocate(8)) continue;
            FixtureFilter filter;
            filter.out = &played;
            filter.club = userClub;
            filter.friendly = 2;
            bool against = false;
            if (fixtures->ListFixtures(filter) > 0) {
                for (const ObjectRef& f : played) {
                    const Fixture* fixture = fixtures->GetFixture(f);
                    if (fixture && fixture->HasClub(club)) against = true;
                }
            }
            if (against) continue;
        }
        Append(request, club);
    }
}

// Goes through the active countries, their active competitions and the clubs in each current
// table, and keeps the clubs with nobody in charge. The rows are therefore grouped by country and,
// within it, by competition slot. It needs a current user, though it reads nothing from him.
void RequestProcessor::ListClubsWithoutManager(ListRequest& request) {
    if (!Begin(request)) return;
    if (!CurrentUserOf(world_)) return;
    RefList countries;
    if (!countries.Allocate(20)) return;
    world_.Countries().ListActiveCountries(countries);
    const CompetitionSystem& system = world_.Competitions();
    for (const ObjectRef& country : countries) {
        for (std::int32_t i = 1; i < system.SlotCount(); ++i) {
            const Competition* competition = system.GetCompetition(i);
            const CompetitionDefinition* definition = competition ? competition->GetDefinition() : nullptr;
            if (!definition || !(definition->Country() == country) || !competition->IsActive()) continue;
            RefList clubs;
            // Sized from the table itself, so that its clubs fit whatever the size of the league.
            // If the allocation fails, only this competition is left out.
            if (!clubs.Allocate(competition->GetCurrentTable().SlotCount() + 1)) continue;
            competition->GetCurrentTable().ListClubs(clubs);
            for (const ObjectRef& ref : clubs) {
                const Club* club = refs::ToClub(ref);
                const ClubRoster* roster = club ? club->GetRoster() : nullptr;
                // A club without a roster yields a null manager and so counts as having none. A
                // club managed by a user is treated as taken, just like one with a computer
                // manager.
                const ObjectRef manager = roster ? roster->GetManager() : ObjectRef();
                if (manager.IsManagerOrUser()) continue;
                // A full request ends all three loops at once, as nothing found later could be
                // stored.
                if (!Append(request, ref)) return;
            }
        }
    }
}

// Codes 22, 23, 30, 31: the subject club's squad, foreign players or staff.
void RequestProcessor::ListClubPlayers(ListRequest& request, std::int32_t code) {
    if (!Begin(request)) return;
    // The type is tested before the reference is resolved, so a subject that is no club gives an
    // empty list. The roster can be missing too, and all four lists need it, even the foreign
    // players, which are asked of the club.
    const Club* club = request.subject.IsClub() ? refs::ToClub(request.subject) : nullptr;
    const ClubRoster* roster = club ? club->GetRoster() : nullptr;
    if (!roster) return;
    RefList list;
    // Foreign players arrive as plain player indices and not as references, so they take their own
    // path and get the player type here.
    if (code == kListForeignPlayers) {
        IndexList indices;
        if (!indices.ResizeInts(50)) return;
        club->ListForeignPlayers(indices);
        for (std::int32_t i = 0; i < indices.Count() && i < request.capacity; ++i) {
            Append(request, ObjectRef(static_cast<std::uint16_t>(indices.Data()[i]), ObjectType::kPlayer));
        }
        return;
    }
    // Room for 50 squad players or 100 staff. Both staff codes end in the same ListStaff call and
    // so give the same rows.
    if (!list.Allocate(code == kListSquad ? 50 : 100)) return;
    if (code == kListSquad)
        roster->ListSquadPlayers(&list);
    else
        roster->ListStaff(list);
    for (std::int32_t i = 0; i < list.Count() && i < request.capacity; ++i) Append(request, list.Data()[i]);
}

// Codes 24 and 25: the user's shortlist and scouted players.
void RequestProcessor::ListUserPlayers(ListRequest& request, std::int32_t code) {
    if (!Begin(request)) return;
    UserManager* user = CurrentUserOf(world_);
    // Besides the user object, the current user reference has to be of the user type; otherwise
    // the list stays empty.
    if (!user || !world_.Users().GetCurrentUserRef().IsUser()) return;
    const std::int32_t n = code == kListShortlist ? UserManager::kShortlistSize : UserManager::kScoutReports;
    // Walks a fixed array with free places in it. Free places are skipped, so the row number is
    // not the slot number once there is a gap. The shortlist holds the players themselves, while a
    // scout entry holds its player inside the report.
    for (std::int32_t i = 0; i < n && i < request.capacity; ++i) {
        const ObjectRef ref = code == kListShortlist
                                  ? user->shortlist[static_cast<std::size_t>(i)]
                                  : user->scoutReports[static_cast<std::size_t>(i)].report.player;
        if (!ref.IsNull()) Append(request, ref);
    }
}

void RequestProcessor::ListNationalSquad(ListRequest& request) {
    if (!Begin(request)) return;
    if (request.subject.type != ObjectType::kCountry) return;
    Country* country = refs::ToCountry(request.subject);
    if (!country || !country->squad) return;
    // The eleven is picked before the entries are read, so that the rows show the squad as this
    // call leaves it. A list request can thus change the country's squad object.
    country->squad->PickEleven();
    for (std::int32_t i = 0; i < 22; ++i) {
        // The 22 entries are copied without a null test, so row i is entry i, also where an entry
        // holds no player.
        if (!Append(request, country->squad->entries[static_cast<std::size_t>(i)].player)) break;
    }
}

void RequestProcessor::ListAllManagers(ListRequest& request) {
    if (!Begin(request)) return;
    // The user goes in first, which secures him a row even if the managers fill the rest of the
    // array. This is not his final place: Dispatch sorts the finished list by ability.
    if (!Append(request, world_.Users().GetCurrentUserRef())) return;
    const ManagerTable& managers = world_.Managers();
    for (std::int32_t i = 1; i < managers.SlotCount(); ++i) {
        const Manager* manager = managers.GetItem(i);
        if (manager && !Append(request, manager->GetRef())) break;
    }
}

// Code 29: completed transfers of the last 365 days through the filters;
// history slots stay below the capacity.
void RequestProcessor::ListTransfers(ListRequest& request) {
    if (!Begin(request)) return;
    const TransferList& transfers = world_.Transfers();
    const std::uint32_t now = world_.Clock().GetMinutes();
    // Times are unsigned, so in the first game year a plain subtraction would wrap to a huge value
    // and every transfer would look too old; the limit is 0 instead. With a year of 525600
    // minutes, a clock at 600000 gives 74400.
    const std::uint32_t since = now > kMinutesPerYear ? now - kMinutesPerYear : 0;
    for (std::int32_t i = 0; i < TransferList::kHistoryEntries && i < request.capacity; ++i) {
        const TransferHistoryEntry& entry = transfers.HistoryEntry(i);
        // A time of 0 marks an unused history entry. An entry also needs a club as buyer, while
        // the seller may be something else, which is why the seller's type is tested separately
        // below.
        if (entry.time == 0 || !entry.buyer.IsClub() || entry.time < since) continue;
        // Each flag switches on one filter, and a transfer has to pass all that are on. For the
        // country filter it is enough that either the buyer or the seller belongs to the country.
        if (request.filterFlags & ListRequest::kTransferCountry) {
            const Club* buyer = refs::ToClub(entry.buyer);
            const Club* seller = entry.seller.IsClub() ? refs::ToClub(entry.seller) : nullptr;
            const bool match = (buyer && buyer->m_country == request.country) ||
                               (seller && seller->m_country == request.country);
            if (!match) continue;
        }
        if ((request.filterFlags & ListRequest::kTransferStatus) &&
            !StatusMatches(request.status, entry.status))
            continue;
        if (request.filterFlags & ListRequest::kTransferPosition) {
            // The position is read from the player as he is now. If the reference no longer
            // resolves, the transfer drops out, but only while this filter is on.
            const Player* player = refs::ToPlayer(entry.player);
            if (!player || !PositionMatches(request.positionGroup, player->GetPosition().Code())) continue;
        }
        // The row holds the history slot, so price, clubs and player have to be read from the
        // transfer list through that number.
        Append(request, ObjectRef(static_cast<std::uint16_t>(i), kRowTransfer));
    }
}

// Lists chairman, six posts and then the scouts. Vacant posts keep a row, so the first seven rows
// have fixed meanings and scouts start at row 7, counted from 0.
void RequestProcessor::ListClubOfficials(ListRequest& request) {
    if (!Begin(request)) return;
    const Club* club = request.subject.IsClub() ? refs::ToClub(request.subject) : nullptr;
    const ClubRoster* roster = club ? club->GetRoster() : nullptr;
    if (!roster) return;
    // The chairman has no object looked up here; his reference takes the club's own index with the
    // chairman type.
    Append(request, ObjectRef(request.subject.index, ObjectType::kChairman));
    // A vacant post becomes a reference with index 0 and the given type, so a reader can still
    // tell what kind of post the empty row stands for.
    auto staff = [&](const Person* person, std::uint8_t vacant) {
        return Append(request, person ? person->GetRef() : ObjectRef(0, vacant));
    };
    // The order of these calls is the order of the rows. The chain stops at the first Append that
    // fails, and the scouts are then not gathered either.
    if (!staff(roster->GetFirstTeamCoach(), 7) || !staff(roster->GetFitnessCoach(), 7) ||
        !staff(roster->GetGoalkeepingCoach(), 7) || !staff(roster->GetYouthCoach(), 7) ||
        !staff(roster->GetPhysio(), 8) || !staff(roster->GetCommercialManager(), 26)) {
        return;
    }
    RefList scouts;
    if (!scouts.Allocate(20)) return;
    roster->ListMembers(ObjectType::kScout, scouts);
    for (const ObjectRef& scout : scouts) {
        if (!Append(request, scout)) break;
    }
}

// Code 33: fixtures by definition, cup round, competition or club, sorted by
// kick-off.
void RequestProcessor::ListFixtures(ListRequest& request) {
    if (!Begin(request)) return;
    const FixtureSystem* fixtures = world_.Competitions().GetFixtureSystem();
    if (!fixtures) return;
    RefList found;
    if (!found.Allocate(1000)) return;
    const ObjectRef subject = request.subject;
    const bool clubFilter = request.club.IsClub();
    // Kept as a variable, and captured by reference in keep below, because the competition branch
    // switches it off after the lambda has been made.
    bool dayFilter = request.day != 0;
    ObjectRef secondary = subject;
    std::vector<ObjectRef> kept;
    auto keep = [&](const Fixture& fixture) {
        // Both times are reduced to whole days, so any minute of a day selects it. With 1440
        // minutes to a day, a filter of 1500 and a kick-off at 2000 both give day 1 and match.
        if (dayFilter && fixture.KickOffMinutes() / kMinutesPerDay != request.day / kMinutesPerDay) return;
        kept.push_back(fixture.GetRef());
    };
    if (const CompetitionDefinition* definition = DefinitionSubject(subject)) {
        fixtures->ListDefinitionFixtures(subject, found, 0);
        for (const ObjectRef& ref : found) {
            const Fixture* fixture = fixtures->GetFixture(ref);
            if (!fixture || fixture->IsFriendly()) continue;
            // The club filter takes precedence: when a club is given, the round is not looked at,
            // and the club's fixtures from the whole definition are kept.
            if (clubFilter) {
                if (!fixture->HasClub(request.club)) continue;
            } else if (request.round != 0) {
                const std::uint32_t kick = fixture->KickOffMinutes();
                const std::uint32_t start = static_cast<std::uint32_t>(definition->SeasonStart());
                // Weeks count from 1 at the season start. A kick-off 6 days in gives week 1,
                // exactly 7 days in gives week 2. A kick-off before the start gets 0, which
                // matches no round, as this branch runs only for a round other than 0; it also
                // avoids an unsigned wrap.
                const std::uint32_t week = kick >= start ? (kick - start) / kMinutesPerWeek + 1 : 0;
                if (week != static_cast<std::uint32_t>(request.round)) continue;
            }
            keep(*fixture);
        }
    } else if (subject.type == ObjectType::kCupDefinition && subject.index != 0) {
        const ObjectRef definitionRef(subject.index, ObjectType::kLeagueDefinition);
        const CompetitionDefinition* definition = world_.Definitions().Find(definitionRef);
        if (!definition) return;
        // The round field has two readings. Below 18 it is a round number, translated into the
        // definition's round type; from 18 on it is the index of a competition node whose fixtures
        // are wanted. ListCupRounds can produce both kinds of row.
        if (request.round < 18) {
            const std::int32_t roundType = definition->RoundTypeForRound(request.round);
            fixtures->ListDefinitionFixtures(definitionRef, found, static_cast<std::uint32_t>(roundType));
        } else {
            FixtureFilter filter;
            filter.out = &found;
            filter.competition =
                ObjectRef(static_cast<std::uint16_t>(request.round), ObjectType::kCompetitionNode);
            fixtures->ListFixtures(filter);
        }
        for (const ObjectRef& ref : found) {
            const Fixture* fixture = fixtures->GetFixture(ref);
            if (!fixture || (clubFilter && !fixture->HasClub(request.club))) continue;
            keep(*fixture);
        }
    } else if (Competition* competition = CompetitionSubject(subject)) {
        // The day in the request is ignored for a competition subject, so its whole fixture list
        // is returned.
        dayFilter = false;
        FixtureFilter filter;
        filter.out = &found;
        // For round type 1 the competition node itself is the filter. For other types the filter
        // is the definition, and the round type narrows it to the right stage.
        filter.competition = competition->RoundType() == 1 ? subject : competition->Definition();
        filter.roundType = competition->RoundType();
        fixtures->ListFixtures(filter);
        for (const ObjectRef& ref : found) {
            if (const Fixture* fixture = fixtures->GetFixture(ref)) keep(*fixture);
        }
    } else {
        // Without a definition, cup or competition the club is the only thing left to search by,
        // so its absence ends the request.
        if (!clubFilter) return;
        FixtureFilter filter;
        filter.out = &found;
        filter.club = request.club;
        fixtures->ListFixtures(filter);
        // Here filterFlags is a single mode number and not a set of bits as in ListTransfers. Mode
        // 0 keeps every fixture of the club, and a value above 4 keeps none.
        const std::uint32_t mode = request.filterFlags;
        for (const ObjectRef& ref : found) {
            const Fixture* fixture = fixtures->GetFixture(ref);
            if (!fixture) continue;
            const bool league = fixture->IsLeagueMatch();
            const bool european = fixture->IsEuropeanMatch();
            const bool friendly = fixture->IsFriendly();
            bool pass = false;
            switch (mode) {
                case 0:
                    pass = true;
                    break;
                case 1:
                    pass = league && !european && !friendly;
                    break;
                case 2:
                    pass = !league && !european;
                    break;
                case 3:
                    pass = european;
                    break;
                case 4:
                    pass = league && friendly;
                    break;
                default:
                    break;
            }
            if (!pass) continue;
            keep(*fixture);
        }
        secondary = ObjectRef();
    }
    // The sort is stable, so fixtures with the same kick-off stay in the order in which they were
    // found. A reference that does not resolve compares as not earlier.
    StableSort(kept, [fixtures](ObjectRef x, ObjectRef y) {
        const Fixture* fx = fixtures->GetFixture(x);
        const Fixture* fy = fixtures->GetFixture(y);
        return fx && fy && fx->KickOffMinutes() < fy->KickOffMinutes();
    });
    for (const ObjectRef& ref : kept) {
        // Tested here as well as in Append, because the secondary reference is written into the
        // row first; without this test that write would land past the array.
        if (request.count >= request.capacity) break;
        ObjectRef second = secondary;
        // In a list by definition, cup or competition the rows share the subject as secondary
        // reference. In a club's list the fixtures can belong to different competitions, so each
        // row gets the definition of its own fixture.
        if (subject.type != ObjectType::kLeagueDefinition && subject.type != ObjectType::kCupDefinition &&
            subject.type != ObjectType::kCompetitionNode) {
            const Fixture* fixture = fixtures->GetFixture(ref);
            second = fixture ? fixture->GetDefinitionRef() : ObjectRef();
        }
        request.rows[request.count].secondary = second;
        Append(request, ObjectRef(ref.index, ObjectType::kFixture));
    }
}

void RequestProcessor::ListCountries(ListRequest& request, std::int32_t code) {
    if (!Begin(request)) return;
    RefList countries;
    // The language list can hold as many countries as the table has slots; the active countries
    // get room for 21.
    if (!countries.Allocate(code == kListCountriesForLanguage ? world_.Countries().SlotCount() + 1 : 21))
        return;
    if (code == kListCountriesForLanguage)
        world_.Countries().ListForLanguage(countries, world_.Language());
    else
        world_.Countries().ListActiveCountries(countries);
    for (const ObjectRef& ref : countries) {
        if (!Append(request, ref)) return;
    }
    // The same two cup definitions as in kEuropeanDefinitions follow the countries. They come last
    // and are lost first when the capacity is short.
    if (code == kListActiveCountriesAndEurope) {
        Append(request, ObjectRef(31, ObjectType::kCupDefinition));
        Append(request, ObjectRef(32, ObjectType::kCupDefinition));
    }
}

// Codes 42-44 and 46: the preferred tactic's eleven, its substitutes, the
// squad players in neither, and the tactic of each formation.
void RequestProcessor::ListTactic(ListRequest& request, std::int32_t code) {
    if (!Begin(request)) return;
    if (code == kListFormationTactics) {
        for (std::int32_t formation = 1; formation <= 7; ++formation) {
            // A formation without a tactic has a negative number and is stored as index 0. Keeping
            // the row means row i always stands for formation i + 1.
            const std::int32_t number = GetTacticIndex(formation, 0);
            if (!Append(request,
                        ObjectRef(static_cast<std::uint16_t>(number < 0 ? 0 : number), ObjectType::kTactic)))
                break;
        }
        return;
    }
    UserManager* user = CurrentUserOf(world_);
    Club* club = UserClubOf(world_);
    // The three remaining lists need a user, a club and a preferred tactic; if one is missing, the
    // list is empty.
    const Tactic* tactic = user && club ? user->PreferredTactic() : nullptr;
    if (!tactic) return;
    if (code == kListTacticEleven) {
        for (const TacticSlot& slot : tactic->slots) {
            // Slots are copied without a null test, so the row number stays equal to the slot
            // number when a place in the line-up is empty. The same holds for the substitutes
            // below.
            if (!Append(request, slot.player)) break;
        }
    } else if (code == kListTacticSubstitutes) {
        for (const ObjectRef& sub : tactic->substitutes) {
            if (!Append(request, sub)) break;
        }
    } else {
        RefList squad;
        if (!squad.Allocate(50) || !club->GetRoster()) return;
        club->GetRoster()->ListSquadPlayers(&squad);
        for (const ObjectRef& player : squad) {
            // -1 means that the player was not found. Only a squad player who is neither starter
            // nor substitute is a reserve, so the three lists do not share a player.
            if (tactic->FindStarter(player) != -1 || tactic->FindSubstitute(player) != -1) continue;
            if (!Append(request, player)) break;
        }
    }
}

void RequestProcessor::ListTacticVariants(ListRequest& request) {
    if (!Begin(request)) return;
    UserManager* user = CurrentUserOf(world_);
    const Tactic* tactic = user ? user->PreferredTactic() : nullptr;
    if (!tactic) return;
    std::int32_t variants[8] = {};
    // The namespace is spelled out because this member function has the same name as the free
    // function and would hide it.
    const std::int32_t n = varnok::ListTacticVariants(tactic->FormationType(), variants);
    for (std::int32_t i = 0; i < n; ++i) {
        if (!Append(request, ObjectRef(static_cast<std::uint16_t>(variants[i]), kRowNumber))) break;
    }
}

void RequestProcessor::ListRoleHolder(ListRequest& request, std::int32_t code) {
    if (!Begin(request)) return;
    // The roles of codes kListCaptain .. kListWideFreeKickTaker2 in order.
    static constexpr std::int32_t kRoles[] = {Club::kRoleCaptain,       Club::kRoleCornerTaker1,
                                              Club::kRoleCornerTaker2,  Club::kRoleDirectFreeKick,
                                              Club::kRoleWideFreeKick1, Club::kRoleWideFreeKick2};
    // The builder table holds the six role codes in ascending order, so a span of six from first
    // to last also means that they have no gap. That is what makes the subtraction below a valid
    // index.
    static_assert(std::size(kRoles) == kListWideFreeKickTaker2 - kListCaptain + 1);
    const Club* club = UserClubOf(world_);
    if (!club) return;
    // The third of the codes, kListCornerTaker2, reaches kRoles[2]. Reordering the codes or this
    // array alone would silently show the holder of another role.
    Append(request, club->GetRoleHolder(kRoles[code - kListCaptain]));
}

void RequestProcessor::ListPenaltyTakers(ListRequest& request) {
    if (!Begin(request)) return;
    const UserManager* user = CurrentUserOf(world_);
    if (!user) return;
    // Rows follow the user's penalty order, with unset places kept, so the row number is the place
    // in the order.
    for (const ObjectRef& taker : user->penaltyOrder) {
        if (!Append(request, taker)) break;
    }
}

// Code 45: the user's side in the watched match, its eleven players on the
// pitch in line-up slot order (row i is slot i). Nothing when there is no
// user club or his club does not play in the live fixture.
void RequestProcessor::ListLiveEleven(ListRequest& request) {
    if (!Begin(request)) return;
    const ObjectRef club = world_.Users().GetCurrentClubRef();
    if (!club.IsClub()) return;
    const MatchSide* side = world_.GetLiveMatch().SideOfClub(club);
    if (!side) return;
    for (std::int32_t slot = 0; slot < MatchSide::kStarters; ++slot) {
        // The player goes in without a null test, as leaving out a slot would shift the rows
        // behind it.
        if (!Append(request, side->Player(slot).player)) break;
    }
}

// Offers menu code 17 first and then a code for each active country that is among the six main
// ones. Active countries outside the six get no row.
void RequestProcessor::ListMainCountryCodes(ListRequest& request) {
    if (!Begin(request)) return;
    if (!Append(request, ObjectRef(17, kRowMenuCode))) return;
    RefList countries;
    if (!countries.Allocate(20)) return;
    world_.Countries().ListActiveCountries(countries);
    for (const ObjectRef& country : countries) {
        for (std::size_t k = 0; k < kMenuCountries.size(); ++k) {
            if (country.index != kMenuCountries[k]) continue;
            // The reverse of the mapping in ListCountryCompetitions: position k becomes code 18 +
            // k, so the fourth country, kTavoria, gives 21. Both directions depend on the order of
            // kMenuCountries.
            if (!Append(request, ObjectRef(static_cast<std::uint16_t>(18 + k), kRowMenuCode))) return;
        }
    }
}

// Lists the levels of one of the user club's facilities other than the one it has. The row index
// is the level, and the row type says which facility is meant.
void RequestProcessor::ListFacilityLevels(ListRequest& request, std::int32_t code) {
    if (!Begin(request)) return;
    const Club* club = UserClubOf(world_);
    if (!club) return;
    const Offer* facility = code == kListClubShopLevels        ? club->GetClubShop()
                            : code == kListMedicalCentreLevels ? club->GetMedicalCentre()
                                                               : club->GetTrainingCentre();
    if (!facility) return;
    const std::uint8_t type = code == kListClubShopLevels        ? ObjectType::kClubShop
                              : code == kListMedicalCentreLevels ? ObjectType::kMedicalCentre
                                                                 : ObjectType::kTrainingCentre;
    for (std::int32_t level = 1; level <= Offer::kTopLevel && level < request.capacity; ++level) {
        // A facility at level 2 gives the rows 1, 3 and so on. Lower levels are offered as well as
        // higher ones.
        if (level != facility->level) Append(request, ObjectRef(static_cast<std::uint16_t>(level), type));
    }
}

void RequestProcessor::ListSeasonWeeks(ListRequest& request) {
    if (!Begin(request)) return;
    const CompetitionDefinition* definition = DefinitionSubject(request.subject);
    // An end before the start would become a huge number in the unsigned conversion below, so such
    // a season gives no weeks.
    if (!definition || definition->SeasonEnd() < definition->SeasonStart()) return;
    // Whole weeks between start and end, plus one for the week begun: a season of 30 days gives 30
    // / 7 = 4, plus 1 = 5. The numbering from 1 matches the week that ListFixtures compares with
    // the request's round.
    const std::int32_t weeks =
        static_cast<std::int32_t>(
            static_cast<std::uint32_t>(definition->SeasonEnd() - definition->SeasonStart()) /
            kMinutesPerWeek) +
        1;
    ListNumbers(request, 1, weeks, kRowNumber);
}

void RequestProcessor::ListCupRounds(ListRequest& request) {
    if (!Begin(request)) return;
    if (request.subject.type != ObjectType::kCupDefinition || request.subject.index == 0) return;
    const ObjectRef definitionRef(request.subject.index, ObjectType::kLeagueDefinition);
    const CompetitionDefinition* definition = world_.Definitions().Find(definitionRef);
    if (!definition) return;
    // The 5-bit round count, bits 15-19 of the definition's rules word.
    const std::int32_t rounds = static_cast<std::int32_t>((definition->Flags1() >> 15) & 0x1Fu);
    std::int32_t first = 1;
    // For this definition the first round is replaced by its competitions of round type 1, one row
    // each, and the numbers begin at 2. With 5 rounds and 3 such competitions the rows are three
    // competition references, then 2, 3, 4 and 5.
    if (definition->Id() == 67) {
        RefList found;
        if (found.Allocate(50)) {
            world_.Competitions().ListByDefinitionAndRoundType(1, definitionRef, &found);
            for (std::int32_t i = 0; i < found.Count() && request.count < request.capacity; ++i) {
                Append(request, found.Data()[i]);
            }
        }
        first = 2;
    }
    for (std::int32_t r = first; r <= rounds; ++r) {
        if (!Append(request, ObjectRef(static_cast<std::uint16_t>(r), kRowNumber))) break;
    }
}

void RequestProcessor::ListCompetitionWeeks(ListRequest& request) {
    if (!Begin(request)) return;
    if (!CompetitionSubject(request.subject)) return;
    const FixtureSystem* fixtures = world_.Competitions().GetFixtureSystem();
    if (!fixtures) return;
    RefList found;
    if (!found.Allocate(1000)) return;
    FixtureFilter filter;
    filter.out = &found;
    filter.competition = request.subject;
    // An empty result has to end the request here, as the first and last element are read next.
    if (fixtures->ListFixtures(filter) <= 0) return;
    const Fixture* first = fixtures->GetFixture(found.Data()[0]);
    const Fixture* last = fixtures->GetFixture(found.Data()[found.Count() - 1]);
    // The span is taken from the first and last fixture as listed, so it relies on the list being
    // in kick-off order. A last kick-off before the first would wrap in the unsigned subtraction
    // and is turned away.
    if (!first || !last || last->KickOffMinutes() < first->KickOffMinutes()) return;
    // Counted like the season weeks: kick-offs 21 days apart give 3 + 1 = 4 weeks, and a single
    // fixture gives 1.
    const std::int32_t weeks =
        static_cast<std::int32_t>((last->KickOffMinutes() - first->KickOffMinutes()) / kMinutesPerWeek) + 1;
    ListNumbers(request, 1, weeks, kRowNumber);
}

// Lists the stages of definition 31 or 32, one competition reference for each knock-out or
// qualifying stage and one for each league-round competition. Any other subject index gives an
// empty list; the subject's type is not examined.
void RequestProcessor::ListEuropeanStages(ListRequest& request) {
    const std::uint16_t id = request.subject.index;
    if (id != 31 && id != 32) {
        Begin(request);
        return;
    }
    const ObjectRef definitionRef(id, ObjectType::kLeagueDefinition);
    const CompetitionDefinition* definition = world_.Definitions().Find(definitionRef);
    // Adds the first competition of a round type, and nothing if the type has none. One row per
    // stage is enough, even when several competitions share the type.
    auto firstOf = [&](std::uint32_t roundType) {
        RefList found;
        if (!found.Allocate(50)) return;
        if (world_.Competitions().ListByDefinitionAndRoundType(roundType, definitionRef, &found) > 0) {
            Append(request, found.Data()[0]);
        }
    };
    const std::int32_t rounds = definition ? definition->RoundCount() : 0;
    // ListCountryCompetitions reads its subject from the request, so a cup definition is put there
    // for the calls and the caller's subject is restored afterwards, also on the early return.
    const ObjectRef subject = request.subject;
    request.subject = ObjectRef(id, ObjectType::kCupDefinition);
    if (id == 31) {
        ListCountryCompetitions(request, true);
        // With 8 rounds, i runs from 0 to 3 and the round types 6 to 9 are tried. Fewer than 5
        // rounds, or a definition that was not found, give no pass.
        for (std::int32_t i = 0; i <= rounds - 5; ++i) firstOf(static_cast<std::uint32_t>(i + 6));
    } else {
        // This list starts with a row of its own, so Begin runs here and ListCountryCompetitions
        // is told not to clear; clearing would lose the row for round type 5.
        if (!Begin(request)) {
            request.subject = subject;
            return;
        }
        firstOf(5);
        ListCountryCompetitions(request, false);
        // Starts one type later than for definition 31: 8 rounds give i from 0 to 2 and the round
        // types 7 to 9.
        for (std::int32_t i = 0; i <= rounds - 6; ++i) firstOf(static_cast<std::uint32_t>(i + 7));
    }
    request.subject = subject;
    // The last stages stop at the capacity like every row before them.
    for (std::uint32_t roundType : {14u, 15u, 16u}) firstOf(roundType);
}

void RequestProcessor::ListTrainingDay(ListRequest& request) {
    if (!Begin(request)) return;
    const UserManager* user = CurrentUserOf(world_);
    if (!user) return;
    // The subject's index carries the day counted from 1, while the schedule counts from 0.
    const std::int32_t day = static_cast<std::int32_t>(request.subject.index) - 1;
    for (std::int32_t slot = 0; slot < 6; ++slot) {
        const std::int32_t session = user->schedule.GetSession(day, slot);
        // Session numbers are shifted up by one, so session 0 is stored as 1. A reader has to
        // subtract 1 to get back to the schedule's value. The rows follow the six slots of the
        // day.
        if (!Append(request, ObjectRef(static_cast<std::uint16_t>(session + 1), kRowNumber))) break;
    }
}

void RequestProcessor::ListHomeCountry(ListRequest& request) {
    if (!Begin(request)) return;
    // The club's country wins over the user's own, which is looked at only when he has no club.
    if (const Club* club = UserClubOf(world_)) {
        Append(request, club->m_country);
        return;
    }
    const UserManager* user = CurrentUserOf(world_);
    if (!user) return;
    const ObjectRef country = user->GetCountryRef();
    if (country.type != ObjectType::kCountry || country.index == 0) return;
    // A home nation, or a country that is not a main country, is replaced by kAlbrenn. Any other
    // main country is used as it is.
    if (IsHomeNation(country.index) || !IsMainCountry(country.index)) {
        Append(request, ObjectRef(country::kAlbrenn, ObjectType::kCountry));
    } else {
        Append(request, country);
    }
}

void RequestProcessor::ListFreeDays(ListRequest& request) {
    if (!Begin(request)) return;
    const Club* club = UserClubOf(world_);
    const FixtureSystem* fixtures = world_.Competitions().GetFixtureSystem();
    if (!club || !fixtures) return;
    // Receives the free days but is dropped on return. The rows hold only the position in this
    // list, so to learn the day itself the same query has to be made again.
    std::vector<const DayEntry*> days;
    const std::int32_t n =
        fixtures->ListFreeDays(club->m_league, &days, world_.Users().GetCurrentClubRef(), ObjectRef());
    for (std::int32_t i = 0; i < n; ++i) {
        if (!Append(request, ObjectRef(static_cast<std::uint16_t>(i), kRowNumber))) break;
    }
}

// Gives one row with the club's top scorer, or none if the user has no club or the club has no
// roster.
void RequestProcessor::ListTopScorer(ListRequest& request) {
    if (!Begin(request)) return;
    const Club* club = UserClubOf(world_);
    if (club && club->GetRoster()) Append(request, club->GetRoster()->GetTopScorer());
}

// Code 91: the player with a strictly higher average rating than any before
// him and at least as many appearances; else the club's best player.
void RequestProcessor::ListKeyPlayer(ListRequest& request) {
    if (!Begin(request)) return;
    const Club* club = UserClubOf(world_);
    if (!club || !club->GetRoster()) return;
    RefList players;
    if (!players.Allocate(100)) return;
    club->GetRoster()->ListMembers(ObjectType::kPlayer, players);
    // Starting from 0 means that a player with a rating of 0 is never chosen here, so a club
    // without any ratings goes to the fallback below.
    std::int32_t bestRating = 0;
    std::int32_t bestAppearances = 0;
    ObjectRef key;
    for (const ObjectRef& ref : players) {
        const Player* player = refs::ToPlayer(ref);
        if (!player) continue;
        const std::int32_t rating = AverageRating(*player);
        const std::int32_t appearances = player->GetAppearances();
        // Roster order matters, as each player is compared with the best so far. With rating and
        // appearances of 70 and 10, then 75 and 8, then 72 and 12, the first is taken, the second
        // fails on appearances, and the third replaces the first.
        if (rating > bestRating && appearances >= bestAppearances) {
            bestRating = rating;
            bestAppearances = appearances;
            key = ref;
        }
    }
    if (!key.IsPlayer()) key = club->GetBestPlayer();
    Append(request, key);
}

void RequestProcessor::ListHonours(ListRequest& request) {
    if (!Begin(request)) return;
    const UserManager* user = CurrentUserOf(world_);
    if (!user) return;
    Honour honours[4];
    const std::int32_t n = user->ListHonours(4, honours, nullptr);
    // Rows run from the last honour returned to the first. With no honours, i starts at -1 and the
    // list stays empty.
    for (std::int32_t i = n - 1; i >= 0; --i) {
        // The definition number is raised by one, so that number 0 is stored as 1.
        if (!Append(request, ObjectRef(static_cast<std::uint16_t>(honours[i].definition + 1), kRowNumber)))
            break;
    }
}

void RequestProcessor::ListLeagueCountryCups(ListRequest& request) {
    if (!Begin(request)) return;
    const Club* club = UserClubOf(world_);
    if (!club || club->m_league.type != ObjectType::kLeagueDefinition) return;
    const CompetitionDefinition* league = world_.Definitions().Find(club->m_league);
    // The country is needed for the cup search, so a league without one, or a club whose league
    // does not resolve, gives an empty list.
    if (!league || league->Country().index == 0 || league->Country().type == 0) return;
    RefList cups;
    if (!cups.Allocate(64)) return;
    world_.Definitions().ListCountryCups(cups, league->Country());
    for (const ObjectRef& cup : cups) {
        if (!Append(request, ObjectRef(cup.index, ObjectType::kCupDefinition))) return;
    }
    Append(request, ObjectRef(31, ObjectType::kLeagueDefinition));
    Append(request, ObjectRef(32, ObjectType::kLeagueDefinition));
}

void RequestProcessor::ListNextFixture(ListRequest& request) {
    if (!Begin(request)) return;
    const FixtureSystem* fixtures = world_.Competitions().GetFixtureSystem();
    const ObjectRef club = world_.Users().GetCurrentClubRef();
    if (!fixtures || !club.IsClub()) return;
    // Gives one row, or none when no further fixture is found. Both the fixture system and a club
    // of the user's are required.
    if (const Fixture* next = fixtures->FindNextFixture(club, ObjectRef(), 0, 0)) {
        Append(request, ObjectRef(next->GetRef().index, ObjectType::kFixture));
    }
}

// Lists the player of the user's record purchase or record sale. While no such transfer is
// recorded the reference is not a player, and the list stays empty.
void RequestProcessor::ListRecordTransferPlayer(ListRequest& request, bool purchase) {
    if (!Begin(request)) return;
    const UserManager* user = CurrentUserOf(world_);
    if (!user) return;
    const ObjectRef player = purchase ? user->recordPurchase.player : user->recordSale.player;
    if (player.IsPlayer()) Append(request, player);
}

void RequestProcessor::ListEmails(ListRequest& request, bool classOneOnly) {
    if (!Begin(request)) return;
    IndexList slots;
    if (!slots.ResizeInts(50)) return;
    // Both calls fill the same list of message slots, with room for 50; they differ only in which
    // delivered messages they select.
    if (classOneOnly)
        world_.Informer().ListDeliveredClass1(slots);
    else
        world_.Informer().ListDelivered(slots);
    for (std::int32_t i = 0; i < slots.Count() && i < request.capacity; ++i) {
        // The row holds the slot number with the message type, in the order the informer returned.
        Append(request, ObjectRef(static_cast<std::uint16_t>(slots.Data()[i]), ObjectType::kInboxMessage));
    }
}

}  // namespace varnok
