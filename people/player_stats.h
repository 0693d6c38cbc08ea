#pragma once
// A player's figures for the current season, kept apart for each kind of
// competition: six buckets of three 32-bit words, one per statistics kind
// (0 other European, 1 league, 2 domestic cup, 3 domestic trophy, 4 and 5 the
// two main European competitions). Every counter is unsigned and wraps
// inside its own width.

#include <cstdint>

#include "base/packed_field.h"

namespace varnok {

struct StatsBucket {
    // Word 0.
    using Figure6Sum = PackedField<0, 11>;
    using RatingSum = PackedField<11, 10>;
    using Dismissals = PackedField<21, 5>;
    using Appearances = PackedField<26, 6>;
    // Word 1.
    using SuccessSum = PackedField<0, 10>;
    using Goals = PackedField<10, 6>;
    using Byte6 = PackedField<16, 8>;
    using Byte7 = PackedField<24, 8>;
    // Word 2 (bits 6-31 unused, zero).
    using Cautions = PackedField<0, 6>;

    static constexpr int kWordCount = 3;
    std::uint32_t words[kWordCount] = {};

    void Clear() {
        for (std::uint32_t& w : words) w = 0;
    }
};

class PlayerStats {
public:
    static constexpr int kBucketCount = 6;
    // Buckets 1 to 5: every kind that counts for the season's totals.
    static constexpr int kFirstSeasonBucket = 1;

    // All six buckets zero.
    void Clear() {
        for (StatsBucket& b : buckets_) b.Clear();
    }

    // Bucket 0..5 (the caller passes a valid kind).
    StatsBucket& Bucket(int kind) { return buckets_[kind]; }
    const StatsBucket& Bucket(int kind) const { return buckets_[kind]; }

private:
    StatsBucket buckets_[kBucketCount];
};

}  // namespace varnok
