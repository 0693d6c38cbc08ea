// Tree menus drawn over the sample test menu through the software device:
// the input state's hub and context menus draw in layer 5 with the pieces
// of the widget page, the hub's icons and the country flags, and a context
// menu whose owner is hidden is closed. The frames of the context menu and
// of the hub are saved into the build folder ("tree_menu_context.png",
// "tree_menu_hub.png") for a person to look at.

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

// The page colours ui-sample-art paints: a row's body, the header's, a
// flag's middle band for country 29 (yellow), the hub's first icon tile
// (green) and the pound sign's tile (brown).
constexpr std::uint32_t kRowBody = 0xFF223E7Au;
constexpr std::uint32_t kHeaderBody = 0xFF162858u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kFlag29Middle = 0xFFF0C81Eu;
constexpr std::uint32_t kHubDiscTile = 0xFF28823Cu;
constexpr std::uint32_t kPoundTile = 0xFF966E28u;

std::int32_t Channel(std::uint32_t argb, std::int32_t shift) {
    return static_cast<std::int32_t>((argb >> shift) & 0xFF);
}
bool Bright(std::uint32_t argb) {
    return Channel(argb, 16) > 200 && Channel(argb, 8) > 200 && Channel(argb, 0) > 200;
}

std::string OutputPath(const char* name) {
    return test::TestOutputFolder() + "/" + name;
}

// Twelve rows: the widest text, a short one, a disabled one (all three for
// country 29, so they show its flag), a sub-menu row and eight plain rows.
std::int32_t ListRows(cUI_TreeMenu& menu, cUI_Element*, const cUI_TreeItem*) {
    menu.SetItems(nullptr, 12);
    const char* texts[] = {"Albrenn Division One", "Ab", "Disabled"};
    for (std::int32_t i = 0; i < 12; ++i) {
        cUI_TreeItem& item = *menu.Item(i);
        item.type = cUI_TreeItem::kObjectAction;
        item.action = 1;
        if (i < 3) {
            item.SetText(texts[i]);
            item.object = ObjectRef(29, 18);
        } else {
            item.SetText(("Row " + std::to_string(i)).c_str());
        }
    }
    menu.Item(2)->enabled = 0;
    menu.Item(3)->type = cUI_TreeItem::kSubMenu;
    menu.Item(3)->subMenuKind = 2;
    return 1;
}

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

TEST_F(TreeMenuRenderTest, ContextMenuOverTheListShowsHeaderRowsIconsTextsAndScrollArrows) {
    SetTreeKindInitialiser(11, ListRows);
    Owner owner;
    cUI_TreeMenu* menu = OpenObjectMenu(ObjectRef(3, 3), &owner);
    ASSERT_NE(menu, nullptr);
    menu->scene = &renderer_.Scene();
    menu->SetHasFocus(true);
    const std::int32_t x = 100, y = 150;
    menu->SetPosition({static_cast<float>(x), static_cast<float>(y), 0});
    ASSERT_EQ(menu->VisibleRows(), 10);
    const std::int32_t w = static_cast<std::int32_t>(menu->GetWidth()) - 48;
    ASSERT_GT(menu->Item(0)->textWidth, menu->Item(1)->textWidth + 20);
    renderer_.DrawFrame();
    const std::vector<std::uint32_t> frame = renderer_.ReadFrame();
    std::string error;
    EXPECT_TRUE(renderer_.SavePng(OutputPath("tree_menu_context.png").c_str(), &error)) << error;

    // The header's middle, and the highlight on the cursor row (row 0).
    EXPECT_EQ(At(frame, x + 22 + w / 2, y + 17), kHeaderBody);
    EXPECT_EQ(At(frame, x + 8, y + 34 + 8), kWhite);
    // Row 1 ("AB"): the flag from x + W - 3 (25 x 15, one unit below the
    // row's top), the text ending just left of it; left of the text the row
    // is empty.
    const std::int32_t icon = x + w - 3;
    const std::int32_t row1 = y + 34 + 19;
    EXPECT_EQ(At(frame, icon + 12, row1 + 1 + 7), kFlag29Middle);
    const std::int32_t text = menu->Item(1)->textWidth;
    std::int32_t textPixels = 0, strayPixels = 0, pastIcon = 0;
    for (std::int32_t py = row1 + 2; py < row1 + 17; ++py) {
        for (std::int32_t px = icon - text; px < icon; ++px) textPixels += Bright(At(frame, px, py)) ? 1 : 0;
        for (std::int32_t px = x + 24; px < icon - text - 2; ++px)
            strayPixels += Bright(At(frame, px, py)) ? 1 : 0;
        for (std::int32_t px = icon + 25; px < x + w + 22; ++px)
            pastIcon += Bright(At(frame, px, py)) ? 1 : 0;
    }
    EXPECT_GT(textPixels, 10);
    EXPECT_EQ(strayPixels, 0);
    EXPECT_EQ(pastIcon, 0);
    // Row 2 is disabled: its flag and text are drawn at alpha 100 over the
    // row's body, so nothing of it is bright.
    const std::int32_t row2 = row1 + 19;
    const std::uint32_t dimFlag = At(frame, icon + 12, row2 + 1 + 7);
    EXPECT_NEAR(Channel(dimFlag, 16), 34 + (240 - 34) * 100 / 255, 3);
    EXPECT_NEAR(Channel(dimFlag, 8), 62 + (200 - 62) * 100 / 255, 3);
    EXPECT_NEAR(Channel(dimFlag, 0), 122 - (122 - 30) * 100 / 255, 3);
    std::int32_t dimBright = 0, dimText = 0;
    for (std::int32_t py = row2 + 2; py < row2 + 17; ++py) {
        for (std::int32_t px = x + 24; px < icon; ++px) {
            const std::uint32_t p = At(frame, px, py);
            dimBright += Bright(p) ? 1 : 0;
            dimText += Channel(p, 16) > 34 + 40 ? 1 : 0;
        }
    }
    EXPECT_EQ(dimBright, 0);
    EXPECT_GT(dimText, 10);
    // Row 3 opens a sub-menu: its arrow at x + W + 26.
    EXPECT_EQ(At(frame, x + w + 26 + 1, y + 34 + 3 * 19 + 2 + 7), kWhite);
    // Twelve rows in ten: the down arrow under the rows, no up arrow yet.
    EXPECT_EQ(At(frame, x + w + 27 + 5, y + 10 * 19 + 37 + 1), kWhite);
    EXPECT_NE(At(frame, x + w + 27 + 5, y + 25 + 5), kWhite);

    // Ten rows down: the cursor on the last visible row, the top row 1, both
    // arrows.
    for (std::int32_t i = 0; i < 10; ++i) menu->OnDown(true, 1.0f);
    ASSERT_EQ(menu->TopRow(), 1);
    ASSERT_EQ(menu->Cursor(), 9);
    renderer_.DrawFrame();
    const std::vector<std::uint32_t> scrolled = renderer_.ReadFrame();
    EXPECT_EQ(At(scrolled, x + w + 27 + 5, y + 25 + 5), kWhite);
    EXPECT_EQ(At(scrolled, x + w + 27 + 5, y + 10 * 19 + 37 + 1), kWhite);
    EXPECT_EQ(At(scrolled, x + 8, y + 34 + 9 * 19 + 8), kWhite);
    EXPECT_NE(At(scrolled, x + 8, y + 34 + 8), kWhite);
    // Row "AB" is now the first visible row, with its flag.
    EXPECT_EQ(At(scrolled, icon + 12, y + 34 + 1 + 7), kFlag29Middle);
}

TEST_F(TreeMenuRenderTest, HubShowsItsHeaderIconsAndTwoToneHighlight) {
    cUI_TreeMenu* hub = renderer_.OpenHubMenu(-1);
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(hub->IsLargeStyle());
    const std::int32_t w = static_cast<std::int32_t>(hub->GetWidth()) - 48;
    renderer_.DrawFrame();
    const std::vector<std::uint32_t> frame = renderer_.ReadFrame();
    std::string error;
    EXPECT_TRUE(renderer_.SavePng(OutputPath("tree_menu_hub.png").c_str(), &error)) << error;
    // The hub stands at (0, 50); its header from y = -20 (its middle lies
    // under the decorations, its left cap does not).
    EXPECT_EQ(At(frame, 10, 50 - 20 + 17), kHeaderBody);
    // Row r's icon (33 x 39) at x = W + 48 - (33 + 26), y = 87 + 38 r + 2.
    const std::int32_t iconX = w - 11;
    EXPECT_EQ(At(frame, iconX + 2, 50 + 87 + 2 + 2), kHubDiscTile);
    EXPECT_EQ(At(frame, iconX + 16, 50 + 87 + 2 + 19), kWhite);  // the disc
    // Row 3 shows the pound sign while money is not shown in euros.
    EXPECT_EQ(At(frame, iconX + 2, 50 + 87 + 3 * 38 + 2 + 2), kPoundTile);
    // The cursor row's bar: black at its left end, white at its right end.
    const std::int32_t bar = 50 + 92 + 1 + 16;
    EXPECT_LT(Channel(At(frame, 4, bar), 16), 20);
    EXPECT_GT(Channel(At(frame, w + 38, bar), 16), 230);
    DropHubTreeMenu();
}

}  // namespace
}  // namespace varnok::ui
