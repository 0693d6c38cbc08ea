#pragma once
// The SDL window backend (platform/sdl/, linked only by the programs that open
// a window) and what it tells about its windows beyond the Window interface.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/window.h"

namespace varnok::platform {

// A new SDL window: null without SDL in the build or when SDL's video cannot
// start (for example no display and no SDL_VIDEODRIVER=dummy).
std::unique_ptr<Window> CreateSdlWindow(const char* title, std::int32_t width, std::int32_t height);
// Why the last CreateSdlWindow answered null, in SDL's own words where SDL
// gave them ("SDL's video did not start: <SDL_GetError()>"); "" when the
// last window opened.
std::string SdlWindowOpenProblem();
// True when this build has the SDL backend.
bool SdlWindowBackendBuilt();

// The SDL window id of an SDL-backed window (the id its events carry), or 0
// for a window of another backend or a build without SDL.
std::uint32_t SdlWindowId(const Window* window);

// True when SDL's video runs on a driver that shows nothing to a person
// ("dummy" or "offscreen", which SDL falls back to without a display); false
// with a real display or while SDL's video is not running.
bool SdlVideoIsOffscreen();

}  // namespace varnok::platform
