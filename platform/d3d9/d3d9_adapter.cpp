/*
 * Describes the default software adapter and holds the configuration shared by the whole program.
 * The default is assembled from fixed capabilities and modes plus format lists, several of which
 * are filtered by asking the rasteriser what it supports. The shared configuration sits in a
 * function-local static behind a mutex, and the public functions copy it in or out under that
 * lock, so callers never hold a reference to it.
 */
#include "platform/d3d9/d3d9_adapter.h"

#include <algorithm>
#include <mutex>

#include "platform/d3d9/soft_raster.h"

namespace varnok {

namespace raster = platform::raster;

namespace {

// Formats to try, not formats on offer. DefaultAdapterDesc tests each one separately as a texture
// and as a render target, so an entry may end up in both lists, one or neither.
constexpr D3DFORMAT kColourCandidates[] = {
    D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8,    D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5,
    D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,    D3DFMT_R3G3B2,   D3DFMT_A8,       D3DFMT_A8R3G3B2,
    D3DFMT_X4R4G4B4, D3DFMT_A2B10G10R10, D3DFMT_A8B8G8R8, D3DFMT_X8B8G8R8, D3DFMT_A2R10G10B10,
    D3DFMT_A8P8,     D3DFMT_P8,          D3DFMT_L8,       D3DFMT_A8L8,     D3DFMT_A4L4,
    D3DFMT_DXT1,     D3DFMT_DXT2,        D3DFMT_DXT3,     D3DFMT_DXT4,     D3DFMT_DXT5,
};

// Also only candidates: those the rasteriser does not count as depth formats are dropped, and the
// rest keep this order.
constexpr D3DFORMAT kDepthCandidates[] = {
    D3DFMT_D16_LOCKABLE, D3DFMT_D32, D3DFMT_D15S1,   D3DFMT_D24S8,
    D3DFMT_D24X8,        D3DFMT_D16, D3DFMT_D24X4S4, D3DFMT_D32F_LOCKABLE,
};

// The structure starts zeroed, so a capability not set here is reported as absent. Adding one
// means the rasteriser or device has to honour it, because the engine picks its paths from these
// bits.
D3DCAPS9 DefaultCaps() {
    D3DCAPS9 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.Caps2 = D3DCAPS2_CANAUTOGENMIPMAP | D3DCAPS2_DYNAMICTEXTURES;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_DRAWPRIMTLVERTEX;
    caps.DevCaps2 = D3DDEVCAPS2_STREAMOFFSET;
    // The rasteriser has depth testing, a level bias, vertex and table fog
    // (on z or w), but no dithering.
    caps.RasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_FOGVERTEX |
                      D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_WFOG;
    // Cube maps are sampled from their top level (no mip-mapped cube maps).
    caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_ALPHAPALETTE |
                       D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_PROJECTED | D3DPTEXTURECAPS_CUBEMAP;
    caps.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                             D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR |
                             D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR;
    caps.CubeTextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                                 D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    caps.StretchRectFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT |
                                 D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR;
    caps.TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                         D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X |
                         D3DTEXOPCAPS_ADD | D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_ADDSIGNED2X |
                         D3DTEXOPCAPS_SUBTRACT | D3DTEXOPCAPS_ADDSMOOTH | D3DTEXOPCAPS_BLENDDIFFUSEALPHA |
                         D3DTEXOPCAPS_BLENDTEXTUREALPHA | D3DTEXOPCAPS_BLENDFACTORALPHA |
                         D3DTEXOPCAPS_BLENDTEXTUREALPHAPM | D3DTEXOPCAPS_BLENDCURRENTALPHA |
                         D3DTEXOPCAPS_DOTPRODUCT3 | D3DTEXOPCAPS_MULTIPLYADD | D3DTEXOPCAPS_LERP;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps.MaxTextureWidth = 2048;
    caps.MaxTextureHeight = 2048;
    caps.MaxAnisotropy = 1;
    // The rasteriser runs up to four stages; the default adapter offers two,
    // as the hardware the engine was tuned for did.
    caps.MaxTextureBlendStages = 2;
    caps.MaxSimultaneousTextures = 2;
    // The light and stream limits come from the rasteriser's own constants, so the reported
    // numbers follow if those change.
    caps.MaxActiveLights = raster::RasterState::kMaxLights;
    caps.MaxStreams = raster::RasterVertexInput::kMaxStreams;
    caps.MaxStreamStride = 255;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.DeclTypes = D3DDTCAPS_UBYTE4 | D3DDTCAPS_UBYTE4N | D3DDTCAPS_SHORT2N | D3DDTCAPS_SHORT4N |
                     D3DDTCAPS_USHORT2N | D3DDTCAPS_USHORT4N | D3DDTCAPS_UDEC3 | D3DDTCAPS_DEC3N |
                     D3DDTCAPS_FLOAT16_2 | D3DDTCAPS_FLOAT16_4;
    // Vertex programs up to 2.0 run in the device's interpreter; no pixel programs.
    caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
    caps.MaxVertexShaderConst = 256;
    caps.VS20Caps.NumTemps = 12;
    caps.PixelShaderVersion = 0;
    return caps;
}

// Appends to the list rather than replacing it. Each call adds four sizes at two refresh rates, so
// the two calls in DefaultAdapterDesc give 16 modes.
void AddModes(std::vector<D3DDISPLAYMODE>& modes, D3DFORMAT format) {
    constexpr UINT kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    for (const auto& size : kSizes) {
        for (UINT rate : {60u, 75u}) modes.push_back(D3DDISPLAYMODE{size[0], size[1], rate, format});
    }
}

std::mutex& ConfigMutex() {
    static std::mutex mutex;
    return mutex;
}

// Call only with ConfigMutex held, and do not let the reference outlive the lock. The first call
// fills in the default configuration, which is built without taking the mutex and so cannot
// deadlock.
D3D9AdapterConfig& CurrentConfig() {
    static D3D9AdapterConfig config = DefaultAdapterConfig();
    return config;
}

}  // namespace

// Fields not assigned here keep their in-class defaults: a HAL device is present,
// depthTextureFormats stays empty and video memory is 128 MB.
D3D9AdapterDesc DefaultAdapterDesc() {
    D3D9AdapterDesc desc;
    desc.caps = DefaultCaps();
    desc.desktopMode = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
    AddModes(desc.modes, D3DFMT_R5G6B5);
    AddModes(desc.modes, D3DFMT_X8R8G8B8);
    for (D3DFORMAT format : kColourCandidates) {
        if (raster::IsTextureFormatSupported(format)) desc.textureFormats.push_back(format);
        if (raster::IsColorTargetFormatSupported(format)) desc.renderTargetFormats.push_back(format);
    }
    for (D3DFORMAT format : kDepthCandidates) {
        if (raster::IsDepthFormat(format)) desc.depthFormats.push_back(format);
    }
    // These two lists are written out by hand and not checked against the rasteriser, so they need
    // a look when its format support changes.
    desc.autoGenMipmapFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
                                 D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4};
    desc.backBufferFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                              D3DFMT_A1R5G5B5};
    return desc;
}

D3D9AdapterConfig DefaultAdapterConfig() {
    D3D9AdapterConfig config;
    config.adapters.push_back(DefaultAdapterDesc());
    return config;
}

void SetD3D9AdapterConfig(const D3D9AdapterConfig& config) {
    std::lock_guard<std::mutex> lock(ConfigMutex());
    CurrentConfig() = config;
}

// Returns a full copy, so editing the result changes nothing until it is passed to
// SetD3D9AdapterConfig.
D3D9AdapterConfig GetD3D9AdapterConfig() {
    std::lock_guard<std::mutex> lock(ConfigMutex());
    return CurrentConfig();
}

// The default is built before the setter takes the lock; the mutex is not recursive, so this
// function must not lock it as well.
void ResetD3D9AdapterConfig() {
    SetD3D9AdapterConfig(DefaultAdapterConfig());
}

bool FormatListed(const std::vector<D3DFORMAT>& formats, D3DFORMAT format) {
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

// Removes every occurrence and keeps the order of the others. A format that is not listed leaves
// the vector unchanged.
void RemoveFormat(std::vector<D3DFORMAT>& formats, D3DFORMAT format) {
    formats.erase(std::remove(formats.begin(), formats.end(), format), formats.end());
}

}  // namespace varnok
