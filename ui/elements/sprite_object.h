#pragma once
// Sprite objects: what a sprite batch flush builds while the engine world
// has no clumps of its own. A sprite object holds the flushed runs (their
// screen-space vertices, triangles and the materials naming their
// textures) and a placement on the 640 x 512 virtual screen; it is drawn
// through the engine's immediate-mode 2D path into the current camera.
//
// Elements keep a sprite object where they keep an engine object (their
// resource); SpriteObjectOf and AsResource convert between the two views
// of one pointer. Every material a sprite object names holds one reference
// of the object's own, released when the object is destroyed.

#include <cstdint>
#include <vector>

#include "ui/elements/sprite_batch.h"

namespace varnok::engine {
struct Material;
}

namespace varnok::ui {

struct SpriteObject {
    std::vector<SpriteRunMesh> runs;
    // The virtual-screen point the object's local origin is drawn at.
    float x = 0;
    float y = 0;
    // Local units per virtual unit (the element's world scale).
    float scaleX = 1;
    float scaleY = 1;
};

SpriteObject* SpriteObjectOf(engine::Clump* resource);
engine::Clump* AsResource(SpriteObject* object);

// The flush's engine side for sprite objects. Materials are engine
// materials (null while the material module is not attached, which leaves
// runs untextured).
class SpriteObjectRenderer : public SpriteObjectBuilder {
public:
    engine::Clump* CreateObject() override;
    void* CreateMaterial(const SpriteMaterialDesc& desc) override;
    void* BuildAtomic(const SpriteRunMesh& run) override;
    void AddAtomic(engine::Clump* object, void* atomic) override;
    void ReleaseMaterial(void* material) override;
    void DestroyObject(engine::Clump* object) override;
    void RecolourVertices(engine::Clump* object, const std::array<Colour4, 4>& corners) override;
    void RecolourMaterials(engine::Clump* object, Colour4 colour) override;

    // The renderer every flush uses, installed in the sprite batch, and the
    // release queue's destruction of sprite objects.
    static void Install();
    static void Uninstall();
};

// Destroys a sprite object and drops its material references. 1 (0 for null).
std::int32_t DestroySpriteObject(engine::Clump* resource);

// Places the object's local origin at the virtual-screen point, its local
// units scaled by (sx, sy).
void PlaceSpriteObject(engine::Clump* resource, float x, float y, float sx = 1, float sy = 1);

// Draws the object into the current camera (between its begin and end of
// update): every run's triangles through Im2D, textured by the run's
// material texture with its filter and addressing, colours blended by
// alpha. Vertices go from virtual units to the camera's pixels. The number
// of runs drawn.
std::int32_t RenderSpriteObject(engine::Clump* resource);

}  // namespace varnok::ui
