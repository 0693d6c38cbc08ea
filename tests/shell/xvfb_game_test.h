// A fixture that runs the game in its window on a virtual display of its own
// (Xvfb) and drives it with xdotool; skipped where either is not installed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog_canvas.h"
#include "platform/menu_bar.h"
#include "tests/shell/game_process.h"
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

class XvfbGameTest : public ::testing::Test {
protected:
    static constexpr auto kGameDeadline = std::chrono::seconds(120);

    // Starts the display (of `screen` size) and the game on the sample data
    // (with `extra` in its environment and `arguments` on its command line),
    // waits for its start-up's last line and gives its window the keyboard.
    // Skips the test without Xvfb or xdotool.
    void StartGame(const std::map<std::string, std::string>& extra = {},
                   const std::vector<std::string>& arguments = {}, const std::string& screen = "800x600x24") {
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
        std::map<std::string, std::string> env = {{"DISPLAY", display_},
                                                  {"SDL_VIDEODRIVER", ""},
                                                  {"SDL_AUDIODRIVER", "dummy"},
                                                  {"XDG_DATA_HOME", user_.string()},
                                                  {"XDG_CONFIG_HOME", (dir_.path() / "config").string()},
                                                  {"XDG_RUNTIME_DIR", (dir_.path() / "run").string()},
                                                  {"VARNOK_DATA", SampleData().string()}};
        for (const auto& [name, value] : extra) env[name] = value;
        game_ = std::make_unique<GameProcess>(GamePath(), arguments, env);
        ASSERT_TRUE(game_->WaitForLine("Registering Exception Flags", kGameDeadline)) << game_->ErrorText();
        ASSERT_EQ(Xdotool({"search", "--sync", "--name", "^Varnok$", "windowfocus", "--sync"}), 0);
    }
    // The first row of the game's view in its window: below the menu bar.
    std::int32_t ViewTop() const { return viewTop_; }

    void TearDown() override {
        platform::SetDialogFont(nullptr);
        if (game_) {
            game_->Signal(SIGTERM);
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

    TempDir dir_;
    std::string xdotool_;
    std::string display_;
    std::int32_t viewTop_ = 0;
    std::filesystem::path user_;
    std::unique_ptr<GameProcess> server_;
    std::unique_ptr<GameProcess> game_;
};

}  // namespace varnok::test
