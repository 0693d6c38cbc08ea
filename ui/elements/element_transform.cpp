// Element transforms, colour inheritance and the tree walks of the base element.
#include <cstdint>

#include "engine3d/core/d3d9_im2d.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/vector.h"
#include "ui/elements/element.h"
#include "ui/runtime/render_state_cache.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

bool cUI_Element::GetInheritFlag(std::int32_t n) const {
    // The four inherit bits must stay consecutive from kInheritPos, because n is simply added to
    // it.
    if (n < 0 || n > 3) return false;
    return FlagA(flag_a::kInheritPos + n);
}

bool cUI_Element::IsShown() const {
    for (const cUI_Element* e = this; e; e = e->GetParent()) {
        if (!e->FlagA(flag_a::kShown)) return false;
    }
    return true;
}

bool cUI_Element::IsConditionHidden() const {
    for (const cUI_Element* e = this; e; e = e->GetParent()) {
        // One hidden ancestor is enough here, whereas IsShown needs kShown on the element and on
        // all its ancestors.
        if (e->FlagB(flag_b::kHiddenByCondition)) return true;
    }
    return false;
}

bool cUI_Element::IsColourDirtyUpChain() const {
    for (const cUI_Element* e = this; e; e = e->GetParent()) {
        // The dirty test comes before the inherit test, so an element's own change counts even if
        // it inherits nothing. A dirty ancestor counts only while each link below it inherits
        // colour.
        if (e->FlagA(flag_a::kColourDirty)) return true;
        if (!e->FlagA(flag_a::kInheritColour)) return false;
    }
    return false;
}

// Scaling works about the centre, so this offset holds the locked side still. With width 100 and x
// scale 2, bit 1 gives 100 - 50 = 50: the low x side lies at 50 - 100 = -50, where it was
// unscaled. Bit 2 gives -50 and holds the high side. Bits 4 and 8 do the same for y; if both bits
// of a pair are set, the lower one wins.
Float3 cUI_Element::GetAnchorOffset() const {
    const std::int32_t lock = SideLock();
    if (lock == 0) return {};
    const float w = GetWidth(), h = GetHeight();
    const Float3 s = GetScale();
    Float3 out{};
    if (lock & 1) {
        out.x = s.x * w / 2 - w / 2;
    } else if (lock & 2) {
        out.x = w / 2 - s.x * w / 2;
    }
    if (lock & 4) {
        out.y = s.y * h / 2 - h / 2;
    } else if (lock & 8) {
        out.y = h / 2 - s.y * h / 2;
    }
    return out;
}

// force overrides the inherit flag of this element only. The recursion passes false, so the
// ancestors follow their own flags.
Float3 cUI_Element::GetWorldScale(bool force) const {
    const Float3 own = GetScale();
    const cUI_Element* parent = GetParent();
    if (!parent || !(force || FlagA(flag_a::kInheritScale))) return own;
    const Float3 p = parent->GetWorldScale(false);
    return {own.x * p.x, own.y * p.y, own.z * p.z};
}

// Angles add up per axis and are not wrapped: 350 under a parent at 20 gives 370.
Float3 cUI_Element::GetWorldAngles() const {
    const Float3 own = angles_;
    const cUI_Element* parent = GetParent();
    if (!parent || !FlagA(flag_a::kInheritAngles)) return own;
    const Float3 p = parent->GetWorldAngles();
    return {own.x + p.x, own.y + p.y, own.z + p.z};
}

void cUI_Element::SetWorldScale(Float3 scale) {
    const cUI_Element* parent = GetParent();
    if (parent && FlagA(flag_a::kInheritScale)) {
        // Undoes the multiplication in GetWorldScale: a wanted scale of 3 under a parent at 2
        // stores 1.5. The parent's world scale must be nonzero on each axis.
        const Float3 p = parent->GetWorldScale(false);
        scale = {scale.x / p.x, scale.y / p.y, scale.z / p.z};
    }
    SetScale(scale);
}

void cUI_Element::AddAngles(Float3 delta) {
    auto add = [](float angle, float d) {
        // Both terms lose their fraction before the sum, so 10.7 plus 5.6 gives 15. The remainder
        // keeps its sign: -350 plus -20 gives -10, not 350.
        return static_cast<float>((static_cast<std::int32_t>(angle) + static_cast<std::int32_t>(d)) % 360);
    };
    // The matrix's rotation follows at once, not only at the next rebuild.
    SetRotation(add(angles_.x, delta.x), add(angles_.y, delta.y), add(angles_.z, delta.z));
}

Colour4 cUI_Element::GetWorldVertexColour(std::int32_t index) const {
    const Colour4& own = VertexColour(index);
    if (!GetParent() || !FlagA(flag_a::kInheritColour)) return own;
    float r = own.r / 255.0f, g = own.g / 255.0f, b = own.b / 255.0f, a = own.a / 255.0f;
    const cUI_Element* used = this;
    // The flag tested belongs to the element just counted, so the first ancestor that does not
    // inherit still contributes its colour before the loop ends.
    while (used->FlagA(flag_a::kInheritColour) && used->GetParent()) {
        used = used->GetParent();
        const Colour4& c = used->VertexColour(index);
        r *= c.r / 255.0f;
        g *= c.g / 255.0f;
        b *= c.b / 255.0f;
        a *= c.a / 255.0f;
    }
    auto byte = [](float v) {
        // Adding 0.5 rounds to the nearest step. Two factors of 128 give about 0.252, which is
        // 64.25 of 255 and is stored as 64.
        return static_cast<std::uint8_t>(static_cast<std::int32_t>(v * 255.0f + 0.5f));
    };
    return {byte(r), byte(g), byte(b), byte(a)};
}

bool cUI_Element::HasVisibleVertex() const {
    for (std::int32_t i = 0; i < 4; ++i) {
        // Tests the inherited colour, so a parent with zero alpha hides the element. Rounding
        // counts too: alphas of 10 and 10 multiply to 0.39 of 255, which becomes 0.
        if (GetWorldVertexColour(i).a != 0) return true;
    }
    return false;
}

void cUI_Element::MarkTree(bool data, bool rebuild) {
    if (data) SetFlagA(flag_a::kDataDirty, true);
    if (rebuild) SetFlagA(flag_a::kRebuildDirty, true);
    for (ElementNode* n = children_.First(); n; n = n->next) n->item->MarkTree(data, rebuild);
}

void cUI_Element::RebuildTree(std::int32_t mode) {
    if (mode != -1) return;
    // An element without kVisible skips only its own rebuild; its children are still visited.
    if (FlagA(flag_a::kVisible)) Rebuild(-1);
    for (ElementNode* n = children_.First(); n; n = n->next) n->item->RebuildTree(-1);
}

namespace {

constexpr engine::EngineVector kAxisX{1, 0, 0};
constexpr engine::EngineVector kAxisY{0, 1, 0};
constexpr engine::EngineVector kAxisZ{0, 0, 1};

engine::EngineVector Vec(Float3 v) {
    return {v.x, v.y, v.z};
}

}  // namespace

// Builds the local matrix from angles, scale and position, then joins it to the parent's as the
// inherit flags ask. Nonzero counters mean that something visited earlier, or this element, has
// changed. The dirty flags are raised here but not cleared.
std::int32_t cUI_Element::UpdateMatrix(std::int32_t colourCounter, std::int32_t matrixCounter,
                                       const engine::EngineMatrix* parentMatrix) {
    engine::EngineMatrix* m = GetMatrix();
    if (!m) return 1;
    cUI_System* system = cUI_System::Instance();
    if (system && system->frameRebuild != 0) SetFlagA(flag_a::kMatrixDirty, true);
    if (!FlagA(flag_a::kColourDirty) && parentMatrix && colourCounter != 0 && FlagA(flag_a::kInheritColour)) {
        SetFlagA(flag_a::kColourDirty, true);
    }
    if (!FlagA(flag_a::kMatrixDirty)) {
        // A clean matrix is kept unless there is a parent matrix and the walk has already met a
        // change.
        if (!(parentMatrix && matrixCounter != 0)) return 1;
        SetFlagA(flag_a::kMatrixDirty, true);
    }
    const Float3 a = *AccessAngles();
    if (Kind() == kKindLight) {
        // The first rotation replaces the old contents, so it has to come first. Lights multiply
        // their axes in a different order from other elements, and swapping the orders changes the
        // result whenever more than one angle is set.
        engine::MatrixRotateAboutAxis(m, &kAxisZ, a.z, engine::kCombineReplace);
        engine::MatrixRotateAboutAxis(m, &kAxisX, a.x, engine::kCombinePreConcat);
        engine::MatrixRotateAboutAxis(m, &kAxisY, a.y, engine::kCombinePreConcat);
    } else {
        engine::MatrixRotateAboutAxis(m, &kAxisY, a.y, engine::kCombineReplace);
        engine::MatrixRotateAboutAxis(m, &kAxisX, a.x, engine::kCombinePreConcat);
        engine::MatrixRotateAboutAxis(m, &kAxisZ, a.z, engine::kCombinePreConcat);
    }
    const engine::EngineVector scale = Vec(GetScale());
    engine::MatrixScale(m, &scale, engine::kCombinePreConcat);
    const Float3 p = GetPosition();
    const Float3 anchor = GetAnchorOffset();
    // Written after rotation and scale, so neither of them moves the position. The direct write is
    // why the matrix is then marked modified.
    m->position = {p.x + anchor.x, p.y + anchor.y, p.z + anchor.z};
    engine::MatrixMarkModified(m);

    const bool pos = FlagA(flag_a::kInheritPos);
    const bool ang = FlagA(flag_a::kInheritAngles);
    const bool scl = FlagA(flag_a::kInheritScale);
    if (!parentMatrix || !(pos || ang || scl)) return 1;
    if (pos && ang && scl) {
        engine::MatrixTransform(m, parentMatrix, engine::kCombinePostConcat);
    } else if (ang) {
        // The parent's matrix must stay as it is, so the parts not inherited are removed from a
        // copy: the position is zeroed, and orthonormalising takes out the scale.
        engine::EngineMatrix copy = *parentMatrix;
        if (!pos) copy.position = {0, 0, 0};
        if (!scl) engine::MatrixOrthonormalise(&copy, &copy);
        engine::MatrixMarkModified(&copy);
        engine::MatrixTransform(m, &copy, engine::kCombinePostConcat);
    } else {
        if (scl && GetParent()) {
            const engine::EngineVector ps = Vec(GetParent()->GetWorldScale(false));
            engine::MatrixScale(m, &ps, engine::kCombinePostConcat);
        }
        if (pos) {
            // The input is copied because the transform writes its result into the same position.
            // The element follows the parent's movement without taking on its rotation.
            const engine::EngineVector t = m->position;
            engine::TransformPointByMatrix(&m->position, &t, parentMatrix);
        }
    }
    return 1;
}

// The counters are shared by reference and not lowered on the way, so a change also reaches
// elements visited later, siblings included. They are raised before UpdateMatrix, which therefore
// sees this element's own change.
void cUI_Element::UpdateMatricesTree(std::int32_t& colourCounter, std::int32_t& matrixCounter) {
    const engine::EngineMatrix* parentMatrix = GetParent() ? GetParent()->GetMatrix() : nullptr;
    if (FlagA(flag_a::kMatrixDirty)) ++matrixCounter;
    if (IsColourDirtyUpChain()) ++colourCounter;
    UpdateMatrix(colourCounter, matrixCounter, parentMatrix);
    for (ElementNode* n = GetChildren().First(); n; n = n->next)
        n->item->UpdateMatricesTree(colourCounter, matrixCounter);
}

// Computed from stored values, not from the matrices, so it does not depend on a matrix update.
// force again applies to this element only.
Float3 cUI_Element::GetWorldPosition(bool force) const {
    const Float3 p = GetPosition();
    const Float3 a = GetAnchorOffset();
    const cUI_Element* parent = GetParent();
    if (!parent || !(force || FlagA(flag_a::kInheritPos))) return {p.x + a.x, p.y + a.y, p.z + a.z};
    const Float3 ps = parent->GetWorldScale(false);
    // The parent's scale stretches the position but not the anchor offset: position 10, scale 2
    // and offset 5 give 25.
    const engine::EngineVector local{p.x * ps.x + a.x, p.y * ps.y + a.y, p.z * ps.z + a.z};
    const Float3 pa = parent->GetWorldAngles();
    engine::EngineMatrix rotation = engine::MatrixIdentity();
    engine::MatrixRotateAboutAxis(&rotation, &kAxisZ, pa.z, engine::kCombineReplace);
    engine::MatrixRotateAboutAxis(&rotation, &kAxisX, pa.x, engine::kCombinePreConcat);
    engine::MatrixRotateAboutAxis(&rotation, &kAxisY, pa.y, engine::kCombinePreConcat);
    engine::EngineVector turned{};
    engine::TransformPointByMatrix(&turned, &local, &rotation);
    const Float3 pw = parent->GetWorldPosition(false);
    return {pw.x + turned.x, pw.y + turned.y, pw.z + turned.z};
}

void cUI_Element::SetWorldPosition(Float3 point, bool addSceneOrigin) {
    // Without a current scene nothing changes, not even the dirty flag.
    cUI_Scene* scene = CurrentUIScene();
    if (!scene) return;
    SetFlagA(flag_a::kMatrixDirty, true);
    const Float3 a = GetAnchorOffset();
    // The inverse of GetWorldPosition: an element that does not inherit its
    // parent's position stands on the screen itself.
    const cUI_Element* parent = GetParent();
    if (parent && FlagA(flag_a::kInheritPos)) {
        const Float3 pw = parent->GetWorldPosition(false);
        const Float3 ps = parent->GetWorldScale(false);
        SetPosition(
            {(point.x - pw.x) / ps.x - a.x, (point.y - pw.y) / ps.y - a.y, (point.z - pw.z) / ps.z - a.z});
        return;
    }
    Float3 p{point.x - a.x, point.y - a.y, point.z - a.z};
    // Only elements placed without their parent reach this point, so the scroll offset is not
    // added for those that inherit position.
    if (addSceneOrigin)
        p = {p.x + scene->scrollOffset.x, p.y + scene->scrollOffset.y, p.z + scene->scrollOffset.z};
    SetPosition(p);
}

void cUI_Element::AddPosition(Float3 delta) {
    if (!CurrentUIScene()) return;
    const Float3 p = GetPosition();
    if (const cUI_Element* parent = GetParent()) {
        const Float3 ps = parent->GetWorldScale(false);
        // The delta is in world units: 10 under a parent scaled by 2 moves the stored position by
        // 5.
        SetPosition({p.x + delta.x / ps.x, p.y + delta.y / ps.y, p.z + delta.z / ps.z});
    } else {
        SetPosition({p.x + delta.x, p.y + delta.y, p.z + delta.z});
    }
}

void cUI_Element::SetWorldAngles(Float3 angles) {
    if (!CurrentUIScene()) return;
    SetFlagA(flag_a::kMatrixDirty, true);
    const cUI_Element* parent = GetParent();
    if (parent && FlagA(flag_a::kInheritAngles)) {
        const Float3 pa = parent->GetWorldAngles();
        angles = {angles.x - pa.x, angles.y - pa.y, angles.z - pa.z};
    }
    *AccessAngles() = angles;
}

// Stores the angles as given, without wrapping. The matrix keeps its old rotation until the next
// update; SetRotation changes it at once.
void cUI_Element::SetAnglesXYZ(float x, float y, float z) {
    *AccessAngles() = {x, y, z};
    SetFlagA(flag_a::kMatrixDirty, true);
}

void cUI_Element::SetRotation(float x, float y, float z) {
    // The angles are stored first because GetWorldAngles reads them. If no matrix can be created,
    // they remain stored with the dirty flag raised, so a later UpdateMatrix still applies them.
    SetAnglesXYZ(x, y, z);
    const Float3 w = GetWorldAngles();
    engine::EngineMatrix* m = engine::MatrixCreate();
    if (!m) return;
    // Z, then X and Y post-concatenated, is the same product as Y, then X and Z pre-concatenated,
    // which UpdateMatrix uses for elements other than lights.
    engine::MatrixRotateAboutAxis(m, &kAxisZ, w.z, engine::kCombineReplace);
    engine::MatrixRotateAboutAxis(m, &kAxisX, w.x, engine::kCombinePostConcat);
    engine::MatrixRotateAboutAxis(m, &kAxisY, w.y, engine::kCombinePostConcat);
    SetRotationMatrix(*m);
    engine::MatrixDestroy(m);
}

void cUI_Element::SetRotationMatrix(const engine::EngineMatrix& source) {
    engine::EngineMatrix* m = GetMatrix();
    if (!m) return;
    // The assignment below overwrites the whole matrix, so the position is saved and put back.
    const engine::EngineVector keep = m->position;
    *m = source;
    m->position = keep;
    const engine::EngineVector scale = Vec(GetScale());
    engine::MatrixScale(m, &scale, engine::kCombinePostConcat);
}

// The four limits describe an upright box around the world position; the element's angles do not
// widen it.
float cUI_Element::GetMinX() const {
    return GetWorldPosition(false).x - GetScaledWidth() / 2;
}
float cUI_Element::GetMaxX() const {
    return GetWorldPosition(false).x + GetScaledWidth() / 2;
}
float cUI_Element::GetMinY() const {
    return GetWorldPosition(false).y - GetScaledHeight() / 2;
}
float cUI_Element::GetMaxY() const {
    return GetWorldPosition(false).y + GetScaledHeight() / 2;
}

// Each edge getter gives the end with the lower coordinate first, with z at 0.
void cUI_Element::GetMinXEdge(Float3* a, Float3* b) const {
    *a = {GetMinX(), GetMinY(), 0};
    *b = {GetMinX(), GetMaxY(), 0};
}

void cUI_Element::GetMaxXEdge(Float3* a, Float3* b) const {
    *a = {GetMaxX(), GetMinY(), 0};
    *b = {GetMaxX(), GetMaxY(), 0};
}

void cUI_Element::GetMinYEdge(Float3* a, Float3* b) const {
    *a = {GetMinX(), GetMinY(), 0};
    *b = {GetMaxX(), GetMinY(), 0};
}

void cUI_Element::GetMaxYEdge(Float3* a, Float3* b) const {
    *a = {GetMinX(), GetMaxY(), 0};
    *b = {GetMaxX(), GetMaxY(), 0};
}

cUI_Event* cUI_Element::TriggerEvent(std::int32_t code, bool on) {
    cUI_Event_Sys* events = EventSystem();
    cUI_Event* event = events ? events->Find(code) : nullptr;
    if (!event) return nullptr;
    // Rewinds before switching, so the event starts from time 0 even if it was already part way
    // through.
    event->timeline.SetTime(0);
    event->SetActive(on, 0);
    return event;
}

void cUI_Element::TriggerEventTree(std::int32_t code, bool on) {
    TriggerEvent(code, on);
    for (ElementNode* n = GetChildren().First(); n; n = n->next) n->item->TriggerEventTree(code, on);
}

// Returns how many of the six lines were drawn, or 0 in a live scene or when something needed is
// absent. The box is centred on the matrix position, so it shows the last matrix built.
std::int32_t cUI_Element::DrawBounds(std::uint32_t argb) {
    cUI_Scene* scene = CurrentUIScene();
    engine::EngineInstance* instance = engine::GetEngineInstance();
    const engine::EngineMatrix* m = GetMatrix();
    if (!scene || scene->mode == cUI_Scene::kModeLive || !instance || !instance->device.im2DLine || !m)
        return 0;
    // Depth: the reciprocal of the camera's near clip; the scene has no
    // camera of its own here, which gives 1000.
    constexpr float kDepth = 1000.0f;
    const float w = GetScaledWidth(), h = GetScaledHeight();
    float x[2] = {m->position.x - w / 2, m->position.x + w / 2};
    float y[2] = {m->position.y - h / 2, m->position.y + h / 2};
    VirtualToScreenXY(&x[0], &y[0]);
    VirtualToScreenXY(&x[1], &y[1]);
    engine::Im2DVertex corners[4]{};
    // The corners run round the box, so neighbouring indices form sides, while 0-2 and 1-3 are the
    // diagonals.
    const float cx[4] = {x[0], x[1], x[1], x[0]};
    const float cy[4] = {y[0], y[0], y[1], y[1]};
    for (int i = 0; i < 4; ++i)
        corners[i] = engine::Im2DVertex{cx[i], cy[i], 0.0f, kDepth, static_cast<D3DCOLOR>(argb), 0.0f, 0.0f};
    // Four sides, then both diagonals.
    constexpr int kLines[6][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3}};
    std::int32_t drawn = 0;
    for (const auto& line : kLines) {
        if (instance->device.im2DLine(corners, 4, line[0], line[1])) ++drawn;
    }
    return drawn;
}

cUI_Element* cUI_Element::FindOwnerMenu(bool needFocusOrder) const {
    cUI_Element* parent = GetParent();
    if (!parent) return nullptr;
    if (parent->Kind() == kKindMenu && (!needFocusOrder || parent->GetFocusOrder() != -1)) return parent;
    // Passing false limits the focus order condition to the direct parent; from there upwards the
    // nearest menu is returned whatever its order.
    return parent->FindOwnerMenu(false);
}

}  // namespace varnok::ui
