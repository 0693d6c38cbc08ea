#include "people/portrait_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "people/club.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/staff.h"
#include "tests/people/people_world.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/staff_tables.h"

namespace varnok {
namespace {

template <typename Table>
void AddPerson(Table& table, const char* name, ObjectRef ref, std::uint16_t country) {
    if (!table.IsCreated()) {
        ASSERT_EQ(table.Create(name, 130), 0);
    }
    ASSERT_EQ(table.AddAt(ref.index), ref.index);
    auto& person = *table.GetItem(ref.index);
    person.SetRef(ref);
    person.SetCountryRef(ObjectRef(country, 18));
    person.SetFirstNameId(1);
    person.SetSurnameId(2);
}

// Every person has first-name id 1 and surname id 2; the world seed is
// 54321. The variants were worked out by hand: one generator step from
// 54321 + (type << 24) + index + 1 + 2 + 5367 (the journalist: 54321 +
// 57493), modulo 23, plus 1.
TEST(PortraitName, NamesByKindCountryGroupVariantAndMood) {
    test::PeopleWorld world({}, {});
    GameWorld& w = world.World();
    AddPerson(w.Coaches(), "Coaches", ObjectRef(8, 7), 29);
    AddPerson(w.Scouts(), "Scouts", ObjectRef(1, 6), 3);
    AddPerson(w.Physios(), "Physios", ObjectRef(2, 8), 110);
    AddPerson(w.CommercialManagers(), "ComMans", ObjectRef(1, 26), 0);
    ASSERT_EQ(w.Players().Create(), 0);
    ASSERT_EQ(w.Players().AddAt(16), 16);
    Player& player = *w.Players().GetItem(16);
    player.SetRef(ObjectRef(16, 3));
    player.SetCountryRef(ObjectRef(4, 18));
    player.SetFirstNameId(1);
    player.SetSurnameId(2);

    struct Case {
        ObjectRef ref;
        std::int32_t mood;
        const char* name;
        std::int32_t variant;
    };
    const Case cases[] = {
        {{8, 7}, 50, "Co_NE07_Normal", 7},  // group-0 country 29
        {{8, 7}, 0, "Co_NE07_Normal", 7},   // 0 or less reads as normal
        {{8, 7}, 10, "Co_NE07_VeryHappy", 7},
        {{8, 7}, 21, "Co_NE07_Pleased", 7},
        {{8, 7}, 61, "Co_NE07_Sad", 7},
        {{8, 7}, 100, "Co_NE07_Angry", 7},
        {{16, 3}, 50, "_SE12_Normal", 12},    // no prefix for a player; country 4 is group 1
        {{1, 6}, 50, "SC_AF15_Normal", 15},   // country 3 is group 2
        {{2, 8}, 50, "Co_NE08_Normal", 8},    // a physio looks like a coach; 110 is group 0
        {{1, 26}, 50, "CM_HC21_Normal", 21},  // country 0 is group 3
        {{7, 34}, 50, "JO_NE04_Normal", 4},   // the journalist, country 29
        {{9, 7}, 50, "", 0},                  // no such coach
        {{0, 7}, 50, "", 0},                  // empty reference
        {{0, 13}, 50, "", 0},                 // a chairman of club 0
        {{5, 13}, 50, "", 0},                 // a chairman of a club that does not exist
    };
    for (const Case& c : cases) {
        char buffer[kPortraitNameSize] = "junk";
        EXPECT_EQ(PortraitName(buffer, sizeof(buffer), c.ref, c.mood), c.variant) << c.name;
        EXPECT_STREQ(buffer, c.name);
    }
    EXPECT_EQ(PortraitName(nullptr, 10, ObjectRef(8, 7), 50), 0);
}

TEST(PortraitName, VariantsStayInTheirRangeAndFollowTheNames) {
    test::PeopleWorld world({}, {});
    GameWorld& w = world.World();
    ASSERT_EQ(w.Clubs().CreateTable(), 0);
    for (std::uint16_t i = 1; i <= 120; ++i) {
        AddPerson(w.Coaches(), "Coaches", ObjectRef(i, 7), 29);
        ASSERT_EQ(w.Clubs().AddAt(i), i);
        w.Clubs().GetItem(i)->m_ref = ObjectRef(i, 15);
        w.Clubs().GetItem(i)->m_country = ObjectRef(29, 18);
    }
    char buffer[kPortraitNameSize];
    for (std::uint16_t i = 1; i <= 120; ++i) {
        const std::int32_t coach = PortraitName(buffer, sizeof(buffer), ObjectRef(i, 7), 50);
        EXPECT_GE(coach, 1);
        EXPECT_LE(coach, 23);
        EXPECT_EQ(PortraitName(buffer, sizeof(buffer), ObjectRef(i, 7), 50), coach);
        const std::int32_t chairman = PortraitName(buffer, sizeof(buffer), ObjectRef(i, 13), 50);
        EXPECT_GE(chairman, 1);
        EXPECT_LE(chairman, 11);
        EXPECT_EQ(std::string(buffer).substr(0, 5), "CH_NE");
    }
    // Another name gives another seed.
    const std::uint32_t before = PortraitSeed(ObjectRef(3, 7));
    w.Coaches().GetItem(3)->SetSurnameId(9);
    EXPECT_EQ(PortraitSeed(ObjectRef(3, 7)), before + 7);
}

}  // namespace
}  // namespace varnok
