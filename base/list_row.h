#pragma once
// One row of a ranking list or spreadsheet row source: the ranked object and
// four 32-bit key words. What the keys hold (counts, sums, packed bit fields)
// is up to the list that fills them; signed figures are kept as their
// two's-complement bits. The file form is 20 bytes: a 4-byte reference slot,
// then the four keys.

#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

class ByteReader;
class ByteWriter;

struct ListRow {
    static constexpr std::uint32_t kKeyCount = 4;
    static constexpr std::uint32_t kFileSize = 20;

    ObjectRef ref;
    std::uint32_t keys[kKeyCount] = {0, 0, 0, 0};

    // Copies the reference and the four keys.
    ListRow& Assign(const ListRow& other) {
        *this = other;
        return *this;
    }
    bool operator==(const ListRow& other) const = default;

    static ListRow Read(ByteReader& in);
    void Write(ByteWriter& out) const;
};

}  // namespace varnok
