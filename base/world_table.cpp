/*
 * Names a table, frees index lists it handed out and resets its type-independent state.
 */
#include "base/world_table.h"

#include <cstring>

namespace varnok {

std::int32_t WorldTableBase::ReleaseIndexList(IndexList* list) {
    if (!list) return 0;
    for (auto* node = issued_.First(); node; node = node->next) {
        if (node->item == list) return issued_.DeleteNode(node);
    }
    return 0;
}

void WorldTableBase::SetName(const char* name) {
    std::memset(name_, 0, sizeof(name_));
    if (!name) return;
    std::size_t length = std::strlen(name);
    // A 20-character name keeps its first 15; the zeroed last byte ends it.
    if (length > kNameSize - 1) length = kNameSize - 1;
    std::memcpy(name_, name, length);
}

void WorldTableBase::ClearBaseState() {
    std::memset(name_, 0, sizeof(name_));
    issued_.Clear();
    extra_.reset();
    flags_ &= ~(kFlagBit0 | kFlagCreated);
    spare_ = 0;
    // Items must be deleted before this, since DeleteAll finds them by the slot count.
    slotCount_ = 0;
    usedCount_ = 0;
}

}  // namespace varnok
