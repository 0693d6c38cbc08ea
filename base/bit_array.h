#pragma once
// A set of bits that hands out small ids. The storage holds bitCount / 32 + 1
// little-endian 32-bit words; bit i is bit i mod 32 of word i / 32. Bit 0 is
// claimed on allocation so that id 0 (meaning "none") is never handed out.

#include <cstdint>
#include <vector>

namespace varnok {

class BitArray {
public:
    // Replaces the storage with n / 32 + 1 zeroed words and claims bit 0.
    // Returns 1, or 0 (and an empty array) when the storage cannot be allocated.
    std::int32_t Allocate(std::uint32_t n);
    // Frees the storage; bit count 0.
    void Free();

    // Set, clear or test one bit. A bit beyond the storage is ignored (and
    // tests as clear).
    void SetBit(std::uint32_t i);
    void ClearBit(std::uint32_t i);
    bool TestBit(std::uint32_t i) const;

    // The lowest clear bit of the whole storage (which may reach a few bits past
    // the bit count), now set; 0 when every bit is set or there is no storage.
    std::uint32_t ClaimFirstClear();

    // The bit count plus the wrapping sum of all storage words; 0 without storage.
    std::uint32_t Checksum() const;

    std::uint32_t BitCount() const { return bitCount_; }
    // The storage words (for saving); empty when not allocated.
    const std::vector<std::uint32_t>& Words() const { return words_; }

private:
    std::vector<std::uint32_t> words_;
    std::uint32_t bitCount_ = 0;
};

}  // namespace varnok
