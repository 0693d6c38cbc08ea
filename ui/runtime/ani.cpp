#include "ui/runtime/ani.h"

#include "base/r2_tree.h"

namespace varnok::ui {

void cUI_Ani::CopyBase(const cUI_Ani& source, cUI_Ani& destination) {
    if (&source == &destination) return;
    destination.bits_ = source.bits_ & 0x3FFu;
    destination.SetStart(source.GetStart());
    destination.SetEnd(source.GetEnd());
}

void cUI_Ani::Reset() {
    bits_ &= ~(1u << 10);
    tStart_ = 0;
    tEnd_ = 1;
}

std::int32_t cUI_Ani::WriteText(R2Tree& w) const {
    if (!w.BeginBlock("[ani]")) return 0;
    w.Nodes().AddInt("event_type", Kind(), 0);
    w.BeginBlock("[ani_base]");
    w.Nodes().AddInt("event_type", Kind(), 0);
    w.Nodes().AddInt("trans_type", Category(), 0);
    w.Nodes().AddInt("t_start", GetStart(), 0);
    w.Nodes().AddInt("t_end", GetEnd(), 1);
    w.EndBlock("[ani_base]");
    return w.EndBlock("[ani]");
}

void cUI_Ani::WriteBinary(ByteWriter& out) const {
    out.i16(GetStart());
    out.i16(GetEnd());
    out.u32(bits_ & 0x3FFu);
}

}  // namespace varnok::ui
