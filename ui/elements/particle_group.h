#pragma once
// What the particle system hands its particles to: one particle group per
// enabled emitter, which keeps the emitter's live particles, moves, colours
// and draws them. The system makes its groups through the factory the group
// kind registers; with none registered it makes no groups and emits nothing.

#include <cstdint>
#include <memory>

#include "engine3d/core/vector.h"

namespace varnok::engine {
struct EngineTexture;
struct Spline;
}  // namespace varnok::engine

namespace varnok::ui {

// The spawn template of one particle, floats in this order.
struct ParticleSpawn {
    engine::EngineVector position;
    engine::EngineVector velocity;
    float startSize;
    float endSize;
    float extra1;  // not read by the group: the draw from the emitter's ignored range
    float extra2;  // not read by the group: 0
    float lifetime;
    engine::EngineVector acceleration;
    float extra3;  // not read by the group: the draw from the emitter's fourth value pair
    engine::EngineVector angularVelocity;
};

class ParticleGroupInterface {
public:
    virtual ~ParticleGroupInterface() = default;
    // Room for `capacity` particles; nothing changes when already made.
    virtual void Init(std::int32_t capacity) = 0;
    virtual void SetFlags(std::uint32_t flags) = 0;
    virtual void SetGravity(float gravity) = 0;
    // 32 RGBA entries of four floats (0..1); not owned.
    virtual void SetColourRamp(const float* ramp) = 0;
    virtual void SetTexture(engine::EngineTexture* texture) = 0;
    virtual void SetBlend(std::uint16_t source, std::uint16_t destination) = 0;
    // The emitter's path (path mode); not owned.
    virtual void SetPathSpline(engine::Spline* spline) = 0;
    // Spawns up to n particles from the template.
    virtual void Emit(std::int32_t n, const ParticleSpawn& spawn) = 0;
    virtual void Update(float dt) = 0;
    // Draws the live particles; the number drawn.
    virtual std::int32_t Render(std::int32_t screenSpace) = 0;
    // Frees the particle buffer.
    virtual void Release() = 0;
};

using ParticleGroupFactory = std::unique_ptr<ParticleGroupInterface> (*)();

// The factory new particle systems use (null: none).
void SetParticleGroupFactory(ParticleGroupFactory factory);
ParticleGroupFactory GetParticleGroupFactory();

}  // namespace varnok::ui
