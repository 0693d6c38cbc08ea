// Context and field name files from arbitrary bytes: every record either
// lands inside the 34 context or 706 field entries or is skipped.
#include <cstddef>
#include <cstdint>

#include "ui/runtime/data_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    varnok::ui::cUI_DataRegistry registry;
    registry.ReadNameRecords({data, size}, true);
    registry.ReadNameRecords({data, size}, false);
    return 0;
}
