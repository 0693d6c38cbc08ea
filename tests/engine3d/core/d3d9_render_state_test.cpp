/*
 * Checks the cache between the engine's render states and the Direct3D 9 device. Engine states are
 * applied in the engine's own numbering, translated, and held until a flush sends those that
 * differ from what the device has; samplers, transforms, lights, materials, targets and vertex
 * declarations are compared at the call itself. The tests count the calls in a log or read the
 * values back from the device, and clear the log between steps so that each expectation covers one
 * step. A device reset loses the device's states, so the cache must also be able to send the
 * engine's view again. Small callbacks stand in for the raster and camera code that the cache asks
 * for textures and fog ranges.
 */
#include "engine3d/core/d3d9_render_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "d3d9_driver_fixture.h"
#include "engine3d/core/engine.h"

namespace varnok::engine {
namespace {

using testing::D3D9DriverTest;
using testing::WithoutFogCaps;

using StatePairs = std::vector<std::pair<DWORD, DWORD>>;

// Two stand-in rasters: one whose texture has alpha, one without.
int g_alphaRaster = 0;
// Only the addresses of these two integers matter. The cache passes raster pointers on without
// looking inside, so any distinct object can serve as one.
int g_opaqueRaster = 0;
// Reports a null texture for both rasters and an alpha flag for the first only. The result tells
// whether the pointer is a known raster; the binding is filled in either way.
bool BindTestRaster(void* raster, D3D9RasterBinding* out) {
    *out = D3D9RasterBinding{nullptr, raster == &g_alphaRaster, -1, -1};
    return raster == &g_alphaRaster || raster == &g_opaqueRaster;
}

// Render state values travel as pointers, so plain numbers are cast to one. States with larger
// values, such as the raster or the fog density, take a real address instead.
void* Value(std::uintptr_t value) {
    return reinterpret_cast<void*>(value);
}

class D3D9RenderStates : public D3D9DriverTest {};

TEST_F(D3D9RenderStates, StartSendsTheDefaultsAndAResetBringsBackTheEngineStates) {
    // Without W fog the engine's fog type goes to the vertex fog mode.
    ASSERT_TRUE(Start(WithoutFogCaps(D3DPRASTERCAPS_WFOG)));
    // The device's own defaults differ from these, so each was sent at start
    // (ambient 0xFFFFFFFF reaches it although the device holds 0).
    struct Expected {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    const Expected defaults[] = {
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
        {D3DRS_CULLMODE, D3DCULL_CW},
        {D3DRS_LIGHTING, 0},
        {D3DRS_AMBIENT, 0xFFFFFFFFu},
        {D3DRS_ALPHABLENDENABLE, 0},
        {D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR},
        {D3DRS_COLORVERTEX, 1},
    };
    for (const Expected& e : defaults) {
        EXPECT_EQ(DeviceRenderState(e.state), e.value) << "state " << e.state;
    }
    // Stage 0 starts out passing its second argument through, and stage 1 is disabled, which ends
    // the chain of texture stages there.
    EXPECT_EQ(DeviceStageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SELECTARG2));
    EXPECT_EQ(DeviceStageState(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
    EXPECT_EQ(DeviceSampler(0, D3DSAMP_MINFILTER),
              static_cast<DWORD>(D3DTEXF_LINEAR));  // the adapter filters linearly
    EXPECT_EQ(DeviceSampler(3, D3DSAMP_BORDERCOLOR), 0xFF000000u);

    // The engine changes some states, the device is reset (which puts the
    // device's own defaults back), and the engine's view is sent again.
    ASSERT_EQ(ApplyEngineRenderState(kRenderStateSourceBlend, Value(D3DBLEND_ONE)), 1);
    ASSERT_EQ(ApplyEngineRenderState(kRenderStateDestBlend, Value(D3DBLEND_ONE)), 1);
    // The engine's cull mode 1 is D3DCULL_NONE on the device. It is read back at the end of the
    // test as the engine's number.
    ASSERT_EQ(ApplyEngineRenderState(kRenderStateCullMode, Value(1)), 1);
    // Turns off depth writing only. Depth testing stays on, so D3DRS_ZENABLE is still expected to
    // be 1 after the reset.
    ASSERT_EQ(ApplyEngineRenderState(kRenderStateZWrite, Value(0)), 1);
    // Vertex alpha is not a device state of its own. It shows up as two, blending and alpha
    // testing, and both are expected below.
    ASSERT_EQ(ApplyEngineRenderState(kRenderStateVertexAlpha, Value(1)), 1);
    ASSERT_EQ(ApplyEngineRenderState(kRenderStateTextureAddressU, Value(D3DTADDRESS_CLAMP)), 1);
    ASSERT_EQ(ApplyEngineRenderState(kRenderStateAlphaReference, Value(7)), 1);
    FlushDeviceStateChanges();
    ASSERT_EQ(ResetD3D9Device(), D3D_OK);
    // Holds values derived from the changes above and one default nobody touched: lighting is on
    // in a freshly reset device, so a 0 here proves that unchanged engine states are sent again
    // too.
    const Expected replayed[] = {
        {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ONE},
        {D3DRS_CULLMODE, D3DCULL_NONE},
        {D3DRS_ZWRITEENABLE, 0},
        {D3DRS_ZENABLE, 1},
        {D3DRS_ALPHABLENDENABLE, 1},
        {D3DRS_ALPHATESTENABLE, 1},
        {D3DRS_ALPHAREF, 7},
        {D3DRS_LIGHTING, 0},
    };
    for (const Expected& e : replayed) {
        EXPECT_EQ(DeviceRenderState(e.state), e.value) << "state " << e.state;
    }
    EXPECT_EQ(DeviceSampler(0, D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
    // Only the U address was set, so V must still have its default after the replay.
    EXPECT_EQ(DeviceSampler(0, D3DSAMP_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_WRAP));
    std::uintptr_t read = 0;
    ASSERT_EQ(ReadEngineRenderState(kRenderStateCullMode, &read), 1);
    EXPECT_EQ(read, 1u);
}

TEST_F(D3D9RenderStates, AStateIsSentOnceAndNeverAgainUntilItChanges) {
    ASSERT_TRUE(Start());
    // Changed three times, set back to what the device holds, flushed twice.
    ApplyEngineRenderState(kRenderStateSourceBlend, Value(D3DBLEND_ONE));
    ApplyEngineRenderState(kRenderStateSourceBlend, Value(D3DBLEND_ZERO));
    ApplyEngineRenderState(kRenderStateSourceBlend, Value(D3DBLEND_DESTCOLOR));
    ApplyEngineRenderState(kRenderStateShadeMode, Value(D3DSHADE_FLAT));
    ApplyEngineRenderState(kRenderStateShadeMode, Value(D3DSHADE_GOURAUD));
    // Direct3D drops depth writes when the whole depth unit is disabled. Turning off just the test
    // therefore keeps the unit enabled and makes the comparison always pass, which is the
    // D3DCMP_ALWAYS expected below.
    ApplyEngineRenderState(kRenderStateZTest, Value(0));  // Z write stays on: Z enable unchanged
    FlushDeviceStateChanges();
    // The second flush must find nothing left to send, or the list below would hold its states
    // twice.
    FlushDeviceStateChanges();
    // Source blend was set three times but appears once, with its last value. Shade mode went to
    // flat and back to what the device holds, so it does not appear.
    EXPECT_EQ(Log().RenderStates(),
              (StatePairs{{D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR}, {D3DRS_ZFUNC, D3DCMP_ALWAYS}}));

    Log().Clear();
    QueueDeviceTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
    QueueDeviceTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);  // back to the held value
    FlushDeviceStateChanges();
    EXPECT_EQ(Log().Count(D3D9Call::kSetTextureStageState), 0u);

    // Sampler states and transforms go at once, and only when they differ.
    EXPECT_TRUE(SetDeviceSamplerStateCached(1, D3DSAMP_MAXANISOTROPY, 4));
    EXPECT_TRUE(SetDeviceSamplerStateCached(1, D3DSAMP_MAXANISOTROPY, 4));
    EXPECT_EQ(Log().Count(D3D9Call::kSetSamplerState), 1u);
    EngineMatrix identity{};
    // The flag alone marks the matrix as identity; its elements are all zero here. Setting it
    // twice and then passing null sends a single transform in total.
    identity.flags = kMatrixIdentity;
    EXPECT_TRUE(SetWorldMatrixCached(&identity));
    EXPECT_TRUE(SetWorldMatrixCached(&identity));
    EXPECT_TRUE(SetWorldMatrixCached(nullptr));
    EXPECT_EQ(Log().Count(D3D9Call::kSetTransform), 1u);
    D3DMATRIX view{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 5, 1}}};
    EXPECT_TRUE(SetDeviceTransformCached(D3DTS_VIEW, &view));
    // A copy at another address with the same elements. It must not be sent again, so transforms
    // are compared by content and not by pointer.
    D3DMATRIX same = view;
    EXPECT_TRUE(SetDeviceTransformCached(D3DTS_VIEW, &same));
    EXPECT_EQ(Log().Count(D3D9Call::kSetTransform), 2u);
    D3DMATRIX read{};
    GetCachedDeviceTransform(D3DTS_VIEW, &read);
    EXPECT_EQ(read.m[3][2], 5.0f);
}

TEST_F(D3D9RenderStates, BlendingFollowsVertexAlphaAndTextureAlpha) {
    ASSERT_TRUE(Start());
    SetD3D9RasterBindingFunction(BindTestRaster);
    // The raster's alpha alone turns on blending and alpha testing, without vertex alpha being
    // set.
    ASSERT_EQ(ApplyEngineRenderState(kRenderStateTextureRaster, &g_alphaRaster), 1);
    FlushDeviceStateChanges();
    EXPECT_EQ(Log().RenderStates(), (StatePairs{{D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_ALPHATESTENABLE, 1}}));
    EXPECT_EQ(Log().Count(D3D9Call::kSetTexture), 1u);

    // Vertex alpha on while the texture already blends: nothing changes.
    Log().Clear();
    SetVertexAlphaEnabled(true);
    FlushDeviceStateChanges();
    EXPECT_TRUE(Log().RenderStates().empty());

    // The alpha function "always" while blending switches alpha testing off at once.
    ASSERT_EQ(ApplyEngineRenderState(kRenderStateAlphaFunction, Value(D3DCMP_ALWAYS)), 1);
    FlushDeviceStateChanges();
    // Blending itself stays on, so only the function and the test switch are in the list.
    EXPECT_EQ(Log().RenderStates(),
              (StatePairs{{D3DRS_ALPHAFUNC, D3DCMP_ALWAYS}, {D3DRS_ALPHATESTENABLE, 0}}));

    // An opaque raster with vertex alpha off ends blending; binding it again sends no texture.
    Log().Clear();
    SetVertexAlphaEnabled(false);
    ApplyEngineRenderState(kRenderStateTextureRaster, &g_opaqueRaster);
    ApplyEngineRenderState(kRenderStateTextureRaster, &g_opaqueRaster);
    FlushDeviceStateChanges();
    // Alpha testing is missing from the list because the previous step already switched it off.
    EXPECT_EQ(Log().RenderStates(), (StatePairs{{D3DRS_ALPHABLENDENABLE, 0}}));
    // Both test rasters resolve to a null texture, yet going from one to the other sends one call
    // and repeating the second sends none. The comparison is therefore made on the raster, not on
    // its texture.
    EXPECT_EQ(Log().Count(D3D9Call::kSetTexture), 1u);
    EXPECT_EQ(GetStageRaster(0), &g_opaqueRaster);
}

TEST_F(D3D9RenderStates, UnsupportedIdsAndValuesChangeNothing) {
    ASSERT_TRUE(
        Start(WithoutFogCaps(D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_WFOG)));
    struct Case {
        std::int32_t id;
        std::uintptr_t value;
    };
    // Each entry is refused with 0. Some values lie just past the end of their range: the alpha
    // reference is a byte, so 255 would be its last value and 256 is too large.
    const Case refused[] = {
        {0, 1},
        {18, 1},
        {19, 1},
        {31, 1},  // ids outside the table
        {kRenderStateTextureFilter, 7},
        {kRenderStateSourceBlend, 12},  // values outside their ranges
        {kRenderStateCullMode, 4},
        {kRenderStateAlphaFunction, 0},
        {kRenderStateFogType, 4},
        {kRenderStateTextureAddress, 5},
        {kRenderStateAlphaReference, 256},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(ApplyEngineRenderState(c.id, Value(c.value)), 0) << c.id << " " << c.value;
    }
    FlushDeviceStateChanges();
    // The flush comes first, so an empty log shows that a refused value was not even queued.
    EXPECT_TRUE(Log().Records().empty());
    std::uintptr_t read = 0;
    // Texture perspective can be set, as the call two lines down shows, but it cannot be read.
    EXPECT_EQ(ReadEngineRenderState(kRenderStateTexturePerspective, &read), 0);
    EXPECT_EQ(ReadEngineRenderState(18, &read), 0);
    EXPECT_EQ(ApplyEngineRenderState(kRenderStateTexturePerspective, Value(1)), 1);

    // Address modes read back as one only while U and V agree.
    ASSERT_EQ(ApplyEngineRenderState(kRenderStateTextureAddress, Value(D3DTADDRESS_MIRROR)), 1);
    ASSERT_EQ(ReadEngineRenderState(kRenderStateTextureAddress, &read), 1);
    EXPECT_EQ(read, static_cast<std::uintptr_t>(D3DTADDRESS_MIRROR));
    // U stays mirrored while V now clamps, so there is no single mode to report and the read
    // fails.
    ASSERT_EQ(ApplyEngineRenderState(kRenderStateTextureAddressV, Value(D3DTADDRESS_CLAMP)), 1);
    EXPECT_EQ(ReadEngineRenderState(kRenderStateTextureAddress, &read), 0);

    // Fog cannot be switched on by an adapter without fog; density reads as float bits.
    ASSERT_EQ(ApplyEngineRenderState(kRenderStateFogEnable, Value(1)), 1);
    ASSERT_EQ(ReadEngineRenderState(kRenderStateFogEnable, &read), 1);
    // Setting the state succeeded, but it reads back as off, so callers must not take the return
    // value as proof that fog is on.
    EXPECT_EQ(read, 0u);
    // Density is passed by address, because a float does not fit the integer convention of the
    // other states. Reading returns its bits: 0.25 is 2 to the power -2, so the exponent field is
    // 127 - 2 = 125, which gives 0x3E800000.
    float density = 0.25f;
    ASSERT_EQ(ApplyEngineRenderState(kRenderStateFogDensity, &density), 1);
    ASSERT_EQ(ReadEngineRenderState(kRenderStateFogDensity, &read), 1);
    EXPECT_EQ(read, 0x3E800000u);  // 0.25f
}

TEST_F(D3D9RenderStates, LightsAreComparedByWhatTheirTypeUsesAndReplayedAfterAReset) {
    ASSERT_TRUE(Start());
    D3DLIGHT9 point{};
    point.Type = D3DLIGHT_POINT;
    point.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    point.Position = {1.0f, 2.0f, 3.0f};
    point.Range = 10.0f;
    point.Attenuation0 = 1.0f;
    // Differs from the first light only in Attenuation1. The second set succeeds without a call to
    // the device, which is why the count below stays at one.
    D3DLIGHT9 attenuated = point;
    attenuated.Attenuation1 = 0.5f;  // not compared
    EXPECT_TRUE(SetLightCached(2, point));
    EXPECT_TRUE(SetLightCached(2, attenuated));
    EXPECT_EQ(Log().Count(D3D9Call::kSetLight), 1u);
    EXPECT_TRUE(EnableLightCached(5, true));  // never set: ignored
    EXPECT_TRUE(EnableLightCached(2, true));
    EXPECT_TRUE(EnableLightCached(2, true));
    EXPECT_EQ(Log().Count(D3D9Call::kLightEnable), 1u);

    // The device forgets its lights in the reset. Both parts must come back from the cache, the
    // light's values and its enabled flag, and light 0, which this test did not enable, must stay
    // off.
    ASSERT_EQ(ResetD3D9Device(), D3D_OK);
    BOOL enabled = FALSE;
    ASSERT_EQ(device_->GetLightEnable(2, &enabled), D3D_OK);
    EXPECT_TRUE(enabled);
    D3DLIGHT9 back{};
    ASSERT_EQ(device_->GetLight(2, &back), D3D_OK);
    EXPECT_EQ(back.Range, 10.0f);
    ASSERT_EQ(device_->GetLightEnable(0, &enabled), D3D_OK);
    EXPECT_FALSE(enabled);
}

// A file-level variable because the binding callback is a plain function and has nowhere else to
// find the texture that the test creates.
IDirect3DTexture9* g_targetTexture = nullptr;
int g_targetRaster = 0;
bool BindTargetRaster(void* raster, D3D9RasterBinding* out) {
    *out = D3D9RasterBinding{g_targetTexture, false, -1, -1};
    return raster == &g_targetRaster;
}

TEST_F(D3D9RenderStates, ARasterBecomesARenderTargetOnceUntilAnotherIsSet) {
    ASSERT_TRUE(Start());
    // Direct3D 9 allows render target textures only in the default pool. The test owns the
    // reference this returns and gives it back at the end.
    ASSERT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                     &g_targetTexture),
              D3D_OK);
    SetD3D9RasterBindingFunction(BindTargetRaster);
    EXPECT_TRUE(SetRenderTargetRaster(0, &g_targetRaster));
    EXPECT_TRUE(SetRenderTargetRaster(0, &g_targetRaster));
    EXPECT_EQ(Log().Count(D3D9Call::kSetRenderTarget), 1u);
    int unknown = 0;
    EXPECT_FALSE(SetRenderTargetRaster(0, &unknown));  // a raster without a texture
    // Moves the device back to its back buffer before the texture is released. The count of two
    // below also shows that the failed attempt with the unknown raster made no call.
    EXPECT_TRUE(SetRenderTargetCached(0, GetD3D9BackBuffer()));
    EXPECT_EQ(Log().Count(D3D9Call::kSetRenderTarget), 2u);
    g_targetTexture->Release();
    g_targetTexture = nullptr;
}

TEST_F(D3D9RenderStates, MaterialsModulateByTheColourAndAreSentOnlyWhenTheirInputsChange) {
    ASSERT_TRUE(Start());
    SetDeviceSceneAmbient(0.2f, 0.4f, 0.6f);
    const SurfaceProperties properties{0.5f, 0.0f, 0.5f};  // ambient, specular, diffuse
    const std::uint32_t orange = 0xFF0080FFu;              // bytes R 255, G 128, B 0, A 255
    // Flag 0x40 makes the material follow the colour, and 0x08, added further down, marks pre-lit
    // vertices. Bit 0x01 affects neither, so the second call sends nothing.
    ASSERT_TRUE(SetDeviceMaterial(properties, orange, 0x40));
    ASSERT_TRUE(SetDeviceMaterial(properties, orange, 0x40 | 0x01));  // other flags do not count
    EXPECT_EQ(Log().Count(D3D9Call::kSetMaterial), 1u);
    D3DMATERIAL9 m{};
    ASSERT_EQ(device_->GetMaterial(&m), D3D_OK);
    // Diffuse: colour x diffuse / 255; ambient: colour x scene x ambient / 255.
    EXPECT_FLOAT_EQ(m.Diffuse.r, 0.5f);
    EXPECT_FLOAT_EQ(m.Diffuse.g, 128.0f * 0.5f / 255.0f);
    EXPECT_FLOAT_EQ(m.Diffuse.b, 0.0f);
    EXPECT_FLOAT_EQ(m.Diffuse.a, 1.0f);
    // Red: 255 x 0.2 x 0.5 / 255 = 0.1, from the colour, the scene's ambient and the surface's
    // ambient factor.
    EXPECT_FLOAT_EQ(m.Ambient.r, 0.1f);
    EXPECT_FLOAT_EQ(m.Ambient.g, 128.0f * 0.4f * 0.5f / 255.0f);
    EXPECT_FLOAT_EQ(m.Emissive.r, 0.0f);

    // Pre-lit vertex colours: the colour becomes the ambient state, the scene term the emissive one.
    Log().Clear();
    // The scene term 0.1 moves from ambient to emissive, since ambient light now carries the
    // colour itself.
    ASSERT_TRUE(SetDeviceMaterial(properties, orange, 0x48));
    FlushDeviceStateChanges();
    ASSERT_EQ(device_->GetMaterial(&m), D3D_OK);
    EXPECT_FLOAT_EQ(m.Emissive.r, 0.1f);
    EXPECT_FLOAT_EQ(m.Ambient.r, 0.0f);
    // The engine colour keeps red in its lowest byte, the device state in bits 16 to 23. Red 255,
    // green 128 and blue 0 thus turn 0xFF0080FF into 0xFFFF8000.
    EXPECT_EQ(DeviceRenderState(D3DRS_AMBIENT), 0xFFFF8000u);
    EXPECT_EQ(DeviceRenderState(D3DRS_EMISSIVEMATERIALSOURCE), static_cast<DWORD>(D3DMCS_COLOR1));

    // Unmodulated: grey diffuse, the scene colour itself for an ambient of exactly 1.
    ASSERT_TRUE(SetDeviceMaterial(SurfaceProperties{1.0f, 0.0f, 0.75f}, orange, 0));
    ASSERT_EQ(device_->GetMaterial(&m), D3D_OK);
    EXPECT_FLOAT_EQ(m.Diffuse.g, 0.75f);
    // The colour's blue is 0, so a modulated ambient would be 0 here. The scene's own 0.6 shows
    // that the colour was left out.
    EXPECT_FLOAT_EQ(m.Ambient.b, 0.6f);
}

float g_fogStart = 0.0f;
// Stands in for the current camera: the start distance comes from the test, and the far clip
// distance becomes the end of the fog.
bool CameraWithFog(float* fogStart, float* farClip) {
    *fogStart = g_fogStart;
    *farClip = 250.0f;
    return true;
}

TEST_F(D3D9RenderStates, LinearFogTakesItsRangeFromTheCurrentCamera) {
    ASSERT_TRUE(Start(WithoutFogCaps(D3DPRASTERCAPS_WFOG)));
    SetD3D9CameraFogFunction(CameraWithFog);
    g_fogStart = 10.0f;
    // Linear is already the fog type, but setting it again asks the camera for its range, so a
    // changed fog start reaches the device without a change of type.
    ASSERT_EQ(ApplyEngineRenderState(kRenderStateFogType, Value(1)), 1);  // unchanged, range still sent
    ASSERT_EQ(ApplyEngineRenderState(kRenderStateFogType, Value(2)), 1);
    FlushDeviceStateChanges();
    // These two device states take floats as raw bits, hence the hexadecimal values. The change to
    // type 2 adds only the mode; it goes to the vertex fog state because this adapter has no W
    // fog.
    EXPECT_EQ(Log().RenderStates(), (StatePairs{{D3DRS_FOGSTART, 0x41200000u},  // 10.0f
                                                {D3DRS_FOGEND, 0x437A0000u},    // 250.0f
                                                {D3DRS_FOGVERTEXMODE, D3DFOG_EXP}}));
}

TEST_F(D3D9RenderStates, TheDeviceBlockCarriesTheStateAndIm2DSlots) {
    ASSERT_TRUE(Start());
    const EngineDevice& block = GetEngineInstance()->device;
    EXPECT_EQ(block.gamma, 1.0f);
    EXPECT_EQ(block.zBufferNear, 0.0f);
    EXPECT_EQ(block.zBufferFar, 1.0f);
    // The engine reaches the driver through these slots, so they must hold the very functions the
    // other tests call directly. The stencil reference below makes the round trip through them.
    EXPECT_EQ(block.setRenderState, &ApplyEngineRenderState);
    EXPECT_EQ(block.getRenderState, &ReadEngineRenderState);
    EXPECT_NE(block.im2DLine, nullptr);
    EXPECT_NE(block.im2DTriangle, nullptr);
    EXPECT_NE(block.im2DPrimitive, nullptr);
    EXPECT_NE(block.im2DIndexed, nullptr);
    EXPECT_EQ(block.im3DLine, nullptr);
    EXPECT_EQ(block.im3DIndexed, nullptr);
    ASSERT_EQ(block.setRenderState(kRenderStateStencilReference, Value(9)), 1);
    std::uintptr_t read = 0;
    ASSERT_EQ(block.getRenderState(kRenderStateStencilReference, &read), 1);
    EXPECT_EQ(read, 9u);
}

TEST_F(D3D9RenderStates, DeclarationsAreSharedByContent) {
    ASSERT_TRUE(Start());
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        D3DDECL_END(),
    };
    // The same elements at another address, so a match can come only from comparing the contents
    // up to the end marker.
    const D3DVERTEXELEMENT9 copy[] = {elements[0], elements[1]};
    IDirect3DVertexDeclaration9* first = nullptr;
    IDirect3DVertexDeclaration9* second = nullptr;
    ASSERT_TRUE(GetCachedVertexDeclaration(elements, &first));
    ASSERT_TRUE(GetCachedVertexDeclaration(copy, &second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(Log().Count(D3D9Call::kCreateVertexDeclaration), 1u);
    EXPECT_TRUE(SetVertexDeclarationCached(first));
    EXPECT_TRUE(SetVertexDeclarationCached(second));
    EXPECT_EQ(Log().Count(D3D9Call::kSetVertexDeclaration), 1u);
    // Each successful request counts as one use, and the release returns the uses that remain: two
    // requests, then 1, then 0.
    EXPECT_EQ(ReleaseCachedVertexDeclaration(second), 1u);
    EXPECT_EQ(ReleaseCachedVertexDeclaration(first), 0u);
    // Released to nothing, the entry makes the object again on the next request.
    ASSERT_TRUE(GetCachedVertexDeclaration(elements, &first));
    EXPECT_EQ(Log().Count(D3D9Call::kCreateVertexDeclaration), 2u);

    // A failed set leaves the cache forcing the next call through.
    EXPECT_TRUE(SetVertexDeclarationCached(first));
    // The failed call leaves the device's declaration uncertain. If the cache had recorded null at
    // that point, the repeated call below would be skipped as unchanged and the count would be 0.
    control_->FailNextCalls(D3D9Call::kSetVertexDeclaration, D3DERR_INVALIDCALL);
    EXPECT_FALSE(SetVertexDeclarationCached(nullptr));
    Log().Clear();
    EXPECT_TRUE(SetVertexDeclarationCached(nullptr));
    EXPECT_EQ(Log().Count(D3D9Call::kSetVertexDeclaration), 1u);
    // Gives back the use taken by the request after the full release.
    ReleaseCachedVertexDeclaration(first);
}

}  // namespace
}  // namespace varnok::engine
