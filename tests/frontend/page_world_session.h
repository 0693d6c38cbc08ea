#pragma once
// A started UI with one open, active menu (UIMenuSession) beside a new game
// on the sample data set whose user manages club 1: the page binders run on
// the menu's scene against the world, found by name in the menu callback
// table.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/base_system.h"
#include "frontend/front_end.h"
#include "platform/path.h"
#include "tests/support/sample_data.h"
#include "tests/support/ui_menu_session.h"
#include "ui/elements/menu_callbacks.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"

namespace varnok::test {

class PageWorldSession : public UIMenuSession {
protected:
    static constexpr ObjectRef kUserClub{1, ObjectType::kClub};

    void SetUp() override {
        UIMenuSession::SetUp();
        if (HasFatalFailure()) return;
        Base().Start();
        savedBase_ = platform::BaseFolder();
        platform::SetBaseFolder(SampleDataFolder());
        platform::InvalidatePathCache();
        world_ = std::make_unique<GameWorld>();
        ASSERT_EQ(world_->NewGame(PackedDate::Make(2006, 6, 25), 8, nullptr, nullptr, nullptr, nullptr, 0),
                  0);
        for (std::int32_t index : {29, 34, 36, 45, 76, 82}) {
            if (Country* country = world_->Countries().GetItem(index)) country->flags |= Country::kFlagActive;
        }
        world_->KickstartCompetitions(0);
        GetLoggedUser().ResetForNewGame();
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        frontend::RegisterMenuCallbacks();
    }
    void TearDown() override {
        world_.reset();
        GetLoggedUser().ResetForNewGame();
        platform::SetBaseFolder(savedBase_);
        platform::InvalidatePathCache();
        UIMenuSession::TearDown();
    }

    // The page binder registered under the name.
    static ui::MenuCallback Binder(const char* name) {
        return ui::cUI_MenuCallbackTable::Instance().Find(name);
    }

    // A rectangle of the scene with that name.
    Panel* Named(const std::string& name, float w = 20, float h = 20) {
        Panel* p = AddPanel(next_++, 0, 0, w, h);
        p->scene = &Scene();
        p->SetName(name.c_str());
        return p;
    }
    template <typename Kind>
    Kind* Element(const std::string& name) {
        return dynamic_cast<Kind*>(Scene().FindElementByName(name.c_str()));
    }

    std::unique_ptr<GameWorld> world_;
    std::uint32_t next_ = 100;

private:
    std::string savedBase_;
};

}  // namespace varnok::test
