/*
 * Turns a scene's key and mouse input into direct calls, menu changes and posted messages. Key and
 * left-button handlers offer the input to a direct handler first, and only a result of 0 leads to
 * a message, which then waits in the scene's queue for a dispatch. A hub menu that is closing is
 * settled before a key or a button release is handled, while a button press only looks past its
 * elements. Which menus are open is read from the shared state behind Input().
 */
#include "ui/runtime/view_actions.h"

#include "platform/window.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/focus_list.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/trigger_codes.h"
#include "ui/runtime/ui_message.h"

namespace varnok::ui {

namespace {

// Marks a table row that posts nothing for that edge; the key handlers test for it before posting.
constexpr std::int32_t kNoMessage = 0;

// FindKey returns the first row that matches, so a key needs a single row. Several keys may share
// an action, as '0' and the numpad 0 do. Space has no message at either edge and acts through
// DispatchInput alone.
constexpr KeyRow kKeyTable[] = {
    {platform::kKeyBackspace, kActionBack, kTriggerBackPressed, kTriggerBackReleased, false, false},
    {platform::kKeyEnter, kActionAccept, kTriggerAcceptPressed, kTriggerAcceptReleased, false, false},
    {platform::kKeySpace, kActionHub, kNoMessage, kNoMessage, false, false},
    {platform::kKeyPageUp, kActionPageUp, kTriggerPageUpPressed, kTriggerPageUpReleased, true, true},
    {platform::kKeyPageDown, kActionPageDown, kTriggerPageDownPressed, kTriggerPageDownReleased, true, true},
    // End posts its press code on the release too.
    {platform::kKeyEnd, kActionEnd, kTriggerEndPressed, kTriggerEndPressed, true, true},
    {platform::kKeyHome, kActionHome, kTriggerHomePressed, kTriggerHomeReleased, true, true},
    {platform::kKeyLeft, kActionLeft, kTriggerLeftPressed, kTriggerLeftReleased, false, false},
    {platform::kKeyUp, kActionUp, kTriggerUpPressed, kTriggerUpReleased, false, false},
    {platform::kKeyRight, kActionRight, kTriggerRightPressed, kTriggerRightReleased, false, false},
    {platform::kKeyDown, kActionDown, kTriggerDownPressed, kTriggerDownReleased, false, false},
    {platform::kKeyDelete, kActionCancel, kTriggerCancelPressed, kTriggerCancelReleased, false, false},
    {'0', kActionContext, kTriggerEditPressed, kNoMessage, false, false},
    {platform::kKeyNumpad0, kActionContext, kTriggerEditPressed, kNoMessage, false, false},
    {'9', kActionEdit, kTriggerEditPressed, kTriggerEditReleased, false, false},
    {platform::kKeyNumpadPlus, kActionNextTabGroup, kTriggerNextTabGroupPressed, kTriggerNextTabGroupReleased,
     false, true},
    {platform::kKeyEquals, kActionNextTabGroup, kTriggerNextTabGroupPressed, kTriggerNextTabGroupReleased,
     false, true},
    {platform::kKeyNumpadMinus, kActionPrevTabGroup, kTriggerPrevTabGroupPressed,
     kTriggerPrevTabGroupReleased, false, true},
    {platform::kKeyMinus, kActionPrevTabGroup, kTriggerPrevTabGroupPressed, kTriggerPrevTabGroupReleased,
     false, true},
};

// The element that ends a click: for a tree menu, the outermost tree
// menu's opener unless that menu is the hub's.
cUI_Element* ClickTarget(cUI_Element* hit) {
    // The hit must not be null here. The kind test is also what makes the cast below valid.
    if (hit->Kind() != kKindTreeMenu) return hit;
    cUI_TreeMenu* root = FindRootMenu(static_cast<cUI_TreeMenu*>(hit));
    if (root && (root->MenuFlags() & cUI_TreeMenu::kLargeStyle) == 0 && root->GetParent())
        return root->GetParent();
    // A tree menu of the hub, or one whose root has no parent, takes the click itself.
    return hit;
}

// A point on a hub that is closing is a point on nothing.
cUI_Element* PastClosingHub(cUI_Element* hit) {
    return HubTreeMenuClosing() && IsHubTreeMenuNode(hit) ? nullptr : hit;
}

// An input that comes while the hub is closing meets what its close
// leaves: the hub goes first. A button's press leaves it for the release,
// so that a driver may hand the release the element it pressed.
cUI_Element* Settled(cUI_Element* hit) {
    // Has to come before the settling: afterwards the hub is no longer closing, and a hit on one
    // of its elements would pass as an ordinary one.
    hit = PastClosingHub(hit);
    SettleHubTreeMenu();
    return hit;
}

}  // namespace

const KeyRow* FindKey(std::int32_t key) {
    for (const KeyRow& row : kKeyTable)
        if (row.key == key) return &row;
    return nullptr;
}

// Direction 0 keeps the message from being forwarded, and -1 is the resting value of value C.
// Nothing is delivered during the call.
void PostPersonInput(cUI_Scene& scene, std::int32_t code, std::uint32_t receiver, std::uint32_t flags) {
    PostUIMessage(scene.Messages(), code, kUserSender, receiver, 0, flags, 0, 0, -1);
}

bool SceneTakesKeys(cUI_Scene& scene) {
    cFR_FlowSystem* flow = cFR_FlowSystem::Instance();
    // The flow node is tested for null so that a scene without one does not match a flow that has
    // no active menu.
    return scene.mode == cUI_Scene::kModeLive && flow && scene.flowNode &&
           flow->Menus().GetActiveMenu() == scene.flowNode;
}

bool PopupOpen() {
    return Input().hubTreeMenu != nullptr || Input().contextMenu != nullptr;
}

void KeyPressed(cUI_Scene& scene, const KeyRow& row) {
    // Settled before PopupOpen is asked, so a hub on its way out does not block the keys marked
    // `popup`.
    SettleHubTreeMenu();
    if (!SceneTakesKeys(scene) || (row.popup && PopupOpen())) return;
    // The second argument is 1 for a press and 0 for a release. Only the press can go to
    // kPageTarget; the release of the same key goes to kKeyTarget.
    if (DispatchInput(row.action, 1, 0, 0, 1.0f) == 0 && row.press != kNoMessage)
        PostPersonInput(scene, row.press, row.pageTarget ? kPageTarget : kKeyTarget, 0);
}

void KeyReleased(cUI_Scene& scene, const KeyRow& row) {
    SettleHubTreeMenu();
    if (!SceneTakesKeys(scene) || (row.popup && PopupOpen())) return;
    // Returns before the dispatch, so neither the back action nor its release message follows. The
    // test comes after SceneTakesKeys, so a scene without the keys leaves the hub open.
    if (row.key == platform::kKeyBackspace && Input().hubTreeMenu) {
        // Backspace closes the hub's menu and gives the focus back.
        CloseHubTreeMenu();
        RestoreInputBlocks();
        return;
    }
    if (DispatchInput(row.action, 0, 0, 0, 1.0f) == 0 && row.release != kNoMessage)
        PostPersonInput(scene, row.release, kKeyTarget, 0);
}

void LeftButtonPressed(cUI_Scene& scene, cUI_Element* hit, Float3 point) {
    hit = PastClosingHub(hit);
    // A press on nothing does nothing; open menus are closed by the release.
    if (hit && hit->OnMouseButton(true, 1.0f, point) == 0)
        PostPersonInput(scene, kTriggerAcceptPressed, hit->IdWord(), kMouseFlags);
}

void LeftButtonReleased(cUI_Scene& scene, cUI_Element* hit, Float3 point) {
    hit = Settled(hit);
    if (hit) {
        // The focus goes to the element under the pointer, even when the click itself ends at a
        // menu's owner.
        scene.FocusList().SetFocus(hit);
        cUI_Element* target = ClickTarget(hit);
        // A click on a context menu's row ends at the menu's owner, which
        // takes the menu's cursor row: the row under the pointer.
        if (target != hit) static_cast<cUI_TreeMenu*>(hit)->TakeFocusAt(point.x, point.y);
        // The target can differ from the hit, and both the call and the message go to it. For a
        // row of a context menu that is the element which opened the menu.
        if (target->OnMouseButton(false, 1.0f, point) == 0)
            PostPersonInput(scene, kTriggerAcceptReleased, target->IdWord(), kMouseFlags);
        return;
    }
    // A release on nothing closes one menu at most: the context menu if there is one, else the
    // hub.
    if (Input().contextMenu) {
        CloseOpenContextMenu();
    } else if (Input().hubTreeMenu) {
        DropHubTreeMenu();
    }
}

void RightButtonPressed(cUI_Scene& scene, cUI_Element* hit) {
    hit = PastClosingHub(hit);
    if (hit) PostPersonInput(scene, kTriggerRightButtonDown, hit->IdWord(), kMouseFlags);
}

void RightButtonReleased(cUI_Scene& scene, cUI_Element* hit, Float3 point) {
    hit = Settled(hit);
    InputState& input = Input();
    // The hub comes before a context menu. While either is open this branch returns on every path,
    // so the element under the pointer gets no context action and no back message is posted.
    if (cUI_Element* popup = input.hubTreeMenu ? input.hubTreeMenu : input.contextMenu) {
        // The right button steps out of the innermost open menu.
        cUI_TreeMenu* node = FindInnermostSubmenu(static_cast<cUI_TreeMenu*>(popup));
        if (!node) return;
        if ((node->MenuFlags() & cUI_TreeMenu::kLargeStyle) != 0) {
            ToggleHubTreeMenu(0);
            return;
        }
        cUI_Element* parent = node->GetParent();
        // Three cases by parent: an ordinary element with a valid id word closes its context menu,
        // a tree menu closes its submenus and so this one, and without a parent nothing happens.
        if (parent && parent->Kind() != kKindTreeMenu && IsValidElementKey(parent->IdWord())) {
            parent->CloseContextMenu();
        } else if (parent && parent->Kind() == kKindTreeMenu) {
            CloseSubmenus(static_cast<cUI_TreeMenu*>(parent));
        }
        return;
    }
    if (hit) {
        if (hit->OnContextActionAt(false, point) == 0)
            PostPersonInput(scene, kTriggerRightButtonReleased, hit->IdWord(), kMouseFlags);
    }
    // Posted whether or not an element was hit, so a right click that the element leaves unhandled
    // queues two messages.
    PostPersonInput(scene, kTriggerBackReleased, kKeyTarget, kMouseFlags);
}

}  // namespace varnok::ui
