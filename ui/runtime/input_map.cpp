/*
 * Holds the chosen platform, a table of named actions with their pressed and released trigger
 * codes, and a list of screen sizes that platforms refer to by index. Start builds it all: it
 * resets, records the platform, adds the engine's video modes and copies in the actions. Reset
 * alone leaves the action table empty, so FindAction then answers null until Start has run.
 */
#include "ui/runtime/input_map.h"

#include <cstring>

#include "engine3d/core/engine.h"
#include "ui/runtime/trigger_codes.h"

namespace varnok::ui {

namespace {

// Platform numbers start at 1, so number p has its name at p - 1: "XBOX" is at index 2 and is
// platform 3. The order must not change.
constexpr const char* kPlatformNames[] = {"PC", "PS2", "XBOX", "GAMECUBE", "GAMEBOY", "GBA"};

struct ActionDef {
    const char* name;
    std::int32_t pressed;
    std::int32_t released;
};

// Start copies every row without counting the space left, so actions_ needs an entry for each row
// added here.
constexpr ActionDef kActions[] = {
    {"Accept", kTriggerAcceptPressed, kTriggerAcceptReleased},
    {"Cancel", kTriggerCancelPressed, kTriggerCancelReleased},
    {"Edit", kTriggerEditPressed, kTriggerEditReleased},
    {"Back", kTriggerBackPressed, kTriggerBackReleased},
    {"Left", kTriggerLeftPressed, kTriggerLeftReleased},
    {"Right", kTriggerRightPressed, kTriggerRightReleased},
    {"Up", kTriggerUpPressed, kTriggerUpReleased},
    {"Down", kTriggerDownPressed, kTriggerDownReleased},
    {"Next Tab Group", kTriggerNextTabGroupPressed, kTriggerNextTabGroupReleased},
    {"Prev Tab Group", kTriggerPrevTabGroupPressed, kTriggerPrevTabGroupReleased},
    {"Start", kTriggerStartPressed, kTriggerStartReleased},
    {"Select", kTriggerSelectPressed, kTriggerSelectReleased},
    {"Line Down", kTriggerLineDownPressed, kTriggerLineDownReleased},
    {"Line Up", kTriggerLineUpPressed, kTriggerLineUpReleased},
    {"Page Down", kTriggerPageDownPressed, kTriggerPageDownReleased},
    {"Page Up", kTriggerPageUpPressed, kTriggerPageUpReleased},
    {"Home", kTriggerHomePressed, kTriggerHomeReleased},
    {"End", kTriggerEndPressed, kTriggerEndReleased},
};

}  // namespace

void cUI_InputMap::Reset() {
    platform_ = kDefaultPlatform;
    actions_.fill(Action{});
    actionCount_ = 0;
    sizes_.fill(Size{});
    platformSize_.fill(0);
    // Added first so that it lands in slot 0. Every platformSize_ entry was just set to 0, so each
    // platform starts at 240 x 160; 640 x 512 takes slot 1.
    AddScreenSize(240, 160);
    AddScreenSize(640, 512);
}

void cUI_InputMap::Start(std::int32_t platform) {
    Reset();
    platform_ = platform;
    const std::int32_t modes = engine::GetVideoModeCount();
    for (std::int32_t i = 0; i < modes; ++i) {
        engine::VideoModeInfo info{};
        // Modes that differ only in other properties share one slot, and a mode that finds the
        // list full is left out without an error.
        if (engine::GetVideoModeInfo(&info, i)) AddScreenSize(info.width, info.height);
    }
    for (const ActionDef& def : kActions) {
        Action& a = actions_[static_cast<std::size_t>(actionCount_++)];
        // Reset zeroed the name and the copy stops one byte short, so a long name is cut but still
        // ends in a zero.
        std::strncpy(a.name.data(), def.name, a.name.size() - 1);
        a.pressed = def.pressed;
        a.released = def.released;
    }
}

const char* cUI_InputMap::GetPlatformName(std::int32_t platform) {
    if (platform < 1 || platform > kPlatforms) return "Unknown";
    return kPlatformNames[platform - 1];
}

// The match is exact, case included: "PS2" sets 2, while "ps2" or an unknown name leaves the
// platform unchanged.
void cUI_InputMap::SetPlatformByName(const char* name) {
    if (name == nullptr) return;
    for (std::int32_t p = 1; p <= kPlatforms; ++p) {
        if (std::strcmp(name, kPlatformNames[p - 1]) == 0) {
            platform_ = p;
            return;
        }
    }
}

std::int32_t cUI_InputMap::AddScreenSize(std::int32_t width, std::int32_t height) {
    // The whole list is searched for the size before a free slot is taken, so no size is stored
    // twice. Right after Reset, 640 x 512 answers 1 and a new size goes to slot 2.
    for (std::int32_t i = 0; i < kMaxSizes; ++i) {
        const Size& s = sizes_[static_cast<std::size_t>(i)];
        if (s.width != 0 && s.width == width && s.height == height) return i;
    }
    if (width == 0) return -1;  // a width of 0 marks a free slot and cannot be stored
    for (std::int32_t i = 0; i < kMaxSizes; ++i) {
        Size& s = sizes_[static_cast<std::size_t>(i)];
        if (s.width == 0) {
            s = Size{width, height};
            return i;
        }
    }
    return -1;
}

std::int32_t cUI_InputMap::SetPlatformScreenSize(std::int32_t platform, std::int32_t width,
                                                 std::int32_t height) {
    if (platform < 1 || platform > kPlatforms) return 0;
    const std::int32_t index = AddScreenSize(width, height);
    if (index < 0) return 0;
    // Indexed by the platform number itself, unlike the name table. A full list or a zero width
    // returns earlier and keeps the platform's previous size.
    platformSize_[static_cast<std::size_t>(platform)] = index;
    return 1;
}

// The pointer leads into the shared list, so a later Reset changes what it shows.
const cUI_InputMap::Size* cUI_InputMap::PlatformScreenSize(std::int32_t platform) const {
    if (platform < 1 || platform > kPlatforms) return nullptr;
    return &sizes_[static_cast<std::size_t>(platformSize_[static_cast<std::size_t>(platform)])];
}

const cUI_InputMap::Action* cUI_InputMap::FindAction(std::int32_t code) const {
    for (const Action& a : actions_) {
        // The name test skips unfilled entries, whose codes must not match. Either code finds the
        // action, so the caller compares the code to tell press from release; the first match
        // wins.
        if (a.name[0] != '\0' && (a.pressed == code || a.released == code)) return &a;
    }
    return nullptr;
}

}  // namespace varnok::ui
