/*
 * Implements the byte storage behind vertex and index buffers, the rules for locking it and the
 * detection of no-overwrite locks on bytes a draw has read. Both buffer classes own a BufferCore
 * and send Lock through their device while Device() is non-null, otherwise straight to the core.
 * MarkRead widens a single read range, a discarding lock empties it, and a no-overwrite lock is
 * compared with it.
 */
#include "platform/d3d9/d3d9_buffer.h"

#include <algorithm>

#include "platform/d3d9/d3d9_device.h"

namespace varnok::soft_d3d9 {

BufferCore::BufferCore(UINT length, DWORD usage) : bytes_(length, 0), usage_(usage) {}

HRESULT BufferCore::Lock(UINT offset, UINT size, void** data, DWORD flags, bool* hazard) {
    *hazard = false;
    if (!data) return D3DERR_INVALIDCALL;
    std::size_t length = bytes_.size();
    // Testing the offset first keeps the unsigned length - offset from wrapping. With 100 bytes,
    // offset 96 and size 4 pass, while size 5 fails. Size 0 means up to the end.
    if (offset > length || (size != 0 && static_cast<std::size_t>(size) > length - offset))
        return D3DERR_INVALIDCALL;
    bool discard = (flags & D3DLOCK_DISCARD) != 0;
    bool noOverwrite = (flags & D3DLOCK_NOOVERWRITE) != 0;
    bool dynamic = (usage_ & D3DUSAGE_DYNAMIC) != 0;
    if ((discard && noOverwrite) || ((discard || noOverwrite) && !dynamic)) return D3DERR_INVALIDCALL;
    std::size_t end = size == 0 ? length : static_cast<std::size_t>(offset) + size;
    if (discard) {
        // The fill covers the whole buffer even when a smaller range is locked, which is why the
        // entire read range can be forgotten as well.
        std::fill(bytes_.begin(), bytes_.end(), static_cast<std::uint8_t>(0xCD));
        readBegin_ = readEnd_ = 0;
    } else if (noOverwrite) {
        *hazard = offset < readEnd_ && end > readBegin_;
    }
    // Locks nest: IsLocked stays true until Unlock has been called once for each successful Lock.
    ++lockCount_;
    *data = bytes_.data() + offset;
    return D3D_OK;
}

HRESULT BufferCore::Unlock() {
    if (lockCount_ == 0) return D3DERR_INVALIDCALL;
    --lockCount_;
    return D3D_OK;
}

void BufferCore::MarkRead(std::size_t begin, std::size_t end) {
    end = std::min(end, bytes_.size());
    if (begin >= end) return;
    // Equal bounds mean that nothing has been read yet, so the first range is taken as it is;
    // merging it with 0 would wrongly stretch it to the buffer's start.
    if (readBegin_ == readEnd_) {
        readBegin_ = begin;
        readEnd_ = end;
        return;
    }
    // Gaps between reads count as read: [0, 16) and [64, 80) become [0, 80).
    readBegin_ = std::min(readBegin_, begin);
    readEnd_ = std::max(readEnd_, end);
}

HRESULT LockOrphanBuffer(BufferCore& core, UINT offset, UINT size, void** data, DWORD flags) {
    bool hazard = false;
    return core.Lock(offset, size, data, flags, &hazard);
}

SoftVertexBuffer::SoftVertexBuffer(SoftDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : DeviceObject(device, ChildKind::kVertexBuffer, pool), core_(length, usage), fvf_(fvf) {
    SetVideoBytes(length);
}

HRESULT SoftVertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    SoftDevice* device = Device();
    return device ? device->LockBuffer(D3D9Call::kLockVertexBuffer, this, core_, offset, size, data, flags)
                  : LockOrphanBuffer(core_, offset, size, data, flags);
}

HRESULT SoftVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    desc->Format = D3DFMT_VERTEXDATA;
    desc->Type = D3DRTYPE_VERTEXBUFFER;
    desc->Usage = core_.Usage();
    desc->Pool = Pool();
    desc->Size = core_.Length();
    desc->FVF = fvf_;
    return D3D_OK;
}

SoftIndexBuffer::SoftIndexBuffer(SoftDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : DeviceObject(device, ChildKind::kIndexBuffer, pool), core_(length, usage), format_(format) {
    SetVideoBytes(length);
}

HRESULT SoftIndexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    SoftDevice* device = Device();
    return device ? device->LockBuffer(D3D9Call::kLockIndexBuffer, this, core_, offset, size, data, flags)
                  : LockOrphanBuffer(core_, offset, size, data, flags);
}

HRESULT SoftIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    desc->Format = format_;
    desc->Type = D3DRTYPE_INDEXBUFFER;
    desc->Usage = core_.Usage();
    desc->Pool = Pool();
    desc->Size = core_.Length();
    return D3D_OK;
}

}  // namespace varnok::soft_d3d9
