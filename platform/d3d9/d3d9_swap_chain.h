// Swap chains of the software device (internal): back buffers and the
// window they are presented to.
#pragma once

#include <memory>
#include <vector>

#include "platform/d3d9/d3d9_surface.h"

namespace varnok::soft_d3d9 {

class SoftSwapChain final : public DeviceObject<IDirect3DSwapChain9> {
public:
    // `parameters` are complete (sizes and format chosen, count at least 1).
    SoftSwapChain(SoftDevice* device, const D3DPRESENT_PARAMETERS& parameters, HWND window);
    ~SoftSwapChain() override = default;

    HRESULT Present(const RECT* source, const RECT* dest, HWND destWindow, const void* dirtyRegion,
                    DWORD flags) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;

    const D3DPRESENT_PARAMETERS& Parameters() const { return parameters_; }
    HWND Window() const { return window_; }
    SoftSurface* BackBuffer(UINT index) {
        return index < surfaces_.size() ? surfaces_[index].get() : nullptr;
    }
    // The pixels a present hands to the window, kept from one present to the
    // next so a frame neither allocates nor clears them anew.
    std::vector<std::uint32_t>& PresentPixels() { return presentPixels_; }

private:
    D3DPRESENT_PARAMETERS parameters_;
    HWND window_;
    std::vector<SurfaceStore> stores_;
    std::vector<std::unique_ptr<SoftSurface>> surfaces_;
    std::vector<std::uint32_t> presentPixels_;
};

// Sends back buffer 0 of `chain` to the present sink of `window` (converted
// to 0xFFRRGGBB pixels); nothing happens without a sink.
void PresentToWindow(SoftSwapChain& chain, HWND window);

}  // namespace varnok::soft_d3d9
