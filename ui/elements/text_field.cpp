// The text data field: a line of text in a UI font, justified in its cell
// with 3% insets, with optional drop shadow, underline, forced upper case
// and the pulsing selection box.

#include <cmath>

#include "base/base_string.h"
#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "ui/elements/data_field.h"
#include "ui/elements/list_view.h"
#include "ui/elements/sheet_hooks.h"
#include "ui/elements/sprite_object.h"
#include "ui/runtime/ani_text.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// These bits are the record's own layout, not that of flags_ in memory, so both binary methods
// translate between the two. Shadow is bit 0, justify bits 1 and 2, upper case bit 3 and the font
// index bits 4 to 11. Shadow on, justify 2 and font 5 give 1 + 4 + 80 = 85.
constexpr std::uint32_t kRecShadow = 1u << 0;
constexpr int kRecJustifyShift = 1;
constexpr std::uint32_t kRecUpper = 1u << 3;
constexpr int kRecFontShift = 4;

// The live player list's binding.
constexpr std::int32_t kSquadListField = 509;

// Slot 0 is refused like an index past the last slot, and there is no font before the UI system
// exists, so callers must be ready for null.
cUI_Font* UIFont(std::int32_t index) {
    cUI_System* system = cUI_System::Instance();
    if (!system || index < 1 || index >= system->FontSystem().SlotCount()) return nullptr;
    return system->FontSystem().Font(index);
}

// Upper case through the game's character map, so that accented letters
// (which the C library leaves alone) have their capitals too.
std::string Upper(const char* text) {
    // The capitals are written in place into this copy; the caller's text is left as it was.
    std::string s = text;
    UpperCaseText(s.data(), 1);
    return s;
}

}  // namespace

UIP_TEXT_FIELD::UIP_TEXT_FIELD() {
    UIP_TEXT_FIELD::Reset();
    type_ = 1;
}

UIP_FIELD* UIP_TEXT_FIELD::Clone() const {
    auto* copy = new UIP_TEXT_FIELD();
    CopyAllTo(*copy);
    return copy;
}

// A target of another field kind gets the base properties and nothing more. The text is assigned
// directly rather than through SetText, so it is not upper-cased again.
void UIP_TEXT_FIELD::CopyAllTo(UIP_FIELD& target) const {
    CopyTo(target);
    auto* t = dynamic_cast<UIP_TEXT_FIELD*>(&target);
    if (!t || t == this) return;
    t->flags_ = flags_;
    t->shadowX_ = shadowX_;
    t->shadowY_ = shadowY_;
    t->shadowColour_ = shadowColour_;
    t->textColour_ = textColour_;
    t->text_ = text_;
}

void UIP_TEXT_FIELD::Reset() {
    UIP_FIELD::Reset();
    // The drop shadow setting outlives a reset: it is read here because the next line clears the
    // whole flag word.
    const bool shadow = flags_ & 1u;
    flags_ = 0;
    SetDropShadow(shadow);
    SetFontIndex(1);
    SetJustify(1);
    SetForceUpper(false);
    text_ = "Not Def";
    textColour_ = Colour4{255, 255, 255, 255};
    shadowX_ = 1.0f;
    shadowY_ = 1.0f;
    shadowColour_ = Colour4{0, 0, 0, 255};
    SetColourOnValue(false);
    lowCols_.fill(Colour4{255, 255, 255, 255});
}

// Follows Root from field to field until one is a colour code, and takes that field's colour. A
// field that is its own root ends the walk, and the limit of 8 steps ends it if the roots form a
// ring; Root2 then supplies the colour. The cast is unchecked, so a field that answers yes to
// IsColourCode has to be a text field.
Colour4 UIP_TEXT_FIELD::TextColour() const {
    const UIP_FIELD* f = this;
    for (int i = 0; i < 8 && f; ++i) {
        if (f->IsColourCode()) return static_cast<const UIP_TEXT_FIELD*>(f)->textColour_;
        const UIP_FIELD* next = &f->Root();
        if (next == f) break;
        f = next;
    }
    return Root2().textColour_;
}

// Null keeps the present text. An empty text clears the string but neither releases the drawn
// object nor asks for a rebuild, so a caller that wants the old line gone must set kFrontRebuild
// itself, as RefreshData does.
void UIP_TEXT_FIELD::SetText(const char* text) {
    if (!text) return;
    if (text[0] == '\0') {
        text_.clear();
        return;
    }
    // Compared before upper-casing: a callback's "abc" after a shown "ABC"
    // is a new text.
    if (text_ == text) return;
    text_ = ForceUpper() ? Upper(text) : std::string(text);
    ReleaseFrontObject();
    SetState(field_state::kFrontRebuild, true);
}

// Asks the bound callback for the row's value when the data is stale. It returns 1 when the field
// is up to date or was refreshed, and 0 when it has no binding or no owner. New data on the list's
// parent element makes the field stale first.
std::int32_t UIP_TEXT_FIELD::RefreshData(std::int32_t row, std::int32_t /*column*/) {
    UIP_LISTVIEW* owner = Owner();
    if (owner) {
        if (cUI_Element* parent = owner->GetNavStore().GetDataParent()) {
            if (parent->FlagA(flag_a::kDataPresent)) SetDataStale(true);
        }
    }
    if (!IsDataStale()) return 1;
    if (ndsContext_ == 0 || ndsField_ == kUnboundField || !owner) return 0;
    cUI_FieldRequest request;
    // Row counts from the top of the visible part. With the list scrolled to 10, row 3 is entry 13
    // and needs at least 14 rows; the callback is still given 3. Past the last entry the cell is
    // blanked.
    const std::int32_t absolute = row + owner->ItemPosition();
    if (absolute < owner->Rows().RowCount()) {
        AskCallback(row, ndsContext_, State(field_state::kActivated), request);
        // Kept for FadedInLiveMatch, which hands it to the game's hook when the line is drawn.
        result_ = request.resultRef;
        value_ = request.value;
        if (IsColourCode())
            textColour_ = Colour4{request.colour[0], request.colour[1], request.colour[2], request.colour[3]};
        // The callback has seen the activation by now; clearing the state keeps the next refresh
        // from reporting it again.
        SetState(field_state::kActivated, false);
    } else {
        request.SetText("");
    }
    SetText(request.Text());
    SetDataStale(false);
    // Set even if SetText found nothing new, because the colour may have changed with the same
    // text, and an emptied text still has an old object to drop.
    SetState(field_state::kFrontRebuild, true);
    return 1;
}

std::int32_t UIP_TEXT_FIELD::ComputeColours(ColourSet& background, ColourSet& content) {
    UIP_FIELD::ComputeColours(background, content);
    if (!InheritsColumnColour()) {
        const Colour4 text = IsColourOnValue() ? GetContentColour(0) : TextColour();
        UIP_LISTVIEW* owner = Owner();
        for (std::size_t i = 0; i < 4; ++i) {
            const Colour4 v = owner ? owner->VertexColour(static_cast<std::int32_t>(i)) : Colour4{};
            content[i] = ModulateColour(text, v);
        }
    }
    // Only the address is kept, and Draw reads through it later, so the caller's colour set has to
    // outlive the drawing.
    frontSource_ = &content;
    backSource_ = &bg_;
    return 1;
}

// Applies only to a list bound to kSquadListField, and only if the game has installed the hook. It
// relies on result_ from the last refresh, so RefreshData has to come before Draw.
bool UIP_TEXT_FIELD::FadedInLiveMatch(std::int32_t row) const {
    UIP_LISTVIEW* owner = Owner();
    const SheetGameHooks& hooks = GetSheetGameHooks();
    if (!owner || !hooks.IsFadedMatchRow || owner->GetNavStore().GetField() != kSquadListField) return false;
    return hooks.IsFadedMatchRow(result_, row);
}

// Builds the line's object only when a rebuild is asked for, then places and renders the kept
// object on each call. An empty text counts as success; a missing font or a failed build gives 0
// and leaves kFrontRebuild set, so the next draw tries again.
std::int32_t UIP_TEXT_FIELD::Draw(std::int32_t row, float x, float y) {
    using namespace field_state;
    // The old object has to go first, since the build below runs only while none is held.
    if (State(kFrontRebuild) && front_) ReleaseFrontObject();
    UIP_LISTVIEW* owner = Owner();
    cUI_Font* font = UIFont(FontIndex());
    if (!front_ && !text_.empty() && State(kFrontRebuild)) {
        if (!font) return 0;
        std::uint32_t style = DropShadow() ? kFontStyleShadow : 0u;
        if (IsFocusable()) style |= kFontStyleUnderline;
        if (IsSelected() && owner && owner->HasFocus())
            style |= owner->IsFullWidthCursor() ? kFontStyleDark : kFontStyleBox;
        const float pulse = owner ? owner->GetPulseAlpha() : 255.0f;
        // A pulse of 200 at a scale of 0.5 gives an alpha of 100. The product must stay within 0
        // to 255 to fit the byte.
        const Colour4 highlight{255, 255, 0, static_cast<std::uint8_t>(std::trunc(pulse * alphaScale_))};
        Colour4 colour{};
        if (IsColourCode())
            colour = TextColour();
        else if (IsColourOnValue())
            colour = GetContentColour(0);
        else if (frontSource_)
            colour = (*frontSource_)[1];
        else
            colour = Root().LowColours()[1];
        colour.a = static_cast<std::uint8_t>(std::trunc(static_cast<float>(colour.a) * alphaScale_));
        // This comes after the scaling, so a faded row has alpha 100 whatever alphaScale_ is.
        if (FadedInLiveMatch(row)) colour.a = 100;
        drawnAlpha_ = colour.a;
        // Shadow offset and colour are taken from the root field, not from this cell's own
        // members.
        const UIP_TEXT_FIELD& root = Root2();
        const FontShadow shadow{root.shadowX_, root.shadowY_};
        engine::Clump* object =
            font->DrawString(text_.c_str(), colour, style, &shadow, &root.shadowColour_, &highlight, true);
        if (!object) return 0;
        SetFrontObject(object);
        SetState(kFrontRebuild, false);
    }
    if (!front_) return 1;
    // The line's left end: 3% inside the cell's left edge, centred, or
    // ending 3% inside its right edge (justify 3 behaves as left).
    const float w = static_cast<float>(Width());
    const float h = static_cast<float>(Height());
    const float tw = font ? font->GetStringWidth(text_.c_str()) : 0.0f;
    // For a cell at x 100, 250 wide, with a text 80 wide, the inset is 7.5 cut to 7. The line then
    // starts at 107 on the left, at 185 centred, or at 100 + 250 - 80 - 7 = 263 on the right.
    const float inset = std::trunc(w * 0.03f);
    float left = x + inset;
    if (Justify() == 2) left = x + w - tw - inset;
    if (Justify() == 1) left = x + w / 2.0f - tw / 2.0f;
    const float line = font ? font->LineHeight() : 0.0f;
    // Half a line below the cell's middle: y 50, height 30 and a line of 20 give 50 + 15 + 10 =
    // 75.
    const float baseline = y + h / 2.0f + line / 2.0f;
    rect_[0] = static_cast<std::int32_t>(left);
    rect_[1] = static_cast<std::int32_t>(baseline);
    PlaceAt(front_, left, baseline);
    RenderSpriteObject(front_);
    SetState(kFrontRebuild, false);
    SetState(kFrontAlphaChanged, false);
    SetState(kFrontObjectChanged, false);
    return 1;
}

// ---- text and binary forms ----

std::int32_t UIP_TEXT_FIELD::WriteText(R2Tree& w) const {
    w.BeginBlock(kBlockName);
    WriteBaseSection(w);
    R2NodeBuffer& n = w.Nodes();
    // The last argument of each AddInt equals the value ReadText assumes for a missing key; change
    // the two together.
    n.AddInt("m_do_drop_shadow", (flags_ & 1u) ? 1 : 0, 1);
    n.AddInt("m_justify", static_cast<std::int32_t>((flags_ >> 9) & 3u), 0);
    n.AddInt("m_force_uppercase", ((flags_ >> 11) & 1u) ? 1 : 0, 0);
    n.AddInt("m_font_index", static_cast<std::int32_t>((flags_ >> 1) & 0xFFu), 1);
    // The text form holds whole offsets, so 1.5 is written as 1; the binary record keeps the
    // fraction.
    n.AddInt("m_ShadowOffset_x", static_cast<std::int32_t>(shadowX_), 1);
    n.AddInt("m_ShadowOffset_y", static_cast<std::int32_t>(shadowY_), 1);
    n.AddInt("m_ShadowColour_a", shadowColour_.a, 255);
    n.AddInt("m_ShadowColour_r", shadowColour_.r, 0);
    n.AddInt("m_ShadowColour_g", shadowColour_.g, 0);
    n.AddInt("m_ShadowColour_b", shadowColour_.b, 0);
    n.AddInt("m_text_colour_a", textColour_.a, 255);
    n.AddInt("m_text_colour_r", textColour_.r, 255);
    n.AddInt("m_text_colour_g", textColour_.g, 255);
    n.AddInt("m_text_colour_b", textColour_.b, 255);
    if (!text_.empty()) n.AddString("m_string", text_.c_str(), "");
    w.EndBlock(kBlockName);
    return 1;
}

// With onlyTest nothing is looked up or changed. The string is stored as read, without the
// upper-casing SetText would do.
std::int32_t UIP_TEXT_FIELD::ReadText(R2Block& block, bool onlyTest) {
    if (onlyTest) return 1;
    R2Block b;
    block.FindBlock(2, b, kBlockName);
    if (!b.found || !ReadBaseSection(b, false)) return 0;
    SetDropShadow(R2Int(b, "m_do_drop_shadow", 1) != 0);
    SetJustify(R2Int(b, "m_justify", 0));
    SetForceUpper(R2Int(b, "m_force_uppercase", 0) != 0);
    SetFontIndex(R2Int(b, "m_font_index", 1));
    shadowX_ = static_cast<float>(R2Int(b, "m_ShadowOffset_x", 1));
    shadowY_ = static_cast<float>(R2Int(b, "m_ShadowOffset_y", 1));
    const auto byte = [&](const char* key, std::int32_t def) {
        return static_cast<std::uint8_t>(R2Int(b, key, def));
    };
    shadowColour_ = Colour4{byte("m_ShadowColour_r", 0), byte("m_ShadowColour_g", 0),
                            byte("m_ShadowColour_b", 0), byte("m_ShadowColour_a", 255)};
    textColour_ = Colour4{byte("m_text_colour_r", 255), byte("m_text_colour_g", 255),
                          byte("m_text_colour_b", 255), byte("m_text_colour_a", 255)};
    text_ = R2String(b, "m_string");
    return 1;
}

// The whole record is taken from the input and its values are held in locals until the reader is
// known to be good, so a short record leaves the text members alone. The order of reads must match
// WriteBinary.
std::int32_t UIP_TEXT_FIELD::ReadBinary(SheetRecordInput& in) {
    ByteReader r = in.Take(kRecordBytes);
    if (!r.ok() || !ReadBaseRecord(r)) return 0;
    const std::uint32_t bits = r.u32();
    const Colour4 shadow = ReadColour(r);
    const Colour4 text = ReadColour(r);
    const float sx = r.f32();
    const float sy = r.f32();
    // The text may fill its 128 bytes without a terminator: it ends there.
    std::string s = ReadFieldText(r, kTextBytes);
    if (!r.ok()) return 0;
    flags_ = 0;
    SetDropShadow(bits & kRecShadow);
    SetJustify(static_cast<std::int32_t>((bits >> kRecJustifyShift) & 3u));
    SetForceUpper(bits & kRecUpper);
    SetFontIndex(static_cast<std::int32_t>((bits >> kRecFontShift) & 0xFFu));
    shadowColour_ = shadow;
    textColour_ = text;
    shadowX_ = sx;
    shadowY_ = sy;
    text_ = std::move(s);
    type_ = 1;
    return 1;
}

// Moves each setting from its place in flags_ to its place in the record: the font index goes from
// bit 1 to bit 4, justify from bit 9 to bit 1 and upper case from bit 11 to bit 3.
void UIP_TEXT_FIELD::WriteBinary(ByteWriter& out) const {
    WriteBaseRecord(out);
    std::uint32_t bits = (flags_ & 1u) ? kRecShadow : 0u;
    bits |= static_cast<std::uint32_t>(Justify()) << kRecJustifyShift;
    if ((flags_ >> 11) & 1u) bits |= kRecUpper;
    bits |= ((flags_ >> 1) & 0xFFu) << kRecFontShift;
    out.u32(bits);
    WriteColour(out, shadowColour_);
    WriteColour(out, textColour_);
    out.f32(shadowX_);
    out.f32(shadowY_);
    WriteFixedText(out, text_, kTextBytes);
}

}  // namespace varnok::ui
