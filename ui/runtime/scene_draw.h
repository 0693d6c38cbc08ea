#pragma once
// Drawing helpers for the element kinds: 2D quads and lines in screen
// pixels and 3D lines, drawn into the current scene's render camera while
// one of its layers draws. Each does nothing (and answers 0) when the UI has
// no current scene, the scene has no camera or the device lacks the
// primitive. Colours are RGBA bytes.

#include <cstdint>

#include "ui/elements/element.h"

namespace varnok::engine {
struct EngineRaster;
}

namespace varnok::ui {

class cUI_ScreenFader;

struct UIRGBA {
    std::uint8_t r, g, b, a;
};

// Texture coordinates of a quad's corners.
struct TexRect {
    float left, top, right, bottom;
};

// One untextured quad (a 4-vertex strip) with its top-left at (x, y). The
// depth is kept within the device's 0..1 range (the nearest for anything
// below 0); the reciprocal w is that of the camera's near plane.
std::int32_t DrawSolidRect2D(float x, float y, float width, float height, UIRGBA colour, float depth);
// The same quad showing the texture's raster with those coordinates.
std::int32_t DrawTexturedRect2D(float x, float y, float width, float height, UIRGBA colour, float depth,
                                engine::EngineRaster* texture, const TexRect& coordinates);
// The line from (x0, y0) to (x1, y1), colour 0 at its start and colour 1 at
// its end, drawn `count` times, each one pixel higher than the one before.
std::int32_t DrawThickLine(float x0, float y0, float x1, float y1, UIRGBA colour0, UIRGBA colour1,
                           std::int32_t count, float depth);
// A line between two points of the 3D world through the engine's immediate
// 3D mode.
std::int32_t DrawLine3D(Float3 p0, Float3 p1, UIRGBA colour0, UIRGBA colour1);

// One frame of the screen fader: after its first 15 frames the alpha moves
// towards 0 (fading in) or 255 (fading out) by the frame step, and the fader
// stops when it gets there; the whole screen is covered with black of that
// alpha. 1 when the quad was drawn.
std::int32_t DrawScreenFader(cUI_ScreenFader& fader, float frameStep, float screenWidth, float screenHeight);

}  // namespace varnok::ui
