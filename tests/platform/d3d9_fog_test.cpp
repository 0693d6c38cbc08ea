// Fog on the software device: the caps the default adapter reports, fog
// following switched-off caps, and a program's oFog against the
// fixed-function distance.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/d3dx9_shader.h"
#include "tests/platform/d3d9_model_fixture.h"

namespace varnok::test {
namespace {

// These three caps are used as one mask, both to clear the adapter's own fog bits before a case
// sets its choice and to compare what the device reports, so the other raster caps stay as the
// default adapter has them.
constexpr DWORD kFogBits = D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_WFOG;

// Render states are DWORDs, but fog start and end are read as floats, so the bit pattern has to be
// passed. A numeric conversion would turn 8.0f into the integer 8, which reads back as a float
// next to zero.
DWORD Bits(float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

class D3D9FogTest : public D3D9ModelTest {
protected:
    // Diffuse colour straight through, no depth, no culling, no lighting;
    // fog colour (0, 0, 200).
    void Prepare() {
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
        device_->SetRenderState(D3DRS_FOGCOLOR, 0x000000C8u);
    }

    // V must match the vertex format byte for byte, since its size is the stride. The frame is
    // presented because the result is read from the sink, not from the back buffer. The checks are
    // EXPECT, as ASSERT cannot be used in a function that returns a value.
    template <class V>
    D3DCOLOR DrawAndRead(DWORD fvf, const V (&quad)[6]) {
        EXPECT_EQ(device_->SetFVF(fvf), D3D_OK);
        EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
        EXPECT_EQ(device_->BeginScene(), D3D_OK);
        EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(V)), D3D_OK);
        EXPECT_EQ(device_->EndScene(), D3D_OK);
        EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        return sink_.Pixel(20, 10);
    }

    // Lets one test body open several devices in turn: the device goes before the interface that
    // made it, and both pointers are cleared before the next Open.
    void Close() {
        device_->Release();
        device_ = nullptr;
        d3d_->Release();
        d3d_ = nullptr;
        UnregisterPresentSink(Window());
    }
};

// A pre-transformed window-sized quad of colour (200, 100, 0) at z 0.5, w 4,
// specular alpha 1, under linear table fog from 0 to 8: on w f = 0.5, on z
// f = 0.9375; vertex fog alone reads the specular alpha (no fog).
TEST_F(D3D9FogTest, FogFollowsTheAdapterCaps) {
    struct Vertex {
        float x, y, z, rhw;
        D3DCOLOR diffuse, specular;
    };
    // The w of 4 comes from rhw 0.25. Linear fog is (end - depth) / (end - start): (8 - 4) / 8 =
    // 0.5 on w and (8 - 0.5) / 8 = 0.9375 on z. Edges at -0.5 and 63.5 enclose the pixel centres 0
    // to 63.
    const Vertex a{-0.5f, -0.5f, 0.5f, 0.25f, 0xFFC86400u, 0xFF000000u};
    const Vertex b{63.5f, -0.5f, 0.5f, 0.25f, 0xFFC86400u, 0xFF000000u};
    const Vertex c{-0.5f, 31.5f, 0.5f, 0.25f, 0xFFC86400u, 0xFF000000u};
    const Vertex d{63.5f, 31.5f, 0.5f, 0.25f, 0xFFC86400u, 0xFF000000u};
    const Vertex quad[6] = {a, b, c, c, b, d};
    const struct {
        const char* name;
        DWORD caps;
        D3DCOLOR expected;
    } cases[] = {
        {"default_fog_on_w", kFogBits, 0xFF643264u},
        // 200 * 0.9375 = 187.5, 100 * 0.9375 = 93.75, 200 * 0.0625 = 12.5, rounded half up.
        {"table_without_w_uses_z", D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_FOGVERTEX, 0xFFBC5E0Du},
        {"vertex_only_ignores_the_table", D3DPRASTERCAPS_FOGVERTEX, 0xFFC86400u},
        {"no_fog_caps_no_fog", 0, 0xFFC86400u},
    };
    for (const auto& c : cases) {
        // Caps are part of the adapter configuration, so each case needs a new device opened with
        // its own set.
        ASSERT_EQ(Open(ConfigWith([&](D3D9AdapterDesc& desc) {
                      desc.caps.RasterCaps = (desc.caps.RasterCaps & ~kFogBits) | c.caps;
                  })),
                  D3D_OK)
            << c.name;
        D3DCAPS9 caps{};
        ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
        EXPECT_EQ(caps.RasterCaps & kFogBits, c.caps) << c.name;
        Prepare();
        // Table fog is asked for in every case, including those whose caps lack it. There the
        // colour must come out as if the state had not been set.
        device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
        device_->SetRenderState(D3DRS_FOGSTART, Bits(0.0f));
        device_->SetRenderState(D3DRS_FOGEND, Bits(8.0f));
        EXPECT_EQ(DrawAndRead(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, quad), c.expected) << c.name;
        Close();
    }
}

TEST_F(D3D9FogTest, DefaultAdapterReportsTheFogBits) {
    D3DCAPS9 caps = DefaultAdapterDesc().caps;
    EXPECT_EQ(caps.RasterCaps & kFogBits, kFogBits);
}

// The same quad (200, 100, 0) through a program writing oFog 0.25 and through
// the fixed-function path at camera depth 0.75 with linear vertex fog from 0
// to 1: both f = 0.25, (50, 25, 150).
TEST_F(D3D9FogTest, ProgramFogMatchesFixedFunctionDistance) {
    ASSERT_EQ(Open(), D3D_OK);
    Prepare();
    struct Vertex {
        float x, y, z;
        D3DCOLOR diffuse;
    };
    // The transforms are left at their identity defaults, so these are clip-space corners and z is
    // the camera depth: f = (1 - 0.75) / 1 = 0.25.
    const Vertex a{-1, 1, 0.75f, 0xFFC86400u}, b{1, 1, 0.75f, 0xFFC86400u};
    const Vertex c{-1, -1, 0.75f, 0xFFC86400u}, d{1, -1, 0.75f, 0xFFC86400u};
    const Vertex quad[6] = {a, b, c, c, b, d};
    const DWORD fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

    device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    device_->SetRenderState(D3DRS_FOGSTART, Bits(0.0f));
    device_->SetRenderState(D3DRS_FOGEND, Bits(1.0f));
    EXPECT_EQ(DrawAndRead(fvf, quad), 0xFF321996u) << "fixed function";

    const std::string text =
        "vs_1_1\ndcl_position0 v0\ndcl_color0 v5\nm4x4 oPos, v0, c0\nmov oD0, v5\nmov oFog, c4.x\n";
    ID3DXBuffer* code = nullptr;
    ASSERT_EQ(
        D3DXAssembleShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, &code, nullptr),
        D3D_OK);
    IDirect3DVertexShader9* shader = nullptr;
    ASSERT_EQ(device_->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader),
              D3D_OK);
    code->Release();
    // Registers c0 to c3 hold the identity matrix for m4x4, and c4.x holds the fog factor. The
    // count passed below is 5 registers of four floats, not 20 floats.
    const float constants[5][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0.25f, 0, 0, 0}};
    ASSERT_EQ(device_->SetVertexShaderConstantF(0, &constants[0][0], 5), D3D_OK);
    ASSERT_EQ(device_->SetVertexShader(shader), D3D_OK);
    EXPECT_EQ(DrawAndRead(fvf, quad), 0xFF321996u) << "program";
    // Disabled fog leaves the program's colour.
    device_->SetRenderState(D3DRS_FOGENABLE, FALSE);
    EXPECT_EQ(DrawAndRead(fvf, quad), 0xFFC86400u) << "fog off";
    // The program is unbound before the test gives up its own reference.
    device_->SetVertexShader(nullptr);
    shader->Release();
}

}  // namespace
}  // namespace varnok::test
