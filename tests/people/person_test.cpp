/*
 * Pins down how a person packs its flags, answers questions about ability, wage, name and age,
 * changes club and country, and goes to and from its saved record. Tests that need texts, a clock
 * or countries build a PeopleWorld first; the others work on a bare TestPerson. FillPerson
 * supplies one fixed set of values to the layout, loading and checksum tests, so their expected
 * numbers all depend on it. The last tests cover free functions for portrait keys and for names
 * typed by the user, which use no person at all.
 */
#include "people/person.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "people/user_name_entry.h"
#include "tests/people/people_world.h"

namespace varnok {
namespace {

// A person that records LeaveClub calls and can set the subclasses' flag bits.
class TestPerson : public Person {
public:
    // Counts the call before passing it on, so the base class still clears the club and SetClub
    // behaves as it would without the counter.
    void LeaveClub() override {
        ++leaveCalls;
        Person::LeaveClub();
    }
    using Person::SetSubclassFlags;
    int leaveCalls = 0;
};

// A person is active when the flag is set and both halves of the reference are non-zero. Cases
// such as {0, 7} and {5, 0} set the flag and still expect 0.
TEST(PersonTest, ActiveNeedsAWholeOwnReference) {
    struct Case {
        ObjectRef ref;
        std::int32_t flag, active;
    };
    const Case cases[] = {{{5, 7}, 1, 1}, {{5, 7}, 0, 0}, {{0, 7}, 1, 0}, {{5, 0}, 1, 0}, {{0, 0}, 1, 0}};
    for (const Case& c : cases) {
        TestPerson p;
        p.SetRef(c.ref);
        p.SetActive(c.flag);
        EXPECT_EQ(p.IsActive(), c.active) << c.ref.index << "/" << int(c.ref.type);
    }
    TestPerson p;
    p.SetRef({5, 7});
    p.SetActive(2);  // only bit 0 of the argument counts
    EXPECT_EQ(p.IsActive(), 0);
}

// In memory bit 0 is the active flag, bit 1 a free flag, bits 2-8 the ability, bits 9-11 a small
// counter and bits 12-31 belong to subclasses. Filling the subclass bits first shows whether a
// setter spills upwards. Values too large lose their high bits instead of being clamped, so 9 in
// three bits reads as 1.
TEST(PersonTest, FlagFieldsStayInsideTheirBits) {
    TestPerson p;
    p.SetSubclassFlags(0xFFFFF000u);
    p.SetAbility(130);  // 7 bits: 130 - 128
    EXPECT_EQ(p.GetAbility(), 2);
    p.SetAbility(127);
    p.SetBits9to11(9);  // 3 bits
    EXPECT_EQ(p.GetBits9to11(), 1);
    // The setter returns its argument unchanged, here 3, while the field keeps just bit 0 of it.
    EXPECT_EQ(p.SetFlagBit1(3), 3);
    EXPECT_EQ(p.GetFlagBit1(), 1);
    // The active bit was not set in this test, so the low part starts at bit 1. Setting the three
    // fields back to 0 must then leave exactly the subclass bits.
    EXPECT_EQ(p.Flags(), 0xFFFFF000u | (1u << 1) | (127u << 2) | (1u << 9));
    p.SetBits9to11(0);
    p.SetFlagBit1(0);
    p.SetAbility(0);
    EXPECT_EQ(p.Flags(), 0xFFFFF000u);
}

// Reset clears the identity, the country and the low 12 flag bits. The club reference and bits
// 12-31 survive, so a caller that wants the person out of his club has to do that separately.
TEST(PersonTest, ResetKeepsTheClubAndTheSubclassBits) {
    TestPerson p;
    p.SetRef({12, 6});
    p.SetFirstNameId(4);
    p.SetSurnameId(5);
    p.SetBirthDate(123456);
    p.SetCountryRef({3, 18});
    p.SetClub({40, 15});
    p.SetActive(1);
    p.SetAbility(70);
    p.SetBits9to11(5);
    p.SetSubclassFlags(0xABC00000u);
    EXPECT_EQ(p.Reset(), 0);
    EXPECT_TRUE(p.GetRef().IsNull());
    EXPECT_EQ(p.GetRef().type, 0);
    EXPECT_EQ(p.GetFirstNameId(), 0);
    EXPECT_EQ(p.GetSurnameId(), 0);
    EXPECT_EQ(p.GetBirthDate(), 0u);
    EXPECT_TRUE(p.GetCountryRef().IsNull());
    EXPECT_EQ(p.GetClubRef(), ObjectRef(40, 15));
    EXPECT_EQ(p.Flags(), 0xABC00000u);
}

// Both edges of every band are listed, because an off-by-one would show only there. Bands 1 to 6
// take their text from number 152 minus the band: band 6 reads 146 and band 1 reads 151. Values
// outside 0 to 100 are band 0 and read text 306.
TEST(PersonTest, AbilityBandsAndTheirTexts) {
    struct Case {
        std::int32_t value, band;
        const char* text;
    };
    test::PeopleWorld world({}, {{146, "World class"},
                                 {147, "Excellent"},
                                 {148, "Good"},
                                 {149, "Fair"},
                                 {150, "Poor"},
                                 {151, "Weak"},
                                 {306, "n/a"}});
    const Case cases[] = {{-1, 0, "n/a"},          {0, 1, "Weak"},       {30, 1, "Weak"},
                          {31, 2, "Poor"},         {45, 2, "Poor"},      {46, 3, "Fair"},
                          {60, 3, "Fair"},         {61, 4, "Good"},      {75, 4, "Good"},
                          {76, 5, "Excellent"},    {90, 5, "Excellent"}, {91, 6, "World class"},
                          {100, 6, "World class"}, {101, 0, "n/a"},      {127, 0, "n/a"}};
    for (const Case& c : cases) {
        EXPECT_EQ(AbilityBand(c.value), c.band) << c.value;
        EXPECT_STREQ(AbilityBandText(c.value), c.text) << c.value;
    }
    TestPerson p;
    // The ability field holds up to 127, so a person can carry a value above 100. It must come out
    // as band 0 and not as the top band.
    for (std::int32_t ability : {101, 115, 127}) {
        p.SetAbility(ability);
        EXPECT_EQ(p.GetAbilityBand(), 0) << ability;
        EXPECT_STREQ(p.GetAbilityText(), "n/a") << ability;
    }
    p.SetAbility(80);
    EXPECT_EQ(p.GetAbilityBand(), 5);
    char status[8];
    // A plain person has no status of his own and answers with the same text 306, even though his
    // ability of 80 has a valid band.
    p.GetStatusText(status, sizeof(status));
    EXPECT_STREQ(status, "n/a");
}

// The steps are uneven: ten points wide up to 30, then 31-37 and 38-45, then five points each from
// 46 to 95. From 96 the wage stays at 150000, also for values above 100, which the ability bands
// reject.
TEST(PersonTest, BaseWageFollowsTheAbilityTable) {
    struct Case {
        std::int32_t ability, wage;
    };
    const Case cases[] = {{0, 20000},   {10, 20000},  {11, 25000},  {20, 25000},  {30, 30000},
                          {31, 35000},  {37, 35000},  {38, 40000},  {45, 40000},  {46, 50000},
                          {51, 60000},  {56, 70000},  {60, 70000},  {61, 80000},  {66, 90000},
                          {71, 100000}, {76, 110000}, {81, 120000}, {86, 130000}, {90, 130000},
                          {91, 140000}, {95, 140000}, {96, 150000}, {127, 150000}};
    TestPerson p;
    for (const Case& c : cases) {
        p.SetAbility(c.ability);
        EXPECT_EQ(p.GetBaseWage(), c.wage) << c.ability;
    }
}

// Names are stored as ids into the world string table, so a world must exist before they are read.
// Entry 3 is present but empty, which differs from id 900, an id past the end of the table.
TEST(PersonTest, NamesAndAge) {
    test::PeopleWorld world({{1, "Alan"}, {2, "Brook"}, {3, ""}}, {});
    TestPerson p;
    p.SetFirstNameId(1);
    p.SetSurnameId(2);
    EXPECT_STREQ(p.GetFirstName(), "Alan");
    EXPECT_STREQ(p.GetSurname(), "Brook");
    char name[32];
    p.GetFullName(name, sizeof(name));
    EXPECT_STREQ(name, "Alan Brook");
    p.GetShortName(name, sizeof(name));
    EXPECT_STREQ(name, "A Brook");
    // Five bytes hold four characters and the terminator, so "Alan Brook" is cut to "Alan".
    p.GetFullName(name, 5);
    EXPECT_STREQ(name, "Alan");
    // Without a first name the short name is the surname, not an empty text.
    p.SetFirstNameId(3);
    p.GetShortName(name, sizeof(name));
    EXPECT_STREQ(name, "Brook");
    // An id beyond the table reads as no text.
    p.SetSurnameId(900);
    EXPECT_STREQ(p.GetSurname(), "");

    // Age is the number of whole years between birth and the world clock, rounded down. The clock
    // is set to year 100 so that birth dates can lie 30 years back without going below zero.
    const std::uint32_t year = kMinutesPerYear;
    world.SetNow(100 * year);
    p.SetBirthDate(100 * year - 30 * year);
    EXPECT_EQ(p.GetAge(), 30u);
    p.SetBirthDate(100 * year - 30 * year + 1);  // one minute short of 30
    EXPECT_EQ(p.GetAge(), 29u);
    p.SetBirthDate(0);
    EXPECT_EQ(p.GetAge(), 100u);
}

// SetClub calls LeaveClub when the club held so far has both a non-zero index and a non-zero type.
// It returns the index of the new reference, and stores that reference as given, so {0, 15} keeps
// its type. Traced: 17 is left for {0, 15}, count 1; {0, 15} and {21, 0} are not left; 22 is left
// for 23, count 2.
TEST(PersonTest, SetClubLeavesTheOldClubOnlyWhenThereIsOne) {
    TestPerson p;
    EXPECT_EQ(p.SetClub({17, 15}), 17);
    EXPECT_EQ(p.leaveCalls, 0);
    EXPECT_EQ(p.GetClubRef(), ObjectRef(17, 15));
    EXPECT_EQ(p.SetClub({0, 15}), 0);
    EXPECT_EQ(p.leaveCalls, 1);
    EXPECT_EQ(p.GetClubRef(), ObjectRef(0, 15));
    // Index 0 is not a club to leave; neither is a reference of type 0.
    p.SetClub({21, 0});
    EXPECT_EQ(p.leaveCalls, 1);
    p.SetClub({22, 15});
    EXPECT_EQ(p.leaveCalls, 1);
    p.SetClub({23, 15});
    EXPECT_EQ(p.leaveCalls, 2);
    // Leaving directly clears the type as well as the index, unlike setting the club to {0, 15}.
    p.LeaveClub();
    EXPECT_TRUE(p.GetClubRef().IsNull());
    EXPECT_EQ(p.GetClubRef().type, 0);
}

// An index of 0 is replaced by the first country of the current world, with type 18 even when the
// given type was 0. The part without a world must run before the world is built, or there would be
// a country to take.
TEST(PersonTest, AnEmptyCountryBecomesTheFirstCountry) {
    TestPerson lonely;
    lonely.SetCountryRef({0, 18});  // no world: nothing to take
    EXPECT_TRUE(lonely.GetCountryRef().IsNull());

    // The indices are given out of order on purpose: the first country is the lowest index, 3, and
    // not the first record written, 7. Country 9 is in no record and is still accepted, since a
    // non-zero index is not looked up.
    test::PeopleWorld world({}, {}, {7, 3, 12});
    TestPerson p;
    p.SetCountryRef({9, 18});
    EXPECT_EQ(p.GetCountryRef(), ObjectRef(9, 18));
    p.SetCountryRef({0, 18});
    EXPECT_EQ(p.GetCountryRef(), ObjectRef(3, 18));
    p.SetCountryRef({0, 0});
    EXPECT_EQ(p.GetCountryRef(), ObjectRef(3, 18));
}

// Most values have bytes that differ from each other, so a swapped byte or a swapped field shows
// up in the layout test. The country index is non-zero, which keeps SetCountryRef from replacing
// it. Changing a value here means working out the expected bytes and checksums again.
TestPerson& FillPerson(TestPerson& p) {
    p.SetRef({0x1234, 6});
    p.SetFirstNameId(0x2345);
    p.SetSurnameId(0x3456);
    p.SetBirthDate(0x89ABCDEFu);
    p.SetCountryRef({0x0102, 18});
    p.SetClub({0x0304, 15});
    p.SetActive(1);
    p.SetFlagBit1(0);
    p.SetAbility(0x55);
    p.SetBits9to11(6);
    return p;
}

// Fields are stored low byte first, 28 bytes in all. The low 12 bits are packed in another order
// than in memory: 1 for active, 6 << 2 and 0x55 << 5 make 0xAB9, while the same person holds 0xD55
// in his flags. Copying the flags straight into the record would therefore break the saved format.
TEST(PersonTest, SaveRecordLayout) {
    TestPerson p;
    FillPerson(p);
    PersonRecord record;
    record.packed = 0xFFFFF000u | 0xFFFu;  // the owner's bits stay, the person's are rewritten
    p.SaveRecord(record);
    ByteWriter out;
    record.Write(out);
    const std::vector<std::uint8_t> expected = {
        0x34,
        0x12,
        6,
        0,  // own reference
        0x45,
        0x23,
        0x56,
        0x34,  // name ids
        0xEF,
        0xCD,
        0xAB,
        0x89,  // birth date
        0x02,
        0x01,
        18,
        0,
        0x04,
        0x03,
        15,
        0,  // country, club
        0xD2,
        0x04,
        0,
        0,  // marker 1234
        // bit 0 active, bit 1 clear, bits 2-4 counter 6, bits 5-11 ability 0x55
        0xB9,
        0xFA,
        0xFF,
        0xFF,
    };
    ASSERT_EQ(out.size(), PersonRecord::kSize);
    EXPECT_EQ(out.data(), expected);
}

// Sends a person through bytes and back. The target starts with subclass bits and flag bit 1 set:
// the first must survive the load, the second must be overwritten by the 0 in the record.
TEST(PersonTest, LoadRecordRestoresThePersonAndIgnoresTheMarker) {
    TestPerson source;
    FillPerson(source);
    PersonRecord record;
    source.SaveRecord(record);
    ByteWriter out;
    record.Write(out);
    std::vector<std::uint8_t> bytes = out.take();
    // Byte 20 is the low byte of the marker, so 1234 becomes another number while the fields
    // around it stay intact.
    bytes[20] = 0x0F;  // another marker loads the same

    PersonRecord read;
    ByteReader in(bytes);
    ASSERT_TRUE(read.Read(in));
    TestPerson loaded;
    loaded.SetSubclassFlags(0x12345000u);
    loaded.SetFlagBit1(1);
    loaded.LoadRecord(read);
    EXPECT_EQ(loaded.GetRef(), source.GetRef());
    EXPECT_EQ(loaded.GetFirstNameId(), source.GetFirstNameId());
    EXPECT_EQ(loaded.GetSurnameId(), source.GetSurnameId());
    EXPECT_EQ(loaded.GetBirthDate(), source.GetBirthDate());
    EXPECT_EQ(loaded.GetCountryRef(), source.GetCountryRef());
    EXPECT_EQ(loaded.GetClubRef(), source.GetClubRef());
    EXPECT_EQ(loaded.Flags(), 0x12345000u | (source.Flags() & 0xFFFu));
    EXPECT_EQ(loaded.Checksum(), source.Checksum());

    // A short record is refused and changes nothing.
    PersonRecord untouched;
    ByteReader shortIn(bytes.data(), PersonRecord::kSize - 1);
    EXPECT_FALSE(untouched.Read(shortIn));
    EXPECT_TRUE(untouched.ref.IsNull());
}

// The sum takes the indices of the own, country and club references, both name ids and the low 12
// bits of the birth date. For 0x89ABCDEF that last part is 0xDEF; for 0x89ABC000 it is 0.
// Reference types are left out too.
TEST(PersonTest, ChecksumSumsTheIdentityFields) {
    TestPerson p;
    FillPerson(p);
    EXPECT_EQ(p.Checksum(), 0xDEFu + 0x0304u + 0x0102u + 0x3456u + 0x2345u + 0x1234u);
    p.SetAbility(3);  // flags take no part
    p.SetBirthDate(0x89ABC000u);
    EXPECT_EQ(p.Checksum(), 0x0304u + 0x0102u + 0x3456u + 0x2345u + 0x1234u);
}

// Mood runs in steps of 20 from 1 upwards, but 0 and below fall into the middle band 3 and not
// into band 1. Country numbers without a group of their own, including 0 and negative ones, get
// group 3, so group 0 is a real group and not the fallback.
TEST(PortraitKeysTest, MoodBandsAndCountryGroups) {
    struct Mood {
        std::int32_t value, band;
    };
    const Mood moods[] = {{-5, 3}, {0, 3},  {1, 1},  {20, 1}, {21, 2}, {40, 2},
                          {41, 3}, {60, 3}, {61, 4}, {80, 4}, {81, 5}, {500, 5}};
    for (const Mood& m : moods) EXPECT_EQ(PortraitMoodBand(m.value), m.band) << m.value;

    struct Group {
        std::int32_t country, group;
    };
    const Group groups[] = {{1, 1},   {133, 1}, {124, 1}, {3, 2},  {96, 2}, {100, 2}, {101, 3}, {103, 2},
                            {118, 3}, {142, 2}, {5, 0},   {31, 0}, {36, 0}, {53, 0},  {110, 0}, {0, 3},
                            {2, 3},   {143, 3}, {255, 3}, {-1, 3}, {30, 3}, {29, 0}};
    for (const Group& g : groups) EXPECT_EQ(PortraitCountryGroup(g.country), g.group) << g.country;
}

// A null text leaves the field alone, while an empty or too long one clears it. 63 characters are
// the most that fit, and a longer text is dropped whole instead of being cut.
TEST(UserNameEntryTest, SingleFieldsTakeOneToSixtyThreeCharacters) {
    UserNameField field = "Old";
    SetUserNameField(field, nullptr);
    EXPECT_STREQ(field, "Old");
    SetUserNameField(field, "Ann");
    EXPECT_STREQ(field, "Ann");
    SetUserNameField(field, std::string(63, 'x').c_str());
    EXPECT_EQ(std::string(field), std::string(63, 'x'));
    SetUserNameField(field, std::string(64, 'y').c_str());
    EXPECT_STREQ(field, "");
    SetUserNameField(field, "Ann");
    SetUserNameField(field, "");
    EXPECT_STREQ(field, "");
}

// The rules for null and empty are the reverse of the single field: null clears both parts and ""
// changes nothing. Without a blank the whole text is the surname and the first name becomes one
// blank. Trailing blanks are ignored, so "Madonna   " has no split either.
TEST(UserNameEntryTest, FullNameSplitsAtTheFirstBlank) {
    struct Case {
        const char* text;
        const char* first;
        const char* surname;
    };
    const Case cases[] = {
        {"Jo Smith", "Jo", "Smith"},
        {"Jo van Dyke", "Jo", "van Dyke"},
        {"Jo  Smith", "Jo", " Smith"},  // everything after the first blank
        {" Smith", "", "Smith"},
        {"Madonna", " ", "Madonna"},
        {"Madonna   ", " ", "Madonna"},
        {"   ", " ", ""},
        {"", "Old", "Name"},  // refused: nothing changes
        {nullptr, "", ""},
    };
    for (const Case& c : cases) {
        UserNameField first = "Old";
        UserNameField surname = "Name";
        SetUserFullName(first, surname, c.text);
        EXPECT_STREQ(first, c.first) << (c.text ? c.text : "(null)");
        EXPECT_STREQ(surname, c.surname) << (c.text ? c.text : "(null)");
    }
    UserNameField first = "Old";
    UserNameField surname = "Name";
    // The limit applies to the whole text: parts of 40 and 23 characters would each fit their
    // field, but with the blank they make 64 and the name is refused.
    SetUserFullName(first, surname,
                    (std::string(40, 'a') + " " + std::string(23, 'b')).c_str());  // 64 characters
    EXPECT_STREQ(first, "Old");
    EXPECT_STREQ(surname, "Name");
}

}  // namespace
}  // namespace varnok
