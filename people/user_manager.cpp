/*
 * Builds a new user manager and keeps his small state: typed names, media counter, league
 * positions and preferred tactic. The constructor works with or without a current world; with one,
 * it takes over the world's tactics and draws the job offer day. It sets neither reference nor
 * names, which come through SetRef and SetNames, and the name getters read the fields SetNames
 * fills.
 */
#include "people/user_manager.h"

#include <cstdio>
#include <cstring>

#include "base/object_types.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "people/tactic.h"
#include "world/game_world.h"

namespace varnok {

namespace {

constexpr std::int32_t kMediaOutcry = 5;
constexpr std::int32_t kMediaOutcryMessage = msgid::kMediaOutcry;

// Zeroing the whole field first ends the text and leaves nothing of a longer earlier name. A text
// of 70 characters keeps its first 63. The text must not lie in the field itself, which is wiped
// before the copy.
void CopyName(char (&field)[UserManager::kNameSize], const char* text) {
    const std::size_t length = text ? strnlen(text, UserManager::kNameSize - 1) : 0;
    std::memset(field, 0, sizeof(field));
    if (length > 0) std::memcpy(field, text, length);
}

}  // namespace

bool UserFirstNameShown(const char* first) {
    if (!first) return false;
    for (const char* c = first; *c; ++c) {
        if (*c != ' ') return true;
    }
    return false;
}

UserManager::UserManager() {
    // -1 marks an entry without a talk, as EndTransferTalk leaves it; the member's own default
    // would be 0.
    talkStatus.fill(-1);
    recordPurchase.status = 1;
    recordSale.status = 1;
    managerFlags |= 1u;
    SetFlagBit1(1);
    ledger.Reset();
    SetPreferredTactic(ObjectRef(kDefaultClubTactic, ObjectType::kTactic));
    tactics.ResetAll();
    GameWorld* world = CurrentWorld();
    if (world) {
        for (std::int32_t n = 0; n < kTacticSetSize; ++n) {
            tactics.GetTactic(n)->CopyFrom(*world->Tactics().GetTactic(n));
        }
        PackedDate today;
        world->Clock().GetDate(today);
        // Drawn whatever the date; a date outside the calendar has no days.
        const std::uint32_t draw = NextGlobalRandom();
        const std::int32_t days = today.DaysInThisMonth();
        // The remainder plus 1 lies between 1 and the month's length: a draw of 45 in a 30-day
        // month gives 45 % 30 + 1 = 16. Testing days first avoids a division by zero.
        jobOfferDay = static_cast<std::uint8_t>(days > 0 ? draw % static_cast<std::uint32_t>(days) + 1 : 1);
    } else {
        jobOfferDay = 13;
    }
    for (Player& youth : youthCandidates) youth.Reset();
}

UserManager::~UserManager() = default;

void UserManager::SetRef(const ObjectRef& ref) {
    Manager::SetRef(ref);
    // The partner and the schedule's owner repeat the user's reference, so they must change
    // together with it.
    scriptPartner = ref;
    schedule.SetOwner(ref);
}

void UserManager::SetNames(const char* first, const char* last) {
    CopyName(firstName, first);
    CopyName(surname, last);
}

void UserManager::GetFullName(char* buffer, std::size_t size) const {
    if (!buffer || size == 0) return;
    if (UserFirstNameShown(firstName)) {
        std::snprintf(buffer, size, "%s %s", firstName, surname);
    } else {
        std::snprintf(buffer, size, "%s", surname);
    }
}

void UserManager::GetShortName(char* buffer, std::size_t size) const {
    FormatShortName(buffer, size, UserFirstNameShown(firstName) ? firstName : "", surname);
}

std::int32_t UserManager::GetAbilityBand() const {
    const std::int32_t ability = GetAbility();
    // Each limit belongs to the band above it: 14 gives 1, 15 gives 2, and 80 or more gives 6.
    if (ability < 15) return 1;
    if (ability < 30) return 2;
    if (ability < 45) return 3;
    if (ability < 60) return 4;
    if (ability < 80) return 5;
    return 6;
}

void UserManager::SetMediaState(std::int32_t value) {
    std::uint32_t bits = static_cast<std::uint32_t>(value) & 7u;
    if (value == kMediaOutcry) {
        if (GameWorld* world = CurrentWorld()) {
            world->Informer().PostMessage(ObjectRef(0, ObjectType::kPublic), kMediaOutcryMessage, {});
        }
        // The counter starts again at 0 even when no world is there to post the message.
        bits = 0;
    }
    userFlags2 = WithFlagField(userFlags2, kUserFlags2Media, bits);
}

std::int32_t UserManager::RecordLeaguePosition(std::int32_t position) {
    for (std::int32_t i = 0; i < kPositionHistory; ++i) {
        // A zero byte means free, so a stored position of 0 would be overwritten by the next call.
        if (positionHistory[static_cast<std::size_t>(i)] == 0) {
            positionHistory[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(position);
            return i;
        }
    }
    return kPositionHistory;
}

std::int32_t UserManager::CountShortlistedPlayers() const {
    std::int32_t count = 0;
    for (const ObjectRef& ref : shortlist) count += ref.IsPlayer() ? 1 : 0;
    return count;
}

Tactic* UserManager::PreferredTactic() {
    return tactics.GetTactic(preferredTactic.index);
}

}  // namespace varnok
