// The action skills of the watched match's players: the ten mixes of
// attributes, the position and condition scaling, the average with the
// club's strength, and the cached run speed and kick power.

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "base/random.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "tests/match/live_match_world.h"

namespace varnok {
namespace {

class ActionSkillsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(M().SetupFixture(&w_.LeagueFixture()));
        // A natural fit (capped at 1.0) in full condition: the scaling keeps
        // the base value.
        Player& p = World(5);
        mp().positionCode = p.GetPosition().Code();
        SetFitness(p, 100);
    }
    LiveMatch& M() { return w_.Match(); }
    MatchPlayer& mp() { return M().Home().Player(5); }
    Player& World(std::int32_t slot) { return *M().Home().Player(slot).GetWorldPlayer(); }
    void SetAttributes(std::initializer_list<std::pair<std::int32_t, std::int32_t>> values) {
        for (const auto& [k, v] : values) World(5).SetStoredAttribute(k, v);
    }
    // The skill of a player without a side: no club to average with.
    std::int32_t Unaveraged(std::int32_t type) {
        MatchPlayer alone;
        alone.player = mp().player;
        alone.positionCode = mp().positionCode;
        return alone.SkillFor(type);
    }

    test::LiveMatchWorld w_;
};

struct SkillCase {
    const char* name;
    std::int32_t type;
    std::initializer_list<std::pair<std::int32_t, std::int32_t>> attributes;
    std::int32_t expected;
};

// Every attribute not named stays 50; the expected values are each
// type's mix worked by hand.
TEST_F(ActionSkillsTest, EachTypeMixesItsAttributes) {
    const SkillCase cases[] = {
        {"close control: (90 + 30 + 61) / 3", 1, {{24, 90}, {25, 30}, {17, 61}}, 60},
        {"shooting: (77 + 40) / 2", 2, {{21, 77}, {14, 40}}, 58},
        {"passing: A(18)", 3, {{18, 33}}, 33},
        // 0.3 x 52 + 0.3 x 75 + 0.1 x 6 + 0.3 x 21 is 45 exactly, but the
        // single-precision running sum is 44.999996: 60 + 44 x 40 / 100.
        {"clearance in single precision", 4, {{16, 52}, {25, 75}, {18, 6}, {17, 21}}, 77},
        {"clearance at the top", 4, {{16, 99}, {25, 99}, {18, 99}, {17, 99}}, 99},
        {"clearance at the bottom", 4, {{16, 1}, {25, 1}, {18, 1}, {17, 1}}, 60},
        {"corner: 30 + 3 + 10", 5, {{18, 50}, {21, 20}, {8, 40}}, 43},
        {"challenge: (10 + 20 + 31) / 3", 6, {{8, 10}, {24, 20}, {13, 31}}, 20},
        {"action choice: 25.5 + 2.5 + 7.5", 7, {{18, 51}, {12, 10}, {8, 30}}, 35},
        {"goalkeeping: (10 + 20 + 30 + 41) / 4", 9, {{20, 10}, {19, 20}, {15, 30}, {7, 41}}, 25},
        {"booking: (80 + 100 - 30) / 2", 10, {{26, 80}, {25, 30}}, 75},
        {"injury at the top: (200 + 99 - 2) / 12", 11, {{10, 99}, {24, 1}}, 24},
        {"injury at the bottom: (200 + 1 - 198) / 12", 11, {{10, 1}, {24, 99}}, 0},
        {"type 8 is not assigned", 8, {}, 0},
        {"type 12 does not exist", 12, {}, 0},
        {"type 0 does not exist", 0, {}, 0},
    };
    for (const SkillCase& c : cases) {
        for (std::int32_t k = kFirstSkillAttribute; k <= kLastSkillAttribute; ++k)
            World(5).SetStoredAttribute(k, 50);
        SetAttributes(c.attributes);
        EXPECT_EQ(Unaveraged(c.type), c.expected) << c.name;
    }
}

TEST_F(ActionSkillsTest, PositionScalesAllTypesButBookingAndInjury) {
    SetAttributes({{18, 33}, {26, 80}, {25, 30}, {10, 99}, {24, 1}});
    // A player of position 3 playing in position 9 suits it half.
    World(5).SetPositionCode(3);
    mp().positionCode = 9;
    EXPECT_FLOAT_EQ(mp().PositionFactor(), 0.5f);
    EXPECT_EQ(Unaveraged(3), 16);
    EXPECT_EQ(Unaveraged(10), 75);
    EXPECT_EQ(Unaveraged(11), 24);
    // A natural fit counts 1.1 elsewhere but never raises a skill.
    World(5).SetPositionCode(9);
    EXPECT_FLOAT_EQ(mp().PositionFactor(), 1.0f);
    EXPECT_EQ(Unaveraged(3), 33);
}

TEST_F(ActionSkillsTest, ConditionKeepsHalfToAllOfTheValue) {
    SetAttributes({{18, 80}});
    SetFitness(World(5), 1);
    EXPECT_FLOAT_EQ(mp().ConditionFactor(), 0.505f);
    EXPECT_EQ(Unaveraged(3), 40);  // 80 x 0.505 = 40.4
    SetFitness(World(5), 100);
    EXPECT_FLOAT_EQ(mp().ConditionFactor(), 1.0f);
    EXPECT_EQ(Unaveraged(3), 80);
}

TEST_F(ActionSkillsTest, TheClubStrengthIsAveragedIn) {
    SetAttributes({{18, 60}});
    M().Home().GetClub()->m_strength_override = 80;
    EXPECT_EQ(mp().SkillFor(3), 70);
    // A type without a mix gives half the club's strength.
    EXPECT_EQ(mp().SkillFor(8), 40);
    EXPECT_EQ(mp().SkillFor(99), 40);
}

TEST_F(ActionSkillsTest, FullSkillAndAMissingPlayer) {
    mp().countersB = MatchPlayer::FullSkill::Set(mp().countersB, 1);
    EXPECT_EQ(mp().SkillFor(3), 100);
    EXPECT_EQ(mp().SkillFor(8), 100);
    MatchPlayer empty;
    EXPECT_EQ(empty.SkillFor(3), 0);
    EXPECT_EQ(empty.PositionFactor(), 0.0f);
    EXPECT_EQ(empty.ConditionFactor(), 0.0f);
    EXPECT_EQ(empty.RunSpeed(), 0.0f);
    EXPECT_EQ(empty.KickPower(), 0.0f);
}

TEST_F(ActionSkillsTest, RunSpeedFromPaceIsKeptUntilResetOrCopy) {
    struct Case {
        std::int32_t pace;
        float speed;
    };
    // ((a / 100 x 0.2 + 0.2) x 1.094) x (666.67 / 4) x 0.3.
    for (const Case& c : {Case{1, 11.05f}, Case{50, 16.41f}, Case{99, 21.77f}}) {
        SetAttributes({{22, c.pace}});
        mp().runSpeed = 0.0f;
        EXPECT_NEAR(mp().RunSpeed(), c.speed, 0.005f) << c.pace;
    }
    const float kept = mp().RunSpeed();
    SetAttributes({{22, 1}});
    EXPECT_EQ(mp().RunSpeed(), kept);
    MatchPlayer copy(mp());
    EXPECT_EQ(copy.runSpeed, 0.0f);
    EXPECT_NEAR(copy.RunSpeed(), 11.05f, 0.005f);
}

TEST_F(ActionSkillsTest, KickPowerIsDrawnOnce) {
    SetAttributes({{18, 40}, {21, 60}});
    SetGlobalRandomState(1);
    // avg 50: low 66.6668, top 146.6668, trunc(top - low) = 79 in single
    // precision; the draw 16807 gives (16807 mod 79 + 66.6668) x 0.5.
    EXPECT_FLOAT_EQ(mp().KickPower(), 62.8334f);
    EXPECT_EQ(GlobalRandomState(), 16807u);
    EXPECT_FLOAT_EQ(mp().KickPower(), 62.8334f);
    EXPECT_EQ(GlobalRandomState(), 16807u);
    // Over many draws it stays within 33.3 .. 86.1 for the weakest and the
    // strongest kickers.
    for (const std::int32_t a : {1, 99}) {
        SetAttributes({{18, a}, {21, a}});
        for (std::int32_t i = 0; i < 500; ++i) {
            mp().kickPower = 0.0f;
            const float k = mp().KickPower();
            EXPECT_GE(k, 33.33f);
            EXPECT_LE(k, 86.1f);
        }
    }
    MatchPlayer copy(mp());
    EXPECT_EQ(copy.kickPower, 0.0f);
}

}  // namespace
}  // namespace varnok
