// Pixel programs and three-stage cascades on the software device: the
// assembler's grammar, the programs' results against formulas evaluated
// here from the texel and vertex colours, and the capabilities that switch
// them off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d9/d3dx9_shader.h"
#include "platform/d3d9/pixel_program.h"
#include "tests/platform/d3d9_model_fixture.h"

namespace varnok::test {
namespace {

// A vertex already in screen space. The member order is the one the vertex format in Draw implies:
// position with rhw (16 bytes), diffuse (4), one coordinate pair (8), giving the 28-byte stride
// passed as sizeof(Vertex).
struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

// Channels are kept as doubles so that the expected formulas do not round at each step. Expected
// results may leave the range, and Byte clamps them at the end.
struct Colour {
    double r, g, b, a;  // 0..1
};

// Splits a colour packed as alpha, red, green, blue from the top byte down. 0x80C04020 gives r
// 192/255 = 0.753, g 0.251, b 0.125 and a 0.502. Alpha needs no mask because the unsigned shift
// leaves just its eight bits.
Colour Of(D3DCOLOR c) {
    return {((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0, (c >> 24) / 255.0};
}

// Clamps to 0..1 before rounding to the nearest byte, as a render target does: 1.33 gives 255,
// -0.19 gives 0 and 0.5 gives 128.
int Byte(double v) {
    return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255.0));
}

class PixelProgramTest : public D3D9ModelTest {
protected:
    // Stages and simultaneous textures get the same limit, so a cascade of that many stages can
    // have a texture on each. A version of 0 describes an adapter without pixel shaders.
    D3D9AdapterConfig Config(DWORD pixelShaderVersion, DWORD stages) {
        return ConfigWith([&](D3D9AdapterDesc& a) {
            a.caps.PixelShaderVersion = pixelShaderVersion;
            a.caps.MaxTextureBlendStages = stages;
            a.caps.MaxSimultaneousTextures = stages;
        });
    }
    // A 1 x 1 texture of one colour on the stage, coordinates from set 0.
    void Bind(DWORD stage, D3DCOLOR colour) {
        // A failing ASSERT in this helper leaves the helper and not the calling test, which then
        // goes on to its draws with the stage unbound.
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        *static_cast<std::uint32_t*>(locked.pBits) = colour;
        texture->UnlockRect(0);
        device_->SetTexture(stage, texture);
        // By default stage n reads coordinate set n. The vertices carry a single set, so stages 1
        // and 2 have to be pointed at set 0.
        device_->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
        // The device's reference keeps the texture alive while it stays bound, so the local one
        // can be dropped here.
        texture->Release();
    }
    // Draws a quad over the 64 x 32 target in `diffuse` and answers the pixel at (10, 10).
    D3DCOLOR Draw(D3DCOLOR diffuse) {
        device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        // Direct3D 9 puts pixel centres at whole coordinates, so a quad from -0.5 to 63.5 by -0.5
        // to 31.5 covers pixels 0..63 by 0..31 exactly.
        const Vertex a{-0.5f, -0.5f, 0.5f, 1, diffuse, 0.5f, 0.5f};
        const Vertex b{63.5f, -0.5f, 0.5f, 1, diffuse, 0.5f, 0.5f};
        const Vertex c{-0.5f, 31.5f, 0.5f, 1, diffuse, 0.5f, 0.5f};
        const Vertex d{63.5f, 31.5f, 0.5f, 1, diffuse, 0.5f, 0.5f};
        const Vertex quad[] = {a, b, c, c, b, d};
        device_->BeginScene();
        EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(Vertex)), D3D_OK);
        device_->EndScene();
        IDirect3DSurface9* back = nullptr;
        IDirect3DSurface9* copy = nullptr;
        device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        // GetRenderTargetData needs a system-memory surface of the same size and format as its
        // source, so these values have to follow the back buffer.
        device_->CreateOffscreenPlainSurface(64, 32, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy);
        EXPECT_NE(copy, nullptr);
        EXPECT_EQ(device_->GetRenderTargetData(back, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        // Row 10 starts at 10 * Pitch, and column 10 lies 40 bytes further on at four bytes a
        // pixel. Pitch is used because a row may be longer than 64 * 4 bytes.
        const D3DCOLOR pixel = *reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(locked.pBits) + 10 * locked.Pitch + 40);
        copy->UnlockRect();
        copy->Release();
        back->Release();
        return pixel;
    }
    // Assembles the text and creates a shader that the caller must release. The result is null if
    // either step fails; the creation result is not checked here, so callers test the pointer.
    IDirect3DPixelShader9* Shader(const std::string& text) {
        ID3DXBuffer* code = nullptr;
        EXPECT_EQ(D3DXAssembleShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, &code,
                                     nullptr),
                  D3D_OK)
            << text;
        // The EXPECT above does not stop the function, so the buffer has to be tested before it is
        // read.
        if (!code) return nullptr;
        IDirect3DPixelShader9* shader = nullptr;
        device_->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader);
        code->Release();
        return shader;
    }
    // Allows a difference of one byte step per channel for rounding. Alpha is left out because the
    // copied surface has no alpha channel, which is also why the expected colours below carry 0
    // there.
    static void ExpectRgb(D3DCOLOR pixel, double r, double g, double b) {
        EXPECT_NEAR(static_cast<int>((pixel >> 16) & 255), Byte(r), 1);
        EXPECT_NEAR(static_cast<int>((pixel >> 8) & 255), Byte(g), 1);
        EXPECT_NEAR(static_cast<int>(pixel & 255), Byte(b), 1);
    }
};

TEST(PixelProgramAssembler, AcceptsTheGrammarAndRefusesWhatItDoesNotKnow) {
    struct Case {
        const char* text;
        bool ok;
    };
    // The second text packs several accepted forms together: the dotted version, both comment
    // styles, write masks, complement, negation and a replicated channel. It reads c7, the highest
    // constant, while the last text is refused for c8.
    const Case cases[] = {
        {"ps_1_1\ntex t0\nmov r0, t0\n", true},
        {"ps.1.1 ; version\n// comment\ntex t0\ntex t1\nmad r0.rgb, t0, 1-t1.a, -v0\nmov r0.a, c7.b\n", true},
        {"ps_1_1\nlrp r0, v0, t0, t1\n", false},  // t registers not loaded
        {"ps_2_0\nmov r0, v0\n", false},          // another version
        {"ps_1_1\nmov r2, v0\n", false},          // two temporaries only
        {"ps_1_1\ntex r0\n", false},              // tex loads texture registers
        {"ps_1_1\nmul r0, v0\n", false},          // operand count
        {"ps_1_1\nmov r0.ar, v0\n", false},       // mask out of order
        {"ps_1_1\nfrc r0, v0\n", false},          // unknown instruction
        {"ps_1_1\nmov r0, c8\n", false},          // eight constants
    };
    for (const Case& c : cases) {
        std::vector<DWORD> tokens;
        std::string error;
        const bool assembled = pixel_program::Assemble(c.text, &tokens, &error);
        pixel_program::Program program;
        // A text counts as accepted when it assembles and its tokens also decode. The && keeps
        // Decode from running on the tokens of a text that was refused.
        const bool runs = assembled && program.Decode(tokens.data(), tokens.size());
        EXPECT_EQ(runs, c.ok) << c.text << " " << error;
    }
    // Blank lines, a comment and indentation may come before the version, which alone decides the
    // answer.
    EXPECT_TRUE(pixel_program::IsPixelProgramText("\n; x\n  ps_1_1\n"));
    EXPECT_FALSE(pixel_program::IsPixelProgramText("vs_1_1\n"));
}

TEST_F(PixelProgramTest, PixelShadersFollowTheAdapterVersion) {
    const std::string text = "ps_1_1\nmov r0, v0\n";
    ASSERT_EQ(Open(Config(0, 2)), D3D_OK);
    ID3DXBuffer* code = nullptr;
    // Assembly involves no device and succeeds even though this adapter has version 0; the refusal
    // belongs to CreatePixelShader.
    ASSERT_EQ(
        D3DXAssembleShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, &code, nullptr),
        D3D_OK);
    IDirect3DPixelShader9* shader = nullptr;
    EXPECT_EQ(device_->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader),
              D3DERR_INVALIDCALL);
    code->Release();
}

TEST_F(PixelProgramTest, ProgramsComputeTheirFormulasFromTexelsAndVertexColour) {
    ASSERT_EQ(Open(Config(D3DPS_VERSION(1, 1), 3)), D3D_OK);
    const D3DCOLOR t0c = 0x80C04020u, t1c = 0x40208090u, t2c = 0xC0FF6010u, dc = 0xFFE0A060u;
    Bind(0, t0c);
    Bind(1, t1c);
    Bind(2, t2c);
    const float k = 0.6f;
    const float constants[4] = {k, k, k, k};
    device_->SetPixelShaderConstantF(0, constants, 1);
    const Colour t0 = Of(t0c), t1 = Of(t1c), t2 = Of(t2c), d = Of(dc);
    struct Case {
        const char* text;
        Colour expected;
    };
    // Each value is clamped to -1..1 after every instruction, as the programs' registers are.
    auto clamp = [](double v) { return std::fmin(std::fmax(v, -1.0), 1.0); };
    // Mirrors the first program's mul and mad, clamping where they do. For red, 0.753 * 0.498 +
    // 0.125 * 0.251 = 0.406, and times the diffuse 0.878 that is 0.357, or byte 91.
    auto bump = [&](double a, double b) { return clamp(clamp(a * (1 - t0.a) + clamp(b * t1.a))); };
    // Two expectations leave 0..1 on purpose: red in the third program is 0.753 * 0.6 + 0.878 =
    // 1.33 and must saturate to 255, and blue in the last is 0.376 - 0.565, which must end as 0.
    const Case cases[] = {
        // D x (T0 x (1 - T0.a) + T1 x T1.a)
        {"ps_1_1\ntex t0\ntex t1\nmul r1, t1, t1.a\nmad r0, t0, 1-t0.a, r1\nmul r0, r0, v0\n",
         {bump(t0.r, t1.r) * d.r, bump(t0.g, t1.g) * d.g, bump(t0.b, t1.b) * d.b, 0}},
        // T0 x D + T1 x T1.a x K on colour
        {"ps_1_1\ntex t0\ntex t1\nmul r1, t1, t1.a\nmul r0, t0, v0\nmad r0.rgb, r1, c0, r0\n",
         {t0.r * d.r + t1.r * t1.a * k, t0.g * d.g + t1.g * t1.a * k, t0.b * d.b + t1.b * t1.a * k, 0}},
        // T2 x T2.a x K + D: the third texture
        {"ps_1_1\ntex t2\nmul r1, t2, t2.a\nmad r0, r1, c0, v0\n",
         {t2.r * t2.a * k + d.r, t2.g * t2.a * k + d.g, t2.b * t2.a * k + d.b, 0}},
        // lrp and sub
        {"ps_1_1\ntex t0\ntex t1\nlrp r0, t0.a, t0, t1\nsub r0.b, v0, t1\n",
         {t0.a * t0.r + (1 - t0.a) * t1.r, t0.a * t0.g + (1 - t0.a) * t1.g, d.b - t1.b, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        IDirect3DPixelShader9* shader = Shader(c.text);
        ASSERT_NE(shader, nullptr);
        device_->SetPixelShader(shader);
        ExpectRgb(Draw(dc), c.expected.r, c.expected.g, c.expected.b);
        // The shader is unbound before the release so that the device does not keep it into the
        // next case.
        device_->SetPixelShader(nullptr);
        shader->Release();
    }
}

TEST_F(PixelProgramTest, ThreeStageCascadesWithMultiplyaddBlendtexturealphaAndModulate2x) {
    ASSERT_EQ(Open(Config(0, 3)), D3D_OK);
    const D3DCOLOR t0c = 0x80C04020u, t1c = 0x40208090u, t2c = 0xC0406010u, dc = 0xFFE0A060u,
                   fc = 0x60606060u;
    Bind(0, t0c);
    Bind(1, t1c);
    Bind(2, t2c);
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, fc);
    const Colour t0 = Of(t0c), t1 = Of(t1c), t2 = Of(t2c), d = Of(dc), f = Of(fc);
    // Stage 0: base alone; stage 1: lerp by T1 alpha between T1 and base; stage 2: times diffuse.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // Stage 0 passes its texture on as the current colour, which stage 1 then names as its second
    // argument. Each later stage depends in this way on the one before it.
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA);
    device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device_->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_CURRENT);
    device_->SetTextureStageState(2, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    for (DWORD s = 0; s < 3; ++s) device_->SetTextureStageState(s, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    // For red, 0.125 * 0.251 + 0.753 * 0.749 = 0.595, and times the diffuse 0.878 that gives
    // 0.523, or byte 133. The weight is stage 1's own texture alpha.
    auto lerp = [&](double x, double base) { return x * t1.a + base * (1 - t1.a); };
    ExpectRgb(Draw(dc), lerp(t1.r, t0.r) * d.r, lerp(t1.g, t0.g) * d.g, lerp(t1.b, t0.b) * d.b);

    // Stage 1: base x T1 x 2; stage 2: current + T2 x factor.
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    device_->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
    // Argument 0 is the addend of MULTIPLYADD, which computes arg0 + arg1 * arg2. Stage 0 keeps
    // its settings from the first draw.
    device_->SetTextureStageState(2, D3DTSS_COLORARG0, D3DTA_CURRENT);
    device_->SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(2, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    // The doubled product saturates before stage 2 adds to it. For red, 0.753 * 0.125 * 2 = 0.189,
    // plus 0.251 * 0.376 = 0.094, gives 0.283, or byte 72.
    auto mod2 = [](double a, double b) { return std::fmin(a * b * 2, 1.0); };
    ExpectRgb(Draw(dc), mod2(t0.r, t1.r) + t2.r * f.r, mod2(t0.g, t1.g) + t2.g * f.g,
              mod2(t0.b, t1.b) + t2.b * f.b);
    DWORD passes = 0;
    EXPECT_EQ(device_->ValidateDevice(&passes), D3D_OK);
    // One pass means that the device can run the whole three-stage cascade in a single draw.
    EXPECT_EQ(passes, 1u);
}

}  // namespace
}  // namespace varnok::test
