// Texture elements showing a rectangle of a shared texture page (a data-field
// icon) and a bitmap loaded by name into their own holder, drawn through the
// software device into the 640 x 512 frame: every pixel of the frame is
// checked against the pictures built here.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/front_end.h"
#include "platform/path.h"
#include "tests/support/png_bytes.h"
#include "tests/support/temp_dir.h"
#include "ui/elements/element_id.h"
#include "ui/elements/texture.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene_frame.h"
#include "ui/runtime/scene_loader.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;

std::uint32_t Argb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// The icon page: 256 x 256, sixteen 64 x 64 cells, each cell's red and green
// naming its column and row and its blue naming the quarter of the cell, so a
// wrong cell, a mirrored or a shifted rectangle all show other colours.
std::uint32_t PageTexel(std::int32_t x, std::int32_t y) {
    const std::uint32_t column = static_cast<std::uint32_t>(x / 64), row = static_cast<std::uint32_t>(y / 64);
    const std::uint32_t right = (x % 64) >= 32 ? 1 : 0, lower = (y % 64) >= 32 ? 1 : 0;
    return Argb(40 + 50 * column, 40 + 50 * row, 60 + 60 * right + 120 * lower);
}

// The bitmaps: 24 x 16, four quarters of different colours; "CREST2" has the
// same size and other colours.
std::uint32_t CrestTexel(std::int32_t x, std::int32_t y) {
    static constexpr std::uint32_t kQuarters[4] = {0xFFDC1E1Eu, 0xFF1EC81Eu, 0xFF1E3CDCu, 0xFFE6D21Eu};
    return kQuarters[(x >= 12 ? 1 : 0) + (y >= 8 ? 2 : 0)];
}
std::uint32_t Crest2Texel(std::int32_t x, std::int32_t y) {
    static constexpr std::uint32_t kQuarters[4] = {0xFF808080u, 0xFFF0F0F0u, 0xFF602080u, 0xFF20A0A0u};
    return kQuarters[(x >= 12 ? 1 : 0) + (y >= 8 ? 2 : 0)];
}

std::vector<std::uint8_t> Png(std::uint32_t w, std::uint32_t h,
                              std::uint32_t (*texel)(std::int32_t, std::int32_t)) {
    test::PngLayout layout{w, h, 8, PNG_COLOR_TYPE_RGBA, false, {}, {}, {}};
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t c = texel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            layout.pixels.insert(layout.pixels.end(),
                                 {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                  static_cast<std::uint8_t>(c), 255});
        }
    }
    return test::EncodePng(layout);
}

// Where a picture should land: its box on the frame (right and bottom
// excluded), the texel shown at the box's top left corner, and the whole
// pixels a texel covers.
struct Placed {
    std::int32_t left, top, right, bottom;
    std::int32_t texelX, texelY, scale;
    std::uint32_t (*texel)(std::int32_t, std::int32_t);

    bool Contains(std::int32_t x, std::int32_t y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
    // Whether a frame pixel inside the box shows the right texel. A scaled
    // picture's pixel on the edge between two texels (the last pixel of a
    // texel's run) may show either of them; everywhere else exactly one.
    bool Shows(std::int32_t x, std::int32_t y, std::uint32_t got) const {
        const std::int32_t i = x - left, j = y - top;
        for (std::int32_t di : {0, 1}) {
            for (std::int32_t dj : {0, 1}) {
                if ((di && (i % scale != scale - 1 || x + 1 >= right)) ||
                    (dj && (j % scale != scale - 1 || y + 1 >= bottom)))
                    continue;
                if (got == texel(texelX + (i + di) / scale, texelY + (j + dj) / scale)) return true;
            }
        }
        return false;
    }
};

class TextureSourcesRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = platform::BaseFolder();
        platform::SetBaseFolder(dir_.path().string());
        Put("textures/ICONPAGE.PNG", Png(256, 256, PageTexel));
        Put("textures/CREST.PNG", Png(24, 16, CrestTexel));
        Put("textures/CREST2.PNG", Png(24, 16, Crest2Texel));
        frontend::RegisterFrontEnd();
        // The pictures are placed into an empty menu the flow chart plays.
        {
            cUI_Scene empty;
            const std::vector<std::uint8_t> image = WriteSceneImage(empty);
            dir_.write("menus/EMPTY.mnb", std::string(image.begin(), image.end()));
        }
        std::string error;
        ASSERT_TRUE(renderer_.Open(&error)) << error;
        renderer_.System().SetPath(1, "textures");  // the registered textures' folder
        ASSERT_TRUE(renderer_.Load("EMPTY.mnb", &error)) << error;
    }
    void TearDown() override { platform::SetBaseFolder(previous_); }

    void Put(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        dir_.write(path, std::string(bytes.begin(), bytes.end()));
    }
    cUI_ResourceManager& Manager() { return *renderer_.System().Resources(); }

    cUI_Texture& Add(float x, float y, float scale) {
        auto* t = new cUI_Texture();
        t->SetIdWord(MakeIdWord(kKindTexture, ++lastId_));
        t->SetPosition(Float3{x, y, 0});
        t->SetScale(Float3{scale, scale, 1});
        t->SetLayer(6);
        renderer_.Scene().Elements().Append(t);
        // Elements added after the load are found through the tree.
        renderer_.Scene().DropTables();
        t->SetShown(true);
        return *t;
    }

    // Every pixel of a freshly drawn frame: the placed pictures' colours
    // inside their boxes, the cleared black everywhere else.
    std::string Mismatches(const std::vector<Placed>& placed, std::int32_t drawnExpected) {
        std::ostringstream out;
        const std::int32_t drawn = renderer_.DrawFrame();
        if (drawn != drawnExpected) out << "drawn " << drawn << "; ";
        const std::vector<std::uint32_t> frame = renderer_.ReadFrame();
        if (frame.size() != 640u * 512u) return "no frame";
        std::int32_t wrong = 0;
        for (std::int32_t y = 0; y < 512; ++y) {
            for (std::int32_t x = 0; x < 640; ++x) {
                const std::uint32_t got = frame[static_cast<std::size_t>(y * 640 + x)];
                const Placed* in = nullptr;
                for (const Placed& p : placed) {
                    if (p.Contains(x, y)) in = &p;
                }
                if (in ? in->Shows(x, y, got) : got == kBlack) continue;
                if (++wrong <= 8)
                    out << "(" << x << "," << y << ") " << std::hex << got << std::dec
                        << (in ? " in a box; " : " outside; ");
            }
        }
        if (wrong > 0) out << std::dec << wrong << " pixels differ";
        return out.str();
    }

    test::TempDir dir_;
    std::string previous_;
    SceneFrameRenderer renderer_;
    std::uint32_t lastId_ = 0;
};

TEST_F(TextureSourcesRenderTest, PageIconsShowTheirCellsOfThePageInsideTheirBoxes) {
    cUI_Resource* page = Manager().SetTexturePage(4, "ICONPAGE");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->EnsureTextureLoaded(1));
    // One cell (column 2, row 1), and a strip of two cells (columns 1-2 of
    // row 3): 64 x 64 and 128 x 64, a page being 256 texels a side.
    const float cell[4] = {0.5f, 0.25f, 0.75f, 0.5f};
    const float strip[4] = {0.25f, 0.75f, 0.75f, 1.0f};
    cUI_Texture& one = Add(200, 150, 1);
    cUI_Texture& two = Add(400, 380, 1);
    ASSERT_EQ(one.SetDataIcon(4, nullptr, cell), 1);
    ASSERT_EQ(two.SetDataIcon(4, nullptr, strip), 1);
    EXPECT_EQ(one.PageNumber(), 4);
    EXPECT_EQ(one.GetWidth(), 64.0f);
    EXPECT_EQ(two.GetWidth(), 128.0f);
    EXPECT_EQ(two.GetHeight(), 64.0f);
    // Centred on the element's position: (168, 118) .. (232, 182) shows
    // texels (128, 64) ..; (336, 348) .. (464, 412) shows texels (64, 192) ...
    const std::vector<Placed> placed = {
        {168, 118, 232, 182, 128, 64, 1, PageTexel},
        {336, 348, 464, 412, 64, 192, 1, PageTexel},
    };
    EXPECT_EQ(Mismatches(placed, 2), "");
}

TEST_F(TextureSourcesRenderTest, BitmapsByNameFillTheirScaledBoxAndASameSizedSwapRedraws) {
    // A data-field icon without a page number and with a name loads that
    // bitmap into the element's holder and sizes the element to it.
    cUI_Texture& badge = Add(480, 300, 2);
    ASSERT_EQ(badge.SetDataIcon(0, "CREST", nullptr), 1);
    ASSERT_NE(badge.PictureTexture(), nullptr);
    EXPECT_EQ(badge.GetWidth(), 24.0f);
    EXPECT_EQ(badge.GetHeight(), 16.0f);
    // At scale 2 around (480, 300): (456, 284) .. (504, 316), two pixels a texel.
    EXPECT_EQ(Mismatches({{456, 284, 504, 316, 0, 0, 2, CrestTexel}}, 1), "");
    // Another bitmap of the same size goes into the same texture; the frame
    // shows the new picture.
    engine::EngineTexture* before = badge.PictureTexture();
    ASSERT_EQ(badge.SetDataIcon(0, "CREST2", nullptr), 1);
    EXPECT_EQ(badge.PictureTexture(), before);
    EXPECT_EQ(Mismatches({{456, 284, 504, 316, 0, 0, 2, Crest2Texel}}, 1), "");
}

TEST_F(TextureSourcesRenderTest, AnIconAndABitmapSideBySideEachKeepTheirOwnPicture) {
    cUI_Resource* page = Manager().SetTexturePage(2, "ICONPAGE");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->EnsureTextureLoaded(1));
    const float corner[4] = {0.75f, 0.75f, 1.0f, 1.0f};  // the last cell, column 3 row 3
    cUI_Texture& icon = Add(100, 100, 2);
    cUI_Texture& badge = Add(100, 250, 1);
    ASSERT_EQ(icon.SetDataIcon(2, nullptr, corner), 1);
    ASSERT_EQ(badge.SetDataIcon(0, "CREST", nullptr), 1);
    const std::vector<Placed> placed = {
        // The icon at scale 2: (36, 36) .. (164, 164), two pixels a texel.
        {36, 36, 164, 164, 192, 192, 2, PageTexel},
        {88, 242, 112, 258, 0, 0, 1, CrestTexel},
    };
    EXPECT_EQ(Mismatches(placed, 2), "");
}

}  // namespace
}  // namespace varnok::ui
