// Pixel memory and surfaces of the software device (internal).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d9/d3d9_object.h"
#include "platform/d3d9/soft_raster.h"

namespace varnok::soft_d3d9 {

// The bytes of one surface: rows `pitch` bytes apart (rows of 4 x 4 blocks
// for the block-compressed formats). Pitches are the row size rounded up to
// a multiple of 4 bytes, as video memory lays them out.
struct SurfaceStore {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT width = 0;
    UINT height = 0;
    UINT pitch = 0;
    std::vector<std::uint8_t> bytes;
    // Changes (to a value no store held before) whenever the bytes may have
    // been written other than by a clear: made, locked, copied or drawn into.
    std::uint64_t stamp = 0;

    // Gives the store a new stamp.
    void MarkWritten();
    // False (nothing allocated) for a format without a known size or a zero size.
    bool Allocate(D3DFORMAT newFormat, UINT newWidth, UINT newHeight);
    UINT Rows() const;
    platform::raster::RasterSurface View();
};

UINT SurfacePitch(D3DFORMAT format, UINT width);
std::uint64_t SurfaceBytes(D3DFORMAT format, UINT width, UINT height);
// Mip levels of a full chain for a width x height top level.
UINT FullMipCount(UINT width, UINT height);
// Size of level `level` of a chain (each side halved, at least 1).
UINT LevelSize(UINT size, UINT level);
bool IsStencilFormat(D3DFORMAT format);

// Told when a surface it contains is unlocked after writing.
class SurfaceOwner {
public:
    virtual void OnSurfaceWritten(UINT face, UINT level) = 0;

protected:
    ~SurfaceOwner() = default;
};

struct SurfaceRole {
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    bool lockable = true;
};

class SoftSurface final : public DeviceObject<IDirect3DSurface9> {
public:
    // A surface with its own store.
    SoftSurface(SoftDevice* device, const SurfaceRole& role, D3DFORMAT format, UINT width, UINT height);
    // A level (or face level) of a container, which owns `store`.
    SoftSurface(SoftDevice* device, const SurfaceRole& role, SurfaceStore* store, DeviceChild* container,
                SurfaceOwner* owner, UINT face, UINT level);
    ~SoftSurface() override = default;

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    SurfaceStore& Store() { return *store_; }
    const SurfaceStore& Store() const { return *store_; }
    const SurfaceRole& Role() const { return role_; }
    bool IsLocked() const { return locked_; }
    bool IsRenderTarget() const { return (role_.usage & D3DUSAGE_RENDERTARGET) != 0; }
    bool IsDepthStencil() const { return (role_.usage & D3DUSAGE_DEPTHSTENCIL) != 0; }

private:
    SurfaceRole role_;
    std::unique_ptr<SurfaceStore> ownStore_;
    SurfaceStore* store_;
    SurfaceOwner* owner_ = nullptr;
    UINT face_ = 0;
    UINT level_ = 0;
    bool locked_ = false;
    bool lockedReadOnly_ = false;
};

// Checks a rectangle against a store (null: the whole surface); block
// formats need block-aligned edges.
bool RectInside(const SurfaceStore& store, const RECT* rect);
RECT WholeRect(const SurfaceStore& store);

// Locks `store` for a caller: the pointer to the rectangle's first byte.
HRESULT LockStore(SurfaceStore& store, const RECT* rect, D3DLOCKED_RECT* locked);

}  // namespace varnok::soft_d3d9
