// The game's window shows what the game draws. Under a virtual display the
// real X window is captured (xwd) in the very frame the game's Print Screen
// writes, and its view (below the menu bar) must be that picture: the game
// presents a frame, then opens the picture's file; the test watches the user
// folder, holds the game (SIGSTOP) as the file is opened, captures the
// window, and lets the game go on. The pictures of every comparison that
// fails are kept in the build folder (window_pictures/).
//
// VARNOK_WINDOW_STARTS (default 3) sets how many starts the main menu is
// compared in, VARNOK_WINDOW_SEED (default 1) the random key moments of the
// starts after the third (scripts/window-starts.sh runs twenty).

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "shell/main_frame_caption.h"
#include "tests/shell/wait_scale.h"
#include "tests/shell/window_capture.h"
#include "tests/shell/xvfb_game_test.h"
#include "tests/support/sample_data.h"

namespace varnok::test {
namespace {

constexpr auto kDeadline = std::chrono::seconds(60) * kWaitScale;
constexpr auto kSlowAnswer = std::chrono::seconds(45) * kWaitScale;
// A channel may differ by this much (none should: the window is sent the
// frame's own words).
constexpr int kChannelTolerance = 2;
// Pixels allowed beyond that: a thousandth of the view.
constexpr std::size_t kPixelTolerance = 640 * 512 / 1000;
constexpr std::int32_t kViewHeight = 512;
// The main menu is compared in this many frames of each start.
constexpr int kFramesPerStart = 6;

// Creations of files in one folder, read through inotify.
class FolderWatch {
public:
    explicit FolderWatch(const std::filesystem::path& folder) {
        fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FolderWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool Usable() const { return fd_ >= 0; }
    // The name of the next file created whose name ends in `suffix`, or
    // empty when none comes within `deadline`.
    std::string NextCreated(const std::string& suffix, std::chrono::milliseconds deadline) {
        const auto until = std::chrono::steady_clock::now() + UnderLoad(deadline);
        alignas(inotify_event) char buffer[4096];
        while (fd_ >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return {};
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; n > 0 && at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string name = event->len ? std::string(event->name) : std::string();
                if (name.size() >= suffix.size() &&
                    name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                    return name;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return {};
    }

private:
    int fd_ = -1;
};

// How far a window's view is from a picture of the same size.
struct Difference {
    bool sameSize = false;
    std::size_t pixels = 0;  // pixels with a channel more than the tolerance off
    int largest = 0;         // the largest channel difference
    bool Alike() const { return sameSize && pixels <= kPixelTolerance; }
    std::string Text() const {
        if (!sameSize) return "the sizes differ";
        return std::to_string(pixels) + " pixels differ (largest channel difference " +
               std::to_string(largest) + ")";
    }
};

Difference Compare(const Screen& view, const Screen& picture) {
    Difference d;
    d.sameSize = view.width == picture.width && view.height == picture.height && !view.pixels.empty();
    if (!d.sameSize) return d;
    for (std::size_t i = 0; i < view.pixels.size(); ++i) {
        int worst = 0;
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>((view.pixels[i] >> shift) & 0xFF);
            const int b = static_cast<int>((picture.pixels[i] >> shift) & 0xFF);
            worst = std::max(worst, std::abs(a - b));
        }
        d.largest = std::max(d.largest, worst);
        if (worst > kChannelTolerance) ++d.pixels;
    }
    return d;
}

class WindowPictureTest : public XvfbGameTest {
protected:
    void SetUp() override {
        kept_ = std::filesystem::path(TestOutputFolder()) / "window_pictures";
        std::error_code error;
        std::filesystem::create_directories(kept_, error);
        xwd_ = FindProgram("xwd");
    }
    void TearDown() override {
        if (HasFailure() && game_) std::ofstream(kept_ / (label_ + "_game.log")) << game_->ErrorText();
        XvfbGameTest::TearDown();
    }

    // Presses Print Screen and captures the window in the frame whose
    // picture it writes (the game held while the window is captured): the
    // window's view against that picture. The pictures are kept under
    // `name` when they differ, or when `keep` asks for it.
    Difference WindowAgainstPrintScreen(const std::string& name, bool keep = false) {
        Difference result;
        const std::filesystem::path folder = user_ / "varnok";
        const std::string dump = (dir_.path() / "window.xwd").string();
        // A screen just entered ignores key releases for a moment: Print
        // Screen is pressed again until a picture comes (a bounded number of times).
        for (int attempt = 0; attempt < 40; ++attempt) {
            FolderWatch watch(folder);
            EXPECT_TRUE(watch.Usable()) << folder;
            if (!watch.Usable()) return result;
            EXPECT_EQ(Xdotool({"key", "Print"}), 0);
            const std::string temporary = watch.NextCreated(".png.tmp", std::chrono::seconds(1));
            if (temporary.empty()) continue;
            game_->Signal(SIGSTOP);
            GameProcess capture(
                xwd_, {"-name", shell::FrameCaption(), "-silent", "-display", display_, "-out", dump}, {});
            const int captured = capture.WaitForExit(kDeadline);
            game_->Signal(SIGCONT);
            EXPECT_EQ(captured, 0) << capture.ErrorText();
            const std::filesystem::path picture = folder / temporary.substr(0, temporary.size() - 4);
            // Shoot() takes the next number on.
            shot_ = std::atoi(temporary.c_str() + std::string("screen").size());
            const auto until = std::chrono::steady_clock::now() + UnderLoad(kDeadline);
            while (!PictureWritten(picture) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Screen window;
            std::string why;
            EXPECT_TRUE(ReadWindowDump(dump, &window, &why)) << why;
            const Screen printed = ReadPng(picture.string());
            const Screen view = ViewArea(window, kViewHeight);
            result = Compare(view, printed);
            if (!result.Alike() || keep) {
                SavePng((kept_ / (name + "_window.png")).string(), window);
                SavePng((kept_ / (name + "_print.png")).string(), printed);
            }
            return result;
        }
        ADD_FAILURE() << "Print Screen wrote no picture";
        return result;
    }

    // Waits for the chart to enter `menuFile` (the flow trace's line).
    bool WaitForMenu(const std::string& menuFile, std::chrono::seconds deadline) {
        const std::string tail = " " + menuFile;
        return game_->WaitForLineMatching(
            [&tail](const std::string& text) {
                return text.rfind("Flow: entered menu ", 0) == 0 && text.size() > tail.size() &&
                       text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
            },
            deadline, nullptr);
    }

    // Clicks the element once the menu takes input (a Print Screen picture
    // is written only then) and hands back the menu the chart enters.
    std::string Go(const std::string& menuFile, const std::string& name) {
        EXPECT_FALSE(Shoot().empty()) << menuFile << " takes no input";
        return ClickElement(menuFile, name, kSlowAnswer, 2);
    }

    std::filesystem::path kept_;
    std::string xwd_;
    std::string label_ = "window";
};

// A start of the game: the key pressed this long after the program was
// started (none when negative), and what the window showed of the main menu.
struct Start {
    double keyAfter = -1;
    Difference difference;
};

int StartsWanted() {
    const char* text = std::getenv("VARNOK_WINDOW_STARTS");
    const int starts = text ? std::atoi(text) : 0;
    return starts > 0 ? starts : 3;
}

// The key moments: the first three starts take none, an early key (while
// the start-up still loads) and one late in the movie; the others a moment
// drawn from the seed within the first four seconds, or none (one in five).
std::vector<double> KeyMoments(int starts) {
    const char* text = std::getenv("VARNOK_WINDOW_SEED");
    std::mt19937 random(text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) : 1u);
    std::vector<double> moments = {-1.0, 0.3, 2.5};
    while (static_cast<int>(moments.size()) < starts) {
        const double moment = std::uniform_real_distribution<double>(0.0, 5.0)(random);
        moments.push_back(moment >= 4.0 ? -1.0 : moment);
    }
    moments.resize(static_cast<std::size_t>(starts));
    return moments;
}

TEST_F(WindowPictureTest, AfterTheMovieTheWindowShowsPrintScreensPictureOfTheMainMenuStartAfterStart) {
    ASSERT_FALSE(xwd_.empty()) << "the screen capture tool xwd (Debian package x11-apps) is missing";
    StartDisplay("1024x768x24");
    if (IsSkipped() || HasFatalFailure()) return;
    const std::vector<double> moments = KeyMoments(StartsWanted());
    std::vector<Start> starts;
    for (std::size_t i = 0; i < moments.size(); ++i) {
        Start start;
        start.keyAfter = moments[i];
        label_ = "start" + std::to_string(i + 1);
        // Each start has user and settings folders of its own.
        user_ = dir_.path() / label_ / "user";
        SpawnGame(
            {{"VARNOK_FLOW_TRACE", "1"}, {"XDG_CONFIG_HOME", (dir_.path() / label_ / "config").string()}},
            {});
        if (start.keyAfter >= 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(start.keyAfter));
            ASSERT_EQ(Xdotool({"search", "--sync", "--name", "^" + shell::FrameCaption() + "$", "windowfocus",
                               "--sync", "key", "shift"}),
                      0);
        }
        // The chart enters its first menu as it is registered, after the movie.
        ASSERT_TRUE(WaitForMenu("mainmenu.mnu", kGameDeadline)) << game_->ErrorText();
        ASSERT_TRUE(game_->WaitForLine("Registering Exception Flags", kDeadline)) << game_->ErrorText();
        ASSERT_EQ(Xdotool({"search", "--sync", "--name", "^" + shell::FrameCaption() + "$", "windowfocus",
                           "--sync"}),
                  0);
        // Several frames of the menu, a moment apart: the worst is the start's.
        for (int frame = 0; frame < kFramesPerStart; ++frame) {
            // A capture the game outran by a frame (the hold came late on a
            // busy machine) differs a little: it is taken again, twice at most.
            Difference d = WindowAgainstPrintScreen(label_ + "_main_menu", i == 0 && frame == 0);
            for (int again = 0; again < 2 && !d.Alike(); ++again)
                d = WindowAgainstPrintScreen(label_ + "_main_menu", false);
            if (frame == 0 || !d.Alike() || d.pixels > start.difference.pixels) start.difference = d;
            if (!d.Alike()) break;
        }
        std::printf(
            "window: %s: key %s: %s\n", label_.c_str(),
            start.keyAfter < 0 ? "none" : (std::to_string(start.keyAfter) + " s after the start").c_str(),
            start.difference.Text().c_str());
        std::fflush(stdout);
        starts.push_back(start);
        game_->Signal(SIGTERM);
        EXPECT_EQ(game_->WaitForExit(kDeadline), 0) << game_->ErrorText();
        game_.reset();
    }
    int alike = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (starts[i].difference.Alike()) {
            ++alike;
            continue;
        }
        ADD_FAILURE() << "start " << i + 1 << ": the window's main menu is not Print Screen's picture: "
                      << starts[i].difference.Text() << "; see " << kept_.string();
    }
    std::printf("window: the main menu in the window was Print Screen's picture in %d of %zu starts\n", alike,
                starts.size());
}

// Home, the watched match before and after its kick-off, and its full time
// (skipped to its result): each in the window as Print Screen writes it.
// The road is a quick start's: fast-forward to the eve of its first
// fixture, the next day's match-day message, PLAY. A quick start whose
// line-up is refused (a player of its sheet unfit) is left for another;
// after four such the match is not reached and its part is skipped.
TEST_F(WindowPictureTest, AtHomeInTheMatchAndAtFullTimeTheWindowShowsPrintScreensPicture) {
    ASSERT_FALSE(xwd_.empty()) << "the screen capture tool xwd (Debian package x11-apps) is missing";
    StartGame({{"VARNOK_FLOW_TRACE", "1"}});
    if (IsSkipped() || HasFatalFailure()) return;
    label_ = "play";
    const auto expectAlike = [this](const std::string& name) {
        Difference d = WindowAgainstPrintScreen(name, true);
        for (int again = 0; again < 2 && !d.Alike(); ++again) d = WindowAgainstPrintScreen(name, true);
        std::printf("window: %s: %s\n", name.c_str(), d.Text().c_str());
        std::fflush(stdout);
        EXPECT_TRUE(d.Alike()) << name << ": the window is not Print Screen's picture: " << d.Text()
                               << "; see " << kept_.string();
    };
    std::string entered;
    for (int game = 0; game < 4 && entered != "matchmenu.mnu"; ++game) {
        ASSERT_EQ(Go("mainmenu.mnu", "QuickStart"), "homemenu.mnu");
        if (game == 0) expectAlike("home");
        ASSERT_EQ(Go("homemenu.mnu", "NavFastForward"), "fastforwardmenu.mnu");
        ASSERT_TRUE(WaitForMenu("homemenu.mnu", kSlowAnswer)) << game_->ErrorText();
        ASSERT_EQ(Go("homemenu.mnu", "NavNextDay"), "inboxmenu.mnu");
        ASSERT_EQ(Go("inboxmenu.mnu", "NextMatch"), "prematchmenu.mnu");
        entered = Go("prematchmenu.mnu", "NavPlay");
        if (entered == "matchmenu.mnu") break;
        // Refused: back to the main menu for another quick start.
        ASSERT_EQ(entered, "tacticsmenu.mnu");
        ASSERT_EQ(Go("tacticsmenu.mnu", "NavHome"), "homemenu.mnu");
        ASSERT_EQ(Go("homemenu.mnu", "NavQuit"), "quitmenu.mnu");
        ASSERT_EQ(Go("quitmenu.mnu", "Yes"), "mainmenu.mnu");
    }
    // A fast-forwarded quick start often fields an injured player; the
    // match's pictures are left for another run when four in a row did.
    if (entered != "matchmenu.mnu")
        GTEST_SKIP() << "PLAY was refused in four quick starts (an unfit line-up): home only";
    expectAlike("match_before_kick_off");
    const SceneBox start = SceneElementBox("matchmenu.mnu", "PCB_start");
    ASSERT_GE(start.x, 0);
    std::string line;
    for (int attempt = 0; attempt < 10 && line.empty(); ++attempt) {
        ASSERT_EQ(ClickView(start.x, start.y), 0);
        game_->WaitForLineMatching([](const std::string& text) { return text == "Flow: match kicked off"; },
                                   std::chrono::seconds(2), &line);
    }
    ASSERT_FALSE(line.empty()) << "the match did not kick off";
    expectAlike("match_in_play");
    // Delete brings the match's menu back; SKIP (refused while play stands
    // still: tried again after a moment of play) plays it to its result.
    const SceneBox skip = SceneElementBox("matchmenu.mnu", "PCB_skip");
    ASSERT_GE(skip.x, 0);
    bool taken = false;
    for (int attempt = 0; attempt < 20 && !taken; ++attempt) {
        ASSERT_EQ(Xdotool({"key", "Delete"}), 0);
        ASSERT_EQ(ClickView(skip.x, skip.y), 0);
        std::string answer;
        taken = game_->WaitForLineMatching(
                    [](const std::string& text) { return text.rfind("Flow: skip ", 0) == 0; },
                    std::chrono::seconds(2), &answer) &&
                answer.rfind("Flow: skip taken", 0) == 0;
        if (!taken) {
            ASSERT_EQ(ClickView(start.x, start.y), 0);
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    ASSERT_TRUE(taken) << "skip was refused every time";
    ASSERT_TRUE(game_->WaitForLine("Flow: match skipped to its end", std::chrono::seconds(180) * kWaitScale))
        << game_->ErrorText();
    expectAlike("full_time");
}

// The start-up without its data, from a terminal (standard input a
// terminal, `script` giving it one) on a display: the game says where it
// looked and ends by itself with 1. No box that a signal cannot end, or that
// is laid out for no screen, waits for a click (before the data is read the
// game has no font for a box of its own).
TEST_F(WindowPictureTest, WithoutItsDataFromATerminalTheGameSaysWhereItLookedAndEndsByItself) {
    const std::string script = FindProgram("script");
    if (script.empty()) GTEST_SKIP() << "script (Debian package bsdutils) is not installed";
    StartDisplay("1024x768x24");
    if (IsSkipped() || HasFatalFailure()) return;
    const std::filesystem::path empty = dir_.path() / "no-data";
    std::filesystem::create_directories(empty);
    const std::filesystem::path said = dir_.path() / "said.txt";
    GameProcess game(script, {"-q", "-e", "-c", "exec \"$VARNOK_GAME\" 2>\"$VARNOK_SAID\"", "/dev/null"},
                     {{"DISPLAY", display_},
                      {"SDL_VIDEODRIVER", ""},
                      {"SDL_AUDIODRIVER", "dummy"},
                      {"XDG_DATA_HOME", (dir_.path() / "user").string()},
                      {"XDG_CONFIG_HOME", (dir_.path() / "config").string()},
                      {"XDG_RUNTIME_DIR", (dir_.path() / "run").string()},
                      {"VARNOK_DATA", empty.string()},
                      {"VARNOK_GAME", GamePath()},
                      {"VARNOK_SAID", said.string()}});
    EXPECT_EQ(game.WaitForExit(std::chrono::seconds(30) * kWaitScale), 1)
        << "the game did not end by itself with 1 (a box waited?)\n"
        << ReadAll(said);
    const std::string text = ReadAll(said);
    EXPECT_NE(text.find("Varnok cannot start: its game data is missing."), std::string::npos) << text;
    EXPECT_NE(text.find(empty.string()), std::string::npos) << text;
}

}  // namespace
}  // namespace varnok::test
