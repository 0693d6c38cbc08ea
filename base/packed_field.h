#pragma once
// Fields packed into a 32-bit word, read and written by explicit mask and shift
// (never C++ bit-fields, whose layout the compiler chooses).

#include <cstdint>

namespace varnok {

// A field of `Width` bits starting at bit `Shift` of a 32-bit word.
template <unsigned Shift, unsigned Width>
struct PackedField {
    static_assert(Width >= 1 && Shift + Width <= 32, "field must lie inside 32 bits");
    static constexpr std::uint32_t kMax = Width == 32 ? 0xFFFFFFFFu : ((1u << Width) - 1u);
    static constexpr std::uint32_t kMask = kMax << Shift;

    static constexpr std::uint32_t Get(std::uint32_t word) { return (word >> Shift) & kMax; }
    // Stores the low `Width` bits of value; the other bits of the word stay.
    static constexpr std::uint32_t Set(std::uint32_t word, std::uint32_t value) {
        return (word & ~kMask) | ((value & kMax) << Shift);
    }
    // Adds (or, with a negative delta, subtracts) modulo 2^Width: the field wraps
    // inside its width and never carries into its neighbours.
    static constexpr std::uint32_t Add(std::uint32_t word, std::int32_t delta) {
        return Set(word, Get(word) + static_cast<std::uint32_t>(delta));
    }
    // The field read as a two's-complement signed value of `Width` bits.
    static constexpr std::int32_t GetSigned(std::uint32_t word) {
        std::uint32_t v = Get(word);
        if constexpr (Width < 32) {
            if (v & (1u << (Width - 1))) return static_cast<std::int32_t>(v | ~kMax);
        }
        return static_cast<std::int32_t>(v);
    }
};

// The same for fields whose place is known only at run time.
constexpr std::uint32_t GetBits(std::uint32_t word, unsigned shift, unsigned width) {
    std::uint32_t max = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u);
    return (word >> shift) & max;
}
constexpr std::uint32_t SetBits(std::uint32_t word, unsigned shift, unsigned width, std::uint32_t value) {
    std::uint32_t max = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u);
    return (word & ~(max << shift)) | ((value & max) << shift);
}
constexpr std::uint32_t AddBits(std::uint32_t word, unsigned shift, unsigned width, std::int32_t delta) {
    return SetBits(word, shift, width, GetBits(word, shift, width) + static_cast<std::uint32_t>(delta));
}

}  // namespace varnok
