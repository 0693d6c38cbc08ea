/*
 * Gathers players, managers and staff from the world's tables into the rows a screen's request
 * provides, and orders such rows, as well as club and transfer rows, by a column number. Attach
 * binds a request and empties it, Push appends while counting privately, and PublishCount copies
 * that count into the request. Sort works from the request alone, so the count has to be published
 * before it runs. It picks one comparison from the type of the first row. The comparisons resolve
 * references to objects, compare the column's value and mostly settle ties by index.
 */
#include "world/result_list.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/base_string.h"
#include "base/base_system.h"
#include "base/dyn_array.h"
#include "base/object_types.h"
#include "base/stable_sort.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_table.h"
#include "economy/player_price.h"
#include "economy/transfer_list.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_contract.h"
#include "people/player_database.h"
#include "people/player_ratings.h"
#include "people/player_search.h"
#include "people/player_stats.h"
#include "people/player_value.h"
#include "people/playing_position.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/manager_table.h"
#include "world/object_resolve.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// -1, 0 or 1 for a below, equal to or above b.
template <typename T>
std::int32_t Order(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Byte-by-byte comparison of two texts (null reads as empty).
std::int32_t CompareBytes(const char* a, const char* b) {
    const int c = std::strcmp(a ? a : "", b ? b : "");
    // strcmp promises only the sign of its result, so it is folded to -1, 0 or 1 here.
    return Order(c, 0);
}

// Compares two names without regard to case by raising a to z to capitals in copies of both; the
// originals stay untouched. Bytes outside a to z are compared as they are, so accented letters get
// no case folding. Null reads as empty.
std::int32_t CompareNoCase(const char* a, const char* b) {
    std::string x = a ? a : "";
    std::string y = b ? b : "";
    for (char& c : x) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    for (char& c : y) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return Order(x.compare(y), 0);
}

// Resolves a row's reference only when its type is a player and its index is not 0, index 0 being
// the empty reference. Callers test for null, so a row of another type is ordered by the
// missing-player rule instead of being read as a player.
Player* RowPlayer(ObjectRef ref) {
    return ref.type == ObjectType::kPlayer && ref.index != 0 ? refs::ToPlayer(ref) : nullptr;
}

// The club counterpart of RowPlayer, with the same rule: a wrong type or index 0 gives null.
Club* RowClub(ObjectRef ref) {
    return ref.type == ObjectType::kClub && ref.index != 0 ? refs::ToClub(ref) : nullptr;
}

// The nationality text of a person's country; null without a country.
const char* NationalityOf(const Person& person) {
    const ObjectRef country = person.GetCountryRef();
    if (country.type != ObjectType::kCountry || country.index == 0) return nullptr;
    const Country* c = refs::ToCountry(country);
    return c ? c->GetNationality() : nullptr;
}

// The name string id of the person's club; -1 without a club reference.
std::int64_t ClubNameOf(const Person& person) {
    const Club* club = RowClub(person.GetClubRef());
    return club ? static_cast<std::int64_t>(club->m_name) : -1;
}

// Attribute index read by each player attribute column.
std::int32_t AttributeOfColumn(std::int32_t column) {
    // The result 0 doubles as "no attribute column", which PlayerColumnValue relies on, so
    // attribute 0 cannot be reached through this mapping. Two columns may share an attribute: 22
    // and 35 both read 22, 23 and 36 both read 24.
    switch (column) {
        case 21:
            return 23;
        case 22:
        case 35:
            return 22;
        case 23:
        case 36:
            return 24;
        case 24:
            return 26;
        case 25:
            return 18;
        case 26:
            return 10;
        case 27:
            return 12;
        case 28:
            return 8;
        case 29:
            return 7;
        case 30:
            return 20;
        case 31:
            return 15;
        case 32:
            return 11;
        case 33:
            return 9;
        case 34:
            return 19;
        case 37:
            return 25;
        case 38:
            return 17;
        case 39:
            return 16;
        case 40:
            return 13;
        case 41:
            return 14;
        case 42:
            return 21;
        default:
            return 0;
    }
}

// The numeric value a player column orders by; false for a column that
// orders by the index only.
bool PlayerColumnValue(Player& player, std::int32_t column, std::int64_t& value) {
    switch (column) {
        case 1:
        case 2:
            // Packs both name ids into one number so that the surname id decides first and the
            // first-name id, in the low 16 bits, breaks ties. Surname id 3 with first-name id 5
            // gives 3 * 65536 + 5 = 196613. The order is that of the ids, not of the name texts.
            value = (static_cast<std::int64_t>(player.GetSurnameId()) << 16) | player.GetFirstNameId();
            return true;
        case 4:
            value = ClubNameOf(player);
            return true;
        case 6:
            value = PositionNameId(player.GetPosition().Code());
            return true;
        case 7:
            value = PlayerValue(player.GetRef(), ObjectRef(), true, false);
            return true;
        case 8:
            value = player.GetTransferStatus();
            return true;
        case 10:
            value = GetValue(player);
            return true;
        case 11:
            value = player.GetAge();
            return true;
        case 12:
            value = AverageRating(player);
            return true;
        case 15:
            value = player.GetContractEnd();
            return true;
        case 16:
            value = player.GetAppearances();
            return true;
        case 17:
            value = player.GetSeasonGoals();
            return true;
        case 18:
            value = player.Stats().GetGoals(StatsSelector(1));
            return true;
        case 19:
            value = player.GetDismissals();
            return true;
        case 20:
            value = player.GetBookings();
            return true;
        case 48: {
            const UserTable* users = CurrentUsers();
            // Without a user table the chance is asked for with an empty club reference.
            value = JoinChanceBand(player, users ? users->GetCurrentClubRef() : ObjectRef());
            return true;
        }
        default:
            break;
    }
    // Columns not handled above may still be attribute columns; a 0 from the mapping means the
    // column has no value to order by.
    if (const std::int32_t attribute = AttributeOfColumn(column)) {
        value = EffectiveAttribute(player, attribute);
        return true;
    }
    return false;
}

// The league table row of a club in the running competition of a definition.
const CompetitionTableRow* TableRowOf(ObjectRef definition, ObjectRef club) {
    GameWorld* world = CurrentWorld();
    // Each step of the lookup can fail: no world, an empty definition reference, a definition that
    // is not found or has no competition. They all end in null, which CompareClubRows treats as a
    // club without a row.
    if (!world || definition.index == 0) return nullptr;
    const CompetitionDefinition* d = world->Definitions().Find(definition);
    const Competition* competition = d ? d->GetCompetition() : nullptr;
    return competition ? competition->GetCurrentTable().GetClubRow(club) : nullptr;
}

// The value a league-table column reads from a row.
std::int64_t TableColumnValue(const CompetitionTableRow& row, std::int32_t column) {
    switch (column) {
        case 51:
            // Matches played are not read from a field but summed: 10 won, 5 drawn and 3 lost give
            // 18. The first term is widened so that the whole sum is done in 64 bits.
            return static_cast<std::int64_t>(row.Won()) + row.Drawn() + row.Lost();
        case 52:
            return row.Won();
        case 53:
            return row.Drawn();
        case 54:
            return row.Lost();
        case 55:
            return row.GoalsFor();
        case 56:
            return row.GoalsAgainst();
        default:
            return row.GoalDifference();  // 57
    }
}

// Orders two table rows with the smaller value first. Points alone have tie-breaks: goal
// difference, then goals scored. With 40 points each and goal differences of 12 and 9, the first
// row compares as greater and goals scored are not looked at. The other columns compare their
// single value.
std::int32_t CompareTableRows(const CompetitionTableRow& a, const CompetitionTableRow& b,
                              std::int32_t column) {
    if (column != kColumnPoints) return Order(TableColumnValue(a, column), TableColumnValue(b, column));
    if (const std::int32_t c = Order(a.Points(), b.Points())) return c;
    if (const std::int32_t c = Order(a.GoalDifference(), b.GoalDifference())) return c;
    return Order(a.GoalsFor(), b.GoalsFor());
}

// Reads the number a club column orders by and reports through known whether the column has one.
// The answer depends on the column only, so two clubs asked for the same column get the same
// known. Columns 4 and 5 share a field; CompareTransferRows uses 4 for the seller and 5 for the
// buyer.
std::int64_t ClubColumnValue(const Club& club, std::int32_t column, bool& known) {
    known = true;
    switch (column) {
        case 4:
        case 5:
            return club.m_second_name;
        case 49:
            return club.m_name;
        case 68:
            return club.m_players_bought;
        case 69:
            return club.m_players_sold;
        case 70:
            return club.m_sales_fees;
        case 71:
            return club.m_purchase_fees;
        case 72:
            // Both fees are widened before the subtraction so that a club that spent more than it
            // took in gets a proper negative number: sales of 200 against purchases of 500 give
            // -300.
            return static_cast<std::int64_t>(club.m_sales_fees) -
                   static_cast<std::int64_t>(club.m_purchase_fees);
        default:
            known = false;
            return 0;
    }
}

// Compares two resolved staff members by one column. The operands are swapped throughout, so
// larger values and later texts come first. A result of 0, for a tie or a column not handled here,
// leaves the decision to the index comparison in CompareStaffRows.
std::int32_t CompareStaffValues(const Person& a, const Person& b, ObjectRef ra, ObjectRef rb,
                                std::int32_t column) {
    switch (column) {
        case 1:
        case 2: {
            const std::int64_t va = (static_cast<std::int64_t>(a.GetSurnameId()) << 16) | a.GetFirstNameId();
            const std::int64_t vb = (static_cast<std::int64_t>(b.GetSurnameId()) << 16) | b.GetFirstNameId();
            return Order(vb, va);
        }
        case 11:
            return Order(b.GetAge(), a.GetAge());
        case 78:
            return Order(b.GetAbilityBand(), a.GetAbilityBand());
        case 80:
            // The text naming the person's kind: a coach's role name.
            return CompareBytes(refs::GetTypeName(rb), refs::GetTypeName(ra));
        case 13: {
            const char* na = NationalityOf(a);
            const char* nb = NationalityOf(b);
            // A person without a nationality goes after one who has it; when both lack it the
            // result is 0 and the index decides. Returning here also keeps CompareBytes from
            // ordering a missing text as an empty one.
            if (!na || !nb) return Order(na ? 0 : 1, nb ? 0 : 1);
            return CompareBytes(nb, na);
        }
        default:
            return 0;
    }
}

// Tells which row types CompareStaffRows may resolve to a person. The list matches the staff cases
// in Sort; a type added there but not here would have its rows treated as naming no person.
bool IsStaffType(std::uint8_t type) {
    return type == ObjectType::kScout || type == ObjectType::kCoach || type == ObjectType::kPhysio ||
           type == ObjectType::kCommercialManager || type == kRowAnyStaff;
}

}  // namespace

// Orders players with the larger column value first, and the higher index first when values tie or
// the column has none. The index tie-break makes the order of two different players definite,
// whatever order they were gathered in.
std::int32_t ComparePlayerRows(const ResultRow& a, const ResultRow& b, std::int32_t column) {
    Player* pa = RowPlayer(a.primary);
    Player* pb = RowPlayer(b.primary);
    // Rows that are no player come first.
    if (!pb) return pa ? 1 : 0;
    if (!pa) return -1;
    if (column == 13) {
        const char* na = NationalityOf(*pa);
        const char* nb = NationalityOf(*pb);
        if (!na || !nb) {
            // A player without a country orders after one with it.
            if (const std::int32_t c = Order(na ? 0 : 1, nb ? 0 : 1)) return c;
        } else if (const std::int32_t c = CompareBytes(nb, na)) {
            return c;
        }
    } else {
        // The swapped operands put the larger value first: 500 for a and 300 for b becomes
        // Order(300, 500), which is -1, so a comes first. The column alone decides whether a value
        // exists, so both calls succeed or both fail.
        std::int64_t va = 0, vb = 0;
        if (PlayerColumnValue(*pa, column, va) && PlayerColumnValue(*pb, column, vb)) {
            if (const std::int32_t c = Order(vb, va)) return c;
        }
    }
    return Order(b.primary.index, a.primary.index);
}

// Orders clubs with the smaller value first, the opposite direction to the player comparison.
// Columns 51 to 58 read league table rows, and other columns read fields of the club itself.
std::int32_t CompareClubRows(const ResultRow& a, const ResultRow& b, std::int32_t column, ObjectRef table) {
    const Club* ca = RowClub(a.primary);
    const Club* cb = RowClub(b.primary);
    // Rows that are no club come last.
    if (!ca) return cb ? 1 : 0;
    if (!cb) return -1;
    if (column >= 51 && column <= 58) {
        const ObjectRef definition = table.index != 0 && table.type != 0 ? table : ca->m_league_origin;
        const CompetitionTableRow* ra = TableRowOf(definition, a.primary);
        const CompetitionTableRow* rb = TableRowOf(definition, b.primary);
        // A club without a row in the table sorts after those with one.
        if (!ra || !rb) {
            if (const std::int32_t c = Order(ra ? 0 : 1, rb ? 0 : 1)) return c;
        } else {
            const std::int32_t c = CompareTableRows(*ra, *rb, column);
            // A full tie on points, goal difference and goals scored is returned as equal, so a
            // stable sort keeps such clubs in the order they already had. On the other table
            // columns a tie goes on to the club index below.
            if (c != 0 || column == kColumnPoints) return c;
        }
    } else {
        bool known = false;
        const std::int64_t va = ClubColumnValue(*ca, column, known);
        const std::int64_t vb = ClubColumnValue(*cb, column, known);
        // A column without a club value skips the comparison, which leaves the club index, lowest
        // first.
        if (known) {
            if (const std::int32_t c = Order(va, vb)) return c;
        }
    }
    return Order(a.primary.index, b.primary.index);
}

// Orders computer managers and users together. Text columns and the club column run from high to
// low, but ability and the index tie-break run from low to high, so a change of direction has to
// be made column by column.
std::int32_t CompareManagerRows(const ResultRow& a, const ResultRow& b, std::int32_t column) {
    const Person* pa = a.primary.IsManagerOrUser() ? refs::ResolvePerson(a.primary) : nullptr;
    const Person* pb = b.primary.IsManagerOrUser() ? refs::ResolvePerson(b.primary) : nullptr;
    // A row that is no manager sorts before one that is.
    if (!pa || !pb) {
        if (const std::int32_t c = Order(pa ? 1 : 0, pb ? 1 : 0)) return c;
        return Order(a.primary.index, b.primary.index);
    }
    // Stays 0 for a column not handled below, and the index then decides.
    std::int32_t c = 0;
    switch (column) {
        case 1: {
            char na[128], nb[128];
            pa->GetFullName(na, sizeof na);
            pb->GetFullName(nb, sizeof nb);
            // The full names are compared as text here, unlike the player and staff comparisons,
            // which use name ids for columns 1 and 2. Swapping the arguments puts later names
            // first.
            c = CompareNoCase(nb, na);
            break;
        }
        case 2:
            c = CompareNoCase(pb->GetSurname(), pa->GetSurname());
            break;
        case 4:
            c = Order(ClubNameOf(*pb), ClubNameOf(*pa));
            break;
        case 13: {
            const char* na = NationalityOf(*pa);
            const char* nb = NationalityOf(*pb);
            c = (!na || !nb) ? Order(na ? 0 : 1, nb ? 0 : 1) : CompareBytes(nb, na);
            break;
        }
        case 78:
            c = Order(pa->GetAbility(), pb->GetAbility());
            break;
        default:
            break;
    }
    return c != 0 ? c : Order(a.primary.index, b.primary.index);
}

// Orders staff of mixed kinds in one list, since the four staff types and the any-staff type are
// all accepted. Ties fall to the index, higher first.
std::int32_t CompareStaffRows(const ResultRow& a, const ResultRow& b, std::int32_t column) {
    const Person* pa = IsStaffType(a.primary.type) ? refs::ToPerson(a.primary) : nullptr;
    const Person* pb = IsStaffType(b.primary.type) ? refs::ToPerson(b.primary) : nullptr;
    // A row naming no person is never read: it sorts after the others.
    if (!pa || !pb) {
        if (const std::int32_t c = Order(pa ? 0 : 1, pb ? 0 : 1)) return c;
        return Order(b.primary.index, a.primary.index);
    }
    if (const std::int32_t c = CompareStaffValues(*pa, *pb, a.primary, b.primary, column)) return c;
    return Order(b.primary.index, a.primary.index);
}

// Orders transfer rows, whose primary index is a slot in the transfer history and not an object
// reference. The player and club columns are handed to the comparisons for those objects.
std::int32_t CompareTransferRows(const ResultRow& a, const ResultRow& b, std::int32_t column) {
    GameWorld* world = CurrentWorld();
    // With no world there is no history to read; calling all rows equal leaves them where they
    // are.
    if (!world) return 0;
    const TransferList& transfers = world->Transfers();
    auto entry = [&](const ResultRow& row) -> const TransferHistoryEntry* {
        // The index is checked against the history size before the entry is addressed, so an
        // out-of-range row becomes null and is sorted to the end below.
        return row.primary.index < TransferList::kHistoryEntries ? &transfers.HistoryEntry(row.primary.index)
                                                                 : nullptr;
    };
    const TransferHistoryEntry* ea = entry(a);
    const TransferHistoryEntry* eb = entry(b);
    if (!ea || !eb) return Order(ea ? 0 : 1, eb ? 0 : 1);
    switch (column) {
        case 2:
            // The entry's player is wrapped in a temporary row so that ComparePlayerRows can apply
            // its own rules, including those for a reference that is no player. The club cases do
            // the same with seller and buyer; they pass an empty table because columns 4 and 5 do
            // not read one.
            return ComparePlayerRows({ea->player, {}}, {eb->player, {}}, 2);
        case 4:
            return CompareClubRows({ea->seller, {}}, {eb->seller, {}}, 4, {});
        case 5:
            return CompareClubRows({ea->buyer, {}}, {eb->buyer, {}}, 5, {});
        case 72:
            // Highest fee first; equal fees go by player index, lowest first.
            if (const std::int32_t c = Order(eb->fee, ea->fee)) return c;
            return Order(ea->player.index, eb->player.index);
        default:
            return Order(ea->player.index, eb->player.index);
    }
}

char* ToCharMapIndices(char* text) {
    if (!text) return nullptr;
    const CharMap& map = Base().Chars();
    // The zero test reads a byte before it is replaced, so a byte whose map index is 0 does not
    // stop the loop, though it does end the text for later readers. Calling this twice on one text
    // would map the indices again.
    for (char* p = text; *p; ++p) {
        *p = static_cast<char>(map.IndexOfByte(static_cast<std::uint8_t>(*p)));
    }
    return text;
}

// The request is stored before Clear so that the -1 lands in the new request and not in the
// previous one. The rows are bound after Clear because Clear drops them. A request without rows or
// with a capacity of 0 or less stays unbound, and Push then refuses everything.
void ResultList::Attach(ListRequest* request) {
    request_ = request;
    Clear();
    if (request && request->rows && request->capacity > 0) {
        rows_ = request->rows;
        capacity_ = request->capacity;
    }
}

// Drops the row buffer as well as the count, so nothing can be pushed again until the next Attach.
// The -1 sets a request that has not been filled apart from a search that found nothing, which
// publishes 0.
void ResultList::Clear() {
    count_ = 0;
    rows_ = nullptr;
    capacity_ = 0;
    if (request_) request_->count = -1;
}

// Rows go straight into the requester's array, but the request's count does not move until
// PublishCount.
bool ResultList::Push(ObjectRef primary, ObjectRef secondary) {
    if (!rows_ || count_ >= capacity_) return false;
    rows_[count_].primary = primary;
    rows_[count_].secondary = secondary;
    ++count_;
    return true;
}

void ResultList::PublishCount() {
    if (request_) request_->count = count_;
}

// Uses the request's own rows and count, not the list's, so rows filled elsewhere can be sorted
// after SetRequest without an Attach, which would empty them.
void ResultList::Sort() {
    ListRequest* request = request_;
    // A count of 0 or less (the -1 Clear leaves) never reaches a sort.
    if (!request || !request->rows || request->count <= 0 || request->capacity <= 0) return;
    // Takes the smaller of the two: a count of 120 with a capacity of 100 sorts 100 rows.
    const std::int32_t n = request->count < request->capacity ? request->count : request->capacity;
    sortColumn_ = request->sortColumn;
    const std::int32_t column = sortColumn_;
    const ObjectRef table = request->competition;
    ResultRow* rows = request->rows;
    const std::size_t count = static_cast<std::size_t>(n);
    // The first row's type chooses the comparison for the whole list. Rows of another type further
    // down are not an error: the comparisons move those they cannot resolve to one end.
    switch (rows[0].primary.type) {
        case ObjectType::kPlayer:
            StableSort(rows, count, [column](const ResultRow& x, const ResultRow& y) {
                return ComparePlayerRows(x, y, column) < 0;
            });
            break;
        case ObjectType::kComputerManager:
        case ObjectType::kUserManager:
            StableSort(rows, count, [column](const ResultRow& x, const ResultRow& y) {
                return CompareManagerRows(x, y, column) < 0;
            });
            break;
        case ObjectType::kScout:
        case ObjectType::kCoach:
        case ObjectType::kPhysio:
        case ObjectType::kCommercialManager:
        case kRowAnyStaff:
            StableSort(rows, count, [column](const ResultRow& x, const ResultRow& y) {
                return CompareStaffRows(x, y, column) < 0;
            });
            break;
        case ObjectType::kClub:
            StableSort(rows, count, [column, table](const ResultRow& x, const ResultRow& y) {
                return CompareClubRows(x, y, column, table) < 0;
            });
            break;
        case kRowListed:
            // Listed rows are no players: all equal, kept in their order.
            break;
        case kRowClubIndex:
            StableSort(rows, count, [column, table](const ResultRow& x, const ResultRow& y) {
                // These rows hold a club index under their own row type, which RowClub would
                // reject. The comparison therefore works on copies retyped as clubs, and the
                // stored rows keep their type.
                const ResultRow cx{{x.primary.index, ObjectType::kClub}, x.secondary};
                const ResultRow cy{{y.primary.index, ObjectType::kClub}, y.secondary};
                return CompareClubRows(cx, cy, column, table) < 0;
            });
            break;
        case kRowTransfer:
            StableSort(rows, count, [column](const ResultRow& x, const ResultRow& y) {
                return CompareTransferRows(x, y, column) < 0;
            });
            break;
        default:
            break;
    }
    world_.Clock().SetFlags(GameClock::kHoldListSorted);
}

// Does not empty the list first, so Attach has to come before it to start from nothing. Only the
// player listing also sorts; the manager and staff lists stay in the order they were gathered
// until Sort is called.
void ResultList::Rebuild() {
    if (!request_) return;
    switch (request_->subject.type) {
        case ObjectType::kPlayer:
            ListAllPlayers();
            break;
        case ObjectType::kComputerManager:
        case ObjectType::kUserManager:
            ListManagers();
            break;
        case ObjectType::kScout:
            SearchScouts();
            break;
        case ObjectType::kCoach:
            SearchCoaches();
            break;
        case ObjectType::kPhysio:
            SearchPhysios();
            break;
        case ObjectType::kCommercialManager:
            SearchCommercialManagers();
            break;
        case kRowAnyStaff:
            SearchAllStaff();
            break;
        default:
            world_.Clock().SetFlags(GameClock::kHoldListUnhandled);
            break;
    }
}

// Turns the request's filters into search criteria, keeps the players that match and sorts them by
// market value, highest first.
void ResultList::ListAllPlayers() {
    if (!request_) return;
    PlayerSearchCriteria criteria;
    // Only the low eight bits carry player search flags; anything above is dropped.
    criteria.flags = static_cast<std::uint8_t>(request_->filterFlags & 0xFF);
    criteria.ageCode = request_->ageBand;
    criteria.positionCode = request_->positionGroup;
    criteria.sideCode = request_->positionSide;
    criteria.nationality = request_->country.index;
    criteria.valueCode = request_->valueBand;
    criteria.statusCode = request_->status;
    criteria.joinChanceCode = static_cast<std::uint8_t>(request_->joinChance);
    std::memcpy(criteria.name, request_->name, ListRequest::kNameSize);
    // The copy takes all 16 bytes whether or not they hold a terminator, so the last one is forced
    // to zero. At most 15 characters of the name are searched for.
    criteria.name[ListRequest::kNameSize - 1] = '\0';
    const ObjectRef userClub = world_.Users().GetCurrentClubRef();
    const PlayerDatabase& players = world_.Players();
    // Starts at 1 because index 0 stands for no object.
    for (std::int32_t i = 1; i < players.SlotCount(); ++i) {
        const Player* player = players.GetItem(i);
        if (!player || !PlayerMatchesCriteria(criteria, *player, userClub)) continue;
        // A full list takes no more; the walk goes on as the search does.
        Push(player->GetRef(), ObjectRef());
    }
    // Must come before Sort, which reads the request's count: after Attach that is still -1, and
    // Sort would return without doing anything.
    PublishCount();
    // Overwrites the column the request came with, so a screen that wants another order has to ask
    // for a new sort afterwards.
    request_->sortColumn = kColumnMarketValue;
    Sort();
}

// Puts the current user first and the managers table after it, unsorted. If the user has no club,
// or there is no room even for the user, it returns before publishing and the request's count
// stays as it was.
void ResultList::ListManagers() {
    if (!request_) return;
    const UserTable& users = world_.Users();
    if (!users.GetCurrentClubRef().IsClub()) return;
    if (!Push(users.GetCurrentUserRef(), ObjectRef())) return;
    const ManagerTable& managers = world_.Managers();
    for (std::int32_t i = 1; i < managers.SlotCount(); ++i) {
        const Manager* manager = managers.GetItem(i);
        // A full list ends the walk, but the rows gathered so far are still published below.
        if (manager && !Push(manager->GetRef(), ObjectRef())) break;
    }
    PublishCount();
}

// Searches one staff table in two stages: it collects candidates through the nationality filter,
// then drops those who fail the request's other filters. It appends to the list, which lets
// SearchAllStaff chain four searches.
void ResultList::SearchStaff(std::uint8_t type) {
    if (!request_) return;
    const UserTable& users = world_.Users();
    const ObjectRef userClub = users.GetCurrentClubRef();
    if (!userClub.IsClub()) return;
    const std::int32_t kind = request_->staffKind;
    // When the kind filter is on, a table that cannot hold the wanted kind is skipped altogether.
    // Kind 60, for example, passes only in the physio search, so SearchAllStaff then adds physios
    // alone. Kind 0 passes for every table.
    if (request_->filterFlags & ListRequest::kStaffKind) {
        bool own = kind == ListRequest::kKindAny;
        switch (type) {
            case ObjectType::kCoach:
                own = own || (kind >= 56 && kind <= 59);
                break;
            case ObjectType::kScout:
                own = own || kind == ListRequest::kKindScout;
                break;
            case ObjectType::kPhysio:
                own = own || kind == ListRequest::kKindPhysio;
                break;
            default:
                own = own || kind == ListRequest::kKindCommercialManager;
                break;
        }
        if (!own) return;
    }
    const Club* club = refs::ToClub(userClub);
    // The country handed to the nationality filter is that of the league the user's club plays in,
    // not of the club itself; it stays empty when the club or league cannot be found.
    const CompetitionDefinition* league = club ? world_.Definitions().Find(club->m_league) : nullptr;
    const ObjectRef country = league ? league->Country() : ObjectRef();

    RefList found;
    std::int32_t room = 0;
    switch (type) {
        case ObjectType::kScout:
            room = world_.Scouts().SlotCount();
            break;
        case ObjectType::kCoach:
            room = world_.Coaches().SlotCount();
            break;
        case ObjectType::kPhysio:
            room = world_.Physios().SlotCount();
            break;
        default:
            room = world_.CommercialManagers().SlotCount();
            break;
    }
    // The candidate list gets one place per table slot, so its size does not depend on how many
    // pass the filter. An empty table or a failed allocation ends the search without publishing.
    if (room <= 0 || !found.Allocate(room)) return;
    switch (type) {
        case ObjectType::kScout:
            world_.Scouts().CollectRefs(found, &StaffNationalityFilter, country);
            break;
        case ObjectType::kCoach:
            world_.Coaches().CollectRefs(found, &StaffNationalityFilter, country);
            break;
        case ObjectType::kPhysio:
            world_.Physios().CollectRefs(found, &StaffNationalityFilter, country);
            break;
        default:
            world_.CommercialManagers().CollectRefs(found, &StaffNationalityFilter, country);
            break;
    }

    const std::uint32_t flags = request_->filterFlags;
    char text[ListRequest::kNameSize];
    std::memcpy(text, request_->name, sizeof text);
    text[sizeof text - 1] = '\0';
    for (const ObjectRef& ref : found) {
        const Person* person = refs::ToPerson(ref);
        if (!person) continue;
        // Only unattached staff are listed.
        const ObjectRef employer = person->GetClubRef();
        if (employer.type == ObjectType::kClub && employer.index != 0) continue;
        if (flags & ListRequest::kStaffName) {
            char full[128];
            person->GetFullName(full, sizeof full);
            UpperCaseText(full, 1);
            // Matches the text anywhere in the full name, so SON finds JOHNSON. Only the person's
            // name is raised to capitals here; the request's text has to arrive in upper case.
            if (!std::strstr(full, text)) continue;
        }
        if (type == ObjectType::kCoach && kind >= 56 && kind <= 59) {
            const Coach* coach = refs::ToCoach(ref);
            // Kinds 56 to 59 stand for coach roles 0 to 3, so kind 58 keeps only coaches with role
            // 2.
            if (!coach || coach->role != kind - 56) continue;
        }
        if (flags & ListRequest::kStaffAge) {
            if (!StaffAgeMatches(request_->ageBand, person->GetAge())) continue;
        }
        if ((flags & ListRequest::kStaffCountry) &&
            !(person->GetCountryRef() == ObjectRef(request_->country.index, ObjectType::kCountry))) {
            continue;
        }
        if ((flags & ListRequest::kStaffAbility) && person->GetAbilityBand() != request_->abilityBand)
            continue;
        if (!Push(ref, ObjectRef())) break;
    }
    PublishCount();
}

void ResultList::SearchCoaches() {
    SearchStaff(ObjectType::kCoach);
}
void ResultList::SearchScouts() {
    SearchStaff(ObjectType::kScout);
}
void ResultList::SearchPhysios() {
    SearchStaff(ObjectType::kPhysio);
}
void ResultList::SearchCommercialManagers() {
    SearchStaff(ObjectType::kCommercialManager);
}

// The searches append one after another, giving coaches, scouts, physios and commercial managers
// in that order within one shared capacity. The last PublishCount matters when all four return
// early: the request then shows the list's count, 0 after an Attach, instead of -1.
void ResultList::SearchAllStaff() {
    SearchCoaches();
    SearchScouts();
    SearchPhysios();
    SearchCommercialManagers();
    PublishCount();
}

}  // namespace varnok
