/*
 * Gives the display name for the kind held in the low byte of an element id word. The names are
 * listed as pairs of kind and text, which the compiler spreads into an array indexed directly by
 * kind, so a lookup is one array read with no search. A compile-time check keeps the list in
 * strictly rising order. The id part of the word plays no role in the result.
 */
#include "ui/elements/element_id.h"

#include <array>

namespace varnok::ui {

namespace {

struct KindName {
    std::uint32_t kind;
    const char* name;
};

constexpr KindName kKindNames[] = {
    {2, "Object"},
    {3, "Camera"},
    {4, "Light"},
    {5, "Menu"},
    {8, "Texture"},
    {12, "Text"},
    {17, "Particle Emitter"},
    {18, "Ambient Light"},
    {19, "Point Light"},
    {20, "Sun Light"},
    {21, "Spot Light"},
    {22, "Specular Light"},
    {23, "Event - [Move To]"},
    {24, "Event - [Set Position]"},
    {25, "Event - [Scale To]"},
    {26, "Event - [Rotate To]"},
    {27, "Event - [Set Rotation]"},
    {28, "Event - [Animate Colour]"},
    {29, "Event - [Set Colour]"},
    {30, "Event - [Set Scale]"},
    {31, "Event - [Set Parent Item]"},
    {32, "Event - [Set The Bitmap]"},
    {33, "Event - [Goto Time]"},
    {34, "Event - [Stop Time / Pause]"},
    {35, "Event - [Set the Text]"},
    {36, "Event - [Logical No Operation - Do Nothing]"},
    {37, "Event - [Logical Send Message]"},
    {38, "Event - [Logical Set Time]"},
    {39, "Event - [Add Delta Pos]"},
    {40, "Event - [Add Delta Angle]"},
    {41, "Event - [Set Render Layer]"},
    {44, "FlowChart - [Box]"},
    {45, "FlowChart - [If]"},
    {46, "FlowChart - [Plug]"},
    {47, "Mess - Immediate Children"},
    {48, "Mess - All Children"},
    {49, "Mess - Parent"},
    {50, "Mess - All Parents"},
    {51, "User"},
    {52, "Event - [Exit Menu]"},
    {53, "Event - [Set Focus]"},
    {54, "Event - [Data Index]"},
    {55, "Event - [Set Child Item]"},
    {58, "Event - [Activate]"},
    {59, "Grouping"},
    {60, "Data Table"},
    {61, "Question"},
    {62, "FlowChart - [Start]"},
    {63, "Event - [Commit Data Store]"},
    {64, "Event - [Set Character]"},
    {65, "Event - [Navigate Backwards]"},
    {66, "FlowChart - [Exception]"},
    {67, "Event - [Exit Exception Menu]"},
    {69, "Event - [Animate Single Colour]"},
    {70, "Event - [Set Single Colour]"},
    {71, "Event - [Register UI Component]"},
    {72, "Character"},
    {73, "Animation"},
    {74, "Custom3D"},
    {75, "Event - [Play Sound]"},
    {76, "Event - [Stream Sound]"},
    {77, "Event - [Stop All Sounds]"},
    {78, "Sound"},
    {79, "Background"},
    {83, "ListView"},
    {84, "PC Page"},
    {85, "Spread Sheet"},
    {86, "Selection Box"},
    {87, "Tab List"},
    {88, "Scaler"},
    {89, "Poly"},
    {90, "Tree Menu"},
    {91, "TickBox"},
    {92, "Button"},
    {93, "Box"},
};

// The name of every kind, indexed by kind; null where a kind has none.
constexpr auto kNameOfKind = [] {
    // There is a slot for each value a byte can hold, so the masked kind needs no range check.
    // Slots without a row stay null. A row with a kind above 255 would fail to compile, because
    // the array is filled in a constant expression.
    std::array<const char*, 256> names{};
    for (const KindName& entry : kKindNames) names[entry.kind] = entry.name;
    return names;
}();

// Each kind is named once: the table lists each kind once, in order.
static_assert([] {
    for (std::size_t i = 1; i < std::size(kKindNames); ++i) {
        // Equal neighbours fail as well as falling ones: a second row for 12 stops the build
        // instead of silently replacing the name of the first.
        if (kKindNames[i - 1].kind >= kKindNames[i].kind) return false;
    }
    return true;
}());

}  // namespace

const char* GetKindName(std::uint32_t idWord) {
    // The word 0x0000070C has kind 0x0C, which is 12, and gives "Text"; a word of kind 6 finds a
    // null slot.
    const char* name = kNameOfKind[IdWordKind(idWord)];
    return name ? name : "Unknown";
}

}  // namespace varnok::ui
