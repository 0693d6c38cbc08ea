#pragma once
// ParticleSystem: the effect of one particle emitter element: up to ten
// emitters and ten paths loaded from one emitter file. Every frame it
// advances a cycle clock, lets each enabled emitter emit bursts of particles
// into its particle group while the clock is inside the emitter's time
// window, and moves the emitters' path positions. Emitters emit from a
// point, along a path (a closed spline), from the triangles of a model or
// from a turning rectangle. Random numbers come from the shared particle
// generator in a fixed order. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "engine3d/core/matrix.h"
#include "ui/elements/emitter_file.h"
#include "ui/elements/particle_group.h"

namespace varnok::engine {
struct Clump;
struct EngineTexture;
struct Spline;
}  // namespace varnok::engine

namespace varnok::ui {

// A path an emitter follows: up to 20 points, the closed spline through
// them, and a position parameter (0..1) that moves at the path's speed.
struct EmitterSpline {
    std::int32_t pointCount = 10;
    float speed = 0.1f;
    float position = 0.0f;
    engine::Spline* spline = nullptr;
    std::array<engine::EngineVector, kPathMaxPoints> points{};

    // Back to 10 points, speed 0.1, position 0 (the spline destroyed).
    void Init();
    // Destroys the old spline and builds one through the points, closed
    // when `closed` is not 0. False when no spline could be built.
    bool Create(std::int32_t closed);
    // The point at t with the smooth path type; null without a spline.
    engine::EngineVector* Evaluate(float t, engine::EngineVector* out) const;
    void Destroy();
};

struct ParticleEmitter : EmitterSettings {
    engine::EngineMatrix matrix = engine::MatrixIdentity();  // the area's orientation
    const engine::EngineMatrix* attachment = nullptr;        // set by the owning element; not owned
    engine::EngineTexture* texture = nullptr;                // the texture resource's
    engine::Clump* model = nullptr;                          // the model resource's
    std::uint32_t modelSerial = 0;
};

class ParticleSystem {
public:
    explicit ParticleSystem(ParticleGroupFactory factory = GetParticleGroupFactory());
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Loads "Emitters\<file name part of name>" from the archive, else the
    // file `name` below the data root. 0 on success; 13 when neither can be
    // read; 4 for a file whose records are cut short. On failure nothing
    // changes; on success what was loaded before is released first.
    std::int32_t Load(const char* name);
    // The same from the file's bytes.
    std::int32_t LoadBytes(std::span<const std::uint8_t> bytes);
    void Update(float dt);
    // Draws every enabled emitter's group with its texture; the sum of the
    // groups' counts.
    std::int32_t Render();
    // Destroys the paths' splines, returns the models to the resource
    // manager and frees the groups.
    void Release();

    ParticleEmitter* GetEmitter(std::int32_t i);
    EmitterSpline* GetPath(std::int32_t i);
    ParticleGroupInterface* GetGroup(std::int32_t i);

    void SetEmitting(bool on) { emitting_ = on ? 1 : 0; }
    bool Loaded() const { return loaded_ != 0; }
    std::uint32_t Mask() const { return mask_; }
    float Period() const { return period_; }
    float CycleTime() const { return cycleTime_; }

private:
    bool Enabled(std::int32_t i) const { return (mask_ >> i) & 1u; }
    void TakeResources(std::int32_t i);
    void PublishColours(std::int32_t i);
    void OrientArea(ParticleEmitter& e);
    void EmitOne(std::int32_t i);

    ParticleGroupFactory factory_;
    std::int32_t emitting_ = 1;
    std::int32_t loaded_ = 0;
    std::uint32_t mask_ = 0;
    float period_ = 30.0f;
    float cycleTime_ = 0.0f;
    std::array<EmitterSpline, kParticleEmitters> paths_{};
    std::array<ParticleEmitter, kParticleEmitters> emitters_{};
    std::array<std::unique_ptr<ParticleGroupInterface>, kParticleEmitters> groups_{};
};

}  // namespace varnok::ui
