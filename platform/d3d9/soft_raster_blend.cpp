// Output stage of the software rasteriser: depth and stencil tests and
// updates, the alpha test, and blending into the colour target. The
// specialised 32-bit writers compute exactly what the general writer does.
#include <cstring>

#include "platform/d3d9/soft_raster_internal.h"

namespace varnok::platform::raster::detail {

namespace {

// Two-byte depth is assembled low byte first. Four-byte depth goes through memcpy, so the byte
// pointer needs no alignment and no aliasing rule is broken. Any size other than 2 is read as four
// bytes.
std::uint32_t LoadDepth(const std::uint8_t* p, int bytes) {
    if (bytes == 2) return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void StoreDepth(std::uint8_t* p, int bytes, std::uint32_t v) {
    if (bytes == 2) {
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
    } else {
        std::memcpy(p, &v, 4);
    }
}

// Works on a stencil value already cut down to 0..maxv, where maxv is a mask of low bits, and
// returns a value in the same range. The caller still has to apply the stencil write mask to the
// result.
std::uint32_t StencilOp(std::uint32_t op, std::uint32_t value, std::uint32_t ref, std::uint32_t maxv) {
    switch (op) {
        case D3DSTENCILOP_ZERO:
            return 0;
        case D3DSTENCILOP_REPLACE:
            return ref & maxv;
        case D3DSTENCILOP_INCRSAT:
            // The saturating steps stop at the ends of the range, while INCR and DECR below wrap
            // through the mask. With maxv 255, a value of 255 stays 255 here but INCR gives 256 &
            // 255 = 0, and DECR turns 0 into 255.
            return value >= maxv ? maxv : value + 1;
        case D3DSTENCILOP_DECRSAT:
            return value == 0 ? 0 : value - 1;
        case D3DSTENCILOP_INVERT:
            return ~value & maxv;
        case D3DSTENCILOP_INCR:
            return (value + 1) & maxv;
        case D3DSTENCILOP_DECR:
            return (value - 1) & maxv;
        default:
            return value;  // keep
    }
}

std::uint8_t* DepthRow(const PixelPipeline& pipe, int y) {
    return pipe.depth.bits + static_cast<std::ptrdiff_t>(y) * pipe.depth.pitch;
}

// ---- Blending ----

std::uint32_t Factor(std::uint32_t mode, std::uint32_t sh, std::uint32_t src, std::uint32_t dst,
                     std::uint32_t constant) {
    // The weight is worked out for one channel, the one at bit `sh`, as 0..255 standing for 0..1.
    // At sh = 24 the "colour" values sc, dc and cc are the alphas, so the colour modes need no
    // special case for the alpha channel.
    std::uint32_t sa = src >> 24, da = dst >> 24;
    std::uint32_t sc = (src >> sh) & 255u, dc = (dst >> sh) & 255u, cc = (constant >> sh) & 255u;
    bool alpha = sh == 24;
    switch (mode) {
        case D3DBLEND_ZERO:
            return 0;
        case D3DBLEND_ONE:
            return 255;
        case D3DBLEND_SRCCOLOR:
            return sc;
        case D3DBLEND_INVSRCCOLOR:
            return 255u - sc;
        case D3DBLEND_SRCALPHA:
            return sa;
        case D3DBLEND_INVSRCALPHA:
            return 255u - sa;
        case D3DBLEND_DESTALPHA:
            return da;
        case D3DBLEND_INVDESTALPHA:
            return 255u - da;
        case D3DBLEND_DESTCOLOR:
            return dc;
        case D3DBLEND_INVDESTCOLOR:
            return 255u - dc;
        case D3DBLEND_SRCALPHASAT:
            // For colour this is the smaller of source alpha and the room left in destination
            // alpha: sa = 200 and da = 100 give min(200, 155) = 155. The alpha channel gets full
            // weight.
            return alpha ? 255u : (sa < 255u - da ? sa : 255u - da);
        case D3DBLEND_BLENDFACTOR:
            return cc;
        case D3DBLEND_INVBLENDFACTOR:
            return 255u - cc;
        // A mode not listed weighs as ONE.
        default:
            return 255;
    }
}

// Blends all four channels, alpha included, with the same pair of modes and the same operation.
// This is the reference result that the 32-bit writers have to match.
std::uint32_t BlendPixel(const RasterState& st, std::uint32_t src, std::uint32_t dst) {
    std::uint32_t srcMode = st.srcBlend, dstMode = st.destBlend;
    // The BOTH modes set both factors and override whatever destBlend holds. ChooseWriter relies
    // on this when it tests BOTHSRCALPHA without looking at the destination mode.
    if (srcMode == D3DBLEND_BOTHSRCALPHA) {
        srcMode = D3DBLEND_SRCALPHA;
        dstMode = D3DBLEND_INVSRCALPHA;
    } else if (srcMode == D3DBLEND_BOTHINVSRCALPHA) {
        srcMode = D3DBLEND_INVSRCALPHA;
        dstMode = D3DBLEND_SRCALPHA;
    }
    std::uint32_t out = 0;
    for (std::uint32_t sh = 0; sh < 32; sh += 8) {
        std::uint32_t s = (src >> sh) & 255u, d = (dst >> sh) & 255u;
        std::uint32_t r;
        switch (st.blendOp) {
            // MIN and MAX compare the raw channels; the blend factors play no part.
            case D3DBLENDOP_MIN:
                r = s < d ? s : d;
                break;
            case D3DBLENDOP_MAX:
                r = s > d ? s : d;
                break;
            default: {
                // Signed, because the subtracting operations can go below zero: a = 40 and b = 100
                // give -60 for SUBTRACT, which the clamp turns into 0. A sum such as 200 + 100 is
                // clamped to 255. An operation not listed adds.
                std::int32_t a =
                    static_cast<std::int32_t>(Mul255(s, Factor(srcMode, sh, src, dst, st.blendFactor)));
                std::int32_t b =
                    static_cast<std::int32_t>(Mul255(d, Factor(dstMode, sh, src, dst, st.blendFactor)));
                std::int32_t v = st.blendOp == D3DBLENDOP_SUBTRACT      ? a - b
                                 : st.blendOp == D3DBLENDOP_REVSUBTRACT ? b - a
                                                                        : a + b;
                r = v < 0 ? 0u : (v > 255 ? 255u : static_cast<std::uint32_t>(v));
            }
        }
        out |= r << sh;
    }
    return out;
}

// Channel mask of D3DRS_COLORWRITEENABLE as a pixel mask.
std::uint32_t WriteMask(std::uint32_t enable) {
    return ((enable & D3DCOLORWRITEENABLE_RED) ? 0x00FF0000u : 0u) |
           ((enable & D3DCOLORWRITEENABLE_GREEN) ? 0x0000FF00u : 0u) |
           ((enable & D3DCOLORWRITEENABLE_BLUE) ? 0x000000FFu : 0u) |
           ((enable & D3DCOLORWRITEENABLE_ALPHA) ? 0xFF000000u : 0u);
}

// Valid only for formats with four bytes a pixel. The writers that use it are handed out by
// ChooseWriter after it has checked for the two 8888 formats.
std::uint32_t* ColorRow32(const PixelPipeline& pipe, int y) {
    return reinterpret_cast<std::uint32_t*>(pipe.color.bits +
                                            static_cast<std::ptrdiff_t>(y) * pipe.color.pitch);
}

// X8R8G8B8 keeps 0xFF in its unused byte; that is also what blending reads there.
// The four mask bytes from `mask` on as one word (0x01 per set byte).
inline std::uint32_t Mask4(const std::uint8_t* mask) {
    // The mask bytes must be exactly 0 or 1, as DepthTestSpan writes them. The callers skip a
    // group when the word is 0, and StoreMasked4 takes 0x01010101 to mean that all four pixels are
    // set.
    std::uint32_t m;
    std::memcpy(&m, mask, 4);
    return m;
}

#if defined(__SSE2__)
// Stores the four pixels of `r` whose mask bytes are set over `row`, and
// rewrites the others with what they held (read before: `d4`), so a group
// with some pixels masked needs no branch per pixel. Every pixel of a span
// lies inside the target, so the whole group may be written.
inline void StoreMasked4(std::uint32_t* row, std::uint32_t m, __m128i r, __m128i d4) {
    if (m == 0x01010101u) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row), r);
        return;
    }
    __m128i sel = _mm_cvtsi32_si128(static_cast<int>(m));
    // Doubling the bytes and then the 16-bit pairs spreads each mask byte over its own 32-bit
    // lane. The compare below is signed, so a mask byte of 0xFF would make a negative lane and
    // deselect the pixel; 1 is the only usable "set" value.
    sel = _mm_unpacklo_epi16(_mm_unpacklo_epi8(sel, sel), _mm_unpacklo_epi8(sel, sel));
    sel = _mm_cmpgt_epi32(sel, _mm_setzero_si128());  // lanes 0x01010101 or 0
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row),
                     _mm_or_si128(_mm_and_si128(sel, r), _mm_andnot_si128(sel, d4)));
}
#endif

// Copies the combined colour without blending. The destination is loaded in the vector loop only
// because StoreMasked4 has to put back the pixels that are masked out.
template <bool XRGB>
void WriteOpaque32(const PixelPipeline& pipe, SpanBuffers& buf, int n) {
    std::uint32_t* row = ColorRow32(pipe, buf.y) + buf.x;
    int k = 0;
#if defined(__SSE2__)
    // ORed into every result: it forces the top byte to 0xFF for X8R8G8B8, and as zero it changes
    // nothing for A8R8G8B8.
    const __m128i fill = _mm_set1_epi32(XRGB ? static_cast<int>(0xFF000000u) : 0);
    for (; k + 4 <= n; k += 4) {
        const std::uint32_t m = Mask4(buf.mask + k);
        if (m == 0) continue;
        // The load from buf.out is an aligned one, so that array must start on a 16-byte boundary
        // and k must advance in fours. The target row starts at an arbitrary buf.x and therefore
        // needs unaligned access.
        __m128i r = _mm_or_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(buf.out + k)), fill);
        StoreMasked4(row + k, m, r, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k)));
    }
#endif
    // Finishes the up to three pixels left over by the vector loop, or the whole span when built
    // without SSE2. Both loops must give the same bits, or colours would change with a pixel's
    // position in its span.
    for (; k < n; ++k)
        if (buf.mask[k]) row[k] = XRGB ? (buf.out[k] | 0xFF000000u) : buf.out[k];
}

// Source times its alpha plus destination times the complement. The alpha channel goes through the
// same formula, so for A8R8G8B8 the stored alpha is blended as well.
template <bool XRGB>
void WriteAlphaBlend32(const PixelPipeline& pipe, SpanBuffers& buf, int n) {
    std::uint32_t* row = ColorRow32(pipe, buf.y) + buf.x;
    int k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi16(255);
    const __m128i fill = _mm_set1_epi32(XRGB ? static_cast<int>(0xFF000000u) : 0);
    for (; k + 4 <= n; k += 4) {
        const std::uint32_t m = Mask4(buf.mask + k);
        if (m == 0) continue;
        __m128i s4 = _mm_load_si128(reinterpret_cast<const __m128i*>(buf.out + k));
        __m128i d4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
        // The bytes are widened to 16-bit lanes, two pixels to a register, to leave room for the
        // products. The low and high halves are packed back in the same order below.
        __m128i sl = _mm_unpacklo_epi8(s4, zero), sh = _mm_unpackhi_epi8(s4, zero);
        __m128i al = AlphaOf2(sl), ah = AlphaOf2(sh);
        __m128i lo =
            _mm_add_epi16(Mul255x8(sl, al), Mul255x8(_mm_unpacklo_epi8(d4, zero), _mm_sub_epi16(ones, al)));
        __m128i hi =
            _mm_add_epi16(Mul255x8(sh, ah), Mul255x8(_mm_unpackhi_epi8(d4, zero), _mm_sub_epi16(ones, ah)));
        StoreMasked4(row + k, m, _mm_or_si128(_mm_packus_epi16(lo, hi), fill), d4);
    }
#endif
    for (; k < n; ++k) {
        if (!buf.mask[k]) continue;
        std::uint32_t s = buf.out[k], d = row[k];
        std::uint32_t a = s >> 24, ia = 255u - a;
        std::uint32_t r = 0;
        for (int sh = 0; sh < 32; sh += 8)
            r |= (Mul255((s >> sh) & 255u, a) + Mul255((d >> sh) & 255u, ia)) << sh;
        row[k] = XRGB ? (r | 0xFF000000u) : r;
    }
}

// Plain additive blending. The saturating byte add of the vector loop and the clamp of the plain
// loop agree: 200 + 100 becomes 255 in either, with no carry into the neighbouring channel.
template <bool XRGB>
void WriteAdd32(const PixelPipeline& pipe, SpanBuffers& buf, int n) {
    std::uint32_t* row = ColorRow32(pipe, buf.y) + buf.x;
    int k = 0;
#if defined(__SSE2__)
    const __m128i fill = _mm_set1_epi32(XRGB ? static_cast<int>(0xFF000000u) : 0);
    for (; k + 4 <= n; k += 4) {
        const std::uint32_t m = Mask4(buf.mask + k);
        if (m == 0) continue;
        __m128i s4 = _mm_load_si128(reinterpret_cast<const __m128i*>(buf.out + k));
        __m128i d4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
        StoreMasked4(row + k, m, _mm_or_si128(_mm_adds_epu8(s4, d4), fill), d4);
    }
#endif
    for (; k < n; ++k) {
        if (!buf.mask[k]) continue;
        std::uint32_t s = buf.out[k], d = row[k];
        std::uint32_t r = 0;
        for (int sh = 0; sh < 32; sh += 8) {
            std::uint32_t v = ((s >> sh) & 255u) + ((d >> sh) & 255u);
            r |= (v > 255u ? 255u : v) << sh;
        }
        row[k] = XRGB ? (r | 0xFF000000u) : r;
    }
}

// The source is scaled by its own alpha and the destination is added at full weight. Unlike
// WriteAlphaBlend32 the weights can add up to more than 255, so the sum has to saturate.
template <bool XRGB>
void WriteSrcAlphaAdd32(const PixelPipeline& pipe, SpanBuffers& buf, int n) {
    std::uint32_t* row = ColorRow32(pipe, buf.y) + buf.x;
    int k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i fill = _mm_set1_epi32(XRGB ? static_cast<int>(0xFF000000u) : 0);
    for (; k + 4 <= n; k += 4) {
        const std::uint32_t m = Mask4(buf.mask + k);
        if (m == 0) continue;
        __m128i s4 = _mm_load_si128(reinterpret_cast<const __m128i*>(buf.out + k));
        __m128i d4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
        __m128i sl = _mm_unpacklo_epi8(s4, zero), sh = _mm_unpackhi_epi8(s4, zero);
        // At most 510 a lane; the pack saturates to 255 as the plain loop does.
        __m128i lo = _mm_add_epi16(Mul255x8(sl, AlphaOf2(sl)), _mm_unpacklo_epi8(d4, zero));
        __m128i hi = _mm_add_epi16(Mul255x8(sh, AlphaOf2(sh)), _mm_unpackhi_epi8(d4, zero));
        StoreMasked4(row + k, m, _mm_or_si128(_mm_packus_epi16(lo, hi), fill), d4);
    }
#endif
    for (; k < n; ++k) {
        if (!buf.mask[k]) continue;
        std::uint32_t s = buf.out[k], d = row[k];
        std::uint32_t a = s >> 24;
        std::uint32_t r = 0;
        for (int sh = 0; sh < 32; sh += 8) {
            // Example: a channel of 200 with alpha 51 contributes 40; over a destination of 230
            // that makes 270, stored as 255.
            std::uint32_t v = Mul255((s >> sh) & 255u, a) + ((d >> sh) & 255u);
            r |= (v > 255u ? 255u : v) << sh;
        }
        row[k] = XRGB ? (r | 0xFF000000u) : r;
    }
}

}  // namespace

// Order matters for the inequalities: `a` is the incoming value (new depth, stencil reference or
// pixel alpha) and `b` the one it is held against. ALWAYS and any unknown function pass.
bool Compare(std::uint32_t func, std::uint32_t a, std::uint32_t b) {
    switch (func) {
        case D3DCMP_NEVER:
            return false;
        case D3DCMP_LESS:
            return a < b;
        case D3DCMP_EQUAL:
            return a == b;
        case D3DCMP_LESSEQUAL:
            return a <= b;
        case D3DCMP_GREATER:
            return a > b;
        case D3DCMP_NOTEQUAL:
            return a != b;
        case D3DCMP_GREATEREQUAL:
            return a >= b;
        default:
            return true;
    }
}

// Only reads the depth buffer. The outcome of each test and the encoded depth are left in `buf`
// for DepthWriteSpan, because a pixel may still be dropped by the alpha test and must then leave
// depth and stencil as they were.
void DepthTestSpan(const PixelPipeline& pipe, SpanBuffers& buf, int n) {
    const DepthSetup& ds = pipe.depthSetup;
    // Only the mask is filled here; zq, depthPass and stencilPass keep old contents.
    // DepthWriteSpan returns early on the same flag and so never reads them.
    if (!ds.test) {
        std::memset(buf.mask, 1, static_cast<std::size_t>(n));
        return;
    }
    DepthLayout layout = GetDepthLayout(ds.format);
    const Interpolants& in = *buf.in;
    // Evaluates the depth plane at the first pixel, relative to the origin (ox, oy) of the
    // interpolants. With base 0.5, dx 0.01, ten pixels right of the origin and on its row, z0 is
    // 0.6.
    float z0 = in.z.base + in.z.dx * (static_cast<float>(buf.x) - in.ox) +
               in.z.dy * (static_cast<float>(buf.y) - in.oy);
    const std::uint8_t* row = DepthRow(pipe, buf.y) + static_cast<std::ptrdiff_t>(buf.x) * ds.bytes;
    const RasterState& st = *pipe.state;
    // A 32-bit depth is handled apart because shifting a 32-bit one by 32 is undefined. For 24
    // bits the mask is 0x00FFFFFF.
    std::uint32_t depthMask = layout.depthBits >= 32 ? 0xFFFFFFFFu : (1u << layout.depthBits) - 1u;
    // Stencil occupies the low bits of the stored word, depth the bits from ds.shift up. Without
    // stencil bits this is 0, which masks the stencil part away.
    std::uint32_t stencilMax = (1u << ds.stencilBits) - 1u;
    // The read mask is applied to the reference here and to the stored value in the loop, so bits
    // outside it cannot influence the comparison.
    std::uint32_t stencilRef = st.stencilRef & st.stencilMask & stencilMax;
    for (int k = 0; k < n; ++k) {
        std::uint32_t stored = LoadDepth(row + k * ds.bytes, ds.bytes);
        // Each depth is computed from z0 rather than by adding dx repeatedly, so rounding errors
        // do not build up along the span.
        std::uint32_t zq = EncodeDepthBits(layout, z0 + in.z.dx * static_cast<float>(k));
        buf.zq[k] = zq;
        bool dp = !ds.zTest || Compare(ds.zFunc, zq, (stored >> ds.shift) & depthMask);
        bool sp = true;
        if (ds.stencil) sp = Compare(st.stencilFunc, stencilRef, stored & stencilMax & st.stencilMask);
        buf.depthPass[k] = dp;
        buf.stencilPass[k] = sp;
        buf.mask[k] = static_cast<std::uint8_t>(dp && sp);
    }
}

// Sets alphaOk from the combined colour in buf.out, so the combiner has to run first. buf.mask is
// not touched, and the colour writers read only buf.mask: a rejection reaches the colour target
// only once it has been merged into that mask.
void AlphaTestSpan(const PixelPipeline& pipe, SpanBuffers& buf, int n) {
    if (!pipe.alphaTest) {
        std::memset(buf.alphaOk, 1, static_cast<std::size_t>(n));
        return;
    }
    int k = 0;
#if defined(__SSE2__)
    // Sixteen pixels at a time without a branch per pixel (alpha and the
    // reference are 0..255, so the signed compares order them as Compare does).
    if (!pipe.forceGeneric) {
        const __m128i ref = _mm_set1_epi32(static_cast<int>(pipe.alphaRef)), one = _mm_set1_epi8(1);
        const std::uint32_t func = pipe.alphaFunc;
        auto test4 = [&](int at) {
            __m128i a = _mm_srli_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(buf.out + at)), 24);
            const __m128i all = _mm_cmpeq_epi32(a, a);
            switch (func) {
                case D3DCMP_NEVER:
                    return _mm_setzero_si128();
                case D3DCMP_LESS:
                    return _mm_cmplt_epi32(a, ref);
                case D3DCMP_EQUAL:
                    return _mm_cmpeq_epi32(a, ref);
                case D3DCMP_LESSEQUAL:
                    // SSE2 has no "less or equal" for integers, so the opposite compare is
                    // inverted by XOR with all ones.
                    return _mm_xor_si128(_mm_cmpgt_epi32(a, ref), all);
                case D3DCMP_GREATER:
                    return _mm_cmpgt_epi32(a, ref);
                case D3DCMP_NOTEQUAL:
                    return _mm_xor_si128(_mm_cmpeq_epi32(a, ref), all);
                case D3DCMP_GREATEREQUAL:
                    return _mm_xor_si128(_mm_cmplt_epi32(a, ref), all);
                default:
                    return all;
            }
        };
        for (; k + 16 <= n; k += 16) {
            // Signed packing keeps 0 and -1 intact at each narrowing, from 32 to 16 to 8 bits. The
            // AND with one then turns 0xFF into the 1 that the plain loop stores.
            __m128i lo = _mm_packs_epi32(test4(k), test4(k + 4));
            __m128i hi = _mm_packs_epi32(test4(k + 8), test4(k + 12));
            // An aligned store: alphaOk must start on a 16-byte boundary, which k keeps by
            // stepping in sixteens.
            _mm_store_si128(reinterpret_cast<__m128i*>(buf.alphaOk + k),
                            _mm_and_si128(_mm_packs_epi16(lo, hi), one));
        }
        // Short spans (a glyph's rows) end in groups of four.
        for (; k + 4 <= n; k += 4) {
            __m128i w = _mm_packs_epi32(test4(k), _mm_setzero_si128());
            const int bytes = _mm_cvtsi128_si32(_mm_and_si128(_mm_packs_epi16(w, w), one));
            std::memcpy(buf.alphaOk + k, &bytes, 4);
        }
    }
#endif
    for (; k < n; ++k) buf.alphaOk[k] = Compare(pipe.alphaFunc, buf.out[k] >> 24, pipe.alphaRef) ? 1 : 0;
}

// Needs the results of both DepthTestSpan and AlphaTestSpan for the same span. It goes by alphaOk
// and the separate pass flags, not by buf.mask, since a pixel that fails the depth or stencil test
// may still have to update its stencil.
void DepthWriteSpan(const PixelPipeline& pipe, SpanBuffers& buf, int n) {
    const DepthSetup& ds = pipe.depthSetup;
    if (!ds.test || (!ds.zWrite && !ds.stencil)) return;
    const RasterState& st = *pipe.state;
    std::uint8_t* row = DepthRow(pipe, buf.y) + static_cast<std::ptrdiff_t>(buf.x) * ds.bytes;
    std::uint32_t stencilMax = (1u << ds.stencilBits) - 1u;
    DepthLayout layout = GetDepthLayout(ds.format);
    // The place of depth in the stored word: 24 bits at shift 8 give 0xFFFFFF00. Clearing just
    // this field keeps the stencil bits when depth is replaced.
    std::uint32_t depthField =
        layout.depthBits >= 32 ? 0xFFFFFFFFu : (((1u << layout.depthBits) - 1u) << ds.shift);
    for (int k = 0; k < n; ++k) {
        if (!buf.alphaOk[k]) continue;
        std::uint8_t* p = row + k * ds.bytes;
        std::uint32_t stored = LoadDepth(p, ds.bytes), next = stored;
        if (ds.stencil) {
            // A failed stencil test takes precedence over the depth result, so stencilZFail
            // applies only where stencil passed and depth did not.
            std::uint32_t op =
                !buf.stencilPass[k] ? st.stencilFail : (!buf.depthPass[k] ? st.stencilZFail : st.stencilPass);
            std::uint32_t old = stored & stencilMax;
            // The reference goes in without the read mask; that mask limits comparisons, not what
            // REPLACE stores.
            std::uint32_t val = StencilOp(op, old, st.stencilRef, stencilMax);
            std::uint32_t wm = st.stencilWriteMask & stencilMax;
            // Bits outside the write mask keep their old value. With old 0x0F, val 0xF0 and mask
            // 0x3C the result is 0x03 | 0x30 = 0x33.
            next = (next & ~stencilMax) | ((old & ~wm) | (val & wm));
        }
        if (ds.zWrite && buf.stencilPass[k] && buf.depthPass[k])
            next = (next & ~depthField) | (buf.zq[k] << ds.shift);
        if (next != stored) StoreDepth(p, ds.bytes, next);
    }
}

// Goes through ReadPixel and WritePixel, so it is not tied to a 32-bit layout. The destination is
// read even without blending, because channels disabled in the write mask must be put back
// unchanged.
void WriteGeneric(const PixelPipeline& pipe, SpanBuffers& buf, int n) {
    const RasterState& st = *pipe.state;
    std::uint32_t mask = WriteMask(st.colorWriteEnable);
    for (int k = 0; k < n; ++k) {
        if (!buf.mask[k]) continue;
        int x = buf.x + k;
        std::uint32_t dst = ReadPixel(pipe.color, x, buf.y);
        std::uint32_t c = st.alphaBlendEnable ? BlendPixel(st, buf.out[k], dst) : buf.out[k];
        c = (c & mask) | (dst & ~mask);
        WritePixel(pipe.color, x, buf.y, c);
    }
}

// Turns the chosen function back into a category, ignoring the alpha variant. A new specialised
// writer has to be added here too, or it is reported as kNone like WriteGeneric.
FastWrite WriterKind(WriteFn fn) {
    if (fn == WriteOpaque32<true> || fn == WriteOpaque32<false>) return FastWrite::kOpaque;
    if (fn == WriteAlphaBlend32<true> || fn == WriteAlphaBlend32<false>) return FastWrite::kAlphaBlend;
    if (fn == WriteAdd32<true> || fn == WriteAdd32<false>) return FastWrite::kAdd;
    if (fn == WriteSrcAlphaAdd32<true> || fn == WriteSrcAlphaAdd32<false>) return FastWrite::kSrcAlphaAdd;
    return FastWrite::kNone;
}

WriteFn ChooseWriter(const PixelPipeline& pipe) {
    const RasterState& st = *pipe.state;
    std::uint32_t f = pipe.color.format;
    // The 32-bit writers store whole pixels, so a partial channel mask must take the general path.
    // That includes X8R8G8B8 with only the alpha bit disabled.
    if (pipe.forceGeneric || (f != D3DFMT_A8R8G8B8 && f != D3DFMT_X8R8G8B8) ||
        (st.colorWriteEnable & 0xF) != 0xF)
        return WriteGeneric;
    bool x = f == D3DFMT_X8R8G8B8;
    if (!st.alphaBlendEnable) return x ? WriteOpaque32<true> : WriteOpaque32<false>;
    if (st.blendOp != D3DBLENDOP_ADD) return WriteGeneric;
    std::uint32_t s = st.srcBlend, d = st.destBlend;
    if ((s == D3DBLEND_SRCALPHA && d == D3DBLEND_INVSRCALPHA) || s == D3DBLEND_BOTHSRCALPHA)
        return x ? WriteAlphaBlend32<true> : WriteAlphaBlend32<false>;
    if (s == D3DBLEND_ONE && d == D3DBLEND_ONE) return x ? WriteAdd32<true> : WriteAdd32<false>;
    if (s == D3DBLEND_SRCALPHA && d == D3DBLEND_ONE)
        return x ? WriteSrcAlphaAdd32<true> : WriteSrcAlphaAdd32<false>;
    // Full source weight and zero destination weight reduce to a copy, so the opaque writer gives
    // the blended result.
    if (s == D3DBLEND_ONE && d == D3DBLEND_ZERO) return x ? WriteOpaque32<true> : WriteOpaque32<false>;
    return WriteGeneric;
}

}  // namespace varnok::platform::raster::detail
