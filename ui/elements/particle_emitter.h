#pragma once
// cUI_ParticleEmitter (kind 17): an emitter file's particle system placed in
// a menu scene. Its emitters spawn at the element's matrix. While the scene
// runs the element advances the system once a frame by the clock's frame
// factor / 60, and on its first running frame also runs 251 warm-up steps
// of the whole frame factor, so the effect is already in full flow when it
// is first seen. Outside run mode the particles are drawn but not moved.
//
// Text form: "[emitter]" holding only "[base info]". Binary form: the
// common record and the events. The emitter file is the element's
// resource: "Emitters\<name>" of the archive, else the file under the
// "Emitter Path" setting.

#include <cstdint>

#include "ui/elements/element.h"
#include "ui/elements/particle_system.h"

namespace varnok::ui {

class cUI_ParticleEmitter : public cUI_Element {
public:
    static constexpr const char* kBlockName = "[emitter]";
    static constexpr std::int32_t kWarmUpSteps = 250;
    static constexpr std::int32_t kEmitterPathSetting = 10;

    cUI_ParticleEmitter();
    ~cUI_ParticleEmitter() override;

    // A new element with the base settings only: no emitters.
    cUI_Element* Clone() const override;
    // Position and angles 0 and the warm-up counter back to 250; the loaded
    // emitters are kept.
    void Reset() override;
    std::int32_t Rebuild(std::int32_t layer) override;
    // Nothing is drawn; 1 while the element is selected and the scene is
    // not running.
    std::int32_t DrawSelection() override;
    std::int32_t WriteText(R2Tree& writer) override;
    std::int32_t ReadText(R2Block& block, bool partial) override;
    std::int32_t WriteBinary(ByteWriter& out) override;
    std::int32_t ReadBinary(ByteReader& in, const ElementRecord& record);

    // Loads the emitter file `name` (below the "Emitter Path" setting, or
    // the archive's "Emitters\" entry of its file-name part). The loader's
    // answer: 0 when loaded.
    std::int32_t LoadEmitter(const char* name);

    // One frame's work on the system: while the scene is live (`live`) an
    // update of dt / 60 when dt is not 0, then the warm-up steps of dt that
    // are still due. Rebuild calls it with the UI clock's frame factor.
    void Advance(float dt, bool live);

    ParticleSystem& System() { return system_; }
    std::int32_t WarmUpCounter() const { return warmUp_; }

private:
    // Points every emitter at the element's matrix.
    void AttachEmitters();
    // The emitter resource named by the element's resource name, when registered.
    void TakeEmitterResource();

    ParticleSystem system_;
    std::int32_t warmUp_ = kWarmUpSteps;
};

}  // namespace varnok::ui
