/*
 * Checks reading named entries from a WAD archive, which consists of a table of contents and one
 * block of file data. The tests build both parts with WadWriter, or with TocBuilder where an entry
 * needs odd values, open them from memory or from a temporary folder, and compare loaded bytes
 * with the originals. LoadFile prefers a loose file under the base folder, while ReadFile looks in
 * the archive only. The base folder is shared by the whole process, so BaseFolderScope sets it for
 * one test and puts it back. Damaged tables, cut data and paths that lead out of the root must end
 * in a code, a null block or size 0.
 */
#include "base/wad_archive.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/r2_tree.h"
#include "base/zip_stream.h"
#include "platform/path.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/wad_writer.h"

using namespace varnok;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The literal has 17 characters, and the modulus leaves out its terminating zero.
Bytes Repetitive(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>("varnok club data "[i % 17]);
    return b;
}

// The same seed gives the same bytes in each run. Unsigned arithmetic wraps, which the generator
// relies on, and the top byte is taken because the low bits of such a generator repeat after short
// periods.
Bytes Noise(std::size_t n, std::uint32_t seed) {
    Bytes b(n);
    for (auto& x : b) {
        seed = seed * 1103515245u + 12345u;
        x = static_cast<std::uint8_t>(seed >> 24);
    }
    return b;
}

Bytes Deflated(const Bytes& raw) {
    ZipStream zip;
    zip.SetHeap(nullptr);
    // Data that does not shrink can come out slightly longer than it went in, hence the spare 1024
    // bytes.
    Bytes out(raw.size() + 1024);
    // Goes in as the room in the buffer and comes back as the compressed length, to which the
    // buffer is then cut.
    std::uint32_t length = static_cast<std::uint32_t>(out.size());
    EXPECT_NE(zip.Compress(raw.data(), static_cast<std::uint32_t>(raw.size()), out.data(), &length), nullptr);
    out.resize(length);
    return out;
}

// Restores the base folder of relative game paths when a test ends.
class BaseFolderScope {
public:
    // The old folder is saved in the initialiser, before the body replaces it.
    explicit BaseFolderScope(const std::filesystem::path& folder) : saved_(platform::BaseFolder()) {
        platform::SetBaseFolder(folder.string());
    }
    // Runs on an early return from a failed ASSERT too, so the next test does not inherit a folder
    // that is gone. Declare the scope after its TempDir, so that the base folder is restored
    // before the directory object is destroyed.
    ~BaseFolderScope() { platform::SetBaseFolder(saved_); }

private:
    std::string saved_;
};

// One value of a hand-made file block.
struct Value {
    // Selects which Add call TocBuilder::File makes for this value.
    enum Kind { Int, Bool, File } kind;
    const char* name;
    // The number itself, a flag of 0 or 1, or for File the offset in the data block.
    std::int32_t value;
};

// A table of contents written value by value, for entries our writer would
// never produce. Each file lies in folder "D".
class TocBuilder {
public:
    // Leaves the blocks "wad" and "D" open, so that each File call adds its block inside "D".
    TocBuilder() {
        tree_.Init(WadArchive::kTocNodeBytes, WadArchive::kTocNameBytes, WadArchive::kTocValueBytes);
        tree_.BeginBlock("wad");
        tree_.BeginBlock("D");
    }
    // Adds one entry with just the values listed, in that order, so a test can leave out a value
    // or give a wrong one. Returns the builder so that calls can be chained.
    TocBuilder& File(const char* name, std::initializer_list<Value> values) {
        tree_.BeginBlock(name);
        for (const Value& v : values) {
            if (v.kind == Value::Int) tree_.Nodes().AddInt(v.name, v.value, v.value ^ 1);
            if (v.kind == Value::Bool) tree_.Nodes().AddBool(v.name, static_cast<std::uint8_t>(v.value), 7);
            if (v.kind == Value::File) tree_.Nodes().AddFile(v.name, static_cast<std::uint32_t>(v.value));
        }
        tree_.EndBlock(name);
        return *this;
    }
    // Closes the two blocks the constructor opened, the inner one first. Call it once, after the
    // last File.
    Bytes Image() {
        tree_.EndBlock("D");
        tree_.EndBlock("wad");
        Bytes image;
        EXPECT_TRUE(tree_.SaveToImage(image));
        return image;
    }

private:
    R2Tree tree_;
};

Value I(const char* name, std::int32_t v) {
    return {Value::Int, name, v};
}
Value B(const char* name, std::int32_t v) {
    return {Value::Bool, name, v};
}
// The value is always named "file"; its number is where the entry starts in the data block.
Value F(std::int32_t offset) {
    return {Value::File, "file", offset};
}

// The archive every test starts from: compressed, stored, lazy and nested
// entries with known bytes.
struct Sample {
    Bytes clubs = Repetitive(50000);  // compresses well
    Bytes noise = Noise(3000, 7);     // stays stored under Automatic
    Bytes raw = Text("stored on purpose");
    Bytes lazy = Text("not preloaded");
    Bytes toc;
    Bytes data;

    // Uses EXPECT because a constructor cannot use the ASSERT macros, which return from the
    // function.
    Sample() {
        WadWriter w;
        std::string error;
        EXPECT_TRUE(w.AddFile("ASSETS\\WORLD\\CLUBS.BIN", clubs, WadStorage::Automatic, true, error))
            << error;
        EXPECT_TRUE(w.AddFile("ASSETS\\WORLD\\NOISE.BIN", noise, WadStorage::Automatic, true, error))
            << error;
        // Forward slashes and a lower-case extension are deliberate: lookups must find the entry
        // by other spellings, while folder listings show the name as it was added.
        EXPECT_TRUE(w.AddFile("ASSETS/WORLD/RAW.bin", raw, WadStorage::Stored, true, error)) << error;
        // The false argument turns preloading off; IsPreload later answers 0 for this entry.
        EXPECT_TRUE(w.AddFile("ASSETS\\ENGLISH\\MENU\\LAZY.DAT", lazy, WadStorage::Compressed, false, error))
            << error;
        EXPECT_TRUE(w.Build(toc, data, error)) << error;
    }
};

// Loads through the form that hands back the size with the block; the
// archive's last size must agree with it on this thread.
Bytes Load(WadArchive& archive, const char* path) {
    // No real size is -1, so a load that leaves the size unset shows up in the comparison below.
    std::int32_t size = -1;
    // The caller owns the returned block and frees it with delete[], which the array form of
    // unique_ptr does.
    std::unique_ptr<std::uint8_t[]> block(archive.LoadFile(path, size));
    EXPECT_EQ(size, archive.GetLastSize()) << path;
    // A refused or missing file gives an empty vector, which the path tests use as their expected
    // value.
    if (!block) return {};
    return Bytes(block.get(), block.get() + size);
}

class WadArchiveTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running on an archive that is not open.
    void SetUp() override { ASSERT_EQ(archive.OpenFromMemory(sample.toc, sample.data), WadArchive::kDone); }
    // Declared before the archive and therefore destroyed after it, so the bytes passed to
    // OpenFromMemory outlive the archive.
    Sample sample;
    WadArchive archive;
};

}  // namespace

TEST_F(WadArchiveTest, LoadsEveryEntryWhateverTheSpellingOfItsPath) {
    // The paths vary letter case and separators, add a device prefix with a version suffix, or
    // start with a separator or a dot folder. All of them must lead to the same entries.
    struct Case {
        const char* path;
        const Bytes* expected;
    } cases[] = {
        {"ASSETS\\WORLD\\CLUBS.BIN", &sample.clubs},
        {"assets/world/clubs.bin", &sample.clubs},
        {"host0:ASSETS\\WORLD\\CLUBS.BIN;1", &sample.clubs},
        {"\\ASSETS\\WORLD\\NOISE.BIN", &sample.noise},
        {".\\ASSETS\\WORLD\\RAW.BIN", &sample.raw},
        {"ASSETS\\ENGLISH\\MENU\\LAZY.DAT", &sample.lazy},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(archive, c.path), *c.expected) << c.path;
        EXPECT_EQ(archive.GetLastSize(), static_cast<std::int32_t>(c.expected->size())) << c.path;
        EXPECT_EQ(archive.GetFileSize(c.path), static_cast<std::int32_t>(c.expected->size())) << c.path;
    }
}

TEST_F(WadArchiveTest, ReadsIntoACallersBufferOnlyWhenItFits) {
    Bytes buffer(sample.clubs.size());
    // With a buffer passed in, LoadFile returns that same buffer, so there is no block to free.
    EXPECT_EQ(archive.LoadFile("ASSETS\\WORLD\\CLUBS.BIN", buffer.data(), buffer.size()), buffer.data());
    EXPECT_EQ(buffer, sample.clubs);
    EXPECT_EQ(archive.LoadFile("ASSETS\\WORLD\\CLUBS.BIN", buffer.data(), buffer.size() - 1), nullptr);
    // The buffer is really much larger. The size argument decides, and it is one byte short of the
    // entry.
    EXPECT_EQ(archive.ReadFile("ASSETS\\WORLD\\RAW.BIN", buffer.data(), sample.raw.size() - 1),
              WadArchive::kBadArguments);
}

TEST_F(WadArchiveTest, ACacheEntryFilledByTheFirstReadServesTheNext) {
    WadCacheEntry cache;
    // A null buffer makes LoadFile allocate, and the empty cache entry receives what the lookup
    // found.
    std::unique_ptr<std::uint8_t[]> first(
        archive.LoadFile("ASSETS\\WORLD\\CLUBS.BIN", nullptr, 0, nullptr, &cache));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.compressed, 1);
    EXPECT_EQ(cache.uncompressedSize, static_cast<std::int32_t>(sample.clubs.size()));
    EXPECT_GT(cache.size, 0);
    // The cache now stands in for the path.
    std::int32_t size = 0;
    // The path names no entry, so a successful load shows that the filled cache entry is used and
    // the path is not looked up.
    std::unique_ptr<std::uint8_t[]> again(
        archive.LoadFile("ASSETS\\WORLD\\NO_SUCH.BIN", size, nullptr, 0, nullptr, &cache));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Bytes(again.get(), again.get() + size), sample.clubs);
}

TEST_F(WadArchiveTest, MissingEntriesAndBadArgumentsGiveTheirCodes) {
    Bytes buffer(16);
    std::int32_t size = -1;
    EXPECT_EQ(archive.LoadFile("ASSETS\\NOWHERE\\CLUBS.BIN"), nullptr);
    EXPECT_EQ(archive.ReadFile("ASSETS\\NOWHERE\\CLUBS.BIN", buffer.data(), buffer.size()),
              WadArchive::kNotFound);
    EXPECT_EQ(archive.ReadFile("ASSETS\\WORLD\\MISSING.BIN", buffer.data(), buffer.size()),
              WadArchive::kNotFound);
    // A null path gives kBadArguments, whereas a well-formed path to nothing gives kNotFound.
    EXPECT_EQ(archive.GetEntrySize(nullptr, &size), WadArchive::kBadArguments);
    EXPECT_EQ(archive.ReadFile(nullptr, buffer.data(), buffer.size()), WadArchive::kBadArguments);
    EXPECT_EQ(archive.LoadFile(""), nullptr);
    // GetFileSize has no error code: 0 can mean a missing entry as well as an empty one.
    EXPECT_EQ(archive.GetFileSize("ASSETS\\WORLD\\MISSING.BIN"), 0);
    // A file at the top level has itself as folder part and is never found.
    EXPECT_EQ(archive.ReadFile("ASSETS", buffer.data(), buffer.size()), WadArchive::kNotFound);
    // An open archive has to be closed before it can take another table.
    EXPECT_EQ(archive.OpenFromMemory(sample.toc, sample.data), WadArchive::kAlreadyOpen);

    // Without a table the calls that return codes answer kNotOpen, while CountEntries just counts
    // 0.
    WadArchive closed;
    EXPECT_EQ(closed.ReadFile("ASSETS\\WORLD\\RAW.BIN", buffer.data(), buffer.size()), WadArchive::kNotOpen);
    EXPECT_EQ(closed.GetEntrySize("ASSETS\\WORLD\\RAW.BIN", &size), WadArchive::kNotOpen);
    EXPECT_EQ(closed.CountEntries("ASSETS\\WORLD", nullptr), 0);
}

TEST_F(WadArchiveTest, EntrySizesFollowTheWayTheEntryIsKept) {
    std::int32_t size = 0;
    // A stored entry reports its stored bytes, a compressed one its size after inflating, 50000
    // for CLUBS.BIN. This is the size a ReadFile buffer needs.
    EXPECT_EQ(archive.GetEntrySize("ASSETS\\WORLD\\RAW.BIN", &size), WadArchive::kDone);
    EXPECT_EQ(size, static_cast<std::int32_t>(sample.raw.size()));
    EXPECT_EQ(archive.GetEntrySize("ASSETS\\WORLD\\CLUBS.BIN", &size), WadArchive::kDone);
    EXPECT_EQ(size, static_cast<std::int32_t>(sample.clubs.size()));
}

TEST_F(WadArchiveTest, FolderListingCountingAndPreloadFlags) {
    // The name is both input and output. Empty asks for the first entry; after that each call
    // replaces the name with the one that follows it. At the end the call stops giving kDone and
    // leaves the name empty, ready for a new pass.
    char name[WadArchive::kNameBufferSize] = "";
    std::vector<std::string> names;
    while (archive.NextEntryName("ASSETS\\WORLD", name) == WadArchive::kDone) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"CLUBS.BIN", "NOISE.BIN", "RAW.bin"}));
    EXPECT_STREQ(name, "");
    // A name that is not in the folder gives no position to go on from, and the buffer stays as it
    // was.
    std::strcpy(name, "ABSENT.BIN");
    EXPECT_EQ(archive.NextEntryName("ASSETS\\WORLD", name), WadArchive::kNotFound);
    EXPECT_STREQ(name, "ABSENT.BIN");
    EXPECT_EQ(archive.NextEntryName(nullptr, name), WadArchive::kBadArguments);

    EXPECT_EQ(archive.CountEntries("ASSETS\\WORLD", nullptr), 3);
    EXPECT_EQ(archive.CountEntries("ASSETS\\WORLD", "BIN"), 2);  // extensions compare case-sensitively
    EXPECT_EQ(archive.CountEntries("ASSETS", nullptr), 2);       // WORLD and ENGLISH
    EXPECT_EQ(archive.CountEntries("ASSETS\\NOWHERE", nullptr), 0);

    EXPECT_EQ(archive.IsPreload("ASSETS\\WORLD", "CLUBS.BIN"), 1);
    EXPECT_EQ(archive.IsPreload("ASSETS\\ENGLISH\\MENU", "LAZY.DAT"), 0);
    // The flag and the error codes share one return value, so a caller must compare with 1 and not
    // just test for non-zero.
    EXPECT_EQ(archive.IsPreload("ASSETS\\WORLD", "ABSENT.BIN"), WadArchive::kNotFound);
    EXPECT_EQ(archive.IsPreload(nullptr, "CLUBS.BIN"), WadArchive::kBadArguments);
}

TEST_F(WadArchiveTest, AFolderPathEndsAtItsFirstDot) {
    R2Block a;
    R2Block b;
    // The path is cut to "ASSETS\\WORLD": the folder after the dot is dropped too, so it need not
    // exist. Both walks must end at the same node.
    ASSERT_EQ(archive.WalkFolders("ASSETS\\WORLD.OLD\\IGNORED", a), WadArchive::kDone);
    ASSERT_EQ(archive.WalkFolders("assets\\world", b), WadArchive::kDone);
    EXPECT_EQ(a.node, b.node);
    EXPECT_EQ(archive.WalkFolders("ASSETS\\NOWHERE", a), WadArchive::kNotFound);
    EXPECT_EQ(archive.WalkFolders("", a), WadArchive::kBadArguments);
}

TEST(WadArchive, OpensFromDiskAndPrefersALooseFile) {
    test::TempDir dir;
    Sample sample;
    dir.write("library/wad.r2", std::string(sample.toc.begin(), sample.toc.end()));
    dir.write("library/wad.r2f", std::string(sample.data.begin(), sample.data.end()));
    // The loose copy has the same path as an archive entry but other bytes, so the result tells
    // which one was read.
    dir.write("assets/world/Raw.bin", "loose copy");
    BaseFolderScope base(dir.path());

    WadArchive archive;
    archive.SetPaths(WadArchive::kDefaultTocPath, WadArchive::kDefaultDataPath);
    ASSERT_EQ(archive.Open(), WadArchive::kDone);
    EXPECT_EQ(archive.Open(), WadArchive::kAlreadyOpen);
    EXPECT_EQ(Load(archive, "ASSETS\\WORLD\\CLUBS.BIN"), sample.clubs);
    // Asked for in capitals and found under a differently spelled name on disk. The 10 bytes of
    // "loose copy" win over the 17 in the archive, and GetFileSize follows the same preference.
    EXPECT_EQ(Load(archive, "ASSETS\\WORLD\\RAW.BIN"), Text("loose copy"));
    EXPECT_EQ(archive.GetLastSize(), 10);
    EXPECT_EQ(archive.GetFileSize("ASSETS\\WORLD\\RAW.BIN"), 10);
    Bytes buffer(sample.raw.size());
    EXPECT_EQ(archive.ReadFile("ASSETS\\WORLD\\RAW.BIN", buffer.data(), buffer.size()), WadArchive::kDone);
    EXPECT_EQ(buffer, sample.raw);  // ReadFile reads the archive only

    archive.Close();
    EXPECT_FALSE(archive.IsOpen());
    // CLUBS.BIN exists in the archive only, so nothing is left to load once it is closed.
    EXPECT_EQ(Load(archive, "ASSETS\\WORLD\\CLUBS.BIN"), Bytes());
    EXPECT_EQ(Load(archive, "ASSETS\\WORLD\\RAW.BIN"), Text("loose copy"));  // loose files need no archive
}

TEST(WadArchive, RefusesPathsThatClimbOutOfTheDataRoot) {
    test::TempDir dir;
    dir.write("secret.txt", "outside");
    dir.write("data/library/placeholder", "");
    // The root is the inner folder "data", which puts secret.txt one level above it.
    BaseFolderScope base(dir.path() / "data");
    Sample sample;
    WadArchive archive;
    ASSERT_EQ(archive.OpenFromMemory(sample.toc, sample.data), WadArchive::kDone);
    // The platform layer does reach the file by this path, so the refusals below come from the
    // archive and not from a file that cannot be found.
    ASSERT_TRUE(platform::FileExists("..\\secret.txt"));
    Bytes buffer(64);
    std::int32_t size = 0;
    // The fourth path stays inside the root and names a real entry, yet it is refused as well: a
    // \"..\" part is enough. In the fifth, the device prefix must not hide it.
    for (const char* path : {"..\\secret.txt", "../secret.txt", "ASSETS\\..\\..\\secret.txt",
                             "ASSETS\\WORLD\\..\\WORLD\\CLUBS.BIN", "host0:..\\secret.txt"}) {
        EXPECT_EQ(archive.LoadFile(path), nullptr) << path;
        EXPECT_EQ(archive.GetFileSize(path), 0) << path;
        EXPECT_EQ(archive.ReadFile(path, buffer.data(), buffer.size()), WadArchive::kBadArguments) << path;
        EXPECT_EQ(archive.GetEntrySize(path, &size), WadArchive::kBadArguments) << path;
    }
}

// A leading separator means the data root, for loose files as for entries;
// no spelling reaches a host file outside the root.
TEST(WadArchive, AbsolutePathsResolveInsideTheDataRoot) {
    test::TempDir dir;
    dir.write("outside.txt", "host file");
    dir.write("data/assets/world/Raw.bin", "loose copy");
    dir.write("data/etc/hostname", "inside the root");
    BaseFolderScope base(dir.path() / "data");
    Sample sample;
    WadArchive archive;
    ASSERT_EQ(archive.OpenFromMemory(sample.toc, sample.data), WadArchive::kDone);
    // A real absolute path to an existing file. Taken from the data root it names nothing, so the
    // load must come back empty.
    const std::string hostPath = (dir.path() / "outside.txt").string();
    ASSERT_TRUE(platform::FileExists(hostPath));

    // RAW.BIN has a loose copy under the root and CLUBS.BIN has none, so the rows cover both
    // sources with a leading separator.
    struct Case {
        std::string path;
        Bytes expected;  // empty: refused or missing
    } cases[] = {
        {"\\ASSETS\\WORLD\\RAW.BIN", Text("loose copy")},
        {"/assets/world/raw.bin", Text("loose copy")},
        {"\\\\ASSETS\\WORLD\\RAW.BIN", Text("loose copy")},
        {".\\ASSETS\\WORLD\\RAW.BIN", Text("loose copy")},
        {"\\ASSETS\\WORLD\\CLUBS.BIN", sample.clubs},
        {"/etc/hostname", Text("inside the root")},
        {hostPath, {}},
        {"\\..\\outside.txt", {}},
        {"..\\outside.txt", {}},
        {"/../outside.txt", {}},
        {"ASSETS/../../outside.txt", {}},
        {"\\", {}},
        {"/", {}},
        {"..", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(archive, c.path.c_str()), c.expected) << c.path;
        // Refused paths have an empty expected value, so their size must be 0.
        EXPECT_EQ(archive.GetFileSize(c.path.c_str()), static_cast<std::int32_t>(c.expected.size()))
            << c.path;
    }
}

// Two threads load files of different sizes through one archive and one file
// utility; each must get its own file's size with its block.
TEST(WadArchive, LoadedSizeIsNotSharedBetweenThreads) {
    test::TempDir dir;
    const std::string small = "twelve bytes";
    // 200000 bytes against 12: a size taken from the other thread would give a block of the wrong
    // length.
    const Bytes big = Repetitive(200000);
    dir.write("data/loose/SMALL.TXT", small);
    dir.write("data/loose/BIG.TXT", std::string(big.begin(), big.end()));
    BaseFolderScope base(dir.path() / "data");
    Sample sample;
    WadArchive archive;
    ASSERT_EQ(archive.OpenFromMemory(sample.toc, sample.data), WadArchive::kDone);
    FileUtil files;

    struct Job {
        const char* archivePath;
        const Bytes* archiveBytes;
        const char* loosePath;
        Bytes looseBytes;
        // Each thread counts in its own job, so the counter needs no lock; it is read after the
        // join.
        int mismatches = 0;
    };
    Job jobs[2] = {{"ASSETS\\WORLD\\RAW.BIN", &sample.raw, "LOOSE\\SMALL.TXT", Text(small)},
                   {"ASSETS\\WORLD\\CLUBS.BIN", &sample.clubs, "LOOSE\\BIG.TXT", big}};
    std::mutex mutex;
    std::condition_variable ready;
    // Guarded by the mutex. The loops start once it reaches 2.
    int waiting = 0;
    auto run = [&](Job& job) {
        {
            // Both threads start their loops together.
            std::unique_lock lock(mutex);
            ++waiting;
            ready.notify_all();
            // The predicate covers wake-ups without cause and lets the second thread pass without
            // waiting, as it finds the count already at 2.
            ready.wait(lock, [&] { return waiting == 2; });
        }
        for (int i = 0; i < 200; ++i) {
            std::int32_t size = 0;
            // Each round loads an archive entry, a loose file through the archive and the same
            // loose file through FileUtil. The null test comes first in each check, as a vector
            // cannot be built from a null block.
            std::unique_ptr<std::uint8_t[]> packed(archive.LoadFile(job.archivePath, size));
            if (!packed || Bytes(packed.get(), packed.get() + size) != *job.archiveBytes) ++job.mismatches;
            std::unique_ptr<std::uint8_t[]> loose(archive.LoadFile(job.loosePath, size));
            if (!loose || Bytes(loose.get(), loose.get() + size) != job.looseBytes) ++job.mismatches;
            std::unique_ptr<std::uint8_t[]> direct(files.LoadWholeFile(job.loosePath, size));
            if (!direct || Bytes(direct.get(), direct.get() + size) != job.looseBytes) ++job.mismatches;
        }
    };
    // std::thread copies its arguments; std::ref makes it work on jobs[1] itself, so that its
    // count can be read here.
    std::thread other(run, std::ref(jobs[1]));
    run(jobs[0]);
    // Joining comes before the counts are read, and it also keeps the lambda's captured locals
    // alive while the other thread uses them.
    other.join();
    EXPECT_EQ(jobs[0].mismatches, 0);
    EXPECT_EQ(jobs[1].mismatches, 0);
}

TEST(WadArchive, AStoredEntryReadsExactlyItsStoredBytes) {
    // "size uncompressed" on a stored entry must neither size the buffer nor
    // the read: the entry is its 5 stored bytes.
    Bytes data = Text("12345");
    // The claims lie below, at and far above the true size of 5, and each must give the same
    // result.
    for (std::int32_t claimed : {0, 3, 5, 4000}) {
        Bytes toc =
            TocBuilder()
                .File("S.BIN", {I("size uncompressed", claimed), B("compressed", 0), I("size", 5), F(0)})
                .Image();
        WadArchive archive;
        ASSERT_EQ(archive.OpenFromMemory(toc, data), WadArchive::kDone);
        std::int32_t size = 0;
        EXPECT_EQ(archive.GetEntrySize("D\\S.BIN", &size), WadArchive::kDone);
        EXPECT_EQ(size, 5) << claimed;
        EXPECT_EQ(Load(archive, "D\\S.BIN"), data) << claimed;
        EXPECT_EQ(archive.GetLastSize(), 5);
    }
}

TEST(WadArchive, HandMadeEntriesWithBadValuesAreRefusedWithTheirCodes) {
    // Repetitive data, so the compressed form is much shorter than the 4000 bytes it stands for.
    const Bytes raw = Repetitive(4000);
    const Bytes packed = Deflated(raw);
    const auto n = static_cast<std::int32_t>(packed.size());
    const auto full = static_cast<std::int32_t>(raw.size());
    Bytes data = packed;
    // Four plain bytes follow the compressed ones, so offset n is where \"abcd\" starts and n + 4
    // is the end of the data.
    data.insert(data.end(), {'a', 'b', 'c', 'd'});

    struct Case {
        const char* name;
        std::initializer_list<Value> values;
        std::int32_t code;
    };
    // SHORT and LONG claim 4010 and 3990 bytes for a stream that gives 4000, so inflating fails.
    // NOTZLIB points at \"abcd\", which is no compressed stream. PASTEND wants 5 bytes where 4 are
    // left. NOSIZE has no flag, so it counts as compressed and lacks the unpacked size it then
    // needs.
    const Case cases[] = {
        // A missing "compressed" value counts as compressed.
        {"NOFLAG.BIN", {I("size uncompressed", full), I("size", n), F(0)}, WadArchive::kDone},
        {"SHORT.BIN", {I("size uncompressed", full + 10), I("size", n), F(0)}, WadArchive::kInflateFailed},
        {"LONG.BIN", {I("size uncompressed", full - 10), I("size", n), F(0)}, WadArchive::kInflateFailed},
        {"NOTZLIB.BIN",
         {I("size uncompressed", 4), B("compressed", 1), I("size", 4), F(n)},
         WadArchive::kInflateFailed},
        {"PASTEND.BIN", {B("compressed", 0), I("size", 5), F(n)}, WadArchive::kDamagedEntry},
        {"FAROFF.BIN", {B("compressed", 0), I("size", 1), F(0x7FFFFFF0)}, WadArchive::kDamagedEntry},
        {"NEGATIVE.BIN", {B("compressed", 0), I("size", -4), F(0)}, WadArchive::kDamagedEntry},
        {"NOSIZE.BIN", {I("size", n), F(0)}, WadArchive::kDamagedEntry},
        {"BOMB.BIN", {I("size uncompressed", 0x7FFFFFFF), I("size", n), F(0)}, WadArchive::kDamagedEntry},
        {"NOFILE.BIN", {B("compressed", 0), I("size", 4)}, WadArchive::kNotFound},
    };
    TocBuilder builder;
    for (const Case& c : cases) builder.File(c.name, c.values);
    Bytes toc = builder.Image();
    WadArchive archive;
    ASSERT_EQ(archive.OpenFromMemory(toc, data), WadArchive::kDone);

    // Roomy enough for the 4010 bytes of SHORT.BIN, so that entry fails for its data and not for
    // the buffer. BOMB.BIN claims far more than this, and must still give kDamagedEntry rather
    // than kBadArguments.
    Bytes buffer(8192);
    for (const Case& c : cases) {
        const std::string path = std::string("D\\") + c.name;
        EXPECT_EQ(archive.ReadFile(path.c_str(), buffer.data(), buffer.size()), c.code) << c.name;
        std::unique_ptr<std::uint8_t[]> loaded(archive.LoadFile(path.c_str()));
        // LoadFile gives no code, so any result other than kDone must appear as null.
        EXPECT_EQ(loaded != nullptr, c.code == WadArchive::kDone) << c.name;
    }
    EXPECT_EQ(Load(archive, "D\\NOFLAG.BIN"), raw);
}

TEST(WadArchive, AMissingDataFileMakesEveryEntryDamaged) {
    test::TempDir dir;
    Sample sample;
    dir.write("library/wad.r2", std::string(sample.toc.begin(), sample.toc.end()));
    BaseFolderScope base(dir.path());
    WadArchive archive;
    archive.SetPaths(WadArchive::kDefaultTocPath, WadArchive::kDefaultDataPath);
    // Opening succeeds with the table alone. The missing data shows only when an entry is read, so
    // kDone from Open does not promise readable entries.
    ASSERT_EQ(archive.Open(), WadArchive::kDone);
    Bytes buffer(sample.clubs.size());
    EXPECT_EQ(archive.ReadFile("ASSETS\\WORLD\\RAW.BIN", buffer.data(), buffer.size()),
              WadArchive::kDamagedEntry);
    EXPECT_EQ(archive.ReadFile("ASSETS\\WORLD\\CLUBS.BIN", buffer.data(), buffer.size()),
              WadArchive::kDamagedEntry);
    EXPECT_EQ(archive.LoadFile("ASSETS\\WORLD\\CLUBS.BIN"), nullptr);
}

TEST(WadArchive, UnsafeAndDuplicateNamesInATableOfContents) {
    Bytes data = Text("abcd");
    Bytes unsafe = TocBuilder()
                       .File("..", {B("compressed", 0), I("size", 4), F(0)})
                       .File("C:", {B("compressed", 0), I("size", 4), F(0)})
                       .File("GOOD.BIN", {B("compressed", 0), I("size", 4), F(0)})
                       .File("a\\b", {B("compressed", 0), I("size", 4), F(0)})
                       .Image();
    WadArchive archive;
    // Odd names do not make the table fail: the archive opens, and the listing and the count leave
    // out \"..\", \"C:\" and the name with a separator in it.
    ASSERT_EQ(archive.OpenFromMemory(unsafe, data), WadArchive::kDone);
    char name[WadArchive::kNameBufferSize] = "";
    std::vector<std::string> names;
    while (archive.NextEntryName("D", name) == WadArchive::kDone) names.push_back(name);
    EXPECT_EQ(names, std::vector<std::string>{"GOOD.BIN"});
    EXPECT_EQ(archive.CountEntries("D", nullptr), 1);

    // The same entry twice in one folder (names compare ignoring case).
    Bytes twice = TocBuilder()
                      .File("X.BIN", {B("compressed", 0), I("size", 4), F(0)})
                      .File("x.bin", {B("compressed", 0), I("size", 4), F(0)})
                      .Image();
    WadArchive dup;
    // A duplicate makes the whole table fail instead of one entry hiding the other, and the
    // archive stays closed.
    EXPECT_EQ(dup.OpenFromMemory(twice, data), WadArchive::kTocLoadFailed);
    EXPECT_FALSE(dup.IsOpen());
}

TEST(WadArchive, TruncatedOrCorruptedTablesNeverReadOutOfBounds) {
    Sample sample;
    WadArchive archive;
    EXPECT_EQ(archive.OpenFromMemory({}, sample.data), WadArchive::kTocLoadFailed);
    // Every cut of the table is refused (the header says how long it is).
    for (std::size_t cut = 0; cut < sample.toc.size(); cut += 7) {
        // The first cut is 0 bytes long; the step of 7 samples lengths up to the full table.
        Bytes toc(sample.toc.begin(), sample.toc.begin() + static_cast<std::ptrdiff_t>(cut));
        WadArchive a;
        EXPECT_EQ(a.OpenFromMemory(toc, sample.data), WadArchive::kTocLoadFailed) << cut;
    }
    // Flipped bytes either fail to open or give a clear result per load; a
    // load that succeeds returns as many bytes as it claims.
    for (std::size_t at = 0; at < sample.toc.size(); at += 3) {
        Bytes toc = sample.toc;
        // The XOR flips four bits, so the byte differs from the original whatever it was.
        toc[at] ^= 0x5A;
        WadArchive a;
        // Refusing the altered table is a valid outcome. If it opens, each path may be missing or
        // damaged, and those are skipped too.
        if (a.OpenFromMemory(toc, sample.data) != WadArchive::kDone) continue;
        for (const char* path :
             {"ASSETS\\WORLD\\CLUBS.BIN", "ASSETS\\WORLD\\RAW.BIN", "ASSETS\\ENGLISH\\MENU\\LAZY.DAT"}) {
            std::int32_t size = 0;
            if (a.GetEntrySize(path, &size) != WadArchive::kDone) continue;
            std::int32_t loaded = 0;
            std::unique_ptr<std::uint8_t[]> block(a.LoadFile(path, loaded));
            // A null block is accepted, since the size can look right while the data does not
            // inflate. Only a block that is returned must match the size announced by
            // GetEntrySize.
            if (block) {
                EXPECT_EQ(loaded, size) << at;
            }
        }
        // The result is not compared, as the flipped byte may have changed a name; the call makes
        // the listing code walk the altered tree.
        a.CountEntries("ASSETS\\WORLD", nullptr);
    }
    // A truncated data file: entries reaching past its end are damaged.
    Bytes shortData(sample.data.begin(),
                    sample.data.begin() + static_cast<std::ptrdiff_t>(sample.data.size() / 2));
    WadArchive cut;
    // The table is whole, so the archive opens although half of the data is gone.
    ASSERT_EQ(cut.OpenFromMemory(sample.toc, shortData), WadArchive::kDone);
    std::size_t damaged = 0;
    for (const char* path : {"ASSETS\\WORLD\\CLUBS.BIN", "ASSETS\\WORLD\\NOISE.BIN", "ASSETS\\WORLD\\RAW.BIN",
                             "ASSETS\\ENGLISH\\MENU\\LAZY.DAT"}) {
        std::int32_t size = 0;
        if (cut.GetEntrySize(path, &size) == WadArchive::kDamagedEntry) ++damaged;
    }
    // Which entries fall into the missing half depends on how the writer laid them out, so the
    // test asks for at least one.
    EXPECT_GE(damaged, 1u);
}
