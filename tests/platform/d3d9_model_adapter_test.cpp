// The adapter the software Direct3D reports, and how configured capabilities
// change what the device accepts.
#include <gtest/gtest.h>

#include "tests/platform/d3d9_model_fixture.h"

namespace varnok::test {
namespace {

// Both ways to get no interface: a version number other than D3D_SDK_VERSION, and the right number
// while the configuration says that Direct3D is not available.
TEST_F(D3D9ModelTest, CreateRefusesOtherSdkVersionsAndMissingDirect3D) {
    EXPECT_EQ(Direct3DCreate9(30), nullptr);
    D3D9AdapterConfig none = DefaultAdapterConfig();
    none.available = false;
    // The configuration has to be in place before Direct3DCreate9 is called, because that call is
    // what it decides here.
    SetD3D9AdapterConfig(none);
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
}

// Adapter 0 has no HAL and adapter 1 is a full default one, so the same calls can be compared
// across both. An adapter without a HAL still counts as an adapter, but its caps and devices are
// refused.
TEST_F(D3D9ModelTest, AdapterWithoutHalRefusesCapsAndDevices) {
    D3D9AdapterConfig config = DefaultAdapterConfig();
    config.adapters.push_back(DefaultAdapterDesc());
    config.adapters[0].hasHal = false;
    config.adapters[1].vendorId = 0x1002;
    SetD3D9AdapterConfig(config);
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    ASSERT_EQ(d3d_->GetAdapterCount(), 2u);
    D3DCAPS9 caps{};
    EXPECT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3DERR_NOTAVAILABLE);
    ASSERT_EQ(d3d_->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3D_OK);
    // Both descriptions start from the same default, so the ordinal in the caps has to follow the
    // adapter asked for.
    EXPECT_EQ(caps.AdapterOrdinal, 1u);
    // Ordinals run from 0 to 1 here. One past the end is an invalid call, which is a different
    // answer from the "not available" of an existing adapter without a HAL.
    EXPECT_EQ(d3d_->GetDeviceCaps(2, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);
    D3DADAPTER_IDENTIFIER9 id{};
    ASSERT_EQ(d3d_->GetAdapterIdentifier(1, 0, &id), D3D_OK);
    EXPECT_EQ(id.VendorId, 0x1002u);
    // With a sink registered the window has a size, so the refusal below is due to the missing HAL
    // and not to the window.
    RegisterPresentSink(Window(), &sink_);
    D3DPRESENT_PARAMETERS p = Windowed();
    EXPECT_EQ(
        d3d_->CreateDevice(0, D3DDEVTYPE_HAL, Window(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_),
        D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device_, nullptr);
}

// Mode indices count within one format, not over the whole list. Index 1 of R5G6B5 is the 85 Hz
// entry. Index 2 would be the 800 x 600 entry in the full list, but it lies past the two R5G6B5
// modes and is refused.
TEST_F(D3D9ModelTest, ModesAreCountedPerFormat) {
    D3D9AdapterConfig config = ConfigWith([](D3D9AdapterDesc& a) {
        a.modes = {
            {640, 480, 60, D3DFMT_R5G6B5}, {640, 480, 85, D3DFMT_R5G6B5}, {800, 600, 60, D3DFMT_X8R8G8B8}};
    });
    SetD3D9AdapterConfig(config);
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    EXPECT_EQ(d3d_->GetAdapterModeCount(0, D3DFMT_R5G6B5), 2u);
    EXPECT_EQ(d3d_->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 1u);
    EXPECT_EQ(d3d_->GetAdapterModeCount(0, D3DFMT_A2R10G10B10), 0u);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d_->EnumAdapterModes(0, D3DFMT_R5G6B5, 1, &mode), D3D_OK);
    EXPECT_EQ(mode.RefreshRate, 85u);
    EXPECT_EQ(d3d_->EnumAdapterModes(0, D3DFMT_R5G6B5, 2, &mode), D3DERR_INVALIDCALL);
}

// Without hardware transform in the caps, a device with hardware vertex processing is refused
// while one with software processing opens on the same configuration.
TEST_F(D3D9ModelTest, VertexProcessingFollowsTheTransformCaps) {
    D3D9AdapterConfig software =
        ConfigWith([](D3D9AdapterDesc& a) { a.caps.DevCaps &= ~D3DDEVCAPS_HWTRANSFORMANDLIGHT; });
    EXPECT_EQ(Open(software, D3DCREATE_HARDWARE_VERTEXPROCESSING), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_, nullptr);
    // The failed Open still leaves the Direct3D interface behind. It is released here because the
    // next Open makes another one.
    d3d_->Release();
    d3d_ = nullptr;
    ASSERT_EQ(Open(software, D3DCREATE_SOFTWARE_VERTEXPROCESSING), D3D_OK);
    D3DCAPS9 caps{};
    ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
    // A pure device needs the capability as well as hardware processing.
    device_->Release();
    device_ = nullptr;
    // The interface from the second Open is kept and only the device is made anew, this time with
    // flags that Open was not given before.
    D3DPRESENT_PARAMETERS p = Windowed();
    EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, Window(),
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, &p, &device_),
              D3DERR_INVALIDCALL);
}

TEST_F(D3D9ModelTest, FormatListsDecideChecksAndCreation) {
    // One texture format is taken out and the depth match rule is switched on. The rest of the
    // default lists stay, so the formats that still pass show that nothing else was lost.
    D3D9AdapterConfig config = ConfigWith([](D3D9AdapterDesc& a) {
        RemoveFormat(a.textureFormats, D3DFMT_A4R4G4B4);
        a.depthMustMatchColourBits = true;
    });
    ASSERT_EQ(Open(config), D3D_OK);
    const D3DFORMAT desktop = D3DFMT_X8R8G8B8;
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, desktop, 0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, desktop, 0, D3DRTYPE_TEXTURE, D3DFMT_A1R5G5B5),
              D3D_OK);
    // The same format list decides both calls, but the codes differ: the check answers
    // D3DERR_NOTAVAILABLE, creation answers D3DERR_INVALIDCALL and leaves the pointer null.
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
    // Automatic levels: made for the listed formats, a success without them otherwise.
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, desktop, D3DUSAGE_AUTOGENMIPMAP, D3DRTYPE_TEXTURE,
                                      D3DFMT_A8R8G8B8),
              D3D_OK);
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, desktop, D3DUSAGE_AUTOGENMIPMAP, D3DRTYPE_TEXTURE,
                                      D3DFMT_L8),
              D3DOK_NOAUTOGEN);
    // D3DOK_NOAUTOGEN is a success code, so a texture exists and must be released. Zero levels
    // would normally ask for the full chain, 8, 4, 2, 1, which is four levels, but the texture
    // reports one.
    ASSERT_EQ(device_->CreateTexture(8, 8, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_L8, D3DPOOL_MANAGED, &texture),
              D3DOK_NOAUTOGEN);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    texture->Release();
    // Depth formats that must match the colour depth.
    EXPECT_EQ(d3d_->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, desktop, D3DFMT_R5G6B5, D3DFMT_D16), D3D_OK);
    // R5G6B5 has 16 bits, so D16 fits it and the 32-bit D24S8 does not.
    EXPECT_EQ(d3d_->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, desktop, D3DFMT_R5G6B5, D3DFMT_D24S8),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(
        d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
        D3DERR_INVALIDCALL)
        << "A8R8G8B8 is not a display format";
}

// Each row opens a device with its own texture caps and tries one size. A level count of 0 asks
// for a full mip chain, which is what the conditional rows turn on: 300 x 200 is accepted with
// POW2 and NONPOW2CONDITIONAL as a single level, but refused with a chain.
TEST_F(D3D9ModelTest, TextureSizesFollowTheTextureCaps) {
    struct Case {
        DWORD textureCaps;
        UINT width, height, levels;
        HRESULT expected;
    };
    const Case cases[] = {
        {0, 300, 200, 0, D3D_OK},
        {D3DPTEXTURECAPS_POW2, 300, 200, 1, D3DERR_INVALIDCALL},
        {D3DPTEXTURECAPS_POW2, 256, 128, 0, D3D_OK},
        {D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL, 300, 200, 1, D3D_OK},
        {D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL, 300, 200, 0, D3DERR_INVALIDCALL},
        {D3DPTEXTURECAPS_SQUAREONLY, 256, 128, 1, D3DERR_INVALIDCALL},
        {D3DPTEXTURECAPS_SQUAREONLY, 128, 128, 1, D3D_OK},
        {0, 4096, 16, 1, D3DERR_INVALIDCALL},  // above MaxTextureWidth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " caps " << c.textureCaps);
        // The row's bits replace the default texture caps instead of adding to them. Only the
        // MIPMAP bit is common to all rows, so a size rule applies just where its row names it.
        D3D9AdapterConfig config = ConfigWith(
            [&](D3D9AdapterDesc& a) { a.caps.TextureCaps = D3DPTEXTURECAPS_MIPMAP | c.textureCaps; });
        ASSERT_EQ(Open(config), D3D_OK);
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(c.width, c.height, c.levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                         &texture),
                  c.expected);
        // Rows that expect a refusal leave the pointer null. A texture that was made is released
        // before its device goes.
        if (texture) texture->Release();
        // TearDown is called by hand to close this round's device. GoogleTest calls it again after
        // the body, so the pointers are cleared to keep that call away from objects already
        // released.
        TearDown();
        device_ = nullptr;
        d3d_ = nullptr;
    }
}

TEST_F(D3D9ModelTest, WithoutALightLimitEveryEnabledLightIsDrawn) {
    // Twelve head-on directional lights of 1/16 white on a white material:
    // 12/16 = 0.75 -> 191 (0xBF) on every channel; eight would give 0x80.
    ASSERT_EQ(Open(ConfigWith([](D3D9AdapterDesc& a) { a.caps.MaxActiveLights = 0; })), D3D_OK);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{0.0625f, 0.0625f, 0.0625f, 1.0f};
    // The light shines along +z and the normals point along -z, so the cosine is 1 and each light
    // adds its full 1/16.
    light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    for (DWORD i = 0; i < 12; ++i) {
        ASSERT_EQ(device_->SetLight(i, &light), D3D_OK);
        ASSERT_EQ(device_->LightEnable(i, TRUE), D3D_OK) << i;
    }
    // Ambient and emissive stay zero from the initialiser, so the sum of the diffuse lights is the
    // whole colour.
    D3DMATERIAL9 material{};
    material.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    ASSERT_EQ(device_->SetMaterial(&material), D3D_OK);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The default source is the vertex colour. These vertices carry none, so the material is named
    // as the source.
    device_->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // A quad over the whole clip square, its normals facing the viewer (-z).
    struct LitVertex {
        float x, y, z, nx, ny, nz;
    };
    const LitVertex quad[4] = {
        {-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}, {-1, -1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}};
    ASSERT_EQ(device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex)), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The pixel lies in the middle of the 64 x 32 window. 0.75 * 255 = 191.25 gives 191 on each
    // channel.
    EXPECT_EQ(sink_.Pixel(32, 16), 0xFFBFBFBFu);
}

// The limit counts enabled lights and says nothing about their indices: with a limit of 2, lights
// 0 and 5 are accepted and light 7 is refused as the third. Switching light 0 off frees a place,
// and light 7 then fits.
TEST_F(D3D9ModelTest, LightLimitComesFromTheCaps) {
    ASSERT_EQ(Open(ConfigWith([](D3D9AdapterDesc& a) { a.caps.MaxActiveLights = 2; })), D3D_OK);
    EXPECT_EQ(device_->LightEnable(0, TRUE), D3D_OK);
    EXPECT_EQ(device_->LightEnable(5, TRUE), D3D_OK);
    EXPECT_EQ(device_->LightEnable(7, TRUE), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->LightEnable(5, TRUE), D3D_OK) << "re-enabling an enabled light adds none";
    EXPECT_EQ(device_->LightEnable(0, FALSE), D3D_OK);
    EXPECT_EQ(device_->LightEnable(7, TRUE), D3D_OK);
    // A light enabled before it was set is a white directional light.
    D3DLIGHT9 light{};
    ASSERT_EQ(device_->GetLight(7, &light), D3D_OK);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Diffuse.r, 1.0f);
    EXPECT_EQ(light.Direction.z, 1.0f);
}

TEST_F(D3D9ModelTest, DeclarationTypesAndShaderVersionsFollowTheCaps) {
    D3D9AdapterConfig config = ConfigWith([](D3D9AdapterDesc& a) {
        a.caps.DeclTypes &= ~D3DDTCAPS_DEC3N;
        a.caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
    });
    ASSERT_EQ(Open(config), D3D_OK);
    // An element is stream, offset, type, method, usage and usage index. The normal starts at byte
    // 12, after three floats of position. The next declaration differs from this one only in the
    // type of the normal, so the type alone causes the refusal.
    const D3DVERTEXELEMENT9 dec3n[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                       {0, 12, D3DDECLTYPE_DEC3N, 0, D3DDECLUSAGE_NORMAL, 0},
                                       D3DDECL_END()};
    const D3DVERTEXELEMENT9 floats[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                        {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                                        D3DDECL_END()};
    // Position with usage index 0 appears in two streams. The types are all supported, so it is
    // the repeated usage that is refused.
    const D3DVERTEXELEMENT9 repeated[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {1, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    EXPECT_EQ(device_->CreateVertexDeclaration(dec3n, &declaration), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->CreateVertexDeclaration(repeated, &declaration), D3DERR_INVALIDCALL);
    ASSERT_EQ(device_->CreateVertexDeclaration(floats, &declaration), D3D_OK);
    UINT count = 0;
    // A null array asks only for the number of elements. The end marker counts too, so two real
    // elements give 3.
    ASSERT_EQ(declaration->GetDeclaration(nullptr, &count), D3D_OK);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(declaration->Release(), 0u);

    // The smallest token streams that name a version. The configuration allows vertex shaders up
    // to 1.1, so the 2.0 program is refused and the 1.1 program is accepted.
    const DWORD vs11[] = {D3DVS_VERSION(1, 1), 0 /* nop */, D3DSIO_END};
    const DWORD vs20[] = {D3DVS_VERSION(2, 0), D3DSIO_END};
    const DWORD ps11[] = {D3DPS_VERSION(1, 1), D3DSIO_END};
    IDirect3DVertexShader9* shader = nullptr;
    EXPECT_EQ(device_->CreateVertexShader(vs20, &shader), D3DERR_INVALIDCALL);
    ASSERT_EQ(device_->CreateVertexShader(vs11, &shader), D3D_OK);
    UINT bytes = 0;
    // A null buffer asks for the size, which is in bytes and covers the version and end tokens:
    // three DWORDs make 12.
    ASSERT_EQ(shader->GetFunction(nullptr, &bytes), D3D_OK);
    EXPECT_EQ(bytes, sizeof(vs11));
    shader->Release();
    IDirect3DPixelShader9* pixel = nullptr;
    EXPECT_EQ(device_->CreatePixelShader(ps11, &pixel), D3DERR_INVALIDCALL) << "no pixel shaders by default";
}

TEST_F(D3D9ModelTest, BackBuffersTakeTheClientSizeOrAListedMode) {
    ASSERT_EQ(Open(), D3D_OK);
    // Opening fills in what the caller left open, so the parameters read back with the client
    // size, 64 x 32, and a concrete format.
    EXPECT_EQ(parameters_.BackBufferWidth, 64u);
    EXPECT_EQ(parameters_.BackBufferHeight, 32u);
    EXPECT_EQ(parameters_.BackBufferFormat, D3DFMT_X8R8G8B8);
    IDirect3DDevice9* second = nullptr;
    D3DPRESENT_PARAMETERS full = Windowed();
    full.Windowed = FALSE;
    full.SwapEffect = D3DSWAPEFFECT_FLIP;
    full.BackBufferFormat = D3DFMT_A8R8G8B8;
    // A full-screen size must be one of the adapter's modes. 700 x 500 is refused and 640 x 480
    // passes with the other parameters unchanged, so the size alone decides.
    full.BackBufferWidth = 700;
    full.BackBufferHeight = 500;
    EXPECT_EQ(
        d3d_->CreateDevice(0, D3DDEVTYPE_HAL, Window(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &full, &second),
        D3DERR_INVALIDCALL);
    full.BackBufferWidth = 640;
    full.BackBufferHeight = 480;
    ASSERT_EQ(
        d3d_->CreateDevice(0, D3DDEVTYPE_HAL, Window(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &full, &second),
        D3D_OK);
    IDirect3DSwapChain9* chain = nullptr;
    D3DPRESENT_PARAMETERS extra = Windowed(false);
    EXPECT_EQ(second->CreateAdditionalSwapChain(&extra, &chain), D3DERR_INVALIDCALL) << "full-screen device";
    second->Release();
    // A window without a sink cannot give a size.
    D3DPRESENT_PARAMETERS unknown = Windowed();
    // The address of a local variable serves as a window handle for which no sink was registered.
    int other = 0;
    unknown.hDeviceWindow = &other;
    EXPECT_EQ(
        d3d_->CreateDevice(0, D3DDEVTYPE_HAL, &other, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &unknown, &second),
        D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace varnok::test
