// The human manager object: its defaults, names, small operations and its
// 19,480-byte save record, each field checked at its fixed offset.

#include "people/user_manager.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "base/byte_io.h"
#include "inbox/message_post_recorder.h"
#include "tests/people/people_world.h"

namespace varnok {
namespace {

// Saves the manager through WriteSaveRecord into a fresh writer and returns the raw bytes, so the
// tests below can index them by record offset.
std::vector<std::uint8_t> Record(const UserManager& user) {
    ByteWriter out;
    user.WriteSaveRecord(out);
    return out.take();
}

// Joins four bytes with the lowest first. Each byte is widened to unsigned before its shift, so a
// byte of 128 or more shifted by 24 cannot run into an int's sign bit. There is no bounds check:
// at + 3 must lie inside the vector.
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

float F32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    const std::uint32_t word = U32At(bytes, at);
    float value = 0;
    // The bits are copied, not converted: the word 0x3F000000 becomes 0.5f. Copying with memcpy
    // avoids reading an integer through a float pointer, which the language does not allow.
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

TEST(UserManager, ANewUserHasItsDefaultFlagsAndValues) {
    UserManager user;
    // Bits 2, 3, 12-14, 16-19, 21-24, 26, 29 and 30, listed one by one.
    std::uint32_t expected = 0;
    // The bits are spelled out as numbers, not taken from the named constants, so a changed
    // constant cannot hide a changed default. Together they make 0x65EF700C.
    for (unsigned bit : {2u, 3u, 12u, 13u, 14u, 16u, 17u, 18u, 19u, 21u, 22u, 23u, 24u, 26u, 29u, 30u}) {
        expected |= 1u << bit;
    }
    EXPECT_EQ(user.userFlags, expected);
    EXPECT_EQ(user.userFlags2, 0x40u);
    EXPECT_EQ(user.expectationCountdown, -1);
    for (std::int8_t status : user.talkStatus) EXPECT_EQ(status, -1);
    EXPECT_EQ(user.preferredTactic, ObjectRef(1, 22));
    EXPECT_TRUE(user.IsHuman());
    EXPECT_EQ(user.GetFlagBit1(), 1);
    EXPECT_EQ(user.jobOfferDay, 13);  // no world
    EXPECT_EQ(user.dormantByte, 255);
    EXPECT_EQ(user.dormantWord, 65535);
    EXPECT_EQ(user.recordPurchase.status, 1u);
    EXPECT_EQ(user.recordSale.status, 1u);
}

// The short name is the first character of the first name, a space and the surname. Only an empty
// first name or a lone blank is dropped. Leading blanks are not trimmed: "  Al" keeps them in the
// full name, and its initial is itself a blank, which gives "  Ray".
TEST(UserManager, NamesShowTheSurnameAloneBehindABlankFirstName) {
    struct Case {
        const char* first;
        const char* surname;
        const char* full;
        const char* shortName;
    };
    for (const Case& c :
         {Case{"John", "Smith", "John Smith", "J Smith"}, Case{" ", "Smith", "Smith", "Smith"},
          Case{"", "Smith", "Smith", "Smith"}, Case{"  Al", "Ray", "  Al Ray", "  Ray"}}) {
        UserManager user;
        user.SetNames(c.first, c.surname);
        char full[64] = {};
        char shortName[64] = {};
        user.GetFullName(full, sizeof(full));
        user.GetShortName(shortName, sizeof(shortName));
        EXPECT_STREQ(full, c.full) << c.first;
        EXPECT_STREQ(shortName, c.shortName) << c.first;
        EXPECT_EQ(user.GetFirstNameId(), 0);
    }
}

// The last byte of each name field is kept for the terminator, so of the 200 characters only
// kNameSize - 1 stay.
TEST(UserManager, ANameLongerThanItsFieldIsCut) {
    UserManager user;
    const std::string longName(200, 'x');
    user.SetNames(longName.c_str(), longName.c_str());
    EXPECT_EQ(std::strlen(user.firstName), UserManager::kNameSize - 1);
    EXPECT_EQ(std::strlen(user.surname), UserManager::kNameSize - 1);
}

TEST(UserManager, AbilityBands) {
    struct Case {
        std::int32_t ability;
        std::int32_t band;
    };
    // The cases sit on both sides of each band edge: a new band starts at 15, 30, 45, 60 and 80.
    // Band 5 is 20 wide (60 to 79), while the four below it are 15 wide.
    for (const Case& c : {Case{0, 1}, Case{14, 1}, Case{15, 2}, Case{29, 2}, Case{30, 3}, Case{44, 3},
                          Case{45, 4}, Case{59, 4}, Case{60, 5}, Case{79, 5}, Case{80, 6}, Case{127, 6}}) {
        UserManager user;
        user.SetAbility(c.ability);
        EXPECT_EQ(user.GetAbilityBand(), c.band) << c.ability;
    }
}

TEST(UserManager, LeaguePositionsFillFiftyEntriesThenRefuse) {
    UserManager user;
    // Each call returns the index of the entry it filled. The value i % 20 + 1 runs from 1 to 20
    // and is never 0, because a zero entry counts as free and would be filled again.
    for (std::int32_t i = 0; i < UserManager::kPositionHistory; ++i)
        EXPECT_EQ(user.RecordLeaguePosition(i % 20 + 1), i);
    // With all entries taken the call returns 50, one past the last index, and does not store the
    // 7.
    EXPECT_EQ(user.RecordLeaguePosition(7), 50);
    EXPECT_EQ(user.positionHistory[49], 10);  // entry 49 holds 49 % 20 + 1
}

TEST(UserManager, MediaStateFivePostsThePublicOutcryAndStoresZero) {
    test::PeopleWorld world({}, {});
    UserManager user;
    // The recorder exists before the first state change, so it can show that state 3 posts nothing
    // and that state 5 posts message 413 once.
    MessagePostRecorder recorder;
    user.SetMediaState(3);
    EXPECT_EQ(user.MediaState(), 3);
    EXPECT_EQ(recorder.Count(413), 0);
    user.SetMediaState(5);
    EXPECT_EQ(user.MediaState(), 0);
    ASSERT_EQ(recorder.Count(413), 1);
    EXPECT_EQ(recorder.Last(413)->subject, ObjectRef(0, 34));
    // The media state lies in bits 3 to 5 of userFlags2. With those masked out, the default 0x40
    // must be left, so storing a state may not touch the neighbouring bits.
    EXPECT_EQ(user.userFlags2 & ~(7u << 3), 0x40u);
}

// An entry counts when its type is 3 and its index is not 0. Entries 0 and 7 count, with the empty
// ones between them skipped, not taken as the end. Entry 8 has type 15 and entry 9 has index 0, so
// the result is 2.
TEST(UserManager, ShortlistCountTakesPlayerEntriesOnly) {
    UserManager user;
    user.shortlist[0] = ObjectRef(5, 3);
    user.shortlist[7] = ObjectRef(9, 3);
    user.shortlist[8] = ObjectRef(9, 15);
    user.shortlist[9] = ObjectRef(0, 3);
    EXPECT_EQ(user.CountShortlistedPlayers(), 2);
}

// The record's fixed fields, each at its offset in the record.
TEST(UserSaveRecord, FieldsSitAtTheirOffsets) {
    UserManager user;
    // This reference must show up twice in the record: at its start, and as the owner inside the
    // training image.
    user.SetRef(ObjectRef(3, 23));
    user.SetNames("Ann", "Lee");
    user.isCurrent = 1;
    user.jobsTaken = 4;
    user.careerEarnings = 123456;
    user.expectationCountdown = 2;
    user.chairmanSeed = 9;
    user.chairmanFunds = 70000;
    user.dormantValue = -5;
    user.positionHistory[0] = 3;
    user.positionHistory[1] = 1;
    user.penaltyOrder[0] = ObjectRef(77, 3);
    user.shortlist[1] = ObjectRef(12, 3);
    user.staffApplicants[10] = ObjectRef(6, 7);
    user.transferTalks[2] = ObjectRef(40, 3);
    user.talkStatus[2] = 3;
    const std::vector<std::uint8_t> bytes = Record(user);
    // This check has to stop the test on failure, since the fixed offsets below would otherwise
    // read past the end of a shorter vector.
    ASSERT_EQ(bytes.size(), 19480u);
    // A reference is stored with its index in two bytes, low byte first, and its type in the byte
    // after. Read as one 32-bit word it is index | type << 16, the form used for the lists below.
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 3);
    EXPECT_EQ(bytes[2], 23);
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[132]), "Ann");
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[196]), "Lee");
    EXPECT_EQ(bytes[760], 1);
    // The training image's owner (bytes 168-170 of the image at 764).
    EXPECT_EQ(bytes[764 + 168], 3);
    EXPECT_EQ(bytes[764 + 170], 23);
    EXPECT_EQ(U32At(bytes, 1028), 4u);
    // Entry 2 of a list of four-byte references starts 8 bytes in. The status bytes at 1072 take
    // one byte per talk, so the same talk is at 1072 + 2.
    EXPECT_EQ(U32At(bytes, 1032 + 8), 40u | 3u << 16);
    EXPECT_EQ(bytes[1072 + 2], 3);
    // Talk 0 was not touched, so its status is still -1, which reads as 255 in an unsigned byte.
    EXPECT_EQ(bytes[1072 + 0], 255);
    EXPECT_EQ(bytes[1096 + 22], 211);
    EXPECT_EQ(bytes[1120 + 22], 211);
    EXPECT_EQ(U32At(bytes, 1144 + 4), 12u | 3u << 16);
    EXPECT_EQ(U32At(bytes, 1544 + 40), 6u | 7u << 16);
    EXPECT_EQ(U32At(bytes, 1596), 123456u);
    // Bytes 1600 to 1603 are four separate one-byte values. The two in the middle, 1601 and 1602,
    // hold userFlags bits 0 and 1.
    EXPECT_EQ(bytes[1600], 2);
    EXPECT_EQ(bytes[1603], 9);
    EXPECT_EQ(U32At(bytes, 1604), 70000u);
    EXPECT_EQ(U32At(bytes, 1624), static_cast<std::uint32_t>(-5));
    EXPECT_EQ(bytes[1628], 255);
    EXPECT_EQ(bytes[14032] | bytes[14033] << 8, 65535);
    // The position history takes one byte per entry, in the order recorded.
    EXPECT_EQ(bytes[19364], 3);
    EXPECT_EQ(bytes[19365], 1);
    EXPECT_EQ(U32At(bytes, 19416), 1u);
    EXPECT_EQ(U32At(bytes, 19420), 2u);
    // Nothing above sets these four floats, so 0.5 is the value a new user has. They fill 19424 to
    // 19439, directly before the penalty order.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(F32At(bytes, 19424 + 4 * i), 0.5f);
    // The penalty order closes the record: ten references of four bytes from 19440 end at 19480.
    EXPECT_EQ(U32At(bytes, 19440), 77u | 3u << 16);
    // Packed word 3: match alerts on (userFlags2 bit 6), camera off.
    EXPECT_EQ(U32At(bytes, 1616), 1u);
}

// Each flag bit travels in its own place of the packed words.
TEST(UserSaveRecord, FlagBitsLandInTheirPackedWordBits) {
    // flagBit is the place in userFlags, wordAt the byte offset of the packed word in the record,
    // and wordBit the place inside that word.
    struct Case {
        unsigned flagBit;
        std::size_t wordAt;
        unsigned wordBit;
    };
    // The packed order is not the flag order, so no single shift can replace the table: bits 21
    // and 22 go to 17 and 18, but bit 20 goes to 19. Bits 9, 10, 14 to 18 and 24 are not listed
    // here; the round trip over kNamedFlags covers them.
    for (const Case& c :
         {Case{2, 1608, 24}, Case{3, 1608, 25}, Case{26, 1608, 26}, Case{12, 1608, 27}, Case{4, 1612, 3},
          Case{5, 1612, 4}, Case{6, 1612, 5}, Case{8, 1612, 6}, Case{11, 1612, 9}, Case{13, 1612, 10},
          Case{19, 1612, 16}, Case{21, 1612, 17}, Case{22, 1612, 18}, Case{20, 1612, 19}, Case{23, 1612, 20},
          Case{25, 1612, 22}, Case{28, 1612, 23}, Case{29, 1612, 24}, Case{30, 1612, 25}}) {
        UserManager user;
        // Plain assignment drops the default bits, so exactly one flag is set.
        user.userFlags = 1u << c.flagBit;
        user.userFlags2 = 0;
        const std::vector<std::uint8_t> bytes = Record(user);
        // Both words are compared whole. They also carry dormantCodes and facilityRequests, so
        // this holds only while a new user has those at zero.
        EXPECT_EQ(U32At(bytes, 1608), c.wordAt == 1608 ? 1u << c.wordBit : 0u) << c.flagBit;
        EXPECT_EQ(U32At(bytes, 1612), c.wordAt == 1612 ? 1u << c.wordBit : 0u) << c.flagBit;
        UserManager back;
        ByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(back.ReadSaveRecord(in));
        // The fresh user starts with its default bits set, so reading must clear the ones the
        // record has as 0, not just add the stored ones. Bits 0 and 1 are masked out here and
        // checked below.
        EXPECT_EQ(back.userFlags & ~0x3u, 1u << c.flagBit) << c.flagBit;
    }
    // Bits 0 and 1 have bytes of their own; 7, 27 and 31 are not saved.
    UserManager user;
    user.userFlags = 0x3u | 1u << 7 | 1u << 27 | 1u << 31;
    const std::vector<std::uint8_t> bytes = Record(user);
    EXPECT_EQ(bytes[1601], 1);
    EXPECT_EQ(bytes[1602], 1);
    UserManager back;
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(back.ReadSaveRecord(in));
    EXPECT_EQ(back.userFlags & (0x3u | 1u << 7), 0x3u);
}

// Every name of user_flags.h: a bit or a field of the first word or of the
// second.
struct NamedFlag {
    const char* name;
    bool second;
    std::uint32_t mask;
};
// A constant added to user_flags.h must be added here by hand. One left out shows up as a gap in
// the coverage check of the next test.
const NamedFlag kNamedFlags[] = {
    {"kUserFlagSpare0", false, kUserFlagSpare0},
    {"kUserFlagSpare1", false, kUserFlagSpare1},
    {"kUserFlagSeasonReviewed", false, kUserFlagSeasonReviewed},
    {"kUserFlagStadiumCompleted", false, kUserFlagStadiumCompleted},
    {"kUserFlagsDismissals", false, kUserFlagsDismissals},
    {"kUserFlagSpare6", false, kUserFlagSpare6},
    {"kUserFlagSpare7", false, kUserFlagSpare7},
    {"kUserFlagSpare8", false, kUserFlagSpare8},
    {"kUserFlagBoardImpatient", false, kUserFlagBoardImpatient},
    {"kUserFlagSpare10", false, kUserFlagSpare10},
    {"kUserFlagEuropeanClub", false, kUserFlagEuropeanClub},
    {"kUserFlagClubJoined", false, kUserFlagClubJoined},
    {"kUserFlagSpare13", false, kUserFlagSpare13},
    {"kUserFlagSpare14", false, kUserFlagSpare14},
    {"kUserFlagCoachArrangesFriendlies", false, kUserFlagCoachArrangesFriendlies},
    {"kUserFlagSpare16", false, kUserFlagSpare16},
    {"kUserFlagSpare17", false, kUserFlagSpare17},
    {"kUserFlagSpare18", false, kUserFlagSpare18},
    {"kUserFlagSpare19", false, kUserFlagSpare19},
    {"kUserFlagSpare20", false, kUserFlagSpare20},
    {"kUserFlagClubEvents", false, kUserFlagClubEvents},
    {"kUserFlagSpare22", false, kUserFlagSpare22},
    {"kUserFlagSpare23", false, kUserFlagSpare23},
    {"kUserFlagSpare24", false, kUserFlagSpare24},
    {"kUserFlagSpare25", false, kUserFlagSpare25},
    {"kUserFlagSpare26", false, kUserFlagSpare26},
    {"kUserFlagSpare27", false, kUserFlagSpare27},
    {"kUserFlagBoardAppealed", false, kUserFlagBoardAppealed},
    {"kUserFlagsMatchDisplay", false, kUserFlagsMatchDisplay},
    {"kUserFlagSpare31", false, kUserFlagSpare31},
    {"kUserFlags2GameSpeed", true, kUserFlags2GameSpeed},
    {"kUserFlag2ChairmanGrant", true, kUserFlag2ChairmanGrant},
    {"kUserFlags2Media", true, kUserFlags2Media},
    {"kUserFlag2MatchAlerts", true, kUserFlag2MatchAlerts},
    {"kUserFlag2BallCamera", true, kUserFlag2BallCamera},
};

// One name per bit: the names of a word never share a bit, each is one run
// of adjacent bits, and together they cover the whole first word and the
// second word's low byte (the only part it uses); the groups the rules act
// on are made of named bits of their word only.
TEST(UserFlags, EachBitOfBothWordsHasExactlyOneName) {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    for (const NamedFlag& flag : kNamedFlags) {
        SCOPED_TRACE(flag.name);
        // A zero mask must stop the test here: countr_zero would give 32, and shifting a 32-bit
        // value by 32 is undefined.
        ASSERT_NE(flag.mask, 0u);
        // Moved down to bit 0, an unbroken run of ones shares no bit with itself plus one. The
        // mask 0x38 gives 7, and 7 & 8 is 0; a broken mask such as 0x28 would give 5, and 5 & 6 is
        // 4.
        const std::uint32_t run = flag.mask >> std::countr_zero(flag.mask);
        EXPECT_EQ(run & (run + 1u), 0u) << "not one run of bits";
        std::uint32_t& word = flag.second ? second : first;
        // The overlap is tested before the mask is merged in; afterwards each mask would overlap
        // itself.
        EXPECT_EQ(word & flag.mask, 0u) << "a bit named twice";
        word |= flag.mask;
    }
    EXPECT_EQ(first, 0xFFFFFFFFu);
    EXPECT_EQ(second, 0xFFu);
    for (std::uint32_t group :
         {kUserFlagsJoinCleared, kUserFlagsLeaveCleared, kUserFlagsMonthlyCleared, kUserFlagsSeasonEndSet,
          kUserFlagsSeasonEndCleared, kUserFlagsStadiumCompleted, kUserFlagsNotSaved, kUserFlagsInitial}) {
        EXPECT_NE(group, 0u);
    }
    // First-word groups need no such check, because every bit of that word has a name. In the
    // second word only the low byte is named, so a group must stay inside it.
    EXPECT_EQ(kUserFlags2MonthlyCleared & ~0xFFu, 0u);
    EXPECT_EQ(kUserFlags2Initial & ~0xFFu, 0u);
}

// Each named bit or field, all its bits set and every other bit of both
// words clear, comes back from the save record alone; the three the record
// does not carry come back clear (a fresh user holds none of them).
TEST(UserSaveRecord, EveryNamedFlagButTheUnsavedComesBack) {
    for (const NamedFlag& flag : kNamedFlags) {
        SCOPED_TRACE(flag.name);
        UserManager user;
        user.userFlags = flag.second ? 0u : flag.mask;
        user.userFlags2 = flag.second ? flag.mask : 0u;
        const std::vector<std::uint8_t> bytes = Record(user);
        UserManager back;
        // Both words start from zero, so a bit found after reading came from the record and not
        // from the constructor's defaults.
        back.userFlags = 0;
        back.userFlags2 = 0;
        ByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(back.ReadSaveRecord(in));
        // A name counts as saved only if none of its bits is in kUserFlagsNotSaved. All of the
        // second word is saved.
        const bool saved = flag.second || (flag.mask & kUserFlagsNotSaved) == 0;
        EXPECT_EQ(back.userFlags, saved ? user.userFlags : 0u);
        EXPECT_EQ(back.userFlags2, user.userFlags2);
    }
}

TEST(UserSaveRecord, DormantCodesAndRequestsArePackedThreeBitsEach) {
    UserManager user;
    // Flags 2, 3, 26 and 12 share word 1 in bits 24 to 27 and some are set by default, so they are
    // cleared to let the whole word be compared.
    user.userFlags = 0;
    // All seven values differ, which makes the stored order visible: the last code is packed
    // third, in bits 6 to 8.
    user.dormantCodes = {1, 2, 3, 4, 5, 6, 7};
    user.facilityRequests = {3, 5, 6};
    const std::vector<std::uint8_t> bytes = Record(user);
    // Word 1: codes 1, 2, 7, 3, 4, 5, 6 in bits 0-20, medical 21-23, shop 28-30.
    const std::uint32_t word1 =
        1u | 2u << 3 | 7u << 6 | 3u << 9 | 4u << 12 | 5u << 15 | 6u << 18 | 3u << 21 | 5u << 28;
    EXPECT_EQ(U32At(bytes, 1608), word1);
    // The third request lies in the low three bits of word 2; the mask drops the flags stored
    // above it.
    EXPECT_EQ(U32At(bytes, 1612) & 7u, 6u);
}

// A full record reads back into the same object: the same bytes and the
// same checksum; only the applications made come back as entries.
TEST(UserSaveRecord, SaveLoadSaveGivesTheSameRecordAndChecksum) {
    UserManager user;
    user.SetRef(ObjectRef(2, 23));
    user.SetNames("Ann", "Lee");
    // Bit 7 is set on purpose although the record does not carry it, so that its loss can be
    // checked at the end.
    user.userFlags |= 1u << 9 | 1u << 28 | 1u << 7;
    // This gives 0xE7: the low two bits, bit 2, media state 4 in bits 3 to 5, and bits 6 and 7.
    user.userFlags2 = 0x40u | 0x3u | 1u << 2 | 4u << 3 | 1u << 7;
    user.dormantCodes = {1, 0, 7, 2, 0, 3, 5};
    user.facilityRequests = {1, 2, 3};
    user.jobApplications[0] = JobApplication{44, 1};
    // The entry is written straight into the array, so the count has to be raised by hand; the
    // record brings back only the applications it covers.
    user.jobApplicationCount = 1;
    user.honours[0] = Honour{3, ObjectRef(1, 15), 2};
    user.positionHistory = {};
    user.positionHistory[0] = 5;
    user.scoutReports[4].report.player = ObjectRef(60, 3);
    user.scoutReports[4].date = 1000;
    user.coachAssessments[2].player = ObjectRef(61, 3);
    user.coachAssessments[2].coach = ObjectRef(2, 7);
    user.coachAssessments[2].date = 2000;
    user.recordSale.player = ObjectRef(70, 3);
    user.recordSale.fee = 900000;
    user.tactics.GetTactic(4)->slots[2].player = ObjectRef(71, 3);
    user.teamInstructions.levels[1] = 0.25f;
    user.chairmanFunds = 333;
    const std::vector<std::uint8_t> first = Record(user);

    UserManager back;
    ByteReader in(first.data(), first.size());
    ASSERT_TRUE(back.ReadSaveRecord(in));
    // The first user still has bit 7 set and the loaded one does not, so equal checksums also mean
    // that bit 7 does not enter the sum.
    EXPECT_EQ(back.Checksum(), user.Checksum());
    // Saving again compares every stored byte, which catches a field that is written but not read
    // back.
    EXPECT_EQ(Record(back), first);
    EXPECT_EQ(back.userFlags & 1u << 7, 0u);
    EXPECT_EQ(back.jobApplicationCount, 1);
    // Nothing above sets scriptPartner; after loading it is expected to be the manager's own
    // reference.
    EXPECT_EQ(back.scriptPartner, ObjectRef(2, 23));
    EXPECT_STREQ(back.firstName, "Ann");
}

TEST(UserSaveRecord, AShortRecordIsRefused) {
    UserManager user;
    std::vector<std::uint8_t> bytes = Record(user);
    // One missing byte at the very end is enough: the reader is given the reduced size, and the
    // read must report failure. What the target object holds after a refusal is not checked.
    bytes.resize(bytes.size() - 1);
    UserManager back;
    ByteReader in(bytes.data(), bytes.size());
    EXPECT_FALSE(back.ReadSaveRecord(in));
}

// Names read back stay inside their 64-byte fields even when the stored
// bytes carry no terminator.
TEST(UserSaveRecord, UnterminatedNamesStayInsideTheirFields) {
    UserManager user;
    std::vector<std::uint8_t> bytes = Record(user);
    // The 128 bytes cover both name fields, 132 to 259, so the first name would run on into the
    // surname if reading set no terminator.
    std::memset(&bytes[132], 'A', 128);
    UserManager back;
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(back.ReadSaveRecord(in));
    // The last byte of each field becomes the terminator, so 63 of the 64 stored characters
    // remain.
    EXPECT_EQ(std::strlen(back.firstName), 63u);
    EXPECT_EQ(std::strlen(back.surname), 63u);
}

}  // namespace
}  // namespace varnok
