// Fused span loops of the software rasteriser. For the states the menus and
// most 2D drawing use (an affine triangle; one stage that modulates a 32-bit
// texture by the diffuse colour, or takes either alone, or modulates the
// diffuse colour by the texture factor; any alpha test; a
// 32-bit writer; no depth, or a 24-bit depth test without stencil; no fog or
// specular), the specialised sampler fills a span's texels from its
// coordinate ramps, then each group of four pixels is interpolated,
// combined, tested and written in registers instead of in separate passes
// over the span buffers. Every step does the arithmetic of its separate pass
// in the same order, so the pixels are exactly those of ShadeSpan; a span's
// tail of one to three pixels runs as a group of four over a copy of its
// pixels.
#include <cstring>

#include "platform/d3d9/soft_raster_internal.h"

namespace varnok::platform::raster::detail {

#if defined(__SSE2__)
namespace {

template <int Lane>
[[gnu::always_inline]] inline __m128 Splat(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

// What a span's groups share: its colour ramps and the per-draw constants.
struct SpanSetup {
    // Diffuse channels blue, green, red, alpha: start and step each.
    __m128 start[4], step[4];
    bool flatColor;
    __m128i color;                // the colour of every pixel when flatColor
    __m128i colorEven, colorOdd;  // its even and odd bytes
    __m128i alphaLo, alphaHi, alphaInvert;
    __m128i outFill;  // 0xFF000000 for X8R8G8B8 targets
    __m128i factor;   // the texture factor, in place of texels with kModulateFactor
    // Depth of 24 bits above the low byte: z = z0 + dz * k, and the lanes that
    // pass where the new depth is less, equal or greater than the stored one.
    __m128 z0, dz;
    __m128d zMax;
    __m128i zLess, zEqual, zGreater, zWrite;
};

// Diffuse colours of the four pixels at fk, as InterpolateColor rounds them.
[[gnu::always_inline]] inline __m128i Color4(const SpanSetup& s, __m128 fk) {
    const __m128 zero = _mm_setzero_ps(), top = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    __m128i c[4];
    for (int i = 0; i < 4; ++i) {
        __m128 v = _mm_add_ps(s.start[i], _mm_mul_ps(s.step[i], fk));
        v = _mm_min_ps(_mm_max_ps(v, zero), top);
        c[i] = _mm_cvttps_epi32(_mm_add_ps(v, half));
    }
    return _mm_or_si128(_mm_or_si128(c[0], _mm_slli_epi32(c[1], 8)),
                        _mm_or_si128(_mm_slli_epi32(c[2], 16), _mm_slli_epi32(c[3], 24)));
}

// How a span's diffuse colour enters its pixels: interpolated at each, one
// colour for the span, or one colour whose blue and red are both 255 (a
// product by 255 is the other factor exactly, so the modulate multiplies
// green and alpha only: the menus' fades of white).
enum class SpanColor { kRamp, kFlat, kFlatEvenWhite };

// The combined colours of four pixels at fk from their texels t4.
template <FastCombine C, SpanColor F>
[[gnu::always_inline]] inline __m128i Combine4(const SpanSetup& s, __m128 fk, __m128i t4) {
    if constexpr (C == FastCombine::kTexture) return t4;
    const __m128i d4 = F == SpanColor::kRamp ? Color4(s, fk) : s.color;
    if constexpr (C == FastCombine::kDiffuse) return d4;
    // Blue and red in the even bytes, green and alpha in the odd ones, each
    // multiplied in a 16-bit lane: shifts and masks in place of unpacking.
    const __m128i odd = Mul255x8(OddBytes(t4), F == SpanColor::kRamp ? OddBytes(d4) : s.colorOdd);
    if constexpr (F == SpanColor::kFlatEvenWhite) return _mm_or_si128(EvenBytes(t4), _mm_slli_epi16(odd, 8));
    const __m128i even = Mul255x8(EvenBytes(t4), F == SpanColor::kRamp ? EvenBytes(d4) : s.colorEven);
    return _mm_or_si128(even, _mm_slli_epi16(odd, 8));
}

// Writes the pixels of `s4` whose lanes of `live` are set over `row`, as the
// specialised writers do; the other pixels are rewritten with what they held.
// No branch depends on which pixels pass: where the alpha test passes pixels
// at random, a mispredicted branch at the end of a group's long chain of
// work costs more than blending and selecting every group.
template <FastWrite W>
[[gnu::always_inline]] inline void Write4(const SpanSetup& s, std::uint32_t* row, __m128i s4, __m128i live) {
    __m128i* p = reinterpret_cast<__m128i*>(row);
    const __m128i d4 = _mm_loadu_si128(p);
    __m128i r;
    if constexpr (W == FastWrite::kOpaque) {
        r = _mm_or_si128(s4, s.outFill);
    } else {
        // Each source pixel's alpha in both 16-bit lanes of its word, for the
        // even bytes (blue, red) and the odd ones (green, alpha) alike.
        const __m128i a32 = _mm_srli_epi32(s4, 24);
        const __m128i a16 = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));
        if constexpr (W == FastWrite::kAlphaBlend) {
            // Four opaque pixels replace what they cover: s * 255 + d * 0 is s.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a32, _mm_set1_epi32(255))) == 0xFFFF) {
                r = _mm_or_si128(s4, s.outFill);
                _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(live, r), _mm_andnot_si128(live, d4)));
                return;
            }
            // Each sum is at most 255: round(s a / 255) + round(d (255 - a) / 255)
            // grows with s and d, and is a + (255 - a) at s = d = 255.
            const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), a16);
            const __m128i even = _mm_add_epi16(Mul255x8(EvenBytes(s4), a16), Mul255x8(EvenBytes(d4), inv));
            const __m128i odd = _mm_add_epi16(Mul255x8(OddBytes(s4), a16), Mul255x8(OddBytes(d4), inv));
            r = _mm_or_si128(even, _mm_slli_epi16(odd, 8));
        } else if constexpr (W == FastWrite::kAdd) {
            r = _mm_adds_epu8(s4, d4);
        } else {
            // At most 510 a lane, saturated to 255 as the plain loop does.
            const __m128i top = _mm_set1_epi16(255);
            const __m128i even =
                _mm_min_epi16(_mm_add_epi16(Mul255x8(EvenBytes(s4), a16), EvenBytes(d4)), top);
            const __m128i odd = _mm_min_epi16(_mm_add_epi16(Mul255x8(OddBytes(s4), a16), OddBytes(d4)), top);
            r = _mm_or_si128(even, _mm_slli_epi16(odd, 8));
        }
        r = _mm_or_si128(r, s.outFill);
    }
    _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(live, r), _mm_andnot_si128(live, d4)));
}

// Combines, tests and writes the four pixels at fk over `row` (and their
// depths over `depth` with D), the lanes of `lanes` only; with A the alpha
// test drops some (without it every pixel passes).
template <FastCombine C, FastWrite W, bool D, SpanColor F, bool A>
[[gnu::always_inline]] inline void Group(const SpanSetup& s, std::uint32_t* row, std::uint32_t* depth,
                                         __m128 fk, __m128i t4, __m128i lanes) {
    const __m128i s4 = Combine4<C, F>(s, fk, t4);
    __m128i live = lanes;
    if constexpr (A) {
        const __m128i alpha = _mm_srli_epi32(s4, 24);
        const __m128i pass =
            _mm_and_si128(_mm_cmpgt_epi32(alpha, s.alphaLo), _mm_cmplt_epi32(alpha, s.alphaHi));
        live = _mm_and_si128(_mm_xor_si128(pass, s.alphaInvert), lanes);
    }
    if constexpr (D) {
        // The depth as EncodeDepthBits rounds it (through double), tested as
        // DepthTestSpan tests it and written where the alpha test passed too.
        __m128 z = _mm_add_ps(s.z0, _mm_mul_ps(s.dz, fk));
        z = _mm_min_ps(_mm_max_ps(z, _mm_setzero_ps()), _mm_set1_ps(1.0f));
        const __m128d half = _mm_set1_pd(0.5);
        const __m128i zLo = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(z), s.zMax), half));
        const __m128i zHi =
            _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(z, z)), s.zMax), half));
        const __m128i zq = _mm_unpacklo_epi64(zLo, zHi);
        __m128i* p = reinterpret_cast<__m128i*>(depth);
        const __m128i stored = _mm_loadu_si128(p);
        const __m128i cur = _mm_srli_epi32(stored, 8);
        const __m128i dpass = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmplt_epi32(zq, cur), s.zLess),
                                                        _mm_and_si128(_mm_cmpeq_epi32(zq, cur), s.zEqual)),
                                           _mm_and_si128(_mm_cmpgt_epi32(zq, cur), s.zGreater));
        live = _mm_and_si128(live, dpass);
        const __m128i next = _mm_or_si128(_mm_and_si128(stored, _mm_set1_epi32(0xFF)), _mm_slli_epi32(zq, 8));
        const __m128i written = _mm_and_si128(live, s.zWrite);
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(written, next), _mm_andnot_si128(written, stored)));
    }
    Write4<W>(s, row, s4, live);
}

template <FastCombine C, FastWrite W, bool D, SpanColor F, bool A>
void RunGroups(const SpanSetup& s, std::uint32_t* row, std::uint32_t* depth, const std::uint32_t* texel,
               int n) {
    const __m128i all = _mm_set1_epi32(-1);
    const __m128 four = _mm_set1_ps(4.0f);
    __m128 fk = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);  // pixel indices stay exact in float
    int k = 0;
    for (; k + 4 <= n; k += 4, fk = _mm_add_ps(fk, four)) {
        const __m128i t4 = C == FastCombine::kDiffuse ? _mm_setzero_si128()
                           : C == FastCombine::kModulateFactor
                               ? s.factor
                               : _mm_load_si128(reinterpret_cast<const __m128i*>(texel + k));
        Group<C, W, D, F, A>(s, row + k, D ? depth + k : nullptr, fk, t4, all);
    }
    if (k < n) {
        // The last one to three pixels: a group over copies of them, written back.
        const std::size_t rest = static_cast<std::size_t>(n - k);
        alignas(16) std::uint32_t pixels[4] = {}, texels[4] = {}, depths[4] = {};
        std::memcpy(pixels, row + k, rest * 4);
        if constexpr (C == FastCombine::kModulate || C == FastCombine::kTexture)
            std::memcpy(texels, texel + k, rest * 4);
        if constexpr (D) std::memcpy(depths, depth + k, rest * 4);
        const __m128i lanes = _mm_cmpgt_epi32(_mm_set1_epi32(n - k), _mm_set_epi32(3, 2, 1, 0));
        const __m128i t4 = C == FastCombine::kModulateFactor
                               ? s.factor
                               : _mm_load_si128(reinterpret_cast<const __m128i*>(texels));
        Group<C, W, D, F, A>(s, pixels, depths, fk, t4, lanes);
        std::memcpy(row + k, pixels, rest * 4);
        if constexpr (D) std::memcpy(depth + k, depths, rest * 4);
    }
}

// Two passes over the span: the stage's specialised sampler fills the texels
// from the coordinate ramps (its loads overlap the address arithmetic of
// later pixels there), then one loop interpolates the colour, combines,
// tests and writes. A single pass holding a group's whole chain, from its
// coordinates to its store, runs slower: too few groups fit in flight.
template <FastCombine C, FastWrite W, bool D, bool A>
void FusedSpan(const PixelPipeline& pipe, SpanBuffers& buf, int n) {
    const Interpolants& in = *buf.in;
    const SpanBuffers::FusedPlanes& pl = buf.fused;
    SpanSetup s;
    // Each plane's value at the span's first pixel, as SpanStart evaluates it.
    const __m128 t1 = _mm_set1_ps(static_cast<float>(buf.x) - in.ox);
    const __m128 t2 = _mm_set1_ps(static_cast<float>(buf.y) - in.oy);
    if constexpr (C == FastCombine::kModulate || C == FastCombine::kTexture) {
        const __m128 dx = _mm_load_ps(pl.coordDx);
        const __m128 start = _mm_add_ps(_mm_add_ps(_mm_load_ps(pl.coordBase), _mm_mul_ps(dx, t1)),
                                        _mm_mul_ps(_mm_load_ps(pl.coordDy), t2));
        alignas(16) float st[4], sp[4];
        _mm_store_ps(st, start);
        _mm_store_ps(sp, dx);
        SpanBuffers::CoordRamps& ramps = buf.ramps[0];
        ramps.active = true;
        ramps.uStart = st[0];
        ramps.vStart = st[1];
        ramps.uStep = sp[0];
        ramps.vStep = sp[1];
        pipe.stages[0].sample(pipe, 0, buf, n);
    }
    if constexpr (C != FastCombine::kTexture) {
        const __m128 dx = _mm_load_ps(pl.colorDx);
        const __m128 start = _mm_add_ps(_mm_add_ps(_mm_load_ps(pl.colorBase), _mm_mul_ps(dx, t1)),
                                        _mm_mul_ps(_mm_load_ps(pl.colorDy), t2));
        s.start[0] = Splat<0>(start);
        s.start[1] = Splat<1>(start);
        s.start[2] = Splat<2>(start);
        s.start[3] = Splat<3>(start);
        s.step[0] = Splat<0>(dx);
        s.step[1] = Splat<1>(dx);
        s.step[2] = Splat<2>(dx);
        s.step[3] = Splat<3>(dx);
        s.flatColor = _mm_movemask_ps(_mm_cmpeq_ps(dx, _mm_setzero_ps())) == 0xF;
        if (s.flatColor) {
            s.color = Color4(s, _mm_setzero_ps());
            s.colorEven = EvenBytes(s.color);
            s.colorOdd = OddBytes(s.color);
        }
    }
    s.alphaLo = _mm_set1_epi32(pipe.alphaLo);
    s.alphaHi = _mm_set1_epi32(pipe.alphaHi);
    s.alphaInvert = _mm_set1_epi32(pipe.alphaInvert ? -1 : 0);
    s.outFill = _mm_set1_epi32(pipe.color.format == D3DFMT_X8R8G8B8 ? static_cast<int>(0xFF000000u) : 0);
    s.factor = _mm_set1_epi32(static_cast<int>(pipe.state->textureFactor));
    std::uint32_t* depth = nullptr;
    if constexpr (D) {
        const float z0 = in.z.base + in.z.dx * (static_cast<float>(buf.x) - in.ox) +
                         in.z.dy * (static_cast<float>(buf.y) - in.oy);
        s.z0 = _mm_set1_ps(z0);
        s.dz = _mm_set1_ps(in.z.dx);
        s.zMax = _mm_set1_pd(16777215.0);
        const std::uint32_t f = pipe.depthSetup.zFunc;
        const bool less = f == D3DCMP_LESS || f == D3DCMP_LESSEQUAL || f == D3DCMP_NOTEQUAL;
        const bool equal = f == D3DCMP_EQUAL || f == D3DCMP_LESSEQUAL || f == D3DCMP_GREATEREQUAL;
        const bool greater = f == D3DCMP_GREATER || f == D3DCMP_GREATEREQUAL || f == D3DCMP_NOTEQUAL;
        const bool always = f < D3DCMP_NEVER || f > D3DCMP_ALWAYS || f == D3DCMP_ALWAYS;  // as Compare
        s.zLess = _mm_set1_epi32(less || always ? -1 : 0);
        s.zEqual = _mm_set1_epi32(equal || always ? -1 : 0);
        s.zGreater = _mm_set1_epi32(greater || always ? -1 : 0);
        s.zWrite = _mm_set1_epi32(pipe.depthSetup.zWrite ? -1 : 0);
        depth = reinterpret_cast<std::uint32_t*>(pipe.depth.bits +
                                                 static_cast<std::ptrdiff_t>(buf.y) * pipe.depth.pitch) +
                buf.x;
    }

    std::uint32_t* row = reinterpret_cast<std::uint32_t*>(
                             pipe.color.bits + static_cast<std::ptrdiff_t>(buf.y) * pipe.color.pitch) +
                         buf.x;
    const std::uint32_t* texel = buf.texel[0];
    if constexpr (C == FastCombine::kTexture) {
        RunGroups<C, W, D, SpanColor::kRamp, A>(s, row, depth, texel, n);
    } else if (!s.flatColor && C == FastCombine::kModulateFactor &&
               pipe.state->textureFactor == 0xFFFFFFFFu) {
        // A colour times opaque white is the colour itself (Mul255(d, 255) == d).
        RunGroups<FastCombine::kDiffuse, W, D, SpanColor::kRamp, A>(s, row, depth, texel, n);
    } else if (!s.flatColor) {
        RunGroups<C, W, D, SpanColor::kRamp, A>(s, row, depth, texel, n);
    } else if constexpr (C == FastCombine::kModulateFactor) {
        // One colour times the factor is one colour: the span is filled with it.
        const __m128i even = Mul255x8(s.colorEven, EvenBytes(s.factor));
        const __m128i odd = Mul255x8(s.colorOdd, OddBytes(s.factor));
        s.color = _mm_or_si128(even, _mm_slli_epi16(odd, 8));
        s.colorEven = EvenBytes(s.color);
        s.colorOdd = OddBytes(s.color);
        RunGroups<FastCombine::kDiffuse, W, D, SpanColor::kFlat, A>(s, row, depth, texel, n);
    } else if constexpr (C == FastCombine::kModulate) {
        // A texel times opaque white is the texel itself (Mul255(t, 255) == t).
        const std::uint32_t color = static_cast<std::uint32_t>(_mm_cvtsi128_si32(s.color));
        if (color == 0xFFFFFFFFu)
            RunGroups<FastCombine::kTexture, W, D, SpanColor::kRamp, A>(s, row, depth, texel, n);
        else if ((color & 0x00FF00FFu) == 0x00FF00FFu)
            RunGroups<C, W, D, SpanColor::kFlatEvenWhite, A>(s, row, depth, texel, n);
        else
            RunGroups<C, W, D, SpanColor::kFlat, A>(s, row, depth, texel, n);
    } else {
        RunGroups<C, W, D, SpanColor::kFlat, A>(s, row, depth, texel, n);
    }
}

template <FastCombine C, bool D, bool A>
FusedSpanFn PickWriter(FastWrite w) {
    switch (w) {
        case FastWrite::kOpaque:
            return FusedSpan<C, FastWrite::kOpaque, D, A>;
        case FastWrite::kAlphaBlend:
            return FusedSpan<C, FastWrite::kAlphaBlend, D, A>;
        case FastWrite::kAdd:
            return FusedSpan<C, FastWrite::kAdd, D, A>;
        case FastWrite::kSrcAlphaAdd:
            return FusedSpan<C, FastWrite::kSrcAlphaAdd, D, A>;
        default:
            return nullptr;
    }
}

template <FastCombine C>
FusedSpanFn PickDepth(FastWrite w, bool depth, bool alphaTest) {
    if (alphaTest) return depth ? PickWriter<C, true, true>(w) : PickWriter<C, false, true>(w);
    return depth ? PickWriter<C, true, false>(w) : PickWriter<C, false, false>(w);
}

// The alpha test's comparison as an open interval (lo, hi), inverted or not,
// for alphas and references of 0..255.
void SetAlphaInterval(PixelPipeline& pipe) {
    const std::int32_t ref = static_cast<std::int32_t>(pipe.alphaRef);
    std::int32_t lo = -1, hi = 256;
    bool invert = false;
    switch (pipe.alphaTest ? pipe.alphaFunc : static_cast<std::uint32_t>(D3DCMP_ALWAYS)) {
        case D3DCMP_NEVER:
            lo = 255;
            hi = 0;
            break;
        case D3DCMP_LESS:
            hi = ref;
            break;
        case D3DCMP_EQUAL:
            lo = ref - 1;
            hi = ref + 1;
            break;
        case D3DCMP_LESSEQUAL:
            hi = ref + 1;
            break;
        case D3DCMP_GREATER:
            lo = ref;
            break;
        case D3DCMP_NOTEQUAL:
            lo = ref - 1;
            hi = ref + 1;
            invert = true;
            break;
        case D3DCMP_GREATEREQUAL:
            lo = ref - 1;
            break;
        default:  // always, and what Compare treats as always
            break;
    }
    pipe.alphaLo = lo;
    pipe.alphaHi = hi;
    pipe.alphaInvert = invert;
}

}  // namespace
#endif

void ChooseFusedSpan(PixelPipeline& pipe) {
    pipe.fused = nullptr;
    pipe.usedAttrs = ~0u;
#if defined(__SSE2__)
    // Depth takes part as a depth test (and write) of 24 bits above the low
    // byte, without the stencil test.
    const DepthSetup& ds = pipe.depthSetup;
    const DepthLayout layout = GetDepthLayout(ds.format);
    const bool depth = ds.test;
    if (depth && (!ds.zTest || ds.stencil || ds.bytes != 4 || ds.shift != 8 || layout.depthBits != 24 ||
                  layout.isFloat))
        return;
    if (pipe.forceGeneric || pipe.fog || pipe.needSpecular || pipe.specularAdd || pipe.state->pixelProgram)
        return;
    const FastCombine combine = CombinerKind(pipe.combine);
    const FastWrite write = WriterKind(pipe.write);
    if (combine == FastCombine::kNone || write == FastWrite::kNone) return;
    const StageSetup& s0 = pipe.stages[0];
    SetAlphaInterval(pipe);
    // A test that passes every alpha (off, or always) is left out of the loop.
    const bool alphaTest = pipe.alphaLo >= 0 || pipe.alphaHi <= 255 || pipe.alphaInvert;
    FusedSpanFn fn = nullptr;
    switch (combine) {
        case FastCombine::kDiffuse:
            fn = PickDepth<FastCombine::kDiffuse>(write, depth, alphaTest);
            break;
        case FastCombine::kModulateFactor:
            fn = PickDepth<FastCombine::kModulateFactor>(write, depth, alphaTest);
            break;
        case FastCombine::kTexture:
        case FastCombine::kModulate:
            // The stage's sampler must be a specialised one that takes the span's ramps.
            if (!s0.sampled || s0.projected || s0.needsLod || s0.cube || !s0.takesRamps) return;
            fn = combine == FastCombine::kTexture
                     ? PickDepth<FastCombine::kTexture>(write, depth, alphaTest)
                     : PickDepth<FastCombine::kModulate>(write, depth, alphaTest);
            break;
        default:
            break;
    }
    if (!fn) return;
    pipe.fused = fn;
    // The triangles' other planes are never read: the loop reads the diffuse
    // colour and the first stage's u and v, and the separate passes (which
    // perspective triangles take) read no more than that for this state.
    pipe.usedAttrs = 0;
    if (combine != FastCombine::kTexture)
        pipe.usedAttrs |= (1u << kDiffuseR) | (1u << kDiffuseG) | (1u << kDiffuseB) | (1u << kDiffuseA);
    if (s0.sampled) pipe.usedAttrs |= (1u << kTex0U) | (1u << kTex0V) | (1u << kTex0Q) | (1u << kTex0W);
#endif
}

void PrepareFusedTriangle(const Interpolants& in, SpanBuffers::FusedPlanes& out) {
    // Colour lanes in memory order of a pixel: blue, green, red, alpha.
    const int color[4] = {kDiffuseB, kDiffuseG, kDiffuseR, kDiffuseA};
    for (int i = 0; i < 4; ++i) {
        const Plane& p = in.attr[color[i]];
        out.colorBase[i] = p.base;
        out.colorDx[i] = p.dx;
        out.colorDy[i] = p.dy;
    }
    const int coord[4] = {kTex0U, kTex0V, kTex0U, kTex0V};
    for (int i = 0; i < 4; ++i) {
        const Plane& p = in.attr[coord[i]];
        out.coordBase[i] = p.base;
        out.coordDx[i] = p.dx;
        out.coordDy[i] = p.dy;
    }
}

}  // namespace varnok::platform::raster::detail
