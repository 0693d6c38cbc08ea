#pragma once
// Reading and checking an r2 document image before it is trusted.
//
// A loader must never walk a node run it has not checked: a block size of 0
// would make a search loop for ever, and a size or id past the used area would
// read out of bounds. ParseR2Image accepts an image only when
//  - the 20-byte header is present, the part sizes it gives are not negative,
//    fit the capacities and lie inside the image;
//  - each string pool is a run of entries of at least 12 bytes, each a multiple
//    of 4, each ending in a zero byte, filling the pool exactly;
//  - the node run is exactly one root block: every node is a value (16 bytes,
//    a known type), a block begin (type 6, a size reaching exactly to its own
//    end node) or a block end (12 bytes) closing the innermost open block under
//    the same name, and nothing lies outside a block;
//  - every name id is the start of a name pool entry and every string value's
//    id the start of a value pool entry.

#include <array>
#include <cstdint>
#include <span>

namespace varnok {

struct R2ImageParts {
    std::array<std::uint32_t, 5> header{};
    std::span<const std::uint8_t> names;
    std::span<const std::uint8_t> values;
    std::span<const std::uint8_t> nodes;
};

struct R2Capacities {
    std::int32_t nodeBytes = 0;
    std::int32_t nameBytes = 0;
    std::int32_t valueBytes = 0;
};

// Splits and checks an image (see above). False for anything unsound; `parts`
// then holds nothing to rely on. Bytes after the node run are ignored.
bool ParseR2Image(std::span<const std::uint8_t> image, const R2Capacities& capacities, R2ImageParts& parts);

}  // namespace varnok
