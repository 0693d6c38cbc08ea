// The video-mode list: the desktop mode (used windowed) first, then every
// distinct full-screen size and format once, with its highest refresh rate,
// in the adapter's enumeration order.
#include "engine3d/core/d3d9_device_system_state.h"
#include "engine3d/core/engine_memory.h"

namespace varnok::engine {

std::uint32_t D3D9FormatColourBits(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A2R10G10B10:
            return 32;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
            return 16;
        default:
            return 0;
    }
}

std::int32_t D3D9ModeRasterFormat(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_A2R10G10B10:
            return 0x0500;
        case D3DFMT_X8R8G8B8:
            return 0x0600;
        case D3DFMT_R5G6B5:
            return 0x0200;
        case D3DFMT_X1R5G5B5:
            return 0x0A00;
        case D3DFMT_A1R5G5B5:
            return 0x0100;
        default:
            return 0;
    }
}

namespace d3d9 {

namespace {

// Engine memory hint of the mode list: lives with the device, resized.
constexpr std::uint32_t kHintModeList = kHintEngineLifetime | kHintResized;

// Index of an exclusive entry with the same size and format, or -1.
std::int32_t FindSameMode(const VideoModeEntry* modes, std::uint32_t first, std::uint32_t count,
                          const D3DDISPLAYMODE& mode) {
    for (std::uint32_t i = first; i < count; ++i) {
        if (modes[i].width == mode.Width && modes[i].height == mode.Height &&
            modes[i].format == mode.Format) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

}  // namespace

std::uint32_t CountAdapterModes(IDirect3D9* direct3d, UINT adapter) {
    std::uint32_t total = 0;
    for (D3DFORMAT format : kModeFormats) {
        total += direct3d->GetAdapterModeCount(adapter, format);
    }
    return total;
}

void ReadDisplayModeIntoCurrent() {
    DriverState& state = State();
    D3DDISPLAYMODE mode{};
    if (state.direct3d->GetAdapterDisplayMode(state.adapter, &mode) != D3D_OK) {
        mode = D3DDISPLAYMODE{};
    }
    state.currentMode = mode;
    state.modeDepth = D3D9FormatColourBits(mode.Format);
    state.modeFlags = 0;
    state.currentModeIndex = 0;
}

bool BuildModeList() {
    DriverState& state = State();
    if (!state.direct3d) {
        return false;
    }
    const std::uint32_t capacity = state.totalModeCount + 1;
    auto* modes = static_cast<VideoModeEntry*>(
        state.modes ? EngineRealloc(state.modes, capacity * sizeof(VideoModeEntry), kHintModeList)
                    : EngineMalloc(capacity * sizeof(VideoModeEntry), kHintModeList));
    if (!modes) {
        return false;
    }
    state.modes = modes;

    std::uint32_t count = 0;
    D3DDISPLAYMODE desktop{};
    if (state.direct3d->GetAdapterDisplayMode(state.adapter, &desktop) == D3D_OK &&
        D3D9FormatColourBits(desktop.Format) != 0) {
        modes[0] = {desktop.Width, desktop.Height, desktop.RefreshRate, desktop.Format, 0};
        count = 1;
    }
    // Full-screen modes merge with earlier full-screen modes only, never with
    // the desktop entry; without a desktop entry every listed mode is one.
    const std::uint32_t firstExclusive = count;

    for (D3DFORMAT format : kModeFormats) {
        const UINT formatModes = state.direct3d->GetAdapterModeCount(state.adapter, format);
        // The count was taken when the adapter was chosen; never write past it.
        for (UINT i = 0; i < formatModes && count < capacity; ++i) {
            D3DDISPLAYMODE mode{};
            if (state.direct3d->EnumAdapterModes(state.adapter, format, i, &mode) != D3D_OK) {
                continue;
            }
            const std::int32_t same = FindSameMode(modes, firstExclusive, count, mode);
            if (same >= 0) {
                VideoModeEntry& entry = modes[same];
                if (mode.RefreshRate > entry.refreshRate) {
                    entry.refreshRate = mode.RefreshRate;
                }
                continue;
            }
            modes[count++] = {mode.Width, mode.Height, mode.RefreshRate, mode.Format, kVideoModeExclusive};
        }
    }

    // Give back what the merged refresh rates left unused (one entry at least,
    // so an empty list still owns its block).
    const std::uint32_t keep = count > 0 ? count : 1;
    if (keep < capacity) {
        if (auto* shrunk = static_cast<VideoModeEntry*>(
                EngineRealloc(modes, keep * sizeof(VideoModeEntry), kHintModeList))) {
            state.modes = shrunk;
        }
    }
    state.modeCount = count;
    return true;
}

void FreeModeList() {
    DriverState& state = State();
    if (state.modes) {
        EngineFree(state.modes);
    }
    state.modes = nullptr;
    state.modeCount = 0;
}

}  // namespace d3d9

}  // namespace varnok::engine
