#pragma once
// UIP_TICKBOX (kind 91): an on/off option: a square box from texture page 1
// with a tick mark over it while ticked, and a title beside, above or below
// it in a chosen font and colours. Enter's release flips it, plays the
// click sound and lets the box's data field commit the new state at once
// (the request's mode is 1 and the callback reads the box's value).
//
// Text form: "[UIP_TICKBOX]" holding "[UIP_FRAME]" and, in this order,
// "m_text_pos" (0), "m_title" (empty), "m_font_id" (1), the shadow colour
// "m_text_shadow_colour_a/r/g/b" (255 each) and the text colour
// "m_text_colour_a" (255) and "_r/_g/_b" (0). Binary form: a 288-byte
// record: the frame's 208 bytes, `m_text_pos` (int32), the title
// (char[64]), text colour and shadow colour (R, G, B, A each), `m_font_id`
// (int32), then the events.

#include <array>
#include <cstdint>

#include "ui/elements/widget_frame.h"

namespace varnok::ui {

inline constexpr std::uint32_t kKindTickBox = 91;

class UIP_TICKBOX : public UIP_FRAME {
public:
    static constexpr const char* kBlockName = "[UIP_TICKBOX]";
    static constexpr std::size_t kRecordBytes = 288;
    static constexpr std::size_t kTitleChars = 64;
    // Where the title goes; any other value puts it left of the box.
    static constexpr std::int32_t kTitleBelow = 1;
    static constexpr std::int32_t kTitleRight = 2;
    static constexpr std::int32_t kTitleAbove = 3;

    UIP_TICKBOX();

    cUI_Element* Clone() const override;
    void Reset() override;
    // The box (its focused image while focused), the tick while ticked and
    // the title, centred on the element's position; 0 without texture page 1.
    std::int32_t Rebuild(std::int32_t layer) override;
    std::int32_t WriteText(R2Tree& writer) override;
    std::int32_t ReadText(R2Block& block, bool partial) override;
    std::int32_t WriteBinary(ByteWriter& out) override;
    std::int32_t Relayout() override;
    bool TakesDataValue() const override { return true; }
    void SetDataValue(std::int32_t value) override { ticked_ = value; }
    bool IsCommitPending() const override { return changed_ != 0; }
    void ClearCommitPending() override { changed_ = 0; }
    std::int32_t OnFocusGained() override;
    std::int32_t OnFocusLost() override;
    // The press does nothing; the release flips the box and commits it.
    std::int32_t OnAccept(bool pressed, float analog) override;
    std::int32_t Refresh() override;
    void CopyTo(UIP_FRAME& target) const override;

    std::int32_t ReadBinary(ByteReader& in, const ElementRecord& record);

    // Clears the title; null or empty leaves it empty; otherwise at most 63
    // characters, measured in the font of `m_font_id` (0 without that font).
    void SetTitle(const char* text);
    const char* Title() const { return title_.data(); }
    float TitleWidth() const { return titleWidth_; }
    // Where the title's text starts (its baseline) relative to the box's
    // centre, for a title width and a line height.
    std::array<float, 2> TitlePosition(float titleWidth, float lineHeight) const;

    std::int32_t Ticked() const { return ticked_; }
    std::int32_t textPos = 1;
    std::int32_t fontId = 1;
    Colour4 textColour{0, 0, 0, 255};
    Colour4 shadowColour{255, 255, 255, 255};

private:
    void Build();

    std::int32_t ticked_ = 1;
    std::array<char, kTitleChars> title_{};
    float titleWidth_ = 0.0f;
    std::int32_t changed_ = 0;
};

}  // namespace varnok::ui
