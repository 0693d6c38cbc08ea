/*
 * Keeps the process-wide font settings and turns strings into toolkit drawing. Opening fills one
 * store with the default path, a reusable quad index table, a texture dictionary and the reader
 * hook, and closing resets it. Both renderers and the width measurement walk a string through the
 * same glyph iterator, so they agree on which codes count. The bitmap renderer batches quads in
 * the toolkit's shared vertex buffer and flushes them under one matrix, while the outline renderer
 * strokes each glyph's path and moves the transform along.
 */
#include "engine3d/world/toolkit_2d_font.h"

#include <cstring>
#include <new>

#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/im3d.h"
#include "engine3d/world/toolkit_2d_internal.h"

namespace varnok::engine {

namespace {

// Quad vertices are bottom-left, top-left, bottom-right, top-right.
constexpr std::int32_t kQuadIndices = 6;
constexpr std::uint32_t kQuadDrawFlags = kIm3DTextured | kIm3DNoClip;

// The member defaults describe the closed state, so assigning a fresh FontStore is the complete
// reset used by both opening and closing.
struct FontStore {
    bool open = false;
    char path[kFont2DPathChars + 1] = {};
    std::uint16_t quadIndices[kFont2DQuadsPerBatch * kQuadIndices] = {};
    EngineTextureDictionary* dictionary = nullptr;
    Font2DReader reader = nullptr;
};

FontStore g_fonts;

// The next code of a string; 0 at its end. Wide strings end with a 16-bit 0.
std::uint32_t NextCode(const unsigned char*& p, bool wide) {
    std::uint32_t code = p[0];
    if (wide) {
        // Both bytes must be zero to end a wide string: bytes 00 01 are code 0x100, not an end.
        // The pointer stays on the terminator, so a further call returns 0 again.
        if (code == 0 && p[1] == 0) return 0;
        code |= static_cast<std::uint32_t>(p[1]) << 8;
        p += 2;
        return code;
    }
    if (code != 0) ++p;
    return code;
}

// Calls visit(glyph) for every glyph of the string, in order.
template <typename Visit>
void ForEachGlyph(const Font2D* font, const char* string, Visit visit) {
    const bool wide = (font->flags & kFont2DWideCodes) != 0;
    const auto* p = reinterpret_cast<const unsigned char*>(string);
    for (std::uint32_t code = NextCode(p, wide); code != 0; code = NextCode(p, wide)) {
        // A code without a glyph is passed over entirely, so it adds neither advance nor spacing
        // to a width or a drawn string.
        const std::int32_t index = Font2DGlyphIndex(font, code);
        if (index >= 0) visit(font->glyphs[static_cast<std::size_t>(index)]);
    }
}

// Draws the first `quads` quads of the shared buffer, four vertices each, and does nothing for an
// empty batch. If the transform step reports failure the batch is dropped.
void DrawQuads(std::int32_t quads, const EngineMatrix* matrix) {
    if (quads <= 0) return;
    Im3DVertex* buffer = toolkit2d::SharedVertices();
    if (!Im3DTransformVertices(buffer, quads * 4, matrix, kQuadDrawFlags)) return;
    Im3DDrawIndexed(kIm3DTriangleList, g_fonts.quadIndices, quads * kQuadIndices);
    Im3DFinish();
}

void SetVertex(Im3DVertex& v, float x, float y, std::uint32_t colour, float u, float vCoord) {
    v.x = x;
    v.y = y;
    v.z = toolkit2d::LayerDepth();
    v.colour = colour;
    v.u = u;
    v.v = vCoord;
}

}  // namespace

namespace toolkit2d {

EngineTextureDictionary* FontDictionary() {
    return g_fonts.dictionary;
}

}  // namespace toolkit2d

bool Open2DFonts() {
    if (g_fonts.open) Close2DFonts();
    g_fonts = FontStore{};
    std::strcpy(g_fonts.path, kFont2DDefaultPath);
    // The indices never change, so they are built once for a full batch. Each quad becomes two
    // triangles sharing the bottom-left to top-right diagonal: for k = 1, base is 4 and the
    // indices are 4, 6, 7 and 4, 7, 5.
    for (std::int32_t k = 0; k < kFont2DQuadsPerBatch; ++k) {
        const auto base = static_cast<std::uint16_t>(4 * k);
        const std::uint16_t quad[kQuadIndices] = {
            base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3),
            base, static_cast<std::uint16_t>(base + 3), static_cast<std::uint16_t>(base + 1)};
        std::memcpy(&g_fonts.quadIndices[k * kQuadIndices], quad, sizeof quad);
    }
    // Without a texture module there is no dictionary: bitmap fonts then fail to read.
    g_fonts.dictionary = TextureDictionaryCreate();
    g_fonts.reader = ReadFont2D;
    g_fonts.open = true;
    return true;
}

void Close2DFonts() {
    if (!g_fonts.open) return;
    if (g_fonts.dictionary) {
        // The dictionary must stop being the current one before it is destroyed, or the engine
        // would keep a dangling pointer to it.
        if (GetCurrentTextureDictionary() == g_fonts.dictionary) SetCurrentTextureDictionary(nullptr);
        TextureDictionaryDestroy(g_fonts.dictionary);
    }
    g_fonts = FontStore{};
}

bool Set2DFontPath(const char* path) {
    // The limit leaves room for the terminator: 80 characters fill the 81-byte array exactly.
    if (!g_fonts.open || !path || std::strlen(path) > kFont2DPathChars) return false;
    std::strcpy(g_fonts.path, path);
    return true;
}

const char* Get2DFontPath() {
    return g_fonts.open ? g_fonts.path : kFont2DDefaultPath;
}

Font2D* CreateFont2D() {
    Font2D* font = new (std::nothrow) Font2D{};
    if (!font) return nullptr;
    font->kind = kFont2DOutline;
    font->height = 1.0f;
    font->baseline = 0.0f;
    font->spacing = 0.0f;
    // Zero is a valid glyph index, so the zero-initialised table has to be overwritten with -1 to
    // mean "no glyph".
    for (std::int16_t& code : font->lowCodes) code = -1;
    font->render = DrawBitmapString2D;
    return font;
}

bool DestroyFont2D(Font2D* font) {
    if (!font) return false;
    for (Glyph2D& glyph : font->glyphs) {
        if (glyph.path) DestroyPath2D(glyph.path);
    }
    // Textures are released through the font's array, not through the glyphs, because many glyphs
    // can point at the same texture while the font holds the reference.
    for (EngineTexture* texture : font->textures) {
        if (texture) TextureDestroy(texture);
    }
    delete font;
    return true;
}

std::int32_t Font2DGlyphIndex(const Font2D* font, std::uint32_t code) {
    if (!font) return -1;
    std::int32_t index = -1;
    if (code < 128) {
        index = font->lowCodes[code];
    } else {
        // Signed 64-bit arithmetic keeps codes below the table negative instead of wrapping. With
        // firstHighCode 160, code 169 gives slot 9 and code 130 gives -30, which is rejected.
        const std::int64_t slot = static_cast<std::int64_t>(code) - font->firstHighCode;
        if (slot >= 0 && slot < static_cast<std::int64_t>(font->highCodes.size())) {
            index = font->highCodes[static_cast<std::size_t>(slot)];
        }
    }
    // Table entries are checked against the glyph array too, so callers may index it with any
    // non-negative result.
    if (index < 0 || index >= static_cast<std::int32_t>(font->glyphs.size())) return -1;
    return index;
}

float Font2DStringWidth(const Font2D* font, const char* string, float height) {
    if (!font || !string) return 0.0f;
    float width = 0.0f;
    ForEachGlyph(font, string, [&](const Glyph2D& glyph) { width += glyph.advance + font->spacing; });
    return width * height;
}

Font2D* DrawBitmapString2D(Font2D* font, const char* string, float height, float position[2],
                           Brush2D* brush) {
    if (!font || !string || !position || !brush) return font;
    Im3DVertex* buffer = toolkit2d::SharedVertices();
    if (!buffer || !Push2DTransform()) return font;
    // The call made last acts on the vertices first: baseline shift, then scale, then position.
    // With baseline 0.25, height 2 and position y 1, a glyph's bottom edge at 0 goes to -0.25,
    // -0.5 and finally 0.5.
    Translate2DTransform(position[0], position[1]);
    Scale2DTransform(height, height);
    Translate2DTransform(0.0f, -font->baseline);
    EngineMatrix matrix{};
    if (!toolkit2d::DrawMatrix(&matrix)) {
        Pop2DTransform();
        return font;
    }
    // Measured at height 1 to match `a`, the pen position in glyph heights. Two glyphs of advance
    // 0.5 with spacing 0.1 total 1.2, so the second spans 0.6 to 1.1 and takes its ramp colours at
    // 0.5 and about 0.92.
    const float total = Font2DStringWidth(font, string, 1.0f);
    const bool ramps = (brush->flags & kBrush2DColoursVary) != 0;
    EngineTexture* current = nullptr;
    bool first = true;
    std::int32_t quads = 0;
    float a = 0.0f;
    ForEachGlyph(font, string, [&](const Glyph2D& glyph) {
        // Pending quads must be drawn before the texture state changes, since they belong to the
        // previous texture. `first` forces the state to be set even when the first glyph's texture
        // is null and so equals `current`.
        if (first || glyph.texture != current || quads == kFont2DQuadsPerBatch) {
            DrawQuads(quads, &matrix);
            quads = 0;
            if (first || glyph.texture != current) {
                current = glyph.texture;
                const std::uint32_t word = current ? current->filterAddressing : 0;
                toolkit2d::SetEngineState(kRenderStateTextureFilter,
                                          toolkit2d::StateValue(TextureFilterMode(word)));
                toolkit2d::SetEngineState(kRenderStateTextureRaster, current ? current->raster : nullptr);
                if (brush->texture) brush->flags &= ~kBrush2DTexCoordsVary;
            }
            first = false;
        }
        const float right = a + glyph.advance;
        const float tLeft = total > 0.0f ? a / total : 0.0f;
        const float tRight = total > 0.0f ? right / total : 0.0f;
        const std::uint32_t bottomLeft =
            ramps ? toolkit2d::RampColour(brush->colourB, brush->deltaB, tLeft) : brush->flatColour;
        const std::uint32_t topLeft =
            ramps ? toolkit2d::RampColour(brush->colourA, brush->deltaA, tLeft) : brush->flatColour;
        const std::uint32_t bottomRight =
            ramps ? toolkit2d::RampColour(brush->colourB, brush->deltaB, tRight) : brush->flatColour;
        const std::uint32_t topRight =
            ramps ? toolkit2d::RampColour(brush->colourA, brush->deltaA, tRight) : brush->flatColour;
        Im3DVertex* quad = buffer + quads * 4;
        SetVertex(quad[0], a, 0.0f, bottomLeft, glyph.uLeft, glyph.vBottom);
        SetVertex(quad[1], a, 1.0f, topLeft, glyph.uLeft, glyph.vTop);
        SetVertex(quad[2], right, 0.0f, bottomRight, glyph.uRight, glyph.vBottom);
        SetVertex(quad[3], right, 1.0f, topRight, glyph.uRight, glyph.vTop);
        ++quads;
        a = right + font->spacing;
    });
    DrawQuads(quads, &matrix);
    // Only x moves, by the pen's travel scaled to toolkit units and including the last glyph's
    // spacing, so a following string continues from there.
    position[0] += a * height;
    Pop2DTransform();
    return font;
}

Font2D* DrawOutlineString2D(Font2D* font, const char* string, float height, float position[2],
                            Brush2D* brush) {
    if (!font || !string || !position || !brush) return font;
    if (!Push2DTransform()) return font;
    Translate2DTransform(position[0], position[1]);
    Scale2DTransform(height, height);
    Translate2DTransform(0.0f, -font->baseline);
    ForEachGlyph(font, string, [&](const Glyph2D& glyph) {
        if (glyph.texture) return;
        if (glyph.path) StrokePath2D(glyph.path, brush);
        // The pen lives in the pushed transform, in glyph heights. Glyphs without a path still
        // advance it, and the single pop afterwards discards all the accumulated moves.
        Translate2DTransform(glyph.advance + font->spacing, 0.0f);
    });
    Pop2DTransform();
    return font;
}

}  // namespace varnok::engine
