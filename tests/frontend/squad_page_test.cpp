// The squad page's sample scene drawn on a new game on the sample data set,
// the user at club 1: its spreadsheet lists the club's squad, best value
// first, and the frame is kept as a PNG for a person to read (names in their
// group colours, positions, numbers, values and status markers).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/base_system.h"
#include "base/object_types.h"
#include "economy/player_price.h"
#include "frontend/front_end.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_game.h"
#include "tests/support/sample_scene_session.h"
#include "ui/elements/list_view.h"
#include "ui/elements/row_source.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"

namespace varnok {
namespace {

constexpr ObjectRef kUserClub{1, ObjectType::kClub};

class SquadPageTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Base().Start();
        test::StartSampleGame(world_, kUserClub);
        if (HasFatalFailure()) return;
    }
    void TearDown() override {
        world_.reset();
        GetLoggedUser().ResetForNewGame();
        SampleSceneSession::TearDown();
    }

    std::unique_ptr<GameWorld> world_;
};

TEST_F(SquadPageTest, TheSheetListsTheUsersSquadByValue) {
    Club* club = refs::ToClub(kUserClub);
    ASSERT_NE(club, nullptr);
    RefList squad;
    club->GetRoster()->ListSquadPlayers(&squad);
    ASSERT_GT(squad.Count(), 2);
    // Two players with a status marker: one listed, one marked.
    refs::ToPlayer(squad.begin()[0])->StoreTransferStatus(kStatusListedByClub);
    refs::ToPlayer(squad.begin()[1])->StoreTransferStatus(kStatusContractEnding);
    Base().Chars().Load((test::SampleDataFolder() + "/KV_DEF.CHR").c_str());
    Load("menus\\SQUADMENU.mnb");
    for (std::int32_t frame = 0; frame < 3; ++frame) renderer_.DrawFrame();
    auto* sheet = static_cast<ui::UIP_LISTVIEW*>(renderer_.Scene().FindElementByName("PCSS_SQUAD"));
    ASSERT_NE(sheet, nullptr);
    const ui::cUI_SheetSource* rows = sheet->GetRowSource();
    ASSERT_EQ(rows->RowCount(), squad.Count());
    std::uint32_t last = UINT32_MAX;
    for (std::int32_t row = 0; row < rows->RowCount(); ++row) {
        const ObjectRef ref = rows->GetRowRef(row);
        const Player* player = refs::ToPlayer(ref);
        ASSERT_NE(player, nullptr) << row;
        EXPECT_EQ(player->GetClubRef(), kUserClub);
        const std::uint32_t value = PlayerValue(ref, ObjectRef(), false, true);
        EXPECT_LE(value, last) << row;
        last = value;
    }
    std::string error;
    EXPECT_TRUE(renderer_.SavePng((test::TestOutputFolder() + "/page_squad.png").c_str(), &error)) << error;
    Base().Chars().Clear();
}

}  // namespace
}  // namespace varnok
