/*
 * Keeps a window's picture and state in plain memory and turns scripted input into queued
 * messages, so the window layer can run without a display. State changes set their flags first and
 * then call PostSize, which reads the size back through WindowSize and would report a stale one in
 * the other order. The input methods fill a message and queue it with PostMessage; moves, buttons
 * and the wheel share one pointer position. Frames reach the buffer through PresentWindow, and
 * PixelAt reads them back.
 */
#include "platform/window_null.h"

namespace varnok::platform {

namespace {

bool IsAllowedSize(std::int32_t width, std::int32_t height) {
    return width >= 0 && height >= 0 && width <= kMaxWindowSide && height <= kMaxWindowSide;
}

}  // namespace

// The size is not checked here: a negative side would become a huge element count in the cast to
// size_t. CreateNullWindow checks the range first.
NullWindow::NullWindow(const char* title, std::int32_t width, std::int32_t height)
    : title_(title ? title : ""),
      size_{width, height},
      frame_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u) {}

ClientSize NullWindow::WindowSize() const {
    return minimised_ ? ClientSize{0, 0} : size_;
}

// A refused size changes nothing. An accepted one replaces the picture with opaque black and ends
// the minimised state, while a maximised window stays maximised and its message says so.
bool NullWindow::ResizeWindow(std::int32_t width, std::int32_t height) {
    if (!IsAllowedSize(width, height)) {
        return false;
    }
    size_ = {width, height};
    frame_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u);
    minimised_ = false;
    PostSize(maximised_ ? WindowSizeType::kMaximised : WindowSizeType::kRestored);
    return true;
}

// Clears both states at once, so a maximised window that was minimised comes back restored, not
// maximised. With neither state set it posts nothing.
void NullWindow::Restore() {
    if (!minimised_ && !maximised_) {
        return;
    }
    minimised_ = false;
    maximised_ = false;
    PostSize(WindowSizeType::kRestored);
}

void NullWindow::Minimise() {
    if (minimised_) {
        return;
    }
    minimised_ = true;
    PostSize(WindowSizeType::kMinimised);
}

void NullWindow::Maximise() {
    minimised_ = false;
    maximised_ = true;
    PostSize(WindowSizeType::kMaximised);
}

bool NullWindow::GetPosition(std::int32_t* x, std::int32_t* y) const {
    if (x) *x = x_;
    if (y) *y = y_;
    return true;
}

void NullWindow::SetPosition(std::int32_t x, std::int32_t y) {
    x_ = x;
    y_ = y;
}

void NullWindow::Show(bool visible) {
    visible_ = visible;
    if (visible && minimised_) {
        Restore();
    }
}

bool NullWindow::PresentWindow(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                               std::int32_t pitchBytes) {
    if (!IsUsableFrame(pixels, width, height, pitchBytes)) {
        return false;
    }
    ++presentCount_;
    // Tests the stored size and not WindowSize, so a minimised window still takes the picture. A
    // window with a zero side counts the frame but copies nothing.
    if (size_.width > 0 && size_.height > 0) {
        StretchFrame(pixels, width, height, pitchBytes, frame_.data(), size_.width, size_.height,
                     size_.width * 4);
    }
    return true;
}

std::uint32_t NullWindow::PixelAt(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= size_.width || y >= size_.height) {
        return 0;
    }
    return frame_[static_cast<std::size_t>(y) * static_cast<std::size_t>(size_.width) +
                  static_cast<std::size_t>(x)];
}

void NullWindow::PostSize(WindowSizeType type) {
    WindowMessage message;
    message.type = WindowMessageType::kSize;
    message.sizeType = type;
    const ClientSize size = WindowSize();
    message.width = size.width;
    message.height = size.height;
    PostMessage(message);
}

void NullWindow::KeyDown(std::int32_t key, bool repeat) {
    WindowMessage message;
    message.type = WindowMessageType::kKeyDown;
    message.key = key;
    message.repeat = repeat;
    PostMessage(message);
}

void NullWindow::KeyUp(std::int32_t key) {
    WindowMessage message;
    message.type = WindowMessageType::kKeyUp;
    message.key = key;
    PostMessage(message);
}

void NullWindow::PressKey(std::int32_t key) {
    KeyDown(key);
    KeyUp(key);
}

void NullWindow::MoveMouse(std::int32_t x, std::int32_t y) {
    pointerX_ = x;
    pointerY_ = y;
    WindowMessage message;
    message.type = WindowMessageType::kMouseMove;
    message.x = x;
    message.y = y;
    PostMessage(message);
}

void NullWindow::Button(WindowMessageType type, std::int32_t x, std::int32_t y) {
    // With the pointer still at (0, 0), Click(10, 20) posts a move, a down and an up; a second
    // click there posts only the down and the up.
    if (x != pointerX_ || y != pointerY_) {
        MoveMouse(x, y);
    }
    WindowMessage message;
    message.type = type;
    message.x = x;
    message.y = y;
    PostMessage(message);
}

void NullWindow::Click(std::int32_t x, std::int32_t y) {
    Button(WindowMessageType::kLButtonDown, x, y);
    Button(WindowMessageType::kLButtonUp, x, y);
}

void NullWindow::Wheel(std::int32_t notches) {
    if (notches == 0) {
        return;
    }
    WindowMessage message;
    message.type = WindowMessageType::kMouseWheel;
    // Two notches towards the user, -2, give a delta of -240.
    message.wheelDelta = notches * kWheelDelta;
    message.x = pointerX_;
    message.y = pointerY_;
    PostMessage(message);
}

std::unique_ptr<Window> CreateNullWindow(const char* title, std::int32_t width, std::int32_t height) {
    if (!IsAllowedSize(width, height)) {
        return nullptr;
    }
    return std::make_unique<NullWindow>(title, width, height);
}

}  // namespace varnok::platform
