/*
 * Keeps a flat array of a scene's focusable elements, sorted from top to bottom, with one current
 * entry that holds the focus. Refresh rebuilds the array when it is marked: Rebuild clears it,
 * Collect walks the element tree, and SelectInitial picks the entry to start on. Later moves tell
 * the old entry it lost the focus, change current_, tell the new entry it gained it, and store it
 * through Remember for the next rebuild. Most entry points first check that the scene may act, and
 * return 0 without touching the focus if not.
 */
#include "ui/runtime/focus_list.h"

#include <cmath>

#include "base/stable_sort.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"

namespace varnok::ui {

namespace {

// End coordinate of the search rays in Move, not their length: a ray to the right runs from the
// element's edge to x = 5000.
constexpr float kFar = 5000.0f;
constexpr float kNoDistance = 100000000.0f;
constexpr float kSideWeight = 15.0f;

}  // namespace

void cUI_FocusList::Reset() {
    // No element is called here, unlike in Clear, so the old pointers need not be valid any more.
    elements_.fill(nullptr);
    count_ = 0;
    current_ = 0;
    groupOwner_ = nullptr;
    rebuild_ = 1;
    remembered_ = nullptr;
}

bool cUI_FocusList::MayAct() const {
    cFR_FlowSystem* flow = cFR_FlowSystem::Instance();
    if (!flow || !scene_) return false;
    const cFR_Node* active = flow->Menus().GetActiveMenu();
    return active != nullptr && active == scene_->flowNode;
}

bool cUI_FocusList::MayActOrSystem() const {
    cFR_FlowSystem* flow = cFR_FlowSystem::Instance();
    if (flow && flow->systemMenuDrawn && scene_) {
        return scene_->flowNode != nullptr && scene_->flowNode->IsSystemMenu();
    }
    return MayAct();
}

std::int32_t cUI_FocusList::IndexOf(const cUI_Element* element) const {
    for (std::int32_t i = 0; i < count_; ++i) {
        if (elements_[static_cast<std::size_t>(i)] == element) return i;
    }
    return -1;
}

void cUI_FocusList::Remember(cUI_Element* element) {
    // A group keeps its own memory, so focus moves inside it do not overwrite the scene's
    // remembered element, which is used again once the group is released.
    if (groupOwner_) {
        groupOwner_->rememberedFocus = element;
    } else {
        remembered_ = element;
    }
}

std::int32_t cUI_FocusList::Refresh(cUI_Scene* scene) {
    if (scene) scene_ = scene;
    // The mark stays set on this return, so the rebuild is done by a later Refresh when the scene
    // may act. The scene is stored either way.
    if (!MayActOrSystem()) return 0;
    if (rebuild_ == 0) return 1;
    ResetInputState();
    Rebuild(true);
    rebuild_ = 0;
    return 1;
}

void cUI_FocusList::Clear() {
    // Every listed element is called, so all of them must still exist when the list is cleared.
    for (std::int32_t i = 0; i < count_; ++i) elements_[static_cast<std::size_t>(i)]->OnFocusLost();
    elements_.fill(nullptr);
    count_ = 0;
    current_ = 0;
    ResetInputState();
}

void cUI_FocusList::Collect(ElementList& list) {
    for (ElementNode* n = list.First(); n; n = n->next) {
        cUI_Element* e = n->item;
        // A hidden element hides its whole subtree, while a shown one that is not focusable is
        // still searched for focusable children.
        if (!e->IsShown()) continue;
        if (e->IsFocusable() && count_ + 1 < kCapacity) elements_[static_cast<std::size_t>(count_++)] = e;
        Collect(e->GetChildren());
    }
}

void cUI_FocusList::Rebuild(bool restore) {
    Clear();
    if (groupOwner_) {
        Collect(groupOwner_->GetChildren());
    } else if (scene_) {
        Collect(scene_->Elements());
    }
    // Elements at the same y keep the order of Collect, parents before their children, because the
    // sort is stable.
    StableSort(elements_.data(), static_cast<std::size_t>(count_), [](cUI_Element* a, cUI_Element* b) {
        return a->GetWorldPositionDefault2().y < b->GetWorldPositionDefault2().y;
    });
    cUI_Element* preferred = nullptr;
    if (restore) {
        if (groupOwner_) {
            preferred = groupOwner_->rememberedFocus;
        } else if (remembered_ && remembered_->IsShown()) {
            preferred = remembered_;
        }
    }
    SelectInitial(preferred);
}

// Sends no focus loss to the previous entry; in Rebuild, Clear has already done that.
void cUI_FocusList::Select(cUI_Element* preferred) {
    std::int32_t index = 0;
    if (preferred) {
        index = IndexOf(preferred);
        if (index < 0) index = 0;
    } else {
        for (std::int32_t i = 0; i < count_; ++i) {
            if (elements_[static_cast<std::size_t>(i)]->GetFocusOrder() == 999) {
                index = i;
                break;
            }
        }
    }
    if (count_ == 0) {
        current_ = 0;
        return;
    }
    current_ = index;
    cUI_Element* e = elements_[static_cast<std::size_t>(current_)];
    e->OnFocusGained();
    Remember(e);
}

std::int32_t cUI_FocusList::SelectInitial(cUI_Element* preferred) {
    if (!MayActOrSystem()) return 0;
    ResetInputState();
    Select(preferred);
    return 1;
}

void cUI_FocusList::SelectInitialUnchecked(cUI_Element* preferred) {
    Select(preferred);
}

std::int32_t cUI_FocusList::RefocusCurrent() {
    if (!MayAct()) return 0;
    ResetInputState();
    // Dropped first, so the current element gains the focus with no other recorded as holding it.
    Input().focused = nullptr;
    if (count_ > 0) {
        cUI_Element* e = elements_[static_cast<std::size_t>(current_)];
        e->OnFocusGained();
        Remember(e);
    }
    return 1;
}

std::int32_t cUI_FocusList::FocusEnd(bool last) {
    // The empty check protects the entry access below. When the focus is already at that end, the
    // element still loses and regains it, and the result is 1.
    if (!MayAct() || count_ == 0) return 0;
    elements_[static_cast<std::size_t>(current_)]->OnFocusLost();
    current_ = last ? count_ - 1 : 0;
    cUI_Element* e = elements_[static_cast<std::size_t>(current_)];
    e->OnFocusGained();
    Remember(e);
    return 1;
}

std::int32_t cUI_FocusList::SetFocus(cUI_Element* element) {
    if (!MayAct()) return 0;
    const std::int32_t index = IndexOf(element);
    // A null or unlisted element gives index -1, and the current entry needs no change; both
    // return 0.
    if (index < 0 || index == current_) return 0;
    if (count_ > 0) elements_[static_cast<std::size_t>(current_)]->OnFocusLost();
    current_ = index;
    element->OnFocusGained();
    Remember(element);
    return 1;
}

std::int32_t cUI_FocusList::SetGroupOwner(cUI_Element* element) {
    if (!element) return 0;
    if (element->IsShown() && element->GetFocusOrder() != -1) {
        if (groupOwner_ == element) return 0;
        // Only a strictly higher focus order takes over: with an owner of order 10, an element of
        // order 10 or 5 is refused and one of order 20 replaces it.
        if (groupOwner_ && groupOwner_->GetFocusOrder() >= element->GetFocusOrder()) return 0;
        groupOwner_ = element;
        rebuild_ = 1;
        return 1;
    }
    // The owner gives up its role when this is called on it while it is hidden. The result is
    // still 0; only the rebuild mark shows the change.
    if (!element->IsShown() && element == groupOwner_) {
        groupOwner_ = nullptr;
        rebuild_ = 1;
    }
    return 0;
}

bool IntersectSegments(Float3 a, Float3 b, Float3 c, Float3 d, Float3* out) {
    const bool v1 = a.x == b.x;
    const bool v2 = c.x == d.x;
    float x = 0, y = 0;
    // Two vertical segments count as parallel even when they overlap.
    if (v1 && v2) return false;
    if (v1 || v2) {
        // One vertical: its x on the other line.
        const Float3 p = v1 ? c : a, q = v1 ? d : b;
        // Copied rather than computed, so it passes the zero-width x range of the vertical segment
        // exactly. For (2,0)-(2,10) and (0,4)-(4,6), m is 0.5 and y is 0.5 * 2 + 4 = 5.
        x = v1 ? a.x : c.x;
        const float m = (q.y - p.y) / (q.x - p.x);
        y = m * x + (p.y - m * p.x);
    } else {
        const float m1 = (b.y - a.y) / (b.x - a.x);
        const float m2 = (d.y - c.y) / (d.x - c.x);
        if (m1 == m2) return false;
        const float k1 = a.y - m1 * a.x;
        const float k2 = c.y - m2 * c.x;
        // Both lines as y = m * x + k, set equal. For (0,0)-(4,4) and (0,4)-(4,0), the slopes are
        // 1 and -1, k1 is 0 and k2 is 4, so x = 4 / 2 = 2 and y = 2.
        x = (k2 - k1) / (m1 - m2);
        y = m1 * x + k1;
    }
    auto within = [x, y](Float3 p, Float3 q) {
        return x >= std::fmin(p.x, q.x) && x <= std::fmax(p.x, q.x) && y >= std::fmin(p.y, q.y) &&
               y <= std::fmax(p.y, q.y);
    };
    if (!within(a, b) || !within(c, d)) return false;
    if (out) *out = Float3{x, y, 0};
    return true;
}

// Sends a ray from the current element in the given direction and takes the nearest candidate that
// reaches further that way. The distance goes to the point where the ray meets the candidate's
// facing edge, or to its world position when the ray misses. Without a candidate the focus stays
// and the result is 0.
std::int32_t cUI_FocusList::Move(Direction direction) {
    if (!MayAct() || count_ == 0) return 0;
    cUI_Element* c = elements_[static_cast<std::size_t>(current_)];
    const Float3 p = c->GetWorldPositionDefault2();
    float best = kNoDistance;
    std::int32_t bestIndex = -1;
    for (std::int32_t i = 0; i < count_; ++i) {
        cUI_Element* e = elements_[static_cast<std::size_t>(i)];
        if (e == c || !e->CanTakeFocus()) continue;
        Float3 r0{}, r1{}, e0{}, e1{};
        Float3 reference = p;
        bool beyond = false;
        switch (direction) {
            case kDown:
                // y grows downwards, so the candidate's lower edge has to lie below the current
                // one; overlapping elements can still qualify.
                beyond = e->GetMaxY() - c->GetMaxY() > 0;
                r0 = {p.x, c->GetMaxY(), 0};
                r1 = {p.x, kFar, 0};
                e->GetMinYEdge(&e0, &e1);
                break;
            case kUp:
                beyond = c->GetMinY() - e->GetMinY() > 0;
                r0 = {p.x, c->GetMinY(), 0};
                r1 = {p.x, -kFar, 0};
                e->GetMaxYEdge(&e0, &e1);
                break;
            case kRight:
                beyond = e->GetMaxX() - c->GetMaxX() > 0;
                r0 = {c->GetMaxX(), p.y, 0};
                r1 = {kFar, p.y, 0};
                e->GetMinXEdge(&e0, &e1);
                reference = {c->GetMaxX(), p.y, p.z};
                break;
            case kLeft:
                beyond = c->GetMinX() - e->GetMinX() > 0;
                r0 = {c->GetMinX(), p.y, 0};
                r1 = {-kFar, p.y, 0};
                e->GetMaxXEdge(&e0, &e1);
                break;
        }
        if (!beyond) continue;
        Float3 target{};
        if (!IntersectSegments(r0, r1, e0, e1, &target)) target = e->GetWorldPositionDefault2();
        const float dx = target.x - reference.x;
        float dy = target.y - reference.y;
        const float dz = target.z - reference.z;
        // Makes sideways moves prefer elements on the same row. A candidate 100 to the right but
        // 10 lower counts as sqrt(100² + 150²), about 180, and loses to one straight ahead at 170.
        if (direction == kLeft || direction == kRight) dy *= kSideWeight;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // On equal distances the earlier entry wins, which is the one sorted higher up.
        if (distance < best) {
            best = distance;
            bestIndex = i;
        }
    }
    if (bestIndex < 0) return 0;
    c->OnFocusLost();
    current_ = bestIndex;
    cUI_Element* e = elements_[static_cast<std::size_t>(current_)];
    e->OnFocusGained();
    Remember(e);
    return 1;
}

}  // namespace varnok::ui
