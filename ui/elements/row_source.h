#pragma once
// cUI_RowSource: the rows of a spreadsheet, in one of six kinds. A row
// source stores the rows as its data-field callback filled them (it never
// sorts) and answers for each row the reference of the object the row
// stands for; it also keeps ten bookmarks (remembered row numbers) and the
// row its element is to make current after the next refresh.
//
//   kind 1  object references          reference of row n (n == count too:
//                                      the list keeps an empty entry after
//                                      its last row); rows can be swapped
//   kind 2  list rows (reference and four keys)   the row's reference
//   kind 3  league-table entries, 1-based         club of entry n + 1
//   kind 4  plain numbers                         none
//   kind 5  player indices                        player of the low 16 bits
//   kind 6  pairs of words                        player of the first word's
//                                                 low 16 bits, else its high 16
//
// Every access outside the rows answers the empty reference, 0 or null.

#include <array>
#include <cstdint>
#include <memory>

#include "base/dyn_array.h"
#include "base/list_row.h"
#include "base/object_ref.h"
#include "ui/elements/sheet_source.h"

namespace varnok::ui {

// A league-table entry as the table stores it: two packed words, the club's
// packed id in the low 11 bits of the first.
struct LeagueTableEntry {
    std::uint32_t w0 = 0;
    std::uint32_t w1 = 0;
};

// A kind-6 row: two words, the player in the first.
struct RowPair {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

class cUI_RowSource {
public:
    static constexpr std::int32_t kBookmarks = 10;

    cUI_RowSource() { ResetMarks(); }
    virtual ~cUI_RowSource() = default;
    cUI_RowSource(const cUI_RowSource&) = delete;
    cUI_RowSource& operator=(const cUI_RowSource&) = delete;

    // A new row source of kind 1..6; null for any other kind.
    static std::unique_ptr<cUI_RowSource> Create(std::int32_t kind);

    // Bookmarks to -1 and the rows released.
    virtual void Clear();
    // Clear, then the rows released again.
    virtual void Empty() { Clear(); }
    virtual std::int32_t GetKind() const = 0;
    virtual std::int32_t RowCount() const = 0;
    virtual ObjectRef GetRef(std::int32_t row) const = 0;
    ObjectRef GetBookmarkRef(std::int32_t i) const { return GetRef(GetBookmark(i)); }
    // Bookmark i for 0..9, else 0.
    std::int32_t GetBookmark(std::int32_t i) const {
        return InMarks(i) ? marks_[static_cast<std::size_t>(i)] : 0;
    }
    // Stores row in bookmark i (0..9 only); answers i.
    std::int32_t SetBookmark(std::int32_t i, std::int32_t row);
    std::int32_t ClearBookmark(std::int32_t i) { return SetBookmark(i, -1); }
    // Kind 1 exchanges two rows inside the rows (1, else 0); the others answer 1 and do nothing.
    virtual std::int32_t SwapRows(std::int32_t /*a*/, std::int32_t /*b*/) { return 1; }
    virtual bool CanSwapRows() const { return false; }
    virtual ObjectRef GetRefInclusive(std::int32_t /*row*/) const { return {}; }
    virtual const ListRow* GetListRow(std::int32_t /*row*/) const { return nullptr; }
    virtual const LeagueTableEntry* GetTableEntry(std::int32_t /*n*/) const { return nullptr; }
    virtual std::int32_t GetValue(std::int32_t /*row*/) const { return 0; }
    virtual const std::int32_t* GetPlayerEntry(std::int32_t /*row*/) const { return nullptr; }
    virtual const RowPair* GetPairEntry(std::int32_t /*row*/) const { return nullptr; }

    // Each kind's container, null in every other kind.
    virtual DynArray<std::int32_t>* GetValues() { return nullptr; }
    virtual RefList* GetRefs() { return nullptr; }
    virtual DynArray<ListRow>* GetListRows() { return nullptr; }
    virtual DynArray<LeagueTableEntry>* GetTable() { return nullptr; }
    virtual DynArray<std::int32_t>* GetPlayers() { return nullptr; }
    virtual DynArray<RowPair>* GetPairs() { return nullptr; }

    // The row the element makes current after its next refresh; 0 = none.
    std::int32_t CurrentRow() const { return currentRow_; }
    void SetCurrentRow(std::int32_t row) { currentRow_ = row; }

protected:
    void ResetMarks() {
        marks_.fill(-1);
        currentRow_ = 0;
    }

private:
    static bool InMarks(std::int32_t i) { return i >= 0 && i < kBookmarks; }
    std::array<std::int32_t, kBookmarks> marks_{};
    std::int32_t currentRow_ = 0;
};

// The holder a list element keeps its rows in: one row source at a time,
// created by kind for the data-field callback that fills it. The holder
// checks every row and mark number itself before it reaches the source.
class cUI_RowSourceHolder : public cUI_SheetSource {
public:
    std::int32_t CreateRowSource(std::int32_t kind) override;
    cUI_RowSource* Source() const { return source_.get(); }
    // Deletes the row source.
    void ReleaseRowSource() { source_.reset(); }
    // The source empties itself (marks unset, start row 0, rows freed).
    void ClearRows() {
        if (source_) source_->Clear();
    }

    void ResetSource() override { source_.reset(); }
    bool HasRowSource() const override { return source_ != nullptr; }
    std::int32_t RowCount() const override { return source_ ? source_->RowCount() : 0; }
    ObjectRef GetRowRef(std::int32_t row) const override {
        return InRows(row) ? source_->GetRef(row) : ObjectRef{};
    }
    ObjectRef GetMarkedRowRef(std::int32_t mark) const override { return GetRowRef(GetMark(mark)); }
    std::int32_t StartRow() const override { return source_ ? source_->CurrentRow() : 0; }
    void SetStartRow(std::int32_t row) override {
        if (source_) source_->SetCurrentRow(row);
    }
    std::int32_t GetMark(std::int32_t mark) const override {
        return source_ ? source_->GetBookmark(mark) : 0;
    }
    void SetMark(std::int32_t mark, std::int32_t row) override {
        if (source_) source_->SetBookmark(mark, row);
    }
    void ClearMark(std::int32_t mark) override {
        if (source_) source_->ClearBookmark(mark);
    }
    // Exchanges rows a and b of a kind-1 source (both inside the rows): 1;
    // any other kind, row or an empty holder: 0.
    std::int32_t SwapRows(std::int32_t a, std::int32_t b) {
        if (!source_ || !source_->CanSwapRows() || !InRows(a) || !InRows(b)) return 0;
        return source_->SwapRows(a, b);
    }
    bool CanSwapRows() const { return source_ && source_->CanSwapRows(); }
    // The reference of a kind-1 row; empty for other kinds and rows.
    ObjectRef GetRefRow(std::int32_t row) const {
        return source_ && source_->GetKind() == 1 && InRows(row) ? source_->GetRef(row) : ObjectRef{};
    }

    RefList* GetRefRows() override { return source_ ? source_->GetRefs() : nullptr; }
    DynArray<ListRow>* GetListRows() override { return source_ ? source_->GetListRows() : nullptr; }
    DynArray<LeagueTableEntry>* GetTableRows() override { return source_ ? source_->GetTable() : nullptr; }
    DynArray<std::int32_t>* GetValueRows() override { return source_ ? source_->GetValues() : nullptr; }
    DynArray<std::int32_t>* GetPlayerRows() override { return source_ ? source_->GetPlayers() : nullptr; }
    DynArray<RowPair>* GetPairRows() override { return source_ ? source_->GetPairs() : nullptr; }

private:
    bool InRows(std::int32_t row) const { return source_ && row >= 0 && row < source_->RowCount(); }
    std::unique_ptr<cUI_RowSource> source_;
};

}  // namespace varnok::ui
