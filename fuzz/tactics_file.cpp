// Fuzzes the tactics file loader and the tactic save record: any bytes as
// "TACTICS.BIN", then as a run of 156-byte chunk records. Only numbers 1..25
// may be placed; a loaded record saves back to a record that loads the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "base/byte_io.h"
#include "people/tactic.h"

using namespace varnok;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TacticSet set;
    const std::int32_t result = set.LoadFileImage(std::span<const std::uint8_t>(data, size));
    if (result != 0 && result != 4) std::abort();
    for (std::int32_t n : {0, 26, 27}) {
        if (set.GetTactic(n)->ref.index != 0) std::abort();
    }

    ByteReader in(data, size);
    Tactic tactic;
    while (tactic.LoadRecord(in)) {
        ByteWriter once;
        tactic.SaveRecord(once);
        Tactic again;
        ByteReader back(once.data().data(), once.size());
        if (!again.LoadRecord(back)) std::abort();
        ByteWriter twice;
        again.SaveRecord(twice);
        if (twice.data() != once.data()) std::abort();
    }
    return 0;
}
