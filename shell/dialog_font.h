#pragma once
// The dialogs' and bars' font: the UI's small font ("VERDAN12"), read from
// the UI system's font folder with the UI's own metrics reader and turned
// into the drawing layer's coverage page.

namespace varnok::ui {
class cUI_System;
}

namespace varnok::shell {

inline constexpr const char* kDialogFontName = "VERDAN12";

// Installs the font for the drawing layer; false (nothing installed) when
// its metrics or page are missing or do not fit together.
bool InstallDialogFont(ui::cUI_System& system);

}  // namespace varnok::shell
