#pragma once
// cUI_Element: the base of every item of a menu scene. It holds the element's
// identity (kind and id), its place in the scene's element tree, its transform
// on the 640 x 512 virtual screen, size, four vertex colours, blending and
// sampling settings, draw layer, flags, navigation data store, optional named
// callback and resource name, and an engine matrix.
//
// Element kinds derive from it, keep its operations and append their own.
// Children are owned: deleting an element deletes its whole subtree.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/object_ref.h"
#include "base/ptr_list.h"
#include "ui/elements/element_id.h"
#include "ui/elements/element_record.h"
#include "ui/elements/menu_callbacks.h"
#include "ui/elements/nav_store.h"
#include "ui/runtime/event.h"

namespace varnok {
class R2Block;
class R2Tree;
namespace engine {
struct Clump;
struct EngineMatrix;
}  // namespace engine
}  // namespace varnok

namespace varnok::ui {

class cUI_Scene;
class cUI_Element;
class cUI_SheetSource;

using ElementList = PtrList<cUI_Element>;
using ElementNode = PtrListNode<cUI_Element>;

// Flags A bits.
namespace flag_a {
inline constexpr int kLocked = 0;
inline constexpr int kClickable = 1;
inline constexpr int kSelectable = 2;
inline constexpr int kVisible = 3;
inline constexpr int kShown = 4;
inline constexpr int kInheritPos = 5;
inline constexpr int kInheritAngles = 6;
inline constexpr int kInheritScale = 7;
inline constexpr int kInheritColour = 8;
inline constexpr int kSideLockShift = 9;  // bits 9-12
inline constexpr int kLayerShift = 13;    // bits 13-17
// A general flag kept for the kinds (GetGeneralFlag/SetGeneralFlag); a copy
// starts without it.
inline constexpr int kGeneralFlag = 18;
inline constexpr int kPreload = 19;
inline constexpr int kLocalise = 20;
inline constexpr int kPcsx = 21;
inline constexpr int kPcsy = 22;
inline constexpr int kPcpx = 23;
inline constexpr int kPcpy = 24;
// Set by Reset and never read.
inline constexpr int kSetByReset = 25;
inline constexpr int kAlwaysFocusable = 26;
inline constexpr int kMatrixDirty = 27;
inline constexpr int kColourDirty = 28;
inline constexpr int kRebuildDirty = 29;
inline constexpr int kDataDirty = 30;
inline constexpr int kDataPresent = 31;
}  // namespace flag_a

// Flags B bits.
namespace flag_b {
inline constexpr int kNotDrawn = 0;
inline constexpr int kFocusable = 1;
inline constexpr int kHasFocus = 2;
inline constexpr int kInRefreshList = 3;
inline constexpr int kColourCode = 4;
inline constexpr int kForcePrime = 5;
inline constexpr int kHiddenByCondition = 6;
inline constexpr int kShowContextMenu = 7;
inline constexpr int kDataReady = 8;
}  // namespace flag_b

struct Colour4 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Colour4&) const = default;
};

struct Float3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Float3&) const = default;
};

// A size truncated to 16 bits; values beyond the range are held at its
// limits and a value that is not a number gives 0.
std::int16_t SizeToInt16(float v);

// The name written for an element without a name (and its resource name when empty).
inline constexpr const char* kNotDefined = "Not Defined";
// Resource names hold at most 30 characters.
inline constexpr std::size_t kResourceNameChars = 30;

class cUI_Element {
public:
    cUI_Element();
    virtual ~cUI_Element();
    cUI_Element(const cUI_Element&) = delete;
    cUI_Element& operator=(const cUI_Element&) = delete;

    // Copies the base settings of source into destination (nothing when they
    // are the same element): a fresh id from the resource manager's serial
    // counter, no parent, clones of the source's children.
    static void CopyProperties(const cUI_Element& source, cUI_Element& destination);
    // A new element of this element's kind with this element's settings, not
    // in any list; null for the base, which has no kind of its own.
    virtual cUI_Element* Clone() const { return nullptr; }
    // Reset, then CopyProperties(source, this), unless source is this element.
    virtual cUI_Element& Assign(const cUI_Element& source);
    // Restores every default and deletes the children.
    virtual void Reset();
    // Draws the element in a layer pass (or -1 outside one); answers drawn.
    virtual std::int32_t Rebuild(std::int32_t /*layer*/) { return 1; }

    // Tree.
    virtual cUI_Element* GetParent() const { return parent_; }
    // Moves the element under newParent (null: to the scene's top level),
    // keeping its local position and scale.
    virtual void SetParent(cUI_Element* newParent, cUI_Scene* scene, bool keepLocal);
    virtual std::uint32_t GetParentIdWord() const { return parentIdWord_; }
    virtual void SetParentIdWord(std::uint32_t word) { parentIdWord_ = word; }
    virtual bool HasParent() const { return parent_ != nullptr; }
    virtual bool HasAncestorId(std::uint32_t word) const;
    virtual bool IsDescendantOfId(std::uint32_t word) const;
    virtual ElementList& GetChildren() { return children_; }
    const ElementList& GetChildren() const { return children_; }
    // Depth-first over the children; owner receives the element whose list holds the node.
    virtual bool FindDescendantNode(std::uint32_t word, cUI_Element** owner, ElementNode** node);
    virtual ElementNode* FindDescendantByName(std::uint32_t nameHash);
    virtual ElementNode* FindDescendantByFocusOrder(std::int16_t order);
    virtual ElementNode* FindDescendantById(std::uint32_t word);
    // Appends child to the children (taking it from its old parent or from the
    // scene's top level); null for a null child or an invalid id word.
    virtual ElementNode* AttachChild(cUI_Element* child, cUI_Scene* scene);
    virtual std::int32_t DeleteChildById(std::uint32_t word);
    virtual cUI_Element* DetachChildById(std::uint32_t word);
    virtual ElementNode* FindChildNodeById(std::uint32_t word);

    // Runs the element's events for one clock step (t, dt; first on the first
    // step of a scene step), then those of every child that is shown.
    virtual void RunEvents(float t, float dt, bool first);

    virtual std::int32_t CloseContextMenu() { return 1; }
    virtual cUI_Element* GetContextMenu() { return nullptr; }
    virtual void SetShown(bool shown) { SetFlagA(flag_a::kShown, shown); }
    // The menu element's per-frame show-or-hide test; other kinds have none. 1.
    virtual std::int32_t CheckActivation() { return 1; }
    // True for a menu that hears the messages sent to other elements.
    virtual bool IsListeningMenu() const { return false; }
    // True for a list whose rows can be tagged (its selection is then its
    // tagged rows, not a current object).
    virtual bool IsTaggable() const { return false; }
    // The row a list keeps marked for a swap; -1 when none is (and for
    // every element that is no such list).
    virtual std::int32_t GetSwapMarkRow() const { return -1; }

    engine::EngineMatrix* GetMatrix() const { return matrix_; }
    Float3* AccessPosition() { return &position_; }
    virtual float GetWidth() const { return width_; }
    virtual float GetHeight() const { return height_; }
    virtual void SetWidth(float w);
    virtual void SetHeight(float h);
    virtual std::int32_t GetLayer() const {
        return static_cast<std::int32_t>((flagsA_ >> flag_a::kLayerShift) & 0x1Fu);
    }
    virtual void SetLayer(std::int32_t layer);
    virtual std::int32_t GetDrawLayer() const { return GetLayer(); }
    virtual void SetDrawLayer(std::int32_t layer) { SetLayer(layer); }
    // The stored vertex colour `index` (0..3, taken modulo 4) to read or
    // write in place; writing through it marks nothing dirty.
    virtual Colour4* AccessVertexColour(std::int32_t index) {
        return &colours_[static_cast<std::size_t>(index & 3)];
    }
    const Colour4& VertexColour(std::int32_t index) const {
        return colours_[static_cast<std::size_t>(index & 3)];
    }
    virtual void SetVertexColour(std::int32_t index, Colour4 colour);
    virtual void SetAllVertexColours(Colour4 colour);
    virtual Float3 GetPosition() const { return position_; }
    virtual void SetPosition(Float3 p);
    virtual Float3 GetScale() const { return scale_; }
    virtual void SetScale(Float3 s);
    Float3* AccessAngles() { return &angles_; }
    virtual std::int32_t CountCornersInside(const void* /*rectangle*/) { return 1; }
    // The editor's selection outline; the base draws none. 1.
    virtual std::int32_t DrawSelection() { return 1; }

    // Text form: the "[base info]" block in the writer's open block.
    virtual std::int32_t WriteText(R2Tree& writer);
    // Reads the "[base info]" block the cursor stands on; with partial set only
    // "ev_amount", "res_file" and "callback". 1 when read.
    virtual std::int32_t ReadText(R2Block& block, bool partial);
    // Binary form: the base has none and writes nothing.
    virtual std::int32_t WriteBinary(ByteWriter& /*out*/) { return 1; }
    // Fills a prepared record from this element's fields.
    virtual std::int32_t WriteRecord(ElementRecord& record) const;
    // Fills the element from a common record (the kind's Reset first).
    std::int32_t ReadRecord(const ElementRecord& record);
    // A record zeroed as the writers expect it before WriteRecord.
    static ElementRecord PrepareRecord();

    virtual std::int16_t GetFocusOrder() const { return focusOrder_; }
    virtual void SetFocusOrder(std::int16_t order) { focusOrder_ = order; }
    virtual bool GetGeneralFlag() const { return FlagA(flag_a::kGeneralFlag); }
    virtual void SetGeneralFlag(bool v) { SetFlagA(flag_a::kGeneralFlag, v); }
    virtual std::int32_t Relayout() { return 1; }
    virtual void SetDataRow(std::int32_t row) { dataRow_ = row; }
    virtual cUI_NavStore& GetNavStore() { return navStore_; }
    // The navigation data store back to its reset state: no binding, no
    // data parent or links, dirty action group -1.
    virtual void ResetNavStore() { navStore_.Reset(); }
    virtual bool TakesDataValue() const { return false; }
    virtual const char* GetText() const { return nullptr; }
    virtual bool TakesDataText() const { return true; }
    virtual void SetDataText(const char* /*text*/) {}
    virtual void SetDataValue(std::int32_t /*value*/) {}
    virtual void SetDataColour(Colour4 colour) { SetAllVertexColours(colour); }
    virtual bool TakesDataIcon() const { return false; }
    virtual bool IsCommitPending() const { return false; }
    virtual void ClearCommitPending() {}
    virtual bool IsDataContainer() const { return false; }
    virtual void SetDataReady(bool v) { SetFlagB(flag_b::kDataReady, v); }
    virtual bool IsDataReady() const { return FlagB(flag_b::kDataReady); }
    virtual ObjectRef GetSelectedRef() const { return selected_; }
    virtual void SetSelectedRef(ObjectRef ref) { selected_ = ref; }
    virtual bool IsFocusable() const { return FlagB(flag_b::kFocusable); }
    virtual void SetFocusable(bool v) { SetFlagB(flag_b::kFocusable, v); }
    virtual bool CanTakeFocus() const { return true; }
    virtual bool IsAlwaysFocusable() const { return FlagA(flag_a::kAlwaysFocusable); }
    virtual void SetAlwaysFocusable(bool v) { SetFlagA(flag_a::kAlwaysFocusable, v); }
    virtual bool HasFocus() const { return FlagB(flag_b::kHasFocus); }
    virtual void SetHasFocus(bool v) { SetFlagB(flag_b::kHasFocus, v); }
    // True for the widget kinds 80, 82-88 and 91-93.
    virtual bool IsWidgetKind() const;
    virtual std::int32_t OnHome(bool) { return 0; }
    virtual std::int32_t OnEnd(bool) { return 0; }
    virtual std::int32_t OnPageUp(bool) { return 0; }
    virtual std::int32_t OnPageDown(bool) { return 0; }
    virtual std::int32_t OnLeft(bool, float) { return 0; }
    virtual std::int32_t OnRight(bool, float) { return 0; }
    virtual std::int32_t OnUp(bool, float) { return 0; }
    virtual std::int32_t OnDown(bool, float) { return 0; }
    virtual std::int32_t OnBack(bool) { return 0; }
    virtual std::int32_t OnEdit(bool) { return 0; }
    virtual std::int32_t OnPrevTabGroup(bool) { return 0; }
    virtual std::int32_t OnNextTabGroup(bool) { return 0; }
    virtual std::int32_t OnCancel(bool) { return 0; }
    // Marks the element's dirty action group in its scene; 0 (not handled),
    // so the dispatch goes on with its default.
    virtual std::int32_t OnAccept(bool pressed, float analog);
    virtual std::int32_t OnContextAction(bool, float) { return 0; }
    virtual std::int32_t OnAction5(bool, float) { return 0; }
    virtual std::int32_t OnAction6(bool, float) { return 0; }

    // The pointer, at a point of the 640 x 512 virtual screen.
    // A left-button press or release: the base answers OnAccept (the release
    // of a click is the element's Enter); 0 when not taken.
    virtual std::int32_t OnMouseButton(bool pressed, float /*scale*/, Float3 /*point*/) {
        return OnAccept(pressed, 0.0f);
    }
    // The pointer moved over the element: the base takes the focus (as
    // TakeFocus); 0 without a current scene.
    virtual std::int32_t OnMouseMove(Float3 /*point*/, bool /*held*/) { return TakeFocus(); }
    // Non-zero when not taken (the view then posts the Accept release).
    virtual std::int32_t OnDoubleClick(Float3 /*point*/) { return 1; }
    // The right button's release at a point: the base answers
    // OnContextAction (the element's own context key); 0 when not taken.
    virtual std::int32_t OnContextActionAt(bool pressed, Float3 /*point*/) {
        return OnContextAction(pressed, 0.0f);
    }

    // Focus (element_focus.cpp). 0 when the element's scene may not take
    // input now; else events 302 rewound and stopped, 301 rewound and
    // started, has focus set and the element made the focused one.
    virtual std::int32_t OnFocusGained();
    // Events 301 stopped and 302 started, has focus and the focused element cleared. 1.
    virtual std::int32_t OnFocusLost();
    // Gives this element the focus through the current scene's focus list; 0 without a current scene.
    virtual std::int32_t TakeFocus();
    // Depth-first over the shown elements: the first of focus order 999 at
    // once, else the focusable one of the highest focus order (ties keep the
    // earlier); a subtree that answers ends the search.
    static cUI_Element* FindFocusCandidate(ElementList& list, cUI_Element*& best);
    // The element a menu focused last (kept by the focus list while the menu owns the focus group).
    cUI_Element* rememberedFocus = nullptr;

    // Data binding (element_data.cpp).
    // Refreshes the bound data field when a refresh trigger has marked it:
    // 1, or 0 when the frame's refresh budget is used up (try next frame).
    virtual std::int32_t RefreshDataField();
    virtual cUI_SheetSource* GetRowSource() { return nullptr; }
    virtual std::int32_t SetDataIcon(std::int32_t /*value*/, const char* /*name*/,
                                     const float* /*rectangle*/) {
        return 1;
    }
    // The first selected object of that type along the data-parent chain,
    // else the owning flow node's context when it has the type, else empty.
    ObjectRef GetRefForType(std::uint8_t type);

    // Navigation through the flow chart (element_data.cpp).
    virtual std::int32_t Navigate();
    // Leaves the menu through output `exit` (-1: the store's exit).
    std::int32_t NavigateExit(std::int32_t exit);
    std::int32_t NavigateBack();
    std::int32_t LeaveExceptionMenu();

    // The engine object the element draws (a clump its Rebuild made).
    engine::Clump* Resource() const { return resource_; }
    void SetResource(engine::Clump* clump) { resource_ = clump; }
    // Releases the resource through the release queue and sets rebuild
    // dirty; 1 when there was one.
    virtual std::int32_t ReleaseResource();
    virtual std::int32_t OnCreateHook() { return 1; }
    virtual std::int32_t OnReEntryHook() { return 1; }

    // Transforms and tree walks (element_transform.cpp).
    // Rebuilds the engine matrix from angles, scale, position and anchor
    // offset and composes it with the parent matrix by the inherit flags,
    // when matrix dirty (or a counter and a parent matrix) says so. 1.
    virtual std::int32_t UpdateMatrix(std::int32_t colourCounter, std::int32_t matrixCounter,
                                      const engine::EngineMatrix* parentMatrix);
    // UpdateMatrix over the subtree; the counters are shared by the walk.
    void UpdateMatricesTree(std::int32_t& colourCounter, std::int32_t& matrixCounter);
    Float3 GetWorldPosition(bool force) const;
    Float3 GetWorldPositionDefault() const { return GetWorldPosition(false); }
    // The focus point used by focus navigation.
    virtual Float3 GetWorldPositionDefault2() const { return GetWorldPosition(false); }
    // Nothing without a current scene.
    void SetWorldPosition(Float3 point, bool addSceneOrigin);
    void AddPosition(Float3 delta);
    void SetWorldAngles(Float3 angles);
    void SetAnglesXYZ(float x, float y, float z);
    // The rotation of the world angles (about Z, then X, then Y) into the
    // matrix, keeping its translation, then scaled by the element scale.
    void SetRotation(float x, float y, float z);
    void SetRotationMatrix(const engine::EngineMatrix& m);
    float GetMinX() const;
    float GetMaxX() const;
    float GetMinY() const;
    float GetMaxY() const;
    void GetMinXEdge(Float3* a, Float3* b) const;
    void GetMaxXEdge(Float3* a, Float3* b) const;
    void GetMinYEdge(Float3* a, Float3* b) const;
    void GetMaxYEdge(Float3* a, Float3* b) const;
    // The event with that trigger code rewound to 0 and started (on) or
    // stopped; null without it.
    cUI_Event* TriggerEvent(std::int32_t code, bool on);
    void TriggerEventTree(std::int32_t code, bool on);
    // Editor outline: the four sides and both diagonals of the element's
    // rectangle around its matrix translation, opaque purple, through the
    // engine's 2D lines; only while the current scene is not live. Lines
    // drawn. The menu element draws the same box in its own colour.
    std::int32_t DrawBounds(std::uint32_t argb = 0xFF800080u);
    // n: 0 position, 1 angles, 2 scale, 3 colour; any other n answers false.
    bool GetInheritFlag(std::int32_t n) const;
    // Shown (flags A bit 4) on the element and every ancestor.
    bool IsShown() const;
    // Hidden by a condition (flags B bit 6) on the element or an ancestor.
    bool IsConditionHidden() const;
    // Colour dirty here, or on the parent chain followed while each element inherits colour.
    bool IsColourDirtyUpChain() const;
    // The offset that keeps a side-locked edge in place when the element is scaled.
    Float3 GetAnchorOffset() const;
    Float3 GetWorldScale(bool force) const;
    Float3 GetWorldAngles() const;
    virtual float GetScaledWidth() const { return GetWidth() * GetWorldScale(false).x; }
    virtual float GetScaledHeight() const { return GetHeight() * GetWorldScale(false).y; }
    // Own scale from a world scale (divided by the parent's when inheriting); matrix dirty.
    void SetWorldScale(Float3 scale);
    // Each angle (int)angle + (int)delta, C remainder by 360.
    void AddAngles(Float3 delta);
    // Vertex colour i multiplied channel by channel up the inheriting parent chain.
    Colour4 GetWorldVertexColour(std::int32_t index) const;
    // True when some world vertex colour has a non-zero alpha.
    bool HasVisibleVertex() const;
    // Sets data dirty (data) and rebuild dirty (rebuild) on the whole subtree.
    void MarkTree(bool data, bool rebuild);
    // For mode -1 only: Rebuild(-1) on every visible element of the subtree.
    void RebuildTree(std::int32_t mode);
    // The nearest menu above (with needFocusOrder, the first whose focus order
    // is not -1, else any menu further up); null at the top.
    cUI_Element* FindOwnerMenu(bool needFocusOrder) const;

    // Identity.
    std::uint32_t IdWord() const { return idWord_; }
    void SetIdWord(std::uint32_t word) { idWord_ = word; }
    std::uint32_t Kind() const { return IdWordKind(idWord_); }

    // Name, matched by the low 32 bits of its hash.
    const std::string& Name() const { return name_; }
    bool HasName() const { return !name_.empty(); }
    void SetName(const char* name);
    std::uint32_t NameHash() const { return nameHash_; }

    // The element's event system, or null when it has no events.
    cUI_Event_Sys* EventSystem() const { return events_.get(); }
    // The event system, created empty (owned by this element) when missing.
    cUI_Event_Sys& EnsureEventSystem();

    const std::string& CallbackName() const { return callback_; }
    // The named callback of the menu-callback table, or null (no name, or
    // no function of that name).
    MenuCallback GetCallback() const;
    // A UI message reached the element: the first call (code 0) when none
    // was made yet, then the message's code.
    void CallCallbackMessage(std::int32_t code);
    // One frame of the scene: code 0 on the first call, 1 later, only while
    // live; the call count grows every frame.
    void CallCallbackPerFrame(bool live);
    // The element's menu is being left: code 2.
    void CallCallbackRelease();
    void SetCallbackName(const char* name) { callback_ = name ? name : ""; }
    std::int32_t callbackCalls = 0;

    const char* ResourceName() const { return resourceName_.data(); }
    // Keeps the file-name part of path when it is shorter than 31 characters;
    // a longer name leaves the field empty; an empty or null path changes nothing.
    void SetResourceName(const char* path);
    void ClearResourceName() { resourceName_.fill('\0'); }

    std::uint32_t FlagsB() const { return flagsB_; }
    bool FlagA(int bit) const { return (flagsA_ >> bit) & 1u; }
    bool FlagB(int bit) const { return (flagsB_ >> bit) & 1u; }
    void SetFlagA(int bit, bool v) { flagsA_ = v ? (flagsA_ | (1u << bit)) : (flagsA_ & ~(1u << bit)); }
    void SetFlagB(int bit, bool v) { flagsB_ = v ? (flagsB_ | (1u << bit)) : (flagsB_ & ~(1u << bit)); }
    std::int32_t SideLock() const {
        return static_cast<std::int32_t>((flagsA_ >> flag_a::kSideLockShift) & 0xFu);
    }
    void SetSideLock(std::int32_t v);

    std::uint8_t srcBlend = 5;
    std::uint8_t destBlend = 6;
    std::uint8_t filterMode = 1;
    std::uint8_t addrMode = 3;
    std::int16_t grouping = -1;
    std::int32_t dataValue = 0;
    std::int32_t DataRow() const { return dataRow_; }

    cUI_Scene* scene = nullptr;

protected:
    // Reads the kind block's "[base info]" block inside the block named
    // blockName among the children of `block`; 0 when either is missing.
    std::int32_t ReadKindText(R2Block& block, const char* blockName, bool partial);

private:
    std::int16_t width_ = 0;
    std::int16_t height_ = 0;
    std::string name_;
    std::uint32_t nameHash_ = 0;
    cUI_Element* parent_ = nullptr;
    std::uint32_t parentIdWord_ = 0;
    ElementList children_;
    std::unique_ptr<cUI_Event_Sys> events_;
    std::int16_t focusOrder_ = -1;
    std::string callback_;
    std::uint32_t flagsA_ = 0;
    std::uint32_t flagsB_ = 0;
    Float3 position_{};
    Float3 scale_{1, 1, 1};
    engine::EngineMatrix* matrix_ = nullptr;
    Float3 angles_{};
    std::uint32_t idWord_ = 0;
    std::array<char, 32> resourceName_{};
    std::array<Colour4, 4> colours_{};
    std::int32_t dataRow_ = 0;
    cUI_NavStore navStore_;
    ObjectRef selected_{};
    std::int32_t reserved_ = 0;
    engine::Clump* resource_ = nullptr;

    friend void SetParentLink(cUI_Element& child, cUI_Element* parent);
};

// Sets the parent pointer and the parent id word (the parent's id word, or 0).
void SetParentLink(cUI_Element& child, cUI_Element* parent);

// While the flow trace is on, writes "Flow: <what> <element> <shown>" to the
// debug output (what an element comes to show, for a script driving the
// game); the element named by its scene name or identifier.
void TraceShown(const cUI_Element& element, const char* what, const std::string& shown);

}  // namespace varnok::ui
