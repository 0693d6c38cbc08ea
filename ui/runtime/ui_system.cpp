/*
 * Brings the UI runtime up and down as one instance, which free functions such as CurrentUIScene
 * reach through a file-level pointer. The constructor leaves a blank state; Start applies the
 * screen size and clock hooks, reads the preferences and loads the data tables, and LoadFonts does
 * the graphics part once there is a camera. Reset and Stop clear many of the same members, but
 * Reset, like a change of current scene, is refused while renderBusy is non-zero. The archive and
 * the font path must be set before LoadFonts, which hands both to the font system.
 */
#include "ui/runtime/ui_system.h"

#include <cstring>

#include "base/base_string.h"
#include "base/base_system.h"
#include "base/output_hooks.h"
#include "base/r2_cursor.h"
#include "base/r2_scratch_tree.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "engine3d/world/toolkit_2d.h"
#include "ui/elements/camera.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene.h"

namespace varnok::ui {

StandardColours g_ui_colours{};

namespace {

// Set by the constructor and not owning. With two systems alive, the one built last is reached.
cUI_System* g_instance = nullptr;

// Indexed by the same number as paths_, and each name is also the key ReadPrefs looks up under
// [paths]. LoadFonts takes the font folder by position, Path(4), so moving a row changes which
// slot a preference fills and where the fonts are sought.
constexpr const char* kPathNames[cUI_System::kPathCount] = {
    "System Path",  "Texture Path",     "Mesh Path",          "Save Path",         "Font Path",
    "Library Path", "Header File Path", "Wad User Directory", "Auto Texture Path", "Sound Path",
    "Emitter Path", "Background Path",  "Wad Save Path",
};

// One row per pool, in creation order; UIObjectPoolName indexes the same table. The size of
// "cUI_Poly Heap" follows the pointer width: 48 pointers make 384 bytes where a pointer has 8.
struct PoolDef {
    const char* name;
    std::uint32_t elementSize;
    std::uint32_t count;
    std::int32_t growth;
};

// Element sizes of the classes the pools are named after. The UI allocates
// its objects with the general allocator; the pools stand in the heap
// manager under these names and show in its reports.
constexpr PoolDef kPools[] = {
    {"cUI_Event", 64, 100, 20},
    {"cUI_Message", 32, 100, 20},
    {"cUI_Text Heap", 512, 100, 50},
    {"cUI_Texture Heap", 384, 100, 50},
    {"cUI_Menu Heap", 384, 50, 10},
    {"cUI_Light Heap", 384, 5, 5},
    {"cUI_Object Heap", 384, 30, 20},
    {"ANI_ExtSetTime", 48, 100, 15},
    {"ANI_Activate", 48, 50, 15},
    {"ANI_Add_Delta_Angle", 48, 50, 10},
    {"ANI_Add_Delta_Pos", 48, 50, 10},
    {"ANI_Colour", 64, 10, 10},
    {"ANI_Colour_Single", 48, 100, 10},
    {"cUI_Ani_Exit", 48, 10, 10},
    {"cUI_Ani_Exit_Exception", 48, 10, 10},
    {"cUI_Ani_Log_NOP", 48, 50, 10},
    {"cUI_Ani_Log_Send", 48, 100, 20},
    {"cUI_Ani_Move", 64, 50, 10},
    {"cUI_Ani_Nav_Back", 48, 50, 10},
    {"cUI_Ani_Rotate_To", 64, 50, 10},
    {"cUI_Ani_Scale_To", 64, 50, 10},
    {"cUI_Ani_Set_BMP", 80, 20, 10},
    {"cUI_Ani_Set_Char", 48, 10, 10},
    {"cUI_Ani_Set_Child", 64, 20, 10},
    {"cUI_Ani_Set_Colour", 64, 35, 15},
    {"cUI_Ani_Set_Colour_Single", 48, 35, 5},
    {"cUI_Ani_Set_Layer", 48, 10, 5},
    {"cUI_Ani_Set_Parent", 48, 10, 2},
    {"cUI_Ani_Set_Pos", 64, 10, 5},
    {"cUI_Ani_Set_Rotation", 64, 10, 5},
    {"cUI_Ani_Set_Scale", 64, 5, 10},
    {"cUI_Ani_Text_Set", 80, 10, 5},
    {"cUI_Ani_Time_Goto", 48, 10, 5},
    {"cUI_Ani_Time_Stop", 48, 10, 5},
    {"cUI_Ani_Sound", 80, 10, 2},
    {"cUI_Ani_StreamSound", 80, 10, 2},
    {"cUI_Ani_StopSound", 48, 10, 2},
    {"SoundManagerStream", 64, 2, 1},
    {"cUI_Event_Sys", 32, 50, 5},
    {"UI_RES", 64, 50, 10},
    {"cFR_Menu", 96, 10, 2},
    {"cFR_If", 96, 10, 2},
    {"cFR_Exception", 96, 5, 5},
    {"cFR_Connection", 32, 10, 5},
    {"cFR_Start", 64, 2, 2},
    {"cUI_TexGraph", 64, 10, 10},
    {"cUI_Question", 64, 10, 2},
    {"cUI_Resource", 64, 10, 2},
    {"cUI_ParticleGroup", 384, 10, 2},
    {"cUI_Scene", 1024, 15, 2},
    {"cUI_BG Heap", 384, 7, 5},
    {"cUI_Poly Heap", sizeof(void*) * 48, 10, 5},
    {"g_ui_spreadsheet_heap", 1024, 10, 5},
    {"g_uip_column_heap Heap", 256, 5, 5},
    {"g_uip_field_text_heap Heap", 256, 10, 5},
    {"g_uip_field_progress_heap Heap", 256, 5, 5},
    {"g_uip_page_heap Heap", 160, 2, 5},
    {"g_uip_scaler_heap Heap", 512, 2, 5},
    {"g_uip_tablist_heap Heap", 512, 2, 5},
    {"g_uip_field_icon", 256, 2, 5},
    {"g_uip_box_heap Heap", 512, 2, 5},
    {"g_uip_button Heap", 512, 2, 5},
    {"g_uip_tickbox Heap", 512, 2, 5},
    {"g_uip_tree Heap", 512, 2, 5},
    {"g_uip_sb_heap", 512, 10, 5},
};

// Runs on each Reset that is not refused, so a change made to the shared colours lasts only until
// then. The four numbers are red, green, blue and alpha: gold is red 255, green 215, blue 0.
void SetStandardColours() {
    g_ui_colours.grey = {200, 200, 200, 255};
    g_ui_colours.white = {255, 255, 255, 255};
    g_ui_colours.yellow = {255, 255, 0, 255};
    g_ui_colours.black = {0, 0, 0, 255};
    g_ui_colours.clearBlack = {0, 0, 0, 255};
    g_ui_colours.gold = {255, 215, 0, 255};
    g_ui_colours.pair[0] = 1.0f;
    g_ui_colours.pair[1] = 1.0f;
}

}  // namespace

// The result of each creation is not looked at, so the 1 says that the table was walked, not that
// each pool exists.
std::int32_t CreateUIObjectPools() {
    HeapManager& heaps = Base().Heaps();
    for (const PoolDef& p : kPools) heaps.CreatePoolHeap(p.elementSize, p.count, p.name, p.growth);
    return 1;
}

std::size_t UIObjectPoolCount() {
    return std::size(kPools);
}

const char* UIObjectPoolName(std::size_t index) {
    return index < std::size(kPools) ? kPools[index].name : nullptr;
}

cUI_System* cUI_System::Instance() {
    return g_instance;
}

bool HasCurrentScene() {
    return CurrentUIScene() != nullptr;
}

// Tests the instance first, so it may be asked before the system is built and after it is gone.
// The scene is borrowed.
cUI_Scene* CurrentUIScene() {
    return g_instance ? g_instance->CurrentScene() : nullptr;
}

// The instance is published first, so code called from here on can already reach it. Reset runs
// while flow_ is still null, which is why Reset tests flow_ before using it.
cUI_System::cUI_System() {
    g_instance = this;
    for (auto& p : paths_) std::strcpy(p.data(), ".\\");
    screenWidth_ = 640.0f;
    screenHeight_ = 480.0f;
    Reset();
    flow_ = std::make_unique<cFR_FlowSystem>();
}

cUI_System::~cUI_System() {
    // Without this, Reset below would return at once if a render had been marked as in progress.
    renderBusy = 0;
    flow_.reset();
    Reset();
    // Deleted after Reset has forgotten the current scene, so currentScene_ does not point at a
    // deleted default scene.
    defaultScene_.reset();
    ReleaseDefaultBrush();
    // Only the published instance clears the pointer: with A built and then B, destroying A leaves
    // Instance() on B.
    if (g_instance == this) g_instance = nullptr;
}

void cUI_System::Reset() {
    // A refused reset is dropped, not put off: nothing is cleared, and the caller has to call
    // again after the render.
    if (renderBusy != 0) return;
    SetStandardColours();
    dataRegistry_.Clear();
    clock_.Reset();
    inputMap_.Reset();
    tables_.Clear();
    questions_.Clear();
    if (flow_) flow_->Reset();
    resources_.reset();
    // Only the pointer goes. The default scene stays owned by defaultScene_, and the paths and
    // screen size also survive a Reset, while the archive has to be set again.
    currentScene_ = nullptr;
    archive_ = nullptr;
    texGraph_.Clear();
    spriteBatch_.ResetAll();
    fontSystem_.Clear();
    // Lets LoadFonts run again.
    fontsLoaded_ = 0;
    fader_.Clear();
    started_ = 0;
}

bool cUI_System::LoadFonts(cUI_Camera* camera) {
    // Succeeds once per Reset. A toolkit that cannot be opened does not end the call: it is
    // logged, the fonts are still loaded and the result is true.
    if (fontsLoaded_ != 0 || camera == nullptr) return false;
    // The 2D toolkit draws into the view's camera; curves are flattened to
    // within 32 pixels. The shell closes the toolkit before the engine.
    if (!OpenToolkit2D(camera->EngineCamera()))
        WriteDebugLine("the 2D toolkit could not be opened on the view's camera");
    fontSystem_.Open(0, archive_, &CreateTextureFromPngMemory, kVirtualWidth, kVirtualHeight, 25);
    fontSystem_.SetFolder(Path(4));
    fontSystem_.AddFont("FOLIO_BTBC_22", 22);
    fontSystem_.AddFont("FOLIO_BTBC_30", 30);
    fontSystem_.AddFont("VERDAN12", 12);
    fontSystem_.LoadAllPages();
    fader_.Clear();
    // The default brush, given back by Stop.
    ReleaseDefaultBrush();
    // Reset clears fontsLoaded_ but keeps the brush, so a repeated LoadFonts may find an old one;
    // it is released first because this line overwrites the pointer.
    defaultBrush_ = engine::CreateBrush2D();
    fontsLoaded_ = 1;
    // Start makes the manager too; whichever of the two runs first creates it and the other keeps
    // it.
    if (!resources_) resources_ = std::make_unique<cUI_ResourceManager>();
    resources_->SetReady(true);
    resources_->LoadTexturePages();
    return true;
}

// ReadPrefs may choose the platform and its screen sizes, so it runs before the input map is
// started for that platform. The return value is true on every path, even when the preferences or
// the texture statistics could not be read.
bool cUI_System::Start(const UIStartRecord& record) {
    // Screen size and scales; the clock's hooks.
    SetScreenSize(static_cast<float>(record.screenWidth), static_cast<float>(record.screenHeight));
    clock_.SetHooks(record.startHook, record.stopHook, record.milliseconds);
    // Preferences: a missing file leaves the paths and the platform as they are.
    ReadPrefs();
    // Texture usage statistics, read where the developer command writes them
    // (the user folder) and else from the data: without a valid file the
    // graph stays inactive. Anything but a regular file there is refused and
    // named in the log.
    const std::string written = TexGraph::UserFilePath();
    if (!texGraph_.Open(written.c_str(), TexGraph::kDefaultCapacity, 0))
        texGraph_.Open(TexGraph::kFileName, TexGraph::kDefaultCapacity, 0);
    texGraph_.preloadFraction = 0.1f;
    // Data-field names, then every data-field callback.
    dataRegistry_.Start();
    if (!resources_) resources_ = std::make_unique<cUI_ResourceManager>();
    // The fallback texture of the texture-load hooks (kept; absent without an archive).
    resources_->AddResource("temp", kResourceTexture, true);
    // A default scene when asked for; the current scene starts empty.
    if (record.createDefaultScene) {
        defaultScene_ = std::make_unique<cUI_Scene>();
        SetCurrentScene(defaultScene_.get());
    }
    // Without a default scene this empties whatever scene was current before Start. The atomic is
    // loaded once, so the test and the call use the same pointer.
    if (cUI_Scene* scene = currentScene_.load()) scene->Clear();
    // The input map for the current platform: display modes and actions.
    inputMap_.Start(inputMap_.Platform());
    LoadDataTables(tables_);
    LoadQuestions(questions_);
    ResetInputBlocks();
    started_ = 1;
    return true;
}

std::int32_t cUI_System::Stop() {
    if (!started_) return 1;
    // The scene is emptied while the resource manager still exists, since the manager is deleted
    // further down.
    if (cUI_Scene* scene = currentScene_.load()) scene->Clear();
    ReleaseDefaultBrush();
    currentScene_ = nullptr;
    inputMap_.Reset();
    tables_.Clear();
    questions_.Clear();
    // Reset, not deleted: Flow() dereferences flow_, so the object has to last until the
    // destructor.
    if (flow_) flow_->Reset();
    resources_.reset();
    soundManager_.Close();
    fader_.Clear();
    spriteBatch_.ResetAll();
    DropHubTreeMenu();
    ResetInputState();
    return 1;
}

bool cUI_System::OpenToolkit2D(engine::EngineCamera* camera) {
    if (!camera || !engine::Open2DToolkit(camera)) return false;
    return engine::Set2DToolkitTolerance(kToolkit2DTolerance);
}

// Nulling the pointer makes a second call do nothing, which matters because Stop, LoadFonts and
// the destructor all come here.
void cUI_System::ReleaseDefaultBrush() {
    if (defaultBrush_) engine::DestroyBrush2D(defaultBrush_);
    defaultBrush_ = nullptr;
}

// Takes no ownership and does not clear the scene it replaces; null is accepted. A refusal is
// silent, so a caller that must know compares CurrentScene() afterwards.
void cUI_System::SetCurrentScene(cUI_Scene* scene) {
    if (renderBusy != 0) return;
    currentScene_ = scene;
}

void cUI_System::SetScreenSize(float width, float height) {
    screenWidth_ = width;
    screenHeight_ = height;
    // Factors from the 640 x 512 virtual screen to pixels. A 1280 x 1024 screen gives 2 and 2; 640
    // x 480 gives 1 and 0.9375, so the axes can differ.
    scaleX_ = width / kVirtualWidth;
    scaleY_ = height / kVirtualHeight;
}

const char* cUI_System::GetPathName(std::int32_t index) {
    if (index < 0 || index >= kPathCount) return "Unknown";
    return kPathNames[index];
}

void cUI_System::SetPath(std::int32_t index, const char* text) {
    if (index < 0 || index >= kPathCount || text == nullptr || text[0] == '\0') return;
    BaseString lower(text);
    lower.MakeLower(0);
    char* slot = paths_[static_cast<std::size_t>(index)].data();
    std::strncpy(slot, lower.GetText(), kPathChars - 1);
    // strncpy writes no terminator when the text fills all 255 characters, so the last byte is set
    // by hand. A text of 300 characters keeps its first 255.
    slot[kPathChars - 1] = '\0';
}

char* cUI_System::GetPath(std::int32_t index, char* out, std::size_t capacity) const {
    if (out == nullptr || capacity == 0) return out;
    // Emptied before the index is checked, so a bad index does not leave old text in the caller's
    // buffer.
    out[0] = '\0';
    if (index < 0 || index >= kPathCount) return out;
    std::strncpy(out, paths_[static_cast<std::size_t>(index)].data(), capacity - 1);
    out[capacity - 1] = '\0';
    return out;
}

// Points into the slot itself, so a later SetPath of that index changes the text behind a kept
// pointer; GetPath gives a copy.
const char* cUI_System::Path(std::int32_t index) const {
    if (index < 0 || index >= kPathCount) return "";
    return paths_[static_cast<std::size_t>(index)].data();
}

bool cUI_System::ReadPrefs() {
    R2Tree& shared = ScratchR2Tree();
    std::unique_ptr<R2Tree> own;
    R2Tree* tree = &shared;
    // A scratch tree without node capacity cannot take the file, so a private tree is built and
    // deleted on return. Otherwise the shared tree is used, and its former contents are lost.
    if (shared.Nodes().Capacity() == 0) {
        own = std::make_unique<R2Tree>();
        own->Init(349525, 131072, 131072);
        tree = own.get();
    }
    tree->Reset();
    if (!tree->LoadFromDisk(kPrefsFile)) return false;

    R2Block root;
    root.SetToRoot(*tree);
    R2Block general;
    // The [general] block may be the root of the file or lie under it; both forms end in
    // `general`.
    if (root.found && root.NameEquals("[general]")) {
        general = root;
    } else {
        root.FindBlock(2, general, "[general]");
    }
    // A file that loads but has no [general] block still counts as read, with nothing changed.
    if (!general.found) return true;
    R2Block paths;
    general.FindBlock(2, paths, "[paths]");
    if (paths.found) {
        for (std::int32_t i = 0; i < kPathCount; ++i) {
            const std::string text = R2String(paths, GetPathName(i));
            // A missing or empty entry keeps the path already stored.
            if (!text.empty()) SetPath(i, text.c_str());
        }
    }
    R2Block platform;
    general.FindBlock(2, platform, "[platform]");
    if (platform.found) {
        const std::string current = R2String(platform, "currentplatform");
        if (!current.empty()) inputMap_.SetPlatformByName(current.c_str());
        // Platform numbers start at 1. A platform without a block keeps its size, but a block that
        // lacks width or height passes 0 for it.
        for (std::int32_t p = 1; p <= cUI_InputMap::kPlatforms; ++p) {
            R2Block block;
            platform.FindBlock(2, block, cUI_InputMap::GetPlatformName(p));
            if (!block.found) continue;
            inputMap_.SetPlatformScreenSize(p, R2Int(block, "width", 0), R2Int(block, "height", 0));
        }
    }
    if (own) tree->Reset();
    return true;
}

}  // namespace varnok::ui
