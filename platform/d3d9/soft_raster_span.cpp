// Span stage of the software rasteriser: runs one batch of pixels of a row
// through depth and stencil testing, interpolation, texture sampling, the
// stage combiner, alpha testing and the output merger.
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/d3d9/soft_raster_internal.h"

namespace varnok::platform::raster::detail {

namespace {

// Value of a plane at the first pixel of the span.
float SpanStart(const Plane& p, const Interpolants& in, int x, int y) {
    // Gradients are relative to vertex 0 at (ox, oy): base 10, dx 2 and ox 1.5 give 15 at x = 4 on
    // the row of oy. For perspective attributes the result still carries the rhw factor.
    return p.base + p.dx * (static_cast<float>(x) - in.ox) + p.dy * (static_cast<float>(y) - in.oy);
}

std::uint32_t ToByte(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 255.0f) return 255;
    // Rounds to nearest, so 127.5 becomes 128. Values just under 255 cannot overflow, since 254.9
    // + 0.5 truncates to 255.
    return static_cast<std::uint32_t>(v + 0.5f);
}

// Fills buf.invw with the reciprocal of the interpolated rhw, which is w itself. It has to run
// before any ramp with divide set is evaluated.
void InterpolateW(SpanBuffers& buf, const Interpolants& in, int n) {
    float w0 = SpanStart(in.w, in, buf.x, buf.y);
    float dw = in.w.dx;
    int k = 0;
#if defined(__SSE2__)
    const __m128 one = _mm_set1_ps(1.0f), vw0 = _mm_set1_ps(w0), vdw = _mm_set1_ps(dw);
    const __m128 four = _mm_set1_ps(4.0f);
    __m128 fk = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);  // pixel indices stay exact in float
    // The aligned store requires buf.invw to be 16-byte aligned. The scalar loop below takes the
    // remaining pixels, or all of them without SSE2.
    for (; k + 4 <= n; k += 4, fk = _mm_add_ps(fk, four))
        _mm_store_ps(buf.invw + k, _mm_div_ps(one, _mm_add_ps(vw0, _mm_mul_ps(vdw, fk))));
#endif
    for (; k < n; ++k) buf.invw[k] = 1.0f / (w0 + dw * static_cast<float>(k));
}

// How one attribute runs along the span: value = start + step * k, then
// times 1/w for perspective-interpolated attributes.
struct Ramp {
    float start, step;
    // Set when the value carries the rhw factor and must be multiplied by buf.invw.
    bool divide;
};

Ramp MakeRamp(const Interpolants& in, int attr, int x, int y) {
    // Constant attributes are stored without the rhw factor even in perspective triangles, so
    // dividing them would scale them by w.
    if (in.constantAttrs & (1u << attr)) return {in.attr[attr].base, 0.0f, false};
    return {SpanStart(in.attr[attr], in, x, y), in.attr[attr].dx, in.perspective};
}

float RampAt(const Ramp& r, float fk, float invw) {
    float v = r.start + r.step * fk;
    return r.divide ? v * invw : v;
}

// Writes one packed 32-bit colour per pixel, clamped and rounded as ToByte does. first is the red
// attribute; green, blue and alpha follow it.
void InterpolateColor(SpanBuffers& buf, const Interpolants& in, int first, std::uint32_t* out, int n) {
    // Lanes in memory order of a pixel: blue, green, red, alpha.
    const int order[4] = {first + 2, first + 1, first, first + 3};
    Ramp r[4];
    bool flat = true;
    for (int i = 0; i < 4; ++i) {
        r[i] = MakeRamp(in, order[i], buf.x, buf.y);
        // One varying or divided channel is enough to need the per-pixel path.
        flat = flat && r[i].step == 0.0f && !r[i].divide;
    }
    if (flat) {
        // Alpha goes in the top byte: alpha 255, red 16, green 32 and blue 64 give 0xFF102040.
        std::uint32_t c = (ToByte(r[3].start) << 24) | (ToByte(r[2].start) << 16) |
                          (ToByte(r[1].start) << 8) | ToByte(r[0].start);
        int k = 0;
#if defined(__SSE2__)
        const __m128i c4 = _mm_set1_epi32(static_cast<int>(c));
        for (; k + 4 <= n; k += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), c4);
#endif
        for (; k < n; ++k) out[k] = c;
        return;
    }
    int k = 0;
#if defined(__SSE2__)
    const __m128 start = _mm_set_ps(r[3].start, r[2].start, r[1].start, r[0].start);
    const __m128 step = _mm_set_ps(r[3].step, r[2].step, r[1].step, r[0].step);
    // The mask is per channel because a constant alpha can sit beside perspective colours in the
    // same pixel.
    const __m128 divide = _mm_castsi128_ps(_mm_set_epi32(r[3].divide ? -1 : 0, r[2].divide ? -1 : 0,
                                                         r[1].divide ? -1 : 0, r[0].divide ? -1 : 0));
    const __m128 zero = _mm_setzero_ps(), top = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    for (; k + 2 <= n; k += 2) {
        __m128i px[2];
        for (int j = 0; j < 2; ++j) {
            __m128 v = _mm_add_ps(start, _mm_mul_ps(step, _mm_set1_ps(static_cast<float>(k + j))));
            if (in.perspective) {
                __m128 d = _mm_mul_ps(v, _mm_set1_ps(buf.invw[k + j]));
                // Takes the divided value where the mask is set and the plain one elsewhere.
                v = _mm_or_ps(_mm_and_ps(divide, d), _mm_andnot_ps(divide, v));
            }
            // The operand order matters: _mm_max_ps returns its second operand when the first is
            // NaN, so NaN becomes 0 as in ToByte.
            v = _mm_min_ps(_mm_max_ps(v, zero), top);
            px[j] = _mm_cvttps_epi32(_mm_add_ps(v, half));
        }
        // Narrows two pixels from 32 to 16 bits per channel, then to bytes; the low eight bytes
        // hold both pixels.
        __m128i w = _mm_packs_epi32(px[0], px[1]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(w, w));
    }
#endif
    // Takes the odd last pixel after the paired loop, or the whole span without SSE2.
    for (; k < n; ++k) {
        float fk = static_cast<float>(k), iw = in.perspective ? buf.invw[k] : 1.0f;
        out[k] = (ToByte(RampAt(r[3], fk, iw)) << 24) | (ToByte(RampAt(r[2], fk, iw)) << 16) |
                 (ToByte(RampAt(r[1], fk, iw)) << 8) | ToByte(RampAt(r[0], fk, iw));
    }
}

// The vector path uses aligned loads and stores, so out and invw must be 16-byte aligned.
void FillRamp(const Ramp& r, const float* invw, float* out, int n) {
    int k = 0;
    // A constant ramp never touches invw, which is filled only for perspective triangles.
    if (r.step == 0.0f && !r.divide) {
        for (; k < n; ++k) out[k] = r.start;
        return;
    }
#if defined(__SSE2__)
    const __m128 start = _mm_set1_ps(r.start), step = _mm_set1_ps(r.step), four = _mm_set1_ps(4.0f);
    __m128 fk = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);  // pixel indices stay exact in float
    for (; k + 4 <= n; k += 4, fk = _mm_add_ps(fk, four)) {
        __m128 v = _mm_add_ps(start, _mm_mul_ps(step, fk));
        if (r.divide) v = _mm_mul_ps(v, _mm_load_ps(invw + k));
        _mm_store_ps(out + k, v);
    }
#endif
    for (; k < n; ++k) out[k] = RampAt(r, static_cast<float>(k), r.divide ? invw[k] : 1.0f);
}

// Normalised u and v of one pixel anywhere in the triangle (for level of detail).
void CoordAt(const Interpolants& in, int stage, bool projected, float x, float y, float& u, float& v) {
    float iw = 1.0f;
    if (in.perspective) {
        // This is the interpolated rhw, evaluated at any position rather than along the current
        // span.
        float w = in.w.base + in.w.dx * (x - in.ox) + in.w.dy * (y - in.oy);
        iw = 1.0f / w;
    }
    auto value = [&](int attr) {
        // As in MakeRamp, a constant attribute has no rhw factor to remove.
        if (in.constantAttrs & (1u << attr)) return in.attr[attr].base;
        const Plane& p = in.attr[attr];
        float f = p.base + p.dx * (x - in.ox) + p.dy * (y - in.oy);
        return in.perspective ? f * iw : f;
    };
    u = value(kTex0U + 3 * stage);
    v = value(kTex0V + 3 * stage);
    if (projected) {
        float q = value(kTex0Q + 3 * stage);
        // A zero q yields coordinates of 0 rather than infinities.
        float iq = q != 0.0f ? 1.0f / q : 0.0f;
        u *= iq;
        v *= iq;
    }
}

// Prepares one stage for its sampler in one of two ways: as filled coordinate arrays, or as start
// and step values the sampler evaluates itself. Needs buf.invw for perspective triangles.
void InterpolateCoords(const PixelPipeline& pipe, SpanBuffers& buf, const Interpolants& in, int stage,
                       int n) {
    const StageSetup& ss = pipe.stages[stage];
    float* u = buf.u[stage];
    float* v = buf.v[stage];
    Ramp ru = MakeRamp(in, kTex0U + 3 * stage, buf.x, buf.y);
    Ramp rv = MakeRamp(in, kTex0V + 3 * stage, buf.x, buf.y);
    SpanBuffers::CoordRamps& hand = buf.ramps[stage];
    if (ss.cube) {
        // The flag stays in the shared buffers between spans, so it must be cleared here or the
        // sampler could pick up ramps of an earlier span.
        hand.active = false;
        FillRamp(ru, buf.invw, u, n);
        FillRamp(rv, buf.invw, v, n);
        FillRamp(MakeRamp(in, kTex0W + stage, buf.x, buf.y), buf.invw, buf.w[stage], n);
        return;
    }
    // Ramps work only if the coordinates are linear along the span, so any division by w or q
    // rules them out, as does a stage that needs a level of detail.
    hand.active = !ru.divide && !rv.divide && !ss.projected && !ss.needsLod && ss.takesRamps;
    if (hand.active) {
        // The sampler evaluates start + step * k itself, exactly as FillRamp would.
        hand.uStart = ru.start;
        hand.uStep = ru.step;
        hand.vStart = rv.start;
        hand.vStep = rv.step;
        return;
    }
    FillRamp(ru, buf.invw, u, n);
    FillRamp(rv, buf.invw, v, n);
    if (ss.projected) {
        Ramp q = MakeRamp(in, kTex0Q + 3 * stage, buf.x, buf.y);
        for (int k = 0; k < n; ++k) {
            float qk = RampAt(q, static_cast<float>(k), q.divide ? buf.invw[k] : 1.0f);
            float iq = qk != 0.0f ? 1.0f / qk : 0.0f;
            u[k] *= iq;
            v[k] *= iq;
        }
    }
    // Affine, unprojected stages have one level for the whole triangle, which DrawTriangle stored
    // in in.lod.
    bool perPixelLod = ss.needsLod && (in.perspective || ss.projected);
    if (!perPixelLod) return;
    // Level of detail from the coordinates one pixel right and one row down.
    float fy = static_cast<float>(buf.y);
    for (int k = 0; k < n; ++k) {
        float fx = static_cast<float>(buf.x + k);
        float u0, v0, u1, v1, u2, v2;
        // The three positions are evaluated from the planes and not from neighbouring array
        // entries, so the last pixel of a span needs no special case.
        CoordAt(in, stage, ss.projected, fx, fy, u0, v0);
        CoordAt(in, stage, ss.projected, fx + 1.0f, fy, u1, v1);
        CoordAt(in, stage, ss.projected, fx, fy + 1.0f, u2, v2);
        buf.lod[stage][k] = ComputeLod(*ss.texture, u1 - u0, v1 - v0, u2 - u0, v2 - v0);
    }
}

// Fog factors of a span: per pixel from z or w with table fog, else the
// interpolated vertex factor.
void FogSpan(const PixelPipeline& pipe, SpanBuffers& buf, const Interpolants& in, int n) {
    alignas(16) float factor[kSpan];
    const RasterState& st = *pipe.state;
    if (pipe.fogTableMode != D3DFOG_NONE) {
        float z0 = SpanStart(in.z, in, buf.x, buf.y), dz = in.z.dx;
        for (int k = 0; k < n; ++k) {
            // invw holds w per pixel in perspective triangles; otherwise w is the same everywhere
            // and comes from flatW.
            float d =
                pipe.fogOnW ? (in.perspective ? buf.invw[k] : in.flatW) : z0 + dz * static_cast<float>(k);
            factor[k] = FogFactor(pipe.fogTableMode, d, st.fogStart, st.fogEnd, st.fogDensity);
        }
    } else {
        Ramp r = MakeRamp(in, kFog, buf.x, buf.y);
        for (int k = 0; k < n; ++k) {
            float f = RampAt(r, static_cast<float>(k), r.divide ? buf.invw[k] : 1.0f);
            // Clamps to 0..1; a NaN fails the first comparison and becomes 0.
            factor[k] = f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;
        }
    }
    BlendFogSpan(pipe, buf, factor, n);
}

// True when any of the n mask bytes is set.
bool AnySet(const std::uint8_t* mask, int n) {
    int k = 0;
    std::uint8_t any = 0;
#if defined(__SSE2__)
    __m128i acc = _mm_setzero_si128();
    for (; k + 16 <= n; k += 16)
        acc = _mm_or_si128(acc, _mm_load_si128(reinterpret_cast<const __m128i*>(mask + k)));
    // The compare marks zero bytes, so a movemask of 0xFFFF means no mask byte was set in the
    // vector part.
    any = _mm_movemask_epi8(_mm_cmpeq_epi8(acc, _mm_setzero_si128())) != 0xFFFF;
#endif
    for (; k < n; ++k) any = static_cast<std::uint8_t>(any | mask[k]);
    return any != 0;
}

// mask[k] &= other[k] over the span (both 16-byte aligned).
void AndMask(std::uint8_t* mask, const std::uint8_t* other, int n) {
    int k = 0;
#if defined(__SSE2__)
    for (; k + 16 <= n; k += 16) {
        __m128i* p = reinterpret_cast<__m128i*>(mask + k);
        _mm_store_si128(
            p, _mm_and_si128(_mm_load_si128(p), _mm_load_si128(reinterpret_cast<const __m128i*>(other + k))));
    }
#endif
    for (; k < n; ++k) mask[k] = static_cast<std::uint8_t>(mask[k] & other[k]);
}

}  // namespace

// Callers must set buf.in, buf.x and buf.y first and pass at most kSpan pixels. Depth and stencil
// are tested before any interpolation, so hidden spans cost little.
void ShadeSpan(const PixelPipeline& pipe, SpanBuffers& buf, int n) {
    const Interpolants& in = *buf.in;
    DepthTestSpan(pipe, buf, n);
    if (pipe.depthSetup.test) {
        const bool any = AnySet(buf.mask, n);
        // With no surviving pixel and no stencil there is nothing left to update.
        if (!any && !pipe.depthSetup.stencil) return;
        // With alpha testing on, the full path is taken even for an empty mask, because the alpha
        // result has to be computed first.
        if (!any && !pipe.alphaTest) {
            // Only stencil fail and depth-fail updates remain; no colour is needed.
            std::memset(buf.alphaOk, 1, static_cast<std::size_t>(n));
            DepthWriteSpan(pipe, buf, n);
            return;
        }
    }
    // Must precede the colour, texture and fog steps, which multiply by buf.invw.
    if (in.perspective) InterpolateW(buf, in, n);
    if (pipe.needDiffuse) InterpolateColor(buf, in, kDiffuseR, buf.diffuse, n);
    if (pipe.needSpecular) InterpolateColor(buf, in, kSpecularR, buf.specular, n);
    for (int s = 0; s < kStages; ++s) {
        const StageSetup& ss = pipe.stages[s];
        // A cascade ends at its first disabled stage; a pixel program samples any stage it loads.
        if (!ss.enabled && !pipe.state->pixelProgram) break;
        if (!ss.sampled) continue;
        InterpolateCoords(pipe, buf, in, s, n);
        ss.sample(pipe, s, buf, n);
    }
    // Runs after the sampling loop, so the texels of the stages in use are available, and before
    // fog, which blends over the combined colour.
    pipe.combine(pipe, buf, n);
    if (pipe.fog) FogSpan(pipe, buf, in, n);
    if (pipe.alphaTest || pipe.depthSetup.test) {
        // The alpha test runs before DepthWriteSpan so that its result is known when depth and
        // stencil are updated.
        AlphaTestSpan(pipe, buf, n);
        DepthWriteSpan(pipe, buf, n);
        // Narrowed only after DepthWriteSpan, which therefore still sees the mask of the depth
        // test alone; the output merger then gets the pixels that passed both tests.
        if (pipe.alphaTest) AndMask(buf.mask, buf.alphaOk, n);
    }
    pipe.write(pipe, buf, n);
}

}  // namespace varnok::platform::raster::detail
