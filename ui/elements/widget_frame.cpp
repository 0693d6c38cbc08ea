/*
 * Keeps the state that widgets share on top of a plain element: a focus grid with a cursor, option
 * flags, a highlight alpha that swings up and down, and a pending scroll request. Construction and
 * Reset both go through ResetFrame, while Clone and Assign go through CopyTo, which moves settings
 * but leaves running animation behind. Rebuild advances the pulse by one step per pass. The
 * settings are stored either as a text block or as a fixed-size binary extension.
 */
#include "ui/elements/widget_frame.h"

#include <algorithm>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "engine3d/core/matrix.h"
#include "ui/elements/scene_selection.h"
#include "ui/runtime/render_state_cache.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// Binary flag bits of the extension: page scroll and data threaded.
constexpr std::uint32_t kBinaryPageScroll = 1u << 0;
constexpr std::uint32_t kBinaryDataThreaded = 1u << 1;

}  // namespace

UIP_FRAME::UIP_FRAME() {
    ids_.Allocate(kIdCount);
    ResetFrame();
}

UIP_FRAME::~UIP_FRAME() {
    ResetFrame();
    ids_.Free();
}

// Item count, item position and the claimed ids are not touched here.
void UIP_FRAME::ResetFrame() {
    frameFlags_ = 0;
    focusDimX_ = 0;
    focusDimY_ = 0;
    cursorX_ = 0;
    cursorY_ = 0;
    maxCursorX_ = 0;
    pulse_ = 0.0f;
    pulseTarget_ = 255.0f;
    scrollTarget_ = -1;
    scrollP_ = 0;
    scrollQ_ = 0;
}

cUI_Element* UIP_FRAME::Clone() const {
    auto* copy = new UIP_FRAME();
    CopyTo(*copy);
    return copy;
}

void UIP_FRAME::Reset() {
    cUI_Element::Reset();
    ResetFrame();
}

void UIP_FRAME::CopyTo(UIP_FRAME& target) const {
    if (&target == this) return;
    CopyProperties(*this, target);
    constexpr std::uint32_t kCopied = kGridSized | kPageScroll | kDataThreaded;
    // Replaces just the three option bits, so the target keeps its own kind state bits 3 to 6:
    // target flags 0x22 and source flags 0x44 give 0x24.
    target.frameFlags_ = (target.frameFlags_ & ~kCopied) | (frameFlags_ & kCopied);
    target.focusDimX_ = focusDimX_;
    target.focusDimY_ = focusDimY_;
    target.cursorY_ = cursorY_;
    target.cursorX_ = cursorX_;
    target.maxCursorX_ = maxCursorX_;
}

cUI_Element& UIP_FRAME::Assign(const cUI_Element& source) {
    if (&source == this) return *this;
    const auto* frame = dynamic_cast<const UIP_FRAME*>(&source);
    if (!frame) return cUI_Element::Assign(source);
    // Resetting first matters because CopyTo skips the pulse, the scroll request and the kind
    // state bits, which would otherwise keep their old values.
    Reset();
    frame->CopyTo(*this);
    return *this;
}

void UIP_FRAME::AdvancePulse(float step) {
    const float t = std::clamp(step, 0.1f, 1.0f) * 0.4f;
    pulse_ = CosineInterpolate(pulse_, pulseTarget_, t);
    // Blending closes in on a target without arriving, so each target lies beyond its turning
    // point: rising aims at 255 and turns at 254, falling aims at 50 and turns at 50.905. A fresh
    // pulse of 0 that is still low after its first step is lifted to 50.1 by the second branch.
    if (pulse_ >= kPulseTop) {
        pulse_ = kPulseTop;
        pulseTarget_ = kPulseBottom;
    } else if (pulse_ <= 50.905f) {
        pulse_ = 50.1f;
        pulseTarget_ = 255.0f;
    }
}

std::int32_t UIP_FRAME::Rebuild(std::int32_t layer) {
    if (layer == -1) return 0;
    DrawBounds();
    cUI_System* system = cUI_System::Instance();
    AdvancePulse(system ? system->Clock().Scale() : 1.0f);
    return 1;
}

std::int32_t UIP_FRAME::DrawSelection() {
    const engine::EngineMatrix* m = GetMatrix();
    if (!m) return 0;
    return DrawSelectionRect(*this, m->position.x, m->position.y, GetScaledWidth(), GetScaledHeight());
}

std::int32_t UIP_FRAME::ScrollTo(std::int32_t row, std::int32_t p, std::int32_t q) {
    scrollTarget_ = row;
    scrollP_ = p;
    scrollQ_ = q;
    return 1;
}

std::int32_t UIP_FRAME::WriteText(R2Tree& writer) {
    if (!writer.BeginBlock(kBlockName)) return 0;
    const std::int32_t ok = cUI_Element::WriteText(writer);
    R2NodeBuffer& n = writer.Nodes();
    n.AddInt("m_page_scroll", IsPageScroll() ? 1 : 0, 0);
    n.AddInt("m_data_threaded", IsDataThreaded() ? 1 : 0, 0);
    n.AddInt("m_focus_dim_x", focusDimX_, 0);
    n.AddInt("m_focus_dim_y", focusDimY_, 0);
    n.AddInt("m_max_cursor_x", maxCursorX_, 0);
    // EndBlock is evaluated before ok, so the block gets closed even when the base part failed.
    return writer.EndBlock(kBlockName) && ok ? 1 : 0;
}

std::int32_t UIP_FRAME::ReadText(R2Block& block, bool partial) {
    R2Block frame;
    block.FindBlock(2, frame, kBlockName);
    if (!frame.found) return 0;
    R2Block base;
    frame.FindBlock(2, base, "[base info]");
    if (!base.found || !cUI_Element::ReadText(base, partial)) return 0;
    if (partial) return 1;
    SetGridSized(false);
    SetPageScroll(R2Int(frame, "m_page_scroll", 0) != 0);
    SetDataThreaded(R2Int(frame, "m_data_threaded", 0) != 0);
    focusDimX_ = static_cast<std::int16_t>(R2Int(frame, "m_focus_dim_x", 0));
    focusDimY_ = static_cast<std::int16_t>(R2Int(frame, "m_focus_dim_y", 0));
    maxCursorX_ = static_cast<std::int16_t>(R2Int(frame, "m_max_cursor_x", 0));
    return 1;
}

std::int32_t UIP_FRAME::ReadBinary(ByteReader& in, const ElementRecord& record) {
    // Checked before the common record is applied, so a short extension leaves the element
    // unchanged.
    if (!in.has(kExtensionBytes)) return 0;
    ReadRecord(record);
    ReadExtension(in);
    return in.ok() ? 1 : 0;
}

void UIP_FRAME::ReadExtension(ByteReader& in) {
    const std::uint32_t flags = in.u32();
    in.skip(8);
    const std::int16_t dimX = in.i16();
    const std::int16_t dimY = in.i16();
    const std::int16_t maxX = in.i16();
    in.skip(2);
    // The values wait in locals until the reader is known to be good, so a failed read changes no
    // frame field.
    if (!in.ok()) return;
    SetPageScroll((flags & kBinaryPageScroll) != 0);
    SetDataThreaded((flags & kBinaryDataThreaded) != 0);
    focusDimX_ = dimX;
    focusDimY_ = dimY;
    maxCursorX_ = maxX;
}

void UIP_FRAME::WriteExtension(ByteWriter& out) const {
    // Bits 0 and 1 of the record are bits 1 and 2 in memory: both options set are 6 in frameFlags_
    // and 3 here. The zeros fill what ReadExtension skips, keeping 4 + 8 + 6 + 2 = 20 bytes.
    out.u32((IsPageScroll() ? kBinaryPageScroll : 0u) | (IsDataThreaded() ? kBinaryDataThreaded : 0u));
    out.u32(0);
    out.u32(0);
    out.i16(focusDimX_);
    out.i16(focusDimY_);
    out.i16(maxCursorX_);
    out.u16(0);
}

}  // namespace varnok::ui
