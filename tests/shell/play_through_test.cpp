// A scripted play-through of the game in its window under a virtual display:
// xdotool clicks the named elements of each screen at the positions their
// scene sources give, and the test waits, each wait bounded, on what the game
// writes: the flow trace lines of its log (one per menu entered) and its
// Print Screen shots. Every screen's picture is kept in the build folder
// and listed (screens.txt); none may be blank and no two may be equal, so a
// screen seen again is shot only when it shows something new (a new date,
// an answered message).

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/main_frame_caption.h"
#include "tests/shell/wait_scale.h"
#include "tests/shell/xvfb_game_test.h"
#include "tests/support/png_bytes.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"

namespace varnok::test {
namespace {

constexpr auto kDeadline = std::chrono::seconds(60) * kWaitScale;
constexpr auto kSkipDeadline = std::chrono::seconds(180) * kWaitScale;
// A click that reaches the menu is answered by a trace line within frames;
// one that fell into the menu's entry guard is sent again after this long.
constexpr auto kClickAnswer = std::chrono::seconds(5) * kWaitScale;
constexpr int kClickTries = 4;
// A click that makes or loads a world, saves or fast-forwards is answered
// once that work is done.
constexpr auto kSlowAnswer = std::chrono::seconds(45) * kWaitScale;

// A picture of at most eight colours: nothing drawn but a fill.
bool Blank(const std::filesystem::path& picture) {
    std::uint32_t width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = ReadPng(picture.string(), width, height);
    return std::set<std::uint32_t>(pixels.begin(), pixels.end()).size() <= 8;
}

// The words of a date ("Sat 5th Aug 2006"), each cut to its first three
// letters, so that the short and the long form of one date compare equal.
std::vector<std::string> DateWords(const std::string& date) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < date.size()) {
        const std::size_t end = date.find(' ', start);
        const std::string word =
            date.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!word.empty()) words.push_back(word.substr(0, 3));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return words;
}

struct Point {
    int x = -1;
    int y = -1;
};

// Where the element `name` of the scene source of `menuFile` sits: its
// centre, in the 640 x 512 view's pixels.
Point ElementCentre(const std::string& menuFile, const std::string& name) {
    const SceneBox box = SceneElementBox(menuFile, name);
    return {box.x, box.y};
}

class PlayThroughTest : public XvfbGameTest {
protected:
    void SetUp() override {
        StartGame({{"VARNOK_FLOW_TRACE", "1"}});
        if (IsSkipped() || HasFatalFailure()) return;
        // The screens are gathered here and copied to the build folder at
        // the end, so runs side by side never share a folder while they run.
        shots_ = dir_.path() / "screens";
        std::filesystem::create_directories(shots_);
    }
    // After a failure the game's log and the screens shot so far are kept
    // in the build folder for whoever looks into it.
    void TearDown() override {
        if (HasFailure() && game_) {
            const std::filesystem::path kept =
                std::filesystem::path(TestOutputFolder()) / "play_through_failed";
            std::error_code error;
            std::filesystem::remove_all(kept, error);
            std::filesystem::create_directories(kept, error);
            std::ofstream(kept / "game.log") << game_->ErrorText();
            for (const std::filesystem::path& screen : screens_)
                std::filesystem::copy_file(screen, kept / screen.filename(),
                                           std::filesystem::copy_options::overwrite_existing, error);
            std::printf("play-through: the game's log and screens are kept in %s\n", kept.c_str());
        }
        XvfbGameTest::TearDown();
    }
    std::filesystem::path UserFile(const std::string& name) const { return user_ / "varnok" / name; }

    // Pictures until two in a row match (the screen's fade-in is over) and
    // differ from the screen before; the settled picture is kept as the next
    // screen of the play-through. A screen that animates for as long as it
    // is shown (the tactics page's style animations) never gives two equal
    // pictures: after kAnimatedShots its latest picture that differs from
    // the screen before is kept instead. A screen that never changes fails.
    void ShootSettled(const std::string& screen) {
        constexpr int kAnimatedShots = 12;
        std::filesystem::path previous = Shoot();
        ASSERT_FALSE(previous.empty()) << screen << "\n" << game_->ErrorText();
        std::filesystem::path changed;
        for (int attempt = 0; attempt < 40; ++attempt) {
            const std::filesystem::path next = Shoot();
            ASSERT_FALSE(next.empty()) << screen;
            // The chart enters a menu before the frame that draws it: a
            // picture still equal to the screen before is not the new one.
            const std::string picture = ReadAll(next);
            // A screen fading in from black is not drawn yet either.
            const bool own = (screens_.empty() || ReadAll(screens_.back()) != picture) && !Blank(next);
            if (own) changed = next;
            if ((ReadAll(previous) == picture && own) ||
                (attempt + 1 >= kAnimatedShots && !changed.empty())) {
                Keep(own ? next : changed, screen);
                return;
            }
            previous = next;
        }
        FAIL() << screen << " never settled on a picture of its own";
    }
    // Pictures until two in a row match; the last, or empty when the
    // screen kept changing (bounded).
    std::filesystem::path ShootStill() {
        std::filesystem::path previous = Shoot();
        for (int attempt = 0; attempt < 20 && !previous.empty(); ++attempt) {
            const std::filesystem::path next = Shoot();
            if (next.empty() || ReadAll(next) == ReadAll(previous)) return next;
            previous = next;
        }
        return {};
    }
    // ANSWER of a talk on the inbox page: the menu it entered, or empty
    // when none (the talk went on on the page, or there was none).
    std::string Answer() {
        return Click("inboxmenu.mnu", "Answer", std::chrono::seconds(3) * kWaitScale, 1, false);
    }
    // Pictures until two in a row differ, for at most `deadline`: the later
    // of the two, or empty when the screen stood still all along.
    std::filesystem::path WaitForMotion(std::chrono::seconds deadline) {
        const auto until = std::chrono::steady_clock::now() + UnderLoad(deadline);
        std::filesystem::path previous = Shoot();
        while (!previous.empty() && std::chrono::steady_clock::now() < until) {
            const std::filesystem::path next = Shoot();
            if (next.empty()) return {};
            if (ReadAll(next) != ReadAll(previous)) return next;
            previous = next;
        }
        return {};
    }
    void Keep(const std::filesystem::path& picture, const std::string& screen) {
        char kept[96];
        std::snprintf(kept, sizeof(kept), "%02zu_%s.png", screens_.size() + 1, screen.c_str());
        std::filesystem::copy_file(picture, shots_ / kept);
        screens_.push_back(shots_ / kept);
    }
    // Clicks the element `name` of the open menu `menuFile` and waits for
    // the trace line of the menu the chart enters next, handed back. A click
    // not answered within `answer` is sent again, `tries` times in all;
    // unless `required`, no answer is not a failure (empty is handed back).
    std::string Click(const std::string& menuFile, const std::string& name,
                      std::chrono::seconds answer = kClickAnswer, int tries = kClickTries,
                      bool required = true) {
        const Point at = ElementCentre(menuFile, name);
        EXPECT_GE(at.x, 0) << name << " is not in the scene source of " << menuFile;
        if (at.x < 0) return {};
        for (int attempt = 0; attempt < tries; ++attempt) {
            Press(at);
            std::string line;
            if (game_->WaitForLineMatching(
                    [this](const std::string& text) {
                        // A refused line-up names its unfit rows before the
                        // chart enters the tactics.
                        if (text.rfind("Flow: line-up refused, rows", 0) == 0) refused_ = RefusedRows(text);
                        return text.rfind("Flow: entered menu ", 0) == 0;
                    },
                    answer, &line)) {
                // "Flow: entered menu <id> <file>": the file.
                return line.substr(line.find_last_of(' ') + 1);
            }
        }
        if (required) {
            // The picture of the screen that did not answer, kept in the
            // build folder for whoever looks into it.
            const std::filesystem::path stuck = Shoot();
            const std::filesystem::path kept = std::filesystem::path(TestOutputFolder()) / "play_through";
            std::error_code error;
            std::filesystem::create_directories(kept, error);
            if (!stuck.empty())
                std::filesystem::copy_file(stuck, kept / ("stuck_" + name + ".png"),
                                           std::filesystem::copy_options::overwrite_existing, error);
            ADD_FAILURE() << "a click on " << name << " of " << menuFile
                          << " entered no menu (its picture: stuck_" << name << ".png)\n"
                          << game_->ErrorText();
        }
        return {};
    }
    // A click on the element `name` of the open menu that leads to no
    // other menu (a button of the screen itself).
    void Press(const std::string& menuFile, const std::string& name) {
        const Point at = ElementCentre(menuFile, name);
        ASSERT_GE(at.x, 0) << name << " is not in the scene source of " << menuFile;
        Press(at);
    }
    void Press(Point at) { EXPECT_EQ(ClickView(at.x, at.y), 0); }
    // The screen a click entered, its picture kept under that screen's name.
    void ShootScreen(const std::string& entered) { ShootSettled(entered.substr(0, entered.find('.'))); }
    // Clicks, expects the chart to enter one of `expected` and shoots it;
    // the menu entered.
    std::string GoAny(const std::string& menuFile, const std::string& name,
                      const std::set<std::string>& expected, std::chrono::seconds answer = kClickAnswer,
                      int tries = kClickTries) {
        const std::string entered = Click(menuFile, name, answer, tries);
        EXPECT_TRUE(expected.count(entered)) << name << " of " << menuFile << " entered " << entered;
        if (!expected.count(entered)) return {};
        ShootScreen(entered);
        return entered;
    }
    // Clicks, expects the chart to enter `expected` and leaves the screen
    // unshot: a screen seen before that shows nothing new.
    void Pass(const std::string& menuFile, const std::string& name, const std::string& expected,
              std::chrono::seconds answer = kClickAnswer, int tries = kClickTries) {
        ASSERT_EQ(Click(menuFile, name, answer, tries), expected);
        // The next click or key release may not fall into the moment the
        // menu ignores them.
        WaitForInput();
    }
    // Key presses (xdotool key names) to the game's window, which has the
    // keyboard.
    // Waits (bounded) until the menu just entered takes key releases and
    // clicks: it ignores them for a moment after it is entered, and a
    // picture written proves that moment over (Print Screen acts on the
    // key's release).
    void WaitForInput() { ASSERT_FALSE(Shoot().empty()) << game_->ErrorText(); }
    void Keys(const std::vector<std::string>& keys) {
        if (keys.empty()) return;
        std::vector<std::string> arguments = {"key", "--delay", "30"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        EXPECT_EQ(Xdotool(arguments), 0);
    }
    static std::vector<std::string> Repeat(const std::string& key, int times) {
        return std::vector<std::string>(static_cast<std::size_t>(std::max(times, 0)), key);
    }
    // The pointer over the element `name` of the open menu: the element
    // takes the focus, and with it the keys.
    void Hover(const std::string& menuFile, const std::string& name) {
        const Point at = ElementCentre(menuFile, name);
        ASSERT_GE(at.x, 0) << name << " is not in the scene source of " << menuFile;
        // From beside the element, so that the pointer moves onto it even
        // when it rests there already.
        EXPECT_EQ(Xdotool({"search", "--name", "^" + shell::FrameCaption() + "$", "mousemove", "--window",
                           "%1", std::to_string(at.x + 12), std::to_string(at.y + ViewTop()), "mousemove",
                           "--window", "%1", std::to_string(at.x), std::to_string(at.y + ViewTop())}),
                  0);
    }
    // A right click on the element `name` of the open menu (at the view's
    // row `y` and `fromLeft` right of its left edge when given, else at its
    // centre).
    void RightClick(const std::string& menuFile, const std::string& name, int y = -1, int fromLeft = -1) {
        const Point at = ElementCentre(menuFile, name);
        ASSERT_GE(at.x, 0) << name << " is not in the scene source of " << menuFile;
        const int x = fromLeft >= 0 ? at.x - SheetHalfWidth(menuFile, name) + fromLeft : at.x;
        EXPECT_EQ(
            Xdotool({"search", "--name", "^" + shell::FrameCaption() + "$", "mousemove", "--window", "%1",
                     std::to_string(x), std::to_string((y >= 0 ? y : at.y) + ViewTop()), "click", "3"}),
            0);
    }
    // A drag on the sheet `name` of the open menu from its last shown row
    // (where the keys left the cursor): the left button pressed on that
    // row, `rowsUp` moves above the sheet's top edge (each moves the cursor
    // a row up, scrolling the rows once it stands on the first), and the
    // button released on the row the cursor then stands on (the dragged row
    // and that row exchange their players).
    void DragRowsUp(const std::string& menuFile, const std::string& name, int rowsUp) {
        const Point at = ElementCentre(menuFile, name);
        ASSERT_GE(at.x, 0) << name << " is not in the scene source of " << menuFile;
        const int visible = SheetKey(menuFile, name, "m_focus_dim_y");
        ASSERT_GT(visible, 0);
        const int from = RowY(menuFile, name, visible - 1);
        const int onto = RowY(menuFile, name, std::max(0, visible - 1 - rowsUp));
        std::vector<std::string> arguments = {
            "search",    "--name", "^" + shell::FrameCaption() + "$", "mousemove",
            "--window",  "%1",     std::to_string(at.x - 20),         std::to_string(from + ViewTop()),
            "mousedown", "1"};
        auto move = [&](int x, int top) {
            const std::vector<std::string> step = {"mousemove", "--window", "%1", std::to_string(x),
                                                   std::to_string(top + ViewTop())};
            arguments.insert(arguments.end(), step.begin(), step.end());
        };
        move(at.x - 10, from);
        move(at.x, from);
        // Above the sheet: its top edge is half its height above its centre.
        const int above = at.y - SheetHalfHeight(menuFile, name) - 12;
        for (int i = 0; i < rowsUp; ++i) move(at.x + (i % 2 == 0 ? 6 : -6), above);
        move(at.x, onto);
        arguments.push_back("mouseup");
        arguments.push_back("1");
        EXPECT_EQ(Xdotool(arguments), 0);
    }
    // An int key of the sheet `name` in the scene source of `menuFile`; 0
    // when it is not there.
    static int SheetKey(const std::string& menuFile, const std::string& name, const std::string& key) {
        return static_cast<int>(SceneKey(menuFile, name, key, 0));
    }
    static int SheetHalfHeight(const std::string& menuFile, const std::string& name) {
        return SceneElementBox(menuFile, name).h / 2;
    }
    static int SheetHalfWidth(const std::string& menuFile, const std::string& name) {
        return SceneElementBox(menuFile, name).w / 2;
    }
    // The middle of shown row `row` of the sheet, in the view's pixels.
    static int RowY(const std::string& menuFile, const std::string& name, int row) {
        const int top = ElementCentre(menuFile, name).y - SheetHalfHeight(menuFile, name);
        const int cell = SheetKey(menuFile, name, "m_cell_height");
        return top + SheetKey(menuFile, name, "m_title_height") + cell * row + cell / 2;
    }
    // The rows a "Flow: line-up refused, rows 2:5 9:2" line names (a row
    // and the reason its player cannot play).
    static std::vector<int> RefusedRows(const std::string& line) {
        std::vector<int> rows;
        const std::string prefix = "Flow: line-up refused, rows";
        std::istringstream entries(line.substr(std::min(line.size(), prefix.size())));
        int row = 0, code = 0;
        char colon = 0;
        while (entries >> row >> colon >> code)
            if (colon == ':') rows.push_back(row);
        return rows;
    }
    // The slot-info record of slot `slot` (1..20): its club and date texts.
    std::pair<std::string, std::string> SlotInfo(int slot) {
        const std::string bytes = ReadAll(UserFile("Varnok_" + std::to_string(slot - 1) + ".svi"));
        if (bytes.size() != 396) return {};
        return {std::string(bytes.c_str() + 136), std::string(bytes.c_str() + 264)};
    }
    // Waits (bounded) for the game to have written a slot's two files.
    bool WaitForSlot(int slot) {
        const auto until = std::chrono::steady_clock::now() + UnderLoad(kDeadline);
        const std::string stem = "Varnok_" + std::to_string(slot - 1);
        while (std::chrono::steady_clock::now() < until) {
            std::error_code error;
            if (std::filesystem::file_size(UserFile(stem + ".SAV"), error) > 0 && !error &&
                std::filesystem::file_size(UserFile(stem + ".svi"), error) == 396 && !error)
                return true;
            std::this_thread::sleep_for(kPictureLookEvery);
        }
        return false;
    }
    // The date line of the world runner's report on a save file (the run
    // bounded by timeout(1)).
    std::string WorldRunnerDate(const std::filesystem::path& save) {
        const std::string command = "timeout 120 env VARNOK_DATA='" + SampleData().string() +
                                    "' XDG_DATA_HOME='" + (dir_.path() / "runner").string() + "' '" +
                                    ToolPath("varnok-world") + "' --load '" + save.string() +
                                    "' --report 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return {};
        std::string date;
        char line[512];
        while (std::fgets(line, sizeof(line), pipe)) {
            const std::string text(line);
            if (text.rfind("date: ", 0) == 0) date = text.substr(6, text.find('\n') - 6);
        }
        EXPECT_EQ(::pclose(pipe), 0) << command;
        return date;
    }
    // Clicks, expects the chart to enter `expected` and shoots it settled.
    void Go(const std::string& menuFile, const std::string& name, const std::string& expected,
            std::chrono::seconds answer = kClickAnswer, int tries = kClickTries) {
        ASSERT_EQ(Click(menuFile, name, answer, tries), expected);
        ShootSettled(expected.substr(0, expected.find('.')));
    }

    void BidFromTheSearchAndNegotiate();
    void PlayTheMatchDay();

    std::filesystem::path shots_;
    std::vector<int> refused_;
    std::vector<std::filesystem::path> screens_;
};

// The bid for the search's first player, from his row's context menu; the
// next day the inbox's messages are opened in turn until the one whose
// talk leads to the bid's terms, which are raised until the talk is over.
void PlayThroughTest::BidFromTheSearchAndNegotiate() {
    Go("homemenu.mnu", "NavSearch", "playersearchmenu.mnu");
    // The sheet takes the focus under the pointer; the right button on its
    // first name opens the context menu of that row's player (the most
    // valuable), whose second item is the bid, taken with Down and Enter.
    Hover("playersearchmenu.mnu", "PCSS_SEARCH");
    RightClick("playersearchmenu.mnu", "PCSS_SEARCH", RowY("playersearchmenu.mnu", "PCSS_SEARCH", 0), 50);
    ShootSettled("playersearchmenu_context");
    Keys({"Down", "Return"});
    // The bid is answered at once by a screen over the search, whose OK
    // returns to the search.
    ASSERT_EQ(EnteredMenu(kClickAnswer), "bidmademenu.mnu");
    WaitForInput();
    Press("bidmademenu.mnu", "Ok");
    Pass("playersearchmenu.mnu", "NavHome", "homemenu.mnu");
    // The club's answer waits the next day.
    ASSERT_EQ(Click("homemenu.mnu", "NavNextDay"), "inboxmenu.mnu");
    ShootSettled("inboxmenu");
    // OK opens the highlighted message; a talk it starts runs on the inbox
    // page, whose ANSWER gives the answer shown. The bid's talk comes to its
    // terms after two answers; another talk is left after three.
    bool found = false;
    for (int row = 0; row < 12 && !found; ++row) {
        Hover("inboxmenu.mnu", "PCSS_INBOX");
        std::vector<std::string> keys = {"Home"};
        const std::vector<std::string> down = Repeat("Down", row);
        keys.insert(keys.end(), down.begin(), down.end());
        Keys(keys);
        Press("inboxmenu.mnu", "NavOkay");
        for (int answer = 0; answer < 3 && !found; ++answer) found = Answer() == "negotiationmenu.mnu";
    }
    ASSERT_TRUE(found) << "no message of the inbox led to the bid's terms";
    ShootSettled("negotiationmenu");
    // The fee raised fifteen steps each time the terms come up; the club's
    // prompts answered on the inbox page until the talk is over (ANSWER
    // goes with it).
    std::string entered = "negotiationmenu.mnu";
    bool talkShot = false;
    int unanswered = 0;
    for (int step = 0; step < 16 && unanswered < 2; ++step) {
        if (entered == "negotiationmenu.mnu") {
            Hover("negotiationmenu.mnu", "Fee");
            Keys(Repeat("Right", 15));
            entered = Click("negotiationmenu.mnu", "Answer");
            ASSERT_TRUE(entered == "negotiationmenu.mnu" || entered == "inboxmenu.mnu") << entered;
            // The club's first answer to the terms.
            if (entered == "inboxmenu.mnu" && !talkShot) {
                ShootSettled("inboxmenu_talk");
                talkShot = true;
            }
            continue;
        }
        const std::string next = Answer();
        unanswered = next.empty() ? unanswered + 1 : 0;
        if (!next.empty()) entered = next;
    }
    ASSERT_EQ(entered, "inboxmenu.mnu");
    ASSERT_EQ(entered, "inboxmenu.mnu");
    // The player's reply is in the inbox.
    ShootSettled("inboxmenu_reply");
    Pass("inboxmenu.mnu", "NavHome", "homemenu.mnu");
}

// The match-day message's next match: the pre-match screen, whose PLAY is
// refused while the line-up holds a player who cannot play. On the tactics
// page a squad player beyond the sixteen is dragged over the first refused
// row of the line-up sheet; then PLAY again, until the watched match
// starts; its continue kicks off.
void PlayThroughTest::PlayTheMatchDay() {
    ASSERT_EQ(Click("homemenu.mnu", "NavNextDay"), "inboxmenu.mnu");
    ShootSettled("inboxmenu_matchday");
    Go("inboxmenu.mnu", "NextMatch", "prematchmenu.mnu");
    int reserve = 16;
    bool tacticsShot = false;
    std::string entered;
    for (int attempt = 0; attempt < 8 && entered != "matchmenu.mnu"; ++attempt) {
        refused_.clear();
        entered = Click("prematchmenu.mnu", "NavPlay");
        if (entered == "matchmenu.mnu") break;
        ASSERT_EQ(entered, "tacticsmenu.mnu");
        ASSERT_FALSE(refused_.empty()) << "PLAY was refused without a reason in the trace";
        std::printf("play-through: PLAY refused for line-up rows");
        for (const int row : refused_) std::printf(" %d", row);
        std::printf("; row %d put in the first one's place\n", reserve);
        // The cursor on a row below the sixteen (the rest of the squad),
        // dragged up over the first refused row.
        WaitForInput();
        Hover("tacticsmenu.mnu", "PCSS_LINE-UP");
        std::vector<std::string> keys = {"Home"};
        const std::vector<std::string> toReserve = Repeat("Down", reserve);
        keys.insert(keys.end(), toReserve.begin(), toReserve.end());
        Keys(keys);
        DragRowsUp("tacticsmenu.mnu", "PCSS_LINE-UP", reserve - refused_.front());
        if (!tacticsShot) {
            ShootSettled("tacticsmenu_lineup");
            tacticsShot = true;
        }
        ++reserve;
        Pass("tacticsmenu.mnu", "NavHome", "homemenu.mnu");
        Pass("homemenu.mnu", "NavInbox", "inboxmenu.mnu");
        Pass("inboxmenu.mnu", "NextMatch", "prematchmenu.mnu");
    }
    ASSERT_EQ(entered, "matchmenu.mnu") << "PLAY was refused every time";
    ShootSettled("matchmenu");
    // Continue kicks off: the action menu goes.
    Press("matchmenu.mnu", "PCB_start");
    ShootSettled("matchmenu_play");
    // The players start to move once the kick-off is over.
    const std::filesystem::path moving = WaitForMotion(kDeadline);
    ASSERT_FALSE(moving.empty()) << "the watched match never moved\n" << game_->ErrorText();
    Keep(moving, "matchmenu_running");
    // Delete brings the action menu back (the match waits meanwhile); its
    // skip plays the match to its result, where the menu's continue, out of
    // use while the skip ran, leads to the day's results.
    Keys({"Delete"});
    ShootSettled("matchmenu_menu");
    // Skip is dead while play stands still (a throw-in, a free kick): the
    // menu's continue then lets the match wait, Delete brings the menu back
    // and continue again lets play go on, and the skip is tried again once
    // the players move.
    for (int attempt = 0;; ++attempt) {
        ASSERT_LT(attempt, 20) << "skip was refused every time";
        Press("matchmenu.mnu", "PCB_skip");
        std::string answer;
        // Refused, or not taken at all by the button out of use while play
        // stands still (the kick-off's walk-out takes some seconds).
        if (game_->WaitForLineMatching(
                [](const std::string& text) { return text.rfind("Flow: skip ", 0) == 0; }, kClickAnswer,
                &answer) &&
            answer.rfind("Flow: skip taken", 0) == 0)
            break;
        std::printf("play-through: skip refused while play stood still\n");
        Press("matchmenu.mnu", "PCB_start");
        WaitForInput();
        Keys({"Delete"});
        WaitForInput();
        Press("matchmenu.mnu", "PCB_start");
        ASSERT_FALSE(WaitForMotion(kDeadline).empty()) << "the match never moved on";
        // The players move at once, also while they walk out to the
        // kick-off, which stands still for skip: play goes on a moment.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        Keys({"Delete"});
        WaitForInput();
    }
    // The skip waits for play to stand still (at the default speed that can
    // take more than a minute of a busy machine's frames), then plays the
    // match on.
    ASSERT_TRUE(game_->WaitForLine("Flow: match skipped to its end", kSkipDeadline)) << game_->ErrorText();
    ShootSettled("matchmenu_fulltime");
    entered = Click("matchmenu.mnu", "PCB_start");
    ASSERT_TRUE(entered == "resultsmenu.mnu" || entered == "homemenu.mnu") << entered;
    if (entered == "resultsmenu.mnu") {
        ShootSettled("resultsmenu");
        Pass("resultsmenu.mnu", "Continue", "homemenu.mnu");
    }
}

TEST_F(PlayThroughTest, ANewGameASearchABidAWeekTheInboxASavedGameLoadedAndAWatchedMatch) {
    // The chart enters its first menu while it starts, before the set-up's
    // last log line.
    ASSERT_NE(game_->ErrorText().find("Flow: entered menu 10 mainmenu.mnu\n"), std::string::npos)
        << game_->ErrorText();
    ShootSettled("mainmenu");
    // A new game: the choices, then the job at the club they offer (when
    // the chairman turns him down, the quick start of the same screen).
    Go("mainmenu.mnu", "NewGame", "newgamemenu.mnu", kSlowAnswer, 2);
    if (GoAny("newgamemenu.mnu", "TakeJob", {"homemenu.mnu", "newgamemenu.mnu"}, kSlowAnswer, 2) ==
        "newgamemenu.mnu")
        Go("newgamemenu.mnu", "QuickStartGame", "homemenu.mnu", kSlowAnswer, 2);
    ASSERT_FALSE(HasFailure());
    // A player search, a bid, its talk and the player's reply.
    BidFromTheSearchAndNegotiate();
    ASSERT_FALSE(HasFailure());
    // The rest of a week of next days: home again, or the inbox when a
    // message waits. (The home screen shows no date: a day's home may look
    // as another's, and is not shot again.)
    for (int day = 2; day <= 7; ++day) {
        const std::string entered = Click("homemenu.mnu", "NavNextDay");
        ASSERT_TRUE(entered == "homemenu.mnu" || entered == "inboxmenu.mnu") << day << ": " << entered;
        if (entered == "inboxmenu.mnu") {
            Pass("inboxmenu.mnu", "NavHome", "homemenu.mnu");
        } else {
            WaitForInput();
        }
    }
    // The inbox: OK opens the highlighted message and gives its first
    // answer, which may start a conversation, answered until it is over.
    Go("homemenu.mnu", "NavInbox", "inboxmenu.mnu");
    Press("inboxmenu.mnu", "NavOkay");
    // Its talk's first answer (when it starts one).
    Answer();
    WaitForInput();
    Pass("inboxmenu.mnu", "NavHome", "homemenu.mnu");
    // The squad, its tactics, the table.
    Go("homemenu.mnu", "NavSquad", "squadmenu.mnu");
    Go("squadmenu.mnu", "NavTactics", "tacticsmenu.mnu");
    Pass("tacticsmenu.mnu", "NavHome", "homemenu.mnu");
    Go("homemenu.mnu", "NavTable", "tablemenu.mnu");
    Pass("tablemenu.mnu", "NavHome", "homemenu.mnu");
    ASSERT_FALSE(HasFailure());

    // Fast-forward: it runs on its own screen (the busy screen is off); the
    // chart comes home when it ends, the day before the first fixture.
    ASSERT_EQ(Click("homemenu.mnu", "NavFastForward", kSlowAnswer, 2), "fastforwardmenu.mnu");
    ASSERT_TRUE(game_->WaitForLine("Flow: entered menu 12 homemenu.mnu", kSlowAnswer)) << game_->ErrorText();
    WaitForInput();

    // Save to slot 1 (the slot list starts on it); the save screen's back
    // text returns to the screen below it.
    Go("homemenu.mnu", "NavSave", "savemenu.mnu");
    ASSERT_EQ(Click("savemenu.mnu", "Save", kDeadline, 1), "homemenu.mnu");
    ASSERT_TRUE(WaitForSlot(1));
    const auto saved = SlotInfo(1);
    ASSERT_FALSE(saved.first.empty());
    ASSERT_FALSE(saved.second.empty());
    const std::string savedDate = WorldRunnerDate(UserFile("Varnok_0.SAV"));
    ASSERT_FALSE(savedDate.empty());
    EXPECT_EQ(DateWords(savedDate), DateWords(saved.second));
    std::printf("play-through: saved %s, %s (the world runner reads %s)\n", saved.first.c_str(),
                saved.second.c_str(), savedDate.c_str());
    // The slot list shows the saved game.
    Go("homemenu.mnu", "NavSave", "savemenu.mnu");
    Pass("savemenu.mnu", "Back", "homemenu.mnu");
    // A new game a day on (quitting asks first), then slot 1 loaded from the
    // main menu.
    Pass("homemenu.mnu", "NavQuit", "quitmenu.mnu");
    Pass("quitmenu.mnu", "Yes", "mainmenu.mnu");
    Pass("mainmenu.mnu", "QuickStart", "homemenu.mnu", kSlowAnswer, 2);
    if (Click("homemenu.mnu", "NavNextDay") == "inboxmenu.mnu")
        Pass("inboxmenu.mnu", "NavHome", "homemenu.mnu");
    Pass("homemenu.mnu", "NavQuit", "quitmenu.mnu");
    Pass("quitmenu.mnu", "Yes", "mainmenu.mnu");
    Go("mainmenu.mnu", "LoadGame", "loadmenu.mnu", kSlowAnswer, 2);
    ASSERT_EQ(Click("loadmenu.mnu", "Load", kDeadline, 1), "homemenu.mnu");
    // Saved again over slot 1 (the save asks first), the loaded game writes the same club and
    // date, and the world runner reads the same date from its save.
    const auto before = std::filesystem::last_write_time(UserFile("Varnok_0.svi"));
    Pass("homemenu.mnu", "NavSave", "savemenu.mnu");
    Pass("savemenu.mnu", "Save", "saveovermenu.mnu");
    ASSERT_EQ(Click("saveovermenu.mnu", "Yes", kDeadline, 1), "homemenu.mnu");
    ASSERT_TRUE(WaitForSlot(1));
    EXPECT_GE(std::filesystem::last_write_time(UserFile("Varnok_0.svi")), before);
    EXPECT_EQ(SlotInfo(1), saved);
    EXPECT_EQ(WorldRunnerDate(UserFile("Varnok_0.SAV")), savedDate);
    // The loaded game's match day: pre-match and the watched match.
    PlayTheMatchDay();
    ASSERT_FALSE(HasFailure());
    // Next days until one brings other clubs' results (the first European
    // and cup days come about a month on): the day's results, then home.
    bool results = false;
    for (int day = 0; day < 45 && !results; ++day) {
        const std::string entered = Click("homemenu.mnu", "NavNextDay");
        ASSERT_TRUE(entered == "homemenu.mnu" || entered == "inboxmenu.mnu" || entered == "resultsmenu.mnu")
            << day << ": " << entered;
        if (entered == "resultsmenu.mnu") {
            ShootSettled("resultsmenu_day");
            Pass("resultsmenu.mnu", "Continue", "homemenu.mnu");
            results = true;
        } else if (entered == "inboxmenu.mnu") {
            Pass("inboxmenu.mnu", "NavHome", "homemenu.mnu");
        } else {
            WaitForInput();
        }
    }
    EXPECT_TRUE(results) << "no day's results in 45 next days";
    ASSERT_FALSE(HasFailure());

    // Every screen of the road has its picture; none is blank and no two
    // are equal.
    std::set<std::string> shown;
    std::string listing;
    std::map<std::string, std::filesystem::path> pictures;
    for (const std::filesystem::path& screen : screens_) {
        const std::string name = screen.stem().string();
        shown.insert(name.substr(
            3, name.find('_', 3) == std::string::npos ? std::string::npos : name.find('_', 3) - 3));
        listing += screen.filename().string() + "\n";
        std::uint32_t width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = ReadPng(screen.string(), width, height);
        ASSERT_FALSE(pixels.empty()) << screen;
        const std::set<std::uint32_t> colours(pixels.begin(), pixels.end());
        EXPECT_GT(colours.size(), 8u) << "blank: " << screen;
        const auto [same, fresh] = pictures.emplace(ReadAll(screen), screen);
        EXPECT_TRUE(fresh) << screen.filename() << " shows the same picture as " << same->second.filename();
    }
    for (const char* screen :
         {"mainmenu", "newgamemenu", "homemenu", "playersearchmenu", "inboxmenu", "negotiationmenu",
          "squadmenu", "tacticsmenu", "tablemenu", "prematchmenu", "matchmenu", "savemenu", "loadmenu"})
        EXPECT_TRUE(shown.count(screen)) << "no picture of " << screen;
    // Kept in the build folder for a person to look at, with their list.
    const std::filesystem::path kept = std::filesystem::path(TestOutputFolder()) / "play_through";
    std::error_code error;
    std::filesystem::remove_all(kept, error);
    std::filesystem::create_directories(kept, error);
    for (const std::filesystem::path& screen : screens_)
        std::filesystem::copy_file(screen, kept / screen.filename(),
                                   std::filesystem::copy_options::overwrite_existing, error);
    std::ofstream(kept / "screens.txt") << listing;
    std::printf("play-through screens (kept in %s, listed in screens.txt):\n%s", kept.c_str(),
                listing.c_str());

    // Quitting: the close request the window's close button sends (SDL turns
    // the stop signal into the same request) ends the game cleanly.
    game_->Signal(SIGTERM);
    EXPECT_EQ(game_->WaitForExit(kDeadline), 0) << game_->ErrorText();
    game_.reset();
}

}  // namespace
}  // namespace varnok::test
