/*
 * Checks the small value types and containers of the base code: object references and their file
 * bytes, 20-byte list rows, an array of fixed capacity, a doubly linked pointer list and the stub
 * functions for function-pointer slots. The file-format tests write through a ByteWriter and read
 * the same bytes back through a ByteReader, whose ok() turns false on a short read. The container
 * tests watch ownership: a Tracked item pushes its id to a log when it is destroyed, so the log
 * shows which deletes ran and in what order. Ids walks a list in both directions and so checks the
 * links whenever a test compares its contents.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/dyn_array.h"
#include "base/list_row.h"
#include "base/object_ref.h"
#include "base/ptr_list.h"
#include "base/trivial_functions.h"

namespace varnok {
namespace {

// Types 3, 23, 15 and 4 each appear with index 5 and again with index 0, so a kind test that
// looked at the type alone would fail on the second row. Type 23 answers both IsUser and
// IsManagerOrUser, type 4 only the latter, and type 13 none of the four.
TEST(ObjectRefTest, KindTestsNeedANonZeroIndex) {
    struct Case {
        ObjectRef ref;
        bool player, user, club, managerOrUser;
    };
    const Case cases[] = {
        {{5, 3}, true, false, false, false},   {{0, 3}, false, false, false, false},
        {{5, 23}, false, true, false, true},   {{0, 23}, false, false, false, false},
        {{5, 15}, false, false, true, false},  {{0, 15}, false, false, false, false},
        {{5, 4}, false, false, false, true},   {{0, 4}, false, false, false, false},
        {{5, 13}, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The trace adds the row's index and type to a failure message, as the four checks below
        // share their lines across all rows.
        SCOPED_TRACE(testing::Message() << "{" << c.ref.index << ", " << int(c.ref.type) << "}");
        EXPECT_EQ(c.ref.IsPlayer(), c.player);
        EXPECT_EQ(c.ref.IsUser(), c.user);
        EXPECT_EQ(c.ref.IsClub(), c.club);
        EXPECT_EQ(c.ref.IsManagerOrUser(), c.managerOrUser);
    }
}

TEST(ObjectRefTest, EqualityComparesIndexAndType) {
    // Both sides are null here, yet they compare unequal because their types differ. Use IsNull,
    // not a comparison with ObjectRef(), to ask whether a reference is empty.
    EXPECT_FALSE(ObjectRef(0, 3).Equals(ObjectRef(0, 15)));
    EXPECT_TRUE(ObjectRef(0, 3).NotEquals(ObjectRef(0, 15)));
    EXPECT_FALSE(ObjectRef(7, 3).Equals(ObjectRef(8, 3)));
    EXPECT_TRUE(ObjectRef(7, 3).Equals(ObjectRef(7, 3)));
    EXPECT_TRUE(ObjectRef().IsNull());
    EXPECT_TRUE(ObjectRef(0, 15).IsNull());
}

TEST(ObjectRefTest, ClubRefFromPackedIdTakesTheLow11Bits) {
    // 2048 is 1 << 11, so its low 11 bits are zero and the reference is null. 2049 leaves index 1,
    // and with all 32 bits set the index is 2047, the largest that 11 bits can hold.
    EXPECT_TRUE(ClubRefFromPackedId(2048).IsNull());
    EXPECT_EQ(ClubRefFromPackedId(2049), ObjectRef(1, 15));
    EXPECT_EQ(ClubRefFromPackedId(0xFFFFF800u | 2047u), ObjectRef(2047, 15));
    EXPECT_TRUE(ClubRefFromPackedId(0).IsNull());
}

TEST(ObjectRefTest, FileFormsAreThreeAndFourBytes) {
    ByteWriter out;
    ObjectRef(0x1234, 0x56).Write(out);
    ObjectRef(0xBEEF, 23).WriteSlot(out);
    // Write gives the index low byte first and then the type: 0x1234 and 0x56 become 34 12 56.
    // WriteSlot does the same and appends a zero byte.
    const std::vector<std::uint8_t> expected = {0x34, 0x12, 0x56, 0xEF, 0xBE, 23, 0};
    ASSERT_EQ(out.data(), expected);

    // The fourth byte of a slot is ignored whatever it holds.
    std::vector<std::uint8_t> bytes = expected;
    // Index 6 is the last byte of the slot, which starts at index 3 behind the three-byte form.
    bytes[6] = 0x99;
    ByteReader in(bytes);
    EXPECT_EQ(ObjectRef::Read(in), ObjectRef(0x1234, 0x56));
    EXPECT_EQ(ObjectRef::ReadSlot(in), ObjectRef(0xBEEF, 23));
    EXPECT_TRUE(in.ok());
    // Nothing may remain: ReadSlot has to consume the fourth byte although it ignores the value,
    // or the next read would start one byte early.
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(ObjectRefTest, TruncatedReadGivesNullAndFailsTheReader) {
    // Two bytes cover the index but not the type. The 5 that could be read must not show up in the
    // result.
    const std::vector<std::uint8_t> twoBytes = {0x05, 0x00};
    ByteReader in(twoBytes);
    EXPECT_TRUE(ObjectRef::Read(in).IsNull());
    EXPECT_FALSE(in.ok());

    // Three bytes would be enough for Read, but a slot needs its fourth byte as well, so ReadSlot
    // fails and gives a default reference.
    const std::vector<std::uint8_t> threeBytes = {0x05, 0x00, 0x03};
    ByteReader slot(threeBytes);
    EXPECT_EQ(ObjectRef::ReadSlot(slot), ObjectRef());
    EXPECT_FALSE(slot.ok());
}

// The 20 bytes are a four-byte reference slot followed by four keys of four bytes each.
TEST(ListRowTest, RoundTripsThroughTwentyBytes) {
    ListRow row;
    row.ref = ObjectRef(300, 15);
    row.keys[0] = 1;
    row.keys[1] = 0xFFFFFFFEu;  // -2 as stored bits
    row.keys[2] = 0x01020304u;
    row.keys[3] = 7;
    ByteWriter out;
    row.Write(out);
    ASSERT_EQ(out.size(), ListRow::kFileSize);
    // Byte 3 is the filler of the reference slot. Byte 8 starts keys[1] (4 + 4 * 1), and 0xFE
    // comes first because the low byte is written first.
    EXPECT_EQ(out.data()[3], 0);
    EXPECT_EQ(out.data()[8], 0xFE);

    ByteReader in(out.data());
    EXPECT_EQ(ListRow::Read(in), row);
    EXPECT_TRUE(in.ok());

    // One byte short, so only the last key is cut. The result is still a default row and not one
    // with the reference and three keys filled in.
    ByteReader shortIn(out.data().data(), 19);
    EXPECT_EQ(ListRow::Read(shortIn), ListRow());
    EXPECT_FALSE(shortIn.ok());
}

TEST(DynArrayTest, RefListAddsUntilFull) {
    RefList list;
    // Allocate sets the capacity and leaves the count at 0. The array does not grow by itself:
    // with two places taken, the third Add answers 0 and changes nothing.
    ASSERT_EQ(list.Allocate(2), 1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 2);
    EXPECT_EQ(list.Add(ObjectRef(1, 3)), 1);
    EXPECT_EQ(list.Add(ObjectRef(2, 15)), 1);
    EXPECT_EQ(list.Add(ObjectRef(3, 3)), 0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.ContainsRef(ObjectRef(2, 15)));
    // Index 2 is in the list, but with type 15; the search compares both parts.
    EXPECT_FALSE(list.ContainsRef(ObjectRef(2, 3)));
    EXPECT_FALSE(list.ContainsRef(ObjectRef(3, 3)));
    EXPECT_EQ(list.At(2), nullptr);
    EXPECT_EQ(list.At(-1), nullptr);
}

TEST(DynArrayTest, ResizeRejectsNonPositiveSizesAndStartsEmpty) {
    DynArray<std::int32_t> ints;
    ASSERT_EQ(ints.ResizeInts(3), 1);
    ints.Add(9);
    // A refused size still drops the old buffer: data is null, capacity is 0, and a later Add
    // answers 0.
    EXPECT_EQ(ints.ResizeInts(0), 0);
    EXPECT_EQ(ints.Data(), nullptr);
    EXPECT_EQ(ints.Capacity(), 0);
    EXPECT_EQ(ints.Add(1), 0);
    EXPECT_EQ(ints.ResizeInts(-5), 0);

    ASSERT_EQ(ints.ResizeInts(4), 1);
    // SetCount brings elements into use without Add, so the loop reads what ResizeInts left there,
    // which must be zeros and not the earlier 9. A count of 99 leaves it at the capacity of 4.
    ints.SetCount(4);
    for (std::int32_t v : ints) EXPECT_EQ(v, 0);
    ints.SetCount(99);
    EXPECT_EQ(ints.Count(), 4);
}

TEST(DynArrayTest, BorrowedBufferIsZeroedAndNeverFreed) {
    ObjectRef external[4] = {{1, 3}, {2, 3}, {3, 3}, {4, 3}};
    {
        RefList list;
        // Only the first three of the four elements are lent to the list, so only those are
        // cleared; the fourth acts as a guard.
        ASSERT_EQ(list.Allocate(3, external), 1);
        EXPECT_TRUE(list.IsBorrowed());
        EXPECT_EQ(list.Data(), external);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(external[i].IsNull());
        EXPECT_EQ(external[3], ObjectRef(4, 3));  // beyond n: untouched
        list.Add(ObjectRef(7, 15));
        list.Release();
        EXPECT_EQ(list.Data(), nullptr);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.Capacity(), 0);
        EXPECT_FALSE(list.IsBorrowed());
        // Borrow again after Release, so that the destructor runs while the list holds a buffer it
        // does not own. The buffer is a local array, which must not be passed to delete.
        ASSERT_EQ(list.Allocate(2, external), 1);
    }  // the destructor must not free the borrowed buffer either
    EXPECT_EQ(external[3], ObjectRef(4, 3));
}

TEST(DynArrayTest, SortIsStableWithAThreeWayCompare) {
    RefList list;
    list.Allocate(5);
    for (ObjectRef r :
         {ObjectRef(3, 15), ObjectRef(1, 3), ObjectRef(3, 3), ObjectRef(2, 15), ObjectRef(1, 15)})
        list.Add(r);
    // The compare looks at the index only, so references with equal index show whether their order
    // is kept: {1, 3} was added before {1, 15}, and {3, 15} before {3, 3}.
    EXPECT_EQ(list.Sort([](const ObjectRef& a, const ObjectRef& b) { return int(a.index) - int(b.index); }),
              0);
    const std::vector<ObjectRef> got(list.begin(), list.end());
    const std::vector<ObjectRef> want = {{1, 3}, {1, 15}, {2, 15}, {3, 15}, {3, 3}};
    EXPECT_EQ(got, want);

    // Sorting a list that was never allocated must also answer 0.
    RefList empty;
    EXPECT_EQ(empty.Sort([](const ObjectRef&, const ObjectRef&) { return 0; }), 0);
}

TEST(DynArrayTest, CopyRowGivesAnEmptyRowOutsideTheRowsInUse) {
    DynArray<ListRow> rows;
    // Room for three rows but only one in use: index 1 below lies inside the buffer and still
    // counts as outside.
    ASSERT_EQ(rows.ResizeRows(3), 1);
    ListRow row;
    row.ref = ObjectRef(9, 3);
    row.keys[3] = 44;
    rows.Add(row);

    ListRow out;
    EXPECT_EQ(rows.CopyRow(out, 0), row);
    // Indexes arrive at run time (a constant one past the buffer makes the
    // compiler's bounds warning flag the branch that the check rules out).
    volatile std::int32_t outside[] = {1, -1, 1000000};
    for (std::int32_t n : outside) {
        // A non-zero key makes the row differ from ListRow(), so handing it back untouched would
        // fail the comparison.
        out.keys[0] = 5;
        EXPECT_EQ(rows.CopyRow(out, n), ListRow()) << n;
    }
}

TEST(DynArrayTest, MoveTransfersOwnership) {
    RefList a;
    a.Allocate(2);
    a.Add(ObjectRef(1, 3));
    RefList b(std::move(a));
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(b.Count(), 1);
    RefList c;
    // The target already has a buffer of 8 places. Capacity 2 after the assignment shows that it
    // took over the buffer first allocated by a.
    c.Allocate(8);
    c = std::move(b);
    EXPECT_EQ(c.Capacity(), 2);
    EXPECT_EQ(*c.At(0), ObjectRef(1, 3));
}

// An item that records its own destruction.
struct Tracked {
    // The log is not owned and must outlive the item, because the destructor writes to it. The
    // tests therefore declare the log before the list.
    Tracked(std::vector<int>* log, int id) : log(log), id(id) {}
    // Virtual, so that deleting a TrackedChild through a Tracked pointer runs both destructors.
    virtual ~Tracked() { log->push_back(id); }
    std::vector<int>* log;
    int id;
};
struct TrackedChild : Tracked {
    using Tracked::Tracked;
    // Runs before the base destructor, so a child with id 2 logs -2 and then 2.
    ~TrackedChild() override { log->push_back(-id); }
};

// A template so that it serves owning and borrowing lists and any item with an id member.
template <typename List>
std::vector<int> Ids(const List& list) {
    std::vector<int> ids;
    for (auto* node = list.First(); node; node = node->next) ids.push_back(node->item->id);
    // The back links must mirror the forward links.
    std::vector<int> back;
    // Walks from the tail and inserts at the front, which yields forward order again if the prev
    // links are right.
    for (auto* node = list.Last(); node; node = node->prev) back.insert(back.begin(), node->item->id);
    EXPECT_EQ(ids, back);
    return ids;
}

TEST(PtrListTest, LinksAtBothEndsAndBeforeANode) {
    std::vector<int> log;
    PtrList<Tracked> list;
    // A null item makes no node, so the list stays empty.
    EXPECT_EQ(list.Append(nullptr), nullptr);
    EXPECT_EQ(list.Prepend(nullptr), nullptr);
    EXPECT_TRUE(list.IsEmpty());

    auto* two = list.Append(new Tracked(&log, 2));
    list.Prepend(new Tracked(&log, 1));
    list.Append(new Tracked(&log, 4));
    // Inserting before the last node tests a middle link, inserting before the first must move the
    // head, and a null position means the end.
    list.InsertBefore(list.Last(), new Tracked(&log, 3));
    list.InsertBefore(list.First(), new Tracked(&log, 0));
    list.InsertBefore(nullptr, new Tracked(&log, 5));
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(list.Count(), 6);

    // The cursor is set to the node about to go: Unlink must clear it, or it would point at a node
    // that is deleted below.
    list.SetCursor(two);
    list.Unlink(two);
    EXPECT_EQ(list.Cursor(), nullptr);
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, 3, 4, 5}));
    // Unlink leaves both node and item to the caller. DeleteItem frees the item and nulls the
    // pointer; the node itself needs its own delete.
    two->DeleteItem();
    EXPECT_EQ(two->item, nullptr);
    EXPECT_EQ(log, (std::vector<int>{2}));
    delete two;

    // DeleteNode removes node and item together, so ids 0 and 5 join the log.
    EXPECT_EQ(list.DeleteNode(list.First()), 1);
    EXPECT_EQ(list.DeleteNode(list.Last()), 1);
    EXPECT_EQ(list.DeleteNode(nullptr), 0);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(log, (std::vector<int>{2, 0, 5}));
}

TEST(PtrListTest, UnlinkingTheOnlyNodeEmptiesTheList) {
    std::vector<int> log;
    PtrList<Tracked> list;
    auto* node = list.Append(new Tracked(&log, 1));
    list.Unlink(node);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    // Fetch the item before the node is deleted, as the pointer is stored in the node.
    Tracked* item = node->item;
    delete node;
    delete item;
    list.Append(new Tracked(&log, 2));
    EXPECT_EQ(Ids(list), (std::vector<int>{2}));
}

TEST(PtrListTest, ClearDeletesItemsThroughTheVirtualDestructor) {
    std::vector<int> log;
    {
        PtrList<Tracked> list;
        list.Append(new Tracked(&log, 1));
        list.Append(new TrackedChild(&log, 2));
        list.SetCompare([](const Tracked*, const Tracked*) { return 0; });
        list.Clear();
        EXPECT_EQ(log, (std::vector<int>{1, -2, 2}));
        EXPECT_EQ(list.First(), nullptr);
        EXPECT_EQ(list.Last(), nullptr);
        // Clear also drops the compare function, so it has to be set again before the next
        // SortNodes.
        EXPECT_EQ(list.Compare(), nullptr);
        list.Append(new Tracked(&log, 3));
    }  // the owning list's destructor deletes what is left
    EXPECT_EQ(log, (std::vector<int>{1, -2, 2, 3}));
}

TEST(PtrListTest, BorrowingListFreesOnlyItsNodes) {
    std::vector<int> log;
    Tracked a(&log, 1);
    Tracked b(&log, 2);
    {
        PtrList<Tracked, false> list;
        list.Append(&a);
        list.Append(&b);
        // RemoveNode hands the item back instead of deleting it; the other node is left for the
        // list's destructor.
        EXPECT_EQ(list.RemoveNode(list.First()), &a);
        EXPECT_EQ(Ids(list), (std::vector<int>{2}));
    }
    // The check runs while a and b are still alive; their own destructors write to the log only
    // when the test ends.
    EXPECT_TRUE(log.empty());
}

TEST(PtrListTest, ArrayItemsReleaseTheirBuffers) {
    // Under the sanitizers a leaked or double-freed buffer fails this test.
    ObjectRef external[2];
    PtrList<RefList> list;
    auto* owned = new RefList;
    owned->Allocate(10);
    auto* borrowed = new RefList;
    borrowed->Allocate(2, external);
    borrowed->Add(ObjectRef(1, 3));
    list.Append(owned);
    // The node goes together with its RefList, but the borrowed buffer keeps its contents, as the
    // next check shows.
    EXPECT_EQ(list.DeleteArrayNode(list.Append(borrowed)), 1);
    EXPECT_EQ(external[0], ObjectRef(1, 3));
    list.DeleteAllArrays();
    EXPECT_TRUE(list.IsEmpty());
}

TEST(PtrListTest, SortNodesIsStableAndRelinks) {
    struct Entry {
        int key;
        int id;
    };
    PtrList<Entry> list;
    list.SortNodes();  // nothing to sort, no compare function
    const int keys[] = {3, 1, 2, 1, 3, 0, 2};
    for (int i = 0; i < 7; ++i) list.Append(new Entry{keys[i], i});
    list.SortNodes();  // no compare function: order kept
    EXPECT_EQ(list.First()->item->id, 0);

    // Key 0 belongs to id 5, key 1 to ids 1 and 3, key 2 to 2 and 6, key 3 to 0 and 4. Within a
    // key the ids stay in the order they were appended.
    list.SetCompare([](const Entry* a, const Entry* b) { return a->key - b->key; });
    list.SortNodes();
    EXPECT_EQ(Ids(list), (std::vector<int>{5, 1, 3, 2, 6, 0, 4}));

    // A comparator that contradicts itself still leaves every node linked once.
    list.SetCompare([](const Entry* a, const Entry*) { return a->id % 2 ? -1 : 1; });
    // No particular order can be expected here, so the ids are sorted before the comparison; a
    // lost or doubled node would still show.
    list.SortNodes();
    std::vector<int> ids = Ids(list);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(TrivialFunctionsTest, FillSlotsOfAnySignature) {
    // The template arguments spell the slot's parameter types, so one template supplies a stub for
    // each signature.
    std::int32_t (*slot)(void*, std::int32_t) = &ReturnZero<void*, std::int32_t>;
    EXPECT_EQ(slot(nullptr, 5), 0);
    std::int32_t (*yes)(const char*) = &ReturnTrue<const char*>;
    EXPECT_EQ(yes("x"), 1);
    void (*nothing)(int) = &DoNothing<int>;
    nothing(3);
    int object = 0;
    EXPECT_EQ(ReturnThis(&object), &object);
    std::int32_t word = 77;
    ZeroValue(&word);
    EXPECT_EQ(word, 0);
    // A null pointer must be accepted and do nothing.
    ZeroValue(nullptr);
}

}  // namespace
}  // namespace varnok
