#pragma once
// The hub pages' menu callbacks that bind a scene's elements to the user's
// club and career: the home screen's information panel, the staff list, the
// manager's trophy cabinet and the training schedule. Each follows the page
// binder contract of menu_callbacks.h: code 0 binds, 2 forgets, and any other
// code acts only while the element's menu is the active one. Always 1.

#include <cstdint>

#include "ui/runtime/trigger_codes.h"

namespace varnok::ui {
class cUI_Element;
}

namespace varnok::frontend {

// The accept release that tells a page the focus moved onto a choice.
inline constexpr std::int32_t kFocusMovedMessage = ui::kTriggerAcceptReleased;

std::int32_t HomeInfoPageCallback(ui::cUI_Element* element, std::int32_t code);
std::int32_t StaffPageCallback(ui::cUI_Element* element, std::int32_t code);
std::int32_t FactfilePageCallback(ui::cUI_Element* element, std::int32_t code);
std::int32_t TrainingPageCallback(ui::cUI_Element* element, std::int32_t code);
// The friendly form's: it opens, or comes back, with no opponent chosen.
std::int32_t FriendlyPageCallback(ui::cUI_Element* element, std::int32_t code);

// The picture of a training session kind 0..11 ("trnrest" for any other).
const char* TrainingPictureName(std::int32_t kind);

// Gives a page's bar its value and asks for it to be built afresh on its
// next frame, as a data field's refresh asks: a bar that does not animate
// otherwise keeps the picture it was built with. Nothing for a null bar.
void SetBarValue(ui::cUI_Element* bar, std::int32_t value);

}  // namespace varnok::frontend
