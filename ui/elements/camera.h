#pragma once
// cUI_Camera (kind 3): the element that wraps the engine camera the UI is
// drawn through: a 640 x 512 render target and depth raster, near clip
// 0.1 and far clip 250, placed like any element. The 3D view creates one
// at start-up and hands it to the scene as its camera; it is never stored
// in scene files.

#include <array>
#include <cstdint>

#include "ui/elements/element.h"

namespace varnok::engine {
struct EngineCamera;
struct EngineFrame;
struct EngineMatrix;
}  // namespace varnok::engine

namespace varnok::ui {

class cUI_Camera : public cUI_Element {
public:
    static constexpr std::int32_t kRasterWidth = 640;
    static constexpr std::int32_t kRasterHeight = 512;
    static constexpr float kNearClip = 0.1f;
    static constexpr float kFarClip = 250.0f;

    cUI_Camera();
    ~cUI_Camera() override;

    cUI_Element* Clone() const override;
    void Reset() override;
    // Makes this camera current when asked, rebuilds the element matrix,
    // orthonormalises the view and frame matrices, stores the inverse view
    // matrix and prepares the children. 1.
    std::int32_t PreRender(cUI_Element* renderContext);

    // CopyProperties, then a clone of the source's engine camera and the
    // camera settings.
    static void CopyKindProperties(const cUI_Camera& source, cUI_Camera& destination);
    // Clears the dirty bits of the last draw. 1.
    std::int32_t ClearDirty();

    // A new engine camera with a frame, its two 640 x 512 rasters (render
    // target and depth) and the clip distances; writes the "Trying Screen"
    // line. Null when the engine cannot make it.
    engine::EngineCamera* CreateEngineCamera();
    void SetViewSize(float width, float height);
    void ResetView(bool resetTransform, bool clear);
    // Back to 640 x 512 rasters and view size, whatever is asked; makes this
    // the 2D toolkit's camera.
    void ResizeRasters(std::int32_t, std::int32_t, std::int32_t, std::int32_t);
    static void DestroyEngineCamera(engine::EngineCamera* camera);

    engine::EngineCamera* EngineCamera() const { return camera_; }
    engine::EngineFrame* GetFrame() const { return frame_; }
    void SetFrame(engine::EngineFrame* frame) { frame_ = frame; }
    float ViewWidth() const { return viewWidth_; }
    float ViewHeight() const { return viewHeight_; }

    bool makeCurrent = false;
    float aspect = 4.0f / 3.0f;
    float viewWidthSetting = 640;
    float viewHeightSetting = 512;
    std::array<float, 7> viewFloats{60, 85, -60, 45, -45, 0, 60};
    std::array<std::int32_t, 4> settingInts{0, 0, 1, 1};
    std::array<float, 2> settingFloats{1, 1};

private:
    engine::EngineCamera* camera_ = nullptr;
    engine::EngineFrame* frame_ = nullptr;
    engine::EngineMatrix* inverseView_ = nullptr;
    float viewWidth_ = 0, viewHeight_ = 0, halfViewWidth_ = 0, halfViewHeight_ = 0;
    float recipViewWidth_ = 0, recipViewHeight_ = 0;
};

}  // namespace varnok::ui
