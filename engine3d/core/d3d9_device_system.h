#pragma once
// The Direct3D 9 driver's core: the device system.
//
// It owns the IDirect3D9 object, the adapter in use, the video-mode list,
// the presentation parameters and the device, follows the device window's
// client size and survives device loss, and answers the engine's numbered
// device requests (`HandleD3D9DeviceRequest`). There is one driver state per
// process, used from the rendering thread only.
//
// Use with the engine:
//     EngineSetDriver(D3D9Driver());
//     EngineInit(...); EngineOpen(&windowHandle);   // first word: the window
//     SetSubsystem(0); GetVideoModeCount(); SetVideoMode(0);  // 0: the desktop, windowed
//     EngineStart();                                          // creates the device
//
// The driver's other components (state caches, vertex buffers, Im2D, rasters ...)
// join it as device clients: they are called when the device is created and
// destroyed, around every reset, after every present and when the device is
// handed out for direct use. They also fill their slots of the device block
// and of the standard-function table through the setters below before the
// engine opens.
//
// Every operation reports failure by returning 0 or false and leaves the
// engine to record its own error.

#include <cstdint>

#include "engine3d/core/engine.h"
#include "engine3d/core/raster.h"
#include "platform/d3d9/d3d9.h"

namespace varnok::engine {

// One entry of the video-mode list (20 bytes).
struct VideoModeEntry {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t refreshRate;  // Hz
    D3DFORMAT format;
    std::uint32_t flags;  // kVideoModeExclusive, or 0 for the desktop mode used windowed
};
static_assert(sizeof(VideoModeEntry) == 20, "a video-mode entry is 20 bytes");
inline constexpr std::uint32_t kVideoModeExclusive = 1;

// Colour bits of a display or back-buffer format (32, 16, or 0 for a format
// outside the six classes the driver knows).
std::uint32_t D3D9FormatColourBits(D3DFORMAT format);
// The engine raster format reported for a mode of that format (0x0500 8-8-8-8,
// 0x0600 8-8-8, 0x0200 5-6-5, 0x0A00 5-5-5, 0x0100 1-5-5-5, or 0).
std::int32_t D3D9ModeRasterFormat(D3DFORMAT format);

// ---- The driver as the engine sees it ----

// The driver for `EngineSetDriver`.
const EngineDriver* D3D9Driver();
// The driver's device-block template; slot 1 answers every request.
const EngineDevice* GetD3D9DeviceBlock();
// (request, out, in, number) -> 1 on success, 0 on failure or for a request
// the driver does not answer.
std::int32_t HandleD3D9DeviceRequest(std::int32_t request, void* out, void* in, std::int32_t number);

// Request 22's answer (a 16-bit value) and its number.
inline constexpr std::int32_t kD3D9DeviceRequest22 = 22;

// Slots the driver's components fill before the engine opens.
void SetD3D9RenderStateFunctions(DeviceSetRenderState set, DeviceGetRenderState get);
void SetD3D9Im2DFunctions(Im2DLineFunction line, Im2DTriangleFunction triangle,
                          Im2DPrimitiveFunction primitive, Im2DIndexedPrimitiveFunction indexed);
// Index 0 .. kStandardFunctionCount-1; null puts back the function that
// answers 0. Index 20 is `RasterShowD3D9` from the start. False for a bad index.
bool SetD3D9StandardFunction(std::int32_t index, EngineStandardFunction function);
// The driver's own components (state caches, vertex buffers, Im2D) join as
// device clients and fill their slots; `EngineInit` does this through the driver.
void InstallD3D9DriverComponents();
// Registration functions run by `EngineInit` through the driver (the raster
// extension, for example). At most 8; false when full. Duplicates are ignored.
bool AddD3D9PluginRegistration(std::int32_t (*registration)());

// ---- Device clients: the driver's components that hold device objects or state ----

struct D3D9DeviceClient {
    // Release and stop: clients with an order below 0 run before the driver
    // unbinds textures, buffers and shaders (caches that must forget them),
    // the others after it, lowest first.
    std::int32_t releaseOrder;
    // Start and restore run lowest first; the first restore that fails ends
    // the restore.
    std::int32_t restoreOrder;
    void (*start)();      // the device was created
    void (*stop)();       // the device is about to be released
    void (*release)();    // before every reset: give up default-pool objects, forget device state
    bool (*restore)();    // after every successful reset: recreate them
    void (*presented)();  // after every present
    void (*forget)();     // the device is handed out: forget cached bindings
};
// Any hook may be null. At most 16 clients; false when full. A client is
// kept by address (duplicates are ignored) until it is removed.
bool AddD3D9DeviceClient(const D3D9DeviceClient* client);
void RemoveD3D9DeviceClient(const D3D9DeviceClient* client);

// The orders of the driver's own components.
inline constexpr std::int32_t kD3D9ReleaseStateCaches = -100;
inline constexpr std::int32_t kD3D9ReleaseIm2D = 10;
inline constexpr std::int32_t kD3D9ReleaseIm3D = 20;
inline constexpr std::int32_t kD3D9ReleaseVertexBuffers = 30;
inline constexpr std::int32_t kD3D9ReleaseRasters = 40;
inline constexpr std::int32_t kD3D9RestoreRasters = 10;
inline constexpr std::int32_t kD3D9RestoreVertexBuffers = 20;
inline constexpr std::int32_t kD3D9RestoreStateCaches = 30;
inline constexpr std::int32_t kD3D9RestoreIm2D = 40;
inline constexpr std::int32_t kD3D9RestoreIm3D = 50;

// ---- The device for the rest of the driver and the application ----

// The device (no reference added), after every client forgot its cached
// bindings, so state the caller sets directly is not confused with cached
// state. Null before start.
IDirect3DDevice9* AcquireD3D9Device();
// The adapter's capabilities as adjusted at start (read-only for callers).
const D3DCAPS9* GetD3D9DeviceCaps();
// True when the device does transform and lighting in hardware (decides
// buffer pools).
bool D3D9HasHardwareTransform();
// The presentation parameters in use (read-only).
const D3DPRESENT_PARAMETERS* GetD3D9PresentParameters();
bool D3D9DeviceStarted();
bool D3D9DeviceWindowed();
bool D3D9StencilAvailable();
// The current mode: width and height follow the back buffer.
D3DDISPLAYMODE GetD3D9CurrentMode();
std::uint32_t GetD3D9ModeDepth();
std::uint32_t GetD3D9DepthBits();
// The saved back buffer 0 and automatic depth surface (no references held).
IDirect3DSurface9* GetD3D9BackBuffer();
IDirect3DSurface9* GetD3D9DepthSurface();
// The device window given by the open request.
HWND GetD3D9DeviceWindow();

// Application callbacks around device loss: the release callback runs at the
// end of every release (before every reset), the restore callback after every
// reset that got past `Reset`. A setter replaces the previous value; callers
// that chain keep the old one themselves.
using DeviceCallback = void (*)();
void SetDeviceReleaseCallback(DeviceCallback callback);
DeviceCallback GetDeviceReleaseCallback();
void SetDeviceRestoreCallback(DeviceCallback callback);
DeviceCallback GetDeviceRestoreCallback();

// ---- Device loss, resets and presenting ----

// The two halves of every reset.
void ReleaseDeviceResources();
// True only when every restore step succeeded; the restore callback runs either way.
bool RestoreDeviceResources();
// Release, `Reset` with the presentation parameters, restore on success.
// Answers the result of `Reset` (D3DERR_INVALIDCALL without a device).
HRESULT ResetD3D9Device();

// Checks for device loss (resetting once the device can be reset) and opens
// the scene. False while the device is lost, when the reset fails and when a
// restore step fails (the next call tries again).
bool BeginDeviceScene();

// The swap chain a raster presents through, or null for the device's own.
using D3D9RasterSwapChainFunction = IDirect3DSwapChain9* (*)(void* raster);
void SetD3D9RasterSwapChainFunction(D3D9RasterSwapChainFunction function);
// Standard function 20: closes the scene, follows flags bit 0 (wait for the
// vertical retrace) with a reset when the interval must change, presents the
// raster's swap chain or the device, resets a device that can be reset after
// a lost present. True when the last Direct3D call succeeded.
std::int32_t RasterShowD3D9(void* raster, void* ignored, std::int32_t flags);

// Resets a windowed device's back buffer to `width` x `height`. When that
// cannot be made a windowed device goes back to the old size and sets the
// window's client area to it (false when even that fails); a full-screen
// device gives up (false).
bool SyncBackBufferToWindow(std::uint32_t width, std::uint32_t height);
// What drawing to the device window does first: false without a started
// device, for a minimised window or an empty client area; true when the back
// buffer already has the client size; otherwise `SyncBackBufferToWindow`.
bool SyncBackBufferToDeviceWindow();

// A swap chain sharing the device for another window (with a reference).
// Refused for a full-screen device and for the device window itself.
bool CreateD3D9WindowSwapChain(HWND window, IDirect3DSwapChain9** swapChain);

}  // namespace varnok::engine
