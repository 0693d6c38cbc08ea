// The chart as a whole: every node, output, pop-up row, field and file it names.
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

// Follows the references the sample game's data makes, from chart node to node, from menu row to
// node, from scene element to registered field and archive file, and fails on those that lead
// nowhere. The sweeps start from the chart's templates, a menu tree, the scene folder or the field
// registry, gather what they find and compare it at the end, with lower bounds on the counts so
// that an empty walk can't pass. The two tests that walk menu trees click QuickStart first,
// because the rows and objects they follow belong to a running game. The last test checks the
// trace written as nodes are entered.
class SampleFlowChartTest : public SampleFlowFixture {};

// Works on the templates in one pass: an if node only has its question looked up, while a menu
// node is really entered, so that its scene can be inspected, and then reset before the next one.
TEST_F(SampleFlowChartTest, EveryNodeLoadsItsSceneAndEveryIfNodesQuestionIsRegistered) {
    // Every exception of the questions and the shell has its menu.
    for (const char* title : {"CoreBusy", "Search", "HubSystem", "GamePause", "NoJobHub", "NoControl"})
        EXPECT_NE(Menus().FindException(title), nullptr) << title;
    // These count what the pass met. They are compared with lower bounds at the end, since a chart
    // that loaded with no nodes would otherwise go through the loop without a single failure.
    std::int32_t menus = 0, ifs = 0, bound = 0;
    // Two nodes of one id would send every output naming it to whichever
    // the chart finds first (a friendly's set-up once answered QUIT).
    std::set<std::uint32_t> ids;
    for (auto* n = Flow().Templates().First(); n; n = n->next) {
        ui::cFR_Node* node = n->item;
        // The insert gives false in second when the id is already in the set, so the failure lands
        // on the later of two nodes that share an id. The kind is not part of the key: two nodes
        // of different kinds may not share an id either.
        EXPECT_TRUE(ids.insert(static_cast<std::uint32_t>(node->Id())).second)
            << "node id " << node->Id() << " twice";
        if (node->Kind() == ui::kFlowIf) {
            ++ifs;
            // The cast is good only behind the Kind() check above, since question belongs to
            // cFR_If and not to the node in general.
            const std::int32_t q = static_cast<ui::cFR_If*>(node)->question;
            EXPECT_NE(Flow().Questions().Get(q), nullptr) << "if node " << node->Id() << " asks " << q;
        }
        if (node->IsMenu()) {
            ++menus;
            // EnterNode hands back the node that was entered. The scene is asked of that node,
            // while the file name in the messages is read from the template.
            ui::cFR_Node* entered = Menus().EnterNode(node, nullptr);
            ASSERT_NE(entered, nullptr) << node->Id();
            Frames(3);
            const std::string& file = static_cast<cFR_Menu*>(node)->fileName;
            ui::cUI_Scene* scene = static_cast<cFR_Menu*>(entered)->Scene();
            // A missing scene is recorded without ending the test, so the remaining nodes are
            // still visited. That is why both checks below ask for the scene again before they use
            // it.
            EXPECT_NE(scene, nullptr) << file;
            // Every field an element of the screen shows has its callback.
            if (scene) bound += ExpectBoundFieldsRegistered(scene->Elements(), file);
            // The pointer finds a button only inside its box: one of no
            // height is found on no line but its centre's.
            if (scene) ExpectButtonsHaveHeight(scene->Elements(), file);
            // Runs only after the checks on the scene are finished, and leaves the menus reset
            // before the next template is entered.
            Menus().Reset();
        }
    }
    // The bounds are strict: at least 21 if nodes and 16 menus have to be met. They are floors and
    // not exact counts, so nodes can be added to the chart without touching this test.
    EXPECT_GT(ifs, 20);
    EXPECT_GT(menus, 15);
    EXPECT_GE(bound, 7);  // the inbox, squad and table lists and their columns
}

// The registered fields no scene of the sample data set binds, each range
// with the reason; the sweep below fails on a field bound by no scene and
// named here by none, and on a field named here that a scene binds.
struct UnboundFields {
    // Both ends are inclusive, and a single field is written with first equal to last. The context
    // is part of the match: field 327 listed under context 1 says nothing about a field 327 in
    // another context.
    std::int32_t context, first, last;
    // Meant for the reader of the table; the sweep compares the three numbers alone. A new entry
    // still needs it, because it tells when the entry can go: once a screen shows the field.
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
TEST_F(SampleFlowChartTest, EveryOutputAndEveryHubRowEntersAMenu) {
    // Faults are collected as text and checked once at the end, so one run lists all the broken
    // outputs and rows together instead of stopping at the first.
    std::vector<std::string> faults;
    // The menus a node leads to, following question chains through every
    // output; a missing node is a fault named by `from`.
    std::function<void(std::uint16_t, std::int32_t, const std::string&, int)> reaches =
        [&](std::uint16_t id, std::int32_t kind, const std::string& from, int depth) {
            // An exception's menu is raised by its exception, not entered.
            if (Menus().IsExceptionMenu(id, kind)) return;
            // A node is found by id and kind together, so an output with the right id but the
            // wrong kind counts as missing. The exception check has to come before this, since
            // such a target is accepted without any look at the chart.
            PtrListNode<ui::cFR_Node>* found = Flow().FindNode(id, kind);
            if (!found) {
                faults.push_back(from + " -> missing node " + std::to_string(id) + " kind " +
                                 std::to_string(kind));
                return;
            }
            ui::cFR_Node* node = found->item;
            // A menu ends the chain well, at whatever depth it is met, because this test stands
            // before the depth limit below.
            if (node->IsMenu()) return;
            // Two things end here: a node that is neither menu nor question, and a chain that is
            // too long. Outputs start at depth 0 and each question adds 1, so a question at depth
            // 12 is still followed and one at depth 13 is a fault. Without the limit two questions
            // that point at each other would recurse without end.
            if (node->Kind() != ui::kFlowIf || depth > 12) {
                faults.push_back(from + " -> node " + std::to_string(id) + " is no menu");
                return;
            }
            // A question with no outputs would pass unnoticed, because the loop below would have
            // nothing to follow, so it is reported on its own.
            if (node->Outputs().Count() == 0)
                faults.push_back(from + " -> if " + std::to_string(id) + " leads nowhere");
            // No question is asked here: all its outputs are followed, whatever the answer would
            // be in the present game. The text in from grows by one step at each level, so a fault
            // shows the whole chain that led to it.
            for (auto* o = node->Outputs().First(); o; o = o->next)
                reaches(o->item->targetId, o->item->targetKind, from + " -> if " + std::to_string(id),
                        depth + 1);
        };
    // Question nodes are starting points here too, besides being passed through from other nodes.
    // One broken output can therefore appear several times in the list, each time with a different
    // chain before it.
    for (auto* n = Flow().Templates().First(); n; n = n->next)
        for (auto* o = n->item->Outputs().First(); o; o = o->next)
            reaches(o->item->targetId, o->item->targetKind, "node " + std::to_string(n->item->Id()), 0);

    // The chart was checked without a game, but the hub's rows are wanted as they stand in a
    // started one. The ASSERT on the screen ends the test if the start did not reach the home
    // menu.
    Click("QuickStart");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    std::int32_t jumps = 0;
    // A std::function and not a plain lambda, because the body has to call itself by name for the
    // sub-menus. The menu comes by reference and stays owned by the caller for the length of the
    // walk.
    std::function<void(ui::cUI_TreeMenu&, const std::string&)> walk = [&](ui::cUI_TreeMenu& menu,
                                                                          const std::string& path) {
        for (std::int32_t i = 0; i < menu.ItemCount(); ++i) {
            const ui::cUI_TreeItem* item = menu.Item(i);
            // Rows are counted from 1 and the path is built up level by level: the third row of
            // the hub is /3, and the second row of the sub-menu it opens is /3/2.
            const std::string here = path + "/" + std::to_string(i + 1);
            // The null check must come first, as the branches after it read the item. In the hub a
            // blank row is a fault in itself, whereas the pop-up walk in the next test passes over
            // a missing item.
            if (!item || item->type == 0) {
                faults.push_back("hub row " + here + " is blank");
            } else if (item->type == ui::cUI_TreeItem::kScreenJump) {
                ++jumps;
                // Only the low 16 bits of the row's node id are used, since reaches takes a 16-bit
                // id. The jump starts again at depth 0, so a chain behind a row has the same room
                // as one behind a node's output.
                reaches(static_cast<std::uint16_t>(item->flowNodeId & 0xFFFF), item->flowNodeKind,
                        "hub row " + here, 0);
            } else if (item->type == ui::cUI_TreeItem::kSubMenu) {
                // The row itself is handed over as the record the sub-menu is built from, so what
                // opens can depend on the row's object. The new menu is owned here and freed at
                // the end of this turn of the loop, while the parent menu that holds the row is
                // still alive.
                std::unique_ptr<ui::cUI_TreeMenu> sub(ui::CreateTreeMenu(item->subMenuKind, nullptr, item));
                // A country or competition list may be empty (a country whose
                // leagues do not run this season); a fixed group may not.
                if (!sub && item->subMenuKind >= 7) faults.push_back("hub row " + here + " opens no menu");
                // Reached with no menu in two cases: a kind below 7, where an empty list is
                // allowed, and a kind of 7 or more, whose fault has just been noted. In neither is
                // there anything to walk.
                if (!sub) continue;
                walk(*sub, here);
            }
        }
    };
    // The root of the tree: it is made without a parent row, so the record is null here, and the
    // walk starts with an empty path.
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
TEST_F(SampleFlowChartTest, EveryPopUpRowJumpsToANodeOfTheChart) {
    // The user's club, the rosters and the next fixture are looked up below, so a game has to be
    // running first.
    Click("QuickStart");
    ASSERT_EQ(Screen(), "homemenu.mnu");
    const Club* own = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
    const Club* other = refs::ToClub(ObjectRef(2, ObjectType::kClub));
    // The clubs and their rosters are used without further checks from here on, so a null among
    // them must end the test at this point.
    ASSERT_TRUE(own && other && own->GetRoster() && other->GetRoster());
    // The list is this test's own vector, so the references added to it below do not change the
    // club's roster.
    std::vector<ObjectRef> objects = own->GetRoster()->Members();
    for (const ObjectRef& ref : other->GetRoster()->Members()) objects.push_back(ref);
    // The reference is put together from the club's own index with another type. The loop two
    // lines on does the same for six more types, so these objects differ from the club's reference
    // in their type alone.
    objects.push_back(ObjectRef(own->m_ref.index, ObjectType::kChairman));
    objects.push_back(own->m_stadium);
    for (std::uint8_t type : {29, 30, 31, 32, 33, 60}) objects.push_back(ObjectRef(own->m_ref.index, type));
    // There may be no fixture ahead, in which case the result is null and the pop-up menus are
    // tried on the other objects only.
    const Fixture* next = CurrentFixtureSystem()->FindNextFixture(own->m_ref, ObjectRef(), 0, 0);
    if (next) objects.push_back(next->GetRef());
    std::vector<std::string> faults;
    std::int32_t jumps = 0;
    std::function<void(ui::cUI_TreeMenu&, const std::string&)> walk = [&](ui::cUI_TreeMenu& menu,
                                                                          const std::string& path) {
        for (std::int32_t i = 0; i < menu.ItemCount(); ++i) {
            const ui::cUI_TreeItem* item = menu.Item(i);
            // Rows that are missing or of another type are passed over, because this walk judges
            // only where a jump leads.
            if (!item) continue;
            const std::string here = path + " row " + std::to_string(i + 1);
            if (item->type == ui::cUI_TreeItem::kScreenJump) {
                ++jumps;
                // A competition's row goes to a cup's screen for a cup.
                std::int32_t id = item->flowNodeId & 0xFFFF;
                // The target is changed here before it is looked up: a row with id 611 on a cup
                // definition with index 4 is sought as node 7154. With index 0, or with an object
                // of another type, it stays 611. The kind is the row's own in both cases.
                if (id == 611 && item->object.type == ObjectType::kCupDefinition && item->object.index != 0)
                    id = 7154;
                // One lookup is enough here: the node only has to exist. Question chains behind it
                // are not followed, as the test before this one does that for the chart's own
                // outputs.
                if (!Flow().FindNode(static_cast<std::uint16_t>(id), item->flowNodeKind))
                    faults.push_back(here + " (\"" + item->Text() + "\") -> missing node " +
                                     std::to_string(id));
            } else if (item->type == ui::cUI_TreeItem::kSubMenu) {
                std::unique_ptr<ui::cUI_TreeMenu> sub(ui::CreateTreeMenu(item->subMenuKind, nullptr, item));
                // A sub-menu that can't be made is no fault in this walk; its row is simply left.
                if (sub) walk(*sub, here);
            }
        }
    };
    // Each of the five menu kinds is tried on each object, without first asking whether the two
    // belong together. Where no menu comes back the pair is skipped, so the bound on jumps below
    // is what shows that enough menus did open.
    for (std::int32_t kind = 11; kind <= 15; ++kind) {
        for (const ObjectRef& object : objects) {
            // Stands in for the row a menu would be opened from, with only the object filled in.
            // It is declared before the menu, so it is destroyed after it and outlives any use the
            // menu makes of the pointer.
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
TEST_F(SampleFlowChartTest, EveryRegisteredFieldIsBoundBySomeSceneOrListedWithItsReason) {
    // Keyed by context and field together, because the same field number may occur under several
    // contexts. Being a set, it takes a field shown by many elements once.
    std::set<std::pair<std::int32_t, std::int32_t>> bound;
    std::function<void(const ui::ElementList&)> collect = [&](const ui::ElementList& elements) {
        for (const ui::ElementNode* n = elements.First(); n; n = n->next) {
            const ui::cUI_NavStore& store = n->item->GetNavStore();
            // Field 0 is taken as no binding. Storing it would put pairs in the set that no
            // element really shows.
            if (store.GetField() != 0) bound.insert({store.GetContext(), store.GetField()});
            // A list's columns carry their bindings in the template cell of each column, apart
            // from the element's own store read above. Without this branch, fields shown only in a
            // column would be reported as unbound.
            if (const auto* sheet = dynamic_cast<const ui::UIP_LISTVIEW*>(n->item)) {
                for (std::int32_t p = 0; p < sheet->PageCount(); ++p)
                    for (std::int32_t x = 0; sheet->GetPage(p) && x < sheet->GetPage(p)->ColumnCount(); ++x) {
                        const ui::UIP_COLUMN* column = sheet->GetPage(p)->Column(x);
                        // A column may be absent or have no template, so both are tested before
                        // the cell is read. A cell with field 0 is skipped, like an element with
                        // field 0.
                        const ui::UIP_FIELD* cell = column ? column->Template() : nullptr;
                        if (cell && cell->NdsField() != 0)
                            bound.insert({cell->NdsContext(), cell->NdsField()});
                    }
            }
            // Runs for lists as well as for other elements, so fields on nested elements are found
            // at any depth.
            collect(n->item->GetChildren());
        }
    };
    std::int32_t scenes = 0;
    // Goes through the scene files in the folder and not through the chart's menus, so scenes that
    // no menu node names, such as parts used inside other screens, count as showing their fields
    // too.
    for (const auto& entry : std::filesystem::directory_iterator(test::SampleDataFolder() + "/menus")) {
        if (entry.path().extension() != ".mnb") continue;
        // A fresh scene for each file, gone at the end of the turn. The set keeps only numbers, so
        // nothing in it points into a scene that has been destroyed.
        ui::cUI_Scene scene;
        // The loader is given the bare file name, not the path the folder walk found. A scene that
        // fails to load ends the test, since its fields would otherwise be reported as unbound,
        // which would hide the real cause.
        ASSERT_EQ(ui::LoadScene(&scene, entry.path().filename().string().c_str()), 1) << entry.path();
        collect(scene.Elements());
        ++scenes;
    }
    EXPECT_GT(scenes, 30);
    // With the entry for context 1 from 339 to 342, field 341 is listed and 343 is not. The
    // entries are searched one after another, so their order in the table does not matter.
    const auto listed = [](std::int32_t context, std::int32_t field) {
        for (const UnboundFields& range : kUnboundFields)
            if (range.context == context && field >= range.first && field <= range.last) return true;
        return false;
    };
    // Two lists for two opposite mistakes: a field nobody shows and nobody explains, and an entry
    // in the table that a scene has since made untrue.
    std::string unbound, stale;
    std::int32_t registered = 0;
    const ui::cUI_DataRegistry* registry = ui::cUI_DataRegistry::Instance();
    // The sweep covers contexts 1 to 33 and fields 0 to 1023. A field registered beyond either
    // range would not be looked at, so the limits have to grow along with the registry.
    for (std::int32_t context = 1; context <= 33; ++context)
        for (std::int32_t field = 0; field < 1024; ++field) {
            if (!registry->GetCallback(context, field)) continue;
            ++registered;
            const std::string name = " " + std::to_string(context) + ":" + std::to_string(field);
            // Of the four cases two are right: shown and not listed, or listed and not shown.
            // Context 1 field 71 is listed, so a scene that starts to show it puts 1:71 among the
            // stale ones until the entry is removed; an entry for a range must then be split or
            // shortened.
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
TEST_F(SampleFlowChartTest, EverythingTheChartAndItsScenesNameIsInTheArchive) {
    // The test opens an archive object of its own on the default paths and asks it directly, so a
    // loose file of the same name can't answer in its place.
    WadArchive archive;
    archive.SetPaths(WadArchive::kDefaultTocPath, WadArchive::kDefaultDataPath);
    ASSERT_EQ(archive.Open(), WadArchive::kDone);
    const auto inArchive = [&](const std::string& path) {
        std::int32_t size = 0;
        // An entry of no length counts as missing, the same as one that is not in the table.
        return archive.GetEntrySize(path.c_str(), &size) == WadArchive::kDone && size > 0;
    };
    // Where the UI looks for a file an element names, by its kind.
    const auto folders = [](const std::string& name) -> std::vector<std::string> {
        // For a name without a dot find_last_of gives npos, and adding 1 wraps round to 0, so the
        // whole name is taken as the extension. It then matches none of the kinds below and is
        // sought among the pictures.
        std::string extension = name.substr(name.find_last_of('.') + 1);
        // The step through unsigned char is needed because tolower is undefined for negative
        // values other than EOF, which a plain char above 127 can be.
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension == "mdl" || extension == "anm") return {"Objects"};
        if (extension == "emt") return {"Emitters"};
        return {"BG", "textures", "animtest", "texture force", "badges", "faces", "shirts", "factex"};
    };
    std::vector<std::string> missing;
    const auto expectFile = [&](const std::string& name, const std::vector<std::string>& where,
                                const std::string& namedBy) {
        // One folder that holds the file is enough and ends the search. PROGCTRL.PNG, for example,
        // is asked for as textures\PROGCTRL.PNG. Only when all the folders have failed is the name
        // noted, together with what named it.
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
        // The buffer is made exactly as long as the entry, so the reader below gets the bank's
        // bytes with nothing behind them. The size was asserted on the line before, since a failed
        // lookup would leave it at 0.
        std::vector<std::uint8_t> bank(static_cast<std::size_t>(size));
        ASSERT_EQ(archive.ReadFile("sound\\PC\\Samples.fsb", bank.data(), bank.size()), WadArchive::kDone);
        std::vector<platform::SoundData> sounds;
        ASSERT_EQ(platform::ReadSoundBank(bank, sounds), platform::SoundBankError::kNone);
        // Sounds are numbered from 0, so number 19 needs at least 20 of them in the bank.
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
        // A scene has one exact path, so it is checked directly and not through the list of
        // folders.
        if (!inArchive(ui::SceneFilePath(file.c_str()))) missing.push_back(ui::SceneFilePath(file.c_str()));
        // The names of pictures and models are known only from the loaded elements, so the menu
        // has to be entered even though its scene file was just looked up.
        ui::cFR_Node* entered = Menus().EnterNode(node, nullptr);
        ASSERT_NE(entered, nullptr) << node->Id();
        Frames(1);
        if (ui::cUI_Scene* scene = static_cast<cFR_Menu*>(entered)->Scene()) {
            ++scenes;
            // Every element, at any depth, that names a file.
            std::vector<const cUI_Element*> stack;
            for (const ui::ElementNode* e = scene->Elements().First(); e; e = e->next)
                stack.push_back(e->item);
            // Walks the element tree with a stack of its own instead of recursion. Children are
            // pushed before the element's own name is looked at, so the children of an element
            // that names no file are still visited.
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
        // Comes after the stack has run empty: the stack held plain pointers to the scene's
        // elements, and none of them is used once the menus are reset.
        Menus().Reset();
    }
    EXPECT_GT(scenes, 15);
    EXPECT_GT(named, 20);  // the backdrops and the training pictures at least
    EXPECT_TRUE(missing.empty()) << "not in the archive: " << ::testing::PrintToString(missing);
}

TEST_F(SampleFlowChartTest, TheFlowTraceNamesEveryNodeEnteredOnlyWhileItsSwitchIsOn) {
    // The hook is shared by the whole process, so the old one is kept and put back further down.
    // That happens before the first ASSERT of this test, which could otherwise return early and
    // leave the hook replaced for later tests.
    const OutputHook saved = DebugOutputHook;
    DebugOutputHook = KeepTraceLine;
    // Lines kept from earlier would be counted as this test's own, so the list starts empty.
    TraceLines().clear();
    ::setenv("VARNOK_FLOW_TRACE", "0", 1);
    Click("QuickStart");
    // With a start position of 0, rfind can match only at the beginning of the line: it gives 0
    // for a line that starts with the prefix and npos for any other. The switch is set to 0 here
    // and not removed, so a value of 0 has to mean off.
    for (const std::string& line : TraceLines()) EXPECT_NE(line.rfind("Flow: ", 0), 0u) << line;
    ::setenv("VARNOK_FLOW_TRACE", "1", 1);
    // The switch is turned on in the middle of a session that has already entered nodes, so a
    // value read once and kept from the first click would fail this test.
    Click("NavNextDay");
    // The next day may bring up the inbox instead of the home menu. Going home first gives the
    // squad click the same starting screen either way, but it adds lines to the trace.
    if (Screen() == "inboxmenu.mnu") Click("NavHome");
    Click("NavSquad");
    ::unsetenv("VARNOK_FLOW_TRACE");
    DebugOutputHook = saved;
    std::vector<std::string> flow;
    // The hook receives other debug output too, so only the lines with the flow prefix are
    // compared.
    for (const std::string& line : TraceLines())
        if (line.rfind("Flow: ", 0) == 0) flow.push_back(line);
    // Has to be an ASSERT, because the lines below index into the list. The number of nodes
    // entered depends on whether the inbox came up, so only a minimum is set, and just the first
    // two lines and the last are compared in full.
    ASSERT_GE(flow.size(), 4u);
    EXPECT_EQ(flow[0], "Flow: entered node 105 kind 4");
    EXPECT_EQ(flow[1], "Flow: entered node 106 kind 4");
    EXPECT_EQ(flow.back(), "Flow: entered menu 15 squadmenu.mnu");
}

}  // namespace
}  // namespace varnok::frontend
