/*
 * Tests packing a folder into a wad archive and getting the same files back. A small data folder
 * is written to a temporary directory, packed to a table file and a data file, then reopened and
 * compared with the folder by listing, by loading and by extraction. Other tests drive the writer
 * directly, or build a table by hand, to cover refused names, the table size limit and reuse after
 * a reset. Comparisons rest on sorted lists of relative backslash paths, so disk contents and
 * archive entries can be matched directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/r2_tree.h"
#include "base/wad_archive.h"
#include "platform/path.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/wad_catalog.h"
#include "tools/lib/wad_writer.h"

using namespace varnok;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps line endings and zero bytes as they are on disk. A file that can't be opened
// reads as an empty string, not as an error.
std::string ReadHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below `root` as "A\B\C.BIN" -> bytes, skipping `skip` (relative).
std::vector<std::pair<std::string, std::string>> FolderFiles(const fs::path& root,
                                                             const std::string& skip = "") {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (!item.is_regular_file()) continue;
        std::string rel = fs::relative(item.path(), root).string();
        // Archive paths use backslashes, so host separators are converted before the prefix test
        // below. For that reason `skip` has to be written with backslashes too, as in "library\\".
        std::replace(rel.begin(), rel.end(), '/', '\\');
        if (!skip.empty() && rel.rfind(skip, 0) == 0) continue;
        files.emplace_back(rel, ReadHostFile(item.path()));
    }
    // Directory iteration has no specified order; sorting lets two folders be compared with a
    // plain ==.
    std::sort(files.begin(), files.end());
    return files;
}

// A small data folder: nested folders, compressible and random bytes, an
// empty file and a file with a lazy extension.
void MakeDataFolder(const test::TempDir& dir, const std::string& under) {
    std::string clubs;
    // Gives 31,200 bytes: each run of 50 lines has 10 of 7 bytes and 40 of 8, so 390 bytes,
    // repeated 80 times. The repetition is what makes it compress well.
    for (int i = 0; i < 4000; ++i) clubs += "club " + std::to_string(i % 50) + "\n";
    std::string noise;
    std::uint32_t seed = 99;
    for (int i = 0; i < 5000; ++i) {
        // A fixed seed gives the same bytes on each run. Unsigned arithmetic wraps by definition,
        // and the top byte is taken because the low bits of such a generator repeat with short
        // periods.
        seed = seed * 1103515245u + 12345u;
        noise.push_back(static_cast<char>(seed >> 24));
    }
    // `under` is joined as plain text, so it has to be empty or end with a slash.
    dir.write(under + "ASSETS/WORLD/CLUBS.BIN", clubs);
    dir.write(under + "ASSETS/WORLD/NOISE.BIN", noise);
    dir.write(under + "ASSETS/WORLD/EMPTY.BIN", "");
    // The explicit length of 12 keeps both zero bytes; without it the string would stop after
    // "Hello".
    dir.write(under + "ASSETS/ENGLISH/P_STRING.SIN", std::string("Hello\0World\0", 12));
    dir.write(under + "ASSETS/MOVIES/INTRO.AVI", clubs.substr(0, 3000));
    dir.write(under + "KV_DEF.CHR", "charmap");
}

// Expects the layout that packing leaves under its output folder: the table in library/wad.r2 and
// the data in library/wad.r2f.
bool OpenPacked(WadArchive& archive, const fs::path& root) {
    const std::string toc = (root / "library" / "wad.r2").string();
    const std::string data = (root / "library" / "wad.r2f").string();
    archive.SetPaths(toc.c_str(), data.c_str());
    return archive.Open() == WadArchive::kDone;
}

}  // namespace

TEST(WadTool, TheListingOfAPackedFolderMatchesTheFolder) {
    test::TempDir dir;
    MakeDataFolder(dir, "src/");
    WadPackOptions options;
    // The two lists spell the extension in different case, and both have to apply to INTRO.AVI, so
    // this also checks that extensions match regardless of case.
    options.storedExtensions = {"avi"};
    options.lazyExtensions = {"AVI"};
    WadWriter writer;
    std::string error;
    ASSERT_TRUE(
        PackWadFolder((dir.path() / "src").string(), (dir.path() / "out").string(), options, writer, error))
        << error;
    EXPECT_EQ(writer.FileCount(), 6);
    ASSERT_EQ(writer.Warnings().size(), 1u);  // KV_DEF.CHR at the top level
    EXPECT_NE(writer.Warnings()[0].find("KV_DEF.CHR"), std::string::npos);

    WadArchive archive;
    ASSERT_TRUE(OpenPacked(archive, dir.path() / "out"));
    // Starts at -1 so that the zero expected below must have been written by the listing.
    std::int32_t refused = -1;
    std::vector<WadListEntry> listed = ListWadEntries(archive, &refused);
    EXPECT_EQ(refused, 0);

    auto files = FolderFiles(dir.path() / "src");
    std::vector<std::pair<std::string, std::int32_t>> expected;
    for (const auto& [path, bytes] : files)
        expected.emplace_back(path, static_cast<std::int32_t>(bytes.size()));
    std::vector<std::pair<std::string, std::int32_t>> actual;
    for (const WadListEntry& e : listed) actual.emplace_back(e.path, e.size);
    // The listing's order isn't part of the check. `expected` is already in path order because
    // FolderFiles sorts and paths are unique.
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);

    for (const WadListEntry& e : listed) {
        EXPECT_EQ(e.code, 0) << e.path;
        bool movie = e.path == "ASSETS\\MOVIES\\INTRO.AVI";
        EXPECT_EQ(e.preload, !movie) << e.path;
        // Three reasons to stay uncompressed: the movie by its extension, although its text would
        // shrink; the noise because compression gains nothing; the empty file because it has no
        // bytes.
        if (movie || e.path == "ASSETS\\WORLD\\NOISE.BIN" || e.size == 0) {
            EXPECT_FALSE(e.compressed) << e.path;
        }
        if (e.path == "ASSETS\\WORLD\\CLUBS.BIN") {
            EXPECT_TRUE(e.compressed);
            // For the 31,200 bytes of CLUBS.BIN this means fewer than 3,120 stored bytes.
            EXPECT_LT(e.storedSize, e.size / 10);
        }
    }
}

TEST(WadTool, LooseAndPackedLoadsAreByteIdenticalAndExtractionRestoresTheFolder) {
    test::TempDir dir;
    MakeDataFolder(dir, "data/");
    WadWriter writer;
    std::string error;
    // Packed in place: the archive's own files must not end up inside it.
    const std::string data = (dir.path() / "data").string();
    ASSERT_TRUE(PackWadFolder(data, data, {}, writer, error)) << error;
    WadWriter again;
    // The first run left a library folder inside the source. An equal file count shows that the
    // second run didn't pack it.
    ASSERT_TRUE(PackWadFolder(data, data, {}, again, error)) << error;
    EXPECT_EQ(again.FileCount(), writer.FileCount());

    // Load every file loose (from the data folder) and packed (from an empty one).
    WadArchive archive;
    ASSERT_TRUE(OpenPacked(archive, dir.path() / "data"));
    fs::create_directories(dir.path() / "empty");
    std::string saved = platform::BaseFolder();
    for (const auto& [path, bytes] : FolderFiles(dir.path() / "data", "library\\")) {
        if (bytes.empty() || path.find('\\') == std::string::npos) continue;  // not loadable by path
        platform::SetBaseFolder(data);
        std::int32_t size = 0;
        std::unique_ptr<std::uint8_t[]> loose(archive.LoadFile(path.c_str(), size));
        ASSERT_NE(loose, nullptr) << path;
        // Copied out before the second load, which reuses `size`.
        std::string looseBytes(reinterpret_cast<const char*>(loose.get()), static_cast<std::size_t>(size));
        // This folder has no loose files, so the next load can only be served from the archive.
        platform::SetBaseFolder((dir.path() / "empty").string());
        std::unique_ptr<std::uint8_t[]> packed(archive.LoadFile(path.c_str(), size));
        ASSERT_NE(packed, nullptr) << path;
        std::string packedBytes(reinterpret_cast<const char*>(packed.get()), static_cast<std::size_t>(size));
        EXPECT_EQ(looseBytes, bytes) << path;
        EXPECT_EQ(packedBytes, bytes) << path;
    }
    platform::SetBaseFolder(saved);

    std::int32_t written = 0;
    // An empty filter extracts everything, including the empty file and the top-level file that
    // the loop above passed over.
    ASSERT_TRUE(ExtractWadEntries(archive, (dir.path() / "all").string(), "", written, error)) << error;
    EXPECT_EQ(written, writer.FileCount());
    EXPECT_EQ(FolderFiles(dir.path() / "all"), FolderFiles(dir.path() / "data", "library\\"));

    // The filter is in lower case with forward slashes, yet has to find ASSETS\WORLD\CLUBS.BIN.
    ASSERT_TRUE(
        ExtractWadEntries(archive, (dir.path() / "one").string(), "assets/world/clubs.bin", written, error));
    EXPECT_EQ(written, 1);
    EXPECT_EQ(FolderFiles(dir.path() / "one").size(), 1u);
    EXPECT_FALSE(
        ExtractWadEntries(archive, (dir.path() / "one").string(), "ASSETS\\NONE.BIN", written, error));
    EXPECT_NE(error.find("no entry"), std::string::npos);
}

TEST(WadTool, RefusesUnsafeAndClashingEntryNames) {
    const Bytes bytes = {1, 2, 3};
    // Covers parent steps, absolute and drive paths, empty or "." parts, a trailing separator, the
    // empty name, a colon and a control character: in the last string "\t" before "here" is a real
    // tab.
    const char* refused[] = {"..\\x.bin", "a\\..\\b.bin", "\\abs.bin",       "/abs.bin",
                             "C:\\x.bin", "a\\\\b.bin",   "a/./b.bin",       "a\\b\\",
                             "",          "a\\b:c.bin",   "a\\tab\there.bin"};
    for (const char* path : refused) {
        WadWriter writer;
        std::string error;
        EXPECT_FALSE(writer.AddFile(path, bytes, WadStorage::Automatic, true, error)) << path;
        EXPECT_FALSE(error.empty()) << path;
        EXPECT_EQ(writer.FileCount(), 0) << path;
    }
    WadWriter writer;
    std::string error;
    ASSERT_TRUE(writer.AddFile("A\\B\\C.BIN", bytes, WadStorage::Automatic, true, error));
    EXPECT_FALSE(writer.AddFile("a\\b\\c.bin", bytes, WadStorage::Automatic, true,
                                error));  // same entry ignoring case
    EXPECT_FALSE(
        writer.AddFile("A\\B\\C.BIN\\D.BIN", bytes, WadStorage::Automatic, true, error));  // under a file
    EXPECT_FALSE(writer.AddFile("A\\b", bytes, WadStorage::Automatic, true, error));  // a file over a folder
    EXPECT_TRUE(writer.AddFile("A.OLD\\C.BIN", bytes, WadStorage::Automatic, true, error));
    // Only C.BIN and the A.OLD entry count; the three refused names between them leave no trace.
    EXPECT_EQ(writer.FileCount(), 2);
    ASSERT_EQ(writer.Warnings().size(), 1u);
    EXPECT_NE(writer.Warnings()[0].find("has a dot"), std::string::npos);
}

TEST(WadTool, ExtractingAHostileTableWritesNothingOutsideTheTargetFolder) {
    // A table whose folders and files are named to climb out.
    R2Tree tree;
    tree.Init(WadArchive::kTocNodeBytes, WadArchive::kTocNameBytes, WadArchive::kTocValueBytes);
    tree.BeginBlock("wad");
    for (const char* folder : {"..", "SAFE"}) {
        tree.BeginBlock(folder);
        for (const char* file : {"..", "/etc", "ok.txt"}) {
            tree.BeginBlock(file);
            tree.Nodes().AddBool("compressed", 0, 1);
            tree.Nodes().AddInt("size", 2, 0);
            tree.Nodes().AddFile("file", 0);
            tree.EndBlock(file);
        }
        tree.EndBlock(folder);
    }
    tree.EndBlock("wad");
    Bytes toc;
    ASSERT_TRUE(tree.SaveToImage(toc));
    const Bytes data = {'h', 'i'};

    WadArchive archive;
    ASSERT_EQ(archive.OpenFromMemory(toc, data), WadArchive::kDone);
    std::int32_t refused = 0;
    std::vector<WadListEntry> listed = ListWadEntries(archive, &refused);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, "SAFE\\ok.txt");
    // A refused folder counts once and its files aren't counted separately: one for "..", plus
    // ".." and "/etc" inside SAFE.
    EXPECT_EQ(refused, 3);  // the ".." folder and two files of SAFE

    test::TempDir dir;
    // The target sits two levels down so that a name climbing one or two levels would still land
    // inside the temporary directory, where the comparison below would show it.
    fs::create_directories(dir.path() / "a" / "b");
    std::int32_t written = 0;
    std::string error;
    ASSERT_TRUE(ExtractWadEntries(archive, (dir.path() / "a" / "b").string(), "", written, error)) << error;
    EXPECT_EQ(written, 1);
    std::vector<std::pair<std::string, std::string>> expected = {{"a\\b\\SAFE\\ok.txt", "hi"}};
    EXPECT_EQ(FolderFiles(dir.path()), expected);
}

TEST(WadTool, ATableTheReaderCouldNotHoldIsRefusedWhenBuilt) {
    const Bytes bytes = {7};
    WadWriter writer;
    std::string error;
    // A stored file takes 72 node bytes (a block and three values): 8,000
    // files fit the reader's 600,100 bytes, 9,000 do not.
    for (int i = 0; i < 9000; ++i) {
        ASSERT_TRUE(writer.AddFile("D\\F" + std::to_string(i), bytes, WadStorage::Stored, true, error))
            << error;
        // The 8,000th file has just been added: 8,000 x 72 = 576,000 bytes fits, while 9,000 x 72
        // = 648,000 doesn't. Building here also shows that a build leaves the writer open to more
        // files.
        if (i == 7999) {
            Bytes toc;
            Bytes data;
            ASSERT_TRUE(writer.Build(toc, data, error)) << error;
            WadArchive archive;
            ASSERT_EQ(archive.OpenFromMemory(toc, data), WadArchive::kDone);
            EXPECT_EQ(archive.CountEntries("D", nullptr), 8000);
        }
    }
    Bytes toc;
    Bytes data;
    // The adds all succeeded; the limit is enforced only when the table is built.
    EXPECT_FALSE(writer.Build(toc, data, error));
    EXPECT_NE(error.find("does not fit"), std::string::npos);
}

// A writer that was reset builds what a new writer builds from the same files.
TEST(WadTool, AResetWriterBuildsLikeANewOne) {
    const Bytes clubs(3000, 'c');
    const Bytes small = {1, 2, 3};
    std::string error;
    WadWriter used;
    // Leaves both a name and stored bytes behind for the reset to clear.
    ASSERT_TRUE(used.AddFile("OLD\\GONE.BIN", clubs, WadStorage::Compressed, true, error)) << error;
    used.Reset();
    EXPECT_EQ(used.FileCount(), 0);
    EXPECT_EQ(used.BytesStored(), 0);
    WadWriter fresh;
    for (WadWriter* w : {&used, &fresh}) {
        ASSERT_TRUE(w->AddFile("A\\CLUBS.BIN", clubs, WadStorage::Automatic, true, error)) << error;
        ASSERT_TRUE(w->AddFile("A\\SMALL.BIN", small, WadStorage::Stored, false, error)) << error;
    }
    Bytes usedToc, usedData, freshToc, freshData;
    ASSERT_TRUE(used.Build(usedToc, usedData, error)) << error;
    ASSERT_TRUE(fresh.Build(freshToc, freshData, error)) << error;
    // Table and data are compared byte for byte, so a leftover name or a shifted data offset in
    // the reused writer would show up.
    EXPECT_EQ(usedToc, freshToc);
    EXPECT_EQ(usedData, freshData);
    EXPECT_TRUE(used.AddFile("OLD\\GONE.BIN", small, WadStorage::Stored, true, error))
        << error;  // no clash left
}
