// The player search and a bid made from it.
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

class SampleFlowSearchTest : public SampleFlowFixture {};

// The player search lists other clubs' players, best value first; a
// position filter chosen and the search pressed lists that group's only; a
// name chosen opens the player's fact file over the search, and a row's
// context menu places a bid for its player.
TEST_F(SampleFlowSearchTest, ThePlayerSearchFiltersItsResultsAndBidsForARowsPlayer) {
    Click("QuickStart");
    Click("NavSearch");
    ASSERT_EQ(Screen(), "playersearchmenu.mnu");
    ShowFrames(3);
    auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_SEARCH"));
    ASSERT_NE(sheet, nullptr);
    const ObjectRef userClub = CurrentUsers()->GetCurrentClubRef();
    // Every listed player, in list order, as references.
    auto listed = [&] {
        std::vector<ObjectRef> refs;
        for (std::int32_t row = 0; row < sheet->Rows().RowCount(); ++row)
            refs.push_back(sheet->Rows().GetRowRef(row));
        return refs;
    };
    const std::vector<ObjectRef> all = listed();
    ASSERT_GT(all.size(), 20u);
    std::uint32_t previous = 0xFFFFFFFFu;
    for (const ObjectRef& ref : all) {
        const Player* player = refs::ToPlayer(ref);
        ASSERT_NE(player, nullptr);
        EXPECT_NE(player->GetClubRef(), userClub);
        const std::uint32_t value = PlayerValue(ref, ObjectRef(), true, true);
        EXPECT_LE(value, previous);
        previous = value;
    }
    StepRight("PositionFilter");
    EXPECT_EQ(Text("PositionFilter"), "Goalkeeper");
    Press("Search");
    ShowFrames(2);
    const std::vector<ObjectRef> keepers = listed();
    ASSERT_FALSE(keepers.empty());
    EXPECT_LT(keepers.size(), all.size());
    for (const ObjectRef& ref : keepers)
        EXPECT_EQ(refs::ToPlayer(ref)->GetPosition().Group(), kGroupGoalkeeper);
    // The first keeper's fact file, and back.
    ShowSheetRow("PCSS_SEARCH", 0);
    Press("PCSS_SEARCH");
    ASSERT_EQ(Screen(), "playermenu.mnu");
    EXPECT_EQ(Active()->context, keepers[0]);
    Click("Back");
    ASSERT_EQ(Screen(), "playersearchmenu.mnu");
    // His row's context menu: its second item is the bid.
    ShowFrames(2);
    ShowSheetRow("PCSS_SEARCH", 0);
    System().SetCurrentScene(Active()->Scene());
    sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_SEARCH"));
    sheet->OnContextAction(false, 0.0f);
    auto* menu = dynamic_cast<ui::cUI_TreeMenu*>(sheet->GetContextMenu());
    ASSERT_NE(menu, nullptr);
    ASSERT_GT(menu->ItemCount(), 1);
    EXPECT_EQ(menu->Item(1)->action, 5);
    EXPECT_EQ(menu->Item(1)->object, keepers[0]);
    menu->OnDown(true, 0.0f);
    menu->OnDown(false, 0.0f);
    sheet->OnAccept(false, 0.0f);
    EXPECT_EQ(sheet->GetContextMenu(), nullptr);
    const TransferRecord* bid = CurrentWorld()->Transfers().FindByPlayerAndBuyer(keepers[0], userClub);
    ASSERT_NE(bid, nullptr);
    EXPECT_EQ(bid->GetSeller(), refs::ToPlayer(keepers[0])->GetClubRef());
    // The bid is answered at once by a screen over the search: the player
    // and his club, to whom it has gone; OK returns to the search.
    Settle();
    ASSERT_EQ(Screen(), "bidmademenu.mnu");
    EXPECT_EQ(Active()->context, keepers[0]);
    ShowFrames(2);
    char keeperName[64] = {};
    refs::ToPlayer(keepers[0])->GetShortName(keeperName, sizeof keeperName);
    EXPECT_EQ(Text("Name"), keeperName);
    EXPECT_EQ(Text("Club"), refs::ToClub(bid->GetSeller())->GetName());
    Click("Ok");
    ASSERT_EQ(Screen(), "playersearchmenu.mnu");
    // The club-country filter: its first country after "any" is the user's
    // club's own; the keepers listed then play for clubs of that country.
    const ObjectRef country = refs::ToClub(userClub)->m_country;
    StepRight("ClubCountryFilter");
    EXPECT_EQ(Text("ClubCountryFilter"), refs::ToCountry(country)->GetName());
    Press("Search");
    ShowFrames(2);
    const std::vector<ObjectRef> home = listed();
    ASSERT_FALSE(home.empty());
    EXPECT_LT(home.size(), keepers.size());
    for (const ObjectRef& ref : home) {
        const Player* player = refs::ToPlayer(ref);
        EXPECT_EQ(player->GetPosition().Group(), kGroupGoalkeeper);
        EXPECT_EQ(refs::ToClub(player->GetClubRef())->m_country, country);
    }
}

// The longest name the search's keys take, typed in the font's widest
// letter: it reads once on the screen, whole, inside its box and clear of
// the keys (the typing line stood beside the "<<" key, 90 units wide, and a
// name of eleven letters ran over the key).
TEST_F(SampleFlowSearchTest, TheLongestTypedNameReadsOnceInItsBox) {
    LoadFonts();
    ASSERT_FALSE(HasFatalFailure());
    Click("QuickStart");
    Click("NavSearch");
    ASSERT_EQ(Screen(), "playersearchmenu.mnu");
    ShowFrames(3);
    cUI_Element* filter = Element("NameFilter");
    ASSERT_NE(filter, nullptr);
    ui::cUI_Font* font = ui::UIFont(static_cast<ui::cUI_Text*>(filter)->FontIndex());
    ASSERT_NE(font, nullptr);
    char widest = 'A';
    for (char c = 'A'; c <= 'Z'; ++c) {
        const char one[2] = {c, '\0'}, best[2] = {widest, '\0'};
        if (font->GetStringWidth(one) > font->GetStringWidth(best)) widest = c;
    }
    const std::string key = std::string("Key") + widest;
    // One key more than the name takes.
    std::string typed;
    for (int i = 0; i < 64 && Text("NameFilter") == (typed.empty() ? "Any name" : typed); ++i) {
        Press(key.c_str());
        typed += widest;
    }
    typed.pop_back();
    EXPECT_EQ(Text("NameFilter"), typed);
    EXPECT_GE(typed.size(), 20u) << "the name takes twenty letters";
    ShowFrames(2);
    std::set<std::string> faults;
    AddReadingFaults(Screen(), faults);
    EXPECT_TRUE(faults.empty()) << Listing(faults);
    std::int32_t shown = 0;
    for (const test::TextInk& ink : test::VisibleTextInk(*Active()->Scene()))
        if (ink.text == typed) ++shown;
    EXPECT_EQ(shown, 1);
}

// The name typed on the search screen's keys narrows the results to players
// whose short name or club name holds it; the side spinner to central
// players; the text typed away again is any name.
TEST_F(SampleFlowSearchTest, ThePlayerSearchNarrowsByATypedNameAndBySide) {
    Click("QuickStart");
    Click("NavSearch");
    ASSERT_EQ(Screen(), "playersearchmenu.mnu");
    ShowFrames(3);
    EXPECT_EQ(Text("NameFilter"), "Any name");
    EXPECT_EQ(Text("SideFilter"), "Any");
    auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_SEARCH"));
    ASSERT_NE(sheet, nullptr);
    auto listed = [&] {
        std::vector<ObjectRef> refs;
        for (std::int32_t row = 0; row < sheet->Rows().RowCount(); ++row)
            refs.push_back(sheet->Rows().GetRowRef(row));
        return refs;
    };
    auto upper = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    };
    auto typeKeys = [&](const std::vector<std::string>& keys) {
        for (const std::string& key : keys) {
            cUI_Element* element = Element(key.c_str());
            ASSERT_NE(element, nullptr) << key;
            element->OnAccept(true, 0.0f);
            element->OnAccept(false, 0.0f);
        }
    };
    const std::vector<ObjectRef> all = listed();
    ASSERT_GT(all.size(), 20u);
    // Four letters of the surname of the last listed player.
    char shortName[64] = {};
    refs::ToPlayer(all.back())->GetShortName(shortName, sizeof shortName);
    const std::string surname = upper(std::string(shortName).substr(std::string(shortName).find(' ') + 1));
    ASSERT_GE(surname.size(), 4u);
    const std::string typed = surname.substr(0, 4);
    std::vector<std::string> keys;
    for (char c : typed) {
        ASSERT_TRUE(c >= 'A' && c <= 'Z') << surname;
        keys.push_back(std::string("Key") + c);
    }
    typeKeys(keys);
    EXPECT_EQ(Text("NameFilter"), typed);
    Press("Search");
    ShowFrames(2);
    const std::vector<ObjectRef> named = listed();
    ASSERT_FALSE(named.empty());
    EXPECT_LT(named.size(), all.size());
    EXPECT_NE(std::find(named.begin(), named.end(), all.back()), named.end());
    for (const ObjectRef& ref : named) {
        const Player* player = refs::ToPlayer(ref);
        char name[64] = {};
        player->GetShortName(name, sizeof name);
        const Club* club = refs::ToClub(player->GetClubRef());
        const bool inName = upper(name).find(typed) != std::string::npos;
        const bool inClub = club && upper(club->GetName()).find(typed) != std::string::npos;
        EXPECT_TRUE(inName || inClub) << name;
    }
    // The name typed away: any name again, and central players only.
    typeKeys({"KeyBack", "KeyBack", "KeyBack", "KeyBack"});
    EXPECT_EQ(Text("NameFilter"), "Any name");
    StepRight("SideFilter");
    EXPECT_EQ(Text("SideFilter"), "Central");
    Press("Search");
    ShowFrames(2);
    const std::vector<ObjectRef> central = listed();
    ASSERT_FALSE(central.empty());
    EXPECT_LT(central.size(), all.size());
    for (const ObjectRef& ref : central) EXPECT_TRUE(IsCentral(refs::ToPlayer(ref)->GetPosition().Code()));
}

// The bid placed from the search results is answered by the selling club
// the next day (message 489, whose second reference is the bid). Opened from
// the inbox it starts the club's talk: the user says he will bid, the bid's
// terms come up on the negotiation screen, each fee step written into the
// offer; the club asks for more, the raised fee satisfies it, and the bid
// moves on to the player, whose reply (message 532: he turns the move down)
// waits in the inbox when the talk is over. His club is stronger than the
// user's (team strength 73 against 63), so he has no chance of wanting to
// talk: he stays at his club, and the reply is his own word, naming that club
// as the one he stays at (not a club turning an offer down).
TEST_F(SampleFlowSearchTest, ABidFromTheSearchIsNegotiatedAndThePlayersReplyArrives) {
    // Every step of the talk and of the bid's terms reads cleanly: the
    // answers, the prompts and the terms inside their boxes.
    LoadFonts();
    std::set<std::string> reading;
    Click("QuickStart");
    const ObjectRef userClub = CurrentUsers()->GetCurrentClubRef();
    Click("NavSearch");
    ShowFrames(3);
    ShowSheetRow("PCSS_SEARCH", 0);
    auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_SEARCH"));
    ASSERT_NE(sheet, nullptr);
    System().SetCurrentScene(Active()->Scene());
    sheet->OnContextAction(false, 0.0f);
    auto* menu = dynamic_cast<ui::cUI_TreeMenu*>(sheet->GetContextMenu());
    ASSERT_NE(menu, nullptr);
    const ObjectRef target = menu->Item(1)->object;
    menu->OnDown(true, 0.0f);
    menu->OnDown(false, 0.0f);
    sheet->OnAccept(false, 0.0f);
    const TransferRecord* bid = CurrentWorld()->Transfers().FindByPlayerAndBuyer(target, userClub);
    ASSERT_NE(bid, nullptr);
    const ObjectRef bidRef = bid->GetOwnRef();
    const ObjectRef seller = bid->GetSeller();
    Settle();
    ASSERT_EQ(Screen(), "bidmademenu.mnu");
    Click("Ok");

    // The next day the club's answer waits in the inbox; OK opens it.
    Click("NavHome");
    Click("NavNextDay");
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    ShowFrames(3);
    auto* inbox = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_INBOX"));
    ASSERT_NE(inbox, nullptr);
    std::int32_t row = -1;
    for (std::int32_t r = 0; r < inbox->Rows().RowCount() && row < 0; ++r) {
        const InboxMessage* m = CurrentWorld()->Informer().GetMessage(inbox->Rows().GetRowRef(r).index);
        if (m && m->id == 489 && m->secondRef == bidRef) row = r;
    }
    ASSERT_GE(row, 0);
    for (std::int32_t r = 0; r < row; ++r) {
        inbox->OnDown(true, 0.0f);
        inbox->OnDown(false, 0.0f);
    }
    ShowFrames(2);
    Press("NavOkay");
    // The talk on the inbox page: its prompt, answers and ANSWER in the
    // place of the message's body and OK.
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    ShowFrames(2);
    AddReadingFaults("talk", reading);
    EXPECT_TRUE(Element("TalkPanel")->IsShown());
    EXPECT_FALSE(Element("MessagePanel")->IsShown());
    EXPECT_TRUE(Offered("Answer"));
    EXPECT_TRUE(Offered("Choice"));
    EXPECT_FALSE(Offered("NavOkay"));
    EXPECT_TRUE(Element("PCSS_INBOX")->IsShown());
    EXPECT_EQ(Text("Choice"), "I would like to make an offer for the player.");
    Press("Answer");
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    ShowFrames(2);
    AddReadingFaults("talk", reading);
    EXPECT_EQ(Text("Prompt"), "We are listening. What are you offering?");
    // The answer is in the spinner as the words come, before any key.
    EXPECT_EQ(Text("Choice"), "Here is what I have in mind.");
    Press("Answer");

    // The bid's terms: the player and the fee, raised in steps of 100,000.
    ASSERT_EQ(Screen(), "negotiationmenu.mnu");
    ShowFrames(2);
    AddReadingFaults("negotiation", reading);
    char shortName[64] = {};
    refs::ToPlayer(target)->GetShortName(shortName, sizeof shortName);
    EXPECT_EQ(Text("Player"), shortName);
    EXPECT_EQ(Digits(Text("Fee")), "2700000");
    // Its one answer names the offer ANSWER sends, and follows the fee.
    EXPECT_EQ(Text("Choice").rfind("I offer a fee of ", 0), 0u) << Text("Choice");
    EXPECT_EQ(Digits(Text("Choice")), "2700000");
    for (int step = 0; step < 15; ++step) StepRight("Fee");
    EXPECT_EQ(Digits(Text("Fee")), "4200000");
    ShowFrames(6);
    EXPECT_EQ(Digits(Text("Choice")), "4200000");
    AddReadingFaults("negotiation, the fee raised", reading);
    Press("Answer");
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    ShowFrames(2);
    AddReadingFaults("talk", reading);
    EXPECT_EQ(Text("Prompt"), "The fee is close, but the payments do not suit us.");
    EXPECT_EQ(Text("Choice"), "I will improve the offer.");
    Press("Answer");
    ASSERT_EQ(Screen(), "negotiationmenu.mnu");
    ShowFrames(2);
    AddReadingFaults("negotiation", reading);
    // The club's last answers ("I will improve the offer.", "Then we have
    // nothing more to discuss.") are not offered here: ANSWER sends the form.
    EXPECT_EQ(Digits(Text("Choice")), "4200000");
    for (int step = 0; step < 15; ++step) StepRight("Fee");
    EXPECT_EQ(Digits(Text("Fee")), "5700000");
    AddReadingFaults("negotiation, the fee raised", reading);
    Press("Answer");
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    ShowFrames(2);
    AddReadingFaults("talk", reading);
    EXPECT_EQ(Text("Prompt"), "That is more like it. You may speak to the player.");
    EXPECT_EQ(Text("Choice"), "Thank you. Goodbye.");
    Press("Answer");
    EXPECT_TRUE(CurrentWorld()->GetUserScriptPlayer()->IsIdle());
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    ShowFrames(2);
    AddReadingFaults("talk", reading);
    EXPECT_FALSE(Element("TalkPanel")->IsShown());
    EXPECT_TRUE(Element("MessagePanel")->IsShown());

    // The player's reply about the agreed bid; no transfer has happened.
    const MessageManager& informer = CurrentWorld()->Informer();
    const std::int32_t reply = informer.FindByIdAndSecondRef(532, bidRef);
    ASSERT_GT(reply, 0);
    EXPECT_EQ(informer.GetMessage(reply)->subject, target);
    EXPECT_EQ(PlayerJoinChance(target, userClub, 0), 0);
    const char* body = informer.GetMessage(reply)->body.GetText();
    EXPECT_EQ(std::string(body ? body : ""), std::string("I am happy at ") + refs::ToClub(seller)->GetName() +
                                                 " and I will not be talking to you about a move.");
    EXPECT_EQ(refs::ToPlayer(target)->GetClubRef(), seller);
    EXPECT_TRUE(reading.empty()) << Listing(reading);
}

// The scout's search screen and the player search each keep their own
// country choice: stepping one leaves the other's as it was, and each
// screen's list or order follows the country it shows. What he looks for
// (the position group, age and side) is the player search's: the same boxes
// on both screens, which SEND gives him.
TEST_F(SampleFlowSearchTest, TheScoutsCountryIsHisScreensOwnAndHisPositionThePlayerSearchs) {
    Click("QuickStart");
    Click("NavSearch");
    ASSERT_EQ(Screen(), "playersearchmenu.mnu");
    ShowFrames(3);
    StepRight("PositionFilter");
    // Any, then the user's country, then another.
    StepRight("ClubCountryFilter");
    StepRight("ClubCountryFilter");
    const std::string searchCountry = Text("ClubCountryFilter");
    Click("NavHome");
    Scout* scout = ScoutMenuRowTaken(3);
    ASSERT_NE(scout, nullptr);
    ASSERT_EQ(Screen(), "scoutsearchmenu.mnu");
    ShowFrames(3);
    // His list starts on the user's own country, whatever the search shows.
    const Club* club = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
    ASSERT_NE(club, nullptr);
    const std::string home = refs::ToCountry(club->m_country)->GetName();
    ASSERT_NE(searchCountry, home);
    EXPECT_EQ(Text("ScoutCountry"), home);
    EXPECT_EQ(Text("ScoutPosition"), "Goalkeeper");
    // A third country for him.
    for (int step = 0; step < 4 && (Text("ScoutCountry") == home || Text("ScoutCountry") == searchCountry);
         ++step)
        StepRight("ScoutCountry");
    const std::string scoutCountry = Text("ScoutCountry");
    ASSERT_NE(scoutCountry, home);
    ASSERT_NE(scoutCountry, searchCountry);
    Press("Send");
    ASSERT_EQ(Screen(), "staffmenu.mnu");
    EXPECT_STREQ(refs::ToCountry(scout->country)->GetName(), scoutCountry.c_str());
    EXPECT_EQ(scout->positionFilter, 4);  // goalkeepers
    // The search shows and lists by its own country again.
    Click("NavHome");
    Click("NavSearch");
    ASSERT_EQ(Screen(), "playersearchmenu.mnu");
    ShowFrames(3);
    EXPECT_EQ(Text("ClubCountryFilter"), searchCountry);
    auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_SEARCH"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_GT(sheet->Rows().RowCount(), 0);
    for (std::int32_t row = 0; row < sheet->Rows().RowCount(); ++row) {
        const Player* player = refs::ToPlayer(sheet->Rows().GetRowRef(row));
        const Club* at = player ? refs::ToClub(player->GetClubRef()) : nullptr;
        ASSERT_NE(at, nullptr) << row;
        EXPECT_STREQ(refs::ToCountry(at->m_country)->GetName(), searchCountry.c_str()) << row;
    }
}

}  // namespace
}  // namespace varnok::frontend
