// What a player's pop-up row did stands at the foot of every screen that
// lists players with that pop-up, not only on the player search: on a new
// game through the sample flow chart and its scenes, a row's pop-up is
// opened on each such screen, one of its rows chosen, and the word the
// screen then shows is read. A scout's WATCH says on the staff page whom he
// went to watch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "base/time_units.h"
#include "frontend/action_notice.h"
#include "people/club.h"
#include "people/context_action_codes.h"
#include "people/player.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "tests/frontend/sample_flow_fixture.h"
#include "tests/support/sample_data.h"
#include "ui/elements/list_view.h"
#include "ui/elements/tree_menu.h"
#include "world/object_resolve.h"

namespace varnok::frontend {
namespace {

// The hub's group of the transfer screens and its row that opens the
// shortlist; the history group's transfer news.
constexpr std::int32_t kTransferScreensKind = 9;
constexpr std::int32_t kShortlistRow = 2;
constexpr std::int32_t kHistoryScreensKind = 10;
constexpr std::int32_t kTransferNewsRow = 0;

class PlayerMenuWordsTest : public SampleFlowFixture {
protected:
    // The player the list's row `row` names (its first column's object).
    ObjectRef RowPlayer(const char* sheetName, std::int32_t row) {
        ShowSheetRow(sheetName, row);
        auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Element(sheetName));
        ui::UIP_FIELD* cell = sheet ? sheet->GetCell(0, row) : nullptr;
        return cell ? cell->ResultRef() : ObjectRef{};
    }
    // The first row of the list whose player `wanted` takes, or -1.
    template <class Wanted>
    std::int32_t FindRow(const char* sheetName, Wanted wanted) {
        auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Element(sheetName));
        if (!sheet) return -1;
        const std::int32_t shown = std::min<std::int32_t>(sheet->Rows().RowCount(), sheet->GetFocusDimY());
        for (std::int32_t row = 0; row < shown; ++row) {
            const Player* player = refs::ToPlayer(RowPlayer(sheetName, row));
            if (player && wanted(*player)) return row;
        }
        return -1;
    }
    bool OtherClubs(const Player& player) const {
        return !(player.GetClubRef() == CurrentUsers()->GetCurrentClubRef());
    }
};

// Whether a scene source has a list cell bound to field 70 (a player's
// name) or 597 (the transfer news's player): each "[CELL]" up to the next
// column or cell.
bool ListsPlayers(const std::string& source) {
    for (std::size_t at = source.find("\"[CELL]\""); at != std::string::npos;
         at = source.find("\"[CELL]\"", at + 1)) {
        const std::size_t end = std::min(source.find("\"[COLUMN]\"", at), source.find("\"[CELL]\"", at + 1));
        const std::string cell = source.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (cell.find("m_nds_field = 70\n") != std::string::npos ||
            cell.find("m_nds_field = 597\n") != std::string::npos)
            return true;
    }
    return false;
}

// Every scene whose list shows players by name has the foot's word.
TEST(PlayerMenuScreensTest, EveryListOfPlayersHasTheFootsWord) {
    std::set<std::string> lists, worded;
    for (const auto& entry : std::filesystem::directory_iterator(test::SceneSourceFolder())) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        if (!ListsPlayers(source)) continue;
        const std::string name = entry.path().stem().string();
        lists.insert(name);
        if (source.find("string name = \"ActionNotice\"") != std::string::npos) worded.insert(name);
    }
    EXPECT_EQ(worded, lists);
    // The search, a club's page, the squad, tactics, the shortlist, the
    // transfer news, a scout's report and his club report.
    EXPECT_EQ(lists.size(), 8u);
}

// On another club's page ADD TO SHORTLIST says he went onto the shortlist;
// on the shortlist REMOVE says he came off it; on the transfer news LOAN
// says whether the request was made.
TEST_F(PlayerMenuWordsTest, AClubsPageTheShortlistAndTheNewsSayWhatTheirPopUpsDid) {
    Click("QuickStart");
    // Days played, so that the news has the season's first moves.
    GameWorld* world = CurrentWorld();
    for (int day = 0; day < 30; ++day) {
        world->Clock().SetTarget(world->Clock().GetMinutes() + kMinutesPerDay);
        for (int run = 0; run < 16 && world->Clock().GetTarget() != 0; ++run) world->WorkerTick();
    }
    UserManager* user = CurrentUserManager();
    ASSERT_NE(user, nullptr);

    // The club browser's first club that is not the user's: its page.
    HubJump(kClubScreensKind, kClubBrowserRow);
    ASSERT_EQ(Screen(), "clubbrowsermenu.mnu");
    auto* clubs = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_CLUBS"));
    ASSERT_NE(clubs, nullptr);
    std::int32_t other = 0;
    while (other < clubs->Rows().RowCount() &&
           clubs->Rows().GetRowRef(other) == CurrentUsers()->GetCurrentClubRef())
        ++other;
    ASSERT_LT(other, clubs->Rows().RowCount());
    ShowSheetRow("PCSS_CLUBS", other);
    clubs->SetCursorRow(other);
    Press("PCSS_CLUBS");
    ASSERT_EQ(Screen(), "clubmenu.mnu");
    ShowFrames(3);
    EXPECT_EQ(Text(kActionNoticeElement), " ");
    const ObjectRef picked = RowPlayer("PCSS_CLUB_SQUAD", 0);
    ASSERT_TRUE(picked.IsPlayer());
    EXPECT_EQ(ChooseOnRow("PCSS_CLUB_SQUAD", 0, context_action::kShortlist),
              LanguageText(kShortlistAddedText));
    EXPECT_NE(user->FindInShortlist(picked), -1);
    Click("NavHome");

    // The shortlist shows him; REMOVE takes him off.
    HubJump(kTransferScreensKind, kShortlistRow);
    ASSERT_EQ(Screen(), "shortlistmenu.mnu");
    EXPECT_EQ(Text(kActionNoticeElement), " ");
    ASSERT_EQ(RowPlayer("PCSS_SHORTLIST", 0), picked);
    EXPECT_EQ(ChooseOnRow("PCSS_SHORTLIST", 0, context_action::kShortlist),
              LanguageText(kShortlistRemovedText));
    EXPECT_EQ(user->FindInShortlist(picked), -1);
    Click("NavHome");

    // The news: LOAN on another club's player.
    HubJump(kHistoryScreensKind, kTransferNewsRow);
    ASSERT_EQ(Screen(), "transfernewsmenu.mnu");
    EXPECT_EQ(Text(kActionNoticeElement), " ");
    const std::int32_t row = FindRow("PCSS_NEWS", [&](const Player& p) { return OtherClubs(p); });
    ASSERT_GE(row, 0) << "no move of another club's player in the news";
    const std::string loan = ChooseOnRow("PCSS_NEWS", row, context_action::kRequestLoan);
    EXPECT_TRUE(loan == LanguageText(kLoanRequestMadeText) || loan == LanguageText(kLoanWindowClosedText) ||
                loan == LanguageText(kLoanTableFullText))
        << loan;
}

// The user's own players: LOAN LIST on the squad and TRANSFER LIST on
// tactics say what they did, and again when undone.
TEST_F(PlayerMenuWordsTest, TheSquadAndTacticsSayWhatTheirListRowsDid) {
    Click("QuickStart");
    Click("NavSquad");
    ASSERT_EQ(Screen(), "squadmenu.mnu");
    ShowFrames(3);
    EXPECT_EQ(Text(kActionNoticeElement), " ");
    const Player* first = refs::ToPlayer(RowPlayer("PCSS_SQUAD", 0));
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(first->IsLoanListed());
    EXPECT_EQ(ChooseOnRow("PCSS_SQUAD", 0, context_action::kLoanList), LanguageText(kLoanListedText));
    EXPECT_TRUE(first->IsLoanListed());
    EXPECT_EQ(ChooseOnRow("PCSS_SQUAD", 0, context_action::kLoanList), LanguageText(kLoanDelistedText));
    EXPECT_FALSE(first->IsLoanListed());

    Click("NavTactics");
    ASSERT_EQ(Screen(), "tacticsmenu.mnu");
    ShowFrames(3);
    EXPECT_EQ(Text(kActionNoticeElement), " ");
    const Player* starter = refs::ToPlayer(RowPlayer("PCSS_LINE-UP", 0));
    ASSERT_NE(starter, nullptr);
    ASSERT_FALSE(starter->IsTransferListed());
    EXPECT_EQ(ChooseOnRow("PCSS_LINE-UP", 0, context_action::kTransferList), LanguageText(kListedText));
    EXPECT_TRUE(starter->IsTransferListed());
    EXPECT_EQ(ChooseOnRow("PCSS_LINE-UP", 0, context_action::kTransferList), LanguageText(kDelistedText));
    EXPECT_FALSE(starter->IsTransferListed());
}

// A scout's report lists the players he found: ADD TO SHORTLIST says so.
TEST_F(PlayerMenuWordsTest, AScoutsReportSaysWhatItsPopUpDid) {
    Scout* scout = ScoutReportHighlighted();
    ASSERT_NE(scout, nullptr);
    Press("NavOkay");
    ASSERT_EQ(Screen(), "scoutreportmenu.mnu");
    ShowFrames(3);
    EXPECT_EQ(Text(kActionNoticeElement), " ");
    const std::int32_t row = FindRow("PCSS_SCOUT_REPORT", [&](const Player& p) { return OtherClubs(p); });
    ASSERT_GE(row, 0);
    EXPECT_EQ(ChooseOnRow("PCSS_SCOUT_REPORT", row, context_action::kShortlist),
              LanguageText(kShortlistAddedText));
}

// WATCH leads back to the staff page, which names the club he went to
// watch; the word is spent once the page is left.
TEST_F(PlayerMenuWordsTest, AScoutsWatchSaysOnTheStaffPageWhomHeWentToWatch) {
    Click("QuickStart");
    Scout* scout = ScoutMenuRowTaken(4);
    ASSERT_NE(scout, nullptr);
    ASSERT_EQ(Screen(), "scoutwatchmenu.mnu");
    ShowFrames(3);
    auto* clubs = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_CLUBS"));
    ASSERT_NE(clubs, nullptr);
    ASSERT_GT(clubs->Rows().RowCount(), 1);
    clubs->SetCursorRow(1);
    ShowFrames(1);
    const Club* club = refs::ToClub(clubs->Rows().GetRowRef(1));
    ASSERT_NE(club, nullptr);
    Press("Watch");
    ASSERT_EQ(Screen(), "staffmenu.mnu");
    ShowFrames(2);
    EXPECT_EQ(scout->club, club->m_ref);
    EXPECT_EQ(Text(kActionNoticeElement), std::string("Scout gone to watch ") + club->GetName() + ".");
    Click("NavHome");
    Click("NavStaff");
    ASSERT_EQ(Screen(), "staffmenu.mnu");
    ShowFrames(2);
    EXPECT_EQ(Text(kActionNoticeElement), " ");
}

}  // namespace
}  // namespace varnok::frontend
