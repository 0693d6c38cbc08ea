/*
 * Checks how a cUI_NavStore is packed into its fixed-size record, read back and copied. The layout
 * test turns a store into bytes through Block, compares chosen offsets, then reads the same bytes
 * into a second store. The range tests build their records by hand, so that they can hold values
 * the reader must turn into zero.
 */
#include "ui/elements/nav_store.h"

#include <gtest/gtest.h>

#include <array>

namespace varnok::ui {
namespace {

// A record of the wrong length fails the expectation, but the copy stops at the shorter of the two
// sizes, so neither buffer is overrun and missing bytes stay zero.
std::array<std::uint8_t, cUI_NavStore::kRecordBytes> Block(const cUI_NavStore& s) {
    ByteWriter out;
    s.WriteRecord(out);
    std::array<std::uint8_t, cUI_NavStore::kRecordBytes> bytes{};
    EXPECT_EQ(out.size(), bytes.size());
    for (std::size_t i = 0; i < bytes.size() && i < out.size(); ++i) bytes[i] = out.data()[i];
    return bytes;
}

TEST(NavStore, ResetState) {
    cUI_NavStore s;
    EXPECT_EQ(s.GetContext(), 0);
    EXPECT_EQ(s.GetField(), 0);
    EXPECT_EQ(s.dirtyActionGroup, -1);
    EXPECT_EQ(s.index, 0);
}

TEST(NavStore, RecordLayout) {
    cUI_NavStore s;
    s.SetContext(33);
    // 705 is the highest field index the reader keeps, as 25 is the highest exit; one more of
    // either reads back as zero.
    s.SetField(705);
    s.index = 5;
    s.SetExit(25);
    s.SetNavBack(true);
    s.SetStoreContext(true);
    s.storedContext = ObjectRef(0x1234, 15);
    s.dataParent = 0x00000A05;
    s.monitor = 1;
    const auto b = Block(s);
    // Word 1: 33 | 705 << 6 | 5 << 16 = 0x0005B061.
    EXPECT_EQ(b[0], 0x61);
    EXPECT_EQ(b[1], 0xB0);
    EXPECT_EQ(b[2], 0x05);
    EXPECT_EQ(b[3], 0x00);
    // Word 2: 25 | 0x80 | 0x100.
    EXPECT_EQ(b[4], 0x99);
    EXPECT_EQ(b[5], 0x01);
    EXPECT_EQ(b[8], 0x34);
    EXPECT_EQ(b[9], 0x12);
    EXPECT_EQ(b[10], 15);
    EXPECT_EQ(b[12], 0x05);  // memory form: kind first
    EXPECT_EQ(b[13], 0x0A);
    // Never set above, so this is the starting value, the low byte of a 32-bit -1.
    EXPECT_EQ(b[24], 0xFF);  // dirty action group -1
    EXPECT_EQ(b[32], 1);

    ByteReader in(b.data(), b.size());
    cUI_NavStore t;
    t.ReadRecord(in);
    EXPECT_EQ(t.GetContext(), 33);
    EXPECT_EQ(t.GetField(), 705);
    EXPECT_EQ(t.index, 5);
    EXPECT_EQ(t.GetExit(), 25);
    EXPECT_TRUE(t.GetNavBack());
    EXPECT_TRUE(t.GetStoreContext());
    EXPECT_EQ(t.storedContext.index, 0x1234);
    EXPECT_EQ(t.storedContext.type, 15);
    EXPECT_EQ(t.dataParent, 0xA05u);
    EXPECT_EQ(t.monitor, 1);
}

TEST(NavStore, MonitorOutsideZeroOneReadsAsZero) {
    for (std::int32_t m : {2, -1, 1000}) {
        std::array<std::uint8_t, cUI_NavStore::kRecordBytes> b{};
        // The value is spread low byte first: 1000 becomes E8 03 00 00, and -1 four FF bytes.
        b[32] = static_cast<std::uint8_t>(m);
        b[33] = static_cast<std::uint8_t>(m >> 8);
        b[34] = static_cast<std::uint8_t>(m >> 16);
        b[35] = static_cast<std::uint8_t>(m >> 24);
        ByteReader in(b.data(), b.size());
        cUI_NavStore s;
        s.ReadRecord(in);
        EXPECT_EQ(s.monitor, 0) << m;
    }
}

TEST(NavStore, BinaryFieldAboveTableOrExitAbove25ReadsAsZero) {
    struct Case {
        const char* fault;
        std::uint32_t w1, w2;
        std::int32_t context, field, exit;
    };
    // Each case spoils one value and expects its neighbours to survive. 1023 fills all ten field
    // bits; 127 fills the seven exit bits, with the flag bit above them also set.
    const Case cases[] = {
        {"field_706", 3u | (706u << 6), 7u, 3, 0, 7},
        {"field_1023", 3u | (1023u << 6), 7u, 3, 0, 7},
        {"exit_26", 3u | (705u << 6), 26u, 3, 705, 0},
        {"exit_127", 3u | (12u << 6), 127u | 0x80u, 3, 12, 0},
    };
    for (const Case& c : cases) {
        ByteWriter w;
        w.u32(c.w1);
        w.u32(c.w2);
        // The two words take 8 bytes; zeros fill the rest of the record.
        w.zeros(cUI_NavStore::kRecordBytes - 8);
        ByteReader in(w.data().data(), w.size());
        cUI_NavStore s;
        s.ReadRecord(in);
        EXPECT_EQ(s.GetContext(), c.context) << c.fault;
        EXPECT_EQ(s.GetField(), c.field) << c.fault;
        EXPECT_EQ(s.GetExit(), c.exit) << c.fault;
    }
}

TEST(NavStore, CopyLeavesFocusLinkAndParentSelection) {
    cUI_NavStore a;
    a.SetField(9);
    a.focusLink = 0x305;
    a.parentSelection = 4;
    a.autoDirty = 3;
    a.autoDirtyCounter = 2;
    cUI_NavStore b;
    // The source comes first, the destination second.
    cUI_NavStore::CopyFrom(a, b);
    EXPECT_EQ(b.GetField(), 9);
    EXPECT_EQ(b.autoDirty, 3);
    EXPECT_EQ(b.focusLink, 0u);
    EXPECT_EQ(b.parentSelection, 0);
    EXPECT_EQ(b.autoDirtyCounter, 0);
}

}  // namespace
}  // namespace varnok::ui
