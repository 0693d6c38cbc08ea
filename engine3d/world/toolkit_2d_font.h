#pragma once
// The 2D toolkit's fonts: strings drawn as textured quads cut from font
// textures (bitmap fonts) or as stroked glyph paths (outline fonts).
//
// A font is described by a text metrics file, the font name plus ".met",
// looked up in each folder of the fonts path ("fonts\" by default, folders
// separated by ';') through the engine's file system. Its first line names
// the format:
//   "METRICS1"  bitmap font, one texture, a rectangle per glyph;
//   "METRICS2"  bitmap font, up to four textures whose glyph cells are marked
//               in the image itself, the characters given as UTF-8 text;
//   "METRICS3"  outline font, each glyph a path of moveto, lineto, curveto
//               and closepath commands.
// Strings are 8-bit codes, or 16-bit little-endian codes when the font has
// codes of 128 or more (kFont2DWideCodes), ended by code 0; a code without a
// glyph is skipped.
//
// The fonts open and close with the toolkit; every font must be destroyed
// before the toolkit closes (its textures live in the fonts' own texture
// dictionary, which closing destroys). Rendering thread only.

#include <cstdint>
#include <vector>

#include "engine3d/core/texture.h"
#include "engine3d/world/toolkit_2d.h"

namespace varnok::engine {

inline constexpr std::int32_t kFont2DBitmap = 0;
inline constexpr std::int32_t kFont2DOutline = 1;
inline constexpr std::int32_t kFont2DWideCodes = 0x2;  // strings hold 16-bit codes
inline constexpr std::int32_t kFont2DTextures = 4;
inline constexpr std::int32_t kFont2DQuadsPerBatch = 64;
// Glyph indices are 16-bit; a file with more glyphs is refused.
inline constexpr std::int32_t kFont2DMaxGlyphs = 0x7FFF;
// The fonts path holds at most this many characters.
inline constexpr std::size_t kFont2DPathChars = 80;
inline constexpr const char* kFont2DDefaultPath = "fonts\\";

struct Glyph2D {
    float advance;           // glyph width / glyph height
    EngineTexture* texture;  // null for outline glyphs; the font owns the reference
    float uLeft, vTop, uRight, vBottom;
    Path2D* path;               // outline glyphs only (locked), owned
    std::uint8_t textureIndex;  // 0..3
};

struct Font2D;
// Draws a string at `position` (x, y in toolkit units) with glyphs `height` units high.
using Font2DRenderer = Font2D* (*)(Font2D* font, const char* string, float height, float position[2],
                                   Brush2D* brush);

struct Font2D {
    std::int32_t kind;                         // kFont2DBitmap or kFont2DOutline
    float height;                              // glyph height in texture pixels (1 for outline fonts)
    float baseline;                            // fraction of the height strings are moved down by
    float spacing;                             // extra advance after every character
    std::int32_t flags;                        // kFont2DWideCodes
    EngineTexture* textures[kFont2DTextures];  // owned references
    std::int16_t lowCodes[128];                // glyph index per code 0..127, -1 for none
    std::int32_t firstHighCode;
    std::int32_t highTableSize;
    std::vector<std::int16_t> highCodes;  // glyph index per code from firstHighCode, -1 for none
    std::int32_t glyphCount;
    std::vector<Glyph2D> glyphs;
    Font2DRenderer render;
};

using Font2DReader = Font2D* (*)(const char* name);

// Called by Open2DToolkit and Close2DToolkit. Opening installs ReadFont2D as
// the toolkit's font-read hook and sets the default fonts path; closing
// destroys the font texture dictionary.
bool Open2DFonts();
void Close2DFonts();
// Replaces the fonts path; false (unchanged) for null or more than 80 characters.
bool Set2DFontPath(const char* path);
const char* Get2DFontPath();

// Reads "<folder><name>.met" from the first folder of the fonts path where
// it opens. Null when no file opens or the file is malformed.
Font2D* ReadFont2D(const char* name);
// An empty font: kind 1, height 1, baseline 0, spacing 0, no glyphs, the bitmap renderer.
Font2D* CreateFont2D();
// Destroys the glyph paths and releases the textures. True for a font.
bool DestroyFont2D(Font2D* font);
// The glyph index of a code, or -1.
std::int32_t Font2DGlyphIndex(const Font2D* font, std::uint32_t code);
// The sum of (advance + spacing) over the string's glyphs, times `height`.
float Font2DStringWidth(const Font2D* font, const char* string, float height);
// Textured quads, 64 to a batch; the caller's x moves on by the string's width.
Font2D* DrawBitmapString2D(Font2D* font, const char* string, float height, float position[2], Brush2D* brush);
// Each glyph's path stroked with the brush; the caller's position is not moved.
Font2D* DrawOutlineString2D(Font2D* font, const char* string, float height, float position[2],
                            Brush2D* brush);

}  // namespace varnok::engine
