#include "ui/elements/object.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/file_util.h"
#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "base/wad_archive.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/stream.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/bone_hierarchy.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/keyframe_animation.h"
#include "engine3d/world/material.h"
#include "engine3d/world/material_effects.h"
#include "engine3d/world/scene_world.h"
#include "ui/elements/camera.h"
#include "ui/elements/light.h"
#include "ui/elements/scene_selection.h"
#include "ui/runtime/release_queue.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_draw.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

constexpr engine::EngineVector kAxisX{1, 0, 0};
constexpr engine::EngineVector kAxisY{0, 1, 0};
constexpr engine::EngineVector kAxisZ{0, 0, 1};
constexpr std::uint32_t kFlagMeOn = 1u << 0;
constexpr std::uint32_t kFlagEnvOn = 1u << 1;
constexpr std::uint32_t kFlagEnvSpec = 1u << 2;
constexpr std::uint32_t kFlagBumpOn = 1u << 3;
constexpr std::size_t kFileNameBytes = 16;
// Models draw their textures with this filter (linear between mip levels).
constexpr std::uint32_t kModelTextureFilter = 6;

cUI_ResourceManager* Manager() {
    cUI_System* system = cUI_System::Instance();
    return system ? system->Resources() : nullptr;
}

void* Value(std::uintptr_t v) {
    return reinterpret_cast<void*>(v);
}

// The camera the scene draws through: the scene's render camera, else the
// UI system's current scene's.
engine::EngineFrame* SceneCameraFrame(const cUI_Element& element) {
    cUI_Scene* scene = element.scene;
    if (!scene || !scene->renderCamera) scene = CurrentUIScene();
    auto* camera = scene ? dynamic_cast<cUI_Camera*>(scene->renderCamera) : nullptr;
    return camera ? camera->GetFrame() : nullptr;
}

struct Tint {
    Colour4 colour;
};

engine::Atomic* DrawWireframe(engine::Atomic* atomic, void* element) {
    return DrawAtomicWireframe(atomic, *static_cast<const cUI_Element*>(element));
}

engine::Atomic* TintAtomic(engine::Atomic* atomic, void* data) {
    const Colour4 c = static_cast<Tint*>(data)->colour;
    engine::Geometry* geometry = atomic->geometry;
    if (!geometry) return atomic;
    geometry->formatFlags |= engine::kGeometryModulateMaterialColour;
    for (std::int32_t i = 0; i < geometry->materialList.count; ++i) {
        engine::Material* m = geometry->materialList.materials[i];
        if (!m) continue;
        m->colour[0] = c.r;
        m->colour[1] = c.g;
        m->colour[2] = c.b;
        m->colour[3] = c.a;
        if (m->texture) {
            m->texture->filterAddressing = (m->texture->filterAddressing & ~0xFFu) | kModelTextureFilter;
        }
    }
    return atomic;
}

// At most 13 characters, zero-filled to 16 bytes.
void WriteName(ByteWriter& out, const std::string& name) {
    constexpr std::size_t kMaxChars = 13;
    for (std::size_t i = 0; i < kFileNameBytes; ++i) {
        out.u8(i < kMaxChars && i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
    }
}

// The engine texture of the texture resource `idWord`, built on first use,
// drawn with the models' filter; one engine reference for the caller. Null
// when there is no such texture resource or its picture does not decode.
engine::EngineTexture* TakeResourceTexture(std::uint32_t idWord) {
    cUI_ResourceManager* manager = Manager();
    cUI_Resource* r = manager && idWord ? manager->FindById(idWord) : nullptr;
    if (!r || r->Kind() != kResourceTexture || !r->EnsureTextureLoaded(1) || !r->Texture()) return nullptr;
    engine::EngineTexture* texture = r->Texture();
    texture->filterAddressing = (texture->filterAddressing & ~0xFFu) | kModelTextureFilter;
    return engine::TextureAddReference(texture);
}

// A file name without its extension: the last four characters go when it
// holds a ".", never more than it has.
std::string WithoutFileExtension(const std::string& name) {
    if (name.find('.') == std::string::npos) return name;
    return name.substr(0, name.size() - std::min<std::size_t>(4, name.size()));
}

}  // namespace

engine::EngineMatrix CameraRelativeMatrix(const cUI_Element& element, const engine::EngineVector& p) {
    // A point moves 10 units along the camera's view axis, then by p in
    // camera space, then into the world.
    engine::EngineMatrix m = engine::MatrixIdentity();
    const engine::EngineVector ahead{0, 0, cUI_Object::kViewDistance};
    engine::MatrixTranslate(&m, &ahead, engine::kCombineReplace);
    engine::MatrixTranslate(&m, &p, engine::kCombinePostConcat);
    if (engine::EngineFrame* cameraFrame = SceneCameraFrame(element)) {
        engine::MatrixTransform(&m, engine::FrameGetWorldMatrix(cameraFrame), engine::kCombinePostConcat);
    }
    // Scale first, then the y, x and z turns.
    const Float3 a = element.GetWorldAngles();
    engine::MatrixRotateAboutAxis(&m, &kAxisZ, a.z, engine::kCombinePreConcat);
    engine::MatrixRotateAboutAxis(&m, &kAxisX, a.x, engine::kCombinePreConcat);
    engine::MatrixRotateAboutAxis(&m, &kAxisY, a.y, engine::kCombinePreConcat);
    const Float3 s = element.GetWorldScale(false);
    const engine::EngineVector scale{s.x, s.y, s.z};
    engine::MatrixScale(&m, &scale, engine::kCombinePreConcat);
    return m;
}

cUI_Object::cUI_Object() {
    Reset();
}

cUI_Object::~cUI_Object() {
    DestroyAnimation();
    ReleaseEffects();
    ReleaseClump();
}

namespace {

// Animation chunks of the engine's stream files.
constexpr std::uint32_t kAnimationChunk = 0x1b;
// Scene-clock units per animation second.
constexpr float kClockUnitsPerSecond = 50.0f;

engine::KeyframeAnimation* ReadAnimationChunk(engine::EngineStream* stream) {
    if (!stream) return nullptr;
    engine::KeyframeAnimation* animation = nullptr;
    if (engine::StreamFindChunk(stream, kAnimationChunk, nullptr, nullptr)) {
        animation = engine::ReadAnimationStream(stream);
    }
    engine::StreamClose(stream, nullptr);
    return animation;
}

// "Objects\<file-name part of name>" through the archive (a loose file
// first); else the name itself as a file below the data root.
engine::KeyframeAnimation* LoadObjectAnimation(const char* name) {
    if (!name || !*name) return nullptr;
    cUI_System* system = cUI_System::Instance();
    WadArchive* archive = system ? system->Archive() : nullptr;
    if (archive) {
        char file[260] = {};
        if (std::strlen(name) >= sizeof file) return nullptr;
        FileUtil::GetFileName(name, file);
        const std::string path = std::string("Objects\\") + file;
        std::int32_t size = 0;
        std::uint8_t* block = archive->LoadFile(path.c_str(), size);
        if (block && size > 0) {
            engine::EngineMemoryBlock memory{block, static_cast<std::uint32_t>(size)};
            engine::KeyframeAnimation* animation =
                ReadAnimationChunk(engine::StreamOpen(engine::kStreamMemory, engine::kStreamRead, &memory));
            delete[] block;
            return animation;
        }
        delete[] block;
    }
    return nullptr;
}

// Depth first from the root (the root itself first): the first frame
// carrying a bone hierarchy.
engine::BoneHierarchy* FindFrameHierarchy(engine::EngineFrame* frame) {
    if (!frame) return nullptr;
    if (engine::BoneHierarchy* h = engine::GetFrameBoneHierarchy(frame)) return h;
    for (engine::EngineFrame* c = frame->child; c; c = c->next) {
        if (engine::BoneHierarchy* h = FindFrameHierarchy(c)) return h;
    }
    return nullptr;
}

engine::Atomic* UseHierarchy(engine::Atomic* atomic, void* hierarchy) {
    engine::SetAtomicBoneHierarchy(atomic, static_cast<engine::BoneHierarchy*>(hierarchy));
    return atomic;
}

}  // namespace

void cUI_Object::DestroyAnimation() {
    if (animation_) engine::DestroyAnimation(animation_);
    animation_ = nullptr;
    animationName_.clear();
}

engine::KeyframeAnimation* cUI_Object::AttachAnimation(const char* name) {
    engine::KeyframeAnimation* animation = LoadObjectAnimation(name);
    if (!animation) return nullptr;
    engine::BoneHierarchy* h = FindFrameHierarchy(clumpFrame_);
    if (!h || !h->interpolator || !engine::SetInterpolatorAnimation(h->interpolator, animation)) {
        engine::DestroyAnimation(animation);
        return nullptr;
    }
    engine::ForEachClumpAtomic(clump_, UseHierarchy, h);
    engine::SetInterpolatorTime(h->interpolator, 0.0f);
    return animation;
}

void cUI_Object::Animate(float dt) {
    engine::BoneHierarchy* h = FindFrameHierarchy(clumpFrame_);
    if (!h || !h->interpolator) return;
    engine::ForEachClumpAtomic(clump_, UseHierarchy, h);
    engine::AddInterpolatorTime(h->interpolator, dt);
    engine::UpdateBoneHierarchyMatrices(h);
}

cUI_Element* cUI_Object::Clone() const {
    auto* copy = new cUI_Object();
    CopyKindProperties(*this, *copy);
    return copy;
}

void cUI_Object::CopyKindProperties(const cUI_Object& source, cUI_Object& destination) {
    if (&source == &destination) return;
    CopyProperties(source, destination);
    // The copy gets its own clump; the resource it came from counts it.
    if (source.clump_ && destination.SetClump(source.clump_)) {
        if (cUI_ResourceManager* manager = Manager()) {
            if (cUI_Resource* r = manager->FindByName(
                    destination.ResourceName()[0] ? destination.ResourceName() : kNotDefined)) {
                r->AddRef();
            }
        }
    }
    destination.meOn = source.meOn;
    destination.envOn = source.envOn;
    destination.bumpOn = source.bumpOn;
    destination.envAmat = source.envAmat;
    destination.envShiny = source.envShiny;
    destination.envResId = source.envResId;
    destination.envSpec = source.envSpec;
    destination.envFile_ = source.envFile_;
    destination.bumpBumpiness = source.bumpBumpiness;
    destination.bumpResId = source.bumpResId;
    destination.bumpFile_ = source.bumpFile_;
    destination.ApplyEffects();
}

void cUI_Object::SetEnvFile(const std::string& name) {
    envFile_ = WithoutFileExtension(name);
}

void cUI_Object::SetBumpFile(const std::string& name) {
    bumpFile_ = WithoutFileExtension(name);
}

void cUI_Object::PrepareEffects() {
    if (!CurrentUIScene() || (envFile_.empty() && bumpFile_.empty())) return;
    if (envOn && !envTexture_) envTexture_ = TakeResourceTexture(envResId);
    if (bumpOn && !bumpTexture_) bumpTexture_ = TakeResourceTexture(bumpResId);
    if (!effectFrame_) effectFrame_ = engine::FrameCreate();
    if (envTexture_ || bumpTexture_) ApplyEffects();
}

void cUI_Object::ApplyEffects() {
    cUI_ResourceManager* manager = Manager();
    if (!clump_ || !manager) return;
    if (!(envResId && manager->FindById(envResId)) && !(bumpResId && manager->FindById(bumpResId))) return;
    engine::ForEachClumpAtomic(
        clump_,
        [](engine::Atomic* atomic, void* data) -> engine::Atomic* {
            if (!CurrentUIScene()) return nullptr;
            const cUI_Object& o = *static_cast<const cUI_Object*>(data);
            engine::EnableAtomicMaterialEffects(atomic);
            engine::Geometry* geometry = atomic->geometry;
            if (!geometry) return atomic;
            const std::int32_t type =
                (o.envOn ? engine::kEffectEnvMap : 0) + (o.bumpOn ? engine::kEffectBumpMap : 0);
            // Environment modes 0 to 2 lay the map; any other mode none.
            const bool env = o.envOn && o.envAmat >= 0 && o.envAmat <= 2 && o.envTexture_;
            for (std::int32_t i = 0; i < geometry->materialList.count; ++i) {
                engine::Material* m = geometry->materialList.materials[i];
                if (!m) continue;
                if (env && engine::SetMaterialEffectKind(m, type)) {
                    engine::SetMaterialEnvEffect(m, o.envTexture_, o.effectFrame_, 0, o.envShiny);
                } else if (!env) {
                    engine::SetMaterialEffectKind(m, engine::kEffectNone);
                }
                if (o.bumpOn && o.bumpTexture_ && engine::SetMaterialEffectKind(m, type)) {
                    engine::SetMaterialBumpEffect(m, o.bumpTexture_, o.effectFrame_, o.bumpBumpiness);
                }
            }
            return atomic;
        },
        this);
}

void cUI_Object::OrientEffects(const cUI_Element& light) {
    const Float3 a = light.GetWorldAngles();
    const Float3 p = light.GetWorldPositionDefault();
    const engine::EngineVector at{p.x, p.y, p.z};
    engine::FrameRotate(effectFrame_, &kAxisX, a.x, engine::kCombineReplace);
    engine::FrameRotate(effectFrame_, &kAxisY, a.y, engine::kCombinePostConcat);
    engine::FrameRotate(effectFrame_, &kAxisZ, a.z, engine::kCombinePostConcat);
    engine::FrameTranslate(effectFrame_, &at, engine::kCombinePostConcat);
}

void cUI_Object::ReleaseEffects() {
    if (effectFrame_ && clump_) {
        // Materials are shared with every copy of the model: none may keep
        // pointing at the frame that goes now.
        engine::ForEachClumpAtomic(
            clump_,
            [](engine::Atomic* atomic, void* frame) -> engine::Atomic* {
                engine::Geometry* geometry = atomic->geometry;
                for (std::int32_t i = 0; geometry && i < geometry->materialList.count; ++i) {
                    engine::MaterialEffectData* data =
                        engine::GetMaterialEffectData(geometry->materialList.materials[i]);
                    for (std::int32_t s = 0; data && s < 2; ++s) {
                        if (data->slots[s].env.frame == frame) data->slots[s].env.frame = nullptr;
                        if (data->slots[s].bump.lightFrame == frame) data->slots[s].bump.lightFrame = nullptr;
                    }
                }
                return atomic;
            },
            effectFrame_);
    }
    if (effectFrame_) engine::FrameDestroy(effectFrame_);
    effectFrame_ = nullptr;
    if (envTexture_) engine::TextureDestroy(envTexture_);
    if (bumpTexture_) engine::TextureDestroy(bumpTexture_);
    envTexture_ = nullptr;
    bumpTexture_ = nullptr;
}

void cUI_Object::ReleaseClump() {
    if (!clump_) return;
    ReleaseEngineClump(clump_);
    clump_ = nullptr;
    clumpFrame_ = nullptr;
    if (cUI_ResourceManager* manager = Manager()) {
        const char* name = ResourceName()[0] ? ResourceName() : kNotDefined;
        if (cUI_Resource* r = manager->FindByName(name)) {
            // ReleaseById drops one reference and deletes the resource at 0.
            manager->ReleaseById(r->IdWord());
        }
    }
}

void cUI_Object::Reset() {
    DestroyAnimation();
    ReleaseEffects();
    ReleaseClump();
    animationClock_ = 0.0f;
    cUI_Element::Reset();
    SetWidth(100.0f);
    SetHeight(100.0f);
    staticCamera = 0;
    meOn = 0;
    envOn = 0;
    envAmat = 0;
    envShiny = 1.0f;
    envResId = 0;
    envSpec = 0;
    bumpOn = 0;
    bumpBumpiness = 3.0f;
    bumpResId = 0;
    envFile_.clear();
    bumpFile_.clear();
}

std::int32_t cUI_Object::SetClump(engine::Clump* clump) {
    if (!clump) return 0;
    engine::Clump* copy = engine::CloneClump(clump);
    if (!copy) return 0;
    clump_ = copy;
    clumpFrame_ = engine::GetClumpFrame(copy);
    SetFlagA(flag_a::kMatrixDirty, true);
    DestroyAnimation();
    // The animation file is named after the model, "anm" in place of its
    // last three characters; a name shorter than that has none.
    std::string name = ResourceName()[0] ? ResourceName() : kNotDefined;
    if (name.size() >= 3) {
        name.replace(name.size() - 3, 3, "anm");
        animation_ = AttachAnimation(name.c_str());
        if (animation_) animationName_ = name;
    }
    return 1;
}

std::int32_t cUI_Object::UpdateMatrix(std::int32_t colourCounter, std::int32_t matrixCounter,
                                      const engine::EngineMatrix* parentMatrix) {
    if (!clump_) return 0;
    const bool changed = FlagA(flag_a::kMatrixDirty);
    const bool place = changed || !parentMatrix || matrixCounter != 0;
    // The element's matrix holds last frame's placement (in front of the
    // camera): the base builds it again from the element's own position
    // before each placement, so that a placement never starts from the one
    // before (the model would recede by the view distance every frame).
    if (place) SetFlagA(flag_a::kMatrixDirty, true);
    cUI_Element::UpdateMatrix(colourCounter, matrixCounter, parentMatrix);
    engine::EngineMatrix* own = GetMatrix();
    if (!place || !clumpFrame_ || !own) return 1;
    // The placement counts as settled once the camera it was made in front
    // of stood still since the previous placement.
    engine::EngineFrame* cameraFrame = SceneCameraFrame(*this);
    const engine::EngineMatrix* camera = cameraFrame ? engine::FrameGetWorldMatrix(cameraFrame) : nullptr;
    placedByCamera_ = camera && std::memcmp(camera, &lastCamera_, sizeof lastCamera_) == 0;
    if (camera) lastCamera_ = *camera;
    const engine::EngineMatrix m = CameraRelativeMatrix(*this, own->position);
    *own = m;
    clumpFrame_->modelling = m;
    engine::FrameMarkDirty(clumpFrame_);
    if (animation_) {
        cUI_System* system = cUI_System::Instance();
        const float now = system ? system->Clock().time : 0.0f;
        const float dt = (now - animationClock_) / kClockUnitsPerSecond;
        animationClock_ = now;
        Animate(dt);
    }
    return 1;
}

std::int32_t cUI_Object::Rebuild(std::int32_t layer) {
    if (!clump_) return 1;
    if (!FlagA(flag_a::kVisible)) return 0;
    PrepareEffects();
    // Both maps are oriented by the scene's first light that has been drawn.
    if ((envTexture_ || bumpTexture_) && effectFrame_) {
        cUI_Scene* current = CurrentUIScene();
        if (const cUI_Light* light = current ? FindFirstLitLight(current->Elements()) : nullptr) {
            OrientEffects(*light);
        }
    }
    engine::ApplyEngineRenderState(engine::kRenderStateZTest, Value(1));
    engine::ApplyEngineRenderState(engine::kRenderStateZWrite, Value(1));
    // The editing overlay: a selected object's model as red lines, never
    // while the scene is live.
    if (layer == -1) {
        const cUI_Scene* current = CurrentUIScene();
        if (current && current->mode != cUI_Scene::kModeLive &&
            SelectionContainsId(current->selection, IdWord()))
            engine::ForEachClumpAtomic(clump_, DrawWireframe, this);
        return 1;
    }
    Tint tint{GetWorldVertexColour(0)};
    engine::ForEachClumpAtomic(clump_, TintAtomic, &tint);
    engine::ApplyEngineRenderState(engine::kRenderStateShadeMode, Value(2));
    engine::ApplyEngineRenderState(engine::kRenderStateVertexAlpha, Value(0));
    engine::ApplyEngineRenderState(engine::kRenderStateSourceBlend, Value(srcBlend));
    engine::ApplyEngineRenderState(engine::kRenderStateDestBlend, Value(destBlend));
    engine::RenderClump(clump_);
    // Placed in front of a settled camera: the next frame's walk sees no
    // change unless one is made. While the camera moves (or is missing) the
    // placement is redone every frame.
    if (placedByCamera_) SetFlagA(flag_a::kMatrixDirty, false);
    return 1;
}

std::int32_t cUI_Object::WriteText(R2Tree& writer) {
    if (!writer.BeginBlock(kBlockName)) return 0;
    const std::int32_t ok = cUI_Element::WriteText(writer);
    R2NodeBuffer& n = writer.Nodes();
    n.AddInt("staticcamera", staticCamera, 0);
    n.AddInt("me_on", meOn, 0);
    n.AddInt("env_on", envOn, 0);
    n.AddInt("env_amat", envAmat, 0);
    n.AddFloat("env_shiny", envShiny, 1.0f);
    n.AddInt("env_res_id", static_cast<std::int32_t>(IdWordToFile(envResId)), 0);
    n.AddInt("env_spec", envSpec, 0);
    n.AddInt("bump_on", bumpOn, 0);
    n.AddFloat("bump_bumpiness", bumpBumpiness, 3.0f);
    n.AddInt("bump_res_id", static_cast<std::int32_t>(IdWordToFile(bumpResId)), 0);
    // The texture files by the names their resources were registered under.
    if (cUI_ResourceManager* manager = Manager()) {
        const cUI_Resource* env = envResId ? manager->FindById(envResId) : nullptr;
        const cUI_Resource* bump = bumpResId ? manager->FindById(bumpResId) : nullptr;
        if (env) n.AddString("env_file", env->Name().c_str(), "");
        if (bump) n.AddString("bump_file", bump->Name().c_str(), "");
    }
    return writer.EndBlock(kBlockName) && ok ? 1 : 0;
}

std::int32_t cUI_Object::ReadText(R2Block& block, bool partial) {
    R2Block kind;
    block.FindBlock(2, kind, kBlockName);
    if (!kind.found) return 0;
    R2Block base;
    kind.FindBlock(2, base, "[base info]");
    if (!base.found || !cUI_Element::ReadText(base, false)) return 0;
    if (partial) return 1;
    staticCamera = R2Int(kind, "staticcamera", 0);
    meOn = R2Int(kind, "me_on", 0);
    envOn = R2Int(kind, "env_on", 0);
    envAmat = R2Int(kind, "env_amat", 0);
    envShiny = R2Float(kind, "env_shiny", 1.0f);
    envResId = IdWordFromFile(static_cast<std::uint32_t>(R2Int(kind, "env_res_id", 0)));
    envSpec = R2Int(kind, "env_spec", 0);
    bumpOn = R2Int(kind, "bump_on", 0);
    bumpBumpiness = R2Float(kind, "bump_bumpiness", 3.0f);
    bumpResId = IdWordFromFile(static_cast<std::uint32_t>(R2Int(kind, "bump_res_id", 0)));
    cUI_ResourceManager* manager = Manager();
    if (manager) {
        cUI_Resource* r = manager->FindByName(ResourceName()[0] ? ResourceName() : kNotDefined);
        if (r && r->EngineObject() && SetClump(static_cast<engine::Clump*>(r->EngineObject()))) {
            r->AddRef();
            SetResourceName(r->Name().c_str());
        }
    }
    // A texture file registers its texture resource, whose id replaces the
    // one read above.
    const std::string env = R2String(kind, "env_file");
    if (!env.empty() && envOn) {
        envResId = manager ? manager->AddResource(env.c_str(), kResourceTexture, false) : 0;
        SetEnvFile(env);
    }
    const std::string bump = R2String(kind, "bump_file");
    if (!bump.empty() && bumpOn) {
        bumpResId = manager ? manager->AddResource(bump.c_str(), kResourceTexture, false) : 0;
        SetBumpFile(bump);
    }
    return 1;
}

std::int32_t cUI_Object::WriteBinary(ByteWriter& out) {
    ElementRecord record = PrepareRecord();
    WriteRecord(record);
    WriteElementRecord(out, record);
    WriteName(out, envFile_);
    WriteName(out, bumpFile_);
    out.f32(envShiny);
    out.f32(bumpBumpiness);
    out.i32(envAmat);
    out.u32((meOn ? kFlagMeOn : 0u) | (envOn ? kFlagEnvOn : 0u) | (envSpec ? kFlagEnvSpec : 0u) |
            (bumpOn ? kFlagBumpOn : 0u));
    out.i32(staticCamera);
    if (EventSystem()) EventSystem()->WriteBinary(out);
    return 1;
}

std::int32_t cUI_Object::ReadBinary(ByteReader& in, const ElementRecord& record) {
    ReadRecord(record);
    if (!in.has(kKindBytes)) return 0;
    // The texture file names are written but not read: a binary scene keeps
    // the settings, not the textures.
    in.skip(2 * kFileNameBytes);
    envShiny = in.f32();
    bumpBumpiness = in.f32();
    envAmat = in.i32();
    const std::uint32_t flags = in.u32();
    meOn = (flags & kFlagMeOn) ? 1 : 0;
    envOn = (flags & kFlagEnvOn) ? 1 : 0;
    envSpec = (flags & kFlagEnvSpec) ? 1 : 0;
    bumpOn = (flags & kFlagBumpOn) ? 1 : 0;
    staticCamera = in.i32();
    if (ResourceName()[0]) {
        if (cUI_ResourceManager* manager = Manager()) {
            // The model stays registered (a new one starts at count 1)
            // and counts each element that holds a copy of its clump.
            const std::uint32_t id = manager->AddResource(ResourceName(), kResourceModel, false);
            cUI_Resource* r = id ? manager->FindById(id) : nullptr;
            if (r) {
                r->AddRef();
                SetClump(static_cast<engine::Clump*>(r->EngineObject()));
                SetResourceName(r->Name().c_str());
            }
        }
    }
    if (record.evAmount > 0 && !EnsureEventSystem().ReadBinary(in, record.evAmount)) return 0;
    return in.ok() ? 1 : 0;
}

namespace {

// The clump an element puts into the scene's world: an object's model or a
// light's marker model.
engine::Clump* WorldClump(cUI_Element& e) {
    if (auto* object = dynamic_cast<cUI_Object*>(&e)) return object->GetClump();
    if (auto* light = dynamic_cast<cUI_Light*>(&e)) return light->MarkerModel();
    return nullptr;
}

void PlaceTree(ElementList& list, engine::SceneWorld* world) {
    for (ElementNode* n = list.First(); n; n = n->next) {
        cUI_Element& e = *n->item;
        if (!e.FlagA(flag_a::kVisible)) continue;
        if (engine::Clump* clump = WorldClump(e)) engine::AddClumpToSceneWorld(world, clump);
        PlaceTree(e.GetChildren(), world);
    }
}

void TakeOutTree(ElementList& list) {
    for (ElementNode* n = list.First(); n; n = n->next) {
        if (engine::Clump* clump = WorldClump(*n->item)) {
            if (engine::SceneWorld* held = engine::GetClumpSceneWorld(clump)) {
                engine::RemoveClumpFromSceneWorld(held, clump);
            }
        }
        TakeOutTree(n->item->GetChildren());
    }
}

}  // namespace

std::int32_t PlaceObjectsInWorld(ElementList& list, void* world) {
    TakeOutTree(list);
    auto* target = static_cast<engine::SceneWorld*>(world);
    if (!target) return 0;
    PlaceTree(list, target);
    return static_cast<std::int32_t>(target->clumpCount);
}

}  // namespace varnok::ui
