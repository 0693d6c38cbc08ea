#pragma once
// Compares two logical save streams (the bytes a save would write, with the
// places its chunks begin) and names where they first differ, so a failed
// determinism check says which chunk, record and byte moved instead of
// showing two hashes.

#include <cstdint>
#include <string>
#include <vector>

#include "world/save_image.h"

namespace varnok::test {

struct LogicalStream {
    std::vector<std::uint8_t> bytes;
    std::vector<SaveChunkMark> chunks;
};

// Empty when the streams are equal; otherwise one line such as
// `chunk "PLAYER" (chunk 3 at 1234): record 12 of 48 bytes, byte 7: 0x12 against 0x13`.
// A difference before the first chunk or past a stream's end is named as such.
std::string FirstStreamDifference(const LogicalStream& a, const LogicalStream& b);

// The names of the chunks whose bytes differ (chunks present in both
// streams, matched by position; a chunk list of another length counts as a
// difference of the chunks past the shorter list).
std::vector<std::string> DifferingChunks(const LogicalStream& a, const LogicalStream& b);

}  // namespace varnok::test
