#pragma once
// What every widget kind shares: finding a texture page and the UI's fonts,
// adding texel pieces of a page to the sprite batch, placing the built
// object so that the widget's local origin lands on its anchor, clearing
// the per-frame flags after a render, and the head and tail of the binary
// record (the common record with the frame's extension; the events).

#include <array>
#include <cstdint>

#include "base/byte_io.h"
#include "ui/elements/element.h"
#include "ui/elements/widget_pages.h"

namespace varnok::engine {
struct Clump;
struct EngineTexture;
}  // namespace varnok::engine

namespace varnok::ui {

class cUI_Font;
class UIP_FRAME;
class cUI_SpriteBatch;

// The texture of the resource manager's page n, or null while the page or
// its image is missing.
engine::EngineTexture* UITexturePage(std::int32_t page);
// The UI font in that slot of the font system, or null.
cUI_Font* UIFont(std::int32_t slot);
// The UI system's sprite batch, or null without a UI system.
cUI_SpriteBatch* UISpriteBatch();

// The element's world vertex colours in quad order: 0, 1, 3, 2 (top-left,
// top-right, bottom-right, bottom-left).
std::array<Colour4, 4> WidgetQuadColours(const cUI_Element& e);
inline std::array<Colour4, 4> SameColours(Colour4 c) {
    return {c, c, c, c};
}

// Adds a quad of the page's texels at (x, y) (its top-left corner, or its
// centre with `centred`), w x h units, continuing the previous quad's run
// when it uses the same texture. A null texture adds a flat quad.
void AddTexelQuad(cUI_SpriteBatch& batch, engine::EngineTexture* texture, const TexelRect& texels, float x,
                  float y, float w, float h, const std::array<Colour4, 4>& corners, bool centred = false);
// The same with texture coordinates given directly.
void AddUVQuad(cUI_SpriteBatch& batch, engine::EngineTexture* texture, float u0, float v0, float u1, float v1,
               float x, float y, float w, float h, const std::array<Colour4, 4>& corners,
               bool centred = false);

// Places the object so that the widget's local origin lies at its screen
// position less the anchor (dx, dy), scaled by the element's world scale.
void PlaceWidgetObject(const cUI_Element& e, engine::Clump* object, float dx, float dy);
// Recolours a built object's vertices with the element's colours (0, 1, 3, 2).
void RecolourWidgetObject(const cUI_Element& e, engine::Clump* object);
// After a widget's render: rebuild, colour-changed and reposition cleared,
// drawn.
void FinishWidgetRender(cUI_Element& e);

// The UI's standard colours as colours of a quad.
Colour4 StandardWhite(std::uint8_t alpha = 255);
Colour4 StandardDark(std::uint8_t alpha = 255);

// A kind's reset keeps the element's id word, or gives a fresh widget its
// kind with id 0.
void KeepWidgetIdWord(cUI_Element& e, std::uint32_t previousWord, std::uint32_t kind);

// Binary form: the common record and the frame's extension; the kind then
// writes its own fields and WriteWidgetEvents the events.
void WriteWidgetHead(UIP_FRAME& frame, ByteWriter& out);
void WriteWidgetEvents(cUI_Element& e, ByteWriter& out);
// The record's events after the kind's fields; 0 when they cannot be read.
std::int32_t ReadWidgetEvents(cUI_Element& e, ByteReader& in, const ElementRecord& record);

// Copies a title into a fixed buffer of `capacity` characters (at most
// capacity - 1 kept, always terminated); null copies the empty text.
void CopyTitle(char* buffer, std::size_t capacity, const char* text);

}  // namespace varnok::ui
