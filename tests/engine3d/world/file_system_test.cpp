/*
 * Drives the engine's file layer the way a game would: a test opens a backslash path, the device
 * whose prefix matches it or else the default device serves it from a fixed array of slots, and
 * the test checks the bytes, the slot pointer and the error codes. Most tests use a fixture that
 * opens the manager, then creates, registers and selects a disk device over a temporary folder, in
 * that order. Errors arrive through a hook that appends to one global vector and through the
 * last-error query. Tests that need another root or table size open and close the manager
 * themselves.
 */
#include "engine3d/world/file_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine3d/world/file_device.h"
#include "tests/support/temp_dir.h"

namespace varnok::engine {
namespace {

// Global because the hook receives nothing but the code. It outlives each test, so whoever
// compares it must clear it first; the fixture does so in SetUp.
std::vector<std::int32_t> g_hookCodes;
void RecordHook(std::int32_t code) {
    g_hookCodes.push_back(code);
}

// Reads through the host's own streams, so a check of written bytes does not depend on the
// engine's reader. Binary mode keeps line ends as they are on disk.
std::string ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A manager with the disk device "fs" (5 slots, the temporary folder as
// root) registered as the default.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_hookCodes.clear();
        OpenFileSystemManager(0);
        SetFileSystemErrorHook(RecordHook);
        // The root carries its own trailing separator, which therefore counts towards the path
        // length limit tested below.
        root_ = dir_.path().string() + "\\";
        disk_ = CreateWin32FileSystem(5, root_.c_str(), "fs");
        ASSERT_NE(disk_, nullptr);
        ASSERT_EQ(RegisterFileSystem(disk_), 1);
        // Registering is not enough for names without a known prefix: with no default device they
        // fail even while "fs" is registered.
        SetDefaultFileSystem(disk_);
    }
    // Runs before the members are destroyed, so the manager is closed while the temporary folder
    // still exists.
    void TearDown() override { CloseFileSystemManager(); }

    test::TempDir dir_;
    std::string root_;
    // Kept so that the thread test can turn a file pointer into a slot index.
    EngineFileSystem* disk_ = nullptr;
};

// The "b" changes nothing after "r", "w" or "r+", but it turns 10 into 14 after "a". A plus sign
// adds 10 to "r" (1 to 11) and 1 to "w" (6 to 7). A mode that begins with an unknown letter gives
// 0.
TEST(FileModeFlags, FromModeStrings) {
    struct Case {
        const char* mode;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {"r", 1},
        {"rb", 1},
        {"r+", 11},
        {"r+b", 11},
        {"w", 6},
        {"wb", 6},
        {"w+", 7},
        {"a", 10 | kFileModeAppend},
        {"a+", 11 | kFileModeAppend},
        {"ab", 14 | kFileModeAppend},
        {"", 0},
        {"x", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileModeFlags(c.mode), c.flags) << c.mode;
    }
}

// A device of the archive kind: prefix "KVF:", answers from memory.
struct CountingDevice {
    // The operations are static functions without a context, so what they record is static too. A
    // test must reset the counter before relying on it.
    static inline int opens = 0;
    static inline std::string lastPath;
    // The slot has already been chosen when this runs. Setting it to idle marks it as taken, and
    // the return value 1 reports success. The path arrives whole, with its prefix still in front.
    static std::int32_t Open(EngineFileSystem*, EngineFile* file, const char* path, std::uint32_t) {
        ++opens;
        lastPath = path;
        file->slotState = kSlotIdle;
        file->size = 4;
        return 1;
    }
    static void Close(EngineFile* file) { file->slotState = kSlotFree; }
    static std::uint32_t Read(EngineFile*, void*, std::uint32_t) { return 0; }
    static std::uint32_t Write(EngineFile*, const void*, std::uint32_t) { return 0; }
    static std::uint32_t Seek(EngineFile*, std::int32_t, std::int32_t) { return 0; }
    static std::int32_t State(EngineFile* file) { return file->slotState; }
    static void Release(EngineFile* file) { file->slotState = kSlotFree; }
    // Says yes to every path, so a name that exists nowhere on disk shows whether the question was
    // routed here.
    static std::int32_t Exists(EngineFileSystem*, const char*) { return 1; }
    // Valid slots are 0 and 1 for a device of two. The sign is tested before the cast, because a
    // negative number cast to an unsigned type would become a huge index.
    static EngineFile* Slot(EngineFileSystem* device, std::int32_t n) {
        return n >= 0 && n < device->maxOpenFiles ? &device->files[static_cast<std::size_t>(n)] : nullptr;
    }

    static EngineFileSystem* Make() {
        auto* device = new EngineFileSystem{};
        device->maxOpenFiles = 2;
        // The length must agree with maxOpenFiles, since Slot checks its argument against that
        // field and not against the vector.
        device->files = std::vector<EngineFile>(2);
        for (EngineFile& file : device->files) {
            // Close, Read, Write, Seek, State and Release get only the file, so this pointer is
            // their way back to the device.
            file.owner = device;
        }
        device->devicePrefix = "KVF:";
        device->slot = Slot;
        device->operations = {Open, Close, Read, Write, Seek, State, Release, State, State, Exists};
        std::strcpy(device->name, "kvf");
        return device;
    }
};

TEST_F(FileSystemTest, PathsGoToTheDeviceTheirPrefixNames) {
    CountingDevice::opens = 0;
    ASSERT_EQ(RegisterFileSystem(CountingDevice::Make()), 1);
    dir_.write("data/x.txt", "disk");

    // The device is registered with an upper case prefix and asked for in lower case, so prefixes
    // match without regard to case.
    EngineFile* archived = OpenEngineFile("kvf:textures\\grass.png", "rb");
    ASSERT_NE(archived, nullptr);
    EXPECT_EQ(CountingDevice::opens, 1);
    EXPECT_EQ(CountingDevice::lastPath, "kvf:textures\\grass.png");
    CloseEngineFile(archived);

    // A drive letter no device claims: the default device, root + rest.
    EngineFile* file = OpenEngineFile("C:\\data\\X.TXT", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(CountingDevice::opens, 1);
    // Eight bytes are asked for and the file has four, so the count comes back as 4 and the zeros
    // left in the buffer end the string.
    char text[8] = {};
    EXPECT_EQ(ReadEngineFile(text, 1, sizeof text, file), 4u);
    EXPECT_STREQ(text, "disk");
    EXPECT_EQ(IsFileAtEnd(file), 1);
    CloseEngineFile(file);

    EXPECT_EQ(EngineFileExists("KVF:anything"), 1);
    EXPECT_EQ(EngineFileExists("data/x.txt"), 1);
    EXPECT_EQ(EngineFileExists("data\\missing.txt"), 0);
}

// Each refused call reports exactly one code, the existence query included, although its answer is
// a plain 0.
TEST_F(FileSystemTest, NoDefaultDeviceIsErrorSix) {
    SetDefaultFileSystem(nullptr);
    EXPECT_EQ(OpenEngineFile("a.txt", "rb"), nullptr);
    EXPECT_EQ(EngineFileExists("a.txt"), 0);
    EXPECT_EQ(g_hookCodes, (std::vector<std::int32_t>{kFsErrNoFileSystem, kFsErrNoFileSystem}));
}

TEST_F(FileSystemTest, FiveSlotsThenErrorEight) {
    dir_.write("f.bin", "x");
    std::vector<EngineFile*> open;
    for (int i = 0; i < 5; ++i) {
        open.push_back(OpenEngineFile("f.bin", "rb"));
        ASSERT_NE(open.back(), nullptr);
        EXPECT_NE(EngineFileGetHandle(open.back()), -1);
    }
    // Opening the same file repeatedly takes a slot every time, so the sixth open finds none left.
    EXPECT_EQ(OpenEngineFile("f.bin", "rb"), nullptr);
    EXPECT_EQ(GetFileSystemLastError(), kFsErrNoFreeSlot);
    EXPECT_EQ(g_hookCodes, std::vector<std::int32_t>{kFsErrNoFreeSlot});

    // Closing one frees exactly that slot.
    EngineFile* third = open[2];
    EXPECT_EQ(CloseEngineFile(third), 0);
    EXPECT_EQ(EngineFileGetHandle(third), -1);
    // Only the third slot is free, so the new open must return the same pointer. That also makes
    // the loop below close five files that are all open.
    EXPECT_EQ(OpenEngineFile("f.bin", "rb"), third);
    for (EngineFile* file : open) {
        CloseEngineFile(file);
    }
}

TEST_F(FileSystemTest, FailedOpenFreesItsSlot) {
    // Eight failures exceed the five slots: if a failed open kept its slot, the five good opens
    // further down could not all succeed.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(OpenEngineFile("missing.bin", "rb"), nullptr);
    }
    EXPECT_NE(GetFileSystemLastError(), 0);
    dir_.write("f.bin", "x");
    std::vector<EngineFile*> open;
    for (int i = 0; i < 5; ++i) {
        open.push_back(OpenEngineFile("f.bin", "rb"));
        EXPECT_NE(open.back(), nullptr);
    }
    for (EngineFile* file : open) {
        CloseEngineFile(file);
    }
}

TEST_F(FileSystemTest, NamesMatchWithoutRegardToCase) {
    dir_.write("Assets/World/Clubs.BIN", "clubs");
    EngineFile* file = OpenEngineFile("ASSETS\\WORLD\\clubs.bin", "rb");
    ASSERT_NE(file, nullptr);
    char text[6] = {};
    // The result counts whole items, not bytes: one item of five bytes gives 1.
    EXPECT_EQ(ReadEngineFile(text, 5, 1, file), 1u);
    EXPECT_STREQ(text, "clubs");
    CloseEngineFile(file);
}

TEST_F(FileSystemTest, LinesLoseTheirCarriageReturn) {
    dir_.write("lines.txt", "one\r\ntwo\nlong line\r\nend");
    EngineFile* file = OpenEngineFile("lines.txt", "rb");
    ASSERT_NE(file, nullptr);
    char line[64];
    ASSERT_NE(ReadEngineFileLine(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "one\n");
    char next = 0;
    ASSERT_EQ(ReadEngineFile(&next, 1, 1, file), 1u);  // the byte after the line
    EXPECT_EQ(next, 't');
    ASSERT_NE(ReadEngineFileLine(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "wo\n");
    // A short buffer splits a line, each part terminated.
    char small[5];
    ASSERT_NE(ReadEngineFileLine(small, sizeof small, file), nullptr);
    EXPECT_STREQ(small, "long");
    ASSERT_NE(ReadEngineFileLine(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, " line\n");
    ASSERT_NE(ReadEngineFileLine(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "end");
    EXPECT_EQ(ReadEngineFileLine(line, sizeof line, file), nullptr);
    EXPECT_EQ(IsFileAtEnd(file), 1);
    CloseEngineFile(file);
}

TEST_F(FileSystemTest, SeekTellAndEnd) {
    dir_.write("ten.bin", "0123456789");
    EngineFile* file = OpenEngineFile("ten.bin", "rb");
    ASSERT_NE(file, nullptr);
    // The last argument picks the origin: 0 is the start, 1 the current position, 2 the end. Three
    // back from the end of ten bytes is position 7.
    EXPECT_EQ(SeekEngineFile(file, -3, 2), 0);
    EXPECT_EQ(TellEngineFile(file), 7u);
    EXPECT_EQ(IsFileAtEnd(file), 0);
    char c = 0;
    ReadEngineFile(&c, 1, 1, file);
    EXPECT_EQ(c, '7');
    // The read moved the position from 7 to 8, so two more reach 10. The end is reported there
    // without a further read.
    EXPECT_EQ(SeekEngineFile(file, 2, 1), 0);
    EXPECT_EQ(IsFileAtEnd(file), 1);
    EXPECT_EQ(SeekEngineFile(file, 0, 3), -1);    // no such origin
    EXPECT_EQ(SeekEngineFile(file, -50, 0), -1);  // before the start: a failed seek
    EXPECT_EQ(IsFileAtEnd(file), 1);
    EXPECT_EQ(SeekEngineFile(file, 1, 0), 0);
    ReadEngineFile(&c, 1, 1, file);
    EXPECT_EQ(c, '1');
    CloseEngineFile(file);
}

TEST_F(FileSystemTest, WriteModesCreateTruncateAndAppend) {
    dir_.write("out/keep.txt", "");
    EngineFile* file = OpenEngineFile("out\\..\\save.bin", "wb");  // a path the game builds
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(WriteEngineFile("abcd", 2, 2, file), 2u);
    CloseEngineFile(file);
    EXPECT_EQ(ReadHostFile(dir_.path() / "save.bin"), "abcd");

    // Appending continues after the existing bytes.
    file = OpenEngineFile("save.bin", "ab");
    ASSERT_NE(file, nullptr);
    // The position is already at the end right after opening, before anything is written.
    EXPECT_EQ(TellEngineFile(file), 4u);
    EXPECT_EQ(WriteEngineFile("ef", 1, 2, file), 2u);
    CloseEngineFile(file);
    EXPECT_EQ(ReadHostFile(dir_.path() / "save.bin"), "abcdef");

    // Update mode keeps the file and writes from the start; reading after
    // writing on one file works.
    file = OpenEngineFile("save.bin", "r+b");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(WriteEngineFile("X", 1, 1, file), 1u);
    char c = 0;
    EXPECT_EQ(ReadEngineFile(&c, 1, 1, file), 1u);
    EXPECT_EQ(c, 'b');
    CloseEngineFile(file);
    EXPECT_EQ(ReadHostFile(dir_.path() / "save.bin"), "Xbcdef");

    // Nothing is written here, so the emptied file shows that "wb" truncates at the open and not
    // at the first write.
    file = OpenEngineFile("save.bin", "wb");
    ASSERT_NE(file, nullptr);
    CloseEngineFile(file);
    EXPECT_EQ(ReadHostFile(dir_.path() / "save.bin"), "");
}

TEST_F(FileSystemTest, NamesToReadStayInsideTheRoot) {
    test::TempDir outside;
    const std::string secret = (outside.path() / "secret.txt").string();
    outside.write("secret.txt", "secret");
    dir_.write("textures/a.png", "png");
    dir_.write("b.png", "png");

    // Goes up from the root and down into the second temporary folder, which works when both
    // folders have the same parent. The name then leads to a real file, and a null result means
    // refusal.
    const std::string climb = "..\\" + outside.path().filename().string() + "\\secret.txt";
    struct Case {
        std::string name;
        bool opens;
    };
    // What counts is the depth on the way: "textures\..\b.png" goes down one and back up to the
    // root, while a second ".." would step above it and is refused. Both kinds of slash are
    // treated alike.
    const Case cases[] = {
        {"textures\\a.png", true},
        {"textures\\..\\b.png", true},
        {".\\textures\\.\\a.png", true},
        {"C:\\textures\\a.png", true},  // the drive is dropped, the rest stays under the root
        {climb, false},
        {"textures\\..\\..\\b.png", false},
        {"C:..\\b.png", false},
        {"textures/../../" + outside.path().filename().string() + "/secret.txt", false},
    };
    for (const Case& c : cases) {
        EngineFile* file = OpenEngineFile(c.name.c_str(), "rb");
        EXPECT_EQ(file != nullptr, c.opens) << c.name;
        EXPECT_EQ(EngineFileExists(c.name.c_str()) != 0, c.opens) << c.name;
        // Refused names leave a null pointer here, so closing must accept null.
        CloseEngineFile(file);
    }
}

TEST(FileSystemRoots, AnEmptyRootRefusesAbsoluteNamesToRead) {
    test::TempDir dir;
    dir.write("x.txt", "x");
    OpenFileSystemManager(0);
    EngineFileSystem* device = CreateWin32FileSystem(2, "", "fs");
    ASSERT_NE(device, nullptr);
    RegisterFileSystem(device);
    SetDefaultFileSystem(device);
    // The file exists on the host, so a null result below means the name was refused and not that
    // the file was missing.
    const std::string absolute = (dir.path() / "x.txt").string();
    EXPECT_EQ(OpenEngineFile(absolute.c_str(), "rb"), nullptr);
    EXPECT_EQ(EngineFileExists(absolute.c_str()), 0);
    CloseFileSystemManager();
}

// The root and the name make up the 255 characters: the name is one host
// file name of 255 characters less the root's, whatever the temporary
// folder's path (each is below the host's limit of 255 for a name).
TEST_F(FileSystemTest, PathsLongerThan255CharactersFail) {
    ASSERT_LT(root_.size(), kDevicePathLimit - 1) << root_;
    // The drive is dropped and does not count: with a root of 20 characters the name gets 235
    // letters and the path is exactly 255. The failing name below is one letter longer.
    const std::string fits = "C:" + std::string(255 - root_.size(), 'a');
    EngineFile* file = OpenEngineFile(fits.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    CloseEngineFile(file);
    const std::string overlong = "C:" + std::string(256 - root_.size(), 'b');
    EXPECT_EQ(OpenEngineFile(overlong.c_str(), "wb"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / overlong.substr(2)));
}

TEST_F(FileSystemTest, RegistrationRefusesDuplicatesAndOverflow) {
    // A second device named "fs" cannot even be created while "fs" is registered.
    EXPECT_EQ(CreateWin32FileSystem(1, "elsewhere\\", "fs"), nullptr);
    // A new name with a root already in use is refused with the same code, so both must be unique.
    EXPECT_EQ(CreateWin32FileSystem(1, root_.c_str(), "other"), nullptr);
    EXPECT_EQ(g_hookCodes, (std::vector<std::int32_t>{kFsErrNameInUse, kFsErrNameInUse}));

    // Two made before either is registered: the second registration changes nothing.
    EngineFileSystem* a = CreateWin32FileSystem(1, "a\\", "twin");
    EngineFileSystem* b = CreateWin32FileSystem(1, "b\\", "twin");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(RegisterFileSystem(a), 1);
    EXPECT_EQ(RegisterFileSystem(b), 0);
    EXPECT_EQ(FindFileSystem("twin"), a);
    EXPECT_EQ(FindFileSystemByPrefix("b\\"), nullptr);
    // This device never entered the table, so the test destroys it itself; registered ones are
    // left to the manager.
    DestroyFileSystem(b);

    g_hookCodes.clear();
    EXPECT_EQ(FindFileSystem("none"), nullptr);
    EXPECT_EQ(g_hookCodes, std::vector<std::int32_t>{kFsErrNoFileSystem});
}

TEST(FileSystemManagerLimit, TableFullIsErrorFive) {
    g_hookCodes.clear();
    // Room for a single device. The fixture passes 0 and still registers two, so 0 does not mean
    // an empty table.
    OpenFileSystemManager(1);
    SetFileSystemErrorHook(RecordHook);
    EngineFileSystem* first = CreateWin32FileSystem(1, "one\\", "one");
    ASSERT_EQ(RegisterFileSystem(first), 1);
    // A full table already stops the creation, before any registration is tried.
    EXPECT_EQ(CreateWin32FileSystem(1, "two\\", "two"), nullptr);
    EXPECT_EQ(g_hookCodes, std::vector<std::int32_t>{kFsErrTableFull});
    CloseFileSystemManager();
}

TEST_F(FileSystemTest, ThreadsNeverShareASlot) {
    // Eight threads compete for five slots, so opens may fail at the same moment, and RecordHook
    // appends to a vector that has no lock.
    SetFileSystemErrorHook(nullptr);
    dir_.write("f.bin", "x");
    std::atomic<int> owners[5] = {};
    std::atomic<bool> shared{false};
    std::atomic<int> opened{0};
    auto worker = [&] {
        for (int i = 0; i < 300; ++i) {
            EngineFile* file = OpenEngineFile("f.bin", "rb");
            if (!file) {
                continue;
            }
            ++opened;
            const auto index = static_cast<std::size_t>(file - disk_->files.data());
            // The old value is nonzero only if another thread holds this slot right now.
            if (owners[index].fetch_add(1) != 0) {
                shared = true;
            }
            // Must come before the close: once the slot is free another thread may get it and
            // would find the count still at 1.
            owners[index].fetch_sub(1);
            CloseEngineFile(file);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back(worker);
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_FALSE(shared.load());
    // Without a single successful open the check above would prove nothing.
    EXPECT_GT(opened.load(), 0);
}

}  // namespace
}  // namespace varnok::engine
