// The sample flow chart the game ships ("ASSETS\WORLD\varnok.prj" of the
// sample data set), walked headless: the real project file, the real
// questions, the real scenes, the real world and core worker. Each screen is
// left the way a click leaves it: an element of the open menu's scene
// navigates through the menu's output.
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

class SampleFlowTest : public SampleFlowSession {
protected:
    // Whether a named element of the open menu is shown and in its scene's
    // focus list, where the keys and the mouse find what they act on.
    bool Offered(const char* name) {
        cUI_Element* element = Element(name);
        if (!element || !Active()->Scene()) return false;
        const ui::cUI_FocusList& focus = Active()->Scene()->FocusList();
        bool listed = false;
        for (std::int32_t i = 0; i < focus.Count(); ++i) listed = listed || focus.At(i) == element;
        return element->IsShown() && listed;
    }

    // What a reader would trip over on the open menu (with the fonts
    // loaded): a text cut by or wider than its box, a box past the screen's
    // edge, two texts on one another; each line led by `where`. Added to
    // `faults` (a set: a screen looked at again adds nothing new).
    void AddReadingFaults(const std::string& where, std::set<std::string>& faults) {
        ui::cUI_Scene* scene = Active() ? Active()->Scene() : nullptr;
        if (!scene) {
            faults.insert(where + ": no scene");
            return;
        }
        // Nothing is drawn here, and lists lay out their columns and buttons
        // their width as they are drawn: those are measured on the drawn
        // screens (ReadableLayoutTest); the texts and selection boxes here.
        std::vector<test::TextInk> inks;
        for (const test::TextInk& ink : test::VisibleTextInk(*scene, true)) {
            if (!dynamic_cast<const ui::UIP_LISTVIEW*>(ink.element) &&
                !dynamic_cast<const ui::UIP_BUTTON*>(ink.element))
                inks.push_back(ink);
        }
        // VARNOK_LAYOUT_DUMP=1 lists every text measured.
        if (std::getenv("VARNOK_LAYOUT_DUMP")) {
            for (const test::TextInk& ink : inks)
                std::printf("%s %s \"%s\" %.0f wide in %.0f\n", where.c_str(), ink.name.c_str(),
                            ink.text.c_str(), ink.width, ink.room);
        }
        for (const std::string& fault : test::LayoutFaults(inks)) faults.insert(where + ": " + fault);
    }
    static std::string Listing(const std::set<std::string>& lines) {
        std::string out;
        for (const std::string& line : lines) out += line + "\n";
        return out;
    }

    // The text a named element of the open menu shows.
    std::string Text(const char* name) {
        cUI_Element* element = Element(name);
        const char* text = element ? element->GetText() : nullptr;
        return text ? std::string(text) : std::string("(none)");
    }
    // Presses and releases Right on the slot list `steps` times, the screen
    // shown after each.
    void StepSlotList(int steps) {
        cUI_Element* list = Element("SlotList");
        ASSERT_NE(list, nullptr) << Screen();
        for (int i = 0; i < steps; ++i) {
            list->OnRight(true, 0.0f);
            list->OnRight(false, 0.0f);
            ShowFrames(2);
        }
    }

    // The cells of a sheet's row asked for their data, as drawing the sheet
    // asks them (this session draws nothing).
    void ShowSheetRow(const char* name, std::int32_t row) {
        auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Element(name));
        ASSERT_NE(sheet, nullptr) << name << " on " << Screen();
        for (std::int32_t x = 0; x < sheet->ColumnCount(); ++x) {
            ui::UIP_COLUMN* column = sheet->GetColumn(x);
            ui::UIP_FIELD* cell = sheet->GetFieldCell(x, row);
            if (column && cell) cell->RefreshData(row, column->ColumnIndex());
        }
    }

    // Right or Left pressed and released on a named spinner of the open
    // menu, the screen shown after it.
    void StepRight(const char* name) {
        cUI_Element* element = Element(name);
        ASSERT_NE(element, nullptr) << name << " on " << Screen();
        element->OnRight(true, 0.0f);
        element->OnRight(false, 0.0f);
        ShowFrames(2);
    }
    void StepLeft(const char* name) {
        cUI_Element* element = Element(name);
        ASSERT_NE(element, nullptr) << name << " on " << Screen();
        element->OnLeft(true, 0.0f);
        element->OnLeft(false, 0.0f);
        ShowFrames(2);
    }

    // Fast-forward from home: the fast-forward screen asks from its clock
    // whether fast-forward has finished, so its frames are shown (at most
    // `limit`) until it has left; `each` runs before every frame.
    template <class Each>
    void FastForward(Each each, int limit = 4000) {
        Click("NavFastForward");
        for (int i = 0; i < limit && Screen() == "fastforwardmenu.mnu"; ++i) {
            each();
            ShowFrames(1);
            Frames(1);
        }
        Settle();
    }
    void FastForward() {
        FastForward([] {});
    }
    // Next days from home until the match-day message about the user's
    // fixture waits (bounded); its fixture, or an empty reference.
    ObjectRef NextDaysToTheMatchDay(int limit = 120) {
        GameWorld* world = CurrentWorld();
        for (int day = 0; world && day < limit; ++day) {
            if (Screen() == "resultsmenu.mnu") Click("Continue");
            if (Screen() != "homemenu.mnu") Click("NavHome");
            Click("NavNextDay");
            const std::int32_t slot = world->Informer().FindBySubjectType(14);
            if (slot >= 0) return world->Informer().GetMessage(slot)->subject;
        }
        return ObjectRef();
    }

    // A scout hired by the user searches his country until he reports the
    // players he found (message 1141, within forty days); the inbox shows
    // it highlighted. The scout, or null (with a failure).
    Scout* ScoutReportHighlighted() {
        Scout* found = nullptr;
        ScoutReportHighlighted(found);
        return found;
    }
    void ScoutReportHighlighted(Scout*& out) {
        Click("QuickStart");
        GameWorld* world = CurrentWorld();
        const Club* club = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
        ASSERT_TRUE(world && club);
        // A scout no club employs, hired by the user.
        Scout* scout = nullptr;
        for (std::int32_t i = 1; i < world->Scouts().SlotCount() && !scout; ++i) {
            Scout* free = world->Scouts().GetItem(i);
            if (free && !free->GetClubRef().IsClub()) scout = free;
        }
        ASSERT_NE(scout, nullptr);
        UserManager* user = CurrentUsers()->CurrentUser();
        ASSERT_EQ(user->HireStaff(scout->GetRef(), NewStaffContract(club->m_ref, scout->GetRef(), 40000, 3)),
                  1);
        scout->state = Scout::kSearchCountry;
        scout->country = club->m_country;
        scout->positionFilter = 5;  // any position
        scout->start = world->Clock().GetMinutes();
        ReportHighlighted(*scout);
        if (!HasFatalFailure()) out = scout;
    }
    // Next days from home until the scout's report of the players he found
    // (message 1141) arrives (within forty days); the inbox shows it
    // highlighted.
    void ReportHighlighted(const Scout& scout) {
        MessageHighlighted(1141, scout.GetRef(), 40);
        if (HasFatalFailure()) return;
        ASSERT_FALSE(scout.found.empty());
    }
    // Next days from home until message `id` about `subject` arrives (within
    // `days` days); the inbox shows it highlighted.
    void MessageHighlighted(std::int32_t id, ObjectRef subject, int days) {
        MessageHighlightedWhere([&](const InboxMessage& m) { return m.id == id && m.subject == subject; },
                                days);
    }
    // Next days from home (at most `days`) until a message `wanted` takes
    // has come into the inbox; on the inbox its row highlighted.
    template <class Wanted>
    void MessageHighlightedWhere(Wanted wanted, int days) {
        GameWorld* world = CurrentWorld();
        ASSERT_NE(world, nullptr);
        MessageManager& informer = world->Informer();
        auto find = [&] {
            for (std::int32_t s = 1; s <= MessageManager::kInboxSlots; ++s)
                if (const InboxMessage* m = informer.GetMessage(s); m && wanted(*m)) return s;
            return std::int32_t{-1};
        };
        std::int32_t slot = -1;
        for (int day = 0; day < days && slot < 0; ++day) {
            if (Screen() != "homemenu.mnu") Click("NavHome");
            Click("NavNextDay");
            slot = find();
        }
        ASSERT_GE(slot, 0) << "no such message in " << days << " days";
        if (Screen() != "inboxmenu.mnu") Click("NavInbox");
        ASSERT_EQ(Screen(), "inboxmenu.mnu");
        ShowFrames(3);
        auto* inbox = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_INBOX"));
        ASSERT_NE(inbox, nullptr);
        std::int32_t row = 0;
        while (row < inbox->Rows().RowCount() && inbox->Rows().GetRowRef(row).index != slot) ++row;
        ASSERT_LT(row, inbox->Rows().RowCount());
        // The message's row highlighted.
        inbox->SetCursorRow(row);
        ShowFrames(2);
    }

    // From home, the staff page's ACTIONS beside the first scout, pressed
    // with Enter, open his menu, whose row `row` is taken with Down and
    // Enter. The scout, or null (with a failure).
    Scout* ScoutMenuRowTaken(std::int32_t row) {
        Scout* scout = nullptr;
        ScoutMenuRowTaken(row, scout);
        return scout;
    }
    void ScoutMenuRowTaken(std::int32_t row, Scout*& out) {
        Click("NavStaff");
        ASSERT_EQ(Screen(), "staffmenu.mnu");
        ShowFrames(2);
        cUI_Element* entry = Element("val_scout1");
        ASSERT_NE(entry, nullptr);
        Scout* scout = refs::ToScout(entry->GetSelectedRef());
        ASSERT_NE(scout, nullptr);
        ASSERT_EQ(scout->state, Scout::kIdle);
        // The focus on his name shows ACTIONS beside it, about him.
        ASSERT_EQ(Active()->Scene()->FocusList().SetFocus(entry), 1);
        ShowFrames(2);
        ASSERT_EQ(ui::Input().focused, entry);
        auto* actions = dynamic_cast<ui::UIP_BUTTON*>(Element("ACTIVATOR_MENU_SCOUT"));
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->IsShown());
        ASSERT_TRUE(Offered("ACTIVATOR_MENU_SCOUT"));
        EXPECT_EQ(actions->GetSelectedRef(), scout->GetRef());
        actions->OnAccept(true, 0.0f);
        actions->OnAccept(false, 0.0f);
        auto* menu = dynamic_cast<ui::cUI_TreeMenu*>(actions->GetContextMenu());
        ASSERT_NE(menu, nullptr);
        // An idle scout: talk, dismiss, the next opponent, a country's
        // search and a club's watch.
        ASSERT_EQ(menu->ItemCount(), 5);
        for (std::int32_t i = 0; i < row; ++i) {
            actions->OnDown(true, 1.0f);
            actions->OnDown(false, 1.0f);
        }
        ASSERT_EQ(menu->Cursor(), row);
        Press("ACTIVATOR_MENU_SCOUT");
        out = scout;
    }

    static void ExpectButtonsHaveHeight(const ui::ElementList& elements, const std::string& file) {
        for (const ui::ElementNode* n = elements.First(); n; n = n->next) {
            if (dynamic_cast<const ui::UIP_BUTTON*>(n->item)) {
                EXPECT_GT(n->item->GetHeight(), 0.0f) << file << ": button " << n->item->Name();
            }
            ExpectButtonsHaveHeight(n->item->GetChildren(), file);
        }
    }
    // The number of bound fields seen.
    static std::int32_t ExpectBoundFieldsRegistered(const ui::ElementList& elements,
                                                    const std::string& file) {
        std::int32_t bound = 0;
        const ui::cUI_DataRegistry* registry = ui::cUI_DataRegistry::Instance();
        if (!registry) {
            ADD_FAILURE() << "no data registry";
            return 0;
        }
        for (const ui::ElementNode* n = elements.First(); n; n = n->next) {
            const ui::cUI_NavStore& store = n->item->GetNavStore();
            if (store.GetField() != 0) {
                ++bound;
                EXPECT_NE(registry->GetCallback(store.GetContext(), store.GetField()), nullptr)
                    << file << ": context " << store.GetContext() << " field " << store.GetField();
            }
            // A sheet's columns ask their cells' fields of their own.
            if (const auto* sheet = dynamic_cast<const ui::UIP_LISTVIEW*>(n->item)) {
                for (std::int32_t x = 0; x < sheet->ColumnCount(); ++x) {
                    const ui::UIP_COLUMN* column = sheet->GetColumn(x);
                    const ui::UIP_FIELD* cell = column ? column->Template() : nullptr;
                    if (!cell || cell->NdsField() == 0 || cell->NdsField() == ui::UIP_FIELD::kUnboundField)
                        continue;
                    ++bound;
                    EXPECT_NE(registry->GetCallback(cell->NdsContext(), cell->NdsField()), nullptr)
                        << file << ": column " << x << " context " << cell->NdsContext() << " field "
                        << cell->NdsField();
                }
            }
            bound += ExpectBoundFieldsRegistered(n->item->GetChildren(), file);
        }
        return bound;
    }
};

TEST_F(SampleFlowTest, EveryNodeLoadsItsSceneAndEveryIfNodesQuestionIsRegistered) {
    // Every exception of the questions and the shell has its menu.
    for (const char* title : {"CoreBusy", "Search", "HubSystem", "GamePause", "NoJobHub", "NoControl"})
        EXPECT_NE(Menus().FindException(title), nullptr) << title;
    std::int32_t menus = 0, ifs = 0, bound = 0;
    // Two nodes of one id would send every output naming it to whichever
    // the chart finds first (a friendly's set-up once answered QUIT).
    std::set<std::uint32_t> ids;
    for (auto* n = Flow().Templates().First(); n; n = n->next) {
        ui::cFR_Node* node = n->item;
        EXPECT_TRUE(ids.insert(static_cast<std::uint32_t>(node->Id())).second)
            << "node id " << node->Id() << " twice";
        if (node->Kind() == ui::kFlowIf) {
            ++ifs;
            const std::int32_t q = static_cast<ui::cFR_If*>(node)->question;
            EXPECT_NE(Flow().Questions().Get(q), nullptr) << "if node " << node->Id() << " asks " << q;
        }
        if (node->IsMenu()) {
            ++menus;
            ui::cFR_Node* entered = Menus().EnterNode(node, nullptr);
            ASSERT_NE(entered, nullptr) << node->Id();
            Frames(3);
            const std::string& file = static_cast<cFR_Menu*>(node)->fileName;
            ui::cUI_Scene* scene = static_cast<cFR_Menu*>(entered)->Scene();
            EXPECT_NE(scene, nullptr) << file;
            // Every field an element of the screen shows has its callback.
            if (scene) bound += ExpectBoundFieldsRegistered(scene->Elements(), file);
            // The pointer finds a button only inside its box: one of no
            // height is found on no line but its centre's.
            if (scene) ExpectButtonsHaveHeight(scene->Elements(), file);
            Menus().Reset();
        }
    }
    EXPECT_GT(ifs, 20);
    EXPECT_GT(menus, 15);
    EXPECT_GE(bound, 7);  // the inbox, squad and table lists and their columns
}

// The registered fields no scene of the sample data set binds, each range
// with the reason; the sweep below fails on a field bound by no scene and
// named here by none, and on a field named here that a scene binds.
struct UnboundFields {
    std::int32_t context, first, last;
    const char* reason;
};
// clang-format off
constexpr UnboundFields kUnboundFields[] = {
    {1, 71, 71, "the full name: lists show the short name (70), the fact file its own name line"},
    {1, 327, 328, "the contract's goal and clean-sheet bonuses: no contract screen in the sample data"},
    {1, 339, 342, "the all-competitions counters beyond the fact file's totals: no statistics page"},
    {1, 411, 411, "the all-competitions byte counters: no statistics page"},
    {1, 436, 436, "the shorts picture: the kit is drawn from the shirt (326) alone"},
    {1, 468, 498, "the per-competition statistics (league, cups, Europe): no statistics page"},
    {1, 505, 505, "the rating in one competition: no statistics page"},
    {1, 620, 622, "the players a club offers in a conversation: the conversation's pop-up form has no scene"},
    {1, 630, 633, "the youth candidates of the youth coach's report: its pop-up form has no scene"},
    {1, 689, 690, "the counters' total and the pitch marker: no statistics page, no pitch view of a player"},
    {1, 699, 700, "the message's player: the inbox shows the subject through the message text"},
    {2, 72, 72, "the manager's name: the fact file's title comes from the user profile"},
    {2, 549, 578, "the manager's career record (won, drawn, lost, shares, awards, rank): no career page"},
    {3, 76, 76, "the chairman's name: no board page"},
    {3, 439, 445, "the chairman's age, nationality, ratings and standing: no board page"},
    {3, 587, 587, "the chairman's fourth standing: no board page"},
    {4, 26, 27, "the best player and financial standing: the club page shows the top scorer and strength"},
    {4, 54, 54, "the highest-rated player: the club page shows the top scorer"},
    {4, 62, 68, "the club's own table figures: the table screen shows them through its rows (context 23)"},
    {4, 113, 114, "the club's form lines: no club form page"},
    {4, 164, 164, "the new manager's club: the new-game screen chooses through the club list"},
    {4, 329, 329, "the most-booked player: no discipline page"},
    {4, 401, 402, "the second and third best players: the club page shows the top scorer"},
    {4, 538, 538, "the job application: no vacant-jobs screen"},
    {4, 583, 585, "the attack, midfield and defence ratings: no club comparison page"},
    {4, 649, 658, "the club's competitions, stages and squad counts: the home screen shows its own summary"},
    {4, 680, 683, "the club's goals and cards: no discipline page"},
    {5, 87, 87, "a country's leagues: the browser lists them through field 603"},
    {5, 268, 272, "the best-rated, discipline, attendance and form tables: no competition statistics page"},
    {5, 323, 323, "a round's competition name: the cup page names each round through field 16/421"},
    {5, 412, 413, "the match days and fixtures of a day: no competition calendar page"},
    {5, 581, 581, "the competition's rounds: no cup page"},
    {6, 275, 277, "the goals and kick-off time: the results screens show the score line, the match screen the score so far (455)"},
    {6, 280, 307, "the live tactics, venue, attendance and the match's shares: no match statistics page"},
    {6, 311, 322, "a player's match figures: no player match report"},
    {6, 415, 417, "the score separator and the line-ups as lists: the pre-match page places the players itself"},
    {6, 447, 454, "the match's event icons and each side's goals so far: the match screen shows the score so far (455)"},
    {6, 456, 466, "the key events and live events: the match screen shows each side's scorers itself"},
    {6, 534, 535, "the user's opponent and venue: the fixtures screen shows both clubs"},
    {6, 664, 677, "the match's counts: no match statistics page"},
    {7, 244, 247, "the scout's ratings: no staff detail page"},
    {7, 618, 618, "every report's players at once: each report screen lists its own report's players (399)"},
    {8, 78, 78, "the coach's name: the staff page shows every person's name through context 14"},
    {8, 226, 237, "the coach's ratings: no staff detail page"},
    {8, 589, 590, "the coach's standings: no staff detail page"},
    {9, 79, 79, "the physio's name: the staff page shows every person's name through context 14"},
    {9, 238, 240, "the physio's ratings: no staff detail page"},
    {9, 591, 591, "the physio's standing: no staff detail page"},
    {10, 80, 80, "the commercial manager's name: the staff page shows every person's name through context 14"},
    {10, 241, 243, "the commercial manager's ratings: no staff detail page"},
    {10, 592, 592, "the commercial manager's standing: no staff detail page"},
    {11, 29, 30, "a country's cups: no country page"},
    {11, 82, 86, "the country lists, name, figures and nationality: no country page"},
    {11, 158, 163, "the playable-country switches: the quick start plays the sample data's countries"},
    {11, 224, 224, "the main country's picture: no country page"},
    {14, 20, 21, "a person's ability text and kind: the staff search shows the ability figure"},
    {14, 111, 111, "a person's wage or value: no person detail page"},
    {14, 219, 219, "a person's birth date: the staff search shows the age"},
    {14, 225, 225, "a person's status: no person detail page"},
    {14, 333, 333, "a person's standing average: no person detail page"},
    {14, 588, 588, "a person's confidence: no person detail page"},
    {15, 148, 156, "a league's rules and calendar: no league rules page"},
    {15, 418, 419, "a league's week: no league calendar page"},
    {15, 582, 582, "a league's clubs: the table lists them through its rows"},
    {16, 702, 704, "a cup's group stages and round labels: no cup page"},
    {17, 165, 165, "the new manager's country: the new-game screen chooses through the country list"},
    {17, 330, 332, "the contract's bonuses: no contract screen in the sample data"},
    {17, 537, 537, "the vacant jobs: no job-search screen"},
    {17, 539, 542, "the years at the club and the board's views: no board page"},
    {17, 546, 546, "an honour's season as a second year: the fact file shows the first (545)"},
    {17, 548, 548, "an honour's trophy picture: the fact file lights its cabinet instead"},
    {17, 580, 580, "the career earnings: no career page"},
    {17, 678, 679, "the record purchase and sale: no club records page"},
    {18, 37, 37, "the message's title line: the inbox list shows its subject (41) in its place"},
    {19, 414, 414, "a date row of a list of days: no calendar list"},
    {19, 424, 433, "the ten condition switches: no screen's condition reads them, so no screen offers them"},
    {19, 499, 500, "the two spare counters: nothing reads them, so no screen offers them"},
    {19, 663, 663, "the match's menu request: the match screen's menu is the hub"},
    {21, 28, 33, "the formation and style names: the tactics screen shows them through its choice boxes"},
    {21, 511, 511, "the starters as a list: the tactics screen places them on its pitch"},
    {21, 514, 514, "the first role's holder: the tactics screen shows the holders' names (515..525)"},
    {21, 516, 516, "a role's holder: the tactics screen shows the holders' names"},
    {21, 518, 518, "a role's holder: the tactics screen shows the holders' names"},
    {21, 520, 520, "a role's holder: the tactics screen shows the holders' names"},
    {21, 522, 522, "a role's holder: the tactics screen shows the holders' names"},
    {21, 524, 524, "a role's holder: the tactics screen shows the holders' names"},
    {21, 526, 526, "a role's holder: the tactics screen shows the holders' names"},
    {22, 611, 612, "the stadium's pictures: the sample data has no stadium pictures"},
    {23, 254, 256, "a table row's goals and difference: the table shows points and games"},
    {24, 259, 260, "a ranking row's first key and average: the scorers' table shows the goals"},
    {24, 262, 266, "a ranking row's further keys: the scorers' table shows the goals"},
    {25, 347, 365, "the facilities' levels, costs and pictures: no facilities screen"},
    {25, 614, 616, "the facilities' upgrade requests: no facilities screen"},
    {26, 353, 354, "a slot's title and size: the slot list shows its club, manager and date"},
    {27, 378, 382, "the bid's appearance, goal and instalment terms: the negotiation shows the fee terms"},
    {27, 634, 642, "the bid's terms as shown in the reply: the negotiation shows the terms it writes"},
    {27, 705, 705, "the plain share: the negotiation shows the sell-on share"},
    {28, 384, 386, "a loan's terms: no loan negotiation screen"},
    {28, 626, 629, "a loan's terms as shown and its player: no loan negotiation screen"},
    {29, 387, 388, "a staff contract's terms: no staff negotiation screen"},
    {29, 701, 701, "the staff contract's person: no staff negotiation screen"},
    {30, 389, 393, "a manager contract's terms: no job offer screen"},
    {31, 394, 398, "a player's contract terms: no player contract screen"},
    {31, 648, 648, "the contract's player: no player contract screen"},
    {32, 446, 446, "the match clock: the match screen shows its own clock"},
};
// clang-format on

// Every output of every node of the chart leads to a node the chart has,
// and every chain of questions from there ends on a menu (or an exception
// leaves it to the menu below); every row of the hub and of its sub-menus,
// in a quick-started game, jumps to such a node. None does nothing.
TEST_F(SampleFlowTest, EveryOutputAndEveryHubRowEntersAMenu) {
    std::vector<std::string> faults;
    // The menus a node leads to, following question chains through every
    // output; a missing node is a fault named by `from`.
    std::function<void(std::uint16_t, std::int32_t, const std::string&, int)> reaches =
        [&](std::uint16_t id, std::int32_t kind, const std::string& from, int depth) {
            // An exception's menu is raised by its exception, not entered.
            if (Menus().IsExceptionMenu(id, kind)) return;
            PtrListNode<ui::cFR_Node>* found = Flow().FindNode(id, kind);
            if (!found) {
                faults.push_back(from + " -> missing node " + std::to_string(id) + " kind " +
                                 std::to_string(kind));
                return;
            }
            ui::cFR_Node* node = found->item;
            if (node->IsMenu()) return;
            if (node->Kind() != ui::kFlowIf || depth > 12) {
                faults.push_back(from + " -> node " + std::to_string(id) + " is no menu");
                return;
            }
            if (node->Outputs().Count() == 0)
                faults.push_back(from + " -> if " + std::to_string(id) + " leads nowhere");
            for (auto* o = node->Outputs().First(); o; o = o->next)
                reaches(o->item->targetId, o->item->targetKind, from + " -> if " + std::to_string(id),
                        depth + 1);
        };
    for (auto* n = Flow().Templates().First(); n; n = n->next)
        for (auto* o = n->item->Outputs().First(); o; o = o->next)
            reaches(o->item->targetId, o->item->targetKind, "node " + std::to_string(n->item->Id()), 0);

    Click("QuickStart");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    std::int32_t jumps = 0;
    std::function<void(ui::cUI_TreeMenu&, const std::string&)> walk = [&](ui::cUI_TreeMenu& menu,
                                                                          const std::string& path) {
        for (std::int32_t i = 0; i < menu.ItemCount(); ++i) {
            const ui::cUI_TreeItem* item = menu.Item(i);
            const std::string here = path + "/" + std::to_string(i + 1);
            if (!item || item->type == 0) {
                faults.push_back("hub row " + here + " is blank");
            } else if (item->type == ui::cUI_TreeItem::kScreenJump) {
                ++jumps;
                reaches(static_cast<std::uint16_t>(item->flowNodeId & 0xFFFF), item->flowNodeKind,
                        "hub row " + here, 0);
            } else if (item->type == ui::cUI_TreeItem::kSubMenu) {
                std::unique_ptr<ui::cUI_TreeMenu> sub(ui::CreateTreeMenu(item->subMenuKind, nullptr, item));
                // A country or competition list may be empty (a country whose
                // leagues do not run this season); a fixed group may not.
                if (!sub && item->subMenuKind >= 7) faults.push_back("hub row " + here + " opens no menu");
                if (!sub) continue;
                walk(*sub, here);
            }
        }
    };
    std::unique_ptr<ui::cUI_TreeMenu> hub(ui::CreateTreeMenu(1, nullptr, nullptr));
    ASSERT_NE(hub, nullptr);
    walk(*hub, "");
    // The inbox, the nine club screens, three game screens, three transfer
    // screens, two history screens, and the country and competition chains.
    EXPECT_GT(jumps, 20);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// Every row of every pop-up menu a person opens on the game's objects (the
// user's players and staff, another club's players, the chairman, the
// stadium, the facilities and the next fixture) that jumps to a screen
// jumps to a node of the chart: the user's own player's PLAYER DETAILS
// once named a node the chart does not have, and the row did nothing.
TEST_F(SampleFlowTest, EveryPopUpRowJumpsToANodeOfTheChart) {
    Click("QuickStart");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    const Club* own = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
    const Club* other = refs::ToClub(ObjectRef(2, ObjectType::kClub));
    ASSERT_TRUE(own && other && own->GetRoster() && other->GetRoster());
    std::vector<ObjectRef> objects = own->GetRoster()->Members();
    for (const ObjectRef& ref : other->GetRoster()->Members()) objects.push_back(ref);
    objects.push_back(ObjectRef(own->m_ref.index, ObjectType::kChairman));
    objects.push_back(own->m_stadium);
    for (std::uint8_t type : {29, 30, 31, 32, 33, 60}) objects.push_back(ObjectRef(own->m_ref.index, type));
    const Fixture* next = CurrentFixtureSystem()->FindNextFixture(own->m_ref, ObjectRef(), 0, 0);
    if (next) objects.push_back(next->GetRef());
    std::vector<std::string> faults;
    std::int32_t jumps = 0;
    std::function<void(ui::cUI_TreeMenu&, const std::string&)> walk = [&](ui::cUI_TreeMenu& menu,
                                                                          const std::string& path) {
        for (std::int32_t i = 0; i < menu.ItemCount(); ++i) {
            const ui::cUI_TreeItem* item = menu.Item(i);
            if (!item) continue;
            const std::string here = path + " row " + std::to_string(i + 1);
            if (item->type == ui::cUI_TreeItem::kScreenJump) {
                ++jumps;
                // A competition's row goes to a cup's screen for a cup.
                std::int32_t id = item->flowNodeId & 0xFFFF;
                if (id == 611 && item->object.type == ObjectType::kCupDefinition && item->object.index != 0)
                    id = 7154;
                if (!Flow().FindNode(static_cast<std::uint16_t>(id), item->flowNodeKind))
                    faults.push_back(here + " (\"" + item->Text() + "\") -> missing node " +
                                     std::to_string(id));
            } else if (item->type == ui::cUI_TreeItem::kSubMenu) {
                std::unique_ptr<ui::cUI_TreeMenu> sub(ui::CreateTreeMenu(item->subMenuKind, nullptr, item));
                if (sub) walk(*sub, here);
            }
        }
    };
    for (std::int32_t kind = 11; kind <= 15; ++kind) {
        for (const ObjectRef& object : objects) {
            ui::cUI_TreeItem record;
            record.object = object;
            std::unique_ptr<ui::cUI_TreeMenu> menu(ui::CreateTreeMenu(kind, nullptr, &record));
            if (menu)
                walk(*menu, "kind " + std::to_string(kind) + " on " + std::to_string(object.type) + ":" +
                                std::to_string(object.index));
        }
    }
    EXPECT_GT(jumps, 10);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// Every field the registry holds is shown by an element of some scene of the
// sample data set, or is named here with the reason no scene binds it.
TEST_F(SampleFlowTest, EveryRegisteredFieldIsBoundBySomeSceneOrListedWithItsReason) {
    std::set<std::pair<std::int32_t, std::int32_t>> bound;
    std::function<void(const ui::ElementList&)> collect = [&](const ui::ElementList& elements) {
        for (const ui::ElementNode* n = elements.First(); n; n = n->next) {
            const ui::cUI_NavStore& store = n->item->GetNavStore();
            if (store.GetField() != 0) bound.insert({store.GetContext(), store.GetField()});
            if (const auto* sheet = dynamic_cast<const ui::UIP_LISTVIEW*>(n->item)) {
                for (std::int32_t p = 0; p < sheet->PageCount(); ++p)
                    for (std::int32_t x = 0; sheet->GetPage(p) && x < sheet->GetPage(p)->ColumnCount(); ++x) {
                        const ui::UIP_COLUMN* column = sheet->GetPage(p)->Column(x);
                        const ui::UIP_FIELD* cell = column ? column->Template() : nullptr;
                        if (cell && cell->NdsField() != 0)
                            bound.insert({cell->NdsContext(), cell->NdsField()});
                    }
            }
            collect(n->item->GetChildren());
        }
    };
    std::int32_t scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(test::SampleDataFolder() + "/menus")) {
        if (entry.path().extension() != ".mnb") continue;
        ui::cUI_Scene scene;
        ASSERT_EQ(ui::LoadScene(&scene, entry.path().filename().string().c_str()), 1) << entry.path();
        collect(scene.Elements());
        ++scenes;
    }
    EXPECT_GT(scenes, 30);
    const auto listed = [](std::int32_t context, std::int32_t field) {
        for (const UnboundFields& range : kUnboundFields)
            if (range.context == context && field >= range.first && field <= range.last) return true;
        return false;
    };
    std::string unbound, stale;
    std::int32_t registered = 0;
    const ui::cUI_DataRegistry* registry = ui::cUI_DataRegistry::Instance();
    for (std::int32_t context = 1; context <= 33; ++context)
        for (std::int32_t field = 0; field < 1024; ++field) {
            if (!registry->GetCallback(context, field)) continue;
            ++registered;
            const std::string name = " " + std::to_string(context) + ":" + std::to_string(field);
            const bool shown = bound.count({context, field}) != 0;
            if (!shown && !listed(context, field)) unbound += name;
            if (shown && listed(context, field)) stale += name;
        }
    EXPECT_GT(registered, 500);
    EXPECT_TRUE(unbound.empty()) << "bound by no scene and not listed:" << unbound;
    EXPECT_TRUE(stale.empty()) << "listed as unbound but bound by a scene:" << stale;
}

// The game's archive alone holds everything the chart and its scenes name
// (not only the loose files beside it): each menu node's scene, the UI's
// three fonts and three texture pages, every picture, model and emitter an
// element of a scene names, and the sound bank.
TEST_F(SampleFlowTest, EverythingTheChartAndItsScenesNameIsInTheArchive) {
    WadArchive archive;
    archive.SetPaths(WadArchive::kDefaultTocPath, WadArchive::kDefaultDataPath);
    ASSERT_EQ(archive.Open(), WadArchive::kDone);
    const auto inArchive = [&](const std::string& path) {
        std::int32_t size = 0;
        return archive.GetEntrySize(path.c_str(), &size) == WadArchive::kDone && size > 0;
    };
    // Where the UI looks for a file an element names, by its kind.
    const auto folders = [](const std::string& name) -> std::vector<std::string> {
        std::string extension = name.substr(name.find_last_of('.') + 1);
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension == "mdl" || extension == "anm") return {"Objects"};
        if (extension == "emt") return {"Emitters"};
        return {"BG", "textures", "animtest", "texture force", "badges", "faces", "shirts", "factex"};
    };
    std::vector<std::string> missing;
    const auto expectFile = [&](const std::string& name, const std::vector<std::string>& where,
                                const std::string& namedBy) {
        for (const std::string& folder : where) {
            if (inArchive(folder + "\\" + name)) return;
        }
        missing.push_back(name + " (" + namedBy + ")");
    };
    for (const char* font : {"FOLIO_BTBC_22", "FOLIO_BTBC_30", "VERDAN12"}) {
        expectFile(std::string(font) + ".PNG", {"fonts"}, "the UI's fonts");
        expectFile(std::string(font) + ".MET", {"fonts"}, "the UI's fonts");
    }
    for (const char* page : {"PROGCTRL", "KVPAGE2", "FLAGPAGE"})
        expectFile(std::string(page) + ".PNG", {"textures"}, "the UI's texture pages");
    expectFile("Samples.fsb", {"sound\\PC"}, "the UI's sound bank");
    // The bank read from the archive holds every sound the game plays by
    // number: the menus' 0 to 4 and the watched match's 3 to 19.
    {
        std::int32_t size = 0;
        ASSERT_EQ(archive.GetEntrySize("sound\\PC\\Samples.fsb", &size), WadArchive::kDone);
        std::vector<std::uint8_t> bank(static_cast<std::size_t>(size));
        ASSERT_EQ(archive.ReadFile("sound\\PC\\Samples.fsb", bank.data(), bank.size()), WadArchive::kDone);
        std::vector<platform::SoundData> sounds;
        ASSERT_EQ(platform::ReadSoundBank(bank, sounds), platform::SoundBankError::kNone);
        EXPECT_GE(sounds.size(), 20u);
    }
    // The pictures the UI registers at start-up, found in the texture
    // folder or the UI's own folders.
    for (const char* picture :
         {"Verdan12.png", "FOLIO_BTBC_22.png", "FOLIO_BTBC_30.png", "HBTN.PNG",     "HBTN_E.PNG",
          "HBTN_FFW.PNG", "HBTN_I.PNG",        "FFCLOSE.PNG",       "HBTNGLOW.PNG", "HBTN_ND.PNG",
          "HBTN_MD.PNG",  "HICON1.PNG",        "HICON2.PNG",        "HICON3.PNG",   "HICONCLK.PNG",
          "HICONEUR.PNG", "HICONPND.PNG",      "TMPNEWS.PNG",       "MATCHDAY.PNG", "TEMP.PNG",
          "BLANK.PNG"})
        expectFile(picture, {"textures", "BADGES", "FACES", "SHIRTS", "FACTEX", "FONTS"},
                   "the UI's start-up");

    std::int32_t scenes = 0, named = 0;
    for (auto* n = Flow().Templates().First(); n; n = n->next) {
        ui::cFR_Node* node = n->item;
        if (!node->IsMenu()) continue;
        const std::string& file = static_cast<cFR_Menu*>(node)->fileName;
        if (!inArchive(ui::SceneFilePath(file.c_str()))) missing.push_back(ui::SceneFilePath(file.c_str()));
        ui::cFR_Node* entered = Menus().EnterNode(node, nullptr);
        ASSERT_NE(entered, nullptr) << node->Id();
        Frames(1);
        if (ui::cUI_Scene* scene = static_cast<cFR_Menu*>(entered)->Scene()) {
            ++scenes;
            // Every element, at any depth, that names a file.
            std::vector<const cUI_Element*> stack;
            for (const ui::ElementNode* e = scene->Elements().First(); e; e = e->next)
                stack.push_back(e->item);
            while (!stack.empty()) {
                const cUI_Element* element = stack.back();
                stack.pop_back();
                for (const ui::ElementNode* c = element->GetChildren().First(); c; c = c->next)
                    stack.push_back(c->item);
                const std::string resource = element->ResourceName();
                if (resource.empty()) continue;
                ++named;
                expectFile(resource, folders(resource), file);
            }
        }
        Menus().Reset();
    }
    EXPECT_GT(scenes, 15);
    EXPECT_GT(named, 20);  // the backdrops and the training pictures at least
    EXPECT_TRUE(missing.empty()) << "not in the archive: " << ::testing::PrintToString(missing);
}

TEST_F(SampleFlowTest, QuickStartReachesHomeAndAWeekOfNextDaysPassesThroughTheChart) {
    ASSERT_EQ(Screen(), "mainmenu.mnu");
    Click("QuickStart");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    // The hub opens in a quick-started game as in one whose job was taken.
    EXPECT_EQ(Menus().IsExceptionEnabled("HubSystem"), 1);
    GameWorld* world = CurrentWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(CurrentUsers()->GetCurrentClubRef(), ObjectRef(1, ObjectType::kClub));
    const std::uint32_t start = world->Clock().GetMinutes();
    for (int day = 1; day <= 7; ++day) {
        if (Screen() != "homemenu.mnu") Click("NavHome");  // the inbox's way home
        ASSERT_EQ(Screen(), "homemenu.mnu") << day;
        Click("NavNextDay");
        EXPECT_EQ(world->Clock().GetMinutes(), start + 1440u * static_cast<std::uint32_t>(day));
        EXPECT_EQ(world->Clock().GetTarget(), 0u);
        // Question 41: home when nothing waits, else the inbox.
        EXPECT_EQ(Screen(), world->Informer().CountEmails() > 0 ? "inboxmenu.mnu" : "homemenu.mnu") << day;
    }
}

// A next day on which the user's club has no fixture but others of his
// league, the European competitions or his country's cups have some leads
// to the day's results (question 33) and from there home; on his own match
// days and on days without such fixtures it leads home. (The chart asked
// 33 only after the watched match, on a day his club plays, where it
// answers 0: the results screen was never shown.)
TEST_F(SampleFlowTest, ANextDayWithOtherResultsShowsTheDaysResults) {
    Click("QuickStart");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    GameWorld* world = CurrentWorld();
    ASSERT_NE(world, nullptr);
    const ObjectRef club = CurrentUsers()->GetCurrentClubRef();
    int shown = 0;
    for (int day = 0; day < 150 && shown < 2; ++day) {
        if (Screen() != "homemenu.mnu") Click("NavHome");
        ASSERT_EQ(Screen(), "homemenu.mnu") << day;
        Click("NavNextDay");
        if (Screen() == "inboxmenu.mnu") continue;  // nothing else today, a message waits
        const FixtureList* today =
            world->Competitions().GetFixtureSystem()->GetDayList(world->Clock().Date());
        const bool ownFixture = today && today->FindClubFixture(club, ObjectRef(), true) != nullptr;
        if (Screen() != "resultsmenu.mnu") {
            EXPECT_EQ(Screen(), "homemenu.mnu") << day;
            continue;
        }
        ++shown;
        EXPECT_FALSE(ownFixture) << day;
        ASSERT_NE(today, nullptr) << day;
        // The screen names a competition and lists the day's fixtures.
        ShowFrames(4);
        cUI_Element* competition = Element("Competition");
        ASSERT_NE(competition, nullptr);
        ASSERT_NE(competition->GetText(), nullptr);
        EXPECT_STRNE(competition->GetText(), "") << day;
        cUI_Element* sheet = Element("PCSS_DAY_RESULTS");
        ASSERT_NE(sheet, nullptr);
        ASSERT_NE(sheet->GetRowSource(), nullptr);
        EXPECT_GT(sheet->GetRowSource()->RowCount(), 0) << day;
        Click("Continue");
        EXPECT_EQ(Screen(), "homemenu.mnu") << day;
    }
    EXPECT_EQ(shown, 2) << "no day's results were shown in 150 days";
}

std::vector<std::string>& TraceLines() {
    static std::vector<std::string> lines;
    return lines;
}
void KeepTraceLine(const char* text) {
    TraceLines().emplace_back(text);
}

TEST_F(SampleFlowTest, TheFlowTraceNamesEveryNodeEnteredOnlyWhileItsSwitchIsOn) {
    const OutputHook saved = DebugOutputHook;
    DebugOutputHook = KeepTraceLine;
    TraceLines().clear();
    ::setenv("VARNOK_FLOW_TRACE", "0", 1);
    Click("QuickStart");
    for (const std::string& line : TraceLines()) EXPECT_NE(line.rfind("Flow: ", 0), 0u) << line;
    ::setenv("VARNOK_FLOW_TRACE", "1", 1);
    Click("NavNextDay");
    if (Screen() == "inboxmenu.mnu") Click("NavHome");
    Click("NavSquad");
    ::unsetenv("VARNOK_FLOW_TRACE");
    DebugOutputHook = saved;
    std::vector<std::string> flow;
    for (const std::string& line : TraceLines())
        if (line.rfind("Flow: ", 0) == 0) flow.push_back(line);
    ASSERT_GE(flow.size(), 4u);
    EXPECT_EQ(flow[0], "Flow: entered node 105 kind 4");
    EXPECT_EQ(flow[1], "Flow: entered node 106 kind 4");
    EXPECT_EQ(flow.back(), "Flow: entered menu 15 squadmenu.mnu");
}

TEST_F(SampleFlowTest, TheGamesScreensAreReachedFromHomeAndLeadBack) {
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

// The digits of a text, signs, currency and group separators dropped.
std::string Digits(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

// Fixtures and finances are reached from home, finances also from the hub's
// club group, and both lead home. The fixtures list holds the user club's
// fixtures, earliest first; the finance figures are those of the user's
// books.
TEST_F(SampleFlowTest, FixturesAndFinancesShowTheUsersClubAndLeadHome) {
    Click("QuickStart");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    const ObjectRef club = CurrentUsers()->GetCurrentClubRef();
    // The season's fixtures are drawn once the league starts: the days up
    // to the club's first match day.
    ASSERT_EQ(NextDaysToTheMatchDay().type, 14);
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

    // The hub's club group jumps to the finances.
    std::unique_ptr<ui::cUI_TreeMenu> group(ui::CreateTreeMenu(7, nullptr, nullptr));
    ASSERT_NE(group, nullptr);
    std::int32_t row = 0;
    while (row < 9 && !(group->Item(row) && group->Item(row)->flowNodeId == 1037)) ++row;
    ASSERT_LT(row, 9);
    for (std::int32_t i = 0; i < row; ++i) group->OnDown(true, 1.0f);
    group->OnAccept(false, 0.0f);
    Settle();
    EXPECT_EQ(Screen(), "financesmenu.mnu");
}

// The pre-match page of the match-day fixture, before any live match:
// both line-ups (from the team sheets, the user's from his tactic) with
// names and numbers, which fade in, home first, then away beside it; the
// clubs, the competition and the date above them.
TEST_F(SampleFlowTest, ThePreMatchPageShowsBothLineUpsBeforeKickOff) {
    Click("QuickStart");
    const ObjectRef ref = NextDaysToTheMatchDay();
    ASSERT_EQ(ref.type, 14);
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
TEST_F(SampleFlowTest, AStarterWhoLeftTheOpponentLeavesNoEmptyRowOnThePreMatchPage) {
    Click("QuickStart");
    const ObjectRef ref = NextDaysToTheMatchDay();
    ASSERT_EQ(ref.type, 14);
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
TEST_F(SampleFlowTest, ThePlayerPopUpOnTheTacticsSheetOffersTheSwapRows) {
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
TEST_F(SampleFlowTest, HomesMatchReachesTheDaysFixtureAndSaysSoOnADayWithoutOne) {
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

    const ObjectRef fixture = NextDaysToTheMatchDay();
    ASSERT_EQ(fixture.type, 14);
    ReplaceInjured();
    Tactic* tactic = CurrentUsers()->CurrentUser()->PreferredTactic();
    ASSERT_NE(tactic, nullptr);
    Club* club = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
    ASSERT_NE(club, nullptr);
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
TEST_F(SampleFlowTest, ARefusalNamesEveryUnfitRowWholeAndClearsAsTheLineUpIsPutRight) {
    LoadFonts();
    std::set<std::string> reading;
    Click("QuickStart");
    const ObjectRef fixture = NextDaysToTheMatchDay();
    ASSERT_EQ(fixture.type, 14);
    ReplaceInjured();
    Tactic* tactic = CurrentUsers()->CurrentUser()->PreferredTactic();
    ASSERT_NE(tactic, nullptr);
    Club* club = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
    ASSERT_NE(club, nullptr);
    const Club* other = refs::ToClub(ObjectRef(club->m_ref.index + 1, ObjectType::kClub));
    ASSERT_NE(other, nullptr);
    RefList strangers;
    ASSERT_GE(other->GetRoster()->ListSquadPlayers(&strangers), 6);
    // Rows counted from 0: four starters and two substitutes.
    const std::vector<int> unfit = {1, 4, 7, 9, 11, 14};
    auto entry = [&](int row) -> ObjectRef& {
        return row < 11 ? tactic->slots[static_cast<std::size_t>(row)].player
                        : tactic->substitutes[static_cast<std::size_t>(row - 11)];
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

// On the match day the inbox's next-match button carries the fixture of the
// match-day message to the pre-match screen, whose PLAY checks the user's
// line-up for that fixture: with a player of another club in it refused, the
// tactics; with the team a new manager is given when he takes the job, the
// watched match. Continue kicks off, skip runs to the result, continue
// concludes it, and continue at full time leaves for the day's results.
TEST_F(SampleFlowTest, TheMatchDayFixtureIsPlayedFromThePreMatchToFullTime) {
    // The pre-match and the match while it plays read cleanly: every score,
    // clock, name and pop-up inside its box.
    LoadFonts();
    std::set<std::string> reading;
    Click("QuickStart");
    const ObjectRef fixture = NextDaysToTheMatchDay();
    ASSERT_EQ(fixture.type, 14);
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
    const Club* other = refs::ToClub(ObjectRef(club->m_ref.index + 1, ObjectType::kClub));
    ASSERT_NE(other, nullptr);
    RefList strangers;
    ASSERT_GT(other->GetRoster()->ListSquadPlayers(&strangers), 0);
    tactic->slots[5].player = *strangers.At(0);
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
TEST_F(SampleFlowTest, TheNextMatchButtonIsOfferedOnlyForAFixtureOfTheUsersClub) {
    Click("QuickStart");
    const ObjectRef fixture = NextDaysToTheMatchDay();
    ASSERT_EQ(fixture.type, 14);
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
    ASSERT_EQ(foreign.type, 14);
    world->Informer().GetMessage(world->Informer().FindBySubjectType(14))->subject = foreign;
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
TEST_F(SampleFlowTest, ARefusedLineUpNamesItsUnfitRowsInTheFlowTrace) {
    Click("QuickStart");
    const ObjectRef fixture = NextDaysToTheMatchDay();
    ASSERT_EQ(fixture.type, 14);
    Press("NextMatch");
    ASSERT_EQ(Screen(), "prematchmenu.mnu");
    Tactic* tactic = CurrentUsers()->CurrentUser()->PreferredTactic();
    ASSERT_NE(tactic, nullptr);
    Club* club = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
    ASSERT_NE(club, nullptr);
    const Club* other = refs::ToClub(ObjectRef(club->m_ref.index + 1, ObjectType::kClub));
    ASSERT_NE(other, nullptr);
    RefList strangers;
    ASSERT_GT(other->GetRoster()->ListSquadPlayers(&strangers), 0);
    tactic->slots[5].player = *strangers.At(0);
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
TEST_F(SampleFlowTest, TheActionMenusContinueNamesWhatItDoesWheneverTheMenuComesUp) {
    Click("QuickStart");
    const ObjectRef fixture = NextDaysToTheMatchDay();
    ASSERT_EQ(fixture.type, 14);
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

TEST_F(SampleFlowTest, ANewGameTakesTheJobAtTheChosenClub) {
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
TEST_F(SampleFlowTest, ANewGameIsMadeAtAClubOfTheChosenCountry) {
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
    EXPECT_EQ(club->m_league.index, 5);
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
TEST_F(SampleFlowTest, TheNewGamesQuickStartButtonGivesClubOne) {
    Click("NewGame");
    ASSERT_EQ(Screen(), "newgamemenu.mnu");
    Press("QuickStartGame");
    EXPECT_EQ(GameModeChoice, 1);
    EXPECT_EQ(Screen(), "homemenu.mnu");
    EXPECT_EQ(CurrentUsers()->GetCurrentClubRef(), ObjectRef(1, ObjectType::kClub));
}

// A name chosen in the squad's sheet opens that player's fact file, whose
// fields read the player the row named; back returns to the squad.
TEST_F(SampleFlowTest, TheSquadsFirstNameOpensThatPlayersFactFile) {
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

// The player search lists other clubs' players, best value first; a
// position filter chosen and the search pressed lists that group's only; a
// name chosen opens the player's fact file over the search, and a row's
// context menu places a bid for its player.
TEST_F(SampleFlowTest, ThePlayerSearchFiltersItsResultsAndBidsForARowsPlayer) {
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

// The name typed on the search screen's keys narrows the results to players
// whose short name or club name holds it; the side spinner to central
// players; the text typed away again is any name.
TEST_F(SampleFlowTest, ThePlayerSearchNarrowsByATypedNameAndBySide) {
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

// An e-mail whose answer starts no talk, opened with OK, leaves no
// conversation running: the inbox page comes back with its messages (the
// opened one gone), the body and OK, and without the talk's prompt, answers
// and ANSWER.
TEST_F(SampleFlowTest, AnEmailThatStartsNoTalkLeavesTheInboxShowingItsMessages) {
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
TEST_F(SampleFlowTest, AScoutsReportListOpensOnItsScreenAndItsOkEndsTheSearch) {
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
TEST_F(SampleFlowTest, AScoutSentFromTheStaffPageReportsAndHisReportOpens) {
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
TEST_F(SampleFlowTest, AScoutsWatchScreenGivesHimTheHighlightedClub) {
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
TEST_F(SampleFlowTest, NoOnTheInboxGivesTheMessageItsSecondAnswer) {
    Scout* scout = ScoutReportHighlighted();
    ASSERT_NE(scout, nullptr);
    Press("NavSecond");
    EXPECT_EQ(Screen(), "inboxmenu.mnu");
    EXPECT_EQ(scout->state, Scout::kIdle);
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
TEST_F(SampleFlowTest, ABidFromTheSearchIsNegotiatedAndThePlayersReplyArrives) {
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

TEST_F(SampleFlowTest, FastForwardRunsToItsStopAndComesHome) {
    Click("QuickStart");
    GameWorld* world = CurrentWorld();
    ASSERT_NE(world, nullptr);
    const std::uint32_t start = world->Clock().GetMinutes();
    FastForward();
    EXPECT_EQ(Screen(), "homemenu.mnu");
    EXPECT_GT(world->Clock().GetMinutes(), start);
    EXPECT_EQ(world->Clock().GetTarget(), 0u);
    EXPECT_EQ(GetCoreFlags().m_fast_forward, 0u);
}

// From a new game, fast-forward stops the day before the club's first
// league fixture (the season's fixtures are drawn by then); the next day
// brings that fixture's match-day message and the match is offered.
TEST_F(SampleFlowTest, FastForwardFromANewGameStopsTheDayBeforeTheFirstFixture) {
    Click("QuickStart");
    GameWorld* world = CurrentWorld();
    ASSERT_NE(world, nullptr);
    const Club* club = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
    ASSERT_NE(club, nullptr);
    FastForward();
    ASSERT_EQ(Screen(), "homemenu.mnu");
    const Competition* league = club->RunningLeague(nullptr);
    ASSERT_NE(league, nullptr);
    const Fixture* first =
        world->Competitions().GetFixtureSystem()->FindNextFixture(club->m_ref, league->GetRef(), 0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->IsPlayed());
    PackedDate today;
    world->Clock().GetDate(today);
    EXPECT_EQ(today.Day(), 4);
    EXPECT_EQ(today.Month(), 8);
    EXPECT_EQ(world->Clock().GetMinutes() + 1440, first->KickOffMinutes());
    Click("NavNextDay");
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    const std::int32_t slot = world->Informer().FindBySubjectType(14);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(world->Informer().GetMessage(slot)->subject, first->GetRef());
    Press("NextMatch");
    EXPECT_EQ(Screen(), "prematchmenu.mnu");
}

// STOP on the fast-forward screen during a long fast-forward: the run ends
// on the next ask, at the end of the day the core was passing, home again
// with the busy indicator stopped and the words cleared.
TEST_F(SampleFlowTest, StopOnTheFastForwardScreenEndsItOnTheNextDay) {
    Click("QuickStart");
    GameWorld* world = CurrentWorld();
    ASSERT_NE(world, nullptr);
    const std::uint32_t start = world->Clock().GetMinutes();
    std::uint32_t stopped = 0;
    bool pressed = false;
    FastForward([&] {
        // Pressed once three days have passed (the run itself goes on
        // to the day before the first fixture, six weeks on).
        if (pressed || world->Clock().GetMinutes() < start + 3 * 1440) return;
        ASSERT_EQ(Screen(), "fastforwardmenu.mnu");
        cUI_Element* busy = Element("MENU_CORE_BUSY");
        ASSERT_NE(busy, nullptr);
        Press("Stop");
        pressed = true;
        stopped = world->Clock().GetMinutes();
        EXPECT_EQ(FastForwardStopRequest, 1);
    });
    ASSERT_TRUE(pressed);
    EXPECT_EQ(Screen(), "homemenu.mnu");
    EXPECT_EQ(FastForwardStopRequest, 0);
    EXPECT_EQ(world->Clock().GetTarget(), 0u);
    EXPECT_EQ(GetCoreFlags().m_fast_forward, 0u);
    // At most the day in hand was passed after the press.
    EXPECT_LE(world->Clock().GetMinutes(), stopped + 1440);
    EXPECT_LT(world->Clock().GetMinutes(), start + 10 * 1440);
}

// The busy screens watch the busy word of the world in play after every
// new game, the quick start's included: a world replaced by the next new
// game is freed, and a screen still watching it reads freed memory.
TEST_F(SampleFlowTest, TheBusyScreensWatchTheWorldOfEveryNewGame) {
    auto watched = [this](const char* title) {
        const auto* exception = Menus().FindException(title);
        return exception ? exception->item->watched : nullptr;
    };
    auto expectWatched = [&](const char* step) {
        ASSERT_NE(CurrentWorld(), nullptr) << step;
        for (const char* title : {"CoreBusy", "Search"})
            EXPECT_EQ(watched(title), &CurrentWorld()->BusyWordRef()) << title << " after " << step;
    };
    Click("QuickStart");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    expectWatched("the quick start");
    QuitToTitle();
    ASSERT_EQ(Screen(), "mainmenu.mnu");
    Click("NewGame");
    ASSERT_EQ(Screen(), "newgamemenu.mnu");
    expectWatched("a new game");
    Press("QuickStartGame");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    expectWatched("the new game's quick start");
}

TEST_F(SampleFlowTest, SaveToSlotOneThenLoadItFromTheMainMenu) {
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

// The developer menu's Load... (a file chosen, then a click on the main
// menu's "pc_load") loads that file and comes home; its Credits (a click on
// "pc_credits") shows the credits, whose back returns to the main menu.
TEST_F(SampleFlowTest, TheDeveloperMenusLoadAndCreditsGoThroughTheMainMenusElements) {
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
TEST_F(SampleFlowTest, TheSlotListPicksTheSlotTheSaveAndTheLoadUse) {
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

// Leaving a running game asks first: NO keeps the game on its home screen,
// YES goes to the title screen.
TEST_F(SampleFlowTest, QuittingARunningGameAsksFirst) {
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
TEST_F(SampleFlowTest, SavingOverAKeptGameAsksFirst) {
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
    Click("Save");
    ASSERT_EQ(Screen(), "saveovermenu.mnu");
    Click("Yes");
    EXPECT_EQ(Screen(), "homemenu.mnu");
    SlotInfo replaced;
    ASSERT_TRUE(ReadSlotInfo(slot.string(), replaced));
    EXPECT_NE(replaced.date, first.date);
}

// The hub's save asks about a kept game on its own: NO comes back to the
// hub's save screen, shown afresh on the slot asked about with the game kept
// in it (not on slot 1, "Empty slot"), and YES saves over that slot. Home
// says where a save went.
TEST_F(SampleFlowTest, NoOnTheHubsSaveOverComesBackToTheSlotChosenThere) {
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
    Click("Save");
    ASSERT_EQ(Screen(), "saveovermenu.mnu");
    Click("Yes");
    EXPECT_EQ(Screen(), "homemenu.mnu");
    SlotInfo replaced;
    ASSERT_TRUE(ReadSlotInfo(slot.string(), replaced));
    EXPECT_NE(replaced.date, kept.date);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Varnok_0.SAV"));
}

// A manager who types no name plays under the default one; the quick start
// from the title screen does not take the name of the game left, while the
// new game screen's quick start keeps the name typed there.
TEST_F(SampleFlowTest, AManagerWithoutATypedNameGetsTheDefaultOne) {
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

// The inbox's list shows each message by its subject, the words a reader
// looks for, not the sender's title line ("E-MAIL / ...").
TEST_F(SampleFlowTest, TheInboxListShowsEachMessagesSubject) {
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
        const auto* cell = dynamic_cast<const ui::UIP_TEXT_FIELD*>(sheet->GetFieldCell(x, 0));
        if (!cell) continue;
        EXPECT_EQ(cell->Text().rfind("E-MAIL", 0), std::string::npos) << cell->Text();
        shown = shown || cell->Text() == subject;
    }
    EXPECT_TRUE(shown) << subject;
}

// The squad's list, injury and ban columns, the three Styles spinners on the
// tactics page and the training page's colour legend carry their titles
// (they once stood without a word over them).
TEST_F(SampleFlowTest, TheSquadsColumnsTheStylesAndTheTrainingColoursHaveTitles) {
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
TEST_F(SampleFlowTest, ALowerLeaguesSeasonTextNamesItsOneWindowOnce) {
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
// (message 479). Opened from the inbox his talk offers the user's own choice,
// which opens the friendly set-up screen; ARRANGE books the match on the
// chosen day against the chosen club, and the talk goes on.
TEST_F(SampleFlowTest, TheCoachsFriendlyQuestionLeadsToTheFriendlySetUp) {
    Click("QuickStart");
    // The coach's question about friendlies, highlighted on the inbox.
    MessageHighlightedWhere([](const InboxMessage& m) { return m.id >= 479 && m.id <= 481; }, 120);
    ASSERT_FALSE(HasFatalFailure());
    Press("NavOkay");
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    ShowFrames(2);
    EXPECT_EQ(Text("Choice"), "Arrange four or five for us.");
    for (int i = 0; i < 3 && Text("Choice") != "I will choose the friendly myself."; ++i) StepRight("Choice");
    ASSERT_EQ(Text("Choice"), "I will choose the friendly myself.");
    Press("Answer");
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    ShowFrames(2);
    EXPECT_EQ(Text("Prompt"), "Who would you like to play, and when?");
    Press("Answer");

    // The set-up screen: the first club of the list, the first free day, away.
    ASSERT_EQ(Screen(), "friendlymenu.mnu");
    ShowFrames(3);
    EXPECT_EQ(Text("FriendlyDate"), "06-07-2006");
    EXPECT_EQ(Text("FriendlyVenue"), "Away");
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
    const auto friendlies = [&] {
        RefList list;
        list.Allocate(FixtureSystem::kIdCount);
        FixtureFilter filter;
        filter.out = &list;
        filter.club = userClub;
        filter.friendly = 2;
        return CurrentFixtureSystem()->ListFixtures(filter);
    };
    const std::int32_t before = friendlies();
    Press("Arrange");
    ASSERT_EQ(Screen(), "inboxmenu.mnu");
    ShowFrames(2);
    EXPECT_EQ(friendlies(), before + 1);
    EXPECT_EQ(Text("Prompt"), "That is arranged. Shall I keep a day for another?");
    frontend::FriendlySettings = {};
}

}  // namespace
}  // namespace varnok::frontend
