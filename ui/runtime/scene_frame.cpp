/*
 * Runs a menu scene outside the game and makes its drawn frame available as pixels or a PNG. Open
 * builds the window, engine, UI system, camera and fonts in that order, and Load then enters a
 * small flow chart whose menu owns the scene. DrawFrame updates and renders that menu, while
 * StepFrames also ticks the clock before each frame. The read-back methods lock the camera's frame
 * buffer, so they show what was last drawn there. Close takes everything down, also after an Open
 * that stopped halfway.
 */
#include "ui/runtime/scene_frame.h"

#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/raster.h"
#include "engine3d/world/world_plugin.h"
#include "platform/d3d9/png_save.h"
#include "platform/window_null.h"
#include "ui/elements/camera.h"
#include "ui/elements/sprite_object.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/scene_loader.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

SceneFrameRenderer::SceneFrameRenderer() = default;

SceneFrameRenderer::~SceneFrameRenderer() {
    Close();
}

bool SceneFrameRenderer::Open(std::string* error) {
    window_ = platform::CreateNullWindow("scene-render", cUI_Camera::kRasterWidth, cUI_Camera::kRasterHeight);
    // The engine is given the address of this handle, so it is kept in a member that outlives the
    // call rather than in a local.
    handle_ = window_->Handle();
    // The world plug-in attaches at its place in start-up; a failed
    // registration leaves the engine shut down and the renderer closed.
    if (!engine::StartWorldEngine(&handle_, 0x10000)) {
        if (error) *error = "the engine could not start on the Direct3D 9 driver";
        return false;
    }
    engineStarted_ = true;
    system_ = std::make_unique<cUI_System>();
    // The system receives a pointer to archive_, which stays owned by this renderer. Close
    // destroys the system first, so the archive outlives it.
    system_->SetArchive(&archive_);
    system_->Start(UIStartRecord{cUI_Camera::kRasterWidth, cUI_Camera::kRasterHeight});
    SpriteObjectRenderer::Install();
    camera_ = std::make_unique<cUI_Camera>();
    // Failing here leaves the engine and UI system running; Close, called by the destructor, takes
    // them down.
    if (!camera_->EngineCamera() || !camera_->EngineCamera()->frameBuffer) {
        if (error) *error = "the camera's rasters could not be made";
        return false;
    }
    camera_->ResetView(true, true);
    camera_->ResizeRasters(cUI_Camera::kRasterWidth, cUI_Camera::kRasterHeight, 0, 0);
    system_->LoadFonts(camera_.get());
    return true;
}

cFR_Menu* SceneFrameRenderer::Menu() const {
    if (!system_) return nullptr;
    return static_cast<cFR_Menu*>(system_->Flow().Menus().GetActiveMenu());
}

cUI_Scene& SceneFrameRenderer::Scene() {
    cFR_Menu* menu = Menu();
    // Without a menu scene the caller gets the renderer's own empty scene, so the reference is
    // valid even before Open. Changes made to that scene do not reach a menu loaded later.
    return menu && menu->Scene() ? *menu->Scene() : empty_;
}

bool SceneFrameRenderer::Load(const char* name, std::string* error) {
    if (!system_) {
        if (error) *error = "the renderer is not open";
        return false;
    }
    // A chart of two nodes, the start and one menu playing the scene, run
    // as the game runs its own: the menu is entered, its first run loads
    // and primes the scene and acquires its textures and pictures.
    cFR_FlowSystem& flow = system_->Flow();
    flow.Reset();
    cFR_Node* start = flow.CreateNode(kFlowStart, true);
    auto* menu = static_cast<cFR_Menu*>(flow.CreateNode(kFlowMenu, true));
    if (!start || !menu) {
        if (error) *error = "the flow chart could not be made";
        return false;
    }
    // The file name and the connection must be in place before StartLoaded, which enters the menu
    // by way of the start node.
    menu->fileName = name ? name : "";
    auto* output = new cFR_Connection();
    output->targetId = menu->Id();
    output->targetKind = menu->Kind();
    start->AddOutput(output);
    if (!flow.StartLoaded()) {
        if (error) *error = "the flow chart could not enter the menu";
        return false;
    }
    // The scene is loaded during this update, so the scene pointer and the two failure flags are
    // meaningful only after it.
    flow.Menus().Update();
    cFR_Menu* open = Menu();
    if (!open || !open->Scene() || open->sceneLoadFailed) {
        if (error) *error = "the scene " + SceneFilePath(name) + " could not be loaded";
        return false;
    }
    if (open->resourcesMissing) {
        if (error) *error = "a texture or picture of the scene is missing";
        return false;
    }
    // A still picture shows the menu as it stands once its fade-in is over.
    system_->Fader().Clear();
    return true;
}

std::int32_t SceneFrameRenderer::DrawFrame() {
    if (!camera_ || !camera_->EngineCamera() || !system_) return 0;
    cUI_MenuManager& menus = system_->Flow().Menus();
    // The update comes before the clear and the render, so the frame shows the menu's state after
    // this run. The depth buffer is cleared with the image; otherwise depths from the previous
    // frame could hide new elements.
    menus.Update();
    const std::uint8_t black[4] = {0, 0, 0, 255};
    engine::CameraClear(camera_->EngineCamera(), black, engine::kCameraClearImage | engine::kCameraClearZ);
    menus.Render(camera_.get());
    // The menu is looked up again after the update and render, so the count comes from the menu
    // that is active now.
    cFR_Menu* menu = Menu();
    return menu && menu->Scene() ? menu->Scene()->LastDrawnCount() : 0;
}

std::int32_t SceneFrameRenderer::StepFrames(std::int32_t steps) {
    if (!system_) return 0;
    cUI_SceneClock& clock = system_->Clock();
    // With real time off, Tick uses a scale of 1 and adds exactly the speed, so the steps do not
    // depend on how long a frame takes to draw. The setting stays off after this method returns.
    clock.realTime = 0;
    // Mode 1 is speed 1. A clock already at that speed is left alone, because SetMode would also
    // reset its frame measurements.
    if (clock.Speed() != 1.0f) clock.SetMode(1);
    if (steps <= 0) return DrawFrame();
    std::int32_t drawn = 0;
    for (std::int32_t i = 0; i < steps; ++i) {
        clock.Tick();
        drawn = DrawFrame();
    }
    return drawn;
}

cUI_TreeMenu* SceneFrameRenderer::OpenHubMenu(std::int32_t subMenuRow) {
    if (!system_) return nullptr;
    DropHubTreeMenu();
    cUI_TreeMenu* hub = CreateTreeMenu(1, nullptr, nullptr);
    if (!hub) return nullptr;
    hub->SetHasFocus(true);
    InputState& input = Input();
    input.hubTreeMenu = hub;
    // The element focused so far is saved before the hub replaces it; in the opposite order the
    // hub would be recorded as its own predecessor.
    input.focusBeforeHub = input.focused;
    input.focused = hub;
    hub->SetWorldPosition({0, 50, -1}, true);
    // Rows are reached by simulated input: row 2 takes two downs and then a right, row 0 just the
    // right. A row outside the hub's items, such as -1, opens the hub alone.
    if (subMenuRow >= 0 && subMenuRow < hub->ItemCount()) {
        for (std::int32_t i = 0; i < subMenuRow; ++i) hub->OnDown(true, 1.0f);
        hub->OnRight(true, 1.0f);
    }
    return hub;
}

engine::EngineRaster* SceneFrameRenderer::FrameBuffer() const {
    return camera_ && camera_->EngineCamera() ? camera_->EngineCamera()->frameBuffer : nullptr;
}

std::vector<std::uint32_t> ReadRasterPixels(engine::EngineRaster* frame) {
    std::vector<std::uint32_t> out;
    const std::uint8_t* pixels = frame ? engine::RasterLock(frame, 0, engine::kRasterLockRead) : nullptr;
    if (!pixels) return out;
    out.reserve(static_cast<std::size_t>(frame->width) * static_cast<std::size_t>(frame->height));
    for (std::int32_t y = 0; y < frame->height; ++y) {
        // Rows are found by the stride, which may be larger than width x 4 when the surface pads
        // its rows.
        const std::uint8_t* row =
            pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame->stride);
        for (std::int32_t x = 0; x < frame->width; ++x) {
            const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
            // The frame is opaque: its alpha byte is not kept.
            out.push_back(0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0]);
        }
    }
    engine::RasterUnlock(frame);
    return out;
}

std::vector<std::uint32_t> SceneFrameRenderer::ReadFrame() const {
    return ReadRasterPixels(FrameBuffer());
}

std::uint32_t SceneFrameRenderer::Pixel(std::int32_t x, std::int32_t y) const {
    engine::EngineRaster* frame = FrameBuffer();
    if (!frame || x < 0 || y < 0 || x >= frame->width || y >= frame->height) return 0;
    // Each call copies the whole frame to read one pixel. For many pixels, call ReadFrame once and
    // index it by y x width + x; in a frame 640 wide, (3, 2) is entry 1283.
    const std::vector<std::uint32_t> all = ReadFrame();
    const std::size_t i =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(frame->width) + static_cast<std::size_t>(x);
    return i < all.size() ? all[i] : 0;
}

bool SceneFrameRenderer::SavePng(const char* path, std::string* error) const {
    engine::EngineRaster* frame = FrameBuffer();
    std::uint8_t* pixels = frame ? engine::RasterLock(frame, 0, engine::kRasterLockRead) : nullptr;
    const engine::D3D9RasterExt* ext = frame ? engine::D3D9RasterExtOf(frame) : nullptr;
    if (!pixels || !ext) {
        if (error) *error = "the camera's frame cannot be read";
        // The lock can succeed while the raster extension is missing, so this path has to release
        // it too.
        if (pixels) engine::RasterUnlock(frame);
        return false;
    }
    const platform::raster::RasterSurface surface{pixels, frame->stride, frame->width, frame->height,
                                                  ext->format};
    // The surface points into the locked pixels without copying them, so the lock is held until
    // the PNG has been written.
    const bool saved = platform::SaveSurfacePng(path, surface, false, error);
    engine::RasterUnlock(frame);
    return saved;
}

void SceneFrameRenderer::Close() {
    if (system_) {
        // The menus give their resources back before the UI stops.
        system_->Flow().Reset();
        system_->SetCurrentScene(nullptr);
        system_->Stop();
    }
    // The camera and UI system go before the engine because they hold engine resources such as the
    // camera's rasters. The window goes last, since the engine was started on its handle.
    camera_.reset();
    system_.reset();
    SpriteObjectRenderer::Uninstall();
    if (engineStarted_) {
        engine::StopWorldEngine();
        engineStarted_ = false;
    }
    window_.reset();
}

}  // namespace varnok::ui
