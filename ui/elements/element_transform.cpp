// Element transforms, colour inheritance and the tree walks of the base element.
#include <cstdint>

#include "ui/elements/element.h"

namespace varnok::ui {

bool cUI_Element::GetInheritFlag(std::int32_t n) const {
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
        if (e->FlagB(flag_b::kHiddenByCondition)) return true;
    }
    return false;
}

bool cUI_Element::IsColourDirtyUpChain() const {
    for (const cUI_Element* e = this; e; e = e->GetParent()) {
        if (e->FlagA(flag_a::kColourDirty)) return true;
        if (!e->FlagA(flag_a::kInheritColour)) return false;
    }
    return false;
}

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

Float3 cUI_Element::GetWorldScale(bool force) const {
    const Float3 own = GetScale();
    const cUI_Element* parent = GetParent();
    if (!parent || !(force || FlagA(flag_a::kInheritScale))) return own;
    const Float3 p = parent->GetWorldScale(false);
    return {own.x * p.x, own.y * p.y, own.z * p.z};
}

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
        const Float3 p = parent->GetWorldScale(false);
        scale = {scale.x / p.x, scale.y / p.y, scale.z / p.z};
    }
    SetScale(scale);
}

void cUI_Element::AddAngles(Float3 delta) {
    auto add = [](float angle, float d) {
        return static_cast<float>((static_cast<std::int32_t>(angle) + static_cast<std::int32_t>(d)) % 360);
    };
    angles_ = {add(angles_.x, delta.x), add(angles_.y, delta.y), add(angles_.z, delta.z)};
    SetFlagA(flag_a::kMatrixDirty, true);
}

Colour4 cUI_Element::GetWorldVertexColour(std::int32_t index) const {
    const Colour4& own = VertexColour(index);
    if (!GetParent() || !FlagA(flag_a::kInheritColour)) return own;
    float r = own.r / 255.0f, g = own.g / 255.0f, b = own.b / 255.0f, a = own.a / 255.0f;
    const cUI_Element* used = this;
    while (used->FlagA(flag_a::kInheritColour) && used->GetParent()) {
        used = used->GetParent();
        const Colour4& c = used->VertexColour(index);
        r *= c.r / 255.0f;
        g *= c.g / 255.0f;
        b *= c.b / 255.0f;
        a *= c.a / 255.0f;
    }
    auto byte = [](float v) { return static_cast<std::uint8_t>(static_cast<std::int32_t>(v * 255.0f + 0.5f)); };
    return {byte(r), byte(g), byte(b), byte(a)};
}

bool cUI_Element::HasVisibleVertex() const {
    for (std::int32_t i = 0; i < 4; ++i) {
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
    if (FlagA(flag_a::kVisible)) Rebuild(-1);
    for (ElementNode* n = children_.First(); n; n = n->next) n->item->RebuildTree(-1);
}

cUI_Element* cUI_Element::FindOwnerMenu(bool needFocusOrder) const {
    cUI_Element* parent = GetParent();
    if (!parent) return nullptr;
    if (parent->Kind() == kKindMenu && (!needFocusOrder || parent->GetFocusOrder() != -1)) return parent;
    return parent->FindOwnerMenu(false);
}

}  // namespace varnok::ui
