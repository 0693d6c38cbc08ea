// The screens' backdrops as the sample data set ships them: each family's
// five tiles are 256 x 256, opaque, a picture rather than a block of paint,
// and dark enough everywhere for the menus' white and yellow texts; the
// menus' and match day's families are different pictures; every screen of
// the game stands on one of them (only the three test scenes keep the test
// tiles).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/png_bytes.h"
#include "tests/support/sample_data.h"

namespace varnok {
namespace {

float Luma(std::uint32_t argb) {
    return 0.299f * static_cast<float>((argb >> 16) & 0xFFu) +
           0.587f * static_cast<float>((argb >> 8) & 0xFFu) + 0.114f * static_cast<float>(argb & 0xFFu);
}

std::vector<std::uint32_t> Tile(const std::string& stem, int n) {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels =
        test::ReadPng(test::SampleDataFolder() + "/BG/" + stem + std::to_string(n) + ".PNG", width, height);
    EXPECT_EQ(width, 256u) << stem << n;
    EXPECT_EQ(height, 256u) << stem << n;
    return pixels;
}

TEST(BackdropArt, BothFamiliesAreDarkPicturesOfTheirOwn) {
    for (const char* stem : {"MENUBG", "MATCHBG"}) {
        std::set<std::uint32_t> colours;
        for (int n = 1; n <= 5; ++n) {
            const std::vector<std::uint32_t> pixels = Tile(stem, n);
            ASSERT_EQ(pixels.size(), 256u * 256u) << stem << n;
            float brightest = 0.0f;
            for (std::uint32_t p : pixels) {
                EXPECT_EQ(p >> 24, 0xFFu) << stem << n;
                if (p >> 24 != 0xFFu) break;
                brightest = std::max(brightest, Luma(p));
                colours.insert(p);
            }
            EXPECT_LE(brightest, 121.0f) << stem << n;
        }
        EXPECT_GT(colours.size(), 200u) << stem;
    }
    // The two families differ over most of the screen.
    const std::vector<std::uint32_t> menus = Tile("MENUBG", 4);
    const std::vector<std::uint32_t> match = Tile("MATCHBG", 4);
    ASSERT_EQ(menus.size(), match.size());
    std::size_t same = 0;
    for (std::size_t i = 0; i < menus.size(); ++i) same += menus[i] == match[i];
    EXPECT_LT(same, menus.size() / 10);
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every menu the flow chart enters stands on one of the two backdrops (a
// "[BG]" element drawing a tile of either family): a screen without one
// draws its texts on black. No scene but the three test scenes keeps the
// test tiles.
TEST(BackdropArt, EveryScreenOfTheChartStandsOnABackdropOfItsOwn) {
    const std::string flow = ReadText(std::filesystem::path(test::SourceDataFolder()) / "ui" / "flow.txt");
    const std::string key = "menu_filename = \"";
    std::set<std::string> menus;
    for (std::size_t at = flow.find(key); at != std::string::npos; at = flow.find(key, at + 1)) {
        const std::size_t start = at + key.size();
        const std::string file = flow.substr(start, flow.find('"', start) - start);
        menus.insert(file.substr(0, file.find('.')) + ".txt");
    }
    EXPECT_GT(menus.size(), 40u);
    for (const std::string& menu : menus) {
        const std::string scene = ReadText(std::filesystem::path(test::SceneSourceFolder()) / menu);
        ASSERT_FALSE(scene.empty()) << menu;
        const std::size_t backdrop = scene.find("\"[BG]\"");
        const std::size_t tile =
            backdrop == std::string::npos ? backdrop : scene.find("res_file = \"", backdrop);
        const std::string named = tile == std::string::npos ? "" : scene.substr(tile + 11, 8);
        EXPECT_TRUE(named.rfind("\"MENUBG", 0) == 0 || named.rfind("\"MATCHBG", 0) == 0)
            << menu << " stands on no backdrop";
    }
    const std::set<std::string> testScenes = {"testmenu.txt", "objmenu.txt", "widgetmenu.txt"};
    for (const auto& entry : std::filesystem::directory_iterator(test::SceneSourceFolder())) {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() != ".txt" || testScenes.count(file) != 0) continue;
        EXPECT_EQ(ReadText(entry.path()).find("TESTBG"), std::string::npos)
            << file << " stands on the test tiles";
    }
}

}  // namespace
}  // namespace varnok
