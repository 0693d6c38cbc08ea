// The game in a real window: under a virtual X server it starts, presents
// its first frame (the start-up movie's logo), and a capture of the screen
// is written to <build>/first-frame.png for a person to open; once the
// movie is over the window shows the first menu (<build>/menu-window.png).

#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/main_frame_caption.h"
#include "tests/shell/game_process.h"
#include "tests/shell/wait_scale.h"
#include "tests/shell/window_capture.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"

namespace varnok::test {
namespace {

constexpr auto kDeadline = std::chrono::seconds(120) * kWaitScale;

// The program's path when it is on PATH, else empty.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = folders.find(':', start);
        const std::string folder =
            folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = folder + "/" + name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

// The logo: the game's name in gold on the movie's dark blue ground.
struct LogoCount {
    std::size_t gold = 0;
    std::size_t ground = 0;
};
LogoCount CountLogo(const Screen& screen) {
    LogoCount count;
    for (std::uint32_t p : screen.pixels) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (r > 220 && g > 190 && g < 235 && b < 60) ++count.gold;
        if (r < 0x20 && g > 0x14 && g < 0x2C && b > 0x34 && b < 0x4C) ++count.ground;
    }
    return count;
}

// The sample data set with its logo movie slowed to 30 s a frame, so the
// logo is still on screen when the capture is taken however long the
// start-up and the capture take.
std::filesystem::path SlowLogoData(const std::filesystem::path& folder) {
    SampleDataWithout(folder, {"Movies"});
    std::ifstream in(SampleData() / "Movies" / "qnt_logo.avi", std::ios::binary);
    std::vector<std::uint8_t> movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string text(movie.begin(), movie.end());
    const std::size_t header = text.find("avih");
    if (header != std::string::npos && header + 12 <= movie.size()) {
        const std::uint32_t slow = 30000000;
        for (int i = 0; i < 4; ++i) movie[header + 8 + i] = static_cast<std::uint8_t>(slow >> (8 * i));
    }
    std::filesystem::create_directories(folder / "Movies");
    std::ofstream out(folder / "Movies" / "qnt_logo.avi", std::ios::binary);
    out.write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
    return folder;
}

TEST(FirstFrame, TheRealWindowShowsTheLogoInItsFirstFrame) {
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): no virtual display to start";
    const std::string xwd = FindProgram("xwd");
    ASSERT_FALSE(xwd.empty()) << "the screen capture tool xwd (Debian package x11-apps) is missing";
    TempDir dir;
    // The server writes its display number to standard error once it takes connections.
    GameProcess server(xvfb, {"-displayfd", "2", "-screen", "0", "800x600x24", "-nolisten", "tcp"}, {});
    std::string number;
    ASSERT_TRUE(server.WaitForLineMatching(
        [](const std::string& line) {
            return !line.empty() && line.find_first_not_of("0123456789") == std::string::npos;
        },
        kDeadline, &number))
        << server.ErrorText();
    const std::string display = ":" + number;
    const std::map<std::string, std::string> env =
        GameFolders{dir.path(), SlowLogoData(dir.path() / "data")}.OnDisplay(display);
    GameProcess game(test::GamePath(), {}, env);
    ASSERT_TRUE(game.WaitForLine("varnok: first frame presented", kDeadline)) << game.ErrorText();
    const std::string dump = (dir.path() / "screen.xwd").string();
    const std::string png = test::TestOutputFolder() + "/first-frame.png";
    Screen screen;
    LogoCount logo;
    // The first frame is on screen once the line is written; the X server may
    // take a moment longer to show the newly mapped window, so a capture that
    // does not show the whole logo is taken again (a few times at most).
    for (int attempt = 0; attempt < 50 && (logo.gold < 500 || logo.ground < 100000); ++attempt) {
        GameProcess capture(xwd, {"-root", "-silent", "-display", display, "-out", dump}, {});
        ASSERT_EQ(capture.WaitForExit(kDeadline), 0) << capture.ErrorText();
        std::string error;
        ASSERT_TRUE(ReadWindowDump(dump, &screen, &error)) << error;
        logo = CountLogo(screen);
    }
    ASSERT_TRUE(SavePng(png, screen)) << png;
    // The name covers thousands of gold pixels, the ground most of the window.
    EXPECT_GE(logo.gold, 500u) << "see " << png;
    EXPECT_GE(logo.ground, 100000u) << "see " << png;
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitForExit(kDeadline), 0) << game.ErrorText();
    server.Signal(SIGTERM);
    server.WaitForExit(kDeadline);
}

struct Point {
    std::int32_t x;
    std::int32_t y;
};

// The points of the sample's first menu whose colours a capture must show:
// the four quarters of the background, the right-hand strips and the four
// squares of the picture.
constexpr Point kMenuPoints[] = {{60, 200},  {300, 200}, {60, 450},  {300, 450}, {600, 60},
                                 {600, 450}, {440, 160}, {520, 160}, {440, 230}, {520, 230}};

// The points where the capture differs from the reference by more than 2
// in a channel (all of them when the sizes differ).
std::vector<std::string> Mismatches(const Screen& capture, const Screen& reference) {
    std::vector<std::string> wrong;
    for (const Point& p : kMenuPoints) {
        if (capture.width != reference.width || capture.height != reference.height) {
            wrong.push_back("size " + std::to_string(capture.width) + " x " + std::to_string(capture.height));
            break;
        }
        const std::size_t i = static_cast<std::size_t>(p.y) * static_cast<std::size_t>(capture.width) +
                              static_cast<std::size_t>(p.x);
        const std::uint32_t a = capture.pixels[i];
        const std::uint32_t b = reference.pixels[i];
        for (int shift : {0, 8, 16}) {
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) {
                char text[80];
                std::snprintf(text, sizeof text, "(%d, %d): %06X, not %06X", p.x, p.y, a & 0xFFFFFFu,
                              b & 0xFFFFFFu);
                wrong.emplace_back(text);
                break;
            }
        }
    }
    return wrong;
}

TEST(FirstFrame, AfterTheMovieTheWindowShowsTheFirstMenuAsTheSceneRendererDrawsIt) {
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): no virtual display to start";
    const std::string xwd = FindProgram("xwd");
    ASSERT_FALSE(xwd.empty()) << "the screen capture tool xwd (Debian package x11-apps) is missing";
    TempDir dir;
    // The menu as the scene renderer draws it, its fade-in over.
    const std::string reference = (dir.path() / "reference.png").string();
    GameProcess render(test::ToolPath("scene-render"),
                       {"--data", SampleData().string(), "MAINMENU.mnb", reference}, {});
    ASSERT_EQ(render.WaitForExit(kDeadline), 0) << render.ErrorText();
    const Screen expected = ReadPng(reference);
    ASSERT_EQ(expected.width, 640);

    GameProcess server(xvfb, {"-displayfd", "2", "-screen", "0", "800x600x24", "-nolisten", "tcp"}, {});
    std::string number;
    ASSERT_TRUE(server.WaitForLineMatching(
        [](const std::string& line) {
            return !line.empty() && line.find_first_not_of("0123456789") == std::string::npos;
        },
        kDeadline, &number))
        << server.ErrorText();
    const std::string display = ":" + number;
    const std::map<std::string, std::string> env = GameFolders{dir.path(), SampleData()}.OnDisplay(display);
    GameProcess game(test::GamePath(), {}, env);
    // The registrations that follow the movie.
    ASSERT_TRUE(game.WaitForLine("Registering Exception Flags", kDeadline)) << game.ErrorText();
    const std::string dump = (dir.path() / "window.xwd").string();
    const std::string png = test::TestOutputFolder() + "/menu-window.png";
    Screen screen;
    std::vector<std::string> wrong = {"no capture"};
    // The menu fades in over a few seconds of the game's clock: captures are
    // taken until one shows it (a bounded number of them).
    for (int attempt = 0; attempt < 600 && !wrong.empty(); ++attempt) {
        GameProcess capture(
            xwd, {"-name", shell::FrameCaption(), "-silent", "-display", display, "-out", dump}, {});
        ASSERT_EQ(capture.WaitForExit(kDeadline), 0) << capture.ErrorText();
        std::string error;
        ASSERT_TRUE(ReadWindowDump(dump, &screen, &error)) << error;
        // The view lies below the menu bar the frame draws atop the window.
        wrong = Mismatches(ViewArea(screen, expected.height), expected);
    }
    ASSERT_TRUE(SavePng(png, screen)) << png;
    EXPECT_TRUE(wrong.empty()) << "see " << png << "; first: " << wrong.front();
    game.Signal(SIGTERM);
    EXPECT_EQ(game.WaitForExit(kDeadline), 0) << game.ErrorText();
    server.Signal(SIGTERM);
    server.WaitForExit(kDeadline);
}

}  // namespace
}  // namespace varnok::test
