#pragma once
// The memory window: a window with no display, for headless runs and tests.
//
// It keeps its client area as a buffer of 0xFFRRGGBB pixels that `Present`
// fills, counts the frames presented, and has no events of its own: its
// messages are the ones posted to it and the size messages of its own
// resizes. Minimising and maximising are states it records.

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
    ClientSize GetClientSize() const override;
    bool SetClientSize(std::int32_t width, std::int32_t height) override;
    bool IsMinimised() const override { return minimised_; }
    bool IsMaximised() const override { return maximised_; }
    void Restore() override;
    void Show(bool visible) override;
    bool IsVisible() const override { return visible_; }
    bool Present(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                 std::int32_t pitchBytes) override;

    // What a user's minimise or maximise button does: the state changes and a
    // size message reports it (0 x 0 while minimised).
    void Minimise();
    void Maximise();

    const std::string& Title() const { return title_; }
    // The client area as last presented (client width x height pixels).
    const std::vector<std::uint32_t>& Frame() const { return frame_; }
    std::uint32_t PixelAt(std::int32_t x, std::int32_t y) const;
    std::uint32_t PresentCount() const { return presentCount_; }

private:
    void PostSize(WindowSizeType type);

    std::string title_;
    ClientSize size_;
    std::vector<std::uint32_t> frame_;
    std::uint32_t presentCount_ = 0;
    bool minimised_ = false;
    bool maximised_ = false;
    bool visible_ = true;
};

// A memory window with the given client size (both 0 .. kMaxWindowSide), or
// null when the size is outside that range.
std::unique_ptr<Window> CreateNullWindow(const char* title, std::int32_t width, std::int32_t height);

}  // namespace varnok::platform
