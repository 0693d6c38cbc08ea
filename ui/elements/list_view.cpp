// The spreadsheet's rows, cursor, navigation, pages, tagging and input.
#include "ui/elements/list_view.h"

#include <algorithm>
#include <cmath>

#include "ui/elements/sheet_hooks.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/sound_manager.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// The page id kind byte.
constexpr std::uint32_t kPageIdKind = 84;

// Without a UI system the sound is dropped, so callers need no check of their own.
void PlaySample(std::int32_t n) {
    if (cUI_System* system = cUI_System::Instance()) system->SoundManager().PlaySample(n, 0, 1.0f);
}

// The element's own scene wins over the system's current one. The answer is null when neither
// exists, which is why callers test it before marking dirty actions.
cUI_Scene* SceneOf(const cUI_Element& e) {
    if (e.scene) return e.scene;
    cUI_System* system = cUI_System::Instance();
    return system ? system->CurrentScene() : nullptr;
}

}  // namespace

// The id bits are allocated once here and are not touched by ResetSheet, so a later Reset keeps
// them.
UIP_LISTVIEW::UIP_LISTVIEW() {
    columnIds_.Allocate(UIP_COLUMN::kIdLimit);
    ResetSheet();
}

// The menu is closed while the sheet is still whole. ReleaseResource is called with its class name
// because virtual dispatch no longer reaches a derived class here. page_ points at an item of
// pages_, so it is dropped before the list is emptied.
UIP_LISTVIEW::~UIP_LISTVIEW() {
    CloseMenu();
    UIP_LISTVIEW::ReleaseResource();
    page_ = nullptr;
    columnCount_ = 0;
    pages_.Clear();
}

cUI_Element* UIP_LISTVIEW::Clone() const {
    auto* copy = new UIP_LISTVIEW();
    copy->CopyWidgetProperties(*this);
    return copy;
}

void UIP_LISTVIEW::Reset() {
    UIP_FRAME::Reset();
    ResetSheet();
}

// Shared by the constructor and Reset. The in-class initialisers have already set the menu and bar
// pointers to null, so the constructor's call finds nothing to release. The flags are assigned
// whole, which also clears tagging, swapping, the full-width cursor and left/right paging.
void UIP_LISTVIEW::ResetSheet() {
    sheetFlags_ = kScrollBar | kCursorColourStale;
    columns_.fill(nullptr);
    columnCount_ = 0;
    masterColumn_ = -1;
    titleHeight_ = 35;
    titleColour_ = Colour4{255, 255, 255, 75};
    low_ = kLowBandColours;
    mid_ = kMidBandColours;
    high_ = kHighBandColours;
    cellHeight_ = 24;
    cellColour_ = Colour4{255, 255, 255, 25};
    jumpLevel_ = -1.0f;
    // A progress of -1 is what IsJumpPending tests, so this line drops a jump that was still
    // waiting. The level and the target go back to -1 with it, as FinishPageJump leaves them.
    jumpProgress_ = -1.0f;
    jumpTarget_ = -1;
    SetWidth(400);
    SetHeight(300);
    SetFocusable(true);
    scrollBar_.Reset();
    // The owner is set after the scroll bar's own reset, so it holds whatever that reset does.
    scrollBar_.SetOwner(this);
    CloseMenu();
    if (tagBar_) ReleaseEngineClump(tagBar_);
    if (cursorBar_) ReleaseEngineClump(cursorBar_);
    if (focusFrame_) ReleaseEngineClump(focusFrame_);
    tagBar_ = nullptr;
    cursorBar_ = nullptr;
    focusFrame_ = nullptr;
    // page_ and the column array refer into the page list, so both are cleared before the list is.
    page_ = nullptr;
    pages_.Clear();
    rows_.ReleaseRowSource();
    tagged_ = -1;
}

// Copies settings and pages, but not rows, cursor or tag. Pages are appended to those already
// here, so the target must have none: Clone passes a new sheet and Assign resets first.
void UIP_LISTVIEW::CopyWidgetProperties(const UIP_LISTVIEW& source) {
    if (&source == this) return;
    source.CopyTo(*this);
    cellHeight_ = source.cellHeight_;
    titleHeight_ = source.titleHeight_;
    masterColumn_ = source.masterColumn_;
    low_ = source.low_;
    mid_ = source.mid_;
    high_ = source.high_;
    cellColour_ = source.cellColour_;
    titleColour_ = source.titleColour_;
    constexpr std::uint32_t kCopied = kTaggable | kSwappable | kFullWidthCursor | kLeftRightPages | kNoExtras;
    // Bits outside kCopied keep the target's own value. If the target has kScrollBar set and the
    // source has only kTaggable, the result has both.
    sheetFlags_ = (sheetFlags_ & ~kCopied) | (source.sheetFlags_ & kCopied);
    // The first copy is remembered because SetPage must be given a page of this sheet, not one of
    // the source's. SetPage also works out masterColumn_ again from that page, replacing the value
    // copied above.
    UIP_PAGE* first = nullptr;
    for (PageNode* n = source.pages_.First(); n; n = n->next) {
        auto* page = new UIP_PAGE();
        page->SetOwner(this);
        n->item->CopyTo(*page);
        pages_.Append(page);
        if (!first) first = page;
    }
    if (first) SetPage(first);
}

cUI_Element& UIP_LISTVIEW::Assign(const cUI_Element& source) {
    // Self-assignment must leave before Reset, which would empty the pages about to be copied.
    if (&source == this) return *this;
    const auto* sheet = dynamic_cast<const UIP_LISTVIEW*>(&source);
    // A source that is not a sheet has no pages or columns to give, so the frame's assignment
    // handles it and this sheet's own settings stay.
    if (!sheet) return UIP_FRAME::Assign(source);
    Reset();
    CopyWidgetProperties(*sheet);
    return *this;
}

// ---- rows, marks and the current object ----

void UIP_LISTVIEW::PublishMarks(std::int32_t index) {
    // While a row is tagged, bookmark 1 follows the cursor; otherwise bookmark 0 does. The other
    // one is cleared, so after this call just one of the two names the cursor row. SetCursorRow
    // reads the object back through the same choice.
    if (tagged_ != -1) {
        rows_.SetMark(1, index);
        rows_.ClearMark(0);
    } else {
        rows_.SetMark(0, index);
        rows_.ClearMark(1);
    }
}

// Takes a visible row, counted from the first shown one, and publishes the object on it as
// bookmark, registry object and selected object. An empty sheet is left as it was.
void UIP_LISTVIEW::SetCursorRow(std::int32_t row) {
    const std::int32_t total = ItemCount();
    if (total <= 0) return;
    const std::int32_t top = ItemPosition();
    // Keeps the cursor on an existing row. With 10 rows and the first shown row at 8, asking for
    // row 5 gives 10 - 8 - 1 = 1, the last row.
    if (top + row > total - 1) row = total - top - 1;
    SetCursorY(static_cast<std::int16_t>(row));
    if (rows_.RowCount() > 0) {
        const std::int32_t index = std::max(0, std::min(total - 1, top + GetCursorY()));
        PublishMarks(index);
        const ObjectRef object = rows_.GetMarkedRowRef(tagged_ != -1 ? 1 : 0);
        if (cUI_DataRegistry* registry = cUI_DataRegistry::Instance()) registry->currentObject = object;
        SetSelectedRef(object);
    } else {
        rows_.ClearMark(0);
        rows_.ClearMark(1);
        rows_.ClearMark(2);
    }
    // Elements that have this sheet as data parent look at this flag in their own refresh to learn
    // that the object changed.
    SetFlagA(flag_a::kDataPresent, true);
}

// Moves the first shown row and publishes the object now under the cursor, whose visible row does
// not change. The cells are not shifted here; callers that scroll pair this with ShiftCells.
void UIP_LISTVIEW::SetDataRow(std::int32_t row) {
    cUI_Element::SetDataRow(row);
    // The frame's method is named explicitly because this class's SetItemPosition calls SetDataRow
    // and would recurse without end. The two base calls keep the item position and the data row
    // equal.
    UIP_FRAME::SetItemPosition(row);
    const std::int32_t total = ItemCount();
    const std::int32_t index = std::min(total - 1, row + GetCursorY());
    // With no rows, total - 1 makes the index -1, and this test keeps that from being set as a
    // bookmark.
    if (rows_.RowCount() > 0 && index >= 0) PublishMarks(index);
    SetSelectedRef(rows_.HasRowSource() ? rows_.GetRowRef(index) : ObjectRef{});
    if (cUI_DataRegistry* registry = cUI_DataRegistry::Instance()) registry->currentObject = GetSelectedRef();
    // The sheet records itself as the marker of its dirty action group. RefreshDataField in
    // another sheet of that group sees a marker other than itself and reloads.
    const std::int32_t group = GetNavStore().dirtyActionGroup;
    if (group != -1) {
        if (cUI_Scene* sc = SceneOf(*this)) sc->MarkDirtyAction(group, this);
    }
    SetFlagA(flag_a::kDataPresent, true);
}

void UIP_LISTVIEW::SetTopRow(std::int32_t top) {
    SetDataRow(top);
}

void UIP_LISTVIEW::SetCursorColumn(std::int32_t column) {
    // The old cell has to be marked before the column changes, since MarkCursorRowDirty works from
    // the present cursor column.
    MarkCursorRowDirty();
    SetCursorX(static_cast<std::int16_t>(column));
}

// Sets cursor and first row through the base classes, so no bookmark or current object is
// published. Callers that need dependants told set kDataPresent themselves or go on to SetDataRow.
void UIP_LISTVIEW::GoHome() {
    SetCursorX(0);
    SetCursorY(0);
    UIP_FRAME::SetItemPosition(0);
    cUI_Element::SetDataRow(0);
}

// Decides whether the rows must be read again, reads them, then settles cursor, layout and cells.
// The cursor, first row and row count are saved up front because the GoHome calls below overwrite
// the position. 0 means there are no columns, no bound field or no selectable column; 1 covers the
// other endings, including data that needed no reading.
std::int32_t UIP_LISTVIEW::RefreshDataField() {
    const std::int16_t oldX = GetCursorX();
    const std::int16_t oldY = GetCursorY();
    const std::int32_t oldTop = ItemPosition();
    std::int32_t oldCount = rows_.RowCount();
    if (columnCount_ == 0) return 0;
    cUI_NavStore& store = GetNavStore();
    if (store.monitor != 0 && IsUIMonitorRaised(store.monitor)) {
        GoHome();
        SetFlagA(flag_a::kDataPresent, true);
    }
    if (store.dirtyActionGroup != -1) {
        cUI_Scene* sc = SceneOf(*this);
        cUI_Element* marker = sc ? sc->DirtyActionMarker(store.dirtyActionGroup) : nullptr;
        // A marker equal to this sheet means the change came from its own SetDataRow, so it does
        // not reload and lose its place.
        if (marker && marker != this) {
            SetFlagA(flag_a::kDataDirty, true);
            GoHome();
            SetFlagA(flag_a::kDataPresent, true);
        }
    }
    bool keep = false;
    if (store.CheckAutoDirty()) {
        SetFlagA(flag_a::kDataDirty, true);
        SetFlagA(flag_a::kDataPresent, true);
        keep = true;
        oldCount = rows_.RowCount();
    }
    // When the data parent has new data, the rows here belong to its previous object. They are
    // marked for reading and the position goes back to the top.
    if (cUI_Element* parent = store.GetDataParent()) {
        if (parent->FlagA(flag_a::kDataPresent)) {
            SetFlagA(flag_a::kDataDirty, true);
            GoHome();
        }
    }
    // Data that is still current ends here, so an ordinary call costs just the checks above.
    if (!FlagA(flag_a::kDataDirty)) return 1;
    if (store.GetContext() == 0 || store.GetField() == UIP_FIELD::kUnboundField) return 0;
    if (!cUI_Element::RefreshDataField()) return 1;
    SetItemCount(rows_.RowCount());
    if (!keep) GoHome();
    if (FlagA(flag_a::kDataPresent)) SetDataRow(ItemPosition());
    // Fewer rows than before could leave the saved position past the end, so 20 rows shrinking to
    // 15 go home. With as many rows or more, the saved cursor and first row are put back and
    // SetDataRow publishes the object there.
    if (rows_.RowCount() < oldCount) {
        GoHome();
    } else {
        SetCursorX(oldX);
        SetCursorY(oldY);
        SetDataRow(oldTop);
    }
    if (page_) {
        // The order matters: SyncFocusDims sets the visible row count that LayoutColumns divides
        // by, and LayoutColumns sets the cursor limit that FindSelectableColumn checks below.
        SyncFocusDims();
        LayoutColumns();
        MarkAllCellsDirty();
        UIP_COLUMN* c = GetColumn(GetCursorX());
        // The new layout may leave the cursor on a column that cannot be selected, so it moves to
        // the first one that can.
        if (!c || !c->Template() || !c->Template()->IsFocusable()) {
            const std::int32_t first = FindSelectableColumn(-1);
            if (first == -1) return 0;
            SetCursorX(static_cast<std::int16_t>(first));
        }
    }
    ApplyColumnSettings();
    return 1;
}

// Pushes the sheet's heights and colours into its columns. Each height is compared before it is
// overwritten, because a difference is what asks for new cells; the closing SyncFocusDims then
// makes them and takes over the new visible row count.
void UIP_LISTVIEW::ApplyColumnSettings() {
    for (std::int32_t i = 0; i < columnCount_; ++i) {
        UIP_COLUMN* c = columns_[static_cast<std::size_t>(i)];
        if (c->Title().Height() != titleHeight_) c->SetNeedsCells(true);
        c->Title().SetHeight(titleHeight_);
        c->Title().SetAllBackColours(titleColour_);
        if (UIP_FIELD* t = c->Template()) {
            t->SetColourSets(low_, mid_, high_);
            t->SetAllBackColours(cellColour_);
            if (t->Height() != cellHeight_) {
                t->SetHeight(cellHeight_);
                c->SetNeedsCells(true);
            }
        }
    }
    SyncFocusDims();
}

// ---- focus ----

bool UIP_LISTVIEW::CanTakeFocus() const {
    // An empty or hidden sheet refuses the focus unless it is marked as always focusable. That
    // mark does not help when the sheet is not focusable at all.
    if (!IsFocusable()) return false;
    if (IsAlwaysFocusable()) return true;
    return IsShown() && rows_.RowCount() > 0;
}

std::int32_t UIP_LISTVIEW::OnFocusGained() {
    // The bar's colour depends on the focus, so it is marked stale on both gain and loss.
    SetSheetFlag(kCursorColourStale, true);
    const std::int32_t r = cUI_Element::OnFocusGained();
    UIP_COLUMN* c = GetColumn(GetCursorX());
    if (!c || !c->Template() || !c->Template()->IsFocusable()) {
        // Searching from -1 starts at column 0. Without a selectable column the answer is 0, even
        // though the base class has already processed the focus gain.
        const std::int32_t first = FindSelectableColumn(-1);
        if (first == -1) return 0;
        SetCursorX(static_cast<std::int16_t>(first));
    }
    MarkCursorRowDirty();
    return r;
}

std::int32_t UIP_LISTVIEW::OnFocusLost() {
    SetSheetFlag(kCursorColourStale, true);
    const std::int32_t r = cUI_Element::OnFocusLost();
    MarkCursorRowDirty();
    return r;
}

Float3 UIP_LISTVIEW::GetWorldPositionDefault2() const {
    // With the focus, the sheet reports the corner of its cursor cell, so what is placed by this
    // point follows the cursor and not the sheet.
    if (!HasFocus()) return cUI_Element::GetWorldPositionDefault2();
    return CursorCellPoint();
}

// ---- navigation ----

void UIP_LISTVIEW::ShiftCells(std::int32_t n) {
    // A positive n goes with a first row that moves down the list, a negative one with a move up.
    // Callers pass the same amount by which they change the first row.
    if (page_) page_->ScrollColumns(n);
}

// Marks what the cursor covers: the whole row with a full-width cursor, otherwise the one cell in
// the cursor column. It reads the present cursor, so movers call it before the move to have the
// old place redrawn.
void UIP_LISTVIEW::MarkCursorRowDirty() {
    const std::int32_t row = GetCursorY();
    for (std::int32_t i = 0; i < columnCount_; ++i) {
        if (!IsFullWidthCursor() && i != GetCursorX()) continue;
        columns_[static_cast<std::size_t>(i)]->MarkCellStale(row);
    }
}

void UIP_LISTVIEW::MarkAllCellsDirty() {
    for (std::int32_t i = 0; i < columnCount_; ++i) columns_[static_cast<std::size_t>(i)]->MarkCellsStale();
}

void UIP_LISTVIEW::MarkCursorRowCellsDirty() {
    MarkRowCellsDirty(ItemPosition() + GetCursorY());
}

void UIP_LISTVIEW::MarkRowCellsDirty(std::int32_t row) {
    // Turns an absolute row into a visible one. With the first shown row at 10, row 14 is visible
    // row 4, while row 9 gives -1 and is skipped.
    const std::int32_t k = row - ItemPosition();
    if (k < 0 || k >= GetFocusDimY()) return;
    for (std::int32_t i = 0; i < columnCount_; ++i) columns_[static_cast<std::size_t>(i)]->MarkCellStale(k);
}

// Moves the cursor inside the visible rows if it can; otherwise it parks the cursor on the last
// visible row and scrolls. While a page jump waits, the move is taken without effect.
std::int32_t UIP_LISTVIEW::MoveDown(std::int32_t n) {
    if (IsJumpPending()) return 1;
    MarkCursorRowDirty();
    const std::int32_t total = ItemCount();
    const std::int32_t top = ItemPosition();
    const std::int32_t visible = GetFocusDimY();
    const std::int32_t old = GetCursorY();
    const std::int32_t row = old + n;
    if (row < visible) {
        SetCursorRow(row);
        // The answer is 0 when the step would pass the last row, though SetCursorRow has already
        // clamped the cursor. With 3 rows shown from 0, a step from row 2 compares 2 >= 3 and
        // gives 0.
        return std::abs(total - top - 1) >= old + n ? 1 : 0;
    }
    SetCursorRow(std::min(total - top, visible - 1));
    MarkCursorRowDirty();
    if (IsPageScroll()) {
        // The target stops where the last page is full. With 25 rows, 10 visible and the first at
        // 10, it is min(15, 20) = 15. RequestPageJump refuses a negative target, as when the rows
        // do not fill the sheet.
        const std::int32_t target = std::min(total - visible, top + visible);
        if (target != top) RequestPageJump(target, 0, 0);
        return 1;
    }
    // The scroll is cut to the rows left below. With 30 rows, 10 visible, the first at 18 and n =
    // 5, two are left, so the step is 2. At the end the step is 0 and nothing moves.
    const std::int32_t step = std::min(n, std::max(0, total - visible - top));
    if (step > 0) {
        SetTopRow(top + step);
        ShiftCells(step);
    }
    return 1;
}

// The mirror of MoveDown, except that without page scrolling it answers 0 at the very top.
std::int32_t UIP_LISTVIEW::MoveUp(std::int32_t n) {
    if (IsJumpPending()) return 1;
    MarkCursorRowDirty();
    const std::int32_t top = ItemPosition();
    const std::int32_t visible = GetFocusDimY();
    const std::int32_t row = GetCursorY() - n;
    if (row >= 0) {
        SetCursorRow(row);
        return 1;
    }
    SetCursorRow(0);
    MarkCursorRowDirty();
    if (IsPageScroll()) {
        const std::int32_t target = std::max(0, top - visible);
        if (target != top) {
            // The cursor waits on the bottom row of the page to come, so moving up goes on from
            // there. SetCursorY publishes nothing; FinishPageJump publishes the object once the
            // new rows are in place.
            SetCursorY(static_cast<std::int16_t>(visible - 1));
            RequestPageJump(target, 0, 0);
        }
        return 1;
    }
    if (top == 0) return 0;
    const std::int32_t step = std::min(n, top);
    SetTopRow(top - step);
    ShiftCells(-step);
    return 1;
}

// Scrolls by a page and leaves the cursor on the same visible row. From first row 6 with 10
// visible, the step is 6. Already at the top, it moves the cursor to the first row instead.
std::int32_t UIP_LISTVIEW::PageUpRows() {
    MarkCursorRowDirty();
    const std::int32_t top = ItemPosition();
    if (top > 0) {
        const std::int32_t step = std::min(top, static_cast<std::int32_t>(GetFocusDimY()));
        ShiftCells(-step);
        SetTopRow(top - step);
    } else {
        SetCursorRow(0);
    }
    return 1;
}

// Near the end the step shrinks so the last page stays full: 25 rows, 10 visible and the first at
// 10 give 5. Once the last page is shown, the cursor goes to the last row.
std::int32_t UIP_LISTVIEW::PageDownRows() {
    MarkCursorRowDirty();
    const std::int32_t total = ItemCount();
    const std::int32_t top = ItemPosition();
    const std::int32_t visible = GetFocusDimY();
    if (top < total - visible) {
        const std::int32_t step = std::min(total - visible - top, visible);
        ShiftCells(step);
        SetTopRow(top + step);
    } else {
        SetCursorRow(std::min(total - top, visible - 1));
    }
    return 1;
}

// SetCursorRow publishes the object of the first shown row; if the sheet is scrolled, SetTopRow
// then publishes that of row 0, which is the one that stays.
std::int32_t UIP_LISTVIEW::Home() {
    MarkCursorRowDirty();
    SetCursorX(0);
    SetCursorRow(0);
    const std::int32_t top = ItemPosition();
    if (top > 0) {
        ShiftCells(-top);
        SetTopRow(0);
    }
    return 1;
}

std::int32_t UIP_LISTVIEW::End() {
    MarkCursorRowDirty();
    const std::int32_t total = ItemCount();
    const std::int32_t top = ItemPosition();
    const std::int32_t visible = GetFocusDimY();
    SetCursorX(0);
    if (top < total - visible) {
        ShiftCells(total - visible - top);
        SetTopRow(total - visible);
    }
    // This follows the scroll because SetCursorRow clamps against the first shown row. In a sheet
    // of 5 rows with 10 visible, 9 becomes 4.
    SetCursorRow(visible - 1);
    return 1;
}

std::int32_t UIP_LISTVIEW::GoToRow(std::int32_t index) {
    const std::int32_t total = ItemCount();
    // The lower bound is applied last, so an empty sheet gives 0 and not -1.
    index = std::max(0, std::min(index, total - 1));
    SetCursorX(0);
    SetTopRow(index);
    // The row becomes the first shown one, so the cursor stands on the
    // first shown row: on the row asked for.
    SetCursorRow(0);
    return 1;
}

std::int32_t UIP_LISTVIEW::GetCursorIndex() const {
    const std::int32_t base = ItemPosition() + GetCursorY();
    // Guards the division below. For a cursor column under the column count the quotient is 0 and
    // the result is the plain row; with 3 columns, column 4 would add one page of visible rows.
    if (columnCount_ == 0) return base;
    return base + (GetCursorX() / columnCount_) * GetFocusDimY();
}

// Looks right of the given column, so -1 searches from the first. The nearest focusable column
// decides: if it lies at or past the cursor limit, the answer is -1, as later ones lie further out
// still.
std::int32_t UIP_LISTVIEW::FindSelectableColumn(std::int32_t from) const {
    for (std::int32_t i = from + 1; i < columnCount_; ++i) {
        const UIP_FIELD* t = columns_[static_cast<std::size_t>(i)]->Template();
        if (t && t->IsFocusable()) return i < GetMaxCursorX() ? i : -1;
    }
    return -1;
}

std::int32_t UIP_LISTVIEW::FindSelectableColumnBack(std::int32_t from) const {
    // A start beyond the table is pulled back to the last column, so the array is not read past
    // its filled part.
    for (std::int32_t i = std::min(from, columnCount_) - 1; i >= 0; --i) {
        const UIP_FIELD* t = columns_[static_cast<std::size_t>(i)]->Template();
        if (t && t->IsFocusable()) return i < GetMaxCursorX() ? i : -1;
    }
    return -1;
}

std::int32_t UIP_LISTVIEW::MoveRight() {
    if (IsJumpPending()) return 1;
    // With a full-width cursor the columns are not stepped through, so left and right turn pages
    // if the sheet allows it and has more than one. A tagged row holds the sheet on its page, and
    // the press still counts as handled.
    if (IsFullWidthCursor() && (sheetFlags_ & kLeftRightPages) && pages_.Count() > 1) {
        if (tagged_ != -1) return 1;
        PageNode* node = FindPageNode(page_);
        if (node && node->next) SetPage(node->next->item);
        return 1;
    }
    const std::int32_t c = FindSelectableColumn(GetCursorX());
    if (c == -1) return 0;
    SetCursorColumn(c);
    // The row count passed here is one past the last row; GoToRow clamps it to the last.
    if (GetCursorIndex() >= ItemCount()) JumpToRow(ItemCount());
    return 1;
}

// Follows the same page rule as MoveRight; on the first page the press is taken and nothing
// changes.
std::int32_t UIP_LISTVIEW::MoveLeft() {
    if (IsJumpPending()) return 1;
    if (IsFullWidthCursor() && (sheetFlags_ & kLeftRightPages) && pages_.Count() > 1) {
        if (tagged_ != -1) return 1;
        PageNode* node = FindPageNode(page_);
        if (node && node->prev) SetPage(node->prev->item);
        return 1;
    }
    const std::int32_t c = FindSelectableColumnBack(GetCursorX());
    if (c == -1) return 0;
    SetCursorColumn(c);
    return 1;
}

// Records a jump without moving rows. Setting the progress to 0 makes IsJumpPending true, which
// blocks further moves and jumps until FinishPageJump runs.
std::int32_t UIP_LISTVIEW::RequestPageJump(std::int32_t target, std::int32_t p, std::int32_t q) {
    if (IsJumpPending() || target < 0 || target > ItemCount()) return 0;
    jumpTarget_ = target;
    jumpProgress_ = 0.0f;
    jumpLevel_ = 255.0f;
    // Named explicitly because this class's own ScrollTo leads back to RequestPageJump.
    UIP_FRAME::ScrollTo(target, p, q);
    return 1;
}

// Carries out the recorded jump. The step is taken before SetTopRow changes the position it is
// measured from: target 20 from row 10 shifts the cells by 10. SetCursorRow then clamps the cursor
// to the new rows and publishes its object.
void UIP_LISTVIEW::FinishPageJump() {
    if (!IsJumpPending()) return;
    const std::int32_t step = jumpTarget_ - ItemPosition();
    ShiftCells(step);
    SetTopRow(jumpTarget_);
    SetCursorRow(GetCursorY());
    jumpTarget_ = -1;
    jumpProgress_ = -1.0f;
    jumpLevel_ = -1.0f;
    UIP_FRAME::ScrollTo(-1, 0, 0);
}

// Counts the columns that fit whole in the width and derives the cursor limit. In a width of 400,
// three columns of 150 with gaps of 10 leave 240, then 80, then fall below 0, so two fit.
std::int32_t UIP_LISTVIEW::LayoutColumns() {
    if (columnCount_ == 0) return 0;
    std::int32_t w = static_cast<std::int32_t>(GetWidth());
    std::int32_t fit = 0;
    for (std::int32_t i = 0; i < columnCount_; ++i) {
        const UIP_COLUMN* c = columns_[static_cast<std::size_t>(i)];
        w -= c->Width();
        if (w < 0) break;
        ++fit;
        w -= c->Gap();
        if (w < 0) break;
    }
    const std::int32_t visible = GetFocusDimY();
    const std::int32_t total = ItemCount();
    // Rounds up to whole pages of rows: 25 rows with 10 visible give 34 / 10 = 3. No visible rows
    // give 0 and avoid the division.
    const std::int32_t rowPages = visible > 0 ? (total + visible - 1) / visible : 0;
    // At most all columns fit, so fit / columnCount_ is 1 when they do and 0 otherwise. Three
    // fitting columns with rows give a limit of 3. If two of three fit, the limit is 2 - 2 % 3 =
    // 0, and no column counts as selectable.
    if (rowPages > fit / columnCount_)
        SetMaxCursorX(static_cast<std::int16_t>(fit - fit % columnCount_));
    else
        SetMaxCursorX(static_cast<std::int16_t>(columnCount_ * rowPages));
    return fit;
}

// Makes missing cells first, because the visible row count is then read from the first column's
// cells. A column without a template gets none.
void UIP_LISTVIEW::SyncFocusDims() {
    if (!page_) return;
    for (std::int32_t i = 0; i < columnCount_; ++i) {
        UIP_COLUMN* c = columns_[static_cast<std::size_t>(i)];
        if (c->NeedsCells() && c->Template()) c->CreateCells(c->Template()->Type());
    }
    SetFocusDimX(static_cast<std::int16_t>(columnCount_));
    SetFocusDimY(static_cast<std::int16_t>(columnCount_ > 0 ? columns_[0]->CellCount() : 0));
}

UIP_FIELD* UIP_LISTVIEW::GetCell(std::int32_t column, std::int32_t row) const {
    const UIP_COLUMN* c = GetColumn(column);
    return c ? c->Cell(row) : nullptr;
}

// ---- pages ----

PageNode* UIP_LISTVIEW::AddPage() {
    auto* page = new UIP_PAGE();
    page->SetOwner(this);
    cUI_System* system = cUI_System::Instance();
    cUI_ResourceManager* r = system ? system->Resources() : nullptr;
    // Without a resource manager the id comes from the page count, so the first page gets 1. The
    // new page is appended but not made current.
    const std::uint32_t id = r ? r->NextUniqueSerial() : static_cast<std::uint32_t>(pages_.Count() + 1);
    page->SetId(MakeIdWord(kPageIdKind, id));
    return pages_.Append(page);
}

UIP_PAGE* UIP_LISTVIEW::GetPage(std::int32_t n) const {
    if (n < 0) return nullptr;
    std::int32_t i = 0;
    for (PageNode* p = pages_.First(); p; p = p->next, ++i) {
        if (i == n) return p->item;
    }
    return nullptr;
}

PageNode* UIP_LISTVIEW::FindPageNode(const UIP_PAGE* page) const {
    for (PageNode* p = pages_.First(); p; p = p->next) {
        if (p->item == page) return p;
    }
    return nullptr;
}

// Makes a page current by rebuilding the flat column array from its list, up to kMaxColumns; null
// leaves the sheet without columns. The page should be one of pages_, since MoveLeft and MoveRight
// look it up there to find its neighbours.
void UIP_LISTVIEW::SetPage(UIP_PAGE* page) {
    if (page_ && page_ != page) page_->ReleaseBackground();
    page_ = page;
    columns_.fill(nullptr);
    columnCount_ = 0;
    masterColumn_ = -1;
    if (!page) return;
    for (ColumnNode* n = page->Columns().First(); n && columnCount_ < kMaxColumns; n = n->next) {
        UIP_COLUMN* c = n->item;
        c->SetOwner(this);
        // The column takes the present count as its position, before the next line raises it, so
        // position and array index agree.
        c->SetSheetPosition(columnCount_);
        columns_[static_cast<std::size_t>(columnCount_++)] = c;
        if (c->NeedsCells() && c->Template()) c->CreateCells(c->Template()->Type());
    }
    // The master data column: the column whose id is the page's inherit id;
    // one the sheet does not show counts as none.
    if (ColumnNode* master = page->FindColumnById(page->Inherit())) {
        const std::int32_t index = master->item->ColumnIndex();
        masterColumn_ = index < columnCount_ ? index : -1;
    }
    SetFocusDimX(static_cast<std::int16_t>(columnCount_));
    SetFocusDimY(static_cast<std::int16_t>(columnCount_ > 0 ? columns_[0]->CellCount() : 0));
    SetFlagA(flag_a::kMatrixDirty, true);
    SetFlagA(flag_a::kRebuildDirty, true);
    // Both data flags are set so that the next refresh reads the rows for the new columns and
    // corrects a cursor column that no longer fits.
    SetFlagA(flag_a::kDataDirty, true);
    SetFlagA(flag_a::kDataPresent, true);
}

// ---- input ----

// Home, End and the page keys go to the sheet's cursor operations on the
// press; a release is left to the focus list.
std::int32_t UIP_LISTVIEW::OnHome(bool pressed) {
    return pressed ? CursorHome(pressed) : 0;
}
std::int32_t UIP_LISTVIEW::OnEnd(bool pressed) {
    return pressed ? CursorEnd(pressed) : 0;
}
std::int32_t UIP_LISTVIEW::OnPageUp(bool pressed) {
    return pressed && !contextMenu_ ? PageUp(1, pressed) : 0;
}
std::int32_t UIP_LISTVIEW::OnPageDown(bool pressed) {
    return pressed ? PageDown(1, pressed) : 0;
}

std::int32_t UIP_LISTVIEW::OnLeft(bool pressed, float analog) {
    if (contextMenu_) {
        const std::int32_t r = contextMenu_->OnLeft(pressed, analog);
        // An answer of 0 means the menu did not use the key, so left also closes it.
        if (r == 0) CloseMenu();
        return r;
    }
    return pressed ? MoveLeft() : 0;
}

std::int32_t UIP_LISTVIEW::OnRight(bool pressed, float analog) {
    if (contextMenu_) return contextMenu_->OnRight(pressed, analog);
    return pressed ? MoveRight() : 0;
}

std::int32_t UIP_LISTVIEW::OnUp(bool pressed, float analog) {
    if (contextMenu_) return contextMenu_->OnUp(pressed, analog);
    // The analog value is cut to whole rows: 2.7 moves two, and a value under 1 moves none.
    return pressed ? MoveUp(static_cast<std::int32_t>(analog)) : 0;
}

std::int32_t UIP_LISTVIEW::OnDown(bool pressed, float analog) {
    if (contextMenu_) return contextMenu_->OnDown(pressed, analog);
    return pressed ? MoveDown(static_cast<std::int32_t>(analog)) : 0;
}

std::int32_t UIP_LISTVIEW::OnAction5(bool pressed, float analog) {
    // A zero deflection is left unhandled; other values act like the up key.
    return analog != 0.0f ? OnUp(pressed, analog) : 0;
}

std::int32_t UIP_LISTVIEW::OnAction6(bool pressed, float analog) {
    return analog != 0.0f ? OnDown(pressed, analog) : 0;
}

// The sheet's vertical cursor operations move whatever the pressed flag
// says: the keys reach the sheet through OnUp and OnDown, which act on the
// press only, and the view moves the cursor with them, flag clear, for each
// pointer move past an edge of the line-up sheet while an entry is dragged.
std::int32_t UIP_LISTVIEW::CursorDown(std::int32_t steps, bool) {
    return MoveDown(steps);
}
std::int32_t UIP_LISTVIEW::CursorUp(std::int32_t steps, bool) {
    return MoveUp(steps);
}
std::int32_t UIP_LISTVIEW::CursorRight(std::int32_t, bool pressed) {
    return pressed ? MoveRight() : 1;
}
std::int32_t UIP_LISTVIEW::CursorLeft(std::int32_t, bool pressed) {
    return pressed ? MoveLeft() : 1;
}
std::int32_t UIP_LISTVIEW::PageUp(std::int32_t, bool pressed) {
    return pressed ? PageUpRows() : 1;
}
std::int32_t UIP_LISTVIEW::PageDown(std::int32_t, bool pressed) {
    return pressed ? PageDownRows() : 1;
}
std::int32_t UIP_LISTVIEW::CursorHome(bool pressed) {
    return pressed ? Home() : 1;
}
std::int32_t UIP_LISTVIEW::CursorEnd(bool pressed) {
    return pressed ? End() : 1;
}

void UIP_LISTVIEW::ClearSwapMark() {
    tagged_ = -1;
    // Bookmark 1 followed the cursor while the tag stood, so its row is handed to bookmark 0
    // before it is cleared.
    rows_.SetMark(0, rows_.GetMark(1));
    rows_.ClearMark(1);
    rows_.ClearMark(2);
    SetFlagA(flag_a::kDataPresent, true);
}

// Acts on the release: it tags the cursor row, moves an existing tag there, or removes the tag
// when the row already has it.
std::int32_t UIP_LISTVIEW::OnEdit(bool pressed) {
    if (pressed || !IsTaggable()) return 0;
    const std::int32_t index = ItemPosition() + GetCursorY();
    if (IsSquadList()) {
        const SheetGameHooks& hooks = GetSheetGameHooks();
        // A refused row still answers 1, so the release counts as handled and an earlier tag
        // stays.
        if (hooks.CanTagSquadRow && !hooks.CanTagSquadRow(rows_.GetRowRef(index), index)) return 1;
    }
    if (index == tagged_) {
        ClearSwapMark();
        return 1;
    }
    tagged_ = index;
    // From here bookmark 1 moves with the cursor, while bookmark 2 stays on the tagged row for
    // OnAccept to read after the exchange.
    rows_.ClearMark(0);
    rows_.SetMark(1, index);
    rows_.SetMark(2, index);
    SetFlagA(flag_a::kDataPresent, true);
    return 1;
}

// Tries three things in order on the release: the open menu, a waiting exchange, then the cursor
// cell. The first that applies ends the call.
std::int32_t UIP_LISTVIEW::OnAccept(bool pressed, float analog) {
    if (pressed) return 0;
    if (contextMenu_) {
        const std::int32_t r = contextMenu_->OnAccept(pressed, analog);
        CloseMenu();
        MarkCursorRowCellsDirty();
        // This answer asks for the rows to be read again, which the dirty flag makes
        // RefreshDataField do. Other answers just redraw the cursor row.
        if (r == 999) SetFlagA(flag_a::kDataDirty, true);
        return r;
    }
    if (tagged_ != -1 && (sheetFlags_ & kSwappable) && rows_.CanSwapRows()) {
        const std::int32_t b = ItemPosition() + GetCursorY();
        // Accepting on the tagged row itself is taken without an exchange, and the tag stays.
        if (b == tagged_) return 1;
        if (IsSquadList())
            ExchangeSquadRows(tagged_, b);
        else
            rows_.SwapRows(tagged_, b);
        // Both rows are marked before tagged_ is cleared, since it still names one of them.
        MarkRowCellsDirty(tagged_);
        MarkRowCellsDirty(b);
        tagged_ = -1;
        rows_.SetMark(0, rows_.GetMark(2));
        rows_.ClearMark(1);
        rows_.ClearMark(2);
        SetFlagA(flag_a::kDataPresent, true);
        if (IsSquadList()) {
            const SheetGameHooks& hooks = GetSheetGameHooks();
            if (hooks.SubstitutionsUsedUp && hooks.SubstitutionsUsedUp()) {
                // Rows beyond the two exchanged are redrawn too; those outside the visible part
                // are skipped by MarkRowCellsDirty.
                for (std::int32_t row = 11; row <= 15; ++row) MarkRowCellsDirty(row);
            }
        }
        return 1;
    }
    UIP_FIELD* cell = GetCell(GetCursorX(), GetCursorY());
    if (cell) {
        cell->SetState(field_state::kActivated, true);
        cell->SetDataStale(true);
        SetSelectedRef(cell->ResultRef());
    }
    // A nonzero analog value goes straight to the column's exit. With zero, the focus link is
    // tried first and Navigate runs if it answers 0.
    if (analog != 0.0f) return Navigate();
    PlaySample(0);
    if (GetNavStore().ApplyFocusLink() == 0) Navigate();
    return 1;
}

// Leaves through the column's exit if the column has one, its template is focusable and the cell
// holds an object. The selection is stored before NavigateExit, so it is in place when the exit is
// taken. The answer is 0 whether or not it left.
std::int32_t UIP_LISTVIEW::Navigate() {
    UIP_COLUMN* column = GetColumn(GetCursorX());
    if (!column || column->FlowExit() == 0 || !column->Template() || !column->Template()->IsFocusable())
        return 0;
    UIP_FIELD* cell = GetCell(GetCursorX(), GetCursorY());
    const ObjectRef object = cell ? cell->ResultRef() : ObjectRef{};
    if (object.type == 0 || object.index == 0) return 0;
    SetSelectedRef(object);
    PlaySample(0);
    NavigateExit(column->FlowExit());
    return 0;
}

// ---- context menu ----

void UIP_LISTVIEW::CloseMenu() {
    if (!contextMenu_) return;
    cUI_TreeMenu* menu = contextMenu_;
    // The member is cleared before the release, so a call that comes back to the sheet meanwhile
    // finds no menu and cannot release it twice.
    contextMenu_ = nullptr;
    // A nonzero answer leaves deletion to this method; on 0 the menu must not be deleted here.
    if (ReleaseOpenMenu(menu) != 0) delete menu;
}

std::int32_t UIP_LISTVIEW::CloseContextMenu() {
    CloseMenu();
    return 1;
}

cUI_Element* UIP_LISTVIEW::GetContextMenu() {
    return contextMenu_;
}

// Back is used up by closing the menu, on press or release. Without one it answers 0 and is left
// to others.
std::int32_t UIP_LISTVIEW::OnBack(bool) {
    if (!contextMenu_) return 0;
    CloseMenu();
    return 1;
}

std::int32_t UIP_LISTVIEW::OnContextAction(bool pressed, float) {
    return OpenContextMenu(pressed, nullptr);
}

std::int32_t UIP_LISTVIEW::OnContextActionAt(bool pressed, Float3 point) {
    return OpenContextMenu(pressed, &point);
}

// Opens on the release, or closes a menu that is already open. It answers 1 in each case, so the
// input goes no further even when no menu appears.
std::int32_t UIP_LISTVIEW::OpenContextMenu(bool pressed, const Float3* point) {
    if (pressed) return 1;
    if (CurrentUserClubRef().type != ObjectType::kClub || FlagB(flag_b::kShowContextMenu)) return 1;
    PlaySample(2);
    if (contextMenu_) {
        CloseMenu();
        return 1;
    }
    // A right click names its row: the cursor goes there first (off the
    // rows the menu is that of the cursor row, as from the keys).
    if (point) MoveCursorTo(*point);
    UIP_FIELD* cell = GetCell(GetCursorX(), GetCursorY());
    ObjectRef object = cell ? cell->ResultRef() : ObjectRef{};
    // A cell without an object of its own falls back to the object of its row.
    if (object.type == 0) object = rows_.GetRowRef(ItemPosition() + GetCursorY());
    contextMenu_ = OpenObjectMenu(object, this);
    if (!contextMenu_) return 1;
    // Menus stand on the screen itself, not inside their opener: the cell's
    // corner on the virtual screen, moved as far as needed to be seen whole.
    const Float3 p = CursorCellPoint();
    contextMenu_->SetPosition({p.x, p.y, -0.5f});
    contextMenu_->KeepOnScreen();
    contextMenu_->SetHasFocus(true);
    return 1;
}

// ---- the pointer ----

bool UIP_LISTVIEW::CellAt(Float3 point, std::int32_t* column, std::int32_t* row) const {
    // A sheet with no page, columns or row height has no cells to hit, and the height is a divisor
    // below.
    if (!page_ || columnCount_ == 0 || cellHeight_ <= 0) return false;
    const Float3 p = GetWorldPosition(false);
    const Float3 s = GetWorldScale(false);
    if (s.x == 0.0f || s.y == 0.0f) return false;
    // Reverses ScreenPoint and moves the origin from the centre to the top left, below the title.
    // At size 400 by 300 with a 35 title, the centre gives x = 200 and y = 150 - 35 = 115, which
    // is visible row 4 at a cell height of 24.
    const float x = (point.x - p.x) / s.x + GetWidth() / 2.0f;
    const float y = (point.y - p.y) / s.y + GetHeight() / 2.0f - static_cast<float>(titleHeight_);
    // The title gives a negative y. It is refused before the conversion below, which cuts toward
    // zero and would turn a small negative value into row 0.
    if (x < 0.0f || y < 0.0f || x > GetWidth() || y > GetHeight()) return false;
    const std::int32_t k = static_cast<std::int32_t>(y / static_cast<float>(cellHeight_));
    if (k >= GetFocusDimY() || ItemPosition() + k >= ItemCount()) return false;
    // The column stays -1, with the answer still true, when the point is inside the sheet but
    // right of its last column. MoveCursorTo then changes just the row.
    std::int32_t c = -1;
    float left = 0.0f;
    for (std::int32_t i = 0; i < columnCount_; ++i) {
        const UIP_COLUMN* col = columns_[static_cast<std::size_t>(i)];
        if (x >= left && x < left + static_cast<float>(col->Advance())) {
            c = i;
            break;
        }
        left += static_cast<float>(col->Advance());
    }
    if (column) *column = c;
    if (row) *row = k;
    return true;
}

// Marks the cells before and after the move, so both the old and the new place are redrawn. It
// refuses while a jump waits, because the rows under the pointer are about to change.
bool UIP_LISTVIEW::MoveCursorTo(Float3 point) {
    std::int32_t column = -1;
    std::int32_t row = -1;
    if (IsJumpPending() || !CellAt(point, &column, &row)) return false;
    MarkCursorRowDirty();
    const UIP_COLUMN* c = GetColumn(column);
    if (c && c->Template() && c->Template()->IsFocusable() && column < GetMaxCursorX() &&
        column != GetCursorX())
        SetCursorColumn(column);
    SetCursorRow(row);
    MarkCursorRowDirty();
    return true;
}

// Adds up the columns left of the cursor and the rows above it, measured from the sheet's centre.
// At size 400 by 300 with title 35 and cells of 24, column 0 and row 2 give x = -200 and y = -150
// + 35 + 48 = -67.
Float3 UIP_LISTVIEW::CursorCellPoint() const {
    float x = -GetWidth() / 2.0f;
    for (std::int32_t i = 0; i < GetCursorX() && i < columnCount_; ++i)
        x += static_cast<float>(columns_[static_cast<std::size_t>(i)]->Advance());
    const float y = -GetHeight() / 2.0f + static_cast<float>(titleHeight_ + cellHeight_ * GetCursorY());
    return ScreenPoint(x, y);
}

std::int32_t UIP_LISTVIEW::OnMouseButton(bool pressed, float, Float3 point) {
    if (contextMenu_) {
        // The menu's row under the pointer is the one taken; the release
        // closes the menu as a chosen row does.
        cUI_TreeMenu* node = contextMenu_->NodeAt(point);
        // Stays 1 when the pointer is off the menu's rows, so such a release closes the menu
        // without reading the rows again.
        std::int32_t answer = 1;
        if (node) {
            node->TakeFocusAt(point.x, point.y);
            answer = node->ForwardAccept(pressed, 0.0f);
        }
        if (pressed) return 1;
        CloseMenu();
        MarkCursorRowCellsDirty();
        if (answer == 999) SetFlagA(flag_a::kDataDirty, true);
        return 1;
    }
    // The focus is taken before the hit test, so a click on the title or empty space also focuses
    // the sheet.
    TakeFocus();
    if (!MoveCursorTo(point)) return 1;
    if (pressed) return 1;
    // The zero analog value makes OnAccept try the focus link before the column's exit.
    OnAccept(false, 0.0f);
    return 1;
}

std::int32_t UIP_LISTVIEW::OnDoubleClick(Float3 point) {
    if (contextMenu_) return 0;
    TakeFocus();
    if (MoveCursorTo(point)) OnAccept(false, 0.0f);
    return 0;
}

// Sheet offsets are scaled before the world position is added: at scale 2, x = -200 lies 400 left
// of the centre. The depth is the sheet's own.
Float3 UIP_LISTVIEW::ScreenPoint(float x, float y) const {
    const Float3 p = GetWorldPosition(false);
    const Float3 s = GetWorldScale(false);
    return Float3{p.x + x * s.x, p.y + y * s.y, p.z};
}

}  // namespace varnok::ui
