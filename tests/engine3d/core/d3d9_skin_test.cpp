// Skinning: the processor routines against hand-worked positions, the bone
// palettes, the shader key's budget, and a two-bone mesh drawn by the
// generated shader and by the processor routines giving the same frame.
#include "engine3d/core/d3d9_skin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "d3d9_driver_fixture.h"
#include "engine3d/core/d3d9_vertex_shader_cache.h"
#include "fake_world.h"
#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/d3dx9_shader.h"
#include "platform/d3d9/png_save.h"

namespace varnok::engine {
namespace {

// The axes stay those of the identity and only the position row changes, so such a bone moves
// points and leaves normals as they are. That lets the expected values below be worked out by
// adding offsets.
EngineMatrix Translation(float x, float y, float z) {
    EngineMatrix m = MatrixIdentity();
    m.position = EngineVector{x, y, z};
    m.flags = kMatrixOrthonormal;
    return m;
}

// Bones moving by (1, 0, 0), (0, 10, 0), (0, 0, 100) and (1000, 0, 0).
std::vector<EngineMatrix> FourBones() {
    // Each bone sends the point (1, 1, 1) somewhere distinct: (2, 1, 1), (1, 11, 1), (1, 1, 101)
    // and (1001, 1, 1). A blend that picks the wrong bone or weight therefore shows in a
    // coordinate of its own.
    return {Translation(1, 0, 0), Translation(0, 10, 0), Translation(0, 0, 100), Translation(1000, 0, 0)};
}

// Position and normal lie side by side, and sizeof(Skinned) is the output stride in the batches
// below. The agreement test compares whole arrays of this type with memcmp, so a field added here
// has to be written by the routines too.
struct Skinned {
    EngineVector position;
    EngineVector normal;
};

using Routine = void (*)(const SkinBatch&);

// Skins one vertex at (1, 1, 1) with normal (0, 0, 1) by `routine`.
Skinned SkinOne(Routine routine, const float weights[4], const std::uint8_t indices[4]) {
    std::vector<EngineMatrix> palette = FourBones();
    const EngineVector position{1, 1, 1}, normal{0, 0, 1};
    Skinned out{};
    // The values go in by position: vertex count, weights, bone indices, palette, bone count, then
    // source and destination for positions and for normals, and last the stride the two
    // destinations share. The batch refers to the locals above, so the routine has to run before
    // they go out of scope.
    SkinBatch batch{1,
                    weights,
                    indices,
                    palette.data(),
                    4,
                    &position,
                    reinterpret_cast<std::uint8_t*>(&out.position),
                    &normal,
                    reinterpret_cast<std::uint8_t*>(&out.normal),
                    sizeof(Skinned)};
    routine(batch);
    return out;
}

// The one-matrix routines take the bone number as a second argument. Fixing it at 0 gives them the
// Routine signature, so the tables below can hold them beside the others.
void SkinOneMatrixBone0(const SkinBatch& b) {
    SkinVerticesOneMatrix(b, 0);
}
void SkinOneMatrixBone0Sse(const SkinBatch& b) {
    SkinVerticesOneMatrixSse(b, 0);
}

TEST(SkinVertices, HandWorkedPositionsForEveryVariant) {
    const std::uint8_t order[4] = {0, 1, 2, 3};
    // With four bones in the palette, 7 is out of range. The other three slots stay valid, so the
    // blended case shows that only the bad slot falls back: 0.5 (2, 1, 1) + 0.5 (1, 11, 1) = (1.5,
    // 6, 1).
    const std::uint8_t pastTheBones[4] = {7, 1, 2, 3};
    const struct {
        const char* name;
        Routine plain;
        Routine vector;
        float weights[4];
        const std::uint8_t* indices;
        EngineVector position;
        // The bones only translate and the input normal is (0, 0, 1), so the z that comes out is
        // the sum of the weights used. In four_skips_bone_2 that is 0.5 + 0.25 + 0.5 = 1.25, which
        // also shows that the weights are not rescaled to one.
        float normalZ;
    } cases[] = {
        // Weights (1, 0, 0, 0): bone 0 alone in every variant.
        {"one_matrix", SkinOneMatrixBone0, SkinOneMatrixBone0Sse, {1, 0, 0, 0}, order, {2, 1, 1}, 1},
        {"one_bone", SkinVerticesOneBone, SkinVerticesOneBoneSse, {1, 0, 0, 0}, order, {2, 1, 1}, 1},
        {"two_weights", SkinVerticesTwoWeights, SkinVerticesTwoWeightsSse, {1, 0, 0, 0}, order, {2, 1, 1}, 1},
        {"four_weights",
         SkinVerticesFourWeights,
         SkinVerticesFourWeightsSse,
         {1, 0, 0, 0},
         order,
         {2, 1, 1},
         1},
        // 0.5 (2, 1, 1) + 0.5 (1, 11, 1).
        {"two_halves",
         SkinVerticesTwoWeights,
         SkinVerticesTwoWeightsSse,
         {0.5f, 0.5f, 0, 0},
         order,
         {1.5f, 6, 1},
         1},
        // Two weights read only the first two: 0.25 (2, 1, 1) + 0.25 (1, 11, 1); the normal is not
        // renormalised.
        {"two_of_four_quarters",
         SkinVerticesTwoWeights,
         SkinVerticesTwoWeightsSse,
         {0.25f, 0.25f, 0.25f, 0.25f},
         order,
         {0.75f, 3, 0.5f},
         0.5f},
        // 0.25 ((2, 1, 1) + (1, 11, 1) + (1, 1, 101) + (1001, 1, 1)).
        {"four_quarters",
         SkinVerticesFourWeights,
         SkinVerticesFourWeightsSse,
         {0.25f, 0.25f, 0.25f, 0.25f},
         order,
         {251.25f, 3.5f, 26},
         1},
        // A third weight not above 0 skips bone 2: 0.5 (2, 1, 1) + 0.25 (1, 11, 1) + 0.5 (1001, 1, 1).
        {"four_skips_bone_2",
         SkinVerticesFourWeights,
         SkinVerticesFourWeightsSse,
         {0.5f, 0.25f, -0.25f, 0.5f},
         order,
         {501.75f, 3.75f, 1.25f},
         1.25f},
        // A bone index past the palette uses bone 0.
        {"index_past_the_bones",
         SkinVerticesOneBone,
         SkinVerticesOneBoneSse,
         {1, 0, 0, 0},
         pastTheBones,
         {2, 1, 1},
         1},
        {"index_past_the_bones_blended",
         SkinVerticesTwoWeights,
         SkinVerticesTwoWeightsSse,
         {0.5f, 0.5f, 0, 0},
         pastTheBones,
         {1.5f, 6, 1},
         1},
    };
    for (const auto& c : cases) {
        // Plain and vector routine are held to the same hand-worked numbers, so an error they
        // share is caught here; the next test would let it pass.
        for (Routine routine : {c.plain, c.vector}) {
            Skinned s = SkinOne(routine, c.weights, c.indices);
            EXPECT_FLOAT_EQ(s.position.x, c.position.x) << c.name;
            EXPECT_FLOAT_EQ(s.position.y, c.position.y) << c.name;
            EXPECT_FLOAT_EQ(s.position.z, c.position.z) << c.name;
            EXPECT_FLOAT_EQ(s.normal.z, c.normalZ) << c.name;
        }
    }
}

// The plain and vector routines give the same bits over a varied batch.
TEST(SkinVertices, PlainAndVectorRoutinesAgree) {
    // The weights follow patterns of period 3 and 5 and the bone indices one of period 7, so every
    // combination of them turns up within 105 vertices.
    const std::uint32_t n = 200;
    std::vector<EngineVector> positions(n), normals(n);
    std::vector<float> weights(4 * n);
    std::vector<std::uint8_t> indices(4 * n);
    std::vector<EngineMatrix> palette(6);
    for (std::uint32_t b = 0; b < 6; ++b) {
        EngineMatrix& m = palette[b];
        // The angles run from 0.3 to 1.8 radians, past a quarter turn for the last bone, so the
        // cosine changes sign within the palette. The added z terms and the uneven third axis keep
        // the matrices from being pure rotations, so a term swapped or left out changes the
        // result.
        const float a = 0.3f * static_cast<float>(b + 1);
        m = MatrixIdentity();
        m.right = {std::cos(a), std::sin(a), 0.1f * static_cast<float>(b)};
        m.up = {-std::sin(a), std::cos(a), 0.2f};
        m.at = {0.05f, -0.1f, 1.1f};
        m.position = {static_cast<float>(b), -2.5f, 0.75f * static_cast<float>(b)};
    }
    for (std::uint32_t v = 0; v < n; ++v) {
        const float f = static_cast<float>(v);
        positions[v] = {std::sin(f) * 3.0f, std::cos(f * 0.7f), f * 0.01f - 1.0f};
        normals[v] = {std::cos(f), std::sin(f), 0.5f};
        // Every fifth vertex belongs wholly to its first bone and its other weights become 0.
        // Elsewhere the first weight climbs to 0.1 + 0.004 x 199 = 0.896, which leaves something
        // for the rest: vertex 1 gets 0.104, 0.448, 0.2688 and 0.1792.
        const float w0 = v % 5 == 0 ? 1.0f : 0.1f + 0.004f * f;
        weights[4 * v + 0] = w0;
        weights[4 * v + 1] = (1.0f - w0) * 0.5f;
        // A zero here takes the four-weight routines down the branch that skips a bone. These
        // weights may then sum to less than one, which does no harm because only agreement between
        // the two routines is tested.
        weights[4 * v + 2] = v % 3 == 0 ? 0.0f : (1.0f - w0) * 0.3f;
        weights[4 * v + 3] = (1.0f - w0) * 0.2f;
        for (int k = 0; k < 4; ++k)
            indices[4 * v + k] = static_cast<std::uint8_t>((v + 3 * k) % 7);  // 6 is past the bones
    }
    // The plain routine comes first in each pair and the vector one second; the loop below uses
    // that position to choose both the routine and the array it fills.
    const Routine pairs[][2] = {{SkinVerticesOneBone, SkinVerticesOneBoneSse},
                                {SkinVerticesTwoWeights, SkinVerticesTwoWeightsSse},
                                {SkinVerticesFourWeights, SkinVerticesFourWeightsSse},
                                {SkinOneMatrixBone0, SkinOneMatrixBone0Sse}};
    for (const auto& pair : pairs) {
        std::vector<Skinned> a(n), b(n);
        for (int which = 0; which < 2; ++which) {
            std::vector<Skinned>& out = which == 0 ? a : b;
            SkinBatch batch{n,
                            weights.data(),
                            indices.data(),
                            palette.data(),
                            6,
                            positions.data(),
                            reinterpret_cast<std::uint8_t*>(&out[0].position),
                            normals.data(),
                            reinterpret_cast<std::uint8_t*>(&out[0].normal),
                            sizeof(Skinned)};
            pair[which](batch);
        }
        // Comparing bytes is stricter than comparing floats: even 0 against -0 would fail. A
        // vector routine that adds its terms in another order can round differently and break
        // this.
        EXPECT_EQ(std::memcmp(a.data(), b.data(), n * sizeof(Skinned)), 0);
    }
}

// A palette entry combines the inverse bind matrix, the bone matrix and the inverse of the
// atomic's world matrix. With translations alone the offsets simply add, so each step can be
// followed in the x and z of the position.
TEST(BonePalette, ModesOfTheHierarchy) {
    const EngineMatrix inverseBind[1] = {Translation(0, 0, -1)};
    D3D9Skin skin;
    skin.boneCount = 1;
    skin.inverseBindMatrices = inverseBind;
    const EngineMatrix bones[1] = {Translation(1, 2, 3)};
    D3D9BoneHierarchy hierarchy;
    hierarchy.boneCount = 1;
    hierarchy.matrices = bones;
    const EngineMatrix atomicWorld = Translation(5, 0, 0);
    EngineMatrix cpu[1], sse[1];
    // (0, 0, -1) + (1, 2, 3) - (5, 0, 0).
    BuildBonePaletteCpu(&atomicWorld, skin, hierarchy, cpu);
    EXPECT_FLOAT_EQ(cpu[0].position.x, -4.0f);
    EXPECT_FLOAT_EQ(cpu[0].position.z, 2.0f);
    // Bones flagged as atomic space are already relative to the atomic, so the world matrix drops
    // out although it is still passed: x becomes 0 + 1 = 1 instead of -4.
    hierarchy.flags = kBoneHierarchyAtomicSpace;
    BuildBonePaletteCpu(&atomicWorld, skin, hierarchy, cpu);
    EXPECT_FLOAT_EQ(cpu[0].position.x, 1.0f);
    BuildBonePaletteCpuSse(&atomicWorld, skin, hierarchy, sse);
    EXPECT_FLOAT_EQ(sse[0].position.x, 1.0f);
    EXPECT_EQ(sse[0].flags, 0u) << "the vector palette's fourth column is zero";
    float shader[12];
    BuildBonePaletteShader(&atomicWorld, skin, hierarchy, shader);
    // The atomic space flag is still set, so the offset is (0, 0, -1) + (1, 2, 3) = (1, 2, 2).
    // Each bone fills three registers, one for each output coordinate, with the axis terms in x,
    // y, z and the offset in w.
    const float expected[12] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 2};  // the transposed rows
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(shader[i], expected[i]) << i;
}

// A bone costs three constants. From the sums in the table, the second spot light frees 4
// constants, the first 5, the point light 3, the directional light 2 and fog 1. At 80 bones, one
// spot would need 17 + 240 = 257, one too many, so both go.
TEST(SkinnedShaderKey, TheBudgetDropsSpotPointDirectionalThenFog) {
    const struct {
        int maxConstants;
        std::uint32_t bones;
        // False when even the stripped key is too big: 84 bones take 252 constants, and with the 6
        // that cannot be dropped that makes 258. The key has lost its lights and fog by then, so a
        // caller that still wants them has to set them again.
        bool fits;
        int directional, point, spot, fog;
    } cases[] = {
        {256, 78, true, 1, 1, 2, 1},  // 21 + 234
        {256, 79, true, 1, 1, 1, 1},  // one spot less: 17 + 237
        {256, 80, true, 1, 1, 0, 1},  // 12 + 240
        {256, 82, true, 1, 0, 0, 1},  // 9 + 246
        {256, 83, true, 0, 0, 0, 1},  // 7 + 249
        {255, 83, true, 0, 0, 0, 0},  // 6 + 249
        {256, 84, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // FitKeyToConstants edits the key in place, so each row starts from a new one with one
        // directional, one point and two spot lights and fog.
        VertexShaderKey key;
        key.SetDirectionalLights(1);
        key.SetPointLights(1);
        key.SetSpotLights(2);
        key.SetFog(1);
        key.bytes[2] = 0x20;
        key.SetSkinning(2);
        EXPECT_EQ(FitKeyToConstants(&key, c.bones, c.maxConstants), c.fits) << c.bones;
        EXPECT_EQ(key.DirectionalLights(), c.directional) << c.bones;
        EXPECT_EQ(key.PointLights(), c.point) << c.bones;
        EXPECT_EQ(key.SpotLights(), c.spot) << c.bones;
        EXPECT_EQ(key.Fog(), c.fog) << c.bones;
    }
}

TEST(SkinnedShaderKey, NoShaderPathAtVersionZero) {
    D3DCAPS9 caps{};
    caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
    caps.MaxVertexShaderConst = 256;
    InitVertexShaderCacheFor(caps);
    EXPECT_TRUE(SkinnedShaderPathPossible(40));
    // 65 bones need 195 constants, which would still leave room for the basic shader in 256, so
    // this refusal comes from the bone limit in the settings and not from the constant count.
    EXPECT_FALSE(SkinnedShaderPathPossible(65)) << "more bones than the palette setting";
    D3D9SkinSettings settings;
    settings.vertexShaderSkinning = false;
    SetD3D9SkinSettings(settings);
    EXPECT_FALSE(SkinnedShaderPathPossible(40));
    // The settings outlive this test, so the defaults go back. This also makes sure that the
    // refusals below come from the shader version and not from the switch turned off above.
    SetD3D9SkinSettings(D3D9SkinSettings{});
    caps.VertexShaderVersion = 0;
    InitVertexShaderCacheFor(caps);
    // Even 0 bones and 1 bone are refused, so no mesh is small enough to get past a device without
    // vertex shaders.
    for (std::uint32_t bones : {0u, 1u, 40u}) EXPECT_FALSE(SkinnedShaderPathPossible(bones)) << bones;
    ReleaseVertexShaderCache();
}

TEST(SkinIndices, RangeAndTriangleOrder) {
    const std::uint16_t mesh[3] = {9, 5, 7};
    std::uint32_t count = 0, minimum = 0;
    GetIndexRange(mesh, 3, &count, &minimum);
    // The count is the span of vertices from lowest to highest index, 9 - 5 + 1 = 5, and not the
    // number of different indices, which is 3. Vertices 6 and 8 lie in the range although nothing
    // refers to them.
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(minimum, 5u);
    GetIndexRange(nullptr, 0, &count, &minimum);
    EXPECT_EQ(count, 0u);
    // The list is sorted in whole triangles. The corners inside a triangle are not rearranged, so
    // (0, 2, 1) keeps its winding.
    std::uint16_t list[9] = {3, 4, 5, 0, 1, 2, 0, 2, 1};
    SortTriangleList(list, 9);
    const std::uint16_t sorted[9] = {0, 1, 2, 0, 2, 1, 3, 4, 5};  // equal triangles keep their order
    for (int i = 0; i < 9; ++i) EXPECT_EQ(list[i], sorted[i]) << i;
}

// A skin access over fake geometries: geometries flagged 0x8000 carry a skin;
// atomics keep their hierarchy pointer beside the fake atomic when `slots` is on.
class FakeSkinAccess final : public D3D9SkinAccess {
public:
    // All flagged geometries share the one skin.
    D3D9Skin* GeometrySkin(const Geometry* geometry) const override {
        return testing::As<const testing::FakeGeometry>(geometry)->flags & 0x8000 ? &skin : nullptr;
    }
    // A null slot address stands for atomics that have no room for a hierarchy. There is a single
    // slot whatever atomic is asked about, so this fake serves tests with one atomic.
    D3D9BoneHierarchy** AtomicHierarchySlot(Atomic*) const override { return slots ? &slot : nullptr; }
    // The overrides are const yet hand out pointers through which the caller may write, hence
    // mutable here and on the slot.
    mutable D3D9Skin skin;
    mutable D3D9BoneHierarchy* slot = nullptr;
    bool slots = true;
};

TEST(SkinAccess, SetAtomicBoneHierarchyNeedsASkin) {
    testing::FakeWorldAccess world;
    FakeSkinAccess skins;
    // Both accessors are installed as global pointers to locals of this test. They have to be
    // cleared again before it returns, or later code would reach into dead objects.
    SetD3D9WorldAccess(&world);
    SetD3D9SkinAccess(&skins);
    testing::FakeGeometry geometry;
    testing::FakeAtomic atomic;
    atomic.geometry = &geometry;
    D3D9BoneHierarchy hierarchy;
    Atomic* handle = testing::As<Atomic>(&atomic);
    // The atomic comes back even when nothing could be stored, so the return value does not tell a
    // caller whether the hierarchy was attached.
    EXPECT_EQ(SetAtomicBoneHierarchy(handle, &hierarchy), handle);
    EXPECT_EQ(skins.slot, nullptr) << "no skin: nothing stored";
    geometry.flags = 0x8000;
    SetAtomicBoneHierarchy(handle, &hierarchy);
    EXPECT_EQ(GetAtomicBoneHierarchy(handle), &hierarchy);
    // The hierarchy stored above is removed first, so the null read back below cannot be confused
    // with old content.
    skins.slot = nullptr;
    skins.slots = false;
    SetAtomicBoneHierarchy(handle, &hierarchy);
    EXPECT_EQ(GetAtomicBoneHierarchy(handle), nullptr) << "no skin extension on atomics";
    EXPECT_EQ(GetSkinBoneMatrices(&skins.skin), skins.skin.inverseBindMatrices);
    SetD3D9SkinAccess(nullptr);
    SetD3D9WorldAccess(nullptr);
}

// ---- A two-bone bar drawn both ways ----

struct BarVertex {
    // The field offsets 0, 12, 28 and 32 are repeated as plain numbers in the vertex declaration
    // further down, and the stride is 44 bytes. A change of size or order here has to be made
    // there as well.
    float position[3];
    float weights[4];
    std::uint8_t indices[4];
    float normal[3];
};

class SkinnedDrawTest : public testing::D3D9DriverTest {};

// The same bar, camera, light and render states go through two routes: skinned in memory and lit
// by the fixed pipeline, then skinned and lit by the generated vertex shader. Each frame is read
// back before the next clear, and the two are compared pixel by pixel.
TEST_F(SkinnedDrawTest, TwoBoneMeshByShaderAndByProcessorGiveTheSameFrame) {
    ASSERT_TRUE(Start());
    // A bar along x from -1.5 to 1.5, 1.2 high, in 12 segments; bone 1 bends
    // the right half by 40 degrees about z, weights ramping across the middle.
    const int segments = 12;
    std::vector<BarVertex> bar;
    for (int i = 0; i <= segments; ++i) {
        const float x = -1.5f + 3.0f * static_cast<float>(i) / segments;
        // The weight of bone 1 is x + 0.5 held to [0, 1]: 0 up to x = -0.5, 0.25 at x = -0.25, 0.5
        // in the middle and 1 from x = 0.5 on.
        float w1 = (x + 0.5f) / 1.0f;
        w1 = w1 < 0 ? 0 : (w1 > 1 ? 1 : w1);
        // Every column adds its lower vertex and then its upper one, so column i owns vertices 2i
        // and 2i + 1; the index loop below counts on that.
        for (float y : {-0.6f, 0.6f}) {
            BarVertex v{};
            v.position[0] = x, v.position[1] = y, v.position[2] = 0;
            v.weights[0] = 1.0f - w1, v.weights[1] = w1;
            v.indices[0] = 0, v.indices[1] = 1;
            v.normal[2] = -1.0f;
            // The tilt along x is invisible to the light while a vertex is unbent, since the light
            // has no x part. Bone 1 turns some of it into y, so the shading shows whether the
            // normals were skinned along with the positions.
            v.normal[0] = 0.3f * y;
            bar.push_back(v);
        }
    }
    std::vector<WORD> indices;
    for (int i = 0; i < segments; ++i) {
        const WORD a = static_cast<WORD>(2 * i);
        for (WORD k : {a, static_cast<WORD>(a + 1), static_cast<WORD>(a + 2), static_cast<WORD>(a + 2),
                       static_cast<WORD>(a + 1), static_cast<WORD>(a + 3)})
            indices.push_back(k);
    }
    const float angle = 0.6981317f;
    EngineMatrix bend = MatrixIdentity();
    bend.right = {std::cos(angle), std::sin(angle), 0};
    bend.up = {-std::sin(angle), std::cos(angle), 0};
    bend.position = {0.2f, -0.1f, 0.3f};
    bend.flags = 0;
    const EngineMatrix bones[2] = {MatrixIdentity(), bend};
    D3D9Skin skin;
    skin.boneCount = 2;
    // This has to agree with the two weights filled in for each vertex and with SetSkinning(2) on
    // the shader's key.
    skin.maxWeightsPerVertex = 2;
    D3D9BoneHierarchy hierarchy;
    // With bones in atomic space no world matrix is needed, which is why both palette builders can
    // be given null for it.
    hierarchy.flags = kBoneHierarchyAtomicSpace;
    hierarchy.boneCount = 2;
    hierarchy.matrices = bones;

    D3DMATRIX view, projection{};
    D3DXMatrixIdentity(&view);
    view.m[3][2] = 3.0f;
    projection.m[0][0] = 1.0f;
    projection.m[1][1] = 2.0f;
    // These terms map depth 1 to 0 and depth 10 to 1. The unbent part of the bar, at depth 3,
    // lands at (30/9 - 10/9) / 3 = 0.74, well inside the range.
    projection.m[2][2] = 10.0f / 9.0f;
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = -10.0f / 9.0f;
    const D3DXVECTOR3 direction{0.0f, -0.6f, 0.8f};
    // The same level as 0x30 in the ambient render state below: the shader takes it as a float and
    // the fixed pipeline as a packed colour.
    const float ambient = 48.0f / 255.0f;

    // On the processor: skinned positions and normals, fixed-function lighting.
    std::vector<EngineMatrix> palette(2);
    BuildBonePaletteCpu(nullptr, skin, hierarchy, palette.data());
    std::vector<EngineVector> positions, normals;
    std::vector<float> weights;
    std::vector<std::uint8_t> boneIndices;
    for (const BarVertex& v : bar) {
        positions.push_back({v.position[0], v.position[1], v.position[2]});
        normals.push_back({v.normal[0], v.normal[1], v.normal[2]});
        // All four weights are copied although only two are in use, because the skinning batch
        // steps through weights and indices four to a vertex.
        weights.insert(weights.end(), v.weights, v.weights + 4);
        boneIndices.insert(boneIndices.end(), v.indices, v.indices + 4);
    }
    // The order, position and then normal, is what D3DFVF_XYZ | D3DFVF_NORMAL describes to the
    // device.
    struct Lit {
        float position[3];
        float normal[3];
    };
    std::vector<Lit> skinned(bar.size());
    SkinBatch batch{static_cast<std::uint32_t>(bar.size()),
                    weights.data(),
                    boneIndices.data(),
                    palette.data(),
                    2,
                    positions.data(),
                    reinterpret_cast<std::uint8_t*>(skinned[0].position),
                    normals.data(),
                    reinterpret_cast<std::uint8_t*>(skinned[0].normal),
                    sizeof(Lit)};
    SkinVertices(skin, batch, false);

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device_->SetTransform(D3DTS_WORLD, &identity);
    device_->SetTransform(D3DTS_VIEW, &view);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{0.9f, 0.7f, 0.3f, 0.0f};
    light.Direction = D3DVECTOR{direction.x, direction.y, direction.z};
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
    D3DMATERIAL9 material{};
    material.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    material.Ambient = D3DCOLORVALUE{1, 1, 1, 1};
    device_->SetMaterial(&material);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetRenderState(D3DRS_AMBIENT, 0xFF303030u);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The tilted normals are slightly longer than 1. The device must take them as they are, or its
    // shading would drift away from the shader's.
    device_->SetRenderState(D3DRS_NORMALIZENORMALS, FALSE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device_->SetTexture(0, nullptr);
    device_->SetPixelShader(nullptr);
    device_->SetVertexShader(nullptr);
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    // Black marks pixels that nothing was drawn on. Ambient light keeps each covered pixel at
    // about 48 or more in every channel, so the comparison can read coverage from the colour
    // alone.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    ASSERT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(bar.size()),
                                              static_cast<UINT>(indices.size() / 3), indices.data(),
                                              D3DFMT_INDEX16, skinned.data(), sizeof(Lit)),
              D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    std::vector<std::uint32_t> processor = BackBufferPixels();

    // By the generated shader: one directional light, normals, two weights.
    VertexShaderKey key;
    key.SetDirectionalLights(1);
    key.bytes[2] = 0x20;
    key.SetSkinning(2);
    VertexShaderRegisters regs;
    const std::string text = WriteVertexShaderText(key, VertexShaderTarget{20, false, 256}, &regs);
    ID3DXBuffer* code = nullptr;
    ASSERT_EQ(
        D3DXAssembleShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, &code, nullptr),
        D3D_OK);
    IDirect3DVertexShader9* shader = nullptr;
    ASSERT_EQ(device_->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader),
              D3D_OK);
    code->Release();
    D3DMATRIX wvp;
    // The transpose puts the columns of the product into the registers, so each clip coordinate is
    // one dot product with the position.
    D3DXMatrixMultiplyTranspose(&wvp, &view, &projection);
    std::vector<float> constants(4 * 256, 0.0f);
    std::memcpy(&constants[0], &wvp.m[0][0], sizeof(wvp));
    const float lightRegisters[12] = {ambient,     ambient, ambient, 1.0f, direction.x, direction.y,
                                      direction.z, 0.0f,    0.9f,    0.7f, 0.3f,        0.0f};
    // Float 16 is the start of register 4, straight after the four matrix registers: ambient, then
    // the light's direction, then its colour. The palette's place is not fixed like this but comes
    // from regs.
    std::memcpy(&constants[16], lightRegisters, sizeof(lightRegisters));
    BuildBonePaletteShader(nullptr, skin, hierarchy, &constants[4 * regs.palette]);
    ASSERT_EQ(device_->SetVertexShaderConstantF(0, constants.data(), 256), D3D_OK);
    // Blend indices hold palette offsets: bone x 3.
    std::vector<BarVertex> shaderBar = bar;
    for (BarVertex& v : shaderBar) {
        // Each bone occupies three registers, so bone 1 is found at offset 3. An offset has to fit
        // in a byte, which ends at bone 85 (255).
        for (std::uint8_t& k : v.indices) k = static_cast<std::uint8_t>(k * 3);
    }
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
                                          {0, 28, D3DDECLTYPE_UBYTE4, 0, D3DDECLUSAGE_BLENDINDICES, 0},
                                          {0, 32, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    device_->SetVertexDeclaration(declaration);
    device_->SetVertexShader(shader);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    ASSERT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(shaderBar.size()),
                                              static_cast<UINT>(indices.size() / 3), indices.data(),
                                              D3DFMT_INDEX16, shaderBar.data(), sizeof(BarVertex)),
              D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    std::vector<std::uint32_t> programmed = BackBufferPixels();
    device_->SetVertexShader(nullptr);
    device_->SetVertexDeclaration(nullptr);
    shader->Release();
    declaration->Release();

    ASSERT_EQ(processor.size(), programmed.size());
    ASSERT_FALSE(processor.empty());
    int covered = 0, coverageDiffers = 0, colourDiffers = 0;
    for (std::size_t i = 0; i < processor.size(); ++i) {
        const bool a = (processor[i] & 0xFFFFFFu) != 0, b = (programmed[i] & 0xFFFFFFu) != 0;
        covered += a;
        // Rounding can move an edge pixel in or out of the bar. Such pixels are counted on their
        // own and skipped, because comparing bar colour with background would say nothing about
        // shading.
        if (a != b) {
            ++coverageDiffers;
            continue;
        }
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = static_cast<int>((processor[i] >> shift) & 255u) -
                          static_cast<int>((programmed[i] >> shift) & 255u);
            if (std::abs(d) > 2) {
                ++colourDiffers;
                break;
            }
        }
    }
    // Two empty frames would agree perfectly, so the test also demands that a fair part of the bar
    // was really drawn.
    EXPECT_GT(covered, 200);
    EXPECT_LE(coverageDiffers, 4);
    EXPECT_EQ(colourDiffers, 0);

    // Both frames for a look in the temporary folder.
    for (auto* frame : {&processor, &programmed}) {
        // The surface only points at the pixel vector, which must stay alive until the picture is
        // saved; the pitch is in bytes, four to a pixel.
        platform::raster::RasterSurface surface;
        surface.bits = reinterpret_cast<std::uint8_t*>(frame->data());
        surface.pitch = kWidth * 4;
        surface.width = kWidth;
        surface.height = kHeight;
        surface.format = D3DFMT_X8R8G8B8;
        std::string error;
        EXPECT_TRUE(platform::SaveSurfacePng(
            ::testing::TempDir() +
                (frame == &processor ? "varnok_skinned_processor.png" : "varnok_skinned_shader.png"),
            surface, false, &error))
            << error;
    }
}

}  // namespace
}  // namespace varnok::engine
