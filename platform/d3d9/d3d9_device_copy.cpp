// Copies between surfaces: UpdateSurface, GetRenderTargetData, StretchRect
// and ColorFill, with the pool and format rules a device applies to them.
#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/d3d9/d3d9_device.h"

namespace varnok::soft_d3d9 {

namespace raster = platform::raster;

namespace {

// Checks both the surface's role and its format, so a depth format held by a surface that was not
// made as a depth-stencil is refused too. GetRenderTargetData does not ask this; it tests
// IsRenderTarget instead.
bool IsColourSurface(const SoftSurface& surface) {
    D3DFORMAT format = surface.Store().format;
    return !surface.IsDepthStencil() && !raster::IsDepthFormat(format);
}

// Copies `width` x `height` pixels (or blocks' worth) of the same format.
void CopyPixels(const SurfaceStore& from, const RECT& source, SurfaceStore& to, LONG destX, LONG destY) {
    bool blocks = raster::IsBlockFormat(from.format);
    // Block formats store 4x4 pixel groups, so positions and sizes below are divided by 4 to count
    // blocks. For other formats the unit is 1 and the divisions change nothing.
    UINT unit = blocks ? 4u : 1u;
    std::size_t columnBytes =
        blocks ? (from.format == D3DFMT_DXT1 ? 8u : 16u) : raster::FormatBytesPerPixel(from.format);
    // Rounds a partial block up to a whole one. A DXT1 area 5 pixels wide gives (5 + 3) / 4 = 2
    // blocks, so 16 bytes a row.
    std::size_t rowBytes =
        (static_cast<std::size_t>(source.right - source.left) + unit - 1) / unit * columnBytes;
    UINT rows = (static_cast<UINT>(source.bottom - source.top) + unit - 1) / unit;
    // The store is marked here so that callers of this helper need not do it; StretchRect and
    // ColorFill write pixels themselves and mark their own target.
    to.MarkWritten();
    for (UINT r = 0; r < rows; ++r) {
        // Each surface steps by its own pitch, so the two may differ in row padding. The column
        // size comes from the source format and is used for both sides, which is why callers must
        // have checked that the formats match.
        const std::uint8_t* src = from.bytes.data() +
                                  (static_cast<std::size_t>(source.top) / unit + r) * from.pitch +
                                  static_cast<std::size_t>(source.left) / unit * columnBytes;
        std::uint8_t* dst = to.bytes.data() + (static_cast<std::size_t>(destY) / unit + r) * to.pitch +
                            static_cast<std::size_t>(destX) / unit * columnBytes;
        std::memcpy(dst, src, rowBytes);
    }
}

// Blends the four 8-bit channels of a packed colour one at a time, with t = 0 giving a and t = 1
// giving b. Adding 0.5 before the cast rounds to nearest: 0 and 255 at t = 0.5 give 127.5, stored
// as 128.
std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, float t) {
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float ca = static_cast<float>((a >> shift) & 0xFFu);
        float cb = static_cast<float>((b >> shift) & 0xFFu);
        float c = ca + (cb - ca) * t;
        result |= (static_cast<std::uint32_t>(c + 0.5f) & 0xFFu) << shift;
    }
    return result;
}

// One destination pixel's colour from the source rectangle: nearest texel
// centre for point filtering, bilinear between the four nearest otherwise.
std::uint32_t SampleRect(const raster::RasterSurface& from, const RECT& source, float u, float v,
                         bool linear) {
    // u and v run from 0 to 1 across the source rectangle, not the whole surface. With left = 10,
    // right = 14 and u = 0.125, x is 10.5, the centre of texel 10.
    float x = static_cast<float>(source.left) + u * static_cast<float>(source.right - source.left);
    float y = static_cast<float>(source.top) + v * static_cast<float>(source.bottom - source.top);
    // Clamping to the rectangle rather than to the surface keeps bilinear filtering from blending
    // in pixels just outside the area being copied. The right and bottom edges are exclusive,
    // hence the - 1.
    auto clampX = [&](LONG value) {
        return std::min<LONG>(std::max<LONG>(value, source.left), source.right - 1);
    };
    auto clampY = [&](LONG value) {
        return std::min<LONG>(std::max<LONG>(value, source.top), source.bottom - 1);
    };
    if (!linear)
        return raster::ReadPixel(from, clampX(static_cast<LONG>(std::floor(x))),
                                 clampY(static_cast<LONG>(std::floor(y))));
    // Texel centres lie at half coordinates, so moving back by 0.5 makes the whole part name the
    // left or upper neighbour and the fraction its weight. For x = 1.0 this gives fx = 0.5, an
    // even mix of texels 0 and 1.
    float fx = x - 0.5f;
    float fy = y - 0.5f;
    // floor is needed because fx can be negative, where a plain cast would round towards zero. Two
    // texels stretched over four pixels start at x = 0.25, so fx = -0.25, x0 = -1 and tx = 0.75;
    // both neighbours then clamp to texel 0.
    LONG x0 = static_cast<LONG>(std::floor(fx));
    LONG y0 = static_cast<LONG>(std::floor(fy));
    float tx = fx - static_cast<float>(x0);
    float ty = fy - static_cast<float>(y0);
    std::uint32_t top = Lerp(raster::ReadPixel(from, clampX(x0), clampY(y0)),
                             raster::ReadPixel(from, clampX(x0 + 1), clampY(y0)), tx);
    std::uint32_t bottom = Lerp(raster::ReadPixel(from, clampX(x0), clampY(y0 + 1)),
                                raster::ReadPixel(from, clampX(x0 + 1), clampY(y0 + 1)), tx);
    return Lerp(top, bottom, ty);
}

bool IsArgb32(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

// A stretch between the 32-bit formats with and without alpha onto an area
// of the same size without filtering reads, for each destination pixel, the
// source pixel at the same place: point sampling at the pixel's centre
// lands in the texel it started from. Other formats and sizes take the
// sampling loop.
bool CopiesAsIs(const SurfaceStore& from, const RECT& fromArea, const SurfaceStore& to, const RECT& toArea,
                D3DTEXTUREFILTERTYPE filter) {
    // Only linear filtering is excluded, so D3DTEXF_NONE and D3DTEXF_POINT both qualify. The sizes
    // must match, but the positions of the two areas may differ.
    return IsArgb32(from.format) && IsArgb32(to.format) && filter != D3DTEXF_LINEAR &&
           fromArea.right - fromArea.left == toArea.right - toArea.left &&
           fromArea.bottom - fromArea.top == toArea.bottom - toArea.top;
}

// Copies the rows of a same-sized 32-bit area. A pixel read from or written
// to X8R8G8B8 has its top byte 0xFF, as the per-pixel read and write make it.
void CopyRows32(const SurfaceStore& from, const RECT& fromArea, SurfaceStore& to, const RECT& toArea) {
    const auto width = static_cast<std::size_t>(toArea.right - toArea.left);
    // The fill is zero only when both formats are A8R8G8B8. If either side is X8R8G8B8, its unused
    // byte must not pass through as alpha, so the top byte is forced to 0xFF.
    const std::uint32_t fill =
        from.format == D3DFMT_X8R8G8B8 || to.format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
    for (LONG y = 0; y < toArea.bottom - toArea.top; ++y) {
        const std::uint8_t* in = from.bytes.data() + static_cast<std::size_t>(fromArea.top + y) * from.pitch +
                                 static_cast<std::size_t>(fromArea.left) * 4;
        std::uint8_t* out = to.bytes.data() + static_cast<std::size_t>(toArea.top + y) * to.pitch +
                            static_cast<std::size_t>(toArea.left) * 4;
        // With nothing to force, the row can be copied byte for byte.
        if (fill == 0) {
            std::memcpy(out, in, width * 4);
            continue;
        }
        std::size_t x = 0;
#if defined(__SSE2__)
        const __m128i top = _mm_set1_epi32(static_cast<int>(fill));
        // Handles four pixels at a time using unaligned loads and stores, because an area may
        // start at any column. Only whole groups of four are taken, so nothing past the row's end
        // is read or written.
        for (; x + 4 <= width; x += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_or_si128(four, top));
        }
#endif
        // Finishes what the vector loop left, or does the whole row where SSE2 is not built in. A
        // row of 7 pixels has 4 done above and 3 here.
        for (; x < width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, in + 4 * x, 4);
            pixel |= fill;
            std::memcpy(out + 4 * x, &pixel, 4);
        }
    }
}

// Right and bottom are exclusive, so areas that only share an edge do not overlap: columns 0 to 8
// and 8 to 16 are separate.
bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// Moves pixels from a system memory surface to a default pool one without conversion or scaling.
// The checks come first, so a refused call leaves the destination untouched.
HRESULT SoftDevice::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                                  const POINT* destPoint) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kUpdateSurface, dest);
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kUpdateSurface, &result)) return Finish(record, result);
    SoftSurface* from = OwnSurface(source);
    SoftSurface* to = OwnSurface(dest);
    if (!from || !to || from->Role().pool != D3DPOOL_SYSTEMMEM || to->Role().pool != D3DPOOL_DEFAULT ||
        from->Store().format != to->Store().format || !IsColourSurface(*from) || !IsColourSurface(*to) ||
        from->IsLocked() || to->IsLocked() || !RectInside(from->Store(), sourceRect)) {
        return Finish(record, D3DERR_INVALIDCALL);
    }
    RECT area = sourceRect ? *sourceRect : WholeRect(from->Store());
    // Without a destination point the pixels land at the same coordinates they came from: an area
    // starting at (16, 8) is written at (16, 8), not at the origin.
    POINT at = destPoint ? *destPoint : POINT{area.left, area.top};
    // The source was checked above, but the destination area exists only once the point is known,
    // so it gets its own bounds check before CopyPixels writes through raw pointers.
    RECT target{at.x, at.y, at.x + (area.right - area.left), at.y + (area.bottom - area.top)};
    if (!RectInside(to->Store(), &target)) return Finish(record, D3DERR_INVALIDCALL);
    CopyPixels(from->Store(), area, to->Store(), at.x, at.y);
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kGetRenderTargetData, renderTarget);
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kGetRenderTargetData, &result)) return Finish(record, result);
    SoftSurface* from = OwnSurface(renderTarget);
    SoftSurface* to = OwnSurface(dest);
    // Size and format must match exactly because the whole surface is copied as raw bytes, with no
    // rectangle and no conversion.
    if (!from || !to || !from->IsRenderTarget() || from->Role().pool != D3DPOOL_DEFAULT ||
        to->Role().pool != D3DPOOL_SYSTEMMEM || to->IsLocked() ||
        from->Store().format != to->Store().format || from->Store().width != to->Store().width ||
        from->Store().height != to->Store().height) {
        return Finish(record, D3DERR_INVALIDCALL);
    }
    // A lost device is reported only after the arguments pass, so a bad call gives
    // D3DERR_INVALIDCALL either way. StretchRect and ColorFill return D3D_OK when lost, whereas
    // this call must not claim it delivered pixels.
    if (IsLost()) return Finish(record, D3DERR_DEVICELOST);
    CopyPixels(from->Store(), WholeRect(from->Store()), to->Store(), 0, 0);
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                                const RECT* destRect, D3DTEXTUREFILTERTYPE filter) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kStretchRect, dest);
    record.args[0] = filter;
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kStretchRect, &result)) return Finish(record, result);
    SoftSurface* from = OwnSurface(source);
    SoftSurface* to = OwnSurface(dest);
    bool filterKnown = filter == D3DTEXF_NONE || filter == D3DTEXF_POINT || filter == D3DTEXF_LINEAR;
    // The block and P8 tests apply to the destination only, since pixels are written there one
    // colour at a time. A source in such a format passes these checks and is read through
    // ReadPixel.
    if (!from || !to || !filterKnown || from->Role().pool != D3DPOOL_DEFAULT ||
        to->Role().pool != D3DPOOL_DEFAULT || !IsColourSurface(*from) || !IsColourSurface(*to) ||
        raster::IsBlockFormat(to->Store().format) || to->Store().format == D3DFMT_P8 || from->IsLocked() ||
        to->IsLocked() || !RectInside(from->Store(), sourceRect) || !RectInside(to->Store(), destRect)) {
        return Finish(record, D3DERR_INVALIDCALL);
    }
    RECT fromArea = sourceRect ? *sourceRect : WholeRect(from->Store());
    RECT toArea = destRect ? *destRect : WholeRect(to->Store());
    // A stretch within one surface is allowed between separate areas. With overlapping ones, later
    // pixels would be read from places already written, and the row memcpy needs distinct memory.
    if (from == to && Overlap(fromArea, toArea)) return Finish(record, D3DERR_INVALIDCALL);
    // On a lost device a valid call succeeds without touching the destination or marking it
    // written.
    if (IsLost()) return Finish(record, D3D_OK);
    to->Store().MarkWritten();
    if (CopiesAsIs(from->Store(), fromArea, to->Store(), toArea, filter)) {
        CopyRows32(from->Store(), fromArea, to->Store(), toArea);
        return Finish(record, D3D_OK);
    }
    raster::RasterSurface in = from->Store().View();
    raster::RasterSurface out = to->Store().View();
    float width = static_cast<float>(toArea.right - toArea.left);
    float height = static_cast<float>(toArea.bottom - toArea.top);
    bool linear = filter == D3DTEXF_LINEAR;
    for (LONG y = toArea.top; y < toArea.bottom; ++y) {
        // Samples at the centre of each destination pixel. With a height of 4 the rows give v =
        // 0.125, 0.375, 0.625 and 0.875, so equal sizes land on source texel centres.
        float v = (static_cast<float>(y - toArea.top) + 0.5f) / height;
        for (LONG x = toArea.left; x < toArea.right; ++x) {
            float u = (static_cast<float>(x - toArea.left) + 0.5f) / width;
            raster::WritePixel(out, x, y, SampleRect(in, fromArea, u, v, linear));
        }
    }
    return Finish(record, D3D_OK);
}

HRESULT SoftDevice::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) {
    D3D9CallRecord record = MakeRecord(D3D9Call::kColorFill, surface);
    record.args[0] = color;
    HRESULT result = D3D_OK;
    if (TakeFailure(D3D9Call::kColorFill, &result)) return Finish(record, result);
    SoftSurface* target = OwnSurface(surface);
    // Filling goes pixel by pixel through WritePixel, so block formats, which store groups of
    // pixels, and P8, which stores palette indices, are refused.
    if (!target || target->Role().pool != D3DPOOL_DEFAULT || !IsColourSurface(*target) ||
        target->IsLocked() || raster::IsBlockFormat(target->Store().format) ||
        target->Store().format == D3DFMT_P8 || !RectInside(target->Store(), rect)) {
        return Finish(record, D3DERR_INVALIDCALL);
    }
    if (IsLost()) return Finish(record, D3D_OK);
    // A null rectangle means the whole surface; RectInside was given the same null pointer above.
    RECT area = rect ? *rect : WholeRect(target->Store());
    target->Store().MarkWritten();
    raster::RasterSurface out = target->Store().View();
    for (LONG y = area.top; y < area.bottom; ++y) {
        // WritePixel receives the colour as a D3DCOLOR and the view carries the target's format,
        // so this loop needs no case for each format.
        for (LONG x = area.left; x < area.right; ++x) raster::WritePixel(out, x, y, color);
    }
    return Finish(record, D3D_OK);
}

}  // namespace varnok::soft_d3d9
