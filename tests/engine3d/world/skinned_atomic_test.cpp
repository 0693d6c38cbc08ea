// The skinned-atomic node drawing a two-bone bar through the software device:
// by the generated shader and on the processor, against the same bar
// transformed by the test's own maths and drawn as a plain atomic, with the
// frames written as PNGs under the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine3d/core/d3d9_instance.h"
#include "engine3d/core/d3d9_skin.h"
#include "engine3d/core/d3d9_skin_node.h"
#include "engine3d/core/d3d9_vertex_shader_cache.h"
#include "engine3d/core/d3d9_vertex_shader_constants.h"
#include "engine3d/core/d3d9_world_access.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/pipeline.h"
#include "engine3d/core/resource_arena.h"
#include "engine3d/world/bone_hierarchy.h"
#include "engine3d/world/model_preview.h"
#include "engine3d/world/skin.h"
#include "platform/d3d9/d3d9_adapter.h"
#include "tests/engine3d/world/animation_fixture.h"
#include "tests/engine3d/world/skinned_bar.h"

namespace varnok::engine {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Bone 1 turns the right half 40 degrees about z and moves it a little.
EngineMatrix Bend() {
    const float angle = 0.6981317f;
    EngineMatrix m = MatrixIdentity();
    m.right = {std::cos(angle), std::sin(angle), 0};
    m.up = {-std::sin(angle), std::cos(angle), 0};
    m.position = {0.2f, -0.1f, 0.3f};
    m.flags = 0;
    return m;
}

// p x M, the row vector times the matrix, in single precision.
EngineVector Times(const EngineVector& p, const EngineMatrix& m, bool point) {
    EngineVector r{p.x * m.right.x + p.y * m.up.x + p.z * m.at.x,
                   p.x * m.right.y + p.y * m.up.y + p.z * m.at.y,
                   p.x * m.right.z + p.y * m.up.z + p.z * m.at.z};
    if (point) r = {r.x + m.position.x, r.y + m.position.y, r.z + m.position.z};
    return r;
}

// sum wi (p x Mi) over the weights a two-weight skin reads; a first weight of
// 1 or more is bone 0 alone.
std::vector<EngineVector> PoseByHand(const testing::BarVertices& bar, const std::vector<EngineVector>& in,
                                     const EngineMatrix bones[2], bool point) {
    std::vector<EngineVector> out;
    for (std::size_t v = 0; v < in.size(); ++v) {
        const float* w = &bar.weights[4 * v];
        if (w[0] >= 1.0f) {
            out.push_back(Times(in[v], bones[bar.indices[4 * v]], point));
            continue;
        }
        const EngineVector a = Times(in[v], bones[bar.indices[4 * v]], point);
        const EngineVector b = Times(in[v], bones[bar.indices[4 * v + 1]], point);
        out.push_back({w[0] * a.x + w[1] * b.x, w[0] * a.y + w[1] * b.y, w[0] * a.z + w[1] * b.z});
    }
    return out;
}

class SkinnedAtomicNode : public ::testing::Test {
protected:
    void SetUp() override {
        SetD3D9SkinSettings(D3D9SkinSettings{});
        // Plain atomics keep normals as DEC3N where the device has it; the
        // processor-skinned stream keeps them as floats. Without DEC3N both
        // draw from the same values.
        D3D9AdapterConfig config = DefaultAdapterConfig();
        config.adapters[0].caps.DeclTypes &= ~static_cast<DWORD>(D3DDTCAPS_DEC3N);
        SetD3D9AdapterConfig(config);
        std::string error;
        ASSERT_TRUE(preview_.Open(kWidth, kHeight, &error)) << error;
        pipeline_ = CreateAllInOnePipeline(GetSkinAtomicAllInOneNode());
        ASSERT_NE(pipeline_, nullptr);
        bones_[0] = MatrixIdentity();
        bones_[1] = Bend();
        hierarchy_.flags = kBoneHierarchyAtomicSpace;
        hierarchy_.boneCount = 2;
        hierarchy_.matrices = bones_;
    }
    void TearDown() override {
        for (Atomic* atomic : atomics_) atomic->pipeline = nullptr;
        if (pipeline_) PipelineDestroy(pipeline_);
        preview_.Close();
        ResetD3D9AdapterConfig();
        SetD3D9SkinSettings(D3D9SkinSettings{});
    }
    // The skinned bar, drawn by the node.
    Atomic* AddSkinnedBar(const testing::BarVertices& bar, Material* firstHalf = nullptr) {
        Atomic* atomic = testing::AddBarClump(preview_, bar, bar.positions, bar.normals, false, firstHalf);
        if (!atomic || !testing::SkinBar(atomic, bar)) return nullptr;
        atomic->pipeline = pipeline_;
        SetAtomicBoneHierarchy(atomic, &hierarchy_);
        atomics_.push_back(atomic);
        return atomic;
    }
    // One frame with the setting given; the atomic is instanced again.
    std::vector<std::uint32_t> DrawWith(Atomic* atomic, const D3D9SkinSettings& settings) {
        SetD3D9SkinSettings(settings);
        if (atomic->geometry->instanceData) ResourceArenaFreeEntry(atomic->geometry->instanceData);
        ForgetSkinPalette();
        EXPECT_TRUE(preview_.Draw());
        return preview_.Pixels();
    }
    // Kept for a look in the temporary folder (never the working folder).
    void Save(const char* name) {
        std::string error;
        const std::string path = ::testing::TempDir() + "varnok_" + name;
        EXPECT_TRUE(preview_.SavePng(path.c_str(), &error)) << error;
    }
    static void Show(Atomic* atomic, bool on) {
        if (on) {
            atomic->object.flags |= kAtomicRender;
        } else {
            atomic->object.flags &= static_cast<std::uint8_t>(~kAtomicRender);
        }
    }
    static int Covered(const std::vector<std::uint32_t>& pixels) {
        int covered = 0;
        for (std::uint32_t p : pixels) covered += p != ModelPreview::kClearColour;
        return covered;
    }
    // Pixels covered in one frame only, and pixels covered in both whose
    // colours differ by more than 2 in a channel.
    struct Differences {
        int coverage = 0;
        int colour = 0;
    };
    static Differences Compare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
        Differences d;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            if ((a[i] != ModelPreview::kClearColour) != (b[i] != ModelPreview::kClearColour)) {
                ++d.coverage;
                continue;
            }
            for (int shift = 0; shift < 24; shift += 8) {
                const int c =
                    static_cast<int>((a[i] >> shift) & 255u) - static_cast<int>((b[i] >> shift) & 255u);
                if (std::abs(c) > 2) {
                    ++d.colour;
                    break;
                }
            }
        }
        return d;
    }

    ModelPreview preview_;
    EnginePipeline* pipeline_ = nullptr;
    EngineMatrix bones_[2];
    D3D9BoneHierarchy hierarchy_;
    std::vector<Atomic*> atomics_;
};

const D3D9SkinSettings kShader{true, 64};
const D3D9SkinSettings kProcessorNormalised{true, 1};  // the palette holds too few bones for the shader
const D3D9SkinSettings kProcessor{false, 64};

TEST_F(SkinnedAtomicNode, TheNodeIsNamedAndItsShaderCallbacksFollowTheSetting) {
    EXPECT_STREQ(GetSkinAtomicAllInOneNode()->name, "nodeD3D9SkinAtomicAllInOne.csl");
    SetD3D9SkinSettings(kProcessor);
    EnginePipeline* off = CreateAllInOnePipeline(GetSkinAtomicAllInOneNode());
    ASSERT_NE(off, nullptr);
    SetD3D9SkinSettings(kShader);
    EnginePipeline* on = CreateAllInOnePipeline(GetSkinAtomicAllInOneNode());
    ASSERT_NE(on, nullptr);
    const D3D9SkinNodeCallbacks* a = GetSkinNodeCallbacks(&off->nodes[0]);
    const D3D9SkinNodeCallbacks* b = GetSkinNodeCallbacks(&on->nodes[0]);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->base.render, &RenderInstancedMeshes);
    EXPECT_NE(a->base.lighting, nullptr);
    EXPECT_EQ(a->buildKey, nullptr);
    EXPECT_EQ(a->drawMesh, nullptr);
    EXPECT_EQ(b->lookupShader, &LookupVertexShaderCallback);
    EXPECT_EQ(b->drawMesh, &DrawMeshWithVertexShader);
    EXPECT_NE(b->end, nullptr);
    EXPECT_EQ(GetNodeCallbacks(&on->nodes[0]), &b->base);
    PipelineDestroy(off);
    PipelineDestroy(on);
}

TEST_F(SkinnedAtomicNode, ShaderAndProcessorGiveTheSameFrameAndTheProcessorMatchesTheTestsMaths) {
    const testing::BarVertices bar = testing::MakeBar();
    Atomic* skinned = AddSkinnedBar(bar);
    ASSERT_NE(skinned, nullptr);
    // The same bar posed by hand, drawn by the plain atomic node when the skinned one is hidden.
    Atomic* plain = testing::AddBarClump(preview_, bar, PoseByHand(bar, bar.positions, bones_, true),
                                         PoseByHand(bar, bar.normals, bones_, false));
    ASSERT_NE(plain, nullptr);
    Show(plain, false);
    preview_.FrameView();
    ASSERT_EQ(GetVertexShaderLevel(), 20) << "the default adapter has vertex shader 2.0";

    const std::vector<std::uint32_t> shader = DrawWith(skinned, kShader);
    EXPECT_EQ(GetGeometrySkin(skinned->geometry)->vertexShaderFlag, 1u);
    Save("skinned_node_shader.png");
    const std::vector<std::uint32_t> normalised = DrawWith(skinned, kProcessorNormalised);
    EXPECT_EQ(GetGeometrySkin(skinned->geometry)->vertexShaderFlag, 0u);
    Save("skinned_node_processor.png");

    ASSERT_EQ(shader.size(), normalised.size());
    EXPECT_GT(Covered(shader), 1000);
    const Differences d = Compare(shader, normalised);
    EXPECT_LE(d.coverage, 12) << "edge pixels only";
    EXPECT_EQ(d.colour, 0);

    // The processor path without normalising against the bar posed by hand.
    const std::vector<std::uint32_t> processor = DrawWith(skinned, kProcessor);
    Show(skinned, false);
    Show(plain, true);
    ASSERT_TRUE(preview_.Draw());
    const std::vector<std::uint32_t> byHand = preview_.Pixels();
    Save("skinned_node_by_hand.png");
    EXPECT_GT(Covered(processor), 1000);
    EXPECT_EQ(processor, byHand);
}

// Fault: on the shader path a mesh whose material has ambient or diffuse 0
// scaled the light constants to 0, and the next mesh's "new / last" rescale
// divided by that 0, so every later mesh drew black. Each mesh lights as on
// the processor path, whatever the coefficients of the mesh before it.
TEST_F(SkinnedAtomicNode, AMaterialWithoutAmbientOrDiffuseDarkensOnlyItsOwnMesh) {
    const testing::BarVertices bar = testing::MakeBar();
    const struct {
        float ambient, diffuse;
    } cases[] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.0f}};
    Atomic* previous = nullptr;
    for (const auto& c : cases) {
        Material* dark = CreateMaterial();
        ASSERT_NE(dark, nullptr);
        dark->ambient = c.ambient;
        dark->diffuse = c.diffuse;
        Atomic* skinned = AddSkinnedBar(bar, dark);
        ReleaseMaterial(dark);
        ASSERT_NE(skinned, nullptr);
        if (previous) Show(previous, false);
        previous = skinned;
        preview_.FrameView();
        const std::vector<std::uint32_t> shader = DrawWith(skinned, kShader);
        ASSERT_EQ(GetGeometrySkin(skinned->geometry)->vertexShaderFlag, 1u);
        const std::vector<std::uint32_t> processor = DrawWith(skinned, kProcessorNormalised);
        ASSERT_EQ(GetGeometrySkin(skinned->geometry)->vertexShaderFlag, 0u);
        EXPECT_GT(Covered(processor), 1000);
        const Differences d = Compare(shader, processor);
        EXPECT_LE(d.coverage, 12) << c.ambient << " " << c.diffuse;
        EXPECT_EQ(d.colour, 0) << c.ambient << " " << c.diffuse;
    }
}

// A strip posed by a bone hierarchy's animation at two times, skinned on the
// processor, against the strip moved by the hierarchy's matrices in the
// test's own maths and drawn as a plain atomic.
TEST_F(SkinnedAtomicNode, AnAnimatedHierarchyPosesTheStripAsTheTestsMathsDo) {
    const std::vector<testing::BoneKey> keys = testing::SampleKeys();
    KeyframeAnimation* animation = testing::ReadAnimation(testing::BoneAnimationBody(keys, 1.0f));
    ASSERT_NE(animation, nullptr);
    const std::int32_t flags[2] = {kBonePushParent, kBonePopParent};
    BoneHierarchy* h = CreateBoneHierarchy(2, flags, nullptr, kBoneLocalSpace, 36);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(SetInterpolatorAnimation(h->interpolator, animation), 1);
    const testing::BarVertices bar = testing::MakeBar();
    Atomic* skinned = AddSkinnedBar(bar);
    ASSERT_NE(skinned, nullptr);
    SetAtomicBoneHierarchy(skinned, h);
    for (float time : {0.3f, 0.8f}) {
        SetInterpolatorTime(h->interpolator, time);
        UpdateBoneHierarchyMatrices(h);
        const EngineMatrix bones[2] = {h->matrices[0], h->matrices[1]};
        Atomic* plain = testing::AddBarClump(preview_, bar, PoseByHand(bar, bar.positions, bones, true),
                                             PoseByHand(bar, bar.normals, bones, false));
        ASSERT_NE(plain, nullptr);
        Show(plain, false);
        Show(skinned, true);
        preview_.FrameView();
        const std::vector<std::uint32_t> posed = DrawWith(skinned, kProcessor);
        Show(skinned, false);
        Show(plain, true);
        ASSERT_TRUE(preview_.Draw());
        EXPECT_GT(Covered(posed), 500) << time;
        EXPECT_EQ(posed, preview_.Pixels()) << time;
        Show(plain, false);
    }
    SetAtomicBoneHierarchy(skinned, static_cast<BoneHierarchy*>(nullptr));
    DestroyBoneHierarchy(h);
    DestroyAnimation(animation);
}

// A bone index at or past the skin's bone count uses bone 0 on both paths.
TEST_F(SkinnedAtomicNode, ABoneIndexPastTheBonesUsesBoneZero) {
    testing::BarVertices bar = testing::MakeBar();
    testing::BarVertices pastTheBones = bar;
    for (std::size_t v = 0; v < pastTheBones.indices.size(); v += 4) {
        if (pastTheBones.indices[v] == 0) pastTheBones.indices[v] = 7;
    }
    Atomic* atomic = AddSkinnedBar(bar);
    ASSERT_NE(atomic, nullptr);
    preview_.FrameView();
    for (const D3D9SkinSettings& settings : {kShader, kProcessor}) {
        ASSERT_TRUE(testing::SkinBar(atomic, bar));
        const std::vector<std::uint32_t> expected = DrawWith(atomic, settings);
        ASSERT_TRUE(testing::SkinBar(atomic, pastTheBones));
        SetAtomicBoneHierarchy(atomic, &hierarchy_);
        EXPECT_EQ(DrawWith(atomic, settings), expected) << settings.vertexShaderSkinning;
        EXPECT_GT(Covered(expected), 1000);
    }
}

// Without a hierarchy the skinned atomic draws its geometry as it stands;
// a hierarchy set afterwards moves it to the processor-skinned layout.
TEST_F(SkinnedAtomicNode, AHierarchySetAfterTheFirstDrawPosesTheBar) {
    const testing::BarVertices bar = testing::MakeBar();
    Atomic* atomic = AddSkinnedBar(bar);
    ASSERT_NE(atomic, nullptr);
    SetAtomicBoneHierarchy(atomic, static_cast<D3D9BoneHierarchy*>(nullptr));
    preview_.FrameView();
    const std::vector<std::uint32_t> unposed = DrawWith(atomic, kProcessor);
    SetAtomicBoneHierarchy(atomic, &hierarchy_);
    ASSERT_TRUE(preview_.Draw());
    const std::vector<std::uint32_t> posedLater = preview_.Pixels();
    const std::vector<std::uint32_t> posed = DrawWith(atomic, kProcessor);
    EXPECT_NE(unposed, posed);
    EXPECT_EQ(posedLater, posed);
}

// The vertex element of `usage` in the record's declaration, or null.
bool FindElement(const D3D9InstanceData* data, BYTE usage, D3DVERTEXELEMENT9* found) {
    D3DVERTEXELEMENT9 elements[16];
    UINT count = 16;
    if (!data->declaration || data->declaration->GetDeclaration(elements, &count) != D3D_OK) return false;
    for (UINT i = 0; i < count && elements[i].Stream != 0xFF; ++i) {
        if (elements[i].Usage == usage) {
            *found = elements[i];
            return true;
        }
    }
    return false;
}

// Three floats of vertex `v` at the element's place in its stream.
EngineVector ReadFloat3(D3D9InstanceData* data, const D3DVERTEXELEMENT9& e, std::uint32_t v) {
    D3D9VertexStream& stream = data->streams[e.Stream];
    void* bits = nullptr;
    EngineVector out{NAN, NAN, NAN};
    if (stream.buffer->Lock(stream.offset, stream.stride * data->vertexCount, &bits, D3DLOCK_READONLY) !=
        D3D_OK) {
        return out;
    }
    const auto* p = static_cast<const std::uint8_t*>(bits) + v * stream.stride + e.Offset;
    std::memcpy(&out.x, p, 4);
    std::memcpy(&out.y, p + 4, 4);
    std::memcpy(&out.z, p + 8, 4);
    stream.buffer->Unlock();
    return out;
}

D3D9InstanceData* RecordOf(Atomic* atomic) {
    return atomic->geometry->instanceData ? InstanceDataOf(atomic->geometry->instanceData) : nullptr;
}

// Without vertex shaders the processor-skinned positions go to the dynamic
// ring each draw: the record keeps one stream with the unposed bar, and two
// bars in one frame (the second from later ring space) both match the bars
// posed by the test's maths.
TEST_F(SkinnedAtomicNode, WithoutVertexShadersSkinnedPositionsGoToTheDynamicRing) {
    const testing::BarVertices bar = testing::MakeBar();
    const EngineVector up{0, 1.4f, 0};
    Atomic* skinned[2] = {AddSkinnedBar(bar), AddSkinnedBar(bar)};
    ASSERT_NE(skinned[0], nullptr);
    ASSERT_NE(skinned[1], nullptr);
    // The second bar has a geometry of its own, so a record of its own.
    FrameTranslate(skinned[1]->object.frame, &up, kCombineReplace);
    Atomic* plain[2];
    for (int i = 0; i < 2; ++i) {
        plain[i] = testing::AddBarClump(preview_, bar, PoseByHand(bar, bar.positions, bones_, true),
                                        PoseByHand(bar, bar.normals, bones_, false));
        ASSERT_NE(plain[i], nullptr);
        Show(plain[i], false);
    }
    FrameTranslate(plain[1]->object.frame, &up, kCombineReplace);
    preview_.FrameView();
    SetD3D9SkinSettings(kProcessor);
    for (Atomic* a : skinned) {
        if (a->geometry->instanceData) ResourceArenaFreeEntry(a->geometry->instanceData);
    }
    ForgetSkinPalette();
    ASSERT_TRUE(preview_.Draw());
    const std::vector<std::uint32_t> ring = preview_.Pixels();
    Save("skinned_node_ring.png");
    for (Atomic* a : skinned) {
        D3D9InstanceData* data = RecordOf(a);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->streams[0].shared, 1u) << "one stream from the shared pools";
        EXPECT_EQ(data->streams[1].buffer, nullptr);
        D3DVERTEXELEMENT9 position{};
        ASSERT_TRUE(FindElement(data, D3DDECLUSAGE_POSITION, &position));
        // The right end of the bar (vertex 25) is bent on screen but stays unposed in the record.
        const EngineVector kept = ReadFloat3(data, position, 25);
        EXPECT_EQ(kept.x, bar.positions[25].x);
        EXPECT_EQ(kept.y, bar.positions[25].y);
    }
    for (int i = 0; i < 2; ++i) {
        Show(skinned[i], false);
        Show(plain[i], true);
    }
    ASSERT_TRUE(preview_.Draw());
    EXPECT_GT(Covered(ring), 1000);
    EXPECT_EQ(ring, preview_.Pixels());

    // With vertex shaders in use (the palette is too small for the shader
    // path) the positions get a buffer of the record's own (the bar has
    // nothing else, so no second stream). Normals are normalised then, so
    // the shading is not compared; back without shaders, the ring's frame.
    for (int i = 0; i < 2; ++i) {
        Show(skinned[i], true);
        Show(plain[i], false);
    }
    SetD3D9SkinSettings(kProcessorNormalised);
    ASSERT_TRUE(preview_.Draw());  // the first draw after the change moves the records to two streams
    for (Atomic* a : skinned) {
        D3D9InstanceData* data = RecordOf(a);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->streams[0].shared, 0u);
        EXPECT_EQ(data->streams[0].components, kComponentPositions | kComponentNormals);
    }
    EXPECT_GT(Covered(preview_.Pixels()), 1000);
    SetD3D9SkinSettings(kProcessor);
    ASSERT_TRUE(preview_.Draw());
    EXPECT_EQ(RecordOf(skinned[0])->streams[0].shared, 1u) << "and back to the ring";
    EXPECT_EQ(preview_.Pixels(), ring);
}

// On the shader path a geometry flagged for tangents gets a tangent element;
// the bar's u runs along +x, so every tangent is (1, 0, 0). The shader reads
// no tangent: the frame is the one without.
TEST_F(SkinnedAtomicNode, TheShaderLayoutCarriesTheTangentWhenFlagged) {
    const testing::BarVertices bar = testing::MakeBar();
    Atomic* atomic = testing::AddBarClump(preview_, bar, bar.positions, bar.normals, true);
    ASSERT_NE(atomic, nullptr);
    ASSERT_TRUE(testing::SkinBar(atomic, bar));
    atomic->pipeline = pipeline_;
    SetAtomicBoneHierarchy(atomic, &hierarchy_);
    atomics_.push_back(atomic);
    preview_.FrameView();
    const std::vector<std::uint32_t> without = DrawWith(atomic, kShader);
    D3DVERTEXELEMENT9 tangent{};
    EXPECT_FALSE(FindElement(RecordOf(atomic), D3DDECLUSAGE_TANGENT, &tangent));
    SetGeometryInstanceFlags(atomic->geometry, kInstanceFlagTangents);
    const std::vector<std::uint32_t> with = DrawWith(atomic, kShader);
    D3D9InstanceData* data = RecordOf(atomic);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(FindElement(data, D3DDECLUSAGE_TANGENT, &tangent));
    EXPECT_EQ(tangent.Type, D3DDECLTYPE_FLOAT3) << "DEC3N is off on this adapter";
    for (std::uint32_t v = 0; v < data->vertexCount; ++v) {
        const EngineVector t = ReadFloat3(data, tangent, v);
        EXPECT_NEAR(t.x, 1.0f, 1e-5f) << v;
        EXPECT_NEAR(t.y, 0.0f, 1e-5f) << v;
        EXPECT_NEAR(t.z, 0.0f, 1e-5f) << v;
    }
    EXPECT_GT(Covered(with), 1000);
    EXPECT_EQ(with, without);
    // The processor layout has no tangent.
    DrawWith(atomic, kProcessor);
    EXPECT_FALSE(FindElement(RecordOf(atomic), D3DDECLUSAGE_TANGENT, &tangent));
}

// A dynamic mask on the shader path: the masked components in a stream of
// their own, rewritten alone when the geometry changes them; the frames
// match the one-stream layout and a freshly instanced changed bar.
TEST_F(SkinnedAtomicNode, ADynamicMaskOnTheShaderPathUsesASecondStream) {
    const testing::BarVertices bar = testing::MakeBar();
    Atomic* atomic = AddSkinnedBar(bar);
    ASSERT_NE(atomic, nullptr);
    preview_.FrameView();
    const std::vector<std::uint32_t> oneStream = DrawWith(atomic, kShader);
    EXPECT_EQ(RecordOf(atomic)->streams[1].buffer, nullptr);
    SetGeometryInstanceFlags(atomic->geometry, kComponentPositions);
    const std::vector<std::uint32_t> twoStreams = DrawWith(atomic, kShader);
    D3D9InstanceData* data = RecordOf(atomic);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->streams[0].components, kComponentPositions);
    EXPECT_EQ(data->streams[0].shared, 0u) << "a buffer of the record's own";
    EXPECT_NE(data->streams[1].buffer, nullptr);
    EXPECT_EQ(data->streams[1].components & kComponentNormals, kComponentNormals);
    D3DVERTEXELEMENT9 weights{};
    ASSERT_TRUE(FindElement(data, D3DDECLUSAGE_BLENDWEIGHT, &weights));
    EXPECT_EQ(weights.Stream, 1);
    EXPECT_GT(Covered(twoStreams), 1000);
    EXPECT_EQ(twoStreams, oneStream);

    // Squash the bar to half its height: only the positions are written again.
    EngineResourceEntry* entry = atomic->geometry->instanceData;
    LockGeometry(atomic->geometry, kLockPositions);
    for (std::int32_t v = 0; v < atomic->geometry->vertexCount; ++v)
        atomic->geometry->morphTargets[0].positions[v].y *= 0.5f;
    UnlockGeometry(atomic->geometry);
    ASSERT_TRUE(preview_.Draw());
    const std::vector<std::uint32_t> rewritten = preview_.Pixels();
    EXPECT_EQ(atomic->geometry->instanceData, entry) << "the record is kept";
    EXPECT_NE(rewritten, twoStreams);
    EXPECT_EQ(rewritten, DrawWith(atomic, kShader)) << "as a freshly instanced squashed bar";
}

// At vertex-shader version 0 the node never takes the shader path.
TEST(SkinnedAtomicNodeWithoutShaders, VersionZeroSkinsOnTheProcessor) {
    D3D9AdapterConfig config = DefaultAdapterConfig();
    config.adapters[0].caps.VertexShaderVersion = 0;
    SetD3D9AdapterConfig(config);
    SetD3D9SkinSettings(D3D9SkinSettings{});
    {
        ModelPreview preview;
        std::string error;
        ASSERT_TRUE(preview.Open(kWidth, kHeight, &error)) << error;
        EXPECT_EQ(GetVertexShaderLevel(), 0);
        EnginePipeline* pipeline = CreateAllInOnePipeline(GetSkinAtomicAllInOneNode());
        ASSERT_NE(pipeline, nullptr);
        const testing::BarVertices bar = testing::MakeBar();
        Atomic* atomic = testing::AddBarClump(preview, bar, bar.positions, bar.normals);
        ASSERT_NE(atomic, nullptr);
        ASSERT_TRUE(testing::SkinBar(atomic, bar));
        atomic->pipeline = pipeline;
        EngineMatrix bones[2] = {MatrixIdentity(), Bend()};
        D3D9BoneHierarchy hierarchy;
        hierarchy.flags = kBoneHierarchyAtomicSpace;
        hierarchy.boneCount = 2;
        hierarchy.matrices = bones;
        SetAtomicBoneHierarchy(atomic, &hierarchy);
        preview.FrameView();
        EXPECT_TRUE(preview.Draw());
        EXPECT_EQ(GetGeometrySkin(atomic->geometry)->vertexShaderFlag, 0u);
        atomic->pipeline = nullptr;
        PipelineDestroy(pipeline);
        preview.Close();
    }
    ResetD3D9AdapterConfig();
}

}  // namespace
}  // namespace varnok::engine
