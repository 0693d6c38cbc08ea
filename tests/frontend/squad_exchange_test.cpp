// The squad list (field 509) of the user's club on a new game on the sample
// data set during a live match of his club: exchanges under the match's
// substitution rules (the cases before a match are in squad_list_test.cpp);
// and the drag picture of a squad player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/base_system.h"
#include "base/packed_date.h"
#include "base/wad_archive.h"
#include "competitions/competition.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "frontend/core_step.h"
#include "frontend/flow_words.h"
#include "frontend/front_end.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "tests/support/sample_scene_session.h"
#include "tests/support/sample_world_test.h"
#include "tests/support/user_live_match.h"
#include "ui/elements/list_view.h"
#include "ui/elements/sheet_hooks.h"
#include "ui/runtime/ui_system.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {
namespace {

// A taggable, swappable sheet of ten visible rows bound to the squad list,
// holding `rows` in the squad list's order.
void MakeSquadSheet(ui::UIP_LISTVIEW& sheet, const std::vector<ObjectRef>& rows) {
    sheet.SetHeight(21.0f + 24.0f * 10.0f);
    ui::UIP_PAGE* page = sheet.AddPage()->item;
    page->AddColumn()->item->Template()->SetFocusable(true);
    sheet.SetPage(sheet.GetPage(0));
    sheet.GetNavStore().SetField(ui::UIP_LISTVIEW::kSquadListField);
    sheet.SetSheetFlag(ui::UIP_LISTVIEW::kTaggable, true);
    sheet.SetSheetFlag(ui::UIP_LISTVIEW::kSwappable, true);
    sheet.Rows().CreateRowSource(1);
    RefList* refs = sheet.Rows().GetRefRows();
    refs->Allocate(static_cast<std::uint32_t>(rows.size()) + 1);
    for (const ObjectRef& r : rows) refs->Add(r);
    sheet.SetItemCount(static_cast<std::int32_t>(rows.size()));
    sheet.LayoutColumns();
}

class SquadExchangeTest : public test::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        user_ = CurrentUserManager();
        club_ = refs::ToClub(kUserClub);
        ASSERT_NE(user_, nullptr);
        ASSERT_NE(club_, nullptr);
        savedHooks_ = ui::GetSheetGameHooks();
        frontend::InstallSquadListHooks();
        // The tactic takes the first sixteen of the squad, those fit to
        // play first (a new game may start with a player injured); the
        // list shows the starters, the substitutes, then the rest.
        RefList squad;
        club_->GetRoster()->ListSquadPlayers(&squad);
        ASSERT_GE(squad.Count(), 21);
        for (const ObjectRef& p : squad) squad_.push_back(p);
        std::stable_partition(squad_.begin(), squad_.end(),
                              [](ObjectRef p) { return !refs::ToPlayer(p)->IsInjured(); });
        tactic_ = user_->PreferredTactic();
        ASSERT_NE(tactic_, nullptr);
        for (std::size_t i = 0; i < 11; ++i) tactic_->slots[i].player = squad_[i];
        for (std::size_t i = 0; i < 5; ++i) tactic_->substitutes[i] = squad_[11 + i];
        MakeSquadSheet(sheet_, squad_);
    }
    void TearDown() override {
        ui::SetSheetGameHooks(savedHooks_);
        SampleWorldTest::TearDown();
    }

    void Cursor(std::int32_t row) {
        const std::int32_t top = row < 10 ? 0 : row - 9;
        sheet_.SetDataRow(top);
        sheet_.SetCursorRow(row - top);
    }
    // Tags row a and accepts row b through the sheet's own input handlers.
    void Exchange(std::int32_t a, std::int32_t b) {
        Cursor(a);
        ASSERT_EQ(sheet_.OnEdit(false), 1);
        Cursor(b);
        ASSERT_EQ(sheet_.OnAccept(false, 0.0f), 1);
    }
    ObjectRef Row(std::int32_t r) { return sheet_.Rows().GetRowRef(r); }

    // The world's live match on a fixture of the user's club at home.
    LiveMatch& LiveMatchOfUser() { return test::UserHomeLiveMatch(*world_, *club_, fixture_); }

    UserManager* user_ = nullptr;
    Club* club_ = nullptr;
    Tactic* tactic_ = nullptr;
    std::vector<ObjectRef> squad_;
    Fixture fixture_;
    ui::UIP_LISTVIEW sheet_;
    ui::SheetGameHooks savedHooks_;
};

TEST_F(SquadExchangeTest, AStarterBelowRowTenKeepsHisOwnEntry) {
    // A list whose row 17 holds the starter of entry 4: the entry the
    // search finds takes the other player, not an entry picked by row.
    std::vector<ObjectRef> rows = squad_;
    std::swap(rows[4], rows[17]);
    ui::UIP_LISTVIEW sheet;
    MakeSquadSheet(sheet, rows);
    sheet.SetDataRow(10);
    sheet.SetCursorRow(7);
    ASSERT_EQ(sheet.OnEdit(false), 1);
    sheet.SetCursorRow(9);
    ASSERT_EQ(sheet.OnAccept(false, 0.0f), 1);
    EXPECT_EQ(sheet.Rows().GetRowRef(17), squad_[19]);
    EXPECT_EQ(tactic_->slots[4].player, squad_[19]);
    for (std::size_t s = 0; s < 11; ++s) {
        if (s != 4) {
            EXPECT_EQ(tactic_->slots[s].player, squad_[s]) << s;
        }
    }
}

TEST_F(SquadExchangeTest, ThreeSubstitutionsUsedRefuseTheBenchAndItsTags) {
    LiveMatch& live = LiveMatchOfUser();
    MatchSide* side = live.GetUserSide();
    ASSERT_NE(side, nullptr);
    for (std::int32_t i = 0; i < 3; ++i) ASSERT_EQ(side->Substitute(8 + i, i, false), 1) << i;
    ASSERT_EQ(side->CountSubstitutions(), 3);
    // The squad list still shows the tactic the user picked.
    const ObjectRef starter = tactic_->slots[4].player;
    const ObjectRef bench = tactic_->substitutes[4];
    Exchange(4, 15);
    EXPECT_EQ(Row(4), starter);
    EXPECT_EQ(Row(15), bench);
    EXPECT_EQ(tactic_->slots[4].player, starter);
    EXPECT_EQ(tactic_->substitutes[4], bench);
    // A bench row cannot be tagged any more.
    Cursor(12);
    EXPECT_EQ(sheet_.OnEdit(false), 1);
    EXPECT_EQ(sheet_.TaggedRow(), -1);
}

TEST_F(SquadExchangeTest, TheGoalkeepersRowRefusesASentOffPlayer) {
    LiveMatch& live = LiveMatchOfUser();
    MatchSide* side = live.GetUserSide();
    ASSERT_NE(side, nullptr);
    MatchPlayer* sentOff = side->FindPlayer(squad_[5]);
    ASSERT_NE(sentOff, nullptr);
    ASSERT_TRUE(side->AddBooking(sentOff, 1));
    Exchange(0, 5);
    EXPECT_EQ(Row(0), squad_[0]);
    EXPECT_EQ(Row(5), squad_[5]);
    EXPECT_EQ(tactic_->slots[0].player, squad_[0]);
    EXPECT_EQ(tactic_->slots[5].player, squad_[5]);
    // Two other starters exchange in the match side too, each keeping
    // his shirt slot.
    Exchange(2, 7);
    EXPECT_EQ(tactic_->slots[2].player, squad_[7]);
    EXPECT_EQ(tactic_->slots[7].player, squad_[2]);
    EXPECT_EQ(side->Player(2).player, squad_[7]);
    EXPECT_EQ(side->Player(2).shirtSlot, 2);
    EXPECT_EQ(side->Player(7).player, squad_[2]);
    EXPECT_EQ(side->Player(7).shirtSlot, 7);
}

TEST_F(SquadExchangeTest, UnderWayAStarterAndASubstituteMakeOneSubstitution) {
    LiveMatch& live = LiveMatchOfUser();
    MatchSide* side = live.GetUserSide();
    ASSERT_NE(side, nullptr);
    ASSERT_EQ(live.KickOff(1.0f), 1);
    for (std::int32_t i = 0; i < 200 && live.CurrentPlayState() < kPhaseFirstHalfKickOffWait; ++i)
        live.Update(1.0f);
    ASSERT_GE(live.CurrentPlayState(), kPhaseFirstHalfKickOffWait);
    ASSERT_EQ(side->CountSubstitutions(), 0);
    ASSERT_EQ(live.Status() & LiveMatch::kLineUpChanged, 0u);
    Exchange(6, 13);
    EXPECT_EQ(tactic_->slots[6].player, squad_[13]);
    EXPECT_EQ(tactic_->substitutes[2], squad_[6]);
    EXPECT_EQ(side->CountSubstitutions(), 1);
    EXPECT_NE(live.Status() & LiveMatch::kLineUpChanged, 0u);
    EXPECT_TRUE(side->IsSubstituteUsed(squad_[13]));
    // Two starters exchange their match players too, each keeping his
    // shirt slot.
    Exchange(2, 7);
    EXPECT_EQ(side->Player(2).player, squad_[7]);
    EXPECT_EQ(side->Player(2).shirtSlot, 2);
    EXPECT_EQ(side->Player(7).player, squad_[2]);
    EXPECT_EQ(side->Player(7).shirtSlot, 7);
    EXPECT_EQ(side->CountSubstitutions(), 1);
    // The player who went off can no longer be tagged.
    Cursor(13);
    EXPECT_EQ(sheet_.OnEdit(false), 1);
    EXPECT_EQ(sheet_.TaggedRow(), -1);
}

// Before the kick-off the match side takes the changed tactic at once: a
// reserve suspended for the match's competition is not let into the
// sixteen (he once was, and the kick-off then refused the line-up, so that
// the match could never start); a fit reserve is, and the match kicks off.
TEST_F(SquadExchangeTest, BeforeTheKickOffASuspendedReserveIsNotLetIntoTheSixteen) {
    LiveMatch& live = LiveMatchOfUser();
    MatchSide* side = live.GetUserSide();
    ASSERT_NE(side, nullptr);
    Player* banned = refs::ToPlayer(squad_[18]);
    ASSERT_NE(banned, nullptr);
    const ObjectRef competition = fixture_.GetDefinitionRef();
    ApplySendingOff(banned->MatchCounters(), competition, banned->GetRef());
    // Sent off yesterday: his ban runs from today.
    SetDomesticBanStart(banned->MatchCounters(), CurrentGameMinutes() - kMinutesPerDay);
    ASSERT_TRUE(IsSuspendedFor(banned->MatchCounters(), competition));
    for (const std::int32_t row : {4, 13}) {
        SCOPED_TRACE(row);
        const ObjectRef held = Row(row);
        Exchange(row, 18);
        EXPECT_EQ(Row(row), held);
        EXPECT_EQ(Row(18), squad_[18]);
        EXPECT_EQ(tactic_->FindStarter(squad_[18]), -1);
        EXPECT_EQ(tactic_->FindSubstitute(squad_[18]), -1);
        EXPECT_EQ(side->FindPlayer(squad_[18]), nullptr);
    }
    Exchange(4, 19);
    EXPECT_EQ(tactic_->slots[4].player, squad_[19]);
    EXPECT_EQ(side->Player(4).player, squad_[19]);
    EXPECT_EQ(live.KickOff(1.0f), 1);
}

// The drag picture needs the UI's texture pages and fonts: the menus'
// renderer on the sample data beside the flow chart's test world.
class SquadDragPictureTest : public test::SampleSceneWorldSession {
protected:
    void SetUp() override {
        SampleSceneWorldSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        savedHooks_ = ui::GetSheetGameHooks();
        frontend::InstallSquadListHooks();
    }
    void TearDown() override {
        ui::SetSheetGameHooks(savedHooks_);
        SampleSceneWorldSession::TearDown();
    }
    ui::SheetGameHooks savedHooks_;
};

TEST_F(SquadDragPictureTest, OnlyAPlayerOfAnExistingClubHasAPicture) {
    const Club* club = CurrentWorld()->Users().GetCurrentClub();
    ASSERT_NE(club, nullptr);
    RefList squad;
    club->GetRoster()->ListSquadPlayers(&squad);
    ASSERT_GE(squad.Count(), 2);
    const ObjectRef player = *squad.At(1);
    ui::DragPlayer info;
    ASSERT_TRUE(ui::GetSheetGameHooks().DescribeDraggedPlayer(player, info));
    // Club 1 of the sample clubs plays in dark blue; black reads on its
    // light second colours.
    EXPECT_EQ(info.kit, (ui::Colour4{0, 0, 160, 255}));
    EXPECT_EQ(info.contrast, (ui::Colour4{22, 22, 22, 255}));
    EXPECT_EQ(info.number, 2);
    EXPECT_EQ(info.shortName, "V Rosmarten");
    // Rows: a squad player, a club, a player index the world does not hold.
    ui::UIP_LISTVIEW sheet;
    MakeSquadSheet(sheet, {player, ObjectRef(1, ObjectType::kClub), ObjectRef(65000, ObjectType::kPlayer)});
    struct Case {
        std::int32_t row;
        bool picture;
    };
    for (const Case& c : {Case{1, false}, Case{2, false}, Case{0, true}}) {
        sheet.SetCursorRow(c.row);
        engine::Clump* picture = sheet.BuildDragIcon();
        EXPECT_EQ(picture != nullptr, c.picture) << c.row;
        EXPECT_EQ(sheet.TaggedRow(), c.picture ? c.row : -1) << c.row;
    }
}

}  // namespace
}  // namespace varnok
