// The sample test menu drawn through the software device: the tiled
// backdrop, the picture and both texts land where the scene puts them, and
// scene-render writes the same frame as a PNG.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/r2_tree.h"
#include "engine3d/core/camera.h"
#include "engine3d/world/toolkit_2d.h"
#include "platform/path.h"
#include "tests/support/png_bytes.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_scene_session.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/r2_text.h"
#include "ui/elements/camera.h"
#include "ui/elements/text.h"
#include "ui/elements/texture.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene_frame.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
// The body text's colour: vertex colours (1, 1, 0.4).
constexpr std::uint32_t kBodyColour = 0xFFFFFF66u;

struct Box {
    std::int32_t left, top, right, bottom;  // right and bottom excluded
    bool Contains(std::int32_t x, std::int32_t y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
};
// The texts' element rectangles: centre +- half the size.
constexpr Box kTitleBox{40, 60, 360, 100};
constexpr Box kBodyBox{50, 270, 350, 390};

class MenuRenderTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped()) return;
        Load("menus\\TESTMENU.mnb");
        if (HasFatalFailure()) return;
        drawn_ = renderer_.DrawFrame();
        frame_ = renderer_.ReadFrame();
        ASSERT_EQ(frame_.size(), 640u * 512u);
    }
    std::uint32_t Pixel(std::int32_t x, std::int32_t y) const {
        return frame_[static_cast<std::size_t>(y * 640 + x)];
    }

    std::int32_t drawn_ = 0;
    std::vector<std::uint32_t> frame_;
};

// The colours ui-sample-art gives the tiles and the picture's quarters.
constexpr std::uint32_t kTile1 = 0xFF285A32u, kTile2 = 0xFF32643Cu, kTile3 = 0xFF1E5028u,
                        kTile4 = 0xFF3C6E46u;
constexpr std::uint32_t kTile5Left = 0xFF5A2828u, kTile5Right = 0xFF28285Au;
constexpr std::uint32_t kRed = 0xFFDC1E1Eu, kGreen = 0xFF1EC81Eu, kBlue = 0xFF1E3CDCu, kYellow = 0xFFE6D21Eu;

TEST_F(MenuRenderTest, EveryElementIsDrawn) {
    EXPECT_EQ(drawn_, 4);
}

TEST_F(MenuRenderTest, BackdropTilesFillTheScreenAndSplitTheFifth) {
    struct Point {
        std::int32_t x, y;
        std::uint32_t colour;
    };
    const Point points[] = {
        // Corners of each tile's area (the picture covers 416..543 x 136..263).
        {0, 0, kTile1},
        {255, 255, kTile1},
        {256, 0, kTile2},
        {511, 135, kTile2},
        {0, 256, kTile3},
        {255, 511, kTile3},
        {256, 264, kTile4},
        {511, 511, kTile4},
        // Tile 5: its left half on the top right strip, its right half below.
        {512, 0, kTile5Left},
        {639, 255, kTile5Left},
        {544, 256, kTile5Right},
        {639, 511, kTile5Right},
    };
    for (const Point& p : points) {
        EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    }
}

TEST_F(MenuRenderTest, PictureCornersAtTwiceItsSizeAroundItsCentre) {
    // 64 x 64 at scale 2 centred on (480, 200): pixels 416..543 and 136..263,
    // a white frame two pixels wide, then the four quarters.
    struct Point {
        std::int32_t x, y;
        std::uint32_t colour;
    };
    const Point points[] = {
        {416, 136, kWhite},
        {543, 136, kWhite},
        {416, 263, kWhite},
        {543, 263, kWhite},
        {418, 138, kRed},
        {541, 138, kGreen},
        {418, 261, kBlue},
        {541, 261, kYellow},
        {479, 199, kRed},
        {480, 199, kGreen},
        {479, 200, kBlue},
        {480, 200, kYellow},
        // Just outside each corner: the backdrop.
        {415, 135, kTile2},
        {544, 135, kTile5Left},
        {415, 264, kTile4},
        {544, 264, kTile5Right},
    };
    for (const Point& p : points) {
        EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    }
}

// Pixels of one colour inside and outside a box, left of the picture.
struct Census {
    std::int32_t inside = 0, outside = 0;
    std::int32_t minX = 640, maxX = -1, minY = 512, maxY = -1;
};

Census Count(const std::vector<std::uint32_t>& frame, std::uint32_t colour, const Box& box) {
    Census c;
    for (std::int32_t y = 0; y < 512; ++y) {
        for (std::int32_t x = 0; x < 400; ++x) {
            if (frame[static_cast<std::size_t>(y * 640 + x)] != colour) continue;
            if (!box.Contains(x, y)) {
                ++c.outside;
                continue;
            }
            ++c.inside;
            c.minX = std::min(c.minX, x);
            c.maxX = std::max(c.maxX, x);
            c.minY = std::min(c.minY, y);
            c.maxY = std::max(c.maxY, y);
        }
    }
    return c;
}

TEST_F(MenuRenderTest, TitleGlyphsLieInItsBoxCentredWithTheirShadow) {
    const Census white = Count(frame_, kWhite, kTitleBox);
    EXPECT_GT(white.inside, 200);
    EXPECT_EQ(white.outside, 0);
    // Centred on the element's centre, x = 200 (within the glyphs' bearings).
    EXPECT_NEAR((white.minX + white.maxX) / 2.0, 200.0, 4.0);
    // The drop shadow: black pixels two units down and right of the glyphs.
    const Census black = Count(frame_, 0xFF000000u,
                               Box{kTitleBox.left, kTitleBox.top, kTitleBox.right + 2, kTitleBox.bottom + 2});
    EXPECT_GT(black.inside, 50);
    EXPECT_GT(black.maxX, white.maxX);
    // Between the glyphs the backdrop shows through.
    EXPECT_EQ(Pixel(kTitleBox.left + 2, kTitleBox.top + 2), kTile1);
}

TEST_F(MenuRenderTest, BodyTextWrapsOntoLinesInsideItsBox) {
    const Census body = Count(frame_, kBodyColour, kBodyBox);
    EXPECT_GT(body.inside, 40);
    EXPECT_EQ(body.outside, 0);
    // Left-justified from the box's left edge; the first line starts at its top.
    EXPECT_LT(body.minX, kBodyBox.left + 4);
    EXPECT_LT(body.minY, kBodyBox.top + 6);
    // The text is wider than the box, so it wraps: at least two bands of rows
    // with glyph pixels, separated by an empty row.
    std::int32_t bands = 0;
    bool inBand = false;
    for (std::int32_t y = kBodyBox.top; y < kBodyBox.bottom; ++y) {
        bool any = false;
        for (std::int32_t x = kBodyBox.left; x < kBodyBox.right && !any; ++x)
            any = Pixel(x, y) == kBodyColour;
        if (any && !inBand) ++bands;
        inBand = any;
    }
    EXPECT_GE(bands, 2);
    // Nothing of the body is drawn at the bottom of its box.
    EXPECT_EQ(Pixel(kBodyBox.left + 1, kBodyBox.bottom - 2), kTile3);
}

// Whether a pixel of that colour lies within one pixel of (x, y).
bool Near(const std::vector<std::uint32_t>& frame, std::int32_t x, std::int32_t y, std::uint32_t colour) {
    for (std::int32_t dy = -1; dy <= 1; ++dy) {
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
            if (frame[static_cast<std::size_t>((y + dy) * 640 + x + dx)] == colour) return true;
        }
    }
    return false;
}

TEST_F(MenuRenderTest, SelectedElementsShowTheirOutlineOutsideLiveMode) {
    constexpr std::uint32_t kYellow = 0xFFFFFF00u, kRedLine = 0xFFFF0000u;
    cUI_Scene& scene = renderer_.Scene();
    cUI_Element* picture = scene.FindElementByName("Picture");
    cUI_Element* title = scene.FindElementByName("Title");
    ASSERT_TRUE(picture && title);
    scene.selection.Select(picture->IdWord());
    scene.selection.Select(title->IdWord());
    title->SetFlagA(flag_a::kLocked, true);
    // The flow chart plays the menu live; the editor shows it in mode 0.
    ASSERT_EQ(scene.mode, cUI_Scene::kModeLive);
    scene.mode = 0;
    ASSERT_EQ(renderer_.DrawFrame(), 4);
    const std::vector<std::uint32_t> frame = renderer_.ReadFrame();
    // The picture's outline runs through its corners (416, 136) .. (544, 264).
    EXPECT_TRUE(Near(frame, 480, 136, kYellow));
    EXPECT_TRUE(Near(frame, 416, 200, kYellow));
    EXPECT_TRUE(Near(frame, 544, 200, kYellow));
    // The locked title's, in red, 2 units outside its box (38, 58) .. (362, 102).
    EXPECT_TRUE(Near(frame, 200, 58, kRedLine));
    EXPECT_TRUE(Near(frame, 38, 80, kRedLine));
    EXPECT_TRUE(Near(frame, 362, 80, kRedLine));
    // The body is not selected.
    EXPECT_FALSE(Near(frame, 200, 268, kYellow));
    // A live scene draws no outlines.
    scene.mode = cUI_Scene::kModeLive;
    ASSERT_EQ(renderer_.DrawFrame(), 4);
    const std::vector<std::uint32_t> live = renderer_.ReadFrame();
    EXPECT_FALSE(Near(live, 480, 136, kYellow));
    EXPECT_FALSE(Near(live, 200, 58, kRedLine));
}

// A live scene skips a text whose rectangle lies wholly off the camera's
// raster; a text with one corner on it is drawn, and the editor (outside
// live mode) draws every text.
TEST_F(MenuRenderTest, ALiveSceneSkipsATextWhollyOffTheScreen) {
    cUI_Scene& scene = renderer_.Scene();
    cUI_Element* title = scene.FindElementByName("Title");
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(scene.mode, cUI_Scene::kModeLive);
    struct Case {
        float x, y;
        std::int32_t drawn;
    };
    // The title is 320 x 40: its corners lie 160 and 20 units from its centre.
    const Case cases[] = {
        {200, 80, 4},    // on the screen
        {840, 80, 3},    // every corner right of the raster
        {200, -30, 3},   // every corner above it
        {790, 80, 4},    // its left corners on the right edge (x = 630)
        {-160, 532, 4},  // only the top right corner on the raster, at (0, 512)
    };
    for (const Case& c : cases) {
        title->SetPosition({c.x, c.y, 0});
        EXPECT_EQ(renderer_.DrawFrame(), c.drawn) << c.x << "," << c.y;
    }
    title->SetPosition({840, 80, 0});
    scene.mode = 0;
    EXPECT_EQ(renderer_.DrawFrame(), 4);
}

// The club names a world field would give its objects: "CLUB <index>".
std::int32_t FormatClubName(cUI_FieldRequest* request) {
    char line[32];
    std::snprintf(line, sizeof line, "CLUB %u", request->inputRef.index);
    request->SetText(line);
    return 1;
}

TEST_F(MenuRenderTest, ABoundTextElementShowsItsFieldsTextAfterAFrame) {
    // A field index no screen of the game uses, so no name-table flag of a
    // real field changes how the element asks it.
    constexpr std::int32_t kContext = 4, kField = 703;
    ASSERT_EQ(renderer_.System().DataRegistry().RegisterField(kContext, kField, FormatClubName, 0), 1);
    // The same scene again, its title bound to the field for club 7.
    std::string error;
    ASSERT_TRUE(renderer_.Load("menus\\TESTMENU.mnb", &error)) << error;
    auto* title = dynamic_cast<cUI_Text*>(renderer_.Scene().FindElementByName("Title"));
    ASSERT_NE(title, nullptr);
    title->GetNavStore().SetContext(kContext);
    title->GetNavStore().SetField(kField);
    title->GetNavStore().storedContext = ObjectRef(7, 15);
    title->SetFlagA(flag_a::kDataDirty, true);
    ASSERT_STREQ(title->GetText(), "VARNOK");
    renderer_.System().DataRegistry().ResetFrameBudget();
    ASSERT_GT(renderer_.DrawFrame(), 0);
    ASSERT_STREQ(title->GetText(), "CLUB 7");
    const std::vector<std::uint32_t> bound = renderer_.ReadFrame();
    // The oracle: the same scene with the title's text set by hand.
    ASSERT_TRUE(renderer_.Load("menus\\TESTMENU.mnb", &error)) << error;
    auto* plain = dynamic_cast<cUI_Text*>(renderer_.Scene().FindElementByName("Title"));
    ASSERT_NE(plain, nullptr);
    plain->SetString("CLUB 7");
    ASSERT_GT(renderer_.DrawFrame(), 0);
    const std::vector<std::uint32_t> direct = renderer_.ReadFrame();
    ASSERT_EQ(bound.size(), direct.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < bound.size(); ++i) differing += bound[i] != direct[i];
    EXPECT_EQ(differing, 0u);
    // And the bound frame is not the unbound one: the title's box changed.
    std::size_t changed = 0;
    for (std::int32_t y = kTitleBox.top; y < kTitleBox.bottom; ++y) {
        for (std::int32_t x = kTitleBox.left; x < kTitleBox.right; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * 640 + x);
            changed += bound[i] != frame_[i];
        }
    }
    EXPECT_GT(changed, 0u);
}

using test::ReadPng;

TEST_F(MenuRenderTest, SceneRenderWritesTheSameFrame) {
    test::TempDir dir;
    const std::string out = (dir.path() / "menu.png").string();
    const std::string command = test::ToolPath("scene-render") + " --data '" + test::SampleDataFolder() +
                                "' 'menus\\TESTMENU.mnb' '" + out + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::uint32_t width = 0, height = 0;
    const std::vector<std::uint32_t> written = ReadPng(out, width, height);
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(height, 512u);
    const std::vector<std::uint32_t>& drawn = frame_;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) differing += written[i] != drawn[i];
    EXPECT_EQ(differing, 0u);
}

// A data folder that is the sample one plus a flow project: every entry of
// the sample folder linked, and ASSETS\WORLD holding links to the sample's
// files and "varnok.prj" from the readable text.
class FlowDataFolder {
public:
    explicit FlowDataFolder(const std::string& projectText) {
        namespace fs = std::filesystem;
        const fs::path sample = test::SampleDataFolder();
        for (const fs::directory_entry& e : fs::directory_iterator(sample)) {
            if (e.path().filename() == "ASSETS") continue;
            fs::create_directory_symlink(e.path(), dir_.path() / e.path().filename());
        }
        const fs::path world = dir_.path() / "ASSETS" / "WORLD";
        fs::create_directories(world);
        // The sample's own project is not linked: writing this folder's
        // project through a link would overwrite the sample's.
        for (const fs::directory_entry& e : fs::directory_iterator(sample / "ASSETS" / "WORLD")) {
            std::string name = e.path().filename().string();
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (name == "varnok.prj") continue;
            fs::create_symlink(e.path(), world / e.path().filename());
        }
        R2Tree tree;
        tree.Init(1 << 20, 1 << 18, 1 << 18);
        std::vector<std::uint8_t> data;
        std::string error;
        EXPECT_TRUE(R2TextToTree(projectText, tree, data, error)) << error;
        std::vector<std::uint8_t> image;
        EXPECT_TRUE(tree.SaveToImage(image));
        dir_.write("ASSETS/WORLD/varnok.prj", std::string(image.begin(), image.end()));
    }
    std::string Path() const { return dir_.path().string(); }

private:
    test::TempDir dir_;
};

// Start (1) -> menu 10 playing TESTMENU; menu 11 plays OBJMENU.
const char* const kTwoMenuProject = R"(project { general { objects { int obj_amount = 3
object_1 { int o_type = 5 object { int id = 83886081 }
  outputs { int output_amount = 1 out_1 { plug { int index = 0 int con_id = 16777226 } int r_index = 0 } } }
object_2 { int o_type = 1 string menu_filename = "TESTMENU.mnu" object { int id = 16777226 }
  outputs { int output_amount = 0 } }
object_3 { int o_type = 1 string menu_filename = "OBJMENU.mnu" object { int id = 16777227 }
  outputs { int output_amount = 0 } }
} } })";

class FlowMenuRenderTest : public MenuRenderTest {
protected:
    // One frame as the 3D view draws it: the chart runs, the frame is
    // cleared and the menu manager draws the open menus through the camera.
    std::vector<std::uint32_t> FlowFrame() {
        cUI_MenuManager& menus = renderer_.System().Flow().Menus();
        menus.Update();
        const std::uint8_t black[4] = {0, 0, 0, 255};
        engine::CameraClear(renderer_.Camera().EngineCamera(), black,
                            engine::kCameraClearImage | engine::kCameraClearZ);
        menus.Render(&renderer_.Camera());
        return renderer_.ReadFrame();
    }
    static std::size_t Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
        if (a.size() != b.size()) return a.size() + b.size();
        std::size_t n = 0;
        for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
        return n;
    }
};

TEST_F(FlowMenuRenderTest, AMenuTheChartStartsFadesInAndThenShowsWhatSceneRenderWrites) {
    FlowDataFolder folder(kTwoMenuProject);
    platform::SetBaseFolder(folder.Path());
    cFR_FlowSystem& flow = renderer_.System().Flow();
    ASSERT_EQ(flow.Start("varnok.prj"), 1);
    // The first frame loads the menu, starts the screen's fade-in and gives
    // the menu its pictures: the screen starts black.
    const std::vector<std::uint32_t> first = FlowFrame();
    auto* menu = static_cast<cFR_Menu*>(flow.Menus().GetActiveMenu());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->Id(), 10);
    auto* picture = dynamic_cast<cUI_Texture*>(menu->Scene()->FindElementByName("Picture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture->Texture(), nullptr);
    EXPECT_FALSE(menu->sceneStopped);
    EXPECT_EQ(menu->Scene()->LastDrawnCount(), 4);
    EXPECT_TRUE(renderer_.System().Fader().active);
    EXPECT_EQ(first[0], 0xFF000000u);
    EXPECT_EQ(first[static_cast<std::size_t>(200 * 640 + 480)], 0xFF000000u);
    // The fade runs out within a bounded number of frames, lightening on the way.
    std::int32_t frames = 1;
    std::uint32_t halfway = 0;
    while (renderer_.System().Fader().active && frames < 400) {
        const std::vector<std::uint32_t> f = FlowFrame();
        if (frames == 40) halfway = f[0];
        ++frames;
    }
    ASSERT_FALSE(renderer_.System().Fader().active) << frames << " frames";
    EXPECT_NE(halfway, 0xFF000000u);
    EXPECT_NE(halfway, Pixel(0, 0));
    // Then the frame is scene-render's frame of the same scene, pixel for pixel.
    const std::vector<std::uint32_t> settled = FlowFrame();
    EXPECT_EQ(Differing(settled, frame_), 0u);
    test::TempDir dir;
    const std::string out = (dir.path() / "menu.png").string();
    const std::string command = test::ToolPath("scene-render") + " --data '" + test::SampleDataFolder() +
                                "' 'menus\\TESTMENU.mnb' '" + out + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::uint32_t width = 0, height = 0;
    EXPECT_EQ(Differing(settled, ReadPng(out, width, height)), 0u);
}

TEST_F(FlowMenuRenderTest, AMenuHiddenUnderAnotherGivesItsPicturesBackAndTakesThemAgainOnReturn) {
    FlowDataFolder folder(kTwoMenuProject);
    platform::SetBaseFolder(folder.Path());
    cFR_FlowSystem& flow = renderer_.System().Flow();
    ASSERT_EQ(flow.Start("varnok.prj"), 1);
    FlowFrame();
    auto* below = static_cast<cFR_Menu*>(flow.Menus().GetActiveMenu());
    ASSERT_NE(below, nullptr);
    auto* picture = dynamic_cast<cUI_Texture*>(below->Scene()->FindElementByName("Picture"));
    ASSERT_NE(picture, nullptr);
    cUI_ResourceManager& resources = *renderer_.System().Resources();
    ASSERT_NE(resources.FindByName("TESTPIC.PNG"), nullptr);
    ASSERT_EQ(resources.FindByName("TESTPIC.PNG")->RefCount(), 1);
    // Leaving for menu 11 as a leaving action does: menu 10 stays open and inactive.
    below->SetActive(false);
    ASSERT_NE(flow.Menus().EnterNode(flow.FindTarget(11, kFlowMenu), nullptr), nullptr);
    FlowFrame();
    EXPECT_TRUE(below->sceneStopped);
    EXPECT_EQ(picture->Texture(), nullptr);
    // Its last reference gone, the picture's resource is unlinked.
    EXPECT_EQ(resources.FindByName("TESTPIC.PNG"), nullptr);
    EXPECT_EQ(flow.Menus().GetActiveMenu()->Id(), 11);
    // Back to menu 10: re-entered, it acquires its picture again and is drawn.
    flow.Menus().GetActiveMenu()->SetActive(false);
    ASSERT_EQ(flow.Menus().EnterNode(flow.FindTarget(10, kFlowMenu), nullptr), below);
    renderer_.System().Fader().Clear();
    const std::vector<std::uint32_t> back = FlowFrame();
    EXPECT_FALSE(below->sceneStopped);
    EXPECT_NE(picture->Texture(), nullptr);
    ASSERT_NE(resources.FindByName("TESTPIC.PNG"), nullptr);
    EXPECT_EQ(resources.FindByName("TESTPIC.PNG")->RefCount(), 1);
    EXPECT_EQ(back[static_cast<std::size_t>(200 * 640 + 480)],
              frame_[static_cast<std::size_t>(200 * 640 + 480)]);
}

// Menu 11 as a menu that closes back to the one below it.
const char* const kReturningMenuProject = R"(project { general { objects { int obj_amount = 3
object_1 { int o_type = 5 object { int id = 83886081 }
  outputs { int output_amount = 1 out_1 { plug { int index = 0 int con_id = 16777226 } int r_index = 0 } } }
object_2 { int o_type = 1 string menu_filename = "TESTMENU.mnu" object { int id = 16777226 }
  outputs { int output_amount = 0 } }
object_3 { int o_type = 1 string menu_filename = "OBJMENU.mnu" object { int id = 16777227 int ret = 0 }
  outputs { int output_amount = 0 } }
} } })";

TEST_F(FlowMenuRenderTest, AMenuClosedOverAnotherGivesTheFocusBackToTheElementThatHadIt) {
    FlowDataFolder folder(kReturningMenuProject);
    platform::SetBaseFolder(folder.Path());
    cFR_FlowSystem& flow = renderer_.System().Flow();
    ASSERT_EQ(flow.Start("varnok.prj"), 1);
    FlowFrame();
    auto* below = static_cast<cFR_Menu*>(flow.Menus().GetActiveMenu());
    ASSERT_NE(below, nullptr);
    cUI_Element* title = below->Scene()->FindElementByName("Title");
    cUI_Element* body = below->Scene()->FindElementByName("Body");
    ASSERT_TRUE(title && body);
    // Both texts take the focus; the body (order 999) first, then the title.
    title->SetFocusable(true);
    body->SetFocusable(true);
    body->SetFocusOrder(999);
    below->Scene()->FocusList().MarkRebuild();
    FlowFrame();
    ASSERT_EQ(Input().focused, body);
    ASSERT_EQ(below->Scene()->FocusList().SetFocus(title), 1);
    ASSERT_EQ(Input().focused, title);
    // Menu 11 opens over it (as a dialog does, the menu below stays active)
    // and closes again.
    ASSERT_NE(flow.Menus().EnterNode(flow.FindTarget(11, kFlowMenu), nullptr), nullptr);
    FlowFrame();
    ASSERT_EQ(flow.Menus().GetActiveMenu()->Id(), 11);
    EXPECT_NE(Input().focused, title);
    flow.Menus().GetActiveMenu()->SetExit(true);
    FlowFrame();
    ASSERT_EQ(flow.Menus().GetActiveMenu(), below);
    // The title, focused when the menu was left, has the focus again.
    EXPECT_EQ(Input().focused, title);
    EXPECT_TRUE(title->HasFocus());
    EXPECT_FALSE(body->HasFocus());
}

}  // namespace
}  // namespace varnok::ui
