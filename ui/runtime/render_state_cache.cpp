/*
 * Passes render states to the engine's device for UI drawing, and holds the helpers for screen
 * coordinates, rotations and cameras. The first Set on the single cUI_RenderStates object sends a
 * fixed group of initial states before the one asked for, and Forget makes the next Set do so
 * again. The cache knows only what went through Set, so after a blend state is changed directly on
 * the device, a Set of the remembered value sends nothing until Forget is called.
 */
#include "ui/runtime/render_state_cache.h"

#include <cmath>
#include <cstdint>

#include "engine3d/core/camera.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/raster.h"
#include "ui/elements/element.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kDegreesPerRadian = 180.0f / kPi;
}  // namespace

cUI_RenderStates& cUI_RenderStates::Instance() {
    static cUI_RenderStates cache;
    return cache;
}

void cUI_RenderStates::Send(std::int32_t id, std::int32_t value) {
    engine::EngineInstance* instance = engine::GetEngineInstance();
    if (!instance || !instance->device.setRenderState) return;
    // The device takes the value in a pointer-sized argument. The step through an unsigned 32-bit
    // type fills the upper bits with zeros, so -1 arrives as 0xFFFFFFFF on a 64-bit build too.
    instance->device.setRenderState(
        id, reinterpret_cast<void*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(value))));
}

// Ids without a field, such as 1 and 12, give null, so a caller passing an arbitrary id must check
// the result.
std::int32_t* cUI_RenderStates::Slot(std::int32_t id) {
    switch (id) {
        case 2:
            return &address_;
        case 3:
            return &addressU_;
        case 4:
            return &addressV_;
        case 5:
            return &perspective_;
        case 6:
            return &zTest_;
        case 7:
            return &shading_;
        case 8:
            return &zWrite_;
        case 9:
            return &filter_;
        case 10:
            return &srcBlend_;
        case 11:
            return &destBlend_;
        case 13:
            return &borderColour_;
        case 20:
            return &cullMode_;
        default:
            return nullptr;
    }
}

std::int32_t cUI_RenderStates::Cached(std::int32_t id) const {
    // The const_cast is harmless because Slot only picks an address and nothing is written through
    // it here.
    const std::int32_t* slot = const_cast<cUI_RenderStates*>(this)->Slot(id);
    return slot ? *slot : 0;
}

void cUI_RenderStates::Forget() {
    *this = cUI_RenderStates();
}

std::int32_t cUI_RenderStates::Set(std::int32_t id, std::int32_t value) {
    if (!initialised_) {
        initialised_ = 1;
        Send(1, 0);
        // Recorded and sent: addressing, perspective, shading, filter.
        static constexpr std::int32_t kFirst[][2] = {{2, 3}, {3, 3}, {4, 3}, {5, 1}, {7, 2}, {9, 6}};
        for (const auto& s : kFirst) {
            *Slot(s[0]) = s[1];
            Send(s[0], s[1]);
        }
        // Both blend fields are still 0 when this block runs, so 5 and 6 are recorded and sent.
        if (srcBlend_ != 5) {
            srcBlend_ = 5;
            Send(10, 5);
        }
        if (destBlend_ != 6) {
            destBlend_ = 6;
            Send(11, 6);
        }
        Send(12, 1);
        static constexpr std::int32_t kLast[][2] = {{20, 2}, {8, 1}, {6, 1}};
        for (const auto& s : kLast) {
            *Slot(s[0]) = s[1];
            Send(s[0], s[1]);
        }
    }
    if (id == 10 || id == 11) {
        // Ids 10 and 11 have a slot in the table above, so the pointer needs no check.
        std::int32_t* slot = Slot(id);
        if (*slot != value) {
            *slot = value;
            Send(id, value);
        }
    } else if (id == 12) {
        // Vertex alpha stays on for every UI draw.
        Send(12, 1);
    } else {
        if (std::int32_t* slot = Slot(id)) *slot = value;
        Send(id, value);
    }
    return 1;
}

namespace {

bool CurrentScreen(float* width, float* height) {
    cUI_System* system = cUI_System::Instance();
    cUI_Scene* scene = system ? system->CurrentScene() : nullptr;
    if (!scene) return false;
    *width = scene->screenWidth;
    *height = scene->screenHeight;
    return true;
}

}  // namespace

Float3* ScreenToVirtualPoint(Float3* point) {
    float w = 0, h = 0;
    if (point && CurrentScreen(&w, &h)) {
        // 0.0015625 is 1/640 and 0.001953125 is 1/512. On a 1280 x 1024 screen both divisors are
        // 2, so the point (300, 200) becomes (150, 100).
        point->x /= w * 0.0015625f;
        point->y /= h * 0.001953125f;
    }
    return point;
}

Float3* VirtualToScreenPoint(Float3* point) {
    if (point) VirtualToScreenXY(&point->x, &point->y);
    return point;
}

void VirtualToScreenXY(float* x, float* y) {
    float w = 0, h = 0;
    if (!x || !y || !CurrentScreen(&w, &h)) return;
    *x *= w * 0.0015625f;
    *y *= h * 0.001953125f;
}

void SetRotationZXYDegrees(engine::EngineMatrix* matrix, float a, float b, float c) {
    if (!matrix) return;
    const engine::EngineVector xAxis{1, 0, 0}, yAxis{0, 1, 0}, zAxis{0, 0, 1};
    // The first rotation replaces what the matrix held and the next two are combined with it.
    // Rotations do not commute, so changing the order of the calls changes the result.
    engine::MatrixRotateAboutAxis(matrix, &zAxis, c, engine::kCombineReplace);
    engine::MatrixRotateAboutAxis(matrix, &xAxis, a, engine::kCombinePreConcat);
    engine::MatrixRotateAboutAxis(matrix, &yAxis, b, engine::kCombinePreConcat);
}

void SetRotationZXYRadians(engine::EngineMatrix* matrix, float a, float b, float c) {
    SetRotationZXYDegrees(matrix, a * kDegreesPerRadian, b * kDegreesPerRadian, c * kDegreesPerRadian);
}

void SetRotationYXZRadians(engine::EngineMatrix* matrix, float a, float b, float c) {
    if (!matrix) return;
    const engine::EngineVector xAxis{1, 0, 0}, yAxis{0, 1, 0}, zAxis{0, 0, 1};
    engine::MatrixRotateAboutAxis(matrix, &yAxis, b * kDegreesPerRadian, engine::kCombineReplace);
    engine::MatrixRotateAboutAxis(matrix, &xAxis, a * kDegreesPerRadian, engine::kCombinePreConcat);
    engine::MatrixRotateAboutAxis(matrix, &zAxis, c * kDegreesPerRadian, engine::kCombinePreConcat);
}

float FloatCos(float x) {
    return std::cos(x);
}

float CosineInterpolate(float from, float to, float t) {
    // The weight runs from 0 at t = 0 through 0.5 at t = 0.5 to 1 at t = 1, slow at both ends.
    // From 10 to 20 at t = 0.25 it is about 0.146, giving about 11.46.
    const float c = (1.0f - FloatCos(t * kPi)) * 0.5f;
    return (1.0f - c) * from + c * to;
}

void SetCameraFieldOfView(engine::EngineCamera* camera, float degrees, float width, float height) {
    // Written as a negated comparison so that a NaN width is turned away along with zero and
    // negative ones.
    if (!camera || !(width > 0.0f)) return;
    // For 90 degrees and a 640 x 480 view, t is 1 and the window is (1, 0.75).
    const float t = std::tan(degrees * 0.5f * kPi / 180.0f);
    const float window[2] = {t, t * height / width};
    engine::CameraSetViewExtent(camera, window);
}

std::int32_t IsPointInCameraRaster(const engine::EngineCamera* camera, float x, float y) {
    const engine::EngineRaster* raster = camera ? camera->frameBuffer : nullptr;
    if (!raster) return 0;
    return x >= 0.0f && x <= static_cast<float>(raster->width) && y >= 0.0f &&
                   y <= static_cast<float>(raster->height)
               ? 1
               : 0;
}

}  // namespace varnok::ui
