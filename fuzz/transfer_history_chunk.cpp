// Fuzzes the loader of the "COMP_TRANS" chunk's records.
//
// Input: a u16 entry count, then the entries. Whatever loads must write back
// to bytes that load to the same history; a refused load must leave the
// history as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/byte_io.h"
#include "economy/transfer_list.h"

using namespace varnok;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint32_t count = static_cast<std::uint32_t>(data[0] | (data[1] << 8));
    static TransferList* list = new TransferList();
    list->NewGame();
    const std::uint32_t before = list->HistoryChecksum();
    ByteReader in(data + 2, size - 2);
    if (list->ReadHistory(in, count) != 0) {
        Check(list->HistoryChecksum() == before);
        return 0;
    }
    Check(list->CountHistory() <= static_cast<std::int32_t>(count));
    ByteWriter out;
    list->WriteHistory(out);
    static TransferList* again = new TransferList();
    again->NewGame();
    ByteReader back(out.data().data(), out.size());
    Check(again->ReadHistory(back, static_cast<std::uint32_t>(list->CountHistory())) == 0);
    Check(again->HistoryChecksum() == list->HistoryChecksum());
    return 0;
}
