#pragma once
// cUI_SpriteBatch: collects flat textured quads drawn in 2D screen space and
// turns them, in one Flush, into one engine object with one geometry per run
// of quads (a run is a quad and the quads after it that continue it). Every
// 2D-looking thing of the menus is built this way once, kept, placed with a
// matrix and drawn each frame. The batch is only a scratch buffer: Clear
// starts the next object.
//
// The flush works out every run's vertices, triangles and shared materials
// here and hands them to a SpriteObjectBuilder, the engine layer that makes
// geometries, materials, atomics and the object.

#include <array>
#include <cstdint>
#include <vector>

#include "ui/elements/element.h"

namespace varnok::engine {
struct Clump;
struct EngineTexture;
}  // namespace varnok::engine

namespace varnok::ui {

struct SpriteQuad {
    static constexpr std::uint32_t kShadow = 1u << 0;
    static constexpr std::uint32_t kRecolourVertices = 1u << 1;
    static constexpr std::uint32_t kRecolourMaterial = 1u << 2;
    static constexpr std::uint32_t kTopLeft = 1u << 3;
    static constexpr std::uint32_t kFlagMask = 0xFu;

    float x = 0;  // left edge, or centre with the top-left bit clear
    float y = 0;
    float width = 1;
    float height = 1;
    float z = 0;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    engine::EngineTexture* texture = nullptr;
    // Top-left, top-right, bottom-right, bottom-left.
    std::array<Colour4, 4> corners{};
    engine::Clump* target = nullptr;
    void* builtAtomic = nullptr;
    std::uint32_t continuesPrevious = 0;
    void* material = nullptr;
    std::int32_t spare = 0;
    std::uint32_t flags = 0;
};

struct SpriteVertex {
    float x = 0, y = 0, z = 0;
    Colour4 colour{};
    float u = 0, v = 0;
};

struct SpriteTriangle {
    std::uint16_t a = 0, b = 0, c = 0;
    void* material = nullptr;
};

// One geometry: 4 vertices and 2 triangles per quad of the run.
struct SpriteRunMesh {
    static constexpr std::uint32_t kTexturedFormat = 13;
    static constexpr std::uint32_t kUntexturedFormat = 73;
    std::int32_t firstQuad = 0;
    std::int32_t quadCount = 0;
    std::uint32_t formatFlags = kUntexturedFormat;
    std::vector<SpriteVertex> vertices;
    std::vector<SpriteTriangle> triangles;
};

// The properties of a material a flush creates for a texture.
struct SpriteMaterialDesc {
    engine::EngineTexture* texture = nullptr;
    Colour4 colour{255, 255, 255, 254};
    float ambient = 0.3f;
    float specular = 0.0f;
    float diffuse = 0.7f;
};

// The engine side of a flush: objects, geometries, materials and atomics.
class SpriteObjectBuilder {
public:
    virtual ~SpriteObjectBuilder() = default;
    // A new object (clump) with a new frame at identity; null on failure.
    virtual engine::Clump* CreateObject() = 0;
    virtual void* CreateMaterial(const SpriteMaterialDesc& desc) = 0;
    // Builds the run's geometry (bounding sphere, strips) and an atomic
    // with its own frame at identity and render flags 4; null when the
    // geometry cannot be made or locked.
    virtual void* BuildAtomic(const SpriteRunMesh& run) = 0;
    // Adds the atomic to the object, its frame a child of the object's.
    virtual void AddAtomic(engine::Clump* object, void* atomic) = 0;
    virtual void ReleaseMaterial(void* material) = 0;
    // Destroys an object a failed flush had begun.
    virtual void DestroyObject(engine::Clump* object) = 0;
    // Sets each group of four vertices of every geometry to the colours.
    virtual void RecolourVertices(engine::Clump* object, const std::array<Colour4, 4>& corners) = 0;
    // Sets the material colour of every material of every geometry.
    virtual void RecolourMaterials(engine::Clump* object, Colour4 colour) = 0;
};

struct SpriteBounds {
    float left = 9999999.0f;
    float top = 9999999.0f;
    float right = -1.0f;
    float bottom = -1.0f;
};

// Line written once per batch when quads beyond its 1000 are refused.
inline constexpr const char* kSpriteBatchFullLine =
    "UI: sprite batch full (1000 quads); further quads are not drawn";

class cUI_SpriteBatch {
public:
    static constexpr std::int32_t kCapacity = 1000;
    static constexpr float kTexelShiftU = 0.00078125f;
    static constexpr float kTexelShiftV = 0.0009765625f;

    cUI_SpriteBatch();
    ~cUI_SpriteBatch();
    cUI_SpriteBatch(const cUI_SpriteBatch&) = delete;
    cUI_SpriteBatch& operator=(const cUI_SpriteBatch&) = delete;

    // The engine layer flushes build through (null: Flush answers null).
    static void SetObjectBuilder(SpriteObjectBuilder* builder);
    static SpriteObjectBuilder* ObjectBuilder();

    // Starts a new object: no quads, the flush's materials forgotten.
    void Clear();
    // Zeroes the buffer and the three counters.
    void ResetAll();
    // The quad's index; -1 (nothing stored, logged once) when the batch is full.
    std::int32_t AddSprite(const SpriteQuad& quad);
    // Adds, run by run, a shadow copy of every quad with bit 0 moved by the
    // offset in the shadow colour (alpha kept) before the run's quads. 0.
    std::int32_t AddShadowCopies(float offsetX, float offsetY, std::uint8_t red, std::uint8_t green,
                                 std::uint8_t blue);
    // The rectangle of the quads from `first` on (all of them by default),
    // each quad's x taken as its left edge.
    SpriteBounds GetBounds(std::int32_t first = 0) const;
    // The vertices and triangles of every run, materials assigned (created
    // through the builder when it is given); used by Flush.
    std::vector<SpriteRunMesh> BuildRuns(SpriteObjectBuilder* builder);
    // One object of the quads, or null (empty batch, no builder, a geometry
    // that could not be made).
    engine::Clump* Flush();
    // Recolours the record's target object; the target, or null.
    static engine::Clump* Recolour(const SpriteQuad& record);

    std::int32_t Count() const { return count_; }
    const SpriteQuad& Quad(std::int32_t i) const { return quads_[static_cast<std::size_t>(i)]; }
    // Narrows the quads from `first` to the last by `factor` towards x =
    // `originX` (their places and widths), e.g. a line of text squeezed
    // into its box.
    void ScaleQuadsX(std::int32_t first, float originX, float factor);
    std::int32_t FlushCount() const { return flushes_; }
    std::int32_t AddedCount() const { return added_; }

private:
    std::vector<SpriteQuad> quads_;
    std::int32_t count_ = 0;
    std::int32_t flushes_ = 0;
    std::int32_t added_ = 0;
    bool fullLogged_ = false;
    std::vector<void*> materials_;
};

}  // namespace varnok::ui
