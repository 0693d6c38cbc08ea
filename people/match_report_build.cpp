// Writing the record of a match the quick simulation played from its
// committed state.

#include <utility>
#include <vector>

#include "match/quick_side.h"
#include "people/match_report.h"
#include "people/stats_key_library.h"

namespace varnok {

namespace {

using E = QuickSheetEntry;

std::int32_t Get(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}

// Shoot-out status of a line: 2 scored, else the entry's 2-bit kick mark.
std::int32_t ShootoutStatus(const QuickPlayerEntry& entry) {
    if (E::ShootOutScored::Get(entry.w4) != 0) return 2;
    return Get(E::ShootOutKick::Get(entry.w4));
}

}  // namespace

// Runs over both lineups and stores in each player's entry the key of his five figures, which
// FillSide later copies into his report line. It therefore has to run before
// MatchReport::BuildFromMatch, or the lines carry whatever key the entry held before. Members who
// are not players or have no entry are passed over.
void StatsKeyLibrary::AssignStatsKeys(QuickSide& match) {
    for (std::int32_t side = 0; side < 2; ++side) {
        for (const SheetEntry& member : match.Lineup(side)) {
            if (!member.player.IsPlayer()) continue;
            QuickPlayerEntry* entry = match.record.FindEntry(member.player);
            if (!entry) continue;
            const std::int32_t key =
                FindOrAdd(Get(E::Shots::Get(entry->w2)), Get(E::ShotsOnTarget::Get(entry->w2)),
                          Get(E::Fouls::Get(entry->w3)), Get(E::Saves::Get(entry->w3)),
                          Get(E::SecondaryShots::Get(entry->w3)));
            entry->statsKey = static_cast<std::uint16_t>(key);
        }
    }
}

// Goes over the lineup twice: first the substituted pairs change places, then the lines are
// written in the new order. The match is changed along with the report, by the swaps and by the
// booking minutes that are cleared.
void MatchReport::FillSide(QuickSide& match, std::int32_t side) {
    const QuickSideBlock& block = match.record.Block(side);
    for (const QuickSideBlock::Goal& goal : block.goals) {
        // Minute 0 marks a slot without a goal. The loop goes on past it, so a goal in a later
        // slot is still added.
        if (goal.minute == 0) continue;
        AddGoal(side, goal.scorer.index, goal.minute, goal.penalty != 0);
    }
    for (std::int32_t slot = 0; slot < kInjurySlots; ++slot) {
        const QuickSideBlock::InjuryRecord& injury = block.injuries[static_cast<std::size_t>(slot)];
        SetMatchInjury(
            side, slot,
            MatchInjury{injury.player.index, static_cast<std::uint8_t>(injury.kind), injury.minute});
    }

    // A reference, so the swaps stay in the match's own lineup. Building the report again from the
    // same match would swap the pairs back.
    std::vector<SheetEntry>& lineup = side == 0 ? match.homeLineup : match.awayLineup;
    // A substituted player's entry changes places with his replacement's,
    // each pair once.
    std::vector<bool> moved(lineup.size(), false);
    for (std::size_t i = 0; i < lineup.size(); ++i) {
        if (moved[i] || !lineup[i].player.IsPlayer()) continue;
        const QuickPlayerEntry* entry = match.record.FindEntry(lineup[i].player);
        if (!entry || E::SubstitutionMinute::Get(entry->w4) == 0) continue;
        const auto partner = static_cast<std::uint16_t>(E::SubstitutionPartner::Get(entry->w4));
        for (std::size_t j = 0; j < lineup.size(); ++j) {
            // Partner 0 is refused because it would match a lineup entry whose index is 0.
            if (j == i || lineup[j].player.index != partner || partner == 0) continue;
            std::swap(lineup[i], lineup[j]);
            // Say slots 3 and 12 were swapped at i = 3. At i = 12 the substituted player now
            // stands there with his minute still set, and without the mark he would be swapped
            // back.
            moved[i] = moved[j] = true;
            break;
        }
    }

    // Members beyond kLinesPerSide get no line, and their substitutions and bookings are not added
    // either.
    for (std::size_t i = 0; i < lineup.size() && i < static_cast<std::size_t>(kLinesPerSide); ++i) {
        const SheetEntry& member = lineup[i];
        if (!member.player.IsPlayer()) continue;
        QuickPlayerEntry* entry = match.record.FindEntry(member.player);
        if (!entry) continue;
        const std::uint32_t him = member.player.index;
        if (const std::uint32_t minute = E::SubstitutionMinute::Get(entry->w4); minute != 0) {
            AddSubstitution(side, E::SubstitutionPartner::Get(entry->w4), him, Get(minute));
        }
        if (const std::uint32_t minute = E::BookingMinute::Get(entry->w1); minute != 0) {
            // When AddBooking returns 0 the minute is wiped from the match entry too; the red card
            // below is treated alike.
            if (AddBooking(side, him, Get(minute), kCaution) == 0)
                entry->w1 = E::BookingMinute::Set(entry->w1, 0);
        }
        if (const std::uint32_t minute = E::RedCardMinute::Get(entry->w1); minute != 0) {
            if (AddBooking(side, him, Get(minute), kSendingOff) == 0) {
                entry->w1 = E::RedCardMinute::Set(entry->w1, 0);
            }
        }
        MatchLine line;
        line.player = him;
        line.statsKey = entry->statsKey;
        line.figure6 = Get(E::Tackles::Get(entry->w2));
        line.shootout = ShootoutStatus(*entry);
        line.selection = static_cast<std::int8_t>(member.position);
        // The quick simulation keeps seven bits of its passes.
        line.figure7 = Get(E::Passes::Get(entry->w1)) & 0x7F;
        line.minutes = Get(E::MinutesPlayed::Get(entry->w2));
        line.success = Get(E::PassCompletion::Get(entry->w1));
        // The line number is the position after the swaps, so a skipped member leaves a gap and
        // later players do not move up.
        WriteLine(side, static_cast<std::int32_t>(i), line);
    }
}

void MatchReport::BuildFromMatch(QuickSide& match) {
    Clear();
    FillSide(match, 0);
    FillSide(match, 1);
    SetAttendance(match.record.header.attendance);
    // The score comes from the goal counts of the record's blocks, not from the number of goals
    // FillSide added.
    SetScoreNibble(0, match.record.homeBlock.GoalCount());
    SetScoreNibble(1, match.record.awayBlock.GoalCount());
    SetExtraTimePlayed((match.flags & QuickSide::kExtraTime) != 0);
    SetShootoutPlayed((match.flags & QuickSide::kPenalties) != 0);
}

}  // namespace varnok
