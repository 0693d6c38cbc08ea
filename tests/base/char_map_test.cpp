/*
 * Builds small character-map files in memory, writes them to a temporary folder and checks what
 * CharMap answers after loading them. A CharMapFile holds the parts of one file and Bytes() lays
 * them out; AsciiMap fills one with a known 128-character map, and LoadPath writes it to disk and
 * returns the path for Load. The tests then ask for indexes and case changes, or damage the bytes
 * first and check that a failed load keeps what was loaded before. Load answers 1 for success and
 * 0 for failure.
 */
#include "base/char_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "tests/support/temp_dir.h"

namespace varnok {
namespace {

// Takes four bytes in the file: two for the code, one for the index it answers with and one of
// padding.
struct ExtraEntry {
    std::uint16_t code;
    std::uint8_t index;
};

// Builds the bytes of a character-map file. The counts written in the header
// default to the real ones; a fixture can override them to lie.
struct CharMapFile {
    std::int32_t version = 2;
    std::int32_t headerWord = 77;
    std::vector<std::uint16_t> codes;
    std::vector<ExtraEntry> extras;
    std::vector<std::uint8_t> upper;
    std::vector<std::uint8_t> lower;
    // -1 means no override. Bytes() tests for >= 0, so 0 is written as a real count, while a
    // negative count cannot be set this way and has to be patched into the finished bytes.
    std::int32_t countOverride = -1;
    std::int32_t extraCountOverride = -1;

    std::string Bytes() const {
        ByteWriter w;
        w.i32(version);
        w.i32(countOverride >= 0 ? countOverride : static_cast<std::int32_t>(codes.size()));
        w.i32(extraCountOverride >= 0 ? extraCountOverride : static_cast<std::int32_t>(extras.size()));
        w.i32(headerWord);
        // Four 4-byte words and these 256 bytes make a 272-byte header. AsciiMap's codes then end
        // at offset 528, its two extras at 536 and its case tables at 792.
        w.zeros(256);
        for (std::uint16_t c : codes) w.u16(c);
        for (const ExtraEntry& e : extras) {
            w.u16(e.code);
            w.u8(e.index);
            // The padding is not zero, so a loader that took the index as 16 bits would answer
            // 0xEE4C for U+0141 instead of 0x4C.
            w.u8(0xEE);
        }
        w.bytes(upper.data(), upper.size());
        w.bytes(lower.data(), lower.size());
        return std::string(w.data().begin(), w.data().end());
    }
};

// A 128-character map: index i stands for code i, except index 100 which
// stands for U+00E9; lower-case ASCII letters upper-case and vice versa. Two
// extra entries fold U+0141 onto 'L' and repeat code 'A' onto index 5.
CharMapFile AsciiMap(std::int32_t version = 2) {
    CharMapFile f;
    f.version = version;
    for (int i = 0; i < 128; ++i) {
        f.codes.push_back(static_cast<std::uint16_t>(i));
        std::uint8_t up = static_cast<std::uint8_t>(i >= 'a' && i <= 'z' ? i - 32 : i);
        std::uint8_t low = static_cast<std::uint8_t>(i >= 'A' && i <= 'Z' ? i + 32 : i);
        f.upper.push_back(up);
        f.lower.push_back(low);
    }
    // Code 100 ('d') is now in no entry, though the case tables still pair byte 100 with 'D'. That
    // keeps index lookup and case change apart in the tests.
    f.codes[100] = 0x00E9;
    f.extras = {{0x0141, 'L'}, {'A', 5}};
    if (version <= 1) {
        f.upper.clear();
        f.lower.clear();
    }
    return f;
}

// The file name is the same on each call, so a test using one folder for two maps must load the
// first before it asks for the second path.
std::string LoadPath(const test::TempDir& dir, const CharMapFile& file) {
    return dir.write("KV_DEF.CHR", file.Bytes()).string();
}

// Takes its own copy of the text because ToUpper changes the characters in place.
std::string Upper(const CharMap& map, std::string text) {
    map.ToUpper(text.data());
    return text;
}

TEST(CharMapTest, LoadsCodesExtrasAndCaseTables) {
    test::TempDir dir;
    CharMap map;
    ASSERT_EQ(map.Load(LoadPath(dir, AsciiMap()).c_str()), 1);
    EXPECT_TRUE(map.IsLoaded());
    EXPECT_EQ(map.Count(), 128);
    EXPECT_EQ(map.ExtraCount(), 2);
    EXPECT_EQ(map.HeaderWord(), 77);

    EXPECT_EQ(map.IndexOf('A'), 'A');  // among the N codes first, not the extra entry
    EXPECT_EQ(map.IndexOf(0x00E9), 100);
    EXPECT_EQ(map.IndexOf(0x10000 | 0x00E9), 100);  // only the low 16 bits count
    EXPECT_EQ(map.IndexOf(0x0141), 'L');
    EXPECT_EQ(map.IndexOf(0x2000), CharMap::kUnknownIndex);
    // Only the low 8 bits count here: 0x178 is looked up as 0x78, which is 'x'.
    EXPECT_EQ(map.IndexOfByte(0x0100 | 'x'), 'x');
    EXPECT_EQ(map.IndexOfByte(0xE9), 100);
    EXPECT_EQ(map.IndexOfByte(0xF0), CharMap::kUnknownIndex);
    EXPECT_EQ(map.IndexOfByte(100), CharMap::kUnknownIndex);  // index 100 holds another code

    EXPECT_EQ(Upper(map, "Zoe, 10 goals!"), "ZOE, 10 GOALS!");
    std::string text = "MiXeD";
    map.ToLower(text.data());
    EXPECT_EQ(text, "mixed");
    map.ToUpper(nullptr);
    map.ToLower(nullptr);
}

TEST(CharMapTest, FileNameIsFoundWhateverItsCase) {
    test::TempDir dir;
    dir.write("kv_def.chr", AsciiMap().Bytes());
    CharMap map;
    // The file was stored in lower case, so on a host with case-sensitive names this works only if
    // Load resolves both the case and the backslash.
    EXPECT_EQ(map.Load((dir.path().string() + "\\KV_DEF.CHR").c_str()), 1);
    EXPECT_EQ(map.Count(), 128);
}

TEST(CharMapTest, TranslationLeavesTextUnchangedWithoutCaseData) {
    CharMap empty;
    EXPECT_FALSE(empty.IsLoaded());
    EXPECT_EQ(Upper(empty, "Name search"), "Name search");
    EXPECT_EQ(empty.LowerOf('Q'), 'Q');
    EXPECT_EQ(empty.IndexOf('A'), CharMap::kUnknownIndex);

    // Version 1 files carry no case tables: identity.
    test::TempDir dir;
    CharMap v1;
    ASSERT_EQ(v1.Load(LoadPath(dir, AsciiMap(1)).c_str()), 1);
    EXPECT_EQ(Upper(v1, "abc Xyz"), "abc Xyz");

    // Bytes at or above N are not in the tables and stay as they are.
    CharMap v2;
    ASSERT_EQ(v2.Load(LoadPath(dir, AsciiMap()).c_str()), 1);
    EXPECT_EQ(Upper(v2, "caf\xE9 \x80\xFF"), "CAF\xE9 \x80\xFF");
    // The case tables are indexed by the byte itself, not by its character index. 0xE9 is 233,
    // past the 128 entries, and stays; going through its index 100 would give 'D'.
    EXPECT_EQ(v2.UpperOf(0xE9), 0xE9);

    v2.Clear();
    EXPECT_FALSE(v2.IsLoaded());
    EXPECT_EQ(v2.Count(), 0);
    EXPECT_EQ(v2.ExtraCount(), 0);
    EXPECT_EQ(Upper(v2, "abc"), "abc");
}

TEST(CharMapTest, BadFilesFailAndKeepTheLoadedMap) {
    auto truncatedHeader = AsciiMap().Bytes().substr(0, 200);
    auto truncatedCodes = AsciiMap().Bytes().substr(0, 272 + 100);
    auto missingLowerTable = AsciiMap().Bytes();
    missingLowerTable.resize(missingLowerTable.size() - 1);
    CharMapFile countTooLarge = AsciiMap();
    // At two bytes a code this asks for 0x80000000 bytes, which is negative in 32-bit signed
    // arithmetic.
    countTooLarge.countOverride = 0x40000000;
    CharMapFile extrasTooLarge = AsciiMap();
    extrasTooLarge.extraCountOverride = 1000;
    CharMapFile negativeCount = AsciiMap();
    // The largest positive count: doubled in 32 bits it wraps to -2, which a plain comparison with
    // the file size would let through. Version 1 means there are no case tables to fail on
    // instead.
    negativeCount.countOverride = 0x7FFFFFFF;
    negativeCount.version = 1;
    CharMapFile negativeExtras = AsciiMap();
    negativeExtras.extraCountOverride = 0;
    negativeExtras.extras.clear();
    // A character index is a byte of the game's texts: a map of 257 codes
    // (the file holding every one) would answer index 256.
    CharMapFile moreThanAByteHolds = AsciiMap();
    moreThanAByteHolds.codes.resize(257, 0x2000);
    moreThanAByteHolds.upper.resize(257, 0);
    moreThanAByteHolds.lower.resize(257, 0);
    std::string negativeExtrasBytes = negativeExtras.Bytes();
    // Bytes 8 to 11 hold the extra count, which becomes -1. The rest of the file is consistent, so
    // a size check alone would find four bytes more than needed and accept it; the sign has to be
    // checked.
    negativeExtrasBytes[8] = '\xFF';
    negativeExtrasBytes[9] = '\xFF';
    negativeExtrasBytes[10] = '\xFF';
    negativeExtrasBytes[11] = '\xFF';

    const std::pair<const char*, std::string> cases[] = {
        {"truncated_header", truncatedHeader},
        {"truncated_codes", truncatedCodes},
        {"missing_lower_table", missingLowerTable},
        {"count_beyond_file", countTooLarge.Bytes()},
        {"extras_beyond_file", extrasTooLarge.Bytes()},
        {"huge_count", negativeCount.Bytes()},
        {"negative_extra_count", negativeExtrasBytes},
        {"empty_file", std::string()},
        {"more_indexes_than_a_byte_holds", moreThanAByteHolds.Bytes()},
    };

    test::TempDir dir;
    CharMap map;
    ASSERT_EQ(map.Load(LoadPath(dir, AsciiMap()).c_str()), 1);
    for (const auto& [name, bytes] : cases) {
        std::string path = dir.write(std::string(name) + ".chr", bytes).string();
        // Nothing may be replaced until the whole file has passed: the counts and case table
        // checked below are still those of the map loaded before the loop.
        EXPECT_EQ(map.Load(path.c_str()), 0) << name;
        EXPECT_EQ(map.Count(), 128) << name;
        EXPECT_EQ(map.ExtraCount(), 2) << name;
        EXPECT_EQ(Upper(map, "abc"), "ABC") << name;
    }
    EXPECT_EQ(map.Load((dir.path().string() + "/absent.chr").c_str()), 0);
    EXPECT_EQ(map.Load(nullptr), 0);
    EXPECT_EQ(map.IndexOf(0x0141), 'L');

    CharMap fresh;
    EXPECT_EQ(fresh.Load(dir.write("bad.chr", truncatedCodes).string().c_str()), 0);
    EXPECT_FALSE(fresh.IsLoaded());
    EXPECT_EQ(Upper(fresh, "abc"), "abc");
}

TEST(CharMapTest, EmptyMapFileLoads) {
    // With no codes, extras or tables the file is just its 272-byte header. It still loads, so
    // IsLoaded() cannot be derived from Count() being above 0.
    CharMapFile f;
    f.version = 2;
    test::TempDir dir;
    CharMap map;
    ASSERT_EQ(map.Load(LoadPath(dir, f).c_str()), 1);
    EXPECT_TRUE(map.IsLoaded());
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(Upper(map, "abc"), "abc");
    EXPECT_EQ(map.IndexOf('a'), CharMap::kUnknownIndex);
}

}  // namespace
}  // namespace varnok
