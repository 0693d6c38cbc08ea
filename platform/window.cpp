/*
 * Holds the window behaviour that does not depend on a backend: timers, mouse capture, the message
 * queue, and the composing of a frame with bars above and below it and an overlay on top.
 * PollMessage drives the input side: it gathers events, posts due timers, takes one message and
 * converts it to client coordinates. Present drives the output side: it keeps a copy of the frame
 * and hands either the caller's pixels or a composed picture to PresentWindow. Both sides share
 * the bar heights, which separate the client area from the whole window. A registry of live
 * windows lets a handle be checked before use.
 */
#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/backend_hooks.h"
#include "platform/window_null.h"

namespace varnok::platform {

namespace {

// Every live window, so that a handle can be checked before it is used.
std::mutex g_registryMutex;
// Callers must hold g_registryMutex. The set is built on first use, so it is there however early a
// window is made.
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

// Setting an id that is already running restarts it, and KillTimer also drops the messages the old
// timer left in the queue. Nothing fires by itself: due times are looked at only when PollMessage
// runs.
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

// The next due time counts from now rather than from the missed one: a 100 ms timer due at 1000
// and polled at 1350 posts one message and is next due at 1450.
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

// The flag is cleared before CaptureChanged is called, so a nested release finds nothing to do and
// each loss of capture posts a single message.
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
    // Events and timers come first so that what is due now can be returned by this very call. The
    // queue lock is taken only afterwards, because PostMessage locks the same non-recursive mutex.
    CollectEvents();
    PostDueTimers();
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (queue_.empty()) {
            return false;
        }
        *out = queue_.front();
        queue_.pop_front();
    }
    // Converted when taken, not when posted, so the position is measured against the bars in place
    // now.
    ToClientArea(*out);
    return true;
}

// Bars take height only, so the width is that of the whole window. A window without a size is
// passed on as it is, with no bars subtracted.
ClientSize Window::GetClientSize() const {
    const ClientSize whole = WindowSize();
    if (whole.width <= 0 || whole.height <= 0) return whole;
    return {whole.width, std::max(0, whole.height - topBar_ - bottomBar_)};
}

bool Window::SetClientSize(std::int32_t width, std::int32_t height) {
    // The bars are taken off the limit instead of being added to the height, so a huge height
    // cannot overflow the sum.
    if (width < 0 || height < 0 || height > kMaxWindowSide - topBar_ - bottomBar_) return false;
    return ResizeWindow(width, height + topBar_ + bottomBar_);
}

// Queued sizes and mouse positions count from the top of the whole window. With a height of 600, a
// top bar of 20 and a bottom bar of 30, the bottom bar starts at 570: y 10 stays 10 in the top
// bar, y 100 becomes 80 in the client area, and y 580 becomes 10 in the bottom bar.
void Window::ToClientArea(WindowMessage& message) const {
    switch (message.type) {
        case WindowMessageType::kSize:
            if (message.height > 0) message.height = std::max(0, message.height - topBar_ - bottomBar_);
            return;
        case WindowMessageType::kMouseMove:
        case WindowMessageType::kLButtonDown:
        case WindowMessageType::kLButtonUp:
        case WindowMessageType::kLButtonDblClk:
        case WindowMessageType::kRButtonDown:
        case WindowMessageType::kRButtonUp:
        case WindowMessageType::kRButtonDblClk:
        case WindowMessageType::kMButtonDown:
        case WindowMessageType::kMButtonUp:
        case WindowMessageType::kMouseWheel:
            break;
        default:
            return;
    }
    if (topBar_ == 0 && bottomBar_ == 0) return;
    const std::int32_t bottomStart = WindowSize().height - bottomBar_;
    if (message.y < topBar_) {
        message.area = WindowArea::kTopBar;
    } else if (bottomBar_ > 0 && message.y >= bottomStart) {
        message.area = WindowArea::kBottomBar;
        message.y -= bottomStart;
    } else {
        message.y -= topBar_;
    }
}

void Window::SetBars(std::int32_t top, std::int32_t bottom) {
    top = std::max(top, 0);
    bottom = std::max(bottom, 0);
    if (top == topBar_ && bottom == bottomBar_) return;
    // Measured with the old bars, before the new heights are stored, so that the window grows or
    // shrinks around an unchanged client area.
    const ClientSize client = GetClientSize();
    topBar_ = top;
    bottomBar_ = bottom;
    if (client.width > 0 && client.height > 0) ResizeWindow(client.width, client.height + top + bottom);
}

// The size is not checked here, as the bar height may still change; Compose leaves out a picture
// that does not match its bar exactly. Nothing is redrawn until the next Present or Repaint.
void Window::SetBarPicture(WindowArea bar, std::vector<std::uint32_t> pixels, std::int32_t width) {
    if (bar == WindowArea::kTopBar) {
        topPicture_ = std::move(pixels);
        topPictureWidth_ = width;
    } else if (bar == WindowArea::kBottomBar) {
        bottomPicture_ = std::move(pixels);
        bottomPictureWidth_ = width;
    }
}

void Window::SetIcon(std::vector<std::uint32_t> pixels, std::int32_t side) {
    // Settled before pixels is moved from, since the move would lose the size. A picture that is
    // not side by side pixels clears the icon, and IconChanged is told in either case.
    const bool fits =
        side > 0 && pixels.size() == static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    icon_ = fits ? std::move(pixels) : std::vector<std::uint32_t>{};
    iconSide_ = fits ? side : 0;
    IconChanged();
}

void Window::SetOverlay(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                        std::vector<std::uint32_t> pixels) {
    // A picture whose pixel count does not match removes the overlay: its size becomes 0, so the
    // loops in Compose do nothing and Present may take its direct path again.
    const bool fits = width > 0 && height > 0 &&
                      pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    overlayX_ = x;
    overlayY_ = y;
    overlayWidth_ = fits ? width : 0;
    overlayHeight_ = fits ? height : 0;
    overlay_ = fits ? std::move(pixels) : std::vector<std::uint32_t>();
}

bool Window::Present(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                     std::int32_t pitchBytes) {
    // A refused frame leaves the last good one in place for Repaint.
    if (!IsUsableFrame(pixels, width, height, pitchBytes)) return false;
    // The frame is kept, so the window can be shown again (uncovered, or
    // with new bars) without a new frame.
    lastFrame_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Rows are copied one by one because the caller's pitch may be wider than the row, while
    // lastFrame_ is packed without gaps.
    for (std::int32_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            reinterpret_cast<const std::uint8_t*>(pixels) + static_cast<std::int64_t>(y) * pitchBytes);
        std::copy(row, row + width, lastFrame_.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    lastFrameWidth_ = width;
    lastFrameHeight_ = height;
    // With nothing to add around or over the frame, the caller's pixels go out directly and the
    // composing is spared.
    if (topBar_ == 0 && bottomBar_ == 0 && overlay_.empty())
        return PresentWindow(pixels, width, height, pitchBytes);
    return Compose();
}

bool Window::Repaint() {
    return Compose();
}

// Paints from back to front: opaque black, the last frame stretched to the client area, the bars,
// then the overlay, which can therefore cover the bars. A window without a size has nothing to
// show and counts as success.
bool Window::Compose() {
    const ClientSize whole = WindowSize();
    if (whole.width <= 0 || whole.height <= 0) return true;
    const std::size_t width = static_cast<std::size_t>(whole.width);
    composed_.assign(width * static_cast<std::size_t>(whole.height), 0xFF000000u);
    const std::int32_t clientHeight = std::max(0, whole.height - topBar_ - bottomBar_);
    if (clientHeight > 0 && !lastFrame_.empty()) {
        StretchFrame(lastFrame_.data(), lastFrameWidth_, lastFrameHeight_, lastFrameWidth_ * 4,
                     composed_.data() + width * static_cast<std::size_t>(topBar_), whole.width, clientHeight,
                     whole.width * 4);
    }
    // A picture is copied only if it fills its bar exactly, because the copy runs straight through
    // whole rows. A picture left from an older window width is skipped and its bar stays black.
    const auto placeBar = [&](const std::vector<std::uint32_t>& picture, std::int32_t pictureWidth,
                              std::int32_t top, std::int32_t rows) {
        if (rows <= 0 || pictureWidth != whole.width ||
            picture.size() != width * static_cast<std::size_t>(rows) || top < 0 || top + rows > whole.height)
            return;
        std::copy(picture.begin(), picture.end(),
                  composed_.begin() + static_cast<std::ptrdiff_t>(width) * top);
    };
    placeBar(topPicture_, topPictureWidth_, 0, topBar_);
    placeBar(bottomPicture_, bottomPictureWidth_, whole.height - bottomBar_, bottomBar_);
    // The overlay is placed in whole-window coordinates, may hang over any edge, and replaces the
    // pixels below it without blending.
    for (std::int32_t y = 0; y < overlayHeight_; ++y) {
        const std::int32_t ty = overlayY_ + y;
        if (ty < 0 || ty >= whole.height) continue;
        for (std::int32_t x = 0; x < overlayWidth_; ++x) {
            const std::int32_t tx = overlayX_ + x;
            if (tx < 0 || tx >= whole.width) continue;
            composed_[static_cast<std::size_t>(ty) * width + static_cast<std::size_t>(tx)] =
                overlay_[static_cast<std::size_t>(y) * static_cast<std::size_t>(overlayWidth_) +
                         static_cast<std::size_t>(x)];
        }
    }
    return PresentWindow(composed_.data(), whole.width, whole.height, whole.width * 4);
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
    // The SDL backend when the program installed it (platform/backend_hooks.h).
    const auto sdl = InstalledSdlBackends().createWindow;
    // An explicit SDL request fails when SDL is not installed or gives no window; only kAuto falls
    // back to the null window.
    switch (backend) {
        case WindowBackend::kSdl:
            return sdl ? sdl(title, width, height) : nullptr;
        case WindowBackend::kNull:
            return CreateNullWindow(title, width, height);
        case WindowBackend::kAuto:
            if (std::unique_ptr<Window> window = sdl ? sdl(title, width, height) : nullptr) {
                return window;
            }
            return CreateNullWindow(title, width, height);
    }
    return nullptr;
}

// The pitch must cover a full row, which also rules out negative pitches, and be a multiple of 4
// so that each row starts on a whole pixel.
bool IsUsableFrame(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                   std::int32_t pitchBytes) {
    return pixels && width > 0 && height > 0 && width <= kMaxWindowSide && height <= kMaxWindowSide &&
           static_cast<std::int64_t>(pitchBytes) >= static_cast<std::int64_t>(width) * 4 &&
           pitchBytes % 4 == 0;
}

// Takes the nearest earlier source pixel in both directions and forces the alpha byte to opaque.
// Going from 320 to 640 wide, target column 5 reads source column 5 * 320 / 640 = 2. Unusable
// arguments leave the target untouched.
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
        // Equal widths need no column mapping, so the division for each pixel is saved; rows are
        // still mapped by sy.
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
