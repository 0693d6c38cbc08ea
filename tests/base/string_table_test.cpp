/*
 * Checks a table of texts that is loaded from two blocks: the texts, each closed by a zero byte,
 * and one 32-bit offset per text number. The first tests build both blocks in memory, by hand
 * where they need special offsets, and ask for numbers inside and outside the table. The last ones
 * go through Load, which gets the path of the text file and finds the offsets beside it, on disk
 * or in an archive. Missing or cut files still leave the table loaded; the fault shows as null
 * texts, a refused count and an error message.
 */
#include "base/string_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/wad_archive.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/string_table_text.h"
#include "tools/lib/wad_writer.h"

using namespace varnok;

namespace {

using Bytes = std::vector<std::uint8_t>;

// For numbers below 10 each text takes 7 bytes with its terminator, a length the truncation test
// counts on.
StringTableImage Numbered(std::size_t count) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i) texts.push_back("text " + std::to_string(i));
    return BuildStringTableImage(texts);
}

Bytes Offsets(std::initializer_list<std::uint32_t> offsets) {
    ByteWriter w;
    for (std::uint32_t o : offsets) w.u32(o);
    return w.take();
}

// Takes a std::string so that zero bytes inside the text survive.
Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

std::string AsString(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

}  // namespace

TEST(StringTable, LooksUpTextsByNumberAndAnswersNullOutsideTheTable) {
    StringTableImage image = Numbered(10);
    StringTable table;
    EXPECT_EQ(table.GetString(0), nullptr);  // nothing loaded
    ASSERT_EQ(table.LoadFromMemory(image.sin, image.sof), 1);
    EXPECT_TRUE(table.IsLoaded());
    EXPECT_EQ(table.GetCount(), 10);  // a 40-byte offsets file
    EXPECT_STREQ(table.GetString(0), "text 0");
    EXPECT_STREQ(table.GetString(9), "text 9");
    EXPECT_EQ(table.GetString(10), nullptr);
    EXPECT_EQ(table.GetString(-1), nullptr);
    EXPECT_TRUE(table.GetLoadError().empty());

    // A second load keeps the first texts.
    StringTableImage other = Numbered(2);
    // A loaded table answers 0 to another load; only after Release does it accept new texts.
    EXPECT_EQ(table.LoadFromMemory(other.sin, other.sof), 0);
    EXPECT_EQ(table.GetCount(), 10);
    table.Release();
    EXPECT_EQ(table.LoadFromMemory(other.sin, other.sof), 1);
    EXPECT_EQ(table.GetCount(), 2);
}

TEST(StringTable, TwoNumbersMayShareOneText) {
    // The length is given because the literal holds zero bytes and would otherwise end at the
    // first: 6 bytes for "alpha" and 5 for "beta".
    Bytes sin = Text(std::string("alpha\0beta\0", 11));
    Bytes sof = Offsets({6, 0, 6, 8});
    StringTable table;
    table.LoadFromMemory(sin, sof);
    // This compares addresses, not characters: numbers 0 and 2 both have offset 6 and must point
    // at the same bytes. Offset 8 is two characters into "beta".
    EXPECT_EQ(table.GetString(0), table.GetString(2));
    EXPECT_STREQ(table.GetString(1), "alpha");
    EXPECT_STREQ(table.GetString(3), "ta");  // an offset may point inside a text
}

TEST(StringTable, AbilityBandsMapToTheirTexts) {
    // 307 texts make 306 the highest number, the one that band 0 needs.
    StringTableImage image = Numbered(307);
    StringTable table;
    table.LoadFromMemory(image.sin, image.sof);
    const char* expected[] = {"text 306", "text 151", "text 150", "text 149",
                              "text 148", "text 147", "text 146"};
    // Band 0 stands apart with text 306; bands 1 to 6 count down from 151, that is 152 - band.
    for (int band = 0; band <= 6; ++band) EXPECT_STREQ(table.AbilityBandText(band), expected[band]) << band;
    EXPECT_EQ(table.AbilityBandText(7), nullptr);
    EXPECT_EQ(table.AbilityBandText(-1), nullptr);

    StringTableImage small = Numbered(200);
    StringTable shortTable;
    shortTable.LoadFromMemory(small.sin, small.sof);
    EXPECT_EQ(shortTable.AbilityBandText(0), nullptr);  // text 306 is beyond the table
    EXPECT_STREQ(shortTable.AbilityBandText(1), "text 151");
}

TEST(StringTable, RefusesEveryNumberWhoseTextDoesNotLieWhollyInsideTheTexts) {
    // "ok" at 0, "fine" at 3, then 3 bytes without a terminator.
    Bytes sin = Text(std::string("ok\0fine\0abc", 11));
    struct Case {
        std::uint32_t offset;
        bool good;
    } cases[] = {{0, true}, {3, true}, {7, true}, {8, false}, {10, false}, {11, false}, {0xFFFFFFF0u, false}};
    // Offset 7 is the terminator of "fine" and reads as an empty text, so it is good. Offsets 8
    // and 10 lie in "abc", which has no terminator before the end, 11 is one past the end, and the
    // last is far beyond it.
    ByteWriter sof;
    for (const Case& c : cases) sof.u32(c.offset);
    StringTable table;
    // Bad offsets do not fail the load and keep their numbers: the count is 7, with four of them
    // refused.
    ASSERT_EQ(table.LoadFromMemory(sin, sof.data()), 1);
    EXPECT_EQ(table.GetCount(), 7);
    for (std::size_t id = 0; id < std::size(cases); ++id) {
        EXPECT_EQ(table.GetString(static_cast<std::int32_t>(id)) != nullptr, cases[id].good) << id;
    }
    EXPECT_STREQ(table.GetString(1), "fine");
    EXPECT_EQ(table.GetRefusedCount(), 4);
    EXPECT_NE(table.GetLoadError().find("text 3 refused"), std::string::npos) << table.GetLoadError();
}

TEST(StringTable, TruncatedFilesKeepTheGoodTextsAndSayWhatIsWrong) {
    StringTableImage image = Numbered(10);
    // Offsets cut inside the last entry: nine whole offsets.
    Bytes sof(image.sof.begin(), image.sof.end() - 2);
    StringTable cutOffsets;
    cutOffsets.LoadFromMemory(image.sin, sof);
    // 38 of 40 bytes are left: nine whole offsets and two odd bytes, which do not count as an
    // entry.
    EXPECT_EQ(cutOffsets.GetCount(), 9);
    EXPECT_STREQ(cutOffsets.GetString(8), "text 8");
    EXPECT_NE(cutOffsets.GetLoadError().find("not a multiple of 4"), std::string::npos);

    // Texts cut in the middle of text 5: texts 5 to 9 are refused.
    Bytes sin(image.sin.begin(), image.sin.begin() + 5 * 7 + 3);
    // The cut leaves 38 bytes. Texts 0 to 4 fill 35 of them, text 5 keeps "tex" without a
    // terminator, and texts 6 to 9 start past the end.
    StringTable cutTexts;
    cutTexts.LoadFromMemory(sin, image.sof);
    EXPECT_STREQ(cutTexts.GetString(4), "text 4");
    EXPECT_EQ(cutTexts.GetString(5), nullptr);
    EXPECT_EQ(cutTexts.GetRefusedCount(), 5);

    // No texts at all: every number reads null.
    StringTable noTexts;
    noTexts.LoadFromMemory({}, image.sof);
    EXPECT_TRUE(noTexts.IsLoaded());
    EXPECT_EQ(noTexts.GetString(0), nullptr);
}

TEST(StringTable, LoadsALooseFilePairOrTheArchivesEntries) {
    StringTableImage image = Numbered(3);
    test::TempDir dir;
    auto sinPath = dir.write("ASSETS/ENGLISH/P_STRING.SIN", AsString(image.sin));
    dir.write("ASSETS/ENGLISH/P_STRING.SOF", AsString(image.sof));

    StringTable loose;
    // Only the .SIN path is passed; the .SOF file must lie beside it under the same name.
    EXPECT_EQ(loose.Load(sinPath.string().c_str(), 0), 1);
    EXPECT_STREQ(loose.GetString(2), "text 2");
    EXPECT_EQ(loose.Load(sinPath.string().c_str(), 0), 0);

    WadWriter writer;
    std::string error;
    // One entry is compressed and the other stored, so this load covers both ways of keeping an
    // entry.
    ASSERT_TRUE(writer.AddFile("ASSETS\\WORLD\\STRING.SIN", image.sin, WadStorage::Compressed, true, error));
    ASSERT_TRUE(writer.AddFile("ASSETS\\WORLD\\STRING.SOF", image.sof, WadStorage::Stored, true, error));
    Bytes toc;
    Bytes data;
    ASSERT_TRUE(writer.Build(toc, data, error));
    WadArchive archive;
    ASSERT_EQ(archive.OpenFromMemory(toc, data), WadArchive::kDone);
    StringTable packed;
    EXPECT_EQ(packed.Load("ASSETS\\WORLD\\STRING.SIN", 1, &archive), 1);
    EXPECT_EQ(packed.GetCount(), 3);
    EXPECT_STREQ(packed.GetString(1), "text 1");
    EXPECT_TRUE(packed.GetLoadError().empty());
}

TEST(StringTable, MissingFilesLeaveALoadedTableWithoutTexts) {
    test::TempDir dir;
    StringTableImage image = Numbered(3);
    // The two halves go into different folders, so that neither finds its partner.
    auto onlyTexts = dir.write("A/ONLY.SIN", AsString(image.sin));
    dir.write("B/ONLY.SOF", AsString(image.sof));
    const std::string noOffsetsFile = onlyTexts.string();
    const std::string noTextsFile = (dir.path() / "B" / "ONLY.SIN").string();
    const std::string noDot = (dir.path() / "A" / "NOEXT").string();

    struct Case {
        std::string path;
        std::int32_t count;
        const char* error;
    } cases[] = {
        {noOffsetsFile, 0, "offset file missing"},
        {noTextsFile, 3, "text file missing"},
        {noDot, 0, "text file missing"},
    };
    // The count comes from the offsets, so a missing text file still gives 3 numbers, each reading
    // null. Without offsets the count is 0. Load answers 1 in each case, so a caller has to look
    // at the load error.
    for (const Case& c : cases) {
        StringTable table;
        EXPECT_EQ(table.Load(c.path.c_str(), 0), 1) << c.path;
        EXPECT_TRUE(table.IsLoaded());
        EXPECT_EQ(table.GetCount(), c.count) << c.path;
        for (std::int32_t id = 0; id < 3; ++id) EXPECT_EQ(table.GetString(id), nullptr) << c.path;
        EXPECT_NE(table.GetLoadError().find(c.error), std::string::npos) << table.GetLoadError();
    }
    StringTable none;
    // Even a null path gives 1 and a table without texts.
    EXPECT_EQ(none.Load(nullptr, 0), 1);
    EXPECT_EQ(none.GetString(0), nullptr);
}
