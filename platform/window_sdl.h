#pragma once
// What the SDL backend tells about its windows beyond the Window interface.

#include <cstdint>

#include "platform/window.h"

namespace varnok::platform {

// The SDL window id of an SDL-backed window (the id its events carry), or 0
// for a window of another backend or a build without SDL.
std::uint32_t SdlWindowId(const Window* window);

// True when SDL's video runs on a driver that shows nothing to a person
// ("dummy" or "offscreen", which SDL falls back to without a display); false
// with a real display or while SDL's video is not running.
bool SdlVideoIsOffscreen();

}  // namespace varnok::platform
