// The projection's scoring steps: corners, penalties, shot totals, the
// shots shared out to players, and the chances that become goals or saves;
// and the order of all the projection's steps.

#include <cmath>

#include "base/random.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "match/challenge_table.h"
#include "match/quick_constants.h"
#include "match/quick_figures.h"
#include "match/quick_projection.h"
#include "match/quick_side.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_club.h"
#include "people/player_ratings.h"
#include "people/playing_position.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

using E = QuickSheetEntry;
using B = QuickSideBlock;

float Percent(std::int8_t v) {
    return static_cast<float>(v) / 100.0f;
}

// The club's league competition counts as top flight when the 3-bit field
// at bits 4-6 of its match rules is 0.
bool InTopFlightLeague(const Club* club) {
    // A club whose league cannot be resolved counts as outside the top flight. Two such clubs
    // therefore compare equal in BarredSideRule, and neither is barred.
    if (!club || club->m_league.index == 0) return false;
    const CompetitionDefinition* definition = FindDefinition(club->m_league);
    const Competition* league = definition ? definition->GetCompetition() : nullptr;
    return league && Competition::PlayAmountField::Get(league->Rules2()) == 0;
}

// The first of the first eight goal slots whose minute is 0; null when all
// are taken.
B::Goal* FreeGoalSlot(B& block) {
    for (std::int32_t g = 0; g < quick::kProjectedGoalSlots; ++g) {
        if (block.goals[static_cast<std::size_t>(g)].minute == 0)
            return &block.goals[static_cast<std::size_t>(g)];
    }
    return nullptr;
}

}  // namespace

// The answer is the side's number plus 1, so that 0 can mean nobody; the callers compare it with
// side + 1. In a domestic cup tie between a top-flight home club and an away club from below, it
// is 1.
std::int32_t QuickProjection::BarredSideRule(bool domesticCup, bool homeTopFlight, bool awayTopFlight) {
    if (!domesticCup || homeTopFlight == awayTopFlight) return 0;
    return homeTopFlight ? 1 : 2;
}

std::int32_t QuickProjection::BarredSide() const {
    FixtureSystem* fixtures = CurrentFixtureSystem();
    // Without a fixture system or a fixture, a null is passed on and the answer is 0.
    return BarredSide(fixtures ? fixtures->GetFixture(committed_.fixtureRef) : nullptr);
}

std::int32_t QuickProjection::BarredSide(const Fixture* fixture) {
    const CompetitionDefinition* definition = fixture ? fixture->GetDefinition() : nullptr;
    if (!definition) return 0;
    const bool domesticCup =
        definition->GetRef().type == ObjectType::kCupDefinition && !definition->IsEuropean();
    return BarredSideRule(domesticCup, InTopFlightLeague(fixture->GetHomeClub()),
                          InTopFlightLeague(fixture->GetAwayClub()));
}

void QuickProjection::ComputeCorners() {
    const PitchBalance& balance = working_.balance;
    // The home side attacks third 2 and the away side third 0. Each value is the attacker's
    // control there times the share of play there: 60 percent control of a share of 26 gives 15.6.
    const float third[2] = {Percent(balance.Control(0, 2)) * static_cast<float>(balance.Share(2)),
                            Percent(balance.Control(1, 0)) * static_cast<float>(balance.Share(0))};
    for (std::int32_t side = 0; side < 2; ++side) {
        // From 15.6 the middle of the range is 15.6 / 2 - 2 = 5.8, stored as 5 corners when the
        // draw adds nothing. The limits are applied before the conversion, because a negative
        // value would otherwise be turned into a large unsigned one.
        float x = third[side] / 2.0f - 2.0f + 4.0f * MinStdRandomSignedUnit(nullptr);
        if (x < 0.0f) x = 0.0f;
        if (x > quick::kMaxCorners) x = quick::kMaxCorners;
        B& block = working_.record.Block(side);
        block.word1 = B::Corners::Set(block.word1, static_cast<std::uint32_t>(static_cast<std::int32_t>(x)));
    }
}

void QuickProjection::SimulatePenalties() {
    const PitchBalance& balance = working_.balance;
    std::int32_t awarded = 0;
    // The home side concedes in third 0, the away side in third 2.
    for (std::int32_t side = 0; side < 2; ++side) {
        B& block = working_.record.Block(side);
        const float control = Percent(balance.Control(side, side == 0 ? 0 : 2));
        // The block's fouls must be in place before this step. A side with 12 fouls and 50 percent
        // control of the third before its own goal gets 6 trials, each with a 0.05 chance of a
        // penalty.
        const auto trials =
            static_cast<std::int32_t>(control * static_cast<float>(B::Fouls::Get(block.word2)));
        for (std::int32_t k = 0; k < trials; ++k) {
            if (RandomUnit() > quick::kPenaltyAwardChance) continue;
            block.word0 = B::PenaltiesConceded::Add(block.word0, 1);
            block.word0 = B::Shots::Add(block.word0, 1);
            block.word0 = B::ShotsOnTarget::Add(block.word0, 1);
            ++awarded;
            // The total runs across both sides while the other limit is per side. Three penalties
            // against the home side leave room for one against the away side, whose first award
            // then ends its loop.
            if (awarded >= quick::kMaxPenaltiesInAll || static_cast<std::int32_t>(B::PenaltiesConceded::Get(
                                                            block.word0)) >= quick::kMaxPenaltiesPerSide) {
                break;
            }
        }
    }
    // Both sides' conceded counts must be final here, since TakePenalties reads the count of the
    // opposing block.
    const std::int32_t barred = BarredSide();
    TakePenalties(0, barred);
    TakePenalties(1, barred);
}

// Plays the kicks a side was given, which are those its opponent conceded. Takers are found first,
// then each kick gets a minute, a taker and a record, and a scored one also fills a goal slot. A
// barred side leaves before any kick is drawn, so it gets neither records nor shots from them.
void QuickProjection::TakePenalties(std::int32_t side, std::int32_t barred) {
    const std::int32_t other = side == 0 ? 1 : 0;
    const auto n = static_cast<std::int32_t>(B::PenaltiesConceded::Get(working_.record.Block(other).word0));
    QuickTeamSheet* sheet = Sheet(side);
    if (n <= 0 || !sheet) return;
    QuickSheetEntry* takers[QuickTeamSheet::kStarters] = {};
    std::uint32_t count = 0;
    QuickSheetEntry* best = nullptr;
    // Starting below 0 lets a player with a value of 0 still become the best.
    std::int32_t bestValue = -1;
    for (std::int32_t i = 0; i < QuickTeamSheet::kStarters; ++i) {
        QuickSheetEntry& entry = sheet->Starter(i);
        // The IsInPlay test comes before the player reference is resolved and dereferenced below.
        if (entry.position == kGoalkeeperCode || !IsInPlay(entry.PlayerRef())) continue;
        const Player& player = *refs::ToPlayer(entry.PlayerRef());
        // Holders of role 7 are taken in sheet order, up to one for each kick. The best average of
        // shot power and finishing is tracked in the same pass, as the fallback when there is no
        // such holder.
        if (static_cast<std::int32_t>(count) < n && HoldsRole7(player)) takers[count++] = &entry;
        const std::int32_t value = (static_cast<std::int32_t>(QuickAttribute(player, kAttributeShotPower)) +
                                    static_cast<std::int32_t>(QuickAttribute(player, kAttributeFinishing))) /
                                   2;
        // On equal values the earlier starter stays the best.
        if (value > bestValue) {
            bestValue = value;
            best = &entry;
        }
    }
    if (count == 0 && best) takers[count++] = best;
    // No taker in play: the kicks are not taken (a pick among none has no
    // answer).
    if (count == 0 || barred == side + 1) return;
    const std::int32_t length = MatchLength();
    B& block = working_.record.Block(side);
    for (std::int32_t k = 0; k < n && k < B::kPenaltyRecords; ++k) {
        const float u = RandomUnit();
        // The match is cut into n equal stretches and kick k falls in its own, so the minutes come
        // out in order. With 90 minutes, three kicks and u = 0.5, the second kick (k = 1) falls at
        // 30 x 0.5 + 30 = 45.
        const auto minute = static_cast<std::int32_t>(static_cast<float>(length) / static_cast<float>(n) * u +
                                                      static_cast<float>(k * length) / static_cast<float>(n));
        // The same player can be drawn for several kicks. The modulo relies on count being above
        // 0, which the return above ensures.
        QuickSheetEntry& taker = *takers[NextGlobalRandom() % count];
        taker.w2 = E::Shots::Add(taker.w2, 1);
        taker.w2 = E::ShotsOnTarget::Add(taker.w2, 1);
        // The kick is recorded whether or not it scores. When the goal slots are full, a scored
        // kick keeps this record but gets no goal slot.
        B::PenaltyKick& record = block.penalties[static_cast<std::size_t>(k)];
        record.taker = taker.player;
        record.type = ObjectType::kPlayer;
        record.minute = static_cast<std::uint8_t>(minute);
        if (PenaltyKickScores(other, taker.PlayerRef())) {
            if (B::Goal* slot = FreeGoalSlot(block)) {
                *slot = B::Goal{};
                slot->scorer = taker.PlayerRef();
                slot->minute = minute;
                slot->penalty = 1;
            }
        }
    }
}

bool QuickProjection::PenaltyKickScores(std::int32_t keeperSide, ObjectRef taker) {
    QuickTeamSheet* sheet = Sheet(keeperSide);
    const QuickSheetEntry* keeperEntry = sheet ? sheet->FindKeeper() : nullptr;
    const Player* keeper = keeperEntry ? refs::ToPlayer(keeperEntry->PlayerRef()) : nullptr;
    const Player* shooter = taker.IsPlayer() ? refs::ToPlayer(taker) : nullptr;
    // A missing or inactive keeper or taker means no goal, and this return comes before either
    // draw.
    if (!keeper || !keeper->IsActive() || !shooter || !shooter->IsActive()) return false;
    float t = QuickFinishingValue(*shooter) / 100.0f;
    float g = QuickKeeperValue(*keeper) / 100.0f;
    // Taker and keeper are each shifted by a draw of their own, so a taker at 0.80 can still fail
    // against a keeper at 0.75. A tie goes to the keeper.
    t += quick::kPenaltySpread * MinStdRandomSignedUnit(nullptr);
    g += quick::kPenaltySpread * MinStdRandomSignedUnit(nullptr);
    return t > g;
}

// Sets each side's shot total from its control and share of play in the attacking third,
// multiplied by the same product for midfield. A control of 50 on shares of 26 in front and 48 in
// midfield gives 13 x 0.24 = 3.12, and three times that is 9 shots.
void QuickProjection::ComputeShotTotals() {
    const PitchBalance& b = working_.balance;
    float p[2] = {
        (Percent(b.Share(2)) * static_cast<float>(b.Control(0, 2))) *
            ((Percent(b.Share(1)) * static_cast<float>(b.Control(0, 1))) / 100.0f),
        (Percent(b.Control(1, 0)) * static_cast<float>(b.Share(0))) *
            ((Percent(b.Control(1, 1)) * static_cast<float>(b.Share(1))) / 100.0f),
    };
    float k[2] = {quick::kShotMultiplier, quick::kShotMultiplier};
    // Half the difference is the lead, and its sign names the leader. Values of 4.49 and 2.00 give
    // a lead of about 1.25, so the leader's multiplier is 3.75 for 16 shots, while the other side
    // keeps 3 for 5 or 6.
    const float d = (p[0] - p[1]) * 0.5f;
    const float lead = std::fabs(d);
    if (lead > quick::kLeadBand1) {
        const std::size_t leader = d > 0.0f ? 0 : 1;
        if (lead <= quick::kLeadBand2) {
            k[leader] = quick::kLeadMultiplier1;
        } else if (lead <= quick::kLeadBand3) {
            k[leader] = quick::kLeadMultiplier2;
        } else if (lead <= quick::kLeadBand4) {
            k[leader] = quick::kLeadMultiplier3;
        } else {
            k[leader] = quick::kLeadMultiplier4;
            // Beyond the last band the two values are drawn together before multiplying. Values of
            // 8 and 1 become 4 and 4, which gives 16 shots against 12.
            p[leader] = p[leader] / 2.0f;
            p[1 - leader] = p[1 - leader] * 4.0f;
        }
    }
    for (std::size_t side = 0; side < 2; ++side) {
        std::int32_t shots = static_cast<std::int32_t>(k[side] * p[side]);
        if (shots > quick::kMaxShots) shots = quick::kMaxShots;
        B& block = working_.record.Block(static_cast<std::int32_t>(side));
        // Set replaces the shots SimulatePenalties added to this word. The on-target count raised
        // there stays, and DistributeShots adds to it.
        block.word0 = B::Shots::Set(block.word0, static_cast<std::uint32_t>(shots));
    }
}

// Hands the side's shots to its players in two passes: first by the weight of each position, then
// at random until the shots run out or nobody eligible is left. It needs the total from
// ComputeShotTotals, and the counts it leaves on the entries are what ResolveChances plays out.
void QuickProjection::DistributeShots(std::int32_t side) {
    QuickTeamSheet* sheet = Sheet(side);
    if (!sheet) return;
    B& block = working_.record.Block(side);
    std::int32_t shots = static_cast<std::int32_t>(B::Shots::Get(block.word0));
    // The limit applies to the local count; the block keeps its total of up to 38.
    if (shots > quick::kMaxSharedShots) shots = quick::kMaxSharedShots;

    // Each outfield starter gets his position's share of chances to shoot.
    for (std::int32_t i = 1; i < QuickTeamSheet::kStarters; ++i) {
        QuickSheetEntry& entry = sheet->Starter(i);
        const Player* player = entry.HoldsPlayer() ? refs::ToPlayer(entry.PlayerRef()) : nullptr;
        if (!player || E::SendingOffKind::Get(entry.w4) != 0) continue;
        const float share = PlayingPosition(entry.position).Weight();
        // The bound shrinks with each shot taken, here and for the starters after this one. A
        // player who shoots at the first of 12 tries has 10 tries left, not 11, so early starters
        // see more of the shots.
        for (std::int32_t k = 0; k < shots; ++k) {
            if (!(RandomUnit() < share)) continue;
            // Finishing gets a random 0 to 4 added, so a finishing of 70 hits the target with a
            // chance of 0.70 to 0.74.
            const float q =
                (QuickAttribute(*player, kAttributeFinishing) + static_cast<float>(NextGlobalRandom() % 5)) /
                100.0f;
            if (RandomUnit() < q) {
                // A dead shot here still counts as on target, but ResolveSideChances subtracts it,
                // so it can become neither a goal nor a save.
                if (RandomUnit() < quick::kDeadShotChance) {
                    entry.w3 = E::DeadShots::Add(entry.w3, 1);
                    block.word0 = B::DeadShots::Add(block.word0, 1);
                }
                entry.w2 = E::ShotsOnTarget::Add(entry.w2, 1);
                block.word0 = B::ShotsOnTarget::Add(block.word0, 1);
            }
            entry.w2 = E::Shots::Add(entry.w2, 1);
            // The draw comes before the limit is tested, so a player who has reached the limit
            // uses up as many random numbers as one who has not.
            if (NextGlobalRandom() % 4 == 0 && E::SecondaryShots::Get(entry.w3) < quick::kMaxSecondaryShots) {
                entry.w3 = E::SecondaryShots::Add(entry.w3, 1);
            }
            --shots;
        }
    }

    // The rest go to random outfielders, while one the pick can return is
    // in play and below 30 shots (else the picks would never end).
    auto canShoot = [this](const QuickSheetEntry& e) {
        return IsInPlay(e.PlayerRef()) &&
               static_cast<std::int32_t>(E::Shots::Get(e.w2)) < quick::kMaxPlayerShots;
    };
    while (shots > 0) {
        // The search is repeated for every shot, because the previous one may have brought the
        // last open player to his limit.
        bool open = false;
        for (std::int32_t i = 1; i <= 9 && !open; ++i) {
            const QuickSheetEntry& e = sheet->Starter(i);
            open = e.HoldsPlayer() && E::RedCardMinute::Get(e.w1) == 0 && canShoot(e);
        }
        QuickSheetEntry* entry = open ? sheet->PickRandomOutfielder() : nullptr;
        if (!entry) return;
        // A pick who may not shoot is drawn again without using up a shot.
        if (!canShoot(*entry)) continue;
        entry->w2 = E::Shots::Add(entry->w2, 1);
        const float u = RandomUnit();
        // One draw decides the outcome: below 0.5 on target, from 0.5 to below 0.6 dead, otherwise
        // a plain miss. Unlike in the first pass, a dead shot here is not also counted on target.
        if (u < quick::kSecondPassOnTarget) {
            entry->w2 = E::ShotsOnTarget::Add(entry->w2, 1);
        } else if (u < quick::kSecondPassDead) {
            entry->w3 = E::DeadShots::Add(entry->w3, 1);
        }
        --shots;
    }
}

float QuickProjection::ChanceConversion(float x) {
    // The clamp bounds the table index to 99 steps on either side of the equal entry. A difference
    // of 0.25 reads 25 entries above it, and one smaller than 0.01 is cut to the equal entry
    // itself.
    if (x > quick::kConversionClamp) x = quick::kConversionClamp;
    if (x < -quick::kConversionClamp) x = -quick::kConversionClamp;
    const std::int32_t index = kChallengeEqualIndex + static_cast<std::int32_t>(100.0f * x);
    return static_cast<float>(ChallengeTable(index)) / 100.0f;
}

// Rates each side's defence from its keeper and its defenders in play, then plays each side's
// chances against the other's rating. The shots must already be shared out, since the chances come
// from the players' own counts.
void QuickProjection::ResolveChances() {
    QuickTeamSheet* home = Sheet(0);
    QuickTeamSheet* away = Sheet(1);
    if (!home || !away) return;
    // What one side puts up against chances: sums over its starters, the number of defenders
    // summed, and the entry that saves are credited to.
    struct Defence {
        float keeper = 0.0f;
        float defenders = 0.0f;
        std::int32_t count = 0;
        QuickSheetEntry* keeperSlot = nullptr;
    };
    Defence d[2];
    for (std::int32_t side = 0; side < 2; ++side) {
        QuickTeamSheet& sheet = side == 0 ? *home : *away;
        for (std::int32_t i = 0; i < QuickTeamSheet::kStarters; ++i) {
            QuickSheetEntry& entry = sheet.Starter(i);
            if (entry.position == kGoalkeeperCode) {
                // The slot is kept even when the away keeper is not in play. He then adds nothing
                // to the rating, but saves are still counted on his entry.
                d[side].keeperSlot = &entry;
                const Player* keeper = refs::ToPlayer(entry.PlayerRef());
                if (side == 0) {
                    // Without an active home keeper no chance is played.
                    if (!keeper || !keeper->IsActive()) return;
                    d[side].keeper += QuickKeeperValue(*keeper);
                } else if (IsInPlay(entry.PlayerRef())) {
                    d[side].keeper += QuickKeeperValue(*keeper);
                }
            }
            if (PositionGroup(entry.position) == kGroupDefender && IsInPlay(entry.PlayerRef())) {
                d[side].defenders += QuickDefenderValue(*refs::ToPlayer(entry.PlayerRef()));
                ++d[side].count;
            }
        }
    }
    // With no defender in play the keeper alone makes the rating, rather
    // than an average over nobody.
    auto rating = [](const Defence& x, float defenceWeight, float keeperWeight) {
        if (x.count == 0) return x.keeper;
        // The defenders enter as an average, the keeper as a whole. Defenders averaging 70 and a
        // keeper of 80 make 72.5 for the home side (0.75 and 0.25) but 77 for the away side (0.3
        // and 0.7).
        return defenceWeight * x.defenders / static_cast<float>(x.count) + keeperWeight * x.keeper;
    };
    const float homeRating = rating(d[0], quick::kHomeDefenceWeight, quick::kHomeKeeperWeight);
    const float awayRating = rating(d[1], quick::kAwayDefenceWeight, quick::kAwayKeeperWeight);
    const std::int32_t barred = BarredSide();
    // The arguments are crossed: the home side shoots against the away rating and the away keeper,
    // and the reverse.
    ResolveSideChances(0, awayRating, d[1].keeperSlot, barred);
    ResolveSideChances(1, homeRating, d[0].keeperSlot, barred);
}

void QuickProjection::ResolveSideChances(std::int32_t side, float defence, QuickSheetEntry* keeper,
                                         std::int32_t barred) {
    QuickTeamSheet& sheet = *Sheet(side);
    B& block = working_.record.Block(side);
    const std::int32_t length = MatchLength();
    for (std::int32_t i = 0; i < QuickTeamSheet::kStarters; ++i) {
        QuickSheetEntry& entry = sheet.Starter(i);
        if (entry.position == kGoalkeeperCode || !IsInPlay(entry.PlayerRef())) continue;
        const Player& player = *refs::ToPlayer(entry.PlayerRef());
        // Five shots on target with one dead leave four chances. Dead shots from the random pass
        // were not counted on target, so the difference can fall below 0, and the loop then does
        // not run.
        const std::int32_t chances = static_cast<std::int32_t>(E::ShotsOnTarget::Get(entry.w2)) -
                                     static_cast<std::int32_t>(E::DeadShots::Get(entry.w3));
        for (std::int32_t c = 0; c < chances; ++c) {
            // The minute is drawn before the outcome, so a save uses it up as well.
            const auto minute = static_cast<std::int32_t>(RandomUnit() * static_cast<float>(length));
            const float p = ChanceConversion((QuickFinishingValue(player) - defence) / 100.0f);
            // The draw stands before the barred test, so a barred side uses the same random
            // numbers; all its chances end as saves.
            if (RandomUnit() > p || barred == side + 1) {
                if (keeper) keeper->w3 = E::Saves::Add(keeper->w3, 1);
                continue;
            }
            B::Goal* slot = FreeGoalSlot(block);
            // With the goal slots full, the chance counts as neither goal nor save, and the
            // counters below stay as they are. Penalty goals come out of the same slots and were
            // placed earlier.
            if (!slot) continue;
            *slot = B::Goal{};
            slot->scorer = entry.PlayerRef();
            slot->minute = minute;
            block.word0 = B::Goals::Add(block.word0, 1);
            entry.w3 = E::Goals::Add(entry.w3, 1);
        }
    }
}

// Runs the whole projection once, not one minute of it: events get their minutes from draws over
// the full match length. The balance comes first because corners, penalties and shot totals read
// it. Discipline stands before the penalties, which need the fouls, and shot totals before sharing
// out and resolving. The steps draw random numbers as they go, so a changed order changes the
// results even where no data is passed on.
void QuickProjection::SimulateMinute() {
    QuickTeamSheet* home = Sheet(0);
    QuickTeamSheet* away = Sheet(1);
    if (!home || !away) return;
    working_.balance.Compute(*home, *away);
    DistributeTackles(0);
    DistributeTackles(1);
    SimulateDiscipline(0);
    SimulateDiscipline(1);
    ComputePassTotals();
    DistributePasses(0);
    DistributePasses(1);
    ComputePassCompletion(0);
    ComputePassCompletion(1);
    ComputeCorners();
    SimulatePenalties();
    ComputeShotTotals();
    DistributeShots(0);
    DistributeShots(1);
    ResolveChances();
    DrawSentOffMinutes();
}

}  // namespace varnok
