// The selection box through the real menu manager: a counted field, a list
// with a local field and a spreadsheet's pages, stepped with Left and Right
// through the dispatcher, and the box's own request.
#include "ui/elements/select_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/elements/widget_session.h"
#include "ui/elements/poly.h"
#include "ui/elements/sheet_pages.h"

namespace varnok::ui {
namespace {

using test::g_field_calls;

constexpr std::int32_t kLeft = 1;
constexpr std::int32_t kRight = 2;
constexpr std::int32_t kCountField = 301;
constexpr std::int32_t kListField = 302;

// Fills the box's rows with three players, 101 to 103.
std::int32_t ThreePlayers(cUI_FieldRequest* r) {
    auto* holder = dynamic_cast<cUI_RowSourceHolder*>(r->source);
    if (!holder) return 0;
    if (holder->CreateRowSource(1) != 1) return 0;
    cUI_RowSource* rows = holder->Source();
    rows->GetRefs()->Allocate(4);
    for (std::uint16_t i : {101, 102, 103}) rows->GetRefs()->Add(ObjectRef(i, 3));
    return 1;
}

// A spreadsheet as the controller box sees it: three named pages.
class Sheet : public cUI_Poly, public cUI_SheetPages {
public:
    std::int32_t PageCount() const override { return 3; }
    void SetPage(std::int32_t n) override { page = n; }
    const char* PageName(std::int32_t n) const override {
        static const char* names[] = {"Squad", "Contracts", nullptr};
        return n >= 0 && n < 3 ? names[n] : nullptr;
    }
    std::int32_t page = -1;
};

class SelectBoxTest : public test::WidgetSession {
protected:
    void SetUp() override {
        test::WidgetSession::SetUp();
        ASSERT_EQ(System().DataRegistry().RegisterField(kContext, kCountField, test::CountedField, 0), 1);
        ASSERT_EQ(System().DataRegistry().RegisterField(kContext, kListField, ThreePlayers, 0), 1);
    }
    const test::FieldCalls::Call& Last() const { return g_field_calls.calls.back(); }
    // Steps and lets the next frame refresh the box.
    void Step(std::int32_t action) {
        Press(action);
        Release(action);
        Frame();
    }
};

TEST_F(SelectBoxTest, ANewBoxShowsNoDataInCapitalsCentred) {
    UIP_SELECTBOX b;
    EXPECT_STREQ(b.Text(), "NO DATA");
    EXPECT_EQ(b.GetWidth(), 170);
    EXPECT_EQ(b.GetHeight(), 34);
    EXPECT_EQ(b.Justify(), 1);
    EXPECT_EQ(b.FramedTextX(0), 85.0f - static_cast<float>(b.TextWidth()) / 2.0f);
    b.SetText("Premier");
    EXPECT_STREQ(b.Text(), "PREMIER");
    b.SetForceUpper(false);
    b.SetText("Premier");
    EXPECT_STREQ(b.Text(), "Premier");
}

TEST_F(SelectBoxTest, TheFramedLooksMiddleAndRightArrowFollowTheWidth) {
    struct Case {
        float width, middle, rightArrow;
    };
    for (const Case& c : {Case{60, 16, 55}, Case{170, 103, 142}, Case{83, 16, 55}, Case{84, 17, 56}}) {
        UIP_SELECTBOX b;
        b.SetWidth(c.width);
        EXPECT_EQ(b.MiddleWidth(), c.middle) << c.width;
        EXPECT_EQ(b.RightArrowX(), c.rightArrow) << c.width;
    }
}

TEST_F(SelectBoxTest, ACountedFieldStepsThroughItsItemsAndTheEndsStillReachTheCallback) {
    SetFieldInfo(kCountField, cUI_DataRegistry::kIndexField);
    UIP_SELECTBOX* b = Add(new UIP_SELECTBOX(), 1);
    Bind(*b, kCountField);
    Frame();
    ASSERT_GE(g_field_calls.calls.size(), 2u);
    EXPECT_FALSE(g_field_calls.calls[0].hasSource);  // the count query
    EXPECT_EQ(b->ItemCount(), 3);
    EXPECT_EQ(Last().mode, 1);
    EXPECT_EQ(Last().row, 0);
    EXPECT_STREQ(b->Text(), "ITEM 0");
    EXPECT_EQ(b->Value(), 100);
    Focus(b);
    Press(kRight);
    EXPECT_TRUE(b->RightLit());
    Release(kRight);
    EXPECT_FALSE(b->RightLit());
    Frame();
    EXPECT_EQ(Last().row, 1);
    EXPECT_EQ(Last().step, UIP_SELECTBOX::kStepRight);
    EXPECT_STREQ(b->Text(), "ITEM 1");
    EXPECT_EQ(b->QueuedStep(), 0);
    Step(kRight);
    EXPECT_EQ(b->ItemPosition(), 2);
    // Right on the last item: the position stays, the refresh asks the
    // count again (whose current item is the callback's) and the step
    // reaches the callback with the last item.
    g_field_calls.rowOut = 2;
    Step(kRight);
    EXPECT_EQ(b->ItemPosition(), 2);
    EXPECT_EQ(Last().row, 2);
    EXPECT_EQ(Last().step, UIP_SELECTBOX::kStepRight);
    EXPECT_EQ(Last().mode, 1);
    // Left steps back; the focus stays on the box.
    Step(kLeft);
    EXPECT_EQ(b->ItemPosition(), 1);
    EXPECT_EQ(Last().step, UIP_SELECTBOX::kStepLeft);
    EXPECT_EQ(Input().focused, b);
}

TEST_F(SelectBoxTest, AListAsksItsLocalFieldAboutTheChosenRowAndPublishesIt) {
    SetFieldInfo(kListField, cUI_DataRegistry::kListField);
    UIP_SELECTBOX* b = Add(new UIP_SELECTBOX(), 1);
    Bind(*b, kListField);
    b->localContext = kContext;
    b->localField = kField;
    Frame();
    EXPECT_EQ(b->ItemCount(), 3);
    ASSERT_FALSE(g_field_calls.calls.empty());
    EXPECT_EQ(Last().input, ObjectRef(101, 3));
    EXPECT_EQ(Last().mode, 1);
    EXPECT_STREQ(b->Text(), "ANSWER");
    EXPECT_EQ(b->GetSelectedRef(), ObjectRef(101, 3));
    Focus(b);
    Step(kRight);
    EXPECT_EQ(b->Rows().GetMark(0), 1);
    EXPECT_EQ(System().DataRegistry().currentObject, ObjectRef(102, 3));
    EXPECT_EQ(Last().input, ObjectRef(102, 3));
    EXPECT_EQ(Last().row, 1);
    // A 0 answer still overwrites what the box shows with the record.
    g_field_calls.answer = 0;
    g_field_calls.text = "Refused";
    g_field_calls.value = 7;
    Step(kRight);
    EXPECT_STREQ(b->Text(), "REFUSED");
    EXPECT_EQ(b->Value(), 7);
    EXPECT_EQ(b->GetSelectedRef(), ObjectRef(103, 3));
}

TEST_F(SelectBoxTest, AControllerBoxSwitchesItsSpreadsheetsPages) {
    auto* sheet = new Sheet();
    sheet->SetIdWord(MakeIdWord(kKindSpreadSheet, 5));
    Scene().Elements().Append(sheet);
    UIP_SELECTBOX* b = Add(new UIP_SELECTBOX(), 1);
    b->SetController(true);
    b->GetNavStore().dataParent = sheet->IdWord();
    b->SetFlagA(flag_a::kDataDirty, true);
    Frame();
    EXPECT_EQ(b->ItemCount(), 3);
    EXPECT_EQ(sheet->page, 0);
    EXPECT_STREQ(b->Text(), "SQUAD");
    Focus(b);
    Step(kRight);
    Step(kRight);
    EXPECT_EQ(sheet->page, 2);
    EXPECT_STREQ(b->Text(), "NOT DEFINED");
    Step(kRight);
    EXPECT_EQ(b->ItemPosition(), 2);
    EXPECT_EQ(sheet->page, 2);
    // A data parent that is not a spreadsheet changes nothing.
    UIP_SELECTBOX* other = Add(new UIP_SELECTBOX(), 2);
    other->SetController(true);
    other->GetNavStore().dataParent = b->IdWord();
    other->SetFlagA(flag_a::kDataDirty, true);
    Frame();
    EXPECT_STREQ(other->Text(), "NO DATA");
}

TEST_F(SelectBoxTest, APictureNeedsAPageAndClicksOnTheEndsStep) {
    UIP_SELECTBOX* b = Add(new UIP_SELECTBOX(), 1, 320, 200);
    const float rect[4] = {0.25f, 0.5f, 0.375f, 0.625f};
    EXPECT_EQ(b->SetIcon(2, rect), 1);
    const float other[4] = {0, 0, 1, 1};
    EXPECT_EQ(b->SetIcon(0, other), 0);
    EXPECT_EQ(b->PicturePage(), 2);
    EXPECT_EQ(b->PictureRect()[2], 0.375f);
    b->SetItemCount(3);
    b->SetItemPosition(1);
    FocusElsewhere();
    // The box spans x 235..405: left arrow below 274, right from 332.
    b->OnMouseButton(true, 0, Float3{240, 200, 0});
    EXPECT_EQ(b->ItemPosition(), 0);
    EXPECT_EQ(Input().focused, b);
    b->OnMouseButton(false, 0, Float3{240, 200, 0});
    b->OnMouseButton(true, 0, Float3{300, 200, 0});
    EXPECT_EQ(b->ItemPosition(), 0);
    b->OnMouseButton(true, 0, Float3{332, 200, 0});
    EXPECT_EQ(b->ItemPosition(), 1);
}

// The framed look's picture stands beside its text on the text's outer
// side: before a left or centred text, after a right-justified one (it once
// stood left of a right-justified text, over its last letters), and always
// between the arrows.
TEST_F(SelectBoxTest, APictureStandsOnTheOuterSideOfItsText) {
    UIP_SELECTBOX* b = Add(new UIP_SELECTBOX(), 1, 320, 200);
    const float rect[4] = {0.0f, 0.0f, 0.0625f, 0.0625f};  // 16 x 16
    ASSERT_EQ(b->SetIcon(3, rect), 1);
    b->SetText("Albrenn");
    const float pw = 16.0f;
    for (std::int32_t justify : {0, 1, 2, 7}) {
        b->SetJustify(justify);
        const float text = b->FramedTextX(pw);
        const float picture = b->FramedPictureX(pw);
        if (justify >= 2) {
            EXPECT_GE(picture, text + b->ShownTextWidth()) << justify;
        } else {
            EXPECT_LE(picture + pw, text) << justify;
        }
        EXPECT_GE(picture, UIP_SELECTBOX::kLeftArrowWidth) << justify;
        EXPECT_LE(picture + pw, b->RightArrowX()) << justify;
    }
}

}  // namespace
}  // namespace varnok::ui
