// A saved game, loaded in a fresh process, is the world that was saved and
// goes on as the unbroken game: the sample world is run for 400 days once
// without a break, and beside it again, saved on each of several days; each
// save is loaded into a new game of another seed in a process of its own,
// with the attribute generator carried over from the saving run (it lives
// for a program run and is not saved). A load is the saved file's stream, a
// load followed at once by a save writes the file that was loaded, and the
// loaded game's stream after the remaining days equals the unbroken run's.
// A difference is named by its chunk, record and byte.
//
// Every run is made in a child process forked from the test before it ran a
// world of its own, so nothing a run leaves behind in the process can carry
// over into the next.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "tests/support/sample_data.h"
#include "tests/support/stream_diff.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/world_streams.h"
#include "tests/world/save_file_bytes.h"
#include "tools/lib/world_runner.h"
#include "tools/watched_fixtures.h"

using namespace varnok;

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kDays = 400;
constexpr std::int32_t kSaveDays[] = {30, 200, 365, 399};
// The saving and unbroken runs' seed; the loads start a game of another.
constexpr std::uint32_t kSeed = 8;
constexpr std::uint32_t kLoadSeed = 5;
// Kestrow Rovers, a Division One club of the sample.
constexpr std::int32_t kUserClub = 2;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

struct RunSpec {
    std::int32_t userClub = -1;
    bool watch = false;
    std::int32_t days = 0;
    std::string load;
    std::string save;
    std::optional<std::uint32_t> attributeState;
    std::uint32_t seed = kSeed;
    std::vector<std::string> saveWithout;
    std::vector<WorldRunSave> savesOnTheWay;
    bool report = false;
};

// What a child's run hands back: its code and error, the stream and its
// chunks, and the attribute generator's state after the days.
struct ChildResult {
    std::int32_t code = -1;
    std::string error;
    test::LogicalStream stream;
    std::uint32_t attributeState = 0;
    std::vector<std::uint32_t> savedAttributeStates;
    std::string report;
};

// A child started and not yet waited for.
struct Child {
    pid_t pid = -1;
    fs::path out;
};

void WriteString(ByteWriter& out, const std::string& text) {
    out.u32(static_cast<std::uint32_t>(text.size()));
    for (char c : text) out.u8(static_cast<std::uint8_t>(c));
}

std::string ReadString(ByteReader& in) {
    const std::uint32_t size = in.u32();
    std::string text;
    for (std::uint32_t i = 0; i < size && in.ok(); ++i) text.push_back(static_cast<char>(in.u8()));
    return text;
}

class SaveContinuityTest : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = test::SampleDataFolder();
        ASSERT_TRUE(!data_.empty() && fs::is_directory(data_)) << "no sample data set: " << data_;
    }

    // Runs the world in a child process and reads its result back.
    ChildResult RunInChild(const RunSpec& run) { return Collect(Start(run)); }

    // Runs every run in a child process of its own, side by side; their
    // results in the same order.
    std::vector<ChildResult> RunInChildren(const std::vector<RunSpec>& runs) {
        std::vector<Child> children;
        for (const RunSpec& run : runs) children.push_back(Start(run));
        std::vector<ChildResult> results;
        for (const Child& child : children) results.push_back(Collect(child));
        return results;
    }

    Child Start(const RunSpec& run) {
        Child child;
        child.out = dir_.path() / ("child" + std::to_string(children_++) + ".bin");
        std::fflush(nullptr);
        child.pid = fork();
        if (child.pid == 0) _exit(ChildMain(run, child.out));
        return child;
    }

    ChildResult Collect(const Child& child) {
        ChildResult result;
        if (child.pid < 0) {
            result.error = "fork failed";
            return result;
        }
        int status = 0;
        waitpid(child.pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            result.error = "the child run ended abnormally";
            return result;
        }
        const std::string bytes = ReadFile(child.out);
        ByteReader in(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        result.code = static_cast<std::int32_t>(in.u32());
        result.error = ReadString(in);
        result.attributeState = in.u32();
        const std::uint32_t states = in.u32();
        for (std::uint32_t i = 0; i < states && in.ok(); ++i) result.savedAttributeStates.push_back(in.u32());
        result.report = ReadString(in);
        const std::uint32_t chunks = in.u32();
        for (std::uint32_t i = 0; i < chunks && in.ok(); ++i) {
            SaveChunkMark mark;
            mark.name = ReadString(in);
            mark.offset = in.u64();
            result.stream.chunks.push_back(mark);
        }
        const std::uint32_t size = in.u32();
        for (std::uint32_t i = 0; i < size && in.ok(); ++i) result.stream.bytes.push_back(in.u8());
        if (!in.ok()) result.code = -1;
        return result;
    }

    int ChildMain(const RunSpec& run, const fs::path& out) const {
        WorldRunOptions options;
        options.dataDir = data_;
        options.seed = run.seed;
        options.days = run.days;
        options.userClub = run.userClub;
        options.loadPath = run.load;
        options.savePath = run.save;
        options.attributeRandomState = run.attributeState;
        options.saveWithout = run.saveWithout;
        options.savesOnTheWay = run.savesOnTheWay;
        options.report = run.report;
        WatchedFixtures watcher{WatchSettings{}};
        if (run.watch) {
            if (!watcher.Start().empty()) return 3;
            options.afterDay = [&watcher](GameWorld& world, const WorldRequestServer& serve) {
                return watcher.AfterDay(world, serve);
            };
        }
        const WorldRunResult result = RunWorld(options);
        if (run.watch && !watcher.Finish().empty()) return 4;
        ByteWriter writer;
        writer.u32(static_cast<std::uint32_t>(result.code));
        WriteString(writer, result.error);
        writer.u32(result.attributeRandomState);
        writer.u32(static_cast<std::uint32_t>(result.savedAttributeStates.size()));
        for (std::uint32_t state : result.savedAttributeStates) writer.u32(state);
        WriteString(writer, result.report);
        writer.u32(static_cast<std::uint32_t>(result.chunks.size()));
        for (const SaveChunkMark& mark : result.chunks) {
            WriteString(writer, mark.name);
            writer.u64(mark.offset);
        }
        writer.u32(static_cast<std::uint32_t>(result.stream.size()));
        for (std::uint8_t b : result.stream) writer.u8(b);
        std::ofstream file(out, std::ios::binary);
        file.write(reinterpret_cast<const char*>(writer.data().data()),
                   static_cast<std::streamsize>(writer.data().size()));
        return file.good() ? 0 : 5;
    }

    // The unbroken run against the saves on every save day. One run saves
    // on every save day beside the unbroken one; the loads, and then the
    // loaded games' continuations, run side by side.
    void CheckEverySaveDay(std::int32_t userClub, bool watch) {
        RunSpec unbroken;
        unbroken.userClub = userClub;
        unbroken.watch = watch;
        unbroken.days = kDays;
        RunSpec saving = unbroken;
        saving.days = kSaveDays[std::size(kSaveDays) - 1];
        std::vector<std::string> slots;
        for (std::int32_t day : kSaveDays) {
            slots.push_back((dir_.path() / ("day" + std::to_string(day) + ".sav")).string());
            saving.savesOnTheWay.push_back({day, slots.back()});
        }
        const std::vector<ChildResult> first = RunInChildren({unbroken, saving});
        const ChildResult& whole = first[0];
        const ChildResult& saved = first[1];
        ASSERT_EQ(whole.code, 0) << whole.error;
        ASSERT_EQ(saved.code, 0) << saved.error;
        ASSERT_EQ(saved.savedAttributeStates.size(), slots.size());
        // Each load is the saved world, and saving it again at once writes
        // the same file.
        std::vector<RunSpec> reloads;
        for (const std::string& slot : slots) {
            RunSpec reload;
            reload.seed = kLoadSeed;
            reload.load = slot;
            reload.save = slot + ".again";
            reloads.push_back(reload);
        }
        const std::vector<ChildResult> loaded = RunInChildren(reloads);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            SCOPED_TRACE("saved on day " + std::to_string(kSaveDays[i]));
            ASSERT_EQ(loaded[i].code, 0) << loaded[i].error;
            const test::SaveFileContents file = test::ReadSaveFile(slots[i]);
            ASSERT_TRUE(file.ok);
            EXPECT_EQ(test::FirstStreamDifference(loaded[i].stream, {file.Stream(), loaded[i].stream.chunks}),
                      "");
            EXPECT_TRUE(ReadFile(slots[i] + ".again") == ReadFile(slots[i]))
                << "the save after the load differs from the loaded file";
        }
        // The last save is the world the saving run ended with.
        EXPECT_EQ(test::FirstStreamDifference(loaded.back().stream, saved.stream), "");

        // The loaded games go on as the unbroken one.
        std::vector<RunSpec> goings;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            RunSpec going = reloads[i];
            going.save.clear();
            going.watch = watch;
            going.days = kDays - kSaveDays[i];
            going.attributeState = saved.savedAttributeStates[i];
            goings.push_back(going);
        }
        const std::vector<ChildResult> continued = RunInChildren(goings);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            SCOPED_TRACE("saved on day " + std::to_string(kSaveDays[i]));
            ASSERT_EQ(continued[i].code, 0) << continued[i].error;
            EXPECT_EQ(test::FirstStreamDifference(continued[i].stream, whole.stream), "")
                << "chunks that differ: " << Joined(test::DifferingChunks(continued[i].stream, whole.stream));
        }
    }

    std::string data_;
    test::TempDir dir_;
    std::int32_t children_ = 0;
};

// Every save day's loaded game is continued to day 400. The name pools
// (which grow during play and were built again from the loaded players),
// the transfer list's generator and serial counter and the clubs' team
// sheets are saved: before, a user game saved on day 365 or 399 named its
// new staff otherwise, one saved on day 30 gave its transfer records other
// references, and one saved on day 30 drifted at the user's first live
// match (day 41: his opponent, whose sheet the load had emptied, picked its
// team roles again and a goal was credited to another player).
TEST_F(SaveContinuityTest, WithoutAUser) {
    CheckEverySaveDay(-1, false);
}

TEST_F(SaveContinuityTest, WithAUser) {
    CheckEverySaveDay(kUserClub, false);
}

TEST_F(SaveContinuityTest, WithAUserWatchingHisMatches) {
    CheckEverySaveDay(kUserClub, true);
}

}  // namespace

// The chunks later versions added to the save file; a file without them
// (as an earlier version wrote it) still loads.
constexpr const char* kNewerChunks[] = {"AGENTRNG", "AGENTS",     "ROSTERS",   "NAMES",   "TRANSTATE",
                                        "SHEETS",   "LASTSEASON", "LOANSTATE", "RECSLOTS"};

// The report's lines that begin with "last season ".
std::vector<std::string> LastSeasonLines(const std::string& report) {
    std::vector<std::string> lines;
    for (std::size_t at = report.find("\nlast season "); at != std::string::npos;
         at = report.find("\nlast season ", at + 1)) {
        lines.push_back(report.substr(at + 1, report.find('\n', at + 1) - at - 1));
    }
    return lines;
}

// A file an earlier version wrote, without the newer chunks, is made from a
// fresh save of day 365 by a save that runs every pair but theirs: it is
// exactly the fresh file without those chunks. It loads, the load builds
// what the missing chunks held anew (no last season's figures then), and the
// game runs on from it.
TEST_F(SaveContinuityTest, AFileWithoutTheNewerChunksStillLoads) {
    const std::string fresh = (dir_.path() / "fresh.sav").string();
    const std::string older = (dir_.path() / "older.sav").string();
    RunSpec saving;
    saving.days = 365;
    saving.save = fresh;
    const ChildResult saved = RunInChild(saving);
    ASSERT_EQ(saved.code, 0) << saved.error;
    RunSpec rewrite;
    rewrite.seed = kLoadSeed;
    rewrite.load = fresh;
    rewrite.save = older;
    rewrite.saveWithout.assign(std::begin(kNewerChunks), std::end(kNewerChunks));
    const ChildResult rewritten = RunInChild(rewrite);
    ASSERT_EQ(rewritten.code, 0) << rewritten.error;

    // The fresh stream with the newer chunks cut out.
    const std::set<std::string> newer(std::begin(kNewerChunks), std::end(kNewerChunks));
    std::vector<std::uint8_t> expected;
    const std::vector<SaveChunkMark>& marks = saved.stream.chunks;
    std::set<std::string> found;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const std::size_t end = i + 1 < marks.size() ? marks[i + 1].offset : saved.stream.bytes.size();
        if (newer.count(marks[i].name)) {
            found.insert(marks[i].name);
            continue;
        }
        expected.insert(expected.end(),
                        saved.stream.bytes.begin() + static_cast<std::ptrdiff_t>(marks[i].offset),
                        saved.stream.bytes.begin() + static_cast<std::ptrdiff_t>(end));
    }
    EXPECT_EQ(found, newer) << "a fresh save writes every newer chunk";
    const test::SaveFileContents file = test::ReadSaveFile(older);
    ASSERT_TRUE(file.ok);
    EXPECT_TRUE(file.Stream() == expected) << "the older file is the fresh one without the newer chunks";

    RunSpec load;
    load.seed = kLoadSeed;
    load.load = older;
    load.report = true;
    const ChildResult loaded = RunInChild(load);
    ASSERT_EQ(loaded.code, 0) << loaded.error;
    for (const std::string& name : test::DifferingChunks(loaded.stream, saved.stream))
        EXPECT_TRUE(newer.count(name)) << "chunk " << name << " differs from the fresh save's";
    EXPECT_TRUE(LastSeasonLines(loaded.report).empty());

    RunSpec going = load;
    going.days = 30;
    const ChildResult continued = RunInChild(going);
    ASSERT_EQ(continued.code, 0) << continued.error;
}

// The last season's figures are saved: a game saved on day 365 (after the
// yearly reset of 20 June, before the next season's first match) and loaded
// in a fresh process reports the same last season as the unbroken run.
TEST_F(SaveContinuityTest, ALoadReportsTheLastSeasonAsTheUnbrokenRun) {
    const std::string slot = (dir_.path() / "day365.sav").string();
    RunSpec saving;
    saving.days = 365;
    saving.save = slot;
    saving.report = true;
    const ChildResult saved = RunInChild(saving);
    ASSERT_EQ(saved.code, 0) << saved.error;
    const std::vector<std::string> last = LastSeasonLines(saved.report);
    ASSERT_FALSE(last.empty());
    // Five leagues of 90 matches, Castelvera's 198, Division Two's three
    // play-offs, the Albrenn Cup's 9, the Champions Cup's 29 (two groups of
    // 12, semi-finals 4, final 1), the Shield's 13, the five three-round
    // cups' 7 each, the three trophies' 5 each and the Castelvera Cup's 3.
    EXPECT_EQ(last.front(), "last season matches played: 755");
    RunSpec load;
    load.seed = kLoadSeed;
    load.load = slot;
    load.report = true;
    const ChildResult loaded = RunInChild(load);
    ASSERT_EQ(loaded.code, 0) << loaded.error;
    EXPECT_EQ(LastSeasonLines(loaded.report), last);
}
