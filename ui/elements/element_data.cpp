// The element's side of data binding, focus, input and flow-chart navigation.
#include <cstdint>
#include <cstring>
#include <string>

#include "base/output_hooks.h"
#include "ui/elements/element.h"
#include "ui/elements/element_id.h"
#include "ui/elements/sheet_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/focus_list.h"
#include "ui/runtime/game_facts.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/release_queue.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/trigger_codes.h"
#include "ui/runtime/ui_message.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// Spends one unit of the registry's budget and tells whether there was one to spend. Without a
// registry there is no limit. A refused refresh leaves the element dirty, so a later call tries
// again.
bool TakeBudget() {
    cUI_DataRegistry* registry = cUI_DataRegistry::Instance();
    return registry == nullptr || registry->ConsumeBudget(1) != 0;
}

void CountRefresh() {
    if (cUI_System* system = cUI_System::Instance()) ++system->dataFieldRefreshes;
}

void PostReEntry(cUI_Scene& scene) {
    PostUIMessage(scene.Messages(), kTriggerReEntry, kUserSender, kAllReceiver, 0, 0, 0, 0, -1);
}

}  // namespace

// While the flow trace is on, a text that comes to show another text, and
// a list that comes to hold another number of rows, write a line to the
// debug output ("Flow: text <element> <text>", "Flow: rows <element>
// <count>"), so that a script driving the game reads what its screens
// show. The element is named by its identifier as the scene's file gives
// it (a built scene keeps only its names' hashes).
void TraceShown(const cUI_Element& element, const char* what, const std::string& shown) {
    if (!FlowTraceEnabled()) return;
    const std::string id =
        element.Name().empty() ? std::to_string(IdWordToFile(element.IdWord())) : element.Name();
    std::string line = std::string("Flow: ") + what + " " + id + " " + shown;
    WriteDebugLine(line.c_str());
}

// ---- data binding ----

std::int32_t cUI_Element::RefreshDataField() {
    // Marks the element dirty if one of its sources calls for it, then asks the field and takes
    // over the answer. It returns 0 only when a world step or the budget put the field off, with
    // the mark kept.
    cUI_NavStore& s = GetNavStore();
    cUI_Scene* sc = scene ? scene : CurrentUIScene();
    if (s.monitor != 0 && IsUIMonitorRaised(s.monitor)) SetFlagA(flag_a::kDataDirty, true);
    if (s.dirtyActionGroup != -1 && sc) {
        cUI_Element* marker = sc->DirtyActionMarker(s.dirtyActionGroup);
        if (marker && marker != this) SetFlagA(flag_a::kDataDirty, true);
    }
    if (Kind() != kKindSpreadSheet && s.CheckAutoDirty()) {
        SetFlagA(flag_a::kDataDirty, true);
        // Present is set before the field has been asked, so elements that have this one as data
        // parent pass the test below and mark themselves dirty as well.
        SetFlagA(flag_a::kDataPresent, true);
    }
    if (cUI_Element* parent = s.GetDataParent()) {
        if (parent->FlagA(flag_a::kDataPresent)) SetFlagA(flag_a::kDataDirty, true);
    }
    if (!FlagA(flag_a::kDataDirty)) return 1;
    if (s.GetContext() == 0 || s.GetField() == cUI_Scene::kNoRefreshField) {
        SetFlagA(flag_a::kDataDirty, false);
        return 1;
    }
    // A world step changes the records the fields read (on the core's
    // worker): while one runs, no field is asked; it stays marked and is
    // asked on a frame between steps.
    if (WorldStepRunning()) return 0;
    CountRefresh();
    const std::uint32_t info = s.GetFieldInfo().idWord;
    const bool forced = IsDataReady();

    // An index field yields a row number. Its mark is cleared whatever the callback returns, while
    // on the text path below a zero answer leaves the element dirty.
    if (info & cUI_DataRegistry::kIndexField) {
        if (!forced && !TakeBudget()) return 0;
        cUI_FieldRequest request;
        request.owner = this;
        dataValue = s.RunFieldCallback(request, true);
        SetFlagA(flag_a::kDataDirty, false);
        SetFlagA(flag_a::kDataPresent, true);
        SetDataRow(request.row);
        SetFlagA(flag_a::kRebuildDirty, true);
        return 1;
    }
    const bool listField = (info & cUI_DataRegistry::kListField) != 0;
    if (cUI_SheetSource* rows = GetRowSource()) {
        if (!listField) return 1;
        const std::int32_t held = rows->RowCount();
        if (s.RunFieldCallbackForSheet(this, rows)) {
            if (rows->RowCount() != held) TraceShown(*this, "rows", std::to_string(rows->RowCount()));
            SetFlagA(flag_a::kDataPresent, true);
            SetFlagA(flag_a::kRebuildDirty, true);
            SetFlagA(flag_a::kDataDirty, false);
            dataValue = rows->RowCount();
            SetSelectedRef(rows->GetRowRef(DataRow()));
            // When HasRowSource() holds, the data row moves only for a start row above 0:
            // StartRow() 3 selects row 3, and 0 keeps the present row. Otherwise the row goes back
            // to 0. The selected reference is then read again, since the row may have moved.
            if (rows->HasRowSource()) {
                if (rows->StartRow() > 0) SetDataRow(rows->StartRow());
            } else {
                SetDataRow(0);
            }
            SetSelectedRef(rows->GetRowRef(DataRow()));
        }
    }
    if (!(TakesDataValue() || GetText() != nullptr || TakesDataIcon() || TakesDataText()) || listField)
        return 1;
    if (!forced && !TakeBudget()) return 0;
    cUI_FieldRequest request;
    request.owner = this;
    request.mode = IsCommitPending() ? 1 : 0;
    if (s.RunFieldCallback(request, false) != 0) {
        if (request.text[0] == '\0') request.SetText(" ");
        SetFlagA(flag_a::kDataPresent, true);
        // Compared before SetDataText replaces the old text, so that the trace gets a line only
        // when the shown text changes.
        if (Kind() == kKindText && (!GetText() || std::strcmp(GetText(), request.Text()) != 0))
            TraceShown(*this, "text", request.Text());
        SetDataText(request.Text());
        SetDataValue(request.value);
        SetSelectedRef(request.resultRef);
        if (FlagB(flag_b::kColourCode)) {
            SetDataColour(
                Colour4{request.colour[0], request.colour[1], request.colour[2], request.colour[3]});
        }
        SetDataIcon(request.iconPage, request.iconName.data(), request.iconUV.data());
        SetFlagA(flag_a::kDataDirty, false);
        SetFlagA(flag_a::kRebuildDirty, true);
    }
    // Cleared even when the callback answered 0, so a pending commit is offered as mode 1 once. A
    // return for lack of budget comes earlier and keeps it pending.
    ClearCommitPending();
    return 1;
}

// A reference found from this element counts only if its type matches; next comes the context of
// the scene's flow node. If neither matches, the result is an empty reference.
ObjectRef cUI_Element::GetRefForType(std::uint8_t type) {
    const ObjectRef found = cUI_NavStore::FindRefOfType(type, this);
    if (found.type == type) return found;
    cUI_Scene* sc = scene ? scene : CurrentUIScene();
    if (sc && sc->flowNode && sc->flowNode->context.type == type) return sc->flowNode->context;
    return ObjectRef{};
}

// ---- named callbacks ----

MenuCallback cUI_Element::GetCallback() const {
    if (CallbackName().empty()) return nullptr;
    return cUI_MenuCallbackTable::Instance().Find(CallbackName().c_str());
}

// A callback gets code 0 before its first message or frame; callbackCalls is shared with
// CallCallbackPerFrame so that this happens once. A first message 7 thus calls it with 0 and then
// 7. While no callback is found the count stays put, so code 0 is still due later.
void cUI_Element::CallCallbackMessage(std::int32_t code) {
    MenuCallback fn = GetCallback();
    if (!fn) return;
    if (callbackCalls == 0) {
        fn(this, 0);
        callbackCalls = 1;
    }
    fn(this, code);
}

void cUI_Element::CallCallbackPerFrame(bool live) {
    MenuCallback fn = GetCallback();
    if (!fn) return;
    // The first frame binds the page even while the scene is not running
    // yet; later frames run only while it runs.
    if (callbackCalls == 0) {
        fn(this, 0);
    } else if (live) {
        fn(this, 1);
    }
    ++callbackCalls;
}

void cUI_Element::CallCallbackRelease() {
    if (MenuCallback fn = GetCallback()) fn(this, 2);
}

// ---- focus ----

std::int32_t cUI_Element::OnFocusGained() {
    // Focus is refused with 0, and nothing is changed, unless the element's scene belongs to the
    // menu in front: the system menu while that is drawn, otherwise the active menu.
    cUI_Scene* sc = scene ? scene : CurrentUIScene();
    cFR_FlowSystem* flow = cFR_FlowSystem::Instance();
    if (!sc || !flow) return 0;
    if (flow->systemMenuDrawn) {
        if (!sc->flowNode || !sc->flowNode->IsSystemMenu()) return 0;
    } else if (flow->Menus().GetActiveMenu() == nullptr || flow->Menus().GetActiveMenu() != sc->flowNode) {
        return 0;
    }
    TriggerEvent(kTriggerFocusLoss, false);
    TriggerEvent(kTriggerFocus, true);
    SetHasFocus(true);
    Input().focused = this;
    return 1;
}

std::int32_t cUI_Element::OnFocusLost() {
    TriggerEvent(kTriggerFocus, false);
    TriggerEvent(kTriggerFocusLoss, true);
    SetHasFocus(false);
    // This clears the shared focus whoever holds it, so when focus moves, the old element's loss
    // must run before the new element's gain, or the new holder would be wiped.
    Input().focused = nullptr;
    return 1;
}

std::int32_t cUI_Element::TakeFocus() {
    cUI_Scene* sc = CurrentUIScene();
    if (!sc) return 0;
    cUI_FocusList& list = sc->FocusList();
    if (list.At(list.CurrentIndex()) != this) list.SetFocus(this);
    return 1;
}

// Walks the shown elements depth first, a parent before its children, with the leading candidate
// carried in best, so the caller must set best to null or to a candidate first. The strict
// comparison keeps the earlier of two equal focus orders.
cUI_Element* cUI_Element::FindFocusCandidate(ElementList& list, cUI_Element*& best) {
    for (ElementNode* n = list.First(); n; n = n->next) {
        cUI_Element* e = n->item;
        if (!e->IsShown()) continue;
        // Order 999 ends the search at once, without asking whether the element is focusable.
        if (e->GetFocusOrder() == 999) {
            best = e;
            return e;
        }
        if (e->IsFocusable() && (best == nullptr || e->GetFocusOrder() > best->GetFocusOrder())) best = e;
        if (e->GetChildren().Count() > 0) {
            if (cUI_Element* found = FindFocusCandidate(e->GetChildren(), best)) return found;
        }
    }
    return best;
}

std::int32_t cUI_Element::OnAccept(bool, float) {
    const std::int32_t group = GetNavStore().dirtyActionGroup;
    cUI_Scene* sc = scene ? scene : CurrentUIScene();
    if (group != -1 && sc) sc->MarkDirtyAction(group, this);
    return 0;
}

// ---- navigation ----

std::int32_t cUI_Element::Navigate() {
    return GetNavStore().GetNavBack() ? NavigateBack() : NavigateExit(-1);
}

// Follows the connection numbered exit out of the current menu; -1 stands for the element's own
// exit number, and a number of 0 or less leads nowhere. A connection back to the same menu
// re-enters it in place.
std::int32_t cUI_Element::NavigateExit(std::int32_t exit) {
    if (exit == -1) exit = GetNavStore().GetExit();
    if (exit <= 0) return 0;
    ResetInputBlocks();
    cUI_Scene* sc = CurrentUIScene();
    cFR_FlowSystem* flow = cFR_FlowSystem::Instance();
    if (!sc || sc->mode != cUI_Scene::kModeLive || !sc->flowNode || !flow) return 0;
    cFR_Menu* node = sc->flowNode;
    cUI_MenuManager& menus = flow->Menus();
    const bool isException = menus.IsExceptionMenu(node->Id(), node->Kind());
    cFR_Connection* output = node->FindOutputByIndex(exit);
    if (!output) {
        // With no connection an exception menu closes and a dialog is marked to exit, while a
        // plain menu stays as it is and 1 is still returned.
        if (isException) return LeaveExceptionMenu();
        if (node->IsDialog()) node->SetExit(true);
        return 1;
    }
    PtrListNode<cFR_Node>* targetNode = flow->FindNode(output->targetId, output->targetKind);
    if (!targetNode) return isException ? LeaveExceptionMenu() : 0;
    cFR_Node* target = targetNode->item;
    // The target works on what the element has selected; with nothing selected (reference type 0)
    // the menu's own context is passed on.
    target->context = GetSelectedRef().type != 0 ? GetSelectedRef() : node->context;
    if (isException) {
        const PtrList<cFR_Node>& open = menus.OpenNodes();
        for (PtrListNode<cFR_Node>* n = open.First(); n; n = n->next) {
            if (!n->item->IsMenu() || !n->item->HasId(target->Id(), target->Kind())) continue;
            // Nodes later in the open list are marked to exit without return before the target
            // runs again. With A, B and C open and A as target, B and C exit and A becomes active.
            for (PtrListNode<cFR_Node>* later = n->next; later; later = later->next) {
                later->item->SetExit(true);
                later->item->SetRet(false);
            }
            n->item->SetActive(true);
            n->item->Run(nullptr);
            break;
        }
        return LeaveExceptionMenu();
    }
    if (target != node && !target->HasId(node->Id(), node->Kind())) {
        if (node->Flag(cFR_Node::kCanPurge)) {
            if (cUI_System* system = cUI_System::Instance()) system->SoundManager().CloseAllStreams();
            menus.ResetMenuFlags();
        }
        // A menu with its return mark gets no exit mark and stays active only under a dialog. A
        // menu without it exits, unless the target is a dialog, in which case it is left alone. A
        // dialog takes the second branch whatever its return mark.
        if (node->GetRet() && !node->IsDialog()) {
            node->SetActive(target->IsDialog());
        } else if (!target->IsDialog()) {
            node->SetExit(true);
        }
        const bool chosen = GetSelectedRef().type != 0;
        menus.EnterNodeWith(target, this, chosen ? GetSelectedRef() : node->context, chosen, node);
        return 1;
    }
    PostReEntry(*sc);
    TriggerEventOnTree(sc->Elements(), kTriggerReEntry, false, false);
    return 1;
}

std::int32_t cUI_Element::NavigateBack() {
    cUI_Scene* sc = CurrentUIScene();
    if (!sc || sc->mode != cUI_Scene::kModeLive) return 1;
    if (!sc->flowNode) return 0;
    cFR_FlowSystem* flow = cFR_FlowSystem::Instance();
    if (!flow) return 0;
    cFR_Node* previous = flow->Menus().GetPreviousActiveMenu();
    if (!previous) return 1;
    sc->flowNode->SetExit(true);
    sc->flowNode->SetRet(false);
    previous->SetActive(true);
    previous->SetExit(false);
    auto* menu = static_cast<cFR_Menu*>(previous);
    // Focus is pointed at the current entry of the menu's focus list before Run, so input already
    // refers to the returning menu when it starts. The scene is asked for again after Run.
    if (cUI_Scene* back = menu->Scene())
        Input().focused = back->FocusList().At(back->FocusList().CurrentIndex());
    previous->Run(nullptr);
    if (cUI_Scene* back = menu->Scene()) {
        PostReEntry(*back);
        TriggerEventOnTree(back->Elements(), kTriggerReEntry, false, false);
        back->FocusList().MarkRebuild();
    }
    return 1;
}

// Lowers the exception whose menu shows the current scene. The walk stops at the first match, so
// the list is not followed further once LowerException has worked on it. No match still returns 1.
std::int32_t cUI_Element::LeaveExceptionMenu() {
    cFR_FlowSystem* flow = cFR_FlowSystem::Instance();
    if (!flow) return 3;
    cUI_Scene* sc = CurrentUIScene();
    if (!sc || sc->mode != cUI_Scene::kModeLive) return 1;
    cUI_MenuManager& menus = flow->Menus();
    for (PtrListNode<cUI_RTException>* n = menus.Exceptions().First(); n; n = n->next) {
        if (n->item->menu && n->item->menu->Scene() == sc) {
            menus.LowerException(n->item, false);
            break;
        }
    }
    return 1;
}

// The clump goes to the release queue instead of being freed here. The pointer is dropped in the
// same call, so a second call returns 0 and cannot queue it twice.
std::int32_t cUI_Element::ReleaseResource() {
    if (resource_ == nullptr) return 0;
    if (cUI_ReleaseQueue* queue = cUI_ReleaseQueue::Instance()) queue->ReleaseClump(resource_);
    resource_ = nullptr;
    SetFlagA(flag_a::kRebuildDirty, true);
    return 1;
}

}  // namespace varnok::ui
