// The users table's questions about the users' lists: who shortlists a
// player, who applied for a club's job, and the walk that withdraws every
// user's application with a club.

#include "people/user_manager.h"
#include "world/user_table.h"

namespace varnok {

UserManager* UserTable::FindUserShortlisting(ObjectRef player) const {
    if (current_ && current_->FindInShortlist(player) >= 0) return current_;
    for (std::int32_t slot = 1; slot < SlotCount(); ++slot) {
        UserManager* user = GetItem(slot);
        if (user && user->FindInShortlist(player) >= 0) return user;
    }
    return nullptr;
}

std::int32_t UserTable::ListApplicants(RefList* out, ObjectRef club) const {
    if (!out || !club.IsClub()) return 0;
    out->Release();
    std::int32_t count = 0;
    for (std::int32_t slot = 1; slot < SlotCount(); ++slot) {
        const UserManager* user = GetItem(slot);
        count += user && user->HasJobApplication(club) ? 1 : 0;
    }
    if (count == 0 || out->Resize(count) == 0) return 0;
    for (std::int32_t slot = 1; slot < SlotCount(); ++slot) {
        const UserManager* user = GetItem(slot);
        if (user && user->HasJobApplication(club)) out->Add(user->GetRef());
    }
    return out->Count();
}

std::int32_t RemoveJobApplicationCallback(UserManager* user, void* club) {
    if (!club) return 1;
    if (user) user->RemoveJobApplication(*static_cast<const ObjectRef*>(club));
    return 0;
}

}  // namespace varnok
