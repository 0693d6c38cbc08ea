#pragma once
// Stock portraits of people without a photograph of their own (staff,
// chairmen, the journalist): the picture is found by a name made of the
// person's kind, his country's appearance group, a variant that stays the
// same for him within one world and a mood word, e.g. "Co_NE07_Normal".

#include <cstddef>
#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

// Longest portrait name with its terminator ("CM_HC23_VeryHappy").
inline constexpr std::size_t kPortraitNameSize = 32;

// The seed of a person's portrait variant: 0 for an empty reference or one
// that names no person; otherwise the world seed plus a figure of the
// reference and the person's names (a chairman's: his first name and
// wealth; the journalist's: a constant).
std::uint32_t PortraitSeed(ObjectRef ref);

// Writes the portrait name of the reference for the mood value into the
// buffer and answers the variant number (1..23, 1..11 for a chairman); 0,
// with the buffer left empty, when no name can be made (null buffer, no
// such person or chairman's club).
std::int32_t PortraitName(char* buffer, std::size_t size, ObjectRef ref, std::int32_t mood);

}  // namespace varnok
