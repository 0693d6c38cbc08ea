#pragma once
// cUI_SheetSource: the rows a list element shows, as the data binding sees
// them. A list field's callback fills it; the navigation data store reads
// the rows and marks of a data parent through it.

#include <cstdint>

#include "base/dyn_array.h"
#include "base/list_row.h"
#include "base/object_ref.h"

namespace varnok::ui {

struct LeagueTableEntry;
struct RowPair;

class cUI_SheetSource {
public:
    virtual ~cUI_SheetSource() = default;
    // Empties the rows before a list callback fills them again.
    virtual void ResetSource() = 0;
    // True once a callback has created a row source.
    virtual bool HasRowSource() const = 0;
    virtual std::int32_t RowCount() const = 0;
    // The object of a row, or the empty reference outside the rows.
    virtual ObjectRef GetRowRef(std::int32_t row) const = 0;
    // The object of the row stored in mark 0..9, or the empty reference.
    virtual ObjectRef GetMarkedRowRef(std::int32_t mark) const = 0;
    virtual std::int32_t StartRow() const = 0;

    // The filling side a list callback uses. A holder without rows of its
    // own answers 0 or null throughout.
    // 1 when a new, empty row source of kind 1..6 replaced the old one; 0
    // (old source kept) for another kind.
    virtual std::int32_t CreateRowSource(std::int32_t /*kind*/) { return 0; }
    // Each kind's rows, null when the held source is of another kind.
    virtual RefList* GetRefRows() { return nullptr; }
    virtual DynArray<ListRow>* GetListRows() { return nullptr; }
    virtual DynArray<LeagueTableEntry>* GetTableRows() { return nullptr; }
    virtual DynArray<std::int32_t>* GetValueRows() { return nullptr; }
    virtual DynArray<std::int32_t>* GetPlayerRows() { return nullptr; }
    virtual DynArray<RowPair>* GetPairRows() { return nullptr; }
    // Mark 0..9 of the held source (0 for another mark or no source).
    virtual std::int32_t GetMark(std::int32_t /*mark*/) const { return 0; }
    virtual void SetMark(std::int32_t /*mark*/, std::int32_t /*row*/) {}
    virtual void ClearMark(std::int32_t /*mark*/) {}
    // The row the element makes current after its refresh (0 none).
    virtual void SetStartRow(std::int32_t /*row*/) {}
};

}  // namespace varnok::ui
