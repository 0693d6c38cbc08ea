#pragma once
// UIP_SCALER (kind 88): a value bar, horizontal or vertical, filled in
// proportion to `m_value` / `m_max_value`, with an optional number beside or
// in it. The value normally comes from the data field; the shown value
// grows toward it smoothly (a tenth of the gap per frame at a clock step of
// 1.0), and drops to 0 on the scene's "On Create" and "On Re-Entry" so that
// the bar grows in again. With data colouring the bar is red up to 25 %,
// blue below 90 % and yellow from 90 %. A resource file draws the bar with
// that texture instead of flat colours.
//
// Text form: "[UIP_SCALER]" holding "[UIP_FRAME]" and "m_value" (0),
// "m_max_value" (0), "m_text_style" (0), "m_data_colouring" (0),
// "m_vertical" (0), "m_can_animate" (1), "m_scale_from_right" (0); the text
// defaults of value, maximum and data colouring differ from the reset
// values. Binary form: a 216-byte record: the frame's 208 bytes, the flags
// (bits 0-2 text style, 3 data colouring, 4 can animate, 5 vertical, 6
// scale from right) and `m_max_value`, then the events; it carries no value.
//
// A maximum of 0 would divide by zero: such a bar is drawn empty.

#include <array>
#include <cstdint>

#include "ui/elements/widget_frame.h"

namespace varnok::engine {
struct EngineTexture;
}

namespace varnok::ui {

class cUI_SpriteBatch;

inline constexpr std::uint32_t kKindScaler = 88;

class UIP_SCALER : public UIP_FRAME {
public:
    static constexpr const char* kBlockName = "[UIP_SCALER]";
    static constexpr std::size_t kRecordBytes = 216;
    static constexpr std::uint32_t kTextStyleMask = 7u;
    static constexpr std::uint32_t kDataColouring = 1u << 3;
    static constexpr std::uint32_t kCanAnimate = 1u << 4;
    static constexpr std::uint32_t kVertical = 1u << 5;
    static constexpr std::uint32_t kScaleFromRight = 1u << 6;
    static constexpr std::uint32_t kResetFlags = kDataColouring | kCanAnimate;

    UIP_SCALER();

    cUI_Element* Clone() const override;
    void Reset() override;
    // Moves the shown value, rebuilds the bar while it moves or after a
    // change, and draws it. 1.
    std::int32_t Rebuild(std::int32_t layer) override;
    std::int32_t WriteText(R2Tree& writer) override;
    std::int32_t ReadText(R2Block& block, bool partial) override;
    std::int32_t WriteBinary(ByteWriter& out) override;
    std::int32_t Relayout() override;
    bool TakesDataValue() const override { return true; }
    void SetDataValue(std::int32_t value) override { value_ = value; }
    std::int32_t OnCreateHook() override;
    std::int32_t OnReEntryHook() override;
    std::int32_t Refresh() override;
    void CopyTo(UIP_FRAME& target) const override;

    std::int32_t ReadBinary(ByteReader& in, const ElementRecord& record);

    // One frame of the shown value's movement with the clock step value
    // `step`. 1.
    std::int32_t AnimateValue(float step);
    // The colour of a bar corner: the vertex colour without data colouring
    // or with a texture, else the band's colour.
    Colour4 GetBarColour(std::int32_t corner) const;
    // The band of the shown value: 0 up to 25 %, 1 below 90 %, 2 from 90 %.
    std::int32_t Band() const;
    // The shown value over the maximum; 0 when the maximum is 0.
    float Fraction() const;

    std::int32_t Value() const { return value_; }
    std::int32_t MaxValue() const { return maxValue_; }
    void SetMaxValue(std::int32_t v) { maxValue_ = v; }
    float ShownValue() const { return shown_; }
    void SetShownValue(float v) { shown_ = v; }
    std::uint32_t Flags() const { return flags_; }
    void SetFlags(std::uint32_t f) { flags_ = f & 0x7Fu; }
    std::int32_t TextStyle() const { return static_cast<std::int32_t>(flags_ & kTextStyleMask); }
    bool Has(std::uint32_t bit) const { return (flags_ & bit) != 0; }
    void Set(std::uint32_t bit, bool on) { flags_ = on ? (flags_ | bit) : (flags_ & ~bit); }
    engine::EngineTexture* Texture() const { return texture_; }
    // The bar's quads (shadow, bar) and number into the batch, in the
    // bar's local units.
    void AddBarQuads(cUI_SpriteBatch& batch);

private:
    void Build();
    void BuildHorizontal(cUI_SpriteBatch& batch);
    void BuildVertical(cUI_SpriteBatch& batch);
    void MeasureFont();

    std::uint32_t flags_ = kResetFlags;
    std::int32_t maxValue_ = 100;
    std::int32_t value_ = 100;
    float shown_ = 0.0f;
    engine::EngineTexture* texture_ = nullptr;
    float numberWidth_ = 0.0f;
    float lineHeight_ = 0.0f;
};

}  // namespace varnok::ui
