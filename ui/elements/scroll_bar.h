#pragma once
// UIP_SCROLLBAR: the thin vertical bar a list widget shows beside itself: a
// track, a thumb whose length shows the visible share of the list and whose
// place shows the first shown row, and an arrow at each end. Everything it
// shows comes from its owner: the owner's item count (rows), item position
// (first shown row) and focus grid height (visible rows). Clicks on the
// arrows step the owner's cursor, a click on the track jumps there and a
// drag with a button held moves the first shown row.
//
// The bar is never stored in a scene file; its owner creates it, places it
// and renders it. Its id word is kind 94 with id 999.

#include <cstdint>

#include "ui/elements/widget_frame.h"

namespace varnok::ui {

// The arrow image on texture page 1: 16 x 8 texels at (159, 4), pointing up.
inline constexpr std::int32_t kScrollArrowTexelX = 159;
inline constexpr std::int32_t kScrollArrowTexelY = 4;
inline constexpr std::int32_t kScrollArrowTexelW = 16;
inline constexpr std::int32_t kScrollArrowTexelH = 8;

class UIP_SCROLLBAR : public UIP_FRAME {
public:
    static constexpr std::uint32_t kKind = 94;
    static constexpr std::uint32_t kId = 999;
    // The part of the bar's height that is not track: the arrows and gaps.
    static constexpr float kArrowSpace = 44.0f;

    UIP_SCROLLBAR();

    cUI_Element* Clone() const override;
    // The frame's reset, then no cached count or position, no thumb, and
    // the drawing dropped. The owner stays.
    void Reset() override;
    // Draws the bar (nothing while the owner's rows all fit); 1.
    std::int32_t Rebuild(std::int32_t layer) override;
    std::int32_t Relayout() override;
    // The arrow and track keys are consumed without effect.
    std::int32_t OnUp(bool, float) override { return 1; }
    std::int32_t OnDown(bool, float) override { return 1; }
    std::int32_t OnAccept(bool, float) override { return 1; }
    std::int32_t OnFocusGained() override;
    std::int32_t OnFocusLost() override;
    std::int32_t Refresh() override;

    // A click at a virtual-screen point: the upper arrow answers the owner's
    // OnUp, the lower arrow its OnDown, a press on the track moves the
    // owner's first shown row there; 0 when the point is more than 6 units
    // beside the bar, else 1.
    std::int32_t OnMouseButton(bool pressed, float scale, Float3 point) override;
    // A drag over the track with a button held moves the owner's first
    // shown row; 0 without a current scene.
    std::int32_t OnMouseMove(Float3 point, bool held) override;

    UIP_FRAME* Owner() const { return owner_; }
    void SetOwner(UIP_FRAME* owner) { owner_ = owner; }
    // The track length: the bar's height less the arrows.
    float TrackLength() const { return GetHeight() - kArrowSpace; }
    // Works out the thumb from the owner (kept for the hit tests).
    void UpdateThumb();
    float ThumbCentre() const { return thumbCentre_; }
    float ThumbLength() const { return thumbLength_; }

private:
    // The owner's first shown row for a point `fromTop` units below the
    // track's top; nothing when the track has no length.
    void JumpTo(float fromTop);
    void BuildGeometry();

    UIP_FRAME* owner_ = nullptr;
    std::int32_t cachedCount_ = -1;
    std::int32_t cachedPosition_ = -1;
    float thumbCentre_ = 0.0f;
    float thumbLength_ = 0.0f;
};

}  // namespace varnok::ui
