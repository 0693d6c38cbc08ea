#pragma once
// One team's line-up inside a quick match state: eleven starters (the
// players on the pitch, in the club's team-sheet order) and five bench
// entries, each holding a player and every figure of his match so far, with
// the substitution bookkeeping. The projection writes the working state's
// sheets, a window commit spreads them into the committed state's, and
// substitutions and sendings-off change them.
//
// An entry's position code belongs to the slot: exchanging two players moves
// their figures and indices, never the codes.

#include <array>
#include <cstdint>

#include "base/object_ref.h"
#include "base/packed_field.h"
#include "people/player_attributes.h"

namespace varnok {

// One slot of a quick team sheet. The four figure words:
//   W1: 0-6 red-card minute, 7-13 booking minute, 14-20 pass completion
//       percent, 21-27 passes, 28-31 spare
//   W2: 0-7 minutes played, 8-14 tackles, 15-21 spare, 22-26 shots,
//       27-31 shots on target
//   W3: 0-4 saves, 5-9 fouls, 10-13 spare, 14-17 secondary shot count,
//       18-21 dead shots, 22-25 goals, 29-30 bookings
//   W4: 3-5 sending-off kind (1 second booking), 6 off the pitch, 7-8 took a
//       shoot-out kick, 9-10 scored it, 11-24 substitution partner (the
//       player who came on), 25-31 substitution minute (0 none)
// The spare bits are carried and spread but never set by the quick match.
struct QuickSheetEntry {
    using RedCardMinute = PackedField<0, 7>;
    using BookingMinute = PackedField<7, 7>;
    using PassCompletion = PackedField<14, 7>;
    using Passes = PackedField<21, 7>;
    using W1Spare = PackedField<28, 4>;

    using MinutesPlayed = PackedField<0, 8>;
    using Tackles = PackedField<8, 7>;
    using W2Spare = PackedField<15, 7>;
    using Shots = PackedField<22, 5>;
    using ShotsOnTarget = PackedField<27, 5>;

    using Saves = PackedField<0, 5>;
    using Fouls = PackedField<5, 5>;
    using W3Spare = PackedField<10, 4>;
    using SecondaryShots = PackedField<14, 4>;
    using DeadShots = PackedField<18, 4>;
    using Goals = PackedField<22, 4>;
    using Bookings = PackedField<29, 2>;

    using SendingOffKind = PackedField<3, 3>;
    using OffPitch = PackedField<6, 1>;
    using ShootOutKick = PackedField<7, 2>;
    using ShootOutScored = PackedField<9, 2>;
    using SubstitutionPartner = PackedField<11, 14>;
    using SubstitutionMinute = PackedField<25, 7>;

    std::uint8_t position = 0;
    std::uint32_t w1 = 0;
    std::uint32_t w2 = 0;
    std::uint32_t w3 = 0;
    std::uint32_t w4 = 0;
    // The player's index (type 3); 0 for an empty entry.
    std::uint16_t player = 0;

    bool HoldsPlayer() const { return player != 0; }
    ObjectRef PlayerRef() const { return ObjectRef(player, ObjectType::kPlayer); }
    // On the pitch: neither substituted nor sent off.
    bool IsInPlay() const { return SubstitutionMinute::Get(w4) == 0 && OffPitch::Get(w4) == 0; }
    // Moves figures and player, keeps the position code.
    void ExchangePlayer(QuickSheetEntry& other);
};

// One substitution: the player taken off, the one brought on, the minute.
struct QuickSubstitution {
    std::uint16_t off = 0;
    std::uint16_t on = 0;
    std::int32_t minute = 0;
};

class QuickTeamSheet {
public:
    static constexpr std::int32_t kStarters = 11;
    static constexpr std::int32_t kBench = 5;
    static constexpr std::int32_t kEntries = kStarters + kBench;
    static constexpr std::int32_t kHeaderRefs = 4;
    static constexpr std::int32_t kMaxPlayersLost = 3;
    static constexpr std::int32_t kLogRecords = 5;
    // The attribute the shoot-out takers are ranked by.
    static constexpr std::int32_t kShootOutAttribute = kAttributeFinishing;

    // Clears header, entries, counts and log; stores the three values.
    void Init(std::uint8_t benchSize, std::uint8_t maxSubstitutions, std::uint8_t unlimited);
    // A full copy.
    void Assign(const QuickTeamSheet& other) { *this = other; }

    std::int32_t CountStarters() const;
    std::int32_t CountBench() const;
    void CopyStarters(QuickSheetEntry (&out)[kStarters]) const;
    // The first starter in the goalkeeper's slot (code 5); null when none.
    QuickSheetEntry* FindKeeper();
    // The first starter, else bench entry, of the reference's index (the
    // type is not compared); null for none or index 0.
    QuickSheetEntry* FindEntry(ObjectRef player);
    const QuickSheetEntry* FindEntry(ObjectRef player) const;

    // Takes offRef off for onRef at the minute: false (nothing changed) when
    // the limit is reached or either player has no entry.
    bool Substitute(ObjectRef offRef, ObjectRef onRef, std::int32_t minute);
    // Counts a player lost (sent off, or injured with no replacement): false
    // for an empty reference type, a fourth player or one without an entry.
    bool MarkPlayerLost(ObjectRef player);
    // The bench player who fills the entry's slot best (suitability x
    // current rating, the first of equal scores); empty when none scores
    // above 0 or the sheet's club does not exist.
    ObjectRef PickReplacement(const QuickSheetEntry& entry) const;
    // A random starter of entries 1..9 (10 only on the top draw) who has no
    // red card, one global draw a try; null, with no draw, when no starter
    // of entries 1..9 qualifies, so that the caller skips its pick.
    QuickSheetEntry* PickRandomOutfielder();
    // Up to n takers: the designated penalty taker among the starters
    // first, then the best remaining starters by attribute 21. The count.
    std::int32_t PickShootOutTakers(std::int32_t n, ObjectRef* out) const;
    // The strength of a line, 0..1: the mean over the starters of the
    // position group (all starters for 0) whose player exists and is active
    // of 0.6 a18 + 0.2 a10 + 0.05 a22 + 0.05 a13 + 0.1 a8, over 100; 0 when
    // there is none.
    float LineStrength(std::int32_t group) const;
    // Adds the window from..to of `other`'s figures, each as its share
    // (to - from) / matchLength of the whole (see the .cpp).
    void Spread(const QuickTeamSheet& other, std::int32_t from, std::int32_t to, std::int32_t matchLength);

    QuickSheetEntry& Starter(std::int32_t i) { return entries[static_cast<std::size_t>(i)]; }
    QuickSheetEntry& BenchEntry(std::int32_t i) { return entries[static_cast<std::size_t>(kStarters + i)]; }
    const QuickSheetEntry& Starter(std::int32_t i) const { return entries[static_cast<std::size_t>(i)]; }
    const QuickSheetEntry& BenchEntry(std::int32_t i) const {
        return entries[static_cast<std::size_t>(kStarters + i)];
    }
    ObjectRef ClubRef() const { return header[0]; }

    // Header: the club (type 15), then the three role references of the
    // club's team sheet.
    std::array<ObjectRef, kHeaderRefs> header{};
    // Starters 0..10, then bench 11..15.
    std::array<QuickSheetEntry, kEntries> entries{};
    std::uint8_t playersLost = 0;
    std::uint8_t substitutionsMade = 0;
    std::uint8_t benchSize = 0;
    std::uint8_t maxSubstitutions = 0;
    // Record k holds the k-th substitution; record 0 stays unused.
    std::array<QuickSubstitution, kLogRecords> log{};
    std::uint8_t unlimited = 0;
};

}  // namespace varnok
