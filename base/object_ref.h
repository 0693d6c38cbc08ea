#pragma once
// The reference by which every world object names another: a 16-bit table
// index and an 8-bit type code. Index 0 is the null reference whatever the
// type. In files a reference takes 3 bytes (index, then type); in arrays of
// references each takes a 4-byte slot whose fourth byte carries nothing.

#include <cstddef>
#include <cstdint>

#include "base/object_types.h"

namespace varnok {

class ByteReader;
class ByteWriter;
template <std::size_t N>
class RecordReader;

struct ObjectRef {
    std::uint16_t index = 0;
    std::uint8_t type = 0;

    constexpr ObjectRef() = default;
    constexpr ObjectRef(std::uint16_t index, std::uint8_t type) : index(index), type(type) {}

    constexpr bool IsNull() const { return index == 0; }
    constexpr bool IsPlayer() const { return index != 0 && type == ObjectType::kPlayer; }
    constexpr bool IsUser() const { return index != 0 && type == ObjectType::kUserManager; }
    constexpr bool IsClub() const { return index != 0 && type == ObjectType::kClub; }
    constexpr bool IsStadium() const { return index != 0 && type == ObjectType::kStadium; }
    constexpr bool IsManagerOrUser() const {
        return index != 0 && (type == ObjectType::kComputerManager || type == ObjectType::kUserManager);
    }
    // Index and type both equal: two null references of different types differ.
    constexpr bool Equals(const ObjectRef& other) const { return index == other.index && type == other.type; }
    constexpr bool NotEquals(const ObjectRef& other) const { return !Equals(other); }
    constexpr bool operator==(const ObjectRef& other) const { return Equals(other); }

    // The 3-byte file form: u16 index, u8 type.
    static ObjectRef Read(ByteReader& in);
    void Write(ByteWriter& out) const;
    // The 4-byte slot form of reference arrays: the 3-byte form and one byte
    // that is skipped on reading and written as 0.
    // Both reads answer a null reference when the reader runs short.
    static ObjectRef ReadSlot(ByteReader& in);
    template <std::size_t N>
    static ObjectRef ReadSlot(RecordReader<N>& in);
    void WriteSlot(ByteWriter& out) const;
};

// A fixed-size record's slot (RecordReader, base/byte_io.h), read as from a
// ByteReader.
template <std::size_t N>
ObjectRef ObjectRef::ReadSlot(RecordReader<N>& in) {
    ObjectRef ref;
    ref.index = in.u16();
    ref.type = in.u8();
    in.skip(1);
    return in.ok() ? ref : ObjectRef();
}

// The club reference held in the low 11 bits of a packed id word (club slot
// records store club ids this way); null when those bits are 0.
constexpr ObjectRef ClubRefFromPackedId(std::uint32_t word) {
    std::uint16_t id = static_cast<std::uint16_t>(word & 0x7FFu);
    return id != 0 ? ObjectRef(id, ObjectType::kClub) : ObjectRef();
}

}  // namespace varnok
