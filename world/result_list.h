#pragma once
// The lists the screens show (players, clubs, managers, staff, transfers,
// fixtures, table and statistics lines) are built by the world, not by the
// screens: a screen fills a ListRequest with what it wants and where the rows
// go, and the core worker fills and sorts the rows during a tick.
//
// ResultList is the world member that holds the request being served, sorts
// its rows by the requested column and rebuilds the person lists (all players
// through the player search, the managers, the staff searches). The builders
// that fill requests by code are the request processor's
// (world/request_processor.h).
//
// Binding: Attach points the list at a request's rows and capacity and
// empties it (the request's count becomes -1); a rebuild then appends to it.
// Sorting never touches more rows than the request's capacity and never sorts
// a count of 0 or less. Every comparison compares values (no subtraction that
// could overflow), and rows naming nothing that resolves sort to one end
// instead of being dereferenced.

#include <cstddef>
#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

class GameWorld;

// One row of a result list: the listed thing and a second reference (its
// meaning depends on the list). 8 bytes: two 4-byte reference slots.
struct ResultRow {
    ObjectRef primary;
    ObjectRef secondary;
};

// What a screen asks for; owned by the screen, the world keeps a pointer to
// it only while serving it.
struct ListRequest {
    static constexpr std::size_t kNameSize = 16;

    // Filter flags of the staff searches.
    static constexpr std::uint32_t kStaffName = 0x01;
    static constexpr std::uint32_t kStaffAge = 0x02;
    static constexpr std::uint32_t kStaffKind = 0x04;
    static constexpr std::uint32_t kStaffAbility = 0x08;
    static constexpr std::uint32_t kStaffCountry = 0x10;
    // Filter flags of the transfer list.
    static constexpr std::uint32_t kTransferPosition = 0x02;
    static constexpr std::uint32_t kTransferCountry = 0x08;
    static constexpr std::uint32_t kTransferStatus = 0x20;
    // The player search's flags are PlayerSearchCriteria's (bits 0x01-0x80).

    // Staff kinds of the staff searches.
    static constexpr std::int32_t kKindAny = 0;
    static constexpr std::int32_t kKindFirstTeamCoach = 56;  // .. 59: coach roles 0..3
    static constexpr std::int32_t kKindPhysio = 60;
    static constexpr std::int32_t kKindCommercialManager = 61;
    static constexpr std::int32_t kKindScout = 62;

    // Rows filled so far; -1 after the list was emptied by Clear.
    std::int32_t count = 0;
    std::uint32_t filterFlags = 0;
    // What the list is about; its type also chooses the rebuild.
    ObjectRef subject;
    // Staff: 44 up to 30 years, 45 31-40, 46 41-50, 47 51-65; players 2-7.
    std::int32_t ageBand = 0;
    // 9 goalkeepers, 10 defenders, 11 midfielders, 12 attackers.
    std::int32_t positionGroup = 0;
    // Player search: 14-16.
    std::int32_t positionSide = 0;
    // Its index is a country index.
    ObjectRef country;
    // Player search: 25-31.
    std::int32_t valueBand = 0;
    // 33 none of 34-38, 34 transfer listed, 35 loan listed, 36 released, 37
    // unsettled, 38 contract running out.
    std::int32_t status = 0;
    // Player search: 40-42.
    std::int32_t joinChance = 0;
    // Upper-case search text for person names.
    char name[kNameSize] = {};
    std::int32_t abilityBand = 0;
    std::int32_t staffKind = 0;
    // The definition whose table the league-table columns read.
    ObjectRef competition;
    // Fixture lists.
    std::int32_t round = 0;
    ObjectRef club;
    std::uint32_t day = 0;
    // Rows the requester provides, and the rows.
    std::int32_t capacity = 0;
    ResultRow* rows = nullptr;
    // Set to 1 by the world after a sort request.
    std::int32_t sorted = 0;
    // Set to 1 by the request processor after every dispatch.
    std::int32_t done = 0;
    std::int32_t sortColumn = 0;
};

// Row types the sorts choose by (besides the world object types).
inline constexpr std::uint8_t kRowListed = 42;
inline constexpr std::uint8_t kRowClubIndex = 44;
inline constexpr std::uint8_t kRowTransfer = 52;
inline constexpr std::uint8_t kRowAnyStaff = 53;

// Sort columns the request processor sets itself.
inline constexpr std::int32_t kColumnSurname = 2;
inline constexpr std::int32_t kColumnClubName = 4;
inline constexpr std::int32_t kColumnMarketValue = 7;
inline constexpr std::int32_t kColumnPoints = 58;
inline constexpr std::int32_t kColumnTransferBalance = 72;
inline constexpr std::int32_t kColumnAbility = 78;

// Comparisons of two rows under a sort column: negative when a comes first,
// positive when b does, 0 when equal. `table` is the definition whose
// league table columns 51-58 read (empty: each club's league origin).
std::int32_t ComparePlayerRows(const ResultRow& a, const ResultRow& b, std::int32_t column);
std::int32_t CompareClubRows(const ResultRow& a, const ResultRow& b, std::int32_t column, ObjectRef table);
std::int32_t CompareManagerRows(const ResultRow& a, const ResultRow& b, std::int32_t column);
std::int32_t CompareStaffRows(const ResultRow& a, const ResultRow& b, std::int32_t column);
std::int32_t CompareTransferRows(const ResultRow& a, const ResultRow& b, std::int32_t column);

// Replaces every byte of a zero-terminated text in place by its character
// map index; answers the text (null for null).
char* ToCharMapIndices(char* text);

class ResultList {
public:
    explicit ResultList(GameWorld& world) : world_(world) {}

    // The request being served (null: none).
    ListRequest* Request() const { return request_; }
    void SetRequest(ListRequest* request) { request_ = request; }
    // Makes the request current and points the list at its rows and
    // capacity, emptied (the request's count becomes -1); a null request
    // only empties the list.
    void Attach(ListRequest* request);

    // Count, rows and capacity to 0; the current request's count to -1. The
    // request stays.
    void Clear();
    // False when the list is full (or has no rows); else writes both
    // references into the next row.
    bool Push(ObjectRef primary, ObjectRef secondary);
    // Sorts the current request's rows by its sort column: nothing when
    // there is no request, no rows, or a count of 0 or less; at most
    // capacity rows. Sets the clock's list-sorted hold bit whenever rows
    // were looked at, also when their type has no order.
    void Sort();
    // Rebuilds by the type of the request's subject: 3 every player of the
    // search, 4 or 23 the managers, 6 scouts, 7 coaches, 8 physios, 26
    // commercial managers, 53 every staff kind; any other type sets the
    // clock's unhandled-list hold bit. Appends to the list.
    void Rebuild();

    void ListAllPlayers();
    void ListManagers();
    void SearchCoaches();
    void SearchScouts();
    void SearchPhysios();
    void SearchCommercialManagers();
    void SearchAllStaff();

    std::int32_t Count() const { return count_; }
    std::int32_t Capacity() const { return capacity_; }

private:
    // The staff search of one table kind (6, 7, 8, 26).
    void SearchStaff(std::uint8_t type);
    void PublishCount();

    GameWorld& world_;
    std::int32_t count_ = 0;
    ResultRow* rows_ = nullptr;
    std::int32_t capacity_ = 0;
    ListRequest* request_ = nullptr;
    std::int32_t sortColumn_ = 0;
};

}  // namespace varnok
