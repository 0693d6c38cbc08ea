/*
 * Checks the table-driven answers about a playing position code by code: how well a player of one
 * position fills another, which group, line, side and family a code belongs to, and its pitch
 * point, colours and names. Valid codes run from 1 to 18, and 5 is the goalkeeper. Codes outside
 * that range are treated differently from one query to the next, so several tables here carry 0,
 * 19 or 255 as cases. Name lookups need a PeopleWorld alive in the test, because it supplies the
 * string tables.
 */
#include "people/playing_position.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

#include "tests/people/people_world.h"

namespace varnok {
namespace {

TEST(PositionSuitabilityTest, NaturalFitsCountMoreThanFullOnes) {
    // Every diagonal cell is a natural fit; the two centre-forward codes are
    // natural fits for each other too.
    for (std::int32_t code = 1; code <= 18; ++code)
        EXPECT_FLOAT_EQ(PositionSuitability(code, code), 1.1f) << code;
    EXPECT_FLOAT_EQ(PositionSuitability(6, 15), 1.1f);
    EXPECT_FLOAT_EQ(PositionSuitability(15, 6), 1.1f);
    EXPECT_FLOAT_EQ(PositionSuitability(9, 12), 1.1f);
    // Nothing in the table reads as exactly 1.0.
    for (std::int32_t r = 1; r <= 18; ++r) {
        for (std::int32_t c = 1; c <= 18; ++c) {
            float v = PositionSuitability(r, c);
            EXPECT_NE(v, 1.0f) << r << "," << c;
            // The comparison with 1.1f is exact, unlike EXPECT_FLOAT_EQ above, which lets four
            // units in the last place pass. A result must be the very float of that literal or lie
            // between 0.1 and 0.95.
            EXPECT_TRUE(v == 1.1f || (v >= 0.1f && v <= 0.95f)) << r << "," << c;
        }
    }
}

// The first argument picks the row, the position to be filled, and the second the column, the
// player's own. Swapping them shows only in the asymmetric pairs: {9, 14} gives 0.9 but {14, 9}
// gives 0.85. Codes out of range turn into 5 first, so {200, 16} reads cell {5, 16}, 0.2, and {16,
// 0} reads cell {16, 5}, 0.1.
TEST(PositionSuitabilityTest, RowIsTheRequiredPositionAndAsymmetriesHold) {
    struct Case {
        std::int32_t required, player;
        float expected;
    };
    const Case cases[] = {
        // Every pair whose two directions differ.
        {5, 12, 0.15f},
        {12, 5, 0.1f},
        {5, 13, 0.15f},
        {13, 5, 0.1f},
        {5, 14, 0.15f},
        {14, 5, 0.1f},
        {5, 16, 0.2f},
        {16, 5, 0.1f},
        {5, 17, 0.2f},
        {17, 5, 0.1f},
        {5, 18, 0.2f},
        {18, 5, 0.1f},
        {9, 14, 0.9f},
        {14, 9, 0.85f},
        {16, 14, 0.95f},
        {14, 16, 0.9f},
        // Spot checks across the table.
        {1, 9, 0.6f},
        {2, 16, 0.4f},
        {11, 7, 0.8f},
        {8, 11, 0.5f},
        {6, 14, 0.7f},
        {17, 4, 0.4f},
        // A code outside 1..18 takes the goalkeeper's row or column.
        {0, 5, 1.1f},
        {19, 5, 1.1f},
        {0, 1, 0.1f},
        {1, 0, 0.1f},
        {200, 16, 0.2f},
        {16, 0, 0.1f},
        {-3, 12, 0.15f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(PositionSuitability(c.required, c.player), c.expected)
            << c.required << "," << c.player;
    }
}

TEST(PlayingPositionTest, GroupsLinesAndSides) {
    struct Case {
        std::int32_t code, group, line;
        char side;  // 'L', 'R', 'C' or '-'
    };
    const Case cases[] = {
        {1, 1, 1, 'L'},  {2, 1, 1, 'L'},  {3, 1, 1, 'R'},   {4, 1, 1, 'R'},  {5, 4, 0, 'C'},  {6, 3, 5, 'C'},
        {7, 1, 1, 'C'},  {8, 1, 1, 'C'},  {9, 2, 2, 'L'},   {10, 2, 2, 'R'}, {11, 2, 2, 'C'}, {12, 2, 4, 'L'},
        {13, 2, 4, 'R'}, {14, 2, 4, 'C'}, {15, 3, 5, 'C'},  {16, 2, 3, 'L'}, {17, 2, 3, 'R'}, {18, 2, 3, 'C'},
        {0, 4, 0, '-'},  {19, 4, 0, '-'}, {255, 4, 0, '-'},
    };
    for (const Case& c : cases) {
        PlayingPosition p(static_cast<std::uint8_t>(c.code));
        EXPECT_EQ(p.Group(), c.group) << c.code;
        EXPECT_EQ(p.Line(), c.line) << c.code;
        EXPECT_EQ(p.IsLeftSided(), c.side == 'L') << c.code;
        EXPECT_EQ(p.IsRightSided(), c.side == 'R') << c.code;
        EXPECT_EQ(p.IsCentral(), c.side == 'C') << c.code;
        EXPECT_EQ(IsCentral(c.code), c.side == 'C') << c.code;
    }
}

TEST(PlayingPositionTest, RoleTestsMatchTheirCodeLists) {
    const std::set<std::int32_t> defenders{1, 2, 3, 4, 7, 8};
    const std::set<std::int32_t> midfielders{9, 10, 11, 12, 13, 14, 16, 17, 18};
    const std::set<std::int32_t> attackers{6, 15};
    // Runs past both ends of 1..18, so 0, 19 and 20 must answer no to all the role tests. So must
    // 5: the goalkeeper is neither defender, midfielder nor attacker.
    for (std::int32_t code = 0; code <= 20; ++code) {
        PlayingPosition p(static_cast<std::uint8_t>(code));
        EXPECT_EQ(p.IsDefender(), defenders.count(code) == 1) << code;
        EXPECT_EQ(p.IsMidfielder(), midfielders.count(code) == 1) << code;
        EXPECT_EQ(p.IsAttacker(), attackers.count(code) == 1) << code;
        EXPECT_EQ(p.IsWideAdvancedMidfielder(), code == 12 || code == 13) << code;
        EXPECT_EQ(p.IsWingBack(), code == 2 || code == 4) << code;
        EXPECT_EQ(p.IsAdvancedCentreBack(), code == 7) << code;
    }
}

TEST(PlayingPositionTest, SetRefusesUnknownCodes) {
    struct Case {
        std::int32_t given;
        std::uint8_t stored;
    };
    const Case cases[] = {{0, 5},   {5, 5},  {1, 1},   {4, 4},  {6, 6},
                          {18, 18}, {19, 5}, {255, 5}, {-1, 5}, {261, 5}};
    for (const Case& c : cases) {
        // Starts from 9, a value no case expects. Refusal means falling back to 5, so a Set that
        // kept the previous position would fail.
        PlayingPosition p(9);
        p.Set(c.given);
        EXPECT_EQ(p.Code(), c.stored) << c.given;
    }
}

TEST(PlayingPositionTest, FamiliesAreStrictAndOutsideCodesMatchNothing) {
    const std::set<std::int32_t> families[] = {{1, 2}, {3, 4},      {5},          {6, 15},
                                               {7, 8}, {9, 12, 16}, {10, 13, 17}, {11, 14, 18}};
    auto familyOf = [&](std::int32_t code) {
        for (std::size_t i = 0; i < std::size(families); ++i) {
            if (families[i].count(code)) return static_cast<int>(i);
        }
        return -1;
    };
    for (std::int32_t a = 0; a <= 19; ++a) {
        for (std::int32_t b = 0; b <= 19; ++b) {
            // The test for >= 0 matters because 0 and 19 both map to -1: without it they would be
            // expected to match each other and themselves.
            float expected = (familyOf(a) >= 0 && familyOf(a) == familyOf(b)) ? 1.0f : 0.0f;
            EXPECT_EQ(PlayingPosition(static_cast<std::uint8_t>(a))
                          .SameFamily(PlayingPosition(static_cast<std::uint8_t>(b))),
                      expected)
                << a << "," << b;
        }
    }
}

TEST(PlayingPositionTest, PitchPointsWeightsAndColours) {
    struct Case {
        std::int32_t code, x, y;
        float weight;
    };
    const Case cases[] = {{1, -37, -33, 0.1f},  {4, -20, 35, 0.15f}, {5, -61, 1, 0.0f},  {6, 53, 1, 0.3f},
                          {10, -12, 14, 0.15f}, {12, 35, -33, 0.2f}, {18, 6, 1, 0.175f}, {0, -61, 1, 0.3f}};
    for (const Case& c : cases) {
        PlayingPosition p(static_cast<std::uint8_t>(c.code));
        // Fresh zeros for each case keep a PitchPoint that writes nothing from passing with the
        // last case's values; no expected coordinate is 0.
        std::int32_t x = 0, y = 0;
        p.PitchPoint(&x, &y);
        EXPECT_EQ(x, c.x) << c.code;
        EXPECT_EQ(y, c.y) << c.code;
        // Code 0 shares the goalkeeper's pitch point but not his weight: it gets 0.3, the same as
        // code 6, where 5 gets 0.
        EXPECT_FLOAT_EQ(p.Weight(), c.weight) << c.code;
    }

    std::uint8_t a = 0, r = 0, g = 0, b = 0;
    PlayingPosition(7).GroupColour(&a, &r, &g, &b);
    EXPECT_EQ(a, 255);
    EXPECT_EQ(r, 100);
    EXPECT_EQ(g, 200);
    EXPECT_EQ(b, 255);
    PlayingPosition(0).GroupColour(&a, &r, &g, &b);  // an unknown code draws as a goalkeeper
    EXPECT_EQ(r, 50);
    EXPECT_EQ(g, 205);
    EXPECT_EQ(b, 50);
    // The argument is a group, not a position code, so 9 lies outside groups 1 to 4 and gives
    // white. The sum checks all four channels at once.
    PositionColour white = GroupColourOf(9);
    EXPECT_EQ(white.alpha + white.red + white.green + white.blue, 4 * 255);
    EXPECT_EQ(GroupColourOf(kGroupAttacker).green, 100);
    EXPECT_EQ(GroupColourOf(kGroupMidfielder).blue, 100);
}

TEST(PlayingPositionTest, NamesComeFromTheStringTables) {
    test::PeopleWorld world({{0, "Unknown"}}, {{41, "GK"},
                                               {43, "LB"},
                                               {145, "RM"},
                                               {158, "Goalkeeper"},
                                               {159, "Defender"},
                                               {160, "Midfielder"},
                                               {161, "Attacker"}});
    EXPECT_STREQ(PositionName(1), "LB");
    EXPECT_STREQ(PlayingPosition(10).GetName(), "RM");
    EXPECT_STREQ(PositionName(0), "Unknown");  // world string 0
    EXPECT_STREQ(PositionName(19), "Unknown");
    EXPECT_STREQ(PositionName(2), "");  // no text in the table
    EXPECT_EQ(PositionNameId(10), 145);
    EXPECT_EQ(PositionNameId(0), 0);

    char key[16];
    PlayingPosition(5).TextureKey(key, sizeof(key));
    EXPECT_STREQ(key, "PLYR_GK");
    char tiny[6];
    // Six bytes hold the five-character prefix and the terminator, so the key is cut before the
    // name.
    PlayingPosition(1).TextureKey(tiny, sizeof(tiny));
    EXPECT_STREQ(tiny, "PLYR_");

    char group[32];
    PlayingPosition(15).GroupNameInto(group, sizeof(group));
    EXPECT_STREQ(group, "Attacker");
    PlayingPosition(5).GroupNameInto(group, sizeof(group));
    EXPECT_STREQ(group, "Goalkeeper");
    PlayingPosition(8).GroupNameInto(group, 4);
    EXPECT_STREQ(group, "Def");
    std::strcpy(group, "kept");
    // Group() counts an unknown code as 4, but its group name is not written at all, so the caller
    // has to fill the buffer beforehand.
    PlayingPosition(0).GroupNameInto(group, sizeof(group));
    EXPECT_STREQ(group, "kept");
}

// With no world the lookups return an empty string, not null, and the texture key shrinks to its
// prefix.
TEST(PlayingPositionTest, NamesWithoutAWorldAreEmpty) {
    EXPECT_STREQ(PositionName(1), "");
    EXPECT_STREQ(PositionName(0), "");
    char key[16];
    PlayingPosition(1).TextureKey(key, sizeof(key));
    EXPECT_STREQ(key, "PLYR_");
}

}  // namespace
}  // namespace varnok
