#pragma once
// Bitmap fonts and the font system.
//
// A font (cUI_Font) is one page picture holding every glyph
// ("<folder>\<NAME>.PNG") and a metrics file giving each glyph's
// rectangle on it ("<folder>\<NAME>.MET"). Text is drawn by adding one textured quad per
// glyph to the UI's sprite batch, which turns a whole string into one
// object: single lines (with an underline, a background box and a drop
// shadow) and word-wrapped blocks laid out in a rectangle.
//
// The font system (cUI_FontSystem) is the table of fonts the UI sets up at
// start; elements name a font by its slot. Fonts keep one reference of
// their own on their page materials and drop only that reference.
//
// Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/world_table.h"
#include "ui/elements/element.h"
#include "ui/elements/font_metrics.h"

namespace varnok {
class WadArchive;
}
namespace varnok::engine {
struct Clump;
struct EngineTexture;
struct EngineTextureDictionary;
struct Material;
}  // namespace varnok::engine

namespace varnok::ui {

class cUI_FontSystem;
class cUI_SpriteBatch;

// Result codes of the font system.
inline constexpr std::int32_t kFontOk = 0;
inline constexpr std::int32_t kFontBadArgs = 4;
inline constexpr std::int32_t kFontFileMissing = 23;

// Style bits of a drawing.
inline constexpr std::uint32_t kFontStyleUnderline = 1u << 0;
inline constexpr std::uint32_t kFontStyleBox = 1u << 1;
inline constexpr std::uint32_t kFontStyleShadow = 1u << 2;
inline constexpr std::uint32_t kFontStyleDark = 1u << 3;

// Turns PNG bytes in memory into a texture (name, dictionary mode); null on failure.
using FontImageToTexture = engine::EngineTexture* (*)(const std::uint8_t* data, std::size_t size,
                                                      const char* name, std::int32_t dictionaryMode);

struct FontShadow {
    float x = 1, y = 1;
};

class cUI_Font {
public:
    cUI_Font() = default;
    ~cUI_Font();
    cUI_Font(const cUI_Font&) = delete;
    cUI_Font& operator=(const cUI_Font&) = delete;

    // 4 when an argument is null or empty; 23 when the metrics file is
    // missing or malformed; else 0 (name and folder kept upper-cased).
    std::int32_t Setup(cUI_FontSystem* owner, const char* folder, const char* name, std::int32_t id);
    // Loads the page picture and turns the glyph rectangles into texture
    // coordinates; 4 without name or folder, 23 when the page is missing or
    // does not decode. New page materials replace the old ones.
    std::int32_t LoadPage();
    // Drops the font's own reference on each page material.
    void ReleaseMaterials();

    // The sum of the glyph widths (the space's for bytes without a glyph).
    float GetStringWidth(const char* text) const;

    // One line at y = 0 with the style's box, underline and shadows. With
    // `batch` the sprite batch is begun and flushed and the object returned
    // (the caller owns it); otherwise the quads stay in the batch and null.
    engine::Clump* DrawString(const char* text, Colour4 colour, std::uint32_t style, const FontShadow* shadow,
                              const Colour4* shadowColour, const Colour4* boxColour, bool batch);
    // The text word-wrapped into the rectangle (x, y, width, height);
    // justification 1 centres, 2 aligns right, anything else left. With the
    // box style and a box colour every line stands in its box, as a single
    // line does (the focus of a wrapped text shows so).
    engine::Clump* DrawWrappedText(const char* text, std::int32_t justification, const float* rectangle,
                                   Colour4 colour, std::uint32_t style, const FontShadow* shadow,
                                   const Colour4* shadowColour, bool batch,
                                   const Colour4* boxColour = nullptr);
    // The glyph quads of one line, `scale` times their size (the line's
    // foot stays at y) and `widthScale` times their width again (a number
    // narrowed to stand on a small shirt); the number of quads added.
    std::int32_t DrawGlyphs(const char* text, float y, Colour4 colour, float scale = 1.0f,
                            float widthScale = 1.0f);

    const std::string& Name() const { return name_; }
    const std::string& Folder() const { return folder_; }
    std::int32_t Id() const { return id_; }
    const cUI_Font_Metrics& Metrics() const { return metrics_; }
    engine::EngineTexture* PageTexture() const { return page_; }
    float PageWidth() const { return pageWidth_; }
    // The metrics' size value.
    float LineSize() const { return lineSize_; }
    // The height of the glyph for 'X'.
    float LineHeight() const { return metrics_.Glyph('X').height; }
    engine::Material* MaterialAt(int i) const { return materials_[static_cast<std::size_t>(i & 1)]; }
    float xOffset = 0;
    float yOffset = 0;

private:
    void AddUnderline(float stringWidth, Colour4 colour);
    void AddBox(float stringWidth, Colour4 colour);
    void AddShadows(std::uint32_t style, const FontShadow* shadow, const Colour4* shadowColour,
                    Colour4 colour);
    cUI_SpriteBatch& Batch() const;

    std::string name_;
    std::string folder_;
    cUI_Font_Metrics metrics_;
    engine::EngineTexture* page_ = nullptr;
    cUI_FontSystem* owner_ = nullptr;
    float pageWidth_ = 0;
    float pageHeight_ = 0;
    float lineSize_ = 0;
    std::int32_t id_ = 0;
    std::array<engine::Material*, 2> materials_{};
};

class cUI_FontSystem : public WorldTable<cUI_Font> {
public:
    static constexpr const char* kTableName = "Font System";
    static constexpr std::uint32_t kReady = 1;

    cUI_FontSystem();
    ~cUI_FontSystem() override;

    // 0, or 4 for a capacity outside 1..100, a null function, a table or
    // dictionary that cannot be made. The archive may be null: files are
    // then read loose from the data root.
    std::int32_t Open(std::int32_t unused, WadArchive* archive, FontImageToTexture imageToTexture,
                      float width, float height, std::int32_t capacity);
    void SetScreenSize(float width, float height);
    // The font's slot (an existing one of that name and id, else a new one
    // in the first free slot); -999 for no name, a full table or a failed set-up.
    std::int32_t AddFont(const char* name, std::int32_t id);
    std::int32_t FindFont(const char* name, std::int32_t id) const;
    // Every font's page in slot order with the system's dictionary current;
    // 23 at the first failure, else 0.
    std::int32_t LoadAllPages();
    // Deletes every font and returns to the cleared state.
    void Clear() override;

    // The font in that slot, or null.
    cUI_Font* Font(std::int32_t slot) const { return GetItem(slot); }

    void SetFolder(const char* folder);
    const std::string& Folder() const { return folder_; }
    WadArchive* Archive() const { return archive_; }
    FontImageToTexture ImageToTexture() const { return imageToTexture_; }
    engine::EngineTextureDictionary* Dictionary() const { return dictionary_; }
    bool IsReady() const { return (flags_ & kReady) != 0; }
    float ScreenWidth() const { return width_; }
    float ScreenHeight() const { return height_; }
    // The most bytes a font's page picture can take: a page of at most
    // 4096 x 4096 pixels (the largest the font tool makes) at up to 8 bytes a
    // pixel, each row with its filter byte, stored uncompressed, and a
    // sixteenth more for the picture file's framing.
    static constexpr std::size_t kMaxPageSide = 4096;
    static constexpr std::size_t kMaxPageFileBytes = kMaxPageSide * (kMaxPageSide * 8 + 1) / 16 * 17;
    // Loads a whole font file (loose first, then the archive) of at most
    // `maxBytes` bytes (what its format holds); false when absent or longer.
    bool LoadBytes(const char* path, std::size_t maxBytes, std::unique_ptr<std::uint8_t[]>& data,
                   std::int32_t& size) const;
    // The sprite batch the fonts draw into (the UI system's, else the system's own).
    cUI_SpriteBatch& Batch();

private:
    void ResetState();

    std::uint32_t flags_ = 0;
    std::string folder_ = ".\\";
    WadArchive* archive_ = nullptr;
    engine::EngineTextureDictionary* dictionary_ = nullptr;
    FontImageToTexture imageToTexture_ = nullptr;
    float width_ = 640, height_ = 512, halfWidth_ = 320, halfHeight_ = 256;
    float recipWidth_ = 0.0015625f, recipHeight_ = 0.001953125f;
    std::unique_ptr<cUI_SpriteBatch> ownBatch_;
};

}  // namespace varnok::ui
