// The match day: the pre-match page, the line-up check and the match itself.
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

class SampleFlowMatchDayTest : public SampleFlowFixture {};

// The pre-match page of the match-day fixture, before any live match:
// both line-ups (from the team sheets, the user's from his tactic) with
// names and numbers, which fade in, home first, then away beside it; the
// clubs, the competition and the date above them.
TEST_F(SampleFlowMatchDayTest, ThePreMatchPageShowsBothLineUpsBeforeKickOff) {
    Click("QuickStart");
    const ObjectRef ref = NextDaysToTheMatchDay();
    ASSERT_EQ(ref.type, ObjectType::kFixture);
    Press("NextMatch");
    ASSERT_EQ(Screen(), "prematchmenu.mnu");
    ASSERT_EQ(CurrentLiveMatch(), nullptr);
    const Fixture* fixture = refs::ToFixture(ref);
    ASSERT_NE(fixture, nullptr);
    ShowFrames(200);
    for (const char* side : {"home", "away"}) {
        for (int n = 1; n <= 11; ++n) {
            const std::string row = std::string("plyr_") + side + "_" + std::to_string(n);
            const std::string name = Text((row + "_name").c_str());
            EXPECT_NE(name.find_first_not_of(' '), std::string::npos) << row;
            EXPECT_NE(Text((row + "_number").c_str()).find_first_not_of(' '), std::string::npos) << row;
            cUI_Element* e = Element((row + "_name").c_str());
            ASSERT_NE(e, nullptr) << row;
            EXPECT_EQ(e->VertexColour(0).a, 255) << row << " has faded in";
        }
    }
    EXPECT_EQ(Text("HomeClubName"), fixture->GetHomeClub()->GetName());
    EXPECT_EQ(Text("AwayClubName"), fixture->GetAwayClub()->GetName());
    EXPECT_NE(Text("CompetitionName").find_first_not_of(' '), std::string::npos);
    EXPECT_NE(Text("KickOffDate").find_first_not_of(' '), std::string::npos);
}

// A starter of the opponent leaves his club (released) after the sheet
// that last fielded him was picked: his slot on that sheet stands empty until
// kick-off picks the side afresh. The pre-match page shows the eleven that
// kick-off fields, with no empty row: the same players, row for row, as the
// live match once PLAY starts it.
TEST_F(SampleFlowMatchDayTest, AStarterWhoLeftTheOpponentLeavesNoEmptyRowOnThePreMatchPage) {
    Click("QuickStart");
    const ObjectRef ref = NextDaysToTheMatchDay();
    ASSERT_EQ(ref.type, ObjectType::kFixture);
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    Fixture* fixture = refs::ToFixture(ref);
    ASSERT_NE(fixture, nullptr);
    const bool userAtHome = fixture->GetHomeClub()->IsHumanManaged();
    const std::int32_t side = userAtHome ? 1 : 0;
    Club* opponent = userAtHome ? fixture->GetAwayClub() : fixture->GetHomeClub();
    ASSERT_NE(opponent->GetTeamSheet(), nullptr);
    const TeamSheet& sheet = *opponent->GetTeamSheet();
    ASSERT_EQ(sheet.CountActiveStarters(), 11) << "the opponent's sheet is picked before the match day";
    Player* leaver = refs::ToPlayer(sheet.starters[1].player);
    ASSERT_NE(leaver, nullptr);
    leaver->LeaveClub();
    ASSERT_TRUE(sheet.starters[1].player.IsNull());
    ReplaceInjured();

    Press("NextMatch");
    ASSERT_EQ(Screen(), "prematchmenu.mnu");
    ASSERT_EQ(CurrentLiveMatch(), nullptr);
    ShowFrames(5);
    const std::string prefix = std::string("plyr_") + (side == 0 ? "home" : "away") + "_";
    std::vector<std::string> rows;
    for (int n = 1; n <= 11; ++n) {
        const std::string row = prefix + std::to_string(n);
        rows.push_back(Text((row + "_name").c_str()));
        EXPECT_NE(rows.back().find_first_not_of(' '), std::string::npos) << row;
        EXPECT_NE(Text((row + "_number").c_str()).find_first_not_of(' '), std::string::npos) << row;
    }
    EXPECT_TRUE(sheet.starters[1].player.IsNull()) << "the page leaves the club's sheet to kick-off";

    Click("NavPlay");
    ASSERT_EQ(Screen(), "matchmenu.mnu");
    LiveMatch* live = CurrentLiveMatch();
    ASSERT_NE(live, nullptr);
    const MatchSide& fielded = side == 0 ? live->Home() : live->Away();
    for (int j = 0; j < 11; ++j) {
        const Player* player = refs::ToPlayer(fielded.Player(j).player);
        ASSERT_NE(player, nullptr) << j;
        EXPECT_NE(player, leaver);
        EXPECT_EQ(rows[static_cast<std::size_t>(j)], player->GetSurname()) << j;
    }
}

// The player pop-up opened on the tactics screen's line-up sheet knows the
// sheet: its first two rows mark a row for a swap and clear the mark.
TEST_F(SampleFlowMatchDayTest, ThePlayerPopUpOnTheTacticsSheetOffersTheSwapRows) {
    Click("QuickStart");
    Click("NavTactics");
    ASSERT_EQ(Screen(), "tacticsmenu.mnu");
    cUI_Element* sheet = Element("PCSS_LINE-UP");
    ASSERT_NE(sheet, nullptr);
    Tactic* tactic = CurrentUsers()->CurrentUser()->PreferredTactic();
    ASSERT_NE(tactic, nullptr);
    ui::cUI_TreeItem opening;
    opening.object = tactic->slots[3].player;
    std::unique_ptr<ui::cUI_TreeMenu> menu(ui::CreateTreeMenu(11, sheet, &opening));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->ItemCount(), 10);
    EXPECT_EQ(menu->Item(0)->action, 28);
    EXPECT_EQ(menu->Item(1)->action, 29);
}

// Home's MATCH reaches the pre-match page of the user's match of the day,
// as the inbox's next-match button does. On a day without one the page
// says so and offers no PLAY. On the match day the page is about his
// fixture: both clubs, his side with the eleven and substitutes his tactic
// holds (as TACTICS shows them, not the sheet his club last picked), the
// other side with the eleven its kick-off picks; PLAY starts that fixture
// with the same players, row for row.
TEST_F(SampleFlowMatchDayTest, HomesMatchReachesTheDaysFixtureAndSaysSoOnADayWithoutOne) {
    LoadFonts();
    std::set<std::string> reading;
    Click("QuickStart");
    Click("NavMatch");
    ASSERT_EQ(Screen(), "prematchmenu.mnu");
    ShowFrames(2);
    EXPECT_TRUE(Active()->context.IsNull());
    EXPECT_FALSE(Offered("NavPlay"));
    EXPECT_TRUE(Offered("NavHome"));
    EXPECT_TRUE(Element("NoMatchNotice")->IsShown());
    EXPECT_EQ(Text("NoMatchNotice").rfind(LanguageText(999), 0), 0u) << Text("NoMatchNotice");
    AddReadingFaults("no match", reading);
    Click("NavHome");

    MatchDay day;
    ASSERT_NO_FATAL_FAILURE(ToTheMatchDay(day));
    const auto& [fixture, tactic, club] = day;
    // The club's own sheet as the day's pass left it differs from the
    // tactic: the page must not show it.
    ASSERT_NE(club->GetTeamSheet(), nullptr);
    club->GetTeamSheet()->starters[0].player = tactic->slots[1].player;
    club->GetTeamSheet()->starters[1].player = tactic->slots[0].player;
    Click("NavHome");
    Click("NavMatch");
    ASSERT_EQ(Screen(), "prematchmenu.mnu");
    // The page, bound as it comes up again, is about the day's fixture.
    ShowFrames(120);
    EXPECT_EQ(Active()->context, fixture);
    EXPECT_TRUE(Offered("NavPlay"));
    EXPECT_FALSE(Element("NoMatchNotice")->IsShown());
    AddReadingFaults("pre-match", reading);
    const Fixture* match = refs::ToFixture(fixture);
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(Text("HomeClubName"), match->GetHomeClub()->GetName());
    EXPECT_EQ(Text("AwayClubName"), match->GetAwayClub()->GetName());
    const int user = match->GetHomeClub()->IsHumanManaged() ? 0 : 1;
    std::vector<std::string> rows[2];
    for (int side = 0; side < 2; ++side) {
        for (int n = 1; n <= 11; ++n) {
            const std::string row =
                std::string("plyr_") + (side == 0 ? "home" : "away") + "_" + std::to_string(n);
            rows[side].push_back(Text((row + "_name").c_str()));
        }
    }
    for (std::size_t j = 0; j < 11; ++j)
        EXPECT_EQ(rows[user][j], refs::ToPlayer(tactic->slots[j].player)->GetSurname()) << j;
    const std::string bench = Text(user == 0 ? "HomeSubstitutes" : "AwaySubstitutes");
    for (const ObjectRef& substitute : tactic->substitutes)
        EXPECT_NE(bench.find(refs::ToPlayer(substitute)->GetSurname()), std::string::npos) << bench;

    Click("NavPlay");
    ASSERT_EQ(Screen(), "matchmenu.mnu");
    LiveMatch* live = CurrentLiveMatch();
    ASSERT_NE(live, nullptr);
    ASSERT_NE(live->GetFixture(), nullptr);
    EXPECT_EQ(live->GetFixture()->GetRef(), fixture);
    for (int side = 0; side < 2; ++side) {
        const MatchSide& fielded = side == 0 ? live->Home() : live->Away();
        for (int j = 0; j < 11; ++j) {
            const Player* player = refs::ToPlayer(fielded.Player(j).player);
            ASSERT_NE(player, nullptr) << side << " " << j;
            EXPECT_EQ(rows[side][static_cast<std::size_t>(j)], player->GetSurname()) << side << " " << j;
        }
    }
    EXPECT_TRUE(reading.empty()) << Listing(reading);
}

// A refused PLAY's line on the tactics page names every unfit row of the
// line-up as it stands, whole and inside its box however many there are
// (six players of another club here). A row put right drops out of it at
// once, and a line-up made fit clears it: no line is left naming fit
// players as unfit. Home's MATCH and PLAY then start the match: the
// line-up is checked afresh at every PLAY.
TEST_F(SampleFlowMatchDayTest, ARefusalNamesEveryUnfitRowWholeAndClearsAsTheLineUpIsPutRight) {
    LoadFonts();
    std::set<std::string> reading;
    Click("QuickStart");
    MatchDay day;
    ASSERT_NO_FATAL_FAILURE(ToTheMatchDay(day));
    const auto& [fixture, tactic, club] = day;
    const Club* other = refs::ToClub(ObjectRef(club->m_ref.index + 1, ObjectType::kClub));
    ASSERT_NE(other, nullptr);
    RefList strangers;
    ASSERT_GE(other->GetRoster()->ListSquadPlayers(&strangers), 6);
    // Rows counted from 0: four starters and two substitutes.
    const std::vector<int> unfit = {1, 4, 7, 9, 11, 14};
    auto entry = [lineup = tactic](int row) -> ObjectRef& {
        return row < 11 ? lineup->slots[static_cast<std::size_t>(row)].player
                        : lineup->substitutes[static_cast<std::size_t>(row - 11)];
    };
    std::vector<ObjectRef> picked;
    for (std::size_t k = 0; k < unfit.size(); ++k) {
        picked.push_back(entry(unfit[k]));
        entry(unfit[k]) = *strangers.At(static_cast<std::int32_t>(k));
    }
    Click("NavHome");
    Click("NavMatch");
    ASSERT_EQ(Screen(), "prematchmenu.mnu");
    ShowFrames(2);
    Click("NavPlay");
    ASSERT_EQ(Screen(), "tacticsmenu.mnu");
    ShowFrames(2);
    const cUI_Element* line = Element("UnfitRows");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->IsShown());
    // What the line says of a row: its number from 1, the reason and the
    // player it holds.
    auto named = [&](int row) {
        char name[64] = {};
        refs::ToPlayer(entry(row))->GetShortName(name, sizeof(name));
        return std::string(LanguageText(991)) + " " + std::to_string(row + 1) + " " + LanguageText(994) +
               " (" + name + ")";
    };
    std::string said = Text("UnfitRows");
    for (int row : unfit) EXPECT_NE(said.find(named(row)), std::string::npos) << said;
    AddReadingFaults("refused", reading);
    for (std::size_t k = 0; k < unfit.size(); ++k) {
        const std::string gone = named(unfit[k]);
        entry(unfit[k]) = picked[k];
        ShowFrames(1);
        said = line->IsShown() ? Text("UnfitRows") : std::string();
        EXPECT_EQ(said.find(gone), std::string::npos) << said;
        for (std::size_t later = k + 1; later < unfit.size(); ++later)
            EXPECT_NE(said.find(named(unfit[later])), std::string::npos) << said;
        AddReadingFaults("put right", reading);
    }
    EXPECT_FALSE(line->IsShown()) << Text("UnfitRows");
    Click("NavHome");
    Click("NavMatch");
    ShowFrames(2);
    Click("NavPlay");
    ASSERT_EQ(Screen(), "matchmenu.mnu");
    EXPECT_EQ(CurrentLiveMatch()->GetFixture()->GetRef(), fixture);
    EXPECT_TRUE(reading.empty()) << Listing(reading);
}

// A refusal of more rows than its box can name above HOME (every row of the
// line-up a player of another club, as for a manager who changed clubs that
// day) stays on the screen: it says how many rows cannot play, names the
// first of them as far as the room above HOME allows and counts the rest;
// its box ends above HOME and no text of the page stands on another or is
// cut. As rows are put right the ones left are named and the count falls,
// until the refusal clears.
TEST_F(SampleFlowMatchDayTest, ALongRefusalStaysAboveHomeWithItsCountAndTheRowsThatFit) {
    LoadFonts();
    std::set<std::string> reading;
    Click("QuickStart");
    MatchDay day;
    ASSERT_NO_FATAL_FAILURE(ToTheMatchDay(day));
    const auto& [fixture, tactic, club] = day;
    const Club* other = refs::ToClub(ObjectRef(club->m_ref.index + 1, ObjectType::kClub));
    ASSERT_NE(other, nullptr);
    RefList strangers;
    constexpr int kRows = 16;
    ASSERT_GE(other->GetRoster()->ListSquadPlayers(&strangers), kRows);
    auto entry = [lineup = tactic](int row) -> ObjectRef& {
        return row < 11 ? lineup->slots[static_cast<std::size_t>(row)].player
                        : lineup->substitutes[static_cast<std::size_t>(row - 11)];
    };
    std::vector<ObjectRef> picked;
    for (int row = 0; row < kRows; ++row) {
        picked.push_back(entry(row));
        entry(row) = *strangers.At(row);
    }
    Click("NavHome");
    Click("NavMatch");
    ASSERT_EQ(Screen(), "prematchmenu.mnu");
    ShowFrames(2);
    Click("NavPlay");
    ASSERT_EQ(Screen(), "tacticsmenu.mnu");
    ShowFrames(2);
    const cUI_Element* line = Element("UnfitRows");
    const cUI_Element* home = Element("NavHome");
    ASSERT_TRUE(line && home);
    const float homeTop = home->GetWorldPosition(false).y - home->GetScaledHeight() / 2.0f;
    // What the line says of a row: its number from 1, the reason and the
    // player it holds.
    auto named = [&](int row) {
        char name[64] = {};
        refs::ToPlayer(entry(row))->GetShortName(name, sizeof(name));
        return std::string(LanguageText(991)) + " " + std::to_string(row + 1) + " " + LanguageText(994) +
               " (" + name + ")";
    };
    // The refusal with the rows `first`.. of the line-up unfit.
    auto expectRefusal = [&](int first) {
        const int unfit = kRows - first;
        const std::string how = std::to_string(unfit) + " rows unfit";
        EXPECT_TRUE(line->IsShown()) << how;
        const std::string said = Text("UnfitRows");
        EXPECT_LE(line->GetWorldPosition(false).y + line->GetScaledHeight() / 2.0f, homeTop + 0.5f)
            << how << ": the box reaches HOME";
        if (unfit > 1) {
            EXPECT_NE(said.find(std::to_string(unfit) + " rows"), std::string::npos) << said;
        }
        int shown = 0;
        while (shown < unfit && said.find(named(first + shown)) != std::string::npos) ++shown;
        EXPECT_GE(shown, 1) << said;
        for (int row = first + shown; row < kRows; ++row)
            EXPECT_EQ(said.find(named(row)), std::string::npos)
                << "row " << row + 1 << " named out of order: " << said;
        const std::string more = "and " + std::to_string(unfit - shown) + " more";
        if (shown < unfit) {
            EXPECT_NE(said.find(more), std::string::npos) << said;
        } else {
            EXPECT_EQ(said.find(" more"), std::string::npos) << said;
        }
        AddReadingFaults(how, reading);
        return shown;
    };
    EXPECT_LT(expectRefusal(0), kRows) << "sixteen rows all named in the room above HOME";
    for (int row = 0; row < kRows; ++row) {
        entry(row) = picked[static_cast<std::size_t>(row)];
        ShowFrames(1);
        if (row + 1 < kRows) expectRefusal(row + 1);
    }
    EXPECT_FALSE(line->IsShown()) << Text("UnfitRows");
    EXPECT_TRUE(reading.empty()) << Listing(reading);
}

// On the match day the inbox's next-match button carries the fixture of the
// match-day message to the pre-match screen, whose PLAY checks the user's
// line-up for that fixture: with a player of another club in it refused, the
// tactics; with the team a new manager is given when he takes the job, the
// watched match. Continue kicks off, skip runs to the result, continue
// concludes it, and continue at full time leaves for the day's results.
TEST_F(SampleFlowMatchDayTest, TheMatchDayFixtureIsPlayedFromThePreMatchToFullTime) {
    // The pre-match and the match while it plays read cleanly: every score,
    // clock, name and pop-up inside its box.
    LoadFonts();
    std::set<std::string> reading;
    Click("QuickStart");
    const ObjectRef fixture = NextDaysToTheMatchDay();
    ASSERT_EQ(fixture.type, ObjectType::kFixture);
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    Press("NextMatch");
    ASSERT_EQ(Screen(), "prematchmenu.mnu");
    EXPECT_EQ(Active()->context, fixture);
    // A player of another club in his line-up: refused, the tactics.
    Tactic* tactic = CurrentUsers()->CurrentUser()->PreferredTactic();
    ASSERT_NE(tactic, nullptr);
    const ObjectRef picked = tactic->slots[5].player;
    Club* club = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
    ASSERT_NE(club, nullptr);
    ASSERT_NO_FATAL_FAILURE(StrangerOfTheNextClub(*club, tactic->slots[5].player));
    Click("NavPlay");
    EXPECT_EQ(Screen(), "tacticsmenu.mnu");
    EXPECT_EQ(CurrentLiveMatch(), nullptr);
    // The team the new manager was given when he took the job, an injured
    // player in it replaced by a fit one of the squad (as on the tactics
    // page): the match.
    tactic->slots[5].player = picked;
    ReplaceInjured();
    Click("NavHome");
    Click("NavInbox");
    Press("NextMatch");
    ASSERT_EQ(Screen(), "prematchmenu.mnu");
    ShowFrames(120);
    AddReadingFaults("pre-match", reading);
    Click("NavPlay");
    ASSERT_EQ(Screen(), "matchmenu.mnu");
    LiveMatch* live = CurrentLiveMatch();
    ASSERT_NE(live, nullptr);
    ASSERT_NE(live->GetFixture(), nullptr);
    EXPECT_EQ(live->GetFixture()->GetRef(), fixture);
    // The fastest match speed of the options screen; alerts and reactions
    // stay on (their pop-ups hide themselves and the match runs on).
    Options().matchSpeed = 8;
    ShowFrames(2);
    EXPECT_EQ(live->ScreenMode(), LiveMatch::kScreenNotStarted);
    Press("PCB_start");
    ShowFrames(2);
    EXPECT_EQ(MatchView.m_kickoff_done, 1);
    EXPECT_EQ(live->ScreenMode(), LiveMatch::kScreenPlaying);
    // The match runs; each time the action menu comes up (half-time, full
    // time) continue is pressed, until the screen is left (bounded).
    bool fullTime = false;
    int popUps = 0;
    for (int i = 0; i < 50000 && Screen() == "matchmenu.mnu"; ++i) {
        fullTime = fullTime || live->CurrentPlayState() == kPhaseMatchOver;
        bool shown = false;
        for (const char* name :
             {"MENU_GOAL_SCORED", "MENU_YELLOW_CARD", "MENU_SUBSTITUTION", "MENU_STAFF_ALERT"}) {
            const cUI_Element* popUp = Element(name);
            shown = shown || (popUp && popUp->FlagA(ui::flag_a::kShown));
            popUps += popUp && popUp->FlagA(ui::flag_a::kShown) ? 1 : 0;
        }
        // The match read now and then as it plays, and whenever a pop-up or
        // the action menu stands over it.
        if (shown || MatchView.m_menu_shown || i % 250 == 0) AddReadingFaults("the match", reading);
        if (MatchView.m_menu_shown) Press("PCB_start");
        ShowFrames(1);
        Frames(1);
    }
    EXPECT_TRUE(fullTime);
    EXPECT_GT(popUps, 0);
    Settle();
    EXPECT_TRUE(Screen() == "resultsmenu.mnu" || Screen() == "homemenu.mnu") << Screen();
    EXPECT_TRUE(refs::ToFixture(fixture)->IsPlayed());
    EXPECT_TRUE(reading.empty()) << Listing(reading);
}

// The inbox offers its next-match button only while the match-day e-mail is
// about a fixture of the user's club: with the message about another
// club's fixture of the day the button is hidden and out of the focus list
// (no click or key reaches it), so no pre-match without the user's fixture
// opens.
TEST_F(SampleFlowMatchDayTest, TheNextMatchButtonIsOfferedOnlyForAFixtureOfTheUsersClub) {
    Click("QuickStart");
    const ObjectRef fixture = NextDaysToTheMatchDay();
    ASSERT_EQ(fixture.type, ObjectType::kFixture);
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    ShowFrames(2);
    EXPECT_TRUE(Offered("NextMatch"));
    // The match-day message about another fixture of the same day.
    GameWorld* world = CurrentWorld();
    const ObjectRef club = CurrentUsers()->GetCurrentClubRef();
    const FixtureList* day = world->Competitions().GetFixtureSystem()->GetDayListAtMinutes(
        refs::ToFixture(fixture)->KickOffMinutes());
    ASSERT_NE(day, nullptr);
    ObjectRef foreign;
    for (const FixtureList::Node* n = day->First(); n && foreign.type == 0; n = n->next)
        if (n->item->HomeRef() != club && n->item->AwayRef() != club) foreign = n->item->GetRef();
    ASSERT_EQ(foreign.type, ObjectType::kFixture);
    world->Informer().GetMessage(world->Informer().FindBySubjectType(ObjectType::kFixture))->subject =
        foreign;
    Click("NavHome");
    Click("NavInbox");
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    ShowFrames(2);
    EXPECT_FALSE(Offered("NextMatch"));
    EXPECT_TRUE(Element("NavOkay")->IsShown());
}

// With the flow trace on, a refused PLAY names the line-up sheet's rows
// whose players cannot play, each with its reason: a player of another club
// put in starter slot 5 (3) and every injured player among the sixteen (5,
// read from the players here); nobody else.
TEST_F(SampleFlowMatchDayTest, ARefusedLineUpNamesItsUnfitRowsInTheFlowTrace) {
    Click("QuickStart");
    const ObjectRef fixture = NextDaysToTheMatchDay();
    ASSERT_EQ(fixture.type, ObjectType::kFixture);
    Press("NextMatch");
    ASSERT_EQ(Screen(), "prematchmenu.mnu");
    Tactic* tactic = CurrentUsers()->CurrentUser()->PreferredTactic();
    ASSERT_NE(tactic, nullptr);
    Club* club = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
    ASSERT_NE(club, nullptr);
    ASSERT_NO_FATAL_FAILURE(StrangerOfTheNextClub(*club, tactic->slots[5].player));
    std::map<int, int> expected = {{5, 3}};
    for (int row = 0; row < 16; ++row) {
        const ObjectRef player = row < 11 ? tactic->slots[static_cast<std::size_t>(row)].player
                                          : tactic->substitutes[static_cast<std::size_t>(row - 11)];
        // (The stranger of row 5 is not of the club first, injured or not.)
        if (row != 5 && refs::ToPlayer(player)->IsInjured()) expected[row] = 5;
    }
    const OutputHook saved = DebugOutputHook;
    DebugOutputHook = KeepTraceLine;
    TraceLines().clear();
    ::setenv("VARNOK_FLOW_TRACE", "1", 1);
    Click("NavPlay");
    ::unsetenv("VARNOK_FLOW_TRACE");
    DebugOutputHook = saved;
    EXPECT_EQ(Screen(), "tacticsmenu.mnu");
    std::vector<std::string> refused;
    for (const std::string& line : TraceLines())
        if (line.rfind("Flow: line-up", 0) == 0) refused.push_back(line);
    ASSERT_EQ(refused.size(), 1u);
    const std::string prefix = "Flow: line-up refused, rows ";
    ASSERT_EQ(refused[0].rfind(prefix, 0), 0u) << refused[0];
    std::map<int, int> named;
    std::istringstream rows(refused[0].substr(prefix.size()));
    int row = 0, code = 0;
    char colon = 0;
    while (rows >> row >> colon >> code) {
        EXPECT_EQ(colon, ':');
        named[row] = code;
    }
    EXPECT_EQ(named, expected) << refused[0];
}

// The action menu's continue names what it will do each time the menu
// comes up: during play it pauses ("Pause"), while paused it continues
// ("Continue"); it used to keep the kick-off's "Continue" throughout.
TEST_F(SampleFlowMatchDayTest, TheActionMenusContinueNamesWhatItDoesWheneverTheMenuComesUp) {
    Click("QuickStart");
    const ObjectRef fixture = NextDaysToTheMatchDay();
    ASSERT_EQ(fixture.type, ObjectType::kFixture);
    ReplaceInjured();
    Press("NextMatch");
    Click("NavPlay");
    ASSERT_EQ(Screen(), "matchmenu.mnu");
    LiveMatch* live = CurrentLiveMatch();
    ASSERT_NE(live, nullptr);
    ShowFrames(2);
    auto* start = dynamic_cast<ui::UIP_BUTTON*>(Element("PCB_start"));
    ASSERT_NE(start, nullptr);
    EXPECT_STREQ(start->Title(), LanguageText(877));  // the kick-off's continue
    Press("PCB_start");
    ShowFrames(2);
    ASSERT_EQ(live->ScreenMode(), LiveMatch::kScreenPlaying);
    for (int i = 0; i < 500 && live->CurrentPlayState() < kPhaseFirstHalf; ++i) ShowFrames(1);
    ASSERT_EQ(live->CurrentPlayState(), kPhaseFirstHalf);
    // The menu asked for during play (Delete): its continue pauses.
    MatchView.m_menu_request = 1;
    ShowFrames(1);
    ASSERT_TRUE(Offered("PCB_start"));
    EXPECT_STREQ(start->Title(), LanguageText(878));
    Press("PCB_start");
    ShowFrames(1);
    ASSERT_EQ(MatchView.m_paused, 1);
    // Asked for while paused: its continue carries on playing.
    MatchView.m_menu_request = 1;
    ShowFrames(1);
    EXPECT_STREQ(start->Title(), LanguageText(877));
}

}  // namespace
}  // namespace varnok::frontend
