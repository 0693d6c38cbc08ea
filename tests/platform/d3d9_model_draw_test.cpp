// Clearing, drawing, copying and presenting through the software device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "tests/platform/d3d9_model_fixture.h"

namespace varnok::test {
namespace {

// The member order is fixed by D3DFVF_XYZRHW | D3DFVF_DIFFUSE: four floats and a colour, 20 bytes.
// The struct's size is passed as the stride, so a member added here would need a matching format
// flag.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};

// Two triangles covering pixels [0, w) x [0, h) exactly.
std::vector<ScreenVertex> Quad(float w, float h, D3DCOLOR colour) {
    // Direct3D 9 puts pixel centres at whole coordinates, so the edges are moved back by half a
    // pixel. For w = 32 the right edge is at 31.5: pixel 31 is covered and pixel 32 is not.
    ScreenVertex a{-0.5f, -0.5f, 0.5f, 1.0f, colour};
    ScreenVertex b{w - 0.5f, -0.5f, 0.5f, 1.0f, colour};
    ScreenVertex c{-0.5f, h - 0.5f, 0.5f, 1.0f, colour};
    ScreenVertex d{w - 0.5f, h - 0.5f, 0.5f, 1.0f, colour};
    // The triangles share the edge from b to c and wind the same way. The four distinct corners
    // sit at positions 0, 1, 2 and 5 of the list.
    return {a, b, c, c, b, d};
}

class D3D9DrawTest : public D3D9ModelTest {
protected:
    // Call this after Open, as it sets states on the device. Selecting the second argument, the
    // diffuse colour, keeps textures out of the result, so a pixel shows the vertex colour
    // unchanged. Depth states are left alone, and tests that depend on them set their own. A
    // failed ASSERT in here leaves only this helper, not the test that called it.
    void PrepareFlatColour() {
        ASSERT_EQ(device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
};

// Follows one frame from clear to window, and on the way tries the calls that the scene state
// forbids: drawing before BeginScene and presenting before EndScene. The refused calls must leave
// no trace in the frame or in the counters.
TEST_F(D3D9DrawTest, ClearDrawAndPresentReachTheWindow) {
    ASSERT_EQ(Open(), D3D_OK);
    PrepareFlatColour();
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, Quad(32, 16, 0).data(), sizeof(ScreenVertex)),
              D3DERR_INVALIDCALL)
        << "outside a scene";
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    // The buffer is never drawn from. It is bound only to show that DrawPrimitiveUP takes it off
    // stream 0 again.
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer), D3D_OK);
    ASSERT_EQ(device_->SetStreamSource(0, buffer, 0, 20), D3D_OK);
    std::vector<ScreenVertex> quad = Quad(32, 16, 0xFFFF8000u);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(ScreenVertex)), D3D_OK);
    // The variable starts out as the bound buffer, so a null afterwards must have been written by
    // GetStreamSource.
    IDirect3DVertexBuffer9* stream = buffer;
    UINT offset = 0;
    UINT stride = 0;
    ASSERT_EQ(device_->GetStreamSource(0, &stream, &offset, &stride), D3D_OK);
    EXPECT_EQ(stream, nullptr) << "drawing from memory leaves stream 0 empty";
    // A count of zero shows that the device gave up its own reference when the stream was emptied.
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL) << "inside a scene";
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    RECT part{0, 0, 4, 4};
    EXPECT_EQ(device_->Present(&part, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Two presents were refused before this one, and neither of them reached the sink as a frame.
    ASSERT_EQ(sink_.FrameCount(), 1u);
    ASSERT_EQ(sink_.FrameWidth(), 64u);
    EXPECT_EQ(sink_.Pixel(0, 0), 0xFFFF8000u);
    // The last covered pixel in both directions. The next two checks take the first pixel past the
    // right edge and the first below the bottom edge, which still have the clear colour.
    EXPECT_EQ(sink_.Pixel(31, 15), 0xFFFF8000u);
    EXPECT_EQ(sink_.Pixel(32, 0), 0xFF102030u);
    EXPECT_EQ(sink_.Pixel(0, 16), 0xFF102030u);
    // Counts triangles, not calls. The two from the draw outside the scene are not included.
    EXPECT_EQ(Control().PrimitivesDrawn(), 2u);
}

TEST_F(D3D9DrawTest, IndexedDrawsReadOnlyWhatTheBuffersHold) {
    // Vertex shader 1.1 is switched on for the program used near the end of the test.
    ASSERT_EQ(Open(ConfigWith([](D3D9AdapterDesc& a) { a.caps.VertexShaderVersion = D3DVS_VERSION(1, 1); })),
              D3D_OK);
    PrepareFlatColour();
    std::vector<ScreenVertex> quad = Quad(8, 8, 0xFF00FF00u);
    // Indexing needs each corner once, so d comes from position 5. The index order 0, 1, 2, 2, 1,
    // 3 then rebuilds the triangles that Quad lists in full.
    const ScreenVertex corners[4] = {quad[0], quad[1], quad[2], quad[5]};
    const WORD order[6] = {0, 1, 2, 2, 1, 3};
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof(corners), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vertices),
              D3D_OK);
    ASSERT_EQ(device_->CreateIndexBuffer(sizeof(order), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                         &indices),
              D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(vertices->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, corners, sizeof(corners));
    vertices->Unlock();
    ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, order, sizeof(order));
    indices->Unlock();
    ASSERT_EQ(device_->SetStreamSource(0, vertices, 0, sizeof(ScreenVertex)), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL)
        << "no indices";
    ASSERT_EQ(device_->SetIndices(indices), D3D_OK);
    // Two triangles take 6 indices. Starting at index 1 they would end at the seventh, one past
    // the buffer.
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 1, 2), D3DERR_INVALIDCALL)
        << "7 indices from a buffer of 6";
    // The base is added to every index, so the largest, 3, becomes vertex 4, while the buffer
    // holds vertices 0 to 3. This can only be found by looking at the index values, not at the
    // counts in the call.
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 0, 2), D3DERR_INVALIDCALL)
        << "index 3 + base 1 is past the vertex buffer";
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    // Three calls returned an error but the counter stands at 1, so it must not be read as the
    // number of failed draw calls.
    EXPECT_EQ(Control().RefusedDraws(), 1u);

    // Just a version and an end token: a valid program that writes no output. Drawing with it
    // succeeds, and the green square from the draw before must still be there when the frame is
    // read.
    const DWORD program[] = {D3DVS_VERSION(1, 1), D3DSIO_END};
    IDirect3DVertexShader9* shader = nullptr;
    ASSERT_EQ(device_->CreateVertexShader(program, &shader), D3D_OK);
    ASSERT_EQ(device_->SetVertexShader(shader), D3D_OK);
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK)
        << "a program that writes no position covers no pixel";
    ASSERT_EQ(device_->SetVertexShader(nullptr), D3D_OK);
    // The device held a reference while the program was bound. After unbinding, this is the last
    // one, so the count falls to zero.
    EXPECT_EQ(shader->Release(), 0u);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(sink_.Pixel(7, 7), 0xFF00FF00u);
    EXPECT_EQ(sink_.Pixel(8, 7), 0xFF000000u);
    // The buffers are taken off the device before the test releases them.
    device_->SetStreamSource(0, nullptr, 0, 0);
    device_->SetIndices(nullptr);
    vertices->Release();
    indices->Release();
}

TEST_F(D3D9DrawTest, ClearNeedsTheSurfacesItClears) {
    ASSERT_EQ(Open(), D3D_OK);
    // A rectangle count without a rectangle array is refused.
    EXPECT_EQ(device_->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // The depth value must lie within 0 to 1, even though this call clears only the colour.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.5f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3D_OK) << "D24S8 has stencil";
    IDirect3DSurface9* depth16 = nullptr;
    // D16 has no stencil bits, so the stencil clear that succeeded on the device's own depth
    // surface must fail on this one.
    ASSERT_EQ(device_->CreateDepthStencilSurface(64, 32, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, FALSE, &depth16),
              D3D_OK);
    ASSERT_EQ(device_->SetDepthStencilSurface(depth16), D3D_OK);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // With no depth surface bound there is nothing for a depth clear to act on, while the colour
    // clear below still works.
    ASSERT_EQ(device_->SetDepthStencilSurface(nullptr), D3D_OK);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    D3DRECT rect{2, 2, 4, 4};
    EXPECT_EQ(device_->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
    depth16->Release();
}

// A whole depth clear to what the same clear left, with nothing written in
// between, is left out; a draw that writes depth, a lock, a partial clear or
// another value in between makes the next clear clear again.
TEST_F(D3D9DrawTest, ARepeatedDepthClearStillClearsWhatWasWrittenSince) {
    ASSERT_EQ(Open(), D3D_OK);
    PrepareFlatColour();
    IDirect3DSurface9* depth = nullptr;
    // The lockable variant of D16 is needed because the test reads and writes depth words
    // directly.
    ASSERT_EQ(device_->CreateDepthStencilSurface(64, 32, D3DFMT_D16_LOCKABLE, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                 &depth),
              D3D_OK);
    ASSERT_EQ(device_->SetDepthStencilSurface(depth), D3D_OK);
    // Reads one depth word through a read-only lock. The pitch is in bytes, so the row is found on
    // a byte pointer first and only then indexed as 16-bit words.
    const auto word = [&](int x, int y) {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(depth->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const std::uint16_t w = reinterpret_cast<const std::uint16_t*>(
            static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
        depth->UnlockRect();
        return w;
    };
    const std::vector<ScreenVertex> quad = Quad(8, 8, 0xFF00FF00u);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);

    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(ScreenVertex)), D3D_OK);
    // The draw left depth 0.5 in the square. If this clear were taken for a repeat and left out,
    // the word would not read 0xFFFF.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(word(3, 3), 0xFFFFu) << "the draw wrote depth since the first clear";

    // Two equal clears in a row, so that the surface counts as already cleared when the lock
    // comes. The write through the lock must end that state.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(depth->LockRect(&locked, nullptr, 0), D3D_OK);
    // This is word 5 of row 0, the one read back at (5, 0) after the next clear.
    static_cast<std::uint16_t*>(locked.pBits)[5] = 0x1234;
    depth->UnlockRect();
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(word(5, 0), 0xFFFFu) << "written through a lock";

    const D3DRECT corner{0, 0, 4, 4};
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    // The corner goes to depth 0 and covers (1, 1). Most of the surface still holds 1.0, but the
    // whole clear that follows must not be skipped on that account.
    ASSERT_EQ(device_->Clear(1, &corner, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(word(1, 1), 0xFFFFu) << "a partial clear in between";
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3D_OK);
    EXPECT_EQ(word(1, 1), 0u) << "another value";

    // The depth test off: the draw leaves depth as the clear left it, and a
    // repeated clear (left out) keeps it so: a draw behind it fails the test.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0), D3D_OK);
    // With the depth test off the draw writes no depth either, so the surface still holds 0.25
    // everywhere and the next clear is a true repeat.
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(ScreenVertex)), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0), D3D_OK);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // The draw above painted the square green. Blackening the target means a green pixel at the
    // end could only come from the last draw.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(ScreenVertex)), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(sink_.Pixel(3, 3), 0xFF000000u) << "the quad at 0.5 lies behind depth 0.25";
    // 0.25 * 65535 = 16383.75, rounded to 16384, which is 0x4000.
    EXPECT_EQ(word(3, 3), 0x4000u);
    // The surface is unbound before the test releases it.
    ASSERT_EQ(device_->SetDepthStencilSurface(nullptr), D3D_OK);
    depth->Release();
}

// Pixels take two routes here: back buffer to system memory for reading, and system memory to a
// default-pool surface to the back buffer for writing. Each wrong pool is tried next to the call
// that succeeds, so the pool is what decides. The window then shows the result of all the copies
// together.
TEST_F(D3D9DrawTest, SurfaceCopiesFollowThePoolRules) {
    ASSERT_EQ(Open(), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF405060u, 1.0f, 0), D3D_OK);
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    IDirect3DSurface9* small = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(64, 32, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy),
              D3D_OK);
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(2, 2, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &small), D3D_OK);
    EXPECT_EQ(device_->GetRenderTargetData(back, small), D3DERR_INVALIDCALL) << "sizes differ";
    ASSERT_EQ(device_->GetRenderTargetData(back, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The top byte of X8R8G8B8 carries no colour, so it is masked off before the comparison.
    EXPECT_EQ(static_cast<std::uint32_t*>(locked.pBits)[5] & 0x00FFFFFFu, 0x405060u);
    copy->UnlockRect();

    // Two by two source pixels into a 4 x 4 area: point filtering doubles each.
    ASSERT_EQ(small->LockRect(&locked, nullptr, 0), D3D_OK);
    auto* row0 = static_cast<std::uint32_t*>(locked.pBits);
    // The second row starts one pitch further on. The pitch is in bytes and may be more than the
    // two pixels' 8, so it is added on a byte pointer.
    auto* row1 = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + locked.Pitch);
    row0[0] = 0xFF0000FFu;
    row0[1] = 0xFF00FF00u;
    row1[0] = 0xFFFF0000u;
    row1[1] = 0xFFFFFFFFu;
    small->UnlockRect();
    // StretchRect refuses a system-memory source, so the pixels go through this default-pool
    // surface on their way to the back buffer.
    IDirect3DSurface9* video = nullptr;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(2, 2, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &video), D3D_OK);
    IDirect3DTexture9* managed = nullptr;
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
    // One level of a managed texture serves as both the wrong source and the wrong destination.
    IDirect3DSurface9* managedLevel = nullptr;
    ASSERT_EQ(managed->GetSurfaceLevel(0, &managedLevel), D3D_OK);
    EXPECT_EQ(device_->UpdateSurface(managedLevel, nullptr, video, nullptr), D3DERR_INVALIDCALL)
        << "the source must be in system memory";
    EXPECT_EQ(device_->UpdateSurface(small, nullptr, managedLevel, nullptr), D3DERR_INVALIDCALL)
        << "the destination must be in the default pool";
    ASSERT_EQ(device_->UpdateSurface(small, nullptr, video, nullptr), D3D_OK);
    RECT area{8, 4, 12, 8};
    EXPECT_EQ(device_->StretchRect(small, nullptr, back, &area, D3DTEXF_POINT), D3DERR_INVALIDCALL)
        << "both surfaces must be in the default pool";
    ASSERT_EQ(device_->StretchRect(video, nullptr, back, &area, D3DTEXF_POINT), D3D_OK);
    EXPECT_EQ(device_->ColorFill(copy, nullptr, 0), D3DERR_INVALIDCALL) << "system memory";
    RECT corner{0, 0, 1, 1};
    ASSERT_EQ(device_->ColorFill(back, &corner, 0xFF112233u), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(sink_.Pixel(8, 4), 0xFF0000FFu);
    // The area starts at (8, 4) and each source pixel covers 2 x 2 there, so (8, 4) and (9, 5)
    // share the first pixel, (10, 5) is the second of the top row, (8, 6) the first of the bottom
    // row and (11, 7) the last.
    EXPECT_EQ(sink_.Pixel(9, 5), 0xFF0000FFu);
    EXPECT_EQ(sink_.Pixel(10, 5), 0xFF00FF00u);
    EXPECT_EQ(sink_.Pixel(11, 7), 0xFFFFFFFFu);
    EXPECT_EQ(sink_.Pixel(8, 6), 0xFFFF0000u);
    // The right edge of the area, 12, is exclusive, so this pixel keeps the colour of the clear.
    EXPECT_EQ(sink_.Pixel(12, 4), 0xFF405060u);
    EXPECT_EQ(sink_.Pixel(0, 0), 0xFF112233u);
    managedLevel->Release();
    managed->Release();
    video->Release();
    small->Release();
    copy->Release();
    back->Release();
}

// A stretch onto an area of the same size between the 32-bit formats is a
// copy of rows: each pixel lands where it stood (alpha 255 when read from or
// written to X8R8G8B8), nothing around the area moves, and the filtering
// sampling loop (linear, which the copy leaves to it) gives the same pixels.
TEST_F(D3D9DrawTest, ASameSizedStretchCopiesEachPixelToItsPlace) {
    ASSERT_EQ(Open(), D3D_OK);
    const std::pair<D3DFORMAT, D3DFORMAT> formats[] = {{D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8},
                                                       {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8},
                                                       {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
                                                       {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}};
    for (const auto& [format, targetFormat] : formats) {
        SCOPED_TRACE(std::to_string(format) + " to " + std::to_string(targetFormat));
        IDirect3DSurface9* source = nullptr;
        IDirect3DSurface9* copied = nullptr;
        IDirect3DSurface9* filtered = nullptr;
        // The source is 37 pixels wide and the targets are 40, so source and target rows cannot be
        // stepped through as if they had one length.
        ASSERT_EQ(device_->CreateOffscreenPlainSurface(37, 5, format, D3DPOOL_DEFAULT, &source), D3D_OK);
        ASSERT_EQ(device_->CreateOffscreenPlainSurface(40, 9, targetFormat, D3DPOOL_DEFAULT, &copied),
                  D3D_OK);
        ASSERT_EQ(device_->CreateOffscreenPlainSurface(40, 9, targetFormat, D3DPOOL_DEFAULT, &filtered),
                  D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(source->LockRect(&locked, nullptr, 0), D3D_OK);
        // Every byte differs from its neighbours; alphas (unused bytes) from 0 up.
        auto pattern = [](std::uint32_t x, std::uint32_t y) {
            return ((x * 7 + y * 3) << 24) | ((x * 11 + 5) << 16) | ((y * 13 + 1) << 8) | (x * y + 9);
        };
        for (UINT y = 0; y < 5; ++y) {
            auto* row =
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            // The pattern is computed from source coordinates, so the check below can work out
            // each expected pixel without reading the source again.
            for (UINT x = 0; x < 37; ++x) row[x] = pattern(x, y);
        }
        ASSERT_EQ(source->UnlockRect(), D3D_OK);
        // 19 pixels a row: four groups of four and a tail of three.
        const RECT from{3, 1, 22, 4};
        // The same 19 x 3 size as the source area, moved by 7 to the right and 1 down. With equal
        // sizes no pixel is scaled or blended, even under linear filtering.
        const RECT to{10, 2, 29, 5};
        // A fill colour for the surroundings, so that a pixel written outside the area shows up in
        // the comparison.
        for (IDirect3DSurface9* target : {copied, filtered})
            ASSERT_EQ(device_->ColorFill(target, nullptr, 0xFF0A0B0Cu), D3D_OK);
        ASSERT_EQ(device_->StretchRect(source, &from, copied, &to, D3DTEXF_POINT), D3D_OK);
        ASSERT_EQ(device_->StretchRect(source, &from, filtered, &to, D3DTEXF_LINEAR), D3D_OK);
        std::vector<std::uint32_t> pixels[2];
        for (int i = 0; i < 2; ++i) {
            IDirect3DSurface9* target = i == 0 ? copied : filtered;
            ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
            for (UINT y = 0; y < 9; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch);
                // Only the 40 visible pixels of a row are kept, without any padding up to the
                // pitch, so the two lists can be compared directly and indexed as y * 40 + x.
                pixels[i].insert(pixels[i].end(), row, row + 40);
            }
            ASSERT_EQ(target->UnlockRect(), D3D_OK);
        }
        // The source alpha survives only when both formats have one. For the other three pairs the
        // alpha is forced to 255 by OR-ing in the top byte.
        const std::uint32_t fill =
            format == D3DFMT_A8R8G8B8 && targetFormat == D3DFMT_A8R8G8B8 ? 0u : 0xFF000000u;
        for (std::uint32_t y = 0; y < 9; ++y) {
            for (std::uint32_t x = 0; x < 40; ++x) {
                const bool inside = x >= 10 && x < 29 && y >= 2 && y < 5;
                // Undoes the shift between the areas: target (10, 2) comes from source (3, 1). The
                // subtraction is unsigned, but it is evaluated only inside the area, where x is at
                // least 10 and y at least 2, so it cannot wrap.
                const std::uint32_t want = inside ? pattern(x - 7, y - 1) | fill : 0xFF0A0B0Cu;
                ASSERT_EQ(pixels[0][y * 40 + x], want) << x << ", " << y;
            }
        }
        // Compares the full surfaces, so the linear route is also checked for leaving the
        // surroundings alone.
        EXPECT_EQ(pixels[0], pixels[1]) << "the copy and the sampling loop";
        filtered->Release();
        copied->Release();
        source->Release();
    }
}

TEST_F(D3D9DrawTest, ValidationFollowsTheStageCaps) {
    ASSERT_EQ(Open(ConfigWith([](D3D9AdapterDesc& a) { a.caps.TextureOpCaps &= ~D3DTEXOPCAPS_MULTIPLYADD; })),
              D3D_OK);
    DWORD passes = 0;
    // The default stage states are the baseline: they validate in one pass, so the errors below
    // come from the states changed after this.
    ASSERT_EQ(device_->ValidateDevice(&passes), D3D_OK);
    EXPECT_EQ(passes, 1u);
    // Stage 1 is off by default. Giving it an operation that the caps lack brings the colour
    // operation error, and putting ADD in its place makes the same set-up valid again.
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
    device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    EXPECT_EQ(device_->ValidateDevice(&passes), D3DERR_UNSUPPORTEDCOLOROPERATION);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    EXPECT_EQ(device_->ValidateDevice(&passes), D3D_OK);
    // Stages 0 and 1 are already in use, so this is a third stage. The operation itself is the one
    // just accepted on stage 1, which leaves the number of stages as the reason for the refusal.
    device_->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_ADD);
    device_->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    EXPECT_EQ(device_->ValidateDevice(&passes), D3DERR_TOOMANYOPERATIONS) << "two blend stages";
}

}  // namespace
}  // namespace varnok::test
