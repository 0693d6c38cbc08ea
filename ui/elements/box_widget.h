#pragma once
// UIP_BOX (kind 93): a resizable panel: a nine-piece frame cut from texture
// page 2, stretched to the element's size and tinted by the element's four
// vertex colours as one gradient over the whole panel. Style 1 adds faint
// ruling lines, as on a notepad. The box takes no input and shows no data.
//
// Text form: "[UIP_BOX]" holding "[UIP_FRAME]", "m_line_spacing" (20) and
// "m_style" (1). Binary form: a 216-byte record: the frame's 208 bytes,
// then line spacing and style (int32 each), then the events.

#include <cstdint>

#include "ui/elements/widget_frame.h"

namespace varnok::engine {
struct EngineTexture;
}

namespace varnok::ui {

class cUI_SpriteBatch;

inline constexpr std::uint32_t kKindBox = 93;

class UIP_BOX : public UIP_FRAME {
public:
    static constexpr const char* kBlockName = "[UIP_BOX]";
    static constexpr std::size_t kRecordBytes = 216;

    UIP_BOX();

    cUI_Element* Clone() const override;
    // The frame's reset, style 1, spacing 20, 400 x 130, drawing dropped.
    void Reset() override;
    // Builds the nine pieces (and the ruling lines) once, rebuilds after a
    // change or while focused, recolours on a colour change, and draws the
    // panel centred on the element's position. 0 without texture page 2.
    std::int32_t Rebuild(std::int32_t layer) override;
    std::int32_t WriteText(R2Tree& writer) override;
    // 0 (box unchanged) without "[UIP_BOX]" or when the frame's part fails.
    std::int32_t ReadText(R2Block& block, bool partial) override;
    std::int32_t WriteBinary(ByteWriter& out) override;
    std::int32_t Relayout() override;
    std::int32_t Refresh() override;
    void CopyTo(UIP_FRAME& target) const override;

    std::int32_t ReadBinary(ByteReader& in, const ElementRecord& record);

    // The pieces into the sprite batch (exposed for the layout tests).
    void AddPieces(cUI_SpriteBatch& batch, engine::EngineTexture* page) const;
    // The y of each ruling line for a height (style 1 only; none for a
    // spacing of 0 or less).
    static std::int32_t RulingLines(float height, std::int32_t spacing, std::int32_t topHeight, float* out,
                                    std::int32_t capacity);

    std::int32_t style = 1;
    std::int32_t lineSpacing = 20;
};

}  // namespace varnok::ui
