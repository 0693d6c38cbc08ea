/*
 * Draws a list's scroll bar and turns mouse input on it into calls on the owner. Rebuild compares
 * the owner's count and position with the cached pair, drops an outdated drawing and has
 * BuildGeometry make a new one, for which UpdateThumb works out the thumb. Clicks and drags go
 * through JumpTo, which changes the owner's position; the next Rebuild notices that change and
 * redraws. The owner is a plain pointer that this code never deletes.
 */
#include "ui/elements/scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "ui/elements/sprite_batch.h"
#include "ui/elements/sprite_object.h"
#include "ui/elements/widget_support.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// The click and the drag measure the track from slightly different points.
constexpr float kClickOffset = 10.0f;
constexpr float kDragOffset = 8.0f;
constexpr float kHalfHitWidth = 6.0f;
constexpr float kMinThumb = 16.0f;

// A null texture gives a flat coloured piece. Passing v0 greater than v1 turns the image upside
// down, which is how one arrow image serves both ends.
void AddPiece(cUI_SpriteBatch& batch, engine::EngineTexture* texture, float y, float w, float h, float v0,
              float v1, Colour4 colour) {
    SpriteQuad q;
    q.x = 4.0f;
    q.y = y;
    q.width = w;
    q.height = h;
    q.texture = texture;
    constexpr float kPage = 256.0f;
    q.u0 = static_cast<float>(kScrollArrowTexelX) / kPage;
    q.u1 = static_cast<float>(kScrollArrowTexelX + kScrollArrowTexelW - 1) / kPage;
    q.v0 = v0 / kPage;
    q.v1 = v1 / kPage;
    q.corners = {colour, colour, colour, colour};
    const std::int32_t n = batch.Count();
    // Marks the quad as a continuation when the one before it has the same texture. The thumb
    // follows the track, both untextured, so it continues it.
    q.continuesPrevious = n > 0 && batch.Quad(n - 1).texture == texture ? 1 : 0;
    batch.AddSprite(q);
}

}  // namespace

UIP_SCROLLBAR::UIP_SCROLLBAR() {
    UIP_SCROLLBAR::Reset();
}

cUI_Element* UIP_SCROLLBAR::Clone() const {
    auto* copy = new UIP_SCROLLBAR();
    CopyTo(*copy);
    // Every bar carries the same id word; the copy's fresh id is not kept.
    copy->SetIdWord(MakeIdWord(kKind, kId));
    return copy;
}

void UIP_SCROLLBAR::Reset() {
    UIP_FRAME::Reset();
    SetIdWord(MakeIdWord(kKind, kId));
    cachedCount_ = -1;
    cachedPosition_ = -1;
    thumbCentre_ = 0.0f;
    thumbLength_ = 0.0f;
    Refresh();
}

// Only drops the drawing; the next Rebuild finds no resource and builds it again.
std::int32_t UIP_SCROLLBAR::Refresh() {
    ReleaseResource();
    return 1;
}

std::int32_t UIP_SCROLLBAR::Relayout() {
    Refresh();
    SetFlagA(flag_a::kMatrixDirty, true);
    return 1;
}

std::int32_t UIP_SCROLLBAR::OnFocusGained() {
    const std::int32_t r = cUI_Element::OnFocusGained();
    SetFlagA(flag_a::kRebuildDirty, true);
    return r;
}

std::int32_t UIP_SCROLLBAR::OnFocusLost() {
    const std::int32_t r = cUI_Element::OnFocusLost();
    SetFlagA(flag_a::kRebuildDirty, true);
    return r;
}

// Example with a track of 200, 40 rows, 10 visible and first row 15: the ratio is 0.25, the thumb
// 50 long, the free travel 149 and the fraction 15 / 30 = 0.5, so the centre is -100 + 25 + 9 +
// 74.5 = 8.5, measured from the bar's middle.
void UIP_SCROLLBAR::UpdateThumb() {
    if (!owner_) return;
    const std::int32_t n = std::max(0, owner_->ItemCount());
    const std::int32_t v = owner_->GetFocusDimY();
    const std::int32_t p = owner_->ItemPosition();
    const float track = TrackLength();
    const float ratio = (v == 0 || n == 0 || track == 0.0f)
                            ? 1.0f
                            : std::min(1.0f, static_cast<float>(v) / static_cast<float>(n));
    // In a long list the proportional length gets too small: 10 of 500 rows on a track of 200
    // would give 4, which is raised to 16.
    thumbLength_ = std::max(kMinThumb, track * ratio);
    const float free = track - thumbLength_ - 1.0f;
    // With as many rows as visible places, n - v is 0, so the division is skipped and the thumb
    // stays at the top.
    const float fraction = n == v ? 0.0f : static_cast<float>(p) / static_cast<float>(n - v);
    thumbCentre_ = -track / 2.0f + thumbLength_ / 2.0f + 9.0f + free * fraction;
}

void UIP_SCROLLBAR::BuildGeometry() {
    cUI_System* system = cUI_System::Instance();
    if (!system) return;
    cUI_SpriteBatch& batch = system->SpriteBatch();
    // The batch belongs to the UI system and is shared, so it is emptied before use and again
    // after the flush to keep quads from one widget out of another's drawing.
    batch.Clear();
    UpdateThumb();
    const float h = GetHeight();
    const Colour4 white{255, 255, 255, 255};
    engine::EngineTexture* page = UITexturePage(1);
    // The lower arrow is the arrow image turned upside down.
    AddPiece(batch, page, h / 2.0f - 8.0f, 16.0f, 8.0f, 11.0f, 4.0f, white);
    AddPiece(batch, nullptr, 0.0f, 4.0f, TrackLength(), 0.0f, 0.0f, Colour4{255, 255, 255, 127});
    AddPiece(batch, nullptr, thumbCentre_, 6.0f, thumbLength_, 0.0f, 0.0f, white);
    AddPiece(batch, page, -h / 2.0f + 24.0f, 16.0f, 8.0f, 4.0f, 12.0f, white);
    SetResource(batch.Flush());
    batch.Clear();
    SetFlagA(flag_a::kMatrixDirty, true);
    SetFlagA(flag_a::kColourDirty, false);
}

std::int32_t UIP_SCROLLBAR::Rebuild(std::int32_t layer) {
    if (layer == -1) return 1;
    // A list with exactly as many rows as visible places still gets a bar, with a thumb as long as
    // the track.
    if (!owner_ || owner_->ItemCount() < owner_->GetFocusDimY()) return 1;
    if (owner_->ItemCount() != cachedCount_ || owner_->ItemPosition() != cachedPosition_) {
        cachedCount_ = owner_->ItemCount();
        cachedPosition_ = owner_->ItemPosition();
        ReleaseResource();
    }
    // While the bar has focus its drawing is made anew on each call.
    if (Resource() && (FlagA(flag_a::kRebuildDirty) || HasFocus())) ReleaseResource();
    if (!Resource()) BuildGeometry();
    const Float3 p = GetWorldPosition(false);
    if (Resource() && FlagA(flag_a::kMatrixDirty)) PlaceSpriteObject(Resource(), p.x, p.y);
    if (Resource()) RenderSpriteObject(Resource());
    SetFlagA(flag_a::kMatrixDirty, false);
    SetFlagA(flag_a::kColourDirty, false);
    SetFlagA(flag_a::kRebuildDirty, false);
    SetFlagB(flag_b::kNotDrawn, false);
    return 1;
}

// Example with 40 rows, 10 visible and a track of 200: the last first row is 30, so a point 100
// below the top gives 0.5 and row 15. Points past either end are held to row 0 or 30.
void UIP_SCROLLBAR::JumpTo(float fromTop) {
    const float track = TrackLength();
    // A bar too short for a track has nowhere to jump to.
    if (!owner_ || !(track > 0.0f)) return;
    const float m = fromTop / track;
    const std::int32_t t = std::max(0, owner_->ItemCount() - owner_->GetFocusDimY());
    std::int32_t row = 0;
    if (m > 1.0f)
        row = t;
    else if (m < 0.0f)
        row = 0;
    else
        row = static_cast<std::int32_t>(std::trunc(static_cast<float>(t) * m));
    owner_->SetItemPosition(row);
    owner_->Relayout();
}

// With the bar at y 100 and a track of 200, the upper arrow answers from 0 to 10, the track from
// 10 to 210 and the lower arrow from 208 to 218. The arrows are tested first, so they win where
// the zones meet. Releases are passed on to the arrows as well, while the track reacts to presses
// only.
std::int32_t UIP_SCROLLBAR::OnMouseButton(bool pressed, float, Float3 point) {
    const Float3 at = GetWorldPosition(false);
    const float c = at.y + kClickOffset;
    const float f = TrackLength() / 2.0f;
    if (point.x < at.x - kHalfHitWidth || point.x > at.x + kHalfHitWidth) return 0;
    if (point.y >= c - f - 10.0f && point.y <= c - f) return owner_ ? owner_->OnUp(pressed, 1.0f) : 1;
    if (point.y >= c + f - 2.0f && point.y <= c + f + 8.0f) return owner_ ? owner_->OnDown(pressed, 1.0f) : 1;
    if (point.y >= c - f && point.y <= c + f && pressed) JumpTo(point.y - (c - f));
    return 1;
}

std::int32_t UIP_SCROLLBAR::OnMouseMove(Float3 point, bool held) {
    if (!HasCurrentScene()) return 0;
    const Float3 at = GetWorldPosition(false);
    const float c = at.y + kDragOffset;
    const float f = TrackLength() / 2.0f;
    // There is no test of x, so a drag may wander sideways off the bar; above or below the track
    // the row stays as it was.
    if (held && point.y >= c - f && point.y <= c + f) JumpTo(point.y - (c - f));
    return 1;
}

}  // namespace varnok::ui
