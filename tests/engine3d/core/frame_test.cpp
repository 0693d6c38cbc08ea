/*
 * Checks the frame hierarchy: dirty flags, world matrices, attached objects, destruction, cloning
 * and reading from streams. The fixture starts an engine session for each test, and BuildHierarchy
 * supplies synchronised frames to change. A change flags the frame and queues its root, and
 * SyncDirtyFrames then works through that queue, so the usual pattern is to change, synchronise
 * and compare. Queued and LiveFrames look into the engine's own lists to show stale links and
 * leaks. TearDown destroys the trees under r_ and o_, so a test that frees or gives away one of
 * those roots has to clear the pointer first.
 */
#include "engine3d/core/frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "tests/engine3d/core/chunk_bytes.h"
#include "tests/engine3d/core/engine_test_support.h"

namespace varnok::engine {
namespace {

using testing::Append32;
using testing::AppendEmptyExtension;
using testing::AppendFloat;
using testing::AppendHeader;
using testing::Bytes;
using testing::EngineSession;
using testing::MemoryReader;
using testing::TakeError;

// Frames still allocated from the frame module's free list.
int LiveFrames() {
    // Counting inside the module shows a leaked frame even when the test holds no pointer to it.
    return testing::UsedEntries(
        static_cast<FrameModuleBlock*>(EngineModuleBlock(g_frameModuleOffset))->freeList);
}

// The roots on the dirty-frame list, front to back.
std::vector<EngineFrame*> Queued() {
    std::vector<EngineFrame*> roots;
    // The list is circular and its head lies in the engine instance, so the walk ends on coming
    // back to the head, and an empty list gives an empty vector.
    EngineListLink* head = &GetEngineInstance()->dirtyFrames;
    for (EngineListLink* link = head->next; link != head; link = link->next) {
        // The link is embedded in the frame, so subtracting the member's offset leads back to the
        // frame that owns it.
        roots.push_back(reinterpret_cast<EngineFrame*>(reinterpret_cast<unsigned char*>(link) -
                                                       offsetof(EngineFrame, dirtyLink)));
    }
    return roots;
}

// An object that records its sync calls.
struct Probe {
    // Has to stay the first member, because CountSync casts the object pointer it receives
    // straight back to a Probe.
    EngineFrameObject head;
    int calls = 0;
};
EngineFrameObject* CountSync(EngineFrameObject* object) {
    ++reinterpret_cast<Probe*>(object)->calls;
    return object;
}
Probe MakeProbe() {
    Probe p{};
    FrameObjectInit(&p.head, 3, CountSync);
    return p;
}

// The members are public because the table lambdas reach them through a FrameTest reference, which
// protected access from a derived test class would not allow.
class FrameTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(session_.Start());
        // Drops any error pending after start-up, so that a later TakeError reports only what the
        // test itself caused.
        TakeError();
    }
    // root R with child C with child G, and a separate root O; all synchronised.
    void BuildHierarchy() {
        r_ = FrameCreate();
        c_ = FrameCreate();
        g_ = FrameCreate();
        o_ = FrameCreate();
        ASSERT_TRUE(r_ && c_ && g_ && o_);
        FrameAddChild(r_, c_);
        FrameAddChild(c_, g_);
        // Starts from a clean state, so the flags and queue entries seen later come only from the
        // test's own calls.
        SyncDirtyFrames();
        ASSERT_TRUE(Queued().empty());
    }
    // Needs no mention of c_ and g_, which go with R's tree. Tests that never build the hierarchy
    // arrive here with null roots, which FrameDestroyTree accepts. The dirty-flag table also calls
    // this by hand between its rows.
    void TearDown() override {
        FrameDestroyTree(r_);
        FrameDestroyTree(o_);
    }

    EngineSession session_;
    EngineFrame* r_ = nullptr;
    EngineFrame* c_ = nullptr;
    EngineFrame* g_ = nullptr;
    EngineFrame* o_ = nullptr;
};

TEST_F(FrameTest, NewFrameIsItsOwnIdentityRoot) {
    EngineFrame* f = FrameCreate();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->root, f);
    EXPECT_EQ(f->parent, nullptr);
    EXPECT_EQ(f->modelling.flags, 0x20003u);
    EXPECT_EQ(f->world.flags, 0x20003u);
    EXPECT_EQ(f->privateFlags, 0);
    EXPECT_EQ(FrameHierarchyNeedsSync(f), 0);
    FrameDestroy(f);
    EXPECT_EQ(LiveFrames(), 0);
    // A null tree counts as success; TearDown depends on that in this very test, where r_ and o_
    // were never set.
    EXPECT_EQ(FrameDestroyTree(nullptr), 1);
}

// How to read the expected bits: a root carries 0x01 and 0x02 for its whole hierarchy, and a
// flagged frame carries 0x04 and 0x08 for itself. In each pair the lower bit stands for matrices
// and the upper one for objects. A marked child therefore shows 0x0C with 0x03 on its root, and a
// marked root shows both, 0x0F.
TEST_F(FrameTest, DirtyFlagsAndTheDirtyList) {
    struct Case {
        const char* name;
        std::function<void(FrameTest&)> act;
        std::vector<int> queued;  // 0 = R, 3 = O
        std::uint8_t bits[4];     // low nibble of R, C, G, O afterwards
    };
    const Case cases[] = {
        {"child_and_grandchild_queue_the_root_once",
         [](FrameTest& t) {
             // Both marks lead to the same root, so R is queued once while C and G each keep their
             // own 0x0C.
             FrameMarkDirty(t.c_);
             FrameMarkDirty(t.g_);
         },
         {0},
         {0x03, 0x0C, 0x0C, 0}},
        {"root_flagged_twice_is_queued_once",
         [](FrameTest& t) {
             FrameMarkDirty(t.r_);
             FrameMarkDirty(t.r_);
         },
         {0},
         {0x0F, 0, 0, 0}},
        {"newest_root_goes_to_the_front",
         [](FrameTest& t) {
             // C lies between G and R but stays 0: a mark touches the frame itself and its root,
             // not the frames on the way up.
             FrameMarkDirty(t.g_);
             FrameMarkDirty(t.o_);
         },
         {3, 0},
         {0x03, 0, 0x0C, 0x0F}},
        {"queued_root_added_as_child_leaves_the_list",
         [](FrameTest& t) {
             // O is first queued as a root of its own. Below G it is no longer a root, so it loses
             // its 0x03 and its place in the list but keeps 0x0C, and R is queued for it.
             FrameMarkDirty(t.o_);
             FrameAddChild(t.g_, t.o_);
         },
         {0},
         {0x03, 0, 0, 0x0C}},
        {"attaching_an_object_flags_its_frame",
         [](FrameTest& t) {
             // The object is detached again at once, yet C and R stay flagged: detaching does not
             // take back what attaching marked.
             static Probe p = MakeProbe();
             AttachObjectToFrame(&p.head, t.c_);
             DetachObjectFromFrame(&p.head);
         },
         {0},
         {0x03, 0x0C, 0, 0}},
        {"world_matrix_on_demand_leaves_the_objects_pending",
         [](FrameTest& t) {
             // The translation sets 0x0C on C and 0x03 on R. Asking for G's world matrix brings
             // the matrices up to date, which removes 0x04 and 0x01. The object bits 0x08 and 0x02
             // remain, and R must stay queued so that the next sync still reaches the objects.
             const EngineVector v{1, 0, 0};
             FrameTranslate(t.c_, &v, kCombinePostConcat);
             FrameGetWorldMatrix(t.g_);
         },
         {0},
         {0x02, 0x08, 0, 0}},
        {"synchronisation_clears_everything",
         [](FrameTest& t) {
             FrameMarkDirty(t.g_);
             FrameMarkDirty(t.o_);
             SyncDirtyFrames();
         },
         {},
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets new frames and destroys them below, so no flag or queue entry carries over
        // to the next row.
        BuildHierarchy();
        c.act(*this);
        EngineFrame* frames[4] = {r_, c_, g_, o_};
        std::vector<EngineFrame*> expected;
        for (int i : c.queued) {
            expected.push_back(frames[i]);
        }
        EXPECT_EQ(Queued(), expected);
        for (int i = 0; i < 4; ++i) {
            // Only the low nibble is compared, since other bits of privateFlags are not part of
            // the dirty state.
            EXPECT_EQ(frames[i]->privateFlags & 0x0F, c.bits[i]) << "frame " << i;
        }
        // In the row that moves O below G, O now belongs to R's tree. Without clearing o_,
        // TearDown would destroy it a second time.
        if (o_->parent) {
            EXPECT_EQ(o_->root, r_);
            o_ = nullptr;  // destroyed with R's tree
        }
        TearDown();
        EXPECT_EQ(LiveFrames(), 0);
        EXPECT_TRUE(Queued().empty());
    }
    // The framework runs TearDown once more after the body, and the last row's frames are already
    // gone.
    r_ = o_ = nullptr;
}

TEST_F(FrameTest, WorldMatricesCombineDownTheHierarchy) {
    BuildHierarchy();
    const EngineVector z{0, 0, 1};
    const EngineVector x1{1, 0, 0};
    const EngineVector y2{0, 2, 0};
    const EngineVector z3{0, 0, 3};
    // Replacing sets the pure rotation, and the post-concatenated translation then acts after it:
    // a point is turned first and shifted second. In the other order the shift would be turned
    // too, and C's origin would land at (-2, 1, 0) instead of (-1, 0, 0).
    FrameRotate(r_, &z, 90.0f, kCombineReplace);
    FrameTranslate(r_, &x1, kCombinePostConcat);
    FrameTranslate(c_, &y2, kCombineReplace);
    FrameTranslate(g_, &z3, kCombineReplace);
    r_->privateFlags |= 0x40;  // a kept bit
    SyncDirtyFrames();
    // By hand: C's origin (0,2,0) turned 90 degrees about z is (-2,0,0), plus (1,0,0).
    EXPECT_NEAR(c_->world.position.x, -1.0f, 1e-5f);
    EXPECT_NEAR(c_->world.position.y, 0.0f, 1e-5f);
    // G's origin (0, 0, 3) becomes (0, 2, 3) in C's parent space, is turned to (-2, 0, 3) and
    // shifted to (-1, 0, 3), so z passes through unchanged.
    EXPECT_NEAR(g_->world.position.z, 3.0f, 1e-5f);
    EXPECT_NEAR(g_->world.position.x, -1.0f, 1e-5f);
    EXPECT_NEAR(g_->world.right.y, 1.0f, 1e-5f);  // x axis turned onto y
    // Synchronising may clear the dirty bits only; resetting the whole byte would lose 0x40.
    EXPECT_EQ(r_->privateFlags, 0x40);
}

TEST_F(FrameTest, WorldMatrixOnDemandRunsNoCallbackButTheNextSyncDoes) {
    BuildHierarchy();
    Probe atRoot = MakeProbe();
    Probe atGrandchild = MakeProbe();
    Probe elsewhere = MakeProbe();
    AttachObjectToFrame(&atRoot.head, r_);
    AttachObjectToFrame(&atGrandchild.head, g_);
    AttachObjectToFrame(&elsewhere.head, o_);
    // Attaching flagged all three frames, so this first sync calls each probe once and leaves a
    // known count to compare with.
    SyncDirtyFrames();
    EXPECT_EQ(atRoot.calls, 1);
    EXPECT_EQ(atGrandchild.calls, 1);
    EXPECT_EQ(elsewhere.calls, 1);

    const EngineVector v{0, 5, 0};
    FrameTranslate(c_, &v, kCombineReplace);
    EXPECT_NEAR(FrameGetWorldMatrix(g_)->position.y, 5.0f, 1e-6f);
    EXPECT_EQ(atGrandchild.calls, 1);
    // Asked about G, the function answers for the whole hierarchy: the matrix bit is gone and the
    // object bit is still set.
    EXPECT_EQ(FrameHierarchyNeedsSync(g_), 0x02);

    // Only the objects are pending: a modelling change made behind the
    // frames' back is not picked up, but every object of the hierarchy is called.
    c_->modelling.position.y = 100.0f;
    SyncDirtyFrames();
    EXPECT_NEAR(g_->world.position.y, 5.0f, 1e-6f);
    EXPECT_EQ(atRoot.calls, 2);
    EXPECT_EQ(atGrandchild.calls, 2);
    // O's hierarchy was not changed after the first sync, so it was not queued and its probe is
    // not called.
    EXPECT_EQ(elsewhere.calls, 1);
    // The probes live on this stack frame and are gone before TearDown runs, so they must leave
    // the frames' object lists first.
    DetachObjectFromFrame(&atRoot.head);
    DetachObjectFromFrame(&atGrandchild.head);
    DetachObjectFromFrame(&elsewhere.head);
}

TEST_F(FrameTest, ReattachingAfterADetachLeavesBothListsWhole) {
    BuildHierarchy();
    Probe p = MakeProbe();
    AttachObjectToFrame(&p.head, c_);
    DetachObjectFromFrame(&p.head);  // the frame word is kept
    EXPECT_EQ(p.head.frame, c_);
    // The object still names C although it is no longer in C's list. Taking it out of a list a
    // second time on the strength of that word could damage the links, so both lists are checked:
    // C's head must point to itself and G's must lead to the probe.
    EXPECT_EQ(AttachObjectToFrame(&p.head, g_), g_);
    EXPECT_EQ(c_->objects.next, &c_->objects);
    EXPECT_EQ(g_->objects.next, &p.head.objectLink);
    // Attaching to null takes the object out of its current list, and the null result here is the
    // requested frame, not an error.
    EXPECT_EQ(AttachObjectToFrame(&p.head, nullptr), nullptr);
    EXPECT_EQ(g_->objects.next, &g_->objects);
}

TEST_F(FrameTest, DestroyingAMiddleFrameMakesItsChildrenRoots) {
    BuildHierarchy();
    const EngineVector v{0, 0, 7};
    FrameTranslate(r_, &v, kCombineReplace);
    SyncDirtyFrames();
    // G has no offset of its own, so the 7 comes from R by way of C.
    EXPECT_NEAR(g_->world.position.z, 7.0f, 1e-6f);
    FrameDestroy(c_);
    EXPECT_EQ(r_->child, nullptr);
    EXPECT_EQ(g_->parent, nullptr);
    EXPECT_EQ(g_->root, g_);
    // This sync can change G only if losing its parent flagged it; otherwise the 7 inherited from
    // R would remain.
    SyncDirtyFrames();
    EXPECT_NEAR(g_->world.position.z, 0.0f, 1e-6f);  // its own modelling matrix now
    // G is now a separate root that TearDown does not know about, so it is destroyed here. Of the
    // four frames built, R and O are left.
    FrameDestroyTree(g_);
    EXPECT_EQ(LiveFrames(), 2);
}

TEST_F(FrameTest, CloneKeepsTheSourceAndReversesTheChildOrderBack) {
    BuildHierarchy();
    EngineFrame* a = FrameCreate();
    EngineFrame* b = FrameCreate();
    const EngineVector va{1, 0, 0};
    const EngineVector vb{2, 0, 0};
    FrameTranslate(a, &va, kCombineReplace);
    FrameTranslate(b, &vb, kCombineReplace);
    FrameAddChild(o_, a);
    // Children are put in at the front, so the source order is b, a. The clone meets b first and a
    // second and also puts each at the front, which gives the copies the order a, b.
    FrameAddChild(o_, b);  // b is now first
    ASSERT_EQ(o_->child, b);

    EngineFrame* copy = FrameCloneHierarchy(o_);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->child, nullptr);
    EXPECT_FLOAT_EQ(copy->child->modelling.position.x, 1.0f);  // A's copy first
    EXPECT_FLOAT_EQ(copy->child->next->modelling.position.x, 2.0f);
    EXPECT_EQ(copy->child->root, copy);
    EXPECT_EQ(a->root, o_);
    // While cloning, the root fields of the source serve as a map to the copies, so the plain
    // clone has to put them back before it returns.
    EXPECT_EQ(b->root, o_);
    EXPECT_EQ(FrameHierarchyNeedsSync(copy), 0x03);

    EngineFrame* mapped = FrameCloneHierarchyMapped(o_);
    ASSERT_NE(mapped, nullptr);
    // The mapped variant leaves that map in place: each source frame's root is its own copy, which
    // is why the copy of a has mapped as its parent. FrameRestoreRoots must run before the source
    // is used as a hierarchy again.
    EXPECT_EQ(o_->root, mapped);
    EXPECT_EQ(a->root->parent, mapped);
    FrameRestoreRoots(o_);
    EXPECT_EQ(a->root, o_);
    FrameDestroyTree(copy);
    FrameDestroyTree(mapped);
}

TEST_F(FrameTest, CloneThatRunsOutOfMemoryLeavesNothingAndRestoresRoots) {
    BuildHierarchy();
    for (int i = 0; i < 60; ++i) {  // more than one free-list block of frames
        EngineFrame* f = FrameCreate();
        ASSERT_NE(f, nullptr);
        FrameAddChild(g_, f);
    }
    // R's tree now holds 63 frames, R, C, G and the 60 added ones, and the clone needs as many
    // again.
    const int before = LiveFrames();
    testing::CountingMemory::failAfter = 0;  // the next block cannot be had
    EXPECT_EQ(FrameCloneHierarchyMapped(r_), nullptr);
    testing::CountingMemory::failAfter = -1;
    EXPECT_EQ(LiveFrames(), before);
    // On success the mapped clone leaves the source roots pointing at copies. After a failure
    // there are no copies to point at, so it must restore them itself, down to the deepest
    // children.
    EXPECT_EQ(g_->child->root, r_);
    EXPECT_EQ(r_->root, r_);
}

// ---- frame lists in streams ----

struct Record {
    float right[3];
    float up[3];
    float at[3];
    float position[3];
    // Index of an earlier record, or -1 for a root.
    std::int32_t parent;
};

constexpr Record kIdentityRoot{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, -1};

Bytes FrameListBytes(std::int32_t count, const std::vector<Record>& records, bool extensions = true,
                     std::uint32_t stamp = testing::kCurrentStamp) {
    Bytes bytes;
    // The length follows the records actually given, not count, so a test can state a count that
    // does not fit the data. A record takes 56 bytes: twelve floats (48), the parent index (4) and
    // one further word (4).
    AppendHeader(bytes, kChunkStruct, static_cast<std::uint32_t>(4 + 56 * records.size()), stamp);
    Append32(bytes, static_cast<std::uint32_t>(count));
    for (const Record& r : records) {
        for (const float* v : {r.right, r.up, r.at, r.position}) {
            for (int i = 0; i < 3; ++i) {
                AppendFloat(bytes, v[i]);
            }
        }
        Append32(bytes, static_cast<std::uint32_t>(r.parent));
        Append32(bytes, 0);
    }
    if (extensions) {
        // The extensions come after the struct chunk, one for each record, and not between the
        // records.
        for (std::size_t i = 0; i < records.size(); ++i) {
            AppendEmptyExtension(bytes);
        }
    }
    return bytes;
}

TEST_F(FrameTest, FrameListBuildsTheHierarchyAndMatrixFlags) {
    Record mirror = kIdentityRoot;
    mirror.right[0] = -1;  // determinant -1
    mirror.parent = 0;
    Record moved = kIdentityRoot;
    moved.position[0] = 1;
    moved.position[1] = 2;
    moved.position[2] = 3;
    moved.parent = 0;
    const Bytes bytes = FrameListBytes(3, {kIdentityRoot, mirror, moved});
    MemoryReader reader(bytes);
    EngineFrameList list{};
    ASSERT_EQ(FrameListStreamRead(reader.get(), &list), &list);
    ASSERT_EQ(list.count, 3);
    EngineFrame** f = list.frames;
    // The identity record gets both low flag bits. The mirrored one gets neither, since its
    // determinant of -1 rules out a plain rotation.
    EXPECT_EQ(f[0]->modelling.flags, 0x3u);
    EXPECT_EQ(f[1]->modelling.flags, 0u);
    EXPECT_EQ(f[1]->parent, f[0]);
    EXPECT_EQ(f[0]->child, f[2]);  // newest child first
    EXPECT_EQ(Queued(), std::vector<EngineFrame*>{f[0]});
    SyncDirtyFrames();
    EXPECT_FLOAT_EQ(f[2]->world.position.z, 3.0f);
    FrameDestroyTree(f[0]);
    // The frames are already gone with their root, so the list has only its own array left to
    // release.
    FrameListDestroy(&list);
    EXPECT_EQ(list.frames, nullptr);
    EXPECT_EQ(LiveFrames(), 0);
}

TEST_F(FrameTest, EmptyFrameListReadsAsNoFrames) {
    const Bytes bytes = FrameListBytes(0, {});
    MemoryReader reader(bytes);
    EngineFrameList list{};
    ASSERT_EQ(FrameListStreamRead(reader.get(), &list), &list);
    EXPECT_EQ(list.count, 0);
    // A count of zero is a valid list without an array, unlike the negative count that is refused
    // below.
    EXPECT_EQ(list.frames, nullptr);
}

TEST_F(FrameTest, BadFrameListsAreRefusedAndLeaveNoFrames) {
    Record child = kIdentityRoot;
    child.parent = 0;
    auto withParent = [](std::int32_t parent) {
        Record r = kIdentityRoot;
        r.parent = parent;
        return r;
    };
    Bytes truncated = FrameListBytes(2, {kIdentityRoot, child}, false);
    // Cuts off the second record's last 20 bytes, its position, parent and final word, while the
    // chunk header still claims the full 116.
    truncated.resize(truncated.size() - 20);
    struct Case {
        const char* name;
        Bytes bytes;
        std::int32_t error;
    };
    // A parent must be -1 or the index of an earlier record, so that it already exists when its
    // child is linked. The count is checked against the chunk length: two records need 4 + 2 x 56
    // = 116 bytes, but one record supplies only 60. With 0x7FFFFFFF the product no longer fits in
    // 32 bits, so the comparison must not wrap round.
    const Case cases[] = {
        {"negative_count", FrameListBytes(-1, {kIdentityRoot}), kErrRead},
        {"count_beyond_the_records", FrameListBytes(2, {kIdentityRoot}), kErrRead},
        {"absurd_count", FrameListBytes(0x7FFFFFFF, {kIdentityRoot}), kErrRead},
        {"parent_is_itself", FrameListBytes(2, {kIdentityRoot, withParent(1)}), kErrRead},
        {"parent_is_a_later_frame", FrameListBytes(3, {kIdentityRoot, withParent(2), kIdentityRoot}),
         kErrRead},
        {"parent_below_minus_one", FrameListBytes(2, {kIdentityRoot, withParent(-2)}), kErrRead},
        {"truncated_record", truncated, kCoreErrEndOfStream},
        {"missing_extensions", FrameListBytes(2, {kIdentityRoot, child}, false), kCoreErrEndOfStream},
        {"old_library_stamp", FrameListBytes(1, {kIdentityRoot}, true, 0x0C02000A), kErrUnsupportedVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryReader reader(c.bytes);
        // The 77 is a marker: a failed read must leave the caller's list as it was.
        EngineFrameList list{nullptr, 77};
        EXPECT_EQ(FrameListStreamRead(reader.get(), &list), nullptr);
        EXPECT_EQ(list.count, 77);
        EXPECT_EQ(TakeError().code, c.error);
        // Frames created before the fault was found have to be released as well.
        EXPECT_EQ(LiveFrames(), 0);
        EXPECT_TRUE(Queued().empty());
    }
}

// Found by the frame-list fuzz target: frame 1 hangs below frame 0 and the
// second extension chunk claims more bytes than there are, so the read fails
// after the hierarchy was linked. Freeing it must not touch a freed frame.
TEST_F(FrameTest, ExtensionFailureAfterLinkingFreesEachFrameOnce) {
    const Bytes bytes{
        0x01, 0x00, 0x00, 0x00, 0x74, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x02, 0x1C, 0x02, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80,
        0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9E, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x0A, 0x00, 0x02, 0x1C, 0x03, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x02, 0x1C,
    };
    MemoryReader reader(bytes);
    EngineFrameList list{nullptr, 77};
    EXPECT_EQ(FrameListStreamRead(reader.get(), &list), nullptr);
    EXPECT_EQ(list.count, 77);
    EXPECT_EQ(LiveFrames(), 0);
    // Linking queues the root, so a failed read must also take it off the dirty list; a link left
    // there would point into a freed frame.
    EXPECT_TRUE(Queued().empty());
}

}  // namespace
}  // namespace varnok::engine
