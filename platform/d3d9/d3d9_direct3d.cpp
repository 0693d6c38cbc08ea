/*
 * Answers adapter queries and creates devices from a private copy of the adapter configuration.
 * Direct3DCreate9 moves that configuration into a new SoftDirect3D. Queries check the adapter
 * index against it, and those about a device type also go through HalAdapter before the format
 * helpers or the stored caps give the answer. CreateDevice builds a SoftDevice on the chosen
 * adapter and hands it over only once it has started. The object's life hangs on two counts,
 * application references and device holds, and it deletes itself when both are zero.
 */
#include "platform/d3d9/d3d9_direct3d.h"

#include <cstring>

#include "platform/d3d9/d3d9_adapter_rules.h"
#include "platform/d3d9/d3d9_device.h"

namespace varnok {

// The caller owns the single reference the new object starts with and gives it up through Release.
IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    D3D9AdapterConfig config = GetD3D9AdapterConfig();
    if (!config.available) return nullptr;
    return new soft_d3d9::SoftDirect3D(std::move(config));
}

}  // namespace varnok

namespace varnok::soft_d3d9 {

namespace {

void CopyText(char* dest, std::size_t capacity, const std::string& text) {
    // Leaves room for the terminator: with a capacity of 4, "ABCDE" is cut to "ABC". The capacity
    // must be at least 1, because the subtraction is unsigned.
    std::size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(dest, text.data(), length);
    dest[length] = '\0';
}

}  // namespace

ULONG SoftDirect3D::Release() {
    // A device hold can keep the object alive after the last application reference, so a further
    // Release answers 0 instead of wrapping the count.
    if (external_ == 0) return 0;
    // Kept in a local because DestroyIfUnused may delete this object, after which external_ can't
    // be read.
    ULONG left = --external_;
    DestroyIfUnused();
    return left;
}

void SoftDirect3D::DropForDevice() {
    if (held_ > 0) --held_;
    DestroyIfUnused();
}

void SoftDirect3D::DestroyIfUnused() {
    // With external_ at 0 and held_ at 1 the object stays until DropForDevice takes the last hold
    // away.
    if (external_ == 0 && held_ == 0) delete this;
}

const D3D9AdapterDesc* SoftDirect3D::HalAdapter(UINT adapter, D3DDEVTYPE type) const {
    if (adapter >= config_.adapters.size() || type != D3DDEVTYPE_HAL) return nullptr;
    const D3D9AdapterDesc& desc = config_.adapters[adapter];
    // The pointer refers into config_, so it is valid only as long as this object.
    return desc.hasHal ? &desc : nullptr;
}

HRESULT SoftDirect3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier) {
    if (!identifier || adapter >= config_.adapters.size()) return D3DERR_INVALIDCALL;
    const D3D9AdapterDesc& desc = config_.adapters[adapter];
    *identifier = D3DADAPTER_IDENTIFIER9{};
    CopyText(identifier->Description, sizeof(identifier->Description), desc.description);
    // Names count from 1 while adapters count from 0, so adapter 0 becomes "DISPLAY1".
    CopyText(identifier->DeviceName, sizeof(identifier->DeviceName), "DISPLAY" + std::to_string(adapter + 1));
    identifier->VendorId = desc.vendorId;
    identifier->DeviceId = desc.deviceId;
    return D3D_OK;
}

UINT SoftDirect3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
    if (adapter >= config_.adapters.size()) return 0;
    UINT count = 0;
    for (const D3DDISPLAYMODE& mode : config_.adapters[adapter].modes) count += mode.Format == format ? 1 : 0;
    return count;
}

HRESULT SoftDirect3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index,
                                       D3DDISPLAYMODE* displayMode) {
    if (!displayMode || adapter >= config_.adapters.size()) return D3DERR_INVALIDCALL;
    for (const D3DDISPLAYMODE& mode : config_.adapters[adapter].modes) {
        if (mode.Format != format) continue;
        // The index counts only modes of the requested format: if just the first and third modes
        // match, index 1 gives the third.
        if (index == 0) {
            *displayMode = mode;
            return D3D_OK;
        }
        --index;
    }
    return D3DERR_INVALIDCALL;
}

HRESULT SoftDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) {
    if (!displayMode || adapter >= config_.adapters.size()) return D3DERR_INVALIDCALL;
    *displayMode = config_.adapters[adapter].desktopMode;
    return D3D_OK;
}

HRESULT SoftDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                      D3DFORMAT backBufferFormat, BOOL windowed) {
    // HalAdapter answers null both for a bad index and for a missing HAL device, so the index is
    // tested first to keep the two error codes apart.
    if (adapter >= config_.adapters.size()) return D3DERR_INVALIDCALL;
    const D3D9AdapterDesc* desc = HalAdapter(adapter, type);
    if (!desc) return D3DERR_NOTAVAILABLE;
    return CheckBackBuffer(*desc, displayFormat, backBufferFormat, windowed != FALSE);
}

HRESULT SoftDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                        D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
    if (adapter >= config_.adapters.size()) return D3DERR_INVALIDCALL;
    const D3D9AdapterDesc* desc = HalAdapter(adapter, type);
    if (!desc) return D3DERR_NOTAVAILABLE;
    return CheckFormat(*desc, adapterFormat, usage, resourceType, checkFormat);
}

HRESULT SoftDirect3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                             D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) {
    if (adapter >= config_.adapters.size()) return D3DERR_INVALIDCALL;
    const D3D9AdapterDesc* desc = HalAdapter(adapter, type);
    if (!desc) return D3DERR_NOTAVAILABLE;
    // Tested here because CheckDepthMatch isn't given the adapter format.
    if (!IsDisplayFormat(*desc, adapterFormat)) return D3DERR_INVALIDCALL;
    return CheckDepthMatch(*desc, renderTargetFormat, depthStencilFormat);
}

HRESULT SoftDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
    if (!caps || adapter >= config_.adapters.size()) return D3DERR_INVALIDCALL;
    const D3D9AdapterDesc* desc = HalAdapter(adapter, type);
    if (!desc) return D3DERR_NOTAVAILABLE;
    *caps = desc->caps;
    // Set after the copy so that the answer names the device type and adapter asked about,
    // whatever the stored caps hold.
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->AdapterOrdinal = adapter;
    return D3D_OK;
}

HRESULT SoftDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviourFlags,
                                   D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) {
    if (!parameters || !device || adapter >= config_.adapters.size()) return D3DERR_INVALIDCALL;
    const D3D9AdapterDesc* desc = HalAdapter(adapter, type);
    if (!desc) return D3DERR_NOTAVAILABLE;
    DWORD processing =
        behaviourFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                          D3DCREATE_MIXED_VERTEXPROCESSING);
    bool hardware = (desc->caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
    // Exactly one processing flag must be set; none, or software and hardware together, equals
    // none of the three values and is refused.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_HARDWARE_VERTEXPROCESSING && processing != D3DCREATE_MIXED_VERTEXPROCESSING) {
        return D3DERR_INVALIDCALL;
    }
    // Mixed processing needs hardware transform and lighting just as hardware processing does.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && !hardware) return D3DERR_INVALIDCALL;
    if ((behaviourFlags & D3DCREATE_PUREDEVICE) && (processing != D3DCREATE_HARDWARE_VERTEXPROCESSING ||
                                                    !(desc->caps.DevCaps & D3DDEVCAPS_PUREDEVICE))) {
        return D3DERR_INVALIDCALL;
    }
    SoftDevice* created = new SoftDevice(this, adapter, *desc, focusWindow, behaviourFlags);
    HRESULT result = created->Start(parameters);
    if (FAILED(result)) {
        // Gives up the device's first reference; the caller's device pointer has not been written.
        created->Release();
        return result;
    }
    *device = created;
    return D3D_OK;
}

}  // namespace varnok::soft_d3d9
