/*
 * Draws a resizable panel from nine texture pieces, with ruling lines on top in one of its styles.
 * Rebuild keeps the finished sprite object between frames and calls AddPieces only when the object
 * is missing or has been dropped. Code that sets the style or line spacing directly should call
 * Refresh afterwards, because the kept object does not notice the change by itself. The text and
 * binary forms put the box's two values after the frame's part.
 */
#include "ui/elements/box_widget.h"

#include <algorithm>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "ui/elements/gradient.h"
#include "ui/elements/sprite_batch.h"
#include "ui/elements/sprite_object.h"
#include "ui/elements/widget_support.h"

namespace varnok::ui {

namespace {

// Every style other than 0 and 1, negative ones included, gets the third design, so a value read
// from a file cannot index outside the table.
const NinePieces& Design(std::int32_t style) {
    if (style == 0) return kBoxDesigns[0];
    if (style == 1) return kBoxDesigns[1];
    return kBoxDesigns[2];
}

// The ruling lines are faint: the standard dark colour at alpha 30.
constexpr std::uint8_t kLineAlpha = 30;
// Size of the line buffer on the stack in AddPieces; RulingLines stops when it is full.
constexpr std::int32_t kMaxLines = 256;

}  // namespace

UIP_BOX::UIP_BOX() {
    UIP_BOX::Reset();
}

cUI_Element* UIP_BOX::Clone() const {
    auto* copy = new UIP_BOX();
    CopyTo(*copy);
    return copy;
}

// The frame's reset runs first and the box's own defaults go over it. The identity word is saved
// beforehand so that it can be restored.
void UIP_BOX::Reset() {
    const std::uint32_t id = IdWord();
    UIP_FRAME::Reset();
    KeepWidgetIdWord(*this, id, kKindBox);
    style = 1;
    lineSpacing = 20;
    SetWidth(400.0f);
    SetHeight(130.0f);
    Refresh();
}

std::int32_t UIP_BOX::Refresh() {
    ReleaseResource();
    SetFlagA(flag_a::kRebuildDirty, true);
    return 1;
}

std::int32_t UIP_BOX::Relayout() {
    Refresh();
    SetFlagA(flag_a::kMatrixDirty, true);
    return 1;
}

// The target may be a plain frame; it then receives the frame's properties only. A box is also
// marked for rebuilding, since its drawing was made with the old values.
void UIP_BOX::CopyTo(UIP_FRAME& target) const {
    if (&target == this) return;
    UIP_FRAME::CopyTo(target);
    auto* box = dynamic_cast<UIP_BOX*>(&target);
    if (!box) return;
    box->SetFlagA(flag_a::kRebuildDirty, true);
    box->style = style;
    box->lineSpacing = lineSpacing;
}

// The top height cancels out, so the first line is at y = 26, and it otherwise only moves the
// lower limit. With height 130, spacing 20 and top height 10, o runs 16, 36, 56, 76, 96 while
// below 130 - 13 - 20 = 97, which gives lines at 26, 46, 66, 86 and 106.
std::int32_t UIP_BOX::RulingLines(float height, std::int32_t spacing, std::int32_t topHeight, float* out,
                                  std::int32_t capacity) {
    // A step of 0 or less would never reach the limit.
    if (spacing <= 0) return 0;
    std::int32_t n = 0;
    for (float o = 26.0f - static_cast<float>(topHeight); (height - 13.0f) - static_cast<float>(spacing) > o;
         o += static_cast<float>(spacing)) {
        if (n >= capacity) break;
        out[n++] = static_cast<float>(topHeight) + o;
    }
    return n;
}

void UIP_BOX::AddPieces(cUI_SpriteBatch& batch, engine::EngineTexture* page) const {
    const NinePieces& d = Design(style);
    auto w = [&](int i) { return static_cast<float>(d[static_cast<std::size_t>(i)].Width()); };
    auto h = [&](int i) { return static_cast<float>(d[static_cast<std::size_t>(i)].Height()); };
    const float W = GetScaledWidth();
    const float H = GetScaledHeight();
    // The middle column takes what the corners leave: a width of 400 with corners of 12 each
    // leaves 376. The minimum of 1 keeps the stretched pieces from vanishing or turning inside out
    // when the panel is smaller than its corners.
    const float cw = std::max(1.0f, W - (w(2) + w(0)));
    const float ch = std::max(1.0f, H - (h(6) + h(0)));
    cUI_Gradient g;
    g.Set(
        0, 0, cw + w(2) + w(0), h(7) + ch + h(1),
        {GetWorldVertexColour(0), GetWorldVertexColour(1), GetWorldVertexColour(2), GetWorldVertexColour(3)});
    struct Place {
        float x, y, width, height;
    };
    // Pieces run row by row from the top left. Corners keep their own size, the edges stretch in
    // one direction and the centre in both. The order must match the piece order of the design.
    const Place places[9] = {
        {0, 0, w(0), h(0)},         {w(0), 0, cw, h(1)},         {cw + w(0), 0, w(2), h(2)},
        {0, h(0), w(3), ch},        {w(3), h(0), cw, ch},        {cw + w(3), h(0), w(5), ch},
        {0, ch + h(0), w(6), h(6)}, {w(6), ch + h(0), cw, h(7)}, {w(6) + cw, ch + h(0), w(8), h(8)},
    };
    for (std::size_t i = 0; i < 9; ++i) {
        const Place& p = places[i];
        AddTexelQuad(batch, page, d[i], p.x, p.y, p.width, p.height,
                     g.QuadColours(p.x, p.y, p.width, p.height));
    }
    if (style != 1) return;
    float lines[kMaxLines];
    const std::int32_t n = RulingLines(H, lineSpacing, d[1].Height(), lines, kMaxLines);
    // The lines start at x = 2 and stop short of the right edge: a width of 400 gives 383, ending
    // at 385.
    const float lineWidth = std::max(1.0f, W - 17.0f);
    for (std::int32_t i = 0; i < n; ++i) {
        AddTexelQuad(batch, nullptr, TexelRect{0, 0, 0, 0}, 2.0f, lines[i], lineWidth, 1.0f,
                     SameColours(StandardDark(kLineAlpha)));
    }
}

std::int32_t UIP_BOX::Rebuild(std::int32_t layer) {
    if (layer == -1) return 1;
    engine::EngineTexture* page = UITexturePage(2);
    if (!page) return 0;
    // Asks about the parents' colours too, because the vertex colours are baked into the sprite
    // object and a change there also calls for a rebuild.
    const bool colourChanged = IsColourDirtyUpChain();
    if (Resource() && (FlagA(flag_a::kRebuildDirty) || HasFocus() || colourChanged)) ReleaseResource();
    if (!Resource()) {
        cUI_SpriteBatch* batch = UISpriteBatch();
        if (!batch) return 0;
        batch->Clear();
        AddPieces(*batch, page);
        SetResource(batch->Flush());
        // The batch is shared, so it is left empty for the next widget.
        batch->Clear();
        SetFlagA(flag_a::kMatrixDirty, true);
        SetFlagA(flag_a::kColourDirty, false);
    }
    if (!Resource()) return 1;
    // The panel is centred on the element's position.
    const float W = GetScaledWidth();
    const float H = GetScaledHeight();
    // Half the size, rounded to whole units so that the offset has no fraction: 400 gives 401 / 2
    // = 200 and 401 gives 402 / 2 = 201.
    PlaceWidgetObject(*this, Resource(), static_cast<float>(static_cast<std::int32_t>(W + 1) / 2),
                      static_cast<float>(static_cast<std::int32_t>(H + 1) / 2));
    RenderSpriteObject(Resource());
    FinishWidgetRender(*this);
    return 1;
}

std::int32_t UIP_BOX::WriteText(R2Tree& writer) {
    if (!writer.BeginBlock(kBlockName)) return 0;
    const std::int32_t ok = UIP_FRAME::WriteText(writer);
    writer.Nodes().AddInt("m_line_spacing", lineSpacing, 20);
    writer.Nodes().AddInt("m_style", style, 1);
    return writer.EndBlock(kBlockName) && ok ? 1 : 0;
}

// A partial read takes the frame's part only and keeps the current style and spacing. The defaults
// for absent values are the same ones WriteText passes.
std::int32_t UIP_BOX::ReadText(R2Block& block, bool partial) {
    R2Block own;
    block.FindBlock(2, own, kBlockName);
    if (!own.found || !UIP_FRAME::ReadText(own, partial)) return 0;
    if (partial) return 1;
    SetFlagA(flag_a::kRebuildDirty, true);
    lineSpacing = R2Int(own, "m_line_spacing", 20);
    style = R2Int(own, "m_style", 1);
    return 1;
}

// Spacing, then style, then the events: ReadBinary takes them in this order.
std::int32_t UIP_BOX::WriteBinary(ByteWriter& out) {
    WriteWidgetHead(*this, out);
    out.i32(lineSpacing);
    out.i32(style);
    WriteWidgetEvents(*this, out);
    return 1;
}

std::int32_t UIP_BOX::ReadBinary(ByteReader& in, const ElementRecord& record) {
    if (!UIP_FRAME::ReadBinary(in, record)) return 0;
    lineSpacing = in.i32();
    style = in.i32();
    // Checked before the events, so a record that ends early is refused before any event is read
    // from it.
    if (!in.ok()) return 0;
    SetFlagA(flag_a::kRebuildDirty, true);
    return ReadWidgetEvents(*this, in, record);
}

}  // namespace varnok::ui
