/*
 * Checks a table that counts how often each texture name is used, ranks the names by those counts
 * and decides from the rank which textures to preload. Entries come either from Hit on a table
 * opened empty or from a binary image, built in memory here or written to a temporary file and
 * read back. Ranks are as fresh as the last ranking: a name added afterwards has rank 0 until the
 * next one. The preload decision compares rank divided by entry count with preloadFraction.
 */
#include "ui/runtime/texgraph.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/output_hooks.h"

namespace varnok::ui {
namespace {

// A "TEXGPH.BIN" image: header, then one record per (name, hits).
std::vector<std::uint8_t> Image(std::int32_t count,
                                const std::vector<std::pair<std::string, std::int32_t>>& records,
                                const char magic[4] = "TXG") {
    // The header takes 8 bytes, four of magic including its closing zero and four of count. A
    // record takes 32 + 4 + 2 + 2 + 4 = 44. The count is written as given, not taken from the
    // records, so a test can make the two disagree.
    ByteWriter w;
    for (int i = 0; i < 4; ++i) w.u8(static_cast<std::uint8_t>(magic[i]));
    w.i32(count);
    for (const auto& [name, hits] : records) {
        w.fixedString(name, 32);
        w.i32(hits);
        w.u16(64);
        w.u16(32);
        w.u32(16);
    }
    return w.data();
}

TEST(TexGraph, NameWithDirectoryExtensionAndBlanksIsFoundUnderItsBaseName) {
    TexGraph g;
    // With no file, a last argument of 1 opens an empty active table, while 0 leaves the table
    // inactive.
    ASSERT_EQ(g.Open(nullptr, 0, 1), 1);
    // The key loses everything up to the last slash of either kind, then the extension and the
    // trailing blank, and is lowercased. Find reduces its argument the same way, so another
    // directory or extension still reaches this entry.
    cUI_TexGraph* e = g.Hit("Textures\\Menus/Pitch.PNG ", 8);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, "pitch");
    EXPECT_EQ(g.Find("pitch"), e);
    EXPECT_EQ(g.Find("OTHER\\PITCH.tga"), e);
    EXPECT_EQ(g.Find(""), nullptr);
    EXPECT_EQ(g.Find("grass"), nullptr);
}

TEST(TexGraph, InactiveTableRecordsAndFindsNothing) {
    TexGraph g;
    EXPECT_EQ(g.Open(nullptr, 0, 0), 0);
    EXPECT_FALSE(g.IsActive());
    EXPECT_EQ(g.Hit("a", 8), nullptr);
    EXPECT_EQ(g.AddSystemTexture("a", 8), nullptr);
    EXPECT_EQ(g.Find("a"), nullptr);
    // A file that cannot be opened gives 0, the same answer as no file at all.
    EXPECT_EQ(g.Open("no_such_dir/TEXGPH.BIN", 0, 0), 0);
}

TEST(TexGraph, RanksFollowHits) {
    TexGraph g;
    ASSERT_EQ(g.Open(nullptr, 0, 1), 1);
    g.Hit("b", 8);
    g.Hit("a", 8);
    g.Hit("a", 8);
    // Rank 1 goes to the most hits, so a with two comes before b with one, although b was added
    // first.
    g.Sort();
    EXPECT_EQ(g.Find("a")->rank, 1);
    EXPECT_EQ(g.Find("b")->rank, 2);
    EXPECT_EQ(g.Find("a")->hits, 2);
    cUI_TexGraph* sys = g.AddSystemTexture("font", 79);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->hits, 1000000);
    // The system texture has its rank as soon as it is added, with no further Sort. Its million
    // hits keep it ahead of ordinary names.
    EXPECT_EQ(sys->rank, 1);
    EXPECT_EQ(sys->kind, 79);
}

TEST(TexGraph, PreloadableShareUsesSinglePrecision) {
    // 20 entries: rank 1 (0.05) is preloadable, rank 2 (2/20 == 0.1f) is not.
    std::vector<std::pair<std::string, std::int32_t>> twenty;
    // Hits fall from 100 to 81, so the order in the file is also the rank order and t0 is item 1.
    // Items are numbered from 1.
    for (int i = 0; i < 20; ++i) twenty.emplace_back("t" + std::to_string(i), 100 - i);
    TexGraph g;
    ASSERT_EQ(g.LoadBytes(Image(20, twenty)), 1);
    g.preloadFraction = 0.1f;
    EXPECT_STREQ(g.GetItem(1)->name, "t0");
    EXPECT_EQ(g.IsPreloadable(g.GetItem(1)), 1);
    // The rank share must be strictly below the fraction. In double precision 2/20 would come out
    // just under the widened 0.1f and rank 2 would pass, so the division has to stay in float.
    EXPECT_EQ(g.IsPreloadable(g.GetItem(2)), 0);
    IndexList list;
    EXPECT_EQ(g.GetPreloadList(&list), 1);
    ASSERT_EQ(list.Count(), 1);
    ASSERT_NE(list.At(0), nullptr);
    EXPECT_EQ(*list.At(0), 1);

    // 10 entries: no ranked entry is preloadable, a new one (rank 0) is.
    twenty.resize(10);
    TexGraph ten;
    ASSERT_EQ(ten.LoadBytes(Image(10, twenty)), 1);
    ten.preloadFraction = 0.1f;
    // 1/10 in float equals 0.1f, which is not below it, so even the top rank fails.
    EXPECT_EQ(ten.IsPreloadable(ten.GetItem(1)), 0);
}

TEST(TexGraph, NewEntryWithoutRankIsPreloadable) {
    TexGraph g;
    ASSERT_EQ(g.Open(nullptr, 0, 1), 1);
    g.preloadFraction = 0.1f;
    for (int i = 0; i < 10; ++i) g.Hit(("t" + std::to_string(i)).c_str(), 8);
    g.Sort();
    // Added after the Sort, this entry keeps rank 0, and 0/11 is below any positive fraction. It
    // also raises the divisor for the ranked names from 10 to 11.
    cUI_TexGraph* fresh = g.Hit("fresh", 8);
    EXPECT_EQ(fresh->rank, 0);
    EXPECT_EQ(g.IsPreloadable(fresh), 1);
    EXPECT_EQ(g.IsPreloadable(g.Find("t0")), 1);  // rank 1 of 11: 0.09
    EXPECT_EQ(g.IsPreloadable(g.Find("t1")), 0);  // rank 2 of 11: 0.18
}

TEST(TexGraph, FileRoundTripCutsLongNames) {
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "texgph_round_trip.bin";
    {
        TexGraph g;
        ASSERT_EQ(g.Open(nullptr, 0, 1), 1);
        g.Hit("menu_back", 8)->width = 256;
        g.Hit("menu_back", 8);
        // The 36 characters exceed the 32-byte name field, which keeps 31 and a closing zero.
        g.Hit("abcdefghijklmnopqrstuvwxyz0123456789", 8);
        ASSERT_EQ(g.Write(path.string().c_str()), 1);
    }
    EXPECT_EQ(std::filesystem::file_size(path), 8u + 2u * 44u);
    TexGraph back;
    ASSERT_EQ(back.Open(path.string().c_str(), 0, 0), 1);
    // A loaded table has its two entries, room for 100 more and one extra slot.
    EXPECT_EQ(back.SlotCount(), 2 + 100 + 1);
    ASSERT_NE(back.Find("menu_back"), nullptr);
    EXPECT_EQ(back.Find("menu_back")->hits, 2);
    EXPECT_EQ(back.Find("menu_back")->width, 256);
    EXPECT_EQ(back.Find("menu_back")->kind, 8);
    EXPECT_EQ(back.Find("menu_back")->rank, 1);
    // The full name still finds the shortened entry, so Find must cut its argument to the same 31
    // characters.
    const cUI_TexGraph* cut = back.Find("abcdefghijklmnopqrstuvwxyz0123456789");
    ASSERT_NE(cut, nullptr);
    EXPECT_STREQ(cut->name, "abcdefghijklmnopqrstuvwxyz01234");
    EXPECT_FLOAT_EQ(back.HighestHits(), 2.0f);
    std::filesystem::remove(path);
}

TEST(TexGraph, EmptyFileGivesActiveTableOfCapacity100) {
    TexGraph g;
    ASSERT_EQ(g.LoadBytes(Image(0, {})), 1);
    EXPECT_EQ(g.SlotCount(), 101);
    EXPECT_EQ(g.UsedCount(), 0);
}

TEST(TexGraph, BadFilesAreRejectedAndLeaveTheTableAlone) {
    const std::vector<std::uint8_t> good = Image(1, {{"kept", 5}});
    std::vector<std::uint8_t> unterminated_name = good;
    // The name starts right after the 8-byte header. Filling all 32 bytes leaves no closing zero,
    // which the loader must refuse.
    for (int i = 0; i < 32; ++i) unterminated_name[8 + i] = 'x';
    struct Case {
        const char* fault;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"wrong_magic", Image(1, {{"a", 1}}, "TXH")},
        {"short_header", {'T', 'X', 'G', 0, 1}},
        {"count_beyond_records", Image(3, {{"a", 1}, {"b", 1}})},
        {"truncated_record", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"negative_count", Image(-1, {})},
        {"unterminated_name", unterminated_name},
    };
    for (const Case& c : cases) {
        TexGraph g;
        // A good table is loaded first, so a loader that cleared or half filled it before noticing
        // the fault would lose the entry named kept.
        ASSERT_EQ(g.LoadBytes(good), 1);
        EXPECT_EQ(g.LoadBytes(c.bytes), 0) << c.fault;
        ASSERT_NE(g.GetItem(1), nullptr) << c.fault;
        EXPECT_STREQ(g.GetItem(1)->name, "kept") << c.fault;
    }
}

TEST(TexGraph, HitOnAFullTableAnswersNull) {
    TexGraph g;
    ASSERT_EQ(g.Open(nullptr, 0, 1), 1);
    // A table opened empty takes 3000 different names. After that a new name gets null, so callers
    // of Hit must be ready for it.
    for (int i = 0; i < 3000; ++i) ASSERT_NE(g.Hit(("t" + std::to_string(i)).c_str(), 8), nullptr) << i;
    EXPECT_EQ(g.Hit("one_more", 8), nullptr);
    EXPECT_EQ(g.Hit("t7", 8)->hits, 2);  // known names still count
}

std::vector<std::string> g_lines;
void Collect(const char* text) {
    g_lines.emplace_back(text);
}

TEST(TexGraph, ReportLines) {
    TexGraph g;
    ASSERT_EQ(g.Open(nullptr, 0, 1), 1);
    g.preloadFraction = 0.1f;
    g.Hit("b", 8);
    g.Hit("a", 8)->width = 4;
    g.Hit("a", 8);
    g_lines.clear();
    // The hook is global, so the old one is put back after the report; otherwise later output
    // would still land in g_lines.
    const OutputHook saved = DebugOutputHook;
    DebugOutputHook = Collect;
    // No Sort was called, yet the lines come out ranked with a first, so Report ranks the entries
    // itself. With two entries the shares are 1/2 and 2/2, both above 0.1, so neither is
    // preloadable.
    g.Report();
    DebugOutputHook = saved;
    const std::string rule(66, '>');
    const std::vector<std::string> expected = {
        rule,
        ">>>> TexGraph Report - with [2] Textures",
        rule,
        "Hits [2] - Texture [a][1] [whd = 4x0x0] - NOT PRELOADABLE",
        "Hits [1] - Texture [b][2] [whd = 0x0x0] - NOT PRELOADABLE",
        rule,
        ">>>>> End of Report",
        rule,
    };
    EXPECT_EQ(g_lines, expected);
}

}  // namespace
}  // namespace varnok::ui
