// The Direct3D 9 driver's camera update and clear.
#include "engine3d/core/d3d9_camera.h"

#include <algorithm>

#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_device_system_state.h"
#include "engine3d/core/d3d9_im2d.h"
#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/d3d9_raster_internal.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/d3d9_vertex_shader_constants.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/raster.h"
#include "platform/d3d9/d3d9_control.h"

namespace varnok::engine {

namespace {

// Runs a camera's frame on the Direct3D 9 device. Begin update stores the camera here, sends the
// view and projection transforms, picks the render target and depth surface, then sets the
// viewport and the draw exclusion before it begins the scene. End update copies the drawn area
// into a camera texture that could not be the render target, then clears the current camera. Clear
// picks its target in the same way but leaves the current camera alone. The fog and offset hooks
// read the state kept here, and InstallD3D9Cameras hands these functions to the driver.
EngineCamera* g_currentCamera = nullptr;
EngineRaster* g_rasterContext = nullptr;
// Set when begin update has to draw a camera texture through the back buffer; end update then
// makes the copy and resets it. Clear copies at once and never sets it.
bool g_copyBackPending = false;
// The camera whose draws leave a rectangle of its frame buffer out, and the
// rectangle (see CameraSetDrawExclusion).
const EngineCamera* g_exclusionCamera = nullptr;
EngineRect g_exclusion{};

using d3d9_raster::SetViewportOf;
using d3d9_raster::TextureSurface;
using d3d9_raster::TopLevel;

// The render target chosen for a camera; `surface` is a camera texture's
// surface (with a reference) that must be released by the caller.
struct TargetChoice {
    IDirect3DSurface9* surface = nullptr;
    bool textureIsTarget = false;
    bool window = false;
};

// The Z raster's surface for a camera-texture render target.
IDirect3DSurface9* ZRasterSurface(EngineRaster* zBuffer, IDirect3DSurface9** owned) {
    // A raster of the Z type lends its own surface and leaves `owned` untouched. For another type
    // the surface comes with a reference, which is handed out through `owned` so that the caller
    // can release it after binding.
    if (!zBuffer) return nullptr;
    D3D9RasterExt* ext = D3D9RasterExtOf(TopLevel(zBuffer));
    if (!ext) return nullptr;
    if (TopLevel(zBuffer)->type == kRasterTypeZBuffer) return ext->surface;
    *owned = TextureSurface(ext, 0);
    return *owned;
}

// A camera drawing into its own window's swap chain: follows the window's
// client size (new rasters when it changed, a new Z raster when only that is
// of another size) and binds the window's back buffer and the Z raster.
bool SelectWindowTarget(EngineCamera* camera, D3D9RasterExt* ext) {
    if (ext->swapChainLost) return false;
    const platform::ClientSize client = d3d9::WindowClientSize(ext->window);
    if (client.width <= 0 || client.height <= 0) return false;
    EngineRaster* frameBuffer = camera->frameBuffer;
    EngineRaster* top = TopLevel(frameBuffer);
    // The saved size is the back buffer's size from when the chain's raster was made, so a
    // difference means that the window has been resized since. With equal sizes only the Z raster
    // may need replacing, and only when it is its own parent.
    if (client.width == top->savedWidth && client.height == top->savedHeight) {
        EngineRaster* z = camera->zBuffer;
        if (z && z->parent == z && (z->width != client.width || z->height != client.height)) {
            RasterDestroy(z);
            camera->zBuffer = RasterCreate(client.width, client.height, 0, kRasterTypeZBuffer);
        }
    } else if (frameBuffer == top) {
        // This call destroys the camera's old rasters, so `ext`, which belongs to the old frame
        // buffer, must be read again from the new one before its surface is bound.
        if (!CreateWindowSwapChainRasters(camera, ext->window)) return false;
        ext = D3D9RasterExtOf(camera->frameBuffer);
        if (!ext) return false;
    }
    SetRenderTargetCached(0, ext->surface);
    D3D9RasterExt* zExt = camera->zBuffer ? D3D9RasterExtOf(TopLevel(camera->zBuffer)) : nullptr;
    SetDepthStencilCached(zExt ? zExt->surface : nullptr);
    return true;
}

// Follows the device window and binds the render target and depth surface
// the camera's rasters stand for. False for a minimised or empty window and
// when the back buffer cannot follow the window.
bool SelectRenderTarget(EngineCamera* camera, bool beginUpdate, TargetChoice* choice) {
    if (!camera->frameBuffer) return false;
    EngineRaster* top = TopLevel(camera->frameBuffer);
    D3D9RasterExt* ext = D3D9RasterExtOf(top);
    // A frame buffer with its own swap chain follows its own window, so this branch returns before
    // the back buffer is matched to the device window.
    if (ext && ext->swapChain) {
        choice->window = true;
        return SelectWindowTarget(camera, ext);
    }
    if (!SyncBackBufferToDeviceWindow()) return false;
    if (top->type == kRasterTypeCameraTexture && ext &&
        (choice->surface = TextureSurface(ext, 0)) != nullptr) {
        D3DSURFACE_DESC desc{};
        choice->surface->GetDesc(&desc);
        // Only a surface created with render-target usage can be drawn into directly. Otherwise
        // drawing goes to the device's back buffer, and `choice->surface` stays set with
        // `textureIsTarget` false, which tells clear to copy the result over.
        if (desc.Usage & D3DUSAGE_RENDERTARGET) {
            choice->textureIsTarget = true;
            SetRenderTargetCached(0, choice->surface);
            IDirect3DSurface9* owned = nullptr;
            SetDepthStencilCached(ZRasterSurface(camera->zBuffer, &owned));
            if (owned) owned->Release();
            return true;
        }
        if (beginUpdate) g_copyBackPending = true;
    }
    SetRenderTargetCached(0, GetD3D9BackBuffer());
    SetDepthStencilCached(GetD3D9DepthSurface());
    return true;
}

// Copies the frame buffer's area of the back buffer into its texture surface.
void CopyBackBufferArea(const EngineRaster* frameBuffer, IDirect3DSurface9* surface) {
    // Source and destination use the same rectangle: a 64 x 64 frame buffer at offset (16, 8)
    // copies columns 16 to 79 and rows 8 to 71 to the same place in the surface.
    const RECT area{frameBuffer->xOffset, frameBuffer->yOffset, frameBuffer->xOffset + frameBuffer->width,
                    frameBuffer->yOffset + frameBuffer->height};
    d3d9::State().device->StretchRect(GetD3D9BackBuffer(), &area, surface, &area,
                                      d3d9_raster::CopyFilter(false));
}

bool HasStencil(D3DFORMAT format) {
    return format == D3DFMT_D15S1 || format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4 ||
           format == D3DFMT_D24FS8;
}

bool CurrentCameraFog(float* fogStart, float* farClip) {
    if (!g_currentCamera) return false;
    *fogStart = g_currentCamera->fogPlane;
    *farClip = g_currentCamera->farPlane;
    return true;
}

bool TargetOffset(bool rasterContextAllowed, float* x, float* y) {
    const EngineRaster* target = nullptr;
    // The current camera wins even when the raster context is allowed; the context counts only
    // outside an update. On false, `x` and `y` are left as they were.
    if (g_currentCamera) {
        target = g_currentCamera->frameBuffer;
    } else if (rasterContextAllowed) {
        target = g_rasterContext;
    }
    if (!target) return false;
    *x = static_cast<float>(target->xOffset);
    *y = static_cast<float>(target->yOffset);
    return true;
}

IDirect3DSwapChain9* RasterSwapChain(void* raster) {
    D3D9RasterExt* ext = raster ? D3D9RasterExtOf(TopLevel(static_cast<EngineRaster*>(raster))) : nullptr;
    return ext && !ext->swapChainLost ? ext->swapChain : nullptr;
}

// Gives the software device the exclusion of the camera drawing now, where
// its frame buffer lies in the render target (the viewport's offsets), or
// none when it has none.
void ApplyDrawExclusion(const EngineCamera* camera) {
    IDirect3DDevice9* device = d3d9::State().device;
    D3D9DeviceControl* control = device ? GetD3D9DeviceControl(device) : nullptr;
    if (!control) return;
    const EngineRaster* frameBuffer = camera ? camera->frameBuffer : nullptr;
    // The remembered camera is only compared by address here, never read through. Another camera's
    // begin update therefore switches the exclusion off at the device.
    if (!frameBuffer || camera != g_exclusionCamera) {
        control->SetDrawExclusion(nullptr);
        return;
    }
    // The rectangle is clipped to the frame buffer first and moved by its offsets afterwards. For
    // a 640 x 480 frame buffer at (10, 20), the exclusion {-5, 0, 100, 50} clips to columns 0 to
    // 95 and rows 0 to 50, and is sent as left 10, top 20, right 105, bottom 70. If nothing is
    // left after clipping, null is sent.
    const LONG left = std::max(g_exclusion.x, 0);
    const LONG top = std::max(g_exclusion.y, 0);
    const LONG right = std::min(g_exclusion.x + g_exclusion.width, frameBuffer->width);
    const LONG bottom = std::min(g_exclusion.y + g_exclusion.height, frameBuffer->height);
    const RECT rect{frameBuffer->xOffset + left, frameBuffer->yOffset + top, frameBuffer->xOffset + right,
                    frameBuffer->yOffset + bottom};
    control->SetDrawExclusion(left < right && top < bottom ? &rect : nullptr);
}

}  // namespace

void CameraSetDrawExclusion(EngineCamera* camera, const EngineRect* rect) {
    if (rect) {
        // One exclusion is held at a time, so setting it for a second camera replaces the first
        // one's. The rectangle is copied, and the caller's need not outlive the call.
        g_exclusionCamera = camera;
        g_exclusion = *rect;
    } else if (camera == g_exclusionCamera) {
        g_exclusionCamera = nullptr;
    }
    // Begin update has already applied the exclusion for a camera that is drawing now, so a change
    // has to be sent again to reach the rest of its update.
    if (camera && camera == g_currentCamera) ApplyDrawExclusion(camera);
}

D3DMATRIX D3D9CameraProjection(const EngineCamera* camera) {
    D3DMATRIX m{};
    const float rx = camera->recipViewWindow[0];
    const float ry = camera->recipViewWindow[1];
    const float ox = camera->viewOffset[0];
    const float oy = camera->viewOffset[1];
    const float n = camera->nearPlane;
    const float f = camera->farPlane;
    m.m[0][0] = rx;
    m.m[1][1] = ry;
    // Together with row 3 this shifts x by ox * rx * (z - 1) before the divide, so the view offset
    // cancels out at unit distance and grows with depth on either side of it.
    m.m[2][0] = ox * rx;
    m.m[2][1] = oy * ry;
    m.m[3][0] = -(ox * rx);
    m.m[3][1] = -(oy * ry);
    if (camera->projection == kCameraParallel) {
        m.m[2][2] = 1.0f / (f - n);
        m.m[2][3] = 0.0f;
        m.m[3][3] = 1.0f;
    } else {
        // Depth runs from 0 at the near plane to 1 at the far plane. With near 1 and far 5 this is
        // 1.25 and m[3][2] is -1.25: z = 1 gives 0, and z = 5 gives 5, which the divide by w = 5
        // turns into 1. The parallel case gets the same range from a scale of 0.25 with w fixed at
        // 1. Near and far must differ, or the division is by zero.
        m.m[2][2] = f / (f - n);
        m.m[2][3] = 1.0f;
        m.m[3][3] = 0.0f;
    }
    m.m[3][2] = -(m.m[2][2] * n);
    return m;
}

std::int32_t CameraBeginUpdateD3D9(void*, void* cameraIn, std::int32_t) {
    auto* camera = static_cast<EngineCamera*>(cameraIn);
    if (!camera || !D3D9DeviceStarted()) return 0;
    // Stored before the target is selected, so a begin that returns 0 further down still leaves
    // this camera current until end update or ForgetCameraState clears it.
    g_currentCamera = camera;

    EngineMatrix inverse{};
    EngineFrame* frame = camera->object.frame;
    if (frame) {
        MatrixInvert(&inverse, FrameGetWorldMatrix(frame));
    } else {
        inverse = MatrixIdentity();
    }
    const EngineVector rows[4] = {inverse.right, inverse.up, inverse.at, inverse.position};
    D3DMATRIX view{};
    for (int row = 0; row < 4; ++row) {
        // The x column is negated because the engine's view x axis runs opposite to the one
        // Direct3D is given here. With an identity frame the point (1, 2, 3) becomes (-1, 2, 3).
        view.m[row][0] = -rows[row].x;
        view.m[row][1] = rows[row].y;
        view.m[row][2] = rows[row].z;
        view.m[row][3] = row == 3 ? 1.0f : 0.0f;
    }
    SetDeviceTransformCached(D3DTS_VIEW, &view);
    const D3DMATRIX projection = D3D9CameraProjection(camera);
    SetDeviceTransformCached(D3DTS_PROJECTION, &projection);
    ForgetViewProjection();

    TargetChoice choice;
    const bool selected = SelectRenderTarget(camera, true, &choice);
    // Released even when the selection failed, since the reference belongs to this call. End
    // update fetches the surface again if it has to copy into it.
    if (choice.surface) choice.surface->Release();
    if (!selected) return 0;
    // Direct3D 9 resets the viewport to the whole surface when render target 0 is set, so the
    // viewport must come after the target selection.
    SetViewportOf(camera->frameBuffer);
    ApplyDrawExclusion(camera);
    return BeginDeviceScene() ? 1 : 0;
}

std::int32_t CameraEndUpdateD3D9(void*, void* cameraIn, std::int32_t) {
    auto* camera = static_cast<EngineCamera*>(cameraIn);
    if (g_copyBackPending && camera && camera->frameBuffer) {
        EngineRaster* top = TopLevel(camera->frameBuffer);
        D3D9RasterExt* ext = D3D9RasterExtOf(top);
        IDirect3DSurface9* surface = nullptr;
        if (top->type == kRasterTypeCameraTexture && ext && !ext->swapChain &&
            (surface = TextureSurface(ext, 0)) != nullptr) {
            CopyBackBufferArea(camera->frameBuffer, surface);
            surface->Release();
        }
    }
    g_copyBackPending = false;
    g_currentCamera = nullptr;
    // The current camera is null by now, so this switches the exclusion off and draws outside an
    // update are not cut.
    ApplyDrawExclusion(nullptr);
    return 1;
}

std::int32_t SetRasterContextD3D9(void*, void* raster, std::int32_t) {
    g_rasterContext = static_cast<EngineRaster*>(raster);
    return 1;
}

std::int32_t CameraClearD3D9(void* cameraIn, void* rgbaIn, std::int32_t flags) {
    auto* camera = static_cast<EngineCamera*>(cameraIn);
    const auto* rgba = static_cast<const std::uint8_t*>(rgbaIn);
    if (!camera || !camera->frameBuffer || !D3D9DeviceStarted()) return 0;
    TargetChoice choice;
    if (!SelectRenderTarget(camera, false, &choice)) {
        if (choice.surface) choice.surface->Release();
        return 0;
    }
    // Packs the bytes from r, g, b, a order into Direct3D's ARGB: {0x10, 0x20, 0x30, 0xFF} becomes
    // 0xFF102030. Without the image flag or a colour the value is 0.
    const D3DCOLOR colour = (flags & kCameraClearImage) && rgba
                                ? (static_cast<D3DCOLOR>(rgba[3]) << 24) |
                                      (static_cast<D3DCOLOR>(rgba[0]) << 16) |
                                      (static_cast<D3DCOLOR>(rgba[1]) << 8) | rgba[2]
                                : 0u;
    DWORD clearFlags = 0;
    if (choice.window) {
        const D3DVIEWPORT9 viewport{0,
                                    0,
                                    static_cast<DWORD>(camera->frameBuffer->width),
                                    static_cast<DWORD>(camera->frameBuffer->height),
                                    0.0f,
                                    1.0f};
        d3d9::State().device->SetViewport(&viewport);
        // The engine's image and Z flags have the same values as Direct3D's target and Z-buffer
        // flags, 1 and 2, so the mask can pass them straight through.
        clearFlags = static_cast<DWORD>(flags) & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
        if (!camera->zBuffer) clearFlags &= D3DCLEAR_TARGET;
        d3d9::State().device->Clear(0, nullptr, clearFlags, colour, 1.0f, 0);
        return 1;
    }
    SetViewportOf(camera->frameBuffer);
    if (choice.surface) {
        // A camera-texture frame buffer: image, Z and stencil as asked, no Z without a Z raster.
        clearFlags = static_cast<DWORD>(flags) & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
        if (!camera->zBuffer) clearFlags &= D3DCLEAR_TARGET;
    } else {
        // Direct3D 9 refuses a clear that names stencil when the depth surface has none, so the
        // format is checked first. On this path a Z clear also clears any stencil present.
        const bool stencil = HasStencil(GetD3D9PresentParameters()->AutoDepthStencilFormat);
        if (flags & kCameraClearImage) clearFlags |= D3DCLEAR_TARGET;
        if (flags & kCameraClearZ) clearFlags |= D3DCLEAR_ZBUFFER | (stencil ? D3DCLEAR_STENCIL : 0u);
        if ((flags & 4) && stencil) clearFlags |= D3DCLEAR_STENCIL;
    }
    IDirect3DDevice9* device = d3d9::State().device;
    device->Clear(0, nullptr, clearFlags, colour, 1.0f, 0);
    if (choice.surface) {
        // Clear may run outside an update, where no end update would follow to make the copy, so
        // the cleared area goes into the texture here.
        if (!choice.textureIsTarget) CopyBackBufferArea(camera->frameBuffer, choice.surface);
        choice.surface->Release();
    }
    return 1;
}

bool CreateWindowSwapChainRasters(EngineCamera* camera, HWND window) {
    if (!camera || !D3D9DeviceWindowed() || window == GetD3D9DeviceWindow()) return false;
    // The old rasters go before the new chain is made, so a later failure leaves the camera
    // without the rasters it had. The checks above return while they are still intact.
    if (camera->frameBuffer) RasterDestroy(camera->frameBuffer);
    if (camera->zBuffer) RasterDestroy(camera->zBuffer);
    camera->frameBuffer = nullptr;
    camera->zBuffer = nullptr;
    IDirect3DSwapChain9* chain = nullptr;
    if (!CreateD3D9WindowSwapChain(window, &chain)) return false;
    IDirect3DSurface9* back = nullptr;
    D3DSURFACE_DESC desc{};
    if (chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back) != D3D_OK || back->GetDesc(&desc) != D3D_OK) {
        if (back) back->Release();
        chain->Release();
        return false;
    }
    const auto width = static_cast<std::int32_t>(desc.Width);
    const auto height = static_cast<std::int32_t>(desc.Height);
    // The raster is made without storage of its own; the fields below describe the chain's back
    // buffer instead, with size and format taken from its description.
    EngineRaster* raster = RasterCreate(width, height, 0, kRasterTypeCamera | kRasterDontAllocate);
    D3D9RasterExt* ext = raster ? D3D9RasterExtOf(raster) : nullptr;
    if (ext) {
        const D3D9FormatInfoEntry info = D3D9FormatInfo(desc.Format);
        raster->width = width;
        raster->height = height;
        raster->savedWidth = width;
        raster->savedHeight = height;
        raster->depth = info.bits;
        raster->format = static_cast<std::uint8_t>(info.engineFormat >> 8);
        ext->surface = back;
        ext->alpha = info.alpha;
        ext->format = desc.Format;
        ext->window = window;
        ext->swapChain = chain;
        ext->swapChainLost = false;
        camera->frameBuffer = raster;
    } else {
        chain->Release();
    }
    camera->zBuffer = RasterCreate(width, height, 0, kRasterTypeZBuffer);
    back->Release();  // the swap chain keeps its back buffer
    return true;
}

EngineRaster* GetD3D9RasterContext() {
    return g_rasterContext;
}

bool CameraSphereInsideFrustum(const EngineCamera* camera, const EngineSphere& sphere) {
    for (const FrustumPlane& plane : camera->planes) {
        // The signed distance from the plane to the centre, negative inside. With radius 2 a
        // centre at -2 just touches and passes, while one at -1 sticks out and fails.
        const float along = plane.normal.x * sphere.x + plane.normal.y * sphere.y +
                            plane.normal.z * sphere.z - plane.distance;
        if (along > -sphere.radius) return false;
    }
    return true;
}

bool CameraBoxInsideFrustum(const EngineCamera* camera, const EngineBoundingBox& box) {
    for (const FrustumPlane& plane : camera->planes) {
        // The corner farthest along the normal.
        const float x = plane.positive[0] ? box.maximum.x : box.minimum.x;
        const float y = plane.positive[1] ? box.maximum.y : box.minimum.y;
        const float z = plane.positive[2] ? box.maximum.z : box.minimum.z;
        // If the farthest corner is inside, the whole box is. For normal (-1, 0, 0), distance 2
        // and x from -3 to 5, the minimum is chosen and gives 3, so the box fails.
        if (plane.normal.x * x + plane.normal.y * y + plane.normal.z * z > plane.distance) return false;
    }
    return true;
}

EngineCamera* GetD3D9CurrentCamera() {
    return g_currentCamera;
}

namespace {

// A camera or raster context left over when the device goes away (an update
// that failed half-way, say) must not outlive it: the next device would read
// an object that may be gone.
void ForgetCameraState() {
    g_currentCamera = nullptr;
    g_rasterContext = nullptr;
}

// Both orders are 0, so this client belongs to the phase after the unbind and shares its place
// with other clients of order 0 by order of joining.
const D3D9DeviceClient kCameraClient{0, 0, nullptr, ForgetCameraState, nullptr, nullptr, nullptr, nullptr};

}  // namespace

void InstallD3D9Cameras() {
    AddD3D9DeviceClient(&kCameraClient);
    SetD3D9StandardFunction(kStandardCameraBeginUpdate, CameraBeginUpdateD3D9);
    SetD3D9StandardFunction(kStandardCameraEndUpdate, CameraEndUpdateD3D9);
    SetD3D9StandardFunction(kStandardSetRasterContext, SetRasterContextD3D9);
    SetD3D9StandardFunction(kStandardCameraClear, CameraClearD3D9);
    SetD3D9StandardFunction(kStandardRasterClearRect, RasterClearRectD3D9);
    SetD3D9StandardFunction(kStandardRasterClear, RasterClearD3D9);
    SetD3D9StandardFunction(kStandardRasterRender, RasterRenderStandard);
    SetD3D9StandardFunction(kStandardRasterRenderScaled, RasterRenderScaledStandard);
    SetD3D9StandardFunction(kStandardRasterRenderFast, RasterRenderFastStandard);
    SetD3D9CameraFogFunction(CurrentCameraFog);
    SetIm2DTargetOffsetFunction(TargetOffset);
    SetD3D9RasterSwapChainFunction(RasterSwapChain);
}

}  // namespace varnok::engine
