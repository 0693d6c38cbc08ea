#include "people/player_generation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/packed_date.h"
#include "base/random.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_club.h"
#include "people/player_database.h"
#include "people/player_ratings.h"
#include "people/tactic.h"
#include "tests/people/people_world.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/object_resolve.h"

namespace varnok {
namespace {

constexpr std::uint8_t kGoalkeeper = 5;
constexpr std::uint8_t kLeftBack = 1;
constexpr std::uint8_t kCentreBack = 8;
constexpr std::uint8_t kMidfield = 11;
constexpr std::uint8_t kForward = 6;

// A world of countries 1-3 with a clubs table and a player table whose
// players are rated by their potential alone.
class GenerationTest : public ::testing::Test {
protected:
    void SetUp() override {
        world_.SetNow(PackedDate::Make(2007, 3, 6).ToMinutes());
        ASSERT_EQ(W().Clubs().CreateTable(), 0);
        ASSERT_EQ(W().Players().Create(), 0);
    }
    void TearDown() override { SetGlobalRandomState(kInitialGlobalRandomState); }

    GameWorld& W() { return world_.World(); }

    Club& AddClub(std::uint16_t index, std::uint16_t country) {
        Club& club = test::AddTestClub(W(), index);
        club.m_country = ObjectRef(country, Country::kType);
        return club;
    }

    Player& AddPlayer(std::uint16_t index, std::uint8_t position, std::int32_t rating, Club* club,
                      std::int32_t skills = 40) {
        Player& p = test::AddTestPlayer(W(), index, position, rating);
        for (std::int32_t a = 7; a <= Player::kLastAttribute; ++a) p.SetStoredAttribute(a, skills);
        p.SetSquadNumber(static_cast<std::uint8_t>(index));
        if (club) club->GetRoster()->AddMember(p.GetRef());
        return p;
    }

    test::PeopleWorld world_{{}, {}, {1, 2, 3}};
};

TEST(GenerationRanges, ClubDefaultExplicitAndYouthCoachBounds) {
    struct Case {
        std::int32_t strength;
        bool club;
        std::int32_t low, high;
        std::int32_t outLow, outHigh;
    };
    const Case cases[] = {
        {0, false, 0, 0, 38, 58},    // no club: 38..58
        {70, true, 0, 0, 38, 68},    // strength - 32 .. strength - 2
        {50, true, 0, 0, 30, 48},    // 18 raised to 30
        {110, true, 0, 0, 70, 108},  // 78 capped at 70
        {60, true, 10, 20, 30, 40},  // band-1 coach at strength 60: 18 -> 30, 28 -> 40
        {60, true, 10, 0, 30, 58},   // only one bound given: the club's
        {0, false, 50, 60, 58, 68},  // explicit bounds win, raised by 8
    };
    for (const Case& c : cases) {
        std::int32_t low = 0, high = 0;
        GenerationRatingRange(c.strength, c.club, c.low, c.high, &low, &high);
        EXPECT_EQ(low, c.outLow) << c.strength << " " << c.low << " " << c.high;
        EXPECT_EQ(high, c.outHigh) << c.strength << " " << c.low << " " << c.high;
    }
    const std::int32_t table[6][3] = {{-50, -40, -30}, {-45, -35, -25}, {-40, -30, -20},
                                      {-35, -25, -15}, {-30, -20, -10}, {-25, -15, -5}};
    for (std::int32_t band = 1; band <= 6; ++band) {
        std::int32_t low = 0, high = 0;
        YouthCoachRange(band, 60, false, &low, &high);
        EXPECT_EQ(low, 60 + table[band - 1][0]) << band;
        EXPECT_EQ(high, 60 + table[band - 1][1]) << band;
        YouthCoachRange(band, 60, true, &low, &high);
        EXPECT_EQ(high, 60 + table[band - 1][2]) << band;
    }
    std::int32_t low = 1, high = 1;
    YouthCoachRange(0, 60, false, &low, &high);
    EXPECT_EQ(low + high, 0);
}

// Without a club and without bounds only the player rated 38..58 can be the
// template; the new player takes his position and squad number and a base
// ability eight below his rating.
TEST_F(GenerationTest, TheTemplateIsRatedWithinTheRange) {
    AddPlayer(1, kGoalkeeper, 30, nullptr);
    AddPlayer(2, kForward, 45, nullptr);
    AddPlayer(3, kCentreBack, 75, nullptr);
    const std::int32_t index = W().Players().AddAtFirstFree();
    ASSERT_EQ(index, 4);
    Player& p = *W().Players().GetItem(index);
    ASSERT_EQ(Generate(p, ObjectRef(), ObjectRef(), 30, 0, 0), 1);
    EXPECT_EQ(p.GetPosition().Code(), kForward);
    EXPECT_EQ(p.GetSquadNumber(), 2);
    EXPECT_EQ(p.GetBaseAbility(), 37);
    EXPECT_EQ(p.IsActive(), 0);  // his own reference comes from the table
    EXPECT_EQ(p.GetStoredAttribute(Player::kAttributeFitness), 100);
    // The first country of the table, as nobody named one.
    EXPECT_EQ(p.GetCountryRef(), ObjectRef(1, Country::kType));
    // Never on loan, a free agent until a club takes him.
    EXPECT_EQ(p.GetLoanClub(), 0);
    EXPECT_TRUE(p.IsFreeAgent());
    EXPECT_EQ(p.GetTransferStatus(), kStatusReleased);
}

// An age limit of 17 or below: born in the year 17 years before this one.
TEST_F(GenerationTest, AnAgeLimitOfSeventeenOrBelowGivesSixteenOrSeventeen) {
    AddPlayer(1, kMidfield, 45, nullptr);
    for (std::int32_t limit : {0, 12, 17}) {
        const std::int32_t index = W().Players().AddAtFirstFree();
        Player& p = *W().Players().GetItem(index);
        ASSERT_EQ(Generate(p, ObjectRef(), ObjectRef(), limit, 0, 0), 1);
        PackedDate born;
        born.SetFromMinutes(p.GetBirthDate());
        EXPECT_EQ(born.Year(), 2007 - 17) << limit;
        EXPECT_GE(p.GetAge(), 16u) << limit;
        EXPECT_LE(p.GetAge(), 17u) << limit;
    }
    // Age limit 35: born 17 to 34 years before this year.
    for (int i = 0; i < 40; ++i) {
        const std::int32_t index = W().Players().AddAtFirstFree();
        Player& p = *W().Players().GetItem(index);
        ASSERT_EQ(Generate(p, ObjectRef(), ObjectRef(), 35, 0, 0), 1);
        PackedDate born;
        born.SetFromMinutes(p.GetBirthDate());
        EXPECT_LE(born.Year(), 2007 - 17);
        EXPECT_GE(born.Year(), 2007 - 34);
    }
}

// Skills of a template that is weak everywhere still come out at 10 or more.
TEST_F(GenerationTest, NoGeneratedSkillIsBelowTheFloor) {
    AddPlayer(1, kMidfield, 45, nullptr, 1);
    AddPlayer(2, kLeftBack, 50, nullptr, 12);
    for (int i = 0; i < 30; ++i) {
        const std::int32_t index = W().Players().AddAtFirstFree();
        Player& p = *W().Players().GetItem(index);
        ASSERT_EQ(Generate(p, ObjectRef(), ObjectRef(), 25, 0, 0), 1);
        for (std::int32_t a = 7; a <= Player::kLastAttribute; ++a) {
            EXPECT_GE(p.GetStoredAttribute(a), 10) << a;
            EXPECT_LE(p.GetStoredAttribute(a), 99) << a;
        }
    }
}

// With no player in the table there is no template: the generation gives up
// at once instead of drawing slots for ever.
TEST_F(GenerationTest, AnEmptyTableGivesNoTemplateAndNoPlayer) {
    Player loose;
    EXPECT_EQ(Generate(loose, ObjectRef(), ObjectRef(), 25, 0, 0), 0);
    EXPECT_EQ(loose.IsActive(), 0);
    EXPECT_EQ(W().Players().CreateGeneratedPlayer(ObjectRef(), ObjectRef()), ObjectRef());
    EXPECT_EQ(W().Players().UsedCount(), 0);
    EXPECT_EQ(W().Players().GeneratedCount(), 0);
    // One player rated outside every range still serves as the template.
    AddPlayer(7, kGoalkeeper, 95, nullptr);
    const ObjectRef made = W().Players().CreateGeneratedPlayer(ObjectRef(), ObjectRef());
    ASSERT_FALSE(made.IsNull());
    EXPECT_EQ(W().Players().GetItem(made.index)->GetPosition().Code(), kGoalkeeper);
}

TEST_F(GenerationTest, TheTableMakesGeneratedPlayersUpToItsLimit) {
    Club& club = AddClub(3, 2);
    AddPlayer(1, kMidfield, 45, &club);
    AddPlayer(2, kForward, 60, &club);
    const ObjectRef first = W().Players().CreateGeneratedPlayer(club.m_ref, ObjectRef());
    ASSERT_EQ(first, ObjectRef(3, ObjectType::kPlayer));
    const Player& p = *W().Players().GetItem(3);
    EXPECT_TRUE(p.IsGenerated());
    EXPECT_EQ(p.IsActive(), 1);
    // A generated player refuses the release: he stays content, without a club.
    EXPECT_EQ(p.GetTransferStatus(), kStatusNormal);
    EXPECT_TRUE(p.IsFreeAgent());
    // The club's country in six of seven draws, else the first country.
    EXPECT_TRUE(p.GetCountryRef().index == 2 || p.GetCountryRef().index == 1);
    EXPECT_EQ(W().Players().GeneratedCount(), 1);
    for (std::int32_t n = 2; n <= PlayerDatabase::kMaxGenerated; ++n) {
        ASSERT_FALSE(W().Players().CreateGeneratedPlayer(club.m_ref, ObjectRef()).IsNull()) << n;
    }
    EXPECT_EQ(W().Players().GeneratedCount(), 999);
    EXPECT_TRUE(W().Players().CreateGeneratedPlayer(club.m_ref, ObjectRef()).IsNull());
    EXPECT_EQ(W().Players().UsedCount(), 2 + 999);
}

// A club of ten fit players and a 4-4-2: one generated player for each
// position its tactic names and nobody holds, then more until 16 are fit.
TEST_F(GenerationTest, FillSquadTopsUpToSixteenPositionsFirst) {
    Club& club = AddClub(2, 3);
    Tactic* tactic = W().Tactics().GetTactic(1);
    ASSERT_NE(tactic, nullptr);
    const std::uint8_t positions[kTacticSlots] = {kGoalkeeper, kLeftBack, kCentreBack, kCentreBack, 3, 9,
                                                  kMidfield,   kMidfield, 10,          kForward,    15};
    tactic->ref = ObjectRef(1, ObjectType::kTactic);
    for (std::size_t s = 0; s < kTacticSlots; ++s) tactic->slots[s].position = positions[s];
    club.m_tactic = ObjectRef(1, ObjectType::kTactic);
    for (std::uint16_t i = 1; i <= 10; ++i) AddPlayer(i, i <= 5 ? kMidfield : kCentreBack, 50, &club);
    EXPECT_EQ(club.FillSquad(ObjectRef()), 6);
    EXPECT_EQ(club.GetRoster()->FitPlayers(ObjectRef()).size(), 16u);
    // The tactic's first positions nobody held: keeper, left back, 3, 2 (the
    // slot's 9, normalised), 4 (10), forward.
    std::vector<std::uint8_t> made;
    for (std::uint16_t i = 11; i <= 16; ++i) {
        const Player& p = *W().Players().GetItem(i);
        EXPECT_TRUE(p.IsGenerated());
        EXPECT_EQ(p.GetCountryRef(), ObjectRef(3, Country::kType));
        EXPECT_EQ(p.StoredClubRef(), club.m_ref);
        made.push_back(p.GetPosition().Code());
    }
    EXPECT_EQ(made, (std::vector<std::uint8_t>{kGoalkeeper, kLeftBack, 3, 2, 4, kForward}));
    // A full squad needs nothing.
    EXPECT_EQ(club.FillSquad(ObjectRef()), 0);
}

// --- Club membership and positions -------------------------------------------

TEST_F(GenerationTest, ClubQuestionsAndTeamRoles) {
    Club& club = AddClub(5, 29);
    Club& other = AddClub(6, 4);
    Player& p = AddPlayer(1, kMidfield, 60, &club);
    p.SetCountryRef(ObjectRef(94, Country::kType));
    EXPECT_TRUE(IsHomeNation(p));
    p.SetCountryRef(ObjectRef(95, Country::kType));
    EXPECT_FALSE(IsHomeNation(p));
    p.SetCountryRef(ObjectRef(29, Country::kType));
    EXPECT_TRUE(IsHomeNation(p));
    EXPECT_TRUE(PlaysFor(p, club.m_ref));
    EXPECT_FALSE(IsAtHumanClub(p));
    club.m_second_kit_word = Club::HumanManaged::Set(club.m_second_kit_word, 1);
    EXPECT_TRUE(IsAtHumanClub(p));
    // On loan at the other club: he plays for it, and its country counts.
    p.SetLoanClub(6);
    EXPECT_TRUE(PlaysFor(p, other.m_ref));
    EXPECT_FALSE(PlaysFor(p, club.m_ref));
    EXPECT_FALSE(IsAtHumanClub(p));
    EXPECT_FALSE(IsHomeNation(p));
    p.SetLoanClub(0);
    // Roles: stored 4 and 5 change places (GetRoleHolder reads them right).
    for (std::int32_t slot = 0; slot < 8; ++slot)
        club.m_role_holders[static_cast<std::size_t>(slot)] = ObjectRef();
    EXPECT_FALSE(HoldsRole0(p) || HoldsRole7(p) || HoldsRole3To5(p) || HoldsRole6(p) || HoldsRole1Or2(p));
    club.m_role_holders[0] = p.GetRef();
    club.m_role_holders[2] = p.GetRef();
    club.m_role_holders[5] = p.GetRef();
    EXPECT_TRUE(HoldsRole0(p));
    EXPECT_TRUE(HoldsRole1Or2(p));
    EXPECT_TRUE(HoldsRole3To5(p));
    EXPECT_FALSE(HoldsRole6(p));
    EXPECT_FALSE(HoldsRole7(p));
    Player& loose = AddPlayer(2, kMidfield, 60, nullptr);
    EXPECT_FALSE(HoldsRole0(loose));
    EXPECT_FALSE(IsHomeNation(loose));
}

// The seeded position answer: keepers and outfield players never swap; the
// answer is stable; over many players the share that can play a position
// follows the two tables.
TEST_F(GenerationTest, CanPlayPositionFollowsTheTablesAndIsStable) {
    std::int32_t leftToRight = 0, midToForward = 0;
    constexpr std::int32_t kPlayers = 2000;
    for (std::int32_t i = 1; i <= kPlayers; ++i) {
        Player p;
        p.Person::SetRef(ObjectRef(static_cast<std::uint16_t>(i), ObjectType::kPlayer));
        p.SetPositionCode(kGoalkeeper);
        EXPECT_EQ(CanPlayPosition(p, kMidfield), kPositionCannotPlay);
        EXPECT_EQ(CanPlayPosition(p, kGoalkeeper), kPositionHisOwn);
        EXPECT_EQ(CanPlayPosition(p, 0), kPositionHisOwn);
        p.SetPositionCode(kMidfield);
        EXPECT_EQ(CanPlayPosition(p, kGoalkeeper), kPositionCannotPlay);
        const std::int32_t answer = CanPlayPosition(p, kForward);
        EXPECT_EQ(CanPlayPosition(p, kForward), answer);
        midToForward += answer == kPositionCanPlay ? 1 : 0;
        p.SetPositionCode(kLeftBack);
        leftToRight += CanPlayPosition(p, 3) == kPositionCanPlay ? 1 : 0;
    }
    // Left back to right back: the same line always, the side test 25 %.
    EXPECT_NEAR(leftToRight, kPlayers / 4, kPlayers / 20);
    EXPECT_EQ(LineSuitabilityPercent(PositionLine(kLeftBack), PositionLine(3)), 100);
    EXPECT_EQ(SideSuitabilityPercent(kLeftBack, 3), 25);
    // Central midfield to centre forward: line and side percentages multiply.
    const std::int32_t expected = kPlayers *
                                  LineSuitabilityPercent(PositionLine(kMidfield), PositionLine(kForward)) *
                                  SideSuitabilityPercent(kMidfield, kForward) / 10000;
    EXPECT_NEAR(midToForward, expected, kPlayers / 20);
}

TEST_F(GenerationTest, TheRelativeRatingAndTheLoanRefresh) {
    Club& parent = AddClub(2, 1);
    Club& borrower = AddClub(3, 1);
    for (std::uint16_t i = 1; i <= 11; ++i) AddPlayer(i, kMidfield, 50, &borrower);
    Player& p = AddPlayer(20, kForward, 70, &parent);
    UpdateRelativeRating(p);
    EXPECT_EQ(p.GetRelativeRating(), 0);  // he alone makes the parent's strength
    // On loan at the borrower: 16384; its best eleven are he and ten of 50,
    // 570 / 11 = 51, so +19.
    p.SetLoanClub(3);
    EXPECT_EQ(RefreshLoan(p), 0);
    EXPECT_EQ(p.StoredClubRef(), parent.m_ref);
    const auto& members = borrower.GetRoster()->Members();
    EXPECT_NE(std::find(members.begin(), members.end(), p.GetRef()), members.end());
    const auto& left = parent.GetRoster()->Members();
    EXPECT_EQ(std::find(left.begin(), left.end(), p.GetRef()), left.end());
    UpdateRelativeRating(p);
    EXPECT_EQ(p.GetTransferStatus(), kStatusOnLoan);
    EXPECT_EQ(p.GetRelativeRating(), 19);
    EXPECT_EQ(p.GetBetterThanTeam(), 1);
    // The loan club has gone: he is back at his parent club.
    W().Clubs().DeleteAt(3);
    EXPECT_EQ(RefreshLoan(p), 0);
    EXPECT_EQ(p.GetLoanClub(), 0);
    EXPECT_EQ(p.GetClubRef(), parent.m_ref);
}

}  // namespace
}  // namespace varnok
