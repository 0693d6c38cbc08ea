// A season of the sample world with the user at club 1, run by the world
// runner: the contracts of the user's players pay their wages and the
// bonuses his matches earn, and a clause the matches count up is paid.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/contract_list.h"
#include "economy/finance_ledger.h"
#include "economy/player_contract.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/user_manager.h"
#include "tests/support/sample_data.h"
#include "tools/lib/world_runner.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::test {
namespace {

constexpr std::int32_t kUserClubIndex = 1;
// Buckets of the user's books: wages, match bonuses, fees paid.
constexpr std::size_t kWagesBucket = 17;
constexpr std::size_t kBonusBucket = 18;
constexpr std::size_t kFeePaidBucket = 20;

std::int32_t SeasonBucket(const FinanceLedger& ledger, std::size_t bucket) {
    return ledger.buckets[FinanceLedger::kThisSeason][bucket];
}

// 200 days from 25 June 2006: wages every week, and the league matches
// from August on count goals, clean sheets and appearances into the
// contracts. The first day gives the best player's contract a clause of
// 10 % of his fee after one appearance, which his matches then pay.
TEST(UserContractsWorldTest, TheUserClubPaysWagesBonusesAndClauses) {
    WorldRunOptions options;
    options.dataDir = SampleDataFolder();
    options.seed = 8;
    options.days = 200;
    options.userClub = kUserClubIndex;
    std::int32_t wages = 0;
    std::int32_t bonuses = 0;
    std::int32_t feesPaid = 0;
    std::int32_t contractsPaying = 0;
    ObjectRef clauseHolder;
    std::int32_t clauseFee = 0;
    bool clausePaid = false;
    const auto contractOf = [](GameWorld& world, ObjectRef player) -> PlayerContract* {
        Contract* contract = world.Contracts().FindPlayerContract(player);
        return contract && contract->GetKind() == kPlayerContractKind ? static_cast<PlayerContract*>(contract)
                                                                      : nullptr;
    };
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) -> std::string {
        const UserManager* user = CurrentUserManager();
        if (!user) return "no user";
        // The user's match of the day waits for him: he has it played, as
        // the match screen's quick result does.
        if (FixtureSystem* fixtures = world.Competitions().GetFixtureSystem()) {
            RefList due;
            FixtureFilter today;
            today.out = &due;
            today.club = ObjectRef(kUserClubIndex, ObjectType::kClub);
            today.to = world.Clock().GetMinutes();
            fixtures->ListFixtures(today);
            for (const ObjectRef& ref : due) {
                Fixture* fixture = fixtures->GetFixture(ref);
                if (fixture && !fixture->IsPlayed()) fixture->Play();
            }
        }
        wages = std::max(wages, SeasonBucket(user->ledger, kWagesBucket));
        bonuses = std::max(bonuses, SeasonBucket(user->ledger, kBonusBucket));
        feesPaid = std::max(feesPaid, SeasonBucket(user->ledger, kFeePaidBucket));
        if (clauseHolder.IsNull()) {
            // The best player of the squad: he plays the matches.
            const Club* club = refs::ToClub(ObjectRef(kUserClubIndex, ObjectType::kClub));
            const Player* best = nullptr;
            for (const ObjectRef& member : club->GetRoster()->Members()) {
                const Player* player = member.IsPlayer() ? refs::ToPlayer(member) : nullptr;
                if (!player) continue;
                if (player->GetContractFlags() == 1) ++contractsPaying;
                if (!best || player->CurrentRating() > best->CurrentRating()) best = player;
            }
            PlayerContract* contract = best ? contractOf(world, best->GetRef()) : nullptr;
            if (!contract || contract->GetFee() <= 0) return "no contract with a fee";
            clauseHolder = best->GetRef();
            clauseFee = contract->GetFee();
            contract->SetClause1(10, 1);
        } else if (const PlayerContract* contract = contractOf(world, clauseHolder)) {
            if ((contract->GetFlags() & PlayerContract::kClause1Set) == 0) clausePaid = true;
        }
        return {};
    };
    const WorldRunResult result = RunWorld(options);
    ASSERT_EQ(result.code, 0) << result.error;
    EXPECT_EQ(result.daysRun, 200);
    EXPECT_GT(contractsPaying, 11);
    EXPECT_GT(wages, 0);
    EXPECT_GT(bonuses, 0);
    EXPECT_TRUE(clausePaid);
    EXPECT_GE(feesPaid, clauseFee / 10);
}

}  // namespace
}  // namespace varnok::test
