/*
 * Lets the user step left and right through a list of choices and shows the current one as text
 * with an optional picture. An arrow key or click ends in Step, which moves the item position and
 * queues the step; RefreshDataField then reads the data, runs the selection box callback with the
 * queued step and takes text, value, icon and reference from its answer. A box marked as
 * controller instead turns the pages of its parent sheet. Rebuild makes the drawing from this
 * state in one of two styles, whenever it is missing or marked dirty. The text and binary forms
 * carry the settings, not the current choice.
 */
#include "ui/elements/select_box.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/base_string.h"
#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "ui/elements/sheet_pages.h"
#include "ui/elements/sprite_batch.h"
#include "ui/elements/sprite_object.h"
#include "ui/elements/widget_support.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/focus_list.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

constexpr const char* kNoData = "No Data";
constexpr const char* kNoPageName = "Not Defined";
constexpr float kArrowHeight = 26.0f;
constexpr float kRightArrowWidth = 34.0f;
constexpr float kSmallArrowWidth = 16.0f;
constexpr float kSmallArrowHeight = 17.0f;

// The element's own scene wins; the system's current scene is only the fallback, and the result is
// null when neither exists, so callers test it.
cUI_Scene* SceneOf(cUI_Element& e) {
    if (e.scene) return e.scene;
    cUI_System* system = cUI_System::Instance();
    return system ? system->CurrentScene() : nullptr;
}

}  // namespace

UIP_SELECTBOX::UIP_SELECTBOX() {
    UIP_SELECTBOX::Reset();
}

cUI_Element* UIP_SELECTBOX::Clone() const {
    auto* copy = new UIP_SELECTBOX();
    CopyTo(*copy);
    return copy;
}

// The id word is taken before the frame's reset and given back afterwards. The flags are set
// before SetText because SetText looks at the upper-case flag, and before SetJustify because the
// assignment would wipe the bits held there.
void UIP_SELECTBOX::Reset() {
    const std::uint32_t id = IdWord();
    UIP_FRAME::Reset();
    KeepWidgetIdWord(*this, id, kKindSelectBox);
    flags_ = kForceUpper;
    queuedStep_ = 0;
    drawnText_ = {0, 0};
    inputSource = 0;
    SetWidth(170.0f);
    SetHeight(34.0f);
    SetMaxCursorX(1);
    SetFocusDimX(1);
    SetFocusDimY(1);
    textWidth_ = 0;
    value_ = 0;
    text_.fill('\0');
    SetText(kNoData);
    SetFlagA(flag_a::kDataPresent, true);
    localField = kNoField;
    localContext = 0;
    SetJustify(1);
    picture_ = {0, 0, 1, 1};
    SetFocusable(true);
}

std::int32_t UIP_SELECTBOX::Refresh() {
    ReleaseResource();
    return 1;
}

std::int32_t UIP_SELECTBOX::Relayout() {
    return Refresh();
}

// Keeps the data row in step with the item position. Where RefreshDataField has just taken the
// position from the data row, it calls the frame's version directly instead.
void UIP_SELECTBOX::SetItemPosition(std::int32_t p) {
    UIP_FRAME::SetItemPosition(p);
    SetDataRow(p);
}

// A target that is not a select box receives the frame's part only.
void UIP_SELECTBOX::CopyTo(UIP_FRAME& target) const {
    if (&target == this) return;
    UIP_FRAME::CopyTo(target);
    auto* b = dynamic_cast<UIP_SELECTBOX*>(&target);
    if (!b) return;
    b->SetJustify(Justify());
    b->text_ = text_;
    // Guarantees a terminated string whatever the source array holds at its end.
    b->text_[kTextChars - 1] = '\0';
    b->value_ = value_;
    b->textWidth_ = textWidth_;
    b->SetController(IsController());
    b->localField = localField;
    b->localContext = localContext;
    b->SetStyle(Style());
}

void UIP_SELECTBOX::SetText(const char* text) {
    text_.fill('\0');
    if (text && text[0]) {
        CopyTitle(text_.data(), kTextChars, text);
        // Upper-casing comes before measuring, since capitals differ in width from small letters.
        if (ForceUpper()) UpperCaseText(text_.data(), 1);
        cUI_Font* font = UIFont(1);
        const float w = font ? font->GetStringWidth(text_.data()) : 0.0f;
        // Rounds to the nearest whole unit: 41.6 becomes 42. Without a font the width is 0.
        textWidth_ = static_cast<std::int32_t>(w + 0.5f);
    }
    SetFlagA(flag_a::kRebuildDirty, true);
}

// A page of 0 or below is refused and leaves both page and rectangle as they were; a null
// rectangle changes the page only.
std::int32_t UIP_SELECTBOX::SetIcon(std::int32_t page, const float* rectangle) {
    if (page <= 0) return 0;
    SetBits(6, 0xFFu, page);
    if (rectangle) picture_ = {rectangle[0], rectangle[1], rectangle[2], rectangle[3]};
    return 1;
}

// A box marked always focusable may take focus even while it is not shown, but not when focus is
// switched off altogether.
bool UIP_SELECTBOX::CanTakeFocus() const {
    return IsFocusable() && (IsAlwaysFocusable() || IsShown());
}

std::int32_t UIP_SELECTBOX::OnFocusGained() {
    const std::int32_t r = cUI_Element::OnFocusGained();
    SetFlagA(flag_a::kRebuildDirty, true);
    return r;
}

std::int32_t UIP_SELECTBOX::OnFocusLost() {
    const std::int32_t r = cUI_Element::OnFocusLost();
    SetFlagA(flag_a::kRebuildDirty, true);
    // The release of a held arrow may go to the newly focused element, so the lit state is dropped
    // here.
    flags_ &= ~(kLeftLit | kRightLit);
    return r;
}

// The cast is there only because GetNavStore cannot be called on a const object. For a counted
// field the choices are plain numbers from 0 to the count less 1; otherwise they are the rows of
// rows_.
bool UIP_SELECTBOX::IsCountedField() const {
    return (const_cast<UIP_SELECTBOX*>(this)->GetNavStore().GetFieldInfo().idWord &
            cUI_DataRegistry::kIndexField) != 0;
}

// A press lights one arrow and puts out the other, then moves the choice. A release only puts out
// the light and asks for a redraw.
std::int32_t UIP_SELECTBOX::Step(bool right, bool pressed) {
    flags_ = (flags_ & ~(kLeftLit | kRightLit)) | (right ? kRightLit : kLeftLit);
    if (!pressed) {
        flags_ &= ~(kLeftLit | kRightLit);
        SetFlagA(flag_a::kRebuildDirty, true);
        return 1;
    }
    // A counted box marked to read its choice again (its screen shown again,
    // another member of its group stepped) reads it before the step, so
    // that the step goes from the choice it remembers rather than being
    // undone by that reading.
    if (FlagA(flag_a::kDataDirty) && IsCountedField() && !IsController()) RefreshDataField();
    queuedStep_ = right ? kStepRight : kStepLeft;
    const std::int32_t position = ItemPosition();
    // The choice does not wrap. With 5 items a step right from position 4 tests 5 > 4 and stays;
    // an empty box tests 1 > -1 and also stays.
    const bool atEnd = right ? position + 1 > ItemCount() - 1 : position == 0;
    if (atEnd) {
        // The step still reaches the callback with the next refresh.
        SetFlagA(flag_a::kDataDirty, true);
        return 1;
    }
    const std::int32_t next = right ? position + 1 : position - 1;
    SetItemPosition(next);
    // A controller has no row to mark: its new position is a page number, which RefreshController
    // applies when the data is read again.
    if (IsController()) {
        SetFlagA(flag_a::kDataDirty, true);
        return 1;
    }
    // The mark has to be set first, because the registry's current object is read back from the
    // marked row just below. Counted choices have no row reference, so they leave the registry
    // alone.
    rows_.SetMark(0, next);
    if (!IsCountedField()) {
        if (cUI_DataRegistry* registry = cUI_DataRegistry::Instance())
            registry->currentObject = rows_.GetMarkedRowRef(0);
    }
    SetFlagA(flag_a::kDataPresent, true);
    return 1;
}

std::int32_t UIP_SELECTBOX::CursorRight(std::int32_t, bool pressed) {
    return Step(true, pressed);
}

std::int32_t UIP_SELECTBOX::CursorLeft(std::int32_t, bool pressed) {
    return Step(false, pressed);
}

// Calls the base element's accept rather than the box's own, which would navigate on release.
std::int32_t UIP_SELECTBOX::OnLeft(bool pressed, float analog) {
    cUI_Element::OnAccept(pressed, analog);
    return CursorLeft(1, pressed);
}

std::int32_t UIP_SELECTBOX::OnRight(bool pressed, float analog) {
    cUI_Element::OnAccept(pressed, analog);
    return CursorRight(1, pressed);
}

std::int32_t UIP_SELECTBOX::OnAccept(bool pressed, float analog) {
    // A press is consumed without effect; navigation waits for the release.
    if (pressed) return 1;
    cUI_Element::OnAccept(false, analog);
    return Navigate();
}

// The world position is the box's horizontal middle, so half the width is taken off to measure
// from the left edge: a box 170 wide at x 400 starts at 315. A click between the arrows gives the
// box focus and does nothing more.
std::int32_t UIP_SELECTBOX::OnMouseButton(bool pressed, float, Float3 point) {
    cUI_Scene* sc = SceneOf(*this);
    if (sc && !HasFocus()) sc->FocusList().SetFocus(this);
    const float w = GetScaledWidth();
    const float x = point.x - (GetWorldPosition(false).x - w / 2.0f);
    if (x < kLeftArrowWidth) {
        OnLeft(pressed, 1.0f);
    } else if (x >= w - kRightArrowReach) {
        OnRight(pressed, 1.0f);
    }
    return 1;
}

void UIP_SELECTBOX::ResetChoice() {
    SetItemPosition(0);
    SetCursorX(0);
    SetCursorY(0);
    SetFlagA(flag_a::kDataPresent, true);
}

// The page count and name come from the data parent, and only if that is a spread sheet. The dirty
// flag is cleared even when no sheet is found, so nothing more is tried until the box is marked
// again.
std::int32_t UIP_SELECTBOX::RefreshController() {
    if (FlagA(flag_a::kDataDirty)) {
        cUI_Element* parent = GetNavStore().GetDataParent();
        auto* pages =
            parent && parent->Kind() == kKindSpreadSheet ? dynamic_cast<cUI_SheetPages*>(parent) : nullptr;
        if (pages) {
            SetItemCount(pages->PageCount());
            pages->SetPage(ItemPosition());
            const char* name = pages->PageName(ItemPosition());
            SetText(name && name[0] ? name : kNoPageName);
        }
    }
    SetFlagA(flag_a::kDataDirty, false);
    SetFlagA(flag_a::kRebuildDirty, true);
    return 1;
}

std::int32_t UIP_SELECTBOX::RefreshDataField() {
    cUI_NavStore& store = GetNavStore();
    // Taken before the base refresh can change the rows, so that the two counts can be compared
    // further down.
    const std::int32_t previousRows = rows_.RowCount();
    cUI_Scene* sc = SceneOf(*this);
    // When another member of the same action group was the one that acted, this box reads its data
    // again and starts from the first choice. The marker being this box itself means that its own
    // step must be kept.
    if (store.dirtyActionGroup != -1 && sc) {
        cUI_Element* marker = sc->DirtyActionMarker(store.dirtyActionGroup);
        if (marker && marker != this) {
            SetFlagA(flag_a::kDataDirty, true);
            ResetChoice();
        }
    }
    if (IsController()) return RefreshController();
    if (store.monitor != 0 && IsUIMonitorRaised(store.monitor)) ResetChoice();
    // A spinner of a counted field that has no items yet asks again each
    // frame: what it offers (a talk's answers) may come after it was shown,
    // and an empty spinner offers nothing to choose.
    if (ItemCount() == 0 && IsCountedField() && store.GetContext() != 0) SetFlagA(flag_a::kDataDirty, true);
    if (FlagA(flag_a::kDataDirty)) SetItemPosition(0);
    // Read after the possible reset above, so in a dirty refresh this is 0.
    const std::int32_t position = ItemPosition();
    if (cUI_Element::RefreshDataField() == 0) return 1;
    const bool counted = IsCountedField();
    if (localField == kNoField && !counted) return 1;
    // The base refresh leaves the count in the element's value and the
    // current item in its data row.
    if (counted) {
        SetItemCount(dataValue);
        UIP_FRAME::SetItemPosition(DataRow());
    } else {
        SetItemCount(rows_.RowCount());
        UIP_FRAME::SetItemPosition(DataRow() != 0 ? DataRow() : position);
    }
    cUI_Element* parent = store.GetDataParent();
    // A changed row count sends the choice back to the start: if 8 rows shrink to 3, an old
    // position of 6 would point past the end.
    if (parent && parent->FlagA(flag_a::kDataPresent)) {
        SetFlagA(flag_a::kDataPresent, true);
        if (rows_.RowCount() != previousRows) SetItemPosition(0);
        if (rows_.RowCount() > 0) rows_.SetMark(0, 0);
    }
    if (!FlagA(flag_a::kDataPresent)) return 1;

    // The request is made on a copy, so the index, parent, context and field set below do not
    // disturb the box's own store.
    cUI_NavStore asked(store);
    asked.index = ItemPosition();
    asked.dataParent = 0;
    asked.dataParentCache = nullptr;
    if (counted) {
        asked.storedContext = ObjectRef{};
        // A counted choice has no object behind it, so its number travels as the reference's
        // index, cut to 16 bits.
        asked.storedContext.index = static_cast<std::uint16_t>(ItemPosition());
    } else {
        // Must come before GetRowRef, as there is no row to refer to. The queued step is kept for
        // a later refresh.
        if (rows_.RowCount() == 0) return 0;
        asked.SetContext(localContext);
        asked.SetField(localField);
        asked.storedContext = rows_.GetRowRef(ItemPosition());
    }
    cUI_FieldRequest request;
    request.owner = this;
    asked.RunSelectionBoxCallback(request, ItemPosition(), queuedStep_);
    // Whatever the answer, the record's contents are shown.
    value_ = request.value;
    // Cleared once the callback has seen it, so one key press is not reported twice.
    queuedStep_ = 0;
    SetSelectedRef(request.resultRef);
    // The shown text as the box will hold it (upper-cased when forced).
    const std::string before = text_.data();
    SetText(request.Text());
    if (before != text_.data()) TraceShown(*this, "text", text_.data());
    SetIcon(request.iconPage, request.iconUV.data());
    rows_.SetMark(0, ItemPosition());
    SetFlagA(flag_a::kDataDirty, false);
    SetFlagA(flag_a::kRebuildDirty, true);
    return 1;
}

// A width of 170 gives 97 + 6 = 103. Narrow boxes stop at 10 + 6 = 16, so the middle piece never
// vanishes or turns negative.
float UIP_SELECTBOX::MiddleWidth() const {
    return std::max(10.0f, GetScaledWidth() - 73.0f) + 6.0f;
}

// Reserves the left arrow's width on both sides. The picture rectangle is in fractions of a
// 256-texel page: a span of 0.125 is 32 wide and takes 35 with its gap.
float UIP_SELECTBOX::TextRoom() const {
    const float pw = PicturePage() != 0 ? (picture_[2] - picture_[0]) * 256.0f + 3.0f : 0.0f;
    return std::max(0.0f, GetScaledWidth() - 2.0f * kLeftArrowWidth - pw);
}

float UIP_SELECTBOX::ShownTextWidth() const {
    return std::min(static_cast<float>(textWidth_), TextRoom());
}

// Example for centred text with a width of 300, text 40 and picture 32: the gap is 35, the pair 75
// wide, and the text starts at 150 - 37.5 + 35 = 147.5. The lower limits take over when long text
// would otherwise reach the left arrow.
float UIP_SELECTBOX::FramedTextX(float pw) const {
    const float w = GetScaledWidth();
    const float m = std::max(10.0f, w - 73.0f);
    const float tw = ShownTextWidth();
    // The picture and its gap stand left of the text: a centred pair is
    // centred as one, never over the left arrow.
    const float gap = pw > 0.0f ? pw + 3.0f : 0.0f;
    if (Justify() == 0) return pw + 39.0f;
    if (Justify() == 1) return std::max(kLeftArrowWidth + gap, w / 2.0f - (tw + gap) / 2.0f + gap);
    // Right-justified: the picture stands right of the text.
    return std::max(kLeftArrowWidth, m + 39.0f - tw - (pw + 3.0f));
}

// Has to match FramedTextX: when centred, the picture starts its own width plus 3 before the text,
// so 147.5 with a picture of 32 gives 112.5.
float UIP_SELECTBOX::FramedPictureX(float pw) const {
    if (Justify() == 0) return kLeftArrowWidth;
    if (Justify() == 1) return FramedTextX(pw) - (pw + 3.0f);
    const float m = std::max(10.0f, GetScaledWidth() - 73.0f);
    return m + 39.0f - (pw - 2.0f);
}

// Quads are added back to front: frame, picture, text. A missing texture page leaves out the frame
// but still lets the text be drawn.
void UIP_SELECTBOX::BuildFramed(bool focused) {
    cUI_SpriteBatch& batch = *UISpriteBatch();
    engine::EngineTexture* page = UITexturePage(1);
    const float w = GetScaledWidth();
    const float m = std::max(10.0f, w - 73.0f);
    const ThreePieces& rest = focused ? kSelectRowB : kSelectRowA;
    const TexelRect* pieces[3] = {&rest[0], &rest[1], &rest[2]};
    // A lit arrow takes its piece from row C while the other two come from row B, whatever the
    // focus. If both were lit, the left one would win.
    if (LeftLit()) {
        pieces[0] = &kSelectRowC[0];
        pieces[1] = &kSelectRowB[1];
        pieces[2] = &kSelectRowB[2];
    } else if (RightLit()) {
        pieces[0] = &kSelectRowB[0];
        pieces[1] = &kSelectRowB[1];
        pieces[2] = &kSelectRowC[2];
    }
    const std::array<Colour4, 4> white = SameColours(Colour4{255, 255, 255, 255});
    if (page) {
        AddTexelQuad(batch, page, *pieces[0], 0, 0, kLeftArrowWidth, kArrowHeight, white);
        AddTexelQuad(batch, page, *pieces[1], kLeftArrowWidth, 0, m + 6.0f, kArrowHeight, white);
        AddTexelQuad(batch, page, *pieces[2], m + 45.0f, 0, kRightArrowWidth, kArrowHeight, white);
    }
    engine::EngineTexture* picture = PicturePage() != 0 ? UITexturePage(PicturePage()) : nullptr;
    const float pw = picture ? (picture_[2] - picture_[0]) * 256.0f : 0.0f;
    const float ph = picture ? (picture_[3] - picture_[1]) * 256.0f : 0.0f;
    if (picture) {
        const float g = FramedPictureX(pw);
        // Cutting the fraction puts the picture on a whole unit, plus a tiny fixed offset.
        AddUVQuad(batch, picture, picture_[0], picture_[1], picture_[2], picture_[3],
                  std::trunc(g) + 1.0f / 1280.0f, 3.0f + 1.0f / 1024.0f, pw, ph, white);
    }
    cUI_Font* font = UIFont(1);
    drawnText_ = {0, 0};
    if (font && text_[0]) {
        // The text's own start: the font's draw leaves its offset at 0.
        const float textX = FramedTextX(pw);
        font->xOffset = textX;
        // The line's glyphs stand in [y - line height, y]: centred on the
        // frame, as high as its arrows (a fixed y of 22 put a 26-high line's capitals on
        // the frame's top edge).
        font->yOffset = std::trunc(kArrowHeight / 2.0f + font->LineHeight() / 2.0f);
        FontShadow shadow{1, 1};
        const Colour4 black{0, 0, 0, 255};
        // Remembers where the text's quads begin, so that the squeeze and the bounds below leave
        // frame and picture out. Text 200 wide in a room of 150 is scaled by 0.75.
        const std::int32_t first = batch.Count();
        font->DrawString(text_.data(), Colour4{255, 255, 255, 255}, kFontStyleShadow, &shadow, &black,
                         nullptr, false);
        // A text longer than its room (a long answer of a talk) is squeezed
        // toward its own start into it rather than run over the arrows and
        // the screen's edges.
        const float shown = ShownTextWidth();
        if (textWidth_ > 0 && shown < static_cast<float>(textWidth_))
            batch.ScaleQuadsX(first, textX, shown / static_cast<float>(textWidth_));
        if (batch.Count() > first) {
            // Measured after the squeeze, so the stored left and right edges are those really
            // drawn. They stay 0 when the text produced no quads.
            const SpriteBounds ink = batch.GetBounds(first);
            drawnText_ = {ink.left, ink.right};
        }
    }
}

// Each arrow appears only if there is a choice on its side: with 3 items at position 0 only the
// right one is drawn, and with one item or none neither is.
void UIP_SELECTBOX::BuildMinimal() {
    cUI_SpriteBatch& batch = *UISpriteBatch();
    engine::EngineTexture* page = UITexturePage(2);
    const float w = GetScaledWidth();
    const float h = GetScaledHeight();
    const Colour4 c = HasFocus() ? StandardWhite() : Colour4{250, 250, 250, 150};
    bool arrow = false;
    if (page && ItemPosition() > 0) {
        AddTexelQuad(batch, page, kSelectSmallLeft, 8.0f, 17.0f - h / 2.0f, kSmallArrowWidth,
                     kSmallArrowHeight, SameColours(c), true);
        arrow = true;
    }
    if (page && ItemPosition() < ItemCount() - 1) {
        AddTexelQuad(batch, page, kSelectSmallRight, w - 8.0f, 17.0f - h / 2.0f, kSmallArrowWidth,
                     kSmallArrowHeight, SameColours(c), true);
        arrow = true;
    }
    cUI_Font* font = UIFont(1);
    if (!font) return;
    // One visible arrow is enough to indent the text on both sides, which keeps centred text in
    // the middle. A box 170 wide leaves 138 for the text with arrows and 168 without.
    const float a = arrow ? 16.0f : 1.0f;
    const float rectangle[4] = {a, font->LineHeight() / 2.0f + h / 2.0f, w - 2.0f * a, h};
    FontShadow shadow{1, 1};
    const Colour4 dark = StandardDark();
    font->DrawWrappedText(text_.data(), Justify(), rectangle, c, HasFocus() ? kFontStyleShadow : 0u, &shadow,
                          &dark, false);
}

// A dirty box first drops its drawing, then builds into the emptied shared batch and keeps the
// flushed result. A new drawing has no place yet, hence the matrix flag set before
// PlaceWidgetObject. FinishWidgetRender comes last because the steps before it still read the
// dirty flags.
std::int32_t UIP_SELECTBOX::Rebuild(std::int32_t layer) {
    if (layer == -1) return 1;
    UIP_FRAME::Rebuild(layer);
    if (FlagA(flag_a::kRebuildDirty) || IsColourDirtyUpChain()) Refresh();
    cUI_SpriteBatch* batch = UISpriteBatch();
    if (batch && (!Resource() || FlagA(flag_a::kRebuildDirty))) {
        batch->Clear();
        if (Style() != 0)
            BuildMinimal();
        else
            BuildFramed(HasFocus());
        SetResource(batch->Flush());
        batch->Clear();
        SetFlagA(flag_a::kMatrixDirty, true);
    }
    if (Resource()) {
        // The width is cut to a whole number before halving, so 171.6 gives 85.5. The 13 is half
        // the arrow height of 26.
        PlaceWidgetObject(*this, Resource(),
                          static_cast<float>(static_cast<std::int32_t>(GetScaledWidth())) / 2.0f, 13.0f);
        RenderSpriteObject(Resource());
    }
    FinishWidgetRender(*this);
    return 1;
}

std::int32_t UIP_SELECTBOX::WriteText(R2Tree& writer) {
    if (!writer.BeginBlock(kBlockName)) return 0;
    const std::int32_t ok = UIP_FRAME::WriteText(writer);
    R2NodeBuffer& n = writer.Nodes();
    n.AddInt("m_justify", Justify(), 1);
    n.AddInt("m_ss_controller", IsController() ? 1 : 0, 0);
    n.AddInt("m_local_field", localField, 0);
    n.AddInt("m_local_context", localContext, 0);
    n.AddInt("m_style", Style(), 0);
    n.AddInt("m_force_uppercase", ForceUpper() ? 1 : 0, 1);
    // EndBlock stands first in the condition so that the block is closed even when the frame's
    // part failed to write.
    return writer.EndBlock(kBlockName) && ok ? 1 : 0;
}

// The frame's entries are read from inside this box's own block, matching the nesting in
// WriteText. A partial read ends after them and leaves the box's own settings untouched; a full
// read gives missing entries the defaults named here.
std::int32_t UIP_SELECTBOX::ReadText(R2Block& block, bool partial) {
    R2Block own;
    block.FindBlock(2, own, kBlockName);
    if (!own.found || !UIP_FRAME::ReadText(own, partial)) return 0;
    if (partial) return 1;
    SetJustify(R2Int(own, "m_justify", 1));
    SetController(R2Int(own, "m_ss_controller", 0) != 0);
    localField = R2Int(own, "m_local_field", 0);
    localContext = R2Int(own, "m_local_context", 0);
    SetStyle(R2Int(own, "m_style", 0));
    SetForceUpper(R2Int(own, "m_force_uppercase", 1) != 0);
    SetFlagA(flag_a::kRebuildDirty, true);
    return 1;
}

std::int32_t UIP_SELECTBOX::WriteBinary(ByteWriter& out) {
    WriteWidgetHead(*this, out);
    // Bits 0-2 hold the justification, 3 the controller flag, 4-5 the style and 6 the upper-case
    // flag. Justification 1, style 2 and upper case give 1 + 32 + 64 = 97. A style above 3 would
    // run into the upper-case bit, and ReadBinary unpacks with the same layout.
    out.u32(static_cast<std::uint32_t>(Justify()) | (IsController() ? 1u << 3 : 0u) |
            (static_cast<std::uint32_t>(Style()) << 4) | (ForceUpper() ? 1u << 6 : 0u));
    out.i32(localField);
    out.i32(localContext);
    WriteWidgetEvents(*this, out);
    return 1;
}

std::int32_t UIP_SELECTBOX::ReadBinary(ByteReader& in, const ElementRecord& record) {
    if (!UIP_FRAME::ReadBinary(in, record)) return 0;
    const std::uint32_t word = in.u32();
    const std::int32_t field = in.i32();
    const std::int32_t context = in.i32();
    // All three values are read before any is stored, so a record that ends early leaves these
    // settings alone, although the frame's part has already been taken over. The events follow
    // last, in the order WriteBinary puts them.
    if (!in.ok()) return 0;
    SetJustify(static_cast<std::int32_t>(word & 7u));
    SetController((word & (1u << 3)) != 0);
    SetStyle(static_cast<std::int32_t>((word >> 4) & 3u));
    SetForceUpper((word & (1u << 6)) != 0);
    localField = field;
    localContext = context;
    return ReadWidgetEvents(*this, in, record);
}

}  // namespace varnok::ui
