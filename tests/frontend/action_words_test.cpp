// What the player search's pop-up rows and the scout's SEND say on their
// screens, on a new game through the sample flow chart and its scenes: the
// row chosen on the search's first row, the word its screen then shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/object_ref.h"
#include "base/object_types.h"
#include "economy/loan.h"
#include "frontend/action_notice.h"
#include "people/club.h"
#include "people/context_action_codes.h"
#include "people/player.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "tests/frontend/sample_flow_fixture.h"
#include "ui/elements/list_view.h"
#include "ui/elements/tree_menu.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {
namespace {

class ActionWordsTest : public SampleFlowFixture {
protected:
    ObjectRef RowPlayer(std::int32_t row) {
        auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_SEARCH"));
        return sheet && row < sheet->Rows().RowCount() ? sheet->Rows().GetRowRef(row) : ObjectRef{};
    }
};

// ADD TO SHORTLIST says the player went onto the shortlist, REMOVE that he
// came off it, and a full shortlist that he did not; LOAN says the request
// was made (and the player is then on the shortlist) or that a shut
// transfer window refused it.
TEST_F(ActionWordsTest, TheSearchRowsPopUpSaysWhatShortlistAndLoanDid) {
    Click("QuickStart");
    Click("NavSearch");
    ASSERT_EQ(Screen(), "playersearchmenu.mnu");
    ShowFrames(3);
    EXPECT_EQ(Text(kActionNoticeElement), " ") << "the search opens without a word";
    UserManager* user = CurrentUserManager();
    ASSERT_NE(user, nullptr);
    const ObjectRef first = RowPlayer(0);
    ASSERT_EQ(first.type, ObjectType::kPlayer);

    EXPECT_EQ(ChooseOnRow("PCSS_SEARCH", 0, context_action::kShortlist), LanguageText(kShortlistAddedText));
    EXPECT_NE(user->FindInShortlist(first), -1);
    EXPECT_EQ(ChooseOnRow("PCSS_SEARCH", 0, context_action::kShortlist), LanguageText(kShortlistRemovedText));
    EXPECT_EQ(user->FindInShortlist(first), -1);

    // LOAN on the second row: made while both clubs' windows are open.
    const ObjectRef second = RowPlayer(1);
    ASSERT_EQ(second.type, ObjectType::kPlayer);
    const Club* own = refs::ToClub(refs::ToPlayer(second)->GetClubRef());
    const Club* users = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
    ASSERT_NE(users, nullptr);
    constexpr std::int32_t kWindowShut = 1;
    const bool shut = (own && own->TransferWindowState(false) == kWindowShut) ||
                      users->TransferWindowState(false) == kWindowShut;
    const std::string loan = ChooseOnRow("PCSS_SEARCH", 1, context_action::kRequestLoan);
    const Loan* filed = CurrentWorld()->Loans().FindByPlayerAndClub(second, users->m_ref);
    if (shut) {
        EXPECT_EQ(loan, LanguageText(kLoanWindowClosedText));
        EXPECT_EQ(filed, nullptr);
    } else {
        EXPECT_EQ(loan, LanguageText(kLoanRequestMadeText));
        EXPECT_NE(filed, nullptr);
        EXPECT_NE(user->FindInShortlist(second), -1);
    }

    // The word stays with the command that wrote it: home and back, the
    // search shows none.
    Click("NavHome");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    ShowFrames(2);
    Click("NavSearch");
    ASSERT_EQ(Screen(), "playersearchmenu.mnu");
    ShowFrames(2);
    EXPECT_EQ(Text(kActionNoticeElement), " ") << "the search comes back without a word";

    // A shortlist filled with other players takes him no more.
    for (std::uint16_t index = 1;; ++index) {
        ASSERT_NE(index, 0xFFFF) << "the shortlist never filled";
        const ObjectRef other(index, ObjectType::kPlayer);
        if (other == first) continue;
        if (user->AddToShortlist(other) == -1) break;
    }
    EXPECT_EQ(ChooseOnRow("PCSS_SEARCH", 0, context_action::kShortlist), LanguageText(kShortlistFullText));
    EXPECT_EQ(user->FindInShortlist(first), -1);
}

// SEND on a scout's search leads back to the staff page, which says that
// he went.
TEST_F(ActionWordsTest, AScoutsSendSaysOnTheStaffPageThatHeWent) {
    Click("QuickStart");
    Scout* scout = ScoutMenuRowTaken(3);
    ASSERT_NE(scout, nullptr);
    ASSERT_EQ(Screen(), "scoutsearchmenu.mnu");
    ShowFrames(3);
    Press("Send");
    ASSERT_EQ(Screen(), "staffmenu.mnu");
    ShowFrames(2);
    EXPECT_EQ(Text(kActionNoticeElement), LanguageText(kScoutSentText));

    // The word is spent: home and back, the staff page shows none.
    Click("NavHome");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    ShowFrames(2);
    Click("NavStaff");
    ASSERT_EQ(Screen(), "staffmenu.mnu");
    ShowFrames(2);
    EXPECT_EQ(Text(kActionNoticeElement), " ");
}

}  // namespace
}  // namespace varnok::frontend
