#pragma once
// The frame's menus: the player's (resource 141: "&File" with "E&xit" and
// "Window" with the About command) and the developer's (resource 128: the
// file, edit, view, debug, memory, help and texture commands), and the
// About box the About command shows.

#include <cstdint>
#include <vector>

#include "platform/menu_bar.h"

namespace varnok::shell {

inline constexpr std::int32_t kPlayerMenuId = 141;
inline constexpr std::int32_t kDeveloperMenuId = 128;

// The standard commands the menus carry.
enum StandardCommand : std::int32_t {
    kCmdFileOpen = 57601,
    kCmdFileSave = 57603,
    kCmdEditCopy = 57634,
    kCmdEditCut = 57635,
    kCmdEditPaste = 57637,
    kCmdEditUndo = 57643,
    kCmdAbout = 57664,
    kCmdStatusBar = 59393,
};

// The menus of resource 141 or 128.
std::vector<platform::Menu> FrameMenus(std::int32_t resourceId);

// True for a command something handles; the menu shows the others disabled
// (the frame has no status bar and no editing).
bool CommandHandled(std::int32_t id);

// The About box (dialog 100), modally: the application's icon (control
// kAboutIcon), the caption, the legal notice's lines and OK.
inline constexpr std::int32_t kAboutIcon = 1000;
inline constexpr const char* kAboutNotice[] = {
    "Copyright \xA9 2006-2007. All rights reserved.",
    "Unauthorised copying, hiring, lending or public",
    "performance of this game is prohibited.",
};
void ShowAboutBox();

}  // namespace varnok::shell
