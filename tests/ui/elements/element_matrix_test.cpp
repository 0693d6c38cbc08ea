/*
 * Checks how elements in a parent and child tree get their place on screen, then how the bounds
 * and events built on that tree behave. A position, angle or scale is local to the parent, and the
 * matrix is a cached result that an update walk over the top-level elements rebuilds when
 * something is marked dirty. Tests that read a matrix therefore set local values first, walk, and
 * then read it. World positions and edges are checked without relying on a walk where possible.
 * The current scene is shared state: it supplies the scroll origin, the screen size and the live
 * mode.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine3d/core/d3d9_im2d.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/matrix.h"
#include "tests/support/ui_menu_session.h"
#include "ui/runtime/trigger_codes.h"

namespace varnok::ui {
namespace {

using test::Panel;

using ElementMatrixTest = test::UIMenuSession;

// Reads the cached matrix, so the result is only as recent as the element's last rebuild.
Float3 Translation(const cUI_Element& e) {
    const engine::EngineMatrix* m = e.GetMatrix();
    return {m->position.x, m->position.y, m->position.z};
}

// Does by hand what drawing would do. A walk leaves the dirty flags set, so without this the next
// walk would rebuild the element again and hide whether it had a reason to.
void ClearDirty(cUI_Element& e) {
    e.SetFlagA(flag_a::kMatrixDirty, false);
    e.SetFlagA(flag_a::kColourDirty, false);
}

// Both variables start at zero for a walk and are passed on from one top element to the next. What
// an earlier tree reports can thus affect later ones, which makes the order of the list
// significant.
void Walk(std::initializer_list<cUI_Element*> tops) {
    std::int32_t colour = 0, matrix = 0;
    for (cUI_Element* e : tops) e->UpdateMatricesTree(colour, matrix);
}

TEST_F(ElementMatrixTest, OneDirtyElementRebuildsEveryLaterElementWithAParent) {
    Panel* a = AddPanel(1, 0, 0);
    Panel* b = AddPanel(2, 100, 0);
    Panel* c = AddPanel(3, 10, 0, 20, 20, b);
    Walk({a, b});
    EXPECT_EQ(Translation(*c), (Float3{110, 0, 0}));
    for (cUI_Element* e :
         {static_cast<cUI_Element*>(a), static_cast<cUI_Element*>(b), static_cast<cUI_Element*>(c)})
        ClearDirty(*e);
    // Moved behind the setters' back: only a rebuild shows it.
    *b->AccessPosition() = {200, 0, 0};
    *c->AccessPosition() = {20, 0, 0};
    Walk({a, b});
    EXPECT_EQ(Translation(*b), (Float3{100, 0, 0}));  // clean, no parent
    EXPECT_EQ(Translation(*c), (Float3{110, 0, 0}));  // clean, and nothing dirty was met
    // a is not related to c, yet marking it is enough to rebuild c, which comes later in the walk
    // and has a parent. b stays at 100, so c becomes 100 + 20 = 120; b's new position would have
    // given 220.
    a->SetFlagA(flag_a::kMatrixDirty, true);
    Walk({a, b});
    EXPECT_EQ(Translation(*b), (Float3{100, 0, 0}));  // still no parent: not rebuilt
    EXPECT_EQ(Translation(*c), (Float3{120, 0, 0}));  // composed with b's old matrix
    EXPECT_EQ(c->GetPosition(), (Float3{20, 0, 0}));
    EXPECT_TRUE(c->FlagA(flag_a::kMatrixDirty));  // the kinds clear it after drawing
}

TEST_F(ElementMatrixTest, ChildrenComposeByTheirInheritFlags) {
    struct Case {
        const char* what;
        bool pos, angles, scale;
        Float3 translation;
        bool matchesWorldPosition;
    };
    // Parent at (100, 50) with scale 2; child at (10, 4).
    const Case cases[] = {
        {"all three", true, true, true, {120, 58, 0}, true},
        // Without angles the parent's scale is applied to the translation
        // twice: once by the scale step, once by the parent matrix.
        {"position and scale", true, false, true, {140, 66, 0}, false},
        {"position only", true, false, false, {120, 58, 0}, true},
        {"scale only", false, false, true, {20, 8, 0}, false},
        {"none", false, false, false, {10, 4, 0}, true},
    };
    for (const Case& c : cases) {
        // Each case builds the same two ids again, so the scene is emptied first.
        Scene().Clear();
        Panel* parent = AddPanel(1, 100, 50);
        parent->SetScale({2, 2, 1});
        Panel* child = AddPanel(2, 10, 4, 20, 20, parent);
        child->SetFlagA(flag_a::kInheritPos, c.pos);
        child->SetFlagA(flag_a::kInheritAngles, c.angles);
        child->SetFlagA(flag_a::kInheritScale, c.scale);
        // Naming the parent is enough, since the walk goes down to its children.
        Walk({parent});
        const Float3 t = Translation(*child);
        EXPECT_FLOAT_EQ(t.x, c.translation.x) << c.what;
        EXPECT_FLOAT_EQ(t.y, c.translation.y) << c.what;
        // Where the composition does not scale twice, the world position the
        // focus search reads agrees with the matrix.
        if (c.matchesWorldPosition) {
            EXPECT_FLOAT_EQ(child->GetWorldPosition(false).x, c.translation.x) << c.what;
            EXPECT_FLOAT_EQ(child->GetWorldPosition(false).y, c.translation.y) << c.what;
        }
    }
}

TEST_F(ElementMatrixTest, WorldPositionFollowsARotatedParentAsTheMatrixDoes) {
    Panel* parent = AddPanel(1, 100, 50);
    *parent->AccessAngles() = {0, 0, 90};
    Panel* child = AddPanel(2, 10, 0, 20, 20, parent);
    Walk({parent});
    const Float3 fromMatrix = Translation(*child);
    const Float3 fromTree = child->GetWorldPosition(false);
    EXPECT_NEAR(fromTree.x, fromMatrix.x, 1e-4);
    EXPECT_NEAR(fromTree.y, fromMatrix.y, 1e-4);
    // A quarter turn moves the child off the parent's x axis by 10.
    EXPECT_NEAR(fromTree.x, 100.0f, 1e-4);
    // The absolute value leaves the direction of the turn open; the comparison with the matrix
    // above is what ties the two calculations to the same direction.
    EXPECT_NEAR(std::abs(fromTree.y - 50.0f), 10.0f, 1e-4);
}

TEST_F(ElementMatrixTest, AddAnglesTurnsTheMatrixAtOnceAndKeepsItsPlace) {
    // A quarter turn about z added to a built element: its matrix turns
    // before any rebuild, as a twin rebuilt with the same angles shows, and
    // its translation stays.
    Panel* turned = AddPanel(1, 100, 50);
    Panel* twin = AddPanel(2, 100, 50);
    Walk({turned});
    ClearDirty(*turned);
    turned->AddAngles({0, 0, 90});
    *twin->AccessAngles() = {0, 0, 90};
    // Only the twin is walked. Walking the other panel too would rebuild it and hide whether
    // AddAngles had changed its matrix by itself.
    Walk({twin});
    const engine::EngineMatrix& m = *turned->GetMatrix();
    const engine::EngineMatrix& t = *twin->GetMatrix();
    // Without these two checks the comparison below would also pass if neither panel had turned.
    EXPECT_NEAR(m.right.x, 0.0f, 1e-5);
    EXPECT_NEAR(std::abs(m.right.y), 1.0f, 1e-5);
    auto same = [](const engine::EngineVector& a, const engine::EngineVector& b, const char* row) {
        EXPECT_NEAR(a.x, b.x, 1e-5) << row;
        EXPECT_NEAR(a.y, b.y, 1e-5) << row;
        EXPECT_NEAR(a.z, b.z, 1e-5) << row;
    };
    same(m.right, t.right, "right");
    same(m.up, t.up, "up");
    same(m.at, t.at, "at");
    EXPECT_EQ(Translation(*turned), Translation(*twin));
    // The stored angles change along with the matrix, so a later rebuild arrives at the same
    // orientation.
    EXPECT_EQ(*turned->AccessAngles(), (Float3{0, 0, 90}));
}

TEST_F(ElementMatrixTest, WorldSettersUseTheParentAndTheSceneOrigin) {
    Panel* top = AddPanel(1, 0, 0);
    Scene().scrollOffset = {5, 5, 0};
    // For an element without a parent, true adds the scroll offset: 10 + 5 = 15 and 20 + 5 = 25.
    // With false the point is stored as given.
    top->SetWorldPosition({10, 20, 0}, true);
    EXPECT_EQ(top->GetPosition(), (Float3{15, 25, 0}));
    top->SetWorldPosition({10, 20, 0}, false);
    EXPECT_EQ(top->GetPosition(), (Float3{10, 20, 0}));
    top->SetScale({2, 4, 1});
    Panel* child = AddPanel(2, 0, 0, 20, 20, top);
    // The offset (5, 5) is not added for a child, even with true: (30 - 10) / 2 = 10 and (40 - 20)
    // / 4 = 5.
    child->SetWorldPosition({30, 40, 0}, true);  // (point - parent) / parent scale
    EXPECT_EQ(child->GetPosition(), (Float3{10, 5, 0}));
    // The step is in world units and is divided by the parent's scale: 10 + 4 / 2 = 12 and 5 + 8 /
    // 4 = 7.
    child->AddPosition({4, 8, 0});
    EXPECT_EQ(child->GetPosition(), (Float3{12, 7, 0}));
    *top->AccessAngles() = {0, 0, 30};
    // The parent's angles are subtracted, so 45 - 30 leaves 15 as the local angle.
    child->SetWorldAngles({0, 0, 45});
    EXPECT_EQ(*child->AccessAngles(), (Float3{0, 0, 15}));
    // Without a current scene the world-space setters do nothing.
    System().SetCurrentScene(nullptr);
    child->SetWorldPosition({0, 0, 0}, false);
    child->AddPosition({1, 1, 1});
    child->SetWorldAngles({1, 2, 3});
    EXPECT_EQ(child->GetPosition(), (Float3{12, 7, 0}));
    EXPECT_EQ(*child->AccessAngles(), (Float3{0, 0, 15}));
}

// The position is the element's centre, so each edge lies half the scaled size away: 40 x 2 / 2 =
// 40 gives 60..140, and 20 x 2 / 2 = 20 gives 30..70. No walk is made, so the edges must be right
// without one.
TEST_F(ElementMatrixTest, EdgesComeFromTheWorldPositionAndScaledSize) {
    Panel* e = AddPanel(1, 100, 50, 40, 20);
    e->SetScale({2, 2, 1});
    EXPECT_FLOAT_EQ(e->GetMinX(), 60.0f);
    EXPECT_FLOAT_EQ(e->GetMaxX(), 140.0f);
    EXPECT_FLOAT_EQ(e->GetMinY(), 30.0f);
    EXPECT_FLOAT_EQ(e->GetMaxY(), 70.0f);
    Float3 a{}, b{};
    // The two points run from the lower to the higher coordinate along the edge: left to right
    // here, and from minimum to maximum y for the x edge below.
    e->GetMaxYEdge(&a, &b);
    EXPECT_EQ(a, (Float3{60, 70, 0}));
    EXPECT_EQ(b, (Float3{140, 70, 0}));
    e->GetMinXEdge(&a, &b);
    EXPECT_EQ(a, (Float3{60, 30, 0}));
    EXPECT_EQ(b, (Float3{60, 70, 0}));
}

TEST_F(ElementMatrixTest, SettingTheCurrentParentAgainDoesNothing) {
    Panel* parent = AddPanel(1, 0, 0);
    Panel* child = AddPanel(2, 0, 0, 20, 20, parent);
    cUI_Scene other;
    // A different scene is passed on purpose. It stays empty and the child is listed once, which
    // shows that the call stops as soon as it sees the same parent.
    child->SetParent(parent, &other, true);
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(parent->GetChildren().Count(), 1);
    EXPECT_EQ(other.Elements().Count(), 0);
}

TEST_F(ElementMatrixTest, MovingWithoutKeepingLocalValuesKeepsTheScreenPlace) {
    Panel* parent = AddPanel(1, 100, 50);
    parent->SetScale({2, 2, 1});
    Panel* child = AddPanel(2, 10, 4, 20, 20, parent);
    // With false as the last argument the local values are recalculated. Detaching gives 100 + 10
    // x 2 = 120, 50 + 4 x 2 = 58 and scale 1 x 2 = 2. The scene then lists two elements, because
    // it counts only those without a parent.
    child->SetParent(nullptr, &Scene(), false);
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->GetPosition(), (Float3{120, 58, 0}));
    EXPECT_EQ(child->GetScale(), (Float3{2, 2, 1}));
    EXPECT_EQ(Scene().Elements().Count(), 2);
    // The same calculation backwards: (120 - 100) / 2 = 10, (58 - 50) / 2 = 4 and 2 / 2 = 1.
    child->SetParent(parent, &Scene(), false);
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(child->GetPosition(), (Float3{10, 4, 0}));
    EXPECT_EQ(child->GetScale(), (Float3{1, 1, 1}));
    EXPECT_EQ(Scene().Elements().Count(), 1);
}

struct Line {
    float x0, y0, x1, y1;
    std::uint32_t colour;
};
// Global because the device's line callback is a plain function with no argument for a test's own
// data. A test has to clear it before drawing.
std::vector<Line> g_lines;
// a and b are indices into v. The coordinates are copied, so the recorded lines don't depend on
// the vertex array after the call.
std::int32_t RecordLine(engine::Im2DVertex* v, std::int32_t, std::int32_t a, std::int32_t b) {
    g_lines.push_back({v[a].x, v[a].y, v[b].x, v[b].y, v[a].colour});
    return 1;
}

TEST_F(ElementMatrixTest, BoundsAreFourSidesAndTwoDiagonalsOutsideLiveMode) {
    engine::EngineInstance* instance = engine::GetEngineInstance();
    const auto saved = instance->device.im2DLine;
    instance->device.im2DLine = RecordLine;
    g_lines.clear();
    // At 640 x 512 one UI unit is one pixel, so the expected corners follow directly: 100 ± 20 and
    // 50 ± 10.
    Scene().screenWidth = 640;
    Scene().screenHeight = 512;
    Panel* e = AddPanel(1, 100, 50, 40, 20);
    Walk({e});
    EXPECT_EQ(e->DrawBounds(), 0);  // the scene is live
    EXPECT_TRUE(g_lines.empty());
    Scene().mode = 0;
    // The return value is the number of lines drawn.
    EXPECT_EQ(e->DrawBounds(), 6);
    // The order matters, since lines are compared by index: the four sides go round from the top
    // left corner, then come the diagonals.
    const std::vector<std::vector<float>> expected = {{80, 40, 120, 40}, {120, 40, 120, 60},
                                                      {120, 60, 80, 60}, {80, 60, 80, 40},
                                                      {80, 40, 120, 60}, {120, 40, 80, 60}};
    ASSERT_EQ(g_lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((std::vector<float>{g_lines[i].x0, g_lines[i].y0, g_lines[i].x1, g_lines[i].y1}),
                  expected[i])
            << i;
        EXPECT_EQ(g_lines[i].colour, 0xFF800080u);
    }
    // On a screen twice the virtual size the lines are twice as far out.
    g_lines.clear();
    Scene().screenWidth = 1280;
    Scene().screenHeight = 1024;
    e->DrawBounds();
    EXPECT_EQ((std::vector<float>{g_lines[0].x0, g_lines[0].y0, g_lines[0].x1}),
              (std::vector<float>{160, 80, 240}));
    instance->device.im2DLine = saved;
}

// Parent and child each get their own event. Starting is checked on the child and stopping on the
// parent, so the two checks together cover both levels of the tree.
TEST_F(ElementMatrixTest, TriggerEventRewindsAndSwitchesOverTheTree) {
    Panel* parent = AddPanel(1, 0, 0);
    Panel* child = AddPanel(2, 0, 0, 20, 20, parent);
    for (Panel* p : {parent, child}) {
        auto* event = new cUI_Event();
        event->triggerCode = 538;
        p->EnsureEventSystem().AddEvent(event, p);
    }
    // A code with no matching event returns null and is not an error.
    EXPECT_EQ(parent->TriggerEvent(99, true), nullptr);
    // Time 5 gives the rewind something to undo: starting the event must bring the timeline back
    // to 0, not continue from 5.
    child->EventSystem()->Find(kTriggerReEntry)->timeline.SetTime(5);
    parent->TriggerEventTree(kTriggerReEntry, true);
    EXPECT_TRUE(child->EventSystem()->Find(kTriggerReEntry)->IsRunning());
    EXPECT_FLOAT_EQ(child->EventSystem()->Find(kTriggerReEntry)->timeline.current, 0.0f);
    parent->TriggerEventTree(kTriggerReEntry, false);
    EXPECT_FALSE(parent->EventSystem()->Find(kTriggerReEntry)->IsRunning());
}

}  // namespace
}  // namespace varnok::ui
