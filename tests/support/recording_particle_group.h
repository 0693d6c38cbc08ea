#pragma once
// A particle group that records what the particle system hands it (the
// settings, every spawn template with the cycle of its update, updates,
// draws and the release) instead of simulating particles.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/elements/particle_group.h"

namespace varnok::test {

class RecordingParticleGroup : public ui::ParticleGroupInterface {
public:
    struct Spawned {
        ui::ParticleSpawn spawn;
        std::int32_t update;            // how many updates the group had seen
        std::uint32_t flags;            // the group's flags at the spawn
        std::array<float, 8> rampEnds;  // ramp entries 0 and 31 at the spawn
    };

    // Every group made since the last Reset, in order.
    static inline std::vector<RecordingParticleGroup*> made;
    static inline std::int32_t released = 0;
    static void Reset() {
        made.clear();
        released = 0;
    }
    static std::unique_ptr<ui::ParticleGroupInterface> Make() {
        auto group = std::make_unique<RecordingParticleGroup>();
        made.push_back(group.get());
        return group;
    }
    ~RecordingParticleGroup() override {
        for (auto*& g : made) {
            if (g == this) g = nullptr;
        }
    }

    void Init(std::int32_t c) override {
        if (capacity < 0) capacity = c;
    }
    void SetFlags(std::uint32_t f) override { flags = f; }
    void SetGravity(float g) override { gravity = g; }
    void SetColourRamp(const float* r) override { ramp = r; }
    void SetTexture(engine::EngineTexture* t) override { texture = t; }
    void SetBlend(std::uint16_t s, std::uint16_t d) override {
        sourceBlend = s;
        destinationBlend = d;
    }
    void SetPathSpline(engine::Spline* s) override { spline = s; }
    void Emit(std::int32_t n, const ui::ParticleSpawn& spawn) override {
        for (std::int32_t k = 0; k < n; ++k) {
            Spawned s{spawn, updates, flags, {}};
            if (ramp) {
                for (int c = 0; c < 4; ++c) {
                    s.rampEnds[c] = ramp[c];
                    s.rampEnds[4 + c] = ramp[124 + c];
                }
            }
            spawned.push_back(s);
        }
    }
    void Update(float dt) override {
        ++updates;
        lastDt = dt;
    }
    std::int32_t Render(std::int32_t screen) override {
        screenSpace = screen;
        ++renders;
        return static_cast<std::int32_t>(spawned.size());
    }
    void Release() override { ++released; }

    std::int32_t capacity = -1;
    std::uint32_t flags = 0;
    float gravity = 0.0f;
    const float* ramp = nullptr;
    engine::EngineTexture* texture = nullptr;
    std::uint16_t sourceBlend = 0;
    std::uint16_t destinationBlend = 0;
    engine::Spline* spline = nullptr;
    std::vector<Spawned> spawned;
    std::int32_t updates = 0;
    float lastDt = 0.0f;
    std::int32_t renders = 0;
    std::int32_t screenSpace = -1;
};

}  // namespace varnok::test
