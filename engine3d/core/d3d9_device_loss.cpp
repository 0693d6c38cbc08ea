// Device loss and resets: releasing and restoring the default-pool objects
// around `Reset`, opening scenes on a device that may be lost, presenting,
// and following the device window's client size.
#include "engine3d/core/d3d9_device_system_state.h"
#include "engine3d/core/engine_memory.h"
#include "platform/window.h"

namespace varnok::engine {

using d3d9::DriverState;
using d3d9::State;

namespace {

D3D9RasterSwapChainFunction g_rasterSwapChain = nullptr;

// `Reset` with the presentation parameters. A scene does not survive it.
HRESULT ResetOnly() {
    DriverState& state = State();
    if (state.sceneOpen) {
        state.device->EndScene();
        state.sceneOpen = false;
    }
    return state.device->Reset(&state.presentParameters);
}

// A reset that got past `Reset` restores; the result is E_FAIL when a
// restore step failed.
HRESULT RestoreAfter(HRESULT resetResult) {
    if (resetResult != D3D_OK) {
        return resetResult;
    }
    return RestoreDeviceResources() ? D3D_OK : E_FAIL;
}

// Resets a device that reported D3DERR_DEVICENOTRESET. A windowed device whose
// back-buffer format the desktop no longer offers takes the desktop's format.
HRESULT ResetLostDevice() {
    DriverState& state = State();
    ReleaseDeviceResources();
    HRESULT result = ResetOnly();
    if (result == D3DERR_INVALIDCALL && state.presentParameters.Windowed) {
        D3DDISPLAYMODE desktop{};
        if (state.direct3d->GetAdapterDisplayMode(state.adapter, &desktop) == D3D_OK) {
            state.currentMode.Format = desktop.Format;
            state.presentParameters.BackBufferFormat = desktop.Format;
            state.modeDepth = D3D9FormatColourBits(desktop.Format);
        }
        result = ResetOnly();
    }
    return RestoreAfter(result);
}

void SetBackBufferSize(std::uint32_t width, std::uint32_t height) {
    D3DPRESENT_PARAMETERS& parameters = State().presentParameters;
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
}

// The current mode's width and height become the back buffer's.
void FollowBackBufferSize() {
    DriverState& state = State();
    D3DSURFACE_DESC desc{};
    if (state.backBuffer && state.backBuffer->GetDesc(&desc) == D3D_OK) {
        state.currentMode.Width = desc.Width;
        state.currentMode.Height = desc.Height;
    }
}

// Makes the window's client area match the current mode's size.
void FitWindowToBackBuffer() {
    DriverState& state = State();
    platform::Window* window = platform::WindowFromHandle(state.window);
    if (!window) {
        return;
    }
    if (window->IsMaximised()) {
        window->Restore();
    }
    window->SetClientSize(static_cast<std::int32_t>(state.currentMode.Width),
                          static_cast<std::int32_t>(state.currentMode.Height));
}

}  // namespace

void ReleaseDeviceResources() {
    DriverState& state = State();
    if (!state.device) {
        return;
    }
    d3d9::ClientsRelease(d3d9::ClientPhase::kBeforeUnbind);
    d3d9::UnbindDeviceObjects(state.device);
    if (state.backBuffer) {
        state.device->SetRenderTarget(0, state.backBuffer);
    }
    for (DWORD target = 1; target < 4; ++target) {
        state.device->SetRenderTarget(target, nullptr);
    }
    state.device->SetDepthStencilSurface(state.depthSurface);
    d3d9::ClientsRelease(d3d9::ClientPhase::kAfterUnbind);
    FreeListPurgeAll();
    if (state.releaseCallback) {
        state.releaseCallback();
    }
}

bool RestoreDeviceResources() {
    DriverState& state = State();
    bool restored = false;
    if (state.device) {
        d3d9::FetchTargets();
        restored = d3d9::ClientsRestore();
    }
    if (state.restoreCallback) {
        state.restoreCallback();
    }
    return restored;
}

HRESULT ResetD3D9Device() {
    if (!State().device) {
        return D3DERR_INVALIDCALL;
    }
    ReleaseDeviceResources();
    const HRESULT result = ResetOnly();
    if (result == D3D_OK) {
        RestoreDeviceResources();
    }
    return result;
}

bool BeginDeviceScene() {
    DriverState& state = State();
    if (!state.device) {
        return false;
    }
    HRESULT result = state.device->TestCooperativeLevel();
    if (result == D3DERR_DEVICENOTRESET) {
        result = ResetLostDevice();
    }
    if (result != D3D_OK) {
        state.sceneOpen = false;
        return false;
    }
    if (state.sceneOpen) {
        return true;
    }
    state.sceneOpen = state.device->BeginScene() == D3D_OK;
    return state.sceneOpen;
}

void SetD3D9RasterSwapChainFunction(D3D9RasterSwapChainFunction function) {
    g_rasterSwapChain = function;
}

std::int32_t RasterShowD3D9(void* raster, void*, std::int32_t flags) {
    DriverState& state = State();
    if (!state.device) {
        return 0;
    }
    if (state.sceneOpen) {
        state.device->EndScene();
        state.sceneOpen = false;
    }

    HRESULT result = D3D_OK;
    UINT& interval = state.presentParameters.PresentationInterval;
    const bool waitForRetrace = (flags & 1) != 0;
    if (waitForRetrace && interval == D3DPRESENT_INTERVAL_IMMEDIATE) {
        interval = D3DPRESENT_INTERVAL_ONE;
        result = ResetD3D9Device();
    } else if (!waitForRetrace && interval == D3DPRESENT_INTERVAL_ONE) {
        interval = D3DPRESENT_INTERVAL_IMMEDIATE;
        result = ResetD3D9Device();
    }

    IDirect3DSwapChain9* swapChain = g_rasterSwapChain && raster ? g_rasterSwapChain(raster) : nullptr;
    result = swapChain ? swapChain->Present(nullptr, nullptr, nullptr, nullptr, 0)
                       : state.device->Present(nullptr, nullptr, nullptr, nullptr);
    if (result == D3DERR_DEVICELOST) {
        result = state.device->TestCooperativeLevel();
        if (result == D3DERR_DEVICENOTRESET) {
            result = ResetD3D9Device();
        }
    }
    d3d9::ClientsPresented();
    return result == D3D_OK ? 1 : 0;
}

bool SyncBackBufferToWindow(std::uint32_t width, std::uint32_t height) {
    DriverState& state = State();
    if (!state.device) {
        return false;
    }
    const bool windowed = state.presentParameters.Windowed != FALSE;
    ReleaseDeviceResources();
    if (state.device->TestCooperativeLevel() == D3D_OK && windowed) {
        SetBackBufferSize(width, height);
    }
    const HRESULT reset = ResetOnly();
    if (reset == D3D_OK) {
        if (RestoreDeviceResources()) {
            // The current mode follows the back buffer actually made: a device
            // that could not take the size yet (full screen, or not ready for
            // it) keeps the old one and is asked again next time.
            FollowBackBufferSize();
            return true;
        }
        ReleaseDeviceResources();
    }
    if (!windowed) {
        return false;
    }
    // The new size cannot be had: keep the old one and give the window back
    // the client area that matches it.
    SetBackBufferSize(state.currentMode.Width, state.currentMode.Height);
    if (ResetOnly() != D3D_OK) {
        return false;
    }
    FitWindowToBackBuffer();
    return RestoreDeviceResources();
}

bool SyncBackBufferToDeviceWindow() {
    DriverState& state = State();
    if (!state.started) {
        return false;
    }
    platform::Window* window = platform::WindowFromHandle(state.window);
    if (!window || window->IsMinimised()) {
        return false;
    }
    const platform::ClientSize client = window->GetClientSize();
    if (client.width <= 0 || client.height <= 0) {
        return false;
    }
    const auto width = static_cast<std::uint32_t>(client.width);
    const auto height = static_cast<std::uint32_t>(client.height);
    if (width == state.currentMode.Width && height == state.currentMode.Height) {
        return true;
    }
    return SyncBackBufferToWindow(width, height);
}

bool CreateD3D9WindowSwapChain(HWND window, IDirect3DSwapChain9** swapChain) {
    DriverState& state = State();
    if (!swapChain || !state.device || !state.presentParameters.Windowed || window == state.window) {
        return false;
    }
    D3DPRESENT_PARAMETERS parameters = state.presentParameters;
    parameters.hDeviceWindow = window;
    const platform::ClientSize client = d3d9::WindowClientSize(window);
    const bool empty = client.width == 0 || client.height == 0;
    parameters.BackBufferWidth = empty ? 1 : 0;
    parameters.BackBufferHeight = empty ? 1 : 0;
    parameters.EnableAutoDepthStencil = FALSE;
    return state.device->CreateAdditionalSwapChain(&parameters, swapChain) == D3D_OK;
}

}  // namespace varnok::engine
