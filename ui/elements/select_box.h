#pragma once
// UIP_SELECTBOX (kind 86): a spinner: one line of text (with an optional
// picture) between a left and a right arrow, showing one item of a list;
// Left and Right (keys, or clicks on the arrow ends) step through the
// items. The items come from one of three sources:
// - a counted field: the box's field answers a count query with the number
//   of items and the current one; the box then asks the same field for the
//   chosen item with the request's mode 1 and the step just made;
// - a list field: its callback fills the box's own rows with objects; the
//   box asks its local field about the chosen row's object, keeps the row
//   as bookmark 0 and publishes the object as the registry's current object;
// - a spreadsheet controller: the items are the pages of the box's data
//   parent, a spreadsheet; stepping switches its page and shows its name.
//
// Text form: "[UIP_SELECTBOX]" holding "[UIP_FRAME]", "m_justify" (1),
// "m_ss_controller" (0), "m_local_field" (0), "m_local_context" (0),
// "m_style" (0), "m_force_uppercase" (1). Binary form: a 220-byte record:
// the frame's 208 bytes, the flags (bits 0-2 justify, 3 controller, 4-5
// style, 6 force upper case), the local field and the local context, then
// the events.

#include <array>
#include <cstdint>

#include "ui/elements/row_source.h"
#include "ui/elements/widget_frame.h"

namespace varnok::ui {

inline constexpr std::uint32_t kKindSelectBox = 86;

class UIP_SELECTBOX : public UIP_FRAME {
public:
    static constexpr const char* kBlockName = "[UIP_SELECTBOX]";
    static constexpr std::size_t kRecordBytes = 220;
    static constexpr std::size_t kTextChars = 256;
    static constexpr std::int32_t kNoField = 69;
    // The queued steps the request carries.
    static constexpr std::int32_t kStepLeft = 1;
    static constexpr std::int32_t kStepRight = 2;
    // The framed look's arrows: mouse clicks left of this x step left, and
    // at the width less kRightArrowReach or more step right.
    static constexpr float kLeftArrowWidth = 39.0f;
    static constexpr float kRightArrowReach = 73.0f;

    UIP_SELECTBOX();

    cUI_Element* Clone() const override;
    void Reset() override;
    // The pulse, then the framed or minimal look, built after a change and
    // placed with its top 13 above the position. 1.
    std::int32_t Rebuild(std::int32_t layer) override;
    std::int32_t WriteText(R2Tree& writer) override;
    std::int32_t ReadText(R2Block& block, bool partial) override;
    std::int32_t WriteBinary(ByteWriter& out) override;
    std::int32_t Relayout() override;
    // The box's data refresh (see the class comment); 1, or 0 when a list
    // box has no rows to ask about.
    std::int32_t RefreshDataField() override;
    cUI_SheetSource* GetRowSource() override { return &rows_; }
    bool TakesDataValue() const override { return true; }
    void SetDataValue(std::int32_t value) override { value_ = value; }
    const char* GetText() const override { return text_.data(); }
    void SetDataText(const char* text) override { SetText(text); }
    std::int32_t SetDataIcon(std::int32_t page, const char*, const float* rectangle) override {
        return SetIcon(page, rectangle);
    }
    bool IsCommitPending() const override { return false; }
    bool CanTakeFocus() const override;
    std::int32_t OnFocusGained() override;
    std::int32_t OnFocusLost() override;
    std::int32_t OnLeft(bool pressed, float analog) override;
    std::int32_t OnRight(bool pressed, float analog) override;
    std::int32_t OnAccept(bool pressed, float analog) override;
    std::int32_t Refresh() override;
    std::int32_t CursorRight(std::int32_t steps, bool pressed) override;
    std::int32_t CursorLeft(std::int32_t steps, bool pressed) override;
    void SetItemPosition(std::int32_t p) override;
    void CopyTo(UIP_FRAME& target) const override;

    std::int32_t ReadBinary(ByteReader& in, const ElementRecord& record);

    // A click at a virtual-screen point: the focus comes here, and the
    // arrow ends step as Left and Right do. 1.
    std::int32_t OnMouseButton(bool pressed, float scale, Float3 point) override;

    // Null or empty empties the text; otherwise upper-cased when forced, at
    // most 255 characters, measured in font 1 (rounded to a unit).
    void SetText(const char* text);
    const char* Text() const { return text_.data(); }
    std::int32_t TextWidth() const { return textWidth_; }
    // The width the framed style draws the text at: its own, or, for a text
    // longer than the room between the arrows (less the picture), that room,
    // the text squeezed into it.
    float ShownTextWidth() const;
    // The room between the framed style's arrows for the text, less the
    // picture and its gap when there is one.
    float TextRoom() const;
    // Page 0 or less changes nothing and answers 0; else the page and the
    // rectangle (left u, top v, right u, bottom v) are kept; 1.
    std::int32_t SetIcon(std::int32_t page, const float* rectangle);
    std::int32_t PicturePage() const { return static_cast<std::int32_t>((flags_ >> 6) & 0xFFu); }
    const std::array<float, 4>& PictureRect() const { return picture_; }

    std::int32_t Value() const { return value_; }
    std::int32_t QueuedStep() const { return queuedStep_; }
    bool RightLit() const { return (flags_ & kRightLit) != 0; }
    bool LeftLit() const { return (flags_ & kLeftLit) != 0; }
    std::int32_t Justify() const { return static_cast<std::int32_t>((flags_ >> 2) & 7u); }
    void SetJustify(std::int32_t v) { SetBits(2, 7u, v); }
    bool IsController() const { return (flags_ & kController) != 0; }
    void SetController(bool v) { flags_ = v ? (flags_ | kController) : (flags_ & ~kController); }
    std::int32_t Style() const { return static_cast<std::int32_t>((flags_ >> 14) & 3u); }
    void SetStyle(std::int32_t v) { SetBits(14, 3u, v); }
    bool ForceUpper() const { return (flags_ & kForceUpper) != 0; }
    void SetForceUpper(bool v) { flags_ = v ? (flags_ | kForceUpper) : (flags_ & ~kForceUpper); }
    cUI_RowSourceHolder& Rows() { return rows_; }
    // The middle piece's width of the framed look and the right arrow's x.
    float MiddleWidth() const;
    float RightArrowX() const { return MiddleWidth() + 39.0f; }
    // The x where the framed look's text starts, for a picture width.
    float FramedTextX(float pictureWidth) const;
    // The x where the framed look's picture starts: just left of a left or
    // centred text, just right of a right-justified one (whose text then
    // ends 5 left of the picture, the picture 4 left of the right arrow).
    float FramedPictureX(float pictureWidth) const;
    // Where the framed look's last build put its text's ink (glyphs and
    // their shadow), read from the quads it made: box units from its left
    // edge. False when no build has drawn a text since the last reset.
    bool DrawnTextSpan(float& left, float& right) const {
        left = drawnText_[0];
        right = drawnText_[1];
        return drawnText_[1] > drawnText_[0];
    }

    std::int32_t localField = kNoField;
    std::int32_t localContext = 0;
    // Where the box's last input came from: the view sets kInputWheel when
    // the mouse wheel steps it. 0 after a reset; not copied.
    static constexpr std::int32_t kInputWheel = 4;
    std::int32_t inputSource = 0;

private:
    static constexpr std::uint32_t kRightLit = 1u << 0;
    static constexpr std::uint32_t kLeftLit = 1u << 1;
    static constexpr std::uint32_t kController = 1u << 5;
    static constexpr std::uint32_t kForceUpper = 1u << 17;

    void SetBits(int shift, std::uint32_t mask, std::int32_t v) {
        flags_ = (flags_ & ~(mask << shift)) | ((static_cast<std::uint32_t>(v) & mask) << shift);
    }
    void ResetChoice();
    bool IsCountedField() const;
    std::int32_t Step(bool right, bool pressed);
    std::int32_t RefreshController();
    void BuildFramed(bool focused);
    void BuildMinimal();

    std::uint32_t flags_ = 0;
    std::array<char, kTextChars> text_{};
    std::int32_t value_ = 0;
    std::int32_t textWidth_ = 0;
    cUI_RowSourceHolder rows_;
    std::array<float, 4> picture_{0, 0, 1, 1};
    std::int32_t queuedStep_ = 0;
    // Left and right of the text's quads in the last framed build.
    std::array<float, 2> drawnText_{0, 0};
};

}  // namespace varnok::ui
