#include "ui/runtime/scene_draw.h"

#include <algorithm>

#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_im2d.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/engine.h"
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

// Untextured, blended by the vertex alpha.
void ApplyUntexturedBlend() {
    engine::ApplyEngineRenderState(engine::kRenderStateTextureRaster, nullptr);
    engine::ApplyEngineRenderState(engine::kRenderStateVertexAlpha, Value(1));
    engine::ApplyEngineRenderState(engine::kRenderStateSourceBlend, Value(5));
    engine::ApplyEngineRenderState(engine::kRenderStateDestBlend, Value(6));
}

std::int32_t DrawQuad(float x, float y, float width, float height, UIRGBA colour, float depth) {
    engine::EngineCamera* camera = DrawingCamera();
    engine::EngineInstance* instance = engine::GetEngineInstance();
    if (!camera || !instance || !instance->device.im2DPrimitive) return 0;
    const float z = std::clamp(depth, 0.0f, 1.0f);
    const float w = RecipW(*camera);
    const std::uint32_t c = Argb(colour);
    engine::Im2DVertex v[4] = {
        {x, y, z, w, c, 0, 0},
        {x + width, y, z, w, c, 1, 0},
        {x, y + height, z, w, c, 0, 1},
        {x + width, y + height, z, w, c, 1, 1},
    };
    ApplyUntexturedBlend();
    return instance->device.im2DPrimitive(engine::kIm2DTriangleStrip, v, 4) ? 1 : 0;
}

}  // namespace

std::int32_t DrawSolidRect2D(float x, float y, float width, float height, UIRGBA colour, float depth) {
    return DrawQuad(x, y, width, height, colour, depth);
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
