/*
 * Draws a full-screen backdrop as six textured quads cut from five tile pictures and batched into
 * a single sprite object. Tile names come either from the element's resource file or from a coded
 * name with a variety number and a colour code. Registering puts those names into the resource
 * manager, loading also fetches the textures and takes references, and releasing or removing
 * empties the slots again. Rebuild makes the sprite object only when there is none or the rebuild
 * flag is set, so whatever changes the tiles has to raise that flag.
 */
#include "ui/elements/background.h"

#include <cstdio>
#include <cstring>

#include "base/file_util.h"
#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "base/random.h"
#include "engine3d/core/matrix.h"
#include "ui/elements/scene_selection.h"
#include "ui/elements/sprite_batch.h"
#include "ui/elements/sprite_object.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// The varieties of coded backdrops are drawn from the UI's own generator,
// so the world's random sequence is not touched by what the menus show.
MinStdRandom& VarietyRandom() {
    // One generator serves every backdrop, so each draw moves the sequence on for the next element
    // that needs a variety.
    static MinStdRandom generator;
    return generator;
}

// Null when there is no UI system. Registering and loading tiles then fail with 0, while releasing
// and removing only forget the pointers.
cUI_ResourceManager* Manager() {
    cUI_System* system = cUI_System::Instance();
    return system ? system->Resources() : nullptr;
}

// One rectangle of the backdrop: the 1-based tile number, the place and size in backdrop units
// from the top left corner, and the part of the texture shown, as fractions from 0 to 1.
struct TileQuad {
    std::int32_t tile;
    float x, y, w, h, u0, v0, u1, v1;
};

// Two rows of 256 + 256 + 128 units give 640 x 512. Tile 5 serves both narrow strips on the right:
// its left half (u 0 to 0.5) goes in the upper row and its right half (u 0.5 to 1) in the lower
// one. That is why five tiles fill six quads.
constexpr TileQuad kTileLayout[6] = {
    {1, 0, 0, 256, 256, 0, 0, 1, 1},      {2, 256, 0, 256, 256, 0, 0, 1, 1},
    {5, 512, 0, 128, 256, 0, 0, 0.5f, 1}, {3, 0, 256, 256, 256, 0, 0, 1, 1},
    {4, 256, 256, 256, 256, 0, 0, 1, 1},  {5, 512, 256, 128, 256, 0.5f, 0, 1, 1},
};

}  // namespace

const char* UserClubColourCode() {
    // The world keeps no human users yet, so no user has a club.
    return "Whi";
}

cUI_BG::cUI_BG() {
    Reset();
}

cUI_BG::~cUI_BG() = default;

// The copy's tile slots start out null, because the tile pointers are not among the copied
// properties. It has to register or load its own tiles before it can show them.
cUI_Element* cUI_BG::Clone() const {
    auto* copy = new cUI_BG();
    CopyKindProperties(*this, *copy);
    return copy;
}

// The identity word is read before the base reset and put back after it, so a reset element keeps
// its own; a word of 0 becomes the background kind. A variety index of 0 means "not chosen yet"
// and makes the next coded tile name draw one.
void cUI_BG::Reset() {
    const std::uint32_t id = IdWord();
    cUI_Element::Reset();
    SetIdWord(id != 0 ? id : kKindBackground);
    SetWidth(640);
    SetHeight(512);
    varieties = 1;
    coded_.clear();
    bgFlags &= ~3u;
    varietyIndex = 0;
}

// The chosen variety is copied along with the count, so the copy of a coded backdrop shows the
// same pictures instead of drawing again. Only the two low flag bits are taken over; the
// destination keeps its other bits.
void cUI_BG::CopyKindProperties(const cUI_BG& source, cUI_BG& destination) {
    if (&source == &destination) return;
    CopyProperties(source, destination);
    destination.varieties = source.varieties;
    destination.varietyIndex = source.varietyIndex;
    destination.coded_ = source.coded_;
    destination.bgFlags = (destination.bgFlags & ~3u) | (source.bgFlags & 3u);
}

void cUI_BG::SetCodedFilename(const char* name) {
    coded_ = name && name[0] ? name : "";
}

// Puts the variety, colour and tile number where the star stands and drops the rest of the name.
// With "Stad*.png", variety 2, colour "Whi" and n = 3 the result is "Stad2_Whi3". Without a star,
// out stays an empty string.
void cUI_BG::BuildCodedTileName(char* out, std::size_t capacity, std::int32_t n) const {
    out[0] = '\0';
    char file[256];
    FileUtil::GetFileName(coded_.c_str(), file);
    const char* star = std::strchr(file, '*');
    if (!star || coded_.empty()) return;
    const std::string prefix(file, static_cast<std::size_t>(star - file));
    const char* colour = (bgFlags & kJustWhite) ? "Whi" : UserClubColourCode();
    std::snprintf(out, capacity, "%s%d_%s%d", prefix.c_str(), static_cast<int>(varietyIndex), colour,
                  static_cast<int>(n));
}

std::int32_t cUI_BG::GetTileName(char* out, std::size_t capacity, std::int32_t n) {
    if (!out || capacity == 0 || n < 1 || n > 5) return 0;
    if (bgFlags & kCoded) {
        if (varietyIndex == 0) {
            // A variety count of 0 counts as one variety.
            const std::int32_t count = varieties > 0 ? varieties : 1;
            // Gives 1 to count: with 3 varieties a draw of 7 yields 1 + 7 % 3 = 2. The result is
            // kept in the element, so all five tiles come from the same variety.
            varietyIndex =
                1 + static_cast<std::int32_t>(VarietyRandom().Next() % static_cast<std::uint32_t>(count));
        }
        BuildCodedTileName(out, capacity, n);
        return 1;
    }
    char file[256];
    FileUtil::GetFileName(GetResourceName(*this), file);
    const char* dot = std::strchr(file, '.');
    // A name that starts with its dot has no character to cut off, and the length below would go
    // negative.
    if (!dot || dot == file) return 0;
    // Cuts the extension and the one character before it, which is taken to be the tile digit. In
    // "Pitch1.png" the dot is at index 6, so the stem is the first 5 characters, "Pitch", and n =
    // 4 gives "Pitch4".
    const std::string stem(file, static_cast<std::size_t>(dot - file - 1));
    std::snprintf(out, capacity, "%s%d", stem.c_str(), static_cast<int>(n));
    return 1;
}

// Enters the five names in the manager and keeps the resources found, without asking for their
// textures. It stops at the first failure, and the slots filled before that stay filled.
std::int32_t cUI_BG::RegisterTiles() {
    cUI_ResourceManager* manager = Manager();
    if (!manager) return 0;
    for (std::int32_t n = 1; n <= 5; ++n) {
        char name[256];
        if (!GetTileName(name, sizeof name, n)) return 0;
        const std::uint32_t id = manager->AddResource(name, kResourceBackground, false);
        // The id carries the resource kind in its low byte and a number in the bits above; a zero
        // in either part counts as failure.
        const std::uint32_t kind = id & 0xFF;
        if (kind == 0 || kind >= 95 || (id >> 8) == 0) return 0;
        tiles_[static_cast<std::size_t>(n - 1)] = manager->FindById(id);
    }
    SetFlagA(flag_a::kRebuildDirty, true);
    return 1;
}

// Unlike registering, this insists that each texture is really there and takes a reference on each
// tile. A failure part way returns 0 with the earlier tiles still held, so they still need
// releasing.
std::int32_t cUI_BG::LoadTiles() {
    cUI_ResourceManager* manager = Manager();
    if (!manager) return 0;
    for (std::int32_t n = 1; n <= 5; ++n) {
        char name[256];
        if (!GetTileName(name, sizeof name, n)) return 0;
        cUI_Resource* r = manager->FindById(manager->AddResource(name, kResourceBackground, false));
        if (!r || !r->EnsureTextureLoaded(1) || !r->Texture()) return 0;
        // The counterpart of the release by name that gives the tile back later.
        r->AddRef();
        tiles_[static_cast<std::size_t>(n - 1)] = r;
    }
    SetFlagA(flag_a::kRebuildDirty, true);
    return 1;
}

void cUI_BG::ReleaseTiles() {
    cUI_ResourceManager* manager = Manager();
    for (cUI_Resource*& tile : tiles_) {
        if (tile && manager) manager->ReleaseByName(tile->Name().c_str());
        // Cleared even without a manager, so the element never keeps a pointer to a resource that
        // the release may have deleted.
        tile = nullptr;
    }
}

std::int32_t cUI_BG::RemoveTiles() {
    cUI_ResourceManager* manager = Manager();
    for (cUI_Resource*& tile : tiles_) {
        if (tile && manager) {
            const char* name = tile->Name().c_str();
            if (tile->RefCount() > 1)
                manager->ReleaseByName(name);
            else
                manager->RemoveByName(name);
        }
        tile = nullptr;
    }
    return 1;
}

std::int32_t cUI_BG::BuildGeometry() {
    cUI_System* system = cUI_System::Instance();
    if (!system) return 0;
    cUI_SpriteBatch& batch = system->SpriteBatch();
    // The batch belongs to the UI system and is shared, so anything left in it would end up in
    // this backdrop.
    batch.Clear();
    cUI_Gradient gradient;
    for (std::int32_t i = 0; i < 4; ++i)
        gradient.corners[static_cast<std::size_t>(i)] = GetWorldVertexColour(i);
    bool first = true;
    for (const TileQuad& t : kTileLayout) {
        SpriteQuad q;
        q.flags = SpriteQuad::kTopLeft;
        q.x = t.x;
        q.y = t.y;
        q.width = t.w;
        q.height = t.h;
        q.u0 = t.u0;
        q.v0 = t.v0;
        q.u1 = t.u1;
        q.v1 = t.v1;
        cUI_Resource* tile = Tile(t.tile);
        // A missing tile still gets its quad, only without a texture, so the layout does not
        // depend on which tiles are present.
        q.texture = tile ? tile->Texture() : nullptr;
        // Each quad takes its colours from its own rectangle within the one gradient, so the tint
        // runs on across the tile seams.
        q.corners = gradient.QuadColours(t.x, t.y, t.w, t.h);
        q.continuesPrevious = first ? 0 : 1;
        first = false;
        batch.AddSprite(q);
    }
    SetResource(batch.Flush());
    return 1;
}

// A layer of -1 draws nothing and leaves the dirty flags as they are. Otherwise the old sprite
// object is released before the test for a missing one, so a single call both drops and rebuilds
// it.
std::int32_t cUI_BG::Rebuild(std::int32_t layer) {
    if (layer == -1) return 1;
    if (Resource() && FlagA(flag_a::kRebuildDirty)) ReleaseResource();
    if (!Resource()) {
        BuildGeometry();
        SetFlagA(flag_a::kMatrixDirty, true);
    }
    if (Resource()) {
        // The element's position is the backdrop's centre.
        const Float3 p = GetWorldPosition(false);
        // The sprite object is placed by its top left corner: at scale 1 a centre of (320, 256)
        // gives 320 - 640 / 2 = 0 and 256 - 512 / 2 = 0.
        PlaceSpriteObject(Resource(), p.x - GetScaledWidth() / 2, p.y - GetScaledHeight() / 2,
                          GetWorldScale(false).x, GetWorldScale(false).y);
        RenderSpriteObject(Resource());
    }
    SetFlagA(flag_a::kMatrixDirty, false);
    SetFlagA(flag_a::kColourDirty, false);
    SetFlagA(flag_a::kRebuildDirty, false);
    SetFlagB(flag_b::kNotDrawn, false);
    return 1;
}

std::int32_t cUI_BG::DrawSelection() {
    const engine::EngineMatrix* m = GetMatrix();
    if (!m) return 0;
    return DrawSelectionRect(*this, m->position.x, m->position.y, GetScaledWidth(), GetScaledHeight());
}

std::int32_t cUI_BG::WriteText(R2Tree& writer) {
    if (!writer.BeginBlock(kBlockName)) return 0;
    const std::int32_t ok = cUI_Element::WriteText(writer);
    R2NodeBuffer& n = writer.Nodes();
    n.AddInt("m_varieties", varieties, 0);
    n.AddInt("m_use_coded", (bgFlags & kCoded) ? 1 : 0, 0);
    n.AddInt("m_just_white", (bgFlags & kJustWhite) ? 1 : 0, 0);
    n.AddString("m_coded_filename", coded_.c_str(), "");
    // The block is closed before the base result is looked at, so the text stays balanced even
    // when the base part failed.
    return writer.EndBlock(kBlockName) && ok ? 1 : 0;
}

// A partial read stops after the base properties and leaves the backdrop's own fields and tiles
// alone.
std::int32_t cUI_BG::ReadText(R2Block& block, bool partial) {
    R2Block kind;
    block.FindBlock(2, kind, kBlockName);
    if (!kind.found) return 0;
    R2Block base;
    kind.FindBlock(2, base, "[base info]");
    if (!base.found) return 0;
    cUI_Element::ReadText(base, partial);
    if (partial) return 1;
    varieties = R2Int(kind, "m_varieties", 0);
    bgFlags = (bgFlags & ~3u) | (R2Int(kind, "m_use_coded", 0) ? kCoded : 0u) |
              (R2Int(kind, "m_just_white", 0) ? kJustWhite : 0u);
    SetCodedFilename(R2String(kind, "m_coded_filename").c_str());
    // Has to come last: the tile names depend on the resource name, the flags, the variety count
    // and the coded name read above. Its result is ignored, so a tile that cannot be registered
    // does not fail the read.
    RegisterTiles();
    return 1;
}

// After the element record come 1 + 1 + 2 + 16 = 20 bytes, the kKindBytes that ReadBinary checks
// for, and then the events. The order and sizes must stay the same in both methods.
std::int32_t cUI_BG::WriteBinary(ByteWriter& out) {
    ElementRecord record = PrepareRecord();
    WriteRecord(record);
    WriteElementRecord(out, record);
    out.u8(static_cast<std::uint8_t>(varieties));
    out.u8(static_cast<std::uint8_t>(bgFlags & 3u));
    out.u16(0);
    std::array<std::uint8_t, 16> name{};
    // At most 15 characters are copied into the zeroed field, so its last byte is always a
    // terminator; a longer coded name is cut.
    std::memcpy(name.data(), coded_.data(), std::min<std::size_t>(coded_.size(), 15));
    out.bytes(name.data(), name.size());
    if (EventSystem()) EventSystem()->WriteBinary(out);
    return 1;
}

// Expects the element record to be consumed already and continues with the bytes after it. Unlike
// the text read it does not register the tiles, so that is left to the caller.
std::int32_t cUI_BG::ReadBinary(ByteReader& in, const ElementRecord& record) {
    ReadRecord(record);
    if (!in.has(kKindBytes)) return 0;
    varieties = in.u8();
    const std::uint8_t flags = in.u8();
    in.u16();
    // One byte more than the field, so the name is terminated even if all 16 bytes are used.
    char name[17] = {};
    for (std::size_t i = 0; i < 16; ++i) name[i] = static_cast<char>(in.u8());
    if (name[0]) SetCodedFilename(name);
    bgFlags = (bgFlags & ~3u) | (flags & 3u);
    if (record.evAmount > 0 && !EnsureEventSystem().ReadBinary(in, record.evAmount)) return 0;
    return in.ok() ? 1 : 0;
}

}  // namespace varnok::ui
