#pragma once
// cUI_FocusList: the focusable elements of a scene (or of the subtree of its
// focus group owner), sorted by y, the focused entry, and the directional
// search that moves the focus between them. Every operation acts only while
// the scene belongs to the active menu (or, while a system menu was drawn
// this frame, for Refresh and SelectInitial, to a system menu).

#include <array>
#include <cstdint>

#include "ui/elements/element.h"

namespace varnok::ui {

class cUI_Scene;

class cUI_FocusList {
public:
    static constexpr std::int32_t kCapacity = 200;

    cUI_FocusList() { Reset(); }
    virtual ~cUI_FocusList() = default;
    cUI_FocusList(const cUI_FocusList&) = delete;
    cUI_FocusList& operator=(const cUI_FocusList&) = delete;

    // Everything but the scene cleared; rebuild set.
    virtual void Reset();
    void SetScene(cUI_Scene* scene) { scene_ = scene; }

    // Rebuilds when marked; 0 when the scene may not take input.
    std::int32_t Refresh(cUI_Scene* scene);
    void Rebuild(bool restore);
    // Appends the shown, focusable elements of the list and their subtrees
    // (at most 199).
    void Collect(ElementList& list);
    // Every entry loses the focus; the list empties; the input state resets.
    void Clear();
    // Focuses the preferred element (entry 0 when it is not listed), else
    // the first of focus order 999, else entry 0.
    std::int32_t SelectInitial(cUI_Element* preferred);
    // The same without the active-menu check and without resetting the input
    // state (used when an exception menu is lowered).
    void SelectInitialUnchecked(cUI_Element* preferred);
    std::int32_t RefocusCurrent();
    // 1 when the focus moved to the listed element.
    std::int32_t SetFocus(cUI_Element* element);
    std::int32_t SetGroupOwner(cUI_Element* element);
    std::int32_t MoveLeft() { return Move(kLeft); }
    std::int32_t MoveRight() { return Move(kRight); }
    std::int32_t MoveUp() { return Move(kUp); }
    std::int32_t MoveDown() { return Move(kDown); }
    std::int32_t FocusFirst() { return FocusEnd(false); }
    std::int32_t FocusLast() { return FocusEnd(true); }

    void MarkRebuild() { rebuild_ = 1; }
    bool NeedsRebuild() const { return rebuild_ != 0; }
    std::int32_t Count() const { return count_; }
    cUI_Element* At(std::int32_t i) const {
        return i >= 0 && i < count_ ? elements_[static_cast<std::size_t>(i)] : nullptr;
    }
    std::int32_t CurrentIndex() const { return current_; }
    // The element holding the focus (the current entry), or null when the
    // list is empty.
    cUI_Element* Focused() const { return At(current_); }
    cUI_Element* GroupOwner() const { return groupOwner_; }
    cUI_Element* Remembered() const { return remembered_; }

private:
    enum Direction { kLeft, kRight, kUp, kDown };
    // The scene's flow node is the active menu.
    bool MayAct() const;
    // As MayAct, but while a system menu was drawn this frame the scene's
    // node must be a system menu.
    bool MayActOrSystem() const;
    std::int32_t Move(Direction direction);
    std::int32_t FocusEnd(bool last);
    void Select(cUI_Element* preferred);
    void Remember(cUI_Element* element);
    std::int32_t IndexOf(const cUI_Element* element) const;

    std::array<cUI_Element*, kCapacity> elements_{};
    std::int32_t count_ = 0;
    std::int32_t current_ = 0;
    cUI_Scene* scene_ = nullptr;
    cUI_Element* groupOwner_ = nullptr;
    std::int32_t rebuild_ = 1;
    cUI_Element* remembered_ = nullptr;
};

// 2D intersection of the segments (a, b) and (c, d), bounds inclusive; the
// point (z = 0) goes to out. False for parallel or non-touching segments.
bool IntersectSegments(Float3 a, Float3 b, Float3 c, Float3 d, Float3* out);

}  // namespace varnok::ui
