#pragma once
// cUI_Scene: one loaded menu scene: the tree of its elements, the id table
// (sorted by file-form id word) and the element table (tree order) built
// after loading, the refresh list of elements whose data fields are
// refreshed each frame, and the scene file's three value tables.

#include <array>
#include <cstdint>
#include <vector>

#include "ui/elements/element.h"
#include "ui/elements/scene_selection.h"
#include "ui/runtime/focus_list.h"
#include "ui/runtime/ui_message.h"

namespace varnok::engine {
struct SceneWorld;
struct Clump;
}  // namespace varnok::engine

namespace varnok::ui {

class cFR_Menu;
class cUI_Camera;

// One entry of the render list: an element, its depth (z of its world
// matrix's translation) and its draw layer.
struct RenderEntry {
    cUI_Element* element = nullptr;
    float depth = 0;
    std::int32_t layer = 0;
};

// The render list every scene render rebuilds: at most 1,500 entries, and a
// counter per layer 0..10.
struct RenderList {
    static constexpr std::size_t kCapacity = 1500;
    static constexpr std::size_t kLayers = 11;
    std::array<RenderEntry, kCapacity> entries{};
    std::size_t count = 0;
    std::array<std::int32_t, kLayers> layerCounts{};
    // Entries refused because the list was full, in the last build.
    std::size_t refused = 0;
};
RenderList& SharedRenderList();

// Line written once per scene when its render list overflows.
inline constexpr const char* kRenderListFullLine =
    "UI: render list full (1500 entries); further elements are not drawn";

// The display flag that shows the scene's debug statistics.
inline constexpr std::uint32_t kDisplayDebugStatistics = 0x1;

class cUI_Scene {
public:
    static constexpr std::int32_t kModeLive = 3;
    static constexpr std::int32_t kNoRefreshField = 69;

    cUI_Scene();
    virtual ~cUI_Scene();
    cUI_Scene(const cUI_Scene&) = delete;
    cUI_Scene& operator=(const cUI_Scene&) = delete;

    // Returns the scene to empty: elements deleted, tables and lists freed,
    // value tables and screen size at their defaults.
    virtual void Clear();

    ElementList& Elements() { return elements_; }
    const ElementList& Elements() const { return elements_; }
    // The node of a top-level element, or null.
    ElementNode* FindTopLevelNode(const cUI_Element* element) const;

    // Binary search over the id table once built, else a walk of the tree;
    // null when no element has that id word.
    cUI_Element* FindElementById(std::uint32_t idWord);
    // The event with that trigger code of the element with that id word, or null.
    cUI_Event* FindEvent(std::uint32_t idWord, std::int32_t code);
    // Compares the low 32 bits of the name's hash with the elements' stored
    // hashes, in tree order; null for a null or empty name or no match.
    cUI_Element* FindElementByName(const char* name);

    // Builds the id table and the element table from the tree (every element,
    // parents before children).
    void BuildTables();
    bool TablesBuilt() const { return tablesBuilt_; }
    // Drops both tables (lookups walk the tree again); for callers that
    // delete elements of a loaded scene.
    void DropTables();
    // Elements in tree order (the element table when built).
    std::vector<cUI_Element*> TreeOrder() const;

    // Builds the refresh list and records the last element with a named
    // callback as the callback element. The list holds the data parents
    // first, in the tree order of the first element naming each, those with
    // a data parent of their own after those without and after their own
    // parent; then every other element whose data field is not 69, in tree
    // order.
    void BuildRefreshList();
    bool RefreshListBuilt() const { return refreshBuilt_; }
    // The world as it is now on the next frame: every list, and every text
    // and picture bound to a data field, asks its field again. Called when
    // the screen is shown again and, from the frame itself, when a core
    // request (a day, a load) has finished since the scene's last frame.
    // Choices (spinners, tick boxes) keep what the user set; a spinner of a
    // list's dirty action group asks again for the choice it remembers.
    void MarkShownDataStale();
    const std::vector<cUI_Element*>& RefreshList() const { return refresh_; }
    cUI_Element* CallbackElement() const { return callbackElement_; }
    // The layer drawing makes each drawn element with a named callback the
    // callback element, whose callback runs first in the next frame.
    void SetCallbackElement(cUI_Element* element) { callbackElement_ = element; }

    // Fills the shared render list with every element shown with its whole
    // ancestor chain that has a vertex colour with non-zero alpha, sorted by
    // depth (greatest first). Entries beyond 1,500 are refused; the first
    // overflow of this scene writes kRenderListFullLine through the debug hook.
    RenderList& BuildRenderList();

    // Steps every event of the scene from the UI clock's time to t in unit
    // steps (the last one the remaining fraction); the clock's time and
    // previous time follow each step.
    void StepTo(float t);
    // For every element with an event of that code: t >= 0 sets its
    // timeline's time to t; t = -1 rewinds it to 0 and stops the event.
    void SetEventTimeOnTree(float t, std::int32_t code);
    // The same for the elements the message reaches, with an event of the
    // message's code; with t = -1 the queued messages of that code for each
    // such element are also withdrawn.
    void SetEventTimeOnMatching(float t, const cUI_Message& message);

    // Delivers the message to the elements of `list` (and their descendants)
    // that its receiver reaches; the relative scopes start from the element
    // whose id word is the sender (nothing happens when it is missing).
    void SendToTree(cUI_Message& message, ElementList& list, bool restart);
    cUI_MessageQueue& Messages() { return messages_; }
    // The first top-level element that is a listening menu (found once and
    // kept until the scene is cleared), or null.
    cUI_Element* ListeningMenu();

    // One frame of the scene drawn through the camera element: the UI's
    // screen size taken from the camera's raster, the frame's work
    // (UpdateFrame), the UI pulse stepped, then layers 10 down to 0 drawn
    // (each element through its Rebuild); the drawn flag is set. 1; 0 (and
    // nothing done) without a camera or when its engine camera lacks a frame
    // or depth buffer.
    std::int32_t Render(cUI_Camera* camera);
    // The frame's work before drawing: queued messages dispatched, the
    // refresh list built and the callback element told, data fields
    // refreshed, the UI monitors cleared, matrices updated, menus offered to
    // the focus list, the render list built, the focus list refreshed and
    // the 3D objects placed in the scene's world.
    void UpdateFrame();
    // The frame's close after drawing: the refresh list's data-present
    // flags and the UI's frame-rebuild flag cleared, the drawn flag set.
    void EndFrame();
    // Elements drawn by the last Render.
    std::int32_t LastDrawnCount() const { return lastDrawn_; }
    // Only after a render: clears the drawn flag and releases the elements'
    // engine resources, textures and pictures (ReleaseTreeResources).
    void ReleaseResources();
    bool Drawn() const { return drawn_; }

    // The scene's engine world (a box of -100..100 on every axis, world
    // flags 0x41, one atomic sector): it holds the clumps of the visible
    // object elements, and the camera while the scene's layers draw, so the
    // world's lights reach the models. Made on first use while the engine
    // runs with its world plug-in (null otherwise), destroyed by Clear.
    engine::SceneWorld* World();
    engine::SceneWorld* ExistingWorld() const { return world_; }
    // Every object element takes its clump out of whatever world holds it;
    // then the visible ones (below visible parents only) put it into this
    // scene's world. The number of clumps in the world afterwards.
    std::int32_t AddObjectsToWorld();

    // The focusable elements of the scene and the focused one.
    cUI_FocusList& FocusList() { return focusList_; }

    // Dirty action groups: an element accepted in group g marks slot g; the
    // other elements of the group refresh their data in the next render,
    // which clears the slots. Groups outside the table are not kept.
    static constexpr std::int32_t kDirtyActionSlots = 32;
    void MarkDirtyAction(std::int32_t group, cUI_Element* element);
    // The element that marked the group's slot, or null.
    cUI_Element* DirtyActionMarker(std::int32_t group) const;
    void ClearDirtyActions() { dirtyActions_.fill(nullptr); }

    float screenWidth = 1.0f;
    float screenHeight = 1.0f;
    // The 3D view's scroll position (x, y, 0); elements placed with the
    // scene origin add it.
    Float3 scrollOffset{};
    std::int32_t mode = 0;
    // Display switches: kDisplayDebugStatistics (bit 0) shows the debug statistics.
    std::uint32_t displayFlags = 0;
    // The camera element the scene draws through (set by the camera's
    // PreRender when it is made current), or null.
    cUI_Element* renderCamera = nullptr;
    // The elements selected in the editor (their outline is drawn).
    cUI_SceneSelection selection;
    // The menu node that owns this scene, or null.
    cFR_Menu* flowNode = nullptr;
    // A picture the 3D view places over this frame (the line-up entry being
    // dragged): drawn in layer 5 after the layer's elements, through the
    // frame its placement set, and forgotten after every render. Not owned.
    engine::Clump* frameClump = nullptr;
    std::array<float, 10> valueTable1{};
    std::array<float, 10> valueTable2{};
    std::array<float, 7> valueGroup3{};

private:
    // Runs the events of one unit step.
    void RunStep(float c, float s, bool first);

    struct TableEntry {
        cUI_Element* element;
        std::uint32_t fileId;
    };

    ElementList elements_;
    std::vector<TableEntry> idTable_;
    std::vector<TableEntry> elementTable_;
    bool tablesBuilt_ = false;
    std::vector<cUI_Element*> refresh_;
    bool refreshBuilt_ = false;
    // The world change count (WorldChangeCount) the scene's data was last
    // asked at.
    std::uint32_t seenWorldChanges_ = 0;
    cUI_Element* callbackElement_ = nullptr;
    cUI_Element* listeningMenu_ = nullptr;
    bool listeningSearched_ = false;
    bool renderOverflowLogged_ = false;
    bool drawn_ = false;
    std::int32_t lastDrawn_ = 0;
    cUI_MessageQueue messages_;
    cUI_FocusList focusList_;
    std::array<cUI_Element*, kDirtyActionSlots> dirtyActions_{};
    engine::SceneWorld* world_ = nullptr;
};

// True when the element and each of its ancestors have the shown flag.
bool IsShownWithAncestors(const cUI_Element& element);

// Calls visit on every element of the list and all their descendants, parents first.
template <typename Visit>
void WalkTree(const ElementList& list, Visit&& visit) {
    for (ElementNode* n = list.First(); n; n = n->next) {
        visit(*n->item);
        WalkTree(n->item->GetChildren(), visit);
    }
}

// Tree walks over a list of elements and all their descendants, parents first.
// For kTriggerCreate calls OnCreateHook, for kTriggerReEntry OnReEntryHook; primes the event
// with the code (rewound to 0 and stepped once without starting it); sets
// data dirty and rebuild dirty when asked.
void TriggerEventOnTree(ElementList& list, std::int32_t code, bool markData, bool markRebuild);
// The same over one element and its descendants.
void TriggerEventOnTree(cUI_Element& root, std::int32_t code, bool markData, bool markRebuild);
// Calls every element's named callback with reason 2 (the menu is left).
void NotifyLeaveTree(ElementList& list);
// Sets the timeline time of every event to t.
void SetAllEventTimes(ElementList& list, float t);
// Stops every event.
void StopAllEvents(ElementList& list);
std::int32_t CountElements(const ElementList& list);
// The largest id (id word >> 8) in the list and below; 0 for an empty list.
std::uint32_t MaxElementId(const ElementList& list);

// Resource walks over the list and below. Acquire: texture elements take
// their texture resource (registered when missing, texture built, one
// reference) and backgrounds load their tiles; 0 as soon as one fails.
std::int32_t AcquireTreeResources(ElementList& list);
// Texture elements give their texture back by name; backgrounds take their
// tiles out of the manager (RemoveTiles).
void ReleaseTreeTextures(ElementList& list);
// Every element releases its drawn object; textures and backgrounds also
// give their resources back.
void ReleaseTreeResources(ElementList& list);
// Draws the scene's render list into the engine camera, layers 10 down to
// 0, each element through its Rebuild, and the screen fader in layer 0; the
// depth buffer is cleared after an even layer above 0 that drew something.
// The number of elements drawn.
std::int32_t DrawSceneLayers(cUI_Scene& scene, void* engineCamera);

// The pulse value the text element uses as its highlight's alpha: starts at
// 50 rising towards 255; every scene render moves it one step.
float UIPulse();
// One step of the pulse with the clock's scale factor; the new value.
float StepUIPulse(float scaleFactor);
// Back to 50 rising towards 255.
void ResetUIPulse();

// The element's resource file name, or "Not Defined" when it has none.
const char* GetResourceName(const cUI_Element& element);

}  // namespace varnok::ui
