/*
 * Ties a UI element to an engine camera that it owns together with the camera's frame and two
 * rasters. CreateEngineCamera and DestroyEngineCamera make and take down that set as a whole; the
 * constructor and CopyKindProperties then point frame_ at the new camera's frame. SetViewSize
 * keeps the element's view size and the engine camera's extent in step. Before drawing, PreRender
 * updates the matrices, stores the inverse view, does the same for child cameras and clears the
 * dirty flags.
 */
#include "ui/elements/camera.h"

#include <cstdio>

#include "base/output_hooks.h"
#include "engine3d/core/camera.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/raster.h"
#include "engine3d/world/toolkit_2d.h"
#include "ui/runtime/release_queue.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

cUI_Camera::cUI_Camera() {
    inverseView_ = engine::MatrixCreate();
    if (inverseView_) {
        *inverseView_ = engine::MatrixIdentity();
        // The starting inverse view negates x and y and keeps z, which is a half turn about the z
        // axis. PreRender overwrites it.
        inverseView_->right.x = -1;
        inverseView_->up.y = -1;
        inverseView_->at.z = 1;
        // MatrixIdentity supplied the flags, and after the edits above the matrix is no longer an
        // identity.
        inverseView_->flags = 0;
    }
    camera_ = CreateEngineCamera();
    frame_ = camera_ ? camera_->object.frame : nullptr;
    // The id word carries the kind in its top byte. It has to be set before Reset, which saves the
    // word and writes it back.
    SetIdWord(IdWordFromFile(kKindCamera << 24));
    Reset();
}

cUI_Camera::~cUI_Camera() {
    // Runs while the engine camera still exists, because Reset passes the view size on to it.
    Reset();
    if (inverseView_) engine::MatrixDestroy(inverseView_);
    inverseView_ = nullptr;
    DestroyEngineCamera(camera_);
    camera_ = nullptr;
    frame_ = nullptr;
}

// Restores the element and the view settings but keeps the engine camera, its frame and its
// rasters.
void cUI_Camera::Reset() {
    makeCurrent = false;
    const std::uint32_t id = IdWord();
    cUI_Element::Reset();
    SetIdWord(id);
    aspect = 4.0f / 3.0f;
    viewWidthSetting = 640;
    viewHeightSetting = 512;
    settingInts = {0, 0, 1, 1};
    settingFloats = {1, 1};
    SetViewSize(640, 512);
}

// The new object's constructor makes its own engine camera, so the original and the copy share no
// rasters or frame.
cUI_Element* cUI_Camera::Clone() const {
    auto* copy = new cUI_Camera();
    CopyProperties(*this, *copy);
    return copy;
}

void cUI_Camera::CopyKindProperties(const cUI_Camera& source, cUI_Camera& destination) {
    // Copying onto itself would destroy the very engine camera that is to be copied from.
    if (&source == &destination) return;
    CopyProperties(source, destination);
    DestroyEngineCamera(destination.camera_);
    // Assigned even when creation fails, so that the pointer to the camera just destroyed does not
    // stay behind.
    destination.camera_ = destination.CreateEngineCamera();
    if (destination.camera_ && source.camera_ && source.frame_) {
        if (auto* frame = destination.camera_->object.frame) {
            frame->modelling = source.frame_->modelling;
            // The modelling matrix was written directly, so the frame has to be told that it
            // changed.
            engine::FrameMarkDirty(frame);
        }
    }
    // The old frame went with the old engine camera, so frame_ must be set again here.
    destination.SetFrame(destination.camera_ ? destination.camera_->object.frame : nullptr);
    destination.aspect = source.aspect;
    destination.settingInts = source.settingInts;
    destination.viewWidthSetting = source.viewWidthSetting;
    destination.viewHeightSetting = source.viewHeightSetting;
    destination.settingFloats = source.settingFloats;
    // Takes the source's view size in use, not its settings, and comes after the new camera is in
    // place so that the extent reaches it.
    destination.SetViewSize(source.viewWidth_, source.viewHeight_);
}

std::int32_t cUI_Camera::ClearDirty() {
    SetFlagA(flag_a::kMatrixDirty, false);
    SetFlagA(flag_a::kColourDirty, false);
    SetFlagA(flag_a::kRebuildDirty, false);
    SetFlagB(flag_b::kNotDrawn, false);
    return 1;
}

engine::EngineCamera* cUI_Camera::CreateEngineCamera() {
    engine::EngineCamera* camera = engine::CameraCreate();
    if (!camera) return nullptr;
    engine::EngineFrame* frame = engine::FrameCreate();
    if (!frame) {
        // A camera without a frame is of no use here, so it is destroyed again and the caller gets
        // null.
        engine::CameraDestroy(camera);
        return nullptr;
    }
    engine::AttachObjectToFrame(&camera->object, frame);
    // Zeroed first, so that the debug line shows 0 / 0 when there is no current video mode. The
    // mode goes into that line only; the rasters have a fixed size.
    engine::VideoModeInfo mode{};
    const std::int32_t current = engine::GetCurrentVideoMode();
    if (current >= 0) engine::GetVideoModeInfo(&mode, current);
    char line[96];
    std::snprintf(line, sizeof line, "Trying Screen X = %d / Y = %d\n", static_cast<int>(mode.width),
                  static_cast<int>(mode.height));
    WriteDebugLine(line);
    camera->frameBuffer =
        engine::RasterCreate(kRasterWidth, kRasterHeight, 0, engine::kRasterTypeCameraTexture);
    camera->zBuffer = engine::RasterCreate(kRasterWidth, kRasterHeight, 0, engine::kRasterTypeZBuffer);
    engine::CameraSetNearPlane(camera, kNearClip);
    engine::CameraSetFarPlane(camera, kFarClip);
    // Must be set before ResetView, which does nothing while camera_ is null.
    camera_ = camera;
    ResetView(true, false);
    return camera;
}

// Both sizes must be other than zero, as their reciprocals are stored. The values are kept even
// without an engine camera.
void cUI_Camera::SetViewSize(float width, float height) {
    viewWidth_ = width;
    viewHeight_ = height;
    halfViewWidth_ = width * 0.5f;
    halfViewHeight_ = height * 0.5f;
    recipViewWidth_ = 1.0f / width;
    recipViewHeight_ = 1.0f / height;
    if (!camera_) return;
    // The engine takes half sizes: 640 x 512 is passed on as 320 and 256.
    const float window[2] = {width * 0.5f, height * 0.5f};
    engine::CameraSetViewExtent(camera_, window);
    engine::CameraSetNearPlane(camera_, kNearClip);
    engine::CameraSetFarPlane(camera_, kFarClip);
}

void cUI_Camera::ResetView(bool resetTransform, bool clear) {
    if (!camera_) return;
    if (resetTransform) {
        SetWorldPosition({0, 0, 0}, true);
        SetWorldAngles({0, 0, 0});
        SetWorldScale({1, 1, 1});
        // The frame is taken from the camera, because frame_ is not yet set to it when
        // CreateEngineCamera calls this.
        if (auto* frame = camera_->object.frame) {
            frame->modelling = engine::MatrixIdentity();
            engine::FrameMarkDirty(frame);
        }
        camera_->viewMatrix = engine::MatrixIdentity();
    }
    if (clear) {
        const std::uint8_t colour[4] = {0, 128, 192, 0};
        engine::CameraClear(camera_, colour, engine::kCameraClearImage | engine::kCameraClearZ);
    }
}

void cUI_Camera::ResizeRasters(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
    if (camera_) {
        // Only the size fields are written back; the rasters themselves are not made again.
        for (engine::EngineRaster* r : {camera_->frameBuffer, camera_->zBuffer}) {
            if (!r) continue;
            r->width = kRasterWidth;
            r->height = kRasterHeight;
        }
    }
    SetViewSize(640, 512);
    engine::Set2DToolkitCamera(camera_);
}

void cUI_Camera::DestroyEngineCamera(engine::EngineCamera* camera) {
    if (!camera) return;
    auto* frame = camera->object.frame;
    if (frame) {
        // The camera is detached first, so that it does not refer to a frame that has been
        // destroyed.
        engine::DetachObjectFromFrame(&camera->object);
        engine::FrameDestroy(frame);
    }
    cUI_ReleaseQueue* queue = cUI_ReleaseQueue::Instance();
    for (engine::EngineRaster* r : {camera->frameBuffer, camera->zBuffer}) {
        if (!r) continue;
        // Rasters go to the release queue when there is one and are destroyed on the spot
        // otherwise.
        if (queue)
            queue->ReleaseRaster(r);
        else
            engine::RasterDestroy(r);
    }
    // Both pointers are cleared before CameraDestroy, since the rasters have already been given
    // up.
    camera->frameBuffer = nullptr;
    camera->zBuffer = nullptr;
    engine::CameraDestroy(camera);
}

std::int32_t cUI_Camera::PreRender(cUI_Element* renderContext) {
    // Child cameras run later in this method, so a child that also asks to be current for the same
    // scene replaces its parent.
    if (makeCurrent && renderContext && renderContext->scene) renderContext->scene->renderCamera = this;
    UpdateMatrix(0, 1, nullptr);
    if (camera_) {
        engine::MatrixOrthonormalise(&camera_->viewMatrix, &camera_->viewMatrix);
        if (frame_) engine::MatrixOrthonormalise(&frame_->modelling, &frame_->modelling);
        engine::EngineMatrix inverse{};
        // The inverse is worked out from the view matrix after it has been orthonormalised, then
        // orthonormalised itself on its way into inverseView_.
        engine::MatrixInvert(&inverse, &camera_->viewMatrix);
        if (inverseView_) engine::MatrixOrthonormalise(inverseView_, &inverse);
    }
    for (ElementNode* n = GetChildren().First(); n; n = n->next) {
        if (auto* child = dynamic_cast<cUI_Camera*>(n->item)) child->PreRender(renderContext);
    }
    return ClearDirty();
}

}  // namespace varnok::ui
