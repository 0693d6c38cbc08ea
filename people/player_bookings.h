#pragma once
// The rules of a player's disciplinary record (PlayerMatchCounters): cautions
// and dismissals turn into bans, served one match at a time; domestic and
// European competitions are kept apart. Issuing a ban posts inbox messages
// about it.
//
// Layout of the record's counter words (word 0 the domestic and word 1 the
// European suspension start, in game minutes, 0 = none):
//   word 2: bits 0-2 domestic ban issued, 3-7 domestic dismissals, 8-16 the
//           domestic per-match figure sum, 17-22 domestic cautions, 23-26
//           domestic ban (matches to serve), 27-29 European dismissals,
//           30-31 an extra count read with the European cautions;
//   word 3: bits 0-6 the European per-match figure sum, 7-10 European
//           cautions, 11-14 European ban, 15-17 European ban issued, 18 a
//           ban was served in full; bits 19-31 are the player's own.
// Bans are counted in 4 bits and never pass 15.

#include <cstdint>

#include "base/object_ref.h"
#include "base/packed_field.h"
#include "people/player_match_counters.h"

namespace varnok {

struct BookingFields {
    static constexpr int kDomesticStartWord = 0;
    static constexpr int kEuropeanStartWord = 1;
    static constexpr int kDomesticWord = 2;
    static constexpr int kEuropeanWord = 3;
    // Word 2.
    using DomesticIssued = PlayerMatchCounters::DomesticIssued;
    using DomesticDismissals = PlayerMatchCounters::DomesticDismissals;
    using DomesticFigureSum = PackedField<8, 9>;
    using DomesticCautions = PlayerMatchCounters::DomesticCautions;
    using DomesticBan = PackedField<23, 4>;
    using EuropeanDismissals = PackedField<27, 3>;
    using ExtraCount = PackedField<30, 2>;
    // Word 3.
    using EuropeanFigureSum = PackedField<0, 7>;
    using EuropeanCautions = PackedField<7, 4>;
    using EuropeanBan = PackedField<11, 4>;
    using EuropeanIssued = PackedField<15, 3>;
    using SuspensionEnded = PackedField<18, 1>;
};

// European cautions (4 bits); SetEuropeanBookings stores the low 4 bits.
std::int32_t GetEuropeanBookings(const PlayerMatchCounters& counters);
void SetEuropeanBookings(PlayerMatchCounters& counters, std::int32_t value);
// European cautions + the 2-bit extra count.
std::int32_t GetEuropeanBookingTotal(const PlayerMatchCounters& counters);
// Matches still to serve of the domestic and of the European ban.
std::int32_t GetBanMatches(const PlayerMatchCounters& counters);
std::int32_t GetEuropeanBanMatches(const PlayerMatchCounters& counters);
// The suspension-ended flag (cleared by the club's daily update).
bool HasSuspensionEnded(const PlayerMatchCounters& counters);
void ClearSuspensionEnded(PlayerMatchCounters& counters);

// Adds a match line's figure to the per-match figure sums: the domestic sum
// modulo 256 (its ninth bit left clear), the European one modulo 128.
void AddDomesticMatchFigure(PlayerMatchCounters& counters, std::int32_t figure);
void AddEuropeanMatchFigure(PlayerMatchCounters& counters, std::int32_t figure);

// The new season: dismissals, cautions and figure sums cleared; pending bans,
// their issued flags, the start dates and the extra count stay.
void ClearSeasonCounts(PlayerMatchCounters& counters);
// Stores the domestic start when none is set or the given one is earlier.
void SetDomesticBanStart(PlayerMatchCounters& counters, std::uint32_t minutes);
// Wrapping sum of both start words and every counter field (each unsigned).
std::uint32_t Checksum(const PlayerMatchCounters& counters);

// The definition's European flag; false when it does not exist.
bool IsEuropeanCompetition(ObjectRef definition);
// Suspended for the definition's side (European or domestic): its start is
// set and strictly before the current game minute.
bool IsSuspendedFor(const PlayerMatchCounters& counters, ObjectRef definition);
// Before a match of the definition: a suspended player serves one match of
// that side's ban; the last one ends the suspension. The player reference is
// not used.
void ServeSuspensionMatch(PlayerMatchCounters& counters, ObjectRef definition, ObjectRef player);
// A dismissal in a match of the definition, registered before the engine
// counts it: a domestic ban of (this season's earlier dismissals + 1) more
// matches from the next day, or a one-match European ban from now; then the
// dismissal messages for an active club player.
void ApplySendingOff(PlayerMatchCounters& counters, ObjectRef definition, ObjectRef player);
// After an engine has added a domestic match's cautions: the 5th, 8th and
// 11th caution each add one match of domestic ban from the next day, with
// their messages. Nothing happens for a reference that is not a player, a
// definition that does not exist or is European, or on or after the
// clock's April date.
void ApplyBookings(PlayerMatchCounters& counters, ObjectRef definition, ObjectRef player);

}  // namespace varnok
