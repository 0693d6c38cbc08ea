/*
 * Checks what an element derives from its own values and those of its ancestors: scale, angles,
 * colour and visibility on the way up, rebuilds and dirty marks on the way down. Each test builds
 * a small tree through Child, with the root on the stack, then changes one level and reads the
 * result at another. Since inheritance is switched per element by flags, several tests read the
 * same value with a flag on and off.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "tests/support/ui_session.h"
#include "ui/elements/element.h"
#include "ui/elements/poly.h"

namespace varnok::ui {
namespace {

using ElementTransformTest = test::UISession;

// A poly that counts its rebuilds.
class CountingPoly : public cUI_Poly {
public:
    // Counts the call and still does the real rebuild, so the element behaves as an ordinary poly.
    std::int32_t Rebuild(std::int32_t layer) override {
        ++rebuilds;
        return cUI_Poly::Rebuild(layer);
    }
    int rebuilds = 0;
};

// Puts a new element at the end of the parent's list and links it back. The tests never delete the
// returned pointer, as the element belongs to the tree.
CountingPoly* Child(cUI_Element& parent, std::uint32_t id, std::uint32_t kind = kKindPoly) {
    auto* e = new CountingPoly();
    e->SetIdWord(MakeIdWord(kind, id));
    parent.GetChildren().Append(e);
    SetParentLink(*e, &parent);
    return e;
}

// Scaling grows the box about its centre, and the offset is half of that growth: (100 x 2 - 100) /
// 2 = 50 across and (40 x 3 - 40) / 2 = 40 down. Bits 1 and 2 choose the sign in x, bits 4 and 8
// in y; with both x bits set, as in lock 3, bit 1 wins. Lock 9 is 1 + 8 and moves both axes.
TEST_F(ElementTransformTest, SideLockKeepsTheMinEdge) {
    CountingPoly e;
    e.SetWidth(100);
    e.SetHeight(40);
    e.SetScale({2, 3, 1});
    struct Case {
        std::int32_t lock;
        float x, y;
    };
    const Case cases[] = {{0, 0, 0},  {1, 50, 0},  {2, -50, 0}, {3, 50, 0},
                          {4, 0, 40}, {8, 0, -40}, {9, 50, -40}};
    for (const Case& c : cases) {
        e.SetSideLock(c.lock);
        const Float3 a = e.GetAnchorOffset();
        EXPECT_FLOAT_EQ(a.x, c.x) << c.lock;
        EXPECT_FLOAT_EQ(a.y, c.y) << c.lock;
        EXPECT_FLOAT_EQ(a.z, 0.0f) << c.lock;
    }
}

// Sums are reduced by whole turns and keep their sign: 350 + 20 gives 10, while -400 gives -40 and
// not 320.
TEST_F(ElementTransformTest, AddAnglesWrapsWithTheSignOfTheDividend) {
    CountingPoly e;
    e.AddAngles({350, 0, 0});
    e.AddAngles({20, 0, 0});
    EXPECT_FLOAT_EQ(e.AccessAngles()->x, 10.0f);
    CountingPoly f;
    f.AddAngles({-400, 0, 0});
    EXPECT_FLOAT_EQ(f.AccessAngles()->x, -40.0f);
    EXPECT_TRUE(f.FlagA(flag_a::kMatrixDirty));
}

// Each channel is multiplied by the parent's and divided by 255 at every inheriting level, for
// each vertex on its own. The fraction is dropped: 100 x 128 / 255 = 50.2 gives 50.
TEST_F(ElementTransformTest, InheritedColourMultipliesUpTheChain) {
    CountingPoly parent;
    parent.SetIdWord(MakeIdWord(kKindPoly, 1));
    parent.SetAllVertexColours({128, 128, 128, 255});
    CountingPoly* child = Child(parent, 2);
    child->SetAllVertexColours({255, 255, 255, 255});
    EXPECT_EQ(child->GetWorldVertexColour(0), (Colour4{255, 255, 255, 255}));  // not inheriting
    child->SetFlagA(flag_a::kInheritColour, true);
    EXPECT_EQ(child->GetWorldVertexColour(0), (Colour4{128, 128, 128, 255}));
    // The parent's alpha 0 makes the child invisible; a grandchild sees both.
    parent.SetVertexColour(2, {255, 255, 255, 0});
    CountingPoly* grandchild = Child(*child, 3);
    grandchild->SetFlagA(flag_a::kInheritColour, true);
    grandchild->SetAllVertexColours({200, 100, 255, 255});
    EXPECT_EQ(grandchild->GetWorldVertexColour(0), (Colour4{100, 50, 128, 255}));  // 200*128/255 = 100.4
    EXPECT_EQ(grandchild->GetWorldVertexColour(2).a, 0);
    // Only vertex 2 has lost its alpha, and one vertex with alpha left is enough.
    EXPECT_TRUE(grandchild->HasVisibleVertex());
    parent.SetAllVertexColours({255, 255, 255, 0});
    // The grandchild's own alpha is still 255; the inherited 0 alone hides it.
    EXPECT_FALSE(grandchild->HasVisibleVertex());
    EXPECT_TRUE(parent.IsColourDirtyUpChain());
}

// Scales multiply down the tree and angles add up: 3 x 2 = 6 and 0.5 x 4 = 2, so a 10 x 10 child
// measures 60 x 20.
TEST_F(ElementTransformTest, WorldScaleAnglesAndScaledSize) {
    CountingPoly parent;
    parent.SetIdWord(MakeIdWord(kKindPoly, 1));
    parent.SetScale({2, 4, 1});
    *parent.AccessAngles() = {10, 20, 30};
    CountingPoly* child = Child(parent, 2);
    child->SetScale({3, 0.5f, 1});
    child->SetWidth(10);
    child->SetHeight(10);
    *child->AccessAngles() = {1, 2, 3};
    EXPECT_EQ(child->GetWorldScale(false), (Float3{6, 2, 1}));
    EXPECT_EQ(child->GetWorldAngles(), (Float3{11, 22, 33}));
    EXPECT_FLOAT_EQ(child->GetScaledWidth(), 60.0f);
    EXPECT_FLOAT_EQ(child->GetScaledHeight(), 20.0f);
    // Stores a local scale that gives the asked world scale, by dividing by the parent's: 8 / 2 =
    // 4 and 8 / 4 = 2.
    child->SetWorldScale({8, 8, 1});
    EXPECT_EQ(child->GetScale(), (Float3{4, 2, 1}));
    child->SetFlagA(flag_a::kInheritScale, false);
    child->SetFlagA(flag_a::kInheritAngles, false);
    EXPECT_EQ(child->GetWorldScale(false), (Float3{4, 2, 1}));
    // Passing true includes the parent's scale even though the child's inherit flag is now off.
    EXPECT_EQ(child->GetWorldScale(true), (Float3{8, 8, 1}));
    EXPECT_EQ(child->GetWorldAngles(), (Float3{1, 2, 3}));
}

// Hidden by SetShown and hidden by a condition are two separate states. Either one on an ancestor
// reaches the leaf, but neither sets the other, and neither spreads upwards.
TEST_F(ElementTransformTest, ShownChainConditionHiddenAndInheritFlags) {
    CountingPoly top;
    top.SetIdWord(MakeIdWord(kKindPoly, 1));
    CountingPoly* mid = Child(top, 2);
    CountingPoly* leaf = Child(*mid, 3);
    EXPECT_TRUE(leaf->IsShown());
    mid->SetShown(false);
    EXPECT_FALSE(leaf->IsShown());
    EXPECT_TRUE(top.IsShown());
    EXPECT_FALSE(leaf->IsConditionHidden());
    top.SetFlagB(flag_b::kHiddenByCondition, true);
    EXPECT_TRUE(leaf->IsConditionHidden());
    EXPECT_TRUE(leaf->GetInheritFlag(0));
    EXPECT_TRUE(leaf->GetInheritFlag(2));
    EXPECT_FALSE(leaf->GetInheritFlag(3));
    EXPECT_FALSE(leaf->GetInheritFlag(4));
    EXPECT_FALSE(leaf->GetInheritFlag(-1));
}

TEST_F(ElementTransformTest, RebuildTreeOnlyForModeMinusOneAndVisible) {
    CountingPoly top;
    top.SetIdWord(MakeIdWord(kKindPoly, 1));
    CountingPoly* a = Child(top, 2);
    CountingPoly* b = Child(top, 3);
    b->SetFlagA(flag_a::kVisible, false);
    CountingPoly* c = Child(*b, 4);
    top.RebuildTree(0);
    top.RebuildTree(3);
    // Counts never go below 0, so a sum of 0 proves that none of the four was rebuilt by modes 0
    // and 3.
    EXPECT_EQ(top.rebuilds + a->rebuilds + b->rebuilds + c->rebuilds, 0);
    top.RebuildTree(-1);
    EXPECT_EQ(top.rebuilds, 1);
    EXPECT_EQ(a->rebuilds, 1);
    EXPECT_EQ(b->rebuilds, 0);
    EXPECT_EQ(c->rebuilds, 1);  // children of an invisible element still rebuild
}

TEST_F(ElementTransformTest, MarkTreeSetsTheAskedBitsOnTheSubtree) {
    CountingPoly top;
    top.SetIdWord(MakeIdWord(kKindPoly, 1));
    CountingPoly* leaf = Child(*Child(top, 2), 3);
    for (cUI_Element* e : {static_cast<cUI_Element*>(&top), static_cast<cUI_Element*>(leaf)}) {
        // A fresh element starts with its data marked dirty, so the bits are cleared first;
        // otherwise the checks would pass without MarkTree doing anything.
        e->SetFlagA(flag_a::kDataDirty, false);
        e->SetFlagA(flag_a::kRebuildDirty, false);
    }
    top.MarkTree(true, false);
    EXPECT_TRUE(leaf->FlagA(flag_a::kDataDirty));
    EXPECT_FALSE(leaf->FlagA(flag_a::kRebuildDirty));
    top.MarkTree(false, true);
    EXPECT_TRUE(leaf->FlagA(flag_a::kRebuildDirty));
}

// With true, a nearest menu whose focus order is -1 is passed over once, and the next menu up is
// taken whatever its order: grand also has -1 and is still returned. With false the nearest menu
// is the answer.
TEST_F(ElementTransformTest, OwnerMenuSkipsMenusWithoutFocusOrderOnlyAtTheFirstStep) {
    CountingPoly grand;
    grand.SetIdWord(MakeIdWord(kKindMenu, 1));
    grand.SetFocusOrder(-1);
    CountingPoly* menu = Child(grand, 2, kKindMenu);
    menu->SetFocusOrder(-1);
    CountingPoly* item = Child(*menu, 3);
    EXPECT_EQ(item->FindOwnerMenu(true), &grand);
    EXPECT_EQ(item->FindOwnerMenu(false), menu);
    menu->SetFocusOrder(4);
    EXPECT_EQ(item->FindOwnerMenu(true), menu);
    // The search starts at the parent, so a menu is not its own owner and a top-level one has
    // none.
    EXPECT_EQ(grand.FindOwnerMenu(false), nullptr);
}

}  // namespace
}  // namespace varnok::ui
