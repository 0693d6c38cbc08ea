#include "tests/walker/walk_actions.h"

#include <algorithm>
#include <memory>

#include "frontend/tactics_page.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "platform/window.h"
#include "ui/elements/button.h"
#include "ui/elements/list_view.h"
#include "ui/elements/select_box.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/focus_list.h"
#include "ui/runtime/game_facts.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/pointer_hit.h"
#include "ui/runtime/render_state_cache.h"
#include "ui/runtime/view_actions.h"
#include "world/user_table.h"

namespace varnok::frontend::walker {

namespace {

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
// The keys on an open pop-up menu.
constexpr std::int32_t kPopUpKeys[] = {platform::kKeyUp,    platform::kKeyDown,  platform::kKeyLeft,
                                       platform::kKeyRight, platform::kKeyEnter, platform::kKeyBackspace,
                                       platform::kKeySpace};
// How much a step of two inputs within one frame weighs against the rest:
// a quick pair of presses, or one press during a slow frame.
constexpr double kTwoInputsWeight = 0.75;

ui::cUI_Scene* SceneOfTheView() {
    ui::cUI_System* system = ui::cUI_System::Instance();
    return system && ui::HasCurrentScene() ? system->CurrentScene() : nullptr;
}

std::string Where(ui::Float3 point) {
    return "(" + std::to_string(static_cast<int>(point.x)) + ", " +
           std::to_string(static_cast<int>(point.y)) + ")";
}

}  // namespace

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
        case Act::kTwoInputs: {
            std::string out = "within one frame:";
            for (std::size_t i = 0; i < a.inputs.size(); ++i) out += (i ? ", then " : " ") + a.inputs[i].aim;
            return out;
        }
    }
    return "?";
}

ui::Float3 Centre(const ui::cUI_Element& element) {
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

bool RowPoint(ui::UIP_LISTVIEW& sheet, std::int32_t row, ui::Float3& point) {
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

void WalkActions::DrawLeanings() {
    // The person's leaning to fast-forward, against NEXT DAY's habit of 6.
    static constexpr double kLeanings[] = {0.2, 1.0, 3.0};
    fastForwardLeaning_ = kLeanings[random_.Below(3)];
}

void WalkActions::OfferScreen(ui::cUI_Scene& scene, std::vector<Action>& out) {
    const bool match = s_.Screen() == kMatchScreen && CurrentLiveMatch() != nullptr;
    ui::cUI_FocusList& focus = scene.FocusList();
    const auto names = s_.Names();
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
    if (s_.HubAvailable()) {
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
bool WalkActions::LineUpUnfit() {
    UserManager* user = CurrentUsers() ? CurrentUsers()->CurrentUser() : nullptr;
    Tactic* tactic = user ? user->PreferredTactic() : nullptr;
    return tactic &&
           !UnfitLineUpRows(*tactic, CurrentUsers()->GetCurrentClubRef(), RefusedLineUpCompetition()).empty();
}

// The line-up list's cursor moved to `row` with Up and Down.
void WalkActions::CursorTo(ui::UIP_LISTVIEW& sheet, std::int32_t row) {
    for (int i = 0; i < 200; ++i) {
        const std::int32_t at = sheet.ItemPosition() + sheet.GetCursorY();
        if (at == row) return;
        Key(at < row ? platform::kKeyDown : platform::kKeyUp);
        s_.Frame();
    }
}

// Each row of the line-up that cannot play is exchanged with a reserve of
// the squad below the substitutes (the next one, when the first is no
// better), as a person does on the list: the reserve's row tagged with 9,
// the unfit row chosen with Enter.
void WalkActions::PutLineUpRight(ui::UIP_LISTVIEW& sheet) {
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
        s_.Frame();
    }
}

void WalkActions::OfferPopUp(ui::cUI_TreeMenu& popup, std::vector<Action>& out) {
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
    for (std::int32_t key : kPopUpKeys) {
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

std::vector<Action> WalkActions::Offered() {
    std::vector<Action> out;
    ui::InputState& input = ui::Input();
    if (auto* popup =
            static_cast<ui::cUI_TreeMenu*>(input.hubTreeMenu ? input.hubTreeMenu : input.contextMenu)) {
        OfferPopUp(*popup, out);
    } else if (ui::cUI_Scene* scene = s_.ActiveScene()) {
        OfferScreen(*scene, out);
    } else {
        return out;
    }
    Action two;
    two.act = Act::kTwoInputs;
    two.weight = kTwoInputsWeight;
    out.push_back(two);
    return out;
}

// One input of a single action: a key, or a click at the point a person
// aims at (false for an action that is no single input).
bool WalkActions::AsInput(const Action& a, Input& out) {
    out = Input{};
    out.aim = Describe(a);
    switch (a.act) {
        case Act::kKey:
            out.kind = Input::kKey;
            out.key = a.key;
            return true;
        case Act::kClick:
        case Act::kObjectMenu:
            out.kind = a.act == Act::kClick ? Input::kLeftClick : Input::kRightClick;
            out.point = Centre(*a.element);
            return true;
        case Act::kRow:
        case Act::kRowMenu:
            out.kind = a.act == Act::kRow ? Input::kLeftClick : Input::kRightClick;
            return RowPoint(*static_cast<ui::UIP_LISTVIEW*>(a.element), a.row, out.point);
        case Act::kArrow: {
            const ui::Float3 c = a.element->GetWorldPosition(false);
            const float w = a.element->GetScaledWidth();
            out.kind = Input::kLeftClick;
            out.point = ui::Float3{a.right ? c.x + w / 2.0f - 4.0f : c.x - w / 2.0f + 4.0f, c.y, c.z};
            return true;
        }
        case Act::kClickAside:
            out.kind = Input::kLeftClick;
            out.point = ui::Float3{2.0f, 2.0f, 0.0f};
            return true;
        default:
            return false;
    }
}

Action WalkActions::Choose(const std::vector<Action>& offered) {
    double total = 0;
    for (const Action& a : offered) total += a.weight;
    double pick = random_.Unit() * total;
    std::size_t chosen = 0;
    while (chosen + 1 < offered.size() && pick >= offered[chosen].weight) pick -= offered[chosen++].weight;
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
    if (action.act == Act::kTwoInputs) {
        // Two of the single inputs on offer, each as likely as any other.
        std::vector<Input> singles;
        for (const Action& a : offered) {
            Input input;
            if (AsInput(a, input)) singles.push_back(input);
        }
        if (singles.empty()) {
            action.act = Act::kWait;
        } else {
            for (int i = 0; i < 2; ++i)
                action.inputs.push_back(singles[static_cast<std::size_t>(
                    random_.Below(static_cast<std::int32_t>(singles.size())))]);
        }
    }
    if (action.act == Act::kWait) {
        static constexpr std::int32_t kWaits[] = {25, 100, 400};
        action.frames = kWaits[random_.Below(3)];
    }
    return action;
}

// A row of the hub as a person finds it: a row of the top menu, then of each
// sub-menu it opens, until a row that goes to a screen (paths through the
// countries and competitions end within four menus).
bool WalkActions::ChooseHubPath(Action& action) {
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

void WalkActions::Key(std::int32_t key) {
    const ui::KeyRow* row = ui::FindKey(key);
    ui::cUI_Scene* scene = SceneOfTheView();
    if (!row || !scene) return;
    ui::KeyPressed(*scene, *row);
    ui::KeyReleased(*scene, *row);
}

// A button pressed and released at a virtual-screen point, as the window's
// view does it: the element under the point found on the press, the pointer
// over it first, and again on the release.
std::string WalkActions::ClickAt(ui::cUI_Scene& scene, ui::Float3 point, bool right,
                                 const ui::cUI_Element* aim) {
    ui::Float3 screen = point;
    ui::VirtualToScreenPoint(&screen);
    ui::cUI_Element* hit = ui::FindElementAt(scene, screen.x, screen.y);
    if (hit && !ui::PopupOpen()) hit->OnMouseMove(point, false);
    std::string note;
    if (aim && hit != aim) {
        const auto names = s_.Names();
        note = " (hit " + (hit ? Label(hit, names) : std::string("nothing")) + " at " + Where(point) + ")";
    }
    if (right) {
        ui::RightButtonPressed(scene, hit);
        // With a pop-up open the release steps out of it, whatever is under
        // the pointer.
        ui::cUI_Element* under = ui::PopupOpen() ? nullptr : ui::FindElementAt(scene, screen.x, screen.y);
        ui::RightButtonReleased(scene, under, point);
    } else {
        ui::LeftButtonPressed(scene, hit, point);
        ui::LeftButtonReleased(scene, ui::FindElementAt(scene, screen.x, screen.y), point);
    }
    return note;
}

// One input sent to the scene the view has at that moment (the one before
// it may have changed it).
std::string WalkActions::Send(const Input& input) {
    ui::cUI_Scene* scene = SceneOfTheView();
    if (!scene) return " (no scene)";
    switch (input.kind) {
        case Input::kKey:
            Key(input.key);
            return "";
        case Input::kLeftClick:
        case Input::kRightClick:
            return ClickAt(*scene, input.point, input.kind == Input::kRightClick, nullptr);
    }
    return "";
}

// Up or Down on the open pop-up menu until its innermost menu's cursor is on
// `row`, then Right (a sub-menu's row) or Enter.
void WalkActions::TakeRowWithKeys(ui::cUI_TreeMenu* menuAtStart, std::int32_t row, bool lastLevel) {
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

ui::UIP_LISTVIEW* WalkActions::FocusedList() {
    ui::cUI_Element* focused = ui::Input().focused;
    return focused && focused->Kind() == ui::kKindSpreadSheet ? static_cast<ui::UIP_LISTVIEW*>(focused)
                                                              : nullptr;
}

std::string WalkActions::Perform(const Action& a) {
    ui::cUI_Scene* scene = s_.ActiveScene();
    if (!scene) return "";
    s_.System().SetCurrentScene(scene);
    Input input;
    switch (a.act) {
        case Act::kClick:
        case Act::kRow:
        case Act::kRowMenu:
        case Act::kObjectMenu:
        case Act::kArrow:
        case Act::kClickAside:
            if (!AsInput(a, input)) return " (the row is not on view)";
            return ClickAt(*scene, input.point, input.kind == Input::kRightClick,
                           a.act == Act::kClickAside ? nullptr : a.element);
        case Act::kKey:
            Key(a.key);
            return "";
        case Act::kHubRow: {
            Key(platform::kKeySpace);
            auto* hub = static_cast<ui::cUI_TreeMenu*>(ui::Input().hubTreeMenu);
            for (std::size_t level = 0; hub && level < a.path.size(); ++level) {
                TakeRowWithKeys(hub, a.path[level], level + 1 == a.path.size());
                hub = static_cast<ui::cUI_TreeMenu*>(ui::Input().hubTreeMenu);
            }
            return "";
        }
        case Act::kPopUpRow: {
            ui::InputState& state = ui::Input();
            auto* popup =
                static_cast<ui::cUI_TreeMenu*>(state.hubTreeMenu ? state.hubTreeMenu : state.contextMenu);
            if (popup) TakeRowWithKeys(popup, a.row, false);
            return "";
        }
        case Act::kRightOut:
            ui::RightButtonReleased(*scene, nullptr, ui::Float3{});
            return "";
        case Act::kWait:
            for (std::int32_t i = 0; i < a.frames; ++i) s_.Frame();
            return "";
        case Act::kLineUp:
            PutLineUpRight(*static_cast<ui::UIP_LISTVIEW*>(a.element));
            return "";
        case Act::kTwoInputs: {
            std::string notes;
            for (const Input& each : a.inputs) notes += Send(each);
            return notes;
        }
    }
    return "";
}

}  // namespace varnok::frontend::walker
