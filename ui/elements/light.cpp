/*
 * Keeps an engine light, and an optional marker model, in step with a menu element. Rebuild
 * creates the light on its first call, copies colour, radius, cone angle and matrix into it and
 * puts it into the current scene's world; outside run mode it then places the marker. Reading and
 * copying leave the engine light alone and clear rendered_, so the light follows at the next
 * Rebuild, and FindFirstLitLight passes over the element until then.
 */
#include "ui/elements/light.h"

#include <algorithm>

#include "base/byte_io.h"
#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/matrix.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/light.h"
#include "engine3d/world/scene_world.h"
#include "ui/elements/object.h"
#include "ui/runtime/release_queue.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// Engine light kinds.
constexpr std::uint8_t kEngineDirectional = 1;
constexpr std::uint8_t kEngineAmbient = 2;
constexpr std::uint8_t kEnginePoint = 128;
constexpr std::uint8_t kEngineSpot = 129;
constexpr std::uint8_t kEngineSoftSpot = 130;
constexpr float kPi = 3.1415927f;
// The marker model is drawn at a tenth of the element's scale.
constexpr float kMarkerScale = 0.1f;

cUI_Scene* CurrentScene() {
    cUI_System* system = cUI_System::Instance();
    return system ? system->CurrentScene() : nullptr;
}

}  // namespace

cUI_Light::cUI_Light() {
    Reset();
}

cUI_Light::~cUI_Light() {
    ReleaseModel();
    DestroyLight();
}

std::uint8_t cUI_Light::EngineKind(std::int32_t type) {
    switch (type) {
        case kAmbient:
            return kEngineAmbient;
        case kPoint:
            return kEnginePoint;
        case kSpot:
            return kEngineSpot;
        case kSoftSpot:
            return kEngineSoftSpot;
        // The readers accept any number as type, so values outside 0 to 4 end up here as
        // directional.
        default:
            return kEngineDirectional;
    }
}

cUI_Element* cUI_Light::Clone() const {
    auto* copy = new cUI_Light();
    CopyTo(*copy);
    return copy;
}

void cUI_Light::CopyTo(cUI_Light& target) const {
    // Copying onto itself would make SetModel release the very clump it is about to clone.
    if (&target == this) return;
    CopyProperties(*this, target);
    target.SetModel(marker_);
    target.type = type;
    target.rendered_ = 0;
}

void cUI_Light::Reset() {
    ReleaseModel();
    radius = 100.0f;
    type = kDirectional;
    coneAngle = 45.0f;
    staticCamera = 0;
    rendered_ = 0;
    cUI_Element::Reset();
    SetPosition({0, 0, 0});
}

std::int32_t cUI_Light::SetModel(engine::Clump* clump) {
    if (!clump) {
        marker_ = nullptr;
        markerFrame_ = nullptr;
        return 0;
    }
    ReleaseModel();
    marker_ = engine::CloneClump(clump);
    markerFrame_ = marker_ ? engine::GetClumpFrame(marker_) : nullptr;
    return marker_ ? 1 : 0;
}

void cUI_Light::ReleaseModel() {
    if (!marker_) return;
    ReleaseEngineClump(marker_);
    marker_ = nullptr;
    markerFrame_ = nullptr;
}

void cUI_Light::CreateLight() {
    if (light_) return;
    // The kind is fixed here; UpdateLight does not pass type on, so type has to be set before the
    // first Rebuild.
    light_ = engine::CreateLight(EngineKind(type));
    if (!light_) return;
    lightFrame_ = engine::FrameCreate();
    if (lightFrame_) engine::SetLightFrame(light_, lightFrame_);
}

// The order matters: the light leaves its world and lets go of its frame before either is
// destroyed, so neither the world nor the light is left pointing at something freed.
void cUI_Light::DestroyLight() {
    if (!light_) return;
    if (engine::SceneWorld* world = engine::GetLightSceneWorld(light_)) {
        engine::RemoveLightFromSceneWorld(world, light_);
    }
    engine::SetLightFrame(light_, nullptr);
    if (lightFrame_) engine::FrameDestroy(lightFrame_);
    engine::DestroyLight(light_);
    light_ = nullptr;
    lightFrame_ = nullptr;
}

void cUI_Light::UpdateLight() {
    if (!light_) return;
    const Colour4 c = VertexColour(0);
    const std::uint8_t bytes[4] = {c.r, c.g, c.b, c.a};
    float colour[4];
    // A byte of 64 gives 64 / 255 * 2, about 0.502; 128 would give 1.004 and is cut to 1.
    for (int i = 0; i < 4; ++i)
        colour[i] = std::min(1.0f, static_cast<float>(bytes[i]) * (1.0f / 255.0f) * 2.0f);
    engine::SetLightRadius(light_, radius);
    engine::SetLightConeAngle(light_, coneAngle / 180.0f * kPi);
    engine::SetLightColour(light_, colour);
    engine::EngineMatrix* own = GetMatrix();
    // The camera placement overwrites the element's own matrix, so the marker that Rebuild places
    // afterwards follows it too.
    if (staticCamera != 0 && own) {
        const Float3 p = GetPosition();
        *own = CameraRelativeMatrix(*this, engine::EngineVector{p.x, p.y, p.z});
    }
    if (lightFrame_ && own) {
        lightFrame_->modelling = *own;
        engine::FrameMarkDirty(lightFrame_);
    }
    // Taking the light out first keeps it from being added twice to one world and moves it along
    // when the scene has changed. Without a current scene it ends up in no world.
    if (engine::SceneWorld* held = engine::GetLightSceneWorld(light_)) {
        engine::RemoveLightFromSceneWorld(held, light_);
    }
    if (cUI_Scene* scene = CurrentScene()) {
        if (engine::SceneWorld* world = scene->World()) engine::AddLightToSceneWorld(world, light_);
    }
}

std::int32_t cUI_Light::Rebuild(std::int32_t /*layer*/) {
    CreateLight();
    UpdateLight();
    rendered_ = 1;
    cUI_Scene* scene = CurrentScene();
    if (scene && scene->mode == cUI_Scene::kModeLive) return 0;
    if (markerFrame_ && GetMatrix()) {
        // Scaling works on a copy so that the element's matrix keeps its size; the scale goes in
        // ahead of the placement, so the marker shrinks without moving off the element.
        engine::EngineMatrix m = *GetMatrix();
        const engine::EngineVector tenth{kMarkerScale, kMarkerScale, kMarkerScale};
        engine::MatrixScale(&m, &tenth, engine::kCombinePreConcat);
        markerFrame_->modelling = m;
        engine::FrameMarkDirty(markerFrame_);
    }
    return 1;
}

// A missing resource, or one without an engine object, leaves marker and name unchanged. An
// element with no name looks up the kNotDefined resource and takes over that resource's name.
void cUI_Light::TakeModelResource() {
    cUI_System* system = cUI_System::Instance();
    cUI_ResourceManager* manager = system ? system->Resources() : nullptr;
    if (!manager) return;
    cUI_Resource* r = manager->FindByName(ResourceName()[0] ? ResourceName() : kNotDefined);
    if (!r || !r->EngineObject()) return;
    SetModel(static_cast<engine::Clump*>(r->EngineObject()));
    SetResourceName(r->Name().c_str());
}

std::int32_t cUI_Light::WriteText(R2Tree& writer) {
    if (!writer.BeginBlock(kBlockName)) return 0;
    const std::int32_t ok = cUI_Element::WriteText(writer);
    R2NodeBuffer& n = writer.Nodes();
    n.AddInt("staticcamera", staticCamera, 0);
    n.AddInt("type", type, kDirectional);
    n.AddFloat("m_Radius", radius, 100.0f);
    n.AddFloat("m_ConeAngle", coneAngle, 45.0f);
    return writer.EndBlock(kBlockName) && ok ? 1 : 0;
}

std::int32_t cUI_Light::ReadText(R2Block& block, bool partial) {
    R2Block kind;
    block.FindBlock(2, kind, kBlockName);
    if (!kind.found) return 0;
    R2Block base;
    kind.FindBlock(2, base, "[base info]");
    if (!base.found || !cUI_Element::ReadText(base, partial)) return 0;
    rendered_ = 0;
    if (partial) return 1;
    staticCamera = R2Int(kind, "staticcamera", 0);
    type = R2Int(kind, "type", kDirectional);
    radius = R2Float(kind, "m_Radius", 100.0f);
    coneAngle = R2Float(kind, "m_ConeAngle", 45.0f);
    TakeModelResource();
    return 1;
}

std::int32_t cUI_Light::WriteBinary(ByteWriter& out) {
    ElementRecord record = PrepareRecord();
    WriteRecord(record);
    WriteElementRecord(out, record);
    out.i32(type);
    out.f32(radius);
    out.f32(coneAngle);
    out.i8(static_cast<std::int8_t>(staticCamera));
    // The padding brings the light's part to kKindBytes: 4 + 4 + 4 + 1 + 3 = 16.
    out.u8(0);
    out.u8(0);
    out.u8(0);
    if (EventSystem()) EventSystem()->WriteBinary(out);
    return 1;
}

std::int32_t cUI_Light::ReadBinary(ByteReader& in, const ElementRecord& record) {
    ReadRecord(record);
    // Checking all 16 bytes first means the light's fields are read together or not at all; the
    // common record has been applied by then either way.
    if (!in.has(kKindBytes)) return 0;
    type = in.i32();
    radius = in.f32();
    coneAngle = in.f32();
    staticCamera = in.i8();
    in.skip(3);
    rendered_ = 0;
    TakeModelResource();
    if (record.evAmount > 0 && !EnsureEventSystem().ReadBinary(in, record.evAmount)) return 0;
    return in.ok() ? 1 : 0;
}

cUI_Light* FindFirstLitLight(ElementList& list) {
    for (ElementNode* n = list.First(); n; n = n->next) {
        if (auto* light = dynamic_cast<cUI_Light*>(n->item); light && light->Rendered()) return light;
        // Children are searched even when the parent is a light that is not rendered or another
        // kind of element.
        if (cUI_Light* found = FindFirstLitLight(n->item->GetChildren())) return found;
    }
    return nullptr;
}

}  // namespace varnok::ui
