/*
 * Checks coaches, scouts, physios and commercial managers for wages, morale, derived attributes,
 * save records, status texts and random replacement. Most results are worked out from the ability,
 * role, state or reference held in the object, so a test sets those first and then reads the
 * answer. Tests that need a clock, contracts, countries or texts build a PeopleWorld before the
 * staff, while the morale test fills the opinion table of a FakePlayerServices. Random draws share
 * one global generator, so tests that draw put it in a known state first. Save tests write a
 * record, look at fixed byte offsets and read it back.
 */
#include "people/staff.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/random.h"
#include "economy/contract.h"
#include "economy/contract_list.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/name_pools.h"
#include "people/player.h"
#include "tests/people/fake_player_services.h"
#include "tests/people/people_world.h"
#include "world/country.h"
#include "world/game_world.h"

namespace varnok {
namespace {

TEST(StaffWages, CoachesByAbilityAndRole) {
    struct Case {
        std::int32_t ability, role, wage;
    };
    // The coaches' wage table: its edges and the ability beyond it.
    const Case cases[] = {{0, 0, 15000},   {10, 0, 15000}, {11, 0, 20000}, {65, 0, 60000},
                          {65, 2, 30000},  {66, 1, 35000}, {30, 3, 17500}, {100, 0, 130000},
                          {100, 3, 65000}, {101, 0, 0},    {101, 2, 0},    {127, 0, 0}};
    // Role 0 earns the full figure and the other roles half of it: ability 65 gives 60000 in role
    // 0 and 30000 in role 2. Ability 100 is the last that pays; from 101 on the wage is 0 in
    // either case.
    for (const Case& c : cases) {
        Coach coach;
        coach.SetAbility(c.ability);
        coach.role = c.role;
        EXPECT_EQ(coach.GetBaseWage(), c.wage) << c.ability << "/" << c.role;
    }
}

TEST(StaffWages, CommercialManagersByAbility) {
    struct Case {
        std::int32_t ability, wage;
    };
    // The neighbouring pairs pin the bracket edges: 10 and 11, 37 and 38, 95 and 96. Unlike a
    // coach, a manager above 100 still earns the top figure, so 127 pays the same 260000 as 96.
    const Case cases[] = {{0, 30000},  {10, 30000},  {11, 40000},  {37, 60000},
                          {38, 70000}, {95, 240000}, {96, 260000}, {127, 260000}};
    for (const Case& c : cases) {
        CommercialManager manager;
        manager.SetAbility(c.ability);
        EXPECT_EQ(manager.GetBaseWage(), c.wage) << c.ability;
    }
    // A physio earns the person's scale.
    Physio physio;
    physio.SetAbility(96);
    EXPECT_EQ(physio.GetBaseWage(), 150000);
}

TEST(StaffWages, ScoutsEarnWholeThousandsWithinTheirScale) {
    // Reference {1, 6}, ability 95 and {7, 6}, ability 40: worked out by hand
    // from the generator state (6 << 24) + index + 5437.
    Scout first;
    // The reference feeds the generator state, so it must be set before the wage is read. Index 1
    // starts from 100663296 + 1 + 5437 = 100668734, and the same scout gets the same wage at every
    // call.
    first.SetRef(ObjectRef(1, ObjectType::kScout));
    first.SetAbility(95);
    EXPECT_EQ(first.GetBaseWage(), 146000);
    Scout seventh;
    seventh.SetRef(ObjectRef(7, ObjectType::kScout));
    seventh.SetAbility(40);
    EXPECT_EQ(seventh.GetBaseWage(), 57000);
    for (std::int32_t ability = 0; ability <= 127; ++ability) {
        // 65535 is the highest index a 16-bit reference can hold. Abilities run past 100 as well,
        // and the wage must stay within 20000 to 150000 there too instead of dropping to 0 as a
        // coach's does.
        for (std::uint16_t index : {1, 2, 50, 124, 65535}) {
            Scout scout;
            scout.SetRef(ObjectRef(index, ObjectType::kScout));
            scout.SetAbility(ability);
            const std::int32_t wage = scout.GetBaseWage();
            EXPECT_EQ(wage % 1000, 0) << ability << "/" << index;
            EXPECT_GE(wage, 20000);
            EXPECT_LE(wage, 150000);
        }
    }
}

TEST(StaffWages, ScoutAskingWageOfSomeoneNotAClubIsHisWage) {
    Scout scout;
    scout.SetRef(ObjectRef(3, ObjectType::kScout));
    scout.SetAbility(70);
    // A null reference and one of another type, here an agent, both take the path without a club
    // and add nothing to the base wage.
    EXPECT_EQ(scout.GetAskingWage(ObjectRef()), scout.GetBaseWage());
    EXPECT_EQ(scout.GetAskingWage(ObjectRef(4, ObjectType::kAgent)), scout.GetBaseWage());
}

TEST(StaffMorale, OpinionTurnedIntoMorale) {
    test::FakePlayerServices services;
    struct Case {
        float opinion;
        std::int32_t morale;
    };
    // 100 minus the opinion, 1 at 0 or below, 100 above 100, else truncated
    // (so 0.5 truncates to 0).
    const Case cases[] = {{100.0f, 1}, {130.0f, 1}, {99.5f, 0}, {37.5f, 62}, {0.0f, 100}, {-20.0f, 100}};
    // Morale does not fall steadily near the bottom: an opinion of 100 gives 1, yet 99.5 leaves
    // 0.5 and gives 0. In the middle, 37.5 leaves 62.5 and gives 62.
    for (const Case& c : cases) {
        // All three questions get the same opinion, so the expected morale holds whichever of them
        // a staff type asks.
        services.opinions[5] = c.opinion;
        services.opinions[3] = c.opinion;
        services.opinions[2] = c.opinion;
        Coach firstTeam;
        firstTeam.role = Coach::kFirstTeam;
        EXPECT_EQ(firstTeam.GetConfidence(), c.morale) << c.opinion;
        Scout scout;
        EXPECT_EQ(scout.GetConfidence(), c.morale);
        Physio physio;
        EXPECT_EQ(physio.GetConfidence(), c.morale);
    }
    // A first-team coach answers question 5, the others question 3.
    services.opinions[5] = 90.0f;
    // The two opinions mirror each other, so a coach asking the wrong question would show 90 in
    // place of 10, or the reverse.
    services.opinions[3] = 10.0f;
    Coach firstTeam, youth;
    firstTeam.role = Coach::kFirstTeam;
    youth.role = Coach::kYouth;
    EXPECT_EQ(firstTeam.GetConfidence(), 10);
    EXPECT_EQ(youth.GetConfidence(), 90);
}

TEST(StaffAttributes, StayWithinNineOfTheAbilityAndInsideZeroToHundred) {
    test::PeopleWorld world({}, {});
    // Ability 50, index 3, world seed 54321: worked out by hand from the
    // eleven constants.
    Coach coach;
    coach.SetRef(ObjectRef(3, ObjectType::kCoach));
    coach.SetAbility(50);
    // As offsets from ability 50 these are +5, 0, -5, +3, +5, +1, 0, 0, +6, 0 and -7. A change to
    // the reference, the ability, the world seed or a constant calls for new figures.
    const std::vector<std::int32_t> expected{55, 50, 45, 53, 55, 51, 50, 50, 56, 50, 43};
    std::vector<std::int32_t> values;
    for (std::int32_t n = 1; n <= Coach::kAttributes; ++n) values.push_back(coach.Attribute(n));
    EXPECT_EQ(values, expected);
    // Attributes are numbered from 1 to 11. Numbers just outside that range answer 0 and are not
    // an error.
    EXPECT_EQ(coach.Attribute(0), 0);
    EXPECT_EQ(coach.Attribute(12), 0);
    // Abilities near the ends test the clamp: at 3 an offset of -7 would give -4 and is held at 0.
    // Clamping only moves a value closer to the ability, so the limit of nine still holds.
    for (std::int32_t ability : {0, 3, 50, 95, 100}) {
        for (std::uint16_t index = 1; index < 60; ++index) {
            Scout scout;
            scout.SetRef(ObjectRef(index, ObjectType::kScout));
            scout.SetAbility(ability);
            for (std::int32_t n = 1; n <= Scout::kAttributes; ++n) {
                const std::int32_t value = scout.Attribute(n);
                EXPECT_GE(value, 0);
                EXPECT_LE(value, 100);
                EXPECT_LE(std::abs(value - ability), 9);
            }
        }
    }
}

TEST(StaffRecords, CoachRecordHoldsTheRoleAfterThePersonPrefix) {
    Coach coach;
    coach.SetRef(ObjectRef(12, ObjectType::kCoach));
    coach.SetFirstNameId(40);
    coach.SetSurnameId(41);
    coach.SetAbility(77);
    coach.SetActive(1);
    coach.role = 3;
    ByteWriter out;
    coach.WriteSaveRecord(out);
    // The size must be right before single bytes are read, so this check stops the test. The
    // reference comes first, with its index in byte 0 and its type in byte 2; the person prefix
    // fills 28 bytes, which puts the role at byte 28.
    ASSERT_EQ(out.size(), Coach::kSaveRecordSize);
    EXPECT_EQ(out.data()[0], 12);
    EXPECT_EQ(out.data()[2], 7);
    EXPECT_EQ(out.data()[28], 3);
    Coach loaded;
    ByteReader in(out.data().data(), out.size());
    ASSERT_TRUE(loaded.ReadSaveRecord(in));
    EXPECT_EQ(loaded.role, 3);
    EXPECT_EQ(loaded.GetAbility(), 77);
    EXPECT_EQ(loaded.Checksum(), coach.Checksum());
    // The role counts in the checksum.
    loaded.role = 1;
    // The role goes from 3 to 1 and the checksum falls by exactly 2, so the role is added at its
    // plain value.
    EXPECT_EQ(loaded.Checksum() + 2, coach.Checksum());

    Coach truncated;
    // One missing byte is enough to refuse the record, and the object must then still have its
    // null reference.
    ByteReader shortIn(out.data().data(), out.size() - 1);
    EXPECT_FALSE(truncated.ReadSaveRecord(shortIn));
    EXPECT_EQ(truncated.GetRef(), ObjectRef());
}

TEST(StaffRecords, ScoutRecordLayout) {
    Scout scout;
    scout.SetRef(ObjectRef(9, ObjectType::kScout));
    scout.state = Scout::kSearchCountry;
    scout.country = ObjectRef(29, ObjectType::kCountry);
    scout.minAge = 18;
    scout.maxAge = 30;
    scout.positionFilter = 3;
    scout.sideFilter = 1;
    scout.start = 123456;
    scout.found = {ObjectRef(100, ObjectType::kPlayer), ObjectRef(200, ObjectType::kPlayer)};
    scout.scoutFlags = 0x5A;
    scout.report.player = ObjectRef(100, ObjectType::kPlayer);
    scout.report.price2 = 750000;
    scout.report.valuesB[21] = -4;
    ByteWriter out;
    scout.WriteSaveRecord(out);
    ASSERT_EQ(out.size(), Scout::kSaveRecordSize);
    ByteReader at(out.data().data(), out.size());
    // Each call seeks first, so offsets can be checked in any order.
    auto u32At = [&](std::size_t offset) {
        at.seek(offset);
        return at.u32();
    };
    EXPECT_EQ(u32At(28), 3u);
    // A packed reference has its index in the low 16 bits and its type above. The 18 here is the
    // type of a country; the 18 at offset 44 is the minimum age.
    EXPECT_EQ(u32At(36), 29u | (18u << 16));
    EXPECT_EQ(u32At(44), 18u);
    EXPECT_EQ(u32At(60), 123456u);
    // Found players take four bytes each from offset 64 up to the count at 144, which leaves room
    // for 20.
    EXPECT_EQ(u32At(64), 100u | (3u << 16));
    EXPECT_EQ(u32At(68), 200u | (3u << 16));
    EXPECT_EQ(u32At(144), 2u);
    EXPECT_EQ(u32At(148), 3456u);
    EXPECT_EQ(out.data()[152], 0x5A);
    EXPECT_EQ(u32At(156), 100u | (3u << 16));
    EXPECT_EQ(u32At(156 + 12), 750000u);
    // Negative values are stored in two's complement, so -4 reads as 0xFFFFFFFC.
    EXPECT_EQ(u32At(356), static_cast<std::uint32_t>(-4));

    Scout loaded;
    ByteReader in(out.data().data(), out.size());
    ASSERT_TRUE(loaded.ReadSaveRecord(in));
    EXPECT_EQ(loaded.found, scout.found);
    EXPECT_EQ(loaded.start, 123456u);
    EXPECT_EQ(loaded.report.price2, 750000);
    ByteWriter again;
    loaded.WriteSaveRecord(again);
    // Comparing the rewritten bytes also covers stored fields that have no check of their own
    // above, such as the filters.
    EXPECT_EQ(again.data(), out.data());
}

TEST(StaffRecords, ScoutRecordWithMoreFoundPlayersThanItHoldsIsRefused) {
    Scout scout;
    ByteWriter out;
    scout.WriteSaveRecord(out);
    std::vector<std::uint8_t> bytes = out.data();
    // Raises the stored count from 0 to 21, one more than the 20 slots, while the record keeps its
    // proper length. Only the count can cause the refusal.
    bytes[144] = 21;
    Scout loaded;
    ByteReader in(bytes.data(), bytes.size());
    EXPECT_FALSE(loaded.ReadSaveRecord(in));
}

TEST(StaffStatus, TextsByContractAndRole) {
    test::PeopleWorld world({}, {{306, "none"},
                                 {310, "fitness"},
                                 {311, "first"},
                                 {312, "keepers"},
                                 {313, "youth"},
                                 {314, "no contract"},
                                 {315, "commercial"},
                                 {331, "physio"},
                                 {340, "idle"}});
    char text[64];
    Coach coach;
    coach.SetRef(ObjectRef(4, ObjectType::kCoach));
    coach.SetClub(ObjectRef(2, ObjectType::kClub));
    // The role is already valid here, yet the missing contract decides the text.
    coach.role = Coach::kGoalkeeping;
    coach.GetStatusText(text, sizeof(text));
    EXPECT_STREQ(text, "no contract");

    // A running contract between his club and him.
    auto contract = MakeContract(kPlayerContractKind);
    ASSERT_NE(contract, nullptr);
    contract->holder = ObjectRef(4, ObjectType::kCoach);
    contract->club = ObjectRef(2, ObjectType::kClub);
    world.World().Contracts().Add(std::move(contract));
    // Roles 0 to 3 use texts 311, 313, 312 and 310, so the text number cannot be had by adding the
    // role to a base. Role 4 is outside the known roles and gets text 306.
    const char* byRole[] = {"first", "youth", "keepers", "fitness", "none"};
    for (std::int32_t role = 0; role < 5; ++role) {
        coach.role = role;
        coach.GetStatusText(text, sizeof(text));
        EXPECT_STREQ(text, byRole[role]) << role;
    }
    Physio physio;
    // Keeps the coach's reference, type included, so that the contract added above names this
    // physio as its holder too. The scout below does the same.
    physio.SetRef(ObjectRef(4, ObjectType::kCoach));
    physio.SetClub(ObjectRef(2, ObjectType::kClub));
    physio.GetStatusText(text, sizeof(text));
    EXPECT_STREQ(text, "physio");
    Scout scout;
    scout.SetRef(ObjectRef(4, ObjectType::kCoach));
    scout.SetClub(ObjectRef(2, ObjectType::kClub));
    scout.GetStatusText(text, sizeof(text));
    EXPECT_STREQ(text, "idle");
    // A state without a text of its own ends at text 306, as an unknown role does.
    scout.state = 9;
    scout.GetStatusText(text, sizeof(text));
    EXPECT_STREQ(text, "none");
}

TEST(StaffGeneration, RandomStaffAreTwentyFiveToFiftyFiveWithAbilityOneToHundred) {
    test::PeopleWorld world({}, {}, {29, 34, 36, 45, 76, 82, 9});
    world.SetNow(107000000);
    SetGlobalRandomState(4242);
    for (std::int32_t i = 0; i < 400; ++i) {
        Coach coach;
        // The club and the bits are filled beforehand so that the checks below can show that
        // Randomize clears them.
        coach.SetClub(ObjectRef(3, ObjectType::kClub));
        coach.SetBits9to11(5);
        coach.Randomize();
        EXPECT_GE(coach.GetAge(), 25u);
        EXPECT_LE(coach.GetAge(), 55u);
        EXPECT_GE(coach.GetAbility(), 1);
        EXPECT_LE(coach.GetAbility(), 100);
        EXPECT_EQ(coach.GetBits9to11(), 0);
        EXPECT_TRUE(coach.GetClubRef().IsNull());
        EXPECT_GE(coach.role, 0);
        EXPECT_LE(coach.role, 3);
        // The country must be one this world holds, not just any index.
        EXPECT_NE(world.World().Countries().GetItem(coach.GetCountryRef().index), nullptr);
    }
}

TEST(StaffGeneration, TheSameStateGivesTheSamePerson) {
    test::PeopleWorld world({}, {}, {29, 34, 36, 45, 76, 82, 9});
    world.SetNow(107000000);
    auto make = [] {
        // Seeding inside the lambda gives both calls the same start. The generator state is also
        // part of the result, so the two runs must end at the same point in the sequence.
        SetGlobalRandomState(777);
        Physio physio;
        physio.SetRef(ObjectRef(5, ObjectType::kPhysio));
        physio.Regenerate();
        return std::vector<std::uint32_t>{physio.GetBirthDate(),
                                          static_cast<std::uint32_t>(physio.GetAbility()),
                                          physio.GetCountryRef().index,
                                          GlobalRandomState(),
                                          static_cast<std::uint32_t>(physio.IsActive()),
                                          physio.GetRef().index};
    };
    const auto first = make();
    EXPECT_EQ(first, make());
    // Regenerate leaves the physio active and keeps the index he had before.
    EXPECT_EQ(first[4], 1u);
    EXPECT_EQ(first[5], 5u);
}

TEST(StaffGeneration, UnemployedStaffAreReplacedOnlyWhileAUserManagerExists) {
    test::PeopleWorld world({}, {}, {29});
    SetGlobalRandomState(1);
    CommercialManager manager;
    manager.SetRef(ObjectRef(2, ObjectType::kCommercialManager));
    manager.SetAbility(50);
    manager.SetBits9to11(3);
    GameClock& clock = world.World().Clock();
    // Without a user nobody is replaced, but every unemployed person draws.
    for (std::int32_t day = 0; day < 300; ++day) {
        const std::uint32_t before = GlobalRandomState();
        manager.DailyUpdate(clock, 0);
        EXPECT_NE(GlobalRandomState(), before);
    }
    // A replacement would draw a new ability, so the old 50 after 300 days shows that he is still
    // the same person.
    EXPECT_EQ(manager.GetAbility(), 50);
    // At a club nothing is drawn.
    manager.SetClub(ObjectRef(1, ObjectType::kClub));
    const std::uint32_t before = GlobalRandomState();
    manager.DailyUpdate(clock, 0);
    EXPECT_EQ(GlobalRandomState(), before);
    // Mode 1 visits only persons with flag bit 1.
    manager.SetClub(ObjectRef());
    // He has to be without a club again here, or the club alone would explain why nothing is
    // drawn. The state is still compared with the one saved before the previous call.
    manager.DailyUpdate(clock, 1);
    EXPECT_EQ(GlobalRandomState(), before);
}

}  // namespace
}  // namespace varnok
