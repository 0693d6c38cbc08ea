/*
 * The slots own their messages through unique_ptr, and the used count moves with them in Put, Take
 * and DeleteAll.
 */
#include "inbox/inbox_table.h"

namespace varnok {

std::int32_t InboxTable::Create(const char* name, std::int32_t capacity) {
    Clear();
    // The old contents are already gone by this point, so a refused capacity leaves an empty table
    // without a name.
    if (capacity < 0) return 4;
    slots_.resize(static_cast<std::size_t>(capacity) + 1);
    name_ = name ? name : "";
    return 0;
}

void InboxTable::Clear() {
    DeleteAll();
    slots_.clear();
    slots_.shrink_to_fit();
    name_.clear();
}

void InboxTable::DeleteAll() {
    for (auto& slot : slots_) slot.reset();
    used_ = 0;
}

std::int32_t InboxTable::Put(std::int32_t slot, std::unique_ptr<InboxMessage>&& message) {
    if (!message || !IsValidIndex(slot) || slots_[slot]) return kNoSlot;
    slots_[slot] = std::move(message);
    ++used_;
    return slot;
}

std::unique_ptr<InboxMessage> InboxTable::Take(std::int32_t slot) {
    if (!IsValidIndex(slot) || !slots_[slot]) return nullptr;
    --used_;
    // Moving out of the unique_ptr leaves the slot null, so Put can fill it again.
    return std::move(slots_[slot]);
}

std::int32_t InboxTable::SlotOf(const InboxMessage* message) const {
    if (!message) return -1;
    for (std::int32_t slot = 1; slot < SlotCount(); ++slot) {
        if (slots_[slot].get() == message) return slot;
    }
    return -1;
}

}  // namespace varnok
