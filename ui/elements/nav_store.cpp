/*
 * Clears, copies, loads and saves an element's navigation settings. The binary record and the text
 * keys fill the same members, with context, field, exit and the flags packed into one word. Both
 * readers turn a field, exit or monitor outside its range into 0. Neither calls Reset, so the
 * data-parent cache and the auto-dirty counter keep what they held before the load.
 */
#include "ui/elements/nav_store.h"

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "ui/elements/element_id.h"

namespace varnok::ui {

void cUI_NavStore::Reset() {
    word_ = 0;
    index = 0;
    storedContext = ObjectRef{};
    monitor = 0;
    dataParent = 0;
    focusLink = 0;
    dataParentCache = nullptr;
    parentSelection = 0;
    dirtyActionGroup = -1;
    autoDirty = 0;
    autoDirtyCounter = 0;
}

void cUI_NavStore::CopyFrom(const cUI_NavStore& source, cUI_NavStore& destination) {
    // Without this test a self-copy would lose its values to the Reset before they are read.
    if (&source == &destination) return;
    destination.Reset();
    // The whole word is copied, so the refreshed bit comes along with the settings.
    destination.word_ = source.word_;
    destination.index = source.index;
    destination.storedContext = source.storedContext;
    destination.monitor = source.monitor;
    destination.dataParent = source.dataParent;
    destination.dataParentCache = source.dataParentCache;
    destination.dirtyActionGroup = source.dirtyActionGroup;
    destination.autoDirty = source.autoDirty;
}

void cUI_NavStore::ReadRecord(ByteReader& in) {
    const std::uint32_t w1 = in.u32();
    const std::uint32_t w2 = in.u32();
    // Context and field sit in the low 16 bits of both words; the exit and the two flags move up
    // by 16. With w2 = 0x183 the exit is 3 and both flags are set, giving 0x01830000 in the upper
    // part. The refreshed bit ends up clear.
    word_ = (w1 & 0xFFFFu) | ((w2 & 0x7Fu) << 16) | (((w2 >> 7) & 1u) << 23) | (((w2 >> 8) & 1u) << 24);
    // A field or exit beyond its table reads as 0, as in the text form.
    if (GetField() > kMaxField) SetField(0);
    if (GetExit() > kMaxExit) SetExit(0);
    index = static_cast<std::int32_t>((w1 >> 16) & 0x3FFu);
    storedContext.index = in.u16();
    // The type takes two bytes in the record although one is kept; reading fewer would shift every
    // later value.
    storedContext.type = static_cast<std::uint8_t>(in.u16());
    dataParent = in.u32();
    focusLink = in.u32();
    parentSelection = in.i32();
    dirtyActionGroup = in.i32();
    autoDirty = in.i32();
    const std::int32_t m = in.i32();
    monitor = (m == 0 || m == 1) ? m : 0;
}

void cUI_NavStore::WriteRecord(ByteWriter& out) const {
    // The record has ten bits for the index, so it carries 0 to 1023; the text form writes the
    // full value.
    out.u32((word_ & 0xFFFFu) | ((static_cast<std::uint32_t>(index) & 0x3FFu) << 16));
    out.u32(static_cast<std::uint32_t>(GetExit()) | (GetNavBack() ? 0x80u : 0u) |
            (GetStoreContext() ? 0x100u : 0u));
    out.u16(storedContext.index);
    out.u16(storedContext.type);
    out.u32(dataParent);
    out.u32(focusLink);
    out.i32(parentSelection);
    out.i32(dirtyActionGroup);
    out.i32(autoDirty);
    out.i32(monitor);
}

void cUI_NavStore::ReadText(R2Block& block) {
    SetContext(R2Int(block, "m_nds_context", 0));
    const std::int32_t field = R2Int(block, "m_nds_field", 0);
    // The range is tested before the setter because SetField keeps only ten bits: 1030 would
    // otherwise pass as field 6.
    SetField(field >= 0 && field <= kMaxField ? field : 0);
    index = R2Int(block, "m_nds_index", 0);
    // Text ids are converted to the memory form here and back in WriteText, while the binary
    // record holds the memory form itself.
    dataParent = IdWordFromFile(static_cast<std::uint32_t>(R2Int(block, "m_nds_data_parent", 0)));
    parentSelection = R2Int(block, "m_nds_parent_selection", 0);
    dirtyActionGroup = R2Int(block, "m_nds_dirty_action_group", -1);
    const std::int32_t exit = R2Int(block, "m_nds_exit", 0);
    SetExit(exit >= 0 && exit <= kMaxExit ? exit : 0);
    SetNavBack(R2Int(block, "m_nds_nav_back", 0) & 1);
    focusLink = IdWordFromFile(static_cast<std::uint32_t>(R2Int(block, "m_nds_focus_link", 0)));
    const std::int32_t m = R2Int(block, "m_nds_monitor", 0);
    monitor = (m == 0 || m == 1) ? m : 0;
    SetStoreContext(R2Int(block, "m_nds_store_context", 0) & 1);
    autoDirty = R2Int(block, "m_nds_auto_dirty", 0);
}

void cUI_NavStore::WriteText(R2Tree& writer) {
    R2NodeBuffer& nodes = writer.Nodes();
    // This corrects the store itself and not just the output, which is why the method is not
    // const.
    if (monitor != 0 && monitor != 1) monitor = 0;
    nodes.AddInt("m_nds_context", GetContext(), 0);
    nodes.AddInt("m_nds_field", GetField() <= kMaxField ? GetField() : 0, 0);
    nodes.AddInt("m_nds_index", index, 0);
    nodes.AddInt("m_nds_data_parent", static_cast<std::int32_t>(IdWordToFile(dataParent)), 0);
    nodes.AddInt("m_nds_parent_selection", parentSelection, 0);
    nodes.AddInt("m_nds_dirty_action_group", dirtyActionGroup, -1);
    nodes.AddInt("m_nds_exit", GetExit() <= kMaxExit ? GetExit() : 0, 0);
    nodes.AddInt("m_nds_nav_back", GetNavBack() ? 1 : 0, 0);
    nodes.AddInt("m_nds_focus_link", static_cast<std::int32_t>(IdWordToFile(focusLink)), 0);
    nodes.AddInt("m_nds_monitor", monitor, 0);
    nodes.AddInt("m_nds_store_context", GetStoreContext() ? 1 : 0, 0);
    nodes.AddInt("m_nds_auto_dirty", autoDirty, 0);
}

}  // namespace varnok::ui
