// Home and away in the quick match on the sample world: the fixture's home
// club plays as the home side from the team sheet to the league table, and
// the away club as the away side. A side swapped anywhere on that road (the
// clubs' sheets, the strengths a projection reads, the goals written back,
// the table rows) turns a mismatch the other way round in one of the two
// orientations.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/random.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "people/club.h"
#include "people/injury.h"
#include "people/player.h"
#include "people/player_database.h"
#include "tests/support/sample_world_test.h"
#include "world/club_table.h"

namespace varnok {
namespace {

class QuickHomeAway : public test::SampleWorldTest {
protected:
    // The first two clubs of one league of the sample world.
    void PickLeaguePair() {
        const Club* first = nullptr;
        for (std::int32_t i = 1; i < world_->Clubs().SlotCount(); ++i) {
            const Club* club = world_->Clubs().GetItem(i);
            const CompetitionDefinition* d = club ? FindDefinition(club->m_league) : nullptr;
            if (!d || !d->IsLeague() || !d->GetCompetition()) continue;
            if (!first) {
                first = club;
            } else if (club->m_league == first->m_league) {
                league_ = d->GetCompetition();
                strong_ = first->m_ref;
                weak_ = club->m_ref;
                return;
            }
        }
    }
    // Every attribute of every player of the club set to `value`.
    void SetSquad(ObjectRef club, std::int32_t value) {
        world_->Players().ForEach([&](Player& p) {
            if (p.GetClubRef() == club) {
                for (std::int32_t k = 0; k < 28; ++k) p.SetStoredAttribute(k, value);
            }
            return 0;
        });
    }
    // One league fixture between the two clubs played from a pinned seed
    // through the fixture's own play routine; the goals of the strong club
    // minus the weak club's. Injuries of earlier rounds are healed so that
    // every round fields the same squads.
    std::int32_t PlayOnce(bool strongAtHome, std::uint32_t seed) {
        world_->Players().ForEach([](Player& p) {
            p.GetInjury() = Injury{};
            return 0;
        });
        Fixture fixture;
        fixture.SetCompetitionIndex(league_->GetRef().index);
        fixture.SetHomeId(strongAtHome ? strong_.index : weak_.index);
        fixture.SetAwayId(strongAtHome ? weak_.index : strong_.index);
        SetGlobalRandomState(seed);
        EXPECT_EQ(fixture.Play(), 1) << "seed " << seed;
        const std::int32_t home = fixture.Goals(Fixture::kHome);
        const std::int32_t away = fixture.Goals(Fixture::kAway);
        return strongAtHome ? home - away : away - home;
    }

    Competition* league_ = nullptr;
    ObjectRef strong_;
    ObjectRef weak_;
};

// One club's squad at 85 in every attribute, the other's at 15: every line
// of the strong club controls its thirds by trunc(0.7 x 50 + 50) = 85, so it
// gets the far more shots, and its finishing of 85 against a defence of 15
// (x = 0.7) converts a chance at 0.43 while the weak club's against a
// defence of 85 converts at the floor of 0.10. It must win in both
// orientations, and the league table must credit it with exactly the wins
// the fixtures gave.
TEST_F(QuickHomeAway, StrongerClubWinsAtHomeAndAway) {
    PickLeaguePair();
    ASSERT_NE(league_, nullptr);
    SetSquad(strong_, 85);
    SetSquad(weak_, 15);
    const CompetitionTableRow* strongRow = league_->Table().GetClubRow(strong_);
    const CompetitionTableRow* weakRow = league_->Table().GetClubRow(weak_);
    ASSERT_NE(strongRow, nullptr);
    ASSERT_NE(weakRow, nullptr);
    const std::uint32_t wonBefore = strongRow->Won();
    const std::uint32_t lostBefore = weakRow->Lost();
    constexpr std::int32_t kRounds = 20;
    std::int32_t wins[2] = {0, 0};
    std::int32_t margin[2] = {0, 0};
    for (std::int32_t r = 0; r < kRounds; ++r) {
        for (std::int32_t home = 0; home < 2; ++home) {
            const std::int32_t m = PlayOnce(home == 1, static_cast<std::uint32_t>(1000 + r));
            wins[home] += m > 0 ? 1 : 0;
            margin[home] += m;
        }
    }
    EXPECT_GE(wins[1], kRounds - 2) << "strong club at home";
    EXPECT_GE(wins[0], kRounds - 2) << "strong club away";
    EXPECT_GT(margin[1], 2 * kRounds);
    EXPECT_GT(margin[0], 2 * kRounds);
    EXPECT_EQ(strongRow->Won() - wonBefore, static_cast<std::uint32_t>(wins[0] + wins[1]));
    EXPECT_EQ(weakRow->Lost() - lostBefore, static_cast<std::uint32_t>(wins[0] + wins[1]));
}

}  // namespace
}  // namespace varnok
