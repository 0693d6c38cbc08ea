#pragma once
// Input dispatch: the shell turns keys into input actions 1..18 with a state
// (1 pressed or repeated, 0 released) and hands them to DispatchInput, which
// delivers them to the focused element with its own auto-repeat rule and
// moves the focus through the current scene's focus list when a direction
// is not used by the element. While one action is held every other action is
// blocked until it is released.

#include <array>
#include <cstdint>

namespace varnok::ui {

class cUI_Element;

inline constexpr std::int32_t kInputActions = 19;  // action numbers 0..18
// The actions the shell's key table hands over (each calls the focused
// element's handler of that name); 5 and 6 have no key of their own.
inline constexpr std::int32_t kActionLeft = 1;
inline constexpr std::int32_t kActionRight = 2;
inline constexpr std::int32_t kActionUp = 3;
inline constexpr std::int32_t kActionDown = 4;
inline constexpr std::int32_t kAction5 = 5;
inline constexpr std::int32_t kAction6 = 6;
inline constexpr std::int32_t kActionHome = 7;
inline constexpr std::int32_t kActionEnd = 8;
inline constexpr std::int32_t kActionPageUp = 9;
inline constexpr std::int32_t kActionPageDown = 10;
inline constexpr std::int32_t kActionAccept = 11;
inline constexpr std::int32_t kActionBack = 12;
inline constexpr std::int32_t kActionEdit = 13;
inline constexpr std::int32_t kActionPrevTabGroup = 14;
inline constexpr std::int32_t kActionNextTabGroup = 15;
inline constexpr std::int32_t kActionContext = 16;
inline constexpr std::int32_t kActionCancel = 17;
// Opens and closes the hub tree menu.
inline constexpr std::int32_t kActionHub = 18;

struct InputState {
    std::array<std::int32_t, kInputActions> blocks{};
    std::array<std::int32_t, kInputActions> savedBlocks{};
    cUI_Element* focused = nullptr;
    std::int32_t repeating = 0;
    std::int32_t lastReleased = 0;
    std::int32_t repeatCounter = 0;
    // The hub tree menu while it is open (owned), the focus to give back
    // when it closes, and an open context tree menu.
    cUI_Element* hubTreeMenu = nullptr;
    cUI_Element* focusBeforeHub = nullptr;
    cUI_Element* contextMenu = nullptr;
};

// The one input state of the program.
InputState& Input();

// The person's commands so far: every key action pressed (counted by
// DispatchInput) and every mouse button pressed or wheel turned in the view
// (noted by the shell). A word that stands until the person's next command
// keeps the count it was shown at.
std::uint32_t CommandCount();
void NoteCommand();

// 0 when nothing has the focus (and the action is not 18): the shell then
// posts the action's event code. Otherwise 1 or the element handler's answer.
// An action outside 0..18 answers 0.
std::int32_t DispatchInput(std::int32_t action, std::int32_t state, std::int32_t unused1,
                           std::int32_t unused2, float scale);
void ResetInputBlocks();
void RestoreInputBlocks();
// Blocks, saved blocks, focused element, repeating and last released
// action and the repeat counter cleared; the hub pointers stay.
void ResetInputState();
// Acts on release only: closes the open hub tree menu, or opens one while a
// game runs with a current user, "HubSystem" is enabled, no system menu was
// drawn this frame and no dialog is open (a hub that is closing counts as
// closed: it goes, and a new one opens). 1.
std::int32_t ToggleHubTreeMenu(std::int32_t state);
// Closes an open hub tree menu: the focus goes back to the element that had
// it before the menu opened (when there was one), which gains it again.
void CloseHubTreeMenu();
// Deletes an open hub tree menu without restoring the focus (exception menus
// and the UI's stop close it this way).
void DropHubTreeMenu();
// True while the open hub tree menu has asked to close (it took a row, or
// its row was refused) and the next frame's drawing has not dropped it yet.
bool HubTreeMenuClosing();
// True for the open hub tree menu and its open sub-menus.
bool IsHubTreeMenuNode(const cUI_Element* element);
// Drops a closing hub tree menu now, as the next frame's drawing would: an
// input that comes before that frame (a quick click or key after the row)
// acts on what the close leaves, and none is spent on the closing menu.
// Every input calls it before it finds its element.
void SettleHubTreeMenu();

}  // namespace varnok::ui
