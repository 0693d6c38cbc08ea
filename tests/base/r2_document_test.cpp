/*
 * Checks a binary tree document from both sides: bytes assembled by hand in ImageBuilder go
 * through the loader, and documents written through R2Tree are compared with those same bytes.
 * Writing follows one order, Init for the capacities, BeginBlock, Add calls, EndBlock, and a
 * document can be saved only once its root is closed. Reading starts at SetToRoot, from where
 * R2Block cursors find child blocks and R2Node cursors receive values. SmallImage is the common
 * sample, and the loading tests damage copies of it at known offsets. The scratch tree and the
 * base folder outlive a single test, so the tests that touch them put them back or empty them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/r2_cursor.h"
#include "base/r2_scratch_tree.h"
#include "base/r2_tree.h"
#include "platform/path.h"
#include "tests/support/temp_dir.h"

namespace varnok {
namespace {

// ---- a byte builder for document images, independent of the library's writer ----

struct ImageBuilder {
    // The three parts are collected separately because their sizes must be known before the header
    // offsets can be written. Ids are byte offsets within their own pool, so a name id and a value
    // id can be the same number.
    ByteWriter names;
    ByteWriter values;
    ByteWriter nodes;
    // Free header word, which the save and load test sets to a nonzero number to see that it
    // survives a round trip.
    std::uint32_t word0 = 0;

    // Appends one pool entry and returns its byte offset as the id. An entry is a 4-byte hash, a
    // 2-byte size, two zero bytes, the text and its padding. Adding 12 and clearing the low two
    // bits leaves room for the 8-byte head and at least one terminating zero, rounded up to four:
    // "a" gives 13, cut to 12, and "root" gives 16. Equal texts are not merged, so a caller that
    // needs a name twice must keep its id.
    static std::int32_t Entry(ByteWriter& pool, const std::string& text) {
        const auto id = static_cast<std::int32_t>(pool.size());
        const std::size_t size = (text.size() + 12) & ~std::size_t{3};
        pool.i32(R2Hash(text.c_str()));
        pool.u16(static_cast<std::uint16_t>(size));
        pool.u16(0);
        pool.bytes(text.data(), text.size());
        pool.zeros(size - 8 - text.size());
        return id;
    }
    std::int32_t Name(const std::string& t) { return Entry(names, t); }
    std::int32_t Value(const std::string& t) { return Entry(values, t); }

    // Writes the 12-byte head shared by the node kinds. The flags hold the kind below bit 3 (1
    // value, 2 block begin, 3 block end) and the type from bit 3 up (0 string, 3 int, 6 block).
    void Node(std::int32_t size, std::int32_t nameId, std::uint16_t flags) {
        nodes.i32(size);
        nodes.i32(nameId);
        nodes.u16(flags);
        nodes.u16(0);
    }
    // The size covers the whole block, from this begin node through its end node. Nothing patches
    // it later, so the caller has to add it up beforehand; an empty block is 12 + 12 = 24.
    void Begin(std::int32_t size, std::int32_t nameId) { Node(size, nameId, 2 | (6 << 3)); }
    void End(std::int32_t nameId) { Node(12, nameId, 3 | (6 << 3)); }
    void Int(std::int32_t nameId, std::int32_t v) {
        Node(16, nameId, 1 | (3 << 3));
        nodes.i32(v);
    }
    // Type 0 leaves just the kind in the flags. The payload is an offset into the value pool, not
    // the text itself.
    void String(std::int32_t nameId, std::int32_t valueId) {
        Node(16, nameId, 1);
        nodes.i32(valueId);
    }

    // Lays out a 20-byte header followed by names, values and nodes. After the free word the
    // header gives the start of each part and the end of the nodes; for SmallImage, with parts of
    // 56, 16 and 80 bytes, these are 20, 76, 92 and 172.
    std::vector<std::uint8_t> Image() const {
        ByteWriter w;
        const auto n = static_cast<std::uint32_t>(names.size());
        const auto v = static_cast<std::uint32_t>(values.size());
        const auto k = static_cast<std::uint32_t>(nodes.size());
        w.u32(word0);
        w.u32(20);
        w.u32(20 + n);
        w.u32(20 + n + v);
        // A document without nodes is marked by a zero end offset instead of an end equal to the
        // start.
        w.u32(k == 0 ? 0 : 20 + n + v + k);
        w.bytes(names.data().data(), n);
        w.bytes(values.data().data(), v);
        w.bytes(nodes.data().data(), k);
        return w.take();
    }
};

// root { int a = 5  child { }  string s = "text" }
std::vector<std::uint8_t> SmallImage(std::uint32_t word0 = 0) {
    // The order of the Name calls fixes the ids. It has to be the order in which the tree's writer
    // first meets the names, or the byte-for-byte comparison would fail on identical content.
    ImageBuilder b;
    b.word0 = word0;
    const auto root = b.Name("root");
    const auto a = b.Name("a");
    const auto child = b.Name("child");
    const auto s = b.Name("s");
    const auto text = b.Value("text");
    // Begin node, int, empty child, string and end node: 80 bytes in all.
    b.Begin(12 + 16 + 24 + 16 + 12, root);
    b.Int(a, 5);
    b.Begin(24, child);
    b.End(child);
    b.String(s, text);
    b.End(root);
    return b.Image();
}

// Offsets inside SmallImage: names "root"(0) "a"(16) "child"(28) "s"(44),
// 56 bytes; value "text"(0), 16 bytes; nodes start at 20 + 56 + 16 = 92.
constexpr std::size_t kNodes = 92;
// Each offset adds the size of the node before it: a begin or end node takes 12 bytes and an int
// or string value 16. The child therefore begins at 12 + 16 = 28 and ends its begin node at 40.
// Changing SmallImage means recomputing these.
constexpr std::size_t kRootBegin = kNodes, kValueA = kNodes + 12, kChildBegin = kNodes + 28,
                      kChildEnd = kNodes + 40, kValueS = kNodes + 52, kRootEnd = kNodes + 68;

// Overwrites four bytes, low byte first, so 1000 becomes E8 03 00 00. The bounds are not checked:
// at + 3 must lie inside the image.
void Put32(std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Gives the int "a" under the root, or -1 when it cannot be read. The result is taken from the
// output argument because GetInt returns 0 for a detached or non-int node, while the output still
// receives the default.
int ReadA(const R2Tree& tree) {
    R2Block root;
    root.SetToRoot(tree);
    R2Node value;
    root.FindValue("a", value);
    std::int32_t out = 0;
    value.GetInt(&out, -1);
    return out;
}

class R2Fixture : public ::testing::Test {
protected:
    // Capacities are given as nodes, names, values. A tree that has not been through Init refuses
    // to load, so derived fixtures must run this first.
    void SetUp() override { tree.Init(4096, 1024, 1024); }
    R2Tree tree;
};

// The expected numbers fit a running hash that multiplies by 128 and adds the next byte: "ab" is
// 97 * 128 + 98 = 12514. With signed bytes "\xe9t\xe9" goes -23, -2828, -362007. These hashes are
// stored in files, so a change here would stop existing documents from matching.
TEST(R2Hash, MatchesTheStoredHashOfKnownTexts) {
    EXPECT_EQ(R2Hash(nullptr), 0);
    EXPECT_EQ(R2Hash(""), 0);
    EXPECT_EQ(R2Hash("a"), 97);
    EXPECT_EQ(R2Hash("ab"), 12514);
    EXPECT_EQ(R2Hash("\xff"), -1);  // bytes are signed
    EXPECT_EQ(R2Hash("Varnok"), 716095339);
    EXPECT_EQ(R2Hash("size uncompressed"), 841608036);
    EXPECT_EQ(R2Hash("\xe9t\xe9"), -362007);  // truncating remainder stays negative
}

TEST(R2StringPool, InternsTextsInEntriesRoundedToFourBytes) {
    R2StringPool pool;
    // 40 bytes are chosen to run out exactly: 12 + 16 leaves 12, too few for a six-character text
    // (18 cut to 16) but enough for "xyz".
    pool.Recreate(40);
    EXPECT_EQ(pool.Find("abc"), -1);  // empty pool
    EXPECT_EQ(pool.Add("abc"), 0);
    EXPECT_EQ(pool.Used(), 12);  // 3 characters: a 12-byte entry
    EXPECT_EQ(pool.Add("abcd"), 12);
    EXPECT_EQ(pool.Used(), 28);     // 4 characters: a 16-byte entry
    EXPECT_EQ(pool.Add("abc"), 0);  // already present
    EXPECT_EQ(pool.Find("abcd"), 12);
    EXPECT_EQ(pool.Find("ABC"), -1);
    EXPECT_STREQ(pool.GetText(12), "abcd");
    EXPECT_EQ(pool.GetHash(0), R2Hash("abc"));
    EXPECT_EQ(pool.Add("123456"), -1);  // 16 bytes do not fit the 12 left
    EXPECT_EQ(pool.Add("xyz"), 28);     // 12 bytes do
    // Null and empty texts are never interned, which leaves -1 free to mean "no text" for both
    // Find and Add.
    for (const char* bad : {static_cast<const char*>(nullptr), ""}) {
        EXPECT_EQ(pool.Find(bad), -1);
        EXPECT_EQ(pool.Add(bad), -1);
    }
    EXPECT_EQ(pool.GetText(-1), nullptr);
    EXPECT_EQ(pool.GetText(pool.Used()), nullptr);
    EXPECT_EQ(pool.GetHash(pool.Used()), 0);
}

// A pool grows as texts come: a text taken from the pool itself (the tail of
// an entry) is still added whole when the pool has to grow for it, and a
// large capacity reserves nothing until it is used.
TEST(R2StringPool, AddsATextTakenFromItselfAndGrowsAsTextsCome) {
    R2StringPool pool;
    pool.Recreate(1 << 20);
    EXPECT_EQ(pool.Used(), 0);
    std::string longText(200, 'q');
    longText += "tail";
    const std::int32_t first = pool.Add(longText.c_str());
    ASSERT_EQ(first, 0);
    for (int i = 0; i < 100; ++i) {
        const std::string other = "text " + std::to_string(i);
        ASSERT_GE(pool.Add(other.c_str()), 0);
    }
    // The pointer leads into the pool's own storage, 100 characters into the first entry. If Add
    // moved that storage before copying the text, it would read freed memory. The tail is no entry
    // of its own yet, so it has to be appended and cannot be answered with an existing id.
    const char* tail = pool.GetText(first) + 100;
    const std::int32_t added = pool.Add(tail);
    ASSERT_GT(added, 0);
    EXPECT_EQ(std::string(pool.GetText(added)), longText.substr(100));
    EXPECT_EQ(pool.GetText(first), longText);
    pool.Reset();
    EXPECT_EQ(pool.Used(), 0);
    EXPECT_EQ(pool.Find("text 1"), -1);
}

// Makes the calls that correspond to SmallImage, so a difference in node layout, padding, name
// order or block sizes shows up here. EndBlock must reuse the id of the name that BeginBlock
// interned.
TEST_F(R2Fixture, WriterProducesTheDocumentImageByteForByte) {
    ASSERT_EQ(tree.BeginBlock("root"), 1);
    ASSERT_EQ(tree.Nodes().AddInt("a", 5, 0), 1);
    ASSERT_EQ(tree.BeginBlock("child"), 1);
    ASSERT_EQ(tree.EndBlock("child"), 1);
    ASSERT_EQ(tree.Nodes().AddString("s", "text", nullptr), 1);
    ASSERT_EQ(tree.EndBlock("root"), 1);
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(tree.SaveToImage(image));
    EXPECT_EQ(image, SmallImage());
}

TEST_F(R2Fixture, WriterSkipsDefaultsAndSizesBlocks) {
    ASSERT_EQ(tree.BeginBlock("root"), 1);
    ASSERT_EQ(tree.BeginBlock("pair"), 1);
    EXPECT_EQ(tree.Nodes().AddInt("x", 1, 0), 1);
    EXPECT_EQ(tree.Nodes().AddInt("y", 2, 0), 1);
    ASSERT_EQ(tree.EndBlock("pair"), 1);
    // "pair" starts at 12, right after the root's begin node. Its size is only known once EndBlock
    // has run: two ints of 16 bytes between two 12-byte nodes, 56 in all.
    EXPECT_EQ(tree.Nodes().SizeAt(12), 12 + 2 * 16 + 12);

    // From here a return of 0 means that nothing was written, either because the value equals its
    // default or because the name or text is empty. The unchanged Used proves that no partial node
    // was left behind.
    const std::int32_t used = tree.Nodes().Used();
    EXPECT_EQ(tree.Nodes().AddInt("z", 7, 7), 0);
    EXPECT_EQ(tree.Nodes().AddFloat("f", 0.5f, 0.5f), 0);
    EXPECT_EQ(tree.Nodes().AddBool("b", 0x101 & 0xFF, 1), 0);
    EXPECT_EQ(tree.Nodes().AddString("s", "Yes", "yes"), 0);  // equal ignoring case
    EXPECT_EQ(tree.Nodes().AddString("s", "", nullptr), 0);
    EXPECT_EQ(tree.Nodes().AddString("", "text", nullptr), 0);
    EXPECT_EQ(tree.Nodes().AddInt(nullptr, 1, 0), 0);
    EXPECT_EQ(tree.Nodes().Used(), used);
    EXPECT_EQ(tree.Nodes().AddString("s", "Yes", "no"), 1);
}

// A refused call must leave the writer's state as it was: after the wrong name in EndBlock the
// root is still open and can be closed properly. Once it is closed the document takes neither a
// second root nor a loose value.
TEST_F(R2Fixture, WriterRefusesWhatWouldMakeAnUnreadableDocument) {
    EXPECT_EQ(tree.Nodes().AddInt("loose", 1, 0), 0);  // no block open
    EXPECT_EQ(tree.EndBlock("root"), 0);               // nothing to end
    ASSERT_EQ(tree.BeginBlock("root"), 1);
    std::vector<std::uint8_t> image;
    EXPECT_FALSE(tree.SaveToImage(image));  // root still open
    EXPECT_EQ(tree.EndBlock("other"), 0);   // not the open block's name
    ASSERT_EQ(tree.EndBlock("root"), 1);
    EXPECT_EQ(tree.BeginBlock("second"), 0);  // one root per document
    EXPECT_EQ(tree.Nodes().AddInt("late", 1, 0), 0);
    EXPECT_TRUE(tree.SaveToImage(image));
}

TEST(R2Writer, StopsAtTheNodeBufferCapacity) {
    R2Tree tree;
    // Begin nodes and values must leave the total below the capacity, while an end node may reach
    // it. That is what keeps room for closing the block: 12 + 16 = 28 bytes are in use, and the
    // end node brings them to exactly 40.
    tree.Init(40, 64, 64);
    ASSERT_EQ(tree.BeginBlock("r"), 1);            // 12 < 40
    EXPECT_EQ(tree.Nodes().AddInt("a", 1, 0), 1);  // 28 < 40
    EXPECT_EQ(tree.Nodes().AddInt("b", 1, 0), 0);  // 44 would pass it
    EXPECT_EQ(tree.BeginBlock("c"), 0);            // 40 is not below 40
    EXPECT_EQ(tree.EndBlock("r"), 1);              // the end node just fits
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(tree.SaveToImage(image));
    R2Tree back;
    // The loader accepts a part that fills its capacity completely, so whatever the writer managed
    // to finish can be read back with the same Init.
    back.Init(40, 64, 64);
    EXPECT_EQ(back.LoadFromMemory(image.data(), image.size(), "doc"), 1);
}

// ---- searching ----

// root { int first = 1  string title = "Hello"  empty { }  float ratio = 0.5
//        Settings { int width = 640  bool windowed = 1  inner { } }  int last = 9 }
class R2Search : public R2Fixture {
protected:
    // The base SetUp has to come first, since it sizes the buffers. The root cursor is placed
    // last, when the block sizes are final.
    void SetUp() override {
        R2Fixture::SetUp();
        R2NodeBuffer& n = tree.Nodes();
        ASSERT_EQ(tree.BeginBlock("root"), 1);
        n.AddInt("first", 1, 0);
        n.AddString("title", "Hello", nullptr);
        tree.BeginBlock("empty");
        tree.EndBlock("empty");
        n.AddFloat("ratio", 0.5f, 0.0f);
        tree.BeginBlock("Settings");
        n.AddInt("width", 640, 0);
        n.AddBool("windowed", 1, 0);
        tree.BeginBlock("inner");
        tree.EndBlock("inner");
        tree.EndBlock("Settings");
        n.AddInt("last", 9, 0);
        ASSERT_EQ(tree.EndBlock("root"), 1);
        root.SetToRoot(tree);
    }
    // Mode 2 searches the direct children, and a null name accepts the first block. The cursor
    // comes back even when nothing matched, so callers check its found field.
    R2Block Child(R2Block& parent, const char* name) {
        R2Block out;
        parent.FindBlock(2, out, name);
        return out;
    }
    R2Block root;
};

// Blocks are stepped over whole, which is why "inner" stays hidden from the root. A search that
// fails reports endReached, because it ran into the end node of the block it was searching.
TEST_F(R2Search, FindsChildBlocksByNameIgnoringCase) {
    R2Block any = Child(root, nullptr);
    EXPECT_EQ(any.found, 1);
    EXPECT_STREQ(any.GetName(), "empty");  // the values before it are skipped

    R2Block settings = Child(root, "SETTINGS");
    EXPECT_EQ(settings.found, 1);
    EXPECT_STREQ(settings.GetName(), "Settings");

    R2Block missing = Child(root, "inner");  // only direct children
    EXPECT_EQ(missing.found, 0);
    EXPECT_EQ(missing.endReached, 1);

    R2Block empty = Child(root, "empty");
    R2Block none = Child(empty, nullptr);
    EXPECT_EQ(none.found, 0);
    EXPECT_EQ(none.endReached, 1);
    R2Node value;
    EXPECT_EQ(empty.FindValue("first", value), 0);
}

// Unlike block names, value names are case-sensitive. A failed search also clears found in the
// node passed in, so an earlier hit cannot be mistaken for the new answer.
TEST_F(R2Search, FindsValuesByExactNameAmongDirectChildren) {
    R2Node v;
    EXPECT_EQ(root.FindValue("last", v), 1);
    EXPECT_EQ(v.GetInt(nullptr, 0), 9);
    EXPECT_EQ(root.FindValue("LAST", v), 0);  // values are matched by hash and text
    EXPECT_EQ(v.found, 0);
    EXPECT_EQ(root.FindValue("width", v), 0);  // inside Settings, not a child of root
    R2Block settings = Child(root, "settings");
    EXPECT_EQ(settings.FindValue("width", v), 1);
    EXPECT_EQ(v.GetInt(nullptr, 0), 640);
}

// A block remembers its last hit and tries the node right after it first. "title" directly follows
// "first" and is answered that way; a key further on or further back has to be found by the walk
// and must give the same result.
TEST_F(R2Search, ReadsKeysInStoredOrderThroughTheFastPathAndOutOfOrderByWalking) {
    R2Node v;
    float ratio = 0;
    ASSERT_EQ(root.FindValue("first", v), 1);
    ASSERT_EQ(root.FindValue("title", v), 1);
    EXPECT_EQ(root.lastFound, v.node);
    ASSERT_EQ(root.FindValue("ratio", v), 1);  // a block lies between: found by the walk
    EXPECT_EQ(v.GetFloat(&ratio, -1.0f), 0.5f);
    EXPECT_EQ(ratio, 0.5f);
    ASSERT_EQ(root.FindValue("first", v), 1);  // backwards
    EXPECT_EQ(v.GetInt(nullptr, 0), 1);
}

TEST(R2FindValue, AKeyStoredTwiceIsReadInTurnThroughTheNodeAfterTheLastFound) {
    R2Tree tree;
    tree.Init(512, 256, 256);
    tree.BeginBlock("list");
    tree.Nodes().AddInt("item", 1, 0);
    tree.Nodes().AddInt("item", 2, 0);
    tree.EndBlock("list");
    R2Block list;
    list.SetToRoot(tree);
    R2Node v;
    ASSERT_EQ(list.FindValue("item", v), 1);
    EXPECT_EQ(v.GetInt(nullptr, 0), 1);
    ASSERT_EQ(list.FindValue("item", v), 1);
    EXPECT_EQ(v.GetInt(nullptr, 0), 2);
    ASSERT_EQ(list.FindValue("item", v), 1);  // the next node is the end: walk from the start
    EXPECT_EQ(v.GetInt(nullptr, 0), 1);
}

// Moving a cursor to another block must drop its remembered hit. Otherwise the node after "width"
// would be tried first and "windowed" would be answered from Settings.
TEST_F(R2Search, AReusedBlockCursorDoesNotAnswerFromTheBlockItLeft) {
    R2Block cursor;
    root.FindBlock(2, cursor, "Settings");
    R2Node v;
    ASSERT_EQ(cursor.FindValue("width", v), 1);
    root.FindBlock(2, cursor, "empty");
    ASSERT_EQ(cursor.found, 1);
    // "windowed" follows "width" in Settings; the empty block has no values.
    EXPECT_EQ(cursor.FindValue("windowed", v), 0);
}

// Collecting numbered entries in one walk must agree with building each name and searching for it.
// A number therefore counts only in its plain decimal form: "item_01", "item_" and "item_6x" are
// passed over, and so is a number too large for 32 bits.
TEST(R2Numbered, AnswersWhatASearchForEachNumberFindsInOneWalk) {
    R2Tree tree;
    tree.Init(4096, 4096, 4096);
    R2NodeBuffer& n = tree.Nodes();
    tree.BeginBlock("list");
    for (const char* name : {"item_2", "ITEM_1", "item_01", "item_", "item_6x", "item_99999999999", "item_1",
                             "item_5", "item_2147483647", "thing_3"}) {
        tree.BeginBlock(name);
        tree.EndBlock(name);
    }
    n.AddInt("item_3", 3, 0);  // a value, not a block
    n.AddInt("r4_name", 4, 0);
    n.AddInt("r2_name", 2, 0);
    n.AddInt("R3_name", 3, 0);
    n.AddInt("r2_name", 7, 0);  // the first of a number wins
    tree.BeginBlock("inner");
    tree.BeginBlock("item_4");  // not a direct child
    tree.EndBlock("item_4");
    tree.EndBlock("inner");
    ASSERT_EQ(tree.EndBlock("list"), 1);
    R2Block list;
    list.SetToRoot(tree);

    const std::vector<R2NumberedBlock> blocks = list.NumberedBlocks("item_", 0, 0x7FFFFFFF);
    std::vector<std::int32_t> numbers;
    for (const R2NumberedBlock& b : blocks) {
        numbers.push_back(b.number);
        R2Block found;
        // The block search ignores case and takes the first match, so number 1 must lead to
        // "ITEM_1" and not to the later "item_1".
        list.FindBlock(2, found, ("item_" + std::to_string(b.number)).c_str());
        EXPECT_EQ(b.block.node, found.node) << b.number;
        EXPECT_EQ(b.block.found, 1);
    }
    // The numbers come out ascending, whatever the stored order, and the largest 32-bit value is
    // included.
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 2, 5, 0x7FFFFFFF}));
    EXPECT_STREQ(blocks[0].block.GetName(), "ITEM_1");
    // Both limits are inclusive. Between 2 and 4 only block 2 qualifies, as item_3 is a value and
    // item_4 lies one level deeper.
    EXPECT_EQ(list.NumberedBlocks("item_", 2, 4).size(), 1u);
    EXPECT_TRUE(list.NumberedBlocks("item_", 3, 2).empty());

    // Values: each number's entry is the node FindValue answers for its name.
    for (const char* prefix : {"r", "item_"}) {
        const char* suffix = std::string(prefix) == "r" ? "_name" : "";
        // Values keep their exact-case rule, so "R3_name" is left out and the prefix "r" yields 2
        // and 4. The prefix "item_" yields only 3.
        const std::vector<R2NumberedNode> values = list.NumberedValues(prefix, suffix, 0, 10);
        std::size_t next = 0;
        // Walks the numbers and the collected list side by side. A hit that was not collected
        // trips the check inside the loop, and a surplus entry leaves next short of the size
        // afterwards.
        for (std::int32_t number = 0; number <= 10; ++number) {
            R2Node v;
            const std::string name = prefix + std::to_string(number) + suffix;
            if (list.FindValue(name.c_str(), v) == 0) continue;
            ASSERT_LT(next, values.size()) << name;
            EXPECT_EQ(values[next].number, number);
            EXPECT_EQ(values[next].node.node, v.node) << name;
            ++next;
        }
        EXPECT_EQ(next, values.size()) << prefix;
    }
    EXPECT_EQ(list.NumberedValues("r", "_name", 2, 2)[0].node.GetInt(nullptr, 0), 2);  // the first r2_name
}

// Mode 1 moves to the node following the whole current block, whatever its kind. A name then acts
// as a test on that single node and does not start a search.
TEST_F(R2Search, StepsNodeByNodeWithModeOne) {
    R2Block empty = Child(root, "empty");
    R2Block next;
    empty.FindBlock(1, next, nullptr);
    EXPECT_EQ(next.found, 1);
    EXPECT_STREQ(next.GetName(), "ratio");  // the very next node, a value

    R2Block named;
    empty.FindBlock(1, named, "Settings");  // the next node is not named so
    EXPECT_EQ(named.found, 0);
    EXPECT_EQ(named.atEnd, 1);

    R2Block settings = Child(root, "Settings");
    R2Block inner = Child(settings, "inner");
    R2Block after;
    inner.FindBlock(1, after, nullptr);  // the last child: its parent's end node
    EXPECT_EQ(after.found, 0);
    EXPECT_EQ(after.endReached, 1);
    EXPECT_STREQ(after.GetName(), "Settings");

    R2Block past;
    root.FindBlock(1, past, nullptr);  // nothing follows the root
    EXPECT_EQ(past.atEnd, 1);
    // The cursor is its own output here, so FindBlock must work when both are the same object.
    // From the end of Settings it passes "last" and the root's end node before atEnd stops the
    // loop.
    R2Block cursor = after;  // stepping on from the root's end node stays inside
    while (cursor.atEnd == 0) cursor.FindBlock(1, cursor, nullptr);
    EXPECT_EQ(cursor.atEnd, 1);
}

// The return value and the output argument can differ. For a node of another type or a detached
// one GetInt returns 0 while the output holds the default; for a value that was not found both are
// the default.
TEST_F(R2Search, GettersFallBackToTheirDefaults) {
    R2Node v;
    std::int32_t i = 0;
    root.FindValue("title", v);
    EXPECT_EQ(v.GetInt(&i, 77), 0);  // a string node: 0, the default stays in out
    EXPECT_EQ(i, 77);
    root.FindValue("missing", v);
    EXPECT_EQ(v.GetInt(&i, 78), 78);
    EXPECT_EQ(i, 78);
    std::uint8_t b = 0;
    EXPECT_EQ(v.GetBool(&b, 1), 1);
    float f = 0;
    EXPECT_EQ(v.GetFloat(&f, 2.5f), 2.5f);

    char text[8];
    EXPECT_STREQ(v.GetString(text, sizeof text, "dflt"), "dflt");
    root.FindValue("title", v);
    EXPECT_STREQ(v.GetString(text, sizeof text, "dflt"), "Hello");
    // The size counts the terminator, so 4 leaves three characters.
    EXPECT_STREQ(v.GetString(text, 4, "dflt"), "Hel");  // cut to the destination
    EXPECT_EQ(v.GetString(nullptr, 8, "dflt"), nullptr);
    // A null default makes the call fail even though the node does hold a text.
    EXPECT_EQ(v.GetString(text, sizeof text, nullptr), nullptr);
    BaseString s;
    EXPECT_STREQ(v.GetStringInto(s, "x"), "Hello");
    root.FindValue("first", v);
    EXPECT_STREQ(v.GetStringInto(s, "x"), "x");  // an int node keeps the default

    R2Block settings = Child(root, "Settings");
    settings.FindValue("windowed", v);
    EXPECT_EQ(v.GetBool(&b, 0), 1);

    // A fresh node has neither tree nor position. GetString reports this with null but still
    // copies the default, and GetName tells the two stages apart once a tree is set.
    R2Node detached;
    EXPECT_STREQ(detached.GetName(), "No System");
    EXPECT_EQ(detached.GetInt(&i, 5), 0);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(detached.GetString(text, sizeof text, "d"), nullptr);
    EXPECT_STREQ(text, "d");
    detached.tree = &tree;
    EXPECT_STREQ(detached.GetName(), "No Data");
}

// The name pool has an entry but there are no nodes, so emptiness depends on the nodes alone.
// Cursors set to such a root must still be usable and report the end at once.
TEST(R2EmptyDocument, SearchesFindNothing) {
    R2Tree tree;
    tree.Init(256, 256, 256);
    ImageBuilder b;
    b.Name("unused");
    const auto image = b.Image();  // endOfNodes 0
    ASSERT_EQ(tree.LoadFromMemory(image.data(), image.size(), "empty"), 1);
    EXPECT_TRUE(tree.IsEmpty());
    R2Block root;
    root.SetToRoot(tree);
    R2Block out;
    root.FindBlock(2, out, nullptr);
    EXPECT_EQ(out.found, 0);
    EXPECT_EQ(out.endReached, 1);
    EXPECT_EQ(out.atEnd, 1);
    R2Node v;
    EXPECT_EQ(root.FindValue("x", v), 0);
    EXPECT_EQ(v.tree, nullptr);  // untouched
}

// ---- loading and refusing ----

struct Fault {
    // Also becomes the file name in the disk half of the test, so it has to be valid as one.
    const char* name;
    // Damages a fresh copy of SmallImage in place, so the faults do not add up.
    std::function<void(std::vector<std::uint8_t>&)> apply;
};

// Each entry breaks one rule the loader has to enforce and leaves the rest of the image intact.
// For example 68 for the root is its 80 bytes without the end node, name id 56 is the first offset
// past the pool, and id 4 falls inside the entry for "root". Writing 16 at offset 8 puts the
// values before the names, which gives the name part a size of -4.
const std::vector<Fault>& Faults() {
    static const std::vector<Fault> faults = {
        {"truncated_header", [](auto& im) { im.resize(12); }},
        {"truncated_nodes", [](auto& im) { im.resize(im.size() - 4); }},
        {"zero_block_size", [](auto& im) { Put32(im, kRootBegin, 0); }},
        {"zero_child_block_size", [](auto& im) { Put32(im, kChildBegin, 0); }},
        {"size_past_end", [](auto& im) { Put32(im, kChildBegin, 1000); }},
        {"root_shorter_than_run", [](auto& im) { Put32(im, kRootBegin, 68); }},
        {"value_size_wrong", [](auto& im) { Put32(im, kValueA, 12); }},
        {"unpaired_end", [](auto& im) { Put32(im, kChildEnd + 4, 16); }},  // child ends as "a"
        {"end_where_value_was", [](auto& im) { im[kValueS + 8] = 3 | (6 << 3); }},
        {"unknown_kind", [](auto& im) { im[kValueA + 8] = 0; }},
        {"unknown_value_type", [](auto& im) { im[kValueA + 8] = 1 | (2 << 3); }},
        {"name_id_out_of_pool", [](auto& im) { Put32(im, kValueA + 4, 56); }},
        {"name_id_inside_entry", [](auto& im) { Put32(im, kValueA + 4, 4); }},
        {"negative_name_id", [](auto& im) { Put32(im, kRootEnd + 4, 0xFFFFFFF0u); }},
        {"string_id_out_of_pool", [](auto& im) { Put32(im, kValueS + 12, 16); }},
        {"pool_entry_zero_size", [](auto& im) { im[20 + 4] = 0; }},
        {"pool_entry_unterminated", [](auto& im) { im[20 + 15] = 'x'; }},
        {"negative_part_size", [](auto& im) { Put32(im, 8, 16); }},
        {"node_after_root",
         [](auto& im) {
             std::vector<std::uint8_t> extra = {12, 0, 0, 0, 0, 0, 0, 0, 3 | (6 << 3), 0, 0, 0};
             im.insert(im.end(), extra.begin(), extra.end());
             // The header's end offset is moved along with the extra node. Without this the image
             // would be refused for its length and not for the second top-level node.
             Put32(im, 16, static_cast<std::uint32_t>(im.size()));
         }},
    };
    return faults;
}

// A sound document is loaded first and each fault is then tried from memory and from disk. Reading
// 5 at the end shows that a refusal leaves the earlier document in place, so loading has to
// validate before it replaces anything.
TEST(R2Load, RefusesUnsoundImagesAndKeepsTheDocumentItHad) {
    test::TempDir dir;
    for (const Fault& fault : Faults()) {
        SCOPED_TRACE(fault.name);
        std::vector<std::uint8_t> image = SmallImage();
        fault.apply(image);
        R2Tree tree;
        tree.Init(4096, 1024, 1024);
        const auto good = SmallImage();
        ASSERT_EQ(tree.LoadFromMemory(good.data(), good.size(), "good"), 1);
        EXPECT_EQ(tree.LoadFromMemory(image.data(), image.size(), "bad"), 0);
        const auto path = dir.write(std::string(fault.name) + ".r2", std::string(image.begin(), image.end()));
        EXPECT_EQ(tree.LoadFromDisk(path.c_str()), 0);
        EXPECT_EQ(ReadA(tree), 5);
    }
}

TEST(R2Load, RefusesPartsLargerThanTheCapacitiesAndBadArguments) {
    const auto image = SmallImage();
    R2Tree small;
    small.Init(4096, 52, 1024);  // the name pool needs 56 bytes
    EXPECT_EQ(small.LoadFromMemory(image.data(), image.size(), "doc"), 0);
    R2Tree uninitialised;
    EXPECT_EQ(uninitialised.LoadFromMemory(image.data(), image.size(), "doc"), 0);
    R2Tree tree;
    // Zero asks for the default capacity, unlike a tree that was never initialised, which has none
    // and refuses the same image.
    tree.Init(0, 0, 0);
    EXPECT_EQ(tree.Nodes().Capacity(), R2Tree::kDefaultPartBytes);
    EXPECT_EQ(tree.LoadFromMemory(image.data(), image.size(), nullptr), 0);
    EXPECT_EQ(tree.LoadFromMemory(nullptr, image.size(), "doc"), 0);
    EXPECT_EQ(tree.LoadFromDisk(nullptr), 0);
    EXPECT_EQ(tree.LoadFromDisk("/nonexistent/doc.r2"), 0);
    EXPECT_EQ(tree.LoadFromMemory(image.data(), image.size(), "doc"), 1);
    EXPECT_EQ(ReadA(tree), 5);
}

TEST(R2Load, WriteThenLoadGivesTheSameDocument) {
    test::TempDir dir;
    const std::string path = (dir.path() / "prefs.r2").string();
    R2Tree tree;
    tree.Init(4096, 1024, 1024);
    const auto hand = SmallImage(0x12345678);
    ASSERT_EQ(tree.LoadFromMemory(hand.data(), hand.size(), "hand"), 1);
    EXPECT_EQ(tree.HeaderWord(0), 0x12345678u);
    // Puts a file at the target so that the save has to replace it, not merely create it.
    dir.write("prefs.r2", "an earlier file");
    ASSERT_EQ(tree.SaveToDisk(path.c_str()), 1);
    EXPECT_FALSE(platform::FileExists(path + ".tmp"));

    R2Tree back;
    back.Init(4096, 1024, 1024);
    ASSERT_EQ(back.LoadFromDisk(path.c_str()), 1);
    std::vector<std::uint8_t> again;
    ASSERT_TRUE(back.SaveToImage(again));
    EXPECT_EQ(again, hand);  // header word 0 is kept, the rest is the same image
    EXPECT_EQ(ReadA(back), 5);

    // The copies must own their data: the clone still reads 5 after the source has been reset.
    std::unique_ptr<R2Tree> clone = back.Clone();
    EXPECT_EQ(ReadA(*clone), 5);
    R2Tree assigned;
    assigned.Assign(back);
    EXPECT_EQ(ReadA(assigned), 5);
    back.Reset();
    EXPECT_TRUE(back.IsEmpty());
    EXPECT_EQ(ReadA(*clone), 5);
}

// The open block has to be noticed before the target is touched. The seven bytes counted at the
// end are the length of "keep me", so the file was neither cut short nor extended.
TEST(R2Load, SaveRefusesToReplaceAFileWithAnUnfinishedDocument) {
    test::TempDir dir;
    const auto path = dir.write("keep.r2", "keep me");
    R2Tree tree;
    tree.Init(256, 256, 256);
    tree.BeginBlock("open");
    EXPECT_EQ(tree.SaveToDisk(path.c_str()), 0);
    R2Tree check;
    check.Init(256, 256, 256);
    EXPECT_EQ(check.LoadFromDisk(path.c_str()), 0);  // still the old bytes, not an r2 image
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[16] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 7u);
    std::fclose(f);
}

// ---- file values ----

TEST(R2FileValues, ReadTheirBytesFromTheCompanionDataFile) {
    test::TempDir dir;
    const auto data = dir.write("doc.r2f", "0123456789");
    R2Tree tree;
    tree.Init(512, 256, 256);
    tree.BeginBlock("root");
    // The node stores only an offset, here 4, so the data starts at the character '4' of the
    // companion file. The length is supplied by the reader.
    tree.Nodes().AddFile("file", 4);
    tree.Nodes().AddInt("count", 3, 0);
    tree.EndBlock("root");
    R2Block root;
    root.SetToRoot(tree);
    R2Node v;
    ASSERT_EQ(root.FindValue("file", v), 1);
    char buf[8];
    EXPECT_STREQ(v.GetFile(buf, 4), "");  // no data file open
    EXPECT_EQ(tree.OpenDataFile((dir.path() / "missing.r2f").c_str()), 0);

    tree.SetDataFilePath(data.c_str());
    ASSERT_EQ(tree.OpenDataFile(), 1);
    // The zeros guarantee a terminator after the three bytes read, so the result can be compared
    // as a string.
    std::memset(buf, 0, sizeof buf);
    EXPECT_STREQ(v.GetFile(buf, 3), "456");
    // Ten bytes in the file less the offset 4 leave six. ReadFileData reports a short count,
    // whereas GetFile treats anything less than the full request as no data.
    EXPECT_EQ(v.ReadFileData(buf, 8), 6);  // only six bytes follow offset 4
    EXPECT_STREQ(v.GetFile(buf, 8), "");   // a short read is not data
    R2Node count;
    root.FindValue("count", count);
    EXPECT_EQ(count.ReadFileData(buf, 1), -1);  // not a file value

    tree.Reset();  // closes the data file and forgets its path
    EXPECT_EQ(tree.DataFile(), nullptr);
    EXPECT_TRUE(tree.DataFilePath().IsEmpty());
}

TEST(R2FileValues, TheDefaultDataFileIsFilestoc) {
    test::TempDir dir;
    dir.write("filestoc.r2f", "data");
    // The base folder is global, so it is saved here and restored below. The check in between is
    // an EXPECT, which lets the restore run even when it fails.
    const std::string before = platform::BaseFolder();
    platform::SetBaseFolder(dir.path().string());
    R2Tree tree;
    EXPECT_EQ(tree.OpenDataFile(), 1);
    platform::SetBaseFolder(before);
}

TEST(R2ScratchTree, HasTheStartUpCapacities) {
    // The scratch tree is shared, and initialising it again empties it. The second call shows this
    // and also leaves no document behind for later users.
    EXPECT_EQ(InitScratchR2Tree(), 1);
    R2Tree& scratch = ScratchR2Tree();
    EXPECT_EQ(scratch.Nodes().Capacity(), 127500);
    EXPECT_EQ(scratch.Names().Capacity(), 52428);
    EXPECT_EQ(scratch.Values().Capacity(), 104857);
    const auto image = SmallImage();
    ASSERT_EQ(scratch.LoadFromMemory(image.data(), image.size(), "scratch"), 1);
    EXPECT_EQ(ReadA(scratch), 5);
    EXPECT_EQ(InitScratchR2Tree(), 1);
    EXPECT_TRUE(scratch.IsEmpty());
}

}  // namespace
}  // namespace varnok
