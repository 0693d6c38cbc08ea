// A spreadsheet read from a binary scene record and drawn through the
// software device over the sample data: a page with a text, a bar and an
// icon column showing 30 rows from the data-binding registry. Pixel probes
// in each kind of cell; the frame is kept as "list_view.png" in the build
// folder for a person to look at.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/byte_io.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_scene_session.h"
#include "ui/elements/list_view.h"
#include "ui/elements/sheet_hooks.h"
#include "ui/elements/tree_menu_page.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_loader.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {
namespace {

std::int32_t R(std::uint32_t p) {
    return static_cast<std::int32_t>((p >> 16) & 0xFF);
}
std::int32_t G(std::uint32_t p) {
    return static_cast<std::int32_t>((p >> 8) & 0xFF);
}
std::int32_t B(std::uint32_t p) {
    return static_cast<std::int32_t>(p & 0xFF);
}

std::string OutputPath(const char* name) {
    return test::TestOutputFolder() + "/" + name;
}

constexpr std::int32_t kSheetContext = 5;
constexpr std::int32_t kCellContext = 6;
constexpr std::int32_t kRowsField = 40;
// Indices no field of the game's registrars takes, so the test's own
// callbacks answer the cells.
constexpr std::int32_t kNameField = 308;
constexpr std::int32_t kBarField = 309;
constexpr std::int32_t kIconField = 310;

// Thirty player rows (500 + row) unless a test asks for fewer.
std::int32_t g_rows = 30;
std::int32_t Rows(cUI_FieldRequest* request) {
    if (!request->source || !request->source->CreateRowSource(1)) return 0;
    RefList* refs = request->source->GetRefRows();
    refs->Allocate(static_cast<std::uint32_t>(g_rows) + 1);
    for (std::int32_t i = 0; i < g_rows; ++i) refs->Add(ObjectRef(static_cast<std::uint16_t>(500 + i), 3));
    return 1;
}

// "player <index>" in lower case (the column forces upper case).
std::int32_t Name(cUI_FieldRequest* request) {
    char text[32];
    std::snprintf(text, sizeof text, "player %u", request->inputRef.index);
    request->SetText(text);
    request->resultRef = request->inputRef;
    return 1;
}

// Values by row: 5 (a stub without frame), 45 (mid band), 95 (high), 150
// (over-long), then 60 for the rest.
std::int32_t Bar(cUI_FieldRequest* request) {
    const std::int32_t values[] = {5, 45, 95, 150};
    request->value = request->row < 4 ? values[request->row] : 60;
    return 1;
}

// The hub's square icon from texture page 2, except row 5: the named test
// picture (64 x 64, larger than its cell).
std::int32_t Icon(cUI_FieldRequest* request) {
    if (request->row != 5) {
        const TreePageRect r = HubIconRect(1);
        request->iconPage = 2;
        request->iconUV = {r.x / 256.0f, r.y / 256.0f, (r.x + r.w) / 256.0f, (r.y + r.h) / 256.0f};
    } else {
        request->SetText(" ");
        std::snprintf(request->iconName.data(), request->iconName.size(), "TESTPIC.PNG");
    }
    return 1;
}

bool FadedBench(ObjectRef, std::int32_t row) {
    return row >= 8;
}

class ListViewRenderTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped()) return;
        Load("menus\\ANIMMENU.mnb");
        // Upper case comes from the data's character map, as in the game.
        ASSERT_EQ(Base().Chars().Load((test::SampleDataFolder() + "/KV_DEF.CHR").c_str()), 1);
        g_rows = 30;
        cUI_DataRegistry& r = renderer_.System().DataRegistry();
        r.RegisterField(kSheetContext, kRowsField, Rows, 0);
        r.RegisterField(kCellContext, kNameField, Name, 0);
        r.RegisterField(kSheetContext, kBarField, Bar, 0);
        r.RegisterField(kCellContext, kIconField, Icon, 0);
        ByteWriter names;
        names.u32(0);
        names.u32(0);
        names.i32(1);
        names.u32(0);
        names.u32(1);
        names.u32(static_cast<std::uint32_t>(kRowsField) | cUI_DataRegistry::kListField);
        ASSERT_EQ(r.ReadNameRecords(names.data(), false), 1);

        // The sheet, written as a scene record and read back by the loader.
        cUI_Scene source;
        auto* sheet = new UIP_LISTVIEW();
        sheet->SetIdWord(MakeIdWord(kKindSpreadSheet, 77));
        sheet->SetPosition({320, 256, 0});
        sheet->SetSheetFlag(UIP_LISTVIEW::kScrollBar, false);
        sheet->SetSheetFlag(UIP_LISTVIEW::kTaggable, true);
        sheet->GetNavStore().SetContext(kSheetContext);
        sheet->GetNavStore().SetField(kRowsField);
        sheet->GetNavStore().storedContext = ObjectRef(1, 15);
        UIP_PAGE* page = sheet->AddPage()->item;
        const std::int32_t widths[] = {150, 100, 60};
        for (std::int32_t type = 1; type <= 3; ++type) {
            UIP_COLUMN* c = page->AddColumn()->item;
            c->SetCellType(type);
            c->SetWidth(widths[type - 1]);
            c->Title().SetText(type == 1 ? "NAME" : "");
            UIP_FIELD* t = c->Template();
            t->SetBinding(type == 2 ? 0 : kCellContext, type == 1   ? kNameField
                                                        : type == 2 ? kBarField
                                                                    : kIconField);
            t->SetFocusable(type == 1);
        }
        // The bar template was made from a text template's base settings;
        // its file record carries value colouring on.
        page->Column(1)->Template()->SetColourOnValue(true);
        auto* text = static_cast<UIP_TEXT_FIELD*>(page->Column(0)->Template());
        text->SetForceUpper(true);
        text->SetJustify(0);
        sheet->SetPage(page);
        source.Elements().Append(sheet);
        const std::vector<std::uint8_t> image = WriteSceneImage(source);
        ByteReader in(image);
        in.skip(kSceneHeaderBytes);
        cUI_Scene& scene = renderer_.Scene();
        scene.Elements().Clear();
        ASSERT_EQ(ReadSceneElement(scene, in, scene.Elements()), EntryResult::kRead);
        scene.BuildTables();
        sheet_ = dynamic_cast<UIP_LISTVIEW*>(scene.FindElementById(MakeIdWord(kKindSpreadSheet, 77)));
        ASSERT_NE(sheet_, nullptr);
        sheet_->SetFlagA(flag_a::kDataDirty, true);
    }
    void TearDown() override {
        SetSheetGameHooks(SheetGameHooks{});
        Base().Chars().Clear();
        SampleSceneSession::TearDown();
    }
    // One frame: the data refresh, then the drawing.
    void Frame() {
        renderer_.System().DataRegistry().ResetFrameBudget();
        sheet_->RefreshDataField();
        renderer_.DrawFrame();
        frame_ = renderer_.ReadFrame();
    }
    // A pixel of the last frame read.
    std::uint32_t Px(std::int32_t x, std::int32_t y) const {
        return frame_[static_cast<std::size_t>(y * 640 + x)];
    }
    std::vector<std::uint32_t> frame_;
    // The screen row of visible row k's middle: the sheet's top (106), the
    // title (35), then 24 per row.
    static std::int32_t RowY(std::int32_t k) { return 106 + 35 + 24 * k + 12; }
    UIP_LISTVIEW* sheet_ = nullptr;
};

TEST_F(ListViewRenderTest, ThirtyRowsShowTextBarsAndIconsInTheirCells) {
    Frame();
    Frame();
    ASSERT_EQ(sheet_->ItemCount(), 30);
    ASSERT_EQ(sheet_->GetFocusDimY(), 11);
    std::string error;
    EXPECT_TRUE(renderer_.SavePng(OutputPath("list_view.png").c_str(), &error)) << error;

    // Text: upper-cased, starting 3% inside the cell (x 120 + 4), shadowed.
    auto* cell = static_cast<UIP_TEXT_FIELD*>(sheet_->GetCell(0, 0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Text(), "PLAYER 500");
    EXPECT_EQ(cell->RectX(), -200 + 4);
    std::int32_t bright = 0, leftOfInset = 0;
    for (std::int32_t y = RowY(1) - 8; y <= RowY(1) + 8; ++y) {
        for (std::int32_t x = 124; x < 200; ++x) bright += R(Px(x, y)) > 200 && G(Px(x, y)) > 200 ? 1 : 0;
        for (std::int32_t x = 120; x < 123; ++x)
            leftOfInset += R(Px(x, y)) > 200 && G(Px(x, y)) > 200 ? 1 : 0;
    }
    EXPECT_GT(bright, 20);
    EXPECT_EQ(leftOfInset, 0);

    // Bars: row 1 (45 of 100) in the mid band's blue, 45% of the inner
    // width (100 - 2 x 6 = 88: 39.6 units from x 281); row 3 (150) runs
    // past the cell's inner width; row 0 (5) is a short stub.
    auto* bar1 = static_cast<UIP_PROGRESS*>(sheet_->GetCell(1, 1));
    auto* bar0 = static_cast<UIP_PROGRESS*>(sheet_->GetCell(1, 0));
    auto* bar3 = static_cast<UIP_PROGRESS*>(sheet_->GetCell(1, 3));
    EXPECT_NEAR(bar1->DrawnLength(), 39.6f, 0.01f);
    EXPECT_TRUE(bar1->DrewFrame());
    EXPECT_FALSE(bar0->DrewFrame());  // 4.4 long: no frame
    EXPECT_NEAR(bar3->DrawnLength(), 132.0f, 0.01f);
    const std::uint32_t mid = Px(275 + 6 + 15, RowY(1));
    EXPECT_GT(B(mid), 200);
    EXPECT_LT(R(mid), 120);
    const std::uint32_t high = Px(275 + 6 + 15, RowY(2));
    EXPECT_GT(R(high), 200);
    EXPECT_GT(G(high), 150);
    EXPECT_LT(B(high), 120);
    EXPECT_GT(R(Px(378, RowY(3))), 200);  // past the cell's right edge (375): over-long
    EXPECT_LT(R(Px(378, RowY(2))), 60);

    // Icons, centred in the icon cell (x 380..440) and drawn no larger than
    // it: row 0 the hub's square on its blue tile, row 5 the test picture's
    // quarters.
    const std::int32_t cx = 380 + 6 + (60 - 12) / 2;
    const std::uint32_t tile = Px(cx - 7, RowY(0) - 5);
    EXPECT_NEAR(R(tile), 40, 12);
    EXPECT_NEAR(G(tile), 80, 12);
    EXPECT_NEAR(B(tile), 170, 12);
    EXPECT_GT(R(Px(cx, RowY(0))), 230);  // the white square in the middle
    const std::uint32_t red = Px(cx - 5, RowY(5) - 5);
    EXPECT_GT(R(red), 180);
    EXPECT_LT(G(red), 80);

    // The title row: the title bar's grey over black, the title "NAME" in
    // dark grey text with a light grey shadow.
    const std::uint32_t titleBar = Px(130, 106 + 2);
    EXPECT_GT(R(titleBar), 40);
    EXPECT_EQ(R(titleBar), G(titleBar));
    std::int32_t dark = 0, light = 0;
    for (std::int32_t y = 110; y < 138; ++y) {
        for (std::int32_t x = 150; x < 240; ++x) {
            dark += R(Px(x, y)) < 50 ? 1 : 0;
            light += R(Px(x, y)) > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 20);
    EXPECT_GT(light, 20);

    // Six rows: the slots past them draw no cell but keep their stripes
    // (odd slots the cell colour at alpha 25, even slots faint).
    g_rows = 6;
    sheet_->SetFlagA(flag_a::kDataDirty, true);
    Frame();
    ASSERT_EQ(sheet_->ItemCount(), 6);
    std::int32_t text = 0;
    for (std::int32_t y = RowY(7) - 8; y <= RowY(7) + 8; ++y) {
        for (std::int32_t x = 124; x < 260; ++x) text += R(Px(x, y)) > 120 ? 1 : 0;
    }
    EXPECT_EQ(text, 0);
    EXPECT_NEAR(R(Px(130, RowY(7))), 25, 4);
    EXPECT_LT(R(Px(130, RowY(6))), 6);
    std::int32_t lastRowText = 0;  // row 5, the last with data, still shows its text
    for (std::int32_t y = RowY(5) - 8; y <= RowY(5) + 8; ++y) {
        for (std::int32_t x = 124; x < 260; ++x) lastRowText += R(Px(x, y)) > 200 ? 1 : 0;
    }
    EXPECT_GT(lastRowText, 20);
}

TEST_F(ListViewRenderTest, TheFocusedCursorRowAndTheTagBarAreHighlighted) {
    Frame();
    sheet_->SetHasFocus(true);
    sheet_->SetPulseAlpha(254.0f);
    sheet_->SetCursorRow(2);
    sheet_->MarkAllCellsDirty();
    sheet_->OnEdit(false);  // tag row 2
    sheet_->SetCursorRow(4);
    Frame();
    std::string error;
    EXPECT_TRUE(renderer_.SavePng(OutputPath("list_view_focus.png").c_str(), &error)) << error;
    // The cursor row's text sits on a yellow box: yellow around the text,
    // black glyphs inside it.
    std::int32_t yellow = 0, black = 0;
    for (std::int32_t y = RowY(4) - 6; y <= RowY(4) + 6; ++y) {
        for (std::int32_t x = 124; x < 200; ++x) {
            const std::uint32_t p = Px(x, y);
            yellow += R(p) > 200 && G(p) > 200 && B(p) < 80 ? 1 : 0;
            black += R(p) < 60 && G(p) < 60 && B(p) < 60 ? 1 : 0;
        }
    }
    EXPECT_GT(yellow, 50);
    EXPECT_GT(black, 10);
    // The tag bar on row 2: red at its left end, fading to the right.
    const std::uint32_t left = Px(123, RowY(2) + 10);
    const std::uint32_t right = Px(515, RowY(2) + 10);
    EXPECT_GT(R(left), 150);
    EXPECT_GT(R(left), R(right) + 100);
}

TEST_F(ListViewRenderTest, LiveMatchRowsFadeToAlphaOneHundred) {
    sheet_->GetNavStore().SetField(UIP_LISTVIEW::kSquadListField);
    renderer_.System().DataRegistry().RegisterField(kSheetContext, UIP_LISTVIEW::kSquadListField, Rows, 0);
    ByteWriter names;
    names.u32(0);
    names.u32(0);
    names.i32(1);
    names.u32(0);
    names.u32(1);
    names.u32(static_cast<std::uint32_t>(UIP_LISTVIEW::kSquadListField) | cUI_DataRegistry::kListField);
    ASSERT_EQ(renderer_.System().DataRegistry().ReadNameRecords(names.data(), false), 1);
    SheetGameHooks hooks;
    hooks.IsFadedMatchRow = FadedBench;
    SetSheetGameHooks(hooks);
    sheet_->SetFlagA(flag_a::kDataDirty, true);
    Frame();
    Frame();
    auto* early = static_cast<UIP_TEXT_FIELD*>(sheet_->GetCell(0, 2));
    auto* bench = static_cast<UIP_TEXT_FIELD*>(sheet_->GetCell(0, 9));
    EXPECT_EQ(early->DrawnAlpha(), 255);
    EXPECT_EQ(bench->DrawnAlpha(), 100);
}

TEST_F(ListViewRenderTest, APageIconKeepsItsShareOfThePageAndStaleDropsIt) {
    UIP_FICON icon;
    const float half[4] = {0.5f, 0.0f, 1.0f, 0.5f};
    ASSERT_EQ(icon.SetIconByPage(2, half), 1);
    ASSERT_NE(icon.IconTexture(), nullptr);
    EXPECT_FLOAT_EQ(icon.IconWidth(), 128.0f);  // half of the 256 x 256 page
    EXPECT_FLOAT_EQ(icon.IconHeight(), 128.0f);
    // Releasing keeps a shared page icon; marking the cell stale drops it.
    EXPECT_EQ(icon.ReleaseIcon(), 1);
    EXPECT_NE(icon.IconTexture(), nullptr);
    icon.SetDataStale(true);
    EXPECT_EQ(icon.IconTexture(), nullptr);
    EXPECT_EQ(icon.IconPage(), 0);
    // A page outside 1..9 leaves no icon.
    icon.SetIconByPage(12, half);
    EXPECT_EQ(icon.IconTexture(), nullptr);
}

TEST_F(ListViewRenderTest, ASheetReadWithoutPagesDrawsNothing) {
    // The frame without the sheet, then with a sheet of no pages read from
    // its scene record in the same place.
    sheet_->SetShown(false);
    Frame();
    const std::vector<std::uint32_t> empty = frame_;
    cUI_Scene source;
    auto* bare = new UIP_LISTVIEW();
    bare->SetIdWord(MakeIdWord(kKindSpreadSheet, 78));
    bare->SetPosition({320, 256, 0});
    source.Elements().Append(bare);
    const std::vector<std::uint8_t> image = WriteSceneImage(source);
    ByteReader in(image);
    in.skip(kSceneHeaderBytes);
    cUI_Scene& scene = renderer_.Scene();
    ASSERT_EQ(ReadSceneElement(scene, in, scene.Elements()), EntryResult::kRead);
    scene.BuildTables();
    auto* read = dynamic_cast<UIP_LISTVIEW*>(scene.FindElementById(MakeIdWord(kKindSpreadSheet, 78)));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetPage(0), nullptr);
    renderer_.System().DataRegistry().ResetFrameBudget();
    renderer_.DrawFrame();
    frame_ = renderer_.ReadFrame();
    std::int32_t changed = 0;
    for (std::size_t i = 0; i < frame_.size(); ++i) changed += frame_[i] != empty[i] ? 1 : 0;
    EXPECT_EQ(changed, 0);
}

}  // namespace
}  // namespace varnok::ui
