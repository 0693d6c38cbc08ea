// The scene's resource walks and its layer drawing.
#include "engine3d/core/camera.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/raster.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/scene_world.h"
#include "ui/elements/background.h"
#include "ui/elements/texture.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/render_state_cache.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_draw.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

template <typename Fn>
bool Walk(ElementList& list, Fn&& fn) {
    for (ElementNode* n = list.First(); n; n = n->next) {
        if (!fn(*n->item)) return false;
        if (!Walk(n->item->GetChildren(), fn)) return false;
    }
    return true;
}

bool AcquireTexture(cUI_Texture& t) {
    if (!t.ResourceName()[0] || t.Texture()) return true;
    cUI_System* system = cUI_System::Instance();
    cUI_ResourceManager* manager = system ? system->Resources() : nullptr;
    if (!manager) return false;
    cUI_Resource* r = manager->FindByName(t.ResourceName());
    if (!r) r = manager->FindById(manager->AddResource(t.ResourceName(), kResourceTexture, false));
    if (!r || !r->EnsureTextureLoaded(1) || !r->Texture()) return false;
    r->AddRef();
    t.SetTexture(r->Texture());
    return true;
}

}  // namespace

std::int32_t AcquireTreeResources(ElementList& list) {
    return Walk(list,
                [](cUI_Element& e) {
                    if (auto* t = dynamic_cast<cUI_Texture*>(&e)) return AcquireTexture(*t);
                    if (auto* bg = dynamic_cast<cUI_BG*>(&e)) return bg->LoadTiles() != 0;
                    return true;
                })
               ? 1
               : 0;
}

void ReleaseTreeTextures(ElementList& list) {
    Walk(list, [](cUI_Element& e) {
        if (auto* t = dynamic_cast<cUI_Texture*>(&e)) t->DropTexture();
        if (auto* bg = dynamic_cast<cUI_BG*>(&e)) bg->RemoveTiles();
        return true;
    });
}

void ReleaseTreeResources(ElementList& list) {
    Walk(list, [](cUI_Element& e) {
        if (auto* t = dynamic_cast<cUI_Texture*>(&e)) t->DropTexture();
        if (auto* bg = dynamic_cast<cUI_BG*>(&e)) bg->ReleaseTiles();
        e.ReleaseResource();
        return true;
    });
}

namespace {

// The view's picture for this frame, where its frame places it, over what
// the layer drew (no depth test or write, alpha blended, no culling). 1 when
// drawn.
std::int32_t DrawFrameClump(engine::Clump& clump) {
    if (!clump.frame) return 0;
    engine::FrameMarkDirty(clump.frame);
    engine::SyncDirtyFrames();
    engine::ApplyEngineRenderState(engine::kRenderStateZTest, nullptr);
    engine::ApplyEngineRenderState(engine::kRenderStateZWrite, nullptr);
    engine::ApplyEngineRenderState(engine::kRenderStateCullMode, reinterpret_cast<void*>(1));
    engine::ApplyEngineRenderState(engine::kRenderStateSourceBlend, reinterpret_cast<void*>(5));
    engine::ApplyEngineRenderState(engine::kRenderStateDestBlend, reinterpret_cast<void*>(6));
    const bool drawn = engine::RenderClump(&clump) != nullptr;
    engine::ApplyEngineRenderState(engine::kRenderStateTextureRaster, nullptr);
    return drawn ? 1 : 0;
}

}  // namespace

std::int32_t DrawSceneLayers(cUI_Scene& scene, void* engineCamera) {
    auto* camera = static_cast<engine::EngineCamera*>(engineCamera);
    if (!camera || !camera->frameBuffer || !camera->zBuffer) return 0;
    RenderList& list = SharedRenderList();
    cFR_FlowSystem* flow = cFR_FlowSystem::Instance();
    // A scene shown without the flow chart (the UI's current scene with no
    // flow node) counts as the active menu's.
    cUI_System* system = cUI_System::Instance();
    const bool activeMenuScene = scene.flowNode != nullptr
                                     ? flow && flow->Menus().GetActiveMenu() == scene.flowNode
                                     : system && system->CurrentScene() == &scene;
    cUI_ScreenFader* fader = system ? &system->Fader() : nullptr;
    std::int32_t total = 0;
    // The camera joins the scene's world while it draws, so the world's
    // lights reach the models; the clip planes are applied again.
    if (engine::SceneWorld* world = scene.World(); world && engine::GetCameraSceneWorld(camera) != world) {
        if (engine::SceneWorld* held = engine::GetCameraSceneWorld(camera))
            engine::RemoveCameraFromSceneWorld(held, camera);
        engine::AddCameraToSceneWorld(world, camera);
        engine::CameraSetNearPlane(camera, camera->nearPlane);
        engine::CameraSetFarPlane(camera, camera->farPlane);
    }
    // Odd layers draw through the camera's flat view window (its half
    // width and height); even layers through a 60 degree field of view.
    const float flat[2] = {camera->viewWindow[0], camera->viewWindow[1]};
    // The hub's opaque panel, drawn in layer 5 after the scene's own
    // elements there, replaces every pixel under it: until it draws, the
    // draws leave those pixels out (draws that write depth or stencil still
    // cover them, so those buffers are as before).
    engine::EngineRect underPanel{};
    bool excluding = InputTreeMenuCoversOpaquely(scene, activeMenuScene, *camera, &underPanel);
    if (excluding) engine::CameraSetDrawExclusion(camera, &underPanel);
    for (std::int32_t layer = 10; layer >= 0; --layer) {
        // Layer 5 also draws for an open hub or context menu of this scene,
        // so a scene with nothing of its own in that layer still shows them.
        const bool menus = layer == 5 && HasInputTreeMenuFor(scene, activeMenuScene);
        const bool placed = layer == 5 && scene.frameClump != nullptr;
        const bool fading = layer == 0 && fader && fader->active;
        const bool statistics = layer == 0 && (scene.displayFlags & kDisplayDebugStatistics) != 0;
        if (list.layerCounts[static_cast<std::size_t>(layer)] <= 0 && !menus && !placed && !fading &&
            !statistics)
            continue;
        if (layer % 2 != 0) {
            engine::CameraSetViewExtent(camera, flat);
        } else {
            SetCameraFieldOfView(camera, 60.0f, flat[0], flat[1]);
        }
        if (!engine::CameraStartRender(camera)) continue;
        engine::ApplyEngineRenderState(engine::kRenderStateShadeMode, reinterpret_cast<void*>(2));
        engine::ApplyEngineRenderState(engine::kRenderStateZTest, nullptr);
        engine::ApplyEngineRenderState(engine::kRenderStateZWrite, nullptr);
        engine::ApplyEngineRenderState(engine::kRenderStateCullMode, reinterpret_cast<void*>(1));
        std::int32_t drawn = 0;
        for (std::size_t i = 0; i < list.count; ++i) {
            const RenderEntry& entry = list.entries[i];
            if (entry.layer != layer || !entry.element) continue;
            cUI_Element& e = *entry.element;
            if (scene.mode == cUI_Scene::kModeLive) {
                // Live: hidden by a named condition, or wholly outside the camera.
                if (e.IsConditionHidden() || e.CountCornersInside(camera) == 0) continue;
            } else if (!e.FlagA(flag_a::kVisible)) {
                continue;
            }
            if (!e.CallbackName().empty()) scene.SetCallbackElement(&e);
            if (e.Rebuild(layer) != 0) ++drawn;
            // The editor's overlay of the element (never while live): its
            // outline when selected, then its own overlay pass (-1), in the
            // projection of the layer it is drawn in.
            if (scene.mode != cUI_Scene::kModeLive) {
                e.DrawSelection();
                e.Rebuild(-1);
            }
        }
        if (placed) drawn += DrawFrameClump(*scene.frameClump);
        if (layer == 5) {
            if (excluding) engine::CameraSetDrawExclusion(camera, nullptr);
            excluding = false;
            drawn += DrawInputTreeMenus(scene, activeMenuScene);
        }
        // The fader covers everything drawn before it; it is not an element.
        if (fading) DrawScreenFader(*fader, system->Clock().Scale());
        // The statistics lie over everything, the fader included.
        if (statistics) DrawDebugStatistics(scene);
        engine::CameraEndRender(camera);
        if (drawn > 0 && layer % 2 == 0 && layer != 0) {
            const std::uint8_t black[4] = {0, 0, 0, 255};
            engine::CameraClear(camera, black, engine::kCameraClearZ);
        }
        total += drawn;
    }
    if (excluding) engine::CameraSetDrawExclusion(camera, nullptr);
    engine::CameraSetViewExtent(camera, flat);
    // The camera leaves the world again, so no camera outlives the world it
    // points at when the scene is cleared.
    if (scene.ExistingWorld() && engine::GetCameraSceneWorld(camera) == scene.ExistingWorld()) {
        engine::RemoveCameraFromSceneWorld(scene.ExistingWorld(), camera);
    }
    return total;
}

}  // namespace varnok::ui
