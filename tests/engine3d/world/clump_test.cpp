// Clumps, atomics, lights and scene worlds on the null driver: model-file
// reading and writing, copies, walks, bounding spheres, world membership and
// sector ties, and the malformed files the readers refuse.
#include "engine3d/world/clump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine3d/core/camera.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/stream.h"
#include "engine3d/world/light.h"
#include "engine3d/world/scene_world.h"
#include "tests/engine3d/world/world_plugin_fixture.h"

namespace varnok::engine {
namespace {

using testing::Bytes;

// Builds small clumps through engine calls, sends them through memory streams, copies or worlds,
// and checks the results against known orders, counts, error codes and live memory blocks. The
// fixture's helpers feed each other: NewGeometry supplies the vertex counts TwoAtomicClump puts on
// its atomics, WalkOrder reads those counts back as labels, and Write and Read carry a clump to
// bytes and back. Word, SetWord and StructBodyOf edit those bytes for files that must be refused
// or tolerated. Tests that check an error code call Error() first and drop the result, so that an
// older error is not taken for the new one.
EngineError Error() {
    EngineError e{};
    ErrorGet(&e);
    return e;
}

// Joins four bytes with the lowest first, whatever the host's byte order: 01 03 81 00 gives
// 0x00810301. The caller must make sure that at + 3 lies inside the buffer.
std::uint32_t Word(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
// The inverse of Word: it overwrites four bytes in place, lowest first, and never grows the
// buffer, so at + 3 must already exist.
void SetWord(Bytes& b, std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k)
        b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value >> (8 * k));
}
// Where the body of the first struct chunk of `bytes` record size lies inside
// the first chunk of `type`.
std::size_t StructBodyOf(const Bytes& b, std::uint32_t type, std::uint32_t structBytes) {
    // Two 12-byte headers are looked at together, which is why 24 bytes must remain at i. Adding
    // on the left of the comparison keeps a buffer shorter than 24 bytes from wrapping the
    // unsigned size.
    for (std::size_t i = 0; i + 24 <= b.size(); i += 4) {
        // With the outer header at i, its type is at i, the struct's type at i + 12 and the
        // struct's length at i + 16, so the record itself starts at i + 24.
        if (Word(b, i) == type && Word(b, i + 12) == kChunkStruct && Word(b, i + 16) == structBytes)
            return i + 24;
    }
    // Zero can only mean "not found", since the earliest possible match gives 24.
    return 0;
}

class ClumpTest : public testing::WorldPluginTest {
protected:
    // A geometry of `vertices` vertices (a fan of triangles) with a sphere
    // centred at `cx` of radius `r` in its first morph target.
    static Geometry* NewGeometry(std::int32_t vertices, float cx = 0.0f, float r = 1.0f) {
        // A fan over n vertices has n - 2 triangles: 1 for 3 vertices, 2 for 4. Callers must
        // therefore ask for at least 3.
        Geometry* g = CreateGeometry(vertices, vertices - 2, kGeometryPositions);
        if (!g) return nullptr;
        for (std::int32_t i = 0; i < vertices; ++i) {
            g->morphTargets[0].positions[i] =
                EngineVector{static_cast<float>(i), static_cast<float>(i % 2), 0.0f};
        }
        Material* material = CreateMaterial();
        // Every triangle shares vertex 0. For 4 vertices the loop sets (0, 1, 2) and then (0, 2,
        // 3), filling exactly the triangles allocated above.
        for (std::int32_t t = 0; t + 2 < vertices; ++t) {
            SetTriangleVertices(g, &g->triangles[t], 0, static_cast<std::uint16_t>(t + 1),
                                static_cast<std::uint16_t>(t + 2));
            SetTriangleMaterial(g, &g->triangles[t], material);
        }
        // Gives up the creator's hold only after the triangles have been given the material.
        ReleaseMaterial(material);
        // The sphere is set by hand, not derived from the positions, so the tests can rely on
        // exactly cx and r. For 3 vertices the positions run from x = 0 to 2 and would not give a
        // unit sphere at the origin.
        g->morphTargets[0].boundingSphere = EngineSphere{cx, 0, 0, r};
        return UnlockGeometry(g) ? g : nullptr;
    }
    // A clump with a root frame, a child frame and two atomics: the first
    // added draws a 3-vertex geometry on the root, the second a 4-vertex one
    // on the child; and a point light on the child.
    static Clump* TwoAtomicClump(bool withLight = true) {
        // The caller gets a clump that it later ends with DestroyClump alone; the tests make no
        // separate calls for the frames, atomics or light inside it.
        Clump* clump = CreateClump();
        EngineFrame* root = FrameCreate();
        EngineFrame* child = FrameCreate();
        FrameAddChild(root, child);
        SetClumpFrame(clump, root);
        const std::int32_t sizes[2] = {3, 4};
        EngineFrame* frames[2] = {root, child};
        // The order of this loop matters: the expected walks, and the tests that strip the frame
        // from the first atomic of the walk, depend on the 4-vertex atomic being added last.
        for (int i = 0; i < 2; ++i) {
            Geometry* g = NewGeometry(sizes[i]);
            Atomic* atomic = CreateAtomic();
            SetAtomicGeometry(atomic, g, 0);
            // Drops only the creator's hold. The atomic keeps the geometry alive, as WalkOrder
            // later reads vertexCount through it.
            DestroyGeometry(g);
            SetAtomicFrame(atomic, frames[i]);
            AddAtomicToClump(clump, atomic);
        }
        if (withLight) {
            Light* light = CreateLight(kLightPoint);
            SetLightFrame(light, child);
            AddLightToClump(clump, light);
        }
        return clump;
    }
    static Bytes Write(const Clump* clump) {
        EngineStream* stream = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
        // The outcome is kept rather than returned at once, so that the stream is closed and its
        // buffer freed on failure too. Callers recognise a failed write by the empty result.
        const bool ok = ClumpStreamWrite(clump, stream) != nullptr;
        EngineMemoryBlock block{};
        // Closing hands the written buffer over in block. It then belongs to this function, which
        // copies it before EngineFree; the other order would read freed memory.
        StreamClose(stream, &block);
        Bytes bytes(block.start, block.start + block.length);
        EngineFree(block.start);
        return ok ? bytes : Bytes{};
    }
    // Reads the clump chunk the bytes start with.
    static Clump* Read(const Bytes& bytes) {
        // The cast only satisfies the block's non-const pointer, as the stream is opened for
        // reading. The block refers to the caller's bytes, which must stay in place until the
        // stream is closed.
        EngineMemoryBlock block{const_cast<std::uint8_t*>(bytes.data()),
                                static_cast<std::uint32_t>(bytes.size())};
        EngineStream* stream = StreamOpen(kStreamMemory, kStreamRead, &block);
        // Null comes back both when no clump chunk is found and when the reader refuses its
        // contents; the stream is closed in either case.
        Clump* clump =
            StreamFindChunk(stream, kChunkClump, nullptr, nullptr) ? ClumpStreamRead(stream) : nullptr;
        StreamClose(stream, nullptr);
        return clump;
    }
    // The vertex counts of the clump's atomics' geometries, in walk order.
    static std::vector<std::int32_t> WalkOrder(Clump* clump) {
        // Vertex counts serve as labels: in clumps from TwoAtomicClump, 3 is the atomic on the
        // root and 4 the one on the child. Every atomic walked must have a geometry.
        std::vector<std::int32_t> order;
        ForEachClumpAtomic(
            clump,
            [](Atomic* atomic, void* data) {
                static_cast<std::vector<std::int32_t>*>(data)->push_back(atomic->geometry->vertexCount);
                // Returning the atomic keeps the walk going; ListOwnerAtomic returns null to end
                // it early.
                return atomic;
            },
            &order);
        return order;
    }
    static std::int32_t LightCount(Clump* clump) {
        std::int32_t n = 0;
        ForEachClumpLight(
            clump,
            [](Light* l, void* d) {
                ++*static_cast<std::int32_t*>(d);
                return l;
            },
            &n);
        return n;
    }
    SceneWorld* NewWorld() {
        // The corner with the larger coordinates comes first, so the world spans -100 to 100 on
        // each axis.
        const EngineBoundingBox box{{100, 100, 100}, {-100, -100, -100}};
        return CreateSceneWorld(&box);
    }
};

// Follows one pair of atomics through each reversal. Adding 3 then 4 walks as 4, 3; the file holds
// 3, 4; reading it walks as 4, 3 again; the clone walks as 3, 4, the order of the file.
TEST_F(ClumpTest, FileAtomicsInReverseOrderAndCloneInFileOrderWithoutLights) {
    Clump* source = TwoAtomicClump();
    // Added 3 then 4: the walk visits the newest first.
    EXPECT_EQ(WalkOrder(source), (std::vector<std::int32_t>{4, 3}));
    const Bytes bytes = Write(source);
    ASSERT_FALSE(bytes.empty());
    DestroyClump(source);
    Clump* read = Read(bytes);
    ASSERT_NE(read, nullptr);
    // The file holds 3 then 4; reading puts each at the head, so the second
    // atomic of the file comes first.
    EXPECT_EQ(WalkOrder(read), (std::vector<std::int32_t>{4, 3}));
    EXPECT_EQ(LightCount(read), 1);
    SceneWorld* world = NewWorld();
    // The source joins a world before it is cloned, because the copy is expected to join the same
    // one. That is why the count below is 2 and both clumps must be taken out at the end.
    ASSERT_NE(AddClumpToSceneWorld(world, read), nullptr);
    Clump* copy = CloneClump(read);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(WalkOrder(copy), (std::vector<std::int32_t>{3, 4}));
    EXPECT_EQ(LightCount(copy), 0);
    EXPECT_EQ(GetClumpSceneWorld(copy), world);
    EXPECT_EQ(world->clumpCount, 2u);
    // Each copied atomic sits on the copy of its source's frame.
    ForEachClumpAtomic(
        copy,
        [](Atomic* a, void*) {
            EXPECT_NE(a->object.frame, nullptr);
            // An atomic still attached to the source's hierarchy would have the source's root
            // here. Together with the later check that the two clump frames differ, this shows
            // that the copy has a hierarchy of its own.
            EXPECT_EQ(a->object.frame->root, a->clump->frame);
            return a;
        },
        nullptr);
    EXPECT_NE(copy->frame, read->frame);
    RemoveClumpFromSceneWorld(world, copy);
    RemoveClumpFromSceneWorld(world, read);
    DestroyClump(copy);
    DestroyClump(read);
    DestroySceneWorld(world);
}

TEST_F(ClumpTest, RemovingAClumpNeverAddedGivesNullAndError4) {
    SceneWorld* world = NewWorld();
    Clump* clump = CreateClump();
    // Run after the setup calls, so the code read below belongs to the removal.
    Error();
    EXPECT_EQ(RemoveClumpFromSceneWorld(world, clump), nullptr);
    const EngineError e = Error();
    EXPECT_EQ(e.pluginId, kWorldPluginId);
    EXPECT_EQ(e.code, 4);
    DestroyClump(clump);
    DestroySceneWorld(world);
}

TEST_F(ClumpTest, AClumpAlreadyInAWorldIsNotLinkedTwice) {
    SceneWorld* a = NewWorld();
    SceneWorld* b = NewWorld();
    Clump* clump = TwoAtomicClump(false);
    ASSERT_EQ(AddClumpToSceneWorld(a, clump), a);
    // Both a repeat in the same world and a second world are refused with null, and neither
    // attempt may change a count or the clump's recorded world.
    EXPECT_EQ(AddClumpToSceneWorld(a, clump), nullptr);
    EXPECT_EQ(AddClumpToSceneWorld(b, clump), nullptr);
    EXPECT_EQ(a->clumpCount, 1u);
    EXPECT_EQ(b->clumpCount, 0u);
    EXPECT_EQ(GetClumpSceneWorld(clump), a);
    RemoveClumpFromSceneWorld(a, clump);
    DestroyClump(clump);
    DestroySceneWorld(a);
    DestroySceneWorld(b);
}

// A world destroyed with members still in it lets them go first: each is in
// no world afterwards, and removing or destroying them later touches
// nothing of the freed world.
TEST_F(ClumpTest, DestroyingAWorldTakesTheClumpsAndLightsStillInItOut) {
    SceneWorld* world = NewWorld();
    ASSERT_NE(world, nullptr);
    Clump* clump = TwoAtomicClump();
    ASSERT_EQ(AddClumpToSceneWorld(world, clump), world);
    Light* ambient = CreateLight(kLightAmbient);
    Light* point = CreateLight(kLightPoint);
    EngineFrame* frame = FrameCreate();
    SetLightFrame(point, frame);
    AddLightToSceneWorld(world, ambient);
    AddLightToSceneWorld(world, point);
    // Syncing before the world goes lets pending frame updates tie members to its sector, so
    // destruction is tested with ties present and not just with list membership.
    SyncDirtyFrames();
    EXPECT_EQ(DestroySceneWorld(world), 1);
    EXPECT_EQ(GetClumpSceneWorld(clump), nullptr);
    EXPECT_EQ(GetLightSceneWorld(ambient), nullptr);
    EXPECT_EQ(GetLightSceneWorld(point), nullptr);
    // In no world: removing the clump again is refused as for any such clump.
    EXPECT_EQ(RemoveClumpFromSceneWorld(world, clump), nullptr);
    // A new world takes them as fresh members.
    SceneWorld* next = NewWorld();
    // Being accepted here proves the old membership was really cleared, since a clump that still
    // counted as a member would be refused with null.
    EXPECT_EQ(AddClumpToSceneWorld(next, clump), next);
    EXPECT_EQ(AddLightToSceneWorld(next, point), next);
    EXPECT_EQ(next->clumpCount, 1u);
    RemoveClumpFromSceneWorld(next, clump);
    RemoveLightFromSceneWorld(next, point);
    DestroyClump(clump);
    DestroyLight(ambient);
    DestroyLight(point);
    FrameDestroy(frame);
    DestroySceneWorld(next);
}

TEST_F(ClumpTest, WorldRadiusFollowsTheFrameScale) {
    struct Case {
        EngineVector scale;
        float radius;  // model radius 1.5
    };
    // Scaled by 2 on one axis: the largest axis length is 2; unscaled keeps 1.5.
    const Case cases[] = {{{2, 1, 1}, 3.0f}, {{1, 1, 1}, 1.5f}, {{1, 1, 0.5f}, 1.5f}};
    // The radius grows by the longest axis, not by an average: 1.5 * 2 = 3.0 for the first case.
    // Shrinking z to 0.5 leaves the longest axis at 1, so the radius stays 1.5.
    for (const Case& c : cases) {
        Atomic* atomic = CreateAtomic();
        Geometry* g = NewGeometry(3, 0.0f, 1.5f);
        SetAtomicGeometry(atomic, g, 0);
        DestroyGeometry(g);
        EngineFrame* frame = FrameCreate();
        MatrixScale(&frame->modelling, &c.scale, kCombineReplace);
        // The matrix was written directly, so the frame has to be told that it changed.
        FrameMarkDirty(frame);
        SetAtomicFrame(atomic, frame);
        // No SyncDirtyFrames call comes first, so the getter itself must account for the dirty
        // frame.
        EXPECT_NEAR(GetAtomicWorldBoundingSphere(atomic)->radius, c.radius, 0.01f)
            << c.scale.x << "," << c.scale.z;
        // The frame was made separately and outlives the atomic, so it is destroyed by its own
        // call, after the atomic that refers to it.
        DestroyAtomic(atomic);
        FrameDestroy(frame);
    }
}

TEST_F(ClumpTest, MorphSphereInterpolatesAndFallsBackToTarget0) {
    Geometry* g = NewGeometry(3, 0.0f, 1.0f);
    ASSERT_GE(GeometryAddMorphTargets(g, 1), 0);
    // Target 1 differs from target 0 in both centre and radius, so a mix, a pure target and the
    // fallback give different numbers.
    g->morphTargets[1].boundingSphere = EngineSphere{4.0f, 0, 0, 3.0f};
    Atomic* atomic = CreateAtomic();
    SetAtomicGeometry(atomic, g, 0);
    DestroyGeometry(g);
    struct Case {
        std::int32_t start, end;
        float position;
        float x, radius;
    };
    // Halfway, the centre is 0 + 0.5 * (4 - 0) = 2 and the radius 1 + 0.5 * (3 - 1) = 2. In the
    // last row, treating the start of -2 as target 0 and still blending at 0.25 would give 1 and
    // 1.5, so the expected 0 and 1 show that no blend happens.
    const Case cases[] = {
        {0, 1, 0.5f, 2.0f, 2.0f},  // halfway between the two spheres
        {1, 1, 0.5f, 4.0f, 3.0f},  // equal targets: that target, whatever the position
        {0, 7, 0.5f, 0.0f, 1.0f},  // out of range: target 0
        {-2, 1, 0.25f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SetAtomicMorphTargets(atomic, c.start, c.end, 1.0f, c.position);
        InterpolateAtomicBoundingSphere(atomic);
        EXPECT_FLOAT_EQ(atomic->boundingSphere.x, c.x) << c.start << "->" << c.end;
        EXPECT_FLOAT_EQ(atomic->boundingSphere.radius, c.radius) << c.start << "->" << c.end;
        // The recomputed sphere must also be marked current, in the fallback cases as well.
        EXPECT_EQ(atomic->interpolator.flags & kInterpolatorSphereDirty, 0u);
    }
    DestroyAtomic(atomic);
}

TEST_F(ClumpTest, ConeAngleAndGreyFlag) {
    Light* light = CreateLight(kLightSpot);
    ASSERT_EQ(SetLightConeAngle(light, 0.0f), light);
    // The cone is stored as the negated cosine of the angle: 0 gives -1 and a right angle gives 0.
    // The getter turns it back into radians.
    EXPECT_FLOAT_EQ(light->cone, -1.0f);
    EXPECT_FLOAT_EQ(GetLightConeAngle(light), 0.0f);
    ASSERT_EQ(SetLightConeAngle(light, 1.5707964f), light);
    EXPECT_NEAR(light->cone, 0.0f, 1e-6f);
    EXPECT_NEAR(GetLightConeAngle(light), 1.5707964f, 1e-5f);
    // Angles above a right angle or below zero are refused with null, and the value set before
    // must survive both attempts.
    EXPECT_EQ(SetLightConeAngle(light, 2.0f), nullptr);
    EXPECT_EQ(SetLightConeAngle(light, -0.1f), nullptr);
    EXPECT_NEAR(GetLightConeAngle(light), 1.5707964f, 1e-5f);
    // Only the first three components decide greyness: the fourth differs here and the flag is
    // still set. In the next colour the third component alone clears it.
    const float grey[4] = {0.5f, 0.5f, 0.5f, 0.2f};
    const float blueish[4] = {0.5f, 0.5f, 0.6f, 1.0f};
    SetLightColour(light, grey);
    EXPECT_TRUE(light->object.privateFlags & kLightGrey);
    SetLightColour(light, blueish);
    EXPECT_FALSE(light->object.privateFlags & kLightGrey);
    SetLightRadius(light, 7.0f);  // no frame: only stored
    EXPECT_FLOAT_EQ(light->radius, 7.0f);
    DestroyLight(light);
}

TEST_F(ClumpTest, LightChunkKind129KeepsTheFlagsLowByte) {
    // Holds what follows a light chunk's own header, as LightStreamRead is called directly and not
    // after a chunk search: the struct chunk, then an empty extension.
    Bytes body;
    testing::AppendHeader(body, kChunkStruct, kLightStructBytes);
    testing::AppendFloat(body, 5.0f);
    testing::AppendFloat(body, 0.25f);
    testing::AppendFloat(body, 0.25f);
    testing::AppendFloat(body, 0.25f);
    testing::AppendFloat(body, -0.5f);
    // The low 16 bits hold the flags and the high 16 bits the kind: 0x0081 is 129, which must come
    // out as a spot light.
    testing::Append32(body, 0x0081'0301u);  // flags 0x0301 (low byte 1), kind 129
    testing::AppendEmptyExtension(body);
    // Taken after the last append, because growing the vector may move its storage and leave the
    // block pointing at the old one.
    EngineMemoryBlock block{body.data(), static_cast<std::uint32_t>(body.size())};
    EngineStream* stream = StreamOpen(kStreamMemory, kStreamRead, &block);
    Light* light = LightStreamRead(stream);
    StreamClose(stream, nullptr);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->object.subtype, kLightSpot);
    // Of the flags 0x0301 only 0x01 remains; the 0x03 in the upper byte is dropped.
    EXPECT_EQ(light->object.flags, 0x01);
    EXPECT_FLOAT_EQ(light->radius, 5.0f);
    EXPECT_TRUE(light->object.privateFlags & kLightGrey);
    EXPECT_NEAR(GetLightConeAngle(light), 1.0471976f, 1e-5f);  // acos(0.5) = pi / 3
    DestroyLight(light);
}

TEST_F(ClumpTest, PointLightTiesAtTheNextFrameSyncAndFreesThemOnRemoval) {
    SceneWorld* world = NewWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->rootSector->mesh, SharedEmptyMeshHeader());
    Light* light = CreateLight(kLightPoint);
    EngineFrame* frame = FrameCreate();
    SetLightFrame(light, frame);
    // Clears the dirty state left by the setup, so that the later check for a needed sync can only
    // be met by adding the light to the world.
    SyncDirtyFrames();
    AddLightToSceneWorld(world, light);
    // Adding does not tie the light yet; it only queues its frame, and the next sync makes the
    // tie.
    EXPECT_EQ(CountSectorLightTies(world->rootSector), 0);
    EXPECT_TRUE(FrameHierarchyNeedsSync(frame));
    SyncDirtyFrames();
    EXPECT_EQ(CountSectorLightTies(world->rootSector), 1);
    RemoveLightFromSceneWorld(world, light);
    // Removal takes effect at once, with no sync in between.
    EXPECT_EQ(CountSectorLightTies(world->rootSector), 0);
    DestroyLight(light);
    FrameDestroy(frame);
    DestroySceneWorld(world);
}

TEST_F(ClumpTest, AnAtomicMovedOutsideTheBoxIsStillTiedToTheOneSector) {
    SceneWorld* world = NewWorld();
    Clump* clump = TwoAtomicClump(false);
    AddClumpToSceneWorld(world, clump);
    // 500 is well beyond the box's limit of 100. Moving the root carries the child along, so both
    // atomics end up outside.
    const EngineVector far{500, 0, 0};
    FrameTranslate(clump->frame, &far, kCombineReplace);
    SyncDirtyFrames();
    // One tie for each of the two atomics: a position outside the box must not leave them without
    // a sector.
    EXPECT_EQ(CountSectorAtomicTies(world->rootSector), 2);
    RemoveClumpFromSceneWorld(world, clump);
    EXPECT_EQ(CountSectorAtomicTies(world->rootSector), 0);
    DestroyClump(clump);
    DestroySceneWorld(world);
}

// The first atomic of the clump's walk.
Atomic* ListOwnerAtomic(Clump* clump) {
    Atomic* first = nullptr;
    ForEachClumpAtomic(
        clump,
        [](Atomic* a, void* d) {
            *static_cast<Atomic**>(d) = a;
            // Null stops the walk after the first atomic. For an empty clump the callback never
            // runs and the result stays null.
            return static_cast<Atomic*>(nullptr);
        },
        &first);
    return first;
}

// The render callback receives only the atomic, so the count has to live outside it. It is set
// back to 0 before each RenderClump call.
int g_rendered = 0;
Atomic* CountingRender(Atomic* atomic) {
    ++g_rendered;
    return atomic;
}

TEST_F(ClumpTest, RenderSkipsAtomicsWithoutTheFlagAndAFramelessOneFailsAlone) {
    Clump* clump = TwoAtomicClump(false);
    ForEachClumpAtomic(
        clump,
        [](Atomic* a, void*) {
            // Replacing the callback lets the test count draws without drawing anything.
            a->render = CountingRender;
            return a;
        },
        nullptr);
    g_rendered = 0;
    EXPECT_EQ(RenderClump(clump), clump);
    EXPECT_EQ(g_rendered, 2);
    // Without the render flag nothing is drawn and the clump is returned.
    ForEachClumpAtomic(
        clump,
        [](Atomic* a, void*) {
            // The complement is computed as an int, so it is narrowed back to the width of the
            // flags. Only the render bit is cleared.
            a->object.flags &= static_cast<std::uint8_t>(~kAtomicRender);
            return a;
        },
        nullptr);
    g_rendered = 0;
    EXPECT_EQ(RenderClump(clump), clump);
    EXPECT_EQ(g_rendered, 0);
    // One flagged atomic without a frame: it fails, the other still renders.
    ForEachClumpAtomic(
        clump,
        [](Atomic* a, void*) {
            a->object.flags |= kAtomicRender;
            return a;
        },
        nullptr);
    // The first of the walk is chosen on purpose: the second can only be counted if RenderClump
    // carries on after a failure.
    Atomic* first = ListOwnerAtomic(clump);
    DetachObjectFromFrame(&first->object);
    // Cleared after the detach, while the object still named the frame it was leaving.
    first->object.frame = nullptr;
    g_rendered = 0;
    EXPECT_EQ(RenderClump(clump), nullptr);
    // The null result reports the one failure, yet the remaining atomic has been drawn.
    EXPECT_EQ(g_rendered, 1);
    DestroyClump(clump);
}

TEST_F(ClumpTest, CloneOfAnAtomicWithoutAFrameFailsWithError5AndLeavesNothing) {
    Clump* clump = TwoAtomicClump(false);
    Atomic* first = ListOwnerAtomic(clump);
    DetachObjectFromFrame(&first->object);
    first->object.frame = nullptr;
    // Taken once the source is in its final state, so any extra block afterwards is part of an
    // abandoned copy.
    const std::set<void*> before = LiveBlocks();
    Error();
    EXPECT_EQ(CloneClump(clump), nullptr);
    const EngineError e = Error();
    EXPECT_EQ(e.pluginId, kWorldPluginId);
    EXPECT_EQ(e.code, 5);
    EXPECT_EQ(NewBlocksSince(before), 0u);
    DestroyClump(clump);
}

// Malformed model files: each fails with 0x8000001A and leaves nothing behind.
struct Malformed {
    const char* name;
    // Edits a well-formed file in place to make it the malformed one. The edits assume the output
    // of TwoAtomicClump with its light.
    void (*mend)(Bytes& bytes);
    // The stream's own end-of-data error comes first when bytes run out.
    std::int32_t code = kErrRead;
};

// The source has two frames and two geometries, so valid indices are 0 and 1, and 2 is already
// outside. In the atomic's record the frame index comes first and the geometry index 4 bytes
// later; in the clump's record the atomic count comes first and the light count 4 bytes later.
const Malformed kMalformed[] = {
    {"atomic_frame_index_outside_the_list",
     [](Bytes& b) { SetWord(b, StructBodyOf(b, kChunkAtomic, kAtomicStructBytes), 9); }},
    {"atomic_negative_frame_index",
     [](Bytes& b) { SetWord(b, StructBodyOf(b, kChunkAtomic, kAtomicStructBytes), 0xFFFFFFFFu); }},
    {"atomic_geometry_index_outside_the_list",
     [](Bytes& b) { SetWord(b, StructBodyOf(b, kChunkAtomic, kAtomicStructBytes) + 4, 2); }},
    {"atomic_count_beyond_the_bytes_left",
     [](Bytes& b) { SetWord(b, StructBodyOf(b, kChunkClump, kClumpStructBytes), 0x10000000u); }},
    {"light_count_beyond_the_atomics_read",
     [](Bytes& b) { SetWord(b, StructBodyOf(b, kChunkClump, kClumpStructBytes) + 4, 5); },
     kCoreErrEndOfStream},
    {"light_frame_index_outside_the_list",
     [](Bytes& b) {
         // The light's frame-index struct is the 4-byte struct after the atomics.
         for (std::size_t i = b.size() - 8; i > 0; i -= 4) {
             // A 12-byte header and a one-word body put the next chunk at i + 16. Requiring a
             // light there tells this struct from other 4-byte ones, such as the geometry list's
             // count.
             if (Word(b, i) == kChunkStruct && Word(b, i + 4) == 4 && Word(b, i + 16) == kChunkLight) {
                 // The index sits right after the header, at i + 12; with two frames, 3 is outside
                 // the list.
                 SetWord(b, i + 12, 3);
                 return;
             }
         }
     }},
    {"geometry_count_beyond_the_bytes_left",
     [](Bytes& b) { SetWord(b, StructBodyOf(b, kChunkGeometryList, 4), 0x7FFFFFFFu); }},
    {"truncated_in_the_second_atomic", [](Bytes& b) { b.erase(b.end() - 120, b.end()); },
     kCoreErrEndOfStream},
};

class MalformedClump : public ClumpTest, public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedClump, FailsWithAReadErrorAndLeavesNothing) {
    Clump* source = TwoAtomicClump();
    Bytes bytes = Write(source);
    // The source is gone before the snapshot, so only blocks left by the failed read can show up
    // as new.
    DestroyClump(source);
    ASSERT_FALSE(bytes.empty());
    GetParam().mend(bytes);
    const std::set<void*> before = LiveBlocks();
    Error();
    EXPECT_EQ(Read(bytes), nullptr);
    EXPECT_EQ(Error().code, GetParam().code);
    // Covers whatever was already built when the bad field was reached, such as the frames and
    // geometries read before the atomics.
    EXPECT_EQ(NewBlocksSince(before), 0u);
}

// Names the case in test listings (the default prints the bytes, pointers
// included, which change from build to build).
void PrintTo(const Malformed& m, std::ostream* os) {
    *os << m.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedClump, ::testing::ValuesIn(kMalformed),
                         [](const ::testing::TestParamInfo<Malformed>& info) {
                             // The row's name becomes part of the test's name, so googletest
                             // requires it to be unique and made of letters, digits and
                             // underscores only.
                             return std::string(info.param.name);
                         });

TEST_F(ClumpTest, StructChunkLongerThanItsRecordIsSkipped) {
    Clump* source = TwoAtomicClump(false);
    Bytes bytes = Write(source);
    DestroyClump(source);
    // Grow the first atomic's struct chunk by 8 bytes (and its enclosing chunks).
    const std::size_t body = StructBodyOf(bytes, kChunkAtomic, kAtomicStructBytes);
    ASSERT_GT(body, 0u);
    // The struct's length word lies 8 bytes before its body, and the enclosing atomic chunk's
    // length word 20 bytes before. All three lengths must grow together, or the chunks would no
    // longer nest.
    SetWord(bytes, body - 8, kAtomicStructBytes + 8);
    SetWord(bytes, body - 20, Word(bytes, body - 20) + 8);  // the atomic chunk
    SetWord(bytes, 4, Word(bytes, 4) + 8);                  // the clump chunk
    // The filler goes after the record, so the fields keep their places. It is not zero, and a
    // reader that failed to skip it would take it for the next chunk's header.
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(body + kAtomicStructBytes), 8, 0xAB);
    Clump* clump = Read(bytes);
    ASSERT_NE(clump, nullptr);
    // Finding the second atomic as well shows that reading resumed at the right place after the
    // filler.
    EXPECT_EQ(WalkOrder(clump), (std::vector<std::int32_t>{4, 3}));
    DestroyClump(clump);
}

TEST_F(ClumpTest, AFailedRegistrationFailsTheAttach) {
    // Registrations are refused while an engine is open.
    EXPECT_EQ(AttachWorldPlugin(), 0);
}

// Uses its own session instead of the fixture, because the engine has to be closed inside the test
// before memory can be checked.
TEST(ClumpEngineClose, EngineCloseFreesLeftoverClumpsLightsAndWorlds) {
    {
        testing::EngineSession session;
        ASSERT_TRUE(session.initialised());
        // Has to come before Start, as registrations are refused once the engine is open.
        ASSERT_EQ(AttachWorldPlugin(), 1);
        ASSERT_TRUE(session.Start());
        const EngineBoundingBox box{{100, 100, 100}, {-100, -100, -100}};
        SceneWorld* world = CreateSceneWorld(&box);
        Clump* clump = CreateClump();
        EngineFrame* root = FrameCreate();
        SetClumpFrame(clump, root);
        Light* light = CreateLight(kLightPoint);
        SetLightFrame(light, root);
        AddLightToClump(clump, light);
        Atomic* atomic = CreateAtomic();
        SetAtomicFrame(atomic, root);
        AddAtomicToClump(clump, atomic);
        AddClumpToSceneWorld(world, clump);
        // Lets the sector ties form, so the close has them to free along with the objects.
        SyncDirtyFrames();
        CreateLight(kLightAmbient);  // not in any clump
        CreateAtomic();              // not in any clump
    }
    // Checked outside the block, after the session's destructor has run; nothing was destroyed by
    // hand, so whatever was freed was freed by the close.
    EXPECT_TRUE(testing::CountingMemory::live.empty());
}

}  // namespace
}  // namespace varnok::engine
