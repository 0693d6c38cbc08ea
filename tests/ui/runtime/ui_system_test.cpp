/*
 * Drives a cUI_System through construction, path and size settings, start, reset and stop, then
 * through reading preferences, and ends with the UI object pools. The plain tests build their own
 * system on the stack; those on UISystemTest work on the one their session has already started.
 * Preferences travel from text to a tree, to an image, to "prefs.r2" in a temporary base folder,
 * where ReadPrefs or Start picks them up. The base folder and the debug output hook are
 * process-wide, so whoever changes them puts the old value back.
 */
#include "ui/runtime/ui_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/output_hooks.h"
#include "base/r2_tree.h"
#include "platform/path.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_session.h"
#include "tools/lib/r2_text.h"
#include "ui/elements/poly.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene.h"

namespace varnok::ui {
namespace {

// Points relative game paths at a fresh folder for the test's lifetime.
class PrefsFolder {
public:
    // dir_ is declared before previous_, so the temporary folder exists, and the old base folder
    // is saved, before the body switches over.
    PrefsFolder() : previous_(platform::BaseFolder()) { platform::SetBaseFolder(dir_.path().string()); }
    // A destructor's body runs before its members are destroyed, so the base folder no longer
    // points at dir_ when dir_ goes.
    ~PrefsFolder() { platform::SetBaseFolder(previous_); }
    // Writes "prefs.r2" from its text form, as the r2 tool builds it.
    void WritePrefs(const std::string& text) {
        R2Tree tree;
        tree.Init(65536, 65536, 65536);
        std::vector<std::uint8_t> data;
        std::string error;
        // A fatal assertion leaves only this helper: the calling test runs on without the file, so
        // read the first failure it reports.
        ASSERT_TRUE(R2TextToTree(text, tree, data, error)) << error;
        std::vector<std::uint8_t> image;
        ASSERT_TRUE(tree.SaveToImage(image));
        dir_.write("prefs.r2", std::string(image.begin(), image.end()));
    }
    // Skips the tree, so a test can supply bytes that are no valid image.
    void WriteRaw(const std::string& bytes) { dir_.write("prefs.r2", bytes); }

private:
    test::TempDir dir_;
    std::string previous_;
};

// Backslashes are escaped twice, once for C++ and once for the r2 text: four here are two in the
// text and one in the path, which the system then stores in lower case as game\sys. Only paths 0,
// 4 and 12 are named, so the others show what an absent entry does.
constexpr const char* kFullPrefs =
    "\"[general]\" {\n"
    "  \"[paths]\" {\n"
    "    string \"System Path\" = \"Game\\\\SYS\"\n"
    "    string \"Font Path\" = \"Fonts\"\n"
    "    string \"Wad Save Path\" = \"Saves\\\\Wad\"\n"
    "  }\n"
    "  \"[platform]\" {\n"
    "    string currentplatform = \"PC\"\n"
    "    PC { int width = 1024\n int height = 768 }\n"
    "    XBOX { int width = 640\n int height = 480 }\n"
    "  }\n"
    "}\n";

using UISystemTest = test::UISession;

// The values a system has with no Start and no preferences. Later tests lean on two of them to
// show that nothing changed: ".\" in each path slot and platform 2.
TEST(UISystem, ConstructedState) {
    cUI_System system;
    EXPECT_EQ(cUI_System::Instance(), &system);
    EXPECT_FLOAT_EQ(system.ScreenWidth(), 640.0f);
    EXPECT_FLOAT_EQ(system.ScreenHeight(), 480.0f);
    for (std::int32_t i = 0; i < cUI_System::kPathCount; ++i) EXPECT_STREQ(system.Path(i), ".\\") << i;
    EXPECT_FALSE(system.IsStarted());
    EXPECT_EQ(system.CurrentScene(), nullptr);
    EXPECT_EQ(system.Resources(), nullptr);
    EXPECT_EQ(system.InputMap().Platform(), 2);
    const UIColour gold = g_ui_colours.gold;
    EXPECT_EQ(gold.r, 255);
    EXPECT_EQ(gold.g, 215);
    EXPECT_EQ(gold.b, 0);
    EXPECT_EQ(g_ui_colours.grey.r, 200);
    EXPECT_EQ(g_ui_colours.clearBlack.a, 255);
    EXPECT_FLOAT_EQ(g_ui_colours.pair[1], 1.0f);
}

TEST(UISystem, InstanceIsClearedOnDestruction) {
    { cUI_System system; }
    EXPECT_EQ(cUI_System::Instance(), nullptr);
}

// Indices 0 and 12 are the ends of the table; 13 and -1 lie just outside and get a name too, not a
// null pointer.
TEST(UISystem, PathNames) {
    struct Case {
        std::int32_t index;
        const char* name;
    };
    const Case cases[] = {{0, "System Path"},       {4, "Font Path"},      {7, "Wad User Directory"},
                          {8, "Auto Texture Path"}, {12, "Wad Save Path"}, {13, "Unknown"},
                          {-1, "Unknown"}};
    for (const Case& c : cases) EXPECT_STREQ(cUI_System::GetPathName(c.index), c.name) << c.index;
}

TEST(UISystem, SetPathEdgeCases) {
    cUI_System system;
    system.SetPath(13, "x");
    system.SetPath(-1, "x");
    system.SetPath(2, "");
    system.SetPath(2, nullptr);
    // Neither the indices on both sides of the table nor the null text may have touched a slot, so
    // all of them still hold the constructed value.
    for (std::int32_t i = 0; i < cUI_System::kPathCount; ++i) EXPECT_STREQ(system.Path(i), ".\\") << i;
    system.SetPath(1, "Data\\Tex");
    // SetPath stores lower case, so what is read back can differ from what was passed in.
    EXPECT_STREQ(system.Path(1), "data\\tex");
}

// Texts longer than a path slot are cut to 255 characters and terminated.
TEST(UISystem, LongPathIsTruncatedAndTerminated) {
    cUI_System system;
    system.SetPath(3, std::string(400, 'A').c_str());
    EXPECT_EQ(std::string(system.Path(3)), std::string(255, 'a'));
    // The caller's size counts the terminator: 8 bytes take seven of the 255 characters.
    char out[8];
    system.GetPath(3, out, sizeof out);
    EXPECT_STREQ(out, "aaaaaaa");
}

// An index outside 0..12 gives the empty text, also one whose low 24 bits
// would name a path.
TEST(UISystem, GetPathOutsideTheTableIsEmpty) {
    cUI_System system;
    // Path 1 gets a text of its own so that 0x01000001, whose low 24 bits are 1, would show "tex"
    // if the upper bits were dropped.
    system.SetPath(1, "tex");
    for (std::int32_t index : {13, -1, 0x01000001, 16777215}) {
        // Filled beforehand, so a call that leaves the buffer untouched fails the test.
        char out[256] = "garbage";
        EXPECT_EQ(system.GetPath(index, out, sizeof out), out);
        EXPECT_STREQ(out, "") << index;
    }
    char out[256];
    EXPECT_STREQ(system.GetPath(1, out, sizeof out), "tex");
}

TEST(UISystem, ScreenScales) {
    cUI_System system;
    // 1280 / 640 and 1024 / 512 both give 2. Measured against the constructed height of 480, the
    // vertical scale would be about 2.13.
    system.SetScreenSize(1280, 1024);
    EXPECT_FLOAT_EQ(system.ScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(system.ScaleY(), 2.0f);
}

// Stop reports 1 even when there was nothing to stop, and the current scene stays, so the return
// value does not tell whether a system was running.
TEST(UISystem, StopBeforeStartChangesNothing) {
    cUI_System system;
    cUI_Scene scene;
    system.SetCurrentScene(&scene);
    EXPECT_EQ(system.Stop(), 1);
    EXPECT_EQ(system.CurrentScene(), &scene);
}

TEST_F(UISystemTest, StartCreatesResourcesAndInstallsTheActions) {
    EXPECT_TRUE(System().IsStarted());
    ASSERT_NE(System().Resources(), nullptr);
    EXPECT_EQ(System().InputMap().ActionCount(), 18);
    const cUI_InputMap::Action* accept = System().InputMap().FindAction(510);
    ASSERT_NE(accept, nullptr);
    EXPECT_STREQ(accept->name.data(), "Accept");
    EXPECT_EQ(System().Stop(), 1);
    EXPECT_EQ(System().Resources(), nullptr);
}

// Reset drops the system's pointer and its started state, but the scene belongs to the caller: its
// element is still in the list afterwards.
TEST_F(UISystemTest, ResetForgetsTheSceneWithoutDeletingIt) {
    cUI_Scene scene;
    auto* e = new cUI_Poly();
    e->SetIdWord(MakeIdWord(kKindPoly, 1));
    scene.Elements().Append(e);
    System().SetCurrentScene(&scene);
    System().Reset();
    EXPECT_EQ(System().CurrentScene(), nullptr);
    EXPECT_FALSE(System().IsStarted());
    EXPECT_EQ(scene.Elements().Count(), 1);
}

TEST_F(UISystemTest, SceneIsNotSwitchedOrResetDuringARender) {
    cUI_Scene a;
    cUI_Scene b;
    System().SetCurrentScene(&a);
    // While this is non-zero, SetCurrentScene and Reset return without effect, so a scene cannot
    // change under a running render. The calls are dropped, not put off: the test sees scene a and
    // a started system after both.
    System().renderBusy = 1;
    System().SetCurrentScene(&b);
    System().Reset();
    EXPECT_EQ(System().CurrentScene(), &a);
    EXPECT_TRUE(System().IsStarted());
    System().renderBusy = 0;
}

TEST_F(UISystemTest, StartWithDefaultScene) {
    UIStartRecord record;
    record.screenWidth = 1280;
    record.screenHeight = 1024;
    record.createDefaultScene = 1;
    // The session's system is already started; a second Start is accepted and takes its screen
    // size from the new record.
    ASSERT_TRUE(System().Start(record));
    ASSERT_NE(System().CurrentScene(), nullptr);
    EXPECT_TRUE(HasCurrentScene());
    EXPECT_FLOAT_EQ(System().ScaleX(), 2.0f);
}

TEST(UISystemPrefs, StartReadsPathsAndPlatform) {
    PrefsFolder folder;
    folder.WritePrefs(kFullPrefs);
    cUI_System system;
    ASSERT_TRUE(system.Start(UIStartRecord{}));
    EXPECT_STREQ(system.Path(0), "game\\sys");
    EXPECT_STREQ(system.Path(4), "fonts");
    EXPECT_STREQ(system.Path(12), "saves\\wad");
    // Path 1 is not in the preferences and keeps its constructed value.
    EXPECT_STREQ(system.Path(1), ".\\");
    // "PC" selects platform 1, which differs from the constructed 2, so the change must come from
    // the file.
    EXPECT_EQ(system.InputMap().Platform(), 1);
}

TEST(UISystemPrefs, PlatformBlockSizes) {
    PrefsFolder folder;
    folder.WritePrefs(kFullPrefs);
    cUI_System system;
    // ReadPrefs works without Start. The block sizes are kept for each platform, not just for the
    // current one: PC is found under 1 and XBOX under 3.
    ASSERT_TRUE(system.ReadPrefs());
    const cUI_InputMap::Size* pc = system.InputMap().PlatformScreenSize(1);
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->width, 1024);
    EXPECT_EQ(pc->height, 768);
    const cUI_InputMap::Size* xbox = system.InputMap().PlatformScreenSize(3);
    ASSERT_NE(xbox, nullptr);
    EXPECT_EQ(xbox->width, 640);
    EXPECT_EQ(xbox->height, 480);
}

TEST(UISystemPrefs, PathsWithoutPlatformBlockLeaveThePlatform) {
    PrefsFolder folder;
    folder.WritePrefs("\"[general]\" { \"[paths]\" { string \"Mesh Path\" = \"Objects\" } }");
    cUI_System system;
    // One block is enough for ReadPrefs to succeed; "Mesh Path" fills slot 2 and the platform
    // stays at 2.
    ASSERT_TRUE(system.ReadPrefs());
    EXPECT_STREQ(system.Path(2), "objects");
    EXPECT_EQ(system.InputMap().Platform(), 2);
}

TEST(UISystemPrefs, UnknownPlatformNameChangesNothing) {
    PrefsFolder folder;
    folder.WritePrefs("\"[general]\" { \"[platform]\" { string currentplatform = \"pc\" } }");
    cUI_System system;
    ASSERT_TRUE(system.ReadPrefs());
    EXPECT_EQ(system.InputMap().Platform(), 2);  // names compare exactly
}

TEST(UISystemPrefs, MissingOrDamagedPrefsLeaveEveryPath) {
    PrefsFolder folder;
    cUI_System system;
    // Must come before WriteRaw, which creates the file.
    EXPECT_FALSE(system.ReadPrefs());  // missing
    folder.WriteRaw("not an r2 image at all, just text");
    EXPECT_FALSE(system.ReadPrefs());
    EXPECT_TRUE(system.Start(UIStartRecord{}));  // start goes on without preferences
    for (std::int32_t i = 0; i < cUI_System::kPathCount; ++i) EXPECT_STREQ(system.Path(i), ".\\");
    EXPECT_EQ(system.InputMap().Platform(), 2);
}

// Capture has no argument to carry a destination, so the lines land in this variable; clear it
// before installing the hook.
std::vector<std::string> g_lines;
void Capture(const char* text) {
    g_lines.emplace_back(text);
}

TEST(UIObjectPools, PoolsStandInTheHeapManagerAndItsReport) {
    HeapManager& heaps = Base().Heaps();
    // Starts from an empty manager, since the slot walk below would also pick up pools left by
    // earlier tests.
    heaps.DestroyAll();
    ASSERT_EQ(CreateUIObjectPools(), 1);
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < HeapManager::kSlotCount; ++i) {
        // Empty slots are skipped, so names holds the pools in slot order, which must be the order
        // of UIObjectPoolName.
        if (PoolHeap* pool = heaps.Pool(i)) {
            HeapInfo info{};
            pool->GetInfo(info);
            names.emplace_back(info.name);
        }
    }
    ASSERT_EQ(names.size(), UIObjectPoolCount());
    EXPECT_EQ(UIObjectPoolCount(), 65u);
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], UIObjectPoolName(i));
    EXPECT_EQ(names.front(), "cUI_Event");
    EXPECT_EQ(names.back(), "g_uip_sb_heap");

    g_lines.clear();
    OutputHook saved = DebugOutputHook;
    DebugOutputHook = Capture;
    heaps.ReportAll();
    // Restored before the expectations, so later debug output does not go on filling g_lines.
    DebugOutputHook = saved;
    // The report makes four hook calls for a pool: 65 pools give 260 lines.
    EXPECT_EQ(g_lines.size(), 4 * names.size());
    heaps.DestroyAll();
}

}  // namespace
}  // namespace varnok::ui
