// The hub menu and its country sub-menu opened on a new game on the sample
// data set, drawn over the sample test menu through the software device: the
// hub's rows read the language strings, the sub-menu lists the countries in
// play with their names and flags beside the hub. The frame is saved into
// the build folder ("tree_menu_hub_countries.png") for a person to look at.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/object_types.h"
#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_device_system.h"
#include "platform/d3d9/d3d9_control.h"
#include "tests/support/hub_frames.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_scene_session.h"
#include "ui/elements/camera.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene_frame.h"
#include "ui/runtime/ui_system.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"

namespace varnok::ui {
namespace {

// The flag's middle band of country 29 (yellow) as ui-sample-art paints it,
// and the body of a row.
constexpr std::uint32_t kFlag29Middle = 0xFFF0C81Eu;
constexpr std::uint32_t kRowBody = 0xFF223E7Au;

std::string OutputPath(const char* name) {
    return test::TestOutputFolder() + "/" + name;
}

std::string Upper(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

class HubWorldRenderTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Load("menus\\TESTMENU.mnb");
        Base().Start();
        ASSERT_EQ(Base().Chars().Load((test::SampleDataFolder() + "/KV_DEF.CHR").c_str()), 1);
        world_ = std::make_unique<GameWorld>();
        ASSERT_EQ(world_->NewGame(PackedDate::Make(2006, 6, 25), 8, nullptr, nullptr, nullptr, nullptr, 0),
                  0);
        for (std::uint16_t index : kCountries) {
            Country* country = world_->Countries().GetItem(index);
            ASSERT_NE(country, nullptr) << index;
            country->flags |= Country::kFlagActive;
        }
        ASSERT_EQ(StartLoggedUserCareer(ObjectRef(1, ObjectType::kClub)), 1);
    }
    void TearDown() override {
        if (!IsSkipped()) DropHubTreeMenu();
        world_.reset();
        GetLoggedUser().ResetForNewGame();
        Base().Chars().Clear();
        SampleSceneSession::TearDown();
    }
    std::uint32_t At(const std::vector<std::uint32_t>& frame, std::int32_t x, std::int32_t y) const {
        return frame[static_cast<std::size_t>(y * 640 + x)];
    }

    static constexpr std::uint16_t kCountries[] = {29, 34, 36, 45, 76, 82};
    std::unique_ptr<GameWorld> world_;
};

TEST_F(HubWorldRenderTest, HubOpensTheCountriesInPlayBesideItWithTheirNamesAndFlags) {
    cUI_TreeMenu* hub = renderer_.OpenHubMenu(4);
    ASSERT_NE(hub, nullptr);
    ASSERT_EQ(hub->ItemCount(), 7);
    EXPECT_STREQ(hub->Item(0)->Text(), "INBOX");
    EXPECT_STREQ(hub->Item(4)->Text(), "WORLD");
    cUI_TreeMenu* countries = hub->OpenSubmenu();
    ASSERT_NE(countries, nullptr);
    EXPECT_EQ(countries->TreeKind(), 2);
    ASSERT_EQ(countries->ItemCount(), 6);
    for (std::int32_t i = 0; i < 6; ++i) {
        const ObjectRef ref(kCountries[i], ObjectType::kCountry);
        const cUI_TreeItem& row = *countries->Item(i);
        EXPECT_EQ(row.object, ref) << i;
        EXPECT_EQ(row.type, cUI_TreeItem::kSubMenu) << i;
        EXPECT_EQ(row.subMenuKind, 3) << i;
        EXPECT_EQ(row.Text(), Upper(refs::ToCountry(ref)->GetName())) << i;
        EXPECT_GT(row.iconWidth, 0) << i;
    }

    renderer_.DrawFrame();
    const std::vector<std::uint32_t> frame = renderer_.ReadFrame();
    std::string error;
    EXPECT_TRUE(renderer_.SavePng(OutputPath("tree_menu_hub_countries.png").c_str(), &error)) << error;
    // Beside the hub, level with row 4: y = 50 + 4 x 38 + 67.
    const Float3 p = countries->GetPosition();
    EXPECT_EQ(p.x, hub->GetWidth());
    EXPECT_EQ(p.y, 50.0f + 4 * 38 + 67);
    // The second row (country 34): its body at the right cap, and country
    // 29's flag on the first row, 25 x 15 one unit below the row's top at
    // x + W - 3 (W: the width less 48).
    const std::int32_t x = static_cast<std::int32_t>(p.x), y = static_cast<std::int32_t>(p.y);
    const std::int32_t w = static_cast<std::int32_t>(countries->GetWidth()) - 48;
    EXPECT_EQ(At(frame, x + w - 3 + 12, y + 34 + 1 + 7), kFlag29Middle);
    EXPECT_EQ(At(frame, x + w + 48 - 12, y + 34 + 19 + 9), kRowBody);
}

// The large hub's dimming backdrop leaves out the rectangle its opaque
// panel covers: over the test menu and the home screen the frame is the one
// the whole backdrop gives, with fewer pixels drawn. A hub whose panel is
// see-through (a sub-menu open: alpha 230) draws its backdrop whole.
TEST_F(HubWorldRenderTest, TheBackdropLeftOutUnderTheOpaquePanelGivesTheWholeBackdropsFrame) {
    const D3D9DeviceControl* device = GetD3D9DeviceControl(engine::AcquireD3D9Device());
    ASSERT_NE(device, nullptr);
    struct Case {
        const char* scene;
        std::int32_t subMenuRow;
        bool fewerPixels;
    };
    const Case cases[] = {{"menus\\TESTMENU.mnb", -1, true},
                          {"menus\\HOMEMENU.mnb", -1, true},
                          {"menus\\HOMEMENU.mnb", 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " sub-menu " + std::to_string(c.subMenuRow));
        DropHubTreeMenu();
        Load(c.scene);
        cUI_TreeMenu* hub = renderer_.OpenHubMenu(c.subMenuRow);
        ASSERT_NE(hub, nullptr);
        ASSERT_TRUE(hub->IsLargeStyle());
        for (int i = 0; i < 5; ++i) renderer_.DrawFrame();
        const test::HubFramesBothWays drawn =
            test::DrawHubFramesBothWays(renderer_, *hub, cUI_TreeMenu::DrawWholeBackdrop);
        ASSERT_EQ(drawn.leftOut.size(), std::size_t{640} * 512);
        EXPECT_TRUE(drawn.leftOut == drawn.whole) << "the frames differ";
        if (c.fewerPixels) {
            // The panel's rectangle less its border, 100,000 pixels and more.
            EXPECT_LT(drawn.leftOutPixels + 100000, drawn.wholePixels);
        } else {
            EXPECT_EQ(drawn.leftOutPixels, drawn.wholePixels);
        }
    }
}

// The scene's layers drawn before the hub leave out the pixels its opaque
// panel replaces: over the test menu and the home screen of a new game the
// frame is the one the layers drawn whole give, with fewer pixels drawn (the
// backgrounds under the panel). A hub with a sub-menu open is see-through
// (alpha 230) and leaves nothing out.
TEST_F(HubWorldRenderTest, TheLayersLeftOutUnderTheOpaquePanelGiveTheWholeLayersFrame) {
    struct Case {
        const char* scene;
        std::int32_t subMenuRow;
        bool fewerPixels;
    };
    const Case cases[] = {{"menus\\TESTMENU.mnb", -1, true},
                          {"menus\\HOMEMENU.mnb", -1, true},
                          {"menus\\HOMEMENU.mnb", 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " sub-menu " + std::to_string(c.subMenuRow));
        DropHubTreeMenu();
        Load(c.scene);
        cUI_TreeMenu* hub = renderer_.OpenHubMenu(c.subMenuRow);
        ASSERT_NE(hub, nullptr);
        for (int i = 0; i < 5; ++i) renderer_.DrawFrame();
        const test::HubFramesBothWays drawn = test::DrawHubFramesBothWays(renderer_, *hub);
        ASSERT_EQ(drawn.leftOut.size(), std::size_t{640} * 512);
        EXPECT_TRUE(drawn.leftOut == drawn.whole) << "the frames differ";
        if (c.fewerPixels) {
            // The test menu's tiles and the home screen's background under
            // the panel (about 300 x 470): 100,000 pixels and more.
            EXPECT_LT(drawn.leftOutPixels + 100000, drawn.wholePixels);
        } else {
            EXPECT_EQ(drawn.leftOutPixels, drawn.wholePixels);
        }
    }
}

}  // namespace
}  // namespace varnok::ui
