/*
 * Checks that movies written by the AVI writer read back unchanged, that unplayable bytes are
 * refused with a fitting reason, and that a movie graph delivers frames on schedule. The refusal
 * cases mostly start from a good file and alter one place in it, so the reason can be tied to that
 * change. The playback test steps its own clock, which makes frame times exact without real
 * waiting.
 */
#include "platform/avi_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/movie.h"

namespace varnok::platform {
namespace {

// Two 3 x 2 frames with a distinct colour in every pixel.
std::vector<std::vector<std::uint32_t>> TwoFrames() {
    // Alpha is 0xFF throughout because the movie stores 24 bits per pixel; another alpha could not
    // survive the round trip.
    return {{0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u, 0xFFD0E0F0u, 0xFF010203u},
            {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF808080u}};
}

// Overwrites four bytes in place, low byte first as RIFF stores numbers; the caller must leave
// four bytes from offset on.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Gives the offset of the first match, or npos, which callers add to unchecked, so the tag has to
// be present.
std::size_t Find(const std::vector<std::uint8_t>& bytes, const char* fourCC) {
    const std::string text(bytes.begin(), bytes.end());
    return text.find(fourCC);
}

TEST(AviFile, WrittenMovieReadsBackFrameByFrameTopRowFirst) {
    const auto frames = TwoFrames();
    const std::vector<std::uint8_t> file = WriteAviMovie(3, 2, 80000, frames);
    AviMovie movie;
    std::string error;
    ASSERT_TRUE(ReadAviMovie(file, &movie, &error)) << error;
    EXPECT_EQ(movie.width, 3);
    EXPECT_EQ(movie.height, 2);
    EXPECT_EQ(movie.bitsPerPixel, 24);
    EXPECT_EQ(movie.microsecondsPerFrame, 80000u);
    // Rows of 3 pixels x 3 bytes are padded to 12 bytes.
    EXPECT_EQ(movie.frameBytes, 24u);
    ASSERT_EQ(movie.frameOffsets.size(), 2u);
    std::vector<std::uint32_t> pixels;
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(DecodeAviFrame(file, movie, i, &pixels));
        EXPECT_EQ(pixels, frames[i]) << "frame " << i;
    }
    // Two frames have indices 0 and 1, so 2 is the first index past the end.
    EXPECT_FALSE(DecodeAviFrame(file, movie, 2, &pixels));
}

TEST(AviFile, UnplayableFilesAreRefusedWithAReason) {
    const std::vector<std::uint8_t> good = WriteAviMovie(3, 2, 80000, TwoFrames());
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "not an AVI file"});
    cases.push_back({"wave_file", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not an AVI file"});
    {
        std::vector<std::uint8_t> b = good;
        // Adding 8 skips the chunk's tag and size to reach the bitmap header, whose compression
        // field lies 16 bytes in.
        PutU32(b, Find(b, "strf") + 8 + 16, 0x34363248);  // "H264"
        cases.push_back({"compressed", b, "compressed"});
    }
    {
        std::vector<std::uint8_t> b = good;
        PutU32(b, Find(b, "vids"), 0x73647561);  // "auds"
        cases.push_back({"no_video_stream", b, "no video stream"});
    }
    {
        std::vector<std::uint8_t> b = good;
        // Planes and bit depth are adjacent 16-bit fields at 12 and 14, so one write from 12 sets
        // both: low half 1, high half 8.
        PutU32(b, Find(b, "strf") + 8 + 14 - 2, 0x00080001);  // 1 plane, 8 bits
        cases.push_back({"eight_bit_frames", b, "24- and 32-bit"});
    }
    {
        std::vector<std::uint8_t> b = good;
        PutU32(b, Find(b, "strf") + 8 + 4, 5000);  // width beyond the limit
        cases.push_back({"huge_width", b, "out of range"});
    }
    {
        std::vector<std::uint8_t> b = good;
        PutU32(b, Find(b, "strf") + 8 + 4, 5);  // 5 pixels a row: frames of 32 bytes, not 24
        cases.push_back({"short_frame", b, "shorter"});
    }
    {
        // A chunk header of 8 bytes and 24 bytes of pixels after the 4-byte tag need 36 bytes, so
        // a cut at 30 ends inside the first frame.
        std::vector<std::uint8_t> b(good.begin(),
                                    good.begin() + static_cast<std::ptrdiff_t>(Find(good, "movi") + 30));
        cases.push_back({"truncated_in_the_frames", b, "past the end"});
    }
    for (const Case& c : cases) {
        AviMovie movie;
        std::string error;
        EXPECT_FALSE(ReadAviMovie(c.bytes, &movie, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

// A clock whose waits move its time on instead of sleeping.
class SteppedClock final : public MovieClock {
public:
    std::int64_t NowMicroseconds() override { return now; }
    // Widened before multiplying, so long waits do not overflow 32 bits.
    void Wait(std::int32_t milliseconds) override { now += std::int64_t{milliseconds} * 1000; }
    std::int64_t now = 0;
};

TEST(MovieGraph, FramesReachTheMailboxAtTheirTimeAndTheEndIsReported) {
    SteppedClock clock;
    // The clock is declared first so that it outlives the graph holding its address.
    MovieGraph graph(&clock);
    std::string error;
    ASSERT_TRUE(graph.RenderBytes(WriteAviMovie(3, 2, 80000, TwoFrames()), &error)) << error;
    ASSERT_TRUE(graph.Run());
    EXPECT_EQ(graph.WaitForCompletion(5), kMovieEventNone);  // 5 ms: frame 0
    MovieFrame frame;
    ASSERT_TRUE(graph.TakeFrame(&frame));
    EXPECT_EQ(frame.index, 0u);
    EXPECT_EQ(frame.pixels, TwoFrames()[0]);
    EXPECT_FALSE(graph.TakeFrame(&frame));                    // taken
    EXPECT_EQ(graph.WaitForCompletion(75), kMovieEventNone);  // 80 ms: frame 1
    // Set after the wait that reaches frame 1 but before the take, and the taken pixels are still
    // dimmed; their alpha byte stays 0xFF.
    graph.SetOverlayAlpha(0.5f);
    ASSERT_TRUE(graph.TakeFrame(&frame));
    EXPECT_EQ(frame.index, 1u);
    // Half the overlay: 0xFF becomes 0x7F (x 128 / 256), grey 0x80 becomes 0x40.
    EXPECT_EQ(frame.pixels[0], 0xFF7F0000u);
    EXPECT_EQ(frame.pixels[5], 0xFF404040u);
    // The last frame keeps its full 80 ms, so completion comes at 2 x 80 ms, not when frame 1
    // appears.
    EXPECT_EQ(graph.WaitForCompletion(80), kMovieEventComplete);  // 160 ms: past the last frame
    EXPECT_EQ(graph.FramesDelivered(), 2u);
}

TEST(MovieGraph, AMissingFileCannotBeRendered) {
    MovieGraph graph;
    std::string error;
    EXPECT_FALSE(graph.RenderFile("Movies\\no_such_movie.avi", &error));
    EXPECT_FALSE(graph.Run());
    // With nothing rendered, even a zero wait reports an abort instead of no event.
    EXPECT_EQ(graph.WaitForCompletion(0), kMovieEventAbort);
}

}  // namespace
}  // namespace varnok::platform
