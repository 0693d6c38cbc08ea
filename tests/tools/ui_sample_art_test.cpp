// The UI's texture pages as the sample data set ships them: every rectangle
// a widget or a data field cuts from a page holds a picture, no two
// pictures of a page share texels, and the corner the fields use for "no
// picture" is clear.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/png_bytes.h"
#include "tests/support/sample_data.h"
#include "ui/elements/sheet_hooks.h"
#include "ui/elements/tree_menu_page.h"

namespace varnok {
namespace {

// A rectangle in pixels of a 256 x 256 page: left, top, right, bottom, the
// right and bottom exclusive (texture units x 256).
struct NamedRect {
    NamedRect(std::string n, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
              bool plain = false, std::string part = {})
        : name(std::move(n)), l(left), t(top), r(right), b(bottom), flat(plain), partOf(std::move(part)) {}
    std::string name;
    std::int32_t l, t, r, b;
    // A plain patch (one colour) rather than a drawing.
    bool flat = false;
    // The picture this rectangle cuts a part of (it lies inside it), or
    // empty for a picture of its own.
    std::string partOf;
};

struct Page {
    std::vector<std::uint32_t> pixels;
    std::uint32_t width = 0, height = 0;
    std::uint32_t At(std::int32_t x, std::int32_t y) const {
        return pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
    }
};

Page LoadPage(const char* name) {
    Page page;
    page.pixels =
        test::ReadPng(test::SampleDataFolder() + "/textures/" + name + ".PNG", page.width, page.height);
    return page;
}

// Checks each rectangle shows something opaque and, unless flat, more than
// one colour (a shape, an edge or a frame, not a block of paint).
void ExpectDrawn(const Page& page, const std::vector<NamedRect>& rects) {
    ASSERT_EQ(page.width, 256u);
    ASSERT_EQ(page.height, 256u);
    for (const NamedRect& rect : rects) {
        std::int32_t opaque = 0;
        std::set<std::uint32_t> colours;
        for (std::int32_t y = rect.t; y < rect.b; ++y) {
            for (std::int32_t x = rect.l; x < rect.r; ++x) {
                const std::uint32_t c = page.At(x, y);
                if ((c >> 24) != 0) ++opaque;
                colours.insert((c >> 24) == 0 ? 0u : c);
            }
        }
        EXPECT_GT(opaque, 0) << rect.name << " is empty";
        if (!rect.flat) {
            EXPECT_GE(colours.size(), 2u) << rect.name << " is one flat colour";
        }
    }
}

std::vector<NamedRect> PageOneRects() {
    return {
        {"button A normal", 5, 168, 67, 195},
        {"button A focused", 5, 198, 67, 225},
        {"button A pressed", 5, 228, 67, 255},
        {"button B normal", 150, 16, 186, 49},
        {"button B focused", 150, 56, 186, 89},
        {"button B pressed", 150, 96, 186, 129},
        {"tick box", 152, 196, 181, 225},
        {"tick box focused", 152, 226, 181, 255},
        {"tick mark", 152, 166, 181, 195},
        {"select row normal", 61, 54, 143, 81},
        {"select row focused", 61, 14, 143, 41},
        {"select row pressed", 61, 94, 143, 121},
        {"tab other", 5, 6, 52, 44},
        {"tab unused", 5, 46, 52, 84},
        {"tab current", 5, 86, 52, 124},
        {"tab focus", 5, 126, 52, 164},
        {"tree header left", 186, 0, 208, 34},
        {"tree header right", 228, 0, 254, 34},
        {"tree row left", 186, 40, 208, 59},
        {"tree row middle", 210, 40, 226, 59, true},
        {"tree footer left", 186, 64, 208, 106},
        {"tree footer right", 228, 64, 254, 106},
        {"sub-menu arrow", 186, 110, 194, 124},
        {"scroll up", 196, 110, 207, 117},
        {"scroll down", 196, 120, 207, 127},
        {"highlight patch", 210, 110, 218, 118, true},
        {"hub decoration", 70, 125, 127, 180},
        {"list scroll arrow", 159, 4, 175, 12},
    };
}

// A texture rectangle of the code (texture units) in pixels.
NamedRect FromUnits(const char* name, const float (&r)[4]) {
    const auto px = [](float v) { return static_cast<std::int32_t>(v * 256.0f); };
    return NamedRect{name, px(r[0]), px(r[1]), px(r[2]), px(r[3])};
}

std::vector<NamedRect> PageTwoRects() {
    std::vector<NamedRect> rects = {
        {"yellow card", 2, 5, 15, 21},
        {"red card / suspension", 22, 5, 35, 21},
        {"injury", 42, 5, 55, 21},
        {"substitution", 82, 5, 95, 21},
        {"goal", 105, 0, 130, 25},
        {"transfer tag (euro)", 62, 5, 76, 22},
        {"transfer tag", 196, 5, 210, 22},
        {"event 18", 213, 1, 253, 21},
        {"event 55", 213, 24, 253, 44},
        {"event 56", 213, 47, 253, 67},
        {"events 57-59", 213, 68, 253, 88},
        {"event 64", 4, 5, 14, 20, false, "yellow card"},
        {"event 65", 23, 5, 34, 20, false, "red card / suspension"},
        {"event 66", 43, 7, 54, 18, false, "injury"},
        {"country 29", 1, 27, 64, 80},
        {"country 34", 66, 27, 129, 80},
        {"country 36", 131, 27, 194, 80},
        {"country 45", 1, 82, 64, 135},
        {"country 76", 66, 82, 129, 135},
        {"country 82", 131, 82, 194, 135},
        {"no country", 159, 178, 222, 231},
        {"hub pound", 211, 96, 244, 135},
        {"box 0", 1, 178, 78, 255},
        {"box 0 top-left", 1, 178, 31, 208, false, "box 0"},
        {"box 0 bottom-right", 34, 211, 78, 255, false, "box 0"},
        {"box 1", 81, 178, 158, 255},
        {"box 1 top-left", 81, 178, 111, 208, false, "box 1"},
        {"box 1 bottom-right", 114, 211, 158, 255, false, "box 1"},
        {"box 2 corner", 159, 234, 180, 255},
        {"small arrow left", 183, 237, 200, 255},
        {"small arrow right", 202, 237, 219, 255},
        {"formation marker frame", 224, 178, 254, 208},
        {"formation marker shirt", 224, 210, 254, 240},
        {"match marker backing", 169, 3, 191, 26},
        {"match marker trim", 131, 3, 150, 22},
        {"match marker body", 150, 3, 168, 22},
        FromUnits("drag shirt base", ui::kShirtBaseRect),
        FromUnits("drag shirt", ui::kShirtRect),
        FromUnits("drag shirt piece", ui::kShirtPieceRect),
    };
    // The large tree menu's hub icons, one per row.
    for (std::int32_t row = 0; row < 7; ++row) {
        const ui::TreePageRect r = ui::HubIconRect(row);
        rects.push_back({"hub " + std::to_string(row), r.x, r.y, r.x + r.w, r.y + r.h});
    }
    rects.push_back({"no picture", 248, 248, 256, 256});
    return rects;
}

std::vector<NamedRect> PageThreeRects() {
    std::vector<NamedRect> rects;
    for (std::int32_t id = 1; id <= ui::kFlagsPerRow * ui::kFlagRows; ++id) {
        const ui::TreePageRect r = ui::FlagRect(id);
        rects.push_back({"flag " + std::to_string(id), r.x, r.y, r.x + r.w, r.y + r.h});
    }
    return rects;
}

bool Overlap(const NamedRect& a, const NamedRect& b) {
    return a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b;
}
bool Inside(const NamedRect& part, const NamedRect& whole) {
    return part.l >= whole.l && part.t >= whole.t && part.r <= whole.r && part.b <= whole.b;
}

TEST(UiSampleArt, EveryWidgetPieceOfPageOneIsDrawn) {
    const Page page = LoadPage("PROGCTRL");
    ASSERT_FALSE(page.pixels.empty());
    ExpectDrawn(page, PageOneRects());
}

// A picture drawn over another (the drag picture's shirts once lay under the
// box designs, so a dragged player showed pieces of a box) is caught by
// name: the pictures of a page share no texel, and a rectangle that cuts a
// part of a picture lies inside it.
TEST(UiSampleArt, NoTwoPicturesOfAPageOverlap) {
    const std::vector<NamedRect> pages[3] = {PageOneRects(), PageTwoRects(), PageThreeRects()};
    for (std::size_t p = 0; p < 3; ++p) {
        const std::vector<NamedRect>& rects = pages[p];
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const NamedRect& a = rects[i];
            EXPECT_TRUE(a.l >= 0 && a.t >= 0 && a.r <= 256 && a.b <= 256 && a.l < a.r && a.t < a.b)
                << "page " << p + 1 << ": " << a.name;
            const std::string& pictureA = a.partOf.empty() ? a.name : a.partOf;
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const NamedRect& b = rects[j];
                const std::string& pictureB = b.partOf.empty() ? b.name : b.partOf;
                if (pictureA == pictureB) continue;
                EXPECT_FALSE(Overlap(a, b)) << "page " << p + 1 << ": " << a.name << " overlaps " << b.name;
            }
            if (a.partOf.empty()) continue;
            bool within = false;
            for (const NamedRect& whole : rects)
                within = within || (whole.name == a.partOf && whole.partOf.empty() && Inside(a, whole));
            EXPECT_TRUE(within) << "page " << p + 1 << ": " << a.name << " lies outside " << a.partOf;
        }
    }
}

TEST(UiSampleArt, EveryPictureOfPageTwoIsDrawnAndTheBlankCornerIsClear) {
    const Page page = LoadPage("KVPAGE2");
    ASSERT_FALSE(page.pixels.empty());
    std::vector<NamedRect> rects;
    for (const NamedRect& r : PageTwoRects())
        if (r.name != "no picture") rects.push_back(r);
    ExpectDrawn(page, rects);
    // The fields' "no picture": (248, 248)-(256, 256) fully transparent.
    for (std::int32_t y = 248; y < 256; ++y) {
        for (std::int32_t x = 248; x < 256; ++x) EXPECT_EQ(page.At(x, y) >> 24, 0u) << x << ", " << y;
    }
}

TEST(UiSampleArt, FlagPageHoldsAFlagInEachCountrysCell) {
    const Page page = LoadPage("FLAGPAGE");
    ASSERT_FALSE(page.pixels.empty());
    // Country n at column (n - 1) mod 10, row (n - 1) / 10, 25 x 15.
    ExpectDrawn(
        page,
        {{"country 1", 0, 0, 25, 15}, {"country 29", 200, 30, 225, 45}, {"country 82", 25, 120, 50, 135}});
}

}  // namespace
}  // namespace varnok
