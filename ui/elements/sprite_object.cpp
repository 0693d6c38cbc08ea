#include "ui/elements/sprite_object.h"

#include <set>

#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_im2d.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/material.h"
#include "ui/runtime/release_queue.h"

namespace varnok::ui {

namespace {

// One flushed run while it waits to be added to its object.
struct PendingRun {
    SpriteRunMesh run;
};

void* Value(std::uintptr_t v) { return reinterpret_cast<void*>(v); }

D3DCOLOR ToD3DColour(Colour4 c) {
    return (static_cast<D3DCOLOR>(c.a) << 24) | (static_cast<D3DCOLOR>(c.r) << 16) |
           (static_cast<D3DCOLOR>(c.g) << 8) | static_cast<D3DCOLOR>(c.b);
}

void ForEachMaterial(const SpriteObject& object, void (*fn)(engine::Material*)) {
    std::set<void*> seen;
    for (const SpriteRunMesh& run : object.runs) {
        for (const SpriteTriangle& t : run.triangles) {
            if (t.material && seen.insert(t.material).second) fn(static_cast<engine::Material*>(t.material));
        }
    }
}

SpriteObjectRenderer g_renderer;

}  // namespace

SpriteObject* SpriteObjectOf(engine::Clump* resource) { return reinterpret_cast<SpriteObject*>(resource); }
engine::Clump* AsResource(SpriteObject* object) { return reinterpret_cast<engine::Clump*>(object); }

engine::Clump* SpriteObjectRenderer::CreateObject() { return AsResource(new SpriteObject()); }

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

void* SpriteObjectRenderer::BuildAtomic(const SpriteRunMesh& run) {
    if (run.vertices.empty() || run.vertices.size() > 0xFFFF) return nullptr;
    auto* pending = new PendingRun{run};
    // The run keeps one reference on each material it names.
    SpriteObject holder;
    holder.runs.push_back(run);
    ForEachMaterial(holder, [](engine::Material* m) { engine::AddMaterialReference(m); });
    return pending;
}

void SpriteObjectRenderer::AddAtomic(engine::Clump* object, void* atomic) {
    auto* pending = static_cast<PendingRun*>(atomic);
    SpriteObject* target = SpriteObjectOf(object);
    if (target && pending) {
        // Atomics arrive last run first; keep them in batch order.
        target->runs.insert(target->runs.begin(), std::move(pending->run));
    }
    delete pending;
}

void SpriteObjectRenderer::ReleaseMaterial(void* material) {
    if (material) engine::ReleaseMaterial(static_cast<engine::Material*>(material));
}

void SpriteObjectRenderer::DestroyObject(engine::Clump* object) { DestroySpriteObject(object); }

void SpriteObjectRenderer::RecolourVertices(engine::Clump* object, const std::array<Colour4, 4>& corners) {
    SpriteObject* target = SpriteObjectOf(object);
    if (!target) return;
    for (SpriteRunMesh& run : target->runs) {
        for (std::size_t i = 0; i < run.vertices.size(); ++i) run.vertices[i].colour = corners[i % 4];
    }
}

void SpriteObjectRenderer::RecolourMaterials(engine::Clump* object, Colour4 colour) {
    SpriteObject* target = SpriteObjectOf(object);
    if (!target) return;
    std::set<void*> seen;
    for (const SpriteRunMesh& run : target->runs) {
        for (const SpriteTriangle& t : run.triangles) {
            if (!t.material || !seen.insert(t.material).second) continue;
            auto* m = static_cast<engine::Material*>(t.material);
            m->colour[0] = colour.r;
            m->colour[1] = colour.g;
            m->colour[2] = colour.b;
            m->colour[3] = colour.a;
        }
    }
}

void SpriteObjectRenderer::Install() {
    cUI_SpriteBatch::SetObjectBuilder(&g_renderer);
    cUI_ReleaseQueue::SetClumpDestroyer(&DestroySpriteObject);
}

void SpriteObjectRenderer::Uninstall() {
    if (cUI_SpriteBatch::ObjectBuilder() == &g_renderer) cUI_SpriteBatch::SetObjectBuilder(nullptr);
    cUI_ReleaseQueue::SetClumpDestroyer(nullptr);
}

std::int32_t DestroySpriteObject(engine::Clump* resource) {
    SpriteObject* object = SpriteObjectOf(resource);
    if (!object) return 0;
    ForEachMaterial(*object, [](engine::Material* m) { engine::ReleaseMaterial(m); });
    delete object;
    return 1;
}

void PlaceSpriteObject(engine::Clump* resource, float x, float y, float sx, float sy) {
    if (SpriteObject* object = SpriteObjectOf(resource)) {
        object->x = x;
        object->y = y;
        object->scaleX = sx;
        object->scaleY = sy;
    }
}

std::int32_t RenderSpriteObject(engine::Clump* resource) {
    SpriteObject* object = SpriteObjectOf(resource);
    engine::EngineInstance* instance = engine::GetEngineInstance();
    if (!object || !instance) return 0;
    auto* camera = static_cast<engine::EngineCamera*>(instance->currentCamera);
    if (!camera || !camera->frameBuffer) return 0;
    const float sx = static_cast<float>(camera->frameBuffer->width) / 640.0f;
    const float sy = static_cast<float>(camera->frameBuffer->height) / 512.0f;
    engine::ApplyEngineRenderState(engine::kRenderStateZTest, Value(0));
    engine::ApplyEngineRenderState(engine::kRenderStateZWrite, Value(0));
    engine::ApplyEngineRenderState(engine::kRenderStateCullMode, Value(1));
    engine::ApplyEngineRenderState(engine::kRenderStateVertexAlpha, Value(1));
    engine::ApplyEngineRenderState(engine::kRenderStateSourceBlend, Value(5));
    engine::ApplyEngineRenderState(engine::kRenderStateDestBlend, Value(6));
    std::int32_t drawn = 0;
    std::vector<engine::Im2DVertex> vertices;
    std::vector<std::uint16_t> indices;
    for (const SpriteRunMesh& run : object->runs) {
        // A run is drawn piece by piece, one piece per material.
        for (std::size_t first = 0; first < run.triangles.size();) {
            void* material = run.triangles[first].material;
            std::size_t end = first;
            indices.clear();
            while (end < run.triangles.size() && run.triangles[end].material == material) {
                indices.push_back(run.triangles[end].a);
                indices.push_back(run.triangles[end].b);
                indices.push_back(run.triangles[end].c);
                ++end;
            }
            first = end;
            auto* m = static_cast<engine::Material*>(material);
            engine::EngineTexture* texture =
                run.formatFlags == SpriteRunMesh::kTexturedFormat && m ? m->texture : nullptr;
            engine::EngineRaster* raster = texture ? texture->raster : nullptr;
            engine::ApplyEngineRenderState(engine::kRenderStateTextureRaster, raster);
            if (texture) {
                engine::ApplyEngineRenderState(engine::kRenderStateTextureFilter,
                                               Value(engine::TextureFilterMode(texture->filterAddressing)));
                engine::ApplyEngineRenderState(engine::kRenderStateTextureAddressU,
                                               Value(engine::TextureAddressU(texture->filterAddressing)));
                engine::ApplyEngineRenderState(engine::kRenderStateTextureAddressV,
                                               Value(engine::TextureAddressV(texture->filterAddressing)));
            }
            vertices.clear();
            for (const SpriteVertex& v : run.vertices) {
                // Pixel centres: the quad's edges land on pixel edges.
                const float px = (object->x + v.x * object->scaleX) * sx - 0.5f;
                const float py = (object->y + v.y * object->scaleY) * sy - 0.5f;
                vertices.push_back({px, py, 0.5f, 1.0f, ToD3DColour(v.colour), v.u, v.v});
            }
            if (engine::Im2DDrawIndexedPrimitive(engine::kIm2DTriangleList, vertices.data(),
                                                 static_cast<std::int32_t>(vertices.size()), indices.data(),
                                                 static_cast<std::int32_t>(indices.size())) == 1) {
                ++drawn;
            }
        }
    }
    engine::ApplyEngineRenderState(engine::kRenderStateTextureRaster, nullptr);
    return drawn;
}

}  // namespace varnok::ui
