/*
 * Hands out ids as bits: ClaimFirstClear takes the lowest clear one and ClearBit gives it back for
 * reuse. Before Allocate succeeds there are no words, so setting does nothing and a claim returns
 * 0, as it does when every bit is set.
 */
#include "base/bit_array.h"

#include <new>

namespace varnok {

std::int32_t BitArray::Allocate(std::uint32_t n) {
    Free();
    try {
        // For n = 40 this makes 2 words, so ids up to 63 can be claimed.
        words_.assign(static_cast<std::size_t>(n / 32) + 1, 0u);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    bitCount_ = n;
    ClaimFirstClear();
    return 1;
}

void BitArray::Free() {
    words_.clear();
    words_.shrink_to_fit();
    bitCount_ = 0;
}

void BitArray::SetBit(std::uint32_t i) {
    if (i / 32 < words_.size()) words_[i / 32] |= 1u << (i % 32);
}

void BitArray::ClearBit(std::uint32_t i) {
    if (i / 32 < words_.size()) words_[i / 32] &= ~(1u << (i % 32));
}

bool BitArray::TestBit(std::uint32_t i) const {
    return i / 32 < words_.size() && (words_[i / 32] & (1u << (i % 32))) != 0;
}

std::uint32_t BitArray::ClaimFirstClear() {
    for (std::size_t w = 0; w < words_.size(); ++w) {
        std::uint32_t word = words_[w];
        // Skipping full words ensures the scan below meets a clear bit before the shift reaches
        // 32.
        if (word == 0xFFFFFFFFu) continue;
        std::uint32_t bit = 0;
        while (word & (1u << bit)) ++bit;
        words_[w] |= 1u << bit;
        return static_cast<std::uint32_t>(w * 32 + bit);
    }
    return 0;
}

std::uint32_t BitArray::Checksum() const {
    if (words_.empty()) return 0;
    std::uint32_t sum = bitCount_;
    for (std::uint32_t word : words_) sum += word;
    return sum;
}

}  // namespace varnok
