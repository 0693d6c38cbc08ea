/*
 * Runs one Direct3D 9 device through its life on behalf of the engine, which drives it with
 * numbered requests sent to `HandleD3D9DeviceRequest`. The handlers share a single `DriverState`,
 * and two of its pointers mark progress: `direct3d` is set between open and close, `device`
 * between start and stop. The usual order is open, choose an adapter, choose a mode, start, finish
 * start, stop, close; a handler called out of turn mostly answers 0 and changes nothing. Other
 * driver components plug in through setters that patch the device block and the standard-function
 * table, and through clients notified when the device starts and stops.
 */
#include "engine3d/core/d3d9_device_system.h"

#include <array>
#include <cstring>

#include "engine3d/core/d3d9_device_system_state.h"
#include "engine3d/core/d3d9_im3d.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/pixel_format.h"
#include "engine3d/core/raster.h"
#include "platform/window.h"

namespace varnok::engine {

namespace d3d9 {

// The state is built on the first call and shared by reference, so the device-loss code and the
// request handlers see each other's changes at once. There is no locking around the fields.
DriverState& State() {
    static DriverState state;
    return state;
}

// A handle that belongs to no platform window gives a default `ClientSize` instead of failing, so
// callers need no null check of their own.
platform::ClientSize WindowClientSize(HWND window) {
    platform::Window* live = platform::WindowFromHandle(window);
    return live ? live->GetClientSize() : platform::ClientSize{};
}

// The device keeps a reference to whatever is bound, so a client's own `Release` would not free a
// bound object. That is why this runs between the two client phases, both in `Stop` and before a
// reset, where surviving default-pool objects make `Reset` fail. It covers texture stages 0 to 7
// and streams 0 to 3; an object bound beyond those stays referenced.
void UnbindDeviceObjects(IDirect3DDevice9* device) {
    for (DWORD stage = 0; stage < 8; ++stage) {
        device->SetTexture(stage, nullptr);
    }
    device->SetIndices(nullptr);
    for (UINT stream = 0; stream < 4; ++stream) {
        device->SetStreamSource(stream, nullptr, 0, 0);
    }
    device->SetPixelShader(nullptr);
    device->SetVertexDeclaration(nullptr);
    device->SetVertexShader(nullptr);
}

// Reads the saved back buffer and depth surface (their references go at once).
void FetchTargets() {
    // Call this right after the device is created or reset, while render target 0 is still the
    // back buffer. Both pointers are cleared first so that a failed query leaves null, not a
    // surface from before the reset.
    DriverState& state = State();
    state.backBuffer = nullptr;
    state.depthSurface = nullptr;
    IDirect3DSurface9* surface = nullptr;
    if (state.device->GetRenderTarget(0, &surface) == D3D_OK && surface) {
        state.backBuffer = surface;
        // `GetRenderTarget` added a reference. Keeping it would make the next `Reset` fail; the
        // device itself keeps the surface alive.
        surface->Release();
    }
    surface = nullptr;
    if (state.device->GetDepthStencilSurface(&surface) == D3D_OK && surface) {
        state.depthSurface = surface;
        surface->Release();
    }
}

}  // namespace d3d9

using d3d9::DriverState;
using d3d9::State;

namespace {

// The one adapter (vendor and device id) whose stream offsets the pipelines must not use.
constexpr DWORD kStreamOffsetVendor = 0x1002;
constexpr DWORD kStreamOffsetDevice = 0x5157;

// ---- The tables the engine receives ----

EngineDevice& DeviceTemplate() {
    // This block is patched in place by the setters below. The register request copies it byte for
    // byte, so a copy already taken does not follow later changes.
    static EngineDevice block{
        1.0f,    HandleD3D9DeviceRequest,
        0.0f,    1.0f,
        nullptr, nullptr,
        nullptr, nullptr,
        nullptr, nullptr,
        nullptr, nullptr,
        nullptr, nullptr,
    };
    return block;
}

EngineStandardFunctions& StandardTable() {
    // The table is filled once. Each slot first gets the function that reports no support, so a
    // caller never meets a null pointer, and then three slots get their real functions.
    static EngineStandardFunctions table = [] {
        EngineStandardFunctions made{};
        for (EngineStandardFunction& function : made.function) {
            function = StandardFunctionNotSupported;
        }
        made.function[kStandardRasterShow] = RasterShowD3D9;
        made.function[kStandardRGBAToPixel] = RGBAToPixelD3D9;
        made.function[kStandardPixelToRGBA] = PixelToRGBAD3D9;
        return made;
    }();
    return table;
}

constexpr std::size_t kMaxPluginRegistrations = 8;
// Slots fill from the front and are not cleared again, so the first null marks the end of the
// list.
std::array<std::int32_t (*)(), kMaxPluginRegistrations> g_pluginRegistrations{};

// The driver's own components are installed before the added registrations, which then run in the
// order they were added. The first one that answers 0 ends the run and fails the whole
// registration; those that ran before it are not undone.
std::int32_t RegisterDriverPlugins() {
    InstallD3D9DriverComponents();
    for (auto registration : g_pluginRegistrations) {
        if (registration && !registration()) {
            return 0;
        }
    }
    return 1;
}

const EngineDriver kD3D9Driver{GetD3D9DeviceBlock, RegisterDriverPlugins, GetD3D9Im3DSupport};

// ---- Requests ----

std::int32_t Open(void* in) {
    DriverState& state = State();
    // A non-null `direct3d` means the system is already open, so a second open is refused until
    // `Close`.
    if (!in || state.direct3d) {
        return 0;
    }
    // `in` points at the window handle itself, not at a window object; only the handle's bytes are
    // copied.
    std::memcpy(&state.window, in, sizeof(state.window));

    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!direct3d) {
        return 0;
    }
    const UINT adapterCount = direct3d->GetAdapterCount();
    UINT adapter = 0;
    // Takes the first adapter with a hardware device and leaves its capabilities in `state.caps`.
    // With two adapters of which only the second answers, the loop stops at 1; if neither does it
    // stops at 2, equal to the count, which is also how a machine with no adapters ends up.
    while (adapter < adapterCount &&
           direct3d->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &state.caps) != D3D_OK) {
        ++adapter;
    }
    if (adapter == adapterCount) {
        direct3d->Release();
        return 0;
    }
    // Stored only once an adapter is found, so a failed open leaves `direct3d` null and can be
    // tried again.
    state.direct3d = direct3d;
    state.adapter = adapter;
    state.deviceType = D3DDEVTYPE_HAL;
    state.totalModeCount = d3d9::CountAdapterModes(direct3d, adapter);
    d3d9::ReadDisplayModeIntoCurrent();
    state.features = ReadProcessorFeatures();

    // Frames reach a platform window through its present sink; make one when
    // the application has not.
    if (platform::WindowFromHandle(state.window) && !FindPresentSink(state.window)) {
        // The sink belongs to the state and lasts until `Close`, so it survives a stop followed by
        // another start.
        state.ownSink = std::make_unique<platform::WindowPresentSink>(state.window);
    }
    return 1;
}

void LeaveFloatingPointMode() {
    DriverState& state = State();
    // Only a mode that was entered is left: restoring a control word that was
    // never saved would unmask every floating-point exception.
    if (state.floatingPointModeEntered) {
        LeaveEngineFloatingPointMode(state.savedFloatingPoint);
        state.floatingPointModeEntered = false;
    }
}

// Ends the device but keeps `direct3d` and the window, so `Start` can follow without a new open.
// The mode list goes too and is rebuilt when next asked for. Without a device it still does the
// other steps and answers 1.
std::int32_t Stop() {
    DriverState& state = State();
    state.started = false;
    state.sceneOpen = false;
    d3d9::FreeModeList();
    LeaveFloatingPointMode();
    if (state.device) {
        // `state.device` stays valid through both client phases, so stop hooks can still use it.
        // It is released and nulled only afterwards.
        d3d9::ClientsStop(d3d9::ClientPhase::kBeforeUnbind);
        d3d9::UnbindDeviceObjects(state.device);
        d3d9::ClientsStop(d3d9::ClientPhase::kAfterUnbind);
        state.device->Release();
    }
    state.device = nullptr;
    state.backBuffer = nullptr;
    state.depthSurface = nullptr;
    return 1;
}

// The device must go before the `IDirect3D9` object that made it. The mode list is freed here as
// well because it can be built by a query without any device, in which case `Stop` is not called.
std::int32_t Close() {
    DriverState& state = State();
    if (state.device) {
        Stop();
    }
    d3d9::FreeModeList();
    state.ownSink.reset();
    if (state.direct3d) {
        state.direct3d->Release();
    }
    state.direct3d = nullptr;
    state.window = nullptr;
    return 1;
}

// Reads the capabilities again at each start, since `UseSubsystem` may have changed the adapter
// after `Open` read them. On the one listed adapter the stream-offset bit is cleared, so users of
// `GetD3D9DeviceCaps` see it as unsupported.
void RefreshCaps() {
    DriverState& state = State();
    state.direct3d->GetDeviceCaps(state.adapter, state.deviceType, &state.caps);
    D3DADAPTER_IDENTIFIER9 identifier{};
    if (state.direct3d->GetAdapterIdentifier(state.adapter, 0, &identifier) == D3D_OK &&
        identifier.VendorId == kStreamOffsetVendor && identifier.DeviceId == kStreamOffsetDevice) {
        state.caps.DevCaps2 &= ~D3DDEVCAPS2_STREAMOFFSET;
    }
}

// Depends on `state.caps`, so `RefreshCaps` has to run first. The pure-device flag is valid only
// together with hardware vertex processing, and on a pure device queries such as `GetRenderState`
// fail.
DWORD BehaviourFlags() {
    const DWORD devCaps = State().caps.DevCaps;
    if (!(devCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)) {
        return D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    }
    DWORD flags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    if (devCaps & D3DDEVCAPS_PUREDEVICE) {
        flags |= D3DCREATE_PUREDEVICE;
    }
    return flags;
}

std::int32_t Start() {
    DriverState& state = State();
    if (!state.direct3d || state.device) {
        return 0;
    }
    D3DDISPLAYMODE desktop{};
    state.direct3d->GetAdapterDisplayMode(state.adapter, &desktop);
    d3d9::ChoosePresentParameters(desktop);
    RefreshCaps();

    IDirect3DDevice9* device = nullptr;
    if (state.direct3d->CreateDevice(state.adapter, state.deviceType, state.window, BehaviourFlags(),
                                     &state.presentParameters, &device) != D3D_OK ||
        !device) {
        // Nothing has been stored in `state.device` yet, so the engine may send the start request
        // again.
        state.started = false;
        return 0;
    }
    state.device = device;
    if (state.presentParameters.Windowed) {
        // The current mode takes the window's size, not the desktop's: a 1920 x 1080 desktop mode
        // with an 800 x 600 client area becomes 800 x 600. `SyncBackBufferToDeviceWindow` compares
        // against these values to decide whether a reset is needed.
        if (platform::WindowFromHandle(state.window)) {
            const platform::ClientSize client = d3d9::WindowClientSize(state.window);
            state.currentMode.Width = static_cast<UINT>(client.width);
            state.currentMode.Height = static_cast<UINT>(client.height);
        }
    } else {
        // A full-screen back buffer has the mode's size.
        state.currentMode.Width = state.presentParameters.BackBufferWidth;
        state.currentMode.Height = state.presentParameters.BackBufferHeight;
    }
    // The surfaces are fetched before the clients start, so a start hook that asks for the back
    // buffer gets this device's.
    d3d9::FetchTargets();
    state.sceneOpen = false;
    d3d9::ClientsStart();
    state.started = true;
    return 1;
}

std::int32_t FinishStart() {
    DriverState& state = State();
    // The flag keeps a repeated request from saving the engine's own mode over the caller's.
    // `Stop` restores the saved one.
    if (!state.floatingPointModeEntered) {
        state.savedFloatingPoint = EnterEngineFloatingPointMode(state.features);
        state.floatingPointModeEntered = true;
    }
    InstallProcessorMathRoutines(state.features);
    return 1;
}

std::int32_t ModeCount(void* out) {
    DriverState& state = State();
    // The list is built on the first query. The tests run left to right, so nothing is built
    // without an output pointer or an open system.
    if (!out || !state.direct3d || (!state.modes && !d3d9::BuildModeList())) {
        return 0;
    }
    *static_cast<std::int32_t*>(out) = static_cast<std::int32_t>(state.modeCount);
    return 1;
}

std::int32_t ModeInfo(void* out, std::int32_t index) {
    DriverState& state = State();
    if (!out || !state.direct3d || (!state.modes && !d3d9::BuildModeList())) {
        return 0;
    }
    // Valid indices run from 0 to `modeCount` - 1. The sign is tested before the cast to unsigned.
    if (index < 0 || static_cast<std::uint32_t>(index) >= state.modeCount) {
        return 0;
    }
    const VideoModeEntry& entry = state.modes[index];
    auto* info = static_cast<VideoModeInfo*>(out);
    info->width = static_cast<std::int32_t>(entry.width);
    info->height = static_cast<std::int32_t>(entry.height);
    info->depth = static_cast<std::int32_t>(D3D9FormatColourBits(entry.format));
    info->flags = static_cast<std::int32_t>(entry.flags);
    info->refreshRate = static_cast<std::int32_t>(entry.refreshRate);
    info->format = D3D9ModeRasterFormat(entry.format);
    return 1;
}

// Only records the choice; no display mode changes until `Start` creates the device. It is refused
// while a device exists.
std::int32_t UseMode(std::int32_t index) {
    DriverState& state = State();
    if (state.device || !state.direct3d || (!state.modes && !d3d9::BuildModeList())) {
        return 0;
    }
    if (index < 0 || static_cast<std::uint32_t>(index) >= state.modeCount) {
        return 0;
    }
    const VideoModeEntry& entry = state.modes[index];
    // The values are copied out of the entry because `Stop` frees the list.
    state.currentMode = {entry.width, entry.height, entry.refreshRate, entry.format};
    state.modeDepth = D3D9FormatColourBits(entry.format);
    state.modeFlags = entry.flags;
    state.currentModeIndex = index;
    return 1;
}

std::int32_t Focus(std::int32_t gained) {
    DriverState& state = State();
    if (!state.device) {
        return 0;
    }
    // Only a full-screen device's window is shown or hidden with the focus; a windowed one is left
    // alone and the request still succeeds.
    if (!state.presentParameters.Windowed) {
        if (platform::Window* window = platform::WindowFromHandle(state.window)) {
            window->Show(gained != 0);
        }
    }
    return 1;
}

std::int32_t SubsystemInfo(void* out, std::int32_t adapter) {
    DriverState& state = State();
    if (!out || !state.direct3d || adapter < 0 ||
        static_cast<UINT>(adapter) >= state.direct3d->GetAdapterCount()) {
        return 0;
    }
    D3DADAPTER_IDENTIFIER9 identifier{};
    if (state.direct3d->GetAdapterIdentifier(static_cast<UINT>(adapter), 0, &identifier) != D3D_OK) {
        return 0;
    }
    // The description may be longer than the engine's name field (and need not
    // be terminated): copy at most what fits.
    char description[sizeof(identifier.Description) + 1] = {};
    // The buffer is one byte longer than the description and starts zeroed, so the text is
    // terminated even when the description fills its whole field.
    std::memcpy(description, identifier.Description, sizeof(identifier.Description));
    auto* info = static_cast<EngineSubsystemInfo*>(out);
    StringCopyBounded(info->name, sizeof(info->name), description);
    return 1;
}

std::int32_t UseSubsystem(std::int32_t adapter) {
    DriverState& state = State();
    // The device lives on its adapter: another is chosen before start only.
    if (!state.direct3d || state.device || adapter < 0 ||
        static_cast<UINT>(adapter) >= state.direct3d->GetAdapterCount()) {
        return 0;
    }
    state.adapter = static_cast<UINT>(adapter);
    state.totalModeCount = d3d9::CountAdapterModes(state.direct3d, state.adapter);
    d3d9::ReadDisplayModeIntoCurrent();
    // The list is rebuilt here because the mode requests build one only when none exists, and
    // would otherwise go on listing the previous adapter's modes.
    return d3d9::BuildModeList() ? 1 : 0;
}

// `T` fixes how many bytes are written through `out`, so callers name it explicitly and it must
// match what the engine passes for that request.
template <typename T>
std::int32_t Answer(void* out, T value) {
    if (!out) {
        return 0;
    }
    *static_cast<T*>(out) = value;
    return 1;
}

}  // namespace

const EngineDriver* D3D9Driver() {
    return &kD3D9Driver;
}

const EngineDevice* GetD3D9DeviceBlock() {
    return &DeviceTemplate();
}

void SetD3D9RenderStateFunctions(DeviceSetRenderState set, DeviceGetRenderState get) {
    DeviceTemplate().setRenderState = set;
    DeviceTemplate().getRenderState = get;
}

void SetD3D9Im2DFunctions(Im2DLineFunction line, Im2DTriangleFunction triangle,
                          Im2DPrimitiveFunction primitive, Im2DIndexedPrimitiveFunction indexed) {
    EngineDevice& block = DeviceTemplate();
    block.im2DLine = line;
    block.im2DTriangle = triangle;
    block.im2DPrimitive = primitive;
    block.im2DIndexed = indexed;
}

bool SetD3D9StandardFunction(std::int32_t index, EngineStandardFunction function) {
    if (index < 0 || index >= kStandardFunctionCount) {
        return false;
    }
    // Null installs the function that reports no support, also over one of the three built-in
    // entries.
    StandardTable().function[index] = function ? function : StandardFunctionNotSupported;
    return true;
}

bool AddD3D9PluginRegistration(std::int32_t (*registration)()) {
    if (!registration) {
        return false;
    }
    // Reaching an empty slot proves there is no duplicate further on, so one pass both searches
    // and inserts. Adding a known function succeeds even when all eight slots are taken.
    for (auto& slot : g_pluginRegistrations) {
        if (slot == registration) {
            return true;
        }
        if (!slot) {
            slot = registration;
            return true;
        }
    }
    return false;
}

std::int32_t HandleD3D9DeviceRequest(std::int32_t request, void* out, void* in, std::int32_t number) {
    DriverState& state = State();
    switch (request) {
        case kDeviceOpen:
            return Open(in);
        case kDeviceClose:
            return Close();
        case kDeviceStart:
            return Start();
        case kDeviceStop:
            return Stop();
        case kDeviceRegister:
            // A null `out` copies nothing, yet the request still succeeds.
            if (out) {
                std::memcpy(out, &DeviceTemplate(), sizeof(EngineDevice));
            }
            return 1;
        case kDeviceVideoModeCount:
            return ModeCount(out);
        case kDeviceVideoModeInfo:
            return ModeInfo(out, number);
        case kDeviceSetVideoMode:
            return UseMode(number);
        case kDeviceFocus:
            return Focus(number);
        case kDeviceCurrentVideoMode:
            return state.direct3d ? Answer<std::int32_t>(out, state.currentModeIndex) : 0;
        case kDeviceStandardFunctions:
            return CopyStandardFunctions(out, number, &StandardTable());
        case kDeviceTextureMemory:
            return state.device ? Answer<std::uint32_t>(out, state.device->GetAvailableTextureMem()) : 0;
        case kDeviceSubsystemCount:
            return state.direct3d ? Answer<std::int32_t>(
                                        out, static_cast<std::int32_t>(state.direct3d->GetAdapterCount()))
                                  : 0;
        case kDeviceSubsystemInfo:
            return SubsystemInfo(out, number);
        case kDeviceCurrentSubsystem:
            return state.direct3d ? Answer<std::int32_t>(out, static_cast<std::int32_t>(state.adapter)) : 0;
        case kDeviceSetSubsystem:
            return UseSubsystem(number);
        case kDeviceFinishStart:
            return FinishStart();
        case kDeviceMaxTextureSize:
            // Answers the larger of the two limits: 8192 x 4096 gives 8192. A texture of that size
            // may therefore fit in one direction only.
            return state.direct3d
                       ? Answer<std::uint32_t>(out, state.caps.MaxTextureWidth > state.caps.MaxTextureHeight
                                                        ? state.caps.MaxTextureWidth
                                                        : state.caps.MaxTextureHeight)
                       : 0;
        case kD3D9DeviceRequest22:
            return Answer<std::uint16_t>(out, 2);
        default:
            return 0;
    }
}

IDirect3DDevice9* AcquireD3D9Device() {
    if (!State().device) {
        return nullptr;
    }
    // Ask for the device again before each stretch of direct use. A pointer kept from earlier
    // skips this step, and no longer refers to a live device after `Stop`.
    d3d9::ClientsForget();
    return State().device;
}

const D3DCAPS9* GetD3D9DeviceCaps() {
    return &State().caps;
}
// Tests the same bit as `BehaviourFlags`, so after a start it agrees with the vertex processing
// the device was created with.
bool D3D9HasHardwareTransform() {
    return (State().caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
}
const D3DPRESENT_PARAMETERS* GetD3D9PresentParameters() {
    return &State().presentParameters;
}
bool D3D9DeviceStarted() {
    return State().started;
}
bool D3D9DeviceWindowed() {
    return State().presentParameters.Windowed != FALSE;
}
bool D3D9StencilAvailable() {
    return State().stencilAvailable;
}
D3DDISPLAYMODE GetD3D9CurrentMode() {
    return State().currentMode;
}
std::uint32_t GetD3D9ModeDepth() {
    return State().modeDepth;
}
std::uint32_t GetD3D9DepthBits() {
    return State().depthBits;
}
// The pointer is borrowed and is fetched anew after a successful reset, so do not keep it across
// one. A caller that adds a reference must drop it before the next reset.
IDirect3DSurface9* GetD3D9BackBuffer() {
    return State().backBuffer;
}
IDirect3DSurface9* GetD3D9DepthSurface() {
    return State().depthSurface;
}
HWND GetD3D9DeviceWindow() {
    return State().window;
}

// There is one slot, and null turns the callback off, because the release code tests it before
// calling.
void SetDeviceReleaseCallback(DeviceCallback callback) {
    State().releaseCallback = callback;
}
DeviceCallback GetDeviceReleaseCallback() {
    return State().releaseCallback;
}
void SetDeviceRestoreCallback(DeviceCallback callback) {
    State().restoreCallback = callback;
}
DeviceCallback GetDeviceRestoreCallback() {
    return State().restoreCallback;
}

}  // namespace varnok::engine
