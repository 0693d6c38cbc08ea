// Cube textures drawn through the software device: face choice and face
// coordinates against a table worked out by hand, reflection vectors from the
// fixed-function pipeline, and the adapter capability that switches them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/d3d9/soft_raster.h"
#include "tests/platform/d3d9_model_fixture.h"

namespace varnok::test {
namespace {

// A pre-transformed vertex with a three-component texture coordinate.
struct DirectionVertex {
    float x, y, z, rhw;
    float u, v, w;
};
constexpr DWORD kDirectionFvf = D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);

// Face f, texel (x, y) of a 2 x 2 face: a colour naming both.
D3DCOLOR FaceTexel(UINT face, UINT x, UINT y) {
    return 0xFF000000u | (0x20u * (face + 1)) << 16 | (x ? 0xF0u : 0x10u) << 8 | (y ? 0xF0u : 0x10u);
}

class D3D9CubeTextureTest : public D3D9ModelTest {
protected:
    // A 2 x 2 cube texture whose texels say their face and place.
    IDirect3DCubeTexture9* MakeCube() {
        IDirect3DCubeTexture9* cube = nullptr;
        EXPECT_EQ(device_->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
        if (!cube) return nullptr;
        for (UINT face = 0; face < 6; ++face) {
            D3DLOCKED_RECT locked{};
            EXPECT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0), D3D_OK);
            for (UINT y = 0; y < 2; ++y) {
                auto* row =
                    reinterpret_cast<D3DCOLOR*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
                for (UINT x = 0; x < 2; ++x) row[x] = FaceTexel(face, x, y);
            }
            cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
        }
        return cube;
    }
    void SelectTexture() {
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    }
    // A quad over the whole window whose every corner carries `d`.
    HRESULT DrawDirection(float x, float y, float z) {
        const DirectionVertex a{-0.5f, -0.5f, 0.5f, 1, x, y, z}, b{63.5f, -0.5f, 0.5f, 1, x, y, z},
            c{-0.5f, 31.5f, 0.5f, 1, x, y, z}, d{63.5f, 31.5f, 0.5f, 1, x, y, z};
        const DirectionVertex quad[6] = {a, b, c, c, b, d};
        return device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(DirectionVertex));
    }
    D3DCOLOR Drawn() {
        device_->EndScene();
        device_->Present(nullptr, nullptr, nullptr, nullptr);
        const D3DCOLOR pixel = sink_.Pixel(20, 10);
        device_->BeginScene();
        return pixel;
    }
};

TEST_F(D3D9CubeTextureTest, eachDirectionReadsTheFaceAndTexelOfTheTable) {
    ASSERT_EQ(Open(), D3D_OK);
    IDirect3DCubeTexture9* cube = MakeCube();
    ASSERT_NE(cube, nullptr);
    ASSERT_EQ(device_->SetFVF(kDirectionFvf), D3D_OK);
    SelectTexture();
    ASSERT_EQ(device_->SetTexture(0, cube), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    struct Case {
        float x, y, z;
        UINT face, texelX, texelY;
    };
    // Worked by hand: the major axis picks the face; s = (sc / |ma| + 1) / 2,
    // t = (tc / |ma| + 1) / 2 with (sc, tc) = +X (-z, -y), -X (z, -y), +Y (x, z),
    // -Y (x, -z), +Z (x, -y), -Z (-x, -y); texel = s < 0.5 ? 0 : 1.
    const Case cases[] = {
        {1.0f, 0.5f, -0.5f, 0, 1, 0},    // +X: s = 0.75, t = 0.25
        {2.0f, -1.0f, 1.0f, 0, 0, 1},    // +X: s = 0.25, t = 0.75
        {-1.0f, 0.5f, -0.5f, 1, 0, 0},   // -X: s = 0.25, t = 0.25
        {0.5f, 1.0f, 0.5f, 2, 1, 1},     // +Y: s = 0.75, t = 0.75
        {-0.5f, 3.0f, -1.0f, 2, 0, 0},   // +Y: s = 0.42, t = 0.33
        {0.5f, -1.0f, 0.5f, 3, 1, 0},    // -Y: s = 0.75, t = 0.25
        {-0.5f, 0.5f, 1.0f, 4, 0, 0},    // +Z: s = 0.25, t = 0.25
        {0.5f, -0.5f, 1.0f, 4, 1, 1},    // +Z: s = 0.75, t = 0.75
        {0.5f, 0.5f, -1.0f, 5, 0, 0},    // -Z: s = 0.25, t = 0.25
        {-0.5f, -0.5f, -4.0f, 5, 1, 1},  // -Z: s = 0.5625, t = 0.5625
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ", " << c.z << ")");
        ASSERT_EQ(DrawDirection(c.x, c.y, c.z), D3D_OK);
        EXPECT_EQ(Drawn(), FaceTexel(c.face, c.texelX, c.texelY));
    }
    device_->EndScene();
    device_->SetTexture(0, nullptr);
    EXPECT_EQ(cube->Release(), 0u);
}

TEST_F(D3D9CubeTextureTest, reflectionVectorsOfAFacingQuadReadTheFaceBehindTheViewer) {
    // An unlit quad at z = 5 facing the camera (normals (0, 0, -1)): at its
    // centre the reflected view ray points back at the viewer, (0, 0, -1), so
    // the centre reads face -Z. A texture transform taking (x, y, z) to
    // (-z, y, x) turns that into (1, 0, 0), face +X.
    ASSERT_EQ(Open(), D3D_OK);
    IDirect3DCubeTexture9* cube = MakeCube();
    ASSERT_NE(cube, nullptr);
    struct Lit {
        float x, y, z, nx, ny, nz;
    };
    const Lit a{-4, -4, 5, 0, 0, -1}, b{4, -4, 5, 0, 0, -1}, c{-4, 4, 5, 0, 0, -1}, d{4, 4, 5, 0, 0, -1};
    const Lit quad[6] = {a, b, c, c, b, d};
    ASSERT_EQ(device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL), D3D_OK);
    SelectTexture();
    D3DMATRIX identity{};
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    D3DMATRIX projection{};  // 90 degrees, aspect 2, near 1, far 100
    projection.m[0][0] = 0.5f;
    projection.m[1][1] = 1.0f;
    projection.m[2][2] = 100.0f / 99.0f;
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = -100.0f / 99.0f;
    device_->SetTransform(D3DTS_WORLD, &identity);
    device_->SetTransform(D3DTS_VIEW, &identity);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    ASSERT_EQ(device_->SetTexture(0, cube), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(Lit)), D3D_OK);
    device_->EndScene();
    device_->Present(nullptr, nullptr, nullptr, nullptr);
    // Pixel (32, 16) is the quad's centre (screen point (32, 16) is clip (0, 0)).
    const D3DCOLOR centre = sink_.Pixel(32, 16);
    EXPECT_EQ((centre >> 16) & 0xFF, 0x20u * 6) << "face -Z";
    // Turned by the texture transform: (x, y, z) -> (-z, y, x) reads face +X.
    D3DMATRIX turn{};
    turn.m[0][2] = 1.0f;  // x goes to the third component
    turn.m[1][1] = 1.0f;
    turn.m[2][0] = -1.0f;  // -z goes to the first
    turn.m[3][3] = 1.0f;
    device_->SetTransform(D3DTS_TEXTURE0, &turn);
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(Lit)), D3D_OK);
    device_->EndScene();
    device_->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ((sink_.Pixel(32, 16) >> 16) & 0xFF, 0x20u * 1) << "face +X";
    device_->SetTexture(0, nullptr);
    EXPECT_EQ(cube->Release(), 0u);
}

TEST_F(D3D9CubeTextureTest, theCubeCapabilitySwitchesCubeTexturesOnAndOff) {
    // An adapter without the cube-map capability makes no cube texture; the
    // default adapter has it, and a stage sampling one validates in one pass.
    ASSERT_EQ(Open(ConfigWith([](D3D9AdapterDesc& a) { a.caps.TextureCaps &= ~D3DPTEXTURECAPS_CUBEMAP; })),
              D3D_OK);
    IDirect3DCubeTexture9* cube = nullptr;
    EXPECT_NE(device_->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
    EXPECT_EQ(cube, nullptr);
    device_->Release();
    device_ = nullptr;
    d3d_->Release();
    d3d_ = nullptr;
    UnregisterPresentSink(Window());
    ASSERT_EQ(Open(), D3D_OK);
    cube = MakeCube();
    ASSERT_NE(cube, nullptr);
    SelectTexture();
    ASSERT_EQ(device_->SetTexture(0, cube), D3D_OK);
    DWORD passes = 0;
    EXPECT_EQ(device_->ValidateDevice(&passes), D3D_OK);
    EXPECT_EQ(passes, 1u);
    device_->SetTexture(0, nullptr);
    EXPECT_EQ(cube->Release(), 0u);
}

TEST(SoftRasterCube, aZeroOrUnusableDirectionReadsTheCentreOfFacePlusX) {
    float s = -1, t = -1;
    EXPECT_EQ(platform::raster::SampleCubeDirection(0, 0, 0, &s, &t), 0u);
    EXPECT_EQ(s, 0.5f);
    EXPECT_EQ(t, 0.5f);
    EXPECT_EQ(platform::raster::SampleCubeDirection(NAN, 1, 0, &s, &t), 0u);
    EXPECT_EQ(s, 0.5f);
    // Ties: x before y before z.
    EXPECT_EQ(platform::raster::SampleCubeDirection(1, 1, 1, &s, &t), 0u);
    EXPECT_EQ(platform::raster::SampleCubeDirection(0, -1, 1, &s, &t), 3u);
}

}  // namespace
}  // namespace varnok::test
