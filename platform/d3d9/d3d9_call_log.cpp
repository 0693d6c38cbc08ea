/*
 * Appends call records while logging is enabled and answers queries by scanning the stored records
 * from oldest to newest, without looking at the enabled flag.
 */
#include <algorithm>

#include "platform/d3d9/d3d9_control.h"

namespace varnok {

void D3D9CallLog::Add(const D3D9CallRecord& record) {
    if (enabled_) records_.push_back(record);
}

std::size_t D3D9CallLog::Count(D3D9Call call) const {
    return static_cast<std::size_t>(std::count_if(
        records_.begin(), records_.end(), [call](const D3D9CallRecord& r) { return r.call == call; }));
}

std::vector<D3D9CallRecord> D3D9CallLog::Of(D3D9Call call) const {
    std::vector<D3D9CallRecord> found;
    for (const D3D9CallRecord& record : records_) {
        if (record.call == call) found.push_back(record);
    }
    return found;
}

// Each pair is args[0] and args[1] of one record; repeated sets of the same state are kept, so the
// last pair for a state is the latest.
std::vector<std::pair<DWORD, DWORD>> D3D9CallLog::RenderStates() const {
    std::vector<std::pair<DWORD, DWORD>> states;
    for (const D3D9CallRecord& record : records_) {
        if (record.call == D3D9Call::kSetRenderState) states.emplace_back(record.args[0], record.args[1]);
    }
    return states;
}

}  // namespace varnok
