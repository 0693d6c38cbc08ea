// The user's match day through the sample flow chart, headless (the real
// project, questions, scenes, world and core worker): every road by which
// the day passes without the user watching his match leaves the fixture
// played, and a second game in one run shows only its own world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/core_flags.h"
#include "base/object_types.h"
#include "base/output_hooks.h"
#include "competitions/competition.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/competition_table_row.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "competitions/fixture_system.h"
#include "frontend/core_step.h"
#include "frontend/field_registrars.h"
#include "frontend/field_text.h"
#include "frontend/fixture_fields.h"
#include "frontend/flow_words.h"
#include "frontend/front_end.h"
#include "frontend/match_day.h"
#include "frontend/match_view.h"
#include "frontend/match_view_state.h"
#include "frontend/menu_callbacks.h"
#include "frontend/person_search_filters.h"
#include "frontend/save_slots.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "match/live/live_match.h"
#include "match/live/match_side.h"
#include "match/live/text_target.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/injuries.h"
#include "people/injury.h"
#include "people/kit_colours.h"
#include "people/match_report.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "platform/path.h"
#include "tests/frontend/sample_flow_fixture.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_flow_session.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_layout.h"
#include "tests/support/ui_session.h"
#include "ui/elements/button.h"
#include "ui/elements/data_field.h"
#include "ui/elements/element.h"
#include "ui/elements/list_view.h"
#include "ui/elements/sheet_column.h"
#include "ui/elements/tab_list.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/focus_list.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "world/core_worker.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {
namespace {

using ui::cFR_Menu;
using ui::cUI_Element;

// The live match's event code of a goal, and the play states the tests wait
// for: the first half's walk-out, the first half in play and the second
// half's walk-out.
constexpr std::int32_t kGoalEvent = 55;
constexpr std::int32_t kWalkOutState = 2;
constexpr std::int32_t kFirstHalfState = 5;
constexpr std::int32_t kSecondWalkOutState = 8;
// The break at half-time.
constexpr std::int32_t kHalfTimeState = 7;
// A quick start whose first watched match has goals enough for a road back
// before each of three.
constexpr float kRoadsBackTime = 31.0f;

class MatchDayFlowTest : public SampleFlowFixture {
protected:
    // The fixture's day: every fixture of it played, and no message offers
    // the match any more.
    void ExpectTheDayPlayed(ObjectRef fixtureRef) {
        GameWorld* world = CurrentWorld();
        ASSERT_NE(world, nullptr);
        const Fixture* fixture = refs::ToFixture(fixtureRef);
        ASSERT_NE(fixture, nullptr);
        EXPECT_TRUE(fixture->IsPlayed());
        const FixtureList* day =
            world->Competitions().GetFixtureSystem()->GetDayListAtMinutes(fixture->KickOffMinutes());
        ASSERT_NE(day, nullptr);
        for (const FixtureList::Node* n = day->First(); n; n = n->next)
            EXPECT_TRUE(n->item->IsPlayed()) << "fixture " << n->item->Id();
        EXPECT_EQ(world->Informer().FindBySubjectType(ObjectType::kFixture), -1);
    }
    // The rows of a sheet whose injury mark (the icon cell of field 22)
    // names an injury, asked as drawing asks them (the picture it then shows
    // needs the UI's texture pages, which this session does not load); the
    // user's squad holds no other injured player in the game's first weeks.
    std::vector<std::int32_t> InjuryMarks(const char* name) {
        std::vector<std::int32_t> marked;
        auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Element(name));
        if (!sheet) {
            ADD_FAILURE() << name << " on " << Screen();
            return marked;
        }
        for (std::int32_t row = 0; row < sheet->Rows().RowCount(); ++row) {
            for (std::int32_t x = 0; x < sheet->ColumnCount(); ++x) {
                ui::UIP_COLUMN* column = sheet->GetColumn(x);
                auto* icon = dynamic_cast<ui::UIP_FICON*>(sheet->GetCell(x, row));
                if (!column || !icon || icon->NdsField() != 22) continue;
                icon->SetDataStale(true);
                icon->RefreshData(row, column->ColumnIndex());
                if (icon->Value() != 0) marked.push_back(row);
            }
        }
        return marked;
    }
    // The user's preferred line-up given an injured player (his first
    // starter), so PLAY is refused.
    void InjureFirstStarter() {
        Tactic* tactic = CurrentUsers()->CurrentUser()->PreferredTactic();
        ASSERT_NE(tactic, nullptr);
        Player* player = refs::ToPlayer(tactic->slots[0].player);
        ASSERT_NE(player, nullptr);
        Injury injury;
        injury.kind = 1;
        injury.start = CurrentWorld()->Clock().GetMinutes();
        injury.duration = 20 * 1440;
        SetInjury(*player, injury);
        ASSERT_TRUE(player->IsInjured());
    }

    // What a screen shows: every element's text and, for each sheet, the
    // texts of its rows' cells (asked as drawing asks them), by name.
    using Shown = std::map<std::string, std::string>;
    void Collect(const ui::ElementList& elements, Shown& out) {
        for (const ui::ElementNode* n = elements.First(); n; n = n->next) {
            cUI_Element* element = n->item;
            if (const char* text = element->GetText(); text && !element->Name().empty())
                out[element->Name()] = text;
            if (auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(element)) {
                const std::int32_t rows = sheet->Rows().RowCount();
                out[element->Name() + " rows"] = std::to_string(rows);
                for (std::int32_t row = 0; row < rows; ++row) {
                    for (std::int32_t x = 0; x < sheet->ColumnCount(); ++x) {
                        ui::UIP_COLUMN* column = sheet->GetColumn(x);
                        ui::UIP_FIELD* cell = sheet->GetCell(x, row);
                        if (!column || !cell) continue;
                        cell->RefreshData(row, column->ColumnIndex());
                        if (auto* field = dynamic_cast<ui::UIP_TEXT_FIELD*>(cell))
                            out[element->Name() + " " + std::to_string(row) + "," + std::to_string(x)] =
                                field->Text();
                    }
                }
            }
            Collect(element->GetChildren(), out);
        }
    }
    // Each main screen reached from home, and what it shows.
    std::map<std::string, Shown> MainScreens() {
        std::map<std::string, Shown> screens;
        for (const char* button :
             {"NavInbox", "NavSquad", "NavTable", "NavFixtures", "NavFinances", "NavStaff"}) {
            Home();
            Click(button);
            ShowFrames(3);
            Shown shown;
            if (Active() && Active()->Scene()) Collect(Active()->Scene()->Elements(), shown);
            screens[std::string(button) + " " + Screen()] = shown;
        }
        Home();
        ShowFrames(3);
        Collect(Active()->Scene()->Elements(), screens["home"]);
        return screens;
    }
    // A week of next days from home.
    void AWeek() {
        for (int day = 0; day < 7; ++day) {
            Home();
            Click("NavNextDay");
        }
    }

    // A quick start at `time`, to its match day, the line-up put right and
    // PLAY: the watched match's screen at the fastest speed, not kicked off.
    void ToTheWatchedMatch(float time) {
        QuickStartAt(time);
        ASSERT_NO_FATAL_FAILURE(SampleFlowFixture::ToTheWatchedMatch(fixture_, live_));
        Options().matchSpeed = 8;
    }
    // Frames of the watched match as the main loop runs them, until `done`
    // (bounded); whether it came.
    template <class Done>
    bool PlayUntil(Done done, int limit = 60000) {
        for (int i = 0; i < limit && Screen() == "matchmenu.mnu"; ++i) {
            if (done()) return true;
            ShowFrames(1);
            Frames(1);
        }
        if (done()) return true;
        ADD_FAILURE() << "on " << Screen() << ", play state " << (live_ ? live_->CurrentPlayState() : -1)
                      << ", mode " << (live_ ? live_->ScreenMode() : -1) << ", running "
                      << MatchView.m_running << ", menu " << MatchView.m_menu_shown << ", paused "
                      << MatchView.m_paused;
        return false;
    }
    // The title of a named button.
    std::string Title(const char* name) {
        const auto* button = dynamic_cast<const ui::UIP_BUTTON*>(Element(name));
        return button ? std::string(button->Title()) : std::string("(none)");
    }
    bool Up(const char* name) {
        const cUI_Element* element = Element(name);
        return element && element->FlagA(ui::flag_a::kShown);
    }
    // The live score as the score line writes it.
    std::string LiveScore() {
        return std::to_string(live_->Home().CountGoals(-1, -1)) + " " + LanguageText(702) + " " +
               std::to_string(live_->Away().CountGoals(-1, -1));
    }
    // The score line, once its fields were asked again (they are every few
    // frames).
    std::string ScoreLine() {
        ShowFrames(6);
        return Text("val_match_home") + " " + Text("val_match_score") + " " + Text("val_match_away");
    }
    // After full time the full-time menu's continue leaves the match, for
    // the day's results or home; the fixture keeps the score the screen
    // showed at full time.
    void LeaveAtFullTime() {
        ASSERT_EQ(live_->CurrentPlayState(), LiveMatch::kEndPhase);
        const std::int32_t home = live_->Home().CountGoals(-1, -1);
        const std::int32_t away = live_->Away().CountGoals(-1, -1);
        EXPECT_EQ(Text("val_match_score"), LiveScore());
        ASSERT_TRUE(Offered("PCB_start"));
        Press("PCB_start");
        ShowFrames(2);
        Settle();
        EXPECT_TRUE(Screen() == "resultsmenu.mnu" || Screen() == "homemenu.mnu") << Screen();

        const Fixture* played = refs::ToFixture(fixture_);
        ASSERT_NE(played, nullptr);
        EXPECT_TRUE(played->IsPlayed());
        EXPECT_EQ(played->Report().CountGoals(0, MatchReport::kGoalAll, -1, -1), home);
        EXPECT_EQ(played->Report().CountGoals(1, MatchReport::kGoalAll, -1, -1), away);
    }

    // A screen row of the hub: the rows taken from the hub down to it (row
    // indices) and the flow node it jumps to.
    struct HubRow {
        std::vector<std::int32_t> path;
        std::uint16_t node = 0;
        std::int32_t kind = 0;
        std::string Where() const {
            std::string where;
            for (std::int32_t i : path) where += "/" + std::to_string(i + 1);
            return where;
        }
    };
    // Every screen row of the hub, its sub-menus built as they open (the
    // countries, competitions and clubs of the world as it stands).
    static std::vector<HubRow> HubScreenRows() {
        std::vector<HubRow> rows;
        std::function<void(ui::cUI_TreeMenu&, const std::vector<std::int32_t>&)> collect =
            [&](ui::cUI_TreeMenu& menu, const std::vector<std::int32_t>& path) {
                for (std::int32_t i = 0; i < menu.ItemCount(); ++i) {
                    const ui::cUI_TreeItem* item = menu.Item(i);
                    if (!item) continue;
                    std::vector<std::int32_t> here = path;
                    here.push_back(i);
                    if (item->type == ui::cUI_TreeItem::kScreenJump) {
                        rows.push_back({here, static_cast<std::uint16_t>(item->flowNodeId & 0xFFFF),
                                        item->flowNodeKind});
                    } else if (item->type == ui::cUI_TreeItem::kSubMenu) {
                        std::unique_ptr<ui::cUI_TreeMenu> sub(
                            ui::CreateTreeMenu(item->subMenuKind, nullptr, item));
                        if (sub) collect(*sub, here);
                    }
                }
            };
        std::unique_ptr<ui::cUI_TreeMenu> hub(ui::CreateTreeMenu(1, nullptr, nullptr));
        if (hub) collect(*hub, {});
        return rows;
    }
    // Chooses the hub row at the end of the path, as Return on it does.
    void ChooseHubRow(const std::vector<std::int32_t>& path) {
        ASSERT_FALSE(path.empty());
        std::vector<std::unique_ptr<ui::cUI_TreeMenu>> chain;
        chain.emplace_back(ui::CreateTreeMenu(1, nullptr, nullptr));
        ASSERT_NE(chain.back(), nullptr);
        for (std::size_t depth = 0; depth + 1 < path.size(); ++depth) {
            const ui::cUI_TreeItem* item = chain.back()->Item(path[depth]);
            ASSERT_NE(item, nullptr);
            chain.emplace_back(ui::CreateTreeMenu(item->subMenuKind, nullptr, item));
            ASSERT_NE(chain.back(), nullptr);
        }
        ui::cUI_TreeMenu& menu = *chain.back();
        for (std::int32_t i = 0; i < path.back(); ++i) menu.OnDown(true, 1.0f);
        menu.OnAccept(false, 0.0f);
        Settle();
    }

    ObjectRef fixture_;
    LiveMatch* live_ = nullptr;
};

// The watched match at the default speed: from the first frames after the
// kick-off its players' markers move on the pitch panel (they walk out from
// the touch line to their places), within the 36 frames that three seconds
// take at the slowest frame rate the game runs at (12 a second).
TEST_F(MatchDayFlowTest, TheWatchedMatchsPlayersMoveWithinThreeSecondsOfTheKickOff) {
    QuickStartAt(51.0f);
    const ObjectRef fixture = NextDaysToTheMatchDay();
    ASSERT_EQ(fixture.type, ObjectType::kFixture);
    // Every injured player of the line-up replaced by a fit one.
    ReplaceInjured();
    Press("NextMatch");
    Click("NavPlay");
    ASSERT_EQ(Screen(), "matchmenu.mnu");
    ASSERT_EQ(Options().matchSpeed, 1);
    ShowFrames(2);
    Press("PCB_start");
    auto markers = [this] {
        std::vector<float> at;
        for (int i = 1; i <= 11; ++i) {
            for (const char* side : {"PLY_H_%d", "PLY_A_%d"}) {
                char name[16];
                std::snprintf(name, sizeof(name), side, i);
                const cUI_Element* marker = Element(name);
                if (!marker) continue;
                at.push_back(marker->GetPosition().x);
                at.push_back(marker->GetPosition().y);
            }
        }
        return at;
    };
    // A frame places the markers where the frame before left the players:
    // the second frame is the first to show the match.
    ShowFrames(2);
    const std::vector<float> first = markers();
    ASSERT_EQ(first.size(), 44u);
    int moved = -1;
    for (int frame = 3; frame <= 36 && moved < 0; ++frame) {
        ShowFrames(1);
        if (markers() != first) moved = frame;
    }
    EXPECT_GT(moved, 0) << "the markers stood still for 36 frames after the kick-off";
    EXPECT_LE(moved, 4);
    EXPECT_EQ(CurrentLiveMatch()->CurrentPlayState(), kPhaseFirstHalfKickOffWait)
        << "the walk-out is over already";
}

// PLAY refused (an injured player in the line-up), the tactics, home, NEXT
// DAY: the match is played unwatched, by the quick match, with the rest of
// its competition's day. The refusal lands on the line-up's tab, though the
// tactics were last left on another, and names the unfit row there; the
// person's own turn to another tab afterwards stands.
TEST_F(MatchDayFlowTest, ARefusedLineUpThenNextDayPlaysTheMatchUnwatched) {
    QuickStartAt(11.0f);
    const ObjectRef fixture = NextDaysToTheMatchDay();
    ASSERT_EQ(fixture.type, ObjectType::kFixture);
    Home();
    Click("NavTactics");
    ShowFrames(2);
    auto tab = [this] {
        const auto* tabs = dynamic_cast<const ui::UIP_TABLIST*>(Element("PCTL_TABS"));
        return tabs ? tabs->CurrentTab() : -1;
    };
    ASSERT_NE(dynamic_cast<ui::UIP_TABLIST*>(Element("PCTL_TABS")), nullptr);
    dynamic_cast<ui::UIP_TABLIST*>(Element("PCTL_TABS"))->CursorRight(1, true);
    ShowFrames(2);
    ASSERT_EQ(tab(), 1);
    Home();
    Click("NavInbox");
    Press("NextMatch");
    ASSERT_EQ(Screen(), "prematchmenu.mnu");
    InjureFirstStarter();
    Click("NavPlay");
    ASSERT_EQ(Screen(), "tacticsmenu.mnu");
    EXPECT_FALSE(refs::ToFixture(fixture)->IsPlayed());
    ShowFrames(2);
    EXPECT_EQ(tab(), 0) << "the refusal did not land on the line-up";
    EXPECT_TRUE(Up("PAGE_TACTICS"));
    // The tactics page names the refused row, and the line-up list marks
    // the injured starter (its first row) and no fit one.
    ShowFrames(2);
    const cUI_Element* line = Element("UnfitRows");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->IsShown());
    const std::string said = line->GetText() ? line->GetText() : "";
    EXPECT_NE(said.find("row 1 injured"), std::string::npos) << said;
    EXPECT_EQ(InjuryMarks("PCSS_LINE-UP"), std::vector<std::int32_t>{0}) << "line-up";
    dynamic_cast<ui::UIP_TABLIST*>(Element("PCTL_TABS"))->CursorRight(1, true);
    ShowFrames(3);
    EXPECT_EQ(tab(), 1) << "the tabs are held on the line-up";
    Home();
    // The squad list carries the same two marks (injured, suspended).
    Click("NavSquad");
    std::set<std::int32_t> marks;
    if (auto* squad = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_SQUAD"))) {
        for (std::int32_t x = 0; x < squad->ColumnCount(); ++x) {
            const ui::UIP_COLUMN* column = squad->GetColumn(x);
            const ui::UIP_FIELD* cell = column ? column->Template() : nullptr;
            if (cell && cell->NdsContext() == 1) marks.insert(cell->NdsField());
        }
    }
    EXPECT_TRUE(marks.count(22) && marks.count(324)) << "squad";
    Home();
    Click("NavNextDay");
    ExpectTheDayPlayed(fixture);
}

// The roads by which a match day passes unwatched without the pre-match:
// the pre-match left for home, NEXT DAY straight from the inbox, and the
// game saved on the match day, quit, loaded and its next day taken.
TEST_F(MatchDayFlowTest, EveryRoadPastAnUnwatchedMatchDayLeavesItsFixturePlayed) {
    const test::TempDir folder;
    SetSlotFolder(folder.path().string());
    for (const std::string road : {"pre-match left", "next day", "saved, quit and loaded"}) {
        SCOPED_TRACE(road);
        if (Screen() != "mainmenu.mnu") {
            Home();
            QuitToTitle();
        }
        ASSERT_EQ(Screen(), "mainmenu.mnu");
        QuickStartAt(21.0f);
        const ObjectRef fixture = NextDaysToTheMatchDay();
        ASSERT_EQ(fixture.type, ObjectType::kFixture);
        if (road == "pre-match left") {
            Press("NextMatch");
            ASSERT_EQ(Screen(), "prematchmenu.mnu");
            Click("NavHome");
        } else if (road == "saved, quit and loaded") {
            Home();
            Click("NavSave");
            ASSERT_EQ(Screen(), "savemenu.mnu");
            ShowFrames(2);
            Click("Save");
            Home();
            QuitToTitle();
            ASSERT_EQ(Screen(), "mainmenu.mnu");
            System().SetCurrentScene(Active()->Scene());
            ASSERT_EQ(Element("LoadGame")->Navigate(), 1);
            for (int i = 0; i < 50 && Screen() != "loadmenu.mnu"; ++i) {
                Frames(1);
                if (Active() && Active()->Scene()) ShowFrames(1);
            }
            ASSERT_EQ(Screen(), "loadmenu.mnu");
            ShowFrames(2);
            Click("Load");
            ASSERT_EQ(Screen(), "homemenu.mnu");
            ASSERT_NE(refs::ToFixture(fixture), nullptr);
            EXPECT_FALSE(refs::ToFixture(fixture)->IsPlayed());
        }
        Home();
        Click("NavNextDay");
        ExpectTheDayPlayed(fixture);
    }
}

// Fast-forward from the new game run on past the user's first match day
// (the developer's run-forever switch keeps it going, its stop ends it): the
// match he never saw is played, with the rest of its competition's day.
TEST_F(MatchDayFlowTest, FastForwardPastTheMatchDayPlaysTheMatchUnwatched) {
    QuickStartAt(31.0f);
    GameWorld* world = CurrentWorld();
    const ObjectRef club = CurrentUsers()->GetCurrentClubRef();
    // The user's latest fixture on a day before today, once there is one.
    auto pastFixture = [&]() -> const Fixture* {
        const Fixture* last =
            world->Competitions().GetFixtureSystem()->FindPreviousFixture(club, ObjectRef(), 0);
        const std::uint32_t now = world->Clock().GetMinutes();
        return last && last->KickOffMinutes() < now - now % 1440 ? last : nullptr;
    };
    GetCoreFlags().m_run_forever = 1;
    System().SetCurrentScene(Active()->Scene());
    ASSERT_EQ(Element("NavFastForward")->Navigate(), 1);
    // The fast-forward screen asks from its clock whether the run has
    // finished, so its frames are shown as the world runs.
    for (int i = 0; i < 3000 && !pastFixture(); ++i) {
        if (Active() && Active()->Scene()) ShowFrames(1);
        Frames(1);
    }
    GetCoreFlags().m_run_forever = 0;
    CurrentUserManager()->RequestHolidayStop();
    Settle();
    const Fixture* passed = pastFixture();
    ASSERT_NE(passed, nullptr) << "fast-forward passed no fixture of the user's club";
    ExpectTheDayPlayed(passed->GetRef());
}

// A menu shown again shows the world as it is now: the inbox left for home
// and opened again after its messages went lists none (its list, kept with
// the menu, went on listing the old rows: after a watched match the
// match-day message, after a new game the last game's messages).
TEST_F(MatchDayFlowTest, AListShownAgainShowsTheWorldAsItIsNow) {
    QuickStartAt(61.0f);
    AWeek();
    Home();
    Click("NavInbox");
    ShowFrames(3);
    auto* list = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_INBOX"));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->Rows().RowCount(), 0);
    Click("NavHome");
    ShowFrames(3);
    CurrentWorld()->Informer().DeleteAllDelivered();
    Click("NavInbox");
    ShowFrames(3);
    list = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_INBOX"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Rows().RowCount(), 0);
}

// A second game in one run shows only its own world: the game the run
// started first (at one scene-clock time, so with one world seed, and with
// the fitness generator where a program's start leaves it) is quit;
// another game is played to its match day, its main screens seen, and
// quit; the first game's start again then shows on every main screen what
// it showed the first time.
TEST_F(MatchDayFlowTest, ASecondGameInOneRunShowsWhatAFreshRunShows) {
    QuickStartAt(41.0f);
    AWeek();
    const std::map<std::string, Shown> fresh = MainScreens();
    const std::int32_t freshMessages = CurrentWorld()->Informer().CountEmails();
    auto ids = [] {
        std::string out;
        const MessageManager& informer = CurrentWorld()->Informer();
        for (std::int32_t slot = 1; slot < informer.Inbox().SlotCount(); ++slot)
            if (const InboxMessage* m = informer.GetMessage(slot)) out += " " + std::to_string(m->id);
        return out + " seed " + std::to_string(CurrentWorld()->WorldSeed());
    };
    const std::string freshIds = ids();
    QuitToTitle();
    ASSERT_EQ(Screen(), "mainmenu.mnu");
    // Another game, to its match day.
    QuickStartAt(97.0f);
    const ObjectRef fixture = NextDaysToTheMatchDay();
    ASSERT_EQ(fixture.type, ObjectType::kFixture);
    (void)MainScreens();
    Home();
    QuitToTitle();
    ASSERT_EQ(Screen(), "mainmenu.mnu");
    // The first game again.
    QuickStartAt(41.0f);
    AWeek();
    EXPECT_EQ(CurrentWorld()->Informer().CountEmails(), freshMessages) << freshIds << " /" << ids();
    const std::map<std::string, Shown> again = MainScreens();
    ASSERT_EQ(again.size(), fresh.size());
    for (const auto& [screen, shown] : fresh) {
        const auto it = again.find(screen);
        ASSERT_NE(it, again.end()) << screen;
        for (const auto& [name, text] : shown) {
            const auto other = it->second.find(name);
            EXPECT_TRUE(other != it->second.end() && other->second == text)
                << screen << ": " << name << " showed \"" << text << "\" in the fresh game, \""
                << (other == it->second.end() ? std::string("(nothing)") : other->second)
                << "\" in the second";
        }
        EXPECT_EQ(it->second.size(), shown.size()) << screen;
    }
}

// The watched match as a person follows it, at the fastest speed: the foot's
// score line names both clubs (beside swatches in their markers' kit
// colours), the score and the clock from the kick-off on; a goal brings its
// pop-up with the scorer and the minute and the score line follows; the
// first button names what it does at every moment (Pause while play runs,
// Continue once paused, Carry on at half-time, whose menu says so); SKIP in
// the second half ends the match at once at full time, whose menu says so
// over the final score, and continue leaves with that result.
TEST_F(MatchDayFlowTest, TheWatchedMatchShowsItsSidesScoreAndClockAndItsButtonsSayWhatTheyDo) {
    ToTheWatchedMatch(11.0f);
    ASSERT_FALSE(HasFatalFailure());
    const Fixture* fixture = refs::ToFixture(fixture_);
    ASSERT_NE(fixture, nullptr);
    EXPECT_EQ(ScoreLine(),
              std::string(fixture->GetHomeClub()->GetName()) + " 0 - 0 " + fixture->GetAwayClub()->GetName());
    EXPECT_EQ(Text("val_match_stage"), LanguageText(828));
    EXPECT_EQ(Title("PCB_start"), LanguageText(877));
    // The swatches wear the colours of the sides' markers.
    auto kit = [](std::int32_t id) {
        ui::Colour4 c;
        KitColourRgba(id, &c.a, &c.r, &c.g, &c.b);
        return c;
    };
    ASSERT_NE(Element("MatchHomeKit"), nullptr);
    EXPECT_EQ(Element("MatchHomeKit")->VertexColour(0), kit(live_->Home().GetKitColour()));
    EXPECT_EQ(Element("MatchAwayKit")->VertexColour(0), kit(live_->Away().GetKitColour()));

    // The kick-off: the menu's box goes, the first button now pauses.
    Press("PCB_start");
    ShowFrames(1);
    EXPECT_FALSE(Up("MENU_ACTIONS"));
    EXPECT_EQ(Title("PCB_start"), LanguageText(878));
    EXPECT_TRUE(Offered("PCB_start") && Offered("PCB_skip"));
    const std::string kickOffClock = Text("val_match_clock");
    // The first goal: its pop-up names the scorer and the minute, the score
    // line and the scorer lines follow.
    ASSERT_TRUE(PlayUntil([&] { return Up("MENU_GOAL_SCORED"); })) << "no goal in the match";
    ASSERT_LT(live_->CurrentPlayState(), LiveMatch::kEndPhase);
    const MatchEvent* goal = nullptr;
    for (std::int32_t i = 0; i < live_->EventCount(); ++i)
        if (live_->GetEvent(i)->Code() == kGoalEvent) goal = live_->GetEvent(i);
    ASSERT_NE(goal, nullptr);
    const Player* scorer = refs::ToPlayer(ObjectRef(goal->player, ObjectType::kPlayer));
    ASSERT_NE(scorer, nullptr);
    char name[64] = {};
    scorer->GetShortName(name, sizeof(name));
    ShowFrames(2);
    EXPECT_EQ(Text("val_goal_scorer"), name);
    EXPECT_EQ(Text("val_goal_time"), std::to_string(goal->Minute()));
    EXPECT_NE(Text("val_match_clock"), kickOffClock);
    // (The score line's fields are asked again every few frames.)
    ShowFrames(6);
    EXPECT_EQ(Text("val_match_score"), LiveScore());
    const std::string scorers = Text(goal->IsAway() ? "val_match_away_scorers" : "val_match_home_scorers");
    EXPECT_NE(scorers.find_first_not_of(' '), std::string::npos) << "the scorer lines stay blank";
    // Pause, and the button names the resume; the clock stands.
    ASSERT_TRUE(PlayUntil([&] { return !Up("MENU_GOAL_SCORED"); }));
    if (live_->CurrentPlayState() != kHalfTimeState) {
        Press("PCB_start");
        ShowFrames(1);
        EXPECT_EQ(MatchView.m_paused, 1);
        EXPECT_EQ(Title("PCB_start"), LanguageText(877));
        const float clock = live_->Clock();
        ShowFrames(10);
        EXPECT_EQ(live_->Clock(), clock);
        Press("PCB_start");
        ShowFrames(1);
        EXPECT_EQ(MatchView.m_paused, 0);
        EXPECT_EQ(Title("PCB_start"), LanguageText(878));
    }
    // Half-time: the menu says so, and its first button carries on.
    ASSERT_TRUE(PlayUntil([&] { return live_->CurrentPlayState() == kHalfTimeState && Up("MENU_ACTIONS"); }));
    EXPECT_EQ(Text("val_match_stage"), LanguageText(996));
    EXPECT_EQ(Title("PCB_start"), LanguageText(879));
    Press("PCB_start");
    // The second half under way, SKIP: full time at once.
    ASSERT_TRUE(PlayUntil([&] { return live_->CurrentPlayState() > kSecondWalkOutState; }));
    ASSERT_LT(live_->CurrentPlayState(), LiveMatch::kEndPhase);
    ASSERT_TRUE(Offered("PCB_skip"));
    Press("PCB_skip");
    ShowFrames(1);
    EXPECT_EQ(live_->CurrentPlayState(), LiveMatch::kEndPhase);
    EXPECT_TRUE(Up("MENU_ACTIONS"));
    EXPECT_EQ(Text("val_match_stage"), LanguageText(997));
    EXPECT_EQ(Title("PCB_start"), LanguageText(879));
    EXPECT_FALSE(Offered("PCB_skip")) << "nothing is left to skip";
    ShowFrames(6);
    LeaveAtFullTime();
}

// SKIP ends the match from any moment before full time (it used to be dead
// while play stood still, dropped when play stopped before the engine could
// halt, and before the kick-off it left the match to be played from its
// start): the goals scored before it stand, and the rest is played to full
// time at once, whose menu continue leaves with that result.
TEST_F(MatchDayFlowTest, SkipEndsTheWatchedMatchFromAnyMoment) {
    struct Moment {
        const char* what;
        std::function<bool(const LiveMatch&)> reached;
    };
    const Moment moments[] = {
        {"before the kick-off", nullptr},
        {"the walk-out", [](const LiveMatch& m) { return m.CurrentPlayState() == kWalkOutState; }},
        {"the first half", [](const LiveMatch& m) { return m.CurrentPlayState() == kFirstHalfState; }},
        {"half-time", [](const LiveMatch& m) { return m.CurrentPlayState() == kHalfTimeState; }},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.what);
        if (Screen() != "mainmenu.mnu") {
            Home();
            QuitToTitle();
        }
        ToTheWatchedMatch(71.0f);
        ASSERT_FALSE(HasFatalFailure());
        if (moment.reached) {
            Press("PCB_start");
            ASSERT_TRUE(PlayUntil([&] { return moment.reached(*live_); }));
        }
        const std::int32_t home = live_->Home().CountGoals(-1, -1);
        const std::int32_t away = live_->Away().CountGoals(-1, -1);
        ASSERT_TRUE(Offered("PCB_skip"));
        Press("PCB_skip");
        ShowFrames(1);
        ASSERT_EQ(live_->CurrentPlayState(), LiveMatch::kEndPhase);
        EXPECT_GE(live_->Home().CountGoals(-1, -1), home);
        EXPECT_GE(live_->Away().CountGoals(-1, -1), away);
        EXPECT_TRUE(Up("MENU_ACTIONS"));
        EXPECT_EQ(Title("PCB_start"), LanguageText(879));
        // Frames on change nothing: the match stands at full time.
        const std::int32_t events = live_->EventCount();
        ShowFrames(6);
        EXPECT_EQ(live_->EventCount(), events);
        LeaveAtFullTime();
    }
}

// The match page through every road back to it, the watched match played to
// full time at the fastest speed: the hub's tactics page left by its MATCH,
// the hub's settings left by BACK and a hub screen refused, taken in turn
// before each goal. The page keeps its fixture through each, so the next
// goal changes the score strip and its side's scorer line (at the minute its
// pop-up names) with the clubs still named; at full time the strip shows the
// result the fixture keeps. After the tactics page the strip used to keep
// the score it had when the page was left (0 - 0 at full time, under a
// scorer's line).
TEST_F(MatchDayFlowTest, TheMatchPageFollowsItsFixtureToFullTimeAfterEveryRoadBackToIt) {
    ToTheWatchedMatch(kRoadsBackTime);
    ASSERT_FALSE(HasFatalFailure());
    const Fixture* fixture = refs::ToFixture(fixture_);
    ASSERT_NE(fixture, nullptr);
    const std::string home = fixture->GetHomeClub()->GetName();
    const std::string away = fixture->GetAwayClub()->GetName();
    // The roads, found among the hub's rows by the screens they lead to.
    struct Road {
        const char* name;
        std::vector<std::int32_t> path;
        int goals = 0;
    };
    std::vector<Road> roads = {{"tactics", {}}, {"settings", {}}, {"refused", {}}};
    for (const HubRow& row : HubScreenRows()) {
        const PtrListNode<ui::cFR_Node>* found = Flow().FindNode(row.node, row.kind);
        if (!found) continue;
        const ui::cFR_Node& target = *found->item;
        const bool tactics =
            target.IsMenu() && static_cast<const cFR_Menu&>(target).fileName == "tacticsmenu.mnu";
        Road& road = tactics ? roads[0] : target.IsDialog() ? roads[1] : roads[2];
        if (road.path.empty()) road.path = row.path;
    }
    for (const Road& road : roads) ASSERT_FALSE(road.path.empty()) << road.name;
    auto goals = [&] { return live_->Home().CountGoals(-1, -1) + live_->Away().CountGoals(-1, -1); };
    // Frames of play until `done`, the match's menu answered by CONTINUE
    // whenever it comes up (at half-time, after the tactics page).
    auto playOn = [&](auto done) {
        for (int i = 0; i < 60000 && Screen() == "matchmenu.mnu"; ++i) {
            if (done()) return true;
            if (Up("MENU_ACTIONS") && live_->CurrentPlayState() < LiveMatch::kEndPhase) Press("PCB_start");
            ShowFrames(1);
            Frames(1);
        }
        return done();
    };

    Press("PCB_start");
    ASSERT_TRUE(playOn([&] { return live_->CurrentPlayState() == kFirstHalfState; }));
    for (std::size_t turn = 0; live_->CurrentPlayState() < LiveMatch::kEndPhase; ++turn) {
        Road& road = roads[turn % roads.size()];
        SCOPED_TRACE(std::string(road.name) + ", turn " + std::to_string(turn));
        ChooseHubRow(road.path);
        ASSERT_FALSE(HasFatalFailure());
        if (&road == &roads[0]) {
            ASSERT_EQ(Screen(), "tacticsmenu.mnu");
            ShowFrames(2);
            Click("NavMatch");
        } else if (&road == &roads[1]) {
            ASSERT_TRUE(Active() && Active()->IsDialog()) << Screen();
            ShowFrames(2);
            Click("Back");
        } else {
            EXPECT_TRUE(Up("val_hub_refused"));
        }
        ASSERT_EQ(Screen(), "matchmenu.mnu");
        EXPECT_EQ(Active()->context, fixture_) << "the match page lost its fixture";
        const std::int32_t before = goals();
        ASSERT_TRUE(
            playOn([&] { return goals() > before || live_->CurrentPlayState() >= LiveMatch::kEndPhase; }));
        if (goals() == before) break;
        ++road.goals;
        // The goal's pop-up, the score strip and the scorer's line.
        const MatchEvent* goal = nullptr;
        for (std::int32_t i = 0; i < live_->EventCount(); ++i)
            if (live_->GetEvent(i)->Code() == kGoalEvent) goal = live_->GetEvent(i);
        ASSERT_NE(goal, nullptr);
        const Player* scorer = refs::ToPlayer(ObjectRef(goal->player, ObjectType::kPlayer));
        ASSERT_NE(scorer, nullptr);
        const std::string minute = std::to_string(goal->Minute());
        ShowFrames(2);
        EXPECT_TRUE(Up("MENU_GOAL_SCORED"));
        EXPECT_EQ(Text("val_goal_time"), minute);
        EXPECT_EQ(ScoreLine(), home + " " + LiveScore() + " " + away);
        const std::string lines = Text(goal->IsAway() ? "val_match_away_scorers" : "val_match_home_scorers");
        const std::size_t at = lines.find(scorer->GetSurname());
        ASSERT_NE(at, std::string::npos) << lines;
        std::string own = lines.substr(at, lines.find(';', at) - at);
        std::replace(own.begin(), own.end(), ',', ' ');
        EXPECT_NE((own + " ").find(" " + minute + " "), std::string::npos)
            << own << ": the scorer's line names another minute than " << minute;
        ASSERT_TRUE(playOn([&] { return !Up("MENU_GOAL_SCORED"); }));
    }
    std::printf("roads back: %d goals after the tactics page, %d after the settings, %d after a refusal\n",
                roads[0].goals, roads[1].goals, roads[2].goals);
    for (const Road& road : roads) EXPECT_GT(road.goals, 0) << "no goal came after the road " << road.name;
    ASSERT_TRUE(
        playOn([&] { return live_->CurrentPlayState() == LiveMatch::kEndPhase && Up("MENU_ACTIONS"); }));
    EXPECT_EQ(ScoreLine(), home + " " + LiveScore() + " " + away);
    LeaveAtFullTime();
}

// The hub's settings over the watched match, as the window draws them: the
// dialog and the match beneath it. The match stands while the dialog is
// up; only its clock's text, asked every third frame and so a second behind
// as the dialog opened, catches up with the clock beneath it. The flow
// trace says where the match stood when it was left and where it stands
// when it is back (the window's test once read the text there, and saw the
// match move from 2:42 to 2:43 under the dialog).
TEST_F(MatchDayFlowTest, UnderAHubDialogTheMatchStandsWhileItsClockTextCatchesUp) {
    ToTheWatchedMatch(11.0f);
    ASSERT_FALSE(HasFatalFailure());
    Press("PCB_start");
    ASSERT_TRUE(PlayUntil([&] { return live_->CurrentPlayState() == kFirstHalfState; }));
    std::vector<std::int32_t> settings;
    for (const HubRow& row : HubScreenRows()) {
        const PtrListNode<ui::cFR_Node>* found = Flow().FindNode(row.node, row.kind);
        if (found && found->item->IsDialog()) settings = row.path;
    }
    ASSERT_FALSE(settings.empty());
    cFR_Menu* match = Active();
    cUI_Element* clockText = Element("val_match_clock");
    ASSERT_NE(clockText, nullptr);
    auto liveClock = [&] {
        char text[32] = {};
        live_->FormatClock(TextTarget{text, sizeof(text)}, fixture_fields::kLiveClockForm);
        return std::string(text);
    };
    // Play on to a frame whose clock text shows a second the match passed.
    for (int i = 0; i < 200 && clockText->GetText() == liveClock(); ++i) {
        ShowFrames(1);
        Frames(1);
    }
    ASSERT_NE(clockText->GetText(), liveClock());

    const OutputHook saved = DebugOutputHook;
    DebugOutputHook = KeepTraceLine;
    TraceLines().clear();
    test::ScopedEnv trace;
    trace.Set("VARNOK_FLOW_TRACE", "1");
    const float clock = live_->Clock();
    const std::string stood = liveClock() + " " + LiveScore();
    ChooseHubRow(settings);
    ASSERT_TRUE(Active() && Active()->IsDialog()) << Screen();
    // Frames of both screens, the match's beneath the dialog's.
    cFR_Menu* dialog = Active();
    for (int frame = 0; frame < 6; ++frame) {
        for (cFR_Menu* menu : {match, dialog}) {
            ui::cUI_Scene* scene = menu->Scene();
            System().SetCurrentScene(scene);
            scene->StepTo(System().Clock().time + 1.0f);
            System().DataRegistry().ResetFrameBudget();
            scene->UpdateFrame();
            scene->EndFrame();
        }
        Frames(1);
    }
    EXPECT_EQ(live_->Clock(), clock) << "the match moved under the dialog";
    EXPECT_EQ(clockText->GetText(), liveClock());
    Click("Back");
    ASSERT_EQ(Screen(), "matchmenu.mnu");
    ShowFrames(1);
    DebugOutputHook = saved;
    std::vector<std::string> standing;
    for (const std::string& line : TraceLines()) {
        for (const char* what : {"Flow: hub dialog over the match at ", "Flow: match back on screen at "})
            if (line.rfind(what, 0) == 0) standing.push_back(line.substr(std::strlen(what)));
    }
    EXPECT_EQ(standing, (std::vector<std::string>{stood, stood}));
}

// The tactics page over the watched match, opened again by the hub's row
// on itself, still leads back to the match by its MATCH: the match page
// keeps its fixture, and its score strip reads the match to full time. (The
// page entered from itself once led back to itself; the match page came
// back without its fixture, its strip standing at the score it had.)
TEST_F(MatchDayFlowTest, TheTacticsPageOpenedOnItselfStillLeadsBackToTheMatch) {
    ToTheWatchedMatch(kRoadsBackTime);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::int32_t> tactics;
    for (const HubRow& row : HubScreenRows()) {
        const PtrListNode<ui::cFR_Node>* found = Flow().FindNode(row.node, row.kind);
        if (found && found->item->IsMenu() &&
            static_cast<const cFR_Menu&>(*found->item).fileName == "tacticsmenu.mnu")
            tactics = row.path;
    }
    ASSERT_FALSE(tactics.empty());
    Press("PCB_start");
    ASSERT_TRUE(PlayUntil([&] { return live_->CurrentPlayState() == kFirstHalfState; }));
    for (int visit = 0; visit < 2; ++visit) {
        ChooseHubRow(tactics);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Screen(), "tacticsmenu.mnu") << "visit " << visit;
        ShowFrames(2);
    }
    Click("NavMatch");
    ASSERT_EQ(Screen(), "matchmenu.mnu");
    EXPECT_EQ(Active()->context, fixture_) << "the match page lost its fixture";
    ShowFrames(2);
    Press("PCB_skip");
    ASSERT_TRUE(PlayUntil([&] { return live_->CurrentPlayState() == LiveMatch::kEndPhase; }));
    const Fixture* fixture = refs::ToFixture(fixture_);
    ASSERT_NE(fixture, nullptr);
    EXPECT_GT(live_->Home().CountGoals(-1, -1) + live_->Away().CountGoals(-1, -1), 0);
    EXPECT_EQ(ScoreLine(), std::string(fixture->GetHomeClub()->GetName()) + " " + LiveScore() + " " +
                               fixture->GetAwayClub()->GetName());
}

// A hub screen refused during the watched match says so beside the pitch,
// and on the tactics page opened over the match, until the person's next
// command (a key here), however long he reads it: the words used to go
// after 150 frames, a second and a half in the window.
TEST_F(MatchDayFlowTest, TheHubsRefusalStandsUntilThePersonsNextCommand) {
    ToTheWatchedMatch(11.0f);
    ASSERT_FALSE(HasFatalFailure());
    Press("PCB_start");
    ASSERT_TRUE(PlayUntil([&] { return live_->CurrentPlayState() == kFirstHalfState; }));
    std::vector<std::int32_t> refused, tactics;
    for (const HubRow& row : HubScreenRows()) {
        const PtrListNode<ui::cFR_Node>* found = Flow().FindNode(row.node, row.kind);
        if (!found) continue;
        const ui::cFR_Node& target = *found->item;
        if (target.IsMenu() && static_cast<const cFR_Menu&>(target).fileName == "tacticsmenu.mnu")
            tactics = row.path;
        else if (!target.IsDialog() && refused.empty())
            refused = row.path;
    }
    ASSERT_FALSE(refused.empty());
    ASSERT_FALSE(tactics.empty());
    auto command = [] {
        ui::DispatchInput(ui::kActionDown, 1, 0, 0, 1.0f);
        ui::DispatchInput(ui::kActionDown, 0, 0, 0, 1.0f);
    };
    // Beside the pitch, while the match plays on.
    ChooseHubRow(refused);
    ASSERT_EQ(Screen(), "matchmenu.mnu");
    const float clock = live_->Clock();
    for (int frame = 0; frame < 300; ++frame) {
        ShowFrames(1);
        Frames(1);
        ASSERT_TRUE(Up("val_hub_refused")) << "gone after " << frame << " frames";
    }
    EXPECT_NE(live_->Clock(), clock) << "the match stood still";
    command();
    ShowFrames(1);
    EXPECT_FALSE(Up("val_hub_refused"));
    // Under the refused row's line on the tactics page over the match.
    ChooseHubRow(tactics);
    ASSERT_EQ(Screen(), "tacticsmenu.mnu");
    ShowFrames(2);
    EXPECT_FALSE(Up("UnfitRows"));
    ChooseHubRow(refused);
    ASSERT_EQ(Screen(), "tacticsmenu.mnu");
    for (int frame = 0; frame < 300; ++frame) {
        ShowFrames(1);
        ASSERT_TRUE(Up("UnfitRows")) << "gone after " << frame << " frames";
    }
    EXPECT_EQ(Text("UnfitRows"), LanguageText(kHubRefusedDuringMatchText));
    command();
    ShowFrames(1);
    EXPECT_FALSE(Up("UnfitRows"));
}

// A hub row refused while the coach speaks beside the pitch (in the
// match's first minutes): the refusal and his remark stand apart, and no
// text of the page stands on another or over a box's edge (the refusal
// once stood over his role, "FIRST TEAM COACH").
TEST_F(MatchDayFlowTest, TheHubsRefusalAndTheCoachsRemarkStandApart) {
    LoadFonts();
    ToTheWatchedMatch(11.0f);
    ASSERT_FALSE(HasFatalFailure());
    Options().matchAlerts = 0;
    Options().matchReactions = 1;
    std::vector<std::int32_t> refused;
    for (const HubRow& row : HubScreenRows()) {
        const PtrListNode<ui::cFR_Node>* found = Flow().FindNode(row.node, row.kind);
        if (!found || found->item->IsDialog()) continue;
        if (found->item->IsMenu() && static_cast<const cFR_Menu&>(*found->item).fileName == "tacticsmenu.mnu")
            continue;
        refused = row.path;
        break;
    }
    ASSERT_FALSE(refused.empty());
    Press("PCB_start");
    // On past half-time until the coach speaks.
    ASSERT_TRUE(PlayUntil([&] {
        if (Up("MENU_ACTIONS") && live_->CurrentPlayState() == kHalfTimeState) Press("PCB_start");
        return Up("MENU_STAFF_ALERT") || live_->CurrentPlayState() == LiveMatch::kEndPhase;
    }));
    ASSERT_TRUE(Up("MENU_STAFF_ALERT")) << "the coach never spoke";
    ChooseHubRow(refused);
    ASSERT_EQ(Screen(), "matchmenu.mnu");
    ShowFrames(1);
    ASSERT_TRUE(Up("val_hub_refused"));
    ASSERT_TRUE(Up("MENU_STAFF_ALERT")) << "the remark went before the refusal came";
    EXPECT_NE(Text("val_coach_role").find_first_not_of(' '), std::string::npos);
    // Nothing is drawn here: the buttons' boxes, which take their width as
    // they are drawn, are measured on the drawn page (MatchPageTest).
    std::vector<test::TextInk> inks;
    for (const test::TextInk& ink : test::VisibleInk(*Active()->Scene()))
        if (!dynamic_cast<const ui::UIP_BUTTON*>(ink.element)) inks.push_back(ink);
    const std::vector<std::string> faults = test::LayoutFaults(inks);
    std::string listing;
    for (const std::string& fault : faults) listing += fault + "\n";
    EXPECT_TRUE(faults.empty()) << listing;
}

// The hub during a watched match, every entry of the sample's hub walked as
// its own menus build them (the rows and the sub-menus of countries,
// competitions and clubs): the tactics page opens over the match and its
// MATCH (HOME is not offered) leads back to it; a dialog (the settings)
// goes back to it by its BACK; every other screen is refused, and words
// beside the pitch say so. Each time the match is the one left, with its
// clock and score, and it plays on; the tactics page's change of formation is
// the side's on the pitch and the match's menu comes back. At the end the
// fixture has one result: the club's table row counts one more game.
TEST_F(MatchDayFlowTest, EveryHubEntryDuringAWatchedMatchLeadsBackToItOrIsRefused) {
    // Home's tactics page visited on the match day stays open beneath the
    // screens (as after a refused PLAY): the way back from the hub's tactics
    // page must not close it in place of the page left, which then stayed
    // over the match and left the screen undrawn after it.
    QuickStartAt(11.0f);
    fixture_ = NextDaysToTheMatchDay();
    ASSERT_EQ(fixture_.type, ObjectType::kFixture);
    ReplaceInjured();
    Home();
    Click("NavTactics");
    ASSERT_EQ(Screen(), "tacticsmenu.mnu");
    Click("NavHome");
    Click("NavInbox");
    Press("NextMatch");
    Click("NavPlay");
    ASSERT_EQ(Screen(), "matchmenu.mnu");
    live_ = CurrentLiveMatch();
    ASSERT_NE(live_, nullptr);
    Options().matchSpeed = 8;
    ShowFrames(2);
    const ObjectRef club = CurrentUsers()->GetCurrentClubRef();
    Fixture* fixture = refs::ToFixture(fixture_);
    ASSERT_NE(fixture, nullptr);
    Competition* competition = fixture->GetCompetition();
    const CompetitionTableRow* row = competition ? competition->GetCurrentTable().GetClubRow(club) : nullptr;
    const std::uint32_t gamesBefore = row ? row->GamesPlayed() : 0;
    Press("PCB_start");
    ASSERT_TRUE(PlayUntil([&] { return live_->CurrentPlayState() == kFirstHalfState; }));

    const std::vector<HubRow> jumps = HubScreenRows();
    ASSERT_GT(jumps.size(), 20u);

    std::int32_t refused = 0, tactics = 0, dialogs = 0;
    bool formationChanged = false;
    for (const HubRow& jump : jumps) {
        SCOPED_TRACE("hub row " + jump.Where());
        const float clock = live_->Clock();
        const std::string score = LiveScore();
        ChooseHubRow(jump.path);
        ASSERT_FALSE(HasFatalFailure());
        if (Screen() == "tacticsmenu.mnu") {
            ++tactics;
            ShowFrames(2);
            // MATCH leads back; HOME is not offered.
            EXPECT_TRUE(Up("MatchPanel"));
            EXPECT_FALSE(Up("HomePanel"));
            if (!formationChanged) {
                // A new formation, as its button steps it.
                const std::int32_t before = CurrentUsers()->CurrentUser()->PreferredTactic()->FormationType();
                cUI_Element* formation = Element("PCSB_formation");
                ASSERT_NE(formation, nullptr);
                formation->OnRight(true, 1.0f);
                formation->OnRight(false, 1.0f);
                ShowFrames(2);
                const std::int32_t after = CurrentUsers()->CurrentUser()->PreferredTactic()->FormationType();
                EXPECT_NE(after, before);
                formationChanged = true;
            }
            Click("NavMatch");
            ASSERT_EQ(Screen(), "matchmenu.mnu");
            ShowFrames(1);
            // Back in the match: its menu is up again over the rebuilt markers.
            EXPECT_TRUE(Up("MENU_ACTIONS"));
            EXPECT_EQ(MatchView.m_team_changed, 0);
            const Tactic* tactic = CurrentUsers()->CurrentUser()->PreferredTactic();
            const MatchSide& own = live_->Home().GetClubRef() == club ? live_->Home() : live_->Away();
            EXPECT_EQ(own.GetTacticRef(), tactic->ref);
        } else if (Active() && Active()->IsDialog()) {
            ++dialogs;
            Click("Back");
            ASSERT_EQ(Screen(), "matchmenu.mnu");
        } else {
            ++refused;
            ASSERT_EQ(Screen(), "matchmenu.mnu");
            EXPECT_TRUE(Up("val_hub_refused"));
            EXPECT_EQ(Text("val_hub_refused"), LanguageText(kHubRefusedDuringMatchText));
        }
        // The same match, where it stood; it plays on from there.
        ASSERT_EQ(CurrentLiveMatch(), live_);
        EXPECT_EQ(live_->GetFixture(), fixture);
        EXPECT_EQ(live_->Clock(), clock);
        EXPECT_EQ(LiveScore(), score);
        if (Up("MENU_ACTIONS") && live_->CurrentPlayState() != kHalfTimeState) {
            // The menu back over the match after the tactics: CONTINUE plays on.
            EXPECT_EQ(Title("PCB_start"), LanguageText(877));
            Press("PCB_start");
        }
        ASSERT_TRUE(
            PlayUntil([&] { return live_->Clock() > clock || live_->CurrentPlayState() == kHalfTimeState; }));
    }
    std::printf("hub during the match: %zu entries, %d refused, %d tactics, %d dialogs\n", jumps.size(),
                refused, tactics, dialogs);
    EXPECT_EQ(tactics, 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(static_cast<std::size_t>(refused + tactics + dialogs), jumps.size());
    EXPECT_GT(refused, 20);
    EXPECT_TRUE(formationChanged);

    Press("PCB_skip");
    ShowFrames(1);
    ASSERT_EQ(live_->CurrentPlayState(), LiveMatch::kEndPhase);
    LeaveAtFullTime();
    // The screen left for is the one drawn: the UI has a scene to draw.
    EXPECT_NE(System().CurrentScene(), nullptr);
    EXPECT_TRUE(fixture->IsPlayed());
    if (row) {
        EXPECT_EQ(row->GamesPlayed(), gamesBefore + 1);
    }
    // Home's MATCH finds no match left to play today.
    Home();
    EXPECT_EQ(UserMatchToday(), nullptr);
}

// A formation chosen on the hub's tactics page during the watched match
// stays the user's after full time, with the eleven it had when the match
// ended: leaving the match used to put back the tactic it kicked off with.
TEST_F(MatchDayFlowTest, AFormationChosenDuringTheMatchIsKeptAfterFullTime) {
    ToTheWatchedMatch(11.0f);
    ASSERT_FALSE(HasFatalFailure());
    Press("PCB_start");
    ASSERT_TRUE(PlayUntil([&] { return live_->CurrentPlayState() == kFirstHalfState; }));
    std::vector<std::int32_t> tacticsRow;
    for (const HubRow& row : HubScreenRows()) {
        const PtrListNode<ui::cFR_Node>* found = Flow().FindNode(row.node, row.kind);
        if (found && found->item->IsMenu() &&
            static_cast<const cFR_Menu&>(*found->item).fileName == "tacticsmenu.mnu")
            tacticsRow = row.path;
    }
    ChooseHubRow(tacticsRow);
    ASSERT_EQ(Screen(), "tacticsmenu.mnu");
    ShowFrames(2);
    UserManager* user = CurrentUsers()->CurrentUser();
    const ObjectRef kickedOff = user->preferredTactic;
    cUI_Element* formation = Element("PCSB_formation");
    ASSERT_NE(formation, nullptr);
    formation->OnRight(true, 1.0f);
    formation->OnRight(false, 1.0f);
    ShowFrames(2);
    const ObjectRef chosen = user->preferredTactic;
    ASSERT_NE(chosen, kickedOff);
    const std::int32_t shape = user->PreferredTactic()->FormationType();
    Click("NavMatch");
    ASSERT_EQ(Screen(), "matchmenu.mnu");
    std::vector<ObjectRef> eleven;
    for (const TacticSlot& slot : user->PreferredTactic()->slots) eleven.push_back(slot.player);
    Press("PCB_skip");
    ShowFrames(1);
    LeaveAtFullTime();

    EXPECT_EQ(user->preferredTactic, chosen);
    const Tactic* kept = user->PreferredTactic();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->FormationType(), shape);
    for (std::size_t j = 0; j < eleven.size(); ++j) EXPECT_EQ(kept->slots[j].player, eleven[j]) << j;
}

}  // namespace
}  // namespace varnok::frontend
