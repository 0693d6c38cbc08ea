// Where presented frames go. The window layer registers one present sink per
// window handle; the device asks it for the window's client size (a windowed
// back buffer of width or height 0 takes it) and hands it every presented
// frame. Presenting to a window without a sink succeeds and shows nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9_types.h"

namespace varnok {

class PresentSink {
public:
    virtual ~PresentSink() = default;
    // The client area in pixels; false when the window cannot tell.
    virtual bool GetClientSize(UINT* width, UINT* height) = 0;
    // One presented frame: `height` rows of `width` 0xAARRGGBB pixels (alpha
    // forced to 0xFF), `pitch` bytes apart, top row first. Valid only for the call.
    virtual void PresentFrame(const std::uint32_t* pixels, UINT pitch, UINT width, UINT height) = 0;
};

// The sink of `window`; a second registration replaces the first.
void RegisterPresentSink(HWND window, PresentSink* sink);
void UnregisterPresentSink(HWND window);
// Null when `window` has none.
PresentSink* FindPresentSink(HWND window);

// A sink that keeps the last frame in memory (tests and headless runs).
class MemoryPresentSink : public PresentSink {
public:
    MemoryPresentSink(UINT clientWidth, UINT clientHeight)
        : clientWidth_(clientWidth), clientHeight_(clientHeight) {}

    void SetClientSize(UINT width, UINT height);
    bool GetClientSize(UINT* width, UINT* height) override;
    void PresentFrame(const std::uint32_t* pixels, UINT pitch, UINT width, UINT height) override;

    UINT FrameCount() const { return frameCount_; }
    UINT FrameWidth() const { return frameWidth_; }
    // Pixel (x, y) of the last frame; 0 outside it.
    std::uint32_t Pixel(UINT x, UINT y) const;
    const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

private:
    UINT clientWidth_;
    UINT clientHeight_;
    UINT frameCount_ = 0;
    UINT frameWidth_ = 0;
    UINT frameHeight_ = 0;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace varnok
