// The game's screens show the world as it is now. Each main screen is left
// open while days pass, as the next-day button and fast-forward pass them,
// and then compared, text by text and list cell by list cell, with the same
// screen drawn afresh (left and entered again, a new scene). The hub's
// competitions each show the competition chosen, not the user's league.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "frontend/core_step.h"
#include "frontend/field_text.h"
#include "people/club.h"
#include "tests/support/sample_flow_session.h"
#include "ui/elements/data_field.h"
#include "ui/elements/element_id.h"
#include "ui/elements/list_view.h"
#include "ui/elements/row_source.h"
#include "ui/elements/sheet_column.h"
#include "ui/elements/tree_menu.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok::frontend {
namespace {

using ui::cUI_Element;

constexpr std::int32_t kCountryCompetitionsKind = 6;
constexpr std::int32_t kCellRowsCompared = 12;

class CurrentScreensTest : public SampleFlowSession {
protected:
    // The text a named element of the open menu shows.
    std::string Text(const char* name) {
        cUI_Element* element = Element(name);
        const char* text = element ? element->GetText() : nullptr;
        return text ? std::string(text) : std::string("(none)");
    }

    // Every text the open screen shows (texts, and the cells of its lists'
    // first rows as drawing them asks them), keyed by element and cell.
    std::map<std::string, std::string> ShownTexts() {
        ShowFrames(12);
        std::map<std::string, std::string> texts;
        ui::cUI_Scene* scene = Active() ? Active()->Scene() : nullptr;
        if (!scene) return texts;
        for (cUI_Element* e : scene->TreeOrder()) {
            if (!ui::IsShownWithAncestors(*e)) continue;
            if (e->Kind() == ui::kKindText && e->GetText()) texts[e->Name()] = e->GetText();
            auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(e);
            if (!sheet) continue;
            const std::int32_t rows = sheet->GetRowSource() ? sheet->GetRowSource()->RowCount() : 0;
            texts[e->Name() + " rows"] = std::to_string(rows);
            for (std::int32_t row = 0; row < rows && row < kCellRowsCompared; ++row) {
                for (std::int32_t x = 0; x < sheet->ColumnCount(); ++x) {
                    ui::UIP_COLUMN* column = sheet->GetColumn(x);
                    auto* cell = dynamic_cast<ui::UIP_TEXT_FIELD*>(sheet->GetCell(x, row));
                    if (!column || !cell) continue;
                    cell->RefreshData(row, column->ColumnIndex());
                    texts[e->Name() + " cell " + std::to_string(x) + "," + std::to_string(row)] =
                        cell->Text();
                }
            }
        }
        return texts;
    }

    // Whole days passed by the core worker while the open screen stays
    // open, as the next-day question asks for them.
    void PassDays(std::int32_t days) {
        GameWorld* world = CurrentWorld();
        ASSERT_NE(world, nullptr);
        for (std::int32_t day = 0; day < days; ++day) {
            const std::uint32_t target = world->Clock().GetMinutes() + 1440;
            world->Clock().SetTarget(target);
            for (int frame = 0; frame < 40 && world->Clock().GetMinutes() < target; ++frame) Frames(1);
            ASSERT_GE(world->Clock().GetMinutes(), target);
        }
    }
};

// Every text and list cell of each main screen, after days passed on it,
// reads as the same screen drawn afresh: home's date, its league position
// and next match, the inbox's rows, the squad's figures, the tables and
// fixtures, the finances and the fact file.
TEST_F(CurrentScreensTest, EveryMainScreenShowsTheWorldOfTodayAfterDaysPassOnIt) {
    Click("QuickStart");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    struct Case {
        const char* go;  // home's way there; null: home itself
        const char* back;
    };
    const std::vector<Case> cases = {
        {nullptr, "NavSquad"},      {"NavInbox", "NavHome"},    {"NavSquad", "NavHome"},
        {"NavTable", "NavHome"},    {"NavFixtures", "NavHome"}, {"NavFinances", "NavHome"},
        {"NavTraining", "NavHome"}, {"NavStaff", "NavHome"},    {"NavFactfile", "NavHome"},
        {"NavTactics", "NavHome"},  {"NavMatch", "NavHome"},
    };
    std::ostringstream stale;
    std::int32_t compared = 0;
    // The days reach past the first league matches, so that the positions,
    // results and the table move.
    for (std::int32_t round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            if (c.go) Click(c.go);
            const std::string screen = Screen();
            ShownTexts();
            PassDays(round == 0 ? 3 : 20);
            if (HasFatalFailure()) return;
            const std::map<std::string, std::string> shown = ShownTexts();
            // Drawn afresh: left (the node closes) and entered again.
            Click(c.back);
            if (c.go) {
                Click(c.go);
            } else {
                Click("NavHome");
            }
            ASSERT_EQ(Screen(), screen);
            const std::map<std::string, std::string> fresh = ShownTexts();
            for (const auto& [name, text] : fresh) {
                ++compared;
                const auto old = shown.find(name);
                const std::string before = old == shown.end() ? "(not shown)" : old->second;
                if (before != text)
                    stale << screen << " " << name << ": \"" << before << "\", afresh \"" << text << "\"\n";
            }
            if (c.go) Click(c.back);
            ASSERT_EQ(Screen(), "homemenu.mnu");
        }
    }
    EXPECT_GT(compared, 300);
    EXPECT_TRUE(stale.str().empty()) << stale.str();
}

// The hub's competitions of a country: a row of another division enters the
// table of that division (its name, its clubs), a cup's row the cup's own
// screen (its name, its rounds), each on the menus' backdrop; the table's
// title names the whole manager.
TEST_F(CurrentScreensTest, EachCompetitionOfTheHubShowsItsOwnNameAndClubs) {
    Click("QuickStart");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    const Club* club = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
    ASSERT_NE(club, nullptr);
    ui::cUI_TreeItem country;
    country.object = refs::ToCompetition(club->m_league)->Country();
    std::unique_ptr<ui::cUI_TreeMenu> list(ui::CreateTreeMenu(kCountryCompetitionsKind, nullptr, &country));
    ASSERT_NE(list, nullptr);
    std::int32_t leagues = 0;
    std::int32_t cups = 0;
    for (std::int32_t row = 0; row < list->ItemCount(); ++row) {
        // Each row chosen in a list opened afresh, as the hub opens it.
        std::unique_ptr<ui::cUI_TreeMenu> menu(
            ui::CreateTreeMenu(kCountryCompetitionsKind, nullptr, &country));
        ASSERT_NE(menu, nullptr);
        const ObjectRef chosen = menu->Item(row)->object;
        const CompetitionDefinition* definition = refs::ToCompetition(chosen);
        ASSERT_NE(definition, nullptr) << row;
        for (std::int32_t i = 0; i < row; ++i) menu->OnDown(true, 1.0f);
        menu->OnAccept(false, 0.0f);
        Settle();
        SCOPED_TRACE(definition->GetName());
        ASSERT_NE(Element("Backdrop"), nullptr) << Screen();
        ShowFrames(12);
        if (chosen.type == ObjectType::kLeagueDefinition) {
            ++leagues;
            ASSERT_EQ(Screen(), "tablemenu.mnu");
            EXPECT_EQ(Text("League"), definition->GetName());
            EXPECT_EQ(Text("Manager"),
                      std::string(GetLoggedUser().firstName) + " " + GetLoggedUser().surname);
            const ui::cUI_SheetSource* rows = Element("LeagueTable")->GetRowSource();
            const Competition* competition = definition->GetCompetition();
            ASSERT_NE(competition, nullptr);
            ASSERT_NE(rows, nullptr);
            EXPECT_EQ(rows->RowCount(), competition->GetCurrentTable().RowCount());
            for (std::int32_t r = 0; r < rows->RowCount(); ++r)
                EXPECT_TRUE(competition->GetCurrentTable().ContainsClub(rows->GetRowRef(r))) << r;
        } else {
            ++cups;
            ASSERT_EQ(chosen.type, ObjectType::kCupDefinition);
            ASSERT_EQ(Screen(), "cupmenu.mnu");
            EXPECT_EQ(Text("Competition"), definition->GetName());
            EXPECT_NE(Element("CupRounds"), nullptr);
            EXPECT_NE(Element("RoundFixtures"), nullptr);
        }
        Click("NavHome");
        ASSERT_EQ(Screen(), "homemenu.mnu");
    }
    EXPECT_GE(leagues, 2);
    EXPECT_GE(cups, 1);
}

// A cup's screen before its draw and after it, through the hub's
// competitions: every round is named ("Quarter-finals"; the Continental
// Champions Cup's two groups "Group 1" and "Group 2", not the cup's name
// twice) with its draw "To come", where the rows once stood blank; once the
// Albrenn Cup's quarter-finals are drawn (September) their draw reads
// "Made" and the round shows its fixtures, each between two clubs of the
// cup.
TEST_F(CurrentScreensTest, ACupsScreenNamesItsRoundsBeforeTheDrawAndShowsTheDrawnRound) {
    Click("QuickStart");
    const Club* club = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
    ASSERT_NE(club, nullptr);
    const ObjectRef home = refs::ToCompetition(club->m_league)->Country();
    using Rows = std::vector<std::pair<std::string, std::string>>;
    // The cup's screen opened from its row of the competitions of the
    // country (none: all countries); its rounds' names and draws.
    auto openCup = [&](std::uint16_t id, ObjectRef country) {
        ui::cUI_TreeItem item;
        item.object = country;
        std::unique_ptr<ui::cUI_TreeMenu> menu(ui::CreateTreeMenu(kCountryCompetitionsKind, nullptr, &item));
        ASSERT_NE(menu, nullptr);
        std::int32_t row = 0;
        while (row < menu->ItemCount() &&
               !(menu->Item(row)->object == ObjectRef(id, ObjectType::kCupDefinition)))
            ++row;
        ASSERT_LT(row, menu->ItemCount()) << id;
        for (std::int32_t i = 0; i < row; ++i) menu->OnDown(true, 1.0f);
        menu->OnAccept(false, 0.0f);
        Settle();
        ASSERT_EQ(Screen(), "cupmenu.mnu");
        ShowFrames(12);
    };
    auto rounds = [&]() {
        Rows shown;
        auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Element("CupRounds"));
        const ui::cUI_SheetSource* source = sheet ? sheet->GetRowSource() : nullptr;
        for (std::int32_t row = 0; source && row < source->RowCount(); ++row) {
            std::string cells[2];
            for (std::int32_t x = 0; x < 2; ++x) {
                auto* cell = dynamic_cast<ui::UIP_TEXT_FIELD*>(sheet->GetCell(x, row));
                if (!cell) continue;
                cell->RefreshData(row, sheet->GetColumn(x)->ColumnIndex());
                cells[x] = cell->Text();
            }
            shown.emplace_back(cells[0], cells[1]);
        }
        return shown;
    };
    const std::string toCome = "To come";
    openCup(31, ObjectRef{});
    if (HasFatalFailure()) return;
    EXPECT_EQ(Text("Competition"), "Continental Champions Cup");
    EXPECT_EQ(rounds(),
              (Rows{{"Group 1", toCome}, {"Group 2", toCome}, {"Semi-finals", toCome}, {"Final", toCome}}));
    Click("NavHome");
    openCup(40, home);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Text("Competition"), "Albrenn Cup");
    EXPECT_EQ(rounds(), (Rows{{"Quarter-finals", toCome}, {"Semi-finals", toCome}, {"Final", toCome}}));
    const ui::cUI_SheetSource* fixtures = Element("RoundFixtures")->GetRowSource();
    EXPECT_TRUE(!fixtures || fixtures->RowCount() == 0);
    Click("NavHome");

    PassDays(100);
    if (HasFatalFailure()) return;
    openCup(40, home);
    if (HasFatalFailure()) return;
    const Rows drawn = rounds();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], (std::pair<std::string, std::string>{"Quarter-finals", "Made"}));
    fixtures = Element("RoundFixtures")->GetRowSource();
    ASSERT_NE(fixtures, nullptr);
    ASSERT_GT(fixtures->RowCount(), 0);
    for (std::int32_t r = 0; r < fixtures->RowCount(); ++r) {
        const Fixture* fixture = refs::ToFixture(fixtures->GetRowRef(r));
        ASSERT_NE(fixture, nullptr) << r;
        EXPECT_EQ(fixture->GetDefinitionRef(), ObjectRef(40, ObjectType::kCupDefinition)) << r;
    }
}

// MY FACTFILE names whose it is: the manager's whole name and his club.
TEST_F(CurrentScreensTest, TheFactFileNamesTheManagerAndHisClub) {
    Click("QuickStart");
    Click("NavFactfile");
    ASSERT_EQ(Screen(), "factfilemenu.mnu");
    ShowFrames(4);
    EXPECT_EQ(Text("FactfileManager"),
              std::string(GetLoggedUser().firstName) + " " + GetLoggedUser().surname);
    const Club* club = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
    ASSERT_NE(club, nullptr);
    EXPECT_EQ(Text("FactfileClub"), club->GetName());
}

// FAST FWD that cannot start says why on home: on the eve of the first
// match (where the first FAST FWD stops) a second press passes no day and
// home names the real reason, the match tomorrow (not the season's matches:
// between matches it runs); the next day clears it.
TEST_F(CurrentScreensTest, FastForwardThatCannotStartSaysWhyOnHome) {
    Click("QuickStart");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    EXPECT_EQ(Text("HomeNotice"), " ");
    Click("NavFastForward");
    for (int i = 0; i < 4000 && Screen() == "fastforwardmenu.mnu"; ++i) {
        ShowFrames(1);
        Frames(1);
    }
    Settle();
    if (Screen() != "homemenu.mnu") Click("NavHome");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    const std::uint32_t eve = CurrentWorld()->Clock().GetMinutes();
    Click("NavFastForward");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    ShowFrames(2);
    EXPECT_EQ(CurrentWorld()->Clock().GetMinutes(), eve);
    EXPECT_EQ(Text("HomeNotice"),
              "No FAST FWD on the eve of a match: the next match is tomorrow. Play on with NEXT DAY.");
    Click("NavNextDay");
    if (Screen() != "homemenu.mnu") Click("NavHome");
    ShowFrames(2);
    EXPECT_EQ(Text("HomeNotice"), " ");
    // The match day itself, its match not yet played.
    Click("NavFastForward");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    ShowFrames(2);
    EXPECT_EQ(CurrentWorld()->Clock().GetMinutes(), eve + 1440);
    EXPECT_EQ(Text("HomeNotice"), "No FAST FWD on a match day: play today's match first.");
}

}  // namespace
}  // namespace varnok::frontend
