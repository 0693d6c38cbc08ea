// Reference counts, memory layout and lock rules of the software device's
// textures, surfaces and buffers.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3d9/d3d9_texture.h"
#include "tests/platform/d3d9_model_fixture.h"

namespace varnok::test {
namespace {

// Checks the lifetime, layout and locking rules of objects the software device creates, mostly
// through the public Direct3D interfaces. Reference counts returned by Release are compared with
// the device's live resource count, because a binding keeps an object alive without showing in its
// count. Layout is checked through lock pitches and pointer differences, and draw hazards through
// the device control. Two tests go further: one reads generated mip levels from the software
// texture class, the other opens an adapter with a capability removed.
TEST_F(D3D9ModelTest, ReferenceCountsAndBindings) {
    ASSERT_EQ(Open(), D3D_OK);
    D3D9DeviceControl& control = Control();
    IDirect3DTexture9* texture = nullptr;
    // Level count 0 asks for the full chain, here 16, 8, 4, 2 and 1, so level 2 exists for the
    // step below.
    ASSERT_EQ(device_->CreateTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    EXPECT_EQ(texture->AddRef(), 2u);
    EXPECT_EQ(texture->Release(), 1u);
    // A level shares its texture's count.
    IDirect3DSurface9* level = nullptr;
    // Getting the level raises the shared count from 1 to 2, which is why the next AddRef answers
    // 3 and releasing the level answers 2.
    ASSERT_EQ(texture->GetSurfaceLevel(2, &level), D3D_OK);
    EXPECT_EQ(texture->AddRef(), 3u);
    EXPECT_EQ(level->Release(), 2u);
    EXPECT_EQ(texture->Release(), 1u);
    // The device keeps a bound texture alive without counting it.
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(control.LiveResourceCount(D3DPOOL_MANAGED), 1u);
    IDirect3DBaseTexture9* bound = nullptr;
    // GetTexture lifts the count from 0 back to 1, and the Release below returns it to 0. The
    // pointer stays valid throughout because stage 0 still holds the texture.
    ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, texture);
    EXPECT_EQ(bound->Release(), 0u);
    // Unbinding removes the last hold and frees the texture, so neither texture nor bound may be
    // used after this line.
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    EXPECT_EQ(control.LiveResourceCount(D3DPOOL_MANAGED), 0u);
    // An extra Release is ignored rather than freeing again.
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer), D3D_OK);
    // The binding keeps the buffer's memory valid for the second Release below. Without it the
    // first Release would free the object and the next call would go through a dangling pointer.
    ASSERT_EQ(device_->SetStreamSource(0, buffer, 0, 16), D3D_OK);
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(control.LiveResourceCount(D3DPOOL_MANAGED), 1u);
}

TEST_F(D3D9ModelTest, ObjectsOutliveTheirDevice) {
    ASSERT_EQ(Open(), D3D_OK);
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(32, 0, 0, D3DPOOL_SYSTEMMEM, &buffer), D3D_OK);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    // Bound on purpose: the device drops its bindings when it goes, and the caller's own reference
    // must still keep the texture usable.
    ASSERT_EQ(device_->SetTexture(1, texture), D3D_OK);
    EXPECT_EQ(device_->Release(), 0u);
    // Keeps TearDown from releasing the device a second time.
    device_ = nullptr;
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memset(data, 7, 32);
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    IDirect3DDevice9* owner = nullptr;
    // The buffer's memory outlives the device, but there is no longer a device to hand out.
    EXPECT_EQ(buffer->GetDevice(&owner), D3DERR_INVALIDCALL);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(D3D9ModelTest, PitchesAndLevelsOfEachFormat) {
    ASSERT_EQ(Open(), D3D_OK);
    struct Case {
        D3DFORMAT format;
        UINT width, height;
        INT pitch;      // of level 0
        UINT levels;    // of a full chain
        INT lastPitch;  // of the 1 x 1 level
    };
    // Rows are padded to 4 bytes: three R5G6B5 texels take 6 bytes and get a pitch of 8. For block
    // formats the pitch covers a row of 4 x 4 blocks, so DXT5 at width 16 gives 4 blocks x 16
    // bytes = 64, and even the 1 x 1 level takes a whole block. A full chain halves until both
    // sides are 1, so 5 x 5 has the levels 5, 2 and 1.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 3, 2, 12, 2, 4}, {D3DFMT_X8R8G8B8, 64, 64, 256, 7, 4},
        {D3DFMT_R5G6B5, 3, 5, 8, 3, 4},    {D3DFMT_A1R5G5B5, 2, 2, 4, 2, 4},
        {D3DFMT_A4R4G4B4, 5, 1, 12, 3, 4}, {D3DFMT_L8, 5, 5, 8, 3, 4},
        {D3DFMT_A8L8, 3, 3, 8, 2, 4},      {D3DFMT_P8, 256, 1, 256, 9, 4},
        {D3DFMT_DXT1, 8, 8, 16, 4, 8},     {D3DFMT_DXT5, 16, 4, 64, 5, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device_->CreateTexture(c.width, c.height, 0, 0, c.format, D3DPOOL_MANAGED, &texture),
                  D3D_OK);
        ASSERT_EQ(texture->GetLevelCount(), c.levels);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(locked.Pitch, c.pitch);
        texture->UnlockRect(0);
        ASSERT_EQ(texture->LockRect(c.levels - 1, &locked, nullptr, 0), D3D_OK);
        EXPECT_EQ(locked.Pitch, c.lastPitch);
        texture->UnlockRect(c.levels - 1);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(c.levels - 1, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, 1u);
        EXPECT_EQ(desc.Height, 1u);
        // Levels count from 0, so the level count itself is the first index past the end.
        EXPECT_EQ(texture->GetLevelDesc(c.levels, &desc), D3DERR_INVALIDCALL);
        texture->Release();
    }
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(256, 64, 10, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3DERR_INVALIDCALL)
        << "a 256 x 64 chain has 9 levels";
    ASSERT_EQ(device_->CreateTexture(256, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DSURFACE_DESC desc{};
    // Each level halves both sides, so level 2 is 256 / 4 by 64 / 4.
    ASSERT_EQ(texture->GetLevelDesc(2, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 16u);
    texture->Release();
}

TEST_F(D3D9ModelTest, SurfaceLockRules) {
    ASSERT_EQ(Open(), D3D_OK);
    IDirect3DTexture9* managed = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &managed), D3D_OK);
    D3DLOCKED_RECT whole{};
    D3DLOCKED_RECT part{};
    // The address in whole is kept after the unlock as the base for the offset check below, which
    // relies on the texture's memory staying in place between locks.
    ASSERT_EQ(managed->LockRect(0, &whole, nullptr, 0), D3D_OK);
    EXPECT_EQ(managed->LockRect(0, &part, nullptr, 0), D3DERR_INVALIDCALL) << "already locked";
    ASSERT_EQ(managed->UnlockRect(0), D3D_OK);
    EXPECT_EQ(managed->UnlockRect(0), D3DERR_INVALIDCALL) << "not locked";
    // Right and bottom are exclusive, so a bottom of 8 is still inside the 8-row texture, while
    // the right edge of 9 further down is not.
    RECT rect{2, 3, 6, 8};
    ASSERT_EQ(managed->LockRect(0, &part, &rect, 0), D3D_OK);
    // A row is 8 texels x 2 bytes = 16 bytes. Top 3 and left 2 give 48 + 4 = 52 bytes.
    EXPECT_EQ(static_cast<std::uint8_t*>(part.pBits) - static_cast<std::uint8_t*>(whole.pBits),
              3 * 16 + 2 * 2);
    managed->UnlockRect(0);
    RECT outside{4, 4, 9, 8};
    EXPECT_EQ(managed->LockRect(0, &part, &outside, 0), D3DERR_INVALIDCALL);
    managed->Release();

    // Default-pool memory is mapped only for dynamic textures, never for targets.
    IDirect3DTexture9* fixed = nullptr;
    IDirect3DTexture9* dynamic = nullptr;
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &fixed), D3D_OK);
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &dynamic),
              D3D_OK);
    ASSERT_EQ(
        device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
        D3D_OK);
    EXPECT_EQ(fixed->LockRect(0, &whole, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(target->LockRect(0, &whole, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(dynamic->LockRect(0, &whole, nullptr, 0), D3D_OK);
    dynamic->UnlockRect(0);
    IDirect3DTexture9* managedTarget = nullptr;
    // Render targets are accepted in the default pool only, so the managed pool is refused at
    // creation rather than at the first lock.
    EXPECT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                     &managedTarget),
              D3DERR_INVALIDCALL);
    fixed->Release();
    dynamic->Release();
    target->Release();

    // Block formats lock whole blocks.
    IDirect3DTexture9* blocks = nullptr;
    ASSERT_EQ(device_->CreateTexture(16, 16, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &blocks), D3D_OK);
    RECT aligned{4, 8, 12, 16};
    // Only the left edge, 2, is off the 4-texel grid, so that alone must cause the refusal.
    RECT unaligned{2, 0, 8, 4};
    ASSERT_EQ(blocks->LockRect(0, &part, &aligned, 0), D3D_OK);
    blocks->UnlockRect(0);
    ASSERT_EQ(blocks->LockRect(0, &whole, nullptr, 0), D3D_OK);
    blocks->UnlockRect(0);
    // A row holds 4 DXT1 blocks of 8 bytes, 32 in all. Top 8 is block row 2 and left 4 is block
    // column 1, giving 64 + 8 = 72 bytes.
    EXPECT_EQ(static_cast<std::uint8_t*>(part.pBits) - static_cast<std::uint8_t*>(whole.pBits),
              2 * 32 + 1 * 8);
    EXPECT_EQ(blocks->LockRect(0, &part, &unaligned, 0), D3DERR_INVALIDCALL);
    blocks->Release();

    // Depth surfaces can be mapped only in the lockable formats.
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device_->CreateDepthStencilSurface(8, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, FALSE, &depth),
              D3D_OK);
    EXPECT_EQ(depth->LockRect(&whole, nullptr, 0), D3DERR_INVALIDCALL);
    depth->Release();
    ASSERT_EQ(
        device_->CreateDepthStencilSurface(8, 8, D3DFMT_D16_LOCKABLE, D3DMULTISAMPLE_NONE, 0, FALSE, &depth),
        D3D_OK);
    EXPECT_EQ(depth->LockRect(&whole, nullptr, 0), D3D_OK);
    depth->UnlockRect();
    depth->Release();
}

TEST_F(D3D9ModelTest, BufferLockFlags) {
    ASSERT_EQ(Open(), D3D_OK);
    IDirect3DVertexBuffer9* fixed = nullptr;
    IDirect3DVertexBuffer9* dynamic = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &fixed), D3D_OK);
    ASSERT_EQ(
        device_->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &dynamic),
        D3D_OK);
    void* data = nullptr;
    // DISCARD and NOOVERWRITE are promises about dynamic buffers, so a static one refuses each of
    // them, and a dynamic one refuses both together.
    EXPECT_EQ(fixed->Lock(0, 16, &data, D3DLOCK_DISCARD), D3DERR_INVALIDCALL);
    EXPECT_EQ(fixed->Lock(0, 16, &data, D3DLOCK_NOOVERWRITE), D3DERR_INVALIDCALL);
    EXPECT_EQ(dynamic->Lock(0, 16, &data, D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE), D3DERR_INVALIDCALL);
    EXPECT_EQ(dynamic->Lock(48, 32, &data, 0), D3DERR_INVALIDCALL) << "past the end";
    // The failed locks above must not leave the buffer marked as locked, so there is nothing to
    // unlock.
    EXPECT_EQ(dynamic->Unlock(), D3DERR_INVALIDCALL);

    ASSERT_EQ(dynamic->Lock(0, 0, &data, 0), D3D_OK);  // size 0: the whole buffer
    // Fills the buffer with a known old pattern for the discard check to miss.
    std::memset(data, 0x11, 64);
    dynamic->Unlock();
    ASSERT_EQ(dynamic->Lock(16, 16, &data, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK), D3D_OK);
    // The lock starts at byte 16, so index -16 is byte 0 of the buffer. Finding 0xCD there instead
    // of 0x11 shows that a discard replaces the whole buffer, not just the locked range.
    EXPECT_EQ(static_cast<std::uint8_t*>(data)[-16], 0xCD) << "discarded contents are not the old ones";
    dynamic->Unlock();

    // A NOOVERWRITE lock must not touch what a draw read since the last DISCARD.
    D3D9DeviceControl& control = Control();
    ASSERT_EQ(device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
    // The stride is 16 bytes of XYZRHW position plus 4 of diffuse colour. Two points therefore
    // read 40 bytes.
    ASSERT_EQ(device_->SetStreamSource(0, dynamic, 0, 20), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_POINTLIST, 0, 2), D3D_OK);  // reads bytes 0..39
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    // Bytes 40 to 59 begin right after the last byte the draw read, so this lock is no hazard.
    ASSERT_EQ(dynamic->Lock(40, 20, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
    dynamic->Unlock();
    EXPECT_EQ(control.NoOverwriteHazards(), 0u);
    // Bytes 20 to 39 are the second vertex. The lock still succeeds; the overlap is only counted.
    ASSERT_EQ(dynamic->Lock(20, 20, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
    dynamic->Unlock();
    EXPECT_EQ(control.NoOverwriteHazards(), 1u);
    ASSERT_EQ(dynamic->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    dynamic->Unlock();
    // The draw read these bytes too, but the discard in between cleared that record, so the
    // running total stays at 1.
    ASSERT_EQ(dynamic->Lock(0, 20, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
    dynamic->Unlock();
    EXPECT_EQ(control.NoOverwriteHazards(), 1u) << "a discard frees the buffer";
    // Takes the buffer off the stream so that the Release below is its last hold.
    device_->SetStreamSource(0, nullptr, 0, 0);
    fixed->Release();
    dynamic->Release();

    IDirect3DIndexBuffer9* indices = nullptr;
    // An index buffer takes an index format; a colour format is refused.
    EXPECT_EQ(device_->CreateIndexBuffer(64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &indices),
              D3DERR_INVALIDCALL);
    ASSERT_EQ(device_->CreateIndexBuffer(64, D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices),
              D3D_OK);
    D3DINDEXBUFFER_DESC desc{};
    ASSERT_EQ(indices->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 64u);
    EXPECT_EQ(desc.Format, D3DFMT_INDEX16);
    indices->Release();
}

TEST_F(D3D9ModelTest, DeviceMadeLevelsFollowLevelZero) {
    ASSERT_EQ(Open(), D3D_OK);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(
        device_->CreateTexture(4, 4, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
        D3D_OK);
    // With generated levels the caller sees just level 0, although the texture holds a full chain
    // of 4, 2 and 1.
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y) {
        // Pitch is in bytes, so the row address is worked out on a byte pointer before it is
        // treated as 32-bit texels.
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < 4; ++x) row[x] = (x < 2) ? 0xFFFF0000u : 0xFF0000FFu;  // left red, right blue
    }
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    // The public interface reports one level, so the generated ones can be read only through the
    // software class.
    auto* soft = dynamic_cast<soft_d3d9::SoftTexture*>(texture);
    ASSERT_NE(soft, nullptr);
    platform::raster::RasterTexture view = soft->RasterView(nullptr);
    ASSERT_EQ(view.levelCount, 3);
    // Each level 1 texel averages a 2 x 2 square of a single colour, so red and blue come through
    // unmixed.
    EXPECT_EQ(platform::raster::ReadPixel(view.levels[1], 0, 0), 0xFFFF0000u);
    EXPECT_EQ(platform::raster::ReadPixel(view.levels[1], 1, 0), 0xFF0000FFu);
    // Averages red and blue in equal parts: 255 / 2 = 127.5, rounded up to 0x80 in both channels,
    // with alpha still 0xFF.
    EXPECT_EQ(platform::raster::ReadPixel(view.levels[2], 0, 0), 0xFF800080u);
    texture->Release();
}

TEST_F(D3D9ModelTest, PalettesNeedOpaqueEntriesWithoutAlphaPalettes) {
    // Clearing the capability is what makes the device insist on opaque entries; alpha other than
    // 0xFF is then refused.
    ASSERT_EQ(
        Open(ConfigWith([](D3D9AdapterDesc& a) { a.caps.TextureCaps &= ~D3DPTEXTURECAPS_ALPHAPALETTE; })),
        D3D_OK);
    PALETTEENTRY entries[256];
    // Red holds the entry's own index, so a palette read back can be recognised by value.
    for (int i = 0; i < 256; ++i) entries[i] = PALETTEENTRY{static_cast<BYTE>(i), 0, 0, 0xFF};
    EXPECT_EQ(device_->SetCurrentTexturePalette(3), D3DERR_INVALIDCALL) << "palette 3 was never set";
    ASSERT_EQ(device_->SetPaletteEntries(3, entries), D3D_OK);
    EXPECT_EQ(device_->SetCurrentTexturePalette(3), D3D_OK);
    // One translucent entry out of 256 is enough to refuse the whole palette.
    entries[9].peFlags = 0x80;
    EXPECT_EQ(device_->SetPaletteEntries(4, entries), D3DERR_INVALIDCALL);
    PALETTEENTRY back[256];
    ASSERT_EQ(device_->GetPaletteEntries(3, back), D3D_OK);
    EXPECT_EQ(back[9].peRed, 9);
    // The refused call stored nothing, so palette 4 still counts as never set, and palette 3 above
    // kept its entries.
    EXPECT_EQ(device_->GetPaletteEntries(4, back), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace varnok::test
