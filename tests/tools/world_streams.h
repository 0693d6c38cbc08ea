#pragma once
// A world run's logical stream for comparing runs, whole or with the
// players' fitness masked out.

#include <cstddef>

#include "tests/support/stream_diff.h"
#include "tools/lib/world_runner.h"
#include "world/save_image.h"

namespace varnok::test {

inline LogicalStream StreamOf(const WorldRunResult& result) {
    return {result.stream, result.chunks};
}

// The stream with the fitness (attribute word 1 at offset 36, bits 7-13) of
// every "PLAYER" record and the players' sum of the "CHECKSUM" record that
// counts them cleared: a fresh fitness (an injury's end) is drawn from the
// attribute generator, which lives for the program run and is not saved.
inline LogicalStream WithoutFitness(const WorldRunResult& result) {
    constexpr std::size_t kPlayerRecord = 240;
    constexpr std::size_t kAttributeWord1 = 36;
    LogicalStream stream = StreamOf(result);
    for (const SaveChunkMark& mark : stream.chunks) {
        if (mark.name == "CHECKSUM") {
            for (std::size_t b = 0; b < 4; ++b) stream.bytes[mark.offset + SaveChunkHeader::kSize + b] = 0;
        }
        if (mark.name != "PLAYER") continue;
        const std::size_t count = stream.bytes[mark.offset] | (stream.bytes[mark.offset + 1] << 8);
        for (std::size_t r = 0; r < count; ++r) {
            const std::size_t record = mark.offset + SaveChunkHeader::kSize + r * kPlayerRecord;
            // Fitness: bit 7 of byte 36 and bits 0-5 of byte 37.
            if (record + kAttributeWord1 + 1 < stream.bytes.size()) {
                stream.bytes[record + kAttributeWord1] &= 0x7F;
                stream.bytes[record + kAttributeWord1 + 1] &= 0xC0;
            }
        }
    }
    return stream;
}

}  // namespace varnok::test
