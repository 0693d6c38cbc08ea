/*
 * Turns the runs of a sprite batch into engine geometry and draws the finished clump on a 640 x
 * 512 virtual screen. Materials come first, because a run's triangles carry pointers to them; each
 * run then becomes a geometry held by an atomic, which is hung below the clump's frame. That frame
 * stores the owner's placement between draws. Rendering swaps in a matrix that also maps virtual
 * units onto the current camera's view, draws, and puts the placement back. The builder itself
 * keeps no state, so one shared instance serves the flushes.
 */
#include "ui/elements/sprite_object.h"

#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/d3d9_world_access.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/raster.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/material.h"
#include "engine3d/world/mesh.h"
#include "engine3d/world/polygon_strips.h"
#include "engine3d/world/scene_world.h"
#include "ui/runtime/release_queue.h"

namespace varnok::ui {

namespace {

// The virtual screen the menus are laid out on.
constexpr float kVirtualWidth = 640.0f;
constexpr float kVirtualHeight = 512.0f;

void* Value(std::uintptr_t v) {
    return reinterpret_cast<void*>(v);
}

// A run whose vertices are shared between materials is split and stripped
// by the tunnelling builder; these settings outlive every flush.
engine::TunnelOptions g_tunnel{5.0f, 30, engine::StripCost, nullptr};
engine::StripBuildOptions g_tunnelling{1, engine::TunnelStrips, &g_tunnel};

SpriteObjectRenderer g_renderer;

// Relies on the vertices still lying in groups of four per quad in corner order: vertex 6 takes
// corner 6 % 4 = 2, the bottom-right one. Geometry without vertex colours is passed over.
engine::Atomic* RecolourAtomicVertices(engine::Atomic* atomic, void* data) {
    const auto& corners = *static_cast<const std::array<Colour4, 4>*>(data);
    engine::Geometry* geometry = atomic->geometry;
    if (!geometry || !geometry->preLitColours) return atomic;
    // Only the vertex colours are declared as changing, so positions, coordinates and triangles
    // are left alone.
    engine::LockGeometry(geometry, engine::kLockPrelit);
    for (std::int32_t i = 0; i < geometry->vertexCount; ++i) {
        const Colour4 c = corners[static_cast<std::size_t>(i % 4)];
        std::uint8_t* p = geometry->preLitColours + 4 * static_cast<std::size_t>(i);
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
    engine::UnlockGeometry(geometry);
    return atomic;
}

// Several geometries can share one material, which is then written more than once with the same
// colour. No geometry is locked, since only material fields change.
engine::Atomic* RecolourAtomicMaterials(engine::Atomic* atomic, void* data) {
    const Colour4 c = *static_cast<const Colour4*>(data);
    engine::Geometry* geometry = atomic->geometry;
    if (!geometry) return atomic;
    for (std::int32_t i = 0; i < geometry->materialList.count; ++i) {
        if (engine::Material* m = geometry->materialList.materials[i]) {
            m->colour[0] = c.r;
            m->colour[1] = c.g;
            m->colour[2] = c.b;
            m->colour[3] = c.a;
        }
    }
    return atomic;
}

// The run's geometry with its mesh built, or null.
engine::Geometry* BuildRunGeometry(const SpriteRunMesh& run) {
    const auto vertexCount = static_cast<std::int32_t>(run.vertices.size());
    const auto triangleCount = static_cast<std::int32_t>(run.triangles.size());
    // A run has 4 vertices per quad, so a full batch of 1000 quads in one run asks for 4000
    // vertices and 2000 triangles. An empty run is refused as well.
    if (vertexCount == 0 || vertexCount > engine::kGeometryMaxVertices) return nullptr;
    engine::Geometry* geometry = engine::CreateGeometry(vertexCount, triangleCount, run.formatFlags);
    if (!geometry) return nullptr;
    // Positions, colours, coordinates and triangles are all about to be written, so the lock
    // covers everything. The unlock or the split below ends this stage.
    engine::LockGeometry(geometry, engine::kGeometryLockAll);
    engine::MorphTarget& target = geometry->morphTargets[0];
    for (std::int32_t i = 0; i < vertexCount; ++i) {
        const SpriteVertex& v = run.vertices[static_cast<std::size_t>(i)];
        target.positions[i] = engine::EngineVector{v.x, v.y, v.z};
        // Which arrays exist follows from the run's format flags, so colours and coordinates are
        // written only where the geometry has them.
        if (geometry->preLitColours) {
            std::uint8_t* p = geometry->preLitColours + 4 * static_cast<std::size_t>(i);
            p[0] = v.colour.r;
            p[1] = v.colour.g;
            p[2] = v.colour.b;
            p[3] = v.colour.a;
        }
        if (geometry->texCoords[0]) geometry->texCoords[0][i] = engine::TexCoords{v.u, v.v};
    }
    for (std::int32_t t = 0; t < triangleCount; ++t) {
        const SpriteTriangle& s = run.triangles[static_cast<std::size_t>(t)];
        engine::GeometryTriangle* triangle = &geometry->triangles[t];
        engine::SetTriangleVertices(geometry, triangle, s.a, s.b, s.c);
        if (!engine::SetTriangleMaterial(geometry, triangle, static_cast<engine::Material*>(s.material))) {
            engine::DestroyGeometry(geometry);
            return nullptr;
        }
    }
    // Has to follow the position loop, as the sphere is computed from the positions.
    engine::ComputeMorphTargetBoundingSphere(&target, &target.boundingSphere);
    std::int32_t grouped = 0;
    if (!engine::TestGeometryVerticesGroupedByMaterial(geometry, &grouped)) {
        engine::DestroyGeometry(geometry);
        return nullptr;
    }
    // No vertex is used by two materials here, so the geometry can be finished as it is. The strip
    // builder is a global setting that an earlier run may have left on tunnelling, hence both
    // paths set it.
    if (grouped) {
        engine::SetStripBuilder(engine::DefaultStripBuilder, nullptr);
        if (!engine::UnlockGeometry(geometry)) {
            engine::DestroyGeometry(geometry);
            return nullptr;
        }
        return geometry;
    }
    // The split yields a second geometry, so the first is destroyed whether or not that worked. A
    // null result goes back to the caller as a failed run.
    engine::SetStripBuilder(engine::PolygonStripBuilder, &g_tunnelling);
    engine::Geometry* split = engine::SplitGeometryVerticesByMaterial(geometry, nullptr);
    engine::DestroyGeometry(geometry);
    return split;
}

}  // namespace

// All or nothing: a clump that gets no frame is destroyed again, because placing and rendering
// both work through the frame.
engine::Clump* SpriteObjectRenderer::CreateObject() {
    engine::Clump* clump = engine::CreateClump();
    engine::EngineFrame* frame = clump ? engine::FrameCreate() : nullptr;
    if (!frame) {
        if (clump) engine::DestroyClump(clump);
        return nullptr;
    }
    engine::SetClumpFrame(clump, frame);
    return clump;
}

void* SpriteObjectRenderer::CreateMaterial(const SpriteMaterialDesc& desc) {
    engine::Material* material = engine::CreateMaterial();
    if (!material) return nullptr;
    engine::SetMaterialTexture(material, desc.texture);
    material->colour[0] = desc.colour.r;
    material->colour[1] = desc.colour.g;
    material->colour[2] = desc.colour.b;
    material->colour[3] = desc.colour.a;
    material->ambient = desc.ambient;
    material->specular = desc.specular;
    material->diffuse = desc.diffuse;
    return material;
}

// Geometry, atomic and frame are made in turn, and a failure at one step undoes the earlier ones,
// so the caller gets a complete atomic or null with nothing left to release.
void* SpriteObjectRenderer::BuildAtomic(const SpriteRunMesh& run) {
    engine::Geometry* geometry = BuildRunGeometry(run);
    if (!geometry) return nullptr;
    engine::Atomic* atomic = engine::CreateAtomic();
    engine::EngineFrame* frame = atomic ? engine::FrameCreate() : nullptr;
    if (!frame) {
        if (atomic) engine::DestroyAtomic(atomic);
        engine::DestroyGeometry(geometry);
        return nullptr;
    }
    engine::SetAtomicFrame(atomic, frame);
    engine::SetAtomicGeometry(atomic, geometry, 0);
    atomic->object.flags = engine::kAtomicRender;
    // The atomic holds its own reference; the builder's goes.
    engine::DestroyGeometry(geometry);
    return atomic;
}

void SpriteObjectRenderer::AddAtomic(engine::Clump* object, void* atomic) {
    auto* a = static_cast<engine::Atomic*>(atomic);
    if (!object || !a) return;
    engine::AddAtomicToClump(object, a);
    // Making the atomic's frame a child of the clump's is what lets one placement matrix move
    // every run of the object together.
    if (engine::EngineFrame* root = engine::GetClumpFrame(object))
        engine::FrameAddChild(root, engine::GetAtomicFrame(a));
}

void SpriteObjectRenderer::ReleaseMaterial(void* material) {
    if (material) engine::ReleaseMaterial(static_cast<engine::Material*>(material));
}

void SpriteObjectRenderer::DestroyObject(engine::Clump* object) {
    DestroyEngineClump(object);
}

// The engine's callback takes a plain void pointer, hence the const_cast; RecolourAtomicVertices
// only reads the colours.
void SpriteObjectRenderer::RecolourVertices(engine::Clump* object, const std::array<Colour4, 4>& corners) {
    if (object)
        engine::ForEachClumpAtomic(object, RecolourAtomicVertices,
                                   const_cast<std::array<Colour4, 4>*>(&corners));
}

void SpriteObjectRenderer::RecolourMaterials(engine::Clump* object, Colour4 colour) {
    if (object) engine::ForEachClumpAtomic(object, RecolourAtomicMaterials, &colour);
}

void SpriteObjectRenderer::Install() {
    cUI_SpriteBatch::SetObjectBuilder(&g_renderer);
}

void SpriteObjectRenderer::Uninstall() {
    // Another builder installed in the meantime stays in place.
    if (cUI_SpriteBatch::ObjectBuilder() == &g_renderer) cUI_SpriteBatch::SetObjectBuilder(nullptr);
}

// Replaces the whole matrix, so repeated calls do not add up. With x = 100 and sx = 2, local x 10
// lands at virtual x 120.
void PlaceSpriteObject(engine::Clump* object, float x, float y, float sx, float sy) {
    engine::EngineFrame* frame = object ? engine::GetClumpFrame(object) : nullptr;
    if (!frame) return;
    // Between renders the frame holds the placement in virtual units.
    engine::EngineMatrix m = engine::MatrixIdentity();
    m.right = {sx, 0, 0};
    m.up = {0, sy, 0};
    m.position = {x, y, 0};
    engine::MatrixMarkModified(&m);
    frame->modelling = m;
    engine::FrameMarkDirty(frame);
}

// Answers 0 when the object has no frame or no camera with a frame buffer is current.
std::int32_t RenderSpriteObject(engine::Clump* object) {
    engine::EngineFrame* frame = object ? engine::GetClumpFrame(object) : nullptr;
    engine::EngineInstance* instance = engine::GetEngineInstance();
    auto* camera = instance ? static_cast<engine::EngineCamera*>(instance->currentCamera) : nullptr;
    if (!frame || !camera || !camera->frameBuffer) return 0;
    // Virtual units onto the camera's view at unit distance: the view
    // turns camera x the other way round, and a point (vx, vy) lands on the
    // pixel (vx, vy) of a 640 x 512 frame, edges between pixel centres.
    const float w = static_cast<float>(camera->frameBuffer->width);
    const float h = static_cast<float>(camera->frameBuffer->height);
    const float wx = camera->viewWindow[0];
    const float wy = camera->viewWindow[1];
    engine::EngineMatrix screen = engine::MatrixIdentity();
    screen.right = {-2.0f * wx / kVirtualWidth, 0, 0};
    screen.up = {0, -2.0f * wy / kVirtualHeight, 0};
    // A zero third axis flattens the object into the plane at distance 1. A quad's own z therefore
    // has no effect, and drawing order decides what lies on top.
    screen.at = {0, 0, 0};
    // The view spans 2 * wx over w pixels, so the added wx / w is half a pixel. With w = 640,
    // virtual x 0 gives wx + wx / 640 and x 320 gives wx / 640, half a pixel from the middle.
    screen.position = {wx * (1.0f + 1.0f / w), wy * (1.0f + 1.0f / h), 1.0f};
    engine::MatrixMarkModified(&screen);
    if (engine::EngineFrame* cameraFrame = camera->object.frame) {
        // Applied after the screen mapping, this carries the result from the camera's space into
        // the world.
        engine::MatrixTransform(&screen, engine::FrameGetWorldMatrix(cameraFrame),
                                engine::kCombinePostConcat);
    }
    const engine::EngineMatrix placement = frame->modelling;
    engine::EngineMatrix drawn{};
    engine::MatrixMultiply(&drawn, &placement, &screen);
    frame->modelling = drawn;
    engine::FrameMarkDirty(frame);
    // The clump's and its children's world matrices must follow the new matrix before the draw
    // reads them.
    engine::SyncDirtyFrames();
    // These states are not put back afterwards, so later drawing that needs depth or another blend
    // must set its own.
    engine::ApplyEngineRenderState(engine::kRenderStateZTest, Value(0));
    engine::ApplyEngineRenderState(engine::kRenderStateZWrite, Value(0));
    engine::ApplyEngineRenderState(engine::kRenderStateCullMode, Value(1));
    engine::ApplyEngineRenderState(engine::kRenderStateSourceBlend, Value(5));
    engine::ApplyEngineRenderState(engine::kRenderStateDestBlend, Value(6));
    const std::int32_t drawnRuns = engine::RenderClump(object) ? engine::ClumpAtomicCount(object) : 0;
    // Lines and other drawing that follow start untextured.
    engine::ApplyEngineRenderState(engine::kRenderStateTextureRaster, nullptr);
    // Without this the next call would take the drawn matrix for a placement and apply the screen
    // mapping twice.
    frame->modelling = placement;
    engine::FrameMarkDirty(frame);
    return drawnRuns;
}

}  // namespace varnok::ui
