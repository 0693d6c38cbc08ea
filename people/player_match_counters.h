#pragma once
// A player's disciplinary record, four 32-bit words: the domestic and the
// European suspension start (game minutes, 0 = none), then the packed
// counters of bookings, dismissals and bans. Bits 19-31 of word 3 are not
// part of the record's counters and survive Reset.

#include <cstdint>

#include "base/packed_field.h"

namespace varnok {

class PlayerMatchCounters {
public:
    static constexpr int kWordCount = 4;
    // Word 2.
    using DomesticIssued = PackedField<0, 3>;
    using DomesticDismissals = PackedField<3, 5>;
    using DomesticCautions = PackedField<17, 6>;
    // The bits of word 3 that belong to the counters.
    static constexpr std::uint32_t kWord3CounterBits = 0x7FFFFu;

    // Words 0-2 zero; word 3 keeps bits 19-31.
    void Reset() {
        words_[0] = words_[1] = words_[2] = 0;
        words_[3] &= ~kWord3CounterBits;
    }

    std::uint32_t Word(int i) const { return words_[i]; }
    void SetWord(int i, std::uint32_t value) { words_[i] = value; }

    // Domestic cautions this season.
    std::int32_t GetBookings() const { return static_cast<std::int32_t>(DomesticCautions::Get(words_[2])); }
    // Stores the low 6 bits of value.
    void SetBookings(std::int32_t value) {
        words_[2] = DomesticCautions::Set(words_[2], static_cast<std::uint32_t>(value));
    }
    // Domestic dismissals this season.
    std::int32_t GetDismissals() const {
        return static_cast<std::int32_t>(DomesticDismissals::Get(words_[2]));
    }

private:
    std::uint32_t words_[kWordCount] = {};
};

}  // namespace varnok
