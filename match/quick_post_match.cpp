// The quick match's post-match steps: what the committed state of a played
// match gives the players (tallies, discipline, season statistics, ratings,
// appearances), their contracts' performance clauses and the attendance.
// Every addition wraps within the width of its field.

#include <cmath>

#include "competitions/competition_definition.h"
#include "competitions/fixture.h"
#include "economy/contract_list.h"
#include "economy/player_contract.h"
#include "match/challenge_table.h"
#include "match/fixture_stats.h"
#include "match/match_credits.h"
#include "match/quick_match.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/match_report.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/player_stats.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/stadium.h"

namespace varnok {

namespace {

using E = QuickSheetEntry;
using F = BookingFields;

// Room for a club's players when every one of them serves a match.
constexpr std::int32_t kRosterListSize = 100;

// Makes unsigned field values signed, so that comparisons with signed limits and differences
// between two fields work as expected.
std::int32_t Get(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}

// The player of an entry that counts in the sheet walk; null otherwise.
Player* CountingPlayer(const QuickSheetEntry& entry) {
    // Needs both a filled entry and a reference that resolves, so the callbacks of
    // ForEachSheetPlayer never see a null player.
    return entry.HoldsPlayer() ? refs::ToPlayer(entry.PlayerRef()) : nullptr;
}

// Starters first, then the bench: every player who took part once.
template <typename Fn>
void ForEachSheetPlayer(QuickTeamSheet& sheet, Fn&& fn) {
    for (QuickSheetEntry& entry : sheet.entries) {
        if (Player* player = CountingPlayer(entry)) fn(entry, *player);
    }
}

}  // namespace

PlayerContract* QuickMatch::ClauseContract(const Player& player) const {
    return FindClauseContract(world_, player);
}

// Credits the players of a human-managed club whose opponent did not score. A missing sheet ends
// the whole step, while a side that does not qualify is merely skipped.
void QuickMatch::CreditCleanSheetClauses() {
    for (std::int32_t side = 0; side < 2; ++side) {
        QuickTeamSheet* sheet = a_.GetSheet(side);
        if (!sheet) return;
        const Club* club = refs::ToClub(a_.record.Block(side).club);
        // The goals conceded are the other side's goal count, hence the block 1 - side.
        if (!club || !club->IsHumanManaged() || a_.record.Block(1 - side).GoalCount() != 0) continue;
        ForEachSheetPlayer(*sheet, [&](const QuickSheetEntry& entry, const Player& player) {
            if (E::SendingOffKind::Get(entry.w4) != 0) return;
            // Exactly 70 minutes is enough and 69 is not. The return leaves only this player's
            // callback, and the walk goes on.
            if (Get(E::MinutesPlayed::Get(entry.w2)) < kCleanSheetMinutes) return;
            if (PlayerContract* contract = ClauseContract(player)) contract->AddCleanSheet();
        });
    }
}

void QuickMatch::CreditGoals() {
    // Without a fixture the goals are still credited, as not European.
    const bool european = fixture_ && fixture_->IsEuropeanMatch();
    for (std::int32_t side = 0; side < 2; ++side) {
        QuickTeamSheet* sheet = a_.GetSheet(side);
        if (!sheet) return;
        if (a_.record.Block(side).GoalCount() == 0) continue;
        ForEachSheetPlayer(*sheet, [&](const QuickSheetEntry& entry, Player& player) {
            const std::int32_t goals = Get(E::Goals::Get(entry.w3));
            if (goals != 0) CreditMatchGoals(world_, player, goals, european);
        });
    }
}

// Works in two passes: first every player on both rosters serves this match against a suspension,
// then those who took part get their fouls and cards. Keeping that order means a booking applied
// in the second pass cannot already be served by the match that caused it.
void QuickMatch::CreditDiscipline() {
    if (!fixture_) return;
    const ObjectRef definition = fixture_->GetDefinitionRef();
    const bool european = fixture_->IsEuropeanMatch();
    const bool friendly = fixture_->IsFriendly();
    for (std::int32_t side = 0; side < 2; ++side) {
        const QuickTeamSheet* sheet = a_.GetSheet(side);
        const Club* club = sheet ? refs::ToClub(sheet->ClubRef()) : nullptr;
        // A side without a club or roster is skipped here, whereas a missing sheet in the second
        // pass ends the method.
        if (!club || !club->GetRoster()) continue;
        RefList list;
        if (!list.Resize(kRosterListSize)) continue;
        // Lists the club's whole roster, because a suspended player has to be reached even though
        // he is not on the match sheet.
        club->GetRoster()->ListMembers(ObjectType::kPlayer, list);
        for (const ObjectRef& ref : list) {
            if (Player* player = refs::ToPlayer(ref))
                ServeSuspensionMatch(player->MatchCounters(), definition, ref);
        }
    }
    for (std::int32_t side = 0; side < 2; ++side) {
        QuickTeamSheet* sheet = a_.GetSheet(side);
        if (!sheet) return;
        ForEachSheetPlayer(*sheet, [&](const QuickSheetEntry& entry, Player& player) {
            const std::int32_t fouls = Get(E::Fouls::Get(entry.w3));
            // The minutes double as flags: anything other than 0 means the card was given.
            const bool sentOff = E::RedCardMinute::Get(entry.w1) != 0;
            const bool booked = E::BookingMinute::Get(entry.w1) != 0;
            PlayerMatchCounters& counters = player.MatchCounters();
            if (european) {
                AddEuropeanMatchFigure(counters, fouls);
                if (sentOff) {
                    // European dismissals share a word with the domestic ones, so kDomesticWord is
                    // right in this branch too; Add changes just its own field.
                    counters.SetWord(F::kDomesticWord,
                                     F::EuropeanDismissals::Add(counters.Word(F::kDomesticWord), 1));
                }
                if (booked) SetEuropeanBookings(counters, GetEuropeanBookings(counters) + 1);
                // Ends the European case, so nothing from such a match reaches the domestic
                // figures below.
                return;
            }
            AddDomesticMatchFigure(counters, fouls);
            if (sentOff) {
                counters.SetWord(F::kDomesticWord,
                                 F::DomesticDismissals::Add(counters.Word(F::kDomesticWord), 1));
            }
            // Friendlies still count fouls and dismissals, but their bookings are left out. The
            // raised total is stored before ApplyBookings receives the counters.
            if (!friendly && booked) {
                counters.SetBookings(counters.GetBookings() + 1);
                ApplyBookings(counters, definition, player.GetRef());
            }
        });
    }
}

// Uses the fixture's own calculation when both clubs have a fan base. Otherwise it takes the home
// club's fixed part plus a random share of the remaining capacity, and only that path draws a
// random number here.
std::int32_t QuickMatch::SetAttendance() {
    if (!fixture_) return 0;
    Club* home = fixture_->GetHomeClub();
    const Club* away = fixture_->GetAwayClub();
    if (!home || !away) return 0;
    QuickRecordHeader& header = a_.record.Header();
    if (home->ScaledFanBase() != 0 && away->ScaledFanBase() != 0) {
        header.attendance = static_cast<std::uint32_t>(fixture_->ComputeAttendance());
        return static_cast<std::int32_t>(header.attendance);
    }
    const std::int32_t fixed = static_cast<std::int32_t>(home->m_crowd_capacity);
    const Stadium* venue = refs::ToStadium(header.venue);
    const std::int32_t capacity = venue ? static_cast<std::int32_t>(venue->capacity) : 0;
    const float u = RandomUnit();
    // The share lies between 0.4 and 0.7. With capacity 20000, a fixed part of 2000 and u 0.5 it
    // is 0.55 * 18000 = 9900, for an attendance of 11900.
    const auto v = static_cast<std::int32_t>((0.4f + 0.3f * u) * static_cast<float>(capacity - fixed));
    // The random part is stored on its own and the next two words are cleared, so no older
    // breakdown stays beside the new total.
    header.words[1] = static_cast<std::uint32_t>(v);
    header.words[2] = 0;
    header.words[3] = 0;
    header.attendance = static_cast<std::uint32_t>(fixed + v);
    return static_cast<std::int32_t>(header.attendance);
}

namespace {

// The lineup walk: the home side, then the away side; a side without a
// lineup list ends the walk, one without player entries is skipped.
template <typename Fn>
void ForEachLineupPlayer(QuickSide& a, Fn&& fn) {
    for (std::int32_t side = 0; side < 2; ++side) {
        const std::vector<SheetEntry>& lineup = a.Lineup(side);
        if (lineup.empty()) return;
        const std::int32_t count = a.record.EntryCount(side);
        if (count <= 0) continue;
        // Bounded by the record's count and by the list's size, so a count larger than the lineup
        // cannot read past its end.
        for (std::int32_t i = 0; i < count && i < static_cast<std::int32_t>(lineup.size()); ++i) {
            const ObjectRef ref = lineup[static_cast<std::size_t>(i)].player;
            // A type or index of 0 marks an empty slot.
            if (ref.type == 0 || ref.index == 0) continue;
            Player* player = refs::ToPlayer(ref);
            if (!player || !player->IsActive()) continue;
            // Found by reference and not by i, so the record's entries need not be in lineup
            // order. A player without an entry is passed over.
            QuickPlayerEntry* entry = a.record.FindEntry(ref);
            if (entry) fn(side, *entry, *player);
        }
    }
}

}  // namespace

void QuickMatch::AddSeasonStatistics() {
    if (!fixture_) return;
    // Built once and shared by all players of the match.
    const FixtureStats stats(*fixture_);
    ForEachLineupPlayer(a_, [&](std::int32_t, const QuickPlayerEntry& entry, Player& player) {
        QuickMatchPlayerResult result;
        // The result's words are numbered from 0 and the entry's from 1, so each one moves down by
        // one place. The result lives only for this callback.
        result.words[0] = entry.w1;
        result.words[1] = entry.w2;
        result.words[2] = entry.w3;
        result.words[3] = entry.w4;
        player.Stats().AddQuickMatch(&stats, &result, &player);
    });
}

void QuickMatch::RatePlayers() {
    const bool european = fixture_ && fixture_->IsEuropeanMatch();
    ForEachLineupPlayer(a_, [&](std::int32_t side, const QuickPlayerEntry& entry, Player& player) {
        // A player with no minutes gets neither a rating nor an appearance. The entry's words are
        // read with the sheet entry's field definitions, so both layouts must stay in step.
        if (E::MinutesPlayed::Get(entry.w2) == 0) return;
        const float x = a_.RatePlayer(player.GetRef(), side);
        // Rounds to a whole rating before multiplying, so the points are multiples of 100: an x of
        // 6.7 becomes 7 and then 700.
        const std::int32_t points = 100 * static_cast<std::int32_t>(std::trunc(x + 0.5f));
        CreditRatedAppearance(player, points, european);
        if (PlayerContract* contract = ClauseContract(player)) AddAppearanceClauseCount(*contract, 1);
    });
}

// Gathers the rating input from two places, the goals of both sides from the record's blocks and
// the player's own figures from his entry. Anyone who cannot be rated, being no player, inactive
// or without an entry, gets 0.
float QuickSide::RatePlayer(ObjectRef ref, std::int32_t side) {
    if (!ref.IsPlayer()) return 0.0f;
    const Player* player = refs::ToPlayer(ref);
    if (!player || !player->IsActive()) return 0.0f;
    const QuickPlayerEntry* entry = record.FindEntry(ref);
    if (!entry) return 0.0f;
    RatingInput input;
    input.player = ref;
    input.side = side;
    // Always home goals first and away goals second; the side field tells which of them belong to
    // the player's team.
    input.goals0 = record.homeBlock.GoalCount();
    input.goals1 = record.awayBlock.GoalCount();
    input.figure4 = Get(E::Saves::Get(entry->w3));
    input.success = Get(E::PassCompletion::Get(entry->w1));
    input.figure6 = Get(E::Tackles::Get(entry->w2));
    // These are the goals the player scored himself.
    input.ownGoals = Get(E::Goals::Get(entry->w3));
    input.figure2 = Get(E::ShotsOnTarget::Get(entry->w2));
    input.figure3 = Get(E::Fouls::Get(entry->w3));
    // The shots that missed the target: 5 shots with 3 on target give 2.
    input.figure1Less2 = Get(E::Shots::Get(entry->w2)) - Get(E::ShotsOnTarget::Get(entry->w2));
    return static_cast<float>(ComputeMatchRating(input));
}

}  // namespace varnok
