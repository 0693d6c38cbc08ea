// Every filter of the sample screens narrows its list at once. Every menu of
// the sample flow chart is opened in a new game; each spinner on it whose
// setting a list on the same screen reads is stepped with its Right key
// through all its choices, and after each step the list on the screen is
// read: every row passes the setting the spinner stored, and the rows
// change where the setting excludes some of those "any" listed. A spinner
// on a screen with a list that no table below names fails the sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "base/object_types.h"
#include "base/time_units.h"
#include "competitions/competition_definition.h"
#include "economy/money_formatter.h"
#include "economy/player_price.h"
#include "economy/transfer_list.h"
#include "frontend/front_end_words.h"
#include "frontend/person_search_filters.h"
#include "people/club.h"
#include "people/person.h"
#include "people/player.h"
#include "people/playing_position.h"
#include "people/search_sides.h"
#include "people/staff.h"
#include "people/transfer_status.h"
#include "tests/support/list_filters.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_flow_session.h"
#include "ui/elements/list_view.h"
#include "ui/elements/select_box.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/scene.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok::frontend {
namespace {

using namespace list_filters;

constexpr std::int32_t kDaysPlayed = 60;

// clang-format off
// The spinners of screens with a list whose setting no list reads.
struct NoListReads {
    std::int32_t context, field;
    const char* reason;
};
constexpr NoListReads kNoListReads[] = {
    {18, 45, "a message's answer: the inbox list does not depend on it"},
    {20, 48, "a friendly's date: the league's clubs are listed whatever the date"},
    {20, 49, "a friendly's venue"},
    {21, 512, "the captain: the line-up lists the squad whoever leads it"},
    {21, 515, "a set-piece taker"}, {21, 517, "a set-piece taker"}, {21, 519, "a set-piece taker"},
    {21, 521, "a set-piece taker"}, {21, 523, "a set-piece taker"}, {21, 525, "the penalty taker"},
    {21, 527, "the formation: the line-up shows the same players"},
    {21, 528, "the playing style"}, {21, 529, "the passing style"}, {21, 530, "the marking"},
};
// clang-format on

void Collect(ui::ElementList& list, std::vector<ui::UIP_SELECTBOX*>& boxes,
             std::vector<ui::UIP_LISTVIEW*>& sheets) {
    for (ui::ElementNode* node = list.First(); node; node = node->next) {
        if (!node->item) continue;
        if (auto* box = dynamic_cast<ui::UIP_SELECTBOX*>(node->item)) boxes.push_back(box);
        if (auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(node->item)) sheets.push_back(sheet);
        Collect(node->item->GetChildren(), boxes, sheets);
    }
}

bool Bound(ui::cUI_Element& e, std::int32_t context, std::int32_t field) {
    return e.GetNavStore().GetContext() == context && e.GetNavStore().GetField() == field;
}

// Whether the menu's scene source ("staffsearchmenu.mnu" is
// "staffsearchmenu.txt") has both a spinner and a list: only those screens
// are opened, so that no other screen's start (a match, a load) runs.
bool HasSpinnerAndList(const std::string& menuFile) {
    const std::string stem = std::filesystem::path(menuFile).stem().string();
    std::ifstream in(std::filesystem::path(test::SceneSourceFolder()) / (stem + ".txt"));
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    return source.find("[UIP_SELECTBOX]") != std::string::npos &&
           source.find("[UIP_LISTVIEW]") != std::string::npos;
}

std::vector<ObjectRef> Rows(ui::UIP_LISTVIEW& sheet) {
    std::vector<ObjectRef> rows;
    for (std::int32_t i = 0; i < sheet.Rows().RowCount(); ++i) rows.push_back(sheet.Rows().GetRowRef(i));
    return rows;
}

class FilterSweepTest : public SampleFlowSession {
protected:
    // Frames of one scene as the window draws them, without a camera: its
    // clock on, the frame's budget restored, the fields refreshed.
    void SceneFrames(ui::cUI_Scene& scene, int count) {
        for (int i = 0; i < count; ++i) {
            System().SetCurrentScene(&scene);
            scene.StepTo(System().Clock().time + 1.0f);
            System().DataRegistry().ResetFrameBudget();
            scene.UpdateFrame();
            scene.EndFrame();
        }
    }
    // A key pressed and released on the spinner, then two frames.
    void Step(ui::cUI_Scene& scene, ui::UIP_SELECTBOX& box, bool right) {
        System().SetCurrentScene(&scene);
        if (right) {
            box.OnRight(true, 0.0f);
            box.OnRight(false, 0.0f);
        } else {
            box.OnLeft(true, 0.0f);
            box.OnLeft(false, 0.0f);
        }
        SceneFrames(scene, 2);
    }

    // Steps the spinner through its choices and back to its first; every
    // fault found goes into `faults` led by `where`. Counts the filters
    // whose list a choice narrowed below what "any" listed.
    void Sweep(ui::cUI_Scene& scene, ui::UIP_SELECTBOX& box, const std::vector<const ReadFilter*>& filters,
               const std::vector<ui::UIP_LISTVIEW*>& lists, const std::string& where,
               std::set<std::string>& faults, std::int32_t& narrowed) {
        std::vector<std::vector<ObjectRef>> any;
        for (ui::UIP_LISTVIEW* list : lists) any.push_back(Rows(*list));
        const std::int32_t choices = box.ItemCount();
        if (choices < 2) faults.insert(where + ": fewer than two choices");
        bool narrows = false;
        for (std::int32_t choice = 1; choice < choices; ++choice) {
            Step(scene, box, true);
            if (box.ItemPosition() != choice) {
                faults.insert(where + ": Right did not reach choice " + std::to_string(choice));
                break;
            }
            for (std::size_t f = 0; f < filters.size(); ++f) {
                const std::vector<ObjectRef> rows = Rows(*lists[f]);
                const std::string at = where + " " + box.Text() + " (" + filters[f]->what + ")";
                for (const ObjectRef& row : rows) {
                    if (filters[f]->passes(row)) continue;
                    faults.insert(at + ": row " + std::to_string(row.index) + " of type " +
                                  std::to_string(row.type) + " does not pass");
                    break;
                }
                const auto excluded = std::count_if(any[f].begin(), any[f].end(),
                                                    [&](ObjectRef row) { return !filters[f]->passes(row); });
                if (excluded > 0) narrows = true;
                const auto kept =
                    static_cast<std::size_t>(any[f].size() - static_cast<std::size_t>(excluded));
                if (kept > 0 && rows.empty()) faults.insert(at + ": the list is empty");
            }
        }
        if (narrows)
            ++narrowed;
        else
            faults.insert(where + ": no choice narrows its lists on the sample world");
        for (std::int32_t choice = box.ItemPosition(); choice > 0; --choice) Step(scene, box, false);
    }
};

TEST_F(FilterSweepTest, EveryFilterSpinnerNarrowsTheListsThatReadItsSetting) {
    Click("QuickStart");
    GameWorld* world = CurrentWorld();
    ASSERT_NE(world, nullptr);
    // Two months played, so that the transfer news has the season's first
    // moves to list.
    for (std::int32_t day = 0; day < kDaysPlayed; ++day) {
        world->Clock().SetTarget(world->Clock().GetMinutes() + kMinutesPerDay);
        for (int run = 0; run < 16 && world->Clock().GetTarget() != 0; ++run) world->WorkerTick();
    }
    std::set<std::string> faults;
    std::set<const ReadFilter*> swept;
    std::set<std::string> seen;
    std::int32_t screens = 0, spinners = 0, narrowed = 0;
    for (auto* n = Flow().Templates().First(); n; n = n->next) {
        ui::cFR_Node* node = n->item;
        if (!node->IsMenu() || !HasSpinnerAndList(static_cast<ui::cFR_Menu*>(node)->fileName)) continue;
        ++screens;
        Menus().Reset();
        ResetSearchSettings();
        ResetSearchChoices();
        TransferNewsSettings = TransferNewsChoice{};
        BrowserSettings = BrowserChoice{};
        ui::cFR_Node* entered = Menus().EnterNode(node, nullptr);
        ASSERT_NE(entered, nullptr) << node->Id();
        Frames(1);
        ui::cUI_Scene* scene = static_cast<ui::cFR_Menu*>(entered)->Scene();
        if (!scene) continue;
        const std::string file = static_cast<ui::cFR_Menu*>(node)->fileName;
        SceneFrames(*scene, 3);
        std::vector<ui::UIP_SELECTBOX*> boxes;
        std::vector<ui::UIP_LISTVIEW*> sheets;
        Collect(scene->Elements(), boxes, sheets);
        if (sheets.empty()) continue;
        for (ui::UIP_SELECTBOX* box : boxes) {
            const std::int32_t context = box->GetNavStore().GetContext();
            const std::int32_t field = box->GetNavStore().GetField();
            if (context == 0 || box->IsController()) continue;
            const std::string where =
                file + " spinner " + std::to_string(context) + "/" + std::to_string(field);
            std::vector<const ReadFilter*> filters;
            std::vector<ui::UIP_LISTVIEW*> lists;
            for (const ReadFilter& filter : kReadFilters) {
                if (filter.context != context || filter.field != field) continue;
                for (ui::UIP_LISTVIEW* sheet : sheets) {
                    if (!Bound(*sheet, filter.listContext, filter.listField)) continue;
                    filters.push_back(&filter);
                    lists.push_back(sheet);
                    swept.insert(&filter);
                }
            }
            if (filters.empty()) {
                const bool known = std::any_of(
                    std::begin(kNoListReads), std::end(kNoListReads),
                    [&](const NoListReads& k) { return k.context == context && k.field == field; });
                if (!known)
                    faults.insert(where + ": spinner of field " + std::to_string(context) + "/" +
                                  std::to_string(field) + " beside a list, named by neither table");
                continue;
            }
            // A screen two nodes of the chart open is swept once.
            if (!seen.insert(where).second) continue;
            ++spinners;
            Sweep(*scene, *box, filters, lists, where, faults, narrowed);
        }
    }
    Menus().Reset();
    // The screens with a spinner beside a list: the two searches, the news,
    // the browser, the scout's watch, the inbox, the friendly and tactics.
    EXPECT_GE(screens, 8);
    std::string listing;
    for (const std::string& fault : faults) listing += fault + "\n";
    EXPECT_TRUE(faults.empty()) << listing;
    // Every filter of the table was found on a screen: a stale entry would
    // leave a screen's filter unswept.
    for (const ReadFilter& filter : kReadFilters)
        EXPECT_TRUE(swept.count(&filter)) << filter.what << " is on no screen";
    // The player search's seven, the staff search's four, the news's three
    // and the browser's and scout watch's country.
    EXPECT_EQ(spinners, 16);
    // Each narrows its list on the sample world for some choice: the sweep
    // proves something of every one.
    EXPECT_EQ(narrowed, spinners);
}

}  // namespace
}  // namespace varnok::frontend
