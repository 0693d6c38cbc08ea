#include "base/byte_io.h"

#include <gtest/gtest.h>

#include "base/packed_field.h"
#include "base/stable_sort.h"

using namespace varnok;

TEST(ByteIo, RoundTripOfEveryFieldKind) {
    ByteWriter w;
    w.u8(0xAB);
    w.u16(0x1234);
    w.u32(0xDEADBEEF);
    w.i32(-5);
    w.u64(0x0102030405060708ull);
    w.f32(1.5f);
    w.f64(-2.25);
    w.fixedString("NAME", 8);
    w.fixedString("TOOLONGNAME", 4);
    w.cString("text");
    const auto& d = w.data();
    ASSERT_EQ(d.size(), 1u + 2 + 4 + 4 + 8 + 4 + 8 + 8 + 4 + 5);
    EXPECT_EQ(d[1], 0x34);  // little-endian
    EXPECT_EQ(d[2], 0x12);

    ByteReader r(d);
    EXPECT_EQ(r.u8(), 0xAB);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u32(), 0xDEADBEEFu);
    EXPECT_EQ(r.i32(), -5);
    EXPECT_EQ(r.u64(), 0x0102030405060708ull);
    EXPECT_EQ(r.f32(), 1.5f);
    EXPECT_EQ(r.f64(), -2.25);
    EXPECT_EQ(r.fixedString(8), "NAME");
    EXPECT_EQ(r.fixedString(4), "TOO");
    EXPECT_EQ(r.cString(), "text");
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteIo, ReadsPastTheEndFailAndStayFailed) {
    const std::uint8_t bytes[] = {1, 2, 3};
    ByteReader r(bytes, sizeof bytes);
    EXPECT_EQ(r.u16(), 0x0201);
    EXPECT_EQ(r.u32(), 0u);  // only one byte left
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.u8(), 0);  // stays failed even though a byte is left
    EXPECT_EQ(r.remaining(), 0u);

    ByteReader s(bytes, sizeof bytes);
    std::uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_FALSE(s.bytes(out, 4));
    EXPECT_EQ(out[0], 0);
    EXPECT_FALSE(ByteReader(bytes, 3).seek(4));
    EXPECT_TRUE(ByteReader(bytes, 3).seek(3));
    EXPECT_FALSE(ByteReader(bytes, 3).skip(static_cast<std::size_t>(-1)));  // no wrap-around

    const std::uint8_t unterminated[] = {'a', 'b'};
    ByteReader t(unterminated, 2);
    EXPECT_EQ(t.cString(), "");
    EXPECT_FALSE(t.ok());

    ByteReader empty;
    EXPECT_TRUE(empty.skip(0));
    EXPECT_TRUE(empty.ok());
    EXPECT_EQ(empty.u8(), 0);
    EXPECT_FALSE(empty.ok());
}

// A record is bounds-checked once against the reader, then each field only
// against the record's own size: a record longer than what is left fails the
// reader, and a read past the record's end fails the record, never the bytes
// that follow it.
TEST(ByteIo, RecordsCheckTheirBoundsOnce) {
    const std::uint8_t bytes[] = {1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0xEE};
    ByteReader in(bytes, sizeof bytes);
    RecordReader<14> record = in.Record<14>();
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.remaining(), 1u);
    EXPECT_EQ(record.u16(), 1);
    RecordReader<4> inner = record.Record<4>();
    EXPECT_EQ(inner.u32(), 2u);
    std::uint32_t words[2] = {9, 9};
    record.Words(words);
    EXPECT_EQ(words[0], 3u);
    EXPECT_EQ(words[1], 4u);
    EXPECT_TRUE(record.ok());
    EXPECT_EQ(record.u8(), 0);  // the record's end, though the reader has a byte left
    EXPECT_FALSE(record.ok());

    RecordReader<4> tooShort = record.Record<4>();
    EXPECT_FALSE(tooShort.ok());
    EXPECT_EQ(tooShort.u32(), 0u);

    RecordReader<2> words2(bytes);
    std::uint32_t over[1] = {9};
    words2.Words(over);  // 4 bytes asked of a 2-byte record
    EXPECT_EQ(over[0], 0u);
    EXPECT_FALSE(words2.ok());

    // Words are little-endian, every byte in its place.
    const std::uint8_t ordered[] = {0x01, 0x02, 0x03, 0x04, 0xF0, 0xDE, 0xBC, 0x9A};
    RecordReader<8> twoWords(ordered);
    std::uint32_t pair[2] = {};
    twoWords.Words(pair);
    EXPECT_EQ(pair[0], 0x04030201u);
    EXPECT_EQ(pair[1], 0x9ABCDEF0u);

    ByteReader shortReader(bytes, 3);
    RecordReader<4> missing = shortReader.Record<4>();
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(shortReader.ok());
    EXPECT_EQ(missing.u8(), 0);
}

// A record handed on is read again from its start only while nothing was
// read from it: a partly read or failed record gives a failed copy, so no
// copy ever reads bytes its record had already passed.
TEST(ByteIo, AnUnreadRecordCopiesFromItsStartOnly) {
    const std::uint8_t bytes[] = {7, 0, 8, 0};
    RecordReader<4> fresh(bytes);
    RecordReader<4> copy = fresh.Unread();
    EXPECT_TRUE(copy.ok());
    EXPECT_EQ(copy.u16(), 7);
    EXPECT_EQ(copy.u16(), 8);

    RecordReader<4> partly(bytes);
    EXPECT_EQ(partly.u16(), 7);
    RecordReader<4> late = partly.Unread();
    EXPECT_FALSE(late.ok());
    EXPECT_EQ(late.u16(), 0);

    RecordReader<4> failed(nullptr);
    EXPECT_FALSE(failed.Unread().ok());
}

TEST(ByteIo, PatchesOnlyInsideTheBuffer) {
    ByteWriter w;
    w.u32(0);
    w.patchU32(0, 0x11223344);
    w.patchU32(1, 0xFFFFFFFF);  // would run past the end: ignored
    w.patchU16(static_cast<std::size_t>(-1), 1);
    ByteReader r(w.data());
    EXPECT_EQ(r.u32(), 0x11223344u);
}

TEST(PackedField, GetSetAndWrappingAdd) {
    using Low5 = PackedField<0, 5>;
    using Mid4 = PackedField<5, 4>;
    using Top12 = PackedField<20, 12>;
    std::uint32_t w = 0;
    w = Low5::Set(w, 31);
    w = Mid4::Set(w, 9);
    w = Top12::Set(w, 4095);
    EXPECT_EQ(Low5::Get(w), 31u);
    EXPECT_EQ(Mid4::Get(w), 9u);
    EXPECT_EQ(Top12::Get(w), 4095u);

    // Wrap inside the field, leave the neighbours alone.
    struct Case {
        std::uint32_t start;
        std::int32_t delta;
        std::uint32_t expect;
    };
    for (Case c : {Case{31, 1, 0}, Case{0, -1, 31}, Case{10, 5, 15}, Case{3, 64, 3}, Case{3, -35, 0}}) {
        std::uint32_t x = Low5::Set(w, c.start);
        x = Low5::Add(x, c.delta);
        EXPECT_EQ(Low5::Get(x), c.expect) << c.start << "+" << c.delta;
        EXPECT_EQ(Mid4::Get(x), 9u);
        EXPECT_EQ(Top12::Get(x), 4095u);
    }
    EXPECT_EQ(Top12::Get(Top12::Add(w, 1)), 0u);
    EXPECT_EQ(Low5::Get(Low5::Set(0, 0x25)), 5u);  // only the field's width is stored
    EXPECT_EQ((PackedField<4, 4>::GetSigned(0xF0)), -1);
    EXPECT_EQ((PackedField<4, 4>::GetSigned(0x70)), 7);
    EXPECT_EQ(GetBits(SetBits(0xFFFFFFFF, 8, 8, 0x12), 8, 8), 0x12u);
    EXPECT_EQ(AddBits(0x0000FF00, 8, 8, 1), 0u);
}

TEST(StableSort, SortsStablyAndSurvivesAnInconsistentComparator) {
    std::vector<std::pair<int, int>> v;
    for (int i = 0; i < 50; ++i) v.push_back({(i * 7) % 5, i});
    StableSort(v, [](auto& a, auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < v.size(); ++i) {
        ASSERT_LE(v[i - 1].first, v[i].first);
        if (v[i - 1].first == v[i].first) {
            ASSERT_LT(v[i - 1].second, v[i].second);  // stable
        }
    }

    // A comparator that answers at random: the result must still be a permutation.
    std::uint32_t state = 12345;
    std::vector<int> w(1000);
    for (int i = 0; i < 1000; ++i) w[i] = i;
    StableSort(w, [&](int, int) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 1;
    });
    std::vector<bool> seen(1000, false);
    for (int x : w) {
        ASSERT_GE(x, 0);
        ASSERT_LT(x, 1000);
        ASSERT_FALSE(seen[x]);
        seen[x] = true;
    }

    std::vector<int> one{3}, none;
    StableSort(one, [](int a, int b) { return a < b; });
    StableSort(none, [](int a, int b) { return a < b; });
    EXPECT_EQ(one, std::vector<int>{3});
}
