// Saving, loading, the slot list and the questions before quitting.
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
#include "tests/support/stream_diff.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_layout.h"
#include "tests/support/ui_session.h"
#include "ui/elements/button.h"
#include "ui/elements/data_field.h"
#include "ui/elements/element.h"
#include "ui/elements/list_view.h"
#include "ui/elements/scaler.h"
#include "ui/elements/sheet_column.h"
#include "ui/elements/sheet_page.h"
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

class SampleFlowSavesTest : public SampleFlowFixture {};

TEST_F(SampleFlowSavesTest, SaveToSlotOneThenLoadItFromTheMainMenu) {
    test::TempDir dir;
    Click("QuickStart");
    GameWorld* world = CurrentWorld();
    ASSERT_NE(world, nullptr);
    Click("NavNextDay");
    if (Screen() == "inboxmenu.mnu") Click("NavHome");
    const std::uint32_t saved = world->Clock().GetMinutes();
    // Slot 1 is the file of slot number 0 (kept out of the sample folder);
    // the save screen's slot list starts on it.
    SetSlotFolder(dir.path().string());
    Click("NavSave");
    ASSERT_EQ(Screen(), "savemenu.mnu");
    ShowFrames(2);
    Click("Save");
    EXPECT_EQ(Screen(), "homemenu.mnu");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Varnok_0.SAV"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Varnok_0.svi"));
    // A new game from the main menu moves on a day; loading slot 1 brings
    // the saved date back.
    QuitToTitle();
    ASSERT_EQ(Screen(), "mainmenu.mnu");
    Click("QuickStart");
    Click("NavNextDay");
    if (Screen() == "inboxmenu.mnu") Click("NavHome");
    Click("NavNextDay");
    if (Screen() == "inboxmenu.mnu") Click("NavHome");
    ASSERT_NE(CurrentWorld()->Clock().GetMinutes(), saved);
    QuitToTitle();
    Click("LoadGame");
    ASSERT_EQ(Screen(), "loadmenu.mnu");
    ShowFrames(2);
    Click("Load");
    EXPECT_EQ(Screen(), "homemenu.mnu");
    ASSERT_NE(CurrentWorld(), nullptr);
    EXPECT_EQ(CurrentWorld()->Clock().GetMinutes(), saved);
    EXPECT_EQ(CurrentUsers()->GetCurrentClubRef(), ObjectRef(1, ObjectType::kClub));
    // The loaded game stands alone: the main menu the load dialog opened
    // over is closed (it showed through every later screen), and the hub is on.
    Settle();
    for (auto* n = Menus().OpenNodes().First(); n; n = n->next)
        if (n->item->IsMenu()) {
            EXPECT_NE(static_cast<cFR_Menu*>(n->item)->fileName, "mainmenu.mnu");
        }
    EXPECT_EQ(Menus().IsExceptionEnabled("HubSystem"), 1);
}

// A game whose manager typed his name, saved, then loaded from home and from
// the title screen: the loaded game keeps the manager's name it was saved
// with, so a load of a save gives back the world that was saved (the
// chart's purge of the menus on a loaded game's road used to forget the
// names the load had just read, and the next save wrote none). Leaving the
// game for the title screen still forgets them: the title's quick start
// plays under the default name.
TEST_F(SampleFlowSavesTest, ALoadedGameKeepsItsManagersName) {
    test::TempDir dir;
    SetSlotFolder(dir.path().string());
    Click("NewGame");
    ASSERT_EQ(Screen(), "newgamemenu.mnu");
    ShowFrames(2);
    for (const char* key : {"KeyJ", "KeyO", "KeySpace", "KeyB", "KeyA", "KeyR"}) Press(key);
    Press("QuickStartGame");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    Click("NavSave");
    ShowFrames(2);
    Click("Save");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    auto stream = [] {
        test::LogicalStream out;
        EXPECT_EQ(CurrentWorld()->Image().CaptureLogicalStream(out.bytes), 0);
        out.chunks = CurrentWorld()->Image().Chunks();
        return out;
    };
    const test::LogicalStream saved = stream();
    Click("NavNextDay");
    if (Screen() != "homemenu.mnu") Click("NavHome");
    for (const bool fromHome : {true, false}) {
        SCOPED_TRACE(fromHome ? "loaded from home" : "loaded from the title screen");
        if (fromHome) {
            Click("NavLoad");
        } else {
            QuitToTitle();
            Click("LoadGame");
        }
        ASSERT_EQ(Screen(), "loadmenu.mnu");
        ShowFrames(2);
        Click("Load");
        ASSERT_EQ(Screen(), "homemenu.mnu");
        Settle();
        EXPECT_STREQ(GetLoggedUser().firstName, "JO");
        EXPECT_STREQ(GetLoggedUser().surname, "BAR");
        EXPECT_EQ(test::FirstStreamDifference(stream(), saved), "");
    }
    QuitToTitle();
    Click("QuickStart");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    EXPECT_STREQ(CurrentUserManager()->GetFirstName(), LoggedUser::kDefaultFirstName);
    EXPECT_STREQ(CurrentUserManager()->GetSurname(), LoggedUser::kDefaultSurname);
}

// The developer menu's Load... (a file chosen, then a click on the main
// menu's "pc_load") loads that file and comes home; its Credits (a click on
// "pc_credits") shows the credits, whose back returns to the main menu.
TEST_F(SampleFlowSavesTest, TheDeveloperMenusLoadAndCreditsGoThroughTheMainMenusElements) {
    test::TempDir dir;
    SetSlotFolder(dir.path().string());
    Click("QuickStart");
    const std::uint32_t saved = CurrentWorld()->Clock().GetMinutes();
    Click("NavSave");
    ShowFrames(2);
    Click("Save");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    QuitToTitle();
    ASSERT_EQ(Screen(), "mainmenu.mnu");
    const auto clickElement = [this](const char* name) {
        cUI_Element* element = Element(name);
        ASSERT_NE(element, nullptr) << name;
        System().SetCurrentScene(Active()->Scene());
        ui::PostUIMessage(Active()->Scene()->Messages(), 510, ui::kUserSender, element->IdWord(), 0, 0, 0, 0,
                          0);
        // The element's event asks the chain's questions from the scene's
        // clock, as the load's are asked until the worker has loaded.
        for (int i = 0; i < 400 && Screen() == "mainmenu.mnu"; ++i) {
            ShowFrames(1);
            Frames(1);
        }
        Settle();
    };
    clickElement("pc_credits");
    ASSERT_EQ(Screen(), "creditsmenu.mnu");
    Click("NavBack");
    ASSERT_EQ(Screen(), "mainmenu.mnu");
    SetCurrentSlotPath((dir.path() / "Varnok_0.SAV").string());
    clickElement("pc_load");
    EXPECT_EQ(Screen(), "homemenu.mnu");
    ASSERT_NE(CurrentWorld(), nullptr);
    EXPECT_EQ(CurrentWorld()->Clock().GetMinutes(), saved);
}

// The save and load screens' slot list steps through the twenty slots; the
// slot it shows is the one the save and the load use, and the texts under it
// show that slot's record. A slot list shown afresh starts on the slot
// chosen last.
TEST_F(SampleFlowSavesTest, TheSlotListPicksTheSlotTheSaveAndTheLoadUse) {
    test::TempDir dir;
    SetSlotFolder(dir.path().string());
    Click("QuickStart");
    const std::uint32_t saved = CurrentWorld()->Clock().GetMinutes();
    Click("NavSave");
    ASSERT_EQ(Screen(), "savemenu.mnu");
    ShowFrames(2);
    EXPECT_EQ(Text("SlotList"), "1");
    EXPECT_EQ(Text("SlotClub"), "Empty slot");
    // Two steps right: slot 3, the file of slot number 2.
    StepSlotList(2);
    EXPECT_EQ(Text("SlotList"), "3");
    EXPECT_EQ(CurrentSlotPath(), (dir.path() / "Varnok_2.SAV").string());
    Click("Save");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Varnok_2.SAV"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Varnok_2.svi"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Varnok_0.SAV"));
    SlotInfo info;
    ASSERT_TRUE(ReadSlotInfo((dir.path() / "Varnok_2.SAV").string(), info));
    // Another day, then home's load screen: it opens on slot 3, the slot
    // chosen last; slot 1 is empty, slot 3 shows the saved record and loads
    // the saved day.
    Click("NavNextDay");
    if (Screen() == "inboxmenu.mnu") Click("NavHome");
    ASSERT_NE(CurrentWorld()->Clock().GetMinutes(), saved);
    Click("NavLoad");
    ASSERT_EQ(Screen(), "loadmenu.mnu");
    ShowFrames(2);
    EXPECT_EQ(Text("SlotList"), "3");
    StepLeft("SlotList");
    StepLeft("SlotList");
    EXPECT_EQ(Text("SlotList"), "1");
    EXPECT_EQ(Text("SlotClub"), "Empty slot");
    StepSlotList(2);
    EXPECT_EQ(Text("SlotList"), "3");
    EXPECT_EQ(Text("SlotClub"), info.club);
    EXPECT_EQ(Text("SlotManager"), info.manager);
    EXPECT_EQ(Text("SlotDate"), info.date);
    Click("Load");
    EXPECT_EQ(Screen(), "homemenu.mnu");
    ASSERT_NE(CurrentWorld(), nullptr);
    EXPECT_EQ(CurrentWorld()->Clock().GetMinutes(), saved);
}

// A step of the slot list and SAVE or LOAD within one frame (the list not
// drawn between them): the save and the load act on the slot the step moved
// the list to, not on the slot it showed before the step.
TEST_F(SampleFlowSavesTest, AStepOfTheSlotListAndSaveOrLoadInOneFrameUseTheSlotSteppedTo) {
    test::TempDir dir;
    SetSlotFolder(dir.path().string());
    // A step of the list as a key gives it, with no frame after it.
    auto stepUnshown = [&](bool right) {
        cUI_Element* list = Element("SlotList");
        ASSERT_NE(list, nullptr) << Screen();
        System().SetCurrentScene(Active()->Scene());
        if (right) {
            list->OnRight(true, 0.0f);
            list->OnRight(false, 0.0f);
        } else {
            list->OnLeft(true, 0.0f);
            list->OnLeft(false, 0.0f);
        }
    };
    auto nextDay = [&] {
        Click("NavNextDay");
        if (Screen() == "inboxmenu.mnu") Click("NavHome");
        ASSERT_EQ(Screen(), "homemenu.mnu");
    };
    Click("QuickStart");
    const std::uint32_t first = CurrentWorld()->Clock().GetMinutes();
    Click("NavSave");
    ShowFrames(2);
    ASSERT_EQ(Text("SlotList"), "1");
    Click("Save");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "Varnok_0.SAV"));
    // Slot 1 holds a game: a save that went to it would ask first.
    nextDay();
    const std::uint32_t second = CurrentWorld()->Clock().GetMinutes();
    ASSERT_NE(second, first);
    Click("NavSave");
    ShowFrames(2);
    ASSERT_EQ(Text("SlotList"), "1");
    stepUnshown(true);
    Click("Save");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Varnok_1.SAV"));
    SlotInfo kept;
    ASSERT_TRUE(ReadSlotInfo((dir.path() / "Varnok_0.SAV").string(), kept));
    // The load screen opens on slot 2, chosen last; a step back to slot 1
    // and LOAD in one frame load slot 1's game.
    nextDay();
    Click("NavLoad");
    ASSERT_EQ(Screen(), "loadmenu.mnu");
    ShowFrames(2);
    ASSERT_EQ(Text("SlotList"), "2");
    stepUnshown(false);
    Click("Load");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    EXPECT_EQ(CurrentWorld()->Clock().GetMinutes(), first);
    EXPECT_EQ(CurrentSlotPath(), (dir.path() / "Varnok_0.SAV").string());
}

// Home right after a load, two of its buttons within one frame (the second
// clicked on home before the first screen has shown): TRAINING, then LOAD.
// The training screen opens, the load screen over it, and the chart settles
// there with no screen left waiting to close; BACK shows the training
// screen. Home after a load is kept open under the screens it leads to, as
// home after a new game is.
TEST_F(SampleFlowSavesTest, TwoButtonsOfHomeInOneFrameAfterALoadOpenBothScreens) {
    test::TempDir dir;
    SetSlotFolder(dir.path().string());
    Click("QuickStart");
    Click("NavSave");
    ShowFrames(2);
    Click("Save");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    Click("NavLoad");
    ShowFrames(2);
    Click("Load");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    ShowFrames(2);
    cUI_Element* training = Element("NavTraining");
    cUI_Element* load = Element("NavLoad");
    ASSERT_TRUE(training && load);
    System().SetCurrentScene(Active()->Scene());
    EXPECT_EQ(training->Navigate(), 1);
    EXPECT_EQ(load->Navigate(), 1);
    Settle();
    EXPECT_EQ(Screen(), "loadmenu.mnu");
    std::string open;
    for (auto* n = Menus().OpenNodes().First(); n; n = n->next)
        if (n->item->IsMenu())
            open += static_cast<cFR_Menu*>(n->item)->fileName + (n->item->GetExit() ? " (closing) " : " ");
    EXPECT_EQ(open, "homemenu.mnu trainingmenu.mnu loadmenu.mnu ");
    ShowFrames(2);
    Click("Back");
    EXPECT_EQ(Screen(), "trainingmenu.mnu");
    ShowFrames(2);
    Click("NavHome");
    EXPECT_EQ(Screen(), "homemenu.mnu");
}

// Leaving a running game asks first: NO keeps the game on its home screen,
// YES goes to the title screen.
TEST_F(SampleFlowSavesTest, QuittingARunningGameAsksFirst) {
    Click("QuickStart");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    GameWorld* world = CurrentWorld();
    Click("NavQuit");
    ASSERT_EQ(Screen(), "quitmenu.mnu");
    Click("No");
    EXPECT_EQ(Screen(), "homemenu.mnu");
    EXPECT_EQ(CurrentWorld(), world);
    EXPECT_EQ(CurrentUsers()->GetCurrentClubRef(), ObjectRef(1, ObjectType::kClub));
    Click("NavQuit");
    Click("Yes");
    EXPECT_EQ(Screen(), "mainmenu.mnu");
}

// A save into a slot that holds a game asks first: NO leaves the slot's
// game as it was and returns to the slot list, YES saves over it. An empty
// slot is saved at once.
TEST_F(SampleFlowSavesTest, SavingOverAKeptGameAsksFirst) {
    test::TempDir dir;
    SetSlotFolder(dir.path().string());
    Click("QuickStart");
    Click("NavSave");
    ShowFrames(2);
    Click("Save");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    const std::filesystem::path slot = dir.path() / "Varnok_0.SAV";
    ASSERT_TRUE(std::filesystem::exists(slot));
    SlotInfo first;
    ASSERT_TRUE(ReadSlotInfo(slot.string(), first));
    Click("NavNextDay");
    if (Screen() == "inboxmenu.mnu") Click("NavHome");
    Click("NavSave");
    ShowFrames(2);
    Click("Save");
    ASSERT_EQ(Screen(), "saveovermenu.mnu");
    Click("No");
    EXPECT_EQ(Screen(), "savemenu.mnu");
    // The slot list shows the slot asked about with the game it keeps.
    ShowFrames(2);
    EXPECT_EQ(Text("SlotList"), "1");
    EXPECT_EQ(Text("SlotClub"), first.club);
    EXPECT_EQ(Text("SlotDate"), first.date);
    SlotInfo kept;
    ASSERT_TRUE(ReadSlotInfo(slot.string(), kept));
    EXPECT_EQ(kept.date, first.date);
    ASSERT_NO_FATAL_FAILURE(SaveOverAKeptGame(slot, first.date));
}

// The hub's save asks about a kept game on its own: NO comes back to the
// hub's save screen, shown afresh on the slot asked about with the game kept
// in it (not on slot 1, "Empty slot"), and YES saves over that slot. Home
// says where a save went.
TEST_F(SampleFlowSavesTest, NoOnTheHubsSaveOverComesBackToTheSlotChosenThere) {
    test::TempDir dir;
    SetSlotFolder(dir.path().string());
    Click("QuickStart");
    auto hubSave = [&] {
        std::unique_ptr<ui::cUI_TreeMenu> group(ui::CreateTreeMenu(8, nullptr, nullptr));
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->Item(0)->flowNodeId, 1763);
        group->OnAccept(false, 0.0f);
        Settle();
        ASSERT_EQ(Screen(), "savemenu.mnu");
        ASSERT_TRUE(Active()->HasId(1763, ui::kFlowMenu));
        ShowFrames(2);
    };
    hubSave();
    StepSlotList(2);
    Click("Save");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    // Home says where the game went.
    ShowFrames(2);
    EXPECT_EQ(Text("HomeNotice"), "Game saved in slot 3.");
    const std::filesystem::path slot = dir.path() / "Varnok_2.SAV";
    SlotInfo kept;
    ASSERT_TRUE(ReadSlotInfo(slot.string(), kept));
    Click("NavNextDay");
    if (Screen() == "inboxmenu.mnu") Click("NavHome");
    hubSave();
    if (Text("SlotList") != "3") StepSlotList(2);
    ASSERT_EQ(Text("SlotList"), "3");
    Click("Save");
    ASSERT_EQ(Screen(), "saveovermenu.mnu");
    Click("No");
    ASSERT_EQ(Screen(), "savemenu.mnu");
    EXPECT_TRUE(Active()->HasId(1763, ui::kFlowMenu));
    ShowFrames(2);
    EXPECT_EQ(Text("SlotList"), "3");
    EXPECT_EQ(Text("SlotClub"), kept.club);
    EXPECT_EQ(Text("SlotDate"), kept.date);
    ASSERT_NO_FATAL_FAILURE(SaveOverAKeptGame(slot, kept.date));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Varnok_0.SAV"));
}

}  // namespace
}  // namespace varnok::frontend

namespace varnok::frontend {
namespace {

// What home shows on a frame: the notice, the next match and the five bars
// (shown or not, value, drawn length).
struct HomeFrame {
    std::vector<std::string> lines;
};

class HomeAfterLoadTest : public SampleFlowFixture {
protected:
    HomeFrame Capture() {
        HomeFrame frame;
        ShowFrames(1);
        for (const char* name : {"HomeNotice", "HomeNextMatch"})
            frame.lines.push_back(name + (": " + Text(name)));
        for (const char* name :
             {"PCSC_confidence_coaches", "PCSC_confidence_physio", "PCSC_confidence_scouts",
              "PCSC_confidence_commercial_manager", "PCSC_confidence_supporters"}) {
            const cUI_Element* bar = Element(name);
            if (!bar || bar->Kind() != ui::kKindScaler) {
                frame.lines.push_back(std::string(name) + ": missing");
                continue;
            }
            const auto* scaler = static_cast<const ui::UIP_SCALER*>(bar);
            char line[160];
            std::snprintf(line, sizeof line, "%s: shown %d, value %d, drawn %.1f", name,
                          bar->IsShown() ? 1 : 0, scaler->Value(), scaler->ShownValue());
            frame.lines.push_back(line);
        }
        return frame;
    }
    static std::string Lines(const HomeFrame& frame) {
        std::string out;
        for (const std::string& line : frame.lines) out += line + "\n";
        return out;
    }
    // The bars' lines alone (no notice, no next match).
    static std::string Bars(const HomeFrame& frame) {
        std::string out;
        for (const std::string& line : frame.lines)
            if (line.rfind("PCSC_", 0) == 0) out += line + "\n";
        return out;
    }
    static constexpr const char* kBars[] = {"PCSC_confidence_coaches", "PCSC_confidence_physio",
                                            "PCSC_confidence_scouts", "PCSC_confidence_commercial_manager",
                                            "PCSC_confidence_supporters"};
    // Home's bars drawn as the window draws a frame: built, their rebuild
    // mark cleared; a bar keeps that picture until it is marked again.
    void DrawBars() {
        for (const char* name : kBars)
            if (cUI_Element* bar = Element(name)) ui::FinishWidgetRender(*bar);
    }
    // The bars that would still show the picture drawn before.
    std::string BarsNotRedrawn() {
        std::string out;
        for (const char* name : kBars)
            if (const cUI_Element* bar = Element(name); bar && !bar->FlagA(ui::flag_a::kRebuildDirty))
                out += std::string(name) + " ";
        return out;
    }
};

// A game saved in slot 1; another game (another club, other opinions of its
// manager, its own save in slot 2 just written and named on home) then
// loads slot 1 from home. The first frame of home after the load shows
// slot 1's game as a load of it from the title screen shows it: no word of
// the left game's save, its bars and its next match.
TEST_F(HomeAfterLoadTest, TheFirstFrameAfterALoadShowsTheLoadedGame) {
    test::TempDir dir;
    SetSlotFolder(dir.path().string());
    Click("QuickStart");
    Click("NavNextDay");
    if (Screen() == "inboxmenu.mnu") Click("NavHome");
    Click("NavSave");
    ShowFrames(2);
    Click("Save");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    QuitToTitle();
    // The other game, its days on, saved in slot 2.
    System().Clock().time = 7.0f;
    Click("QuickStart");
    for (int day = 0; day < 3; ++day) {
        Click("NavNextDay");
        if (Screen() != "homemenu.mnu") Click("NavHome");
    }
    Click("NavSave");
    ShowFrames(2);
    StepSlotList(1);
    Click("Save");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    const HomeFrame left = Capture();
    EXPECT_NE(Lines(left).find("slot 2."), std::string::npos) << Lines(left);
    // Slot 1 loaded from home.
    Click("NavLoad");
    ASSERT_EQ(Screen(), "loadmenu.mnu");
    ShowFrames(2);
    StepLeft("SlotList");
    EXPECT_EQ(Text("SlotList"), "1");
    Click("Load");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    const HomeFrame loaded = Capture();
    // The same slot loaded from the title screen.
    QuitToTitle();
    Click("LoadGame");
    ShowFrames(2);
    Click("Load");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    const HomeFrame fresh = Capture();
    EXPECT_EQ(Lines(loaded), Lines(fresh));
    EXPECT_EQ(Lines(loaded).find("slot 2."), std::string::npos) << Lines(loaded);
}

// Club A's game (a new game at a club other than the quick start's) saved
// in slot 1; then, on each road, the quick start's game, drawn and saved in
// slot 2, and slot 1 loaded. Home's first frame after the load shows A's
// bars as A's home showed them when saved, every bar drawn afresh, and no
// word of the left game's save.
TEST_F(HomeAfterLoadTest, AnotherClubsGameLoadedShowsItsOwnBarsOnTheFirstFrame) {
    test::TempDir dir;
    SetSlotFolder(dir.path().string());
    Click("NewGame");
    ShowFrames(2);
    StepRight("LeagueList");
    StepRight("ClubList");
    Press("TakeJob");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    const ObjectRef clubA = CurrentUsers()->GetCurrentClubRef();
    ASSERT_NE(clubA.index, 1);
    for (int day = 0; day < 2; ++day) {
        Click("NavNextDay");
        if (Screen() != "homemenu.mnu") Click("NavHome");
    }
    Click("NavSave");
    ShowFrames(2);
    Click("Save");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    const HomeFrame savedA = Capture();
    const std::string roads[] = {"home's LOAD", "the title screen's LOAD GAME"};
    for (const std::string& road : roads) {
        SCOPED_TRACE(road);
        QuitToTitle();
        Click("QuickStart");
        ASSERT_EQ(CurrentUsers()->GetCurrentClubRef().index, 1);
        Click("NavNextDay");
        if (Screen() != "homemenu.mnu") Click("NavHome");
        Click("NavSave");
        ShowFrames(2);
        StepRight("SlotList");
        ASSERT_EQ(Text("SlotList"), "2");
        Click("Save");
        if (Screen() == "saveovermenu.mnu") Click("Yes");
        ASSERT_EQ(Screen(), "homemenu.mnu");
        const HomeFrame left = Capture();
        ASSERT_NE(Bars(left), Bars(savedA));
        DrawBars();
        if (road == roads[0]) {
            Click("NavLoad");
        } else {
            QuitToTitle();
            // The title's menu stays open below the load screen, marked
            // as left (BACK still returns to it): frames run, no settling
            // of the chart waited for.
            System().SetCurrentScene(Active()->Scene());
            ASSERT_EQ(Element("LoadGame")->Navigate(), 1);
            Frames(5);
        }
        ASSERT_EQ(Screen(), "loadmenu.mnu");
        ShowFrames(2);
        if (Text("SlotList") != "1") StepLeft("SlotList");
        ASSERT_EQ(Text("SlotList"), "1");
        Click("Load");
        ASSERT_EQ(Screen(), "homemenu.mnu");
        ASSERT_EQ(CurrentUsers()->GetCurrentClubRef(), clubA);
        const HomeFrame loaded = Capture();
        EXPECT_EQ(Bars(loaded), Bars(savedA));
        EXPECT_EQ(BarsNotRedrawn(), "");
        EXPECT_EQ(Lines(loaded).find("slot"), std::string::npos) << Lines(loaded);
    }
}

}  // namespace
}  // namespace varnok::frontend
