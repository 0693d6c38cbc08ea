// The software Direct3D object (internal): answers adapter questions from
// its copy of the adapter configuration and creates devices.
#pragma once

#include "platform/d3d9/d3d9_adapter.h"
#include "platform/d3d9/d3d9_interfaces.h"

namespace varnok::soft_d3d9 {

class SoftDirect3D final : public IDirect3D9 {
public:
    explicit SoftDirect3D(D3D9AdapterConfig config) : config_(std::move(config)) {}

    ULONG AddRef() override { return ++external_; }
    ULONG Release() override;
    // Devices keep the object alive without counting in what Release answers.
    void HoldForDevice() { ++held_; }
    void DropForDevice();

    UINT GetAdapterCount() override { return static_cast<UINT>(config_.adapters.size()); }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                            D3DFORMAT backBufferFormat, BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviourFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

private:
    ~SoftDirect3D() override = default;
    // The adapter when it exists and `type` names its HAL device; else null.
    const D3D9AdapterDesc* HalAdapter(UINT adapter, D3DDEVTYPE type) const;
    void DestroyIfUnused();

    D3D9AdapterConfig config_;
    ULONG external_ = 1;
    ULONG held_ = 0;
};

}  // namespace varnok::soft_d3d9
