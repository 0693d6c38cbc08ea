/*
 * Reads and writes a row field by field, reference slot first; a short read yields a default row,
 * not a partial one.
 */
#include "base/list_row.h"

#include "base/byte_io.h"

namespace varnok {

ListRow ListRow::Read(ByteReader& in) {
    ListRow row;
    row.ref = ObjectRef::ReadSlot(in);
    for (std::uint32_t& key : row.keys) key = in.u32();
    return in.ok() ? row : ListRow();
}

void ListRow::Write(ByteWriter& out) const {
    ref.WriteSlot(out);
    for (std::uint32_t key : keys) out.u32(key);
}

}  // namespace varnok
