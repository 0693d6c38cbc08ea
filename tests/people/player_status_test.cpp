#include "people/player_status.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/random.h"
#include "base/time_units.h"
#include "people/player.h"
#include "tests/people/fake_career_services.h"
#include "tests/people/people_world.h"
#include "tests/support/random_states.h"

namespace varnok {
namespace {

constexpr std::uint32_t kYear = kMinutesPerYear;
constexpr ObjectRef kClub{4, ObjectType::kClub};
constexpr ObjectRef kPlayerRef{321, ObjectType::kPlayer};

using varnok::test::FirstState;

class StatusTest : public ::testing::Test {
protected:
    void SetUp() override { world_.SetNow(PackedDate::Make(2007, 3, 6).ToMinutes()); }
    void TearDown() override { SetGlobalRandomState(kInitialGlobalRandomState); }

    // An active 25-year-old at the test club (strength 60, wealth 3).
    void Make(Player& p, std::uint16_t status, bool human = false) {
        p.Person::SetRef(kPlayerRef);
        p.SetActive(1);
        p.SetPositionCode(11);
        p.SetBaseAbility(60);
        p.SetStoredAttribute(Player::kAttributePotential, 70);
        p.Person::SetBirthDate(CurrentGameMinutes() - 25u * kYear - 30u * 1440u);
        services_.AddCareerClub(kClub, 60, 3, human);
        p.Person::SetClub(kClub);
        p.StoreTransferStatus(status);
        services_.AddPlayer(p);
    }

    test::PeopleWorld world_{{}, {}};
    test::FakeCareerServices services_;
};

// Every guard of the status change keeps the status as it is, and the two
// draws are taken all the same.
TEST_F(StatusTest, GuardedPlayersKeepTheirStatusAndStillTakeTwoDraws) {
    struct Case {
        const char* name;
        std::uint16_t status;
        std::uint16_t value;
        void (*prepare)(Player&, test::FakeCareerServices&);
    };
    auto nothing = [](Player&, test::FakeCareerServices&) {};
    const Case cases[] = {
        {"released stays released", kStatusReleased, kStatusNormal, nothing},
        {"released refuses a listing", kStatusReleased, kStatusListedByClub, nothing},
        {"frozen", kStatusFrozen | kStatusNormal, kStatusListedPlayingTime, nothing},
        {"loan club set", kStatusNormal, kStatusListedByClub,
         [](Player& p, test::FakeCareerServices&) { p.SetLoanClub(9); }},
        {"generated", kStatusNormal, kStatusListedByClub,
         [](Player& p, test::FakeCareerServices&) { p.SetGenerated(1); }},
        {"transfer record in state 16", kStatusNormal, kStatusListedByClub,
         [](Player& p, test::FakeCareerServices& s) {
             s.transferStates[test::FakeCareerServices::Key(p.GetRef())] = 16;
         }},
        {"running-out contract refuses a listing", kStatusContractEnding, kStatusListedByClub, nothing},
        {"running-out contract with a loan marker refuses a release", kStatusContractEnding, kStatusReleased,
         [](Player& p, test::FakeCareerServices&) { p.SetLoanMarker(1); }},
        {"on-loan status refuses a listing", kStatusOnLoan, kStatusListedByClub, nothing},
        {"on-loan status refuses a loan listing", kStatusOnLoan, kStatusLoanListedByClub, nothing},
        {"an unknown value", kStatusNormal, 5, nothing},
    };
    for (const Case& c : cases) {
        Player p;
        Make(p, c.status);
        c.prepare(p, services_);
        SetGlobalRandomState(777);
        SetTransferStatus(p, c.value);
        EXPECT_EQ(p.GetTransferStatus(), c.status) << c.name;
        // Two steps from 777, worked out with the minimal-standard step.
        EXPECT_EQ(GlobalRandomState(), MinStdStep(MinStdStep(777))) << c.name;
        services_.transferStates.clear();
    }
}

// What each value does to a content player with two hold months left.
TEST_F(StatusTest, EachValueSetsItsStatusHoldMonthsAndBids) {
    struct Case {
        std::uint16_t before;
        std::uint16_t value;
        std::uint16_t after;
        std::int32_t holdMonths;
        bool bidWalk;
    };
    const Case cases[] = {
        {kStatusListedByClub, kStatusNormal, kStatusNormal, 2, false},
        // (0x12 & 0xB00E) | 4: the listing gives way to the unrest.
        {kStatusListedByClub | kStatusUnsettledAboveClub, kStatusUnsettledPlayingTime, 0x6, 0, false},
        {kStatusContractEnding | kStatusNormal, kStatusUnsettledOther, kStatusContractEnding | kStatusNormal,
         2, false},
        // (0x13 & 0xB00F) | 0x2000
        {0x13, kStatusTemporary, 0x2003, 3, false},
        {kStatusNormal, kStatusOnLoan, kStatusOnLoan, 2, false},
        {kStatusNormal, kStatusListedByClub, kStatusListedByClub, 0, true},
        {kStatusUnsettledAboveClub, kStatusTransferRequest, kStatusTransferRequest, 0, true},
        {kStatusNormal, kStatusListedPlayingTime, kStatusListedPlayingTime, 0, true},
        {kStatusNormal, kStatusListedOther, kStatusListedOther, 0, true},
        {kStatusNormal, kStatusLoanListedByClub, kStatusLoanListedByClub, 0, false},
        {kStatusNormal, kStatusLoanListedPlayingTime, kStatusLoanListedPlayingTime, 0, false},
        {kStatusNormal, kStatusContractEnding, kStatusContractEnding, 2, true},
        // A player whose status says he is on loan takes the unsettled bits.
        {kStatusOnLoan, kStatusUnsettledPlayingTime, kStatusOnLoan | kStatusUnsettledPlayingTime, 0, false},
    };
    for (const Case& c : cases) {
        Player p;
        Make(p, c.before);
        p.SetHoldMonths(2);
        services_.log.clear();
        // A state whose fifth-draw news check never posts does not matter
        // here: the news are left to their own test.
        SetTransferStatus(p, c.value);
        EXPECT_EQ(p.GetTransferStatus(), c.after) << c.before << " <- " << c.value;
        EXPECT_EQ(p.GetHoldMonths(), c.holdMonths) << c.before << " <- " << c.value;
        EXPECT_EQ(services_.LogOf("bid walk").size(), c.bidWalk ? 1u : 0u) << c.before << " <- " << c.value;
    }
}

TEST_F(StatusTest, APlayerOnLoanCanBeMadeUnsettledButNotListed) {
    Player p;
    Make(p, kStatusOnLoan);
    p.SetLoanClub(9);
    SetTransferStatus(p, kStatusUnsettledOther);
    EXPECT_EQ(p.GetTransferStatus(), kStatusOnLoan | kStatusUnsettledOther);
    for (std::uint16_t value :
         {kStatusListedByClub, kStatusLoanListedPlayingTime, kStatusNormal, kStatusReleased}) {
        SetTransferStatus(p, value);
        EXPECT_EQ(p.GetTransferStatus(), kStatusOnLoan | kStatusUnsettledOther) << value;
    }
}

TEST_F(StatusTest, SettingTheTemporaryStatusTwiceKeepsThreeHoldMonths) {
    Player p;
    Make(p, kStatusNormal);
    SetTransferStatus(p, kStatusTemporary);
    SetTransferStatus(p, kStatusTemporary);
    EXPECT_EQ(p.GetHoldMonths(), 3);
    EXPECT_EQ(p.GetTransferStatus(), kStatusTemporary | kStatusNormal);
}

TEST_F(StatusTest, AReleaseEndsTheContractAndTheRosterPlaceAndThenHoldsForGood) {
    Player p;
    Make(p, kStatusNormal | kStatusUnsettledAboveClub);
    p.SetBetterThanTeam(1);
    p.SetContractEnd(CurrentGameMinutes() + 2 * kYear);
    SetTransferStatus(p, kStatusReleased);
    EXPECT_EQ(p.GetTransferStatus(), kStatusReleased);
    EXPECT_EQ(p.GetBetterThanTeam(), 0);
    EXPECT_EQ(p.GetContractEnd(), 0u);
    // 2^32 - 525,600: the unsigned rule puts renewal talks out of reach.
    EXPECT_EQ(p.GetContractTalkDate(), 4294441696u);
    EXPECT_EQ(services_.LogOf("roster drop").size(), 1u);
    for (std::uint16_t value :
         {kStatusNormal, kStatusListedByClub, kStatusUnsettledAboveClub, kStatusOnLoan}) {
        SetTransferStatus(p, value);
        EXPECT_EQ(p.GetTransferStatus(), kStatusReleased) << value;
    }
}

TEST_F(StatusTest, ARunningOutContractGivesWayToAReleaseWithoutLoanMarker) {
    Player p;
    Make(p, kStatusContractEnding);
    SetTransferStatus(p, kStatusReleased);
    EXPECT_EQ(p.GetTransferStatus(), kStatusReleased);
}

// The board's messages at a human club: with as many listed players as the
// second draw asks (4..6) the "too many listed" message comes once; with as
// many as the first (2..4) and a manager there for over 90 days the advice
// about a listing comes once.
TEST_F(StatusTest, AHumanClubHearsFromTheBoardAboutItsListedPlayers) {
    Player p;
    Make(p, kStatusNormal, true);
    services_.statusCounts[test::FakeCareerServices::Key(kClub)] = 5;
    // t2 = 5 and no news draw (fifth draw not 0): r1 any, r2 mod 3 = 1.
    const std::uint32_t tooMany = FirstState([](std::uint32_t s) {
        const std::uint32_t r1 = MinStdStep(s), r2 = MinStdStep(r1), r3 = MinStdStep(r2);
        return r1 % 3 + 2 != 5 && r2 % 3 + 4 == 5 && r3 % 5 != 0;
    });
    SetGlobalRandomState(tooMany);
    SetTransferStatus(p, kStatusListedPlayingTime);
    ASSERT_EQ(services_.PostedIds(), (std::vector<std::int32_t>{422}));
    EXPECT_EQ(services_.posted[0].subject, ObjectRef(0, 34));
    EXPECT_EQ(services_.countedMasks, (std::vector<std::uint32_t>{kStatusListedPlayingTime}));
    // The message already waits in the inbox: not again.
    p.StoreTransferStatus(kStatusNormal);
    SetGlobalRandomState(tooMany);
    SetTransferStatus(p, kStatusListedPlayingTime);
    EXPECT_EQ(services_.PostedIds().size(), 1u);

    // The advice: t1 = 3, t2 not 3 (it never is), manager there 91 days.
    services_.posted.clear();
    services_.statusCounts[test::FakeCareerServices::Key(kClub)] = 3;
    services_.facts[test::FakeCareerServices::Key(kClub)].managerArrivedAt =
        CurrentGameMinutes() - 91u * 1440u;
    const std::uint32_t advice = FirstState([](std::uint32_t s) {
        const std::uint32_t r1 = MinStdStep(s);
        return r1 % 3 + 2 == 3;
    });
    p.StoreTransferStatus(kStatusNormal);
    SetGlobalRandomState(advice);
    SetTransferStatus(p, kStatusListedByClub);
    ASSERT_EQ(services_.PostedIds(), (std::vector<std::int32_t>{1084}));
    EXPECT_EQ(services_.posted[0].args[0], kPlayerRef);
    // A manager of 90 days exactly gets no advice.
    services_.posted.clear();
    services_.facts[test::FakeCareerServices::Key(kClub)].managerArrivedAt =
        CurrentGameMinutes() - 90u * 1440u;
    p.StoreTransferStatus(kStatusNormal);
    SetGlobalRandomState(advice);
    SetTransferStatus(p, kStatusListedByClub);
    EXPECT_TRUE(services_.PostedIds().empty());
}

// The news after a change, on a 1-in-5 draw, by the bits the status holds.
TEST_F(StatusTest, NewsOfAnUnsettledOrListedPlayer) {
    const std::uint32_t news =
        FirstState([](std::uint32_t s) { return MinStdStep(MinStdStep(MinStdStep(s))) % 5 == 0; });
    struct Case {
        std::uint16_t before;
        std::uint16_t value;
        bool human;
        std::int32_t posted;  // 0 = none
    };
    const Case cases[] = {
        {kStatusNormal, kStatusUnsettledAboveClub, false, 151},
        {kStatusNormal, kStatusUnsettledAboveClub, true, 0},
        {kStatusNormal, kStatusTransferRequest, false, 153},
        {kStatusNormal, kStatusUnsettledPlayingTime, true, 156},
        {kStatusNormal, kStatusListedPlayingTime, false, 159},
        {kStatusNormal, kStatusListedByClub, false, 0},
        {kStatusNormal, kStatusLoanListedByClub, false, 0},
    };
    for (const Case& c : cases) {
        Player p;
        Make(p, c.before, c.human);
        services_.humanClubs.clear();
        if (c.human) services_.humanClubs[test::FakeCareerServices::Key(kClub)] = true;
        services_.posted.clear();
        SetGlobalRandomState(news);
        SetTransferStatus(p, c.value);
        const std::vector<std::int32_t> expected =
            c.posted ? std::vector<std::int32_t>{c.posted} : std::vector<std::int32_t>{};
        // The human cases also count the club's players; no board message
        // comes with the counts left at 0.
        EXPECT_EQ(services_.PostedIds(), expected) << c.value << (c.human ? " human" : "");
    }
}

TEST_F(StatusTest, RandomStatusNewsPicksFromItsPairs) {
    // Status 2 with a hit of the first draw (mod 100 < 3) and pair 3: 165.
    const std::uint32_t first = FirstState([](std::uint32_t s) {
        const std::uint32_t r1 = MinStdStep(s), r2 = MinStdStep(r1);
        return r1 % 100 < 3 && r2 % 6 == 3;
    });
    Player p;
    Make(p, kStatusUnsettledAboveClub);
    SetGlobalRandomState(first);
    RandomStatusNews(p);
    EXPECT_EQ(services_.PostedIds(), (std::vector<std::int32_t>{165}));
    // The same draws for a transfer request give the pair's second: 181.
    services_.posted.clear();
    p.StoreTransferStatus(kStatusTransferRequest);
    SetGlobalRandomState(first);
    RandomStatusNews(p);
    EXPECT_EQ(services_.PostedIds(), (std::vector<std::int32_t>{181}));
    // Status 64: the second choice (mod 100 <= 4, pair 2): 185.
    const std::uint32_t second = FirstState([](std::uint32_t s) {
        const std::uint32_t r1 = MinStdStep(s), r2 = MinStdStep(r1);
        return r1 % 100 <= 4 && r2 % 4 == 2;
    });
    services_.posted.clear();
    p.StoreTransferStatus(kStatusListedPlayingTime);
    SetGlobalRandomState(second);
    RandomStatusNews(p);
    EXPECT_EQ(services_.PostedIds(), (std::vector<std::int32_t>{185}));
    // A content player draws nothing and hears nothing.
    services_.posted.clear();
    p.StoreTransferStatus(kStatusNormal);
    SetGlobalRandomState(first);
    RandomStatusNews(p);
    EXPECT_TRUE(services_.PostedIds().empty());
    EXPECT_EQ(GlobalRandomState(), first);
}

// Ages outside 22..29 never draw for unrest; a season gone well asks for
// nothing, so no draw is taken at all.
TEST_F(StatusTest, TwentyOneAndThirtyYearOldsNeverDrawForUnrest) {
    for (std::uint32_t age : {21u, 30u}) {
        Player p;
        Make(p, kStatusNormal);
        p.Person::SetBirthDate(CurrentGameMinutes() - age * kYear - 30u * 1440u);
        p.SetRelativeRating(25);
        SetGlobalRandomState(4242);
        WeeklyMood(p, 3);
        EXPECT_EQ(GlobalRandomState(), 4242u) << age;
        EXPECT_EQ(p.GetRelativeRating(), 25) << age;
        EXPECT_EQ(p.GetTransferStatus(), kStatusNormal) << age;
    }
}

// The unrest draw hits: the relative rating moves by the change, and the
// new rating decides.
TEST_F(StatusTest, UnrestMovesTheRelativeRatingAndTheStatus) {
    // rel 10 -> 20 % band: a draw mod 100 below 20, then nothing else drawn
    // on the way down.
    const std::uint32_t hit = FirstState([](std::uint32_t s) { return MinStdStep(s) % 100 < 20; });
    struct Case {
        std::uint16_t before;
        std::int8_t change;
        std::int8_t rel;
        std::uint16_t after;
    };
    const Case cases[] = {
        // Down to 5: the unrest lapses; a listed value stays.
        {kStatusUnsettledAboveClub, -5, 5, kStatusNormal},
        {kStatusUnsettledAboveClub | kStatusListedByClub, -5, 5, kStatusListedByClub},
        // A transfer request at a computer club lapses too.
        {kStatusTransferRequest, -5, 5, kStatusNormal},
        // Still 8 or more: a content player becomes unsettled.
        {kStatusNormal, 2, 12, kStatusUnsettledAboveClub},
    };
    for (const Case& c : cases) {
        Player p;
        Make(p, c.before);
        p.SetRelativeRating(10);
        SetGlobalRandomState(hit);
        WeeklyMood(p, c.change);
        EXPECT_EQ(p.GetRelativeRating(), c.rel) << c.before;
        EXPECT_EQ(p.GetTransferStatus(), c.after) << c.before;
    }
    // Settling in: the rating moves, the status does not.
    Player p;
    Make(p, kStatusUnsettledAboveClub);
    p.SetRelativeRating(10);
    p.SetSettlingMonths(2);
    SetGlobalRandomState(hit);
    WeeklyMood(p, -5);
    EXPECT_EQ(p.GetRelativeRating(), 5);
    EXPECT_EQ(p.GetTransferStatus(), kStatusUnsettledAboveClub);
}

TEST_F(StatusTest, AGoodPlayerAtAClubWhoseSeasonWentWrongAsksForATransfer) {
    Player p;
    Make(p, kStatusNormal);
    services_.facts[test::FakeCareerServices::Key(kClub)].seasonState = 2;
    services_.facts[test::FakeCareerServices::Key(kClub)].teamStrength = 60;
    p.SetRelativeRating(0);
    // No unrest band at rel 0: the first draws are mod 3 = 0, then odd.
    const std::uint32_t ask = FirstState([](std::uint32_t s) {
        const std::uint32_t r1 = MinStdStep(s), r2 = MinStdStep(r1);
        return r1 % 3 == 0 && (r2 & 1u) != 0;
    });
    SetGlobalRandomState(ask);
    WeeklyMood(p, 0);
    EXPECT_EQ(p.GetTransferStatus(), kStatusTransferRequest);
    EXPECT_EQ(services_.LogOf("bid walk").size(), 1u);
    // The same at a club a human manages: no request.
    Player q;
    Make(q, kStatusNormal, true);
    services_.facts[test::FakeCareerServices::Key(kClub)].seasonState = 2;
    SetGlobalRandomState(ask);
    WeeklyMood(q, 0);
    EXPECT_EQ(q.GetTransferStatus(), kStatusNormal);
}

// The world's services change the status through the same rule.
TEST(StatusServices, TheDefaultServicesChangeTheStatusForReal) {
    Player p;
    p.Person::SetRef(kPlayerRef);
    p.StoreTransferStatus(kStatusNormal);
    GetPlayerServices().ChangeTransferStatus(p, kStatusLoanListedByClub);
    EXPECT_EQ(p.GetTransferStatus(), kStatusLoanListedByClub);
    p.SetGenerated(1);
    GetPlayerServices().ChangeTransferStatus(p, kStatusNormal);
    EXPECT_EQ(p.GetTransferStatus(), kStatusLoanListedByClub);
    SetGlobalRandomState(kInitialGlobalRandomState);
}

}  // namespace
}  // namespace varnok
