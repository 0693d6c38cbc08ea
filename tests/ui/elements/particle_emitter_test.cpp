// Particle emitter elements in a running menu scene of the sample data,
// drawn through the software device: the warm-up on the first running
// frame, clones, a missing emitter file, and screen-space particles.

#include "ui/elements/particle_emitter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "base/byte_io.h"
#include "tests/support/sample_scene_session.h"
#include "ui/elements/element_id.h"
#include "ui/elements/element_record.h"
#include "ui/elements/emitter_file.h"
#include "ui/elements/particle_group.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {
namespace {

class ParticleEmitterTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped()) return;
        Load("menus\\ANIMMENU.mnb");
    }
    // An emitter element read from a binary record naming `file`, added to
    // the scene; with `registered` the emitter resource exists.
    cUI_ParticleEmitter* AddEmitter(const char* file, bool registered) {
        if (registered) renderer_.System().Resources()->AddResource(file, kResourceEmitter, false);
        cUI_ParticleEmitter source;
        source.SetIdWord(MakeIdWord(kKindParticleEmitter, 77));
        source.SetResourceName(file);
        ByteWriter out;
        EXPECT_EQ(source.WriteBinary(out), 1);
        ByteReader in(out.data());
        ElementRecord record;
        EXPECT_TRUE(ReadElementRecord(in, record));
        auto* element = new cUI_ParticleEmitter();
        EXPECT_EQ(element->ReadBinary(in, record), 1);
        renderer_.Scene().Elements().Append(element);
        renderer_.Scene().BuildTables();
        return element;
    }
    static std::int32_t Live(cUI_ParticleEmitter& e) {
        auto* g = dynamic_cast<cUI_ParticleGroup*>(e.System().GetGroup(0));
        return g ? g->LiveCount() : -1;
    }
};

TEST_F(ParticleEmitterTest, TheFirstRunningFrameWarmsUpAndLaterFramesDoNot) {
    cUI_ParticleEmitter* e = AddEmitter("sparks.emt", true);
    ASSERT_TRUE(e->System().Loaded());
    EXPECT_EQ(e->WarmUpCounter(), 250);
    EXPECT_EQ(Live(*e), 0);
    renderer_.DrawFrame();
    EXPECT_EQ(e->WarmUpCounter(), -1);
    // 251 steps of a whole frame: the fountain is in full flow, not one burst of 4.
    const std::int32_t afterWarmUp = Live(*e);
    EXPECT_GT(afterWarmUp, 4);
    const float cycle = e->System().CycleTime();
    renderer_.DrawFrame();
    // A later frame moves the system by 1/60 only (the 10-unit cycle may wrap to 0).
    const float next = cycle + 1.0f / 60.0f;
    EXPECT_NEAR(e->System().CycleTime(), next > 10.0f ? 0.0f : next, 1e-4f);
}

TEST_F(ParticleEmitterTest, AZeroFrameFactorStillRunsTheWarmUpStepsOfZero) {
    cUI_ParticleEmitter* e = AddEmitter("sparks.emt", true);
    e->Advance(0.0f, true);
    EXPECT_EQ(e->WarmUpCounter(), -1);
    EXPECT_EQ(e->System().CycleTime(), 0.0f);
    EXPECT_EQ(Live(*e), 0);
    // Outside run mode nothing moves.
    cUI_ParticleEmitter* idle = AddEmitter("sparks.emt", true);
    idle->Advance(1.0f, false);
    EXPECT_EQ(idle->WarmUpCounter(), 250);
}

TEST_F(ParticleEmitterTest, AMissingResourceLeavesItEmptyAndACloneHasNoEmitters) {
    cUI_ParticleEmitter* missing = AddEmitter("nothere.emt", false);
    EXPECT_FALSE(missing->System().Loaded());
    renderer_.DrawFrame();
    EXPECT_EQ(missing->System().Render(), 0);
    cUI_ParticleEmitter* loaded = AddEmitter("sparks.emt", true);
    ASSERT_TRUE(loaded->System().Loaded());
    std::unique_ptr<cUI_Element> copy(loaded->Clone());
    auto* clone = dynamic_cast<cUI_ParticleEmitter*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->System().Loaded());
    EXPECT_STREQ(clone->ResourceName(), "sparks.emt");
}

// One screen-space particle, alone in the emitter's group, in opaque white: at x 0 it is centred on the
// screen whatever its y, at x 0.5 on the left edge.
TEST_F(ParticleEmitterTest, ScreenSpaceParticlesAreCentredFromTheirXAndZ) {
    cUI_ParticleEmitter* e = AddEmitter("sparks.emt", true);
    renderer_.DrawFrame();
    e->System().SetEmitting(false);
    e->System().GetEmitter(0)->flags |= kEmitterScreenSpace;
    auto* group = dynamic_cast<cUI_ParticleGroup*>(e->System().GetGroup(0));
    ASSERT_NE(group, nullptr);
    struct Case {
        float x;
        std::int32_t inside, outside;  // pixel columns on row 256
    };
    for (const Case c : {Case{0.0f, 320, 360}, Case{0.5f, 3, 40}}) {
        SCOPED_TRACE(c.x);
        group->Release();
        group->Init(10);
        group->SetFlags(0);
        ParticleSpawn s{};
        s.position = {c.x, 5.0f, 0.0f};
        s.startSize = s.endSize = 0.05f;  // 32 pixels wide on a 640 raster
        s.lifetime = 1000.0f;
        group->Emit(1, s);
        for (std::int32_t& channel : group->FirstLive()->colour) channel = 255;
        renderer_.DrawFrame();
        EXPECT_NE(renderer_.Pixel(c.inside, 256), 0xFF000000u);
        EXPECT_EQ(renderer_.Pixel(c.outside, 256), 0xFF000000u);
    }
}

// In path mode a parameter above 1 pins the particle to the end of the
// emitter's path and retires it on that update.
TEST_F(ParticleEmitterTest, AnEndedPathPinsTheParticleToItsEndAndRetiresIt) {
    EmitterSpline path;
    path.pointCount = 4;
    for (int i = 0; i < 4; ++i)
        path.points[static_cast<std::size_t>(i)] = {static_cast<float>(i), 2.0f, 0.0f};
    ASSERT_TRUE(path.Create(0));
    engine::EngineVector end{};
    ASSERT_NE(path.Evaluate(1.0f, &end), nullptr);
    cUI_ParticleGroup g;
    g.Init(2);
    g.SetFlags(cUI_ParticleGroup::kPathMode);
    g.SetPathSpline(path.spline);
    ParticleSpawn s{};
    s.velocity = {1.5f, 0.0f, 0.1f};
    s.lifetime = 100.0f;
    g.Emit(1, s);
    Particle* p = g.FirstLive();
    g.Update(1.0f);
    EXPECT_FLOAT_EQ(p->position.x, end.x);
    EXPECT_FLOAT_EQ(p->position.y, end.y);
    EXPECT_EQ(g.LiveCount(), 0);
    path.Destroy();
}

}  // namespace
}  // namespace varnok::ui
