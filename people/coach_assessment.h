#pragma once
// A coach's assessment of a player for the human manager (16 bytes stored;
// the human manager keeps 50 and saves them in this layout):
//    0 u16 player index, u8 type 3, u8 0
//    4 u16 coach index, u8 type 7, u8 0
//    8 u32 minute count when it was stored (0 until then)
//   12 u8  the coach's ability
//   13 u8  low byte of the coach's club's team strength
//   14 u8  the player's current rating
//   15 u8  not set
// The three comment texts pick one of three language strings from a
// generator seeded by the player, the coach and the stored rating, so a
// comment stays the same until the player's stored rating changes.

#include <cstddef>
#include <cstdint>

#include "base/object_ref.h"

namespace varnok {

class ByteReader;
class ByteWriter;

struct CoachAssessment {
    static constexpr std::size_t kSize = 16;

    ObjectRef player;
    ObjectRef coach;
    std::uint32_t date = 0;
    std::uint8_t coachAbility = 0;
    std::uint8_t teamStrength = 0;
    std::uint8_t rating = 0;
    std::uint8_t spare = 0;

    void Write(ByteWriter& out) const;
    // False (the reader failed) when fewer than 16 bytes remain.
    bool Read(ByteReader& in);

    // The variant 0..2 of the texts.
    std::int32_t Variant() const;
    // Each writes one language string into the buffer (cut to fit). Nothing
    // is written without a player reference of type 3 or (except for the
    // squad-role text's string 811) a coach reference of type 7. The
    // development and squad-role texts answer the assessing coach's ability
    // band (0 without a coach). The level text compares the stored rating
    // and strength; the other two use the player's present age and squad
    // status (nothing written when the player no longer exists).
    void LevelText(char* buffer, std::size_t size) const;
    std::int32_t DevelopmentText(char* buffer, std::size_t size) const;
    std::int32_t SquadRoleText(char* buffer, std::size_t size) const;

    // The string ids the texts choose (0: nothing to write).
    std::int32_t LevelTextId() const;
    std::int32_t DevelopmentTextId() const;
    std::int32_t SquadRoleTextId() const;
};

}  // namespace varnok
