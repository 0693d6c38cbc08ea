// The navigation data store's runtime side: which world object its field
// works on, the field callback runs and the focus link.
#include "ui/elements/element.h"
#include "ui/elements/nav_store.h"
#include "ui/elements/sheet_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/field_request_cases.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/focus_list.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// Both sources are null until set, and the getters then answer with the empty reference.
CurrentUserRefSource g_user_ref = nullptr;
CurrentUserRefSource g_user_club_ref = nullptr;

bool IsEmpty(ObjectRef ref) {
    // One zero part is enough: a reference with a type but index 0 still counts as empty.
    return ref.type == 0 || ref.index == 0;
}

DataFieldCallback Callback(const cUI_NavStore& store) {
    cUI_DataRegistry* registry = cUI_DataRegistry::Instance();
    return registry ? registry->GetCallback(store.GetContext(), store.GetField()) : nullptr;
}

// Gives GetFieldInfo something to refer to when there is no registry; it lives as long as the
// program, so the returned reference stays valid.
const DataNameEntry kNoEntry{};

}  // namespace

void SetCurrentUserRefSource(CurrentUserRefSource source) {
    g_user_ref = source;
}

ObjectRef CurrentUserRef() {
    return g_user_ref ? g_user_ref() : ObjectRef{};
}

void SetCurrentUserClubRefSource(CurrentUserRefSource source) {
    g_user_club_ref = source;
}

ObjectRef CurrentUserClubRef() {
    return g_user_club_ref ? g_user_club_ref() : ObjectRef{};
}

cUI_Element* cUI_NavStore::GetDataParent() {
    auto* cached = static_cast<cUI_Element*>(dataParentCache);
    if (cached && cached->IdWord() == dataParent) return cached;
    // Cleared before the early return below, so a changed data parent never leaves the old element
    // cached. A failed search also stores null, and the next call searches again.
    dataParentCache = nullptr;
    cUI_Scene* scene = CurrentUIScene();
    if (!scene || !IsValidElementRef(dataParent)) return nullptr;
    cUI_Element* found = scene->FindElementById(dataParent);
    dataParentCache = found;
    return found;
}

ObjectRef cUI_NavStore::ResolveContext() {
    cUI_Scene* scene = CurrentUIScene();
    const cFR_Menu* node = scene ? scene->flowNode : nullptr;
    ObjectRef ref{};
    if (cUI_Element* dp = GetDataParent()) {
        cUI_SheetSource* rows = dp->GetRowSource();
        const bool hasRows = rows && rows->RowCount() > 0;
        // A parent selection of -1 follows this store's own index into the parent's rows; any
        // other value picks a marked row. With -1 and no rows the reference stays empty and the
        // flow node's context is taken.
        if (parentSelection == -1) {
            if (hasRows) ref = rows->GetRowRef(index);
        } else {
            ref = hasRows ? rows->GetMarkedRowRef(parentSelection) : dp->GetSelectedRef();
        }
        if (node && IsEmpty(ref)) ref = node->context;
        return ref;
    }
    ref = storedContext;
    // Must come before the empty test, since a plain value with index 0 would count as empty and
    // be replaced by a context.
    if (ref.type == ObjectType::kPlainValue) return ref;
    // An empty stored reference takes the scene's current object, and when
    // that is missing or empty too, the current user.
    if (IsEmpty(ref) && node) ref = node->context;
    if (IsEmpty(ref)) ref = CurrentUserRef();
    return ref;
}

ObjectRef cUI_NavStore::FindRefOfType(std::uint8_t type, cUI_Element* element) {
    // The data-parent chain of a scene is short; the bound keeps a cycle of
    // data parents from looping.
    for (int depth = 0; element && depth < 64; ++depth) {
        // The element's own selection is asked first, so the nearest match up the chain wins.
        if (element->GetSelectedRef().type == type) return element->GetSelectedRef();
        element = element->GetNavStore().GetDataParent();
    }
    return ObjectRef{};
}

// Resolving the context may search the scene and refresh the data-parent cache, so this can change
// the store.
FieldCallerState cUI_NavStore::CallerState(const cUI_FieldRequest& request) {
    FieldCallerState state;
    state.owner = request.owner;
    state.holder = request.owner ? request.owner->GetRowSource() : nullptr;
    state.contextRef = ResolveContext();
    state.navIndex = index;
    return state;
}

std::int32_t cUI_NavStore::RunFieldCallback(cUI_FieldRequest& request, bool useOwnRequest) {
    DataFieldCallback callback = Callback(*this);
    if (!callback) return 0;
    FieldCallerState state = CallerState(request);
    // Taken from the caller's request before FillFieldRequest is given that same request.
    state.mark = request.mode != 0;
    std::int32_t result = 0;
    if (useOwnRequest) {
        cUI_FieldRequest own;
        FillFieldRequest(own, FieldCaller::kElementCount, state);
        result = callback(&own);
        // Only the row is handed back; the rest of the caller's request stays as it was.
        request.row = own.row;
    } else {
        FillFieldRequest(request, FieldCaller::kElementOther, state);
        result = callback(&request);
    }
    // Set after the callback whatever it answers, but not on the early return without one. The bit
    // therefore tells a callback that answered 0 from a missing one, provided it was clear before.
    SetRefreshed(true);
    return result;
}

std::int32_t cUI_NavStore::RunSelectionBoxCallback(cUI_FieldRequest& request, std::int32_t selectedItem,
                                                   std::int32_t queuedStep) {
    DataFieldCallback callback = Callback(*this);
    if (!callback) return 0;
    FieldCallerState state = CallerState(request);
    state.selectedItem = selectedItem;
    state.queuedStep = queuedStep;
    FillFieldRequest(request, FieldCaller::kSelectionBox, state);
    const std::int32_t result = callback(&request);
    SetRefreshed(true);
    return result;
}

std::int32_t cUI_NavStore::RunFieldCallbackForSheet(cUI_Element* element, cUI_SheetSource* source) {
    DataFieldCallback callback = Callback(*this);
    if (!callback) {
        // The rows are emptied also when no callback fills them again.
        if (source) source->ResetSource();
        return 0;
    }
    // Built by hand instead of through CallerState because the rows go to the given source, not to
    // the element's own row source. The store's index is not passed on, and the refreshed bit is
    // left alone.
    FieldCallerState state;
    state.owner = element;
    state.holder = source;
    state.contextRef = ResolveContext();
    cUI_FieldRequest request;
    FillFieldRequest(request, FieldCaller::kElementList, state);
    return callback(&request);
}

const DataNameEntry& cUI_NavStore::GetFieldInfo() const {
    cUI_DataRegistry* registry = cUI_DataRegistry::Instance();
    return registry ? registry->Field(GetField()) : kNoEntry;
}

std::int32_t cUI_NavStore::ApplyFocusLink() {
    if (!IsValidElementRef(focusLink)) return 0;
    cUI_Scene* scene = CurrentUIScene();
    if (!scene) return 0;
    cUI_Element* linked = scene->FindElementById(focusLink);
    if (!linked) return 0;
    // A link to an element inside a menu is treated as a link to that menu, so the focus goes to
    // the menu's candidate and not necessarily to the linked element.
    cUI_Element* menu = linked->Kind() == kKindMenu ? linked : linked->FindOwnerMenu(false);
    if (menu) {
        cUI_Element* found = scene->FindElementById(menu->IdWord());
        // The link itself was resolved, so the answer is still 1 although the focus does not move.
        if (!found) return 1;
        cUI_Element* best = nullptr;
        cUI_Element* candidate = cUI_Element::FindFocusCandidate(found->GetChildren(), best);
        scene->FocusList().SelectInitial(candidate);
        return 1;
    }
    // Outside a menu the linked element gets the focus itself, after the list has been rebuilt so
    // that the rebuild cannot follow and disturb the choice.
    scene->FocusList().Rebuild(false);
    scene->FocusList().SetFocus(linked);
    return 1;
}

bool cUI_NavStore::CheckAutoDirty() {
    if (autoDirty == 0) return false;
    // With autoDirty 3 the counter goes to 1 and 2 with false, then reaches 3, returns true and
    // starts again at 0. With 1 every call returns true.
    if (++autoDirtyCounter < autoDirty) return false;
    autoDirtyCounter = 0;
    return true;
}

}  // namespace varnok::ui
