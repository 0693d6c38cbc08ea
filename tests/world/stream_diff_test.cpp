/*
 * Builds a small two-chunk stream by hand, alters one copy per fixture and checks how the
 * difference from the untouched stream is reported. FirstStreamDifference must word the earliest
 * difference, while DifferingChunks must list each affected chunk by name. The expected offsets
 * are literals tied to the layout of TwoChunks, so the two must change together.
 */
#include "tests/support/stream_diff.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace varnok;

namespace {

// Two chunks built by hand: "ALPHA", two records of 4 bytes (0..7), then
// "BETA", one record of 3 bytes (8..10).
test::LogicalStream TwoChunks() {
    test::LogicalStream s;
    auto header = [&](std::uint8_t count, const std::string& name, std::uint8_t recordSize) {
        // Taken before the header bytes are appended, so the offset is that of the header itself:
        // 0 for ALPHA, 28 + 2 * 4 = 36 for BETA.
        s.chunks.push_back({name, s.bytes.size()});
        // Header plus records must stay at or below 255 to fit this one byte.
        const std::uint8_t size = static_cast<std::uint8_t>(28 + count * recordSize);
        std::vector<std::uint8_t> h{count, 0, size, 0, 0, 0, 3};
        h.insert(h.end(), name.begin(), name.end());
        // The name starts at byte 7, so more than 21 characters would be cut off here.
        h.resize(28, 0);
        s.bytes.insert(s.bytes.end(), h.begin(), h.end());
    };
    header(2, "ALPHA", 4);
    for (std::uint8_t i = 0; i < 8; ++i) s.bytes.push_back(i);
    header(1, "BETA", 3);
    for (std::uint8_t i = 8; i < 11; ++i) s.bytes.push_back(i);
    return s;
}

TEST(StreamDiffTest, NamesTheChunkRecordAndByteOfTheFirstDifference) {
    struct Fixture {
        const char* name;
        std::function<void(test::LogicalStream&)> change;
        const char* first;
        std::vector<std::string> chunks;
    };
    const Fixture fixtures[] = {
        {"same_stream", [](auto&) {}, "", {}},
        {"second_record_byte",
         [](auto& s) { s.bytes[28 + 6] = 0xFF; },
         "chunk \"ALPHA\" (chunk 1 at 0): record 1 of 4 bytes, byte 2: 0x06 against 0xff",
         {"ALPHA"}},
        {"header_count",
         [](auto& s) { s.bytes[36] = 9; },
         "chunk \"BETA\" (chunk 2 at 36): header byte 0: 0x01 against 0x09",
         {"BETA"}},
        {"last_byte_and_earlier_header_name",
         [](auto& s) {
             // Last byte of BETA's record, 10 before; it shows up only in the chunk list, since
             // the change at byte 8 comes first.
             s.bytes[66] = 0;
             s.bytes[8] = 'a';
         },
         "chunk \"ALPHA\" (chunk 1 at 0): header byte 8: 0x4c against 0x61",
         {"ALPHA", "BETA"}},
        {"longer_last_record",
         [](auto& s) { s.bytes.push_back(11); },
         "one stream ends at byte 67, the other goes on in chunk \"BETA\" (chunk 2 at 36): record 0 of 4 "
         "bytes, byte 3",
         {"BETA"}},
        {"extra_chunk",
         [](auto& s) {
             // Must precede the resize, so that the chunk starts at 67, the old end.
             s.chunks.push_back({"GAMMA", s.bytes.size()});
             s.bytes.resize(s.bytes.size() + 28, 0);
         },
         "one stream ends at byte 67, the other goes on in chunk \"GAMMA\" (chunk 3 at 67): header byte 0",
         {"GAMMA"}},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        const test::LogicalStream a = TwoChunks();
        test::LogicalStream b = TwoChunks();
        f.change(b);
        EXPECT_EQ(test::FirstStreamDifference(a, b), f.first);
        EXPECT_EQ(test::DifferingChunks(a, b), f.chunks);
    }
}

}  // namespace
