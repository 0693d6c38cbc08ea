/*
 * Checks how the name pools collect first names and surnames by country and pick from them by
 * seed. Names enter one player at a time through AddNamesOf or from the whole player database
 * through Build. The fixture calls Build once while the database is still empty, so each test
 * starts with entries that hold no names. The world's texts matter as well, because the length of
 * a name decides whether its id is taken.
 */
#include "people/name_pools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "people/player.h"
#include "people/player_database.h"
#include "tests/people/people_world.h"
#include "world/game_world.h"

namespace varnok {
namespace {

// World texts 1..130 are short names "N1".."N130"; 200 has 10 characters,
// 201 has 11.
test::PeopleWorld::Texts NameTexts() {
    test::PeopleWorld::Texts texts;
    for (std::int32_t id = 1; id <= 130; ++id) texts[id] = "N" + std::to_string(id);
    texts[200] = "Tenletters";
    texts[201] = "Elevenchars";
    return texts;
}

class NamePoolsTest : public ::testing::Test {
protected:
    // Countries 29, 34 and 36 are the ones this world has; the tests use 50 and 99 as countries
    // that are missing.
    NamePoolsTest() : world_(NameTexts(), {}, {29, 34, 36}) {
        // Build reads the player database, so that has to be created first.
        world_.World().Players().Create();
        pools().Build();
    }

    NamePools& pools() { return world_.World().Names(); }

    // Only stores the player in the database. Its names reach the pools when a test calls
    // AddNamesOf or Build.
    Player& AddPlayer(std::int32_t index, std::uint16_t country, std::uint16_t first, std::uint16_t surname) {
        PlayerDatabase& players = world_.World().Players();
        EXPECT_EQ(players.AddAt(index), index);
        Player& player = *players.GetItem(index);
        player.SetRef(ObjectRef(static_cast<std::uint16_t>(index), 3));
        player.SetCountryRef(ObjectRef(country, 18));
        player.SetFirstNameId(first);
        player.SetSurnameId(surname);
        return player;
    }

    test::PeopleWorld world_;
};

// The two players swap the same ids, so the limit is checked for first names and surnames alike. A
// name that is too long does not keep out the other name of the same player.
TEST_F(NamePoolsTest, NamesOfTenCharactersAreTakenElevenAreNot) {
    pools().AddNamesOf(AddPlayer(1, 29, 200, 201));
    pools().AddNamesOf(AddPlayer(2, 29, 201, 200));
    const NamePools::Entry& entry = *pools().GetEntry(29);
    EXPECT_EQ(entry.firstNames, std::vector<std::uint16_t>{200});
    EXPECT_EQ(entry.surnames, std::vector<std::uint16_t>{200});
}

TEST_F(NamePoolsTest, RepeatsKnownAsNamesAndMissingCountriesAddNothing) {
    Player& first = AddPlayer(1, 34, 5, 6);
    pools().AddNamesOf(first);
    pools().AddNamesOf(first);
    Player& knownAs = AddPlayer(2, 34, 7, 8);
    // With a known-as name set, neither 7 nor 8 may enter the pool.
    knownAs.SetKnownAsNameId(9);
    pools().AddNamesOf(knownAs);
    pools().AddNamesOf(AddPlayer(3, 50, 10, 11));
    EXPECT_EQ(pools().GetEntry(34)->firstNames, std::vector<std::uint16_t>{5});
    EXPECT_EQ(pools().GetEntry(34)->surnames, std::vector<std::uint16_t>{6});
    // Entries exist for indexes 0 to 143 whether or not the world has the country: 50 has an empty
    // one, while 144 is past the end and gives null.
    EXPECT_TRUE(pools().GetEntry(50)->firstNames.empty());
    EXPECT_EQ(pools().GetEntry(144), nullptr);
    EXPECT_EQ(pools().EntryCount(), 144);
}

TEST_F(NamePoolsTest, TheHundredAndFirstDistinctNameIsIgnored) {
    for (std::int32_t i = 1; i <= 101; ++i) {
        pools().AddNamesOf(
            AddPlayer(i, 36, static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(i + 20)));
    }
    // Player 101 brings first name 101 and surname 121. Both pools are full by then, so they still
    // end with player 100's ids, 100 and 120.
    const NamePools::Entry& entry = *pools().GetEntry(36);
    ASSERT_EQ(entry.firstNames.size(), 100u);
    EXPECT_EQ(entry.firstNames.back(), 100);
    ASSERT_EQ(entry.surnames.size(), 100u);
    EXPECT_EQ(entry.surnames.back(), 120);
}

TEST_F(NamePoolsTest, PicksAreFixedBySeedAndCountry) {
    for (std::int32_t i = 1; i <= 6; ++i) {
        pools().AddNamesOf(
            AddPlayer(i, 29, static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(i + 10)));
    }
    // Seed 1000: states 1001 and 1002 step to 16823807 and 16840614, which
    // are 5 and 0 modulo 6.
    EXPECT_EQ(pools().RandomFirstName(1000, ObjectRef(29, 18)), 6);
    // The first name uses state 1001, position 5 of the six, which is id 6. The surname uses state
    // 1002, position 0, which is id 11.
    EXPECT_EQ(pools().RandomSurname(1000, ObjectRef(29, 18)), 11);
    // The list includes the largest seed, where adding 1 in 32 bits wraps round to 0.
    for (std::uint32_t seed : {0u, 1u, 99u, 0xFFFFFFFFu}) {
        EXPECT_EQ(pools().RandomFirstName(seed, ObjectRef(29, 18)),
                  pools().RandomFirstName(seed, ObjectRef(29, 18)));
    }
    // A country without names gives a name of the only country that has some.
    for (std::uint32_t seed = 0; seed < 50; ++seed) {
        const std::uint16_t first = pools().RandomFirstName(seed, ObjectRef(34, 18));
        // First names are 1 to 6 and surnames 11 to 16, so a pick from the wrong pool would fall
        // outside its range.
        EXPECT_GE(first, 1);
        EXPECT_LE(first, 6);
        const std::uint16_t surname = pools().RandomSurname(seed, ObjectRef(99, 18));
        EXPECT_GE(surname, 11);
        EXPECT_LE(surname, 16);
    }
}

TEST_F(NamePoolsTest, NoCountryWithNamesGivesNoName) {
    EXPECT_EQ(pools().RandomFirstName(5, ObjectRef(29, 18)), 0);
    EXPECT_EQ(pools().RandomSurname(5, ObjectRef(34, 18)), 0);
    // Destroy takes the entries away altogether, and a pick must then still give 0, the id for no
    // name.
    pools().Destroy();
    EXPECT_EQ(pools().EntryCount(), 0);
    EXPECT_EQ(pools().RandomFirstName(5, ObjectRef(29, 18)), 0);
}

TEST_F(NamePoolsTest, BuildTakesTheNamesOfThePlayersInTheWorld) {
    // Even players go to country 29 and odd ones to 34, 15 each. No two share an id, so the size
    // of a pool equals the number of players reached.
    for (std::int32_t i = 1; i <= 30; ++i) {
        AddPlayer(i, i % 2 == 0 ? 29 : 34, static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(i + 40));
    }
    // The pools are still empty here, since the fixture's own Build ran before any player was
    // added.
    pools().Build();
    // 50,000 seeded picks among 30 players reach every one of them.
    EXPECT_EQ(pools().GetEntry(29)->firstNames.size(), 15u);
    EXPECT_EQ(pools().GetEntry(34)->firstNames.size(), 15u);
    EXPECT_EQ(pools().TotalSurnames(), 30);
    for (std::uint16_t id : pools().GetEntry(29)->firstNames) EXPECT_EQ(id % 2, 0);
}

}  // namespace
}  // namespace varnok
