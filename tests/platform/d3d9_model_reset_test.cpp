// Device loss and Reset: what refuses a reset, what survives it, and the
// scripted loss sequence.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/d3d9_model_fixture.h"

namespace varnok::test {
namespace {

// Drives the fixture's software device through loss, reset and memory exhaustion, and checks the
// answers a renderer has to react to. Tests start with Open, because device_ is null until then
// and Control() dereferences what it gets from that device. Reset answers are paired with
// TestCooperativeLevel, since a refused reset leaves the device asking for another one. Frames
// land in memory sinks, so a test can tell whether a Present really reached its window.
TEST_F(D3D9ModelTest, ResetIsRefusedWhileDefaultPoolObjectsAreHeld) {
    ASSERT_EQ(Open(), D3D_OK);
    IDirect3DVertexBuffer9* video = nullptr;
    IDirect3DTexture9* managed = nullptr;
    IDirect3DSurface9* system = nullptr;
    ASSERT_EQ(
        device_->CreateVertexBuffer(256, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &video),
        D3D_OK);
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &system),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Marks the first texel so that the read after the successful reset can tell kept contents
    // from fresh memory.
    static_cast<std::uint32_t*>(locked.pBits)[0] = 0x12345678u;
    managed->UnlockRect(0);

    D3DPRESENT_PARAMETERS p = Windowed();
    // Only the default-pool buffer stands in the way here; the managed texture and system-memory
    // surface stay held through the later reset that succeeds.
    EXPECT_EQ(device_->Reset(&p), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET) << "a failed reset asks for another";

    // Bound but released default-pool objects do not refuse it: the reset unbinds them.
    ASSERT_EQ(device_->SetStreamSource(0, video, 0, 16), D3D_OK);
    // The count falls to 0 while the stream binding still keeps the buffer alive. Binding has to
    // come first, or this Release would free the buffer and leave the reset nothing to unbind.
    EXPECT_EQ(video->Release(), 0u);
    // Neither does the back buffer once its reference is given back.
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    // With video already released, the back buffer reference is the one thing left that refuses
    // the reset.
    EXPECT_EQ(device_->Reset(&p), D3DERR_INVALIDCALL);
    back->Release();
    // The size has to differ from the sink's initial 64 x 32. Windowed() leaves the back buffer
    // width and height at 0, so the 40 found in p afterwards must come from the window as it is
    // now.
    sink_.SetClientSize(40, 20);
    p = Windowed();
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(p.BackBufferWidth, 40u);
    // A vertex buffer that outlived its binding would make this 3.
    EXPECT_EQ(Control().LiveResourceCount(D3DPOOL_DEFAULT), 2u) << "the new swap chain and depth surface";

    // Managed and system-memory objects keep their contents.
    ASSERT_EQ(managed->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<std::uint32_t*>(locked.pBits)[0], 0x12345678u);
    managed->UnlockRect(0);
    EXPECT_EQ(system->LockRect(&locked, nullptr, 0), D3D_OK);
    system->UnlockRect();
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT offset = 1;
    UINT stride = 1;
    ASSERT_EQ(device_->GetStreamSource(0, &stream, &offset, &stride), D3D_OK);
    EXPECT_EQ(stream, nullptr);
    managed->Release();
    system->Release();
}

TEST_F(D3D9ModelTest, ResetRestoresDefaultStatesAndDropsLightsAndPalettes) {
    ASSERT_EQ(Open(), D3D_OK);
    // States are moved away from their defaults first, lighting to FALSE and stage 1 to ADD, so
    // that a reset which restored nothing would show.
    ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD), D3D_OK);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_POINT;
    light.Range = 10.0f;
    ASSERT_EQ(device_->SetLight(2, &light), D3D_OK);
    PALETTEENTRY entries[256] = {};
    // In a palette entry peFlags carries alpha. 0xFF keeps the palette acceptable even to an
    // adapter without alpha palettes.
    for (PALETTEENTRY& e : entries) e.peFlags = 0xFF;
    ASSERT_EQ(device_->SetPaletteEntries(0, entries), D3D_OK);
    IDirect3DSurface9* oldBack = nullptr;
    ASSERT_EQ(device_->GetRenderTarget(0, &oldBack), D3D_OK);
    // GetRenderTarget hands out a counted reference to the back buffer, and keeping it would make
    // the Reset below fail.
    oldBack->Release();

    D3DPRESENT_PARAMETERS p = Windowed(false);
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    DWORD value = 0;
    ASSERT_EQ(device_->GetRenderState(D3DRS_LIGHTING, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(TRUE));
    ASSERT_EQ(device_->GetRenderState(D3DRS_ZENABLE, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DZB_FALSE)) << "no automatic depth surface now";
    ASSERT_EQ(device_->GetTextureStageState(1, D3DTSS_COLOROP, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_DISABLE));
    // The light is gone altogether, not merely switched off, so asking for index 2 is an invalid
    // call.
    EXPECT_EQ(device_->GetLight(2, &light), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->GetPaletteEntries(0, entries), D3DERR_INVALIDCALL);
    IDirect3DSurface9* depth = nullptr;
    EXPECT_EQ(device_->GetDepthStencilSurface(&depth), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(depth, nullptr);
}

TEST_F(D3D9ModelTest, ScriptedLossAnswersLostThenNotResetThenOk) {
    ASSERT_EQ(Open(), D3D_OK);
    D3D9DeviceControl& control = Control();
    // The argument is the number of TestCooperativeLevel calls that still answer DEVICELOST.
    // Present, ValidateDevice and Reset do not use it up: the two calls around the refused Reset
    // do, and the third answers DEVICENOTRESET.
    control.LoseDevice(2);
    EXPECT_TRUE(control.IsLost());
    D3DPRESENT_PARAMETERS p = Windowed();
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    DWORD passes = 0;
    EXPECT_EQ(device_->ValidateDevice(&passes), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Reset(&p), D3DERR_DEVICELOST) << "cannot be reset yet";
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Asking again changes nothing; the device stays in this state until a Reset succeeds.
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Drawing while lost is accepted and does nothing.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(sink_.FrameCount(), 0u);
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    EXPECT_FALSE(control.IsLost());
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(sink_.FrameCount(), 1u);
}

TEST_F(D3D9ModelTest, InjectedResetFailureLeavesTheDeviceWaitingForAReset) {
    ASSERT_EQ(Open(), D3D_OK);
    // Exactly one Reset is scripted to fail. No default-pool object is held, so the refusal comes
    // from the script alone and the same parameters work on the second try.
    Control().FailNextCalls(D3D9Call::kReset, D3DERR_INVALIDCALL, 1);
    D3DPRESENT_PARAMETERS p = Windowed();
    EXPECT_EQ(device_->Reset(&p), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device_->Reset(&p), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
}

TEST_F(D3D9ModelTest, DefaultPoolDrawsOnABudgetOfVideoMemory) {
    ASSERT_EQ(Open(ConfigWith([](D3D9AdapterDesc& a) { a.videoMemoryBytes = 4u * 1024 * 1024; })), D3D_OK);
    D3D9DeviceControl& control = Control();
    std::uint64_t presentation = control.VideoMemoryInUse();
    EXPECT_EQ(presentation, 64u * 32 * 4 * 2) << "back buffer and depth surface";
    // 4 MB less the 16384 bytes of presentation surfaces is 4177920 bytes, which rounds down to 3
    // MB.
    EXPECT_EQ(device_->GetAvailableTextureMem(), 3u * 1024 * 1024) << "whole megabytes";
    IDirect3DTexture9* big = nullptr;
    // 1024 x 512 x 4 bytes is 2 MB. After it 2080768 bytes remain, 16384 too few for a second
    // texture of that size.
    ASSERT_EQ(device_->CreateTexture(1024, 512, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &big), D3D_OK);
    IDirect3DTexture9* more = nullptr;
    EXPECT_EQ(device_->CreateTexture(1024, 512, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &more),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device_->CreateTexture(1024, 512, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &more), D3D_OK)
        << "managed memory does not count";
    more->Release();
    big->Release();
    EXPECT_EQ(control.VideoMemoryInUse(), presentation);
}

TEST_F(D3D9ModelTest, AdditionalSwapChainsPresentToTheirWindowAndBlockReset) {
    ASSERT_EQ(Open(), D3D_OK);
    MemoryPresentSink view(16, 8);
    // The sink's own address serves as the window handle. It must be registered before the swap
    // chain is created, which takes its 16 x 8 size from it.
    RegisterPresentSink(&view, &view);
    D3DPRESENT_PARAMETERS p = Windowed(false);
    p.hDeviceWindow = &view;
    IDirect3DSwapChain9* chain = nullptr;
    ASSERT_EQ(device_->CreateAdditionalSwapChain(&p, &chain), D3D_OK);
    EXPECT_EQ(p.BackBufferWidth, 16u);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, back), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
    EXPECT_EQ(view.FrameCount(), 1u);
    // The last pixel of the 16 x 8 window, so the clear and the copy both reached the far corner.
    EXPECT_EQ(view.Pixel(15, 7), 0xFF00FF00u);
    EXPECT_EQ(sink_.FrameCount(), 0u) << "the device window saw nothing";
    // Drops the back buffer reference so that the refusal below can only come from the chain.
    // Still being bound as render target 0 does not block the later reset.
    back->Release();
    D3DPRESENT_PARAMETERS reset = Windowed();
    EXPECT_EQ(device_->Reset(&reset), D3DERR_INVALIDCALL) << "the swap chain is still held";
    EXPECT_EQ(chain->Release(), 0u);
    EXPECT_EQ(device_->Reset(&reset), D3D_OK);
    // The view is a local and TearDown unregisters only the fixture's own window, so this entry
    // would otherwise point at a dead object.
    UnregisterPresentSink(&view);
}

}  // namespace
}  // namespace varnok::test
