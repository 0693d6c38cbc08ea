/*
 * Passes each input action through a chain of checks (a closing hub menu, blocked actions, a
 * missing focus, the repeat rule) and hands what is left to a handler of the focused element. One
 * shared InputState carries the focus, the blocks, the repeat counter and the hub tree menu from
 * call to call. A delivered press blocks the other actions afterwards, and under the repeat rule a
 * release clears the blocks. The hub functions own the menu and must put the focus right before
 * they delete it.
 */
#include "ui/runtime/input_dispatch.h"

#include "ui/elements/element.h"
#include "ui/elements/nav_store.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/focus_list.h"
#include "ui/runtime/game_facts.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

InputState g_input;
std::uint32_t g_commands = 0;

// Null without a UI system or a current scene, so callers test the result before they move the
// focus.
cUI_FocusList* CurrentFocusList() {
    cUI_System* system = cUI_System::Instance();
    cUI_Scene* scene = system ? system->CurrentScene() : nullptr;
    return scene ? &scene->FocusList() : nullptr;
}

void ClearBlocks() {
    g_input.blocks.fill(0);
}

// A direction: the element's answer, else the focus list moves on a press.
std::int32_t Direction(std::int32_t handled, bool pressed, std::int32_t (cUI_FocusList::*move)()) {
    // Only a press moves the focus; without that test the release of the same key would move it a
    // second time.
    if (handled == 0 && pressed) {
        if (cUI_FocusList* list = CurrentFocusList()) (list->*move)();
    }
    // The answer is 1 even when nothing moved, so a direction sent to a focused element never
    // counts as unhandled.
    return 1;
}

std::int32_t Deliver(cUI_Element* e, std::int32_t action, std::int32_t state, float scale) {
    const bool pressed = state == 1;
    // Taken before the null test because the hub menu must open even when no element has the
    // focus; DispatchInput lets this action through for the same reason.
    if (action == kActionHub) return ToggleHubTreeMenu(state);
    if (e == nullptr) return 0;
    switch (action) {
        case kActionLeft:
            return Direction(e->OnLeft(pressed, scale), pressed, &cUI_FocusList::MoveLeft);
        case kActionRight:
            return Direction(e->OnRight(pressed, scale), pressed, &cUI_FocusList::MoveRight);
        case kActionUp:
            return Direction(e->OnUp(pressed, scale), pressed, &cUI_FocusList::MoveUp);
        case kActionDown:
            return Direction(e->OnDown(pressed, scale), pressed, &cUI_FocusList::MoveDown);
        // For actions 5 to 10 the handler's own answer is dropped and the action counts as used.
        case kAction5:
            e->OnAction5(pressed, scale);
            return 1;
        case kAction6:
            e->OnAction6(pressed, scale);
            return 1;
        case kActionHome:
            e->OnHome(pressed);
            return 1;
        case kActionEnd:
            e->OnEnd(pressed);
            return 1;
        case kActionPageUp:
            e->OnPageUp(pressed);
            return 1;
        case kActionPageDown:
            e->OnPageDown(pressed);
            return 1;
        case kActionAccept:
            return e->OnAccept(pressed, 0.0f);
        case kActionBack:
            return e->OnBack(pressed);
        case kActionEdit:
            return e->OnEdit(pressed);
        case kActionPrevTabGroup:
        case kActionNextTabGroup:
            // An open context menu swallows both tab group actions. Otherwise the element is asked
            // on press and release, but the focus list steps in only on a release the element did
            // not use, unlike directions, which act on the press.
            if (g_input.contextMenu == nullptr) {
                const std::int32_t handled =
                    action == kActionPrevTabGroup ? e->OnPrevTabGroup(pressed) : e->OnNextTabGroup(pressed);
                if (handled == 0 && state == 0) {
                    if (cUI_FocusList* list = CurrentFocusList()) {
                        if (action == kActionPrevTabGroup)
                            list->FocusFirst();
                        else
                            list->FocusLast();
                    }
                }
            }
            return 1;
        case kActionContext:
            return e->OnContextAction(pressed, 0.0f);
        case kActionCancel:
            return e->OnCancel(pressed);
        default:
            return 1;
    }
}

}  // namespace

InputState& Input() {
    return g_input;
}

std::uint32_t CommandCount() {
    return g_commands;
}

void NoteCommand() {
    ++g_commands;
}

void ResetInputBlocks() {
    ClearBlocks();
}

void RestoreInputBlocks() {
    g_input.blocks = g_input.savedBlocks;
}

void ResetInputState() {
    ClearBlocks();
    g_input.savedBlocks.fill(0);
    g_input.focused = nullptr;
    g_input.repeating = 0;
    g_input.lastReleased = 0;
    g_input.repeatCounter = 0;
}

std::int32_t DispatchInput(std::int32_t action, std::int32_t state, std::int32_t, std::int32_t, float scale) {
    if (action < 0 || action >= kInputActions) return 0;
    // Must run before the focus is read: dropping the menu can clear the focus, and the null test
    // below then answers 0 instead of delivering to a deleted menu.
    SettleHubTreeMenu();
    // Counted before the block test, so blocked presses and held-key repeats add to the count too.
    if (state == 1) NoteCommand();
    if (g_input.blocks[static_cast<std::size_t>(action)] != 0) return 1;
    if (g_input.focused == nullptr && action != kActionHub) {
        g_input.repeatCounter = 0;
        return 0;
    }
    // Actions 5 and 6 skip the repeat rule: each call that is not blocked is delivered, and the
    // action being repeated stays as it was.
    if (action != 5 && action != 6) {
        if (action != g_input.repeating) {
            g_input.repeatCounter = 0;
            if (state != 1) {
                // A release of an action that is not held is swallowed.
                g_input.repeating = 0;
                ClearBlocks();
                return 1;
            }
            g_input.repeating = action;
        } else if (state == 1) {
            // A held action goes through on every second repeat.
            if (g_input.repeatCounter <= 0) {
                // With a key held down, call 1 is new and delivered, call 2 finds the counter at
                // 0, raises it to 1 and stops here, and call 3 finds 1, sets it back to 0 and is
                // delivered. Calls 1, 3 and 5 therefore go through.
                ++g_input.repeatCounter;
                return 1;
            }
            g_input.repeatCounter = 0;
        } else {
            // Cleared before delivery, so the handler runs with the blocks open and the next press
            // of this action counts as new, not as a repeat.
            g_input.repeating = 0;
            g_input.repeatCounter = 0;
            ClearBlocks();
            if (state == 0) g_input.lastReleased = action;
        }
    }
    const std::int32_t result = Deliver(g_input.focused, action, state, scale);
    if (state != 0) {
        // A press of action 11 leaves its own entry at 0 and the other 18 at 1, the hub's
        // included. This follows Deliver, so it overrides any change a handler made to the blocks.
        g_input.blocks.fill(1);
        g_input.blocks[static_cast<std::size_t>(action)] = 0;
    }
    return result;
}

void DropHubTreeMenu() {
    if (g_input.hubTreeMenu == nullptr) return;
    if (g_input.focused == g_input.hubTreeMenu) g_input.focused = nullptr;
    delete g_input.hubTreeMenu;
    g_input.hubTreeMenu = nullptr;
    g_input.focusBeforeHub = nullptr;
}

// The focus is moved off the menu before the delete, and the menu pointer is null before
// OnFocusGained runs, so that handler sees the hub as closed. With no earlier focus to give back,
// a focus on the menu becomes null and nothing is notified.
void CloseHubTreeMenu() {
    if (!g_input.hubTreeMenu) return;
    if (g_input.focusBeforeHub) g_input.focused = g_input.focusBeforeHub;
    if (g_input.focused == g_input.hubTreeMenu) g_input.focused = nullptr;
    delete g_input.hubTreeMenu;
    g_input.hubTreeMenu = nullptr;
    if (cUI_Element* e = g_input.focused) {
        e->OnFocusGained();
        if (cUI_FocusList* list = CurrentFocusList()) list->SetFocus(e);
    }
    g_input.focusBeforeHub = nullptr;
}

// The cast gives null for no menu and for an element of another class, so both answer false.
bool HubTreeMenuClosing() {
    const auto* menu = dynamic_cast<const cUI_TreeMenu*>(g_input.hubTreeMenu);
    return menu && menu->CloseRequested();
}

// The climb ends at the first ancestor that is not a tree menu, so a tree menu whose chain does
// not reach the hub answers false.
bool IsHubTreeMenuNode(const cUI_Element* element) {
    if (!element || !g_input.hubTreeMenu || element->Kind() != kKindTreeMenu) return false;
    // Sub-menus are reached through their openers up to the hub.
    for (const cUI_Element* up = element; up && up->Kind() == kKindTreeMenu; up = up->GetParent()) {
        if (up == g_input.hubTreeMenu) return true;
    }
    return false;
}

void SettleHubTreeMenu() {
    if (HubTreeMenuClosing()) DropHubTreeMenu();
}

std::int32_t ToggleHubTreeMenu(std::int32_t state) {
    if (state != 0) return 1;
    SettleHubTreeMenu();
    cFR_FlowSystem* flow = cFR_FlowSystem::Instance();
    if (CurrentGameState() != GameState::kStarted || CurrentUserRef().IsNull()) return 1;
    if (!flow || !flow->Menus().IsExceptionEnabled("HubSystem") || flow->systemMenuDrawn) return 1;
    if (g_input.hubTreeMenu) {
        CloseHubTreeMenu();
        return 1;
    }
    // Tested after the closing branch, so an open dialog stops a new menu but not the closing of
    // one already open.
    if (flow->Menus().HasOpenDialog()) return 1;
    cUI_TreeMenu* menu = CreateTreeMenu(1, nullptr, nullptr);
    if (!menu) return 1;
    menu->SetHasFocus(true);
    g_input.hubTreeMenu = menu;
    // Saved before the menu becomes the input target, so it holds the element that
    // CloseHubTreeMenu gives the focus back to.
    g_input.focusBeforeHub = g_input.focused;
    menu->MakeInputTarget(0, 0);
    menu->SetWorldPosition({0, 50, -1}, true);
    return 1;
}

}  // namespace varnok::ui
