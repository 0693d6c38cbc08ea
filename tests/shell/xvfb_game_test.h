// A fixture that runs the game in its window on a virtual display of its own
// (Xvfb) and drives it with xdotool; skipped where either is not installed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialog_canvas.h"
#include "platform/menu_bar.h"
#include "shell/main_frame_caption.h"
#include "tests/shell/game_process.h"
#include "tests/shell/wait_scale.h"
#include "tests/support/png_bytes.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"
#include "ui/elements/font_metrics.h"

namespace varnok::test {

// The program's path on PATH; empty when it is not there.
inline std::string FindProgram(const std::string& name) {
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

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sample UI font's glyph sizes, so that the menu bar lays out its titles
// and items here as it does in the game (the pixels are not needed).
inline bool InstallSampleFontSizes() {
    const std::string metricsText = ReadAll(SampleData() / "fonts" / "VERDAN12.MET");
    ui::cUI_Font_Metrics metrics;
    if (metrics.Parse(metricsText.data(), static_cast<std::int32_t>(metricsText.size())) != 0) return false;
    auto font = std::make_shared<platform::DialogFont>();
    font->lineHeight = static_cast<std::int32_t>(metrics.LineHeight());
    for (std::size_t code = 0; code < font->glyphs.size(); ++code) {
        const ui::FontGlyph& glyph = metrics.Glyph(static_cast<std::uint8_t>(code));
        if (glyph.code == 0) continue;
        font->glyphs[code] = {static_cast<std::int32_t>(glyph.x0), static_cast<std::int32_t>(glyph.y0),
                              static_cast<std::int32_t>(glyph.width), static_cast<std::int32_t>(glyph.height),
                              true};
        font->pageWidth = std::max(font->pageWidth, font->glyphs[code].x + font->glyphs[code].w);
        font->pageHeight = std::max(font->pageHeight, font->glyphs[code].y + font->glyphs[code].h);
    }
    font->coverage.assign(
        static_cast<std::size_t>(font->pageWidth) * static_cast<std::size_t>(font->pageHeight), 0);
    return platform::SetDialogFont(font);
}

// The lines of the element `name` in the scene source of `menuFile`
// ("homemenu.mnu" reads "homemenu.txt"): from its name to the next
// element's name; empty when it is not there.
inline std::vector<std::string> SceneElementLines(const std::string& menuFile, const std::string& name) {
    const std::string stem = menuFile.substr(0, menuFile.find('.'));
    const std::vector<std::string> lines =
        ReadLines(std::filesystem::path(SceneSourceFolder()) / (stem + ".txt"));
    const std::string wanted = "string name = \"" + name + "\"";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(wanted) == std::string::npos) continue;
        std::vector<std::string> own;
        for (std::size_t j = i + 1; j < lines.size() && lines[j].find("string name = ") == std::string::npos;
             ++j)
            own.push_back(lines[j]);
        return own;
    }
    return {};
}

// A number the element's lines give as "float <key> = <value>" or
// "int <key> = <value>" (the first); `missing` when none does.
inline float SceneKey(const std::string& menuFile, const std::string& name, const std::string& key,
                      float missing = -1) {
    for (const std::string& line : SceneElementLines(menuFile, name)) {
        for (const char* type : {"float ", "int "}) {
            const std::string prefix = type + key + " = ";
            const std::size_t at = line.find(prefix);
            if (at != std::string::npos) return std::stof(line.substr(at + prefix.size()));
        }
    }
    return missing;
}

// The element's identifier ("int id = <value>", written in decimal as the
// flow trace writes it); empty when the scene source has none.
inline std::string SceneElementId(const std::string& menuFile, const std::string& name) {
    for (const std::string& line : SceneElementLines(menuFile, name)) {
        const std::size_t at = line.find("int id = ");
        if (at != std::string::npos) return std::to_string(std::stoul(line.substr(at + 9)));
    }
    return {};
}

// A Print Screen picture there and whole: it decodes to its last row.
inline bool PictureWritten(const std::filesystem::path& file) {
    std::error_code error;
    if (std::filesystem::file_size(file, error) == 0 || error) return false;
    std::uint32_t width = 0, height = 0;
    return !ReadPng(file.string(), width, height).empty();
}

// An element's centre and size in the 640 x 512 view's pixels (x -1 when
// the scene source has no such element).
struct SceneBox {
    int x = -1, y = -1, w = 0, h = 0;
};
inline SceneBox SceneElementBox(const std::string& menuFile, const std::string& name) {
    return {static_cast<int>(SceneKey(menuFile, name, "pos_x")),
            static_cast<int>(SceneKey(menuFile, name, "pos_y")),
            static_cast<int>(SceneKey(menuFile, name, "width", 0)),
            static_cast<int>(SceneKey(menuFile, name, "height", 0))};
}

class XvfbGameTest : public ::testing::Test {
protected:
    static constexpr auto kGameDeadline = std::chrono::seconds(120) * kWaitScale;
    // How often Shoot looks for the picture (without taking a core from the game).
    static constexpr auto kPictureLookEvery = std::chrono::milliseconds(10);

    // Starts the display (of `screen` size) and the game on the sample data
    // (with `extra` in its environment and `arguments` on its command line),
    // waits for its start-up's last line and gives its window the keyboard.
    // Skips the test without Xvfb or xdotool.
    void StartGame(const std::map<std::string, std::string>& extra = {},
                   const std::vector<std::string>& arguments = {}, const std::string& screen = "800x600x24") {
        StartDisplay(screen);
        if (IsSkipped() || HasFatalFailure()) return;
        LaunchGame(extra, arguments);
    }
    // Only the display, without a game; skips the test without Xvfb or xdotool.
    void StartDisplay(const std::string& screen = "800x600x24") {
        const std::string xvfb = FindProgram("Xvfb");
        xdotool_ = FindProgram("xdotool");
        // The menu bar is laid out in the sample font, as in the game.
        ASSERT_TRUE(InstallSampleFontSizes());
        viewTop_ = platform::MenuBar::Height();
        if (xvfb.empty() || xdotool_.empty())
            GTEST_SKIP() << "Xvfb or xdotool is not installed (Debian packages xvfb, xdotool)";
        server_ = std::make_unique<GameProcess>(
            xvfb, std::vector<std::string>{"-displayfd", "2", "-screen", "0", screen, "-nolisten", "tcp"},
            std::map<std::string, std::string>{});
        std::string number;
        ASSERT_TRUE(server_->WaitForLineMatching(
            [](const std::string& line) {
                return !line.empty() && line.find_first_not_of("0123456789") == std::string::npos;
            },
            kGameDeadline, &number))
            << server_->ErrorText();
        display_ = ":" + number;
        user_ = dir_.path() / "user";
    }
    // The game started (again) on the display and the user folders, up to
    // its first menu, its window given the keyboard.
    void LaunchGame(const std::map<std::string, std::string>& extra,
                    const std::vector<std::string>& arguments) {
        SpawnGame(extra, arguments);
        ASSERT_TRUE(game_->WaitForLine("Registering Exception Flags", kGameDeadline)) << game_->ErrorText();
        ASSERT_EQ(Xdotool({"search", "--sync", "--name", "^" + shell::FrameCaption() + "$", "windowfocus",
                           "--sync"}),
                  0);
    }
    // The game started on the display and the user folders, not waited for.
    void SpawnGame(const std::map<std::string, std::string>& extra,
                   const std::vector<std::string>& arguments) {
        std::map<std::string, std::string> env = {{"DISPLAY", display_},
                                                  {"SDL_VIDEODRIVER", ""},
                                                  {"SDL_AUDIODRIVER", "dummy"},
                                                  {"XDG_DATA_HOME", user_.string()},
                                                  {"XDG_CONFIG_HOME", (dir_.path() / "config").string()},
                                                  {"XDG_RUNTIME_DIR", (dir_.path() / "run").string()},
                                                  {"VARNOK_DATA", SampleData().string()}};
        for (const auto& [name, value] : extra) env[name] = value;
        game_ = std::make_unique<GameProcess>(gameProgram_, arguments, env);
    }
    // The first row of the game's view in its window: below the menu bar.
    std::int32_t ViewTop() const { return viewTop_; }

    // Ends the game and the display this test started, whatever its
    // outcome (a game a test held with SIGSTOP is let go to take SIGTERM);
    // a test program that dies takes them with it (GameProcess).
    void TearDown() override {
        platform::SetDialogFont(nullptr);
        if (game_) {
            game_->Signal(SIGTERM);
            game_->Signal(SIGCONT);
            game_->WaitForExit(kGameDeadline);
        }
        if (server_) {
            server_->Signal(SIGTERM);
            server_->WaitForExit(kGameDeadline);
        }
    }
    int Xdotool(std::vector<std::string> arguments) {
        GameProcess tool(xdotool_, arguments, {{"DISPLAY", display_}});
        return tool.WaitForExit(kGameDeadline);
    }
    // Presses Print Screen until the game writes its next picture (it
    // acts on the key's release, once the screen takes keys); the path, or
    // empty when none came (bounded). A picture that an earlier press wrote
    // late is passed over first: only one written after this press proves
    // that the game has taken every input sent before it. A picture is
    // taken only once it decodes whole, so a loaded machine never hands a
    // test one read before its last bytes are there. A press is given
    // `pressEvery` (stretched by the load) before the next: a shorter time
    // finds the end of a new menu's first moments, which ignore the key,
    // sooner.
    std::filesystem::path Shoot(std::chrono::milliseconds pressEvery = std::chrono::seconds(1)) {
        const auto picture = [this](int number) {
            return user_ / "varnok" / ("screen" + std::to_string(number) + ".png");
        };
        while (PictureWritten(picture(shot_ + 1))) ++shot_;
        // Fifty presses, and at least fifty seconds of them.
        const auto presses =
            std::max<std::int64_t>(50, 50000 / std::max<std::int64_t>(1, pressEvery.count()));
        for (std::int64_t attempt = 0; attempt < presses; ++attempt) {
            // A game that has ended writes none.
            if (game_ && !game_->Running()) return {};
            if (Xdotool({"key", "Print"}) != 0) return {};
            // A press is given a second on a quiet machine before the next.
            const auto until = std::chrono::steady_clock::now() + UnderLoad(pressEvery);
            while (std::chrono::steady_clock::now() < until) {
                if (PictureWritten(picture(shot_ + 1))) {
                    // Presses repeated under load may each have written one.
                    while (PictureWritten(picture(shot_ + 1))) ++shot_;
                    return picture(shot_);
                }
                std::this_thread::sleep_for(kPictureLookEvery);
            }
        }
        return {};
    }
    // Two pictures in a row that differ at most within one band no taller
    // than a line of text: the focused line's pulse goes on while the
    // screen's fades are over.
    static bool Settled(const std::filesystem::path& a, const std::filesystem::path& b) {
        std::uint32_t wa = 0, ha = 0, wb = 0, hb = 0;
        const std::vector<std::uint32_t> pa = ReadPng(a.string(), wa, ha);
        const std::vector<std::uint32_t> pb = ReadPng(b.string(), wb, hb);
        if (pa.empty() || wa != wb || ha != hb) return false;
        std::uint32_t top = ha, bottom = 0;
        for (std::uint32_t y = 0; y < ha; ++y)
            for (std::uint32_t x = 0; x < wa; ++x)
                if (pa[y * wa + x] != pb[y * wa + x]) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return top > bottom || bottom - top < 40;
    }
    // Pictures until two in a row are settled (the screen's fades are
    // over): the last one, empty when none came or the screen never settled.
    std::filesystem::path Settle() {
        std::filesystem::path previous = Shoot();
        for (int attempt = 0; attempt < 60 && !previous.empty(); ++attempt) {
            const std::filesystem::path next = Shoot();
            if (next.empty()) return {};
            if (Settled(previous, next)) return next;
            previous = next;
        }
        return {};
    }
    // A click (or `button`) at the point of the 640 x 512 view.
    int ClickView(int x, int y, int button = 1) {
        return Xdotool({"search", "--name", "^" + shell::FrameCaption() + "$", "mousemove", "--window", "%1",
                        std::to_string(x), std::to_string(y + ViewTop()), "click", std::to_string(button)});
    }
    // The flow trace's next "entered menu" line within `deadline`: the
    // menu's file, or empty when none came.
    std::string EnteredMenu(std::chrono::seconds deadline) {
        std::string line;
        if (!game_->WaitForLineMatching(
                [](const std::string& text) { return text.rfind("Flow: entered menu ", 0) == 0; }, deadline,
                &line))
            return {};
        return line.substr(line.find_last_of(' ') + 1);
    }
    // Clicks the centre of the element `name` of the open menu `menuFile`
    // and hands back the menu the chart enters next; a click not answered
    // within `answer` (one that fell into a new menu's first moments, which
    // ignore input) is sent again, `tries` times in all. Empty when none
    // came.
    std::string ClickElement(const std::string& menuFile, const std::string& name,
                             std::chrono::seconds answer, int tries = 4) {
        const SceneBox at = SceneElementBox(menuFile, name);
        EXPECT_GE(at.x, 0) << name << " is not in the scene source of " << menuFile;
        if (at.x < 0) return {};
        for (int attempt = 0; attempt < tries; ++attempt) {
            EXPECT_EQ(ClickView(at.x, at.y), 0);
            const std::string entered = EnteredMenu(answer);
            if (!entered.empty()) return entered;
        }
        return {};
    }

    TempDir dir_;
    // The game started: this build's, unless a test names another.
    std::string gameProgram_ = GamePath();
    std::string xdotool_;
    std::string display_;
    std::int32_t viewTop_ = 0;
    int shot_ = 0;
    std::filesystem::path user_;
    std::unique_ptr<GameProcess> server_;
    std::unique_ptr<GameProcess> game_;
};

}  // namespace varnok::test
