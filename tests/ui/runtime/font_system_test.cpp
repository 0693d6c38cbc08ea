#include "ui/runtime/font_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine3d/core/texture.h"
#include "engine3d/world/material.h"
#include "tests/support/ui_device_session.h"
#include "ui/elements/sprite_batch.h"

namespace varnok::ui {
namespace {

// A fixture font "TEST" on a 64 x 32 page: 'X' 8 x 10 (the line height),
// 'A' 6 wide, ' ' 4 wide, 'B' 8 wide; line size 12.
constexpr const char* kMetrics =
    "Test font\n"
    "made in code\n"
    "12\n"
    "88 0 0 8 10\n"
    "65 8 0 14 10\n"
    "32 14 0 18 10\n"
    "66 18 0 26 10\n";

class FontSystemTest : public test::UIDeviceSession {
protected:
    void SetUp() override {
        UIDeviceSession::SetUp();
        Put("fonts/TEST.MET", test::Bytes(kMetrics, kMetrics + std::strlen(kMetrics)));
        Put("fonts/TEST.PNG", test::SolidPng(64, 32, 255, 255, 255));
        fonts_.Clear();
        ASSERT_EQ(fonts_.Open(0, nullptr, &CreateTextureFromPngMemory, 640, 512, 25), kFontOk);
        fonts_.SetFolder("fonts");
    }
    void TearDown() override {
        fonts_.Clear();
        UIDeviceSession::TearDown();
    }
    cUI_Font* AddLoaded(const char* name, std::int32_t id) {
        const std::int32_t slot = fonts_.AddFont(name, id);
        if (slot < 1) return nullptr;
        cUI_Font* font = fonts_.Font(slot);
        return font && font->LoadPage() == kFontOk ? font : nullptr;
    }
    cUI_SpriteBatch& Batch() { return system_->SpriteBatch(); }

    cUI_FontSystem fonts_;
};

TEST_F(FontSystemTest, OpenRefusesCapacitiesOutsideOneToHundredAndAMissingImageFunction) {
    cUI_FontSystem other;
    EXPECT_EQ(other.Open(0, nullptr, &CreateTextureFromPngMemory, 640, 512, 0), kFontBadArgs);
    EXPECT_EQ(other.Open(0, nullptr, &CreateTextureFromPngMemory, 640, 512, 101), kFontBadArgs);
    EXPECT_EQ(other.Open(0, nullptr, nullptr, 640, 512, 25), kFontBadArgs);
    EXPECT_FALSE(other.IsReady());
    EXPECT_EQ(other.Open(0, nullptr, &CreateTextureFromPngMemory, 800, 600, 100), kFontOk);
    EXPECT_TRUE(other.IsReady());
    EXPECT_EQ(other.SlotCount(), 101);
    other.Clear();
    EXPECT_FALSE(other.IsReady());
    EXPECT_EQ(other.ScreenWidth(), 640.0f);
    EXPECT_EQ(other.Folder(), ".\\");
}

TEST_F(FontSystemTest, SameNameAndIdShareASlotAndAFailedSetUpStaysInItsSlot) {
    EXPECT_EQ(fonts_.AddFont("test", 22), 1);
    EXPECT_EQ(fonts_.AddFont("TEST", 22), 1);  // the name compares without case
    EXPECT_EQ(fonts_.AddFont("TEST", 30), 2);  // another id is another font
    EXPECT_EQ(fonts_.Font(1)->Name(), "TEST");
    EXPECT_EQ(fonts_.Font(1)->LineSize(), 12.0f);
    EXPECT_EQ(fonts_.AddFont("missing", 12), kNoIndex);
    ASSERT_NE(fonts_.Font(3), nullptr);
    EXPECT_EQ(fonts_.AddFont("", 12), kNoIndex);
    EXPECT_EQ(fonts_.AddFont(nullptr, 12), kNoIndex);
    // The missing font's page fails the page load with 23.
    EXPECT_EQ(fonts_.LoadAllPages(), kFontFileMissing);
    ASSERT_NE(fonts_.Font(1)->PageTexture(), nullptr);
    EXPECT_EQ(fonts_.Font(1)->PageWidth(), 64.0f);
    // Texture coordinates after the page: 'A' from 8/64 to 14/64.
    EXPECT_FLOAT_EQ(fonts_.Font(1)->Metrics().Glyph('A').x0, 0.125f);
    EXPECT_FLOAT_EQ(fonts_.Font(1)->Metrics().Glyph('A').x1, 0.21875f);
}

TEST_F(FontSystemTest, SpacesAndUndefinedBytesAddNoQuadsButWidth) {
    cUI_Font* font = AddLoaded("TEST", 22);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetStringWidth("  "), 8.0f);
    EXPECT_EQ(font->GetStringWidth(""), 0.0f);
    // Byte 1 has no glyph: it measures as a space...
    EXPECT_EQ(font->GetStringWidth("A\x01"), 10.0f);
    Batch().Clear();
    EXPECT_EQ(font->DrawGlyphs("  ", 0, Colour4{}), 0);
    // ... but draws nothing and does not move the pen.
    EXPECT_EQ(font->DrawGlyphs("A\x01"
                               "B",
                               0, Colour4{}),
              2);
    ASSERT_EQ(Batch().Count(), 2);
    EXPECT_EQ(Batch().Quad(1).x, 6.0f);
    EXPECT_EQ(Batch().Quad(1).y, -10.0f);  // top = y - line height
    EXPECT_EQ(Batch().Quad(0).continuesPrevious, 0u);
    EXPECT_EQ(Batch().Quad(1).continuesPrevious, 1u);
    EXPECT_EQ(Batch().Quad(1).flags, SpriteQuad::kShadow | SpriteQuad::kTopLeft);
}

TEST_F(FontSystemTest, UnderlineHeightAndShiftFollowTheFontId) {
    struct Case {
        std::int32_t id;
        float height;
        // truncate(shift + line size) + 0.0009765625 for line size 12: the
        // line at the foot of the glyphs (which stand from -12 to 0), under
        // the text rather than through its capitals.
        float centreY;
    };
    const Case cases[] = {
        {22, 1, 2.0f + 0.0009765625f},
        {30, 2, 2.0f + 0.0009765625f},
        {17, 2, 1.0f + 0.0009765625f},
        {12, 2, 0.0f + 0.0009765625f},
    };
    for (const Case& c : cases) {
        cUI_Font* font = AddLoaded("TEST", c.id);
        ASSERT_NE(font, nullptr);
        Batch().Clear();
        font->DrawString("AB", Colour4{10, 20, 30, 40}, kFontStyleUnderline, nullptr, nullptr, nullptr,
                         false);
        ASSERT_EQ(Batch().Count(), 3) << c.id;
        const SpriteQuad& line = Batch().Quad(2);
        EXPECT_EQ(line.height, c.height) << c.id;
        EXPECT_EQ(line.width, 14.0f) << c.id;
        EXPECT_FLOAT_EQ(line.x, 7.0f + 0.00078125f) << c.id;
        EXPECT_FLOAT_EQ(line.y, c.centreY) << c.id;
        EXPECT_EQ(line.texture, nullptr);
        EXPECT_EQ(line.corners[0], (Colour4{10, 20, 30, 40}));
    }
}

TEST_F(FontSystemTest, BoxStyleDarkensTheTextAndShadowsTurnWhite) {
    cUI_Font* font = AddLoaded("TEST", 22);
    ASSERT_NE(font, nullptr);
    Batch().Clear();
    const FontShadow shadow{2, 3};
    const Colour4 shadowColour{1, 2, 3, 255};
    const Colour4 box{255, 255, 0, 128};
    font->DrawString("A", Colour4{200, 100, 50, 77}, kFontStyleBox | kFontStyleShadow, &shadow, &shadowColour,
                     &box, false);
    // Box first, then the glyph's shadow and the glyph.
    ASSERT_EQ(Batch().Count(), 3);
    EXPECT_EQ(Batch().Quad(0).corners[0], box);
    EXPECT_EQ(Batch().Quad(1).corners[0], (Colour4{255, 255, 255, 77}));
    EXPECT_EQ(Batch().Quad(1).x, 2.0f);
    EXPECT_EQ(Batch().Quad(2).corners[0], (Colour4{0, 0, 0, 77}));
}

TEST_F(FontSystemTest, RightJustifiedWrappedLinesEndAtTheRectanglesRightEdge) {
    cUI_Font* font = AddLoaded("TEST", 22);
    ASSERT_NE(font, nullptr);
    Batch().Clear();
    // "AB AB" is 32 wide, more than 30: three lines "AB", each 14 wide.
    const float rect[4] = {100, 0, 30, 100};
    font->DrawWrappedText("AB AB AB", 2, rect, Colour4{}, 0, nullptr, nullptr, false);
    ASSERT_EQ(Batch().Count(), 6);
    for (std::int32_t i = 0; i < 6; i += 2) {
        const SpriteQuad& b = Batch().Quad(i + 1);
        EXPECT_EQ(b.x + b.width, 130.0f) << i;
        EXPECT_EQ(Batch().Quad(i).x, 116.0f) << i;
    }
    // Drawn from the last line up: line k's top at k x 10 - 100.
    EXPECT_EQ(Batch().Quad(0).y, -80.0f);
    EXPECT_EQ(Batch().Quad(4).y, -100.0f);
    EXPECT_EQ(font->xOffset, 0.0f);
    // Centred: each line's middle on the rectangle's.
    Batch().Clear();
    font->DrawWrappedText("AB AB AB", 1, rect, Colour4{}, 0, nullptr, nullptr, false);
    EXPECT_EQ(Batch().Quad(0).x, 108.0f);
}

TEST_F(FontSystemTest, ReleasingMaterialsDropsOnlyTheFontsOwnReference) {
    cUI_Font* font = AddLoaded("TEST", 22);
    ASSERT_NE(font, nullptr);
    engine::Material* material = font->MaterialAt(0);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->texture, font->PageTexture());
    // Something drawn with the font still holds the material.
    engine::AddMaterialReference(material);
    const std::int16_t before = material->referenceCount;
    font->ReleaseMaterials();
    EXPECT_EQ(font->MaterialAt(0), nullptr);
    EXPECT_EQ(material->referenceCount, before - 1);
    ASSERT_NE(material->texture, nullptr);
    EXPECT_NE(material->texture->raster, nullptr);
    engine::ReleaseMaterial(material);
}

}  // namespace
}  // namespace varnok::ui
