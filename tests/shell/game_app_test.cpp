#include "shell/game_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/base_system.h"
#include "base/core_flags.h"
#include "base/output_hooks.h"
#include "engine3d/core/engine.h"
#include "engine3d/world/file_system.h"
#include "platform/path.h"
#include "platform/window_null.h"
#include "shell/log_window.h"
#include "tests/shell/game_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/ui_system.h"

namespace varnok::shell {
namespace {

std::vector<std::string> g_steps;
void RecordStep(const char* step) {
    g_steps.emplace_back(step);
}

// Waits without sleeping until `done` holds; false when it never does. The
// limit is a safety net no loaded machine comes near.
template <typename Done>
bool WaitUntil(Done done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    return done();
}

class GameAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_steps.clear();
        Set("XDG_DATA_HOME", (dir_.path() / "user").string());
        Set("XDG_CONFIG_HOME", (dir_.path() / "config").string());
        Set("SDL_AUDIODRIVER", "dummy");
    }
    void TearDown() override {
        env_.Restore();
        GetCoreFlags() = CoreFlags{};
    }
    void Set(const std::string& name, const std::string& value) { env_.Set(name, value); }
    void Prepare(CGameApp& app, bool withMovie) {
        Set("VARNOK_DATA", withMovie ? test::SampleData().string()
                                     : test::SampleDataWithout(dir_.path() / "data", {"Movies"}).string());
        app.SetWindowBackend(platform::WindowBackend::kNull);
        app.SetInstanceFolder((dir_.path() / "run").string());
        app.SetShutdownRecorder(RecordStep);
        app.SetCommandLine(platform::ParseCommandLine({"--headless"}));
    }
    static std::vector<std::string> LogTexts() {
        std::vector<std::string> texts;
        if (cReportView* view = LogTarget())
            for (const cReportView::Line& line : view->Lines()) texts.push_back(line.text);
        return texts;
    }

    test::TempDir dir_;
    test::ScopedEnv env_;
};

TEST_F(GameAppTest, StartUpBringsEveryServiceUpAndShutdownTakesThemDownInOrder) {
    CGameApp app;
    Prepare(app, false);
    ASSERT_EQ(app.InitInstance(), 1);
    const CoreFlags& flags = GetCoreFlags();
    // Reset sets 0x001 .. 0x200, start-up clears 0x20 and 0x40 and sets 0x800.
    EXPECT_EQ(flags.m_system_flags.load(), 0x39Fu | 0x800u);
    EXPECT_EQ(flags.m_quick_sim_switch.load(), 1u);
    EXPECT_EQ(flags.m_filters.load(), 1u);
    EXPECT_EQ(flags.m_user_sackings.load(), 0u);
    EXPECT_EQ(app.Started(), 1);
    EXPECT_TRUE(app.EngineStarted());
    EXPECT_TRUE(app.WadSystemOpen());
    ASSERT_NE(engine::GetDefaultFileSystem(), nullptr);
    EXPECT_STREQ(engine::GetDefaultFileSystem()->name, "KVF");
    EXPECT_NE(SharedTree(), nullptr);
    ASSERT_NE(app.UiSystem(), nullptr);
    EXPECT_EQ(ui::cUI_System::Instance(), app.UiSystem());
    EXPECT_TRUE(app.UiSystem()->FontsLoaded());
    ASSERT_NE(app.View(), nullptr);
    EXPECT_NE(app.View()->mainCamera, nullptr);
    EXPECT_NE(app.View()->uiCamera, nullptr);

    // No movie: the report comes at once and the first pass of the loop registers the flow.
    ASSERT_TRUE(WaitUntil([&] { return app.MovieReported(); }));
    EXPECT_FALSE(app.FlowRegistered());
    app.OnIdle(0);
    EXPECT_TRUE(app.FlowRegistered());
    const std::vector<std::string> log = LogTexts();
    ASSERT_GE(log.size(), 7u);
    const std::vector<std::string> tail(log.end() - 7, log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Kick-Starting the 3D View", "Registering RealTime Flow System",
                                              "OK.", "Registering RealTime Flow System Questions", "OK.",
                                              "Registering Exception Flags", "OK."}));
    ui::cUI_MenuManager& menus = app.UiSystem()->Flow().Menus();
    for (const char* title : {"HubSystem", "GamePause", "NoJobHub"})
        EXPECT_NE(menus.FindException(title), nullptr);
    // The registration asked for a paint, which opened the start menu with
    // its scene; its render only fixed the screen size, and the next pass
    // drew a frame into the window.
    EXPECT_EQ(app.RunPass(1), CGameApp::LoopPass::kPaint);
    auto* menu = static_cast<ui::cFR_Menu*>(menus.GetActiveMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->fileName, "mainmenu.mnu");
    EXPECT_NE(menu->Scene(), nullptr);
    EXPECT_EQ(app.View()->FramesPresented(), 0u);
    EXPECT_EQ(app.RunPass(1), CGameApp::LoopPass::kIdle);
    EXPECT_EQ(app.View()->FramesPresented(), 1u);
    EXPECT_EQ(app.View()->LastFrameWidth(), 640);
    EXPECT_EQ(app.View()->LastFrameHeight(), 512);

    // A second copy's query: the frame answers it and comes forward, restored.
    auto* window = static_cast<platform::NullWindow*>(app.Frame()->GetWindow());
    window->Minimise();
    EXPECT_EQ(app.Frame()->OnAreYouMe(0x1234), 0u);
    app.OnIdle(1);
    EXPECT_TRUE(window->IsMinimised());
    EXPECT_EQ(app.Frame()->OnAreYouMe(platform::kAreYouMeMessage), platform::kAreYouMeMessage);
    app.OnIdle(2);
    EXPECT_FALSE(window->IsMinimised());
    EXPECT_TRUE(window->IsVisible());

    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"threads", "archive", "ui system", "engine", "shared tree",
                                                 "base system", "frame"}));
    EXPECT_FALSE(Base().IsRunning());
    EXPECT_EQ(ui::cUI_System::Instance(), nullptr);
    EXPECT_EQ(engine::GetDefaultFileSystem(), nullptr);
    EXPECT_EQ(engine::EngineGetOpenCount(), 0);
    EXPECT_EQ(SharedTree(), nullptr);
    EXPECT_EQ(LogTarget(), nullptr);
}

// A clock that holds the movie until the test lets it go.
class HeldClock final : public platform::MovieClock {
public:
    std::int64_t NowMicroseconds() override { return 0; }
    void Wait(std::int32_t) override {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return released_; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
};

TEST_F(GameAppTest, AMovieReportBeforeStartUpEndsIsActedOnOnlyAfterIt) {
    HeldClock clock;
    CGameApp app;
    Prepare(app, true);
    app.SetMovieClock(&clock);
    // The movie reports before start-up has even begun: nothing is registered.
    CGameApp::OnStartMovieFinished(1);
    EXPECT_FALSE(app.ServiceMovieCompletion());
    EXPECT_FALSE(app.FlowRegistered());
    ASSERT_EQ(app.InitInstance(), 1);
    // The real movie is held on its thread; the early report is served now.
    EXPECT_TRUE(app.Movie().IsPlaying());
    app.OnIdle(0);
    EXPECT_TRUE(app.FlowRegistered());
    const std::vector<std::string> log = LogTexts();
    const auto kick = std::find(log.begin(), log.end(), "Kick-Starting the 3D View");
    const auto flow = std::find(log.begin(), log.end(), "Registering RealTime Flow System");
    ASSERT_NE(kick, log.end());
    EXPECT_EQ(flow, kick + 1);
    // While the movie plays the frame refuses to close.
    EXPECT_FALSE(app.Frame()->OnClose());
    clock.Release();
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_FALSE(app.Movie().IsPlaying());
}

TEST_F(GameAppTest, WithTheFlowTraceOnTheLogNamesTheFirstMenuEntered) {
    Set("VARNOK_FLOW_TRACE", "1");
    const OutputHook saved = DebugOutputHook;
    CGameApp app;
    Prepare(app, false);
    ASSERT_EQ(app.InitInstance(), 1);
    ASSERT_TRUE(WaitUntil([&] { return app.MovieReported(); }));
    app.OnIdle(0);
    ASSERT_TRUE(app.FlowRegistered());
    app.RunPass(1);
    const std::vector<std::string> log = LogTexts();
    EXPECT_NE(std::find(log.begin(), log.end(), "Flow: entered menu 10 mainmenu.mnu"), log.end());
    EXPECT_EQ(app.ExitInstance(), 0);
    DebugOutputHook = saved;
}

TEST_F(GameAppTest, WithTheArchiveBitClearTheEngineReadsFromDiskThroughFs) {
    Set("VARNOK_DATA", test::SampleData().string());
    // Start-up makes the data folder the base of relative game paths before
    // the engine starts; the engine's disk file system is rooted there.
    const std::string base = platform::BaseFolder();
    platform::SetBaseFolder(test::SampleData().string());
    Base().Start();
    GetCoreFlags().m_system_flags = 0x39Fu & ~kSystemFlagArchiveFiles;
    {
        CGameApp app;
        // Without a frame window the engine stops at its device; the file
        // system is already in place by then.
        EXPECT_EQ(app.StartEngine3D(), 0);
        engine::EngineFileSystem* fs = engine::GetDefaultFileSystem();
        ASSERT_NE(fs, nullptr);
        EXPECT_STREQ(fs->name, "fs");
        EXPECT_EQ(fs->devicePrefix, app.WorkingDirectory() + "/");
        EXPECT_EQ(engine::FindFileSystemByPrefix("KVF:"), nullptr);
        EXPECT_EQ(engine::EngineFileExists("KV_DEF.CHR"), 1);
    }
    engine::CloseFileSystemManager();
    Base().Stop();
    platform::SetBaseFolder(base);
}

TEST_F(GameAppTest, ASecondCopyAsksTheFirstAndEndsBeforeStartingAnything) {
    test::TempDir run;
    platform::SingleInstanceLock first(run.path().string(), kInstanceMutexName);
    ASSERT_EQ(first.Acquire(), platform::SingleInstanceLock::Result::kFirst);
    std::atomic<int> asked{0};
    ASSERT_TRUE(first.StartResponder([&](std::uint32_t query) {
        ++asked;
        return query;
    }));
    CGameApp app;
    Prepare(app, false);
    app.SetInstanceFolder(run.path().string());
    EXPECT_EQ(app.InitInstance(), 0);
    EXPECT_EQ(app.ExitCode(), 0);
    EXPECT_EQ(app.Frame(), nullptr);
    EXPECT_FALSE(Base().IsRunning());
    EXPECT_EQ(asked.load(), 1);
}

TEST(CoreFlagsReset, PutsTheStartValuesInAndKeepsTheOtherSystemBits) {
    CoreFlags flags;
    flags.m_user_sackings = 1;
    flags.m_filters = 0;
    flags.m_quick_sim_switch = 0;
    flags.m_run_forever = 1;
    flags.m_system_flags = 0x1000u | 0x800u | 0x400u;
    flags.Reset();
    EXPECT_EQ(flags.m_user_sackings.load(), 0u);
    EXPECT_EQ(flags.m_run_forever.load(), 0u);
    EXPECT_EQ(flags.m_filters.load(), 1u);
    EXPECT_EQ(flags.m_quick_sim_switch.load(), 1u);
    // 0x400 and 0x800 go, 0x001 .. 0x200 come, 0x1000 stays.
    EXPECT_EQ(flags.m_system_flags.load(), 0x13FFu);
}

}  // namespace
}  // namespace varnok::shell
