// Texture-stage operations, argument modifiers and sampling (address modes,
// bilinear weights) of the software rasteriser, each checked on drawn pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/d3d9/soft_raster.h"
#include "tests/platform/soft_raster_test_util.h"

namespace varnok::platform::raster {
namespace {

using namespace testing;

// Texel T = (a 192, r 192, g 64, b 32), diffuse D = (64, 32, 96, 128),
// texture factor F = (32, 255, 0, 16), specular S = (0, 16, 32, 48).
constexpr std::uint32_t kTexel = 0xC0C04020u;
constexpr std::uint32_t kDiffuse = 0x40206080u;
// Red 255 and green 0 sit at the two ends of the range. As the third argument of the lerp row they
// return the first argument whole in red (192) and the second whole in green (96).
constexpr std::uint32_t kFactor = 0x20FF0010u;
constexpr std::uint32_t kSpecular = 0x00102030u;

// One row of the operation table. The colour and alpha halves of the stage are set separately, so
// a row can test a colour operation while alpha just selects an argument.
struct StageCase {
    const char* name;
    std::uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    std::uint32_t expected;
    // Third argument, used for both colour and alpha. Only the multiplyadd and lerp rows override
    // it, with the texture factor; the other operations take two arguments at most.
    std::uint32_t arg0 = D3DTA_CURRENT;
};

// Draws with a fresh rasteriser into a fresh 1 x 1 frame, so nothing carries over between calls
// and the returned pixel depends on the state alone.
std::uint32_t DrawOnePixel(const RasterState& s) {
    Frame f(1, 1);
    SoftRasterizer r;
    // The corners reach well past the target, so pixel (0, 0) lies strictly inside and no edge
    // rule matters. All three vertices carry the same colours and coordinates, so interpolation
    // gives the constants themselves.
    std::vector<TLVertex> tri = {{-1, -1, 0.5f, 1, kDiffuse, kSpecular, 0, 0},
                                 {3, -1, 0.5f, 1, kDiffuse, kSpecular, 0, 0},
                                 {-1, 3, 0.5f, 1, kDiffuse, kSpecular, 0, 0}};
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and won't compile
    // in a function that returns one. After a failed draw the pixel is still read and compared.
    EXPECT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLELIST, tri, 1, false), RasterResult::kOk);
    return f.At(0, 0);
}

TEST(SoftRasterStages, EachOperationOnTextureAndDiffuse) {
    const std::uint32_t T = D3DTA_TEXTURE, D = D3DTA_DIFFUSE, F = D3DTA_TFACTOR;
    // Products are divided by 255 and rounded: modulate red is 192 x 32 / 255 = 24 (0x18). Sums
    // and differences saturate: add alpha is 192 + 64, held at 255, and subtract green is 64 - 96,
    // held at 0. Dotproduct3 of D with itself is 4 x (96 x 96 + 32 x 32 + 0) / 255 = 161 (0xA1),
    // written to all four channels, so it replaces the texel alpha its alpha operation selects.
    // Multiplyadd adds the product to the third argument: blue is 16 + 32 x 128 / 255 = 32.
    const StageCase cases[] = {
        {"selectarg1", D3DTOP_SELECTARG1, T, D, D3DTOP_SELECTARG1, T, D, 0xC0C04020u},
        {"selectarg2", D3DTOP_SELECTARG2, T, D, D3DTOP_SELECTARG2, T, D, 0x40206080u},
        {"modulate", D3DTOP_MODULATE, T, D, D3DTOP_MODULATE, T, D, 0x30181810u},
        {"modulate2x", D3DTOP_MODULATE2X, T, D, D3DTOP_MODULATE2X, T, D, 0x60303020u},
        {"modulate4x", D3DTOP_MODULATE4X, T, D, D3DTOP_MODULATE4X, T, D, 0xC0606040u},
        {"add", D3DTOP_ADD, T, D, D3DTOP_ADD, T, D, 0xFFE0A0A0u},
        {"addsigned", D3DTOP_ADDSIGNED, T, D, D3DTOP_ADDSIGNED, T, D, 0x80602020u},
        {"addsigned2x", D3DTOP_ADDSIGNED2X, T, D, D3DTOP_ADDSIGNED2X, T, D, 0xFFC04040u},
        {"subtract", D3DTOP_SUBTRACT, T, D, D3DTOP_SUBTRACT, T, D, 0x80A00000u},
        {"addsmooth", D3DTOP_ADDSMOOTH, T, D, D3DTOP_ADDSMOOTH, T, D, 0xD0C88890u},
        {"blenddiffusealpha", D3DTOP_BLENDDIFFUSEALPHA, T, D, D3DTOP_BLENDDIFFUSEALPHA, T, D, 0x60485868u},
        {"blendtexturealpha", D3DTOP_BLENDTEXTUREALPHA, T, D, D3DTOP_BLENDTEXTUREALPHA, T, D, 0xA1994838u},
        {"blendfactoralpha", D3DTOP_BLENDFACTORALPHA, T, D, D3DTOP_BLENDFACTORALPHA, T, D, 0x50345C74u},
        {"blendcurrentalpha", D3DTOP_BLENDCURRENTALPHA, T, D, D3DTOP_BLENDCURRENTALPHA, T, D, 0x60485868u},
        {"blendtexturealphapm", D3DTOP_BLENDTEXTUREALPHAPM, T, D, D3DTOP_BLENDTEXTUREALPHAPM, T, D,
         0xD0C85840u},
        {"modulatealpha_addcolor", D3DTOP_MODULATEALPHA_ADDCOLOR, T, D, D3DTOP_SELECTARG1, T, D, 0xC0D88880u},
        {"modulatecolor_addalpha", D3DTOP_MODULATECOLOR_ADDALPHA, T, D, D3DTOP_SELECTARG1, T, D, 0xC0D8D8D0u},
        {"modulateinvalpha_addcolor", D3DTOP_MODULATEINVALPHA_ADDCOLOR, T, D, D3DTOP_SELECTARG1, T, D,
         0xC0C85840u},
        {"modulateinvcolor_addalpha", D3DTOP_MODULATEINVCOLOR_ADDALPHA, T, D, D3DTOP_SELECTARG1, T, D,
         0xC0C8FFFFu},
        {"dotproduct3", D3DTOP_DOTPRODUCT3, D, D, D3DTOP_SELECTARG1, T, D, 0xA1A1A1A1u},
        {"multiplyadd", D3DTOP_MULTIPLYADD, T, D, D3DTOP_MULTIPLYADD, T, D, 0x50FF1820u, F},
        {"lerp", D3DTOP_LERP, T, D, D3DTOP_LERP, T, D, 0x50C0607Au, F},
        {"disable", D3DTOP_DISABLE, T, D, D3DTOP_DISABLE, T, D, 0x40206080u},
        {"complement", D3DTOP_SELECTARG1, T | D3DTA_COMPLEMENT, D, D3DTOP_SELECTARG1, T | D3DTA_COMPLEMENT, D,
         0x3F3FBFDFu},
        {"alphareplicate", D3DTOP_SELECTARG1, F | D3DTA_ALPHAREPLICATE, D, D3DTOP_SELECTARG1, D, D,
         0x40202020u},
        {"specular", D3DTOP_SELECTARG1, D3DTA_SPECULAR, D, D3DTOP_SELECTARG2, T, D, 0x40102030u},
        {"factor", D3DTOP_SELECTARG2, T, F, D3DTOP_SELECTARG2, T, F, 0x20FF0010u},
    };
    // A single texel gives every case the same sample. The stages hold a pointer to it, so it must
    // outlive the loop.
    Texture tex(1, 1, {kTexel});
    for (const StageCase& c : cases) {
        // Rebuilt for each case, so no operation or argument leaks from one row into the next.
        RasterState s = State2D(1, 1);
        s.textureFactor = kFactor;
        RasterStage& st = s.stages[0];
        st.texture = &tex.tex;
        st.colorOp = c.colorOp;
        st.colorArg1 = c.colorArg1;
        st.colorArg2 = c.colorArg2;
        st.colorArg0 = c.arg0;
        st.alphaOp = c.alphaOp;
        st.alphaArg1 = c.alphaArg1;
        st.alphaArg2 = c.alphaArg2;
        st.alphaArg0 = c.arg0;
        EXPECT_EQ(DrawOnePixel(s), c.expected) << c.name;
    }
}

// Stage 0 passes the texel on unchanged and stage 1 reads it as the current colour, so the first
// result shows that the stages are chained.
TEST(SoftRasterStages, SecondStageAndSpecularAdd) {
    Texture tex(1, 1, {kTexel});
    RasterState s = State2D(1, 1);
    s.textureFactor = kFactor;
    s.stages[0].texture = &tex.tex;
    s.stages[0].colorOp = D3DTOP_SELECTARG1;
    s.stages[0].colorArg1 = D3DTA_TEXTURE;
    s.stages[0].alphaOp = D3DTOP_SELECTARG1;
    s.stages[0].alphaArg1 = D3DTA_TEXTURE;
    RasterStage& s1 = s.stages[1];
    s1.colorOp = D3DTOP_MODULATE;
    s1.colorArg1 = D3DTA_CURRENT;
    s1.colorArg2 = D3DTA_TFACTOR;
    s1.alphaOp = D3DTOP_MODULATE;
    s1.alphaArg1 = D3DTA_CURRENT;
    s1.alphaArg2 = D3DTA_TFACTOR;
    EXPECT_EQ(DrawOnePixel(s), 0x18C00002u);  // texel x factor: 192 x 255, 64 x 0, 32 x 16, alpha 192 x 32

    // A disabled stage 0 ends the cascade even when stage 1 is set up.
    s.stages[0].colorOp = D3DTOP_DISABLE;
    // With the cascade ended at stage 0, the current colour is still its starting value, the
    // diffuse colour; neither the texel nor the factor shows.
    EXPECT_EQ(DrawOnePixel(s), kDiffuse);

    // Starts from a new state, since the stages of the one above are already changed. The sum per
    // channel is 32 + 16, 96 + 32 and 128 + 48.
    RasterState state = State2D(1, 1);
    state.specularEnable = true;
    EXPECT_EQ(DrawOnePixel(state), 0x403080B0u);  // diffuse + specular on colour only
}

// Each channel is source x source factor combined with destination x destination factor. For
// SRCCOLOR with ZERO, red is 192 x 192 / 255 = 145 (0x91).
TEST(SoftRasterStages, BlendFactorsAndOperations) {
    // Source S = (a 128, r 192, g 64, b 32) over destination D = (64, 32, 96, 128).
    const std::uint32_t S = 0x80C04020u, D = 0x40206080u;
    struct Case {
        std::uint32_t src, dst, op;
        std::uint32_t expected;
        std::uint32_t writeMask = 0xF;
    };
    // SRCALPHASAT scales colour by the smaller of source alpha and inverse destination alpha,
    // min(128, 191) = 128, but alpha by one: red is 96 + 32 = 128, alpha 128 + 64 = 192.
    // BOTHINVSRCALPHA sets both factors and overrides the ZERO given for the destination: red is
    // 192 x 127 / 255 + 32 x 128 / 255 = 112 (0x70). In the masked last row green and blue keep
    // the destination's 0x60 and 0x80.
    const Case cases[] = {
        {D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLENDOP_ADD, D},
        {D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD, S},
        {D3DBLEND_SRCCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x40911004u},
        {D3DBLEND_INVSRCCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x402F301Cu},
        {D3DBLEND_DESTALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x20301008u},
        {D3DBLEND_INVDESTALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x60903018u},
        {D3DBLEND_ZERO, D3DBLEND_DESTCOLOR, D3DBLENDOP_ADD, 0x10042440u},
        {D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, D3DBLENDOP_ADD, 0x301C3C40u},
        {D3DBLEND_SRCALPHASAT, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xC0808090u},
        {D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x60705050u},
        {D3DBLEND_BLENDFACTOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x80004010u},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_SUBTRACT, 0x40A00000u},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 0x00002060u},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MIN, 0x40204020u},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX, 0x80C06080u},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xC0E0A0A0u},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0x60705050u},
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD, 0x80808090u},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0x60706080u,
         D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_ALPHA},
    };
    for (const Case& c : cases) {
        // Both settings are held to the same literal value, so a mistake shared by the two paths
        // would still show.
        for (bool generic : {false, true}) {
            Frame f(1, 1);
            // The destination has to be in the frame before the draw, because blending reads it
            // back.
            f.Fill(D);
            SoftRasterizer r;
            r.SetForceGenericPaths(generic);
            RasterState s = State2D(1, 1);
            s.alphaBlendEnable = true;
            s.srcBlend = c.src;
            s.destBlend = c.dst;
            s.blendOp = c.op;
            // Set for every case but read only by the BLENDFACTOR row, where red 0 removes the
            // source red and blue 128 halves 32 to 16.
            s.blendFactor = 0xFF00FF80u;
            s.colorWriteEnable = c.writeMask;
            std::vector<TLVertex> tri = {
                {-1, -1, 0.5f, 1, S, 0, 0, 0}, {3, -1, 0.5f, 1, S, 0, 0, 0}, {-1, 3, 0.5f, 1, S, 0, 0, 0}};
            ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLELIST, tri, 1, false), RasterResult::kOk);
            EXPECT_EQ(f.At(0, 0), c.expected)
                << "src " << c.src << " dst " << c.dst << " op " << c.op << " generic " << generic;
        }
    }
}

TEST(SoftRasterStages, AddressModes) {
    // Four texel columns; 16 pixels sample texel columns -4 .. 11.
    const std::uint32_t c[4] = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u};
    const std::uint32_t B = 0xFFABCDEFu;  // border
    Texture tex(4, 1, {c[0], c[1], c[2], c[3]});
    struct Case {
        std::uint32_t mode;
        // Entry x belongs to texel column x - 4.
        int expected[16];  // texel column or -1 for the border colour
    };
    const Case cases[] = {
        {D3DTADDRESS_WRAP, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}},
        {D3DTADDRESS_MIRROR, {3, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3}},
        {D3DTADDRESS_CLAMP, {0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
        {D3DTADDRESS_BORDER, {-1, -1, -1, -1, 0, 1, 2, 3, -1, -1, -1, -1, -1, -1, -1, -1}},
        {D3DTADDRESS_MIRRORONCE, {3, 2, 1, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
    };
    // The texels are opaque and the diffuse colour is white, so modulating returns each texel
    // exactly and the blue byte tells which column was sampled.
    for (const Case& k : cases) {
        for (bool generic : {false, true}) {
            Frame f(16, 1);
            SoftRasterizer r;
            r.SetForceGenericPaths(generic);
            RasterState s = State2D(16, 1);
            UseTextureModulate(s, &tex.tex);
            s.stages[0].addressU = k.mode;
            s.stages[0].borderColor = B;
            // Pixel centres lie on whole coordinates, hence the half-pixel shift. Pixel x gets u =
            // -1 + (x + 0.5) / 4, so pixel 0 has u = -0.875, texel position -3.5, column -4. Each
            // sample falls in the middle of a texel, away from rounding at its borders.
            auto quad = ScreenQuad(-0.5f, -0.5f, 15.5f, 0.5f, 0xFFFFFFFFu, -1.0f, 0.5f, 3.0f, 0.5f);
            ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLESTRIP, quad, 2, false), RasterResult::kOk);
            for (int x = 0; x < 16; ++x) {
                // The test for a negative entry must come first, as -1 isn't an index into the
                // colours.
                std::uint32_t want = k.expected[x] < 0 ? B : c[k.expected[x]];
                EXPECT_EQ(f.At(x, 0), want) << "mode " << k.mode << " pixel " << x << " generic " << generic;
            }
        }
    }
}

TEST(SoftRasterStages, BilinearWeightsAndEdges) {
    // Black and white texels, clamped; 8 pixels across the texture.
    Texture tex(2, 1, {0xFF000000u, 0xFFFFFFFFu});
    // Pixels 2 to 4 lie between the two texel centres and need no neighbour outside the texture,
    // so both modes must agree there. Only the outer pixels depend on the mode.
    for (std::uint32_t address : {D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP}) {
        Frame f(8, 1);
        SoftRasterizer r;
        RasterState s = State2D(8, 1);
        UseTextureModulate(s, &tex.tex);
        s.stages[0].minFilter = s.stages[0].magFilter = D3DTEXF_LINEAR;
        s.stages[0].addressU = address;
        // Four pixels per texel across. The one row is sampled at v = 0.5, its centre, so the
        // horizontal weights alone decide the result.
        auto quad = ScreenQuad(-0.5f, -0.5f, 7.5f, 0.5f, 0xFFFFFFFFu, 0.0f, 0.5f, 1.0f, 0.5f);
        ASSERT_EQ(DrawVertices(r, f, s, kTLFvf, D3DPT_TRIANGLESTRIP, quad, 2, false), RasterResult::kOk);
        // Texel position u * 2 - 0.5: pixel 2 -> 0.125 (weight 32 of 256), pixel 3 -> 0.375 (96).
        EXPECT_EQ(f.At(2, 0), 0xFF202020u);
        EXPECT_EQ(f.At(3, 0), 0xFF606060u);
        // White's share is 255 x 160 / 256 = 159.4, rounded to 159 (0x9F).
        EXPECT_EQ(f.At(4, 0), 0xFF9F9F9Fu);  // 0.625: weight 160 of white
        if (address == D3DTADDRESS_CLAMP) {
            EXPECT_EQ(f.At(0, 0), 0xFF000000u);  // left of the first centre: black alone
            // Texel position 1.375 lies right of the last centre; clamping makes both neighbours
            // the white texel.
            EXPECT_EQ(f.At(7, 0), 0xFFFFFFFFu);
        } else {
            EXPECT_EQ(f.At(0, 0), 0xFF606060u);  // -0.375: white (wrapped) weighted 96, black 160
        }
    }
}

}  // namespace
}  // namespace varnok::platform::raster
