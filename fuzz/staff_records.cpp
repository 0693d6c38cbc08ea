// Fuzzes the staff save records of the "COACH", "SCOUT", "PHYSIO" and
// "COM_MAN" chunks: the first byte picks the kind, the rest is a run of
// records. A record either is refused or loads into a member whose record
// loads back to the same bytes and the same checksum.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/byte_io.h"
#include "people/staff.h"

using namespace varnok;

namespace {

template <typename Staff>
void RoundTrip(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    while (in.remaining() >= Staff::kSaveRecordSize) {
        Staff member;
        ByteReader record(in.view(Staff::kSaveRecordSize).data(), Staff::kSaveRecordSize);
        if (!member.ReadSaveRecord(record)) continue;
        ByteWriter once;
        member.WriteSaveRecord(once);
        if (once.size() != Staff::kSaveRecordSize) std::abort();
        Staff again;
        ByteReader back(once.data().data(), once.size());
        if (!again.ReadSaveRecord(back)) std::abort();
        ByteWriter twice;
        again.WriteSaveRecord(twice);
        if (twice.data() != once.data()) std::abort();
    }
    // A short record is refused and leaves the member empty.
    Staff untouched;
    ByteReader rest(data, size % Staff::kSaveRecordSize);
    if (size % Staff::kSaveRecordSize != 0 && untouched.ReadSaveRecord(rest)) std::abort();
    if (!untouched.GetRef().IsNull()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t kind = data[0] % 4;
    ++data;
    --size;
    switch (kind) {
        case 0:
            RoundTrip<Coach>(data, size);
            break;
        case 1:
            RoundTrip<Scout>(data, size);
            break;
        case 2:
            RoundTrip<Physio>(data, size);
            break;
        default:
            RoundTrip<CommercialManager>(data, size);
            break;
    }
    return 0;
}
