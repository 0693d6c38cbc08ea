// Vertex programs on the software device: creation against the caps, the
// constant file, input decoding and draws checked against the
// fixed-function path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/d3dx9_shader.h"
#include "tests/platform/d3d9_model_fixture.h"

namespace varnok::test {
namespace {

class D3D9VertexShaderTest : public D3D9ModelTest {
protected:
    // Assembles the text and creates a shader that the caller owns and must release. Failures are
    // reported with EXPECT, so the caller still gets control back, with a null pointer if assembly
    // failed.
    IDirect3DVertexShader9* Create(const std::string& text) {
        ID3DXBuffer* code = nullptr;
        EXPECT_EQ(D3DXAssembleShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr,
                                     D3DXSHADER_SKIPOPTIMIZATION, &code, nullptr),
                  D3D_OK)
            << text;
        if (!code) return nullptr;
        IDirect3DVertexShader9* shader = nullptr;
        EXPECT_EQ(device_->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader),
                  D3D_OK);
        code->Release();
        return shader;
    }

    // Makes stage 0 output the interpolated vertex colour unchanged, for colour and alpha alike.
    // What a program writes to oD0, or what fixed-function lighting computes, then reaches the
    // target without a texture taking part.
    void SelectDiffuse() {
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }

    // Presents the back buffer and returns the pixels the sink holds afterwards. It belongs after
    // EndScene, and sink_.Pixel shows a new draw only once this has run, so some tests call it and
    // ignore the result.
    std::vector<std::uint32_t> Frame() {
        EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        return sink_.Pixels();
    }
};

TEST_F(D3D9VertexShaderTest, DefaultAdapterRunsVersionTwoWith256Constants) {
    ASSERT_EQ(Open(), D3D_OK);
    D3DCAPS9 caps{};
    ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(2, 0));
    EXPECT_EQ(caps.MaxVertexShaderConst, 256u);
    float four[4] = {1, 2, 3, 4};
    // With 256 registers, 255 is the last one: writing one register there fits, while two would
    // reach 256 and are refused.
    EXPECT_EQ(device_->SetVertexShaderConstantF(255, four, 1), D3D_OK);
    EXPECT_EQ(device_->SetVertexShaderConstantF(255, four, 2), D3DERR_INVALIDCALL);
    IDirect3DVertexShader9* shader = Create("vs_1_1\ndcl_position0 v0\nm4x4 oPos, v0, c0\n");
    ASSERT_NE(shader, nullptr);
    // A count of zero shows that the device kept no reference to a shader that was created but
    // never set.
    EXPECT_EQ(shader->Release(), 0u);
    shader = Create("vs_2_x\ndcl_position0 v0\nm4x4 oPos, v0, c0\n");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->Release(), 0u);
}

TEST_F(D3D9VertexShaderTest, VersionsAndConstantCountFollowTheCaps) {
    const std::string v20 = "vs_2_0\ndcl_position0 v0\nm4x4 oPos, v0, c0\n";
    std::vector<DWORD> tokens;
    std::string error;
    // Assembly needs no device, so the tokens are built once and offered to every adapter in the
    // table. What differs between the cases is then the adapter alone.
    ASSERT_TRUE(shader_asm::Assemble(v20, &tokens, &error));
    const struct {
        const char* name;
        DWORD version;
        DWORD constants;
        bool accepts20;
    } cases[] = {
        {"no_shaders", 0, 0, false},
        {"version_1_1", D3DVS_VERSION(1, 1), 96, false},
        {"version_2_0", D3DVS_VERSION(2, 0), 256, true},
        {"version_3_0", D3DVS_VERSION(3, 0), 256, true},
    };
    for (const auto& c : cases) {
        // Each case opens a fresh device, because the capabilities are fixed when the adapter is
        // described.
        ASSERT_EQ(Open(ConfigWith([&](D3D9AdapterDesc& a) {
                      a.caps.VertexShaderVersion = c.version;
                      a.caps.MaxVertexShaderConst = c.constants;
                  })),
                  D3D_OK)
            << c.name;
        IDirect3DVertexShader9* shader = nullptr;
        EXPECT_EQ(device_->CreateVertexShader(tokens.data(), &shader),
                  c.accepts20 ? D3D_OK : D3DERR_INVALIDCALL)
            << c.name;
        if (shader) shader->Release();
        float one[4] = {1, 1, 1, 1};
        // Registers 95 and 96 lie on either side of the 96-constant limit. With no constants both
        // are refused, with 96 the first is accepted and the second refused, and with 256 both are
        // accepted.
        EXPECT_EQ(device_->SetVertexShaderConstantF(95, one, 1),
                  c.constants >= 96 ? D3D_OK : D3DERR_INVALIDCALL)
            << c.name;
        EXPECT_EQ(device_->SetVertexShaderConstantF(96, one, 1),
                  c.constants > 96 ? D3D_OK : D3DERR_INVALIDCALL)
            << c.name;
        // The loop opens several devices within one test, so it takes each one down itself: the
        // device before the Direct3D object that made it, and both pointers cleared so that none
        // is left pointing at a released object. The window's present sink is removed as well
        // before the next Open.
        device_->Release();
        device_ = nullptr;
        d3d_->Release();
        d3d_ = nullptr;
        UnregisterPresentSink(Window());
    }
}

TEST_F(D3D9VertexShaderTest, ProgramsTheInterpreterCannotRunAreRefused) {
    ASSERT_EQ(Open(), D3D_OK);
    // Both programs begin with a version this adapter accepts and finish with the end token, so
    // the refusal has to come from the instruction tokens in between.
    const DWORD unknown[] = {D3DVS_VERSION(2, 0), 0x00000063u, D3DSIO_END};
    const DWORD truncated[] = {D3DVS_VERSION(2, 0), 0x02000001u, 0x800F0000u, D3DSIO_END};
    IDirect3DVertexShader9* shader = nullptr;
    EXPECT_EQ(device_->CreateVertexShader(unknown, &shader), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->CreateVertexShader(truncated, &shader), D3DERR_INVALIDCALL);
    // One check serves both calls: neither refusal may write a pointer to the shared variable.
    EXPECT_EQ(shader, nullptr);
}

// A full-window quad whose program passes position and colour through:
// D3DCOLOR reaches the program as red, green, blue, alpha, and a FLOAT2
// position reads (x, y, 0, 1).
TEST_F(D3D9VertexShaderTest, InputsDecodeAsTheFixedFunctionFetch) {
    ASSERT_EQ(Open(), D3D_OK);
    // Two floats and a packed colour make 12 bytes. The declaration below repeats this layout by
    // hand, with the colour at offset 8, and the two must change together.
    struct Vertex {
        float x, y;
        D3DCOLOR colour;
    };
    // The program copies the position straight to oPos, so these are clip-space corners. With w
    // read as 1, the range -1..1 fills the window. The colour has three different channels, so
    // swapped red and blue would show as 996633.
    const Vertex quad[6] = {{-1, 1, 0xFF336699u},  {1, 1, 0xFF336699u}, {-1, -1, 0xFF336699u},
                            {-1, -1, 0xFF336699u}, {1, 1, 0xFF336699u}, {1, -1, 0xFF336699u}};
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 8, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    ASSERT_EQ(device_->SetVertexDeclaration(declaration), D3D_OK);
    // Inputs are matched by usage and not by register number: the colour goes to v4 because of its
    // dcl_color0, although it is the second element in the declaration.
    IDirect3DVertexShader9* shader =
        Create("vs_2_0\ndcl_position0 v0\ndcl_color0 v4\nmov oPos, v0\nmov oD0, v4\n");
    ASSERT_EQ(device_->SetVertexShader(shader), D3D_OK);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    SelectDiffuse();
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(Vertex)), D3D_OK);
    // Six vertices at stride 4 supply 24 bytes. The last one would start at byte 20 and its colour
    // would occupy bytes 28 to 31, beyond the data. The draw must be refused and leave the quad
    // already drawn untouched.
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, 4), D3DERR_INVALIDCALL)
        << "a stride that leaves the colour of the last vertex outside the data";
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    std::vector<std::uint32_t> frame = Frame();
    // Opposite corners of the 64 x 32 window are sampled, so both triangles have to be present and
    // reach the edges.
    EXPECT_EQ(sink_.Pixel(0, 0), 0xFF336699u);
    EXPECT_EQ(sink_.Pixel(63, 31), 0xFF336699u);
    device_->SetVertexShader(nullptr);
    device_->SetVertexDeclaration(nullptr);
    shader->Release();
    declaration->Release();
}

// Fault: only oT0 and oT1 reached the texture stages; a stage naming set 2
// or 3 read (0, 0). Each set a program writes is the one a stage names: the
// 2x2 texture's texels are red (0, 0), green (1, 0), blue (0, 1) and white
// (1, 1), and each set points at a different texel than (0, 0).
TEST_F(D3D9VertexShaderTest, EveryCoordinateSetAProgramWritesReachesTheStageNamingIt) {
    ASSERT_EQ(Open(), D3D_OK);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const std::uint32_t texels[2][2] = {{0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu, 0xFFFFFFFFu}};
    // Rows are copied one at a time, 8 bytes for two 4-byte texels, because the locked pitch may
    // be larger than a row.
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, texels[y], 8);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    struct Vertex {
        float x, y;
    };
    const Vertex quad[6] = {{-1, 1}, {1, 1}, {-1, -1}, {-1, -1}, {1, 1}, {1, -1}};
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITION, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    ASSERT_EQ(device_->SetVertexDeclaration(declaration), D3D_OK);
    IDirect3DVertexShader9* shader = Create(
        "vs_2_0\ndcl_position0 v0\nmov oPos, v0\nmov oT0, c0\nmov oT1, c1\nmov oT2, c2\nmov oT3, c3\n");
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(device_->SetVertexShader(shader), D3D_OK);
    // The coordinates are texel centres: on a texture two texels wide, 0.25 falls in texel 0 and
    // 0.75 in texel 1. Set 0 thus picks green at (1, 0), sets 1 and 3 blue at (0, 1) and set 2
    // white at (1, 1).
    const float sets[4][4] = {
        {0.75f, 0.25f, 0, 1}, {0.25f, 0.75f, 0, 1}, {0.75f, 0.75f, 0, 1}, {0.25f, 0.75f, 0, 1}};
    // Loads c0 to c3 in one call, which relies on the four rows lying next to each other in
    // memory. The coordinates are constant over the quad, so the whole window shows one texel.
    ASSERT_EQ(device_->SetVertexShaderConstantF(0, &sets[0][0], 4), D3D_OK);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetTexture(0, texture);
    // Point filtering returns a single texel, which lets the pixels be compared exactly, without a
    // tolerance.
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    const std::uint32_t expected[4] = {0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF0000FFu};
    for (DWORD set = 0; set < 4; ++set) {
        // This is the one state that changes between the four draws, so a different result can
        // come only from the coordinate set the stage names.
        device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, set);
        // The target is cleared to black before each draw. Black is not among the expected
        // colours, so a draw that produced nothing cannot pass on the previous iteration's pixels.
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device_->BeginScene(), D3D_OK);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(Vertex)), D3D_OK);
        ASSERT_EQ(device_->EndScene(), D3D_OK);
        Frame();
        EXPECT_EQ(sink_.Pixel(5, 5), expected[set]) << "set " << set;
        EXPECT_EQ(sink_.Pixel(60, 28), expected[set]) << "set " << set;
    }
    // The bindings are cleared before the releases, since the device holds its own references to
    // what is bound.
    device_->SetTexture(0, nullptr);
    device_->SetVertexShader(nullptr);
    device_->SetVertexDeclaration(nullptr);
    shader->Release();
    declaration->Release();
    texture->Release();
}

// The cube of the oracle test: 24 vertices (4 per face, with the face normal)
// and 36 indices.
struct CubeVertex {
    // Two groups of three floats, 24 bytes without padding. The vertex declaration in the test
    // places the normal at offset 12 and the stream uses sizeof(CubeVertex) as its stride.
    float position[3];
    float normal[3];
};

// Appends a cube reaching from -1 to 1 on each axis. Indices count from the size the vertex vector
// has when a face begins, so starting from an empty vector gives face bases 0, 4, up to 20.
// Corners are not shared between faces, because each face needs its own normal.
void BuildCube(std::vector<CubeVertex>* vertices, std::vector<WORD>* indices) {
    const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        const float* n = faces[f];
        // Two axes spanning the face: the next two coordinate axes.
        int axis = f / 2;
        float u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
        // The modulo wraps around the axes. Face 3, with normal (0, -1, 0), has axis 1, so u runs
        // along z and v along x.
        u[(axis + 1) % 3] = 1;
        v[(axis + 2) % 3] = 1;
        WORD base = static_cast<WORD>(vertices->size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            CubeVertex cv{};
            for (int k = 0; k < 3; ++k) {
                // The normal doubles as the face's centre, and the corner signs move along u and
                // v. For face 3 the corner (1, -1) becomes (0, -1, 0) + (0, 0, 1) - (1, 0, 0) =
                // (-1, -1, 1).
                cv.position[k] = n[k] + c[0] * u[k] + c[1] * v[k];
                cv.normal[k] = n[k];
            }
            vertices->push_back(cv);
        }
        // Two triangles share the diagonal from corner 0 to corner 2. Opposite faces use the same
        // u and v, so seen from outside their winding differs; the test therefore has to draw the
        // cube with culling off.
        const WORD order[6] = {0, 1, 2, 0, 2, 3};
        for (WORD o : order) indices->push_back(static_cast<WORD>(base + o));
    }
}

// Turns about y by the yaw and then about x by the pitch, both in radians. Vectors are rows
// multiplied from the left, so ry comes first in the product. The result is a pure rotation, and
// the test relies on that when it uses the transpose as the inverse.
D3DMATRIX Rotation(float yaw, float pitch) {
    float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    D3DMATRIX ry{}, rx{};
    D3DXMatrixIdentity(&ry);
    D3DXMatrixIdentity(&rx);
    ry.m[0][0] = cy, ry.m[0][2] = -sy, ry.m[2][0] = sy, ry.m[2][2] = cy;
    rx.m[1][1] = cp, rx.m[1][2] = sp, rx.m[2][1] = -sp, rx.m[2][2] = cp;
    D3DMATRIX out;
    D3DXMatrixMultiply(&out, &ry, &rx);
    return out;
}

// The same lit cube through the fixed-function path and through a one-light
// program (direction and colour in object space, ambient in c4) gives the
// same frame within a small tolerance.
TEST_F(D3D9VertexShaderTest, OneLightProgramDrawsTheCubeAsTheFixedFunctionPath) {
    ASSERT_EQ(Open(), D3D_OK);
    std::vector<CubeVertex> cube;
    std::vector<WORD> indices;
    BuildCube(&cube, &indices);
    // Five unused vertices first, drawn with a base vertex of 5.
    std::vector<CubeVertex> stored(5, CubeVertex{{9, 9, 9}, {0, 0, 1}});
    stored.insert(stored.end(), cube.begin(), cube.end());
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    UINT vbBytes = static_cast<UINT>(stored.size() * sizeof(CubeVertex));
    UINT ibBytes = static_cast<UINT>(indices.size() * sizeof(WORD));
    ASSERT_EQ(device_->CreateVertexBuffer(vbBytes, 0, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
    ASSERT_EQ(device_->CreateIndexBuffer(ibBytes, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    void* data = nullptr;
    // A size of 0 locks the whole buffer. That is 29 vertices of 24 bytes, or 696 bytes here, and
    // 36 indices of 2 bytes, or 72, below.
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, stored.data(), vbBytes);
    vb->Unlock();
    ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, indices.data(), ibBytes);
    ib->Unlock();
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    device_->SetVertexDeclaration(declaration);
    device_->SetStreamSource(0, vb, 0, sizeof(CubeVertex));
    device_->SetIndices(ib);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    SelectDiffuse();

    D3DMATRIX world = Rotation(0.6f, 0.45f);
    D3DMATRIX view;
    D3DXMatrixIdentity(&view);
    // Moves the cube 5 units away from the eye. Its corners are at most 1.74 from its centre, so
    // depths stay between about 3.2 and 6.8, inside the near and far planes, and nothing is
    // clipped.
    view.m[3][2] = 5.0f;
    // Perspective, near 1, far 10, twice as wide as high.
    D3DMATRIX projection{};
    projection.m[0][0] = 1.0f;
    projection.m[1][1] = 2.0f;
    // With w taken from the view depth z, the resulting depth is (10/9 * z - 10/9) / z: 0 at z = 1
    // and 1 at z = 10.
    projection.m[2][2] = 10.0f / 9.0f;
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = -10.0f / 9.0f;
    device_->SetTransform(D3DTS_WORLD, &world);
    device_->SetTransform(D3DTS_VIEW, &view);
    device_->SetTransform(D3DTS_PROJECTION, &projection);

    const D3DXVECTOR3 direction{0.48f, -0.6f, 0.64f};  // unit length
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{0.8f, 0.6f, 0.4f, 0.0f};
    light.Direction = D3DVECTOR{direction.x, direction.y, direction.z};
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
    D3DMATERIAL9 material{};
    material.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    // The material's ambient of 1 passes the global ambient through unchanged: 0x20 is 32/255, the
    // same value the program later receives in c4.
    material.Ambient = D3DCOLORVALUE{1, 1, 1, 1};
    device_->SetMaterial(&material);
    device_->SetRenderState(D3DRS_AMBIENT, 0xFF202020u);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);

    // With culling off, near and far faces are both drawn and the depth buffer decides which one
    // shows, so it has to be cleared along with the colour before each of the two draws.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    // The 5 is added to each index and skips the filler vertices. The vertex range 0 to 23 is
    // given before that addition, and 12 triangles use up the 36 indices.
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 5, 0, 24, 0, 12), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    // The fixed-function frame has to be taken before the target is cleared for the second draw.
    std::vector<std::uint32_t> fixed = Frame();

    // The program's constants: transpose(world x view x projection), ambient,
    // the light direction in object space (the world is a rotation, so its
    // transpose is its inverse) and the light colour.
    D3DMATRIX wv, constants;
    D3DXMatrixMultiply(&wv, &world, &view);
    // The program's m4x4 takes a dot product of the position with each constant register, so the
    // registers must hold the columns of the combined matrix. The transpose puts them there.
    D3DXMatrixMultiplyTranspose(&constants, &wv, &projection);
    D3DMATRIX inverse;
    D3DXMatrixTranspose(&inverse, &world);
    D3DXVECTOR3 objectDirection;
    // Turning the light into object space once lets the program use the stored normals directly
    // instead of rotating each of them into the world.
    D3DXVec3TransformNormal(&objectDirection, &direction, &inverse);
    const float ambient = 32.0f / 255.0f;
    // The fourth components matter too. The w of 0 in the direction serves as the zero for the
    // program's max, and the ambient alpha of 1 plus the light's alpha of 0 give an opaque result.
    const float lightConstants[3][4] = {{ambient, ambient, ambient, 1.0f},
                                        {objectDirection.x, objectDirection.y, objectDirection.z, 0.0f},
                                        {0.8f, 0.6f, 0.4f, 0.0f}};
    ASSERT_EQ(device_->SetVertexShaderConstantF(0, &constants.m[0][0], 4), D3D_OK);
    ASSERT_EQ(device_->SetVertexShaderConstantF(4, &lightConstants[0][0], 3), D3D_OK);
    // The dot product is negative on a face turned towards the light, so it is negated and held at
    // 0 or above. At -0.64, red becomes 0.8 * 0.64 + 0.125 = 0.637, about byte 163; a face turned
    // away keeps the ambient alone.
    IDirect3DVertexShader9* shader = Create(
        "vs_2_0\ndcl_position0 v0\ndcl_normal0 v3\nm4x4 oPos.xyzw, v0, c[0]\nmov r11, c[4]\n"
        "dp3 r6.x, c[5], v3\nmax r6.x, c[5].w, -r6.x\nmad oD0, c[6], r6.x, r11\n");
    ASSERT_NE(shader, nullptr);
    // The transforms, light and material set earlier stay in place but have no effect while a
    // vertex shader is bound. The second image depends on c0 to c6 instead.
    device_->SetVertexShader(shader);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 5, 0, 24, 0, 12), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    std::vector<std::uint32_t> programmed = Frame();

    // The loop takes its bound from the first frame and indexes both, so differing sizes must stop
    // the test here.
    ASSERT_EQ(fixed.size(), programmed.size());
    int covered = 0, coverageDiffers = 0, colourDiffers = 0;
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        // Comparing with the clear colour is enough to tell cube from background, because even an
        // unlit face carries the ambient of 32 in each channel.
        bool a = fixed[i] != 0xFF000000u, b = programmed[i] != 0xFF000000u;
        covered += a;
        // A pixel covered in one frame but not in the other counts towards coverage alone;
        // comparing its colour with the background would report it twice.
        if (a != b) {
            ++coverageDiffers;
            continue;
        }
        for (int shift = 0; shift < 32; shift += 8) {
            int d = static_cast<int>((fixed[i] >> shift) & 255u) -
                    static_cast<int>((programmed[i] >> shift) & 255u);
            // Up to 2 steps of 255 are tolerated in each of the four channels. The break counts a
            // pixel once, however many of its channels differ.
            if (std::abs(d) > 2) {
                ++colourDiffers;
                break;
            }
        }
    }
    // Without this lower bound, two blank frames would agree perfectly and the test would pass.
    EXPECT_GT(covered, 250) << "the cube fills a good part of the 64 x 32 window";
    EXPECT_LE(coverageDiffers, 4) << "only edge pixels may differ by rounding";
    EXPECT_EQ(colourDiffers, 0);

    // Everything bound is cleared first, so that the releases below are not held up by the
    // device's own references.
    device_->SetVertexShader(nullptr);
    device_->SetVertexDeclaration(nullptr);
    device_->SetStreamSource(0, nullptr, 0, 0);
    device_->SetIndices(nullptr);
    shader->Release();
    declaration->Release();
    vb->Release();
    ib->Release();
}

}  // namespace
}  // namespace varnok::test
