// The screens' lists on the sample world: the result list's sorts and
// rebuilds, the request processor's codes and the requests 1-3 of the tick.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_rankings.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/transfer_list.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/player_ratings.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "platform/path.h"
#include "tests/support/sample_world_test.h"
#include "tools/lib/list_report.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/manager_table.h"
#include "world/object_resolve.h"
#include "world/request_processor.h"
#include "world/result_list.h"
#include "world/user_table.h"

namespace varnok::test {
namespace {

// Checks how list requests are filled and sorted. A ListRequest points at rows owned by the
// caller; the result list sorts or rebuilds them, while the request processor picks a builder by
// numeric code and marks the request done. The fixture finds one running league whose clubs and
// table feed many of the tests, and its helpers either dispatch a code directly or sort ready-made
// rows. Other tests go through the worker tick, which needs a posted request first. A derived
// fixture plays 300 days before running the codes on a world with history.
class ListRequestsTest : public SampleWorldTest {
protected:
    // A fatal failure in the base SetUp returns from that function alone, so it is tested here
    // before world_ is used. The same pattern protects league_: a world without a suitable league
    // stops the test before any body dereferences it.
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        league_ = FindLeague();
        ASSERT_NE(league_, nullptr);
    }

    // The first definition with a running league competition of 4+ clubs.
    CompetitionDefinition* FindLeague() {
        // Ids start at 1, and Find can give null for an unused slot, so a missing definition and a
        // definition without a competition both end up as a null c and are passed over.
        for (std::int32_t id = 1; id < world_->Definitions().SlotCount(); ++id) {
            CompetitionDefinition* d = world_->Definitions().Find(id);
            Competition* c = d ? d->GetCompetition() : nullptr;
            // Four rows is the minimum because the club sorting test writes figures for clubs[0]
            // to clubs[3].
            if (c && c->RoundType() == 1 && c->GetCurrentTable().RowCount() >= 4) return d;
        }
        return nullptr;
    }
    // The references are copied into a vector because the RefList is local to this call. It has to
    // be given its room with Allocate before ListClubs fills it.
    std::vector<ObjectRef> LeagueClubs() {
        RefList clubs;
        clubs.Allocate(64);
        league_->GetCompetition()->GetCurrentTable().ListClubs(clubs);
        return std::vector<ObjectRef>(clubs.begin(), clubs.end());
    }
    // The first n players of the player table.
    std::vector<ObjectRef> SomePlayers(std::int32_t n) {
        std::vector<ObjectRef> out;
        // Empty slots are skipped, so the players found need not be neighbours, but they come in
        // ascending slot order. Fewer than n can come back, which is why callers that depend on
        // the number assert the size first.
        for (std::int32_t i = 1;
             i < world_->Players().SlotCount() && static_cast<std::int32_t>(out.size()) < n; ++i) {
            if (Player* p = world_->Players().GetItem(i)) out.push_back(p->GetRef());
        }
        return out;
    }
    // ASSERT_EQ returns from the enclosing function without a value, so this helper has to be
    // void.
    void StartUser(ObjectRef club) { ASSERT_EQ(StartLoggedUserCareer(club), 1); }

    // Runs a code through the processor directly.
    ListRequest Run(std::int32_t code, std::vector<ResultRow>& rows, ObjectRef subject = {}) {
        // The request is returned by value: count, done and sortColumn are the copy's own, while
        // its rows pointer still refers to the caller's vector. That vector must therefore outlive
        // any use of the rows through the result.
        ListRequest request;
        request.rows = rows.data();
        request.capacity = static_cast<std::int32_t>(rows.size());
        request.subject = subject;
        // SetPending followed by Dispatch runs the builder at once, without Post or a worker tick.
        // The capacity is the vector's size, so a test sets the limit simply by sizing its rows.
        world_->Processor().SetPending(&request, code);
        world_->Processor().Dispatch();
        // The pending pointer refers to the local request, so it is cleared before the function
        // returns; otherwise the processor would keep the address of a dead object.
        world_->Processor().SetPending(nullptr, 0);
        return request;
    }
    void SortRows(std::vector<ResultRow>& rows, std::int32_t column, ObjectRef table = {}) {
        // The member is reset to defaults so that no field of an earlier sort carries over. It is
        // a member rather than a local so that the address handed to the result list stays valid
        // for the rest of the test.
        request_ = ListRequest{};
        request_.rows = rows.data();
        request_.capacity = static_cast<std::int32_t>(rows.size());
        // Sorting works on rows that are already there, so the count is set to the full size; with
        // a count of 0 the sort would leave them alone.
        request_.count = request_.capacity;
        request_.sortColumn = column;
        request_.competition = table;
        world_->Lists().SetRequest(&request_);
        world_->Lists().Sort();
    }

    // Points into the world's definition table and is not owned here; SetUp guarantees it is not
    // null in a test body.
    CompetitionDefinition* league_ = nullptr;
    ListRequest request_;
};

TEST_F(ListRequestsTest, SortOfNoRowsChangesNothingAndSetsNoFlag) {
    std::vector<ResultRow> rows(3, ResultRow{{5, 3}, {}});
    // Both values are real states: 0 is an empty list, and -1 is what a rebuild leaves in the
    // request when it does not handle the subject. The rows vector still has three entries, so it
    // is the count that stops the sort.
    for (std::int32_t count : {0, -1}) {
        ListRequest request;
        request.rows = rows.data();
        request.capacity = 3;
        request.count = count;
        // Cleared in each round, since a flag left over from earlier work would make the check
        // below fail for the wrong reason.
        world_->Clock().ClearFlags(GameClock::kHoldListSorted);
        world_->Lists().SetRequest(&request);
        world_->Lists().Sort();
        EXPECT_FALSE(world_->Clock().HasFlag(GameClock::kHoldListSorted)) << count;
    }
}

TEST_F(ListRequestsTest, SortNeverTouchesRowsPastTheCapacity) {
    std::vector<ObjectRef> players = SomePlayers(4);
    ASSERT_EQ(players.size(), 4u);
    // The rows start in ascending index order, so a sort that took all four would give 3, 2, 1, 0.
    // Limited to the capacity of 2 it swaps the first pair and leaves the other two in place,
    // which shows both that it ran and where it stopped.
    std::vector<ResultRow> rows{{players[0], {}}, {players[1], {}}, {players[2], {}}, {players[3], {}}};
    ListRequest request;
    request.rows = rows.data();
    request.capacity = 2;
    request.count = 4;       // claims more rows than it provides
    request.sortColumn = 0;  // index only: higher index first
    world_->Lists().SetRequest(&request);
    world_->Lists().Sort();
    EXPECT_EQ(rows[0].primary, players[1]);
    EXPECT_EQ(rows[1].primary, players[0]);
    EXPECT_EQ(rows[2].primary, players[2]);
    EXPECT_EQ(rows[3].primary, players[3]);
    EXPECT_TRUE(world_->Clock().HasFlag(GameClock::kHoldListSorted));
}

TEST_F(ListRequestsTest, PlayerRowsPutNonPlayersFirstThenHighestFirstWithIndexTies) {
    // SomePlayers returns ascending indexes, so p[2] has a higher index than p[0]. That is what
    // makes the expected order of the two equal values below predictable.
    std::vector<ObjectRef> p = SomePlayers(3);
    ASSERT_EQ(p.size(), 3u);
    refs::ToPlayer(p[0])->StoreTransferStatus(4);
    refs::ToPlayer(p[1])->StoreTransferStatus(64);
    refs::ToPlayer(p[2])->StoreTransferStatus(4);
    // A player row stands first because the first row's type selects the comparison. {0, 3} has
    // the player type but index 0, so it names no player and is grouped with the club row {7, 15}.
    std::vector<ResultRow> rows{{p[0], {}}, {{0, 3}, {}}, {p[1], {}}, {{7, 15}, {}}, {p[2], {}}};
    SortRows(rows, 8);
    // Non-players keep their order in front; 64 before the two 4s, of which
    // the higher index comes first.
    EXPECT_EQ(rows[0].primary, ObjectRef(0, 3));
    EXPECT_EQ(rows[1].primary, ObjectRef(7, 15));
    EXPECT_EQ(rows[2].primary, p[1]);
    EXPECT_EQ(rows[3].primary, p[2]);
    EXPECT_EQ(rows[4].primary, p[0]);
}

TEST_F(ListRequestsTest, ClubRowsByPointsThenGoalDifferenceThenGoalsForClublessLast) {
    std::vector<ObjectRef> clubs = LeagueClubs();
    ASSERT_GE(clubs.size(), 4u);
    CompetitionTable& table = league_->GetCompetition()->GetCurrentTable();
    // The goal differences are 3-2=1, 5-2=3, 4-1=3 and 9-0=9. Club 3 has the best difference but
    // the fewest points, which proves points are compared first; clubs 1 and 2 tie on both and are
    // separated by 5 against 4 goals for.
    struct Figures {
        std::uint32_t points, goalsFor, goalsAgainst;
    };
    // club 0: 10 pts GD +1; club 1: 10 pts GD +3 GF 5; club 2: 10 pts GD +3 GF 4; club 3: 3 pts.
    const Figures figures[] = {{10, 3, 2}, {10, 5, 2}, {10, 4, 1}, {3, 9, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        // The figures go straight into the league's live table, the same one the sort reads
        // through the competition reference passed to SortRows.
        CompetitionTableRow* row = table.GetClubRow(clubs[i]);
        ASSERT_NE(row, nullptr);
        row->SetPoints(figures[i].points);
        row->SetGoalsFor(figures[i].goalsFor);
        row->SetGoalsAgainst(figures[i].goalsAgainst);
    }
    // A club of another league has no row in this table.
    ObjectRef outsider;
    // The search stops at the first existing club that the league table does not contain. The slot
    // check matters because a reference can be built for any index, including an empty slot.
    for (std::int32_t i = 1; i < world_->Clubs().SlotCount() && outsider.IsNull(); ++i) {
        const ObjectRef ref(static_cast<std::uint16_t>(i), 15);
        if (world_->Clubs().GetItem(i) && !table.ContainsClub(ref)) outsider = ref;
    }
    ASSERT_FALSE(outsider.IsNull());
    // The first row's type (15) chooses the club order; {0, 15} is no club.
    std::vector<ResultRow> rows{{{0, 15}, {}},  {clubs[0], {}}, {outsider, {}},
                                {clubs[1], {}}, {clubs[2], {}}, {clubs[3], {}}};
    // Points belong to a table, not to a club, so the sort has to be told which competition to
    // look in.
    SortRows(rows, kColumnPoints, league_->GetRef());
    // Ascending: fewer points first; equal points by goal difference, then goals for.
    EXPECT_EQ(rows[0].primary, clubs[3]);
    EXPECT_EQ(rows[1].primary, clubs[0]);
    EXPECT_EQ(rows[2].primary, clubs[2]);
    EXPECT_EQ(rows[3].primary, clubs[1]);
    EXPECT_EQ(rows[4].primary, outsider);          // no row in the table: after the others
    EXPECT_EQ(rows[5].primary, ObjectRef(0, 15));  // not a club: last
}

// The balances are 4,000,000,000 and -3,000,000,000, so they differ by 7,000,000,000. Squeezed
// into signed 32 bits they would become -294,967,296 and 1,294,967,296, and club a would wrongly
// come out lowest. The comparison has to be done in a wider type.
TEST_F(ListRequestsTest, LargeValueDifferencesDoNotReverseTheOrder) {
    std::vector<ObjectRef> clubs = LeagueClubs();
    Club* a = refs::ToClub(clubs[0]);
    Club* b = refs::ToClub(clubs[1]);
    // Income minus spending: a far above b; a subtraction in 32 bits would wrap.
    a->m_sales_fees = 4000000000u;
    a->m_purchase_fees = 0;
    b->m_sales_fees = 0;
    b->m_purchase_fees = 3000000000u;
    // Club a, with the higher balance, goes in first, so the expected result requires a real swap.
    std::vector<ResultRow> rows{{clubs[0], {}}, {clubs[1], {}}};
    SortRows(rows, kColumnTransferBalance);
    EXPECT_EQ(rows[0].primary, clubs[1]);  // lowest balance first
    EXPECT_EQ(rows[1].primary, clubs[0]);
}

TEST_F(ListRequestsTest, StaffRowsNamingNobodySortAfterTheOthers) {
    // Type 7 rows are coaches. Index 0 and index 60000 both name nobody, one as the null index and
    // the other as a slot without a coach, and they are mixed in with two real ones.
    std::vector<ResultRow> rows{{{0, 7}, {}}, {{1, 7}, {}}, {{60000, 7}, {}}, {{2, 7}, {}}};
    // Precondition of the sample world: coaches 1 and 2 must exist, otherwise they would sort with
    // the empty rows and the expected order would not hold.
    ASSERT_NE(refs::ToCoach(ObjectRef(1, 7)), nullptr);
    ASSERT_NE(refs::ToCoach(ObjectRef(2, 7)), nullptr);
    SortRows(rows, 0);
    EXPECT_EQ(rows[0].primary, ObjectRef(2, 7));
    EXPECT_EQ(rows[1].primary, ObjectRef(1, 7));
    EXPECT_EQ(rows[2].primary.type, 7);
    EXPECT_EQ(rows[3].primary.type, 7);
    // The order among rows that name nobody is left open, so either index is accepted in this
    // place.
    EXPECT_TRUE(rows[2].primary.index == 60000 || rows[2].primary.index == 0);
}

TEST_F(ListRequestsTest, RebuildWithAnUnhandledSubjectSetsFlag0x400AndAddsNothing) {
    std::vector<ResultRow> rows(5);
    ListRequest request;
    request.rows = rows.data();
    request.capacity = 5;
    // A club is a subject Rebuild has no list for. Note the two counts afterwards: the result list
    // itself reports 0, while the request gets -1, which lets its owner tell an unhandled subject
    // from a list that is merely empty.
    request.subject = ObjectRef(1, 15);
    world_->Lists().Attach(&request);
    world_->Lists().Rebuild();
    EXPECT_TRUE(world_->Clock().HasFlag(GameClock::kHoldListUnhandled));
    EXPECT_EQ(world_->Lists().Count(), 0);
    EXPECT_EQ(request.count, -1);
}

TEST_F(ListRequestsTest, StaffSearchListsOnlyUnattachedStaffOfTheAskedKind) {
    std::vector<ObjectRef> clubs = LeagueClubs();
    StartUser(clubs[0]);
    std::vector<ResultRow> rows(200);
    ListRequest request;
    request.rows = rows.data();
    request.capacity = 200;
    // The flag switches the staff kind filter on, and staffKind holds the wanted kind. Both
    // searches below run on this one request.
    request.filterFlags = ListRequest::kStaffKind;
    request.staffKind = ListRequest::kKindPhysio;
    world_->Lists().Attach(&request);
    // The request asks for physios, so the coach search has to add nothing. The count of 0 also
    // means that the rows checked afterwards come from the physio search alone.
    world_->Lists().SearchCoaches();
    EXPECT_EQ(world_->Lists().Count(), 0);
    world_->Lists().SearchPhysios();
    ASSERT_GT(request.count, 0);
    for (std::int32_t i = 0; i < request.count; ++i) {
        // Type 8 is the physio row. Each one must resolve to a person whose club reference is not
        // a club, since the search offers staff who are free to be hired.
        EXPECT_EQ(rows[static_cast<std::size_t>(i)].primary.type, 8);
        const Person* person = refs::ToPerson(rows[static_cast<std::size_t>(i)].primary);
        ASSERT_NE(person, nullptr);
        EXPECT_FALSE(person->GetClubRef().IsClub());
    }
}

// Every code with a capacity of one row and a guard row behind it: no
// builder writes past the capacity (the fixed lists included), and every
// request ends done.
TEST_F(ListRequestsTest, NoCodeWritesPastTheCapacity) {
    std::vector<ObjectRef> clubs = LeagueClubs();
    StartUser(clubs[0]);
    // The guard differs from a default row in index and type, in both the primary and the
    // secondary reference, so a builder that writes one row too many changes something that is
    // checked.
    const ResultRow guard{{0xBEEF, 0xEE}, {0xBEEF, 0xEE}};
    // The subjects vary in type, from the null reference to a league, a club and menu entries, so
    // that builders also meet subjects they were not meant for. Such a mismatch must still end
    // with done set and the limit respected.
    const ObjectRef subjects[] = {{}, league_->GetRef(), clubs[0], {29, 18}, {31, 38}, {20, 58}, {1, 0}};
    // Codes 0 and 101 lie just outside the valid range and are dispatched too. With 102 codes, 7
    // subjects and 2 capacities the loops make 1428 dispatches on one world.
    for (std::int32_t code = 0; code <= 101; ++code) {
        for (const ObjectRef& subject : subjects) {
            for (std::int32_t capacity : {1, 3}) {
                // The vector has one element more than the capacity told to the request; that last
                // element is the guard.
                std::vector<ResultRow> rows(static_cast<std::size_t>(capacity) + 1, ResultRow{});
                rows.back() = guard;
                ListRequest request;
                request.rows = rows.data();
                request.capacity = capacity;
                request.subject = subject;
                request.club = clubs[0];
                world_->Processor().SetPending(&request, code);
                world_->Processor().Dispatch();
                EXPECT_EQ(request.done, 1) << code;
                EXPECT_LE(request.count, capacity) << code;
                EXPECT_EQ(rows.back().primary, guard.primary) << "code " << code << " capacity " << capacity;
                EXPECT_EQ(rows.back().secondary, guard.secondary) << code;
            }
        }
    }
}

TEST_F(ListRequestsTest, Code16WithCapacity1WritesOneRow) {
    // Code 16 has two rows to offer when there is room. With one slot it keeps the first, and
    // count reports the rows written rather than the rows available.
    std::vector<ResultRow> rows(1);
    ListRequest request = Run(16, rows);
    EXPECT_EQ(request.count, 1);
    EXPECT_EQ(rows[0].primary, ObjectRef(31, 38));
}

TEST_F(ListRequestsTest, CodeWithoutBuilderIsDoneWithNothingChanged) {
    // 0 and 101 are out of range, the others are gaps inside it; both kinds must behave alike.
    // Done is still set for them, so a screen waiting on the request is not left hanging.
    for (std::int32_t code : {20, 70, 81, 83, 86, 98, 0, 101}) {
        std::vector<ResultRow> rows(4, ResultRow{{9, 9}, {9, 9}});
        world_->Clock().ClearFlags(GameClock::kHoldListSorted | GameClock::kHoldListUnhandled);
        ListRequest request;
        request.rows = rows.data();
        request.capacity = 4;
        // A preset count that is neither 0 nor the capacity makes any reset or refill by the
        // processor visible.
        request.count = 2;
        ListRequest before = request;
        world_->Processor().SetPending(&request, code);
        world_->Processor().Dispatch();
        EXPECT_EQ(request.done, 1) << code;
        EXPECT_EQ(request.count, before.count) << code;
        EXPECT_EQ(rows[0].primary, ObjectRef(9, 9)) << code;
        EXPECT_FALSE(world_->Clock().HasFlag(GameClock::kHoldListSorted)) << code;
    }
}

// The builder table: every code from 1 to 100 but the six above has its
// builder, and nothing outside 1..100 has one.
TEST(ListRequestCodes, EveryCodeButTheSixWithoutAListHasABuilder) {
    // HasBuilder is static, so this runs as a plain TEST without loading a world. A code that
    // gains or loses its builder has to be changed here, in the builder table and in the shared
    // count together.
    const std::int32_t withoutBuilder[] = {20, 70, 81, 83, 86, 98};
    std::int32_t builders = 0;
    // The range runs one code past the end and starts at -1, so negative, zero and too large codes
    // are all asked about.
    for (std::int32_t code = -1; code <= kLastRequestCode + 1; ++code) {
        const bool none =
            code < kFirstRequestCode || code > kLastRequestCode ||
            std::find(std::begin(withoutBuilder), std::end(withoutBuilder), code) != std::end(withoutBuilder);
        EXPECT_EQ(RequestProcessor::HasBuilder(code), !none) << code;
        builders += RequestProcessor::HasBuilder(code) ? 1 : 0;
    }
    // 100 codes less the 6 gaps gives 94, which the shared constant has to match.
    EXPECT_EQ(builders, kListRequestCodesWithBuilder);
}

TEST_F(ListRequestsTest, Capacity0KeepsTheCountAndTheSortSetsNoFlag) {
    std::vector<ResultRow> rows(1);
    ListRequest request;
    request.rows = rows.data();
    // With no room the builder adds nothing and the preset 7 stays, yet code 22 still stores its
    // default sort column. The sort that follows sees no usable rows even though the count says 7,
    // because the capacity limits it as well.
    request.capacity = 0;
    request.count = 7;
    world_->Processor().SetPending(&request, 22);
    world_->Processor().Dispatch();
    EXPECT_EQ(request.count, 7);
    EXPECT_EQ(request.done, 1);
    EXPECT_EQ(request.sortColumn, kColumnMarketValue);
    EXPECT_FALSE(world_->Clock().HasFlag(GameClock::kHoldListSorted));
}

TEST_F(ListRequestsTest, NumberAndFixedListsHoldTheirRows) {
    // Each case gives the exact rows in the exact order, since these lists are fixed. Codes 40 and
    // 41 look alike but start at 0 and at 1, and code 97 is a valid code whose list is empty.
    struct Case {
        std::int32_t code;
        std::vector<ObjectRef> rows;
    };
    const Case cases[] = {
        {40, {{0, 57}, {1, 57}, {2, 57}, {3, 57}}},
        {41, {{1, 57}, {2, 57}, {3, 57}, {4, 57}}},
        {56, {{0, 0}, {1, 0}}},
        {80, {{0, 0}, {1, 0}, {2, 0}}},
        {59, {{39, 58}, {42, 58}}},
        {58, {{1, 58}, {3, 58}, {4, 58}, {5, 58}, {6, 58}, {7, 58}}},
        {16, {{31, 38}, {32, 38}}},
        {97, {}},
    };
    for (const Case& c : cases) {
        std::vector<ResultRow> rows(30);
        ListRequest request = Run(c.code, rows);
        // Asserted rather than expected, so that a wrong count ends the test before rows are
        // compared one by one.
        ASSERT_EQ(request.count, static_cast<std::int32_t>(c.rows.size())) << c.code;
        for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(rows[i].primary, c.rows[i]) << c.code;
    }
}

TEST_F(ListRequestsTest, Code1BeforeTheFirstPointsListsClubsByNameId) {
    // The room must exceed the number of clubs by at least one, because the builder stops below
    // the capacity.
    std::vector<ResultRow> rows(40);
    ListRequest request = Run(1, rows, league_->GetRef());
    const std::int32_t clubs = league_->GetCompetition()->GetCurrentTable().RowCount();
    // Table rows count from 1 and stay below the capacity: all of them here.
    ASSERT_EQ(request.count, clubs);
    for (std::int32_t i = 1; i < request.count; ++i) {
        const Club* a = refs::ToClub(rows[static_cast<std::size_t>(i - 1)].primary);
        const Club* b = refs::ToClub(rows[static_cast<std::size_t>(i)].primary);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // Compares the numeric name ids, not the spelled names; equal ids are allowed next to each
        // other.
        EXPECT_LE(a->m_name, b->m_name);
    }
    // With capacity n at most n - 1 clubs.
    std::vector<ResultRow> three(3);
    // Counting table rows from 1 while below 3 visits rows 1 and 2, hence two clubs.
    EXPECT_EQ(Run(1, three, league_->GetRef()).count, 2);
}

TEST_F(ListRequestsTest, Code1AfterPointsListsInTableOrder) {
    std::vector<ObjectRef> clubs = LeagueClubs();
    CompetitionTable& table = league_->GetCompetition()->GetCurrentTable();
    // The last club of the list leads with 9 points, the first follows with 6.
    table.GetClubRow(clubs.back())->SetPoints(9);
    // The leader is taken from the back of the club list and the runner-up from the front, so
    // neither the original order nor its reverse would pass. Having points in the table is also
    // what takes code 1 off its order by name id.
    table.GetClubRow(clubs.front())->SetPoints(6);
    std::vector<ResultRow> rows(40);
    Run(1, rows, league_->GetRef());
    EXPECT_EQ(rows[0].primary, clubs.back());
    EXPECT_EQ(rows[1].primary, clubs.front());
}

TEST_F(ListRequestsTest, Code29OnlyLooksAtHistorySlotsBelowTheCapacity) {
    std::vector<ObjectRef> clubs = LeagueClubs();
    std::vector<ObjectRef> players = SomePlayers(2);
    // HistoryEntry gives read access, so the test casts the const away to plant entries at chosen
    // slots. They carry the current clock time because the list concerns transfers of today.
    TransferList& transfers = world_->Transfers();
    // Slots 2 and 45 hold transfers of today; with capacity 40 only slot 2 counts.
    const_cast<TransferHistoryEntry&>(transfers.HistoryEntry(2)) =
        TransferHistoryEntry{players[0], clubs[0], clubs[1], world_->Clock().GetMinutes(), 1000, 1};
    const_cast<TransferHistoryEntry&>(transfers.HistoryEntry(45)) =
        TransferHistoryEntry{players[1], clubs[1], clubs[0], world_->Clock().GetMinutes(), 4000000000u, 1};
    // Slot 45 is outside a capacity of 40 but inside the 50 used below. The capacity therefore
    // limits which slots are examined, not just how many rows are returned.
    std::vector<ResultRow> rows(40);
    ListRequest request = Run(29, rows);
    ASSERT_EQ(request.count, 1);
    EXPECT_EQ(rows[0].primary, ObjectRef(2, kRowTransfer));
    std::vector<ResultRow> more(50);
    request = Run(29, more);
    // The fees differ by 3,999,999,000, which as a signed 32-bit value would turn into
    // -294,968,296 and put the fee of 1000 first. The row's index is the history slot, not a
    // player or a club.
    ASSERT_EQ(request.count, 2);
    // Sorted by fee, highest first (a fee difference beyond 32 signed bits
    // must not reverse the order).
    EXPECT_EQ(more[0].primary, ObjectRef(45, kRowTransfer));
    EXPECT_EQ(more[1].primary, ObjectRef(2, kRowTransfer));
}

TEST_F(ListRequestsTest, Code14MenuCodesStandForTheSixMainCountries) {
    // Menu codes 18..23 list what the countries 29, 36, 34, 45, 76, 82 list.
    const std::uint16_t countries[] = {29, 36, 34, 45, 76, 82};
    std::int32_t listed = 0;
    for (std::uint16_t code = 18; code <= 23; ++code) {
        std::vector<ResultRow> byMenu(50), byCountry(50);
        const ListRequest menu = Run(14, byMenu, ObjectRef(code, kRowMenuCode));
        // The code minus 18 is the position in the array: 18 gives country 29 and 23 gives country
        // 82.
        const ObjectRef country(countries[code - 18], 18);
        const ListRequest direct = Run(14, byCountry, country);
        ASSERT_EQ(menu.count, direct.count) << code;
        listed += menu.count;
        for (std::int32_t i = 0; i < menu.count; ++i) {
            EXPECT_EQ(byMenu[static_cast<std::size_t>(i)].primary,
                      byCountry[static_cast<std::size_t>(i)].primary);
            const Competition* c =
                world_->Competitions().GetCompetition(byMenu[static_cast<std::size_t>(i)].primary.index);
            ASSERT_NE(c, nullptr);
            ASSERT_NE(c->GetDefinition(), nullptr);
            EXPECT_EQ(c->GetDefinition()->Country(), country);
        }
    }
    // Two empty lists would also agree, so at least one of the six countries has to list something
    // for the comparison to mean anything.
    EXPECT_GT(listed, 0);
    std::vector<ResultRow> none(5);
    // 17 and 24 sit on either side of the menu range and must give an empty list rather than some
    // country's.
    EXPECT_EQ(Run(14, none, ObjectRef(24, kRowMenuCode)).count, 0);
    EXPECT_EQ(Run(14, none, ObjectRef(17, kRowMenuCode)).count, 0);
}

TEST_F(ListRequestsTest, Code18IsEmptyBeforeAYearHasPassed) {
    std::vector<ResultRow> rows(11);
    EXPECT_EQ(Run(18, rows, league_->GetRef()).count, 0);
}

TEST_F(ListRequestsTest, Code18WaitsFor366DaysAfterTheFirstSeasonStart) {
    std::vector<ResultRow> rows(11);
    // 20 June 2007: the season ranking does not exist yet.
    world_->Clock().SetMinutes(PackedDate::Make(2007, 6, 20).ToMinutes());
    EXPECT_EQ(Run(18, rows, league_->GetRef()).count, 0);
    EXPECT_EQ(world_->Processor().RankingRows().Count(), 0);
    // 26 June 2007, 366 days after 25 June 2006: the ranking is built (its
    // rows are the ranking service's own).
    world_->Clock().SetMinutes(PackedDate::Make(2007, 6, 26).ToMinutes());
    Run(18, rows, league_->GetRef());
    // The same ranking is computed directly from the definitions, with the same league, period and
    // room for 11 rows. Only the counts are compared, so the test does not assume how many players
    // qualify.
    DynArray<ListRow> expected;
    expected.ResizeRows(11);
    const std::int32_t id = league_->Id();
    // The ids are passed as a pointer with a length, here an array of one.
    world_->Definitions().ListBestEleven(&id, 1, &expected, kPeriodSeason);
    ASSERT_EQ(world_->Processor().RankingRows().Count(), expected.Count());
}

TEST_F(ListRequestsTest, ManagerRowsByAbilityLowestFirstNonManagersFirst) {
    std::vector<ObjectRef> managers;
    for (std::int32_t i = 1; i < world_->Managers().SlotCount() && managers.size() < 3; ++i) {
        if (Manager* m = world_->Managers().GetItem(i)) managers.push_back(m->GetRef());
    }
    ASSERT_EQ(managers.size(), 3u);
    world_->Managers().GetItem(managers[0].index)->SetAbility(70);
    world_->Managers().GetItem(managers[1].index)->SetAbility(20);
    world_->Managers().GetItem(managers[2].index)->SetAbility(70);
    // A manager comes first to select the manager order, and {9, 3} is a player among them.
    // Abilities 70, 20, 70 give 20 and then the two 70s; ties go to the lower index, the opposite
    // of the player rows.
    std::vector<ResultRow> rows{{managers[0], {}}, {managers[1], {}}, {{9, 3}, {}}, {managers[2], {}}};
    SortRows(rows, kColumnAbility);
    EXPECT_EQ(rows[0].primary, ObjectRef(9, 3));
    EXPECT_EQ(rows[1].primary, managers[1]);
    // Equal abilities: lower index first.
    EXPECT_EQ(rows[2].primary, managers[0]);
    EXPECT_EQ(rows[3].primary, managers[2]);
}

TEST_F(ListRequestsTest, Requests123AreServedByTheWorkerTick) {
    std::vector<ResultRow> rows(30);
    ListRequest request;
    request.rows = rows.data();
    request.capacity = 30;
    // Index 0 with the player type names no single player but asks for the player list. The sample
    // world has more than enough of them, so the count reaches the full capacity of 30.
    request.subject = ObjectRef(0, 3);
    world_->Lists().Attach(&request);
    ASSERT_EQ(world_->PostRequest(kRequestRebuildList), 1);
    world_->WorkerTick();
    EXPECT_EQ(request.count, 30);
    EXPECT_EQ(request.sortColumn, kColumnMarketValue);
    // The request word returns to none once the tick has served it, which shows that the rebuild
    // was consumed and will not run again on the next tick.
    EXPECT_EQ(world_->RequestWord(), kRequestNone);
    // Re-sorted by age on request 2.
    request.sortColumn = 11;
    ASSERT_EQ(world_->PostRequest(kRequestSortList), 1);
    world_->WorkerTick();
    EXPECT_EQ(request.sorted, 1);
    for (std::int32_t i = 1; i < request.count; ++i) {
        EXPECT_GE(refs::ToPlayer(rows[static_cast<std::size_t>(i - 1)].primary)->GetAge(),
                  refs::ToPlayer(rows[static_cast<std::size_t>(i)].primary)->GetAge());
    }
    // Request 3 through the processor's posting protocol.
    std::vector<ResultRow> numbers(10);
    ListRequest list;
    list.rows = numbers.data();
    list.capacity = 10;
    // Post hands over the request together with its code, and the next tick runs the builder.
    // Afterwards the processor holds no pending request, unlike with SetPending in Run, where the
    // helper clears it itself.
    ASSERT_EQ(world_->Processor().Post(&list, 84), 1);
    world_->WorkerTick();
    EXPECT_EQ(list.done, 1);
    EXPECT_EQ(list.count, 7);
    EXPECT_EQ(world_->Processor().Pending(), nullptr);
}

TEST_F(ListRequestsTest, ListReportNamesTheRows) {
    std::vector<ResultRow> rows(3);
    ListRequest request = Run(16, rows);
    const std::string text = FormatListRows(*world_, world_->Processor(), request, 16);
    // rfind with position 0 can match at the very start alone, so this tests for the prefix
    // without fixing the rest of the text.
    EXPECT_EQ(text.rfind("List 16: 2 rows\n", 0), 0u) << text;
    ObjectRef subject;
    // The text is type:index, while ObjectRef takes the index first, so "21:7" becomes
    // ObjectRef(7, 21). Refused are a missing index, a type above 255, an index above 65535 and
    // trailing characters.
    EXPECT_TRUE(ParseListSubject("21:7", subject));
    EXPECT_EQ(subject, ObjectRef(7, 21));
    EXPECT_FALSE(ParseListSubject("21", subject));
    EXPECT_FALSE(ParseListSubject("256:1", subject));
    EXPECT_FALSE(ParseListSubject("3:70000", subject));
    EXPECT_FALSE(ParseListSubject("3:1x", subject));
}

}  // namespace
}  // namespace varnok::test

namespace varnok::test {
namespace {

// After most of a season (300 days, user at club 5): every code 1-100 on the
// subject a screen gives it. Each row's type must be one the code lists
// (the row kinds of the code table), the count stays within the capacity,
// codes that have something to list after a season list something, and the
// codes without a builder change nothing.
class ListCodesAfterSeasonTest : public ListRequestsTest {
protected:
    void SetUp() override {
        ListRequestsTest::SetUp();
        // The career has to start before the clock moves, so that the season is played with a
        // logged user and the lists about the user's club have content.
        StartUser(ObjectRef(5, 15));
        for (std::int32_t day = 0; day < 300; ++day) {
            // One day is 1440 minutes. The target is taken from the current time rather than the
            // start, so a tick that runs past its target does not shorten the next day.
            const std::uint32_t target = world_->Clock().GetMinutes() + 1440;
            world_->Clock().SetTarget(target);
            // A single tick may stop short of the target, so up to 8 are allowed per day. The
            // bound and the assertion after it turn a stalled clock into a failure that names the
            // day instead of an endless loop.
            for (std::int32_t run = 0; run < 8 && world_->Clock().GetMinutes() < target; ++run)
                world_->WorkerTick();
            ASSERT_GE(world_->Clock().GetMinutes(), target) << "day " << day;
        }
    }
};

TEST_F(ListCodesAfterSeasonTest, Code33ClubModesSelectTheirMatchesSortedByKickOff) {
    const ObjectRef club = LeagueClubs()[0];
    const FixtureSystem* fixtures = world_->Competitions().GetFixtureSystem();
    struct Mode {
        std::uint32_t mode;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        bool (*keeps)(const Fixture&);
    };
    const Mode modes[] = {
        {0, [](const Fixture&) { return true; }},
        {1, [](const Fixture& f) { return f.IsLeagueMatch() && !f.IsEuropeanMatch() && !f.IsFriendly(); }},
        {3, [](const Fixture& f) { return f.IsEuropeanMatch(); }},
        {4, [](const Fixture& f) { return f.IsLeagueMatch() && f.IsFriendly(); }},
        {9, [](const Fixture&) { return false; }},
    };
    std::int32_t all = 0;
    for (const Mode& m : modes) {
        std::vector<ResultRow> rows(200);
        ListRequest request;
        request.rows = rows.data();
        request.capacity = 200;
        request.subject = club;
        request.club = club;
        // For a club subject, code 33 reads filterFlags as a mode number. Mode 0 keeps every match
        // of the club, and 9 stands for a mode that selects none.
        request.filterFlags = m.mode;
        world_->Processor().SetPending(&request, 33);
        world_->Processor().Dispatch();
        if (m.mode == 0) all = request.count;
        // Starts at 0 for each mode, so the first row passes and each later one must kick off no
        // earlier than the row before it.
        std::uint32_t last = 0;
        for (std::int32_t i = 0; i < request.count; ++i) {
            const Fixture* f = fixtures->GetFixture(rows[static_cast<std::size_t>(i)].primary);
            ASSERT_NE(f, nullptr);
            EXPECT_TRUE(f->HasClub(club));
            EXPECT_TRUE(m.keeps(*f)) << "mode " << m.mode;
            EXPECT_GE(f->KickOffMinutes(), last);
            last = f->KickOffMinutes();
            // The row carries two references: the primary is the fixture and the secondary is the
            // definition it belongs to.
            EXPECT_EQ(rows[static_cast<std::size_t>(i)].secondary, f->GetDefinitionRef());
        }
        if (m.mode == 9) {
            EXPECT_EQ(request.count, 0);
        }
    }
    EXPECT_GT(all, 0);
}

TEST_F(ListCodesAfterSeasonTest, EveryCodeListsItsOwnKindsOfRows) {
    // The index comes first and the type second: league is entry 1 of type 21, club is entry 5 of
    // type 15, the same club the user was given in SetUp.
    const ObjectRef league(1, 21), club(5, 15), country(29, 18), europe(31, 38), menu(20, 58),
        competition(1, 63);
    struct Case {
        std::int32_t code;
        ObjectRef subject;
        std::vector<std::uint8_t> types;
        // False means that an empty list is accepted, not that it is required. Code 97 is the
        // exception in effect: its list of types is empty, so any row at all would fail.
        bool listsSomething;
        // Set for lists that may contain placeholder rows with index 0. Those are skipped in the
        // type check; for the other codes such rows must have a listed type too.
        bool emptyRowsAllowed = false;
    };
    const std::vector<Case> cases{
        {1, league, {15}, true},
        {2, league, {40}, true},
        {3, {}, {15}, true},
        {4, league, {41}, true},
        {5, league, {3}, true},
        {6, league, {15}, true},
        {7, league, {45}, false},
        {8, league, {46}, false},
        {9, league, {47}, false},
        {10, league, {48}, false},
        {11, league, {49}, false},
        {12, league, {50}, false},
        {13, league, {51}, false},
        {14, country, {63}, true},
        {14, menu, {63}, false},
        {15, country, {38}, false},
        {16, {}, {38}, true},
        {17, league, {3}, false},
        {18, league, {3}, false},
        {19, league, {43}, true},
        {21, league, {3}, true},
        {22, club, {3}, true},
        {23, club, {3}, false},
        {24, {}, {3}, false},
        {25, {}, {3}, false},
        {26, country, {3}, false, true},
        {27, league, {4, 23}, true},
        {28, {}, {4, 23}, true},
        {29, {}, {52}, true},
        {30, club, {6, 7, 8, 26}, true},
        {31, club, {6, 7, 8, 26}, true},
        {32, club, {13, 6, 7, 8, 26}, true, true},
        {33, league, {14}, true},
        {34, {}, {18}, true},
        {35, {}, {18}, true},
        {36, {}, {18, 38}, true},
        {37, league, {15}, true},
        {38, league, {15}, true},
        {39, league, {15}, false},
        {40, {}, {57}, true},
        {41, {}, {57}, true},
        {42, {}, {3}, false, true},
        {43, {}, {3}, false, true},
        {44, {}, {3}, false},
        {45, {}, {3}, false},
        {46, {}, {22}, true},
        {47, {}, {0}, false},
        {48, {}, {3}, false, true},
        {53, {}, {3}, false, true},
        {54, {}, {3}, false, true},
        {55, {}, {0}, true},
        {56, {}, {0}, true},
        {57, {}, {0}, true},
        {58, {}, {58}, true},
        {59, {}, {58}, true},
        {60, {}, {58}, true},
        {61, {}, {58}, true},
        {62, {}, {58}, true},
        {63, {}, {58}, true},
        {64, {}, {58}, true},
        {65, {}, {58}, true},
        {66, {}, {58}, true},
        {67, {}, {58}, true},
        {68, {}, {58}, true},
        {69, {}, {15}, false},
        {71, {}, {30}, true},
        {72, {}, {33}, true},
        {73, {}, {60}, true},
        {74, league, {0}, true},
        {75, europe, {0, 63}, false},
        {76, competition, {0}, true},
        {77, europe, {63}, false},
        {78, {}, {0}, true},
        {79, {}, {0}, true},
        {80, {}, {0}, true},
        {82, {}, {0}, true},
        {84, {}, {0}, true},
        {85, {3, 0}, {0}, true},
        {87, {}, {18}, true},
        {88, {}, {0}, true},
        {89, {}, {0}, false},
        {90, {}, {3}, false, true},
        {91, {}, {3}, true},
        {92, {}, {0}, false},
        {93, {}, {38, 21}, true},
        {94, {}, {14}, false},
        {95, {}, {3}, false},
        {96, {}, {3}, false},
        {97, {}, {}, false},
        {99, {}, {59}, false},
        {100, {}, {59}, false},
    };
    for (const Case& c : cases) {
        std::vector<ResultRow> rows(60);
        ListRequest request = Run(c.code, rows, c.subject);
        EXPECT_EQ(request.done, 1) << c.code;
        // Rules out -1 as well, and is asserted because the row loop depends on a sensible count.
        ASSERT_GE(request.count, 0) << c.code;
        EXPECT_LE(request.count, 60) << c.code;
        if (c.listsSomething) {
            EXPECT_GT(request.count, 0) << "code " << c.code;
        }
        for (std::int32_t i = 0; i < request.count; ++i) {
            const ObjectRef row = rows[static_cast<std::size_t>(i)].primary;
            if (c.emptyRowsAllowed && row.index == 0) continue;
            const bool known = std::find(c.types.begin(), c.types.end(), row.type) != c.types.end();
            // The type is widened to int so that the failure message prints a number instead of a
            // character.
            EXPECT_TRUE(known) << "code " << c.code << " row " << i << " type " << int{row.type};
        }
    }
    for (std::int32_t code : {20, 70, 81, 83, 86, 98}) {
        std::vector<ResultRow> rows(5);
        ListRequest request;
        request.rows = rows.data();
        request.capacity = 5;
        // No list is expected from these codes, so the preset 3 has to survive the dispatch even
        // after a season has filled the world.
        request.count = 3;
        world_->Processor().SetPending(&request, code);
        world_->Processor().Dispatch();
        EXPECT_EQ(request.count, 3) << code;
        EXPECT_EQ(request.done, 1) << code;
    }
}

TEST_F(ListRequestsTest, Code91KeepsTheFirstOfEqualRatingsAndNeedsAsManyAppearances) {
    const ObjectRef clubRef(5, 15);
    StartUser(clubRef);
    const Club* club = refs::ToClub(clubRef);
    ASSERT_NE(club, nullptr);
    RefList members;
    members.Allocate(100);
    club->GetRoster()->ListMembers(ObjectType::kPlayer, members);
    ASSERT_GE(members.Count(), 4);
    // Every player of the club starts from zero, so that ratings already in the sample world
    // cannot decide the result. The European appearances stay at zero throughout, which leaves the
    // domestic ones as the total.
    for (const ObjectRef& ref : members) {
        Player* p = refs::ToPlayer(ref);
        p->SetSeasonDomesticRatingSum(0);
        p->SetDomesticAppearances(0);
        p->SetEuropeanAppearances(0);
    }
    // Takes the sum of ratings, not the average: 700 over 10 appearances is 70, 400 over 5 is 80
    // and 900 over 12 is 75.
    auto set = [&](std::int32_t i, std::int32_t apps, std::int32_t sum) {
        Player* p = refs::ToPlayer(members.Data()[i]);
        p->SetDomesticAppearances(apps);
        p->SetSeasonDomesticRatingSum(sum);
    };
    set(0, 10, 700);  // average 70
    set(1, 10, 700);  // equal: the first stays
    set(2, 5, 400);   // 80 but fewer appearances: not taken
    // One row is enough, since code 91 is expected to name a single player. Going through the
    // members in order, the second 70 does not replace the first, and the 80 fails because 5
    // appearances are fewer than 10.
    std::vector<ResultRow> rows(1);
    ASSERT_EQ(Run(91, rows).count, 1);
    EXPECT_EQ(rows[0].primary, members.Data()[0]);
    set(3, 12, 900);  // 75 with more appearances: taken
    // Now 75 beats 70 and 12 appearances are at least 10, so the fourth member replaces the first.
    // Running the code again on the same vector also shows that the old row is overwritten rather
    // than added to.
    ASSERT_EQ(Run(91, rows).count, 1);
    EXPECT_EQ(rows[0].primary, members.Data()[3]);
}

}  // namespace
}  // namespace varnok::test
