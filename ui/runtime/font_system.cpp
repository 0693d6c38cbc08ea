/*
 * Turns text into textured sprite quads, using glyph metrics from a .MET file and a glyph page
 * from a .PNG file. The font system holds the fonts in table slots from 1 up and supplies their
 * file bytes, texture dictionary and sprite batch. The working order is Open, SetFolder, AddFont
 * for the metrics, LoadAllPages for the pages, then drawing. DrawString and DrawWrappedText put
 * boxes, glyphs and shadows into the batch, which may be shared with the rest of the UI, and flush
 * it only when asked to. A font's xOffset and yOffset place one draw and are zeroed after it.
 */
#include "ui/runtime/font_system.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/wad_archive.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/material.h"
#include "ui/elements/font_layout.h"
#include "ui/elements/sprite_batch.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

constexpr float kGlyphTexelShift = 0.001953125f;

std::string Upper(const char* text) {
    std::string s = text ? text : "";
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // plain char can hold for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool EqualsNoCase(const std::string& a, const char* b) {
    // Equal lengths are required first, so the loop below cannot run past the end of b.
    if (!b || a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// ---- cUI_Font ----

cUI_Font::~cUI_Font() {
    // The materials name the page texture, so they are let go before it.
    ReleaseMaterials();
    if (page_) engine::TextureDestroy(page_);
}

cUI_SpriteBatch& cUI_Font::Batch() const {
    // owner_ is followed without a check, so Setup must have stored it; DrawString and
    // DrawWrappedText test it before they get here.
    return owner_->Batch();
}

// Loads the metrics only; the glyph page follows in LoadPage. Folder UI and name small give the
// path UI\SMALL.MET. A file that is missing, empty or cannot be parsed gives kFontFileMissing,
// with the name and id already stored.
std::int32_t cUI_Font::Setup(cUI_FontSystem* owner, const char* folder, const char* name, std::int32_t id) {
    if (!owner || !folder || !folder[0] || !name || !name[0]) return kFontBadArgs;
    name_ = Upper(name);
    folder_ = Upper(folder);
    id_ = id;
    owner_ = owner;
    const std::string path = folder_ + "\\" + name_ + ".MET";
    std::unique_ptr<std::uint8_t[]> data;
    std::int32_t size = 0;
    // Reset before loading, so a failed load does not leave the metrics of an earlier set-up
    // behind.
    metrics_.Reset();
    if (!owner->LoadBytes(path.c_str(), cUI_Font_Metrics::kMaxFileBytes, data, size)) return kFontFileMissing;
    if (metrics_.Parse(reinterpret_cast<const char*>(data.get()), size) != 0) return kFontFileMissing;
    lineSize_ = metrics_.LineHeight();
    return kFontOk;
}

// Needs a completed Setup, since it scales the metrics to the size of the page. The new page is
// fully checked before the old one is destroyed, so a failed load leaves the current page and
// materials in use.
std::int32_t cUI_Font::LoadPage() {
    if (name_.empty() || folder_.empty() || !owner_) return kFontBadArgs;
    const std::string path = folder_ + "\\" + name_ + ".PNG";
    std::unique_ptr<std::uint8_t[]> data;
    std::int32_t size = 0;
    if (!owner_->LoadBytes(path.c_str(), cUI_FontSystem::kMaxPageFileBytes, data, size))
        return kFontFileMissing;
    engine::EngineTexture* page =
        owner_->ImageToTexture()(data.get(), static_cast<std::size_t>(size), name_.c_str(), 0);
    // The file image is no longer needed once the texture is made, so it is freed early.
    data.reset();
    if (!page || !page->raster) {
        if (page) engine::TextureDestroy(page);
        return kFontFileMissing;
    }
    if (page_) engine::TextureDestroy(page_);
    page_ = page;
    pageWidth_ = static_cast<float>(page->raster->width);
    pageHeight_ = static_cast<float>(page->raster->height);
    metrics_.ScaleToTexture(page->raster->width, page->raster->height);
    ReleaseMaterials();
    for (engine::Material*& m : materials_) {
        m = engine::CreateMaterial();
        // A material that cannot be created leaves its slot null, and the page still counts as
        // loaded.
        if (!m) continue;
        engine::SetMaterialTexture(m, page_);
        m->colour[0] = m->colour[1] = m->colour[2] = 255;
        m->colour[3] = 254;
        m->ambient = 0.3f;
        m->specular = 0.0f;
        m->diffuse = 0.7f;
    }
    return kFontOk;
}

void cUI_Font::ReleaseMaterials() {
    // Only the font's own reference goes: a drawn object that still names a
    // material keeps it (and its page texture) alive.
    for (engine::Material*& m : materials_) {
        if (m) engine::ReleaseMaterial(m);
        m = nullptr;
    }
}

float cUI_Font::GetStringWidth(const char* text) const {
    float width = 0;
    if (!text) return 0;
    for (const char* p = text; *p; ++p) {
        const std::uint8_t b = static_cast<std::uint8_t>(*p);
        // A byte without a glyph is measured as a space. The cast to unsigned above keeps bytes
        // from 128 up as valid glyph numbers.
        const FontGlyph& g = metrics_.Glyph(b).code != 0 ? metrics_.Glyph(b) : metrics_.Glyph(' ');
        width += g.width;
    }
    return width;
}

// Adds one quad per visible glyph and returns how many the batch accepted. y is the foot of the
// line, and the pen moves right by each scaled glyph width. With scale 2 and widthScale 0.5 the
// widths stay as they are and the height doubles: glyphs 10 and 12 wide around a space of 4 land
// at pen 0 and 14.
std::int32_t cUI_Font::DrawGlyphs(const char* text, float y, Colour4 colour, float scale, float widthScale) {
    if (!text || !text[0]) return 0;
    cUI_SpriteBatch& batch = Batch();
    const float lineHeight = LineHeight() * scale;
    const float across = scale * widthScale;
    float pen = 0;
    std::int32_t quads = 0;
    for (const char* p = text; *p; ++p) {
        const std::uint8_t b = static_cast<std::uint8_t>(*p);
        const FontGlyph& g = metrics_.Glyph(b);
        if (g.code == 0) continue;
        // Blanks only move the pen; they need no quad.
        if (b == ' ' || b == '\t') {
            pen += g.width * across;
            continue;
        }
        SpriteQuad q;
        q.x = xOffset + pen;
        q.y = yOffset + y - lineHeight;
        q.width = g.width * across;
        q.height = lineHeight;
        q.z = 0;
        // The same 1/512 is added to all four texture coordinates, so the sampled area shifts but
        // keeps its size.
        q.u0 = g.x0 + kGlyphTexelShift;
        q.v0 = g.y0 + kGlyphTexelShift;
        q.u1 = g.x1 + kGlyphTexelShift;
        q.v1 = g.y1 + kGlyphTexelShift;
        q.texture = page_;
        q.material = materials_[0];
        q.spare = 0;
        q.corners = {colour, colour, colour, colour};
        q.flags = SpriteQuad::kShadow | SpriteQuad::kTopLeft;
        // The first accepted quad starts a new run and the later ones join it. If the batch
        // refuses a quad, the count stays, so the next one can still start the run.
        q.continuesPrevious = quads > 0 ? 1 : 0;
        if (batch.AddSprite(q) >= 0) ++quads;
        pen += g.width * across;
    }
    return quads;
}

// The glyphs stand in [y - line height, y]: the font id's shift is taken
// from the line's foot, so the line runs under the text (measured from the
// top it would strike through the capitals).
void cUI_Font::AddUnderline(float stringWidth, Colour4 colour) {
    // Whole pixels; truncated as a float, since a width from a hostile font
    // can pass any int.
    const float w = std::trunc(stringWidth);
    // Written as a negated test so that a NaN width is rejected too, along with widths below one
    // pixel.
    if (!(w > 0)) return;
    float height = 2;
    float shift = -lineSize_;
    switch (id_) {
        case 17:
            // lineSize_ cancels out when y is computed below, so shift only sets how far under the
            // foot the bar sits: 0 by default, 1 for id 17, and 2 for ids 22 and 30.
            shift = -(lineSize_ - 1);
            break;
        case 22:
            height = 1;
            shift = -(lineSize_ - 2);
            break;
        case 30:
            shift = -(lineSize_ - 2);
            break;
        default:
            break;
    }
    SpriteQuad q;
    q.width = w;
    q.height = height;
    // Without kTopLeft the position is the middle of the bar, hence half the width. The sum is cut
    // to a whole pixel before the small fraction is added.
    q.x = static_cast<float>(static_cast<std::int32_t>(w * 0.5f + xOffset)) + 0.00078125f;
    q.y = static_cast<float>(static_cast<std::int32_t>(yOffset + shift + lineSize_)) + 0.0009765625f;
    q.corners = {colour, colour, colour, colour};
    q.flags = SpriteQuad::kShadow;
    // Joins the bar to the run of the glyphs, so it has to be added after them.
    q.continuesPrevious = 1;
    Batch().AddSprite(q);
}

void cUI_Font::AddBox(float stringWidth, Colour4 colour) {
    const float w = stringWidth;
    if (w <= 0) return;
    const float h = LineHeight();
    const float a = w * 1.03f;
    SpriteQuad q;
    // The position is the centre of the box, which stands slightly outside the text. For a width
    // of 100, a is 103, the centre 49.955 and the box 103.515 wide, so it spans about -1.8 to
    // 101.7. Vertically it runs from 1.06 line heights above yOffset down to yOffset.
    q.x = xOffset + a * 0.5f - a * 0.015f;
    q.y = yOffset + h * 0.5f - (h * 0.03f + h);
    q.width = a * 1.005f;
    q.height = h * 1.06f;
    q.corners = {colour, colour, colour, colour};
    // No kShadow flag here, unlike the glyphs and the underline.
    q.flags = 0;
    q.continuesPrevious = 0;
    Batch().AddSprite(q);
}

void cUI_Font::AddShadows(std::uint32_t style, const FontShadow* shadow, const Colour4* shadowColour,
                          Colour4 colour) {
    if (!(style & kFontStyleShadow) || !shadow || !shadowColour) return;
    // Dark text on a bright cursor bar takes no shadow: a light one stands
    // beside every glyph and the line reads as light text on the bar.
    if (style & kFontStyleDark) return;
    Colour4 c = *shadowColour;
    // Boxed text is drawn black, so its shadow is white instead of the given colour.
    if (style & (kFontStyleBox | kFontStyleDark)) c = Colour4{255, 255, 255, colour.a};
    Batch().AddShadowCopies(shadow->x, shadow->y, c.r, c.g, c.b);
}

// Draws one line whose foot is at yOffset. With batch set, the batch is emptied first and the
// flushed clump returned; otherwise the quads are added to what the batch holds, null is returned,
// and flushing is left to the caller.
engine::Clump* cUI_Font::DrawString(const char* text, Colour4 colour, std::uint32_t style,
                                    const FontShadow* shadow, const Colour4* shadowColour,
                                    const Colour4* boxColour, bool batch) {
    if (!text || !text[0] || !owner_) return nullptr;
    cUI_SpriteBatch& sprites = Batch();
    if (batch) sprites.Clear();
    const float width = GetStringWidth(text);
    if ((style & kFontStyleBox) && boxColour) {
        // Added before the glyphs, so the box lies under them.
        AddBox(width, *boxColour);
        colour = Colour4{0, 0, 0, colour.a};
    } else if (style & kFontStyleDark) {
        colour = Colour4{0, 0, 0, colour.a};
    }
    DrawGlyphs(text, 0, colour);
    if (style & kFontStyleUnderline) AddUnderline(width, colour);
    AddShadows(style, shadow, shadowColour, colour);
    // The offsets apply to one draw, so a caller sets them again before the next.
    xOffset = 0;
    yOffset = 0;
    return batch ? sprites.Flush() : nullptr;
}

// Breaks the text into lines that fit the rectangle, given as x, y, width and height, and places
// each by its justification. Batch handling and the return value are as in DrawString. The
// caller's xOffset is replaced by each line's left edge, while yOffset still shifts the whole
// block.
engine::Clump* cUI_Font::DrawWrappedText(const char* text, std::int32_t justification, const float* rectangle,
                                         Colour4 colour, std::uint32_t style, const FontShadow* shadow,
                                         const Colour4* shadowColour, bool batch, const Colour4* boxColour) {
    if (!text || !rectangle || !owner_) return nullptr;
    cUI_SpriteBatch& sprites = Batch();
    if (batch) sprites.Clear();
    const float rx = rectangle[0], ry = rectangle[1], rw = rectangle[2], rh = rectangle[3];
    const std::vector<WrappedLine> lines = LayoutWrappedText(metrics_, text, rw, rh);
    if (lines.empty()) {
        xOffset = yOffset = 0;
        return nullptr;
    }
    const float lineHeight = LineHeight();
    const float baseY = yOffset;
    auto lineLeft = [&](const WrappedLine& line) {
        if (justification == 1) return rx + rw * 0.5f - line.width * 0.5f;
        if (justification == 2) return rx + rw - line.width;
        return rx;
    };
    // Gives the foot of line k. The rectangle's y is its bottom edge: with y 50, height 100 and
    // lines of 20, the first foot is 50 + 20 - 100 = -30, so that line starts at the top edge,
    // -50.
    auto lineY = [&](std::size_t k) { return ry + static_cast<float>(k + 1) * lineHeight - rh; };
    if ((style & kFontStyleBox) && boxColour) {
        // The boxes first, under the glyphs, which turn black on them.
        for (std::size_t k = 0; k < lines.size(); ++k) {
            xOffset = lineLeft(lines[k]);
            // AddBox takes no y, so the line's position goes in through yOffset. It is put back
            // after the loop because DrawGlyphs adds yOffset to its own y.
            yOffset = baseY + lineY(k);
            AddBox(lines[k].width, *boxColour);
        }
        yOffset = baseY;
        colour = Colour4{0, 0, 0, colour.a};
    }
    // Testing before the decrement lets the unsigned index run from the last line down to 0
    // without wrapping inside the body.
    for (std::size_t k = lines.size(); k-- > 0;) {
        xOffset = lineLeft(lines[k]);
        DrawGlyphs(lines[k].text.c_str(), lineY(k), colour);
    }
    AddShadows(style, shadow, shadowColour, colour);
    xOffset = 0;
    yOffset = 0;
    return batch ? sprites.Flush() : nullptr;
}

// ---- cUI_FontSystem ----

cUI_FontSystem::cUI_FontSystem() {
    ResetState();
}

cUI_FontSystem::~cUI_FontSystem() {
    Clear();
}

void cUI_FontSystem::ResetState() {
    folder_ = ".\\";
    archive_ = nullptr;
    if (dictionary_) engine::TextureDictionaryDestroy(dictionary_);
    dictionary_ = nullptr;
    SetScreenSize(640, 512);
    // Marks the system as not open; only a complete Open sets the flag again.
    flags_ &= ~kReady;
}

void cUI_FontSystem::Clear() {
    // The fonts go first, while the dictionary that was current when their pages were loaded still
    // exists.
    WorldTable<cUI_Font>::Clear();
    ResetState();
}

std::int32_t cUI_FontSystem::Open(std::int32_t /*unused*/, WadArchive* archive,
                                  FontImageToTexture imageToTexture, float width, float height,
                                  std::int32_t capacity) {
    // Between 1 and 100 fonts and an image converter are required. The archive may be null, in
    // which case LoadBytes reads loose files.
    if (capacity < 1 || capacity > 100 || !imageToTexture) return kFontBadArgs;
    if (Create(kTableName, capacity) != kTableOk) return kFontBadArgs;
    archive_ = archive;
    imageToTexture_ = imageToTexture;
    SetScreenSize(width, height);
    if (dictionary_) engine::TextureDictionaryDestroy(dictionary_);
    dictionary_ = engine::TextureDictionaryCreate();
    if (!dictionary_) return kFontBadArgs;
    // Set last, so a failure in any step above leaves the flag as it was.
    flags_ |= kReady;
    return kFontOk;
}

void cUI_FontSystem::SetScreenSize(float width, float height) {
    width_ = width;
    height_ = height;
    // Both sizes must be non-zero, since their reciprocals are stored.
    recipWidth_ = 1.0f / width;
    recipHeight_ = 1.0f / height;
    halfWidth_ = width * 0.5f;
    halfHeight_ = height * 0.5f;
}

void cUI_FontSystem::SetFolder(const char* folder) {
    folder_ = Upper(folder && folder[0] ? folder : ".\\");
}

std::int32_t cUI_FontSystem::FindFont(const char* name, std::int32_t id) const {
    if (!name) return kNoIndex;
    // Slot 0 is left out here and in the other loops, so it cannot be mistaken for a font.
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        const cUI_Font* f = GetItem(i);
        // Name and id must both match, so one name can be listed several times under different
        // ids.
        if (f && f->Id() == id && EqualsNoCase(f->Name(), name)) return i;
    }
    return kNoIndex;
}

std::int32_t cUI_FontSystem::AddFont(const char* name, std::int32_t id) {
    if (!name || !name[0]) return kNoIndex;
    const std::int32_t found = FindFont(name, id);
    // A listed font is returned as it is, without reading its files again, even if the folder has
    // changed since.
    if (found != kNoIndex) return found;
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        if (GetItem(i)) continue;
        auto font = std::make_unique<cUI_Font>();
        // Kept because the owning pointer is handed to Adopt, while Setup still has to be called
        // on the font afterwards.
        cUI_Font* raw = font.get();
        if (Adopt(i, font) == kNoIndex) return kNoIndex;
        // A font whose set-up fails stays in its slot.
        return raw->Setup(this, folder_.c_str(), name, id) == kFontOk ? i : kNoIndex;
    }
    return kNoIndex;
}

std::int32_t cUI_FontSystem::LoadAllPages() {
    engine::EngineTextureDictionary* previous = engine::GetCurrentTextureDictionary();
    // Current only while the pages load, so that textures made meanwhile can go into the fonts'
    // own dictionary.
    engine::SetCurrentTextureDictionary(dictionary_);
    std::int32_t result = kFontOk;
    for (std::int32_t i = 1; i < SlotCount(); ++i) {
        cUI_Font* f = GetItem(i);
        if (f && f->LoadPage() != kFontOk) {
            result = kFontFileMissing;
            // Leaves the loop rather than the function, so the previous dictionary is put back on
            // failure too. Fonts in later slots are then not loaded.
            break;
        }
    }
    engine::SetCurrentTextureDictionary(previous);
    return result;
}

bool cUI_FontSystem::LoadBytes(const char* path, std::size_t maxBytes, std::unique_ptr<std::uint8_t[]>& data,
                               std::int32_t& size) const {
    WadArchive looseFiles;  // closed: serves loose files only
    WadArchive* archive = archive_ ? archive_ : &looseFiles;
    size = 0;
    data.reset(archive->LoadFile(path, size, nullptr, maxBytes));
    // An empty file counts as a failure, even when a buffer came back.
    return data != nullptr && size > 0;
}

cUI_SpriteBatch& cUI_FontSystem::Batch() {
    // The UI system's batch is preferred, so text and other sprites share one. The private batch
    // is made on first use without a UI system and then kept. The choice is made anew on each
    // call, so a reference should not be held across draws.
    if (cUI_System* system = cUI_System::Instance()) return system->SpriteBatch();
    if (!ownBatch_) ownBatch_ = std::make_unique<cUI_SpriteBatch>();
    return *ownBatch_;
}

}  // namespace varnok::ui
