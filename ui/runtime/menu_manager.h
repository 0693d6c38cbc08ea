#pragma once
// cUI_MenuManager: runs the open nodes of the flow chart once per frame,
// draws the open menus, closes menus whose exit was requested, and holds the
// real-time exceptions: menus raised over everything else while a watched
// word (written by other code, the core worker among it) holds its trigger
// value.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "base/ptr_list.h"
#include "ui/runtime/flow_node.h"

namespace varnok::ui {

class cUI_Camera;

struct cUI_RTException {
    static constexpr std::size_t kTitleChars = 32;

    cUI_RTException() { Reset(); }
    // Watched and shadow null, the menu deleted, title empty, trigger 1,
    // restore 1, enabled 1.
    void Reset();

    std::atomic<std::int32_t>* watched = nullptr;
    std::int32_t* shadow = nullptr;
    std::int32_t enabled = 1;
    std::int32_t trigger = 1;
    std::int32_t restore = 1;
    std::unique_ptr<cFR_Menu> menu;
    // Always terminated: a longer title is cut to 31 characters.
    std::array<char, kTitleChars> title{};
};

// Monitor 1 is raised when the core has finished a request; every scene
// render clears the raised flags.
inline constexpr const char* kCoreFinishedMonitor = "HomeE - Has Core finised processing";
// The flow trace switch: the environment variable VARNOK_FLOW_TRACE set to
// anything but "0". While it is on, every node the menu manager enters
// writes "Flow: entered menu <id> <file>" or "Flow: entered node <id> kind
// <kind>" to the debug output.
bool FlowTraceEnabled();
bool IsUIMonitorRaised(std::int32_t number);
void ClearUIMonitors();
// Counts the finished request (WorldChangeCount) and raises monitor 1 when
// the UI has a current scene: 1; else 0.
std::int32_t OnCoreRequestFinished();
// How many core requests (days passed, games loaded) have finished since
// the start: a scene that saw another count shows old data.
std::uint32_t WorldChangeCount();

class cUI_Scene;

// Called with a kept menu's scene each time it is entered again: a jump
// back to it while it is open, or the menu above it closing. One listener;
// null for none.
using MenuReEntryListener = void (*)(cUI_Scene& scene);
void SetMenuReEntryListener(MenuReEntryListener listener);

// Asked on the way back to an open screen that would keep its object:
// whether `kept` is still what the screen `node` works on (the game
// answers: a fixture played since it was kept is not the day's match any
// more). One check; null keeps every object.
using KeptObjectCheck = bool (*)(const cFR_Node& node, ObjectRef kept);
void SetKeptObjectCheck(KeptObjectCheck check);

class cUI_MenuManager {
public:
    cUI_MenuManager() { Reset(); }
    ~cUI_MenuManager() { Reset(); }
    cUI_MenuManager(const cUI_MenuManager&) = delete;
    cUI_MenuManager& operator=(const cUI_MenuManager&) = delete;

    // Re-activates an open node with the template's identifier (menus get
    // "On Re-Entry"; its exit request is dropped and its ret flag is the
    // template's again, so a purge or a way back that was to close it is
    // undone), else opens a clone that keeps the caller (an element,
    // whose record is taken now, or the record an If node moves on with).
    // The open node, or null.
    cFR_Node* EnterNode(const cFR_Node* node, const FlowCaller& caller);
    // EnterNode for a move made from `leaving` (the screen left, or the If
    // node moving on its behalf; null when none), the entered node given the
    // object the move carries: `carried`, the object chosen on the way
    // (`chosen`: a row, an element's object) or else the object of the
    // screen left. A node entered forward works on it and leads back to the
    // screen left. A move to the screen that the screen left leads back to
    // (the watched match from the tactics page opened over it) is the way
    // back: that screen keeps the object it works on, and where it leads
    // back to, unless the move chose an object or the object is no longer
    // what the screen is for (KeptObjectCheck), when it takes the carried
    // one; so does a screen entered from itself. The entered node, or null.
    cFR_Node* EnterNodeWith(const cFR_Node* node, const FlowCaller& caller, ObjectRef carried, bool chosen,
                            const cFR_Node* leaving);
    // One frame of the open nodes. Returns at once while non-system menus
    // are disabled or while another Update holds the lock (a re-entry).
    void Update();
    // Draws the open menus (when enabled), then the raised exceptions,
    // through the camera element.
    void Render(cUI_Camera* camera);

    // Adds an exception entry with its menu (taken from the flow system's
    // templates; a new menu when null); its scene is loaded once. 1; 0 for a
    // null title or file name, a title already present, or a scene that
    // cannot be loaded (logged).
    std::int32_t AddException(const char* title, const char* menuFile, cFR_Menu* menu);
    std::int32_t BindExceptionVariables(const char* title, std::atomic<std::int32_t>* watched,
                                        std::int32_t* shadow, std::int32_t enabled, std::int32_t trigger,
                                        std::int32_t restore);
    void SetExceptionEnabled(const char* title, std::int32_t value);
    // Titles compare without regard to case.
    PtrListNode<cUI_RTException>* FindException(const char* title) const;
    std::int32_t IsExceptionEnabled(const char* title) const;
    std::int32_t LowerException(cUI_RTException* entry, bool reactivate);
    bool IsExceptionMenu(std::uint16_t id, std::int32_t kind) const;
    // The menu of the first exception with that identifier, or null.
    cFR_Menu* FindExceptionMenu(std::uint16_t id, std::int32_t kind) const;

    // Exit set and ret cleared on every open node.
    void ResetMenuFlags();
    cFR_Node* GetActiveMenu() const;
    // The open node with that flow word, else the exception menu with it;
    // null for 0 or none.
    cFR_Node* FindNodeByWord(std::uint32_t word) const;
    cFR_Node* GetPreviousActiveMenu() const;
    bool HasOpenDialog() const;
    void Reset();

    const PtrList<cFR_Node>& OpenNodes() const { return open_; }
    const PtrList<cUI_RTException>& Exceptions() const { return exceptions_; }
    bool NonSystemMenusEnabled() const { return nonSystemEnabled_ != 0; }

    // Open nodes and exception entries, recounted after every update.
    std::int32_t openCount = 0;
    std::int32_t exceptionCount = 0;

private:
    void RenderExceptions(cUI_Camera* camera);
    void UpdateExceptions();
    void ReturnToMenu(cFR_Node& menu);
    cFR_Node* FindOpen(const cFR_Node& node) const;

    PtrList<cFR_Node> open_;
    PtrList<cUI_RTException> exceptions_;
    std::atomic<std::int32_t> lock_{0};
    std::int32_t nonSystemEnabled_ = 1;
};

}  // namespace varnok::ui
