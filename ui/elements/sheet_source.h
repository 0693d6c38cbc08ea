#pragma once
// cUI_SheetSource: the rows a list element shows, as the data binding sees
// them. A list field's callback fills it; the navigation data store reads
// the rows and marks of a data parent through it.

#include <cstdint>

#include "base/object_ref.h"

namespace varnok::ui {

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
};

}  // namespace varnok::ui
