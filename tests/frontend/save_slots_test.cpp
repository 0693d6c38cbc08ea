// Save slots: the slot-info record, the slot list's fields and the load and
// save questions on a new game of the sample data, served by the core worker.
#include "frontend/save_slots.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/output_hooks.h"
#include "frontend/core_step.h"
#include "frontend/front_end.h"
#include "frontend/front_end_words.h"
#include "platform/path.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_session.h"
#include "tests/world/save_file_bytes.h"
#include "tools/lib/world_runner.h"
#include "ui/elements/sheet_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/flow_system.h"
#include "world/core_worker.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/save_globals.h"
#include "world/save_image.h"
#include "world/save_result_text.h"
#include "world/user_table.h"

namespace varnok::frontend {
namespace {

constexpr std::int32_t kPending = 31299;

TEST(SlotInfoRecord, GoldenBytesOfASave) {
    SlotInfo info;
    info.options = FrontEndOptions{3, 10, 1, 0};
    info.manager = "Ann Example";
    info.club = "Northbridge";
    info.date = "Sunday 25 June 2006";
    const auto bytes = EncodeSlotInfo(info);
    ASSERT_EQ(bytes.size(), 396u);
    // Flag word: bits 0, 2, 4 (volume 10 in bits 1-8) and 28; second word 3.
    const std::array<std::uint8_t, 8> words = {0x15, 0x00, 0x00, 0x10, 0x03, 0x00, 0x00, 0x00};
    EXPECT_TRUE(std::equal(words.begin(), words.end(), bytes.begin()));
    auto text = [&](std::size_t at) { return std::string(reinterpret_cast<const char*>(&bytes[at])); };
    EXPECT_EQ(text(8), "Ann Example");
    EXPECT_EQ(text(136), "Northbridge");
    EXPECT_EQ(text(264), "Sunday 25 June 2006");
    // Every byte after a text's terminator is 0.
    for (std::size_t i = 8 + 11; i < 136; ++i) EXPECT_EQ(bytes[i], 0) << i;
    for (std::size_t i = 264 + 19; i < 396; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST(SlotInfoRecord, LongTextsAreCutToTheirFields) {
    SlotInfo info;
    info.manager = std::string(300, 'm');
    info.club = std::string(300, 'c');
    info.date = std::string(300, 'd');
    const auto bytes = EncodeSlotInfo(info);
    SlotInfo back;
    ASSERT_TRUE(DecodeSlotInfo(bytes, back));
    EXPECT_EQ(back.manager, std::string(127, 'm'));
    EXPECT_EQ(back.club, std::string(127, 'c'));
    EXPECT_EQ(back.date, std::string(131, 'd'));
}

TEST(SlotInfoRecord, LoadedOptionsAreClampedAndShortRecordsRefused) {
    struct Case {
        std::uint32_t flags, second;
        FrontEndOptions expected;
    };
    const std::vector<Case> cases = {
        {0x10000015u, 3, {3, 10, 1, 0}},
        {0x200001FEu, 0, {1, 10, 0, 1}},       // volume 255 and speed 0
        {0x30000000u, 0xFF09u, {8, 0, 1, 1}},  // speed 9 (high bits ignored)
        {0x00000000u, 8, {8, 0, 0, 0}},        // bit 0 is not checked
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 396> bytes{};
        for (int i = 0; i < 4; ++i) {
            bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c.flags >> (8 * i));
            bytes[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(c.second >> (8 * i));
        }
        SlotInfo info;
        ASSERT_TRUE(DecodeSlotInfo(bytes, info));
        EXPECT_EQ(info.options.matchSpeed, c.expected.matchSpeed) << c.flags;
        EXPECT_EQ(info.options.sfxVolume, c.expected.sfxVolume) << c.flags;
        EXPECT_EQ(info.options.matchReactions, c.expected.matchReactions) << c.flags;
        EXPECT_EQ(info.options.matchAlerts, c.expected.matchAlerts) << c.flags;
    }
    // Fields without a terminator are read as the writer cuts them.
    std::array<std::uint8_t, 396> unterminated{};
    unterminated.fill('a');
    SlotInfo cut;
    ASSERT_TRUE(DecodeSlotInfo(unterminated, cut));
    EXPECT_EQ(cut.manager.size(), 127u);
    EXPECT_EQ(cut.club.size(), 127u);
    EXPECT_EQ(cut.date.size(), 131u);
    std::array<std::uint8_t, 395> shortRecord{};
    SlotInfo info;
    EXPECT_FALSE(DecodeSlotInfo(shortRecord, info));
}

TEST(SlotInfoRecord, TheInfoNameReplacesTheExtension) {
    EXPECT_EQ(SlotInfoPath("/a/Varnok_0.SAV", "svi"), "/a/Varnok_0.svi");
    EXPECT_EQ(SlotInfoPath("/a.b/save", "svi"), "");
    EXPECT_EQ(SlotInfoPath("", "SVI"), "");
}

// A row holder as a spreadsheet's: the slot list's rows are formatted with
// it, a request without it is a count query.
class RowHolder : public ui::cUI_SheetSource {
public:
    void ResetSource() override {}
    bool HasRowSource() const override { return true; }
    std::int32_t RowCount() const override { return 20; }
    ObjectRef GetRowRef(std::int32_t) const override { return {}; }
    ObjectRef GetMarkedRowRef(std::int32_t) const override { return {}; }
    std::int32_t StartRow() const override { return 0; }
};

class SaveSlotsTest : public test::UISession {
protected:
    void SetUp() override {
        // The UI system reads the data-field names of the sample data when it
        // starts, and then registers the fields.
        previous_ = platform::BaseFolder();
        platform::SetBaseFolder(test::SampleDataFolder());
        platform::InvalidatePathCache();
        UISession::SetUp();
        // The base system's calendar, as at the program's start.
        Base().Start();
        GetLoggedUser().ResetForNewGame();
        SetSlotFolder(slots_.path().string());
        ResetSlotState();
        Options() = FrontEndOptions{};
        SetCoreWorker(&worker_);
        ASSERT_EQ(RegisterFlowQuestions(), 1);
    }
    void TearDown() override {
        worker_.Wait();
        SetCoreWorker(nullptr);
        ResetSlotState();
        SetSlotFolder("");
        Options() = FrontEndOptions{};
        System().Flow().Reset();
        DestroyWorld();
        GetLoggedUser().ResetForNewGame();
        platform::SetBaseFolder(previous_);
        platform::InvalidatePathCache();
        UISession::TearDown();
    }
    std::int32_t Ask(std::int32_t question) {
        std::int32_t scratch[2] = {};
        ui::cFR_If node;
        return System().Flow().Questions().Get(question)(scratch, &node);
    }
    // Asks a question as the flow does, once a frame, letting the core
    // worker run between frames; the first answer that is not pending.
    std::int32_t AskUntilAnswered(std::int32_t question) {
        for (int frame = 0; frame < 50; ++frame) {
            const std::int32_t answer = Ask(question);
            if (answer != kPending) return answer;
            if (worker_.Start() == 1) worker_.Wait();
        }
        return kPending;
    }
    // Field 26/index as the slot list's cell of `row` asks it (a count query
    // without a holder).
    std::string Field(std::int32_t index, std::int32_t row, bool withHolder, std::int32_t* result = nullptr) {
        ui::DataFieldCallback callback = System().DataRegistry().GetCallback(26, index);
        EXPECT_NE(callback, nullptr) << index;
        if (!callback) return {};
        ui::cUI_FieldRequest request;
        if (withHolder) request.source = &holder_;
        request.row = row;
        const std::int32_t answer = callback(&request);
        if (result) *result = answer;
        return request.Text();
    }
    void NewGame() { ASSERT_EQ(Ask(39), 0); }

    test::TempDir slots_;
    RowHolder holder_;
    CoreWorker worker_;
    std::string previous_;
};

TEST_F(SaveSlotsTest, TheSlotListCountsFormatsAndShowsEmptySlots) {
    NewGame();
    std::int32_t result = 0;
    CurrentSlotIndex = 7;
    SetCurrentSlotPath("chosen.SAV");
    Field(355, 4, false, &result);
    EXPECT_EQ(result, 20);
    EXPECT_EQ(CurrentSlotIndex, 7);
    EXPECT_EQ(CurrentSlotPath(), "chosen.SAV");

    struct Case {
        std::int32_t row;
        const char* shown;
        const char* file;
    };
    for (const Case& c : std::vector<Case>{{0, "1", "Varnok_0.SAV"}, {19, "20", "Varnok_19.SAV"}}) {
        EXPECT_EQ(Field(355, c.row, true, &result), c.shown);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(CurrentSlotIndex, c.row);
        EXPECT_EQ(std::filesystem::path(CurrentSlotPath()).filename().string(), c.file);
        for (std::int32_t text : {356, 357, 358}) EXPECT_EQ(Field(text, c.row, true), "Empty slot") << text;
        EXPECT_EQ(Field(354, c.row, true), "0 KB");
    }
    EXPECT_EQ(Field(353, 0, true), "Save slot");
}

TEST_F(SaveSlotsTest, MissingOrUnselectedSlotsAnswerTheirMissingValues) {
    NewGame();
    struct Case {
        const char* name;
        std::string path;
        std::string info;  // written beside the slot file when not empty
    };
    const std::string dir = slots_.path().string() + "/";
    const std::vector<Case> cases = {
        {"no slot selected", "", ""},
        {"a path without an extension", dir + "Varnok_5", ""},
        {"no files", dir + "Varnok_6.SAV", ""},
        {"a short slot-info", dir + "Varnok_7.SAV", std::string(100, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.info.empty()) slots_.write("Varnok_7.svi", c.info);
        SetCurrentSlotPath(c.path);
        EXPECT_EQ(Ask(10), 1);
        EXPECT_EQ(Ask(14), 5);
        EXPECT_EQ(Ask(13), 1);
        if (SlotInfoPath(c.path, "svi").empty()) {
            EXPECT_EQ(Ask(15), 1);
        }
    }
    // A slot-info file cut short is there but cannot be read.
    CurrentSlotIndex = 7;
    EXPECT_EQ(Field(356, 7, true), "Unreadable");
    CurrentSlotIndex = 6;
    EXPECT_EQ(Field(356, 6, true), "Empty slot");
}

// What stands at a slot's information file may be no file at all: the load
// screen lists it as unreadable and LOAD GAME answers at once that it cannot
// load it, with nothing waited for (a FIFO held the open for ever).
TEST_F(SaveSlotsTest, ASlotInfoThatIsNoFileIsListedUnreadableAndNotLoaded) {
    NewGame();
    const std::filesystem::path info = slots_.path() / "Varnok_8.svi";
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(info.c_str(), 0600), 0); }},
        {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", info); }},
        {"folder", [&] { std::filesystem::create_directory(info); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(info);
        c.make();
        for (std::int32_t text : {356, 357, 358}) {
            Field(355, 8, true);
            EXPECT_EQ(Field(text, 8, true), "Unreadable") << text;
        }
        EXPECT_EQ(AskUntilAnswered(13), 1);
        // The slot's save file is not there; the first slot stays empty.
        EXPECT_EQ(Ask(10), 1);
        Field(355, 0, true);
        EXPECT_EQ(Field(356, 0, true), "Empty slot");
    }
}

TEST_F(SaveSlotsTest, LoadingRestoresTheOptionsFirstAlsoWhenTheLoadFails) {
    NewGame();
    SlotInfo info;
    info.options = FrontEndOptions{5, 7, 0, 1};
    const auto bytes = EncodeSlotInfo(info);
    // The lower-case name is found by the load's upper-case extension.
    slots_.write("Varnok_2.svi", std::string(bytes.begin(), bytes.end()));
    SetCurrentSlotPath(SlotFilePath(2));
    EXPECT_EQ(Ask(10), 1);  // no slot file
    EXPECT_EQ(AskUntilAnswered(13), 1);
    EXPECT_EQ(Options().matchSpeed, 5);
    EXPECT_EQ(Options().sfxVolume, 7);
    EXPECT_EQ(Options().matchReactions, 0);
    EXPECT_EQ(Options().matchAlerts, 1);
}

TEST_F(SaveSlotsTest, ASlotSavedByTheQuestionLoadsWithTheSameChecksum) {
    NewGame();
    GameWorld* world = CurrentWorld();
    ASSERT_NE(world, nullptr);
    Options() = FrontEndOptions{3, 10, 1, 0};
    Field(355, 3, true);
    const std::string slot = CurrentSlotPath();
    EXPECT_EQ(AskUntilAnswered(15), 0);
    ASSERT_TRUE(std::filesystem::exists(slot));
    EXPECT_FALSE(std::filesystem::exists(slots_.path() / "Varnok_3.svi.new"));
    EXPECT_EQ(Ask(10), 2);
    EXPECT_EQ(Ask(14), 0);

    // The slot list shows the saved game.
    SlotInfo info;
    ASSERT_TRUE(ReadSlotInfo(slot, info));
    EXPECT_EQ(info.options.matchSpeed, 3);
    EXPECT_EQ(info.options.sfxVolume, 10);
    EXPECT_FALSE(info.manager.empty());
    EXPECT_EQ(Field(357, 3, true), info.manager);
    EXPECT_EQ(Field(358, 3, true), info.date);
    std::ifstream raw(slots_.path() / "Varnok_3.svi", std::ios::binary);
    std::array<char, 4> flags{};
    raw.read(flags.data(), 4);
    EXPECT_EQ(static_cast<std::uint8_t>(flags[0]), 0x15);
    EXPECT_EQ(static_cast<std::uint8_t>(flags[3]), 0x10);

    std::vector<std::uint8_t> stream;
    ASSERT_EQ(world->Image().CaptureLogicalStream(stream), 0);
    const std::uint64_t saved = Fnv1a64(stream.data(), stream.size());

    // The world runner loads the slot as varnok-world --load does.
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = 99;
    options.loadPath = slot;
    const WorldRunResult loaded = RunWorld(options);
    ASSERT_EQ(loaded.code, 0) << loaded.error;
    EXPECT_EQ(FormatChecksum(loaded.checksum), FormatChecksum(saved));
}

// A save the core cannot write (the slot file's name a folder, a FIFO, a
// link to /dev/zero) keeps the earlier slot-info, and the save screen says
// why in the words the world runner uses, with the code.
TEST_F(SaveSlotsTest, AFailedSaveKeepsTheEarlierSlotInfoAndSaysWhy) {
    NewGame();
    const std::filesystem::path slot = slots_.path() / "Varnok_4.SAV";
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"folder", [&] { std::filesystem::create_directories(slot); }},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(slot.c_str(), 0600), 0); }},
        {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", slot); }},
    };
    // The slot file is named as the save knows it, whatever it leads to.
    const std::string why =
        "The game could not be saved: " + SaveResultLine(SaveImage::kNoFile) + ": " + slot.string() + ".";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(slot);
        c.make();
        SlotInfo earlier;
        earlier.manager = "Earlier";
        const auto bytes = EncodeSlotInfo(earlier);
        slots_.write("Varnok_4.svi", std::string(bytes.begin(), bytes.end()));
        Field(355, 4, true);
        EXPECT_EQ(AskUntilAnswered(15), 1);
        SlotInfo info;
        ASSERT_TRUE(ReadSlotInfo(SlotFilePath(4), info));
        EXPECT_EQ(info.manager, "Earlier");
        EXPECT_FALSE(std::filesystem::exists(slots_.path() / "Varnok_4.svi.new"));
        EXPECT_EQ(Field(351, 0, false), why);
        // The words belong to the slot: another slot chosen shows none.
        Field(355, 5, true);
        EXPECT_EQ(Field(351, 0, false), " ");
    }
    // A save that works says nothing more.
    Field(355, 4, true);
    std::filesystem::remove_all(slot);
    EXPECT_EQ(AskUntilAnswered(15), 0);
    EXPECT_EQ(Field(351, 0, false), " ");
}

// A whole, loadable save whose slot information file is gone, or is no file
// to read: LOAD is refused before the save is looked at, nothing changes
// (the options stay, the running game goes on), and the refusal names the
// information file, not the save. The list shows the slot as empty or
// unreadable.
TEST_F(SaveSlotsTest, ASaveWithoutItsInformationFileIsRefusedNamingThatFile) {
    NewGame();
    Field(355, 3, true);
    const std::string slot = CurrentSlotPath();
    ASSERT_EQ(AskUntilAnswered(15), 0);
    const std::filesystem::path info = slots_.path() / "Varnok_3.svi";
    const auto saved = test::ReadFileBytes(info);
    const struct {
        const char* name;
        std::function<void()> make;
        const char* why;
        const char* listed;
    } cases[] = {
        {"missing", [&] { std::filesystem::remove(info); }, "is missing", "Empty slot"},
        {"folder", [&] { std::filesystem::create_directory(info); }, "is not a file", "Unreadable"},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(info.c_str(), 0600), 0); }, "is not a file", "Unreadable"},
        {"cut short", [&] { slots_.write("Varnok_3.svi", std::string(100, 'x')); }, "is cut short",
         "Unreadable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(info);
        c.make();
        Options() = FrontEndOptions{7, 2, 0, 0};
        const std::uint32_t day = CurrentWorld()->Clock().GetMinutes();
        Field(355, 3, true);
        EXPECT_EQ(Field(356, 3, true), c.listed);
        EXPECT_EQ(Ask(10), 2);
        EXPECT_EQ(AskUntilAnswered(13), kLoadRefused);
        EXPECT_EQ(Field(351, 0, false),
                  std::string("This save could not be loaded: its slot information file ") + c.why + ".");
        EXPECT_EQ(Options().matchSpeed, 7);
        EXPECT_EQ(Options().sfxVolume, 2);
        EXPECT_EQ(CurrentWorld()->Clock().GetMinutes(), day);
        EXPECT_NE(CurrentUsers()->CurrentUser(), nullptr);
    }
    // With its information back the same save loads.
    std::filesystem::remove_all(info);
    test::WriteFileBytes(info, saved);
    EXPECT_EQ(AskUntilAnswered(13), kLoadDone);
    EXPECT_EQ(Field(351, 0, false), " ");
}

std::vector<std::string> g_debugLines;
void KeepDebugLine(const char* text) {
    g_debugLines.emplace_back(text);
}

// Something no save left at any of the slot's four names (the information
// file, the save file, or either one's temporary: a folder, a FIFO, a link):
// the save fails, the thing stays, and the message on the screen and the
// log's line name it with its code and path; the slot's earlier save and
// information are untouched and the earlier save still loads. A stale
// temporary file is no obstacle.
TEST_F(SaveSlotsTest, WhatStandsAtAnyOfTheSlotsFourNamesIsNamedWithItsCodeAndPath) {
    NewGame();
    Field(355, 2, true);
    const std::string slot = CurrentSlotPath();
    ASSERT_EQ(AskUntilAnswered(15), 0);
    const std::filesystem::path info = slots_.path() / "Varnok_2.svi";
    const std::vector<std::uint8_t> earlier = test::ReadFileBytes(slot);
    const std::vector<std::uint8_t> earlierInfo = test::ReadFileBytes(info);
    ASSERT_FALSE(earlierInfo.empty());
    const std::filesystem::path saveTemporary = slot + SaveImage::kTempSuffix;
    const std::filesystem::path infoTemporary = info.string() + ".new";
    const std::filesystem::path elsewhere = slots_.path() / "elsewhere";
    enum class Thing { kFolder, kFifo, kLink };
    const struct {
        const char* name;
        std::filesystem::path at;
        Thing thing;
        std::int32_t code;
    } cases[] = {
        {"folder at the information file's", info, Thing::kFolder, SaveImage::kNoFile},
        {"folder at the save file's", slot, Thing::kFolder, SaveImage::kNoFile},
        {"folder at the save's temporary", saveTemporary, Thing::kFolder, SaveImage::kTemporaryInTheWay},
        {"fifo at the save's temporary", saveTemporary, Thing::kFifo, SaveImage::kTemporaryInTheWay},
        {"link at the save's temporary", saveTemporary, Thing::kLink, SaveImage::kTemporaryInTheWay},
        {"folder at the information's temporary", infoTemporary, Thing::kFolder,
         SaveImage::kTemporaryInTheWay},
        {"fifo at the information's temporary", infoTemporary, Thing::kFifo, SaveImage::kTemporaryInTheWay},
        {"link at the information's temporary", infoTemporary, Thing::kLink, SaveImage::kTemporaryInTheWay},
    };
    const OutputHook savedHook = DebugOutputHook;
    DebugOutputHook = KeepDebugLine;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(c.at);
        slots_.write("elsewhere", "not a save's");
        if (c.thing == Thing::kFolder) {
            std::filesystem::create_directory(c.at);
        } else if (c.thing == Thing::kFifo) {
            ASSERT_EQ(::mkfifo(c.at.c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink(elsewhere, c.at);
        }
        g_debugLines.clear();
        Field(355, 2, true);
        EXPECT_EQ(AskUntilAnswered(15), 1);
        const std::string why = SaveResultLine(c.code) + ": " + c.at.string();
        EXPECT_EQ(Field(351, 0, false), "The game could not be saved: " + why + ".");
        EXPECT_EQ(g_debugLines, std::vector<std::string>{"Save failed: " + slot + ": " + why});
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(c.at)));
        const std::string untouched = "not a save's";
        EXPECT_EQ(test::ReadFileBytes(elsewhere),
                  std::vector<std::uint8_t>(untouched.begin(), untouched.end()));
        std::filesystem::remove_all(c.at);
        // What the save never touched is as it was, and the earlier save loads.
        if (c.at != slot) {
            EXPECT_EQ(test::ReadFileBytes(slot), earlier);
        }
        if (c.at != info) {
            EXPECT_EQ(test::ReadFileBytes(info), earlierInfo);
        }
        test::WriteFileBytes(slot, earlier);
        test::WriteFileBytes(info, earlierInfo);
        EXPECT_EQ(AskUntilAnswered(13), kLoadDone);
    }
    DebugOutputHook = savedHook;
    EXPECT_NE(SaveResultLine(SaveImage::kTemporaryInTheWay).find("temporary"), std::string::npos);
    slots_.write("Varnok_2.SAV.tmp", "left by a save that was cut off");
    slots_.write("Varnok_2.svi.new", "left by a save that was cut off");
    EXPECT_EQ(AskUntilAnswered(15), 0);
    EXPECT_FALSE(std::filesystem::exists(saveTemporary));
    EXPECT_FALSE(std::filesystem::exists(infoTemporary));
    EXPECT_EQ(Field(351, 0, false), " ");
}

// Bytes that do not pack, more of them than a load takes in a file: a pair
// of chunk functions that makes a real world's save pass the bound.
std::int32_t SaveNoise(SaveImage& image) {
    constexpr std::int32_t kRecord = 50000;
    constexpr std::int32_t kCount = static_cast<std::int32_t>(SaveImage::kMaxFileLength / kRecord) + 2;
    if (const std::int32_t begun = image.BeginChunk("NOISE", kRecord, kCount, 0); begun != 0) return begun;
    std::vector<std::uint8_t> record(kRecord);
    std::uint32_t noise = 2463534242u;
    for (std::int32_t i = 0; i < kCount; ++i) {
        for (std::uint8_t& byte : record) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            byte = static_cast<std::uint8_t>(noise >> 24);
        }
        if (const std::int32_t written = image.Write(record.data(), kRecord); written != 0) return written;
    }
    return 0;
}
std::int32_t LoadNoise(SaveImage&) {
    return 0;
}

// A save the load would refuse (its file past the load's bound) is refused
// when written, with the code the load refuses it with, and the slot's
// earlier save is kept and still loads.
TEST_F(SaveSlotsTest, ASaveTheLoadWouldRefuseIsRefusedAsTooLargeAndTheEarlierKept) {
    NewGame();
    Field(355, 6, true);
    const std::string slot = CurrentSlotPath();
    ASSERT_EQ(AskUntilAnswered(15), 0);
    const std::vector<std::uint8_t> earlier = test::ReadFileBytes(slot);
    const std::vector<std::uint8_t> earlierInfo = test::ReadFileBytes(slots_.path() / "Varnok_6.svi");
    ASSERT_EQ(CurrentWorld()->Image().Register(&LoadNoise, &SaveNoise), 1);
    EXPECT_EQ(AskUntilAnswered(15), 1);
    EXPECT_EQ(Field(351, 0, false),
              "The game could not be saved: " + SaveResultLine(SaveImage::kTooLarge) + ".");
    EXPECT_EQ(test::ReadFileBytes(slot), earlier);
    EXPECT_EQ(test::ReadFileBytes(slots_.path() / "Varnok_6.svi"), earlierInfo);
    EXPECT_FALSE(std::filesystem::exists(slot + SaveImage::kTempSuffix));
    // A new game's world has its own chunks only: the earlier save loads.
    NewGame();
    EXPECT_EQ(AskUntilAnswered(13), kLoadDone);
}

// A damaged save is refused with a word for why, and the file is left as it
// was. Damage found before the loaders run (a file cut short, a block whose
// raw length is INT_MAX, a file that is no save) keeps the running game; a
// file whose blocks are sound but whose records are not (a bad checksum)
// is found part-way, and the game that was running is left for a world to
// load into (the load answers so, and the chart goes to the main menu).
// A good load then works.
TEST_F(SaveSlotsTest, ARefusedLoadKeepsTheRunningGameOrSaysItWasLeft) {
    NewGame();
    Field(355, 3, true);
    const std::string slot = CurrentSlotPath();
    ASSERT_EQ(AskUntilAnswered(15), 0);
    const std::vector<std::uint8_t> good = test::ReadFileBytes(slot);
    std::uint64_t sumsAt = 0;
    for (const SaveChunkMark& mark : CurrentWorld()->Image().Chunks()) {
        if (mark.name == kChecksumChunkName) sumsAt = mark.offset + SaveChunkHeader::kSize;
    }
    ASSERT_NE(sumsAt, 0u);

    struct Damage {
        const char* name;
        std::function<void()> apply;
        const char* why;
        std::int32_t answer;
    };
    const Damage damages[] = {
        {"cut short", [&] { std::filesystem::resize_file(slot, 1500000); }, "damaged", kLoadRefused},
        {"raw length INT_MAX",
         [&] {
             std::vector<std::uint8_t> bytes = good;
             test::PutU32(bytes, 4, 0x7FFFFFFFu);
             test::WriteFileBytes(slot, bytes);
         },
         "damaged", kLoadRefused},
        {"not a save", [&] { test::WriteFileBytes(slot, std::vector<std::uint8_t>(good.size(), 'x')); },
         "not a save", kLoadRefused},
        {"many small blocks", [&] { test::WriteFileBytes(slot, test::ManySmallBlocks(good.size())); },
         "too large", kLoadRefused},
        {"bad checksum",
         [&] {
             test::SaveFileContents contents = test::ReadSaveFile(slot);
             ASSERT_TRUE(contents.Patch(sumsAt, {0x5A, 0xA5, 0x5A, 0xA5}));
             test::WriteSaveFile(slot, contents);
         },
         "damaged", kLoadLeftTheGame},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        NewGame();
        const std::uint32_t day = CurrentWorld()->Clock().GetMinutes();
        test::WriteFileBytes(slot, good);
        d.apply();
        const std::vector<std::uint8_t> damaged = test::ReadFileBytes(slot);
        Field(355, 3, true);
        EXPECT_EQ(Ask(10), 2);
        EXPECT_EQ(AskUntilAnswered(13), d.answer);
        EXPECT_EQ(test::ReadFileBytes(slot), damaged);
        std::string why = std::string("This save could not be loaded: ") + d.why + ".";
        GameWorld* after = CurrentWorld();
        ASSERT_NE(after, nullptr);
        // Never a world that holds the menus: started, whatever happened.
        EXPECT_EQ(after->GameStarted(), 1);
        if (d.answer == kLoadRefused) {
            EXPECT_EQ(after->Clock().GetMinutes(), day);
            EXPECT_NE(CurrentUsers()->CurrentUser(), nullptr);
        } else {
            why += " The game that was running was left.";
            EXPECT_EQ(CurrentUsers()->CurrentUser(), nullptr);
        }
        EXPECT_EQ(Field(351, 0, false), why);
    }
    // The good save loads, and the words go.
    test::WriteFileBytes(slot, good);
    EXPECT_EQ(AskUntilAnswered(13), kLoadDone);
    EXPECT_NE(CurrentUsers()->CurrentUser(), nullptr);
    EXPECT_EQ(Field(351, 0, false), " ");
}

}  // namespace
}  // namespace varnok::frontend
