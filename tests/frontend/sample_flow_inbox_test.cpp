// The inbox and the scouts' reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/core_flags.h"
#include "base/object_types.h"
#include "base/output_hooks.h"
#include "base/packed_date.h"
#include "base/wad_archive.h"
#include "base/world_table.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/finance_ledger.h"
#include "economy/player_price.h"
#include "economy/staff_contract.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "frontend/core_step.h"
#include "frontend/field_registrars.h"
#include "frontend/field_text.h"
#include "frontend/flow_words.h"
#include "frontend/front_end.h"
#include "frontend/front_end_words.h"
#include "frontend/match_view_state.h"
#include "frontend/menu_callbacks.h"
#include "frontend/person_search_filters.h"
#include "frontend/save_slots.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "inbox/message_responses.h"
#include "inbox/scripts/script_player.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/playing_position.h"
#include "people/staff.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "people/user_manager.h"
#include "platform/path.h"
#include "platform/sound_bank.h"
#include "tests/frontend/sample_flow_fixture.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_flow_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_layout.h"
#include "tests/support/ui_session.h"
#include "ui/elements/button.h"
#include "ui/elements/data_field.h"
#include "ui/elements/element.h"
#include "ui/elements/list_view.h"
#include "ui/elements/sheet_column.h"
#include "ui/elements/sheet_page.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_loader.h"
#include "ui/runtime/ui_message.h"
#include "world/club_table.h"
#include "world/core_worker.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok::frontend {
namespace {

using ui::cFR_Menu;
using ui::cUI_Element;

class SampleFlowInboxTest : public SampleFlowFixture {};

// An e-mail whose answer starts no talk, opened with OK, leaves no
// conversation running: the inbox page comes back with its messages (the
// opened one gone), the body and OK, and without the talk's prompt, answers
// and ANSWER.
TEST_F(SampleFlowInboxTest, AnEmailThatStartsNoTalkLeavesTheInboxShowingItsMessages) {
    Click("QuickStart");
    Click("NavNextDay");
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    ShowFrames(3);
    auto* inbox = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_INBOX"));
    ASSERT_NE(inbox, nullptr);
    const MessageManager& informer = CurrentWorld()->Informer();
    std::int32_t row = -1;
    for (std::int32_t r = 0; r < inbox->Rows().RowCount() && row < 0; ++r) {
        const InboxMessage* m = informer.GetMessage(inbox->Rows().GetRowRef(r).index);
        if (m && m->definition && !m->definition->FirstHandler() && m->subject.type != ObjectType::kFixture)
            row = r;
    }
    ASSERT_GE(row, 0);
    for (std::int32_t r = 0; r < row; ++r) {
        inbox->OnDown(true, 0.0f);
        inbox->OnDown(false, 0.0f);
    }
    ShowFrames(2);
    const std::int32_t opened = inbox->Rows().GetRowRef(row).index;
    const std::int32_t count = informer.CountEmails();
    Press("NavOkay");
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    ShowFrames(2);
    EXPECT_TRUE(CurrentWorld()->GetUserScriptPlayer()->IsIdle());
    EXPECT_EQ(informer.GetMessage(opened), nullptr);
    EXPECT_EQ(informer.CountEmails(), count - 1);
    for (const char* shown : {"MessagePanel", "val_body", "NavOkay", "PCSS_INBOX"}) {
        ASSERT_NE(Element(shown), nullptr) << shown;
        EXPECT_TRUE(Element(shown)->IsShown()) << shown;
    }
    for (const char* hidden : {"TalkPanel", "Prompt", "Choice", "Answer"}) {
        ASSERT_NE(Element(hidden), nullptr) << hidden;
        EXPECT_FALSE(Element(hidden)->IsShown()) << hidden;
    }
}

// A scout sent to search the user's country reports the players he found
// (message 1141); its OK in the inbox opens his report: the country and the
// players, one row each. The report's OK ends the search and returns to the
// inbox.
TEST_F(SampleFlowInboxTest, AScoutsReportListOpensOnItsScreenAndItsOkEndsTheSearch) {
    Scout* scout = ScoutReportHighlighted();
    ASSERT_NE(scout, nullptr);
    const Club* club = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
    Press("NavOkay");
    ASSERT_EQ(Screen(), "scoutreportmenu.mnu");
    ShowFrames(3);
    EXPECT_EQ(Text("ReportCountry"), refs::ToCountry(club->m_country)->GetName());
    auto* report = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_SCOUT_REPORT"));
    ASSERT_NE(report, nullptr);
    const auto shown = std::min<std::size_t>(scout->found.size(), ScoutListForm::kPlayers);
    ASSERT_EQ(report->Rows().RowCount(), static_cast<std::int32_t>(shown));
    EXPECT_EQ(report->Rows().GetRowRef(0), scout->found.front());
    Press("NavOkay");
    EXPECT_EQ(Screen(), "inboxmenu.mnu");
    EXPECT_EQ(scout->state, Scout::kIdle);
}

// A scout sent from the staff page: his menu's "Search country" enters his
// search screen, about him; the position stepped to goalkeepers and SEND
// give him the player search's settings as his order (the country first in
// the list, the user's own) and return to the staff page. He writes that he
// has started (message 377), searches and reports the players he found
// (message 1141), whose OK opens his report.
TEST_F(SampleFlowInboxTest, AScoutSentFromTheStaffPageReportsAndHisReportOpens) {
    Click("QuickStart");
    Scout* scout = ScoutMenuRowTaken(3);
    ASSERT_NE(scout, nullptr);
    ASSERT_EQ(Screen(), "scoutsearchmenu.mnu");
    ShowFrames(3);
    char name[64];
    scout->GetFullName(name, sizeof name);
    EXPECT_EQ(Text("ScoutName"), name);
    StepRight("ScoutPosition");
    Press("Send");
    EXPECT_EQ(Screen(), "staffmenu.mnu");
    const Club* club = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
    ASSERT_NE(club, nullptr);
    const Country* country = refs::ToCountry(scout->country);
    ASSERT_NE(country, nullptr);
    EXPECT_EQ(scout->country, club->m_country);
    EXPECT_STREQ(country->GetName(), "Albrenn");
    EXPECT_EQ(scout->positionFilter, 4);  // goalkeepers
    // His word that he has started, answered with OK, starts the search.
    EXPECT_EQ(scout->state, Scout::kIdle);
    MessageHighlighted(377, scout->GetRef(), 2);
    ASSERT_FALSE(HasFatalFailure());
    Press("NavOkay");
    EXPECT_EQ(scout->state, Scout::kSearchCountry);
    ReportHighlighted(*scout);
    ASSERT_FALSE(HasFatalFailure());
    Press("NavOkay");
    ASSERT_EQ(Screen(), "scoutreportmenu.mnu");
    ShowFrames(3);
    EXPECT_EQ(Text("ReportCountry"), country->GetName());
    auto* report = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_SCOUT_REPORT"));
    ASSERT_NE(report, nullptr);
    ASSERT_GT(report->Rows().RowCount(), 0);
    EXPECT_EQ(report->Rows().GetRowRef(0), scout->found.front());
    for (std::int32_t row = 0; row < report->Rows().RowCount(); ++row) {
        const Player* player = refs::ToPlayer(report->Rows().GetRowRef(row));
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(PositionGroup(player->GetPosition().Code()), 4) << row;
    }
}

// A scout's "Watch club" row enters his watch screen; WATCH gives him the
// club of the highlighted row to watch (message 380 about him names it) and
// returns to the staff page.
TEST_F(SampleFlowInboxTest, AScoutsWatchScreenGivesHimTheHighlightedClub) {
    Click("QuickStart");
    Scout* scout = ScoutMenuRowTaken(4);
    ASSERT_NE(scout, nullptr);
    ASSERT_EQ(Screen(), "scoutwatchmenu.mnu");
    ShowFrames(3);
    auto* clubs = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_CLUBS"));
    ASSERT_NE(clubs, nullptr);
    ASSERT_GT(clubs->Rows().RowCount(), 3);
    clubs->SetCursorRow(2);
    ShowFrames(2);
    const ObjectRef club = clubs->Rows().GetRowRef(2);
    ASSERT_EQ(club.type, ObjectType::kClub);
    Press("Watch");
    EXPECT_EQ(Screen(), "staffmenu.mnu");
    EXPECT_EQ(scout->club, club);
    const MessageManager& informer = CurrentWorld()->Informer();
    bool posted = false;
    for (std::int32_t s = 1; s <= MessageManager::kInboxSlots; ++s)
        if (const InboxMessage* m = informer.GetMessage(s);
            m && m->id == 380 && m->subject == scout->GetRef())
            posted = true;
    EXPECT_TRUE(posted);
}

// NO on the inbox gives the highlighted message its second answer: a
// scout's report answered so ends his search without its screen, and the
// inbox shows the messages again.
TEST_F(SampleFlowInboxTest, NoOnTheInboxGivesTheMessageItsSecondAnswer) {
    Scout* scout = ScoutReportHighlighted();
    ASSERT_NE(scout, nullptr);
    Press("NavSecond");
    EXPECT_EQ(Screen(), "inboxmenu.mnu");
    EXPECT_EQ(scout->state, Scout::kIdle);
}

// The inbox's list shows each message by its subject, the words a reader
// looks for, not the sender's title line ("E-MAIL / ...").
TEST_F(SampleFlowInboxTest, TheInboxListShowsEachMessagesSubject) {
    Click("QuickStart");
    GameWorld* world = CurrentWorld();
    ASSERT_NE(world, nullptr);
    IndexList delivered;
    ASSERT_TRUE(delivered.ResizeInts(100));
    for (int day = 0; day < 30; ++day) {
        world->Informer().ListDelivered(delivered);
        if (delivered.Count() > 0) break;
        Click("NavNextDay");
        if (Screen() == "inboxmenu.mnu") Click("NavHome");
    }
    ASSERT_GT(delivered.Count(), 0);
    Click("NavInbox");
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    ShowFrames(2);
    auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_INBOX"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_GT(sheet->Rows().RowCount(), 0);
    ShowSheetRow("PCSS_INBOX", 0);
    const InboxMessage* message = world->Informer().GetMessage(sheet->Rows().GetRowRef(0).index);
    ASSERT_NE(message, nullptr);
    const char* subject = message->subjectText.GetText();
    ASSERT_TRUE(subject && *subject);
    bool shown = false;
    for (std::int32_t x = 0; x < sheet->ColumnCount(); ++x) {
        const auto* cell = dynamic_cast<const ui::UIP_TEXT_FIELD*>(sheet->GetCell(x, 0));
        if (!cell) continue;
        EXPECT_EQ(cell->Text().rfind("E-MAIL", 0), std::string::npos) << cell->Text();
        shown = shown || cell->Text() == subject;
    }
    EXPECT_TRUE(shown) << subject;
}

}  // namespace
}  // namespace varnok::frontend
