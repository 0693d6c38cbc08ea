// The frame's bars on the started application as a person runs it (not
// headless; memory windows): the menu bar's clicks reach the frame's, the
// document's and the application's commands, items show the frame's
// enabled and checked states, "System View" docks the log below the view,
// and the dialogs open in windows of their own, run by the modal loop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/core_flags.h"
#include "engine3d/core/camera.h"
#include "platform/dialog_canvas.h"
#include "platform/dialog_window.h"
#include "platform/menu_bar.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/window_null.h"
#include "shell/app_icon.h"
#include "shell/core_flags_dialog.h"
#include "shell/frame_menus.h"
#include "shell/frame_rules.h"
#include "shell/game_app.h"
#include "shell/log_window.h"
#include "shell/loop_clock.h"
#include "shell/main_frame_commands.h"
#include "tests/shell/game_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "ui/elements/camera.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_frame.h"
#include "ui/runtime/ui_system.h"

namespace varnok::shell {
namespace {

class StepClock final : public LoopClock {
public:
    std::int32_t TickCount() override { return now; }
    void Sleep(std::int32_t milliseconds) override { now += milliseconds; }
    std::int32_t now = 1000;
};

// The clicks the next modal dialog's window gets: control ids, each
// pressed and let go at its centre.
std::vector<std::int32_t> g_clicks;
std::vector<std::string> g_captions;
// The last dialog's labels, and what its window showed at the middle and
// the corner of its icon (control kAboutIcon), when it has one.
std::vector<std::string> g_labels;
// Labels of the last dialog wider than their place in the game's font.
int g_labelsCut = 0;
std::uint32_t g_iconMiddle = 0;
std::uint32_t g_iconCorner = 0;
void ClickControls(platform::DialogWindow& shown) {
    platform::CDialog& dialog = shown.Session().Dialog();
    g_captions.push_back(dialog.Model().caption);
    auto& window = static_cast<platform::NullWindow&>(*shown.GetWindow());
    g_labels.clear();
    g_labelsCut = 0;
    for (const platform::Control& control : dialog.Model().controls) {
        if (control.kind != platform::ControlKind::kStatic) continue;
        g_labels.push_back(control.text);
        if (platform::ShownTextWidth(control.text) > control.rect.w) ++g_labelsCut;
    }
    if (const platform::Control* icon = dialog.Model().Find(kAboutIcon)) {
        g_iconMiddle = window.PixelAt(icon->rect.x + icon->rect.w / 2, icon->rect.y + icon->rect.h / 2);
        g_iconCorner = window.PixelAt(icon->rect.x, icon->rect.y);
    }
    for (std::int32_t id : g_clicks) {
        const platform::Control* control = dialog.Model().Find(id);
        if (control)
            window.Click(control->rect.x + control->rect.w / 2, control->rect.y + control->rect.h / 2);
    }
    g_clicks.clear();
}

class FrameBarsTest : public ::testing::Test {
protected:
    void StartApp(std::vector<std::string> arguments) {
        Set("XDG_DATA_HOME", (dir_.path() / "user").string());
        Set("XDG_CONFIG_HOME", (dir_.path() / "config").string());
        Set("SDL_AUDIODRIVER", "dummy");
        Set("VARNOK_DATA", test::SampleDataWithout(dir_.path() / "data", {"Movies"}).string());
        previousObserver_ = platform::SetDialogWindowObserver(ClickControls);
        previousPolicy_ =
            platform::SetMessageBoxPolicy([](const char*, const char*, platform::MessageBoxButtons) {
                return platform::MessageBoxAnswer::kOk;
            });
        app_.SetWindowBackend(platform::WindowBackend::kNull);
        app_.SetInstanceFolder((dir_.path() / "run").string());
        app_.SetCommandLine(platform::ParseCommandLine(arguments));
        app_.SetLoopClock(&clock_);
        Restart();
    }
    // InitInstance and the passes until the first menu is drawn.
    void Restart() {
        ASSERT_EQ(app_.InitInstance(), 1);
        for (int i = 0; i < 20000000 && !app_.MovieReported(); ++i) std::this_thread::yield();
        ASSERT_TRUE(app_.MovieReported());
        Passes(4);
        ASSERT_EQ(app_.View()->firstFrame, 0);
    }
    void TearDown() override {
        app_.ExitInstance();
        platform::SetDialogWindowObserver(previousObserver_);
        platform::SetMessageBoxPolicy(previousPolicy_);
        g_clicks.clear();
        g_captions.clear();
        g_labels.clear();
        env_.Restore();
        GetCoreFlags() = CoreFlags{};
    }
    void Set(const std::string& name, const std::string& value) { env_.Set(name, value); }
    void Passes(std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i) {
            clock_.now += 20;
            for (int j = 0; j < 64 && app_.RunPass(i) != CGameApp::LoopPass::kIdle; ++j) {
            }
        }
    }
    platform::NullWindow& Window() { return static_cast<platform::NullWindow&>(*app_.Frame()->GetWindow()); }
    const platform::MenuBar& Bar() { return app_.Frame()->MenuBar(); }
    std::int32_t MenuIndex(const std::string& title) {
        for (std::size_t i = 0; i < Bar().Menus().size(); ++i)
            if (Bar().Menus()[i].title == title) return static_cast<std::int32_t>(i);
        ADD_FAILURE() << "no menu " << title;
        return -1;
    }
    // A person's click on the title, then on the item (window pixels).
    void Choose(const std::string& title, std::int32_t command) {
        const std::int32_t menu = MenuIndex(title);
        if (menu < 0) return;
        const platform::ControlRect at = Bar().TitleRect(menu);
        Window().Click(at.x + at.w / 2, at.y + at.h / 2);
        Passes(1);
        ASSERT_EQ(Bar().OpenMenu(), menu) << title;
        const auto& items = Bar().Menus()[static_cast<std::size_t>(menu)].items;
        const platform::ControlRect drop = Bar().DropDownRect();
        for (std::int32_t y = drop.y; y < drop.y + drop.h; ++y) {
            const std::int32_t index = Bar().ItemAt(drop.x + 10, y);
            if (index >= 0 && items[static_cast<std::size_t>(index)].id == command) {
                Window().Click(drop.x + 10, y + 2);
                Passes(2);
                return;
            }
        }
        ADD_FAILURE() << title << " has no item " << command;
    }

    test::TempDir dir_;
    test::ScopedEnv env_;
    StepClock clock_;
    CGameApp app_;
    platform::DialogWindowObserver previousObserver_ = nullptr;
    platform::MessageBoxPolicy previousPolicy_ = nullptr;
};

TEST_F(FrameBarsTest, APersonsRunShowsThePlayersMenuAboveTheUntouchedView) {
    StartApp({});
    ASSERT_TRUE(app_.Frame()->BarsShown());
    ASSERT_EQ(Bar().Menus().size(), 2u);
    EXPECT_EQ(Bar().Menus()[0].title, "&File");
    EXPECT_EQ(Bar().Menus()[1].title, "Window");
    EXPECT_EQ(Window().TopBar(), platform::MenuBar::Height());
    EXPECT_EQ(Window().BottomBar(), 0);
    EXPECT_EQ(Window().GetClientSize().width, 640);
    EXPECT_EQ(Window().GetClientSize().height, 512);
    // The bar is drawn in the face colour above the game's picture.
    EXPECT_EQ(Window().PixelAt(639, 1), platform::kColourFace);
    // Icon 128 is the window's big icon.
    EXPECT_EQ(Window().IconSide(), kAppIconSide);
    EXPECT_EQ(Window().IconPixels(), AppIconPixels());
    // The About command opens its box in a window of its own: the icon, the
    // caption and the legal notice; OK closes it.
    g_clicks = {1};
    Choose("Window", kCmdAbout);
    ASSERT_EQ(g_captions.size(), 1u);
    EXPECT_EQ(g_captions[0], "Galdric 2006/2007");
    EXPECT_EQ(Bar().OpenMenu(), -1);
    ASSERT_FALSE(g_labels.empty());
    ASSERT_NE(platform::CurrentDialogFont(), nullptr);
    EXPECT_EQ(g_labelsCut, 0);
    EXPECT_EQ(g_labels[0], "Galdric 2006/2007");
    EXPECT_EQ(std::vector<std::string>(g_labels.begin() + 1, g_labels.end()),
              std::vector<std::string>(std::begin(kAboutNotice), std::end(kAboutNotice)));
    // The icon drawn: its opaque middle as painted, its transparent corner
    // the dialog's face.
    const std::size_t middle = kAppIconSide / 2 * kAppIconSide + kAppIconSide / 2;
    ASSERT_EQ(AppIconPixels()[middle] >> 24, 0xFFu);
    EXPECT_EQ(g_iconMiddle, AppIconPixels()[middle]);
    EXPECT_EQ(AppIconPixels()[0] >> 24, 0u);
    EXPECT_EQ(g_iconCorner, platform::kColourFace);
}

TEST_F(FrameBarsTest, SystemViewDocksTheLogBelowAndItsItemIsCheckedWhileShown) {
    StartApp({"--developer"});
    ASSERT_EQ(Bar().Menus().size(), 7u);
    EXPECT_FALSE(app_.Frame()->MenuState(kCmdSystemView).checked);
    Choose("&View", kCmdSystemView);
    EXPECT_TRUE(app_.Frame()->LogBarVisible());
    EXPECT_TRUE(app_.Frame()->MenuState(kCmdSystemView).checked);
    EXPECT_EQ(Window().BottomBar(), CMainFrame::LogBarHeight());
    EXPECT_EQ(Window().GetClientSize().height, 512);
    // The log's lines are drawn on the bar: more than its two colours.
    const std::int32_t top = Window().TopBar() + 512;
    std::set<std::uint32_t> colours;
    for (std::int32_t y = top; y < top + CMainFrame::LogBarHeight(); ++y)
        for (std::int32_t x = 0; x < 640; ++x) colours.insert(Window().PixelAt(x, y));
    EXPECT_GT(colours.size(), 4u);
    Choose("&View", kCmdSystemView);
    EXPECT_FALSE(app_.Frame()->LogBarVisible());
    EXPECT_EQ(Window().BottomBar(), 0);
}

TEST_F(FrameBarsTest, ItemsWithoutAHandlerAreDisabledAndAClickOnThemKeepsTheMenuOpen) {
    StartApp({"--developer"});
    const struct {
        std::int32_t id;
        bool enabled;
    } cases[] = {{kCmdEditUndo, false}, {kCmdEditPaste, false}, {kCmdStatusBar, false}, {kCmdNextMatch, true},
                 {kCmdHeapCheck, true}, {kCmdAbout, true},      {kCmdExit, true}};
    for (const auto& c : cases) EXPECT_EQ(app_.Frame()->MenuState(c.id).enabled, c.enabled) << c.id;
    // The save item is off on the main menu (not a "home" screen).
    EXPECT_FALSE(app_.Frame()->MenuState(kCmdSave).enabled);
    const std::int32_t edit = MenuIndex("&Edit");
    const platform::ControlRect at = Bar().TitleRect(edit);
    Window().Click(at.x + 4, at.y + 4);
    Passes(1);
    const platform::ControlRect drop = Bar().DropDownRect();
    Window().Click(drop.x + 10, drop.y + 6);
    Passes(1);
    EXPECT_EQ(Bar().OpenMenu(), edit);
    // A press outside closes it, and the view does not get that press.
    Window().Click(600, 400);
    Passes(1);
    EXPECT_EQ(Bar().OpenMenu(), -1);
}

TEST_F(FrameBarsTest, ShowDebugStatsTogglesTheCurrentScenesStatisticsDisplay) {
    StartApp({"--developer"});
    ui::cUI_Scene* scene = app_.UiSystem()->CurrentScene();
    ASSERT_NE(scene, nullptr);
    const std::uint32_t before = scene->displayFlags;
    Choose("&Debug Options", kCmdShowDebugStats);
    EXPECT_EQ(scene->displayFlags, before ^ 1u);
    Choose("&Debug Options", kCmdShowDebugStats);
    EXPECT_EQ(scene->displayFlags, before);
}

// With the statistics shown the scene draws three yellow lines at the
// screen's top left; hidden again, the picture there is as before.
TEST_F(FrameBarsTest, ShownDebugStatisticsAreDrawnAtTheTopLeftOfTheScene) {
    StartApp({"--developer"});
    ui::cUI_Scene* scene = app_.UiSystem()->CurrentScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->displayFlags & ui::kDisplayDebugStatistics, 0u);
    auto picture = [&] {
        Passes(2);
        return ui::ReadRasterPixels(app_.View()->uiCamera->EngineCamera()->frameBuffer);
    };
    // The yellow pixels (red and green high, blue low) of the corner where the lines go.
    auto yellow = [](const std::vector<std::uint32_t>& pixels) {
        int count = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 320; ++x) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y * 640 + x)];
                if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) < 80) ++count;
            }
        }
        return count;
    };
    const std::vector<std::uint32_t> hidden = picture();
    ASSERT_EQ(hidden.size(), 640u * 512u);
    Choose("&Debug Options", kCmdShowDebugStats);
    const std::vector<std::uint32_t> shown = picture();
    Choose("&Debug Options", kCmdShowDebugStats);
    const std::vector<std::uint32_t> hiddenAgain = picture();
    EXPECT_GT(yellow(shown), yellow(hidden) + 100);
    EXPECT_EQ(yellow(hiddenAgain), yellow(hidden));
}

TEST_F(FrameBarsTest, SetFlagsRunsTheDocumentsDialogInItsWindowAndTheBoxClickSetsTheFlag) {
    StartApp({"--developer"});
    GetCoreFlags().m_system_flags &= ~kSystemFlagSkipUserMatches;
    g_clicks = {kFlagSkipUserMatches, 1};
    Choose("&Debug Options", kCmdSetFlags);
    ASSERT_EQ(g_captions.size(), 1u);
    EXPECT_EQ(g_captions[0], "Set Core Flags");
    EXPECT_NE(GetCoreFlags().m_system_flags & kSystemFlagSkipUserMatches, 0u);
}

TEST_F(FrameBarsTest, SystemInformationLivesInItsOwnWindowUntilItIsClosed) {
    StartApp({"--developer"});
    Choose("&Debug Options", kCmdSystemInformation);
    Passes(2);
    platform::DialogWindow* shown = app_.Frame()->SysInfoDialogWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(app_.Frame()->MenuState(kCmdSystemInformation).checked);
    auto& window = static_cast<platform::NullWindow&>(*shown->GetWindow());
    EXPECT_EQ(window.Title(), "System Information");
    // Its "Reset" button answers in its own window.
    SysInfoWindow().Model().SetText(1023, "7");
    const platform::Control& reset = *SysInfoWindow().Model().Find(kSysInfoReset);
    window.Click(reset.rect.x + 4, reset.rect.y + 4);
    app_.Frame()->ServiceBars();
    EXPECT_EQ(SysInfoWindow().Model().Text(1023), "0");
    // Closing the window hides it; the menu item is no longer checked.
    platform::WindowMessage close;
    close.type = platform::WindowMessageType::kClose;
    window.PostMessage(close);
    Passes(2);
    EXPECT_EQ(app_.Frame()->SysInfoDialogWindow(), nullptr);
    EXPECT_FALSE(SysInfoWindow().Visible());
    EXPECT_FALSE(app_.Frame()->MenuState(kCmdSystemInformation).checked);
}

TEST_F(FrameBarsTest, TheWindowComesBackWhereItClosedAndAMinimisedOneComesBackMaximised) {
    StartApp({});
    Window().SetPosition(120, 90);
    // A corner drag: both sides as dragged.
    ASSERT_TRUE(Window().SetClientSize(700, 600));
    Passes(2);
    Window().Minimise();
    Passes(2);
    ASSERT_TRUE(app_.Frame()->OnClose());
    platform::Profile profile(platform::Profile::DefaultPath("varnok"));
    ASSERT_TRUE(profile.Load());
    const struct {
        const char* key;
        std::int32_t value;
    } stored[] = {{"Status", 2}, {"Left", 120}, {"Top", 90}, {"Right", 820}, {"Bottom", 690}};
    for (const auto& c : stored) EXPECT_EQ(profile.GetInt(kFrameSection, c.key, -1), c.value) << c.key;

    app_.ExitInstance();
    Restart();
    std::int32_t x = 0;
    std::int32_t y = 0;
    ASSERT_TRUE(Window().GetPosition(&x, &y));
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 90);
    EXPECT_TRUE(Window().IsMaximised());
    EXPECT_EQ(Window().GetClientSize().width, 700);
    EXPECT_EQ(Window().GetClientSize().height, 600);
}

}  // namespace
}  // namespace varnok::shell
