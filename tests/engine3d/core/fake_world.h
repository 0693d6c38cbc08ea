/*
 * Lets tests feed scene data to the Direct3D 9 nodes without a real world layer. A test fills
 * plain structs and passes their addresses as the engine's opaque handles; the access classes cast
 * the handles back and answer each query from the struct's fields. Array pointers in the answers
 * refer straight to the test's vectors, and instance slots and flags are handed out by address, so
 * the code under test writes into the fakes and the test can inspect the result. The structs must
 * therefore stay in place and their vectors unchanged while such pointers are in use. Light plugin
 * callbacks have to be registered before the lights they should initialise are made.
 */
#pragma once
// Small hand-made scene objects (worlds, sectors, atomics, geometries, mesh
// headers, materials, lights) and the world interface over them, for the
// Direct3D 9 nodes' tests.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine3d/core/d3d9_world_access.h"
#include "engine3d/core/pipeline.h"

namespace varnok::engine::testing {

struct FakeMaterial {
    EngineTexture* texture = nullptr;
    std::uint32_t colour = 0xFFFFFFFFu;  // RGBA bytes, red lowest
    SurfaceProperties surface{1.0f, 1.0f, 1.0f};
};

// An empty index vector marks the mesh as unindexed, and only then is unindexedCount read.
struct FakeMesh {
    std::vector<std::uint16_t> indices;
    std::uint32_t unindexedCount = 0;  // index count of an unindexed mesh
    FakeMaterial* material = nullptr;
};

// The flags and the primitive are passed on as set, with no check against the meshes, so a test
// has to keep them consistent itself.
struct FakeMeshHeader {
    std::uint32_t flags = 0;
    std::uint32_t primitive = 3;
    std::uint16_t serial = 1;
    std::vector<FakeMesh> meshes;
};

struct FakeLight {
    static constexpr std::size_t kExtensionSize = 32;
    std::uint8_t kind = kLightPoint;
    std::uint8_t flags = kLightLightsAtomics | kLightLightsSectors;
    EngineFrame* frame = nullptr;
    float radius = 10.0f;
    float red = 1.0f, green = 1.0f, blue = 1.0f;
    float cone = 0.0f;
    std::uint16_t pass = 0;
    // Stands for the space a light plugin reserves. The 8-byte alignment lets the plugin keep
    // pointers here.
    alignas(8) unsigned char extension[kExtensionSize] = {};
};

// The vertex count is taken from positions, so any other vertex array that is filled needs at
// least as many elements. The triangle count is set by hand.
struct FakeSector {
    std::uint32_t triangles = 0;
    std::vector<EngineVector> positions;
    std::vector<std::uint8_t> normals;
    std::vector<EngineRgba> prelit;
    std::vector<EngineTexCoords> uv[2];
    FakeMeshHeader* mesh = nullptr;
    EngineResourceEntry* entry = nullptr;
    std::uint32_t instanceFlags = 0;
    std::vector<FakeLight*> lights;
    // The first corner holds the larger coordinates, giving a cube from -100 to 100 on each axis.
    EngineBoundingBox box{{100, 100, 100}, {-100, -100, -100}};
};

struct FakeMorphTarget {
    std::vector<EngineVector> positions;
    std::vector<EngineVector> normals;
};

struct FakeGeometry {
    std::uint32_t flags = 0;
    std::uint16_t lock = 0;
    std::uint32_t triangles = 0;
    // Not derived from the morph targets: a test must set it to match the lengths of the position,
    // normal, prelit and texture coordinate arrays.
    std::uint32_t vertices = 0;
    std::vector<FakeMorphTarget> targets;
    std::vector<EngineRgba> prelit;
    std::vector<std::vector<EngineTexCoords>> uv;
    FakeMeshHeader* mesh = nullptr;
    EngineResourceEntry* entry = nullptr;
    std::uint32_t instanceFlags = 0;
    int tracked = 0;  // on the device-restore list
};

// An atomic drawing a geometry of type G (a fake one, or the world layer's).
template <typename G>
struct FakeAtomicOf {
    EngineFrame* frame = nullptr;
    G* geometry = nullptr;
    // Starts as true, so a new atomic reports a change until ClearAtomicInterpolationChanged is
    // called.
    bool interpolationChanged = true;
    std::uint32_t morphStart = 0, morphEnd = 0;
    float position = 0.0f, scale = 1.0f;
    EnginePipeline* pipeline = nullptr;
    EngineResourceEntry* entry = nullptr;
    std::vector<FakeSector*> sectors;
    EngineSphere sphere{0, 0, 0, 1};
};
using FakeAtomic = FakeAtomicOf<FakeGeometry>;

struct FakeWorld {
    std::uint32_t flags = kFormatLit | kFormatNormals;
    std::vector<FakeLight*> globals;
};

// Converts between a fake and the opaque type that stands for it. Nothing checks the match, so a
// handle may be turned back only into the type it was made from. Const must be repeated in To, as
// reinterpret_cast cannot remove it; a null pointer stays null.
template <typename To, typename From>
To* As(From* from) {
    return reinterpret_cast<To*>(from);
}

// The world, sector, atomic and light calls over the fakes above, on top of
// `Base` (which supplies the geometry, mesh-header and material calls), with
// atomics of type `AtomicT`.
template <typename Base, typename AtomicT>
class FakeSceneCalls : public Base {
public:
    std::uint32_t WorldFormatFlags(const SceneWorld* world) const override {
        return As<const FakeWorld>(world)->flags;
    }
    void ForEachGlobalLight(SceneWorld* world, D3D9LightVisitor visit, void* data) const override {
        for (FakeLight* light : As<FakeWorld>(world)->globals) {
            // A visitor that returns false ends the walk early. It must not add or remove lights,
            // since that could invalidate the loop over the vector.
            if (!visit(As<Light>(light), data)) return;
        }
    }
    D3D9SectorInfo GetSector(const WorldSector* sector) const override {
        const auto* s = As<const FakeSector>(sector);
        // Starts zeroed. Optional arrays that are empty are then reported as null, which tells the
        // caller that the sector lacks that data.
        D3D9SectorInfo info{};
        info.vertexCount = static_cast<std::uint32_t>(s->positions.size());
        info.triangleCount = s->triangles;
        info.positions = s->positions.data();
        info.packedNormals = s->normals.empty() ? nullptr : s->normals.data();
        info.prelit = s->prelit.empty() ? nullptr : s->prelit.data();
        for (int i = 0; i < 2; ++i) info.texCoords[i] = s->uv[i].empty() ? nullptr : s->uv[i].data();
        info.mesh = As<const MeshHeader>(s->mesh);
        info.box = s->box;
        return info;
    }
    EngineResourceEntry** SectorInstanceSlot(WorldSector* sector) const override {
        // Gives out the field's address so that the caller can store, replace or clear the
        // instance entry in the fake itself.
        return &As<FakeSector>(sector)->entry;
    }
    std::uint32_t* SectorInstanceFlags(WorldSector* sector) const override {
        return &As<FakeSector>(sector)->instanceFlags;
    }
    void ForEachSectorLight(WorldSector* sector, D3D9LightVisitor visit, void* data) const override {
        for (FakeLight* light : As<FakeSector>(sector)->lights) {
            if (!visit(As<Light>(light), data)) return;
        }
    }
    D3D9AtomicInfo GetAtomic(const Atomic* atomic) const override {
        const auto* a = As<const AtomicT>(atomic);
        // Filled by position, so the order must follow the declaration of D3D9AtomicInfo.
        return D3D9AtomicInfo{
            a->frame,   As<Geometry>(a->geometry), a->morphStart, a->morphEnd, a->position, a->scale,
            a->pipeline};
    }
    EngineResourceEntry** AtomicInstanceSlot(Atomic* atomic) const override {
        return &As<AtomicT>(atomic)->entry;
    }
    bool AtomicInterpolationChanged(const Atomic* atomic) const override {
        return As<const AtomicT>(atomic)->interpolationChanged;
    }
    void ClearAtomicInterpolationChanged(Atomic* atomic) const override {
        // The method is const for the access object only; the atomic behind the handle is changed.
        As<AtomicT>(atomic)->interpolationChanged = false;
    }
    void ForEachAtomicSector(Atomic* atomic, D3D9SectorVisitor visit, void* data) const override {
        for (FakeSector* sector : As<AtomicT>(atomic)->sectors) {
            if (!visit(As<WorldSector>(sector), data)) return;
        }
    }
    EngineSphere AtomicWorldBoundingSphere(Atomic* atomic) const override {
        return As<AtomicT>(atomic)->sphere;
    }
    D3D9LightInfo GetLight(const Light* light) const override {
        const auto* l = As<const FakeLight>(light);
        return D3D9LightInfo{l->kind, l->flags, l->frame, l->radius, l->red, l->green, l->blue};
    }
    float LightConeAngle(const Light* light) const override { return As<const FakeLight>(light)->cone; }
    std::uint16_t LightPassNumber(const Light* light) const override {
        return As<const FakeLight>(light)->pass;
    }
    void SetLightPassNumber(Light* light, std::uint16_t pass) const override {
        As<FakeLight>(light)->pass = pass;
    }
    std::int32_t RegisterLightPlugin(std::int32_t size, std::int32_t, PluginConstructor constructor,
                                     PluginDestructor destructor, PluginCopy copy) const override {
        // A plugin that needs more than the 32 reserved bytes is refused with -1 and its callbacks
        // are not stored: 40 fails, 32 still fits. Otherwise the result is the byte offset at
        // which the plugin finds its data in a light. A second registration gets the same offset
        // and replaces the earlier callbacks.
        if (size > static_cast<std::int32_t>(FakeLight::kExtensionSize)) return -1;
        constructor_ = constructor;
        destructor_ = destructor;
        copy_ = copy;
        return static_cast<std::int32_t>(offsetof(FakeLight, extension));
    }

    // Lights made and destroyed as the world layer would: with the extension's callbacks.
    FakeLight* NewLight(std::uint8_t kind) {
        // Each light has its own heap allocation, so pointers returned earlier stay valid when the
        // vector grows.
        lights_.push_back(std::make_unique<FakeLight>());
        FakeLight* light = lights_.back().get();
        light->kind = kind;
        if (constructor_) constructor_(light, static_cast<std::int32_t>(offsetof(FakeLight, extension)), 16);
        return light;
    }
    // Runs the plugin's destructor but keeps the memory, which lights_ owns until the access
    // object goes. A test can therefore still look at the light afterwards. Lights never passed
    // here are freed without the callback.
    void DestroyLight(FakeLight* light) {
        if (destructor_) destructor_(light, static_cast<std::int32_t>(offsetof(FakeLight, extension)), 16);
    }
    FakeLight* CopyLight(FakeLight* source) {
        // The new light first goes through the constructor callback, so the copy callback finds an
        // initialised extension to write to. Of the light's own fields only the kind is carried
        // over; the others keep their defaults.
        FakeLight* light = NewLight(source->kind);
        if (copy_) copy_(light, source, static_cast<std::int32_t>(offsetof(FakeLight, extension)), 16);
        return light;
    }

private:
    // Mutable because RegisterLightPlugin is const in the interface yet has to remember the
    // callbacks for NewLight, DestroyLight and CopyLight.
    mutable PluginConstructor constructor_ = nullptr;
    mutable PluginDestructor destructor_ = nullptr;
    mutable PluginCopy copy_ = nullptr;
    std::vector<std::unique_ptr<FakeLight>> lights_;
};

// Completes the interface with the geometry, mesh and material calls, which FakeSceneCalls leaves
// to its base or to a derived class.
class FakeWorldAccess final : public FakeSceneCalls<D3D9WorldAccess, FakeAtomic> {
public:
    D3D9GeometryInfo GetGeometry(const Geometry* geometry) const override {
        const auto* g = As<const FakeGeometry>(geometry);
        D3D9GeometryInfo info{};
        info.formatFlags = g->flags;
        info.triangleCount = g->triangles;
        info.vertexCount = g->vertices;
        info.morphTargetCount = static_cast<std::uint32_t>(g->targets.size());
        info.texCoordSetCount = static_cast<std::uint32_t>(g->uv.size());
        info.prelit = g->prelit.empty() ? nullptr : g->prelit.data();
        // At most eight sets are copied, whatever the geometry holds: with ten sets, only 0 to 7
        // get a pointer.
        for (std::size_t i = 0; i < g->uv.size() && i < 8; ++i) info.texCoords[i] = g->uv[i].data();
        info.mesh = As<const MeshHeader>(g->mesh);
        return info;
    }
    D3D9MorphTargetInfo GetMorphTarget(const Geometry* geometry, std::uint32_t index) const override {
        // The index is not checked and must be below the number of targets.
        const FakeMorphTarget& t = As<const FakeGeometry>(geometry)->targets[index];
        return D3D9MorphTargetInfo{t.positions.data(), t.normals.empty() ? nullptr : t.normals.data()};
    }
    std::uint16_t GeometryLockFlags(const Geometry* geometry) const override {
        return As<const FakeGeometry>(geometry)->lock;
    }
    void SetGeometryLockFlags(Geometry* geometry, std::uint16_t flags) const override {
        As<FakeGeometry>(geometry)->lock = flags;
    }
    EngineResourceEntry** GeometryInstanceSlot(Geometry* geometry) const override {
        return &As<FakeGeometry>(geometry)->entry;
    }
    std::uint32_t* GeometryInstanceFlags(Geometry* geometry) const override {
        return &As<FakeGeometry>(geometry)->instanceFlags;
    }
    void TrackGeometryForDeviceRestore(Geometry* geometry) const override {
        // A flag, not a count: tracking twice and untracking once leaves the geometry untracked.
        As<FakeGeometry>(geometry)->tracked = 1;
    }
    void UntrackGeometryForDeviceRestore(Geometry* geometry) const override {
        As<FakeGeometry>(geometry)->tracked = 0;
    }
    D3D9MeshHeaderInfo GetMeshHeader(const MeshHeader* header) const override {
        const auto* h = As<const FakeMeshHeader>(header);
        std::uint32_t total = 0;
        // Sums the index vectors only, so meshes with 6 and 9 indices give 15, while an unindexed
        // mesh adds nothing.
        for (const FakeMesh& mesh : h->meshes) total += static_cast<std::uint32_t>(mesh.indices.size());
        return D3D9MeshHeaderInfo{h->flags, h->primitive, static_cast<std::uint32_t>(h->meshes.size()),
                                  h->serial, total};
    }
    D3D9MeshInfo GetMesh(const MeshHeader* header, std::uint32_t index) const override {
        const FakeMesh& mesh = As<const FakeMeshHeader>(header)->meshes[index];
        // With no indices the caller gets a null pointer and the count set by hand, for example
        // null and 12 for twelve vertices drawn in order.
        const bool unindexed = mesh.indices.empty();
        return D3D9MeshInfo{unindexed ? nullptr : mesh.indices.data(),
                            unindexed ? mesh.unindexedCount : static_cast<std::uint32_t>(mesh.indices.size()),
                            As<Material>(mesh.material)};
    }
    D3D9MaterialInfo GetMaterial(const Material* material) const override {
        const auto* m = As<const FakeMaterial>(material);
        // The texture pointer, colour and surface are copied out, so later edits to the fake show
        // only in the next call. The handle must not be null.
        return D3D9MaterialInfo{m->texture, m->colour, m->surface};
    }
};

}  // namespace varnok::engine::testing
