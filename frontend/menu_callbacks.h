#pragma once
// The menu page binders: named callbacks that the element naming them calls
// with code 0 (bind), 1 (every later live frame), 2 (teardown), its event
// trigger codes and its UI messages. RegisterMenuCallbacks adds them to the
// menu callback table by name, in the order of kPageBinders.

#include <cstdint>

#include "ui/elements/menu_callbacks.h"

namespace varnok::frontend {

struct PageBinder {
    const char* name;
    // Null until the page's binder exists; a null entry is not registered.
    ui::MenuCallback callback;
};

// Whether a page binder does its work for a code: codes 0 and 2 always;
// any other code only while the element's scene is the one the menu
// manager's active menu shows.
bool PageCallbackRuns(const ui::cUI_Element* element, std::int32_t code);

}  // namespace varnok::frontend
