// The quick match's home and away balance measured on the sample world:
// every league pairing played in both orientations, on the world's sides
// and on equal sides, and the measurement reached through the world runner.

#include "tools/lib/quick_balance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "people/club.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_world_test.h"
#include "tools/lib/world_runner.h"
#include "world/club_table.h"

namespace varnok {
namespace {

class QuickBalanceTest : public test::SampleWorldTest {
protected:
    // Home and away pairings of one round: n (n - 1) for a league of n clubs.
    std::int64_t PairingsPerRound() {
        std::map<std::uint16_t, std::int64_t> clubs;
        for (std::int32_t i = 1; i < world_->Clubs().SlotCount(); ++i) {
            const Club* club = world_->Clubs().GetItem(i);
            const CompetitionDefinition* d = club ? FindDefinition(club->m_league) : nullptr;
            if (d && d->IsLeague() && d->GetCompetition()) ++clubs[club->m_league.index];
        }
        std::int64_t pairings = 0;
        for (const auto& [league, n] : clubs) pairings += n * (n - 1);
        return pairings;
    }
};

// Two rounds play every pairing twice in each set; every match is a home
// win, a draw or an away win; every fixture is projected once; a third's
// home and away control add up to 100 in every projection; and on equal
// sides the home and the away defences are the same players' values.
TEST_F(QuickBalanceTest, EveryLeaguePairingIsPlayedBothWays) {
    const std::int64_t pairings = PairingsPerRound();
    ASSERT_GT(pairings, 0);
    const QuickBalance balance = MeasureQuickBalance(*world_, 2, 20060625);
    for (const QuickBalanceFigures* f : {&balance.sample, &balance.equal}) {
        EXPECT_EQ(f->matches, 2 * pairings);
        EXPECT_EQ(f->projections, 2 * pairings);
        EXPECT_EQ(f->homeWins + f->draws + f->awayWins, f->matches);
        for (std::int32_t third = 0; third < 3; ++third) {
            EXPECT_DOUBLE_EQ(f->control[0][third] + f->control[1][third],
                             100.0 * static_cast<double>(f->projections))
                << "third " << third;
        }
    }
    EXPECT_DOUBLE_EQ(balance.equal.keeperValue[0], balance.equal.keeperValue[1]);
    EXPECT_DOUBLE_EQ(balance.equal.defenderValue[0], balance.equal.defenderValue[1]);
}

// From the pinned generator state, one round of the sample sides: the away
// sides win more often and score more although every pairing is played
// both ways. The home side's control of each third is truncated toward
// zero, and the away side gets what is left of 100, so the home means lie
// below 50 and the away means above; the away defence, weighted toward its
// keeper (0.7), is rated higher than the home defence (keeper 0.25), as the
// sample's keepers are valued above its defenders. Taken again when the
// sample world or the match rules change.
TEST_F(QuickBalanceTest, SampleSidesGiveTheAwaySideTheEdge) {
    const QuickBalance balance = MeasureQuickBalance(*world_, 1, 20060625);
    const QuickBalanceFigures& f = balance.sample;
    EXPECT_EQ(f.matches, 582);
    EXPECT_EQ(f.homeWins, 212);
    EXPECT_EQ(f.draws, 126);
    EXPECT_EQ(f.awayWins, 244);
    EXPECT_EQ(f.goals[0], 730);
    EXPECT_EQ(f.goals[1], 827);
    for (std::int32_t third = 0; third < 3; ++third) {
        EXPECT_LT(f.control[0][third], 50.0 * static_cast<double>(f.projections)) << "third " << third;
    }
    EXPECT_GT(f.defenceRating[1], f.defenceRating[0]);
    EXPECT_GT(f.keeperValue[0], f.defenderValue[0]);
}

// Through the world runner: the measurement comes after the checksum (the
// same checksum as a run without it), and its text names both sets.
TEST(QuickBalanceRunner, MeasuredAfterTheChecksum) {
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = 8;
    const WorldRunResult plain = RunWorld(options);
    ASSERT_EQ(plain.code, 0) << plain.error;
    EXPECT_TRUE(plain.quickBalanceText.empty());
    options.quickBalanceRounds = 1;
    const WorldRunResult measured = RunWorld(options);
    ASSERT_EQ(measured.code, 0) << measured.error;
    EXPECT_EQ(measured.checksum, plain.checksum);
    EXPECT_EQ(measured.quickBalanceText.rfind("quick balance, sample sides: 582 matches, ", 0), 0u)
        << measured.quickBalanceText;
    EXPECT_NE(measured.quickBalanceText.find("\nquick balance, equal sides: 582 matches, "),
              std::string::npos);
}

}  // namespace
}  // namespace varnok
