#pragma once
// The balance of play a quick match projection works from, in percent:
//   0 home overall control, 1 away overall control,
//   2-4 home control of thirds 0 (before the home goal), 1, 2,
//   5-7 away control of the same thirds (100 - home),
//   8-10 share of play in each third.

#include <array>
#include <cstdint>

namespace varnok {

class QuickTeamSheet;

struct PitchBalance {
    static constexpr std::int32_t kBytes = 11;

    std::array<std::int8_t, kBytes> bytes{};

    void Clear() { bytes = {}; }
    // The balance of the two line-ups' line strengths, with one uniform draw
    // for the share of play in midfield (45..55).
    void Compute(const QuickTeamSheet& home, const QuickTeamSheet& away);
    // The side's control of a third (0..2): home bytes 2-4, away bytes 5-7.
    std::int8_t& Control(std::int32_t side, std::int32_t third) {
        return bytes[static_cast<std::size_t>((side == 0 ? 2 : 5) + third)];
    }
    std::int8_t Control(std::int32_t side, std::int32_t third) const {
        return bytes[static_cast<std::size_t>((side == 0 ? 2 : 5) + third)];
    }
    // The share of play in a third (0..2): bytes 8-10.
    std::int8_t& Share(std::int32_t third) { return bytes[static_cast<std::size_t>(8 + third)]; }
    std::int8_t Share(std::int32_t third) const { return bytes[static_cast<std::size_t>(8 + third)]; }
};

}  // namespace varnok
