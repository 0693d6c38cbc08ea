#include "ui/elements/poly.h"

#include "base/r2_tree.h"

namespace varnok::ui {

cUI_Element* cUI_Poly::Clone() const {
    auto* copy = new cUI_Poly();
    CopyProperties(*this, *copy);
    return copy;
}

std::int32_t cUI_Poly::WriteText(R2Tree& writer) {
    if (!writer.BeginBlock(kBlockName)) return 0;
    const std::int32_t ok = cUI_Element::WriteText(writer);
    return writer.EndBlock(kBlockName) && ok ? 1 : 0;
}

std::int32_t cUI_Poly::ReadText(R2Block& block, bool partial) {
    return ReadKindText(block, kBlockName, partial);
}

std::int32_t cUI_Poly::WriteBinary(ByteWriter& out) {
    ElementRecord record = PrepareRecord();
    WriteRecord(record);
    WriteElementRecord(out, record);
    if (EventSystem()) EventSystem()->WriteBinary(out);
    return 1;
}

std::int32_t cUI_Poly::ReadBinary(ByteReader& in, const ElementRecord& record) {
    ReadRecord(record);
    if (record.evAmount > 0 && !EnsureEventSystem().ReadBinary(in, record.evAmount)) return 0;
    return 1;
}

}  // namespace varnok::ui
