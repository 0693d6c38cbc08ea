/*
 * Checks the base behaviour shared by UI elements, using cUI_Poly as the concrete kind. The first
 * tests need no UI session and pin down the id word, which packs kind and id and is the key for
 * the later tree searches. The ElementTest cases then build small trees by hand and follow them
 * through reset, clone, detach and reparenting, where the question is who holds each child and
 * which id word it carries. The last fixture repeats some of the operations on a loaded menu
 * screen, whose elements are shared by the cases of one table and changed by them in turn.
 */
#include "ui/elements/element.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "base/byte_io.h"
#include "engine3d/core/matrix.h"
#include "tests/support/sample_scene_session.h"
#include "tests/support/ui_session.h"
#include "ui/elements/element_id.h"
#include "ui/elements/poly.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene.h"

namespace varnok::ui {
namespace {

using ElementTest = test::UISession;

// Counts live instances, to show which elements a reset or a deletion frees.
class CountedPoly : public cUI_Poly {
public:
    // Shared by the whole test program, so a test sets it to 0 before it starts counting.
    static inline int live = 0;
    CountedPoly() { ++live; }
    ~CountedPoly() override { --live; }
};

// In memory the kind is the low byte and the id the upper 24 bits; in the file the kind is the top
// byte. MakeIdWord(12, 7) gives 7 << 8 | 12 = 0x70C, and rotating that right by 8 bits gives the
// file form 0x0C000007. The third case fills all 24 id bits' worth of hex digits, so a lost or
// swapped byte would show.
TEST(ElementIdWord, RotatesBetweenFileAndMemoryForms) {
    struct Case {
        std::uint32_t memory, file, kind, id;
    };
    const Case cases[] = {
        {0x00000305u, 0x05000003u, 5, 3},
        {0x0000070Cu, 0x0C000007u, 12, 7},
        {0x12345659u, 0x59123456u, 89, 0x123456},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IdWordToFile(c.memory), c.file);
        EXPECT_EQ(IdWordFromFile(c.file), c.memory);
        EXPECT_EQ(IdWordKind(c.memory), c.kind);
        EXPECT_EQ(IdWordId(c.memory), c.id);
        EXPECT_EQ(MakeIdWord(c.kind, c.id), c.memory);
    }
}

// Both halves of the word must hold: a kind above 0 and no higher than 94, and an id other than 0.
// The last case pairs the lowest kind with the largest id, 0xFFFFFF.
TEST(ElementIdWord, ValidReferences) {
    struct Case {
        std::uint32_t word;
        bool valid;
    };
    const Case cases[] = {
        {0x00000105u, true},  {0x0000015Eu, true},  // kind 94
        {0x0000015Fu, false},                       // kind 95
        {0x00000100u, false},                       // kind 0
        {0x00000005u, false},                       // id 0
        {0xFFFFFF01u, true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidElementRef(c.word), c.valid) << std::hex << c.word;
}

// The name comes from the low byte, so a full id word works as well as a bare kind: 0x159 is id 1
// of kind 89, "Poly". Kind 94 is a valid reference and still has no name.
TEST(ElementKinds, NamesAndWidgetKinds) {
    EXPECT_STREQ(GetKindName(0x105), "Menu");
    EXPECT_STREQ(GetKindName(0x159), "Poly");
    EXPECT_STREQ(GetKindName(90), "Tree Menu");
    EXPECT_STREQ(GetKindName(42), "Unknown");
    EXPECT_STREQ(GetKindName(94), "Unknown");
    struct Case {
        std::uint32_t kind;
        bool widget;
    };
    const Case cases[] = {{85, true},  {80, true},  {93, true}, {89, false},
                          {90, false}, {81, false}, {12, false}};
    for (const Case& c : cases) {
        cUI_Poly e;
        // The answer follows the kind in the id word, not the C++ class, so one cUI_Poly can stand
        // in for each kind in the table.
        e.SetIdWord(MakeIdWord(c.kind, 1));
        EXPECT_EQ(e.IsWidgetKind(), c.widget) << c.kind;
    }
}

TEST_F(ElementTest, FreshElementHasItsDefaults) {
    cUI_Poly e;
    EXPECT_EQ(e.GetLayer(), 5);
    for (int bit :
         {flag_a::kClickable, flag_a::kSelectable, flag_a::kVisible, flag_a::kShown, flag_a::kInheritPos,
          flag_a::kInheritAngles, flag_a::kInheritScale, flag_a::kPreload, flag_a::kLocalise, flag_a::kPcsx,
          flag_a::kPcpx, flag_a::kPcpy, flag_a::kMatrixDirty, flag_a::kDataDirty}) {
        EXPECT_TRUE(e.FlagA(bit)) << bit;
    }
    for (int bit : {flag_a::kLocked, flag_a::kInheritColour, flag_a::kPcsy, flag_a::kAlwaysFocusable,
                    flag_a::kDataPresent, flag_a::kGeneralFlag}) {
        EXPECT_FALSE(e.FlagA(bit)) << bit;
    }
    // Bit 0 alone is set; a flag added here with a default of on would change this number.
    EXPECT_EQ(e.FlagsB(), 1u);  // only "not yet drawn"
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e.VertexColour(i), (Colour4{255, 255, 255, 255}));
    EXPECT_EQ(e.srcBlend, 5);
    EXPECT_EQ(e.destBlend, 6);
    EXPECT_EQ(e.filterMode, 1);
    EXPECT_EQ(e.addrMode, 3);
    EXPECT_EQ(e.GetFocusOrder(), -1);
    EXPECT_EQ(e.grouping, -1);
    EXPECT_EQ(e.GetScale(), (Float3{1, 1, 1}));
    ASSERT_NE(e.GetMatrix(), nullptr);
    // Masked first, so that other bits in the matrix flags don't matter; each bit of the mask must
    // be set.
    EXPECT_EQ(e.GetMatrix()->flags & engine::kMatrixFlagsAll, engine::kMatrixFlagsAll);
    EXPECT_EQ(e.GetNavStore().dirtyActionGroup, -1);
}

// Reset deletes the elements below but not the element itself: the live count goes from 3 to 1,
// and only the later delete brings it to 0.
TEST_F(ElementTest, ResetDeletesTheChildrenAndRestoresDefaults) {
    CountedPoly::live = 0;
    auto* parent = new CountedPoly();
    parent->SetIdWord(MakeIdWord(kKindPoly, 1));
    for (std::uint32_t id = 2; id <= 3; ++id) {
        auto* child = new CountedPoly();
        child->SetIdWord(MakeIdWord(kKindPoly, id));
        parent->GetChildren().Append(child);
        // Appending fills the parent's list and this call sets the child's link back to its
        // parent. A hand-built tree needs both, since searches go down the lists and ancestor
        // checks go up the links.
        SetParentLink(*child, parent);
    }
    parent->SetLayer(9);
    parent->SetName("Panel");
    ASSERT_EQ(CountedPoly::live, 3);
    parent->Reset();
    EXPECT_EQ(CountedPoly::live, 1);
    EXPECT_TRUE(parent->GetChildren().IsEmpty());
    EXPECT_EQ(parent->GetLayer(), 5);
    EXPECT_FALSE(parent->HasName());
    EXPECT_EQ(parent->NameHash(), 0u);
    delete parent;
    EXPECT_EQ(CountedPoly::live, 0);
}

TEST_F(ElementTest, CopyPropertiesOntoItselfChangesNothing) {
    cUI_Poly e;
    e.SetIdWord(MakeIdWord(kKindPoly, 7));
    // A clone takes a new serial for its id, so the counter still at 0 shows that copying onto
    // itself took none, and the id stays 7.
    cUI_Element::CopyProperties(e, e);
    EXPECT_EQ(e.IdWord(), MakeIdWord(kKindPoly, 7));
    EXPECT_EQ(System().Resources()->LastSerial(), 0u);
}

// A clone is a deep copy with ids of its own. Names, geometry, colours and the bound field carry
// over, while the general flag, the focus link and the parent do not.
TEST_F(ElementTest, CloneTakesFreshSerialsAndClonesTheChildren) {
    cUI_Poly source;
    source.SetIdWord(MakeIdWord(kKindPoly, 40));
    source.SetName("Panel");
    source.SetPosition({10, 20, 0});
    source.SetWidth(120);
    source.SetVertexColour(2, Colour4{1, 2, 3, 4});
    source.SetFlagA(flag_a::kGeneralFlag, true);
    source.GetNavStore().SetField(12);
    source.GetNavStore().focusLink = 0x305;  // not copied
    for (std::uint32_t id = 41; id <= 42; ++id) {
        auto* child = new cUI_Poly();
        child->SetIdWord(MakeIdWord(kKindPoly, id));
        source.GetChildren().Append(child);
        SetParentLink(*child, &source);
    }
    // Lifts the counter above the hand-picked ids 40 to 42, so the numbers expected below start at
    // 101 and cannot be mistaken for copied ones.
    System().Resources()->RaiseSerial(100);

    std::unique_ptr<cUI_Element> copy(source.Clone());
    ASSERT_NE(copy, nullptr);
    // The copy takes serial 101, then each child clone the next one.
    EXPECT_EQ(copy->IdWord(), MakeIdWord(kKindPoly, 101));
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->Name(), "Panel");
    EXPECT_EQ(copy->GetPosition(), (Float3{10, 20, 0}));
    EXPECT_EQ(copy->GetWidth(), 120);
    EXPECT_EQ(copy->VertexColour(2), (Colour4{1, 2, 3, 4}));
    EXPECT_FALSE(copy->GetGeneralFlag());
    EXPECT_EQ(copy->GetNavStore().GetField(), 12);
    EXPECT_EQ(copy->GetNavStore().focusLink, 0u);
    ASSERT_EQ(copy->GetChildren().Count(), 2);
    // The copy itself used 101, so its two children must hold 102 and 103, in list order.
    std::uint32_t expected = 102;
    for (ElementNode* n = copy->GetChildren().First(); n; n = n->next) {
        EXPECT_EQ(n->item->IdWord(), MakeIdWord(kKindPoly, expected++));
        EXPECT_EQ(n->item->GetParent(), copy.get());
        // The parent id must be the clone's new one; one left over from the source would still
        // point at id 40.
        EXPECT_EQ(n->item->GetParentIdWord(), copy->IdWord());
        EXPECT_NE(n->item, source.GetChildren().First()->item);
    }
    EXPECT_EQ(source.GetChildren().Count(), 2);
}

// The copy does not stay without a name: it gets the kNotDefined text, which its resource name
// then returns too.
TEST_F(ElementTest, CopyOfAnUnnamedElementIsNamedNotDefined) {
    cUI_Poly source;
    source.SetIdWord(MakeIdWord(kKindPoly, 3));
    cUI_Poly copy;
    copy.Assign(source);
    EXPECT_EQ(copy.Name(), kNotDefined);
    EXPECT_STREQ(copy.ResourceName(), kNotDefined);
}

// Builds root > a > b, so that b is two levels down and a search of the direct children alone
// would miss it.
TEST_F(ElementTest, TreeSearchesAndDetach) {
    cUI_Poly root;
    root.SetIdWord(MakeIdWord(kKindPoly, 1));
    auto* a = new cUI_Poly();
    a->SetIdWord(MakeIdWord(kKindPoly, 2));
    auto* b = new cUI_Poly();
    b->SetIdWord(MakeIdWord(kKindPoly, 3));
    b->SetName("Deep");
    // Set to a value that no other element here has, so the search by focus order can only find b.
    b->SetFocusOrder(999);
    ASSERT_NE(root.AttachChild(a, nullptr), nullptr);
    ASSERT_NE(a->AttachChild(b, nullptr), nullptr);
    EXPECT_EQ(b->GetParentIdWord(), a->IdWord());
    EXPECT_TRUE(b->HasAncestorId(root.IdWord()));
    EXPECT_TRUE(b->IsDescendantOfId(root.IdWord()));
    EXPECT_FALSE(a->HasAncestorId(b->IdWord()));
    EXPECT_EQ(root.FindDescendantById(b->IdWord())->item, b);
    EXPECT_EQ(root.FindDescendantByName(b->NameHash())->item, b);
    EXPECT_EQ(root.FindDescendantByFocusOrder(999)->item, b);
    EXPECT_EQ(root.FindChildNodeById(b->IdWord()), nullptr);  // not a direct child
    // A child that is not a valid reference is refused.
    cUI_Poly invalid;
    EXPECT_EQ(root.AttachChild(&invalid, nullptr), nullptr);

    // Called on root although b hangs below a: the search goes through the whole subtree and b is
    // unlinked from its real parent. It is not freed, so the caller must delete it.
    cUI_Element* detached = root.DetachChildById(b->IdWord());
    ASSERT_EQ(detached, b);
    EXPECT_TRUE(a->GetChildren().IsEmpty());
    delete detached;
    // The first delete frees a: keep its id word for the second.
    const auto aId = a->IdWord();
    // Returns 1 when an element was found and deleted, 0 when the id is no longer in the tree.
    EXPECT_EQ(root.DeleteChildById(aId), 1);
    EXPECT_EQ(root.DeleteChildById(aId), 0);
}

// An element is either in the scene's top-level list or under a parent, and SetParent moves it
// between the two. With b under a the list holds 1 element; with b's parent set to null it holds 2
// again.
TEST_F(ElementTest, SetParentRefusesACycle) {
    cUI_Scene scene;
    auto* a = new cUI_Poly();
    a->SetIdWord(MakeIdWord(kKindPoly, 1));
    auto* b = new cUI_Poly();
    b->SetIdWord(MakeIdWord(kKindPoly, 2));
    scene.Elements().Append(a);
    scene.Elements().Append(b);
    b->SetParent(a, &scene, true);
    ASSERT_EQ(b->GetParent(), a);
    a->SetParent(b, &scene, true);  // a would become its own grandchild
    EXPECT_EQ(a->GetParent(), nullptr);
    // The refused call must leave a in the top-level list; taking it out first would leave the
    // pair reachable from nowhere.
    EXPECT_EQ(scene.Elements().Count(), 1);
    b->SetParent(nullptr, &scene, true);
    EXPECT_EQ(scene.Elements().Count(), 2);
    EXPECT_EQ(b->GetParentIdWord(), 0u);
}

// The base operations on the stadium screen of a new game: its "Build"
// button is a child of the screen's menu, and its "LevelChoice" selection
// box is bound to a data field and a dirty-action group.
class SampleElementTest : public test::SampleGameSceneSession {
protected:
    void SetUp() override {
        SampleGameSceneSession::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so without
        // this check the menu would be loaded into a session that was not set up.
        if (IsSkipped() || HasFatalFailure()) return;
        Load("menus\\STADIUMMENU.mnb");
        renderer_.StepFrames(2);
    }
    cUI_Element* Named(const char* name) { return renderer_.Scene().FindElementByName(name); }
};

TEST_F(SampleElementTest, TheBaseOperationsActOnTheScreensElements) {
    ASSERT_NE(Named("Build"), nullptr);
    ASSERT_NE(Named("LevelChoice"), nullptr);
    cUI_Element& build = *Named("Build");
    cUI_Element& choice = *Named("LevelChoice");
    cUI_Element* menu = build.GetParent();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(IdWordKind(menu->IdWord()), 5u);
    ASSERT_EQ(choice.GetNavStore().GetField(), 369);

    // The cases run in order on the same two elements, so each must either undo its changes or
    // leave only what later cases don't rely on. The navigation store, for one, stays reset.
    const struct {
        const char* what;
        std::function<void()> check;
    } cases[] = {
        {"a child has a parent, the top-level menu none",
         [&] {
             EXPECT_TRUE(build.HasParent());
             EXPECT_FALSE(menu->HasParent());
         }},
        {"a vertex colour is written in place, its index taken modulo 4",
         [&] {
             const Colour4 c{10, 20, 30, 40};
             *build.AccessVertexColour(2) = c;
             EXPECT_EQ(build.VertexColour(2), c);
             // Compares addresses, not colours: 6 modulo 4 is 2, so both calls must give the same
             // slot.
             EXPECT_EQ(build.AccessVertexColour(6), build.AccessVertexColour(2));
             EXPECT_NE(build.VertexColour(1), c);
         }},
        {"the general flag is kept, and a copy starts without it",
         [&] {
             build.SetGeneralFlag(true);
             EXPECT_TRUE(build.GetGeneralFlag());
             const std::unique_ptr<cUI_Element> copy(build.Clone());
             ASSERT_NE(copy, nullptr);
             EXPECT_FALSE(copy->GetGeneralFlag());
             build.SetGeneralFlag(false);
             EXPECT_FALSE(build.GetGeneralFlag());
         }},
        {"a reset navigation store drops the binding and the action group",
         [&] {
             // A reference into the element, so the checks below see the reset done in place. The
             // field was asserted to be 369 above, which makes the 0 meaningful.
             cUI_NavStore& store = choice.GetNavStore();
             ASSERT_EQ(store.dirtyActionGroup, 1);
             choice.ResetNavStore();
             EXPECT_EQ(store.GetContext(), 0);
             EXPECT_EQ(store.GetField(), 0);
             EXPECT_EQ(store.dirtyActionGroup, -1);
         }},
        {"an always-focusable box takes the focus while hidden",
         [&] {
             // Hiding the box is what makes it refuse the focus. The always-focusable flag
             // overrides that, and clearing the flag brings the refusal back.
             choice.SetShown(false);
             EXPECT_FALSE(choice.CanTakeFocus());
             choice.SetAlwaysFocusable(true);
             EXPECT_TRUE(choice.IsAlwaysFocusable());
             EXPECT_TRUE(choice.CanTakeFocus());
             choice.SetAlwaysFocusable(false);
             EXPECT_FALSE(choice.CanTakeFocus());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A failed ASSERT inside a lambda leaves only that lambda, so the remaining cases still
        // run; the trace names the one that failed.
        c.check();
    }
}

}  // namespace
}  // namespace varnok::ui
