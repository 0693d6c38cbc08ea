/*
 * Draws a value as a shaded or textured bar with an optional number. Each frame Rebuild first
 * moves the shown value towards the real one, then remakes the sprite object if the length or
 * colours changed, and finally places and renders it. The shown value sets the bar's length and
 * its colour band, while the number prints the real value at once. Both layouts share the measured
 * font sizes, so measuring comes before any quad is added.
 */
#include "ui/elements/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "ui/elements/sprite_batch.h"
#include "ui/elements/sprite_object.h"
#include "ui/elements/widget_support.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// c0 colours the even corners and c1 the odd ones.
struct BandColours {
    Colour4 c0, c1;
};
// Indexed by Band(), from the lowest share of the maximum to the highest.
constexpr BandColours kBands[3] = {
    {{253, 159, 157, 255}, {254, 6, 7, 255}},
    {{161, 220, 254, 255}, {3, 162, 253, 255}},
    {{254, 253, 160, 255}, {254, 179, 0, 255}},
};

Colour4 Halved(Colour4 c) {
    return Colour4{static_cast<std::uint8_t>(c.r >> 1), static_cast<std::uint8_t>(c.g >> 1),
                   static_cast<std::uint8_t>(c.b >> 1), static_cast<std::uint8_t>(c.a >> 1)};
}

// The result is 0 without a texture or raster; the layouts test for that before dividing by it.
float TextureWidth(const engine::EngineTexture* t) {
    return t && t->raster ? static_cast<float>(t->raster->width) : 0.0f;
}

float TextureHeight(const engine::EngineTexture* t) {
    return t && t->raster ? static_cast<float>(t->raster->height) : 0.0f;
}

void DrawNumber(std::int32_t value, float x, float y, Colour4 colour) {
    cUI_Font* font = UIFont(1);
    if (!font) return;
    // The longest 32-bit number, -2147483648, takes 11 characters and the terminator, so 16 bytes
    // are enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    font->xOffset = x;
    font->yOffset = y;
    FontShadow shadow{1, 1};
    const Colour4 black{0, 0, 0, 255};
    font->DrawString(text, colour, kFontStyleShadow, &shadow, &black, nullptr, false);
}

float NumberWidth(std::int32_t value) {
    cUI_Font* font = UIFont(1);
    if (!font) return 0.0f;
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return font->GetStringWidth(text);
}

}  // namespace

UIP_SCALER::UIP_SCALER() {
    UIP_SCALER::Reset();
}

cUI_Element* UIP_SCALER::Clone() const {
    auto* copy = new UIP_SCALER();
    CopyTo(*copy);
    return copy;
}

void UIP_SCALER::Reset() {
    // The id word is read before the base reset so that it can be handed back afterwards with this
    // widget's kind.
    const std::uint32_t id = IdWord();
    UIP_FRAME::Reset();
    KeepWidgetIdWord(*this, id, kKindScaler);
    value_ = 100;
    maxValue_ = 100;
    SetWidth(100.0f);
    SetHeight(35.0f);
    shown_ = 0.0f;
    // Zero means not measured yet, so the next build asks the font again.
    numberWidth_ = 0.0f;
    lineHeight_ = 0.0f;
    flags_ = kResetFlags;
    // Even corners take the light colour and odd ones the dark, the same pair as the top band in
    // kBands.
    SetVertexColour(0, Colour4{254, 253, 160, 255});
    SetVertexColour(2, Colour4{254, 253, 160, 255});
    SetVertexColour(1, Colour4{254, 179, 0, 255});
    SetVertexColour(3, Colour4{254, 179, 0, 255});
    Refresh();
}

// Nothing is built here; the next Rebuild finds the mark and the missing object and builds then.
std::int32_t UIP_SCALER::Refresh() {
    ReleaseResource();
    SetFlagA(flag_a::kRebuildDirty, true);
    return 1;
}

std::int32_t UIP_SCALER::Relayout() {
    Refresh();
    SetFlagA(flag_a::kMatrixDirty, true);
    return 1;
}

void UIP_SCALER::CopyTo(UIP_FRAME& target) const {
    if (&target == this) return;
    UIP_FRAME::CopyTo(target);
    auto* s = dynamic_cast<UIP_SCALER*>(&target);
    // A plain frame as target keeps just the base part.
    if (!s) return;
    s->value_ = value_;
    s->maxValue_ = maxValue_;
    s->SetFlagA(flag_a::kRebuildDirty, true);
    constexpr std::uint32_t kCopied = kTextStyleMask | kDataColouring | kCanAnimate | kScaleFromRight;
    // Flags outside the mask keep the target's values, except kVertical, which ends up clear
    // whatever the source holds.
    s->flags_ = (s->flags_ & ~(kCopied | kVertical)) | (flags_ & kCopied);
    s->shown_ = shown_;
}

std::int32_t UIP_SCALER::OnCreateHook() {
    // Starting from 0 lets an animated bar grow from empty to its value.
    shown_ = 0.0f;
    return 1;
}

std::int32_t UIP_SCALER::OnReEntryHook() {
    shown_ = 0.0f;
    return 1;
}

std::int32_t UIP_SCALER::AnimateValue(float step) {
    const auto target = static_cast<float>(value_);
    if (!Has(kCanAnimate)) {
        shown_ = target;
        return 1;
    }
    if (shown_ == target) return 1;
    // Each step covers only a share of the remaining distance, so without this snap the bar would
    // creep towards the target for a long time.
    if (std::fabs(shown_ - target) < 0.1f) {
        shown_ = target;
        return 1;
    }
    // The clamp makes a step cover 1% to 10% of the remaining distance. From 0 to 100 at step 1
    // the shown value goes 0, 10, 19.
    const float t = std::clamp(step, 0.1f, 1.0f);
    shown_ = shown_ + (target - shown_) * t * 0.1f;
    SetFlagA(flag_a::kRebuildDirty, true);
    return 1;
}

float UIP_SCALER::Fraction() const {
    // A maximum of 0 gives an empty bar instead of a division by zero.
    return maxValue_ == 0 ? 0.0f : shown_ / static_cast<float>(maxValue_);
}

// It follows the shown value, so the colour can change while the bar moves. With a maximum of 50,
// 10 is 20% and band 0, 30 is 60% and band 1. Exactly 25% still belongs to band 0.
std::int32_t UIP_SCALER::Band() const {
    const float p = Fraction() * 100.0f;
    if (p <= 25.0f) return 0;
    if (p < 90.0f) return 1;
    return 2;
}

Colour4 UIP_SCALER::GetBarColour(std::int32_t corner) const {
    // A texture switches the bands off, and the element's own vertex colours tint it instead.
    if (!Has(kDataColouring) || texture_) return GetWorldVertexColour(corner);
    const BandColours& b = kBands[Band()];
    return (corner & 1) == 0 ? b.c0 : b.c1;
}

void UIP_SCALER::MeasureFont() {
    // Measured once; while the font is missing the width stays 0 and later builds try again.
    if (numberWidth_ != 0.0f) return;
    cUI_Font* font = UIFont(1);
    if (!font) return;
    // The number's column is as wide as "100" plus 2, whatever the value.
    numberWidth_ = font->GetStringWidth("100") + 2.0f;
    lineHeight_ = font->LineHeight();
}

void UIP_SCALER::BuildHorizontal(cUI_SpriteBatch& batch) {
    const float W = GetScaledWidth();
    const float H = GetScaledHeight();
    const float m = H / 8.0f;
    const std::int32_t style = TextStyle();
    const float nw = numberWidth_;
    const float b = H - 2.0f * m;
    // Styles 1 and 2 take the number's column off the bar. With W = 200, H = 32 and nw = 30, the
    // margin is 4, L is 162, and half a value gives n = 81.
    const float L = W - 2.0f * m - (style == 1 || style == 2 ? nw : 0.0f);
    const float f = Fraction();
    const float n = std::trunc(f * L);
    float x0 = 0.0f;
    // Subtracting n pins the right end, so the bar grows leftwards. With W = 200, m = 4 and style
    // 0, n = 96 starts at 96 and n = 50 at 142; both end at 192.
    if (Has(kScaleFromRight)) x0 = style == 2 ? W - n - (nw + 3.0f) - m : W - n - (m + 4.0f);
    const Colour4 c0 = GetBarColour(0);
    const Colour4 c1 = GetBarColour(1);
    if (!texture_) {
        // The darker quad reaches 2 units past the bar on each side and goes in first, so it shows
        // as a rim.
        AddTexelQuad(batch, nullptr, TexelRect{0, 0, 0, 0}, x0 - 2.0f, -2.0f, n + 4.0f, b + 4.0f,
                     {Halved(c1), Halved(c0), Halved(c0), Halved(c1)});
        AddTexelQuad(batch, nullptr, TexelRect{0, 0, 0, 0}, x0, 0.0f, n, b, {c1, c0, c0, c1});
    } else {
        const float tw = TextureWidth(texture_);
        // The texture range shrinks with the fraction, so a shorter bar shows less of the picture
        // instead of squeezing it.
        const float u1 = tw > 0.0f ? f * ((W - nw - m) / tw) : 0.0f;
        AddUVQuad(batch, texture_, 0.0f, 0.0f, u1, 1.0f, x0, 0.0f, n, TextureHeight(texture_),
                  {c1, c0, c0, c1});
    }
    if (style != 0) {
        const float sw = NumberWidth(value_);
        float x = W / 2.0f - sw / 2.0f;
        // Style 1 puts the number left of the bar's origin with a 6-unit gap, style 2 ends it at
        // the right margin, and other non-zero styles centre it.
        if (style == 1) x = -(sw + 6.0f);
        if (style == 2) x = W - m - sw;
        DrawNumber(value_, x, lineHeight_ / 2.0f + H / 2.0f - m, c1);
    }
}

void UIP_SCALER::BuildVertical(cUI_SpriteBatch& batch) {
    const float W = GetScaledWidth();
    const float H = GetScaledHeight();
    const float m = W / 8.0f;
    const std::int32_t style = TextStyle();
    const float lh = lineHeight_;
    const float b = W - 2.0f * m;
    const float L = H - 2.0f * m - (style == 1 || style == 2 ? lh : 0.0f);
    const float f = Fraction();
    const float n = std::trunc(f * L);
    // This is the empty space above the bar, which makes it grow upwards: with L = 160 and a
    // fraction of 0.25, n is 40 and e is 120.
    const float e = L - f * L;
    const Colour4 c0 = GetBarColour(0);
    const Colour4 c1 = GetBarColour(1);
    if (!texture_) {
        // A bar of 6 units or less gets no rim here, unlike the horizontal layout.
        if (n > 6.0f) {
            AddTexelQuad(batch, nullptr, TexelRect{0, 0, 0, 0}, -2.0f, e - 2.0f, b + 4.0f, n + 4.0f,
                         {Halved(c1), Halved(c0), Halved(c0), Halved(c1)});
        }
        AddTexelQuad(batch, nullptr, TexelRect{0, 0, 0, 0}, 0.0f, e, b - 1.0f, n, {c1, c0, c0, c1});
    } else {
        const float th = TextureHeight(texture_);
        const float v1 = th > 0.0f ? f * ((H - lh - m) / th) : 0.0f;
        AddUVQuad(batch, texture_, 0.0f, 0.0f, 1.0f, v1, 0.0f, e, TextureWidth(texture_), n,
                  {c1, c0, c0, c1});
    }
    if (style != 0) {
        float y = H / 2.0f;
        if (style == 1) y = H - lh / 4.0f;
        if (style == 2) y = lh + 2.0f - m;
        DrawNumber(value_, W / 4.0f + m - numberWidth_ / 2.0f, y, c1);
    }
}

void UIP_SCALER::AddBarQuads(cUI_SpriteBatch& batch) {
    MeasureFont();
    if (Has(kVertical))
        BuildVertical(batch);
    else
        BuildHorizontal(batch);
}

void UIP_SCALER::Build() {
    cUI_SpriteBatch* batch = UISpriteBatch();
    if (!batch) return;
    // The batch is shared, so it is emptied both before filling and after the flush.
    batch->Clear();
    AddBarQuads(*batch);
    SetResource(batch->Flush());
    batch->Clear();
    SetFlagA(flag_a::kMatrixDirty, true);
    // The new quads already hold the current colours, so a separate recolouring would be wasted.
    SetFlagA(flag_a::kColourDirty, false);
}

std::int32_t UIP_SCALER::Rebuild(std::int32_t layer) {
    if (layer == -1) return 1;
    cUI_System* system = cUI_System::Instance();
    // Animation runs first because it may ask for the rebuild tested below. Without a system it
    // takes a full step of 1.
    AnimateValue(system ? system->Clock().Scale() : 1.0f);
    const bool colourChanged = IsColourDirtyUpChain();
    // Band and rim colours are baked into the quads, so a colour change on an existing object also
    // leads to a full build.
    if ((FlagA(flag_a::kRebuildDirty) || colourChanged) && Resource()) Refresh();
    if (FlagA(flag_a::kRebuildDirty) || !Resource()) Build();
    // A build has taken the colours in already (and cleared the mark).
    if (FlagA(flag_a::kColourDirty) && Resource()) RecolourWidgetObject(*this, Resource());
    if (Resource()) {
        const float W = GetScaledWidth();
        const float H = GetScaledHeight();
        const float m = Has(kVertical) ? W / 8.0f : H / 8.0f;
        // A horizontal bar of style 1 has its number left of the origin, so its offset is smaller
        // by that column.
        const float dx = !Has(kVertical) && TextStyle() == 1 ? W / 2.0f - m - numberWidth_ : W / 2.0f - m;
        PlaceWidgetObject(*this, Resource(), dx, H / 2.0f - m);
        RenderSpriteObject(Resource());
    }
    FinishWidgetRender(*this);
    return 1;
}

std::int32_t UIP_SCALER::WriteText(R2Tree& writer) {
    if (!writer.BeginBlock(kBlockName)) return 0;
    const std::int32_t ok = UIP_FRAME::WriteText(writer);
    R2NodeBuffer& n = writer.Nodes();
    n.AddInt("m_value", value_, 0);
    n.AddInt("m_max_value", maxValue_, 0);
    n.AddInt("m_text_style", TextStyle(), 0);
    n.AddInt("m_data_colouring", Has(kDataColouring) ? 1 : 0, 0);
    n.AddInt("m_vertical", Has(kVertical) ? 1 : 0, 0);
    // This default is 1, unlike the others, and ReadText must use the same one.
    n.AddInt("m_can_animate", Has(kCanAnimate) ? 1 : 0, 1);
    n.AddInt("m_scale_from_right", Has(kScaleFromRight) ? 1 : 0, 0);
    return writer.EndBlock(kBlockName) && ok ? 1 : 0;
}

std::int32_t UIP_SCALER::ReadText(R2Block& block, bool partial) {
    R2Block own;
    block.FindBlock(2, own, kBlockName);
    if (!own.found || !UIP_FRAME::ReadText(own, partial)) return 0;
    // A partial read takes only the frame's part and leaves the bar's own settings alone.
    if (partial) return 1;
    value_ = R2Int(own, "m_value", 0);
    maxValue_ = R2Int(own, "m_max_value", 0);
    Set(kCanAnimate, R2Int(own, "m_can_animate", 1) != 0);
    // Masking keeps an out-of-range style from spilling into the other flags.
    flags_ = (flags_ & ~kTextStyleMask) |
             (static_cast<std::uint32_t>(R2Int(own, "m_text_style", 0)) & kTextStyleMask);
    Set(kDataColouring, R2Int(own, "m_data_colouring", 0) != 0);
    Set(kVertical, R2Int(own, "m_vertical", 0) != 0);
    Set(kScaleFromRight, R2Int(own, "m_scale_from_right", 0) != 0);
    SetFlagA(flag_a::kRebuildDirty, true);
    cUI_System* system = cUI_System::Instance();
    cUI_ResourceManager* manager = system ? system->Resources() : nullptr;
    cUI_Resource* resource = manager && ResourceName()[0] ? manager->FindByName(ResourceName()) : nullptr;
    // When the named resource has no texture, or none is found, the previous pointer stays.
    if (resource && resource->Texture()) texture_ = resource->Texture();
    return 1;
}

std::int32_t UIP_SCALER::WriteBinary(ByteWriter& out) {
    WriteWidgetHead(*this, out);
    // The order is flags, maximum, events, as ReadBinary expects; the value itself is not among
    // the words written here.
    out.u32(flags_);
    out.i32(maxValue_);
    WriteWidgetEvents(*this, out);
    return 1;
}

std::int32_t UIP_SCALER::ReadBinary(ByteReader& in, const ElementRecord& record) {
    if (!UIP_FRAME::ReadBinary(in, record)) return 0;
    const std::uint32_t flags = in.u32();
    const std::int32_t max = in.i32();
    // Both words are read before either is stored, so short input leaves the flags and maximum
    // unchanged.
    if (!in.ok()) return 0;
    SetFlags(flags);
    maxValue_ = max;
    return ReadWidgetEvents(*this, in, record);
}

}  // namespace varnok::ui
