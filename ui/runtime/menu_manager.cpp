#include "ui/runtime/menu_manager.h"

#include <strings.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/base_system.h"
#include "base/output_hooks.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/game_facts.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/release_queue.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_loader.h"
#include "ui/runtime/trigger_codes.h"
#include "ui/runtime/ui_message.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// The core worker raises a monitor while the main thread's frames read and
// clear it: the flag is atomic.
struct UIMonitor {
    std::int32_t number;
    const char* name;
    std::atomic<std::int32_t> raised;
};
UIMonitor g_monitors[] = {{1, kCoreFinishedMonitor, 0}};
// Written by the core worker, read by the main thread's frames.
std::atomic<std::uint32_t> g_worldChanges{0};

// A scene's engine objects go back through the release queue, which frees
// them at once.
void ReleaseSceneResources(cUI_Scene& scene) {
    scene.ReleaseResources();
    if (cUI_ReleaseQueue* queue = cUI_ReleaseQueue::Instance()) queue->Flush();
}

void LogLine(const char* format, const char* text) {
    char line[400];
    std::snprintf(line, sizeof(line), format, text ? text : "");
    WriteDebugLine(line);
}

cFR_FlowSystem* Flow() {
    return cFR_FlowSystem::Instance();
}

// Every node entered writes a line to the debug output while the flow trace
// is on, so that a script driving the game can wait on the screen it is on.
void TraceEntered(const cFR_Node& node) {
    if (!FlowTraceEnabled()) return;
    char line[200];
    if (node.IsMenu())
        std::snprintf(line, sizeof(line), "Flow: entered menu %d %s", node.Id(),
                      static_cast<const cFR_Menu&>(node).fileName.c_str());
    else
        std::snprintf(line, sizeof(line), "Flow: entered node %d kind %d", node.Id(), node.Kind());
    WriteDebugLine(line);
}

std::atomic<MenuReEntryListener>& ReEntryListener() {
    static std::atomic<MenuReEntryListener> listener{nullptr};
    return listener;
}

void NotifyReEntry(cUI_Scene& scene) {
    if (MenuReEntryListener listener = ReEntryListener().load()) listener(scene);
}

std::atomic<KeptObjectCheck>& KeptCheck() {
    static std::atomic<KeptObjectCheck> check{nullptr};
    return check;
}

bool KeptObjectHolds(const cFR_Node& node, ObjectRef kept) {
    const KeptObjectCheck check = KeptCheck().load();
    return !check || check(node, kept);
}

}  // namespace

void SetMenuReEntryListener(MenuReEntryListener listener) {
    ReEntryListener().store(listener);
}

void SetKeptObjectCheck(KeptObjectCheck check) {
    KeptCheck().store(check);
}

bool FlowTraceEnabled() {
    const char* trace = std::getenv("VARNOK_FLOW_TRACE");
    return trace && *trace && std::strcmp(trace, "0") != 0;
}

bool IsUIMonitorRaised(std::int32_t number) {
    for (const UIMonitor& m : g_monitors) {
        if (m.number == number) return m.raised.load() != 0;
    }
    return false;
}

void ClearUIMonitors() {
    for (UIMonitor& m : g_monitors) m.raised.store(0);
}

std::uint32_t WorldChangeCount() {
    return g_worldChanges.load();
}

std::int32_t OnCoreRequestFinished() {
    g_worldChanges.fetch_add(1);
    if (!HasCurrentScene()) return 0;
    g_monitors[0].raised.store(1);
    return 1;
}

void cUI_RTException::Reset() {
    watched = nullptr;
    shadow = nullptr;
    menu.reset();
    title.fill('\0');
    trigger = 1;
    restore = 1;
    enabled = 1;
}

cFR_Node* cUI_MenuManager::EnterNode(const cFR_Node* node, const FlowCaller& caller) {
    if (!node) return nullptr;
    for (PtrListNode<cFR_Node>* n = open_.First(); n; n = n->next) {
        cFR_Node* open = n->item;
        if (!open->HasId(node->Id(), node->Kind())) continue;
        open->SetActive(true);
        // Entered again, the node stays open as its chart says: a purge or
        // a way back that was to close it (its ret flag cleared) is undone.
        open->SetRet(node->GetRet());
        if (open->Kind() == kFlowMenu) {
            auto* menu = static_cast<cFR_Menu*>(open);
            menu->SetExit(false);
            if (cUI_Scene* scene = menu->Scene()) {
                PostUIMessage(scene->Messages(), kTriggerReEntry, kUserSender, kAllReceiver, 0, 0, 0, 0, -1);
                TriggerEventOnTree(scene->Elements(), kTriggerReEntry, false, false);
                scene->FocusList().MarkRebuild();
                scene->MarkShownDataStale();
                NotifyReEntry(*scene);
            }
            menu->Run(nullptr);
        }
        open->SetExit(false);
        TraceEntered(*open);
        return open;
    }
    cFR_Node* clone = node->Clone();
    if (!clone) return nullptr;
    clone->SetCaller(caller);
    if (clone->IsMenu()) {
        static_cast<cFR_Menu*>(clone)->CreateScene();
        // The view ignores clicks and key releases for the next 50 passes of
        // the main loop, which counts the word down.
        Base().inputHoldCountdown = 50;
    }
    open_.Append(clone);
    TraceEntered(*clone);
    return clone;
}

cFR_Node* cUI_MenuManager::FindOpen(const cFR_Node& node) const {
    for (PtrListNode<cFR_Node>* n = open_.First(); n; n = n->next) {
        if (n->item->HasId(node.Id(), node.Kind())) return n->item;
    }
    return nullptr;
}

cFR_Node* cUI_MenuManager::EnterNodeWith(const cFR_Node* node, const FlowCaller& caller, ObjectRef carried,
                                         bool chosen, const cFR_Node* leaving) {
    if (!node) return nullptr;
    // The open node EnterNode enters again, if any.
    cFR_Node* waiting = FindOpen(*node);
    // The screen the move is made from, and where that screen leads back to.
    std::uint32_t from = 0;
    std::uint32_t back = 0;
    if (leaving) {
        from = leaving->IsMenu() ? leaving->Word() : leaving->origin;
        back = leaving->returnTo;
    }
    // A screen entered from itself (the hub's row of the screen on view)
    // stays where it was: it keeps where it leads back to, and its object
    // unless the move chose one or the object is no longer what the screen
    // works on (the pre-match page kept over a day that played its match).
    const bool again = leaving && waiting && leaving->HasId(node->Id(), node->Kind());
    const bool wayBack = again || (waiting && back != 0 && back == node->Word());
    auto place = [&](cFR_Node& entered) {
        if (!wayBack || chosen || !KeptObjectHolds(entered, entered.context)) entered.context = carried;
        if (!wayBack) {
            entered.origin = from;
            entered.returnTo = entered.IsMenu() ? from : back;
        }
    };
    // An open node learns its object before it hears that it is entered
    // again (its page binds afresh on the re-entry); a new one before its
    // scene first asks.
    if (waiting) place(*waiting);
    cFR_Node* entered = EnterNode(node, caller);
    if (!entered) return nullptr;
    if (entered != waiting) place(*entered);
    return entered;
}

void cUI_MenuManager::ReturnToMenu(cFR_Node& node) {
    auto& menu = static_cast<cFR_Menu&>(node);
    cUI_System* system = cUI_System::Instance();
    cUI_Scene* scene = menu.Scene();
    if (!scene) return;
    if (system) system->SetCurrentScene(scene);
    PostUIMessage(scene->Messages(), kTriggerReEntry, kUserSender, kAllReceiver, 0, 0, 0, 0, -1);
    TriggerEventOnTree(scene->Elements(), kTriggerReEntry, false, false);
    scene->MarkShownDataStale();
    NotifyReEntry(*scene);
}

void cUI_MenuManager::Update() {
    // Context-menu rows chosen while a world step ran act before the flow
    // chart's questions, so before the worker gets the world again.
    RunQueuedContextActions();
    if (!nonSystemEnabled_) return;
    // A second Update on this thread (from inside a node's run) returns at
    // once instead of waiting for a lock it holds itself.
    if (lock_.exchange(1) != 0) return;
    cFR_FlowSystem* flow = Flow();
    const bool held =
        CurrentGameState() == GameState::kNotStarted || (HasCurrentScene() && flow && flow->noControl);
    if (!held) {
        bool ifPending = false;
        bool dialogOnTop = false;
        PtrListNode<cFR_Node>* n = open_.First();
        while (n) {
            cFR_Node* node = n->item;
            cFR_Node* entered = nullptr;
            const std::int32_t r = node->Run(&entered);
            PtrListNode<cFR_Node>* next = n->next;
            cFR_Node* last = open_.Last() ? open_.Last()->item : nullptr;
            if (last && last->Kind() == kFlowIf) ifPending = true;
            if (!ifPending && node->IsMenu() && !node->IsActive() && r != kAnswerPending) {
                auto* menu = static_cast<cFR_Menu*>(node);
                if (menu->Scene() && !menu->sceneStopped) {
                    ReleaseSceneResources(*menu->Scene());
                    menu->sceneStopped = true;
                }
            }
            if (last && last->IsDialog() && last->IsActive() && !last->GetExit()) dialogOnTop = true;
            if (r == kRunMovedOn) {
                open_.DeleteNode(n);
            } else if (r == kRunExit && !ifPending && !dialogOnTop && !node->GetRet()) {
                cFR_Node* previous = nullptr;
                for (PtrListNode<cFR_Node>* p = open_.Last() ? open_.Last()->prev : nullptr; p; p = p->prev) {
                    if (p->item->IsMenu()) {
                        previous = p->item;
                        break;
                    }
                }
                if (previous && previous != node) {
                    ReturnToMenu(*previous);
                    open_.DeleteNode(n);
                    // The menu below is the active one again once this one
                    // is gone: its focused element takes the focus back.
                    if (cUI_Scene* scene = static_cast<cFR_Menu*>(previous)->Scene())
                        scene->FocusList().RefocusCurrent();
                } else {
                    open_.DeleteNode(n);
                    if (cUI_System* system = cUI_System::Instance()) system->SetCurrentScene(nullptr);
                }
            }
            n = next;
        }
        openCount = open_.Count();
        exceptionCount = exceptions_.Count();
    }
    lock_.store(0);
}

void cUI_MenuManager::Render(cUI_Camera* camera) {
    if (nonSystemEnabled_) {
        for (PtrListNode<cFR_Node>* n = open_.First(); n; n = n->next) n->item->Render(camera);
    }
    RenderExceptions(camera);
}

void cUI_MenuManager::RenderExceptions(cUI_Camera* camera) {
    cFR_FlowSystem* flow = Flow();
    if (flow) flow->noControl = 0;
    UpdateExceptions();
    for (PtrListNode<cUI_RTException>* n = exceptions_.First(); n; n = n->next) {
        cUI_RTException& e = *n->item;
        if (!e.watched || !e.enabled || !e.menu) continue;
        const std::int32_t v = e.watched->load();
        if (v != e.trigger && (v == *e.shadow || e.restore)) continue;
        if (e.menu->sceneStopped) e.menu->AcquireResources();
        e.menu->Render(camera);
        std::string lower = e.menu->fileName;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (flow && lower.find("noctrl") != std::string::npos) flow->noControl = 1;
    }
}

void cUI_MenuManager::UpdateExceptions() {
    if (cFR_FlowSystem* flow = Flow()) flow->systemMenuDrawn = 0;
    for (PtrListNode<cUI_RTException>* n = exceptions_.First(); n; n = n->next) {
        cUI_RTException& e = *n->item;
        if (!e.watched || !e.menu) continue;
        cFR_Menu& menu = *e.menu;
        const std::int32_t v = e.watched->load();
        if (!e.enabled) {
            if (v == e.trigger) menu.SetActive(false);
            continue;
        }
        if (v != e.trigger) {
            if (v == *e.shadow) continue;
            if (v != 0) continue;
            if (e.restore) {
                menu.ActivateScene(false);
                menu.SetActive(false);
                *e.shadow = 0;
                if (menu.Scene() && !menu.sceneStopped) ReleaseSceneResources(*menu.Scene());
                menu.sceneStopped = true;
                if (menu.GetDisNonSys()) nonSystemEnabled_ = 1;
                continue;
            }
        }
        if (v == e.trigger && *e.shadow != v) {
            menu.sceneStopped = true;
            *e.shadow = v;
            if (menu.GetDisNonSys()) nonSystemEnabled_ = 0;
        }
        menu.SetActive(true);
        menu.SetExit(false);
        if (menu.sceneStopped) {
            menu.AcquireResources();
            if (menu.Scene()) menu.Scene()->FocusList().MarkRebuild();
        }
        const std::int32_t run = menu.Run(nullptr);
        // A running exception menu takes over the screen: the hub and any
        // context menu go.
        DropHubTreeMenu();
        CloseOpenContextMenu();
        if (run == kRunExit) {
            e.watched->store(0);
            menu.SetActive(false);
        }
    }
}

std::int32_t cUI_MenuManager::LowerException(cUI_RTException* entry, bool reactivate) {
    if (!entry) return 0;
    if (entry->watched) entry->watched->store(entry->trigger == 0 ? 1 : 0);
    if (std::strstr(entry->title.data(), "NoControl") && entry->watched && entry->shadow) {
        *entry->shadow = entry->watched->load();
    }
    if (entry->menu) {
        entry->menu->SetActive(false);
        if (reactivate) entry->menu->ActivateScene(false);
        if (entry->menu->Scene()) ReleaseSceneResources(*entry->menu->Scene());
        entry->menu->sceneStopped = true;
    }
    nonSystemEnabled_ = 1;
    if (cFR_Node* active = GetActiveMenu()) {
        cUI_System* system = cUI_System::Instance();
        cUI_Scene* scene = static_cast<cFR_Menu*>(active)->Scene();
        if (system) system->SetCurrentScene(scene);
        if (scene) {
            scene->FocusList().MarkRebuild();
            scene->FocusList().SelectInitialUnchecked(nullptr);
        }
    }
    return 1;
}

std::int32_t cUI_MenuManager::AddException(const char* title, const char* menuFile, cFR_Menu* menu) {
    if (!title || !menuFile) {
        return 0;
    }
    LogLine("Adding Exception %s\n", menuFile);
    if (FindException(title)) {
        LogLine(
            "Adding More than one RT Exception [%s] with the same title name - One name per exception please",
            title);
        return 0;
    }
    auto entry = std::make_unique<cUI_RTException>();
    if (menu) {
        if (cFR_FlowSystem* flow = Flow()) flow->DetachTemplate(menu);
        entry->menu.reset(menu);
    } else {
        entry->menu = std::make_unique<cFR_Menu>();
    }
    cFR_Menu& m = *entry->menu;
    m.SetActive(false);
    m.SetFlag(cFR_Node::kSystemMenu, true);
    // Cut to the field and always terminated.
    std::snprintf(entry->title.data(), entry->title.size(), "%s", title);
    m.CreateScene();
    m.SetFlag(cFR_Node::kSceneNotLoaded, false);
    m.sceneStopped = true;
    if (!LoadScene(m.Scene(), menuFile)) {
        LogLine("Cant Load the scene in menu [%s]", SceneFilePath(menuFile).c_str());
        return 0;
    }
    m.ActivateScene(true);
    exceptions_.Append(entry.release());
    // The textures are acquired again when the exception is raised.
    ReleaseTreeTextures(m.Scene()->Elements());
    return 1;
}

std::int32_t cUI_MenuManager::BindExceptionVariables(const char* title, std::atomic<std::int32_t>* watched,
                                                     std::int32_t* shadow, std::int32_t enabled,
                                                     std::int32_t trigger, std::int32_t restore) {
    if (!title || !watched || !shadow) return 0;
    PtrListNode<cUI_RTException>* n = FindException(title);
    if (!n) return 0;
    n->item->watched = watched;
    n->item->shadow = shadow;
    n->item->enabled = enabled;
    n->item->trigger = trigger;
    n->item->restore = restore;
    return 1;
}

void cUI_MenuManager::SetExceptionEnabled(const char* title, std::int32_t value) {
    if (PtrListNode<cUI_RTException>* n = FindException(title)) n->item->enabled = value;
}

PtrListNode<cUI_RTException>* cUI_MenuManager::FindException(const char* title) const {
    if (!title) return nullptr;
    for (PtrListNode<cUI_RTException>* n = exceptions_.First(); n; n = n->next) {
        // A stored title holds at most 31 characters of the title it was given.
        if (strncasecmp(n->item->title.data(), title, cUI_RTException::kTitleChars - 1) == 0) return n;
    }
    return nullptr;
}

std::int32_t cUI_MenuManager::IsExceptionEnabled(const char* title) const {
    PtrListNode<cUI_RTException>* n = FindException(title);
    return n ? n->item->enabled : 0;
}

cFR_Menu* cUI_MenuManager::FindExceptionMenu(std::uint16_t id, std::int32_t kind) const {
    for (PtrListNode<cUI_RTException>* n = exceptions_.First(); n; n = n->next) {
        if (n->item->menu && n->item->menu->HasId(id, kind)) return n->item->menu.get();
    }
    return nullptr;
}

bool cUI_MenuManager::IsExceptionMenu(std::uint16_t id, std::int32_t kind) const {
    return FindExceptionMenu(id, kind) != nullptr;
}

void cUI_MenuManager::ResetMenuFlags() {
    for (PtrListNode<cFR_Node>* n = open_.First(); n; n = n->next) {
        n->item->SetExit(true);
        n->item->SetRet(false);
    }
}

cFR_Node* cUI_MenuManager::GetActiveMenu() const {
    for (PtrListNode<cFR_Node>* n = open_.Last(); n; n = n->prev) {
        if (n->item->IsMenu() && n->item->IsActive()) return n->item;
    }
    return nullptr;
}

cFR_Node* cUI_MenuManager::FindNodeByWord(std::uint32_t word) const {
    if (word == 0) return nullptr;
    const std::uint16_t id = FlowWordId(word);
    const std::int32_t kind = FlowWordKind(word);
    for (PtrListNode<cFR_Node>* n = open_.First(); n; n = n->next) {
        if (n->item->HasId(id, kind)) return n->item;
    }
    return FindExceptionMenu(id, kind);
}

cFR_Node* cUI_MenuManager::GetPreviousActiveMenu() const {
    bool seen = false;
    for (PtrListNode<cFR_Node>* n = open_.Last(); n; n = n->prev) {
        if (!n->item->IsMenu() || !n->item->IsActive()) continue;
        if (seen) return n->item;
        seen = true;
    }
    return nullptr;
}

bool cUI_MenuManager::HasOpenDialog() const {
    for (PtrListNode<cFR_Node>* n = open_.First(); n; n = n->next) {
        if (n->item->IsDialog()) return true;
    }
    return false;
}

void cUI_MenuManager::Reset() {
    open_.Clear();
    exceptions_.Clear();
    nonSystemEnabled_ = 1;
    ClearUIMonitors();
}

}  // namespace varnok::ui
