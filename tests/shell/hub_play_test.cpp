// The hub in the game's window under a virtual display: after the quick
// start the middle button opens it, the keys walk its rows and their
// sub-menus, and a row enters its screen (the flow trace of the game's log
// names each menu entered). Transfer news and the staff search are reached
// this way. On the staff page a scout's ACTIONS send him to search a
// country; his word answered in the inbox, the days pass until his report
// arrives, whose OK opens its screen (the trace's inbox rows name the row
// of each message). Fast-forward and a next day then lead to the match-day
// fixture, whose pre-match page shows both line-ups. In a second game the
// coach's question about friendlies leads to the friendly set-up screen.
// The screens' pictures are kept in the build folder (hub_play/), the hub
// over home among them.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/main_frame_caption.h"
#include "tests/shell/game_process.h"
#include "tests/shell/wait_scale.h"
#include "tests/shell/xvfb_game_test.h"
#include "tests/support/png_bytes.h"
#include "tests/support/sample_data.h"

namespace varnok::test {
namespace {

constexpr auto kAnswer = std::chrono::seconds(5) * kWaitScale;
// A click that makes a world or fast-forwards is answered once that work is done.
constexpr auto kSlowAnswer = std::chrono::seconds(60) * kWaitScale;

// The centre of the element `name` in the scene source of `menuFile`, in
// the 640 x 512 view's pixels; (-1, -1) when it is not there.
std::pair<int, int> ElementCentre(const std::string& menuFile, const std::string& name) {
    const SceneBox box = SceneElementBox(menuFile, name);
    return {box.x, box.y};
}

class HubPlayTest : public XvfbGameTest {
protected:
    void SetUp() override {
        StartGame({{"VARNOK_FLOW_TRACE", "1"}});
        if (IsSkipped() || HasFatalFailure()) return;
        kept_ = std::filesystem::path(TestOutputFolder()) / "hub_play";
        std::error_code error;
        std::filesystem::remove_all(kept_, error);
        std::filesystem::create_directories(kept_);
    }

    // The menu the chart enters next, from its trace line ("Flow: entered
    // menu <id> <file>"); empty when none within `wait`. The inbox's rows
    // traced meanwhile are kept.
    std::string NextMenu(std::chrono::seconds wait = kAnswer) {
        std::string line;
        if (!game_->WaitForLineMatching(
                [this](const std::string& text) {
                    if (KeepRows(text)) return false;
                    return text.rfind("Flow: entered menu ", 0) == 0;
                },
                wait, &line))
            return {};
        return line.substr(line.find_last_of(' ') + 1);
    }
    // The input sent so far is taken (and drawn) once a picture is written
    // after it (Print Screen acts on the key's release).
    void WaitForInput() { ASSERT_FALSE(Shoot().empty()) << game_->ErrorText(); }
    // The message ids of the inbox's rows in the order shown, from the
    // trace's "Flow: inbox rows <id> ..." line; false for another line.
    bool KeepRows(const std::string& text) {
        static const std::string kRows = "Flow: inbox rows";
        if (text.rfind(kRows, 0) != 0) return false;
        rows_.clear();
        std::istringstream ids(text.substr(kRows.size()));
        for (int id = 0; ids >> id;) rows_.push_back(id);
        return true;
    }
    // The inbox's next rows traced (within `wait`); false when none came.
    bool NextRows(std::chrono::seconds wait = kAnswer) {
        return game_->WaitForLineMatching([this](const std::string& text) { return KeepRows(text); }, wait,
                                          nullptr);
    }
    // The row of the last rows traced that holds message `id`; -1 when none.
    int RowOf(int id) const {
        const auto at = std::find(rows_.begin(), rows_.end(), id);
        return at == rows_.end() ? -1 : static_cast<int>(at - rows_.begin());
    }
    // On the inbox: a click on its first row, then Down to row `row`.
    void HighlightRow(int row) {
        const auto [x, y] = ElementCentre("inboxmenu.mnu", "PCSS_INBOX");
        const float top = static_cast<float>(y) - 227.0f / 2.0f + 35.0f;
        Mouse(x, static_cast<int>(top + 12.0f), "1");
        WaitForInput();
        if (row > 0) Keys(std::vector<std::string>(static_cast<std::size_t>(row), "Down"));
        WaitForInput();
    }
    void MoveTo(int x, int y) {
        EXPECT_EQ(Xdotool({"search", "--name", "^" + shell::FrameCaption() + "$", "mousemove", "--window",
                           "%1", std::to_string(x), std::to_string(y + ViewTop())}),
                  0);
    }
    void Mouse(int x, int y, const std::string& button) { EXPECT_EQ(ClickView(x, y, std::stoi(button)), 0); }
    // A left click on the element `name` of the open menu `menuFile`; the
    // menu the chart enters then (a click that falls into the moment a menu
    // ignores input after it is entered is sent again, `tries` in all).
    std::string Click(const std::string& menuFile, const std::string& name,
                      std::chrono::seconds wait = kAnswer, int tries = 4) {
        const auto [x, y] = ElementCentre(menuFile, name);
        EXPECT_GE(x, 0) << name << " is not in " << menuFile;
        // A menu just entered ignores clicks for its first moments; a
        // picture written (Print Screen acts on the key's release) shows
        // them over, where a click held there would wait out `wait`.
        Shoot();
        for (int attempt = 0; x >= 0 && attempt < tries; ++attempt) {
            Mouse(x, y, "1");
            const std::string entered = NextMenu(wait);
            if (!entered.empty()) return entered;
        }
        return {};
    }
    void Keys(const std::vector<std::string>& keys) {
        std::vector<std::string> arguments = {"key", "--delay", "60"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        EXPECT_EQ(Xdotool(arguments), 0);
    }
    // Pictures until two in a row are settled (the screen's fades are over), kept
    // under `name`; the kept picture.
    std::filesystem::path Keep(const std::string& name) {
        const std::filesystem::path settled = Settle();
        if (settled.empty()) {
            ADD_FAILURE() << name << " never settled";
            return {};
        }
        const std::filesystem::path kept = kept_ / (name + ".png");
        std::filesystem::copy_file(settled, kept, std::filesystem::copy_options::overwrite_existing);
        return kept;
    }
    // The hub opened with the middle button over the home screen, then the
    // keys: `down` rows down, Return (a sub-menu row opens its sub-menu),
    // `subDown` rows down in it, Return: the menu the row's jump entered.
    std::string HubJump(int down, int subDown) {
        Mouse(320, 300, "2");
        WaitForInput();
        std::vector<std::string> keys(static_cast<std::size_t>(down), "Down");
        keys.push_back("Return");
        Keys(keys);
        WaitForInput();
        keys.assign(static_cast<std::size_t>(subDown), "Down");
        keys.push_back("Return");
        Keys(keys);
        return NextMenu();
    }

    // The colours of a line-up panel's area (centred at x `centre`) in a
    // picture of the pre-match page.
    std::size_t PanelColours(const std::filesystem::path& picture, int centre) {
        std::uint32_t width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = ReadPng(picture.string(), width, height);
        // The picture is the view's, or the window's with the menu bar above it.
        const std::uint32_t top = height > 512 ? static_cast<std::uint32_t>(ViewTop()) : 0;
        if (width < 640 || height < top + 470) return 0;
        std::vector<std::uint32_t> seen;
        for (std::uint32_t y = top + 260; y < top + 470; ++y)
            for (int x = centre - 140; x < centre + 140; ++x) {
                const std::uint32_t p = pixels[y * width + static_cast<std::uint32_t>(x)];
                if (std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
            }
        return seen.size();
    }

    std::filesystem::path kept_;
    std::vector<int> rows_;
};

TEST_F(HubPlayTest, TheHubOpensAfterTheQuickStartAndLeadsToItsScreens) {
    ASSERT_EQ(Click("mainmenu.mnu", "QuickStart", kSlowAnswer, 2), "homemenu.mnu") << game_->ErrorText();
    Keep("home");

    // The hub over home: the screen's layers leave out what its opaque panel
    // covers, and the panel is drawn whole over it (a row's body above the
    // INBOX row, where the home screen's title and background lie beneath);
    // the middle button closes it again.
    Mouse(320, 300, "2");
    WaitForInput();
    const std::filesystem::path hub = Keep("home_hub");
    std::uint32_t width = 0, height = 0;
    const std::vector<std::uint32_t> hubPixels = ReadPng(hub.string(), width, height);
    const std::uint32_t top = height > 512 ? static_cast<std::uint32_t>(ViewTop()) : 0;
    ASSERT_GE(height, top + 512);
    for (const auto& [x, y] : {std::pair<std::uint32_t, std::uint32_t>{100, 100}, {150, 75}, {60, 420}}) {
        EXPECT_EQ(hubPixels[(top + y) * width + x] & 0xFFFFFFu, 0x223E7Au) << x << "," << y;
    }
    Mouse(320, 300, "2");
    WaitForInput();

    // History, transfer history: the transfer news.
    ASSERT_EQ(HubJump(3, 0), "transfernewsmenu.mnu") << game_->ErrorText();
    const std::filesystem::path news = Keep("transfer_news");
    ASSERT_EQ(Click("transfernewsmenu.mnu", "NavHome"), "homemenu.mnu");
    Keep("home_again");

    // Transfers, staff: the staff search.
    ASSERT_EQ(HubJump(2, 1), "staffsearchmenu.mnu") << game_->ErrorText();
    const std::filesystem::path staff = Keep("staff_search");
    EXPECT_NE(ReadAll(news), ReadAll(staff));
    ASSERT_EQ(Click("staffsearchmenu.mnu", "NavHome"), "homemenu.mnu");

    // Home's STAFF: the pointer on the first scout's name shows ACTIONS
    // beside it, whose click opens his menu; Down to its fourth row (Search
    // country) and Return enter his search screen. SEND gives him the
    // search and returns to the staff page.
    ASSERT_EQ(Click("homemenu.mnu", "NavStaff"), "staffmenu.mnu");
    Keep("staff");
    // The name's words start at the left of its line (centre 300, 200 wide).
    const auto [nameX, nameY] = ElementCentre("staffmenu.mnu", "val_scout1");
    MoveTo(nameX - 50, nameY);
    MoveTo(nameX - 60, nameY);
    WaitForInput();
    const auto [actionsX, actionsY] = ElementCentre("staffmenu.mnu", "ACTIVATOR_MENU_SCOUT");
    ASSERT_GE(actionsX, 0);
    Mouse(actionsX, actionsY, "1");
    WaitForInput();
    Keys({"Down", "Down", "Down"});
    Keep("staff_scout_menu");
    Keys({"Return"});
    ASSERT_EQ(NextMenu(), "scoutsearchmenu.mnu") << game_->ErrorText();
    Keep("scout_search");
    ASSERT_EQ(Click("scoutsearchmenu.mnu", "Send"), "staffmenu.mnu");
    ASSERT_EQ(Click("staffmenu.mnu", "NavHome"), "homemenu.mnu");

    // The next day brings his word that he has started (message 377):
    // highlighted and answered with OK, it starts his search and leaves the
    // inbox.
    std::string after = Click("homemenu.mnu", "NavNextDay", kSlowAnswer, 2);
    if (after == "resultsmenu.mnu") after = Click("resultsmenu.mnu", "Continue");
    if (after == "homemenu.mnu") after = Click("homemenu.mnu", "NavInbox");
    ASSERT_EQ(after, "inboxmenu.mnu");
    for (int wait = 0; wait < 3 && RowOf(377) < 0; ++wait) NextRows();
    ASSERT_GE(RowOf(377), 0) << game_->ErrorText();
    HighlightRow(RowOf(377));
    ASSERT_EQ(Click("inboxmenu.mnu", "NavOkay"), "inboxmenu.mnu") << game_->ErrorText();
    for (int wait = 0; wait < 3 && RowOf(377) >= 0; ++wait) NextRows();
    ASSERT_LT(RowOf(377), 0) << "the scout's word is still in the inbox";

    // Next days until his report of the players he found (message 1141)
    // waits in the inbox; highlighted, its OK opens the report's screen.
    std::string menu = "inboxmenu.mnu";
    for (int day = 0; day < 30 && RowOf(1141) < 0; ++day) {
        if (menu == "inboxmenu.mnu") menu = Click("inboxmenu.mnu", "NavHome");
        if (menu == "resultsmenu.mnu") menu = Click("resultsmenu.mnu", "Continue");
        ASSERT_EQ(menu, "homemenu.mnu");
        menu = Click("homemenu.mnu", "NavNextDay", kSlowAnswer, 2);
        ASSERT_FALSE(menu.empty()) << game_->ErrorText();
        // The rows of an inbox just entered are traced after it.
        if (menu == "inboxmenu.mnu") NextRows(std::chrono::seconds(1));
    }
    ASSERT_GE(RowOf(1141), 0) << "no report in thirty days";
    if (menu == "resultsmenu.mnu") menu = Click("resultsmenu.mnu", "Continue");
    if (menu == "homemenu.mnu") menu = Click("homemenu.mnu", "NavInbox");
    ASSERT_EQ(menu, "inboxmenu.mnu");
    const int report = RowOf(1141);
    HighlightRow(report);
    const std::filesystem::path inbox = Keep("scout_report_inbox");
    ASSERT_EQ(Click("inboxmenu.mnu", "NavOkay"), "scoutreportmenu.mnu") << game_->ErrorText();
    const std::filesystem::path scoutReport = Keep("scout_report");
    EXPECT_NE(ReadAll(inbox), ReadAll(scoutReport));
    // Its OK ends the search and returns to the inbox.
    ASSERT_EQ(Click("scoutreportmenu.mnu", "NavOkay"), "inboxmenu.mnu");
    ASSERT_EQ(Click("inboxmenu.mnu", "NavHome"), "homemenu.mnu");

    // Fast-forward runs on its own screen to the day before the first
    // fixture; the next day brings the match-day message, whose fixture's
    // pre-match page shows both line-ups.
    // Its date follows the days the world passes meanwhile: the screen is
    // read between the core's steps, so it shows another date than the one
    // it opened on (how many more depends on how many frames the machine
    // draws while the days pass: on a loaded machine the days can outrun
    // all but one frame).
    ASSERT_EQ(Click("homemenu.mnu", "NavFastForward", kSlowAnswer, 2), "fastforwardmenu.mnu");
    const std::string dateId = SceneElementId("fastforwardmenu.mnu", "Date");
    ASSERT_FALSE(dateId.empty());
    const std::string datePrefix = "Flow: text " + dateId + " ";
    std::set<std::string> dates;
    std::string entered;
    ASSERT_TRUE(game_->WaitForLineMatching(
        [&](const std::string& text) {
            if (text.rfind(datePrefix, 0) == 0) dates.insert(text.substr(datePrefix.size()));
            return text.rfind("Flow: entered menu ", 0) == 0;
        },
        kSlowAnswer, &entered))
        << game_->ErrorText();
    EXPECT_EQ(entered.substr(entered.find_last_of(' ') + 1), "homemenu.mnu");
    EXPECT_GE(dates.size(), 2u) << "the fast-forward screen's date did not follow the days";
    Keep("home_after_fast_forward");
    ASSERT_EQ(Click("homemenu.mnu", "NavNextDay", kSlowAnswer, 2), "inboxmenu.mnu");
    Keep("match_day_inbox");
    ASSERT_EQ(Click("inboxmenu.mnu", "NextMatch"), "prematchmenu.mnu") << game_->ErrorText();
    // The line-ups fade in one after the other: the picture is kept once
    // both panels hold drawn rows (each panel's area then has many more
    // colours than its plain fill).
    std::filesystem::path prematch;
    std::size_t home = 0, away = 0;
    for (int attempt = 0; attempt < 60 && (home <= 20 || away <= 20); ++attempt) {
        prematch = Shoot();
        ASSERT_FALSE(prematch.empty());
        home = PanelColours(prematch, 165);
        away = PanelColours(prematch, 475);
    }
    // Kept once the fades are over: both line-ups stand.
    const std::filesystem::path kept = Keep("pre_match");
    ASSERT_FALSE(kept.empty());
    EXPECT_GT(PanelColours(kept, 165), 20u) << "the home line-up is not drawn";
    EXPECT_GT(PanelColours(kept, 475), 20u) << "the away line-up is not drawn";
}

// The coach's question about friendlies, answered in the window: the
// user's own choice opens the set-up screen, which shows the first free
// day as the day it books and no club chosen. A click on a club's row
// makes it the opponent, named on the screen, its row in yellow while the
// date, the venue and ARRANGE are used; ARRANGE books the match and home's
// next match names it a friendly. The pictures are kept in the build
// folder (hub_play/friendly_*).
TEST_F(HubPlayTest, TheCoachsFriendlyIsChosenOnItsSetUpScreen) {
    ASSERT_EQ(Click("mainmenu.mnu", "QuickStart", kSlowAnswer, 2), "homemenu.mnu") << game_->ErrorText();
    // The question comes on the day of the league's draw (15 July).
    const auto question = [this] {
        for (const int id : {479, 480, 481})
            if (RowOf(id) >= 0) return RowOf(id);
        return -1;
    };
    std::string menu = "homemenu.mnu";
    for (int day = 0; day < 30 && question() < 0; ++day) {
        if (menu == "inboxmenu.mnu") menu = Click("inboxmenu.mnu", "NavHome");
        if (menu == "resultsmenu.mnu") menu = Click("resultsmenu.mnu", "Continue");
        ASSERT_EQ(menu, "homemenu.mnu");
        menu = Click("homemenu.mnu", "NavNextDay", kSlowAnswer, 2);
        ASSERT_FALSE(menu.empty()) << game_->ErrorText();
        if (menu == "inboxmenu.mnu") NextRows(std::chrono::seconds(1));
    }
    ASSERT_GE(question(), 0) << "no question about friendlies in thirty days";
    if (menu == "homemenu.mnu") menu = Click("homemenu.mnu", "NavInbox");
    ASSERT_EQ(menu, "inboxmenu.mnu");
    HighlightRow(question());
    ASSERT_EQ(Click("inboxmenu.mnu", "NavOkay"), "inboxmenu.mnu") << game_->ErrorText();
    // The second answer (the user's own choice, shown upper-cased): the
    // choice box's right arrow, clicked again if it fell into the page's
    // first moments.
    const SceneBox choice = SceneElementBox("inboxmenu.mnu", "Choice");
    const std::string choiceLine = "Flow: text " + SceneElementId("inboxmenu.mnu", "Choice") + " ";
    std::string shown;
    bool own = false;
    for (int attempt = 0; attempt < 4 && !own; ++attempt) {
        Shoot();
        Mouse(choice.x + choice.w / 2 - 6, choice.y, "1");
        own = game_->WaitForLineMatching(
            [&](const std::string& text) {
                return text.rfind(choiceLine, 0) == 0 && text.find("MYSELF") != std::string::npos;
            },
            kAnswer, &shown);
    }
    ASSERT_TRUE(own) << "the user's own choice was not offered";
    Keep("friendly_answer");
    ASSERT_EQ(Click("inboxmenu.mnu", "Answer"), "inboxmenu.mnu") << game_->ErrorText();
    ASSERT_EQ(Click("inboxmenu.mnu", "Answer"), "friendlymenu.mnu") << game_->ErrorText();
    const std::string dateLine = "Flow: text " + SceneElementId("friendlymenu.mnu", "FriendlyDate") + " ";
    ASSERT_TRUE(game_->WaitForLineMatching(
        [&](const std::string& text) { return text.rfind(dateLine, 0) == 0; }, kAnswer, &shown));
    EXPECT_EQ(shown.substr(dateLine.size()), "19-07-2006");
    const std::string opponentLine =
        "Flow: text " + SceneElementId("friendlymenu.mnu", "FriendlyOpponent") + " ";
    ASSERT_TRUE(game_->WaitForLineMatching(
        [&](const std::string& text) { return text.rfind(opponentLine, 0) == 0; }, kAnswer, &shown));
    EXPECT_EQ(shown.substr(opponentLine.size()), "No club chosen");
    const std::filesystem::path setup = Keep("friendly_setup");

    // The third club of the list clicked, then the venue's right arrow
    // (home): the screen names the club, its row's name turns yellow, and
    // no other row changes.
    const SceneBox list = SceneElementBox("friendlymenu.mnu", "PCSS_FRIENDLY_CLUBS");
    const int firstRow = list.y - list.h / 2 + 35;
    const int chosenRow = 2;
    Mouse(list.x, firstRow + 24 * chosenRow + 12, "1");
    WaitForInput();
    ASSERT_TRUE(game_->WaitForLineMatching(
        [&](const std::string& text) { return text.rfind(opponentLine, 0) == 0; }, kAnswer, &shown));
    EXPECT_NE(shown.substr(opponentLine.size()), "No club chosen");
    const SceneBox venue = SceneElementBox("friendlymenu.mnu", "FriendlyVenue");
    Mouse(venue.x + venue.w / 2 - 6, venue.y, "1");
    WaitForInput();
    const std::filesystem::path chosen = Keep("friendly_chosen");
    std::uint32_t width = 0, height = 0, width2 = 0, height2 = 0;
    const std::vector<std::uint32_t> before = ReadPng(setup.string(), width, height);
    const std::vector<std::uint32_t> after = ReadPng(chosen.string(), width2, height2);
    ASSERT_EQ(width, width2);
    ASSERT_EQ(height, height2);
    const std::uint32_t top = height > 512 ? static_cast<std::uint32_t>(ViewTop()) : 0;
    ASSERT_GE(height, top + 512);
    // The pixels of a row's band whose yellow (red and green over blue)
    // rose by more than 20.
    const auto yellower = [&](int row) {
        const auto yellow = [](std::uint32_t p) {
            return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF)) / 2 - static_cast<int>(p & 0xFF);
        };
        int count = 0;
        for (int y = firstRow + 24 * row + 3; y < firstRow + 24 * row + 21; ++y)
            for (int x = list.x - list.w / 2 + 4; x < list.x + list.w / 2 - 4; ++x) {
                const std::size_t at =
                    (top + static_cast<std::uint32_t>(y)) * width + static_cast<std::uint32_t>(x);
                count += yellow(after[at]) - yellow(before[at]) > 20 ? 1 : 0;
            }
        return count;
    };
    for (int row = 0; row < 8; ++row) {
        if (row == chosenRow) {
            // The strokes of a name: a few dozen pixels at least.
            EXPECT_GT(yellower(row), 40) << "the chosen row's name is not yellow";
        } else {
            EXPECT_EQ(yellower(row), 0) << "row " << row;
        }
    }

    ASSERT_EQ(Click("friendlymenu.mnu", "Arrange"), "inboxmenu.mnu") << game_->ErrorText();
    Keep("friendly_arranged");
    const std::string nextLine = "Flow: text " + SceneElementId("homemenu.mnu", "HomeNextMatch") + " ";
    ASSERT_EQ(Click("inboxmenu.mnu", "NavHome"), "homemenu.mnu");
    ASSERT_TRUE(game_->WaitForLineMatching(
        [&](const std::string& text) { return text.rfind(nextLine, 0) == 0; }, kAnswer, &shown));
    const std::string next = shown.substr(nextLine.size());
    EXPECT_EQ(next.rfind("Wed 19th Jul: ", 0), 0u) << next;
    EXPECT_NE(next.find(" (H), Friendly"), std::string::npos) << next;
    Keep("friendly_home");
}

}  // namespace
}  // namespace varnok::test
