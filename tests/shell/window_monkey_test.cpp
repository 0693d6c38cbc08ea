// The game in its window under a virtual display, played by a monkey: keys,
// clicks, double clicks and turns of the wheel drawn from a seed, some in
// bursts that reach the game within one frame (one xdotool command, no delay
// between its events), over every screen it comes to (half the clicks land
// on an element of the screen the flow trace names, the others anywhere in
// the view). Every few inputs Print Screen must write a picture: the game
// still runs and takes input. A crash, a sanitizer's report or a game that
// stops answering fails the test with the seed and the inputs sent, which
// the log holds one command a line, so that the same inputs can be sent
// again (VARNOK_MONKEY_REPLAY).
//
// The ctest entry plays for a short while on this build's game; longer runs,
// other seeds and the sanitized build's game go through the environment
// (scripts/window-monkey.sh):
//   VARNOK_MONKEY_SECONDS  how long the inputs go on (default 15)
//   VARNOK_MONKEY_SEED     the seed (default 1)
//   VARNOK_MONKEY_GAME     the game program (default this build's)
//   VARNOK_MONKEY_LOG      the log of inputs (default <build>/window_monkey/seed-<seed>.txt)
//   VARNOK_MONKEY_REPLAY   a log whose inputs are sent again instead of drawn

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/main_frame_caption.h"
#include "tests/shell/game_process.h"
#include "tests/shell/wait_scale.h"
#include "tests/shell/xvfb_game_test.h"
#include "tests/support/sample_data.h"

namespace varnok::test {
namespace {

constexpr int kViewWidth = 640;
constexpr int kViewHeight = 512;

std::string Env(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// A small generator of the monkey's own (splitmix64): the same seed draws
// the same inputs on every machine.
class Draws {
public:
    explicit Draws(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state_;
};

// The keys the monkey presses: every key the game's screens take (the
// arrows twice as often), and some that none does.
const std::vector<std::string>& Keys() {
    static const std::vector<std::string> keys = {
        "Return", "BackSpace", "space",  "Up",   "Down",   "Left",        "Right",  "Up", "Down",
        "Left",   "Right",     "Delete", "Home", "End",    "Prior",       "Next",   "0",  "9",
        "plus",   "minus",     "equal",  "KP_0", "KP_Add", "KP_Subtract", "Escape", "a",  "Tab"};
    return keys;
}

// The elements of a screen's scene source with a place and a size in the view.
std::vector<SceneBox> ScreenElements(const std::string& menuFile) {
    std::vector<SceneBox> boxes;
    const std::string stem = menuFile.substr(0, menuFile.find('.'));
    const std::vector<std::string> lines =
        ReadLines(std::filesystem::path(SceneSourceFolder()) / (stem + ".txt"));
    const std::string marker = "string name = \"";
    for (const std::string& line : lines) {
        const std::size_t at = line.find(marker);
        if (at == std::string::npos) continue;
        const std::size_t end = line.find('"', at + marker.size());
        if (end == std::string::npos) continue;
        const SceneBox box =
            SceneElementBox(menuFile, line.substr(at + marker.size(), end - at - marker.size()));
        if (box.x >= 0 && box.x < kViewWidth && box.y >= 0 && box.y < kViewHeight && box.w > 0 && box.h > 0)
            boxes.push_back(box);
    }
    return boxes;
}

// What a sanitizer writes when it finds a fault.
bool HasReport(const std::string& text) {
    return text.find("ERROR: AddressSanitizer") != std::string::npos ||
           text.find("ERROR: LeakSanitizer") != std::string::npos ||
           text.find("runtime error:") != std::string::npos;
}

class WindowMonkeyTest : public XvfbGameTest {
protected:
    void SetUp() override {
        gameProgram_ = Env("VARNOK_MONKEY_GAME", GamePath());
        seed_ = std::stoull(Env("VARNOK_MONKEY_SEED", "1"));
        seconds_ = std::stoi(Env("VARNOK_MONKEY_SECONDS", "15"));
        const std::filesystem::path folder = std::filesystem::path(TestOutputFolder()) / "window_monkey";
        std::filesystem::create_directories(folder);
        logPath_ = Env("VARNOK_MONKEY_LOG", (folder / ("seed-" + std::to_string(seed_) + ".txt")).string());
        // The sanitized game's leak check leaves out the system libraries' leaks.
        const std::string suppressions =
            (std::filesystem::path(SourceDataFolder()).parent_path() / "scripts" / "lsan-suppressions.txt")
                .string();
        StartGame({{"VARNOK_FLOW_TRACE", "1"},
                   {"LSAN_OPTIONS", "suppressions=" + suppressions + " print_suppressions=0"},
                   {"UBSAN_OPTIONS", "print_stacktrace=1"}});
    }

    // Sends one logged command (the words after the window's search).
    void Send(const std::string& command) {
        std::vector<std::string> words = {"search", "--name", "^" + shell::FrameCaption() + "$"};
        std::istringstream in(command);
        for (std::string word; in >> word;) words.push_back(word);
        log_ << command << "\n";
        log_.flush();
        ++sent_;
        recent_.push_back(command);
        if (recent_.size() > 40) recent_.erase(recent_.begin());
        Xdotool(words);
    }
    // The trace read so far: the screen on view is the one entered last.
    void ReadTrace() {
        game_->WaitForLineMatching(
            [this](const std::string& line) {
                static const std::string kEntered = "Flow: entered menu ";
                if (line.rfind(kEntered, 0) == 0) {
                    screen_ = line.substr(line.find_last_of(' ') + 1);
                    if (screens_.insert(screen_).second) log_ << "# screen " << screen_ << "\n";
                }
                return false;
            },
            std::chrono::milliseconds(1), nullptr);
    }
    // The game still runs, has written no report and answers Print Screen
    // with a picture; else the test fails with the seed and the inputs.
    bool Checkpoint() {
        log_ << "checkpoint\n";
        log_.flush();
        // Print Screen pressed often: a screen just entered ignores it at first.
        const std::filesystem::path picture =
            game_->Running() ? Shoot(std::chrono::milliseconds(150)) : std::filesystem::path();
        ReadTrace();
        const bool running = game_->Running();
        if (running && !picture.empty() && !HasReport(game_->ErrorText())) {
            if (!lastPicture_.empty()) std::filesystem::remove(lastPicture_);
            lastPicture_ = picture;
            return true;
        }
        Fail(running ? (picture.empty() ? "the game stopped answering" : "the game wrote a report")
                     : "the game ended (" + game_->EndText() + ")");
        return false;
    }
    void Fail(const std::string& what) {
        const std::string errors = logPath_ + ".stderr";
        std::ofstream(errors) << game_->ErrorText();
        std::string last;
        for (const std::string& command : recent_) last += "  " + command + "\n";
        ADD_FAILURE() << what << " after " << sent_ << " inputs, seed " << seed_ << " on " << screen_
                      << ".\nThe inputs: " << logPath_ << " (VARNOK_MONKEY_REPLAY sends them again); "
                      << "the game's output: " << errors << ".\nThe last inputs:\n"
                      << last;
    }

    // A point of the view: on an element of the screen on view, or anywhere.
    std::pair<int, int> Point(Draws& draws) {
        if (!screen_.empty() && draws.Below(2) == 0) {
            auto found = elements_.find(screen_);
            if (found == elements_.end()) found = elements_.emplace(screen_, ScreenElements(screen_)).first;
            if (!found->second.empty()) {
                const SceneBox& box = found->second[static_cast<std::size_t>(
                    draws.Below(static_cast<int>(found->second.size())))];
                return {box.x, box.y};
            }
        }
        return {draws.Below(kViewWidth), draws.Below(kViewHeight)};
    }
    std::string Mouse(Draws& draws, const std::string& button) {
        const auto [x, y] = Point(draws);
        // The window's point: the view lies below the menu bar.
        return "mousemove --window %1 " + std::to_string(x) + " " + std::to_string(y + ViewTop()) +
               " click " + button;
    }
    std::string KeyBurst(Draws& draws, int count) {
        std::string command = "key --delay 0";
        for (int i = 0; i < count; ++i)
            command += " " + Keys()[static_cast<std::size_t>(draws.Below(static_cast<int>(Keys().size())))];
        return command;
    }
    // One input (or a burst of them within one frame) drawn from the seed;
    // each draw is its own statement, so that a seed draws the same inputs
    // whatever order a compiler evaluates operands in.
    std::string Draw(Draws& draws) {
        const int kind = draws.Below(100);
        if (kind < 30) return KeyBurst(draws, 1);
        if (kind < 45) return KeyBurst(draws, 2 + draws.Below(3));
        if (kind < 65) return Mouse(draws, "1");
        if (kind < 70) return Mouse(draws, "--repeat 2 --delay 0 1");
        if (kind < 76) return Mouse(draws, "2");
        if (kind < 81) return Mouse(draws, "3");
        if (kind < 86) {
            const int turns = 1 + draws.Below(3);
            const bool up = draws.Below(2) == 0;
            return Mouse(draws, "--repeat " + std::to_string(turns) + (up ? " 4" : " 5"));
        }
        // A click and keys, or keys and a click, within one frame.
        const bool clickFirst = draws.Below(2) == 0;
        const std::string button = draws.Below(3) == 0 ? "2" : "1";
        const int keys = 1 + draws.Below(2);
        const std::string click = Mouse(draws, button);
        const std::string burst = KeyBurst(draws, keys);
        return clickFirst ? click + " " + burst : burst + " " + click;
    }

    std::uint64_t seed_ = 1;
    int seconds_ = 15;
    std::string logPath_;
    std::ofstream log_;
    int sent_ = 0;
    std::vector<std::string> recent_;
    std::string screen_;
    std::set<std::string> screens_;
    std::map<std::string, std::vector<SceneBox>> elements_;
    std::filesystem::path lastPicture_;
};

TEST_F(WindowMonkeyTest, RandomInputsFromASeedLeaveTheGameRunning) {
    log_.open(logPath_);
    ASSERT_TRUE(log_) << logPath_;
    log_ << "# window monkey: seed " << seed_ << ", " << seconds_ << " s, game " << gameProgram_ << "\n";
    ASSERT_TRUE(Checkpoint());
    const std::string replay = Env("VARNOK_MONKEY_REPLAY", "");
    if (!replay.empty()) {
        // The logged inputs again, with their checkpoints.
        for (const std::string& line : ReadLines(replay)) {
            if (line.empty() || line[0] == '#') continue;
            if (line == "checkpoint") {
                if (!Checkpoint()) return;
                continue;
            }
            Send(line);
            ReadTrace();
        }
    } else {
        std::printf("window monkey: seed %llu for %d s, log %s\n", static_cast<unsigned long long>(seed_),
                    seconds_, logPath_.c_str());
        std::fflush(stdout);
        Draws draws(seed_);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds_);
        while (std::chrono::steady_clock::now() < end) {
            // A few inputs, often faster than the frames, then a checkpoint.
            for (int n = 1 + draws.Below(8); n > 0; --n) {
                Send(Draw(draws));
                ReadTrace();
            }
            if (!Checkpoint()) return;
        }
    }
    // The game ends as when its window is closed; a sanitizer's findings at
    // the exit (a leak) count as well.
    game_->Signal(SIGTERM);
    const int code = game_->WaitForExit(kGameDeadline);
    if (code != 0 || HasReport(game_->ErrorText()))
        Fail("the game's exit went wrong (code " + std::to_string(code) + ")");
    std::string reached;
    for (const std::string& screen : screens_) reached += " " + screen;
    std::printf("window monkey: seed %llu, %d inputs, %zu screens:%s\n",
                static_cast<unsigned long long>(seed_), sent_, screens_.size(), reached.c_str());
}

}  // namespace
}  // namespace varnok::test
