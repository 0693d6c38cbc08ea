// The six row-source kinds: the reference each answers for its rows and
// just outside them, swapping, bookmarks and the holder a list keeps them in.
#include "ui/elements/row_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace varnok::ui {
namespace {

const ObjectRef kNone{};
ObjectRef Player(std::uint16_t i) {
    return ObjectRef(i, 3);
}
ObjectRef Club(std::uint16_t i) {
    return ObjectRef(i, 15);
}

// Fills a row source of the kind with three rows.
cUI_RowSource* Fill(cUI_RowSourceHolder& holder, std::int32_t kind) {
    if (!holder.CreateRowSource(kind)) return nullptr;
    cUI_RowSource* s = holder.Source();
    switch (kind) {
        case 1: {
            RefList* refs = s->GetRefs();
            refs->Allocate(4);
            refs->Add(Player(7));
            refs->Add(Club(2));
            refs->Add(Player(9));
            break;
        }
        case 2: {
            DynArray<ListRow>* rows = s->GetListRows();
            rows->ResizeRows(50);
            for (std::uint16_t i : {11, 12, 13}) {
                ListRow r;
                r.ref = Player(i);
                r.keys[0] = i * 10u;
                rows->Add(r);
            }
            break;
        }
        case 3: {
            DynArray<LeagueTableEntry>* table = s->GetTable();
            table->Resize(3);
            table->Add({0x00000805u, 0});  // club 5 (low 11 bits) with points above
            table->Add({0x00000003u, 0});
            table->Add({0x00000000u, 0});  // an entry without a club
            break;
        }
        case 4: {
            DynArray<std::int32_t>* values = s->GetValues();
            values->ResizeInts(3);
            for (std::int32_t v : {-4, 0, 99}) values->Add(v);
            break;
        }
        case 5: {
            DynArray<std::int32_t>* players = s->GetPlayers();
            players->ResizeInts(3);
            for (std::int32_t v : {0x00030008, 0, 21}) players->Add(v);
            break;
        }
        case 6: {
            DynArray<RowPair>* pairs = s->GetPairs();
            pairs->Resize(3);
            pairs->Add({0x00050000u, 1});  // high half only: player 5
            pairs->Add({0x00050007u, 2});  // low half wins: player 7
            pairs->Add({0u, 3});           // neither: nobody
            break;
        }
    }
    return s;
}

TEST(RowSourceTest, EachKindAnswersItsRowsReferences) {
    struct Case {
        std::int32_t kind;
        ObjectRef rows[3];
        ObjectRef atCount;  // one past the last row
    };
    const Case cases[] = {
        {1, {Player(7), Club(2), Player(9)}, kNone}, {2, {Player(11), Player(12), Player(13)}, kNone},
        {3, {Club(5), Club(3), kNone}, kNone},       {4, {kNone, kNone, kNone}, kNone},
        {5, {Player(8), kNone, Player(21)}, kNone},  {6, {Player(5), Player(7), kNone}, kNone},
    };
    for (const Case& c : cases) {
        cUI_RowSourceHolder holder;
        cUI_RowSource* s = Fill(holder, c.kind);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetKind(), c.kind);
        EXPECT_EQ(s->RowCount(), 3) << c.kind;
        EXPECT_EQ(holder.RowCount(), 3) << c.kind;
        for (std::int32_t row = 0; row < 3; ++row) {
            EXPECT_EQ(s->GetRef(row), c.rows[row]) << "kind " << c.kind << " row " << row;
            EXPECT_EQ(holder.GetRowRef(row), c.rows[row]) << "kind " << c.kind << " row " << row;
        }
        EXPECT_EQ(s->GetRef(-1), kNone) << c.kind;
        EXPECT_EQ(s->GetRef(3), c.atCount) << c.kind;
        EXPECT_EQ(s->GetRef(1000), kNone) << c.kind;
        // Only the kind's own container and entries answer.
        EXPECT_EQ(s->GetRefs() != nullptr, c.kind == 1);
        EXPECT_EQ(s->GetListRows() != nullptr, c.kind == 2);
        EXPECT_EQ(s->GetTable() != nullptr, c.kind == 3);
        EXPECT_EQ(s->GetValues() != nullptr, c.kind == 4);
        EXPECT_EQ(s->GetPlayers() != nullptr, c.kind == 5);
        EXPECT_EQ(s->GetPairs() != nullptr, c.kind == 6);
        EXPECT_EQ(s->CanSwapRows(), c.kind == 1);
    }
}

TEST(RowSourceTest, KindEntriesAndTheirEdges) {
    cUI_RowSourceHolder holder;
    cUI_RowSource* list = Fill(holder, 2);
    ASSERT_NE(list->GetListRow(2), nullptr);
    EXPECT_EQ(list->GetListRow(2)->keys[0], 130u);
    EXPECT_EQ(list->GetListRow(3), nullptr);
    // Swapping is kind 1's: kind 2 answers 1 and changes nothing.
    EXPECT_EQ(list->SwapRows(0, 2), 1);
    EXPECT_EQ(list->GetRef(0), Player(11));
    EXPECT_EQ(holder.SwapRows(0, 2), 0);  // the holder offers it only where allowed

    cUI_RowSource* table = Fill(holder, 3);
    EXPECT_EQ(table->GetTableEntry(0), nullptr);  // entries are 1-based
    ASSERT_NE(table->GetTableEntry(1), nullptr);
    EXPECT_EQ(table->GetTableEntry(1)->w0, 0x805u);
    EXPECT_EQ(table->GetTableEntry(4), nullptr);

    cUI_RowSource* values = Fill(holder, 4);
    EXPECT_EQ(values->GetValue(0), -4);
    EXPECT_EQ(values->GetValue(2), 99);
    EXPECT_EQ(values->GetValue(3), 0);

    // Kinds 5 and 6 hand out their rows' entries inside the rows only.
    cUI_RowSource* players = Fill(holder, 5);
    ASSERT_NE(players->GetPlayerEntry(2), nullptr);
    EXPECT_EQ(*players->GetPlayerEntry(2), 21);
    EXPECT_EQ(players->GetPlayerEntry(3), nullptr);
    EXPECT_EQ(players->GetPlayerEntry(-1), nullptr);
    EXPECT_EQ(players->GetPairEntry(0), nullptr);
    cUI_RowSource* pairs = Fill(holder, 6);
    ASSERT_NE(pairs->GetPairEntry(1), nullptr);
    EXPECT_EQ(pairs->GetPairEntry(1)->first, 0x00050007u);
    EXPECT_EQ(pairs->GetPairEntry(3), nullptr);
    EXPECT_EQ(pairs->GetPlayerEntry(0), nullptr);

    cUI_RowSource* refs = Fill(holder, 1);
    EXPECT_EQ(refs->SwapRows(0, 2), 1);
    EXPECT_EQ(refs->GetRef(0), Player(9));
    EXPECT_EQ(refs->GetRef(2), Player(7));
    EXPECT_EQ(refs->SwapRows(0, 3), 0);  // an index equal to the count
    EXPECT_EQ(refs->GetRefInclusive(1), Club(2));
    EXPECT_EQ(holder.SwapRows(1, 2), 1);
    EXPECT_EQ(refs->GetRef(1), Player(7));

    // A kind outside 1..6 is refused and keeps the old source; a new kind
    // replaces it with an empty one.
    EXPECT_EQ(holder.CreateRowSource(7), 0);
    EXPECT_EQ(holder.CreateRowSource(0), 0);
    ASSERT_TRUE(holder.HasRowSource());
    EXPECT_EQ(holder.Source(), refs);
    EXPECT_EQ(holder.CreateRowSource(1), 1);
    EXPECT_EQ(holder.RowCount(), 0);
    EXPECT_EQ(holder.GetRowRef(0), kNone);
}

// The holder's own checks: typed rows per kind, marks 0..9 only, swaps in
// kind 1 only and inside the rows, references of kind 5 and 6 rows.
TEST(RowSourceTest, HolderChecksKindsRowsAndMarks) {
    cUI_RowSourceHolder holder;
    EXPECT_EQ(holder.GetMark(0), 0);  // empty holder
    EXPECT_EQ(holder.SwapRows(0, 1), 0);
    EXPECT_EQ(holder.GetRefRow(0), kNone);
    holder.SetMark(0, 2);  // nothing to store in
    EXPECT_EQ(holder.GetMarkedRowRef(0), kNone);

    for (std::int32_t kind = 1; kind <= 6; ++kind) {
        Fill(holder, kind);
        EXPECT_EQ(holder.GetRefRows() != nullptr, kind == 1) << kind;
        EXPECT_EQ(holder.GetListRows() != nullptr, kind == 2) << kind;
        EXPECT_EQ(holder.GetTableRows() != nullptr, kind == 3) << kind;
        EXPECT_EQ(holder.GetValueRows() != nullptr, kind == 4) << kind;
        EXPECT_EQ(holder.GetPlayerRows() != nullptr, kind == 5) << kind;
        EXPECT_EQ(holder.GetPairRows() != nullptr, kind == 6) << kind;
        EXPECT_EQ(holder.SwapRows(0, 1), kind == 1 ? 1 : 0) << kind;
        EXPECT_EQ(holder.GetRowRef(3), kNone) << kind;  // one past the rows, every kind
        EXPECT_EQ(holder.GetRowRef(-1), kNone) << kind;
    }
    // Kind 1 afresh: Player 7, Club 2, Player 9.
    Fill(holder, 1);
    EXPECT_EQ(holder.SwapRows(0, 3), 0);
    EXPECT_EQ(holder.SwapRows(-1, 0), 0);
    EXPECT_EQ(holder.GetRefRow(2), Player(9));
    EXPECT_EQ(holder.GetRefRow(3), kNone);
    holder.SetMark(12, 5);
    EXPECT_EQ(holder.GetMark(12), 0);
    holder.SetMark(9, 2);
    EXPECT_EQ(holder.GetMark(9), 2);
    EXPECT_EQ(holder.GetMarkedRowRef(9), Player(9));
    holder.ClearMark(9);
    EXPECT_EQ(holder.GetMark(9), -1);

    // Kind 5: a row holding 0 names nobody; kind 6: 3 x 65536 is player 3.
    holder.CreateRowSource(5);
    holder.GetPlayerRows()->ResizeInts(2);
    holder.GetPlayerRows()->Add(0);
    holder.GetPlayerRows()->Add(12);
    EXPECT_EQ(holder.GetRowRef(0), kNone);
    EXPECT_EQ(holder.GetRowRef(1), Player(12));
    EXPECT_EQ(holder.GetRefRow(1), kNone);  // not an object-reference source
    holder.CreateRowSource(6);
    holder.GetPairRows()->Resize(1);
    holder.GetPairRows()->Add({3u * 65536u, 0});
    EXPECT_EQ(holder.GetRowRef(0), Player(3));
}

TEST(RowSourceTest, BookmarksAndCurrentRow) {
    cUI_RowSourceHolder holder;
    cUI_RowSource* s = Fill(holder, 5);
    for (std::int32_t i = 0; i < 10; ++i) EXPECT_EQ(s->GetBookmark(i), -1) << i;
    EXPECT_EQ(s->CurrentRow(), 0);
    EXPECT_EQ(s->SetBookmark(3, 2), 3);
    EXPECT_EQ(s->GetBookmark(3), 2);
    EXPECT_EQ(s->GetBookmarkRef(3), Player(21));
    EXPECT_EQ(holder.GetMarkedRowRef(3), Player(21));
    EXPECT_EQ(holder.GetMark(3), 2);
    // Bookmark 10 cannot be set and reads as 0, as does -1.
    EXPECT_EQ(s->SetBookmark(10, 1), 10);
    EXPECT_EQ(s->GetBookmark(10), 0);
    EXPECT_EQ(s->GetBookmark(-1), 0);
    EXPECT_EQ(s->ClearBookmark(3), 3);
    EXPECT_EQ(s->GetBookmark(3), -1);
    EXPECT_EQ(holder.GetMarkedRowRef(3), kNone);  // bookmark -1 names no row

    s->SetCurrentRow(2);
    EXPECT_EQ(holder.StartRow(), 2);
    holder.SetMark(0, 1);
    s->Clear();
    EXPECT_EQ(s->GetBookmark(0), -1);
    EXPECT_EQ(s->RowCount(), 0);
}

}  // namespace
}  // namespace varnok::ui
