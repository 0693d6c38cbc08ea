#include "shell/game_app.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "base/base_system.h"
#include "base/core_flags.h"
#include "base/heap_manager.h"
#include "base/output_hooks.h"
#include "base/wad_archive.h"
#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_camera.h"
#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/image.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/bone_hierarchy.h"
#include "engine3d/world/file_device.h"
#include "engine3d/world/file_system.h"
#include "engine3d/world/image_readers.h"
#include "engine3d/world/keyframe_animation.h"
#include "engine3d/world/material_effects.h"
#include "engine3d/world/spline.h"
#include "engine3d/world/toolkit_2d.h"
#include "engine3d/world/world_plugin.h"
#include "frontend/core_step.h"
#include "frontend/front_end.h"
#include "platform/dialog_window.h"
#include "platform/fsound.h"
#include "platform/message_box.h"
#include "platform/path.h"
#include "platform/sdl/sdl_backends.h"
#include "platform/window_sdl.h"
#include "shell/app_icon.h"
#include "shell/archive_file_system.h"
#include "shell/core_flags_dialog.h"
#include "shell/data_folder.h"
#include "shell/dialog_font.h"
#include "shell/frame_menus.h"
#include "shell/frame_rules.h"
#include "shell/log_window.h"
#include "shell/main_frame_caption.h"
#include "shell/world_dialog_guard.h"
#include "ui/elements/camera.h"
#include "ui/elements/sprite_object.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/render_state_cache.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_clock.h"
#include "ui/runtime/scene_draw.h"
#include "ui/runtime/scene_frame.h"
#include "ui/runtime/sound_manager.h"
#include "ui/runtime/ui_system.h"
#include "world/core_worker.h"
#include "world/game_world.h"

namespace varnok::shell {

namespace {

CGameApp* g_app = nullptr;
R2Tree* g_sharedTree = nullptr;

// The engine's memory hooks: the C library's allocator.
void* EngineAllocate(std::size_t size, std::uint32_t) {
    return std::malloc(size);
}
void EngineFree(void* pointer) {
    std::free(pointer);
}
void* EngineResize(void* pointer, std::size_t size, std::uint32_t) {
    return std::realloc(pointer, size);
}
void* EngineAllocateZeroed(std::size_t count, std::size_t size, std::uint32_t) {
    return std::calloc(count, size);
}
const engine::EngineMemoryFunctions kEngineMemory{EngineAllocate, EngineFree, EngineResize,
                                                  EngineAllocateZeroed};

// The engine's device-loss callbacks that were installed before ours.
engine::DeviceCallback g_previousRestore = nullptr;
engine::DeviceCallback g_previousRelease = nullptr;

void DeviceRestoreHook() {
    if (g_previousRestore) g_previousRestore();
}
void DeviceReleaseHook() {
    if (g_previousRelease) g_previousRelease();
}

// The UI's debug hook does nothing; the clock's stop hook would stop the
// frame's timer, which this frame does not run.
void StopFrameTimer(ui::cUI_SceneClock*) {}
// The UI clock reads the loop's tick count, so both measure the same time.
std::int32_t SystemTicks() {
    return g_app ? g_app->Clock().TickCount() : SteadyLoopClock().TickCount();
}

static_assert(static_cast<float>(kLoopFrameMs) * ui::cUI_SceneClock::kTargetRate == 1000.0f,
              "the loop's frame is the scene clock's");

constexpr std::uint32_t kEngineHeapBytes = 21495808;
constexpr std::int32_t kEngineHeapGrowth = 102400;
constexpr std::uint32_t kEngineArenaBytes = 1048576;
constexpr std::int32_t kSharedTreeNodeBytes = 127500;
constexpr std::int32_t kSharedTreeNameBytes = 52428;
constexpr std::int32_t kSharedTreeValueBytes = 104857;
constexpr std::int32_t kDiskMaxOpenFiles = 5;
constexpr std::int32_t kStartupTexturePage = 8;
constexpr std::uint8_t kMainCameraRasterFlags = 0x82;  // a camera raster without pixels of its own

}  // namespace

R2Tree* SharedTree() {
    return g_sharedTree;
}

// ---- the 3D view ----

c3D_View::~c3D_View() = default;

void c3D_View::OnMessage(const platform::WindowMessage& message) {
    CGameApp* app = CGameApp::Instance();
    switch (message.type) {
        case platform::WindowMessageType::kSize:
            OnSize(message.sizeType, message.width, message.height);
            break;
        case platform::WindowMessageType::kActivateApp:
            if (app) app->SetActive(message.active);
            if (!message.active) OnKillFocus();
            break;
        case platform::WindowMessageType::kTimer:
            OnTimer(message.timerId);
            break;
        default:
            OnInputMessage(message);
            break;
    }
}

void c3D_View::OnTimer(std::uint32_t id) {
    if (id == kRedrawTimer || id == kFrameRedrawTimer) Invalidate();
    if (id == kRepeatTimer) OnRepeatTimer();
}

void c3D_View::OnKillFocus() {
    platform::Window* window = GetParentFrame() ? GetParentFrame()->GetWindow() : nullptr;
    if (window) window->KillTimer(kFrameRedrawTimer);
}

void c3D_View::NotePresented(std::int32_t width, std::int32_t height) {
    lastWidth_ = width;
    lastHeight_ = height;
    if (presented_++ == 0) {
        std::fprintf(stderr, "%s\n", kFirstFrameLine);
        std::fflush(stderr);
    }
}

bool c3D_View::Present(const std::vector<std::uint32_t>& pixels, std::int32_t width, std::int32_t height) {
    platform::Window* window = GetParentFrame() ? GetParentFrame()->GetWindow() : nullptr;
    if (!window || pixels.empty() ||
        !window->Present(pixels.data(), width, height,
                         width * static_cast<std::int32_t>(sizeof(std::uint32_t))))
        return false;
    NotePresented(width, height);
    return true;
}

bool c3D_View::RepaintMovie() {
    CGameApp* app = CGameApp::Instance();
    platform::MovieFrame movieFrame;
    if (!app || !app->Movie().TakeFrame(&movieFrame)) return false;
    return Present(movieFrame.pixels, movieFrame.width, movieFrame.height);
}

void c3D_View::OnPaint() {
    // Painting validates the window; a pending erase comes first.
    invalid_ = false;
    if (erase_) {
        erase_ = false;
        OnEraseBkgnd();
    }
    CGameApp* app = CGameApp::Instance();
    ui::cUI_System* system = app ? app->UiSystem() : nullptr;
    if (!system || !Base().IsRunning()) return;
    RepaintMovie();
    // Context-menu rows chosen while the last step ran act before the
    // worker takes the world again.
    ui::RunQueuedContextActions();
    if (paintGuard != 0) {
        app->StartCoreWorker();
        return;
    }
    paintGuard = 1;
    // The scene word is held while a scene draws or changes: nothing else
    // may step or draw the menus then.
    if (system->renderBusy == 0) {
        ui::cUI_ResourceManager* resources = system->Resources();
        if (resources && resources->Ready()) system->Flow().Menus().Update();
        if (ui::HasCurrentScene()) {
            currentScene = system->CurrentScene();
            if (currentScene) Render();
        }
    }
    paintGuard = 0;
    // The worker takes the world's next step after the frame has read it: a
    // step that ends before the next frame leaves that frame's fields free
    // to read the world (a field is not asked while a step runs).
    app->StartCoreWorker();
}

std::int32_t c3D_View::Render() {
    CGameApp* app = CGameApp::Instance();
    ui::cUI_System* system = ui::cUI_System::Instance();
    if (!currentScene || !ui::HasCurrentScene() || !app || !app->EngineStarted() || !system->CurrentScene())
        return 0;
    // The scroll position is the scene's origin.
    const float scrollX = static_cast<float>(ScrollX());
    const float scrollY = static_cast<float>(ScrollY());
    system->CurrentScene()->scrollOffset = {scrollX, scrollY, 0.0f};

    engine::EngineCamera* camera = uiCamera ? uiCamera->EngineCamera() : nullptr;
    if (uiCamera) {
        uiCamera->SetWorldPosition({scrollX, scrollY, 0.0f}, true);
        if (engine::EngineFrame* frame = camera ? camera->object.frame : nullptr) {
            frame->modelling = engine::MatrixIdentity();
            frame->modelling.position = {scrollX, scrollY, 0.0f};
            engine::FrameMarkDirty(frame);
        }
        if (camera) engine::Set2DToolkitCamera(camera);
    }
    // The whole window is drawn now: no paint message is due for it.
    invalid_ = false;
    if (camera && camera->frameBuffer && camera->zBuffer) {
        uiCamera->ResetView(true, false);
        const std::uint8_t black[4] = {0, 0, 0, 255};
        engine::CameraClear(camera, black, engine::kCameraClearImage | engine::kCameraClearZ);
    }
    const bool first = firstFrame != 0;
    if (first) {
        system->SetScreenSize(static_cast<float>(kScreenWidth), static_cast<float>(kScreenHeight));
    } else if (uiCamera) {
        // The dragged line-up entry stays over every frame of its drag.
        if (dragClump) system->CurrentScene()->frameClump = dragClump;
        system->Flow().Menus().Render(uiCamera.get());
    }
    // While the movie plays its video covers the window.
    if (mainCamera && mainCamera->frameBuffer && !first && !app->Movie().IsPlaying()) {
        if (ui::cUI_Scene* scene = system->CurrentScene()) {
            scene->screenWidth = static_cast<float>(mainCamera->frameBuffer->width);
            scene->screenHeight = static_cast<float>(mainCamera->frameBuffer->height);
        }
        Blit();
        if (engine::CameraShowRaster(mainCamera, GetParentFrame() ? GetParentFrame()->GetSafeHwnd() : nullptr,
                                     0))
            NotePresented(mainCamera->frameBuffer->width, mainCamera->frameBuffer->height);
    }
    if (screenshotRequested != 0 && uiCamera) {
        SaveScreenshot(uiCamera->EngineCamera());
        screenshotRequested = 0;
    }
    firstFrame = 0;
    paintGuard = 0;
    return 1;
}

void c3D_View::Blit() {
    engine::EngineCamera* source = uiCamera ? uiCamera->EngineCamera() : nullptr;
    if (!source || !source->frameBuffer || !mainCamera || !mainCamera->frameBuffer) return;
    if (!uiTexture_) uiTexture_ = engine::TextureCreate(source->frameBuffer);
    if (!uiTexture_) return;
    if (!engine::CameraBeginUpdate(mainCamera)) {
        engine::CameraEndUpdate(mainCamera);
        return;
    }
    const std::int32_t width = mainCamera->frameBuffer->width;
    const std::int32_t height = mainCamera->frameBuffer->height;
    ui::cUI_RenderStates& states = ui::cUI_RenderStates::Instance();
    engine::ApplyEngineRenderState(engine::kRenderStateTextureRaster, uiTexture_->raster);
    states.Set(engine::kRenderStateZTest, 0);
    states.Set(engine::kRenderStateZWrite, 0);
    // At the UI's own width or height the copy is pixel for pixel.
    lastBlitFilter_ =
        width == kScreenWidth || height == kScreenHeight ? kBlitFilterNearest : kBlitFilterLinear;
    states.Set(engine::kRenderStateTextureFilter, lastBlitFilter_);
    states.Set(engine::kRenderStateVertexAlpha, 1);
    // The frame reaches the main camera as it is, whatever states the UI's
    // last draw left in force: that draw may blend additively (the flakes),
    // test alpha or fog, which would add each frame onto the last (a white
    // window) or drop pixels. The blend takes the whole source and none of
    // the target, with no alpha test, fog or stencil, and no culling (the
    // quad's corners run clockwise on the screen); what was in force is put
    // back after, so the UI's next frame draws as before.
    struct Forced {
        std::int32_t state;
        std::uintptr_t value;
        void* before;
    };
    Forced forced[] = {{engine::kRenderStateSourceBlend, D3DBLEND_ONE, nullptr},
                       {engine::kRenderStateDestBlend, D3DBLEND_ZERO, nullptr},
                       {engine::kRenderStateAlphaFunction, D3DCMP_ALWAYS, nullptr},
                       {engine::kRenderStateFogEnable, 0, nullptr},
                       {engine::kRenderStateStencilEnable, 0, nullptr},
                       {engine::kRenderStateCullMode, 1, nullptr}};
    for (Forced& f : forced) {
        engine::ReadEngineRenderState(f.state, &f.before);
        engine::ApplyEngineRenderState(f.state, reinterpret_cast<void*>(f.value));
    }
    // At the UI's own size the quad reads each pixel's texel and, under
    // those states, writes it as it is (its alpha too): where the device
    // agrees that the states write a source as it is, it copies the frame
    // instead of drawing it.
    lastBlitCopied_ = !forceTexturedBlit_ && width == source->frameBuffer->width &&
                      height == source->frameBuffer->height && engine::OpaqueSourceWritesAsIs() &&
                      engine::RasterCopyOntoCameraD3D9(source->frameBuffer, mainCamera->frameBuffer);
    if (!lastBlitCopied_)
        ui::DrawTexturedRect(0, 0, static_cast<float>(width), static_cast<float>(height), uiTexture_,
                             ui::UIRGBA{255, 255, 255, 255}, 0, 0, 1, 1);
    for (const Forced& f : forced) engine::ApplyEngineRenderState(f.state, f.before);
    engine::CameraEndUpdate(mainCamera);
}

bool c3D_View::SaveScreenshot(engine::EngineCamera* camera) {
    engine::EngineRaster* raster = camera ? camera->frameBuffer : nullptr;
    if (!raster) return false;
    engine::EngineImage* image = engine::ImageCreate(raster->width, raster->height, 32);
    if (!image) return false;
    bool saved = false;
    if (engine::ImageAllocatePixelBuffer(image) && engine::ImageCopyFromRaster(image, raster)) {
        // The frame is opaque whatever the blends left in its alpha.
        for (std::int32_t y = 0; y < image->height; ++y) {
            std::uint8_t* row =
                image->pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(image->stride);
            for (std::int32_t x = 0; x < image->width; ++x) row[static_cast<std::size_t>(x) * 4 + 3] = 255;
        }
        // Numbers whose name is taken (a picture of an earlier run, or
        // anything else: a folder, a link) are skipped, so nothing is
        // overwritten and no picture is written through a link.
        const std::string folder = platform::UserDataFolder();
        const auto pathOf = [&folder](std::int32_t number) {
            return folder + "/screen" + std::to_string(number) + ".png";
        };
        const auto taken = [](const std::string& path) {
            std::error_code error;
            return std::filesystem::exists(
                std::filesystem::symlink_status(platform::ResolvePath(path), error));
        };
        std::string path = pathOf(screenshotNumber);
        while (taken(path) && screenshotNumber < std::numeric_limits<std::int32_t>::max())
            path = pathOf(++screenshotNumber);
        if (!taken(path)) {
            std::string why;
            errno = 0;
            saved = engine::WriteNewPngImage(image, path.c_str(), &why) != nullptr;
            const int error = errno;
            if (saved) lastScreenshot_ = path;
            // A user folder that takes no picture (read-only, say) is said
            // once, naming what stood in the way.
            if (!saved && !screenshotRefusalSaid_) {
                screenshotRefusalSaid_ = true;
                if (why.empty() && error != 0) why = std::strerror(error);
                if (!why.empty()) why = " (" + why + ")";
                LogLine(("Print Screen: the picture " + path + " cannot be written" + why + ".").c_str());
            }
            if (screenshotNumber < std::numeric_limits<std::int32_t>::max()) ++screenshotNumber;
        }
    }
    engine::ImageDestroy(image);
    return saved;
}

void c3D_View::OnSize(platform::WindowSizeType, std::int32_t cx, std::int32_t cy) {
    if (!ui::HasCurrentScene() || !uiCamera) return;
    if (cx <= 0 && cy <= 0) return;
    // The device's back buffer follows the window first (a reset scales the
    // camera rasters by the change); then the main camera takes the client
    // size exactly.
    engine::SyncBackBufferToDeviceWindow();
    if (mainCamera) {
        for (engine::EngineRaster* raster : {mainCamera->frameBuffer, mainCamera->zBuffer}) {
            if (!raster) continue;
            raster->width = cx;
            raster->height = cy;
        }
    }
    if (uiCamera->EngineCamera()) engine::Set2DToolkitCamera(uiCamera->EngineCamera());
    Invalidate(true);
}

bool c3D_View::OnCreate() {
    constexpr std::int32_t kMapMode = 2;
    constexpr std::int32_t kPlainWidth = 640;
    constexpr std::int32_t kPlainHeight = 480;
    const ui::cUI_System* system = ui::cUI_System::Instance();
    ScrollSizes sizes;
    sizes.mapMode = kMapMode;
    sizes.totalWidth = system ? static_cast<std::int32_t>(system->ScreenWidth()) : kPlainWidth;
    sizes.totalHeight = system ? static_cast<std::int32_t>(system->ScreenHeight()) : kPlainHeight;
    sizes.pageWidth = sizes.totalWidth / 10;
    sizes.pageHeight = sizes.totalHeight / 10;
    sizes.lineWidth = sizes.pageWidth / 10;
    sizes.lineHeight = sizes.pageHeight / 10;
    scrollSizes_ = sizes;
    return true;
}

bool c3D_View::OnEraseBkgnd() {
    CGameApp* app = CGameApp::Instance();
    if (app && app->EngineStarted()) return true;
    platform::Window* window = GetParentFrame() ? GetParentFrame()->GetWindow() : nullptr;
    if (!window) return false;
    const auto [width, height] = window->GetClientSize();
    if (width <= 0 || height <= 0) return false;
    const std::vector<std::uint32_t> black(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                           0xFF000000u);
    return window->Present(black.data(), width, height,
                           width * static_cast<std::int32_t>(sizeof(std::uint32_t)));
}

void c3D_View::ReleaseDrawing() {
    if (!uiTexture_) return;
    // The raster is the UI camera's: the texture gives it back, not destroys it.
    engine::TextureSetRaster(uiTexture_, nullptr);
    engine::TextureDestroy(uiTexture_);
    uiTexture_ = nullptr;
}

// ---- the main frame ----

bool CMainFrame::OnCreate() {
    if (GetWindow()) {
        GetWindow()->SetTitle(FrameCaption().c_str());
        // Icon 128 is the window's big icon.
        GetWindow()->SetIcon(AppIconPixels(), kAppIconSide);
    }
    // The log window's list, hidden until the "System View" command shows it.
    log_ = std::make_unique<cReportView>(DefaultLogPath());
    // The bars are for a person at the window; a headless run has none.
    CGameApp* app = CGameApp::Instance();
    if (app && !app->CommandLine().headless)
        ShowBars(app->CommandLine().developer ? kDeveloperMenuId : kPlayerMenuId);
    return true;
}

bool CMainFrame::OnClose() {
    CGameApp* app = CGameApp::Instance();
    if (app && app->Movie().IsPlaying()) return false;
    // Before the first frame is drawn the close is dropped too.
    if (View() && View()->firstFrame != 0) return false;
    if (GetWindow() && CurrentWorld() &&
        platform::ShowMessageBox(GameString(kStringCloseCaption), GameString(kStringCloseText),
                                 platform::MessageBoxButtons::kOkCancel) != platform::MessageBoxAnswer::kOk) {
        return false;
    }
    // A running worker step is let finish (it is bounded): stopping it
    // midway could leave a save or the world half written.
    if (app && app->Worker()) app->Worker()->Wait();
    SavePlacement();
    return true;
}

std::uint32_t CMainFrame::OnAreYouMe(std::uint32_t message) {
    if (message != platform::kAreYouMeMessage) return 0;
    activateRequest_.store(true);
    return platform::kAreYouMeMessage;
}

void CMainFrame::ServiceActivation() {
    if (activateRequest_.exchange(false)) ActivateFrame();
}

// ---- the application ----

CGameApp::CGameApp() : coreWorker_(std::make_unique<CoreWorker>()), movie_(std::make_unique<MoviePlayer>()) {
    g_app = this;
}

CGameApp::~CGameApp() {
    // A run that never reached ExitInstance still ends its threads first.
    movie_->Reset();
    StopCoreWorker();
    instanceLock_.reset();
    if (g_app == this) g_app = nullptr;
}

CGameApp* CGameApp::Instance() {
    return g_app;
}

c3D_View* CGameApp::View() const {
    return Frame() ? Frame()->View() : nullptr;
}

void CGameApp::Record(const char* step) {
    if (shutdownRecorder_) shutdownRecorder_(step);
}

std::int32_t CGameApp::CheckSingleInstance() {
    using Lock = platform::SingleInstanceLock;
    const std::string folder = instanceFolder_.empty() ? Lock::DefaultFolder() : instanceFolder_;
    // Where the lock cannot be taken, the user folder itself decides: two
    // copies never play on one.
    instanceLock_ = std::make_unique<Lock>(folder, kInstanceMutexName, platform::UserDataFolder());
    Lock::Result result = instanceLock_->Acquire();
    std::uint32_t answer = 0;
    if (result == Lock::Result::kTaken) {
        // Another copy runs or is starting: it answers once its window is
        // up and comes forward itself. A copy that holds the lock is asked
        // until it answers, as long as a loaded machine may keep it; one
        // that ends meanwhile leaves this copy to start.
        result = instanceLock_->AskTheHolder(platform::kAreYouMeMessage, kAnswerPatience, &answer);
        if (result == Lock::Result::kTaken) {
            if (answer != platform::kAreYouMeMessage)
                std::fprintf(stderr, "varnok: another copy holds %s but did not answer: this copy ends.\n",
                             instanceLock_->Problem().empty()
                                 ? (folder + "/" + kInstanceMutexName + ".lock").c_str()
                                 : platform::UserDataFolder().c_str());
            instanceLock_.reset();
            return 0;
        }
    }
    if (instanceLock_->Problem().empty()) return 1;
    // A lock that could not be had (another user's, say) tells nothing: a
    // copy that answers runs, and this one ends.
    answer = Lock::Query(folder, kInstanceMutexName, platform::kAreYouMeMessage, kAnswerPatience);
    if (answer == platform::kAreYouMeMessage) {
        instanceLock_.reset();
        return 0;
    }
    if (result == Lock::Result::kFirst) {
        std::fprintf(stderr, "varnok: %s: the game holds its user folder %s instead.\n",
                     instanceLock_->Problem().c_str(), platform::UserDataFolder().c_str());
    } else {
        std::fprintf(stderr, "varnok: %s: the game starts without checking for another copy.\n",
                     instanceLock_->Problem().c_str());
    }
    // It still answers the query once its window is up (step 10), so a
    // second copy started under the same lock finds it.
    return 1;
}

std::string CGameApp::WindowRefusal(bool notOpened) const {
    if (CommandLine().headless) return "Varnok cannot open its window, not even headless.";
    std::string display;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (display.empty() && value && *value) display = value;
    }
    std::string text = "Varnok cannot open its window: ";
    if (notOpened) {
        // SDL's own reason stands beside the game's words: a display that is
        // there may still refuse a window.
        const std::string why =
            backend_ == platform::WindowBackend::kSdl ? platform::SdlWindowOpenProblem() : "";
        if (display.empty()) text += "no display can be used (is DISPLAY set?); ";
        text += why.empty() ? "no window was made" : why;
    } else if (display.empty()) {
        text += "no display can be used (is DISPLAY set?)";
    } else {
        text += "the display " + display + " cannot be used (SDL fell back to a driver that shows nothing)";
    }
    return text + ". Start it with --headless to run without a display.";
}

std::int32_t CGameApp::InitInstance() {
    ClearQuit();
    // 1. The command line. Its faults are told on standard error, never in
    // a box: whoever typed or scripted it reads that, and nothing waits for
    // a click. Another copy running ends the start-up too.
    if (CommandLine().help) {
        std::fputs(kUsage, stdout);
        SetExitCode(0);
        return 0;
    }
    if (!CommandLine().valid) {
        std::fprintf(stderr, "varnok: %s\n%s", CommandLine().problem.c_str(), kUsage);
        SetExitCode(2);
        return 0;
    }
    if (!CheckSingleInstance()) return 0;
    // The game's window and sound are SDL's.
    platform::UseSdlBackends();
    // A build without SDL has no window to open: it says so at once, and
    // runs only headless, on the null window.
    if (backend_ == platform::WindowBackend::kSdl && !platform::SdlWindowBackendBuilt()) {
        if (!CommandLine().headless) {
            std::fputs(
                "varnok: this copy was built without a window (VARNOK_HEADLESS_ONLY, no SDL2): it runs "
                "only with --headless; build it with SDL2 (Debian package libsdl2-dev) for a window.\n",
                stderr);
            SetExitCode(1);
            return 0;
        }
        std::fputs("varnok: built without a window (VARNOK_HEADLESS_ONLY): running headless.\n", stderr);
        backend_ = platform::WindowBackend::kNull;
    }
    platform::SetMessageBoxesTextOnly(CommandLine().headless);
    // Game paths are taken from the data folder.
    data_ = FindDataFolder();
    workingDirectory_ = data_.folder;
    platform::SetBaseFolder(workingDirectory_);

    // 2. The core switches.
    CoreFlags& flags = GetCoreFlags();
    flags.Reset();
    flags.m_system_flags &= ~std::uint32_t{0x20 | 0x40};

    // 3-5. The base system and the character map (the log window does not
    // exist yet, so these lines are dropped).
    LogLine("Initialising the ZYL System");
    LogResult(Base().Start() != 0);
    Base().Settings().language = language_;
    LogLine("Initialising CharMap System");
    Base().Chars().Clear();
    LogResult(Base().Chars().Load("KV_DEF.CHR") != 0);

    // 7. The settings.
    SetRegistryKey("varnok");
    LoadStdProfileSettings(5);

    // 8-9. The document template and a new document: frame, log window, 3D view.
    platform::CSingleDocTemplate docTemplate;
    docTemplate.makeDocument = [] { return std::make_unique<CVarnokDoc>(); };
    docTemplate.makeFrame = [] { return std::make_unique<CMainFrame>(); };
    docTemplate.makeView = [] { return std::make_unique<c3D_View>(); };
    docTemplate.frame.title = "Varnok";
    docTemplate.frame.width = kScreenWidth;
    docTemplate.frame.height = kScreenHeight;
    // The window opens at the default size; the place and size it had when
    // it last closed are put back once its screen is known (step 10).
    FramePlacement placement;
    const bool havePlacement = ReadFramePlacement(GetProfile(), placement);
    docTemplate.frame.backend = backend_;
    AddDocTemplate(std::move(docTemplate));
    // Without a display SDL falls back to a driver that shows nothing; a run
    // that is not headless (and did not choose such a driver) needs a display.
    const char* chosenDriver = std::getenv("SDL_VIDEODRIVER");
    const bool driverChosen = chosenDriver && *chosenDriver;
    const bool shown = ProcessShellCommand(CommandLine());
    if (!shown || (backend_ == platform::WindowBackend::kSdl && !CommandLine().headless && !driverChosen &&
                   platform::SdlVideoIsOffscreen())) {
        // No window: no box either, the text goes to standard error.
        platform::SetMessageBoxesTextOnly(true);
        platform::ShowMessageBox("Varnok", WindowRefusal(!shown).c_str());
        SetExitCode(1);
        return 0;
    }
    // 10. The window where it last closed (kept on the screen), and the
    // answer to a second copy's query.
    if (!GetProfile().Problem().empty())
        LogLine(("Settings " + GetProfile().Path() + " refused: " + GetProfile().Problem()).c_str());
    if (havePlacement) Frame()->RestorePlacement(placement);
    Frame()->ShowWindow(!CommandLine().headless);
    if (havePlacement && placement.show == kShowMaximised && !CommandLine().headless)
        Frame()->GetWindow()->Maximise();
    if (instanceLock_) {
        CMainFrame* frame = Frame();
        instanceLock_->StartResponder([frame](std::uint32_t query) { return frame->OnAreYouMe(query); });
    }

    // 11. The start-up movie.
    movie_ = std::make_unique<MoviePlayer>(movieClock_);
    OnStartMovieFinished(0);

    // 12. The archive.
    LogLine("Initialising WAD System");
    StartWadSystem();
    LogResult(wadOpen_);

    // 13. The 3D engine.
    LogLine("Initialising 3D Engine");
    LogResult(StartEngine3D() != 0);

    // 14. The shared r2 tree.
    sharedTree_.Init(kSharedTreeNodeBytes, kSharedTreeNameBytes, kSharedTreeValueBytes);
    g_sharedTree = &sharedTree_;
    LogLine("Initialising CORE HEAPS");
    LogLine("OK.");

    // 15. The menu page binders (with the front end's answers to the UI).
    LogLine("Registering menu callbacks");
    frontend::RegisterFrontEnd();
    frontend::RegisterMenuCallbacks();
    // The one core worker: the paint starts it, the questions that replace
    // the world wait for it.
    if (!coreWorker_) coreWorker_ = std::make_unique<CoreWorker>();
    frontend::SetCoreWorker(coreWorker_.get());
    LogLine("OK.");

    // 16. Game paths from the working directory.
    platform::SetBaseFolder(workingDirectory_);

    // 17. The UI system.
    LogLine("Initialising UI System");
    ui::CreateUIObjectPools();
    ui_ = std::make_unique<ui::cUI_System>();
    ui_->SetArchive(archive_.get());
    ui::UIStartRecord record;
    record.screenWidth = kScreenWidth;
    record.screenHeight = kScreenHeight;
    record.stopHook = StopFrameTimer;
    record.milliseconds = SystemTicks;
    LogResult(ui_->Start(record));
    ui::cUI_ResourceManager* resources = ui_->Resources();
    LogResult(resources && resources->LoadSystemResources(kStartupTexturePage) != 0);

    // 18. Sound calls work from now on.
    flags.m_system_flags |= kSystemFlagUiStarted;

    // 19. Sound.
    LogLine("Initialising the sound system");
    FSOUND_SetHWND(Frame()->GetSafeHwnd());
    LogResult(ui_->SoundManager().Init());

    // 20. The view's UI camera.
    LogLine("Kick-Starting the 3D View");
    KickStart3DView();

    // The dialogs' windows and the frame's bars draw in the UI's small font;
    // a run with a person in front of it shows its modal dialogs in windows
    // of their own.
    if (!InstallDialogFont(*ui_)) LogLine("The dialog font could not be loaded");
    Frame()->RedrawBars();
    if (!CommandLine().headless && !modalRunnerInstalled_) {
        platform::SetDialogWindowBackend(backend_);
        previousModalRunner_ = platform::SetModalRunner(platform::RunModalDialogWindow);
        modalRunnerInstalled_ = true;
    }

    // 21. Start-up is over.
    started_.store(1);
    return 1;
}

std::int32_t CGameApp::StartWadSystem() {
    archive_ = std::make_unique<WadArchive>();
    archive_->SetPaths(WadArchive::kDefaultTocPath, WadArchive::kDefaultDataPath);
    wadOpen_ = archive_->Open() == WadArchive::kDone;
    return 1;
}

bool CGameApp::WadSystemOpen() const {
    return wadOpen_;
}

std::int32_t CGameApp::StartEngine3D() {
    // 1-2. The engine's heap and the engine on the Direct3D 9 driver.
    if (Base().Heaps().CreateBlockHeap(kEngineHeapBytes, "3D Engine Heap", kEngineHeapGrowth) < 0) return 0;
    if (!engine::EngineSetDriver(engine::D3D9Driver()) ||
        !engine::EngineInit(&kEngineMemory, 0, kEngineArenaBytes))
        return 0;
    // 3. Files: from the archive, or from disk under the working directory.
    if ((GetCoreFlags().m_system_flags & kSystemFlagArchiveFiles) != 0) {
        if (!RegisterArchiveFileSystem()) return 0;
    } else {
        engine::OpenFileSystemManager(1);
        const std::string root = workingDirectory_ + "/";
        engine::EngineFileSystem* disk = engine::CreateWin32FileSystem(kDiskMaxOpenFiles, root.c_str(), "fs");
        if (!disk) return 0;
        if (!engine::RegisterFileSystem(disk)) {
            engine::DestroyFileSystem(disk);
            return 0;
        }
        engine::SetDefaultFileSystem(disk);
    }
    // 4. The plug-ins in their order; the spline plug-in is attached twice,
    // and the second attach finds it registered (its error is dropped).
    if (!engine::AttachWorldPlugin() || !engine::AttachMaterialEffectsPlugin() ||
        !engine::AttachKeyframeAnimationPlugin() || !engine::AttachBoneHierarchyPlugin() ||
        !engine::AttachSplinePlugin())
        return 0;
    const bool splineAgain = engine::AttachSplinePlugin() != 0;
    engine::EngineError repeated;
    engine::ErrorGet(&repeated);
    if (!splineAgain) return 0;
    // 5. The device on the frame's window.
    void* window = Frame() ? Frame()->GetSafeHwnd() : nullptr;
    if (!window || !engine::EngineOpen(&window)) {
        engine::EngineShutdown();
        engine::EngineSetDriver(nullptr);
        return 0;
    }
    // 6. The rendering subsystems.
    const std::int32_t subsystems = engine::GetSubsystemCount();
    for (std::int32_t i = 0; i < subsystems; ++i) {
        engine::EngineSubsystemInfo info{};
        if (engine::GetSubsystemInfo(&info, i))
            std::printf("SubSystem %d: %s\n", static_cast<int>(i), info.name);
    }
    engine::SetSubsystem(0);
    // 7. Every mode before the first 640 x 480 x 32 exclusive one is logged.
    const std::int32_t modes = engine::GetVideoModeCount();
    for (std::int32_t i = 0; i < modes; ++i) {
        engine::VideoModeInfo mode{};
        if (!engine::GetVideoModeInfo(&mode, i)) continue;
        if (mode.width == 640 && mode.height == 480 && mode.depth == 32 && (mode.flags & 1) != 0) break;
        char line[64];
        std::snprintf(line, sizeof line, "Video Mode %d:", static_cast<int>(i));
        LogLine(line);
        std::snprintf(line, sizeof line, "%dx%dx%d", static_cast<int>(mode.width),
                      static_cast<int>(mode.height), static_cast<int>(mode.depth));
        LogLine(line);
        // An empty line adds nothing to the list.
        LogLine((mode.flags & 1) != 0 ? "(EXCLUSIVE)" : "");
    }
    // 8. Mode 0, whatever step 7 found.
    engine::SetVideoMode(0);
    // 9. The engine starts.
    if (!engine::EngineStart()) {
        engine::EngineClose();
        engine::EngineShutdown();
        engine::EngineSetDriver(nullptr);
        return 0;
    }
    // 10. The device the main loop validates.
    device_ = engine::AcquireD3D9Device();
    // 11-12. Image readers and the UI's texture loading.
    if (!engine::RegisterImageReaders()) return 0;
    engine::TextureSetLoadCallback(&ui::LoadTextureThroughResources);
    // 13. The main camera: a 640 x 512 camera raster, a camera and its frame.
    if (c3D_View* view = View()) {
        engine::EngineCamera* camera = engine::CameraCreate();
        engine::EngineFrame* frame = camera ? engine::FrameCreate() : nullptr;
        if (camera && frame) {
            engine::AttachObjectToFrame(&camera->object, frame);
            camera->frameBuffer =
                engine::RasterCreate(kScreenWidth, kScreenHeight, 0, kMainCameraRasterFlags);
            view->mainCamera = camera;
        } else if (camera) {
            engine::CameraDestroy(camera);
        }
    }
    // 14. The device-loss hooks, chained to what the engine had.
    g_previousRestore = engine::GetDeviceRestoreCallback();
    engine::SetDeviceRestoreCallback(DeviceRestoreHook);
    g_previousRelease = engine::GetDeviceReleaseCallback();
    engine::SetDeviceReleaseCallback(DeviceReleaseHook);
    // 15.
    engineStarted_ = 1;
    return 1;
}

std::int32_t CGameApp::KickStart3DView() {
    if (!ui_) return 0;
    ui_->Clock().GotoTime(0.0f);
    ui_->Clock().SetMode(0);
    ui_->Clock().SetMode(1);
    c3D_View* view = View();
    if (!view) return 0;
    if (view->uiCamera) return 1;
    ui::SpriteObjectRenderer::Install();
    view->uiCamera = std::make_unique<ui::cUI_Camera>();
    ui::cUI_Camera& camera = *view->uiCamera;
    camera.ResetView(true, true);
    camera.aspect = 4.0f / 3.0f;
    camera.SetViewSize(ui_->ScreenWidth(), ui_->ScreenHeight());
    camera.ResizeRasters(kScreenWidth, kScreenHeight, 0, 0);
    ui_->LoadFonts(&camera);
    return 1;
}

void CGameApp::OnStartMovieFinished(std::int32_t flag) {
    CGameApp* app = g_app;
    if (!app) return;
    if (flag == 0) {
        app->movie_->SetCompletion(&CGameApp::OnStartMovieFinished, 1);
        app->movie_->Play(kStartMovie);
        return;
    }
    // The movie thread only reports; the main loop registers.
    app->movieFinished_.store(true);
}

bool CGameApp::ServiceMovieCompletion() {
    if (flowRegistered_ || !movieFinished_.load() || started_.load() != 1) return false;
    RegisterFlowSystem();
    return true;
}

void CGameApp::RegisterFlowSystem() {
    flowRegistered_ = true;
    // With the flow trace on, the chart's trace lines (debug output) go to
    // the log, where a script driving the game waits on them.
    if (ui::FlowTraceEnabled()) DebugOutputHook = LogLine;
    ui::cFR_FlowSystem* flow = ui::cFR_FlowSystem::Instance();
    LogLine("Registering RealTime Flow System");
    flowOpen_ = flow && flow->Start(kFlowProject) != 0;
    LogResult(flowOpen_);
    LogLine("Registering RealTime Flow System Questions");
    LogResult(frontend::RegisterFlowQuestions() != 0);
    LogLine("Registering Exception Flags");
    LogResult(RegisterExceptionFlags() != 0);
    // The paint this asks for enters the chart's first menu.
    if (c3D_View* view = View()) view->Invalidate();
    // Without the archive or the chart there is nothing to play: the person
    // is told where the data was looked for, and the program ends with 1.
    if (!wadOpen_ || !flowOpen_) {
        const std::string text = MissingDataText(data_, wadOpen_, flowOpen_);
        platform::ShowMessageBox("Varnok", text.c_str());
        PostQuitMessage(1);
    }
}

std::int32_t CGameApp::RegisterExceptionFlags() {
    ui::cFR_FlowSystem* flow = ui::cFR_FlowSystem::Instance();
    if (!flow) return 0;
    ui::cUI_MenuManager& menus = flow->Menus();
    return menus.BindExceptionVariables("HubSystem", &exceptionWords_[0], &exceptionShadows_[0], 0, 1, 1) &&
                   menus.BindExceptionVariables("GamePause", &exceptionWords_[1], &exceptionShadows_[1], 0, 1,
                                                0) &&
                   menus.BindExceptionVariables("NoJobHub", &exceptionWords_[3], &exceptionShadows_[3], 0, 1,
                                                1)
               ? 1
               : 0;
}

std::int32_t CGameApp::StartCoreWorker() {
    // A dialog that reads or writes the world holds the worker off.
    if (WorldDialogOpen()) return 0;
    return coreWorker_ ? coreWorker_->Start() : 0;
}

void CGameApp::StopCoreWorker() {
    if (!coreWorker_) return;
    // The front end stops asking the worker before it goes; its step ends first.
    coreWorker_->Wait();
    frontend::SetCoreWorker(nullptr);
    coreWorker_.reset();
}

std::int32_t CGameApp::Run() {
    constexpr std::int32_t kAcceleratorTable = 128;
    accelerators_ = platform::LoadAccelerators(kAcceleratorTable);
    frameRate_.Start(*loopClock_);
    std::int64_t passes = 0;
    bool framesRanOut = false;
    LoopPacer pacer(*loopClock_, kLoopFrameMs);
    while (!QuitPosted()) {
        const std::int64_t limit = CommandLine().frames;
        if (limit >= 0 && passes >= limit) {
            framesRanOut = true;
            PostQuitMessage(0);
            break;
        }
        if (RunPass(passes) != LoopPass::kIdle) continue;
        ++passes;
        // The idle pass steps and draws a frame: the loop sleeps until the
        // next one is due, so it runs at the scene clock's rate and never
        // spins (messages that came meanwhile are taken first).
        if (!QuitPosted()) pacer.Wait();
    }
    if (accelerators_) platform::DestroyAcceleratorTable(accelerators_);
    accelerators_ = nullptr;
    // A signal or the end of --frames ends the game as closing it does: the
    // window's place is kept.
    if ((QuitFromSignal() || framesRanOut) && !CommandLine().headless && Frame()) Frame()->SavePlacement();
    return QuitCode();
}

CGameApp::LoopPass CGameApp::RunPass(std::int64_t idlePassNumber) {
    LoopPass pass = LoopPass::kIdle;
    platform::WindowMessage message;
    platform::Window* window = Frame() ? Frame()->GetWindow() : nullptr;
    c3D_View* view = View();
    if (window && window->PollMessage(&message)) {
        if (!accelerators_ || !platform::TranslateAccelerator(window, accelerators_, message))
            DispatchMessage(message);
        pass = LoopPass::kMessage;
    } else if (view && view->Invalid()) {
        // The window's paint message: due once nothing else waits.
        view->OnPaint();
        pass = LoopPass::kPaint;
    } else {
        OnIdle(idlePassNumber);
    }
    ValidateDevicePass();
    return pass;
}

void CGameApp::OnIdle(std::int64_t) {
    if (CMainFrame* frame = Frame()) {
        frame->ServiceActivation();
        frame->ServiceBars();
    }
    ServiceMovieCompletion();
    if (Base().inputHoldCountdown != 0) --Base().inputHoldCountdown;
    c3D_View* view = View();
    // The movie's frames reach the window whether or not a scene draws.
    if (view) view->RepaintMovie();
    ui::cUI_SceneClock* clock = ui_ ? &ui_->Clock() : nullptr;
    if (ui_ && ui::HasCurrentScene()) {
        std::int32_t redraw = 0;
        ui_->Clock().Tick(&redraw);
        ui_->SoundManager().Update();
        if (redraw != 0 && view && ui::HasCurrentScene()) view->OnPaint();
    }
    frameRate_.Pass(active_, *loopClock_, clock);
    if (SysInfoWindow().Visible()) SysInfoWindow().Refresh(ui_.get());
}

bool CGameApp::ValidateDevicePass() {
    if (!device_) return false;
    DWORD passes = 0;
    if (device_->ValidateDevice(&passes) != D3DERR_DEVICELOST) return false;
    if (engine::DeviceCallback release = engine::GetDeviceReleaseCallback()) release();
    if (engine::DeviceCallback restore = engine::GetDeviceRestoreCallback()) restore();
    return true;
}

void CGameApp::StopEngine() {
    c3D_View* view = View();
    if (view) {
        view->ReleaseDrawing();
        view->uiCamera.reset();
    }
    device_ = nullptr;
    ui::SpriteObjectRenderer::Uninstall();
    if (view && view->mainCamera) {
        engine::EngineRaster* raster = view->mainCamera->frameBuffer;
        engine::EngineFrame* frame = view->mainCamera->object.frame;
        engine::CameraDestroy(view->mainCamera);
        if (raster) engine::RasterDestroy(raster);
        if (frame) engine::FrameDestroy(frame);
        view->mainCamera = nullptr;
    }
    if (!engineStarted_) return;
    engineStarted_ = 0;
    engine::CloseFileSystemManager();
    engine::Close2DToolkit();
    engine::SetDeviceRestoreCallback(g_previousRestore);
    engine::SetDeviceReleaseCallback(g_previousRelease);
    engine::EngineStop();
    engine::EngineClose();
    engine::EngineShutdown();
    engine::EngineSetDriver(nullptr);
    engine::EngineError discard;
    engine::ErrorGet(&discard);
}

std::int32_t CGameApp::ExitInstance() {
    // 1. Threads first: the movie thread and the core worker are asked to
    // stop and joined before anything they might touch is freed.
    movie_->Reset();
    StopCoreWorker();
    Record("threads");
    // 2. The world (the front end's, made by the new-game question).
    if (CurrentWorld()) {
        frontend::DestroyWorld();
        Record("world");
    }
    // 3. The archive.
    if (archive_) {
        if (ui_) ui_->SetArchive(nullptr);
        archive_->Close();
        archive_.reset();
        Record("archive");
    }
    // 4. The UI system (its menus give their resources back first).
    if (ui_) {
        ui_->Flow().Reset();
        ui_->SetCurrentScene(nullptr);
        ui_->Stop();
        ui_.reset();
        Record("ui system");
    }
    // 5. The engine.
    const bool engineWasStarted = engineStarted_ != 0;
    StopEngine();
    if (engineWasStarted) Record("engine");
    // 6. The shared r2 tree.
    g_sharedTree = nullptr;
    sharedTree_.Reset();
    Record("shared tree");
    // 7. The base system.
    Base().Stop();
    Record("base system");
    started_.store(0);
    flowRegistered_ = false;
    movieFinished_.store(false);
    instanceLock_.reset();
    // 8. The frame and the rest.
    if (modalRunnerInstalled_) {
        platform::SetModalRunner(previousModalRunner_);
        modalRunnerInstalled_ = false;
    }
    const std::int32_t code = CWinApp::ExitInstance();
    Record("frame");
    return code;
}

}  // namespace varnok::shell
