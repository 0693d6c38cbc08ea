/*
 * Checks how engine lights become device lights when a sector or an atomic is lit. A test starts
 * the world, hangs fake lights on a sector or on the world's global list, runs the lighting call
 * and flushes the queued states. It then reads the outcome from the recorded device calls, the
 * lighting statistics and the slot index kept with each light. The log keeps growing until it is
 * cleared, so a test that compares two draws clears it in between. Slots, the enabled set and the
 * render states carry over from draw to draw, and many expectations depend on that.
 */
#include "engine3d/core/d3d9_lights.h"

#include <gtest/gtest.h>

#include <vector>

#include "d3d9_world_fixture.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/frame.h"

namespace varnok::engine {
namespace {

using testing::As;
using testing::D3D9WorldTest;
using testing::FakeAtomic;
using testing::FakeGeometry;
using testing::FakeLight;
using testing::FakeSector;

// Googletest builds a new fixture object for each test, so sector_ starts without lights every
// time.
class D3D9Lights : public D3D9WorldTest {
protected:
    // The sector's list holds a plain pointer. Destroying the light through access_ does not edit
    // that list, so a test must drop the pointer itself before it lights the same sector again.
    FakeLight* Local(std::uint8_t kind, FakeSector& sector) {
        FakeLight* light = access_.NewLight(kind);
        sector.lights.push_back(light);
        return light;
    }
    // Lights the sector and sends the queued states.
    void LightSector(FakeSector& sector) {
        LightWorldSector(As<WorldSector>(&sector));
        FlushDeviceStateChanges();
    }
    // Slot numbers of the SetLight calls since the last clear, in call order; a slot sent twice
    // appears twice.
    std::vector<DWORD> SlotsSet() {
        std::vector<DWORD> slots;
        for (const auto& r : Log().Of(D3D9Call::kSetLight)) slots.push_back(r.args[0]);
        return slots;
    }
    // Pairs of slot and on/off value in call order, so {0, 0} means slot 0 was switched off.
    std::vector<std::pair<DWORD, DWORD>> Enables() {
        std::vector<std::pair<DWORD, DWORD>> out;
        for (const auto& r : Log().Of(D3D9Call::kLightEnable)) out.emplace_back(r.args[0], r.args[1]);
        return out;
    }
    // The last value sent wins. If the state was never sent the result is 0xDEAD, so a check for 0
    // fails instead of passing on silence.
    DWORD LastState(D3DRENDERSTATETYPE state) {
        DWORD value = 0xDEADu;
        for (const auto& [s, v] : Log().RenderStates()) {
            if (s == static_cast<DWORD>(state)) value = v;
        }
        return value;
    }
    FakeSector sector_;
};

TEST_F(D3D9Lights, FreedSlotsAreReusedAndTheLastOneResetsTheAllocator) {
    ASSERT_TRUE(StartWorld());
    FakeLight* a = Local(kLightPoint, sector_);
    FakeLight* b = Local(kLightPoint, sector_);
    FakeLight* c = Local(kLightPoint, sector_);
    b->red = 0.5f;
    c->red = 0.25f;
    LightSector(sector_);
    EXPECT_EQ(SlotsSet(), (std::vector<DWORD>{0, 1, 2}));
    // b gives slot 1 back; a new light takes it before any new slot.
    sector_.lights = {a, c};
    access_.DestroyLight(b);
    FakeLight* d = Local(kLightPoint, sector_);
    // The new light's data has not been sent to the device yet, so slot 1 is the one slot the next
    // draw has to set.
    d->green = 0.5f;
    Log().Clear();
    LightSector(sector_);
    EXPECT_EQ(SlotsSet(), (std::vector<DWORD>{1}));  // a and c unchanged are not sent again
    EXPECT_EQ(GetD3D9LightData(As<Light>(d))->deviceIndex, 1);
    // The count is a high-water mark: reusing slot 1 leaves it at 3, where a new slot would have
    // made it 4.
    EXPECT_EQ(GetD3D9LightingStats().slotsHandedOut, 3u);
    // Destroying every light resets the allocator: the next light gets slot 0.
    for (FakeLight* light : {a, c, d}) access_.DestroyLight(light);
    EXPECT_EQ(GetD3D9LightingStats().slotsHandedOut, 0u);
    EXPECT_EQ(GetD3D9LightingStats().freeSlotCapacity, 0u);
    // The list still points at the destroyed a, c and d, so it must be emptied before the sector
    // is lit again.
    sector_.lights.clear();
    FakeLight* e = Local(kLightPoint, sector_);
    LightSector(sector_);
    EXPECT_EQ(GetD3D9LightData(As<Light>(e))->deviceIndex, 0);
}

TEST_F(D3D9Lights, ACopiedLightGetsASlotOfItsOwn) {
    ASSERT_TRUE(StartWorld());
    FakeLight* a = Local(kLightPoint, sector_);
    GetD3D9LightData(As<Light>(a))->attenuationQuadratic = 2.0f;
    LightSector(sector_);
    FakeLight* copy = access_.CopyLight(a);
    // The copy takes over the attenuation but not the slot. With a's index 0 it would share a
    // device light with a, and each would overwrite the other. It stays at -1 until its first draw
    // hands it slot 1.
    EXPECT_EQ(GetD3D9LightData(As<Light>(copy))->deviceIndex, -1);
    EXPECT_EQ(GetD3D9LightData(As<Light>(copy))->attenuationQuadratic, 2.0f);
    sector_.lights.push_back(copy);
    LightSector(sector_);
    EXPECT_EQ(GetD3D9LightData(As<Light>(copy))->deviceIndex, 1);
}

TEST_F(D3D9Lights, OnlyAmbientLightsSumTheirColoursAndEnableNoDeviceLight) {
    ASSERT_TRUE(StartWorld());
    FakeLight* a = access_.NewLight(kLightAmbient);
    FakeLight* b = access_.NewLight(kLightAmbient);
    a->red = 0.25f, a->green = 0.5f, a->blue = 0.0f;
    b->red = 0.25f, b->green = 0.0f, b->blue = 0.125f;
    world_.globals = {a, b};
    LightSector(sector_);
    const D3D9LightingStats stats = GetD3D9LightingStats();
    // Sums per channel: 0.25 + 0.25, 0.5 + 0 and 0 + 0.125. These values are exact in binary, so
    // plain equality holds.
    EXPECT_EQ(stats.ambient[0], 0.5f);
    EXPECT_EQ(stats.ambient[1], 0.5f);
    EXPECT_EQ(stats.ambient[2], 0.125f);
    EXPECT_EQ(Log().Count(D3D9Call::kSetLight), 0u);
    EXPECT_EQ(Log().Count(D3D9Call::kLightEnable), 0u);
    // Lighting has to stay on although no device light is enabled, because the ambient sum still
    // needs it.
    EXPECT_EQ(DeviceRenderState(D3DRS_LIGHTING), 1u);
}

TEST_F(D3D9Lights, NoLightSetsAmbientZeroAndLightingOff) {
    ASSERT_TRUE(StartWorld());
    // Puts non-zero values on the device first, so that the zeros expected below are real changes
    // that have to be sent.
    QueueDeviceRenderState(D3DRS_AMBIENT, 0x123456u);
    QueueDeviceRenderState(D3DRS_LIGHTING, TRUE);
    FlushDeviceStateChanges();
    Log().Clear();
    LightSector(sector_);
    EXPECT_EQ(LastState(D3DRS_AMBIENT), 0u);
    EXPECT_EQ(LastState(D3DRS_LIGHTING), 0u);
    // An unlit world commits nothing but lighting off.
    world_.flags = 0;
    // With a light in the sector, the missing SetLight call is down to the world's flags and not
    // to an empty list.
    FakeLight* light = Local(kLightPoint, sector_);
    (void)light;
    Log().Clear();
    LightSector(sector_);
    EXPECT_EQ(Log().Count(D3D9Call::kSetLight), 0u);
}

// A light kind with its cone angle, and the Theta and Phi the device should receive. Phi is twice
// the cone: 0.5 gives 1.0. A hard spot uses Phi for Theta too, less 0.001 once Phi is not below
// pi; a soft spot uses Theta 0.
struct SpotCase {
    std::uint8_t kind;
    float cone;
    float theta;
    float phi;
};

TEST_F(D3D9Lights, SpotConesFollowTheThetaRule) {
    ASSERT_TRUE(StartWorld());
    // 2 x 1.5707964 = 3.1415927: not below pi, so Theta = 3.1415927 - 0.001.
    const SpotCase cases[] = {
        {kLightSpot, 0.5f, 1.0f, 1.0f},
        {kLightSpot, 1.5707964f, 3.1415927f - 0.001f, 3.1415927f},
        {kLightSoftSpot, 0.5f, 0.0f, 1.0f},
    };
    for (const SpotCase& c : cases) {
        // A new sector per case holds just that case's light, which is why exactly one SetLight is
        // expected.
        FakeSector& sector = Make<FakeSector>();
        FakeLight* light = Local(c.kind, sector);
        light->cone = c.cone;
        Log().Clear();
        LightSector(sector);
        const auto sent = Log().Of(D3D9Call::kSetLight);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].light.Type, D3DLIGHT_SPOT);
        EXPECT_EQ(sent[0].light.Theta, c.theta) << int(c.kind) << " " << c.cone;
        EXPECT_EQ(sent[0].light.Phi, c.phi);
        EXPECT_EQ(sent[0].light.Falloff, 1.0f);
        // Radius 10: linear 0 / 10, quadratic 5 / 100.
        EXPECT_EQ(sent[0].light.Attenuation0, 1.0f);
        EXPECT_EQ(sent[0].light.Attenuation1, 0.0f);
        EXPECT_EQ(sent[0].light.Attenuation2, 0.05f);
        access_.DestroyLight(light);
    }
}

TEST_F(D3D9Lights, RadiusZeroAndUnknownKindsAreSkipped) {
    ASSERT_TRUE(StartWorld());
    Local(kLightPoint, sector_)->radius = 0.0f;
    Local(131, sector_);
    LightSector(sector_);
    EXPECT_EQ(Log().Count(D3D9Call::kSetLight), 0u);
    // A sector whose lights are all skipped ends up like one with no lights at all.
    EXPECT_EQ(DeviceRenderState(D3DRS_LIGHTING), 0u);
}

TEST_F(D3D9Lights, LightsPastTheDeviceLimitStayOffAndZeroMeansNoLimit) {
    for (DWORD limit : {2u, 0u}) {
        SCOPED_TRACE(limit);
        D3D9AdapterConfig config = DefaultAdapterConfig();
        // The limit is part of the adapter's capabilities, so it must be in the configuration
        // before the world starts.
        config.adapters[0].caps.MaxActiveLights = limit;
        ASSERT_TRUE(StartWorld(config));
        FakeLight* d = access_.NewLight(kLightDirectional);
        world_.globals = {d};
        for (int i = 0; i < 2; ++i) Local(kLightPoint, sector_)->red = 0.1f * static_cast<float>(i + 1);
        LightSector(sector_);
        // Gathering order: the global directional light first, then the local ones.
        const std::vector<std::pair<DWORD, DWORD>> expected =
            limit == 2 ? std::vector<std::pair<DWORD, DWORD>>{{0, 1}, {1, 1}}
                       : std::vector<std::pair<DWORD, DWORD>>{{0, 1}, {1, 1}, {2, 1}};
        EXPECT_EQ(Enables(), expected);
        EXPECT_EQ(GetD3D9LightingStats().lightLimit, limit == 0 ? 0xFFFFFFFFu : limit);
        // A later draw without the directional light switches its slot off.
        world_.globals.clear();
        Log().Clear();
        LightSector(sector_);
        // With a limit of 2 the second point light was left out before; removing the directional
        // light makes room and it comes on in slot 2. Without a limit it was already on, so one
        // switch-off is enough. Slot 1 stays on in both cases and is not sent again.
        const std::vector<std::pair<DWORD, DWORD>> after =
            limit == 2 ? std::vector<std::pair<DWORD, DWORD>>{{0, 0}, {2, 1}}
                       : std::vector<std::pair<DWORD, DWORD>>{{0, 0}};
        EXPECT_EQ(Enables(), after);
        // sector_ belongs to the test object and outlives the restart below, so its pointers to
        // this round's lights must go first.
        sector_.lights.clear();
        // Restarts the fixture by hand so the next limit meets a fresh device and slot numbers
        // from 0. The closing SetUp also pairs with the TearDown that googletest runs after the
        // test.
        TearDown();
        SetUp();
    }
}

TEST_F(D3D9Lights, ALightTiedToTwoSectorsIsSetOncePerAtomic) {
    ASSERT_TRUE(StartWorld());
    FakeGeometry& geometry = Make<FakeGeometry>();
    geometry.flags = kFormatLit | kFormatNormals;
    FakeAtomic& atomic = Make<FakeAtomic>();
    atomic.geometry = &geometry;
    FakeSector& other = Make<FakeSector>();
    FakeLight* shared = Local(kLightPoint, sector_);
    other.lights.push_back(shared);
    atomic.sectors = {&sector_, &other};
    LightAtomic(As<Atomic>(&atomic));
    FlushDeviceStateChanges();
    EXPECT_EQ(GetD3D9LightingStats().enabledCount, 1u);
    // Taking a light stamps it with the current pass number. When the second sector offers the
    // same light, the matching stamp shows it was already considered, so the count stays at 1.
    EXPECT_EQ(shared->pass, GetEngineInstance()->lightPassCounter);
    // The next atomic considers it again.
    LightAtomic(As<Atomic>(&atomic));
    EXPECT_EQ(GetD3D9LightingStats().enabledCount, 1u);
    // Out of reach: centre 20 away, radius 10 + 1.
    atomic.sphere = EngineSphere{20, 0, 0, 1};
    LightAtomic(As<Atomic>(&atomic));
    // LightAtomic only queues the change: the device still has lighting on until the flush.
    EXPECT_EQ(DeviceRenderState(D3DRS_LIGHTING), 1u);
    FlushDeviceStateChanges();
    EXPECT_EQ(DeviceRenderState(D3DRS_LIGHTING), 0u);
}

TEST_F(D3D9Lights, AnAtomicWithoutNormalsTakesOnlyAmbientLight) {
    ASSERT_TRUE(StartWorld());
    FakeGeometry& geometry = Make<FakeGeometry>();
    geometry.flags = kFormatLit;
    FakeAtomic& atomic = Make<FakeAtomic>();
    atomic.geometry = &geometry;
    FakeLight* directional = access_.NewLight(kLightDirectional);
    FakeLight* ambient = access_.NewLight(kLightAmbient);
    ambient->red = 0.5f;
    // Neither the directional light here nor the point light in the sector may reach the device:
    // both need normals, and the geometry's flags have none. The ambient light does not.
    world_.globals = {directional, ambient};
    atomic.sectors = {&sector_};
    Local(kLightPoint, sector_);
    LightAtomic(As<Atomic>(&atomic));
    FlushDeviceStateChanges();
    EXPECT_EQ(Log().Count(D3D9Call::kSetLight), 0u);
    EXPECT_EQ(GetD3D9LightingStats().ambient[0], 0.5f);
    EXPECT_EQ(DeviceRenderState(D3DRS_LIGHTING), 1u);
}

TEST_F(D3D9Lights, AFailedGrowthOfTheEnabledListLeavesTheLightOffAndRecordsTheError) {
    ASSERT_TRUE(StartWorld());
    FakeLight* light = Local(kLightPoint, sector_);
    // Gives one of the two enabled lists its room, and leaves slot 0 on for the draw that follows.
    LightSector(sector_);
    EXPECT_EQ(Enables(), (std::vector<std::pair<DWORD, DWORD>>{{0, 1}}));
    // The lists swapped: the one gathering next has no room yet and cannot grow.
    testing::CountingMemory::failResize = true;
    Log().Clear();
    LightSector(sector_);
    // The switch is static, so it is turned back at once; left on, it would make later growth fail
    // as well.
    testing::CountingMemory::failResize = false;
    // Nothing was gathered: lighting goes off (the lists wait for the next draw).
    EXPECT_TRUE(Enables().empty());
    EXPECT_EQ(DeviceRenderState(D3DRS_LIGHTING), 0u);
    const EngineError error = testing::TakeError();
    EXPECT_EQ(error.code, kErrOutOfMemory);
    // The light keeps its slot through the failed draw, so a later draw can use it again.
    EXPECT_EQ(GetD3D9LightData(As<Light>(light))->deviceIndex, 0);
}

TEST_F(D3D9Lights, AFreedSlotThatCannotBeStackedIsNeverHandedOutTwice) {
    ASSERT_TRUE(StartWorld());
    FakeLight* a = Local(kLightPoint, sector_);
    FakeLight* b = Local(kLightPoint, sector_);
    Local(kLightPoint, sector_);
    LightSector(sector_);
    testing::CountingMemory::failResize = true;
    // Giving slot 1 back needs room on the free stack, which has none yet and cannot grow, so the
    // slot is dropped and the error recorded.
    access_.DestroyLight(b);
    testing::CountingMemory::failResize = false;
    EXPECT_EQ(testing::TakeError().code, kErrOutOfMemory);
    EXPECT_EQ(GetD3D9LightingStats().freeSlots, 0u);
    sector_.lights = {a};
    FakeLight* d = Local(kLightPoint, sector_);
    LightSector(sector_);
    // Slots 0 to 2 were handed out before and slot 1 was not stacked, so the next light gets 3.
    // The third light left the sector's list but still exists and keeps slot 2.
    EXPECT_EQ(GetD3D9LightData(As<Light>(d))->deviceIndex, 3);
}

TEST_F(D3D9Lights, DirectionalLightsPointAlongTheirFramesAtVector) {
    ASSERT_TRUE(StartWorld());
    FakeLight* light = access_.NewLight(kLightDirectional);
    light->flags = kLightLightsSectors;
    light->green = 0.5f;
    EngineFrame* frame = FrameCreate();
    ASSERT_NE(frame, nullptr);
    const EngineVector y{0, 1, 0};
    FrameRotate(frame, &y, 90.0f, kCombineReplace);
    light->frame = frame;
    world_.globals = {light};
    LightSector(sector_);
    const auto sent = Log().Of(D3D9Call::kSetLight);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].light.Type, D3DLIGHT_DIRECTIONAL);
    // A quarter turn about y takes the at vector (0, 0, 1) to (1, 0, 0).
    EXPECT_NEAR(sent[0].light.Direction.x, 1.0f, 1e-6f);
    EXPECT_NEAR(sent[0].light.Direction.z, 0.0f, 1e-6f);
    EXPECT_EQ(sent[0].light.Diffuse.g, 0.5f);
    EXPECT_EQ(sent[0].light.Diffuse.a, 1.0f);
    // A light that does not light sectors is not gathered for them.
    light->flags = kLightLightsAtomics;
    Log().Clear();
    LightSector(sector_);
    EXPECT_EQ(Log().Count(D3D9Call::kSetLight), 0u);
    EXPECT_EQ(DeviceRenderState(D3DRS_LIGHTING), 0u);
    FrameDestroy(frame);
}

}  // namespace
}  // namespace varnok::engine
