// The search screens' filters in the game's window under a virtual display,
// driven by the mouse and the keys: a click on a spinner's right arrow, and
// its Right key, list the rows again at once (the flow trace's "rows" line of the list follows the
// spinner's "text" line). On the staff search KIND stepped to SCOUT and AGE
// to 31 TO 40 each narrow the people listed; on the transfer news, after
// days played, GOALKEEPER narrows the moves listed. The screens' pictures
// (the game's own and the display's, xwd) are kept in the build folder
// (filter_play/).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/shell/game_process.h"
#include "tests/shell/wait_scale.h"
#include "tests/shell/xvfb_game_test.h"
#include "tests/support/png_bytes.h"
#include "tests/support/sample_data.h"

namespace varnok::test {
namespace {

constexpr auto kAnswer = std::chrono::seconds(5) * kWaitScale;
constexpr auto kSlowAnswer = std::chrono::seconds(60) * kWaitScale;
// The identifiers the trace names the elements by (their "id" in the scene
// sources).
constexpr const char* kStaffKind = "1442840577";
constexpr const char* kStaffAge = "1442840579";
constexpr const char* kStaffList = "1426063361";
constexpr const char* kNewsPosition = "1442840577";
// The days played before the news is read: the season's first moves.
constexpr int kDaysPlayed = 12;

class FilterPlayTest : public XvfbGameTest {
protected:
    void SetUp() override {
        StartGame({{"VARNOK_FLOW_TRACE", "1"}});
        if (IsSkipped() || HasFatalFailure()) return;
        kept_ = std::filesystem::path(TestOutputFolder()) / "filter_play";
        std::error_code error;
        std::filesystem::remove_all(kept_, error);
        std::filesystem::create_directories(kept_);
    }

    // The trace the game has written so far read (what a third of a second
    // brings), so that the next wait sees only what comes after it.
    void Drain() {
        game_->WaitForLineMatching([](const std::string&) { return false; }, std::chrono::milliseconds(300),
                                   nullptr);
    }
    // A click on the right arrow of the spinner `name` of `menuFile`; the
    // text the spinner then shows (from its trace line), empty when none
    // came.
    std::string ClickRight(const std::string& menuFile, const std::string& name, const std::string& id) {
        const SceneBox box = SceneElementBox(menuFile, name);
        EXPECT_GE(box.x, 0) << name << " is not in " << menuFile;
        const std::string lead = "Flow: text " + id + " ";
        std::string line;
        // The click after a picture written: the screen takes it, not the
        // moment a step before it still holds.
        EXPECT_FALSE(Shoot().empty());
        Drain();
        EXPECT_EQ(ClickView(box.x + box.w / 2 - 10, box.y), 0);
        if (!game_->WaitForLineMatching([&](const std::string& text) { return text.rfind(lead, 0) == 0; },
                                        kAnswer, &line))
            return {};
        return line.substr(lead.size());
    }
    // A click on the element `name` of `menuFile` once the screen takes
    // input (a picture written: Print Screen acts on the key's release),
    // where a click in the moment a menu ignores input after it is entered
    // would wait out `answer`; the menu entered.
    std::string Enter(const std::string& menuFile, const std::string& name, std::chrono::seconds answer,
                      int tries = 4) {
        EXPECT_FALSE(Shoot().empty());
        return ClickElement(menuFile, name, answer, tries);
    }
    // Right pressed on the focused spinner `id`; the text it then shows.
    std::string KeyRight(const std::string& id) {
        const std::string lead = "Flow: text " + id + " ";
        std::string line;
        EXPECT_FALSE(Shoot().empty());
        Drain();
        EXPECT_EQ(Xdotool({"key", "Right"}), 0);
        if (!game_->WaitForLineMatching([&](const std::string& text) { return text.rfind(lead, 0) == 0; },
                                        kAnswer, &line))
            return {};
        return line.substr(lead.size());
    }
    // The last row count the trace gave for the list `id` once every input
    // sent so far is taken (a picture written after it); -1 when none.
    int Rows(const std::string& id) {
        EXPECT_FALSE(Shoot().empty()) << game_->ErrorText();
        Drain();
        const std::string lead = "Flow: rows " + id + " ";
        const std::string& text = game_->ErrorText();
        const std::size_t at = text.rfind(lead);
        if (at == std::string::npos) return -1;
        return std::stoi(text.substr(at + lead.size()));
    }
    // The game's picture of its settled view and the display's (xwd) kept
    // under `name`.
    void Keep(const std::string& name) {
        const std::filesystem::path picture = Settle();
        ASSERT_FALSE(picture.empty()) << name << " never settled";
        std::filesystem::copy_file(picture, kept_ / (name + ".png"),
                                   std::filesystem::copy_options::overwrite_existing);
        const std::string xwd = FindProgram("xwd");
        if (xwd.empty()) return;
        GameProcess capture(xwd, {"-root", "-display", display_, "-out", (kept_ / (name + ".xwd")).string()},
                            {});
        EXPECT_EQ(capture.WaitForExit(kAnswer), 0);
    }
    // The hub opened with the middle button over home, then the keys:
    // `down` rows, Return, `subDown` rows, Return; the menu entered.
    std::string HubJump(int down, int subDown) {
        EXPECT_FALSE(Settle().empty()) << "the screen never settled";
        EXPECT_EQ(ClickView(320, 300, 2), 0);
        EXPECT_FALSE(Shoot().empty());
        std::vector<std::string> keys = {"key", "--delay", "60"};
        keys.insert(keys.end(), static_cast<std::size_t>(down), "Down");
        keys.push_back("Return");
        EXPECT_EQ(Xdotool(keys), 0);
        EXPECT_FALSE(Shoot().empty());
        keys = {"key", "--delay", "60"};
        keys.insert(keys.end(), static_cast<std::size_t>(subDown), "Down");
        keys.push_back("Return");
        EXPECT_EQ(Xdotool(keys), 0);
        return EnteredMenu(kAnswer);
    }

    std::filesystem::path kept_;
};

TEST_F(FilterPlayTest, ClicksOnTheSearchScreensSpinnersNarrowTheirListsAtOnce) {
    ASSERT_EQ(Enter("mainmenu.mnu", "QuickStart", kSlowAnswer, 2), "homemenu.mnu") << game_->ErrorText();

    // Transfers, staff: the staff search lists every kind at first.
    ASSERT_EQ(HubJump(2, 1), "staffsearchmenu.mnu") << game_->ErrorText();
    const int every = Rows(kStaffList);
    ASSERT_GT(every, 0) << game_->ErrorText();
    Keep("staff_any");
    // A click on KIND's right arrow, then its Right key to SCOUT.
    std::string kind = ClickRight("staffsearchmenu.mnu", "StaffKind", kStaffKind);
    EXPECT_EQ(kind, "COMMERCIAL MANAGER") << game_->ErrorText();
    for (int step = 0; step < 7 && kind != "SCOUT"; ++step) kind = KeyRight(kStaffKind);
    ASSERT_EQ(kind, "SCOUT") << game_->ErrorText();
    const int scouts = Rows(kStaffList);
    EXPECT_GT(scouts, 0);
    EXPECT_LT(scouts, every);
    Keep("staff_scouts");
    std::string age = ClickRight("staffsearchmenu.mnu", "StaffAge", kStaffAge);
    for (int step = 0; step < 3 && age != "31 TO 40"; ++step) age = KeyRight(kStaffAge);
    ASSERT_EQ(age, "31 TO 40") << game_->ErrorText();
    const int scoutsOfAge = Rows(kStaffList);
    EXPECT_LT(scoutsOfAge, scouts);
    Keep("staff_scouts_31_to_40");
    ASSERT_EQ(Enter("staffsearchmenu.mnu", "NavHome", kAnswer), "homemenu.mnu");

    // Days played, then history, transfer history: the transfer news.
    std::string menu = "homemenu.mnu";
    for (int day = 0; day < kDaysPlayed; ++day) {
        menu = Enter("homemenu.mnu", "NavNextDay", kSlowAnswer, 2);
        if (menu == "resultsmenu.mnu") menu = Enter("resultsmenu.mnu", "Continue", kAnswer);
        if (menu == "inboxmenu.mnu") menu = Enter("inboxmenu.mnu", "NavHome", kAnswer);
        ASSERT_EQ(menu, "homemenu.mnu") << game_->ErrorText();
    }
    ASSERT_EQ(HubJump(3, 0), "transfernewsmenu.mnu") << game_->ErrorText();
    const std::string newsList = "1426063361";
    const int moves = Rows(newsList);
    Keep("news_any");
    ASSERT_EQ(ClickRight("transfernewsmenu.mnu", "NewsPosition", kNewsPosition), "GOALKEEPER")
        << game_->ErrorText();
    const int keepers = Rows(newsList);
    EXPECT_GT(moves, 0);
    EXPECT_LT(keepers, moves);
    Keep("news_goalkeepers");
}

}  // namespace
}  // namespace varnok::test
