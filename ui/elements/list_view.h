#pragma once
// UIP_LISTVIEW (kind 85, "Spread Sheet"): a scrolling table of rows and
// columns that shows a list of world objects on a menu screen. Its rows come
// from a row source in its holder, filled by the element's bound list
// field; its columns come from pages of columns, each column holding a
// title and one cell per visible row. The sheet keeps a cursor (row and
// column) and a first shown row, an optional tagged row for exchanging two
// rows, an optional full-width cursor bar, a scroll bar and a context menu
// opened on the row under the cursor. Moving the cursor publishes the
// current row's object as the UI's current object.
//
// Rows are counted in the frame's item count, the first shown row is the
// frame's item position (kept equal to the element's data row) and the
// visible rows are the frame's focus grid height.

#include <array>
#include <cstdint>
#include <memory>

#include "base/bit_array.h"
#include "base/ptr_list.h"
#include "ui/elements/data_field.h"
#include "ui/elements/row_source.h"
#include "ui/elements/scroll_bar.h"
#include "ui/elements/sheet_page.h"
#include "ui/elements/widget_frame.h"

namespace varnok::ui {

class cUI_TreeMenu;

using PageList = PtrList<UIP_PAGE>;
using PageNode = PtrListNode<UIP_PAGE>;

class UIP_LISTVIEW : public UIP_FRAME {
public:
    static constexpr const char* kBlockName = "[UIP_LISTVIEW]";
    static constexpr std::size_t kKindBytes = 92;
    static constexpr std::int32_t kMaxColumns = 50;
    // The squad list's data field.
    static constexpr std::int32_t kSquadListField = 509;

    // Sheet flag bits.
    static constexpr std::uint32_t kTaggable = 1u << 1;
    static constexpr std::uint32_t kSwappable = 1u << 2;
    static constexpr std::uint32_t kFullWidthCursor = 1u << 3;
    static constexpr std::uint32_t kCursorColourStale = 1u << 4;
    static constexpr std::uint32_t kLeftRightPages = 1u << 5;
    static constexpr std::uint32_t kNoExtras = 1u << 6;
    static constexpr std::uint32_t kScrollBar = 1u << 7;

    UIP_LISTVIEW();
    ~UIP_LISTVIEW() override;

    cUI_Element* Clone() const override;
    void Reset() override;
    cUI_Element& Assign(const cUI_Element& source) override;
    // Copies frame settings, heights, colours, flags 1, 2, 3, 5, 6 and a copy
    // of every page (the first becomes current).
    void CopyWidgetProperties(const UIP_LISTVIEW& source);

    // Drawing (list_view_draw.cpp).
    std::int32_t Rebuild(std::int32_t layer) override;
    std::int32_t Relayout() override;
    std::int32_t ReleaseResource() override;

    // Rows and focus.
    void SetDataRow(std::int32_t row) override;
    void SetItemPosition(std::int32_t p) override { SetDataRow(p); }
    std::int32_t RefreshDataField() override;
    cUI_SheetSource* GetRowSource() override { return &rows_; }
    cUI_RowSourceHolder& Rows() { return rows_; }
    bool TakesDataText() const override { return false; }
    bool IsDataContainer() const override { return true; }
    bool IsTaggable() const override { return (sheetFlags_ & kTaggable) != 0; }
    bool CanTakeFocus() const override;
    std::int32_t OnFocusGained() override;
    std::int32_t OnFocusLost() override;
    Float3 GetWorldPositionDefault2() const override;

    // Input.
    std::int32_t OnHome(bool pressed) override;
    std::int32_t OnEnd(bool pressed) override;
    std::int32_t OnPageUp(bool pressed) override;
    std::int32_t OnPageDown(bool pressed) override;
    std::int32_t OnLeft(bool pressed, float analog) override;
    std::int32_t OnRight(bool pressed, float analog) override;
    std::int32_t OnUp(bool pressed, float analog) override;
    std::int32_t OnDown(bool pressed, float analog) override;
    std::int32_t OnAction5(bool pressed, float analog) override;
    std::int32_t OnAction6(bool pressed, float analog) override;
    // Tags the cursor row (or removes the tag) on the release.
    std::int32_t OnEdit(bool pressed) override;
    // On the release: a pending tag exchanges rows, else the cursor cell is
    // pressed and the sheet leaves through the column's flow exit.
    std::int32_t OnAccept(bool pressed, float analog) override;
    std::int32_t OnBack(bool pressed) override;
    std::int32_t OnContextAction(bool pressed, float analog) override;

    // The pointer, at virtual-screen points. A button press or release is
    // forwarded to an open context menu (the row under the pointer is taken
    // on the release); otherwise the sheet takes the focus and the cursor
    // moves to the selectable cell under the pointer, and a release accepts
    // that cell. Off the rows a press or release does nothing (taken).
    std::int32_t OnMouseButton(bool pressed, float scale, Float3 point) override;
    // Takes the focus, moves the cursor under the pointer and accepts it;
    // 0 (taken) also when the pointer is off the rows.
    std::int32_t OnDoubleClick(Float3 point) override;
    // The context menu of the cell under the pointer.
    std::int32_t OnContextActionAt(bool pressed, Float3 point) override;
    // The column and visible row under a virtual-screen point; false off
    // the shown rows (the title, below the last row, beside the columns).
    bool CellAt(Float3 point, std::int32_t* column, std::int32_t* row) const;
    // Moves the cursor onto the row under the point, and onto its column
    // when that column is selectable (else the cursor keeps its column);
    // false, and nothing moved, off the rows.
    bool MoveCursorTo(Float3 point);
    // Where the context menu of the cursor cell opens: the cell's top-left
    // corner on the virtual screen.
    Float3 CursorCellPoint() const;
    std::int32_t CloseContextMenu() override;
    cUI_Element* GetContextMenu() override;
    std::int32_t Navigate() override;
    // The scroll element beside the sheet (the pointer can hit it).
    UIP_SCROLLBAR& ScrollBar() { return scrollBar_; }

    // The frame's cursor operations.
    std::int32_t CursorDown(std::int32_t steps, bool pressed) override;
    std::int32_t CursorUp(std::int32_t steps, bool pressed) override;
    std::int32_t CursorRight(std::int32_t steps, bool pressed) override;
    std::int32_t CursorLeft(std::int32_t steps, bool pressed) override;
    std::int32_t PageUp(std::int32_t steps, bool pressed) override;
    std::int32_t PageDown(std::int32_t steps, bool pressed) override;
    std::int32_t CursorHome(bool pressed) override;
    std::int32_t CursorEnd(bool pressed) override;
    // GoToRow and LayoutColumns as the frame's slots.
    std::int32_t JumpToRow(std::int32_t row) override { return GoToRow(row); }
    std::int32_t UpdateCursorLimit() override { return LayoutColumns(); }
    std::int32_t ScrollTo(std::int32_t row, std::int32_t p, std::int32_t q) override {
        return RequestPageJump(row, p, q);
    }

    // Navigation (answers as the frame's: 1 done, 0 could not move).
    std::int32_t MoveDown(std::int32_t n);
    std::int32_t MoveUp(std::int32_t n);
    std::int32_t MoveRight();
    std::int32_t MoveLeft();
    std::int32_t PageUpRows();
    std::int32_t PageDownRows();
    std::int32_t Home();
    std::int32_t End();
    // The row (clamped to the rows) becomes the first shown row and the
    // cursor's, in the first column. 1.
    std::int32_t GoToRow(std::int32_t index);
    void SetCursorRow(std::int32_t row);
    void SetCursorColumn(std::int32_t column);
    // Top + cursor row + (cursor column / column count) x visible rows; top +
    // cursor row without columns.
    std::int32_t GetCursorIndex() const;
    std::int32_t RequestPageJump(std::int32_t target, std::int32_t p, std::int32_t q);
    bool IsJumpPending() const { return jumpProgress_ != -1.0f; }
    // Moves the first shown row to a pending jump's target (run by the next
    // frame's drawing, so a jump never blocks navigation for longer).
    void FinishPageJump();
    std::int32_t FindSelectableColumn(std::int32_t from) const;
    std::int32_t FindSelectableColumnBack(std::int32_t from) const;
    std::int32_t LayoutColumns();
    void SyncFocusDims();
    void MarkCursorRowDirty();
    void MarkAllCellsDirty();
    // Every cell of the cursor row re-formatted on the next draw: a row of
    // its pop-up menu was taken, and the row's object may now show
    // otherwise in any column.
    void MarkCursorRowCellsDirty();
    // Shifts every column's cells by n rows.
    void ShiftCells(std::int32_t n);

    // Pages.
    PageNode* AddPage();
    UIP_PAGE* GetPage(std::int32_t n) const;
    void SetPage(UIP_PAGE* page);
    PageNode* FindPageNode(const UIP_PAGE* page) const;
    UIP_PAGE* CurrentPage() const { return page_; }
    std::int32_t PageCount() const { return pages_.Count(); }
    std::int32_t ColumnCount() const { return columnCount_; }
    UIP_COLUMN* GetColumn(std::int32_t i) const {
        return i >= 0 && i < columnCount_ ? columns_[static_cast<std::size_t>(i)] : nullptr;
    }
    std::int32_t MasterDataColumn() const { return masterColumn_; }
    // The cell of a column and visible row; null outside them.
    UIP_FIELD* GetCell(std::int32_t column, std::int32_t row) const override;
    BitArray& ColumnIds() { return columnIds_; }

    // Tagging and the squad list (squad_list.cpp).
    std::int32_t TaggedRow() const { return tagged_; }
    std::int32_t GetSwapMarkRow() const override { return tagged_; }
    // Removes the tag: no tagged row, bookmark 0 takes bookmark 1, bookmarks
    // 1 and 2 cleared, new data this frame.
    void ClearSwapMark();
    std::int32_t ExchangeSquadRows(std::int32_t a, std::int32_t b);
    // The drag picture of the player in the cursor row; null when the row is
    // not a player of an existing club.
    engine::Clump* BuildDragIcon();
    bool IsSquadList() { return GetNavStore().GetField() == kSquadListField; }

    // Settings and what the fields read.
    std::uint32_t SheetFlags() const { return sheetFlags_; }
    void SetSheetFlag(std::uint32_t bit, bool v) {
        sheetFlags_ = v ? (sheetFlags_ | bit) : (sheetFlags_ & ~bit);
    }
    bool IsFullWidthCursor() const { return (sheetFlags_ & kFullWidthCursor) != 0; }
    Colour4 TitleColour() const { return titleColour_; }
    Colour4 CellColour() const { return cellColour_; }
    std::int32_t CellHeight() const { return cellHeight_; }
    std::int32_t TitleHeight() const { return titleHeight_; }
    void SetCellHeight(std::int32_t h) { cellHeight_ = h; }
    void SetTitleHeight(std::int32_t h) { titleHeight_ = h; }
    void SetTitleColour(Colour4 c) { titleColour_ = c; }
    void SetCellColour(Colour4 c) { cellColour_ = c; }
    const ColourSet& LowColours() const { return low_; }
    // The virtual-screen point of sheet point (x, y), measured from the
    // sheet's centre.
    Float3 ScreenPoint(float x, float y) const;

    // Text and binary forms (list_view_io.cpp).
    std::int32_t WriteText(R2Tree& writer) override;
    std::int32_t ReadText(R2Block& block, bool partial) override;
    std::int32_t WriteBinary(ByteWriter& out) override;
    // The record, the 92-byte kind block, the pages and the events; 0 when
    // short or malformed, or when its rows pass RowsWithinLimit.
    std::int32_t ReadBinary(ByteReader& in, const ElementRecord& record);
    // Whether every column of every page would hold at most
    // UIP_COLUMN::kMaxCells rows in this sheet's height, at its own cell
    // template's height and at the sheet's cell height (read before any cell
    // is made, so a hostile record costs nothing).
    bool RowsWithinLimit() const;

private:
    void ResetSheet();
    void GoHome();
    void ApplyColumnSettings();
    void SetTopRow(std::int32_t top);
    void PublishMarks(std::int32_t index);
    // Redraws both rows' cells (absolute rows) where visible.
    void MarkRowCellsDirty(std::int32_t row);
    void DrawBar(engine::Clump*& bar, std::int32_t row, std::array<Colour4, 4> corners);
    // The frame a focused sheet wears around itself, so that the focus shows
    // on every list, one without a selectable column or without rows too.
    void DrawFocusFrame();
    void CloseMenu();
    std::int32_t OpenContextMenu(bool pressed, const Float3* point);

    std::uint32_t sheetFlags_ = 0;
    std::array<UIP_COLUMN*, kMaxColumns> columns_{};
    std::int32_t columnCount_ = 0;
    std::int32_t masterColumn_ = -1;
    std::int32_t titleHeight_ = 35;
    Colour4 titleColour_{255, 255, 255, 75};
    ColourSet low_{}, mid_{}, high_{};
    std::int32_t cellHeight_ = 24;
    Colour4 cellColour_{255, 255, 255, 25};
    float jumpLevel_ = -1.0f;
    float jumpProgress_ = -1.0f;
    std::int32_t jumpTarget_ = -1;
    PageList pages_;
    UIP_PAGE* page_ = nullptr;
    cUI_RowSourceHolder rows_;
    std::int32_t tagged_ = -1;
    engine::Clump* tagBar_ = nullptr;
    cUI_TreeMenu* contextMenu_ = nullptr;
    engine::Clump* cursorBar_ = nullptr;
    engine::Clump* focusFrame_ = nullptr;
    UIP_SCROLLBAR scrollBar_;
    BitArray columnIds_;
};

}  // namespace varnok::ui
