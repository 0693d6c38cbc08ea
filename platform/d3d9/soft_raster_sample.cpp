// Texture sampling of the software rasteriser: level-of-detail and mip
// selection, point and bilinear filtering with 8-bit weights (a footprint's
// two columns by the vertical weight, then across by the horizontal one),
// and the address modes. Texel positions are fixed point with 8 fractional bits,
// obtained by rounding u * width * 256; every path uses that same rounding,
// so the specialised samplers give exactly the general sampler's colours.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/d3d9/soft_raster_internal.h"

namespace varnok::platform::raster::detail {

namespace {

constexpr float kFixLo = -1073741824.0f;  // -2^30
constexpr float kFixHi = 1073741824.0f;

// Rounds to the nearest integer after clamping; NaN goes to the low bound.
std::int32_t ToFixed(float v) {
    v = v > kFixLo ? v : kFixLo;
    v = v < kFixHi ? v : kFixHi;
#if defined(__SSE2__)
    return _mm_cvtss_si32(_mm_set_ss(v));
#else
    return static_cast<std::int32_t>(std::nearbyint(v));
#endif
}

int Address(int i, int n, std::uint32_t mode) {
    switch (mode) {
        case D3DTADDRESS_CLAMP:
            return i < 0 ? 0 : (i >= n ? n - 1 : i);
        case D3DTADDRESS_BORDER:
            return (i < 0 || i >= n) ? -1 : i;
        case D3DTADDRESS_MIRROR: {
            int period = 2 * n;
            int m = i % period;
            if (m < 0) m += period;
            return m < n ? m : period - 1 - m;
        }
        case D3DTADDRESS_MIRRORONCE: {
            int j = i < 0 ? -i - 1 : i;
            return j >= n ? n - 1 : j;
        }
        default: {  // wrap
            if ((n & (n - 1)) == 0) return i & (n - 1);
            int m = i % n;
            return m < 0 ? m + n : m;
        }
    }
}

std::uint32_t Texel(const RasterSurface& s, const RasterTexture& tex, const RasterStage& st, int x, int y) {
    int ax = Address(x, s.width, st.addressU);
    int ay = Address(y, s.height, st.addressV);
    if (ax < 0 || ay < 0) return st.borderColor;
    return FetchTexel(s, ax, ay, tex.palette);
}

std::uint32_t Lerp8(std::uint32_t a, std::uint32_t b, std::uint32_t f) {  // f in 0..256
    std::uint32_t r = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        std::uint32_t ca = (a >> sh) & 255u, cb = (b >> sh) & 255u;
        r |= ((ca * (256u - f) + cb * f + 128u) >> 8) << sh;
    }
    return r;
}

std::uint32_t SampleLevel(const RasterTexture& tex, const RasterStage& st, int level, bool linear, float u,
                          float v) {
    const RasterSurface& s = tex.levels[level];
    float su = static_cast<float>(s.width * 256), sv = static_cast<float>(s.height * 256);
    std::int32_t tu = ToFixed(u * su), tv = ToFixed(v * sv);
    if (!linear) return Texel(s, tex, st, tu >> 8, tv >> 8);
    tu -= 128;
    tv -= 128;
    int x0 = tu >> 8, y0 = tv >> 8;
    std::uint32_t fx = static_cast<std::uint32_t>(tu & 255), fy = static_cast<std::uint32_t>(tv & 255);
    std::uint32_t t00 = Texel(s, tex, st, x0, y0), t10 = Texel(s, tex, st, x0 + 1, y0);
    std::uint32_t t01 = Texel(s, tex, st, x0, y0 + 1), t11 = Texel(s, tex, st, x0 + 1, y0 + 1);
    // Each column's two texels by the vertical weight, then the two columns by
    // the horizontal one.
    return Lerp8(Lerp8(t00, t01, fy), Lerp8(t10, t11, fy), fx);
}

bool IsLinear(std::uint32_t filter) {
    return filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC || filter == D3DTEXF_PYRAMIDALQUAD ||
           filter == D3DTEXF_GAUSSIANQUAD;
}

int BaseLevel(const RasterTexture& tex, const RasterStage& st) {
    int base = static_cast<int>(st.maxMipLevel);
    return base >= tex.levelCount ? tex.levelCount - 1 : base;
}

std::uint32_t SampleTexture(const RasterTexture& tex, const RasterStage& st, float lod, float u, float v) {
    int base = BaseLevel(tex, st);
    lod += st.mipLodBias;
    if (!(lod > 0.0f)) return SampleLevel(tex, st, base, IsLinear(st.magFilter), u, v);
    bool linear = IsLinear(st.minFilter);
    int last = tex.levelCount - 1;
    if (st.mipFilter == D3DTEXF_NONE || last == base) return SampleLevel(tex, st, base, linear, u, v);
    if (lod > 64.0f) lod = 64.0f;
    if (st.mipFilter == D3DTEXF_POINT) {
        int level = base + static_cast<int>(std::floor(lod + 0.5f));
        return SampleLevel(tex, st, level > last ? last : level, linear, u, v);
    }
    float fl = std::floor(lod);
    int l0 = base + static_cast<int>(fl);
    if (l0 >= last) return SampleLevel(tex, st, last, linear, u, v);
    std::int32_t f = ToFixed((lod - fl) * 256.0f);
    f = f < 0 ? 0 : (f > 256 ? 256 : f);
    std::uint32_t a = SampleLevel(tex, st, l0, linear, u, v);
    std::uint32_t b = SampleLevel(tex, st, l0 + 1, linear, u, v);
    return Lerp8(a, b, static_cast<std::uint32_t>(f));
}

void SampleWhite(const PixelPipeline&, int stage, SpanBuffers& buf, int n) {
    for (int k = 0; k < n; ++k) buf.texel[stage][k] = 0xFFFFFFFFu;
}

// ---- Specialised samplers: 32-bit texels, one level, wrap (power of two) or clamp ----

enum AddrKind { kWrapPow2, kClampEdge };

template <AddrKind A>
inline int FastAddress(int i, int n) {
    if constexpr (A == kWrapPow2)
        return i & (n - 1);
    else
        return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

#if defined(__SSE2__)
template <AddrKind A>
inline __m128i VecAddress(__m128i i, int n) {
    if constexpr (A == kWrapPow2) {
        return _mm_and_si128(i, _mm_set1_epi32(n - 1));
    } else {
        const __m128i top = _mm_set1_epi32(n - 1);
        i = _mm_andnot_si128(_mm_cmpgt_epi32(_mm_setzero_si128(), i), i);
        __m128i over = _mm_cmpgt_epi32(i, top);
        return _mm_or_si128(_mm_and_si128(over, top), _mm_andnot_si128(over, i));
    }
}
#endif

// Fixed-point texel positions of a span, four at a time.
inline void SpanFixed(const float* u, float scale, std::int32_t* out, int n) {
    int k = 0;
#if defined(__SSE2__)
    __m128 s = _mm_set1_ps(scale), lo = _mm_set1_ps(kFixLo), hi = _mm_set1_ps(kFixHi);
    for (; k + 4 <= n; k += 4) {
        __m128 x = _mm_mul_ps(_mm_loadu_ps(u + k), s);
        x = _mm_min_ps(_mm_max_ps(x, lo), hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_cvtps_epi32(x));
    }
#endif
    for (; k < n; ++k) out[k] = ToFixed(u[k] * scale);
}

// Fixed-point texel positions of an affine coordinate start + step * k,
// evaluated as the span stage fills u and v, then as SpanFixed converts them.
inline void RampFixed(float start, float step, float scale, std::int32_t* out, int n) {
    int k = 0;
#if defined(__SSE2__)
    const __m128 s = _mm_set1_ps(scale), lo = _mm_set1_ps(kFixLo), hi = _mm_set1_ps(kFixHi);
    const __m128 vStart = _mm_set1_ps(start), vStep = _mm_set1_ps(step), four = _mm_set1_ps(4.0f);
    __m128 fk = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
    for (; k + 4 <= n; k += 4, fk = _mm_add_ps(fk, four)) {
        __m128 x = _mm_mul_ps(_mm_add_ps(vStart, _mm_mul_ps(vStep, fk)), s);
        x = _mm_min_ps(_mm_max_ps(x, lo), hi);
        _mm_store_si128(reinterpret_cast<__m128i*>(out + k), _mm_cvtps_epi32(x));
    }
#endif
    for (; k < n; ++k) out[k] = ToFixed((start + step * static_cast<float>(k)) * scale);
}

#if defined(__SSE2__)
// The 16-bit lerp below is (a * (256 - f) + b * f + 128) >> 8 on 16-bit
// lanes of 0..255, as Lerp8 rounds it, written (a << 8) + (b - a) * f + 128:
// the true sum lies in 0..65408, so 16-bit wrapping arithmetic gives it exactly.

// The 16-bit lerp of the halves of two pixels' texel pairs, bytes [p(i) q(i) p(i + 1)
// q(i + 1)]: interleaving the left texels above bytes of 128 gives
// (a << 8) + 128 in one step.
inline __m128i LerpPairs(__m128i r, __m128i f) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_unpacklo_epi8(r, zero), b = _mm_unpackhi_epi8(r, zero);
    const __m128i high = _mm_unpacklo_epi8(_mm_set1_epi8(static_cast<char>(0x80)), r);
    return _mm_srli_epi16(_mm_add_epi16(high, _mm_mullo_epi16(_mm_sub_epi16(b, a), f)), 8);
}

// The 16-bit lerp of the low (or high) two pixels of a and b, four 8-bit channels
// each: interleaving a above bytes of 128 gives (a << 8) + 128 in one step.
inline __m128i LerpHalves(__m128i a, __m128i b, __m128i f, __m128i zero, bool high = false) {
    const __m128i round = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i a16 = high ? _mm_unpackhi_epi8(a, zero) : _mm_unpacklo_epi8(a, zero);
    const __m128i b16 = high ? _mm_unpackhi_epi8(b, zero) : _mm_unpacklo_epi8(b, zero);
    const __m128i top = high ? _mm_unpackhi_epi8(round, a) : _mm_unpacklo_epi8(round, a);
    return _mm_srli_epi16(_mm_add_epi16(top, _mm_mullo_epi16(_mm_sub_epi16(b16, a16), f)), 8);
}

// Texels i and i + 1 of `row` for two pixels whose left texels are p and q,
// as bytes [p(i) q(i) p(i + 1) q(i + 1)].
inline __m128i RowPairs(const std::uint8_t* row, std::int32_t p, std::int32_t q) {
    const __m128i a =
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 4 * static_cast<std::ptrdiff_t>(p)));
    const __m128i b =
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 4 * static_cast<std::ptrdiff_t>(q)));
    return _mm_unpacklo_epi32(a, b);
}

inline int TexelAt(const std::uint8_t* row, std::int32_t i) {
    std::uint32_t t;
    std::memcpy(&t, row + 4 * static_cast<std::ptrdiff_t>(i), 4);
    return static_cast<int>(t);
}

// One row of a screen-aligned quad under bilinear filtering: v, and so the
// two texel rows and the vertical weight, is the same at every pixel, and
// u = uStart + uStep * k.
struct BilinearRow {
    const std::uint8_t* row0;  // texel row y0, addressed
    const std::uint8_t* row1;  // texel row y0 + 1, addressed
    int width;
    std::int32_t fy;  // the vertical weight
    float uStart, uStep, scale;
    __m128i fill;  // the alpha forced on X8R8G8B8 texels
};

// Texel columns a row filters at once: a span of pixels minified up to twice.
constexpr int kRowColumns = 2 * kSpan + 4;

// Texel positions (times 256) of the four pixels at fk, before the clamp.
[[gnu::always_inline]] inline __m128 RowScaled(__m128 uStart, __m128 uStep, __m128 scale, __m128 fk) {
    return _mm_mul_ps(_mm_add_ps(uStart, _mm_mul_ps(uStep, fk)), scale);
}

// Fixed-point positions, less half a texel, of the four pixels at fk,
// exactly as SpanFixed computes them. Without Clamp the positions must lie
// inside the clamp's bounds, where it changes nothing.
template <bool Clamp = true>
[[gnu::always_inline]] inline __m128i RowPositions(__m128 uStart, __m128 uStep, __m128 scale, __m128 fk) {
    __m128 x = RowScaled(uStart, uStep, scale, fk);
    if constexpr (Clamp) x = _mm_min_ps(_mm_max_ps(x, _mm_set1_ps(kFixLo)), _mm_set1_ps(kFixHi));
    return _mm_sub_epi32(_mm_cvtps_epi32(x), _mm_set1_epi32(128));
}

// Whether `count` columns from `first` are `count` neighbouring texels of the
// row, from the one returned in `at`.
template <AddrKind A>
inline bool ColumnsInRow(std::int64_t first, std::int64_t count, int width, std::int64_t& at) {
    if constexpr (A == kWrapPow2) {
        at = first & (width - 1);
        return at + count <= width;
    } else {
        at = first;
        return first >= 0 && first + count <= width;
    }
}

// Filters the first `groups` pixels (a multiple of four) of the row into
// `out`, or returns false, having written nothing, when the row spans more
// columns than it filters at once. Every pixel lies between two
// neighbouring columns of the texture, so the row first filters each column
// it covers by the vertical weight (each column once, however many pixels
// share it, through the address mode at the texture's edges), then each
// pixel's two columns by its horizontal weight: its pair of columns is one
// 8-byte load. Without a vertical weight a column is its upper texel (a lerp
// by 0 is its first term exactly), read in place when the columns lie inside
// one repetition of the texture. At a texel a pixel a group reads its four
// neighbouring columns in one load with one horizontal weight, and with that
// weight 0 as well copies them.
template <AddrKind AU, bool ForceAlpha>
bool FilterBilinearRow(const BilinearRow& r, std::uint32_t* out, int groups) {
    auto withAlpha = [&](__m128i px) { return ForceAlpha ? _mm_or_si128(px, r.fill) : px; };
    const __m128 uStart = _mm_set1_ps(r.uStart), uStep = _mm_set1_ps(r.uStep), scale = _mm_set1_ps(r.scale);
    // The first and the last pixel's positions bound every other's: each step
    // of the position's arithmetic keeps the order of k.
    const std::int32_t fuFirst = _mm_cvtsi128_si32(RowPositions(uStart, uStep, scale, _mm_setzero_ps()));
    const std::int32_t fuLast =
        _mm_cvtsi128_si32(RowPositions(uStart, uStep, scale, _mm_set1_ps(static_cast<float>(groups - 1))));
    const std::int32_t xMin = (fuFirst < fuLast ? fuFirst : fuLast) >> 8;
    const std::int32_t xMax = (fuFirst < fuLast ? fuLast : fuFirst) >> 8;
    const std::int64_t columns = static_cast<std::int64_t>(xMax) - xMin + 2;
    if (columns > kRowColumns) return false;

    const __m128i zero = _mm_setzero_si128();
    alignas(16) std::uint32_t filtered[kRowColumns + 4];  // whole groups of four columns
    const std::uint8_t* cols = reinterpret_cast<const std::uint8_t*>(filtered);
    std::int64_t at = 0;
    if (r.fy == 0 && ColumnsInRow<AU>(xMin, columns, r.width, at)) {
        cols = r.row0 + 4 * at;
    } else {
        const __m128i fy = _mm_set1_epi16(static_cast<short>(r.fy));
        // Four columns from their upper texels t0 and lower ones t1.
        auto column4 = [&](auto vertical, std::int64_t j, __m128i t0, __m128i t1) {
            if constexpr (decltype(vertical)::value)
                t0 = _mm_packus_epi16(LerpHalves(t0, t1, fy, zero), LerpHalves(t0, t1, fy, zero, true));
            _mm_store_si128(reinterpret_cast<__m128i*>(filtered + j), t0);
        };
        auto columns4 = [&](auto vertical) {
            for (std::int64_t j = 0; j < columns;) {
                if (ColumnsInRow<AU>(xMin + j, 4, r.width, at)) {
                    // Every whole group of four columns left in the row from here.
                    const std::int64_t end = std::min(columns, j + ((r.width - at) & ~std::int64_t{3}));
                    const std::uint8_t* t0 = r.row0 + 4 * at;
                    const std::uint8_t* t1 = r.row1 + 4 * at;
                    for (; j < end; j += 4, t0 += 16, t1 += 16)
                        column4(vertical, j, _mm_loadu_si128(reinterpret_cast<const __m128i*>(t0)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(t1)));
                } else {
                    // Across the texture's edge: each column through the address mode.
                    int i[4];
                    for (int c = 0; c < 4; ++c)
                        i[c] = FastAddress<AU>(static_cast<int>(xMin + j + c), r.width);
                    column4(vertical, j,
                            _mm_set_epi32(TexelAt(r.row0, i[3]), TexelAt(r.row0, i[2]), TexelAt(r.row0, i[1]),
                                          TexelAt(r.row0, i[0])),
                            _mm_set_epi32(TexelAt(r.row1, i[3]), TexelAt(r.row1, i[2]), TexelAt(r.row1, i[1]),
                                          TexelAt(r.row1, i[0])));
                    j += 4;
                }
            }
        };
        if (r.fy != 0)
            columns4(std::true_type{});
        else
            columns4(std::false_type{});
    }

    const __m128i low = _mm_set1_epi32(255), base = _mm_set1_epi32(xMin);
    // Column indices as unsigned against the last pair's: one signed compare
    // of the indices biased by 2^31 finds any outside 0..columns - 2.
    const __m128i bias = _mm_set1_epi32(INT32_MIN);
    const __m128i lastPair = _mm_set1_epi32(static_cast<int>(columns - 2) ^ INT32_MIN);
    const bool oneToOne =
        static_cast<std::int64_t>(fuLast) - fuFirst == 256 * static_cast<std::int64_t>(groups - 1);
    const int fxConst = fuFirst & 255;
    const __m128i fxRow = _mm_set1_epi16(static_cast<short>(fxConst));
    __m128i expect = _mm_add_epi32(_mm_set1_epi32(fuFirst), _mm_set_epi32(768, 512, 256, 0));
    const __m128i step = _mm_set1_epi32(1024);
    const __m128 four = _mm_set1_ps(4.0f);
    __m128 fk = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
    alignas(16) std::int32_t pairs[kSpan];
    __m128i weights[kSpan / 2];
    // Group g's columns and weights, for the second pass. Were a position
    // ever out of the order of k, its pair would leave the columns filtered:
    // the nearest pair instead, so no read leaves them.
    auto keep = [&](unsigned g, __m128i fu, __m128i j) {
        std::int32_t* p = pairs + 4 * g;
        _mm_store_si128(reinterpret_cast<__m128i*>(p), j);
        if (_mm_movemask_epi8(_mm_cmpgt_epi32(_mm_xor_si128(j, bias), lastPair)) != 0)
            for (int i = 0; i < 4; ++i)
                p[i] = p[i] < 0 ? 0 : (p[i] > columns - 2 ? static_cast<int>(columns - 2) : p[i]);
        // Each pixel's weight over its four channel lanes, two pixels a register.
        __m128i f16 = _mm_and_si128(fu, low);
        f16 = _mm_packs_epi32(f16, f16);
        f16 = _mm_unpacklo_epi16(f16, f16);
        weights[2 * g] = _mm_unpacklo_epi32(f16, f16);
        weights[2 * g + 1] = _mm_unpackhi_epi32(f16, f16);
    };
    // Each group's columns and weights first, then their loads and filters:
    // the loads of one group then wait on no arithmetic of its own.
    auto filter = [&](unsigned g) {
        const std::int32_t* p = pairs + 4 * g;
        const __m128i lo = LerpPairs(RowPairs(cols, p[0], p[1]), weights[2 * g]);
        const __m128i hi = LerpPairs(RowPairs(cols, p[2], p[3]), weights[2 * g + 1]);
        _mm_store_si128(reinterpret_cast<__m128i*>(out + 4 * g), withAlpha(_mm_packus_epi16(lo, hi)));
    };
    const unsigned groupCount = static_cast<unsigned>(groups) / 4;
    if (!oneToOne) {
        auto place = [&](auto clamp) {
            for (unsigned g = 0; g < groupCount; ++g, fk = _mm_add_ps(fk, four)) {
                const __m128i fu = RowPositions<decltype(clamp)::value>(uStart, uStep, scale, fk);
                keep(g, fu, _mm_sub_epi32(_mm_srai_epi32(fu, 8), base));
            }
        };
        // Inside the clamp's bounds at both ends, so at every pixel between.
        const float first = _mm_cvtss_f32(RowScaled(uStart, uStep, scale, _mm_setzero_ps()));
        const float last =
            _mm_cvtss_f32(RowScaled(uStart, uStep, scale, _mm_set1_ps(static_cast<float>(groups - 1))));
        if (first > kFixLo && first < kFixHi && last > kFixLo && last < kFixHi)
            place(std::false_type{});
        else
            place(std::true_type{});
        for (unsigned g = 0; g < groupCount; ++g) filter(g);
        return true;
    }
    unsigned pending[kSpan / 4];
    unsigned pendingCount = 0;
    for (unsigned g = 0; g < groupCount;
         ++g, fk = _mm_add_ps(fk, four), expect = _mm_add_epi32(expect, step)) {
        const __m128i fu = RowPositions(uStart, uStep, scale, fk);
        const __m128i j = _mm_sub_epi32(_mm_srai_epi32(fu, 8), base);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(fu, expect)) == 0xFFFF) {
            // Four neighbouring pairs: columns j0 .. j0 + 4, one horizontal weight.
            const std::ptrdiff_t i0 = 4 * static_cast<std::ptrdiff_t>(_mm_cvtsi128_si32(j));
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cols + i0));
            __m128i* o = reinterpret_cast<__m128i*>(out + 4 * g);
            if (fxConst == 0) {
                _mm_store_si128(o, withAlpha(a));
                continue;
            }
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cols + i0 + 4));
            _mm_store_si128(o, withAlpha(_mm_packus_epi16(LerpHalves(a, b, fxRow, zero),
                                                          LerpHalves(a, b, fxRow, zero, true))));
            continue;
        }
        keep(g, fu, j);
        pending[pendingCount++] = g;
    }
    for (unsigned i = 0; i < pendingCount; ++i) filter(pending[i]);
    return true;
}
#endif

template <bool Linear, bool ForceAlpha, AddrKind AU, AddrKind AV>
void SampleFast32(const PixelPipeline& pipe, int stage, SpanBuffers& buf, int n) {
    const RasterTexture& tex = *pipe.stages[stage].texture;
    const RasterSurface& s = tex.levels[BaseLevel(tex, *pipe.stages[stage].state)];
    const float su = static_cast<float>(s.width * 256), sv = static_cast<float>(s.height * 256);
    const float* uf = buf.u[stage];
    const float* vf = buf.v[stage];
    const SpanBuffers::CoordRamps& ramps = buf.ramps[stage];
    const bool ramped = ramps.active;
    const std::uint8_t* bits = s.bits;
    const std::ptrdiff_t pitch = s.pitch;
    const int w = s.width, h = s.height;
    std::uint32_t* out = buf.texel[stage];
    const std::uint32_t alpha = ForceAlpha ? 0xFF000000u : 0u;
    auto load = [&](int x, int y) {
        std::uint32_t t;
        std::memcpy(&t, bits + y * pitch + 4 * static_cast<std::ptrdiff_t>(x), 4);
        return t | alpha;
    };
    if constexpr (!Linear) {
#if defined(__SSE2__)
        if (ramped && ramps.vStep == 0.0f && n >= 4 && std::isfinite(ramps.uStart) &&
            std::isfinite(ramps.uStep) && std::isfinite(ramps.vStart)) {
            // A row of a screen-aligned quad: every pixel reads the same texel
            // row. Positions grow (or shrink) with k, so when the first and the
            // last pixel of the groups read inside the texture (or, wrapped,
            // inside one repetition of it), every one between does and
            // addressing a texel is subtracting the repetition's start.
            const int last = (n & ~3) - 1;
            const std::int32_t xFirst = ToFixed((ramps.uStart + ramps.uStep * 0.0f) * su) >> 8;
            const std::int32_t xLast =
                ToFixed((ramps.uStart + ramps.uStep * static_cast<float>(last)) * su) >> 8;
            const std::int32_t xLo = xFirst < xLast ? xFirst : xLast, xHi = xFirst < xLast ? xLast : xFirst;
            std::int32_t y = ToFixed((ramps.vStart + ramps.vStep * 0.0f) * sv) >> 8;
            std::int32_t xFrom = 0;
            bool inside = xLo >= 0 && xHi < w;
            if constexpr (AU == kWrapPow2) {
                xFrom = xLo & ~(w - 1);
                inside = (xHi & ~(w - 1)) == xFrom;
            }
            if constexpr (AV == kWrapPow2) y &= h - 1;
            if (inside && y >= 0 && y < h) {
                const __m128i base = _mm_set1_epi32(static_cast<int>(y * (pitch / 4) - xFrom));
                const __m128i fill = _mm_set1_epi32(static_cast<int>(alpha)),
                              lanes = _mm_set_epi32(3, 2, 1, 0);
                const __m128 scale = _mm_set1_ps(su), lo = _mm_set1_ps(kFixLo), hi = _mm_set1_ps(kFixHi);
                const __m128 uStart = _mm_set1_ps(ramps.uStart), uStep = _mm_set1_ps(ramps.uStep);
                const __m128 four = _mm_set1_ps(4.0f);
                __m128 fk = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
                int k = 0;
                for (; k + 4 <= n; k += 4, fk = _mm_add_ps(fk, four)) {
                    __m128 x = _mm_mul_ps(_mm_add_ps(uStart, _mm_mul_ps(uStep, fk)), scale);
                    __m128i idx = _mm_add_epi32(
                        _mm_srai_epi32(_mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(x, lo), hi)), 8), base);
                    const std::int32_t i0 = _mm_cvtsi128_si32(idx);
                    __m128i t;
                    if (_mm_movemask_epi8(_mm_cmpeq_epi32(idx, _mm_add_epi32(_mm_set1_epi32(i0), lanes))) ==
                        0xFFFF) {
                        // One texel a pixel: four neighbours in one load.
                        t = _mm_loadu_si128(
                            reinterpret_cast<const __m128i*>(bits + 4 * static_cast<std::ptrdiff_t>(i0)));
                    } else {
                        alignas(16) std::int32_t at[4];
                        _mm_store_si128(reinterpret_cast<__m128i*>(at), idx);
                        auto texel = [&](int i) {
                            std::uint32_t v;
                            std::memcpy(&v, bits + 4 * static_cast<std::ptrdiff_t>(at[i]), 4);
                            return static_cast<int>(v);
                        };
                        t = _mm_set_epi32(texel(3), texel(2), texel(1), texel(0));
                    }
                    _mm_store_si128(reinterpret_cast<__m128i*>(out + k), _mm_or_si128(t, fill));
                }
                for (; k < n; ++k) {
                    const float fk1 = static_cast<float>(k);
                    out[k] = load(FastAddress<AU>(ToFixed((ramps.uStart + ramps.uStep * fk1) * su) >> 8, w),
                                  FastAddress<AV>(ToFixed((ramps.vStart + ramps.vStep * fk1) * sv) >> 8, h));
                }
                return;
            }
        }
#endif
        alignas(16) std::int32_t tu[kSpan], tv[kSpan];
        if (ramped) {
            RampFixed(ramps.uStart, ramps.uStep, su, tu, n);
            RampFixed(ramps.vStart, ramps.vStep, sv, tv, n);
        } else {
            SpanFixed(uf, su, tu, n);
            SpanFixed(vf, sv, tv, n);
        }
        int k = 0;
#if defined(__SSE2__)
        // Texel index x + y * pitch in one 16-bit multiply-add (sizes are below 32768).
        const __m128i rowMul =
            _mm_set1_epi32(static_cast<int>(1u | (static_cast<std::uint32_t>(pitch / 4) << 16)));
        const __m128i fill = _mm_set1_epi32(static_cast<int>(alpha));
        for (; k + 4 <= n; k += 4) {
            __m128i x = VecAddress<AU>(
                _mm_srai_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(tu + k)), 8), w);
            __m128i y = VecAddress<AV>(
                _mm_srai_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(tv + k)), 8), h);
            alignas(16) std::int32_t idx[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(idx),
                            _mm_madd_epi16(_mm_or_si128(x, _mm_slli_epi32(y, 16)), rowMul));
            auto at = [&](int i) {
                std::uint32_t t;
                std::memcpy(&t, bits + 4 * static_cast<std::ptrdiff_t>(idx[i]), 4);
                return static_cast<int>(t);
            };
            _mm_store_si128(reinterpret_cast<__m128i*>(out + k),
                            _mm_or_si128(_mm_set_epi32(at(3), at(2), at(1), at(0)), fill));
        }
#endif
        for (; k < n; ++k) out[k] = load(FastAddress<AU>(tu[k] >> 8, w), FastAddress<AV>(tv[k] >> 8, h));
    } else {
        int k = 0;
#if defined(__SSE2__)
        const __m128i rowMul =
            _mm_set1_epi32(static_cast<int>(1u | (static_cast<std::uint32_t>(pitch / 4) << 16)));
        const __m128i half = _mm_set1_epi32(128), low = _mm_set1_epi32(255), one = _mm_set1_epi32(1);
        const __m128i round = _mm_set1_epi16(128), zero = _mm_setzero_si128();
        const __m128i fill = _mm_set1_epi32(static_cast<int>(alpha));
        auto index = [&](__m128i x, __m128i y) {
            return _mm_madd_epi16(_mm_or_si128(x, _mm_slli_epi32(y, 16)), rowMul);
        };
        auto texel = [&](std::int32_t i) {
            std::uint32_t t;
            std::memcpy(&t, bits + 4 * static_cast<std::ptrdiff_t>(i), 4);
            return static_cast<int>(t);
        };
        // Two pixels' texels (from index vectors, lanes j and j + 1) widened to 16 bits.
        auto pair = [&](const std::int32_t* idx, int j) {
            return _mm_unpacklo_epi8(
                _mm_unpacklo_epi32(_mm_cvtsi32_si128(texel(idx[j])), _mm_cvtsi32_si128(texel(idx[j + 1]))),
                zero);
        };
        // Texels i and i + 1 of a row for two pixels, as [p(i) q(i) p(i + 1) q(i + 1)].
        auto neighbours = [&](std::ptrdiff_t p, std::ptrdiff_t q) {
            __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bits + 4 * p));
            __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bits + 4 * q));
            return _mm_shuffle_epi32(_mm_unpacklo_epi64(a, b), _MM_SHUFFLE(3, 1, 2, 0));
        };
        // (a * (256 - f) + b * f + 128) >> 8, written as (a << 8) + (b - a) * f + 128:
        // the true sum lies in 0..65408, so 16-bit wrapping arithmetic gives it exactly.
        auto lerp = [&](__m128i a, __m128i b, __m128i f) {
            __m128i r = _mm_add_epi16(_mm_slli_epi16(a, 8), _mm_mullo_epi16(_mm_sub_epi16(b, a), f));
            return _mm_srli_epi16(_mm_add_epi16(r, round), 8);
        };
        // Fixed-point positions exactly as SpanFixed computes them.
        const __m128 vsu = _mm_set1_ps(su), vsv = _mm_set1_ps(sv);
        const __m128 fixLo = _mm_set1_ps(kFixLo), fixHi = _mm_set1_ps(kFixHi);
        auto fixed = [&](__m128 c, __m128 scale) {
            __m128 x = _mm_mul_ps(c, scale);
            return _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(x, fixLo), fixHi));
        };
        // Coordinates come from the span's ramps (evaluated as the span stage
        // would fill them) or from the filled u and v.
        const __m128 uStart = _mm_set1_ps(ramps.uStart), uStep = _mm_set1_ps(ramps.uStep);
        const __m128 vStart = _mm_set1_ps(ramps.vStart), vStep = _mm_set1_ps(ramps.vStep);
        const __m128 four = _mm_set1_ps(4.0f);
        __m128 fk = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
        const std::ptrdiff_t pitchWords = pitch / 4;
        // Footprints inside the texture: each row of one is a single 8-byte
        // load. The left columns, then the right ones, by the vertical weight,
        // then the two columns by the horizontal one.
        auto filterPair = [&](const std::int32_t* idx, __m128i fx, __m128i fy) {
            const std::ptrdiff_t a = idx[0], b = idx[1];
            const __m128i top = neighbours(a, b), bottom = neighbours(a + pitchWords, b + pitchWords);
            const __m128i left = lerp(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(bottom, zero), fy);
            const __m128i right = lerp(_mm_unpackhi_epi8(top, zero), _mm_unpackhi_epi8(bottom, zero), fy);
            return lerp(left, right, fx);
        };
        if (ramped && ramps.vStep == 0.0f && n >= 4 && std::isfinite(ramps.uStart) &&
            std::isfinite(ramps.uStep) && std::isfinite(ramps.vStart)) {
            // A row of a screen-aligned quad: v, and so the texel rows and
            // their weight, is the same at every pixel.
            const std::int32_t fv = ToFixed((ramps.vStart + ramps.vStep * 0.0f) * sv) - 128;
            const int y0 = fv >> 8;
            BilinearRow row;
            row.row0 = bits + static_cast<std::ptrdiff_t>(FastAddress<AV>(y0, h)) * pitch;
            row.row1 = bits + static_cast<std::ptrdiff_t>(FastAddress<AV>(y0 + 1, h)) * pitch;
            row.width = w;
            row.fy = fv & 255;
            row.uStart = ramps.uStart;
            row.uStep = ramps.uStep;
            row.scale = su;
            row.fill = fill;
            if (FilterBilinearRow<AU, ForceAlpha>(row, out, n & ~3)) {
                k = n & ~3;
                fk = _mm_add_ps(fk, _mm_set1_ps(static_cast<float>(k)));
            }
        }
        // Deferred groups of four pixels: top-left texel index and weights.
        alignas(16) std::int32_t first[kSpan];
        __m128i wx[kSpan / 2], wy[kSpan / 2];
        int pending[kSpan / 4];
        int pendingCount = 0;
        for (; k + 4 <= n; k += 4, fk = _mm_add_ps(fk, four)) {
            __m128 cu = ramped ? _mm_add_ps(uStart, _mm_mul_ps(uStep, fk)) : _mm_loadu_ps(uf + k);
            __m128 cv = ramped ? _mm_add_ps(vStart, _mm_mul_ps(vStep, fk)) : _mm_loadu_ps(vf + k);
            __m128i fu = _mm_sub_epi32(fixed(cu, vsu), half);
            __m128i fv = _mm_sub_epi32(fixed(cv, vsv), half);
            __m128i x0 = _mm_srai_epi32(fu, 8), y0 = _mm_srai_epi32(fv, 8);
            __m128i xa = VecAddress<AU>(x0, w), xb = VecAddress<AU>(_mm_add_epi32(x0, one), w);
            __m128i ya = VecAddress<AV>(y0, h), yb = VecAddress<AV>(_mm_add_epi32(y0, one), h);
            // Weights: each pixel's fraction repeated over its four channel lanes.
            __m128i fx16 = _mm_packs_epi32(_mm_and_si128(fu, low), _mm_and_si128(fu, low));
            __m128i fy16 = _mm_packs_epi32(_mm_and_si128(fv, low), _mm_and_si128(fv, low));
            fx16 = _mm_unpacklo_epi16(fx16, fx16);
            fy16 = _mm_unpacklo_epi16(fy16, fy16);
            __m128i inside = _mm_and_si128(_mm_cmpeq_epi32(xb, _mm_add_epi32(xa, one)),
                                           _mm_cmpeq_epi32(yb, _mm_add_epi32(ya, one)));
            if (_mm_movemask_epi8(inside) == 0xFFFF) {
                // Every 2 x 2 footprint lies inside the texture: the right texel
                // follows the left one in memory and the lower row is one pitch
                // further. Fetching and filtering run in a second pass, so the
                // address arithmetic here overlaps the loads of earlier pixels.
                _mm_store_si128(reinterpret_cast<__m128i*>(first + k), index(xa, ya));
                wx[k / 2] = _mm_unpacklo_epi32(fx16, fx16);
                wx[k / 2 + 1] = _mm_unpackhi_epi32(fx16, fx16);
                wy[k / 2] = _mm_unpacklo_epi32(fy16, fy16);
                wy[k / 2 + 1] = _mm_unpackhi_epi32(fy16, fy16);
                pending[pendingCount++] = k;
                continue;
            }
            // Some footprint wraps or is clamped at an edge: four separate texels each.
            alignas(16) std::int32_t i00[4], i10[4], i01[4], i11[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(i00), index(xa, ya));
            _mm_store_si128(reinterpret_cast<__m128i*>(i10), index(xb, ya));
            _mm_store_si128(reinterpret_cast<__m128i*>(i01), index(xa, yb));
            _mm_store_si128(reinterpret_cast<__m128i*>(i11), index(xb, yb));
            __m128i res[2];
            for (int j = 0; j < 2; ++j) {
                __m128i fx = j ? _mm_unpackhi_epi32(fx16, fx16) : _mm_unpacklo_epi32(fx16, fx16);
                __m128i fy = j ? _mm_unpackhi_epi32(fy16, fy16) : _mm_unpacklo_epi32(fy16, fy16);
                __m128i left = lerp(pair(i00, 2 * j), pair(i01, 2 * j), fy);
                __m128i right = lerp(pair(i10, 2 * j), pair(i11, 2 * j), fy);
                res[j] = lerp(left, right, fx);
            }
            _mm_store_si128(reinterpret_cast<__m128i*>(out + k),
                            _mm_or_si128(_mm_packus_epi16(res[0], res[1]), fill));
        }
        for (int g = 0; g < pendingCount; ++g) {
            const int p = pending[g];
            __m128i lo = filterPair(first + p, wx[p / 2], wy[p / 2]);
            __m128i hi = filterPair(first + p + 2, wx[p / 2 + 1], wy[p / 2 + 1]);
            _mm_store_si128(reinterpret_cast<__m128i*>(out + p),
                            _mm_or_si128(_mm_packus_epi16(lo, hi), fill));
        }
#endif
        for (; k < n; ++k) {
            float fk1 = static_cast<float>(k);
            float cu = ramped ? ramps.uStart + ramps.uStep * fk1 : uf[k];
            float cv = ramped ? ramps.vStart + ramps.vStep * fk1 : vf[k];
            std::int32_t fu = ToFixed(cu * su) - 128, fv = ToFixed(cv * sv) - 128;
            int x0 = fu >> 8, y0 = fv >> 8;
            int xa = FastAddress<AU>(x0, w), xb = FastAddress<AU>(x0 + 1, w);
            int ya = FastAddress<AV>(y0, h), yb = FastAddress<AV>(y0 + 1, h);
            std::uint32_t fx = static_cast<std::uint32_t>(fu & 255),
                          fy = static_cast<std::uint32_t>(fv & 255);
            std::uint32_t t00 = load(xa, ya), t10 = load(xb, ya), t01 = load(xa, yb), t11 = load(xb, yb);
#if defined(__SSE2__)
            const __m128i zero = _mm_setzero_si128();
            __m128i top = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(t00)),
                                                               _mm_cvtsi32_si128(static_cast<int>(t10))),
                                            zero);
            __m128i bot = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(t01)),
                                                               _mm_cvtsi32_si128(static_cast<int>(t11))),
                                            zero);
            // Vertical: both columns at once (lanes 0-3 column x0, lanes 4-7 column x0 + 1).
            __m128i wa = _mm_set1_epi16(static_cast<short>(256 - fy)),
                    wb = _mm_set1_epi16(static_cast<short>(fy));
            __m128i r = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(top, wa), _mm_mullo_epi16(bot, wb)),
                                      _mm_set1_epi16(128));
            r = _mm_srli_epi16(r, 8);
            // Horizontal.
            __m128i r1 = _mm_unpackhi_epi64(r, r);
            __m128i va = _mm_set1_epi16(static_cast<short>(256 - fx)),
                    vb = _mm_set1_epi16(static_cast<short>(fx));
            __m128i f = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(r, va), _mm_mullo_epi16(r1, vb)),
                                      _mm_set1_epi16(128));
            f = _mm_srli_epi16(f, 8);
            out[k] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(f, f)));
#else
            out[k] = Lerp8(Lerp8(t00, t01, fy), Lerp8(t10, t11, fy), fx);
#endif
        }
    }
}

template <bool Linear, bool ForceAlpha>
SampleFn PickFast(AddrKind u, AddrKind v) {
    if (u == kWrapPow2)
        return v == kWrapPow2 ? SampleFast32<Linear, ForceAlpha, kWrapPow2, kWrapPow2>
                              : SampleFast32<Linear, ForceAlpha, kWrapPow2, kClampEdge>;
    return v == kWrapPow2 ? SampleFast32<Linear, ForceAlpha, kClampEdge, kWrapPow2>
                          : SampleFast32<Linear, ForceAlpha, kClampEdge, kClampEdge>;
}

bool FastAddressKind(std::uint32_t mode, int size, AddrKind& out) {
    if (mode == D3DTADDRESS_CLAMP) {
        out = kClampEdge;
        return true;
    }
    if (mode == D3DTADDRESS_WRAP && (size & (size - 1)) == 0) {
        out = kWrapPow2;
        return true;
    }
    return false;
}

}  // namespace

bool SamplerTakesRamps(SampleFn fn) {
    // The specialised samplers, point and bilinear.
    for (AddrKind u : {kWrapPow2, kClampEdge})
        for (AddrKind v : {kWrapPow2, kClampEdge})
            if (fn == PickFast<true, false>(u, v) || fn == PickFast<true, true>(u, v) ||
                fn == PickFast<false, false>(u, v) || fn == PickFast<false, true>(u, v))
                return true;
    return false;
}

float ComputeLod(const RasterTexture& tex, float dudx, float dvdx, float dudy, float dvdy) {
    const RasterSurface& s = tex.levels[0];
    float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    float ax = dudx * w, ay = dvdx * h, bx = dudy * w, by = dvdy * h;
    float rx = ax * ax + ay * ay, ry = bx * bx + by * by;
    float rho2 = rx > ry ? rx : ry;
    if (!(rho2 > 0.0f)) return -64.0f;
    if (!std::isfinite(rho2)) return 64.0f;
    return 0.5f * std::log2(rho2);
}

void SampleGeneric(const PixelPipeline& pipe, int stage, SpanBuffers& buf, int n) {
    const StageSetup& ss = pipe.stages[stage];
    const RasterTexture& tex = *ss.texture;
    const RasterStage& st = *ss.state;
    bool perPixel = ss.needsLod && (buf.in->perspective || ss.projected);
    for (int k = 0; k < n; ++k) {
        float lod = ss.needsLod ? (perPixel ? buf.lod[stage][k] : buf.in->lod[stage]) : 0.0f;
        buf.texel[stage][k] = SampleTexture(tex, st, lod, buf.u[stage][k], buf.v[stage][k]);
    }
}

void SampleCube(const PixelPipeline& pipe, int stage, SpanBuffers& buf, int n) {
    const StageSetup& ss = pipe.stages[stage];
    const RasterStage& st = *ss.state;
    for (int k = 0; k < n; ++k) {
        float s = 0.5f, t = 0.5f;
        const std::uint32_t face =
            SampleCubeDirection(buf.u[stage][k], buf.v[stage][k], buf.w[stage][k], &s, &t);
        const RasterTexture& tex = ss.texture->cubeFaces[face];
        buf.texel[stage][k] = SampleLevel(tex, st, BaseLevel(tex, st), IsLinear(st.magFilter), s, t);
    }
}

SampleFn ChooseSampler(const PixelPipeline& pipe, int stage) {
    const StageSetup& ss = pipe.stages[stage];
    if (!ss.texture) return SampleWhite;
    if (ss.cube) return SampleCube;
    if (pipe.forceGeneric || ss.needsLod) return SampleGeneric;
    const RasterStage& st = *ss.state;
    const RasterSurface& s = ss.texture->levels[BaseLevel(*ss.texture, st)];
    if (s.format != D3DFMT_A8R8G8B8 && s.format != D3DFMT_X8R8G8B8) return SampleGeneric;
    if (s.pitch % 4 != 0 || s.pitch / 4 >= 32768 || s.width >= 32768 || s.height >= 32768)
        return SampleGeneric;
    AddrKind au, av;
    if (!FastAddressKind(st.addressU, s.width, au) || !FastAddressKind(st.addressV, s.height, av))
        return SampleGeneric;
    bool linear = IsLinear(st.magFilter);
    bool forceAlpha = s.format == D3DFMT_X8R8G8B8;
    if (linear) return forceAlpha ? PickFast<true, true>(au, av) : PickFast<true, false>(au, av);
    return forceAlpha ? PickFast<false, true>(au, av) : PickFast<false, false>(au, av);
}

}  // namespace varnok::platform::raster::detail

namespace varnok::platform::raster {

namespace {
// Faces in the device's order.
constexpr std::uint32_t kPositiveX = 0, kNegativeX = 1, kPositiveY = 2, kNegativeY = 3, kPositiveZ = 4,
                        kNegativeZ = 5;
}  // namespace

std::uint32_t SampleCubeDirection(float x, float y, float z, float* s, float* t) {
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    std::uint32_t face;
    float sc, tc, major;
    if (!(ax > 0.0f || ay > 0.0f || az > 0.0f) || !std::isfinite(ax + ay + az)) {
        *s = 0.5f;
        *t = 0.5f;
        return kPositiveX;
    }
    if (ax >= ay && ax >= az) {
        face = x >= 0.0f ? kPositiveX : kNegativeX;
        sc = x >= 0.0f ? -z : z;
        tc = -y;
        major = ax;
    } else if (ay >= az) {
        face = y >= 0.0f ? kPositiveY : kNegativeY;
        sc = x;
        tc = y >= 0.0f ? z : -z;
        major = ay;
    } else {
        face = z >= 0.0f ? kPositiveZ : kNegativeZ;
        sc = z >= 0.0f ? x : -x;
        tc = -y;
        major = az;
    }
    *s = 0.5f * (sc / major + 1.0f);
    *t = 0.5f * (tc / major + 1.0f);
    return face;
}

}  // namespace varnok::platform::raster
