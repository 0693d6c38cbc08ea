// The quick match's penalty shoot-out: at most five rounds of kicks, each a
// keeper's value against a taker's with a signed random part on each side
// (the keeper's drawn first), ended early once one side cannot be caught;
// a shoot-out still level after its rounds goes to the home side. It always
// ends: there is no sudden death.

#include <array>
#include <cstdlib>

#include "competitions/competition.h"
#include "competitions/fixture.h"
#include "match/quick_figures.h"
#include "match/quick_match.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

using E = QuickSheetEntry;
using B = QuickSideBlock;
using Takers = std::array<ObjectRef, QuickTeamSheet::kStarters>;

constexpr std::uint32_t kMarked = 1;

float ShooterValue(const Player& p) {
    return 0.6f * QuickAttribute(p, kAttributeFinishing) + 0.4f * QuickAttribute(p, kAttributeShotPower);
}

float KeeperValueOf(const QuickSheetEntry& keeper) {
    const Player* p = refs::ToPlayer(keeper.PlayerRef());
    return p ? QuickKeeperValue(*p) : 0.0f;
}

// One kick: the keeper's side draws first, then the shooter's.
bool KickScores(ObjectRef taker, float keeper) {
    const Player* p = refs::ToPlayer(taker);
    const float t = p ? ShooterValue(*p) : 0.0f;
    const float v1 = MinStdRandomSignedUnit(nullptr);
    const float v2 = MinStdRandomSignedUnit(nullptr);
    return keeper + 20.0f * v1 < t + 10.0f * v2;
}

void MarkKick(QuickSide& a, ObjectRef taker, bool scored) {
    QuickSheetEntry* entry = a.FindSheetEntry(taker);
    if (!entry) return;
    entry->w4 = E::ShootOutKick::Set(entry->w4, kMarked);
    entry->w4 = E::ShootOutScored::Set(entry->w4, scored ? kMarked : 0);
}

bool KickScored(QuickSide& a, ObjectRef taker) {
    const QuickSheetEntry* entry = a.FindSheetEntry(taker);
    return entry && E::ShootOutScored::Get(entry->w4) != 0;
}

void AddShootOutGoal(QuickSideBlock& block, std::int32_t delta) {
    block.word2 = B::ShootOutGoals::Add(block.word2, delta);
}

// Level after the rounds: with no goal at all the last home taker who
// missed is counted as scoring; otherwise the last away taker who scored is
// counted as missing.
void ApplyTieRule(QuickSide& a, const Takers& home, const Takers& away, std::int32_t homeScore,
                  std::int32_t awayScore) {
    const std::int32_t rounds = QuickMatch::kShootOutRounds;
    if (homeScore == 0 && awayScore == 0) {
        for (std::int32_t k = rounds - 1; k >= 0; --k) {
            const ObjectRef taker = home[static_cast<std::size_t>(k)];
            if (!taker.IsPlayer() || KickScored(a, taker)) continue;
            MarkKick(a, taker, true);
            AddShootOutGoal(a.HomeBlock(), 1);
            return;
        }
        return;
    }
    for (std::int32_t k = rounds - 1; k >= 0; --k) {
        const ObjectRef taker = away[static_cast<std::size_t>(k)];
        if (!taker.IsPlayer() || !KickScored(a, taker)) continue;
        MarkKick(a, taker, false);
        AddShootOutGoal(a.AwayBlock(), -1);
        return;
    }
}

}  // namespace

void QuickMatch::PenaltyShootOut() {
    QuickTeamSheet* homeSheet = b_.GetSheet(0);
    QuickTeamSheet* awaySheet = b_.GetSheet(1);
    if (!homeSheet || !awaySheet) return;
    const QuickSheetEntry* homeKeeper = homeSheet->FindKeeper();
    const QuickSheetEntry* awayKeeper = awaySheet->FindKeeper();
    if (!homeKeeper || !awayKeeper) return;

    std::int32_t n = 0;
    if (const Competition* competition = fixture_ ? fixture_->GetCompetition() : nullptr) {
        n = static_cast<std::int32_t>(Competition::NumPenTakersField::Get(competition->Rules2()));
    }
    Takers home{};
    Takers away{};
    homeSheet->PickShootOutTakers(n, home.data());
    awaySheet->PickShootOutTakers(n, away.data());
    const float awayKeeperValue = KeeperValueOf(*awayKeeper);
    const float homeKeeperValue = KeeperValueOf(*homeKeeper);

    std::int32_t homeScore = 0;
    std::int32_t awayScore = 0;
    for (std::int32_t k = 0; k < kShootOutRounds; ++k) {
        const ObjectRef homeTaker = home[static_cast<std::size_t>(k)];
        if (!homeTaker.IsPlayer()) continue;
        const bool homeScored = KickScores(homeTaker, awayKeeperValue);
        if (homeScored) {
            ++homeScore;
            AddShootOutGoal(a_.HomeBlock(), 1);
        }
        MarkKick(a_, homeTaker, homeScored);

        const ObjectRef awayTaker = away[static_cast<std::size_t>(k)];
        if (!awayTaker.IsPlayer()) continue;
        const bool awayScored = KickScores(awayTaker, homeKeeperValue);
        if (awayScored && homeScore == kShootOutRounds && awayScore == kShootOutRounds - 1) {
            // The away side's fifth kick would level a 5-4: it is counted
            // as missed and the tie rule settles the shoot-out.
            MarkKick(a_, awayTaker, false);
            ApplyTieRule(a_, home, away, homeScore, awayScore);
            return;
        }
        if (awayScored) {
            ++awayScore;
            AddShootOutGoal(a_.AwayBlock(), 1);
        }
        MarkKick(a_, awayTaker, awayScored);

        const std::int32_t left = kShootOutRounds - 1 - k;
        if (homeScore != awayScore && left < std::abs(homeScore - awayScore)) return;
    }
    ApplyTieRule(a_, home, away, homeScore, awayScore);
}

}  // namespace varnok
