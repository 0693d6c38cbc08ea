/*
 * Resets the switches and hands out the one set the whole program shares, built on first use.
 */
#include "base/core_flags.h"

namespace varnok {

void CoreFlags::Reset() {
    const std::uint32_t system = m_system_flags.load();
    *this = CoreFlags{};
    m_system_flags = (system & ~kSystemFlagsResetClear) | kSystemFlagsResetSet;
}

CoreFlags& GetCoreFlags() {
    static CoreFlags flags;
    return flags;
}

}  // namespace varnok
