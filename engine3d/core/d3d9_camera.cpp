// The Direct3D 9 driver's camera update and clear.
#include "engine3d/core/d3d9_camera.h"

#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_device_system_state.h"
#include "engine3d/core/d3d9_im2d.h"
#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/raster.h"

namespace varnok::engine {

namespace {

EngineCamera* g_currentCamera = nullptr;
EngineRaster* g_rasterContext = nullptr;
bool g_copyBackPending = false;

EngineRaster* TopLevel(EngineRaster* raster) {
    return raster->parent ? raster->parent : raster;
}

// The render target chosen for a camera; `surface` is a camera texture's
// surface (with a reference) that must be released by the caller.
struct TargetChoice {
    IDirect3DSurface9* surface = nullptr;
    bool textureIsTarget = false;
};

// The Z raster's surface for a camera-texture render target.
IDirect3DSurface9* ZRasterSurface(EngineRaster* zBuffer, IDirect3DSurface9** owned) {
    if (!zBuffer) return nullptr;
    D3D9RasterExt* ext = D3D9RasterExtOf(TopLevel(zBuffer));
    if (!ext) return nullptr;
    if (TopLevel(zBuffer)->type == kRasterTypeZBuffer) return ext->surface;
    if (ext->texture && ext->texture->GetSurfaceLevel(0, owned) == D3D_OK) return *owned;
    return nullptr;
}

// Follows the device window and binds the render target and depth surface
// the camera's rasters stand for. False for a minimised or empty window and
// when the back buffer cannot follow the window.
bool SelectRenderTarget(EngineCamera* camera, bool beginUpdate, TargetChoice* choice) {
    if (!camera->frameBuffer || !SyncBackBufferToDeviceWindow()) return false;
    EngineRaster* top = TopLevel(camera->frameBuffer);
    D3D9RasterExt* ext = D3D9RasterExtOf(top);
    if (top->type == kRasterTypeCameraTexture && ext && ext->texture &&
        ext->texture->GetSurfaceLevel(0, &choice->surface) == D3D_OK) {
        D3DSURFACE_DESC desc{};
        choice->surface->GetDesc(&desc);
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

void SetViewportOf(const EngineRaster* raster) {
    const D3DVIEWPORT9 viewport{static_cast<DWORD>(raster->xOffset),
                                static_cast<DWORD>(raster->yOffset),
                                static_cast<DWORD>(raster->width),
                                static_cast<DWORD>(raster->height),
                                0.0f,
                                1.0f};
    d3d9::State().device->SetViewport(&viewport);
}

// Copies the frame buffer's area of the back buffer into its texture surface.
void CopyBackBufferArea(const EngineRaster* frameBuffer, IDirect3DSurface9* surface) {
    const RECT area{frameBuffer->xOffset, frameBuffer->yOffset, frameBuffer->xOffset + frameBuffer->width,
                    frameBuffer->yOffset + frameBuffer->height};
    const DWORD caps = GetD3D9DeviceCaps()->StretchRectFilterCaps;
    const D3DTEXTUREFILTERTYPE filter =
        (caps & (D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT)) ? D3DTEXF_POINT : D3DTEXF_NONE;
    d3d9::State().device->StretchRect(GetD3D9BackBuffer(), &area, surface, &area, filter);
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
    return ext ? ext->swapChain : nullptr;
}

}  // namespace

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
    m.m[2][0] = ox * rx;
    m.m[2][1] = oy * ry;
    m.m[3][0] = -(ox * rx);
    m.m[3][1] = -(oy * ry);
    if (camera->projection == kCameraParallel) {
        m.m[2][2] = 1.0f / (f - n);
        m.m[2][3] = 0.0f;
        m.m[3][3] = 1.0f;
    } else {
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
        view.m[row][0] = -rows[row].x;
        view.m[row][1] = rows[row].y;
        view.m[row][2] = rows[row].z;
        view.m[row][3] = row == 3 ? 1.0f : 0.0f;
    }
    SetDeviceTransformCached(D3DTS_VIEW, &view);
    const D3DMATRIX projection = D3D9CameraProjection(camera);
    SetDeviceTransformCached(D3DTS_PROJECTION, &projection);

    TargetChoice choice;
    const bool selected = SelectRenderTarget(camera, true, &choice);
    if (choice.surface) choice.surface->Release();
    if (!selected) return 0;
    SetViewportOf(camera->frameBuffer);
    return BeginDeviceScene() ? 1 : 0;
}

std::int32_t CameraEndUpdateD3D9(void*, void* cameraIn, std::int32_t) {
    auto* camera = static_cast<EngineCamera*>(cameraIn);
    if (g_copyBackPending && camera && camera->frameBuffer) {
        EngineRaster* top = TopLevel(camera->frameBuffer);
        D3D9RasterExt* ext = D3D9RasterExtOf(top);
        IDirect3DSurface9* surface = nullptr;
        if (top->type == kRasterTypeCameraTexture && ext && !ext->swapChain && ext->texture &&
            ext->texture->GetSurfaceLevel(0, &surface) == D3D_OK) {
            CopyBackBufferArea(camera->frameBuffer, surface);
            surface->Release();
        }
    }
    g_copyBackPending = false;
    g_currentCamera = nullptr;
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
    const D3DCOLOR colour = (flags & kCameraClearImage) && rgba
                                ? (static_cast<D3DCOLOR>(rgba[3]) << 24) |
                                      (static_cast<D3DCOLOR>(rgba[0]) << 16) |
                                      (static_cast<D3DCOLOR>(rgba[1]) << 8) | rgba[2]
                                : 0u;
    SetViewportOf(camera->frameBuffer);
    DWORD clearFlags = 0;
    if (choice.surface) {
        // A camera-texture frame buffer: image, Z and stencil as asked, no Z without a Z raster.
        clearFlags = static_cast<DWORD>(flags) & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
        if (!camera->zBuffer) clearFlags &= D3DCLEAR_TARGET;
    } else {
        const bool stencil = HasStencil(GetD3D9PresentParameters()->AutoDepthStencilFormat);
        if (flags & kCameraClearImage) clearFlags |= D3DCLEAR_TARGET;
        if (flags & kCameraClearZ) clearFlags |= D3DCLEAR_ZBUFFER | (stencil ? D3DCLEAR_STENCIL : 0u);
        if ((flags & 4) && stencil) clearFlags |= D3DCLEAR_STENCIL;
    }
    IDirect3DDevice9* device = d3d9::State().device;
    device->Clear(0, nullptr, clearFlags, colour, 1.0f, 0);
    if (choice.surface) {
        if (!choice.textureIsTarget) CopyBackBufferArea(camera->frameBuffer, choice.surface);
        choice.surface->Release();
    }
    return 1;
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

const D3D9DeviceClient kCameraClient{0, 0, nullptr, ForgetCameraState, nullptr, nullptr, nullptr, nullptr};

}  // namespace

void InstallD3D9Cameras() {
    AddD3D9DeviceClient(&kCameraClient);
    SetD3D9StandardFunction(kStandardCameraBeginUpdate, CameraBeginUpdateD3D9);
    SetD3D9StandardFunction(kStandardCameraEndUpdate, CameraEndUpdateD3D9);
    SetD3D9StandardFunction(kStandardSetRasterContext, SetRasterContextD3D9);
    SetD3D9StandardFunction(kStandardCameraClear, CameraClearD3D9);
    SetD3D9CameraFogFunction(CurrentCameraFog);
    SetIm2DTargetOffsetFunction(TargetOffset);
    SetD3D9RasterSwapChainFunction(RasterSwapChain);
}

}  // namespace varnok::engine
