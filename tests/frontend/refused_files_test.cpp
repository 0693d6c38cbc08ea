// Every loader of the game against what may stand at its path instead of a
// file: a FIFO (whose blocking open waited for ever), a link to /dev/zero
// (endless bytes) and a folder. Each answers at once that it has no file, and
// the refused path is named in the log. A regular file longer than its format
// can hold is refused unread, or only the part the format holds is read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/byte_io.h"
#include "base/char_map.h"
#include "base/file_util.h"
#include "base/r2_tree.h"
#include "base/string_table.h"
#include "platform/file_read.h"
#include "platform/fsound.h"
#include "platform/movie.h"
#include "platform/path.h"
#include "platform/profile.h"
#include "platform/sound_bank.h"
#include "tests/support/temp_dir.h"
#include "ui/elements/emitter_file.h"
#include "ui/elements/font_metrics.h"
#include "ui/elements/particle_system.h"
#include "ui/runtime/texgraph.h"
#include "world/save_image.h"
#include "world/world_data_file.h"
#include "world/world_log.h"

namespace varnok::test {
namespace {

namespace fs = std::filesystem;

// A guard, never reached when the loaders are right: a loader that waits on
// its open is let go after this long and the case fails.
constexpr auto kStuck = std::chrono::seconds(60);

std::mutex g_linesMutex;
std::vector<std::string> g_lines;

void CaptureLine(const char* line) {
    std::lock_guard lock(g_linesMutex);
    g_lines.emplace_back(line);
}

class RefusedFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::lock_guard lock(g_linesMutex);
        g_lines.clear();
        platform::SetRefusedFileReporter(&CaptureLine);
    }
    void TearDown() override { platform::SetRefusedFileReporter(nullptr); }

    // True when a refusal line names `path`.
    static bool Named(const fs::path& path) {
        std::lock_guard lock(g_linesMutex);
        for (const std::string& line : g_lines) {
            if (line.find(path.string()) != std::string::npos) return true;
        }
        return false;
    }

    TempDir dir_;
};

// What a loader is asked to read, and whether it refused.
struct Loader {
    const char* name;
    std::function<bool(const std::string& path)> refuses;
    // The profile names its refusal itself (Problem(), which the shell logs).
    bool namedThroughTheReporter = true;
};

const std::vector<Loader>& Loaders() {
    static const std::vector<Loader> loaders = {
        {"whole file (string tables, world files, fonts)",
         [](const std::string& path) {
             FileUtil files;
             std::int32_t size = 0;
             std::uint8_t* data = files.LoadWholeFile(path.c_str(), size);
             delete[] data;
             return data == nullptr;
         }},
        {"character map", [](const std::string& path) { return CharMap().Load(path.c_str()) == 0; }},
        {"archive table (r2 tree)",
         [](const std::string& path) { return R2Tree().LoadFromDisk(path.c_str()) == 0; }},
        {"texture graph", [](const std::string& path) { return ui::TexGraph().Load(path.c_str()) == 0; }},
        {"settings profile",
         [](const std::string& path) {
             platform::Profile profile(path);
             return !profile.Load() && profile.Problem() == "not a regular file";
         },
         false},
        {"movie",
         [](const std::string& path) {
             std::string error;
             return !platform::MovieGraph().RenderFile(path, &error) && !error.empty();
         }},
        {"sound bank",
         [](const std::string& path) {
             std::vector<std::uint8_t> bytes;
             return !platform::ReadWholeFile(path.c_str(), bytes, platform::kSoundFileLimit);
         }},
        {"save",
         [](const std::string& path) {
             std::vector<std::uint8_t> buffer(51200), second(51200);
             SaveImage image;
             return image.Load(path.c_str(), buffer.data(), second.data(),
                               static_cast<std::int32_t>(buffer.size())) == SaveImage::kNoFile;
         }},
        {"log (written)",
         [](const std::string& path) {
             const WorldLog log(path);
             return true;
         }},
    };
    return loaders;
}

// Lets a loader held in the open of a FIFO go: an open for reading and writing
// never waits, and stands in for the missing other end.
void Release(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
}

TEST_F(RefusedFilesTest, EveryLoaderRefusesAFifoALinkToDevZeroAndAFolderAtOnce) {
    const fs::path path = dir_.path() / "file.bin";
    const struct {
        const char* name;
        std::function<void()> make;
    } kinds[] = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", path); }},
        {"folder", [&] { fs::create_directory(path); }},
    };
    for (const Loader& loader : Loaders()) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(loader.name) + ", " + kind.name);
            fs::remove_all(path);
            platform::InvalidatePathCache();
            kind.make();
            {
                std::lock_guard lock(g_linesMutex);
                g_lines.clear();
            }
            auto refused = std::async(std::launch::async, loader.refuses, path.string());
            if (refused.wait_for(kStuck) != std::future_status::ready) {
                ADD_FAILURE() << "the loader waits on its open";
                Release(path);
            }
            EXPECT_TRUE(refused.get());
            if (loader.namedThroughTheReporter) {
                EXPECT_TRUE(Named(path));
            }
        }
    }
}

// A sparse file: long, taking no room on the disk.
void MakeLong(const fs::path& path, const std::vector<std::uint8_t>& start, std::uint64_t length) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, start.data(), start.size()), static_cast<ssize_t>(start.size()));
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(length)), 0);
    ::close(fd);
}

// The longest file a signed 32-bit length can give: one byte short of two
// gigabytes.
constexpr std::uint64_t kLongestInt32Length = (std::uint64_t{2} << 30) - 1;
constexpr std::uint64_t kFourGigabytes = std::uint64_t{4} << 30;

// Bytes this process has taken through read(2) so far (/proc/self/io).
std::uint64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

// Fewer bytes than this read for a refused file: its first blocks at most,
// never its length.
constexpr std::uint64_t kUnread = std::uint64_t{1} << 20;

TEST_F(RefusedFilesTest, AFileLongerThanItsFormatIsRefusedOrReadOnlyAsFarAsTheFormatGoes) {
    // A character map is at most a few hundred kilobytes: two gigabytes of it
    // are refused and named.
    const fs::path map = dir_.path() / "KV_DEF.CHR";
    ByteWriter header;
    header.i32(1);
    header.i32(0);
    header.i32(0);
    header.i32(0);
    MakeLong(map, header.take(), kLongestInt32Length);
    EXPECT_EQ(CharMap().Load(map.c_str()), 0);
    EXPECT_TRUE(Named(map));

    // A whole-file load bounded by its format refuses before allocating.
    {
        std::lock_guard lock(g_linesMutex);
        g_lines.clear();
    }
    FileUtil files;
    std::int32_t size = 0;
    EXPECT_EQ(files.LoadWholeFile(map.c_str(), size, nullptr, 1024), nullptr);
    EXPECT_EQ(size, static_cast<std::int32_t>(kLongestInt32Length));
    EXPECT_TRUE(Named(map));

    // The texture graph reads its table and leaves the rest of a long file
    // unread: one entry, then two gigabytes of nothing.
    ByteWriter graph;
    for (char c : {'T', 'X', 'G', '\0'}) graph.u8(static_cast<std::uint8_t>(c));
    graph.i32(1);
    graph.fixedString("MENUBG", ui::cUI_TexGraph::kNameSize);
    graph.i32(5);
    graph.u16(64);
    graph.u16(32);
    graph.u32(32);
    const fs::path texgraph = dir_.path() / "texgph.bin";
    MakeLong(texgraph, graph.take(), kLongestInt32Length);
    ui::TexGraph loaded;
    ASSERT_EQ(loaded.Load(texgraph.c_str()), 1);
    EXPECT_EQ(loaded.UsedCount(), 1);
}

// A whole-file load without a bound of its own: a file of 2 GB or more does
// not fit a 32-bit length and is refused, named and unread, its length given
// as the longest there is.
TEST_F(RefusedFilesTest, AWholeFileOfTwoGigabytesOrMoreIsRefusedByItsLength) {
    const fs::path path = dir_.path() / "CLUBS.BIN";
    for (const std::uint64_t length : {kLongestInt32Length + 1, kFourGigabytes + 5}) {
        SCOPED_TRACE(length);
        MakeLong(path, {1, 2, 3, 4}, length);
        {
            std::lock_guard lock(g_linesMutex);
            g_lines.clear();
        }
        FileUtil files;
        std::int32_t size = 0;
        const std::uint64_t before = BytesRead();
        EXPECT_EQ(files.LoadWholeFile(path.c_str(), size), nullptr);
        EXPECT_LT(BytesRead() - before, kUnread);
        EXPECT_EQ(size, static_cast<std::int32_t>(kLongestInt32Length));
        EXPECT_EQ(files.GetLength(path.c_str()), 0);
        std::lock_guard lock(g_linesMutex);
        ASSERT_EQ(g_lines.size(), 1u);
        EXPECT_EQ(g_lines[0],
                  "The file " + path.string() +
                      " is longer than the 2147483647 bytes a file can be read: it is not opened.");
    }
}

// The sound bank and the start-up movie are measured before they are read: a
// sparse file of two gigabytes is refused by its size, unread, and named with
// the bound it passes. A bounded read takes a file up to its bound whole,
// from where the stream stands.
TEST_F(RefusedFilesTest, ASoundBankOrMovieLongerThanItsBoundIsRefusedByItsSizeUnread) {
    const struct {
        const char* file;
        std::function<bool(const std::string& path)> refuses;
        const char* why;
    } cases[] = {
        {"Samples.fsb",
         [](const std::string& path) {
             std::vector<std::uint8_t> bytes;
             return !platform::ReadWholeFile(path.c_str(), bytes, platform::kSoundFileLimit) && bytes.empty();
         },
         " is longer than the 268435456 bytes a sound file can hold: it is not opened."},
        {"qnt_logo.avi",
         [](const std::string& path) {
             std::string error;
             return !platform::MovieGraph().RenderFile(path, &error) &&
                    error == "the movie file is too large";
         },
         " is longer than the 536870912 bytes a movie can hold: it is not opened."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = dir_.path() / c.file;
        MakeLong(path, {'R', 'I', 'F', 'F'}, kLongestInt32Length + 1);
        platform::InvalidatePathCache();
        {
            std::lock_guard lock(g_linesMutex);
            g_lines.clear();
        }
        const std::uint64_t before = BytesRead();
        EXPECT_TRUE(c.refuses(path.string()));
        EXPECT_LT(BytesRead() - before, kUnread);
        std::lock_guard lock(g_linesMutex);
        EXPECT_EQ(g_lines, std::vector<std::string>{"The file " + path.string() + c.why});
    }

    const fs::path path = dir_.path() / "bytes.bin";
    dir_.write("bytes.bin", "0123456789");
    const struct {
        long from;
        std::size_t limit;
        platform::WholeRead read;
        std::string bytes;
    } reads[] = {
        {0, 10, platform::WholeRead::kRead, "0123456789"}, {0, 9, platform::WholeRead::kTooLong, ""},
        {4, 6, platform::WholeRead::kRead, "456789"},      {4, 5, platform::WholeRead::kTooLong, ""},
        {10, 0, platform::WholeRead::kRead, ""},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(std::to_string(r.from) + " of 10 bytes, at most " + std::to_string(r.limit));
        std::FILE* file = platform::OpenFile(path.string(), "rb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fseek(file, r.from, SEEK_SET), 0);
        std::vector<std::uint8_t> out = {'x'};
        EXPECT_EQ(platform::ReadWholeMeasured(file, path.string(), r.limit, "a test file", out), r.read);
        std::fclose(file);
        EXPECT_EQ(std::string(out.begin(), out.end()), r.bytes);
        EXPECT_EQ(Named(path), r.read == platform::WholeRead::kTooLong);
        std::lock_guard lock(g_linesMutex);
        g_lines.clear();
    }
}

// String tables, world files, font metrics and emitter files are each bounded
// by what their format holds, not by the 2 GB any file can be measured to: a
// sparse file of two gigabytes behind a good start is refused unread and
// named, and the loader answers as for a missing file.
TEST_F(RefusedFilesTest, StringTablesWorldFilesFontsAndEmittersRefuseWhatTheirFormatCannotHold) {
    const std::string previousBase = platform::BaseFolder();
    platform::SetBaseFolder(dir_.path().string());
    // The world files are read through the base system, which names refused
    // files in its log from when it is made: made first, then this test's
    // reporter put back.
    Base().Files();
    platform::SetRefusedFileReporter(&CaptureLine);
    ByteWriter offsets;
    offsets.u32(0);
    offsets.u32(6);
    const std::vector<std::uint8_t> sof = offsets.take();
    const std::vector<std::uint8_t> sin = {'F', 'i', 'r', 's', 't', 0, 'N', 'e', 'x', 't', 0};
    const std::string metrics = "Sans\r\nsize 12\r\n14\r\n65 0 0 8 14\r\n";
    const struct {
        const char* name;
        const char* file;  // the long one
        std::function<void()> makeOthers;
        std::vector<std::uint8_t> start;
        std::function<bool()> refused;
    } cases[] = {
        {"string table texts", "STRINGS.SIN",
         [&] { dir_.write("STRINGS.SOF", std::string(sof.begin(), sof.end())); }, sin,
         [&] {
             StringTable table;
             table.Load((dir_.path() / "STRINGS.SIN").c_str(), 0);
             return table.GetString(0) == nullptr &&
                    table.GetLoadError().find("text file longer than its offsets allow") == 0;
         }},
        {"string table offsets", "STRINGS.SOF",
         [&] { dir_.write("STRINGS.SIN", std::string(sin.begin(), sin.end())); }, sof,
         [&] {
             StringTable table;
             table.Load((dir_.path() / "STRINGS.SIN").c_str(), 0);
             return table.GetCount() == 0 &&
                    table.GetLoadError().find("offset file longer than 65536 numbers") == 0;
         }},
        {"world file", "CLUBS.BIN", [] {}, std::vector<std::uint8_t>(kWorldFileHeaderSize, 0),
         [&] {
             std::vector<std::uint8_t> out;
             return !ReadWorldFile((dir_.path() / "CLUBS.BIN").c_str(), nullptr,
                                   MaxWorldFileBytes(kClubsFileLayout), out);
         }},
        {"font metrics", "FONT.MET", [] {}, std::vector<std::uint8_t>(metrics.begin(), metrics.end()),
         [&] {
             ui::cUI_Font_Metrics font;
             font.LoadFile((dir_.path() / "FONT.MET").c_str());
             return font.LineHeight() == 0 && font.Glyph('A').code == 0;
         }},
        {"emitter file", "GOAL.EMT", [] {}, ui::WriteEmitterFile(ui::EmitterFile{}),
         [] { return ui::ParticleSystem().Load("GOAL.EMT") == 13; }},
    };
    // Past 2 GB a length no longer fits 32 bits: such a file is refused the
    // same, not taken for a missing one.
    for (const std::uint64_t length : {kLongestInt32Length, kLongestInt32Length + 1, kFourGigabytes + 5}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(length) + " bytes");
            for (const char* file : {"STRINGS.SIN", "STRINGS.SOF"}) fs::remove(dir_.path() / file);
            platform::InvalidatePathCache();
            c.makeOthers();
            MakeLong(dir_.path() / c.file, c.start, length);
            {
                std::lock_guard lock(g_linesMutex);
                g_lines.clear();
            }
            const std::uint64_t before = BytesRead();
            EXPECT_TRUE(c.refused());
            EXPECT_LT(BytesRead() - before, kUnread);
            // Named as longer than its format holds: refused on its length, unread.
            EXPECT_TRUE(Named(dir_.path() / c.file));
        }
    }

    // The offsets bound the texts: two numbers hold at most two texts' worth.
    dir_.write("STRINGS.SOF", std::string(sof.begin(), sof.end()));
    MakeLong(dir_.path() / "STRINGS.SIN", sin, StringTable::MaxTextFileBytes(2) + 1);
    StringTable tooLong;
    tooLong.Load((dir_.path() / "STRINGS.SIN").c_str(), 0);
    EXPECT_EQ(tooLong.GetString(1), nullptr);
    MakeLong(dir_.path() / "STRINGS.SIN", sin, StringTable::MaxTextFileBytes(2));
    StringTable fits;
    fits.Load((dir_.path() / "STRINGS.SIN").c_str(), 0);
    ASSERT_NE(fits.GetString(1), nullptr);
    EXPECT_STREQ(fits.GetString(1), "Next");
    platform::SetBaseFolder(previousBase);
}

}  // namespace
}  // namespace varnok::test
