#pragma once
// The shared message parameters: fourteen reference slots (R0..R13) and
// fourteen integer slots (I56..I108, named after their byte offsets in the
// stored record) that message selectors write and the % tokens of message
// templates read.
//
// One process-wide record serves every post; posting is not re-entrant. The
// core worker posts during the world tick and the UI thread posts from
// message answers only while the core is idle, so the two never overlap.

#include <array>
#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

// Reference slots and the tokens that read them.
enum class ParamRef : std::uint8_t {
    R0,   // %pf %ps %pp %i: player (or person) A
    R1,   // %pf2 %ps2 %pp2: player B
    R2,   // %pf3 %ps3 %pp3: player C
    R3,   // %c %c1: club A; also the stadium fallback of %s
    R4,   // %c2: club B
    R5,   // %c3: club C
    R6,   // %c4: club D
    R7,   // %s: stadium
    R8,   // %mf %ms: manager (computer or user)
    R9,   // %ln %ln1: competition A
    R10,  // %ln2: competition B
    R11,  // %cn: competition C (cup)
    R12,  // %co: country
    R13,  // %sf %ss: person, or a club's chairman
};

// Integer slots and the tokens that read them.
enum class ParamInt : std::uint8_t {
    I56,   // no token
    I60,   // %z: month 1..12
    I64,   // no token
    I68,   // no token
    I72,   // %a: ordinal number
    I76,   // %t, %d<digit>: game minutes
    I80,   // %b %b1 %d: number 1
    I84,   // %b2
    I88,   // %b3
    I92,   // %b4
    I96,   // %b5
    I100,  // %x: money
    I104,  // %gx: weekly money
    I108,  // no token
};

inline constexpr std::size_t kParamRefCount = 14;
inline constexpr std::size_t kParamIntCount = 14;

struct MessageParameters {
    std::array<ObjectRef, kParamRefCount> refs{};
    std::array<std::int32_t, kParamIntCount> ints{};

    ObjectRef& Ref(ParamRef slot) { return refs[static_cast<std::size_t>(slot)]; }
    const ObjectRef& Ref(ParamRef slot) const { return refs[static_cast<std::size_t>(slot)]; }
    std::int32_t& Int(ParamInt slot) { return ints[static_cast<std::size_t>(slot)]; }
    std::int32_t Int(ParamInt slot) const { return ints[static_cast<std::size_t>(slot)]; }

    // Empties R0..R5 and R7..R12 and zeroes every integer slot; R6 and R13
    // keep their values until a selector writes them. Run at the start of
    // every post.
    void Reset();
};

// The process-wide parameter record (references empty when first built).
MessageParameters& CurrentMessageParameters();

}  // namespace varnok
