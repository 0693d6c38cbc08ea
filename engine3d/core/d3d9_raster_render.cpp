// The Direct3D 9 driver's raster clear, render and copy into the raster
// context: fills of a rectangle, textured quads drawn into camera targets and
// copies between rasters.
#include <algorithm>
#include <cstring>

#include "engine3d/core/d3d9_camera.h"
#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_device_system_state.h"
#include "engine3d/core/d3d9_im2d.h"
#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/d3d9_raster_internal.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/pixel_format.h"

namespace varnok::engine {

using namespace d3d9_raster;

namespace {

// RasterRenderD3D9 raises this text for a pair of raster types it has no path for, and also when a
// supported copy fails, so seeing it does not prove that the types were the cause.
constexpr const char* kCombinationRefused = "SRC, DST Raster render combination not supported";

// Callers test the context by its own type but a source by the type of its top-level raster.
bool IsCameraKind(std::uint8_t type) {
    return type == kRasterTypeCamera || type == kRasterTypeCameraTexture;
}
// Camera textures are left out although their pixels are also reached through TextureSurface;
// RasterRenderD3D9 adds them by hand where it needs them as a source.
bool IsTextureKind(std::uint8_t type) {
    return type == kRasterTypeNormal || type == kRasterTypeTexture;
}

// A rectangle of a raster clipped to its size, as device coordinates of its
// top-level raster. False when nothing is left.
bool DeviceRect(const EngineRaster* raster, const EngineRect& area, RECT* out) {
    // The rectangle is clipped in the raster's own coordinates first, and the offsets are added
    // last. With x = -5, width = 20 and a raster 100 wide at xOffset 30, left becomes 0, right 15,
    // and the result spans 30 to 45.
    const std::int32_t left = std::max(area.x, 0);
    const std::int32_t top = std::max(area.y, 0);
    // The sum is taken in 64 bits, so a large x plus a large width is cut to the raster's width
    // instead of wrapping to a negative number.
    const std::int64_t right =
        std::min<std::int64_t>(static_cast<std::int64_t>(area.x) + area.width, raster->width);
    const std::int64_t bottom =
        std::min<std::int64_t>(static_cast<std::int64_t>(area.y) + area.height, raster->height);
    // A zero or negative width or height also ends here, since right or bottom then does not pass
    // left or top; `out` is left untouched in that case.
    if (right <= left || bottom <= top) return false;
    *out = RECT{raster->xOffset + left, raster->yOffset + top, raster->xOffset + static_cast<LONG>(right),
                raster->yOffset + static_cast<LONG>(bottom)};
    return true;
}

// A pixel value of the context's format as a device colour (8888).
D3DCOLOR Repacked(const EngineRaster* context, std::uint32_t value) {
    // The value goes through four RGBA bytes: it is unpacked by the context's format word and
    // packed again as 8888, the layout ColorFill and Clear take.
    std::uint8_t rgba[4] = {0, 0, 0, 0};
    std::uint32_t pixel = value;
    // When the format cannot be unpacked the value is passed on unchanged, so the caller still
    // gets a colour but not a converted one.
    if (!PixelToRGBAD3D9(rgba, &pixel, static_cast<std::int32_t>(RasterFormatWord(context)))) return value;
    std::uint32_t packed = 0;
    RGBAToPixelD3D9(&packed, rgba, static_cast<std::int32_t>(kRasterFormat8888));
    return packed;
}

// A context 32 bits deep passes its value straight through as the device colour; other depths are
// converted by Repacked.
D3DCOLOR CameraColour(const EngineRaster* context, std::uint32_t value) {
    return context->depth == 32 ? value : Repacked(context, value);
}

// The palette index whose entry is nearest to the four bytes of `value`.
std::uint8_t NearestIndex(const std::uint8_t* palette, std::uint32_t value) {
    // Byte 0 of the value is compared with byte 0 of each entry and so on up to byte 3, so both
    // must use the same channel order. A value of 0x01020304 is compared as 4, 3, 2, 1.
    const std::int32_t want[4] = {
        static_cast<std::int32_t>(value & 0xFF), static_cast<std::int32_t>((value >> 8) & 0xFF),
        static_cast<std::int32_t>((value >> 16) & 0xFF), static_cast<std::int32_t>(value >> 24)};
    std::uint8_t best = 0;
    // A negative distance means that no entry has been measured yet, so entry 0 is taken whatever
    // its distance.
    std::int32_t bestDistance = -1;
    // The loop may read all 256 entries of four bytes, so the palette must hold 1024 bytes.
    for (std::int32_t i = 0; i < 256; ++i) {
        std::int32_t distance = 0;
        for (std::int32_t c = 0; c < 4; ++c) {
            const std::int32_t d = want[c] - palette[4 * i + c];
            // Squares keep the sign from mattering, and the largest sum, 4 * 255 * 255 = 260100,
            // fits easily in 32 bits.
            distance += d * d;
        }
        // The strict comparison keeps the lowest index when several entries are equally near.
        if (bestDistance < 0 || distance < bestDistance) {
            best = static_cast<std::uint8_t>(i);
            bestDistance = distance;
            // Nothing can be nearer than an exact match, so the search stops.
            if (distance == 0) break;
        }
    }
    return best;
}

// True when a raster's pixels are `depth` bits each (block-compressed
// rasters and depths that disagree with the device format are not).
bool PlainPixels(EngineRaster* raster) {
    // The extension is read from the top-level raster, because that is where the texture's format
    // is kept for a sub-raster too.
    const D3D9RasterExt* ext = D3D9RasterExtOf(TopLevel(raster));
    if (!ext || (ext->textureFlags & kD3D9TextureCompressed)) return false;
    // P8 is given its 8 bits here instead of being looked up in the format table.
    const std::uint32_t bits = ext->format == D3DFMT_P8 ? 8u : D3D9FormatInfo(ext->format).bits;
    return static_cast<std::int32_t>(bits) == raster->depth;
}

// Fills a rectangle of a managed texture through a lock of the context.
bool FillByLock(EngineRaster* context, const EngineRect& area, std::uint32_t value) {
    std::uint8_t* pixels = nullptr;
    // The pixel layout is tested before the lock, so a raster that fails the test is never locked
    // and this return has nothing to unlock.
    if (!PlainPixels(context) || !RasterLockD3D9(&pixels, context, kRasterLockWrite)) {
        EngineRaiseError(kEngineCorePluginId, kErrRasterFormat);
        return false;
    }
    const std::int32_t depth = context->depth;
    // Unlike DeviceRect, this clipping adds no offsets: the coordinates stay relative to the
    // context whose lock supplied the pixels.
    const std::int32_t left = std::max(area.x, 0);
    const std::int32_t top = std::max(area.y, 0);
    const std::int32_t right = static_cast<std::int32_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(area.x) + area.width, context->width));
    const std::int32_t bottom = static_cast<std::int32_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(area.y) + area.height, context->height));
    // Other depths skip the loop but still reach the unlock below before the error is raised. An
    // empty area skips it as well, yet counts as success.
    bool ok = depth == 32 || depth == 16 || depth == 8;
    std::uint8_t index = 0;
    // The index is found once before the loop, since the search through the palette would
    // otherwise run for each pixel.
    if (ok && depth == 8) {
        D3D9RasterExt* ext = D3D9RasterExtOf(TopLevel(context));
        const std::uint8_t* palette =
            ext && ext->palette ? reinterpret_cast<const std::uint8_t*>(ext->palette->entries) : nullptr;
        // Without a palette the low byte of the value is used as the index itself.
        index = palette ? NearestIndex(palette, value) : static_cast<std::uint8_t>(value);
    }
    for (std::int32_t y = top; ok && y < bottom; ++y) {
        std::uint8_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(context->stride);
        for (std::int32_t x = left; x < right; ++x) {
            if (depth == 32) {
                // Pixels are written byte by byte from the lowest, so a 16-bit value of 0x1234 is
                // stored as 34 12, and the row needs no particular alignment.
                for (int b = 0; b < 4; ++b) row[4 * x + b] = static_cast<std::uint8_t>(value >> (8 * b));
            } else if (depth == 16) {
                row[2 * x] = static_cast<std::uint8_t>(value);
                row[2 * x + 1] = static_cast<std::uint8_t>(value >> 8);
            } else {
                row[x] = index;
            }
        }
    }
    RasterUnlockD3D9(nullptr, context, 0);
    if (!ok) EngineRaiseError(kEngineCorePluginId, kErrRasterFormat);
    return ok;
}

// Fills part of the current raster context by the means its type allows: ColorFill for surfaces in
// the default pool and for camera textures, Clear for depth and camera rasters, and a lock for
// other textures. An area that clips to nothing counts as success as long as the raster's objects
// exist.
bool ClearRect(const EngineRect& area, std::uint32_t value) {
    EngineRaster* context = GetD3D9RasterContext();
    IDirect3DDevice9* device = d3d9::State().device;
    if (!context || !device) return false;
    EngineRaster* top = TopLevel(context);
    D3D9RasterExt* ext = D3D9RasterExtOf(top);
    if (!ext) return false;
    RECT rect{};
    const bool inside = DeviceRect(context, area, &rect);
    switch (context->type) {
        case kRasterTypeNormal:
        case kRasterTypeTexture: {
            D3DSURFACE_DESC desc{};
            IDirect3DSurface9* surface = TextureSurface(ext, 0);
            if (!surface) return false;
            surface->GetDesc(&desc);
            // ColorFill works only on surfaces in the default pool; textures in other pools are
            // filled through a lock instead.
            if (desc.Pool == D3DPOOL_DEFAULT) {
                // Testing `inside` first avoids passing on the empty rectangle that DeviceRect
                // left unfilled.
                const bool filled =
                    !inside || device->ColorFill(surface, &rect, Repacked(context, value)) == D3D_OK;
                surface->Release();
                return filled;
            }
            // The surface was needed only for its description, so its reference is given back
            // before the raster itself is locked.
            surface->Release();
            return FillByLock(context, area, value);
        }
        case kRasterTypeZBuffer: {
            if (!ext->surface) return false;
            if (!inside) return true;
            const D3DRECT clear{rect.left, rect.top, rect.right, rect.bottom};
            // Clear works on the bound depth surface, so the raster's own is bound for the call
            // and the device's is bound again afterwards.
            SetDepthStencilCached(ext->surface);
            // Depth is cleared to 1.0, the far end of the range; the value passed by the caller is
            // not used for depth rasters.
            device->Clear(1, &clear, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            SetDepthStencilCached(GetD3D9DepthSurface());
            return true;
        }
        case kRasterTypeCamera: {
            if (!inside) return true;
            // Clear fills the bound render target, so the camera's back buffer has to be bound
            // first. It stays bound after the call.
            SetRenderTargetCached(0, CameraSurface(ext));
            // A camera raster that has a surface in its extension is cleared with no depth surface
            // bound; others use the device's.
            SetDepthStencilCached(ext->surface ? nullptr : GetD3D9DepthSurface());
            // Direct3D clips Clear to the viewport, so it is opened to the whole top-level raster
            // before the rectangle is cleared. Binding the target comes earlier because that
            // resets the viewport.
            SetViewportOf(top);
            const D3DRECT clear{rect.left, rect.top, rect.right, rect.bottom};
            device->Clear(1, &clear, D3DCLEAR_TARGET, CameraColour(context, value), 1.0f, 0);
            return true;
        }
        case kRasterTypeCameraTexture: {
            IDirect3DSurface9* surface = TextureSurface(ext, 0);
            if (!surface) return false;
            const bool filled =
                !inside || device->ColorFill(surface, &rect, CameraColour(context, value)) == D3D_OK;
            // TextureSurface hands out a reference, which must be released whether or not the fill
            // succeeded.
            surface->Release();
            return filled;
        }
        default:
            // Any other raster type is an error, even when the area is empty.
            EngineRaiseError(kEngineCorePluginId, kErrRasterFormat);
            return false;
    }
}

// The surface a copy reads or writes: a camera's back buffer (no reference
// taken, `owned` stays null) or a texture's level 0 or cube face (with a
// reference in `owned`).
IDirect3DSurface9* CopySurface(EngineRaster* raster, IDirect3DSurface9** owned) {
    EngineRaster* top = TopLevel(raster);
    D3D9RasterExt* ext = D3D9RasterExtOf(top);
    *owned = nullptr;
    if (!ext) return nullptr;
    // The choice follows the top-level type, so a sub-raster of a camera yields the camera's whole
    // back buffer; callers add the offsets to their rectangles.
    if (top->type == kRasterTypeCamera) return CameraSurface(ext);
    *owned = TextureSurface(ext, 0);
    return *owned;
}

// Copies pixels between two lockable rasters, converting through RGBA when
// their formats differ; the area is clipped to both.
bool CopyByLock(EngineRaster* source, EngineRaster* context, std::int32_t x, std::int32_t y) {
    std::uint8_t* from = nullptr;
    std::uint8_t* to = nullptr;
    // Both layouts are tested before either lock is taken, so this return leaves nothing to undo.
    // It also guarantees that both extensions exist for the format reads below.
    if (!PlainPixels(source) || !PlainPixels(context)) return false;
    if (!RasterLockD3D9(&from, source, kRasterLockRead)) return false;
    if (!RasterLockD3D9(&to, context, kRasterLockWrite | kRasterLockRead)) {
        // The source is already locked at this point, so it must be unlocked before giving up.
        RasterUnlockD3D9(nullptr, source, 0);
        return false;
    }
    const D3DFORMAT fromFormat = D3D9RasterExtOf(TopLevel(source))->format;
    const D3DFORMAT toFormat = D3D9RasterExtOf(TopLevel(context))->format;
    const std::int32_t fromBytes = source->depth / 8;
    const std::int32_t toBytes = context->depth / 8;
    // Only rasters of the same format and pixel size can have their rows copied as bytes.
    const bool same = fromFormat == toFormat && fromBytes == toBytes;
    const std::int32_t width = std::min(source->width, context->width - x);
    const std::int32_t height = std::min(source->height, context->height - y);
    // The pixel value is held in 32 bits, hence at most four bytes a pixel. A negative position is
    // refused, not clipped: no row is copied, both locks are released and the result is false.
    bool ok = fromBytes >= 1 && fromBytes <= 4 && toBytes >= 1 && toBytes <= 4 && x >= 0 && y >= 0;
    for (std::int32_t row = 0; ok && row < height; ++row) {
        const std::uint8_t* in =
            from + static_cast<std::size_t>(row) * static_cast<std::size_t>(source->stride);
        // Only the target is moved by x and y; reading starts at the source's first pixel.
        std::uint8_t* out = to +
                            static_cast<std::size_t>(row + y) * static_cast<std::size_t>(context->stride) +
                            static_cast<std::size_t>(x) * static_cast<std::size_t>(toBytes);
        if (same) {
            std::memcpy(out, in, static_cast<std::size_t>(width) * static_cast<std::size_t>(toBytes));
            continue;
        }
        for (std::int32_t column = 0; ok && column < width; ++column) {
            std::uint32_t v = 0;
            // Bytes are gathered from the highest down, so 34 12 in memory becomes 0x1234,
            // whatever the pixel size.
            for (std::int32_t b = fromBytes - 1; b >= 0; --b) v = (v << 8) | in[column * fromBytes + b];
            std::uint8_t rgba[4];
            std::uint32_t pixel = 0;
            // A format that cannot be read or written clears `ok`, which ends both loops; pixels
            // converted before that stay in the context.
            ok = ReadPixelOfFormat(fromFormat, v, rgba) && WritePixelOfFormat(toFormat, rgba, &pixel);
            for (std::int32_t b = 0; ok && b < toBytes; ++b) {
                out[column * toBytes + b] = static_cast<std::uint8_t>(pixel >> (8 * b));
            }
        }
    }
    // Both locks are released on success and failure alike, in the reverse of the order they were
    // taken.
    RasterUnlockD3D9(nullptr, context, 0);
    RasterUnlockD3D9(nullptr, source, 0);
    return ok;
}

}  // namespace

// The device is used without a null test, so callers check it first, as ClearRect and
// RasterRenderQuad do. The viewport must also be set after the render target, because binding a
// target resets it.
void d3d9_raster::SetViewportOf(const EngineRaster* raster) {
    const D3DVIEWPORT9 viewport{static_cast<DWORD>(raster->xOffset),
                                static_cast<DWORD>(raster->yOffset),
                                static_cast<DWORD>(raster->width),
                                static_cast<DWORD>(raster->height),
                                0.0f,
                                1.0f};
    d3d9::State().device->SetViewport(&viewport);
}

// One of the minify and magnify bits is enough. A scaled copy on a device without linear support
// gets no filter at all; it does not fall back to point.
D3DTEXTUREFILTERTYPE d3d9_raster::CopyFilter(bool scaled) {
    const DWORD caps = GetD3D9DeviceCaps()->StretchRectFilterCaps;
    if (scaled && (caps & (D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR))) return D3DTEXF_LINEAR;
    if (!scaled && (caps & (D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT))) return D3DTEXF_POINT;
    return D3DTEXF_NONE;
}

// The rectangle is relative to the current context. The value is only reinterpreted as unsigned,
// so -1 arrives as 0xFFFFFFFF.
std::int32_t RasterClearRectD3D9(void*, void* rectangle, std::int32_t value) {
    if (!rectangle) return 0;
    return ClearRect(*static_cast<const EngineRect*>(rectangle), static_cast<std::uint32_t>(value)) ? 1 : 0;
}

// Passing the origin with the context's own size clears just that context: for a sub-raster,
// ClearRect moves the area to its offsets and leaves the rest of the top-level raster alone.
std::int32_t RasterClearD3D9(void*, void*, std::int32_t value) {
    EngineRaster* context = GetD3D9RasterContext();
    if (!context) return 0;
    return ClearRect(EngineRect{0, 0, context->width, context->height}, static_cast<std::uint32_t>(value))
               ? 1
               : 0;
}

// Camera kinds are copied to each other on the device, and textures are filled through locks.
// Scaling works only between camera kinds; every other pair returns false without raising the
// refusal text, which is left to RasterRenderD3D9.
bool RasterCopyD3D9(EngineRaster* source, const EngineRect& at, bool scaled) {
    EngineRaster* context = GetD3D9RasterContext();
    IDirect3DDevice9* device = d3d9::State().device;
    if (!source || !context || !device) return false;
    const std::uint8_t sourceType = TopLevel(source)->type;
    if (IsCameraKind(context->type) && IsCameraKind(sourceType)) {
        IDirect3DSurface9* ownedFrom = nullptr;
        IDirect3DSurface9* ownedTo = nullptr;
        IDirect3DSurface9* from = CopySurface(source, &ownedFrom);
        IDirect3DSurface9* to = CopySurface(context, &ownedTo);
        const RECT fromRect{source->xOffset, source->yOffset, source->xOffset + source->width,
                            source->yOffset + source->height};
        // The size in `at` counts only for scaled copies; otherwise the source's size is used. A
        // 64 by 32 source at (10, 20) in a context with offsets (100, 50) goes to 110, 70, 174,
        // 102.
        const std::int32_t width = scaled ? at.width : source->width;
        const std::int32_t height = scaled ? at.height : source->height;
        const RECT toRect{context->xOffset + at.x, context->yOffset + at.y, context->xOffset + at.x + width,
                          context->yOffset + at.y + height};
        const bool ok =
            from && to && device->StretchRect(from, &fromRect, to, &toRect, CopyFilter(scaled)) == D3D_OK;
        // Only references taken by CopySurface are released; a camera's back buffer came without
        // one and must not lose one here.
        if (ownedFrom) ownedFrom->Release();
        if (ownedTo) ownedTo->Release();
        return ok;
    }
    if (IsTextureKind(context->type) && !scaled) {
        // Textures live in managed memory: their pixels are copied through locks.
        return CopyByLock(source, context, at.x, at.y);
    }
    return false;
}

// Copies between given rasters, independent of the current raster context. The sizes must be
// equal, so the copy never scales.
bool RasterCopyOntoCameraD3D9(EngineRaster* source, EngineRaster* camera) {
    IDirect3DDevice9* device = d3d9::State().device;
    if (!source || !camera || !device || !IsCameraKind(TopLevel(source)->type) ||
        TopLevel(camera)->type != kRasterTypeCamera || source->width != camera->width ||
        source->height != camera->height)
        return false;
    IDirect3DSurface9* ownedFrom = nullptr;
    IDirect3DSurface9* ownedTo = nullptr;
    IDirect3DSurface9* from = CopySurface(source, &ownedFrom);
    IDirect3DSurface9* to = CopySurface(camera, &ownedTo);
    D3DSURFACE_DESC fromDesc{};
    D3DSURFACE_DESC toDesc{};
    // Both surfaces must be 32-bit colour, with or without alpha; any other format makes the
    // function return false before copying.
    bool ok = from && to && from->GetDesc(&fromDesc) == D3D_OK && to->GetDesc(&toDesc) == D3D_OK &&
              (fromDesc.Format == D3DFMT_A8R8G8B8 || fromDesc.Format == D3DFMT_X8R8G8B8) &&
              (toDesc.Format == D3DFMT_A8R8G8B8 || toDesc.Format == D3DFMT_X8R8G8B8);
    if (ok) {
        const RECT fromRect{source->xOffset, source->yOffset, source->xOffset + source->width,
                            source->yOffset + source->height};
        const RECT toRect{camera->xOffset, camera->yOffset, camera->xOffset + camera->width,
                          camera->yOffset + camera->height};
        ok = device->StretchRect(from, &fromRect, to, &toRect, D3DTEXF_POINT) == D3D_OK;
    }
    if (ownedFrom) ownedFrom->Release();
    if (ownedTo) ownedTo->Release();
    return ok;
}

// Draws the source as a textured rectangle into the current context. A camera or a texture that
// can be a render target is drawn into directly; for any other context the quad goes to the
// device's back buffer and is then copied into the texture.
bool RasterRenderQuad(EngineRaster* source, const EngineRect& at, bool scaled, bool blended) {
    EngineRaster* context = GetD3D9RasterContext();
    IDirect3DDevice9* device = d3d9::State().device;
    if (!source || !context || !device) return false;
    EngineRaster* contextTop = TopLevel(context);
    D3D9RasterExt* contextExt = D3D9RasterExtOf(contextTop);
    bool contextIsTarget = false;
    if (context->type == kRasterTypeCamera) {
        SetRenderTargetCached(0, CameraSurface(contextExt));
    } else {
        // The result is kept because it decides both where the quad goes and what is restored or
        // copied after drawing.
        contextIsTarget = SetRenderTargetRaster(0, contextTop);
        if (!contextIsTarget) SetRenderTargetCached(0, GetD3D9BackBuffer());
    }
    // The quad draws without a depth surface; a camera gets its own back afterwards.
    IDirect3DSurface9* savedDepth = nullptr;
    // GetDepthStencilSurface adds a reference, released below once the surface is bound again. It
    // fails when no depth surface is bound; the pointer then stays null and none is put back.
    if (context->type == kRasterTypeCamera && device->GetDepthStencilSurface(&savedDepth) != D3D_OK) {
        savedDepth = nullptr;
    }
    SetDepthStencilCached(nullptr);
    // This has to follow the target changes above, since binding render target 0 resets the
    // viewport to the whole target.
    SetViewportOf(context);

    bool drawn = false;
    // When no scene can be begun nothing is drawn and the result is false, but the depth and
    // target handling below still runs.
    if (BeginDeviceScene()) {
        EngineRaster* sourceTop = TopLevel(source);
        const float width = static_cast<float>(scaled ? at.width : source->width);
        const float height = static_cast<float>(scaled ? at.height : source->height);
        const float x = static_cast<float>(at.x);
        const float y = static_cast<float>(at.y);
        // A size of zero is replaced by 1 so that the divisions below stay defined.
        const float topWidth = static_cast<float>(sourceTop->width > 0 ? sourceTop->width : 1);
        const float topHeight = static_cast<float>(sourceTop->height > 0 ? sourceTop->height : 1);
        // The whole top-level texture is bound, so a sub-raster picks out its part through the
        // coordinates: at offset 64 with width 32 in a texture 256 wide, u runs from 0.25 to
        // 0.375.
        const float u0 = static_cast<float>(source->xOffset) / topWidth;
        const float u1 = static_cast<float>(source->xOffset + source->width) / topWidth;
        const float v0 = static_cast<float>(source->yOffset) / topHeight;
        const float v1 = static_cast<float>(source->yOffset + source->height) / topHeight;
        // The corners run top left, bottom left, top right, bottom right, the order a triangle
        // strip needs to cover the rectangle. White vertex colours leave the texture unchanged
        // when multiplied.
        Im2DVertex quad[4] = {{x, y, 0.0f, 1.0f, 0xFFFFFFFFu, u0, v0},
                              {x, y + height, 0.0f, 1.0f, 0xFFFFFFFFu, u0, v1},
                              {x + width, y, 0.0f, 1.0f, 0xFFFFFFFFu, u1, v0},
                              {x + width, y + height, 0.0f, 1.0f, 0xFFFFFFFFu, u1, v1}};

        // The texture raster must stay last: the first seven states are put back by a loop, while
        // this one is restored by binding it to the stage.
        const std::int32_t saved[] = {kRenderStateSourceBlend,     kRenderStateDestBlend,
                                      kRenderStateVertexAlpha,     kRenderStateFogEnable,
                                      kRenderStateTextureFilter,   kRenderStateTextureAddressU,
                                      kRenderStateTextureAddressV, kRenderStateTextureRaster};
        void* values[8] = {};
        for (int i = 0; i < 8; ++i) ReadEngineRenderState(saved[i], &values[i]);
        // Depth test and culling are changed as device states, not engine states, so they are
        // saved from the device cache separately.
        DWORD zEnable = 0;
        DWORD cullMode = 0;
        GetCachedDeviceRenderState(D3DRS_ZENABLE, &zEnable);
        GetCachedDeviceRenderState(D3DRS_CULLMODE, &cullMode);

        BindRasterToStage(sourceTop, 0);
        // Blending needs both the caller's wish and a texture with alpha; otherwise vertex alpha
        // is switched off and the blend factors are left as they were.
        const bool alpha = blended && TextureRasterHasAlpha(sourceTop);
        SetVertexAlphaEnabled(alpha);
        if (alpha) {
            SetBlendSourceFactor(D3DBLEND_SRCALPHA);
            SetBlendDestFactor(D3DBLEND_INVSRCALPHA);
        }
        ApplyEngineRenderState(kRenderStateFogEnable, nullptr);
        SetTextureFilterStage0(scaled ? 2u : 1u);
        ApplyEngineRenderState(kRenderStateTextureAddressU, reinterpret_cast<void*>(std::uintptr_t{3}));
        ApplyEngineRenderState(kRenderStateTextureAddressV, reinterpret_cast<void*>(std::uintptr_t{3}));
        // With no depth surface bound there is nothing to test against, and without culling the
        // quad appears whichever way its corners wind.
        QueueDeviceRenderState(D3DRS_ZENABLE, 0);
        QueueDeviceRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

        drawn = Im2DDrawPrimitive(kIm2DTriangleStrip, quad, 4) == 1;

        // The states are put back whether or not the draw succeeded, so later drawing does not
        // inherit the quad's settings.
        QueueDeviceRenderState(D3DRS_ZENABLE, zEnable);
        QueueDeviceRenderState(D3DRS_CULLMODE, cullMode);
        for (int i = 0; i < 7; ++i) ApplyEngineRenderState(saved[i], values[i]);
        BindRasterToStage(values[7], 0);
    }

    // A camera keeps its back buffer as the render target; only its depth surface is bound again.
    if (context->type == kRasterTypeCamera) {
        if (savedDepth) {
            SetDepthStencilCached(savedDepth);
            savedDepth->Release();
        }
        return drawn;
    }
    // The quad is already in the texture, so the device's own back buffer and depth surface are
    // bound again and no copy is needed.
    if (contextIsTarget) {
        SetRenderTargetCached(0, GetD3D9BackBuffer());
        SetDepthStencilCached(GetD3D9DepthSurface());
        return drawn;
    }
    // The context's texture cannot be drawn into: what was drawn into the
    // back buffer at the context's area becomes the context's pixels.
    IDirect3DSurface9* surface = TextureSurface(contextExt, 0);
    if (!surface) return false;
    const RECT area{context->xOffset, context->yOffset, context->xOffset + context->width,
                    context->yOffset + context->height};
    const bool copied =
        device->StretchRect(GetD3D9BackBuffer(), &area, surface, &area, CopyFilter(scaled)) == D3D_OK;
    surface->Release();
    SetDepthStencilCached(GetD3D9DepthSurface());
    // A copy that succeeds is not enough: without a drawn quad the back buffer held other pixels.
    return drawn && copied;
}

// Chooses between copying and drawing. Texture contexts take copies, so `blended` has no effect on
// them and scaled requests are refused; camera contexts draw textures as quads and copy from
// cameras.
bool RasterRenderD3D9(EngineRaster* source, const EngineRect& at, bool scaled, bool blended) {
    EngineRaster* context = GetD3D9RasterContext();
    if (!source || !context) return false;
    const std::uint8_t sourceType = TopLevel(source)->type;
    // Source types above the camera texture are ignored: nothing is drawn and the call reports
    // success.
    if (sourceType > kRasterTypeCameraTexture) return true;
    // A camera texture counts as a texture here, so onto a camera it is drawn as a quad, which can
    // blend, instead of being copied.
    const bool sourceTexture = IsTextureKind(sourceType) || sourceType == kRasterTypeCameraTexture;
    // The two results differ in what the user sees: a refusal raises the message, while a quad
    // that fails to draw only returns false through `ok`.
    bool refused = false;
    bool ok = true;
    if (IsTextureKind(context->type)) {
        // Depth rasters are refused as a source, but type 3 is passed over: nothing is copied and
        // the call succeeds.
        if (sourceType == kRasterTypeZBuffer) {
            refused = true;
        } else if (sourceType != 3) {
            refused = !RasterCopyD3D9(source, at, scaled);
        }
    } else if (IsCameraKind(context->type)) {
        if (sourceType == kRasterTypeZBuffer) {
            refused = true;
        } else if (sourceTexture) {
            ok = RasterRenderQuad(source, at, scaled, blended);
        } else if (sourceType == kRasterTypeCamera) {
            refused = !RasterCopyD3D9(source, at, scaled);
        }
    } else {
        refused = true;
    }
    if (refused) {
        RaiseMessage(kCombinationRefused);
        return false;
    }
    return ok;
}

namespace {

// Standard functions 17 and 19 pass a position {x, y}, 18 a rectangle.
EngineRect PositionOf(const void* position) {
    const auto* words = static_cast<const std::int32_t*>(position);
    // Only two integers are read from the position. The zero size is harmless because the unscaled
    // paths take the size from the source.
    return EngineRect{words[0], words[1], 0, 0};
}

}  // namespace

// Draws at the source's own size with blending allowed.
std::int32_t RasterRenderStandard(void* source, void* position, std::int32_t) {
    if (!position) return 0;
    return RasterRenderD3D9(static_cast<EngineRaster*>(source), PositionOf(position), false, true) ? 1 : 0;
}

// The only one of the three that reads a full rectangle, so its argument must hold four integers,
// not two.
std::int32_t RasterRenderScaledStandard(void* source, void* rectangle, std::int32_t) {
    if (!rectangle) return 0;
    return RasterRenderD3D9(static_cast<EngineRaster*>(source), *static_cast<const EngineRect*>(rectangle),
                            true, true)
               ? 1
               : 0;
}

// Differs from RasterRenderStandard only in passing false for blending, so a quad is drawn opaque
// even when its texture has alpha.
std::int32_t RasterRenderFastStandard(void* source, void* position, std::int32_t) {
    if (!position) return 0;
    return RasterRenderD3D9(static_cast<EngineRaster*>(source), PositionOf(position), false, false) ? 1 : 0;
}

}  // namespace varnok::engine
