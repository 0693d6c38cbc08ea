// A list whose chosen row another list or a button works on keeps that row
// marked when the focus moves on: the club browser's and the scout's watch's
// league list once lost its highlight as soon as the clubs list took the
// focus, and nothing showed which league the clubs were of. Drawn on the
// sample game's screens and read back from the frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/base_system.h"
#include "base/object_types.h"
#include "frontend/front_end_words.h"
#include "frontend/menu_callbacks.h"
#include "people/club.h"
#include "tests/support/sample_game.h"
#include "tests/support/sample_scene_session.h"
#include "ui/elements/list_view.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {
namespace {

class ChosenRowTest : public test::SampleGameSceneSession {
protected:
    ui::UIP_LISTVIEW* Sheet(const char* name) {
        return dynamic_cast<ui::UIP_LISTVIEW*>(renderer_.Scene().FindElementByName(name));
    }
    // How far the drawn colour of the list's shown row `row` leans to
    // yellow, read near the right end of its first column (past its text).
    float Yellowness(ui::UIP_LISTVIEW& sheet, std::int32_t row) {
        const ui::UIP_COLUMN* column = sheet.GetColumn(0);
        const float x = -sheet.GetWidth() / 2.0f + static_cast<float>(column ? column->Width() : 0) - 6.0f;
        const float y = -sheet.GetHeight() / 2.0f + static_cast<float>(sheet.TitleHeight()) +
                        static_cast<float>(sheet.CellHeight()) * (static_cast<float>(row) + 0.5f);
        const ui::Float3 p = sheet.ScreenPoint(x, y);
        const std::uint32_t pixel =
            renderer_.Pixel(static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y));
        const float r = static_cast<float>((pixel >> 16) & 0xFFu);
        const float g = static_cast<float>((pixel >> 8) & 0xFFu);
        const float b = static_cast<float>(pixel & 0xFFu);
        return (r + g) / 2.0f - b;
    }
    // The list's cursor on shown row `row` (Down from the top, as the keys
    // move it), then the focus on `next`; a few frames drawn.
    void ChooseThenLeave(ui::UIP_LISTVIEW& sheet, std::int32_t row, ui::cUI_Element& next) {
        ui::cUI_FocusList& focus = renderer_.Scene().FocusList();
        focus.SetFocus(&sheet);
        renderer_.StepFrames(2);
        sheet.Home();
        for (std::int32_t i = 0; i < row; ++i) {
            sheet.OnDown(true, 1.0f);
            sheet.OnDown(false, 1.0f);
        }
        renderer_.StepFrames(2);
        ASSERT_EQ(sheet.GetCursorY(), row);
        focus.SetFocus(&next);
        renderer_.StepFrames(3);
        ASSERT_FALSE(sheet.HasFocus());
    }
};

TEST_F(ChosenRowTest, AListOthersWorkOnKeepsItsChosenRowMarkedWhenTheFocusMovesOn) {
    const struct {
        const char* screen;
        const char* list;
        const char* next;  // where the focus goes
    } cases[] = {
        {"CLUBBROWSERMENU", "PCSS_COMPETITIONS", "PCSS_CLUBS"},
        {"SCOUTWATCHMENU", "PCSS_COMPETITIONS", "PCSS_CLUBS"},
        {"SCOUTWATCHMENU", "PCSS_CLUBS", "Watch"},
    };
    const Club* own = refs::ToClub(world_->Users().GetCurrentClubRef());
    ASSERT_NE(own, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.list);
        Load((std::string("menus\\") + c.screen + ".mnb").c_str());
        renderer_.StepFrames(30);
        // The country spinner stepped on to the user's country, whose
        // leagues are listed.
        ui::cUI_Element* country = renderer_.Scene().FindElementByName("BrowserCountry");
        ASSERT_NE(country, nullptr);
        for (int step = 0; step < 20 && !(frontend::BrowserSettings.country == own->m_country); ++step) {
            country->OnRight(true, 1.0f);
            country->OnRight(false, 1.0f);
            renderer_.StepFrames(2);
        }
        ASSERT_EQ(frontend::BrowserSettings.country, own->m_country);
        renderer_.StepFrames(5);
        ui::UIP_LISTVIEW* sheet = Sheet(c.list);
        ui::cUI_Element* next = renderer_.Scene().FindElementByName(c.next);
        ASSERT_TRUE(sheet && next);
        ASSERT_GE(sheet->Rows().RowCount(), 2);
        // Each of the first two rows chosen in turn: the chosen one stands
        // out from the same row unchosen.
        ChooseThenLeave(*sheet, 0, *next);
        const float firstChosen = Yellowness(*sheet, 0);
        const float secondUnchosen = Yellowness(*sheet, 1);
        ChooseThenLeave(*sheet, 1, *next);
        const float firstUnchosen = Yellowness(*sheet, 0);
        const float secondChosen = Yellowness(*sheet, 1);
        EXPECT_GT(firstChosen, firstUnchosen + 10.0f);
        EXPECT_GT(secondChosen, secondUnchosen + 10.0f);
    }
}

}  // namespace
}  // namespace varnok
