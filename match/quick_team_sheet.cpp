/*
 * Keeps one team's slots through a quick match: it finds players, carries out substitutions,
 * chooses replacements, random outfielders and shoot-out takers, and adds projected figures. A
 * slot keeps its position while players and their figures move between slots, so lookups go by
 * player index. The marks a substitution leaves in the figures later keep that player from being
 * picked as a replacement. Spread likewise matches the two sheets by player, not by slot.
 */
#include "match/quick_team_sheet.h"

#include <utility>

#include "match/challenge_table.h"
#include "match/quick_figures.h"
#include "match/quick_share.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "people/playing_position.h"
#include "world/object_resolve.h"

namespace varnok {

// Position is left out on purpose of the swap: it belongs to the slot, so a player brought on
// takes over the position of the one he replaces.
void QuickSheetEntry::ExchangePlayer(QuickSheetEntry& other) {
    std::swap(w1, other.w1);
    std::swap(w2, other.w2);
    std::swap(w3, other.w3);
    std::swap(w4, other.w4);
    std::swap(player, other.player);
}

void QuickTeamSheet::Init(std::uint8_t bench, std::uint8_t maxSubs, std::uint8_t unlimitedSubs) {
    *this = QuickTeamSheet{};
    // Set after the reset above, which would otherwise wipe these rules too.
    benchSize = bench;
    maxSubstitutions = maxSubs;
    unlimited = unlimitedSubs;
}

std::int32_t QuickTeamSheet::CountStarters() const {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < kStarters; ++i) n += Starter(i).HoldsPlayer() ? 1 : 0;
    return n;
}

std::int32_t QuickTeamSheet::CountBench() const {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < kBench; ++i) n += BenchEntry(i).HoldsPlayer() ? 1 : 0;
    return n;
}

void QuickTeamSheet::CopyStarters(QuickSheetEntry (&out)[kStarters]) const {
    for (std::int32_t i = 0; i < kStarters; ++i) out[i] = Starter(i);
}

// Goes by the slot's position, not the player's own, and does not check that the slot is occupied.
QuickSheetEntry* QuickTeamSheet::FindKeeper() {
    for (std::int32_t i = 0; i < kStarters; ++i) {
        if (Starter(i).position == kGoalkeeperCode) return &Starter(i);
    }
    return nullptr;
}

const QuickSheetEntry* QuickTeamSheet::FindEntry(ObjectRef player) const {
    // Without this, a zero index would match a slot whose player is 0.
    if (player.index == 0) return nullptr;
    for (const QuickSheetEntry& entry : entries) {
        if (entry.player == player.index) return &entry;
    }
    return nullptr;
}

QuickSheetEntry* QuickTeamSheet::FindEntry(ObjectRef player) {
    return const_cast<QuickSheetEntry*>(std::as_const(*this).FindEntry(player));
}

bool QuickTeamSheet::Substitute(ObjectRef offRef, ObjectRef onRef, std::int32_t minute) {
    if (unlimited == 0 && substitutionsMade >= maxSubstitutions) return false;
    QuickSheetEntry* off = FindEntry(offRef);
    QuickSheetEntry* on = FindEntry(onRef);
    if (!off || !on) return false;
    // Counted only once every check has passed, so a refused substitution leaves the sheet
    // untouched.
    ++substitutionsMade;
    // Both marks go in before the exchange, so they travel with w4 to the bench slot; written
    // afterwards through the same pointer, they would land on the newcomer.
    off->w4 = QuickSheetEntry::SubstitutionMinute::Set(off->w4, static_cast<std::uint32_t>(minute));
    off->w4 = QuickSheetEntry::SubstitutionPartner::Set(off->w4, onRef.index);
    // The player brought on takes the starter slot with his own figures; the
    // one taken off sits in the bench slot with the substitution marks.
    off->ExchangePlayer(*on);
    if (substitutionsMade < kLogRecords) {
        // The exchange has switched the players behind the pointers: on->player is now the one
        // taken off and off->player the one brought on.
        log[substitutionsMade] = QuickSubstitution{on->player, off->player, minute};
    }
    return true;
}

bool QuickTeamSheet::MarkPlayerLost(ObjectRef player) {
    // The entry itself gets no mark, so a repeated call for the same player counts him again.
    if (player.type == 0 || playersLost >= kMaxPlayersLost || !FindEntry(player)) return false;
    ++playersLost;
    return true;
}

ObjectRef QuickTeamSheet::PickReplacement(const QuickSheetEntry& entry) const {
    std::int32_t best = 0;
    ObjectRef choice;
    const std::int32_t looked = benchSize < kBench ? benchSize : kBench;
    for (std::int32_t i = 0; i < looked; ++i) {
        const QuickSheetEntry& bench = BenchEntry(i);
        // Players already taken off sit in bench slots with their minute set, which rules them out
        // here.
        if (QuickSheetEntry::SubstitutionMinute::Get(bench.w4) != 0 ||
            QuickSheetEntry::SendingOffKind::Get(bench.w4) != 0) {
            continue;
        }
        if (!ClubRef().IsClub() || !refs::ToClub(ClubRef())) return ObjectRef();
        if (!bench.HoldsPlayer()) continue;
        const Player* player = refs::ToPlayer(bench.PlayerRef());
        if (!player || !player->IsActive()) continue;
        const float suitability = PositionSuitability(entry.position, player->GetPosition().Code());
        const std::int32_t score =
            static_cast<std::int32_t>(suitability * static_cast<float>(player->CurrentRating()));
        // Starting from 0, a score must reach 1 to count, and a tie keeps the earlier slot. A
        // rating of 60 at suitability 0.75 scores 45 and beats 80 at 0.5, which scores 40.
        if (score > best) {
            best = score;
            choice = bench.PlayerRef();
        }
    }
    return choice;
}

QuickSheetEntry* QuickTeamSheet::PickRandomOutfielder() {
    auto acceptable = [](const QuickSheetEntry& e) {
        return e.HoldsPlayer() && QuickSheetEntry::RedCardMinute::Get(e.w1) == 0;
    };
    // Entry 10 comes up only on the very top draw; without a candidate among
    // entries 1..9 the draws would practically never end, so there is none.
    bool any = false;
    for (std::int32_t i = 1; i <= 9; ++i) any = any || acceptable(Starter(i));
    if (!any) return nullptr;
    for (;;) {
        const float u = RandomUnit();
        // A draw of 0.5 gives 4.5, cut to 4, hence starter 5. Starter 0 cannot come up, and an
        // unacceptable one is simply drawn again.
        const std::int32_t k = static_cast<std::int32_t>(9.0f * u);
        QuickSheetEntry& entry = Starter(1 + k);
        if (acceptable(entry)) return &entry;
    }
}

// Averages a weighted attribute mix over the active starters whose slot is in the group, 0 meaning
// all of them. The weights sum to 1: passing 80 and the rest 60 give 48 + 24 = 72, returned as
// 0.72. Absent players are not counted in the divisor, and no match gives 0.
float QuickTeamSheet::LineStrength(std::int32_t group) const {
    float sum = 0.0f;
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < kStarters; ++i) {
        const QuickSheetEntry& entry = Starter(i);
        if (group != 0 && PositionGroup(entry.position) != group) continue;
        const Player* player = entry.HoldsPlayer() ? refs::ToPlayer(entry.PlayerRef()) : nullptr;
        if (!player || !player->IsActive()) continue;
        sum += 0.6f * QuickAttribute(*player, kAttributePassing) +
               0.2f * QuickAttribute(*player, kAttributeWorkRate) +
               0.05f * QuickAttribute(*player, kAttributePace) +
               0.05f * QuickAttribute(*player, kAttributeDribbling) +
               0.1f * QuickAttribute(*player, kAttributeTechnique);
        ++count;
    }
    return count == 0 ? 0.0f : sum / static_cast<float>(count) / 100.0f;
}

namespace {

bool IsDesignatedPenaltyTaker(const Player& player) {
    const Club* club = refs::ToClub(player.GetClubRef());
    return club && club->GetRoleHolder(Club::kRolePenaltyTaker) == player.GetRef();
}

}  // namespace

// Writes the first designated taker found, whatever his attribute, then the others from the
// highest attribute down, ties in slot order. The result can be below n when players run out; out
// needs room for n.
std::int32_t QuickTeamSheet::PickShootOutTakers(std::int32_t n, ObjectRef* out) const {
    const Player* listed[kStarters] = {};
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < kStarters; ++i) {
        if (Starter(i).HoldsPlayer()) listed[count++] = refs::ToPlayer(Starter(i).PlayerRef());
    }
    bool taken[kStarters] = {};
    std::int32_t picked = 0;
    for (std::int32_t i = 0; i < count && picked < n; ++i) {
        if (listed[i] && IsDesignatedPenaltyTaker(*listed[i])) {
            out[picked++] = listed[i]->GetRef();
            taken[i] = true;
            break;
        }
    }
    while (picked < n) {
        std::int32_t best = -1;
        std::int32_t bestValue = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            if (taken[i] || !listed[i]) continue;
            const std::int32_t value = EffectiveAttribute(*listed[i], kShootOutAttribute);
            // The test on best lets the first candidate in even if his value is 0 or less.
            if (best < 0 || value > bestValue) {
                best = i;
                bestValue = value;
            }
        }
        if (best < 0) break;
        taken[best] = true;
        out[picked++] = listed[best]->GetRef();
    }
    return picked;
}

namespace {

// A field type knows its bits but not its word, so each must be paired with the word that holds
// it. Card and substitution marks are not shared out here.
void SpreadFigures(QuickSheetEntry& to, const QuickSheetEntry& from, float x) {
    using E = QuickSheetEntry;
    AddWindowShare<E::W1Spare>(to.w1, from.w1, x, true);
    AddWindowShare<E::Fouls>(to.w3, from.w3, x, true);
    AddWindowShare<E::SecondaryShots>(to.w3, from.w3, x, true);
    AddWindowShare<E::Passes>(to.w1, from.w1, x, true);
    AddWindowShare<E::Saves>(to.w3, from.w3, x, true);
    AddWindowShare<E::Shots>(to.w2, from.w2, x, true);
    AddWindowShare<E::DeadShots>(to.w3, from.w3, x, true);
    AddWindowShare<E::ShotsOnTarget>(to.w2, from.w2, x, true);
    AddWindowShare<E::Tackles>(to.w2, from.w2, x, true);
    AddWindowShare<E::W2Spare>(to.w2, from.w2, x, false);
    AddWindowShare<E::W3Spare>(to.w3, from.w3, x, false);
    AddWindowShare<E::PassCompletion>(to.w1, from.w1, x, false);
}

}  // namespace

void QuickTeamSheet::Spread(const QuickTeamSheet& other, std::int32_t from, std::int32_t to,
                            std::int32_t matchLength) {
    const float x = WindowShare(from, to, matchLength);
    // Window 30..75 of 90 has share 0.5 and gives 45 minutes.
    const std::int32_t minutes = static_cast<std::int32_t>(x * static_cast<float>(matchLength));
    for (std::int32_t i = 0; i < kEntries; ++i) {
        QuickSheetEntry& entry = entries[static_cast<std::size_t>(i)];
        if (!entry.HoldsPlayer()) continue;
        const QuickSheetEntry* source = other.FindEntry(entry.PlayerRef());
        if (!source) continue;
        SpreadFigures(entry, *source, x);
        // Minutes go to whoever holds a starter slot now, so a window has to be committed before
        // the substitution that ends it.
        if (i < kStarters) entry.w2 = QuickSheetEntry::MinutesPlayed::Add(entry.w2, minutes);
    }
}

}  // namespace varnok
