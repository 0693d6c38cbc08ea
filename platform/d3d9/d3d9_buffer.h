// Vertex and index buffers of the software device (internal).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9_object.h"

namespace varnok::soft_d3d9 {

// The memory and lock rules shared by both kinds of buffer.
class BufferCore {
public:
    BufferCore(UINT length, DWORD usage);

    // DISCARD and NOOVERWRITE need a DYNAMIC buffer and exclude each other.
    // After a DISCARD the contents are undefined: this device fills them with
    // 0xCD so that code reading old data shows it. A NOOVERWRITE lock over
    // bytes a draw read since the last DISCARD is a hazard (`*hazard` set).
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags, bool* hazard);
    HRESULT Unlock();
    // A draw read bytes [begin, end).
    void MarkRead(std::size_t begin, std::size_t end);

    UINT Length() const { return static_cast<UINT>(bytes_.size()); }
    DWORD Usage() const { return usage_; }
    const std::uint8_t* Data() const { return bytes_.data(); }
    bool IsLocked() const { return lockCount_ > 0; }

private:
    std::vector<std::uint8_t> bytes_;
    DWORD usage_;
    UINT lockCount_ = 0;
    std::size_t readBegin_ = 0;
    std::size_t readEnd_ = 0;
};

// Locks a buffer whose device is gone (no recording, no hazard count).
HRESULT LockOrphanBuffer(BufferCore& core, UINT offset, UINT size, void** data, DWORD flags);

class SoftVertexBuffer final : public DeviceObject<IDirect3DVertexBuffer9> {
public:
    SoftVertexBuffer(SoftDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override { return core_.Unlock(); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

    BufferCore& Core() { return core_; }

private:
    BufferCore core_;
    DWORD fvf_;
};

class SoftIndexBuffer final : public DeviceObject<IDirect3DIndexBuffer9> {
public:
    SoftIndexBuffer(SoftDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override { return core_.Unlock(); }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

    BufferCore& Core() { return core_; }
    D3DFORMAT Format() const { return format_; }
    UINT IndexSize() const { return format_ == D3DFMT_INDEX32 ? 4u : 2u; }

private:
    BufferCore core_;
    D3DFORMAT format_;
};

}  // namespace varnok::soft_d3d9
