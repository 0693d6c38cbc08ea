#include "tests/walker/flow_walker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/object_types.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/competition_table_row.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "frontend/save_slots.h"
#include "frontend/tactics_page.h"
#include "match/live/live_match.h"
#include "match/live/match_side.h"
#include "people/club.h"
#include "people/player_ratings.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "platform/window.h"
#include "tests/frontend/sample_flow_fixture.h"
#include "tests/support/list_filters.h"
#include "tests/support/stream_diff.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_layout.h"
#include "tools/lib/world_runner.h"
#include "ui/elements/button.h"
#include "ui/elements/list_view.h"
#include "ui/elements/scaler.h"
#include "ui/elements/select_box.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/focus_list.h"
#include "ui/runtime/game_facts.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/view_actions.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/save_image.h"
#include "world/user_table.h"

namespace varnok::frontend {
namespace {

constexpr const char* kMatchScreen = "matchmenu.mnu";
constexpr const char* kHomeScreen = "homemenu.mnu";
constexpr const char* kLoadScreen = "loadmenu.mnu";
constexpr const char* kTitleScreen = "mainmenu.mnu";
constexpr const char* kFastForwardScreen = "fastforwardmenu.mnu";
// The frames a score or clock text of the match page may lag behind the
// match (its fields are asked again every few frames).
constexpr std::size_t kFieldLagFrames = 12;

// The rules, each with the words it is reported under.
constexpr const char* kRuleMatchPage =
    "the match page shows its fixture's clubs, live score and running clock";
constexpr const char* kRuleSeen =
    "no match of the user's club is played without the person on its match page";
constexpr const char* kRuleOneResult = "each fixture has at most one result";
constexpr const char* kRuleLists =
    "every list on view agrees with its filters and its data parent's chosen row";
constexpr const char* kRuleLoad = "after a load nothing on view comes from the game that was left";
constexpr const char* kRuleLayout = "no text on view stands outside its box or on another";
constexpr const char* kRuleDeadEnd = "no screen is a dead end";
constexpr const char* kRuleChecksum = "a save then a load leaves the world's checksum unchanged";
constexpr const char* kRuleHarness = "the chart answers every step";

// A small generator of the walker's own (splitmix64), so that a seed walks
// the same steps on every machine.
class WalkRandom {
public:
    // The seed is mixed first, so that neighbouring seeds share no stretch
    // of their sequences.
    explicit WalkRandom(std::uint64_t seed) : state_(Mix(seed + 0x632BE59BD9B4E019ull)) {}
    static std::uint64_t Mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t Next() { return Mix(state_ += 0x9E3779B97F4A7C15ull); }
    // 0 .. n - 1 (0 for n <= 0).
    std::int32_t Below(std::int32_t n) {
        return n <= 0 ? 0 : static_cast<std::int32_t>(Next() % static_cast<std::uint64_t>(n));
    }
    // 0 .. 1.
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

private:
    std::uint64_t state_;
};

// What the person does in one step.
enum class Act {
    kClick,       // the left button on an element
    kRow,         // the left button on a list's row
    kRowMenu,     // the right button on a list's row
    kObjectMenu,  // the right button on a text showing an object
    kArrow,       // the left button on a spinner's left or right arrow
    kKey,         // a key pressed and released
    kHubRow,      // the hub opened and one of its screen rows taken with the keys
    kPopUpRow,    // a row of the open pop-up menu taken with the keys
    kRightOut,    // the right button with a pop-up menu open: steps out of it
    kClickAside,  // the left button over nothing: closes an open pop-up menu
    kWait,        // frames pass
    kLineUp,      // the line-up put right after a refused PLAY (tag and exchange with the keys)
};

struct Action {
    Act act = Act::kWait;
    double weight = 1;
    ui::cUI_Element* element = nullptr;
    std::string name;
    std::int32_t row = 0;
    bool right = false;
    std::int32_t key = 0;
    std::vector<std::int32_t> path;
    std::string pathText;
    std::int32_t frames = 0;
};

// The person's habits: how much likelier than another button of its kind
// he takes these (he plays on, goes to his matches and watches them).
struct Habit {
    const char* name;
    double weight;
};
// He leaves a settings screen or a page he has seen (BACK, HOME) sooner
// than he changes one more setting, and seldom quits his game.
constexpr Habit kHabits[] = {
    {"QuickStart", 4.0}, {"NavNextDay", 6.0}, {"NextMatch", 10.0}, {"NavMatch", 2.0}, {"NavPlay", 10.0},
    {"Continue", 4.0},   {"NavOkay", 2.0},    {"Answer", 2.0},     {"Back", 3.0},     {"NavHome", 2.0},
    {"NavQuit", 0.05},   {"Yes", 0.5},        {"PCB_skip", 0.5},
};
// And the hub's rows he takes more or less often than the others (by the
// path's text): the tactics, above all during a match; seldom quitting.
constexpr Habit kHubHabits[] = {
    {"My club > Tactics", 4.0},
    {"Game > Quit to title", 0.1},
};

const char* KeyName(std::int32_t key) {
    switch (key) {
        case platform::kKeyBackspace:
            return "Backspace";
        case platform::kKeyEnter:
            return "Enter";
        case platform::kKeySpace:
            return "Space";
        case platform::kKeyPageUp:
            return "PageUp";
        case platform::kKeyPageDown:
            return "PageDown";
        case platform::kKeyEnd:
            return "End";
        case platform::kKeyHome:
            return "Home";
        case platform::kKeyLeft:
            return "Left";
        case platform::kKeyUp:
            return "Up";
        case platform::kKeyRight:
            return "Right";
        case platform::kKeyDown:
            return "Down";
        case platform::kKeyDelete:
            return "Delete";
        case '0':
            return "0";
        case '9':
            return "9";
        case platform::kKeyEquals:
            return "+";
        case platform::kKeyMinus:
            return "-";
        default:
            return "?";
    }
}

// The keys a person presses (one of each pair that the table gives the same
// action).
constexpr std::int32_t kWalkKeys[] = {platform::kKeyBackspace,
                                      platform::kKeyEnter,
                                      platform::kKeyPageUp,
                                      platform::kKeyPageDown,
                                      platform::kKeyEnd,
                                      platform::kKeyHome,
                                      platform::kKeyLeft,
                                      platform::kKeyUp,
                                      platform::kKeyRight,
                                      platform::kKeyDown,
                                      platform::kKeyDelete,
                                      '0',
                                      '9',
                                      platform::kKeyEquals,
                                      platform::kKeyMinus};

std::string Describe(const Action& a) {
    switch (a.act) {
        case Act::kClick:
            return "click " + a.name;
        case Act::kRow:
            return "click " + a.name + " row " + std::to_string(a.row + 1);
        case Act::kRowMenu:
            return "right button on " + a.name + " row " + std::to_string(a.row + 1);
        case Act::kObjectMenu:
            return "right button on " + a.name;
        case Act::kArrow:
            return std::string("click ") + (a.right ? "right" : "left") + " arrow of " + a.name;
        case Act::kKey:
            return std::string("key ") + KeyName(a.key);
        case Act::kHubRow:
            return "hub row " + a.pathText;
        case Act::kPopUpRow:
            return "pop-up menu row " + a.pathText;
        case Act::kRightOut:
            return "right button (out of the pop-up menu)";
        case Act::kClickAside:
            return "click beside the pop-up menu";
        case Act::kWait:
            return "wait " + std::to_string(a.frames) + " frames";
        case Act::kLineUp:
            return "put the line-up right: each unfit row exchanged with a reserve (9, then Enter)";
    }
    return "?";
}

// The names the scene's source gives its elements ("homemenu.mnu" is
// "homemenu.txt" among the sample scenes' sources), read once per source.
const std::vector<std::string>& SourceNames(const std::string& menuFile) {
    static std::map<std::string, std::vector<std::string>> read;
    const auto found = read.find(menuFile);
    if (found != read.end()) return found->second;
    std::vector<std::string>& names = read[menuFile];
    const std::string stem = std::filesystem::path(menuFile).stem().string();
    std::ifstream in(std::filesystem::path(test::SceneSourceFolder()) / (stem + ".txt"));
    std::string line;
    const std::string key = "string name = \"";
    while (std::getline(in, line)) {
        const std::size_t at = line.find(key);
        if (at == std::string::npos) continue;
        const std::size_t from = at + key.size();
        const std::size_t to = line.find('"', from);
        if (to != std::string::npos) names.push_back(line.substr(from, to - from));
    }
    return names;
}

// How the person knows an element: its name in the scene, else what it
// shows (a button's title, a text), else its id word.
std::string Label(const ui::cUI_Element* e, const std::map<const ui::cUI_Element*, std::string>& names) {
    if (e->HasName()) return e->Name();
    if (const auto it = names.find(e); it != names.end()) return it->second;
    std::string shown;
    if (const auto* button = dynamic_cast<const ui::UIP_BUTTON*>(e)) shown = button->Title();
    if (shown.empty() && e->GetText()) shown = e->GetText();
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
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

// Every element of a tree of elements, depth first.
void CollectElements(ui::ElementList& list, std::vector<ui::cUI_Element*>& out) {
    for (ui::ElementNode* n = list.First(); n; n = n->next) {
        if (!n->item) continue;
        out.push_back(n->item);
        CollectElements(n->item->GetChildren(), out);
    }
}

// Whether an element and every element above it is shown.
bool OnView(const ui::cUI_Element* element) {
    for (const ui::cUI_Element* e = element; e; e = e->GetParent())
        if (!e->FlagA(ui::flag_a::kShown)) return false;
    return true;
}

class FlowWalkTest : public SampleFlowFixture {
public:
    explicit FlowWalkTest(WalkOptions options) : options_(options), random_(options.seed) {}
    void TestBody() override;

private:
    // ---- frames ----
    ui::cUI_Scene* ActiveScene() {
        ui::cFR_Menu* menu = Active();
        return menu ? menu->Scene() : nullptr;
    }
    void Frame();
    bool ChartSettled();
    void SettleAfterStep();

    // ---- what the person can do ----
    std::vector<Action> Offered();
    void OfferScreen(ui::cUI_Scene& scene, std::vector<Action>& out);
    void OfferPopUp(ui::cUI_TreeMenu& popup, std::vector<Action>& out);
    bool HubAvailable();
    bool ChooseHubPath(Action& action);
    void Perform(const Action& action);
    void Key(std::int32_t key);
    void CursorTo(ui::UIP_LISTVIEW& sheet, std::int32_t row);
    void PutLineUpRight(ui::UIP_LISTVIEW& sheet);
    bool LineUpUnfit();
    void TakeRowWithKeys(ui::cUI_TreeMenu* menuAtStart, std::int32_t row, bool lastLevel);
    static ui::Float3 Centre(const ui::cUI_Element& element);
    static bool RowPoint(ui::UIP_LISTVIEW& sheet, std::int32_t row, ui::Float3& point);

    // ---- the rules ----
    // `kind` tells breaks of one rule apart (each kind is reported once
    // when the walk goes on past it).
    void Find(const std::string& rule, const std::string& detail, const std::string& kind = "");
    void CheckMatchPage();
    void CheckUserMatches(std::uint32_t runStart, bool newGame);
    void CheckResults();
    void CheckLists();
    static std::vector<ObjectRef> RowRefs(ui::UIP_LISTVIEW& sheet);
    void NoteChoice(const Action& action, ui::UIP_LISTVIEW* focusedSheet);
    void CheckLayout();
    void CheckWayOn();
    void CheckSaveAndLoad(const std::string& before, std::uint64_t checksumBefore,
                          const std::map<std::string, std::filesystem::file_time_type>& slotsBefore);
    void LookAgainAfterLoad();
    std::map<std::string, std::string> ShownTexts();
    std::uint64_t WorldChecksum(std::vector<std::uint8_t>* stream);

    void Report();
    // The active scene's elements by the names its source gives them.
    std::map<const ui::cUI_Element*, std::string> Names() {
        std::map<const ui::cUI_Element*, std::string> names;
        ui::cUI_Scene* scene = ActiveScene();
        if (!scene) return names;
        for (const std::string& name : SourceNames(Screen()))
            if (const ui::cUI_Element* e = scene->FindElementByName(name.c_str())) names.emplace(e, name);
        return names;
    }

    WalkOptions options_;
    WalkRandom random_;
    WalkResult result_;
    std::unique_ptr<test::TempDir> slots_;
    std::int32_t step_ = 0;
    std::set<std::string> reported_;
    std::set<std::string> screensSeen_;

    // The live match's score and clock texts, frame by frame, while its page
    // is on view.
    struct MatchFrame {
        std::string score;
        float clock = 0;
    };
    std::vector<MatchFrame> matchFrames_;
    std::string lastClockText_;
    float lastClock_ = -1;
    const LiveMatch* lastLive_ = nullptr;

    // The user's club and its fixtures played as last seen, the fixtures
    // whose match page the person was on, and every result seen.
    ObjectRef club_;
    std::set<std::uint32_t> played_;
    // A fixture by its id and its kick-off: the fixture system gives a
    // released id to a fixture of a later season.
    using FixtureKey = std::pair<std::uint32_t, std::uint32_t>;
    static FixtureKey KeyOf(const Fixture& f) { return {f.Id(), f.KickOffMinutes()}; }
    std::map<FixtureKey, std::pair<std::int32_t, std::int32_t>> results_;
    std::set<FixtureKey> watched_;
    std::set<FixtureKey> liveStarted_;

    // The world checksum of each slot saved in this walk.
    std::map<std::string, std::uint64_t> savedChecksums_;
    std::map<std::string, test::LogicalStream> savedStreams_;
    std::uint32_t lastDay_ = 0;
    std::uint32_t runStartDay_ = 0;
    std::uint32_t latest_ = 0;
    // The lists whose row the person chose, with their rows at the time.
    std::map<const ui::cUI_Element*, std::vector<ObjectRef>> chosenLists_;
    double fastForwardLeaning_ = 1;
};

// ---- frames ----

void FlowWalkTest::Frame() {
    // As the main loop runs a frame: the chart's step, then the active
    // menu's scene drawn (here stepped and its fields asked, without a
    // camera), then the core worker's step when the world has one to take.
    Menus().Update();
    if (ui::cUI_Scene* scene = ActiveScene()) {
        System().SetCurrentScene(scene);
        scene->StepTo(System().Clock().time + 1.0f);
        System().DataRegistry().ResetFrameBudget();
        scene->UpdateFrame();
        // The pop-up menus as the scene's drawing leaves them: a hub that
        // took a row (or was refused) goes, and so does a context menu
        // whose owner is hidden or on another screen.
        const ui::cUI_Element* hub = ui::Input().hubTreeMenu;
        ui::DrawInputTreeMenus(*scene, true);
        // A question of the chart entered from the hub's row still waits
        // for its answer: the hub it names as its caller is gone now.
        if (hub && !ui::Input().hubTreeMenu) {
            for (auto* n = Menus().OpenNodes().First(); n; n = n->next)
                if (n->item->Kind() == ui::kFlowIf && n->item->caller == hub)
                    Find(kRuleHarness, "question node " + std::to_string(n->item->Id()) +
                                           " waits with the closed hub as its caller (read when it answers)");
        }
        scene->EndFrame();
    }
    GameWorld* world = CurrentWorld();
    if (world && (world->Clock().GetTarget() != 0 || world->RequestWord() != 0) && worker_.Start(world) == 1)
        worker_.Wait();
    // The match page as each frame leaves it.
    LiveMatch* live = CurrentLiveMatch();
    if (Screen() == kMatchScreen && live) {
        if (live != lastLive_) matchFrames_.clear();
        lastLive_ = live;
        if (const Fixture* f = live->GetFixture()) watched_.insert(KeyOf(*f));
        MatchFrame frame;
        frame.score = std::to_string(live->Home().CountGoals(-1, -1)) + " " + LanguageText(702) + " " +
                      std::to_string(live->Away().CountGoals(-1, -1));
        frame.clock = live->Clock();
        matchFrames_.push_back(frame);
        if (matchFrames_.size() > kFieldLagFrames) matchFrames_.erase(matchFrames_.begin());
    }
}

bool FlowWalkTest::ChartSettled() {
    for (auto* n = Menus().OpenNodes().First(); n; n = n->next)
        if (n->item->Kind() == ui::kFlowIf || n->item->GetExit()) return false;
    return true;
}

// Frames after a step until the chart has settled on a menu and its fields
// were asked (a few frames at least); on the fast-forward screen the person
// watches it for a while (it goes home by itself when the run ends).
void FlowWalkTest::SettleAfterStep() {
    const int least = 4;
    int watch = 50 + random_.Below(600);
    for (int i = 0; i < 3000; ++i) {
        Frame();
        if (Screen() == kFastForwardScreen) {
            if (watch-- > 0) continue;
            return;
        }
        if (i + 1 >= least && ChartSettled()) return;
    }
    Find(kRuleHarness, "the chart did not settle within 3000 frames on " + Screen());
}

// ---- what the person can do ----

ui::Float3 FlowWalkTest::Centre(const ui::cUI_Element& element) {
    ui::Float3 at = element.GetWorldPosition(false);
    if (const auto* button = dynamic_cast<const ui::UIP_BUTTON*>(&element)) {
        // A button's box stands by its left-right fix.
        const float w = element.GetScaledWidth();
        switch (button->FixLR()) {
            case 1:
                at.x -= w / 2.0f;
                break;
            case 2:
                break;
            default:
                at.x += w / 2.0f;
                break;
        }
    }
    return at;
}

bool FlowWalkTest::RowPoint(ui::UIP_LISTVIEW& sheet, std::int32_t row, ui::Float3& point) {
    const ui::Float3 p = sheet.GetWorldPosition(false);
    const ui::Float3 s = sheet.GetWorldScale(false);
    float x = -sheet.GetWidth() / 2.0f;
    // The first selectable column's middle, else the first column's.
    std::int32_t column = sheet.FindSelectableColumn(0);
    if (column < 0 || column >= sheet.ColumnCount()) column = 0;
    for (std::int32_t i = 0; i < column; ++i)
        if (ui::UIP_COLUMN* c = sheet.GetColumn(i)) x += static_cast<float>(c->Advance());
    const ui::UIP_COLUMN* c = sheet.GetColumn(column);
    x += c ? static_cast<float>(c->Advance()) / 2.0f : 4.0f;
    const float y = -sheet.GetHeight() / 2.0f + static_cast<float>(sheet.TitleHeight()) +
                    static_cast<float>(sheet.CellHeight()) * (static_cast<float>(row) + 0.5f);
    point = ui::Float3{p.x + x * s.x, p.y + y * s.y, p.z};
    std::int32_t atRow = -1;
    return sheet.CellAt(point, nullptr, &atRow) && atRow == row;
}

bool FlowWalkTest::HubAvailable() {
    return ui::CurrentGameState() == ui::GameState::kStarted && !ui::CurrentUserRef().IsNull() &&
           Menus().IsExceptionEnabled("HubSystem") && !Menus().HasOpenDialog() && !Flow().systemMenuDrawn;
}

void FlowWalkTest::OfferScreen(ui::cUI_Scene& scene, std::vector<Action>& out) {
    const bool match = Screen() == kMatchScreen && CurrentLiveMatch() != nullptr;
    ui::cUI_FocusList& focus = scene.FocusList();
    const auto names = Names();
    std::vector<Action> rows, menus;
    for (std::int32_t i = 0; i < focus.Count(); ++i) {
        ui::cUI_Element* e = focus.At(i);
        if (!e || !e->FlagA(ui::flag_a::kClickable) || !OnView(e)) continue;
        Action a;
        a.element = e;
        a.name = Label(e, names);
        switch (e->Kind()) {
            case ui::kKindSpreadSheet: {
                auto* sheet = static_cast<ui::UIP_LISTVIEW*>(e);
                const std::int32_t shown = std::min<std::int32_t>(
                    sheet->GetFocusDimY(), sheet->Rows().RowCount() - sheet->ItemPosition());
                for (std::int32_t r = 0; r < shown; ++r) {
                    ui::Float3 point;
                    if (!RowPoint(*sheet, r, point)) continue;
                    a.act = Act::kRow;
                    a.row = r;
                    rows.push_back(a);
                    a.act = Act::kRowMenu;
                    menus.push_back(a);
                }
                break;
            }
            case ui::kKindSelectBox:
                a.act = Act::kArrow;
                a.weight = 0.75;
                a.right = false;
                // He keeps the fastest match speed he set.
                if (e == scene.FindElementByName("PCSB_match_speed")) a.weight = 0.02;
                out.push_back(a);
                a.weight = 0.75;
                a.right = true;
                out.push_back(a);
                break;
            case ui::kKindText:
                // A text is clicked (and has a menu) only when it shows an object.
                if (e->GetSelectedRef().IsNull() && e->GetNavStore().GetContext() != 0) break;
                a.act = Act::kClick;
                a.weight = 0.5;
                out.push_back(a);
                if (!e->GetSelectedRef().IsNull()) {
                    a.act = Act::kObjectMenu;
                    a.weight = 0.25;
                    out.push_back(a);
                }
                break;
            default:
                a.act = Act::kClick;
                a.weight = e->Kind() == ui::kKindButton ? 2.0 : 0.75;
                out.push_back(a);
                break;
        }
    }
    for (const Habit& habit : kHabits) {
        const ui::cUI_Element* e = scene.FindElementByName(habit.name);
        for (Action& a : out)
            if (e && a.element == e && a.act == Act::kClick) a.weight *= habit.weight;
    }
    // This person's own leaning to fast-forward (drawn from the seed): some
    // pass their days one at a time, some hurry from match to match.
    if (const ui::cUI_Element* e = scene.FindElementByName("NavFastForward"))
        for (Action& a : out)
            if (a.element == e && a.act == Act::kClick) a.weight *= fastForwardLeaning_;
    // A list's rows share the weight of two buttons, their menus half a button.
    for (Action& a : rows) a.weight = 4.0 / static_cast<double>(rows.size());
    for (Action& a : menus) a.weight = 1.0 / static_cast<double>(menus.size());
    out.insert(out.end(), rows.begin(), rows.end());
    out.insert(out.end(), menus.begin(), menus.end());
    // The keys, together worth two buttons; the hub's key and its rows.
    for (std::int32_t key : kWalkKeys) {
        Action a;
        a.act = Act::kKey;
        a.key = key;
        a.weight = 2.0 / static_cast<double>(std::size(kWalkKeys));
        out.push_back(a);
    }
    if (HubAvailable()) {
        Action a;
        a.act = Act::kKey;
        a.key = platform::kKeySpace;
        a.weight = 0.25;
        out.push_back(a);
        a.act = Act::kHubRow;
        a.weight = match ? 3.0 : 2.0;
        out.push_back(a);
    }
    Action wait;
    wait.act = Act::kWait;
    wait.weight = match ? 4.0 : 0.25;
    out.push_back(wait);
    // The tactics page names the rows a refused PLAY found unfit; he puts
    // them right before he tries again.
    if (auto* lineUp = dynamic_cast<ui::UIP_LISTVIEW*>(scene.FindElementByName("PCSS_LINE-UP"));
        lineUp && OnView(lineUp) && !RefusedLineUpRows().empty() && LineUpUnfit()) {
        Action fix;
        fix.act = Act::kLineUp;
        fix.element = lineUp;
        fix.weight = 8.0;
        out.push_back(fix);
    }
}

// Whether a row of the user's line-up still cannot play in the refused
// fixture's competition (what the tactics page names).
bool FlowWalkTest::LineUpUnfit() {
    UserManager* user = CurrentUsers() ? CurrentUsers()->CurrentUser() : nullptr;
    Tactic* tactic = user ? user->PreferredTactic() : nullptr;
    return tactic &&
           !UnfitLineUpRows(*tactic, CurrentUsers()->GetCurrentClubRef(), RefusedLineUpCompetition()).empty();
}

// The line-up list's cursor moved to `row` with Up and Down.
void FlowWalkTest::CursorTo(ui::UIP_LISTVIEW& sheet, std::int32_t row) {
    for (int i = 0; i < 200; ++i) {
        const std::int32_t at = sheet.ItemPosition() + sheet.GetCursorY();
        if (at == row) return;
        Key(at < row ? platform::kKeyDown : platform::kKeyUp);
        Frame();
    }
}

// Each row of the line-up that cannot play is exchanged with a reserve of
// the squad below the substitutes (the next one, when the first is no
// better), as a person does on the list: the reserve's row tagged with 9,
// the unfit row chosen with Enter.
void FlowWalkTest::PutLineUpRight(ui::UIP_LISTVIEW& sheet) {
    Tactic* tactic = CurrentUsers() && CurrentUsers()->CurrentUser()
                         ? CurrentUsers()->CurrentUser()->PreferredTactic()
                         : nullptr;
    if (!tactic) return;
    const ObjectRef club = CurrentUsers()->GetCurrentClubRef();
    constexpr std::int32_t kLineUpRows = 16;
    std::int32_t reserve = kLineUpRows;
    for (int tries = 0; tries < 40 && reserve < sheet.Rows().RowCount(); ++tries) {
        const std::vector<UnfitRow> unfit = UnfitLineUpRows(*tactic, club, RefusedLineUpCompetition());
        if (unfit.empty()) return;
        sheet.TakeFocus();
        CursorTo(sheet, reserve++);
        Key('9');
        CursorTo(sheet, unfit.front().row);
        Key(platform::kKeyEnter);
        Frame();
    }
}

void FlowWalkTest::OfferPopUp(ui::cUI_TreeMenu& popup, std::vector<Action>& out) {
    ui::cUI_TreeMenu* inner = ui::FindInnermostSubmenu(&popup);
    if (!inner) inner = &popup;
    for (std::int32_t i = 0; i < inner->ItemCount(); ++i) {
        const ui::cUI_TreeItem* item = inner->Item(i);
        if (!item || !item->enabled) continue;
        Action a;
        a.act = Act::kPopUpRow;
        a.row = i;
        a.pathText = std::to_string(i + 1) + " \"" + item->Text() + "\"";
        a.weight = 6.0 / static_cast<double>(inner->ItemCount());
        out.push_back(a);
    }
    for (std::int32_t key : {platform::kKeyUp, platform::kKeyDown, platform::kKeyLeft, platform::kKeyRight,
                             platform::kKeyEnter, platform::kKeyBackspace, platform::kKeySpace}) {
        Action a;
        a.act = Act::kKey;
        a.key = key;
        a.weight = 0.2;
        out.push_back(a);
    }
    Action out1;
    out1.act = Act::kRightOut;
    out1.weight = 0.5;
    out.push_back(out1);
    Action aside;
    aside.act = Act::kClickAside;
    aside.weight = 0.5;
    out.push_back(aside);
}

std::vector<Action> FlowWalkTest::Offered() {
    std::vector<Action> out;
    ui::InputState& input = ui::Input();
    if (auto* popup =
            static_cast<ui::cUI_TreeMenu*>(input.hubTreeMenu ? input.hubTreeMenu : input.contextMenu)) {
        OfferPopUp(*popup, out);
        return out;
    }
    if (ui::cUI_Scene* scene = ActiveScene()) OfferScreen(*scene, out);
    return out;
}

// A row of the hub as a person finds it: a row of the top menu, then of each
// sub-menu it opens, until a row that goes to a screen (paths through the
// countries and competitions end within four menus).
bool FlowWalkTest::ChooseHubPath(Action& action) {
    std::vector<std::unique_ptr<ui::cUI_TreeMenu>> chain;
    chain.emplace_back(ui::CreateTreeMenu(1, nullptr, nullptr));
    for (int depth = 0; depth < 4 && chain.back(); ++depth) {
        ui::cUI_TreeMenu& menu = *chain.back();
        std::vector<std::int32_t> rows;
        for (std::int32_t i = 0; i < menu.ItemCount(); ++i) {
            const ui::cUI_TreeItem* item = menu.Item(i);
            if (item && item->enabled &&
                (item->type == ui::cUI_TreeItem::kScreenJump || item->type == ui::cUI_TreeItem::kSubMenu))
                rows.push_back(i);
        }
        if (rows.empty()) return false;
        const std::int32_t row =
            rows[static_cast<std::size_t>(random_.Below(static_cast<std::int32_t>(rows.size())))];
        const ui::cUI_TreeItem* item = menu.Item(row);
        action.path.push_back(row);
        action.pathText += (action.pathText.empty() ? "" : " > ") + std::string(item->Text());
        if (item->type == ui::cUI_TreeItem::kScreenJump) return true;
        chain.emplace_back(ui::CreateTreeMenu(item->subMenuKind, nullptr, item));
    }
    return false;
}

void FlowWalkTest::Key(std::int32_t key) {
    const ui::KeyRow* row = ui::FindKey(key);
    ui::cUI_Scene* scene = ActiveScene();
    if (!row || !scene) return;
    System().SetCurrentScene(scene);
    ui::KeyPressed(*scene, *row);
    ui::KeyReleased(*scene, *row);
}

// Up or Down on the open pop-up menu until its innermost menu's cursor is on
// `row`, then Right (a sub-menu's row) or Enter.
void FlowWalkTest::TakeRowWithKeys(ui::cUI_TreeMenu* menuAtStart, std::int32_t row, bool lastLevel) {
    ui::cUI_TreeMenu* inner = ui::FindInnermostSubmenu(menuAtStart);
    if (!inner) inner = menuAtStart;
    for (int i = 0; i < 200 && inner->Cursor() != row; ++i) {
        Key(inner->Cursor() < row ? platform::kKeyDown : platform::kKeyUp);
        inner = ui::FindInnermostSubmenu(menuAtStart);
        if (!inner) return;
    }
    const ui::cUI_TreeItem* item = inner->CursorItem();
    Key(item && item->type == ui::cUI_TreeItem::kSubMenu && !lastLevel ? platform::kKeyRight
                                                                       : platform::kKeyEnter);
}

void FlowWalkTest::Perform(const Action& a) {
    ui::cUI_Scene* scene = ActiveScene();
    if (!scene) return;
    System().SetCurrentScene(scene);
    switch (a.act) {
        case Act::kClick: {
            const ui::Float3 point = Centre(*a.element);
            ui::LeftButtonPressed(*scene, a.element, point);
            ui::LeftButtonReleased(*scene, a.element, point);
            break;
        }
        case Act::kRow:
        case Act::kRowMenu: {
            auto* sheet = static_cast<ui::UIP_LISTVIEW*>(a.element);
            ui::Float3 point;
            if (!RowPoint(*sheet, a.row, point)) break;
            // The pointer comes over the row first.
            sheet->OnMouseMove(point, false);
            if (a.act == Act::kRow) {
                ui::LeftButtonPressed(*scene, sheet, point);
                ui::LeftButtonReleased(*scene, sheet, point);
            } else {
                ui::RightButtonPressed(*scene, sheet);
                ui::RightButtonReleased(*scene, sheet, point);
            }
            break;
        }
        case Act::kObjectMenu: {
            const ui::Float3 point = Centre(*a.element);
            a.element->OnMouseMove(point, false);
            ui::RightButtonPressed(*scene, a.element);
            ui::RightButtonReleased(*scene, a.element, point);
            break;
        }
        case Act::kArrow: {
            const ui::Float3 c = a.element->GetWorldPosition(false);
            const float w = a.element->GetScaledWidth();
            const ui::Float3 point{a.right ? c.x + w / 2.0f - 4.0f : c.x - w / 2.0f + 4.0f, c.y, c.z};
            ui::LeftButtonPressed(*scene, a.element, point);
            ui::LeftButtonReleased(*scene, a.element, point);
            break;
        }
        case Act::kKey:
            Key(a.key);
            break;
        case Act::kHubRow: {
            Key(platform::kKeySpace);
            auto* hub = static_cast<ui::cUI_TreeMenu*>(ui::Input().hubTreeMenu);
            for (std::size_t level = 0; hub && level < a.path.size(); ++level) {
                TakeRowWithKeys(hub, a.path[level], level + 1 == a.path.size());
                hub = static_cast<ui::cUI_TreeMenu*>(ui::Input().hubTreeMenu);
            }
            break;
        }
        case Act::kPopUpRow: {
            ui::InputState& input = ui::Input();
            auto* popup =
                static_cast<ui::cUI_TreeMenu*>(input.hubTreeMenu ? input.hubTreeMenu : input.contextMenu);
            if (popup) TakeRowWithKeys(popup, a.row, false);
            break;
        }
        case Act::kRightOut:
            ui::RightButtonReleased(*scene, nullptr, ui::Float3{});
            break;
        case Act::kClickAside:
            ui::LeftButtonPressed(*scene, nullptr, ui::Float3{});
            ui::LeftButtonReleased(*scene, nullptr, ui::Float3{});
            break;
        case Act::kWait:
            for (std::int32_t i = 0; i < a.frames; ++i) Frame();
            break;
        case Act::kLineUp:
            PutLineUpRight(*static_cast<ui::UIP_LISTVIEW*>(a.element));
            break;
    }
}

// ---- the rules ----

void FlowWalkTest::Find(const std::string& rule, const std::string& detail, const std::string& kind) {
    // Each kind of break of a rule is reported once when the walk goes on.
    if (!reported_.insert(rule + kind).second && options_.keepGoing) return;
    result_.findings.push_back(WalkFinding{step_, rule, detail});
}

std::uint64_t FlowWalkTest::WorldChecksum(std::vector<std::uint8_t>* stream) {
    GameWorld* world = CurrentWorld();
    if (!world) return 0;
    std::vector<std::uint8_t> bytes;
    if (world->Image().CaptureLogicalStream(bytes) != 0) return 0;
    const std::uint64_t sum = Fnv1a64(bytes.data(), bytes.size());
    if (stream) *stream = std::move(bytes);
    return sum;
}

// The match page on view shows its fixture's clubs (field 273 and 274 of the
// fixture), the live score (each side's goals so far, field 455) once the
// score has stood for as long as its fields take to be asked again, and a
// clock that runs while the match does (field 278).
void FlowWalkTest::CheckMatchPage() {
    if (Screen() != kMatchScreen) {
        lastClock_ = -1;
        matchFrames_.clear();
        return;
    }
    LiveMatch* live = CurrentLiveMatch();
    const Fixture* fixture = live ? live->GetFixture() : nullptr;
    if (!fixture) {
        Find(kRuleMatchPage, "the match page is on view without a match to show");
        return;
    }
    const Club* home = fixture->GetHomeClub();
    const Club* away = fixture->GetAwayClub();
    std::string wrong;
    if (home && Text("val_match_home") != home->GetName())
        wrong += " home club \"" + Text("val_match_home") + "\" for \"" + home->GetName() + "\";";
    if (away && Text("val_match_away") != away->GetName())
        wrong += " away club \"" + Text("val_match_away") + "\" for \"" + away->GetName() + "\";";
    const bool stood = matchFrames_.size() >= kFieldLagFrames &&
                       std::all_of(matchFrames_.begin(), matchFrames_.end(),
                                   [&](const MatchFrame& f) { return f.score == matchFrames_.back().score; });
    if (stood && Text("val_match_score") != matchFrames_.back().score)
        wrong += " score \"" + Text("val_match_score") + "\" while the match stands at " +
                 matchFrames_.back().score + ";";
    // The clock: a minute of play later its text has moved on.
    const std::string clock = Text("val_match_clock");
    if (lastClock_ >= 0 && live->Clock() > lastClock_ + 2.0f * 60.0f * 25.0f &&
        matchFrames_.size() >= kFieldLagFrames && clock == lastClockText_)
        wrong += " clock \"" + clock + "\" stood still while " +
                 std::to_string(static_cast<int>((live->Clock() - lastClock_) / 25.0f)) + " s were played;";
    if (lastClock_ < 0 || clock != lastClockText_) {
        lastClock_ = live->Clock();
        lastClockText_ = clock;
    }
    if (!wrong.empty())
        Find(kRuleMatchPage, "fixture " + std::to_string(fixture->Id()) + " (" +
                                 (home ? home->GetName() : "?") + " v " + (away ? away->GetName() : "?") +
                                 "):" + wrong);
}

// Every match of the user's club is played on its match page, or unwatched
// as the day it falls on passes (the day's fixtures are played by the quick
// match when that day is passed: NEXT DAY on the match day, or a
// fast-forward started on it); a match played in a step begun before its
// day (a fast-forward run through it) or after its day (a day already gone)
// was played without the person.
void FlowWalkTest::CheckUserMatches(std::uint32_t runStart, bool newGame) {
    GameWorld* world = CurrentWorld();
    const ObjectRef club = world ? CurrentUsers()->GetCurrentClubRef() : ObjectRef();
    RefList played;
    if (world && club.IsClub()) {
        played.Allocate(FixtureSystem::kIdCount);
        FixtureFilter filter;
        filter.out = &played;
        filter.club = club;
        filter.playedOnly = 1;
        world->Competitions().GetFixtureSystem()->ListFixtures(filter);
    }
    std::set<std::uint32_t> now;
    for (const ObjectRef& ref : played) now.insert(ref.index);
    if (newGame || club != club_) {
        // A new game, a load or another club: what was played before counts as seen.
        club_ = club;
        played_ = now;
        watched_.clear();
        results_.clear();
        liveStarted_.clear();
        return;
    }
    for (std::uint32_t id : now) {
        if (played_.count(id)) continue;
        ++result_.matches;
        const Fixture* fixture =
            refs::ToFixture(ObjectRef(static_cast<std::uint16_t>(id), ObjectType::kFixture));
        if (!fixture) continue;
        const std::uint32_t day = fixture->KickOffMinutes() / kMinutesPerDay;
        char date[64] = {};
        GameClock::FormatDate(date, sizeof(date), GameClock::kShortDay, fixture->KickOffMinutes(), nullptr,
                              CurrentCalendarTexts());
        const Club* home = fixture->GetHomeClub();
        const Club* away = fixture->GetAwayClub();
        if (options_.trace)
            std::printf("      %s%s of %s (%s v %s) played%s\n", fixture->IsFriendly() ? "friendly " : "",
                        ("fixture " + std::to_string(id)).c_str(), date, home ? home->GetName() : "?",
                        away ? away->GetName() : "?",
                        watched_.count(KeyOf(*fixture)) ? " on its match page"
                        : day == runStart               ? " as its day passed"
                                                        : "");
        if (watched_.count(KeyOf(*fixture))) {
            ++result_.watched;
            continue;
        }
        if (day == runStart) continue;
        Find(kRuleSeen,
             std::string(fixture->IsFriendly() ? "friendly " : "") + "fixture " + std::to_string(id) +
                 " of " + date + " (" + (home ? home->GetName() : "?") + " v " +
                 (away ? away->GetName() : "?") + ") was played unseen in a run of days begun " +
                 (day > runStart ? std::to_string(day - runStart) + " day(s) before its day"
                                 : std::to_string(runStart - day) + " day(s) after its day"),
             day > runStart ? "before" : "after");
    }
    played_ = now;
}

// A played fixture of the user's club keeps the result it was given, and a
// watched match starts only on a fixture not yet played.
void FlowWalkTest::CheckResults() {
    GameWorld* world = CurrentWorld();
    if (!world) return;
    // The fixture being played on its page (open beneath a dialog or the
    // tactics too) has its result when the page closes.
    std::uint32_t playing = 0;
    bool pageOpen = false;
    for (auto* n = Menus().OpenNodes().First(); n; n = n->next)
        pageOpen =
            pageOpen || (n->item->IsMenu() && static_cast<ui::cFR_Menu*>(n->item)->fileName == kMatchScreen);
    if (LiveMatch* live = CurrentLiveMatch(); live && live->GetFixture() && pageOpen) {
        const Fixture* f = live->GetFixture();
        playing = f->Id();
        if (liveStarted_.insert(KeyOf(*f)).second && results_.count(KeyOf(*f)))
            Find(kRuleOneResult,
                 "fixture " + std::to_string(f->Id()) + " is played again, on its match page");
    }
    for (std::uint32_t id : played_) {
        const Fixture* f = refs::ToFixture(ObjectRef(static_cast<std::uint16_t>(id), ObjectType::kFixture));
        if (!f || !f->IsPlayed() || id == playing) continue;
        const std::pair<std::int32_t, std::int32_t> score{
            f->Report().CountGoals(0, MatchReport::kGoalAll, -1, -1),
            f->Report().CountGoals(1, MatchReport::kGoalAll, -1, -1)};
        auto [it, fresh] = results_.emplace(KeyOf(*f), score);
        if (!fresh && it->second != score)
            Find(kRuleOneResult, "fixture " + std::to_string(id) + " had " +
                                     std::to_string(it->second.first) + "-" +
                                     std::to_string(it->second.second) + " and now has " +
                                     std::to_string(score.first) + "-" + std::to_string(score.second));
    }
}

// The type of a list's rows and what ties a row to the chosen row of the
// list it follows: a competition's clubs, a country's competitions and
// clubs.
bool Belongs(ObjectRef row, ObjectRef chosen, bool& known) {
    known = true;
    const bool competition =
        chosen.type == ObjectType::kLeagueDefinition || chosen.type == ObjectType::kCupDefinition;
    if (row.type == ObjectType::kClub && competition) {
        const Club* club = refs::ToClub(row);
        const CompetitionDefinition* definition = refs::ToCompetition(chosen);
        if (!club || !definition) return false;
        if (club->m_league == chosen) return true;
        RefList clubs;
        definition->ListClubs(clubs);
        return std::find(clubs.begin(), clubs.end(), row) != clubs.end();
    }
    if (chosen.type == ObjectType::kCountry &&
        (row.type == ObjectType::kLeagueDefinition || row.type == ObjectType::kCupDefinition)) {
        const CompetitionDefinition* definition = refs::ToCompetition(row);
        return definition && definition->Country() == chosen;
    }
    if (chosen.type == ObjectType::kCountry && row.type == ObjectType::kClub) {
        const Club* club = refs::ToClub(row);
        const CompetitionDefinition* league = club ? refs::ToCompetition(club->m_league) : nullptr;
        return league && league->Country() == chosen;
    }
    known = false;
    return true;
}

// Every list on view: each of its rows passes the filters of its screen as
// they stand, and a list that follows another list shows what belongs to
// the row chosen there (the cursor's row, whether a click or a key put it
// there).
void FlowWalkTest::CheckLists() {
    ui::cUI_Scene* scene = ActiveScene();
    if (!scene || ui::Input().contextMenu || ui::Input().hubTreeMenu) return;
    std::vector<ui::cUI_Element*> elements;
    CollectElements(scene->Elements(), elements);
    const auto names = Names();
    std::set<std::pair<std::int32_t, std::int32_t>> spinners;
    for (ui::cUI_Element* e : elements)
        if (e->Kind() == ui::kKindSelectBox && OnView(e))
            spinners.emplace(e->GetNavStore().GetContext(), e->GetNavStore().GetField());
    for (ui::cUI_Element* e : elements) {
        auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(e);
        if (!sheet || !OnView(sheet)) continue;
        const std::string where = Screen() + " " + Label(sheet, names);
        const ui::cUI_NavStore& store = sheet->GetNavStore();
        for (const list_filters::ReadFilter& filter : list_filters::kReadFilters) {
            if (filter.listContext != store.GetContext() || filter.listField != store.GetField() ||
                !spinners.count({filter.context, filter.field}))
                continue;
            for (std::int32_t r = 0; r < sheet->Rows().RowCount(); ++r) {
                if (filter.passes(sheet->Rows().GetRowRef(r))) continue;
                Find(kRuleLists, where + ": row " + std::to_string(r + 1) + " does not pass the " +
                                     filter.what + " filter");
                break;
            }
        }
        auto* parent = dynamic_cast<ui::UIP_LISTVIEW*>(sheet->GetNavStore().GetDataParent());
        if (!parent || !OnView(parent) || parent->Rows().RowCount() == 0) continue;
        // The row the person chose on the list it follows (a click on it or
        // a key that moved its cursor, since its rows were last filled); a
        // list whose rows came anew and none was chosen yet is followed as
        // a whole (its clubs are those of one of its leagues).
        const std::int32_t cursorRow = parent->ItemPosition() + parent->GetCursorY();
        const auto marked = chosenLists_.find(parent);
        const bool chosenByPerson = marked != chosenLists_.end() && marked->second == RowRefs(*parent) &&
                                    cursorRow >= 0 && cursorRow < parent->Rows().RowCount();
        std::vector<ObjectRef> parentRows;
        if (chosenByPerson) {
            parentRows.push_back(parent->Rows().GetRowRef(cursorRow));
        } else {
            parentRows = RowRefs(*parent);
        }
        auto name = [](ObjectRef ref) {
            if (const CompetitionDefinition* d = refs::ToCompetition(ref); d && d->GetName())
                return std::string(d->GetName());
            if (const Club* c = ref.IsClub() ? refs::ToClub(ref) : nullptr) return std::string(c->GetName());
            return std::to_string(ref.type) + ":" + std::to_string(ref.index);
        };
        for (std::int32_t r = 0; r < sheet->Rows().RowCount(); ++r) {
            const ObjectRef row = sheet->Rows().GetRowRef(r);
            bool known = false, belongs = false;
            for (const ObjectRef& chosen : parentRows) belongs = belongs || Belongs(row, chosen, known);
            if (!known) break;
            if (belongs) continue;
            const std::string followed =
                chosenByPerson
                    ? "the row chosen on " + Label(parent, names) + ", row " + std::to_string(cursorRow + 1) +
                          " (" + name(parentRows.front()) + ")"
                    : "any row of " + Label(parent, names) + " (first " + name(parentRows.front()) + ")";
            Find(kRuleLists,
                 where + ": row " + std::to_string(r + 1) + " (" + name(row) + ") belongs to none of " +
                     followed,
                 where);
            break;
        }
    }
}

// The references of a list's rows.
std::vector<ObjectRef> FlowWalkTest::RowRefs(ui::UIP_LISTVIEW& sheet) {
    std::vector<ObjectRef> rows;
    for (std::int32_t r = 0; r < sheet.Rows().RowCount(); ++r) rows.push_back(sheet.Rows().GetRowRef(r));
    return rows;
}

// After a step: a list whose row the person clicked, or whose cursor he
// moved with a key while it had the focus, has a chosen row.
// The list is looked at only once it is found on view.
void FlowWalkTest::NoteChoice(const Action& action, ui::UIP_LISTVIEW* focusedSheet) {
    ui::UIP_LISTVIEW* chosen = nullptr;
    if (action.act == Act::kRow) chosen = static_cast<ui::UIP_LISTVIEW*>(action.element);
    if (action.act == Act::kKey && focusedSheet &&
        (action.key == platform::kKeyUp || action.key == platform::kKeyDown ||
         action.key == platform::kKeyPageUp || action.key == platform::kKeyPageDown ||
         action.key == platform::kKeyHome || action.key == platform::kKeyEnd))
        chosen = focusedSheet;
    if (!chosen) return;
    // Only a list still on view (the step may have left its screen).
    ui::cUI_Scene* scene = ActiveScene();
    std::vector<ui::cUI_Element*> elements;
    if (scene) CollectElements(scene->Elements(), elements);
    if (std::find(elements.begin(), elements.end(), chosen) == elements.end()) return;
    chosenLists_[chosen] = RowRefs(*chosen);
}

void FlowWalkTest::CheckLayout() {
    ui::cUI_Scene* scene = ActiveScene();
    if (!scene) return;
    std::set<std::string> faults;
    AddReadingFaults(Screen(), faults);
    if (faults.empty()) return;
    // The elements by their names where the source gives them.
    std::string listing = Listing(faults);
    for (const auto& [element, name] : Names()) {
        const std::string id = test::ElementName(element);
        for (std::size_t at = listing.find(id); at != std::string::npos;
             at = listing.find(id, at + name.size()))
            listing.replace(at, id.size(), name);
    }
    Find(kRuleLayout, listing, Screen());
}

// A screen offers a way on: a shown element the person can use that leads
// to another screen (its store names an exit or the way back, or it is a
// list whose rows lead on, or a spinner or a tick box that changes what the
// screen shows), the hub, or an open pop-up menu's rows.
void FlowWalkTest::CheckWayOn() {
    if (ui::Input().hubTreeMenu || ui::Input().contextMenu) return;
    ui::cUI_Scene* scene = ActiveScene();
    if (!scene) {
        Find(kRuleDeadEnd, "no screen is on view");
        return;
    }
    if (HubAvailable()) return;
    if (Screen() == kFastForwardScreen) return;
    ui::cUI_FocusList& focus = scene->FocusList();
    for (std::int32_t i = 0; i < focus.Count(); ++i) {
        ui::cUI_Element* e = focus.At(i);
        if (!e || !OnView(e)) continue;
        const ui::cUI_NavStore& store = e->GetNavStore();
        if (store.GetExit() > 0 || store.GetNavBack()) return;
        if (e->Kind() == ui::kKindSpreadSheet || e->Kind() == ui::kKindButton) return;
    }
    std::string shown;
    const auto names = Names();
    for (std::int32_t i = 0; i < focus.Count(); ++i)
        if (focus.At(i)) shown += " " + Label(focus.At(i), names);
    Find(kRuleDeadEnd, Screen() + " offers no way on (its focus list:" + shown + ")");
}

// What the screen on view shows: every shown element's text and every
// bar's value, by name.
std::map<std::string, std::string> FlowWalkTest::ShownTexts() {
    std::map<std::string, std::string> out;
    ui::cUI_Scene* scene = ActiveScene();
    if (!scene) return out;
    std::vector<ui::cUI_Element*> elements;
    CollectElements(scene->Elements(), elements);
    const auto names = Names();
    for (ui::cUI_Element* e : elements) {
        if (!OnView(e)) continue;
        const std::string name = Label(e, names);
        if (const char* text = e->GetText(); text && *text) out[name] = text;
        if (const auto* bar = dynamic_cast<const ui::UIP_SCALER*>(e))
            out[name + " value"] = std::to_string(bar->Value());
    }
    return out;
}

// A load that came home: home is left and entered again (to the squad and
// back, as a person looks again), and what it shows then is what it showed
// right after the load; whatever differs came from the game that was left.
void FlowWalkTest::LookAgainAfterLoad() {
    if (Screen() != kHomeScreen) return;
    const std::map<std::string, std::string> first = ShownTexts();
    ui::cUI_Element* away = Element("NavSquad");
    if (!away) return;
    for (const char* name : {"NavSquad", "NavHome"}) {
        ui::cUI_Scene* scene = ActiveScene();
        ui::cUI_Element* e = Element(name);
        if (!scene || !e) return;
        const ui::Float3 point = Centre(*e);
        ui::LeftButtonPressed(*scene, e, point);
        ui::LeftButtonReleased(*scene, e, point);
        SettleAfterStep();
        result_.steps.push_back(WalkStep{step_, Screen(), "", std::string("(looking again) click ") + name});
    }
    if (Screen() != kHomeScreen) return;
    const std::map<std::string, std::string> again = ShownTexts();
    std::string stale;
    for (const auto& [name, text] : first) {
        const auto it = again.find(name);
        const std::string now = it == again.end() ? std::string("(nothing)") : it->second;
        if (now != text) stale += " " + name + " showed \"" + text + "\", then \"" + now + "\";";
    }
    for (const auto& [name, text] : again)
        if (!first.count(name)) stale += " " + name + " showed nothing, then \"" + text + "\";";
    if (!stale.empty()) Find(kRuleLoad, "home right after the load:" + stale);
}

// A save is remembered with the world's checksum; a load of that slot in
// the same walk brings the same checksum back.
// When each slot's file was last written (none: the slot is empty).
std::map<std::string, std::filesystem::file_time_type> SlotTimes() {
    std::map<std::string, std::filesystem::file_time_type> times;
    for (std::int32_t slot = 0; slot < kSlotCount; ++slot) {
        std::error_code error;
        const std::string path = SlotFilePath(slot);
        const auto time = std::filesystem::last_write_time(path, error);
        if (!error) times[path] = time;
    }
    return times;
}

void FlowWalkTest::CheckSaveAndLoad(
    const std::string& before, std::uint64_t checksumBefore,
    const std::map<std::string, std::filesystem::file_time_type>& slotsBefore) {
    if (before == "savemenu.mnu" || before == "saveovermenu.mnu") {
        // A slot written in the step holds the world as it stands.
        test::LogicalStream stream;
        std::uint64_t sum = 0;
        for (const auto& [path, time] : SlotTimes()) {
            const auto it = slotsBefore.find(path);
            if (it != slotsBefore.end() && it->second == time) continue;
            if (stream.bytes.empty()) {
                sum = WorldChecksum(&stream.bytes);
                stream.chunks = CurrentWorld()->Image().Chunks();
            }
            savedChecksums_[path] = sum;
            savedStreams_[path] = stream;
        }
        return;
    }
    if (before != kLoadScreen || Screen() != kHomeScreen) return;
    const std::string slot = CurrentSlotPath();
    std::vector<std::uint8_t> stream;
    const std::uint64_t sum = WorldChecksum(&stream);
    // BACK from the load screen also comes home: a load is a world that
    // differs from the one before the step.
    if (sum == checksumBefore) return;
    const auto it = savedChecksums_.find(slot);
    if (it != savedChecksums_.end() && it->second != sum) {
        const test::LogicalStream& saved = savedStreams_[slot];
        const test::LogicalStream loaded{stream, CurrentWorld()->Image().Chunks()};
        Find(kRuleChecksum, std::filesystem::path(slot).filename().string() + ": saved " +
                                FormatChecksum(it->second) + ", loaded " + FormatChecksum(sum) +
                                " (the loaded world against the saved one: " +
                                test::FirstStreamDifference(loaded, saved) + ")");
    }
    LookAgainAfterLoad();
}

// ---- the walk ----

void FlowWalkTest::TestBody() {
    slots_ = std::make_unique<test::TempDir>();
    SetSlotFolder(slots_->path().string());
    LoadFonts();
    if (HasFatalFailure()) return;
    // The quick start's world comes from the scene clock's time: one per seed.
    System().Clock().time = static_cast<float>(options_.seed % 100000u);
    SetAttributeRandomState(kProgramStartAttributeState);
    // The person's leaning to fast-forward, against NEXT DAY's habit of 6.
    static constexpr double kLeanings[] = {0.2, 1.0, 3.0};
    fastForwardLeaning_ = kLeanings[random_.Below(3)];
    // The person plays his matches at the fastest speed of the options screen.
    Options().matchSpeed = 8;
    Frame();
    for (step_ = 1; step_ <= options_.steps; ++step_) {
        const std::string before = Screen();
        screensSeen_.insert(before);
        GameWorld* world = CurrentWorld();
        // The day a run of days begins on (NEXT DAY, or a fast-forward that
        // may go on over several steps).
        if (world && world->Clock().GetTarget() == 0)
            runStartDay_ = world->Clock().GetMinutes() / kMinutesPerDay;
        // The world as the load screen shows it, to tell a load from BACK.
        const std::uint64_t checksumBefore = before == kLoadScreen ? WorldChecksum(nullptr) : 0;
        const auto slotsBefore = SlotTimes();
        std::vector<Action> offered = Offered();
        if (offered.empty()) {
            Find(kRuleDeadEnd, before + " offers the person nothing to do");
            break;
        }
        double total = 0;
        for (const Action& a : offered) total += a.weight;
        double pick = random_.Unit() * total;
        std::size_t chosen = 0;
        while (chosen + 1 < offered.size() && pick >= offered[chosen].weight)
            pick -= offered[chosen++].weight;
        Action action = offered[chosen];
        if (action.act == Act::kHubRow) {
            // Four rows come to mind; he takes one of them by his habits.
            std::vector<Action> paths;
            double sum = 0;
            for (int i = 0; i < 4; ++i) {
                Action path = action;
                if (!ChooseHubPath(path)) continue;
                path.weight = 1;
                for (const Habit& habit : kHubHabits)
                    if (path.pathText == habit.name) path.weight = habit.weight;
                sum += path.weight;
                paths.push_back(path);
            }
            if (paths.empty()) {
                action.act = Act::kWait;
            } else {
                double at = random_.Unit() * sum;
                std::size_t i = 0;
                while (i + 1 < paths.size() && at >= paths[i].weight) at -= paths[i++].weight;
                action = paths[i];
            }
        }
        if (action.act == Act::kWait) {
            static constexpr std::int32_t kWaits[] = {25, 100, 400};
            action.frames = kWaits[random_.Below(3)];
        }
        char date[64] = "-";
        if (world)
            GameClock::FormatDate(date, sizeof(date), GameClock::kShortDay, world->Clock().GetMinutes(),
                                  nullptr, CurrentCalendarTexts());
        result_.steps.push_back(WalkStep{step_, before, date, Describe(action)});
        if (options_.trace)
            std::printf("%5d %-22s %-16s %s\n", step_, before.c_str(), date, Describe(action).c_str());
        // The list that had the focus, told before the step: the step may
        // free it (a screen left).
        ui::cUI_Element* focused = ui::Input().focused;
        ui::UIP_LISTVIEW* focusedSheet = focused && focused->Kind() == ui::kKindSpreadSheet
                                             ? static_cast<ui::UIP_LISTVIEW*>(focused)
                                             : nullptr;
        Perform(action);
        SettleAfterStep();
        // Lists of a screen left (or of one loaded afresh) are forgotten.
        if (Screen() != before) chosenLists_.clear();
        NoteChoice(action, focusedSheet);
        if (HasFailure()) {
            Find(kRuleHarness, "the harness failed after the step (see above)");
            break;
        }
        const bool newGame = before == kTitleScreen || before == kLoadScreen || before == "newgamemenu.mnu" ||
                             CurrentWorld() != world;
        CheckMatchPage();
        // The world's figures are read between its steps, once a run of
        // days has ended.
        GameWorld* now = CurrentWorld();
        if (newGame || (now && now->Clock().GetTarget() == 0 && now->RequestWord() == 0)) {
            CheckUserMatches(runStartDay_, newGame);
            CheckResults();
        }
        CheckLists();
        CheckLayout();
        CheckWayOn();
        CheckSaveAndLoad(before, checksumBefore, slotsBefore);
        if (CurrentWorld()) {
            const std::uint32_t minutes = CurrentWorld()->Clock().GetMinutes();
            const std::uint32_t today = minutes / kMinutesPerDay;
            if (today > lastDay_ && lastDay_ != 0)
                result_.days += static_cast<std::int32_t>(today - lastDay_);
            lastDay_ = today;
            if (minutes > latest_) {
                latest_ = minutes;
                char date[64] = {};
                GameClock::FormatDate(date, sizeof(date), GameClock::kShortDay, minutes, nullptr,
                                      CurrentCalendarTexts());
                result_.latest = date;
                const PackedDate packed = CurrentWorld()->Clock().Date();
                result_.latest += " " + std::to_string(packed.Year());
            }
        }
        if (!result_.findings.empty() && !options_.keepGoing) break;
    }
    result_.screens = static_cast<std::int32_t>(screensSeen_.size());
    Report();
}

void FlowWalkTest::Report() {
    std::printf(
        "flow walker: seed %u, %zu steps, %d screens, %d days (the latest %s), %d matches of the user's club "
        "(%d watched)\n",
        options_.seed, result_.steps.size(), result_.screens, result_.days, result_.latest.c_str(),
        result_.matches, result_.watched);
    if (result_.findings.empty()) {
        std::printf("flow walker: every rule held\n");
        return;
    }
    const std::int32_t last = result_.findings.back().step;
    std::printf("flow walker: the steps that led to it (replay: --seed %u --steps %d):\n", options_.seed,
                last);
    for (const WalkStep& s : result_.steps) {
        if (s.number > last) break;
        std::printf("%5d %-22s %-16s %s\n", s.number, s.screen.c_str(), s.date.c_str(), s.action.c_str());
    }
    for (const WalkFinding& f : result_.findings) {
        std::printf("flow walker: BROKEN at step %d: %s\n    %s\n", f.step, f.rule.c_str(), f.detail.c_str());
        ADD_FAILURE() << "step " << f.step << ": " << f.rule << ": " << f.detail;
    }
}

}  // namespace

void RegisterFlowWalk(const WalkOptions& options) {
    const std::string name = "Seed" + std::to_string(options.seed);
    ::testing::RegisterTest("FlowWalker", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                            [options]() -> SampleFlowFixture* { return new FlowWalkTest(options); });
}

}  // namespace varnok::frontend
