// Texture-stage combiner of the software rasteriser: the colour and alpha
// operations of each stage on 8-bit channels, the argument sources with
// their complement and alpha-replicate modifiers, and the specular add.
// The specialised combiners compute exactly what the general one does.
#include "platform/d3d9/soft_raster_internal.h"

namespace varnok::platform::raster::detail {

namespace {

// One pixel with a channel per word, each 0..255. The extra width lets sums and products exceed
// 255 before Sat brings them back.
struct Rgba {
    std::uint32_t r, g, b, a;
};

Rgba Unpack(std::uint32_t c) {
    return {(c >> 16) & 255u, (c >> 8) & 255u, c & 255u, c >> 24};
}
// Does not mask the channels: a value above 255 would spill into the neighbouring one, so
// everything stored in an Rgba has to be in range by then.
std::uint32_t Pack(const Rgba& c) {
    return (c.a << 24) | (c.r << 16) | (c.g << 8) | c.b;
}
std::uint32_t Sat(std::int32_t v) {
    return v < 0 ? 0u : (v > 255 ? 255u : static_cast<std::uint32_t>(v));
}

// What a stage can read for one pixel. CombineGeneric replaces `texture` before each stage and
// `current` after it; the other three stay the same through the whole chain.
struct Sources {
    Rgba diffuse, specular, texture, factor, current;
};

// Looks only at the selector bits; the modifier bits in the same word are left to ColorArg and
// AlphaArg.
Rgba Source(const Sources& src, std::uint32_t arg) {
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE:
            return src.diffuse;
        case D3DTA_CURRENT:
            return src.current;
        case D3DTA_TEXTURE:
            return src.texture;
        case D3DTA_TFACTOR:
            return src.factor;
        case D3DTA_SPECULAR:
            return src.specular;
        default:
            return {0, 0, 0, 0};  // temporary register and per-stage constants are not kept
    }
}

// An argument as the colour operation sees it.
Rgba ColorArg(const Sources& src, std::uint32_t arg) {
    Rgba c = Source(src, arg);
    // Replication comes before the complement, so both together give the inverted alpha: (10, 20,
    // 30) with alpha 200 becomes 200 in every channel and then 55.
    if (arg & D3DTA_ALPHAREPLICATE) c.r = c.g = c.b = c.a;
    if (arg & D3DTA_COMPLEMENT) c = {255u - c.r, 255u - c.g, 255u - c.b, 255u - c.a};
    return c;
}

// The replicate modifier is ignored because the alpha channel already is the alpha.
std::uint32_t AlphaArg(const Sources& src, std::uint32_t arg) {
    std::uint32_t a = Source(src, arg).a;
    return (arg & D3DTA_COMPLEMENT) ? 255u - a : a;
}

// One channel of an operation. `a1`, `a2`, `a0` are the channel's arguments,
// `alpha1` the first argument's alpha, `blend` the alpha the BLEND* ops use.
std::uint32_t Op(std::uint32_t op, std::uint32_t a1, std::uint32_t a2, std::uint32_t a0, std::uint32_t alpha1,
                 std::uint32_t blend) {
    // The arguments are 0..255 and so must be the result, since Pack does not clamp. Cases that
    // can leave the range go through Sat; the others stay inside it by their form.
    switch (op) {
        case D3DTOP_SELECTARG1:
            return a1;
        case D3DTOP_SELECTARG2:
            return a2;
        case D3DTOP_MODULATE:
            return Mul255(a1, a2);
        case D3DTOP_MODULATE2X:
            return Sat(static_cast<std::int32_t>(2 * Mul255(a1, a2)));
        case D3DTOP_MODULATE4X:
            return Sat(static_cast<std::int32_t>(4 * Mul255(a1, a2)));
        case D3DTOP_ADD:
            return Sat(static_cast<std::int32_t>(a1 + a2));
        case D3DTOP_ADDSIGNED:
            // 128 acts as zero for the second argument: 200 and 100 give 172. The 2X form doubles
            // after the bias is removed, here 344, and only then saturates to 255.
            return Sat(static_cast<std::int32_t>(a1 + a2) - 128);
        case D3DTOP_ADDSIGNED2X:
            return Sat(2 * (static_cast<std::int32_t>(a1 + a2) - 128));
        case D3DTOP_SUBTRACT:
            return Sat(static_cast<std::int32_t>(a1) - static_cast<std::int32_t>(a2));
        case D3DTOP_ADDSMOOTH:
            // a1 + a2 * (1 - a1), which approaches white without the hard edge of a plain add: 102
            // and 50 give 102 + 30 = 132.
            return Sat(static_cast<std::int32_t>(a1 + Mul255(a2, 255u - a1)));
        case D3DTOP_BLENDDIFFUSEALPHA:
        case D3DTOP_BLENDTEXTUREALPHA:
        case D3DTOP_BLENDFACTORALPHA:
        case D3DTOP_BLENDCURRENTALPHA:
            // The two weights add up to 255, so the mix stays between its arguments and needs no
            // Sat. LERP below works alike with a0 as the weight: 200 and 100 with a0 = 51 give 40
            // + 80 = 120.
            return Mul255(a1, blend) + Mul255(a2, 255u - blend);
        case D3DTOP_BLENDTEXTUREALPHAPM:
            // The first argument is expected to be multiplied by its alpha already, so only the
            // second is scaled. Nothing enforces that, hence the Sat.
            return Sat(static_cast<std::int32_t>(a1 + Mul255(a2, 255u - blend)));
        case D3DTOP_MODULATEALPHA_ADDCOLOR:
            return Sat(static_cast<std::int32_t>(a1 + Mul255(alpha1, a2)));
        case D3DTOP_MODULATECOLOR_ADDALPHA:
            return Sat(static_cast<std::int32_t>(Mul255(a1, a2) + alpha1));
        case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
            return Sat(static_cast<std::int32_t>(Mul255(255u - alpha1, a2) + a1));
        case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
            return Sat(static_cast<std::int32_t>(Mul255(255u - a1, a2) + alpha1));
        case D3DTOP_MULTIPLYADD:
            return Sat(static_cast<std::int32_t>(a0 + Mul255(a1, a2)));
        case D3DTOP_LERP:
            return Mul255(a1, a0) + Mul255(a2, 255u - a0);
        default:
            return a1;  // premodulate and bump mapping pass the first argument
    }
}

// Chooses the weight by operation, independent of the arguments. The 0 for other operations is
// never used, as Op reads `blend` only in the BLEND cases.
std::uint32_t BlendAlpha(std::uint32_t op, const Sources& src) {
    switch (op) {
        case D3DTOP_BLENDDIFFUSEALPHA:
            return src.diffuse.a;
        case D3DTOP_BLENDTEXTUREALPHA:
        case D3DTOP_BLENDTEXTUREALPHAPM:
            return src.texture.a;
        case D3DTOP_BLENDFACTORALPHA:
            return src.factor.a;
        case D3DTOP_BLENDCURRENTALPHA:
            return src.current.a;
        default:
            return 0;
    }
}

// Signed channel around 128 for the dot product, in units of 1/255.
std::int32_t Signed(std::uint32_t c) {
    return static_cast<std::int32_t>(c) - 128;
}

Rgba RunStage(const RasterStage& st, const Sources& src, bool colorEnabled) {
    // Starting from the current value means that a disabled alpha operation passes the previous
    // stage's alpha through.
    Rgba out = src.current;
    if (colorEnabled) {
        Rgba a1 = ColorArg(src, st.colorArg1), a2 = ColorArg(src, st.colorArg2),
             a0 = ColorArg(src, st.colorArg0);
        if (st.colorOp == D3DTOP_DOTPRODUCT3) {
            // 4 * ((r1 - .5)(r2 - .5) + ...) in 8-bit terms, replicated to every channel.
            std::int32_t d =
                Signed(a1.r) * Signed(a2.r) + Signed(a1.g) * Signed(a2.g) + Signed(a1.b) * Signed(a2.b);
            // Two equal vectors (128, 128, 255) give d = 127 * 127 = 16129, and (64516 + 127) /
            // 255 = 253. Vectors facing apart give a negative d, which Sat turns into 0.
            std::uint32_t v = Sat((4 * d + 127) / 255);
            // Leaves before the alpha step, so the stage's alpha operation is not run and alpha
            // holds the dot product too.
            return {v, v, v, v};
        }
        std::uint32_t blend = BlendAlpha(st.colorOp, src);
        // alpha1 is taken after the argument's modifiers: a complemented first argument also
        // supplies its complemented alpha.
        out.r = Op(st.colorOp, a1.r, a2.r, a0.r, a1.a, blend);
        out.g = Op(st.colorOp, a1.g, a2.g, a0.g, a1.a, blend);
        out.b = Op(st.colorOp, a1.b, a2.b, a0.b, a1.a, blend);
    }
    if (st.alphaOp != D3DTOP_DISABLE) {
        std::uint32_t a1 = AlphaArg(src, st.alphaArg1), a2 = AlphaArg(src, st.alphaArg2),
                      a0 = AlphaArg(src, st.alphaArg0);
        std::uint32_t op = st.alphaOp;
        if (op == D3DTOP_DOTPRODUCT3 || op == D3DTOP_MODULATEALPHA_ADDCOLOR ||
            op == D3DTOP_MODULATECOLOR_ADDALPHA || op == D3DTOP_MODULATEINVALPHA_ADDCOLOR ||
            op == D3DTOP_MODULATEINVCOLOR_ADDALPHA)
            op = D3DTOP_SELECTARG1;  // colour-only operations leave the first argument's alpha
        // The weight is looked up for the alpha operation, which may blend by a different source
        // than the colour operation of the same stage.
        out.a = Op(op, a1, a2, a0, a1, BlendAlpha(op, src));
    }
    return out;
}

void CombineDiffuseOnly(const PixelPipeline&, SpanBuffers& buf, int n) {
    for (int k = 0; k < n; ++k) buf.out[k] = buf.diffuse[k];
}

// Reads texel[0] unconditionally, so it may be chosen only when stage 0 is sampled; ChooseCombiner
// makes sure of that. CombineModulate has the same requirement.
void CombineTextureOnly(const PixelPipeline&, SpanBuffers& buf, int n) {
    for (int k = 0; k < n; ++k) buf.out[k] = buf.texel[0][k];
}

void CombineModulate(const PixelPipeline&, SpanBuffers& buf, int n) {
    const std::uint32_t* t = buf.texel[0];
    const std::uint32_t* d = buf.diffuse;
    int k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // The loads and the store are aligned, so the texel, diffuse and output arrays must all start
    // on 16-byte boundaries.
    for (; k + 4 <= n; k += 4) {
        __m128i t4 = _mm_load_si128(reinterpret_cast<const __m128i*>(t + k));
        __m128i d4 = _mm_load_si128(reinterpret_cast<const __m128i*>(d + k));
        __m128i lo = Mul255x8(_mm_unpacklo_epi8(t4, zero), _mm_unpacklo_epi8(d4, zero));
        __m128i hi = Mul255x8(_mm_unpackhi_epi8(t4, zero), _mm_unpackhi_epi8(d4, zero));
        _mm_store_si128(reinterpret_cast<__m128i*>(buf.out + k), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; k < n; ++k) {
        std::uint32_t r = 0;
        for (int sh = 0; sh < 32; sh += 8) r |= Mul255((t[k] >> sh) & 255u, (d[k] >> sh) & 255u) << sh;
        buf.out[k] = r;
    }
}

// The diffuse colour times the texture factor, channel by channel: the
// menus' plain coloured panels (their tint is the factor).
void CombineModulateFactor(const PixelPipeline& pipe, SpanBuffers& buf, int n) {
    const std::uint32_t f = pipe.state->textureFactor;
    const std::uint32_t* d = buf.diffuse;
    int k = 0;
#if defined(__SSE2__)
    const __m128i f4 = _mm_set1_epi32(static_cast<int>(f));
    // Splitting into even and odd bytes puts every channel in a 16-bit lane without unpacking into
    // halves. The factor is constant, so its split is done once, outside the loop.
    const __m128i fEven = EvenBytes(f4), fOdd = OddBytes(f4);
    for (; k + 4 <= n; k += 4) {
        const __m128i d4 = _mm_load_si128(reinterpret_cast<const __m128i*>(d + k));
        const __m128i even = Mul255x8(EvenBytes(d4), fEven);
        const __m128i odd = Mul255x8(OddBytes(d4), fOdd);
        // The odd products move back up by eight bits and fall between the even ones, so a plain
        // OR joins them as long as each product fits in a byte.
        _mm_store_si128(reinterpret_cast<__m128i*>(buf.out + k), _mm_or_si128(even, _mm_slli_epi16(odd, 8)));
    }
#endif
    for (; k < n; ++k) {
        std::uint32_t r = 0;
        for (int sh = 0; sh < 32; sh += 8) r |= Mul255((f >> sh) & 255u, (d[k] >> sh) & 255u) << sh;
        buf.out[k] = r;
    }
}

// True if the stage has exactly these operations and arguments. An argument that a SELECTARG
// operation does not read is skipped, which is why callers can pass 0 for it. Whole argument words
// are compared, so any modifier bit prevents a match and sends the stage to the general combiner.
bool Is(const RasterStage& st, std::uint32_t colorOp, std::uint32_t c1, std::uint32_t c2,
        std::uint32_t alphaOp, std::uint32_t x1, std::uint32_t x2) {
    bool colorUses1 = colorOp != D3DTOP_SELECTARG2, colorUses2 = colorOp != D3DTOP_SELECTARG1;
    bool alphaUses1 = alphaOp != D3DTOP_SELECTARG2, alphaUses2 = alphaOp != D3DTOP_SELECTARG1;
    return st.colorOp == colorOp && st.alphaOp == alphaOp && (!colorUses1 || st.colorArg1 == c1) &&
           (!colorUses2 || st.colorArg2 == c2) && (!alphaUses1 || st.alphaArg1 == x1) &&
           (!alphaUses2 || st.alphaArg2 == x2);
}

}  // namespace

void CombineGeneric(const PixelPipeline& pipe, SpanBuffers& buf, int n) {
    const RasterState& st = *pipe.state;
    Rgba factor = Unpack(st.textureFactor);
    for (int k = 0; k < n; ++k) {
        Sources src;
        src.diffuse = Unpack(buf.diffuse[k]);
        // buf.specular is read only when the pipeline asks for it; otherwise a stage that selects
        // specular sees zero.
        src.specular = pipe.needSpecular ? Unpack(buf.specular[k]) : Rgba{0, 0, 0, 0};
        src.factor = factor;
        // The first stage finds the diffuse colour as its current value. With no stage enabled
        // that is also the result, which is what CombineDiffuseOnly produces directly.
        src.current = src.diffuse;
        for (int s = 0; s < kStages; ++s) {
            const StageSetup& ss = pipe.stages[s];
            // The first disabled stage ends the chain, even if later ones are enabled.
            if (!ss.enabled) break;
            // A stage without a texture sees opaque white, so modulating by it leaves the other
            // argument unchanged.
            src.texture = ss.sampled ? Unpack(buf.texel[s][k]) : Rgba{255, 255, 255, 255};
            src.current = RunStage(*ss.state, src, true);
        }
        Rgba out = src.current;
        // Comes after the last stage and leaves alpha alone. The fast combiners lack this step, so
        // ChooseCombiner rules them out when it is needed.
        if (pipe.specularAdd) {
            out.r = Sat(static_cast<std::int32_t>(out.r + src.specular.r));
            out.g = Sat(static_cast<std::int32_t>(out.g + src.specular.g));
            out.b = Sat(static_cast<std::int32_t>(out.b + src.specular.b));
        }
        buf.out[k] = Pack(out);
    }
}

// The counterpart of ChooseCombiner: it names the specialised combiner behind a pointer. One that
// is not listed here counts as kNone, the same as the general one.
FastCombine CombinerKind(CombineFn fn) {
    if (fn == CombineDiffuseOnly) return FastCombine::kDiffuse;
    if (fn == CombineTextureOnly) return FastCombine::kTexture;
    if (fn == CombineModulate) return FastCombine::kModulate;
    if (fn == CombineModulateFactor) return FastCombine::kModulateFactor;
    return FastCombine::kNone;
}

CombineFn ChooseCombiner(const PixelPipeline& pipe) {
    if (pipe.forceGeneric || pipe.specularAdd) return CombineGeneric;
    const StageSetup& s0 = pipe.stages[0];
    if (!s0.enabled) return CombineDiffuseOnly;
    // The fast versions cover a single stage. Looking at stage 1 is enough, because CombineGeneric
    // never goes past a disabled stage.
    if (pipe.stages[1].enabled) return CombineGeneric;
    const RasterStage& st = *s0.state;
    if (Is(st, D3DTOP_SELECTARG2, 0, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, 0, D3DTA_DIFFUSE) ||
        Is(st, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0))
        return CombineDiffuseOnly;
    // Tested before the sampling check because it needs no texture. Both argument orders are
    // accepted here and for the texture case below, as a product does not depend on the order.
    if (Is(st, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_DIFFUSE,
           D3DTA_TFACTOR) ||
        Is(st, D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_DIFFUSE))
        return CombineModulateFactor;
    // Everything from here on reads texel[0]. An unsampled stage has to see white instead, which
    // only the general combiner supplies.
    if (!s0.sampled) return CombineGeneric;
    if (Is(st, D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0))
        return CombineTextureOnly;
    if (Is(st, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
           D3DTA_DIFFUSE) ||
        Is(st, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE))
        return CombineModulate;
    return CombineGeneric;
}

}  // namespace varnok::platform::raster::detail
