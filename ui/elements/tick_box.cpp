/*
 * Draws an on/off box with a tick and a title as one sprite object, which is kept as the element's
 * resource between frames. Changes of focus or state only set the rebuild mark; Rebuild then drops
 * the old object, has Build compose a new one in the shared sprite batch, and places and renders
 * it. Accepting flips the state, raises the pending-commit mark and refreshes the data field in
 * the same call. The text and binary forms carry the title, its place, font and colours, and both
 * readers set the font before the title because the title's width is measured in it.
 */
#include "ui/elements/tick_box.h"

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "ui/elements/sprite_batch.h"
#include "ui/elements/sprite_object.h"
#include "ui/elements/widget_support.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

constexpr std::int32_t kClickSample = 0;
constexpr float kImageSize = 28.0f;
// Font 2 sits its text lower beside the box.
constexpr std::int32_t kLowFont = 2;
constexpr float kLowFontDrop = 15.0f;

// Narrows to a byte, so a number outside 0 to 255 keeps only its low eight bits: 256 becomes 0.
std::uint8_t Channel(R2Block& block, const char* key, std::int32_t fallback) {
    return static_cast<std::uint8_t>(R2Int(block, key, fallback));
}

}  // namespace

UIP_TICKBOX::UIP_TICKBOX() {
    UIP_TICKBOX::Reset();
}

cUI_Element* UIP_TICKBOX::Clone() const {
    auto* copy = new UIP_TICKBOX();
    CopyTo(*copy);
    return copy;
}

void UIP_TICKBOX::Reset() {
    // Read before the frame's Reset so that KeepWidgetIdWord is given the word the element had on
    // entry.
    const std::uint32_t id = IdWord();
    UIP_FRAME::Reset();
    KeepWidgetIdWord(*this, id, kKindTickBox);
    // Must come before SetTitle, which measures the text in this font.
    fontId = 1;
    ticked_ = 1;
    titleWidth_ = 0.0f;
    SetTitle("Tick Box");
    textPos = kTitleBelow;
    changed_ = 0;
    textColour = StandardDark();
    shadowColour = StandardWhite();
    SetFocusable(true);
    SetWidth(kImageSize);
    SetHeight(kImageSize);
    Refresh();
}

std::int32_t UIP_TICKBOX::Refresh() {
    ReleaseResource();
    return 1;
}

// Dropping the built object is enough to lay the box out again, since Rebuild builds whenever
// there is no resource.
std::int32_t UIP_TICKBOX::Relayout() {
    Refresh();
    SetFlagA(flag_a::kMatrixDirty, true);
    return 1;
}

void UIP_TICKBOX::CopyTo(UIP_FRAME& target) const {
    if (&target == this) return;
    UIP_FRAME::CopyTo(target);
    auto* t = dynamic_cast<UIP_TICKBOX*>(&target);
    if (!t) return;
    t->SetFlagA(flag_a::kRebuildDirty, true);
    t->ticked_ = ticked_;
    t->title_ = title_;
    t->titleWidth_ = titleWidth_;
    t->textPos = textPos;
    // The copy starts with no commit pending, even when the source has one.
    t->changed_ = 0;
}

void UIP_TICKBOX::SetTitle(const char* text) {
    title_.fill('\0');
    if (!text || !text[0]) return;
    CopyTitle(title_.data(), kTitleChars, text);
    cUI_Font* font = UIFont(fontId);
    titleWidth_ = font ? font->GetStringWidth(title_.data()) : 0.0f;
}

// Offsets from the box's centre, with y growing downwards. For a 28 by 28 box, a title 40 wide and
// a line height of 16: below gives (-22, 30), right (16, 9), above (-22, -17) and left (-60, 9).
// Font 2 adds 15 to y on the right and left only, giving 24 instead of 9.
std::array<float, 2> UIP_TICKBOX::TitlePosition(float tw, float lh) const {
    const float w = GetScaledWidth();
    const float h = GetScaledHeight();
    const float drop = fontId == kLowFont ? kLowFontDrop : 0.0f;
    switch (textPos) {
        case kTitleBelow:
            return {-tw / 2.0f - 2.0f, h / 2.0f + lh};
        case kTitleRight:
            return {w / 2.0f + 2.0f, h / 2.0f - lh / 2.0f + 3.0f + drop};
        case kTitleAbove:
            return {-tw / 2.0f - 2.0f, -h / 2.0f - 3.0f};
        default:
            return {-(w / 2.0f + tw + 6.0f), h / 2.0f - lh / 2.0f + 3.0f + drop};
    }
}

void UIP_TICKBOX::Build() {
    cUI_SpriteBatch* batch = UISpriteBatch();
    engine::EngineTexture* page = UITexturePage(1);
    // Leaves the element without a resource, which Rebuild reports as 0.
    if (!batch || !page) return;
    batch->Clear();
    const std::array<Colour4, 4> colours = WidgetQuadColours(*this);
    AddTexelQuad(*batch, page, HasFocus() ? kTickBoxFocused : kTickBox, 0, 0, GetScaledWidth(),
                 GetScaledHeight(), colours, true);
    // The tick comes after the box so that it lies over it. It keeps the fixed image size, while
    // the box follows the element's scaled size.
    if (ticked_ != 0) AddTexelQuad(*batch, page, kTickMark, 0, 0, kImageSize, kImageSize, colours, true);
    cUI_Font* font = UIFont(fontId);
    if (font && title_[0]) {
        const std::array<float, 2> at = TitlePosition(titleWidth_, font->LineHeight());
        // The start of the text is passed through the font's offsets, so they must be set before
        // DrawString.
        font->xOffset = at[0];
        font->yOffset = at[1];
        FontShadow shadow{1, 1};
        font->DrawString(title_.data(), textColour, kFontStyleShadow, &shadow, &shadowColour, nullptr, false);
    }
    SetResource(batch->Flush());
    batch->Clear();
    SetFlagA(flag_a::kMatrixDirty, true);
    // The quads were made with the current colours, so a recolour of the new object would be
    // wasted work.
    SetFlagA(flag_a::kColourDirty, false);
}

std::int32_t UIP_TICKBOX::Rebuild(std::int32_t layer) {
    if (layer == -1) return 1;
    if (!UITexturePage(1)) return 0;
    // While focused, the object is built anew on each call, marked or not.
    if (Resource() && (FlagA(flag_a::kRebuildDirty) || HasFocus())) ReleaseResource();
    if (!Resource()) Build();
    if (!Resource()) return 0;
    // A build has taken the colours in already (and cleared the mark).
    if (FlagA(flag_a::kColourDirty)) RecolourWidgetObject(*this, Resource());
    PlaceWidgetObject(*this, Resource(), 0.0f, 0.0f);
    RenderSpriteObject(Resource());
    FinishWidgetRender(*this);
    return 1;
}

std::int32_t UIP_TICKBOX::OnFocusGained() {
    const std::int32_t r = cUI_Element::OnFocusGained();
    SetFlagA(flag_a::kRebuildDirty, true);
    return r;
}

std::int32_t UIP_TICKBOX::OnFocusLost() {
    const std::int32_t r = cUI_Element::OnFocusLost();
    SetFlagA(flag_a::kRebuildDirty, true);
    return r;
}

// Any non-zero state counts as ticked, so a data value of 5 flips to 0 and the next release gives
// 1.
std::int32_t UIP_TICKBOX::OnAccept(bool pressed, float analog) {
    if (pressed) return 1;
    ticked_ = ticked_ == 0 ? 1 : 0;
    SetFlagA(flag_a::kRebuildDirty, true);
    if (cUI_System* system = cUI_System::Instance()) system->SoundManager().PlaySample(kClickSample, 0, 1.0f);
    cUI_Element::OnAccept(false, analog);
    SetFlagA(flag_a::kDataDirty, true);
    // Set before RefreshDataField, so that IsCommitPending already answers true while the field is
    // refreshed.
    changed_ = 1;
    RefreshDataField();
    SetFlagA(flag_a::kDataPresent, true);
    return 1;
}

std::int32_t UIP_TICKBOX::WriteText(R2Tree& writer) {
    if (!writer.BeginBlock(kBlockName)) return 0;
    const std::int32_t ok = UIP_FRAME::WriteText(writer);
    R2NodeBuffer& n = writer.Nodes();
    // The last argument matches ReadText's fallback. It is 0, not the 1 that Reset sets, so a
    // block without this key puts the title left of the box.
    n.AddInt("m_text_pos", textPos, 0);
    n.AddString("m_title", title_.data(), "");
    n.AddInt("m_font_id", fontId, 1);
    n.AddInt("m_text_shadow_colour_a", shadowColour.a, 255);
    n.AddInt("m_text_shadow_colour_r", shadowColour.r, 255);
    n.AddInt("m_text_shadow_colour_g", shadowColour.g, 255);
    n.AddInt("m_text_shadow_colour_b", shadowColour.b, 255);
    n.AddInt("m_text_colour_a", textColour.a, 255);
    n.AddInt("m_text_colour_r", textColour.r, 0);
    n.AddInt("m_text_colour_g", textColour.g, 0);
    n.AddInt("m_text_colour_b", textColour.b, 0);
    return writer.EndBlock(kBlockName) && ok ? 1 : 0;
}

std::int32_t UIP_TICKBOX::ReadText(R2Block& block, bool partial) {
    R2Block own;
    block.FindBlock(2, own, kBlockName);
    if (!own.found || !UIP_FRAME::ReadText(own, partial)) return 0;
    // A partial read stops at the frame's part and leaves the title, font and colours as they
    // were.
    if (partial) return 1;
    SetFlagA(flag_a::kRebuildDirty, true);
    textPos = R2Int(own, "m_text_pos", 0);
    fontId = R2Int(own, "m_font_id", 1);
    SetTitle(R2String(own, "m_title").c_str());
    shadowColour =
        Colour4{Channel(own, "m_text_shadow_colour_r", 255), Channel(own, "m_text_shadow_colour_g", 255),
                Channel(own, "m_text_shadow_colour_b", 255), Channel(own, "m_text_shadow_colour_a", 255)};
    textColour = Colour4{Channel(own, "m_text_colour_r", 0), Channel(own, "m_text_colour_g", 0),
                         Channel(own, "m_text_colour_b", 0), Channel(own, "m_text_colour_a", 255)};
    return 1;
}

std::int32_t UIP_TICKBOX::WriteBinary(ByteWriter& out) {
    WriteWidgetHead(*this, out);
    out.i32(textPos);
    out.bytes(reinterpret_cast<const std::uint8_t*>(title_.data()), kTitleChars);
    // Text colour goes first, and ReadBinary depends on that order.
    for (const Colour4& c : {textColour, shadowColour}) {
        out.u8(c.r);
        out.u8(c.g);
        out.u8(c.b);
        out.u8(c.a);
    }
    out.i32(fontId);
    WriteWidgetEvents(*this, out);
    return 1;
}

std::int32_t UIP_TICKBOX::ReadBinary(ByteReader& in, const ElementRecord& record) {
    if (!UIP_FRAME::ReadBinary(in, record)) return 0;
    const std::int32_t pos = in.i32();
    // One character longer than the record's field, so the text ends in a zero even when all 64
    // bytes are used.
    std::array<char, kTitleChars + 1> title{};
    for (std::size_t i = 0; i < kTitleChars; ++i) title[i] = static_cast<char>(in.u8());
    std::array<Colour4, 2> colours{};
    for (Colour4& c : colours) {
        c.r = in.u8();
        c.g = in.u8();
        c.b = in.u8();
        c.a = in.u8();
    }
    const std::int32_t font = in.i32();
    // The fields are held in locals until here, so a short record leaves the title, font and
    // colours unchanged, though the frame's part has already been read.
    if (!in.ok()) return 0;
    textPos = pos;
    textColour = colours[0];
    shadowColour = colours[1];
    // The title is measured in the record's own font.
    fontId = font;
    SetTitle(title.data());
    return ReadWidgetEvents(*this, in, record);
}

}  // namespace varnok::ui
