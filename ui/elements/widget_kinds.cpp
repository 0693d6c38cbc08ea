/*
 * Maps a text block name or a numeric kind to a concrete widget class through one constant table.
 * Entry fills each row from the class itself, so creation and binary reading cover the same kinds,
 * and a further kind needs one more row. Both lookups scan the table and hand the caller a heap
 * object to own, or null when no row matches.
 */
#include "ui/elements/widget_kinds.h"

#include <cstring>
#include <memory>

#include "ui/elements/box_widget.h"
#include "ui/elements/button.h"
#include "ui/elements/scaler.h"
#include "ui/elements/select_box.h"
#include "ui/elements/tab_list.h"
#include "ui/elements/tick_box.h"

namespace varnok::ui {

namespace {

struct WidgetKind {
    std::uint32_t kind;
    const char* blockName;
    cUI_Element* (*create)();
    cUI_Element* (*read)(ByteReader& in, const ElementRecord& record);
};

template <typename Kind>
cUI_Element* Create() {
    return new Kind();
}

template <typename Kind>
cUI_Element* Read(ByteReader& in, const ElementRecord& record) {
    auto element = std::make_unique<Kind>();
    // The unique_ptr owns the widget until release, so a refused or overrun record frees it and
    // yields null.
    if (!element->ReadBinary(in, record) || !in.ok()) return nullptr;
    return element.release();
}

template <typename Kind>
constexpr WidgetKind Entry(std::uint32_t kind) {
    return WidgetKind{kind, Kind::kBlockName, &Create<Kind>, &Read<Kind>};
}

constexpr WidgetKind kWidgetKinds[] = {
    Entry<UIP_SELECTBOX>(kKindSelectBox), Entry<UIP_TABLIST>(kKindTabList), Entry<UIP_SCALER>(kKindScaler),
    Entry<UIP_TICKBOX>(kKindTickBox),     Entry<UIP_BUTTON>(kKindButton),   Entry<UIP_BOX>(kKindBox),
};

}  // namespace

cUI_Element* CreateWidgetForTextBlock(const char* blockName) {
    if (!blockName) return nullptr;
    for (const WidgetKind& k : kWidgetKinds) {
        if (std::strcmp(k.blockName, blockName) == 0) return k.create();
    }
    return nullptr;
}

cUI_Element* ReadWidgetKind(std::uint32_t kind, ByteReader& in, const ElementRecord& record) {
    for (const WidgetKind& k : kWidgetKinds) {
        if (k.kind == kind) return k.read(in, record);
    }
    return nullptr;
}

}  // namespace varnok::ui
