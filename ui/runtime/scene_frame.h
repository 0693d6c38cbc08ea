#pragma once
// One drawn frame of a menu scene without the game around it: the engine
// on its Direct3D 9 driver over the software device behind a window that is
// never shown, a started UI system reading the data root's files, the
// sprite renderer, the view's camera element and the fonts. The scene is
// played as the game plays its menus: a flow chart of a start node and one
// menu node is started, the menu manager runs the menu (which loads the
// scene from "menus\" and acquires its resources) and draws it through the
// camera into its 640 x 512 frame, which can be read back or saved as a
// PNG. Used by the scene-render tool and by tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/wad_archive.h"
#include "ui/runtime/scene.h"

namespace varnok::platform {
class Window;
}
namespace varnok::engine {
struct EngineRaster;
}

namespace varnok::ui {

class cFR_Menu;
class cUI_Camera;
class cUI_System;
class cUI_TreeMenu;

// The pixels of a raster, row by row, as 0xAARRGGBB with the alpha byte set
// (a drawn frame is opaque); empty when the raster cannot be read.
std::vector<std::uint32_t> ReadRasterPixels(engine::EngineRaster* frame);

class SceneFrameRenderer {
public:
    SceneFrameRenderer();
    ~SceneFrameRenderer();
    SceneFrameRenderer(const SceneFrameRenderer&) = delete;
    SceneFrameRenderer& operator=(const SceneFrameRenderer&) = delete;

    // Starts the engine (which must not be running), the UI system and its
    // fonts, with relative game paths taken from the current base folder.
    bool Open(std::string* error);
    // Starts a chart whose start node leads to a menu playing
    // "menus\<file name part of name>.mnb" and runs it once; false with
    // `error` set when the scene or one of its pictures cannot be loaded.
    // The screen's fade-in is skipped.
    bool Load(const char* name, std::string* error);
    // One frame of the game's loop: the menu manager runs the open menu,
    // the frame is cleared to black and the menu manager draws it. The
    // number of elements drawn (0 when nothing could be drawn).
    std::int32_t DrawFrame();
    // `steps` more frames of the game's loop with the scene clock in fixed
    // steps of one unit: each ticks the clock (stepping the scene's events)
    // and draws a frame. The number of elements the last frame drew (that
    // of DrawFrame for 0 steps).
    std::int32_t StepFrames(std::int32_t steps);
    // Opens the hub tree menu over the scene as the hub key does (tree kind
    // 1 at (0, 50, -1), focused) and, for a row of it 0..6, the sub-menu
    // that row opens. The hub (drawn in layer 5 from now on), or null when
    // kind 1 gives no menu.
    cUI_TreeMenu* OpenHubMenu(std::int32_t subMenuRow);
    // The pixel of the drawn frame as 0xAARRGGBB (0 outside the frame).
    std::uint32_t Pixel(std::int32_t x, std::int32_t y) const;
    // The whole frame, row by row, as 0xAARRGGBB (empty without a frame).
    std::vector<std::uint32_t> ReadFrame() const;
    bool SavePng(const char* path, std::string* error) const;

    cUI_System& System() { return *system_; }
    // The open menu node, or null before a Load.
    cFR_Menu* Menu() const;
    // The open menu's scene (an empty one before a Load).
    cUI_Scene& Scene();
    cUI_Camera& Camera() { return *camera_; }
    engine::EngineRaster* FrameBuffer() const;

private:
    void Close();

    std::unique_ptr<platform::Window> window_;
    void* handle_ = nullptr;
    bool engineStarted_ = false;
    WadArchive archive_;
    std::unique_ptr<cUI_System> system_;
    std::unique_ptr<cUI_Camera> camera_;
    cUI_Scene empty_;
};

}  // namespace varnok::ui
