/*
 * Draws a picture element as a quad of the sprite batch, showing a whole texture, a part of a
 * numbered texture page or a bitmap loaded by name. The setters store the picture and its size and
 * raise dirty flags; Rebuild later turns that into an object kept as the element's resource, which
 * it places and renders until a flag calls for a new one. A held bitmap goes before texture_, and
 * either a bitmap or a page number makes the element's own size count instead of the raster's. The
 * focus frame is built into the same object, so a change of focus means a rebuild. Both load paths
 * set up the frame table after the name and speed are known.
 */
#include "ui/elements/texture.h"

#include <cctype>
#include <cstring>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "engine3d/core/vector.h"
#include "ui/elements/scene_selection.h"
#include "ui/elements/sprite_batch.h"
#include "ui/elements/sprite_object.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// Null before the UI system exists, so the callers here test the result and go on without a
// manager.
cUI_ResourceManager* Manager() {
    cUI_System* system = cUI_System::Instance();
    return system ? system->Resources() : nullptr;
}

cUI_SpriteBatch* Batch() {
    cUI_System* system = cUI_System::Instance();
    return system ? &system->SpriteBatch() : nullptr;
}

}  // namespace

cUI_Texture::cUI_Texture() {
    Reset();
}

cUI_Texture::~cUI_Texture() {
    holder_.reset();
    frames_.reset();
}

// The caller owns the copy. The bitmap holder and the frame table stay with the source; the copy
// gets the base properties, the texture pointer, the flips and the uv rectangle.
cUI_Element* cUI_Texture::Clone() const {
    auto* copy = new cUI_Texture();
    CopyKindProperties(*this, *copy);
    return copy;
}

void cUI_Texture::Reset() {
    holder_.reset();
    bitmapName_.clear();
    frames_.reset();
    frameCount = 0;
    noLoop = 0;
    frameSpeed = 0;
    texture_ = nullptr;
    spareByte_ = 0;
    spareInt_ = 0;
    // Clears bits 0 to 10: the two flips, the page number in bits 2 to 9, and bit 10, which
    // OnAccept sets.
    flags_ &= ~0x7FFu;
    uv = {0, 0, 1, 1};
    // The id word is read before the base reset and put back after it, so a reset element keeps
    // its identity; one that had none gets the texture kind.
    const std::uint32_t id = IdWord();
    cUI_Element::Reset();
    SetIdWord(id != 0 ? id : kKindTexture);
}

void cUI_Texture::CopyKindProperties(const cUI_Texture& source, cUI_Texture& destination) {
    if (&source == &destination) return;
    CopyProperties(source, destination);
    // Runs after CopyProperties on purpose of order: a texture with a raster replaces the copied
    // width and height by the raster's, while a null texture leaves them.
    destination.SetTexture(source.texture_);
    destination.SetFlipX(source.GetFlipX());
    destination.SetFlipY(source.GetFlipY());
    destination.uv = source.uv;
    destination.ClearCommitPending();
}

// Once a holder exists its answer is final, even if it has no texture; texture_ is not a fallback.
engine::EngineTexture* cUI_Texture::PictureTexture() const {
    return holder_ ? holder_->Texture() : texture_;
}

// A page icon or a bitmap reports its element size unscaled. A whole texture reports raster size
// times world scale, so 256 pixels at 0.5 give 128, and 0 without a raster.
float cUI_Texture::GetScaledWidth() const {
    if (PageNumber() != 0 || holder_) return GetWidth();
    if (!texture_ || !texture_->raster) return 0;
    return static_cast<float>(texture_->raster->width) * GetWorldScale(false).x;
}

float cUI_Texture::GetScaledHeight() const {
    if (PageNumber() != 0 || holder_) return GetHeight();
    if (!texture_ || !texture_->raster) return 0;
    return static_cast<float>(texture_->raster->height) * GetWorldScale(false).y;
}

// Only the pointer is stored, and the earlier texture is not released here; ReleaseTexture and
// DropTexture do that. Null leaves the size as it was.
void cUI_Texture::SetTexture(engine::EngineTexture* texture) {
    SetFlagA(flag_a::kRebuildDirty, true);
    texture_ = texture;
    if (texture && texture->raster) {
        SetWidth(static_cast<float>(texture->raster->width));
        SetHeight(static_cast<float>(texture->raster->height));
    }
    bitmapName_.clear();
}

// Gives 0 when there is nothing to release. A page's texture is left in place, since other icons
// are cut from the same page. Otherwise the drawn object goes first, then the manager's entry, and
// the name is cleared last because the manager is asked by it.
std::int32_t cUI_Texture::ReleaseTexture() {
    if (!texture_) return 0;
    if (PageNumber() != 0) return 1;
    ReleaseResource();
    if (cUI_ResourceManager* manager = Manager()) manager->ReleaseByName(ResourceName());
    ClearResourceName();
    texture_ = nullptr;
    return 1;
}

// Unlike ReleaseTexture, this makes no exception for a page, keeps the resource name, and releases
// the drawn object even when there is no texture.
std::int32_t cUI_Texture::DropTexture() {
    if (texture_) {
        if (cUI_ResourceManager* manager = Manager())
            manager->ReleaseByName(ResourceName()[0] ? ResourceName() : kNotDefined);
        SetFlagA(flag_a::kRebuildDirty, true);
        texture_ = nullptr;
    }
    ReleaseResource();
    return 1;
}

// An empty name changes nothing. Otherwise the old texture is given up before the load, so a
// failed load returns 0 with that texture already released.
std::int32_t cUI_Texture::SetBitmapByName(const char* name) {
    if (!name || !name[0]) return 0;
    if (!holder_) holder_ = std::make_unique<cUI_BitmapHolder>();
    ReleaseTexture();
    if (!holder_->Load(name)) return 0;
    SetWidth(static_cast<float>(holder_->GetWidth()));
    SetHeight(static_cast<float>(holder_->GetHeight()));
    SetFlagA(flag_a::kRebuildDirty, true);
    return 1;
}

// Adopts an object built elsewhere. The rebuild flag is cleared so that Rebuild does not replace
// it from the picture; only its placement is still due.
void cUI_Texture::SetSpriteObject(engine::Clump* object, float width, float height) {
    ReleaseResource();
    SetResource(object);
    SetWidth(width);
    SetHeight(height);
    SetFlagA(flag_a::kMatrixDirty, true);
    SetFlagA(flag_a::kColourDirty, false);
    SetFlagA(flag_a::kRebuildDirty, false);
}

// A count of 0 leaves the present table alone. Speed and loop setting are handed over here, so
// they must be set before the call.
void cUI_Texture::SetupFrames(std::int32_t count) {
    if (count == 0) return;
    frameCount = static_cast<std::uint8_t>(count);
    // The frames' common name is the resource name in lower case, cut back to its last letter:
    // "Walk_012" becomes "walk". A name without letters ends up empty.
    std::string base = ResourceName()[0] ? ResourceName() : kNotDefined;
    for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!base.empty() && !(base.back() >= 'a' && base.back() <= 'z')) base.pop_back();
    filterMode = 6;
    frames_ = std::make_unique<cUI_TextureFrames>(this, count, base.c_str(), frameSpeed, noLoop);
}

// Frames are loaded while the element is shown and freed while it is hidden.
void cUI_Texture::SetShown(bool shown) {
    cUI_Element::SetShown(shown);
    if (!frames_) return;
    if (shown)
        frames_->LoadFrames();
    else
        frames_->FreeFrames();
}

std::int32_t cUI_Texture::SetDataIcon(std::int32_t value, const char* name, const float* rectangle) {
    const bool named = name && name[0];
    // A name with a value below 1 selects a bitmap file, and the answer is 1 even if the load
    // fails. Values 1 to 9 select a texture page; 0 without a name changes nothing, and the
    // remaining values are refused with 0.
    if (value < 1 && named) {
        ReleaseResource();
        SetBitmapByName(name);
        return 1;
    }
    if (value == 0 && !named) return 1;
    if (value >= 1 && value <= 9) {
        cUI_ResourceManager* manager = Manager();
        cUI_Resource* page = manager ? manager->GetTexturePage(value) : nullptr;
        texture_ = page ? page->Texture() : nullptr;
        SetFlagA(flag_a::kRebuildDirty, true);
        // The page number sits in bits 2 to 9, so page 3 is stored as 12 and the flips below it
        // are kept.
        flags_ = (flags_ & ~(0xFFu << 2)) | (static_cast<std::uint32_t>(value) << 2);
        spareByte_ = 0;
        spareInt_ = 0;
        // By now the texture and the page number have changed, so a 0 from here does not mean the
        // element is as before.
        if (!texture_ || !texture_->raster || !rectangle) return 0;
        // The rectangle holds left, top, right and bottom as fractions of the page, counted as 256
        // units across: 0.25 to 0.5 is 64 wide.
        SetWidth((rectangle[2] - rectangle[0]) * 256.0f);
        SetHeight((rectangle[3] - rectangle[1]) * 256.0f);
        uv = {rectangle[0], rectangle[1], rectangle[2], rectangle[3]};
        return 1;
    }
    return 0;
}

// A press is only swallowed; the release does the work. The flags are raised before the data field
// is refreshed, and Navigate runs only if no focus link was applied.
std::int32_t cUI_Texture::OnAccept(bool pressed, float /*analog*/) {
    if (pressed) return 1;
    SetFlagA(flag_a::kDataDirty, true);
    SetFlagA(flag_a::kDataPresent, true);
    flags_ |= 1u << 10;
    RefreshDataField();
    if (GetNavStore().ApplyFocusLink() == 0) return Navigate();
    return 1;
}

// The focus frame is part of the built object, so it appears or goes away only through a rebuild.
std::int32_t cUI_Texture::OnFocusGained() {
    const std::int32_t r = cUI_Element::OnFocusGained();
    SetFlagA(flag_a::kRebuildDirty, true);
    return r;
}

std::int32_t cUI_Texture::OnFocusLost() {
    const std::int32_t r = cUI_Element::OnFocusLost();
    SetFlagA(flag_a::kRebuildDirty, true);
    return r;
}

void cUI_Texture::AddFocusFrame(cUI_SpriteBatch& batch, float w, float h) {
    // Yellow, as a focused text's highlight, and opaque: it reads on the
    // light and the dark session pictures alike.
    const Colour4 yellow{255, 220, 0, 255};
    const float f = kFocusFrame;
    // The bars lie just outside the picture, and the horizontal ones are longer to fill the
    // corners. For a 100 by 40 picture and a frame of 4 they are 108 wide at y -22 and 22, and the
    // vertical ones 40 tall at x -52 and 52.
    const float bars[4][4] = {{0, -(h + f) / 2, w + 2 * f, f},
                              {0, (h + f) / 2, w + 2 * f, f},
                              {-(w + f) / 2, 0, f, h},
                              {(w + f) / 2, 0, f, h}};
    for (const auto& bar : bars) {
        SpriteQuad q;
        q.x = bar[0];
        q.y = bar[1];
        q.width = bar[2];
        q.height = bar[3];
        q.corners = {yellow, yellow, yellow, yellow};
        batch.AddSprite(q);
    }
}

std::int32_t cUI_Texture::DrawSelection() {
    const engine::EngineMatrix* m = GetMatrix();
    if (!m) return 0;
    const bool whole = texture_ && texture_->raster && PageNumber() == 0 && !holder_;
    const float w = whole ? static_cast<float>(texture_->raster->width) : GetWidth();
    const float h = whole ? static_cast<float>(texture_->raster->height) : GetHeight();
    // The corners are centred on the origin and go round the rectangle in order. A whole texture
    // uses its raster size because the matrix brings in the scale.
    const float xs[4] = {-w / 2, w / 2, w / 2, -w / 2};
    const float ys[4] = {-h / 2, -h / 2, h / 2, h / 2};
    Float3 corners[4];
    for (int i = 0; i < 4; ++i) {
        const engine::EngineVector local{xs[i], ys[i], 0};
        engine::EngineVector out{};
        engine::TransformPointByMatrix(&out, &local, m);
        corners[i] = Float3{out.x, out.y, out.z};
    }
    return DrawSelectionOutline(*this, corners);
}

void cUI_Texture::Place() {
    // The quad is centred on the element's position and takes the element's
    // scale whatever its picture: a page icon or a bitmap is built at the
    // element's own (unscaled) size, a whole texture at its raster's, and the
    // selection outline is drawn the same way.
    const Float3 p = GetWorldPosition(false);
    const Float3 s = GetWorldScale(false);
    PlaceSpriteObject(Resource(), p.x, p.y, s.x, s.y);
}

// Layer -1 is accepted without drawing. An element with neither a picture nor an object returns 0;
// an object set through SetSpriteObject is drawn even with no picture behind it.
std::int32_t cUI_Texture::Rebuild(std::int32_t layer) {
    if (layer == -1) return 1;
    engine::EngineTexture* picture = PictureTexture();
    if (!picture && !Resource()) return 0;
    // The old object is dropped only if there is a picture to build from, which also means picture
    // is not null in the block below.
    if (Resource() && (FlagA(flag_a::kRebuildDirty) || rebuildPending_) && picture) ReleaseResource();
    if (!Resource()) {
        rebuildPending_ = false;
        cUI_SpriteBatch* batch = Batch();
        if (!batch || !picture->raster) return 0;
        batch->Clear();
        SpriteQuad q;
        // Sizes go in unscaled because Place applies the world scale; scaling here too would count
        // it twice.
        if (PageNumber() != 0 || holder_) {
            q.width = GetScaledWidth();
            q.height = GetScaledHeight();
        } else {
            q.width = static_cast<float>(picture->raster->width);
            q.height = static_cast<float>(picture->raster->height);
        }
        // The batch wants the last two corners the other way round from the element. The
        // recolouring below uses the same order and must stay in step.
        q.corners = {GetWorldVertexColour(0), GetWorldVertexColour(1), GetWorldVertexColour(3),
                     GetWorldVertexColour(2)};
        // Replaces the low 16 bits and keeps the rest: the filter in the low byte, then the
        // address mode once for each direction. Filter 6 with address mode 1 gives 0x1106. This is
        // written to the texture itself, so other users of that texture see it too.
        picture->filterAddressing = (picture->filterAddressing & ~0xFFFFu) | filterMode |
                                    (static_cast<std::uint32_t>(addrMode & 0xF) << 8) |
                                    (static_cast<std::uint32_t>(addrMode & 0xF) << 12);
        q.texture = picture;
        q.u0 = uv[0];
        q.v0 = uv[1];
        q.u1 = uv[2];
        q.v1 = uv[3];
        batch->AddSprite(q);
        const bool framed = HasFocus() && IsFocusable();
        // Has to come before Flush so that picture and frame end up in one object.
        if (framed) AddFocusFrame(*batch, q.width, q.height);
        SetResource(batch->Flush());
        if (!Resource()) return 0;
        focusFramed_ = framed;
        // The new object already carries the current colours, so only its placement is
        // outstanding.
        SetFlagA(flag_a::kColourDirty, false);
        SetFlagA(flag_a::kMatrixDirty, true);
    }
    // New data or a colour change on the parent reaches an element that inherits colour only
    // through this flag.
    if (GetParent() && FlagA(flag_a::kInheritColour) &&
        (GetParent()->IsColourDirtyUpChain() || GetParent()->FlagA(flag_a::kDataPresent))) {
        SetFlagA(flag_a::kColourDirty, true);
    }
    if (IsColourDirtyUpChain() && Resource() && focusFramed_) {
        // A recolour would paint the focus frame in the picture's colours:
        // built again at the next frame instead.
        rebuildPending_ = true;
    } else if (IsColourDirtyUpChain() && Resource()) {
        // Repaints the vertices of the existing object, which spares a rebuild for a change of
        // colour alone.
        SpriteQuad record;
        record.target = Resource();
        record.corners = {GetWorldVertexColour(0), GetWorldVertexColour(1), GetWorldVertexColour(3),
                          GetWorldVertexColour(2)};
        record.flags = SpriteQuad::kRecolourVertices;
        cUI_SpriteBatch::Recolour(record);
    }
    Place();
    RenderSpriteObject(Resource());
    // Cleared only after rendering, so a failed build keeps them for the next call.
    // rebuildPending_ is separate because it has to survive this clearing.
    SetFlagA(flag_a::kMatrixDirty, false);
    SetFlagA(flag_a::kColourDirty, false);
    SetFlagA(flag_a::kRebuildDirty, false);
    SetFlagB(flag_b::kNotDrawn, false);
    return 1;
}

std::int32_t cUI_Texture::WriteText(R2Tree& writer) {
    if (!writer.BeginBlock(kBlockName)) return 0;
    const std::int32_t ok = cUI_Element::WriteText(writer);
    R2NodeBuffer& n = writer.Nodes();
    n.AddInt("flip_x", GetFlipX() ? 1 : 0, 0);
    n.AddInt("flip_y", GetFlipY() ? 1 : 0, 0);
    // Despite their keys, uv_w and uv_h hold the right and bottom edges, as Rebuild uses them;
    // they are not sizes.
    n.AddFloat("uv_x", uv[0], 0);
    n.AddFloat("uv_y", uv[1], 0);
    n.AddFloat("uv_w", uv[2], 1);
    n.AddFloat("uv_h", uv[3], 1);
    n.AddInt("numframes", frameCount, 0);
    n.AddInt("framespeed", frameSpeed, 0);
    n.AddInt("usemem", noLoop, 0);
    // EndBlock comes first in the test so that the block is closed even when the base part failed.
    return writer.EndBlock(kBlockName) && ok ? 1 : 0;
}

// Needs the kind block with a base block inside it. A partial read leaves flips, uv, frame
// settings and texture alone, but still sets up the frames from the count already held.
std::int32_t cUI_Texture::ReadText(R2Block& block, bool partial) {
    R2Block kind;
    block.FindBlock(2, kind, kBlockName);
    if (!kind.found) return 0;
    R2Block base;
    kind.FindBlock(2, base, "[base info]");
    if (!base.found || !cUI_Element::ReadText(base, partial)) return 0;
    if (!partial) {
        SetFlipX(R2Int(kind, "flip_x", 0) != 0);
        SetFlipY(R2Int(kind, "flip_y", 0) != 0);
        uv = {R2Float(kind, "uv_x", 0), R2Float(kind, "uv_y", 0), R2Float(kind, "uv_w", 1),
              R2Float(kind, "uv_h", 1)};
        // "numframes" is a byte; the frame table holds 200.
        frameCount = static_cast<std::uint8_t>(std::min(R2Int(kind, "numframes", 0) & 0xFF, 200));
        frameSpeed = static_cast<std::uint8_t>(R2Int(kind, "framespeed", 0));
        noLoop = static_cast<std::uint8_t>(R2Int(kind, "usemem", 0));
        if (cUI_ResourceManager* manager = Manager()) {
            // The picture is looked up among resources the manager already has; nothing is loaded
            // here. A hit also resizes the element to the raster.
            cUI_Resource* r = manager->FindByName(ResourceName()[0] ? ResourceName() : kNotDefined);
            if (r && r->EngineObject()) {
                SetTexture(r->Texture());
                SetResourceName(r->Name().c_str());
            }
        }
    }
    SetupFrames(frameCount);
    return 1;
}

// After the element record come 24 bytes: four uv floats, the flip word, three frame bytes and a
// zero byte. Page number and bit 10 are not saved. Events go last, where ReadBinary expects them.
std::int32_t cUI_Texture::WriteBinary(ByteWriter& out) {
    ElementRecord record = PrepareRecord();
    WriteRecord(record);
    WriteElementRecord(out, record);
    for (float v : uv) out.f32(v);
    out.u32(flags_ & 3u);
    out.u8(frameCount);
    out.u8(noLoop);
    out.u8(frameSpeed);
    out.u8(0);
    if (EventSystem()) EventSystem()->WriteBinary(out);
    return 1;
}

std::int32_t cUI_Texture::ReadBinary(ByteReader& in, const ElementRecord& record) {
    ReadRecord(record);
    if (!in.has(kKindBytes)) return 0;
    for (float& v : uv) v = in.f32();
    const std::uint32_t flips = in.u32();
    SetFlipX(flips & 1u);
    SetFlipY(flips & 2u);
    // A stored count of 250 becomes 200.
    frameCount = std::min<std::uint8_t>(in.u8(), 200);
    noLoop = in.u8();
    frameSpeed = in.u8();
    in.u8();
    if (ResourceName()[0]) {
        if (cUI_ResourceManager* manager = Manager()) {
            // The resource is registered first so that the lookup can find it; the element then
            // takes over the manager's form of the name and its keep setting.
            manager->AddResource(ResourceName(), kResourceTexture, false);
            if (cUI_Resource* r = manager->FindByName(ResourceName())) {
                SetResourceName(r->Name().c_str());
                SetFlagA(flag_a::kPreload, r->Kept());
            }
        }
    }
    // The events follow the kind data directly. If they cannot be read, the element fails before
    // its frames are set up.
    if (record.evAmount > 0 && !EnsureEventSystem().ReadBinary(in, record.evAmount)) return 0;
    SetupFrames(frameCount);
    bitmapName_.clear();
    return in.ok() ? 1 : 0;
}

}  // namespace varnok::ui
