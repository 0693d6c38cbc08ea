#pragma once
// The 4-byte stored form of an object reference in the club, roster, tactic
// and team-sheet records: u16 index, u8 type, one byte written as 0 and not
// read.

#include "base/byte_io.h"
#include "base/object_ref.h"

namespace varnok {

inline void WriteRefRecord(ByteWriter& out, ObjectRef ref) {
    out.u16(ref.index);
    out.u8(ref.type);
    out.u8(0);
}

inline ObjectRef ReadRefRecord(ByteReader& in) {
    ObjectRef ref;
    ref.index = in.u16();
    ref.type = in.u8();
    in.u8();
    return ref;
}

}  // namespace varnok
