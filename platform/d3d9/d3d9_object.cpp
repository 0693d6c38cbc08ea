/*
 * Reference counting, device lookup and video memory accounting for objects that belong to a
 * device. Application references and bindings are counted separately, and an object destroys
 * itself when both counts are zero. A child with a container forwards its counting there, so
 * holding a part keeps the whole alive; only objects without a container are tracked by the
 * device.
 */
#include "platform/d3d9/d3d9_object.h"

#include "platform/d3d9/d3d9_device.h"

namespace varnok::soft_d3d9 {

DeviceChild::DeviceChild(SoftDevice* device, ChildKind kind, D3DPOOL pool, DeviceChild* container)
    : device_(device), kind_(kind), pool_(pool), container_(container) {
    if (!container_ && device_) device_->Track(this);
}

DeviceChild::~DeviceChild() {
    if (container_ || !device_) return;
    device_->AccountVideoMemory(videoBytes_, 0);
    device_->Untrack(this);
}

ULONG DeviceChild::AddExternal() {
    if (container_) return container_->AddExternal();
    return ++external_;
}

ULONG DeviceChild::ReleaseExternal() {
    if (container_) return container_->ReleaseExternal();
    if (external_ == 0) return 0;  // an extra Release is ignored rather than freeing twice
    ULONG left = --external_;
    DestroyIfUnused();
    return left;
}

void DeviceChild::Bind() {
    if (container_) {
        container_->Bind();
        return;
    }
    ++internal_;
}

void DeviceChild::Unbind() {
    if (container_) {
        container_->Unbind();
        return;
    }
    if (internal_ > 0) --internal_;
    // An object the application released while bound is destroyed here, on its last unbind.
    DestroyIfUnused();
}

ULONG DeviceChild::ExternalRefs() const {
    return container_ ? container_->ExternalRefs() : external_;
}

HRESULT DeviceChild::GetDeviceRef(IDirect3DDevice9** device) {
    if (!device || !device_) return D3DERR_INVALIDCALL;
    device_->AddRef();
    *device = device_;
    return D3D_OK;
}

void DeviceChild::SetVideoBytes(std::uint64_t bytes) {
    if (pool_ != D3DPOOL_DEFAULT || container_) return;
    // Must precede the assignment below, since it passes the old size with the new.
    if (device_) device_->AccountVideoMemory(videoBytes_, bytes);
    videoBytes_ = bytes;
}

void DeviceChild::DestroyIfUnused() {
    if (external_ == 0 && internal_ == 0) DestroySelf();
}

}  // namespace varnok::soft_d3d9
