/*
 * Defines the shared flag word, which starts with every flag clear.
 */
#include "ui/runtime/app_flags.h"

namespace varnok::ui {

std::uint32_t g_app_flags = 0;

}  // namespace varnok::ui
