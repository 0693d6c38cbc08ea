#pragma once
// The memory window: a window with no display, for headless runs and tests.
//
// It keeps its client area as a buffer of 0xFFRRGGBB pixels that `Present`
// fills, counts the frames presented, and has no events of its own: its
// messages are the ones posted to it, the size messages of its own resizes
// and the scripted input below, which posts what a person's keys, buttons
// and wheel would make the SDL window post. Its timers run on a clock that
// only `AdvanceTime` moves. Minimising and maximising are states it records.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"

namespace varnok::platform {

class NullWindow final : public Window {
public:
    NullWindow(const char* title, std::int32_t width, std::int32_t height);

    const char* BackendName() const override { return "null"; }
    void SetTitle(const char* title) override { title_ = title ? title : ""; }
    bool IsMinimised() const override { return minimised_; }
    bool IsMaximised() const override { return maximised_; }
    void Restore() override;
    void Show(bool visible) override;
    bool IsVisible() const override { return visible_; }

    // What a user's minimise or maximise button does: the state changes and a
    // size message reports it (0 x 0 while minimised).
    void Minimise();
    void Maximise() override;
    // The place is recorded. The memory window stands on a screen of
    // 1920 x 1200.
    bool GetPosition(std::int32_t* x, std::int32_t* y) const override;
    void SetPosition(std::int32_t x, std::int32_t y) override;
    ClientSize ScreenSize() const override { return screen_; }

    // Scripted input, queued behind the waiting messages. The pointer's
    // position is kept for the wheel, as the SDL window keeps it.
    void KeyDown(std::int32_t key, bool repeat = false);
    void KeyUp(std::int32_t key);
    // A key down and up.
    void PressKey(std::int32_t key);
    void MoveMouse(std::int32_t x, std::int32_t y);
    // One of the button messages at (x, y), after a move there when the
    // pointer was elsewhere.
    void Button(WindowMessageType type, std::int32_t x, std::int32_t y);
    // Left button down and up at (x, y).
    void Click(std::int32_t x, std::int32_t y);
    // `notches` turns of the wheel (positive away from the user).
    void Wheel(std::int32_t notches);
    // The system takes the capture away (another window grabbed the mouse).
    void TakeCaptureAway() { LoseCapture(); }
    // Moves the timers' clock.
    void AdvanceTime(std::uint32_t milliseconds) { now_ += milliseconds; }

    const std::string& Title() const { return title_; }
    // The window as last presented (window width x height pixels: the
    // client area with the bars).
    const std::vector<std::uint32_t>& Frame() const { return frame_; }
    std::uint32_t PixelAt(std::int32_t x, std::int32_t y) const;
    std::uint32_t PresentCount() const { return presentCount_; }

protected:
    std::uint64_t TimerClock() const override { return now_; }
    ClientSize WindowSize() const override;
    bool ResizeWindow(std::int32_t width, std::int32_t height) override;
    bool PresentWindow(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                       std::int32_t pitchBytes) override;

private:
    void PostSize(WindowSizeType type);

    std::uint64_t now_ = 0;
    std::int32_t pointerX_ = 0;
    std::int32_t pointerY_ = 0;
    std::string title_;
    ClientSize size_;
    std::vector<std::uint32_t> frame_;
    std::uint32_t presentCount_ = 0;
    bool minimised_ = false;
    const ClientSize screen_{1920, 1200};
    bool maximised_ = false;
    bool visible_ = true;
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
};

// A memory window with the given client size (both 0 .. kMaxWindowSide), or
// null when the size is outside that range.
std::unique_ptr<Window> CreateNullWindow(const char* title, std::int32_t width, std::int32_t height);

}  // namespace varnok::platform
