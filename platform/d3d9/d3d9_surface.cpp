/*
 * Holds the pixel memory of surfaces, for both linear and block-compressed formats. Size helpers
 * feed SurfaceStore::Allocate, and a SoftSurface reaches its pixels through store_, whether it
 * owns that store or borrows one from its container. LockRect validates the request, then
 * LockStore stamps the store and computes the pointer. UnlockRect ends the lock and tells the
 * owner, if there is one, about a writable lock.
 */
#include "platform/d3d9/d3d9_surface.h"

#include <atomic>

#include "platform/d3d9/d3d9_device.h"

namespace varnok::soft_d3d9 {

namespace raster = platform::raster;

UINT SurfacePitch(D3DFORMAT format, UINT width) {
    std::uint32_t row = raster::SurfaceRowBytes(format, static_cast<std::int32_t>(width));
    // Rounds up to 4 bytes: a row of 10 becomes 12, while 12 stays 12. A row size of 0 stays 0,
    // which Allocate uses to refuse the format.
    return (row + 3u) & ~3u;
}

std::uint64_t SurfaceBytes(D3DFORMAT format, UINT width, UINT height) {
    // A partial block still takes a whole row of blocks: height 5 gives 2 rows. The 64-bit type
    // keeps the product below from overflowing.
    std::uint64_t rows = raster::IsBlockFormat(format) ? (height + 3u) / 4u : height;
    return rows * SurfacePitch(format, width);
}

UINT FullMipCount(UINT width, UINT height) {
    UINT larger = width > height ? width : height;
    UINT count = 1;
    // The longer side decides: 256 x 64 takes eight halvings to reach 1, so the chain has 9
    // levels.
    while (larger > 1) {
        larger >>= 1;
        ++count;
    }
    return count;
}

UINT LevelSize(UINT size, UINT level) {
    // Shifting a 32-bit value by 32 or more is undefined, hence the guard. Size 5 gives 2, 1, 1
    // for levels 1 to 3, the last raised from 0.
    UINT value = level >= 32 ? 0 : size >> level;
    return value == 0 ? 1 : value;
}

bool IsStencilFormat(D3DFORMAT format) {
    return format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4 || format == D3DFMT_D15S1 ||
           format == D3DFMT_D24FS8;
}

bool SurfaceStore::Allocate(D3DFORMAT newFormat, UINT newWidth, UINT newHeight) {
    UINT newPitch = SurfacePitch(newFormat, newWidth);
    // Tested before any member changes, so a refused call leaves the store as it was.
    if (newPitch == 0 || newHeight == 0) return false;
    format = newFormat;
    width = newWidth;
    height = newHeight;
    pitch = newPitch;
    // Replaces the old contents with zeros and may move the memory, so earlier views and locked
    // pointers must not be used afterwards.
    bytes.assign(static_cast<std::size_t>(SurfaceBytes(newFormat, newWidth, newHeight)), 0);
    MarkWritten();
    return true;
}

void SurfaceStore::MarkWritten() {
    // One counter serves all stores, and it is atomic so that two threads cannot draw the same
    // stamp. The first value given is 1, leaving 0 for a store never stamped.
    static std::atomic<std::uint64_t> next{0};
    stamp = ++next;
}

UINT SurfaceStore::Rows() const {
    return raster::IsBlockFormat(format) ? (height + 3u) / 4u : height;
}

raster::RasterSurface SurfaceStore::View() {
    raster::RasterSurface view;
    view.bits = bytes.data();
    view.pitch = static_cast<std::int32_t>(pitch);
    view.width = static_cast<std::int32_t>(width);
    view.height = static_cast<std::int32_t>(height);
    view.format = format;
    return view;
}

RECT WholeRect(const SurfaceStore& store) {
    return RECT{0, 0, static_cast<LONG>(store.width), static_cast<LONG>(store.height)};
}

bool RectInside(const SurfaceStore& store, const RECT* rect) {
    if (!rect) return true;
    // Empty rectangles are refused too. Once this passes, right and bottom are positive, so the
    // unsigned casts below cannot wrap.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom)
        return false;
    if (static_cast<UINT>(rect->right) > store.width || static_cast<UINT>(rect->bottom) > store.height)
        return false;
    if (raster::IsBlockFormat(store.format)) {
        // Block edges: multiples of 4, except where the rectangle ends at the surface edge.
        auto aligned = [](LONG v, UINT edge) { return v % 4 == 0 || static_cast<UINT>(v) == edge; };
        // On a surface 10 pixels wide, a right edge of 8 or 10 passes and 9 fails. The left and
        // top edges get no such exception.
        if (rect->left % 4 || rect->top % 4 || !aligned(rect->right, store.width) ||
            !aligned(rect->bottom, store.height)) {
            return false;
        }
    }
    return true;
}

// Does no checks of its own, so a rectangle must have passed RectInside first.
HRESULT LockStore(SurfaceStore& store, const RECT* rect, D3DLOCKED_RECT* locked) {
    RECT r = rect ? *rect : WholeRect(store);
    std::size_t row = static_cast<std::size_t>(r.top);
    std::size_t columnBytes;
    if (raster::IsBlockFormat(store.format)) {
        row /= 4;
        // Offsets count whole blocks: left 8, top 4 in DXT1 is block row 1 and 2 blocks in, or 16
        // bytes.
        columnBytes = static_cast<std::size_t>(r.left / 4) * (store.format == D3DFMT_DXT1 ? 8u : 16u);
    } else {
        columnBytes = static_cast<std::size_t>(r.left) * raster::FormatBytesPerPixel(store.format);
    }
    store.MarkWritten();  // the caller may write through the lock
    locked->Pitch = static_cast<INT>(store.pitch);
    locked->pBits = store.bytes.data() + row * store.pitch + columnBytes;
    return D3D_OK;
}

// store_ takes its address from ownStore_, so ownStore_ must stay declared first in the class.
SoftSurface::SoftSurface(SoftDevice* device, const SurfaceRole& role, D3DFORMAT format, UINT width,
                         UINT height)
    : DeviceObject(device, ChildKind::kSurface, role.pool),
      role_(role),
      ownStore_(std::make_unique<SurfaceStore>()),
      store_(ownStore_.get()) {
    store_->Allocate(format, width, height);
    SetVideoBytes(store_->bytes.size());
}

// Leaves ownStore_ empty and reports no video bytes. The store must stay at the same address for
// as long as the surface uses it.
SoftSurface::SoftSurface(SoftDevice* device, const SurfaceRole& role, SurfaceStore* store,
                         DeviceChild* container, SurfaceOwner* owner, UINT face, UINT level)
    : DeviceObject(device, ChildKind::kSurface, role.pool, container),
      role_(role),
      store_(store),
      owner_(owner),
      face_(face),
      level_(level) {}

HRESULT SoftSurface::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    desc->Format = store_->format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = role_.usage;
    desc->Pool = role_.pool;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->MultiSampleQuality = 0;
    desc->Width = store_->width;
    desc->Height = store_->height;
    return D3D_OK;
}

HRESULT SoftSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    SoftDevice* device = Device();
    D3D9CallRecord record = MakeRecord(D3D9Call::kLockRect, this);
    record.args[0] = flags;
    HRESULT injected = D3D_OK;
    // An injected failure is taken before the arguments are checked, and leaves the lock state
    // untouched.
    if (device && device->TakeFailure(D3D9Call::kLockRect, &injected))
        return device->Finish(record, injected);
    HRESULT result = D3D_OK;
    if (!locked || locked_ || !role_.lockable || !RectInside(*store_, rect)) {
        result = D3DERR_INVALIDCALL;
    } else {
        LockStore(*store_, rect, locked);
        locked_ = true;
        lockedReadOnly_ = (flags & D3DLOCK_READONLY) != 0;
    }
    return device ? device->Finish(record, result) : result;
}

HRESULT SoftSurface::UnlockRect() {
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    // A surface with its own store has no owner to tell. The lock flag is already cleared, so the
    // owner sees the surface as unlocked.
    if (owner_ && !lockedReadOnly_) owner_->OnSurfaceWritten(face_, level_);
    return D3D_OK;
}

}  // namespace varnok::soft_d3d9
