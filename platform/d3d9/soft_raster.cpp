// The software rasteriser's entry points: clearing, building the per-draw
// pixel pipeline from the state snapshot, fetching the vertex range a draw
// uses, and assembling points, lines and triangles.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/soft_raster_internal.h"

namespace varnok::platform::raster {

using namespace detail;

namespace {

// At three vertices a primitive this allows at most 50,331,648 vertex numbers, so corner numbers
// such as 3 * i + 2 in Assemble stay well inside 32 bits.
constexpr std::uint32_t kMaxPrimitives = 1u << 24;

// `which` is 0, 1 or 2. Argument 0 is the third operand that just the multiply-add and lerp
// operations take; the other operations fall to the default and count as reading arguments 1 and
// 2.
bool UsesArg(std::uint32_t op, int which) {
    switch (op) {
        case D3DTOP_DISABLE:
            return false;
        case D3DTOP_SELECTARG1:
            return which == 1;
        case D3DTOP_SELECTARG2:
            return which == 2;
        case D3DTOP_MULTIPLYADD:
        case D3DTOP_LERP:
            return true;
        default:
            return which != 0;
    }
}

// The mask strips the modifier bits, so a complemented or alpha-replicated texture argument still
// counts as a read of the texture. Arguments the operation ignores are skipped even if they name
// the source.
bool ReadsSource(std::uint32_t op, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2,
                 std::uint32_t source) {
    return (UsesArg(op, 0) && (a0 & D3DTA_SELECTMASK) == source) ||
           (UsesArg(op, 1) && (a1 & D3DTA_SELECTMASK) == source) ||
           (UsesArg(op, 2) && (a2 & D3DTA_SELECTMASK) == source);
}

// Colour and alpha are computed by separate operations, and a read by either one is enough.
bool StageReads(const RasterStage& st, std::uint32_t source) {
    return ReadsSource(st.colorOp, st.colorArg0, st.colorArg1, st.colorArg2, source) ||
           ReadsSource(st.alphaOp, st.alphaArg0, st.alphaArg1, st.alphaArg2, source);
}

// The two texture-alpha blends take their factor from the texture even when no argument names it,
// so looking at the arguments alone would leave such a stage unsampled.
bool StageReadsTexture(const RasterStage& st) {
    auto blendsTexture = [](std::uint32_t op) {
        return op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM;
    };
    return StageReads(st, D3DTA_TEXTURE) || blendsTexture(st.colorOp) || blendsTexture(st.alphaOp);
}

// One bad level refuses the whole texture, whichever level the draw would sample. The count is
// checked first because it bounds the walk over `levels`.
bool TextureUsable(const RasterTexture& tex) {
    if (tex.levelCount < 1 || tex.levelCount > RasterTexture::kMaxLevels) return false;
    for (int i = 0; i < tex.levelCount; ++i) {
        const RasterSurface& s = tex.levels[i];
        if (!IsSurfaceUsable(s) || !IsTextureFormatSupported(s.format)) return false;
    }
    return true;
}

// Whatever is neither none nor point counts as linear, anisotropic filtering included.
bool IsLinearFilter(std::uint32_t f) {
    return f != D3DTEXF_NONE && f != D3DTEXF_POINT;
}

// Scissor rectangle of the viewport within the target surfaces.
void SetClipRect(PixelPipeline& pipe, const RasterViewport& vp, bool withDepth) {
    // The sums are made in 64 bits because x + width could overflow 32. A viewport at x = -10 with
    // width 100 on a 640 wide target gives the range 0..90, end excluded.
    std::int64_t x0 = std::max<std::int64_t>(vp.x, 0), y0 = std::max<std::int64_t>(vp.y, 0);
    std::int64_t x1 =
        std::min<std::int64_t>(static_cast<std::int64_t>(vp.x) + std::max(vp.width, 0), pipe.color.width);
    std::int64_t y1 =
        std::min<std::int64_t>(static_cast<std::int64_t>(vp.y) + std::max(vp.height, 0), pipe.color.height);
    // A depth buffer smaller than the colour target limits the drawing too, or its rows would be
    // overrun.
    if (withDepth) {
        x1 = std::min<std::int64_t>(x1, pipe.depth.width);
        y1 = std::min<std::int64_t>(y1, pipe.depth.height);
    }
    pipe.clipX0 = static_cast<int>(x0);
    pipe.clipY0 = static_cast<int>(y0);
    // A viewport wholly outside the target gives an empty rectangle instead of an inverted one;
    // the draw calls test for that and stop.
    pipe.clipX1 = static_cast<int>(std::max(x1, x0));
    pipe.clipY1 = static_cast<int>(std::max(y1, y0));
}

// The exclusion cut to the scissor; none for a draw that writes depth or
// stencil (leaving pixels out would change those buffers).
void SetExclusion(PixelPipeline& pipe, const RasterRect& r, bool writesDepthOrStencil) {
    // Reads the clip rectangle, so SetClipRect has to run first. An exclusion that misses the
    // scissor ends up with start >= end and is switched off.
    pipe.exclX0 = std::max(r.x1, pipe.clipX0);
    pipe.exclY0 = std::max(r.y1, pipe.clipY0);
    pipe.exclX1 = std::min(r.x2, pipe.clipX1);
    pipe.exclY1 = std::min(r.y2, pipe.clipY1);
    pipe.exclude = !writesDepthOrStencil && pipe.exclX0 < pipe.exclX1 && pipe.exclY0 < pipe.exclY1;
}

// Validates targets and textures and turns the state into the choices made once per draw. The
// pipeline keeps pointers into `st` and its textures, so these must outlive the draw. The
// samplers, combiner and writer are picked last because their choosers are handed the pipeline and
// need its fields filled in.
RasterResult BuildPipeline(const RasterTargets& targets, const RasterState& st, bool forceGeneric,
                           PixelPipeline& pipe) {
    pipe = PixelPipeline{};
    pipe.state = &st;
    pipe.forceGeneric = forceGeneric;
    pipe.color = targets.color;
    if (!IsSurfaceUsable(targets.color) || !IsColorTargetFormatSupported(targets.color.format))
        return RasterResult::kInvalidCall;
    bool hasDepth = targets.depth.bits != nullptr;
    if (hasDepth) {
        DepthLayout layout = GetDepthLayout(targets.depth.format);
        if (!layout.valid || !IsSurfaceUsable(targets.depth)) return RasterResult::kInvalidCall;
        pipe.depth = targets.depth;
        DepthSetup& ds = pipe.depthSetup;
        ds.format = targets.depth.format;
        ds.bytes = layout.bytes;
        ds.shift = layout.shift;
        ds.stencilBits = layout.stencilBits;
        ds.zTest = st.zEnable != D3DZB_FALSE;
        // Switching the depth test off also switches depth writes off, as Direct3D defines it; to
        // write without testing, a caller sets the compare function to always.
        ds.zWrite = ds.zTest && st.zWriteEnable;
        ds.zFunc = st.zFunc;
        // Stencil state is ignored on a format that has no stencil bits.
        ds.stencil = st.stencilEnable && layout.stencilBits > 0;
        ds.test = ds.zTest || ds.stencil;
        // From here on the flag means that the buffer takes part in this draw. One that is bound
        // but neither tested nor stencilled must not shrink the scissor.
        hasDepth = ds.test;
    }
    SetClipRect(pipe, st.viewport, hasDepth);
    SetExclusion(pipe, st.exclusion, pipe.depthSetup.zWrite || pipe.depthSetup.stencil);
    // Scale and offset that take 0..1 onto the viewport's depth range: minZ 0.25 and maxZ 0.75
    // give 0.5 and 0.25, so 1 lands on 0.75.
    pipe.zScale = st.viewport.maxZ - st.viewport.minZ;
    pipe.zOffset = st.viewport.minZ;

    bool specular = false;
    const std::uint32_t programTextures = st.pixelProgram ? PixelProgramTextureMask(*st.pixelProgram) : 0;
    for (int s = 0; s < kStages; ++s) {
        const RasterStage& rs = st.stages[s];
        StageSetup& ss = pipe.stages[s];
        ss.state = &rs;
        if (st.pixelProgram) {
            // A program samples the stages it loads; the others take no part.
            if (!(programTextures >> s & 1u)) continue;
        } else {
            // The first disabled colour operation ends the cascade; later stages keep their
            // defaults even if they are set up.
            if (rs.colorOp == D3DTOP_DISABLE) break;
            specular = specular || StageReads(rs, D3DTA_SPECULAR);
            // The stage still combines colours but samples nothing, so a texture left bound to it
            // is not validated and cannot fail the draw.
            if (!StageReadsTexture(rs)) {
                ss.enabled = true;
                continue;
            }
        }
        ss.enabled = true;
        ss.sampled = true;
        ss.projected = (rs.textureTransformFlags & D3DTTFF_PROJECTED) != 0;
        // Without a texture the stage still counts as sampled and `ss.texture` keeps its default.
        if (rs.texture) {
            if (!TextureUsable(*rs.texture)) return RasterResult::kInvalidCall;
            ss.texture = rs.texture;
            if (rs.texture->cubeFaces) {
                // The faces are textures of their own, so each of the six is checked with its
                // levels.
                for (int f = 0; f < 6; ++f) {
                    if (!TextureUsable(rs.texture->cubeFaces[f])) return RasterResult::kInvalidCall;
                }
                // A direction needs no projective divide and the faces no level choice.
                ss.cube = true;
                ss.projected = false;
                continue;
            }
            // Clamping to 64 before the cast keeps a huge unsigned level from turning negative:
            // 0xFFFFFFFF on a texture of 5 levels becomes 64 and then 4, the last level.
            int base = std::min<int>(static_cast<int>(std::min<std::uint32_t>(rs.maxMipLevel, 64)),
                                     rs.texture->levelCount - 1);
            // With the base on the last level there is nothing smaller to choose, so mip filtering
            // is dropped.
            bool mips = rs.mipFilter != D3DTEXF_NONE && base < rs.texture->levelCount - 1;
            // The level of detail also decides between minification and magnification, so it is
            // needed without mips when one of the two filters is linear and the other is not.
            ss.needsLod = mips || IsLinearFilter(rs.minFilter) != IsLinearFilter(rs.magFilter);
        }
    }
    pipe.specularAdd = st.specularEnable;
    pipe.needSpecular = specular || pipe.specularAdd;
    const StageSetup& s0 = pipe.stages[0];
    // True if the pixel is exactly the texel of stage 0 in colour and alpha. The diffuse colour
    // then has no influence and need not be interpolated.
    bool textureOnly = s0.enabled && !pipe.stages[1].enabled && !pipe.specularAdd && s0.sampled &&
                       s0.state->colorOp == D3DTOP_SELECTARG1 && s0.state->colorArg1 == D3DTA_TEXTURE &&
                       s0.state->alphaOp == D3DTOP_SELECTARG1 && s0.state->alphaArg1 == D3DTA_TEXTURE;
    pipe.needDiffuse =
        !textureOnly || forceGeneric || st.pixelProgram;  // the general combiner reads it always
    if (st.pixelProgram) {
        // The program's r0 is already the final colour, so no specular is added after it, but the
        // program may read the second vertex colour and that must be supplied.
        pipe.specularAdd = false;
        pipe.needSpecular = true;
    }
    pipe.flat = st.shadeMode == D3DSHADE_FLAT;
    // A test that passes for every pixel is treated as no test at all.
    pipe.alphaTest = st.alphaTestEnable && st.alphaFunc != D3DCMP_ALWAYS;
    pipe.alphaRef = st.alphaRef & 0xFFu;
    pipe.alphaFunc = st.alphaFunc;
    for (int s = 0; s < kStages; ++s)
        if (pipe.stages[s].sampled) {
            // Runs after the stage loop because the chooser is given the whole pipeline; the ramp
            // flag depends on the sampler just chosen.
            pipe.stages[s].sample = ChooseSampler(pipe, s);
            pipe.stages[s].takesRamps = SamplerTakesRamps(pipe.stages[s].sample);
        }
    pipe.combine = st.pixelProgram ? CombinePixelProgram : ChooseCombiner(pipe);
    pipe.write = ChooseWriter(pipe);
    return RasterResult::kOk;
}

// Number of vertices (or indices) `count` primitives of `type` consume; 0 for an unknown type.
std::uint64_t VerticesFor(std::uint32_t type, std::uint32_t count) {
    // Widened first: 2,000,000,000 triangles need 6,000,000,000 vertices, which would wrap in 32
    // bits. Strips and fans answer 1 or 2 even for zero primitives, so callers test the primitive
    // count separately.
    std::uint64_t p = count;
    switch (type) {
        case D3DPT_POINTLIST:
            return p;
        case D3DPT_LINELIST:
            return 2 * p;
        case D3DPT_LINESTRIP:
            return p + 1;
        case D3DPT_TRIANGLELIST:
            return 3 * p;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
            return p + 2;
        default:
            return 0;
    }
}

// The stream vertex numbers a draw uses, in primitive order.
RasterResult ResolveVertexNumbers(const RasterDraw& draw, std::uint64_t needed,
                                  std::vector<std::int64_t>& out) {
    // The vector is reused between draws, so it is cut or grown to exactly this draw's length.
    out.resize(needed);
    if (!draw.indices) {
        for (std::uint64_t i = 0; i < needed; ++i)
            out[i] = static_cast<std::int64_t>(draw.startVertex) + static_cast<std::int64_t>(i);
        return RasterResult::kOk;
    }
    if (draw.indexFormat != D3DFMT_INDEX16 && draw.indexFormat != D3DFMT_INDEX32)
        return RasterResult::kInvalidCall;
    // Summed in 64 bits so a large start cannot wrap past the check. The end may touch the count:
    // start 3 plus 3 needed in a buffer of 6 indices passes, start 4 does not.
    if (static_cast<std::uint64_t>(draw.startIndex) + needed > draw.indexCount)
        return RasterResult::kOutOfRange;
    const std::uint8_t* p = static_cast<const std::uint8_t*>(draw.indices);
    for (std::uint64_t i = 0; i < needed; ++i) {
        std::uint64_t at = draw.startIndex + i;
        std::uint32_t idx;
        if (draw.indexFormat == D3DFMT_INDEX16) {
            std::uint16_t v;
            // Copied bytewise because the index pointer comes untyped and promises no alignment.
            std::memcpy(&v, p + 2 * at, 2);
            idx = v;
        } else {
            std::memcpy(&idx, p + 4 * at, 4);
        }
        // Signed 64-bit arithmetic keeps a negative sum negative instead of wrapping to a large
        // valid-looking number, so the later range checks can refuse it.
        out[i] = static_cast<std::int64_t>(draw.baseVertex) + idx;
    }
    return RasterResult::kOk;
}

// Declared without a body, so a new vertex type needs its own specialisation before Assemble can
// link with it.
template <typename V>
void CopyColors(V& to, const V& from);
template <>
void CopyColors(ScreenVertex& to, const ScreenVertex& from) {
    // Relies on the colour attributes lying side by side; an attribute inserted between these two
    // would be copied under flat shading as well.
    for (int k = kDiffuseR; k <= kSpecularA; ++k) to.attr[k] = from.attr[k];
}
template <>
void CopyColors(RasterClipVertex& to, const RasterClipVertex& from) {
    for (int k = 0; k < 4; ++k) {
        to.diffuse[k] = from.diffuse[k];
        to.specular[k] = from.specular[k];
    }
}

// Walks the primitives of a draw over already processed vertices.
template <typename V, typename TriFn, typename LineFn, typename PointFn>
void Assemble(const PixelPipeline& pipe, std::uint32_t type, std::uint32_t count, const V* v,
              const std::uint32_t* slot, TriFn tri, LineFn line, PointFn point) {
    bool flat = pipe.flat;
    // `provoking` counts corners of this triangle (0..2) in the order passed, not vertices of the
    // draw.
    auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, int provoking) {
        if (!flat) {
            tri(v[slot[a]], v[slot[b]], v[slot[c]]);
            return;
        }
        // Works on copies, since neighbouring primitives share vertices and a colour written into
        // `v` would leak into them.
        V t[3] = {v[slot[a]], v[slot[b]], v[slot[c]]};
        for (int i = 0; i < 3; ++i)
            if (i != provoking) CopyColors(t[i], t[provoking]);
        tri(t[0], t[1], t[2]);
    };
    auto segment = [&](std::uint32_t a, std::uint32_t b, bool last) {
        if (!flat) {
            line(v[slot[a]], v[slot[b]], last);
            return;
        }
        V t[2] = {v[slot[a]], v[slot[b]]};
        // A flat line takes the colours of its first vertex.
        CopyColors(t[1], t[0]);
        line(t[0], t[1], last);
    };
    bool lastPixel = pipe.state->lastPixel;
    for (std::uint32_t i = 0; i < count; ++i) {
        switch (type) {
            case D3DPT_POINTLIST:
                point(v[slot[i]]);
                break;
            case D3DPT_LINELIST:
                segment(2 * i, 2 * i + 1, lastPixel);
                break;
            case D3DPT_LINESTRIP:
                // Only the final segment may draw its end pixel; the end of an earlier one is the
                // start of the next and would be drawn twice. With 3 segments the flag can be true
                // just for i = 2.
                segment(i, i + 1, lastPixel && i + 1 == count);
                break;
            case D3DPT_TRIANGLELIST:
                triangle(3 * i, 3 * i + 1, 3 * i + 2, 0);
                break;
            // The provoking corner is vertex i in both orders, because the swap touches only the
            // other two: triangle 1 is passed as 1, 3, 2.
            case D3DPT_TRIANGLESTRIP:
                // Odd triangles swap their last two corners so every triangle keeps the strip's winding.
                if (i & 1)
                    triangle(i, i + 2, i + 1, 0);
                else
                    triangle(i, i + 1, i + 2, 0);
                break;
            case D3DPT_TRIANGLEFAN:
                // The provoking corner is i + 1, the second one passed. Taking the shared corner 0
                // would give a whole flat fan a single colour.
                triangle(0, i + 1, i + 2, 1);
                break;
            default:
                break;
        }
    }
}

// Points are kept or dropped whole by their centre, with the Direct3D volume 0 <= z <= w and x, y
// within -w..w. The test w > 0 comes first and removes points behind the eye; a NaN coordinate
// fails the comparisons and is dropped too.
bool InsideFrustum(const RasterClipVertex& v) {
    const float* p = v.position;
    return p[3] > 0.0f && p[2] >= 0.0f && p[2] <= p[3] && p[0] >= -p[3] && p[0] <= p[3] && p[1] >= -p[3] &&
           p[1] <= p[3];
}

// Triangles and lines are clipped before they reach the screen, while a point is only tested and
// then projected.
void DrawProcessedClip(const PixelPipeline& pipe, SpanBuffers& buf, std::uint32_t type, std::uint32_t count,
                       const RasterClipVertex* v, const std::uint32_t* slot) {
    Assemble(
        pipe, type, count, v, slot,
        [&](const RasterClipVertex& a, const RasterClipVertex& b, const RasterClipVertex& c) {
            ClipAndDrawTriangle(pipe, buf, a, b, c);
        },
        [&](const RasterClipVertex& a, const RasterClipVertex& b, bool last) {
            ClipAndDrawLine(pipe, buf, a, b, last);
        },
        [&](const RasterClipVertex& a) {
            if (InsideFrustum(a)) DrawPoint(pipe, buf, ToScreen(pipe, a));
        });
}

// These vertices are already in screen space, so lines and points go straight to drawing and only
// triangles pass through a clipping step.
void DrawProcessedScreen(const PixelPipeline& pipe, SpanBuffers& buf, std::uint32_t type, std::uint32_t count,
                         const ScreenVertex* v, const std::uint32_t* slot) {
    Assemble(
        pipe, type, count, v, slot,
        [&](const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
            ClipAndDrawScreenTriangle(pipe, buf, a, b, c);
        },
        [&](const ScreenVertex& a, const ScreenVertex& b, bool last) { DrawLine(pipe, buf, a, b, last); },
        [&](const ScreenVertex& a) { DrawPoint(pipe, buf, a); });
}

// Moves the encoded depth to its place in the stored word: with a shift of 8, 0xFFFFFF becomes
// 0xFFFFFF00 and leaves the low byte free for stencil.
std::uint32_t StoredDepthValue(const DepthLayout& layout, float z) {
    return EncodeDepthBits(layout, z) << layout.shift;
}

}  // namespace

// Working memory kept between draws so the vectors can reuse their storage. Draws overwrite it, so
// one rasteriser must not run two draws at once. `single` serves sparse indices in Draw, and
// `staged` holds the adjusted vertices of DrawClipVertices.
struct SoftRasterizer::Scratch {
    SpanBuffers buf;
    ProcessedVertices verts;
    ProcessedVertices single;
    std::vector<std::int64_t> numbers;
    std::vector<std::uint32_t> slots;
    std::vector<RasterClipVertex> staged;
    bool forceGeneric = false;
};

// The rasteriser owns the scratch through a plain pointer, which the destructor releases.
SoftRasterizer::SoftRasterizer() : scratch_(new Scratch) {}
SoftRasterizer::~SoftRasterizer() {
    delete scratch_;
}

// Read when a draw builds its pipeline, so a change takes effect with the next draw.
void SoftRasterizer::SetForceGenericPaths(bool on) {
    scratch_->forceGeneric = on;
}

std::uint64_t SoftRasterizer::PixelsShaded() const {
    return scratch_->buf.pixelsShaded;
}

namespace {

// `count` 32-bit words from `row` on, each set to `value`, four at a time.
void FillWords32(std::uint8_t* row, std::int32_t count, std::uint32_t value) {
    std::int32_t x = 0;
#if defined(__SSE2__)
    const __m128i v4 = _mm_set1_epi32(static_cast<int>(value));
    // The unaligned store is needed because `row` may start at any pixel. For a count of 7 this
    // loop writes four words and leaves three to the loop below, which does everything when SSE2
    // is absent.
    for (; x + 4 <= count; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4 * std::ptrdiff_t{x}), v4);
#endif
    for (; x < count; ++x) std::memcpy(row + 4 * static_cast<std::ptrdiff_t>(x), &value, 4);
}

// `count` 32-bit words from `row` on, each set to (word & keep) | value.
void KeepWords32(std::uint8_t* row, std::int32_t count, std::uint32_t keep, std::uint32_t value) {
    std::int32_t x = 0;
#if defined(__SSE2__)
    const __m128i k4 = _mm_set1_epi32(static_cast<int>(keep)), v4 = _mm_set1_epi32(static_cast<int>(value));
    for (; x + 4 <= count; x += 4) {
        __m128i* p = reinterpret_cast<__m128i*>(row + 4 * std::ptrdiff_t{x});
        // With keep 0x000000FF and value 0xFFFFFF00 the word 0x12345678 becomes 0xFFFFFF78.
        // `value` must have no bits inside `keep`, or they would mix with the old ones.
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(p), k4), v4));
    }
#endif
    for (; x < count; ++x) {
        std::uint8_t* p = row + 4 * static_cast<std::ptrdiff_t>(x);
        std::uint32_t old;
        std::memcpy(&old, p, 4);
        std::uint32_t v = (old & keep) | value;
        std::memcpy(p, &v, 4);
    }
}

// `count` depth words of `bytes` (2 or 4) bytes, each set to `value`.
void FillDepthRow(std::uint8_t* row, std::int32_t count, std::int32_t bytes, std::uint32_t value) {
    if (bytes == 2) {
        const std::uint8_t lo = static_cast<std::uint8_t>(value);
        const std::uint8_t hi = static_cast<std::uint8_t>(value >> 8);
        // A value with two equal bytes, such as 0xFFFF or 0, can be filled bytewise.
        if (lo == hi) {
            std::memset(row, lo, static_cast<std::size_t>(count) * 2);
            return;
        }
        for (std::int32_t x = 0; x < count; ++x) {
            row[2 * x] = lo;
            row[2 * x + 1] = hi;
        }
        return;
    }
    FillWords32(row, count, value);
}

}  // namespace

// Both targets are checked before the first write, so a refused clear leaves them unchanged. Depth
// and stencil share a stored word and are therefore merged into one `keep` mask and one `value`,
// applied in a single pass per rectangle.
RasterResult SoftRasterizer::Clear(const RasterTargets& targets, const RasterViewport& viewport,
                                   std::uint32_t flags, D3DCOLOR color, float z, std::uint32_t stencil,
                                   const RasterRect* rects, std::uint32_t rectCount) {
    bool clearColor = (flags & D3DCLEAR_TARGET) != 0;
    bool clearDepth = (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0;
    if (clearColor &&
        (!IsSurfaceUsable(targets.color) || !IsColorTargetFormatSupported(targets.color.format)))
        return RasterResult::kInvalidCall;
    DepthLayout layout = GetDepthLayout(targets.depth.format);
    if (clearDepth && (!layout.valid || !IsSurfaceUsable(targets.depth))) return RasterResult::kInvalidCall;

    // 8 stencil bits give 255 and a format without stencil gives 0.
    std::uint32_t stencilMax = (1u << layout.stencilBits) - 1u;
    std::uint32_t keep = 0xFFFFFFFFu;  // stored bits a depth clear leaves alone
    std::uint32_t value = 0;
    if (clearDepth) {
        // Shifting a 32-bit value by 32 is undefined, hence the separate case. For 24 bits at
        // shift 8 the field is 0xFFFFFF00.
        std::uint32_t depthField =
            layout.depthBits >= 32 ? 0xFFFFFFFFu : (((1u << layout.depthBits) - 1u) << layout.shift);
        if (flags & D3DCLEAR_ZBUFFER) {
            keep &= ~depthField;
            value |= StoredDepthValue(layout, z);
        }
        // Stencil is taken to occupy the lowest bits of the word. On a format without it the
        // request is ignored, and the depth pass is skipped if nothing else was asked for.
        if ((flags & D3DCLEAR_STENCIL) && layout.stencilBits > 0) {
            keep &= ~stencilMax;
            value |= stencil & stencilMax;
        }
    }
    RasterRect whole{viewport.x, viewport.y, viewport.x + viewport.width, viewport.y + viewport.height};
    // A null list or a count of zero means one rectangle, the whole viewport.
    std::uint32_t count = rects && rectCount ? rectCount : 1;
    for (std::uint32_t r = 0; r < count; ++r) {
        const RasterRect& in = rects && rectCount ? rects[r] : whole;
        // Rectangles are cut to the viewport and to zero here; the far edges are cut to each
        // target's size below, since colour and depth may differ in size.
        std::int32_t x0 = std::max({in.x1, whole.x1, 0}), y0 = std::max({in.y1, whole.y1, 0});
        std::int32_t x1 = std::min(in.x2, whole.x2), y1 = std::min(in.y2, whole.y2);
        if (clearColor) {
            std::int32_t cx1 = std::min(x1, targets.color.width), cy1 = std::min(y1, targets.color.height);
            bool is32 = targets.color.format == D3DFMT_A8R8G8B8 || targets.color.format == D3DFMT_X8R8G8B8;
            // The unused byte of X8R8G8B8 is stored as opaque alpha: 0x00102030 is written as
            // 0xFF102030.
            std::uint32_t c32 = targets.color.format == D3DFMT_X8R8G8B8 ? (color | 0xFF000000u) : color;
            for (std::int32_t y = y0; y < cy1; ++y) {
                if (is32) {
                    std::uint8_t* row =
                        targets.color.bits + static_cast<std::ptrdiff_t>(y) * targets.color.pitch;
                    // The test keeps an empty range from forming a row address and a negative
                    // count.
                    if (x0 < cx1) FillWords32(row + 4 * static_cast<std::ptrdiff_t>(x0), cx1 - x0, c32);
                } else {
                    // Other formats need a conversion from the 32-bit colour for each pixel.
                    for (std::int32_t x = x0; x < cx1; ++x) WritePixel(targets.color, x, y, color);
                }
            }
        }
        // A mask of all ones means no stored bit changes, so the pass is skipped.
        if (clearDepth && keep != 0xFFFFFFFFu) {
            std::int32_t dx1 = std::min(x1, targets.depth.width), dy1 = std::min(y1, targets.depth.height);
            for (std::int32_t y = y0; y < dy1; ++y) {
                std::uint8_t* row = targets.depth.bits + static_cast<std::ptrdiff_t>(y) * targets.depth.pitch;
                // Happens, for example, when depth and stencil of a 24 + 8 bit layout are cleared
                // together: 0xFFFFFF00 and 0xFF both leave the mask.
                if (keep == 0 && x0 < dx1) {
                    // Every stored bit is replaced: a bulk fill, nothing read.
                    FillDepthRow(row + static_cast<std::ptrdiff_t>(x0) * layout.bytes, dx1 - x0, layout.bytes,
                                 value);
                    continue;
                }
                if (layout.bytes == 4) {
                    // Some bits kept (the stencil of a depth-only clear): four words at a time.
                    if (x0 < dx1)
                        KeepWords32(row + 4 * static_cast<std::ptrdiff_t>(x0), dx1 - x0, keep, value);
                    continue;
                }
                for (std::int32_t x = x0; x < dx1; ++x) {
                    std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 2;
                    // Assembled low byte first, the order in which the two bytes are written back.
                    std::uint32_t old = static_cast<std::uint32_t>(p[0] | (p[1] << 8));
                    std::uint32_t v = (old & keep) | value;
                    p[0] = static_cast<std::uint8_t>(v);
                    p[1] = static_cast<std::uint8_t>(v >> 8);
                }
            }
        }
    }
    return RasterResult::kOk;
}

// Builds the pipeline, resolves which vertices are used, processes them into the scratch, and then
// assembles primitives through `slots`, which maps each corner of the draw to its processed
// vertex.
RasterResult SoftRasterizer::Draw(const RasterTargets& targets, const RasterState& state,
                                  const RasterVertexInput& input, const RasterDraw& draw) {
    std::uint64_t needed = VerticesFor(draw.primitiveType, draw.primitiveCount);
    // Zero vertices for a nonzero count can only mean an unknown primitive type.
    if (needed == 0 && draw.primitiveCount != 0) return RasterResult::kInvalidCall;
    // Must precede the resizes below, whose size grows with the primitive count.
    if (draw.primitiveCount > kMaxPrimitives) return RasterResult::kInvalidCall;
    PixelPipeline pipe;
    RasterResult r = BuildPipeline(targets, state, scratch_->forceGeneric, pipe);
    if (r != RasterResult::kOk) return r;
    VertexLayout layout = BuildVertexLayout(input);
    if (!layout.valid) return RasterResult::kInvalidCall;
    // Fog setup needs to know whether the vertices are pretransformed, so it waits for the layout;
    // the fused span is chosen last, from the completed pipeline.
    SetupFog(pipe, layout.pretransformed);
    ChooseFusedSpan(pipe);
    // An empty draw returns only here, so that bad targets, textures or vertex layouts are still
    // reported.
    if (draw.primitiveCount == 0) return RasterResult::kOk;

    Scratch& sc = *scratch_;
    r = ResolveVertexNumbers(draw, needed, sc.numbers);
    if (r != RasterResult::kOk) return r;
    // The list cannot be empty at this point, so both iterators may be dereferenced.
    auto [lo, hi] = std::minmax_element(sc.numbers.begin(), sc.numbers.end());
    std::int64_t first = *lo, range = *hi - *lo + 1;
    sc.slots.resize(needed);
    // Weighs processing some unused vertices against processing one at a time. A triangle with
    // indices 0, 100, 200 spans 201 <= 262 and takes the block; 0, 1, 1000 spans 1001 and does
    // not. The bound also makes the cast of `range` to 32 bits lossless.
    if (static_cast<std::uint64_t>(range) <= 2 * needed + 256) {
        // One contiguous block covers every vertex the draw uses.
        if (!ProcessVertices(state, input, layout, first, static_cast<std::uint32_t>(range), sc.verts))
            return RasterResult::kOutOfRange;
        // Slots count from the start of the block, so a vertex shared by several primitives is
        // processed once.
        for (std::uint64_t i = 0; i < needed; ++i)
            sc.slots[i] = static_cast<std::uint32_t>(sc.numbers[i] - first);
    } else {
        // Sparse indices: process each referenced vertex on its own.
        sc.verts.clip.clear();
        sc.verts.screen.clear();
        // A vertex named twice is processed twice here, which makes each slot simply its own
        // position in the list.
        for (std::uint64_t i = 0; i < needed; ++i) {
            if (!ProcessVertices(state, input, layout, sc.numbers[i], 1, sc.single))
                return RasterResult::kOutOfRange;
            // Only the list that matches the layout is filled, the same one the final dispatch
            // reads.
            if (layout.pretransformed)
                sc.verts.screen.push_back(sc.single.screen[0]);
            else
                sc.verts.clip.push_back(sc.single.clip[0]);
            sc.slots[i] = static_cast<std::uint32_t>(i);
        }
        sc.verts.pretransformed = layout.pretransformed;
    }
    // Tested after the vertices are processed, so an out-of-range draw is reported even when
    // nothing would be visible.
    if (pipe.clipX0 >= pipe.clipX1 || pipe.clipY0 >= pipe.clipY1) return RasterResult::kOk;
    if (layout.pretransformed)
        DrawProcessedScreen(pipe, sc.buf, draw.primitiveType, draw.primitiveCount, sc.verts.screen.data(),
                            sc.slots.data());
    else
        DrawProcessedClip(pipe, sc.buf, draw.primitiveType, draw.primitiveCount, sc.verts.clip.data(),
                          sc.slots.data());
    return RasterResult::kOk;
}

// Takes vertices already in clip space, so there is no vertex layout and no transformation, just a
// per-stage choice of texture coordinates before clipping. The caller's vertices are left
// unmodified.
RasterResult SoftRasterizer::DrawClipVertices(const RasterTargets& targets, const RasterState& state,
                                              const RasterClipVertex* vertices, std::size_t vertexCount,
                                              const RasterDraw& draw) {
    std::uint64_t needed = VerticesFor(draw.primitiveType, draw.primitiveCount);
    if (needed == 0 && draw.primitiveCount != 0) return RasterResult::kInvalidCall;
    if (draw.primitiveCount > kMaxPrimitives) return RasterResult::kInvalidCall;
    PixelPipeline pipe;
    RasterResult r = BuildPipeline(targets, state, scratch_->forceGeneric, pipe);
    if (r != RasterResult::kOk) return r;
    if (draw.primitiveCount == 0) return RasterResult::kOk;
    // Follows the empty-draw return, so a null array is accepted with zero primitives.
    if (!vertices) return RasterResult::kInvalidCall;
    SetupFog(pipe, true);
    ChooseFusedSpan(pipe);
    Scratch& sc = *scratch_;
    r = ResolveVertexNumbers(draw, needed, sc.numbers);
    if (r != RasterResult::kOk) return r;
    // One staged copy per corner, even for repeated indices.
    sc.staged.resize(needed);
    sc.slots.resize(needed);
    for (std::uint64_t i = 0; i < needed; ++i) {
        std::int64_t n = sc.numbers[i];
        // The negative test must come first, because the cast would turn -1 into a huge number.
        if (n < 0 || static_cast<std::uint64_t>(n) >= vertexCount) return RasterResult::kOutOfRange;
        const RasterClipVertex& src = vertices[n];
        RasterClipVertex& dst = sc.staged[i];
        dst = src;
        // A program writes coordinate sets; each stage reads the set it names.
        for (int s = 0; s < kStages; ++s) {
            const RasterStage& st = state.stages[s];
            // The low 16 bits hold the set number; the bits above them select coordinate
            // generation in Direct3D.
            std::uint32_t set = st.texCoordIndex & 0xFFFFu;
            // Reads from `src`, not `dst`: stage 1 may name set 0, which stage 0 has already
            // overwritten in the copy. A set number of kStages or more falls back to the stage's
            // own number.
            const float* tc =
                src.texCoord[set < static_cast<std::uint32_t>(kStages) ? set : static_cast<std::uint32_t>(s)];
            // The low byte is the coordinate count without the projection flag: 0x102 gives 2. A
            // count of 0 (transform disabled) or above 4 is treated as 4.
            std::uint32_t comps = st.textureTransformFlags & 0xFFu;
            ResolveStageCoordinates(st, tc, comps >= 1 && comps <= 4 ? comps : 4, false, dst.texCoord[s]);
        }
        sc.slots[i] = static_cast<std::uint32_t>(i);
    }
    // As in Draw, an empty scissor ends the call only after the indices have been checked.
    if (pipe.clipX0 >= pipe.clipX1 || pipe.clipY0 >= pipe.clipY1) return RasterResult::kOk;
    DrawProcessedClip(pipe, sc.buf, draw.primitiveType, draw.primitiveCount, sc.staged.data(),
                      sc.slots.data());
    return RasterResult::kOk;
}

}  // namespace varnok::platform::raster
