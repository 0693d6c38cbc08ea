// Fuzzes the manager's standing: the characters' questions read from a
// "standing.r2" image, then the "STANDINGS" chunk body read back. Whatever
// loads must keep every figure within its field: measure indices 0..36,
// reaction functions 0..101, at most 15 characters; a chunk that loads is
// written, and what was written reads back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/byte_io.h"
#include "inbox/standing/manager_standing.h"

using namespace varnok;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte splits the input: the standing file, then the chunk.
    const std::size_t split = size > 1 ? (data[0] * (size - 1)) / 255 : 0;
    const std::span<const std::uint8_t> file(data + 1, split);
    const std::span<const std::uint8_t> chunk(data + 1 + split, size - 1 - split);

    ManagerStanding standing;
    if (standing.LoadFromBytes(file) != 1) __builtin_trap();
    for (std::int32_t c = 0; c < ManagerStanding::kCharacters; ++c) {
        for (const ManagerStanding::Question& q : standing.Questions(c)) {
            for (const ManagerStanding::Opinion& o : q.opinions) {
                if (o.measure < 0 || o.measure >= ManagerStanding::kMeasures) __builtin_trap();
            }
            for (const std::uint32_t word : q.reactions) {
                if (ManagerStanding::Function(word) >= ManagerStanding::kReactions) __builtin_trap();
            }
        }
    }

    ByteReader in(chunk.data(), chunk.size());
    const std::int32_t count = static_cast<std::int32_t>(chunk.size() / 8);
    if (standing.LoadChunk(in, count)) {
        if (static_cast<std::int32_t>(standing.FiredList().size()) != count) __builtin_trap();
        ByteWriter out;
        standing.SaveChunk(out);
        if (out.size() != 4 + 8 * static_cast<std::size_t>(count)) __builtin_trap();
        // What was written loads again and writes the same bytes.
        ByteReader again(out.data().data(), out.size());
        if (!standing.LoadChunk(again, count)) __builtin_trap();
        ByteWriter second;
        standing.SaveChunk(second);
        if (second.data() != out.data()) __builtin_trap();
    }
    return 0;
}
