// Fuzzes the formation data loaders: any bytes as a formation file, and as
// "posinfo.bin" (short inputs repeated to the table's length so every cell
// is read). Every loaded cell lies inside its grid or is no cell, and every
// look-up, for any home cell and any ball position, answers a cell inside
// the grid or none.

#include "match/live/formation_data.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "base/byte_io.h"

using namespace varnok;

namespace {

bool InGridOrNone(const PitchCell& c) {
    if (c == PitchCell{}) return true;
    return c.fine != 0 ? c.IsValidFine() : c.IsValidCoarse();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FormationRecord record;
    if (FormationData::ReadFormationFile(std::span<const std::uint8_t>(data, size), &record)) {
        for (const PitchCell& cell : record.cells) {
            if (!InGridOrNone(cell)) std::abort();
        }
    } else if (size >= FormationData::kFormationFileBytes) {
        std::abort();
    }

    static FormationData table;
    if (size == 0) return 0;
    std::vector<std::uint8_t> file(FormationData::kPositionFileBytes);
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = data[i % size];
    if (!table.LoadPositionTable(file)) std::abort();
    if (table.LoadPositionTable(std::span<const std::uint8_t>(file).first(file.size() - 1))) std::abort();
    for (std::int32_t block = 0; block < FormationData::kBlocks; ++block) {
        for (std::int32_t half = 0; half < 2; ++half) {
            for (std::int32_t ball = 0; ball < FormationData::kBallCells; ++ball) {
                if (!InGridOrNone(table.Entry(block, half, ball))) std::abort();
            }
        }
    }
    ByteReader in(data, size);
    const float x = in.f32();
    const float z = in.f32();
    const MatchVector ball(in.ok() ? x : 0.0f, 0.0f, in.ok() ? z : 0.0f);
    for (std::int16_t column = -2; column <= 12; ++column) {
        for (std::int16_t row = -2; row <= 18; ++row) {
            for (std::uint8_t fine : {0, 1}) {
                for (bool mirror : {false, true}) {
                    PitchCell out;
                    table.LookUpTarget(mirror, PitchCell{column, row, fine}, ball, mirror, &out);
                    if (!InGridOrNone(out)) std::abort();
                }
            }
        }
    }
    return 0;
}
