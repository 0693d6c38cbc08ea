// The visible element kinds: text, texture, background and camera.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/output_hooks.h"
#include "engine3d/core/camera.h"
#include "engine3d/core/raster.h"
#include "tests/support/ui_device_session.h"
#include "ui/elements/background.h"
#include "ui/elements/camera.h"
#include "ui/elements/text.h"
#include "ui/elements/texture.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_loader.h"

namespace varnok::ui {
namespace {

// Gives the tile name, or "refused" when GetTileName answers false. The buffer starts as
// "unchanged", so a call that succeeds without writing a name can be told apart from one that
// writes an empty name, which the coded test below expects.
std::string Tile(cUI_BG& bg, std::int32_t n) {
    char name[64] = "unchanged";
    return bg.GetTileName(name, sizeof name, n) ? std::string(name) : std::string("refused");
}

// The folder and the extension are dropped and the number at the end of the file name gives way to
// the tile number: "menus\Pitch1.png" with tile 5 gives "Pitch5". Tiles run from 1 to 5, so 0 and
// 6 are the first refused number on either side.
TEST(BackgroundTiles, PlainNamesFollowTheResourceFile) {
    cUI_BG bg;
    bg.SetResourceName("menus\\Pitch1.png");
    EXPECT_EQ(Tile(bg, 1), "Pitch1");
    EXPECT_EQ(Tile(bg, 5), "Pitch5");
    EXPECT_EQ(Tile(bg, 0), "refused");
    EXPECT_EQ(Tile(bg, 6), "refused");
    cUI_BG unnamed;  // "Not Defined" has no '.'
    EXPECT_EQ(Tile(unnamed, 1), "refused");
}

TEST(BackgroundTiles, CodedNamesUseOneVarietyAndWhiteWithoutAUserClub) {
    cUI_BG bg;
    bg.bgFlags = cUI_BG::kCoded;
    bg.SetCodedFilename("bg\\stad_*.png");
    bg.varieties = 3;
    // The first name settles varietyIndex, so this call has to come before the index is read. Any
    // value from 1 to 3 is accepted, and the expected names are built from the one found: index 2
    // gives "stad_2_Whi1".
    const std::string first = Tile(bg, 1);
    ASSERT_GE(bg.varietyIndex, 1);
    ASSERT_LE(bg.varietyIndex, 3);
    const std::string v = std::to_string(bg.varietyIndex);
    EXPECT_EQ(first, "stad_" + v + "_Whi1");
    EXPECT_EQ(Tile(bg, 4), "stad_" + v + "_Whi4");  // the variety is kept
    // Without '*' the name stays empty, though the answer is 1.
    bg.SetCodedFilename("plain.png");
    EXPECT_EQ(Tile(bg, 2), "");
}

TEST(BackgroundTiles, VarietyCountZeroInCodedModeCountsAsOne) {
    cUI_BG bg;
    bg.bgFlags = cUI_BG::kCoded;
    // This name has neither a folder nor an extension, and '*' is still replaced.
    bg.SetCodedFilename("club_*");
    bg.varieties = 0;
    EXPECT_EQ(Tile(bg, 3), "club_1_Whi3");
    EXPECT_EQ(bg.varietyIndex, 1);
}

TEST(BackgroundGradient, CornersAndCentreMixEachByte) {
    cUI_Gradient g;
    // Corner order is top left, top right, bottom left, bottom right, as the four corner checks
    // below show. The last corner alone has alpha 0, so the centre's alpha is 3 x 255 / 4 =
    // 191.25, which rounds to 191.
    g.corners = {Colour4{255, 0, 0, 255}, Colour4{0, 255, 0, 255}, Colour4{0, 0, 255, 255},
                 Colour4{255, 255, 255, 0}};
    EXPECT_EQ(g.At(0, 0), (Colour4{255, 0, 0, 255}));
    EXPECT_EQ(g.At(640, 0), (Colour4{0, 255, 0, 255}));
    EXPECT_EQ(g.At(0, 512), (Colour4{0, 0, 255, 255}));
    EXPECT_EQ(g.At(640, 512), (Colour4{255, 255, 255, 0}));
    // The centre: a quarter of each corner, 127.5 + 0.5 truncated.
    EXPECT_EQ(g.At(320, 256), (Colour4{128, 128, 128, 191}));
}

// Keys typed in turn into a committer text: a table of sequences.
TEST(TextKeyboard, KeysTypeIntoTheCommitterUpToItsLimit) {
    struct Case {
        const char* name;
        std::int32_t totalChars;
        std::vector<const char*> keys;
        std::vector<const char*> after;  // the committer's text after each key ("" for none)
    };
    // "_" types a space and "<<" removes the last character. A key that is too long for the room
    // left is cut, not refused: with a limit of 2, "X" followed by "ABC" gives "XA".
    const Case cases[] = {
        {"letters_space_and_back", 3, {"A", "B", "_", "<<"}, {"A", "AB", "AB ", "AB"}},
        {"back_as_first_key_clears", 10, {"<<"}, {""}},
        {"cut_at_total_chars", 2, {"X", "ABC"}, {"X", "XA"}},
        {"space_first", 5, {"_", "Q"}, {" ", " Q"}},
    };
    for (const Case& c : cases) {
        cUI_Scene scene;
        auto* target = new cUI_Text();
        target->SetIdWord(MakeIdWord(kKindText, 1));
        target->SetTotalChars(c.totalChars);
        // The first key replaces this text instead of adding to it: "A" gives "A", not "oldA", and
        // "<<" as first key leaves nothing.
        target->SetString("old");
        target->scene = &scene;
        scene.Elements().Append(target);
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            auto* key = new cUI_Text();
            // Key ids start at 10 to stay clear of the target's id 1, because a key names its
            // committer by id word and not by pointer.
            key->SetIdWord(MakeIdWord(kKindText, static_cast<std::uint32_t>(10 + i)));
            key->SetString(c.keys[i]);
            key->committer = target->IdWord();
            key->scene = &scene;
            scene.Elements().Append(key);
            ASSERT_EQ(key->CommitKey(), 1) << c.name;
            // An emptied text is a null pointer, not "", so it is mapped to "" before the
            // comparison.
            EXPECT_STREQ(target->GetText() ? target->GetText() : "", c.after[i]) << c.name << " key " << i;
        }
    }
}

TEST(TextKeyboard, AKeyWithoutATextCommitterChangesNothing) {
    cUI_Scene scene;
    auto* key = new cUI_Text();
    key->SetString("A");
    key->committer = MakeIdWord(kKindTexture, 4);  // not a text element
    key->scene = &scene;
    scene.Elements().Append(key);
    EXPECT_EQ(key->CommitKey(), 0);
}

TEST(TextString, NullOrEmptyLeavesNoText) {
    cUI_Text text;
    EXPECT_EQ(text.SetString("Hello"), 1);
    // An empty string answers 0 but still takes effect: it removes the "Hello" set before.
    EXPECT_EQ(text.SetString(""), 0);
    EXPECT_EQ(text.GetText(), nullptr);
    EXPECT_EQ(text.SetString(nullptr), 0);
    // Display styles 1 and 2 keep the text but draw nothing.
    text.SetString("Kept");
    text.SetDisplayStyle(1);
    EXPECT_STREQ(text.GetText(), "Kept");
    EXPECT_EQ(text.Rebuild(-1), 1);
}

TEST(TextureIcons, ValuesWithoutANameAndOutsideThePages) {
    cUI_Texture t;
    // Value 0 is accepted and leaves no texture, while 12 is turned down and the page number stays
    // 0.
    EXPECT_EQ(t.SetDataIcon(0, nullptr, nullptr), 1);
    EXPECT_EQ(t.Texture(), nullptr);
    EXPECT_EQ(t.SetDataIcon(12, nullptr, nullptr), 0);
    EXPECT_EQ(t.PageNumber(), 0);
    EXPECT_EQ(t.Rebuild(-1), 1);
    EXPECT_EQ(t.Rebuild(3), 0);  // no picture: nothing drawn
}

// Every field of the three kinds' binary forms survives the scene writer
// and loader.
TEST(VisibleKindsBinary, WrittenScenesLoadBackTheSame) {
    cUI_Scene scene;
    auto* bg = new cUI_BG();
    bg->SetIdWord(MakeIdWord(kKindBackground, 1));
    bg->varieties = 4;
    bg->bgFlags = cUI_BG::kCoded | cUI_BG::kJustWhite;
    // 24 characters, so the 15 that are written end before the '*'.
    bg->SetCodedFilename("a_very_long_coded_name_*");
    auto* pic = new cUI_Texture();
    pic->SetIdWord(MakeIdWord(kKindTexture, 2));
    pic->uv = {0.25f, 0.5f, 0.75f, 1.0f};
    // Only one of the two flips is set, so a loader that swapped them would fail the checks below.
    pic->SetFlipY(true);
    auto* text = new cUI_Text();
    text->SetIdWord(MakeIdWord(kKindText, 3));
    text->SetString(std::string(200, 'w').c_str());
    text->SetFontIndex(3);
    text->SetJustification(2);
    text->SetDisplayStyle(0);
    text->SetUnderline(true);
    text->SetShadow(false);
    text->shadowX = -2.5f;
    text->shadowColour = Colour4{1, 2, 3, 4};
    text->committer = MakeIdWord(kKindText, 9);
    // 700 does not fit in one byte; a field cut to 8 bits would come back as 188.
    text->SetTotalChars(700);
    text->SetForceUpper(true);
    for (cUI_Element* e : std::vector<cUI_Element*>{bg, pic, text}) scene.Elements().Append(e);
    cUI_Scene loaded;
    ASSERT_EQ(LoadSceneImage(loaded, WriteSceneImage(scene)), 1);
    auto* bg2 = dynamic_cast<cUI_BG*>(loaded.FindElementById(bg->IdWord()));
    auto* pic2 = dynamic_cast<cUI_Texture*>(loaded.FindElementById(pic->IdWord()));
    auto* text2 = dynamic_cast<cUI_Text*>(loaded.FindElementById(text->IdWord()));
    // A cast gives null both for a missing id and for an element loaded as another kind, so this
    // check has to precede every use of the three pointers.
    ASSERT_TRUE(bg2 && pic2 && text2);
    EXPECT_EQ(bg2->varieties, 4);
    EXPECT_EQ(bg2->bgFlags, cUI_BG::kCoded | cUI_BG::kJustWhite);
    EXPECT_EQ(bg2->CodedFilename(), "a_very_long_cod");  // written with at most 15 characters
    EXPECT_EQ(pic2->uv, pic->uv);
    EXPECT_TRUE(pic2->GetFlipY());
    EXPECT_FALSE(pic2->GetFlipX());
    // 128 bytes with the terminator (upper-casing goes through the character
    // map, which this test does not load).
    EXPECT_EQ(std::string(text2->GetText()), std::string(127, 'w'));
    EXPECT_EQ(text2->FontIndex(), 3);
    EXPECT_EQ(text2->Justification(), 2);
    EXPECT_EQ(text2->DisplayStyle(), 0);
    EXPECT_TRUE(text2->Underline());
    EXPECT_FALSE(text2->Shadow());
    EXPECT_EQ(text2->shadowX, -2.5f);
    EXPECT_EQ(text2->shadowColour, (Colour4{1, 2, 3, 4}));
    EXPECT_EQ(text2->committer, text->committer);
    EXPECT_EQ(text2->TotalChars(), 700);
    EXPECT_TRUE(text2->ForceUpper());
}

std::vector<std::string> g_lines;
// The hook is handed nothing but the text, so the lines are gathered in a global that the test
// clears first. A null text still counts as one line.
void Capture(const char* text) {
    g_lines.emplace_back(text ? text : "");
}

using CameraElementTest = test::UIDeviceSession;

TEST_F(CameraElementTest, NewCameraHas640By512RastersAndClipDistances) {
    g_lines.clear();
    OutputHook saved = DebugOutputHook;
    // The line is written while the camera is constructed, so the hook must be in place before
    // that. It is put back before the first ASSERT, which would leave the test early and keep
    // Capture installed for later tests.
    DebugOutputHook = Capture;
    cUI_Camera camera;
    DebugOutputHook = saved;
    ASSERT_EQ(g_lines.size(), 1u);
    // Position 0 means the line starts with this text; whatever follows it is not checked.
    EXPECT_EQ(g_lines[0].rfind("Trying Screen X = ", 0), 0u);
    engine::EngineCamera* c = camera.EngineCamera();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->frameBuffer, nullptr);
    EXPECT_EQ(c->frameBuffer->width, 640);
    EXPECT_EQ(c->frameBuffer->height, 512);
    EXPECT_EQ(c->zBuffer->width, 640);
    EXPECT_FLOAT_EQ(c->nearPlane, 0.1f);
    EXPECT_FLOAT_EQ(c->farPlane, 250.0f);
    // The view window holds half the raster size: 640 / 2 and 512 / 2.
    EXPECT_EQ(c->viewWindow[0], 320.0f);
    EXPECT_EQ(c->viewWindow[1], 256.0f);
    // Asking for 800 x 600 changes neither the rasters nor the view size.
    camera.ResizeRasters(800, 600, 0, 0);
    EXPECT_EQ(c->frameBuffer->width, 640);
    EXPECT_EQ(camera.ViewWidth(), 640.0f);
    EXPECT_EQ(camera.ViewHeight(), 512.0f);
}

TEST_F(CameraElementTest, CloneHasItsOwnEngineCameraWithDefaults) {
    cUI_Camera camera;
    // The clone takes over the element's width of 77 but not this view size, which is back at 640
    // in the copy.
    camera.SetViewSize(320, 200);
    camera.SetWidth(77);
    std::unique_ptr<cUI_Element> copy(camera.Clone());
    auto* clone = dynamic_cast<cUI_Camera*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->EngineCamera(), camera.EngineCamera());
    EXPECT_EQ(clone->GetWidth(), 77.0f);
    EXPECT_EQ(clone->ViewWidth(), 640.0f);
}

}  // namespace
}  // namespace varnok::ui
