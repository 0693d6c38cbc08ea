/*
 * Shows a string on screen as a scene element, keeps it in step with its style, font and size, and
 * lets it act as a menu entry or an on-screen key. Setters store properties, several packed into
 * two flag words, and those that alter the drawn result raise dirty flags; the next Rebuild then
 * discards the built object, asks the font for a new one, places it and renders it. The measured
 * width is shared state: SetString and SetFontIndex refresh it and Place uses it to justify. Input
 * goes to an open context menu first, otherwise to navigation, while a text with a committer types
 * into another text. The text and binary forms each have a writer and reader that must agree on
 * keys, defaults and field order.
 */
#include "ui/elements/text.h"

#include <cstring>

#include "base/base_string.h"
#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/texture.h"
#include "ui/elements/scene_selection.h"
#include "ui/elements/sprite_object.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/render_state_cache.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// Replaces one bit field of a packed word and leaves the other bits alone. The mask is given
// unshifted and also trims the value: SetBits(0x1F, 2, 7, 1) clears bits 2 to 4, leaving 0x03,
// then adds 4 for 0x07. An oversized value loses its high bits instead of spilling into the next
// field.
std::uint32_t SetBits(std::uint32_t word, int shift, std::uint32_t mask, std::uint32_t value) {
    return (word & ~(mask << shift)) | ((value & mask) << shift);
}

bool EqualsNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        // The casts matter because toupper is undefined for a negative char.
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    }
    // The loop stops at the first terminator, so the strings are equal only if both ended there:
    // "<" against "<<" compares 0 with '<' and fails.
    return *a == *b;
}

}  // namespace

// Reset also runs CloseContextMenu, so contextMenu_ must already hold a valid value, null for no
// menu, before this body starts.
cUI_Text::cUI_Text() {
    Reset();
}

cUI_Text::~cUI_Text() {
    CloseContextMenu();
    string_.clear();
}

// The caller owns the copy. It starts without a context menu, as that pointer is not among the
// copied properties.
cUI_Element* cUI_Text::Clone() const {
    auto* copy = new cUI_Text();
    CopyKindProperties(*this, *copy);
    return copy;
}

void cUI_Text::Reset() {
    // The id is taken before the base reset and put back after it, so a reset element can still be
    // found by id. An element without one gets the bare kind in the low byte.
    const std::uint32_t id = IdWord();
    cUI_Element::Reset();
    SetIdWord(id != 0 ? id : (kKindText & 0xFFu));
    flags_ = 0;
    flags2_ = 0;
    string_.clear();
    textWidth_ = 0;
    // The base setters are called directly, which skips the comparison and rebuild marking of this
    // class's own overrides.
    cUI_Element::SetWidth(200);
    cUI_Element::SetHeight(30);
    SetDisplayStyle(kStyleSingleLine);
    SetShadow(true);
    SetTotalChars(255);
    typingSpeed = 0.2f;
    shadowX = shadowY = 1;
    shadowColour = Colour4{0, 0, 0, 255};
    fontIndex_ = 1;
    committer = 0;
    CloseContextMenu();
}

void cUI_Text::CopyKindProperties(const cUI_Text& source, cUI_Text& destination) {
    // Copying onto itself must stop here: SetString clears the destination before reading its
    // argument, which would then be the same text.
    if (&source == &destination) return;
    CopyProperties(source, destination);
    // The font has to be in place before SetString, which measures the text with it.
    destination.fontIndex_ = source.fontIndex_;
    destination.SetString(source.GetText());
    // SetJustification does not mark the object for rebuilding, so the change is detected here
    // while the old value is still readable.
    if (destination.Justification() != source.Justification())
        destination.SetFlagA(flag_a::kRebuildDirty, true);
    destination.SetJustification(source.Justification());
    destination.SetDisplayStyle(source.DisplayStyle());
    destination.typingSpeed = source.typingSpeed;
    destination.flags_ = SetBits(destination.flags_, 5, 1, source.Keyboard() ? 1 : 0);
    destination.SetShadow(source.Shadow());
    // Copies bits 8 to 24 as one 17-bit group; SetBits masks off whatever the shift brings down
    // from above bit 24.
    destination.flags_ = SetBits(destination.flags_, 8, 0x1FFFF, source.flags_ >> 8);
    destination.shadowX = source.shadowX;
    destination.shadowY = source.shadowY;
    destination.shadowColour = source.shadowColour;
    destination.SetUnderline(source.Underline());
    destination.textWidth_ = source.textWidth_;
    destination.SetForceUpper(source.ForceUpper());
    destination.SetTotalChars(source.TotalChars());
}

// Usable indices run from 1 to SlotCount() - 1; anything else, or no UI system, gives null, which
// callers must handle.
cUI_Font* cUI_Text::Font() const {
    cUI_System* system = cUI_System::Instance();
    if (!system || fontIndex_ < 1 || fontIndex_ >= system->FontSystem().SlotCount()) return nullptr;
    return system->FontSystem().Font(fontIndex_);
}

// Stores the width unscaled and cut to a whole number; Place applies the world scale. Without a
// font or text the width is 0.
void cUI_Text::Measure() {
    cUI_Font* font = Font();
    textWidth_ =
        font && !string_.empty() ? static_cast<std::int32_t>(font->GetStringWidth(string_.c_str())) : 0;
}

// Returns 1 when a text was set, 0 when null or "" left the string empty. The argument must not
// point into this element's own string, since that is cleared before the argument is read.
std::int32_t cUI_Text::SetString(const char* text) {
    string_.clear();
    textWidth_ = 0;
    if (!text || !text[0]) return 0;
    string_ = text;
    // Capitals come before measuring because they can have other widths than the small letters.
    if (ForceUpper()) UpperCaseText(string_.data(), 1);
    Measure();
    SetFlagA(flag_a::kRebuildDirty, true);
    return 1;
}

// Measures even when the index is unchanged, so the width also catches up with a font that has
// since become available in the same slot.
void cUI_Text::SetFontIndex(std::int32_t index) {
    if (index != fontIndex_) SetFlagA(flag_a::kRebuildDirty, true);
    fontIndex_ = index;
    Measure();
}

void cUI_Text::SetDisplayStyle(std::int32_t style) {
    if (static_cast<std::uint32_t>(style & 7) == ((flags_ >> 2) & 7u)) return;
    flags_ = SetBits(flags_, 2, 7, static_cast<std::uint32_t>(style));
}

void cUI_Text::SetJustification(std::int32_t j) {
    flags_ = SetBits(flags_, 0, 3, static_cast<std::uint32_t>(j));
}

// Ten bits hold 0 to 1023; 1024 would be stored as 0. CommitKey uses this as the length limit when
// it appends a key.
void cUI_Text::SetTotalChars(std::int32_t n) {
    flags2_ = SetBits(flags2_, 10, 0x3FF, static_cast<std::uint32_t>(n));
}

void cUI_Text::SetWidth(float w) {
    // Only a change in whole units rebuilds: 200.2 to 200.7 keeps the object, 200.7 to 201 does
    // not. The comparison must precede the base call, which replaces the old width.
    if (static_cast<std::int32_t>(w) != static_cast<std::int32_t>(GetWidth()))
        SetFlagA(flag_a::kRebuildDirty, true);
    cUI_Element::SetWidth(w);
}

void cUI_Text::SetHeight(float h) {
    if (static_cast<std::int32_t>(h) != static_cast<std::int32_t>(GetHeight()))
        SetFlagA(flag_a::kRebuildDirty, true);
    cUI_Element::SetHeight(h);
}

void cUI_Text::SetVertexColour(std::int32_t index, Colour4 colour) {
    // The shadow colours are baked into the text's object: a shadowed text
    // is built again.
    if (Shadow()) SetFlagA(flag_a::kRebuildDirty, true);
    cUI_Element::SetVertexColour(index, colour);
    SetFlagA(flag_a::kColourDirty, true);
}

std::int32_t cUI_Text::OnFocusGained() {
    const std::int32_t r = cUI_Element::OnFocusGained();
    // The focus box is part of the built object, so both gaining and losing focus need a new one.
    // After a loss Rebuild no longer sees HasFocus, and without this flag the old box would stay.
    SetFlagA(flag_a::kRebuildDirty, true);
    return r;
}

std::int32_t cUI_Text::OnFocusLost() {
    const std::int32_t r = cUI_Element::OnFocusLost();
    SetFlagA(flag_a::kRebuildDirty, true);
    return r;
}

// Turns the element's centre into the drawing origin of the built object. With centre (100, 50),
// size 200 x 30, scale 1, a 20-high line and a text 80 wide, x starts at 0 and y is 50 - 15 + 20 =
// 55; right justification gives x = 120 and centring x = 60. A wrapped text skips this step
// because the font has already justified it inside its rectangle.
void cUI_Text::Place() {
    cUI_Font* font = Font();
    const Float3 p = GetWorldPosition(false);
    const Float3 s = GetWorldScale(false);
    const float w = GetScaledWidth();
    const float h = GetScaledHeight();
    float x = p.x - w / 2;
    float y = 0;
    if (DisplayStyle() == kStyleSingleLine) {
        // The line's top on the element's top edge.
        y = p.y - h / 2 + (font ? font->LineHeight() : 0) * s.y;
        if (Justification() == 2) x += w - static_cast<float>(textWidth_) * s.x;
        if (Justification() == 1) x += w / 2 - static_cast<float>(textWidth_) * s.x / 2;
    } else {
        // The block's rectangle (0, -height) .. (width, 0) on the element's.
        y = p.y + h / 2;
    }
    PlaceSpriteObject(Resource(), x, y, s.x, s.y);
}

// Tests the four corners around the matrix position, using the unscaled size: centre (100, 50) and
// 200 x 30 give x 0 and 200, y 35 and 65. Without a matrix the answer is 0.
std::int32_t cUI_Text::CountCornersInside(const void* camera) {
    const engine::EngineMatrix* m = GetMatrix();
    if (!m) return 0;
    const auto* engineCamera = static_cast<const engine::EngineCamera*>(camera);
    const float hw = GetWidth() / 2, hh = GetHeight() / 2;
    const float cx = m->position.x, cy = m->position.y;
    std::int32_t inside = 0;
    for (const float dx : {-hw, hw}) {
        for (const float dy : {-hh, hh}) inside += IsPointInCameraRaster(engineCamera, cx + dx, cy + dy);
    }
    return inside;
}

// Draws the text, building its object first if there is none. An empty string or layer -1 counts
// as success with nothing drawn, and the dirty flags stay set for a later call. A missing font, an
// unknown display style or a failed build returns 0, also with the flags still set, so the next
// call tries again.
std::int32_t cUI_Text::Rebuild(std::int32_t layer) {
    if (string_.empty() || layer == -1) return 1;
    // A focused text is rebuilt on each drawn call because the highlight's alpha, taken from the
    // pulse, is passed in when the object is built.
    if (Resource() && (FlagA(flag_a::kRebuildDirty) || HasFocus() || IsColourDirtyUpChain()))
        ReleaseResource();
    cUI_Font* font = Font();
    if (!Resource()) {
        std::uint32_t style = 0;
        if (Underline()) style |= kFontStyleUnderline;
        if (Shadow()) style |= kFontStyleShadow;
        Colour4 highlight{255, 255, 0, static_cast<std::uint8_t>(UIPulse())};
        if (HasFocus()) style |= kFontStyleBox;
        const Colour4 colour = GetWorldVertexColour(0);
        if (!font) return 0;
        const FontShadow shadow{shadowX, shadowY};
        engine::Clump* object = nullptr;
        if (DisplayStyle() == kStyleWrapped) {
            // Justification is a two-bit field, so the unused value 3 is possible; it falls back
            // to 0 here.
            const std::int32_t j = Justification() == 2 ? 2 : (Justification() == 1 ? 1 : 0);
            const float rect[4] = {0, 0, GetWidth(), GetHeight()};
            object = font->DrawWrappedText(string_.c_str(), j, rect, colour, style, &shadow, &shadowColour,
                                           true, &highlight);
        } else if (DisplayStyle() == kStyleSingleLine) {
            object =
                font->DrawString(string_.c_str(), colour, style, &shadow, &shadowColour, &highlight, true);
        } else {
            return 0;
        }
        if (!object) return 0;
        SetResource(object);
        SetFlagA(flag_a::kColourDirty, false);
        SetFlagA(flag_a::kMatrixDirty, true);
        if (engine::EngineTexture* page = font->PageTexture()) {
            // Replaces the low 16 bits: the filter mode at the bottom, then the address mode
            // twice, in bits 8 to 11 and 12 to 15. Filter 2 with address mode 3 gives 0x3302.
            // filterMode is not masked, so it must stay below 256 to keep clear of the address
            // bits.
            page->filterAddressing = (page->filterAddressing & ~0xFFFFu) | filterMode |
                                     (static_cast<std::uint32_t>(addrMode & 0xF) << 8) |
                                     (static_cast<std::uint32_t>(addrMode & 0xF) << 12);
        }
    }
    // Placing happens on every drawn call, so an object that was kept still follows a moved or
    // rescaled element.
    Place();
    RenderSpriteObject(Resource());
    SetFlagA(flag_a::kMatrixDirty, false);
    SetFlagA(flag_a::kColourDirty, false);
    SetFlagA(flag_a::kRebuildDirty, false);
    SetFlagB(flag_b::kNotDrawn, false);
    // The hub menu replaces any context menu.
    if (contextMenu_ && Input().hubTreeMenu) CloseContextMenu();
    return 1;
}

std::int32_t cUI_Text::CloseContextMenu() {
    if (!contextMenu_) return 1;
    cUI_TreeMenu* menu = contextMenu_;
    // The member is cleared before the menu is released, so a call that comes back into this
    // element meanwhile finds no menu. The menu is deleted here only if ReleaseOpenMenu answers
    // nonzero.
    contextMenu_ = nullptr;
    if (ReleaseOpenMenu(menu) != 0) delete menu;
    return 1;
}

cUI_Element* cUI_Text::GetContextMenu() {
    return contextMenu_;
}

// A release counts as handled, and a press without a menu returns 0. If the menu itself answers 0
// to Left, it is closed and the press still counts as handled; the other directions just pass the
// menu's answer on.
std::int32_t cUI_Text::OnLeft(bool pressed, float analog) {
    if (!pressed) return 1;
    if (!contextMenu_) return 0;
    if (contextMenu_->OnLeft(pressed, analog) == 0) CloseContextMenu();
    return 1;
}

std::int32_t cUI_Text::OnRight(bool pressed, float analog) {
    if (!pressed) return 1;
    return contextMenu_ ? contextMenu_->OnRight(pressed, analog) : 0;
}

std::int32_t cUI_Text::OnUp(bool pressed, float analog) {
    if (!pressed) return 1;
    return contextMenu_ ? contextMenu_->OnUp(pressed, analog) : 0;
}

std::int32_t cUI_Text::OnDown(bool pressed, float analog) {
    if (!pressed) return 1;
    return contextMenu_ ? contextMenu_->OnDown(pressed, analog) : 0;
}

// Acts on the release; 0 means there was no menu to close.
std::int32_t cUI_Text::OnBack(bool pressed) {
    if (pressed) return 1;
    if (!contextMenu_) return 0;
    CloseContextMenu();
    return 1;
}

// Works as a toggle on release: a second use closes the open menu. Nothing happens unless the
// current user's club reference is a club, or while kShowContextMenu is set on this element.
std::int32_t cUI_Text::OnContextAction(bool pressed, float) {
    if (pressed) return 1;
    if (CurrentUserClubRef().type != ObjectType::kClub || FlagB(flag_b::kShowContextMenu)) return 1;
    if (cUI_System* system = cUI_System::Instance()) system->SoundManager().PlaySample(2, 0, 1.0f);
    if (contextMenu_) {
        CloseContextMenu();
        return 1;
    }
    // The menu's object comes from the first source that has both a type and an index: this
    // element's selection, then its data parent's, then the context of the scene's flow node. A
    // reference of type 5 with index 0, for example, counts as none and moves on.
    ObjectRef object = GetSelectedRef();
    if (object.type == 0 || object.index == 0) {
        cUI_Element* parent = GetNavStore().GetDataParent();
        object = parent ? parent->GetSelectedRef() : ObjectRef{};
        if (object.type == 0 || object.index == 0) {
            cUI_Scene* own =
                scene ? scene : (cUI_System::Instance() ? cUI_System::Instance()->CurrentScene() : nullptr);
            object = own && own->flowNode ? own->flowNode->context : ObjectRef{};
        }
    }
    contextMenu_ = OpenObjectMenu(object, this);
    if (!contextMenu_) return 1;
    const Float3 p = GetWorldPosition(false);
    contextMenu_->SetWorldPosition({p.x, p.y, -0.5f}, true);
    contextMenu_->KeepOnScreen();
    contextMenu_->SetHasFocus(true);
    return 1;
}

std::int32_t cUI_Text::DrawSelection() {
    const Float3 p = GetWorldPosition(false);
    return DrawSelectionRect(*this, p.x, p.y, GetScaledWidth(), GetScaledHeight());
}

// Treats this element's string as a key and applies it to the text named by committer. "_" types a
// space and "<<" removes the last character. Starting from "Name", the keys a, b, _ and << give
// "a", "ab", "ab " and "ab". Returns 0 if there is no key, scene or target text.
std::int32_t cUI_Text::CommitKey() {
    if (IdWordKind(committer) != kKindText || string_.empty() || !scene) return 0;
    auto* target = dynamic_cast<cUI_Text*>(scene->FindElementById(committer));
    if (!target) return 0;
    const char* key = string_.c_str();
    // Bit 20 of the target's flags2_ records that typing has begun: the first key replaces the
    // text already shown, later keys add to it.
    if (!((target->flags2_ >> 20) & 1u)) {
        target->flags2_ |= 1u << 20;
        if (std::strcmp(key, "_") == 0)
            target->SetString(" ");
        else if (EqualsNoCase(key, "<<"))
            target->SetString(nullptr);
        else
            target->SetString(key);
    } else {
        std::string old = target->string_.substr(0, 1023);
        std::string text;
        if (std::strcmp(key, "_") == 0)
            text = old + " ";
        else if (EqualsNoCase(key, "<<"))
            text = old.empty() ? old : old.substr(0, old.size() - 1);
        else
            text = old + key;
        const std::size_t limit = static_cast<std::size_t>(target->TotalChars());
        if (text.size() > limit) text.resize(limit);
        target->string_ = text;
        target->SetFlagA(flag_a::kRebuildDirty, true);
    }
    const std::uint32_t next = target->committer;
    // The target can name a further text that receives the whole typed string. A bare kind word,
    // as Reset writes for an element without an id, is at most 255, so only larger words name an
    // element.
    if (next > 255 && IdWordKind(next) == kKindText) {
        if (auto* field = dynamic_cast<cUI_Text*>(scene->FindElementById(next))) {
            // The string goes in before RefreshDataField, so the refresh sees the new text; the
            // rebuild flag is raised after it.
            field->SetString(target->GetText());
            field->flags2_ |= 1u << 9;
            field->SetFlagA(flag_a::kDataDirty, true);
            field->RefreshDataField();
            field->SetFlagA(flag_a::kRebuildDirty, true);
        }
    }
    return 1;
}

// On release the first match wins: a committer types its key, an open menu takes the accept, then
// the focus link is tried, and Navigate runs only if that link answers 0.
std::int32_t cUI_Text::OnAccept(bool pressed, float analog) {
    if (pressed) return 1;
    if (cUI_System* system = cUI_System::Instance()) system->SoundManager().PlaySample(0, 0, 1.0f);
    if (committer > 255 && IdWordKind(committer) == kKindText) {
        CommitKey();
        return 1;
    }
    if (contextMenu_) {
        // The answer is saved before closing because closing may delete the menu.
        const std::int32_t answer = contextMenu_->OnAccept(false, analog);
        CloseContextMenu();
        return answer;
    }
    flags2_ |= 1u << 9;
    SetFlagA(flag_a::kDataDirty, true);
    if (GetNavStore().ApplyFocusLink() == 0) return Navigate();
    return 1;
}

std::int32_t cUI_Text::WriteText(R2Tree& writer) {
    if (!writer.BeginBlock(kBlockName)) return 0;
    // The base result is kept rather than returned at once, so the block is still closed when the
    // base part fails.
    std::int32_t ok = cUI_Element::WriteText(writer);
    R2NodeBuffer& n = writer.Nodes();
    n.AddInt("font_index", fontIndex_, 1);
    // The last argument of these Add calls equals the fallback ReadText uses for the same key;
    // change both together.
    n.AddString("string", string_.substr(0, 256).c_str(), "Not Defined");
    n.AddInt("just", Justification(), 0);
    // Reader and writer share "d_style".
    n.AddInt("d_style", DisplayStyle(), 0);
    n.AddFloat("s_speed", typingSpeed, 0.2f);
    n.AddInt("m_force_uppercase", ForceUpper() ? 1 : 0, 0);
    n.AddInt("m_committer", static_cast<std::int32_t>(IdWordToFile(committer)), 0);
    n.AddInt("keyboard", Keyboard() ? 1 : 0, 0);
    n.AddInt("doshadow", Shadow() ? 1 : 0, 1);
    n.AddInt("underline", Underline() ? 1 : 0, 0);
    n.AddFloat("SOX", shadowX, 1.0f);
    n.AddFloat("SOY", shadowY, 1.0f);
    n.AddInt("SCR", shadowColour.r, 0);
    n.AddInt("SCG", shadowColour.g, 0);
    n.AddInt("SCB", shadowColour.b, 0);
    n.AddInt("SCA", shadowColour.a, 255);
    n.AddInt("totalchars", TotalChars(), 127);
    return writer.EndBlock(kBlockName) && ok ? 1 : 0;
}

// Needs this kind's block with "[base info]" inside it, or returns 0. A partial read stops after
// the base part and leaves the text's own properties as they were.
std::int32_t cUI_Text::ReadText(R2Block& block, bool partial) {
    R2Block kind;
    block.FindBlock(2, kind, kBlockName);
    if (!kind.found) return 0;
    R2Block base;
    kind.FindBlock(2, base, "[base info]");
    if (!base.found || !cUI_Element::ReadText(base, partial)) return 0;
    if (partial) return 1;
    fontIndex_ = R2Int(kind, "font_index", 1);
    std::string text = R2String(kind, "string");
    if (text.empty()) text = "Not Defined";
    SetJustification(R2Int(kind, "just", 0));
    SetDisplayStyle(R2Int(kind, "d_style", 0));
    typingSpeed = R2Float(kind, "s_speed", 0.2f);
    SetForceUpper(R2Int(kind, "m_force_uppercase", 0) != 0);
    committer = IdWordFromFile(static_cast<std::uint32_t>(R2Int(kind, "m_committer", 0)));
    flags_ = SetBits(flags_, 5, 1, R2Int(kind, "keyboard", 0) != 0 ? 1 : 0);
    SetShadow(R2Int(kind, "doshadow", 1) != 0);
    SetUnderline(R2Int(kind, "underline", 0) != 0);
    shadowX = R2Float(kind, "SOX", 1.0f);
    shadowY = R2Float(kind, "SOY", 1.0f);
    shadowColour = Colour4{
        static_cast<std::uint8_t>(R2Int(kind, "SCR", 0)), static_cast<std::uint8_t>(R2Int(kind, "SCG", 0)),
        static_cast<std::uint8_t>(R2Int(kind, "SCB", 0)), static_cast<std::uint8_t>(R2Int(kind, "SCA", 255))};
    SetTotalChars(R2Int(kind, "totalchars", 127));
    // The string is set last because SetString applies the forced capitals and measures with the
    // font read above.
    SetString(text.c_str());
    return 1;
}

std::int32_t cUI_Text::WriteBinary(ByteWriter& out) {
    ElementRecord record = PrepareRecord();
    WriteRecord(record);
    WriteElementRecord(out, record);
    out.f32(typingSpeed);
    std::array<std::uint8_t, kStringBytes> text{};
    // Copies at most kStringBytes - 1 bytes into a zeroed array, so the stored text keeps its
    // terminator and longer texts are cut.
    std::memcpy(text.data(), string_.data(), std::min(string_.size(), kStringBytes - 1));
    out.bytes(text.data(), text.size());
    out.f32(shadowX);
    out.f32(shadowY);
    out.u8(shadowColour.r);
    out.u8(shadowColour.g);
    out.u8(shadowColour.b);
    out.u8(shadowColour.a);
    // Written in memory form, unlike the text form, which converts the id with IdWordToFile.
    out.u32(committer);
    std::uint32_t word = 0;
    // Packs from bit 16 up: font 1, justification 2, display style 0 and shadow alone give
    // 0x22010000. The font has eight bits, so an index above 255 would not survive.
    word = SetBits(word, 16, 0xFF, static_cast<std::uint32_t>(fontIndex_));
    word = SetBits(word, 24, 3, static_cast<std::uint32_t>(Justification()));
    word = SetBits(word, 26, 7, static_cast<std::uint32_t>(DisplayStyle()));
    word = SetBits(word, 29, 1, Shadow() ? 1 : 0);
    word = SetBits(word, 30, 1, Underline() ? 1 : 0);
    word = SetBits(word, 31, 1, Keyboard() ? 1 : 0);
    out.u32(word);
    // Bit 0 is the forced capitals and the character limit sits above it: 255 with capitals on
    // gives 511.
    out.u32((ForceUpper() ? 1u : 0u) | (static_cast<std::uint32_t>(TotalChars()) << 1));
    if (EventSystem()) EventSystem()->WriteBinary(out);
    return 1;
}

std::int32_t cUI_Text::ReadBinary(ByteReader& in, const ElementRecord& record) {
    ReadRecord(record);
    // One check covers the fixed part, so kKindBytes must equal the string bytes plus 28 for the
    // other fields. The base record has already been applied when this returns 0.
    if (!in.has(kKindBytes)) return 0;
    typingSpeed = in.f32();
    // One element longer than the stored field and zeroed, so a field filled to its last byte
    // still ends in a terminator.
    std::array<char, kStringBytes + 1> text{};
    for (std::size_t i = 0; i < kStringBytes; ++i) text[i] = static_cast<char>(in.u8());
    shadowX = in.f32();
    shadowY = in.f32();
    shadowColour.r = in.u8();
    shadowColour.g = in.u8();
    shadowColour.b = in.u8();
    shadowColour.a = in.u8();
    committer = in.u32();
    const std::uint32_t word = in.u32();
    const std::uint32_t word2 = in.u32();
    fontIndex_ = static_cast<std::int32_t>((word >> 16) & 0xFF);
    SetJustification(static_cast<std::int32_t>((word >> 24) & 3));
    SetDisplayStyle(static_cast<std::int32_t>((word >> 26) & 7));
    SetShadow((word >> 29) & 1);
    SetUnderline((word >> 30) & 1);
    flags_ = SetBits(flags_, 5, 1, (word >> 31) & 1);
    SetForceUpper(word2 & 1);
    SetTotalChars(static_cast<std::int32_t>((word2 >> 1) & 0x3FF));
    if (text[0]) SetString(text.data());
    // The events follow the fixed part, and their count comes from the element record, so they are
    // read last.
    if (record.evAmount > 0 && !EnsureEventSystem().ReadBinary(in, record.evAmount)) return 0;
    return in.ok() ? 1 : 0;
}

}  // namespace varnok::ui
