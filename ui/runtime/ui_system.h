#pragma once
// cUI_System: the single object that owns the UI runtime. It holds the
// thirteen paths, the screen size and virtual-screen scales, the input map,
// the resource manager and the current scene. The shell creates the per-class
// object pools, then one instance, starts it, and stops and destroys it at
// exit; Instance() reaches it from anywhere.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "base/ptr_list.h"
#include "ui/elements/scene_selection.h"
#include "ui/elements/sprite_batch.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/input_map.h"
#include "ui/runtime/question_catalog.h"
#include "ui/runtime/release_queue.h"
#include "ui/runtime/scene_clock.h"
#include "ui/runtime/sound_manager.h"
#include "ui/runtime/texgraph.h"

namespace varnok {
class WadArchive;
}

namespace varnok::engine {
struct Brush2D;
struct EngineCamera;
}  // namespace varnok::engine

namespace varnok::ui {

class cFR_FlowSystem;
class cUI_Camera;
class cUI_ResourceManager;
class cUI_Scene;

struct UIColour {
    std::uint8_t r, g, b, a;
};

// The standard colours drawing code uses, set by cUI_System::Reset.
struct StandardColours {
    UIColour grey, white, yellow, black, clearBlack, gold;
    float pair[2];
};
extern StandardColours g_ui_colours;

// Creates one pool heap per UI class in the base system's heap manager; a
// pool that cannot be made is skipped. Returns 1.
std::int32_t CreateUIObjectPools();
// The pool names in creation order (for reports and tests).
std::size_t UIObjectPoolCount();
const char* UIObjectPoolName(std::size_t index);

struct UIStartRecord {
    std::int32_t screenWidth = 640;
    std::int32_t screenHeight = 480;
    ClockStartHook startHook = nullptr;
    ClockStopHook stopHook = nullptr;
    ClockMillisecondSource milliseconds = nullptr;
    std::int32_t createDefaultScene = 0;
};

class cUI_System {
public:
    static constexpr std::int32_t kPathCount = 13;
    static constexpr std::size_t kPathChars = 256;
    static constexpr float kVirtualWidth = 640.0f;
    static constexpr float kVirtualHeight = 512.0f;
    static constexpr const char* kPrefsFile = "prefs.r2";
    // Pixels a flattened curve of the 2D toolkit may stray from the true one.
    static constexpr float kToolkit2DTolerance = 32.0f;

    cUI_System();
    ~cUI_System();
    cUI_System(const cUI_System&) = delete;
    cUI_System& operator=(const cUI_System&) = delete;

    // The live instance, or null.
    static cUI_System* Instance();

    // Runs the start-up sequence; 1.
    bool Start(const UIStartRecord& record);
    // Clears the current scene's contents, forgets it, releases the default
    // 2D brush, resets the input map, deletes the resource manager; 1 (at
    // once when not started).
    std::int32_t Stop();
    // Standard colours; input map reset; resource manager deleted; current
    // scene and archive forgotten; not started. Ignored while a scene render
    // is in progress.
    void Reset();
    bool IsStarted() const { return started_ != 0; }
    // Once, when the 3D view starts: the 2D toolkit opened on the camera's
    // engine camera with a flattening tolerance of 32 pixels (the shell
    // closes it before the engine), the font system opened on the archive
    // (25 slots, 640 x 512, the Font Path upper-cased), the three fonts added
    // and their pages loaded, a default 2D brush kept, then the resource
    // manager made ready with its texture pages. 0 when called twice or
    // without a camera.
    bool LoadFonts(cUI_Camera* camera);
    bool FontsLoaded() const { return fontsLoaded_ != 0; }
    // The brush LoadFonts keeps until Stop, or null.
    engine::Brush2D* DefaultBrush() const { return defaultBrush_; }

    // Makes the scene current (ignored while a scene render is in progress).
    void SetCurrentScene(cUI_Scene* scene);
    cUI_Scene* CurrentScene() const { return currentScene_.load(); }
    cUI_ResourceManager* Resources() const { return resources_.get(); }

    void SetScreenSize(float width, float height);
    float ScreenWidth() const { return screenWidth_; }
    float ScreenHeight() const { return screenHeight_; }
    float ScaleX() const { return scaleX_; }
    float ScaleY() const { return scaleY_; }

    // "System Path" ... "Wad Save Path" for 0..12, else "Unknown".
    static const char* GetPathName(std::int32_t index);
    // Ignored unless 0 <= index < 13 and the text is not empty; stores the
    // text lower-cased, cut to 255 characters.
    void SetPath(std::int32_t index, const char* text);
    // Copies path `index` into out (capacity bytes, always terminated); an
    // index outside 0..12 gives the empty text. Returns out.
    char* GetPath(std::int32_t index, char* out, std::size_t capacity) const;
    const char* Path(std::int32_t index) const;

    // Reads "prefs.r2" from the current directory: paths and platform block.
    // False (nothing changed) when the file cannot be loaded.
    bool ReadPrefs();

    cUI_InputMap& InputMap() { return inputMap_; }
    cUI_SceneClock& Clock() { return clock_; }
    // Question descriptors and data tables, loaded by Start.
    PtrList<cUI_Question>& Questions() { return questions_; }
    // The flow chart, created with the system.
    cFR_FlowSystem& Flow() { return *flow_; }
    WadArchive* Archive() const { return archive_; }
    void SetArchive(WadArchive* archive) { archive_ = archive; }

    TexGraph& TextureGraph() { return texGraph_; }
    // The sound manager: the shell starts it after the system (Init); Stop closes it.
    cUI_SoundManager& SoundManager() { return soundManager_; }
    cUI_DataRegistry& DataRegistry() { return dataRegistry_; }
    cUI_ReleaseQueue& ReleaseQueue() { return releaseQueue_; }
    cUI_SpriteBatch& SpriteBatch() { return spriteBatch_; }
    cUI_FontSystem& FontSystem() { return fontSystem_; }
    cUI_ScreenFader& Fader() { return fader_; }

    std::int32_t frameRebuild = 0;
    std::int32_t renderBusy = 0;
    std::int32_t dataFieldRefreshes = 0;
    // Per-frame counters of geometry creations and their sub-counts, shown
    // (and cleared) by the system-information window, and the data
    // binding's primable maximum. `dataFieldRefreshes` counts the frame's
    // data primes.
    std::int32_t geomCreations = 0;
    std::int32_t geomSubs = 0;
    std::int32_t primableMax = 0;

private:
    std::int32_t started_ = 0;
    std::unique_ptr<cUI_ResourceManager> resources_;
    std::unique_ptr<cFR_FlowSystem> flow_;
    PtrList<cUI_DataTable> tables_;
    PtrList<cUI_Question> questions_;
    // Read by the core worker's finished hook too (whether a scene shows).
    std::atomic<cUI_Scene*> currentScene_{nullptr};
    std::unique_ptr<cUI_Scene> defaultScene_;
    cUI_SceneClock clock_;
    std::int32_t fontsLoaded_ = 0;
    float screenWidth_ = 640.0f;
    float screenHeight_ = 480.0f;
    cUI_InputMap inputMap_;
    WadArchive* archive_ = nullptr;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    engine::Brush2D* defaultBrush_ = nullptr;

    void ReleaseDefaultBrush();
    // Opens the 2D toolkit on the camera with the UI's tolerance; false when
    // the toolkit refuses the camera (none, or without a frame buffer).
    static bool OpenToolkit2D(engine::EngineCamera* camera);
    std::array<std::array<char, kPathChars>, kPathCount> paths_{};
    TexGraph texGraph_;
    cUI_DataRegistry dataRegistry_;
    cUI_SoundManager soundManager_;
    cUI_ReleaseQueue releaseQueue_;
    cUI_SpriteBatch spriteBatch_;
    cUI_FontSystem fontSystem_;
    cUI_ScreenFader fader_;
};

// True when the UI system exists and has a current scene.
bool HasCurrentScene();
// The UI system's current scene; null without a UI system or a scene.
cUI_Scene* CurrentUIScene();

}  // namespace varnok::ui
