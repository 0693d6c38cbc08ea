#include "ui/runtime/scene_draw.h"

#include <algorithm>

#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_im2d.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/im3d.h"
#include "ui/elements/camera.h"
#include "ui/elements/scene_selection.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

void* Value(std::intptr_t v) {
    return reinterpret_cast<void*>(v);
}

// The engine camera of the current scene's render camera, or null.
engine::EngineCamera* DrawingCamera() {
    cUI_System* system = cUI_System::Instance();
    cUI_Scene* scene = system ? system->CurrentScene() : nullptr;
    auto* camera = scene ? dynamic_cast<cUI_Camera*>(scene->renderCamera) : nullptr;
    return camera ? camera->EngineCamera() : nullptr;
}

std::uint32_t Argb(UIRGBA c) {
    return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

float RecipW(const engine::EngineCamera& camera) {
    return camera.nearPlane > 0 ? 1.0f / camera.nearPlane : 1.0f;
}

// Blended by the vertex alpha, with or without a texture.
void ApplyQuadStates(engine::EngineRaster* texture) {
    engine::ApplyEngineRenderState(engine::kRenderStateTextureRaster, texture);
    engine::ApplyEngineRenderState(engine::kRenderStateVertexAlpha, Value(1));
    engine::ApplyEngineRenderState(engine::kRenderStateSourceBlend, Value(5));
    engine::ApplyEngineRenderState(engine::kRenderStateDestBlend, Value(6));
}

std::int32_t DrawQuad(float x, float y, float width, float height, UIRGBA colour, float depth,
                      engine::EngineRaster* texture, const TexRect& uv) {
    engine::EngineCamera* camera = DrawingCamera();
    engine::EngineInstance* instance = engine::GetEngineInstance();
    if (!camera || !instance || !instance->device.im2DPrimitive) return 0;
    const float z = std::clamp(depth, 0.0f, 1.0f);
    const float w = RecipW(*camera);
    const std::uint32_t c = Argb(colour);
    engine::Im2DVertex v[4] = {
        {x, y, z, w, c, uv.left, uv.top},
        {x + width, y, z, w, c, uv.right, uv.top},
        {x, y + height, z, w, c, uv.left, uv.bottom},
        {x + width, y + height, z, w, c, uv.right, uv.bottom},
    };
    ApplyQuadStates(texture);
    const std::int32_t drawn = instance->device.im2DPrimitive(engine::kIm2DTriangleStrip, v, 4);
    // Drawing that follows starts untextured.
    if (texture) engine::ApplyEngineRenderState(engine::kRenderStateTextureRaster, nullptr);
    return drawn ? 1 : 0;
}

}  // namespace

std::int32_t DrawSolidRect2D(float x, float y, float width, float height, UIRGBA colour, float depth) {
    return DrawQuad(x, y, width, height, colour, depth, nullptr, TexRect{0, 0, 1, 1});
}

std::int32_t DrawTexturedRect2D(float x, float y, float width, float height, UIRGBA colour, float depth,
                                engine::EngineRaster* texture, const TexRect& coordinates) {
    if (!texture) return 0;
    return DrawQuad(x, y, width, height, colour, depth, texture, coordinates);
}

std::int32_t DrawThickLine(float x0, float y0, float x1, float y1, UIRGBA colour0, UIRGBA colour1,
                           std::int32_t count, float depth) {
    engine::EngineCamera* camera = DrawingCamera();
    engine::EngineInstance* instance = engine::GetEngineInstance();
    if (!camera || !instance || !instance->device.im2DLine || count <= 0) return 0;
    const float z = std::clamp(depth, 0.0f, 1.0f);
    const float w = RecipW(*camera);
    ApplyQuadStates(nullptr);
    std::int32_t drawn = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        engine::Im2DVertex v[2] = {{x0, y0, z, w, Argb(colour0), 0, 0}, {x1, y1, z, w, Argb(colour1), 0, 0}};
        if (instance->device.im2DLine(v, 2, 0, 1)) ++drawn;
        y0 -= 1;
        y1 -= 1;
    }
    return drawn > 0 ? 1 : 0;
}

std::int32_t DrawLine3D(Float3 p0, Float3 p1, UIRGBA colour0, UIRGBA colour1) {
    if (!DrawingCamera()) return 0;
    engine::Im3DVertex v[2] = {{p0.x, p0.y, p0.z, 0, 0, 0, Argb(colour0), 0, 0},
                               {p1.x, p1.y, p1.z, 0, 0, 0, Argb(colour1), 0, 0}};
    if (!engine::Im3DTransformVertices(v, 2, nullptr, 0)) return 0;
    const std::int32_t drawn = engine::Im3DDraw(engine::kIm3DLineList);
    engine::Im3DFinish();
    return drawn ? 1 : 0;
}

std::int32_t DrawScreenFader(cUI_ScreenFader& fader, float frameStep, float screenWidth, float screenHeight) {
    if (!fader.active || !HasUISystem()) return 0;
    if (fader.frames > cUI_ScreenFader::kHoldFrames) {
        if (fader.direction > 0) {
            // At least one step a frame, so the fade always arrives.
            const auto grow =
                static_cast<std::int32_t>(static_cast<float>(255 - fader.alpha) * 0.1f * frameStep);
            fader.alpha = std::min(255, fader.alpha + std::max(1, grow));
            if (fader.alpha >= 255) fader.active = 0;
        } else {
            const auto shrink =
                static_cast<std::int32_t>(static_cast<float>(fader.alpha) * 0.05f * frameStep);
            fader.alpha = std::max(0, fader.alpha - std::max(1, shrink));
            if (fader.alpha <= 0) fader.active = 0;
        }
    }
    ++fader.frames;
    const UIRGBA black{0, 0, 0, static_cast<std::uint8_t>(fader.alpha)};
    return DrawSolidRect2D(0, 0, screenWidth, screenHeight, black, -1000.0f);
}

}  // namespace varnok::ui
