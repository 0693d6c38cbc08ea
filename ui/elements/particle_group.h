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
    // The colour ramp's floats: 32 entries of red, green, blue, alpha.
    static constexpr std::int32_t kNoRampFloats = 32 * 4;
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
ParticleGroupFactory GetParticleGroupFactory();

}  // namespace varnok::ui

namespace varnok::ui {

// One particle: 32 four-byte words.
struct Particle {
    float width = 0, height = 0;  // the interpolated size
    float startSize = 0, endSize = 0;
    float spin = 0;    // 64 units a turn; scales the drawn height by its cosine
    float angle2 = 0;  // accumulated, not drawn
    float roll = 0;    // turns in the view or screen plane
    float spinSpeed = 0, angle2Speed = 0, rollSpeed = 0;
    engine::EngineVector position{};
    engine::EngineVector velocity{};  // path mode: x the path parameter, z its speed
    engine::EngineVector acceleration{};
    engine::EngineTexture* texture = nullptr;  // the group's at spawn
    Particle* next = nullptr;                  // live or free list
    float gravity = 0;
    float age = 0;
    float lifetime = 0;
    std::int32_t colour[4] = {0, 0, 0, 0};  // red, green, blue, alpha 0..255
    std::int32_t endColour[4] = {0, 0, 0, 0};
};

// cUI_ParticleGroup: the live particles of one emitter. A fixed buffer of
// capacity + 1 records hands out records on a spawn (retired ones first,
// then fresh ones in order); every update moves, turns, sizes and colours
// the live particles and retires those whose age reached their lifetime;
// Render draws each as one quad, in screen space or facing the camera.
class cUI_ParticleGroup : public ParticleGroupInterface {
public:
    // Flag bits copied from the emitter.
    static constexpr std::uint32_t kBounce = 1u << 2;
    static constexpr std::uint32_t kRampColour = 1u << 3;
    static constexpr std::uint32_t kRandomColours = 1u << 4;
    static constexpr std::uint32_t kEasedColour = 1u << 5;
    static constexpr std::uint32_t kPathMode = 1u << 24;
    static constexpr std::int32_t kRampEntries = 32;
    // Drawn colour channels are held at or below this.
    static constexpr std::int32_t kColourCap = 230;

    cUI_ParticleGroup() = default;
    ~cUI_ParticleGroup() override = default;

    void Init(std::int32_t capacity) override;
    void SetFlags(std::uint32_t flags) override { flags_ = flags; }
    void SetGravity(float gravity) override { gravity_ = gravity; }
    void SetColourRamp(const float* ramp) override { ramp_ = ramp; }
    void SetTexture(engine::EngineTexture* texture) override { texture_ = texture; }
    void SetBlend(std::uint16_t source, std::uint16_t destination) override {
        sourceBlend_ = source;
        destinationBlend_ = destination;
    }
    void SetPathSpline(engine::Spline* spline) override { path_ = spline; }
    void Emit(std::int32_t n, const ParticleSpawn& spawn) override;
    void Update(float dt) override;
    std::int32_t Render(std::int32_t screenSpace) override;
    void Release() override;

    std::int32_t LiveCount() const { return liveCount_; }
    std::int32_t Capacity() const { return capacity_; }
    // The newest live particle (the live list runs newest first).
    Particle* FirstLive() const { return live_; }
    // The life fraction age / lifetime, 1 for a lifetime of 0 or less.
    static float LifeFraction(const Particle& p);
    // The colour a particle is drawn with (after the cap) as 0xAARRGGBB.
    std::uint32_t DrawnColour(Particle& p) const;

    static std::unique_ptr<ParticleGroupInterface> Make();

private:
    std::uint32_t flags_ = 0;
    float gravity_ = 9.8f;
    engine::EngineTexture* texture_ = nullptr;
    const float* ramp_ = nullptr;
    std::int32_t liveCount_ = 0;
    std::int32_t capacity_ = 100;
    std::int32_t nextFresh_ = 0;
    Particle* live_ = nullptr;
    Particle* free_ = nullptr;
    std::unique_ptr<Particle[]> buffer_;
    engine::Spline* path_ = nullptr;
    std::uint16_t sourceBlend_ = 5;
    std::uint16_t destinationBlend_ = 6;
};

}  // namespace varnok::ui
