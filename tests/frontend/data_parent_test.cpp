// Lists and fields whose data parent is another element follow the parent's
// chosen row at once: on every screen of the sample with a data parent, the
// parent is moved as a person moves it (a list by its Down key and by a
// click on a row, a spinner by its Right key) and, one frame later, the
// child shows what the world holds for the row now chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/fixture.h"
#include "frontend/choice_fields.h"
#include "frontend/person_search_filters.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "people/club.h"
#include "people/staff.h"
#include "tests/frontend/sample_flow_fixture.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"
#include "ui/elements/list_view.h"
#include "ui/elements/select_box.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/input_dispatch.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/main_countries.h"
#include "world/object_resolve.h"

namespace varnok::frontend {
namespace {

// The hub's group of the user's own screens; its second row opens the club
// browser.
constexpr std::int32_t kClubScreensKind = 7;
constexpr std::int32_t kClubBrowserRow = 1;
// The hub's competitions of a country.
constexpr std::int32_t kCountryCompetitionsKind = 6;

std::vector<ObjectRef> Rows(ui::UIP_LISTVIEW& sheet) {
    std::vector<ObjectRef> rows;
    for (std::int32_t i = 0; i < sheet.Rows().RowCount(); ++i) rows.push_back(sheet.Rows().GetRowRef(i));
    return rows;
}

std::string Named(const std::vector<ObjectRef>& clubs) {
    std::string out;
    for (const ObjectRef& ref : clubs) {
        const Club* club = ref.type == ObjectType::kClub ? refs::ToClub(ref) : nullptr;
        out += club ? std::string(club->GetName()) + ", " : "(not a club), ";
    }
    return out;
}

class DataParentTest : public SampleFlowFixture {
protected:
    void SetUp() override {
        SampleFlowFixture::SetUp();
        // The browser's choices are the program's: none from an earlier game.
        BrowserSettings = BrowserChoice{};
    }
    // The hub's row `row` of the tree kind `kind` taken: the screen it opens.
    void HubJump(std::int32_t kind, std::int32_t row) {
        std::unique_ptr<ui::cUI_TreeMenu> menu(ui::CreateTreeMenu(kind, nullptr, nullptr));
        ASSERT_NE(menu, nullptr);
        ASSERT_LT(row, menu->ItemCount());
        for (std::int32_t i = 0; i < row; ++i) menu->OnDown(true, 1.0f);
        menu->OnAccept(false, 0.0f);
        Settle();
        ShowFrames(3);
    }
    ui::UIP_LISTVIEW* Sheet(const char* name) { return dynamic_cast<ui::UIP_LISTVIEW*>(Element(name)); }

    // Down pressed and released on the list with the focus, as the keys
    // reach it, then one frame.
    void KeyDown(ui::UIP_LISTVIEW& sheet) {
        System().SetCurrentScene(Active()->Scene());
        Active()->Scene()->FocusList().SetFocus(&sheet);
        ASSERT_EQ(ui::Input().focused, &sheet);
        ShowFrames(1);
        ui::DispatchInput(ui::kActionDown, 1, 0, 0, 1.0f);
        ui::DispatchInput(ui::kActionDown, 0, 0, 0, 1.0f);
        ShowFrames(1);
    }
    // Right (or Left) pressed and released on the spinner with the focus, as
    // the keys reach it, then one frame.
    void KeyStep(const char* name, std::int32_t action) {
        ui::cUI_Element* box = Element(name);
        ASSERT_NE(box, nullptr) << name;
        System().SetCurrentScene(Active()->Scene());
        Active()->Scene()->FocusList().SetFocus(box);
        ASSERT_EQ(ui::Input().focused, box);
        ui::DispatchInput(action, 1, 0, 0, 1.0f);
        ui::DispatchInput(action, 0, 0, 0, 1.0f);
        ShowFrames(1);
    }
    // A click (press and release of the left button) on the list's row `row`
    // (counted from the top row shown), as the view hands it to the list
    // under the pointer, then one frame.
    void ClickRow(ui::UIP_LISTVIEW& sheet, std::int32_t row) {
        System().SetCurrentScene(Active()->Scene());
        const float x = -sheet.GetWidth() / 2.0f + 8.0f;
        const float y = -sheet.GetHeight() / 2.0f + static_cast<float>(sheet.TitleHeight()) +
                        static_cast<float>(sheet.CellHeight()) * (static_cast<float>(row) + 0.5f);
        const ui::Float3 point = sheet.ScreenPoint(x, y);
        std::int32_t hitRow = -1;
        ASSERT_TRUE(sheet.CellAt(point, nullptr, &hitRow));
        ASSERT_EQ(hitRow, row);
        sheet.OnMouseButton(true, 1.0f, point);
        sheet.OnMouseButton(false, 1.0f, point);
        ShowFrames(1);
    }
    // A click on the right arrow of a spinner, as the view hands it over,
    // then two frames.
    void ClickRightArrow(const char* name) {
        auto* box = dynamic_cast<ui::UIP_SELECTBOX*>(Element(name));
        ASSERT_NE(box, nullptr) << name;
        System().SetCurrentScene(Active()->Scene());
        ui::Float3 point = box->GetWorldPosition(false);
        point.x += box->GetScaledWidth() / 2.0f - 10.0f;
        box->OnMouseButton(true, 1.0f, point);
        box->OnMouseButton(false, 1.0f, point);
        ShowFrames(2);
    }
    // Days passed as the main loop passes them.
    void PassDays(std::int32_t days) {
        GameWorld* world = CurrentWorld();
        ASSERT_NE(world, nullptr);
        for (std::int32_t day = 0; day < days; ++day) {
            world->Clock().SetTarget(world->Clock().GetMinutes() + kMinutesPerDay);
            for (int run = 0; run < 16 && world->Clock().GetTarget() != 0; ++run) world->WorkerTick();
        }
    }
    // The row the list's cursor stands on.
    static ObjectRef Chosen(ui::UIP_LISTVIEW& sheet) {
        return sheet.Rows().GetRowRef(sheet.ItemPosition() + sheet.GetCursorY());
    }
};

// The clubs of a league, from the league's own list of its clubs.
std::set<std::uint16_t> ClubsOf(ObjectRef league) {
    std::set<std::uint16_t> clubs;
    const CompetitionDefinition* definition = refs::ToCompetition(league);
    if (!definition) return clubs;
    RefList listed;
    definition->ListClubs(listed);
    for (const ObjectRef& club : listed)
        if (club.type == ObjectType::kClub) clubs.insert(club.index);
    return clubs;
}

TEST_F(DataParentTest, TheClubBrowsersClubsFollowTheLeagueMovedToByKeyAndClick) {
    Click("QuickStart");
    HubJump(kClubScreensKind, kClubBrowserRow);
    ASSERT_EQ(Screen(), "clubbrowsermenu.mnu");
    const Club* own = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
    ASSERT_NE(own, nullptr);
    // The country spinner stepped to the user's country.
    for (int step = 0; step < 20 && !(BrowserSettings.country == own->m_country); ++step)
        StepRight("BrowserCountry");
    ASSERT_EQ(BrowserSettings.country, own->m_country);
    ui::UIP_LISTVIEW* leagues = Sheet("PCSS_COMPETITIONS");
    ui::UIP_LISTVIEW* clubs = Sheet("PCSS_CLUBS");
    ASSERT_TRUE(leagues && clubs);
    ASSERT_GE(leagues->Rows().RowCount(), 2);
    auto expectClubsOfChosen = [&](const char* how) {
        const ObjectRef league = Chosen(*leagues);
        const std::vector<ObjectRef> shown = Rows(*clubs);
        const std::set<std::uint16_t> wanted = ClubsOf(league);
        std::set<std::uint16_t> listed;
        for (const ObjectRef& row : shown)
            if (row.type == ObjectType::kClub) listed.insert(row.index);
        EXPECT_EQ(listed, wanted) << how << ": " << refs::ToCompetition(league)->GetName()
                                  << " chosen, listed " << Named(shown);
        EXPECT_EQ(shown.size(), wanted.size()) << how;
    };
    expectClubsOfChosen("entered");
    KeyDown(*leagues);
    expectClubsOfChosen("Down");
    ClickRow(*leagues, 0);
    expectClubsOfChosen("a click on the first league");
    ClickRow(*leagues, 1);
    expectClubsOfChosen("a click on the second league");
}

// The club browser's country box and its leagues agree on every road: a
// country chosen in one game that the next game does not offer (the title's
// quick start plays seven countries, a new game five), a saved game of the
// other kind loaded, and the country moved by a click on an arrow and by
// the Right and Left keys. Each time the box reads one of the game's
// countries by name (or "any"), and every league listed is of that country
// (none for "any") and every club listed plays in it.
TEST_F(DataParentTest, TheClubBrowsersCountryAndLeaguesAgreeAcrossGamesLoadsAndMoves) {
    const test::TempDir folder;
    SetSlotFolder(folder.path().string());
    auto upper = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    };
    // The country the box reads (in capitals or not), found by its name
    // among the game's active countries; empty for "any".
    auto readCountry = [&](const std::string& how) {
        const std::string shown = upper(Text("BrowserCountry"));
        if (shown == upper(LanguageText(kAnyString))) return ObjectRef{};
        RefList active;
        ListActiveCountries(active);
        for (const ObjectRef& ref : active) {
            const Country* country = refs::ToCountry(ref);
            if (country && upper(country->GetName()) == shown) return ref;
        }
        ADD_FAILURE() << how << ": the box reads \"" << shown << "\", no country of the game";
        return ObjectRef{};
    };
    auto expectAgree = [&](const std::string& how) -> ObjectRef {
        ui::UIP_LISTVIEW* leagues = Sheet("PCSS_COMPETITIONS");
        ui::UIP_LISTVIEW* clubs = Sheet("PCSS_CLUBS");
        EXPECT_TRUE(leagues && clubs) << how;
        if (!leagues || !clubs) return ObjectRef{};
        const ObjectRef country = readCountry(how);
        const std::vector<ObjectRef> listed = Rows(*leagues);
        if (country.index == 0) {
            EXPECT_TRUE(listed.empty()) << how << ": leagues listed under \"any\"";
        }
        for (const ObjectRef& row : listed) {
            const CompetitionDefinition* league = refs::ToCompetition(row);
            EXPECT_TRUE(league && league->Country() == country)
                << how << ": " << (league ? league->GetName() : "(no league)") << " listed under "
                << Text("BrowserCountry");
        }
        for (const ObjectRef& row : Rows(*clubs)) {
            const Club* club = row.IsClub() ? refs::ToClub(row) : nullptr;
            const CompetitionDefinition* league = club ? refs::ToCompetition(club->m_league) : nullptr;
            if (country.index == 0) continue;
            EXPECT_TRUE(league && league->Country() == country)
                << how << ": " << (club ? club->GetName() : "(no club)") << " listed under "
                << Text("BrowserCountry");
        }
        return country;
    };
    auto toBrowser = [&] {
        HubJump(kClubScreensKind, kClubBrowserRow);
        ASSERT_EQ(Screen(), "clubbrowsermenu.mnu");
    };

    // The title's quick start, saved; the box stepped through its countries
    // to Castelvera.
    const ObjectRef gone(country::kCastelvera, ObjectType::kCountry);
    Click("QuickStart");
    Click("NavSave");
    ShowFrames(2);
    Click("Save");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    ASSERT_NO_FATAL_FAILURE(toBrowser());
    expectAgree("the quick start's browser");
    for (int step = 0; step < 20 && !(readCountry("Right") == gone); ++step) {
        StepRight("BrowserCountry");
        expectAgree("Right, step " + std::to_string(step));
    }
    ASSERT_EQ(readCountry("stepped"), gone);
    ASSERT_FALSE(Rows(*Sheet("PCSS_COMPETITIONS")).empty());

    // A new game whose job is taken on the new-game screen, which plays four
    // countries, without that one.
    Click("NavHome");
    QuitToTitle();
    Click("NewGame");
    ASSERT_EQ(Screen(), "newgamemenu.mnu");
    ShowFrames(2);
    Click("TakeJob");
    Settle();
    ASSERT_EQ(Screen(), "homemenu.mnu");
    RefList active;
    ListActiveCountries(active);
    ASSERT_EQ(std::find(active.begin(), active.end(), gone), active.end()) << "the new game plays it";
    ASSERT_NO_FATAL_FAILURE(toBrowser());
    expectAgree("a new game without the country chosen before");
    ClickRightArrow("BrowserCountry");
    const ObjectRef clicked = expectAgree("a click on the right arrow");
    EXPECT_NE(clicked.index, 0);
    KeyStep("BrowserCountry", ui::kActionRight);
    const ObjectRef right = expectAgree("Right");
    EXPECT_NE(right, clicked);
    KeyStep("BrowserCountry", ui::kActionLeft);
    EXPECT_EQ(expectAgree("Left"), clicked);
    for (int step = 0; step < 20; ++step) KeyStep("BrowserCountry", ui::kActionRight);
    expectAgree("Right to the last country");

    // The quick start's game loaded from home, and a new quick start from
    // the title: each country the box steps to agrees with its leagues, and
    // the quick start offers the country chosen first again.
    for (const bool loaded : {true, false}) {
        const std::string road = loaded ? "the loaded game" : "a new quick start";
        Click("NavHome");
        if (loaded) {
            Click("NavLoad");
            ASSERT_EQ(Screen(), "loadmenu.mnu");
            ShowFrames(2);
            Click("Load");
        } else {
            QuitToTitle();
            Click("QuickStart");
        }
        ASSERT_EQ(Screen(), "homemenu.mnu") << road;
        ASSERT_NO_FATAL_FAILURE(toBrowser());
        expectAgree(road);
        std::set<std::uint16_t> seen;
        for (int step = 0; step < 20; ++step) {
            KeyStep("BrowserCountry", ui::kActionRight);
            if (!seen.insert(expectAgree(road + ", Right, step " + std::to_string(step)).index).second) break;
        }
        if (!loaded) {
            EXPECT_TRUE(seen.count(gone.index)) << "the quick start does not offer the country again";
        }
    }
}

// The scout's watch: the clubs follow the league moved to by a key and by a
// click, and WATCH gives him the club then highlighted, of that league.
TEST_F(DataParentTest, TheScoutsWatchListsAndGivesAClubOfTheLeagueMovedTo) {
    Click("QuickStart");
    Scout* scout = ScoutMenuRowTaken(4);
    ASSERT_NE(scout, nullptr);
    ASSERT_EQ(Screen(), "scoutwatchmenu.mnu");
    ShowFrames(3);
    const Club* own = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
    ASSERT_NE(own, nullptr);
    for (int step = 0; step < 20 && !(BrowserSettings.country == own->m_country); ++step)
        StepRight("BrowserCountry");
    ASSERT_EQ(BrowserSettings.country, own->m_country);
    ui::UIP_LISTVIEW* leagues = Sheet("PCSS_COMPETITIONS");
    ui::UIP_LISTVIEW* clubs = Sheet("PCSS_CLUBS");
    ASSERT_TRUE(leagues && clubs);
    ASSERT_GE(leagues->Rows().RowCount(), 2);
    auto expectClubsOfChosen = [&](const char* how) {
        const std::set<std::uint16_t> wanted = ClubsOf(Chosen(*leagues));
        std::set<std::uint16_t> listed;
        for (const ObjectRef& row : Rows(*clubs))
            if (row.type == ObjectType::kClub) listed.insert(row.index);
        EXPECT_EQ(listed, wanted) << how;
    };
    KeyDown(*leagues);
    expectClubsOfChosen("Down");
    ClickRow(*leagues, 0);
    expectClubsOfChosen("a click on the first league");
    ClickRow(*leagues, 1);
    expectClubsOfChosen("a click on the second league");
    // The third club of the second league, moved to by the keys.
    KeyDown(*clubs);
    KeyDown(*clubs);
    const ObjectRef club = Chosen(*clubs);
    ASSERT_TRUE(club.IsClub());
    EXPECT_EQ(ClubsOf(Chosen(*leagues)).count(club.index), 1u);
    Press("Watch");
    ASSERT_EQ(Screen(), "staffmenu.mnu");
    EXPECT_EQ(scout->club, club);
}

// A cup's screen: the fixtures follow the round moved to in the rounds,
// by a key and by a click: each listed is a fixture of the round chosen.
TEST_F(DataParentTest, ACupsFixturesFollowTheRoundMovedTo) {
    Click("QuickStart");
    PassDays(100);
    const Club* own = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
    ASSERT_NE(own, nullptr);
    // The Albrenn Cup's row of the competitions of the user's country, on
    // the hub: its quarter-finals are drawn in September.
    const ObjectRef cup(40, ObjectType::kCupDefinition);
    ui::cUI_TreeItem country;
    country.object = refs::ToCompetition(own->m_league)->Country();
    std::unique_ptr<ui::cUI_TreeMenu> menu(ui::CreateTreeMenu(kCountryCompetitionsKind, nullptr, &country));
    ASSERT_NE(menu, nullptr);
    std::int32_t row = 0;
    while (row < menu->ItemCount() && !(menu->Item(row)->object == cup)) ++row;
    ASSERT_LT(row, menu->ItemCount());
    for (std::int32_t i = 0; i < row; ++i) menu->OnDown(true, 1.0f);
    menu->OnAccept(false, 0.0f);
    Settle();
    ASSERT_EQ(Screen(), "cupmenu.mnu");
    ShowFrames(3);
    ui::UIP_LISTVIEW* rounds = Sheet("CupRounds");
    ui::UIP_LISTVIEW* fixtures = Sheet("RoundFixtures");
    ASSERT_TRUE(rounds && fixtures);
    ASSERT_GE(rounds->Rows().RowCount(), 2);
    // Each fixture listed is one of the cup's, of the round whose
    // competition the rounds' chosen row holds.
    auto roundFixtures = [&](const char* how) -> std::int32_t {
        const ObjectRef round = Chosen(*rounds);
        std::int32_t count = 0;
        for (const ObjectRef& ref : Rows(*fixtures)) {
            const Fixture* fixture = refs::ToFixture(ref);
            EXPECT_NE(fixture, nullptr) << how;
            if (!fixture) continue;
            EXPECT_EQ(fixture->GetDefinitionRef(), cup) << how;
            EXPECT_EQ(fixture->GetCompetitionRef(), round) << how;
            ++count;
        }
        return count;
    };
    const std::int32_t drawn = roundFixtures("entered");
    ASSERT_GT(drawn, 0) << "the first round is not drawn";
    KeyDown(*rounds);
    const std::int32_t second = roundFixtures("Down");
    ClickRow(*rounds, 0);
    EXPECT_EQ(roundFixtures("a click on the first round"), drawn);
    ClickRow(*rounds, 1);
    EXPECT_EQ(roundFixtures("a click on the second round"), second);
}

// The inbox: the message's text and its OK and NO follow the message moved
// to, by a key and by a click.
TEST_F(DataParentTest, TheInboxsMessageAndItsAnswersFollowTheRowMovedTo) {
    Click("QuickStart");
    PassDays(3);
    Click("NavInbox");
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    ShowFrames(3);
    ui::UIP_LISTVIEW* inbox = Sheet("PCSS_INBOX");
    ASSERT_NE(inbox, nullptr);
    ASSERT_GE(inbox->Rows().RowCount(), 2);
    const MessageManager& informer = CurrentWorld()->Informer();
    auto expectMessageOfChosen = [&](const char* how) {
        const ObjectRef chosen = Chosen(*inbox);
        EXPECT_EQ(Element("val_body")->GetSelectedRef(), chosen) << how;
        const InboxMessage* message = informer.GetMessage(chosen.index);
        ASSERT_NE(message, nullptr) << how;
        EXPECT_NE(Text("val_body"), " ") << how;
        for (const char* answer : {"NavOkay", "NavSecond"})
            EXPECT_EQ(Element(answer)->GetNavStore().ResolveContext(), chosen) << how << " " << answer;
    };
    expectMessageOfChosen("entered");
    const std::string first = Text("val_body");
    KeyDown(*inbox);
    expectMessageOfChosen("Down");
    ClickRow(*inbox, 0);
    expectMessageOfChosen("a click on the first message");
    EXPECT_EQ(Text("val_body"), first);
    ClickRow(*inbox, 1);
    expectMessageOfChosen("a click on the second message");
}

// The new game: the leagues follow the country and the clubs the league,
// each stepped by a click on its right arrow and by its Right key.
TEST_F(DataParentTest, TheNewGamesLeaguesAndClubsFollowTheCountryAndLeagueSteppedTo) {
    Click("NewGame");
    ASSERT_EQ(Screen(), "newgamemenu.mnu");
    ShowFrames(2);
    auto expectClubOfLeague = [&](const char* how) {
        const Club* club = refs::ToClub(GetLoggedUser().clubRef);
        const CompetitionDefinition* league = refs::ToCompetition(Element("LeagueList")->GetSelectedRef());
        ASSERT_TRUE(club && league) << how;
        EXPECT_EQ(club->m_league, league->GetRef()) << how;
        EXPECT_EQ(Text("LeagueList"), league->GetName()) << how;
        EXPECT_EQ(league->Country(), GetLoggedUser().countryRef) << how;
    };
    expectClubOfLeague("entered");
    ClickRightArrow("LeagueList");
    expectClubOfLeague("a click on the league's arrow");
    const ObjectRef second = GetLoggedUser().clubRef;
    StepRight("ClubList");
    expectClubOfLeague("Right on the clubs");
    EXPECT_NE(GetLoggedUser().clubRef, second);
    StepLeft("LeagueList");
    expectClubOfLeague("Left on the leagues");
}

// Every scene of the sample with a data parent, and where the child's
// following it is shown: the screens whose parent a person moves are moved
// by the tests above (or, for a spinner of slots, by the saves' tests); the
// others' parent is the screen's own object, fixed while the screen is on.
struct ParentedScreen {
    const char* scene;
    const char* shown;
};
constexpr ParentedScreen kParentedScreens[] = {
    {"clubbrowsermenu", "the clubs follow the leagues: TheClubBrowsersClubsFollow..."},
    {"scoutwatchmenu", "the clubs follow the leagues, WATCH the clubs: TheScoutsWatch..."},
    {"cupmenu", "the fixtures follow the rounds: ACupsFixtures...; the rounds the cup named"},
    {"inboxmenu", "the message and OK and NO follow the list: TheInboxsMessage..."},
    {"newgamemenu", "the leagues follow the country, the clubs the league: TheNewGames..."},
    {"loadmenu", "the slot's club, manager and date follow the slot spinner: SampleFlowSavesTest"},
    {"savemenu", "the slot's club, manager and date follow the slot spinner: SampleFlowSavesTest"},
    {"friendlymenu", "the title names the clubs list's page: SampleFlowHomeTest"},
    {"matchmenu", "the goal and card pop-ups name their player: MatchDayFlowTest"},
    {"resultsmenu", "the day's fixtures of the competition the question found"},
    {"stadiummenu", "the stadium of the club the attendance names"},
    {"tablemenu", "the table and scorers of the league named: CurrentScreensTest"},
};

TEST(DataParentScreensTest, EverySceneWithADataParentIsNamedWithWhereItIsFollowed) {
    std::set<std::string> parented, named;
    for (const auto& entry : std::filesystem::directory_iterator(test::SceneSourceFolder())) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find("m_nds_data_parent") != std::string::npos)
            parented.insert(entry.path().stem().string());
    }
    for (const ParentedScreen& screen : kParentedScreens) named.insert(screen.scene);
    EXPECT_EQ(parented, named);
}

}  // namespace
}  // namespace varnok::frontend
