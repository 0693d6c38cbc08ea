#pragma once
// The present sink that shows a Direct3D device's frames in a platform window.
//
// The device asks the sink of its window for the client size (a windowed back
// buffer of size 0 takes it) and hands it every presented frame; this sink
// answers from the window layer and copies the frame into the window. It
// finds the window through its handle on every call, so a window destroyed
// before its sink is simply no longer drawn to.

#include "platform/d3d9/d3d9_present.h"
#include "platform/window.h"

namespace varnok::platform {

class WindowPresentSink final : public PresentSink {
public:
    // Registers itself as the sink of `window` (replacing any other).
    explicit WindowPresentSink(NativeWindowHandle window);
    // Unregisters itself when it is still the window's sink.
    ~WindowPresentSink() override;
    WindowPresentSink(const WindowPresentSink&) = delete;
    WindowPresentSink& operator=(const WindowPresentSink&) = delete;

    // False when the window is gone or its client area is empty (minimised).
    bool GetClientSize(UINT* width, UINT* height) override;
    void PresentFrame(const std::uint32_t* pixels, UINT pitch, UINT width, UINT height) override;

private:
    NativeWindowHandle window_;
};

}  // namespace varnok::platform
