#pragma once
// The device system's one driver state, shared by its source files only.

#include <cstdint>
#include <memory>

#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/processor_maths.h"
#include "platform/window_present_sink.h"

namespace varnok::engine::d3d9 {

struct DriverState {
    HWND window = nullptr;
    IDirect3D9* direct3d = nullptr;
    UINT adapter = 0;
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* backBuffer = nullptr;    // no reference held
    IDirect3DSurface9* depthSurface = nullptr;  // no reference held
    D3DCAPS9 caps{};
    D3DDISPLAYMODE currentMode{};
    std::uint32_t modeDepth = 0;
    std::uint32_t modeFlags = 0;
    std::int32_t currentModeIndex = 0;
    std::uint32_t depthBits = 0;
    VideoModeEntry* modes = nullptr;  // engine memory
    std::uint32_t modeCount = 0;
    std::uint32_t totalModeCount = 0;
    D3DPRESENT_PARAMETERS presentParameters{};
    bool started = false;
    bool sceneOpen = false;
    bool stencilAvailable = false;
    DeviceCallback releaseCallback = nullptr;
    DeviceCallback restoreCallback = nullptr;

    ProcessorFeatures features{};
    FloatingPointState savedFloatingPoint{};
    bool floatingPointModeEntered = false;
    // The sink the driver made for its window when nobody had registered one.
    std::unique_ptr<platform::WindowPresentSink> ownSink;
};

DriverState& State();

// The three formats whose modes are counted and listed, in listing order.
inline constexpr D3DFORMAT kModeFormats[3] = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, D3DFMT_A2R10G10B10};

// Mode list (d3d9_video_modes.cpp).
std::uint32_t CountAdapterModes(IDirect3D9* direct3d, UINT adapter);
bool BuildModeList();
void FreeModeList();
void ReadDisplayModeIntoCurrent();

// Presentation parameters for the start (d3d9_device_formats.cpp): fills
// State().presentParameters, depth bits and the stencil flag.
void ChoosePresentParameters(const D3DDISPLAYMODE& desktop);

// Device clients (d3d9_device_clients.cpp).
enum class ClientPhase { kBeforeUnbind, kAfterUnbind };
void ClientsStart();
void ClientsStop(ClientPhase phase);
void ClientsRelease(ClientPhase phase);
bool ClientsRestore();
void ClientsPresented();
void ClientsForget();

// The device window's client size, or 0 x 0 when it names no live window.
platform::ClientSize WindowClientSize(HWND window);

// Reads back buffer 0 and the automatic depth surface into the state
// (their references are released at once).
void FetchTargets();

// Unbinds textures on stages 0-7, the index buffer, streams 0-3 and the shaders and declaration.
void UnbindDeviceObjects(IDirect3DDevice9* device);

}  // namespace varnok::engine::d3d9
