/*
 * Draws a button as a single sprite object that is kept between frames, and turns key presses into
 * a value flip, a click or a context menu. Focus changes and Enter raise kRebuildDirty; Rebuild
 * then drops the old object, has Build make a new one and only afterwards places it, because Build
 * sets the width from which the anchor is worked out. While contextMenu_ is set, the key handlers
 * pass their input to that menu, and CloseMenu is where the pointer is given up. The text and
 * binary forms carry the title, anchoring, minimum width and style, but not the value or the
 * pressed and clicked bits.
 */
#include "ui/elements/button.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "engine3d/core/matrix.h"
#include "ui/elements/scene_selection.h"
#include "ui/elements/sprite_batch.h"
#include "ui/elements/sprite_object.h"
#include "ui/elements/tree_menu.h"
#include "ui/elements/widget_support.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

constexpr std::int32_t kClickSample = 0;
constexpr std::int32_t kMenuSample = 2;

// Pressed wins over focused: a focused button that is held down shows the pressed row.
const ThreePieces& Row(bool designA, bool pressed, bool focused) {
    if (designA) return pressed ? kButtonAPressed : focused ? kButtonAFocused : kButtonANormal;
    return pressed ? kButtonBPressed : focused ? kButtonBFocused : kButtonBNormal;
}

void PlayOnce(std::int32_t sample) {
    if (cUI_System* system = cUI_System::Instance()) system->SoundManager().PlaySample(sample, 0, 1.0f);
}

// A reference counts as empty when either half is zero, so a type without an index names no
// object.
bool IsEmpty(ObjectRef ref) {
    return ref.type == 0 || ref.index == 0;
}

}  // namespace

UIP_BUTTON::UIP_BUTTON() {
    UIP_BUTTON::Reset();
}

UIP_BUTTON::~UIP_BUTTON() {
    CloseMenu();
}

// The caller owns the copy. An open context menu is not carried over, because CopyTo leaves
// contextMenu_ alone.
cUI_Element* UIP_BUTTON::Clone() const {
    auto* copy = new UIP_BUTTON();
    CopyTo(*copy);
    return copy;
}

void UIP_BUTTON::Reset() {
    // The id word is read before the frame's reset and handed back after it, so the button keeps
    // its identity through a reset.
    const std::uint32_t id = IdWord();
    UIP_FRAME::Reset();
    KeepWidgetIdWord(*this, id, kKindButton);
    value_ = 1;
    titleWidth_ = 0.0f;
    SetTitle("Button");
    minWidth = -1;
    // Clearing the whole word must come before SetFixLR and SetStyle, which store their values in
    // the same word.
    flags_ = 0;
    SetFixLR(kFixRight);
    SetFocusable(true);
    SetHeight(26.0f);
    SetStyle(0);
    Refresh();
    CloseMenu();
}

// Drops the sprite object as well as raising the flag, so the next Rebuild has to go through
// Build.
std::int32_t UIP_BUTTON::Refresh() {
    ReleaseResource();
    SetFlagA(flag_a::kRebuildDirty, true);
    return 1;
}

std::int32_t UIP_BUTTON::Relayout() {
    UIP_BUTTON::Refresh();
    SetFlagA(flag_a::kMatrixDirty, true);
    return 1;
}

void UIP_BUTTON::CopyTo(UIP_FRAME& target) const {
    if (&target == this) return;
    UIP_FRAME::CopyTo(target);
    // A target that is a frame but not a button has received the frame's share by now and needs
    // nothing more.
    auto* b = dynamic_cast<UIP_BUTTON*>(&target);
    if (!b) return;
    b->SetFlagA(flag_a::kRebuildDirty, true);
    b->value_ = value_;
    b->title_ = title_;
    b->titleWidth_ = titleWidth_;
    b->minWidth = minWidth;
    constexpr std::uint32_t kCopied = 0x3Cu;  // bits 2-5: anchoring and style
    // The pressed and clicked bits stay as the target had them, so copying a button in mid-click
    // does not make the copy look pressed or commit.
    b->flags_ = (b->flags_ & ~kCopied) | (flags_ & kCopied);
}

void UIP_BUTTON::SetTitleWidth(float measured) {
    // Makes the whole part even, which keeps the middle piece at an even width: 57.3 has the odd
    // whole part 57 and is stored as 58.3, while 58.3 is stored unchanged.
    const auto whole = static_cast<std::int64_t>(measured);
    titleWidth_ = whole % 2 != 0 ? measured + 1.0f : measured;
}

void UIP_BUTTON::SetTitle(const char* text) {
    title_.fill('\0');
    if (!text || !text[0]) return;
    CopyTitle(title_.data(), kTitleChars, text);
    cUI_Font* font = UIFont(1);
    // Without a font the title is kept but its width becomes 0, so the middle piece shrinks to its
    // 4 units of padding or to the minimum width.
    SetTitleWidth(font ? font->GetStringWidth(title_.data()) : 0.0f);
}

std::array<float, 3> UIP_BUTTON::PieceWidths() const {
    // The normal row is used whatever the button's state, so pressing or focusing it does not
    // change its width.
    const ThreePieces& row = Row(Style() == 0, false, false);
    float middle = 0;
    if (minWidth == -1) {
        middle = std::trunc(titleWidth_) + 4.0f;
    } else {
        // The wider of title and minimum is cut to an even number: a title of 58.3 with a minimum
        // of 101 gives 101, then 100, and with the padding a middle of 104.
        const auto w = static_cast<std::int32_t>(std::max(titleWidth_, static_cast<float>(minWidth)));
        middle = static_cast<float>(w & ~1) + 4.0f;
    }
    return {static_cast<float>(row[0].Width()), middle, static_cast<float>(row[2].Width())};
}

// Relies on the width that Build stored, so a new title moves the anchor only after the button has
// been built again.
float UIP_BUTTON::AnchorX() const {
    const float w = GetScaledWidth();
    if (FixLR() == kFixRight) return w;
    if (FixLR() == kFixCentre) return w / 2.0f;
    return 0.0f;
}

void UIP_BUTTON::Build() {
    cUI_SpriteBatch* batch = UISpriteBatch();
    engine::EngineTexture* page = UITexturePage(1);
    if (!batch || !page) return;
    batch->Clear();
    const bool designA = Style() == 0;
    const ThreePieces& row = Row(designA, IsPressedLook(), HasFocus());
    const std::array<float, 3> widths = PieceWidths();
    const std::array<Colour4, 4> colours = WidgetQuadColours(*this);
    float x = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        AddTexelQuad(*batch, page, row[i], x, 0, widths[i], static_cast<float>(row[i].Height()), colours);
        x += widths[i];
        // The running sum is stored after each piece, so the last pass leaves the full width of
        // both caps and the middle.
        SetWidth(x);
    }
    cUI_Font* font = UIFont(1);
    if (font && title_[0]) {
        const Colour4 colour = GetWorldVertexColour(0);
        const bool pressed = IsPressedLook();
        FontShadow shadow{1, 1};
        const Colour4 shadowColour = StandardDark(colour.a);
        if (designA) {
            // The offsets for the pressed look are one unit larger in x and y, so the title moves
            // right and down with the pressed row.
            font->xOffset = pressed ? 29.0f : 28.0f;
            font->yOffset = font->LineHeight() + (pressed ? 3.0f : 2.0f);
            font->DrawString(title_.data(), colour, kFontStyleShadow, &shadow, &shadowColour, nullptr, false);
        } else {
            // Style 3 places its title as styles 1 and 2 do.
            font->xOffset = pressed ? 19.0f : 18.0f;
            font->yOffset = pressed ? 28.0f : 27.0f;
            font->DrawString(title_.data(), colour, 0, nullptr, nullptr, nullptr, false);
        }
    }
    SetResource(batch->Flush());
    batch->Clear();
    SetFlagA(flag_a::kMatrixDirty, true);
    // The current colours have just been built into the quads, so the colour flag has been served.
    SetFlagA(flag_a::kColourDirty, false);
}

std::int32_t UIP_BUTTON::Rebuild(std::int32_t layer) {
    // Layer -1 counts as success without drawing or touching the sprite object.
    if (layer == -1) return 1;
    if (contextMenu_ && Input().hubTreeMenu) CloseMenu();
    if (!UITexturePage(1)) return 0;
    // A focused button is rebuilt on each draw, even when no flag is raised.
    if (Resource() && (FlagA(flag_a::kRebuildDirty) || IsColourDirtyUpChain() || HasFocus()))
        ReleaseResource();
    if (!Resource()) Build();
    // Build leaves no resource when the sprite batch is not there; that is reported as success,
    // with nothing drawn.
    if (!Resource()) return 1;
    PlaceWidgetObject(*this, Resource(), AnchorX(), 13.0f);
    RenderSpriteObject(Resource());
    FinishWidgetRender(*this);
    return 1;
}

std::int32_t UIP_BUTTON::DrawSelection() {
    const engine::EngineMatrix* m = GetMatrix();
    if (!m) return 0;
    const float w = GetScaledWidth();
    // The matrix holds the anchor, not the centre. With the anchor at 300 and a width of 100, the
    // centre is 250 when fixed right, 350 when fixed left and 300 when fixed at the centre.
    float centre = m->position.x;
    if (FixLR() == kFixRight) centre -= w / 2.0f;
    if (FixLR() == kFixLeft) centre += w / 2.0f;
    return DrawSelectionRect(*this, centre, m->position.y, w, GetScaledHeight());
}

void UIP_BUTTON::CloseMenu() {
    if (!contextMenu_) return;
    cUI_TreeMenu* menu = contextMenu_;
    // The member is cleared before the release, so a call that comes back into this button
    // meanwhile finds no menu and cannot release it twice.
    contextMenu_ = nullptr;
    // The button deletes the menu itself only when ReleaseOpenMenu answers with something other
    // than 0.
    if (ReleaseOpenMenu(menu) != 0) delete menu;
}

std::int32_t UIP_BUTTON::CloseContextMenu() {
    CloseMenu();
    return 1;
}

cUI_Element* UIP_BUTTON::GetContextMenu() {
    return contextMenu_;
}

std::int32_t UIP_BUTTON::OnFocusGained() {
    const std::int32_t r = cUI_Element::OnFocusGained();
    SetFlagA(flag_a::kRebuildDirty, true);
    return r;
}

std::int32_t UIP_BUTTON::OnFocusLost() {
    const std::int32_t r = cUI_Element::OnFocusLost();
    // The release of Enter may never reach a button that has lost focus, so the pressed look is
    // dropped here.
    flags_ &= ~kPressed;
    SetFlagA(flag_a::kRebuildDirty, true);
    return r;
}

std::int32_t UIP_BUTTON::OnLeft(bool pressed, float analog) {
    // Releases of the arrow keys are used up whether or not a menu is open; only the press is
    // acted on.
    if (!pressed) return 1;
    if (!contextMenu_) return 0;
    // An arrow the menu does not take closes it and is used up here.
    if (contextMenu_->OnLeft(true, analog) == 0) CloseMenu();
    return 1;
}

std::int32_t UIP_BUTTON::OnRight(bool pressed, float analog) {
    if (!pressed) return 1;
    return contextMenu_ ? contextMenu_->OnRight(true, analog) : 0;
}

std::int32_t UIP_BUTTON::OnUp(bool pressed, float analog) {
    if (!pressed) return 1;
    return contextMenu_ ? contextMenu_->OnUp(true, analog) : 0;
}

std::int32_t UIP_BUTTON::OnDown(bool pressed, float analog) {
    if (!pressed) return 1;
    return contextMenu_ ? contextMenu_->OnDown(true, analog) : 0;
}

// Works on the release, unlike the arrows: the press is used up, and the release closes an open
// menu or returns 0 to show that there was nothing to close.
std::int32_t UIP_BUTTON::OnBack(bool pressed) {
    if (pressed) return 1;
    if (!contextMenu_) return 0;
    CloseMenu();
    return 1;
}

std::int32_t UIP_BUTTON::OnAccept(bool pressed, float analog) {
    if (pressed) {
        flags_ |= kPressed;
        // The value flips on the press, before any click is reported. Any value other than 0
        // becomes 0, so 1 goes to 0 and the next press brings it back to 1.
        value_ = value_ == 0 ? 1 : 0;
        SetFlagA(flag_a::kRebuildDirty, true);
        return 1;
    }
    PlayOnce(kClickSample);
    if (contextMenu_) {
        // The menu's answer is taken before the menu is closed, because CloseMenu may delete it.
        // It closes whatever the answer was.
        const std::int32_t answer = contextMenu_->OnAccept(false, analog);
        CloseMenu();
        return answer;
    }
    if (Style() == kStyleContextMenu) return OnContextAction(false, analog);
    return Click(analog);
}

std::int32_t UIP_BUTTON::Click(float analog) {
    cUI_Element::OnAccept(false, analog);
    SetFlagA(flag_a::kDataDirty, true);
    flags_ &= ~kPressed;
    // Set before RefreshDataField, so that IsCommitPending is already true while the data field is
    // refreshed.
    flags_ |= kClicked;
    SetFlagA(flag_a::kRebuildDirty, true);
    SetDataReady(true);
    RefreshDataField();
    SetFlagA(flag_a::kDataPresent, true);
    return Navigate();
}

std::int32_t UIP_BUTTON::OnContextAction(bool pressed, float) {
    if (pressed) return 1;
    const ObjectRef club = CurrentUserClubRef();
    // Without a club for the current user no menu opens, yet the key still counts as used.
    if (club.type != ObjectType::kClub || club.index == 0) return 1;
    if (FlagB(flag_b::kShowContextMenu) || Style() != kStyleContextMenu) return 1;
    PlayOnce(kMenuSample);
    // With a menu already open, the same key closes it instead of opening a second one.
    if (contextMenu_) {
        CloseMenu();
        return 1;
    }
    // The object is looked for in three places: the button's own selection, then that of its data
    // parent, and, only when there is no data parent, the context of the scene's flow node.
    ObjectRef object = GetSelectedRef();
    if (IsEmpty(object)) {
        if (cUI_Element* parent = GetNavStore().GetDataParent()) {
            object = parent->GetSelectedRef();
        } else {
            cUI_System* system = cUI_System::Instance();
            cUI_Scene* sc = scene ? scene : (system ? system->CurrentScene() : nullptr);
            if (sc && sc->flowNode) object = sc->flowNode->context;
        }
    }
    cUI_TreeMenu* menu = OpenObjectMenu(object, this);
    if (!menu) return 1;
    contextMenu_ = menu;
    const Float3 at = GetWorldPosition(false);
    const float w = GetScaledWidth();
    const float mw = menu->GetWidth();
    const float mh = menu->GetHeight();
    // All three cases line the menu's right edge up with the button's. For a button 100 wide
    // ending at x 400 and a menu 150 wide, fixed left gives 300 + 100 - 150, fixed right 400 - 150
    // and fixed centre 350 + 50 - 150, each 250.
    float x = at.x + w - mw;
    if (FixLR() == kFixRight) x = at.x - mw;
    if (FixLR() == kFixCentre) x = at.x + w / 2.0f - mw;
    // At y 300 a menu 120 high goes to 300 - 120 - 20 = 160, above the button; at y 100 it goes to
    // 125, below it. A y of exactly 256 still opens below.
    const float y = at.y > kScreenMiddle ? at.y - mh - 20.0f : at.y + 25.0f;
    menu->SetPosition({x, y, at.z});
    menu->KeepOnScreen();
    menu->SetHasFocus(true);
    return 1;
}

std::int32_t UIP_BUTTON::WriteText(R2Tree& writer) {
    if (!writer.BeginBlock(kBlockName)) return 0;
    const std::int32_t ok = UIP_FRAME::WriteText(writer);
    R2NodeBuffer& n = writer.Nodes();
    n.AddString("m_title", title_.data(), "");
    n.AddInt("m_fix_lr", FixLR(), 1);
    n.AddInt("m_min_width", minWidth, -1);
    n.AddInt("m_style", Style(), 0);
    // EndBlock stands first in the condition so that the block is closed even when the frame's
    // part failed.
    return writer.EndBlock(kBlockName) && ok ? 1 : 0;
}

std::int32_t UIP_BUTTON::ReadText(R2Block& block, bool partial) {
    R2Block own;
    block.FindBlock(2, own, kBlockName);
    if (!own.found || !UIP_FRAME::ReadText(own, partial)) return 0;
    // A partial read stops after the frame's part and leaves the title, anchoring, minimum width
    // and style as they were.
    if (partial) return 1;
    SetFlagA(flag_a::kRebuildDirty, true);
    SetTitle(R2String(own, "m_title").c_str());
    SetFixLR(R2Int(own, "m_fix_lr", 1));
    minWidth = R2Int(own, "m_min_width", -1);
    SetStyle(R2Int(own, "m_style", 0));
    return 1;
}

std::int32_t UIP_BUTTON::WriteBinary(ByteWriter& out) {
    WriteWidgetHead(*this, out);
    // The file's bit positions differ from those in flags_, so both values are packed afresh:
    // anchoring 2 with style 1 gives 2 | 4 = 6.
    out.u32(static_cast<std::uint32_t>(FixLR()) | (static_cast<std::uint32_t>(Style()) << 2));
    out.bytes(reinterpret_cast<const std::uint8_t*>(title_.data()), kTitleChars);
    // Sixteen zero words fill the 64 bytes that ReadBinary skips and keep the minimum width at its
    // place in the record.
    for (int i = 0; i < 16; ++i) out.u32(0);
    out.i32(minWidth);
    WriteWidgetEvents(*this, out);
    return 1;
}

std::int32_t UIP_BUTTON::ReadBinary(ByteReader& in, const ElementRecord& record) {
    if (!UIP_FRAME::ReadBinary(in, record)) return 0;
    const std::uint32_t word = in.u32();
    // One character longer than the stored title, so that a title filling all 64 bytes still ends
    // in a zero.
    std::array<char, kTitleChars + 1> title{};
    for (std::size_t i = 0; i < kTitleChars; ++i) title[i] = static_cast<char>(in.u8());
    in.skip(64);
    const std::int32_t min = in.i32();
    // The button's values are stored only after this check, so a record that ends early leaves its
    // title, anchoring, style and minimum width unchanged.
    if (!in.ok()) return 0;
    SetTitle(title.data());
    SetFixLR(static_cast<std::int32_t>(word & 3u));
    SetStyle(static_cast<std::int32_t>((word >> 2) & 3u));
    minWidth = min;
    return ReadWidgetEvents(*this, in, record);
}

}  // namespace varnok::ui
