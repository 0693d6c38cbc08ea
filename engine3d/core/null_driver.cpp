/*
 * Provides a graphics device that displays nothing but still answers the engine's requests. The
 * driver record hands out a constant device block whose handler routes requests to small functions
 * sharing one state record. That state enforces the order: open before start, with neither
 * repeated until stop or close resets it.
 */
#include "engine3d/core/null_driver.h"

#include <cstring>

namespace varnok::engine {

namespace {

NullDeviceState g_state{};

// The initialisers are positional, so their order must match the fields of EngineDevice.
const EngineDevice kNullDevice{
    1.0f,                     // gamma
    HandleNullDeviceRequest,  // request handler
    0.0f,                     // Z-buffer near
    1.0f,                     // Z-buffer far
    nullptr,
    nullptr,  // render states
    nullptr,
    nullptr,
    nullptr,
    nullptr,  // Im2D
    nullptr,
    nullptr,
    nullptr,
    nullptr,  // Im3D
};

// The input points to a window handle, not to the window itself; the handle is copied out byte by
// byte, so its storage needs no particular alignment.
std::int32_t Open(void* in) {
    if (!in || g_state.opened) {
        return 0;
    }
    void* window = nullptr;
    std::memcpy(&window, in, sizeof(window));
    g_state.window = window;
    g_state.opened = true;
    return 1;
}

// Also clears the started mark, so closing a running device needs no separate stop and it can be
// opened again.
std::int32_t Close() {
    g_state.started = false;
    g_state.opened = false;
    g_state.window = nullptr;
    return 1;
}

std::int32_t Start() {
    if (!g_state.opened || g_state.started) {
        return 0;
    }
    g_state.started = true;
    return 1;
}

// The caller gets its own copy of the device block, but the memory functions are kept by pointer
// and must outlive their use.
std::int32_t Register(void* out, void* in) {
    if (!out) {
        return 0;
    }
    std::memcpy(out, &kNullDevice, sizeof(EngineDevice));
    g_state.memory = static_cast<const EngineMemoryFunctions*>(in);
    return 1;
}

std::int32_t RegisterNoPlugins() {
    return 1;
}

const EngineDriver kNullDriver{NullDeviceBlock, RegisterNoPlugins};

}  // namespace

const EngineDriver* NullDriver() {
    return &kNullDriver;
}

const EngineDevice* NullDeviceBlock() {
    return &kNullDevice;
}

const NullDeviceState& GetNullDeviceState() {
    return g_state;
}

std::int32_t HandleNullDeviceRequest(std::int32_t request, void* out, void* in, std::int32_t number) {
    switch (request) {
        case kDeviceOpen:
            return Open(in);
        case kDeviceClose:
            return Close();
        case kDeviceStart:
            return Start();
        case kDeviceStop:
            // Stopping succeeds even if the device was never started, and leaves it open for
            // another start.
            g_state.started = false;
            return 1;
        case kDeviceRegister:
            return Register(out, in);
        case kDeviceFocus:
            return g_state.started ? 1 : 0;  // always windowed: nothing to show or hide
        case kDeviceStandardFunctions:
            return CopyStandardFunctions(out, number, nullptr);
        default:
            // No display: no video modes, texture memory or sizes; subsystems and
            // the start/stop hooks are left to the engine's defaults.
            return 0;
    }
}

}  // namespace varnok::engine
