// The state calls as the device receives and records them.
#include <gtest/gtest.h>

#include "tests/platform/d3d9_model_fixture.h"

namespace varnok::test {
namespace {

// The thirteen calls logged here land at r[0] to r[12] in the order they are made, and the checks
// below use those fixed indices. Adding, dropping or moving a state call between the Clear and the
// checks shifts every index after it.
TEST_F(D3D9ModelTest, RecorderKeepsStateCallsInOrderWithTheirArguments) {
    ASSERT_EQ(Open(), D3D_OK);
    D3D9CallLog& log = Control().CallLog();
    // This call succeeds while recording is off, so the empty log shows that the call took effect
    // without being recorded, rather than that it failed.
    ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), D3D_OK);
    EXPECT_TRUE(log.Records().empty()) << "recording is off until enabled";

    log.SetEnabled(true);
    IDirect3DTexture9* texture = nullptr;
    IDirect3DVertexBuffer9* buffer = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    ASSERT_EQ(device_->CreateVertexBuffer(96, 0, 0, D3DPOOL_MANAGED, &buffer), D3D_OK);
    ASSERT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), D3D_OK);
    // Creation calls made after SetEnabled must not count. Emptying the log here makes the
    // SetRenderState for D3DRS_LIGHTING record 0 and lets the size check below expect exactly 13.
    log.Clear();
    D3DMATRIX world{};
    // One distinctive non-zero field is set in the matrix, the light and the material, so that a
    // record holding a zeroed structure would fail its check.
    world.m[3][0] = 5.0f;
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction.z = 1.0f;
    D3DMATERIAL9 material{};
    material.Diffuse.g = 0.5f;
    ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAREF, 0x80), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE), D3D_OK);
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(device_->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    ASSERT_EQ(device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
    ASSERT_EQ(device_->SetStreamSource(0, buffer, 16, 16), D3D_OK);
    ASSERT_EQ(device_->SetIndices(indices), D3D_OK);
    ASSERT_EQ(device_->SetLight(3, &light), D3D_OK);
    ASSERT_EQ(device_->LightEnable(3, TRUE), D3D_OK);
    ASSERT_EQ(device_->SetMaterial(&material), D3D_OK);
    // The state number equals the count of states, one past the last valid index, so the device
    // refuses it. The refused call is still recorded, together with its result, as r[12].
    EXPECT_EQ(device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(kD3DRenderStateCount), 1),
              D3DERR_INVALIDCALL);

    const auto& r = log.Records();
    // This has to be an ASSERT: the lines below index up to r[12], which would read past the end
    // of a shorter log.
    ASSERT_EQ(r.size(), 13u);
    // RenderStates picks out the render-state calls as (state, value) pairs, here records 0, 1 and
    // 12, with the refused one included. The parentheses around the vector keep the commas in its
    // type and braces from splitting the macro's arguments.
    EXPECT_EQ((log.RenderStates()),
              (std::vector<std::pair<DWORD, DWORD>>{
                  {D3DRS_LIGHTING, FALSE}, {D3DRS_ALPHAREF, 0x80}, {kD3DRenderStateCount, 1}}));
    EXPECT_EQ(r[2].call, D3D9Call::kSetTextureStageState);
    // Arguments are stored in call order as DWORDs: stage, then state type, then value. Enum
    // constants therefore need the casts used in these comparisons.
    EXPECT_EQ(r[2].args[0], 1u);
    EXPECT_EQ(r[2].args[1], static_cast<DWORD>(D3DTSS_ALPHAOP));
    EXPECT_EQ(r[2].args[2], static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(r[3].call, D3D9Call::kSetSamplerState);
    EXPECT_EQ(r[3].args[2], static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(r[4].call, D3D9Call::kSetTexture);
    // Interface arguments are kept in the object field instead of args, so the check compares
    // pointer identity.
    EXPECT_EQ(r[4].object, static_cast<const void*>(texture));
    EXPECT_EQ(r[5].call, D3D9Call::kSetTransform);
    EXPECT_EQ(r[5].args[0], static_cast<DWORD>(D3DTS_WORLD));
    EXPECT_EQ(r[5].matrix.m[3][0], 5.0f);
    EXPECT_EQ(r[6].call, D3D9Call::kSetFVF);
    EXPECT_EQ(r[7].call, D3D9Call::kSetStreamSource);
    EXPECT_EQ(r[7].object, static_cast<const void*>(buffer));
    EXPECT_EQ(r[7].args[1], 16u);
    EXPECT_EQ(r[8].object, static_cast<const void*>(indices));
    EXPECT_EQ(r[9].light.Direction.z, 1.0f);
    EXPECT_EQ(r[10].args[1], static_cast<DWORD>(TRUE));
    EXPECT_EQ(r[11].material.Diffuse.g, 0.5f);
    EXPECT_EQ(r[12].result, D3DERR_INVALIDCALL);
    EXPECT_EQ(log.Count(D3D9Call::kSetRenderState), 3u);

    // The device holds references to bound resources. Unbinding them first lets the Release calls
    // below give up the last references. Recording is still on at this point, which is why the
    // checks on r come before these calls.
    device_->SetTexture(0, nullptr);
    device_->SetStreamSource(0, nullptr, 0, 0);
    device_->SetIndices(nullptr);
    texture->Release();
    buffer->Release();
    indices->Release();
}

// Each injected failure is used up by one matching call and must leave the device's state and
// resource counts as they were. Here one SetRenderState fails and the second succeeds; two
// CreateTexture calls fail and the third succeeds.
TEST_F(D3D9ModelTest, InjectedFailuresChangeNothing) {
    ASSERT_EQ(Open(), D3D_OK);
    D3D9DeviceControl& control = Control();
    control.FailNextCalls(D3D9Call::kSetRenderState, E_FAIL, 1);
    control.FailNextCalls(D3D9Call::kCreateTexture, D3DERR_OUTOFVIDEOMEMORY, 2);
    EXPECT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), E_FAIL);
    DWORD value = 0;
    ASSERT_EQ(device_->GetRenderState(D3DRS_CULLMODE, &value), D3D_OK);
    // D3DCULL_CCW is the Direct3D 9 default for this state, so reading it back proves that the
    // failed call did not store D3DCULL_NONE.
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CCW));
    EXPECT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(texture, nullptr);
    // Neither failed creation may leave a managed resource counted as live, even though the device
    // was asked twice.
    EXPECT_EQ(control.LiveResourceCount(D3DPOOL_MANAGED), 0u);
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    texture->Release();
}

TEST_F(D3D9ModelTest, PureDevicesDoNotAnswerStateQueries) {
    // The adapter has to advertise the pure-device capability before the creation flag below can
    // be honoured; the bit is added to the existing capabilities, not put in their place.
    D3D9AdapterConfig config =
        ConfigWith([](D3D9AdapterDesc& a) { a.caps.DevCaps |= D3DDEVCAPS_PUREDEVICE; });
    ASSERT_EQ(Open(config, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE), D3D_OK);
    DWORD value = 0;
    D3DMATRIX matrix{};
    EXPECT_EQ(device_->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    // The same state was set successfully one line earlier, so the refusal comes from the query
    // itself and not from the state number.
    EXPECT_EQ(device_->GetRenderState(D3DRS_LIGHTING, &value), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->GetTextureStageState(0, D3DTSS_COLOROP, &value), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->GetTransform(D3DTS_VIEW, &matrix), D3DERR_INVALIDCALL);
}

TEST_F(D3D9ModelTest, BindingRules) {
    // Clearing DevCaps2 removes the stream-offset capability. The offset of 16 is then refused,
    // while the same buffer and stride bind at offset 0.
    ASSERT_EQ(Open(ConfigWith([](D3D9AdapterDesc& a) { a.caps.DevCaps2 = 0; })), D3D_OK);
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer), D3D_OK);
    EXPECT_EQ(device_->SetStreamSource(0, buffer, 16, 16), D3DERR_INVALIDCALL) << "no stream offsets";
    EXPECT_EQ(device_->SetStreamSource(4, buffer, 0, 16), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetStreamSource(0, buffer, 0, 16), D3D_OK);
    // A flexible vertex format and a declaration replace each other.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    ASSERT_EQ(device_->SetFVF(D3DFVF_XYZ), D3D_OK);
    ASSERT_EQ(device_->SetVertexDeclaration(declaration), D3D_OK);
    // The value starts as 1 so that the 0 expected below must have been written by GetFVF. The
    // pointer passed to GetVertexDeclaration starts non-null for the same reason.
    DWORD fvf = 1;
    ASSERT_EQ(device_->GetFVF(&fvf), D3D_OK);
    EXPECT_EQ(fvf, 0u);
    ASSERT_EQ(device_->SetFVF(D3DFVF_XYZ), D3D_OK);
    IDirect3DVertexDeclaration9* current = declaration;
    ASSERT_EQ(device_->GetVertexDeclaration(&current), D3D_OK);
    EXPECT_EQ(current, nullptr);
    // A count of zero shows that the device dropped its own reference when SetFVF replaced the
    // declaration.
    EXPECT_EQ(declaration->Release(), 0u);
    // Only the device's own render-target and depth surfaces can be bound.
    IDirect3DSurface9* plain = nullptr;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &plain), D3D_OK);
    EXPECT_EQ(device_->SetRenderTarget(0, plain), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetDepthStencilSurface(plain), D3DERR_INVALIDCALL);
    // Target 0 must always hold a surface, so null is refused there; for target 1 null simply
    // means unbound.
    EXPECT_EQ(device_->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetRenderTarget(1, nullptr), D3D_OK);
    plain->Release();
    // A new target resets the viewport to its size.
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(
        device_->CreateTexture(16, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
        D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, level), D3D_OK);
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(device_->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.Width, 16u);
    EXPECT_EQ(viewport.Height, 8u);
    // The target is 16 wide, and x 0 plus width 17 reaches one pixel beyond it, so the viewport is
    // refused although its height fits.
    D3DVIEWPORT9 tooWide{0, 0, 17, 8, 0.0f, 1.0f};
    EXPECT_EQ(device_->SetViewport(&tooWide), D3DERR_INVALIDCALL);
    level->Release();
    target->Release();
    buffer->Release();
}

}  // namespace
}  // namespace varnok::test
