// Fuzzes the slot-info record: whatever the bytes, a short record is refused,
// a whole one gives options in their ranges and texts within their fields,
// and writing what was read and reading it again gives the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "frontend/save_slots.h"

using namespace varnok::frontend;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SlotInfo info;
    const bool read = DecodeSlotInfo(std::span<const std::uint8_t>(data, size), info);
    if (read != (size >= kSlotInfoSize)) std::abort();
    if (!read) return 0;
    const FrontEndOptions& o = info.options;
    if (o.matchSpeed < 1 || o.matchSpeed > 8 || o.sfxVolume < 0 || o.sfxVolume > 10) std::abort();
    if ((o.matchReactions & ~1) != 0 || (o.matchAlerts & ~1) != 0) std::abort();
    if (info.manager.size() > 127 || info.club.size() > 127 || info.date.size() > 131) std::abort();
    const auto bytes = EncodeSlotInfo(info);
    SlotInfo again;
    if (!DecodeSlotInfo(bytes, again)) std::abort();
    if (again.manager != info.manager || again.club != info.club || again.date != info.date) std::abort();
    if (again.options.matchSpeed != o.matchSpeed || again.options.sfxVolume != o.sfxVolume ||
        again.options.matchReactions != o.matchReactions || again.options.matchAlerts != o.matchAlerts)
        std::abort();
    return 0;
}
