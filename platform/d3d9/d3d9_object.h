// Lifetime of the software device's objects (internal to the device).
//
// Each object counts the references the application holds (what AddRef and
// Release answer) apart from the bindings the device holds (a texture set on
// a stage, a bound stream ...). It is destroyed when both reach zero. A
// surface that belongs to a texture or swap chain forwards both counts to its
// container. Every object is registered with its device, which uses the
// registry for the reset rules and orphans what is left when it is destroyed.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9_interfaces.h"

namespace varnok::soft_d3d9 {

class SoftDevice;

enum class ChildKind : std::uint8_t {
    kTexture,
    kCubeTexture,
    kSurface,
    kVertexBuffer,
    kIndexBuffer,
    kSwapChain,
    kDeclaration,
    kVertexShader,
    kPixelShader,
};

class DeviceChild {
public:
    DeviceChild(const DeviceChild&) = delete;
    DeviceChild& operator=(const DeviceChild&) = delete;

    ULONG AddExternal();
    ULONG ReleaseExternal();
    void Bind();
    void Unbind();
    ULONG ExternalRefs() const;

    SoftDevice* Device() const { return container_ ? container_->Device() : device_; }
    // The device is gone: the object keeps its memory but no longer reports to it.
    void Orphan() { device_ = nullptr; }
    ChildKind Kind() const { return kind_; }
    D3DPOOL Pool() const { return pool_; }
    HRESULT GetDeviceRef(IDirect3DDevice9** device);

protected:
    // A null `container` registers the object with `device`; a contained one
    // lives and dies with its container.
    DeviceChild(SoftDevice* device, ChildKind kind, D3DPOOL pool, DeviceChild* container);
    virtual ~DeviceChild();
    void SetVideoBytes(std::uint64_t bytes);
    virtual void DestroySelf() = 0;

private:
    void DestroyIfUnused();

    SoftDevice* device_;
    ChildKind kind_;
    D3DPOOL pool_;
    DeviceChild* container_;
    ULONG external_ = 1;
    ULONG internal_ = 0;
    std::uint64_t videoBytes_ = 0;
};

// Joins a public interface with the lifetime above.
template <class Interface>
class DeviceObject : public Interface, public DeviceChild {
public:
    ULONG AddRef() override { return AddExternal(); }
    ULONG Release() override { return ReleaseExternal(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return GetDeviceRef(device); }

protected:
    DeviceObject(SoftDevice* device, ChildKind kind, D3DPOOL pool, DeviceChild* container = nullptr)
        : DeviceChild(device, kind, pool, container) {}
    void DestroySelf() override { delete this; }
};

// Binds `child` (may be null) in place of `*slot`, keeping the device's
// references right: the new object is bound before the old one is let go.
template <class T>
void Rebind(T*& slot, T* child) {
    if (child) child->Bind();
    T* old = slot;
    slot = child;
    if (old) old->Unbind();
}

}  // namespace varnok::soft_d3d9
