#pragma once
// Sprite objects: the engine clumps a sprite batch flush builds. Each run of
// quads becomes one geometry (positions on the 640 x 512 virtual screen,
// vertex colours, texture coordinates, one shared material per texture)
// finished through the engine's mesh building, drawn by an atomic with its
// own frame below the clump's frame.
//
// An owner places its object on the virtual screen (`PlaceSpriteObject`)
// and renders it (`RenderSpriteObject`) between the camera's begin and end
// of update: the clump's frame then maps virtual units onto the camera's
// view at unit distance in front of it, whatever the camera's view window,
// so the quads land on the same pixels in every layer.

#include <array>
#include <cstdint>

#include "ui/elements/sprite_batch.h"

namespace varnok::ui {

// The flush's engine side: real geometries, materials, atomics and clumps.
// Materials are engine materials (null while the material module is not
// attached, which leaves runs untextured).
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

    // The builder every flush uses, installed in the sprite batch. Objects
    // are released like every engine clump (ReleaseEngineClump).
    static void Install();
    static void Uninstall();
};

// Places the object's local origin at the virtual-screen point, its local
// units scaled by (sx, sy).
void PlaceSpriteObject(engine::Clump* object, float x, float y, float sx = 1, float sy = 1);

// Draws the object into the current camera (between its begin and end of
// update) with depth test and write off, no culling and alpha blending. The
// number of runs (atomics) drawn.
std::int32_t RenderSpriteObject(engine::Clump* object);

}  // namespace varnok::ui
