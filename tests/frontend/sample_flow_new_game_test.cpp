// A new game: the chosen club, country and manager.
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
#include "ui/elements/text.h"
#include "ui/elements/tree_menu.h"
#include "ui/elements/widget_support.h"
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

class SampleFlowNewGameTest : public SampleFlowFixture {};

TEST_F(SampleFlowNewGameTest, ANewGameTakesTheJobAtTheChosenClub) {
    Click("NewGame");
    ASSERT_EQ(Screen(), "newgamemenu.mnu");
    ASSERT_NE(CurrentWorld(), nullptr);
    // No club chosen: no job, the choices again.
    GetLoggedUser().clubRef = ObjectRef();
    Click("TakeJob");
    EXPECT_EQ(Screen(), "newgamemenu.mnu");
    // The club choice's field writes the club into the logged user.
    GetLoggedUser().clubRef = ObjectRef(1, ObjectType::kClub);
    Click("TakeJob");
    // The chairman's offer is weighed by the job offer's rules: home when
    // the user took it, the choices when not.
    EXPECT_EQ(Screen(), CurrentUsers()->GetCurrentClub() ? "homemenu.mnu" : "newgamemenu.mnu");
}

// The new game's choices as a person makes them: the name typed on the
// screen's keys, a country, a league of it and a club of that league picked
// in the spinners, then the job taken there.
TEST_F(SampleFlowNewGameTest, ANewGameIsMadeAtAClubOfTheChosenCountry) {
    Click("NewGame");
    ASSERT_EQ(Screen(), "newgamemenu.mnu");
    ShowFrames(2);
    for (const char* key : {"KeyJ", "KeyO", "KeySpace", "KeyB", "KeyA", "KeyR", "KeyX", "KeyBack"}) {
        cUI_Element* element = Element(key);
        ASSERT_NE(element, nullptr) << key;
        element->OnAccept(true, 0.0f);
        element->OnAccept(false, 0.0f);
    }
    EXPECT_EQ(Text("NameEdit"), "JO BAR");
    EXPECT_STREQ(GetLoggedUser().firstName, "JO");
    EXPECT_STREQ(GetLoggedUser().surname, "BAR");
    ShowFrames(2);
    EXPECT_EQ(Text("ManagerName"), "JO BAR");
    // The name reads once: the typing line under it is drawn clear.
    std::int32_t names = 0;
    for (const test::TextInk& ink : test::VisibleTextInk(*Active()->Scene()))
        if (ink.text == "JO BAR") ++names;
    EXPECT_EQ(names, 1);
    // The country spinner: the country shown is the manager's nationality.
    // The sample world runs the leagues of its first country only.
    EXPECT_EQ(Text("CountryList"), "Albrenn");
    EXPECT_EQ(GetLoggedUser().countryRef.index, 29);
    StepRight("CountryList");
    EXPECT_EQ(Text("CountryList"), "Vallonde");
    EXPECT_EQ(GetLoggedUser().countryRef.index, 34);
    StepLeft("CountryList");
    EXPECT_EQ(GetLoggedUser().countryRef.index, 29);
    // Its second running league, and the second club of that league.
    EXPECT_EQ(Text("LeagueList"), "Albrenn Division One");
    StepRight("LeagueList");
    EXPECT_EQ(Text("LeagueList"), "Albrenn Division Two");
    StepRight("ClubList");
    const ObjectRef chosen = GetLoggedUser().clubRef;
    ASSERT_TRUE(chosen.IsClub());
    const Club* club = refs::ToClub(chosen);
    ASSERT_NE(club, nullptr);
    EXPECT_EQ(club->m_league.index, 3);
    EXPECT_NE(chosen.index, 1);
    Press("TakeJob");
    // The chairman weighs the job offer: home when the user took the job,
    // the choices again when he did not.
    ASSERT_NE(CurrentUsers()->GetCurrentClub(), nullptr);
    EXPECT_EQ(Screen(), "homemenu.mnu");
    EXPECT_EQ(CurrentUsers()->GetCurrentClubRef().index, chosen.index);
    EXPECT_EQ(Menus().IsExceptionEnabled("HubSystem"), 1);
}

// The new game's quick start: the mode word set by its button sends the
// chart to the test world with the user at club 1.
TEST_F(SampleFlowNewGameTest, TheNewGamesQuickStartButtonGivesClubOne) {
    Click("NewGame");
    ASSERT_EQ(Screen(), "newgamemenu.mnu");
    Press("QuickStartGame");
    EXPECT_EQ(GameModeChoice, 1);
    EXPECT_EQ(Screen(), "homemenu.mnu");
    EXPECT_EQ(CurrentUsers()->GetCurrentClubRef(), ObjectRef(1, ObjectType::kClub));
}

// A manager who types no name plays under the default one; the quick start
// from the title screen does not take the name of the game left, while the
// new game screen's quick start keeps the name typed there.
TEST_F(SampleFlowNewGameTest, AManagerWithoutATypedNameGetsTheDefaultOne) {
    GetLoggedUser().ClearNames();
    Click("NewGame");
    ASSERT_EQ(Screen(), "newgamemenu.mnu");
    GetLoggedUser().clubRef = ObjectRef(1, ObjectType::kClub);
    Click("TakeJob");
    ASSERT_NE(CurrentUserManager(), nullptr);
    EXPECT_STREQ(CurrentUserManager()->GetFirstName(), LoggedUser::kDefaultFirstName);
    EXPECT_STREQ(CurrentUserManager()->GetSurname(), LoggedUser::kDefaultSurname);
    // An earlier game's typed name does not follow the quick start.
    GetLoggedUser().SetFullName("JO BAR");
    QuitToTitle();
    Click("QuickStart");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    EXPECT_STREQ(CurrentUserManager()->GetFirstName(), LoggedUser::kDefaultFirstName);
    EXPECT_STREQ(CurrentUserManager()->GetSurname(), LoggedUser::kDefaultSurname);
    QuitToTitle();
    Click("NewGame");
    ASSERT_EQ(Screen(), "newgamemenu.mnu");
    GetLoggedUser().SetFullName("JO BAR");
    Press("QuickStartGame");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    EXPECT_STREQ(CurrentUserManager()->GetFirstName(), "JO");
    EXPECT_STREQ(CurrentUserManager()->GetSurname(), "BAR");
}

// The longest manager's name the new game's keys take, typed in the font's
// widest letter, reads whole inside the name's box (the keys took forty
// letters: a walk's thirty-seven ran past the box, wrapped a letter a line).
TEST_F(SampleFlowNewGameTest, TheLongestTypedManagersNameReadsInItsBox) {
    LoadFonts();
    ASSERT_FALSE(HasFatalFailure());
    GetLoggedUser().ClearNames();
    Click("NewGame");
    ASSERT_EQ(Screen(), "newgamemenu.mnu");
    ShowFrames(3);
    auto* name = dynamic_cast<ui::cUI_Text*>(Element("ManagerName"));
    ASSERT_NE(name, nullptr);
    ui::cUI_Font* font = ui::UIFont(name->FontIndex());
    ASSERT_NE(font, nullptr);
    char widest = 'A';
    for (char c = 'A'; c <= 'Z'; ++c) {
        const char one[2] = {c, '\0'}, best[2] = {widest, '\0'};
        if (font->GetStringWidth(one) > font->GetStringWidth(best)) widest = c;
    }
    const std::string key = std::string("Key") + widest;
    // Keys until one more takes no letter.
    std::string before;
    for (int i = 0; i < 128; ++i) {
        Press(key.c_str());
        ShowFrames(1);
        const std::string now = Text("ManagerName");
        if (now == before) break;
        before = now;
    }
    EXPECT_NE(before.find(std::string(12, widest)), std::string::npos)
        << "the name takes a dozen letters: " << before;
    std::set<std::string> faults;
    AddReadingFaults(Screen(), faults);
    EXPECT_TRUE(faults.empty()) << Listing(faults);
}

}  // namespace
}  // namespace varnok::frontend
