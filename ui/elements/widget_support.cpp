/*
 * Gives widget kinds the shared steps for drawing, resetting and saving themselves. Lookups start
 * at the UI system singleton and answer null as soon as a link in the chain is missing. Texel
 * rectangles become texture coordinates and then quads in the sprite batch, while built objects
 * are moved and recoloured from the element's world values. In the binary form the head goes first
 * and the events last, so reading must follow the same order.
 */
#include "ui/elements/widget_support.h"

#include <cstring>

#include "ui/elements/sprite_batch.h"
#include "ui/elements/sprite_object.h"
#include "ui/elements/widget_frame.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// Texture coordinates are texels over this size: texels 64 to 128 become 0.25 to 0.5.
constexpr float kPage = 256.0f;

}  // namespace

engine::EngineTexture* UITexturePage(std::int32_t page) {
    cUI_System* system = cUI_System::Instance();
    cUI_ResourceManager* manager = system ? system->Resources() : nullptr;
    cUI_Resource* resource = manager ? manager->GetTexturePage(page) : nullptr;
    return resource ? resource->Texture() : nullptr;
}

cUI_Font* UIFont(std::int32_t slot) {
    cUI_System* system = cUI_System::Instance();
    // Slot 0 is refused along with negative ones, so usable slots run from 1 to SlotCount() - 1.
    if (!system || slot <= 0 || slot >= system->FontSystem().SlotCount()) return nullptr;
    return system->FontSystem().Font(slot);
}

cUI_SpriteBatch* UISpriteBatch() {
    cUI_System* system = cUI_System::Instance();
    return system ? &system->SpriteBatch() : nullptr;
}

std::array<Colour4, 4> WidgetQuadColours(const cUI_Element& e) {
    return {e.GetWorldVertexColour(0), e.GetWorldVertexColour(1), e.GetWorldVertexColour(3),
            e.GetWorldVertexColour(2)};
}

void AddUVQuad(cUI_SpriteBatch& batch, engine::EngineTexture* texture, float u0, float v0, float u1, float v1,
               float x, float y, float w, float h, const std::array<Colour4, 4>& corners, bool centred) {
    SpriteQuad q;
    q.x = x;
    q.y = y;
    q.width = w;
    q.height = h;
    q.texture = texture;
    q.u0 = u0;
    q.v0 = v0;
    q.u1 = u1;
    q.v1 = v1;
    q.corners = corners;
    q.flags = centred ? 0u : SpriteQuad::kTopLeft;
    const std::int32_t n = batch.Count();
    // Compared before AddSprite, while the last quad in the batch is still the previous one. The
    // first quad gets 0, and two null textures count as equal, so neighbouring flat quads share a
    // run.
    q.continuesPrevious = n > 0 && batch.Quad(n - 1).texture == texture ? 1 : 0;
    batch.AddSprite(q);
}

void AddTexelQuad(cUI_SpriteBatch& batch, engine::EngineTexture* texture, const TexelRect& t, float x,
                  float y, float w, float h, const std::array<Colour4, 4>& corners, bool centred) {
    AddUVQuad(batch, texture, static_cast<float>(t.x0) / kPage, static_cast<float>(t.y0) / kPage,
              static_cast<float>(t.x1) / kPage, static_cast<float>(t.y1) / kPage, x, y, w, h, corners,
              centred);
}

void PlaceWidgetObject(const cUI_Element& e, engine::Clump* object, float dx, float dy) {
    if (!object) return;
    const Float3 p = e.GetWorldPosition(false);
    const Float3 s = e.GetWorldScale(false);
    // The anchor is not scaled: position 100 with dx 16 gives 84 at scale 1 and at scale 2 alike.
    PlaceSpriteObject(object, p.x - dx, p.y - dy, s.x, s.y);
}

void RecolourWidgetObject(const cUI_Element& e, engine::Clump* object) {
    if (!object) return;
    SpriteQuad record;
    record.target = object;
    record.corners = WidgetQuadColours(e);
    record.flags = SpriteQuad::kRecolourVertices;
    cUI_SpriteBatch::Recolour(record);
}

// Belongs after the render has acted on the dirty flags, because a change flagged before this call
// is forgotten here.
void FinishWidgetRender(cUI_Element& e) {
    e.SetFlagA(flag_a::kMatrixDirty, false);
    e.SetFlagA(flag_a::kColourDirty, false);
    e.SetFlagA(flag_a::kRebuildDirty, false);
    e.SetFlagB(flag_b::kNotDrawn, false);
}

Colour4 StandardWhite(std::uint8_t alpha) {
    const UIColour& c = g_ui_colours.white;
    return Colour4{c.r, c.g, c.b, alpha};
}

Colour4 StandardDark(std::uint8_t alpha) {
    const UIColour& c = g_ui_colours.black;
    return Colour4{c.r, c.g, c.b, alpha};
}

void KeepWidgetIdWord(cUI_Element& e, std::uint32_t previousWord, std::uint32_t kind) {
    // The caller has to fetch the previous word before its reset wipes it; 0 stands for a widget
    // that has no id word yet.
    e.SetIdWord(previousWord != 0 ? previousWord : MakeIdWord(kind, 0));
}

void WriteWidgetHead(UIP_FRAME& frame, ByteWriter& out) {
    ElementRecord record = cUI_Element::PrepareRecord();
    frame.WriteRecord(record);
    WriteElementRecord(out, record);
    frame.WriteExtension(out);
}

void WriteWidgetEvents(cUI_Element& e, ByteWriter& out) {
    if (e.EventSystem()) e.EventSystem()->WriteBinary(out);
}

std::int32_t ReadWidgetEvents(cUI_Element& e, ByteReader& in, const ElementRecord& record) {
    if (!in.ok()) return 0;
    // The event system is created on demand, so a record with no events succeeds without making
    // one.
    if (record.evAmount > 0 && !e.EnsureEventSystem().ReadBinary(in, record.evAmount)) return 0;
    return 1;
}

void CopyTitle(char* buffer, std::size_t capacity, const char* text) {
    if (capacity == 0) return;
    // Zeroing the whole buffer supplies the terminator strncpy may omit and leaves no old text
    // behind: capacity 4 with "ABCDE" keeps "ABC".
    std::memset(buffer, 0, capacity);
    if (text) std::strncpy(buffer, text, capacity - 1);
}

}  // namespace varnok::ui
