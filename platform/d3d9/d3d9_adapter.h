// What the software Direct3D reports about its adapters: capabilities,
// display modes and the formats each kind of resource accepts. The engine
// branches on all of these, so tests describe the hardware they want (no
// hardware transform, no A4R4G4B4, power-of-two textures, a light limit,
// declaration types, shader versions) and the device follows it: a format or
// size the configuration refuses is refused by resource creation too.
//
// Direct3DCreate9 copies the configuration current at that moment; a change
// affects the next created object, never a live one.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d9/d3d9_caps.h"
#include "platform/d3d9/d3d9_types.h"

namespace varnok {

struct D3D9AdapterDesc {
    // Whether the adapter offers a HAL device (GetDeviceCaps with
    // D3DDEVTYPE_HAL fails otherwise, and so does CreateDevice).
    bool hasHal = true;
    std::string description = "Varnok software rasteriser";
    DWORD vendorId = 0;
    DWORD deviceId = 0;
    D3DCAPS9 caps{};
    D3DDISPLAYMODE desktopMode{};
    // Full-screen modes; each counts for its own format.
    std::vector<D3DDISPLAYMODE> modes;
    // Formats by use: plain textures (also cube textures, when the caps allow
    // them), render targets (surfaces and RENDERTARGET textures), depth-stencil
    // surfaces, depth textures, textures whose levels the device can make, and
    // back buffers. Display formats are those of `modes` and the desktop.
    std::vector<D3DFORMAT> textureFormats;
    std::vector<D3DFORMAT> renderTargetFormats;
    std::vector<D3DFORMAT> depthFormats;
    std::vector<D3DFORMAT> depthTextureFormats;
    std::vector<D3DFORMAT> autoGenMipmapFormats;
    std::vector<D3DFORMAT> backBufferFormats;
    // When set, a depth format matches only colour formats of its own bit depth.
    bool depthMustMatchColourBits = false;
    // Bytes of simulated video memory for default-pool objects.
    std::uint64_t videoMemoryBytes = 128ull * 1024 * 1024;
};

struct D3D9AdapterConfig {
    // False makes Direct3DCreate9 answer null (no Direct3D on this machine).
    bool available = true;
    std::vector<D3D9AdapterDesc> adapters;
};

// One adapter that can do what the rasteriser can: hardware transform,
// stream offsets, automatic mip levels, two texture stages (the rasteriser
// runs four when an adapter offers them), eight lights,
// vertex programs up to 2.0 with 256 constants, vertex, table and W fog, no
// pixel shaders, textures up to 2048 x 2048 in any size, a
// 1024 x 768 X8R8G8B8 desktop and 640 x 480 to 1280 x 1024 full-screen modes
// in R5G6B5 and X8R8G8B8.
D3D9AdapterDesc DefaultAdapterDesc();
D3D9AdapterConfig DefaultAdapterConfig();

// The configuration Direct3DCreate9 uses next (the default one until set).
void SetD3D9AdapterConfig(const D3D9AdapterConfig& config);
D3D9AdapterConfig GetD3D9AdapterConfig();
void ResetD3D9AdapterConfig();

// Helpers for tests and for the adapter: list membership and removal.
bool FormatListed(const std::vector<D3DFORMAT>& formats, D3DFORMAT format);
void RemoveFormat(std::vector<D3DFORMAT>& formats, D3DFORMAT format);

}  // namespace varnok
