// A software device on a memory window, for the Direct3D 9 stand-in's tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/d3d9/d3d9.h"

namespace varnok::test {

class D3D9ModelTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (device_) device_->Release();
        if (d3d_) d3d_->Release();
        UnregisterPresentSink(Window());
        ResetD3D9AdapterConfig();
    }

    HWND Window() { return &sink_; }

    // Windowed parameters that take the window's client size.
    D3DPRESENT_PARAMETERS Windowed(bool depth = true) {
        D3DPRESENT_PARAMETERS p{};
        p.Windowed = TRUE;
        p.SwapEffect = D3DSWAPEFFECT_COPY;
        p.hDeviceWindow = Window();
        p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        p.EnableAutoDepthStencil = depth ? TRUE : FALSE;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        return p;
    }

    // Creates the Direct3D object from `config` and a device on the memory window.
    HRESULT Open(const D3D9AdapterConfig& config = DefaultAdapterConfig(),
                 DWORD flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING) {
        SetD3D9AdapterConfig(config);
        RegisterPresentSink(Window(), &sink_);
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        if (!d3d_) return E_FAIL;
        parameters_ = Windowed();
        return d3d_->CreateDevice(0, D3DDEVTYPE_HAL, Window(), flags, &parameters_, &device_);
    }

    D3D9DeviceControl& Control() { return *GetD3D9DeviceControl(device_); }

    MemoryPresentSink sink_{64, 32};
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    D3DPRESENT_PARAMETERS parameters_{};
};

// One adapter like the default one, changed by `change`.
template <class Change>
D3D9AdapterConfig ConfigWith(Change change) {
    D3D9AdapterConfig config = DefaultAdapterConfig();
    change(config.adapters[0]);
    return config;
}

}  // namespace varnok::test
