/*
 * Decides whether an adapter can use a format for display, resources, depth buffers or back
 * buffers, working only from the lists, modes and capability bits of the D3D9AdapterDesc passed
 * in. No state is kept or changed here, so the checks can be called in any order. CheckFormat
 * screens the adapter format and leaves the resource question to CheckPlainFormat, while the depth
 * and back-buffer checks also ask the rasteriser about a format. Refusals are D3DERR_NOTAVAILABLE,
 * except that CheckFormat returns D3DERR_INVALIDCALL for an adapter format that cannot be
 * displayed.
 */
#include "platform/d3d9/d3d9_adapter_rules.h"

#include "platform/d3d9/soft_raster.h"

namespace varnok::soft_d3d9 {

namespace raster = platform::raster;

namespace {

HRESULT Listed(const std::vector<D3DFORMAT>& formats, D3DFORMAT format) {
    return FormatListed(formats, format) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

bool HasCubeMaps(const D3D9AdapterDesc& adapter) {
    return (adapter.caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) != 0;
}

// The order of the usage tests matters: depth-stencil is settled first, then render target, and
// both branches return. The dynamic-texture capability is therefore consulted only when neither of
// those bits is set.
HRESULT CheckPlainFormat(const D3D9AdapterDesc& adapter, DWORD usage, D3DRESOURCETYPE type,
                         D3DFORMAT format) {
    if (usage & D3DUSAGE_DEPTHSTENCIL) {
        if (type == D3DRTYPE_SURFACE) return Listed(adapter.depthFormats, format);
        if (type == D3DRTYPE_TEXTURE) return Listed(adapter.depthTextureFormats, format);
        return D3DERR_NOTAVAILABLE;
    }
    if (usage & D3DUSAGE_RENDERTARGET) {
        if (type == D3DRTYPE_CUBETEXTURE && !HasCubeMaps(adapter)) return D3DERR_NOTAVAILABLE;
        if (type != D3DRTYPE_SURFACE && type != D3DRTYPE_TEXTURE && type != D3DRTYPE_CUBETEXTURE) {
            return D3DERR_NOTAVAILABLE;
        }
        return Listed(adapter.renderTargetFormats, format);
    }
    if ((usage & D3DUSAGE_DYNAMIC) && !(adapter.caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES))
        return D3DERR_NOTAVAILABLE;
    switch (type) {
        case D3DRTYPE_TEXTURE:
            return Listed(adapter.textureFormats, format);
        case D3DRTYPE_CUBETEXTURE:
            return HasCubeMaps(adapter) ? Listed(adapter.textureFormats, format) : D3DERR_NOTAVAILABLE;
        case D3DRTYPE_SURFACE:
            // A surface without special usage may hold either a texture or a render-target format,
            // so one match in either list is enough.
            if (FormatListed(adapter.textureFormats, format) ||
                FormatListed(adapter.renderTargetFormats, format)) {
                return D3D_OK;
            }
            return D3DERR_NOTAVAILABLE;
        default:
            return D3DERR_NOTAVAILABLE;
    }
}

}  // namespace

bool IsDisplayFormat(const D3D9AdapterDesc& adapter, D3DFORMAT format) {
    if (format == adapter.desktopMode.Format) return true;
    for (const D3DDISPLAYMODE& mode : adapter.modes) {
        if (mode.Format == format) return true;
    }
    return false;
}

D3DFORMAT DisplayFormatOf(D3DFORMAT backBufferFormat) {
    switch (backBufferFormat) {
        case D3DFMT_A8R8G8B8:
            return D3DFMT_X8R8G8B8;
        case D3DFMT_A1R5G5B5:
            return D3DFMT_X1R5G5B5;
        default:
            return backBufferFormat;
    }
}

HRESULT CheckFormat(const D3D9AdapterDesc& adapter, D3DFORMAT adapterFormat, DWORD usage,
                    D3DRESOURCETYPE resourceType, D3DFORMAT format) {
    if (!IsDisplayFormat(adapter, adapterFormat)) return D3DERR_INVALIDCALL;
    HRESULT plain = CheckPlainFormat(adapter, usage & ~D3DUSAGE_AUTOGENMIPMAP, resourceType, format);
    if (FAILED(plain) || !(usage & D3DUSAGE_AUTOGENMIPMAP)) return plain;
    if (resourceType != D3DRTYPE_TEXTURE && resourceType != D3DRTYPE_CUBETEXTURE) return D3DERR_NOTAVAILABLE;
    bool generates = (adapter.caps.Caps2 & D3DCAPS2_CANAUTOGENMIPMAP) != 0 &&
                     FormatListed(adapter.autoGenMipmapFormats, format);
    // D3DOK_NOAUTOGEN is a success code, so FAILED() is false for it: the format is usable, but
    // its mip levels will not be generated. A caller that depends on generation must compare with
    // D3D_OK.
    return generates ? D3D_OK : D3DOK_NOAUTOGEN;
}

HRESULT CheckDepthMatch(const D3D9AdapterDesc& adapter, D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) {
    bool depthKnown = FormatListed(adapter.depthFormats, depthFormat) ||
                      FormatListed(adapter.depthTextureFormats, depthFormat);
    bool targetKnown = FormatListed(adapter.renderTargetFormats, renderTargetFormat) ||
                       FormatListed(adapter.backBufferFormats, renderTargetFormat) ||
                       IsDisplayFormat(adapter, renderTargetFormat);
    if (!depthKnown || !targetKnown) return D3DERR_NOTAVAILABLE;
    // Adapters with this flag need equal pixel sizes: D24S8 goes with X8R8G8B8 at 4 bytes each,
    // but not with the 2-byte R5G6B5.
    if (adapter.depthMustMatchColourBits &&
        raster::FormatBytesPerPixel(depthFormat) != raster::FormatBytesPerPixel(renderTargetFormat)) {
        return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

HRESULT CheckBackBuffer(const D3D9AdapterDesc& adapter, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                        bool windowed) {
    if (!IsDisplayFormat(adapter, displayFormat)) return D3DERR_NOTAVAILABLE;
    // This must come before the list lookup, because in windowed mode D3DFMT_UNKNOWN asks for the
    // display's own format instead of naming one.
    if (windowed && backBufferFormat == D3DFMT_UNKNOWN) return D3D_OK;
    if (!FormatListed(adapter.backBufferFormats, backBufferFormat) ||
        !raster::IsColorTargetFormatSupported(backBufferFormat)) {
        return D3DERR_NOTAVAILABLE;
    }
    // Full screen shows the back buffer as it is: its colour layout must be the display's.
    if (!windowed && DisplayFormatOf(backBufferFormat) != displayFormat) return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

bool IsPowerOfTwo(UINT value) {
    // Subtracting 1 flips the lowest set bit and those below it, so the AND is zero only for a
    // single bit: 8 & 7 is 0, 6 & 5 is 4. Zero would pass that test and is excluded separately.
    return value != 0 && (value & (value - 1)) == 0;
}

}  // namespace varnok::soft_d3d9
