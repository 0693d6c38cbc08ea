// The main loop on the real application, headless: the sample data set (no
// movie), the memory window and a loop clock the tests step, so nothing
// waits on the wall clock.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "base/base_system.h"
#include "base/core_flags.h"
#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/raster.h"
#include "platform/d3d9/d3d9_control.h"
#include "platform/window_null.h"
#include "shell/frame_rate.h"
#include "shell/game_app.h"
#include "shell/log_window.h"
#include "shell/loop_clock.h"
#include "tests/shell/game_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "ui/elements/camera.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene_clock.h"
#include "ui/runtime/scene_frame.h"
#include "ui/runtime/ui_system.h"
#include "world/core_worker.h"
#include "world/game_world.h"

namespace varnok::shell {
namespace {

// A tick count the test moves; a sleep moves it by the time slept.
class SteppedClock final : public LoopClock {
public:
    std::int32_t TickCount() override { return now; }
    void Sleep(std::int32_t milliseconds) override {
        sleeps.push_back(milliseconds);
        now = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) +
                                        static_cast<std::uint32_t>(milliseconds));
    }
    void Advance(std::int32_t milliseconds) {
        now = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) +
                                        static_cast<std::uint32_t>(milliseconds));
    }
    std::int32_t now = 1000;
    std::vector<std::int32_t> sleeps;
};

TEST(FrameRate, IsTenTimesThePassesOfAWindowJustOverAHundredMilliseconds) {
    struct Case {
        const char* name;
        std::int32_t start;
        std::int32_t step;
        float rate;  // after the window that ends first
        std::int32_t passes;
    };
    // 10 ms a pass: the window ends at 110 ms (11 passes); 100 ms is not yet
    // past it. Across the wrap of the tick count the signed difference still
    // counts 120 ms (6 passes of 20).
    const Case cases[] = {
        {"ten_ms", 0, 10, 110.0f, 11},
        {"thirty_ms", 5000, 30, 40.0f, 4},
        {"across_the_wrap", std::numeric_limits<std::int32_t>::max() - 50, 20, 60.0f, 6},
        {"unsigned_wrap", -30, 20, 60.0f, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SteppedClock clock;
        clock.now = c.start;
        ui::cUI_SceneClock scene;
        FrameRateMeter meter;
        meter.Start(clock);
        for (std::int32_t i = 1; i < c.passes; ++i) {
            clock.Advance(c.step);
            meter.Pass(true, clock, &scene);
            ASSERT_EQ(scene.frameRate, ui::cUI_SceneClock::kTargetRate) << "pass " << i;
            ASSERT_EQ(meter.FrameCount(), i);
        }
        clock.Advance(c.step);
        meter.Pass(true, clock, &scene);
        EXPECT_EQ(scene.frameRate, c.rate);
        EXPECT_EQ(meter.Rate(), c.rate);
        EXPECT_EQ(meter.FrameCount(), 0);
        EXPECT_EQ(meter.WindowStart(), clock.now);
        EXPECT_TRUE(clock.sleeps.empty());
    }
}

TEST(LoopPace, EachPassIsDueOneFrameAfterTheLastAndASlowOneStartsAgainFromNow) {
    SteppedClock clock;
    clock.now = std::numeric_limits<std::int32_t>::max() - 30;  // across the tick count's wrap
    LoopPacer pacer(clock, 20);
    // A pass that took 5 ms sleeps the other 15; one that took 25 (less than
    // a frame late) sleeps nothing and the next is still due on the grid.
    const struct {
        std::int32_t work;
        std::vector<std::int32_t> sleeps;
    } steps[] = {{5, {15}}, {0, {20}}, {25, {}}, {5, {10}}, {70, {}}, {0, {20}}};
    for (const auto& step : steps) {
        clock.sleeps.clear();
        clock.Advance(step.work);
        pacer.Wait();
        EXPECT_EQ(clock.sleeps, step.sleeps) << step.work;
    }
}

TEST(FrameRate, WhileInactiveEachPassSleepsAndKeepsTheRateAndThePassAfterIsNotCounted) {
    SteppedClock clock;
    ui::cUI_SceneClock scene;
    FrameRateMeter meter;
    meter.Start(clock);
    for (int i = 0; i < 6; ++i) {
        clock.Advance(20);
        meter.Pass(true, clock, &scene);
    }
    ASSERT_EQ(meter.Rate(), 60.0f);
    meter.Pass(true, clock, &scene);  // one pass into the next window
    scene.frameRate = 12.5f;          // what the clock's own tick measured
    meter.Pass(false, clock, &scene);
    meter.Pass(false, clock, &scene);
    EXPECT_EQ(scene.statusBits & kClockInactiveBit, kClockInactiveBit);
    EXPECT_EQ(clock.sleeps, (std::vector<std::int32_t>{100, 100}));
    EXPECT_EQ(scene.frameRate, 60.0f);
    // Back: the first pass only starts a new window at its time.
    scene.frameRate = 12.5f;
    meter.Pass(true, clock, &scene);
    EXPECT_EQ(scene.frameRate, 60.0f);
    EXPECT_EQ(meter.FrameCount(), 0);
    EXPECT_EQ(meter.WindowStart(), clock.now);
    // Then counting resumes: 3 passes of 40 ms end the window at 120 ms.
    for (int i = 0; i < 3; ++i) {
        clock.Advance(40);
        meter.Pass(true, clock, &scene);
    }
    EXPECT_EQ(meter.Rate(), 30.0f);
}

std::vector<const char*> g_deviceCalls;
void RecordRelease() {
    g_deviceCalls.push_back("release");
}
void RecordRestore() {
    g_deviceCalls.push_back("restore");
}

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        Set("XDG_DATA_HOME", (dir_.path() / "user").string());
        Set("XDG_CONFIG_HOME", (dir_.path() / "config").string());
        Set("SDL_AUDIODRIVER", "dummy");
        Set("VARNOK_DATA", test::SampleDataWithout(dir_.path() / "data", {"Movies"}).string());
        app_.SetWindowBackend(platform::WindowBackend::kNull);
        app_.SetInstanceFolder((dir_.path() / "run").string());
        app_.SetCommandLine(platform::ParseCommandLine({"--headless"}));
        app_.SetLoopClock(&clock_);
        BeforeStart();
        ASSERT_EQ(app_.InitInstance(), 1);
        for (int i = 0; i < 20000000 && !app_.MovieReported(); ++i) std::this_thread::yield();
        ASSERT_TRUE(app_.MovieReported());
    }
    virtual void BeforeStart() {}
    void TearDown() override {
        app_.ExitInstance();
        env_.Restore();
        GetCoreFlags() = CoreFlags{};
    }
    void Set(const std::string& name, const std::string& value) { env_.Set(name, value); }
    // Loop passes up to the next idle pass, 20 ms after the last (one step
    // of the scene clock); the paints the window asks for come first.
    void Pass() {
        clock_.Advance(20);
        for (int i = 0; i < 16 && app_.RunPass(passes_) != CGameApp::LoopPass::kIdle; ++i) {
        }
        ++passes_;
    }
    // The window's messages go to the view, as the loop hands them on.
    void Dispatch() {
        platform::WindowMessage message;
        while (Window().PollMessage(&message)) View().OnMessage(message);
    }
    platform::NullWindow& Window() { return static_cast<platform::NullWindow&>(*app_.Frame()->GetWindow()); }
    c3D_View& View() { return *app_.View(); }
    ui::cUI_System& Ui() { return *app_.UiSystem(); }

    test::TempDir dir_;
    test::ScopedEnv env_;
    SteppedClock clock_;
    CGameApp app_;
    std::int64_t passes_ = 0;
};

TEST_F(MainLoopTest, TheFirstRenderOnlySetsTheScreenSizeAndTheNextOnesDrawIntoTheWindow) {
    using Pass = CGameApp::LoopPass;
    Ui().SetScreenSize(100.0f, 80.0f);
    // The new window's paint: nothing is current, nothing drawn.
    EXPECT_EQ(app_.RunPass(0), Pass::kPaint);
    EXPECT_FALSE(View().Invalid());
    EXPECT_EQ(Ui().ScreenWidth(), 100.0f);
    // The movie's report registers the flow and asks for a paint, which
    // enters the first menu; its render only fixes the UI's screen size.
    EXPECT_EQ(app_.RunPass(0), Pass::kIdle);
    ASSERT_TRUE(app_.FlowRegistered());
    EXPECT_TRUE(View().Invalid());
    EXPECT_EQ(app_.RunPass(1), Pass::kPaint);
    auto* menu = static_cast<ui::cFR_Menu*>(Ui().Flow().Menus().GetActiveMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->fileName, "mainmenu.mnu");
    EXPECT_EQ(Ui().ScreenWidth(), 640.0f);
    EXPECT_EQ(Ui().ScreenHeight(), 512.0f);
    EXPECT_EQ(Ui().ScaleX(), 1.0f);
    EXPECT_EQ(Ui().ScaleY(), 1.0f);
    EXPECT_EQ(View().FramesPresented(), 0u);
    EXPECT_EQ(Window().PresentCount(), 0u);
    EXPECT_EQ(View().firstFrame, 0);

    // The idle pass ticks the clock and paints: the menu is drawn and shown.
    clock_.Advance(20);
    EXPECT_EQ(app_.RunPass(1), Pass::kIdle);
    EXPECT_EQ(View().FramesPresented(), 1u);
    EXPECT_EQ(Window().PresentCount(), 1u);
    EXPECT_EQ(View().LastFrameWidth(), 640);
    EXPECT_EQ(View().LastFrameHeight(), 512);
    EXPECT_EQ(View().LastBlitFilter(), kBlitFilterNearest);
    EXPECT_EQ(menu->Scene()->screenWidth, 640.0f);
    EXPECT_EQ(View().paintGuard, 0);
    // At the UI's own size the window shows the UI camera's frame pixel for pixel.
    const std::vector<std::uint32_t> ui = ui::ReadRasterPixels(View().uiCamera->EngineCamera()->frameBuffer);
    ASSERT_EQ(ui.size(), Window().Frame().size());
    EXPECT_EQ(ui, Window().Frame());
}

TEST_F(MainLoopTest, AnIdlePassTicksTheSceneClockAndWithoutACurrentSceneDrawsNothing) {
    Pass();
    Pass();
    const float time = Ui().Clock().time;
    const std::uint32_t presented = View().FramesPresented();
    Pass();
    // 20 ms at the nominal 50 frames a second: one step.
    EXPECT_EQ(Ui().Clock().time, time + 1.0f);
    EXPECT_EQ(View().FramesPresented(), presented + 1);

    // The paint guard keeps a paint from running inside another.
    View().paintGuard = 1;
    Pass();
    EXPECT_EQ(View().FramesPresented(), presented + 1);
    View().paintGuard = 0;

    // No current scene: the clock stands and nothing is drawn.
    ui::cUI_Scene* scene = Ui().CurrentScene();
    Ui().SetCurrentScene(nullptr);
    const float stood = Ui().Clock().time;
    Pass();
    Pass();
    EXPECT_EQ(Ui().Clock().time, stood);
    EXPECT_EQ(View().FramesPresented(), presented + 1);
    Ui().SetCurrentScene(scene);
    Pass();
    EXPECT_EQ(View().FramesPresented(), presented + 2);
}

TEST_F(MainLoopTest, AnInactivePassSleepsAHundredMillisecondsAndMarksTheClock) {
    Pass();
    app_.SetActive(false);
    Pass();
    EXPECT_EQ(clock_.sleeps, (std::vector<std::int32_t>{100}));
    EXPECT_EQ(Ui().Clock().statusBits & kClockInactiveBit, kClockInactiveBit);
    // The window's activation message makes it active again.
    app_.Frame()->GetWindow()->PostMessage(
        platform::WindowMessage{platform::WindowMessageType::kActivateApp, 0, false, 0, 0, 0, true});
    Dispatch();
    EXPECT_TRUE(app_.IsActive());
    Pass();
    EXPECT_EQ(clock_.sleeps.size(), 1u);
}

TEST_F(MainLoopTest, TheWindowsRastersFollowItsSizeAndTheCopyFiltersLinearlyOffTheUiSize) {
    Pass();
    Pass();
    struct Case {
        std::int32_t width;
        std::int32_t height;
        std::int32_t filter;
    };
    const Case cases[] = {
        {800, 600, kBlitFilterLinear}, {640, 600, kBlitFilterNearest}, {1024, 512, kBlitFilterNearest},
        {320, 256, kBlitFilterLinear}, {640, 512, kBlitFilterNearest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        ASSERT_TRUE(Window().SetClientSize(c.width, c.height));
        Dispatch();
        EXPECT_EQ(View().mainCamera->frameBuffer->width, c.width);
        EXPECT_EQ(View().mainCamera->frameBuffer->height, c.height);
        const std::uint32_t presented = Window().PresentCount();
        // The size message asked for a paint; the idle pass paints again.
        EXPECT_TRUE(View().Invalid());
        Pass();
        EXPECT_EQ(Window().PresentCount(), presented + 2);
        EXPECT_EQ(View().LastFrameWidth(), c.width);
        EXPECT_EQ(View().LastFrameHeight(), c.height);
        EXPECT_EQ(View().LastBlitFilter(), c.filter);
        EXPECT_EQ(View().LastBlitCopied(), c.width == 640 && c.height == 512);
        EXPECT_EQ(Window().Frame().size(), static_cast<std::size_t>(c.width) * c.height);
    }
    // A minimised window (0 x 0) keeps the last size.
    Window().Minimise();
    Dispatch();
    EXPECT_EQ(View().mainCamera->frameBuffer->width, 640);
}

// At the UI's own size the window takes the UI camera's frame by a device
// copy where the textured quad would draw the same picture: over a window
// that holds another picture, both ways present exactly the UI's frame,
// whatever cull, blend, alpha test the UI's last draw left in force.
TEST_F(MainLoopTest, TheCopyOntoTheWindowGivesTheTexturedBlitsPictureWhateverTheStatesLeftInForce) {
    for (int i = 0; i < 8; ++i) Pass();
    Ui().Fader().Clear();  // the menu itself rather than the fade-in's black
    Pass();
    ASSERT_TRUE(View().LastBlitCopied());
    engine::EngineRaster* window = View().mainCamera->frameBuffer;
    engine::EngineRaster* frame = View().uiCamera->EngineCamera()->frameBuffer;
    // What the window held before: a picture unlike the frame (dark grey
    // bands, half transparent where the format keeps alpha).
    auto paintWindow = [&] {
        std::uint8_t* pixels = engine::RasterLock(window, 0, engine::kRasterLockWrite);
        ASSERT_NE(pixels, nullptr);
        for (std::int32_t y = 0; y < window->height; ++y) {
            auto* row =
                reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(y) * window->stride);
            for (std::int32_t x = 0; x < window->width; ++x)
                row[x] = (x / 8 + y / 8) % 2 ? 0x80303030u : 0x80101010u;
        }
        engine::RasterUnlock(window);
    };
    for (bool textured : {true, false, true}) {
        SCOPED_TRACE(textured ? "textured quad" : "copy");
        paintWindow();
        View().ForceTexturedBlit(textured);
        Pass();
        EXPECT_EQ(View().LastBlitCopied(), !textured);
        const std::vector<std::uint32_t> ui = ui::ReadRasterPixels(frame);
        ASSERT_EQ(ui.size(), std::size_t{640} * 512);
        EXPECT_NE(std::count(ui.begin(), ui.end(), 0xFF000000u), static_cast<std::ptrdiff_t>(ui.size()))
            << "the menu is drawn";
        EXPECT_TRUE(Window().Frame() == ui) << "the window shows the UI's frame";
    }
    // A cull mode an earlier draw left that would drop the quad's clockwise
    // corners: the quad still draws the frame, and the mode is put back.
    const std::vector<std::uint32_t> ui = ui::ReadRasterPixels(frame);
    constexpr std::intptr_t kCullClockwise = 2;
    engine::ApplyEngineRenderState(engine::kRenderStateCullMode, reinterpret_cast<void*>(kCullClockwise));
    paintWindow();
    View().Blit();
    EXPECT_FALSE(View().LastBlitCopied());
    ASSERT_TRUE(engine::CameraShowRaster(View().mainCamera, app_.Frame()->GetSafeHwnd(), 0));
    EXPECT_TRUE(Window().Frame() == ui) << "the quad under a clockwise cull";
    void* cull = nullptr;
    engine::ReadEngineRenderState(engine::kRenderStateCullMode, &cull);
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(cull), kCullClockwise);
    // Additive factors, an alpha test and fog left in force by the UI's
    // last draw (the main menu's flakes are added over what lies below
    // them): both ways still present exactly the UI's frame, not the frame
    // added onto what the window held (which turned the window white frame
    // after frame), and the states are put back after.
    constexpr std::intptr_t kBlendOne = 2;
    constexpr std::intptr_t kCompareLess = 2;
    for (bool textured : {true, false}) {
        SCOPED_TRACE(textured ? "textured quad, additive" : "copy, additive");
        View().ForceTexturedBlit(textured);
        paintWindow();
        engine::ApplyEngineRenderState(engine::kRenderStateSourceBlend, reinterpret_cast<void*>(kBlendOne));
        engine::ApplyEngineRenderState(engine::kRenderStateDestBlend, reinterpret_cast<void*>(kBlendOne));
        engine::ApplyEngineRenderState(engine::kRenderStateAlphaFunction,
                                       reinterpret_cast<void*>(kCompareLess));
        View().Blit();
        EXPECT_EQ(View().LastBlitCopied(), !textured);
        ASSERT_TRUE(engine::CameraShowRaster(View().mainCamera, app_.Frame()->GetSafeHwnd(), 0));
        EXPECT_TRUE(Window().Frame() == ui) << "the window shows the UI's frame";
        for (const auto& [state, value] : {std::pair{engine::kRenderStateSourceBlend, kBlendOne},
                                           std::pair{engine::kRenderStateDestBlend, kBlendOne},
                                           std::pair{engine::kRenderStateAlphaFunction, kCompareLess}}) {
            void* now = nullptr;
            engine::ReadEngineRenderState(state, &now);
            EXPECT_EQ(reinterpret_cast<std::intptr_t>(now), value) << "state " << state << " put back";
        }
    }
    View().ForceTexturedBlit(false);
}

// Start-up chains its device hooks to what the engine had: recorders.
class DeviceLossTest : public MainLoopTest {
protected:
    void BeforeStart() override {
        g_deviceCalls.clear();
        engine::SetDeviceReleaseCallback(RecordRelease);
        engine::SetDeviceRestoreCallback(RecordRestore);
    }
    void TearDown() override {
        MainLoopTest::TearDown();
        engine::SetDeviceReleaseCallback(nullptr);
        engine::SetDeviceRestoreCallback(nullptr);
    }
};

TEST_F(DeviceLossTest, ALostDeviceRunsReleaseThenRestoreThroughTheStartUpChainOnEveryPassThatReportsIt) {
    Pass();
    EXPECT_FALSE(app_.ValidateDevicePass());
    EXPECT_TRUE(g_deviceCalls.empty());
    IDirect3DDevice9* device = engine::AcquireD3D9Device();
    ASSERT_NE(device, nullptr);
    GetD3D9DeviceControl(device)->LoseDevice(2);
    EXPECT_TRUE(app_.ValidateDevicePass());
    EXPECT_TRUE(app_.ValidateDevicePass());
    EXPECT_EQ(g_deviceCalls, (std::vector<const char*>{"release", "restore", "release", "restore"}));
    // Once the device is reset the passes find it valid again.
    for (int i = 0; i < 8 && GetD3D9DeviceControl(device)->IsLost(); ++i) {
        device->TestCooperativeLevel();
        engine::ResetD3D9Device();
    }
    ASSERT_FALSE(GetD3D9DeviceControl(device)->IsLost());
    g_deviceCalls.clear();
    EXPECT_FALSE(app_.ValidateDevicePass());
    EXPECT_TRUE(g_deviceCalls.empty());
    // The loop still draws.
    const std::uint32_t presented = View().FramesPresented();
    Pass();
    EXPECT_EQ(View().FramesPresented(), presented + 1);
}

TEST_F(MainLoopTest, TwoScreenshotRequestsWriteTwoPicturesOfTheUiCameraSkippingNumbersInUse) {
    Pass();
    Pass();
    const std::filesystem::path user = dir_.path() / "user" / "varnok";
    std::filesystem::create_directories(user);
    {
        std::ofstream keep(user / "screen2.png");
        keep << "an earlier picture";
    }
    // Print Screen is heard on its release, once the menu's input hold is over.
    while (Base().inputHoldCountdown != 0) Pass();
    std::vector<std::string> written;
    for (int shot = 0; shot < 2; ++shot) {
        Window().PressKey(platform::kKeyPrintScreen);
        Dispatch();
        EXPECT_EQ(View().screenshotRequested, 1);
        Pass();
        EXPECT_EQ(View().screenshotRequested, 0);
        written.push_back(View().LastScreenshot());
        // The picture is the UI camera's frame of this pass.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, written.back().c_str())) << written.back();
        image.format = PNG_FORMAT_BGRA;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
        EXPECT_EQ(image.width, 640u);
        EXPECT_EQ(image.height, 512u);
        EXPECT_EQ(pixels, ui::ReadRasterPixels(View().uiCamera->EngineCamera()->frameBuffer));
    }
    EXPECT_EQ(written,
              (std::vector<std::string>{(user / "screen1.png").string(), (user / "screen3.png").string()}));
    EXPECT_EQ(test::ReadLines(user / "screen2.png"), std::vector<std::string>{"an earlier picture"});
    EXPECT_EQ(View().screenshotNumber, 4);
}

// Print Screen never writes through a link: a number whose name anything
// holds (a link to no file, here) is skipped, and a link at a picture's
// temporary name refuses that picture, its file untouched, the log naming
// the link; the next press writes the next number.
TEST_F(MainLoopTest, PrintScreenNeverWritesThroughALinkAndNamesWhatStandsInTheWay) {
    Pass();
    Pass();
    const std::filesystem::path user = dir_.path() / "user" / "varnok";
    std::filesystem::create_directories(user);
    {
        std::ofstream keep(dir_.path() / "elsewhere");
        keep << "someone's";
    }
    std::filesystem::create_symlink(dir_.path() / "nowhere", user / "screen1.png");
    std::filesystem::create_symlink(dir_.path() / "elsewhere", user / "screen2.png.tmp");
    while (Base().inputHoldCountdown != 0) Pass();
    const auto press = [&] {
        Window().PressKey(platform::kKeyPrintScreen);
        Dispatch();
        Pass();
    };
    press();
    EXPECT_EQ(View().LastScreenshot(), "");
    std::vector<std::string> log;
    if (cReportView* view = LogTarget())
        for (const cReportView::Line& line : view->Lines()) log.push_back(line.text);
    const std::string said = "Print Screen: the picture " + (user / "screen2.png").string() +
                             " cannot be written (" + (user / "screen2.png.tmp").string() +
                             " is in the way (a symbolic link)).";
    EXPECT_NE(std::find(log.begin(), log.end(), said), log.end()) << said;
    EXPECT_EQ(test::ReadLines(dir_.path() / "elsewhere"), std::vector<std::string>{"someone's"});
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "nowhere"));
    EXPECT_TRUE(std::filesystem::is_symlink(user / "screen1.png"));
    EXPECT_TRUE(std::filesystem::is_symlink(user / "screen2.png.tmp"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(user / "screen2.png")));
    press();
    EXPECT_EQ(View().LastScreenshot(), (user / "screen3.png").string());
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(user / "screen3.png")));
}

TEST_F(MainLoopTest, TheRedrawTimersAskForAPaintAndLosingTheFocusStopsTheFrameTimer) {
    Pass();
    Pass();
    ASSERT_FALSE(View().Invalid());
    for (std::uint32_t id : {kRedrawTimer, kFrameRedrawTimer}) {
        SCOPED_TRACE(id);
        Window().SetTimer(id, 50);
        Window().AdvanceTime(50);
        EXPECT_EQ(app_.RunPass(passes_), CGameApp::LoopPass::kMessage);
        EXPECT_TRUE(View().Invalid());
        EXPECT_EQ(app_.RunPass(passes_), CGameApp::LoopPass::kPaint);
        EXPECT_FALSE(View().Invalid());
        if (id == kRedrawTimer) Window().KillTimer(kRedrawTimer);
    }
    // Another timer's message leaves the window as it is.
    Window().SetTimer(7, 50);
    Window().AdvanceTime(50);
    platform::WindowMessage message;
    while (Window().PollMessage(&message)) {
        if (message.type == platform::WindowMessageType::kTimer && message.timerId == 7)
            View().OnMessage(message);
    }
    EXPECT_FALSE(View().Invalid());
    Window().KillTimer(7);
    // The focus goes: the frame's timer stops.
    EXPECT_TRUE(Window().TimerRunning(kFrameRedrawTimer));
    View().OnMessage(platform::WindowMessage{platform::WindowMessageType::kActivateApp});
    EXPECT_FALSE(Window().TimerRunning(kFrameRedrawTimer));
    EXPECT_FALSE(app_.IsActive());
}

TEST_F(MainLoopTest, TheViewsScrollSizesCoverTheUiScreen) {
    using Sizes = c3D_View::ScrollSizes;
    const auto expect = [](const Sizes& got, const Sizes& want) {
        EXPECT_EQ(got.mapMode, want.mapMode);
        EXPECT_EQ(got.totalWidth, want.totalWidth);
        EXPECT_EQ(got.totalHeight, want.totalHeight);
        EXPECT_EQ(got.pageWidth, want.pageWidth);
        EXPECT_EQ(got.pageHeight, want.pageHeight);
        EXPECT_EQ(got.lineWidth, want.lineWidth);
        EXPECT_EQ(got.lineHeight, want.lineHeight);
    };
    // The view is made with the frame, before the UI system exists.
    expect(View().GetScrollSizes(), {2, 640, 480, 64, 48, 6, 4});
    Ui().SetScreenSize(1280.0f, 1024.0f);
    ASSERT_TRUE(View().OnCreate());
    expect(View().GetScrollSizes(), {2, 1280, 1024, 128, 102, 12, 10});
    // Without scroll bars the scene's origin stays where the window starts.
    Pass();
    Pass();
    const ui::cUI_Scene* scene = Ui().CurrentScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->scrollOffset.x, 0.0f);
    EXPECT_EQ(scene->scrollOffset.y, 0.0f);
}

TEST_F(MainLoopTest, ASizeErasesTheBackgroundWhichTheStartedEngineLeavesUndrawn) {
    Pass();
    Pass();
    ASSERT_FALSE(View().ErasePending());
    // A redraw timer asks for a paint without erasing.
    Window().SetTimer(kRedrawTimer, 50);
    Window().AdvanceTime(50);
    Dispatch();
    Window().KillTimer(kRedrawTimer);
    EXPECT_TRUE(View().Invalid());
    EXPECT_FALSE(View().ErasePending());
    ASSERT_TRUE(Window().SetClientSize(800, 600));
    Dispatch();
    EXPECT_TRUE(View().ErasePending());
    // The engine has started: the erase reports done and shows nothing.
    const std::uint32_t presented = Window().PresentCount();
    EXPECT_TRUE(View().OnEraseBkgnd());
    EXPECT_EQ(Window().PresentCount(), presented);
    // The paint takes the erase first and then shows one frame.
    EXPECT_EQ(app_.RunPass(passes_), CGameApp::LoopPass::kPaint);
    EXPECT_FALSE(View().ErasePending());
    EXPECT_EQ(Window().PresentCount(), presented + 1);
}

TEST_F(MainLoopTest, RunHandsEveryMessageOnThePlainWay) {
    Pass();
    Pass();
    // A size message waits when the loop starts; two idle passes end it.
    ASSERT_TRUE(Window().SetClientSize(800, 600));
    app_.SetCommandLine(platform::ParseCommandLine({"--headless", "--frames", "2"}));
    clock_.sleeps.clear();
    EXPECT_EQ(app_.Run(), 0);
    // Each idle pass sleeps out the rest of its frame (the stepped clock
    // stands still while the pass works): the loop never spins.
    EXPECT_EQ(clock_.sleeps, (std::vector<std::int32_t>{kLoopFrameMs, kLoopFrameMs}));
    platform::CWinApp::ClearQuit();
    EXPECT_EQ(View().mainCamera->frameBuffer->width, 800) << "the size message reached the view";
    EXPECT_EQ(View().LastFrameWidth(), 800);
}

// The world the chart's test start makes (question 39), with a user at club 1.
GameWorld& MakeTestWorld(ui::cUI_System& ui) {
    ui::FlowQuestion make = ui.Flow().Questions().Get(39);
    std::int32_t scratch[2] = {};
    ui::cFR_If node;
    if (make) make(scratch, &node);
    GameWorld* world = CurrentWorld();
    if (!world) {
        ADD_FAILURE() << "question 39 made no world";
        std::abort();
    }
    return *world;
}

TEST_F(MainLoopTest, APaintStartsOneWorkerStepOnlyWhenTheWorldHasWork) {
    Pass();
    GameWorld& world = MakeTestWorld(Ui());
    CoreWorker& worker = *app_.Worker();
    ASSERT_EQ(world.GameStarted(), 1);
    // No target minute and no request: no step.
    Pass();
    EXPECT_EQ(worker.StartCount(), 0u);
    // A target minute: one step for this paint, which reaches it.
    const std::uint32_t now = world.Clock().GetMinutes();
    world.Clock().SetTarget(now + 1);
    Pass();
    EXPECT_EQ(worker.StartCount(), 1u);
    worker.Wait();
    EXPECT_EQ(world.Clock().GetTarget(), 0u);
    EXPECT_EQ(world.Clock().GetMinutes(), now + 1);
    Pass();
    EXPECT_EQ(worker.StartCount(), 1u);

    // Two starts racing for the same minute of work: one step.
    world.Clock().SetTarget(now + 2);
    std::atomic<int> go{0};
    std::atomic<std::int32_t> started{0};
    std::thread other([&] {
        while (go.load() == 0) std::this_thread::yield();
        started += app_.StartCoreWorker();
    });
    go.store(1);
    started += app_.StartCoreWorker();
    other.join();
    worker.Wait();
    EXPECT_EQ(started.load(), 1);
    EXPECT_EQ(worker.StartCount(), 2u);
    EXPECT_EQ(world.Clock().GetMinutes(), now + 2);

    // Replacing the world waits for the worker's step first (the new-game
    // question does so through the front end).
    world.Clock().SetTarget(now + 3);
    Pass();
    GameWorld& again = MakeTestWorld(Ui());
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(again.BusyWord(), GameWorld::kBusyIdle);
}

}  // namespace
}  // namespace varnok::shell
