#pragma once
// Drawing helpers: 2D quads in screen pixels drawn into the current scene's
// render camera while one of its layers draws, and the screen fader drawn
// with them. Each does nothing (and answers 0) when the UI has no current
// scene, the scene has no camera or the device lacks the primitive. Colours
// are RGBA bytes.

#include <cstdint>

#include "ui/elements/element.h"

namespace varnok::ui {

class cUI_ScreenFader;

struct UIRGBA {
    std::uint8_t r, g, b, a;
};

// One untextured quad (a 4-vertex strip) with its top-left at (x, y). The
// depth is kept within the device's 0..1 range (the nearest for anything
// below 0); the reciprocal w is that of the camera's near plane.
std::int32_t DrawSolidRect2D(float x, float y, float width, float height, UIRGBA colour, float depth);
// One frame of the screen fader: after its first 15 frames the alpha moves
// towards 0 (fading in) or 255 (fading out) by the frame step, and the fader
// stops when it gets there; the whole screen is covered with black of that
// alpha. 1 when the quad was drawn.
std::int32_t DrawScreenFader(cUI_ScreenFader& fader, float frameStep, float screenWidth, float screenHeight);

}  // namespace varnok::ui
