// The frame's bars on a memory window: the client keeps its size while the
// window grows around it, pointer messages are told by area with their own
// coordinates, and a presented frame lands between the bars' pictures.
#include <gtest/gtest.h>

#include <vector>

#include "platform/window_null.h"

namespace varnok::platform {
namespace {

constexpr std::uint32_t kTop = 0xFF0000FFu;
constexpr std::uint32_t kBottom = 0xFF00FF00u;
constexpr std::uint32_t kFrame = 0xFFFF0000u;

TEST(WindowBars, ClientKeepsItsSizeAndPointerMessagesAreToldByArea) {
    auto made = CreateNullWindow("bars", 40, 30);
    auto& window = static_cast<NullWindow&>(*made);
    window.SetBars(5, 7);
    EXPECT_EQ(window.GetClientSize().width, 40);
    EXPECT_EQ(window.GetClientSize().height, 30);
    // The whole window as shown: 30 + 5 + 7 rows.
    EXPECT_EQ(window.Frame().size(), 40u * 42u);
    WindowMessage message;
    ASSERT_TRUE(window.PollMessage(&message));
    EXPECT_EQ(message.type, WindowMessageType::kSize);
    EXPECT_EQ(message.height, 30);

    const struct {
        std::int32_t y;
        WindowArea area;
        std::int32_t areaY;
    } cases[] = {{0, WindowArea::kTopBar, 0},     {4, WindowArea::kTopBar, 4},
                 {5, WindowArea::kClient, 0},     {34, WindowArea::kClient, 29},
                 {35, WindowArea::kBottomBar, 0}, {41, WindowArea::kBottomBar, 6}};
    for (const auto& c : cases) {
        window.Button(WindowMessageType::kLButtonDown, 3, c.y);
        do {
            ASSERT_TRUE(window.PollMessage(&message)) << c.y;
        } while (message.type != WindowMessageType::kLButtonDown);
        EXPECT_EQ(message.area, c.area) << c.y;
        EXPECT_EQ(message.y, c.areaY) << c.y;
        EXPECT_EQ(message.x, 3) << c.y;
    }
    // A client resize keeps the bars: the window is 50 + 12 rows.
    ASSERT_TRUE(window.SetClientSize(20, 50));
    EXPECT_EQ(window.Frame().size(), 20u * 62u);
    ASSERT_TRUE(window.PollMessage(&message));
    EXPECT_EQ(message.width, 20);
    EXPECT_EQ(message.height, 50);
}

TEST(WindowBars, AFrameIsShownBetweenTheBarPicturesAndUnderTheOverlay) {
    auto made = CreateNullWindow("bars", 4, 4);
    auto& window = static_cast<NullWindow&>(*made);
    window.SetBars(1, 2);
    window.SetBarPicture(WindowArea::kTopBar, std::vector<std::uint32_t>(4, kTop), 4);
    window.SetBarPicture(WindowArea::kBottomBar, std::vector<std::uint32_t>(8, kBottom), 4);
    const std::vector<std::uint32_t> frame(2 * 2, kFrame);
    ASSERT_TRUE(window.Present(frame.data(), 2, 2, 8));
    for (std::int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(window.PixelAt(x, 0), kTop);
        for (std::int32_t y = 1; y <= 4; ++y) EXPECT_EQ(window.PixelAt(x, y), kFrame) << x << "," << y;
        EXPECT_EQ(window.PixelAt(x, 5), kBottom);
        EXPECT_EQ(window.PixelAt(x, 6), kBottom);
    }
    // An overlay over the frame; the last frame is shown again under it.
    window.SetOverlay(1, 0, 2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFFu));
    ASSERT_TRUE(window.Repaint());
    EXPECT_EQ(window.PixelAt(0, 0), kTop);
    EXPECT_EQ(window.PixelAt(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(window.PixelAt(2, 1), 0xFFFFFFFFu);
    EXPECT_EQ(window.PixelAt(3, 1), kFrame);
    // A picture of the wrong width leaves its bar blank instead of misplaced.
    window.SetOverlay(0, 0, 0, 0, {});
    window.SetBarPicture(WindowArea::kTopBar, std::vector<std::uint32_t>(3, kTop), 3);
    ASSERT_TRUE(window.Repaint());
    EXPECT_EQ(window.PixelAt(0, 0), 0xFF000000u);
}

}  // namespace
}  // namespace varnok::platform
