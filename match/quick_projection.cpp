/*
 * Steps of the projection that turn random draws and player ratings into tackles, passes and pass
 * completion in the working state. Player figures go into the packed words of the starters'
 * entries, side totals into the side's block. The passing steps form a chain: ComputePassTotals
 * sets the total that DistributePasses shares out, and ComputePassCompletion then tests the passes
 * each player got. IsInPlay decides who takes part, and because the draws share one generator,
 * skipping or reordering a player changes the results that follow.
 */
#include "match/quick_projection.h"

#include <array>

#include "match/challenge_table.h"
#include "match/quick_figures.h"
#include "match/quick_side.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "people/playing_position.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

using E = QuickSheetEntry;
using B = QuickSideBlock;

}  // namespace

QuickTeamSheet* QuickProjection::Sheet(std::int32_t side) const {
    return working_.GetSheet(side);
}

// Callers dereference refs::ToPlayer right after a true result, so the null check here covers them
// too. A player found on neither working sheet counts as not in play.
bool QuickProjection::IsInPlay(ObjectRef ref) const {
    if (!ref.IsPlayer()) return false;
    const Player* player = refs::ToPlayer(ref);
    if (!player || !player->IsActive() || player->IsInjured()) return false;
    const QuickSheetEntry* entry = working_.FindSheetEntry(ref);
    return entry && entry->IsInPlay();
}

void QuickProjection::DistributeTackles(std::int32_t side) {
    QuickTeamSheet* sheet = Sheet(side);
    if (!sheet) return;
    B& block = working_.record.Block(side);
    for (std::int32_t i = 0; i < QuickTeamSheet::kStarters; ++i) {
        QuickSheetEntry& entry = sheet->Starter(i);
        // Tested before the draw, so the keeper and absent players use up no random step.
        if (entry.position == kGoalkeeperCode || !IsInPlay(entry.PlayerRef())) continue;
        const float u = RandomUnit();
        const Player& player = *refs::ToPlayer(entry.PlayerRef());
        const float c =
            (QuickAttribute(player, kAttributeAggression) +
             (QuickAttribute(player, kAttributeTackling) + QuickAttribute(player, kAttributeStrength))) /
            300.0f;
        const std::int32_t group = PositionGroup(entry.position);
        // Ratings that sum to 210 give c = 0.7. At u = 0.5 a defender then gets 2.5 + 2.1 = 4.6,
        // cut to 4 tackles, and an attacker 1.0 + 2.1 = 3.1, cut to 3.
        float t;
        if (group == kGroupAttacker) {
            t = 2.0f * u + 3.0f * c;
        } else if (group == kGroupDefender) {
            t = 5.0f * u + 3.0f * c;
        } else {
            t = 3.0f * u + 5.0f * c;
        }
        const auto tackles = static_cast<std::int32_t>(t);
        // The player's field is overwritten but the side's is added to, so a second run without
        // clearing the statistics would count the side's tackles twice.
        entry.w2 = E::Tackles::Set(entry.w2, static_cast<std::uint32_t>(tackles));
        block.word2 = B::Tackles::Add(block.word2, tackles);
    }
}

float QuickProjection::TeamPassingQuality(std::int32_t side) const {
    const QuickTeamSheet* sheet = Sheet(side);
    // The starting 1.0 is divided along with the ratings: ten players weighted at 70 give 701 / 10
    // / 100 = 0.701.
    float sum = 1.0f;
    std::int32_t count = 0;
    for (std::int32_t i = 0; sheet && i < QuickTeamSheet::kStarters; ++i) {
        const QuickSheetEntry& entry = sheet->Starter(i);
        if (entry.position == kGoalkeeperCode || !IsInPlay(entry.PlayerRef())) continue;
        const Player& player = *refs::ToPlayer(entry.PlayerRef());
        sum += 0.6f * QuickAttribute(player, kAttributePassing) +
               0.2f * QuickAttribute(player, kAttributeWorkRate) +
               0.2f * QuickAttribute(player, kAttributeTechnique);
        ++count;
    }
    return count == 0 ? 1.0f : sum / static_cast<float>(count) / 100.0f;
}

void QuickProjection::ComputePassTotals() {
    const float home = (0.1f * RandomUnit() + 1.0f) * 225.0f;
    const float away = (0.1f * RandomUnit() + 1.0f) * 225.0f;
    // The same difference raises one side and lowers the other. With both draws at 0.5 each base
    // is 236.25; qualities of 0.70 and 0.60 then give 259 passes at home and 212 away.
    const float g = TeamPassingQuality(0);
    const float h = TeamPassingQuality(1);
    B& homeBlock = working_.record.Block(0);
    B& awayBlock = working_.record.Block(1);
    homeBlock.word1 = B::Passes::Set(
        homeBlock.word1, static_cast<std::uint32_t>(static_cast<std::int32_t>(home + home * (g - h))));
    awayBlock.word1 = B::Passes::Set(
        awayBlock.word1, static_cast<std::uint32_t>(static_cast<std::int32_t>(away + away * (h - g))));
}

void QuickProjection::DistributePasses(std::int32_t side) {
    QuickTeamSheet* sheet = Sheet(side);
    if (!sheet) return;
    const auto n = static_cast<std::int32_t>(B::Passes::Get(working_.record.Block(side).word1));
    const PitchBalance& balance = working_.balance;
    auto third = [&](std::int32_t t) {
        return static_cast<std::int32_t>(static_cast<float>(balance.Share(t)) / 100.0f *
                                         static_cast<float>(n));
    };
    std::int32_t t0 = third(0);
    std::int32_t t1 = third(1);
    std::int32_t t2 = third(2);
    // Each third is cut to a whole number, and the middle takes what is lost. For 250 passes at
    // shares 30, 45 and 25 the thirds are 75, 112 and 62, so the middle becomes 113.
    if (t0 + t1 + t2 < n) t1 = n - t0 - t2;
    // Passes move back from the front without changing their sum. Continuing with 75, 113 and 62:
    // 24 leave the front, then 27 leave the middle, then the keeper takes 102 / 13 = 7, which ends
    // as 38, 110, 95 and 7.
    const auto f = static_cast<std::int32_t>(0.4f * static_cast<float>(t2));
    t2 -= f;
    t1 += f;
    const auto g = static_cast<std::int32_t>(0.2f * static_cast<float>(t1));
    t1 -= g;
    t0 += g;
    const std::int32_t k = t0 / 13;
    t0 -= k;

    // Attackers share the front third, midfielders the middle, defenders
    // the back; the keeper gets what the back line passes back.
    struct Share {
        std::int32_t group;
        std::int32_t passes;
    };
    const std::array<Share, 4> shares{
        {{kGroupAttacker, t2}, {kGroupMidfielder, t1}, {kGroupDefender, t0}, {kGroupGoalkeeper, k}}};
    for (const Share& share : shares) {
        std::array<QuickSheetEntry*, QuickTeamSheet::kStarters> members{};
        std::int32_t count = 0;
        for (std::int32_t i = 0; i < QuickTeamSheet::kStarters; ++i) {
            QuickSheetEntry& entry = sheet->Starter(i);
            if (PositionGroup(entry.position) == share.group && IsInPlay(entry.PlayerRef())) {
                members[static_cast<std::size_t>(count++)] = &entry;
            }
        }
        // Avoids a division by zero; the passes of a group with nobody in play are given to no
        // one.
        if (count == 0) continue;
        const std::int32_t each = share.passes / count;
        for (std::int32_t i = 0; i < count; ++i) {
            QuickSheetEntry& mine = *members[static_cast<std::size_t>(i)];
            mine.w1 = E::Passes::Set(mine.w1, static_cast<std::uint32_t>(each));
            // The first member has no neighbour yet and takes no draw.
            if (i == 0) continue;
            QuickSheetEntry& previous = *members[static_cast<std::size_t>(i - 1)];
            const float v = MinStdRandomSignedUnit(nullptr);
            // What one player gains the other loses, so the group's sum holds. At 20 passes each
            // and v = 0.5, x is 5 and the pair ends at 25 and 15.
            const auto x = static_cast<std::int32_t>(v * 0.5f * static_cast<float>(E::Passes::Get(mine.w1)));
            previous.w1 = E::Passes::Add(previous.w1, x);
            mine.w1 = E::Passes::Add(mine.w1, -x);
        }
    }
}

void QuickProjection::ComputePassCompletion(std::int32_t side) {
    QuickTeamSheet* sheet = Sheet(side);
    if (!sheet) return;
    float sum = 0.0f;
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < QuickTeamSheet::kStarters; ++i) {
        QuickSheetEntry& entry = sheet->Starter(i);
        if (!IsInPlay(entry.PlayerRef())) continue;
        // Drawn before the passes are looked at, so a player without a pass still uses one random
        // step.
        const float u = RandomUnit();
        const Player& player = *refs::ToPlayer(entry.PlayerRef());
        // A passing rating of 80 with u = 0.5 gives 2 + 16.8 + 60 = 78.8, stored as 78. The side's
        // average sums the uncut values.
        const float v = u * 4.0f + (QuickAttribute(player, kAttributePassing) / 100.0f * 21.0f + 60.0f);
        if (E::Passes::Get(entry.w1) != 0) {
            entry.w1 =
                E::PassCompletion::Set(entry.w1, static_cast<std::uint32_t>(static_cast<std::int32_t>(v)));
            ++count;
            sum += v;
        } else {
            entry.w1 = E::PassCompletion::Set(entry.w1, 0);
        }
    }
    B& block = working_.record.Block(side);
    const std::int32_t average = count == 0 ? 0 : static_cast<std::int32_t>(sum / static_cast<float>(count));
    block.word1 = B::PassCompletion::Set(block.word1, static_cast<std::uint32_t>(average));
}

}  // namespace varnok
