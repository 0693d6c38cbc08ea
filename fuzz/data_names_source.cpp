// The readable source of the data-field name tables from arbitrary text:
// either an error naming a line, or name files that read back entry by entry.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/ui_data_build.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    varnok::tools::DataNameImages images;
    std::string summary, error;
    varnok::tools::BuildDataNames(std::string(reinterpret_cast<const char*>(data), size), images, summary,
                                  error);
    return 0;
}
