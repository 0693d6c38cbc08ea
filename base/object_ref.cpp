#include "base/object_ref.h"

#include "base/byte_io.h"

namespace varnok {

ObjectRef ObjectRef::Read(ByteReader& in) {
    ObjectRef ref;
    ref.index = in.u16();
    ref.type = in.u8();
    // A short read leaves the reader failed; hand back a null reference
    // rather than half a reference.
    return in.ok() ? ref : ObjectRef();
}

void ObjectRef::Write(ByteWriter& out) const {
    out.u16(index);
    out.u8(type);
}

ObjectRef ObjectRef::ReadSlot(ByteReader& in) {
    ObjectRef ref = Read(in);
    in.skip(1);
    return in.ok() ? ref : ObjectRef();
}

void ObjectRef::WriteSlot(ByteWriter& out) const {
    Write(out);
    out.u8(0);
}

}  // namespace varnok
