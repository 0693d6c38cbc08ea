// The particle group: spawning into its fixed buffer, the update's motion,
// bounce, colours and retirement, the drawn colour cap, and the two cases
// that used to divide by a zero lifetime or read past the colour ramp.

#include "ui/elements/particle_group.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "ui/elements/particle_random.h"

namespace varnok::ui {
namespace {

ParticleSpawn Spawn(float lifetime) {
    ParticleSpawn s{};
    s.lifetime = lifetime;
    s.startSize = 2.0f;
    s.endSize = 4.0f;
    return s;
}

// A ramp whose first entry is (1, 0.5, 0.25, 1), last (0.2, 1, 0.6, 0.8)
// and entry i in between red = i / 31.
std::array<float, 128> Ramp() {
    std::array<float, 128> r{};
    for (int i = 0; i < 32; ++i) {
        r[static_cast<std::size_t>(4 * i)] = static_cast<float>(i) / 31.0f;
        r[static_cast<std::size_t>(4 * i + 3)] = 1.0f;
    }
    r[0] = 1.0f, r[1] = 0.5f, r[2] = 0.25f, r[3] = 1.0f;
    r[124] = 0.2f, r[125] = 1.0f, r[126] = 0.6f, r[127] = 0.8f;
    return r;
}

TEST(ParticleGroup, EmitFillsOnlyTheRoomLeft) {
    cUI_ParticleGroup g;
    g.Init(3);
    g.Emit(1, Spawn(10));
    g.Emit(5, Spawn(10));
    EXPECT_EQ(g.LiveCount(), 3);
    g.Emit(1, Spawn(10));
    EXPECT_EQ(g.LiveCount(), 3);
    // A second Init keeps the buffer.
    g.Init(50);
    EXPECT_EQ(g.Capacity(), 3);
}

TEST(ParticleGroup, TheUpdateMovesBouncesSizesAndRetires) {
    struct Case {
        const char* what;
        std::uint32_t flags;
        engine::EngineVector position, velocity;
        float lifetime, dt;
        engine::EngineVector wantPosition, wantVelocity;
        std::int32_t wantLive;
    };
    // Gravity 9.8 takes 0.098 off the y velocity after the move.
    const Case cases[] = {
        {"falls and bounces",
         cUI_ParticleGroup::kBounce,
         {0, -0.2f + 2, 0},
         {1, -2, 1},
         10,
         1.1f,
         {1.1f, 0, 1.1f},
         {0.75f, 1.5f - 0.098f, 0.75f},
         1},
        {"no bounce below the plane", 0, {0, 1, 0}, {1, -2, 1}, 10, 1, {1, -1, 1}, {1, -2.098f, 1}, 1},
        {"retired when the age reaches the lifetime",
         0,
         {0, 0, 0},
         {0, 0, 0},
         1,
         1,
         {0, 0, 0},
         {0, -0.098f, 0},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cUI_ParticleGroup g;
        g.Init(4);
        g.SetFlags(c.flags);
        g.SetGravity(9.8f);
        ParticleSpawn s = Spawn(c.lifetime);
        s.position = c.position;
        s.velocity = c.velocity;
        g.Emit(1, s);
        Particle* p = g.FirstLive();
        ASSERT_NE(p, nullptr);
        g.Update(c.dt);
        EXPECT_NEAR(p->position.x, c.wantPosition.x, 1e-5f);
        EXPECT_NEAR(p->position.y, c.wantPosition.y, 1e-5f);
        EXPECT_NEAR(p->position.z, c.wantPosition.z, 1e-5f);
        EXPECT_NEAR(p->velocity.x, c.wantVelocity.x, 1e-5f);
        EXPECT_NEAR(p->velocity.y, c.wantVelocity.y, 1e-5f);
        EXPECT_NEAR(p->velocity.z, c.wantVelocity.z, 1e-5f);
        EXPECT_EQ(g.LiveCount(), c.wantLive);
    }
}

TEST(ParticleGroup, ALifetimeOfTwoSurvivesOneUpdateAndNotTwo) {
    cUI_ParticleGroup g;
    g.Init(2);
    g.Emit(1, Spawn(2));
    g.Update(1);
    EXPECT_EQ(g.LiveCount(), 1);
    // Size at the age before the update: 0 of 2, the start size.
    EXPECT_EQ(g.FirstLive()->width, 2.0f);
    g.Update(1);
    EXPECT_EQ(g.LiveCount(), 0);
    EXPECT_EQ(g.FirstLive(), nullptr);
    // The retired record is handed out again before a fresh one.
    g.Emit(2, Spawn(2));
    EXPECT_EQ(g.LiveCount(), 2);
}

TEST(ParticleGroup, ColoursFollowTheRampAndAreCappedWhenDrawn) {
    const std::array<float, 128> ramp = Ramp();
    cUI_ParticleGroup g;
    g.Init(2);
    g.SetColourRamp(ramp.data());
    g.SetFlags(cUI_ParticleGroup::kRampColour);
    g.Emit(1, Spawn(4));
    Particle* p = g.FirstLive();
    g.Update(2);  // e = 0: the first entry
    EXPECT_EQ(p->colour[0], 255);
    EXPECT_EQ(p->colour[1], 127);
    EXPECT_EQ(p->colour[2], 63);
    g.Update(1);  // e = 0.5: halfway, red (0.2 - 1) x 0.5 + 1 = 0.6
    EXPECT_EQ(p->colour[0], 153);
    EXPECT_EQ(p->colour[1], 191);
    // Drawn: 255 is held at 230, and the cap is kept in the record.
    p->colour[0] = 255;
    p->colour[3] = 255;
    const std::uint32_t drawn = g.DrawnColour(*p);
    EXPECT_EQ(drawn >> 24, 230u);
    EXPECT_EQ((drawn >> 16) & 0xFF, 230u);
    EXPECT_EQ(p->colour[0], 230);
}

TEST(ParticleGroup, RandomColoursAreDrawnRedGreenBlueAlphaStartThenEnd) {
    const std::array<float, 128> ramp = Ramp();
    SetParticleRandomState(kParticleRandomSeed);
    float draws[8];
    const float scales[8] = {1.0f, 0.5f, 0.25f, 1.0f, 0.2f, 1.0f, 0.6f, 0.8f};
    for (int i = 0; i < 8; ++i) draws[i] = ParticleRandom(0.0f, scales[i]);
    SetParticleRandomState(kParticleRandomSeed);
    cUI_ParticleGroup g;
    g.Init(1);
    g.SetColourRamp(ramp.data());
    g.SetFlags(cUI_ParticleGroup::kRandomColours);
    g.Emit(1, Spawn(4));
    const Particle* p = g.FirstLive();
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(p->colour[c], static_cast<std::int32_t>(draws[c] * 255.0f) & 0xFF) << c;
        EXPECT_EQ(p->endColour[c], static_cast<std::int32_t>(draws[4 + c] * 255.0f) & 0xFF) << c;
    }
}

// Faults of the emitter files: a lifetime of 0 or below, and an eased colour
// at a life fraction past the ramp's end.
TEST(ParticleGroup, AZeroLifetimeOrAnAgePastTheRampStaysInsideTheRamp) {
    const std::array<float, 128> ramp = Ramp();
    for (const float lifetime : {0.0f, -3.0f}) {
        SCOPED_TRACE(lifetime);
        cUI_ParticleGroup g;
        g.Init(1);
        g.SetColourRamp(ramp.data());
        g.SetFlags(cUI_ParticleGroup::kEasedColour);
        g.Emit(1, Spawn(lifetime));
        Particle* p = g.FirstLive();
        g.Update(1);
        // e = 1: the end size and halfway from 0 towards the last entry.
        EXPECT_EQ(p->width, 4.0f);
        EXPECT_EQ(p->colour[0], 25);  // 0.2 x 255 = 51, half of it
        EXPECT_EQ(g.LiveCount(), 0);
    }
    // A particle older than its lifetime (path mode pins the age) eases
    // towards the last entry, not past it.
    cUI_ParticleGroup g;
    g.Init(1);
    g.SetColourRamp(ramp.data());
    g.SetFlags(cUI_ParticleGroup::kEasedColour);
    g.Emit(1, Spawn(1));
    Particle* p = g.FirstLive();
    p->age = 5.0f;
    p->lifetime = 1.0f;
    g.Update(0.0f);
    EXPECT_EQ(p->colour[0], 25);
}

TEST(ParticleGroup, WithoutRandomColoursAReusedRecordStartsBlack) {
    cUI_ParticleGroup g;
    g.Init(1);
    g.Emit(1, Spawn(1));
    g.FirstLive()->colour[0] = 200;
    g.Update(1);
    ASSERT_EQ(g.LiveCount(), 0);
    g.Emit(1, Spawn(1));
    EXPECT_EQ(g.FirstLive()->colour[0], 0);
    EXPECT_EQ(g.DrawnColour(*g.FirstLive()), 0u);
}

TEST(ParticleGroup, PathModeWithoutASplineKeepsThePosition) {
    cUI_ParticleGroup g;
    g.Init(1);
    g.SetFlags(cUI_ParticleGroup::kPathMode);
    ParticleSpawn s = Spawn(100);
    s.position = {1, 2, 3};
    s.velocity = {0.5f, 0, 0.1f};
    g.Emit(1, s);
    g.Update(1);
    EXPECT_EQ(g.FirstLive()->position.x, 1.0f);
    EXPECT_EQ(g.FirstLive()->position.z, 3.0f);
}

TEST(ParticleGroup, NothingIsDrawnWithoutABufferOrLiveParticles) {
    cUI_ParticleGroup g;
    EXPECT_EQ(g.Render(1), 0);
    g.Init(2);
    EXPECT_EQ(g.Render(0), 0);
}

}  // namespace
}  // namespace varnok::ui
