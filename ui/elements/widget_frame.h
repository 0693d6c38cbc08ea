#pragma once
// UIP_FRAME: the base of every widget (the spreadsheet, the selection box,
// the tab list, the scaler, the tick box, the button, the box and the
// spreadsheet's scroll bar). Beyond the element it holds a focus grid with a
// cursor, the page-scroll and data-threaded options, the highlight pulse
// (an alpha that swings between about 50 and 254 and makes a widget's
// focused part breathe), an id allocator for the sub-elements a widget
// creates, the target of a scroll animation, the "[UIP_FRAME]" text block
// and a 20-byte extension of the binary element record.
//
// A frame has no element kind of its own: a scene never holds a bare frame,
// and every widget kind reads and writes the frame's part through the
// operations below. The cursor and paging operations are defaults that do
// nothing; the kinds give them meaning.

#include <cstdint>

#include "base/bit_array.h"
#include "base/byte_io.h"
#include "ui/elements/element.h"

namespace varnok::ui {

class UIP_FIELD;

class UIP_FRAME : public cUI_Element {
public:
    static constexpr const char* kBlockName = "[UIP_FRAME]";
    // The frame's part of a binary record after the 188-byte common record.
    static constexpr std::size_t kExtensionBytes = 20;
    static constexpr std::uint32_t kIdCount = 100;
    static constexpr float kPulseTop = 254.0f;
    static constexpr float kPulseBottom = 50.0f;

    // Frame flag bits.
    static constexpr std::uint32_t kGridSized = 1u << 0;
    static constexpr std::uint32_t kPageScroll = 1u << 1;
    static constexpr std::uint32_t kDataThreaded = 1u << 2;

    UIP_FRAME();
    ~UIP_FRAME() override;

    // A new frame with this frame's settings (CopyTo).
    cUI_Element* Clone() const override;
    // The element's reset, then the frame's reset values.
    void Reset() override;
    // Layer -1 (the editing pass): 0, nothing changes. Otherwise the edit
    // bounds outside run mode and one step of the pulse with the scene
    // clock's step value; 1.
    std::int32_t Rebuild(std::int32_t layer) override;
    // The outline of a selected widget in the editing tools, 2 units outside
    // its rectangle; 0 when not selected or in run mode.
    std::int32_t DrawSelection() override;
    // "[UIP_FRAME]" holding "[base info]" and the frame's keys (a key equal
    // to its default 0 is not written).
    std::int32_t WriteText(R2Tree& writer) override;
    // Finds "[UIP_FRAME]" among the children of `block`, then its "[base
    // info]"; 0 (frame unchanged) when either is missing or the base read
    // fails. Without partial the grid-sized flag is cleared and the five
    // keys read (missing keys as 0).
    std::int32_t ReadText(R2Block& block, bool partial) override;

    // Copies the element settings (the target gets a fresh id) and the
    // frame's flags, grid, cursor and cursor limit into target; the target's
    // pulse, scroll target and ids are kept. Nothing when target is this.
    virtual void CopyTo(UIP_FRAME& target) const;
    // Reset, then CopyTo(this) from source, unless source is this frame.
    cUI_Element& Assign(const cUI_Element& source) override;
    // Kinds drop their cached drawing; the frame has none. 1.
    virtual std::int32_t Refresh() { return 1; }

    // Binary form: the common record, then the 20-byte extension.
    // ReadBinary takes the record and a reader standing on the extension;
    // it leaves the cursor, the pulse and the scroll target alone. 0 when
    // the extension is short.
    std::int32_t ReadBinary(ByteReader& in, const ElementRecord& record);
    void ReadExtension(ByteReader& in);
    void WriteExtension(ByteWriter& out) const;

    // The pulse. AdvancePulse moves it one step with the clock step value
    // `step` (clamped to 0.1..1.0, times 0.4, as the cosine blend factor).
    float GetPulseAlpha() const { return pulse_; }
    void SetPulseAlpha(float v) { pulse_ = v; }
    float GetPulseTarget() const { return pulseTarget_; }
    void SetPulseTarget(float v) { pulseTarget_ = v; }
    void AdvancePulse(float step);

    bool IsPageScroll() const { return (frameFlags_ & kPageScroll) != 0; }
    void SetPageScroll(bool v) { SetFrameFlag(kPageScroll, v); }
    bool IsDataThreaded() const { return (frameFlags_ & kDataThreaded) != 0; }
    void SetDataThreaded(bool v) { SetFrameFlag(kDataThreaded, v); }
    bool IsGridSized() const { return (frameFlags_ & kGridSized) != 0; }
    void SetGridSized(bool v) { SetFrameFlag(kGridSized, v); }
    // Kind state bits 3..6; the spreadsheet's marks of rows above its first
    // shown row and below its last are bits 5 and 6.
    static constexpr std::int32_t kRowsAbove = 5;
    static constexpr std::int32_t kRowsBelow = 6;
    void SetKindStateFlag(std::int32_t bit, bool v) {
        if (bit >= 3 && bit <= 6) SetFrameFlag(1u << bit, v);
    }
    // False for a bit outside 3..6.
    bool KindStateFlag(std::int32_t bit) const { return bit >= 3 && bit <= 6 && ((frameFlags_ >> bit) & 1u); }

    std::int16_t GetFocusDimX() const { return focusDimX_; }
    void SetFocusDimX(std::int16_t v) { focusDimX_ = v; }
    std::int16_t GetFocusDimY() const { return focusDimY_; }
    void SetFocusDimY(std::int16_t v) { focusDimY_ = v; }
    // The cells of the focus grid: its width times its height.
    std::int32_t GetFocusCellCount() const { return focusDimX_ * focusDimY_; }
    std::int16_t GetCursorX() const { return cursorX_; }
    void SetCursorX(std::int16_t v) { cursorX_ = v; }
    std::int16_t GetCursorY() const { return cursorY_; }
    void SetCursorY(std::int16_t v) { cursorY_ = v; }
    std::int16_t GetMaxCursorX() const { return maxCursorX_; }
    void SetMaxCursorX(std::int16_t v) { maxCursorX_ = v; }
    // The absolute row under the cursor: cursor y + the item position.
    std::int32_t GetCursorRow() const { return cursorY_ + itemPosition_; }

    // The widget's item count and item position: for a list the number of
    // rows and the first shown row, for a selection box the number of
    // choices and the chosen one.
    std::int32_t ItemCount() const { return itemCount_; }
    void SetItemCount(std::int32_t n) { itemCount_ = n; }
    std::int32_t ItemPosition() const { return itemPosition_; }
    virtual void SetItemPosition(std::int32_t p) { itemPosition_ = p; }

    // Cursor and paging defaults: the kinds that hold cells implement them.
    // Fits the cursor's column limit to what the widget shows; the frame has
    // no cells and answers 0.
    virtual std::int32_t UpdateCursorLimit() { return 0; }
    virtual std::int32_t CursorDown(std::int32_t /*steps*/, bool /*pressed*/) { return 1; }
    virtual std::int32_t CursorUp(std::int32_t /*steps*/, bool /*pressed*/) { return 1; }
    virtual std::int32_t CursorRight(std::int32_t /*steps*/, bool /*pressed*/) { return 1; }
    virtual std::int32_t CursorLeft(std::int32_t /*steps*/, bool /*pressed*/) { return 1; }
    virtual std::int32_t PageUp(std::int32_t /*steps*/, bool /*pressed*/) { return 1; }
    virtual std::int32_t PageDown(std::int32_t /*steps*/, bool /*pressed*/) { return 1; }
    virtual std::int32_t CursorHome(bool /*pressed*/) { return 1; }
    virtual std::int32_t CursorEnd(bool /*pressed*/) { return 1; }
    // Puts the cursor on an absolute row; the frame has no rows and answers 1.
    virtual std::int32_t JumpToRow(std::int32_t /*row*/) { return 1; }
    // The cell field of a column and a shown row; null in the frame, which
    // has no cells.
    virtual UIP_FIELD* GetCell(std::int32_t /*column*/, std::int32_t /*row*/) const { return nullptr; }
    // An after-draw slot no widget kind gives a meaning of its own: 1.
    virtual std::int32_t OnRendered() { return 1; }
    // A request to move the first shown row to `row` with the animation's
    // two further arguments; the frame stores it and the list kind runs it.
    virtual std::int32_t ScrollTo(std::int32_t row, std::int32_t p, std::int32_t q);
    std::int32_t ScrollTarget() const { return scrollTarget_; }
    // No scroll animation runs any more (a cancelled drag).
    void CancelScroll() { scrollTarget_ = -1; }

    // Sub-element ids 1..127 (0 when all are taken).
    std::uint32_t ClaimSubElementId() { return ids_.ClaimFirstClear(); }
    void ReleaseSubElementId(std::uint32_t id) {
        if (id != 0) ids_.ClearBit(id);
    }

private:
    void SetFrameFlag(std::uint32_t bit, bool v) {
        frameFlags_ = v ? (frameFlags_ | bit) : (frameFlags_ & ~bit);
    }
    void ResetFrame();

    std::uint32_t frameFlags_ = 0;
    BitArray ids_;
    std::int16_t focusDimX_ = 0;
    std::int16_t focusDimY_ = 0;
    std::int16_t cursorX_ = 0;
    std::int16_t cursorY_ = 0;
    std::int16_t maxCursorX_ = 0;
    float pulse_ = 0.0f;
    float pulseTarget_ = 255.0f;
    std::int32_t scrollTarget_ = -1;
    std::int32_t scrollP_ = 0;
    std::int32_t scrollQ_ = 0;
    std::int32_t itemCount_ = 0;
    std::int32_t itemPosition_ = 0;
};

}  // namespace varnok::ui
