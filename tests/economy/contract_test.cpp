/*
 * Checks a single contract outside a list. Update turns clock, interval, last action and end into
 * one answer and may move the last action as it does so, which makes repeated calls depend on
 * their order. Other tests work out renewals, checksums and time left with known numbers, and pin
 * the saved record byte by byte before damaging copies of it. The last test builds contracts by
 * kind through installed makers.
 */
#include "economy/contract.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/byte_io.h"
#include "base/packed_date.h"
#include "tests/economy/test_contracts.h"
#include "world/game_clock.h"

using namespace varnok;
using varnok::test::TestContract;

namespace {

GameClock ClockAt(PackedDate date) {
    GameClock clock;
    clock.StartNewGame(date);
    return clock;
}

TEST(Contract, UpdateAnswersAndMovesTheLastAction) {
    const GameClock clock = ClockAt(PackedDate::Make(2006, 6, 25, 12));
    const std::uint32_t now = clock.GetMinutes();
    struct Case {
        const char* name;
        std::uint32_t interval, lastAction, end;
        std::int32_t answer;
        std::uint32_t lastAfter;
    };
    // An interval of 0 means no periodic action, however old lastAction is. Otherwise the action
    // is due once the gap reaches the interval: for a daily one 1440 minutes is enough, 1439 is
    // not. A due action is answered before the end, even when both fall on the same minute.
    const Case cases[] = {
        {"no interval, running", 0, 0, now + 1000, Contract::kRunning, 0},
        {"no interval, at its end", 0, 0, now, Contract::kEndedAfterAction, 0},
        {"no interval, past its end", 0, 0, now - 1, Contract::kEndedAfterAction, 0},
        {"action due", kMinutesPerDay, now - kMinutesPerDay, now + 1000, Contract::kActionDue, now},
        {"action not yet due", kMinutesPerDay, now - kMinutesPerDay + 1, now + 1000, Contract::kRunning,
         now - kMinutesPerDay + 1},
        {"action due on the end step", kMinutesPerDay, now - kMinutesPerDay, now, Contract::kActionDue, now},
        // The gap is unsigned: a last action ahead of the clock counts as long ago.
        {"last action ahead of the clock", kMinutesPerDay, now + 10, now + 1000, Contract::kActionDue, now},
    };
    for (const Case& c : cases) {
        TestContract contract;
        contract.interval = c.interval;
        contract.lastAction = c.lastAction;
        contract.end = c.end;
        EXPECT_EQ(contract.Update(clock), c.answer) << c.name;
        EXPECT_EQ(contract.lastAction, c.lastAfter) << c.name;
    }
}

TEST(Contract, AnActionDueOnTheEndStepIsFollowedByTheEnd) {
    GameClock clock = ClockAt(PackedDate::Make(2006, 6, 25));
    TestContract contract;
    contract.interval = 7 * kMinutesPerDay;
    contract.lastAction = clock.GetMinutes();
    contract.end = clock.GetMinutes() + 7 * kMinutesPerDay;
    std::vector<std::int32_t> answers;
    for (int day = 0; day < 8; ++day) {
        clock.Advance(kMinutesPerDay);
        answers.push_back(contract.Update(clock));
    }
    // 1 is running, 3 action due, 4 ended after action. On day 7 the gap equals the interval, so 3
    // is answered and lastAction moves, although the end is reached too. On day 8 the gap is one
    // day, nothing is due, and the end gets its turn.
    const std::vector<std::int32_t> expected{1, 1, 1, 1, 1, 1, 3, 4};
    EXPECT_EQ(answers, expected);
}

TEST(Contract, ResetClearsTheSharedFields) {
    TestContract contract;
    contract.source = ObjectRef(4, 30);
    contract.holder = ObjectRef(5, 3);
    contract.club = ObjectRef(6, 15);
    contract.fourthParty = ObjectRef(7, 61);
    contract.start = contract.end = contract.interval = contract.lastAction = 99;
    contract.SetEnded(true);
    contract.Reset();
    // The source has its own empty value, type 19 with index 0, while holder and fourth party go
    // back to a default ObjectRef.
    EXPECT_EQ(contract.source, ObjectRef(0, 19));
    EXPECT_EQ(contract.holder, ObjectRef());
    EXPECT_EQ(contract.fourthParty, ObjectRef());
    EXPECT_EQ(contract.end + contract.start + contract.interval + contract.lastAction, 0u);
    EXPECT_EQ(contract.Flags(), 0);
}

TEST(Contract, RenewalStartsWhenTheOldTermWouldHaveEnded) {
    const std::uint32_t now = 1000000;
    TestContract contract;
    contract.end = now + 30 * kMinutesPerDay;
    TestContract terms;
    terms.end = now + 2 * kMinutesPerYear;
    // The unused time is kept: the new end is terms.end plus what was left of the old term, here
    // 30 days.
    contract.Renew(terms, now);
    EXPECT_EQ(contract.end, now + 2 * kMinutesPerYear + 30 * kMinutesPerDay);
}

TEST(Contract, BaseChecksum) {
    TestContract contract;
    contract.SetActive(true);
    contract.SetEnded(true);
    contract.source = ObjectRef(1, 28);
    contract.holder = ObjectRef(2, 3);
    contract.club = ObjectRef(3, 15);
    contract.fourthParty = ObjectRef(4, 61);
    // Times are cut to their low 12 bits before they are added: 0x1234 gives 564, 0xFFFF gives
    // 4095, 0x1001 gives 1, and 1440 fits whole. With 12 for flags and indexes the sum is 6112.
    contract.start = 0x1234;
    contract.end = 0xFFFF;
    contract.interval = 1440;
    contract.lastAction = 0x1001;
    // 1 + 1 (flags) + 10 (indexes) + 0x234 + 0xFFF + 0x5A0 + 0x001 (low 12 bits)
    EXPECT_EQ(contract.BaseChecksum(), 6112u);
}

TEST(Contract, SaveRecordLayout) {
    TestContract contract(kPlayerContractKind);
    contract.SetActive(true);
    contract.SetEnded(true);
    contract.source = ObjectRef(0x0102, 28);
    contract.holder = ObjectRef(0x0304, 3);
    contract.club = ObjectRef(0x0506, 15);
    contract.fourthParty = ObjectRef(0x0708, 61);
    contract.start = 0x11223344;
    contract.end = 0x55667788;
    contract.interval = 1440;
    contract.lastAction = 0xAABBCCDD;
    contract.payload = 0x01020304;
    ByteWriter out;
    contract.SaveRecord(out);
    // Values are little-endian, 44 bytes in all: 24 up to the fourth party, 16 for start, end,
    // interval and last action, then 4 for the payload. The damaged records in the next test rely
    // on these offsets.
    const std::vector<std::uint8_t> expected{
        0x05, 0x00, 0x00, 0x00,              // kind
        0x03, 0x00,                          // flags
        0x02, 0x01, 0x1C, 0x00,              // source
        0x04, 0x03, 0x03, 0x00,              // holder
        0x06, 0x05, 0x0F, 0x00,              // club
        0x08, 0x07, 0x3D, 0x00, 0x00, 0x00,  // fourth party, its type in 4 bytes
        0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 0xA0, 0x05,
        0x00, 0x00, 0xDD, 0xCC, 0xBB, 0xAA, 0x04, 0x03, 0x02, 0x01,  // the kind's own word
    };
    EXPECT_EQ(out.data(), expected);

    TestContract back(kPlayerContractKind);
    ByteReader in(out.data().data(), out.size());
    ASSERT_TRUE(back.LoadRecord(in));
    EXPECT_EQ(back.Flags(), 3);
    EXPECT_EQ(back.source, contract.source);
    EXPECT_EQ(back.fourthParty, contract.fourthParty);
    EXPECT_EQ(back.lastAction, contract.lastAction);
    EXPECT_EQ(back.payload, contract.payload);
    EXPECT_EQ(back.Checksum(), contract.Checksum());
}

TEST(Contract, LoadRecordRefusesRecordsItCannotHold) {
    TestContract contract(kStaffContractKind);
    contract.holder = ObjectRef(9, 7);
    ByteWriter good;
    contract.SaveRecord(good);
    struct Fixture {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
        std::size_t length;
    };
    // Byte 13 is the high byte of the holder's type, so 7 becomes 0x0107; byte 22 is the third
    // byte of the fourth party's type, so a 1 there adds 65536. Thirty bytes stop inside the end
    // time, which takes bytes 28 to 31.
    const Fixture fixtures[] = {
        {"record_of_another_kind", 0, 2, good.size()},
        {"holder_type_beyond_8_bits", 13, 1, good.size()},
        {"fourth_party_type_beyond_8_bits", 22, 1, good.size()},
        {"truncated_record", 0, 6, 30},
    };
    for (const Fixture& f : fixtures) {
        std::vector<std::uint8_t> bytes = good.data();
        bytes[f.offset] = f.value;
        TestContract loaded(kStaffContractKind);
        ByteReader in(bytes.data(), f.length);
        EXPECT_FALSE(loaded.LoadRecord(in)) << f.name;
    }
    // Flag bits beyond the two saved ones are dropped.
    std::vector<std::uint8_t> bytes = good.data();
    bytes[4] = 0xFF;
    TestContract loaded(kStaffContractKind);
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.LoadRecord(in));
    EXPECT_EQ(loaded.Flags(), 3);
}

TEST(Contract, TimeLeft) {
    const GameClock june = ClockAt(PackedDate::Make(2006, 6, 25));
    const GameClock march = ClockAt(PackedDate::Make(2007, 3, 1));
    const std::uint32_t now = june.GetMinutes();
    TestContract c;
    // A last year up to 50 days short counts as whole here: 365 + 315 days is 50 short of two
    // years and gives 2, one day less gives 1.
    c.end = now + kMinutesPerYear + 315 * kMinutesPerDay;
    EXPECT_EQ(c.GetYearsLeft(june), 2u);
    c.end = now + kMinutesPerYear + 314 * kMinutesPerDay;
    EXPECT_EQ(c.GetYearsLeft(june), 1u);
    // This count is stricter, with 360 days needed for one year, and signed, so an end 400 days
    // ago gives -1.
    c.end = now + 360 * kMinutesPerDay;
    EXPECT_EQ(c.GetFullYearsLeft(june), 1);
    c.end = now + 359 * kMinutesPerDay;
    EXPECT_EQ(c.GetFullYearsLeft(june), 0);
    c.end = now - 400 * kMinutesPerDay;
    EXPECT_EQ(c.GetFullYearsLeft(june), -1);
    // Seasons depend on the date as well as on the time left: the same two years give 3 from 25
    // June but 2 from 1 March.
    c.end = now + 2 * kMinutesPerYear;
    EXPECT_EQ(c.GetSeasonsLeft(june), 3u);
    c.end = march.GetMinutes() + 2 * kMinutesPerYear;
    EXPECT_EQ(c.GetSeasonsLeft(march), 2u);
    // A month is 43200 minutes, or 30 days, and parts are dropped: one minute short of four months
    // gives 3.
    c.end = now + 4 * 43200 - 1;
    EXPECT_EQ(c.GetMonthsLeft(june), 3u);
}

TEST(Contract, MakeContractKnowsOnlyInstalledKinds) {
    varnok::test::TestKindsInstalled kinds;
    for (std::int32_t kind = 1; kind <= kContractKinds; ++kind) {
        auto contract = MakeContract(kind);
        ASSERT_NE(contract, nullptr) << kind;
        EXPECT_EQ(contract->GetKind(), kind);
    }
    EXPECT_EQ(MakeContract(0), nullptr);
    EXPECT_EQ(MakeContract(7), nullptr);
    // Kind 7 is outside the range, so nothing is installed for it and the next MakeContract(7)
    // still answers null.
    EXPECT_EQ(SetContractMaker(7, &varnok::test::MakeTestContract<1>), nullptr);
    EXPECT_EQ(MakeContract(7), nullptr);
}

}  // namespace
