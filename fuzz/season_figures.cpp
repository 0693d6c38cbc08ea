// Fuzzes the "LASTSEASON" chunk's figures: any bytes are read as one set of
// season figures, never past their end; figures that read write back as as
// many bytes (the padding as 0), which read and write again unchanged.

#include "competitions/season_figures.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/byte_io.h"

using namespace varnok;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    SeasonFigures figures;
    if (!ReadSeasonFigures(in, figures)) return 0;
    ByteWriter once;
    WriteSeasonFigures(figures, once);
    if (once.size() != size) std::abort();
    ByteReader back(once.data().data(), once.size());
    SeasonFigures again;
    if (!ReadSeasonFigures(back, again)) std::abort();
    ByteWriter twice;
    WriteSeasonFigures(again, twice);
    if (twice.data() != once.data()) std::abort();
    return 0;
}
