#pragma once
// Where a scene's visible texts put their ink, from the scene's geometry and
// the fonts' metrics, and what in that is wrong for a reader: a text wider
// than its element's box, a box that leaves the 640 x 512 screen, and two
// texts whose ink shares pixels. Texts, buttons' titles and selection boxes
// are measured (a selection box's text stands between its two arrows; a
// button's box is anchored by its left-right fix).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ui/elements/button.h"
#include "ui/elements/element.h"
#include "ui/elements/select_box.h"
#include "ui/elements/text.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/scene.h"

namespace varnok::test {

struct TextInk {
    // The element (null for a hand-made ink) and a name for messages: the
    // scene's name when the element keeps it, else its id word.
    const ui::cUI_Element* element = nullptr;
    std::string name;
    std::string text;
    // The element's box and the ink's rectangle on the virtual screen.
    float boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    // The text's width against the room its box gives it.
    float width = 0, room = 0;
};

// A pair of element names whose texts are meant to share pixels.
using IntendedOverlap = std::pair<const char*, const char*>;
// The same pair as the scene's elements.
using IntendedPair = std::pair<const ui::cUI_Element*, const ui::cUI_Element*>;

// The scene's elements of the named pairs (a pair the scene lacks is left out).
inline std::vector<IntendedPair> ResolveIntended(ui::cUI_Scene& scene,
                                                 const std::vector<IntendedOverlap>& names) {
    std::vector<IntendedPair> pairs;
    for (const IntendedOverlap& n : names) {
        const ui::cUI_Element* a = scene.FindElementByName(n.first);
        const ui::cUI_Element* b = scene.FindElementByName(n.second);
        if (a && b) pairs.emplace_back(a, b);
    }
    return pairs;
}

inline constexpr float kButtonHeight = 24.0f;

inline bool HasInk(const char* text) {
    if (!text) return false;
    for (const char* c = text; *c; ++c) {
        if (*c != ' ') return true;
    }
    return false;
}

inline void PlaceInk(TextInk& ink, std::int32_t justification, float lineHeight) {
    const float w = std::min(ink.width, ink.boxRight - ink.boxLeft);
    ink.left = ink.boxLeft;
    if (justification == 1) ink.left = (ink.boxLeft + ink.boxRight - w) / 2.0f;
    if (justification == 2) ink.left = ink.boxRight - w;
    ink.right = ink.left + w;
    const float h =
        std::min(lineHeight > 0 ? lineHeight : ink.boxBottom - ink.boxTop, ink.boxBottom - ink.boxTop);
    const float middle = (ink.boxTop + ink.boxBottom) / 2.0f;
    ink.top = middle - h / 2.0f;
    ink.bottom = middle + h / 2.0f;
}

// The ink of every shown text and selection box of the scene with a text
// that is more than blanks.
inline std::vector<TextInk> VisibleTextInk(ui::cUI_Scene& scene) {
    std::vector<TextInk> inks;
    for (ui::ElementNode* node = scene.Elements().First(); node; node = node->next) {
        ui::cUI_Element* element = node->item;
        if (!element || !element->IsShown() || element->IsConditionHidden()) continue;
        TextInk ink;
        ink.element = element;
        if (element->HasName()) {
            ink.name = element->Name();
        } else {
            char id[16];
            std::snprintf(id, sizeof(id), "#%08X", static_cast<unsigned>(element->IdWord()));
            ink.name = id;
        }
        const float x = element->GetWorldPosition(false).x;
        const float y = element->GetWorldPosition(false).y;
        const float w = element->GetScaledWidth();
        // A button leaves its element's height 0: its title row's height.
        const float h = element->GetScaledHeight() > 0.0f ? element->GetScaledHeight() : kButtonHeight;
        ink.boxLeft = x - w / 2.0f;
        ink.boxRight = x + w / 2.0f;
        ink.boxTop = y - h / 2.0f;
        ink.boxBottom = y + h / 2.0f;
        if (const auto* text = dynamic_cast<const ui::cUI_Text*>(element)) {
            if (!HasInk(text->GetText())) continue;
            ink.text = text->GetText();
            ink.width = text->GetTextWidth() * element->GetWorldScale(false).x;
            ink.room = w;
            const ui::cUI_Font* font = text->Font();
            PlaceInk(ink, text->Justification(), font ? font->LineHeight() : 0.0f);
        } else if (const auto* box = dynamic_cast<const ui::UIP_SELECTBOX*>(element)) {
            if (!HasInk(box->Text())) continue;
            ink.text = box->Text();
            ink.width = static_cast<float>(box->TextWidth());
            ink.room = w - 2.0f * ui::UIP_SELECTBOX::kLeftArrowWidth;
            PlaceInk(ink, 1, 0.0f);
            ink.boxLeft += ui::UIP_SELECTBOX::kLeftArrowWidth;
            ink.boxRight -= ui::UIP_SELECTBOX::kLeftArrowWidth;
        } else if (auto* button = dynamic_cast<ui::UIP_BUTTON*>(element)) {
            if (!HasInk(button->Title())) continue;
            ink.text = button->Title();
            ink.width = button->TitleWidth();
            ink.boxLeft = x - button->AnchorX();
            ink.boxRight = ink.boxLeft + w;
            ink.room = w;
            // The button's pieces are drawn around its title: its whole box
            // is ink.
            ink.left = ink.boxLeft;
            ink.right = ink.boxRight;
            ink.top = ink.boxTop;
            ink.bottom = ink.boxBottom;
        } else {
            continue;
        }
        inks.push_back(ink);
    }
    return inks;
}

// What a reader would trip over, one line each; empty when the screen reads
// cleanly.
inline std::vector<std::string> LayoutFaults(const std::vector<TextInk>& inks,
                                             const std::vector<IntendedPair>& intended = {}) {
    std::vector<std::string> faults;
    auto quoted = [](const TextInk& ink) { return ink.name + " \"" + ink.text + "\""; };
    for (const TextInk& ink : inks) {
        if (ink.width > ink.room + 0.5f) {
            faults.push_back(quoted(ink) + " is " + std::to_string(static_cast<int>(ink.width)) +
                             " wide in a box of " + std::to_string(static_cast<int>(ink.room)));
        }
        if (ink.boxLeft < -0.5f || ink.boxTop < -0.5f || ink.boxRight > 640.5f || ink.boxBottom > 512.5f) {
            faults.push_back(quoted(ink) + " has its box beyond the screen");
        }
    }
    auto meant = [&](const TextInk& a, const TextInk& b) {
        for (const IntendedPair& pair : intended) {
            if ((a.element == pair.first && b.element == pair.second) ||
                (a.element == pair.second && b.element == pair.first))
                return true;
        }
        return false;
    };
    for (std::size_t i = 0; i < inks.size(); ++i) {
        for (std::size_t j = i + 1; j < inks.size(); ++j) {
            const TextInk& a = inks[i];
            const TextInk& b = inks[j];
            const bool apart =
                a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
            if (!apart && !meant(a, b)) faults.push_back(quoted(a) + " overlaps " + quoted(b));
        }
    }
    return faults;
}

}  // namespace varnok::test
