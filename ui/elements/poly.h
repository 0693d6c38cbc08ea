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

    cUI_Poly() = default;

    cUI_Element* Clone() const override;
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
