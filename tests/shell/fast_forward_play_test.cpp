// FAST FWD in the game's window under a virtual display, clicked with the
// mouse after the quick start: each run comes back to home on the eve of
// the match home names as NEXT MATCH, whatever its competition, so that the
// club's cup matches stop it as its league matches do. Home's date and NEXT
// MATCH are read from the flow trace (the texts the screen comes to show);
// the pictures of home after each stop are kept in the build folder
// (fast_forward_play/).

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "tests/shell/game_process.h"
#include "tests/shell/wait_scale.h"
#include "tests/shell/xvfb_game_test.h"
#include "tests/support/sample_data.h"

namespace varnok::test {
namespace {

constexpr auto kAnswer = std::chrono::seconds(5) * kWaitScale;
// A click that makes a world or passes days is answered once that work is done.
constexpr auto kSlowAnswer = std::chrono::seconds(90) * kWaitScale;
// Fast-forwards tried before one stops on the eve of a match outside the
// competition of the first stop (the club's league).
constexpr int kStopsTried = 12;

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<int, 12> kMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int MonthNumber(const std::string& name) {
    for (std::size_t m = 0; m < kMonths.size(); ++m)
        if (name == kMonths[m]) return static_cast<int>(m) + 1;
    return 0;
}

// A day of the year as (month, day); {0, 0} when the text is not a date.
struct Day {
    int month = 0;
    int day = 0;
    bool operator==(const Day&) const = default;
};

// Home's date, "Fri. 04.Aug.2006": the day after it.
Day DayAfter(const std::string& date) {
    char month[8] = {};
    int day = 0;
    int year = 0;
    if (std::sscanf(date.c_str(), "%*[^ ] %d.%3[A-Za-z].%d", &day, month, &year) != 3) return {};
    const int m = MonthNumber(month);
    if (m == 0) return {};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    const int length = kMonthDays[static_cast<std::size_t>(m - 1)] + (m == 2 && leap ? 1 : 0);
    if (day < length) return {m, day + 1};
    return {m % 12 + 1, 1};
}

// NEXT MATCH, "Sat 5th Aug: Northbridge (H), Premier Division": its day.
Day MatchDay(const std::string& match) {
    char month[8] = {};
    int day = 0;
    if (std::sscanf(match.c_str(), "%*s %d%*[a-z] %3[A-Za-z]:", &day, month) != 2) return {};
    return {MonthNumber(month), day};
}

// The competition NEXT MATCH names: what follows its last ", ".
std::string Competition(const std::string& match) {
    const std::size_t at = match.rfind(", ");
    return at == std::string::npos ? std::string() : match.substr(at + 2);
}

class FastForwardPlayTest : public XvfbGameTest {
protected:
    void SetUp() override {
        StartGame({{"VARNOK_FLOW_TRACE", "1"}});
        if (IsSkipped() || HasFatalFailure()) return;
        kept_ = std::filesystem::path(TestOutputFolder()) / "fast_forward_play";
        std::error_code error;
        std::filesystem::remove_all(kept_, error);
        std::filesystem::create_directories(kept_);
        dateId_ = SceneElementId("homemenu.mnu", "HomeDate");
        matchId_ = SceneElementId("homemenu.mnu", "HomeNextMatch");
    }

    // Keeps the texts the trace says an element came to show; true for an
    // "entered menu" line.
    bool Read(const std::string& line) {
        static const std::string kText = "Flow: text ";
        if (line.rfind(kText, 0) == 0) {
            const std::size_t space = line.find(' ', kText.size());
            if (space != std::string::npos)
                shown_[line.substr(kText.size(), space - kText.size())] = line.substr(space + 1);
            return false;
        }
        return line.rfind("Flow: entered menu ", 0) == 0;
    }
    // The menu the chart enters next, the texts traced meanwhile kept.
    std::string NextMenu(std::chrono::seconds wait) {
        std::string line;
        if (!game_->WaitForLineMatching([this](const std::string& text) { return Read(text); }, wait, &line))
            return {};
        return line.substr(line.find_last_of(' ') + 1);
    }
    // The texts traced within `wait` kept (no line ends the wait early).
    void ReadFor(std::chrono::seconds wait) {
        game_->WaitForLineMatching(
            [this](const std::string& text) {
                Read(text);
                return false;
            },
            wait, nullptr);
    }
    // A left click on the element `name` of the open menu `menuFile`: the
    // menu the chart enters then (sent again when a menu's first moments
    // ignored it).
    std::string Click(const std::string& menuFile, const std::string& name,
                      std::chrono::seconds wait = kAnswer, int tries = 3) {
        const SceneBox at = SceneElementBox(menuFile, name);
        EXPECT_GE(at.x, 0) << name << " is not in " << menuFile;
        Shoot();
        for (int attempt = 0; at.x >= 0 && attempt < tries; ++attempt) {
            EXPECT_EQ(ClickView(at.x, at.y), 0);
            const std::string entered = NextMenu(wait);
            if (!entered.empty()) return entered;
        }
        return {};
    }
    // Back on home from the menu a day left open.
    std::string Home(std::string menu) {
        if (menu == "resultsmenu.mnu") menu = Click(menu, "Continue");
        if (menu != "homemenu.mnu" && !menu.empty()) menu = Click(menu, "NavHome");
        return menu;
    }
    std::string Shown(const std::string& id) const {
        const auto at = shown_.find(id);
        return at == shown_.end() ? std::string() : at->second;
    }

    std::filesystem::path kept_;
    std::string dateId_;
    std::string matchId_;
    std::map<std::string, std::string> shown_;
};

TEST_F(FastForwardPlayTest, FastForwardStopsOnTheEveOfTheMatchHomeNamesInAnyCompetition) {
    ASSERT_FALSE(dateId_.empty());
    ASSERT_FALSE(matchId_.empty());
    ASSERT_EQ(Click("mainmenu.mnu", "QuickStart", kSlowAnswer, 2), "homemenu.mnu") << game_->ErrorText();
    ReadFor(kAnswer);

    std::set<std::string> competitions;
    for (int stop = 0; stop < kStopsTried && competitions.size() < 2; ++stop) {
        SCOPED_TRACE("stop " + std::to_string(stop));
        const std::string dateBefore = Shown(dateId_);
        ASSERT_EQ(Click("homemenu.mnu", "NavFastForward", kSlowAnswer, 2), "fastforwardmenu.mnu")
            << game_->ErrorText();
        ASSERT_EQ(NextMenu(kSlowAnswer), "homemenu.mnu") << game_->ErrorText();
        // Home's texts follow its entry.
        for (int wait = 0; wait < 10 && Shown(dateId_) == dateBefore; ++wait)
            ReadFor(std::chrono::seconds(1));
        ReadFor(std::chrono::seconds(2));
        const std::string date = Shown(dateId_);
        const std::string match = Shown(matchId_);
        ASSERT_NE(date, dateBefore) << "fast-forward passed no day";
        const Day eve = DayAfter(date);
        ASSERT_NE(eve.month, 0) << date;
        EXPECT_EQ(MatchDay(match), eve) << "home on " << date << " names " << match;
        ASSERT_FALSE(Competition(match).empty()) << match;
        competitions.insert(Competition(match));
        Shoot();
        const std::filesystem::path picture = Shoot();
        ASSERT_FALSE(picture.empty());
        std::filesystem::copy_file(picture, kept_ / ("home_stop_" + std::to_string(stop) + ".png"),
                                   std::filesystem::copy_options::overwrite_existing);
        if (HasFailure()) return;
        // The match day (its message in the inbox), then the day that plays
        // it unwatched: home names the next match.
        for (int day = 0; day < 2; ++day) {
            const std::string after = Home(Click("homemenu.mnu", "NavNextDay", kSlowAnswer, 2));
            ASSERT_EQ(after, "homemenu.mnu") << game_->ErrorText();
        }
        ReadFor(std::chrono::seconds(2));
    }
    EXPECT_GE(competitions.size(), 2u)
        << "every fast-forward stopped before a match of one competition: " << *competitions.begin();
}

}  // namespace
}  // namespace varnok::test

namespace varnok::test {
namespace {

// Home's notice and its first frame after a load from home, in the window:
// a game saved in slot 1, three days on and saved in slot 2 (home says so),
// then slot 1 loaded from home's LOAD. Home comes back on the loaded game:
// its date, no word of the slot-2 save; its first pictures as it fades in
// and the settled one are kept (fast_forward_play/home_after_load*.png,
// beside home_before_load.png).
TEST_F(FastForwardPlayTest, HomeAfterALoadFromHomeShowsTheLoadedGame) {
    ASSERT_FALSE(dateId_.empty());
    const std::string noticeId = SceneElementId("homemenu.mnu", "HomeNotice");
    const std::string slotId = SceneElementId("savemenu.mnu", "SlotList");
    ASSERT_FALSE(noticeId.empty());
    ASSERT_EQ(Click("mainmenu.mnu", "QuickStart", kSlowAnswer, 2), "homemenu.mnu") << game_->ErrorText();
    ReadFor(kAnswer);
    ASSERT_EQ(Click("homemenu.mnu", "NavSave", kSlowAnswer, 2), "savemenu.mnu");
    ASSERT_EQ(Click("savemenu.mnu", "Save", kSlowAnswer, 2), "homemenu.mnu") << game_->ErrorText();
    ReadFor(std::chrono::seconds(2));
    const std::string savedDate = Shown(dateId_);
    for (int day = 0; day < 3; ++day)
        ASSERT_EQ(Home(Click("homemenu.mnu", "NavNextDay", kSlowAnswer, 2)), "homemenu.mnu")
            << game_->ErrorText();
    // Slot 2: a click on the slot list's right arrow.
    const SceneBox slots = SceneElementBox("savemenu.mnu", "SlotList");
    ASSERT_EQ(Click("homemenu.mnu", "NavSave", kSlowAnswer, 2), "savemenu.mnu");
    ReadFor(std::chrono::seconds(1));
    Shoot();
    EXPECT_EQ(ClickView(slots.x + slots.w / 2 - 8, slots.y), 0);
    for (int wait = 0; wait < 10 && Shown(slotId) != "2"; ++wait) ReadFor(std::chrono::seconds(1));
    ASSERT_EQ(Shown(slotId), "2");
    ASSERT_EQ(Click("savemenu.mnu", "Save", kSlowAnswer, 2), "homemenu.mnu") << game_->ErrorText();
    for (int wait = 0; wait < 10 && Shown(noticeId) != "Game saved in slot 2."; ++wait)
        ReadFor(std::chrono::seconds(1));
    ASSERT_EQ(Shown(noticeId), "Game saved in slot 2.");
    ASSERT_NE(Shown(dateId_), savedDate);
    const std::filesystem::path before = Shoot();
    ASSERT_FALSE(before.empty());
    std::filesystem::copy_file(before, kept_ / "home_before_load.png",
                               std::filesystem::copy_options::overwrite_existing);
    // Slot 1 loaded from home: the load screen opens on slot 2, its list's
    // left arrow clicked.
    const SceneBox loadSlots = SceneElementBox("loadmenu.mnu", "SlotList");
    ASSERT_EQ(Click("homemenu.mnu", "NavLoad", kSlowAnswer, 2), "loadmenu.mnu");
    ReadFor(std::chrono::seconds(1));
    Shoot();
    EXPECT_EQ(ClickView(loadSlots.x - loadSlots.w / 2 + 8, loadSlots.y), 0);
    const std::string loadSlotId = SceneElementId("loadmenu.mnu", "SlotList");
    for (int wait = 0; wait < 10 && Shown(loadSlotId) != "1"; ++wait) ReadFor(std::chrono::seconds(1));
    ASSERT_EQ(Shown(loadSlotId), "1");
    ASSERT_EQ(Click("loadmenu.mnu", "Load", kSlowAnswer, 2), "homemenu.mnu") << game_->ErrorText();
    // Its first pictures (home fades in on the loaded game), then the
    // settled one.
    for (int shot = 0; shot < 3; ++shot) {
        const std::filesystem::path fading = Shoot();
        ASSERT_FALSE(fading.empty());
        std::filesystem::copy_file(fading, kept_ / ("home_after_load_" + std::to_string(shot) + ".png"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const std::filesystem::path after = Settle();
    ASSERT_FALSE(after.empty());
    std::filesystem::copy_file(after, kept_ / "home_after_load.png",
                               std::filesystem::copy_options::overwrite_existing);
    ReadFor(std::chrono::seconds(2));
    EXPECT_EQ(Shown(dateId_), savedDate);
    EXPECT_NE(Shown(noticeId), "Game saved in slot 2.");
}

}  // namespace
}  // namespace varnok::test
