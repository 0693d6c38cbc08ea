#pragma once
// What the walker's person does: at each step he picks at random, from his
// seed and his habits, one of the things the screen on view offers (a click
// on a shown button, text, tick box, list row or spinner arrow, a list row's
// or an object's menu with the right button, a row of an open pop-up menu, a
// row of the hub, a key, two inputs within one frame, or a moment's wait),
// and does it through the game's own input handling. A click is sent where a
// person clicks, at a point of the screen: the element under that point is
// found as the window's view finds it (ui/runtime/pointer_hit.h) and the
// click goes through the view's button handling to whatever is hit there,
// which is not always the element aimed at.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/walker/walk_session.h"
#include "ui/elements/element.h"

namespace varnok::ui {
class UIP_LISTVIEW;
class cUI_TreeMenu;
}  // namespace varnok::ui

namespace varnok::frontend::walker {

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
    kTwoInputs,   // two inputs (keys, clicks) within one frame
};

// One input of the person's hand: a key pressed and released, or the left
// or right button pressed and released at a point of the virtual screen.
struct Input {
    enum Kind { kKey, kLeftClick, kRightClick } kind = kKey;
    std::int32_t key = 0;
    ui::Float3 point{};
    // What the person aimed at, for the step's line.
    std::string aim;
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
    // The two inputs of kTwoInputs.
    std::vector<Input> inputs;
};

// The step's words ("click NavHome", "key Enter then click ...").
std::string Describe(const Action& a);
const char* KeyName(std::int32_t key);

class WalkActions {
public:
    WalkActions(WalkSession& session, WalkRandom& random) : s_(session), random_(random) {}

    // This person's leaning to fast-forward (drawn from the seed first).
    void DrawLeanings();
    // What the screen on view (or the open pop-up menu) offers.
    std::vector<Action> Offered();
    // One of them, by weight and habit: a hub row's path, a wait's frames
    // and the two inputs of a two-input step chosen with it.
    Action Choose(const std::vector<Action>& offered);
    // Done through the game's input handling; the frames of a wait and of
    // the line-up's keys run here, the step's settling is the caller's.
    // What the person's clicks hit where it was not what he aimed at
    // (" (hit X)"), for the step's line.
    std::string Perform(const Action& action);
    // The list that had the focus before the step (the step may free it).
    static ui::UIP_LISTVIEW* FocusedList();

private:
    void OfferScreen(ui::cUI_Scene& scene, std::vector<Action>& out);
    void OfferPopUp(ui::cUI_TreeMenu& popup, std::vector<Action>& out);
    bool ChooseHubPath(Action& action);
    bool AsInput(const Action& action, Input& out);
    std::string Send(const Input& input);
    std::string ClickAt(ui::cUI_Scene& scene, ui::Float3 point, bool right, const ui::cUI_Element* aim);
    void Key(std::int32_t key);
    void CursorTo(ui::UIP_LISTVIEW& sheet, std::int32_t row);
    void PutLineUpRight(ui::UIP_LISTVIEW& sheet);
    bool LineUpUnfit();
    void TakeRowWithKeys(ui::cUI_TreeMenu* menuAtStart, std::int32_t row, bool lastLevel);

    WalkSession& s_;
    WalkRandom& random_;
    double fastForwardLeaning_ = 1;
};

// Where a person clicks an element: its box's middle (a button's box stands
// by its left-right fix); a list's row: the middle of its first selectable
// column's cell (false when that point is not on the row).
ui::Float3 Centre(const ui::cUI_Element& element);
bool RowPoint(ui::UIP_LISTVIEW& sheet, std::int32_t row, ui::Float3& point);

}  // namespace varnok::frontend::walker
