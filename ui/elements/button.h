#pragma once
// UIP_BUTTON (kind 92): a three-piece push button (left cap, stretched
// middle, right cap) from texture page 1 with a title in font 1; its width
// follows its title. Enter's press shows the pressed row and flips the
// value; its release plays the click sound, marks the button clicked, lets
// its data field commit (the click reaches the callback as the request's
// mode 1) and follows the element's navigation action. A style-1 button is
// a context-menu button: Enter and the context key open the context menu
// of the object it shows beside it, and while that menu is open the button
// forwards the arrow keys, Enter and Backspace to it.
//
// Text form: "[UIP_BUTTON]" holding "[UIP_FRAME]", "m_title" (empty),
// "m_fix_lr" (1), "m_min_width" (-1) and "m_style" (0). Binary form: a
// 344-byte record: the frame's 208 bytes, a word with `m_fix_lr` in bits 0-1
// and `m_style` in bits 2-3, the title (char[64]), 64 bytes not read,
// `m_min_width` (int32), then the events.

#include <array>
#include <cstdint>

#include "ui/elements/widget_frame.h"

namespace varnok::ui {

class cUI_TreeMenu;

inline constexpr std::uint32_t kKindButton = 92;

class UIP_BUTTON : public UIP_FRAME {
public:
    static constexpr const char* kBlockName = "[UIP_BUTTON]";
    static constexpr std::size_t kRecordBytes = 344;
    static constexpr std::size_t kTitleChars = 64;
    // Anchoring of the position while the width follows the title.
    static constexpr std::int32_t kFixLeft = 0;
    static constexpr std::int32_t kFixRight = 1;
    static constexpr std::int32_t kFixCentre = 2;
    // The button's designs: 0 standard (A), 1 context menu, 2 plain, 3 plain
    // with its title where styles 1 and 2 put it (all three in design B).
    static constexpr std::int32_t kStyleContextMenu = 1;
    // The screen's lower half starts below this y: a context menu opens above
    // a button there.
    static constexpr float kScreenMiddle = 256.0f;

    UIP_BUTTON();
    ~UIP_BUTTON() override;

    cUI_Element* Clone() const override;
    void Reset() override;
    // Draws the pieces and the title, placed by `m_fix_lr`; 0 without
    // texture page 1. An open context menu closes when the hub menu opens.
    std::int32_t Rebuild(std::int32_t layer) override;
    std::int32_t DrawSelection() override;
    std::int32_t CloseContextMenu() override;
    cUI_Element* GetContextMenu() override;
    std::int32_t WriteText(R2Tree& writer) override;
    std::int32_t ReadText(R2Block& block, bool partial) override;
    std::int32_t WriteBinary(ByteWriter& out) override;
    std::int32_t Relayout() override;
    bool TakesDataValue() const override { return true; }
    void SetDataValue(std::int32_t value) override { value_ = value; }
    bool IsCommitPending() const override { return (flags_ & kClicked) != 0; }
    void ClearCommitPending() override { flags_ &= ~kClicked; }
    std::int32_t OnFocusGained() override;
    std::int32_t OnFocusLost() override;
    std::int32_t OnLeft(bool pressed, float analog) override;
    std::int32_t OnRight(bool pressed, float analog) override;
    std::int32_t OnUp(bool pressed, float analog) override;
    std::int32_t OnDown(bool pressed, float analog) override;
    std::int32_t OnAccept(bool pressed, float analog) override;
    std::int32_t OnBack(bool pressed) override;
    std::int32_t OnContextAction(bool pressed, float analog) override;
    std::int32_t Refresh() override;
    void CopyTo(UIP_FRAME& target) const override;

    std::int32_t ReadBinary(ByteReader& in, const ElementRecord& record);

    // Clears the title; null or empty leaves it empty with the measured width
    // kept; otherwise at most 63 characters, measured in font 1.
    void SetTitle(const char* text);
    const char* Title() const { return title_.data(); }
    // Stores a measured title width: raised by one when its whole part is odd.
    void SetTitleWidth(float measured);
    float TitleWidth() const { return titleWidth_; }
    // The widths of the left cap, the middle and the right cap.
    std::array<float, 3> PieceWidths() const;
    // The x of the anchor (the button's local origin lies that far left of
    // its position): the width for `m_fix_lr` 1, half of it for 2, else 0.
    float AnchorX() const;

    std::int32_t Value() const { return value_; }
    bool IsPressedLook() const { return (flags_ & kPressed) != 0; }
    std::int32_t FixLR() const { return static_cast<std::int32_t>((flags_ >> 2) & 3u); }
    void SetFixLR(std::int32_t v) {
        flags_ = (flags_ & ~(3u << 2)) | ((static_cast<std::uint32_t>(v) & 3u) << 2);
    }
    std::int32_t Style() const { return static_cast<std::int32_t>((flags_ >> 4) & 3u); }
    void SetStyle(std::int32_t v) {
        flags_ = (flags_ & ~(3u << 4)) | ((static_cast<std::uint32_t>(v) & 3u) << 4);
    }
    std::int32_t minWidth = -1;

private:
    static constexpr std::uint32_t kClicked = 1u << 0;
    static constexpr std::uint32_t kPressed = 1u << 1;

    void Build();
    void CloseMenu();
    // Enter's release on a button that is not a context-menu button.
    std::int32_t Click(float analog);

    std::uint32_t flags_ = 0;
    std::int32_t value_ = 1;
    std::array<char, kTitleChars> title_{};
    float titleWidth_ = 0.0f;
    cUI_TreeMenu* contextMenu_ = nullptr;
};

}  // namespace varnok::ui
