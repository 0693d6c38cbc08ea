/*
 * Pins down how a player's career moves with age: the bonus, peak, decline and potential rules as
 * tables, then the season-end step that applies them, and last retirement, which turns the same
 * record into a teenager. A test builds a Player through the fixture, places his birth date
 * relative to the world clock, runs one career function and reads the outcome from the player, the
 * fake services' log and posted news, and the global random state. That state matters as much as
 * the player: where a test checks it, one draw too many or too few is a failure.
 */
#include "people/player_career.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/packed_date.h"
#include "base/random.h"
#include "people/player.h"
#include "tests/people/fake_career_services.h"
#include "tests/people/people_world.h"
#include "tests/support/random_states.h"

namespace varnok {
namespace {

constexpr std::uint32_t kYear = kMinutesPerYear;
// With this seed byte an outfield player peaks at 25, declines from 30 and
// retires at 35; a goalkeeper peaks at 28, declines from 31, retires at 36.
constexpr std::int32_t kSeed = 8;
constexpr std::uint8_t kMidfielder = 11;
constexpr std::uint8_t kGoalkeeper = 5;
constexpr ObjectRef kClub{4, ObjectType::kClub};
constexpr ObjectRef kLeague{2, 21};
constexpr ObjectRef kPlayerRef{321, ObjectType::kPlayer};

std::uint32_t Minutes(std::uint32_t year, std::uint32_t month, std::uint32_t day) {
    return PackedDate::Make(year, month, day).ToMinutes();
}

// Advances a state n times without touching the global stream, so a test can name the exact number
// of draws a call must take: Steps(seed, 3) is what the global state has to be after three draws
// from seed.
std::uint32_t Steps(std::uint32_t state, int n) {
    for (int i = 0; i < n; ++i) state = MinStdStep(state);
    return state;
}

using varnok::test::FirstState;

class CareerTest : public ::testing::Test {
protected:
    // The random state is shared by the whole process, so it goes back to its initial value here;
    // otherwise the seeds set in one test would decide the draws of the next.
    void TearDown() override { SetGlobalRandomState(kInitialGlobalRandomState); }

    // A midfielder of the test seed, base 50, potential 80, with no recorded
    // age, aged `years` (and a month) now.
    void Make(Player& p, std::int32_t years, std::uint8_t position = kMidfielder) {
        // The qualified calls run Person's own setters. Player's SetRef does more: it records the
        // age, fixes the potential and rescales stored attributes, as a test below shows, and that
        // would disturb the plain starting values wanted here.
        p.Person::SetRef(kPlayerRef);
        p.SetActive(1);
        p.SetSeedByte(kSeed);
        p.SetPositionCode(position);
        p.SetBaseAbility(50);
        p.SetStoredAttribute(Player::kAttributePotential, 80);
        SetAge(p, years);
        services_.AddPlayer(p);
    }
    void SetAge(Player& p, std::int32_t years) {
        // A kMinutesPerYear year has 365 days, so forty of them fall about ten days short of forty
        // calendar years. The extra 30 days cover that gap without reaching the next birthday. The
        // date hangs on the current clock, so a test that moves the clock must call this again to
        // keep the age.
        p.Person::SetBirthDate(CurrentGameMinutes() - static_cast<std::uint32_t>(years) * kYear -
                               30u * 1440u);
    }
    // Make leaves the player without a club. This registers the club with strength 60, in kLeague
    // and under human or computer control, before pointing the player at it, because the career
    // code looks the club up through the services.
    void AtClub(Player& p, bool human = false) {
        services_.AddCareerClub(kClub, 60, 3, human, kLeague);
        p.Person::SetClub(kClub);
    }

    test::PeopleWorld world_{{}, {}};
    test::FakeCareerServices services_;
};

TEST_F(CareerTest, AgeBonusByAge) {
    // The bonus falls by 4 a year from 20 at 16 to nothing at 21, and returns at 32 with 4 for
    // each year past 31. From 37 the figures fit 3 a year instead, so 36 gives 5 x 4 = 20 but 37
    // gives 6 x 3 = 18: the dip is intended by the table.
    const std::pair<std::int32_t, std::int32_t> table[] = {
        {10, 0}, {15, 0}, {16, 20}, {17, 16}, {18, 12}, {19, 8},  {20, 4},  {21, 0},
        {31, 0}, {32, 4}, {33, 8},  {34, 12}, {35, 16}, {36, 20}, {37, 18}, {40, 27},
    };
    for (auto [age, bonus] : table) EXPECT_EQ(AgeBonus(age), bonus) << age;
}

TEST_F(CareerTest, CareerAgesComeFromTheSeedByteAlone) {
    Player p;
    const std::uint32_t state = GlobalRandomState();
    for (std::int32_t seed = 0; seed < 256; ++seed) {
        for (std::uint8_t position : {kMidfielder, kGoalkeeper}) {
            p.SetSeedByte(seed);
            p.SetPositionCode(position);
            bool keeper = position == kGoalkeeper;
            std::int32_t peak = PeakAge(p);
            std::int32_t decline = DeclineAge(p);
            std::int32_t retirement = RetirementAge(p);
            // A goalkeeper's peak range lies three years later than an outfield player's, in line
            // with kSeed, which gives 25 for a midfielder and 28 for a goalkeeper.
            EXPECT_GE(peak, keeper ? 24 : 21);
            EXPECT_LE(peak, keeper ? 31 : 28);
            EXPECT_LE(decline, 31);
            // The decline age is capped at 31, so a goalkeeper peaking at 31 would have no years
            // between the two. That is the one case where decline need not come after the peak.
            EXPECT_TRUE(decline > peak || decline == 31) << seed;
            EXPECT_GE(retirement, keeper ? 36 : 34);
            EXPECT_LE(retirement, 38);
            EXPECT_EQ(PeakAge(p), peak);
            EXPECT_EQ(DeclineAge(p), decline);
        }
    }
    // Neither the three age functions nor their repeated calls may draw from the global stream; a
    // career age must come out the same whenever it is asked for.
    EXPECT_EQ(GlobalRandomState(), state);

    const struct {
        std::int32_t seed;
        std::uint8_t position;
        std::int32_t peak, decline, retirement;
    } pinned[] = {
        {kSeed, kMidfielder, 25, 30, 35},
        {kSeed, kGoalkeeper, 28, 31, 36},
        {2, kMidfielder, 22, 31, 38},
        {0, kMidfielder, 25, 27, 37},
    };
    for (const auto& c : pinned) {
        p.SetSeedByte(c.seed);
        p.SetPositionCode(c.position);
        EXPECT_EQ(PeakAge(p), c.peak) << c.seed;
        EXPECT_EQ(DeclineAge(p), c.decline) << c.seed;
        EXPECT_EQ(RetirementAge(p), c.retirement) << c.seed;
    }
}

TEST_F(CareerTest, PotentialForAgeRisesToThePeakAndNeverFallsBelowTheBase) {
    Player p;
    Make(p, 20);
    const std::pair<std::int32_t, std::int32_t> table[] = {
        {15, 99}, {16, 80}, {18, 79}, {20, 75}, {21, 72}, {24, 55}, {25, 50},
        {29, 50}, {30, 54}, {34, 65}, {37, 71}, {41, 70}, {45, 60}, {50, 50},
    };
    // The call has a side effect: it stores the age it was asked about as the recorded age, which
    // AgeFactor later uses to choose its curve. From the peak at 25 up to 29 the answer is the
    // base of 50 itself.
    for (auto [age, potential] : table) {
        EXPECT_EQ(PotentialForAge(p, age), potential) << age;
        EXPECT_EQ(p.GetRecordedAge(), age);
    }
    // A generated player gets the same answer, 80 at 16, but his recorded age stays 0. It is reset
    // first because the loop left it at 50.
    p.SetRecordedAge(0);
    p.SetGenerated(1);
    EXPECT_EQ(PotentialForAge(p, 16), 80);
    EXPECT_EQ(p.GetRecordedAge(), 0);
}

TEST_F(CareerTest, AgeFactorFollowsTheCurveWithItsFloor) {
    Player p;
    Make(p, 16);
    const std::uint32_t now = CurrentGameMinutes();
    // Sets both inputs of the curve afresh for each point: the true age through the birth date,
    // and the recorded age, where 0 means none. AgeFactor writes its result into the player, so it
    // is read back from there.
    auto factorAt = [&](std::int32_t age, std::int32_t recorded) {
        SetAge(p, age);
        p.SetRecordedAge(recorded);
        AgeFactor(p, now);
        return p.GetAgeFactor();
    };
    // No recorded age: the slopes from 16 to the peak and from the decline
    // age to 42.
    const std::pair<std::int32_t, std::int32_t> curve[] = {
        {16, 165}, {17, 175}, {20, 207}, {24, 245}, {25, 255}, {29, 255},
        {30, 248}, {31, 242}, {35, 210}, {40, 172}, {42, 156},
    };
    for (auto [age, factor] : curve) EXPECT_EQ(factorAt(age, 0), factor) << age;
    // Recorded at 16: from the base ability at 16 up to the potential at the peak.
    const std::pair<std::int32_t, std::int32_t> grown[] = {{16, 159}, {20, 201}, {24, 244}, {25, 255}};
    // The rise is linear in the ability and is then scaled to 255. At 16 it is 50 / 80 x 255 =
    // 159; at 20, four of the nine years to the peak have passed, so 50 + 30 x 4 / 9 = 63.3, and
    // 63.3 / 80 x 255 gives 201.
    for (auto [age, factor] : grown) EXPECT_EQ(factorAt(age, 16), factor) << age;
    // Recorded after the decline age: the base ability's share, whatever the age.
    p.SetStoredAttribute(Player::kAttributePotential, 64);
    // 50 / 64 x 255 = 199, the same at 33 and at 36. A player recorded at exactly 30, his decline
    // age, is not in this case and keeps the full 255 even at 35.
    EXPECT_EQ(factorAt(33, 33), 199);
    EXPECT_EQ(factorAt(36, 33), 199);
    EXPECT_EQ(factorAt(35, 30), 255);

    // The floor: never below a tenth of 255.
    p.SetBaseAbility(10);
    p.SetStoredAttribute(Player::kAttributePotential, 99);
    EXPECT_EQ(factorAt(60, 0), 25);
    // Nothing to realise: at his best rather than a division by zero.
    p.SetStoredAttribute(Player::kAttributePotential, 0);
    EXPECT_EQ(factorAt(16, 0), 255);
}

TEST_F(CareerTest, SettingTheReferenceFixesTheCurveForNow) {
    Player p;
    Make(p, 16);
    p.SetStoredAttribute(Player::kAttributePotential, 0);
    p.SetStoredAttribute(Player::kAttributeFitness, 40);
    p.SetStoredAttribute(kAttributeReflexes, 30);
    // A reference with index 0 names no player, so setting it must leave potential and age factor
    // as they were.
    p.SetRef({0, ObjectType::kPlayer});
    EXPECT_EQ(p.GetPotential(), 0);
    EXPECT_EQ(p.GetAgeFactor(), 255);

    p.SetRef(kPlayerRef);
    EXPECT_EQ(p.GetRef(), kPlayerRef);
    // The first real reference works out a potential of 80 from the base of 50 at age 16 and
    // records that age. Stored attributes grow in the same ratio so that their present effect is
    // kept: 40 x 80 / 50 = 64 and 30 x 80 / 50 = 48.
    EXPECT_EQ(p.GetPotential(), 80);
    EXPECT_EQ(p.GetRecordedAge(), 16);
    EXPECT_EQ(p.GetStoredAttribute(Player::kAttributeFitness), 64);
    EXPECT_EQ(p.GetStoredAttribute(7), 48);
    EXPECT_EQ(p.GetAgeFactor(), 159);
    // The factor undoes the growth: 80 x 159 / 255 is just under 50, so the player is rated today
    // at the base ability he started with.
    EXPECT_EQ(p.CurrentRating(), 50);
}

TEST_F(CareerTest, SeasonEndBeforeRetirementMovesTheCurveOnly) {
    Player p, generated;
    Make(p, 31);
    AtClub(p);
    p.SetRecentMatchCount(12);
    p.SetRecentMatchBits(0xFFF);
    Make(generated, 31);
    generated.SetGenerated(1);
    generated.SetRecentMatchCount(12);
    world_.SetNow(Minutes(2008, 6, 1));
    // Moving the clock aged both players, so their birth dates are set again to make them exactly
    // 31 on the new date, past the decline at 30 but short of retirement at 35.
    SetAge(p, 31);
    SetAge(generated, 31);

    const std::uint32_t state = GlobalRandomState();
    SeasonEnd(p);
    SeasonEnd(generated);
    EXPECT_EQ(GlobalRandomState(), state);
    EXPECT_EQ(p.GetAgeFactor(), 242);
    // The relative rating is measured against the club's strength of 60, after the age factor has
    // been renewed.
    EXPECT_EQ(p.GetRelativeRating(), p.CurrentRating() - 60);
    EXPECT_EQ(p.GetRecentMatchCount(), 0u);
    EXPECT_EQ(p.GetRecentMatchBits(), 0u);
    EXPECT_TRUE(services_.posted.empty());
    // A generated player is left alone entirely.
    EXPECT_EQ(generated.GetAgeFactor(), 255);
    EXPECT_EQ(generated.GetRecentMatchCount(), 12u);
}

TEST_F(CareerTest, NobodyRetiresUntil2007OrWhileOnLoan) {
    Player old, loaned;
    Make(old, 40);
    AtClub(old);
    Make(loaned, 40);
    // The club was already registered by AtClub for the other player, so the reference alone is
    // enough here.
    loaned.Person::SetClub(kClub);
    loaned.SetLoanClub(9);
    const std::uint32_t birth = old.GetBirthDate();

    SeasonEnd(old);  // 2006
    world_.SetNow(Minutes(2007, 6, 1));
    const std::uint32_t loanedBirth = loaned.GetBirthDate();
    SeasonEnd(loaned);
    // Retirement gives the record a new birth date, so an unchanged one shows that nobody retired.
    // At 40 both players are well past the retirement age of 35; the year stops the first and the
    // loan stops the second.
    EXPECT_EQ(old.GetBirthDate(), birth);
    EXPECT_EQ(loaned.GetBirthDate(), loanedBirth);
    EXPECT_TRUE(services_.posted.empty());
    EXPECT_TRUE(services_.log.empty());
}

TEST_F(CareerTest, RetirementReusesThePlayerOrMakesAManager) {
    world_.SetNow(Minutes(2007, 6, 1));
    // The first draw decides between reuse and a new manager; the third is
    // the renewal's 1-in-20 news draw, kept quiet here.
    const std::uint32_t reuse =
        FirstState([](std::uint32_t s) { return MinStdStep(s) % 50 != 0 && Steps(s, 3) % 20 != 0; });
    const std::uint32_t manager =
        FirstState([](std::uint32_t s) { return MinStdStep(s) % 50 == 0 && Steps(s, 3) % 20 != 0; });
    const struct {
        const char* name;
        bool club, human;
        std::uint32_t seed;
        int draws;
        bool becomesManager;
    } cases[] = {
        // At a human club he leaves it: the release takes its two draws.
        {"human club", true, true, reuse, 2, false},
        {"computer club", true, false, reuse, 3, false},
        {"computer club, manager", true, false, manager, 3, true},
        {"no club", false, false, reuse, 1, false},
    };
    for (const auto& c : cases) {
        services_.posted.clear();
        services_.log.clear();
        services_.humanClubs.clear();
        Player p;
        Make(p, 36);
        if (c.club) AtClub(p, c.human);
        // The state is set after the player is built, so that the count of draws covers SeasonEnd
        // alone.
        SetGlobalRandomState(c.seed);
        SeasonEnd(p);

        EXPECT_EQ(GlobalRandomState(), Steps(c.seed, c.draws)) << c.name;
        // In each case, the manager one included, the record itself lives on as a player of 16 to
        // 20. The manager is made in addition to that, not in place of it.
        EXPECT_GE(p.GetAge(), 16u) << c.name;
        EXPECT_LE(p.GetAge(), 20u) << c.name;
        EXPECT_EQ(services_.PostedIds(), c.club ? std::vector<std::int32_t>{69} : std::vector<std::int32_t>{})
            << c.name;
        if (c.club) {
            EXPECT_EQ(services_.posted[0].subject, (ObjectRef{0, 61}));
        }
        EXPECT_EQ(services_.LogOf("new manager").size(), c.becomesManager ? 1u : 0u) << c.name;
        EXPECT_EQ(services_.LogOf("remove contract").size(), c.becomesManager ? 1u : 0u) << c.name;
        EXPECT_EQ(services_.LogOf("roster add").size(), c.club && !c.human ? 1u : 0u) << c.name;
        // A computer club takes the new youngster back onto its roster, while a human club loses
        // him and he ends without a club.
        EXPECT_EQ(p.GetClubRef().IsClub(), c.club && !c.human) << c.name;
        if (!c.club) {
            EXPECT_EQ(p.GetTransferStatus(), kStatusReleased);
        }
    }
}

TEST_F(CareerTest, RegenerateMakesANewTeenagerOfTheRecord) {
    Player p;
    Make(p, 37);
    AtClub(p);
    p.SetFirstNameId(11);
    p.SetSurnameId(12);
    p.SetKnownAsNameId(13);
    p.SetRecordedAge(33);
    p.SetNotSelectable(1);
    p.StoreTransferStatus(kStatusListedByClub);
    p.GetInjury() = Injury{3, 100, 200, 1};
    p.SetLastInjuryKind(9);
    p.MatchCounters().SetWord(0, 77);
    p.SetStoredAttribute(kAttributeReflexes, 44);
    const std::uint32_t now = CurrentGameMinutes();

    // The global state serves the contract renewal. Birth date and names come from a generator
    // seeded by the player's index, so they do not depend on this value.
    SetGlobalRandomState(1000);
    Regenerate(p);
    // His own generator starts at index + 1234 = 1555 and steps to 26134885
    // (906085 mod 2102400: 16 years and 906085 minutes before now), 1162348207
    // (the first-name seed) and 2075061937 (+ 10: the surname seed).
    EXPECT_EQ(now, 108597600u);
    // 108597600 less 16 x 525600 = 8409600 leaves 100188000, and less 906085 that is 99281915. The
    // modulus of 2102400 is four years, which keeps a new player under twenty.
    EXPECT_EQ(p.GetBirthDate(), 99281915u);
    EXPECT_EQ(services_.firstNameSeeds, std::vector<std::uint32_t>{1162348207u});
    EXPECT_EQ(services_.surnameSeeds, std::vector<std::uint32_t>{2075061947u});
    EXPECT_EQ(p.GetFirstNameId(), 500);
    EXPECT_EQ(p.GetSurnameId(), 501);
    EXPECT_EQ(p.GetKnownAsNameId(), 0);
    EXPECT_EQ(p.GetRecordedAge(), 0);
    EXPECT_EQ(p.GetNotSelectable(), 0);
    EXPECT_EQ(p.GetTransferStatus(), kStatusNormal);
    EXPECT_EQ(p.GetInjury().kind, 0);
    EXPECT_EQ(p.GetInjury().duration, 0u);
    EXPECT_EQ(p.GetLastInjuryKind(), 0);
    EXPECT_EQ(p.MatchCounters().Word(0), 0u);
    // He keeps his abilities and seed.
    EXPECT_EQ(p.GetPotential(), 80);
    EXPECT_EQ(p.GetStoredAttribute(7), 44);
    EXPECT_EQ(p.GetSeedByte(), kSeed);
    // The order counts: he leaves the roster and open bids are cancelled while the old identity
    // still holds, and then the renewed player joins the same club.
    EXPECT_EQ(services_.log,
              (std::vector<std::string>{"roster drop 4 321", "cancel bids 321", "roster add 4 321"}));
    // His computer club renewed his contract: a June end some years on.
    PackedDate end;
    end.SetFromMinutes(p.GetContractEnd());
    EXPECT_EQ(end.Month(), 6);
    EXPECT_GT(end.Year(), 2006);
}

TEST_F(CareerTest, EarlyRetirementTest) {
    constexpr ObjectRef kNoFlagLeague{3, 21};
    services_.definitionFlags[test::FakePlayerServices::Key(kLeague)] = 1;
    services_.definitionFlags[test::FakePlayerServices::Key(kNoFlagLeague)] = 0;
    services_.AddCareerClub({5, 15}, 50, 3, true, kLeague);
    services_.AddCareerClub({6, 15}, 50, 3, false, kLeague);
    services_.AddCareerClub({7, 15}, 50, 3, false, kNoFlagLeague);
    // This club's league has no flags entry at all, unlike the one before it, whose entry exists
    // with the value 0. Both must let the player retire.
    services_.AddCareerClub({8, 15}, 50, 3, false, ObjectRef{9, 21});
    const struct {
        std::int32_t age, appearances, potential;
        ObjectRef club;
        bool retires;
    } cases[] = {
        {30, 0, 35, {}, true},        // at his decline age, rated 35, no club
        {29, 0, 35, {}, false},       // before his decline age
        {30, 1, 35, {}, false},       // played this season
        {30, 0, 36, {}, false},       // rated above 35
        {33, 0, 30, {5, 15}, false},  // human club
        {33, 0, 30, {6, 15}, false},  // league with flag bit 0
        {33, 0, 30, {7, 15}, true},   // league without it
        {33, 0, 30, {8, 15}, true},   // league definition missing
        {33, 0, 30, {40, 15}, true},  // club missing
    };
    for (const auto& c : cases) {
        Player p;
        Make(p, c.age);
        // The stored potential decides the rating here, since nothing in this test lowers the age
        // factor from its starting 255.
        p.SetStoredAttribute(Player::kAttributePotential, c.potential);
        p.SetDomesticAppearances(c.appearances);
        p.Person::SetClub(c.club);
        EXPECT_EQ(ShouldRetireEarly(p), c.retires) << c.age << " " << c.club.index;
    }
}

}  // namespace
}  // namespace varnok
