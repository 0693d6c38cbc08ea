/*
 * Moves the common element record between its byte layout in a scene file and the ElementRecord
 * struct, with a reader and a writer that must keep the same field order and widths.
 */
#include "ui/elements/element_record.h"

namespace varnok::ui {

bool ReadElementRecord(ByteReader& in, ElementRecord& record) {
    if (!in.has(kElementRecordBytes)) return false;
    // Filled as a local copy and handed over only once the reader reports no error, so a failed
    // read leaves the caller's record alone.
    ElementRecord r;
    in.bytes(r.nav.data(), r.nav.size());
    r.id = in.u32();
    r.parentId = in.u32();
    for (float& v : r.pos) v = in.f32();
    for (float& v : r.scale) v = in.f32();
    for (float& v : r.angles) v = in.f32();
    r.width = in.i16();
    r.height = in.i16();
    in.bytes(r.colours.data(), r.colours.size());
    r.srcBlend = in.u8();
    r.destBlend = in.u8();
    r.filterMode = in.u8();
    r.addrMode = in.u8();
    r.focusOrder = in.i32();
    r.grouping = in.i32();
    in.bytes(r.callback.data(), r.callback.size());
    in.bytes(r.resFile.data(), r.resFile.size());
    // These 2 bytes bring the 30-byte resource name up to 32, and the 2 after evAmount bring that
    // up to 4. Neither is kept, and the writer puts zeros there.
    in.skip(2);
    r.evAmount = in.i16();
    in.skip(2);
    r.nameHash = in.u32();
    r.flags = in.u32();
    if (!in.ok()) return false;
    record = r;
    return true;
}

void WriteElementRecord(ByteWriter& out, const ElementRecord& r) {
    out.bytes(r.nav.data(), r.nav.size());
    out.u32(r.id);
    out.u32(r.parentId);
    for (float v : r.pos) out.f32(v);
    for (float v : r.scale) out.f32(v);
    for (float v : r.angles) out.f32(v);
    out.i16(r.width);
    out.i16(r.height);
    out.bytes(r.colours.data(), r.colours.size());
    out.u8(r.srcBlend);
    out.u8(r.destBlend);
    out.u8(r.filterMode);
    out.u8(r.addrMode);
    out.i32(r.focusOrder);
    out.i32(r.grouping);
    out.bytes(r.callback.data(), r.callback.size());
    out.bytes(r.resFile.data(), r.resFile.size());
    out.zeros(2);
    out.i16(r.evAmount);
    out.zeros(2);
    out.u32(r.nameHash);
    out.u32(r.flags);
}

}  // namespace varnok::ui
