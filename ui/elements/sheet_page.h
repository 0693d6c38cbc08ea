#pragma once
// UIP_PAGE: a named list of spreadsheet columns that the sheet shows side
// by side. The page owns its columns, reads and writes them ("[PAGE]" or
// a 140-byte record followed by the column records), hands out column ids,
// scrolls its columns together and caches the background of title bars and
// row stripes.

#include <cstdint>
#include <string>

#include "base/ptr_list.h"
#include "ui/elements/sheet_column.h"

namespace varnok::ui {

using ColumnList = PtrList<UIP_COLUMN>;
using ColumnNode = PtrListNode<UIP_COLUMN>;

class UIP_PAGE {
public:
    static constexpr std::size_t kRecordBytes = 140;
    static constexpr std::size_t kNameBytes = 128;
    // A page holds at most this many columns (the sheet shows 50 at most).
    static constexpr std::int32_t kMaxColumns = 49;
    static constexpr const char* kBlockName = "[PAGE]";

    UIP_PAGE();
    ~UIP_PAGE();
    UIP_PAGE(const UIP_PAGE&) = delete;
    UIP_PAGE& operator=(const UIP_PAGE&) = delete;

    void Clear();
    // A new text column with a fresh id (tag 82), renumbered; null when the
    // page already holds 49 columns.
    ColumnNode* AddColumn();
    ColumnNode* FindColumnById(std::uint32_t word) const;
    void ScrollColumns(std::int32_t n);
    std::int32_t VisibleRowCount() const;
    std::int32_t ColumnCount() const { return columns_.Count(); }
    UIP_COLUMN* Column(std::int32_t i) const;
    ColumnList& Columns() { return columns_; }

    // The background of the columns the sheet shows, built once; 0 when
    // nothing could be built.
    std::int32_t BuildBackground();
    std::int32_t DrawBackground();
    void ReleaseBackground();
    std::int32_t InvalidateAll();

    std::int32_t WriteText(R2Tree& writer) const;
    // Reads the "[PAGE]" block the caller found; surplus columns beyond 49
    // are skipped (logged once). 1.
    std::int32_t ReadText(R2Block& block, bool onlyTest);
    // The record and its columns; 0 when short. Surplus column records are
    // read past by their sizes and dropped.
    std::int32_t ReadBinary(SheetRecordInput& in);
    void WriteBinary(ByteWriter& out) const;

    void CopyTo(UIP_PAGE& target) const;
    void Assign(const UIP_PAGE& source);

    void SetOwner(UIP_LISTVIEW* owner) { owner_ = owner; }
    UIP_LISTVIEW* Owner() const { return owner_; }
    std::uint32_t Id() const { return id_; }
    void SetId(std::uint32_t id) { id_ = id; }
    std::uint32_t Inherit() const { return inherit_; }
    void SetInherit(std::uint32_t w) { inherit_ = w; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& n) { name_ = n; }

private:
    // A new column with the page's owner appended; null beyond 49.
    UIP_COLUMN* AppendColumn();
    void LogSurplus() const;

    UIP_LISTVIEW* owner_ = nullptr;
    std::uint32_t id_ = 0;
    std::string name_;
    ColumnList columns_;
    std::uint32_t inherit_ = 0;
    engine::Clump* background_ = nullptr;
};

}  // namespace varnok::ui
