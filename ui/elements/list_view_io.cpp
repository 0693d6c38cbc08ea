// The spreadsheet's text section ("[UIP_LISTVIEW]") and its scene record:
// the common record, the frame's 20 bytes, the sheet's 72, then the pages
// (each a page record and its columns) and the element's events.
#include "base/output_hooks.h"
#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "ui/elements/list_view.h"
#include "ui/runtime/ani_text.h"
#include "ui/runtime/event.h"

namespace varnok::ui {

namespace {

// Binary sheet word.
constexpr std::uint32_t kRecMasterMask = 0xFFu;
// Bit numbers, not masks. They start at 8 because the low eight bits of the word hold the master
// column.
constexpr int kRecTaggable = 8;
constexpr int kRecSwappable = 9;
constexpr int kRecFullWidth = 10;
constexpr int kRecPages = 11;
constexpr int kRecNoExtras = 12;
constexpr int kRecScrollBar = 13;

// Ties a flag's text key to its bit in sheetFlags_ and its bit in the record. Both writers and
// both readers loop over the table below, so a new flag needs just one row there. `def` serves the
// text form alone.
struct FlagKey {
    const char* key;
    std::uint32_t bit;
    std::int32_t def;
    int recordBit;
};

// Only the scroll bar defaults to 1: a text section without its key turns the bar on, while a
// missing key for the other flags turns them off.
constexpr FlagKey kFlagKeys[] = {
    {"m_taggable", UIP_LISTVIEW::kTaggable, 0, kRecTaggable},
    {"m_swappable", UIP_LISTVIEW::kSwappable, 0, kRecSwappable},
    {"m_fw_cursor", UIP_LISTVIEW::kFullWidthCursor, 0, kRecFullWidth},
    {"m_lr_pages", UIP_LISTVIEW::kLeftRightPages, 0, kRecPages},
    {"m_disallow_extras", UIP_LISTVIEW::kNoExtras, 0, kRecNoExtras},
    {"m_allow_scrollbar", UIP_LISTVIEW::kScrollBar, 1, kRecScrollBar},
};

// The order must match the low, mid, high arrays in WriteText and ReadText, which are walked with
// the same index.
constexpr const char* kColourBlocks[] = {"[low_vcols]", "[mid_vcols]", "[high_vcols]"};

// Gives false so that a reader can log and fail in one return; as that reader's result it becomes
// 0.
bool RefuseRows() {
    WriteDebugLine("UI: a sheet's heights would give more rows than a column may hold; refused");
    return false;
}

// The channel letter is appended to the prefix, so "m_title_bg_col_" gives "m_title_bg_col_a" and
// so on. The defaults passed here must stay equal to those in ReadText.
void WriteColourKeys(R2NodeBuffer& n, const char* prefix, Colour4 c, Colour4 def) {
    const std::string p = prefix;
    n.AddInt((p + "a").c_str(), c.a, def.a);
    n.AddInt((p + "r").c_str(), c.r, def.r);
    n.AddInt((p + "g").c_str(), c.g, def.g);
    n.AddInt((p + "b").c_str(), c.b, def.b);
}

// Each channel falls back to its own default, so a section may give just some of them. The cast
// keeps the low eight bits: 300 is read as 44.
Colour4 ReadColourKeys(R2Block& b, const char* prefix, Colour4 def) {
    const std::string p = prefix;
    const auto byte = [&](const char* ch, std::uint8_t d) {
        return static_cast<std::uint8_t>(R2Int(b, (p + ch).c_str(), d));
    };
    return Colour4{byte("r", def.r), byte("g", def.g), byte("b", def.b), byte("a", def.a)};
}

}  // namespace

std::int32_t UIP_LISTVIEW::WriteText(R2Tree& w) {
    if (!w.BeginBlock(kBlockName)) return 0;
    // The frame's result is held back rather than returned at once, so that the block is still
    // completed and closed when the frame fails.
    const std::int32_t ok = UIP_FRAME::WriteText(w);
    R2NodeBuffer& n = w.Nodes();
    n.AddInt("m_page_amount", pages_.Count(), 0);
    n.AddInt("m_master_data_column", masterColumn_, 0);
    for (const FlagKey& f : kFlagKeys) n.AddInt(f.key, (sheetFlags_ & f.bit) ? 1 : 0, f.def);
    n.AddInt("m_title_height", titleHeight_, 0);
    WriteColourKeys(n, "m_title_bg_col_", titleColour_, Colour4{255, 255, 255, 75});
    n.AddInt("m_cell_height", cellHeight_, 0);
    WriteColourKeys(n, "m_cell_bg_col_", cellColour_, Colour4{255, 255, 255, 25});
    const ColourSet* sets[] = {&low_, &mid_, &high_};
    for (int i = 0; i < 3; ++i) WriteColourSection(w, kColourBlocks[i], sets[i]->data(), 4);
    w.BeginBlock("[PAGES]");
    for (PageNode* p = pages_.First(); p; p = p->next) p->item->WriteText(w);
    w.EndBlock("[PAGES]");
    return w.EndBlock(kBlockName) && ok ? 1 : 0;
}

std::int32_t UIP_LISTVIEW::ReadText(R2Block& block, bool partial) {
    R2Block lv;
    block.FindBlock(2, lv, kBlockName);
    if (!lv.found) return 0;
    if (!UIP_FRAME::ReadText(lv, partial)) return 0;
    // A partial read stops after the frame's settings and leaves the sheet's own fields and its
    // pages as they were.
    if (partial) return 1;
    const std::int32_t amount = R2Int(lv, "m_page_amount", 0);
    masterColumn_ = R2Int(lv, "m_master_data_column", 0);
    for (const FlagKey& f : kFlagKeys) SetSheetFlag(f.bit, R2Int(lv, f.key, f.def) != 0);
    titleHeight_ = R2Int(lv, "m_title_height", 0);
    titleColour_ = ReadColourKeys(lv, "m_title_bg_col_", Colour4{255, 255, 255, 75});
    cellHeight_ = R2Int(lv, "m_cell_height", 0);
    cellColour_ = ReadColourKeys(lv, "m_cell_bg_col_", Colour4{255, 255, 255, 25});
    // The colour blocks are written inside "[UIP_LISTVIEW]"; files that keep
    // them beside it are read too (inside wins).
    ColourSet* sets[] = {&low_, &mid_, &high_};
    for (int i = 0; i < 3; ++i) {
        ReadColourSection(block, kColourBlocks[i], sets[i]->data(), 4);
        ReadColourSection(lv, kColourBlocks[i], sets[i]->data(), 4);
    }
    // A sheet without pages is valid and reads as a success, with no page set.
    if (amount <= 0) return 1;
    R2Block list;
    lv.FindBlock(2, list, "[PAGES]");
    if (!list.found) return 1;
    R2Block pageBlock;
    list.FindBlock(2, pageBlock, UIP_PAGE::kBlockName);
    UIP_PAGE* first = nullptr;
    // The loop stops at the stated amount or at the last block found, whichever comes first: an
    // amount of 3 with two page blocks gives two pages.
    for (std::int32_t i = 0; i < amount && pageBlock.found; ++i) {
        auto* page = new UIP_PAGE();
        page->SetOwner(this);
        page->ReadText(pageBlock, false);
        pages_.Append(page);
        if (!first) first = page;
        R2Block next;
        pageBlock.FindBlock(1, next, UIP_PAGE::kBlockName);
        pageBlock = next;
    }
    // Tested only now because the limit also depends on the cell heights that the pages bring. It
    // comes before SetPage, so a refused sheet never gets one of these pages as its shown page.
    if (!RowsWithinLimit()) return RefuseRows();
    if (first) SetPage(first);
    return 1;
}

// Checks the sheet's own cell height first, then the template cell of every column on every page,
// since a template may have a different height. Columns without a template are passed over.
bool UIP_LISTVIEW::RowsWithinLimit() const {
    // The title is left out: the most rows the height can give.
    const float space = GetHeight();
    if (UIP_COLUMN::RowsFitting(space, cellHeight_) > UIP_COLUMN::kMaxCells) return false;
    for (PageNode* p = pages_.First(); p; p = p->next) {
        for (ColumnNode* c = p->item->Columns().First(); c; c = c->next) {
            const UIP_FIELD* cell = c->item->Template();
            if (cell && UIP_COLUMN::RowsFitting(space, cell->Height()) > UIP_COLUMN::kMaxCells) return false;
        }
    }
    return true;
}

// Has no tags or keys, so the order of the writes is the format: any change here must be made in
// ReadBinary as well.
std::int32_t UIP_LISTVIEW::WriteBinary(ByteWriter& out) {
    ElementRecord record = PrepareRecord();
    WriteRecord(record);
    WriteElementRecord(out, record);
    WriteExtension(out);
    // Master column 2 with the taggable and scroll bar flags gives 0x2 | 0x100 | 0x2000 = 0x2102.
    std::uint32_t word = static_cast<std::uint32_t>(masterColumn_) & kRecMasterMask;
    for (const FlagKey& f : kFlagKeys) {
        if (sheetFlags_ & f.bit) word |= 1u << f.recordBit;
    }
    out.u32(word);
    out.i32(pages_.Count());
    out.i32(titleHeight_);
    out.i32(cellHeight_);
    // Three sets of four colours and the two below make 14 colours of 4 bytes, 56 in all; with the
    // four words above that is the sheet's 72 bytes.
    for (const ColourSet* set : {&low_, &mid_, &high_}) {
        for (const Colour4& c : *set) WriteColour(out, c);
    }
    WriteColour(out, titleColour_);
    WriteColour(out, cellColour_);
    for (PageNode* p = pages_.First(); p; p = p->next) p->item->WriteBinary(out);
    if (EventSystem()) EventSystem()->WriteBinary(out);
    return 1;
}

std::int32_t UIP_LISTVIEW::ReadBinary(ByteReader& in, const ElementRecord& record) {
    if (!in.has(kKindBytes)) return 0;
    ReadRecord(record);
    ReadExtension(in);
    const std::uint32_t word = in.u32();
    const std::int32_t pageCount = in.i32();
    const std::int32_t titleHeight = in.i32();
    const std::int32_t cellHeight = in.i32();
    // The sheet's values go into locals first and reach the members only after the check on the
    // stream and the page count, so a cut-off block leaves those members unchanged.
    ColourSet sets[3];
    for (ColourSet& set : sets) {
        for (Colour4& c : set) c = ReadColour(in);
    }
    const Colour4 title = ReadColour(in);
    const Colour4 cell = ReadColour(in);
    if (!in.ok() || pageCount < 0) return 0;
    masterColumn_ = static_cast<std::int32_t>(word & kRecMasterMask);
    for (const FlagKey& f : kFlagKeys) SetSheetFlag(f.bit, (word >> f.recordBit) & 1u);
    titleHeight_ = titleHeight;
    cellHeight_ = cellHeight;
    low_ = sets[0];
    mid_ = sets[1];
    high_ = sets[2];
    titleColour_ = title;
    cellColour_ = cell;
    SheetRecordInput pagesIn(in);
    UIP_PAGE* first = nullptr;
    for (std::int32_t i = 0; i < pageCount; ++i) {
        auto* page = new UIP_PAGE();
        page->SetOwner(this);
        // Appended before it is read, so a page whose read fails is still held by the list and not
        // lost.
        pages_.Append(page);
        if (!page->ReadBinary(pagesIn)) return 0;
        if (!first) first = page;
    }
    // Events come after the last page in the stream and can be read only once all pages have been.
    // The event system is not asked for when the record counts no events.
    if (record.evAmount > 0 && !EnsureEventSystem().ReadBinary(in, record.evAmount)) return 0;
    if (!RowsWithinLimit()) return RefuseRows();
    if (first) SetPage(first);
    ApplyColumnSettings();
    const Float3 p = GetPosition();
    // A first placement from the sheet's own position; Rebuild sets it again from the world
    // position at each draw that shows the bar.
    scrollBar_.SetHeight(GetHeight());
    scrollBar_.SetWidth(16);
    scrollBar_.SetPosition({p.x + GetWidth() / 2.0f + 4.0f, p.y, p.z});
    return in.ok() ? 1 : 0;
}

}  // namespace varnok::ui
