// The presentation parameters a device is created with: windowed or full
// screen from the current mode, the back-buffer format and the depth format
// the adapter accepts with it.
#include "engine3d/core/d3d9_device_system_state.h"

namespace varnok::engine::d3d9 {

namespace {

// Fills in the presentation parameters from the driver state and the desktop mode. The back-buffer
// format is settled first, because the depth search tests each candidate against it. The search
// also records the depth bits and whether stencil is available in the driver state, and the
// finished parameters are stored there last.
struct DepthCandidate {
    D3DFORMAT format;
    bool stencil;
};

// Tried from the top and the first accepted format wins, so formats with stencil are preferred to
// those without.
constexpr DepthCandidate kDepth32[] = {
    {D3DFMT_D24S8, true},
    {D3DFMT_D24X4S4, true},
    {D3DFMT_D32, false},
    {D3DFMT_D24X8, false},
};

// Both questions must pass: whether the adapter offers the format as a depth surface in this
// display mode, and whether it can be paired with the back buffer's format.
bool DepthFormatAcceptable(D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, D3DFORMAT depthFormat) {
    DriverState& state = State();
    return state.direct3d->CheckDeviceFormat(state.adapter, state.deviceType, adapterFormat,
                                             D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                             depthFormat) == D3D_OK &&
           state.direct3d->CheckDepthStencilMatch(state.adapter, state.deviceType, adapterFormat,
                                                  backBufferFormat, depthFormat) == D3D_OK;
}

// Chooses the automatic depth format for the back buffer: a 32-bit class
// tries the 24- and 32-bit formats and falls back to the 16-bit ones.
void ChooseDepthFormat(D3DFORMAT adapterFormat, D3DPRESENT_PARAMETERS& parameters) {
    DriverState& state = State();
    const D3DFORMAT backBufferFormat = parameters.BackBufferFormat;
    state.depthBits = D3D9FormatColourBits(backBufferFormat);
    state.stencilAvailable = false;
    parameters.AutoDepthStencilFormat = D3DFMT_UNKNOWN;
    if (state.depthBits == 32) {
        for (const DepthCandidate& candidate : kDepth32) {
            if (DepthFormatAcceptable(adapterFormat, backBufferFormat, candidate.format)) {
                parameters.AutoDepthStencilFormat = candidate.format;
                state.stencilAvailable = candidate.stencil;
                return;
            }
        }
        // Lets the 16-bit branch below run as well: a 32-bit back buffer whose four candidates are
        // all refused ends with depthBits 16 and D15S1 or D16.
        state.depthBits = 16;
    }
    if (state.depthBits == 16) {
        if (DepthFormatAcceptable(adapterFormat, backBufferFormat, D3DFMT_D15S1)) {
            parameters.AutoDepthStencilFormat = D3DFMT_D15S1;
            state.stencilAvailable = true;
        } else {
            parameters.AutoDepthStencilFormat = D3DFMT_D16;
        }
    }
}

}  // namespace

void ChoosePresentParameters(const D3DDISPLAYMODE& desktop) {
    DriverState& state = State();
    D3DPRESENT_PARAMETERS parameters{};
    D3DFORMAT candidate = D3DFMT_UNKNOWN;
    parameters.BackBufferCount = 1;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (state.modeFlags & kVideoModeExclusive) {
        parameters.Windowed = FALSE;
        parameters.FullScreen_RefreshRateInHz = state.currentMode.RefreshRate;
        parameters.BackBufferWidth = state.currentMode.Width;
        parameters.BackBufferHeight = state.currentMode.Height;
        parameters.SwapEffect = D3DSWAPEFFECT_FLIP;
        candidate = state.currentMode.Format;
    } else {
        // Size 0 lets the device take the window's client size; an empty
        // window gets a one-pixel back buffer instead.
        const platform::ClientSize client = WindowClientSize(state.window);
        parameters.Windowed = TRUE;
        parameters.FullScreen_RefreshRateInHz = 0;
        // Each side is decided alone: a client area of 0 x 600 asks for width 1 and height 0, and
        // the device then takes the height from the window.
        parameters.BackBufferWidth = client.width == 0 ? 1 : 0;
        parameters.BackBufferHeight = client.height == 0 ? 1 : 0;
        parameters.SwapEffect = D3DSWAPEFFECT_COPY;
        candidate = desktop.Format;
    }

    parameters.BackBufferFormat = candidate;
    // Prefers a back buffer with alpha when the device can show it on an X8R8G8B8 display.
    // `candidate` keeps the display format, which the depth checks need as the adapter format.
    if (candidate == D3DFMT_X8R8G8B8 &&
        state.direct3d->CheckDeviceType(state.adapter, state.deviceType, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8,
                                        parameters.Windowed) == D3D_OK) {
        parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    }
    parameters.EnableAutoDepthStencil = TRUE;
    ChooseDepthFormat(candidate, parameters);

    // Direct3D 9 allows multisampling only with the discard swap effect, and neither branch above
    // uses that.
    parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    parameters.MultiSampleQuality = 0;
    parameters.hDeviceWindow = state.window;
    parameters.Flags = 0;
    state.presentParameters = parameters;
}

}  // namespace varnok::engine::d3d9
