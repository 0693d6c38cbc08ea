// The particle system on the sample data set: loading emitter files
// (mask, period, emitters, paths, textures and models through the resource
// manager), the cycle window, bursts, paths, the four shapes' first
// particles from a pinned random state and the order of the draws, the
// file's faults, and the release of models and splines.

#include "ui/elements/particle_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "engine3d/world/spline.h"
#include "tests/support/recording_particle_group.h"
#include "tests/support/sample_scene_session.h"
#include "ui/elements/emitter_file.h"
#include "ui/elements/particle_random.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {
namespace {

using engine::EngineVector;
using test::RecordingParticleGroup;

// The generator multiplies its state by 16807, keeps the low 31 bits and uses the top 16 of those
// as a fraction of 65,536 between the two bounds. The results are compared exactly, so a change in
// the arithmetic or in its rounding shows up here before it disturbs the shape tests below.
TEST(ParticleRandomTest, FirstDrawsFromTheSeedAreTheWorkedValues) {
    // The state is one value shared by the whole process, so the test puts it back at the end and
    // leaves later tests the sequence they would have had.
    const std::uint32_t saved = ParticleRandomState();
    SetParticleRandomState(kParticleRandomSeed);
    // 0x12345678 x 16807 = 5,133,192,192,072; mod 2^31 = 706,273,352
    // (0x2A18E048); >> 15 = 21,553; 21,553 / 65,536 = 0.3288726806640625.
    EXPECT_EQ(ParticleRandom(0.0f, 1.0f), 0.3288726806640625f);
    EXPECT_EQ(ParticleRandomState(), 0x2A18E048u);
    // 0x2A18E048 x 16807 mod 2^31 = 0x472C96F8; >> 15 = 36,441; x 10 / 65,536.
    EXPECT_EQ(ParticleRandom(0.0f, 10.0f), 5.560455322265625f);
    // The bounds may be given high to low: the fraction then walks down from the first one, here 5
    // - 4 x 32,982 / 65,536.
    EXPECT_EQ(ParticleRandomState(), 0x472C96F8u);
    // 32,982 / 65,536 of the way from 5 down to 1.
    EXPECT_EQ(ParticleRandom(5.0f, 1.0f), 2.98693847656250f);
    EXPECT_EQ(ParticleRandomState(), 0x406B73C8u);

    // The bounded draw keeps n x r as the state: r = 21,553, state 2,155,300.
    SetParticleRandomState(kParticleRandomSeed);
    // The result is the product n x r without its low 16 bits: 100 x 21,553 = 2,155,300, and
    // 2,155,300 / 65,536 = 32.9, cut to 32.
    EXPECT_EQ(ParticleRandomBelow(100), 32u);
    EXPECT_EQ(ParticleRandomState(), 2155300u);
    // 2,155,300 x 16807 = 36,223,127,100; mod 2^32 = 1,864,321,340 (0x6F1F5F3C)... >> 15 & 0xFFFF = 56,896.
    EXPECT_EQ(ParticleRandomBelow(100), 86u);
    // The product replaces the state again, 100 x 56,896 = 5,689,600. A bounded draw therefore
    // leaves a different state from a ranged draw, and swapping one kind for the other changes the
    // numbers that follow.
    EXPECT_EQ(ParticleRandomState(), 5689600u);
    SetParticleRandomState(saved);
}

// A file's bytes with every emitter disabled and every path empty.
EmitterFile QuietFile() {
    EmitterFile file;
    // Tests switch on just the emitters they need by setting bits here, bit i for emitter i.
    file.mask = 0;
    for (PathRecord& path : file.paths) path.points.clear();
    return file;
}

// Four path points around the origin in the plane y = 0. The first, (1, 0, 0), is where the
// path-start test expects its particles.
std::vector<EngineVector> Square() {
    return {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
}

// Runs particle systems inside a sample session, with recording groups in place of drawn ones so
// that tests can read back what was spawned, set and released. The random state is pinned before a
// test body runs, which makes the spawned numbers predictable.
class ParticleSystemTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        // The lists of made and released groups are static and would otherwise still hold those of
        // an earlier test.
        RecordingParticleGroup::Reset();
        // The state has to be read before it is pinned, or TearDown would put back the seed
        // instead of the earlier state.
        saved_ = ParticleRandomState();
        SetParticleRandomState(kParticleRandomSeed);
    }
    void TearDown() override {
        SetParticleRandomState(saved_);
        SampleSceneSession::TearDown();
    }
    // Encodes the settings and parses them again, so tests go through the real file reader, with
    // its limits and defaults, instead of setting emitters directly. The result is 0 on success.
    std::int32_t Load(ParticleSystem& system, const EmitterFile& file) {
        return system.LoadBytes(WriteEmitterFile(file));
    }
    // The cast holds only for systems built with RecordingParticleGroup::Make. An emitter whose
    // mask bit is clear has no group, and the result is then null.
    RecordingParticleGroup* Group(ParticleSystem& system, int i) {
        return static_cast<RecordingParticleGroup*>(system.GetGroup(i));
    }
    // The next n draws of the shared generator from its current state, as fractions 0..1.
    static std::vector<float> Draws(std::uint32_t seed, int n) {
        // Looks ahead without using up draws: the state is put back afterwards, so a system that
        // updates next gets the same numbers as the returned list.
        const std::uint32_t saved = ParticleRandomState();
        SetParticleRandomState(seed);
        std::vector<float> u;
        for (int k = 0; k < n; ++k) u.push_back(ParticleRandom(0.0f, 1.0f));
        SetParticleRandomState(saved);
        return u;
    }
    std::uint32_t saved_ = 0;
};

// The path tests below need splines, so this one fails first if the session has not brought the
// spline support up.
TEST_F(ParticleSystemTest, EngineStartUpOpensTheSplinePlugin) {
    EXPECT_GE(engine::SplinePluginOpenCount(), 1);
}

TEST_F(ParticleSystemTest, FileLoadsMaskPeriodEmittersAndPaths) {
    EmitterFile file = QuietFile();
    file.mask = 0x9;  // emitters 0 and 3
    file.period = 12.0f;
    file.emitters[3].shape = kShapePath;
    file.emitters[3].maxParticles = 250;
    file.emitters[3].gravity = 2.5f;
    file.emitters[3].textureName = "Textures\\TESTPIC.png";
    file.paths[3].speed = 0.7f;
    // Four points are enough for the loader to build a spline; path 0 keeps its empty list and
    // gets none.
    file.paths[3].points = Square();
    ParticleSystem system(RecordingParticleGroup::Make);
    ASSERT_EQ(Load(system, file), 0);
    EXPECT_TRUE(system.Loaded());
    EXPECT_EQ(system.Mask(), 0x9u);
    EXPECT_EQ(system.Period(), 12.0f);
    EXPECT_EQ(system.GetEmitter(3)->shape, kShapePath);
    EXPECT_EQ(system.GetPath(3)->pointCount, 4);
    EXPECT_EQ(system.GetPath(3)->speed, 0.7f);
    EXPECT_NE(system.GetPath(3)->spline, nullptr);
    EXPECT_EQ(system.GetPath(0)->spline, nullptr);  // no points: no spline
    // The ramp fades in and out: alpha of colours 0 and 31 is 0.
    EXPECT_EQ(system.GetEmitter(3)->colours[3], 0);
    // Colours are 32 entries of four numbers with alpha last, so the alpha of entry i sits at 4i +
    // 3: entry 1 at 7 and entry 31 at 127. The test sets no colours, so these values are the
    // defaults carried through the file.
    EXPECT_EQ(system.GetEmitter(3)->colours[7], 194);
    EXPECT_EQ(system.GetEmitter(3)->colours[127], 0);
    // Groups are made only for enabled emitters, here 0 and 3, and are looked up by emitter
    // number, not by their place in this list.
    ASSERT_EQ(RecordingParticleGroup::made.size(), 2u);
    RecordingParticleGroup* group = Group(system, 3);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(system.GetGroup(1), nullptr);
    EXPECT_EQ(group->capacity, 250);
    EXPECT_EQ(group->gravity, 2.5f);
    EXPECT_EQ(group->flags, 0x700026u);
    ASSERT_NE(group->ramp, nullptr);
    // The texture resource is registered under its lower-cased file name and built.
    cUI_Resource* texture = renderer_.System().Resources()->FindByName("testpic.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(system.GetEmitter(3)->texture, nullptr);
    // The emitter points at the texture of the shared resource; it does not get a separate one.
    EXPECT_EQ(system.GetEmitter(3)->texture, texture->Texture());
    // Nothing has been spawned yet, so the result is 0. The group's texture is compared only after
    // this call.
    EXPECT_EQ(system.Render(), 0);
    EXPECT_EQ(group->texture, texture->Texture());
}

// Pins the mask's bit order at its lowest bit: a shift that is off by one would make no group here
// or put it at index 1.
TEST_F(ParticleSystemTest, MaskEnablingEmitterZeroMakesOneGroup) {
    EmitterFile file = QuietFile();
    file.mask = 0x1;
    ParticleSystem system(RecordingParticleGroup::Make);
    ASSERT_EQ(Load(system, file), 0);
    EXPECT_EQ(RecordingParticleGroup::made.size(), 1u);
    EXPECT_NE(system.GetGroup(0), nullptr);
    for (int i = 1; i < kParticleEmitters; ++i) EXPECT_EQ(system.GetGroup(i), nullptr) << i;
}

TEST_F(ParticleSystemTest, WindowOfTenToTwentyPercentEmitsBetweenThreeAndSixSeconds) {
    EmitterFile file = QuietFile();
    file.mask = 0x1;
    file.period = 30.0f;
    // The window is given in percent of the period: 30 s x 10 x 0.01 = 3 s and 30 s x 20 x 0.01 =
    // 6 s.
    file.emitters[0].window = {10.0f, 20.0f};
    file.emitters[0].burstCount = 1;
    ParticleSystem system(RecordingParticleGroup::Make);
    ASSERT_EQ(Load(system, file), 0);
    std::vector<float> emittedAt;
    // 40 frames of 0.25 s cover 10 s, which runs well past the end of the window but does not
    // reach the 30 s period, so no second cycle mixes into the list.
    for (int frame = 0; frame < 40; ++frame) {
        // The time is taken before the update because the system tests the window before it moves
        // the clock on. Read afterwards, the first burst would appear at 3.25 s.
        const float now = system.CycleTime();
        const std::size_t before = Group(system, 0)->spawned.size();
        system.Update(0.25f);
        if (Group(system, 0)->spawned.size() > before) emittedAt.push_back(now);
    }
    ASSERT_FALSE(emittedAt.empty());
    EXPECT_EQ(emittedAt.front(), 3.0f);
    // Every frame from 3 s to 5.75 s (6 s itself sits on the float rounding of 20 x 0.01).
    EXPECT_GE(emittedAt.size(), 12u);
    for (float t : emittedAt) {
        EXPECT_GE(t, 3.0f);
        EXPECT_LE(t, 6.0f);
    }
    // Multiples of 0.25 are exact in a float, so both the clock and this loop hit the same values
    // and the search by equality works.
    for (float t = 3.0f; t < 6.0f; t += 0.25f) {
        EXPECT_NE(std::find(emittedAt.begin(), emittedAt.end(), t), emittedAt.end()) << t;
    }
}

TEST_F(ParticleSystemTest, IntervalZeroEmitsABurstEveryFrame) {
    EmitterFile file = QuietFile();
    file.mask = 0x3;
    for (int i : {0, 1}) {
        file.emitters[i].window = {0.0f, 100.0f};
        file.emitters[i].burstCount = 3;
    }
    file.emitters[1].interval = 0.5f;  // the timer must pass 0.5: every third frame of 0.25
    ParticleSystem system(RecordingParticleGroup::Make);
    ASSERT_EQ(Load(system, file), 0);
    for (int frame = 0; frame < 6; ++frame) system.Update(0.25f);
    std::vector<int> perFrame0(6, 0), perFrame1(6, 0);
    // The recorded update number counts from 1, so 1 is taken off to get the frame's index.
    for (const auto& s : Group(system, 0)->spawned) ++perFrame0[s.update - 1];
    for (const auto& s : Group(system, 1)->spawned) ++perFrame1[s.update - 1];
    EXPECT_EQ(perFrame0, (std::vector<int>{3, 3, 3, 3, 3, 3}));
    // The timer reads 0.25, 0.5 and 0.75, and only the last is above 0.5. It then restarts from 0:
    // had the spare 0.25 been carried over, the second burst would fall in the fifth frame, not
    // the sixth.
    EXPECT_EQ(perFrame1, (std::vector<int>{0, 0, 3, 0, 0, 3}));
    EXPECT_EQ(Group(system, 0)->lastDt, 0.25f);
}

TEST_F(ParticleSystemTest, EmitterThreeFollowsPathZero) {
    EmitterFile file = QuietFile();
    file.mask = 0x9;
    for (int i : {0, 3}) {
        file.emitters[i].window = {0.0f, 100.0f};
        // Bursts of 0 keep particles out of the test; the path positions move on without them.
        file.emitters[i].burstCount = 0;
        file.paths[i].points = Square();
    }
    file.paths[0].speed = 2.0f;
    // The two speeds differ so that path 3 moving by its own speed would show at once.
    file.paths[3].speed = 7.0f;
    ParticleSystem system(RecordingParticleGroup::Make);
    ASSERT_EQ(Load(system, file), 0);
    for (int frame = 0; frame < 3; ++frame) system.Update(0.5f);
    // 3 x 2 x 0.1 x 0.5: path 0 at 0.3, path 3 with it (not at 3 x 7 x 0.1 x 0.5).
    EXPECT_NEAR(system.GetPath(0)->position, 0.3f, 1e-6f);
    // Exact equality is right here: path 3 takes over path 0's position and does not add up a sum
    // of its own, which could round differently.
    EXPECT_EQ(system.GetPath(3)->position, system.GetPath(0)->position);
    for (int frame = 0; frame < 2; ++frame) system.Update(0.5f);
    EXPECT_NEAR(system.GetPath(0)->position, 0.5f, 1e-6f);
    // Past 1 the position starts again from 0.
    bool wrapped = false;
    // The steps of 0.1 go on from 0.5. The tenth since the start adds up to just over 1 in float
    // arithmetic and gives 0 exactly, with the excess dropped, and the eleventh gives the 0.1
    // checked below.
    for (int frame = 0; frame < 6; ++frame) {
        system.Update(0.5f);
        EXPECT_LE(system.GetPath(0)->position, 1.0f);
        wrapped = wrapped || system.GetPath(0)->position == 0.0f;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_NEAR(system.GetPath(0)->position, 0.1f, 1e-6f);
    EXPECT_EQ(system.GetPath(3)->position, system.GetPath(0)->position);
}

TEST_F(ParticleSystemTest, PathStartEmitsAtThePathStartWithThePathSpeed) {
    EmitterFile file = QuietFile();
    file.mask = 0x4;
    EmitterSettings& e = file.emitters[2];
    e.shape = kShapePath;
    // With both bits set the path start wins; a random position would scatter the two particles
    // away from the first point.
    e.flags = kEmitterPathStart | kEmitterRandomPathPosition;
    e.window = {0.0f, 100.0f};
    e.burstCount = 2;
    e.offset = {0.0f, 0.5f, 0.0f};
    file.paths[2].points = Square();
    file.paths[2].speed = 0.4f;
    ParticleSystem system(RecordingParticleGroup::Make);
    ASSERT_EQ(Load(system, file), 0);
    system.Update(0.1f);
    RecordingParticleGroup* group = Group(system, 2);
    ASSERT_EQ(group->spawned.size(), 2u);
    for (const auto& s : group->spawned) {
        EXPECT_NEAR(s.spawn.position.x, 1.0f, 1e-4f);
        EXPECT_NEAR(s.spawn.position.y, 0.5f, 1e-4f);
        EXPECT_NEAR(s.spawn.position.z, 0.0f, 1e-4f);
        // A group in path mode reads the velocity differently: x is the parameter along the path,
        // beginning at 0, and z carries the path's speed. An ordinary velocity here would send the
        // particles to the wrong place on the path.
        EXPECT_EQ(s.spawn.velocity.x, 0.0f);
        EXPECT_EQ(s.spawn.velocity.z, 0.4f);
        EXPECT_NE(s.flags & kEmitterPathStart, 0u);  // the group runs them along the path
    }
    // The group moves the particles along the path itself after they are spawned, so it needs the
    // same spline as the system.
    EXPECT_EQ(group->spline, system.GetPath(2)->spline);
    // Another shape loses the path-start bit before it emits.
    EmitterFile point = file;
    point.emitters[2].shape = kShapePoint;
    ASSERT_EQ(Load(system, point), 0);
    system.Update(0.1f);
    EXPECT_EQ(Group(system, 2)->flags & kEmitterPathStart, 0u);
}

TEST_F(ParticleSystemTest, FirstPointParticleFromThePinnedStateHasTheWorkedValues) {
    EmitterFile file = QuietFile();
    file.mask = 0x1;
    file.emitters[0].window = {0.0f, 100.0f};
    file.emitters[0].burstCount = 1;
    file.emitters[0].offset = {1.0f, 2.0f, 3.0f};
    ParticleSystem system(RecordingParticleGroup::Make);
    ASSERT_EQ(Load(system, file), 0);
    system.Update(0.1f);
    ASSERT_EQ(Group(system, 0)->spawned.size(), 1u);
    const ParticleSpawn& s = Group(system, 0)->spawned[0].spawn;
    // theta = 360 x 21553 / 65536 degrees = 2.0663679 rad; S = 0.5 + 0.4 x 36441 / 65536;
    // W = 6 x 32982 / 65536.
    EXPECT_EQ(s.position.x, 1.0f);
    // The point shape adds no random part to the offset, so the position can be compared exactly.
    EXPECT_EQ(s.position.y, 2.0f);
    EXPECT_EQ(s.position.z, 3.0f);
    // The velocity is (-S sin theta, W, -S cos theta). With S = 0.7224 and theta = 118.4 degrees
    // that gives -0.7224 x 0.8797 = -0.6355 for x and -0.7224 x -0.4755 = 0.3435 for z.
    EXPECT_NEAR(s.velocity.x, -0.635509193f, 1e-6f);
    EXPECT_EQ(s.velocity.y, 3.01959228515625f);
    EXPECT_NEAR(s.velocity.z, 0.343534768f, 1e-6f);
    EXPECT_NEAR(s.startSize, 0.0934567228f, 1e-8f);
    EXPECT_NEAR(s.endSize, 0.21f, 1e-7f);
    EXPECT_EQ(s.extra1, 12.0f);
    EXPECT_EQ(s.extra2, 0.0f);
    EXPECT_NEAR(s.lifetime, 0.57106781f, 1e-6f);
    EXPECT_EQ(s.acceleration.x, 0.0f);
    EXPECT_EQ(s.angularVelocity.y, 0.0f);
}

TEST_F(ParticleSystemTest, EachShapeTakesItsDrawsInItsOwnOrder) {
    // Ranges of width 1 from 0 expose which draw fed each number.
    EmitterFile file = QuietFile();
    file.mask = 0xF;
    const std::int32_t shapes[4] = {kShapePoint, kShapePath, kShapeModel, kShapeArea};
    for (int i = 0; i < 4; ++i) {
        EmitterSettings& e = file.emitters[i];
        e.shape = shapes[i];
        e.flags = 0;
        e.window = {0.0f, 100.0f};
        e.burstCount = 1;
        // The angle is held at 0 so that the speed's draw comes out undisturbed in z. The angle's
        // own draw is still made and has to be counted.
        e.angle = {0.0f, 0.0f};
        // Ranges 100 or 1000 wide belong to numbers the system scales down by 0.01 or 0.001, so
        // the spawned value again equals the bare fraction drawn.
        e.speed = {0.0f, 100.0f};
        e.vertical = {0.0f, 1.0f};
        e.spin1 = {0.0f, 1.0f};
        e.spin2 = {0.0f, 1000.0f};
        e.size1 = {0.0f, 100.0f};
        e.size2 = {0.0f, 100.0f};
        e.ignoredRange = {0.0f, 1.0f};
        e.valueMin = {0, 0, 0, 0};
        e.valueMax = {1, 1, 1, 1};
        e.life = {0.0f, 1.0f};
        e.areaWidth = 100.0f;
        e.areaDepth = 100.0f;
        file.paths[i].points = Square();
    }
    file.emitters[2].modelName = "cube.mdl";
    ParticleSystem system(RecordingParticleGroup::Make);
    ASSERT_EQ(Load(system, file), 0);
    ASSERT_NE(system.GetEmitter(2)->model, nullptr);
    // A particle takes 13 draws, and the four shapes add 0 + 1 + 1 + 2 = 4 of their own, 56 in
    // total. The list has to be taken before the update, which moves the state on.
    const std::vector<float> u = Draws(ParticleRandomState(), 13 * 4 + 4);
    system.Update(0.1f);
    // Shapes draw 0 (point), 1 (path position), 1 (model triangle) and 2
    // (area x and z) numbers of their own first; the emitters draw in turn.
    const int own[4] = {0, 1, 1, 2};
    // Index of the next unused draw. The emitters start at 0, 13, 27 and 41, and their common 13
    // draws start at 0, 14, 28 and 43.
    int b = 0;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(Group(system, i)->spawned.size(), 1u) << i;
        const ParticleSpawn& s = Group(system, i)->spawned[0].spawn;
        // Keeps the place of the shape's own draws, which the area check below needs once b has
        // moved past them.
        const int first = b;
        b += own[i];
        // angle (0 whatever the draw), speed, vertical; then the record's numbers.
        EXPECT_EQ(s.velocity.y, u[b + 2]) << i;
        EXPECT_NEAR(s.angularVelocity.z, u[b + 3], 1e-6f) << i;
        EXPECT_EQ(s.angularVelocity.x, u[b + 4]) << i;
        EXPECT_NEAR(s.startSize, u[b + 5], 1e-6f) << i;
        EXPECT_NEAR(s.endSize, u[b + 6], 1e-6f) << i;
        EXPECT_EQ(s.extra1, u[b + 7]) << i;
        EXPECT_EQ(s.acceleration.x, u[b + 8]) << i;
        EXPECT_EQ(s.acceleration.y, u[b + 9]) << i;
        EXPECT_EQ(s.acceleration.z, u[b + 10]) << i;
        EXPECT_EQ(s.extra3, u[b + 11]) << i;
        EXPECT_EQ(s.lifetime, u[b + 12]) << i;
        if (i == 0) {
            EXPECT_NEAR(s.velocity.z, -u[b + 1], 1e-6f);  // angle 0: v = (0, W, -S)
        }
        if (i == 3) {
            // The area point: x then z, 0.01 x 100 either side of the centre.
            EXPECT_NEAR(s.position.x, -1.0f + 2.0f * u[first], 1e-6f);
            EXPECT_NEAR(s.position.z, -1.0f + 2.0f * u[first + 1], 1e-6f);
        }
        b += 13;
    }
}

TEST_F(ParticleSystemTest, ModelShapeEmitsFromATriangleOfTheSampleCube) {
    EmitterFile file = QuietFile();
    file.mask = 0x1;
    EmitterSettings& e = file.emitters[0];
    e.shape = kShapeModel;
    e.modelName = "cube.mdl";
    e.window = {0.0f, 100.0f};
    e.burstCount = 1;
    ParticleSystem system(RecordingParticleGroup::Make);
    ASSERT_EQ(Load(system, file), 0);
    cUI_Resource* model = renderer_.System().Resources()->FindByName("cube.mdl");
    ASSERT_NE(model, nullptr);
    // The system holds the only reference, so its release takes the count to 0 and the resource
    // disappears from the manager. The pointer held here must not be used after that.
    EXPECT_EQ(model->RefCount(), 1);
    EXPECT_EQ(system.GetEmitter(0)->model, model->EngineObject());
    system.Update(0.1f);
    ASSERT_EQ(Group(system, 0)->spawned.size(), 1u);
    // Triangle int(12 x 21553 / 65536) = 3 of the cube: the centre of the
    // corners (-1, -1, -1), (-1, 1, 1), (-1, 1, -1).
    const ParticleSpawn& s = Group(system, 0)->spawned[0].spawn;
    EXPECT_NEAR(s.position.x, -1.0f, 1e-6f);
    EXPECT_NEAR(s.position.y, 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(s.position.z, -1.0f / 3.0f, 1e-6f);
    // Release returns the model: its resource goes with the last reference.
    system.Release();
    EXPECT_EQ(renderer_.System().Resources()->FindByName("cube.mdl"), nullptr);
    EXPECT_EQ(system.GetEmitter(0)->model, nullptr);
    EXPECT_EQ(system.GetGroup(0), nullptr);
    EXPECT_EQ(RecordingParticleGroup::released, 1);
}

TEST_F(ParticleSystemTest, ModelWithoutTrianglesOrMissingEmitsNothing) {
    EmitterFile file = QuietFile();
    file.mask = 0x1;
    EmitterSettings& e = file.emitters[0];
    e.shape = kShapeModel;
    e.modelName = "nosuchmodel.mdl";
    e.window = {0.0f, 100.0f};
    ParticleSystem system(RecordingParticleGroup::Make);
    // A model that cannot be found does not fail the load: the emitter keeps a null model and its
    // group, and simply spawns nothing.
    ASSERT_EQ(Load(system, file), 0);
    EXPECT_EQ(system.GetEmitter(0)->model, nullptr);
    // Taken after the load, so the comparison below covers the update alone.
    const std::uint32_t state = ParticleRandomState();
    system.Update(0.1f);
    EXPECT_TRUE(Group(system, 0)->spawned.empty());
    EXPECT_EQ(ParticleRandomState(), state);  // no draw was made
}

TEST_F(ParticleSystemTest, ReleaseLeavesAModelOthersHoldAndDestroysTheSplines) {
    cUI_ResourceManager* manager = renderer_.System().Resources();
    // This reference belongs to the test. Loading the same name through the system raises the
    // count to 2 instead of adding a second resource.
    const std::uint32_t held = manager->AddResource("cube.mdl", kResourceModel, false);
    ASSERT_NE(held, 0u);
    EmitterFile file = QuietFile();
    file.mask = 0x1;
    file.emitters[0].shape = kShapeModel;
    file.emitters[0].modelName = "cube.mdl";
    file.paths[0].points = Square();
    {
        // The inner scope makes the destructor run after the explicit Release, before the last
        // checks.
        ParticleSystem system(RecordingParticleGroup::Make);
        ASSERT_EQ(Load(system, file), 0);
        EXPECT_EQ(manager->FindById(held)->RefCount(), 2);
        EXPECT_NE(system.GetPath(0)->spline, nullptr);
        system.Release();
        EXPECT_EQ(system.GetPath(0)->spline, nullptr);
        EXPECT_EQ(manager->FindById(held)->RefCount(), 1);
    }
    // Had the destructor given the model back a second time, the count would have fallen from 1 to
    // 0 and the resource would be gone.
    ASSERT_NE(manager->FindById(held), nullptr);
    EXPECT_NE(manager->FindById(held)->EngineObject(), nullptr);
}

TEST_F(ParticleSystemTest, CutShortOrMissingFilesChangeNothing) {
    EmitterFile file = QuietFile();
    file.mask = 0x1;
    file.paths[9].points = Square();
    const std::vector<std::uint8_t> whole = WriteEmitterFile(file);
    ParticleSystem system(RecordingParticleGroup::Make);
    // A good load comes first so that the failed ones have something to destroy. A reader that
    // replaced groups while still parsing would lose this one.
    ASSERT_EQ(system.LoadBytes(whole), 0);
    ParticleGroupInterface* group = system.GetGroup(0);
    // Cut inside the header, an emitter record, the path counts and the last point.
    for (std::size_t size : {std::size_t{0}, std::size_t{6}, std::size_t{4000}, std::size_t{8608},
                             std::size_t{8700}, whole.size() - 1}) {
        // Code 4 means the bytes ended too early, for an empty file as well. The whole file has to
        // be read before the old state is given up.
        EXPECT_EQ(system.LoadBytes({whole.data(), size}), 4) << size;
        EXPECT_EQ(system.GetGroup(0), group) << size;
        EXPECT_TRUE(system.Loaded());
    }
    EXPECT_EQ(system.Load("nosuchfile.emt"), 13);
    // A name that climbs out of the data set gets the same code as a file that does not exist.
    EXPECT_EQ(system.Load("../../etc/passwd"), 13);
    EXPECT_EQ(system.GetGroup(0), group);
}

// The bytes of path records: speed, count, then the given points.
void PutPath(ByteWriter& out, float speed, std::int32_t count, std::int32_t written) {
    out.f32(speed);
    out.i32(count);
    // Point k is (k, 0, k mod 3), so a test can tell from the coordinates which point was kept.
    // The number written is separate from the count in the record, which allows a negative count
    // with no points after it.
    for (std::int32_t k = 0; k < written; ++k) {
        out.f32(static_cast<float>(k));
        out.f32(0.0f);
        out.f32(static_cast<float>(k % 3));
    }
}

TEST_F(ParticleSystemTest, OversizedPathsNamesAndCountsAreHeld) {
    EmitterFile file = QuietFile();
    file.mask = 0x3;
    // Negative counts are raised to 0, while the huge ones of emitter 1 are cut to
    // kMaxParticlesPerEmitter.
    file.emitters[0].burstCount = -7;
    file.emitters[0].maxParticles = -1;
    file.emitters[1].burstCount = 2000000000;
    file.emitters[1].maxParticles = 0x7FFFFFFF;
    std::vector<std::uint8_t> bytes = WriteEmitterFile(file);
    // Cuts off the path section the writer produced, leaving the header and the emitter records,
    // so that the handmade paths can follow directly.
    bytes.resize(kEmitterFileHeaderBytes + kEmitterRecordBytes * kParticleEmitters);
    // Emitter 1's texture name fills all 256 bytes with no terminator.
    const std::size_t texture = kEmitterFileHeaderBytes + kEmitterRecordBytes + 568;
    for (std::size_t k = 0; k < 256; ++k) bytes[texture + k] = 'a';
    ByteWriter paths;
    PutPath(paths, 0.5f, 25, 25);  // 25 points: 20 kept, 5 skipped
    PutPath(paths, 0.2f, -4, 0);   // a negative count reads none
    // The remaining paths must be present too, since a file that ends early is refused with code
    // 4.
    for (int i = 2; i < kParticleEmitters; ++i) PutPath(paths, 0.1f, 3, 3);
    const std::vector<std::uint8_t> tail = paths.take();
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    ParticleSystem system(RecordingParticleGroup::Make);
    ASSERT_EQ(system.LoadBytes(bytes), 0);
    // The 5 surplus points are dropped but their 60 bytes still have to be read past; otherwise
    // path 1 would take its speed from the middle of them.
    EXPECT_EQ(system.GetPath(0)->pointCount, 20);
    EXPECT_EQ(system.GetPath(0)->points[19].x, 19.0f);
    EXPECT_EQ(system.GetPath(1)->pointCount, 0);
    EXPECT_EQ(system.GetPath(1)->speed, 0.2f);  // the records after the long one still line up
    EXPECT_EQ(system.GetPath(2)->pointCount, 3);
    EXPECT_EQ(system.GetPath(2)->points[2].z, 2.0f);
    // One of the 256 bytes is kept for the terminator, so a name that fills the field comes out
    // 255 characters long.
    EXPECT_EQ(system.GetEmitter(1)->textureName, std::string(255, 'a'));
    EXPECT_EQ(system.GetEmitter(0)->burstCount, 0);
    EXPECT_EQ(system.GetEmitter(0)->maxParticles, 0);
    EXPECT_EQ(system.GetEmitter(1)->burstCount, kMaxParticlesPerEmitter);
    EXPECT_EQ(system.GetEmitter(1)->maxParticles, kMaxParticlesPerEmitter);
    // The group is created from the limited number, not from the one in the file.
    EXPECT_EQ(Group(system, 1)->capacity, kMaxParticlesPerEmitter);
}

TEST_F(ParticleSystemTest, AreaTurnsWithItsAngleSpeedsAndEmitsAlongItsNormal) {
    EmitterFile file = QuietFile();
    file.mask = 0x1;
    EmitterSettings& e = file.emitters[0];
    e.shape = kShapeArea;
    e.flags = kEmitterShapeDirection;
    e.window = {0.0f, 100.0f};
    e.burstCount = 1;
    // A range of no width fixes this number at 2, and with the shape's direction in use it becomes
    // the speed along the area's normal.
    e.vertical = {2.0f, 2.0f};
    e.areaWidth = 200.0f;
    e.areaDepth = 100.0f;
    e.angleSpeeds = {0.0f, 0.0f, 90.0f};
    ParticleSystem system(RecordingParticleGroup::Make);
    ASSERT_EQ(Load(system, file), 0);
    // The burst is emitted before the area turns: the first particle leaves a flat area although
    // the angle reads 90 straight after this call. The second update is the first to emit from the
    // turned one.
    system.Update(1.0f);
    EXPECT_EQ(system.GetEmitter(0)->areaAngles.z, 90.0f);
    system.Update(1.0f);
    const auto& spawned = Group(system, 0)->spawned;
    ASSERT_EQ(spawned.size(), 2u);
    // Flat: the normal of corners (-2, -0.01, -1) and (-2, -0.01, 1) is
    // (-0.02, 4, 0) normalised, nearly straight up.
    EXPECT_NEAR(spawned[0].spawn.velocity.x, -0.01f, 1e-3f);
    EXPECT_NEAR(spawned[0].spawn.velocity.y, 2.0f, 1e-3f);
    EXPECT_NEAR(spawned[0].spawn.velocity.z, 0.0f, 1e-6f);
    EXPECT_EQ(spawned[0].spawn.position.y, 0.0f);
    // Turned 90 degrees about z: the normal lies along x and the area's x along y.
    EXPECT_NEAR(std::fabs(spawned[1].spawn.velocity.x), 2.0f, 1e-3f);
    // The normal (-0.005, 1, 0) times 2 was (-0.01, 2, 0) when flat, and a quarter turn about z
    // swaps the sizes of x and y. Only the sizes are compared, so the test does not fix the sense
    // of the turn.
    EXPECT_NEAR(std::fabs(spawned[1].spawn.velocity.y), 0.01f, 1e-3f);
    EXPECT_NEAR(spawned[1].spawn.position.x, 0.0f, 1e-5f);
    EXPECT_GT(std::fabs(spawned[1].spawn.position.y), 0.0f);
}

TEST_F(ParticleSystemTest, AttachmentMatrixMovesAndTurnsEveryParticle) {
    EmitterFile file = QuietFile();
    file.mask = 0x1;
    file.emitters[0].window = {0.0f, 100.0f};
    file.emitters[0].burstCount = 1;
    file.emitters[0].offset = {1.0f, 2.0f, 3.0f};
    ParticleSystem plain(RecordingParticleGroup::Make);
    ParticleSystem attached(RecordingParticleGroup::Make);
    ASSERT_EQ(Load(plain, file), 0);
    ASSERT_EQ(Load(attached, file), 0);
    // A half turn about y, then a move by (10, 20, 30).
    engine::EngineMatrix matrix = engine::MatrixIdentity();
    const EngineVector y{0.0f, 1.0f, 0.0f};
    engine::MatrixRotateAboutAxis(&matrix, &y, 180.0f, engine::kCombineReplace);
    matrix.position = {10.0f, 20.0f, 30.0f};
    // The position was written straight into the matrix, not through an engine function, so the
    // engine has to be told that it changed.
    engine::MatrixMarkModified(&matrix);
    // The emitter keeps a plain pointer, so the matrix has to stay alive for as long as the system
    // is updated with it.
    attached.GetEmitter(0)->attachment = &matrix;
    SetParticleRandomState(kParticleRandomSeed);
    plain.Update(0.1f);
    // Seeding again before the second system gives both the same draws, so the two particles
    // differ only by the matrix.
    SetParticleRandomState(kParticleRandomSeed);
    attached.Update(0.1f);
    const ParticleSpawn& a = Group(plain, 0)->spawned.at(0).spawn;
    const ParticleSpawn& b = Group(attached, 0)->spawned.at(0).spawn;
    // The half turn takes the offset (1, 2, 3) to (-1, 2, -3), and the move then gives (9, 22,
    // 27). The velocities below are turned but not moved.
    EXPECT_NEAR(b.position.x, 9.0f, 1e-5f);
    EXPECT_NEAR(b.position.y, 22.0f, 1e-5f);
    EXPECT_NEAR(b.position.z, 27.0f, 1e-5f);
    EXPECT_NEAR(b.velocity.x, -a.velocity.x, 1e-5f);
    EXPECT_NEAR(b.velocity.y, a.velocity.y, 1e-5f);
    EXPECT_NEAR(b.velocity.z, -a.velocity.z, 1e-5f);
}

TEST_F(ParticleSystemTest, EachGroupSeesItsOwnColoursAndScreenSpaceFlag) {
    EmitterFile file = QuietFile();
    file.mask = 0x3;
    for (int i : {0, 1}) {
        file.emitters[i].window = {0.0f, 100.0f};
        file.emitters[i].burstCount = 1;
    }
    file.emitters[0].colours[0] = 255;
    // Colours run from 0 to 255 in the file and reach the group divided by 255: 51 becomes 0.2 and
    // 102 becomes 0.4.
    file.emitters[1].colours[0] = 51;
    file.emitters[1].colours[124] = 102;
    file.emitters[1].flags |= kEmitterScreenSpace;
    ParticleSystem system(RecordingParticleGroup::Make);
    ASSERT_EQ(Load(system, file), 0);
    system.Update(0.1f);
    EXPECT_EQ(Group(system, 0)->spawned.at(0).rampEnds[0], 1.0f);
    EXPECT_NEAR(Group(system, 1)->spawned.at(0).rampEnds[0], 0.2f, 1e-7f);
    // The eight recorded numbers are the ramp's first entry followed by its last, so index 4 is
    // the last entry's red, number 124 of the file's colours.
    EXPECT_NEAR(Group(system, 1)->spawned.at(0).rampEnds[4], 0.4f, 1e-7f);
    EXPECT_EQ(Group(system, 1)->spawned.at(0).rampEnds[7], 0.0f);  // the last alpha is 0
    EXPECT_EQ(system.Render(), 2);
    EXPECT_EQ(Group(system, 0)->screenSpace, 0);
    EXPECT_EQ(Group(system, 1)->screenSpace, 1);
    EXPECT_EQ(Group(system, 1)->sourceBlend, 5);
    EXPECT_EQ(Group(system, 1)->destinationBlend, 6);
    // Not emitting: groups still update, nothing new is spawned.
    system.SetEmitting(false);
    system.Update(0.1f);
    EXPECT_EQ(Group(system, 0)->spawned.size(), 1u);
    // Stopping emission does not freeze the group; particles already spawned go on moving and
    // ageing.
    EXPECT_EQ(Group(system, 0)->updates, 2);
}

TEST_F(ParticleSystemTest, SampleEmittersOfTheFourShapesLoadAndEmit) {
    struct Case {
        const char* name;
        std::int32_t shape;
        float period;
    };
    const Case cases[] = {{"sparks.emt", kShapePoint, 10.0f},
                          {"Emitters\\trail.emt", kShapePath, 20.0f},
                          {"cubeglow.emt", kShapeModel, 8.0f},
                          {"confetti.emt", kShapeArea, 12.0f}};
    for (const Case& c : cases) {
        // Empties the list of made groups for each sample file, so that the count of 1 below
        // refers to this file alone.
        RecordingParticleGroup::Reset();
        ParticleSystem system(RecordingParticleGroup::Make);
        ASSERT_EQ(system.Load(c.name), 0) << c.name;
        EXPECT_EQ(system.Mask(), 0x1u) << c.name;
        EXPECT_EQ(system.Period(), c.period) << c.name;
        EXPECT_EQ(system.GetEmitter(0)->shape, c.shape) << c.name;
        EXPECT_NE(system.GetEmitter(0)->texture, nullptr) << c.name;
        // A model is expected for the model shape only, and in the next line a spline for the path
        // shape only.
        EXPECT_EQ(system.GetEmitter(0)->model != nullptr, c.shape == kShapeModel) << c.name;
        EXPECT_EQ(system.GetPath(0)->spline != nullptr, c.shape == kShapePath) << c.name;
        ASSERT_EQ(RecordingParticleGroup::made.size(), 1u) << c.name;
        // Ten frames of 0.05 s reach 0.5 s, a small part of even the shortest period of 8, so the
        // sample emitters have to start emitting early in their cycle.
        for (int frame = 0; frame < 10; ++frame) system.Update(0.05f);
        EXPECT_GT(Group(system, 0)->spawned.size(), 0u) << c.name;
        EXPECT_GT(system.Render(), 0) << c.name;
    }
}

}  // namespace
}  // namespace varnok::ui
