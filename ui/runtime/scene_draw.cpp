/*
 * Draws the UI's simple shapes by filling small vertex arrays on the stack and handing them to the
 * engine's immediate modes. The 2D rectangles share one quad routine, which finds the current
 * scene's render camera, sets the blend states and submits a four-vertex strip; DrawTexturedRect
 * instead uses the camera the engine is updating and leaves blending to its caller. The wireframe
 * is built from 3D lines and the screen fader from a solid rectangle. Render states set here are
 * mostly left as they are, so later drawing has to set what it needs.
 */
#include "ui/runtime/scene_draw.h"

#include <algorithm>

#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_im2d.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/im3d.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "engine3d/core/vector.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/geometry.h"
#include "ui/elements/camera.h"
#include "ui/elements/object.h"
#include "ui/elements/scene_selection.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// Render state values travel as pointers, whether they are rasters or plain integers, so an
// integer is carried in the pointer's bits.
void* Value(std::intptr_t v) {
    return reinterpret_cast<void*>(v);
}

// The engine camera of the current scene's render camera, or null.
engine::EngineCamera* DrawingCamera() {
    cUI_System* system = cUI_System::Instance();
    cUI_Scene* scene = system ? system->CurrentScene() : nullptr;
    // The cast gives null both for a missing render camera and for an element of another type, so
    // callers need only one test.
    auto* camera = scene ? dynamic_cast<cUI_Camera*>(scene->renderCamera) : nullptr;
    return camera ? camera->EngineCamera() : nullptr;
}

// Packs alpha into the top byte, then red, green and blue: {255, 255, 0, 255} becomes 0xFFFFFF00.
std::uint32_t Argb(UIRGBA c) {
    return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// A near plane of 0.5 gives 2. A near plane of zero or less gives 1, which avoids a division by
// zero.
float RecipW(const engine::EngineCamera& camera) {
    return camera.nearPlane > 0 ? 1.0f / camera.nearPlane : 1.0f;
}

// Blended by the vertex alpha, showing the raster (none: untextured).
void ApplyBlend(engine::EngineRaster* texture) {
    engine::ApplyEngineRenderState(engine::kRenderStateTextureRaster, texture);
    engine::ApplyEngineRenderState(engine::kRenderStateVertexAlpha, Value(1));
    engine::ApplyEngineRenderState(engine::kRenderStateSourceBlend, Value(5));
    engine::ApplyEngineRenderState(engine::kRenderStateDestBlend, Value(6));
}

// A 2D quad into the current scene's camera at a depth kept within 0..1.
std::int32_t DrawQuad2D(float x, float y, float width, float height, UIRGBA colour, float depth,
                        engine::EngineRaster* texture, const TexRect& uv) {
    engine::EngineCamera* camera = DrawingCamera();
    engine::EngineInstance* instance = engine::GetEngineInstance();
    if (!camera || !instance || !instance->device.im2DPrimitive) return 0;
    const float z = std::clamp(depth, 0.0f, 1.0f);
    const float w = RecipW(*camera);
    const std::uint32_t c = Argb(colour);
    // The corners run top left, top right, bottom left, bottom right, as a strip needs: its two
    // triangles share the edge from top right to bottom left. A 100 x 50 quad at (10, 20) has the
    // corners (10, 20), (110, 20), (10, 70) and (110, 70). Another order would leave part of the
    // rectangle uncovered.
    engine::Im2DVertex v[4] = {
        {x, y, z, w, c, uv.left, uv.top},
        {x + width, y, z, w, c, uv.right, uv.top},
        {x, y + height, z, w, c, uv.left, uv.bottom},
        {x + width, y + height, z, w, c, uv.right, uv.bottom},
    };
    ApplyBlend(texture);
    const std::int32_t drawn = instance->device.im2DPrimitive(engine::kIm2DTriangleStrip, v, 4) ? 1 : 0;
    // Only the texture binding is undone; the blend states from ApplyBlend remain set.
    if (texture) engine::ApplyEngineRenderState(engine::kRenderStateTextureRaster, nullptr);
    return drawn;
}

}  // namespace

std::int32_t DrawSolidRect2D(float x, float y, float width, float height, UIRGBA colour, float depth) {
    return DrawQuad2D(x, y, width, height, colour, depth, nullptr, TexRect{0, 0, 1, 1});
}

std::int32_t DrawTexturedRect2D(float x, float y, float width, float height, UIRGBA colour, float depth,
                                engine::EngineRaster* texture, const TexRect& coordinates) {
    return texture ? DrawQuad2D(x, y, width, height, colour, depth, texture, coordinates) : 0;
}

std::int32_t DrawThickLine(float x0, float y0, float x1, float y1, UIRGBA colour0, UIRGBA colour1,
                           std::int32_t count, float depth) {
    engine::EngineCamera* camera = DrawingCamera();
    engine::EngineInstance* instance = engine::GetEngineInstance();
    if (!camera || !instance || !instance->device.im2DLine || count < 1) return 0;
    const float z = std::clamp(depth, 0.0f, 1.0f);
    const float w = RecipW(*camera);
    ApplyBlend(nullptr);
    std::int32_t drawn = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        // Screen y grows downwards, so subtracting raises the copy: with a count of 3, an end at y
        // = 100 is drawn at 100, 99 and 98.
        const float up = static_cast<float>(i);
        engine::Im2DVertex v[2] = {{x0, y0 - up, z, w, Argb(colour0), 0, 0},
                                   {x1, y1 - up, z, w, Argb(colour1), 0, 0}};
        if (instance->device.im2DLine(v, 2, 0, 1)) ++drawn;
    }
    // One successful copy is enough for 1, so the answer does not tell whether the full thickness
    // was reached.
    return drawn > 0 ? 1 : 0;
}

std::int32_t DrawTexturedRect(float x, float y, float width, float height, engine::EngineTexture* texture,
                              UIRGBA colour, float u0, float v0, float u1, float v1) {
    engine::EngineInstance* instance = engine::GetEngineInstance();
    auto* camera = instance ? static_cast<engine::EngineCamera*>(instance->currentCamera) : nullptr;
    if (!camera || !texture || !instance->device.im2DPrimitive) return 0;
    const float w = RecipW(*camera);
    const std::uint32_t c = Argb(colour);
    engine::Im2DVertex v[4] = {
        {x, y, 0, w, c, u0, v0},
        {x + width, y, 0, w, c, u1, v0},
        {x, y + height, 0, w, c, u0, v1},
        {x + width, y + height, 0, w, c, u1, v1},
    };
    // The raster stays bound after the call, unlike in DrawQuad2D. Untextured drawing that follows
    // must clear the binding itself.
    engine::ApplyEngineRenderState(engine::kRenderStateTextureRaster, texture->raster);
    return instance->device.im2DPrimitive(engine::kIm2DTriangleStrip, v, 4) ? 1 : 0;
}

std::int32_t DrawLine3D(const Float3& p0, const Float3& p1, UIRGBA c0, UIRGBA c1) {
    if (!DrawingCamera()) return 0;
    engine::Im3DVertex v[2] = {
        {p0.x, p0.y, p0.z, 0, 0, 0, Argb(c0), 0, 0},
        {p1.x, p1.y, p1.z, 0, 0, 0, Argb(c1), 0, 0},
    };
    engine::ApplyEngineRenderState(engine::kRenderStateTextureRaster, nullptr);
    // No matrix is passed because the points are already in world space. A failed transform
    // returns before Im3DFinish; after a successful one, Im3DFinish runs even if the draw fails.
    if (!engine::Im3DTransformVertices(v, 2, nullptr, 0)) return 0;
    const std::int32_t drawn = engine::Im3DDraw(engine::kIm3DLineList);
    engine::Im3DFinish();
    return drawn ? 1 : 0;
}

engine::Atomic* DrawAtomicWireframe(engine::Atomic* atomic, const cUI_Element& element) {
    engine::Geometry* geometry = atomic ? atomic->geometry : nullptr;
    if (!geometry || !geometry->triangles || !geometry->morphTargets) return atomic;
    const engine::EngineMatrix* matrix = element.GetMatrix();
    // An object's clump frame takes precedence over the element's own matrix. The element's matrix
    // remains in use for other elements and for objects without a frame.
    if (const auto* object = dynamic_cast<const cUI_Object*>(&element); object && object->ClumpFrame())
        matrix = &object->ClumpFrame()->modelling;
    if (!matrix) return atomic;
    const UIRGBA red{255, 0, 0, 255};
    for (std::int32_t t = 0; t < geometry->morphTargetCount; ++t) {
        const engine::EngineVector* positions = geometry->morphTargets[t].positions;
        // A morph target without positions is passed over, and the remaining targets are still
        // drawn.
        if (!positions) continue;
        for (std::int32_t i = 0; i < geometry->triangleCount; ++i) {
            const engine::GeometryTriangle& triangle = geometry->triangles[i];
            Float3 corner[3];
            bool valid = true;
            for (int k = 0; k < 3; ++k) {
                const std::int32_t index = triangle.vertexIndex[k];
                // The index is checked before the position is read. One index at or above the
                // vertex count drops the whole triangle, so no partial outline appears.
                if (index >= geometry->vertexCount) {
                    valid = false;
                    break;
                }
                engine::EngineVector placed{};
                engine::TransformPointByMatrix(&placed, &positions[index], matrix);
                corner[k] = {placed.x, placed.y, placed.z};
            }
            if (!valid) continue;
            // The remainder closes the outline: the edges are 0 to 1, 1 to 2 and 2 to 0.
            for (int k = 0; k < 3; ++k) DrawLine3D(corner[k], corner[(k + 1) % 3], red, red);
        }
    }
    return atomic;
}

std::int32_t DrawScreenFader(cUI_ScreenFader& fader, float frameFactor) {
    if (!fader.active) return 0;
    engine::EngineCamera* camera = DrawingCamera();
    if (!camera || !camera->frameBuffer) return 0;
    if (fader.direction < 0 && fader.frames > cUI_ScreenFader::kHoldFrames) {
        // Computed in double so that the truncation does not depend on how
        // the compiler rounds single-precision intermediates.
        const double alpha = fader.alpha;
        // With a frame factor of 1, an alpha of 255 becomes 242.25 and is stored as 242, then
        // 229.9 as 229. Truncation is what ends the fade: an alpha of 1 becomes 0.95 and is stored
        // as 0, whereas rounding to nearest would keep it at 1.
        fader.alpha =
            static_cast<std::int32_t>(alpha + (0.0 - alpha) * static_cast<double>(frameFactor) * 0.05);
        if (fader.alpha <= 0) {
            fader.alpha = 0;
            // The fader is switched off before the rectangle is drawn, so this call still draws
            // once and the next one returns at the top.
            fader.active = 0;
        }
    }
    const UIRGBA black{0, 0, 0, static_cast<std::uint8_t>(fader.alpha)};
    const auto width = static_cast<float>(camera->frameBuffer->width);
    const auto height = static_cast<float>(camera->frameBuffer->height);
    const std::int32_t drawn = DrawSolidRect2D(0, 0, width, height, black, -1000.0f);
    // Calls that return early for want of a camera or frame buffer are not counted, so they do not
    // use up the hold.
    ++fader.frames;
    return drawn;
}

}  // namespace varnok::ui
