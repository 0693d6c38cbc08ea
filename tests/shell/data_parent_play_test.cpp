// The club browser and a scout's WATCH CLUB in the game's window under a
// virtual display, by the mouse and the keys: the clubs follow the league
// chosen at once, whether it was clicked or moved to with a key. A click on
// Division Two, then Up to Division One: the club opened from the first row
// (the club browser) or watched from the third (WATCH CLUB) plays in
// Division One, and WATCH says on the staff page whom the scout went to
// watch. The window's captures (xwd) are kept in the build folder
// (data_parent_play/).

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/kept_window_test.h"
#include "tests/support/sample_data.h"

namespace varnok::test {
namespace {

// Albrenn's Division One (definition 1 of the sample world; Division Two is 5).
constexpr int kDivisionOne = 1;

// The league of each club of the sample world by name, from its source
// (data/world/clubs.txt: the third field the league, the last the name).
std::map<std::string, int> LeaguesByClubName() {
    std::map<std::string, int> leagues;
    std::ifstream in(std::filesystem::path(SourceDataFolder()) / "world" / "clubs.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, '|')) {
            const auto first = field.find_first_not_of(' ');
            const auto last = field.find_last_not_of(' ');
            fields.push_back(first == std::string::npos ? "" : field.substr(first, last - first + 1));
        }
        if (fields.size() >= 14) leagues[fields.back()] = std::stoi(fields[2]);
    }
    return leagues;
}

class DataParentPlayTest : public KeptWindowTest {
protected:
    void SetUp() override { StartTracedGame("data_parent_play"); }

    // Keys sent once the input before is taken, 60 ms apart, and taken.
    void KeysTaken(const std::vector<std::string>& keys) {
        WaitForInput();
        Keys(keys, 60);
        WaitForInput();
    }
    // The hub opened with the middle button over home, then the keys:
    // `down` rows, Return, `subDown` rows, Return; the menu entered.
    std::string HubJump(int down, int subDown) {
        EXPECT_FALSE(Settle().empty()) << "the screen never settled";
        EXPECT_EQ(ClickView(320, 300, 2), 0);
        WaitForInput();
        std::vector<std::string> keys = {"key", "--delay", "60"};
        keys.insert(keys.end(), static_cast<std::size_t>(down), "Down");
        keys.push_back("Return");
        EXPECT_EQ(Xdotool(keys), 0);
        WaitForInput();
        keys = {"key", "--delay", "60"};
        keys.insert(keys.end(), static_cast<std::size_t>(subDown), "Down");
        keys.push_back("Return");
        EXPECT_EQ(Xdotool(keys), 0);
        return EnteredMenu(kAnswer);
    }
    // The country spinner's right arrow clicked until it shows `country`.
    void ChooseCountry(const std::string& menuFile, const std::string& country) {
        const SceneBox box = SceneElementBox(menuFile, "BrowserCountry");
        std::string shown;
        auto upper = [](std::string text) {
            for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return text;
        };
        // The text it opened with, then a click at a time, each answered.
        shown = NextText(menuFile, "BrowserCountry");
        for (int step = 0; step < 12 && upper(shown) != country; ++step) {
            WaitForInput();
            game_->WaitForLineMatching([](const std::string&) { return false; },
                                       std::chrono::milliseconds(300), nullptr);
            EXPECT_EQ(ClickView(box.x + box.w / 2 - 10, box.y), 0);
            shown = NextText(menuFile, "BrowserCountry");
        }
        ASSERT_EQ(upper(shown), country) << game_->ErrorText();
    }
    // The centre of the first column of a list's row `row`.
    void ClickRow(const std::string& menuFile, const std::string& list, int row) {
        const SceneBox box = SceneElementBox(menuFile, list);
        const int title = static_cast<int>(SceneKey(menuFile, list, "m_title_height", 35));
        const int cell = static_cast<int>(SceneKey(menuFile, list, "m_cell_height", 24));
        WaitForInput();
        EXPECT_EQ(ClickView(box.x - box.w / 2 + 40, box.y - box.h / 2 + title + cell * row + cell / 2), 0);
        WaitForInput();
    }
};

TEST_F(DataParentPlayTest, TheClubsFollowTheLeagueClickedOrMovedToByKey) {
    const std::map<std::string, int> leagues = LeaguesByClubName();
    ASSERT_GT(leagues.size(), 20u);
    ASSERT_EQ(Click("mainmenu.mnu", "QuickStart", kSlowAnswer), "homemenu.mnu") << game_->ErrorText();

    // The club group's club browser; Albrenn, a click on Division Two, Up
    // to Division One.
    const std::string browser = "clubbrowsermenu.mnu";
    ASSERT_EQ(HubJump(1, 1), browser) << game_->ErrorText();
    ChooseCountry(browser, "ALBRENN");
    const SceneBox clubs = SceneElementBox(browser, "PCSS_CLUBS");
    ClickRow(browser, "PCSS_COMPETITIONS", 1);
    const Screen second = Keep("browser_division_two_clicked");
    KeysTaken({"Up"});
    const Screen first = Keep("browser_division_one_by_key");
    EXPECT_GT(ChangedInside(second, first, clubs), 0) << "the clubs stayed as they were";
    KeysTaken({"Down"});
    EXPECT_EQ(ChangedInside(second, Keep("browser_division_two_by_key"), clubs), 0)
        << "Division Two by key lists other clubs than by a click";
    KeysTaken({"Up"});
    // The first club's page: a club of Division One.
    ClickRow(browser, "PCSS_CLUBS", 0);
    ASSERT_EQ(EnteredMenu(kAnswer), "clubmenu.mnu") << game_->ErrorText();
    const std::string club = NextText("clubmenu.mnu", "Title");
    ASSERT_TRUE(leagues.count(club)) << club;
    EXPECT_EQ(leagues.at(club), kDivisionOne) << club;
    Keep("club_page");
    ASSERT_EQ(Click("clubmenu.mnu", "NavHome"), "homemenu.mnu");

    // The first scout's WATCH CLUB (his menu's fifth row): Albrenn, a click
    // on Division Two, Up to Division One, a click on the third club, WATCH.
    ASSERT_EQ(Click("homemenu.mnu", "NavStaff"), "staffmenu.mnu");
    OpenFirstScoutsMenu();
    KeysTaken({"Down", "Down", "Down", "Down", "Return"});
    const std::string watch = "scoutwatchmenu.mnu";
    ASSERT_EQ(EnteredMenu(kAnswer), watch) << game_->ErrorText();
    ChooseCountry(watch, "ALBRENN");
    ClickRow(watch, "PCSS_COMPETITIONS", 1);
    const Screen watchSecond = Keep("watch_division_two_clicked");
    KeysTaken({"Up"});
    EXPECT_GT(
        ChangedInside(watchSecond, Keep("watch_division_one_by_key"), SceneElementBox(watch, "PCSS_CLUBS")),
        0)
        << "the clubs stayed as they were";
    ClickRow(watch, "PCSS_CLUBS", 2);
    Keep("watch_third_club");
    ASSERT_EQ(Click(watch, "Watch"), "staffmenu.mnu") << game_->ErrorText();
    const std::string word = NextText("staffmenu.mnu", "ActionNotice");
    const std::string lead = "Scout gone to watch ";
    ASSERT_EQ(word.rfind(lead, 0), 0u) << word;
    const std::string watched = word.substr(lead.size(), word.rfind('.') - lead.size());
    ASSERT_TRUE(leagues.count(watched)) << watched;
    EXPECT_EQ(leagues.at(watched), kDivisionOne) << watched;
    Keep("staff_scout_watching");
}

}  // namespace
}  // namespace varnok::test
