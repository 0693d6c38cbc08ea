// The progress-bar data field: the value as a bar of the inner cell width
// times value / max range, in the colours of the value's band, with a
// darker frame when the bar is longer than 10 units.
#include <cmath>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "ui/elements/data_field.h"
#include "ui/elements/list_view.h"
#include "ui/elements/sprite_batch.h"
#include "ui/elements/sprite_object.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// Alpha is halved along with the colour, so an opaque 255 becomes 127 and the frame is half
// transparent as well as darker.
Colour4 Half(Colour4 c) {
    return Colour4{static_cast<std::uint8_t>(c.r >> 1), static_cast<std::uint8_t>(c.g >> 1),
                   static_cast<std::uint8_t>(c.b >> 1), static_cast<std::uint8_t>(c.a >> 1)};
}

}  // namespace

UIP_PROGRESS::UIP_PROGRESS() {
    UIP_PROGRESS::Reset();
    type_ = 2;
}

UIP_FIELD* UIP_PROGRESS::Clone() const {
    auto* copy = new UIP_PROGRESS();
    CopyAllTo(*copy);
    return copy;
}

// A target of another field kind receives only the common part; colouring by value is switched on
// in the target either way.
void UIP_PROGRESS::CopyAllTo(UIP_FIELD& target) const {
    CopyTo(target);
    if (auto* t = dynamic_cast<UIP_PROGRESS*>(&target); t && t != this) t->hasFrame_ = hasFrame_;
    target.SetColourOnValue(true);
}

void UIP_PROGRESS::Reset() {
    UIP_FIELD::Reset();
    hasFrame_ = true;
    SetColourOnValue(true);
}

// Without a positive max range the bar counts as full. Otherwise the division is done in floats,
// so 30 of 120 gives 0.25 and not 0.
float UIP_PROGRESS::Fraction() const {
    const std::int32_t max = MaxRange();
    if (max <= 0) return 1.0f;
    return static_cast<float>(value_) / static_cast<float>(max);
}

std::int32_t UIP_PROGRESS::ComputeColours(ColourSet& background, ColourSet& content) {
    return ComputeBandColours(background, content);
}

// Each exit with 0 leaves the data stale, so the next call asks again; only an answered request
// clears the mark.
std::int32_t UIP_PROGRESS::RefreshData(std::int32_t row, std::int32_t /*column*/) {
    if (!IsDataStale()) return 1;
    UIP_LISTVIEW* owner = Owner();
    if (!owner || owner->Rows().RowCount() < 1) return 0;
    // The bar asks the callback of its field in the sheet's own context.
    const std::int32_t context = owner->GetNavStore().GetContext();
    if (context == 0 || ndsField_ == kUnboundField) return 0;
    cUI_FieldRequest request;
    AskCallback(row, context, false, request);
    value_ = request.value;
    SetDataStale(false);
    // The bar's length is baked into its sprite object, so a new value needs a new object in Draw.
    SetState(field_state::kFrontRebuild, true);
    return 1;
}

std::int32_t UIP_PROGRESS::Draw(std::int32_t /*row*/, float x, float y) {
    using namespace field_state;
    if (State(kFrontRebuild) && front_) ReleaseFrontObject();
    const float w = static_cast<float>(Width());
    const float h = static_cast<float>(Height());
    const float m = std::trunc(h / 4.0f);
    // For a 100 x 20 cell the margin is 5 and the inner width 90; at fraction 0.5 the bar is 45 x
    // 10 and its frame 47 x 12.
    const float length = Fraction() * (w - 2.0f * m);
    cUI_System* system = cUI_System::Instance();
    if (!front_ && system) {
        cUI_SpriteBatch& batch = system->SpriteBatch();
        batch.Clear();
        const Colour4 white{255, 255, 255, 255};
        const ColourSet src = frontSource_ ? *frontSource_ : ColourSet{white, white, white, white};
        drewFrame_ = HasFrame() && length > 10.0f;
        if (drewFrame_) {
            SpriteQuad frame;
            frame.width = length + 2.0f;
            frame.height = h - 2.0f * m + 2.0f;
            // Corners run clockwise from the top left, so colour 1 shades the left side and colour
            // 0 the right. The frame is added before the bar and is 2 units larger each way,
            // leaving a 1-unit rim.
            frame.corners = {Half(src[1]), Half(src[0]), Half(src[0]), Half(src[1])};
            batch.AddSprite(frame);
        }
        SpriteQuad bar;
        bar.width = length;
        bar.height = h - 2.0f * m;
        bar.corners = {src[1], src[0], src[0], src[1]};
        batch.AddSprite(bar);
        SetFrontObject(batch.Flush());
        // The batch is shared, so it is left empty for its next user.
        batch.Clear();
        drawnLength_ = length;
    }
    // With no object the state bits stay set and a later Draw tries again.
    if (!front_) return 1;
    // The object is placed by its centre, hence the half sizes; truncating them keeps the offsets
    // whole.
    PlaceAt(front_, x + m + std::trunc(length / 2.0f), y + m + std::trunc((h - 2.0f * m) / 2.0f));
    RenderSpriteObject(front_);
    SetState(kFrontRebuild, false);
    SetState(kFrontAlphaChanged, false);
    SetState(kFrontObjectChanged, false);
    return 1;
}

std::int32_t UIP_PROGRESS::WriteText(R2Tree& w) const {
    w.BeginBlock(kBlockName);
    WriteBaseSection(w);
    // The default 0 has to agree with the one in ReadText, where a missing key means no frame.
    w.Nodes().AddInt("m_has_frame", hasFrame_ ? 1 : 0, 0);
    w.EndBlock(kBlockName);
    return 1;
}

std::int32_t UIP_PROGRESS::ReadText(R2Block& block, bool onlyTest) {
    R2Block b;
    block.FindBlock(2, b, kBlockName);
    if (!b.found || !ReadBaseSection(b, onlyTest)) return 0;
    // A test run checks the block and its base section but leaves the frame setting alone.
    if (!onlyTest) hasFrame_ = R2Int(b, "m_has_frame", 0) != 0;
    return 1;
}

std::int32_t UIP_PROGRESS::ReadBinary(SheetRecordInput& in) {
    ByteReader r = in.Take(kRecordBytes);
    if (!r.ok() || !ReadBaseRecord(r)) return 0;
    const std::uint32_t word = r.u32();
    // The word is checked before use, so a short record cannot change the frame setting. Only bit
    // 0 counts.
    if (!r.ok()) return 0;
    hasFrame_ = (word & 1u) != 0;
    type_ = 2;
    return 1;
}

void UIP_PROGRESS::WriteBinary(ByteWriter& out) const {
    WriteBaseRecord(out);
    out.u32(hasFrame_ ? 1u : 0u);
}

}  // namespace varnok::ui
