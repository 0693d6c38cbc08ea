#pragma once
// The world member that fills a screen's ListRequest by request code
// (1..100). A screen fills the request (subject, filters, capacity and row
// buffer), stores it and a code here and posts request 3 to the world
// (Post); the next tick of the core worker runs Dispatch, which calls the
// code's list builder (list_builders.cpp), sorts the rows through the result
// list for the codes that sort, and marks the request done.
//
// Every builder first refuses a request without rows or with a capacity
// below 1, and never writes past the capacity: the fixed lists (codes 16, 36,
// 46, 58-68, 77, 92, 93) stop at it too. The statistics rankings (codes 2,
// 4, 5, 17, 18, 19, 21, 27) also fill the processor's ranking rows, which
// rows of kinds 40, 41 and 43 point into.
//
// Row kinds besides the world object types: 0 a number; 40, 41, 43 a
// position in the ranking rows; 45-51 an award slot; 52 a transfer history
// slot; 57 a value 0..4; 58 a menu code. The e-mail lists' rows are inbox
// messages (ObjectType::kInboxMessage, by slot).

#include <cstdint>
#include <span>

#include "base/dyn_array.h"
#include "base/list_row.h"
#include "base/object_ref.h"
#include "world/list_request_codes.h"
#include "world/result_list.h"

namespace varnok {

class Competition;
class CompetitionDefinition;
class GameWorld;

inline constexpr std::uint8_t kRowNumber = 0;
inline constexpr std::uint8_t kRowClubDiscipline = 40;
inline constexpr std::uint8_t kRowAttendance = 41;
// A row of the regular players' season ratings (request 19).
inline constexpr std::uint8_t kRowRegularPlayerRating = 43;
inline constexpr std::uint8_t kRowValue = 57;
inline constexpr std::uint8_t kRowMenuCode = 58;

inline constexpr std::int32_t kFirstRequestCode = 1;
inline constexpr std::int32_t kLastRequestCode = 100;

class RequestProcessor {
public:
    explicit RequestProcessor(GameWorld& world) : world_(world) {}
    ~RequestProcessor() { ReleaseRows(); }
    RequestProcessor(const RequestProcessor&) = delete;
    RequestProcessor& operator=(const RequestProcessor&) = delete;

    // Request and code to 0; the ranking rows stay.
    void Reset() {
        request_ = nullptr;
        code_ = 0;
    }
    void ReleaseRows() { rankingRows_.Release(); }

    // The requester's side: stores the request and code and posts request 3
    // while the world is idle with no request pending. 1, or 0 (nothing
    // stored) for a null request or a busy world.
    std::int32_t Post(ListRequest* request, std::int32_t code);
    // Stores without posting (the tick serves whatever is stored).
    void SetPending(ListRequest* request, std::int32_t code) {
        request_ = request;
        code_ = code;
    }
    ListRequest* Pending() const { return request_; }
    std::int32_t Code() const { return code_; }

    // Runs the builder of the pending code, sorts for the codes that sort,
    // marks the request done. 1. Nothing without a pending request.
    std::int32_t Dispatch();

    // Whether a code has a builder (codes without one are marked done and
    // nothing else happens).
    static bool HasBuilder(std::int32_t code);
    // The sort column a code sets and sorts by; 0 for codes that do not sort.
    static std::int32_t SortColumnOf(std::int32_t code);

    // The statistics ranking rows of the last ranking code.
    const DynArray<ListRow>& RankingRows() const { return rankingRows_; }

private:
    // Appends one row (primary reference only); false when full.
    bool Append(ListRequest& request, ObjectRef ref);
    // Refuses a request without rows or capacity; else sets count 0.
    static bool Begin(ListRequest& request);
    // A code's builder: fills the request for that code.
    using Builder = void (*)(RequestProcessor& processor, ListRequest& request, std::int32_t code);
    // The builder of a code; null for a code without one.
    static Builder BuilderOf(std::int32_t code);

    const CompetitionDefinition* DefinitionSubject(ObjectRef subject) const;
    Competition* CompetitionSubject(ObjectRef subject) const;

    void ListLeagueTable(ListRequest& request);
    void ListFormTable(ListRequest& request);
    void ListAwards(ListRequest& request, std::int32_t code);
    void ListRanking(ListRequest& request, std::int32_t code);
    void ListCountryCompetitions(ListRequest& request, bool clear);
    void ListCountryCups(ListRequest& request);
    void ListClubTransferBalance(ListRequest& request);
    void ListCompetitionClubs(ListRequest& request);
    void ListOtherClubs(ListRequest& request, bool friendlies);
    void ListClubsWithoutManager(ListRequest& request);
    void ListClubPlayers(ListRequest& request, std::int32_t code);
    void ListUserPlayers(ListRequest& request, std::int32_t code);
    void ListNationalSquad(ListRequest& request);
    void ListAllManagers(ListRequest& request);
    void ListTransfers(ListRequest& request);
    void ListClubOfficials(ListRequest& request);
    void ListFixtures(ListRequest& request);
    void ListCountries(ListRequest& request, std::int32_t code);
    void ListTactic(ListRequest& request, std::int32_t code);
    void ListTacticVariants(ListRequest& request);
    void ListRoleHolder(ListRequest& request, std::int32_t code);
    void ListPenaltyTakers(ListRequest& request);
    void ListLiveEleven(ListRequest& request);
    void ListMainCountryCodes(ListRequest& request);
    void ListFacilityLevels(ListRequest& request, std::int32_t code);
    void ListSeasonWeeks(ListRequest& request);
    void ListCupRounds(ListRequest& request);
    void ListCompetitionWeeks(ListRequest& request);
    void ListEuropeanStages(ListRequest& request);
    void ListTrainingDay(ListRequest& request);
    void ListHomeCountry(ListRequest& request);
    void ListFreeDays(ListRequest& request);
    void ListTopScorer(ListRequest& request);
    void ListKeyPlayer(ListRequest& request);
    void ListHonours(ListRequest& request);
    void ListLeagueCountryCups(ListRequest& request);
    void ListNextFixture(ListRequest& request);
    void ListRecordTransferPlayer(ListRequest& request, bool purchase);
    void ListEmails(ListRequest& request, bool classOneOnly);
    void ListNumbers(ListRequest& request, std::int32_t first, std::int32_t last, std::uint8_t kind);
    void ListFixed(ListRequest& request, std::span<const ObjectRef> refs);

    GameWorld& world_;
    ListRequest* request_ = nullptr;
    std::int32_t code_ = 0;
    DynArray<ListRow> rankingRows_;
};

}  // namespace varnok
