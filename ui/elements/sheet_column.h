#pragma once
// UIP_COLUMN: one column of a spreadsheet page. It owns a title (a text
// field), a cell template of the column's cell type (1 text, 2 bar, 3 icon)
// and one cell per whole row that fits under the title; it recycles its
// cells when the sheet scrolls, lets each cell ask its callback for its
// row, and draws the title, the cells and the row stripes.

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/elements/data_field.h"

namespace varnok::ui {

class UIP_COLUMN {
public:
    static constexpr std::size_t kRecordBytes = 16;
    static constexpr std::uint8_t kIdTag = 82;
    static constexpr const char* kBlockName = "[COLUMN]";
    // Column ids live in the owner's 128-entry id set.
    static constexpr std::uint32_t kIdLimit = 128;

    UIP_COLUMN();
    ~UIP_COLUMN();
    UIP_COLUMN(const UIP_COLUMN&) = delete;
    UIP_COLUMN& operator=(const UIP_COLUMN&) = delete;

    void Reset();
    // This column's settings into target (its cells re-made on its next draw).
    void CopyTo(UIP_COLUMN& target) const;
    // Reset keeping the owner, then source's CopyTo into this.
    void Assign(const UIP_COLUMN& source);

    // Title, cells and their data for one draw at sheet point (x, y) (the
    // sheet's top-left is (-w/2, -h/2)); rowCounter counts data rows from
    // the first shown row.
    std::int32_t DrawCells(float x, float y, std::int32_t rowCounter);
    // Adds the title bar and the row stripes to the batch.
    std::int32_t DrawBackground(cUI_SpriteBatch& batch, float x, float y, bool notFirst);
    std::int32_t WriteText(R2Tree& writer) const;
    // 0 when "[TITLE]" or "[CELL]" is missing or the cell type is not 1-3.
    std::int32_t ReadText(R2Block& block, bool onlyTest);
    // The 16-byte record, the title's record and the template's; 0 when short.
    std::int32_t ReadBinary(SheetRecordInput& in);
    void WriteBinary(ByteWriter& out) const;

    // Rows one column shows at most: far more than any screen holds, and
    // the bound on the cells a sheet's heights can ask for.
    static constexpr std::int32_t kMaxCells = 1024;
    // Whole rows of rowHeight in `space` (0 when rowHeight is not positive);
    // kMaxCells + 1 for any number past kMaxCells.
    static std::int32_t RowsFitting(float space, std::int32_t rowHeight);

    // Makes cells of the type for the owner's height (none when the template
    // is 0 high or less, or the type is not 1-3). Answers 0 and makes none
    // when more than kMaxCells rows would fit.
    std::int32_t CreateCells(std::int32_t type);
    void DestroyCells();
    // The sheet scrolled by n rows (n > 0 down): cells that left are reused
    // for the rows that came in and marked stale.
    void ScrollCells(std::int32_t n);
    // Changes the template's type (1..3), keeping its base settings.
    void SetCellType(std::int32_t type);
    std::int32_t InvalidateAll();
    bool IsRowSelected(std::int32_t row) const;
    void CopyLinkedColours(std::int32_t row, ColourSet& background, ColourSet& content);

    void SetOwner(UIP_LISTVIEW* owner);
    UIP_LISTVIEW* Owner() const { return owner_; }
    UIP_TEXT_FIELD& Title() { return title_; }
    UIP_FIELD* Template() const { return template_.get(); }
    std::int32_t CellCount() const { return static_cast<std::int32_t>(cells_.size()); }
    UIP_FIELD* Cell(std::int32_t i) const {
        return i >= 0 && i < CellCount() ? cells_[static_cast<std::size_t>(i)].get() : nullptr;
    }
    std::uint32_t GetId() const { return id_; }
    void SetId(std::uint32_t word) { id_ = word; }
    std::int32_t Width() const { return width_; }
    void SetWidth(std::int32_t w) { width_ = w; }
    std::int32_t Gap() const { return gap_; }
    std::int32_t Advance() const { return width_ + gap_; }
    std::int32_t FlowExit() const { return static_cast<std::int32_t>((word_ >> 1) & 0x7Fu); }
    void SetFlowExit(std::int32_t e) {
        word_ = (word_ & ~(0x7Fu << 1)) | ((static_cast<std::uint32_t>(e) & 0x7Fu) << 1);
    }
    std::int32_t ColumnIndex() const { return static_cast<std::int32_t>((word_ >> 8) & 0xFFu); }
    void SetColumnIndex(std::int32_t i) {
        word_ = (word_ & ~(0xFFu << 8)) | ((static_cast<std::uint32_t>(i) & 0xFFu) << 8);
    }
    std::int32_t SheetPosition() const { return static_cast<std::int32_t>((word_ >> 16) & 0xFFu); }
    void SetSheetPosition(std::int32_t p) {
        word_ = (word_ & ~(0xFFu << 16)) | ((static_cast<std::uint32_t>(p) & 0xFFu) << 16);
    }
    bool TitleShown() const { return (word_ >> 24) & 1u; }
    void SetTitleShown(bool v) { SetWordBit(24, v); }
    bool NeedsCells() const { return (word_ >> 25) & 1u; }
    void SetNeedsCells(bool v) { SetWordBit(25, v); }
    bool AlternateBackground() const { return word_ & 1u; }
    void SetLinkedColumn(UIP_COLUMN* c) { linked_ = c; }
    // Every cell marked for re-formatting (stale) and redrawing.
    void MarkCellsStale();
    // The cell of visible row k marked for re-formatting.
    void MarkCellStale(std::int32_t k);

private:
    void SetWordBit(int bit, bool v) { word_ = v ? (word_ | (1u << bit)) : (word_ & ~(1u << bit)); }
    // Marks the column id used in the owner's id set (ids of 128 or more
    // are refused and logged).
    void MarkIdUsed();

    std::uint32_t word_ = 0;
    UIP_LISTVIEW* owner_ = nullptr;
    UIP_TEXT_FIELD title_;
    std::int32_t gap_ = 5;
    std::int32_t width_ = 100;
    UIP_COLUMN* linked_ = nullptr;
    float fade_ = -1.0f;
    float alpha_ = 1.0f;
    std::uint32_t id_ = 0;
    std::unique_ptr<UIP_FIELD> template_;
    std::vector<std::unique_ptr<UIP_FIELD>> cells_;
    ColourSet backBuffer_{}, contentBuffer_{};
};

}  // namespace varnok::ui
