#pragma once
// The render-state cache every UI draw goes through, the conversions between
// screen pixels and the 640 x 512 virtual screen, and small UI maths.

#include <cstdint>

namespace varnok::engine {
struct EngineMatrix;
struct EngineCamera;
}  // namespace varnok::engine

namespace varnok::ui {

struct Float3;

// One cache for the whole program. The two blend states are sent to the
// engine only when they change; the others are passed through.
class cUI_RenderStates {
public:
    // The single cache (created on first use).
    static cUI_RenderStates& Instance();

    // Sends state `id` with `value` to the engine's device (recording the
    // states it keeps). The first call sends the UI's initial states. 1.
    std::int32_t Set(std::int32_t id, std::int32_t value);

    // The cached value of a recorded state (2..11, 13, 20); 0 for others.
    std::int32_t Cached(std::int32_t id) const;
    bool Initialised() const { return initialised_ != 0; }
    // Forgets every cached value (the next Set sends the initial states again).
    void Forget();

private:
    cUI_RenderStates() = default;
    void Send(std::int32_t id, std::int32_t value);
    std::int32_t* Slot(std::int32_t id);

    std::int32_t address_ = 0;
    std::int32_t addressU_ = 0;
    std::int32_t addressV_ = 0;
    std::int32_t perspective_ = 0;
    std::int32_t zTest_ = 0;
    std::int32_t shading_ = 0;
    std::int32_t zWrite_ = 0;
    std::int32_t filter_ = 0;
    std::int32_t srcBlend_ = 0;
    std::int32_t destBlend_ = 0;
    std::int32_t borderColour_ = 0;
    std::int32_t cullMode_ = 0;
    std::int32_t initialised_ = 0;
};

// Screen pixels to virtual units in place, by the current scene's screen
// size (unchanged when no scene is current); returns the point.
Float3* ScreenToVirtualPoint(Float3* point);
// Virtual units to screen pixels in place; returns the point.
Float3* VirtualToScreenPoint(Float3* point);
void VirtualToScreenXY(float* x, float* y);

// Rotation set-ups replacing the matrix's rotation. Angles in radians are
// turned into degrees as angle x 180 / 3.1415927.
void SetRotationYXZRadians(engine::EngineMatrix* matrix, float a, float b, float c);
void SetRotationZXYRadians(engine::EngineMatrix* matrix, float a, float b, float c);
void SetRotationZXYDegrees(engine::EngineMatrix* matrix, float a, float b, float c);

// The cosine of x radians in single precision.
float FloatCos(float x);
// c = (1 - cos(t x pi)) / 2; (1 - c) x from + c x to.
float CosineInterpolate(float from, float to, float t);
// The camera's view window for a field of view in degrees across the
// width: (t, t x height / width) with t = tan(field of view / 2).
void SetCameraFieldOfView(engine::EngineCamera* camera, float degrees, float width, float height);
// 1 when 0 <= x <= width and 0 <= y <= height of the camera's frame-buffer
// raster (edges included); 0 otherwise, and without a camera or raster.
std::int32_t IsPointInCameraRaster(const engine::EngineCamera* camera, float x, float y);

}  // namespace varnok::ui
