// The screens reached from home: fixtures, finances, the squad, the fact file and the coach.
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
#include "world/main_countries.h"
#include "world/object_resolve.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok::frontend {
namespace {

using ui::cFR_Menu;
using ui::cUI_Element;

class SampleFlowHomeTest : public SampleFlowFixture {
protected:
    static bool IsFriendlyQuestion(const InboxMessage& m) { return m.id >= 479 && m.id <= 481; }
    // The coach's question about friendlies (message 479) highlighted on
    // the inbox, once it has come (the days passed one by one).
    void HighlightFriendlyQuestion() { MessageHighlightedWhere(IsFriendlyQuestion, 120); }
    // The question already in the inbox highlighted there, no day passed.
    void HighlightWaitingFriendlyQuestion() {
        if (Screen() != "inboxmenu.mnu") Click("NavInbox");
        ASSERT_EQ(Screen(), "inboxmenu.mnu");
        ShowFrames(3);
        auto* inbox = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_INBOX"));
        ASSERT_NE(inbox, nullptr);
        std::int32_t row = 0;
        auto question = [&](std::int32_t r) {
            const InboxMessage* m = CurrentWorld()->Informer().GetMessage(inbox->Rows().GetRowRef(r).index);
            return m && IsFriendlyQuestion(*m);
        };
        while (row < inbox->Rows().RowCount() && !question(row)) ++row;
        ASSERT_LT(row, inbox->Rows().RowCount()) << "the coach's question is not in the inbox";
        inbox->SetCursorRow(row);
        ShowFrames(2);
    }
    // The talk's answers stepped through on "Choice" until it offers
    // `answer`, which is then given; the screen it leads to shown.
    void Answer(const std::string& answer) {
        for (int i = 0; i < 4 && Text("Choice") != answer; ++i) StepRight("Choice");
        ASSERT_EQ(Text("Choice"), answer);
        Press("Answer");
        ShowFrames(2);
    }
    // The user's friendlies, in the order of the fixture table.
    std::vector<const Fixture*> Friendlies() {
        std::vector<const Fixture*> out;
        RefList list;
        list.Allocate(FixtureSystem::kIdCount);
        FixtureFilter filter;
        filter.out = &list;
        filter.club = CurrentUsers()->GetCurrentClubRef();
        filter.friendly = 2;
        CurrentFixtureSystem()->ListFixtures(filter);
        for (const ObjectRef& ref : list)
            if (const Fixture* fixture = CurrentFixtureSystem()->GetFixture(ref)) out.push_back(fixture);
        return out;
    }
};

TEST_F(SampleFlowHomeTest, TheGamesScreensAreReachedFromHomeAndLeadBack) {
    Click("QuickStart");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    struct Case {
        const char* go;
        const char* screen;
        const char* back;
    };
    const std::vector<Case> cases = {
        {"NavInbox", "inboxmenu.mnu", "NavHome"},       {"NavSquad", "squadmenu.mnu", "NavHome"},
        {"NavTactics", "tacticsmenu.mnu", "NavHome"},   {"NavMatch", "prematchmenu.mnu", "NavHome"},
        {"NavTable", "tablemenu.mnu", "NavHome"},       {"NavSave", "savemenu.mnu", "Back"},
        {"NavTraining", "trainingmenu.mnu", "NavHome"}, {"NavStaff", "staffmenu.mnu", "NavHome"},
        {"NavFactfile", "factfilemenu.mnu", "NavHome"}, {"NavSearch", "playersearchmenu.mnu", "NavHome"},
    };
    for (const Case& c : cases) {
        Click(c.go);
        EXPECT_EQ(Screen(), c.screen) << c.go;
        EXPECT_NE(Active()->Scene(), nullptr) << c.screen;
        Click(c.back);
        EXPECT_EQ(Screen(), "homemenu.mnu") << c.screen;
    }
    // The squad leads on to the tactics.
    Click("NavSquad");
    Click("NavTactics");
    EXPECT_EQ(Screen(), "tacticsmenu.mnu");
    Click("NavHome");
    // Options go back to the menu below by the element's back flag.
    Click("NavOptions");
    ASSERT_EQ(Screen(), "optionsmenu.mnu");
    Click("Back");
    EXPECT_EQ(Screen(), "homemenu.mnu");
    // To the main menu: the menus purged, the hub switched off.
    Menus().SetExceptionEnabled("HubSystem", 1);
    QuitToTitle();
    EXPECT_EQ(Screen(), "mainmenu.mnu");
    EXPECT_EQ(Menus().IsExceptionEnabled("HubSystem"), 0);
}

// Fixtures and finances are reached from home, finances also from the hub's
// club group, and both lead home. The fixtures list holds the user club's
// fixtures, earliest first; the finance figures are those of the user's
// books.
TEST_F(SampleFlowHomeTest, FixturesAndFinancesShowTheUsersClubAndLeadHome) {
    Click("QuickStart");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    const ObjectRef club = CurrentUsers()->GetCurrentClubRef();
    // The season's fixtures are drawn once the league starts: the days up
    // to the club's first match day.
    ASSERT_EQ(NextDaysToTheMatchDay().type, ObjectType::kFixture);
    Click("NavHome");
    Click("NavFixtures");
    ASSERT_EQ(Screen(), "fixturesmenu.mnu");
    ShowFrames(3);
    auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_FIXTURES"));
    ASSERT_NE(sheet, nullptr);
    const std::int32_t rows = sheet->Rows().RowCount();
    EXPECT_GE(rows, 18);  // a season of league fixtures at least
    std::uint32_t last = 0;
    for (std::int32_t row = 0; row < rows; ++row) {
        const Fixture* fixture = refs::ToFixture(sheet->Rows().GetRowRef(row));
        ASSERT_NE(fixture, nullptr) << row;
        EXPECT_TRUE(fixture->HomeRef() == club || fixture->AwayRef() == club) << row;
        EXPECT_GE(fixture->KickOffMinutes(), last) << row;
        last = fixture->KickOffMinutes();
    }
    Click("NavHome");
    ASSERT_EQ(Screen(), "homemenu.mnu");

    Click("NavFinances");
    ASSERT_EQ(Screen(), "financesmenu.mnu");
    // Some 90 figures, 25 asked a frame.
    ShowFrames(5);
    const FinanceLedger& books = CurrentUsers()->CurrentUser()->ledger;
    EXPECT_NE(books.balance, 0);
    EXPECT_EQ(Digits(Text("Balance")), std::to_string(books.balance < 0 ? -books.balance : books.balance));
    EXPECT_EQ(Digits(Text("TotalIncome_3")), std::to_string(books.seasonIncome));
    EXPECT_EQ(Digits(Text("TotalExpenses_3")), std::to_string(books.seasonExpenses));
    Click("NavHome");
    ASSERT_EQ(Screen(), "homemenu.mnu");

    // The hub's club group jumps to the fixtures and to the finances; the
    // fixtures' row is named for what that screen shows (a row reading
    // MOVE ON once opened it).
    auto takeClubRow = [&](std::int32_t node, std::string& text) {
        std::unique_ptr<ui::cUI_TreeMenu> group(ui::CreateTreeMenu(7, nullptr, nullptr));
        ASSERT_NE(group, nullptr);
        std::int32_t row = 0;
        while (row < 9 && !(group->Item(row) && group->Item(row)->flowNodeId == node)) ++row;
        ASSERT_LT(row, 9);
        // As the menu draws it, in capitals.
        text = group->Item(row)->Text();
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (std::int32_t i = 0; i < row; ++i) group->OnDown(true, 1.0f);
        group->OnAccept(false, 0.0f);
        Settle();
    };
    std::string rowText;
    takeClubRow(607, rowText);
    ASSERT_EQ(Screen(), "fixturesmenu.mnu");
    ShowFrames(3);
    sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_FIXTURES"));
    ASSERT_NE(sheet, nullptr);
    ui::UIP_COLUMN* results = sheet->GetColumn(2);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->Title().Text(), "RESULT");
    EXPECT_EQ(rowText.rfind(results->Title().Text(), 0), 0u) << rowText;
    Click("NavHome");
    takeClubRow(1037, rowText);
    EXPECT_EQ(Screen(), "financesmenu.mnu");
}

// A name chosen in the squad's sheet opens that player's fact file, whose
// fields read the player the row named; back returns to the squad.
TEST_F(SampleFlowHomeTest, TheSquadsFirstNameOpensThatPlayersFactFile) {
    Click("QuickStart");
    Click("NavSquad");
    ASSERT_EQ(Screen(), "squadmenu.mnu");
    ShowFrames(3);
    ShowSheetRow("PCSS_SQUAD", 0);
    Press("PCSS_SQUAD");
    ASSERT_EQ(Screen(), "playermenu.mnu");
    const ObjectRef ref = Active()->context;
    ASSERT_EQ(ref.type, ObjectType::kPlayer);
    Player* player = refs::ToPlayer(ref);
    ASSERT_NE(player, nullptr);
    ShowFrames(3);
    char shortName[64] = {};
    player->GetShortName(shortName, sizeof shortName);
    EXPECT_EQ(Text("Name"), shortName);

    EXPECT_EQ(player->GetClubRef(), ObjectRef(1, ObjectType::kClub));
    EXPECT_EQ(Text("Club"), refs::ToClub(player->GetClubRef())->GetName());
    EXPECT_EQ(Text("Age"), std::to_string(player->GetAge()));
    EXPECT_EQ(Text("Games"), "0");
    EXPECT_NE(Text("Value"), " ");
    // Each of his 21 attributes (fields 89..109) shows its value with its
    // own name just left of it on its row: the nearest text there is a
    // word, not another value (they once stood in rows of bare numbers
    // under a group's title).
    std::vector<cUI_Element*> texts;
    for (const ui::ElementNode* n = Active()->Scene()->Elements().First(); n; n = n->next)
        if (n->item->GetText()) texts.push_back(n->item);
    std::int32_t attributes = 0;
    for (cUI_Element* value : texts) {
        ui::cUI_NavStore& store = value->GetNavStore();
        if (store.GetContext() != 1 || store.GetField() < 89 || store.GetField() > 109) continue;
        ++attributes;
        const std::string at = "field " + std::to_string(store.GetField());
        EXPECT_NE(std::string(value->GetText()), " ") << at;
        const float y = value->GetWorldPosition(false).y;
        const float left = value->GetWorldPosition(false).x - value->GetScaledWidth() / 2.0f;
        cUI_Element* name = nullptr;
        float nameRight = -1.0f;
        for (cUI_Element* other : texts) {
            const float right = other->GetWorldPosition(false).x + other->GetScaledWidth() / 2.0f;
            if (other == value || other->GetWorldPosition(false).y != y || right > left + 1.0f) continue;
            if (right > nameRight) {
                nameRight = right;
                name = other;
            }
        }
        ASSERT_NE(name, nullptr) << at << " has no text left of it";
        const std::string word = name->GetText();
        EXPECT_EQ(name->GetNavStore().GetField(), 0) << at << " stands beside another value";
        EXPECT_TRUE(std::any_of(word.begin(), word.end(), [](char c) { return std::isalpha(c) != 0; }))
            << at << " is beside \"" << word << "\"";
    }
    EXPECT_EQ(attributes, 21);
    // His club's badge and kit pictures are asked about his club.
    ASSERT_NE(Element("ClubBadge"), nullptr);
    EXPECT_EQ(Element("ClubBadge")->GetSelectedRef(), player->GetClubRef());
    EXPECT_EQ(Element("ClubKit")->GetSelectedRef(), ref);
    // His asking price: two steps up from his value (25,000 each from
    // 500,000 up to 1,000,000), set, then cleared.
    ASSERT_EQ(player->GetFixedAskingPrice(), Player::kNoAskingPrice);
    const std::string thousands = Digits(Text("Price"));
    ASSERT_FALSE(thousands.empty());
    const std::int32_t start = std::stoi(thousands) * 1000;
    ASSERT_GE(start, 500000);
    ASSERT_LT(start, 950000);
    StepRight("Price");
    StepRight("Price");
    EXPECT_EQ(Digits(Text("Price")), std::to_string((start + 50000) / 1000));
    Press("SetPrice");
    EXPECT_EQ(Screen(), "playermenu.mnu");
    EXPECT_EQ(player->GetFixedAskingPrice(), start + 50000);
    Press("ClearPrice");
    EXPECT_EQ(player->GetFixedAskingPrice(), Player::kNoAskingPrice);
    Click("Back");
    EXPECT_EQ(Screen(), "squadmenu.mnu");
}

// The squad's list, injury and ban columns, the three Styles spinners on the
// tactics page and the training page's colour legend carry their titles
// (they once stood without a word over them).
TEST_F(SampleFlowHomeTest, TheSquadsColumnsTheStylesAndTheTrainingColoursHaveTitles) {
    Click("QuickStart");
    Click("NavSquad");
    ASSERT_EQ(Screen(), "squadmenu.mnu");
    ShowFrames(2);
    auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_SQUAD"));
    ASSERT_NE(sheet, nullptr);
    const std::map<std::int32_t, std::string> columnTitles = {{4, "LIST"}, {5, "INJ"}, {6, "BAN"}};
    std::map<std::int32_t, std::string> shownTitles;
    for (std::int32_t x = 0; x < sheet->ColumnCount(); ++x) {
        ui::UIP_COLUMN* column = sheet->GetColumn(x);
        if (column && columnTitles.count(column->ColumnIndex())) {
            EXPECT_TRUE(column->TitleShown()) << column->ColumnIndex();
            shownTitles[column->ColumnIndex()] = column->Title().Text();
        }
    }
    EXPECT_EQ(shownTitles, columnTitles);

    // Each style's title just above its spinner.
    Click("NavTactics");
    ASSERT_EQ(Screen(), "tacticsmenu.mnu");
    StepRight("PCTL_TABS");  // the Styles tab
    struct Titled {
        const char* title;
        const char* text;
        const char* below;
    };
    for (const Titled& t : {Titled{"PlayingStyleLabel", "PLAYING STYLE", "PCSB_playing_style"},
                            Titled{"PassingStyleLabel", "PASSING STYLE", "PCSB_passing_style"},
                            Titled{"MarkingLabel", "MARKING", "PCSB_marking"}}) {
        cUI_Element* title = Element(t.title);
        cUI_Element* spinner = Element(t.below);
        ASSERT_TRUE(title && spinner) << t.title;
        EXPECT_TRUE(title->IsShown()) << t.title;
        EXPECT_EQ(Text(t.title), t.text);
        const float gap = spinner->GetWorldPosition(false).y - title->GetWorldPosition(false).y;
        EXPECT_GT(gap, 0.0f) << t.title;
        EXPECT_LT(gap, spinner->GetScaledHeight()) << t.title;
    }

    // Each kind of work's label led by a square of its sessions' colour.
    Click("NavHome");
    Click("NavTraining");
    ASSERT_EQ(Screen(), "trainingmenu.mnu");
    ShowFrames(2);
    for (const std::string kind : {"REST", "TACTICAL", "PHYSICAL", "SKILL", "MATCH PLAY"}) {
        cUI_Element* label = Element(("Label " + kind).c_str());
        cUI_Element* colour = Element(("Colour " + kind).c_str());
        ASSERT_TRUE(label && colour) << kind;
        EXPECT_EQ(Text(("Label " + kind).c_str()), kind);
        EXPECT_TRUE(colour->IsShown()) << kind;
        EXPECT_EQ(colour->GetWorldPosition(false).y, label->GetWorldPosition(false).y) << kind;
        EXPECT_LT(colour->GetWorldPosition(false).x, label->GetWorldPosition(false).x) << kind;
    }
}

// A league whose clubs have one transfer window (the lower divisions: from
// the summer to the end of March) names that window once in its season
// text (field 156), as its first window's text (151) does, not "A & A".
TEST_F(SampleFlowHomeTest, ALowerLeaguesSeasonTextNamesItsOneWindowOnce) {
    Click("QuickStart");
    GameWorld* world = CurrentWorld();
    ASSERT_NE(world, nullptr);
    const ui::cUI_DataRegistry& registry = System().DataRegistry();
    const auto ask = [&](std::int32_t field, ObjectRef club) {
        ui::cUI_FieldRequest request;
        request.inputRef = club;
        const ui::DataFieldCallback callback = registry.GetCallback(15, field);
        EXPECT_NE(callback, nullptr) << field;
        return callback && callback(&request) == 1 ? std::string(request.Text()) : std::string("(none)");
    };
    std::set<std::uint16_t> leagues;
    for (std::int32_t i = 1; i < world->Clubs().SlotCount(); ++i) {
        const Club* club = world->Clubs().GetItem(i);
        if (!club || club->m_league.type != ObjectType::kLeagueDefinition ||
            leagues.count(club->m_league.index))
            continue;
        const CompetitionDefinition* league = refs::GetClubCompetition(club->m_ref);
        const Competition* running = league ? league->GetCompetition() : nullptr;
        const Club* first = running ? refs::ToClub(running->GetCurrentTable().GetClubAt(1)) : nullptr;
        std::uint32_t dates[4] = {};
        if (!first) continue;
        first->GetWindowDates(&dates[0], &dates[1], &dates[2], &dates[3]);
        if (dates[0] == 0 || dates[2] != 0 || dates[3] != 0) continue;  // two windows or none
        leagues.insert(club->m_league.index);
        const std::string window = ask(151, club->m_ref);
        EXPECT_NE(window, "(none)");
        EXPECT_NE(window, " ");
        EXPECT_EQ(ask(156, club->m_ref), window) << "league " << league->Id();
    }
    EXPECT_FALSE(leagues.empty()) << "no league of one window in the sample world";
}

// Before the season the first-team coach asks whether to arrange friendlies
// (message 479). Opened from the inbox his talk puts the question and offers every answer it has
// (a talk shows four at most), among them the user's own choice, which
// opens the friendly set-up screen. ARRANGE books the match against the
// chosen club on the day and at the venue the screen showed, and the talk
// goes on; home's next match and the match's message name it a friendly.
TEST_F(SampleFlowHomeTest, TheCoachsFriendlyQuestionLeadsToTheFriendlySetUp) {
    Click("QuickStart");
    HighlightFriendlyQuestion();
    ASSERT_FALSE(HasFatalFailure());
    Press("NavOkay");
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    ShowFrames(2);
    // The talk opens on the question the message asks, not on its subject.
    EXPECT_EQ(Text("Prompt"), "Shall I arrange some friendly matches for the squad?");
    std::vector<std::string> answers;
    for (int i = 0; i < 5 && std::find(answers.begin(), answers.end(), Text("Choice")) == answers.end();
         ++i) {
        answers.push_back(Text("Choice"));
        StepRight("Choice");
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"Arrange some for us.", "I will choose the friendly myself.",
                                                 "No friendlies this time."}));
    ASSERT_NO_FATAL_FAILURE(Answer("I will choose the friendly myself."));
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    EXPECT_EQ(Text("Prompt"), "Who would you like to play, and when?");
    Press("Answer");

    // The set-up screen: the first club of the list, the first free day, away.
    ASSERT_EQ(Screen(), "friendlymenu.mnu");
    ShowFrames(3);
    // The coach asks on the day of the league's draw (15 July): the first
    // free day still to come is the Wednesday of the calendar's week, 19 July
    // (the calendar's own year has it on the 24th).
    EXPECT_EQ(Text("FriendlyDate"), "19-07-2006");
    EXPECT_EQ(Text("FriendlyVenue"), "Away");
    StepRight("FriendlyVenue");
    EXPECT_EQ(Text("FriendlyVenue"), "Home");
    EXPECT_EQ(Text("ClubsPage"), "CLUBS OF THE LEAGUE");  // the list's page, read through its data parent
    const ObjectRef userClub = CurrentUsers()->GetCurrentClubRef();
    // Drawing the list chooses nothing; a click on a club's row makes it
    // the opponent.
    EXPECT_FALSE(frontend::FriendlySettings.opponent.IsClub());
    auto* clubs = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_FRIENDLY_CLUBS"));
    ASSERT_NE(clubs, nullptr);
    ASSERT_GT(clubs->Rows().RowCount(), 2);
    // The user's own club is no opponent.
    for (std::int32_t row = 0; row < clubs->Rows().RowCount(); ++row)
        EXPECT_NE(clubs->Rows().GetRowRef(row), userClub) << "row " << row;
    const std::int32_t pick = 1;
    const ObjectRef opponent = clubs->Rows().GetRowRef(pick);
    clubs->SetCursorRow(pick);
    ShowFrames(2);
    EXPECT_FALSE(frontend::FriendlySettings.opponent.IsClub());
    Press("PCSS_FRIENDLY_CLUBS");
    ASSERT_EQ(Screen(), "friendlymenu.mnu");
    ShowSheetRow("PCSS_FRIENDLY_CLUBS", pick);
    EXPECT_EQ(frontend::FriendlySettings.opponent, opponent);
    ShowFrames(1);
    EXPECT_EQ(Text("FriendlyOpponent"), refs::ToClub(opponent)->GetName());
    const std::size_t before = Friendlies().size();
    Press("Arrange");
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    ShowFrames(2);
    const std::vector<const Fixture*> booked = Friendlies();
    ASSERT_EQ(booked.size(), before + 1);
    const Fixture& friendly = *booked.back();
    // On the day and at the venue shown.
    PackedDate day;
    day.SetFromMinutes(friendly.KickOffMinutes());
    EXPECT_EQ(day.Day(), 19);
    EXPECT_EQ(day.Month(), 7);
    EXPECT_EQ(day.Year(), 2006);
    EXPECT_EQ(friendly.HomeRef(), userClub);
    EXPECT_EQ(friendly.AwayRef(), opponent);
    // That was the pre-season's last free day.
    EXPECT_EQ(Text("Prompt"), "That is arranged. There are no free days left.");
    frontend::FriendlySettings = {};

    // Home's next match is the friendly, named as one; so is the message
    // that announces it.
    const Club* other = refs::ToClub(opponent);
    ASSERT_NE(other, nullptr);
    Click("NavHome");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    ShowFrames(2);
    EXPECT_EQ(Text("HomeNextMatch"), std::string("Wed 19th Jul: ") + other->GetName() + " (H), Friendly");
    const ObjectRef fixtureRef = friendly.GetRef();
    MessageHighlightedWhere([&](const InboxMessage& m) { return m.id == 2263 && m.subject == fixtureRef; },
                            5);
    ASSERT_FALSE(HasFatalFailure());
    const CompetitionDefinition* league = refs::GetClubCompetition(userClub);
    ASSERT_NE(league, nullptr);
    for (std::int32_t s = 1; s <= MessageManager::kInboxSlots; ++s) {
        const InboxMessage* m = CurrentWorld()->Informer().GetMessage(s);
        if (!m || m->id != 2263 || m->subject != fixtureRef) continue;
        const std::string body = m->body.GetText() ? m->body.GetText() : "";
        EXPECT_NE(body.find(std::string("against ") + other->GetName()), std::string::npos) << body;
        EXPECT_NE(body.find("(Friendly)"), std::string::npos) << body;
        EXPECT_EQ(body.find(league->GetName()), std::string::npos) << body;
    }
}

// ARRANGE with no club chosen books nothing and the coach says so, then
// offers the form again, on which a club clicked is named and booked: in a
// fresh game, and in that game saved before the question and loaded after a
// club was chosen and booked on the form of the game the load leaves. The
// form names no opponent as it opens.
TEST_F(SampleFlowHomeTest, ArrangeWithNoClubChosenBooksNothingAndSaysSo) {
    const test::TempDir folder;
    SetSlotFolder(folder.path().string());
    Click("QuickStart");
    HighlightFriendlyQuestion();
    ASSERT_FALSE(HasFatalFailure());
    Click("NavHome");
    Click("NavSave");
    ShowFrames(2);
    Click("Save");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "the saved game loaded" : "a fresh game");
        if (loaded) {
            ASSERT_TRUE(FriendlySettings.opponent.IsClub()) << "the first game chose no club";
            Click("NavHome");
            Click("NavLoad");
            ASSERT_EQ(Screen(), "loadmenu.mnu");
            ShowFrames(2);
            Click("Load");
            ASSERT_EQ(Screen(), "homemenu.mnu");
            // The club chosen in the game left is no choice of this one.
            EXPECT_FALSE(FriendlySettings.opponent.IsClub());
        }
        ASSERT_NO_FATAL_FAILURE(HighlightWaitingFriendlyQuestion());
        Press("NavOkay");
        ShowFrames(2);
        ASSERT_NO_FATAL_FAILURE(Answer("I will choose the friendly myself."));
        ASSERT_EQ(Screen(), "inboxmenu.mnu");
        Press("Answer");
        ASSERT_EQ(Screen(), "friendlymenu.mnu");
        ShowFrames(3);
        EXPECT_EQ(Text("FriendlyOpponent"), LanguageText(1070));
        const std::size_t before = Friendlies().size();
        Press("Arrange");
        ASSERT_EQ(Screen(), "inboxmenu.mnu");
        ShowFrames(2);
        EXPECT_EQ(Friendlies().size(), before) << "a friendly booked with no club chosen";
        EXPECT_EQ(Text("Prompt"), "You did not pick a club, boss. Nothing is arranged.");

        // "I will pick one now.": the form again, nothing chosen; a club
        // clicked is named and booked.
        ASSERT_NO_FATAL_FAILURE(Answer("I will pick one now."));
        ASSERT_EQ(Screen(), "friendlymenu.mnu");
        ShowFrames(1);
        EXPECT_EQ(Text("FriendlyOpponent"), LanguageText(1070));
        auto* clubs = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_FRIENDLY_CLUBS"));
        ASSERT_NE(clubs, nullptr);
        ASSERT_GT(clubs->Rows().RowCount(), 2);
        const ObjectRef opponent = clubs->Rows().GetRowRef(2);
        clubs->SetCursorRow(2);
        ShowFrames(2);
        Press("PCSS_FRIENDLY_CLUBS");
        ShowSheetRow("PCSS_FRIENDLY_CLUBS", 2);
        ShowFrames(1);
        EXPECT_EQ(Text("FriendlyOpponent"), refs::ToClub(opponent)->GetName());
        Press("Arrange");
        ASSERT_EQ(Screen(), "inboxmenu.mnu");
        ShowFrames(2);
        const std::vector<const Fixture*> booked = Friendlies();
        ASSERT_EQ(booked.size(), before + 1) << Text("Prompt") << " date " << FriendlySettings.date;
        EXPECT_TRUE(booked.back()->HomeRef() == opponent || booked.back()->AwayRef() == opponent);
        EXPECT_EQ(Text("Prompt"), "That is arranged. There are no free days left.");
    }
    ForgetFriendlyChoice();
}

// A club of Vallonde, whose league is drawn after its free July days: the
// coach's question comes, the form offers no day, and ARRANGE books nothing;
// the coach says there is no free day, not that the match is arranged.
TEST_F(SampleFlowHomeTest, WithNoFreeDayLeftArrangeBooksNothingAndSaysSo) {
    Click("NewGame");
    ASSERT_EQ(Screen(), "newgamemenu.mnu");
    ShowFrames(2);
    for (int step = 0; step < 8 && GetLoggedUser().countryRef.index != country::kVallonde; ++step)
        StepRight("CountryList");
    ASSERT_EQ(GetLoggedUser().countryRef.index, country::kVallonde);
    ShowFrames(2);
    Click("TakeJob");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    HighlightFriendlyQuestion();
    ASSERT_FALSE(HasFatalFailure());
    Press("NavOkay");
    ShowFrames(2);
    ASSERT_NO_FATAL_FAILURE(Answer("I will choose the friendly myself."));
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    Press("Answer");
    ASSERT_EQ(Screen(), "friendlymenu.mnu");
    ShowFrames(3);
    std::vector<const DayEntry*> days;
    const Club* club = CurrentUsers()->GetCurrentClub();
    CurrentFixtureSystem()->ListFreeDays(club->m_league, &days, club->m_ref, ObjectRef());
    ASSERT_TRUE(days.empty()) << "the league has a free day left";
    EXPECT_EQ(Text("FriendlyDate"), LanguageText(1073));
    auto* clubs = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_FRIENDLY_CLUBS"));
    ASSERT_NE(clubs, nullptr);
    ASSERT_GT(clubs->Rows().RowCount(), 1);
    clubs->SetCursorRow(1);
    ShowFrames(2);
    Press("PCSS_FRIENDLY_CLUBS");
    ShowSheetRow("PCSS_FRIENDLY_CLUBS", 1);
    ShowFrames(1);
    ASSERT_TRUE(FriendlySettings.opponent.IsClub());
    Press("Arrange");
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    ShowFrames(2);
    EXPECT_TRUE(Friendlies().empty());
    EXPECT_EQ(Text("Prompt"), "There is no free day to play it on, boss. Nothing is arranged.");
    ForgetFriendlyChoice();
}

}  // namespace
}  // namespace varnok::frontend
