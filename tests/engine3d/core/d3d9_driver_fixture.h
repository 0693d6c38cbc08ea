#pragma once
// The engine started on the Direct3D 9 driver over the software device, on a
// null window, with the device's call recorder at hand.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine_test_support.h"
#include "platform/d3d9/d3d9.h"
#include "platform/window_null.h"

namespace varnok::engine::testing {

// The adapter without hardware vertex processing.
inline D3D9AdapterConfig SoftwareVertexProcessing() {
    D3D9AdapterConfig config = DefaultAdapterConfig();
    config.adapters[0].caps.DevCaps &= ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    return config;
}

// The default adapter with the given fog capability bits taken away (the
// default one has vertex, table and W fog).
inline D3D9AdapterConfig WithoutFogCaps(DWORD bits) {
    D3D9AdapterConfig config = DefaultAdapterConfig();
    config.adapters[0].caps.RasterCaps &= ~bits;
    return config;
}

class D3D9DriverTest : public ::testing::Test {
protected:
    static constexpr std::int32_t kWidth = 64;
    static constexpr std::int32_t kHeight = 32;

    void SetUp() override {
        window_ = platform::CreateNullWindow("driver", kWidth, kHeight);
        handle_ = window_->Handle();
    }
    void TearDown() override {
        TearDownEngine();
        SetD3D9RasterBindingFunction(nullptr);
        SetD3D9CameraFogFunction(nullptr);
        ResetD3D9AdapterConfig();
    }

    // Brings the engine up and starts the device; recording starts after it.
    bool Start(const D3D9AdapterConfig& config = DefaultAdapterConfig()) {
        SetD3D9AdapterConfig(config);
        CountingMemory::Reset();
        if (!(EngineSetDriver(D3D9Driver()) && EngineInit(CountingMemory::Functions(), 0, 0x1000) &&
              AttachPlugins() && EngineOpen(&handle_) && EngineStart())) {
            return false;
        }
        device_ = AcquireD3D9Device();
        control_ = device_ ? GetD3D9DeviceControl(device_) : nullptr;
        if (!control_) return false;
        Log().SetEnabled(true);
        Log().Clear();
        return true;
    }

    // Engine plug-ins a test brings (registered between EngineInit and EngineOpen).
    virtual bool AttachPlugins() { return true; }

    D3D9CallLog& Log() { return control_->CallLog(); }

    DWORD DeviceRenderState(D3DRENDERSTATETYPE state) {
        DWORD value = 0;
        device_->GetRenderState(state, &value);
        return value;
    }
    DWORD DeviceSampler(DWORD stage, D3DSAMPLERSTATETYPE type) {
        DWORD value = 0;
        device_->GetSamplerState(stage, type, &value);
        return value;
    }
    DWORD DeviceStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
        DWORD value = 0;
        device_->GetTextureStageState(stage, type, &value);
        return value;
    }

    // The back buffer's pixels (A8R8G8B8 or X8R8G8B8), row by row.
    std::vector<std::uint32_t> BackBufferPixels() {
        std::vector<std::uint32_t> pixels;
        IDirect3DSurface9* back = GetD3D9BackBuffer();
        D3DSURFACE_DESC desc{};
        if (!back || back->GetDesc(&desc) != D3D_OK) return pixels;
        IDirect3DSurface9* copy = nullptr;
        if (device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                 &copy) != D3D_OK)
            return pixels;
        D3DLOCKED_RECT locked{};
        if (device_->GetRenderTargetData(back, copy) == D3D_OK &&
            copy->LockRect(&locked, nullptr, 0) == D3D_OK) {
            for (UINT y = 0; y < desc.Height; ++y) {
                const auto* row =
                    reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.pBits) +
                                                           static_cast<std::size_t>(y) * locked.Pitch);
                pixels.insert(pixels.end(), row, row + desc.Width);
            }
            copy->UnlockRect();
        }
        copy->Release();
        return pixels;
    }

    std::unique_ptr<platform::Window> window_;
    void* handle_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    D3D9DeviceControl* control_ = nullptr;
};

}  // namespace varnok::engine::testing
