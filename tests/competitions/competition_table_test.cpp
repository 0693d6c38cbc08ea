/*
 * Checks the rows, results, sorting, shuffling and saved record of a competition table. The tests
 * fill a CompetitionTable with FillTable, act on it, then read single rows through GetClubRow or
 * the whole order through ClubOrder. The competition passed to AddResult supplies the points for a
 * win and a draw. Row positions count from 1. The saved record has a fixed layout, which
 * TableRecord writes by hand so that loading can be tried with counts that do not match the rows.
 */
#include "competitions/competition_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "base/byte_io.h"
#include "base/random.h"
#include "competitions/competition.h"
#include "tests/competitions/table_fixture.h"

namespace varnok::test {
namespace {

using Order = std::vector<std::uint32_t>;

// A competition with points_win 3 and points_draw 1.
void SetThreeOnePoints(Competition& c) {
    // Set takes a word and a value and returns the changed word, so the calls nest: the draw
    // points go in first, then the win points into that result, and the other fields of the word
    // stay as they were.
    c.SetRules1(Competition::PointsWinField::Set(Competition::PointsDrawField::Set(c.Rules1(), 1), 3));
}

FixtureResult Result(std::uint16_t home, std::uint16_t away, std::int32_t hg, std::int32_t ag,
                     std::uint16_t winner, bool shootout = false) {
    // The winner is given apart from the goals, because a shoot-out has one at level scores.
    // Winner id 0 leaves the reference empty, which is how a draw is passed.
    FixtureResult r;
    r.home = ObjectRef(home, ObjectType::kClub);
    r.away = ObjectRef(away, ObjectType::kClub);
    r.winner = winner ? ObjectRef(winner, ObjectType::kClub) : ObjectRef();
    r.homeGoals = hg;
    r.awayGoals = ag;
    r.shootout = shootout;
    return r;
}

TEST(CompetitionTable, WinDrawAndShootoutResultsReachTheRows) {
    Competition c;
    SetThreeOnePoints(c);
    CompetitionTable table;
    // Each row starts with the club id and its points; the last argument is the number of slots.
    FillTable(table, {{1, 0}, {2, 0}}, 2);
    EXPECT_EQ(table.AddResult(c, Result(1, 2, 2, 0, 1)), 1);
    // Both pointers are taken once and read again after later results. AddResult reorders the
    // table, with club 2 on top at the end, yet each pointer keeps showing its own club's row.
    const CompetitionTableRow* home = table.GetClubRow(ObjectRef(1, ObjectType::kClub));
    const CompetitionTableRow* away = table.GetClubRow(ObjectRef(2, ObjectType::kClub));
    EXPECT_EQ(home->Points(), 3u);
    EXPECT_EQ(home->Won(), 1u);
    EXPECT_EQ(home->GoalsFor(), 2u);
    EXPECT_EQ(away->Lost(), 1u);
    EXPECT_EQ(away->GoalsAgainst(), 2u);

    EXPECT_EQ(table.AddResult(c, Result(1, 2, 2, 2, 0)), 1);
    EXPECT_EQ(home->Points(), 4u);
    EXPECT_EQ(home->Drawn(), 1u);
    EXPECT_EQ(away->Points(), 1u);
    EXPECT_EQ(away->GoalsFor(), 2u);
    EXPECT_EQ(away->GoalsAgainst(), 4u);

    // A shoot-out win counts four times points_win.
    EXPECT_EQ(table.AddResult(c, Result(1, 2, 1, 1, 2, true)), 1);
    // One point from the draw plus 4 x 3 makes 13, which lifts club 2 above club 1 on 4.
    EXPECT_EQ(away->Points(), 13u);
    EXPECT_EQ(away->Won(), 1u);
    EXPECT_EQ(ClubOrder(table), (Order{2, 1}));
}

TEST(CompetitionTable, ResultWithClubMissingFromTable) {
    Competition c;
    SetThreeOnePoints(c);
    CompetitionTable table;
    FillTable(table, {{1, 0}, {2, 0}}, 2);
    // Home missing: nothing changes.
    EXPECT_EQ(table.AddResult(c, Result(9, 1, 1, 0, 9)), 0);
    // Club 1 is the away side and does have a row, yet it takes no loss: a missing home club ends
    // the call before the away row is touched.
    EXPECT_EQ(table.GetClubRow(ObjectRef(1, ObjectType::kClub))->Lost(), 0u);
    // Away missing: the home row keeps the result.
    EXPECT_EQ(table.AddResult(c, Result(2, 9, 1, 0, 2)), 0);
    // The home row is credited although the call returns 0, so a return of 0 does not mean that
    // the table is unchanged.
    EXPECT_EQ(table.GetClubRow(ObjectRef(2, ObjectType::kClub))->Points(), 3u);
    CompetitionTableRow row = MakeRow({5, 0});
    // The row belongs to club 5, which played on neither side, so there is nothing to add.
    EXPECT_EQ(CompetitionTable::AddResultToRow(row, c, Result(1, 2, 1, 0, 1)), 0);
}

TEST(CompetitionTable, CountersWrapWithinTheirWidths) {
    CompetitionTableRow row;
    // Goals and points wrap at 8 bits and won at 6: 255 + 1 and 63 + 1 come round to 0, and 255 +
    // 2 = 257 leaves 1.
    row.SetGoalsFor(255);
    row.AddGoalsFor(1);
    EXPECT_EQ(row.GoalsFor(), 0u);
    row.SetWon(63);
    row.AddWon(1);
    EXPECT_EQ(row.Won(), 0u);
    row.SetPoints(255);
    row.AddPoints(2);
    EXPECT_EQ(row.Points(), 1u);
    EXPECT_EQ(row.Lost(), 0u);  // nothing carried into the neighbour
}

TEST(CompetitionTable, AddClubRefusesTwiceWrongTypeAndFullTable) {
    CompetitionTable table;
    EXPECT_EQ(table.AddClub(ObjectRef(1, ObjectType::kClub)), nullptr);  // no slots
    ASSERT_EQ(table.Create("Comp Table", 2), 0);
    EXPECT_NE(table.AddClub(ObjectRef(1, ObjectType::kClub)), nullptr);
    // None of these three refusals uses up a slot: club 1 is already in, a player is not a club,
    // and id 0 is not accepted. The second slot is therefore still free for club 2.
    EXPECT_EQ(table.AddClub(ObjectRef(1, ObjectType::kClub)), nullptr);
    EXPECT_EQ(table.AddClub(ObjectRef(2, ObjectType::kPlayer)), nullptr);
    EXPECT_EQ(table.AddClub(ObjectRef(0, ObjectType::kClub)), nullptr);
    EXPECT_NE(table.AddClub(ObjectRef(2, ObjectType::kClub)), nullptr);
    EXPECT_EQ(table.AddClub(ObjectRef(3, ObjectType::kClub)), nullptr);
    EXPECT_EQ(table.RowCount(), 2);
    // Positions start at 1 and -1 means not found. The type has to match as well, so a player with
    // id 2 does not find club 2.
    EXPECT_EQ(table.GetClubRowIndex(ObjectRef(2, ObjectType::kClub)), 2);
    EXPECT_EQ(table.GetClubRowIndex(ObjectRef(2, ObjectType::kPlayer)), -1);
    EXPECT_EQ(table.GetClubAt(1), ObjectRef(1, ObjectType::kClub));
    RefList clubs;
    EXPECT_EQ(table.ListClubs(clubs), 2);
}

TEST(CompetitionTable, SplitIntoHalvesThenGroupsKeepHalvesApart) {
    CompetitionTable table;
    std::vector<RowFigures> rows;
    // Points equal the club id, so a sorted table runs from club 12 down to club 1.
    for (std::uint32_t club = 1; club <= 12; ++club) rows.push_back({club, club});
    FillTable(table, rows, 12);
    // The rows went in with the fewest points first, so the order below shows that the split sorts
    // before it numbers the groups.
    EXPECT_EQ(table.SplitIntoHalves(), 1);
    EXPECT_EQ(ClubOrder(table), (Order{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    for (std::int32_t i = 1; i <= 12; ++i) EXPECT_EQ(table.RowAt(i)->Group(), i <= 6 ? 1u : 2u);
    // Club 1 gets the most goals; modes 1-8 still keep it in the lower half.
    table.GetClubRow(ObjectRef(1, ObjectType::kClub))->SetGoalsFor(99);
    table.Sort(3);
    // The group is compared before the goals: with 99 goals club 1 leads the lower half at
    // position 7, but passes the upper half only once the groups are cleared.
    EXPECT_EQ(table.RowAt(7)->ClubId(), 1u);
    table.ClearGroups();
    table.Sort(3);
    EXPECT_EQ(table.RowAt(1)->ClubId(), 1u);
}

TEST(CompetitionTable, ShuffleSortsBySeedingThenSwapsAmongAllButLast) {
    // The second figure of each club is its seeding, equal to its id here. The rows all hold 0
    // points, so the seeding decides the order before the swaps.
    FakeClubs clubs({{1, {0, 1}},
                     {2, {0, 2}},
                     {3, {0, 3}},
                     {4, {0, 4}},
                     {5, {0, 5}},
                     {6, {0, 6}},
                     {7, {0, 7}},
                     {8, {0, 8}},
                     {9, {0, 9}},
                     {10, {0, 10}},
                     {11, {0, 11}},
                     {12, {0, 12}},
                     {13, {0, 13}},
                     {14, {0, 14}},
                     {15, {0, 15}},
                     {16, {0, 16}}});
    CompetitionTable table;
    std::vector<RowFigures> rows;
    for (std::uint32_t club = 1; club <= 16; ++club) rows.push_back({club, 0});
    FillTable(table, rows, 16);
    // Must come directly before the shuffle: any other draw in between would change the swaps and
    // break the fixed order at the end.
    SetGlobalRandomState(54321);
    EXPECT_EQ(table.ShuffleRows(), 1);
    const Order order = ClubOrder(table);
    // Seeding order 16..1, then 4 swaps among slots 1-15: club 1 (slot 16) stays.
    EXPECT_EQ(order.back(), 1u);
    std::uint32_t moved = 0;
    // Before the swaps, index i held club 16 - i. Four swaps can move at most eight clubs; with
    // this seed five move, because clubs 12, 10, 6, 4 and 3 pass round in one ring.
    for (std::size_t i = 0; i < 15; ++i) moved += order[i] != 16 - i ? 1 : 0;
    EXPECT_GE(moved, 2u);
    EXPECT_LE(moved, 8u);
    // The swaps drawn from seed 54321 (a regression value of this routine).
    EXPECT_EQ(order, (Order{16, 15, 14, 13, 10, 11, 3, 9, 8, 7, 4, 5, 12, 6, 2, 1}));
}

TEST(CompetitionTable, CopyToCopiesRowsOwnerAndNameAndSorts) {
    Competition c;
    CompetitionTable table;
    FillTable(table, {{1, 1}, {2, 5}}, 3);
    table.SetOwner(&c);
    CompetitionTable other;
    // The second argument asks for a sorted copy: club 2 with 5 points leads there, while the
    // source keeps its filling order. The trailing 0 is the third slot, which is empty.
    EXPECT_EQ(table.CopyTo(other, 1), 1);
    EXPECT_EQ(other.Owner(), &c);
    EXPECT_STREQ(other.Name(), "Comp Table");
    EXPECT_EQ(other.Capacity(), 3);
    EXPECT_EQ(ClubOrder(other), (Order{2, 1, 0}));
    EXPECT_EQ(ClubOrder(table), (Order{1, 2, 0}));
    // Copying a table onto itself must not empty the rows before they are read.
    EXPECT_EQ(table.CopyTo(table, 1), 1);
    EXPECT_EQ(table.RowCount(), 2);
}

TEST(CompetitionTable, SaveRecordRoundTripAndChecksum) {
    CompetitionTable table;
    // The second row holds figures at the top of their widths, such as 63 in six bits and 255 in
    // eight, so a field that is cut or shifted on the way through the record would show.
    FillTable(table, {{1, 7, 9, 3, 2, 1, 1}, {2, 250, 255, 0, 63, 63, 2}}, 4);
    table.RowAt(2)->SetDrawn(33);
    const std::array<ObjectRef, 3> firstYear{ObjectRef(1, ObjectType::kClub), ObjectRef(2, ObjectType::kClub),
                                             ObjectRef(4, ObjectType::kClub)};
    table.SetFirstYearClubs(firstYear, 3);
    // Filled with 0xAA and not with zeros, so a byte that SaveRecord left alone could not pass for
    // a saved zero.
    std::vector<std::uint8_t> record(CompetitionTable::kRecordSize, 0xAA);
    table.SaveRecord(record);
    ByteReader in(record.data(), record.size());
    EXPECT_EQ(in.i32(), 2);
    // The offset follows from the layout: 4 bytes of row count, 100 rows of 12 bytes, 4 bytes of
    // first-year count and 100 ids of 2 bytes make 1408.
    in.seek(1408);
    EXPECT_EQ(in.u16(), 1111);

    CompetitionTable loaded;
    loaded.LoadRecord(record);
    EXPECT_EQ(loaded.RowCount(), 2);
    EXPECT_EQ(loaded.Checksum(), table.Checksum());
    const CompetitionTableRow* row = loaded.GetClubRow(ObjectRef(2, ObjectType::kClub));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Points(), 250u);
    EXPECT_EQ(row->Drawn(), 33u);
    EXPECT_EQ(row->Group(), 2u);
    ASSERT_NE(loaded.FirstYearClubs(), nullptr);
    EXPECT_EQ(loaded.FirstYearClubs()->Count(), 3);
    // Checksum from the literal figures: first-year (15 << 24 | id) x 3 and
    // every row's fields.
    const std::uint32_t expected = 3u * (15u << 24) + 1 + 2 + 4 + (1 + 7 + 2 + 1 + 0 + 1 + 9 + 3) +
                                   (2 + 250 + 63 + 63 + 33 + 2 + 255 + 0);
    // The rows add 24 and 668, the first-year ids 7, and the type bytes 45 x 2^24, which still
    // fits 32 bits. The two empty slots add nothing.
    EXPECT_EQ(table.Checksum(), expected);
}

// A record written by hand: row count, row records, first-year count, ids.
std::vector<std::uint8_t> TableRecord(std::int32_t rows, const std::vector<std::uint32_t>& clubs,
                                      std::int32_t firstYear, const std::vector<std::uint16_t>& ids) {
    // Both counts are written as given and need not match the lists, so a record can claim more
    // rows than it holds.
    ByteWriter out;
    out.i32(rows);
    for (std::uint32_t club : clubs) {
        // A row record is 12 bytes: the club id, one byte of 3 and seven zero bytes.
        out.u32(club);
        out.u8(3);
        out.zeros(7);
    }
    // Pads the row area to 4 + 100 x 12 bytes. More than 100 clubs, or more than 100 ids further
    // down, would make the size to pad negative.
    out.zeros(1204 - out.size());
    out.i32(firstYear);
    for (std::uint16_t id : ids) out.u16(id);
    out.zeros(1408 - out.size());
    out.u16(1111);
    out.u16(0);
    return out.take();
}

TEST(CompetitionTable, LoadRecordSkipsDuplicateAndZeroClubsAndClampsCounts) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> record;
        std::int32_t rows;
        std::int32_t firstYear;
    };
    const std::vector<Case> cases{
        {"duplicate_club_row", TableRecord(3, {4, 4, 5}, 0, {}), 2, -1},
        {"zero_club_row", TableRecord(2, {0, 6}, 0, {}), 1, -1},
        {"row_count_past_record", TableRecord(100000, {1}, 0, {}), 0, -1},
        {"negative_row_count", TableRecord(-5, {1}, 0, {}), 0, -1},
        {"first_year_count_past_record", TableRecord(0, {}, 0x7FFFFFFF, {1}), 0, -1},
        {"hundred_rows_saved_without_rows", TableRecord(100, {}, 0, {}), 0, -1},
        {"first_year_kept", TableRecord(1, {7}, 2, {7, 8}), 1, 2},
    };
    // Counts of 100000 and -5 give no rows although club 1 lies in the record, and the oversized
    // first-year count gives no list at all, not a shortened one. Clubs {4, 4, 5} leave two rows,
    // since the second 4 is dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompetitionTable table;
        table.LoadRecord(c.record);
        EXPECT_EQ(table.RowCount(), c.rows);
        EXPECT_LE(table.Capacity(), 100);
        // -1 stands for a null list, to tell it from a list that is there but empty.
        const std::int32_t firstYear = table.FirstYearClubs() ? table.FirstYearClubs()->Count() : -1;
        EXPECT_EQ(firstYear, c.firstYear);
    }
}

TEST(CompetitionTable, HundredRowsSaveCountsOnlyAndReloadEmpty) {
    CompetitionTable table;
    std::vector<RowFigures> rows;
    for (std::uint32_t club = 1; club <= 100; ++club) rows.push_back({club, 1});
    FillTable(table, rows, 100);
    std::vector<std::uint8_t> record(CompetitionTable::kRecordSize);
    table.SaveRecord(record);
    ByteReader in(record.data(), record.size());
    EXPECT_EQ(in.i32(), 100);
    // These four bytes are where the first row's club id would be. A table of exactly 100 rows
    // saves its count alone, so its rows do not come back on loading.
    EXPECT_EQ(in.u32(), 0u);  // no row records
    CompetitionTable loaded;
    loaded.LoadRecord(record);
    EXPECT_EQ(loaded.RowCount(), 0);
}

}  // namespace
}  // namespace varnok::test
