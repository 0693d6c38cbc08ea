// The spreadsheet's drawing: the page background, the tag and cursor bars,
// the columns with their cells, the more-rows indicators and the scroll bar.
#include <algorithm>

#include "ui/elements/list_view.h"
#include "ui/elements/sprite_batch.h"
#include "ui/elements/sprite_object.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/release_queue.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

// Drops what the shown page has cached, its background and each column's cells, and marks the
// columns as needing cells again. With no page set, just the scroll bar is laid out anew.
std::int32_t UIP_LISTVIEW::Relayout() {
    if (page_) {
        page_->ReleaseBackground();
        for (std::int32_t i = 0; i < columnCount_; ++i) {
            columns_[static_cast<std::size_t>(i)]->DestroyCells();
            columns_[static_cast<std::size_t>(i)]->SetNeedsCells(true);
        }
    }
    scrollBar_.Relayout();
    return 1;
}

std::int32_t UIP_LISTVIEW::ReleaseResource() {
    // The three pointers must be null after the release: DrawBar and DrawFocusFrame build a clump
    // when theirs is null, so a pointer left behind would be drawn after its clump was given up.
    if (tagBar_) ReleaseEngineClump(tagBar_);
    if (cursorBar_) ReleaseEngineClump(cursorBar_);
    if (focusFrame_) ReleaseEngineClump(focusFrame_);
    tagBar_ = nullptr;
    cursorBar_ = nullptr;
    focusFrame_ = nullptr;
    CloseMenu();
    for (PageNode* p = pages_.First(); p; p = p->next) p->item->InvalidateAll();
    return cUI_Element::ReleaseResource();
}

// Both bars are one quad as wide as the sheet and one cell high, centred on
// their row.
void UIP_LISTVIEW::DrawBar(engine::Clump*& bar, std::int32_t row, std::array<Colour4, 4> corners) {
    // `bar` refers to the caller's member, so the clump is built on the first call and kept for
    // later frames. From then on `corners` has no effect, except on the cursor bar while
    // kCursorColourStale is set.
    cUI_System* system = cUI_System::Instance();
    if (!bar && system) {
        cUI_SpriteBatch& batch = system->SpriteBatch();
        batch.Clear();
        SpriteQuad q;
        q.width = GetWidth();
        q.height = static_cast<float>(cellHeight_);
        q.corners = corners;
        batch.AddSprite(q);
        bar = batch.Flush();
        batch.Clear();
    } else if (bar && (sheetFlags_ & kCursorColourStale) && bar == cursorBar_) {
        if (SpriteObjectBuilder* b = cUI_SpriteBatch::ObjectBuilder()) b->RecolourVertices(bar, corners);
    }
    if (!bar) return;
    // Local y starts at the sheet's centre and grows downwards. With height 200, title 20 and
    // cells of 16, row 2 gives -100 + 20 + 16 * 2.5 = -40, the middle of the third row.
    const float y = -GetHeight() / 2.0f + static_cast<float>(titleHeight_) +
                    static_cast<float>(cellHeight_) * (static_cast<float>(row) + 0.5f);
    const Float3 p = ScreenPoint(0.0f, y);
    PlaceSpriteObject(bar, p.x, p.y);
    RenderSpriteObject(bar);
}

void UIP_LISTVIEW::DrawFocusFrame() {
    cUI_System* system = cUI_System::Instance();
    if (!focusFrame_ && system) {
        // Yellow, as the focused cell's box, two units wide just outside
        // the sheet's edges.
        const Colour4 yellow{255, 220, 0, 255};
        // The horizontal bars are longer by 2 * f so that they fill the corners too. For w = 100
        // and h = 50 the top bar is 104 wide and centred at y = -26, its inner edge on the sheet's
        // edge at -25; the side bars are centred at x = -51 and 51.
        const float w = GetWidth();
        const float h = GetHeight();
        const float f = 2.0f;
        const float bars[4][4] = {{0, -(h + f) / 2, w + 2 * f, f},
                                  {0, (h + f) / 2, w + 2 * f, f},
                                  {-(w + f) / 2, 0, f, h},
                                  {(w + f) / 2, 0, f, h}};
        cUI_SpriteBatch& batch = system->SpriteBatch();
        batch.Clear();
        for (const auto& bar : bars) {
            SpriteQuad q;
            q.x = bar[0];
            q.y = bar[1];
            q.width = bar[2];
            q.height = bar[3];
            q.corners = {yellow, yellow, yellow, yellow};
            batch.AddSprite(q);
        }
        focusFrame_ = batch.Flush();
        batch.Clear();
    }
    if (!focusFrame_) return;
    const Float3 p = ScreenPoint(0.0f, 0.0f);
    PlaceSpriteObject(focusFrame_, p.x, p.y);
    RenderSpriteObject(focusFrame_);
}

std::int32_t UIP_LISTVIEW::Rebuild(std::int32_t layer) {
    if (layer == -1) return 1;
    if (!IsShown()) return 1;
    if (!page_) return 1;
    // A jump requested by the previous frame's navigation lands now.
    FinishPageJump();
    // Brought up to date before the row count and the cursor row are read for the bars below.
    SyncFocusDims();
    UpdateCursorLimit();
    if (cUI_System* system = cUI_System::Instance()) AdvancePulse(system->Clock().Scale());

    const float ox = -GetWidth() / 2.0f;
    const float oy = -GetHeight() / 2.0f;
    UIP_COLUMN* master = masterColumn_ >= 0 ? GetColumn(masterColumn_) : nullptr;

    // Every page drops its background, not just the shown one: the flag is cleared below, so a
    // page shown later would have no sign that its background is out of date.
    if (FlagA(flag_a::kRebuildDirty)) {
        for (PageNode* p = pages_.First(); p; p = p->next) p->item->ReleaseBackground();
    }
    page_->DrawBackground();
    SetFlagA(flag_a::kRebuildDirty, false);

    const std::int32_t visible = GetFocusDimY();
    if (!(sheetFlags_ & kNoExtras)) {
        // Turns the tagged item's index into a row on screen. Item 12 with the list at position 10
        // is row 2; at position 13 it is row -1 and the bar is skipped. -1 in tagged_ means no
        // tag.
        const std::int32_t tagRow = tagged_ - ItemPosition();
        if (tagged_ != -1 && tagRow >= 0 && tagRow < visible) {
            const Colour4 red{255, 0, 0, 255};
            const Colour4 clear{0, 0, 0, 0};
            DrawBar(tagBar_, tagRow, {red, clear, clear, red});
        }
        if (IsFullWidthCursor() && GetCursorY() < visible) {
            // The alpha for focus reaches an existing bar only while kCursorColourStale is set.
            // The flag is cleared just after a draw, so a change made while the bar is not drawn
            // stays pending.
            const Colour4 yellow{255, 255, 0, static_cast<std::uint8_t>(HasFocus() ? 255 : 50)};
            DrawBar(cursorBar_, GetCursorY(), {yellow, yellow, yellow, yellow});
            SetSheetFlag(kCursorColourStale, false);
        }
    }

    // Each column starts where the one before it ended. In a sheet 200 wide, advances of 100 and
    // 60 put the first three columns at x = -100, 0 and 60.
    float x = ox;
    for (std::int32_t i = 0; i < columnCount_; ++i) {
        UIP_COLUMN* c = columns_[static_cast<std::size_t>(i)];
        c->SetLinkedColumn(master);
        c->SetSheetPosition(i);
        c->SetTitleShown(true);
        c->DrawCells(x, oy, 0);
        x += static_cast<float>(c->Advance());
    }

    if (HasFocus()) DrawFocusFrame();

    for (std::int32_t bit = 3; bit <= 6; ++bit) SetKindStateFlag(bit, false);
    // With 8 rows visible at position 10 of 20 items, 18 < 20 means rows below, and 10 > 0 means
    // rows above.
    SetKindStateFlag(kRowsBelow, ItemPosition() + visible < ItemCount());
    SetKindStateFlag(kRowsAbove, ItemPosition() > 0);
    // Cleared only once the sheet has been drawn. The early returns at the top leave these flags
    // set, so changes made while the sheet is hidden are still known at its next draw.
    SetFlagA(flag_a::kMatrixDirty, false);
    SetFlagA(flag_a::kColourDirty, false);
    SetFlagB(flag_b::kNotDrawn, false);

    if (contextMenu_ && Input().hubTreeMenu) CloseMenu();

    if (sheetFlags_ & kScrollBar) {
        // Placed again at each draw, because the bar has its own position and must follow the
        // sheet. It sits 4 units past the right edge: a sheet 200 wide at x = 320 puts it at 424.
        const Float3 p = GetWorldPosition(false);
        scrollBar_.SetHeight(GetHeight());
        scrollBar_.SetWidth(16);
        scrollBar_.SetPosition({p.x + GetWidth() / 2.0f + 4.0f, p.y, p.z});
        scrollBar_.Rebuild(layer);
    }
    return 1;
}

}  // namespace varnok::ui
