// The spreadsheet without drawing: cursor navigation over rows, columns and
// pages, tagging and exchanging rows with the marks, the refresh through the
// data-binding registry, and the cells, columns and pages it is built of.
#include "ui/elements/list_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/base_string.h"
#include "base/byte_io.h"
#include "base/char_map.h"
#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "tests/support/fuzz_regression.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_scene_session.h"
#include "tests/support/ui_menu_session.h"
#include "tools/lib/r2_text.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_loader.h"

namespace varnok::ui {
namespace {

// Wraps a bare index as a player reference, so a test can name the object it expects in a row by
// its number alone.
ObjectRef Player(std::uint16_t i) {
    return ObjectRef(i, ObjectType::kPlayer);
}

// A sheet with one page of three text columns (columns 0 and 2 selectable)
// and `visible` cells per column, holding `rows` player rows 100, 101, ...
UIP_LISTVIEW* MakeSheet(std::int32_t rows, std::int32_t visible, std::int32_t pages = 1) {
    // The new sheet goes to the caller as a raw pointer. Most tests pass it straight to Add, which
    // appends it to the scene's element list.
    auto* sheet = new UIP_LISTVIEW();
    // 21 is the height of a column title and 24 that of a row, so the sheet fits exactly the rows
    // asked for: visible = 10 gives 261, and (261 - 21) / 24 = 10. The height is set before any
    // column is added because AddColumn already makes cells from it.
    sheet->SetHeight(static_cast<float>(21 + 24 * visible));
    for (std::int32_t p = 0; p < pages; ++p) {
        UIP_PAGE* page = sheet->AddPage()->item;
        for (std::int32_t c = 0; c < 3; ++c) {
            UIP_COLUMN* column = page->AddColumn()->item;
            // Only column 1 refuses the cursor. The left and right tests rely on this gap between
            // two selectable columns.
            column->Template()->SetFocusable(c != 1);
        }
    }
    // The sheet reaches its columns through its current page, so a page is chosen before rows and
    // layout. With several pages the first one is shown.
    sheet->SetPage(sheet->GetPage(0));
    // The row source has to exist before GetRefRows can give a list to fill.
    sheet->Rows().CreateRowSource(1);
    RefList* refs = sheet->Rows().GetRefRows();
    // Room for one reference more than there are rows, so a sheet of 0 rows still asks for one
    // slot.
    refs->Allocate(static_cast<std::uint32_t>(rows) + 1);
    // Row i holds player 100 + i, so the row index can be read back from an object: player 107 was
    // put in row 7.
    for (std::int32_t i = 0; i < rows; ++i) refs->Add(Player(static_cast<std::uint16_t>(100 + i)));
    // These rows are put in by hand and not by a refresh, so the sheet has to be told their number
    // as well.
    sheet->SetItemCount(rows);
    sheet->LayoutColumns();
    return sheet;
}

// Shared base for tests that need a sheet inside a live scene: Add puts a sheet there, Place gives
// it a known scroll position and cursor before the step under test.
class ListViewTest : public test::UIMenuSession {
protected:
    // The id word combines the spreadsheet kind with the given number. Tests that add a second
    // sheet under a used number clear the element list first.
    UIP_LISTVIEW* Add(UIP_LISTVIEW* sheet, std::uint32_t id) {
        sheet->SetIdWord(MakeIdWord(kKindSpreadSheet, id));
        sheet->scene = &Scene();
        Scene().Elements().Append(sheet);
        return sheet;
    }
    // `top` is the first data row shown and `row` is counted from it, so Place(s, 12, 4) puts the
    // cursor on data row 16. The top is set first, so the cursor row is applied to the final
    // scroll position.
    void Place(UIP_LISTVIEW& s, std::int32_t top, std::int32_t row) {
        s.SetDataRow(top);
        s.SetCursorRow(row);
    }
};

// Each case starts from a top and a cursor row, makes one move and checks its answer, the new top
// and the new cursor row. With 10 rows visible, the top of a 40-row sheet stops at 30.
TEST_F(ListViewTest, NavigationFollowsTheRowsAndVisibleRows) {
    struct Case {
        const char* what;
        std::int32_t rows, top, row;
        // A plain function pointer is enough here: the lambdas in the table capture nothing and
        // get the sheet as their argument.
        std::int32_t (*move)(UIP_LISTVIEW&);
        std::int32_t answer, newTop, newRow;
    };
    // Two clamps traced: paging down from top 25 would give 35 and stops at 30, a move of 5.
    // Moving down 3 from top 29, cursor 9 is data row 38 + 3 = 41, which stops at the last row,
    // 39, shown as top 30, cursor 9. An analog amount loses its fraction, so 2.9 moves from row 1
    // to row 3.
    const Case cases[] = {
        {"down past the last of 3 rows", 3, 0, 2, [](UIP_LISTVIEW& s) { return s.MoveDown(1); }, 0, 0, 2},
        {"down inside 3 rows", 3, 0, 0, [](UIP_LISTVIEW& s) { return s.MoveDown(1); }, 1, 0, 1},
        {"end of 3 rows clamps to row 2", 3, 0, 0, [](UIP_LISTVIEW& s) { return s.End(); }, 1, 0, 2},
        {"page up from top 5 of 40", 40, 5, 3, [](UIP_LISTVIEW& s) { return s.PageUpRows(); }, 1, 0, 3},
        {"page up at the top puts the cursor on row 0", 40, 0, 3,
         [](UIP_LISTVIEW& s) { return s.PageUpRows(); }, 1, 0, 0},
        {"home", 40, 12, 4, [](UIP_LISTVIEW& s) { return s.Home(); }, 1, 0, 0},
        {"end of 40", 40, 3, 0, [](UIP_LISTVIEW& s) { return s.End(); }, 1, 30, 9},
        {"page down at the end", 40, 30, 2, [](UIP_LISTVIEW& s) { return s.PageDownRows(); }, 1, 30, 9},
        {"page down from the top", 40, 0, 2, [](UIP_LISTVIEW& s) { return s.PageDownRows(); }, 1, 10, 2},
        {"page down near the end moves what is left", 40, 25, 2,
         [](UIP_LISTVIEW& s) { return s.PageDownRows(); }, 1, 30, 2},
        {"down off the last visible row scrolls", 40, 0, 9, [](UIP_LISTVIEW& s) { return s.MoveDown(1); }, 1,
         1, 9},
        {"down by 3 off the bottom near the end", 40, 29, 9, [](UIP_LISTVIEW& s) { return s.MoveDown(3); }, 1,
         30, 9},
        {"up off the first row scrolls", 40, 4, 0, [](UIP_LISTVIEW& s) { return s.MoveUp(2); }, 1, 2, 0},
        {"up at the very top", 40, 0, 0, [](UIP_LISTVIEW& s) { return s.MoveUp(1); }, 0, 0, 0},
        {"analog 2.9 down moves two rows", 40, 0, 1, [](UIP_LISTVIEW& s) { return s.OnDown(true, 2.9f); }, 1,
         0, 3},
        {"a release does not move", 40, 0, 1, [](UIP_LISTVIEW& s) { return s.OnDown(false, 1.0f); }, 0, 0, 1},
        {"the Home key", 40, 12, 4, [](UIP_LISTVIEW& s) { return s.OnHome(true); }, 1, 0, 0},
        {"the End key", 40, 3, 0, [](UIP_LISTVIEW& s) { return s.OnEnd(true); }, 1, 30, 9},
        {"the Page Up key", 40, 5, 3, [](UIP_LISTVIEW& s) { return s.OnPageUp(true); }, 1, 0, 3},
        {"the Page Down key", 40, 0, 2, [](UIP_LISTVIEW& s) { return s.OnPageDown(true); }, 1, 10, 2},
        {"a released key is left to the focus list", 40, 12, 4,
         [](UIP_LISTVIEW& s) { return s.OnHome(false) + s.OnEnd(false) + s.OnPageDown(false); }, 0, 12, 4},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh sheet, so no scroll position or mark carries over from the case
        // before.
        UIP_LISTVIEW* s = Add(MakeSheet(c.rows, 10), 1);
        // The numbers in the table hold only for ten visible rows, so a different grid height
        // stops the test here instead of failing case after case.
        ASSERT_EQ(s->GetFocusDimY(), 10);
        Place(*s, c.top, c.row);
        EXPECT_EQ(c.move(*s), c.answer) << c.what;
        EXPECT_EQ(s->ItemPosition(), c.newTop) << c.what;
        EXPECT_EQ(s->GetCursorY(), c.newRow) << c.what;
        // The cursor's row object is the current object and mark 0.
        EXPECT_EQ(s->Rows().GetMark(0), c.newTop + c.newRow) << c.what;
        // Row r holds player 100 + r, so the end of 40 rows (top 30, cursor 9) must give player
        // 139. The check also covers moves that answer 0: the object under the cursor is then
        // still the current one.
        EXPECT_EQ(System().DataRegistry().currentObject,
                  Player(static_cast<std::uint16_t>(100 + c.newTop + c.newRow)))
            << c.what;
        // The next case adds its sheet under the same id 1, so this one has to leave the scene
        // first.
        Scene().Elements().Clear();
    }
}

// A cell is on the cursor's row when its visible row, counted from the
// first row shown, is the cursor's, and only in a selectable column; a page
// shows as many rows as its first column holds cells.
TEST_F(ListViewTest, ACellKnowsTheCursorsRowAndAPageItsVisibleRows) {
    UIP_LISTVIEW* s = Add(MakeSheet(40, 10), 1);
    // Data row 8 is now under the cursor, at visible row 3. The two numbers differ on purpose, so
    // a mix-up between them would show.
    Place(*s, 5, 3);
    for (std::int32_t k = 0; k < 10; ++k) {
        EXPECT_EQ(s->GetColumn(0)->Cell(k)->IsCursorRow(k), k == 3) << k;
        EXPECT_FALSE(s->GetColumn(1)->Cell(k)->IsCursorRow(k)) << "column 1 takes no cursor";
    }
    EXPECT_FALSE(s->GetColumn(0)->Cell(8)->IsCursorRow(8)) << "the absolute row is not the visible one";
    EXPECT_EQ(s->GetPage(0)->VisibleRowCount(), 10);
    // A page without columns has no first column to count cells in, and must answer 0.
    const UIP_PAGE empty;
    EXPECT_EQ(empty.VisibleRowCount(), 0);
}

// A field's background colours: a new one marks the field for recolouring
// on its next draw; the corner index wraps at four.
TEST_F(ListViewTest, AFieldsNewBackColourMarksItForRecolouring) {
    UIP_TEXT_FIELD field;
    // The flag is cleared first, so the check below can only pass if SetBackColour sets it.
    field.SetState(field_state::kBackColoursChanged, false);
    const Colour4 red{255, 0, 0, 255};
    // Corner 5 wraps to 5 - 4 = 1, which is the corner read back below.
    field.SetBackColour(5, red);
    EXPECT_TRUE(field.State(field_state::kBackColoursChanged));
    EXPECT_EQ(field.GetBackColour(1), red);
}

TEST_F(ListViewTest, ScrollingShiftsTheCellsAndMarksOnlyTheNewRowsStale) {
    UIP_LISTVIEW* s = Add(MakeSheet(40, 10), 1);
    UIP_COLUMN* column = s->GetColumn(0);
    // The cell pointers in their starting order. Comparing pointers shows that scrolling reuses
    // the same cell objects and only changes their places.
    std::vector<UIP_FIELD*> before;
    for (std::int32_t k = 0; k < 10; ++k) {
        before.push_back(column->Cell(k));
        column->Cell(k)->SetDataStale(false);
    }
    Place(*s, 5, 3);
    // Cleared again after Place, so that the stale marks found later come from the page up alone.
    for (std::int32_t k = 0; k < 10; ++k) column->Cell(k)->SetDataStale(false);
    // Page up from top 5: the cells move down by 5; the five at the bottom
    // come round to the top, stale.
    s->PageUpRows();
    EXPECT_EQ(s->ItemPosition(), 0);
    // From top 5 a page up can move only 5 rows, so visible rows 0 to 4 now show data rows that
    // were not on screen and have to be read again.
    for (std::int32_t k = 0; k < 5; ++k) EXPECT_TRUE(column->Cell(k)->IsDataStale()) << k;
    // Visible row 7, for example, must now hold the cell recorded at place 2. This also relies on
    // Place having left the cells in the order recorded above.
    for (std::int32_t k = 5; k < 10; ++k)
        EXPECT_EQ(column->Cell(k), before[static_cast<std::size_t>(k - 5)]) << k;

    // The column's own recycling: +2 sends two cells to the bottom, stale;
    // 10 or more marks every cell stale.
    for (std::int32_t k = 0; k < 10; ++k) column->Cell(k)->SetDataStale(false);
    UIP_FIELD* first = column->Cell(0);
    UIP_FIELD* second = column->Cell(1);
    UIP_FIELD* third = column->Cell(2);
    // A positive count scrolls towards later rows: cells 0 and 1 go round to places 8 and 9, and
    // cell 2 becomes the first.
    column->ScrollCells(2);
    EXPECT_EQ(column->Cell(8), first);
    EXPECT_EQ(column->Cell(9), second);
    EXPECT_EQ(column->Cell(0), third);
    EXPECT_TRUE(first->IsDataStale());
    EXPECT_TRUE(second->IsDataStale());
    // The third cell still shows the same data row, only higher up, so it must not be read again.
    EXPECT_FALSE(third->IsDataStale());
    for (std::int32_t k = 0; k < 10; ++k) column->Cell(k)->SetDataStale(false);
    // With ten cells, a scroll by ten leaves none of the old rows on screen, so no cell can keep
    // its data.
    column->ScrollCells(10);
    for (std::int32_t k = 0; k < 10; ++k) EXPECT_TRUE(column->Cell(k)->IsDataStale()) << k;
}

TEST_F(ListViewTest, LeftAndRightMoveOverSelectableColumnsAndAcrossPages) {
    UIP_LISTVIEW* s = Add(MakeSheet(40, 10), 1);
    ASSERT_EQ(s->GetMaxCursorX(), 3);
    // The cursor starts in column 0 and skips column 1, so one step lands on column 2.
    EXPECT_EQ(s->MoveRight(), 1);
    EXPECT_EQ(s->GetCursorX(), 2);  // column 1 is not selectable
    // No selectable column is left to the right, so the move answers 0 and the cursor stays where
    // it is.
    EXPECT_EQ(s->MoveRight(), 0);
    EXPECT_EQ(s->GetCursorX(), 2);
    EXPECT_EQ(s->MoveLeft(), 1);
    EXPECT_EQ(s->GetCursorX(), 0);
    EXPECT_EQ(s->MoveLeft(), 0);
    Scene().Elements().Clear();

    // Full-width cursor with left/right pages: the keys change page, without
    // wrapping, and not while a row is tagged.
    s = Add(MakeSheet(40, 10, 3), 2);
    // With both of these flags set, left and right act on pages instead of columns.
    s->SetSheetFlag(UIP_LISTVIEW::kFullWidthCursor, true);
    s->SetSheetFlag(UIP_LISTVIEW::kLeftRightPages, true);
    s->SetSheetFlag(UIP_LISTVIEW::kTaggable, true);
    // On the first page there is nothing to the left. The key is still answered with 1, unlike the
    // column case above, which answers 0 at the edge.
    EXPECT_EQ(s->MoveLeft(), 1);
    EXPECT_EQ(s->CurrentPage(), s->GetPage(0));
    EXPECT_EQ(s->MoveRight(), 1);
    EXPECT_EQ(s->CurrentPage(), s->GetPage(1));
    // The sheet's own column access follows the current page, so a column pointer fetched before a
    // page change belongs to the old page.
    EXPECT_EQ(s->GetColumn(0), s->GetPage(1)->Column(0));
    // OnEdit(false) is the release of the edit key, which tags the cursor's row on a taggable
    // sheet.
    s->OnEdit(false);
    // The answer is 1 although the page does not change, so the return value alone does not tell
    // whether a move took effect.
    EXPECT_EQ(s->MoveRight(), 1);
    EXPECT_EQ(s->CurrentPage(), s->GetPage(1));
    // A second release on the same row takes the tag off, and page changes work again.
    s->OnEdit(false);
    s->MoveRight();
    EXPECT_EQ(s->CurrentPage(), s->GetPage(2));
    // Page 2 is the last of three, and a further step right does not wrap round to page 0.
    s->MoveRight();
    EXPECT_EQ(s->CurrentPage(), s->GetPage(2));
}

// With page scrolling on, leaving the visible rows starts a jump that Rebuild finishes. Between
// the two the sheet keeps its old position and turns further moves away.
TEST_F(ListViewTest, APageJumpBlocksNavigationUntilTheNextFrameFinishesIt) {
    UIP_LISTVIEW* s = Add(MakeSheet(40, 10), 1);
    s->SetPageScroll(true);
    // The cursor sits on the last visible row, so the next step down has to leave the page.
    Place(*s, 0, 9);
    EXPECT_EQ(s->MoveDown(1), 1);
    EXPECT_TRUE(s->IsJumpPending());
    // A refused request answers 0 and does not replace the waiting one: the sheet ends at top 10
    // below, not at 20.
    EXPECT_EQ(s->RequestPageJump(20, 0, 0), 0);  // a second request is refused
    // A blocked move still answers 1, but it has no effect: the top is still 0 afterwards.
    EXPECT_EQ(s->MoveUp(1), 1);                  // blocked
    EXPECT_EQ(s->ItemPosition(), 0);
    // Rebuild stands in for the next frame. It carries out the waiting jump and lifts the block.
    s->Rebuild(0);
    EXPECT_FALSE(s->IsJumpPending());
    // The jump covers a whole page of ten rows, where the same step without page scrolling would
    // move the top by one.
    EXPECT_EQ(s->ItemPosition(), 10);
    EXPECT_EQ(s->MoveUp(1), 1);
    // Moves work again: one step up from visible row 9 gives 8.
    EXPECT_EQ(s->GetCursorY(), 8);
}

// Follows the three marks through tagging, an exchange and untagging. Without a tag, mark 0 is the
// cursor's row. With one, mark 0 is -1, mark 1 follows the cursor and mark 2 stays on the tagged
// row.
TEST_F(ListViewTest, TaggingAndSelectingExchangesRowsAndMovesTheMarks) {
    UIP_LISTVIEW* s = Add(MakeSheet(12, 10), 1);
    s->SetSheetFlag(UIP_LISTVIEW::kTaggable, true);
    s->SetSheetFlag(UIP_LISTVIEW::kSwappable, true);
    Place(*s, 0, 4);
    // The press answers 0 and leaves the rows untagged; it is the release below that tags the row.
    EXPECT_EQ(s->OnEdit(true), 0);  // tags act on the release
    EXPECT_EQ(s->OnEdit(false), 1);
    EXPECT_EQ(s->TaggedRow(), 4);
    EXPECT_EQ(s->Rows().GetMark(0), -1);
    EXPECT_EQ(s->Rows().GetMark(1), 4);
    EXPECT_EQ(s->Rows().GetMark(2), 4);
    // Selecting the tagged row itself exchanges nothing; the tag stays.
    EXPECT_EQ(s->OnAccept(false, 0), 1);
    EXPECT_EQ(s->TaggedRow(), 4);
    EXPECT_EQ(s->Rows().GetRowRef(4), Player(104));
    // Row 7: exchanged, tag gone, mark 0 holds the former mark 2.
    s->SetCursorRow(7);
    // Only mark 1 follows the cursor to row 7. Mark 2 has to stay at 4, because the exchange needs
    // both rows.
    EXPECT_EQ(s->Rows().GetMark(1), 7);
    EXPECT_EQ(s->OnAccept(false, 0), 1);
    // Rows 4 and 7 have traded their objects: 104 moved to row 7 and 107 to row 4.
    EXPECT_EQ(s->Rows().GetRowRef(4), Player(107));
    EXPECT_EQ(s->Rows().GetRowRef(7), Player(104));
    EXPECT_EQ(s->TaggedRow(), -1);
    // Mark 0 takes the tagged row's number, 4, even though the cursor was last put on row 7.
    EXPECT_EQ(s->Rows().GetMark(0), 4);
    EXPECT_EQ(s->Rows().GetMark(1), -1);
    EXPECT_EQ(s->Rows().GetMark(2), -1);
    // Tagging twice removes the tag: mark 0 takes mark 1.
    s->SetCursorRow(2);
    s->OnEdit(false);
    // The cursor leaves the tagged row and comes back, to show that the second edit removes the
    // tag because of where the cursor is, not because it never moved.
    s->SetCursorRow(3);
    s->SetCursorRow(2);
    s->OnEdit(false);
    EXPECT_EQ(s->TaggedRow(), -1);
    EXPECT_EQ(s->Rows().GetMark(0), 2);
}

// ---- the refresh through the registry ----

constexpr std::int32_t kContext = 5;
// Both numbers are field ids registered under kContext. A sheet bound to one of them has its rows
// filled by the function registered for it.
constexpr std::int32_t kListField = 40;
constexpr std::int32_t kChildField = 41;
// The fill functions are passed to the registry as plain functions, so the tests steer and watch
// them through these globals. Changing g_rowCount between two refreshes makes the list longer or
// shorter.
std::int32_t g_rowCount = 30;
std::int32_t g_listCalls = 0;
// The last object FillChild was asked about, which shows the parent row a child list was read for.
ObjectRef g_childInput{};

// A list field: player rows 200, 201, ...
std::int32_t FillPlayers(cUI_FieldRequest* request) {
    // Counted before anything can fail, so the number tells how often the registry asked, not how
    // often rows were delivered.
    ++g_listCalls;
    // A result of 0 reports that no rows were made. The row source has to be created before its
    // reference list can be filled.
    if (!request->source || !request->source->CreateRowSource(1)) return 0;
    RefList* refs = request->source->GetRefRows();
    refs->Allocate(static_cast<std::uint32_t>(g_rowCount) + 1);
    for (std::int32_t i = 0; i < g_rowCount; ++i) refs->Add(Player(static_cast<std::uint16_t>(200 + i)));
    return 1;
}

// A child list: remembers the object it was asked about.
std::int32_t FillChild(cUI_FieldRequest* request) {
    // The child's only row is the object it was asked about, so the parent's selection can be
    // checked both here and in the child's rows.
    g_childInput = request->inputRef;
    request->source->CreateRowSource(1);
    request->source->GetRefRows()->Allocate(2);
    request->source->GetRefRows()->Add(request->inputRef);
    return 1;
}

// Adds bound lists to the base fixture: SetUp registers the two fill functions and reads name
// records for their fields, Bound makes an empty sheet tied to one of them, and Refresh pulls the
// rows through the registry.
class ListViewRefreshTest : public ListViewTest {
protected:
    void SetUp() override {
        ListViewTest::SetUp();
        // The globals outlive a single test, so each one starts from the same values.
        g_rowCount = 30;
        g_listCalls = 0;
        g_childInput = ObjectRef{};
        cUI_DataRegistry& r = System().DataRegistry();
        ASSERT_EQ(r.RegisterField(kContext, kListField, FillPlayers, 0), 1);
        ASSERT_EQ(r.RegisterField(kContext, kChildField, FillChild, 0), 1);
        // Builds the name records by hand. The count of 2 matches the two pairs at the end, each a
        // number followed by a field id.
        ByteWriter w;
        w.u32(0);
        w.u32(0);
        w.i32(2);
        w.u32(0);
        w.u32(1);
        // Two different constants share a name here: the file's kListField is the field id 40,
        // while the registry's kListField is a bit added to an id. The child's id below gets the
        // same bit.
        w.u32(static_cast<std::uint32_t>(kListField) | cUI_DataRegistry::kListField);
        w.u32(2);
        w.u32(static_cast<std::uint32_t>(kChildField) | cUI_DataRegistry::kListField);
        ASSERT_EQ(r.ReadNameRecords(w.data(), false), 1);
    }
    UIP_LISTVIEW* Bound(std::uint32_t id, std::int32_t field) {
        // The sheet starts with no rows, so the rows a test finds later must have come from a
        // refresh.
        UIP_LISTVIEW* s = Add(MakeSheet(0, 10), id);
        s->GetNavStore().SetContext(kContext);
        s->GetNavStore().SetField(field);
        s->GetNavStore().storedContext = ObjectRef(3, 15);
        // Marks the sheet's data as out of date, so that the next refresh asks the registry for
        // it.
        s->SetFlagA(flag_a::kDataDirty, true);
        return s;
    }
    void Refresh(UIP_LISTVIEW& s) {
        // The registry keeps a budget per frame. No frames run between the refreshes of a test, so
        // it is reset by hand before each one.
        System().DataRegistry().ResetFrameBudget();
        s.RefreshDataField();
    }
};

TEST_F(ListViewRefreshTest, ARefreshWithFewerRowsGoesHomeElseKeepsItsPlace) {
    UIP_LISTVIEW* s = Bound(1, kListField);
    Refresh(*s);
    ASSERT_EQ(g_listCalls, 1);
    EXPECT_EQ(s->ItemCount(), 30);
    // Row 29 is the last of 30 and holds player 200 + 29, so the list was taken over to its end.
    EXPECT_EQ(s->Rows().GetRowRef(29), Player(229));
    // Data row 16 is under the cursor, well away from the home position that a shorter list leads
    // to.
    Place(*s, 12, 4);
    s->SetFlagA(flag_a::kDataDirty, true);
    Refresh(*s);  // as many rows: the place is kept
    EXPECT_EQ(g_listCalls, 2);
    EXPECT_EQ(s->ItemPosition(), 12);
    EXPECT_EQ(s->GetCursorY(), 4);
    // Data row 16 would still exist in a list of 20. The sheet goes home all the same, because
    // what counts is that there are fewer rows than before, not whether the old place still fits.
    g_rowCount = 20;
    s->SetFlagA(flag_a::kDataDirty, true);
    Refresh(*s);  // fewer rows: home
    EXPECT_EQ(s->ItemCount(), 20);
    EXPECT_EQ(s->ItemPosition(), 0);
    EXPECT_EQ(s->GetCursorY(), 0);
}

// Links two lists: the child names the parent by its id word, and what the child reads depends on
// the row the parent's cursor is on.
TEST_F(ListViewRefreshTest, TheCursorRowBecomesTheCurrentObjectAndAChildListRereads) {
    UIP_LISTVIEW* parent = Bound(1, kListField);
    UIP_LISTVIEW* child = Bound(2, kChildField);
    child->GetNavStore().dataParent = parent->IdWord();
    child->GetNavStore().parentSelection = 0;
    Refresh(*parent);
    Refresh(*child);
    // Cleared on both sheets, so that finding the flag set on the parent below shows that the
    // cursor move set it.
    parent->SetFlagA(flag_a::kDataPresent, false);
    child->SetFlagA(flag_a::kDataPresent, false);
    // Three steps down from row 0 reach row 3, which holds player 203.
    parent->MoveDown(3);
    EXPECT_EQ(System().DataRegistry().currentObject, Player(203));
    EXPECT_EQ(parent->GetSelectedRef(), Player(203));
    EXPECT_TRUE(parent->FlagA(flag_a::kDataPresent));
    // The test does not mark the child's data dirty again. The fill function must still run, now
    // with the parent's new row as its input.
    Refresh(*child);
    EXPECT_EQ(g_childInput, Player(203));
    EXPECT_EQ(child->Rows().GetRowRef(0), Player(203));
}

// ---- fields, columns and pages ----

TEST(DataFieldTest, ValueColouringPicksTheBand) {
    struct Case {
        const char* what;
        bool onValue;
        std::int32_t value, max;
        int band;  // 0 low, 1 mid, 2 high
    };
    // With thresholds 25 and 90, a value up to and including 25 is low, one up to and including 90
    // is mid, and anything above is high. A maximum of 0 gives the low band whatever the value.
    const Case cases[] = {
        {"exactly the low threshold is low", true, 25, 100, 0},
        {"just above low is mid", true, 26, 100, 1},
        {"exactly the mid threshold is mid", true, 90, 100, 1},
        {"above mid is high", true, 91, 100, 2},
        {"above the max range caps at 100: high", true, 500, 100, 2},
        {"colouring off is always low", false, 95, 100, 0},
        {"a max range of 0 is the low band", true, 95, 0, 0},
        {"45 of 100", true, 45, 100, 1},
    };
    for (const Case& c : cases) {
        UIP_PROGRESS bar;
        bar.SetColourOnValue(c.onValue);
        // The arguments are the low threshold, the mid threshold and the maximum, in that order.
        bar.SetRanges(25, 90, c.max);
        bar.SetValue(c.value);
        // One colour for each band, in the order of the band numbers, so a case picks its expected
        // colour by index.
        const Colour4 expected[] = {{254, 6, 7, 255}, {3, 162, 253, 255}, {254, 179, 0, 255}};
        EXPECT_EQ(bar.RangeColours()[1], expected[c.band]) << c.what;
    }
}

TEST(DataFieldTest, MoneyStepsFollowTheirTables) {
    struct Case {
        std::int32_t amount, table, step;
    };
    // A band starts at its own lower limit: in table 1 an amount of 4999 steps by 250 and 5000
    // already by 1000. Zero and negative amounts give no step, and neither does the largest int in
    // table 1.
    const Case cases[] = {
        {4999, 1, 250},     {5000, 1, 1000},       {0, 1, 0},        {0, 2, 0},
        {10000, 2, 1000},   {9999, 2, 500},        {74999, 1, 2500}, {75000, 1, 5000},
        {2147483647, 1, 0}, {10000000, 3, 250000}, {-5, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoneyAdjustStep(c.amount, c.table), c.step) << c.amount << " " << c.table;
}

TEST(DataFieldTest, ABarsFractionAndAFieldsSelectionAndCopy) {
    UIP_PROGRESS bar;
    bar.SetRanges(25, 90, 0);
    bar.SetValue(45);
    // A maximum of 0 cannot be divided by; the fraction is then a full 1.0.
    EXPECT_FLOAT_EQ(bar.Fraction(), 1.0f);
    bar.SetRanges(25, 90, 100);
    bar.SetValue(150);
    // 150 of 100 gives 1.5: the fraction is not capped, so whoever draws the bar has to expect
    // values above 1.
    EXPECT_FLOAT_EQ(bar.Fraction(), 1.5f);

    UIP_TEXT_FIELD f;
    f.SetState(field_state::kFrontRebuild, false);
    f.SetSelected(true);
    EXPECT_TRUE(f.State(field_state::kFrontRebuild));
    f.SetState(field_state::kFrontRebuild, false);
    f.SetSelected(true);
    // Selecting a field that is already selected changes nothing, so no rebuild is asked for.
    EXPECT_FALSE(f.State(field_state::kFrontRebuild));
    f.SetSelected(false);
    EXPECT_FALSE(f.IsSelected());
    // Taking the selection away does not ask for a rebuild either; only the change to selected
    // does.
    EXPECT_FALSE(f.State(field_state::kFrontRebuild));

    // Upper case comes from the game's character map (the sample set's
    // Latin-1 one), accented letters too.
    struct SampleChars {
        SampleChars() { SetStringCharMap(&map); }
        // The global pointer is taken back before the map it points to is destroyed, since a
        // destructor's body runs before its members go. Because it sits in a destructor, this also
        // happens when the ASSERT below leaves the test early.
        ~SampleChars() { SetStringCharMap(nullptr); }
        CharMap map;
    } chars;
    ASSERT_EQ(chars.map.Load((test::SampleDataFolder() + "/KV_DEF.CHR").c_str()), 1);
    f.SetForceUpper(true);
    // The byte fc is a small u with two dots in Latin-1 and dc is its capital, so the accented
    // letter is changed along with the plain ones.
    f.SetText("m\xfcller");
    EXPECT_EQ(f.Text(), "M\xdcLLER");
    f.SetText("abc");
    EXPECT_EQ(f.Text(), "ABC");
    f.SetState(field_state::kFrontRebuild, false);
    f.SetText("ABC");  // the same text: no rebuild
    EXPECT_FALSE(f.State(field_state::kFrontRebuild));
    f.SetText("abc");  // compared before upper-casing: new
    // The stored text is "ABC" and the new one "abc". They differ when compared, so a rebuild is
    // asked for although the text shown ends up the same.
    EXPECT_TRUE(f.State(field_state::kFrontRebuild));

    UIP_TEXT_FIELD copy;
    // The source is marked fresh, so the stale mark on the copy must come from the copying itself.
    // The copy takes the text but has no drawn front object.
    f.SetDataStale(false);
    f.CopyAllTo(copy);
    EXPECT_TRUE(copy.IsDataStale());
    EXPECT_EQ(copy.GetFrontObject(), nullptr);
    EXPECT_EQ(copy.Text(), "ABC");
}

TEST_F(ListViewTest, ColumnsCountCellsAndKeepTheirIdsThroughText) {
    auto* s = Add(new UIP_LISTVIEW(), 1);
    // Set before the columns are added, because each column makes its cells from the sheet's
    // height as it is added.
    s->SetHeight(100);
    UIP_PAGE* page = s->AddPage()->item;
    // Three columns: the three lowest free ids, tag 82, indices 0, 1, 2.
    for (std::int32_t i = 0; i < 3; ++i) {
        UIP_COLUMN* c = page->AddColumn()->item;
        // The number sits above the low byte and the tag 82 in it: the first column is (1 << 8) |
        // 82 = 338.
        EXPECT_EQ(c->GetId(), (static_cast<std::uint32_t>(i + 1) << 8) | 82u);
        EXPECT_EQ(c->ColumnIndex(), i);
        // Height 100, title 21, rows 24: three cells.
        EXPECT_EQ(c->CellCount(), 3);
    }
    // The whole id word is matched, tag included.
    EXPECT_NE(page->FindColumnById((2u << 8) | 82u), nullptr);
    EXPECT_EQ(page->FindColumnById((2u << 8) | 81u), nullptr);
    EXPECT_EQ(page->FindColumnById(2u), nullptr);

    // Text round trip of a column with id 5, tag 82, index 7 and a bar template.
    UIP_COLUMN* c = page->Column(1);
    // The id number 5 and the index 7 differ from each other and from the column's own place, so a
    // mix-up in the text form would show.
    c->SetId((5u << 8) | 82u);
    c->SetColumnIndex(7);
    // Changing the cell type changes the template as well, which is what the check below makes
    // sure of.
    c->SetCellType(2);
    ASSERT_EQ(c->Template()->Type(), 2);
    R2Tree writer;
    writer.Init(65536, 65536, 65536);
    writer.BeginBlock("object_1");
    c->WriteText(writer);
    writer.EndBlock("object_1");
    std::string text, error;
    ASSERT_TRUE(R2TreeToText(writer, {}, text, error)) << error;
    // The spelling of this key is part of the text form, and correcting it would change the key
    // that is written.
    EXPECT_NE(text.find("m_colomn_index"), std::string::npos);
    // The id is written with the tag byte on top: 82 << 24 | 5.
    EXPECT_NE(text.find(std::to_string((82u << 24) | 5u)), std::string::npos);
    R2Tree reader;
    reader.Init(65536, 65536, 65536);
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(R2TextToTree(text, reader, data, error)) << error;
    R2Block root;
    root.SetToRoot(reader);
    R2Block block;
    root.FindBlock(2, block, UIP_COLUMN::kBlockName);
    ASSERT_TRUE(block.found);
    UIP_COLUMN back;
    // The owner is set before reading, because a column's id number is also entered in its sheet's
    // id set.
    back.SetOwner(s);
    ASSERT_EQ(back.ReadText(block, false), 1);
    // Back in memory the tag is in the low byte again: the text holds 1375731717, the loaded
    // column 1362.
    EXPECT_EQ(back.GetId(), (5u << 8) | 82u);
    EXPECT_EQ(back.ColumnIndex(), 7);
    ASSERT_NE(back.Template(), nullptr);
    EXPECT_EQ(back.Template()->Type(), 2);
    EXPECT_TRUE(s->ColumnIds().TestBit(5));
}

// ---- the scene record and the text form ----

// A sheet of one page "Squad" with a text, a bar and an icon column.
UIP_LISTVIEW* MakeRecordSheet() {
    auto* s = new UIP_LISTVIEW();
    // Most values set here differ from what a new sheet has (a new one writes title height 35 and
    // cell height 24), so a field lost on the way would show up as its default.
    s->SetSheetFlag(UIP_LISTVIEW::kTaggable, true);
    s->SetSheetFlag(UIP_LISTVIEW::kFullWidthCursor, true);
    s->SetSheetFlag(UIP_LISTVIEW::kScrollBar, false);
    s->SetTitleHeight(30);
    s->SetCellHeight(20);
    s->SetTitleColour(Colour4{10, 20, 30, 40});
    s->SetCellColour(Colour4{50, 60, 70, 80});
    s->SetFocusDimX(3);
    s->SetMaxCursorX(6);
    UIP_PAGE* page = s->AddPage()->item;
    page->SetName("Squad");
    // The three cell types in order: text, bar, icon. Widths, flow exits and fields count up with
    // the type, so swapped columns would be noticed.
    for (std::int32_t type = 1; type <= 3; ++type) {
        UIP_COLUMN* c = page->AddColumn()->item;
        c->SetCellType(type);
        c->SetWidth(90 + type);
        c->SetFlowExit(type + 1);
        c->Title().SetText(type == 1 ? "Name" : "Other");
        c->Template()->SetBinding(6, 300 + type);
        c->Template()->SetRanges(10, 60, 200);
    }
    // The page names its master column by id, not by position. The sheet later reports it as index
    // 1.
    page->SetInherit(page->Column(1)->GetId());
    // The cast is valid because column 1 was given cell type 2, the bar.
    static_cast<UIP_PROGRESS*>(page->Column(1)->Template())->SetHasFrame(false);
    s->SetPage(page);
    return s;
}

TEST_F(ListViewTest, TheSceneRecordRoundTripsThroughTheSceneLoader) {
    cUI_Scene source;
    // The scene's element list gets this sheet, but the pointer is still used to compare ids after
    // loading, so `source` has to live that long.
    UIP_LISTVIEW* written = MakeRecordSheet();
    written->SetIdWord(MakeIdWord(kKindSpreadSheet, 7));
    source.Elements().Append(written);
    // A column record is a head of 16, a title of 256 and a template of its own size: 528 for the
    // text column, 384 for the bar, 380 for the icon. With 536 before them the image is 1828
    // bytes.
    const std::vector<std::uint8_t> image = WriteSceneImage(source);
    // Header, record, kind block, page record and the column records.
    EXPECT_EQ(image.size(),
              116u + 188u + 92u + 140u + (16u + 256u + 256u) + (16u + 256u + 112u) + (16u + 256u + 108u));
    cUI_Scene loaded;
    ASSERT_EQ(LoadSceneImage(loaded, image), 1);
    auto* s = dynamic_cast<UIP_LISTVIEW*>(loaded.FindElementById(MakeIdWord(kKindSpreadSheet, 7)));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->IsTaggable());
    EXPECT_TRUE(s->IsFullWidthCursor());
    EXPECT_FALSE(s->SheetFlags() & UIP_LISTVIEW::kScrollBar);
    EXPECT_EQ(s->TitleHeight(), 30);
    EXPECT_EQ(s->CellHeight(), 20);
    EXPECT_EQ(s->TitleColour(), (Colour4{10, 20, 30, 40}));
    EXPECT_EQ(s->CellColour(), (Colour4{50, 60, 70, 80}));
    EXPECT_EQ(s->GetMaxCursorX(), 6);
    ASSERT_EQ(s->PageCount(), 1);
    // Loading also chooses the current page; the test does not call SetPage on the loaded sheet.
    ASSERT_EQ(s->CurrentPage(), s->GetPage(0));
    EXPECT_EQ(s->CurrentPage()->Name(), "Squad");
    ASSERT_EQ(s->ColumnCount(), 3);
    EXPECT_EQ(s->MasterDataColumn(), 1);
    for (std::int32_t i = 0; i < 3; ++i) {
        UIP_COLUMN* c = s->GetColumn(i);
        ASSERT_NE(c->Template(), nullptr);
        EXPECT_EQ(c->Template()->Type(), i + 1);
        EXPECT_EQ(c->Width(), 91 + i);
        EXPECT_EQ(c->FlowExit(), i + 2);
        EXPECT_EQ(c->GetId(), written->GetColumn(i)->GetId());
        EXPECT_EQ(c->Template()->NdsField(), 301 + i);
        EXPECT_EQ(c->Template()->MaxRange(), 200);
    }
    EXPECT_EQ(s->GetColumn(0)->Title().Text(), "Name");
    EXPECT_FALSE(static_cast<UIP_PROGRESS*>(s->GetColumn(1)->Template())->HasFrame());
    // The loaded column ids are taken in the sheet's id set.
    EXPECT_TRUE(s->ColumnIds().TestBit(written->GetColumn(2)->GetId() >> 8));

    // Cut anywhere inside the pages, the load fails and leaves nothing.
    for (std::size_t cut : {std::size_t{116 + 188 + 92 + 100}, image.size() - 50}) {
        cUI_Scene bad;
        // The page record covers bytes 396 to 535, so the cut at 496 falls inside it. The cut 50
        // before the end falls inside the last column's template.
        EXPECT_EQ(LoadSceneImage(bad, std::span<const std::uint8_t>(image.data(), cut)), 0) << cut;
        EXPECT_TRUE(bad.Elements().IsEmpty());
    }
}

TEST_F(ListViewTest, HeightsGivingMoreRowsThanAColumnHoldsAreRefusedBeforeAnyCell) {
    // The kept fuzz case: a sheet 32767 high with rows 1 high.
    cUI_Scene hostile;
    EXPECT_EQ(LoadSceneImage(hostile, test::FuzzRegression("scene_load", "sheet_rows_past_limit")), 0);
    EXPECT_TRUE(hostile.Elements().IsEmpty());

    // Rows of 1: a sheet 1024 high holds UIP_COLUMN::kMaxCells rows, 1025 is
    // refused, whether the sheet's cell height or a column's template asks.
    struct Case {
        float height;
        std::int32_t cellHeight;
        std::int32_t templateHeight;
        std::int32_t loads;
    };
    // The second case asks for too many rows through the sheet's cell height, the third through
    // the template's. A row height of 0 holds no rows, so the last case loads even at 32767.
    const Case cases[] = {{1024, 1, 1, 1}, {1025, 1, 24, 0}, {1025, 24, 1, 0}, {32767, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        SCOPED_TRACE(c.cellHeight);
        auto* source = new UIP_LISTVIEW();
        source->SetIdWord(MakeIdWord(kKindSpreadSheet, 3));
        // Without a title the whole height is left for rows, which makes the limit come out at
        // exactly 1024.
        source->SetTitleHeight(0);
        source->SetCellHeight(c.cellHeight);
        UIP_PAGE* page = source->AddPage()->item;
        page->AddColumn()->item->Template()->SetHeight(c.templateHeight);
        source->SetHeight(c.height);  // after the cells are made: no cell of this height is made
        cUI_Scene written;
        written.Elements().Append(source);
        cUI_Scene loaded;
        ASSERT_EQ(LoadSceneImage(loaded, WriteSceneImage(written)), c.loads);
        if (!c.loads) {
            EXPECT_TRUE(loaded.Elements().IsEmpty());
            continue;
        }
        auto* s = dynamic_cast<UIP_LISTVIEW*>(loaded.FindElementById(MakeIdWord(kKindSpreadSheet, 3)));
        ASSERT_NE(s, nullptr);
        UIP_COLUMN* column = s->GetColumn(0);
        ASSERT_NE(column, nullptr);
        // The title is hidden so that it takes no space from the rows counted below.
        column->SetTitleShown(false);
        EXPECT_EQ(column->CreateCells(1), 1);
        EXPECT_EQ(column->CellCount(),
                  c.cellHeight > 0 ? static_cast<std::int32_t>(c.height) / c.cellHeight : 0);
        // A height changed later cannot ask for more either: no cells.
        s->SetHeight(1e9f);
        // Rows 1 high would now number a thousand million: CreateCells answers 0 and leaves the
        // column empty. With a row height of 0 there is nothing to make, which counts as success.
        EXPECT_EQ(column->CreateCells(1), c.cellHeight > 0 ? 0 : 1);
        EXPECT_EQ(column->CellCount(), 0);
    }
}

// The rows a column's space holds, whatever the space and the row height:
// spaces past what an int holds (a sheet's height scaled by a hostile
// file's scale) still give the rows that fit, never a negative count.
TEST(UipColumnRows, TheRowsThatFitAreCountedWhateverTheSpace) {
    struct Case {
        float space;
        std::int32_t rowHeight;
        std::int32_t rows;
    };
    // 99.5 / 10 gives 9 whole rows, and 3.0e9 / 3000000 gives 1000 although the space itself is
    // past the largest int. A space of 1025 comes back as one over kMaxCells, so a caller can tell
    // too many rows from a full column. Negative space, a row height of 0 or less and a space that
    // is not a number give 0.
    const Case cases[] = {
        {1024.0f, 1, 1024},      {1025.0f, 1, UIP_COLUMN::kMaxCells + 1},
        {99.5f, 10, 9},          {3.0e9f, 3000000, 1000},
        {2.2e9f, 2147483647, 1}, {0.0f, 5, 0},
        {-3.0f, 1, 0},           {100.0f, 0, 0},
        {100.0f, -4, 0},         {std::numeric_limits<float>::quiet_NaN(), 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(UIP_COLUMN::RowsFitting(c.space, c.rowHeight), c.rows) << c.space;
}

TEST_F(ListViewTest, AColumnsCellTypeNamesItsTemplateWhateverTheTemplatesOwnTypeBitsSay) {
    // The kept fuzz case: a scene whose written copy lost its last element,
    // because a column wrote its template's own type bits as its cell type
    // and the copy then could not find the template's record.
    cUI_Scene first;
    ASSERT_EQ(LoadSceneImage(first, test::FuzzRegression("scene_load", "template_type_bits_differ")), 1);
    cUI_Scene again;
    ASSERT_EQ(LoadSceneImage(again, WriteSceneImage(first)), 1);
    // Comparing the counts catches an element that was dropped when the scene was written out
    // again.
    EXPECT_EQ(CountElements(again.Elements()), CountElements(first.Elements()));

    UIP_LISTVIEW* s = Add(new UIP_LISTVIEW(), 1);
    for (std::int32_t type = 1; type <= 3; ++type) {
        SCOPED_TRACE(type);
        // A column record put together by hand: a head of four words, with the cell type third and
        // the id fourth, then the title field and the template.
        ByteWriter w;
        w.u32(0);
        w.u32(80);
        w.i32(type);
        w.u32((1u << 8) | 82u);
        UIP_TEXT_FIELD title;
        title.WriteBinary(w);
        std::unique_ptr<UIP_FIELD> cell(MakeField(type));
        cell->SetTypeWord(0);  // the template record's own type bits say 0
        cell->WriteBinary(w);
        ByteReader in(w.data());
        SheetRecordInput input(in);
        UIP_COLUMN column;
        column.SetOwner(s);
        ASSERT_EQ(column.ReadBinary(input), 1);
        ASSERT_NE(column.Template(), nullptr);
        // The template's own record says type 0, so this type can only come from the column's cell
        // type.
        EXPECT_EQ(column.Template()->Type(), type);
        ByteWriter back;
        column.WriteBinary(back);
        // A template written in the wrong form would change the record's length, and the reader
        // would lose its place in whatever follows.
        EXPECT_EQ(back.size(), w.size());
    }
}

TEST_F(ListViewTest, BadRecordsAreBoundedAndLogged) {
    auto* s = Add(new UIP_LISTVIEW(), 1);
    // A page listing 52 bar columns with a name filling all 128 bytes: 49
    // columns kept, the rest read past by their sizes.
    ByteWriter w;
    w.i32(52);
    // No zero byte ends the name, so the reader has to stop at 128 by itself.
    for (int i = 0; i < 128; ++i) w.u8('A');
    w.u32(0);
    w.u32(0);
    for (std::uint32_t i = 0; i < 52; ++i) {
        w.u32(0);
        w.u32(80);
        w.i32(2);
        w.u32(((i == 3 ? 200u : i + 1u) << 8) | 82u);  // column 3's id is beyond the id set
        UIP_TEXT_FIELD title;
        title.WriteBinary(w);
        UIP_PROGRESS bar;
        bar.WriteBinary(w);
    }
    // A marker behind the page. Reading it back below shows that the three columns not kept were
    // passed over by exactly their length.
    w.u32(0xDEADBEEFu);
    ByteReader in(w.data());
    SheetRecordInput input(in);
    UIP_PAGE page;
    page.SetOwner(s);
    ASSERT_EQ(page.ReadBinary(input), 1);
    EXPECT_EQ(page.ColumnCount(), 49);
    EXPECT_EQ(page.Name(), std::string(128, 'A'));
    EXPECT_EQ(in.u32(), 0xDEADBEEFu);
    EXPECT_FALSE(s->ColumnIds().TestBit(200));
    // The column keeps its id 200 even though the sheet's id set has no place for it. Such an id
    // is not recorded as taken.
    EXPECT_EQ(page.Column(3)->GetId(), (200u << 8) | 82u);

    // A text-field record whose text fills its 128 bytes.
    ByteWriter t;
    UIP_TEXT_FIELD source;
    source.WriteBinary(t);
    std::vector<std::uint8_t> bytes = t.take();
    // In this record the text occupies bytes 128 to 255. Filling all of them leaves no zero at its
    // end.
    for (std::size_t i = 128; i < 256; ++i) bytes[i] = 'z';
    ByteReader tin(bytes);
    SheetRecordInput tinput(tin);
    UIP_TEXT_FIELD read;
    ASSERT_EQ(read.ReadBinary(tinput), 1);
    EXPECT_EQ(read.Text(), std::string(128, 'z'));

    // A template of no height has no cells; the sheet still lays out.
    s->SetHeight(200);
    UIP_PAGE* p = s->AddPage()->item;
    UIP_COLUMN* c = p->AddColumn()->item;
    c->Template()->SetHeight(0);
    // Having no cells because the rows have no height is a success, not a failure.
    EXPECT_EQ(c->CreateCells(1), 1);
    EXPECT_EQ(c->CellCount(), 0);
    // A master column the sheet does not show counts as none.
    c->SetColumnIndex(60);
    p->SetInherit(c->GetId());
    s->SetPage(p);
    // The master column is looked up by id, but its index 60 is not among the columns shown, so
    // the answer is -1.
    EXPECT_EQ(s->MasterDataColumn(), -1);

    // Without columns the cursor index is the top plus the cursor row.
    UIP_LISTVIEW bare;
    bare.SetItemCount(40);
    bare.SetFocusDimY(10);
    bare.SetDataRow(7);
    bare.SetCursorY(3);
    // Top 7 plus cursor row 3 gives 10. No column is needed to work this out.
    EXPECT_EQ(bare.GetCursorIndex(), 10);
}

std::string SheetText(UIP_LISTVIEW& s) {
    R2Tree tree;
    tree.Init(65536, 65536, 65536);
    tree.BeginBlock("object_1");
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // nothing. On a failure the text so far is still returned.
    EXPECT_EQ(s.WriteText(tree), 1);
    tree.EndBlock("object_1");
    std::string text, error;
    EXPECT_TRUE(R2TreeToText(tree, {}, text, error)) << error;
    return text;
}

// The counterpart of SheetText: turns the text into a tree and hands its root block to the sheet.
// The result tells whether the sheet accepted it.
bool ReadSheetText(UIP_LISTVIEW& s, const std::string& text) {
    R2Tree tree;
    tree.Init(65536, 65536, 65536);
    std::vector<std::uint8_t> data;
    std::string error;
    EXPECT_TRUE(R2TextToTree(text, tree, data, error)) << error;
    R2Block root;
    root.SetToRoot(tree);
    return s.ReadText(root, false) != 0;
}

TEST_F(ListViewTest, TheTextFormSkipsDefaultsAndRoundTripsPagesAndColours) {
    UIP_LISTVIEW fresh;
    const std::string text = SheetText(fresh);
    EXPECT_NE(text.find("m_master_data_column = -1"), std::string::npos) << text;
    EXPECT_NE(text.find("m_title_height = 35"), std::string::npos) << text;
    EXPECT_NE(text.find("m_cell_height = 24"), std::string::npos) << text;
    EXPECT_EQ(text.find("m_allow_scrollbar"), std::string::npos) << text;

    // This sheet does not join a scene, so the test owns it and has to free it.
    std::unique_ptr<UIP_LISTVIEW> written(MakeRecordSheet());
    UIP_LISTVIEW read;
    // The written sheet has its scroll bar off. Starting with it on shows that the value was read
    // and not just left alone.
    read.SetSheetFlag(UIP_LISTVIEW::kScrollBar, true);
    ASSERT_TRUE(ReadSheetText(read, SheetText(*written)));
    EXPECT_FALSE(read.SheetFlags() & UIP_LISTVIEW::kScrollBar);
    EXPECT_EQ(read.TitleColour(), (Colour4{10, 20, 30, 40}));
    ASSERT_EQ(read.ColumnCount(), 3);
    EXPECT_EQ(read.GetColumn(2)->Template()->Type(), 3);
    EXPECT_EQ(read.GetColumn(0)->Title().Text(), "Name");
    EXPECT_EQ(read.GetColumn(1)->GetId(), written->GetColumn(1)->GetId());
    EXPECT_EQ(read.GetColumn(1)->Template()->MaxRange(), 200);
    // The field's colour sets come back from inside "[UIP_FIELD]".
    EXPECT_EQ(read.GetColumn(0)->Template()->LowColours()[0],
              written->GetColumn(0)->Template()->LowColours()[0]);

    // A file without the scroll-bar key turns the bar on; colour blocks
    // beside "[UIP_LISTVIEW]" are read too.
    UIP_LISTVIEW plain;
    // The opposite start: the bar is off, and the missing key has to turn it on.
    plain.SetSheetFlag(UIP_LISTVIEW::kScrollBar, false);
    ASSERT_TRUE(ReadSheetText(
        plain,
        "object_1 {\n \"[UIP_LISTVIEW]\" {\n  \"[UIP_FRAME]\" {\n   \"[base info]\" {\n   }\n  }\n"
        " }\n \"[low_vcols]\" {\n  float v0_r = 0\n }\n}\n"));
    EXPECT_TRUE(plain.SheetFlags() & UIP_LISTVIEW::kScrollBar);
    EXPECT_EQ(plain.LowColours()[0].r, 0);
    EXPECT_EQ(plain.CurrentPage(), nullptr);
    // Without a page nothing is refreshed.
    EXPECT_EQ(plain.RefreshDataField(), 0);
}

// The squad list of a new game's squad screen, drawn: more players than it
// shows, in columns that all fit its width.
class SampleSquadSheetTest : public test::SampleGameSceneSession {
protected:
    void SetUp() override {
        SampleGameSceneSession::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it is
        // checked here before the scene is used.
        if (IsSkipped() || HasFatalFailure()) return;
        Load("menus\\SQUADMENU.mnb");
        // The frames let the scene fill and lay out the list before its rows and cells are looked
        // at.
        renderer_.StepFrames(3);
        sheet_ = dynamic_cast<UIP_LISTVIEW*>(renderer_.Scene().FindElementByName("PCSS_SQUAD"));
        ASSERT_NE(sheet_, nullptr);
        ASSERT_GT(sheet_->ColumnCount(), 1);
        ASSERT_GT(sheet_->GetFocusDimY(), 0);
        // The tests need rows beyond the visible ones, or there would be nothing below the first
        // page to jump to or to mark.
        ASSERT_GT(sheet_->ItemCount(), sheet_->GetFocusDimY());
    }
    // Points into the loaded scene, so it is not freed here.
    UIP_LISTVIEW* sheet_ = nullptr;
};

TEST_F(SampleSquadSheetTest, TheFrameSlotsTheSheetGivesAMeaning) {
    UIP_LISTVIEW& s = *sheet_;
    const std::int32_t last = s.ItemCount() - 1;
    // The checks run in order on the same sheet. A fatal assertion inside one leaves only that
    // check, and the next still runs.
    const struct {
        const char* what;
        std::function<void()> check;
    } cases[] = {
        {"a cell is its column's cell of that shown row, one per cell of the focus grid",
         [&] {
             std::int32_t cells = 0;
             for (std::int32_t c = 0; c < s.ColumnCount(); ++c) {
                 for (std::int32_t r = 0; r < s.GetFocusDimY(); ++r) {
                     UIP_FIELD* cell = s.GetCell(c, r);
                     EXPECT_NE(cell, nullptr) << c << "," << r;
                     EXPECT_EQ(cell, s.GetColumn(c)->Cell(r)) << c << "," << r;
                     cells += cell ? 1 : 0;
                 }
             }
             EXPECT_EQ(cells, s.GetFocusCellCount());
             // One past the last column or row, and anything negative, gives no cell instead of
             // one from a neighbouring place.
             EXPECT_EQ(s.GetCell(s.ColumnCount(), 0), nullptr);
             EXPECT_EQ(s.GetCell(0, s.GetFocusDimY()), nullptr);
             EXPECT_EQ(s.GetCell(-1, 0), nullptr);
             EXPECT_EQ(s.GetCell(0, -1), nullptr);
         }},
        {"the cursor's column limit is fitted to the columns again",
         [&] {
             std::int32_t room = static_cast<std::int32_t>(s.GetWidth());
             for (std::int32_t c = 0; c < s.ColumnCount(); ++c) room -= s.GetColumn(c)->Width();
             ASSERT_GE(room, 0) << "every column fits";
             // The limit is set to a wrong value first, so the right one can only come from
             // UpdateCursorLimit working it out again.
             s.SetMaxCursorX(0);
             EXPECT_EQ(s.UpdateCursorLimit(), s.ColumnCount());
             EXPECT_EQ(s.GetMaxCursorX(), s.ColumnCount());
         }},
        {"a jump makes the row the first shown, the cursor's and the current object",
         [&] {
             // A row asked for below 0 becomes row 0, and one past the end becomes the last.
             const struct {
                 std::int32_t asked, row;
             } jumps[] = {{3, 3}, {-5, 0}, {10000, last}, {last - 1, last - 1}};
             for (const auto& j : jumps) {
                 SCOPED_TRACE(j.asked);
                 // The cursor is moved off column 0 first, so finding it there afterwards shows
                 // that the jump puts it back.
                 s.SetCursorColumn(1);
                 EXPECT_EQ(s.JumpToRow(j.asked), 1);
                 EXPECT_EQ(s.GetCursorX(), 0);
                 // The row becomes the top one even when it is the last of the list. Moving with
                 // End instead stops the top where a full page still fits.
                 EXPECT_EQ(s.ItemPosition(), j.row);
                 EXPECT_EQ(s.GetCursorRow(), j.row);
                 EXPECT_EQ(s.GetSelectedRef(), s.Rows().GetRowRef(j.row));
             }
         }},
        {"the drawn sheet marks the rows above and below what it shows",
         [&] {
             s.JumpToRow(0);
             // A frame is drawn before looking, because the two marks are brought up to date by
             // drawing and not by the jump.
             renderer_.StepFrames(1);
             EXPECT_FALSE(s.KindStateFlag(UIP_FRAME::kRowsAbove));
             EXPECT_TRUE(s.KindStateFlag(UIP_FRAME::kRowsBelow));
             s.JumpToRow(last);
             renderer_.StepFrames(1);
             EXPECT_TRUE(s.KindStateFlag(UIP_FRAME::kRowsAbove));
             EXPECT_FALSE(s.KindStateFlag(UIP_FRAME::kRowsBelow));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.check();
    }
}

TEST_F(SampleSquadSheetTest, ACellsVisibilityBackgroundObjectAndColourSources) {
    UIP_FIELD* cell = sheet_->GetCell(0, 0);
    ASSERT_NE(cell, nullptr);
    // The order matters here: the second check uses the background object that the first one has
    // the cell build.
    const struct {
        const char* what;
        std::function<void()> check;
    } cases[] = {
        {"a hidden cell draws no background, a shown one builds it",
         [&] {
             // The old object is dropped first, so finding none after the hidden draw shows that
             // the draw built nothing.
             cell->ReleaseBackObject();
             cell->SetVisible(false);
             EXPECT_FALSE(cell->IsVisible());
             EXPECT_EQ(cell->Render(0, 0.0f, 0.0f, false), 1);
             EXPECT_EQ(cell->GetBackObject(), nullptr);
             cell->SetVisible(true);
             cell->Render(0, 0.0f, 0.0f, false);
             EXPECT_NE(cell->GetBackObject(), nullptr);
             EXPECT_FALSE(cell->State(field_state::kBackObjectChanged)) << "placed by the draw";
         }},
        {"another background object is to be placed, the same one is not",
         [&] {
             engine::Clump* drawn = cell->GetBackObject();
             ASSERT_NE(drawn, nullptr);
             // Setting the object the cell already has leaves the flag clear, as the draw in the
             // check before left it.
             cell->SetBackObject(drawn);
             EXPECT_FALSE(cell->State(field_state::kBackObjectChanged));
             cell->SetBackObject(nullptr);
             EXPECT_TRUE(cell->State(field_state::kBackObjectChanged));
             EXPECT_EQ(cell->GetBackObject(), nullptr);
             // The object is put back, so the cell ends the check with the background it started
             // with.
             cell->SetBackObject(drawn);
             EXPECT_EQ(cell->GetBackObject(), drawn);
         }},
        {"computing the colours points the sources at the cell's background and the content",
         [&] {
             // A cell that inherits its column's colour could take its background from elsewhere,
             // so this is settled before comparing with the cell's own colours.
             ASSERT_FALSE(cell->InheritsColumnColour());
             ColourSet background{};
             ColourSet content{};
             cell->ComputeColours(background, content);
             const ColourSet* back = cell->GetBackColourSource();
             ASSERT_NE(back, nullptr);
             for (std::int32_t i = 0; i < 4; ++i)
                 EXPECT_EQ((*back)[static_cast<std::size_t>(i)], cell->GetBackColour(i));
             EXPECT_EQ(cell->GetFrontColourSource(), &content);
             // The front source points at `content`, which is local to this check. Both sources
             // are set back to null so that the cell does not keep a pointer to a variable that is
             // gone.
             cell->SetBackColourSource(nullptr);
             cell->SetFrontColourSource(nullptr);
             EXPECT_EQ(cell->GetBackColourSource(), nullptr);
             EXPECT_EQ(cell->GetFrontColourSource(), nullptr);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.check();
    }
}

}  // namespace
}  // namespace varnok::ui
