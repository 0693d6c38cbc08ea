// What the player search's pop-up rows and a scout's SEND say, in the game's
// window under a virtual display, by the mouse and the keys: the right
// button on a search row opens its pop-up, whose rows stand at their size
// inside the window; ADD TO SHORTLIST (Return) and LOAN (a click) each leave
// their word at the search's foot, inside its box; SEND on a scout's search
// leaves his on the staff page. A screen entered again shows no word. The
// window's captures (xwd) are kept in the build folder (action_notice/).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/shell/kept_window_test.h"

namespace varnok::test {
namespace {

// A context pop-up's rows: a header of 34 and a footer of 42 around rows of
// 19; a player of another club has five.
constexpr std::int32_t kPopUpHeader = 34;
constexpr std::int32_t kPopUpRow = 19;
constexpr std::int32_t kPopUpFooter = 42;
constexpr std::int32_t kOtherPlayersRows = 5;
// Their order: the shortlist's row first, LOAN third.
constexpr std::int32_t kLoanRow = 2;
constexpr const char* kNotice = "ActionNotice";

class ActionNoticePlayTest : public KeptWindowTest {
protected:
    void SetUp() override { StartTracedGame("action_notice"); }

    // The next word the notice of `menuFile` shows ("(none)" when none
    // within the answer time).
    std::string NextWord(const std::string& menuFile) { return NextText(menuFile, kNotice); }

    // The box around every pixel that differs between two views in the rows
    // from `top` down: {left, top, right, bottom}, left > right when none.
    static std::vector<std::int32_t> Changed(const Screen& a, const Screen& b, std::int32_t top) {
        std::vector<std::int32_t> box = {a.width, a.height, -1, -1};
        if (a.pixels.size() != b.pixels.size()) return box;
        for (std::int32_t y = top; y < a.height; ++y)
            for (std::int32_t x = 0; x < a.width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) +
                                       static_cast<std::size_t>(x);
                if (a.pixels[at] == b.pixels[at]) continue;
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
            }
        return box;
    }
    // The word of `name` drawn between the two views lies inside its box
    // (the rows under the search's sheet, where nothing else changes).
    void ExpectWordInside(const Screen& before, const Screen& after, const std::string& menuFile,
                          std::int32_t from) {
        const SceneBox box = SceneElementBox(menuFile, kNotice);
        const std::vector<std::int32_t> changed = Changed(before, after, from);
        ASSERT_LE(changed[0], changed[2]) << "the word is not drawn";
        EXPECT_GE(changed[0], box.x - box.w / 2);
        EXPECT_LE(changed[2], box.x + box.w / 2);
        EXPECT_GE(changed[1], box.y - box.h / 2);
        EXPECT_LE(changed[3], box.y + box.h / 2);
    }
};

TEST_F(ActionNoticePlayTest, TheSearchPopUpsRowsAndTheScoutsSendSayWhatTheyDid) {
    ASSERT_EQ(Click("mainmenu.mnu", "QuickStart", kSlowAnswer), "homemenu.mnu") << game_->ErrorText();
    ASSERT_EQ(Click("homemenu.mnu", "NavSearch"), "playersearchmenu.mnu");
    const std::string search = "playersearchmenu.mnu";
    const SceneBox sheet = SceneElementBox(search, "PCSS_SEARCH");
    const int sheetFoot = sheet.y + sheet.h / 2;
    const int rowsTop =
        sheet.y - sheet.h / 2 + static_cast<int>(SceneKey(search, "PCSS_SEARCH", "m_title_height", 35));
    // The right button on the first row, and Backspace: the pop-up opened
    // and closed leaves the sheet focused on that row.
    EXPECT_EQ(ClickView(sheet.x - sheet.w / 2 + 50, rowsTop + 10, 3), 0);
    WaitForInput();
    Keys({"BackSpace"});
    const Screen blank = Keep("search");
    EXPECT_EQ(NextWord(search), "(none)") << "the search opens without a word";

    // The right button on it again: its pop-up, of five rows at their
    // size, inside the window.
    EXPECT_EQ(ClickView(sheet.x - sheet.w / 2 + 50, rowsTop + 10, 3), 0);
    const Screen popUp = Keep("search_pop_up");
    const std::vector<std::int32_t> menu = Changed(blank, popUp, 0);
    ASSERT_LE(menu[0], menu[2]) << "no pop-up";
    const std::int32_t menuHeight = kPopUpHeader + kOtherPlayersRows * kPopUpRow + kPopUpFooter;
    EXPECT_LE(menu[3] - menu[1] + 1, menuHeight)
        << "the pop-up's rows are taller than its rows of " << kPopUpRow;
    EXPECT_LT(menu[3], kViewHeight - 1) << "the pop-up reaches the window's foot";
    EXPECT_LT(menu[2], kViewWidth - 1);
    // ADD TO SHORTLIST, its first row, by Return.
    Keys({"Return"});
    const std::string added = NextWord(search);
    EXPECT_NE(added, "(none)");
    EXPECT_NE(added, " ");
    const Screen shortlisted = Keep("search_shortlisted");
    ExpectWordInside(blank, shortlisted, search, sheetFoot + 2);

    // LOAN, the third row of the same row's pop-up (opened where it opened
    // before), clicked.
    EXPECT_EQ(ClickView(sheet.x - sheet.w / 2 + 50, rowsTop + 10, 3), 0);
    Keep("search_pop_up_again");
    EXPECT_EQ(ClickView(menu[0] + 40, menu[1] + kPopUpHeader + kLoanRow * kPopUpRow + kPopUpRow / 2), 0);
    const std::string loan = NextWord(search);
    EXPECT_NE(loan, "(none)");
    EXPECT_NE(loan, added);
    ExpectWordInside(blank, Keep("search_loan"), search, sheetFoot + 2);
    ASSERT_EQ(Click(search, "NavHome"), "homemenu.mnu");
    // The word belonged to that visit: the search, entered again, has none.
    ASSERT_EQ(Click("homemenu.mnu", "NavSearch"), search);
    EXPECT_EQ(ChangedInside(blank, Keep("search_again"), SceneElementBox(search, kNotice)), 0)
        << "the search still shows its word";
    ASSERT_EQ(Click(search, "NavHome"), "homemenu.mnu");

    // A scout's search (his menu's fourth row), SEND: the staff page says
    // that he went.
    ASSERT_EQ(Click("homemenu.mnu", "NavStaff"), "staffmenu.mnu");
    const Screen staff = Keep("staff");
    OpenFirstScoutsMenu();
    WaitForInput();
    Keys({"Down", "Down", "Down", "Return"});
    ASSERT_EQ(EnteredMenu(kAnswer), "scoutsearchmenu.mnu") << game_->ErrorText();
    ASSERT_EQ(Click("scoutsearchmenu.mnu", "Send"), "staffmenu.mnu");
    const std::string sent = NextWord("staffmenu.mnu");
    EXPECT_NE(sent, "(none)");
    EXPECT_NE(sent, " ");
    const Screen told = Keep("staff_scout_sent");
    // The word stands inside its box: in the box's band, what changed
    // left of the general menus' button lies within it.
    const SceneBox box = SceneElementBox("staffmenu.mnu", kNotice);
    const SceneBox general = SceneElementBox("staffmenu.mnu", "ACTIVATOR_GENERAL_STAFF");
    std::int32_t inside = 0, outside = 0;
    for (std::int32_t y = box.y - box.h / 2; y <= box.y + box.h / 2 && y < told.height; ++y)
        for (std::int32_t x = 0; x < general.x - general.w / 2; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(told.width) +
                                   static_cast<std::size_t>(x);
            if (at >= told.pixels.size() || at >= staff.pixels.size() || staff.pixels[at] == told.pixels[at])
                continue;
            ++(x >= box.x - box.w / 2 && x <= box.x + box.w / 2 ? inside : outside);
        }
    EXPECT_GT(inside, 0) << "the staff page shows no word";
    EXPECT_EQ(outside, 0) << "the word leaves its box";

    // Home and back: the staff page, kept open, shows the word no more.
    ASSERT_EQ(Click("staffmenu.mnu", "NavHome"), "homemenu.mnu");
    ASSERT_EQ(Click("homemenu.mnu", "NavStaff"), "staffmenu.mnu");
    EXPECT_EQ(ChangedInside(staff, Keep("staff_again"), box), 0) << "the staff page still shows the word";
}

}  // namespace
}  // namespace varnok::test
