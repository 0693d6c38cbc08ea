/*
 * Keeps the set of selected element id words for a scene and draws the editor's outline around an
 * element in that set. DrawSelectionRect turns a centre and size into four corners and hands them
 * to DrawSelectionOutline, which asks SelectionContainsId before it draws. The remaining functions
 * are small independent helpers for ids, fading, colours and object references.
 */
#include "ui/elements/scene_selection.h"

#include <algorithm>

#include "engine3d/core/d3d9_im2d.h"
#include "engine3d/core/engine.h"
#include "ui/runtime/render_state_cache.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

void cUI_SceneSelection::Reset() {
    selected.FreeAll();
    other.FreeAll();
    ints.fill(0);
    owned.Clear();
    value = 40.0f;
    first = 0;
    second = 7;
}

void cUI_SceneSelection::ReleaseAll() {
    owned.Clear();
    selected.FreeAll();
    other.FreeAll();
}

// Duplicates are not filtered: the same id word can be appended twice, and SelectionContainsId
// simply stops at the first match.
void cUI_SceneSelection::Select(std::uint32_t idWord) {
    selected.Append(new SelectionItem{0, idWord});
}

bool SelectionContainsId(const cUI_SceneSelection& selection, std::uint32_t idWord) {
    for (auto* n = selection.selected.First(); n; n = n->next) {
        if (n->item && n->item->idWord == idWord) return true;
    }
    return false;
}

// The running maximum is passed down as the start of each child list, so the result can only grow.
// With start 5 and elements 3 and 9, where 9 has a child 12, it goes 5, 9, 12.
std::int32_t FindMaxElementId(const ElementList& list, std::int32_t start) {
    std::int32_t highest = start;
    for (const ElementNode* n = list.First(); n; n = n->next) {
        highest = std::max(highest, static_cast<std::int32_t>(n->item->IdWord() >> 8));
        highest = FindMaxElementId(n->item->GetChildren(), highest);
    }
    return highest;
}

void cUI_ScreenFader::Clear() {
    active = 0;
    alpha = 0;
    direction = 0;
}

void cUI_ScreenFader::StartFadeIn() {
    active = 1;
    alpha = 255;
    direction = -1;
    frames = 0;
}

std::int32_t DrawSelectionOutline(const cUI_Element& element, const Float3 corners[4]) {
    cUI_System* system = cUI_System::Instance();
    cUI_Scene* scene = system ? system->CurrentScene() : nullptr;
    engine::EngineInstance* instance = engine::GetEngineInstance();
    if (!scene || scene->mode == cUI_Scene::kModeLive || !instance || !instance->device.im2DLine) return 0;
    if (!SelectionContainsId(scene->selection, element.IdWord())) return 0;
    const D3DCOLOR colour = element.FlagA(flag_a::kLocked) ? 0xFFFF0000u : 0xFFFFFF00u;
    engine::Im2DVertex v[4]{};
    for (int i = 0; i < 4; ++i) {
        float x = corners[i].x, y = corners[i].y;
        VirtualToScreenXY(&x, &y);
        // The same depth as the other editor outlines.
        v[i] = engine::Im2DVertex{x, y, 0.0f, 1000.0f, colour, 0.0f, 0.0f};
    }
    // The modulo joins the last corner back to the first: 0-1, 1-2, 2-3, 3-0.
    for (int i = 0; i < 4; ++i) instance->device.im2DLine(v, 4, i, (i + 1) % 4);
    return 1;
}

std::int32_t DrawSelectionRect(const cUI_Element& element, float x, float y, float w, float h) {
    // A width of 100 gives 52 to each side of x.
    const float hw = w / 2 + 2, hh = h / 2 + 2;
    const Float3 corners[4] = {
        {x - hw, y - hh, 0}, {x + hw, y - hh, 0}, {x + hw, y + hh, 0}, {x - hw, y + hh, 0}};
    return DrawSelectionOutline(element, corners);
}

bool HasUISystem() {
    return cUI_System::Instance() != nullptr;
}

void CopyColourSet(const Colour4* source, Colour4* destination) {
    // Equal pointers must leave here, because std::copy does not allow its destination to start
    // inside the source range.
    if (!source || !destination || source == destination) return;
    std::copy(source, source + 4, destination);
}

bool IsValidRef(ObjectRef ref) {
    return ref.type != 0 && ref.index != 0;
}

bool IsCompetitionRef(ObjectRef ref) {
    return ref.index != 0 && ref.type == ObjectType::kCupDefinition;
}

bool IsOfferRef(ObjectRef ref) {
    return ref.index != 0 && IsOfferType(ref.type);
}

}  // namespace varnok::ui
