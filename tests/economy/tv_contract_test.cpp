/*
 * Pins the television contract's default figures, its checksum and its 192-byte saved record.
 * ChangedDeal supplies a deal that departs from the defaults in several groups of fields, and
 * RecordOf turns a deal into bytes, so two deals can be compared through their records. The load
 * tests feed such bytes, whole, cut short or with another first byte, to a default deal and look
 * at what it took over.
 */
#include "economy/tv_contract.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/byte_io.h"
#include "economy/contract.h"

using namespace varnok;

namespace {

std::vector<std::uint8_t> RecordOf(const TvContract& deal) {
    ByteWriter out;
    deal.SaveRecord(out);
    return out.data();
}

TvContract ChangedDeal() {
    TvContract deal;
    deal.active = 1;
    deal.start = 1000;
    deal.end = 2000000;
    deal.meritBase[0] = 4095000;
    deal.seasonPayment[3] = 210000;
    deal.further[16] = 7;
    // The last of the 32 percentages, 100 by default; it is also the record's last byte, read back
    // at 191 below.
    deal.percents[31] = 3;
    return deal;
}

}  // namespace

TEST(TvContract, DefaultsAndTheirChecksum) {
    const TvContract deal;
    EXPECT_EQ(deal.GetKind(), 4);
    EXPECT_EQ(deal.active, 0);
    EXPECT_EQ(deal.meritBase[0], 3900000);
    EXPECT_EQ(deal.meritStep[0], 15000);
    EXPECT_EQ(deal.meritBase[3], 100000);
    EXPECT_EQ(deal.meritStep[3], 350);
    EXPECT_EQ(deal.seasonPayment[0], 6000000);
    EXPECT_EQ(deal.seasonPayment[2], 300000);
    EXPECT_EQ(deal.further[0], 184523);
    EXPECT_EQ(deal.further[14], 750000);
    // The 32 default percentage bytes add up to 1,300 and the seventeenth
    // further value is 0.
    EXPECT_EQ(deal.Checksum(), 1300u);
}

TEST(TvContract, ChecksumReadsOnlyTheLastFurtherValueAndThePercentages) {
    TvContract deal = ChangedDeal();
    // 1,300 - 100 + 3 + 7: merit, season and dates do not enter it.
    EXPECT_EQ(deal.Checksum(), 1210u);
}

TEST(TvContract, MakeContractBuildsKindFour) {
    const auto made = MakeContract(kTvContractKind);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetKind(), kTvContractKind);
    EXPECT_EQ(made->GetRecordSize(), 192);
}

TEST(TvContract, RecordIs192BytesAndRoundTrips) {
    const TvContract deal = ChangedDeal();
    const std::vector<std::uint8_t> bytes = RecordOf(deal);
    ASSERT_EQ(bytes.size(), 192u);
    // The active flag at 40, zero-extended; the first merit base at 44.
    EXPECT_EQ(bytes[40], 1);
    EXPECT_EQ(bytes[41], 0);
    // Least significant byte first: 4,095,000 is 0x3E7C18, stored as 18 7C 3E 00.
    EXPECT_EQ(bytes[44] | bytes[45] << 8 | bytes[46] << 16 | bytes[47] << 24, 4095000);
    EXPECT_EQ(bytes[191], 3);

    TvContract loaded;
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.LoadRecord(in));
    EXPECT_EQ(RecordOf(loaded), bytes);
    EXPECT_EQ(loaded.Checksum(), deal.Checksum());
    EXPECT_EQ(loaded.end, 2000000u);
}

TEST(TvContract, TruncatedRecordIsRefusedWithoutChange) {
    const std::vector<std::uint8_t> bytes = RecordOf(ChangedDeal());
    // Cuts before the active flag at 40, right before the first merit base at 44, further inside,
    // and one byte short of the whole.
    for (const std::size_t cut : {std::size_t{20}, std::size_t{44}, std::size_t{120}, std::size_t{191}}) {
        TvContract loaded;
        const std::vector<std::uint8_t> before = RecordOf(loaded);
        ByteReader in(bytes.data(), cut);
        EXPECT_FALSE(loaded.LoadRecord(in)) << cut;
        // A load may not assign fields while it is still reading: a late cut would otherwise leave
        // a half-changed deal.
        EXPECT_EQ(RecordOf(loaded), before) << cut;
    }
}

TEST(TvContract, RecordOfAnotherKindIsRefused) {
    std::vector<std::uint8_t> bytes = RecordOf(ChangedDeal());
    bytes[0] = 3;
    TvContract loaded;
    ByteReader in(bytes.data(), bytes.size());
    EXPECT_FALSE(loaded.LoadRecord(in));
    // The refused bytes carry active = 1, so the 0 shows that nothing was taken over.
    EXPECT_EQ(loaded.active, 0);
}
