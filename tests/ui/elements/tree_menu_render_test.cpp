// Tree menus drawn over the sample test menu through the software device:
// the input state's hub and context menus draw in layer 5 with the pieces
// of the widget page, and a context menu whose owner is hidden is closed.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/front_end.h"
#include "platform/path.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_scene_session.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/scene_frame.h"

namespace varnok::ui {
namespace {

// The page colours ui-sample-art paints: a row's body.
constexpr std::uint32_t kRowBody = 0xFF223E7Au;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

std::int32_t TwoRows(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem*) {
    menu.SetItems(nullptr, 2);
    return 1;
}

// An element that records the owner's close of its context menu.
struct Owner : cUI_Element {
    std::int32_t closes = 0;
    std::int32_t CloseContextMenu() override {
        ++closes;
        return 1;
    }
};

class TreeMenuRenderTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped()) return;
        Load("menus\\TESTMENU.mnb");
        SetTreeKindInitialiser(11, TwoRows);
    }
    void TearDown() override {
        delete Input().contextMenu;
        frontend::InstallTreeKinds();
        SampleSceneSession::TearDown();
    }
    std::uint32_t At(const std::vector<std::uint32_t>& frame, std::int32_t x, std::int32_t y) const {
        return frame[static_cast<std::size_t>(y * 640 + x)];
    }
};

TEST_F(TreeMenuRenderTest, ContextMenuDrawsItsRowsAndHighlightInLayerFive) {
    renderer_.DrawFrame();
    const std::vector<std::uint32_t> before = renderer_.ReadFrame();
    Owner owner;
    cUI_TreeMenu* menu = OpenObjectMenu(ObjectRef(3, 3), &owner);
    ASSERT_NE(menu, nullptr);
    menu->scene = &renderer_.Scene();
    menu->SetHasFocus(true);
    menu->SetPosition({100, 200, 0});
    renderer_.DrawFrame();
    const std::vector<std::uint32_t> frame = renderer_.ReadFrame();
    const std::int32_t w = static_cast<std::int32_t>(menu->GetWidth());
    // The cursor row's highlight: white from x + 3, one unit below the
    // header (34), 16 high; the text starts further right at x + 22.
    EXPECT_EQ(At(frame, 100 + 8, 200 + 34 + 8), kWhite);
    // The second row's right cap, clear of any text and edge.
    EXPECT_EQ(At(frame, 100 + w - 12, 200 + 34 + 19 + 9), kRowBody);
    // Outside the menu the scene is as before.
    EXPECT_EQ(At(frame, 100 + w + 5, 260), At(before, 100 + w + 5, 260));
    EXPECT_EQ(At(frame, 95, 260), At(before, 95, 260));
    EXPECT_EQ(owner.closes, 0);
    EXPECT_EQ(Input().contextMenu, menu);
}

TEST_F(TreeMenuRenderTest, ContextMenuOfAHiddenOwnerIsClosedInsteadOfDrawn) {
    Owner owner;
    cUI_TreeMenu* menu = OpenObjectMenu(ObjectRef(3, 3), &owner);
    ASSERT_NE(menu, nullptr);
    menu->scene = &renderer_.Scene();
    owner.SetShown(false);
    renderer_.DrawFrame();
    EXPECT_EQ(owner.closes, 1);
    EXPECT_EQ(Input().contextMenu, nullptr);
}

TEST_F(TreeMenuRenderTest, HubDimsTheSceneAndOpensItsSubMenuBesideIt) {
    renderer_.DrawFrame();
    const std::vector<std::uint32_t> before = renderer_.ReadFrame();
    cUI_TreeMenu* hub = renderer_.OpenHubMenu(6);
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(hub->OpenSubmenu(), nullptr);
    EXPECT_EQ(hub->OpenSubmenu()->TreeKind(), 8);
    // Beside the hub, level with row 6: y = 50 + 6 x 38 + 67.
    EXPECT_EQ(hub->OpenSubmenu()->GetPosition().x, hub->GetWidth());
    EXPECT_EQ(hub->OpenSubmenu()->GetPosition().y, 345.0f);
    EXPECT_GT(renderer_.DrawFrame(), 0);
    const std::vector<std::uint32_t> frame = renderer_.ReadFrame();
    // The backdrop, black at alpha 128, leaves 127/255 of each channel.
    const std::uint32_t a = At(before, 630, 20), b = At(frame, 630, 20);
    for (int shift : {0, 8, 16}) {
        const std::int32_t was = static_cast<std::int32_t>((a >> shift) & 0xFF);
        const std::int32_t now = static_cast<std::int32_t>((b >> shift) & 0xFF);
        EXPECT_NEAR(now, was * 127 / 255, 1) << shift;
    }
    // The sub-menu's highlight bar (a focused menu's cursor row: opaque white).
    const Float3 p = hub->OpenSubmenu()->GetPosition();
    EXPECT_EQ(At(frame, static_cast<std::int32_t>(p.x) + 8, static_cast<std::int32_t>(p.y) + 34 + 8), kWhite);
    DropHubTreeMenu();
    EXPECT_EQ(Input().hubTreeMenu, nullptr);
}

}  // namespace
}  // namespace varnok::ui
