// The vertex-shader cache, the world-matrix cache, the light constants and
// the constant uploads of the generated shaders.
#include "engine3d/core/d3d9_vertex_shader_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "d3d9_world_fixture.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/d3d9_vertex_shader_constants.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/frame.h"

namespace varnok::engine {
namespace {

using testing::As;
using testing::D3D9WorldTest;
using testing::FakeAtomic;
using testing::FakeGeometry;
using testing::FakeLight;
using testing::FakeSector;
using testing::WithoutFogCaps;

// Checks a chain that runs from device caps to shader constants, mostly against hand-worked
// numbers. The caps decide a shader level and a constant limit, a key then finds or generates a
// shader together with its register numbers, and the upload helpers write to those registers,
// which are read back from the device. The current world matrix is shared state that the
// object-space and light helpers depend on. Fixture tests start the world first and initialise the
// cache after it where they need one.
TEST(VertexShaderLevel, FollowsTheShaderVersion) {
    const struct {
        DWORD version;
        INT dynamicFlowControl;
        int level;
    } cases[] = {
        {0, 0, 0},
        {D3DVS_VERSION(1, 1), 0, 10},
        {D3DVS_VERSION(2, 0), 0, 20},
        {D3DVS_VERSION(2, 0), 24, 25},
        {D3DVS_VERSION(3, 0), 0, 25},
    };
    // Version 2.0 reaches level 25 only through its flow control depth of 24, while 3.0 gets there
    // with a depth of 0. The caps offer 512 constants throughout, so a non-zero level shows the
    // cap of 256 and level 0 shows that no constants are reported.
    for (const auto& c : cases) {
        D3DCAPS9 caps{};
        caps.VertexShaderVersion = c.version;
        caps.VS20Caps.DynamicFlowControlDepth = c.dynamicFlowControl;
        caps.MaxVertexShaderConst = 512;
        EXPECT_EQ(VertexShaderLevelForCaps(caps), c.level) << std::hex << c.version;
        InitVertexShaderCacheFor(caps);
        EXPECT_EQ(GetMaxVertexShaderConstants(), c.level == 0 ? 0 : 256) << "at most 256 constants";
    }
    // A plain TEST has no TearDown to empty the cache, so the last initialisation is undone by
    // hand.
    ReleaseVertexShaderCache();
}

// Gives each test a clean start: the cache and the current world matrix outlive a single test
// body, so both are reset here.
class VertexShaderCacheTest : public D3D9WorldTest {
protected:
    void TearDown() override {
        // The cached shaders are device objects, so they are released before the base fixture
        // takes down the world they were created in.
        ReleaseVertexShaderCache();
        SetCurrentWorldMatrix(nullptr);
        D3D9WorldTest::TearDown();
    }
};

TEST_F(VertexShaderCacheTest, VersionOneKeepsOnlyTheBasicDeclarationTypes) {
    D3D9AdapterConfig config = DefaultAdapterConfig();
    config.adapters[0].caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
    config.adapters[0].caps.MaxVertexShaderConst = 96;
    const DWORD before = config.adapters[0].caps.DeclTypes;
    ASSERT_TRUE(StartWorld(config));
    InitVertexShaderCache();
    EXPECT_EQ(GetVertexShaderLevel(), 10);
    EXPECT_EQ(GetMaxVertexShaderConstants(), 96);
    // Initialising at level 10 masks the stored device caps, leaving bits 0, 6 and 7 where the
    // adapter had them. The expected value therefore starts from the config's own bits, read
    // before the world starts.
    EXPECT_EQ(GetD3D9DeviceCaps()->DeclTypes, before & 0xC1u);
}

// 257 distinct keys, each looked up at a later render count: the first one
// (the stalest) gives way, the table stays sorted and every other key is
// found again without generating.
TEST_F(VertexShaderCacheTest, TheStalestEntryGivesWayAndTheTableStaysSorted) {
    ASSERT_TRUE(StartWorld());
    InitVertexShaderCache();
    ASSERT_EQ(GetVertexShaderLevel(), 20);
    std::vector<std::uint32_t> words;
    for (std::uint32_t i = 0; i < 257; ++i) {
        // 37 and 257 share no factor, so the products modulo 257 run through 0, 37, 74 and so on
        // without a repeat. The shuffled order makes the cache insert in the middle of its table
        // and not just at the end.
        const std::uint32_t v = (i * 37u) % 257u;  // every value 0..256 once, out of order
        words.push_back((v & 0xFFu) | ((v >> 8) << 8) | (0x20u << 16));
    }
    for (std::uint32_t i = 0; i < 257; ++i) {
        // Stamps run from 1 to 257 with no ties, which leaves exactly one stalest entry, words[0],
        // when the last key needs room.
        GetEngineInstance()->renderCounter = static_cast<std::uint16_t>(i + 1);
        VertexShaderRegisters regs;
        FindVertexShader(VertexShaderKey::FromWord(words[i]), &regs);
    }
    ASSERT_EQ(VertexShaderCacheCount(), 256u);
    std::set<std::uint32_t> present;
    for (std::uint32_t i = 0; i < 256; ++i) {
        VertexShaderCacheEntry e = VertexShaderCacheEntryAt(i);
        if (i > 0) {
            // Strictly less also rules out a key stored twice.
            EXPECT_LT(VertexShaderCacheEntryAt(i - 1).key, e.key) << "sorted at " << i;
        }
        EXPECT_NE(e.shader, nullptr) << std::hex << e.key;
        present.insert(e.key);
    }
    EXPECT_EQ(present.count(words[0]), 0u) << "the first key was the stalest";
    for (std::uint32_t i = 1; i < 257; ++i) {
        // Has to be an ASSERT: the search below has no bound and ends only because the key is
        // known to be in the table.
        ASSERT_EQ(present.count(words[i]), 1u);
        std::uint32_t at = 0;
        while (VertexShaderCacheEntryAt(at).key != words[i]) ++at;
        IDirect3DVertexShader9* cached = VertexShaderCacheEntryAt(at).shader;
        VertexShaderRegisters regs;
        // The same pointer shows a hit, and since hits evict nothing, the positions read through
        // the loop stay valid.
        EXPECT_EQ(FindVertexShader(VertexShaderKey::FromWord(words[i]), &regs), cached);
    }
    EXPECT_EQ(VertexShaderCacheCount(), 256u);
}

// The second lookup passes a fresh register struct, so the 5 in it must come from the cached
// entry. The stamp moves from 7 to 9, which is what keeps a shader in use from becoming the
// stalest.
TEST_F(VertexShaderCacheTest, HitsCopyTheRegistersAndStamp) {
    ASSERT_TRUE(StartWorld());
    InitVertexShaderCache();
    VertexShaderKey key;
    key.bytes[2] = 0x80;  // material colour at c5
    GetEngineInstance()->renderCounter = 7;
    VertexShaderRegisters first;
    IDirect3DVertexShader9* shader = FindVertexShader(key, &first);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(first.materialColour, 5);
    GetEngineInstance()->renderCounter = 9;
    VertexShaderRegisters again;
    EXPECT_EQ(FindVertexShader(key, &again), shader);
    EXPECT_EQ(again.materialColour, 5);
    EXPECT_EQ(VertexShaderCacheEntryAt(0).stamp, 9);
}

TEST(SpotCone, HardEdgeAboveCosine0999) {
    float cone[4];
    // Unlimited, 1 / (1 - 0.9995) would be about 2000. The scale stops near 1000 instead, the
    // value for a cosine of 0.999, and the offset is still minus the cosine times that scale.
    SpotConeConstants(kLightSoftSpot, std::acos(0.9995f), cone);
    EXPECT_FLOAT_EQ(cone[0], 999.99994f);
    EXPECT_NEAR(cone[1], -0.9995f * 999.99994f, 0.01f);
    EXPECT_FLOAT_EQ(cone[2], 0.5f);
    // A soft cone of 60 degrees: 1 / (1 - 0.5) = 2, -0.5 x 2 = -1.
    SpotConeConstants(kLightSoftSpot, 1.0471976f, cone);
    EXPECT_NEAR(cone[0], 2.0f, 1e-5f);
    EXPECT_NEAR(cone[1], -1.0f, 1e-5f);
    // A hard spot always has the hard edge.
    SpotConeConstants(kLightSpot, 1.0471976f, cone);
    EXPECT_FLOAT_EQ(cone[0], 999.99994f);
}

// Uniform scale s with a fixed position of (3, 4, 5), which the expected values below are worked
// from. Flags of 0 leave the matrix unmarked as orthonormal, so a scale other than 1 is not hidden
// from the code that inverts it.
EngineMatrix Scaled(float s) {
    EngineMatrix m{};
    m.right = {s, 0, 0};
    m.up = {0, s, 0};
    m.at = {0, 0, s};
    m.position = {3, 4, 5};
    m.flags = 0;
    return m;
}

TEST_F(VertexShaderCacheTest, ObjectSpaceTransformsOfAScaledWorld) {
    ASSERT_TRUE(StartWorld());
    EngineMatrix world = Scaled(2.0f);
    SetCurrentWorldMatrix(&world);
    float radius = 0.0f;
    ScaleRadiusToObject(10.0f, &radius);
    EXPECT_NEAR(radius, 20.0f, 0.01f);
    EngineVector point;
    TransformPointToObject(EngineVector{5, 8, 11}, &point);  // (p - (3, 4, 5)) / 2
    EXPECT_NEAR(point.x, 1.0f, 1e-5f);
    EXPECT_NEAR(point.y, 2.0f, 1e-5f);
    EXPECT_NEAR(point.z, 3.0f, 1e-5f);
    EngineVector direction;
    TransformDirectionToObject(EngineVector{0, 0, 1}, &direction);
    // The inverse alone would shorten (0, 0, 1) to 0.5, so the result has to be normalised again.
    EXPECT_NEAR(direction.z, 1.0f, 1e-5f) << "directions stay unit length";
    D3DMATRIX inverse;
    GetInverseWorldMatrix(&inverse);
    EXPECT_FLOAT_EQ(inverse.m[0][0], 0.5f);
    // The translation of the inverse is the negated position divided by the scale: -3 / 2 = -1.5.
    EXPECT_FLOAT_EQ(inverse.m[3][0], -1.5f);
    EXPECT_FLOAT_EQ(inverse.m[3][3], 1.0f);
    // No matrix: everything unchanged.
    SetCurrentWorldMatrix(nullptr);
    ScaleRadiusToObject(10.0f, &radius);
    EXPECT_FLOAT_EQ(radius, 10.0f);
}

TEST_F(VertexShaderCacheTest, WorldViewProjectionIsTransposed) {
    ASSERT_TRUE(StartWorld());
    D3DMATRIX view{}, projection{};
    for (int i = 0; i < 4; ++i) view.m[i][i] = projection.m[i][i] = 1.0f;
    // Direct3D matrices multiply row vectors, so the translation sits in row 3. After transposing
    // it ends up in column 3, and each constant register yields one output component with a single
    // dot product.
    view.m[3][2] = 5.0f;        // move 5 along z
    projection.m[0][0] = 2.0f;  // double x
    SetDeviceTransformCached(D3DTS_VIEW, &view);
    SetDeviceTransformCached(D3DTS_PROJECTION, &projection);
    // Called after both transforms are set, so that the product is built from these matrices and
    // not from an earlier pair.
    ForgetViewProjection();
    EngineMatrix world = Scaled(1.0f);
    // True only because the scale is 1; a scaled matrix must not carry this flag.
    world.flags = kMatrixOrthonormal;
    SetCurrentWorldMatrix(&world);
    D3DMATRIX c;
    GetWorldViewProjectionTransposed(&c);
    // Row 0 gives x: 2 x (x + 3); row 2 gives z: z + 5 + 5.
    EXPECT_FLOAT_EQ(c.m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(c.m[0][3], 6.0f);
    EXPECT_FLOAT_EQ(c.m[2][2], 1.0f);
    EXPECT_FLOAT_EQ(c.m[2][3], 10.0f);
    EXPECT_FLOAT_EQ(c.m[3][3], 1.0f);
}

// One point light (radius 10) reaching an atomic drawn at scale 2: the
// header holds 1 / 20, the position is in object space.
TEST_F(VertexShaderCacheTest, LightConstantsInObjectSpace) {
    ASSERT_TRUE(StartWorld());
    FakeGeometry& geometry = Make<FakeGeometry>();
    geometry.flags = kFormatLit | kFormatNormals;
    FakeAtomic& atomic = Make<FakeAtomic>();
    atomic.geometry = &geometry;
    FakeSector& sector = Make<FakeSector>();
    atomic.sectors.push_back(&sector);
    FakeLight* point = access_.NewLight(kLightPoint);
    point->radius = 10.0f;
    point->red = 0.5f;
    // The point light reaches the atomic through its sector, while the ambient and directional
    // lights come from the world's global list.
    sector.lights.push_back(point);
    FakeLight* ambient = access_.NewLight(kLightAmbient);
    ambient->green = 0.25f;
    world_.globals.push_back(ambient);
    FakeLight* sun = access_.NewLight(kLightDirectional);
    sun->blue = 0.75f;
    world_.globals.push_back(sun);

    EngineMatrix scale = Scaled(2.0f);
    SetCurrentWorldMatrix(&scale);
    // The writer receives a bare pointer and no length, so the buffer has room for the full
    // register count. Filling it with -1 makes a register that was never written stand out.
    std::vector<float> buffer(4 * kLightConstantRegisters, -1.0f);
    VertexShaderKey key;
    key.bytes[0] = 0xFF;  // cleared by the writer
    float* end = WriteLightConstants(&atomic, kInstanceKindAtomic, buffer.data(), &key);
    EXPECT_EQ(key.DirectionalLights(), 1);
    EXPECT_EQ(key.PointLights(), 1);
    EXPECT_EQ(key.SpotLights(), 0);
    // c4 ambient, c5 c6 the directional light, c7 header, c8 position, c9 colour.
    EXPECT_EQ(end - buffer.data(), 6 * 4);
    EXPECT_FLOAT_EQ(buffer[1], 0.25f);
    EXPECT_FLOAT_EQ(buffer[3], 1.0f) << "no prelit colours";
    EXPECT_NEAR(buffer[3 * 4 + 0], 0.05f, 1e-4f);
    EXPECT_FLOAT_EQ(buffer[4 * 4 + 0], -1.5f)
        << "light at the origin, object moved by (3, 4, 5) and scaled 2";
    EXPECT_FLOAT_EQ(buffer[5 * 4 + 0], 0.5f);
    EXPECT_FLOAT_EQ(buffer[2 * 4 + 2], 0.75f);

    // A material with ambient 0.5 and diffuse 2 rescales and uploads c4 onwards.
    ScaleAndUploadLightConstants(buffer.data(), key, 0.5f, 2.0f);
    float uploaded[4 * 6];
    ASSERT_EQ(device_->GetVertexShaderConstantF(4, uploaded, 6), D3D_OK);
    EXPECT_FLOAT_EQ(uploaded[1], 0.125f);
    EXPECT_FLOAT_EQ(uploaded[2 * 4 + 2], 1.5f);
    EXPECT_FLOAT_EQ(uploaded[5 * 4 + 0], 1.0f);
    EXPECT_NEAR(uploaded[3 * 4 + 0], 0.05f, 1e-4f) << "headers are not colours";
}

TEST_F(VertexShaderCacheTest, MaterialColourAndFogConstants) {
    ASSERT_TRUE(
        StartWorld(WithoutFogCaps(D3DPRASTERCAPS_WFOG)));  // fog constants need a device without W fog
    InitVertexShaderCache();
    VertexShaderRegisters regs;
    regs.materialColour = 10;
    regs.fog = 11;
    // The lowest byte goes to the first component: 0x00, 0x40, 0xFF and 0x80 become 0, 64 / 255, 1
    // and 128 / 255.
    UploadMaterialColour(0x80FF4000u, regs);
    float value[4];
    ASSERT_EQ(device_->GetVertexShaderConstantF(10, value, 1), D3D_OK);
    EXPECT_FLOAT_EQ(value[0], 0.0f);
    EXPECT_FLOAT_EQ(value[1], 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(value[2], 1.0f);
    EXPECT_FLOAT_EQ(value[3], 128.0f / 255.0f);

    float density = 0.5f;
    ASSERT_EQ(ApplyEngineRenderState(kRenderStateFogDensity, &density), 1);
    VertexShaderKey key;
    key.SetFog(2);
    UploadFogConstants(key, regs);
    ASSERT_EQ(device_->GetVertexShaderConstantF(11, value, 1), D3D_OK);
    // Density divided by ln 2, 0.5 / 0.693147, which lets a power of two stand in for the natural
    // exponential.
    EXPECT_FLOAT_EQ(value[0], 0.7213475f);
    EXPECT_FLOAT_EQ(value[3], 1.0f);

    SetD3D9CameraFogFunction([](float* start, float* far) {
        *start = 10.0f;
        *far = 50.0f;
        return true;
    });
    key.SetFog(1);
    ASSERT_TRUE(FogConstants(key, value));
    // Linear fog is packed as a scale and an offset: -1 / (50 - 10) = -0.025 and 50 / 40 = 1.25.
    // Distance 10 then gives 1 and distance 50 gives 0.
    EXPECT_FLOAT_EQ(value[0], -0.025f);
    EXPECT_FLOAT_EQ(value[1], 1.25f);
}

TEST_F(VertexShaderCacheTest, WFogDevicesGetNoFogConstants) {
    D3D9AdapterConfig config = DefaultAdapterConfig();
    config.adapters[0].caps.RasterCaps |= D3DPRASTERCAPS_WFOG;
    ASSERT_TRUE(StartWorld(config));
    InitVertexShaderCache();
    VertexShaderKey key;
    key.SetFog(2);
    float value[4];
    // The same fog mode 2 yields constants on a device without W fog. Here the call returns false,
    // so the uninitialised array is never read.
    EXPECT_FALSE(FogConstants(key, value));
}

}  // namespace
}  // namespace varnok::engine
