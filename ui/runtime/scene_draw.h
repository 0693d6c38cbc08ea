#pragma once
// Drawing helpers: 2D quads in screen pixels drawn into the current scene's
// render camera while one of its layers draws, and the screen fader drawn
// with them. Each does nothing (and answers 0) when the UI has no current
// scene, the scene has no camera or the device lacks the primitive. Colours
// are RGBA bytes.

#include <cstdint>

#include "ui/elements/element.h"

namespace varnok::engine {
struct Atomic;
struct EngineRaster;
struct EngineTexture;
}  // namespace varnok::engine

namespace varnok::ui {

class cUI_ScreenFader;
class cUI_Scene;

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
// The same quad showing the raster with those texture coordinates, its
// texels modulated by the colour; 0 without a raster. Drawing after it
// starts untextured again.
std::int32_t DrawTexturedRect2D(float x, float y, float width, float height, UIRGBA colour, float depth,
                                engine::EngineRaster* texture, const TexRect& coordinates);
// The untextured line from (x0, y0) to (x1, y1), colour 0 at its start and
// colour 1 at its end, drawn `count` times, each one pixel higher than the
// one before (a line `count` pixels thick upwards). 1 when a line was
// drawn; 0 for a count below 1.
std::int32_t DrawThickLine(float x0, float y0, float x1, float y1, UIRGBA colour0, UIRGBA colour1,
                           std::int32_t count, float depth);
// One textured, coloured quad with its top-left at (x, y) and texture
// coordinates (u0, v0) to (u1, v1), into the camera being drawn (the
// engine's current camera), with the texture's raster bound. Filtering, the
// Z states and vertex alpha are the caller's. 1 when drawn; 0 without a
// camera in update, a texture or the primitive.
std::int32_t DrawTexturedRect(float x, float y, float width, float height, engine::EngineTexture* texture,
                              UIRGBA colour, float u0, float v0, float u1, float v1);
// A line between two points in world space through the engine's immediate
// 3D mode, from colour 0 at point 0 to colour 1 at point 1. 1 when drawn.
std::int32_t DrawLine3D(const Float3& p0, const Float3& p1, UIRGBA c0, UIRGBA c1);
// Every triangle of every morph target of the atomic's geometry, its three
// vertices placed by the element's matrix (an object element's: its
// model's root frame) and joined by three opaque red lines (DrawLine3D).
// Answers the atomic.
engine::Atomic* DrawAtomicWireframe(engine::Atomic* atomic, const cUI_Element& element);
// One frame of the screen fader, while it is active: nothing (0) without a
// current scene or camera. A fade-in holds full black for its first 16
// frames, then the alpha falls by alpha x frame factor x 0.05 (truncated)
// each frame until it reaches 0 and the fader stops; the camera's whole
// raster is covered with black of that alpha (the last frame with alpha 0).
// 1 when the rectangle was drawn.
std::int32_t DrawScreenFader(cUI_ScreenFader& fader, float frameFactor);
// The scene's debug statistics (while bit 0 of its display flags is set):
// three lines at the screen's top left in the first loaded font, from the
// figures the UI already keeps: the clock's frame rate and scale, the
// elements the scene's last render drew and the frame's geometry, sub and
// data-field counters. The number of runs drawn; 0 without a font.
std::int32_t DrawDebugStatistics(const cUI_Scene& scene);

}  // namespace varnok::ui
