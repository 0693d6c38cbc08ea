#include "competitions/table_orders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/random.h"
#include "competitions/competition_table.h"
#include "people/club.h"
#include "tests/competitions/table_fixture.h"
#include "world/club_table.h"
#include "world/game_world.h"

namespace varnok::test {
namespace {

using Order = std::vector<std::uint32_t>;

struct OrderCase {
    const char* name;
    std::int32_t mode;
    std::vector<RowFigures> rows;
    Order expected;
};

// Each case: rows in slots 1.., one sort, the resulting club order; capacity
// one above the rows so an empty slot takes part.
TEST(TableOrders, EachModeOrdersRowsByItsKeyWithEmptySlotsLast) {
    const std::vector<OrderCase> cases{
        {"points first", 1, {{1, 3, 1, 1}, {2, 9, 0, 5}, {3, 6, 2, 2}}, {2, 3, 1, 0}},
        {"level points: goal difference", 1, {{1, 6, 2, 2}, {2, 6, 5, 1}, {3, 6, 1, 3}}, {2, 1, 3, 0}},
        {"level points and difference: goals for",
         1,
         {{1, 6, 3, 2}, {2, 6, 5, 4}, {3, 6, 1, 0}},
         {2, 1, 3, 0}},
        {"group beats points", 1, {{1, 30, 0, 0, 0, 0, 1}, {2, 0, 0, 0, 0, 0, 0}}, {2, 1, 0}},
        {"goal difference", 2, {{1, 0, 1, 4}, {2, 0, 6, 1}, {3, 0, 2, 2}}, {2, 3, 1, 0}},
        {"goals for", 3, {{1, 0, 1}, {2, 0, 7}, {3, 0, 3}}, {2, 3, 1, 0}},
        {"conceded most on top", 4, {{1, 0, 0, 1}, {2, 0, 0, 9}, {3, 0, 0, 4}}, {2, 3, 1, 0}},
        {"won", 5, {{1, 0, 0, 0, 2}, {2, 0, 0, 0, 5}, {3, 0, 0, 0, 0}}, {2, 1, 3, 0}},
        {"lost", 6, {{1, 0, 0, 0, 0, 2}, {2, 0, 0, 0, 0, 5}, {3, 0, 0, 0, 0, 0}}, {2, 1, 3, 0}},
        {"mode 0 keeps the order", 0, {{1, 0}, {2, 9}, {3, 5}}, {1, 2, 3, 0}},
        {"mode 11 keeps the order", 11, {{1, 0}, {2, 9}, {3, 5}}, {1, 2, 3, 0}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        CompetitionTable table;
        FillTable(table, c.rows, static_cast<std::int32_t>(c.rows.size()) + 1);
        EXPECT_EQ(table.Sort(c.mode), 1);
        EXPECT_EQ(ClubOrder(table), c.expected);
    }
}

TEST(TableOrders, EqualRowsCompareEqualAndEmptySlotsFollowRows) {
    const CompetitionTableRow a = MakeRow({1, 6, 3, 1});
    const CompetitionTableRow b = MakeRow({2, 6, 3, 1});
    for (std::int32_t mode : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(mode);
        TableRowCompare compare = TableOrderForMode(mode);
        ASSERT_NE(compare, nullptr);
        EXPECT_EQ(compare(&a, &b), 0);
        EXPECT_EQ(compare(nullptr, nullptr), 0);
        EXPECT_GT(compare(nullptr, &a), 0);
        EXPECT_LT(compare(&a, nullptr), 0);
    }
    EXPECT_EQ(TableOrderForMode(0), nullptr);
    EXPECT_EQ(TableOrderForMode(11), nullptr);
}

TEST(TableOrders, RandomOrderDrawsTwoNumbersPerComparisonOfOneGroup) {
    const CompetitionTableRow a = MakeRow({1, 0});
    const CompetitionTableRow b = MakeRow({2, 0});
    const CompetitionTableRow upper = MakeRow({3, 0, 0, 0, 0, 0, 1});
    SetGlobalRandomState(1);
    // 16807 and 16807^2 mod (2^31 - 1) = 282475249: lhs draws first.
    EXPECT_EQ(CompareTableRowsRandomly(&a, &b), 16807 - 282475249);
    EXPECT_EQ(GlobalRandomState(), 282475249u);
    // Different groups and empty slots draw nothing.
    EXPECT_LT(CompareTableRowsRandomly(&a, &upper), 0);
    EXPECT_EQ(CompareTableRowsRandomly(nullptr, nullptr), 1);
    EXPECT_EQ(CompareTableRowsRandomly(nullptr, &a), 1);
    EXPECT_EQ(CompareTableRowsRandomly(&a, nullptr), -1);
    EXPECT_EQ(GlobalRandomState(), 282475249u);
}

TEST(TableOrders, SortingByRandomOrderWithPinnedSeedGivesPinnedOrderAndDraws) {
    CompetitionTable table;
    FillTable(table, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0, 0, 0, 0, 0, 1}}, 5);
    SetGlobalRandomState(54321);
    table.Sort(7);
    // Literal results of this sort routine on seed 54321: the order, and the
    // generator state 972381458, ten steps on from 54321: the merge compares
    // rows of group 0 five times (two pairs, then three steps of the merge of
    // the pairs) and the group-1 row never draws.
    EXPECT_EQ(ClubOrder(table), (Order{1, 4, 3, 2, 5}));
    EXPECT_EQ(GlobalRandomState(), 972381458u);
    std::uint32_t state = 54321;
    for (int i = 0; i < 10; ++i) state = MinStdStep(state);
    EXPECT_EQ(state, 972381458u);
}

TEST(TableOrders, SortingByRandomOrderTwiceKeepsGroupsAndReordersWithinThem) {
    CompetitionTable table;
    FillTable(table,
              {{1, 0, 0, 0, 0, 0, 1}, {2, 0}, {3, 0, 0, 0, 0, 0, 1}, {4, 0}, {5, 0}, {6, 0, 0, 0, 0, 0, 1}},
              6);
    SetGlobalRandomState(777);
    table.Sort(7);
    const Order first = ClubOrder(table);
    table.Sort(7);
    const Order second = ClubOrder(table);
    EXPECT_NE(first, second);
    for (const Order& order : {first, second}) {
        for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(order[i] == 2 || order[i] == 4 || order[i] == 5);
        for (std::size_t i = 3; i < 6; ++i) EXPECT_TRUE(order[i] == 1 || order[i] == 3 || order[i] == 6);
    }
}

TEST(TableOrders, StrengthOrderReadsTheClubsAndKeepsGroups) {
    FakeClubs clubs({{1, {40}}, {2, {90}}, {3, {300}}, {4, {70}}});
    CompetitionTable table;
    // Club 3's strength 300 compares by its low byte, 44; club 9 is not in
    // the clubs table and counts 0.
    FillTable(table, {{1, 0}, {2, 0}, {3, 0}, {9, 0}, {4, 0, 0, 0, 0, 0, 1}}, 6);
    table.Sort(8);
    EXPECT_EQ(ClubOrder(table), (Order{2, 3, 1, 9, 4, 0}));
}

TEST(TableOrders, FigureAndNameOrdersIgnoreGroupsAndPutUnknownClubsLast) {
    FakeClubs clubs({{1, {0, 12, 500}}, {2, {0, 127, 40}}, {3, {0, 60, 9000}}});
    CompetitionTable table;
    FillTable(table, {{7, 0}, {1, 0, 0, 0, 0, 0, 1}, {2, 0, 0, 0, 0, 0, 2}, {3, 0}}, 5);
    // An empty slot and a row whose club is unknown each answer -1 as lhs
    // against the other, so their order is whatever this sort routine leaves
    // (pinned here); every row with a club comes before both.
    table.Sort(9);
    EXPECT_EQ(ClubOrder(table), (Order{2, 3, 1, 0, 7}));
    table.Sort(10);
    EXPECT_EQ(ClubOrder(table), (Order{2, 1, 3, 7, 0}));
}

TEST(TableOrders, FigureAndNameOrdersWithoutClubsTableAnswerNoClub) {
    const CompetitionTableRow a = MakeRow({1, 0});
    const CompetitionTableRow b = MakeRow({2, 0});
    // With nothing connected every club is missing: rhs missing means lhs first.
    EXPECT_EQ(CompareTableRowsByClubFigure(&a, &b), -1);
    EXPECT_EQ(CompareTableRowsByClubName(&a, &b), -1);
    EXPECT_EQ(CompareTableRowsByClubName(nullptr, nullptr), 0);
    EXPECT_EQ(CompareTableRowsByClubName(&a, nullptr), -1);
}

TEST(TableOrders, FigureAndNameOrdersReadTheWorldsClubsTable) {
    GameWorld world;
    ASSERT_EQ(CurrentWorld(), &world);
    ASSERT_EQ(world.Clubs().CreateTable(), 0);
    const std::uint16_t names[] = {0, 300, 20, 4000};
    const std::uint32_t figures[] = {0, 90, 5, 40};
    for (std::uint16_t i = 1; i <= 3; ++i) {
        ASSERT_EQ(world.Clubs().AddAt(i), i);
        Club& club = *world.Clubs().GetItem(i);
        club.m_name = names[i];
        club.m_scheme_strength_word = Club::TableFigure::Set(club.m_scheme_strength_word, figures[i]);
    }
    CompetitionTable table;
    // Club 9 is not in the clubs table: it and the empty slot go after every
    // club of the table, in whatever order the sort leaves them.
    FillTable(table, {{9, 0}, {1, 0}, {2, 1}, {3, 0}}, 5);
    const auto firstThree = [&] {
        const Order order = ClubOrder(table);
        return Order(order.begin(), order.begin() + 3);
    };
    table.Sort(10);
    EXPECT_EQ(firstThree(), (Order{2, 1, 3}));
    table.Sort(9);
    EXPECT_EQ(firstThree(), (Order{1, 3, 2}));
}

TEST(TableOrders, SortRowsRefusesNullComparatorAndTableWithoutRows) {
    CompetitionTable table;
    ASSERT_EQ(table.Create("Comp Table", 3), 0);
    EXPECT_FALSE(table.SortRows(&CompareTableRows));
    table.AddClub(ObjectRef(5, 15));
    EXPECT_FALSE(table.SortRows(nullptr));
    EXPECT_TRUE(table.SortRows(&CompareTableRows));
    EXPECT_EQ(ClubOrder(table), (Order{5, 0, 0}));
}

}  // namespace
}  // namespace varnok::test
