#pragma once
// A player's figures for the current season, kept apart for each kind of
// competition: six buckets of three 32-bit words, one per statistics kind
// (0 other European, 1 league, 2 domestic cup, 3 domestic trophy, 4 and 5 the
// two main European competitions). Every counter is unsigned and wraps
// inside its own width: an addition never carries into its neighbour.
//
// Readers take a selector: a competition reference whose definition's
// statistics kind is used when it resolves, else a kind number 0..9, where
// 6..9 name groups of buckets (6 European: 4 + 5; 7 domestic cups: 2 + 3;
// 8 domestic: 1 + 2 + 3; 9 all: 1 to 5). Bucket 0 belongs to no group.

#include <cstdint>

#include "base/object_ref.h"
#include "base/packed_field.h"

namespace varnok {

class Player;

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

// Statistics kinds and bucket groups.
namespace StatsKind {
inline constexpr std::int32_t kOtherEuropean = 0;
inline constexpr std::int32_t kLeague = 1;
inline constexpr std::int32_t kDomesticCup = 2;
inline constexpr std::int32_t kDomesticTrophy = 3;
inline constexpr std::int32_t kFirstEuropean = 4;
inline constexpr std::int32_t kSecondEuropean = 5;
inline constexpr std::int32_t kEuropeanGroup = 6;
inline constexpr std::int32_t kCupGroup = 7;
inline constexpr std::int32_t kDomesticGroup = 8;
inline constexpr std::int32_t kAllGroup = 9;
}  // namespace StatsKind

// Which bucket or group a reader or ClearKind works on.
struct StatsSelector {
    ObjectRef competition;
    std::int32_t kind = 0;

    // A bare kind number selects by number.
    constexpr StatsSelector(std::int32_t kind) : kind(kind) {}
    constexpr StatsSelector(ObjectRef competition, std::int32_t kind)
        : competition(competition), kind(kind) {}
};

// The figures of one player's line in a played match's report.
struct MatchLineFigures {
    std::int32_t minutesPlayed = 0;  // 0: he did not take part
    std::int32_t figure6 = 0;        // the line's 5-bit match figure 6
    std::int32_t successPercent = 0;
    std::int32_t dismissed = 0;  // 1 when he has a booking of colour 1
    std::int32_t cautions = 0;   // his bookings of colour 0
    std::int32_t goals = 0;
    std::int32_t figure1 = 0;  // first two figures of his statistics-key entry
    std::int32_t figure2 = 0;
};

// What the season statistics read of a fixture played by the real-time
// engine, and of the match report it keeps.
class StatsFixture {
public:
    virtual ~StatsFixture() = default;
    // Its report's attendance is non-zero.
    virtual bool IsPlayed() const = 0;
    virtual ObjectRef HomeClub() const = 0;
    virtual ObjectRef AwayClub() const = 0;
    // The statistics kind (0..5) of its competition definition; -1 when it
    // has none.
    virtual std::int32_t GetStatsKind() const = 0;
    // The player's line in its report; false when he has none.
    virtual bool FindLine(ObjectRef player, MatchLineFigures* line) const = 0;
    // The report's match rating of the player for a side.
    virtual float RatePlayer(std::int32_t side, ObjectRef player) const = 0;
};

// The quick simulation's result for one player: four 32-bit words.
struct QuickMatchPlayerResult {
    // r0.
    using SuccessPercent = PackedField<14, 7>;
    // r1.
    using TookPart = PackedField<0, 8>;
    using Figure6 = PackedField<8, 7>;
    using Figure1 = PackedField<22, 5>;
    using Figure2 = PackedField<27, 5>;
    // r2.
    using Goals = PackedField<22, 4>;
    using Cautions = PackedField<29, 2>;
    // r3.
    using Dismissals = PackedField<3, 3>;

    std::uint32_t words[4] = {};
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
    // Zeroes the selected bucket or group; a kind outside 0..9 clears nothing.
    void ClearKind(const StatsSelector& selector);
    // A player moves from one club to another: clears the buckets of the
    // competitions the move leaves (all of buckets 1 to 5 when either club
    // cannot be resolved).
    void OnClubChange(ObjectRef oldClub, ObjectRef newClub);

    // Counters of the selected bucket, or their sum over its group; 0 for a
    // kind outside 0..9.
    std::int32_t GetCount11(const StatsSelector& selector) const;
    std::int32_t GetRatingSum(const StatsSelector& selector) const;
    std::int32_t GetCount5(const StatsSelector& selector) const;
    std::int32_t GetAppearances(const StatsSelector& selector) const;
    std::int32_t GetSuccessSum(const StatsSelector& selector) const;
    std::int32_t GetGoals(const StatsSelector& selector) const;
    std::int32_t GetByte6(const StatsSelector& selector) const;
    std::int32_t GetByte7(const StatsSelector& selector) const;
    std::int32_t GetCount6(const StatsSelector& selector) const;
    // Byte 7 + byte 6: the sum of figure 1.
    std::int32_t GetByteTotal(const StatsSelector& selector) const;

    // Rating sum per appearance; the rating sum itself without appearances.
    float AverageA(const StatsSelector& selector) const;
    // Success-in-tens sum per appearance; the sum itself without appearances.
    float AverageB(const StatsSelector& selector) const;

    // More than 15 appearances in the bucket of a league competition, more
    // than 6 in that of any other; false unless the reference names an
    // existing definition (type 21 or 38).
    bool HasRegularPlace(ObjectRef competition) const;

    // Adds a match played by the real-time engine for the player, from his
    // line in the fixture's report. Nothing changes for a null player or
    // fixture, an unplayed fixture, a player of neither club, a player
    // without a line or one who played no minutes.
    void AddLiveMatch(const StatsFixture* fixture, const Player* player);
    // Adds a match played by the quick simulation from the player's result.
    // Nothing changes for a null player, fixture or result, or a player who
    // did not take part.
    void AddQuickMatch(const StatsFixture* fixture, const QuickMatchPlayerResult* result,
                       const Player* player);

    // Bucket 0..5 (the caller passes a valid kind).
    StatsBucket& Bucket(int kind) { return buckets_[kind]; }
    const StatsBucket& Bucket(int kind) const { return buckets_[kind]; }

private:
    template <typename Field>
    std::int32_t Sum(const StatsSelector& selector, int word) const;

    StatsBucket buckets_[kBucketCount];
};

}  // namespace varnok
