/*
 * Stores sheet rows in typed arrays behind one interface. A shared template owns the array, counts
 * it and frees it, while each kind adds its way of turning a row into an object reference and
 * hands out its container for filling. The holder owns one source at a time, made by Create, and
 * replaces it whole when another kind is asked for. Lookups test the pointer from the array, so a
 * null entry becomes an empty reference or 0.
 */
#include "ui/elements/row_source.h"

#include <utility>

namespace varnok::ui {

namespace {

// Index 0 stands for no player and gives the empty reference.
ObjectRef PlayerRef(std::uint32_t index) {
    return index != 0 ? ObjectRef(static_cast<std::uint16_t>(index), ObjectType::kPlayer) : ObjectRef{};
}

// Kind is what GetKind reports, so each subclass's number must match its case in Create.
template <typename T, std::int32_t Kind>
class ArraySource : public cUI_RowSource {
public:
    // Bookmarks and the current row are reset together with the rows, since they hold row numbers
    // that would otherwise outlive them.
    void Clear() override {
        cUI_RowSource::Clear();
        rows_.Release();
    }
    std::int32_t GetKind() const override { return Kind; }
    std::int32_t RowCount() const override { return rows_.Count(); }

protected:
    DynArray<T> rows_;
};

class RefSource : public ArraySource<ObjectRef, 1> {
public:
    ObjectRef GetRef(std::int32_t row) const override {
        // The list keeps one empty entry after its last row.
        if (row == rows_.Count()) return {};
        const ObjectRef* r = rows_.At(row);
        return r ? *r : ObjectRef{};
    }
    std::int32_t SwapRows(std::int32_t a, std::int32_t b) override {
        ObjectRef* x = rows_.At(a);
        ObjectRef* y = rows_.At(b);
        // Both rows are checked before either is touched, so a bad number leaves the list as it
        // was.
        if (!x || !y) return 0;
        std::swap(*x, *y);
        return 1;
    }
    bool CanSwapRows() const override { return true; }
    // The holder's own range check stops at the last row; the empty entry after it is reached only
    // by asking the source directly.
    ObjectRef GetRefInclusive(std::int32_t row) const override { return GetRef(row); }
    RefList* GetRefs() override { return &rows_; }
};

class ListRowSource : public ArraySource<ListRow, 2> {
public:
    ObjectRef GetRef(std::int32_t row) const override {
        const ListRow* r = rows_.At(row);
        return r ? r->ref : ObjectRef{};
    }
    const ListRow* GetListRow(std::int32_t row) const override { return rows_.At(row); }
    DynArray<ListRow>* GetListRows() override { return &rows_; }
};

class TableSource : public ArraySource<LeagueTableEntry, 3> {
public:
    // Row 0 is the table's entry 1.
    ObjectRef GetRef(std::int32_t row) const override {
        const LeagueTableEntry* e = GetTableEntry(row + 1);
        return e ? ClubRefFromPackedId(e->w0) : ObjectRef{};
    }
    const LeagueTableEntry* GetTableEntry(std::int32_t n) const override {
        // Entries count from 1, so entry 1 is array index 0, and n = 0 is refused here before it
        // could become index -1.
        return n >= 1 ? rows_.At(n - 1) : nullptr;
    }
    DynArray<LeagueTableEntry>* GetTable() override { return &rows_; }
};

class ValueSource : public ArraySource<std::int32_t, 4> {
public:
    ObjectRef GetRef(std::int32_t) const override { return {}; }
    std::int32_t GetValue(std::int32_t row) const override {
        const std::int32_t* v = rows_.At(row);
        return v ? *v : 0;
    }
    DynArray<std::int32_t>* GetValues() override { return &rows_; }
};

class PlayerSource : public ArraySource<std::int32_t, 5> {
public:
    ObjectRef GetRef(std::int32_t row) const override {
        const std::int32_t* v = rows_.At(row);
        // The high half of the word is ignored: 0x00030007 gives player 7.
        return v ? PlayerRef(static_cast<std::uint32_t>(*v) & 0xFFFFu) : ObjectRef{};
    }
    const std::int32_t* GetPlayerEntry(std::int32_t row) const override { return rows_.At(row); }
    DynArray<std::int32_t>* GetPlayers() override { return &rows_; }
};

class PairSource : public ArraySource<RowPair, 6> {
public:
    ObjectRef GetRef(std::int32_t row) const override {
        const RowPair* p = rows_.At(row);
        if (!p) return {};
        const std::uint32_t low = p->first & 0xFFFFu;
        // The low half wins when set: 0x00050009 gives player 9, 0x00050000 gives player 5, and 0
        // gives the empty reference.
        return PlayerRef(low != 0 ? low : p->first >> 16);
    }
    const RowPair* GetPairEntry(std::int32_t row) const override { return rows_.At(row); }
    DynArray<RowPair>* GetPairs() override { return &rows_; }
};

}  // namespace

std::unique_ptr<cUI_RowSource> cUI_RowSource::Create(std::int32_t kind) {
    switch (kind) {
        case 1:
            return std::make_unique<RefSource>();
        case 2:
            return std::make_unique<ListRowSource>();
        case 3:
            return std::make_unique<TableSource>();
        case 4:
            return std::make_unique<ValueSource>();
        case 5:
            return std::make_unique<PlayerSource>();
        case 6:
            return std::make_unique<PairSource>();
        default:
            return nullptr;
    }
}

void cUI_RowSource::Clear() {
    ResetMarks();
}

std::int32_t cUI_RowSource::SetBookmark(std::int32_t i, std::int32_t row) {
    if (InMarks(i)) marks_[static_cast<std::size_t>(i)] = row;
    // The answer is i even when it is out of range and nothing was stored.
    return i;
}

std::int32_t cUI_RowSourceHolder::CreateRowSource(std::int32_t kind) {
    // A bad kind is refused before the assignment, so the current source survives. A valid one
    // destroys the old source, and container pointers taken from it become invalid.
    if (kind < 1 || kind > 6) return 0;
    source_ = cUI_RowSource::Create(kind);
    return 1;
}

}  // namespace varnok::ui
