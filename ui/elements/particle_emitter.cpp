/*
 * Runs one particle system inside a menu scene: loading a file fills the system, and each regular
 * Rebuild moves it on and then renders it. Both readers take in the base settings first and then
 * resolve the resource name through TakeEmitterResource, because the load needs the name they
 * bring. Advance binds the emitters to the element's matrix before each update it makes. Reset
 * arms warmUp_ and Advance uses it up, so a Reset makes the warm-up run again.
 */
#include "ui/elements/particle_emitter.h"

#include <string>

#include "base/byte_io.h"
#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "ui/elements/particle_group.h"
#include "ui/elements/scene_selection.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

cUI_ParticleEmitter::cUI_ParticleEmitter() : system_(&cUI_ParticleGroup::Make) {
    Reset();
}

cUI_ParticleEmitter::~cUI_ParticleEmitter() {
    system_.Release();
}

cUI_Element* cUI_ParticleEmitter::Clone() const {
    auto* copy = new cUI_ParticleEmitter();
    CopyProperties(*this, *copy);
    return copy;
}

void cUI_ParticleEmitter::Reset() {
    cUI_Element::Reset();
    SetPosition({0, 0, 0});
    *AccessAngles() = Float3{0, 0, 0};
    warmUp_ = kWarmUpSteps;
}

std::int32_t cUI_ParticleEmitter::LoadEmitter(const char* name) {
    // An empty name answers 13 before the release below, so emitters already loaded stay.
    if (!name || !*name) return 13;
    std::string path;
    cUI_System* system = cUI_System::Instance();
    if (const char* folder = system ? system->Path(kEmitterPathSetting) : nullptr; folder && *folder) {
        path = folder;
        // A separator is added when the setting lacks one: folder "fx" and name "a" give "fx/a".
        if (path.back() != '\\' && path.back() != '/') path += '/';
    }
    path += name;
    system_.Release();
    return system_.Load(path.c_str());
}

void cUI_ParticleEmitter::AttachEmitters() {
    for (std::int32_t i = 0; i < kParticleEmitters; ++i) {
        if (ParticleEmitter* e = system_.GetEmitter(i)) e->attachment = GetMatrix();
    }
}

std::int32_t cUI_ParticleEmitter::Rebuild(std::int32_t layer) {
    // The overlay pass leaves here, so it does not advance the system again.
    if (layer == -1) return DrawSelection();
    cUI_System* system = cUI_System::Instance();
    cUI_Scene* scene = system ? system->CurrentScene() : nullptr;
    Advance(system ? system->Clock().Scale() : 1.0f, scene && scene->mode == cUI_Scene::kModeLive);
    system_.Render();
    return 1;
}

void cUI_ParticleEmitter::Advance(float dt, bool live) {
    if (!live) return;
    if (dt != 0.0f) {
        AttachEmitters();
        system_.Update(dt / 60.0f);
    }
    // The counter runs from 250 through 0 and ends at -1, which skips this loop on later frames.
    // With dt 1 the first live call makes one update of 1/60 and then 251 of 1.
    for (; warmUp_ >= 0; --warmUp_) {
        AttachEmitters();
        system_.Update(dt);
    }
}

std::int32_t cUI_ParticleEmitter::DrawSelection() {
    cUI_System* system = cUI_System::Instance();
    cUI_Scene* scene = system ? system->CurrentScene() : nullptr;
    if (!scene || scene->mode == cUI_Scene::kModeLive) return 0;
    return SelectionContainsId(scene->selection, IdWord()) ? 1 : 0;
}

void cUI_ParticleEmitter::TakeEmitterResource() {
    cUI_System* system = cUI_System::Instance();
    cUI_ResourceManager* manager = system ? system->Resources() : nullptr;
    if (!manager || !ResourceName()[0]) return;
    cUI_Resource* r = manager->FindByName(ResourceName());
    if (!r) return;
    const std::string name = r->Name();
    LoadEmitter(name.c_str());
    SetResourceName(name.c_str());
}

std::int32_t cUI_ParticleEmitter::WriteText(R2Tree& writer) {
    if (!writer.BeginBlock(kBlockName)) return 0;
    const std::int32_t ok = cUI_Element::WriteText(writer);
    // EndBlock is called before ok is tested, so the block is closed even when the base part
    // failed.
    return writer.EndBlock(kBlockName) && ok ? 1 : 0;
}

std::int32_t cUI_ParticleEmitter::ReadText(R2Block& block, bool partial) {
    if (!ReadKindText(block, kBlockName, partial)) return 0;
    // A partial read leaves the loaded emitters as they are.
    if (!partial) TakeEmitterResource();
    return 1;
}

std::int32_t cUI_ParticleEmitter::WriteBinary(ByteWriter& out) {
    ElementRecord record = PrepareRecord();
    WriteRecord(record);
    WriteElementRecord(out, record);
    if (EventSystem()) EventSystem()->WriteBinary(out);
    return 1;
}

std::int32_t cUI_ParticleEmitter::ReadBinary(ByteReader& in, const ElementRecord& record) {
    ReadRecord(record);
    // A binary scene's emitter file is registered like an object's model.
    if (ResourceName()[0]) {
        cUI_System* system = cUI_System::Instance();
        if (cUI_ResourceManager* manager = system ? system->Resources() : nullptr) {
            // TakeEmitterResource looks the name up in the manager, so registration has to come
            // first.
            manager->AddResource(ResourceName(), kResourceEmitter, false);
        }
    }
    TakeEmitterResource();
    // The events follow the record in the stream; a failure here gives 0 after the emitter was
    // taken.
    if (record.evAmount > 0 && !EnsureEventSystem().ReadBinary(in, record.evAmount)) return 0;
    return 1;
}

}  // namespace varnok::ui
