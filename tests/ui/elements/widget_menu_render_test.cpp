// The widget test menu drawn through the software device: every widget
// shows the image of its own rectangle on the sample texture pages (each
// rectangle painted in a colour of its own by ui-sample-art, so a wrong
// rectangle shows as a wrong colour). The frame is saved into the build
// folder ("widget_menu.png") for a person to look at.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/png_bytes.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_scene_session.h"
#include "tests/support/temp_dir.h"
#include "ui/elements/scaler.h"
#include "ui/elements/tab_list.h"
#include "ui/runtime/scene.h"

namespace varnok::ui {
namespace {

std::string OutputPath(const char* name) {
    return test::TestOutputFolder() + "/" + name;
}

constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

std::int32_t Channel(std::uint32_t argb, std::int32_t shift) {
    return static_cast<std::int32_t>((argb >> shift) & 0xFF);
}

// Within `tolerance` on each channel (the scaler's bar is a gradient).
bool Near(std::uint32_t a, std::uint32_t b, std::int32_t tolerance) {
    for (std::int32_t shift : {0, 8, 16}) {
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
    }
    return true;
}

class WidgetMenuRenderTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped()) return;
        Load("menus\\WIDGETMENU.mnb");
    }
    template <typename W>
    W* Find(std::uint32_t kind, std::uint32_t id) {
        return dynamic_cast<W*>(renderer_.Scene().FindElementById(MakeIdWord(kind, id)));
    }
};

TEST_F(WidgetMenuRenderTest, EveryWidgetDrawsItsOwnRectanglesOfTheSamplePages) {
    // The scene file carries no scaler value; the data field would give it.
    auto* morale = Find<UIP_SCALER>(88, 7);
    ASSERT_NE(morale, nullptr);
    morale->SetDataValue(60);
    morale->SetFlagA(flag_a::kRebuildDirty, true);
    ASSERT_GT(renderer_.DrawFrame(), 0);
    std::string error;
    EXPECT_TRUE(renderer_.SavePng(OutputPath("widget_menu.png").c_str(), &error)) << error;
    auto at = [&](std::int32_t x, std::int32_t y) { return renderer_.Pixel(x, y); };

    // Box, style 0, 300 x 140 centred at (170, 110): top-left corner piece
    // and the centre piece.
    EXPECT_EQ(at(30, 50), Rgb(150, 60, 40));
    EXPECT_EQ(at(170, 110), Rgb(240, 110, 60));
    // Box, style 1, 300 x 130 centred at (170, 270): its centre, and a
    // ruling line 26 below its top (y 231) darkening it.
    EXPECT_EQ(at(170, 262), Rgb(130, 170, 140));
    const std::uint32_t line = at(170, 231);
    EXPECT_NE(line, at(170, 262));
    EXPECT_LT(Channel(line, 8), 170);

    // The buttons' left caps: design A (normal row) centred on x 480, design
    // B from x 420.
    const float continueWidth = renderer_.Scene().FindElementById(MakeIdWord(92, 4))->GetWidth();
    EXPECT_GT(continueWidth, 51.0f);
    EXPECT_EQ(at(480 - static_cast<std::int32_t>(continueWidth / 2) + 8, 52), Rgb(40, 80, 200));
    EXPECT_EQ(at(425, 102), Rgb(120, 60, 160));

    // The tick box: the box image at a corner, the tick's white band across
    // its centre.
    EXPECT_EQ(at(409, 159), Rgb(90, 90, 90));
    EXPECT_EQ(at(420, 170), Rgb(255, 255, 255));

    // The scaler at 60 of 100, 150 wide: blue band, 84 units of bar from
    // x 449; dark blue on its left end, the backdrop beyond it.
    EXPECT_TRUE(Near(at(452, 230), Rgb(3, 162, 253), 12)) << std::hex << at(452, 230);
    EXPECT_FALSE(Near(at(545, 230), Rgb(161, 220, 254), 40)) << std::hex << at(545, 230);
    // The scaler without a maximum draws an empty bar.
    EXPECT_EQ(at(470, 290), at(470, 350));

    // The framed selection box from x 25: left arrow, middle, right arrow
    // of the normal row.
    EXPECT_EQ(at(30, 392), Rgb(70, 70, 140));
    EXPECT_EQ(at(100, 389), Rgb(70, 90, 160));
    EXPECT_EQ(at(195, 392), Rgb(70, 110, 180));

    // The focused tab list from x 220: the current tab in its own frame,
    // the second in the other tabs' frame.
    auto* tabs = Find<UIP_TABLIST>(87, 11);
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->TotalTabs(), 3);
    EXPECT_TRUE(tabs->HasFocus());
    EXPECT_EQ(at(225, 410), Rgb(145, 190, 60));
    EXPECT_EQ(at(220 + tabs->Tab(1)->offset + 5, 410), Rgb(100, 100, 60));
}

TEST_F(WidgetMenuRenderTest, SceneRenderWritesTheSameFrameAsAPng) {
    ASSERT_GT(renderer_.DrawFrame(), 0);
    const std::vector<std::uint32_t> drawn = renderer_.ReadFrame();
    test::TempDir dir;
    const std::string out = (dir.path() / "widgets.png").string();
    const std::string command = test::ToolPath("scene-render") + " --data '" + test::SampleDataFolder() +
                                "' 'menus\\WIDGETMENU.mnb' '" + out + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::uint32_t width = 0, height = 0;
    const std::vector<std::uint32_t> written = test::ReadPng(out, width, height);
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(height, 512u);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) differing += written[i] != drawn[i];
    EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace varnok::ui
