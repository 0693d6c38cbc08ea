// The widget frame: its "[UIP_FRAME]" text block and binary extension, the
// highlight pulse, copying between frames and the sub-element ids.
#include "ui/elements/widget_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "tests/support/element_text.h"
#include "tests/support/sample_scene_session.h"
#include "tests/support/ui_session.h"
#include "tools/lib/r2_text.h"
#include "ui/elements/element_record.h"

namespace varnok::ui {
namespace {

using WidgetFrameTest = test::UISession;

bool ReadDocument(UIP_FRAME& frame, const std::string& text) {
    return test::ReadElementDocument(frame, text);
}

bool ReadFrameText(UIP_FRAME& frame, const std::string& inner) {
    return ReadDocument(frame, "object_1 {\n \"[UIP_FRAME]\" {\n" + inner + "\n }\n}\n");
}

std::string WriteFrameText(UIP_FRAME& frame) {
    return test::WriteElementText(frame);
}

TEST_F(WidgetFrameTest, TextFormNeedsBaseInfoAndRoundTrips) {
    UIP_FRAME frame;
    frame.SetFocusDimX(7);
    // No "[base info]": the read fails and the frame keeps its settings.
    EXPECT_FALSE(ReadFrameText(frame, " int m_focus_dim_x = 3\n"));
    EXPECT_EQ(frame.GetFocusDimX(), 7);

    // "[base info]" without frame keys: all five values 0, grid-sized cleared.
    frame.SetGridSized(true);
    frame.SetPageScroll(true);
    ASSERT_TRUE(ReadFrameText(frame, "  \"[base info]\" {\n  }\n"));
    EXPECT_FALSE(frame.IsGridSized());
    EXPECT_FALSE(frame.IsPageScroll());
    EXPECT_FALSE(frame.IsDataThreaded());
    EXPECT_EQ(frame.GetFocusDimX(), 0);
    EXPECT_EQ(frame.GetFocusDimY(), 0);
    EXPECT_EQ(frame.GetMaxCursorX(), 0);

    // All values 0: the block holds only "[base info]".
    const std::string empty = WriteFrameText(frame);
    EXPECT_EQ(empty.find("m_"), std::string::npos) << empty;
    EXPECT_NE(empty.find("[base info]"), std::string::npos);

    frame.SetPageScroll(true);
    frame.SetDataThreaded(true);
    frame.SetFocusDimX(4);
    frame.SetFocusDimY(12);
    frame.SetMaxCursorX(3);
    const std::string written = WriteFrameText(frame);
    UIP_FRAME back;
    back.SetGridSized(true);
    ASSERT_TRUE(ReadDocument(back, written)) << written;
    EXPECT_TRUE(back.IsPageScroll());
    EXPECT_TRUE(back.IsDataThreaded());
    EXPECT_FALSE(back.IsGridSized());
    EXPECT_EQ(back.GetFocusDimX(), 4);
    EXPECT_EQ(back.GetFocusDimY(), 12);
    EXPECT_EQ(back.GetMaxCursorX(), 3);
}

TEST_F(WidgetFrameTest, BinaryExtensionRoundTripsAndIgnoresHighFlagBits) {
    ElementRecord record = cUI_Element::PrepareRecord();
    ByteWriter out;
    out.u32(0xFFFFFFF3u);  // page scroll, data threaded, and bits the frame ignores
    out.u32(0x11111111u);
    out.u32(0x22222222u);
    out.i16(-2);
    out.i16(9);
    out.i16(5);
    out.u16(0xFFFF);
    const std::vector<std::uint8_t> bytes = out.take();
    ASSERT_EQ(bytes.size(), UIP_FRAME::kExtensionBytes);

    UIP_FRAME frame;
    frame.SetCursorY(3);
    frame.SetPulseAlpha(77.0f);
    ByteReader in(bytes);
    ASSERT_EQ(frame.ReadBinary(in, record), 1);
    EXPECT_TRUE(frame.IsPageScroll());
    EXPECT_TRUE(frame.IsDataThreaded());
    EXPECT_FALSE(frame.IsGridSized());
    EXPECT_EQ(frame.GetFocusDimX(), -2);  // taken as it stands
    EXPECT_EQ(frame.GetFocusDimY(), 9);
    EXPECT_EQ(frame.GetMaxCursorX(), 5);
    EXPECT_EQ(frame.GetCursorY(), 0);  // the record's reset; the extension never sets the cursor
    EXPECT_EQ(frame.GetPulseAlpha(), 0.0f);

    ByteWriter again;
    frame.WriteExtension(again);
    ByteReader in2(again.data());
    UIP_FRAME copy;
    ASSERT_EQ(copy.ReadBinary(in2, record), 1);
    EXPECT_TRUE(copy.IsPageScroll() && copy.IsDataThreaded());
    EXPECT_EQ(copy.GetFocusDimY(), 9);

    // A short extension is refused.
    ByteReader shortIn(std::span<const std::uint8_t>(bytes.data(), 19));
    UIP_FRAME refused;
    EXPECT_EQ(refused.ReadBinary(shortIn, record), 0);
}

TEST_F(WidgetFrameTest, PulseClimbsToTheTopFallsToTheBottomAndSwingsBack) {
    UIP_FRAME frame;
    // Clock step 5.0 is clamped to 1.0: factor 0.4, c = (1 - cos(0.4 pi)) / 2.
    frame.AdvancePulse(5.0f);
    EXPECT_NEAR(frame.GetPulseAlpha(), 88.1003f, 1e-3);
    EXPECT_EQ(frame.GetPulseTarget(), 255.0f);
    // Clock step 0.01 is clamped to 0.1: factor 0.04, c = 0.0039426. From 0
    // that gives 1.005, below the bottom: set to 50.1. The next step gives
    // 50.1 + 0.0039426 x 204.9 = 50.908, just above 50.905, and stays.
    UIP_FRAME slow;
    slow.AdvancePulse(0.01f);
    EXPECT_FLOAT_EQ(slow.GetPulseAlpha(), 50.1f);
    EXPECT_EQ(slow.GetPulseTarget(), 255.0f);
    slow.AdvancePulse(0.01f);
    EXPECT_NEAR(slow.GetPulseAlpha(), 50.9078f, 1e-3);

    // Climb: pinned at 254 with target 50.
    int steps = 0;
    while (frame.GetPulseTarget() == 255.0f && steps < 100) {
        frame.AdvancePulse(1.0f);
        ++steps;
    }
    EXPECT_EQ(frame.GetPulseAlpha(), 254.0f);
    EXPECT_EQ(frame.GetPulseTarget(), 50.0f);
    // Fall: set to 50.1 with target 255.
    steps = 0;
    while (frame.GetPulseTarget() == 50.0f && steps < 100) {
        frame.AdvancePulse(1.0f);
        ++steps;
    }
    EXPECT_FLOAT_EQ(frame.GetPulseAlpha(), 50.1f);
    EXPECT_EQ(frame.GetPulseTarget(), 255.0f);

    // The editing pass leaves the pulse; a drawing pass moves it.
    const float before = frame.GetPulseAlpha();
    EXPECT_EQ(frame.Rebuild(-1), 0);
    EXPECT_EQ(frame.GetPulseAlpha(), before);
    EXPECT_EQ(frame.Rebuild(2), 1);
    EXPECT_GT(frame.GetPulseAlpha(), before);

    frame.Reset();
    EXPECT_EQ(frame.GetPulseAlpha(), 0.0f);
    EXPECT_EQ(frame.GetPulseTarget(), 255.0f);
}

TEST_F(WidgetFrameTest, CopyKeepsTargetsPulseAndScrollTarget) {
    UIP_FRAME source;
    source.SetPageScroll(true);
    source.SetGridSized(true);
    source.SetFocusDimX(3);
    source.SetFocusDimY(8);
    source.SetCursorX(2);
    source.SetCursorY(5);
    source.SetMaxCursorX(2);
    source.SetPulseAlpha(120.0f);
    source.ScrollTo(30, 1, 2);
    source.SetName("Sheet");

    UIP_FRAME target;
    target.SetPulseAlpha(200.0f);
    target.ScrollTo(4, 0, 0);
    source.CopyTo(target);
    EXPECT_TRUE(target.IsPageScroll());
    EXPECT_TRUE(target.IsGridSized());
    EXPECT_EQ(target.GetFocusDimX(), 3);
    EXPECT_EQ(target.GetFocusDimY(), 8);
    EXPECT_EQ(target.GetCursorX(), 2);
    EXPECT_EQ(target.GetCursorY(), 5);
    EXPECT_EQ(target.GetMaxCursorX(), 2);
    EXPECT_EQ(target.Name(), "Sheet");
    EXPECT_EQ(target.GetPulseAlpha(), 200.0f);
    EXPECT_EQ(target.ScrollTarget(), 4);

    // Onto itself: nothing changes.
    source.CopyTo(source);
    EXPECT_EQ(source.ScrollTarget(), 30);
    EXPECT_EQ(source.GetCursorY(), 5);

    // A clone is a frame with the same settings and a fresh pulse.
    std::unique_ptr<cUI_Element> clone(source.Clone());
    auto* cloned = dynamic_cast<UIP_FRAME*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetFocusDimY(), 8);
    EXPECT_EQ(cloned->GetPulseAlpha(), 0.0f);
    EXPECT_EQ(cloned->ScrollTarget(), -1);
}

TEST_F(WidgetFrameTest, CursorRowAndSubElementIds) {
    UIP_FRAME frame;
    frame.SetCursorY(3);
    frame.SetItemPosition(40);
    EXPECT_EQ(frame.GetCursorRow(), 43);

    // Ids 1..127 in order, then 0; a released id comes back first.
    for (std::uint32_t expected = 1; expected <= 127; ++expected)
        ASSERT_EQ(frame.ClaimSubElementId(), expected);
    EXPECT_EQ(frame.ClaimSubElementId(), 0u);
    frame.ReleaseSubElementId(64);
    EXPECT_EQ(frame.ClaimSubElementId(), 64u);
    // Reset keeps the allocator's contents.
    frame.Reset();
    EXPECT_EQ(frame.ClaimSubElementId(), 0u);
}

// The frame's own slots on the widgets of the stadium screen of a new game,
// a button and a selection box, which hold no cells and keep the frame's
// answers.
class SampleWidgetFrameTest : public test::SampleGameSceneSession {
protected:
    void SetUp() override {
        SampleGameSceneSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Load("menus\\STADIUMMENU.mnb");
        renderer_.StepFrames(2);
    }
    UIP_FRAME* Widget(const char* name) {
        return dynamic_cast<UIP_FRAME*>(renderer_.Scene().FindElementByName(name));
    }
};

TEST_F(SampleWidgetFrameTest, TheFramesSlotsOnWidgetsWithoutCells) {
    for (const char* name : {"Build", "LevelChoice"}) {
        SCOPED_TRACE(name);
        UIP_FRAME* w = Widget(name);
        ASSERT_NE(w, nullptr);
        const std::int32_t position = w->ItemPosition();
        const std::int16_t cursor = w->GetCursorY();
        const struct {
            const char* what;
            std::function<void()> check;
        } cases[] = {
            {"no column limit to fit", [&] { EXPECT_EQ(w->UpdateCursorLimit(), 0); }},
            {"a jump to a row moves nothing",
             [&] {
                 EXPECT_EQ(w->JumpToRow(3), 1);
                 EXPECT_EQ(w->ItemPosition(), position);
                 EXPECT_EQ(w->GetCursorY(), cursor);
             }},
            {"no cells", [&] { EXPECT_EQ(w->GetCell(0, 0), nullptr); }},
            {"told it was drawn", [&] { EXPECT_EQ(w->OnRendered(), 1); }},
            {"the focus grid's cells",
             [&] {
                 w->SetFocusDimX(3);
                 w->SetFocusDimY(4);
                 EXPECT_EQ(w->GetFocusCellCount(), 12);
                 w->SetFocusDimX(0);
                 EXPECT_EQ(w->GetFocusCellCount(), 0);
             }},
            {"kind state bits 3..6 only",
             [&] {
                 w->SetKindStateFlag(4, true);
                 EXPECT_TRUE(w->KindStateFlag(4));
                 EXPECT_FALSE(w->KindStateFlag(UIP_FRAME::kRowsAbove));
                 w->SetDataThreaded(true);
                 EXPECT_FALSE(w->KindStateFlag(2));
                 w->SetKindStateFlag(7, true);
                 EXPECT_FALSE(w->KindStateFlag(7));
                 w->SetKindStateFlag(4, false);
                 EXPECT_FALSE(w->KindStateFlag(4));
             }},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            c.check();
        }
    }
}

TEST_F(SampleWidgetFrameTest, ThePulseOfTheDrawnSelectionBoxMovesTowardsTheTargetSet) {
    UIP_FRAME* box = Widget("LevelChoice");
    ASSERT_NE(box, nullptr);
    for (const float target : {100.0f, 200.0f}) {
        SCOPED_TRACE(target);
        box->SetPulseAlpha(150.0f);
        box->SetPulseTarget(target);
        EXPECT_EQ(box->GetPulseTarget(), target);
        renderer_.StepFrames(1);
        const float pulse = box->GetPulseAlpha();
        EXPECT_NE(pulse, 150.0f);
        EXPECT_LT(std::abs(pulse - target), 50.0f) << pulse;
        EXPECT_EQ(box->GetPulseTarget(), target);
    }
}

}  // namespace
}  // namespace varnok::ui
