/*
 * Steps the game one frame at a time and turns what is on screen into words a walk can report.
 * Frame moves the state on, and SettleAfterStep repeats it until ChartSettled finds nothing
 * pending in the open nodes. Names pairs the active scene's elements with the names in its source
 * text, and Label takes that map to describe an element.
 */
#include "tests/walker/walk_session.h"

#include <filesystem>
#include <fstream>

#include "people/player_ratings.h"
#include "tests/support/sample_data.h"
#include "ui/elements/button.h"
#include "ui/elements/list_view.h"
#include "ui/elements/sheet_column.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/game_facts.h"
#include "ui/runtime/input_dispatch.h"

namespace varnok::frontend::walker {

namespace {

// The names the scene's source gives its elements ("homemenu.mnu" is
// "homemenu.txt" among the sample scenes' sources), read once per source.
const std::vector<std::string>& SourceNames(const std::string& menuFile) {
    // Callers keep references into this cache; a std::map leaves them valid when other scenes are
    // added later.
    static std::map<std::string, std::vector<std::string>> read;
    const auto found = read.find(menuFile);
    if (found != read.end()) return found->second;
    // The entry is made before the file is opened, so a source that can't be read is remembered as
    // an empty list and not tried again.
    std::vector<std::string>& names = read[menuFile];
    const std::string stem = std::filesystem::path(menuFile).stem().string();
    std::ifstream in(std::filesystem::path(test::SceneSourceFolder()) / (stem + ".txt"));
    std::string line;
    const std::string key = "string name = \"";
    while (std::getline(in, line)) {
        const std::size_t at = line.find(key);
        if (at == std::string::npos) continue;
        // For `string name = "Save"` the key is 15 characters long, so from lands on the S and to
        // on the closing quote. One name is taken per line, and a line without a closing quote
        // adds none.
        const std::size_t from = at + key.size();
        const std::size_t to = line.find('"', from);
        if (to != std::string::npos) names.push_back(line.substr(from, to - from));
    }
    return names;
}

}  // namespace

// Appends to out without clearing it, each parent ahead of its children.
void CollectElements(ui::ElementList& list, std::vector<ui::cUI_Element*>& out) {
    for (ui::ElementNode* n = list.First(); n; n = n->next) {
        if (!n->item) continue;
        out.push_back(n->item);
        CollectElements(n->item->GetChildren(), out);
    }
}

// A null element passes, since the loop has nothing to refuse; check for null first where that
// matters.
bool OnView(const ui::cUI_Element* element) {
    for (const ui::cUI_Element* e = element; e; e = e->GetParent())
        if (!e->FlagA(ui::flag_a::kShown)) return false;
    return true;
}

std::string Label(const ui::cUI_Element* e, const std::map<const ui::cUI_Element*, std::string>& names) {
    if (e->HasName()) return e->Name();
    if (const auto it = names.find(e); it != names.end()) return it->second;
    std::string shown;
    if (const auto* button = dynamic_cast<const ui::UIP_BUTTON*>(e)) shown = button->Title();
    if (shown.empty() && e->GetText()) shown = e->GetText();
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    // Trailing blanks are gone by now, so a text of spaces alone counts as empty and falls through
    // to the list title or id word.
    if (!shown.empty()) return "\"" + shown.substr(0, 40) + "\"";
    if (const auto* sheet = dynamic_cast<const ui::UIP_LISTVIEW*>(e)) {
        // A list by its first titled column.
        for (std::int32_t i = 0; i < sheet->ColumnCount(); ++i) {
            ui::UIP_COLUMN* column = sheet->GetColumn(i);
            const std::string title = column ? column->Title().Text() : std::string();
            if (title.find_first_not_of(' ') != std::string::npos) return "list \"" + title + "\"";
        }
    }
    return test::ElementName(e);
}

void WalkSession::Frame() {
    Menus().Update();
    // Asked after the chart's update, which may have changed the active menu.
    if (ui::cUI_Scene* scene = ActiveScene()) {
        System().SetCurrentScene(scene);
        scene->StepTo(System().Clock().time + 1.0f);
        System().DataRegistry().ResetFrameBudget();
        scene->UpdateFrame();
        // A hub that took a row (or was refused) goes, and so does a
        // context menu whose owner is hidden or on another screen.
        const ui::cUI_Element* hub = ui::Input().hubTreeMenu;
        // The hub pointer is copied before this call because the call may clear it. Afterwards the
        // copy is compared but never dereferenced, as the hub may be gone.
        ui::DrawInputTreeMenus(*scene, true);
        // A question of the chart entered from the hub's row still waits
        // for its answer: the hub it names as its caller is gone now.
        if (hub && !ui::Input().hubTreeMenu) {
            for (auto* n = Menus().OpenNodes().First(); n; n = n->next)
                if (n->item->Kind() == ui::kFlowIf && n->item->caller == hub)
                    harnessFault = "question node " + std::to_string(n->item->Id()) +
                                   " waits with the closed hub as its caller (read when it answers)";
        }
        scene->EndFrame();
    }
    GameWorld* world = CurrentWorld();
    // Waiting here ends the worker's step before the watcher reads the world and before the next
    // frame begins.
    if (world && (world->Clock().GetTarget() != 0 || world->RequestWord() != 0) && worker_.Start(world) == 1)
        worker_.Wait();
    if (frameWatcher) frameWatcher();
}

bool WalkSession::ChartSettled() {
    for (auto* n = Menus().OpenNodes().First(); n; n = n->next)
        if (n->item->Kind() == ui::kFlowIf || n->item->GetExit()) return false;
    return true;
}

// Gives for example "homemenu.mnu, if 12 (question 3) inactive".
std::string WalkSession::OpenNodesWords() {
    std::string out;
    for (auto* n = Menus().OpenNodes().First(); n; n = n->next) {
        const ui::cFR_Node* node = n->item;
        out += out.empty() ? "" : ", ";
        if (node->IsMenu())
            out += static_cast<const ui::cFR_Menu*>(node)->fileName;
        else if (node->Kind() == ui::kFlowIf)
            out += "if " + std::to_string(node->Id()) + " (question " +
                   std::to_string(static_cast<const ui::cFR_If*>(node)->question) + ")";
        else
            out += "node " + std::to_string(node->Id());
        if (node->GetExit()) out += " exit";
        if (!node->IsActive()) out += " inactive";
    }
    return out;
}

bool WalkSession::SettleAfterStep(std::int32_t watch) {
    const int least = 4;
    for (int i = 0; i < 3000; ++i) {
        Frame();
        // Tested ahead of the chart, so this screen returns true even with nodes pending. With
        // watch at 2, two frames on it pass and the third returns.
        if (Screen() == kFastForwardScreen) {
            if (watch-- > 0) continue;
            return true;
        }
        // The earliest return here is at i = 3, the fourth frame, even if the chart was settled
        // from the start.
        if (i + 1 >= least && ChartSettled()) return true;
    }
    return false;
}

bool WalkSession::HubAvailable() {
    return ui::CurrentGameState() == ui::GameState::kStarted && !ui::CurrentUserRef().IsNull() &&
           Menus().IsExceptionEnabled("HubSystem") && !Menus().HasOpenDialog() && !Flow().systemMenuDrawn;
}

std::map<const ui::cUI_Element*, std::string> WalkSession::Names() {
    std::map<const ui::cUI_Element*, std::string> names;
    ui::cUI_Scene* scene = ActiveScene();
    if (!scene) return names;
    // Names the scene doesn't find are left out, and if two names reach one element the first
    // stays. The keys are raw pointers, so build the map again after a screen change.
    for (const std::string& name : SourceNames(Screen()))
        if (const ui::cUI_Element* e = scene->FindElementByName(name.c_str())) names.emplace(e, name);
    return names;
}

// Call it before the click that starts the game, so that each run begins from the same clock and
// random state.
void WalkSession::PrepareStart(float time) {
    System().Clock().time = time;
    SetAttributeRandomState(kProgramStartAttributeState);
}

}  // namespace varnok::frontend::walker
