#pragma once
// Small UI records: the scene's selection set (the elements whose outline
// the editor draws), the element-tree id scan, the UI system's screen
// fader and a few one-line tests on small records.

#include <array>
#include <cstdint>

#include "base/ptr_list.h"
#include "ui/elements/element.h"

namespace varnok::ui {

// One entry of the selection lists: a plain record whose second word is an
// element id word.
struct SelectionItem {
    std::uint32_t word0 = 0;
    std::uint32_t idWord = 0;
};

class cUI_SceneSelection {
public:
    cUI_SceneSelection() { Reset(); }
    ~cUI_SceneSelection() { ReleaseAll(); }
    cUI_SceneSelection(const cUI_SceneSelection&) = delete;
    cUI_SceneSelection& operator=(const cUI_SceneSelection&) = delete;

    // Both id lists freed, the nine ints 0, the owned objects deleted,
    // float 40, the ints 0 and 7.
    void Reset();
    // The owned objects deleted and both id lists freed (scene destruction).
    void ReleaseAll();
    // Adds an element id word to the selected ids.
    void Select(std::uint32_t idWord);

    float value = 40.0f;
    std::int32_t first = 0;
    std::int32_t second = 7;
    PtrList<SelectionItem> selected;
    PtrList<SelectionItem> other;
    std::array<std::int32_t, 9> ints{};
    PtrList<cUI_Element> owned;
};

// True when an item of the selected list has that id word (id and kind).
bool SelectionContainsId(const cUI_SceneSelection& selection, std::uint32_t idWord);

// The largest id number (id word >> 8) of the list's elements and all their
// descendants, never below start.
std::int32_t FindMaxElementId(const ElementList& list, std::int32_t start);

class cUI_ScreenFader {
public:
    // Frames the fade waits before the alpha moves.
    static constexpr std::int32_t kHoldFrames = 15;

    cUI_ScreenFader() { Clear(); }
    // Active, alpha and direction 0.
    void Clear();
    // From black towards clear: active, alpha 255, direction -1, frame count 0.
    void StartFadeIn();

    std::int32_t active = 0;
    std::int32_t alpha = 0;
    std::int32_t direction = 0;
    std::int32_t frames = 0;
};

// The selection outline of an element: nothing (0) while the current scene
// is live or the element is not selected; otherwise the closed outline
// through the four virtual-screen corners (top-left, top-right,
// bottom-right, bottom-left), opaque yellow, or opaque red when the
// element is locked, through the engine's 2D lines. 1 when drawn.
std::int32_t DrawSelectionOutline(const cUI_Element& element, const Float3 corners[4]);
// The same around a rectangle centred on (x, y), 2 units outside w x h.
std::int32_t DrawSelectionRect(const cUI_Element& element, float x, float y, float w, float h);

// True while the UI system object exists.
bool HasUISystem();

// Copies a set of four colours when source and destination differ.
void CopyColourSet(const Colour4* source, Colour4* destination);

// Object-reference tests of the small records.
bool IsValidRef(ObjectRef ref);        // type and index both non-zero
bool IsCompetitionRef(ObjectRef ref);  // index non-zero and type 38
bool IsOfferRef(ObjectRef ref);        // index non-zero and type 29-33 or 60

}  // namespace varnok::ui
