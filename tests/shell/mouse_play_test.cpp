// The game in its window under a virtual display, driven by the mouse with
// xdotool: the focus shows on the line under the pointer (main menu and
// home), a click on the squad's third name opens his fact file (the one the
// keys open on that row), a right click on a search row opens its menu at
// that row, and a line-up row dragged onto another exchanges the two players,
// which the saved game keeps; a click on the tactics' last tab shows its
// roles page, and a training slot clicked and then a session kind takes
// that kind. Waits are bounded and wait on what the game
// writes: its flow trace lines and its Print Screen pictures. The pictures
// are kept in the build folder (mouse_play/) for a person to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/main_frame_caption.h"
#include "tests/shell/wait_scale.h"
#include "tests/shell/xvfb_game_test.h"
#include "tests/support/png_bytes.h"
#include "tests/support/sample_data.h"

namespace varnok::test {
namespace {

constexpr auto kAnswer = std::chrono::seconds(5) * kWaitScale;
constexpr auto kSlowAnswer = std::chrono::seconds(45) * kWaitScale;

// A picture of the view: 0xAARRGGBB pixels.
struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct Box {
    int left, top, right, bottom;  // right and bottom excluded
};

// The number of pixels of the box that are strongly yellow (the focus box).
// (The box pulses between a faint and a full yellow over the backdrop: a
// pixel counts when red and green stand well above blue and near each other.)
int YellowPixels(const Picture& p, Box b) {
    int n = 0;
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x) {
            const std::uint32_t c = p.At(x, y);
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, bl = c & 0xFF;
            if (r + g - 2 * bl > 60 && r - g < 60 && g - r < 60) ++n;
        }
    return n;
}

bool Near(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > 8 || d < -8) return false;
    }
    return true;
}

// The two boxes (of one size) show the same pixels, colours within a step.
bool SameCrop(const Picture& a, Box ab, const Picture& b, Box bb) {
    for (int y = 0; y < ab.bottom - ab.top; ++y)
        for (int x = 0; x < ab.right - ab.left; ++x)
            if (!Near(a.At(ab.left + x, ab.top + y), b.At(bb.left + x, bb.top + y))) return false;
    return true;
}

// The two boxes hold the same words: their light pixels (the letters)
// mostly stand at the same places. A letter pixel is one well above the
// box's usual shade, measured against the box's own lightest pixel, so that
// a picture taken while the screen's fade-in still dims it a little reads
// the same words. The letters' soft edges cross the threshold at other
// pixels from picture to picture (a fifth of them at most); two different
// names differ at most of theirs.
std::vector<bool> Letters(const Picture& p, Box b) {
    std::vector<int> shades;
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x) {
            const std::uint32_t c = p.At(x, y);
            shades.push_back(static_cast<int>(std::max({(c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu})));
        }
    std::vector<int> sorted = shades;
    std::sort(sorted.begin(), sorted.end());
    const int usual = sorted[sorted.size() / 2];
    const int threshold = usual + (sorted.back() - usual) * 3 / 4;
    std::vector<bool> letters;
    for (int shade : shades) letters.push_back(sorted.back() - usual > 100 && shade > threshold);
    return letters;
}
bool SameWords(const Picture& a, Box ab, const Picture& b, Box bb) {
    const std::vector<bool> la = Letters(a, ab), lb = Letters(b, bb);
    int lettersA = 0, lettersB = 0, differing = 0;
    for (std::size_t i = 0; i < la.size(); ++i) {
        lettersA += la[i] ? 1 : 0;
        lettersB += lb[i] ? 1 : 0;
        differing += la[i] != lb[i] ? 1 : 0;
    }
    return std::min(lettersA, lettersB) > 40 && differing * 3 <= std::max(lettersA, lettersB);
}

// The smallest box holding every row, from `fromY` down, where most of
// the pixels across the picture's left `width` changed between the two
// pictures (a panel that came up; the letters' soft edges, which change a
// few pixels a row from picture to picture, and the pointer do not count).
Box ChangedPanel(const Picture& before, const Picture& after, int fromY, int width) {
    Box b{width, static_cast<int>(after.height), -1, -1};
    for (int y = fromY; y < static_cast<int>(after.height); ++y) {
        int first = -1, last = -1, changed = 0;
        for (int x = 0; x < width; ++x)
            if (!Near(before.At(x, y), after.At(x, y))) {
                if (first < 0) first = x;
                last = x;
                ++changed;
            }
        if (changed * 3 < width) continue;
        b.left = std::min(b.left, first);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, last + 1);
        b.bottom = std::max(b.bottom, y + 1);
    }
    return b;
}

// A number the element's scene source gives; `missing` when none.
float Key(const std::string& menuFile, const std::string& name, const std::string& key, float missing = -1) {
    return SceneKey(menuFile, name, key, missing);
}

class MousePlayTest : public XvfbGameTest {
protected:
    void SetUp() override {
        StartGame({{"VARNOK_FLOW_TRACE", "1"}});
        if (IsSkipped() || HasFatalFailure()) return;
        kept_ = std::filesystem::path(TestOutputFolder()) / "mouse_play";
        std::error_code error;
        std::filesystem::remove_all(kept_, error);
        std::filesystem::create_directories(kept_, error);
    }

    // The game's next Print Screen picture, kept as `keep` when named.
    Picture ShootPicture(const std::string& keep = {}) {
        const std::filesystem::path file = Shoot();
        Picture p;
        if (!file.empty()) p.pixels = ReadPng(file.string(), p.width, p.height);
        if (p.pixels.empty()) {
            ADD_FAILURE() << "no picture came\n" << game_->ErrorText();
            return {};
        }
        std::error_code error;
        if (!keep.empty())
            std::filesystem::copy_file(file, kept_ / (keep + ".png"),
                                       std::filesystem::copy_options::overwrite_existing, error);
        return p;
    }
    // Pictures until the box shows the same in three in a row (the screen's
    // fade-in is over there: a slow fade may change a box by less than a
    // step between two pictures); the last.
    Picture ShootStill(Box box, const std::string& keep) {
        Picture previous = ShootPicture();
        int still = 0;
        for (int attempt = 0; attempt < 40 && !previous.pixels.empty(); ++attempt) {
            Picture next = ShootPicture(keep);
            if (next.pixels.empty()) return next;
            still = SameCrop(previous, box, next, box) ? still + 1 : 0;
            if (still == 2) return next;
            previous = std::move(next);
        }
        ADD_FAILURE() << "the picture never settled";
        return previous;
    }
    // Pictures until the focus box's pulse is bright over `box` (more than
    // `least` yellow pixels; a dim moment of the pulse shows fewer), at most
    // a few; the last.
    Picture ShootFocus(Box box, int least, const std::string& keep) {
        Picture shot = ShootPicture(keep);
        for (int attempt = 0; attempt < 8 && YellowPixels(shot, box) <= least; ++attempt)
            shot = ShootPicture(keep);
        return shot;
    }
    // The menu's first moments ignore clicks and key releases: a picture
    // written (Print Screen acts on the key's release) proves them over.
    void WaitForInput() { ShootPicture(); }
    int ViewY(int y) const { return y + ViewTop(); }
    void Mouse(std::vector<std::string> steps) {
        std::vector<std::string> arguments = {"search", "--name", "^" + shell::FrameCaption() + "$"};
        arguments.insert(arguments.end(), steps.begin(), steps.end());
        EXPECT_EQ(Xdotool(arguments), 0);
    }
    void MoveTo(int x, int y) {
        Mouse({"mousemove", "--window", "%1", std::to_string(x), std::to_string(ViewY(y))});
    }
    // The pointer onto (x, y) from beside it, so that it moves even when it
    // rests there already.
    void Hover(int x, int y) {
        MoveTo(x + 12, y);
        MoveTo(x, y);
    }
    void ClickAt(int x, int y, int button = 1) { EXPECT_EQ(ClickView(x, y, button), 0); }
    int CentreX(const std::string& menu, const std::string& name) {
        return static_cast<int>(Key(menu, name, "pos_x"));
    }
    int CentreY(const std::string& menu, const std::string& name) {
        return static_cast<int>(Key(menu, name, "pos_y"));
    }
    std::string Entered(std::chrono::seconds deadline) { return EnteredMenu(deadline); }
    // A click on the element and the menu it enters.
    std::string Go(const std::string& menu, const std::string& name,
                   std::chrono::seconds deadline = kAnswer) {
        return ClickElement(menu, name, deadline);
    }
    void Keys(const std::vector<std::string>& keys) {
        std::vector<std::string> arguments = {"key", "--delay", "30"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        EXPECT_EQ(Xdotool(arguments), 0);
    }
    // The middle of shown row `row` of a sheet, and its top edge.
    int RowTop(const std::string& menu, const std::string& sheet, int row) {
        const float top = Key(menu, sheet, "pos_y") - Key(menu, sheet, "height") / 2.0f;
        return static_cast<int>(top + Key(menu, sheet, "m_title_height", 0) +
                                Key(menu, sheet, "m_cell_height", 0) * row);
    }
    int RowY(const std::string& menu, const std::string& sheet, int row) {
        return RowTop(menu, sheet, row) + static_cast<int>(Key(menu, sheet, "m_cell_height", 0)) / 2;
    }
    int SheetLeft(const std::string& menu, const std::string& sheet) {
        return static_cast<int>(Key(menu, sheet, "pos_x") - Key(menu, sheet, "width") / 2.0f);
    }
    // The box a text element's words take at most: its width and height.
    Box TextBox(const std::string& menu, const std::string& name) {
        const int x = CentreX(menu, name), y = CentreY(menu, name);
        const int w = static_cast<int>(Key(menu, name, "width")) / 2;
        const int h = static_cast<int>(Key(menu, name, "height")) / 2;
        return {x - w, y - h, x + w, y + h};
    }

    std::filesystem::path kept_;
};

TEST_F(MousePlayTest, TheFocusShowsAndTheMouseActsOnTheRowItPointsAt) {
    ASSERT_NE(game_->ErrorText().find("Flow: entered menu 10 mainmenu.mnu\n"), std::string::npos)
        << game_->ErrorText();
    WaitForInput();

    // The main menu with the pointer on its second line: that line, and no
    // other, stands in the pulsing yellow box of the focus.
    const std::string mainMenu = "mainmenu.mnu";
    Hover(CentreX(mainMenu, "QuickStart"), CentreY(mainMenu, "QuickStart"));
    MoveTo(CentreX(mainMenu, "QuickStart") - 150, CentreY(mainMenu, "QuickStart"));
    Picture shot = ShootFocus(TextBox(mainMenu, "QuickStart"), 200, "mainmenu_focus_second_line");
    EXPECT_GT(YellowPixels(shot, TextBox(mainMenu, "QuickStart")), 200);
    EXPECT_LT(YellowPixels(shot, TextBox(mainMenu, "NewGame")), 10);
    EXPECT_LT(YellowPixels(shot, TextBox(mainMenu, "LoadGame")), 10);

    // Home, the focus on its second line.
    ASSERT_EQ(Go(mainMenu, "QuickStart", kSlowAnswer), "homemenu.mnu");
    WaitForInput();
    const std::string home = "homemenu.mnu";
    Hover(CentreX(home, "NavFastForward"), CentreY(home, "NavFastForward"));
    shot = ShootFocus(TextBox(home, "NavFastForward"), 100, "homemenu_focus_second_line");
    EXPECT_GT(YellowPixels(shot, TextBox(home, "NavFastForward")), 100);
    EXPECT_LT(YellowPixels(shot, TextBox(home, "NavNextDay")), 10);
    EXPECT_LT(YellowPixels(shot, TextBox(home, "NavInbox")), 10);

    // The squad's third name clicked: the fact file of the player the keys
    // open on the third row, not the first row's.
    const std::string squad = "squadmenu.mnu";
    const std::string player = "playermenu.mnu";
    const Box name = TextBox(player, "Name");
    auto openFactFile = [&](const std::vector<std::string>& keys, int clickRow, const std::string& keep) {
        Picture file;
        WaitForInput();
        if (keys.empty()) {
            // On the name (its first column): a name leads to his fact file.
            ClickAt(SheetLeft(squad, "PCSS_SQUAD") + 50, RowY(squad, "PCSS_SQUAD", clickRow));
        } else {
            Hover(CentreX(squad, "PCSS_SQUAD"), CentreY(squad, "PCSS_SQUAD"));
            Keys(keys);
        }
        EXPECT_EQ(Entered(kAnswer), player) << keep;
        WaitForInput();
        file = ShootStill(name, keep);
        // Back to the squad (the fact file is a dialog over it).
        ClickAt(CentreX(player, "Back"), CentreY(player, "Back"));
        return file;
    };
    ASSERT_EQ(Go(home, "NavSquad"), squad);
    const Picture clicked = openFactFile({}, 2, "playermenu_third_name_clicked");
    const Picture keyed = openFactFile({"Home", "Down", "Down", "Return"}, -1, "playermenu_third_row_keys");
    const Picture first = openFactFile({"Home", "Return"}, -1, "playermenu_first_row_keys");
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(SameWords(clicked, name, keyed, name)) << "the click opened another player than the third";
    EXPECT_FALSE(SameWords(clicked, name, first, name)) << "the click opened the first row's player";
    WaitForInput();
    ASSERT_EQ(Go(squad, "NavHome"), home);

    // A right click on the search's third row: its menu stands at that row
    // (its top at the row's top), where before the click nothing was.
    const std::string search = "playersearchmenu.mnu";
    ASSERT_EQ(Go(home, "NavSearch"), search);
    WaitForInput();
    // The cursor onto that row first, so that only the menu changes the picture.
    Hover(CentreX(search, "PCSS_SEARCH"), CentreY(search, "PCSS_SEARCH"));
    Keys({"Home", "Down", "Down"});
    // On the name: the player's menu (a club's cell has none).
    const int rowX = SheetLeft(search, "PCSS_SEARCH") + 50;
    MoveTo(rowX, RowY(search, "PCSS_SEARCH", 2));
    const Picture before = ShootPicture("playersearchmenu_before_right_click");
    ClickAt(rowX, RowY(search, "PCSS_SEARCH", 2), 3);
    const Picture after = ShootPicture("playersearchmenu_right_click_third_row");
    // Below the sheet's titles (the screen's title and filters may still be
    // fading in), the rows where a panel came up: the menu's top is placed
    // within half a row of the third row's top, which no other row's menu
    // would be.
    const int rowTop = RowTop(search, "PCSS_SEARCH", 2);
    const Box menu = ChangedPanel(before, after, RowTop(search, "PCSS_SEARCH", 0), 400);
    EXPECT_GE(menu.top, rowTop - 12) << "the menu's top stands at " << menu.top;
    EXPECT_LE(menu.top, rowTop + 3) << "the menu's top stands at " << menu.top;
    EXPECT_GE(menu.left, SheetLeft(search, "PCSS_SEARCH") - 2);
    EXPECT_GT(menu.bottom - menu.top, 60);
    // The right button again steps out of it.
    ClickAt(rowX, RowY(search, "PCSS_SEARCH", 2), 3);
    WaitForInput();
    ASSERT_EQ(Go(search, "NavHome"), home);

    // The line-up: row 3 dragged onto row 1. The number and name columns of
    // the two rows show each other's player afterwards, in the game saved,
    // quit and loaded again.
    const std::string tactics = "tacticsmenu.mnu";
    const std::string lineUp = "PCSS_LINE-UP";
    ASSERT_EQ(Go(home, "NavTactics"), tactics);
    WaitForInput();
    MoveTo(600, 500);
    const int left = SheetLeft(tactics, lineUp) + 3;
    const int cell = static_cast<int>(Key(tactics, lineUp, "m_cell_height"));
    auto rowBox = [&](int row) {
        const int top = RowTop(tactics, lineUp, row);
        return Box{left, top + 2, left + 145, top + cell - 2};
    };
    const Box rows{left, RowTop(tactics, lineUp, 0), left + 145, RowTop(tactics, lineUp, 5)};
    const Picture lineUpBefore = ShootStill(rows, "tacticsmenu_before_drag");
    ASSERT_FALSE(SameWords(lineUpBefore, rowBox(1), lineUpBefore, rowBox(3)));
    const int x = left + 80;
    Mouse({"mousemove",
           "--window",
           "%1",
           std::to_string(x),
           std::to_string(ViewY(RowY(tactics, lineUp, 3))),
           "mousedown",
           "1",
           "mousemove",
           "--window",
           "%1",
           std::to_string(x + 6),
           std::to_string(ViewY(RowY(tactics, lineUp, 3))),
           "mousemove",
           "--window",
           "%1",
           std::to_string(x),
           std::to_string(ViewY(RowY(tactics, lineUp, 2))),
           "mousemove",
           "--window",
           "%1",
           std::to_string(x),
           std::to_string(ViewY(RowY(tactics, lineUp, 1))),
           "mouseup",
           "1"});
    // The drop left the cursor (and its highlight) on row 1: Home takes it
    // back to row 0, where it stood before.
    Keys({"Home"});
    MoveTo(600, 500);
    const Picture dropped = ShootStill(rows, "tacticsmenu_row3_dropped_on_row1");
    EXPECT_TRUE(SameWords(dropped, rowBox(1), lineUpBefore, rowBox(3)));
    EXPECT_TRUE(SameWords(dropped, rowBox(3), lineUpBefore, rowBox(1)));

    // The tab row: a click on its last tab (which ends past three quarters
    // of the row's width) shows the roles page in place of the line-up.
    const std::string captain = "PCSB_captain";
    const Box captainBox{CentreX(tactics, captain) - 60, CentreY(tactics, captain) - 8,
                         CentreX(tactics, captain) + 60, CentreY(tactics, captain) + 8};
    ClickAt(CentreX(tactics, "PCTL_TABS") + 150, CentreY(tactics, "PCTL_TABS"));
    MoveTo(600, 500);
    const Picture roles = ShootStill(captainBox, "tacticsmenu_roles_tab_clicked");
    EXPECT_FALSE(SameCrop(roles, captainBox, dropped, captainBox)) << "the roles page did not come";
    EXPECT_FALSE(SameWords(roles, rowBox(1), dropped, rowBox(1))) << "the line-up stayed";
    WaitForInput();
    ASSERT_EQ(Go(tactics, "NavHome"), home);

    // The training week: a click on Tuesday's third slot, then on a session
    // kind it does not hold yet (the club's plan differs from game to game):
    // the slot shows that kind's picture.
    const std::string training = "trainingmenu.mnu";
    WaitForInput();
    ASSERT_EQ(Go(home, "NavTraining"), training);
    WaitForInput();
    auto iconBox = [&](const std::string& name) {
        return Box{CentreX(training, name) - 12, CentreY(training, name) - 12, CentreX(training, name) + 12,
                   CentreY(training, name) + 12};
    };
    const Box slot = iconBox("trn_TUE3");
    MoveTo(600, 500);
    const Picture week = ShootStill(slot, "trainingmenu_before");
    std::string kind;
    for (const char* candidate : {"trn_GYM", "trn_SKILLS", "trn_STAMINA", "trn_REST"})
        if (!SameCrop(week, slot, week, iconBox(candidate))) {
            kind = candidate;
            break;
        }
    ASSERT_FALSE(kind.empty()) << "four kinds with one picture";
    ClickAt(CentreX(training, "trn_TUE3"), CentreY(training, "trn_TUE3"));
    WaitForInput();
    ClickAt(CentreX(training, kind), CentreY(training, kind));
    MoveTo(600, 500);
    const Picture edited = ShootStill(slot, "trainingmenu_tuesday3_edited");
    EXPECT_TRUE(SameCrop(edited, slot, edited, iconBox(kind)))
        << "Tuesday's third slot does not show " << kind;
    WaitForInput();
    ASSERT_EQ(Go(training, "NavHome"), home);
    // Saved to slot 1, the game quit to the main menu and loaded again.
    WaitForInput();
    ASSERT_EQ(Go(home, "NavSave"), "savemenu.mnu");
    WaitForInput();
    ASSERT_EQ(Go("savemenu.mnu", "Save", kSlowAnswer), home);
    WaitForInput();
    ASSERT_EQ(Go(home, "NavQuit"), "quitmenu.mnu");
    WaitForInput();
    ASSERT_EQ(Go("quitmenu.mnu", "Yes"), mainMenu);
    WaitForInput();
    ASSERT_EQ(Go(mainMenu, "LoadGame", kSlowAnswer), "loadmenu.mnu");
    WaitForInput();
    ASSERT_EQ(Go("loadmenu.mnu", "Load", kSlowAnswer), home);
    WaitForInput();
    ASSERT_EQ(Go(home, "NavTactics"), tactics);
    WaitForInput();
    MoveTo(600, 500);
    const Picture loaded = ShootStill(rows, "tacticsmenu_loaded");
    EXPECT_TRUE(SameWords(loaded, rowBox(1), lineUpBefore, rowBox(3))) << "the saved game lost the exchange";
    EXPECT_TRUE(SameWords(loaded, rowBox(3), lineUpBefore, rowBox(1))) << "the saved game lost the exchange";

    std::printf("mouse play: pictures kept in %s\n", kept_.c_str());
}

}  // namespace
}  // namespace varnok::test
