#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/window_null.h"

namespace varnok::platform {

namespace {

// Every live window, so that a handle can be checked before it is used.
std::mutex g_registryMutex;
std::unordered_set<const Window*>& Registry() {
    static std::unordered_set<const Window*> windows;
    return windows;
}

}  // namespace

Window::Window() {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    Registry().insert(this);
}

Window::~Window() {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    Registry().erase(this);
}

void Window::SetTimer(std::uint32_t id, std::uint32_t milliseconds) {
    KillTimer(id);
    timers_.push_back({id, milliseconds, TimerClock() + milliseconds});
}

bool Window::KillTimer(std::uint32_t id) {
    const auto found =
        std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
    if (found == timers_.end()) {
        return false;
    }
    timers_.erase(found);
    // A killed timer's messages still waiting are dropped with it.
    std::lock_guard<std::mutex> lock(queueMutex_);
    std::erase_if(queue_, [id](const WindowMessage& m) {
        return m.type == WindowMessageType::kTimer && m.timerId == id;
    });
    return true;
}

bool Window::TimerRunning(std::uint32_t id) const {
    return std::any_of(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
}

void Window::PostDueTimers() {
    const std::uint64_t now = TimerClock();
    for (Timer& timer : timers_) {
        if (now < timer.due) {
            continue;
        }
        // A timer late by several intervals still posts once, as a window's
        // timer messages do.
        timer.due = now + timer.interval;
        WindowMessage message;
        message.type = WindowMessageType::kTimer;
        message.timerId = timer.id;
        PostMessage(message);
    }
}

void Window::SetCapture() {
    if (captured_) {
        return;
    }
    captured_ = true;
    CaptureChanged(true);
}

void Window::ReleaseCapture() {
    if (!captured_) {
        return;
    }
    captured_ = false;
    CaptureChanged(false);
    WindowMessage message;
    message.type = WindowMessageType::kCaptureChanged;
    PostMessage(message);
}

void Window::LoseCapture() {
    ReleaseCapture();
}

bool Window::PollMessage(WindowMessage* out) {
    if (!out) {
        return false;
    }
    CollectEvents();
    PostDueTimers();
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (queue_.empty()) {
        return false;
    }
    *out = queue_.front();
    queue_.pop_front();
    return true;
}

void Window::PostMessage(const WindowMessage& message) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(message);
}

std::size_t Window::PendingMessageCount() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return queue_.size();
}

Window* WindowFromHandle(NativeWindowHandle handle) {
    if (!handle) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_registryMutex);
    // Only the address is compared: the handle is used once it is known live.
    const auto found = Registry().find(static_cast<const Window*>(handle));
    return found == Registry().end() ? nullptr : const_cast<Window*>(*found);
}

std::unique_ptr<Window> CreatePlatformWindow(WindowBackend backend, const char* title, std::int32_t width,
                                             std::int32_t height) {
    if (width < 1 || height < 1 || width > kMaxWindowSide || height > kMaxWindowSide) {
        return nullptr;
    }
    switch (backend) {
        case WindowBackend::kSdl:
            return CreateSdlWindow(title, width, height);
        case WindowBackend::kNull:
            return CreateNullWindow(title, width, height);
        case WindowBackend::kAuto:
            if (std::unique_ptr<Window> window = CreateSdlWindow(title, width, height)) {
                return window;
            }
            return CreateNullWindow(title, width, height);
    }
    return nullptr;
}

bool IsUsableFrame(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                   std::int32_t pitchBytes) {
    return pixels && width > 0 && height > 0 && width <= kMaxWindowSide && height <= kMaxWindowSide &&
           static_cast<std::int64_t>(pitchBytes) >= static_cast<std::int64_t>(width) * 4 &&
           pitchBytes % 4 == 0;
}

void StretchFrame(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                  std::int32_t pitchBytes, std::uint32_t* target, std::int32_t targetWidth,
                  std::int32_t targetHeight, std::int32_t targetPitchBytes) {
    if (!IsUsableFrame(pixels, width, height, pitchBytes) || !target || targetWidth <= 0 ||
        targetHeight <= 0 ||
        static_cast<std::int64_t>(targetPitchBytes) < static_cast<std::int64_t>(targetWidth) * 4) {
        return;
    }
    const auto* source = reinterpret_cast<const std::uint8_t*>(pixels);
    auto* destination = reinterpret_cast<std::uint8_t*>(target);
    for (std::int32_t y = 0; y < targetHeight; ++y) {
        const std::int64_t sy = static_cast<std::int64_t>(y) * height / targetHeight;
        const auto* sourceRow = reinterpret_cast<const std::uint32_t*>(source + sy * pitchBytes);
        auto* targetRow =
            reinterpret_cast<std::uint32_t*>(destination + static_cast<std::int64_t>(y) * targetPitchBytes);
        if (width == targetWidth) {
            for (std::int32_t x = 0; x < targetWidth; ++x) {
                targetRow[x] = sourceRow[x] | 0xFF000000u;
            }
            continue;
        }
        for (std::int32_t x = 0; x < targetWidth; ++x) {
            const std::int64_t sx = static_cast<std::int64_t>(x) * width / targetWidth;
            targetRow[x] = sourceRow[sx] | 0xFF000000u;
        }
    }
}

}  // namespace varnok::platform
