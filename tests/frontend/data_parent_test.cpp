// Lists and fields whose data parent is another element follow the parent's
// chosen row at once. Every such child of the sample's scenes has a row
// below that says what it shows for the object its parent has chosen, read
// from the world (or the saved slots); the walk reaches each of those
// screens through the flow chart as a person does, moves the parent as a
// person moves it (a list by its Down key or a click on a row, a spinner by
// its arrow or its Right key, a pop-up by the next event; a screen whose
// parent is its own object is entered for another object) and checks every
// child against its row. A child that shows a choice written earlier
// instead of its parent's row fails there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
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
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "frontend/choice_fields.h"
#include "frontend/person_search_filters.h"
#include "frontend/save_slots.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "match/live/live_match.h"
#include "match/live/match_codes.h"
#include "people/club.h"
#include "people/player.h"
#include "people/staff.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "tests/frontend/sample_flow_fixture.h"
#include "tests/support/list_filters.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"
#include "ui/elements/element_id.h"
#include "ui/elements/list_view.h"
#include "ui/elements/select_box.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/input_dispatch.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/main_countries.h"
#include "world/object_resolve.h"
#include "world/stadium.h"
#include "world/user_table.h"

namespace varnok::frontend {
namespace {

std::string Named(const std::vector<ObjectRef>& clubs) {
    std::string out;
    for (const ObjectRef& ref : clubs) {
        const Club* club = ref.type == ObjectType::kClub ? refs::ToClub(ref) : nullptr;
        out += club ? std::string(club->GetName()) + ", " : "(not a club), ";
    }
    return out;
}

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

class DataParentTest : public SampleFlowFixture {
public:
    // What each child of a data parent shows (below).
    struct Shows;

protected:
    void SetUp() override {
        SampleFlowFixture::SetUp();
        // The browser's choices are the program's: none from an earlier game.
        BrowserSettings = BrowserChoice{};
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
    // The list moved as a person moves it, its children checked after each
    // move: Down, then a click on its first row and on its second (`what`
    // the rows are).
    void ExpectFollowsKeyAndClicks(ui::UIP_LISTVIEW& list, const std::string& what) {
        KeyDown(list);
        ExpectChildrenFollow("Down");
        ClickRow(list, 0);
        ExpectChildrenFollow("a click on the first " + what);
        ClickRow(list, 1);
        ExpectChildrenFollow("a click on the second " + what);
    }
    // The browser's country spinner stepped by its Right key to the
    // country of the user's club.
    void StepToOwnCountry() {
        const Club* own = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
        ASSERT_NE(own, nullptr);
        for (int step = 0; step < 20 && !(BrowserSettings.country == own->m_country); ++step)
            StepRight("BrowserCountry");
        ASSERT_EQ(BrowserSettings.country, own->m_country);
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

    // Every child of a data parent on the open screen (its scene's rows
    // above, the acting ones only with `act` and last) checked; `how` names
    // the moment. A child whose parent is not shown (a pop-up put away) has
    // nothing chosen to follow.
    void ExpectChildrenFollow(const std::string& how, bool act = false);

    // The scout a WATCH sends; the children checked, "scene child".
    Scout* watcher_ = nullptr;
    std::set<std::string> followed_;
};

// ---- Every child of a data parent in the sample's scenes ----

std::string TextOf(ui::cUI_Element& element) {
    const char* text = element.GetText();
    return text ? std::string(text) : std::string();
}

// The rows a list holds, in order.
std::vector<ObjectRef> Rows(ui::UIP_LISTVIEW& sheet) {
    std::vector<ObjectRef> rows;
    for (std::int32_t i = 0; i < sheet.Rows().RowCount(); ++i) rows.push_back(sheet.Rows().GetRowRef(i));
    return rows;
}

// The rows a child list holds (its row source's, for the lists whose rows
// are table or ranking rows).
std::vector<ObjectRef> SourceRows(ui::cUI_Element& child) {
    std::vector<ObjectRef> rows;
    const ui::cUI_SheetSource* source = child.GetRowSource();
    for (std::int32_t i = 0; source && i < source->RowCount(); ++i) rows.push_back(source->GetRowRef(i));
    return rows;
}

// What each child of a data parent must show once its parent has chosen,
// read from the world (or the saved slots) for the object chosen; each
// fails, the caller naming the child, on anything else.
struct DataParentTest::Shows {
    // What a data parent has chosen: a list's row under its cursor, else the
    // object it shows (a spinner's choice, a title's object, a pop-up's
    // subject).
    static ObjectRef ChosenOf(ui::cUI_Element& parent) {
        if (auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(&parent)) return Chosen(*sheet);
        return parent.GetSelectedRef();
    }

    // The clubs of the league chosen, each once (a list of clubs, or a
    // league's table).
    static void ClubsOfLeague(DataParentTest&, ui::cUI_Element& child, ui::cUI_Element& parent) {
        const ObjectRef league = ChosenOf(parent);
        ASSERT_NE(refs::ToCompetition(league), nullptr) << "no league chosen";
        const std::vector<ObjectRef> shown = SourceRows(child);
        std::set<std::uint16_t> listed;
        for (const ObjectRef& row : shown)
            if (row.IsClub()) listed.insert(row.index);
        EXPECT_EQ(listed, ClubsOf(league)) << refs::ToCompetition(league)->GetName() << ": " << Named(shown);
        EXPECT_EQ(shown.size(), listed.size()) << Named(shown);
    }
    // WATCH sends the scout to watch the club chosen (and leaves for the
    // staff page).
    static void WatchesClub(DataParentTest& t, ui::cUI_Element&, ui::cUI_Element& parent) {
        const ObjectRef club = ChosenOf(parent);
        ASSERT_TRUE(club.IsClub()) << "no club chosen";
        ASSERT_NE(t.watcher_, nullptr);
        t.Press("Watch");
        EXPECT_EQ(t.watcher_->club, club);
    }
    // The rounds of the cup chosen: each row a running competition of it.
    static void RoundsOfCup(DataParentTest&, ui::cUI_Element& child, ui::cUI_Element& parent) {
        const ObjectRef cup = ChosenOf(parent);
        ASSERT_EQ(cup.type, ObjectType::kCupDefinition) << "no cup chosen";
        const std::vector<ObjectRef> rows = SourceRows(child);
        EXPECT_FALSE(rows.empty());
        for (const ObjectRef& row : rows) {
            const Competition* round = CurrentWorld()->Competitions().GetCompetition(row.index);
            ASSERT_NE(round, nullptr) << "row " << row.index;
            EXPECT_EQ(round->GetDefinition()->GetRef(), cup) << round->GetDefinition()->GetName();
        }
    }
    // The fixtures of the round (a running competition) chosen, every one.
    static void FixturesOfRound(DataParentTest&, ui::cUI_Element& child, ui::cUI_Element& parent) {
        const ObjectRef round = ChosenOf(parent);
        ASSERT_EQ(round.type, ObjectType::kCompetitionNode) << "no round chosen";
        RefList held;
        held.Allocate(FixtureSystem::kIdCount);
        FixtureFilter filter;
        filter.out = &held;
        filter.competition = round;
        CurrentWorld()->Competitions().GetFixtureSystem()->ListFixtures(filter);
        std::set<std::uint16_t> wanted, listed;
        for (const ObjectRef& fixture : held) wanted.insert(fixture.index);
        for (const ObjectRef& row : SourceRows(child)) {
            EXPECT_EQ(row.type, ObjectType::kFixture);
            listed.insert(row.index);
        }
        EXPECT_EQ(listed, wanted) << "round " << round.index;
    }
    // Today's fixtures of the competition chosen, at least one.
    static void TodaysFixturesOf(DataParentTest&, ui::cUI_Element& child, ui::cUI_Element& parent) {
        const CompetitionDefinition* definition = refs::GetCompetition(ChosenOf(parent));
        ASSERT_NE(definition, nullptr) << "no competition chosen";
        const std::uint32_t today = CurrentWorld()->Clock().GetMinutes() / kMinutesPerDay;
        const std::vector<ObjectRef> rows = SourceRows(child);
        EXPECT_FALSE(rows.empty()) << definition->GetName();
        for (const ObjectRef& row : rows) {
            const Fixture* fixture = refs::ToFixture(row);
            ASSERT_NE(fixture, nullptr);
            EXPECT_EQ(fixture->GetDefinitionRef(), definition->GetRef());
            EXPECT_EQ(fixture->KickOffMinutes() / kMinutesPerDay, today);
        }
    }
    // The name of the list's page, as its scene names it.
    static void PageName(DataParentTest& t, ui::cUI_Element& child, ui::cUI_Element& parent) {
        const std::string scene = t.Screen().substr(0, t.Screen().find('.'));
        std::ifstream in(std::filesystem::path(test::SceneSourceFolder()) / (scene + ".txt"));
        std::stringstream source;
        source << in.rdbuf();
        const std::string lead = "string m_name = \"";
        const std::string id = "int id = " + std::to_string(ui::IdWordToFile(parent.IdWord()));
        const std::size_t at = source.str().find(lead, source.str().find(id));
        ASSERT_NE(at, std::string::npos) << "the parent (" << id << ") names no page";
        const std::size_t from = at + lead.size();
        EXPECT_EQ(TextOf(child), source.str().substr(from, source.str().find('"', from) - from));
    }
    // The chosen message's body, about it.
    static void MessageBody(DataParentTest&, ui::cUI_Element& child, ui::cUI_Element& parent) {
        const ObjectRef chosen = ChosenOf(parent);
        const InboxMessage* message = CurrentWorld()->Informer().GetMessage(chosen.index);
        ASSERT_NE(message, nullptr) << "no message chosen";
        EXPECT_EQ(child.GetSelectedRef(), chosen);
        EXPECT_EQ(TextOf(child), message->body.GetText() ? message->body.GetText() : "");
    }
    // OK or NO answers the chosen message.
    static void AnswersMessage(DataParentTest&, ui::cUI_Element& child, ui::cUI_Element& parent) {
        EXPECT_EQ(child.GetNavStore().ResolveContext(), ChosenOf(parent));
    }
    // The club, manager or date saved in the slot chosen (its number shown
    // from 1), or that it is empty.
    template <std::string SlotInfo::*Field>
    static void SavedInSlot(DataParentTest&, ui::cUI_Element& child, ui::cUI_Element& parent) {
        const std::int32_t slot = std::atoi(TextOf(parent).c_str()) - 1;
        ASSERT_GE(slot, 0) << "no slot chosen: " << TextOf(parent);
        SlotInfo info;
        if (ReadSlotInfo(SlotFilePath(slot), info)) {
            EXPECT_EQ(TextOf(child), info.*Field) << "slot " << slot + 1;
        } else {
            EXPECT_EQ(TextOf(child), "Empty slot") << "slot " << slot + 1;
        }
    }
    // The player whose event the pop-up tells, by his short name.
    static void PlayerNamed(DataParentTest&, ui::cUI_Element& child, ui::cUI_Element& parent) {
        const Player* player = refs::ToPlayer(ChosenOf(parent));
        ASSERT_NE(player, nullptr) << "no player chosen";
        char name[64] = {};
        player->GetShortName(name, sizeof(name));
        EXPECT_EQ(TextOf(child), name);
    }
    // A running league of the country chosen, by its name; none only when
    // the country runs no league.
    static void LeagueOfCountry(DataParentTest&, ui::cUI_Element& child, ui::cUI_Element& parent) {
        const ObjectRef country = ChosenOf(parent);
        ASSERT_EQ(country.type, ObjectType::kCountry) << "no country chosen";
        const CompetitionDefinition* league = refs::ToCompetition(child.GetSelectedRef());
        if (!league) {
            const CompetitionDefinitionTable& definitions = CurrentWorld()->Definitions();
            for (std::int32_t i = 1; i < definitions.SlotCount(); ++i) {
                const CompetitionDefinition* d = definitions.GetItem(i);
                EXPECT_FALSE(d && d->GetRef().type == ObjectType::kLeagueDefinition &&
                             d->Country() == country && d->GetCompetition())
                    << "the country runs " << d->GetName();
            }
            return;
        }
        EXPECT_EQ(league->Country(), country);
        EXPECT_NE(league->GetCompetition(), nullptr);
        EXPECT_EQ(TextOf(child), league->GetName());
    }
    // A club of the league chosen, by its name.
    static void ClubOfLeague(DataParentTest&, ui::cUI_Element& child, ui::cUI_Element& parent) {
        const ObjectRef league = ChosenOf(parent);
        const Club* club = refs::ToClub(child.GetSelectedRef());
        ASSERT_NE(club, nullptr) << "no club shown";
        EXPECT_EQ(ClubsOf(league).count(club->m_ref.index), 1u) << club->GetName();
        EXPECT_EQ(TextOf(child), club->GetName());
    }
    // The stadium chosen: its name, its capacity.
    static void StadiumName(DataParentTest&, ui::cUI_Element& child, ui::cUI_Element& parent) {
        const Stadium* stadium = refs::GetStadium(ChosenOf(parent));
        ASSERT_NE(stadium, nullptr) << "no stadium chosen";
        EXPECT_EQ(TextOf(child), stadium->GetName());
    }
    static void StadiumCapacity(DataParentTest&, ui::cUI_Element& child, ui::cUI_Element& parent) {
        const Stadium* stadium = refs::GetStadium(ChosenOf(parent));
        ASSERT_NE(stadium, nullptr) << "no stadium chosen";
        EXPECT_EQ(Digits(TextOf(child)), std::to_string(stadium->GetCapacity()));
    }
    // The level, the building project and the level to build next: the
    // figures of the user's own stadium, which the stadium chosen must be.
    static void OwnStadiumsProject(DataParentTest&, ui::cUI_Element&, ui::cUI_Element& parent) {
        const Club* club = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
        ASSERT_NE(club, nullptr);
        EXPECT_EQ(refs::GetStadium(ChosenOf(parent)), refs::GetStadium(club->m_ref));
    }
    // The league chosen's scorers: players of its clubs, at least one.
    static void ScorersOfLeague(DataParentTest&, ui::cUI_Element& child, ui::cUI_Element& parent) {
        const std::set<std::uint16_t> clubs = ClubsOf(ChosenOf(parent));
        const std::vector<ObjectRef> rows = SourceRows(child);
        EXPECT_FALSE(rows.empty());
        for (const ObjectRef& row : rows) {
            const Player* player = refs::ToPlayer(row);
            ASSERT_NE(player, nullptr);
            EXPECT_EQ(clubs.count(player->GetClubRef().index), 1u) << player->GetClubRef().index;
        }
    }
};

using Expectation = void (*)(DataParentTest&, ui::cUI_Element& child, ui::cUI_Element& parent);
// A child of a data parent in a scene of the sample (by the scene file's
// stem) and what it shows. A child that acts when it is checked (WATCH
// leaves its screen) is checked after the others of its screen.
struct Follower {
    const char* scene;
    const char* child;
    Expectation shows;
    bool acts = false;
};
using Shows = DataParentTest::Shows;
const Follower kFollowers[] = {
    {"clubbrowsermenu", "PCSS_CLUBS", Shows::ClubsOfLeague},
    {"scoutwatchmenu", "PCSS_CLUBS", Shows::ClubsOfLeague},
    {"scoutwatchmenu", "Watch", Shows::WatchesClub, true},
    {"cupmenu", "CupRounds", Shows::RoundsOfCup},
    {"cupmenu", "RoundFixtures", Shows::FixturesOfRound},
    {"friendlymenu", "ClubsPage", Shows::PageName},
    {"inboxmenu", "val_body", Shows::MessageBody},
    {"inboxmenu", "NavOkay", Shows::AnswersMessage},
    {"inboxmenu", "NavSecond", Shows::AnswersMessage},
    {"loadmenu", "SlotClub", Shows::SavedInSlot<&SlotInfo::club>},
    {"loadmenu", "SlotManager", Shows::SavedInSlot<&SlotInfo::manager>},
    {"loadmenu", "SlotDate", Shows::SavedInSlot<&SlotInfo::date>},
    {"savemenu", "SlotClub", Shows::SavedInSlot<&SlotInfo::club>},
    {"savemenu", "SlotManager", Shows::SavedInSlot<&SlotInfo::manager>},
    {"savemenu", "SlotDate", Shows::SavedInSlot<&SlotInfo::date>},
    {"matchmenu", "val_goal_scorer", Shows::PlayerNamed},
    {"matchmenu", "val_yellow_card_player", Shows::PlayerNamed},
    {"matchmenu", "val_red_card_player", Shows::PlayerNamed},
    {"newgamemenu", "LeagueList", Shows::LeagueOfCountry},
    {"newgamemenu", "ClubList", Shows::ClubOfLeague},
    {"resultsmenu", "PCSS_DAY_RESULTS", Shows::TodaysFixturesOf},
    {"stadiummenu", "StadiumName", Shows::StadiumName},
    {"stadiummenu", "StadiumCapacity", Shows::StadiumCapacity},
    {"stadiummenu", "StadiumLevel", Shows::OwnStadiumsProject},
    {"stadiummenu", "ProjectLevel", Shows::OwnStadiumsProject},
    {"stadiummenu", "ProjectCost", Shows::OwnStadiumsProject},
    {"stadiummenu", "ProjectDone", Shows::OwnStadiumsProject},
    {"stadiummenu", "ProjectWeeks", Shows::OwnStadiumsProject},
    {"stadiummenu", "ProjectCapacity", Shows::OwnStadiumsProject},
    {"stadiummenu", "ChosenCost", Shows::OwnStadiumsProject},
    {"stadiummenu", "ChosenWeeks", Shows::OwnStadiumsProject},
    {"stadiummenu", "ChosenCapacity", Shows::OwnStadiumsProject},
    {"stadiummenu", "Build", Shows::OwnStadiumsProject},
    {"tablemenu", "LeagueTable", Shows::ClubsOfLeague},
    {"tablemenu", "TopScorers", Shows::ScorersOfLeague},
};

void DataParentTest::ExpectChildrenFollow(const std::string& how, bool act) {
    ASSERT_NE(Active(), nullptr) << how;
    System().SetCurrentScene(Active()->Scene());
    const std::string stem = Screen().substr(0, Screen().find('.'));
    std::vector<const Follower*> rows;
    for (const Follower& row : kFollowers)
        if (stem == row.scene && (act || !row.acts)) rows.push_back(&row);
    ASSERT_FALSE(rows.empty()) << stem << " has no child of a data parent";
    std::stable_partition(rows.begin(), rows.end(), [](const Follower* row) { return !row->acts; });
    for (const Follower* row : rows) {
        SCOPED_TRACE(stem + " " + row->child + ", " + how);
        ui::cUI_Element* child = Element(row->child);
        ASSERT_NE(child, nullptr);
        ui::cUI_Element* parent = child->GetNavStore().GetDataParent();
        ASSERT_NE(parent, nullptr) << "no data parent";
        if (!parent->IsShown()) continue;
        row->shows(*this, *child, *parent);
        followed_.insert(stem + " " + row->child);
    }
}

// The club browser on the user's country: the clubs follow the league moved
// to by a key and by a click.
TEST_F(DataParentTest, TheClubBrowsersClubsFollowTheLeagueMovedToByKeyAndClick) {
    Click("QuickStart");
    HubJump(kClubScreensKind, kClubBrowserRow);
    ASSERT_EQ(Screen(), "clubbrowsermenu.mnu");
    ASSERT_NO_FATAL_FAILURE(StepToOwnCountry());
    ui::UIP_LISTVIEW* leagues = Sheet("PCSS_COMPETITIONS");
    ASSERT_NE(leagues, nullptr);
    ASSERT_GE(leagues->Rows().RowCount(), 2);
    ExpectChildrenFollow("entered");
    ExpectFollowsKeyAndClicks(*leagues, "league");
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

// Every list of the open screen against each spinner whose setting it
// reads, as the screen shows them: the spinner's drawn text is one of its
// choices, and every row passes that choice; `how` names the moment.
void ExpectListsPassWhatTheirSpinnersShow(ui::cUI_Scene& scene, const std::string& how) {
    std::vector<ui::cUI_Element*> elements;
    std::vector<ui::ElementList*> lists{&scene.Elements()};
    while (!lists.empty()) {
        ui::ElementList* list = lists.back();
        lists.pop_back();
        for (ui::ElementNode* node = list->First(); node; node = node->next) {
            if (!node->item) continue;
            elements.push_back(node->item);
            lists.push_back(&node->item->GetChildren());
        }
    }
    auto find = [&](std::int32_t context, std::int32_t field) -> ui::cUI_Element* {
        for (ui::cUI_Element* e : elements)
            if (e->GetNavStore().GetContext() == context && e->GetNavStore().GetField() == field) return e;
        return nullptr;
    };
    int checked = 0;
    for (const list_filters::ReadFilter& filter : list_filters::kReadFilters) {
        auto* box = dynamic_cast<ui::UIP_SELECTBOX*>(find(filter.context, filter.field));
        auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(find(filter.listContext, filter.listField));
        if (!box || !sheet) continue;
        ++checked;
        const std::string shown = box->Text();
        list_filters::Setting setting;
        if (!filter.shown(shown, setting)) {
            ADD_FAILURE() << how << ": the " << filter.what << " box shows \"" << shown
                          << "\", none of its choices";
            continue;
        }
        for (std::int32_t row = 0; row < sheet->Rows().RowCount(); ++row) {
            if (filter.passesSetting(sheet->Rows().GetRowRef(row), setting)) continue;
            ADD_FAILURE() << how << ": row " << row + 1 << " does not pass the " << filter.what << " \""
                          << shown << "\" the box shows";
            break;
        }
    }
    EXPECT_GT(checked, 0) << how << ": no list with its spinners on the screen";
}

// The player search's club-country box stepped to its last country, then
// a new game whose job is taken on the new-game screen (which plays fewer
// countries, not that one) and the quick start's game loaded: on each the
// box shows one of its choices, the search lists by it, and each step of
// the box keeps them agreeing.
TEST_F(DataParentTest, ThePlayerSearchsClubCountryShowsAChoiceAcrossGamesAndLoads) {
    const test::TempDir folder;
    SetSlotFolder(folder.path().string());
    auto toSearch = [&](const std::string& how) {
        Click("NavSearch");
        ASSERT_EQ(Screen(), "playersearchmenu.mnu") << how;
        ShowFrames(3);
        ExpectListsPassWhatTheirSpinnersShow(*Active()->Scene(), how);
    };
    Click("QuickStart");
    Click("NavSave");
    ShowFrames(2);
    Click("Save");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    ASSERT_NO_FATAL_FAILURE(toSearch("the quick start"));
    RefList offered;
    ListActiveCountriesUserFirst(offered);
    for (std::int32_t step = 0; step < offered.Count(); ++step) StepRight("ClubCountryFilter");
    const ObjectRef last = PlayerSearch().clubCountry;
    ASSERT_EQ(last, *offered.At(offered.Count() - 1));
    ExpectListsPassWhatTheirSpinnersShow(*Active()->Scene(), "the last country");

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
    ASSERT_EQ(std::find(active.begin(), active.end(), last), active.end()) << "the new game plays it";
    ASSERT_NO_FATAL_FAILURE(toSearch("a new game without the country chosen"));
    EXPECT_EQ(PlayerSearch().clubCountry.index, 0) << "a country the box does not offer still filters";
    for (int step = 0; step < 3; ++step) {
        KeyStep("ClubCountryFilter", ui::kActionRight);
        ExpectListsPassWhatTheirSpinnersShow(*Active()->Scene(),
                                             "the new game, Right " + std::to_string(step));
    }

    Click("NavHome");
    Click("NavLoad");
    ASSERT_EQ(Screen(), "loadmenu.mnu");
    ShowFrames(2);
    Click("Load");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    ASSERT_NO_FATAL_FAILURE(toSearch("the quick start loaded"));
}

// The hub's transfer history and the browser's transfer news are one
// screen shown by two pages: a status stepped on the news page is what the
// history page's box shows when it is entered again, over a list that
// passes it.
TEST_F(DataParentTest, TheTransferHistoryShowsTheStatusTheNewsPageSet) {
    constexpr std::int32_t kHistoryScreensKind = 10;
    Click("QuickStart");
    GameWorld* world = CurrentWorld();
    ASSERT_NE(world, nullptr);
    // A move on record, so that the hub's row opens the history's own page.
    if (world->Transfers().CountHistory() == 0) {
        const Club* own = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
        const Club* other = refs::ToClub(ObjectRef(own->m_ref.index + 1, ObjectType::kClub));
        ASSERT_TRUE(own && other);
        RefList squad;
        ASSERT_GT(other->GetRoster()->ListSquadPlayers(&squad), 0);
        world->Transfers().RecordMove(*squad.At(0), own->m_ref, other->m_ref, 100000);
    }
    auto shownStatus = [&] {
        list_filters::Setting setting;
        EXPECT_TRUE(list_filters::ShownWords<kTransferStatusChoices>(Text("NewsStatus"), setting))
            << Text("NewsStatus");
        return setting.code;
    };
    HubJump(kHistoryScreensKind, 0);
    ASSERT_EQ(Screen(), "transfernewsmenu.mnu");
    for (int step = 0; step < 3; ++step) ClickRightArrow("NewsStatus");
    ASSERT_EQ(shownStatus(), kSearchLoanListed);
    ExpectListsPassWhatTheirSpinnersShow(*Active()->Scene(), "the history page, loan listed");

    Click("NavClubs");
    ASSERT_EQ(Screen(), "clubbrowsermenu.mnu");
    Click("NavNews");
    ASSERT_EQ(Screen(), "transfernewsmenu.mnu");
    ShowFrames(2);
    EXPECT_EQ(shownStatus(), kSearchLoanListed);
    ClickRightArrow("NewsStatus");
    ASSERT_EQ(shownStatus(), kSearchStatusNone);

    Click("NavHome");
    HubJump(kHistoryScreensKind, 0);
    ASSERT_EQ(Screen(), "transfernewsmenu.mnu");
    EXPECT_EQ(shownStatus(), kSearchStatusNone);
    ExpectListsPassWhatTheirSpinnersShow(*Active()->Scene(), "the history page entered again");
}

// The scout's watch: the clubs follow the league moved to by a key and by a
// click, and WATCH gives him the club then highlighted, of that league.
TEST_F(DataParentTest, TheScoutsWatchListsAndGivesAClubOfTheLeagueMovedTo) {
    Click("QuickStart");
    watcher_ = ScoutMenuRowTaken(4);
    ASSERT_NE(watcher_, nullptr);
    ASSERT_EQ(Screen(), "scoutwatchmenu.mnu");
    ShowFrames(3);
    ASSERT_NO_FATAL_FAILURE(StepToOwnCountry());
    ui::UIP_LISTVIEW* leagues = Sheet("PCSS_COMPETITIONS");
    ui::UIP_LISTVIEW* clubs = Sheet("PCSS_CLUBS");
    ASSERT_TRUE(leagues && clubs);
    ASSERT_GE(leagues->Rows().RowCount(), 2);
    ExpectFollowsKeyAndClicks(*leagues, "league");
    // The third club of the second league, moved to by the keys, watched.
    KeyDown(*clubs);
    KeyDown(*clubs);
    ExpectChildrenFollow("the third club of the second league", true);
    EXPECT_EQ(Screen(), "staffmenu.mnu");
}

// A cup's screen: the fixtures follow the round moved to in the rounds,
// by a key and by a click.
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
    HubJump(kCountryCompetitionsKind, row, &country);
    ASSERT_EQ(Screen(), "cupmenu.mnu");
    ui::UIP_LISTVIEW* rounds = Sheet("CupRounds");
    ASSERT_NE(rounds, nullptr);
    ASSERT_GE(rounds->Rows().RowCount(), 2);
    ASSERT_GT(Sheet("RoundFixtures")->Rows().RowCount(), 0) << "the first round is not drawn";
    ExpectChildrenFollow("entered");
    ExpectFollowsKeyAndClicks(*rounds, "round");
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
    ExpectChildrenFollow("entered");
    ExpectFollowsKeyAndClicks(*inbox, "message");
}

// The new game: the leagues follow the country and the clubs the league,
// each stepped by a click on its right arrow and by its Right key.
TEST_F(DataParentTest, TheNewGamesLeaguesAndClubsFollowTheCountryAndLeagueSteppedTo) {
    Click("NewGame");
    ASSERT_EQ(Screen(), "newgamemenu.mnu");
    ShowFrames(2);
    ExpectChildrenFollow("entered");
    ClickRightArrow("LeagueList");
    ExpectChildrenFollow("a click on the league's arrow");
    const ObjectRef second = GetLoggedUser().clubRef;
    StepRight("ClubList");
    ExpectChildrenFollow("Right on the clubs");
    EXPECT_NE(GetLoggedUser().clubRef, second);
    StepLeft("LeagueList");
    ExpectChildrenFollow("Left on the leagues");
}

// The children of a data parent the scene sources name: "scene child".
std::set<std::string> ParentedInSources() {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(test::SceneSourceFolder())) {
        std::ifstream in(entry.path());
        std::string line, name;
        while (std::getline(in, line)) {
            const std::size_t at = line.find("string name = \"");
            if (at != std::string::npos) name = line.substr(at + 15, line.find('"', at + 15) - at - 15);
            if (line.find("m_nds_data_parent") != std::string::npos)
                found.insert(entry.path().stem().string() + " " + name);
        }
    }
    return found;
}

// The walk: each screen reached as a person reaches it, its parents moved as
// a person moves them, and every child of a data parent on it checked, on
// entry and after the move (the stadium in two games, at two clubs).
class DataParentScreensTest : public DataParentTest {
protected:
    // The screen `button` of the open one leads to, shown, and its children
    // checked on entry.
    void Enter(const char* button, const char* screen) {
        Click(button);
        ASSERT_EQ(Screen(), screen);
        ShowFrames(3);
        ExpectChildrenFollow(std::string("entered by ") + button);
    }
    void NewGameThenItsStadium();
    void StadiumOfTheUsersClub(const std::string& how);
    void ClubBrowser();
    void ScoutsWatch();
    void Inbox();
    void SaveAndLoadSlots();
    void FriendlySetUp();
    void CupsAndTheirRounds();
    void DaysResults();
    void LeagueTables();
    void MatchPopUps();
};

// The hub's club group row that opens the stadium (its chart node), and the
// coach's answer that opens the friendly set-up.
constexpr std::int32_t kStadiumNode = 1038;
constexpr const char* kOwnFriendly = "I will choose the friendly myself.";

// The new game: the leagues follow the country stepped to, the clubs the
// league; the job taken at the club chosen, its stadium.
void DataParentScreensTest::NewGameThenItsStadium() {
    ASSERT_NO_FATAL_FAILURE(Enter("NewGame", "newgamemenu.mnu"));
    StepRight("CountryList");
    ExpectChildrenFollow("Right on the countries");
    StepLeft("CountryList");
    StepRight("LeagueList");
    ExpectChildrenFollow("back, then Right on the leagues");
    StepRight("ClubList");
    const ObjectRef club = GetLoggedUser().clubRef;
    ASSERT_TRUE(club.IsClub());
    Press("TakeJob");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    ASSERT_EQ(CurrentUsers()->GetCurrentClubRef(), club);
    StadiumOfTheUsersClub("the new game's club");
    QuitToTitle();
}

// The stadium of the user's club, from the hub's club group.
void DataParentScreensTest::StadiumOfTheUsersClub(const std::string& how) {
    std::unique_ptr<ui::cUI_TreeMenu> group(ui::CreateTreeMenu(kClubScreensKind, nullptr, nullptr));
    ASSERT_NE(group, nullptr);
    std::int32_t row = 0;
    while (row < group->ItemCount() && group->Item(row)->flowNodeId != kStadiumNode) ++row;
    HubJump(kClubScreensKind, row);
    ASSERT_EQ(Screen(), "stadiummenu.mnu");
    ExpectChildrenFollow(how);
    Click("NavHome");
}

// The club browser on the user's country: the clubs follow the league moved
// to.
void DataParentScreensTest::ClubBrowser() {
    HubJump(kClubScreensKind, kClubBrowserRow);
    ASSERT_EQ(Screen(), "clubbrowsermenu.mnu");
    ASSERT_NO_FATAL_FAILURE(StepToOwnCountry());
    ExpectChildrenFollow("entered");
    KeyDown(*Sheet("PCSS_COMPETITIONS"));
    ExpectChildrenFollow("Down on the leagues");
    Click("NavHome");
}

// A scout's watch: the clubs follow the league moved to, WATCH the club
// moved to.
void DataParentScreensTest::ScoutsWatch() {
    watcher_ = ScoutMenuRowTaken(4);
    ASSERT_NE(watcher_, nullptr);
    ASSERT_EQ(Screen(), "scoutwatchmenu.mnu");
    ShowFrames(3);
    ExpectChildrenFollow("entered");
    KeyDown(*Sheet("PCSS_COMPETITIONS"));
    KeyDown(*Sheet("PCSS_CLUBS"));
    KeyDown(*Sheet("PCSS_CLUBS"));
    ExpectChildrenFollow("Down on the leagues, twice on the clubs", true);
    ASSERT_EQ(Screen(), "staffmenu.mnu");
    Click("NavHome");
}

// The save and load screens: the slot's club, manager and date follow the
// slot stepped to, over two slots saved on two days and an empty one.
void DataParentScreensTest::SaveAndLoadSlots() {
    ASSERT_NO_FATAL_FAILURE(Enter("NavSave", "savemenu.mnu"));
    Click("Save");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    Click("NavNextDay");
    Home();
    Click("NavSave");
    ShowFrames(2);
    StepSlotList(1);
    Click("Save");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    for (const char* screen : {"NavSave", "NavLoad"}) {
        Click(screen);
        ShowFrames(2);
        ExpectChildrenFollow(std::string(screen) + ", the slot saved last");
        StepLeft("SlotList");
        ExpectChildrenFollow(std::string(screen) + ", Left: the slot saved first");
        StepSlotList(2);
        ExpectChildrenFollow(std::string(screen) + ", Right twice: an empty slot");
        Click("Back");
        ASSERT_EQ(Screen(), "homemenu.mnu");
    }
}

// The inbox: the message and its answers follow the message moved to.
void DataParentScreensTest::Inbox() {
    ASSERT_NO_FATAL_FAILURE(Enter("NavInbox", "inboxmenu.mnu"));
    ASSERT_GE(Sheet("PCSS_INBOX")->Rows().RowCount(), 2);
    KeyDown(*Sheet("PCSS_INBOX"));
    ExpectChildrenFollow("Down on the messages");
    Click("NavHome");
}

// The friendly set-up the coach's question leads to: the page's name over
// the clubs moved through.
void DataParentScreensTest::FriendlySetUp() {
    MessageHighlightedWhere([](const InboxMessage& m) { return m.id >= 479 && m.id <= 481; }, 120);
    ASSERT_FALSE(HasFatalFailure());
    Press("NavOkay");
    ShowFrames(2);
    for (int i = 0; i < 5 && Text("Choice") != kOwnFriendly; ++i) StepRight("Choice");
    ASSERT_EQ(Text("Choice"), kOwnFriendly);
    Press("Answer");
    ShowFrames(2);
    Press("Answer");
    ASSERT_EQ(Screen(), "friendlymenu.mnu");
    ShowFrames(3);
    ExpectChildrenFollow("entered");
    KeyDown(*Sheet("PCSS_FRIENDLY_CLUBS"));
    ExpectChildrenFollow("Down on the clubs");
    Press("PCSS_FRIENDLY_CLUBS");
    Press("Arrange");
    Home();
}

// Two cups of the hub's competitions (of the user's country, else of all),
// once two of their rounds are drawn: the rounds follow the cup, the
// fixtures the round moved to.
void DataParentScreensTest::CupsAndTheirRounds() {
    PassDays(100);
    Home();
    std::int32_t cups = 0;
    for (const ObjectRef country :
         {refs::ToClub(CurrentUsers()->GetCurrentClubRef())->m_country, ObjectRef()}) {
        ui::cUI_TreeItem record;
        record.object = country;
        std::unique_ptr<ui::cUI_TreeMenu> menu(
            ui::CreateTreeMenu(kCountryCompetitionsKind, nullptr, &record));
        ASSERT_NE(menu, nullptr);
        for (std::int32_t row = 0; row < menu->ItemCount() && cups < 2; ++row) {
            const ObjectRef cup = menu->Item(row)->object;
            if (cup.type != ObjectType::kCupDefinition) continue;
            HubJump(kCountryCompetitionsKind, row, &record);
            ASSERT_EQ(Screen(), "cupmenu.mnu");
            // A cup with two rounds drawn.
            if (Sheet("CupRounds")->Rows().RowCount() < 2) {
                Click("NavHome");
                continue;
            }
            ExpectChildrenFollow(std::string(refs::ToCompetition(cup)->GetName()) + " entered");
            KeyDown(*Sheet("CupRounds"));
            ExpectChildrenFollow(std::string(refs::ToCompetition(cup)->GetName()) + ", Down on the rounds");
            Click("NavHome");
            ++cups;
        }
    }
    EXPECT_EQ(cups, 2);
}

// The day's results on the days with other results, until two
// competitions have shown theirs.
void DataParentScreensTest::DaysResults() {
    std::set<std::uint16_t> competitions;
    for (int day = 0; day < 150 && competitions.size() < 2; ++day) {
        Home();
        Click("NavNextDay");
        if (Screen() != "resultsmenu.mnu") continue;
        ShowFrames(3);
        ExpectChildrenFollow("the results of day " + std::to_string(day));
        competitions.insert(Element("Competition")->GetSelectedRef().index);
    }
    EXPECT_EQ(competitions.size(), 2u);
    Home();
}

// Two leagues' tables and scorers, from the hub's competitions.
void DataParentScreensTest::LeagueTables() {
    ui::cUI_TreeItem record;
    record.object = refs::ToClub(CurrentUsers()->GetCurrentClubRef())->m_country;
    std::unique_ptr<ui::cUI_TreeMenu> menu(ui::CreateTreeMenu(kCountryCompetitionsKind, nullptr, &record));
    ASSERT_NE(menu, nullptr);
    std::int32_t leagues = 0;
    for (std::int32_t row = 0; row < menu->ItemCount() && leagues < 2; ++row) {
        const ObjectRef league = menu->Item(row)->object;
        if (league.type != ObjectType::kLeagueDefinition) continue;
        HubJump(kCountryCompetitionsKind, row, &record);
        ASSERT_EQ(Screen(), "tablemenu.mnu");
        ExpectChildrenFollow(refs::ToCompetition(league)->GetName());
        Click("NavHome");
        ++leagues;
    }
    EXPECT_EQ(leagues, 2);
}

// The watched match's pop-ups: a goal, a booking and a sending-off, each of
// another player of the user's side, each named in its pop-up.
void DataParentScreensTest::MatchPopUps() {
    ObjectRef fixture;
    LiveMatch* live = nullptr;
    ToTheWatchedMatch(fixture, live);
    ASSERT_FALSE(HasFatalFailure());
    // Kicked off, then paused: only the events below come.
    Press("PCB_start");
    ShowFrames(1);
    Press("PCB_start");
    ShowFrames(1);
    const Tactic* tactic = CurrentUsers()->CurrentUser()->PreferredTactic();
    ASSERT_NE(tactic, nullptr);
    struct Event {
        std::int32_t code;
        const char* popUp;
        std::int32_t slot;
    };
    const Event events[] = {{kMatchEventGoal, "MENU_GOAL_SCORED", 9},
                            {kMatchEventBooking, "MENU_YELLOW_CARD", 5},
                            {kMatchEventSendingOff, "MENU_RED_CARD", 3}};
    for (const Event& event : events) {
        ASSERT_TRUE(live->RecordEvent(event.code, tactic->slots[event.slot].player));
        ui::cUI_Element* popUp = Element(event.popUp);
        ASSERT_NE(popUp, nullptr);
        for (int i = 0; i < 20 && !popUp->IsShown(); ++i) ShowFrames(1);
        ASSERT_TRUE(popUp->IsShown()) << event.popUp;
        ShowFrames(2);
        ExpectChildrenFollow(event.popUp);
        for (int i = 0; i < 400 && popUp->IsShown(); ++i) ShowFrames(1);
        ASSERT_FALSE(popUp->IsShown()) << event.popUp << " stays";
    }
}

// Each of them has a row above, and no row names a child that is not one.
TEST_F(DataParentScreensTest, EveryChildOfADataParentInTheScenesHasItsRow) {
    std::set<std::string> rows;
    for (const Follower& follower : kFollowers)
        rows.insert(std::string(follower.scene) + " " + follower.child);
    EXPECT_EQ(rows, ParentedInSources());
}

TEST_F(DataParentScreensTest, EveryChildOfADataParentFollowsTheRowItsParentChooses) {
    test::TempDir slots;
    SetSlotFolder(slots.path().string());
    ASSERT_NO_FATAL_FAILURE(NewGameThenItsStadium());
    Click("QuickStart");
    ASSERT_NO_FATAL_FAILURE(StadiumOfTheUsersClub("the quick start's club"));
    ASSERT_NO_FATAL_FAILURE(ClubBrowser());
    ASSERT_NO_FATAL_FAILURE(ScoutsWatch());
    ASSERT_NO_FATAL_FAILURE(SaveAndLoadSlots());
    ASSERT_NO_FATAL_FAILURE(Inbox());
    ASSERT_NO_FATAL_FAILURE(FriendlySetUp());
    ASSERT_NO_FATAL_FAILURE(CupsAndTheirRounds());
    ASSERT_NO_FATAL_FAILURE(DaysResults());
    ASSERT_NO_FATAL_FAILURE(LeagueTables());
    ASSERT_NO_FATAL_FAILURE(MatchPopUps());
    // Every row of the table was shown to hold.
    std::set<std::string> rows;
    for (const Follower& follower : kFollowers)
        rows.insert(std::string(follower.scene) + " " + follower.child);
    EXPECT_EQ(followed_, rows);
}
}  // namespace
}  // namespace varnok::frontend
