// The game's screens as a person reads and uses them, in the game's window
// under a virtual display, with the mouse: the home screen stands on the
// menus' backdrop (not the test tiles) with the club and the date at its top
// right, and nothing is lost without a question: QUIT asks before leaving a
// running game and a save into a slot that holds a game asks before saving
// over it; NO keeps the game and the slot as they were. The pictures are
// kept in the build folder (readable_screens/) for a person to look at.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/shell/wait_scale.h"
#include "tests/shell/xvfb_game_test.h"
#include "tests/support/png_bytes.h"
#include "tests/support/sample_data.h"

namespace varnok::test {
namespace {

constexpr auto kAnswer = std::chrono::seconds(5) * kWaitScale;
constexpr auto kSlowAnswer = std::chrono::seconds(45) * kWaitScale;

struct ScenePoint {
    int x = -1;
    int y = -1;
};

class ReadableScreensTest : public XvfbGameTest {
protected:
    void SetUp() override {
        StartGame({{"VARNOK_FLOW_TRACE", "1"}});
        if (IsSkipped() || HasFatalFailure()) return;
        kept_ = std::filesystem::path(TestOutputFolder()) / "readable_screens";
        std::error_code error;
        std::filesystem::create_directories(kept_, error);
    }

    std::string Click(const std::string& menuFile, const std::string& name,
                      std::chrono::seconds answer = kAnswer) {
        return ClickElement(menuFile, name, answer);
    }
    // Clicks and expects `expected`, then waits until the new menu takes
    // clicks (a picture written proves its entry guard over).
    void Go(const std::string& menuFile, const std::string& name, const std::string& expected,
            std::chrono::seconds answer = kAnswer) {
        ASSERT_EQ(Click(menuFile, name, answer), expected) << game_->ErrorText();
        ASSERT_FALSE(Shoot().empty());
    }
    // Pictures until two in a row match (the fade-in is over); kept under
    // `name`, and its pixels handed back.
    std::vector<std::uint32_t> Keep(const std::string& name, std::uint32_t& width, std::uint32_t& height) {
        std::filesystem::path previous = Shoot();
        for (int attempt = 0; attempt < 30 && !previous.empty(); ++attempt) {
            const std::filesystem::path next = Shoot();
            if (next.empty()) break;
            if (ReadAll(next) == ReadAll(previous)) break;
            previous = next;
        }
        EXPECT_FALSE(previous.empty()) << name;
        if (previous.empty()) return {};
        std::error_code error;
        std::filesystem::copy_file(previous, kept_ / (name + ".png"),
                                   std::filesystem::copy_options::overwrite_existing, error);
        return ReadPng(previous.string(), width, height);
    }

    std::filesystem::path kept_;
};

// One pixel of a backdrop family's picture at (x, y) of the 640 x 512 view,
// read from the tile that holds it.
std::uint32_t BackdropPixel(const std::string& stem, int x, int y) {
    int tile = 1, u = x, v = y % 256;
    if (x >= 512) {
        tile = 5;
        u = x - 512 + (y >= 256 ? 128 : 0);
    } else {
        tile = (x >= 256 ? 2 : 1) + (y >= 256 ? 2 : 0);
        u = x % 256;
    }
    std::uint32_t width = 0, height = 0;
    const std::vector<std::uint32_t> pixels =
        ReadPng((SampleData() / "BG" / (stem + std::to_string(tile) + ".PNG")).string(), width, height);
    if (pixels.empty()) return 0;
    return pixels[static_cast<std::size_t>(v) * width + static_cast<std::size_t>(u)];
}

bool Near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu);
        if (d < -12 || d > 12) return false;
    }
    return true;
}

TEST_F(ReadableScreensTest, HomeStandsOnTheMenusBackdropAndQuitAndSaveOverAskFirst) {
    // The main menu ignores clicks for its first moments; a picture written
    // shows them over, where a click held there would wait out the quick
    // start's long answer time.
    ASSERT_FALSE(Shoot().empty()) << game_->ErrorText();
    ASSERT_EQ(Click("mainmenu.mnu", "QuickStart", kSlowAnswer), "homemenu.mnu") << game_->ErrorText();
    std::uint32_t width = 0, height = 0;
    const std::vector<std::uint32_t> home = Keep("home", width, height);
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(height, 512u);
    // Where home draws nothing the menus' backdrop shows: the stands at the
    // right, the sky above the confidence bars.
    for (const ScenePoint p : {ScenePoint{620, 330}, ScenePoint{600, 200}, ScenePoint{300, 60}}) {
        const std::uint32_t seen =
            home[static_cast<std::size_t>(p.y) * width + static_cast<std::size_t>(p.x)];
        EXPECT_TRUE(Near(seen, BackdropPixel("MENUBG", p.x, p.y)))
            << "(" << p.x << ", " << p.y << ") shows " << std::hex << seen;
    }
    // QUIT asks; NO keeps the game on its home screen.
    Go("homemenu.mnu", "NavQuit", "quitmenu.mnu");
    Keep("quit_question", width, height);
    Go("quitmenu.mnu", "No", "homemenu.mnu");
    // The first save goes into the empty slot 1 at once; the second asks,
    // and NO leaves the kept game as it was.
    Go("homemenu.mnu", "NavSave", "savemenu.mnu");
    Go("savemenu.mnu", "Save", "homemenu.mnu", kSlowAnswer);
    const std::filesystem::path slot = user_ / "varnok" / "Varnok_0.svi";
    ASSERT_TRUE(std::filesystem::exists(slot));
    const std::string saved = ReadAll(slot);
    Go("homemenu.mnu", "NavSave", "savemenu.mnu");
    Go("savemenu.mnu", "Save", "saveovermenu.mnu");
    Keep("save_over_question", width, height);
    Go("saveovermenu.mnu", "No", "savemenu.mnu");
    EXPECT_EQ(ReadAll(slot), saved);
    // YES on the quit question leaves for the title screen.
    Go("savemenu.mnu", "Back", "homemenu.mnu");
    Go("homemenu.mnu", "NavQuit", "quitmenu.mnu");
    Go("quitmenu.mnu", "Yes", "mainmenu.mnu");
}

}  // namespace
}  // namespace varnok::test
