/*
 * Holds one menu scene's element tree and runs its frames, from message delivery to drawing.
 * Render takes the screen size from the camera, calls UpdateFrame, steps the shared pulse, draws
 * the layers and closes with EndFrame. UpdateFrame relies on its order: messages and menu
 * activation settle what is shown, data fields refresh next, then matrices, and the render list
 * comes after them because it sorts by matrix depth. Lookups and walks use the flat tables once
 * BuildTables has run and fall back to the tree otherwise. The tables, refresh list, focus list
 * and dirty-action slots hold plain element pointers, so DropTables must run before elements are
 * deleted.
 */
#include "ui/runtime/scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/output_hooks.h"
#include "base/stable_sort.h"
#include "engine3d/core/camera.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/raster.h"
#include "engine3d/world/scene_world.h"
#include "ui/elements/camera.h"
#include "ui/elements/element_id.h"
#include "ui/elements/object.h"
#include "ui/elements/select_box.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/trigger_codes.h"
#include "ui/runtime/ui_hash.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

constexpr std::array<float, 7> kDefaultGroup3{60.0f, 85.0f, -60.0f, 45.0f, -45.0f, 0.0f, 60.0f};

}  // namespace

namespace {

// One pulse serves the whole program, so every scene rendered in a frame moves it a step, and text
// in all scenes shares the same phase.
struct UIPulseState {
    float value = 50.0f;
    float target = 255.0f;
};
UIPulseState g_ui_pulse;

}  // namespace

float UIPulse() {
    return g_ui_pulse.value;
}

float StepUIPulse(float scaleFactor) {
    // The clamp keeps each step between 0.04 and 0.4 of a half cosine wave, so a very small clock
    // scale still moves the pulse and a large one cannot overshoot the target.
    const float k = std::clamp(scaleFactor, 0.1f, 1.0f) * 0.4f;
    // Turns k into a blend weight. At scale 1, k is 0.4 and c about 0.345, so a pulse at 50
    // heading for 255 goes to about 120.8; at scale 0.1, c is about 0.0039.
    const float c = (1.0f - std::cos(k * 3.14159265f)) / 2.0f;
    g_ui_pulse.value = (1.0f - c) * g_ui_pulse.value + c * g_ui_pulse.target;
    // Blending nears the target without reaching it, so the turn happens slightly short of 255 and
    // of 50; without these thresholds the pulse would stall at one end.
    if (g_ui_pulse.value >= 254.0f) {
        g_ui_pulse.value = 254.0f;
        g_ui_pulse.target = 50.0f;
    } else if (g_ui_pulse.value <= 50.905f) {
        // Restarting at 50.1 lets the smallest step escape the threshold: at scale 0.1 the next
        // value is about 50.908, just above 50.905. From exactly 50 it would be about 50.808 and
        // be caught here once more.
        g_ui_pulse.value = 50.1f;
        g_ui_pulse.target = 255.0f;
    }
    return g_ui_pulse.value;
}

void ResetUIPulse() {
    g_ui_pulse = UIPulseState{};
}

RenderList& SharedRenderList() {
    // Shared by all scenes: a reference to it shows the most recent BuildRenderList, whichever
    // scene made it.
    static RenderList list;
    return list;
}

cUI_Scene::cUI_Scene() {
    cUI_Scene::Clear();
}

cUI_Scene::~cUI_Scene() {
    // The qualified call names this class's version on purpose: while the base destructor runs the
    // derived part is already gone, so a derived class that overrides Clear must release its own
    // state itself.
    cUI_Scene::Clear();
}

void cUI_Scene::Clear() {
    screenWidth = 1.0f;
    screenHeight = 1.0f;
    refresh_.clear();
    refreshBuilt_ = false;
    callbackElement_ = nullptr;
    listeningMenu_ = nullptr;
    listeningSearched_ = false;
    // Must come before elements_.Clear, since the tables and lists point at the elements about to
    // be deleted.
    DropTables();
    elements_.Clear();
    // The objects took their clumps out as they went, and the camera leaves
    // the world after every draw; a world the engine's close already
    // destroyed is only forgotten.
    if (world_ && engine::SceneWorldIsLive(world_)) engine::DestroySceneWorld(world_);
    world_ = nullptr;
    valueTable1.fill(0.001f);
    valueTable2.fill(10.0f);
    valueGroup3 = kDefaultGroup3;
    renderOverflowLogged_ = false;
    drawn_ = false;
    messages_.Clear();
    // The queue and the focus list are given their scene again after being emptied, here and in
    // DropTables.
    messages_.SetScene(this);
    focusList_.Reset();
    focusList_.SetScene(this);
    dirtyActions_.fill(nullptr);
    scrollOffset = {};
}

engine::SceneWorld* cUI_Scene::World() {
    // An existing world is returned even when worlds are no longer open. While none exists, each
    // call tries again, so a scene first used before the engine is ready gets its world later.
    if (world_ || !engine::SceneWorldsOpen()) return world_;
    const engine::EngineBoundingBox box{{100, 100, 100}, {-100, -100, -100}};
    world_ = engine::CreateSceneWorld(&box);
    if (world_) world_->worldFlags = 0x41;
    return world_;
}

std::int32_t cUI_Scene::AddObjectsToWorld() {
    return PlaceObjectsInWorld(elements_, World());
}

void cUI_Scene::MarkDirtyAction(std::int32_t group, cUI_Element* element) {
    // An out-of-range group, including the -1 that stands for no group, is ignored. Within a group
    // the latest marker replaces the earlier one.
    if (group < 0 || group >= kDirtyActionSlots) return;
    dirtyActions_[static_cast<std::size_t>(group)] = element;
}

cUI_Element* cUI_Scene::DirtyActionMarker(std::int32_t group) const {
    if (group < 0 || group >= kDirtyActionSlots) return nullptr;
    return dirtyActions_[static_cast<std::size_t>(group)];
}

ElementNode* cUI_Scene::FindTopLevelNode(const cUI_Element* element) const {
    // Compares pointers on the top level only; a nested element gives null even though it belongs
    // to the scene.
    for (ElementNode* n = elements_.First(); n; n = n->next) {
        if (n->item == element) return n;
    }
    return nullptr;
}

void cUI_Scene::DropTables() {
    idTable_.clear();
    elementTable_.clear();
    tablesBuilt_ = false;
    // The refresh list, the focus list and the dirty-action slots hold
    // element pointers too.
    focusList_.Reset();
    focusList_.SetScene(this);
    dirtyActions_.fill(nullptr);
    refresh_.clear();
    // Makes the next UpdateFrame rebuild the refresh list, which also finds the callback element
    // again.
    refreshBuilt_ = false;
    callbackElement_ = nullptr;
}

void cUI_Scene::BuildTables() {
    // Starting with DropTables makes a rebuild after a tree change valid, and also discards the
    // refresh list, focus list and dirty marks.
    DropTables();
    WalkTree(elements_, [this](cUI_Element& e) { idTable_.push_back({&e, IdWordToFile(e.IdWord())}); });
    // The copy must be taken before the sort: elementTable_ keeps tree order, parents first, while
    // idTable_ is reordered for the binary search.
    elementTable_ = idTable_;
    StableSort(idTable_, [](const TableEntry& a, const TableEntry& b) { return a.fileId < b.fileId; });
    tablesBuilt_ = true;
}

std::vector<cUI_Element*> cUI_Scene::TreeOrder() const {
    // The result is a separate vector, so a caller can keep looping over it if the tables are
    // dropped, as long as the elements themselves survive.
    std::vector<cUI_Element*> out;
    if (tablesBuilt_) {
        for (const TableEntry& t : elementTable_) out.push_back(t.element);
    } else {
        WalkTree(elements_, [&out](cUI_Element& e) { out.push_back(&e); });
    }
    return out;
}

cUI_Element* cUI_Scene::FindElementById(std::uint32_t idWord) {
    if (tablesBuilt_) {
        // The table is sorted by the file form of the id word, so the key needs the same
        // conversion; the tree walk further down compares the word as given.
        const std::uint32_t key = IdWordToFile(idWord);
        std::size_t lo = 0;
        std::size_t hi = idTable_.size();
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            // Returns at the first hit, so with duplicate ids the result depends on the midpoints:
            // in a table of three equal entries mid is 1 and the second in tree order is found.
            // The tree walk checks a top-level element before its descendants.
            if (idTable_[mid].fileId == key) return idTable_[mid].element;
            if (idTable_[mid].fileId < key)
                lo = mid + 1;
            else
                hi = mid;
        }
        return nullptr;
    }
    for (ElementNode* n = elements_.First(); n; n = n->next) {
        if (n->item->IdWord() == idWord) return n->item;
        if (ElementNode* found = n->item->FindDescendantById(idWord)) return found->item;
    }
    return nullptr;
}

cUI_Event* cUI_Scene::FindEvent(std::uint32_t idWord, std::int32_t code) {
    cUI_Element* element = FindElementById(idWord);
    return element && element->EventSystem() ? element->EventSystem()->Find(code) : nullptr;
}

cUI_Element* cUI_Scene::FindElementByName(const char* name) {
    if (name == nullptr || name[0] == '\0') return nullptr;
    // Only hashes are compared, so two names with the same low 32 bits cannot be told apart and
    // the first in tree order wins.
    const std::uint32_t hash = HashNameLow(name);
    if (tablesBuilt_) {
        for (const TableEntry& t : elementTable_) {
            if (t.element->NameHash() == hash) return t.element;
        }
        return nullptr;
    }
    for (ElementNode* n = elements_.First(); n; n = n->next) {
        if (n->item->NameHash() == hash) return n->item;
        if (ElementNode* found = n->item->FindDescendantByName(hash)) return found->item;
    }
    return nullptr;
}

void cUI_Scene::BuildRefreshList() {
    const std::vector<cUI_Element*> order = TreeOrder();
    refresh_.clear();
    refresh_.reserve(order.size());
    callbackElement_ = nullptr;
    // The flag marks membership while the list is built, so each element enters once; stale flags
    // from an earlier build would keep elements out.
    for (cUI_Element* e : order) e->SetFlagB(flag_b::kInRefreshList, false);

    auto dataParentOf = [this](cUI_Element* e) -> cUI_Element* {
        const std::uint32_t word = e->GetNavStore().dataParent;
        return IsValidElementRef(word) ? FindElementById(word) : nullptr;
    };
    for (cUI_Element* e : order) {
        // Overwritten on each match, so the last element in tree order with a callback name
        // remains.
        if (!e->CallbackName().empty()) callbackElement_ = e;
        cUI_Element* parent = dataParentOf(e);
        // A data parent enters whatever its own field is, unlike the elements added in the last
        // loop, and a second child naming it finds the flag set.
        if (parent && !parent->FlagB(flag_b::kInRefreshList)) {
            parent->SetFlagB(flag_b::kInRefreshList, true);
            refresh_.push_back(parent);
        }
    }
    // Data parents that have a data parent of their own come after elements
    // without one, and after their own data parent.
    StableSort(refresh_, [&dataParentOf](cUI_Element* a, cUI_Element* b) {
        cUI_Element* bParent = dataParentOf(b);
        if (bParent == nullptr) return false;
        return dataParentOf(a) == nullptr || a == bParent;
    });
    for (cUI_Element* e : order) {
        if (e->FlagB(flag_b::kInRefreshList)) continue;
        if (e->GetNavStore().GetField() == kNoRefreshField) continue;
        e->SetFlagB(flag_b::kInRefreshList, true);
        refresh_.push_back(e);
    }
    refreshBuilt_ = true;
}

bool IsShownWithAncestors(const cUI_Element& element) {
    for (const cUI_Element* e = &element; e; e = e->GetParent()) {
        if (!e->FlagA(flag_a::kShown)) return false;
    }
    return true;
}

namespace {

bool HasVisibleAlpha(const cUI_Element& e) {
    // One corner with non-zero alpha is enough; an element fading out across its quad is still
    // drawn.
    for (std::int32_t i = 0; i < 4; ++i) {
        if (e.VertexColour(i).a != 0) return true;
    }
    return false;
}

float Depth(const cUI_Element& e) {
    // An element without a matrix sorts as if it stood at depth 0.
    return e.GetMatrix() ? e.GetMatrix()->position.z : 0.0f;
}

}  // namespace

RenderList& cUI_Scene::BuildRenderList() {
    RenderList& list = SharedRenderList();
    list.count = 0;
    list.refused = 0;
    list.layerCounts.fill(0);
    auto add = [&list](cUI_Element& e) {
        // Entries arrive in tree order and are sorted afterwards, so a full list refuses the
        // elements latest in the tree, not the farthest ones.
        if (list.count == RenderList::kCapacity) {
            ++list.refused;
            return;
        }
        const std::int32_t layer = e.GetDrawLayer();
        list.entries[list.count++] = RenderEntry{&e, Depth(e), layer};
        // An element with a layer outside 0..10 still takes an entry but is left out of the
        // counters.
        if (layer >= 0 && layer < static_cast<std::int32_t>(RenderList::kLayers))
            ++list.layerCounts[static_cast<std::size_t>(layer)];
    };
    if (tablesBuilt_) {
        for (const TableEntry& t : elementTable_) {
            // The flat table has no nesting to skip, so the whole ancestor chain is tested for
            // each element; the tree walk below gets the same result by not entering hidden
            // elements.
            if (IsShownWithAncestors(*t.element) && HasVisibleAlpha(*t.element)) add(*t.element);
        }
    } else {
        // Only shown elements are entered.
        struct Walk {
            static void Run(const ElementList& l, decltype(add)& f) {
                for (ElementNode* n = l.First(); n; n = n->next) {
                    if (!n->item->FlagA(flag_a::kShown)) continue;
                    // Alpha is tested for the element alone: the children of a fully transparent
                    // parent are still walked and can be listed.
                    if (HasVisibleAlpha(*n->item)) f(*n->item);
                    Run(n->item->GetChildren(), f);
                }
            }
        };
        Walk::Run(elements_, add);
    }
    // The sort is stable, so elements at equal depth keep tree order, with a parent ahead of its
    // children.
    StableSort(list.entries.data(), list.count,
               [](const RenderEntry& a, const RenderEntry& b) { return a.depth > b.depth; });
    if (list.refused > 0 && !renderOverflowLogged_) {
        renderOverflowLogged_ = true;
        WriteDebugLine(kRenderListFullLine);
    }
    return list;
}

void cUI_Scene::StepTo(float t) {
    cUI_System* system = cUI_System::Instance();
    if (system == nullptr) return;
    cUI_SceneClock& clock = system->Clock();
    float c = clock.time;
    // The self-comparison fails for NaN, which would otherwise never bring d to 0. Stepping to the
    // current time leaves previousTime untouched too.
    if (t == c || !(t == t)) return;
    float d = t - c;
    float s = d >= 1 ? 1.0f : (d <= -1 ? -1.0f : d);
    bool first = true;
    // From 2 to 4.5 the steps are (c 2, s 1), (c 3, s 1) and (c 4, s 0.5). Going back from 3 to
    // 1.5 they are (3, -1) and (2, -0.5). Events run with the clock at the start of their step.
    while (d != 0) {
        clock.previousTime = clock.time;
        clock.time = c;
        RunStep(c, s, first);
        first = false;
        d -= s;
        c += s;
        // Once less than a whole step remains, s becomes exactly d, so the next subtraction gives
        // 0 and ends the loop.
        if (d > -1 && d < 1) s = d;
    }
    // The loop leaves the clock at the start of the last step; this moves it to the end, so
    // stepping from 2 to 4.5 finishes with previousTime 4 and time 4.5.
    clock.previousTime = clock.time;
    clock.time = c;
}

void cUI_Scene::RunStep(float c, float s, bool first) {
    if (tablesBuilt_) {
        for (const TableEntry& t : elementTable_) {
            cUI_Event_Sys* events = t.element->EventSystem();
            // Events of hidden elements, or of those below a hidden ancestor, do not run, so their
            // timelines miss the steps taken meanwhile.
            if (events && IsShownWithAncestors(*t.element)) events->Run(c, s, first);
        }
        return;
    }
    for (ElementNode* n = elements_.First(); n; n = n->next) {
        if (n->item->FlagA(flag_a::kShown)) n->item->RunEvents(c, s, first);
    }
}

namespace {

void TriggerEventOn(cUI_Element& e, std::int32_t code, bool markData, bool markRebuild) {
    // The hooks run before the event lookup and do not depend on it, so an element without an
    // event system still gets its hook and its dirty flags.
    if (code == kTriggerCreate) e.OnCreateHook();
    if (code == kTriggerReEntry) e.OnReEntryHook();
    if (cUI_Event_Sys* events = e.EventSystem()) {
        if (cUI_Event* event = events->Find(code)) event->Prime();
    }
    if (markData) e.SetFlagA(flag_a::kDataDirty, true);
    if (markRebuild) e.SetFlagA(flag_a::kRebuildDirty, true);
}

}  // namespace

void TriggerEventOnTree(ElementList& list, std::int32_t code, bool markData, bool markRebuild) {
    WalkTree(list, [&](cUI_Element& e) { TriggerEventOn(e, code, markData, markRebuild); });
}

void TriggerEventOnTree(cUI_Element& root, std::int32_t code, bool markData, bool markRebuild) {
    // The root is handled first because the list overload covers just its descendants.
    TriggerEventOn(root, code, markData, markRebuild);
    TriggerEventOnTree(root.GetChildren(), code, markData, markRebuild);
}

void NotifyLeaveTree(ElementList& list) {
    WalkTree(list, [](cUI_Element& e) { e.CallCallbackRelease(); });
}

void SetAllEventTimes(ElementList& list, float t) {
    WalkTree(list, [t](cUI_Element& e) {
        if (cUI_Event_Sys* events = e.EventSystem()) {
            // Moves the timelines without calling SetActive, in contrast to the -1 case of
            // SetEventTimeOnTree.
            for (PtrListNode<cUI_Event>* n = events->Events().First(); n; n = n->next)
                n->item->timeline.SetTime(t);
        }
    });
}

void StopAllEvents(ElementList& list) {
    WalkTree(list, [](cUI_Element& e) {
        if (cUI_Event_Sys* events = e.EventSystem()) {
            for (PtrListNode<cUI_Event>* n = events->Events().First(); n; n = n->next)
                n->item->SetActive(false, 0);
        }
    });
}

void cUI_Scene::SetEventTimeOnTree(float t, std::int32_t code) {
    WalkTree(elements_, [t, code](cUI_Element& e) {
        cUI_Event* event = e.EventSystem() ? e.EventSystem()->Find(code) : nullptr;
        if (event == nullptr) return;
        if (t >= 0) {
            event->timeline.SetTime(t);
        } else if (t == -1) {
            event->timeline.SetTime(0);
            event->SetActive(false, 0);
        }
    });
}

void cUI_Scene::SetEventTimeOnMatching(float t, const cUI_Message& message) {
    WalkTree(elements_, [this, t, &message](cUI_Element& e) {
        cUI_Event* event = e.EventSystem() ? e.EventSystem()->Find(message.code) : nullptr;
        if (event == nullptr || !message.Matches(e)) return;
        if (t >= 0) {
            event->timeline.SetTime(t);
        } else if (t == -1) {
            event->timeline.SetTime(0);
            event->SetActive(false, 0);
            // Withdraws queued messages of this code for the element, so that one still waiting
            // cannot start the event again at the next dispatch.
            messages_.Release(message.code, e.IdWord());
        }
    });
}

std::int32_t CountElements(const ElementList& list) {
    std::int32_t n = 0;
    WalkTree(list, [&n](cUI_Element&) { ++n; });
    return n;
}

std::uint32_t MaxElementId(const ElementList& list) {
    std::uint32_t highest = 0;
    // Compares the id part without the kind: an id word of 0x0502 counts as 5.
    WalkTree(list, [&highest](cUI_Element& e) { highest = std::max(highest, IdWordId(e.IdWord())); });
    return highest;
}

const char* GetResourceName(const cUI_Element& element) {
    // Reads the first character directly, so ResourceName must return a string, empty rather than
    // null when there is no file.
    return element.ResourceName()[0] ? element.ResourceName() : kNotDefined;
}

}  // namespace varnok::ui

namespace varnok::ui {

namespace {

void DeliverToTree(cUI_Message& message, ElementList& list, bool restart, bool matchOnly) {
    for (ElementNode* n = list.First(); n; n = n->next) {
        // A parent that does not match is skipped but its children are still visited. The list is
        // read again after delivery, so an element must stay in its list while it handles the
        // message.
        if (!matchOnly || message.Matches(*n->item)) DeliverToElement(message, *n->item, restart);
        DeliverToTree(message, n->item->GetChildren(), restart, matchOnly);
    }
}

}  // namespace

void cUI_Scene::SendToTree(cUI_Message& message, ElementList& list, bool restart) {
    // The kind part of the receiver word doubles as the scope; a value that is none of the scopes
    // falls through to matching element by element.
    const std::uint32_t scope = IdWordKind(message.receiver);
    if (scope == kScopeAll) {
        DeliverToTree(message, list, restart, false);
        return;
    }
    if (scope == kScopeChildren || scope == kScopeDescendants || scope == kScopeParent ||
        scope == kScopeAncestors) {
        // The relative scopes ignore the list argument: the sender is looked up in this scene and
        // delivery follows its own children or parents.
        cUI_Element* from = FindElementById(message.sender);
        if (!from) return;
        if (scope == kScopeChildren) {
            for (ElementNode* n = from->GetChildren().First(); n; n = n->next)
                DeliverToElement(message, *n->item, restart);
        } else if (scope == kScopeDescendants) {
            DeliverToTree(message, from->GetChildren(), restart, false);
        } else if (scope == kScopeParent) {
            if (cUI_Element* p = from->GetParent()) DeliverToElement(message, *p, restart);
        } else {
            for (cUI_Element* p = from->GetParent(); p; p = p->GetParent())
                DeliverToElement(message, *p, restart);
        }
        return;
    }
    DeliverToTree(message, list, restart, true);
}

cUI_Element* cUI_Scene::ListeningMenu() {
    if (!listeningSearched_) {
        // Set before the search, so a failed search is remembered too; a listening menu added
        // afterwards is not noticed until Clear.
        listeningSearched_ = true;
        for (ElementNode* n = elements_.First(); n; n = n->next) {
            if (n->item->IsListeningMenu()) {
                listeningMenu_ = n->item;
                break;
            }
        }
    }
    return listeningMenu_;
}

void cUI_Scene::MarkShownDataStale() {
    // Recorded first, so that UpdateFrame sees the counts as equal and does not mark everything
    // again next frame.
    seenWorldChanges_ = WorldChangeCount();
    std::vector<std::int32_t> listGroups;
    for (cUI_Element* e : TreeOrder()) {
        const cUI_NavStore& store = e->GetNavStore();
        // Being bound needs both a non-zero context and a field other than 69.
        const bool bound = store.GetContext() != 0 && store.GetField() != kNoRefreshField;
        const bool shows = e->Kind() == kKindText || e->Kind() == kKindTexture;
        if (e->IsDataContainer() || (bound && shows)) e->SetFlagA(flag_a::kDataDirty, true);
        if (e->IsDataContainer() && store.dirtyActionGroup != -1)
            listGroups.push_back(store.dirtyActionGroup);
    }
    // A spinner of a list's dirty action group sets what the list passes:
    // it is asked again with the list, so that it shows the setting the
    // list reads now (another page may have changed it since), at the
    // choice it remembers.
    for (cUI_Element* e : TreeOrder()) {
        const std::int32_t group = e->GetNavStore().dirtyActionGroup;
        if (e->Kind() == kKindSelectBox && group != -1 &&
            std::find(listGroups.begin(), listGroups.end(), group) != listGroups.end())
            e->SetFlagA(flag_a::kDataDirty, true);
    }
}

void cUI_Scene::UpdateFrame() {
    // Messages go first, so whatever they change in the scene is seen by the rest of this same
    // frame.
    messages_.Dispatch();
    if (!refreshBuilt_) {
        BuildRefreshList();
        // A newly built list counts as up to date with the world, so the first frame does not also
        // mark the data stale.
        seenWorldChanges_ = WorldChangeCount();
    }
    if (seenWorldChanges_ != WorldChangeCount()) MarkShownDataStale();
    if (callbackElement_) {
        // The callback is told whether the system's current scene, which need not be this one, is
        // in live mode. HasCurrentScene guards the pointers read after it.
        callbackElement_->CallCallbackPerFrame(HasCurrentScene() &&
                                               cUI_System::Instance()->CurrentScene()->mode == kModeLive);
    }
    // Menus show or hide their pages (parents first) before the data
    // fields of what is shown are refreshed.
    for (cUI_Element* e : TreeOrder()) {
        if (e->Kind() == kKindMenu) e->CheckActivation();
    }
    // Data fields, within the frame's refresh budget: an element refused
    // stays dirty and tries again next frame. An element that claimed its
    // dirty action group since the last frame (a stepped spinner, a pressed
    // button) goes first: what it chose is stored before the other members
    // of its group read it, wherever they stand in the order (a list that
    // is another list's data parent stands before every spinner).
    std::vector<cUI_Element*> first;
    for (cUI_Element* marker : dirtyActions_) {
        if (!marker || std::find(first.begin(), first.end(), marker) != first.end()) continue;
        // Markers missing from the refresh list are dropped, and one that marked several groups is
        // taken once.
        if (std::find(refresh_.begin(), refresh_.end(), marker) != refresh_.end()) first.push_back(marker);
    }
    auto refresh = [](cUI_Element* e) {
        // A hidden element is skipped and keeps its place in the list for a later frame, unless
        // its force-prime flag asks for a refresh regardless.
        if (e->FlagB(flag_b::kForcePrime) || IsShownWithAncestors(*e)) e->RefreshDataField();
    };
    for (cUI_Element* e : first) refresh(e);
    for (cUI_Element* e : refresh_) {
        if (std::find(first.begin(), first.end(), e) == first.end()) refresh(e);
    }
    ClearUIMonitors();
    // Cleared after both refresh passes, because the group members need the markers while they
    // refresh; a mark therefore lasts for one frame.
    ClearDirtyActions();
    std::int32_t colourCounter = 0;
    std::int32_t matrixCounter = 0;
    for (ElementNode* n = elements_.First(); n; n = n->next)
        n->item->UpdateMatricesTree(colourCounter, matrixCounter);
    for (cUI_Element* e : TreeOrder()) {
        if (e->Kind() == kKindMenu) focusList_.SetGroupOwner(e);
    }
    BuildRenderList();
    focusList_.Refresh(this);
    AddObjectsToWorld();
}

std::int32_t cUI_Scene::Render(cUI_Camera* camera) {
    engine::EngineCamera* engineCamera = camera ? camera->EngineCamera() : nullptr;
    // Checked before anything changes, so a call that returns 0 leaves messages, data and the
    // pulse as they were.
    if (!engineCamera || !engineCamera->frameBuffer || !engineCamera->zBuffer) return 0;
    renderCamera = camera;
    // The screen is the camera's raster; the virtual-screen conversions of
    // this frame use its size.
    screenWidth = static_cast<float>(engineCamera->frameBuffer->width);
    screenHeight = static_cast<float>(engineCamera->frameBuffer->height);
    cUI_System* system = cUI_System::Instance();
    // The size is set here and in the scene before UpdateFrame, because the frame's work converts
    // coordinates with it.
    if (system) system->SetScreenSize(screenWidth, screenHeight);
    engine::CameraSetNearPlane(engineCamera, engineCamera->nearPlane);
    engine::CameraSetFarPlane(engineCamera, engineCamera->farPlane);
    UpdateFrame();
    // Stepped before drawing, so text drawn in this frame uses the new value; without a UI system
    // the full-speed step applies.
    StepUIPulse(system ? system->Clock().Scale() : 1.0f);
    lastDrawn_ = DrawSceneLayers(*this, engineCamera);
    EndFrame();
    return 1;
}

void cUI_Scene::EndFrame() {
    frameClump = nullptr;
    // Data-present lasts for a single frame. Elements outside the refresh list are not touched
    // here.
    for (cUI_Element* e : refresh_) e->SetFlagA(flag_a::kDataPresent, false);
    if (cUI_System* system = cUI_System::Instance()) system->frameRebuild = 0;
    drawn_ = true;
}

void cUI_Scene::ReleaseResources() {
    // Makes a repeated call harmless: after one release nothing happens until another EndFrame
    // sets the flag.
    if (!drawn_) return;
    drawn_ = false;
    ReleaseTreeResources(elements_);
}

}  // namespace varnok::ui
