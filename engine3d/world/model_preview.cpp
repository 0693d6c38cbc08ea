// Model files drawn through the software device.
#include "engine3d/world/model_preview.h"

#include <algorithm>

#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_native_texture.h"
#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/portable_texture_dictionary.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/stream.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/light.h"
#include "engine3d/world/scene_world.h"
#include "engine3d/world/world_plugin.h"
#include "platform/d3d9/png_save.h"
#include "platform/window_null.h"

namespace varnok::engine {

namespace {

// Runs one engine session that turns the bytes of model files into a rendered frame, which can be
// read back as pixels or saved as a PNG. `Open` has to succeed first; `Load` then adds
// dictionaries and clumps to lists kept by the object and aims the camera, and `Draw` renders into
// the camera's frame buffer, which the two read-back methods lock. The engine objects are raw
// pointers that `Close` releases in a fixed order, with `started_` telling it whether an engine is
// there to take down.
constexpr float kViewWindow = 0.5f;

// Called for each atomic of a clump, with the box to widen in `data`. A sphere at x = 2 with
// radius 3 stretches the box to cover -1 to 5 on that axis.
Atomic* GrowBounds(Atomic* atomic, void* data) {
    auto* box = static_cast<EngineBoundingBox*>(data);
    const EngineSphere* s = GetAtomicWorldBoundingSphere(atomic);
    box->minimum.x = std::min(box->minimum.x, s->x - s->radius);
    box->minimum.y = std::min(box->minimum.y, s->y - s->radius);
    box->minimum.z = std::min(box->minimum.z, s->z - s->radius);
    box->maximum.x = std::max(box->maximum.x, s->x + s->radius);
    box->maximum.y = std::max(box->maximum.y, s->y + s->radius);
    box->maximum.z = std::max(box->maximum.z, s->z + s->radius);
    return atomic;
}

}  // namespace

ModelPreview::ModelPreview() = default;
ModelPreview::~ModelPreview() {
    Close();
}

// On failure whatever was made stays in the members, and `Close` or the destructor releases it.
bool ModelPreview::Open(std::int32_t width, std::int32_t height, std::string* error) {
    width_ = width;
    height_ = height;
    window_ = platform::CreateNullWindow("model preview", width, height);
    handle_ = window_->Handle();
    if (!StartWorldEngine(&handle_, 0x100000)) {
        if (error) *error = "the engine could not start on the Direct3D 9 driver";
        return false;
    }
    // Set as soon as the engine runs, so that a failure further down still leaves `Close` its
    // teardown to do.
    started_ = true;
    const EngineBoundingBox box{{100, 100, 100}, {-100, -100, -100}};
    world_ = CreateSceneWorld(&box);
    camera_ = CameraCreate();
    cameraFrame_ = FrameCreate();
    ambient_ = CreateLight(kLightAmbient);
    directional_ = CreateLight(kLightDirectional);
    lightFrame_ = FrameCreate();
    if (!world_ || !camera_ || !cameraFrame_ || !ambient_ || !directional_ || !lightFrame_) {
        if (error) *error = "the preview's world, camera or lights could not be made";
        return false;
    }
    world_->worldFlags = 0x41;
    camera_->frameBuffer = RasterCreate(width, height, 0, kRasterTypeCamera);
    camera_->zBuffer = RasterCreate(width, height, 0, kRasterTypeZBuffer);
    if (!camera_->frameBuffer || !camera_->zBuffer) {
        if (error) *error = "the camera's rasters could not be made";
        return false;
    }
    // The height follows the picture's aspect so that pixels stay square: 640 by 480 gives 0.5 by
    // 0.375. The width must not be zero.
    const float window[2] = {kViewWindow,
                             kViewWindow * static_cast<float>(height) / static_cast<float>(width)};
    CameraSetViewExtent(camera_, window);
    // From here on the camera is moved through its frame, which is what `FrameView` translates.
    AttachObjectToFrame(&camera_->object, cameraFrame_);
    AddCameraToSceneWorld(world_, camera_);
    const float grey[4] = {0.35f, 0.35f, 0.35f, 1.0f};
    SetLightColour(ambient_, grey);
    AddLightToSceneWorld(world_, ambient_);
    // The directional light shines along its frame's at vector: from the
    // upper left, over the viewer's shoulder.
    const EngineVector yAxis{0, 1, 0};
    const EngineVector xAxis{1, 0, 0};
    // The first turn replaces the frame's matrix and the second is applied after it; swapping them
    // would change the light's direction.
    FrameRotate(lightFrame_, &yAxis, 40.0f, kCombineReplace);
    FrameRotate(lightFrame_, &xAxis, 20.0f, kCombinePostConcat);
    SetLightFrame(directional_, lightFrame_);
    AddLightToSceneWorld(world_, directional_);
    return true;
}

// Needs a successful `Open`. Clumps read before a later chunk fails stay kept and in the world
// even though the result is false; the camera is only reframed on success.
bool ModelPreview::Load(const std::vector<std::uint8_t>& bytes, std::string* error) {
    EngineMemoryBlock block{const_cast<std::uint8_t*>(bytes.data()),
                            static_cast<std::uint32_t>(bytes.size())};
    EngineStream* stream = StreamOpen(kStreamMemory, kStreamRead, &block);
    if (!stream) {
        if (error) *error = "the model's bytes could not be opened";
        return false;
    }
    EngineTextureDictionary* previous = GetCurrentTextureDictionary();
    // Success is judged by the clumps this call adds, so a file with textures alone fails even
    // when earlier clumps are kept.
    const std::size_t before = clumps_.size();
    bool ok = true;
    std::uint32_t type = 0;
    std::uint32_t length = 0;
    // A chunk header that cannot be read ends the loop without clearing `ok`, so trailing bytes do
    // not spoil a load that already produced a clump.
    while (ok && StreamBytesLeft(stream) > 0 &&
           StreamReadChunkHeader(stream, &type, &length, nullptr, nullptr)) {
        if (type == kChunkTextureDictionary) {
            EngineTextureDictionary* dictionary = PortableTextureDictionaryRead(stream);
            ok = dictionary != nullptr;
            if (ok) {
                dictionaries_.push_back(dictionary);
                // Native textures later in the file are added to whichever dictionary is current.
                SetCurrentTextureDictionary(dictionary);
            }
        } else if (type == kChunkNativeTexture) {
            EngineTexture* texture = nullptr;
            ok = NativeTextureRead(stream, &texture, 0) != 0 && texture;
            // A dictionary is made only when none is current; one that was current before the call
            // would receive the texture too.
            if (ok && !GetCurrentTextureDictionary()) {
                EngineTextureDictionary* dictionary = TextureDictionaryCreate();
                ok = dictionary != nullptr;
                if (ok) {
                    dictionaries_.push_back(dictionary);
                    SetCurrentTextureDictionary(dictionary);
                }
            }
            if (ok) {
                TextureDictionaryAddTexture(GetCurrentTextureDictionary(), texture);
            } else if (texture) {
                // No dictionary has taken the texture at this point, so it must be destroyed here.
                TextureDestroy(texture);
            }
        } else if (type == kChunkClump) {
            Clump* clump = ClumpStreamRead(stream);
            ok = clump != nullptr;
            if (ok) {
                clumps_.push_back(clump);
                AddClumpToSceneWorld(world_, clump);
            }
        } else {
            ok = StreamSkip(stream, length) != nullptr;
        }
    }
    StreamClose(stream, nullptr);
    // The loop has no early return, so the caller's dictionary is put back after a failure as
    // well.
    SetCurrentTextureDictionary(previous);
    if (!ok || clumps_.size() == before) {
        EngineError e{};
        ErrorGet(&e);
        if (error)
            *error = "the model file holds no readable clump (engine error " + std::to_string(e.pluginId) +
                     ", 0x" +
                     [](std::uint32_t v) {
                         char text[16];
                         std::snprintf(text, sizeof text, "%X", v);
                         return std::string(text);
                     }(static_cast<std::uint32_t>(e.code)) +
                     ")";
        return false;
    }
    FrameView();
    return true;
}

void ModelPreview::FrameView() {
    // The first triple is the maximum, so the box starts inside out and the first sphere replaces
    // every bound.
    EngineBoundingBox box{{-1e30f, -1e30f, -1e30f}, {1e30f, 1e30f, 1e30f}};
    for (Clump* clump : clumps_) ForEachClumpAtomic(clump, GrowBounds, &box);
    // Testing x is enough, because a sphere moves all three axes together. Without any atomic the
    // view falls back to a cube of side 2 about the origin.
    if (box.maximum.x < box.minimum.x) box = EngineBoundingBox{{1, 1, 1}, {-1, -1, -1}};
    const EngineVector centre{(box.maximum.x + box.minimum.x) * 0.5f, (box.maximum.y + box.minimum.y) * 0.5f,
                              (box.maximum.z + box.minimum.z) * 0.5f};
    // Half the longest side, with a floor that keeps the distance and clip planes from collapsing
    // for a model without extent.
    const float radius =
        std::max({box.maximum.x - centre.x, box.maximum.y - centre.y, box.maximum.z - centre.z, 0.01f});
    // The whole box fits inside the narrower half of the view window.
    const float distance = radius / (kViewWindow * 0.6f) + radius;
    // For radius 1 the distance is 1 / 0.3 + 1, about 4.33; the added radius measures the fit from
    // the box's near face instead of its centre.
    const EngineVector position{centre.x, centre.y, centre.z - distance};
    FrameTranslate(cameraFrame_, &position, kCombineReplace);
    // The planes lie two radii either side of the centre, 2.33 and 6.33 in that example, while the
    // box reaches only one radius.
    CameraSetNearPlane(camera_, std::max(0.01f, distance - 2.0f * radius));
    CameraSetFarPlane(camera_, distance + 2.0f * radius);
}

bool ModelPreview::Draw() {
    const std::uint8_t clear[4] = {static_cast<std::uint8_t>(kClearColour >> 16),
                                   static_cast<std::uint8_t>(kClearColour >> 8),
                                   static_cast<std::uint8_t>(kClearColour), 255};
    if (!CameraClear(camera_, clear, kCameraClearImage | kCameraClearZ) || !CameraStartRender(camera_))
        return false;
    bool ok = true;
    // One failed clump does not stop the others. Adopted clumps that were never added to this
    // world are passed over.
    for (Clump* clump : clumps_) {
        if (GetClumpSceneWorld(clump) == world_ && !RenderClump(clump)) ok = false;
    }
    // The end call stands first so that it runs even when a clump failed; otherwise the camera
    // would be left rendering.
    return CameraEndRender(camera_) != nullptr && ok;
}

// Empty when there is no frame or it cannot be locked.
std::vector<std::uint32_t> ModelPreview::Pixels() const {
    std::vector<std::uint32_t> out;
    EngineRaster* frame = camera_ ? camera_->frameBuffer : nullptr;
    const std::uint8_t* pixels = frame ? RasterLock(frame, 0, kRasterLockRead) : nullptr;
    if (!pixels) return out;
    out.reserve(static_cast<std::size_t>(frame->width) * static_cast<std::size_t>(frame->height));
    for (std::int32_t y = 0; y < frame->height; ++y) {
        const std::uint8_t* row =
            pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame->stride);
        for (std::int32_t x = 0; x < frame->width; ++x) {
            const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
            // Bytes lie in the order blue, green, red, so 40 30 20 (hex) becomes 0xFF203040. The
            // fourth byte is ignored and alpha is forced to opaque.
            out.push_back(0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0]);
        }
    }
    RasterUnlock(frame);
    return out;
}

bool ModelPreview::SavePng(const char* path, std::string* error) const {
    EngineRaster* frame = camera_ ? camera_->frameBuffer : nullptr;
    std::uint8_t* pixels = frame ? RasterLock(frame, 0, kRasterLockRead) : nullptr;
    const D3D9RasterExt* ext = frame ? D3D9RasterExtOf(frame) : nullptr;
    if (!pixels || !ext) {
        if (error) *error = "the camera's frame cannot be read";
        // The lock may have succeeded although the extension is missing, so it is undone here.
        if (pixels) RasterUnlock(frame);
        return false;
    }
    const platform::raster::RasterSurface surface{pixels, frame->stride, frame->width, frame->height,
                                                  ext->format};
    const bool saved = platform::SaveSurfacePng(path, surface, false, error);
    RasterUnlock(frame);
    return saved;
}

// Contents go before their containers: clumps, lights and camera leave the world before it is
// destroyed, and the engine stops last. Calling this again does nothing harmful, since the lists
// are cleared and the pointers reset.
void ModelPreview::Close() {
    if (started_) {
        for (Clump* clump : clumps_) {
            if (GetClumpSceneWorld(clump)) RemoveClumpFromSceneWorld(GetClumpSceneWorld(clump), clump);
            DestroyClump(clump);
        }
        clumps_.clear();
        if (world_) {
            // `Open` may have failed before the lights were added, so membership is asked for
            // first.
            if (ambient_ && GetLightSceneWorld(ambient_)) RemoveLightFromSceneWorld(world_, ambient_);
            if (directional_ && GetLightSceneWorld(directional_))
                RemoveLightFromSceneWorld(world_, directional_);
            if (camera_) RemoveCameraFromSceneWorld(world_, camera_);
            DestroySceneWorld(world_);
        }
        if (ambient_) DestroyLight(ambient_);
        if (directional_) DestroyLight(directional_);
        if (lightFrame_) FrameDestroy(lightFrame_);
        if (camera_) {
            RasterDestroy(camera_->frameBuffer);
            RasterDestroy(camera_->zBuffer);
            CameraDestroy(camera_);
        }
        if (cameraFrame_) FrameDestroy(cameraFrame_);
        for (EngineTextureDictionary* dictionary : dictionaries_) TextureDictionaryDestroy(dictionary);
        dictionaries_.clear();
        StopWorldEngine();
        started_ = false;
    }
    world_ = nullptr;
    camera_ = nullptr;
    cameraFrame_ = lightFrame_ = nullptr;
    ambient_ = directional_ = nullptr;
    // The engine was started on this window's handle, so the window outlives it.
    window_.reset();
}

}  // namespace varnok::engine
