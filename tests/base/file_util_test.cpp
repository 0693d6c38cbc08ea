/*
 * Exercises FileUtil's file access on real files in a temporary folder, and its path splitting on
 * plain strings. Tests that touch files use the FileUtilFiles fixture, which points the platform's
 * base folder at the temporary one, so that relative game paths with backslashes and another case
 * find the files written there; the path tests need no fixture. LastLength runs through the file
 * tests: it is state kept in the FileUtil object, set by GetLength and LoadWholeFile and left
 * alone when there is no file to measure.
 */
#include "base/file_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "base/block_heap.h"
#include "platform/path.h"
#include "tests/support/temp_dir.h"

using namespace varnok;

namespace {

// Relative game paths resolve inside a fresh temporary folder for the test.
class FileUtilFiles : public ::testing::Test {
protected:
    // The base folder is shared by the whole process, so the old value is kept for TearDown;
    // without that, later tests would resolve their paths in this test's folder.
    void SetUp() override {
        savedBase_ = platform::BaseFolder();
        platform::SetBaseFolder(dir_.path().string());
    }
    void TearDown() override { platform::SetBaseFolder(savedBase_); }

    // Constructed before SetUp asks for its path and destroyed after TearDown has put the old base
    // back, so the base folder does not outlive it.
    test::TempDir dir_;
    FileUtil files_;

private:
    std::string savedBase_;
};

// The length is passed separately so that zero bytes are compared too, instead of ending the
// string.
std::string Bytes(const std::uint8_t* data, std::int32_t length) {
    return std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
}

}  // namespace

TEST_F(FileUtilFiles, GamePathFindsFileWhateverItsCase) {
    // The count of 9 keeps the zero byte; built from the literal alone, the string would end after
    // two characters.
    const std::string content("\x01\x02\x00\xFFworld", 9);
    dir_.write("assets/world/X.BIN", content);
    const char* path = "ASSETS\\WORLD\\x.bin";

    EXPECT_EQ(files_.FileExists(path), 1);
    EXPECT_EQ(files_.GetLength(path), 9);
    EXPECT_EQ(files_.LastLength(), 9);

    // With neither buffer nor heap given, the caller owns the returned array and must release it
    // with delete[], as this unique_ptr does.
    std::unique_ptr<std::uint8_t[]> data(files_.LoadWholeFile(path));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data.get(), files_.LastLength()), content);

    std::FILE* file = FileUtil::Open(path, "rb");
    ASSERT_NE(file, nullptr);
    char head[4] = {};
    EXPECT_EQ(FileUtil::Read(head, 1, 4, file), 4);
    EXPECT_EQ(std::string(head, 4), content.substr(0, 4));
    FileUtil::CloseFile(file);

    // Nothing else passes for that file: a folder, a missing name, no name.
    for (const char* other :
         {"ASSETS\\WORLD", "ASSETS\\WORLD\\y.bin", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(other ? other : "<null>");
        EXPECT_EQ(files_.FileExists(other), 0);
        EXPECT_EQ(files_.GetLength(other), 0);
        EXPECT_EQ(files_.LoadWholeFile(other), nullptr);
        EXPECT_EQ(files_.LastLength(), 9);  // kept from the last file measured
    }
}

TEST_F(FileUtilFiles, LoadWholeFileEdges) {
    dir_.write("data/EMPTY.DAT", "");
    dir_.write("data/six.dat", "abcdef");

    // An empty file gives no block, but its length is recorded.
    ASSERT_EQ(files_.GetLength("data\\six.dat"), 6);
    // LastLength was 6 from the call above, so the 0 that follows shows the empty file was
    // measured. A missing file would have kept the 6, although both return null.
    EXPECT_EQ(files_.LoadWholeFile("DATA\\empty.dat"), nullptr);
    EXPECT_EQ(files_.LastLength(), 0);

    // Into a caller's buffer only when the file fits it.
    std::uint8_t buffer[8];
    std::memset(buffer, '-', sizeof buffer);
    // The size is checked before anything is read: the buffer keeps its dashes, and LastLength
    // tells the caller that 6 bytes are needed.
    EXPECT_EQ(files_.LoadWholeFile("data\\six.dat", buffer, 5), nullptr);
    EXPECT_EQ(files_.LastLength(), 6);
    EXPECT_EQ(Bytes(buffer, 8), "--------");
    // A capacity equal to the file's length is enough, because no terminator is added: the last
    // two dashes survive.
    EXPECT_EQ(files_.LoadWholeFile("data\\six.dat", buffer, 6), buffer);
    EXPECT_EQ(Bytes(buffer, 8), "abcdef--");

    files_.Reset();
    EXPECT_EQ(files_.LastLength(), 0);
}

TEST_F(FileUtilFiles, PathsOfMoreThan255CharactersAreRefused) {
    // Two folder levels keep every name within the host's limits.
    const std::string folder(200, 'f');
    const std::string fits = folder + "\\" + std::string(54, 'n');     // 255 characters
    const std::string tooLong = folder + "\\" + std::string(55, 'n');  // 256 characters
    ASSERT_EQ(fits.size(), 255u);
    dir_.write(folder + "/" + std::string(54, 'n'), "ok");
    // The file with the 256-character path exists as well, so the refusals below come from the
    // length and not from a missing file.
    dir_.write(folder + "/" + std::string(55, 'n'), "ok");

    char destination[FileUtil::kPathBufferSize + 16];
    std::memset(destination, '#', sizeof destination);
    EXPECT_EQ(FileUtil::CopyPath(fits.c_str(), destination), destination);
    EXPECT_EQ(std::string(destination), fits);
    EXPECT_EQ(FileUtil::CopyPath(tooLong.c_str(), destination), nullptr);
    EXPECT_STREQ(destination, "");
    EXPECT_EQ(destination[FileUtil::kPathBufferSize], '#');  // nothing written past the buffer
    EXPECT_EQ(FileUtil::CopyPath(nullptr, destination), nullptr);

    // The limit counts the path as the caller gives it. With the base folder in front the resolved
    // path is longer than 255 characters, and it still opens.
    std::FILE* file = FileUtil::Open(fits.c_str(), "rb");
    EXPECT_NE(file, nullptr);
    FileUtil::CloseFile(file);
    EXPECT_EQ(FileUtil::Open(tooLong.c_str(), "rb"), nullptr);
    EXPECT_EQ(FileUtil::Open(tooLong.c_str(), "wb"), nullptr);
    EXPECT_EQ(FileUtil::Open(nullptr, "rb"), nullptr);
    EXPECT_EQ(FileUtil::Open(fits.c_str(), nullptr), nullptr);
}

TEST_F(FileUtilFiles, StreamWrappers) {
    std::FILE* out = FileUtil::Open("LOG.TXT", "wb");
    ASSERT_NE(out, nullptr);
    const char text[] = "0123456789";
    EXPECT_EQ(FileUtil::Write(text, 1, 0, out), 0);
    EXPECT_EQ(FileUtil::Write(nullptr, 1, 4, out), 0);
    // The arguments are item size, then item count, and the result counts items as fwrite does:
    // five items of two bytes write all ten digits and return 5.
    EXPECT_EQ(FileUtil::Write(text, 2, 5, out), 5);
    FileUtil::CloseFile(out);
    FileUtil::CloseFile(nullptr);

    std::FILE* in = FileUtil::Open("log.txt", "rb");
    ASSERT_NE(in, nullptr);
    char buffer[16] = {};
    // Seek answers 1 for success and 0 for failure, the reverse of fseek, where 0 is success.
    EXPECT_EQ(FileUtil::Seek(in, 3, SEEK_SET), 1);
    EXPECT_EQ(FileUtil::Read(buffer, 1, 0, in), 0);
    EXPECT_EQ(FileUtil::Read(buffer, 0, 4, in), 0);
    EXPECT_EQ(FileUtil::Read(nullptr, 1, 4, in), 0);
    EXPECT_EQ(std::ftell(in), 3);  // the refused reads did not move the stream
    EXPECT_EQ(FileUtil::Read(buffer, 2, 2, in), 2);
    EXPECT_STREQ(buffer, "3456");
    EXPECT_EQ(FileUtil::Read(buffer, 4, 4, in), 0);  // only 3 bytes left: no whole item
    EXPECT_EQ(FileUtil::Seek(in, -1, SEEK_SET), 0);
    EXPECT_EQ(FileUtil::Seek(nullptr, 0, SEEK_SET), 0);
    EXPECT_EQ(FileUtil::Read(buffer, 1, 1, nullptr), 0);
    FileUtil::CloseFile(in);
}

TEST(FileUtilPaths, SplittingPaths) {
    // One path with the expected result and output of four functions. They treat mixed separators
    // differently: GetFileName cuts after the last slash or backslash, while GetDirectory cuts at
    // the last backslash and uses a slash only if there is none. So "a\\b/c.txt" has the name
    // "c.txt" but the folder "a".
    struct Case {
        const char* path;
        int nameResult;
        const char* name;
        int extResult;
        const char* ext;
        // Also 1 for a path without a separator, where the whole path comes back as the folder:
        // "NAME" gives "NAME".
        int dirResult;
        const char* dir;
        // 0 means nothing was stripped, but a path without an extension is still copied: "a/b/c"
        // gives 0 and "a/b/c".
        int stripResult;
        const char* stripped;
    };
    // "=" marks an output left untouched.
    const Case cases[] = {
        {"ASSETS\\WORLD\\CLUBS.BIN", 1, "CLUBS.BIN", 1, "BIN", 1, "ASSETS\\WORLD", 1, "ASSETS\\WORLD\\CLUBS"},
        {"a\\b/c.txt", 1, "c.txt", 1, "txt", 1, "a", 1, "a\\b/c"},  // slash after the last backslash
        {"a/b\\c", 1, "c", 0, "", 1, "a/b", 0, "a/b\\c"},
        {"a/b/c", 1, "c", 0, "", 1, "a/b", 0, "a/b/c"},
        {"NAME", 1, "NAME", 0, "", 1, "NAME", 0, "NAME"},
        {"my.file.tar", 1, "my.file.tar", 1, "tar", 1, "my.file.tar", 1, "my.file"},
        {"folder\\", 1, "", 0, "", 1, "folder", 0, "folder\\"},
        {"", 0, "=", 0, "", 0, "Error", 0, "="},
        {nullptr, 0, "=", 0, "", 0, "Error", 0, "="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "<null>");
        char out[64];
        // Set again before each call, so that an output left alone can be told from one written.
        // For a null path GetFileName and StripExtension leave the mark, while GetDirectory writes
        // "Error".
        std::strcpy(out, "=");
        EXPECT_EQ(FileUtil::GetFileName(c.path, out), c.nameResult);
        EXPECT_STREQ(out, c.name);
        std::strcpy(out, "=");
        EXPECT_EQ(FileUtil::GetExtension(c.path, out), c.extResult);
        EXPECT_STREQ(out, c.ext);
        std::strcpy(out, "=");
        EXPECT_EQ(FileUtil::GetDirectory(c.path, out), c.dirResult);
        EXPECT_STREQ(out, c.dir);
        std::strcpy(out, "=");
        EXPECT_EQ(FileUtil::StripExtension(c.path, out), c.stripResult);
        EXPECT_STREQ(out, c.stripped);
    }
    char path[] = "x";
    // A null output is refused even when the path itself is usable.
    EXPECT_EQ(FileUtil::GetFileName(path, nullptr), 0);
    EXPECT_EQ(FileUtil::GetDirectory(path, nullptr), 0);
    EXPECT_EQ(FileUtil::StripExtension(path, nullptr), 0);
}

// The name part the screens' loaders take of a resource path: a drive's
// colon also ends a folder part, and a null path gives an empty name.
TEST(FileUtilPaths, FileNamePartEndsAtTheLastSeparatorOrDrive) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"BG\\MENUBG1.PNG", "MENUBG1.PNG"},
        {"a\\b/c.txt", "c.txt"},
        {"C:ball.png", "ball.png"},
        {"C:\\x\\y.dff", "y.dff"},
        {"NAME", "NAME"},
        {"folder\\", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "<null>");
        // EXPECT_STREQ tells a null pointer from an empty string, so a null path has to yield a
        // real string here, not a null result.
        EXPECT_STREQ(FileNamePart(c.path), c.name);
    }
}

// The new extension comes without a dot and replaces what follows the last one: "a.b.c" with
// "long" becomes "a.b.long". A path without a dot, a null extension or too little room gives 0 and
// leaves the path as it was.
TEST(FileUtilPaths, ReplaceExtension) {
    struct Case {
        const char* path;
        const char* extension;
        // The buffer size the function is told, terminator included. The array in the loop stays
        // kPathBufferSize bytes long, so the rows with 5 test the check without risking the
        // memory.
        std::size_t capacity;
        int result;
        const char* expected;
    };
    const Case cases[] = {
        {"ASSETS\\WORLD\\STRING.SIN", "SOF", FileUtil::kPathBufferSize, 1, "ASSETS\\WORLD\\STRING.SOF"},
        {"Varnok_1.SAV", "SVI", FileUtil::kPathBufferSize, 1, "Varnok_1.SVI"},
        {"a.b.c", "long", FileUtil::kPathBufferSize, 1, "a.b.long"},
        {"a.", "x", FileUtil::kPathBufferSize, 1, "a.x"},
        {"abc.defg", "", FileUtil::kPathBufferSize, 1, "abc."},
        {"NODOT", "SOF", FileUtil::kPathBufferSize, 0, "NODOT"},
        {"a.b", nullptr, FileUtil::kPathBufferSize, 0, "a.b"},
        {"a.b", "cd", 5, 1, "a.cd"},  // exactly fills 5 bytes with its terminator
        {"a.b", "cde", 5, 0, "a.b"},  // would need 6
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char path[FileUtil::kPathBufferSize];
        // ReplaceExtension edits the path in place, so each literal is first copied into a
        // writable buffer.
        std::strcpy(path, c.path);
        EXPECT_EQ(FileUtil::ReplaceExtension(path, c.extension, c.capacity), c.result);
        EXPECT_STREQ(path, c.expected);
    }
    EXPECT_EQ(FileUtil::ReplaceExtension(nullptr, "x"), 0);
}

TEST_F(FileUtilFiles, LoadWholeFileFromAHeap) {
    dir_.write("Assets/Small.bin", "heap-loaded");
    dir_.write("Assets/big.bin", std::string(8192, 'b'));
    BlockHeap heap;
    ASSERT_EQ(heap.Create(4096, "FileUtil Test", 0), 1);

    // A null buffer together with a heap makes the block come from that heap. It must go back
    // through heap.Free, not delete[], unlike the array returned when no heap is given.
    std::uint8_t* data = files_.LoadWholeFile("ASSETS\\SMALL.BIN", nullptr, 0, &heap);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(heap.Contains(data), 1);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % FileUtil::kHeapBlockAlignment, 0u);
    EXPECT_EQ(Bytes(data, files_.LastLength()), "heap-loaded");
    EXPECT_EQ(heap.CountUsedBlocks(), 1);

    // A file the heap cannot hold fails cleanly and takes nothing from it.
    EXPECT_EQ(files_.LoadWholeFile("assets\\BIG.BIN", nullptr, 0, &heap), nullptr);
    // The length is recorded although the 4096-byte heap cannot hold the file, so a new LastLength
    // does not mean that data was loaded; the returned pointer decides that.
    EXPECT_EQ(files_.LastLength(), 8192);
    EXPECT_EQ(heap.CountUsedBlocks(), 1);

    EXPECT_EQ(heap.Free(data), 1);
    EXPECT_EQ(heap.Check(), 0);
}
