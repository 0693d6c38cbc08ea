/*
 * Links a device's present calls to a platform window, looking the window up by handle on each
 * call and keeping no pointer to it.
 */
#include "platform/window_present_sink.h"

#include <limits>

namespace varnok::platform {

WindowPresentSink::WindowPresentSink(NativeWindowHandle window) : window_(window) {
    RegisterPresentSink(window_, this);
}

WindowPresentSink::~WindowPresentSink() {
    // Another sink may have replaced this one for the same window; its registration must survive
    // this destructor.
    if (FindPresentSink(window_) == this) {
        UnregisterPresentSink(window_);
    }
}

bool WindowPresentSink::GetClientSize(UINT* width, UINT* height) {
    Window* window = WindowFromHandle(window_);
    if (!window || !width || !height) {
        return false;
    }
    const ClientSize size = window->GetClientSize();
    if (size.width <= 0 || size.height <= 0) {
        return false;
    }
    *width = static_cast<UINT>(size.width);
    *height = static_cast<UINT>(size.height);
    return true;
}

void WindowPresentSink::PresentFrame(const std::uint32_t* pixels, UINT pitch, UINT width, UINT height) {
    Window* window = WindowFromHandle(window_);
    // The window takes signed sizes, so a value above 2147483647 would turn negative in the casts
    // below; such a frame is dropped.
    constexpr UINT kLimit = static_cast<UINT>(std::numeric_limits<std::int32_t>::max());
    if (!window || pitch > kLimit || width > kLimit || height > kLimit) {
        return;
    }
    window->Present(pixels, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                    static_cast<std::int32_t>(pitch));
}

}  // namespace varnok::platform
