// The list scroll bar: thumb size and place from its owner's rows, arrow
// clicks, track jumps and drags, a bar too short for a track, and the bar
// drawn over the sample test menu through the software device.
#include "ui/elements/scroll_bar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "tests/support/sample_scene_session.h"
#include "tests/support/ui_session.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_frame.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {
namespace {

// A list owner that counts the cursor steps the arrows ask for.
struct CountingList : UIP_FRAME {
    std::int32_t ups = 0, downs = 0, relayouts = 0;
    std::int32_t OnUp(bool, float) override { return ++ups, 1; }
    std::int32_t OnDown(bool, float) override { return ++downs, 1; }
    std::int32_t Relayout() override { return ++relayouts, 1; }
};

void SetRows(UIP_FRAME& owner, std::int32_t rows, std::int16_t visible, std::int32_t first) {
    owner.SetItemCount(rows);
    owner.SetFocusDimY(visible);
    owner.SetItemPosition(first);
}

// Drags need a current scene.
class ScrollBarTest : public test::UISession {
protected:
    void SetUp() override {
        UISession::SetUp();
        System().SetCurrentScene(&scene_);
    }
    void TearDown() override {
        System().SetCurrentScene(nullptr);
        UISession::TearDown();
    }
    cUI_Scene scene_;
};

TEST_F(ScrollBarTest, ThumbFollowsTheOwnersRows) {
    UIP_FRAME owner;
    UIP_SCROLLBAR bar;
    bar.SetOwner(&owner);
    bar.SetHeight(244);  // track 200
    EXPECT_EQ(bar.IdWord(), MakeIdWord(94, 999));
    std::unique_ptr<cUI_Element> clone(bar.Clone());
    EXPECT_EQ(clone->IdWord(), MakeIdWord(94, 999));
    struct Case {
        std::int32_t rows;
        std::int16_t visible;
        std::int32_t first;
        float length, centre;
    };
    const Case cases[] = {
        {100, 10, 45, 20.0f, 8.5f},    // ratio 0.1, free 179, fraction 0.5
        {1000, 10, 0, 16.0f, -83.0f},  // never shorter than 16
        {10, 10, 0, 200.0f, 9.0f},     // ratio 1, fraction 0
        {100, 10, 90, 20.0f, 98.0f},   // the last page
    };
    for (const Case& c : cases) {
        SetRows(owner, c.rows, c.visible, c.first);
        bar.UpdateThumb();
        EXPECT_FLOAT_EQ(bar.ThumbLength(), c.length) << c.rows << " rows from " << c.first;
        EXPECT_FLOAT_EQ(bar.ThumbCentre(), c.centre) << c.rows << " rows from " << c.first;
    }
}

TEST_F(ScrollBarTest, ArrowsStepTheTrackJumpsAndADragMoves) {
    CountingList owner;
    SetRows(owner, 100, 10, 0);
    UIP_SCROLLBAR bar;
    bar.SetOwner(&owner);
    bar.SetHeight(244);
    bar.SetPosition({300, 200, 0});
    // Click centre 210; the track spans 110..310 for a click.
    EXPECT_EQ(bar.OnMouseButton(true, 0, {307, 150, 0}), 0);  // 7 right of the line
    EXPECT_EQ(bar.OnMouseButton(true, 0, {294, 105, 0}), 1);  // upper arrow, 6 left
    EXPECT_EQ(owner.ups, 1);
    EXPECT_EQ(bar.OnMouseButton(true, 0, {300, 312, 0}), 1);  // lower arrow
    EXPECT_EQ(owner.downs, 1);

    // A press on the track: m = (160 - 110) / 200 = 0.25, row trunc(90 x 0.25).
    EXPECT_EQ(bar.OnMouseButton(true, 0, {300, 160, 0}), 1);
    EXPECT_EQ(owner.ItemPosition(), 22);
    EXPECT_EQ(owner.relayouts, 1);
    // A release on the track moves nothing.
    EXPECT_EQ(bar.OnMouseButton(false, 0, {300, 250, 0}), 1);
    EXPECT_EQ(owner.ItemPosition(), 22);

    // A drag measures from 8 below the bar's centre: the track spans
    // 108..308. At 109 the drag is inside (m = 0.005, row 0) where a click
    // at the same point would hit the upper arrow.
    owner.SetItemPosition(50);
    EXPECT_EQ(bar.OnMouseMove({300, 109, 0}, true), 1);
    EXPECT_EQ(owner.ItemPosition(), 0);
    EXPECT_EQ(bar.OnMouseButton(true, 0, {300, 109, 0}), 1);
    EXPECT_EQ(owner.ups, 2);
    // At 258: m = 0.75, row 67; without a button held nothing moves.
    EXPECT_EQ(bar.OnMouseMove({300, 258, 0}, false), 1);
    EXPECT_EQ(owner.ItemPosition(), 0);
    EXPECT_EQ(bar.OnMouseMove({300, 258, 0}, true), 1);
    EXPECT_EQ(owner.ItemPosition(), 67);
}

TEST_F(ScrollBarTest, BarWithoutTrackLengthDoesNotJump) {
    CountingList owner;
    SetRows(owner, 100, 10, 30);
    for (float height : {44.0f, 30.0f}) {
        UIP_SCROLLBAR bar;
        bar.SetOwner(&owner);
        bar.SetHeight(height);
        bar.SetPosition({300, 200, 0});
        // The point lies between the arrows' ranges, on the (empty) track.
        const float c = 210.0f;
        EXPECT_EQ(bar.OnMouseButton(true, 0, {300, c, 0}), 1);
        EXPECT_EQ(bar.OnMouseMove({300, c - 2.0f, 0}, true), 1);
        EXPECT_EQ(owner.ItemPosition(), 30) << height;
        EXPECT_EQ(owner.relayouts, 0) << height;
    }
}

// The bar beside an owner, drawn over the sample test menu.
class ScrollBarRenderTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped()) return;
        Load("menus\\TESTMENU.mnb");
        if (HasFatalFailure()) return;
        cUI_Scene& scene = renderer_.Scene();
        bar_ = new UIP_SCROLLBAR();
        bar_->SetOwner(&owner_);
        bar_->SetHeight(244);
        bar_->SetWidth(8);
        bar_->SetPosition({600, 300, 0});
        bar_->scene = &scene;
        scene.Elements().Append(bar_);
        scene.BuildTables();
    }
    std::vector<std::uint32_t> Draw(std::int32_t rows, std::int32_t first) {
        SetRows(owner_, rows, 10, first);
        renderer_.DrawFrame();
        return renderer_.ReadFrame();
    }
    static std::uint32_t At(const std::vector<std::uint32_t>& frame, std::int32_t x, std::int32_t y) {
        return frame[static_cast<std::size_t>(y * 640 + x)];
    }

    UIP_FRAME owner_;
    UIP_SCROLLBAR* bar_ = nullptr;
};

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

TEST_F(ScrollBarRenderTest, ThumbTrackAndArrowsLandWhereTheBarPutsThem) {
    const std::vector<std::uint32_t> plain = Draw(9, 0);  // 9 rows of 10: nothing drawn
    const std::vector<std::uint32_t> frame = Draw(100, 45);
    ASSERT_EQ(frame.size(), 640u * 512u);
    // Thumb: 6 wide around x 604, centre 308.5, 20 long (298.5..318.5).
    EXPECT_EQ(At(frame, 604, 300), kWhite);
    EXPECT_EQ(At(frame, 602, 316), kWhite);
    // Track above the thumb: half-transparent white over the backdrop.
    const std::uint32_t track = At(frame, 604, 250);
    EXPECT_NE(track, kWhite);
    EXPECT_NE(track, At(plain, 604, 250));
    EXPECT_GT(track & 0xFF, At(plain, 604, 250) & 0xFF);
    // Beside the track (x 602..606) the backdrop shows.
    EXPECT_EQ(At(frame, 609, 250), At(plain, 609, 250));
    // Upper arrow (centre 202, 198..206): its wide base at the bottom, its
    // point at the top; the lower arrow (410..418) upside down.
    EXPECT_EQ(At(frame, 597, 205), kWhite);
    EXPECT_EQ(At(frame, 597, 198), At(plain, 597, 198));
    EXPECT_EQ(At(frame, 597, 410), kWhite);
    EXPECT_EQ(At(frame, 597, 417), At(plain, 597, 417));
    // With 9 rows of 10 the bar drew nothing.
    EXPECT_EQ(At(plain, 604, 300), At(plain, 560, 300));

    // Scrolled to the top the thumb moves up to 199.5..219.5.
    const std::vector<std::uint32_t> top = Draw(100, 0);
    EXPECT_EQ(At(top, 604, 210), kWhite);
    EXPECT_NE(At(top, 604, 300), kWhite);
}

}  // namespace
}  // namespace varnok::ui
