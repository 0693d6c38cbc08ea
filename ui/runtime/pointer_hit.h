#pragma once
// The element under a point of the screen, as the view finds it for every
// mouse button and move: while a pop-up tree menu is open only its nodes
// (innermost first); else the first clickable, shown element of the scene's
// focus list whose rectangle holds the point (a button's anchored by its
// left-right fix, a list's scroll bar before the list, a text only where its
// ink stands and only when it shows an object). The window's view and the
// headless drivers that click by position share it. Main thread only.

namespace varnok::ui {

class cUI_Element;
class cUI_Scene;

// The element of `scene` under the screen-pixel point (x, y), or null.
cUI_Element* FindElementAt(cUI_Scene& scene, float x, float y);

}  // namespace varnok::ui
