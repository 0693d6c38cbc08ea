/*
 * Runs one column of a list view's sheet: a title field, a template field that fixes the look and
 * kind of the cells, and a row of cells made from that template. The text and binary readers fill
 * the title and template and only flag the cells as needed; the next draw then makes as many as
 * fit the list view's height. Scrolling rotates the existing cells and marks just the incoming
 * ones stale, and DrawCells gives new colours only to cells that are stale or due a front rebuild.
 * Title, template and cells must all carry the column's owner, without which nothing is drawn.
 */
#include "ui/elements/sheet_column.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/output_hooks.h"
#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "ui/elements/list_view.h"
#include "ui/elements/sprite_batch.h"
#include "ui/runtime/ani_text.h"

namespace varnok::ui {

namespace {

// Binary column word.
constexpr std::uint32_t kRecWordMask = 0x00FFFFFFu;
// The record's first word holds the gap in its top 8 bits and the column word in the low 24:
// 0x05000001 reads as gap 5 and column word 1.
constexpr int kRecGapShift = 24;

// Cells recycled in one scroll at most.
constexpr std::int32_t kMaxRecycled = 100;

}  // namespace

UIP_COLUMN::UIP_COLUMN() {
    Reset();
}

UIP_COLUMN::~UIP_COLUMN() = default;

// Also drops the owner, template and cells, so a caller that wants to stay attached must put the
// owner back afterwards, as Assign does.
void UIP_COLUMN::Reset() {
    owner_ = nullptr;
    title_.Reset();
    title_.SetOwner(nullptr);
    title_.SetWidth(100);
    title_.SetHeight(21);
    title_.SetState(field_state::kTitle, true);
    title_.SetAllBackColours(Colour4{255, 255, 255, 20});
    title_.SetTextColour(Colour4{32, 32, 32, 255});
    title_.SetShadowColour(Colour4{230, 230, 230, 255});
    title_.SetDropShadow(true);
    word_ = 1u;  // alternate cell background on
    gap_ = 5;
    template_.reset();
    fade_ = -1.0f;
    linked_ = nullptr;
    width_ = 100;
    alpha_ = 1.0f;
    id_ = 0;
    SetTitleShown(true);
    cells_.clear();
    SetNeedsCells(true);
}

// Hands the owner on to every part that exists now; a template or cell made later has to be given
// it where it is made.
void UIP_COLUMN::SetOwner(UIP_LISTVIEW* owner) {
    owner_ = owner;
    title_.SetOwner(owner);
    if (template_) template_->SetOwner(owner);
    for (auto& c : cells_) c->SetOwner(owner);
}

// The target keeps its own owner, and of its word the bits outside the mask, apart from the sheet
// position copied separately. The link and the cells are not carried over: the target starts
// unlinked, with fade and alpha at their reset values, and builds cells from its cloned template
// at its next draw.
void UIP_COLUMN::CopyTo(UIP_COLUMN& target) const {
    if (&target == this) return;
    target.width_ = width_;
    target.gap_ = gap_;
    target.id_ = id_;
    target.word_ = (target.word_ & ~0x0100FFFFu) | (word_ & 0x0100FFFFu);
    target.SetSheetPosition(SheetPosition());
    target.SetNeedsCells(true);
    target.title_.AssignAll(title_);
    target.title_.SetOwner(target.owner_);
    target.linked_ = nullptr;
    target.fade_ = -1.0f;
    target.alpha_ = 1.0f;
    target.cells_.clear();
    target.template_.reset(template_ ? template_->Clone() : nullptr);
    if (target.template_) target.template_->SetOwner(target.owner_);
}

void UIP_COLUMN::Assign(const UIP_COLUMN& source) {
    if (&source == this) return;
    UIP_LISTVIEW* owner = owner_;
    Reset();
    SetOwner(owner);
    source.CopyTo(*this);
}

void UIP_COLUMN::DestroyCells() {
    cells_.clear();
}

// How many whole rows fit. An answer of kMaxCells + 1 is a signal for "too many", not a count, and
// CreateCells refuses it. A space of 279 with rows of 24 gives 11, the part row being dropped.
std::int32_t UIP_COLUMN::RowsFitting(float space, std::int32_t rowHeight) {
    // A template of no height would fit rows without end: none.
    if (rowHeight <= 0 || !(space > 0.0f)) return 0;
    // Checked as floats first: the space need not fit an int.
    if (space / static_cast<float>(rowHeight) >= static_cast<float>(kMaxCells + 1)) return kMaxCells + 1;
    // Below that bound the space is under 1025 times an int, so it fits 64 bits.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(space) / rowHeight);
}

std::int32_t UIP_COLUMN::CreateCells(std::int32_t type) {
    DestroyCells();
    // Cleared before any step that can fail, so a refused build is not tried again at every draw;
    // it waits until the flag is set anew.
    SetNeedsCells(false);
    if (!template_ || !owner_) return 1;
    float space = owner_->GetHeight();
    if (TitleShown()) space -= static_cast<float>(title_.Height());
    const std::int32_t n = RowsFitting(space, template_->Height());
    if (n > kMaxCells) {
        WriteDebugLine("UI: a sheet column would hold more rows than it may; no cells made");
        return 0;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        std::unique_ptr<UIP_FIELD> cell(MakeField(type));
        if (!cell) return 1;
        cell->Assign(*template_);
        // The cells are given the raw pointer to the column's template, so whoever replaces
        // template_ must also have the cells remade, at once as SetCellType does or through
        // SetNeedsCells.
        cell->SetTemplate(template_.get());
        cell->SetOwner(owner_);
        cells_.push_back(std::move(cell));
    }
    return 1;
}

// Types outside 1 to 3 and the type already in place change nothing, so existing cells survive
// such a call. A real change carries the old template's common settings over to the new kind, then
// remakes the cells.
void UIP_COLUMN::SetCellType(std::int32_t type) {
    if (type < 1 || type > 3) return;
    if (template_ && template_->Type() == type) return;
    std::unique_ptr<UIP_FIELD> t(MakeField(type));
    if (type == 1) {
        auto* text = static_cast<UIP_TEXT_FIELD*>(t.get());
        text->SetTextColour(Colour4{255, 255, 255, 255});
        text->SetShadowColour(Colour4{0, 0, 0, 255});
        text->SetDropShadow(true);
    }
    if (template_) {
        t->Assign(*template_);
        t->SetTypeWord(type);  // the base copy brings the old template's type
    } else {
        t->SetWidth(100);
        t->SetHeight(24);
    }
    template_ = std::move(t);
    template_->SetOwner(owner_);
    CreateCells(type);
}

void UIP_COLUMN::MarkCellsStale() {
    for (auto& c : cells_) {
        c->SetDataStale(true);
        c->SetState(field_state::kFrontRebuild, true);
    }
}

// Either flag is enough for DrawCells to recolour the cell, provided its RefreshData succeeds. An
// index without a cell is ignored.
void UIP_COLUMN::MarkCellStale(std::int32_t k) {
    if (UIP_FIELD* c = Cell(k)) {
        c->SetDataStale(true);
        c->SetState(field_state::kFrontRebuild, true);
    }
}

// Positive n moves towards later rows. With 10 cells and n = 3, cells 3 to 9 become 0 to 6, and
// the old first three go to the end as 7 to 9 and are marked stale. Negative n does the mirror
// image.
void UIP_COLUMN::ScrollCells(std::int32_t n) {
    if (n == 0) return;
    const std::int32_t count = CellCount();
    const std::int32_t steps = n > 0 ? n : -n;
    // No cell would keep its row, so rotating gains nothing and all are refreshed in place.
    if (steps >= count) {
        MarkCellsStale();
        return;
    }
    for (auto& c : cells_) {
        c->SetState(field_state::kFrontObjectChanged, true);
        c->SetState(field_state::kBackObjectChanged, true);
    }
    const std::int32_t k = std::min(steps, kMaxRecycled);
    if (n > 0) {
        std::rotate(cells_.begin(), cells_.begin() + k, cells_.end());
        for (std::int32_t i = count - k; i < count; ++i) MarkCellStale(i);
    } else {
        std::rotate(cells_.rbegin(), cells_.rbegin() + k, cells_.rend());
        for (std::int32_t i = 0; i < k; ++i) MarkCellStale(i);
    }
}

std::int32_t UIP_COLUMN::InvalidateAll() {
    title_.Invalidate();
    if (template_) template_->Invalidate();
    for (auto& c : cells_) c->Invalidate();
    return 1;
}

// The row is a visible slot, not a sheet row: with the item position at 20, slot 3 is selected
// when the cursor row is 23. Unless the cursor spans the full width, only a focusable column
// standing at the cursor's x can answer true.
bool UIP_COLUMN::IsRowSelected(std::int32_t row) const {
    if (!template_ || !owner_) return false;
    if (!owner_->IsFullWidthCursor()) {
        if (!template_->IsFocusable() || SheetPosition() != owner_->GetCursorX()) return false;
    }
    return row + owner_->ItemPosition() == owner_->GetCursorRow();
}

// Replaces the colours just computed with those of the linked column's cell in the same row. That
// cell is refreshed first, so its colours do not depend on which column is drawn earlier. Without
// a link or such a cell the buffers stay as they were.
void UIP_COLUMN::CopyLinkedColours(std::int32_t row, ColourSet& background, ColourSet& content) {
    if (!template_ || !template_->InheritsColumnColour() || !linked_ || !owner_) return;
    UIP_FIELD* cell = owner_->GetCell(linked_->SheetPosition(), row);
    if (!cell || !linked_->Template()) return;
    cell->RefreshData(row, linked_->ColumnIndex());
    cell->ComputeColours(background, content);
    cell->SetFrontColourSource(&content);
}

// rowCounter is the sheet row of the first cell; slots at or past the row count draw nothing.
std::int32_t UIP_COLUMN::DrawCells(float x, float y, std::int32_t rowCounter) {
    using namespace field_state;
    if (!owner_) return 0;
    if (NeedsCells() && template_) CreateCells(template_->Type());
    const float bottom = std::trunc(y + owner_->GetScaledHeight());
    title_.SetWidth(width_);
    if (template_) template_->SetWidth(width_);
    if (TitleShown()) {
        title_.ComputeColours(backBuffer_, contentBuffer_);
        title_.Draw(-1, x, y);
    }
    y += static_cast<float>(title_.Height());
    if (!template_) return 1;
    const float rowHeight = static_cast<float>(template_->Height());
    const std::int32_t rows = owner_->Rows().RowCount();
    for (std::int32_t k = 0; k < CellCount(); ++k) {
        UIP_FIELD* cell = cells_[static_cast<std::size_t>(k)].get();
        if (rowCounter < rows) {
            if (template_->Type() == 1) cell->SetSelected(IsRowSelected(k));
            // RefreshData stands first so that it runs for every shown cell and can affect the
            // stale test after it. When it answers 0 the cell is still drawn, with the colours it
            // has.
            if (cell->RefreshData(k, ColumnIndex()) && (cell->IsDataStale() || cell->State(kFrontRebuild))) {
                cell->ComputeColours(backBuffer_, contentBuffer_);
                if (template_->InheritsColumnColour()) CopyLinkedColours(k, backBuffer_, contentBuffer_);
                // At -1 the cells take alpha_, and the end of the pass sets -2 so this is done
                // once. Above 0 the rows fade in one after another, 255 units each: at 382.5 row 0
                // gets 1, row 1 gets 127.5 / 255 = 0.5 and row 2 gets 0. At 0 or -2 the cells keep
                // their alpha.
                if (fade_ == -1.0f) {
                    if (cell->AlphaScale() != alpha_) cell->SetState(kFrontAlphaChanged, true);
                    cell->SetAlphaScale(alpha_);
                } else if (fade_ > 0.0f) {
                    const float a = std::clamp(fade_ - static_cast<float>(k) * 255.0f, 0.0f, 255.0f) / 255.0f;
                    if (cell->AlphaScale() != a) cell->SetState(kFrontAlphaChanged, true);
                    cell->SetAlphaScale(a);
                }
                cell->SetState(kAlternateRow, (k & 1) != 0);
                // The cell is pointed at buffers shared by the whole column, which the next
                // recoloured cell overwrites, so its Draw must follow before the loop moves on.
                cell->SetBackColourSource(&backBuffer_);
                cell->SetFrontColourSource(&contentBuffer_);
            }
            cell->Draw(k, x, y);
        }
        ++rowCounter;
        y += rowHeight;
        if (y > bottom) break;
    }
    if (fade_ == -1.0f) fade_ = -2.0f;
    return 1;
}

std::int32_t UIP_COLUMN::DrawBackground(cUI_SpriteBatch& batch, float x, float y, bool notFirst) {
    if (!template_ || !owner_) return 0;
    const float bottom = y + owner_->GetScaledHeight();
    title_.SetWidth(width_);
    template_->SetWidth(width_);
    title_.DrawBar(batch, x, y, notFirst ? 1 : 0, false);
    y += static_cast<float>(title_.Height());
    // The height must be set before CreateCells, which divides the space by the template's height.
    template_->SetHeight(owner_->CellHeight());
    const float rowHeight = static_cast<float>(template_->Height());
    if (rowHeight <= 0.0f) return 1;
    // Every cell slot gets its stripe, whether or not a row stands there:
    // odd visible rows full, even rows faint.
    if (NeedsCells()) CreateCells(template_->Type());
    for (std::int32_t k = 0; k < CellCount(); ++k) {
        // A stripe that would cross the bottom edge is left out, while DrawCells still draws a row
        // that starts above it.
        if (y + rowHeight > bottom) break;
        template_->DrawBar(batch, x, y, 1, (k % 2) == 0);
        y += rowHeight;
    }
    return 1;
}

// ---- text and binary forms ----

void UIP_COLUMN::MarkIdUsed() {
    const std::uint32_t id = id_ >> 8;
    if (id >= kIdLimit) {
        char line[96];
        std::snprintf(line, sizeof line, "UI: sheet column id %u is beyond the id set; not marked",
                      static_cast<unsigned>(id));
        WriteDebugLine(line);
        return;
    }
    if (owner_) owner_->ColumnIds().SetBit(id);
}

std::int32_t UIP_COLUMN::WriteText(R2Tree& w) const {
    w.BeginBlock(kBlockName);
    R2NodeBuffer& n = w.Nodes();
    n.AddInt("m_alternate_cell_bg", AlternateBackground() ? 1 : 0, 0);
    // ReadText looks the key up in this same spelling; changing it would make texts already
    // written read as index 0.
    n.AddInt("m_colomn_index", ColumnIndex(), 0);
    n.AddInt("m_inter_column_gap", gap_, 0);
    n.AddInt("m_width", width_, 0);
    WriteIdKey(w, "m_id", id_);
    n.AddInt("m_flow_exit", FlowExit(), 0);
    w.BeginBlock("[TITLE]");
    title_.WriteText(w);
    w.EndBlock("[TITLE]");
    if (template_) {
        w.BeginBlock("[CELL]");
        w.Nodes().AddInt("cell_type", template_->Type(), 0);
        template_->WriteText(w);
        w.EndBlock("[CELL]");
    }
    w.EndBlock(kBlockName);
    return 1;
}

// A 0 for a missing title or cell block, or for an unknown cell type, comes after the column's own
// values were replaced; the old template then stays.
std::int32_t UIP_COLUMN::ReadText(R2Block& b, bool onlyTest) {
    SetWordBit(0, R2Int(b, "m_alternate_cell_bg", 0) != 0);
    SetColumnIndex(R2Int(b, "m_colomn_index", 0));
    SetSheetPosition(0);
    linked_ = nullptr;
    gap_ = R2Int(b, "m_inter_column_gap", 0);
    width_ = R2Int(b, "m_width", 0);
    id_ = ReadIdKey(b, "m_id");
    SetFlowExit(R2Int(b, "m_flow_exit", 0));
    MarkIdUsed();
    R2Block title;
    b.FindBlock(2, title, "[TITLE]");
    if (!title.found) return 0;
    title_.ReadText(title, onlyTest);
    title_.SetOwner(owner_);
    R2Block cell;
    b.FindBlock(2, cell, "[CELL]");
    if (!cell.found) return 0;
    const std::int32_t type = R2Int(cell, "cell_type", 0);
    std::unique_ptr<UIP_FIELD> t(MakeField(type));
    if (!t) return 0;
    t->ReadText(cell, onlyTest);
    // The template's own type key cannot make it another kind of field.
    t->SetTypeWord(type);
    t->SetOwner(owner_);
    template_ = std::move(t);
    SetNeedsCells(true);
    return 1;
}

std::int32_t UIP_COLUMN::ReadBinary(SheetRecordInput& in) {
    ByteReader r = in.Take(kRecordBytes);
    const std::uint32_t word = r.u32();
    const std::uint32_t width = r.u32();
    const std::int32_t type = r.i32();
    const std::uint32_t id = r.u32();
    // All four words are read before anything is stored, so a short record leaves the column
    // untouched. A failure further on does not undo what was set.
    if (!r.ok()) return 0;
    word_ = (word_ & ~kRecWordMask) | (word & kRecWordMask);
    gap_ = static_cast<std::int32_t>(word >> kRecGapShift);
    width_ = static_cast<std::int32_t>(width & 0xFFFFu);
    id_ = id;
    MarkIdUsed();
    if (!title_.ReadBinary(in)) return 0;
    title_.SetOwner(owner_);
    std::unique_ptr<UIP_FIELD> t(MakeField(type));
    if (t) {
        // Every template record is the same bytes in a file as in memory;
        // the input refuses a record that runs past its end.
        if (!t->ReadBinary(in)) return 0;
        // The type bits of the template's own record cannot make it another
        // kind of field: the column writes its cell type from the template.
        t->SetTypeWord(type);
        t->SetOwner(owner_);
    }
    template_ = std::move(t);
    SetNeedsCells(true);
    return 1;
}

// Must mirror ReadBinary's order: four words, title, template. Only gaps of 0 to 255 and widths of
// 0 to 65535 survive the round trip; a gap of 300 would come back as 44.
void UIP_COLUMN::WriteBinary(ByteWriter& out) const {
    const std::uint32_t gap = static_cast<std::uint32_t>(gap_) & 0xFFu;
    out.u32((word_ & 0x00FFFFFFu & ~(1u << 24)) | (gap << kRecGapShift));
    out.u32(static_cast<std::uint32_t>(width_) & 0xFFFFu);
    out.i32(template_ ? template_->Type() : 0);
    out.u32(id_);
    title_.WriteBinary(out);
    if (template_) template_->WriteBinary(out);
}

}  // namespace varnok::ui
