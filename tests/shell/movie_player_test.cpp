#include "shell/movie_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "platform/avi_file.h"
#include "platform/path.h"
#include "tests/support/temp_dir.h"

namespace varnok::shell {
namespace {

// Waits move the clock on instead of sleeping; the first wait stands for a
// key pressed while the movie plays.
class SteppedClock final : public platform::MovieClock {
public:
    std::int64_t NowMicroseconds() override { return now.load(); }
    void Wait(std::int32_t milliseconds) override {
        if (waits.fetch_add(1) == 0 && pressKeyOn) pressKeyOn->RequestFade();
        now += std::int64_t{milliseconds} * 1000;
    }
    std::atomic<std::int64_t> now{0};
    std::atomic<std::int32_t> waits{0};
    MoviePlayer* pressKeyOn = nullptr;
};

std::atomic<std::int32_t> g_reports{0};
std::atomic<std::int32_t> g_argument{0};
void Report(std::int32_t argument) {
    g_argument = argument;
    ++g_reports;
}

class MoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_reports = 0;
        g_argument = 0;
        previous_ = platform::BaseFolder();
        platform::SetBaseFolder(dir_.path().string());
    }
    void TearDown() override { platform::SetBaseFolder(previous_); }
    // A movie of `frames` 4 x 4 frames of 40 ms under Movies/.
    void WriteMovie(std::int32_t frames) {
        std::vector<std::vector<std::uint32_t>> pixels(static_cast<std::size_t>(frames),
                                                       std::vector<std::uint32_t>(16, 0xFFFFFFFFu));
        const std::vector<std::uint8_t> bytes = platform::WriteAviMovie(4, 4, 40000, pixels);
        dir_.write("Movies/logo.avi", std::string(bytes.begin(), bytes.end()));
    }
    // Waits (bounded) until the player has reported; the report is what the
    // movie thread writes last.
    static bool Reported(MoviePlayer& player) {
        for (int i = 0; i < 2000000 && (g_reports.load() == 0 || player.IsPlaying()); ++i)
            std::this_thread::yield();
        return g_reports.load() > 0 && !player.IsPlaying();
    }

    test::TempDir dir_;
    std::string previous_;
};

TEST_F(MoviePlayerTest, AKeyPressFadesTheMovieToBlackInFiftyStepsAndEndsIt) {
    WriteMovie(1000);  // 40 s: far longer than the fade
    SteppedClock clock;
    MoviePlayer player(&clock);
    clock.pressKeyOn = &player;
    player.SetCompletion(Report, 1);
    player.Play("movies\\LOGO.AVI");
    ASSERT_TRUE(Reported(player));
    EXPECT_TRUE(player.Playable());
    EXPECT_EQ(player.FadeStepsTaken(), 50);
    EXPECT_EQ(player.Alpha(), 1.0f);
    // 50 waits of 5 ms: the movie ended after 250 ms of its 40 s.
    EXPECT_EQ(clock.waits.load(), 50);
    EXPECT_EQ(g_reports.load(), 1);
    EXPECT_EQ(g_argument.load(), 1);
}

TEST_F(MoviePlayerTest, AMovieThatEndsByItselfReportsAtItsEndWithoutAFade) {
    WriteMovie(3);  // 120 ms
    SteppedClock clock;
    MoviePlayer player(&clock);
    player.SetCompletion(Report, 7);
    player.Play("Movies\\logo.avi");
    ASSERT_TRUE(Reported(player));
    EXPECT_EQ(player.FadeStepsTaken(), 0);
    EXPECT_EQ(player.Alpha(), 0.0f);
    // 24 waits reach 120 ms, the end of the third frame.
    EXPECT_EQ(clock.waits.load(), 24);
    EXPECT_EQ(g_argument.load(), 7);
    // Its frames waited for the main thread; the newest is the last one.
    platform::MovieFrame frame;
    ASSERT_TRUE(player.TakeFrame(&frame));
    EXPECT_EQ(frame.index, 2u);
    EXPECT_EQ(frame.width, 4);
    EXPECT_EQ(frame.pixels.front(), 0xFFFFFFFFu);
}

TEST_F(MoviePlayerTest, AMissingOrUnplayableMovieReportsAtOnce) {
    dir_.write("Movies/broken.avi", "RIFF\x04\0\0\0AVI not really");
    for (const char* path : {"Movies\\missing.avi", "Movies\\broken.avi"}) {
        g_reports = 0;
        SteppedClock clock;
        MoviePlayer player(&clock);
        player.SetCompletion(Report, 1);
        player.Play(path);
        ASSERT_TRUE(Reported(player)) << path;
        EXPECT_FALSE(player.Playable()) << path;
        EXPECT_EQ(clock.waits.load(), 0) << path;
        platform::MovieFrame frame;
        EXPECT_FALSE(player.TakeFrame(&frame));
    }
}

TEST_F(MoviePlayerTest, StopEndsAPlayingMovieWithoutAReport) {
    WriteMovie(1000);
    // A clock that stands still: the movie would play for ever.
    class StillClock final : public platform::MovieClock {
    public:
        std::int64_t NowMicroseconds() override { return 0; }
        void Wait(std::int32_t) override { ++waits; }
        std::atomic<std::int32_t> waits{0};
    } clock;
    MoviePlayer player(&clock);
    player.SetCompletion(Report, 1);
    player.Play("Movies\\logo.avi");
    for (int i = 0; i < 2000000 && clock.waits.load() == 0; ++i) std::this_thread::yield();
    ASSERT_GT(clock.waits.load(), 0);
    EXPECT_TRUE(player.IsPlaying());
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(g_reports.load(), 0);
}

}  // namespace
}  // namespace varnok::shell
