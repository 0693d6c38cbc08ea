#pragma once
// Writes a world data file (the ".BIN" databases under "ASSETS\WORLD"): a
// 16-byte header whose only field read is the u32 record count at offset 8,
// then the records. Used by the sample-data tool and by test fixtures.

#include <cstdint>
#include <vector>

#include "base/byte_io.h"
#include "world/world_data_file.h"

namespace varnok {

// The header for `count` records; the bytes the game does not read are 0.
inline void WriteWorldFileHeader(ByteWriter& out, std::uint32_t count) {
    out.zeros(kWorldFileCountOffset);
    out.u32(count);
    out.zeros(kWorldFileHeaderSize - kWorldFileCountOffset - 4);
}

// A whole file of records that each write themselves (Record::Write(ByteWriter&)).
template <typename Record>
std::vector<std::uint8_t> BuildWorldFile(const std::vector<Record>& records) {
    ByteWriter out;
    WriteWorldFileHeader(out, static_cast<std::uint32_t>(records.size()));
    for (const Record& record : records) record.Write(out);
    return out.take();
}

}  // namespace varnok
