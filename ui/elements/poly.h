#pragma once
// cUI_Poly (kind 89): a plain rectangle of the element's size, shaded by its
// four vertex colours. It has no settings of its own: its text form is a
// "[poly]" block holding the "[base info]" block, its binary form the common
// record and the events.

#include "ui/elements/element.h"

namespace varnok::ui {

class cUI_Poly : public cUI_Element {
public:
    static constexpr const char* kBlockName = "[poly]";
    // The scene mode in which the outline also shows the resize handles.
    static constexpr std::int32_t kHandleMode = 1;
    static constexpr float kHandleSize = 6.0f;

    cUI_Poly() = default;

    cUI_Element* Clone() const override;
    // Layer -1 draws nothing. Otherwise the quad is built once through the
    // sprite batch (untextured, centred on the element, its corners the
    // vertex colours 0, 1, 3, 2) and kept: a rebuild request makes a new one,
    // a colour change recolours the kept one in place. Placed at the
    // element's position and drawn; the frame's change bits cleared. 1; 0
    // when no quad could be built.
    std::int32_t Rebuild(std::int32_t layer) override;
    // The editor's outline (the four corners through the element's matrix,
    // red when locked, else yellow) while the scene is not running and the
    // element is selected; in editing mode 1 also four red 6 x 6 handles on
    // the midpoints of the sides. 1 when drawn.
    std::int32_t DrawSelection() override;
    std::int32_t WriteText(R2Tree& writer) override;
    // Finds "[poly]" among the children of `block`, then its "[base info]";
    // 0 when either is missing or the base read fails.
    std::int32_t ReadText(R2Block& block, bool partial) override;
    std::int32_t WriteBinary(ByteWriter& out) override;

    // The kind's binary reader: the common record, then the events. 1 when
    // read; 0 when the events cannot be read.
    std::int32_t ReadBinary(ByteReader& in, const ElementRecord& record);
};

}  // namespace varnok::ui
