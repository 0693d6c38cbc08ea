#pragma once
// What a key or a mouse button does to the current scene once the view has
// it: the key table (virtual key, input action, the messages posted when the
// focused element does not take the press or the release), and the left and
// right buttons on the element the view found under the pointer. The window's
// view and the headless drivers of the menus (which find their element by
// name) share them, so both act as a person's input does. Main thread only.

#include <cstdint>

#include "ui/elements/element.h"

namespace varnok::ui {

class cUI_Scene;

// The receivers of key and wheel messages: the focused element's scope, and
// for the press of the four paging keys the scope one above it.
inline constexpr std::uint32_t kKeyTarget = 312;
inline constexpr std::uint32_t kPageTarget = 313;
// The flags word of mouse and wheel messages (keys carry 0).
inline constexpr std::uint32_t kMouseFlags = 2;

// A row of the key table: virtual key, input action, the messages posted
// when the focused element does not take the press or the release (0:
// none), whether the press message goes to the paging target, and whether
// the row is dead while a pop-up tree menu is open.
struct KeyRow {
    std::int32_t key;
    std::int32_t action;
    std::int32_t press;
    std::int32_t release;
    bool pageTarget;
    bool popup;
};

// The row of a virtual key, or null.
const KeyRow* FindKey(std::int32_t key);

// Posts a message of the person's ("User") to the scene's queue.
void PostPersonInput(cUI_Scene& scene, std::int32_t code, std::uint32_t receiver, std::uint32_t flags);
// The scene takes keys while it runs and belongs to the active menu.
bool SceneTakesKeys(cUI_Scene& scene);
// The hub's or a context menu's pop-up is open.
bool PopupOpen();

// A `hit` on a hub that is closing (its row taken or refused) counts as a
// hit on nothing, and every key and button release first drops such a hub
// (SettleHubTreeMenu); a button's press leaves it to the release, which
// may be handed the element the press was.
//
// A key of the table pressed or released on the scene: nothing when the
// scene takes no keys or the row is dead under an open pop-up; else the
// input action goes to the focused element, and its message to the scene
// when nothing takes it. Backspace released closes an open hub instead.
void KeyPressed(cUI_Scene& scene, const KeyRow& row);
void KeyReleased(cUI_Scene& scene, const KeyRow& row);

// The left button pressed or released over `hit` (null: over nothing) at a
// point of the virtual screen. A release over an element gives it the
// focus and the click (a click on a context menu's row ends at the menu's
// owner, which takes the row under the pointer); a release over nothing
// closes an open context menu, else an open hub.
void LeftButtonPressed(cUI_Scene& scene, cUI_Element* hit, Float3 point);
void LeftButtonReleased(cUI_Scene& scene, cUI_Element* hit, Float3 point);
// The right button pressed or released over `hit` (null: over nothing).
// The release steps out of the innermost open pop-up menu; with none open
// it opens the menu of the element's object (or posts its release), then
// goes back as Backspace does.
void RightButtonPressed(cUI_Scene& scene, cUI_Element* hit);
void RightButtonReleased(cUI_Scene& scene, cUI_Element* hit, Float3 point);

}  // namespace varnok::ui
