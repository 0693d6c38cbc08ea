// Sweeps over every sample screen as a person uses it, on a new game on the
// sample data set with the user at club 1:
// - every list whose source can give more rows than the list shows (the
//   most rows it gives for any object of the world the screen can be
//   entered about, and for any row of the list it follows) shows its
//   scroll bar;
// - every focusable element shows its focus: the focus moved onto it
//   changes the picture inside its box;
// - a focused list's cursor row reads as dark text on its bright bar.
// VARNOK_SWEEP_PICTURES=<folder> keeps the cursor rows' frames there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/object_types.h"
#include "engine3d/core/raster.h"
#include "frontend/menu_callbacks.h"
#include "people/user_manager.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_game.h"
#include "tests/support/sample_scene_session.h"
#include "tests/support/text_layout.h"
#include "ui/elements/button.h"
#include "ui/elements/data_field.h"
#include "ui/elements/element.h"
#include "ui/elements/list_view.h"
#include "ui/elements/sheet_column.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/focus_list.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {
namespace {

std::string Listing(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// Every scene the sample set builds from its sources ("clubmenu.txt" is
// "menus\CLUBMENU.mnb"), by name.
std::vector<std::string> SampleScenes() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(test::SceneSourceFolder())) {
        if (entry.path().extension() != ".txt") continue;
        std::string stem = entry.path().stem().string();
        for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        names.push_back(stem);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every list element of a scene, children included.
void CollectSheets(ui::ElementList& list, std::vector<ui::UIP_LISTVIEW*>& sheets) {
    for (ui::ElementNode* node = list.First(); node; node = node->next) {
        if (!node->item) continue;
        if (auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(node->item)) sheets.push_back(sheet);
        CollectSheets(node->item->GetChildren(), sheets);
    }
}

class ScreenSweepsTest : public test::SampleGameSceneSession {
protected:
    // The objects a screen can be entered about: none (the user), and
    // every club, country, competition and cup of the world.
    std::vector<ObjectRef> EntryObjects() const {
        std::vector<ObjectRef> objects = {ObjectRef{}};
        for (std::uint16_t i = 1; i < 1000; ++i) {
            if (refs::ToClub(ObjectRef{i, ObjectType::kClub}))
                objects.push_back(ObjectRef{i, ObjectType::kClub});
            if (refs::ToCountry(ObjectRef{i, ObjectType::kCountry}))
                objects.push_back(ObjectRef{i, ObjectType::kCountry});
            if (refs::ToCompetition(ObjectRef{i, ObjectType::kLeagueDefinition}))
                objects.push_back(ObjectRef{i, ObjectType::kLeagueDefinition});
            // A cup's screen is entered about its cup.
            if (refs::ToCompetition(ObjectRef{i, ObjectType::kCupDefinition}))
                objects.push_back(ObjectRef{i, ObjectType::kCupDefinition});
        }
        return objects;
    }

    // The rows the sheet's source gives now, read again.
    std::int32_t ReadRows(ui::UIP_LISTVIEW& sheet) {
        // Each read as at the start of a frame, within that frame's budget.
        renderer_.System().DataRegistry().ResetFrameBudget();
        sheet.SetFlagA(ui::flag_a::kDataDirty, true);
        sheet.RefreshDataField();
        return sheet.Rows().RowCount();
    }

    // The most rows each list of every screen shows, by "SCREEN name": as
    // the screen opens, then read again for every object of `objects` it can
    // be entered about (lists that follow another list for every row of
    // the list they follow). `only`, when given, limits the screens.
    std::map<std::string, std::int32_t> MostRows(const std::vector<ObjectRef>& objects,
                                                 const std::set<std::string>* only = nullptr) {
        std::map<std::string, std::int32_t> found;
        for (const std::string& screen : SampleScenes()) {
            if (only && !only->count(screen)) continue;
            const std::string file = "menus\\" + screen + ".mnb";
            std::string error;
            if (!renderer_.Load(file.c_str(), &error)) continue;
            std::vector<ui::UIP_LISTVIEW*> sheets;
            CollectSheets(renderer_.Scene().Elements(), sheets);
            if (sheets.empty()) continue;
            std::map<ui::UIP_LISTVIEW*, std::int32_t> most;
            renderer_.StepFrames(5);
            for (ui::UIP_LISTVIEW* sheet : sheets) most[sheet] = sheet->Rows().RowCount();
            for (const ObjectRef& object : objects) {
                renderer_.Menu()->context = object;
                for (ui::UIP_LISTVIEW* sheet : sheets) {
                    if (!dynamic_cast<ui::UIP_LISTVIEW*>(sheet->GetNavStore().GetDataParent()))
                        most[sheet] = std::max(most[sheet], ReadRows(*sheet));
                }
                for (ui::UIP_LISTVIEW* sheet : sheets) {
                    auto* parent = dynamic_cast<ui::UIP_LISTVIEW*>(sheet->GetNavStore().GetDataParent());
                    if (!parent) continue;
                    const std::int32_t rows = ReadRows(*parent);
                    most[parent] = std::max(most[parent], rows);
                    for (std::int32_t row = 0; row < rows; ++row) {
                        parent->GoToRow(row);
                        most[sheet] = std::max(most[sheet], ReadRows(*sheet));
                    }
                }
            }
            for (ui::UIP_LISTVIEW* sheet : sheets)
                found[screen + " " + test::ElementName(sheet)] = most[sheet];
        }
        return found;
    }

    // The world made full for the lists a new game leaves empty, through
    // the game's own calls: a season's first two months played (the inbox,
    // the news, the cups' draws and results) and the user's shortlist
    // filled to its 100 places.
    void FillWorld() {
        for (std::int32_t day = 0; day < 60; ++day) {
            world_->Clock().SetTarget(world_->Clock().GetMinutes() + 1440);
            for (int run = 0; run < 16 && world_->Clock().GetTarget() != 0; ++run) world_->WorkerTick();
        }
        UserManager* user = CurrentUserManager();
        ASSERT_NE(user, nullptr);
        std::int32_t listed = 0;
        for (std::uint16_t i = 1; i < 2000 && listed < UserManager::kShortlistSize; ++i) {
            if (refs::ToPlayer(ObjectRef{i, ObjectType::kPlayer}))
                listed += user->AddToShortlist(ObjectRef{i, ObjectType::kPlayer}) >= 0 ? 1 : 0;
        }
        ASSERT_EQ(listed, UserManager::kShortlistSize);
    }
};

// A list that its source can fill past its visible rows scrolls and shows
// its bar: Port Aldine Town's club page once showed 8 of its 25 players with
// no bar and no sign of the others. The possible rows are those a new game
// gives for any object of the world; a list a new game leaves empty is
// read again in a full world (the inbox, the news, the shortlist, a
// scout's report, the day's results among them).
TEST_F(ScreenSweepsTest, EveryListThatCanHoldMoreRowsThanItShowsHasItsScrollBar) {
    const std::vector<ObjectRef> objects = EntryObjects();
    ASSERT_GT(objects.size(), 50u);
    std::map<std::string, std::int32_t> most = MostRows(objects);
    std::set<std::string> empty;
    for (const auto& [list, rows] : most) {
        if (rows == 0) empty.insert(list.substr(0, list.find(' ')));
    }
    FillWorld();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& [list, rows] : MostRows(objects, &empty)) most[list] = std::max(most[list], rows);

    std::vector<std::string> faults;
    std::vector<std::string> openEnded;
    std::int32_t lists = 0;
    std::int32_t longer = 0;
    for (const std::string& screen : SampleScenes()) {
        const std::string file = "menus\\" + screen + ".mnb";
        std::string error;
        if (!renderer_.Load(file.c_str(), &error)) continue;
        std::vector<ui::UIP_LISTVIEW*> sheets;
        CollectSheets(renderer_.Scene().Elements(), sheets);
        for (ui::UIP_LISTVIEW* sheet : sheets) {
            ++lists;
            const std::string list = screen + " " + test::ElementName(sheet);
            const std::int32_t rows = most[list];
            const std::int32_t visible = sheet->GetFocusDimY();
            const bool bar = (sheet->SheetFlags() & ui::UIP_LISTVIEW::kScrollBar) != 0;
            if (std::getenv("VARNOK_LAYOUT_DUMP"))
                std::printf("%s rows %d visible %d bar %d\n", list.c_str(), rows, visible, bar ? 1 : 0);
            // The bar stands beside the sheet's right edge, 16 units wide.
            const float barRight = sheet->GetWorldPosition(false).x + sheet->GetWidth() / 2.0f + 16.0f;
            if (bar && barRight > 640.5f)
                faults.push_back(list + ": its scroll bar passes the screen's edge");
            // A list that even the full world leaves empty (no fixture
            // list of a test scene, no honours before a season's end) has a
            // source the game fills later: it counts as longer than any
            // screen.
            if (rows == 0) openEnded.push_back(list);
            if (rows != 0 && rows <= visible) continue;
            ++longer;
            if (!bar) {
                faults.push_back(
                    list + ": " +
                    (rows == 0 ? std::string("an open-ended list") : std::to_string(rows) + " rows") +
                    " in " + std::to_string(visible) + " visible, and no scroll bar");
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << Listing(faults);
    // The squad, the tables, the club page and the browser's clubs among them.
    EXPECT_GE(lists, 15);
    EXPECT_GE(longer, 4);
    // The full world filled the inbox, the news and the shortlist among
    // those a new game leaves empty.
    std::int32_t emptyOnANewGame = 0;
    for (const auto& [list, rows] : most)
        emptyOnANewGame += empty.count(list.substr(0, list.find(' '))) ? 1 : 0;
    EXPECT_GE(emptyOnANewGame - static_cast<std::int32_t>(openEnded.size()), 3)
        << "still empty in the full world:\n"
        << Listing(openEnded);
}

// Where an element draws itself on the frame: its box (a button's anchored
// by its left-right fix, its height the title row's when it keeps none)
// with a margin of 4 units for a frame drawn around it, in the frame's
// pixels.
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};
PixelBox ElementPixels(const ui::cUI_Element& element, int width, int height) {
    const ui::Float3 p = element.GetWorldPosition(false);
    const float w = element.GetScaledWidth();
    const float h = element.GetScaledHeight() > 0.0f ? element.GetScaledHeight() : 24.0f;
    float left = p.x - w / 2.0f;
    if (const auto* button = dynamic_cast<const ui::UIP_BUTTON*>(&element)) left = p.x - button->AnchorX();
    const float sx = static_cast<float>(width) / ui::cUI_System::kVirtualWidth;
    const float sy = static_cast<float>(height) / ui::cUI_System::kVirtualHeight;
    PixelBox box;
    box.left = std::clamp(static_cast<int>((left - 4.0f) * sx), 0, width);
    box.right = std::clamp(static_cast<int>((left + w + 4.0f) * sx), 0, width);
    box.top = std::clamp(static_cast<int>((p.y - h / 2.0f - 4.0f) * sy), 0, height);
    box.bottom = std::clamp(static_cast<int>((p.y + h / 2.0f + 4.0f) * sy), 0, height);
    return box;
}

bool SameInside(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int width,
                const PixelBox& box) {
    if (a.size() != b.size()) return false;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            const std::size_t i =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
            if (a[i] != b[i]) return false;
        }
    }
    return true;
}

// The screens entered about an object (the others about the user).
ObjectRef EntryObject(const std::string& screen) {
    if (screen == "PLAYERMENU" || screen == "BIDMADEMENU") return ObjectRef{1, ObjectType::kPlayer};
    if (screen == "CLUBMENU") return ObjectRef{2, ObjectType::kClub};
    return ObjectRef{};
}

// The focus moved over every focusable element of every screen, in the
// focus list's order: each time the picture inside the element's box
// differs from the one with the focus on the element before it (the first
// against the last). The training grid's day slots and session kinds once
// took the focus without a pixel changing.
TEST_F(ScreenSweepsTest, EveryFocusableElementShowsItsFocus) {
    std::vector<std::string> faults;
    std::int32_t swept = 0;
    for (const std::string& screen : SampleScenes()) {
        const std::string file = "menus\\" + screen + ".mnb";
        std::string error;
        if (!renderer_.Load(file.c_str(), &error)) continue;
        if (renderer_.Menu()) renderer_.Menu()->context = EntryObject(screen);
        renderer_.StepFrames(30);
        ui::cUI_FocusList& list = renderer_.Scene().FocusList();
        list.Refresh(&renderer_.Scene());
        const std::int32_t count = list.Count();
        if (count < 2) continue;
        engine::EngineRaster* frame = renderer_.FrameBuffer();
        ASSERT_NE(frame, nullptr);
        const int width = frame->width;
        const int height = frame->height;
        std::vector<ui::cUI_Element*> elements;
        for (std::int32_t i = 0; i < count; ++i) elements.push_back(list.At(i));
        auto focusOn = [&](std::int32_t i) {
            list.SetFocus(elements[static_cast<std::size_t>(i)]);
            ui::ResetUIPulse();
            renderer_.StepFrames(2);
            return renderer_.ReadFrame();
        };
        std::vector<std::uint32_t> before = focusOn(count - 1);
        for (std::int32_t i = 0; i < count; ++i) {
            const std::vector<std::uint32_t> now = focusOn(i);
            ui::cUI_Element* element = elements[static_cast<std::size_t>(i)];
            ++swept;
            if (list.Focused() != element) {
                faults.push_back(screen + " " + test::ElementName(element) + ": does not take the focus");
            } else if (SameInside(before, now, width, ElementPixels(*element, width, height))) {
                faults.push_back(screen + " " + test::ElementName(element) + ": its focus changes no pixel");
            }
            before = now;
        }
    }
    EXPECT_TRUE(faults.empty()) << Listing(faults);
    // The training grid alone has 54.
    EXPECT_GT(swept, 100);
}

// A list's full-width cursor row, with the list focused, reads as dark text
// on its bright bar: the inbox's cursor row was once white on yellow. Only
// the text columns are looked at (a picture column keeps its colours).
TEST_F(ScreenSweepsTest, EveryCursorRowsTextStandsApartFromItsBar) {
    // Ten days bring the inbox its messages.
    for (std::int32_t day = 0; day < 10; ++day) {
        world_->Clock().SetTarget(world_->Clock().GetMinutes() + 1440);
        for (int run = 0; run < 16 && world_->Clock().GetTarget() != 0; ++run) world_->WorkerTick();
    }
    std::int32_t looked = 0;
    for (const std::string& screen : SampleScenes()) {
        const std::string file = "menus\\" + screen + ".mnb";
        std::string error;
        if (!renderer_.Load(file.c_str(), &error)) continue;
        renderer_.StepFrames(30);
        std::vector<ui::UIP_LISTVIEW*> sheets;
        CollectSheets(renderer_.Scene().Elements(), sheets);
        for (ui::UIP_LISTVIEW* sheet : sheets) {
            if (!sheet->IsFullWidthCursor() || !sheet->IsShown() || sheet->Rows().RowCount() < 2) continue;
            ui::cUI_FocusList& list = renderer_.Scene().FocusList();
            list.SetFocus(sheet);
            sheet->OnDown(true, 1.0f);
            sheet->OnDown(false, 1.0f);
            renderer_.StepFrames(3);
            ASSERT_TRUE(sheet->HasFocus()) << screen;
            const std::vector<std::uint32_t> frame = renderer_.ReadFrame();
            if (const char* keep = std::getenv("VARNOK_SWEEP_PICTURES"))
                renderer_.SavePng((std::string(keep) + "/" + screen + "_cursor_row.png").c_str(), nullptr);
            const int width = renderer_.FrameBuffer()->width;
            const float scale = static_cast<float>(width) / ui::cUI_System::kVirtualWidth;
            const ui::Float3 p = sheet->GetWorldPosition(false);
            const float top = p.y - sheet->GetHeight() / 2.0f + static_cast<float>(sheet->TitleHeight()) +
                              static_cast<float>(sheet->GetCursorY() * sheet->CellHeight());
            float x = p.x - sheet->GetWidth() / 2.0f;
            int bar = 0, light = 0, dark = 0;
            for (std::int32_t i = 0; i < sheet->ColumnCount(); ++i) {
                ui::UIP_COLUMN* column = sheet->GetColumn(i);
                if (!column) continue;
                const bool text = dynamic_cast<const ui::UIP_TEXT_FIELD*>(column->Template()) != nullptr;
                for (int py = static_cast<int>((top + 3.0f) * scale);
                     text &&
                     py < static_cast<int>((top + static_cast<float>(sheet->CellHeight()) - 3.0f) * scale);
                     ++py) {
                    for (int px = static_cast<int>((x + 3.0f) * scale);
                         px < static_cast<int>((x + static_cast<float>(column->Advance()) - 8.0f) * scale);
                         ++px) {
                        const std::uint32_t c = frame[static_cast<std::size_t>(py) * width + px];
                        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                        if (r > 200 && g > 200 && b < 100) ++bar;
                        if (r > 200 && g > 200 && b > 170) ++light;
                        if (r < 90 && g < 90 && b < 90) ++dark;
                    }
                }
                x += static_cast<float>(column->Advance());
            }
            ++looked;
            EXPECT_GT(bar, 100) << screen << " " << test::ElementName(sheet) << ": no bright cursor bar";
            EXPECT_GT(dark, 20) << screen << " " << test::ElementName(sheet) << ": no dark text on the bar";
            EXPECT_EQ(light, 0) << screen << " " << test::ElementName(sheet)
                                << ": light text on the bright bar";
        }
    }
    // The inbox.
    EXPECT_GE(looked, 1);
}

}  // namespace
}  // namespace varnok
