#pragma once
// The engine started once on the Direct3D 9 driver over the software device
// (no window), for fuzz targets whose inputs become real rasters.

#include <cstdlib>

#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/engine.h"
#include "platform/d3d9/d3d9_adapter.h"
#include "platform/window_null.h"

namespace varnok::engine::fuzz {

// Closes the device before the platform's statics go at exit.
inline void CloseSoftwareDevice() {
    EngineStop();
    EngineClose();
    EngineShutdown();
}

// Starts the engine the first time (offering cube maps when asked); false
// when that failed.
inline bool SoftwareDeviceStarted(bool cubeMaps) {
    // Kept for the whole run and never destroyed: the platform's registries
    // of windows are gone by the time function statics are destroyed.
    static platform::Window* window = platform::CreateNullWindow("fuzz", 64, 64).release();
    static void* handle = window->Handle();
    static const bool configured = [cubeMaps] {
        D3D9AdapterConfig config = DefaultAdapterConfig();
        if (cubeMaps)
            config.adapters[0].caps.TextureCaps |= D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
        SetD3D9AdapterConfig(config);
        return true;
    }();
    static const bool started = configured && EngineSetDriver(D3D9Driver()) &&
                                EngineInit(nullptr, 0, 0x10000) && EngineOpen(&handle) && EngineStart() &&
                                std::atexit(CloseSoftwareDevice) == 0;
    return started;
}

}  // namespace varnok::engine::fuzz
