#pragma once
// The widget kinds a scene file can hold (selection box 86, tab list 87,
// scaler 88, tick box 91, button 92, box 93): creating one for its text
// block and reading one from its binary record. The scene loader and the
// scene text reader ask here for every kind they do not know themselves.

#include <cstdint>

#include "base/byte_io.h"
#include "ui/elements/element_record.h"

namespace varnok::ui {

class cUI_Element;

// A new widget of the kind whose text block has this name, or null.
cUI_Element* CreateWidgetForTextBlock(const char* blockName);
// A widget of that kind read from the record and the bytes after it (the
// reader stands on the kind block); null for another kind or when the
// widget refuses the entry.
cUI_Element* ReadWidgetKind(std::uint32_t kind, ByteReader& in, const ElementRecord& record);

}  // namespace varnok::ui
