#pragma once
// The sample watched-match scene drawn through the menus' renderer on a new
// game (seed 8, the user at club 1): the live match set up on the user's
// first fixture both sides can field their teams for, its element naming
// "Match" binding the page on the first frame and running it on every later
// one.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/base_system.h"
#include "base/object_types.h"
#include "base/wad_archive.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "frontend/front_end.h"
#include "frontend/match_view.h"
#include "frontend/match_view_state.h"
#include "frontend/save_slots.h"
#include "match/live/live_match.h"
#include "match/live/match_side.h"
#include "people/injury.h"
#include "people/player.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_scene_session.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"

namespace varnok::frontend {

class MatchSceneSession : public test::SampleSceneSession {
protected:
    static constexpr ObjectRef kUserClub{1, ObjectType::kClub};

    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(RegisterMenuCallbacks(), 1);
        Base().Start();
        // The live match reads its formations from the data set's archive,
        // as the game's new-game question passes it; without them every
        // outfield player stands at the pitch's corner.
        WadArchive* archive = renderer_.System().Archive();
        ASSERT_NE(archive, nullptr);
        archive->SetPaths(WadArchive::kDefaultTocPath, WadArchive::kDefaultDataPath);
        const std::int32_t opened = archive->Open();
        ASSERT_TRUE(opened == 0 || opened == 2) << opened;
        world_ = std::make_unique<GameWorld>();
        ASSERT_EQ(world_->NewGame(PackedDate::Make(2006, 6, 25), 8, nullptr, nullptr, nullptr, archive, 0),
                  0);
        ASSERT_GT(world_->GetLiveMatch().Formations().RecordCount(), 0);
        for (std::uint16_t index : {29, 34, 36, 45, 76, 82}) {
            if (Country* country = world_->Countries().GetItem(index)) country->flags |= Country::kFlagActive;
        }
        world_->KickstartCompetitions(0);
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        Options() = FrontEndOptions{};
        MatchView = MatchViewState{};
        SetUpFixture();
    }
    void TearDown() override {
        if (!IsSkipped()) {
            MatchViewReset();
            MatchView = MatchViewState{};
            Options() = FrontEndOptions{};
            if (world_) world_->GetLiveMatch().Reset();
        }
        world_.reset();
        GetLoggedUser().ResetForNewGame();
        SampleSceneSession::TearDown();
    }

    // The user's first fixture both sides can field their teams for, set
    // up in the live match (the squads' injuries healed first).
    void SetUpFixture() {
        LiveMatch& live = world_->GetLiveMatch();
        for (std::int32_t day = 0; day < 80 && !fixture_; ++day) {
            RefList listed;
            FixtureFilter filter;
            filter.out = &listed;
            filter.club = kUserClub;
            CurrentFixtureSystem()->ListFixtures(filter);
            for (std::int32_t i = 0; i < listed.Count() && !fixture_; ++i) {
                Fixture* candidate = refs::ToFixture(*listed.At(i));
                if (!live.SetupFixture(candidate)) continue;
                for (MatchSide* side : {&live.Home(), &live.Away()}) {
                    for (int k = 0; k < MatchSide::kPlayers; ++k) {
                        if (Player* p = refs::ToPlayer(side->Player(k).player)) p->GetInjury() = Injury{};
                    }
                }
                if (live.Home().CheckAvailability() == 1 && live.Away().CheckAvailability() == 1) {
                    fixture_ = candidate;
                }
            }
            if (!fixture_) {
                world_->Clock().SetTarget(world_->Clock().GetMinutes() + 1440);
                for (int run = 0; run < 8 && world_->Clock().GetTarget() != 0; ++run) world_->WorkerTick();
            }
        }
        ASSERT_NE(fixture_, nullptr);
        ASSERT_TRUE(live.SetupFixture(fixture_));
    }

    std::string Text(const char* name) {
        const ui::cUI_Element* e = renderer_.Scene().FindElementByName(name);
        const char* text = e ? e->GetText() : nullptr;
        return text ? text : "";
    }
    bool Shown(const char* name) {
        const ui::cUI_Element* e = renderer_.Scene().FindElementByName(name);
        EXPECT_NE(e, nullptr) << name;
        return e && e->FlagA(ui::flag_a::kShown);
    }
    void Hide(const char* name) {
        if (ui::cUI_Element* e = renderer_.Scene().FindElementByName(name)) e->SetShown(false);
    }
    void Save(const char* file) {
        std::string error;
        EXPECT_TRUE(renderer_.SavePng((test::TestOutputFolder() + "/" + file).c_str(), &error)) << error;
    }

    std::unique_ptr<GameWorld> world_;
    Fixture* fixture_ = nullptr;
};

}  // namespace varnok::frontend
