/*
 * Checks what one day does to a player: contract end, season reset on 1 July, month counters,
 * Tuesday payments and the closing of the week. The fixture builds a fit player at a club whose
 * league is already running, and a test then changes the one condition it is about and calls
 * PlayerDailyUpdate directly with a date and a flag for the start of a month. The weekday and
 * season rules follow the date, while the month counters follow the flag. The last test goes
 * through the table, which decides whether the day runs and for whom.
 */
#include "people/player_daily.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/packed_date.h"
#include "base/random.h"
#include "people/player.h"
#include "people/player_database.h"
#include "tests/people/fake_career_services.h"
#include "tests/people/people_world.h"
#include "world/game_clock.h"

namespace varnok {
namespace {

constexpr std::uint32_t kYear = kMinutesPerYear;
constexpr ObjectRef kClub{4, ObjectType::kClub};
constexpr ObjectRef kLeague{2, 21};
constexpr ObjectRef kPlayerRef{321, ObjectType::kPlayer};

std::uint32_t Minutes(std::uint32_t year, std::uint32_t month, std::uint32_t day) {
    return PackedDate::Make(year, month, day).ToMinutes();
}

class DailyTest : public ::testing::Test {
protected:
    void TearDown() override { SetGlobalRandomState(kInitialGlobalRandomState); }

    // A fit, uninjured 25-year-old at the test club (strength 60), whose
    // contract runs two more years; the club's league started its season a
    // month ago.
    void Make(Player& p, std::uint32_t now, bool human = false) {
        // The clock comes first, so that the world and the now passed to the update agree while
        // the club, contract and birth date are set up.
        world_.SetNow(now);
        p.Person::SetRef(kPlayerRef);
        p.SetActive(1);
        p.SetPositionCode(11);
        p.SetBaseAbility(60);
        p.SetStoredAttribute(Player::kAttributePotential, 60);
        p.SetStoredAttribute(Player::kAttributeFitness, 100);
        p.Person::SetBirthDate(now - 25u * kYear - 30u * 1440u);
        services_.AddCareerClub(kClub, 60, 3, human, kLeague);
        services_.AddDefinition(kLeague, 1);
        // Set after AddDefinition, on the entry that call made. The weekly step compares this date
        // with now, so a start 30 days back means the season is under way.
        services_.definitions[test::FakeCareerServices::Key(kLeague)].seasonStart = now - 30u * 1440u;
        p.Person::SetClub(kClub);
        p.SetContractEnd(now + 2 * kYear);
        services_.AddPlayer(p);
    }

    test::PeopleWorld world_{{}, {}};
    test::FakeCareerServices services_;
};

// A contract that has ended: released at a club of 21 fit players, renewed at
// one of 20.
TEST_F(DailyTest, AnEndedContractIsRenewedWithTwentyFitPlayersAndEndsWithTwentyOne) {
    const std::uint32_t now = Minutes(2007, 3, 6);
    for (std::int32_t fit : {20, 21}) {
        Player p;
        Make(p, now);
        // Ended one day ago. The club is run by the computer, so the update itself must choose
        // between renewal and release, and the number of fit players is the sole difference
        // between the two passes.
        p.SetContractEnd(now - 1440u);
        services_.fitPlayers[test::FakeCareerServices::Key(kClub)] = fit;
        PlayerDailyUpdate(p, now, false);
        if (fit == 20) {
            // Tests the released bits alone, since a renewed player's status may carry others.
            EXPECT_NE(p.GetTransferStatus() & kStatusReleased, kStatusReleased) << fit;
            EXPECT_GT(p.GetContractEnd(), now) << fit;
        } else {
            EXPECT_EQ(p.GetTransferStatus(), kStatusReleased) << fit;
            EXPECT_EQ(p.GetContractEnd(), 0u) << fit;
        }
    }
}

TEST_F(DailyTest, FirstOfJulyClearsTheSeasonAndNobodyRetiresBefore2007) {
    const std::uint32_t now = Minutes(2006, 7, 1);
    Player p;
    Make(p, now);
    // Old, poor and without appearances would retire early from 2007 on.
    p.Person::SetBirthDate(now - 36u * kYear);
    p.SetStoredAttribute(Player::kAttributePotential, 30);
    p.SetDomesticGoals(9);
    p.SetEuropeanGoals(2);
    p.SetDomesticAppearances(20);
    p.SetEuropeanAppearances(3);
    p.SetOverFourteenAppearances(1);
    p.SetMorale(70);
    p.SetWeekRatingSum(700);
    p.SetEuropeanRatingSum(900);
    p.SetWeekMatchCount(2);
    p.SetMonthDomesticMatches(3);
    p.SetDomesticRatingsWord(0x12345);
    const std::uint32_t birth = p.GetBirthDate();
    // The month flag is false although the date is the first of a month. The month's match count
    // is still expected to be zero below, because the season reset goes by the date in now and
    // clears it too.
    PlayerDailyUpdate(p, now, false);
    EXPECT_EQ(p.GetBirthDate(), birth);
    // Only morale (drifted by at most two) stays in the season word.
    EXPECT_EQ(p.GetSeasonWord() & ~(0x7Fu << 24), 0u);
    EXPECT_NEAR(p.GetMorale(), 70, 2);
    EXPECT_EQ(p.GetWeekRatingSum(), 0);
    EXPECT_EQ(p.GetEuropeanRatingSum(), 0);
    EXPECT_EQ(p.GetWeekMatchCount(), 0);
    EXPECT_EQ(p.GetMonthDomesticMatches(), 0);
    EXPECT_EQ(p.GetDomesticRatingsWord(), 0u);
}

TEST_F(DailyTest, AMonthWithoutMatchesClearsItsBitAndItsAverage) {
    const std::uint32_t now = Minutes(2007, 3, 1);
    Player p;
    Make(p, now);
    p.SetPlayedTwoLastMonth(1);
    p.SetLastMonthAverage(650);
    p.SetMonthDomesticMatches(0);
    p.SetMonthDomesticRatingSum(0);
    PlayerDailyUpdate(p, now, true);
    EXPECT_EQ(p.GetPlayedTwoLastMonth(), 0);
    // With no matches the average becomes 0 instead of being divided by zero or kept at the old
    // 650.
    EXPECT_EQ(p.GetLastMonthAverage(), 0);

    // Three matches rated 6.00, 7.00 and 8.00: an average of 700.
    p.SetMonthDomesticMatches(3);
    p.SetMonthDomesticRatingSum(2100);
    PlayerDailyUpdate(p, now, true);
    EXPECT_EQ(p.GetPlayedTwoLastMonth(), 1);
    // Ratings are summed in hundredths: 2100 / 3 = 700. Sum and count are then cleared together,
    // so that the new month starts from nothing.
    EXPECT_EQ(p.GetLastMonthAverage(), 700);
    EXPECT_EQ(p.GetMonthDomesticRatingSum(), 0);
    EXPECT_EQ(p.GetMonthDomesticMatches(), 0);
}

TEST_F(DailyTest, ATemporaryStatusEndsAtTheThirdMonthChange) {
    const std::uint32_t now = Minutes(2007, 3, 1);
    Player p;
    Make(p, now);
    p.StoreTransferStatus(kStatusTemporary | kStatusNormal);
    p.SetHoldMonths(3);
    p.SetMonthCountdown(2);
    p.SetSettlingMonths(1);
    // The flag alone marks a new month, so repeating the call with the same date counts as another
    // one. The hold runs 3, 2, 1, 0 over three calls.
    PlayerDailyUpdate(p, now, true);
    EXPECT_EQ(p.GetHoldMonths(), 2);
    EXPECT_EQ(p.GetMonthCountdown(), 1);
    EXPECT_EQ(p.GetSettlingMonths(), 0);
    PlayerDailyUpdate(p, now, true);
    EXPECT_EQ(p.GetTransferStatus(), kStatusTemporary | kStatusNormal);
    // The hold reaches 0 on this call and the temporary bit goes with it, leaving the status that
    // lay beneath. The other countdown got to 0 one call earlier and must stay there, not run
    // below zero.
    PlayerDailyUpdate(p, now, true);
    EXPECT_EQ(p.GetHoldMonths(), 0);
    EXPECT_EQ(p.GetTransferStatus(), kStatusNormal);
    EXPECT_EQ(p.GetMonthCountdown(), 0);
    // Days that begin no month leave the counters alone.
    p.SetHoldMonths(2);
    PlayerDailyUpdate(p, now, false);
    EXPECT_EQ(p.GetHoldMonths(), 2);
}

// Loyalty payments: only on Tuesdays (6 March 2007 is one) and only at a
// club a human manages.
TEST_F(DailyTest, LoyaltyIsPaidOnTuesdaysAtHumanClubsOnly) {
    struct Case {
        std::uint32_t day;
        bool human;
        bool paid;
    };
    const Case cases[] = {{6, true, true}, {7, true, false}, {6, false, false}};
    for (const Case& c : cases) {
        const std::uint32_t now = Minutes(2007, 3, c.day);
        Player p;
        // The set of human clubs outlives a pass of the loop, and the third case needs the same
        // club to be run by the computer.
        services_.humanClubs.clear();
        Make(p, now, c.human);
        p.SetLoyaltyPayments(2);
        p.SetCachedValue(150000);
        services_.log.clear();
        PlayerDailyUpdate(p, now, false);
        EXPECT_EQ(services_.LogOf("pay").size(), c.paid ? 1u : 0u) << c.day << c.human;
        EXPECT_EQ(p.GetLoyaltyPayments(), c.paid ? 1 : 2) << c.day << c.human;
        if (c.paid) {
            // The payment goes to club 4 and carries the cached value of 150000; one payment is
            // used up, so 2 becomes 1.
            EXPECT_EQ(services_.LogOf("pay")[0], "pay 4 150000 49");
        }
    }
}

TEST_F(DailyTest, TuesdaysCloseTheWeekOnceTheLeagueHasStarted) {
    const std::uint32_t tuesday = Minutes(2007, 3, 6);
    Player p;
    Make(p, tuesday);
    p.SetWeekMatchCount(2);
    p.SetWeekRatingSum(1300);
    // 1300 over two matches closes the week at 650, after which sum and count start again.
    PlayerDailyUpdate(p, tuesday, false);
    EXPECT_EQ(p.GetLastWeekAverage(), 650);
    EXPECT_EQ(p.GetWeekRatingSum(), 0);
    EXPECT_EQ(p.GetWeekMatchCount(), 0);
    // Before the league's season has started the week stays open.
    services_.definitions[test::FakeCareerServices::Key(kLeague)].seasonStart = tuesday + 1440u;
    p.SetWeekMatchCount(1);
    p.SetWeekRatingSum(600);
    PlayerDailyUpdate(p, tuesday, false);
    EXPECT_EQ(p.GetLastWeekAverage(), 650);
    EXPECT_EQ(p.GetWeekMatchCount(), 1);
}

// The table runs its players only on a new day, each active one.
TEST(PlayerTableDay, OnlyNewDaysAndActivePlayersRun) {
    test::PeopleWorld world({}, {});
    GameWorld& w = world.World();
    ASSERT_EQ(w.Players().Create(), 0);
    for (std::int32_t index : {1, 2}) {
        ASSERT_EQ(w.Players().AddAt(index), index);
        Player& p = *w.Players().GetItem(index);
        p.Person::SetRef(ObjectRef(static_cast<std::uint16_t>(index), ObjectType::kPlayer));
        p.SetActive(index == 1 ? 1 : 0);
        p.SetMorale(50);
        // Released and without a club, the player has no contract, payment or league week to deal
        // with, which leaves the daily draws as the visible effect.
        p.StoreTransferStatus(kStatusReleased);
        p.SetStoredAttribute(Player::kAttributeFitness, 100);
    }
    GameClock clock;
    clock.SetMinutes(Minutes(2007, 3, 7));
    const std::uint32_t state = GlobalRandomState();
    EXPECT_EQ(w.Players().DailyUpdate(clock, 0), 0);
    EXPECT_EQ(GlobalRandomState(), state);
    // One full day moves the clock to Thursday 8 March 2007 and makes it report a new day; setting
    // the minutes did not.
    clock.Advance(1440);
    ASSERT_TRUE(clock.IsNewDay());
    EXPECT_EQ(w.Players().DailyUpdate(clock, 0), 0);
    // The active player drew (illness, morale); the other did nothing.
    EXPECT_NE(GlobalRandomState(), state);
    EXPECT_EQ(w.Players().GetItem(2)->GetMorale(), 50);
    // This test does not use the fixture, so it restores the global random state itself.
    SetGlobalRandomState(kInitialGlobalRandomState);
}

}  // namespace
}  // namespace varnok
