// Fuzzes the save records of the "MANAGER" (132 bytes) and "STADIUM" (32
// bytes) chunks: any bytes as a run of records of the kind the first byte
// selects. Each record loads, saves back to a record that loads to the same
// bytes and the same checksum; a short tail is refused.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/byte_io.h"
#include "people/manager.h"
#include "world/stadium.h"

using namespace varnok;

namespace {

template <typename Item, std::size_t Size, typename Read, typename Write>
void RoundTrip(const std::uint8_t* data, std::size_t size, Read read, Write write) {
    ByteReader in(data, size);
    while (in.remaining() >= Size) {
        Item item;
        if (!read(item, in)) std::abort();
        ByteWriter once;
        write(item, once);
        if (once.size() != Size) std::abort();
        Item again;
        ByteReader back(once.data().data(), once.size());
        if (!read(again, back)) std::abort();
        ByteWriter twice;
        write(again, twice);
        if (twice.data() != once.data() || again.Checksum() != item.Checksum()) std::abort();
    }
    Item untouched;
    ByteReader rest(data, size % Size);
    if (size % Size != 0 && read(untouched, rest)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1) {
        RoundTrip<Manager, Manager::kSaveRecordSize>(
            data + 1, size - 1, [](Manager& m, ByteReader& in) { return m.ReadSaveRecord(in); },
            [](const Manager& m, ByteWriter& out) { m.WriteSaveRecord(out); });
    } else {
        RoundTrip<Stadium, StadiumTable::kRecordSize>(
            data + 1, size - 1, [](Stadium& s, ByteReader& in) { return s.ReadRecord(in); },
            [](const Stadium& s, ByteWriter& out) { s.WriteRecord(out); });
    }
    return 0;
}
