/*
 * Keeps the ordered columns of one sheet page, loads and saves them as text or fixed-size records,
 * and caches one sprite object with their title bars and row stripes. Both readers add columns
 * through AppendColumn, while copying goes through AddColumn, which claims ids from the owner.
 * Neither reader empties the page first, so loaded columns follow those already there. Columns
 * take the page's owner when they are created, so SetOwner has to come before they are added.
 * Drawing builds the background on demand and reuses it until it is released or the owner's
 * kRebuildDirty flag is set.
 */
#include "ui/elements/sheet_page.h"

#include <cmath>

#include "base/output_hooks.h"
#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "ui/elements/list_view.h"
#include "ui/elements/sprite_batch.h"
#include "ui/elements/sprite_object.h"
#include "ui/runtime/ani_text.h"
#include "ui/runtime/release_queue.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// The sizes of a column's records after its 16-byte record, by cell type.
std::size_t TemplateRecordBytes(std::int32_t type) {
    switch (type) {
        case 1:
            return UIP_TEXT_FIELD::kRecordBytes;
        case 2:
            return UIP_PROGRESS::kRecordBytes;
        case 3:
            return UIP_FIELD::kRecordBytes;
        default:
            return 0;
    }
}

// Reads past one column's records without keeping them; false when short.
bool SkipColumnRecords(SheetRecordInput& in) {
    // Take consumes the whole 16-byte record, though only the cell type at offset 8 is needed: it
    // decides how many template bytes follow the title's record.
    ByteReader r = in.Take(UIP_COLUMN::kRecordBytes);
    r.skip(8);
    const std::int32_t type = r.i32();
    if (!r.ok()) return false;
    return in.Skip(UIP_TEXT_FIELD::kRecordBytes) && in.Skip(TemplateRecordBytes(type));
}

}  // namespace

UIP_PAGE::UIP_PAGE() {
    Clear();
}

UIP_PAGE::~UIP_PAGE() {
    columns_.Clear();
    if (background_) ReleaseEngineClump(background_);
}

// The owner survives a Clear, so the page can be refilled at once by a reader or by CopyTo.
void UIP_PAGE::Clear() {
    name_.clear();
    inherit_ = 0;
    columns_.Clear();
    id_ = 0;
    if (background_) ReleaseEngineClump(background_);
    background_ = nullptr;
}

void UIP_PAGE::LogSurplus() const {
    WriteDebugLine("UI: sheet page lists more than 49 columns; the surplus is dropped");
}

// Walks the list, so the cost grows with i; a negative or too large i matches no position and
// gives null.
UIP_COLUMN* UIP_PAGE::Column(std::int32_t i) const {
    std::int32_t k = 0;
    for (ColumnNode* n = columns_.First(); n; n = n->next, ++k) {
        if (k == i) return n->item;
    }
    return nullptr;
}

ColumnNode* UIP_PAGE::AddColumn() {
    // With 48 columns 49 is below 50 and the 49th is added; with 49 the call is refused before an
    // id is claimed, so no id is lost.
    if (columns_.Count() + 1 >= 50) return nullptr;
    auto* column = new UIP_COLUMN();
    ColumnNode* node = columns_.Append(column);
    const std::uint32_t id = owner_ ? owner_->ColumnIds().ClaimFirstClear() : 0;
    // The id sits above the tag byte: id 3 becomes 3 * 256 + 82 = 850. Without an owner the id
    // part is 0.
    column->SetId((id << 8) | UIP_COLUMN::kIdTag);
    column->SetOwner(owner_);
    column->SetCellType(1);
    std::int32_t i = 0;
    for (ColumnNode* n = columns_.First(); n; n = n->next) n->item->SetColumnIndex(i++);
    return node;
}

// Unlike AddColumn this claims no id, sets no cell type and does not renumber; both callers run
// the column's own reader on the result straight away.
UIP_COLUMN* UIP_PAGE::AppendColumn() {
    if (columns_.Count() >= kMaxColumns) return nullptr;
    auto* column = new UIP_COLUMN();
    column->SetOwner(owner_);
    columns_.Append(column);
    return column;
}

ColumnNode* UIP_PAGE::FindColumnById(std::uint32_t word) const {
    for (ColumnNode* n = columns_.First(); n; n = n->next) {
        // Compares the whole word including the tag in the low byte, so a bare id without its tag
        // is not found.
        if (n->item->GetId() == word) return n;
    }
    return nullptr;
}

void UIP_PAGE::ScrollColumns(std::int32_t n) {
    for (ColumnNode* c = columns_.First(); c; c = c->next) c->item->ScrollCells(n);
}

// The first column stands for the whole page; a page without columns shows 0 rows.
std::int32_t UIP_PAGE::VisibleRowCount() const {
    const ColumnNode* first = columns_.First();
    return first ? first->item->CellCount() : 0;
}

void UIP_PAGE::ReleaseBackground() {
    if (background_) ReleaseEngineClump(background_);
    background_ = nullptr;
    if (owner_) owner_->SetFlagA(flag_a::kRebuildDirty, true);
}

std::int32_t UIP_PAGE::InvalidateAll() {
    for (ColumnNode* c = columns_.First(); c; c = c->next) c->item->InvalidateAll();
    ReleaseBackground();
    return 1;
}

std::int32_t UIP_PAGE::BuildBackground() {
    // The flag is only read here, not cleared, so while it stays set each call builds the
    // background anew.
    if (background_ && owner_ && owner_->FlagA(flag_a::kRebuildDirty)) {
        ReleaseEngineClump(background_);
        background_ = nullptr;
    }
    // Answers 0 for a kept background too, which is why DrawBackground tests the pointer and not
    // this result.
    if (background_) return 0;
    cUI_System* system = cUI_System::Instance();
    if (!owner_ || !system) return 0;
    const float w = owner_->GetScaledWidth();
    const float h = owner_->GetScaledHeight();
    cUI_SpriteBatch& batch = system->SpriteBatch();
    // The batch is shared through cUI_System, so it is emptied before use and again after the
    // flush to keep these quads out of the next user's object.
    batch.Clear();
    // Truncation puts the left edge on a whole unit: a width of 801 gives -400.5, then -400.
    // Column widths and gaps are integers, so x stays whole: with width 100 and gap 5 the next
    // columns start at -295 and -190.
    float x = std::trunc(w / -2.0f);
    for (std::int32_t i = 0; i < owner_->ColumnCount(); ++i) {
        UIP_COLUMN* c = owner_->GetColumn(i);
        c->DrawBackground(batch, x, std::trunc(h / -2.0f), i != 0);
        x += static_cast<float>(c->Gap() + c->Width());
    }
    if (batch.Count() > 0) background_ = batch.Flush();
    batch.Clear();
    return background_ ? 1 : 0;
}

std::int32_t UIP_PAGE::DrawBackground() {
    BuildBackground();
    if (!background_ || !owner_) return 0;
    // The quads were laid out around the sheet's middle, so moving the sheet needs only a new
    // placement, not a rebuild.
    const Float3 p = owner_->ScreenPoint(0.0f, 0.0f);
    PlaceSpriteObject(background_, p.x, p.y);
    RenderSpriteObject(background_);
    return 1;
}

// ---- text and binary forms ----

std::int32_t UIP_PAGE::WriteText(R2Tree& w) const {
    w.BeginBlock(kBlockName);
    R2NodeBuffer& n = w.Nodes();
    if (!name_.empty()) n.AddString("m_name", name_.c_str(), "");
    WriteIdKey(w, "m_inherit", inherit_);
    WriteIdKey(w, "m_id", id_);
    // ReadText takes no columns when this count is missing or 0, so it has to be written along
    // with the blocks.
    n.AddInt("column_amount", columns_.Count(), 0);
    w.BeginBlock("[COLUMNS]");
    for (ColumnNode* c = columns_.First(); c; c = c->next) c->item->WriteText(w);
    w.EndBlock("[COLUMNS]");
    w.EndBlock(kBlockName);
    return 1;
}

std::int32_t UIP_PAGE::ReadText(R2Block& b, bool onlyTest) {
    if (onlyTest) return 1;
    name_ = R2String(b, "m_name");
    inherit_ = ReadIdKey(b, "m_inherit");
    id_ = ReadIdKey(b, "m_id");
    const std::int32_t amount = R2Int(b, "column_amount", 0);
    if (amount <= 0) return 1;
    R2Block list;
    b.FindBlock(2, list, "[COLUMNS]");
    if (!list.found) return 1;
    R2Block column;
    list.FindBlock(2, column, UIP_COLUMN::kBlockName);
    bool logged = false;
    // Stops at the smaller of the stated amount and the blocks present: an amount of 3 with two
    // blocks reads two columns.
    for (std::int32_t i = 0; i < amount && column.found; ++i) {
        if (UIP_COLUMN* c = AppendColumn()) {
            c->ReadText(column, false);
        } else if (!logged) {
            LogSurplus();
            logged = true;
        }
        R2Block next;
        column.FindBlock(1, next, UIP_COLUMN::kBlockName);
        column = next;
    }
    return 1;
}

std::int32_t UIP_PAGE::ReadBinary(SheetRecordInput& in) {
    ByteReader r = in.Take(kRecordBytes);
    const std::int32_t count = r.i32();
    std::string name = ReadFieldText(r, kNameBytes);
    const std::uint32_t inherit = r.u32();
    const std::uint32_t id = r.u32();
    // The fields are parsed into locals and checked once here, so a short record or a negative
    // count leaves the page unchanged. A column that fails later does not undo the columns before
    // it.
    if (!r.ok() || count < 0) return 0;
    name_ = std::move(name);
    inherit_ = inherit;
    id_ = id;
    bool logged = false;
    for (std::int32_t i = 0; i < count; ++i) {
        UIP_COLUMN* c = AppendColumn();
        if (!c) {
            if (!logged) {
                LogSurplus();
                logged = true;
            }
            // Surplus records must still be consumed, or whatever follows this page in the input
            // would be read from the wrong position.
            if (!SkipColumnRecords(in)) return 0;
            continue;
        }
        if (!c->ReadBinary(in)) return 0;
    }
    return 1;
}

void UIP_PAGE::WriteBinary(ByteWriter& out) const {
    // The order must match ReadBinary: 4 bytes of count, 128 of name, 4 of inherit and 4 of id
    // make the 140-byte record.
    out.i32(columns_.Count());
    WriteFixedText(out, name_, kNameBytes);
    out.u32(inherit_);
    out.u32(id_);
    for (ColumnNode* c = columns_.First(); c; c = c->next) c->item->WriteBinary(out);
}

void UIP_PAGE::CopyTo(UIP_PAGE& target) const {
    // Without this check Clear would empty the source before it is copied. The target keeps its
    // own owner, and its columns are attached to that one.
    if (&target == this) return;
    target.Clear();
    target.name_ = name_;
    target.id_ = id_;
    target.inherit_ = inherit_;
    for (ColumnNode* c = columns_.First(); c; c = c->next) {
        ColumnNode* added = target.AddColumn();
        if (!added) break;
        added->item->SetOwner(target.owner_);
        added->item->Assign(*c->item);
    }
}

void UIP_PAGE::Assign(const UIP_PAGE& source) {
    if (&source == this) return;
    Clear();
    source.CopyTo(*this);
}

}  // namespace varnok::ui
