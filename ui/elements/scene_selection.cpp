#include "ui/elements/scene_selection.h"

#include <algorithm>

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

void cUI_SceneSelection::Select(std::uint32_t idWord) { selected.Append(new SelectionItem{0, idWord}); }

bool SelectionContainsId(const cUI_SceneSelection& selection, std::uint32_t idWord) {
    for (auto* n = selection.selected.First(); n; n = n->next) {
        if (n->item && n->item->idWord == idWord) return true;
    }
    return false;
}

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

bool HasUISystem() { return cUI_System::Instance() != nullptr; }

void CopyColourSet(const Colour4* source, Colour4* destination) {
    if (!source || !destination || source == destination) return;
    std::copy(source, source + 4, destination);
}

bool IsValidRef(ObjectRef ref) { return ref.type != 0 && ref.index != 0; }

bool IsCompetitionRef(ObjectRef ref) { return ref.index != 0 && ref.type == 38; }

bool IsOfferRef(ObjectRef ref) {
    return ref.index != 0 && ((ref.type >= 29 && ref.type <= 33) || ref.type == 60);
}

}  // namespace varnok::ui
