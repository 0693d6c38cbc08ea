// The backdrop's tiles on the squad screen of the sample menus: the scene's
// texture walk takes them out of the resource manager, and elements that
// share the same tiles keep them until the last one lets go.
#include "ui/elements/background.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "tests/support/sample_scene_session.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {
namespace {

class BackgroundTilesTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Load("menus\\SQUADMENU.mnb");
        backdrop_ = dynamic_cast<cUI_BG*>(renderer_.Scene().FindElementByName("Backdrop"));
        ASSERT_NE(backdrop_, nullptr);
        for (std::int32_t n = 1; n <= 5; ++n) {
            ASSERT_NE(backdrop_->Tile(n), nullptr) << n;
            names_[static_cast<std::size_t>(n - 1)] = backdrop_->Tile(n)->Name();
        }
    }
    cUI_ResourceManager& Manager() { return *renderer_.System().Resources(); }
    // The tiles the manager still holds, of the backdrop's five.
    std::int32_t HeldTiles() {
        std::int32_t held = 0;
        for (const std::string& name : names_) held += Manager().FindByName(name.c_str()) ? 1 : 0;
        return held;
    }
    std::unique_ptr<cUI_BG> Copy() {
        std::unique_ptr<cUI_BG> copy(dynamic_cast<cUI_BG*>(backdrop_->Clone()));
        EXPECT_NE(copy, nullptr);
        return copy;
    }

    cUI_BG* backdrop_ = nullptr;
    std::array<std::string, 5> names_;
};

TEST_F(BackgroundTilesTest, RemovingTilesDeletesThemOnlyWithTheirLastHolder) {
    // The screen's texture walk: the backdrop was the tiles' only holder.
    ASSERT_EQ(HeldTiles(), 5);
    ASSERT_EQ(backdrop_->Tile(1)->RefCount(), 1);
    ReleaseTreeTextures(renderer_.Scene().Elements());
    EXPECT_EQ(backdrop_->Tile(1), nullptr);
    EXPECT_EQ(HeldTiles(), 0);

    // Two elements showing the same tiles: the first to remove them only
    // lets go of its own reference.
    std::unique_ptr<cUI_BG> first = Copy();
    std::unique_ptr<cUI_BG> second = Copy();
    ASSERT_EQ(first->LoadTiles(), 1);
    ASSERT_EQ(second->LoadTiles(), 1);
    ASSERT_EQ(second->Tile(1)->RefCount(), 2);
    EXPECT_EQ(first->RemoveTiles(), 1);
    EXPECT_EQ(first->Tile(1), nullptr);
    EXPECT_EQ(HeldTiles(), 5);
    ASSERT_NE(second->Tile(1), nullptr);
    EXPECT_EQ(second->Tile(1)->RefCount(), 1);
    EXPECT_NE(second->Tile(1)->Texture(), nullptr);
    EXPECT_EQ(second->RemoveTiles(), 1);
    EXPECT_EQ(HeldTiles(), 0);

    // Kept tiles stay in the manager when their holder releases them, and
    // leave it when their holder removes them.
    for (const std::string& name : names_)
        ASSERT_NE(Manager().AddResource(name.c_str(), kResourceBackground, true), 0u);
    ASSERT_EQ(first->LoadTiles(), 1);
    first->ReleaseTiles();
    EXPECT_EQ(HeldTiles(), 5);
    ASSERT_EQ(first->LoadTiles(), 1);
    EXPECT_EQ(first->RemoveTiles(), 1);
    EXPECT_EQ(HeldTiles(), 0);
}

}  // namespace
}  // namespace varnok::ui
