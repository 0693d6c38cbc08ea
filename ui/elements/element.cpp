/*
 * Implements the shared base behaviour of a tree of UI elements: default state, copying, property
 * setters, event running, searching by id, name hash or focus order, and moving elements between
 * parents. An element sits either in its parent's child list or in a scene's top-level list, and
 * parent_ and parentIdWord_ record the same link as a pointer and as an id. Setters store a value
 * and raise a dirty bit; they do not rebuild the matrix or the render objects themselves. Removal
 * works on list nodes, so the searches hand back the node, and where needed its owner, instead of
 * the bare element. Assign must run Reset before CopyProperties, because copying appends children
 * to those already there.
 */
#include "ui/elements/element.h"

#include <cstring>

#include "engine3d/core/matrix.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_hash.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

// Keeps the pointer and the stored id in step, with id 0 for no parent. It does not touch a child
// list; the caller does the append or removal.
void SetParentLink(cUI_Element& child, cUI_Element* parent) {
    child.parent_ = parent;
    child.parentIdWord_ = parent ? parent->IdWord() : 0;
}

// The matrix has to exist before Reset, which sets it to identity only when there is one.
cUI_Element::cUI_Element() {
    matrix_ = engine::MatrixCreate();
    cUI_Element::Reset();
}

// Reset runs while the matrix and event system still exist, since it writes to both. It clears
// parent_ but does not take the element out of its parent's list, so the caller must have unlinked
// it.
cUI_Element::~cUI_Element() {
    cUI_Element::Reset();
    // The input state must not point at a deleted element.
    InputState& input = Input();
    // A pointer is cleared only when it names this element; focus held by another one is left
    // alone.
    if (input.focused == this) input.focused = nullptr;
    if (input.focusBeforeHub == this) input.focusBeforeHub = nullptr;
    if (input.contextMenu == this) input.contextMenu = nullptr;
    if (input.hubTreeMenu == this) input.hubTreeMenu = nullptr;
    ForgetContextActionOpener(this);
    ForgetFlowCaller(this);
    if (matrix_) engine::MatrixDestroy(matrix_);
    matrix_ = nullptr;
    events_.reset();
}

// The event system is made on first use, so events_ may be null and code that merely reads it has
// to test for that.
cUI_Event_Sys& cUI_Element::EnsureEventSystem() {
    if (!events_) events_ = std::make_unique<cUI_Event_Sys>(this);
    return *events_;
}

// Returns the element to its defaults. Its own place in a parent's or scene's list is not undone
// here, only the pointer and id that describe it.
void cUI_Element::Reset() {
    if (resource_) cUI_Element::ReleaseResource();
    rememberedFocus = nullptr;
    resourceName_.fill('\0');
    callback_.clear();
    callbackCalls = 0;
    name_.clear();
    position_ = {0, 0, 0};
    scale_ = {1, 1, 1};
    if (matrix_) *matrix_ = engine::MatrixIdentity();
    angles_ = {0, 0, 0};
    width_ = 0;
    height_ = 0;
    idWord_ = 0;
    parent_ = nullptr;
    children_.Clear();
    nameHash_ = 0;
    // An existing event system is emptied and kept, so references obtained from EnsureEventSystem
    // survive a Reset.
    if (events_) {
        events_->Clear();
        events_->SetOwner(this);
    }
    // Layer 5, every flag at its default: clickable, selectable, visible,
    // shown, inherit position, angles and scale, preload, localise, pcsx,
    // pcpx, pcpy, bit 25, and the four dirty bits.
    flagsA_ = (1u << flag_a::kClickable) | (1u << flag_a::kSelectable) | (1u << flag_a::kVisible) |
              (1u << flag_a::kShown) | (1u << flag_a::kInheritPos) | (1u << flag_a::kInheritAngles) |
              (1u << flag_a::kInheritScale) | (5u << flag_a::kLayerShift) | (1u << flag_a::kPreload) |
              (1u << flag_a::kLocalise) | (1u << flag_a::kPcsx) | (1u << flag_a::kPcpx) |
              (1u << flag_a::kPcpy) | (1u << flag_a::kSetByReset) | (1u << flag_a::kMatrixDirty) |
              (1u << flag_a::kColourDirty) | (1u << flag_a::kRebuildDirty) | (1u << flag_a::kDataDirty);
    flagsB_ = 1u << flag_b::kNotDrawn;
    focusOrder_ = -1;
    grouping = -1;
    srcBlend = 5;
    destBlend = 6;
    filterMode = 1;
    addrMode = 3;
    colours_.fill(Colour4{});
    parentIdWord_ = 0;
    dataValue = 0;
    dataRow_ = 0;
    navStore_.Reset();
    selected_ = ObjectRef{};
    reserved_ = 0;
}

// The self test matters: without it Reset would wipe the source before anything was copied.
cUI_Element& cUI_Element::Assign(const cUI_Element& source) {
    if (&source != this) {
        Reset();
        CopyProperties(source, *this);
    }
    return *this;
}

// Copies source's settings and clones its children into d, which gets an id of its own and no
// parent. Children already in d stay, so d should be freshly made or reset.
void cUI_Element::CopyProperties(const cUI_Element& source, cUI_Element& d) {
    if (&source == &d) return;
    // A copy is a new element: its id comes from the counter that also
    // numbers resources, so it collides with no element or resource.
    d.idWord_ = MakeIdWord(source.Kind(), TakeCopySerial());
    d.parent_ = nullptr;
    d.SetScale(source.GetScale());
    d.angles_ = source.angles_;
    // angles_ was written directly, without a setter to raise the dirty bit, so it is raised here.
    d.SetFlagA(flag_a::kMatrixDirty, true);
    if (d.matrix_ && source.matrix_) *d.matrix_ = *source.matrix_;
    d.SetWidth(source.GetWidth());
    d.SetHeight(source.GetHeight());
    d.SetLayer(source.GetLayer());
    d.SetName(source.HasName() ? source.name_.c_str() : kNotDefined);
    d.SetFlagA(flag_a::kLocked, source.FlagA(flag_a::kLocked));
    d.scene = source.scene;
    // Dropping the old event system first means that d ends without one when the source has none.
    d.events_.reset();
    if (source.events_) cUI_Event_Sys::CopyFrom(*source.events_, d.EnsureEventSystem());

    // Four neighbouring bits, starting at the inherit-position bit, are copied as one group;
    // renumbering those flags would change what this mask covers.
    constexpr std::uint32_t kInherit = 0xFu << flag_a::kInheritPos;
    d.flagsA_ = (d.flagsA_ & ~kInherit) | (source.flagsA_ & kInherit);
    d.parentIdWord_ = source.parentIdWord_;
    // SetResourceName ignores an empty string, which would leave d's previous name in place, hence
    // the placeholder.
    d.SetResourceName(source.resourceName_[0] ? source.resourceName_.data() : kNotDefined);
    d.SetPosition(source.GetPosition());
    d.SetFlagA(flag_a::kClickable, source.FlagA(flag_a::kClickable));
    d.SetFlagA(flag_a::kSelectable, source.FlagA(flag_a::kSelectable));
    d.SetFlagA(flag_a::kVisible, source.FlagA(flag_a::kVisible));
    d.SetSideLock(source.SideLock());
    d.srcBlend = source.srcBlend;
    d.destBlend = source.destBlend;
    d.filterMode = source.filterMode;
    d.addrMode = source.addrMode;
    d.focusOrder_ = source.focusOrder_;
    d.SetFlagA(flag_a::kGeneralFlag, false);

    // Six neighbouring bits from the preload bit upwards, plus the always-focusable bit. The other
    // bits of d stay as set above.
    constexpr std::uint32_t kCopiedA = (0x3Fu << flag_a::kPreload) | (1u << flag_a::kAlwaysFocusable);
    d.flagsA_ = (d.flagsA_ & ~kCopiedA) | (source.flagsA_ & kCopiedA);
    d.dataValue = source.dataValue;
    constexpr std::uint32_t kCopiedB = (1u << flag_b::kFocusable) | (1u << flag_b::kColourCode) |
                                       (1u << flag_b::kForcePrime) | (1u << flag_b::kShowContextMenu);
    d.flagsB_ = (d.flagsB_ & ~kCopiedB) | (source.flagsB_ & kCopiedB);
    d.colours_ = source.colours_;
    // The colours were assigned as a whole array, past the colour setters, so the dirty bit is
    // raised by hand.
    d.SetFlagA(flag_a::kColourDirty, true);
    d.grouping = source.grouping;

    // Runs after d received its new id, so the clones record that id and not the source's. A child
    // whose Clone gives null is left out of the copy.
    for (ElementNode* n = source.children_.First(); n; n = n->next) {
        cUI_Element* clone = n->item->Clone();
        if (!clone) continue;
        SetParentLink(*clone, &d);
        d.children_.Append(clone);
        clone->SetParentIdWord(d.idWord_);
    }
    cUI_NavStore::CopyFrom(source.navStore_, d.navStore_);
}

// Null counts as an empty name. The hash must follow the text, because FindDescendantByName
// compares hashes alone.
void cUI_Element::SetName(const char* name) {
    name_ = name ? name : "";
    nameHash_ = HashNameLow(name_.c_str());
}

// Stores the file part after the last slash of either kind: "ui\icons/ball.png" is kept as
// "ball.png". A null or empty path keeps the old name, but a file part longer than
// kResourceNameChars leaves the name empty, as the buffer is cleared first. For the same reason
// path must not point into this element's own buffer.
void cUI_Element::SetResourceName(const char* path) {
    if (path == nullptr || path[0] == '\0') return;
    resourceName_.fill('\0');
    const char* file = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/') file = p + 1;
    }
    const std::size_t length = std::strlen(file);
    if (length <= kResourceNameChars) std::memcpy(resourceName_.data(), file, length);
}

// The value is cut to four bits, so 17 is stored as 1; neighbouring flags are preserved.
void cUI_Element::SetSideLock(std::int32_t v) {
    flagsA_ = (flagsA_ & ~(0xFu << flag_a::kSideLockShift)) |
              ((static_cast<std::uint32_t>(v) & 0xFu) << flag_a::kSideLockShift);
}

// Layers take five bits, 0 to 31. Values outside wrap: 32 becomes 0 and -1 becomes 31.
void cUI_Element::SetLayer(std::int32_t layer) {
    flagsA_ = (flagsA_ & ~(0x1Fu << flag_a::kLayerShift)) |
              ((static_cast<std::uint32_t>(layer) & 0x1Fu) << flag_a::kLayerShift);
}

// Converting a float outside the target range is undefined in C++, so NaN and both limits are
// handled before the cast. The cast drops the fraction: 12.9 gives 12 and -3.7 gives -3.
std::int16_t SizeToInt16(float v) {
    if (!(v == v)) return 0;
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return static_cast<std::int16_t>(v);
}

// The comparison uses the truncated size, so going from 100.2 to 100.9 asks for no rebuild: both
// are stored as 100.
void cUI_Element::SetWidth(float w) {
    const std::int16_t v = SizeToInt16(w);
    if (v != width_) SetFlagA(flag_a::kRebuildDirty, true);
    width_ = v;
}

void cUI_Element::SetHeight(float h) {
    const std::int16_t v = SizeToInt16(h);
    if (v != height_) SetFlagA(flag_a::kRebuildDirty, true);
    height_ = v;
}

// The index wraps to the four corners, so 5 changes colour 1.
void cUI_Element::SetVertexColour(std::int32_t index, Colour4 colour) {
    colours_[static_cast<std::size_t>(index & 3)] = colour;
    SetFlagA(flag_a::kColourDirty, true);
}

void cUI_Element::SetAllVertexColours(Colour4 colour) {
    colours_.fill(colour);
    SetFlagA(flag_a::kColourDirty, true);
}

void cUI_Element::SetPosition(Float3 p) {
    position_ = p;
    SetFlagA(flag_a::kMatrixDirty, true);
}

void cUI_Element::SetScale(Float3 s) {
    scale_ = s;
    SetFlagA(flag_a::kMatrixDirty, true);
}

// The kinds are not one unbroken range: 81, 89 and 90 lie between the listed ones and are not
// widgets.
bool cUI_Element::IsWidgetKind() const {
    switch (Kind()) {
        case 80:
        case 82:
        case 83:
        case 84:
        case 85:
        case 86:
        case 87:
        case 88:
        case 91:
        case 92:
        case 93:
            return true;
        default:
            return false;
    }
}

// Runs this element's events before those of its children. A child that is not shown is skipped
// with its whole subtree; the element's own shown bit is not tested, which is left to the caller.
void cUI_Element::RunEvents(float t, float dt, bool first) {
    if (events_) events_->Run(t, dt, first);
    for (ElementNode* n = children_.First(); n; n = n->next) {
        if (n->item->FlagA(flag_a::kShown)) n->item->RunEvents(t, dt, first);
    }
}

// ---- tree ----

bool cUI_Element::HasAncestorId(std::uint32_t word) const {
    // Starts at the parent, so an element does not count as its own ancestor.
    for (const cUI_Element* p = parent_; p; p = p->parent_) {
        if (p->idWord_ == word) return true;
    }
    return false;
}

bool cUI_Element::IsDescendantOfId(std::uint32_t word) const {
    if (!parent_) return false;
    // The parent's own id is compared separately because HasAncestorId begins one level above the
    // element it is called on.
    return parent_->idWord_ == word || parent_->HasAncestorId(word);
}

// Searches depth first, a child before its own children. owner receives the element whose list
// holds the node, which may lie several levels down and is the list a removal must use. Either
// output may be null, and both are left untouched when nothing matches.
bool cUI_Element::FindDescendantNode(std::uint32_t word, cUI_Element** owner, ElementNode** node) {
    for (ElementNode* n = children_.First(); n; n = n->next) {
        if (n->item->idWord_ == word) {
            if (owner) *owner = this;
            if (node) *node = n;
            return true;
        }
        if (n->item->FindDescendantNode(word, owner, node)) return true;
    }
    return false;
}

ElementNode* cUI_Element::FindDescendantByName(std::uint32_t hash) {
    for (ElementNode* n = children_.First(); n; n = n->next) {
        if (n->item->nameHash_ == hash) return n;
        if (ElementNode* found = n->item->FindDescendantByName(hash)) return found;
    }
    return nullptr;
}

// The first match in depth-first order wins. Reset sets the order to -1, so several elements can
// share that value.
ElementNode* cUI_Element::FindDescendantByFocusOrder(std::int16_t order) {
    for (ElementNode* n = children_.First(); n; n = n->next) {
        if (n->item->GetFocusOrder() == order) return n;
        if (ElementNode* found = n->item->FindDescendantByFocusOrder(order)) return found;
    }
    return nullptr;
}

ElementNode* cUI_Element::FindDescendantById(std::uint32_t word) {
    ElementNode* node = nullptr;
    return FindDescendantNode(word, nullptr, &node) ? node : nullptr;
}

// Looks at direct children alone, unlike FindDescendantById.
ElementNode* cUI_Element::FindChildNodeById(std::uint32_t word) {
    for (ElementNode* n = children_.First(); n; n = n->next) {
        if (n->item->idWord_ == word) return n;
    }
    return nullptr;
}

// Reaches descendants at any depth, not just direct children. Returns 0 when the id is not found,
// and then the scene's tables are kept.
std::int32_t cUI_Element::DeleteChildById(std::uint32_t word) {
    cUI_Element* owner = nullptr;
    ElementNode* node = nullptr;
    if (!FindDescendantNode(word, &owner, &node)) return 0;
    // The scene's tables point at elements; they must not outlive one.
    if (scene) scene->DropTables();
    return owner->children_.DeleteNode(node);
}

// Takes the element out of its owner's list without deleting it and returns it, or null when the
// id is not found. The parent link is not updated here; AttachChild overwrites it straight
// afterwards.
cUI_Element* cUI_Element::DetachChildById(std::uint32_t word) {
    cUI_Element* owner = nullptr;
    ElementNode* node = nullptr;
    if (!FindDescendantNode(word, &owner, &node)) return nullptr;
    return owner->children_.RemoveNode(node);
}

namespace {

// May still give null, when no scene is passed and there is no system or no current scene.
cUI_Scene* SceneOrCurrent(cUI_Scene* scene) {
    if (scene) return scene;
    cUI_System* system = cUI_System::Instance();
    return system ? system->CurrentScene() : nullptr;
}

}  // namespace

// Unlinks the child from its old parent or the scene's top level before appending it, so that it
// does not stand in two lists. Local position and scale are kept as they are, so the child may
// move on the screen; SetParent can prevent that.
ElementNode* cUI_Element::AttachChild(cUI_Element* child, cUI_Scene* scene) {
    if (child == nullptr || !IsValidElementRef(child->idWord_) || child == this) return nullptr;
    if (child->parent_) {
        child->parent_->DetachChildById(child->idWord_);
    } else if (cUI_Scene* s = SceneOrCurrent(scene)) {
        s->Elements().RemoveNode(s->FindTopLevelNode(child));
    }
    ElementNode* node = children_.Append(child);
    child->parent_ = this;
    child->SetParentIdWord(idWord_);
    return node;
}

void cUI_Element::SetParent(cUI_Element* newParent, cUI_Scene* scene, bool keepLocal) {
    // Without keepLocal the element keeps its place on the screen: its world
    // position and scale are recorded first and turned into local values
    // under the new parent.
    const Float3 worldScale = GetWorldScale(false);
    const Float3 worldPos = GetWorldPosition(false);
    Float3 newParentPos{}, newParentScale{1, 1, 1};
    if (newParent) {
        newParentPos = newParent->GetWorldPosition(false);
        newParentScale = newParent->GetWorldScale(false);
    }
    // The refusals come before any list is changed, so a rejected call leaves the tree as it was.
    // A top-level element given a null parent also ends here.
    if (newParent == parent_ || newParent == this) return;
    if (newParent && newParent->HasAncestorId(idWord_)) return;  // would make a cycle
    cUI_Scene* s = SceneOrCurrent(scene);
    if (!newParent && !s) return;  // no list to join: the element stays where it is
    ElementNode* node = nullptr;
    ElementList* from = nullptr;
    if (parent_) {
        from = &parent_->children_;
        for (ElementNode* n = from->First(); n; n = n->next) {
            if (n->item == this) node = n;
        }
        if (!keepLocal) {
            const Float3 ps = parent_->GetWorldScale(false);
            const Float3 pp = parent_->GetWorldPosition(false);
            if (FlagA(flag_a::kInheritScale)) SetScale({scale_.x * ps.x, scale_.y * ps.y, scale_.z * ps.z});
            if (FlagA(flag_a::kInheritPos))
                SetPosition({position_.x + pp.x, position_.y + pp.y, position_.z + pp.z});
        }
    } else if (s) {
        from = &s->Elements();
        node = s->FindTopLevelNode(this);
    }
    if (from && node) from->RemoveNode(node);
    if (newParent) {
        newParent->children_.Append(this);
        parent_ = newParent;
        SetParentIdWord(newParent->idWord_);
        if (!keepLocal) {
            if (FlagA(flag_a::kInheritPos)) {
                // Undoes the new parent's offset and scale. With a world x of 300 and a parent at
                // 100 with scale 2, the local x becomes (300 - 100) / 2 = 100. The parent's scale
                // must be non-zero on each axis, and its angles are not taken into account. An
                // element that does not inherit position keeps its value.
                SetPosition({(worldPos.x - newParentPos.x) / newParentScale.x,
                             (worldPos.y - newParentPos.y) / newParentScale.y,
                             (worldPos.z - newParentPos.z) / newParentScale.z});
            }
            if (FlagA(flag_a::kInheritScale)) {
                // A world scale of 3 under a parent of scale 2 becomes 1.5 locally.
                SetScale({worldScale.x / newParentScale.x, worldScale.y / newParentScale.y,
                          worldScale.z / newParentScale.z});
            }
        }
    } else {
        parent_ = nullptr;
        SetParentIdWord(0);
        if (s) s->Elements().Append(this);
        if (!keepLocal) {
            // With no parent left, world and local values coincide, so the recorded ones are
            // stored unchanged.
            SetPosition(worldPos);
            SetScale(worldScale);
        }
    }
}

}  // namespace varnok::ui
