/*
 * Exercises the archive-backed file system through the engine's own file calls: open, read, seek,
 * end-of-file, exists and write. The fixture builds a small archive in memory, hands it to a UI
 * system and registers the file system, so the tests reach the archive only through engine calls.
 * Base folder and registration are shared state, set up before each test and undone after it. The
 * tests cover full reads, clamped seeks, the limit on open files and opens with no archive
 * attached.
 */
#include "shell/archive_file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/wad_archive.h"
#include "engine3d/world/file_system.h"
#include "platform/path.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/wad_writer.h"
#include "ui/runtime/ui_system.h"

namespace varnok::shell {
namespace {

// The span borrows the string's bytes, so a temporary passed in, such as the 300 'z' string, is
// valid only until the end of the call it is used in.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A UI system holding an archive of three entries, a loose file beside it,
// and the archive file system registered as the engine's default.
class ArchiveFiles : public ::testing::Test {
protected:
    void SetUp() override {
        WadWriter writer;
        std::string error;
        ASSERT_TRUE(writer.AddFile("textures/ten.bin", Bytes("0123456789"), WadStorage::Stored, true, error));
        ASSERT_TRUE(writer.AddFile("textures/packed.bin", Bytes(std::string(300, 'z')),
                                   WadStorage::Compressed, true, error));
        ASSERT_TRUE(writer.AddFile("textures/empty.bin", {}, WadStorage::Stored, true, error)) << error;
        std::vector<std::uint8_t> toc, data;
        ASSERT_TRUE(writer.Build(toc, data, error)) << error;
        // Kept before the folder is replaced, so that TearDown can put it back for later tests.
        previous_ = platform::BaseFolder();
        platform::SetBaseFolder(dir_.path().string());
        dir_.write("loose/file.txt", "loose bytes");
        ASSERT_EQ(archive_.OpenFromMemory(toc, data), WadArchive::kDone);
        system_.SetArchive(&archive_);
        ASSERT_EQ(RegisterArchiveFileSystem(), 1);
    }
    void TearDown() override {
        // Runs while archive_ and system_ still exist, since members are destroyed only after
        // TearDown.
        engine::CloseFileSystemManager();
        platform::SetBaseFolder(previous_);
    }
    std::string Read(engine::EngineFile* file, std::uint32_t count) {
        std::string out(count, '\0');
        // With an item size of 1 the returned count is in bytes, so a short read gives a shorter
        // string: asking for 100 with six left gives six.
        out.resize(engine::ReadEngineFile(out.data(), 1, count, file));
        return out;
    }

    test::TempDir dir_;
    std::string previous_;
    WadArchive archive_;
    // Declared after archive_, so it is destroyed first and its archive pointer does not outlive
    // the archive.
    ui::cUI_System system_;
};

TEST_F(ArchiveFiles, ServesArchiveEntriesAndLooseFilesThroughTheEngineToTheirLastByte) {
    ASSERT_NE(engine::GetDefaultFileSystem(), nullptr);
    EXPECT_STREQ(engine::GetDefaultFileSystem()->name, "KVF");
    engine::EngineFile* ten = engine::OpenEngineFile("textures\\ten.bin", "rb");
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(Read(ten, 4), "0123");
    EXPECT_EQ(engine::IsFileAtEnd(ten), 0);
    // A read past the end stops at the true last byte.
    EXPECT_EQ(Read(ten, 100), "456789");
    EXPECT_EQ(engine::IsFileAtEnd(ten), 1);
    EXPECT_EQ(Read(ten, 1), "");
    engine::CloseEngineFile(ten);
    // The prefix picks the file system by its registered name. The entry was added with a forward
    // slash and is still found by a backslash.
    engine::EngineFile* packed = engine::OpenEngineFile("KVF:textures\\packed.bin", "rb");
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(Read(packed, 1000), std::string(300, 'z'));
    engine::CloseEngineFile(packed);
    engine::EngineFile* loose = engine::OpenEngineFile("loose\\file.txt", "rb");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(Read(loose, 100), "loose bytes");
    engine::CloseEngineFile(loose);
    EXPECT_EQ(engine::EngineFileExists("textures\\ten.bin"), 1);
    EXPECT_EQ(engine::EngineFileExists("loose\\file.txt"), 1);
    EXPECT_EQ(engine::EngineFileExists("textures\\missing.bin"), 0);
    // Nothing is written.
    engine::EngineFile* again = engine::OpenEngineFile("textures\\ten.bin", "rb");
    EXPECT_EQ(engine::WriteEngineFile("ab", 1, 2, again), 0u);
    engine::CloseEngineFile(again);
}

TEST_F(ArchiveFiles, SeeksAreClampedToTheStartAndTheEnd) {
    engine::EngineFile* file = engine::OpenEngineFile("textures\\ten.bin", "rb");
    ASSERT_NE(file, nullptr);
    engine::EngineFileSystem* fs = engine::GetDefaultFileSystem();
    struct Case {
        std::int32_t offset;
        std::int32_t origin;  // the device's: 1 start, 2 current, 3 end
        std::uint32_t position;
    };
    // The order matters, as all cases move the same open file: 3 from the current position gives 7
    // only because the case before left it at 4, and 100 more from 7 stops at 10.
    const Case cases[] = {{4, 1, 4},  {3, 2, 7},   {100, 2, 10}, {-3, 3, 7}, {0, 3, 10},
                          {5, 3, 10}, {-50, 2, 0}, {-1, 1, 0},   {25, 1, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(fs->operations.seek(file, c.offset, c.origin), c.position)
            << "offset " << c.offset << " origin " << c.origin;
    }
    EXPECT_EQ(engine::SeekEngineFile(file, -2, 2), 0);  // the engine's own end origin
    EXPECT_EQ(engine::TellEngineFile(file), 8u);
    // From 8 only two of the ten bytes remain, so a request for five returns two.
    EXPECT_EQ(Read(file, 5), "89");
    engine::CloseEngineFile(file);
}

TEST_F(ArchiveFiles, ASixthOpenFailsAndMissingOrEmptyFilesDoNotOpen) {
    std::vector<engine::EngineFile*> open;
    for (int i = 0; i < 5; ++i) {
        open.push_back(engine::OpenEngineFile("textures\\ten.bin", "rb"));
        ASSERT_NE(open.back(), nullptr) << i;
    }
    EXPECT_EQ(engine::OpenEngineFile("textures\\ten.bin", "rb"), nullptr);
    engine::CloseEngineFile(open.back());
    open.pop_back();
    EXPECT_EQ(engine::OpenEngineFile("textures\\missing.bin", "rb"), nullptr);
    // An empty entry has nothing to load.
    EXPECT_EQ(engine::OpenEngineFile("textures\\empty.bin", "rb"), nullptr);
    // Four files are open here, so this takes the fifth place; it succeeds only if the two failed
    // opens above held none.
    engine::EngineFile* last = engine::OpenEngineFile("textures\\ten.bin", "rb");
    EXPECT_NE(last, nullptr);
    open.push_back(last);
    for (engine::EngineFile* f : open) engine::CloseEngineFile(f);
}

TEST_F(ArchiveFiles, WithoutAUiSystemEveryOpenFails) {
    // Only the archive is detached; the file system stays registered, so the calls still reach it
    // and must report failure.
    system_.SetArchive(nullptr);
    EXPECT_EQ(engine::OpenEngineFile("textures\\ten.bin", "rb"), nullptr);
    EXPECT_EQ(engine::EngineFileExists("textures\\ten.bin"), 0);
}

}  // namespace
}  // namespace varnok::shell
