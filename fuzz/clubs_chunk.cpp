// Fuzzes the club save record of the "CLUBS" chunk: any bytes as a run of
// 320-byte records. Each record loads into a club whose save loads back to
// the same bytes and the same checksum.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/byte_io.h"
#include "people/club.h"
#include "people/club_records.h"

using namespace varnok;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    while (in.remaining() >= kClubSaveRecordSize) {
        Club club;
        if (!club.LoadRecord(in)) std::abort();
        ByteWriter once;
        club.SaveRecord(once);
        if (once.size() != kClubSaveRecordSize) std::abort();
        Club again;
        ByteReader back(once.data().data(), once.size());
        if (!again.LoadRecord(back)) std::abort();
        ByteWriter twice;
        again.SaveRecord(twice);
        if (twice.data() != once.data() || again.Checksum() != club.Checksum()) std::abort();
    }
    Club untouched;
    ByteReader rest(data, size % kClubSaveRecordSize);
    if (size % kClubSaveRecordSize != 0 && untouched.LoadRecord(rest)) std::abort();
    return 0;
}
