#pragma once
// The named slot table that holds the inbox: slot 0 is never used, slots
// 1..capacity hold owned messages. Unlike the world's object tables it can
// take in a message made elsewhere and hand one out without deleting it,
// because posting and loading make the message before they place it and a
// message can move into the match slot.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "inbox/inbox_message.h"

namespace varnok {

class InboxTable {
public:
    // What the table answers when it places nothing.
    static constexpr std::int32_t kNoSlot = -999;

    InboxTable() = default;
    InboxTable(const InboxTable&) = delete;
    InboxTable& operator=(const InboxTable&) = delete;

    // Empties the table, then makes `capacity` empty slots (plus slot 0)
    // under the name. 0, or 4 for a negative capacity.
    std::int32_t Create(const char* name, std::int32_t capacity);
    // Deletes every message, frees the slots and clears the name.
    void Clear();
    // Deletes every message; the slots stay.
    void DeleteAll();

    const std::string& Name() const { return name_; }
    // Capacity + 1 (slot 0 included); 0 before Create.
    std::int32_t SlotCount() const { return static_cast<std::int32_t>(slots_.size()); }
    std::int32_t UsedCount() const { return used_; }
    bool IsValidIndex(std::int32_t slot) const { return slot > 0 && slot < SlotCount(); }

    // The message in the slot; null for an empty slot or one out of range.
    InboxMessage* GetItem(std::int32_t slot) const {
        return IsValidIndex(slot) ? slots_[slot].get() : nullptr;
    }
    // Places the message into an empty valid slot: the slot, with the
    // message moved in; kNoSlot (the message left with the caller) for a
    // null message, a taken slot or one out of range.
    std::int32_t Put(std::int32_t slot, std::unique_ptr<InboxMessage>&& message);
    // Takes the message out of its slot without deleting it; null when empty.
    std::unique_ptr<InboxMessage> Take(std::int32_t slot);
    // The slot that holds the message; -1 when none does.
    std::int32_t SlotOf(const InboxMessage* message) const;

private:
    std::string name_;
    std::vector<std::unique_ptr<InboxMessage>> slots_;
    std::int32_t used_ = 0;
};

}  // namespace varnok
