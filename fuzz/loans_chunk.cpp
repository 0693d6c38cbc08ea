// Fuzzes the loader of the "LOANS" chunk's records.
//
// Input: a u16 record count, then the records. Whatever loads must write
// back to bytes that load to the same table; a refused load must leave the
// table as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/byte_io.h"
#include "economy/loan.h"

using namespace varnok;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint32_t count = static_cast<std::uint32_t>(data[0] | (data[1] << 8));
    static LoanTable* table = new LoanTable();
    table->Reset();
    ByteReader in(data + 2, size - 2);
    if (table->ReadRecords(in, count) != 0) {
        Check(table->CountActive() == 0 && table->CountUsed() == 0);
        return 0;
    }
    Check(table->CountActive() <= static_cast<std::int32_t>(count));
    ByteWriter out;
    table->WriteRecords(out);
    static LoanTable* again = new LoanTable();
    again->Reset();
    ByteReader back(out.data().data(), out.size());
    Check(again->ReadRecords(back, static_cast<std::uint32_t>(table->CountActive())) == 0);
    ByteWriter twice;
    again->WriteRecords(twice);
    Check(twice.data() == out.data());
    return 0;
}
